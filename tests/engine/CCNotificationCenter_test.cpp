/*
 * Exercises the notification centre by registering small recording listeners, posting named notes
 * and comparing what each listener received with what it should have. The listeners can also act
 * on the centre from inside their own callback, which is how removal and purge are reached while a
 * post is still walking its observers. Every test goes through the shared centre, so the fixture
 * purges it afterwards and no registration carries over into the next test.
 */
#include "cocos2d/CCNotificationCenter.h"

#include <gtest/gtest.h>

#include <vector>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"

using namespace cocos2d;

namespace ccnotificationcenter_test {

struct Listener : CCObject {
    std::vector<CCObject*> received;
    CCObject* removeOnCall = nullptr;  // a target whose registrations go on the first call
    bool purgeOnCall = false;
    // The sender is recorded before anything else happens, so the call still counts when it
    // removes or purges. removeOnCall is cleared after use, which limits the removal to the first
    // call.
    void onNote(CCObject* sender) {
        received.push_back(sender);
        if (removeOnCall) {
            CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(removeOnCall);
            removeOnCall = nullptr;
        }
        if (purgeOnCall) CCNotificationCenter::purgeNotificationCenter();
    }
    void onOther(CCObject* sender) { received.push_back(sender); }
};

void IgnoreLog(const char*) {}

class NotificationFixture : public ::testing::Test {
protected:
    void SetUp() override { CCSetLogHandler(IgnoreLog); }
    // Listeners local to a test body are already destroyed here while their registrations may
    // remain, so nothing may be posted before the purge. The log handler goes back last, so
    // messages from the purge and the pool are still swallowed.
    void TearDown() override {
        CCNotificationCenter::purgeNotificationCenter();
        CCPoolManager::sharedPoolManager()->pop();
        CCSetLogHandler(nullptr);
    }
    // Asks for the shared centre on each use instead of keeping a pointer, which would dangle
    // after a purge.
    CCNotificationCenter* center() { return CCNotificationCenter::sharedNotificationCenter(); }
};

}  // namespace ccnotificationcenter_test

using ccnotificationcenter_test::Listener;
using ccnotificationcenter_test::NotificationFixture;

TEST_F(NotificationFixture, PostReachesObserversOfTheNameAndSender) {
    Listener any, bound;
    CCObject senderA, senderB;
    center()->addObserver(&any, callfuncO_selector(Listener::onNote), "ping", nullptr);
    center()->addObserver(&any, callfuncO_selector(Listener::onOther), "ping", nullptr);  // same target and name
    center()->addObserver(&bound, callfuncO_selector(Listener::onNote), "ping", &senderA);
    // The second registration of the same target and name is ignored. Both handlers append to the
    // same list, so a duplicate would also show as doubled entries below.
    EXPECT_EQ(center()->observerCount(), 2u);

    center()->postNotification("ping", &senderA);
    center()->postNotification("ping", &senderB);
    center()->postNotification("ping");
    center()->postNotification("pong");
    center()->postNotification(nullptr);
    // A null sender at registration matches each "ping", with or without a sender; a bound one
    // matches only its own object, so the post without a sender passes it by.
    EXPECT_EQ(any.received, (std::vector<CCObject*>{&senderA, &senderB, nullptr}));
    EXPECT_EQ(bound.received, (std::vector<CCObject*>{&senderA}));

    center()->removeObserver(&any, "pong");
    EXPECT_EQ(center()->observerCount(), 2u);
    center()->removeObserver(&any, "ping");
    center()->postNotification("ping", &senderA);
    EXPECT_EQ(any.received.size(), 3u);
    EXPECT_EQ(bound.received.size(), 2u);

    // A null target or a null name registers nothing: only the bound listener's entry is left.
    center()->addObserver(nullptr, callfuncO_selector(Listener::onNote), "ping", nullptr);
    center()->addObserver(&any, callfuncO_selector(Listener::onNote), nullptr, nullptr);
    EXPECT_EQ(center()->observerCount(), 1u);
}

TEST_F(NotificationFixture, RemoveAllObserversCountsRegistrations) {
    Listener a, b;
    center()->addObserver(&a, callfuncO_selector(Listener::onNote), "x", nullptr);
    center()->addObserver(&a, callfuncO_selector(Listener::onNote), "y", nullptr);
    center()->addObserver(&b, callfuncO_selector(Listener::onNote), "x", nullptr);
    EXPECT_EQ(center()->removeAllObservers(&a), 2);
    EXPECT_EQ(center()->removeAllObservers(&a), 0);
    EXPECT_EQ(center()->observerCount(), 1u);
}

TEST_F(NotificationFixture, ObserversRemovedDuringAPostAreSkipped) {
    // First observer removes itself and the one after it; the one after
    // must not be called, the walk must not break.
    Listener first, second, third;
    first.removeOnCall = &second;
    center()->addObserver(&first, callfuncO_selector(Listener::onNote), "go", nullptr);
    center()->addObserver(&second, callfuncO_selector(Listener::onNote), "go", nullptr);
    center()->addObserver(&third, callfuncO_selector(Listener::onNote), "go", nullptr);
    center()->postNotification("go");
    EXPECT_EQ(first.received.size(), 1u);
    EXPECT_EQ(second.received.size(), 0u);
    EXPECT_EQ(third.received.size(), 1u);

    Listener self;
    self.removeOnCall = &self;
    center()->addObserver(&self, callfuncO_selector(Listener::onNote), "go", nullptr);
    center()->postNotification("go");
    center()->postNotification("go");
    EXPECT_EQ(self.received.size(), 1u);
    // One note from the first post and two from the later pair; the removals around it cost the
    // third listener nothing.
    EXPECT_EQ(third.received.size(), 3u);
}

TEST_F(NotificationFixture, ObserverAddedDuringAPostWaitsForTheNextOne) {
    struct Adder : Listener {
        Listener* late = nullptr;
        void onAdd(CCObject*) {
            CCNotificationCenter::sharedNotificationCenter()->addObserver(late, callfuncO_selector(Listener::onNote),
                                                                           "go", nullptr);
        }
    };
    Adder adder;
    Listener late;
    adder.late = &late;
    // onAdd belongs to a class derived from CCObject, and a member pointer converts towards the
    // base class only by an explicit cast.
    center()->addObserver(&adder, (SEL_CallFuncO)(&Adder::onAdd), "go", nullptr);
    center()->postNotification("go");
    EXPECT_EQ(late.received.size(), 0u);
    center()->postNotification("go");
    EXPECT_EQ(late.received.size(), 1u);
}

TEST_F(NotificationFixture, PurgeDuringAPostFinishesTheWalkSafely) {
    Listener purger, other;
    purger.purgeOnCall = true;
    center()->addObserver(&purger, callfuncO_selector(Listener::onNote), "bye", nullptr);
    center()->addObserver(&other, callfuncO_selector(Listener::onNote), "bye", nullptr);
    center()->postNotification("bye");
    EXPECT_EQ(purger.received.size(), 1u);
    EXPECT_EQ(other.received.size(), 0u);  // gone with the centre
    // This call fetches the centre anew after the purge, and it starts out empty.
    EXPECT_EQ(center()->observerCount(), 0u);
}
