// The equippable unit: its master, the checking role of hero-bound items,
// the use, equip and abandon tests with their toasts, counting, deleting and
// fitting across wallets, the equipment values and the look of slot 2, the
// final teardown, and the server's wallet packets 62 to 67 applied.

#include "unit/QMEquipableUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCCommon.h"
#include "map/ActionShape.h"
#include "net/NetPacket.h"
#include "net/NetStream.h"
#include "net/packets/WalletPackets.h"
#include "unit/GoodsTestSupport.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace qmequipableunit_test {

using goods_test_support::Ev;
using goods_test_support::EventLog;
using goods_test_support::GoodsFixture;
using goods_test_support::GuidOfId;
using Tessarine::ItemAttribute;
using Tessarine::QMEquipableUnit;
using Tessarine::QMGoods;
using Tessarine::QMHeroUnit;
using Tessarine::QMWallet;
using Tessarine::RoleAttribute;
using Tessarine::WalletClassify;
using Tessarine::WalletSynch_Notify;
using Tessarine::WalletSynch_Silent;

// Each pair is an event code and its argument, as EventLog records them. In the checks below, code
// 0 carries a new slot count, 1 a changed slot or -1 for the whole wallet, 2 comes with the
// teardown, and 3 carries a goods notice packed as item id * 256 + stack change.
typedef std::vector<std::pair<int, long>> Events;

// The action becomes the sprite file a unit falls back to when the piece in slot 2 has no look of
// its own. Units built just for level and profession checks leave it empty.
REF<RoleAttribute> Role(int32_t level, unsigned profession, const char* action = "") {
    REF<RoleAttribute> role;
    role.CreateInstance(Tessarine::_Ctor());
    role->Level = level;
    role->Profession = static_cast<Tessarine::ProfessionClassify>(profession);
    role->Action = action;
    return role;
}

// Gives a unit all six wallets at the hero's sizes.
void GiveWallets(QMEquipableUnit& unit) {
    // Indexed by wallet number. Several tests count on these sizes: the backpack is full after 20
    // swaps, and 610 gems in stacks of 10 need 61 slots where wallet 4 has 60.
    const unsigned long sizes[Tessarine::Wallet_Count] = {11, 20, 8, 8, 60, 50};
    for (unsigned k = 0; k < Tessarine::Wallet_Count; ++k) {
        // The wallet gets the plain address of its unit as owner, which does not keep the unit
        // alive. The teardown tests check that this pointer is null once the unit is gone.
        unit.wallets[k] = stl::shared_ptr<QMWallet>::make(&unit, static_cast<WalletClassify>(k));
        unit.wallets[k]->ResizeSlot(sizes[k], WalletSynch_Silent);
    }
}

class QMEquipableFixture : public GoodsFixture {
protected:
    void SetUp() override {
        GoodsFixture::SetUp();
        hero = stl::shared_ptr<QMHeroUnit>::make();
        // Hero and buddy differ in both level and profession, so a check made against the wrong
        // role gives a different verdict.
        hero->attribute = Role(30, 1, "act/hero.tpxml");
        // The hero is its own master. Units hold their master weakly, as the stray unit below
        // shows, so this does not make a cycle that would keep the hero alive.
        hero->__set_Master(hero);
        GiveWallets(*hero);
        buddy = stl::shared_ptr<QMEquipableUnit>::make();
        buddy->attribute = Role(5, 2, "act/buddy.tpxml");
        buddy->unitIndex = 1;
        buddy->__set_Master(hero);
        GiveWallets(*buddy);
        potion = AddPotion(9301, 20);
    }

    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMEquipableUnit> buddy;
    ItemAttribute* potion = nullptr;
};

// TEST_F names the suite after the fixture name it is given, so these aliases split one fixture
// into suites that can be filtered separately. A change to QMEquipableFixture reaches all of them.
typedef QMEquipableFixture QMEquipableMaster;

TEST_F(QMEquipableMaster, MasterKindAndIdentity) {
    EXPECT_EQ(Tessarine::QMUC_Hero, hero->kind);
    EXPECT_EQ(hero, buddy->get_Master());
    EXPECT_EQ(hero, hero->get_Master());
    const _GUID none = {};
    EXPECT_TRUE(none == hero->GetBuddyIdentify());
    EXPECT_TRUE(none == buddy->GetBuddyIdentify());
    // Wallet numbers run from 0 to 5. The first number beyond them must give an empty pointer, not
    // a read past the array.
    EXPECT_FALSE(buddy->GetWallet(6));
    EXPECT_EQ(buddy->wallets[5], buddy->GetWallet(5));

    stl::shared_ptr<QMEquipableUnit> stray = stl::shared_ptr<QMEquipableUnit>::make();
    EXPECT_FALSE(stray->get_Master());
    {
        // The block holds the sole strong reference to this hero. When it closes the hero dies,
        // and get_Master must then return empty, which proves that setting a master does not
        // extend its life.
        stl::shared_ptr<QMHeroUnit> passing = stl::shared_ptr<QMHeroUnit>::make();
        stray->__set_Master(passing);
        EXPECT_EQ(passing, stray->get_Master());
    }
    EXPECT_FALSE(stray->get_Master());
}

typedef QMEquipableFixture QMEquipableTests;

// The item's class decides whose role is tested. An item of class 5 requiring level 20 passes on
// the hero's 30, while the same level on class 1 fails on the buddy's 5. Class 40 must be judged
// by the buddy too: its mask 0x4 admits profession 2 and would refuse the hero's profession 1.
TEST_F(QMEquipableTests, EquipTestChecksHeroBoundItemsAgainstTheHero) {
    // Hero: level 30, profession 1. Buddy: level 5, profession 2.
    struct Case {
        const char* what;
        unsigned classify;
        unsigned requireLevel;
        // A bit mask in which bit n admits profession n: 0x2 admits the hero's profession 1, 0x4
        // the buddy's 2, and 0xE admits 1, 2 and 3, so that row can fail on level alone.
        unsigned requireProf;
        // Slots 1 to 10 can be worn. The rows test both ends and the first number outside each, 0
        // and 11.
        unsigned slot;
        bool masterGone;
        bool expected;
        // Empty means that no toast may appear. A missing hero refuses without a text, unlike a
        // failed level, profession or slot check.
        const char* toast;
    } cases[] = {
        {"class 5 by the hero's level", 5, 20, 0x2, 3, false, true, ""},
        {"class 1 by the buddy's level", 1, 20, 0xE, 3, false, false, "等级不符合装备要求"},
        {"class 5 by the hero's profession", 5, 1, 0x4, 3, false, false, "职业不符合装备要求"},
        {"class 1 by the buddy's profession", 1, 1, 0x4, 3, false, true, ""},
        {"classes 0, 6, 7, 8 go to the hero too", 8, 20, 0x2, 3, false, true, ""},
        {"hero gone: silent refusal", 0, 1, 0x2, 3, true, false, ""},
        {"hero gone does not matter for class 1", 1, 1, 0x4, 3, true, true, ""},
        {"a class beyond the mask is the unit's", 40, 1, 0x4, 3, false, true, ""},
        {"slot 0 is not worn", 1, 1, 0x4, 0, false, false, "当前角色不能装备这件物品"},
        {"slot 11 is not worn", 1, 1, 0x4, 11, false, false, "当前角色不能装备这件物品"},
        {"slot 1", 1, 1, 0x4, 1, false, true, ""},
        {"slot 10", 1, 1, 0x4, 10, false, true, ""},
    };
    // Each row registers its own item, using ids 9310 to 9321, so no requirement set for one row
    // carries over to the next.
    uint32_t id = 9310;
    for (const Case& c : cases) {
        ItemAttribute* item = AddEquipment(id++, c.slot, 1);
        item->Classify = static_cast<Tessarine::ItemClassify>(c.classify);
        item->RequireLevel = c.requireLevel;
        item->RequireProf = c.requireProf;
        stl::shared_ptr<QMEquipableUnit> unit = buddy;
        if (c.masterGone) {
            unit = stl::shared_ptr<QMEquipableUnit>::make();
            unit->attribute = Role(5, 2);
            // The temporary hero dies at the end of this statement, which leaves the unit with a
            // master that was set and has since expired.
            unit->__set_Master(stl::shared_ptr<QMHeroUnit>::make());
        }
        EXPECT_EQ(c.expected, unit->Wallet_TestEquipGoods(QMGoods::make(item))) << c.what;
        // Taking the toast also clears it: the fourth row expects none right after the third row
        // produced one. Read it exactly once per case.
        EXPECT_EQ(std::string(c.toast), TakeToast()) << c.what;
    }
    // Missing goods get the same toast as a wrong slot here, whereas the use test refuses them
    // silently.
    EXPECT_FALSE(buddy->Wallet_TestEquipGoods(stl::shared_ptr<QMGoods>()));
    EXPECT_EQ("当前角色不能装备这件物品", TakeToast());
}

TEST_F(QMEquipableTests, UseTestRefusesWithoutAUseEffector) {
    EXPECT_FALSE(buddy->Wallet_TestUseGoods(stl::shared_ptr<QMGoods>()));
    EXPECT_EQ("", TakeToast());
    // The potion has no use effector, and that alone gives the toast; the null goods above are
    // refused before any text is chosen.
    EXPECT_FALSE(buddy->Wallet_TestUseGoods(QMGoods::make(potion)));
    EXPECT_EQ("该物品无法使用", TakeToast());
}

// Lines the engine log received while a test listens.
std::vector<std::string>& LoggedLines() {
    // The log handler is a free function that receives only the line, so what it collects has to
    // live outside the fixture. Being static, the list outlasts a test and must be cleared around
    // each one.
    static std::vector<std::string> lines;
    return lines;
}

void KeepLogLine(const char* line) {
    // Building a std::string from a null pointer is undefined, so a null line is kept as an empty
    // one.
    LoggedLines().push_back(line ? line : "");
}

// Listens to the engine log for the length of a test.
class QMEquipableLogged : public QMEquipableFixture {
protected:
    void SetUp() override {
        // The base fixture is built before the handler is installed, so lines logged while the
        // units are created do not reach the list.
        QMEquipableFixture::SetUp();
        LoggedLines().clear();
        cocos2d::CCSetLogHandler(KeepLogLine);
    }
    void TearDown() override {
        // The handler goes first, so the base teardown logs nothing into the list and later tests
        // do not inherit it.
        cocos2d::CCSetLogHandler(nullptr);
        LoggedLines().clear();
        QMEquipableFixture::TearDown();
    }
};

// The checks after the effector's presence run in order, each with its toast,
// before the effector is asked. Once every check passes the effector decides:
// an object in the slot that is not an item effector cannot be asked, so the
// use is refused and logged, never let through.
TEST_F(QMEquipableLogged, UseTestChecksInOrderThenTheEffectorDecides) {
    // Every row returns false, so the verdict alone cannot tell which check stopped the use. The
    // toast and the effector's counter do that: the missing hero and the used-up stack are both
    // silent and leave the effector unasked, while the last row is silent too but asks it once.
    struct Case {
        const char* what;
        // As with equipping, class 5 is measured against the hero and class 1 against the buddy.
        // Level 10 on class 1 is refused at the buddy's 5 although the hero's 30 would do.
        unsigned classify;
        unsigned requireLevel;
        unsigned requireProf;
        // Paired with the stack: goods that are consumed by use are refused once their stack is 0.
        bool decCount;
        int32_t stack;
        bool masterGone;
        const char* toast;
        bool effectorAsked;
    } cases[] = {
        {"class 5 above the hero's level", 5, 40, 0x2, false, 1, false, "角色等级低于使用要求", false},
        {"class 1 above the buddy's level", 1, 10, 0x4, false, 1, false, "角色等级低于使用要求", false},
        {"class 5 of another profession", 5, 1, 0x4, false, 1, false, "角色职业不符合使用要求", false},
        {"hero gone", 5, 1, 0x2, false, 1, true, "", false},
        {"used up", 1, 1, 0x4, true, 0, false, "", false},
        {"every check passed: the effector decides", 5, 1, 0x2, true, 1, false, "", true},
    };
    uint32_t id = 9330;
    for (const Case& c : cases) {
        ItemAttribute* item = AddPotion(id++);
        item->Classify = static_cast<Tessarine::ItemClassify>(c.classify);
        item->RequireLevel = c.requireLevel;
        item->RequireProf = c.requireProf;
        item->DecCountAfterUse = c.decCount;
        const goods_test_support::EffectorSlotStandIn* effector = goods_test_support::GiveEffectorSlot(item);
        stl::shared_ptr<QMEquipableUnit> unit = buddy;
        if (c.masterGone) {
            unit = stl::shared_ptr<QMEquipableUnit>::make();
            // This unit is never given a master at all, whereas the equip test uses one whose
            // master has expired. Both must count as no hero.
            unit->attribute = Role(5, 2);
        }
        LoggedLines().clear();
        EXPECT_FALSE(unit->Wallet_TestUseGoods(Goods(item, c.stack))) << c.what;
        EXPECT_EQ(std::string(c.toast), TakeToast()) << c.what;
        EXPECT_EQ(c.effectorAsked ? 1 : 0, effector->asked) << c.what;
    }
}

// The request fails in stages. Wallet 6 does not exist and slot 4 is empty, and both end silently
// because there are no goods to test. Slot 3 holds a potion, so the request reaches the use test
// and its toast appears.
TEST_F(QMEquipableTests, UseRequestNeedsGoodsThatPassTheTest) {
    buddy->wallets[1]->PlaceItem(3, Goods(potion, 5), WalletSynch_Silent);
    EXPECT_FALSE(buddy->Wallet_UseGoods(3, static_cast<WalletClassify>(6), WalletSynch_Notify));
    EXPECT_FALSE(buddy->Wallet_UseGoods(4, Tessarine::Wallet_1, WalletSynch_Notify));
    EXPECT_EQ("", TakeToast());
    EXPECT_FALSE(buddy->Wallet_UseGoods(3, Tessarine::Wallet_1, WalletSynch_Notify));
    EXPECT_EQ("该物品无法使用", TakeToast());
    // Composing needs the fragment's effector.
    EXPECT_FALSE(buddy->Wallet_ComposeFragment(Goods(potion), WalletSynch_Notify));
    EXPECT_FALSE(buddy->Wallet_ComposeFragment(stl::shared_ptr<QMGoods>(), WalletSynch_Notify));
}

TEST_F(QMEquipableTests, AbandonTest) {
    ItemAttribute* bound = AddPotion(9350);
    bound->DisableAbandon = true;
    buddy->wallets[1]->PlaceItem(0, Goods(potion, 1), WalletSynch_Silent);
    buddy->wallets[1]->PlaceItem(1, Goods(bound, 1), WalletSynch_Silent);
    // The refusals in row order: goods marked DisableAbandon, an empty slot, a slot beyond the
    // backpack's 20, a wallet with nothing in slot 0, and a wallet number that does not exist.
    struct Case {
        unsigned slot;
        unsigned kind;
        bool expected;
    } cases[] = {{0, 1, true}, {1, 1, false}, {2, 1, false}, {99, 1, false}, {0, 2, false}, {0, 6, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, buddy->Wallet_TestAbandonGoods(c.slot, static_cast<WalletClassify>(c.kind)))
            << c.slot << " in " << c.kind;
}

typedef QMEquipableFixture QMEquipableItems;

// Deletion drains the wallets in turn until the count is met and returns what it really removed.
// For 25 potions it takes 3 from wallet 0, 20 from wallet 1 and 2 from wallet 4, leaving 3 there.
// Asking for 99 removes 28, since the 50 in wallet 2 are out of reach.
TEST_F(QMEquipableItems, DeleteAcrossWalletsZeroOneFourFive) {
    struct Case {
        const char* what;
        unsigned long count;
        unsigned long removed;
        std::vector<int> left;  // potions in wallets 0, 1, 2, 4 afterwards
    } cases[] = {
        {"3 from the equipment wallet, then 7 from the backpack", 10, 10, {0, 13, 50, 5}},
        {"the backpack and then the gem bag", 25, 25, {0, 0, 50, 3}},
        {"never the buy-back list", 99, 28, {0, 0, 50, 0}},
        {"only the equipment wallet", 2, 2, {1, 20, 50, 5}},
        {"none", 0, 0, {3, 20, 50, 5}},
    };
    // Runs parallel to the left column of the table, so both must keep the same order. Index 3 is
    // wallet 4, not wallet 3.
    const unsigned kinds[] = {0, 1, 2, 4};
    for (const Case& c : cases) {
        // SwapItem replaces whatever the slot holds, so each case starts from the same stock
        // without emptying the wallets first.
        hero->wallets[0]->SwapItem(0, Goods(potion, 3), WalletSynch_Silent);
        hero->wallets[1]->SwapItem(0, Goods(potion, 20), WalletSynch_Silent);
        hero->wallets[2]->SwapItem(0, Goods(potion, 50), WalletSynch_Silent);
        hero->wallets[4]->SwapItem(0, Goods(potion, 5), WalletSynch_Silent);
        // 3 + 20 + 5. Counting skips wallet 2 just as deleting does, so the count is exactly what
        // a deletion could remove.
        EXPECT_EQ(28u, hero->Wallet_NumOfItem(potion)) << c.what;
        EXPECT_EQ(c.removed, hero->Wallet_DelItem(potion, c.count, WalletSynch_Silent)) << c.what;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(static_cast<unsigned>(c.left[i]), hero->wallets[kinds[i]]->NumOfItem(potion))
                << c.what << " wallet " << kinds[i];
    }

    // By id and by GUID; records that do not exist delete nothing.
    hero->wallets[1]->SwapItem(0, Goods(potion, 20), WalletSynch_Silent);
    // The last case deleted nothing, so the stock is again 28. Taking 4 by id and 6 by GUID leaves
    // the 18 checked below.
    EXPECT_EQ(4u, hero->Wallet_DelItem(9301u, 4, WalletSynch_Silent));
    EXPECT_EQ(6u, hero->Wallet_DelItem(GuidOfId(9301), 6, WalletSynch_Silent));
    EXPECT_EQ(18u, hero->Wallet_NumOfItem(GuidOfId(9301)));
    EXPECT_EQ(0u, hero->Wallet_DelItem(9399u, 4, WalletSynch_Silent));
    EXPECT_EQ(0u, hero->Wallet_DelItem(goods_test_support::UnknownGuid(), 4, WalletSynch_Silent));
    EXPECT_EQ(0u, hero->Wallet_DelItem(static_cast<const ItemAttribute*>(nullptr), 4, WalletSynch_Silent));
    EXPECT_EQ(0u, hero->Wallet_NumOfItem(goods_test_support::UnknownGuid()));
    EXPECT_EQ(0u, hero->Wallet_NumOfItem(static_cast<const ItemAttribute*>(nullptr)));
}

TEST_F(QMEquipableItems, DeletingFiresTheWalletsInOrder) {
    EventLog equipment;
    EventLog backpack;
    equipment.Attach(*hero->wallets[0]);
    backpack.Attach(*hero->wallets[1]);
    std::vector<int> order;
    hero->wallets[0]->changeEvent += [&order](QMWallet*, Tessarine::WalletEvent, long) { order.push_back(0); };
    hero->wallets[1]->changeEvent += [&order](QMWallet*, Tessarine::WalletEvent, long) { order.push_back(1); };
    // The listeners are already attached, yet the checks expect one event per wallet. A silent
    // SwapItem therefore raises none, while the deletion below announces its slots even though it
    // is silent as well.
    hero->wallets[0]->SwapItem(4, Goods(potion, 3), WalletSynch_Silent);
    hero->wallets[1]->SwapItem(7, Goods(potion, 20), WalletSynch_Silent);
    EXPECT_EQ(10u, hero->Wallet_DelItem(potion, 10, WalletSynch_Silent));
    EXPECT_EQ(Events({Ev(1, 4)}), equipment.events);
    EXPECT_EQ(Events({Ev(1, 7)}), backpack.events);
    // Proves the order across wallets, which the two separate logs cannot show: 3 potions leave
    // wallet 0 before the other 7 leave wallet 1.
    EXPECT_EQ(std::vector<int>({0, 1}), order);
}

// The result is 0 when the goods fit and positive when room is lacking. It is -1 for a null item,
// for a unit without the wallet, and for two swords in one out-of-stack request.
TEST_F(QMEquipableItems, FittingGoesToTheRelocatedWallet) {
    ItemAttribute* gem = AddGem(9360, 1, 1);
    gem->StackEnable = true;
    gem->MaxStackDurable = 10;
    ItemAttribute* sword = AddEquipment(9361, 1, 1);
    sword->Wallet = Tessarine::Wallet_0;  // record wallet 0 goes to the backpack
    // Fills all 20 backpack slots with swords, so a potion finds neither a free slot nor a stack
    // to join. The gem bag stays empty, and its 60 slots of 10 take the 500 gems.
    for (unsigned long i = 0; i < 20; ++i) hero->wallets[1]->SwapItem(i, Goods(sword), WalletSynch_Silent);

    EXPECT_EQ(1, hero->Wallet_TestMergeItem(potion, 1));
    EXPECT_EQ(0, hero->Wallet_TestMergeItem(gem, 500));
    EXPECT_EQ(1, hero->Wallet_TestMergeOutStackItem(sword, 1));
    EXPECT_EQ(-1, hero->Wallet_TestMergeOutStackItem(sword, 2));
    // The cast picks the overload that takes an item record, as Wallet_TestMergeItem also accepts
    // shared goods.
    EXPECT_EQ(-1, hero->Wallet_TestMergeItem(static_cast<const ItemAttribute*>(nullptr), 1));
    EXPECT_EQ(-1, hero->Wallet_TestMergeOutStackItem(nullptr, 1));
    EXPECT_EQ(-1, hero->Wallet_TestMergeItem(stl::shared_ptr<QMGoods>()));
    // The goods' stack is the count.
    hero->wallets[1]->SwapItem(0, Goods(potion, 15), WalletSynch_Silent);
    EXPECT_EQ(0, hero->Wallet_TestMergeItem(Goods(potion, 5)));
    // The stack of 15 has room for 5 more. With 6 the result is the whole count, not the 1 that is
    // too many.
    EXPECT_EQ(6, hero->Wallet_TestMergeItem(Goods(potion, 6)));

    // A unit without the wallet has no room.
    stl::shared_ptr<QMEquipableUnit> bare = stl::shared_ptr<QMEquipableUnit>::make();
    EXPECT_EQ(-1, bare->Wallet_TestMergeItem(potion, 1));
    EXPECT_EQ(-1, bare->Wallet_TestMergeOutStackItem(sword, 1));
}

// The result is a number of missing slots, not of items, added up over the list. 45 potions need 3
// stacks of 20 and find 2 free slots, so 1 is missing. In the combined case 610 gems need 61 slots
// of 60 and 2 charms need 2 of 1, giving 1 + 1 + 1.
TEST_F(QMEquipableItems, TestAddItemSumsBackpackGemAndMagicBags) {
    ItemAttribute* gem = AddGem(9370, 1, 1);
    gem->StackEnable = true;
    gem->MaxStackDurable = 10;
    ItemAttribute* charm = AddEquipment(9371, 8, 1);
    charm->Wallet = Tessarine::Wallet_5;
    // The 18 stacks are full, so new potions cannot top them up and just the 2 free slots count.
    for (unsigned long i = 0; i < 18; ++i) hero->wallets[1]->SwapItem(i, Goods(potion, 20), WalletSynch_Silent);
    for (unsigned long i = 0; i < 49; ++i) hero->wallets[5]->SwapItem(i, Goods(charm), WalletSynch_Silent);

    typedef std::vector<std::pair<_GUID, int>> Items;
    struct Case {
        const char* what;
        Items items;
        int expected;
    } cases[] = {
        {"45 potions of 20 into 2 free slots", {{GuidOfId(9301), 45}}, 1},
        {"40 potions fit", {{GuidOfId(9301), 40}}, 0},
        {"gems go to the gem bag", {{GuidOfId(9370), 350}}, 0},
        {"magic equipment into one free slot", {{GuidOfId(9371), 3}}, 2},
        {"all together", {{GuidOfId(9301), 45}, {GuidOfId(9370), 610}, {GuidOfId(9371), 2}}, 1 + 1 + 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, hero->Wallet_TestAddItem(c.items)) << c.what;

    // Without the bags every item bound for them is missing.
    stl::shared_ptr<QMEquipableUnit> bare = stl::shared_ptr<QMEquipableUnit>::make();
    // With no wallets the full need is missing: 45 potions make 3 stacks, 35 gems make 4, and 2
    // charms take a slot each.
    EXPECT_EQ(3 + 4 + 2, bare->Wallet_TestAddItem({{GuidOfId(9301), 45}, {GuidOfId(9370), 35}, {GuidOfId(9371), 2}}));
}

typedef QMEquipableFixture QMEquipableLook;

TEST_F(QMEquipableLook, EquipmentValuesAndTheLookOfSlotTwo) {
    ItemAttribute* armor = AddEquipment(9380, 2, 1);
    armor->ActFile = "act/armor.tpxml";
    armor->BD.MaxLife = TPoint<long>(100, 0);
    armor->InlaySlotCount = 1;
    ItemAttribute* plainArmor = AddEquipment(9381, 2, 1);
    plainArmor->BD.PhysicDefence = TPoint<long>(7, 0);
    ItemAttribute* ring = AddEquipment(9382, 9, 1);
    ring->BD.MaxMana = TPoint<long>(0, 30);
    ItemAttribute* gem = AddGem(9383, 1, 1);
    gem->BD.MaxLife = TPoint<long>(40, 0);

    REF<Tessarine::ActionShape> shape;
    shape.CreateInstance();
    hero->SetActionShape(shape.get());
    // A starting sprite that none of the items or roles uses, so the first check can pass only if
    // the swap really changed the look.
    shape->set_SpriteFile("act/start.tpxml", true);
    QMWallet& equipment = *hero->wallets[0];

    stl::shared_ptr<QMGoods> worn = Goods(armor);
    worn->forgeBonus.MaxLife = TPoint<long>(15, 0);
    worn->gems[0] = gem;
    // The gem was written straight into its socket, so its values have to be gathered after that
    // and before the swap that adds up the equipment.
    worn->updateInlayGemBD();
    equipment.SwapItem(2, worn, WalletSynch_Notify);
    EXPECT_STREQ("act/armor.tpxml", shape->get_SpriteFile().c_str());
    EXPECT_EQ(9380u, hero->get_ExteriorEquipID());
    // 100 from the armor, 15 from its forge bonus and 40 from the inlaid gem.
    EXPECT_EQ(TPoint<long>(155, 0), hero->equipBattleData.MaxLife);

    // Magic equipment counts as well; the look stays.
    equipment.SwapItem(9, Goods(ring), WalletSynch_Notify);
    EXPECT_EQ(TPoint<long>(0, 30), hero->equipBattleData.MaxMana);
    EXPECT_STREQ("act/armor.tpxml", shape->get_SpriteFile().c_str());

    // The steps build on each other. The armor returns in the middle so that emptying the slot
    // starts from the armor's look and has to change it back.
    struct Step {
        const char* what;
        ItemAttribute* item;  // null: empty the slot
        const char* sprite;
    } steps[] = {
        {"a piece without its own look", plainArmor, "act/hero.tpxml"},
        {"the armor again", armor, "act/armor.tpxml"},
        {"emptied: the role's default", nullptr, "act/hero.tpxml"},
    };
    // All steps are silent and the sprite still follows, so the look does not depend on the synch
    // mode.
    for (const Step& s : steps) {
        if (s.item)
            equipment.SwapItem(2, Goods(s.item), WalletSynch_Silent);
        else
            equipment.DelSlot(2, WalletSynch_Silent);
        EXPECT_STREQ(s.sprite, shape->get_SpriteFile().c_str()) << s.what;
    }
    EXPECT_EQ(0u, hero->get_ExteriorEquipID());
    // The totals come from what is worn now: the armor's life is gone, while the ring in slot 9
    // still gives its 30 mana.
    EXPECT_EQ(TPoint<long>(0, 0), hero->equipBattleData.MaxLife);
    EXPECT_EQ(TPoint<long>(0, 30), hero->equipBattleData.MaxMana);

    // Other wallets change nothing of the equipment values.
    hero->equipBattleData.Stiff = TPoint<long>(1, 1);
    hero->wallets[1]->SwapItem(2, Goods(armor), WalletSynch_Notify);
    EXPECT_EQ(TPoint<long>(1, 1), hero->equipBattleData.Stiff);
    EXPECT_STREQ("act/hero.tpxml", shape->get_SpriteFile().c_str());

    // Without a role record the shape keeps what it has.
    hero->attribute = nullptr;
    equipment.SwapItem(2, Goods(plainArmor), WalletSynch_Silent);
    EXPECT_STREQ("act/hero.tpxml", shape->get_SpriteFile().c_str());
    EXPECT_EQ(TPoint<long>(7, 0), hero->equipBattleData.PhysicDefence);
}

TEST_F(QMEquipableLook, FinalTeardownClearsTheWalletsAndForgetsTheMaster) {
    EventLog backpack;
    backpack.Attach(*buddy->wallets[1]);
    // The unit drops its own references during the teardown, so this one keeps the wallet alive
    // for the checks on its owner and slots.
    stl::shared_ptr<QMWallet> kept = buddy->wallets[1];
    buddy->OnFinalDestroy();
    EXPECT_FALSE(buddy->get_Master());
    for (unsigned k = 0; k < Tessarine::Wallet_Count; ++k) EXPECT_FALSE(buddy->wallets[k]) << k;
    EXPECT_EQ(Events({Ev(2, 0)}), backpack.events);
    EXPECT_EQ(nullptr, kept->owner);
    EXPECT_EQ(0u, kept->get_SlotCount());
}

TEST_F(QMEquipableLook, AWalletHeldBeyondItsUnitForgetsIt) {
    stl::shared_ptr<QMWallet> kept = buddy->wallets[1];
    // The unit dies here without the test calling OnFinalDestroy. The owner pointer must be
    // cleared on this path too, but the wallet keeps its slots, so the placement below still
    // succeeds.
    buddy.reset();
    EXPECT_EQ(nullptr, kept->owner);
    // Telling the gone unit would be a use after free.
    EXPECT_TRUE(kept->PlaceItem(0, Goods(potion, 2), WalletSynch_Notify));
}

typedef QMEquipableFixture QMEquipablePackets;

// The rows run on one wallet, so a refused packet must leave the 35 slots set by the first. Wallet
// 6, a negative count and 20000 are ignored without an event; 35 and 40 each announce the new
// size.
TEST_F(QMEquipablePackets, QuerySlotResizesTheNamedWallet) {
    EventLog backpack;
    backpack.Attach(*hero->wallets[1]);
    struct Case {
        unsigned char wallet;
        int count;
        unsigned long slotsAfter;
    } cases[] = {{1, 35, 35}, {6, 50, 35}, {1, -3, 35}, {1, 20000, 35}, {1, 40, 40}};
    for (const Case& c : cases) {
        Tessarine::NetPacket_WalletQuerySlot packet(62);
        packet.unitIndex = 0;
        packet.walletNumber = c.wallet;
        packet.slotCount = c.count;
        hero->OnWalletQuerySlot(packet);
        EXPECT_EQ(c.slotsAfter, hero->wallets[1]->get_SlotCount()) << c.count;
    }
    EXPECT_EQ(Events({Ev(0, 35), Ev(0, 40)}), backpack.events);
}

TEST_F(QMEquipablePackets, SlotChangedPlacesOrEmptiesAndAnnounces) {
    EventLog backpack;
    backpack.Attach(*hero->wallets[1]);
    // The packet as the server sends it: wallet byte 0x81 = wallet 1 with goods.
    Tessarine::NetPacket_WalletSlotChanged sent(63);
    sent.walletNumber = 1;
    sent.hasGoods = true;
    sent.stackChange = 3;
    sent.slot = 4;
    sent.goods.itemId = 9301;
    sent.goods.slot = 4;
    sent.goods.count = 12;
    sent.goods.xml = "<g/>";
    Tessarine::NetWriteStream out;
    ASSERT_TRUE(sent.WriteFrame(out));
    // The top bit marks that goods follow and the low bits hold the wallet number. The cast
    // matters where char is signed: the byte then reads as -127 and would not equal 129.
    ASSERT_EQ(static_cast<char>(0x81), out.buffer[5]);
    Tessarine::NetPacket_WalletSlotChanged packet(63);
    Tessarine::NetReadStream in(out.buffer.data(), static_cast<unsigned long>(out.buffer.size()));
    ASSERT_TRUE(packet.ReadStream(in));

    hero->OnWalletSlotChanged(packet);
    stl::shared_ptr<QMGoods> placed = (*hero->wallets[1])[4];
    ASSERT_TRUE(placed);
    EXPECT_EQ(12, placed->stack);
    EXPECT_EQ(1, placed->walletKind);
    // Two events in this order: the slot change, then the notice with the item id above the low 8
    // bits and the stack change in them, here 9301 * 256 + 3 = 2381059.
    EXPECT_EQ(Events({Ev(1, 4), Ev(3, 9301L * 256 + 3)}), backpack.events);

    // No goods: the slot is emptied; no notice without goods.
    backpack.Clear();
    packet.hasGoods = false;
    hero->OnWalletSlotChanged(packet);
    EXPECT_FALSE((*hero->wallets[1])[4]);
    EXPECT_EQ(Events({Ev(1, 4)}), backpack.events);

    // Goods of an unknown item free the slot too.
    hero->wallets[1]->SwapItem(4, Goods(potion, 1), WalletSynch_Silent);
    backpack.Clear();
    packet.hasGoods = true;
    packet.goods.itemId = 9399;
    hero->OnWalletSlotChanged(packet);
    EXPECT_FALSE((*hero->wallets[1])[4]);
    EXPECT_EQ(Events({Ev(1, 4)}), backpack.events);

    // A wallet number above 5 is ignored.
    packet.walletNumber = 7;
    packet.goods.itemId = 9301;
    hero->OnWalletSlotChanged(packet);
    // The log was not cleared after the previous packet, so the unchanged single event proves that
    // wallet 7 added nothing.
    EXPECT_EQ(Events({Ev(1, 4)}), backpack.events);
}

TEST_F(QMEquipablePackets, SlotNumberSetsStacksDeletesAndEmpties) {
    QMWallet& w = *hero->wallets[1];
    w.SwapItem(2, Goods(potion, 4), WalletSynch_Silent);
    w.SwapItem(5, Goods(potion, 4), WalletSynch_Silent);
    EventLog backpack;
    backpack.Attach(w);
    // The rows share one wallet and must keep their order. Slot 2 is restacked and then deleted,
    // slot 3 was never filled, and slot -1 empties the wallet, which by then holds just the stack
    // in slot 5. Only the row that leaves a stack behind sends a notice.
    struct Case {
        const char* what;
        int slot;
        unsigned stack;
        unsigned char change;
        Events events;
    } cases[] = {
        {"a new stack with its notice", 2, 9, 5, {Ev(1, 2), Ev(3, 9301L * 256 + 5)}},
        {"stack 0 deletes the slot", 2, 0, 0, {Ev(1, 2)}},
        {"a free slot: nothing", 3, 7, 2, {}},
        {"the whole wallet", -1, 0, 4, {Ev(1, -1)}},
    };
    for (const Case& c : cases) {
        Tessarine::NetPacket_WalletSlotNumber packet(64);
        packet.walletNumber = 1;
        packet.slot = c.slot;
        packet.stackCount = c.stack;
        packet.stackChange = c.change;
        backpack.Clear();
        hero->OnWalletSlotNumber(packet);
        EXPECT_EQ(c.events, backpack.events) << c.what;
    }
    EXPECT_EQ(0, w.get_NumItemSlot());
}

TEST_F(QMEquipablePackets, SortRemoveAndSynchPages) {
    QMWallet& w = *hero->wallets[1];
    EventLog backpack;
    backpack.Attach(w);

    // 67: one page fills slots silently, then an empty page shows them all.
    Tessarine::NetPacket_WalletSynchClient page(67);
    page.unit = 0;
    // This page carries the complete bit and still announces nothing. The announcement comes with
    // the later page that has no goods, although that one lacks the bit.
    page.wallet = 1 | Tessarine::NetPacket_WalletSynchClient::c_WalletCompleteBit;
    const unsigned slots[] = {6, 1, 9};
    const unsigned stacks[] = {5, 20, 7};
    for (unsigned i = 0; i < 3; ++i) {
        page.goods[i].itemId = 9301;
        page.goods[i].slot = slots[i];
        page.goods[i].count = stacks[i];
        page.goods[i].xml = "<g/>";
    }
    page.goods[2].itemId = 9399;  // no record: skipped, its slot keeps what it holds
    w.SwapItem(9, Goods(potion, 1), WalletSynch_Silent);
    page.count = 3;
    hero->OnWalletSynchClient(page);
    EXPECT_TRUE(backpack.events.empty());
    EXPECT_EQ(5, w[6]->stack);
    EXPECT_EQ(20, w[1]->stack);
    ASSERT_TRUE(w[9]);
    EXPECT_EQ(1, w[9]->stack);
    // Removes the planted stack so that the sort below sees just the stacks of 20 and 5.
    w.DelSlot(9, WalletSynch_Silent);
    backpack.Clear();
    Tessarine::NetPacket_WalletSynchClient last(67);
    last.wallet = 1;
    hero->OnWalletSynchClient(last);
    EXPECT_EQ(Events({Ev(1, -1)}), backpack.events);

    // 65: the value names the wallet.
    backpack.Clear();
    Tessarine::NetPacket_Int sort(65);
    sort.n1 = 1;
    hero->OnWalletSortAndMerge(sort);
    EXPECT_EQ(Events({Ev(1, -1)}), backpack.events);
    // The larger stack comes first. The 5 cannot join it because 20 is the potion's limit.
    EXPECT_EQ(20, w[0]->stack);
    EXPECT_EQ(5, w[1]->stack);
    sort.n1 = -1;
    hero->OnWalletSortAndMerge(sort);
    sort.n1 = 9;
    hero->OnWalletSortAndMerge(sort);
    // Neither -1 nor 9 names a wallet, so the count stays at the one event of the valid sort.
    EXPECT_EQ(1u, backpack.events.size());

    // 66: the low 7 bits name the wallet.
    backpack.Clear();
    Tessarine::NetPacket_WalletRemoveSlot remove(66);
    remove.walletNumber = 0x81;
    remove.slot = 0;
    hero->OnWalletRemoveSlot(remove);
    // Removing slot 0 closes the gap: the 5 moves down from slot 1. Several slots can change that
    // way, which fits the event for the whole wallet.
    EXPECT_EQ(5, w[0]->stack);
    EXPECT_FALSE(w[1]);
    EXPECT_EQ(Events({Ev(1, -1)}), backpack.events);
}

TEST_F(QMEquipablePackets, APageNeverReadsPastItsSixteenRecords) {
    QMWallet& w = *hero->wallets[1];
    Tessarine::NetPacket_WalletSynchClient page(67);
    page.wallet = 1;
    for (unsigned i = 0; i < Tessarine::NetPacket_WalletSynchClient::c_MaxGoods; ++i) {
        page.goods[i].itemId = 9301;
        page.goods[i].slot = i;
        page.goods[i].count = i + 1;
    }
    // Claims more records than the array of 16 holds. The handler must stop at 16, and each stack
    // of i + 1 shows that its record landed in its own slot.
    page.count = 40;
    hero->OnWalletSynchClient(page);
    EXPECT_EQ(16, w.get_NumItemSlot());
    EXPECT_EQ(16, w[15]->stack);
}

}  // namespace qmequipableunit_test
