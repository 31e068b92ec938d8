// Pets: made from a new-pet packet and from a pet-list packet, the fallback
// record, growth values, acupoints and dans, and levelling by experience.

#include "unit/QMPetUnit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Language.h"
#include "net/NetPacket.h"
#include "net/packets/PetPackets.h"
#include "tables/AttributeContent.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"

using namespace Tessarine;

namespace qmpetunit_test {

// One value per slot: -1 is a closed acupoint, 0 an open one without a dan, and a positive number
// the item id of the dan in it.
typedef std::vector<int> Dans;

// Copies the fixed array into a vector, so that one EXPECT_EQ compares all the slots and a failure
// prints both whole rows.
Dans DansOf(const QMPetUnit& pet) {
    return Dans(pet.danSlots, pet.danSlots + QMPetUnit::kDanSlotCount);
}

// Loads translations the way the program does, from a file: the pairs go to a temporary file that
// is read into the shared table and then deleted. A failed assertion returns from this helper
// alone, so the calling test would go on without its translations.
void Translate(const std::string& pairs) {
    // A writable array, because mkstemp replaces the trailing X characters in place with the name
    // it picked.
    char path[] = "/tmp/unit_pet_lang_XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The stream is a temporary that dies at the end of this statement, which flushes and closes
    // the file. A named stream could still hold the text in its buffer when the next line reads
    // the file.
    std::ofstream(path, std::ios::binary) << pairs;
    __language_readfile(path);
    std::remove(path);
}

// Every number differs from the others, so a field copied into the wrong member shows up in the
// test. The caller must pass at least four dans, since the index is not checked.
NetPacket_AddPet NewPetPacket(unsigned recordId, const Dans& dans) {
    NetPacket_AddPet packet(306);
    packet.petRecordId = recordId;
    packet.experience = 11;
    packet.level = 12;
    packet.quality = 3;
    // A nonzero value on purpose: the test expects 0 stars on the new pet, which would prove
    // nothing if the packet also said 0.
    packet.star = 4;
    packet.strengthGrowth = 250;
    packet.intelligenceGrowth = 180;
    packet.muscleGrowth = 330;
    packet.carried = 1;
    packet.petEggRecordId = 7001;
    for (unsigned i = 0; i < 4; ++i) packet.danSlots[i] = dans[i];
    return packet;
}

NetPacketSynchPet ListedPetPacket(unsigned recordId, const Dans& dans) {
    NetPacketSynchPet packet(307);
    // The pet receives these in order: word 1 is the record id, then come experience 21, level 22,
    // quality 4, stars 5, the strength, intelligence and muscle growths 410, 120 and 95, carried 0
    // and the egg 7002. No test here looks at word 0.
    const unsigned w[11] = {0, recordId, 21, 22, 4, 5, 410, 120, 95, 0, 7002};
    for (unsigned i = 0; i < 11; ++i) packet.w[i] = w[i];
    for (unsigned i = 0; i < 4; ++i) packet.d[i] = dans[i];
    return packet;
}

// The tests replace the rows of the shared level table and load translations, both of which
// outlive a single test. The fixture therefore saves the rows, puts them back afterwards, and
// empties the translation table on both sides of the test.
class QMPetUnitTest : public hero_test_support::HeroFixture {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        __language_destroy();
        savedPetLevels = theAtt.petLevels;
        hero = PreparedHero();
    }
    void TearDown() override {
        // The hero goes first, while the base fixture it was prepared with is still set up.
        hero.reset();
        theAtt.petLevels = savedPetLevels;
        __language_destroy();
        HeroFixture::TearDown();
    }

    // Rows of the levels first, first + 1, ...
    static void SetPetLevelRows(const std::vector<int>& exps, int first = 0) {
        // Replaces the rows instead of adding to them, so one test can call this several times.
        // The exps {80, 160, 240} with first = 1 give level 1 costing 80, level 2 costing 160 and
        // level 3 costing 240.
        theAtt.petLevels.clear();
        for (int e : exps) {
            PetLevelTable row;
            row.level = first++;
            row.exp = e;
            theAtt.petLevels.push_back(row);
        }
    }

    std::vector<PetLevelTable> savedPetLevels;
    stl::shared_ptr<QMHeroUnit> hero;
};

// The defaults matter because several tests below set fields on a bare pet without calling
// Initialize, and rely on everything else being zero and on closed slots.
TEST_F(QMPetUnitTest, ConstructionHasNothingAndEveryAcupointClosed) {
    QMPetUnit pet;
    EXPECT_FALSE(pet.master.lock());
    EXPECT_EQ(nullptr, pet.petAttribute);
    const uint32_t numbers[] = {pet.exp,
                                pet.level,
                                pet.quality,
                                pet.growthSum,
                                pet.stars,
                                pet.strengthGrowth,
                                pet.intelligenceGrowth,
                                pet.muscleGrowth,
                                pet.carried,
                                pet.eggId};
    for (uint32_t n : numbers) EXPECT_EQ(0u, n);
    EXPECT_EQ((Dans{-1, -1, -1, -1}), DansOf(pet));
    EXPECT_EQ(0u, pet.GetInternalDanCount());
    const _GUID none = {};
    // Without a record the identity is the all-zero GUID, so a caller can ask for it before
    // Initialize.
    EXPECT_TRUE(table_test_support::SameGuid(none, pet.GetPetIdentify()));
}

TEST_F(QMPetUnitTest, ANewPetFromItsPacket) {
    QMPetUnit pet;
    EXPECT_TRUE(pet.Initialize(hero, NewPetPacket(1, {-1, 0, 4501, 4502})));
    EXPECT_EQ(hero, pet.master.lock());
    // The record is looked up again here to compare addresses: the pet points at the table's own
    // record and holds no copy, so it depends on that table staying loaded.
    const PetAttribute* record =
        AttributeContent::__LoadAttributeList__<PetAttribute>("db/PetAttribute.xml").FindAttribute(1);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(record, pet.petAttribute);
    EXPECT_TRUE(table_test_support::SameGuid(record->Guid, pet.GetPetIdentify()));
    EXPECT_EQ(11u, pet.get_Exp());
    EXPECT_EQ(12u, pet.level);
    EXPECT_EQ(3u, pet.quality);
    EXPECT_EQ(0u, pet.stars);  // a new pet has no stars whatever the packet says
    EXPECT_EQ(250u, pet.strengthGrowth);
    EXPECT_EQ(180u, pet.intelligenceGrowth);
    EXPECT_EQ(330u, pet.muscleGrowth);
    // The sum is derived, not sent: 250 + 180 + 330 = 760.
    EXPECT_EQ(760u, pet.growthSum);
    EXPECT_EQ(1u, pet.carried);
    EXPECT_EQ(7001u, pet.eggId);
    EXPECT_EQ((Dans{-1, 0, 4501, 4502}), DansOf(pet));
    // Closed (-1) and open but empty (0) slots do not count, which leaves 4501 and 4502.
    EXPECT_EQ(2u, pet.GetInternalDanCount());
}

TEST_F(QMPetUnitTest, APetOfAListFromItsPacket) {
    QMPetUnit pet;
    EXPECT_TRUE(pet.Initialize(hero, ListedPetPacket(2, {4503, -1, -1, 0})));
    ASSERT_NE(nullptr, pet.petAttribute);
    EXPECT_EQ(2u, pet.petAttribute->ID);
    EXPECT_EQ(21u, pet.exp);
    EXPECT_EQ(22u, pet.level);
    EXPECT_EQ(4u, pet.quality);
    // Unlike the new-pet packet, the list packet does set the stars.
    EXPECT_EQ(5u, pet.stars);
    EXPECT_EQ(410u, pet.strengthGrowth);
    EXPECT_EQ(120u, pet.intelligenceGrowth);
    EXPECT_EQ(95u, pet.muscleGrowth);
    // Derived in the same way as for a new pet: 410 + 120 + 95 = 625.
    EXPECT_EQ(625u, pet.growthSum);
    EXPECT_EQ(0u, pet.carried);
    EXPECT_EQ(7002u, pet.eggId);
    EXPECT_EQ((Dans{4503, -1, -1, 0}), DansOf(pet));
    EXPECT_EQ(1u, pet.GetInternalDanCount());
}

// A record the table lacks: the translated fallback name, dans still count;
// the two packets keep fallback records of their own.
TEST_F(QMPetUnitTest, UnknownRecordsUseTheFallbackRecords) {
    // This has to happen before the pets are initialized, because the fallback name is translated
    // during Initialize and not when it is read.
    Translate(":未知伙伴\n>Unknown pet\n");
    QMPetUnit added;
    QMPetUnit listed;
    // The ids 77, 78 and 79 are ones for which the tests expect no table record. The results of
    // Initialize are not checked here; what counts is that a record is there afterwards.
    added.Initialize(hero, NewPetPacket(77, {4501, 4502, 0, -1}));
    listed.Initialize(hero, ListedPetPacket(78, {4501, -1, -1, -1}));
    ASSERT_NE(nullptr, added.petAttribute);
    ASSERT_NE(nullptr, listed.petAttribute);
    EXPECT_NE(added.petAttribute, listed.petAttribute);
    EXPECT_EQ("Unknown pet", std::string(added.petAttribute->Name.c_str()));
    EXPECT_EQ("Unknown pet", std::string(listed.petAttribute->Name.c_str()));
    EXPECT_EQ(2u, added.GetInternalDanCount());
    EXPECT_EQ(1u, listed.GetInternalDanCount());
    const _GUID none = {};
    EXPECT_TRUE(table_test_support::SameGuid(none, added.GetPetIdentify()));
    // The same record again, renamed with the table of the moment.
    __language_destroy();
    QMPetUnit again;
    again.Initialize(hero, NewPetPacket(79, {-1, -1, -1, -1}));
    // All new pets with an unknown record share one fallback record. Renaming it for this pet
    // therefore also changes the name seen through the earlier pet, whose pointer is the same.
    EXPECT_EQ(added.petAttribute, again.petAttribute);
    EXPECT_EQ("未知伙伴", std::string(again.petAttribute->Name.c_str()));
}

// Slot values below "closed" mean nothing: they are read as closed.
TEST_F(QMPetUnitTest, DanValuesFromAPacketAreRangeChecked) {
    struct Case {
        Dans sent;
        Dans kept;
        unsigned count;
    };
    // Anything below -1 becomes -1, while large values pass unchanged, up to INT_MAX. In the first
    // row only the 5 counts as a dan; in the second 4501 and INT_MAX do, giving 2.
    const Case cases[] = {
        {{-2, -1, 0, 5}, {-1, -1, 0, 5}, 1},
        {{INT_MIN, -100, 4501, INT_MAX}, {-1, -1, 4501, INT_MAX}, 2},
    };
    // Each row goes through both kinds of packet, so the range check has to hold on both paths
    // into Initialize.
    for (const Case& c : cases) {
        QMPetUnit added;
        added.Initialize(hero, NewPetPacket(1, c.sent));
        EXPECT_EQ(c.kept, DansOf(added));
        EXPECT_EQ(c.count, added.GetInternalDanCount());
        QMPetUnit listed;
        listed.Initialize(hero, ListedPetPacket(1, c.sent));
        EXPECT_EQ(c.kept, DansOf(listed));
    }
}

TEST_F(QMPetUnitTest, GrowthValuesCountWholeHundredths) {
    struct Case {
        uint32_t level;
        uint32_t growth;
        unsigned expected;
    };
    // The value is (level + 19) * (growth / 100) with integer division. Level 1 with growth 250
    // gives 20 * 2 = 40, growth 99 gives 20 * 0 = 0, and level 10 with growth 199 gives 29 * 1 =
    // 29.
    const Case cases[] = {
        {1, 250, 40}, {1, 99, 0}, {1, 100, 20}, {0, 1000, 190}, {10, 199, 29}, {81, 310, 300},
    };
    for (const Case& c : cases) {
        QMPetUnit pet;
        pet.level = c.level;
        pet.strengthGrowth = c.growth;
        // Adding 100 and 200 raises the whole hundredths by exactly one and two. The three results
        // then differ, so a getter that read another attribute's growth would fail.
        pet.intelligenceGrowth = c.growth + 100;
        pet.muscleGrowth = c.growth + 200;
        EXPECT_EQ(c.expected, pet.get_Strenth()) << c.level << " " << c.growth;
        EXPECT_EQ((c.level + 19) * (c.growth / 100 + 1), pet.get_Intelligence());
        EXPECT_EQ((c.level + 19) * (c.growth / 100 + 2), pet.get_Muscle());
    }
}

TEST_F(QMPetUnitTest, AcupointsAndDansOnlyInTheFourSlots) {
    struct Case {
        const char* what;
        bool open;  // else inlay
        unsigned slot;
        unsigned itemId;
        Dans after;
    };
    // Each row starts from a fresh pet with closed slots. Slot numbers of 4 and more change
    // nothing. A dan can go straight into a closed slot, and item id 0 leaves the slot open and
    // empty. The id 0x80000000 does not fit the signed slot value, so the slot stays closed.
    const Case cases[] = {
        {"open 0", true, 0, 0, {0, -1, -1, -1}},
        {"open 3", true, 3, 0, {-1, -1, -1, 0}},
        {"open 4", true, 4, 0, {-1, -1, -1, -1}},
        {"open far", true, 0xFFFFFFFFu, 0, {-1, -1, -1, -1}},
        {"inlay 2", false, 2, 4501, {-1, -1, 4501, -1}},
        {"inlay 7", false, 7, 4501, {-1, -1, -1, -1}},
        {"pick 1", false, 1, 0, {-1, 0, -1, -1}},
        {"inlay an id a slot cannot hold", false, 1, 0x80000000u, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        QMPetUnit pet;
        if (c.open)
            pet.openAcupoint(c.slot);
        else
            pet.InlayInternalDan(c.slot, c.itemId);
        EXPECT_EQ(c.after, DansOf(pet)) << c.what;
    }
    QMPetUnit pet;
    pet.InlayInternalDan(0, 4501);
    pet.InlayInternalDan(3, 4502);
    // Opening a slot that already holds a dan empties it: slot 3 goes from 4502 to 0 and the count
    // drops from 2 to 1, while slot 0 keeps its dan.
    pet.openAcupoint(3);
    EXPECT_EQ(1u, pet.GetInternalDanCount());
    EXPECT_EQ(4501, pet.GetDanSlot(0));
    // Reading past the last slot answers "closed" and does not touch memory behind the array.
    EXPECT_EQ(-1, pet.GetDanSlot(4));
}

// Rows cost 100, 200, 300, 400 (row = level, the last row for every level
// beyond it).
TEST_F(QMPetUnitTest, AddExpRisesAsManyLevelsAsItPaysForUpToTheHero) {
    struct Case {
        const char* what;
        uint32_t level;
        uint32_t exp;
        int heroLevel;
        unsigned add;
        uint32_t level2;
        uint32_t exp2;
    };
    // A level's cost is taken from the experience before the next level is tried: 650 pays 100 +
    // 200 + 300, which leaves level 3 with 50. At the hero's level or above, the rest is cut to
    // the current row: from level 5 with 2000, two steps of 400 reach the hero's level 7, and the
    // remaining 1200 become 400.
    const Case cases[] = {
        {"below the need", 1, 10, 10, 50, 1, 60},
        {"exactly one level", 0, 0, 5, 100, 1, 0},
        {"three levels at once", 0, 0, 10, 650, 3, 50},
        {"hero's level: keeps exactly the need", 10, 0, 10, 1000, 10, 400},
        {"above the hero", 12, 0, 10, 500, 12, 400},
        {"beyond the last row", 5, 0, 9, 1205, 8, 5},
        {"beyond the last row up to the hero", 5, 0, 7, 2000, 7, 400},
        {"nothing added", 2, 5, 10, 0, 2, 5},
    };
    SetPetLevelRows({100, 200, 300, 400});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hero->attribute->Level = c.heroLevel;
        QMPetUnit pet;
        pet.master = hero;
        pet.level = c.level;
        pet.exp = c.exp;
        pet.AddExp(c.add);
        EXPECT_EQ(c.level2, pet.level);
        EXPECT_EQ(c.exp2, pet.get_Exp());
    }
}

// The table as db/csv/pet_level.csv lists it, from level 1: a pet leaves its
// level at that level's own row.
TEST_F(QMPetUnitTest, AddExpPaysTheRowOfThePetsOwnLevel) {
    struct Case {
        const char* what;
        uint32_t level;
        unsigned add;
        uint32_t level2;
        uint32_t exp2;
    };
    // Row 3 is the last one and also serves the levels above it, so 480 at level 4 pays 240 twice
    // and ends at level 6. Level 0 lies below the first row: the pet stays there and keeps all
    // 500.
    const Case cases[] = {
        {"level 1 short of its row", 1, 79, 1, 79},
        {"level 1 paid by its row", 1, 80, 2, 0},
        {"a middle level short of its row", 2, 159, 2, 159},
        {"a middle level paid by its row", 2, 160, 3, 0},
        {"the top level short of its row", 3, 239, 3, 239},
        {"the top level paid by its row", 3, 240, 4, 0},
        {"past the top level at the top row", 4, 480, 6, 0},
        {"a level no row names is not left", 0, 500, 0, 500},
    };
    // Starting at level 1 makes a row's position differ from its level. A lookup by position would
    // charge level 1 the 160 of the second row, and the case that pays with 80 would fail.
    SetPetLevelRows({80, 160, 240}, 1);
    // Higher than any level reached in the cases, so the hero's cap plays no part in the results.
    hero->attribute->Level = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMPetUnit pet;
        pet.master = hero;
        pet.level = c.level;
        pet.AddExp(c.add);
        EXPECT_EQ(c.level2, pet.level);
        EXPECT_EQ(c.exp2, pet.get_Exp());
    }
}

TEST_F(QMPetUnitTest, AddExpWithoutRowsOrHero) {
    hero->attribute->Level = 50;
    QMPetUnit pet;
    pet.master = hero;
    pet.level = 2;
    pet.exp = 10;

    // An empty table says nothing about levels: the experience is kept.
    SetPetLevelRows({});
    pet.AddExp(5000);
    EXPECT_EQ(2u, pet.level);
    EXPECT_EQ(5010u, pet.exp);
    // The addition stops at the largest value. Plain unsigned arithmetic would wrap around to 8
    // and wipe out nearly all the experience.
    pet.exp = UINT_MAX - 1;
    pet.AddExp(10);
    EXPECT_EQ(UINT_MAX, pet.exp);

    // Free levels take the pet straight to its hero.
    SetPetLevelRows({0});
    pet.exp = 3;
    // With a row that costs 0 the experience can never run out, so the hero's level is what ends
    // the climb from 2 to 50. The 3 points are then cut to the need of that level, which is 0.
    pet.AddExp(0);
    EXPECT_EQ(50u, pet.level);
    EXPECT_EQ(0u, pet.exp);

    // Without a living hero the pet cannot rise.
    SetPetLevelRows({100, 200, 300, 400});
    QMPetUnit orphan;
    orphan.level = 2;
    // A missing hero is treated as a cap already reached: the level stays, and the 5000 points are
    // cut to the 300 that the row of level 2 asks for.
    orphan.AddExp(5000);
    EXPECT_EQ(2u, orphan.level);
    EXPECT_EQ(300u, orphan.exp);
}

}  // namespace qmpetunit_test
