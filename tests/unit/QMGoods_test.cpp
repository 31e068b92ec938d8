// Goods: making them from ids, GUIDs, records and the wallet packets' goods
// records, the fresh stack and holes, the attribute text (price, forge, pet
// values, gems), forge bonuses with the attack mirror, gem bonuses, the value
// pair and the pet-egg roll.

#include "unit/QMGoods.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RandomSource.h"
#include "net/packets/HeroPackets.h"
#include "unit/GoodsTestSupport.h"

namespace qmgoods_test {

using goods_test_support::GoodsFixture;
using goods_test_support::GuidOfId;
using Tessarine::BattleData;
using Tessarine::GoodsNetDefine;
using Tessarine::ItemAttribute;
using Tessarine::QMGoods;

// Turns a record id into the GUID text that a Gems attribute carries. The characters are copied
// into a std::string by explicit length, so the result does not depend on the local XString once
// this returns.
std::string GuidText(uint32_t id) {
    kdx_singlebyte::XString s = _Guid2StringA(GuidOfId(id));
    return std::string(s.c_str(), s.GetLength());
}

// Builds goods the way a wallet packet does: the arguments become a GoodsNetDefine and go through
// the record form of make. Slot and count stay unsigned as on the wire, so a test can pass a count
// beyond the signed range, and xml may be empty or malformed. The result is an empty pointer when
// the id has no item record, so callers check it before use.
stl::shared_ptr<QMGoods> FromPacket(uint32_t id, uint32_t slot, uint32_t count, const std::string& xml) {
    GoodsNetDefine define;
    define.itemId = id;
    define.slot = slot;
    define.count = count;
    define.xml = xml.c_str();
    return QMGoods::make(define);
}

// An alias gives the shared fixture a test suite name of its own, so googletest lists these tests
// apart from the forge and pet-egg ones while using the same set-up.
typedef GoodsFixture QMGoodsMake;

// The id, GUID and record forms must end at the same ItemAttribute pointer, not at an equal copy,
// and give goods that belong to no wallet yet: kind c_NoWallet, slot 0, no attribute text.
TEST_F(QMGoodsMake, EveryFormFindsItsRecordOrGivesEmpty) {
    ItemAttribute* potion = AddPotion(9101);
    stl::shared_ptr<QMGoods> byId = QMGoods::make(9101u);
    stl::shared_ptr<QMGoods> byGuid = QMGoods::make(GuidOfId(9101));
    stl::shared_ptr<QMGoods> byRecord = QMGoods::make(potion);
    for (const stl::shared_ptr<QMGoods>& g : {byId, byGuid, byRecord}) {
        ASSERT_TRUE(g);
        EXPECT_EQ(potion, g->item);
        EXPECT_EQ(QMGoods::c_NoWallet, g->walletKind);
        EXPECT_EQ(0, g->slotIndex);
        EXPECT_TRUE(g->attribText.IsEmpty());
    }
    // An id, a GUID or a packet without a record gives an empty pointer instead of goods with a
    // null item. The packet case has a valid slot, count and text, which do not make up for the
    // missing record.
    EXPECT_FALSE(QMGoods::make(9199u));
    EXPECT_FALSE(QMGoods::make(goods_test_support::UnknownGuid()));
    // The cast gives the null its record type, so that overload is the one tested.
    EXPECT_FALSE(QMGoods::make(static_cast<ItemAttribute*>(nullptr)));
    EXPECT_FALSE(FromPacket(9199, 3, 5, "<g/>"));
    // The fixture table's own records are there as well.
    stl::shared_ptr<QMGoods> fixture = QMGoods::make(1u);
    ASSERT_TRUE(fixture);
    EXPECT_EQ(1u, fixture->item->ID);
}

TEST_F(QMGoodsMake, FreshStacksAndHoles) {
    // Here stack is the raw field while getStack and maxStackRead are what the getters answer. For
    // an item that does not stack, the raw field holds durability: with a limit of 7, stack is 7,
    // yet both getters say 1. Code that needs a count must therefore use get_Stack. Fresh goods
    // open one hole at most, so a record with three inlay slots still starts with 1.
    struct Case {
        const char* what;
        bool stackEnable;
        uint32_t maxStack;
        uint8_t inlaySlots;
        int32_t stack;
        int32_t getStack;
        int32_t maxStackRead;
        unsigned holes;
    } cases[] = {
        {"stackable", true, 20, 0, 1, 1, 20, 0},
        {"stackable, limit 0 reads as 1", true, 0, 0, 1, 1, 1, 0},
        {"not stacking keeps its durability", false, 7, 0, 7, 1, 1, 0},
        {"three holes: one open", false, 1, 3, 1, 1, 1, 1},
        {"one hole", false, 1, 1, 1, 1, 1, 1},
    };
    // Each case takes the next id, 9110 to 9114, so no case changes the record another one was
    // made from.
    uint32_t id = 9110;
    for (const Case& c : cases) {
        ItemAttribute* item = AddItem(id++);
        item->StackEnable = c.stackEnable;
        item->MaxStackDurable = c.maxStack;
        item->InlaySlotCount = c.inlaySlots;
        stl::shared_ptr<QMGoods> g = QMGoods::make(item);
        ASSERT_TRUE(g) << c.what;
        EXPECT_EQ(c.stack, g->stack) << c.what;
        EXPECT_EQ(c.getStack, g->get_Stack()) << c.what;
        EXPECT_EQ(c.maxStackRead, g->get_MaxStack()) << c.what;
        EXPECT_EQ(c.holes, g->get_GemHoleCount()) << c.what;
        // An open hole exists as an element of gems but holds no gem, so the size of gems is the
        // hole count and a null entry is valid.
        for (const REF<ItemAttribute>& hole : g->gems) EXPECT_FALSE(hole) << c.what;
    }
}

TEST_F(QMGoodsMake, PacketRecordGivesSlotStackAndAttributeText) {
    AddPotion(9120);
    // The literals join into one tag. Slot 17 and stack 12 come from the packet fields, while
    // price, buy mark and pet values come from the text. Forge is left out on purpose, so the
    // level must read 0 below.
    stl::shared_ptr<QMGoods> g = FromPacket(
        9120, 17, 12, "<goods MoneyT=\"1\" Money=\"250\" InBuy=\"1\" PetStrength=\"300\" PetIntelligence=\"400\" "
                      "PetPhysique=\"500\"/>");
    ASSERT_TRUE(g);
    EXPECT_EQ(17, g->slotIndex);
    EXPECT_EQ(12, g->stack);
    EXPECT_EQ(Tessarine::MoneyClassify_Gold, g->moneyKind);
    EXPECT_EQ(250u, g->money);
    EXPECT_TRUE(g->inBuy);
    EXPECT_EQ(300u, g->petStrength);
    EXPECT_EQ(400u, g->petIntelligence);
    EXPECT_EQ(500u, g->petPhysique);
    EXPECT_EQ(0u, g->forgeLevel);

    // A stack beyond the signed range is capped, not turned negative.
    stl::shared_ptr<QMGoods> huge = FromPacket(9120, 0, 0xFFFFFFFFu, "");
    ASSERT_TRUE(huge);
    EXPECT_EQ(INT32_MAX, huge->stack);
}

// The Gems quote is never closed. Money stands before the damage and would be 9 if attributes were
// applied one by one, but it stays 0: text that does not parse changes nothing. The slot still
// becomes 4, because it comes from the packet field and not from the text.
TEST_F(QMGoodsMake, MalformedAttributeTextKeepsTheFreshValues) {
    ItemAttribute* sword = AddEquipment(9125, 1, 10);
    sword->InlaySlotCount = 2;
    stl::shared_ptr<QMGoods> g = FromPacket(9125, 4, 1, "<goods Money=\"9\" Gems=\"");
    ASSERT_TRUE(g);
    EXPECT_EQ(4, g->slotIndex);
    EXPECT_EQ(0u, g->money);
    EXPECT_EQ(1u, g->get_GemHoleCount());
    // A first argument of 1 asks for reading and 0 for writing, the same convention as in the
    // guild's SerializeXml.
    EXPECT_FALSE(g->SerializeXml(1, 0));
    // Writing does nothing and succeeds.
    EXPECT_TRUE(g->SerializeXml(0, 0));
}

// Gems is a list of GUIDs split at semicolons. The number of pieces sets the number of holes,
// capped by the record's InlaySlotCount, here 3. An empty or unknown piece still takes up its
// position, so later gems keep their hole index.
TEST_F(QMGoodsMake, GemsTextSetsTheHoles) {
    ItemAttribute* gemA = AddGem(9130, 1, 1);
    gemA->BD.PhysicDamage = TPoint<long>(30, 0);
    ItemAttribute* gemB = AddGem(9131, 2, 1);
    gemB->BD.MaxLife = TPoint<long>(100, 5);
    ItemAttribute* sword = AddEquipment(9132, 1, 10);
    sword->InlaySlotCount = 3;
    const std::string a = GuidText(9130);
    const std::string b = GuidText(9131);

    struct Case {
        const char* what;
        std::string xml;
        // The gems expected by hole; null stands for an open hole. With five pieces A;B;;A;B only
        // the first three count, which gives A, B, open.
        std::vector<const ItemAttribute*> holes;
    } cases[] = {
        {"no Gems keeps the one open hole", "<g/>", {nullptr}},
        {"\"A;;\" is three holes", "<g Gems=\"" + a + ";;\"/>", {gemA, nullptr, nullptr}},
        {"five pieces on three holes", "<g Gems=\"" + a + ";" + b + ";;" + a + ";" + b + "\"/>", {gemA, gemB, nullptr}},
        {"an unknown GUID leaves the hole open", "<g Gems=\"" + GuidText(0xFFFFF) + ";" + b + "\"/>", {nullptr, gemB}},
        {"an empty text is one open hole", "<g Gems=\"\"/>", {nullptr}},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<QMGoods> g = FromPacket(9132, 0, 1, c.xml);
        ASSERT_TRUE(g) << c.what;
        // The sizes have to match before the loop below indexes gems, so a wrong count stops the
        // test instead of reading past the end.
        ASSERT_EQ(c.holes.size(), g->gems.size()) << c.what;
        for (size_t i = 0; i < c.holes.size(); ++i) EXPECT_EQ(c.holes[i], g->gems[i].get()) << c.what << " hole " << i;
    }

    // Two A and one B: A's attack goes to both attack pairs.
    stl::shared_ptr<QMGoods> g = FromPacket(9132, 0, 1, "<g Gems=\"" + a + ";" + b + ";" + a + "\"/>");
    ASSERT_TRUE(g);
    // Gem A gives 30 physical damage and sits in two holes, so 30 + 30 = 60. The gem has no magic
    // damage of its own; the sum is mirrored into that pair. B's MaxLife is not an attack value
    // and is added once, as it stands.
    EXPECT_EQ(TPoint<long>(60, 0), g->gemBonus.PhysicDamage);
    EXPECT_EQ(TPoint<long>(60, 0), g->gemBonus.MagicDamage);
    EXPECT_EQ(TPoint<long>(100, 5), g->gemBonus.MaxLife);

    // An item without holes takes none, whatever the text says.
    ItemAttribute* plain = AddEquipment(9133, 1, 10);
    stl::shared_ptr<QMGoods> none = FromPacket(9133, 0, 1, "<g Gems=\"" + a + "\"/>");
    ASSERT_TRUE(none);
    EXPECT_EQ(0u, none->get_GemHoleCount());
    (void)plain;
}

typedef GoodsFixture QMGoodsForge;

// A forge step is looked up by slot, item level and forge level, then added to one half of the
// item's own value pair: to x if the item's value is in x, to y if it is in y. The table below
// gives 7 per level, so level 2 is worth 14.
TEST_F(QMGoodsForge, OrdinaryForgeStepGoesToTheItemsHalfOfThePair) {
    // Slot 3 rows: (forge level, item level) -> value.
    Tessarine::ItemForgeAttribute row;
    row.slot = 3;
    row.itemLevel = 10;
    std::vector<Tessarine::ItemForgeAttribute>& rows = Tessarine::theAtt.itemForgeBySlot[3];
    // The fixture's rows for this slot are dropped first, so no other row can match the levels
    // used here.
    rows.clear();
    for (unsigned level = 1; level <= 5; ++level) {
        row.forgeLevel = level;
        row.forgeValue = level * 7;
        // One row object is reused; push_back stores a copy, so changing its level and value in
        // the next turn leaves earlier rows alone.
        rows.push_back(row);
    }
    ItemAttribute* defence = AddEquipment(9140, 3, 10);
    defence->BD.PhysicDefence = TPoint<long>(40, 0);
    ItemAttribute* bonusOnly = AddEquipment(9141, 3, 10);
    bonusOnly->BD.MagicDefence = TPoint<long>(0, 25);
    ItemAttribute* attack = AddEquipment(9142, 3, 10);
    attack->BD.PhysicDamage = TPoint<long>(100, 0);
    // Item level 20 has no match, since the rows above were all written for item level 10.
    ItemAttribute* noRow = AddEquipment(9143, 3, 20);
    noRow->BD.PhysicDefence = TPoint<long>(40, 0);

    stl::shared_ptr<QMGoods> g = QMGoods::make(defence);
    g->set_ForgeLev(2);
    EXPECT_EQ(2u, g->get_ForgeLev());
    // Level 2 gives 2 * 7 = 14 in x, where the item has its 40, and getValue adds the two: 40 + 14
    // = 54.
    EXPECT_EQ(TPoint<long>(14, 0), g->forgeBonus.PhysicDefence);
    EXPECT_EQ(TPoint<long>(54, 0), g->getValue());

    stl::shared_ptr<QMGoods> h = QMGoods::make(bonusOnly);
    h->set_ForgeLev(3);
    // The item's value is (0, 25), so the step 3 * 7 = 21 goes to y, and the sum is 25 + 21 = 46.
    EXPECT_EQ(TPoint<long>(0, 21), h->forgeBonus.MagicDefence);
    EXPECT_EQ(TPoint<long>(0, 46), h->getValue());

    // Valid value index 4 (physical attack): the magic-attack pair too.
    stl::shared_ptr<QMGoods> k = QMGoods::make(attack);
    k->set_ForgeLev(5);
    EXPECT_EQ(TPoint<long>(35, 0), k->forgeBonus.PhysicDamage);
    EXPECT_EQ(TPoint<long>(35, 0), k->forgeBonus.MagicDamage);
    // The mirrored step does not count twice: getValue reports the item's physical pair, 100 + 35.
    EXPECT_EQ(TPoint<long>(135, 0), k->getValue());

    // Level 0 keeps the level-5 bonus.
    k->set_ForgeLev(0);
    EXPECT_EQ(0u, k->get_ForgeLev());
    EXPECT_EQ(TPoint<long>(35, 0), k->forgeBonus.PhysicDamage);

    // No row for the item level: the bonus is zeroed to a step of 0.
    stl::shared_ptr<QMGoods> m = QMGoods::make(noRow);
    m->set_ForgeLev(2);
    EXPECT_EQ(TPoint<long>(0, 0), m->forgeBonus.PhysicDefence);

    // From the packet's attribute text.
    stl::shared_ptr<QMGoods> p = FromPacket(9140, 0, 1, "<g Forge=\"4\"/>");
    ASSERT_TRUE(p);
    EXPECT_EQ(4u, p->forgeLevel);
    EXPECT_EQ(TPoint<long>(28, 0), p->forgeBonus.PhysicDefence);
}

// Magic equipment finds its step by position in the slot's list, not by a level field: forge level
// n uses index n - 1. With values 5, 10 and 15, level 2 gives 10 and level 9 asks for index 8,
// which is past the end and gives 0.
TEST_F(QMGoodsForge, MagicEquipmentStartsAtItsRecordsForgeLevel) {
    std::vector<Tessarine::MagicEquipForgeAttribute>& rows = Tessarine::theAtt.magicEquipForgeBySlot[8];
    rows.clear();
    for (int32_t step = 0; step < 3; ++step) {
        Tessarine::MagicEquipForgeAttribute row;
        row.slot = 8;
        row.value4 = (step + 1) * 5;
        rows.push_back(row);
    }
    ItemAttribute* charm = AddEquipment(9150, 8, 1);
    // The record's level has to be set before make, which copies it into the new goods and works
    // out the bonus at once.
    charm->ForgeLev = 2;
    charm->BD.MaxLife = TPoint<long>(500, 0);
    stl::shared_ptr<QMGoods> g = QMGoods::make(charm);
    ASSERT_TRUE(g);
    EXPECT_EQ(2u, g->get_ForgeLev());
    // Step index 1.
    EXPECT_EQ(TPoint<long>(10, 0), g->forgeBonus.MaxLife);

    // An ordinary slot does not start at the record's level.
    ItemAttribute* sword = AddEquipment(9151, 6, 1);
    sword->ForgeLev = 2;
    EXPECT_EQ(0u, QMGoods::make(sword)->get_ForgeLev());

    // Past the last step: a step of 0.
    g->set_ForgeLev(9);
    EXPECT_EQ(TPoint<long>(0, 0), g->forgeBonus.MaxLife);
}

// The wallets arrive right after the login, often while the table loader is
// still filling the forge tables: the level is kept, the tables are not read,
// and the bonus comes once they are loaded (never lost).
TEST_F(QMGoodsForge, ForgeLevelSetBeforeTheTablesLoadGetsItsBonusOnceLoaded) {
    // The same two tables as in the tests above, filled before any goods are made. During the test
    // just the loaded flag changes, so a missing bonus can be put down to the flag and not to
    // missing rows.
    std::vector<Tessarine::ItemForgeAttribute>& rows = Tessarine::theAtt.itemForgeBySlot[3];
    rows.clear();
    for (unsigned level = 1; level <= 5; ++level) {
        Tessarine::ItemForgeAttribute row;
        row.slot = 3;
        row.itemLevel = 10;
        row.forgeLevel = level;
        row.forgeValue = level * 7;
        rows.push_back(row);
    }
    std::vector<Tessarine::MagicEquipForgeAttribute>& magic = Tessarine::theAtt.magicEquipForgeBySlot[8];
    magic.clear();
    for (int32_t step = 0; step < 3; ++step) {
        Tessarine::MagicEquipForgeAttribute row;
        row.slot = 8;
        row.value4 = (step + 1) * 5;
        magic.push_back(row);
    }
    ItemAttribute* defence = AddEquipment(9170, 3, 10);
    defence->BD.PhysicDefence = TPoint<long>(40, 0);
    ItemAttribute* charm = AddEquipment(9171, 8, 1);
    charm->ForgeLev = 2;
    charm->BD.MaxLife = TPoint<long>(500, 0);

    struct Case {
        const char* what;
        // Goods are made through a function so that the call happens inside the loop, after the
        // loaded flag is cleared. Made in the table of cases, they would get their bonus at once
        // and nothing would be pending.
        std::function<stl::shared_ptr<QMGoods>()> make;
        unsigned level;
        int pair;
        TPoint<long> bonus;
    };
    const Case cases[] = {
        {"forge level from the packet", [&] { return FromPacket(9170, 0, 1, "<g Forge=\"4\"/>"); }, 4,
         Tessarine::BDC_PhysicDefence, TPoint<long>(28, 0)},
        {"magic equipment's own level", [&] { return QMGoods::make(charm); }, 2, Tessarine::BDC_MaxLife,
         TPoint<long>(10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tessarine::theAtt.globalDatabaseLoaded.store(false);
        stl::shared_ptr<QMGoods> g = c.make();
        ASSERT_TRUE(g);
        // The item's own pair is read from the record, which forging does not touch, so it is a
        // fixed base for the sums below: 40 + 28 = 68 for the defence item and 500 + 10 = 510 for
        // the charm.
        const TPoint<long> own = *g->item->BD.Pair(c.pair);
        EXPECT_EQ(c.level, g->get_ForgeLev());
        EXPECT_TRUE(g->isForgeBonusPending());
        // Nothing is in forgeBonus while the tables load, although the level is already stored and
        // readable.
        EXPECT_TRUE(g->forgeBonus == BattleData());
        EXPECT_EQ(own, g->getValue());
        EXPECT_FALSE(g->ApplyPendingForge());  // still loading

        Tessarine::theAtt.globalDatabaseLoaded.store(true);
        // getValue is asked before ApplyPendingForge on purpose: once the tables are loaded it
        // already counts the waiting bonus. The apply after it still answers true, so that read
        // did not use up the pending state.
        EXPECT_EQ(TPoint<long>(own.x + c.bonus.x, own.y + c.bonus.y), g->getValue());
        EXPECT_TRUE(g->ApplyPendingForge());
        EXPECT_FALSE(g->isForgeBonusPending());
        EXPECT_EQ(c.bonus, *g->forgeBonus.Pair(c.pair));
        // The value is the same after applying, which shows that the bonus is not counted a second
        // time.
        EXPECT_EQ(TPoint<long>(own.x + c.bonus.x, own.y + c.bonus.y), g->getValue());
        // True means that a waiting bonus was applied by this call, so a second call has nothing
        // to do and answers false.
        EXPECT_FALSE(g->ApplyPendingForge());
    }

    // While waiting, level 0 keeps the waiting bonus (as it keeps a bonus) and
    // a new level replaces it.
    Tessarine::theAtt.globalDatabaseLoaded.store(false);
    stl::shared_ptr<QMGoods> g = QMGoods::make(defence);
    g->set_ForgeLev(5);
    // Level 0 changes the stored level but leaves the waiting level 5 bonus, so g ends at level 0
    // with 5 * 7 = 35. For h the later level 2 takes the place of level 5 and gives 2 * 7 = 14.
    g->set_ForgeLev(0);
    stl::shared_ptr<QMGoods> h = QMGoods::make(defence);
    h->set_ForgeLev(5);
    h->set_ForgeLev(2);
    Tessarine::theAtt.globalDatabaseLoaded.store(true);
    EXPECT_TRUE(g->ApplyPendingForge());
    EXPECT_EQ(0u, g->get_ForgeLev());
    EXPECT_EQ(TPoint<long>(35, 0), g->forgeBonus.PhysicDefence);
    EXPECT_TRUE(h->ApplyPendingForge());
    EXPECT_EQ(TPoint<long>(14, 0), h->forgeBonus.PhysicDefence);
}

// A potion has no value pair for a forge step to land in. The level is stored all the same, but
// the bonus stays all zero and getValue gives (0, 0).
TEST_F(QMGoodsForge, ItemsWithoutStatsHaveNoValue) {
    ItemAttribute* plain = AddPotion(9160);
    stl::shared_ptr<QMGoods> g = QMGoods::make(plain);
    EXPECT_EQ(TPoint<long>(0, 0), g->getValue());
    g->set_ForgeLev(3);
    EXPECT_EQ(3u, g->get_ForgeLev());
    EXPECT_TRUE(g->forgeBonus == BattleData());
    // Holes with no gem leave the bonus at zero; no holes leave it untouched.
    g->gemBonus.MaxLife = TPoint<long>(1, 1);
    // The (1, 1) set above is a marker. With gems empty the update leaves it as it was; with two
    // open holes the bonus is rebuilt from zero and the marker goes.
    g->updateInlayGemBD();
    EXPECT_EQ(TPoint<long>(1, 1), g->gemBonus.MaxLife);
    g->gems.resize(2);
    g->updateInlayGemBD();
    EXPECT_TRUE(g->gemBonus == BattleData());
}

typedef GoodsFixture QMGoodsPetEgg;

// A roll is min + random % (max - min), rounded up to the next hundred. The maximum itself is not
// reached before rounding, but rounding can pass it: with 150 to 420, random 269 gives 419 and
// then 500.
TEST_F(QMGoodsPetEgg, RollsMultiplesOfAHundredWithinTheRange) {
    Tessarine::PetEggAttribute egg;
    egg.StrengthAptMinValue = 150;
    egg.StrengthAptMaxValue = 420;
    egg.IntelligenceAptMinValue = 150;
    egg.IntelligenceAptMaxValue = 150;
    egg.PhysiqueAptMinValue = 300;
    egg.PhysiqueAptMaxValue = 301;

    struct Case {
        // Traced with a width of 270: 50 gives 200, which stays; 51 gives 201, which becomes 300;
        // 270 wraps to 0, so 150 becomes 200. INT_MAX checks that the largest draw neither
        // overflows nor goes negative.
        int random;
        uint32_t strength;
    } cases[] = {{0, 200}, {50, 200}, {51, 300}, {269, 500}, {270, 200}, {INT_MAX, 200 + 100 * ((INT_MAX % 270 + 49) / 100)}};
    QMGoods goods;
    for (const Case& c : cases) {
        // Strength draws first and takes the case's number. Intelligence has no width and draws
        // nothing, so physique gets the 7, and 7 % 1 = 0 leaves it at 300. Used() confirms the two
        // draws; an extra draw for the empty range would shift the script.
        KDX::ScopedRandomScript script({c.random, 7});
        goods.RandomPetEggAtt(&egg);
        EXPECT_EQ(c.strength, goods.petStrength) << c.random;
        // An empty range rolls 0 without drawing.
        EXPECT_EQ(0u, goods.petIntelligence);
        EXPECT_EQ(300u, goods.petPhysique);
        EXPECT_EQ(2u, script.Used());
    }

    // Rounding up at the top of the 32-bit range does not wrap.
    egg.StrengthAptMinValue = 4294967290u;
    egg.StrengthAptMaxValue = 4294967295u;
    KDX::ScopedRandomScript top({1, 0, 0});
    goods.RandomPetEggAtt(&egg);
    // The roll is 4294967290 + 1. The next hundred, 4294967300, does not fit in 32 bits, so the
    // result is the highest hundred that does.
    EXPECT_EQ(4294967200u, goods.petStrength);

    // A null egg clears the values instead of leaving the last roll in place.
    goods.RandomPetEggAtt(nullptr);
    EXPECT_EQ(0u, goods.petStrength);
    EXPECT_EQ(0u, goods.petPhysique);
}

TEST_F(QMGoodsPetEgg, AnEggWithoutItsPetEffectorRollsNothing) {
    ItemAttribute* egg = AddItem(9170, "egg");
    // The class is set before make, because the pet values are checked straight after it with no
    // further call. Being an egg is not enough for a roll: without the effector the three values
    // stay 0.
    egg->Classify = Tessarine::ItemClassify_PetEgg;
    stl::shared_ptr<QMGoods> g = QMGoods::make(egg);
    ASSERT_TRUE(g);
    EXPECT_EQ(0u, g->petStrength);
    EXPECT_EQ(0u, g->petIntelligence);
    EXPECT_EQ(0u, g->petPhysique);
}

// An empty pointer is a valid argument and means not usable. The potion's answer changes from
// false to true once its record has the effector slot, so the test looks at the record behind the
// goods, not at the goods alone.
TEST_F(QMGoodsMake, UseNeedsGoodsWithAUseEffector) {
    ItemAttribute* potion = AddPotion(9180);
    EXPECT_FALSE(QMGoods::isUseAvailable(stl::shared_ptr<QMGoods>()));
    EXPECT_FALSE(QMGoods::isUseAvailable(QMGoods::make(potion)));
    goods_test_support::GiveEffectorSlot(potion);
    EXPECT_TRUE(QMGoods::isUseAvailable(QMGoods::make(potion)));
}

}  // namespace qmgoods_test
