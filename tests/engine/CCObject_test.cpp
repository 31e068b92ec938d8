/*
 * Pins down reference counting for autoreleased, early-deleted and array-held objects. Each test
 * watches the live-instance counter of a small CCObject subclass while references are dropped, and
 * has to end at zero because the counter is static and carries over to the next test.
 */
#include "cocos2d.h"

#include <gtest/gtest.h>

using namespace cocos2d;

namespace ccobject_test {
struct Counted : CCObject {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;
}  // namespace ccobject_test

using ccobject_test::Counted;

TEST(CCObjectTest, AutoreleaseDrainsWithThePool) {
    CCPoolManager* pm = CCPoolManager::sharedPoolManager();
    Counted* kept = new Counted();
    kept->autorelease();
    kept->retain();
    Counted* dropped = new Counted();
    dropped->autorelease();
    EXPECT_EQ(Counted::alive, 2);
    // Draining drops one reference per autorelease: kept goes from 2 to 1 and survives, dropped
    // goes from 1 to 0 and is destroyed.
    pm->pop();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(kept->retainCount(), 1u);
    kept->release();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(CCObjectTest, DeletedObjectLeavesThePool) {
    Counted* o = new Counted();
    o->retain();
    o->autorelease();
    o->release();
    o->release();  // gone while the pool still lists it
    EXPECT_EQ(Counted::alive, 0);
    CCPoolManager::sharedPoolManager()->pop();  // must not touch it again
}

TEST(CCObjectTest, ArrayRetainsItsObjects) {
    CCArray* a = CCArray::create();
    Counted* o = new Counted();
    a->addObject(o);
    a->addObject(o);
    EXPECT_EQ(o->retainCount(), 3u);
    a->removeObject(o);
    EXPECT_EQ(a->count(), 1u);
    EXPECT_EQ(a->objectAtIndex(5), nullptr);
    // One reference from new plus two array entries made 3; the removal took one entry, this
    // release takes another, and the last goes when the pool destroys the array.
    o->release();
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(Counted::alive, 0);
}
