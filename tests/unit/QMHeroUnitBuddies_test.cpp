// The hero's buddies (hiring, dismissing, the three lists, unit numbers,
// events and the dirty bit) and the tests of battle stages and their
// difficulty levels with their toasts and the profile's show marks.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/AppDelegate.h"
#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "subject/QMBattleSchedule.h"
#include "subject/QMMissionSubject.h"
#include "tables/MissionAttribute.h"
#include "tables/MissionPurpose.h"
#include "tables/AttributeContent.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/RoleProfileRecords.h"

namespace qmherounitbuddies_test {

using hero_test_support::HeroFixture;
using Tessarine::BattleStageAttribute;
using Tessarine::BattleStageDLevelAttribute;
using Tessarine::BuddyAttribute;
using Tessarine::QMBuddyUnit;
using Tessarine::QMHeroUnit;

// The number a buddy carries after it leaves the hired list. Hired buddies count up from 1 and the
// hero has 0, so the largest 32-bit value stays clear of both.
const uint32_t c_Dismissed = 0xFFFFFFFFu;

// Builds a guid from its two inputs alone, so a test can look a record up by guid without holding
// it. The kind fills the top byte and the id the lower 24 bits: kind 0x3D with id 6 gives Data1
// 0x3D000006. Ids must stay below 2^24 or they run into the kind.
_GUID RecordGuid(uint32_t kind, uint32_t id) {
    _GUID g = {};
    g.Data1 = (kind << 24) | id;
    g.Data2 = 0x7C7C;
    g.Data4[7] = 0x33;
    return g;
}

// (buddy, event, position) as the buddy event gives them.
typedef std::tuple<QMBuddyUnit*, int, int> BuddyEv;

// Gives each test a prepared hero whose buddy events are copied into a list. The helpers build
// records and buddies step by step, so a test can stop before listing a buddy, list it as
// dismissed, or hire it outright.
class BuddyFixture : public HeroFixture {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        hero = PreparedHero();
        // The handler takes a pointer to the list rather than the fixture. It therefore needs the
        // list to live as long as the hero can raise events, which TearDown ensures by dropping
        // the hero while the fixture still exists.
        std::vector<BuddyEv>* into = &events;
        hero->buddyEvent += [into](const stl::shared_ptr<QMBuddyUnit>& buddy, Tessarine::BuddyEvent e, int at) {
            // Stores the bare address, which adds no owner. Comparisons are by identity, so a test
            // has to keep the buddy alive through its own pointer or one of the hero's lists while
            // it compares.
            into->push_back(BuddyEv(buddy.get(), static_cast<int>(e), at));
        };
    }
    void TearDown() override {
        // Reverse order of SetUp: the hero goes before the base fixture takes down what it was
        // prepared with.
        hero.reset();
        HeroFixture::TearDown();
    }

    // A buddy record the test keeps alive; a guid id of 0 takes the record id.
    BuddyAttribute* Record(uint32_t id, uint32_t guidId = 0) {
        // The record id and the guid can be set apart: HireNew(10, 11) makes a record that sorts
        // as 10 but is found under the guid of 11, so two different records can tie in the sorted
        // list.
        REF<BuddyAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        record->Guid = RecordGuid(0x3D, guidId ? guidId : id);
        // This reference is what keeps the returned plain pointer valid. Growth of the vector
        // moves the references, not the records they point to.
        records.push_back(record);
        return record.get();
    }

    // A buddy of the hero made as the hiring path makes it, not yet listed.
    stl::shared_ptr<QMBuddyUnit> Buddy(BuddyAttribute* record) {
        // A failed Initialize marks the test as failed but still returns the buddy, since EXPECT
        // does not stop the helper.
        stl::shared_ptr<QMBuddyUnit> buddy = stl::shared_ptr<QMBuddyUnit>::make();
        EXPECT_TRUE(buddy->Initialize(hero, record));
        return buddy;
    }

    // Goes straight to Buddy_Add__ and not through Buddy_Hire, so the record needs no cost, level,
    // vip or missions set up. The first flag chooses the list: false for hired, true for
    // dismissed.
    stl::shared_ptr<QMBuddyUnit> HireNew(uint32_t id, uint32_t guidId = 0) {
        stl::shared_ptr<QMBuddyUnit> buddy = Buddy(Record(id, guidId));
        EXPECT_TRUE(hero->Buddy_Add__(buddy, false, false));
        return buddy;
    }

    // Reads the numbers in list order, so a comparison with {1, 2, 3} checks both the numbering
    // and that it follows the position.
    std::vector<uint32_t> UnitIndexes() const {
        std::vector<uint32_t> out;
        for (const stl::shared_ptr<QMBuddyUnit>& b : hero->hiredBuddies) out.push_back(b->unitIndex);
        return out;
    }

    // Turns a list into addresses, so two lists are equal when they hold the same objects in the
    // same order, not merely buddies of equal records.
    static std::vector<QMBuddyUnit*> Ptrs(const std::vector<stl::shared_ptr<QMBuddyUnit>>& list) {
        std::vector<QMBuddyUnit*> out;
        for (const stl::shared_ptr<QMBuddyUnit>& b : list) out.push_back(b.get());
        return out;
    }

    // Declared ahead of the hero, so it is destroyed after it: members go in reverse order of
    // declaration.
    std::vector<REF<BuddyAttribute>> records;
    stl::shared_ptr<QMHeroUnit> hero;
    std::vector<BuddyEv> events;
};

// ---- the lists ----

typedef BuddyFixture QMHeroBuddyLists;

// The hired list keeps hiring order while the sorted list goes by record id. Hiring 30, 10, 20
// sorts to 10, 20, 30; the second buddy with id 10 then lands at the front, because the first id
// not lower than 10 is the other 10.
TEST_F(QMHeroBuddyLists, HiringAppendsRenumbersSortsByRecordIdAndTells) {
    // Cleared first so that the bit checked below can come from the hirings alone.
    hero->dirtyMask = 0;
    stl::shared_ptr<QMBuddyUnit> b30 = HireNew(30);
    stl::shared_ptr<QMBuddyUnit> b10 = HireNew(10);
    stl::shared_ptr<QMBuddyUnit> b20 = HireNew(20);
    // Same record id, another record: goes before the first id not lower.
    stl::shared_ptr<QMBuddyUnit> b10b = HireNew(10, 11);

    EXPECT_EQ(Ptrs({b30, b10, b20, b10b}), Ptrs(hero->hiredBuddies));
    EXPECT_EQ(std::vector<uint32_t>({1, 2, 3, 4}), UnitIndexes());
    EXPECT_EQ(Ptrs({b10b, b10, b20, b30}), Ptrs(hero->sortedBuddies));
    EXPECT_TRUE(hero->firedBuddies.empty());
    // Number 0 belongs to the hero, which is why the first buddy gets 1.
    EXPECT_EQ(0u, hero->unitIndex);
    EXPECT_EQ(1u, hero->dirtyMask) << "the subjects' share is re-summed next frame";
    // Event code 0 is a hiring. Its position counts from zero, one less than the buddy's unit
    // number: b30 has number 1 and is told at position 0.
    const std::vector<BuddyEv> expected = {
        BuddyEv(b30.get(), 0, 0), BuddyEv(b10.get(), 0, 1), BuddyEv(b20.get(), 0, 2), BuddyEv(b10b.get(), 0, 3)};
    EXPECT_EQ(expected, events);

    // One frame consumes the bit that the hirings left.
    hero->update(0.0f);
    EXPECT_EQ(0u, hero->dirtyMask);
}

// Both lookups cover the hero and the hired buddies. Two are hired and a third is dismissed, so
// the same calls show what is found and what is left out.
TEST_F(QMHeroBuddyLists, EquipableUnitsByNumberAndByRecordGuid) {
    stl::shared_ptr<QMBuddyUnit> first = HireNew(5);
    stl::shared_ptr<QMBuddyUnit> second = HireNew(6);
    stl::shared_ptr<QMBuddyUnit> away = Buddy(Record(7));
    ASSERT_TRUE(hero->Buddy_Add__(away, true, false));

    // Number 3 is one past the two hired buddies. 0xFFFFFFFF is the number the dismissed buddy
    // carries, and asking for it must not bring that buddy back.
    struct Case {
        unsigned k;
        Tessarine::QMEquipableUnit* expected;
    } byNumber[] = {
        {0, hero.get()}, {1, first.get()}, {2, second.get()}, {3, nullptr}, {0xFFFFFFFFu, nullptr},
    };
    for (const Case& c : byNumber) EXPECT_EQ(c.expected, hero->get_EquipableUnit(c.k).get()) << c.k;

    // An empty guid answers with the hero, as number 0 does.
    const _GUID none = {};
    EXPECT_EQ(hero.get(), hero->get_EquipableUnit(none).get());
    EXPECT_EQ(second.get(), hero->get_EquipableUnit(RecordGuid(0x3D, 6)).get());
    EXPECT_FALSE(hero->get_EquipableUnit(RecordGuid(0x3D, 7))) << "a dismissed buddy is no equippable unit";
    EXPECT_FALSE(hero->get_EquipableUnit(RecordGuid(0x3D, 99)));
}

// A null buddy is refused for either list. A buddy added as dismissed goes to the dismissed list
// alone, without an event or a dirty bit, unlike a hiring.
TEST_F(QMHeroBuddyLists, AddingDismissedOrNothing) {
    EXPECT_FALSE(hero->Buddy_Add__(stl::shared_ptr<QMBuddyUnit>(), false, false));
    EXPECT_FALSE(hero->Buddy_Add__(stl::shared_ptr<QMBuddyUnit>(), true, false));
    hero->dirtyMask = 0;
    stl::shared_ptr<QMBuddyUnit> away = Buddy(Record(3));
    // An arbitrary starting number, so the check below shows that Buddy_Add__ itself overwrites it
    // with the dismissed mark.
    away->unitIndex = 4;
    ASSERT_TRUE(hero->Buddy_Add__(away, true, false));
    EXPECT_EQ(Ptrs({away}), Ptrs(hero->firedBuddies));
    EXPECT_EQ(c_Dismissed, away->unitIndex);
    EXPECT_TRUE(hero->hiredBuddies.empty());
    EXPECT_TRUE(hero->sortedBuddies.empty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(0u, hero->dirtyMask);
}

// The dismissed list may hold several buddies of one record. The search goes by the record's guid
// and takes the one listed first, here the one added first.
TEST_F(QMHeroBuddyLists, FindFiredBuddyTakesTheFirstOfThatRecord) {
    BuddyAttribute* shared = Record(8);
    stl::shared_ptr<QMBuddyUnit> older = Buddy(shared);
    stl::shared_ptr<QMBuddyUnit> newer = Buddy(shared);
    ASSERT_TRUE(hero->Buddy_Add__(older, true, false));
    ASSERT_TRUE(hero->Buddy_Add__(newer, true, false));
    // Hired under another record, to show that the search does not reach into the hired list.
    HireNew(9);
    EXPECT_EQ(older.get(), hero->Buddy_FindFiredBuddy(shared->Guid).get());
    EXPECT_FALSE(hero->Buddy_FindFiredBuddy(RecordGuid(0x3D, 9))) << "hired, not dismissed";
    const _GUID none = {};
    EXPECT_FALSE(hero->Buddy_FindFiredBuddy(none));
}

// ---- dismissing and changes ----

typedef BuddyFixture QMHeroBuddyFire;

// Slots are unit numbers, counted from 1. With three hired, 0 is the hero and 4 is one past the
// end; the largest value guards against arithmetic that wraps around. Testing, dismissing and
// modifying must all refuse these and leave the lists and events alone.
TEST_F(QMHeroBuddyFire, SlotsOutsideTheHiredListChangeNothing) {
    HireNew(1);
    HireNew(2);
    HireNew(3);
    events.clear();
    const std::vector<QMBuddyUnit*> before = Ptrs(hero->hiredBuddies);
    const std::vector<QMBuddyUnit*> sortedBefore = Ptrs(hero->sortedBuddies);
    for (unsigned slot : {0u, 4u, 100u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(hero->Buddy_TestFire(slot)) << slot;
        EXPECT_FALSE(hero->Buddy_Fire(slot, true)) << slot;
        EXPECT_FALSE(hero->Buddy_Modify(slot, true)) << slot;
    }
    // Asking whether a slot can be dismissed must not dismiss it. The comparisons below run after
    // these successful questions too, so they cover both.
    for (unsigned slot : {1u, 2u, 3u}) EXPECT_TRUE(hero->Buddy_TestFire(slot)) << slot;
    EXPECT_EQ(before, Ptrs(hero->hiredBuddies));
    EXPECT_EQ(sortedBefore, Ptrs(hero->sortedBuddies));
    EXPECT_EQ(std::vector<uint32_t>({1, 2, 3}), UnitIndexes());
    EXPECT_TRUE(hero->firedBuddies.empty());
    EXPECT_TRUE(events.empty());
}

// Dismisses the first, middle and last of three buddies in turn. Those behind the gap move up by
// one: after slot 1 goes, 20 and 30 carry the numbers 1 and 2.
TEST_F(QMHeroBuddyFire, DismissingMovesTheBuddyAndRenumbersTheRest) {
    struct Case {
        unsigned slot;
        std::vector<uint32_t> left;  // record ids still hired, in order
    } cases[] = {
        {1, {20, 30}},
        {2, {10, 30}},
        {3, {10, 20}},
    };
    for (const Case& c : cases) {
        // Emptying the lists directly raises no events and starts each case from the same state.
        // All three must be cleared, or buddies of the previous case would stay in one of them.
        hero->hiredBuddies.clear();
        hero->sortedBuddies.clear();
        hero->firedBuddies.clear();
        // A braced list is evaluated from left to right, so the hiring order is surely 10, 20, 30
        // and slot n is hired[n - 1].
        std::vector<stl::shared_ptr<QMBuddyUnit>> hired = {HireNew(10), HireNew(20), HireNew(30)};
        events.clear();
        // The three hirings above set the dirty bit, so it is cleared here, after them and before
        // the dismissal.
        hero->dirtyMask = 0;
        // Taken before the call, because the slot names another buddy, or none, afterwards. The
        // local list keeps the object alive.
        QMBuddyUnit* gone = hired[c.slot - 1].get();

        ASSERT_TRUE(hero->Buddy_Fire(c.slot, true)) << c.slot;
        std::vector<uint32_t> left;
        for (const stl::shared_ptr<QMBuddyUnit>& b : hero->hiredBuddies) left.push_back(b->buddyAttribute->ID);
        EXPECT_EQ(c.left, left) << c.slot;
        EXPECT_EQ(std::vector<uint32_t>({1, 2}), UnitIndexes()) << c.slot;
        EXPECT_EQ(std::vector<QMBuddyUnit*>({gone}), Ptrs(hero->firedBuddies)) << c.slot;
        EXPECT_EQ(c_Dismissed, gone->unitIndex) << "its old number now names another buddy";
        std::vector<uint32_t> sorted;
        for (const stl::shared_ptr<QMBuddyUnit>& b : hero->sortedBuddies) sorted.push_back(b->buddyAttribute->ID);
        EXPECT_EQ(c.left, sorted) << c.slot;
        // Event code 1 is a dismissal. It gives the zero-based position the buddy had before it
        // left: slot 3 is told as position 2, although just two buddies remain.
        EXPECT_EQ(std::vector<BuddyEv>({BuddyEv(gone, 1, static_cast<int>(c.slot) - 1)}), events) << c.slot;
        EXPECT_EQ(0u, hero->dirtyMask) << "dismissing leaves the dirty mask";
        EXPECT_EQ(0u, hero->unitIndex);
        // With two buddies left, number 3 names nobody, whichever slot was dismissed.
        EXPECT_FALSE(hero->get_EquipableUnit(3)) << c.slot;
    }
}

// Event code 2 is a change. The slots are modified in reverse, 2 and then 1, so the expected
// positions 1 and 0 also show that events come in the order of the calls and that the list is not
// reordered.
TEST_F(QMHeroBuddyFire, ModifyTellsTheBuddyAtItsPosition) {
    stl::shared_ptr<QMBuddyUnit> a = HireNew(1);
    stl::shared_ptr<QMBuddyUnit> b = HireNew(2);
    events.clear();
    EXPECT_TRUE(hero->Buddy_Modify(2, false));
    EXPECT_TRUE(hero->Buddy_Modify(1, false));
    EXPECT_EQ(std::vector<BuddyEv>({BuddyEv(b.get(), 2, 1), BuddyEv(a.get(), 2, 0)}), events);
    EXPECT_EQ(Ptrs({a, b}), Ptrs(hero->hiredBuddies));
}

// ---- hiring by record ----

typedef BuddyFixture QMHeroBuddyHire;

// Walks the conditions for hiring: a record, a free place, copper, buddy level against quality,
// vip, and the mission subject. A refusal by Buddy_TestHire must go with a refusal by Buddy_Hire
// and leave the hired list at its old size.
TEST_F(QMHeroBuddyHire, TestHireRefusals) {
    // Every row but "full" meets the earlier conditions; the "Mission"
    // subject, which the last step needs, does not exist here.
    struct Case {
        const char* what;
        bool null;
        unsigned hired;
        int32_t copper;
        uint32_t cost;
        uint32_t blvl;
        uint32_t quality;
        uint32_t vip;
        uint32_t needVip;
    } cases[] = {
        {"no record", true, 0, 100, 0, 0, 0, 0, 0},
        {"eight hired", false, 8, 100, 0, 0, 0, 0, 0},
        {"copper below the cost", false, 0, 99, 100, 0, 0, 0, 0},
        {"negative copper below a zero cost", false, 0, -1, 0, 0, 0, 0, 0},
        {"buddy level below the quality", false, 0, 100, 100, 2, 3, 0, 0},
        {"vip below the record's", false, 0, 100, 100, 3, 3, 1, 2},
        {"everything met but no mission subject", false, 0, 100, 100, 3, 3, 2, 2},
    };
    for (const Case& c : cases) {
        hero->hiredBuddies.clear();
        // Pushed into the list directly rather than through Buddy_Add__, so no event is raised and
        // the check for an empty event list at the end holds.
        for (unsigned i = 0; i < c.hired; ++i) hero->hiredBuddies.push_back(Buddy(Record(100 + i)));
        // Copper is signed, so the row with -1 is a real debt and not a huge amount.
        hero->currencies[Tessarine::MoneyClassify_Copper] = c.copper;
        // The array holds a run of the single values starting at kSingleValueFirst, so an index is
        // the value's code less that first code.
        hero->singleValues[Tessarine::SVC_BLvl - QMHeroUnit::kSingleValueFirst] = c.blvl;
        hero->singleValues[Tessarine::SVC_Vip - QMHeroUnit::kSingleValueFirst] = c.vip;
        BuddyAttribute* record = c.null ? nullptr : Record(50);
        if (record) {
            record->Cost = c.cost;
            record->Quality = c.quality;
            record->Vip = c.needVip;
        }
        EXPECT_FALSE(hero->Buddy_TestHire(record)) << c.what;
        // No buddy of this record was dismissed before, so Buddy_Hire cannot take the way back and
        // has to apply the same tests.
        EXPECT_FALSE(hero->Buddy_Hire(record, true)) << c.what;
        EXPECT_EQ(c.hired, hero->hiredBuddies.size()) << c.what;
    }
    EXPECT_TRUE(events.empty());
}

// Completed missions are bits in 32-bit words: mission id / 32 picks the word and id % 32 the bit.
// Mission 3 is bit 3 of word 0; mission 40 is bit 8 of word 1. Every mission the record names must
// be set, and a record naming none asks for nothing.
TEST_F(QMHeroBuddyHire, TheRecordsMissionsMustBeCompleted) {
    stl::shared_ptr<Tessarine::QMMissionSubject> missions = stl::shared_ptr<Tessarine::QMMissionSubject>::make();
    ASSERT_TRUE(hero->AddSubject(missions));
    // The hero also holds the subject in a member of its own, which is set here beside the entry
    // made by AddSubject.
    hero->missionSubject = missions;
    hero->currencies[Tessarine::MoneyClassify_Copper] = 100;
    BuddyAttribute* record = Record(51);
    // In the fourth row the mask has one word, so mission 40 lies past its end. A missing word
    // counts as not completed.
    struct Case {
        std::vector<uint32_t> needed;
        std::vector<uint32_t> completedWords;
        bool hire;
    } cases[] = {
        {{}, {}, true},
        {{3}, {}, false},
        {{3}, {1u << 3}, true},
        {{3, 40}, {1u << 3}, false},
        {{3, 40}, {1u << 3, 1u << 8}, true},
    };
    for (const Case& c : cases) {
        record->CompleteMission = c.needed;
        missions->completed = c.completedWords;
        EXPECT_EQ(c.hire, hero->Buddy_TestHire(record)) << c.needed.size() << "/" << c.completedWords.size();
    }
}

// Buddy_Hire looks for a dismissed buddy of the record before it applies the hiring tests. The
// record asks for more than this hero has, so Buddy_TestHire refuses it while Buddy_Hire still
// succeeds by bringing the old object back.
TEST_F(QMHeroBuddyHire, ADismissedBuddyComesBackWithoutTheHiringTests) {
    BuddyAttribute* record = Record(12);
    record->Cost = 5000;
    record->Quality = 9;
    record->Vip = 9;
    record->CompleteMission = {101, 102};
    stl::shared_ptr<QMBuddyUnit> first = HireNew(4);
    stl::shared_ptr<QMBuddyUnit> buddy = Buddy(record);
    ASSERT_TRUE(hero->Buddy_Add__(buddy, false, false));
    // Slot 2, because the buddy of record 4 was hired first and holds number 1.
    ASSERT_TRUE(hero->Buddy_Fire(2, false));
    events.clear();
    hero->currencies[Tessarine::MoneyClassify_Copper] = 0;

    EXPECT_FALSE(hero->Buddy_TestHire(record));
    ASSERT_TRUE(hero->Buddy_Hire(record, true));
    EXPECT_EQ(Ptrs({first, buddy}), Ptrs(hero->hiredBuddies)) << "the same object again";
    EXPECT_TRUE(hero->firedBuddies.empty());
    EXPECT_EQ(2u, buddy->unitIndex);
    EXPECT_EQ(Ptrs({first, buddy}), Ptrs(hero->sortedBuddies));
    // Coming back is told as an ordinary hiring, code 0, at the end of the list.
    EXPECT_EQ(std::vector<BuddyEv>({BuddyEv(buddy.get(), 0, 1)}), events);
    EXPECT_FALSE(hero->Buddy_TestHire(record)) << "already hired";
}

// The limit on hired buddies comes before the way back. With every place taken, the dismissed
// buddy stays in its list and no event is raised.
TEST_F(QMHeroBuddyHire, ANinthBuddyIsRefusedEvenWhenDismissedBefore) {
    BuddyAttribute* record = Record(40);
    stl::shared_ptr<QMBuddyUnit> away = Buddy(record);
    ASSERT_TRUE(hero->Buddy_Add__(away, true, false));
    // Ids 1 up to the limit, all different from 40, so no hired buddy shares the record of the
    // dismissed one.
    for (uint32_t id = 1; id <= QMHeroUnit::kMaxHiredBuddies; ++id) HireNew(id);
    events.clear();
    EXPECT_FALSE(hero->Buddy_Hire(record, true));
    EXPECT_EQ(QMHeroUnit::kMaxHiredBuddies, hero->hiredBuddies.size());
    EXPECT_EQ(Ptrs({away}), Ptrs(hero->firedBuddies));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(hero->Buddy_Hire(nullptr, true));
}

// ---- stages ----

// Stage and difficulty records put into the store's tables for one test, an
// application object for the profile and the lead hero, and a hero of level 1
// named "力煞" (the fixture's profession record).
class StageFixture : public HeroFixture {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        app.reset(new Tessarine::AppDelegate());
        hero = PreparedHero();
    }
    void TearDown() override {
        // The application may hold the hero as its lead, so that link is cut before either goes.
        // The test for null is needed because a test may have dropped the application itself.
        if (app) app->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero.reset();
        app.reset();
        // The tables are shared and outlast the test, so records left in them would be found by
        // later tests. Both tables are emptied of this test's records before the base fixture is
        // taken down.
        Remove(Tessarine::AttributeContent::__LoadAttributeList__<BattleStageAttribute>("db/BattleStageAttribute.xml"),
               stages);
        Remove(Tessarine::AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>(
                   "db/BattleStageDLevelAttribute.xml"),
               levels);
        HeroFixture::TearDown();
    }

    // Adds a new record to both the ordered list and the guid map of a table, and notes it for
    // removal. The id should be one the table lacks: emplace leaves an existing entry in place.
    template <class T>
    static T* Insert(Tessarine::_AttributeList<T>& table, std::vector<REF<T>>& added, uint32_t id, uint32_t kind) {
        REF<T> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        record->Guid = RecordGuid(kind, id);
        // Finds the first id not lower than the new one, so the list stays ordered by id whatever
        // order a test inserts in. Adding 9106 after 9105 and 9107 puts it between them.
        size_t at = 0;
        while (at < table.records.size() && table.records[at]->ID < id) ++at;
        table.records.insert(table.records.begin() + static_cast<std::ptrdiff_t>(at), record);
        table.guidMap.emplace(record->Guid, record);
        added.push_back(record);
        return record.get();
    }

    // Undoes Insert for the listed records. The list entry is matched by object rather than by id,
    // so a record of the table's own is not taken out in its stead.
    template <class T>
    static void Remove(Tessarine::_AttributeList<T>& table, std::vector<REF<T>>& added) {
        for (const REF<T>& record : added) {
            table.guidMap.erase(record->Guid);
            for (size_t i = 0; i < table.records.size(); ++i) {
                if (table.records[i].get() == record.get()) {
                    // Erasing shifts the later entries down, so the loop must stop here; each
                    // record was put in once.
                    table.records.erase(table.records.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        }
        added.clear();
    }

    // Stages and levels use different guid kinds, so a stage and a level with the same id still
    // have different guids.
    BattleStageAttribute* Stage(uint32_t id, const std::vector<uint32_t>& levelIds) {
        BattleStageAttribute* stage = Insert(
            Tessarine::AttributeContent::__LoadAttributeList__<BattleStageAttribute>("db/BattleStageAttribute.xml"),
            stages, id, 0x7A);
        stage->DLvels = levelIds;
        return stage;
    }

    // The defaults give a level of the first difficulty without an owner stage. Such a level has
    // no easier sibling to pass, so its own conditions alone decide whether it opens.
    BattleStageDLevelAttribute* Level(uint32_t id, int dlevel = 1, uint32_t owner = 0, const char* name = "") {
        BattleStageDLevelAttribute* level =
            Insert(Tessarine::AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>(
                       "db/BattleStageDLevelAttribute.xml"),
                   levels, id, 0x7B);
        level->DLevel = static_cast<Tessarine::BattleStageDLevel>(dlevel);
        level->OwnerStage = owner;
        level->Name = name;
        return level;
    }

    std::unique_ptr<Tessarine::AppDelegate> app;
    stl::shared_ptr<QMHeroUnit> hero;
    // These two lists hold what TearDown must take out again. A record put into a table without
    // being noted here would stay behind.
    std::vector<REF<BattleStageAttribute>> stages;
    std::vector<REF<BattleStageDLevelAttribute>> levels;
};

typedef StageFixture QMHeroStageTests;

TEST_F(QMHeroStageTests, DifficultyLevelVisibility) {
    // The rows below are chosen around level 1: a minimum of 1 is met and 2 is not.
    ASSERT_EQ(1, hero->get_Level());
    // A zero mission or earlier level means no condition. The required evaluation is read together
    // with the earlier level, so it asks for nothing when that is zero. A stated condition whose
    // subject is absent refuses.
    struct Case {
        const char* what;
        int32_t minLevel;
        uint32_t mission;
        uint32_t preBattle;
        int preBattleEv;
        bool expected;
    } cases[] = {
        {"no conditions", 0, 0, 0, 0, true},
        {"the hero's level reached", 1, 0, 0, 0, true},
        {"a negative minimum compares signed", -5, 0, 0, 0, true},
        {"the hero's level below", 2, 0, 0, 0, false},
        {"a mission without the mission subject", 0, 1001, 0, 0, false},
        {"an earlier level without the schedule", 0, 0, 9102, 0, false},
        {"an earlier level and an evaluation without the schedule", 0, 0, 9102, 3, false},
        {"an evaluation alone asks for nothing", 0, 0, 0, 5, true},
    };
    uint32_t id = 9200;
    for (const Case& c : cases) {
        // Each row gets a level of its own, from 9201 on, so no condition carries over from the
        // row before.
        BattleStageDLevelAttribute* level = Level(++id);
        level->MinLevel = c.minLevel;
        level->Mission = c.mission;
        level->PreBattle = c.preBattle;
        level->PreBattleEv = static_cast<Tessarine::BattleEvaluation>(c.preBattleEv);
        EXPECT_EQ(c.expected, hero->TestBattleStageDLvelVisible(id)) << c.what;
        EXPECT_EQ(c.expected, hero->TestBattleStageDLvelAccessible(id, false)) << c.what;
        // The second argument of the access test turns toasts on. With false, even the refusing
        // rows must leave none.
        EXPECT_EQ("", TakeToast()) << c.what;
    }
    EXPECT_FALSE(hero->TestBattleStageDLvelVisible(9999)) << "no such level";
    EXPECT_FALSE(hero->TestBattleStageDLvelVisible(0));
}

TEST_F(QMHeroStageTests, AccessibilityRefusalsAndTheirToasts) {
    // Stage 9001: levels of difficulty 1, 2 and 3; stage 9002 lists none;
    // stage 9003 lists a missing record and a difficulty-3 level only.
    Stage(9001, {9101, 9102, 9103});
    // These three share stage 9001, so each harder one looks for the sibling one difficulty lower:
    // 9102 looks to 9101, and 9103 to 9102. No schedule is attached here, so no sibling has any
    // stars and both are refused.
    Level(9101, 1, 9001, "普通");
    Level(9102, 2, 9001, "困难");
    Level(9103, 3, 9001, "地狱");
    Stage(9002, {});
    Level(9104, 2, 9002);
    Level(9105, 2, 9999);
    // The missing 9998 is skipped in the search. What remains is 9106 at difficulty 3, with
    // nothing at difficulty 2, so there is no earlier level to demand stars on and the level
    // opens.
    Stage(9003, {9998, 9106});
    Level(9106, 3, 9003);
    Level(9107, 3, 9003);
    BattleStageDLevelAttribute* high = Level(9108, 1);
    high->MinLevel = 30;
    // Names a real earlier level, but without a schedule its grade cannot be met. The level is not
    // visible, and that general refusal comes before any comparison of difficulties.
    BattleStageDLevelAttribute* gated = Level(9109, 1);
    gated->PreBattle = 9101;
    gated->PreBattleEv = Tessarine::BE_FourStars;

    struct Case {
        const char* what;
        unsigned id;
        bool expected;
        const char* toast;
    } cases[] = {
        {"a first difficulty without conditions", 9101, true, ""},
        {"difficulty 2 before difficulty 1 has four stars", 9102, false, "前一难度4星以上才能进入本关卡"},
        {"difficulty 3 before difficulty 2 has four stars", 9103, false, "前一难度4星以上才能进入本关卡"},
        {"an owner stage listing no levels refuses silently", 9104, false, ""},
        {"a missing owner stage refuses silently", 9105, false, ""},
        {"no sibling one difficulty lower", 9106, true, ""},
        {"no sibling one difficulty lower, not listed itself", 9107, true, ""},
        {"not visible: level too low", 9108, false, "关卡不可进入！"},
        {"not visible: earlier level not cleared", 9109, false, "关卡不可进入！"},
        {"not visible: no such level", 9999, false, "关卡不可进入！"},
    };
    for (const Case& c : cases) {
        // Every level is asked twice, with and without toasts. The answer must be the same both
        // times; the flag changes the message alone. The toast is taken between the calls so the
        // first cannot be mistaken for the second.
        EXPECT_EQ(c.expected, hero->TestBattleStageDLvelAccessible(c.id, true)) << c.what;
        EXPECT_EQ(std::string(c.toast), TakeToast()) << c.what;
        EXPECT_EQ(c.expected, hero->TestBattleStageDLvelAccessible(c.id, false)) << c.what;
        EXPECT_EQ("", TakeToast()) << c.what << " (quiet)";
    }
}

// Visibility and the show mark of a stage are those of the first level it lists. An empty list, a
// missing first level or an unknown stage all answer no for visibility.
TEST_F(QMHeroStageTests, StagesAnswerForTheirFirstLevel) {
    Stage(9011, {9111, 9112});
    Level(9111, 1, 9011);
    Level(9112, 1, 9011);
    // The closed level comes first and an open one second, so a search for any visible level would
    // wrongly answer yes.
    Stage(9012, {9113, 9111});
    BattleStageDLevelAttribute* closed = Level(9113, 1, 9012);
    closed->MinLevel = 40;
    Stage(9013, {});
    Stage(9014, {9997});

    struct Case {
        unsigned stage;
        bool visible;
    } cases[] = {{9011, true}, {9012, false}, {9013, false}, {9014, false}, {9999, false}};
    for (const Case& c : cases) EXPECT_EQ(c.visible, hero->TestBattleStageVisible(c.stage)) << c.stage;

    // The first show of a stage is marked in the profile under the hero's name.
    app->getProfile().AddAttribEx("ShowStage/力煞/9111") = "1";
    // Level 9113 needs hero level 40, so stage 9012 is not visible, yet its mark is still
    // reported: the show test does not ask about visibility.
    app->getProfile().AddAttribEx("ShowStage/力煞/9113") = "1";
    EXPECT_TRUE(hero->TestBattleStageShow(9011));
    EXPECT_TRUE(hero->TestBattleStageShow(9012));
    EXPECT_FALSE(hero->TestBattleStageShow(9013));
    EXPECT_FALSE(hero->TestBattleStageShow(9999));
}

// A mark counts when its text is exactly "1". Other digits, an empty text, a mark under another
// hero's name and no mark at all read as not shown, and id 0 is refused even though a "1" stands
// there.
TEST_F(QMHeroStageTests, ShowMarksInTheProfile) {
    kdx_singlebyte::XmlParse& profile = app->getProfile();
    profile.AddAttribEx("ShowStage/力煞/9121") = "1";
    profile.AddAttribEx("ShowStage/力煞/9122") = "0";
    profile.AddAttribEx("ShowStage/力煞/9123") = "2";
    profile.AddAttribEx("ShowStage/力煞/9124") = "";
    profile.AddAttribEx("ShowStage/力煞/0") = "1";
    profile.AddAttribEx("ShowStage/别人/9125") = "1";
    struct Case {
        unsigned id;
        bool expected;
    } cases[] = {{9121, true}, {9122, false}, {9123, false}, {9124, false}, {9125, false}, {9126, false}, {0, false}};
    for (const Case& c : cases) EXPECT_EQ(c.expected, hero->TestBattleStageDLvelShow(c.id)) << c.id;

    stl::shared_ptr<QMHeroUnit> bare = QMHeroUnit::make();
    EXPECT_FALSE(bare->TestBattleStageDLvelShow(9121)) << "no record, no name";
    // The profile belongs to the application, so the reference taken at the top must not be used
    // from here on.
    app.reset();
    EXPECT_FALSE(hero->TestBattleStageDLvelShow(9121)) << "no application, no profile";
}

// A role's name is an element name, never a path: a name with a slash would
// otherwise read (and write) another role's marks.
TEST_F(QMHeroStageTests, AnnouncedLevelsAreKeptUnderTheExactName) {
    kdx_singlebyte::XmlParse& profile = app->getProfile();
    // Writing and reading meet at the same path, hero name and then level id, and the text written
    // is the "1" that the reading side asks for.
    hero->SetBattleStageDLvelShow(9141);
    EXPECT_TRUE(hero->TestBattleStageDLvelShow(9141));
    EXPECT_EQ("1", std::string(profile.FindAttribValueEx("ShowStage/力煞/9141").c_str()));
    // Id 0 is ignored when writing as well as when reading.
    hero->SetBattleStageDLvelShow(0);
    EXPECT_FALSE(hero->TestBattleStageDLvelShow(0));

    // AddAttribEx treats each slash as a step, so this mark lies in an element nested inside
    // another. The renamed hero must not reach it by having a slash in his name.
    profile.AddAttribEx("ShowStage/力/煞/9143") = "1";
    hero->attribute->Name = "力/煞";
    EXPECT_FALSE(hero->TestBattleStageDLvelShow(9143)) << "the slash is not walked";
    // A name that cannot be an element name is remembered for the running session instead of being
    // written to the profile.
    hero->SetBattleStageDLvelShow(9144);
    EXPECT_TRUE(hero->TestBattleStageDLvelShow(9144)) << "kept for this run";
    EXPECT_TRUE(profile.FindAttribValueEx("ShowStage/力/煞/9144").IsEmpty()) << "never in the profile";
    // Once the session records are dropped the mark is gone, which shows that the yes above came
    // from them and not from a stored file.
    Tessarine::RoleProfileRecords::ForgetSessionRecords("ShowStage");
    EXPECT_FALSE(hero->TestBattleStageDLvelShow(9144));
}

// With neither a schedule nor a mission subject, questions about completion and missions answer
// no, and they do so without a toast. The listed ids are the first and last level of the stage,
// zero and an unknown one.
TEST_F(QMHeroStageTests, CompletionAndMissionsNeedTheirSubjects) {
    Stage(9021, {9131, 9132, 9133, 9134});
    for (uint32_t id = 9131; id <= 9134; ++id) Level(id, 1, 9021);
    // Run without and with a lead hero, since the mission answers go through the lead: having one
    // is not enough when he has no mission subject.
    for (bool lead : {false, true}) {
        app->setLeadHero(lead ? hero : stl::shared_ptr<QMHeroUnit>());
        for (unsigned id : {9131u, 9134u, 0u, 9999u}) {
            EXPECT_FALSE(hero->TestBattleStageDLvelHaveComplete(id)) << id;
            EXPECT_FALSE(hero->TestBattleStageDLvelHaveMission(id)) << id;
            EXPECT_FALSE(hero->TestBattleStageDLvelIsMain(id)) << id;
        }
        EXPECT_FALSE(hero->TestBattleStageHaveMission(9021));
        EXPECT_FALSE(hero->TestBattleStageMissionIsMain(9021));
        EXPECT_FALSE(hero->TestBattleStageHaveMission(9999));
        EXPECT_FALSE(hero->TestBattleStageMissionIsMain(9999));
    }
    EXPECT_EQ("", TakeToast());
}

// A mission record of the test whose goal is of that kind.
REF<Tessarine::MissionAttribute> MissionRecord(uint32_t id, Tessarine::MissionClassify classify,
                                               Tessarine::MissionPurposeClassify kind) {
    // The goal object is created from the same kind that is stored in the record, so the two agree
    // and the caller can cast the goal to the matching class to fill in its counts and levels.
    REF<Tessarine::MissionAttribute> record;
    record.CreateInstance(Tessarine::_Ctor());
    record->ID = id;
    record->TaskClassify = classify;
    record->PurposeType = kind;
    record->purpose = Tessarine::MissionPurpose::CreatePurpose(kind);
    return record;
}

TEST_F(QMHeroStageTests, CurrentMissionsLeadToTheirLevels) {
    Stage(9041, {9151, 9152});
    Level(9151, 1, 9041);
    Level(9152, 2, 9041);
    // A real level with this number exists, so the no expected for it below comes from the kind of
    // goal and not from a missing record.
    Level(4612, 1);
    // 501 main: defeat two in 9151; 502 side: clear 9152; 503 main: use a
    // formation, whose navigation number (4612) is a function, not a level.
    REF<Tessarine::MissionAttribute> kill =
        MissionRecord(501, Tessarine::MissionClassify_Main, Tessarine::MissionPurposeClassify_KillMonster);
    auto* killGoal = dynamic_cast<Tessarine::MissionPurpose_KillMonster*>(kill->purpose.get());
    // The cast gives null if the created goal has another class, so this stops the test before the
    // pointer is used.
    ASSERT_NE(nullptr, killGoal);
    killGoal->Count = 2;
    killGoal->DLvels = {9151};
    REF<Tessarine::MissionAttribute> clear =
        MissionRecord(502, Tessarine::MissionClassify_Side, Tessarine::MissionPurposeClassify_CompleteBattle);
    auto* clearGoal = dynamic_cast<Tessarine::MissionPurpose_CompleteBattle*>(clear->purpose.get());
    ASSERT_NE(nullptr, clearGoal);
    clearGoal->Count = 1;
    clearGoal->DLvels = {9152};
    REF<Tessarine::MissionAttribute> format =
        MissionRecord(503, Tessarine::MissionClassify_Main, Tessarine::MissionPurposeClassify_UseFormat);

    stl::shared_ptr<Tessarine::QMMissionSubject> missions = stl::shared_ptr<Tessarine::QMMissionSubject>::make();
    ASSERT_TRUE(hero->AddSubject(missions));
    hero->missionSubject = missions;
    // The order matters below: the defeat goal becomes accepted[0].
    for (const REF<Tessarine::MissionAttribute>& r : {kill, clear, format})
        missions->accepted.push_back(Tessarine::QMMission::make(r.get()));
    app->setLeadHero(hero);

    // Having a mission and its being a main one are separate answers: 9152 has the side mission
    // 502, so it gives yes and then no.
    struct Case {
        unsigned level;
        bool have;
        bool main;
    } cases[] = {{9151, true, true}, {9152, true, false}, {4612, false, false}, {9153, false, false}, {0, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.have, hero->TestBattleStageDLvelHaveMission(c.level)) << c.level;
        EXPECT_EQ(c.main, hero->TestBattleStageDLvelIsMain(c.level)) << c.level;
    }
    EXPECT_TRUE(hero->TestBattleStageHaveMission(9041));
    EXPECT_TRUE(hero->TestBattleStageMissionIsMain(9041));

    // A goal already met no longer leads there.
    missions->accepted[0]->recordValue = 2;
    EXPECT_FALSE(hero->TestBattleStageDLvelHaveMission(9151));
    EXPECT_FALSE(hero->TestBattleStageMissionIsMain(9041));
    EXPECT_TRUE(hero->TestBattleStageHaveMission(9041)) << "9152 still leads there";

    // Only the lead hero's missions count.
    app->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    // The hero still carries the subject with the open mission 502, but with no lead hero set the
    // question finds nobody to ask.
    EXPECT_FALSE(hero->TestBattleStageDLvelHaveMission(9152));
    EXPECT_EQ("", TakeToast());
}

// One grade on 9141 feeds two separate rules. The harder sibling 9142 needs four stars, while 9143
// asks for its own stated grade. Reaching the grade exactly is enough, so at 3 just 9143 opens and
// at 4 both do.
TEST_F(QMHeroStageTests, TheScheduleGradesOpenLaterLevels) {
    // Stage 9031: difficulty 1 (9141) and 2 (9142); 9143 asks for three stars on 9141.
    Stage(9031, {9141, 9142});
    Level(9141, 1, 9031, "普通");
    Level(9142, 2, 9031);
    BattleStageDLevelAttribute* gated = Level(9143, 1);
    gated->PreBattle = 9141;
    gated->PreBattleEv = Tessarine::BE_ThreeStars;
    const stl::shared_ptr<Tessarine::QMBattleSchedule> schedule = stl::shared_ptr<Tessarine::QMBattleSchedule>::make();
    ASSERT_TRUE(hero->AddSubject(schedule));
    hero->battleSchedule = schedule;

    // Grade 0 is a valid entry but does not count as completed; grade 2 does, although it opens
    // neither level.
    struct Case {
        int grade;  // of 9141
        bool complete;
        const char* harderToast;  // 9142; "" when it opens
        const char* gatedToast;   // 9143; "" when it opens
    } cases[] = {
        {0, false, "前一难度4星以上才能进入本关卡", "关卡不可进入！"},
        {2, true, "前一难度4星以上才能进入本关卡", "关卡不可进入！"},
        {3, true, "前一难度4星以上才能进入本关卡", ""},
        {4, true, "", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(schedule->SetSchedule(9141, static_cast<Tessarine::BattleEvaluation>(c.grade)));
        EXPECT_EQ(c.complete, hero->TestBattleStageDLvelHaveComplete(9141)) << c.grade;
        // An empty expected toast also stands for an expected yes, so one field drives both
        // checks. Each toast is taken before the next question is asked.
        EXPECT_EQ(*c.harderToast == '\0', hero->TestBattleStageDLvelAccessible(9142, true)) << c.grade;
        EXPECT_EQ(std::string(c.harderToast), TakeToast()) << c.grade;
        EXPECT_EQ(*c.gatedToast == '\0', hero->TestBattleStageDLvelVisible(9143)) << c.grade;
        EXPECT_EQ(*c.gatedToast == '\0', hero->TestBattleStageDLvelAccessible(9143, true)) << c.grade;
        EXPECT_EQ(std::string(c.gatedToast), TakeToast()) << c.grade;
    }
    // By now 9142 is open, but it has no grade of its own, and being open is not being completed.
    EXPECT_FALSE(hero->TestBattleStageDLvelHaveComplete(9142));
}

}  // namespace qmherounitbuddies_test
