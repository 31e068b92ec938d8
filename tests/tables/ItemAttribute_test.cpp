// Item records and their side tables: reading the fixture tables, writing
// them back and reading the result to the same values; the wallet map and its
// range check, stacks, the value index cache, effectors without a registered
// class, obtain ways, pet-egg bounds and the quality names.

#include "tables/ItemAttribute.h"

#include <gtest/gtest.h>

#include "TableTestSupport.h"

#include <string>
#include <vector>

#include "app/CommonHeader.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "tables/AttributeContent.h"

namespace itemattribute_test {

using table_test_support::LogHas;
using table_test_support::ParseGuid;
using table_test_support::ReadNewRecord;
using table_test_support::RoundTripTable;
using table_test_support::SameGuid;
using table_test_support::SameGuids;
using table_test_support::TableFixture;
using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using Tessarine::_AttributeList;
using Tessarine::_Ctor;
using Tessarine::AttributeContent;
using Tessarine::FashionAttribute;
using Tessarine::ItemAttribute;
using Tessarine::ItemDropSumListAttribute;
using Tessarine::ObtainWayAttribute;
using Tessarine::PetEggAttribute;

// The part common to all record types here; each table's comparison calls it before its own
// fields.
void ItemExpectSameBase(const Tessarine::Attributes& a, const Tessarine::Attributes& b) {
    EXPECT_EQ(a.ID, b.ID);
    EXPECT_TRUE(SameGuid(a.Guid, b.Guid));
    EXPECT_STREQ(a.Name.c_str(), b.Name.c_str());
}

// A field added to ItemAttribute has to be added here as well, or the round trip will pass without
// covering it. The function must stay void because it uses ASSERT_EQ.
void ExpectSameItem(const ItemAttribute& a, const ItemAttribute& b) {
    ItemExpectSameBase(a, b);
    EXPECT_EQ(a.Level, b.Level);
    EXPECT_EQ(a.RequireLevel, b.RequireLevel);
    EXPECT_EQ(a.RequireProf, b.RequireProf);
    EXPECT_EQ(a.Slot, b.Slot);
    EXPECT_EQ(a.Classify, b.Classify);
    EXPECT_EQ(a.Gem, b.Gem);
    EXPECT_EQ(a.Quality, b.Quality);
    EXPECT_EQ(a.Wallet, b.Wallet);
    EXPECT_EQ(a.ValidSecs, b.ValidSecs);
    EXPECT_EQ(a.ExpireSecs, b.ExpireSecs);
    EXPECT_STREQ(a.Desc.c_str(), b.Desc.c_str());
    EXPECT_STREQ(a.strDesc1.c_str(), b.strDesc1.c_str());
    EXPECT_STREQ(a.IconPath.c_str(), b.IconPath.c_str());
    EXPECT_EQ(a.SellPrice, b.SellPrice);
    EXPECT_EQ(a.BuyPrice, b.BuyPrice);
    EXPECT_EQ(a.StackEnable, b.StackEnable);
    EXPECT_EQ(a.DecCountAfterUse, b.DecCountAfterUse);
    EXPECT_EQ(a.DeleteOnZeroStack, b.DeleteOnZeroStack);
    EXPECT_EQ(a.DisableSale, b.DisableSale);
    EXPECT_EQ(a.DisableAbandon, b.DisableAbandon);
    EXPECT_EQ(a.MaxStackDurable, b.MaxStackDurable);
    EXPECT_EQ(a.Unique, b.Unique);
    EXPECT_EQ(a.InlaySlotCount, b.InlaySlotCount);
    EXPECT_EQ(a.ForgeLev, b.ForgeLev);
    EXPECT_TRUE(SameGuid(a.nNpcGuid, b.nNpcGuid));
    EXPECT_TRUE(SameGuid(a.GuidForge, b.GuidForge));
    EXPECT_TRUE(a.BD == b.BD);
    EXPECT_STREQ(a.ActFile.c_str(), b.ActFile.c_str());
    // A fatal check, because the loop below indexes both vectors with the size of the first.
    ASSERT_EQ(a.ObtainWays.size(), b.ObtainWays.size());
    // The entries are held through pointers, so the GUIDs behind them are compared; the pointers
    // of two separate reads would differ.
    for (size_t i = 0; i < a.ObtainWays.size(); ++i)
        EXPECT_TRUE(SameGuid(a.ObtainWays[i]->ObtainWayGuid, b.ObtainWays[i]->ObtainWayGuid));
    EXPECT_TRUE(SameGuids(a.ObtainByFamous, b.ObtainByFamous));
    EXPECT_TRUE(SameGuids(a.RefPopulace, b.RefPopulace));
    EXPECT_EQ(a.EffectorClassID, b.EffectorClassID);
}

// Gives the tests a suite name of their own while set-up, clean-up and the captured log come from
// the shared fixture.
typedef TableFixture ItemAttributeTable;

TEST_F(ItemAttributeTable, FixtureReadsEveryField) {
    _AttributeList<ItemAttribute> items;
    AttributeContent::__LoadAttributeList__(items, "db/ItemAttribute.xml");
    // Tests below look records up by ID, as in 1, 2 and 7; this count covers the fixture file as a
    // whole and changes when a record is added.
    ASSERT_EQ(items.records.size(), 7u);
    const ItemAttribute* sword = items.FindAttribute(1);
    ASSERT_NE(sword, nullptr);
    EXPECT_STREQ(sword->Name.c_str(), "青铜剑");
    EXPECT_EQ(sword->Level, 10u);
    EXPECT_EQ(sword->RequireLevel, 8u);
    EXPECT_EQ(sword->RequireProf, 14u);
    EXPECT_EQ(sword->Slot, Tessarine::EquipSlot_FirstWearable);
    EXPECT_EQ(sword->Quality, Tessarine::ItemQuality_2);
    EXPECT_EQ(sword->Wallet, Tessarine::Wallet_1);
    EXPECT_EQ(sword->ValidSecs, 3600u);
    // A signed field: the fixture holds a negative number of seconds, which an unsigned type would
    // turn into a huge one.
    EXPECT_EQ(sword->ExpireSecs, -86400);
    EXPECT_STREQ(sword->strDesc1.c_str(), "锻造可得");
    EXPECT_EQ(sword->BuyPrice, 480u);
    EXPECT_TRUE(sword->DisableAbandon);
    // Stacking is off while the stack size below is 1, so the two fields are read independently
    // and a size of 1 does not imply that stacking is enabled.
    EXPECT_FALSE(sword->StackEnable);
    EXPECT_EQ(sword->MaxStackDurable, 1u);
    EXPECT_EQ(sword->InlaySlotCount, 3);
    EXPECT_EQ(sword->ForgeLev, 2);
    EXPECT_EQ(sword->RefPopulace.size(), 2u);
    EXPECT_EQ(sword->ObtainByFamous.size(), 1u);
    // Role and hero keys of the block both count.
    EXPECT_EQ(sword->BD.PhysicDamage, TPoint<long>(120, 50));
    EXPECT_EQ(sword->BD.MaxLife, TPoint<long>(300, 0));
    EXPECT_EQ(sword->BD.Strenth, TPoint<long>(10, 5));
    // The lowest position with a nonzero pair wins. Position 4 holds the physical damage of 120
    // and 50, as the next check shows, yet the answer is 1.
    EXPECT_EQ(sword->getValidValueIndex(), 1);
    EXPECT_EQ(sword->getValueByIndex(4), TPoint<long>(120, 50));
    EXPECT_TRUE(ItemAttribute::isEquipment(sword));
    EXPECT_FALSE(ItemAttribute::isUsableItem(sword));
    // Records can be found by GUID as well as by ID; this one is not the sword but another record
    // of the same table.
    EXPECT_NE(items.FindAttributeByGuid(ParseGuid("1A000004-0000-0000-0000-000000000004")), nullptr);
}

// The GUIDs ending in 2, 1 and null come back in just that order, so the list is neither sorted
// nor filtered. Unlike a drop entry, an obtain way without a GUID keeps its place.
TEST_F(ItemAttributeTable, ObtainWaysKeepDocumentOrderAndNullGuids) {
    _AttributeList<ItemAttribute> items;
    AttributeContent::__LoadAttributeList__(items, "db/ItemAttribute.xml");
    const ItemAttribute* sword = items.FindAttribute(1);
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(sword->ObtainWays.size(), 3u);
    EXPECT_TRUE(SameGuid(sword->ObtainWays[0]->ObtainWayGuid, ParseGuid("1B000002-0000-0000-0000-000000000002")));
    EXPECT_TRUE(SameGuid(sword->ObtainWays[1]->ObtainWayGuid, ParseGuid("1B000001-0000-0000-0000-000000000001")));
    EXPECT_TRUE(SameGuid(sword->ObtainWays[2]->ObtainWayGuid, _GUID{}));
}

// The effector needs a registered class to be created. Without one the record itself still loads,
// but it has no use effect and its class ID reads 0, so the ID from the file survives in the log
// line alone.
TEST_F(ItemAttributeTable, UnregisteredEffectorLeavesNoUseAndLogsTheClassId) {
    _AttributeList<ItemAttribute> items;
    AttributeContent::__LoadAttributeList__(items, "db/ItemAttribute.xml");
    const ItemAttribute* pill = items.FindAttribute(2);
    ASSERT_NE(pill, nullptr);
    EXPECT_FALSE(ItemAttribute::isUsableItem(pill));
    EXPECT_EQ(pill->EffectorClassID, 0u);
    // The ID is logged as 16 hex digits with the leading zero kept, and the search text has to
    // match that form.
    EXPECT_TRUE(LogHas("0x0123456789ABCDEF"));
}

// A bad wallet number does not reject the record. The value falls back to Wallet_1, and the log
// line carries the number that was read, here 9.
TEST_F(ItemAttributeTable, OutOfMapWalletGoesToWalletOneWithALogLine) {
    _AttributeList<ItemAttribute> items;
    AttributeContent::__LoadAttributeList__(items, "db/ItemAttribute.xml");
    const ItemAttribute* purse = items.FindAttribute(7);
    ASSERT_NE(purse, nullptr);
    EXPECT_EQ(purse->Wallet, Tessarine::Wallet_1);
    EXPECT_TRUE(LogHas("wallet 9"));
}

TEST_F(ItemAttributeTable, RoundTripKeepsEveryRecord) {
    _AttributeList<ItemAttribute> items;
    AttributeContent::__LoadAttributeList__(items, "db/ItemAttribute.xml");
    _AttributeList<ItemAttribute> copy;
    RoundTripTable(items, copy);
    // Records are paired by position, so writing and reading must both keep the order of the
    // table.
    for (size_t i = 0; i < items.records.size(); ++i) ExpectSameItem(*items.records[i], *copy.records[i]);
}

TEST_F(ItemAttributeTable, ObtainWayTableRoundTrip) {
    _AttributeList<ObtainWayAttribute> ways;
    AttributeContent::__LoadAttributeList__(ways, "db/ObtainWayAttribute.xml");
    ASSERT_EQ(ways.records.size(), 3u);
    const ObtainWayAttribute* stage = ways.FindAttribute(2);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->Classify, Tessarine::ItemObtain_StageDLevel);
    // Compared as a whole vector, so order and repeated levels count too.
    EXPECT_EQ(stage->DLvels, (std::vector<unsigned int>{12, 13}));
    EXPECT_STREQ(stage->ObtainWayDes.c_str(), "通关可得");
    _AttributeList<ObtainWayAttribute> copy;
    RoundTripTable(ways, copy);
    // The classification goes out as a value and comes back through the same reader, so a kind
    // that the writer and the reader treat differently would show up here.
    for (size_t i = 0; i < ways.records.size(); ++i) {
        const ObtainWayAttribute& a = *ways.records[i];
        const ObtainWayAttribute& b = *copy.records[i];
        ItemExpectSameBase(a, b);
        EXPECT_STREQ(a.ObtainWayDes.c_str(), b.ObtainWayDes.c_str());
        EXPECT_STREQ(a.IconPath.c_str(), b.IconPath.c_str());
        EXPECT_EQ(a.Classify, b.Classify);
        EXPECT_EQ(a.DLvels, b.DLvels);
    }
}

// MaxLife and MagicDefence are read for a costume, but the hero key Strenth is not and stays a
// zero pair. An item reads both groups of keys, so the two tables must not be switched to one
// common call without keeping this difference.
TEST_F(ItemAttributeTable, FashionTableReadsRoleKeysOnlyAndRoundTrips) {
    _AttributeList<FashionAttribute> fashions;
    AttributeContent::__LoadAttributeList__(fashions, "db/FashionAttribute.xml");
    ASSERT_EQ(fashions.records.size(), 2u);
    const FashionAttribute* robe = fashions.FindAttribute(1);
    ASSERT_NE(robe, nullptr);
    EXPECT_EQ(robe->Profession, Tessarine::Profession_1);
    EXPECT_EQ(robe->Fashion, static_cast<Tessarine::FashionClassify>(1));
    EXPECT_EQ(robe->VipLevel, 3u);
    EXPECT_STREQ(robe->Pic.c_str(), "pic/robe.png");
    EXPECT_EQ(robe->BD.MaxLife, TPoint<long>(500, 0));
    EXPECT_EQ(robe->BD.MagicDefence, TPoint<long>(30, 20));
    // The costume's block is read with the role keys alone.
    EXPECT_EQ(robe->BD.Strenth, TPoint<long>(0, 0));
    _AttributeList<FashionAttribute> copy;
    RoundTripTable(fashions, copy);
    for (size_t i = 0; i < fashions.records.size(); ++i) {
        const FashionAttribute& a = *fashions.records[i];
        const FashionAttribute& b = *copy.records[i];
        ItemExpectSameBase(a, b);
        EXPECT_EQ(a.Profession, b.Profession);
        EXPECT_EQ(a.Fashion, b.Fashion);
        EXPECT_EQ(a.VipLevel, b.VipLevel);
        EXPECT_STREQ(a.ActFile.c_str(), b.ActFile.c_str());
        EXPECT_STREQ(a.Des.c_str(), b.Des.c_str());
        EXPECT_STREQ(a.Pic.c_str(), b.Pic.c_str());
        // Compares the whole block, so a pair that is read but not written back fails here even if
        // no single check above names it.
        EXPECT_TRUE(a.BD == b.BD);
    }
}

// The upper bounds are corrected while reading, so the values checked here can differ from those
// in the file.
TEST_F(ItemAttributeTable, PetEggTableBoundsAndRoundTrip) {
    _AttributeList<PetEggAttribute> eggs;
    AttributeContent::__LoadAttributeList__(eggs, "db/PetEggAttribute.xml");
    ASSERT_EQ(eggs.records.size(), 3u);
    const PetEggAttribute* plain = eggs.FindAttribute(1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->StrengthAptMinValue, 500u);
    // 501 is the smallest bound above the lowest value of 500, which is what the correction gives
    // when the bound from the file is not above it.
    EXPECT_EQ(plain->StrengthAptMaxValue, 501u);
    EXPECT_EQ(plain->IntelligenceAptMaxValue, 900u);
    EXPECT_EQ(plain->PhysiqueAptMaxValue, 701u);
    EXPECT_EQ(plain->SpendValue, 1000u);
    EXPECT_EQ(plain->GuidActFiles.size(), 2u);
    const PetEggAttribute* empty = eggs.FindAttribute(2);
    ASSERT_NE(empty, nullptr);
    // An egg with a lowest value of 0 still gets the bound 1, so its range holds one value instead
    // of none.
    EXPECT_EQ(empty->StrengthAptMaxValue, 1u);
    _AttributeList<PetEggAttribute> copy;
    RoundTripTable(eggs, copy);
    // Corrected bounds are written and read a second time without moving: 501 is already above
    // 500, so the correction leaves it alone.
    for (size_t i = 0; i < eggs.records.size(); ++i) {
        const PetEggAttribute& a = *eggs.records[i];
        const PetEggAttribute& b = *copy.records[i];
        ItemExpectSameBase(a, b);
        EXPECT_EQ(a.StrengthAptMinValue, b.StrengthAptMinValue);
        EXPECT_EQ(a.StrengthAptMaxValue, b.StrengthAptMaxValue);
        EXPECT_EQ(a.IntelligenceAptMinValue, b.IntelligenceAptMinValue);
        EXPECT_EQ(a.IntelligenceAptMaxValue, b.IntelligenceAptMaxValue);
        EXPECT_EQ(a.PhysiqueAptMinValue, b.PhysiqueAptMinValue);
        EXPECT_EQ(a.PhysiqueAptMaxValue, b.PhysiqueAptMaxValue);
        EXPECT_EQ(a.SpendValue, b.SpendValue);
        EXPECT_TRUE(SameGuids(a.GuidActFiles, b.GuidActFiles));
    }
}

// The entry dropped on reading is not written either, so the copy has the same two items as the
// source.
TEST_F(ItemAttributeTable, DropSumListTableKeepsValidEntriesAndRoundTrips) {
    _AttributeList<ItemDropSumListAttribute> sums;
    AttributeContent::__LoadAttributeList__(sums, "db/ItemDropSumListAttribute.xml");
    ASSERT_EQ(sums.records.size(), 2u);
    const ItemDropSumListAttribute* common = sums.FindAttribute(1);
    ASSERT_NE(common, nullptr);
    EXPECT_STREQ(common->Image.c_str(), "img/drop1.png");
    // The entry with count 0 is not kept.
    ASSERT_EQ(common->Items.size(), 2u);
    EXPECT_EQ(common->Items[0].ItemCount, 2u);
    EXPECT_EQ(common->Items[1].DropRate, 1000u);
    _AttributeList<ItemDropSumListAttribute> copy;
    RoundTripTable(sums, copy);
    for (size_t i = 0; i < sums.records.size(); ++i) {
        const ItemDropSumListAttribute& a = *sums.records[i];
        const ItemDropSumListAttribute& b = *copy.records[i];
        ItemExpectSameBase(a, b);
        EXPECT_STREQ(a.Image.c_str(), b.Image.c_str());
        EXPECT_TRUE(SameGuid(a.CommonDrop, b.CommonDrop));
        // Fatal, since the loop below indexes both lists by the size of the first.
        ASSERT_EQ(a.Items.size(), b.Items.size());
        for (size_t k = 0; k < a.Items.size(); ++k) {
            EXPECT_TRUE(SameGuid(a.Items[k].GuidItem, b.Items[k].GuidItem));
            EXPECT_EQ(a.Items[k].ItemCount, b.Items[k].ItemCount);
            EXPECT_EQ(a.Items[k].DropRate, b.Items[k].DropRate);
        }
        // For sets just the number is compared, not the GUID, count or rate of the entries.
        EXPECT_EQ(a.ItemSets.size(), b.ItemSets.size());
    }
}

// ---- single elements ----

struct ItemWalletCase {
    const char* wallet;  // null: no attribute
    // What the field holds after reading, which for most numbers is not the number in the text.
    Tessarine::WalletClassify expected;
    // Whether a log line is expected. It separates numbers that the map sends to Wallet_1 from
    // those that lie outside the map and end up there too.
    bool logged;
};

// The log checks need the fixture. WithParamInterface adds the parameter without a second
// googletest Test base, which TestWithParam would bring in.
class ItemWalletMap : public TableFixture, public ::testing::WithParamInterface<ItemWalletCase> {};

TEST_P(ItemWalletMap, MapsToOneFourOrFive) {
    const ItemWalletCase& c = GetParam();
    std::string xml = "<item ID=\"1\"";
    // The attribute is left out altogether for null, so the default of a missing wallet is tested
    // and not an empty text.
    if (c.wallet) xml += std::string(" Wallet=\"") + c.wallet + "\"";
    xml += "/>";
    REF<ItemAttribute> item = ReadNewRecord<ItemAttribute>(xml);
    EXPECT_EQ(item->Wallet, c.expected);
    // Checked in both directions: a number inside the map must not leave this line in the log.
    EXPECT_EQ(LogHas("outside the wallet map"), c.logged);
}

// The map covers 0 to 7: 4 and 5 keep their own wallets and the other six go to Wallet_1 without a
// log line. 8 is the first number past the end, and -1 and the largest signed 32-bit number test
// both far sides of the range check.
INSTANTIATE_TEST_SUITE_P(Cases, ItemWalletMap,
                         ::testing::Values(ItemWalletCase{nullptr, Tessarine::Wallet_1, false},
                                           ItemWalletCase{"0", Tessarine::Wallet_1, false},
                                           ItemWalletCase{"1", Tessarine::Wallet_1, false},
                                           ItemWalletCase{"2", Tessarine::Wallet_1, false},
                                           ItemWalletCase{"3", Tessarine::Wallet_1, false},
                                           ItemWalletCase{"4", Tessarine::Wallet_4, false},
                                           ItemWalletCase{"5", Tessarine::Wallet_5, false},
                                           ItemWalletCase{"6", Tessarine::Wallet_1, false},
                                           ItemWalletCase{"7", Tessarine::Wallet_1, false},
                                           ItemWalletCase{"8", Tessarine::Wallet_1, true},
                                           ItemWalletCase{"-1", Tessarine::Wallet_1, true},
                                           ItemWalletCase{"2147483647", Tessarine::Wallet_1, true}));

struct ItemStackCase {
    const char* stack;  // null: no attribute
    // Unsigned like the field, so the largest row needs its u suffix.
    uint32_t expected;
};

// Raising a stack is not checked against the log, so this suite needs no fixture.
class ItemStackRaise : public ::testing::TestWithParam<ItemStackCase> {};

// Reading itself raises the value, so code that divides by the stack size or counts up to it does
// not meet 0 in a record that was read.
TEST_P(ItemStackRaise, StackIsAtLeastOne) {
    const ItemStackCase& c = GetParam();
    std::string xml = "<item ID=\"1\"";
    if (c.stack) xml += std::string(" MaxStackDurable=\"") + c.stack + "\"";
    xml += "/>";
    EXPECT_EQ(ReadNewRecord<ItemAttribute>(xml)->MaxStackDurable, c.expected);
}

// A missing attribute, 0 and -5 are all raised to 1. So is 2147483648, whose 32 bits form a
// negative number when taken as signed. The largest value that passes unchanged is 2147483647.
INSTANTIATE_TEST_SUITE_P(Cases, ItemStackRaise,
                         ::testing::Values(ItemStackCase{nullptr, 1}, ItemStackCase{"0", 1}, ItemStackCase{"-5", 1},
                                           ItemStackCase{"2147483648", 1}, ItemStackCase{"1", 1},
                                           ItemStackCase{"30", 30}, ItemStackCase{"2147483647", 2147483647u}));

TEST(ItemValueIndex, FirstNonZeroPairIsCachedAndZeroWithoutBlock) {
    // A single number fills the first half of the pair and leaves the bonus at 0, so "15" becomes
    // 15 and 0.
    REF<ItemAttribute> physic = ReadNewRecord<ItemAttribute>("<item ID=\"1\"><BD PhysicDamage=\"15\"/></item>");
    EXPECT_EQ(physic->getValidValueIndex(), 4);
    EXPECT_EQ(physic->getValueByIndex(4), TPoint<long>(15, 0));

    // A bonus alone makes a pair count.
    REF<ItemAttribute> bonus = ReadNewRecord<ItemAttribute>("<item ID=\"1\"><BD Injury=\"0,7\"/></item>");
    // The base value is 0 and the bonus 7, so a search that looked at the first half alone would
    // miss position 9.
    EXPECT_EQ(bonus->getValidValueIndex(), 9);

    REF<ItemAttribute> plain = ReadNewRecord<ItemAttribute>("<item ID=\"1\"/>");
    // 0 means that no position holds a value, which is why real positions start at 1.
    EXPECT_EQ(plain->getValidValueIndex(), 0);
    // The second answer comes from the cache, even when the block changes.
    plain->BD.MaxLife = TPoint<long>(5, 0);
    // The cached answer may itself be 0, so the cache needs another mark for "not searched yet".
    // Code that fills a block by hand has to do so before the first call, or the old index stays.
    EXPECT_EQ(plain->getValidValueIndex(), 0);

    // Positions outside the block give a zero pair.
    EXPECT_EQ(physic->getValueByIndex(0), TPoint<long>(0, 0));
    EXPECT_EQ(physic->getValueByIndex(15), TPoint<long>(0, 0));
}

// Both tests take a null record and answer false, so callers may pass the result of a failed
// lookup straight in.
TEST(ItemStaticTests, NoRecordIsNeitherEquipmentNorUsable) {
    EXPECT_FALSE(ItemAttribute::isEquipment(nullptr));
    EXPECT_FALSE(ItemAttribute::isUsableItem(nullptr));
    // Slot 10 counts as equipment and slot 0, used for the stone below, does not.
    REF<ItemAttribute> ring = ReadNewRecord<ItemAttribute>("<item ID=\"1\" Slot=\"10\"/>");
    EXPECT_TRUE(ItemAttribute::isEquipment(ring));
    REF<ItemAttribute> stone = ReadNewRecord<ItemAttribute>("<item ID=\"1\" Slot=\"0\"/>");
    EXPECT_FALSE(ItemAttribute::isEquipment(stone));
}

TEST(ItemWriting, ZeroValuesEmptyBlockAndEffectorAreNotWritten) {
    // The input is picked for what writing leaves out: a block without values, an effector whose
    // class is not registered, an obtain way without a GUID, and no level.
    REF<ItemAttribute> item = ReadNewRecord<ItemAttribute>(
        "<item ID=\"3\" Name=\"n\" Wallet=\"4\"><BD/><Effector ID=\"77\"/><ObtainWay/></item>");
    XmlParse doc;
    XmlNode* out = doc.AddNode(XString("item"));
    ASSERT_NE(out, nullptr);
    // Writing also reports 1 for success, the same value that reading gives.
    EXPECT_EQ(item->SerializeXml(*out, 0), 1);
    EXPECT_EQ(out->FindFirstNode("BD"), nullptr);
    // Reading created no effector for ID 77, so there is nothing to write, and the element is lost
    // when such a record is saved.
    EXPECT_EQ(out->FindFirstNode("Effector"), nullptr);
    // The element is written even though its GUID is null, and just the attribute is missing.
    // Reading it again gives a null GUID in the same place, which keeps the number and order of
    // the obtain ways.
    ASSERT_NE(out->FindFirstNode("ObtainWay"), nullptr);
    EXPECT_EQ(out->FindFirstNode("ObtainWay")->FindAttrib("ObtainWayGuid"), nullptr);
    // Numbers that are 0 are left out, since a missing attribute reads as 0 again.
    EXPECT_EQ(out->FindAttrib("Level"), nullptr);
    // Fatal, because the next line dereferences the result.
    ASSERT_NE(out->FindAttrib("Wallet"), nullptr);
    EXPECT_STREQ(out->FindAttrib("Wallet")->c_str(), "4");
    // The raised stack of 1 is not zero and is written.
    ASSERT_NE(out->FindAttrib("MaxStackDurable"), nullptr);
    EXPECT_STREQ(out->FindAttrib("MaxStackDurable")->c_str(), "1");
}

struct PetEggRangeCase {
    // The lower end of the range, itself a possible value.
    uint32_t lowest;
    // The upper end, which has to stay above the lower one; equal ends would leave no value to
    // choose.
    uint32_t bound;
    // Differs from the input in one row, where there is no room above the lowest value.
    uint32_t expectLowest;
    uint32_t expectBound;
};

class ItemPetEggRange : public ::testing::TestWithParam<PetEggRangeCase> {};

TEST_P(ItemPetEggRange, BoundIsAboveLowest) {
    const PetEggRangeCase& c = GetParam();
    // Copies, because the function changes both arguments in place and the parameter is const.
    uint32_t lowest = c.lowest;
    uint32_t bound = c.bound;
    PetEggAttribute::FixAptitudeRange(lowest, bound);
    EXPECT_EQ(lowest, c.expectLowest);
    EXPECT_EQ(bound, c.expectBound);
    // The rule behind all rows, stated once more apart from the expected numbers, so that a wrong
    // row cannot hide a broken range.
    EXPECT_GT(bound, lowest);
}

// A bound already above the lowest value stays, as with 300 and 900. An equal or smaller one
// becomes lowest plus one: 700 and 700 give 701, and 800 and 200 give 801, without swapping the
// two. In the last row the lowest value moves down by one instead.
INSTANTIATE_TEST_SUITE_P(Cases, ItemPetEggRange,
                         ::testing::Values(PetEggRangeCase{500, 0, 500, 501}, PetEggRangeCase{0, 0, 0, 1},
                                           PetEggRangeCase{300, 900, 300, 900}, PetEggRangeCase{700, 700, 700, 701},
                                           PetEggRangeCase{800, 200, 800, 801},
                                           // lowest + 1 would wrap to an empty range.
                                           PetEggRangeCase{4294967295u, 0, 4294967294u, 4294967295u}));

// Strength keeps 10 and 20. Intelligence has no upper value, which reads as 0, and gets 31.
// Physique has 1 below its lowest value of 5 and gets 6. Mixing up the fields of two aptitudes
// would break at least one of these.
TEST(ItemPetEggRanges, EachAptitudeIsFixedOnItsOwn) {
    REF<PetEggAttribute> egg = ReadNewRecord<PetEggAttribute>(
        "<item ID=\"1\" StrengthAptMinValue=\"10\" StrengthAptMaxValue=\"20\" IntelligenceAptMinValue=\"30\" "
        "PhysiqueAptMinValue=\"5\" PhysiqueAptMaxValue=\"1\"/>");
    EXPECT_EQ(egg->StrengthAptMaxValue, 20u);
    EXPECT_EQ(egg->IntelligenceAptMaxValue, 31u);
    EXPECT_EQ(egg->PhysiqueAptMaxValue, 6u);
}

struct QualityNameCase {
    // Wide enough to hold -1 and 4294967295 as two different numbers.
    long long quality;
    const char* name;
    // Also tells the test that the quality lies outside the table, which changes the colour it
    // expects.
    bool logged;
};

// Derives from the fixture for the captured log, as the wallet suite does.
class ItemQualityName : public TableFixture, public ::testing::WithParamInterface<QualityNameCase> {};

TEST_P(ItemQualityName, NamesAndColoursInsideTheTableOnly) {
    const QualityNameCase& c = GetParam();
    // Outside the table the name is an empty string and not null, so callers can hand it on as
    // text.
    EXPECT_STREQ(Tessarine::GetQualityName(c.quality), c.name);
    const cocos2d::ccColor3B colour = Tessarine::GetQualityColor(c.quality);
    // An unknown quality gets the colour at index 0, the same as quality 0, while its name stays
    // empty. The index is worked out here so that the test itself does not read past the colour
    // table.
    const long long index = c.logged ? 0 : c.quality;
    EXPECT_TRUE(cocos2d::ccc3BEqual(colour, Tessarine::c_vQualityColors[index]));
    // Both calls above may log, so the check is for at least one line in the bad cases and for
    // none in the good ones.
    EXPECT_EQ(LogHas("quality"), c.logged);
}

// Valid qualities run from 0 to 5, and 6 is the first one past the end. 4294967295 would turn into
// -1 if cut to a signed 32-bit number, so the range has to be checked on the full value.
INSTANTIATE_TEST_SUITE_P(Cases, ItemQualityName,
                         ::testing::Values(QualityNameCase{0, "普通", false}, QualityNameCase{3, "珍宠", false},
                                           QualityNameCase{5, "神宠", false}, QualityNameCase{6, "", true},
                                           QualityNameCase{-1, "", true}, QualityNameCase{4294967295LL, "", true}));

}  // namespace itemattribute_test
