// The hero's timed states: the page, the battle data each kind adds to, the
// add / count / expiry steps with their events, the money bonus the hero
// reads, and packets 153-155 through the application's receive entry.

#include "subject/QMHeroStateSubject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "map/ActionShape.h"
#include "net/NetDispatch.h"
#include "net/packets/StorePackets.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "unit/QMHeroUnit.h"

namespace qmherostatesubject_test {

using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::VarInt;
using capturing_app_support::ZigZag;
using subject_test_support::MakeHero;
using Tessarine::BattleData;
using Tessarine::HeroStateField;
using Tessarine::NetPacket_AddHeroState;
using Tessarine::PassiveSkillState;
using Tessarine::QMHeroStateSubject;
using Tessarine::QMHeroUnit;
using Tessarine::QMSubjectFactory;

// In whole seconds, the unit of the end times the tests expect; the clock itself is set in
// microseconds.
const int64_t c_Now = 1000000000;

// Lets the tests name a kind by its number, as the pages and packets do.
PassiveSkillState Kind(int k) {
    return static_cast<PassiveSkillState>(k);
}

// One call of the subject's event, flattened to integers so that whole sequences compare in one
// EXPECT_EQ. In the tables below, reason 1 goes with an added state, 2 with a removal or the
// kind-204 list event, and 3 with a changed count.
struct Fired {
    int kind, count, seconds, reason;
    bool operator==(const Fired& o) const {
        return kind == o.kind && count == o.count && seconds == o.seconds && reason == o.reason;
    }
};
// Found by argument lookup, so it must stay in the namespace of Fired; without it gtest prints a
// mismatch as raw bytes.
std::ostream& operator<<(std::ostream& os, const Fired& f) {
    return os << "(" << f.kind << ", " << f.count << ", " << f.seconds << ", " << f.reason << ")";
}

// The arguments don't follow the packet's field order: extra goes to value1, value to value2 and
// bonus to value3. The last two fields are unsigned, hence the casts.
NetPacket_AddHeroState AddPacket(unsigned id, int kind, unsigned count, int seconds, int value, int bonus,
                                 int extra = 0) {
    NetPacket_AddHeroState packet(153);
    packet.stateId = id;
    packet.stateKind = kind;
    packet.count = count;
    packet.secondsLeft = seconds;
    packet.value1 = extra;
    packet.value2 = static_cast<unsigned>(value);
    packet.value3 = static_cast<unsigned>(bonus);
    return packet;
}

// Flattens the block to x, y, x, y and so on. Pairs are numbered from 1, so pair i lands at
// indexes 2 * (i - 1) and 2 * (i - 1) + 1.
std::vector<int> PairValues(const BattleData& bd) {
    std::vector<int> out;
    for (int i = 1; i <= Tessarine::BDC_Count; ++i) {
        out.push_back(static_cast<int>(bd.Pair(i)->x));
        out.push_back(static_cast<int>(bd.Pair(i)->y));
    }
    return out;
}

// A block holding (value, bonus) at the given positions.
std::vector<int> Expected(const std::vector<int>& positions, int value, int bonus) {
    // Pairs that aren't listed stay zero, so comparing with PairValues also catches an addition to
    // a wrong pair. Position 4 with 40 and 10 gives out[6] = 40 and out[7] = 10.
    std::vector<int> out(2 * Tessarine::BDC_Count, 0);
    for (int p : positions) {
        out[2 * (p - 1)] += value;
        out[2 * (p - 1) + 1] += bonus;
    }
    return out;
}

// A subject held by a hero, on the stepped clock, its events recorded.
class HeroStates : public ::testing::Test {
protected:
    void SetUp() override {
        // Seconds to microseconds. A clock that stands still lets the tests compare end times
        // exactly.
        cocos2d::CCClock::useSteppedTime(c_Now * 1000000);
        hero = MakeHero(1);
        subject = stl::shared_ptr<QMHeroStateSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        // Starts from a clear mask, so that Rebuilt reports what the test did and not what
        // attaching the subject may have marked.
        hero->dirtyMask = 0;
        subject->event += [this](PassiveSkillState k, int count, int seconds, int reason) {
            fired.push_back({static_cast<int>(k), count, seconds, reason});
        };
    }
    // The clock setting is static and would otherwise carry over into later tests.
    void TearDown() override { cocos2d::CCClock::useRealTime(); }

    // Feeds a page to the subject as the text of a node; the true argument selects reading. The
    // page replaces the states already held.
    void Load(const char* text) {
        REF<kdx_singlebyte::XmlNode> node;
        node.CreateInstance(kdx_singlebyte::XString("HeroState"));
        node->m_NameText.value = text;
        EXPECT_TRUE(subject->SerializeXml(*node, true, 0));
    }
    // Hands over the recorded events and leaves the list empty, so each step of a test sees its
    // own events alone.
    std::vector<Fired> TakeFired() {
        std::vector<Fired> out;
        out.swap(fired);
        return out;
    }
    // Tells whether the subject's bit is set in the hero's dirty mask, then clears the whole mask.
    // Asking consumes the answer: a second call returns false until something marks the subject
    // again.
    bool Rebuilt() {
        const bool was = (hero->dirtyMask & subject->dirtyBit) != 0;
        hero->dirtyMask = 0;
        return was;
    }
    // Ids in list order, which matters because expiry addresses a state by its position.
    std::vector<uint32_t> Ids() const {
        std::vector<uint32_t> ids;
        for (const HeroStateField& s : subject->states) ids.push_back(s.id);
        return ids;
    }

    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMHeroStateSubject> subject;
    std::vector<Fired> fired;
};

TEST_F(HeroStates, PagesAreReadInGroupsOfSeven) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<uint32_t> ids;
    };
    // A group reads kind, seconds, count, extra, value, bonus, id. So "5,3600,1,0,100,50,7" is
    // state 7 of kind 5 with 3600 seconds left. The third text gives fourteen numbers once the
    // empty items are dropped, hence two states.
    const Case cases[] = {
        {"the seven numbers", "5,3600,1,0,100,50,7", {7}},
        {"thirteen: the last six are ignored", "5,3600,1,0,100,50,7,1,2,3,4,5,6", {7}},
        {"both separators, empty items skipped", ";5,,3600;1,0,100;50,7;;2,0,1,0,1,1,8,", {7, 8}},
        {"empty text", "", {}},
        {"malformed numbers read as 0", "x,12y,3,0,4z,5,9", {9}},
    };
    for (const Case& c : cases) {
        Load("2,0,1,0,1,1,99");  // a state the next page must replace
        Load(c.text);
        EXPECT_EQ(Ids(), c.ids) << c.what;
    }

    Load("5,3600,1,0,100,50,7");
    ASSERT_EQ(subject->states.size(), 1u);
    const HeroStateField& s = subject->states[0];
    EXPECT_EQ(static_cast<int>(s.kind), 5);
    EXPECT_EQ(s.count, 1);
    // The page carries the seconds left, while the state keeps an absolute end: 1000000000 + 3600
    // = 1000003600.
    EXPECT_EQ(s.endTime, c_Now + 3600);
    EXPECT_EQ(s.value, 100);
    EXPECT_EQ(s.bonus, 50);
    EXPECT_EQ(s.extra, 0);
    EXPECT_EQ(PairValues(subject->battleData), Expected({1}, 100, 50));
    EXPECT_TRUE(Rebuilt());

    // Leading digits survive a bad tail: "x" reads as 0, "12y" as 12 and "4z" as 4. A bad item
    // still takes its place in the group, so the id is still 9.
    Load("x,12y,3,0,4z,5,9");
    EXPECT_EQ(static_cast<int>(subject->states[0].kind), 0);
    EXPECT_EQ(subject->states[0].endTime, c_Now + 12);
    EXPECT_EQ(subject->states[0].value, 4);
}

TEST_F(HeroStates, HugeSecondsOnAPageDoNotWrapTheEndTime) {
    // The first number is INT64_MAX itself and the second is 7 below it. Adding the current time
    // to either would overflow, so both ends must stop at INT64_MAX.
    Load("1,9223372036854775807,1,0,1,1,1;1,9223372036854775800,1,0,1,1,2");
    ASSERT_EQ(subject->states.size(), 2u);
    EXPECT_EQ(subject->states[0].endTime, INT64_MAX);
    EXPECT_EQ(subject->states[1].endTime, INT64_MAX);
}

TEST_F(HeroStates, WritingAPageKeepsNothing) {
    Load("5,3600,1,0,100,50,7");
    REF<kdx_singlebyte::XmlNode> node;
    node.CreateInstance(kdx_singlebyte::XString("HeroState"));
    // With false the subject is asked to write. It reports success but adds neither child nodes
    // nor text, and it keeps its own states.
    EXPECT_TRUE(subject->SerializeXml(*node, false, 0));
    EXPECT_TRUE(node->m_Nodes.empty());
    EXPECT_TRUE(node->m_NameText.value.IsEmpty());
    EXPECT_EQ(subject->states.size(), 1u);
}

TEST_F(HeroStates, EachKindAddsToItsPairs) {
    struct Case {
        int kind;
        std::vector<int> positions;
    };
    // Each kind is loaded alone with value 30 and bonus 20, so the pairs that fill up are the ones
    // that kind feeds. Kind 13 puts the full amount into three pairs instead of splitting it; an
    // empty list means the block stays all zero.
    const Case cases[] = {
        {1, {4}}, {2, {5}},  {3, {6}},   {4, {7}},   {5, {1}},   {6, {2}},           {7, {}},
        {8, {8}}, {9, {11}}, {10, {12}}, {11, {13}}, {12, {14}}, {13, {12, 13, 14}}, {14, {9}},
        {15, {}}, {18, {}},  {201, {}},  {0, {}},    {19, {}},
    };
    for (const Case& c : cases) {
        const std::string page = std::to_string(c.kind) + ",0,1,0,30,20,1";
        Load(page.c_str());
        EXPECT_EQ(PairValues(subject->battleData), Expected(c.positions, 30, 20)) << "kind " << c.kind;
    }
    // Two kind-13 states sum into all three primary stats; anger and move
    // speed are never touched.
    Load("13,0,1,0,10,5,1,13,0,1,0,20,7,2");
    // Values 10 + 20 and bonuses 5 + 7 give 30 and 12 in each of the three pairs.
    EXPECT_EQ(PairValues(subject->battleData), Expected({12, 13, 14}, 30, 12));
}

TEST_F(HeroStates, AddingAStateFiresAndRebuildsForBattleKinds) {
    struct Case {
        const char* what;
        NetPacket_AddHeroState packet;
        int64_t endTime;
        bool rebuilt;
    };
    // Zero seconds means a state without an end and is stored as end time 0, not as the current
    // time. Kinds 18 and 19 stand on both sides of the limit up to which an added state marks the
    // hero for a rebuild.
    const Case cases[] = {
        {"a timed attack bonus", AddPacket(11, 1, 2, 60, 40, 10, 9), c_Now + 60, true},
        {"no end", AddPacket(12, 18, 1, 0, 0, 0), 0, true},
        {"money bonus: not in the block", AddPacket(13, 201, 1, 30, 0, 500), c_Now + 30, false},
        // Kinds up to 18 rebuild even when they add nothing.
        {"kind 7", AddPacket(14, 7, 1, 30, 5, 5), c_Now + 30, true},
        {"kind 19", AddPacket(15, 19, 1, 30, 5, 5), c_Now + 30, false},
    };
    // Grows along with the subject, which isn't reset between cases: new states go to the back of
    // the list.
    std::vector<uint32_t> ids;
    for (const Case& c : cases) {
        subject->OnAddState(c.packet);
        ids.push_back(c.packet.stateId);
        EXPECT_EQ(Ids(), ids) << c.what;
        const HeroStateField& s = subject->states.back();
        EXPECT_EQ(s.endTime, c.endTime) << c.what;
        EXPECT_EQ(s.count, static_cast<int>(c.packet.count)) << c.what;
        EXPECT_EQ(s.extra, c.packet.value1) << c.what;
        // The event repeats the packet's count and seconds left, not the computed end time.
        EXPECT_EQ(TakeFired(), (std::vector<Fired>{{c.packet.stateKind, static_cast<int>(c.packet.count),
                                                    c.packet.secondsLeft, 1}}))
            << c.what;
        EXPECT_EQ(Rebuilt(), c.rebuilt) << c.what;
    }
    // All five states are held by now, but kind 1 alone adds to the block; kinds 7, 18, 19 and 201
    // leave it untouched.
    EXPECT_EQ(PairValues(subject->battleData), Expected({4}, 40, 10));
}

TEST_F(HeroStates, CountChangesAndRemovals) {
    struct Case {
        const char* what;
        unsigned id;
        unsigned count;
        std::vector<Fired> fired;
        std::vector<uint32_t> ids;
        bool rebuilt;
    };
    // The cases run in order on one subject, so each list of ids is what the earlier cases left. A
    // nonzero count is stored and fires the state's own event, then the kind-204 one. A count of
    // zero removes the state and fires its event without a 204.
    const Case cases[] = {
        {"unknown id: only the list-changed event", 99, 0, {{204, 0, 0, 2}}, {1, 2, 3, 4}, false},
        {"new count", 2, 5, {{201, 5, 0, 3}, {204, 0, 0, 2}}, {1, 2, 3, 4}, false},
        {"kind 201 removed without a rebuild", 2, 0, {{201, 0, 0, 2}}, {1, 3, 4}, false},
        {"kind 7 removed: rebuilt, as every kind up to 18", 4, 0, {{7, 0, 0, 2}}, {1, 3}, true},
        {"battle kind removed and rebuilt", 1, 0, {{5, 0, 0, 2}}, {3}, true},
    };
    Load("5,0,1,0,100,50,1;201,0,1,0,1,1,2;2,0,1,0,8,4,3;7,0,1,0,1,1,4");
    // Loading a page marks the hero too, so the mask is cleared before the first case is judged.
    hero->dirtyMask = 0;
    for (const Case& c : cases) {
        subject->OnChangeStateCount(c.id, c.count);
        EXPECT_EQ(TakeFired(), c.fired) << c.what;
        EXPECT_EQ(Ids(), c.ids) << c.what;
        EXPECT_EQ(Rebuilt(), c.rebuilt) << c.what;
    }
    // State 3 of kind 2 is the one left, so pair 5 holds its 8 and 4, and the 100 and 50 of the
    // removed kind 5 are gone from pair 1.
    EXPECT_EQ(PairValues(subject->battleData), Expected({5}, 8, 4));
}

TEST_F(HeroStates, FirstStateOfAnIdTakesTheCount) {
    // Two states share id 4; the change stops at the first and leaves the second at its count of
    // 1.
    Load("5,0,1,0,1,1,4;6,0,1,0,1,1,4");
    subject->OnChangeStateCount(4, 9);
    EXPECT_EQ(subject->states[0].count, 9);
    EXPECT_EQ(subject->states[1].count, 1);
}

TEST_F(HeroStates, ExpiryRemovesByPosition) {
    Load("5,0,1,0,100,50,1;7,0,1,0,1,1,2;2,0,1,0,8,4,3");
    hero->dirtyMask = 0;
    struct Case {
        unsigned index;
        std::vector<uint32_t> ids;
        std::vector<Fired> fired;
    };
    // Positions count from 0, so 3 is just past the end of three states. It and the largest
    // unsigned value are ignored without an event. The removals report kind 1, although the states
    // removed are of kinds 7 and 5. After the first removal, position 0 is still state 1.
    const Case cases[] = {
        {3, {1, 2, 3}, {}},
        {0xFFFFFFFFu, {1, 2, 3}, {}},
        {1, {1, 3}, {{1, 0, 0, 2}}},
        {0, {3}, {{1, 0, 0, 2}}},
    };
    for (const Case& c : cases) {
        subject->OnTimeOver(c.index);
        EXPECT_EQ(Ids(), c.ids) << c.index;
        EXPECT_EQ(TakeFired(), c.fired) << c.index;
        EXPECT_EQ(Rebuilt(), !c.fired.empty()) << c.index;
    }
    EXPECT_EQ(PairValues(subject->battleData), Expected({5}, 8, 4));
}

TEST_F(HeroStates, StateValueSumsOneKind) {
    // Starts at a nonzero point to show that a failed query resets the output to (0, 0) and
    // doesn't leave the caller's old value.
    TPoint<long> out(7, 7);
    EXPECT_FALSE(subject->GetStateValue(Kind(201), out));
    EXPECT_EQ(out, TPoint<long>(0, 0));
    Load("201,0,1,0,3,200,1;5,0,1,0,9,9,2;201,0,1,0,4,150,3");
    EXPECT_TRUE(subject->GetStateValue(Kind(201), out));
    // Values 3 + 4 and bonuses 200 + 150 of the two kind-201 states; the 9 and 9 of kind 5 are
    // left out.
    EXPECT_EQ(out, TPoint<long>(7, 350));
    EXPECT_FALSE(subject->GetStateValue(Kind(6), out));
    EXPECT_EQ(out, TPoint<long>(0, 0));
}

TEST(HeroStateEffectName, IdInDecimal) {
    EXPECT_STREQ(QMHeroStateSubject::EffectName(0).c_str(), "BBuff0");
    // The largest 32-bit id must print as unsigned, not as -1.
    EXPECT_STREQ(QMHeroStateSubject::EffectName(4294967295u).c_str(), "BBuff4294967295");
}

// The game's kinds registered: the loading hero makes its "HeroState"
// subject, points at it, and reads the money bonus from it.
// The state's figure stays on the hero while the state lasts.
class HeroStateFigure : public HeroStates {
protected:
    void SetUp() override {
        // The base fixture comes first, since it makes the hero that gets the body below.
        HeroStates::SetUp();
        // These tables are global. They are saved before being replaced, so that TearDown can put
        // them back for other tests.
        savedRows = Tessarine::theAtt.buffStateShows;
        savedLoaded = Tessarine::theAtt.globalDatabaseLoaded.load();
        Tessarine::theAtt.buffStateShows.clear();
        // Kind 5 is the one kind with a display row, which makes kind 6 the case without a figure.
        Tessarine::theAtt.buffStateShows[5].text4 = "fx/buff/five.png";
        Tessarine::theAtt.globalDatabaseLoaded.store(true);
        REF<Tessarine::ActionShape> body;
        body.CreateInstance();
        cocos2d::CCSprite* node = new cocos2d::CCSprite();
        node->init();
        body->SetNode(node);
        // Gives up the reference that new created. It must follow SetNode, or the sprite would be
        // destroyed before the body gets it.
        node->release();
        hero->SetActionShape(body.get());
    }
    void TearDown() override {
        // The hero's show is cleared while the engine is still up; the engine and the texture
        // cache are purged after it.
        hero->ClearShow();
        Tessarine::theAtt.buffStateShows = savedRows;
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
        engine_test_support::purgeEngine();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        HeroStates::TearDown();
    }
    Tessarine::BuffStateShowMap savedRows;
    bool savedLoaded = false;
};

TEST_F(HeroStateFigure, EffectComesAndGoesWithTheState) {
    subject->OnAddState(AddPacket(7, 5, 1, 0, 0, 0));
    subject->OnAddState(AddPacket(8, 6, 1, 0, 0, 0));  // a kind without a display row
    EXPECT_TRUE(hero->HasEffect("BBuff7"));
    EXPECT_FALSE(hero->HasEffect("BBuff8"));
    // A changed count that isn't zero leaves the figure in place.
    subject->OnChangeStateCount(7, 2);
    EXPECT_TRUE(hero->HasEffect("BBuff7"));
    subject->OnChangeStateCount(7, 0);
    EXPECT_FALSE(hero->HasEffect("BBuff7"));

    // State 7 is gone, so the new state lands at position 1 behind state 8; that is the position
    // expired below.
    subject->OnAddState(AddPacket(9, 5, 1, 0, 0, 0));
    ASSERT_EQ(Ids(), (std::vector<uint32_t>{8, 9}));
    EXPECT_TRUE(hero->HasEffect("BBuff9"));
    subject->OnTimeOver(1);
    EXPECT_FALSE(hero->HasEffect("BBuff9"));
    // State 8 is still held, but its kind has no display row, so no effect remains.
    EXPECT_TRUE(hero->effects.empty());
}

class HeroStateOnHero : public ::testing::Test {
protected:
    // FinishLoad can make the "HeroState" subject because its kind is registered here. The
    // registry is static, so TearDown empties it again.
    void SetUp() override { QMSubjectFactory::RegisterAllFactory(); }
    void TearDown() override { QMSubjectFactory::ClearAllFactory(); }
};

TEST_F(HeroStateOnHero, LoadingFillsThePointerAndTheMoneyBonusFollows) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    ASSERT_TRUE(hero->FinishLoad());
    ASSERT_TRUE(hero->heroStateSubject);
    EXPECT_EQ(hero->heroStateSubject, hero->QuerySubject<QMHeroStateSubject>("HeroState"));
    EXPECT_EQ(hero->GetExtraMoney(1000), 0) << "no kind-201 state";

    // Two bonuses of 250 add up to 500, which the amounts below show to be parts per thousand.
    hero->heroStateSubject->OnAddState(AddPacket(1, 201, 1, 0, 0, 250));
    hero->heroStateSubject->OnAddState(AddPacket(2, 201, 1, 0, 0, 250));
    struct Case {
        int amount;
        int extra;
    };
    // The results match amount * 500 / 1000 with the fraction dropped: 3 gives 1.5 and so 1. Taken
    // state by state, 3 * 250 / 1000 would give 0 twice, so the sum comes first. A negative amount
    // earns nothing, not -50.
    const Case cases[] = {{1000, 500}, {3, 1}, {1, 0}, {0, 0}, {-100, 0}};
    for (const Case& c : cases) EXPECT_EQ(hero->GetExtraMoney(c.amount), c.extra) << c.amount;
}

// ---- packets ----

Bytes Raw32(uint32_t v) {
    // Lowest byte first: 1000 is 0x3E8 and becomes E8 03 00 00.
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

class HeroStatePackets : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        // A fatal failure inside Start would only return from Start; the macro also ends this
        // SetUp, so nothing below runs without an application.
        ASSERT_NO_FATAL_FAILURE(Start("hero_state_packets"));
        Tessarine::RegisterHeroStatePacketHandlers();
        hero = MakeHero(1);
        subject = stl::shared_ptr<QMHeroStateSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        subject->event += [this](PassiveSkillState k, int count, int seconds, int reason) {
            fired.push_back({static_cast<int>(k), count, seconds, reason});
        };
    }
    void TearDown() override {
        // The handlers sit in a static table and would otherwise stay registered after this test.
        for (unsigned short id : {153, 154, 155}) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        // Runs even when SetUp stopped early, so the application may be absent. The lead hero is
        // let go before Stop.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        Stop();
    }

    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMHeroStateSubject> subject;
    std::vector<Fired> fired;
};

TEST_F(HeroStatePackets, FramesReachTheLeadHerosStates) {
    App()->setLeadHero(hero);
    const int64_t now = cocos2d::CCClock::nowMicros() / 1000000;
    // id 300, kind 5, count 2, 90 s, extra -3, value 1000, bonus -20.
    Receive(Frame(153, Cat(Cat(Cat(VarInt(300), ZigZag(5)), Cat(VarInt(2), ZigZag(90))),
                           Cat(ZigZag(-3), Cat(Raw32(1000), Raw32(static_cast<uint32_t>(-20)))))));
    ASSERT_EQ(subject->states.size(), 1u);
    const HeroStateField& s = subject->states[0];
    EXPECT_EQ(s.id, 300u);
    EXPECT_EQ(static_cast<int>(s.kind), 5);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.endTime, now + 90);
    EXPECT_EQ(s.extra, -3);
    EXPECT_EQ(s.value, 1000);
    EXPECT_EQ(s.bonus, -20);
    EXPECT_EQ(PairValues(subject->battleData), Expected({1}, 1000, -20));

    // Here the id is zigzag-coded, unlike in packet 153, so 300 goes out as 600 before the varint
    // step.
    Receive(Frame(154, Cat(ZigZag(300), ZigZag(4))));
    EXPECT_EQ(subject->states[0].count, 4);
    // Packet 155 carries a position, not an id. The single state is at 0, so 1 and -1 are both out
    // of range and must change nothing.
    Receive(Frame(155, ZigZag(1)));
    EXPECT_EQ(subject->states.size(), 1u);
    Receive(Frame(155, ZigZag(-1)));
    EXPECT_EQ(subject->states.size(), 1u);
    Receive(Frame(155, ZigZag(0)));
    EXPECT_TRUE(subject->states.empty());
    // The whole sequence: added, count changed, list changed, expired. The two frames out of range
    // left no entry, and the expiry reports kind 1 for a state of kind 5.
    EXPECT_EQ(fired, (std::vector<Fired>{{5, 2, 90, 1}, {5, 4, 0, 3}, {204, 0, 0, 2}, {1, 0, 0, 2}}));
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(HeroStatePackets, NothingHappensWithoutHeroOrSubject) {
    // One well-formed frame for each packet, so whatever stops them is the absent receiver and not
    // bad data.
    const std::vector<Bytes> frames = {
        Frame(153, Cat(Cat(Cat(VarInt(1), ZigZag(5)), Cat(VarInt(1), ZigZag(0))),
                       Cat(ZigZag(0), Cat(Raw32(1), Raw32(1))))),
        Frame(154, Cat(ZigZag(1), ZigZag(0))),
        Frame(155, ZigZag(0)),
    };
    // No lead hero.
    for (const Bytes& f : frames) Receive(f);
    // A lead hero without the subject.
    stl::shared_ptr<QMHeroUnit> bare = MakeHero(1);
    App()->setLeadHero(bare);
    for (const Bytes& f : frames) Receive(f);
    // The fixture's own hero is never made the lead, so its subject must see none of the frames.
    EXPECT_TRUE(subject->states.empty());
    EXPECT_TRUE(fired.empty());
    // The handlers must not create the subject on a hero that lacks it.
    EXPECT_TRUE(bare->subjectList.empty());
}

}  // namespace qmherostatesubject_test
