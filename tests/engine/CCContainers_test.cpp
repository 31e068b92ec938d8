/*
 * Checks number parsing in strings, ownership and ordering in dictionaries, and membership in
 * sets. The tests read reference counts directly and use a counting object to show that containers
 * retain and release in balance. The fixture captures log output during a test, then drains the
 * autorelease pool and expects no counted object to be left. Containers made by the create calls
 * live until that drain, so objects made with new need their own release within the test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "cocos2d/CCArray.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDictionary.h"
#include "cocos2d/CCInteger.h"
#include "cocos2d/CCSet.h"
#include "cocos2d/CCString.h"

using namespace cocos2d;

namespace cccontainers_test {

// Counts living instances, so a missed release shows up as a non-zero total after the test. Copies
// count too, because copying goes through the same constructor.
struct Tracked : CCObject {
    static int alive;
    int value;
    explicit Tracked(int v = 0) : value(v) { ++alive; }
    ~Tracked() override { --alive; }
    CCObject* copyWithZone(CCZone*) override { return new Tracked(value); }
};
int Tracked::alive = 0;

std::vector<std::string> g_logLines;
// A plain function, because the log handler is set as a function pointer; the lines therefore go
// to a global.
void CaptureLog(const char* line) { g_logLines.push_back(line); }

class ContainersFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_logLines.clear();
        CCSetLogHandler(CaptureLog);
    }
    void TearDown() override {
        // The pool must be popped before the count is checked, as autoreleased containers still
        // hold their objects until then.
        CCPoolManager::sharedPoolManager()->pop();
        CCSetLogHandler(nullptr);
        EXPECT_EQ(Tracked::alive, 0);
    }
};

// One text with the reading expected from each conversion.
struct NumberCase {
    const char* text;
    int i;
    unsigned int u;
    double d;
    bool b;
};

// Parsing skips leading blanks, stops at the first character that doesn't fit, and clamps to the
// type's range: 4000000000 exceeds a signed int and reads as INT_MAX, yet fits unsigned. A
// negative text wraps when read as unsigned. As a bool, only the empty text, "0" and "false" are
// false here, so "abc" is true although its number is 0.
const NumberCase kNumberCases[] = {
    {"", 0, 0u, 0.0, false},
    {"0", 0, 0u, 0.0, false},
    {"false", 0, 0u, 0.0, false},
    {"true", 0, 0u, 0.0, true},
    {"42", 42, 42u, 42.0, true},
    {"  -7", -7, static_cast<unsigned int>(-7), -7.0, true},
    {"3.75", 3, 3u, 3.75, true},
    {"12abc", 12, 12u, 12.0, true},
    {"abc", 0, 0u, 0.0, true},
    {"99999999999", INT_MAX, UINT_MAX, 99999999999.0, true},
    {"-99999999999", INT_MIN, static_cast<unsigned int>(INT_MIN), -99999999999.0, true},
    {"4000000000", INT_MAX, 4000000000u, 4000000000.0, true},
};

}  // namespace cccontainers_test

using cccontainers_test::ContainersFixture;
using cccontainers_test::Tracked;

TEST_F(ContainersFixture, StringNumberReadings) {
    for (const auto& c : cccontainers_test::kNumberCases) {
        CCString* s = CCString::create(c.text);
        EXPECT_EQ(s->intValue(), c.i) << '"' << c.text << '"';
        EXPECT_EQ(s->uintValue(), c.u) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(s->doubleValue(), c.d) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(s->floatValue(), static_cast<float>(c.d)) << '"' << c.text << '"';
        EXPECT_EQ(s->boolValue(), c.b) << '"' << c.text << '"';
    }
}

TEST_F(ContainersFixture, StringCreationCompareAndCopy) {
    CCString* f = CCString::createWithFormat("%s-%03d", "id", 7);
    EXPECT_STREQ(f->getCString(), "id-007");
    EXPECT_EQ(f->length(), 6u);
    // Long enough to show that formatted text of this size isn't cut off.
    std::string big(5000, 'x');
    EXPECT_EQ(CCString::createWithFormat("%s", big.c_str())->m_sString, big);

    const unsigned char raw[] = {'a', 'b', 0, 'c'};
    // All four bytes are given, but reading as a C string ends at the embedded zero.
    EXPECT_STREQ(CCString::createWithData(raw, 4)->getCString(), "ab");
    // The two bytes have no zero after them within the given length, so the string has to add its
    // own.
    EXPECT_STREQ(CCString::createWithData(raw, 2)->getCString(), "ab");
    EXPECT_EQ(CCString::createWithData(nullptr, 3), nullptr);

    CCString* a = CCString::create("abc");
    EXPECT_EQ(a->compare("abc"), 0);
    EXPECT_LT(a->compare("abd"), 0);
    // Null sorts before any text here, and comparing with it must not crash.
    EXPECT_GT(a->compare(nullptr), 0);
    EXPECT_TRUE(a->isEqual(CCString::create("abc")));
    EXPECT_FALSE(a->isEqual(CCString::create("abd")));
    EXPECT_FALSE(a->isEqual(CCInteger::create(1)));
    EXPECT_FALSE(a->isEqual(nullptr));

    CCString* c = static_cast<CCString*>(a->copy());
    EXPECT_NE(c, a);
    EXPECT_TRUE(c->isEqual(a));
    EXPECT_EQ(c->retainCount(), 1u);
    c->release();
    EXPECT_STREQ(ccs("x")->getCString(), "x");
}

TEST_F(ContainersFixture, DictionaryStringKeys) {
    CCDictionary* d = CCDictionary::create();
    Tracked* one = new Tracked(1);
    Tracked* two = new Tracked(2);
    d->setObject(one, "one");
    d->setObject(two, std::string("two"));
    d->setObject(CCString::create("text"), "str");
    EXPECT_EQ(d->count(), 3u);
    // One reference comes from new and one from the dictionary.
    EXPECT_EQ(one->retainCount(), 2u);
    EXPECT_EQ(d->objectForKey("one"), one);
    EXPECT_EQ(d->objectForKey("missing"), nullptr);
    // The cast selects the integer-key overload.
    EXPECT_EQ(d->objectForKey(intptr_t(1)), nullptr);  // the other kind of key
    EXPECT_STREQ(d->valueForKey("str")->getCString(), "text");
    // A missing key or a value that is no string reads as an empty string object, never null, in
    // these lookups, so the result can be used without a check.
    EXPECT_STREQ(d->valueForKey("missing")->getCString(), "");
    EXPECT_STREQ(d->valueForKey("one")->getCString(), "");  // not a string

    // Setting the same object again changes nothing; another one replaces
    // it and moves to the end.
    d->setObject(one, "one");
    EXPECT_EQ(one->retainCount(), 2u);
    Tracked* uno = new Tracked(11);
    d->setObject(uno, "one");
    // The replaced object loses the dictionary's reference and keeps only the one from new.
    EXPECT_EQ(one->retainCount(), 1u);
    EXPECT_EQ(d->objectForKey("one"), uno);
    CCArray* keys = d->allKeys();
    ASSERT_EQ(keys->count(), 3u);
    // The order was one, two, str; replacing the first entry makes it two, str, one.
    EXPECT_STREQ(static_cast<CCString*>(keys->objectAtIndex(0))->getCString(), "two");
    EXPECT_STREQ(static_cast<CCString*>(keys->objectAtIndex(2))->getCString(), "one");
    CCArray* forUno = d->allKeysForObject(uno);
    ASSERT_EQ(forUno->count(), 1u);
    EXPECT_STREQ(static_cast<CCString*>(forUno->objectAtIndex(0))->getCString(), "one");

    // An integer key in a string-keyed dictionary is refused.
    d->setObject(one, intptr_t(5));
    EXPECT_EQ(d->count(), 3u);
    // The refusal is reported through the log handler that the fixture installed.
    EXPECT_FALSE(cccontainers_test::g_logLines.empty());
    // A null object is ignored, leaving the count at 3.
    d->setObject(nullptr, "null");
    EXPECT_EQ(d->count(), 3u);

    d->removeObjectForKey("two");
    d->removeObjectForKey("missing");
    EXPECT_EQ(d->count(), 2u);
    EXPECT_EQ(two->retainCount(), 1u);
    d->removeAllObjects();
    EXPECT_EQ(d->count(), 0u);
    EXPECT_EQ(d->allKeys()->count(), 0u);
    EXPECT_EQ(d->randomObject(), nullptr);
    // Empty again: either kind of key is welcome.
    d->setObject(one, intptr_t(5));
    EXPECT_EQ(d->objectForKey(intptr_t(5)), one);
    one->release();
    two->release();
    uno->release();
}

TEST_F(ContainersFixture, DictionaryIntegerKeysAndForeach) {
    CCDictionary* d = CCDictionary::create();
    std::vector<Tracked*> objs;
    for (int i = 0; i < 6; ++i) {
        objs.push_back(new Tracked(i));
        d->setObject(objs.back(), intptr_t(100 + i));
        // The dictionary becomes the only owner, so the plain pointers in the vector stay valid
        // only while their entries do.
        objs.back()->release();
    }
    EXPECT_EQ(d->objectForKey(intptr_t(103)), objs[3]);
    EXPECT_EQ(d->objectForKey("103"), nullptr);
    EXPECT_STREQ(d->valueForKey(intptr_t(103))->getCString(), "");
    CCArray* keys = d->allKeys();
    ASSERT_EQ(keys->count(), 6u);
    EXPECT_EQ(static_cast<CCInteger*>(keys->objectAtIndex(4))->getValue(), 104);

    // Visit in insertion order, removing every odd element on the way.
    std::vector<intptr_t> seen;
    CCDictElement* el = nullptr;
    // The loop has to fetch the next element before running its body, since the body may remove
    // the current one.
    CCDICT_FOREACH(d, el) {
        seen.push_back(el->getIntKey());
        // An element with an integer key still answers with an empty string key.
        EXPECT_STREQ(el->getStrKey(), "");
        if (el->getIntKey() % 2) d->removeObjectForElememt(el);
    }
    EXPECT_EQ(seen, (std::vector<intptr_t>{100, 101, 102, 103, 104, 105}));
    EXPECT_EQ(d->count(), 3u);
    seen.clear();
    CCDICT_FOREACH(d, el) seen.push_back(el->getIntKey());
    EXPECT_EQ(seen, (std::vector<intptr_t>{100, 102, 104}));
    CCDictionary* none = nullptr;
    // Looping over a null dictionary must run the body zero times.
    CCDICT_FOREACH(none, el) ADD_FAILURE();

    CCObject* r = d->randomObject();
    // Only even keys are left, so the pick must be one of objects 0, 2 and 4.
    EXPECT_TRUE(r == objs[0] || r == objs[2] || r == objs[4]);
}

TEST_F(ContainersFixture, DictionaryCopiesItsObjects) {
    CCDictionary* d = CCDictionary::create();
    d->setObject(CCString::create("v"), "s");
    Tracked* t = new Tracked(9);
    d->setObject(t, "t");
    t->release();
    CCDictionary* c = CCDictionary::createWithDictionary(d);
    ASSERT_NE(c, d);
    EXPECT_EQ(c->count(), 2u);
    // The new dictionary holds copies of the objects, not shared references: another pointer with
    // the same value 9.
    EXPECT_NE(c->objectForKey("t"), t);
    EXPECT_EQ(static_cast<Tracked*>(c->objectForKey("t"))->value, 9);
    EXPECT_STREQ(c->valueForKey("s")->getCString(), "v");
    EXPECT_EQ(CCDictionary::createWithDictionary(nullptr)->count(), 0u);

    CCArray* keys = CCArray::create();
    keys->addObject(CCString::create("s"));
    keys->addObject(CCString::create("nope"));
    // The unknown key in the list is passed over, so just one entry goes.
    c->removeObjectsForKeys(keys);
    EXPECT_EQ(c->count(), 1u);
    // The key list is a separate array, so removing entries while walking it is fine.
    c->removeObjectsForKeys(c->allKeys());
    EXPECT_EQ(c->count(), 0u);
}

TEST_F(ContainersFixture, SetRetainsOnceAndReleasesOnlyMembers) {
    CCSet* s = CCSet::create();
    Tracked* a = new Tracked(1);
    Tracked* b = new Tracked(2);
    s->addObject(a);
    s->addObject(a);
    s->addObject(b);
    s->addObject(nullptr);
    EXPECT_EQ(s->count(), 2);
    // Adding the object twice retains it once: one reference from new plus one from the set.
    EXPECT_EQ(a->retainCount(), 2u);
    EXPECT_TRUE(s->containsObject(a));

    int visited = 0;
    for (CCSetIterator it = s->begin(); it != s->end(); ++it) {
        EXPECT_TRUE(*it == a || *it == b);
        ++visited;
    }
    EXPECT_EQ(visited, 2);
    EXPECT_NE(s->anyObject(), nullptr);

    // Unlike the dictionary's copy, a set's copy shares its members and retains each again, taking
    // the count from 2 to 3; releasing the copy gives that reference back.
    CCSet* c = s->copy();
    EXPECT_EQ(c->count(), 2);
    EXPECT_EQ(a->retainCount(), 3u);
    c->release();
    EXPECT_EQ(a->retainCount(), 2u);
    // Copying through the base type must also produce a full set, not only the call on the set
    // type.
    CCObject* viaBase = static_cast<CCObject*>(s)->copy();
    EXPECT_EQ(static_cast<CCSet*>(viaBase)->count(), 2);
    viaBase->release();

    s->removeObject(a);
    s->removeObject(a);  // not a member any more: no second release
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_FALSE(s->containsObject(a));
    // Emptying the set releases the remaining member, leaving it with the reference from new.
    s->removeAllObjects();
    EXPECT_EQ(s->count(), 0);
    EXPECT_EQ(s->anyObject(), nullptr);
    EXPECT_EQ(b->retainCount(), 1u);
    a->release();
    b->release();
}
