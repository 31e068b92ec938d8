// Buddies: hiring from a record, a buddy the server reports, another
// player's buddy, the bags shared with the hero, experience, battle values
// from the equipment wallet and the battle definition round trip.

#include "unit/QMBuddyUnit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "app/Language.h"
#include "net/NetStream.h"
#include "net/packets/HeroPackets.h"
#include "tables/AttributeContent.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

using namespace Tessarine;

namespace qmbuddyunit_test {

// Unsigned elements let a byte such as 0xB1 in the definition cases be listed and compared without
// sign extension.
typedef std::vector<unsigned char> Bytes;

// Tests compare record pointers from separate calls, so the loader has to hand out the same list
// for this path each time. A list loaded afresh would break those comparisons even with equal
// contents.
_AttributeList<BuddyAttribute>& Buddies() {
    return AttributeContent::__LoadAttributeList__<BuddyAttribute>("db/BuddyAttribute.xml");
}

// Loads pairs into the global language table, a key line starting with ":" followed by its
// translation starting with ">". A failed assertion here returns from this helper only; the
// calling test goes on with the table as it was.
void Translate(const std::string& pairs) {
    char path[] = "/tmp/unit_buddy_lang_XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next line reads it.
    std::ofstream(path, std::ios::binary) << pairs;
    __language_readfile(path);
    std::remove(path);
}

// The fields without a parameter hold the same nonzero values in each packet, so the cases differ
// just in record, slot, level and experience.
NetPacket_SynchBuddy BuddyPacket(unsigned recordId, unsigned char slot, unsigned level, unsigned exp) {
    NetPacket_SynchBuddy packet(58);
    packet.recordId = recordId;
    packet.slot = slot;
    packet.keptByte = 1;
    packet.mode = 1;
    packet.level = level;
    packet.exp = exp;
    packet.unused = 9;
    return packet;
}

class QMBuddyUnitTest : public hero_test_support::HeroFixture {
protected:
    // The language table is global and could still hold pairs from an earlier test, so it is
    // emptied before the hero is prepared.
    void SetUp() override {
        HeroFixture::SetUp();
        __language_destroy();
        hero = PreparedHero();
    }
    // Undoes SetUp in reverse: the hero goes while the base fixture is still up.
    void TearDown() override {
        hero.reset();
        __language_destroy();
        HeroFixture::TearDown();
    }

    // Uses EXPECT because gtest's fatal assertions need a function returning void. A failed hiring
    // is therefore reported, but the caller still receives the buddy and carries on with it.
    stl::shared_ptr<QMBuddyUnit> Hired(unsigned recordId = 1) {
        stl::shared_ptr<QMBuddyUnit> buddy = stl::shared_ptr<QMBuddyUnit>::make();
        EXPECT_TRUE(buddy->Initialize(hero, Buddies().FindAttribute(recordId)));
        return buddy;
    }

    stl::shared_ptr<QMHeroUnit> hero;
};

// Wallet 0 exists from construction and points back to its unit. Wallets 1 to 5 stay empty until a
// hero lends his.
TEST_F(QMBuddyUnitTest, ConstructionMakesOnlyItsOwnEquipmentWallet) {
    QMBuddyUnit buddy;
    EXPECT_EQ(QMUC_Buddy, buddy.kind);
    EXPECT_EQ(nullptr, buddy.buddyAttribute);
    EXPECT_EQ(0u, buddy.exp);
    ASSERT_TRUE(buddy.GetWallet(0));
    EXPECT_EQ(&buddy, buddy.GetWallet(0)->owner);
    EXPECT_EQ(Wallet_0, buddy.GetWallet(0)->kind);
    for (unsigned k = 1; k < 6; ++k) EXPECT_FALSE(buddy.GetWallet(k)) << k;
    const _GUID none = {};
    EXPECT_TRUE(table_test_support::SameGuid(none, buddy.GetBuddyIdentify()));
}

// Hiring works on a private copy of the record. The record is level 5 and the copy becomes level
// 1, so writing the level through the table's pointer would show up here at once.
TEST_F(QMBuddyUnitTest, HiringTakesAHiddenLevelOneCopyAndTheHerosBags) {
    BuddyAttribute* record = Buddies().FindAttribute(1);
    ASSERT_NE(nullptr, record);
    stl::shared_ptr<QMBuddyUnit> buddy = stl::shared_ptr<QMBuddyUnit>::make();
    // Visibility and experience start out wrong on purpose, so the checks below prove that
    // Initialize resets them and does not merely leave defaults.
    buddy->visible = true;
    buddy->exp = 70;
    ASSERT_TRUE(buddy->Initialize(hero, record));
    EXPECT_EQ(hero, buddy->get_Master());
    EXPECT_EQ(record, buddy->buddyAttribute);
    EXPECT_EQ(0u, buddy->exp);
    EXPECT_FALSE(buddy->isVisible());
    ASSERT_TRUE(buddy->attribute);
    EXPECT_NE(static_cast<RoleAttribute*>(record), buddy->attribute.get());
    BuddyAttribute* copy = dynamic_cast<BuddyAttribute*>(buddy->attribute.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(1, copy->Level);
    EXPECT_EQ(5, record->Level);
    // The battle values are not a separate object: battleData points into the copied attribute, so
    // that copy has to live as long as the pointer is used.
    EXPECT_EQ(&copy->BD, buddy->battleData);
    EXPECT_TRUE(table_test_support::SameBattleData(record->BD, *buddy->battleData));
    EXPECT_TRUE(table_test_support::SameGuid(record->Guid, buddy->GetBuddyIdentify()));
    EXPECT_EQ(11u, buddy->GetWallet(0)->slots.size());
    EXPECT_EQ(buddy.get(), buddy->GetWallet(0)->owner);
    for (unsigned k = 1; k < 6; ++k) EXPECT_EQ(hero->GetWallet(k), buddy->GetWallet(k)) << k;
}

// The casts give the null its record type, which selects the overloads that take a record. Both
// must refuse before touching master, attribute or wallets; wallet 0 still has 0 slots where a
// successful call leaves 11.
TEST_F(QMBuddyUnitTest, ANullRecordChangesNothing) {
    stl::shared_ptr<QMBuddyUnit> buddy = stl::shared_ptr<QMBuddyUnit>::make();
    EXPECT_FALSE(buddy->Initialize(hero, static_cast<const BuddyAttribute*>(nullptr)));
    EXPECT_FALSE(buddy->Initialize(static_cast<const BuddyAttribute*>(nullptr), 3));
    EXPECT_FALSE(buddy->get_Master());
    EXPECT_FALSE(buddy->attribute);
    EXPECT_EQ(0u, buddy->GetWallet(0)->slots.size());
    for (unsigned k = 1; k < 6; ++k) EXPECT_FALSE(buddy->GetWallet(k)) << k;
}

TEST_F(QMBuddyUnitTest, TheHiredBuddysBackpackIsTheHeros) {
    stl::shared_ptr<QMBuddyUnit> buddy = Hired();
    // Slots 3 and 5 used below need a bag large enough to hold them.
    hero->GetWallet(1)->ResizeSlot(20, WalletSynch_Silent);
    Tessarine::ItemAttribute* potion = AddPotion(9101);
    hero->GetWallet(1)->SwapItem(3, Goods(potion, 4), WalletSynch_Notify);
    stl::shared_ptr<QMGoods> seen = (*buddy->GetWallet(1))[3];
    ASSERT_TRUE(seen);
    EXPECT_EQ(potion, seen->item);
    // Now the write goes the other way, through the buddy. The hero counts 4 from slot 3 plus 2
    // from slot 5, which gives 6.
    buddy->GetWallet(1)->SwapItem(5, Goods(potion, 2), WalletSynch_Notify);
    EXPECT_EQ(6u, hero->Wallet_NumOfItem(potion));
    // The bags stay the hero's: its own unit hears their changes.
    EXPECT_EQ(hero.get(), hero->GetWallet(1)->owner);
}

// A buddy that goes away leaves the hero's bags whole and still the hero's.
TEST_F(QMBuddyUnitTest, ABuddyGoingAwayLeavesTheHerosBagsAlone) {
    hero->GetWallet(1)->ResizeSlot(20, WalletSynch_Silent);
    Tessarine::ItemAttribute* potion = AddPotion(9102);
    hero->GetWallet(1)->SwapItem(0, Goods(potion, 3), WalletSynch_Silent);
    int heard = 0;
    hero->GetWallet(1)->changeEvent += [&heard](QMWallet*, WalletEvent, long) { ++heard; };

    stl::shared_ptr<QMBuddyUnit> torn = Hired();
    // This extra reference keeps the equipment wallet alive past OnFinalDestroy. A wallet can
    // outlive its unit this way, so its owner pointer has to be cleared.
    stl::shared_ptr<QMWallet> ownEquipment = torn->GetWallet(0);
    torn->OnFinalDestroy();
    EXPECT_EQ(nullptr, ownEquipment->owner);
    EXPECT_EQ(20u, hero->GetWallet(1)->slots.size());
    EXPECT_EQ(hero.get(), hero->GetWallet(1)->owner);

    // The second buddy is released without an explicit OnFinalDestroy, so plain destruction is
    // held to the same rule: the borrowed bags keep the hero as owner.
    stl::shared_ptr<QMBuddyUnit> dropped = Hired();
    dropped.reset();
    for (unsigned k = 1; k < 6; ++k) EXPECT_EQ(hero.get(), hero->GetWallet(k)->owner) << k;
    EXPECT_EQ(3u, hero->Wallet_NumOfItem(potion));
    hero->GetWallet(1)->SwapItem(1, Goods(potion, 1), WalletSynch_Notify);
    EXPECT_GT(heard, 0);
}

// A packet's slot becomes the unit index, and its level and experience are taken over. Ids the
// table lacks, here 99 and 0, still succeed: they get a fallback record with a translated name and
// an all-zero identity.
TEST_F(QMBuddyUnitTest, ServerReportedBuddies) {
    Translate(":未知伙伴\n>Unknown buddy\n");
    struct Case {
        unsigned recordId;
        unsigned char slot;
        unsigned level;
        unsigned exp;
        const char* name;
        bool known;
    };
    const Case cases[] = {
        {1, 2, 12, 345, "小青", true},
        {3, 1, 70, 0, "阿紫", true},
        {99, 3, 8, 10, "Unknown buddy", false},
        {0, 0, 0, 0, "Unknown buddy", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordId);
        stl::shared_ptr<QMBuddyUnit> buddy = stl::shared_ptr<QMBuddyUnit>::make();
        EXPECT_TRUE(buddy->Initialize(hero, BuddyPacket(c.recordId, c.slot, c.level, c.exp)));
        ASSERT_NE(nullptr, buddy->buddyAttribute);
        // For a known id the buddy must point at the table's own record. For an unknown id the
        // lookup must not yield the fallback record, so the comparison is false.
        EXPECT_EQ(c.known, Buddies().FindAttribute(c.recordId) == buddy->buddyAttribute);
        EXPECT_EQ(std::string(c.name), std::string(buddy->get_Name().c_str()));
        EXPECT_EQ(static_cast<int>(c.level), buddy->attribute->Level);
        EXPECT_EQ(c.exp, buddy->get_Exp());
        EXPECT_EQ(static_cast<unsigned>(c.slot), buddy->unitIndex);
        EXPECT_EQ(hero, buddy->get_Master());
        EXPECT_EQ(hero->GetWallet(1), buddy->GetWallet(1));
        if (!c.known) {
            const _GUID none = {};
            EXPECT_TRUE(table_test_support::SameGuid(none, buddy->GetBuddyIdentify()));
        }
    }
    // One fallback record for the run, named anew on each use.
    stl::shared_ptr<QMBuddyUnit> a = stl::shared_ptr<QMBuddyUnit>::make();
    stl::shared_ptr<QMBuddyUnit> b = stl::shared_ptr<QMBuddyUnit>::make();
    a->Initialize(hero, BuddyPacket(98, 1, 1, 0));
    // With the table emptied between the two uses, the shared record takes the untranslated key as
    // its name for b. Buddy a still answers "Unknown buddy", because its name comes from its own
    // copy and not from the shared record.
    __language_destroy();
    b->Initialize(hero, BuddyPacket(97, 2, 1, 0));
    EXPECT_EQ(a->buddyAttribute, b->buddyAttribute);
    EXPECT_EQ("未知伙伴", std::string(b->buddyAttribute->Name.c_str()));
    EXPECT_EQ("Unknown buddy", std::string(a->get_Name().c_str()));
}

// This overload takes the level as given, 33 here, where hiring sets 1. With no master there is
// nobody to borrow wallets 1 to 5 from.
TEST_F(QMBuddyUnitTest, AnotherPlayersBuddyHasNoMasterAndOnlyItsOwnWallet) {
    BuddyAttribute* record = Buddies().FindAttribute(2);
    stl::shared_ptr<QMBuddyUnit> buddy = stl::shared_ptr<QMBuddyUnit>::make();
    ASSERT_TRUE(buddy->Initialize(record, 33));
    EXPECT_FALSE(buddy->get_Master());
    EXPECT_EQ(record, buddy->buddyAttribute);
    EXPECT_EQ(33, buddy->attribute->Level);
    EXPECT_FALSE(buddy->isVisible());
    EXPECT_EQ(11u, buddy->GetWallet(0)->slots.size());
    for (unsigned k = 1; k < 6; ++k) EXPECT_FALSE(buddy->GetWallet(k)) << k;
}

// The value replaces the old experience and is not added to it: 900 followed by 500 gives 500. The
// hero hears one event carrying the new total and the buddy's unit index, even when the total
// stays at 500.
TEST_F(QMBuddyUnitTest, AddExpTakesTheServersTotalAndTellsTheHero) {
    std::vector<std::tuple<int, int, int>> events;
    hero->singleValueEvent += [&events](SingleValueClassify k, int v, int u) {
        events.push_back(std::make_tuple(static_cast<int>(k), v, u));
    };
    struct Case {
        unsigned before;
        unsigned value;
    };
    const Case cases[] = {{0, 500}, {900, 500}, {500, 500}, {7, 0}};
    stl::shared_ptr<QMBuddyUnit> buddy = Hired();
    buddy->unitIndex = 2;
    for (const Case& c : cases) {
        events.clear();
        buddy->exp = c.before;
        buddy->AddExp(c.value, false);
        EXPECT_EQ(c.value, buddy->get_Exp()) << c.before;
        EXPECT_EQ((std::vector<std::tuple<int, int, int>>{std::make_tuple(23, static_cast<int>(c.value), 2)}),
                  events);
    }
    // Without a living hero only the value changes.
    events.clear();
    // The hero's handler is still attached, so an empty event list proves that a buddy without a
    // master does not reach him.
    stl::shared_ptr<QMBuddyUnit> orphan = stl::shared_ptr<QMBuddyUnit>::make();
    orphan->Initialize(Buddies().FindAttribute(1), 4);
    orphan->AddExp(500, true);
    EXPECT_EQ(500u, orphan->get_Exp());
    EXPECT_TRUE(events.empty());
}

// Record values plus equipment; levels and the other wallets add nothing.
TEST_F(QMBuddyUnitTest, EquipmentChangesSetRecordPlusEquipment) {
    stl::shared_ptr<QMBuddyUnit> buddy = Hired();
    // A reference into the table's record, not into the buddy's copy. The expected values below
    // are copied from it before anything is worn.
    const BattleData& base = buddy->buddyAttribute->BD;
    ItemAttribute* helmet = AddEquipment(9201, 3, 1);
    helmet->BD.MaxLife = TPoint<long>(100, 0);
    // Both parts of the point count: 7 goes onto x and 20 onto y of the record's strength.
    helmet->BD.Strenth = TPoint<long>(7, 20);
    ItemAttribute* potion = AddPotion(9202);
    BattleData expected = base;
    expected.MaxLife.x += 100;
    expected.Strenth.x += 7;
    expected.Strenth.y += 20;

    struct Step {
        const char* what;
        unsigned wallet;
        unsigned slot;
        ItemAttribute* item;
        bool wearsHelmet;
    };
    // The steps build on each other. The helmet put on first is still worn during the backpack
    // change, and the last step empties a slot that held nothing yet must still bring a
    // recomputation.
    const Step steps[] = {
        {"put on", 0, 3, helmet, true},
        {"backpack change", 1, 0, potion, true},
        {"take off", 0, 3, nullptr, false},
        {"empty slot emptied", 0, 5, nullptr, false},
    };
    hero->GetWallet(1)->ResizeSlot(20, WalletSynch_Silent);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The values are spoiled first so that only a recomputation mends them.
        if (s.wallet == 0) buddy->battleData->MaxMana.x = -1;
        stl::shared_ptr<QMGoods> goods = s.item ? Goods(s.item) : stl::shared_ptr<QMGoods>();
        if (s.wallet == 0) {
            buddy->GetWallet(0)->SwapItem(s.slot, goods, WalletSynch_Notify);
        } else {
            // The change is reported to the buddy directly, and MaxMana is not spoiled for this
            // step. The check is that a backpack change leaves the values as they were.
            buddy->OnWalletChanged(buddy->unitIndex, static_cast<WalletClassify>(s.wallet), s.slot, 0);
        }
        EXPECT_TRUE(table_test_support::SameBattleData(s.wearsHelmet ? expected : base, *buddy->battleData));
    }
    // The record itself never changes.
    EXPECT_EQ(800, Buddies().FindAttribute(1)->BD.MaxLife.x);
}

TEST_F(QMBuddyUnitTest, DefinitionRoundTrips) {
    struct Case {
        unsigned recordId;
        int level;
        Bytes bytes;
    };
    // After the leading 3 come the record id and the level. Small numbers take one byte holding
    // the value doubled, so 12 becomes 24. Level 300 takes two bytes: 300 * 4 + 1 = 1201 = 0x04B1,
    // written low byte first as 0xB1, 0x04.
    const Case cases[] = {
        {1, 12, {3, 1 << 1, 12 << 1}},
        {3, 300, {3, 3 << 1, 0xB1, 0x04}},
        {2, 0, {3, 2 << 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordId);
        stl::shared_ptr<QMBuddyUnit> buddy = Hired(c.recordId);
        // The level is changed on the buddy's copy, so the bytes show that the unit's level is
        // written and not the record's.
        buddy->attribute->Level = c.level;
        NetWriteStream out;
        ASSERT_TRUE(buddy->WriteBattleUnitDefine(out));
        EXPECT_EQ(c.bytes, Bytes(out.buffer.begin(), out.buffer.end()));

        // Reading starts at position 1, because ReadBattleUnitDefine expects the stream to stand
        // at the record id, past the leading 3.
        NetReadStream in(out.buffer.data(), out.buffer.size(), 1);
        stl::shared_ptr<QMBuddyUnit> back = stl::shared_ptr<QMBuddyUnit>::make();
        ASSERT_TRUE(back->ReadBattleUnitDefine(in));
        EXPECT_EQ(in.size, in.pos);
        EXPECT_EQ(buddy->buddyAttribute, back->buddyAttribute);
        EXPECT_EQ(c.level, back->attribute->Level);
        EXPECT_FALSE(back->get_Master());
        for (unsigned k = 1; k < 6; ++k) EXPECT_FALSE(back->GetWallet(k)) << k;
    }
}

// Unlike a server packet, a definition with an unknown record id is refused and gets no fallback.
// The bytes here start at the id, so reading begins at position 0.
TEST_F(QMBuddyUnitTest, DefinitionsThatCannotBeReadOrWritten) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"record the table lacks", {9 << 1, 1 << 1}, false},
        {"cut after the id", {1 << 1}, false},
        {"whole", {1 << 1, 7 << 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetReadStream in(c.bytes.data(), c.bytes.size(), 0);
        QMBuddyUnit buddy;
        EXPECT_EQ(c.ok, buddy.ReadBattleUnitDefine(in));
    }
    // A unit without a record has nothing to describe, and the refusal has to come before the
    // first byte is written.
    QMBuddyUnit bare;
    NetWriteStream out;
    EXPECT_FALSE(bare.WriteBattleUnitDefine(out));
    EXPECT_TRUE(out.buffer.empty());
}

}  // namespace qmbuddyunit_test
