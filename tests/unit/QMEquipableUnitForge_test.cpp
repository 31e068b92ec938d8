// Forging, magic-equipment stars and ranks, gem composing, inlaying, holes,
// advancing and bag slots: the refusals (toasts and purchase boxes), the
// bytes sent, the bag's confirmation boxes and the forge screen's red dots.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "net/NetPacket.h"
#include "net/NetStream.h"
#include "net/packets/WalletPackets.h"
#include "subject/QMHomeSubject.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMEquipableUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace qmequipableunitforge_test {

using capturing_app_support::Bytes;
using goods_test_support::GuidOfId;
using Tessarine::ItemAttribute;
using Tessarine::MessageLayer;
using Tessarine::QMGoods;
using Tessarine::QMHeroUnit;
using Tessarine::QMWallet;
using Tessarine::theAtt;

// Expected packets go through the same framing helper throughout, so a test compares whole frames
// byte for byte with what the application captured.
Bytes FrameOf(Tessarine::NetPacket& packet) { return test_support::PacketFrame(packet); }

// Packet 240 accompanies some requests as a second frame. The tests expect 10, 0, 0 after an
// advance, 10, 1, 0 after an inlay, 10, 2, 0 after a dug hole and 10, 4, 0 after a gem is taken
// out.
Bytes LogFrame(int a, int b, int c) {
    Tessarine::NetPacket_IntIntInt log(240);
    log.n1 = a;
    log.n2 = b;
    log.n3 = c;
    return FrameOf(log);
}

Bytes IntIntFrame(unsigned short id, int a, int b) { return test_support::IntIntPacketFrame(id, a, b); }

// Packet 73 serves both directions: mode 1 puts a gem in and mode 0 takes one out. The last number
// changes meaning with the mode: it is the gem's slot in wallet 4 when inlaying, and the index of
// the hole when taking out.
Bytes InlayFrame(unsigned char mode, unsigned equipSlot, unsigned second) {
    Tessarine::NetPacket_InalyGem packet(73);
    packet.unitIndex = 0;
    packet.mode = mode;
    packet.equipSlot = equipSlot;
    packet.secondSlot = second;
    return FrameOf(packet);
}

// The count is fixed at 5 because that is the one step size the tests see sent; a request for 4
// slots sends nothing.
Bytes BackpackFrame() {
    Tessarine::NetPacket_Int packet(81);
    packet.n1 = 5;
    return FrameOf(packet);
}

// Wraps a raw table item by assignment, so that it can be stored in a piece's gem list. An empty
// REF in that list stands for an open hole.
REF<ItemAttribute> Ref(ItemAttribute* item) {
    REF<ItemAttribute> ref;
    ref = item;
    return ref;
}

// A level-30 hero (not the lead hero) with the six wallets, the application capturing
// frames, a running scene for toasts and boxes, and the forge, gem, advance,
// VIP and bag-price tables emptied for each test (put back afterwards).
class Forge : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        // A fatal assertion inside Start leaves just that helper. The wrapper makes SetUp stop as
        // well, instead of going on without a working application.
        ASSERT_NO_FATAL_FAILURE(Start("unit_forge"));
        cocos2d::CCClock::useSteppedTime(goods_test_support::NextClockStart());
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        // runWithScene merely queues the scene. One pass of the main loop makes it the running
        // scene, which Box() searches for open boxes.
        director->mainLoop();
        // These four tables are global and the tests overwrite them freely, so copies are kept
        // here for TearDown to write back.
        savedGolds = theAtt.itemForgeGolds;
        savedAdvances = theAtt.itemAdvances;
        savedCompose = theAtt.gemComposeUses;
        savedBagPrices = theAtt.unlockBagSlot;
        theAtt.itemForgeGolds.clear();
        theAtt.itemAdvances.clear();
        theAtt.gemComposeUses.clear();
        theAtt.unlockBagSlot.clear();
        theAtt.itemForgeBySlot.clear();
        theAtt.magicEquipForgeBySlot.clear();

        hero = QMHeroUnit::make();
        REF<Tessarine::RoleAttribute> role;
        role.CreateInstance(Tessarine::_Ctor());
        // Level 30 is the bound the cases work against: a next item that requires 25 passes, and
        // one that requires 31 is refused.
        role->Level = 30;
        hero->attribute = role;
        // The tests wear pieces in wallet 0, keep materials in wallet 1, gems in wallet 4 and
        // spare magic pieces in wallet 5. Wallet 0 has 11 slots, so slot 99 lies outside it.
        // Wallet 1 starts at 20 slots, the smallest size the bag price list covers.
        const unsigned long sizes[Tessarine::Wallet_Count] = {11, 20, 8, 8, 60, 50};
        for (unsigned k = 0; k < Tessarine::Wallet_Count; ++k) {
            // Each wallet gets a raw pointer to its hero while the hero holds the wallet by shared
            // pointer, so the wallets add no reference that would keep the hero alive.
            hero->wallets[k] = stl::shared_ptr<QMWallet>::make(hero.get(), static_cast<Tessarine::WalletClassify>(k));
            hero->wallets[k]->ResizeSlot(sizes[k], Tessarine::WalletSynch_Silent);
        }
        // Throws away whatever was captured during the setup, so the first TakeFrames in a test
        // returns the frames of that test's own requests.
        TakeFrames();
    }

    void TearDown() override {
        // A test may end with a box still open. It is removed while the director, the hero and the
        // application are all still there.
        if (Box()) Box()->removeFromParentAndCleanup(true);
        // The hero goes before the tables are put back and the application is released, so
        // teardown runs roughly in the reverse order of SetUp.
        hero.reset();
        theAtt.itemForgeGolds = savedGolds;
        theAtt.itemAdvances = savedAdvances;
        theAtt.gemComposeUses = savedCompose;
        theAtt.unlockBagSlot = savedBagPrices;
        ReleaseApp();
        Stop();
        HeroFixture::TearDown();
    }

    // Sets balances and does not add to them: a table row with 99 copper must come out short of
    // 100 even though earlier rows gave 100. Leaving out the third amount sets the magic-equipment
    // currency to 0.
    void Money(int copper, int gold, int magic = 0) {
        hero->ChgCurrency(Tessarine::MoneyClassify_Copper, copper, false, false, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, gold, false, false, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_MagicEquip, magic, false, false, false, false);
    }
    // Replaces whatever the slot held, which lets the table loops put a fresh piece in the same
    // slot for each row.
    void Put(unsigned wallet, unsigned slot, const stl::shared_ptr<QMGoods>& goods) {
        hero->wallets[wallet]->SwapItem(slot, goods, Tessarine::WalletSynch_Silent);
    }
    stl::shared_ptr<QMGoods> Piece(ItemAttribute* item, unsigned forgeLevel) {
        stl::shared_ptr<QMGoods> goods = Goods(item);
        goods->forgeLevel = forgeLevel;
        return goods;
    }

    // Looks at the direct children of the running scene and gives back the last message box among
    // them, since the loop does not stop at the first. The result is null without a running scene,
    // without a child list or without a box.
    static MessageLayer* Box() {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        if (!running || !running->getChildren()) return nullptr;
        MessageLayer* found = nullptr;
        cocos2d::CCArray* children = running->getChildren();
        for (unsigned i = 0; i < children->count(); ++i)
            if (MessageLayer* box = dynamic_cast<MessageLayer*>(children->objectAtIndex(i))) found = box;
        return found;
    }
    // The open box's text, and the box closed without an answer; empty when
    // no box is open.
    static std::string TakeBox() {
        MessageLayer* box = Box();
        if (!box) return "";
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(MessageLayer::kTagContent));
        // The text is copied before the box is removed, because the label belongs to the box and
        // may be destroyed with it. The placeholder keeps a box without a readable label apart
        // from the empty string that means no box.
        const std::string text = label && label->getString() ? label->getString() : "(no text)";
        box->removeFromParentAndCleanup(true);
        return text;
    }
    // The remembered answer to the gold box for bag slots, read from the profile. It is empty
    // until the box is closed with both the confirm and the switch-off bits, and then it is "1".
    std::string Affirm() { return App()->getProfile().FindAttribValueEx("Affirm/wallet/backpackadd").c_str(); }

    stl::shared_ptr<QMHeroUnit> hero;
    std::vector<Tessarine::ItemForgeGoldAttribute> savedGolds;
    std::vector<Tessarine::ItemAdvanced> savedAdvances;
    std::vector<Tessarine::BaoShiComposeUse> savedCompose;
    std::vector<int> savedBagPrices;
};

// ---- forging an ordinary piece ----

TEST_F(Forge, ForgingRefusesInOrderAndWaitsForTheForgeStones) {
    // The sword's item slot is 1 but it is worn in wallet slot 2. Forge rows are looked up by the
    // item slot, while the advance rows below carry the wallet slot.
    ItemAttribute* sword = AddEquipment(9501, 1, 10);
    // Forge level 4 of an item level 10 piece in item slot 1: 100 copper.
    theAtt.itemForgeBySlot[1] = {Tessarine::ItemForgeAttribute{1, 4, 3, 100, 10, 0}};
    // Each row is built to pass the earlier checks and stop at one of them, which pins their
    // order. A row with neither toast nor box is a silent refusal. The missing stones come last,
    // so a row that reaches that toast has passed the level, advance and price checks.
    struct Case {
        const char* what;
        unsigned slot;
        unsigned forgeLevel;
        int unitLevel;
        unsigned needForge;
        unsigned useGold;
        int goldCost;
        int copper;
        int gold;
        const char* toast;
        const char* box;
    } cases[] = {
        {"empty slot", 99, 4, 30, 5, 0, 0, 100, 0, "没有装备不能进行强化", ""},
        {"magic slot", 7, 4, 30, 5, 0, 0, 100, 0, "", ""},
        {"no row for the level", 2, 3, 30, 5, 0, 0, 100, 0, "强化等级已达到最大", ""},
        {"unit level reached", 2, 4, 4, 5, 0, 0, 100, 0, "强化等级不能超过角色等级", ""},
        {"advance first", 2, 4, 30, 4, 0, 0, 100, 0, "进阶以后才能继续强化", ""},
        {"gold short", 2, 4, 30, 5, 1, 7, 100, 6, "", "元宝不足"},
        {"a gold price of 0 asks for copper only", 2, 4, 30, 5, 1, 0, 100, 0, "你的强化石不足", ""},
        {"copper short", 2, 4, 30, 5, 0, 0, 99, 0, "", "铜币不足"},
        {"gold enough", 2, 4, 30, 5, 1, 7, 100, 7, "你的强化石不足", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the piece left by the row before, so that the "empty slot" and "magic slot" rows
        // are not affected by it.
        hero->wallets[0]->DelAllItem(Tessarine::WalletSynch_Silent);
        // Slot 99 cannot hold a piece, so nothing is put there, but the request below is still
        // made with 99.
        if (c.slot < 11) Put(0, c.slot, Piece(sword, c.forgeLevel));
        hero->attribute->Level = c.unitLevel;
        // The third value is the forge level at which the piece has to advance before it can be
        // forged further. A level 4 piece is stopped when it is 4 and passes when it is 5.
        theAtt.itemAdvances = {Tessarine::ItemAdvanced{c.slot, 11, c.needForge, 0, {}, 0, 0, 0}};
        // The gold row is read at the forge row's level (4), clamped.
        theAtt.itemForgeGolds = {{0, 0}, {c.goldCost, 1}};
        // The purse is set to the exact price or one short of it: 100 copper passes and 99 does
        // not, and with a gold price of 7, 7 passes and 6 does not.
        Money(c.copper, c.gold);
        // The forge stones live in the home, which this hero has not.
        EXPECT_FALSE(hero->Wallet_ForgeGoods(c.slot, Tessarine::WalletSynch_Silent, c.useGold));
        // Taking the toast, the box and the frames also empties them, so each row starts without
        // leftovers from the previous one.
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_EQ(TakeBox(), c.box);
        EXPECT_TRUE(TakeFrames().empty());
    }
}

// With a home (where the forge stones are kept) the forge goes out and its notice shows.
TEST_F(Forge, WithAHomeTheForgeIsSentAndItsNoticeShows) {
    ItemAttribute* sword = AddEquipment(9501, 1, 10);
    theAtt.itemForgeBySlot[1] = {Tessarine::ItemForgeAttribute{1, 4, 3, 100, 10, 0}};
    stl::shared_ptr<Tessarine::QMHomeSubject> home = stl::shared_ptr<Tessarine::QMHomeSubject>::make();
    // ASSERT rather than EXPECT: without a working home the request would stop at the missing
    // stones and the checks below would say nothing.
    ASSERT_TRUE(home->Initialize(hero.get(), 1u << 7, nullptr));
    hero->homeSubject = home;
    Put(0, 2, Piece(sword, 4));
    hero->attribute->Level = 30;
    theAtt.itemAdvances = {Tessarine::ItemAdvanced{2, 11, 5, 0, {}, 0, 0, 0}};
    // There are two rows, so the forge level 4 is clamped to the second one and the gold price is
    // 7, which the purse set below meets exactly.
    theAtt.itemForgeGolds = {{0, 0}, {7, 1}};
    Money(100, 7);
    EXPECT_TRUE(hero->IsShowForgeNotify());
    EXPECT_TRUE(hero->Wallet_ForgeGoods(2, Tessarine::WalletSynch_Silent, 1));
    // The forge request is packet 69 with operation 6. The wallet slot goes in slot, and the
    // use-gold argument of the call goes in parameter.
    Tessarine::NetPacket_WalletUseGoods forge(69);
    forge.unitIndex = static_cast<unsigned char>(hero->unitIndex);
    forge.operation = 6;
    forge.slot = 2;
    forge.parameter = 1;
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{FrameOf(forge)});
    EXPECT_EQ(TakeToast(), "");
    // Drops the hero's reference to the home; the local pointer still keeps the object alive. The
    // notice must go out because the hero can no longer reach the home.
    hero->homeSubject.reset();
    EXPECT_FALSE(hero->IsShowForgeNotify());
}

// ---- magic equipment ----

class MagicForge : public Forge {
protected:
    void SetUp() override {
        Forge::SetUp();
        // Both items belong to item slot 20. GuidForge of the first names the second as the result
        // of a rank-up, and the second's RequireLevel is then compared with the unit's level.
        magic = AddEquipment(9510, 20, 1);
        next = AddEquipment(9511, 20, 2);
        next->RequireLevel = 25;
        magic->GuidForge = GuidOfId(9511);
        // Twelve steps: rank-ups cost 30 gold or 40 of currency 2, star-ups 5 gold.
        std::vector<Tessarine::MagicEquipForgeAttribute> steps(12);
        for (Tessarine::MagicEquipForgeAttribute& s : steps) {
            s.slot = 20;
            s.value1 = 30;
            s.value2 = 5;
            s.value3 = 40;
        }
        // Twelve rows cover forge levels 0 to 11. The cases fit six levels to a rank, with the
        // star starting over in each: levels 5 and 11 both count as star 5. Level 10 has no
        // further rank to reach, and level 12 lies past the last row.
        theAtt.magicEquipForgeBySlot[20] = steps;
        // One VIP row with both gold rights on is the default. The tests switch a right off, or
        // clear the rows, to provoke the VIP refusal.
        theAtt.vipCapabilities.assign(1, Tessarine::VipCapability());
        theAtt.vipCapabilities[0].magicEquipGoldRank = true;
        theAtt.vipCapabilities[0].magicEquipGoldStar = true;
    }
    ItemAttribute* magic = nullptr;
    ItemAttribute* next = nullptr;
};

TEST_F(MagicForge, RankUpNeedsStarThreeAndTheNextItem) {
    // Stars are read from the forge level, so 2 is too low and 3 is enough. The payment is either
    // 40 of currency 2 or 30 gold, and each is tried at the exact price and one below it.
    struct Case {
        const char* what;
        unsigned forgeLevel;
        bool useGold;
        int gold;
        int magicCoin;
        unsigned requireLevel;
        bool vip;
        bool ok;
        const char* toast;
        const char* box;
    } cases[] = {
        {"star 2", 2, false, 0, 40, 25, true, false, "需要至少3星才能升阶至下个等级", ""},
        {"star 3", 3, false, 0, 40, 25, true, true, "", ""},
        {"star 3, currency 2 short", 3, false, 0, 39, 25, true, false, "你的鬼灵晶不足", ""},
        {"next item above the unit's level", 3, false, 0, 40, 31, true, false, "装备需求等级将超过角色等级", ""},
        {"gold", 3, true, 30, 0, 25, true, true, "", ""},
        {"gold short", 3, true, 29, 0, 25, true, false, "", "元宝不足"},
        {"VIP row without the right", 3, true, 30, 0, 25, false, false, "你的VIP等级不足", ""},
        {"past the last step", 10, false, 0, 40, 25, true, false, "阶等已达到最大", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(0, 7, Piece(magic, c.forgeLevel));
        // The next item is shared by the rows, so its required level is written again for each of
        // them. The same holds for the VIP right below.
        next->RequireLevel = c.requireLevel;
        theAtt.vipCapabilities[0].magicEquipGoldRank = c.vip;
        Money(0, c.gold, c.magicCoin);
        EXPECT_EQ(hero->Wallet_ForgeMagicEquip(7, true, c.useGold, Tessarine::WalletSynch_Silent), c.ok);
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_EQ(TakeBox(), c.box);
        // Stays empty for a refused row, so the comparison at the end also proves that a refusal
        // sends nothing.
        std::vector<Bytes> expected;
        if (c.ok) {
            Tessarine::NetPacket_ForgeMagicEquip packet(75);
            packet.unitIndex = 0;
            // flag1 is 1 for a rank-up, and flag2 tells whether gold is the payment.
            packet.flag1 = 1;
            packet.flag2 = c.useGold ? 1 : 0;
            packet.slot = 7;
            expected.push_back(FrameOf(packet));
        }
        EXPECT_EQ(TakeFrames(), expected);
    }
    // The screen may test the right alone, without the price.
    Put(0, 7, Piece(magic, 3));
    // With an empty purse the test still passes, because its last argument turns the price check
    // off. The last table row left the gold right on and the required level at 25, and this check
    // relies on both.
    Money(0, 0);
    EXPECT_TRUE(hero->Wallet_TestForgeMagicEquip(7, true, true, false));
    // No VIP rows at all: no right.
    theAtt.vipCapabilities.clear();
    EXPECT_FALSE(hero->Wallet_TestForgeMagicEquip(7, true, true, false));
    EXPECT_EQ(TakeToast(), "你的VIP等级不足");
    // Magic equipment is never below slot 7.
    Put(0, 6, Piece(magic, 3));
    // No toast appears even though the purse is empty and the price is to be tested, so the slot
    // is checked before the payment.
    EXPECT_FALSE(hero->Wallet_TestForgeMagicEquip(6, true, false, true));
    EXPECT_EQ(TakeToast(), "");
}

TEST_F(MagicForge, StarUpStopsAtFiveAndConsumesALowerPieceOfTheSameItem) {
    // Same item slot and same item level as the worn piece but a different item, which shows that
    // the consumed piece is matched by its item and not by its slot.
    ItemAttribute* other = AddEquipment(9512, 20, 1);
    // The worn piece is at the row's forgeLevel and the bag is filled from slot 0. In the accepted
    // row the worn piece is level 3: the level 4 piece is passed over as too high, the other item
    // does not match, and the level 3 piece serves.
    struct Case {
        const char* what;
        unsigned forgeLevel;
        std::vector<std::pair<ItemAttribute*, unsigned>> bag;
        bool ok;
        const char* toast;
    } cases[] = {
        {"star 5", 5, {{magic, 0}}, false, "星等已达到最大"},
        {"star 11 is star 5 too", 11, {{magic, 0}}, false, "星等已达到最大"},
        {"only higher pieces", 3, {{magic, 4}}, false, "没有找到升星辅鬼器"},
        {"only another item", 3, {{other, 0}}, false, "没有找到升星辅鬼器"},
        {"a higher one, then an equal one", 3, {{magic, 4}, {other, 0}, {magic, 3}}, true, ""},
        {"past the last step", 12, {{magic, 0}}, false, "星等已达到最大"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pieces left from the row before could satisfy the search, so the bag is emptied first.
        hero->wallets[5]->DelAllItem(Tessarine::WalletSynch_Silent);
        for (size_t i = 0; i < c.bag.size(); ++i) Put(5, static_cast<unsigned>(i), Piece(c.bag[i].first, c.bag[i].second));
        Put(0, 8, Piece(magic, c.forgeLevel));
        EXPECT_EQ(hero->Wallet_ForgeMagicEquip(8, false, false, Tessarine::WalletSynch_Silent), c.ok);
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_EQ(TakeFrames().size(), c.ok ? 1u : 0u);
    }
    // With gold: the star price, behind the VIP right.
    Put(0, 8, Piece(magic, 3));
    // The star price is 5 gold: 4 opens the purchase box and 5 passes. The last row left a level 0
    // piece of the same item in the bag, so a missing piece cannot be what refuses here.
    Money(0, 4);
    EXPECT_FALSE(hero->Wallet_TestForgeMagicEquip(8, false, true, true));
    EXPECT_EQ(TakeBox(), "元宝不足");
    Money(0, 5);
    EXPECT_TRUE(hero->Wallet_TestForgeMagicEquip(8, false, true, true));
    // Nothing but the right changes after the passing check above, so the refusal can come from
    // nowhere else.
    theAtt.vipCapabilities[0].magicEquipGoldStar = false;
    EXPECT_FALSE(hero->Wallet_TestForgeMagicEquip(8, false, true, true));
    EXPECT_EQ(TakeToast(), "你的VIP等级不足");
}

// ---- gems in the gem bag ----

class Gems : public Forge {
protected:
    void SetUp() override {
        Forge::SetUp();
        gem = AddGem(9520, 1, 1);
        higher = AddGem(9521, 1, 2);
        // Stacks hold at most 5, which is why seven gems take two slots and why room in a partly
        // filled stack matters in the tests below.
        for (ItemAttribute* g : {gem, higher}) {
            g->StackEnable = true;
            g->MaxStackDurable = 5;
        }
        // Names the next gem as the result of composing. Composing is refused with the
        // highest-level toast once this link is cleared.
        gem->GuidForge = GuidOfId(9521);
        // Row 1 (gem level 1): 10 copper and 1 gold a compose.
        theAtt.gemComposeUses = {{0, 0, 0}, {1, 10, 1}};
        // Seven gems in two stacks.
        Put(4, 0, Goods(gem, 5));
        Put(4, 1, Goods(gem, 2));
    }
    ItemAttribute* gem = nullptr;
    ItemAttribute* higher = nullptr;
};

TEST_F(Gems, ThreeComposesNeedSixGemsRoomAndThePrice) {
    // One compose uses two gems, 10 copper and 1 gold. Three therefore need 6 gems, 30 copper and
    // 3 gold, and four need 8 gems, one more than the bag has.
    struct Case {
        const char* what;
        unsigned count;
        int copper;
        int gold;
        bool ok;
        const char* toast;
        const char* box;
    } cases[] = {
        {"6 of 7 gems over two stacks", 3, 30, 3, true, "", ""},
        {"8 of 7 gems", 4, 40, 4, false, "宝石数量不足", ""},
        {"copper short", 3, 29, 3, false, "", "铜币不足"},
        {"gold short", 3, 30, 2, false, "", "元宝不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Money(c.copper, c.gold);
        EXPECT_EQ(hero->Wallet_ComposeGems(9520, c.count, Tessarine::WalletSynch_Silent), c.ok);
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_EQ(TakeBox(), c.box);
        // The one accepted row asks for 3 composes, so the expected packet can carry that number
        // directly, after the id of the gem.
        EXPECT_EQ(TakeFrames(), c.ok ? std::vector<Bytes>{IntIntFrame(72, 9520, 3)} : std::vector<Bytes>());
    }
    // Three composes at 1e9 copper each are far beyond the purse, not a
    // wrapped-around negative price.
    theAtt.gemComposeUses[1].copperCost = 1000000000;
    // With the gold price at 0 only copper can refuse. 3 times 1000000000 is 3000000000, above the
    // 32-bit signed limit of 2147483647; wrapped it would be -1294967296, which any purse could
    // pay.
    theAtt.gemComposeUses[1].goldCost = 0;
    Money(1000000000, 0);
    EXPECT_FALSE(hero->Wallet_TestComposeGems(9520, 3));
    EXPECT_EQ(TakeBox(), "铜币不足");
    // A count whose gems cannot exist.
    EXPECT_FALSE(hero->Wallet_TestComposeGems(9520, 0x80000000u));
    // 0x80000000 composes need two gems each, 4294967296 in all, which is 0 in 32-bit arithmetic.
    // The toast shows that the need is not taken for zero gems.
    EXPECT_EQ(TakeToast(), "宝石数量不足");
}

TEST_F(Gems, ComposingNeedsANextGemAndRoomForIt) {
    // More than enough for one compose, so the price plays no part in the refusals below.
    Money(1000, 100);
    // The bag's only slots are full: the composed gems have nowhere to go.
    hero->wallets[4]->ResizeSlot(2, Tessarine::WalletSynch_Silent);
    // Room is judged with the bag as it stands: the slot that using up the stack of two would free
    // does not count.
    EXPECT_FALSE(hero->Wallet_TestComposeGems(9520, 1));
    EXPECT_EQ(TakeToast(), "宝石背包空间不足");
    // The bag is still full here, yet the toast is about the highest level, so the check for a
    // next gem comes before the check for room.
    gem->GuidForge = _GUID();
    EXPECT_FALSE(hero->Wallet_TestComposeGems(9520, 1));
    EXPECT_EQ(TakeToast(), "宝石已达到最大等级");
    // No such gem in the bag: silent.
    EXPECT_FALSE(hero->Wallet_TestComposeGems(9521, 1));
    EXPECT_EQ(TakeToast(), "");
}

TEST_F(Gems, ComposeMaxNumIsLimitedByGemsRoomCopperAndGold) {
    // The result is the smallest of four limits: gems divided by 2, room for the next gem, copper
    // divided by 10 and gold divided by 1. Seven gems give 3, and 25 copper gives 2. With three
    // slots and 4 next gems in the last one, a single place is left in that stack of 5.
    struct Case {
        const char* what;
        unsigned bagSlots;
        int higherStack;  // a stack of the next gem in slot 2; 0 none
        int copper;
        int gold;
        int expected;
    } cases[] = {
        {"7 gems give 3", 60, 0, 1000, 100, 3},
        {"copper for 2", 60, 0, 25, 100, 2},
        {"gold for 1", 60, 0, 1000, 1, 1},
        {"room for 1 in the next gem's stack", 3, 4, 1000, 100, 1},
        {"no room for even one", 3, 5, 1000, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resizing comes first so that slot 2 exists, then the stack from the previous row is
        // removed. The seven gems stay in slots 0 and 1 throughout, since asking for the maximum
        // uses none up.
        hero->wallets[4]->ResizeSlot(c.bagSlots, Tessarine::WalletSynch_Silent);
        hero->wallets[4]->DelSlot(2, Tessarine::WalletSynch_Silent);
        if (c.higherStack > 0) Put(4, 2, Goods(higher, c.higherStack));
        Money(c.copper, c.gold);
        EXPECT_EQ(hero->getComposeMaxNum(9520), c.expected);
    }
    EXPECT_EQ(hero->getComposeMaxNum(9599), 0) << "no such item";
    // Emptying slot 0 leaves room in the bag, so the single gem left in slot 1 is what limits the
    // result: 1 divided by 2 is 0.
    hero->wallets[4]->DelSlot(0, Tessarine::WalletSynch_Silent);
    hero->wallets[4]->SetItemStackDurable(1, 1);
    EXPECT_EQ(hero->getComposeMaxNum(9520), 0) << "one gem";
    theAtt.gemComposeUses.clear();
    Put(4, 0, Goods(gem, 5));
    EXPECT_EQ(hero->getComposeMaxNum(9520), 0) << "no price rows";
}

// ---- gems in a piece ----

class Inlay : public Forge {
protected:
    void SetUp() override {
        Forge::SetUp();
        piece = AddEquipment(9530, 2, 10);
        // The most holes this piece can have. How many are open or filled is decided by each
        // goods' own gem list.
        piece->InlaySlotCount = 3;
        kind2 = AddGem(9531, 2, 1);
        // The kind 2 gem can be composed into top, which has no next gem set here and so stands
        // for a gem at its highest level.
        kind2->GuidForge = GuidOfId(9532);
        top = AddGem(9532, 2, 2);
        kind3 = AddGem(9533, 3, 1);
        // A single row, which prices the level 1 gems as well: composing costs 10 copper and 2
        // gold.
        theAtt.gemComposeUses = {{0, 10, 2}};
    }
    // The piece in wallet 0 slot 2 with these holes (null: open).
    void Holes(const std::vector<ItemAttribute*>& holes) {
        // A fresh piece for each call, with its list cleared before filling, so the holes are
        // exactly those passed in. The length of the list is the number of holes already dug.
        stl::shared_ptr<QMGoods> goods = Piece(piece, 0);
        goods->gems.clear();
        for (ItemAttribute* g : holes) goods->gems.push_back(g ? Ref(g) : REF<ItemAttribute>());
        Put(0, 2, goods);
    }
    ItemAttribute* piece = nullptr;
    ItemAttribute* kind2 = nullptr;
    ItemAttribute* top = nullptr;
    ItemAttribute* kind3 = nullptr;
};

TEST_F(Inlay, ASecondGemOfAKindIsRefusedEvenWithAnOpenHole) {
    Put(4, 0, Goods(kind2));
    Put(4, 1, Goods(kind3));
    // The gem from slot 1 is kind 3, so the "every hole filled" row cannot be refused for its
    // kind. That piece could take a third hole, but a hole that has not been dug yet does not
    // count as a free place.
    struct Case {
        const char* what;
        std::vector<ItemAttribute*> holes;
        unsigned gemSlot;
        bool ok;
        const char* toast;
    } cases[] = {
        {"kind 2 next to kind 2", {kind2, nullptr}, 0, false, "装备上已镶嵌了同类别的宝石"},
        {"kind 3 next to kind 2", {kind2, nullptr}, 1, true, ""},
        {"every hole filled", {kind2, kind2}, 1, false, "装备上已没有可镶嵌的位置"},
        {"no holes", {}, 1, false, "装备上已没有可镶嵌的位置"},
        {"no gem in the slot", {nullptr}, 5, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Holes(c.holes);
        EXPECT_EQ(hero->Wallet_InlayGem(2, c.gemSlot, Tessarine::WalletSynch_Silent), c.ok);
        EXPECT_EQ(TakeToast(), c.toast);
        // An accepted inlay sends two frames in this order, the request and then the log packet.
        EXPECT_EQ(TakeFrames(), c.ok ? (std::vector<Bytes>{InlayFrame(1, 2, c.gemSlot), LogFrame(10, 1, 0)})
                                     : std::vector<Bytes>());
    }
    // Ordinary pieces only.
    Holes({nullptr});
    // Slot 7 gets an open hole, and a gem is ready in slot 1 of the gem bag, so the slot itself is
    // the reason for the refusal.
    Put(0, 7, Piece(piece, 0));
    (*hero->wallets[0])[7]->gems.push_back(REF<ItemAttribute>());
    EXPECT_FALSE(hero->Wallet_TestInlayGem(7, 1));
}

TEST_F(Inlay, TakingOutNeedsAFilledHoleAndRoomInTheGemBag) {
    Holes({kind2, nullptr});
    EXPECT_FALSE(hero->Wallet_DismountGem(2, 1, Tessarine::WalletSynch_Silent)) << "open hole";
    EXPECT_FALSE(hero->Wallet_DismountGem(2, 2, Tessarine::WalletSynch_Silent)) << "no such hole";
    EXPECT_EQ(TakeToast(), "");
    // The second number of the frame is the hole, 0, and not a slot of the gem bag.
    EXPECT_TRUE(hero->Wallet_DismountGem(2, 0, Tessarine::WalletSynch_Silent));
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{InlayFrame(0, 2, 0), LogFrame(10, 4, 0)}));
    hero->wallets[4]->ResizeSlot(1, Tessarine::WalletSynch_Silent);
    Put(4, 0, Goods(kind3));
    // The request above left the gem in its hole, so the same call gets as far as the room check.
    // The bag's single slot is taken by a gem of another kind.
    EXPECT_FALSE(hero->Wallet_DismountGem(2, 0, Tessarine::WalletSynch_Silent));
    EXPECT_EQ(TakeToast(), "宝石背包空间不足");
}

TEST_F(Inlay, TheThirdHoleCostsTwentyGold) {
    // The price follows the number of holes already dug, open or filled: with none the hole is
    // free, with two the third costs 20 gold, and with three the piece is at its limit.
    struct Case {
        std::vector<ItemAttribute*> holes;
        int gold;
        bool ok;
        const char* toast;
        const char* box;
    } cases[] = {
        {{nullptr, kind2}, 19, false, "", "元宝不足"},
        {{nullptr, kind2}, 20, true, "", ""},
        {{}, 0, true, "", ""},
        {{nullptr, nullptr, nullptr}, 100, false, "没有可以打孔的位置了", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holes.size());
        Holes(c.holes);
        Money(0, c.gold);
        EXPECT_EQ(hero->Wallet_DigHole(2, Tessarine::WalletSynch_Silent), c.ok);
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_EQ(TakeBox(), c.box);
        // Packet 76 carries the unit index 0 and the wallet slot 2, followed by the log packet.
        EXPECT_EQ(TakeFrames(),
                  c.ok ? (std::vector<Bytes>{IntIntFrame(76, 0, 2), LogFrame(10, 2, 0)}) : std::vector<Bytes>());
    }
    // Without paying the price is not tested.
    Holes({nullptr, kind2});
    Money(0, 0);
    // The same piece would cost 20 gold, but the false argument leaves the price out and asks just
    // whether a hole can be dug.
    EXPECT_TRUE(hero->Wallet_TestDigHole(2, false));
}

TEST_F(Inlay, ComposingInAHoleTakesOneMoreFromTheBag) {
    // Hole 0 holds a gem that can be composed, hole 1 one at its highest level, and hole 2 is
    // open. The gem in the hole counts as one of the two needed.
    Holes({kind2, top, nullptr});
    Money(10, 2);
    // The money is exactly enough but the gem bag is empty, so the refusal is about the second
    // gem.
    EXPECT_FALSE(hero->Wallet_InlayComposeGem(2, 0, Tessarine::WalletSynch_Silent));
    EXPECT_EQ(TakeToast(), "宝石数量不足");
    EXPECT_FALSE(hero->Wallet_InlayComposeGem(2, 2, Tessarine::WalletSynch_Silent)) << "open hole";
    EXPECT_EQ(TakeToast(), "");
    Put(4, 3, Goods(kind2));
    Put(4, 4, Goods(top));
    // A second top gem is in the bag, so the toast cannot be about the number of gems.
    EXPECT_FALSE(hero->Wallet_InlayComposeGem(2, 1, Tessarine::WalletSynch_Silent));
    EXPECT_EQ(TakeToast(), "宝石已达到最大等级");
    EXPECT_TRUE(hero->Wallet_InlayComposeGem(2, 0, Tessarine::WalletSynch_Silent));
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{IntIntFrame(74, 0, 2)});
    Money(9, 2);
    EXPECT_FALSE(hero->Wallet_InlayComposeGem(2, 0, Tessarine::WalletSynch_Silent));
    EXPECT_EQ(TakeBox(), "铜币不足");
    Money(10, 1);
    EXPECT_FALSE(hero->Wallet_InlayComposeGem(2, 0, Tessarine::WalletSynch_Silent));
    EXPECT_EQ(TakeBox(), "元宝不足");
    // Covers the two refusals since the accepted request; a request is not sent before its price
    // has been tested.
    EXPECT_TRUE(TakeFrames().empty());
}

// ---- advancing ----

TEST_F(Forge, AdvanceShortOfMaterialSetsMinus100ThenASuccessResetsIt) {
    ItemAttribute* armour = AddEquipment(9540, 4, 10);
    ItemAttribute* material = AddPotion(9541);
    // For wallet slot 3: forge level 5, two of the material, 100 copper and 50 gold.
    theAtt.itemAdvances = {Tessarine::ItemAdvanced{3, 11, 5, 1, GuidOfId(9541), 2, 100, 50}};
    Put(0, 3, Piece(armour, 5));
    Put(1, 0, Goods(material, 1));
    Money(100, 0);
    // One of the two materials is there and there is no gold either. The silent refusal with -100
    // instead of the money toast shows that the material is checked first.
    EXPECT_FALSE(hero->Wallet_EquipAdvanced(3, Tessarine::Wallet_0, Tessarine::WalletSynch_Silent));
    EXPECT_EQ(hero->advanceRefusal, -100);
    EXPECT_EQ(TakeToast(), "");

    // Fills the same stack to the two pieces needed, and the purse to the exact price.
    hero->wallets[1]->SetItemStackDurable(0, 2);
    Money(100, 50);
    EXPECT_TRUE(hero->Wallet_EquipAdvanced(3, Tessarine::Wallet_0, Tessarine::WalletSynch_Silent));
    EXPECT_EQ(hero->advanceRefusal, 0);
    Tessarine::NetPacket_Advanced packet(77);
    packet.unitIndex = 0;
    packet.walletNumber = 0;
    packet.slot = 3;
    // Request first, log second; the accepted call has also put advanceRefusal back to 0.
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{FrameOf(packet), LogFrame(10, 0, 0)}));

    struct Case {
        const char* what;
        unsigned slot;
        unsigned forgeLevel;
        int copper;
        int gold;
        const char* toast;
    } cases[] = {
        // 100 copper and 50 gold, each tested against its own currency.
        {"100 copper and 50 gold", 3, 5, 100, 50, ""},
        {"99 copper", 3, 5, 99, 50, "进阶的金钱不够"},
        {"49 gold", 3, 5, 100, 49, "进阶的金钱不够"},
        {"copper does not stand in for gold", 3, 5, 1000, 0, "进阶的金钱不够"},
        {"forge level short", 3, 4, 100, 50, "继续强化才能进阶该装备"},
        {"no advance row", 5, 5, 100, 50, "该装备进阶等级已经最大"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set to the missing-material value on purpose, so the 0 expected below proves that the
        // test resets it even when it refuses for another reason.
        hero->advanceRefusal = -100;
        hero->wallets[0]->DelAllItem(Tessarine::WalletSynch_Silent);
        Put(0, c.slot, Piece(armour, c.forgeLevel));
        Money(c.copper, c.gold);
        // An empty toast marks the one row that must pass. The two materials are still in the bag,
        // because the request above did not take them away.
        EXPECT_EQ(hero->Wallet_TestEquipAdvancedGoods(c.slot), c.toast[0] == '\0');
        EXPECT_EQ(hero->advanceRefusal, 0);
        EXPECT_EQ(TakeToast(), c.toast);
    }
}

// ---- backpack slots ----

class Backpack : public Forge {
protected:
    void SetUp() override {
        Forge::SetUp();
        // Sizes 20, 25, ... 95: the first five copper (stored negated), then 10 gold.
        theAtt.unlockBagSlot.assign(16, 10);
        // The row index is the size less 20, divided by 5, so size 20 reads row 0 and size 95
        // reads row 15. A negative row is a copper price, here 500 copper.
        theAtt.unlockBagSlot[0] = -500;
        // Size 25 costs nothing, which lets the press below send without asking.
        theAtt.unlockBagSlot[1] = 0;
    }
    void Size(unsigned long n) { hero->wallets[1]->ResizeSlot(n, Tessarine::WalletSynch_Silent); }
};

TEST_F(Backpack, SizesAndPricesDecideTheTest) {
    // Size 100 is past the largest that can grow, and 22 does not fall on a step of five. The
    // payGold switch affects gold prices alone: with it off, 499 copper is still short of 500.
    struct Case {
        unsigned long size;
        bool payGold;
        int copper;
        int gold;
        bool ok;
        const char* toast;
        const char* box;
    } cases[] = {
        {95, true, 0, 10, true, "", ""},
        {95, true, 0, 9, false, "", "元宝不足"},
        {95, false, 0, 0, true, "", ""},  // a gold price without paying passes
        {100, true, 0, 100, false, "非法开启背包数", ""},
        {22, true, 0, 100, false, "解锁背包花费数据错误", ""},
        {20, false, 499, 0, false, "", "铜币不足"},
        {20, false, 500, 0, true, "", ""},
        {25, true, 0, 0, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Size(c.size);
        Money(c.copper, c.gold);
        EXPECT_EQ(hero->Wallet_TestBackpackAdd(c.payGold), c.ok);
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_EQ(TakeBox(), c.box);
    }
    // A size the price list does not reach.
    theAtt.unlockBagSlot.resize(14);
    // Fourteen rows reach up to size 85, so size 90 would read row 14, just past the end, and gets
    // the price data toast.
    Size(90);
    EXPECT_FALSE(hero->Wallet_TestBackpackAdd(true));
    EXPECT_EQ(TakeToast(), "解锁背包花费数据错误");

    // Only five slots at a time are asked for.
    Size(25);
    hero->SendBackPackAdd(4);
    EXPECT_TRUE(TakeFrames().empty());
    hero->SendBackPackAdd(5);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{BackpackFrame()});
}

TEST_F(Backpack, PressAsksForGoldUnlessTheAnswerWasStored) {
    Money(1000, 100);
    Size(25);
    hero->PressBackPackAdd(5);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{BackpackFrame()}) << "free slots need no box";
    EXPECT_EQ(Box(), nullptr);

    // The answer is a set of bits. The switch-off bit alone neither sends nor stores; the confirm
    // bit sends, and the two together also store "1". That row has to be last, since a stored
    // answer would keep the box from opening in later rows.
    struct Case {
        unsigned answer;
        bool sends;
        const char* stored;
    } cases[] = {
        {0, false, ""},
        {MessageLayer::kResultSwitchOff, false, ""},
        {MessageLayer::kResultFirst, true, ""},
        {MessageLayer::kResultFirst | MessageLayer::kResultSwitchOff, true, "1"},
    };
    // Size 30 reads the third price row, which is 10 gold, the amount shown in the box.
    Size(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        hero->PressBackPackAdd(5);
        ASSERT_NE(Box(), nullptr);
        cocos2d::CCLabelTTF* label =
            dynamic_cast<cocos2d::CCLabelTTF*>(Box()->findPart(MessageLayer::kTagContent));
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label->getString(), "要花费10元宝解锁5个包裹吗?");
        EXPECT_TRUE(TakeFrames().empty()) << "asks first";
        // Answers the box directly, in place of a button press.
        Box()->onCloseMessageBox(c.answer);
        EXPECT_EQ(TakeFrames(), c.sends ? std::vector<Bytes>{BackpackFrame()} : std::vector<Bytes>());
        EXPECT_EQ(Affirm(), c.stored);
    }
    // The stored answer skips the box.
    hero->PressBackPackAdd(5);
    // The profile holds "1" from the last row, so the same press that opened a box before now
    // sends at once.
    EXPECT_EQ(Box(), nullptr);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{BackpackFrame()});
}

TEST_F(Backpack, CopperBoxAndAnswersAfterTheHeroIsGone) {
    Money(1000, 100);
    Size(20);
    hero->PressBackPackAdd(5);
    // Closing the box without an answer must leave no trace, so the next press opens it again.
    EXPECT_EQ(TakeBox(), "要花费500铜币解锁5个包裹吗?");
    hero->PressBackPackAdd(5);
    ASSERT_NE(Box(), nullptr);
    // The same two bits that store the answer for the gold box; here they send the request and
    // nothing more.
    Box()->onCloseMessageBox(MessageLayer::kResultFirst | MessageLayer::kResultSwitchOff);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{BackpackFrame()});
    EXPECT_EQ(Affirm(), "") << "the copper box is never remembered";

    // A box still open when the hero goes away sends nothing.
    for (unsigned long size : {20ul, 30ul}) {
        SCOPED_TRACE(size);
        stl::shared_ptr<QMHeroUnit> gone = QMHeroUnit::make();
        // This hero needs the bag wallet alone. Size 20 opens the copper box and size 30 the gold
        // box, so both kinds of answer are tried after the hero is gone.
        gone->wallets[1] = stl::shared_ptr<QMWallet>::make(gone.get(), Tessarine::Wallet_1);
        gone->wallets[1]->ResizeSlot(size, Tessarine::WalletSynch_Silent);
        gone->ChgCurrency(Tessarine::MoneyClassify_Copper, 1000, false, false, false, false);
        gone->ChgCurrency(Tessarine::MoneyClassify_Gold, 100, false, false, false, false);
        gone->PressBackPackAdd(5);
        ASSERT_NE(Box(), nullptr);
        // Drops the test's reference while the box is still on the scene. The wallet's raw pointer
        // does not keep the hero alive, so the answer below arrives for a hero that no longer
        // exists.
        gone.reset();
        Box()->onCloseMessageBox(MessageLayer::kResultFirst);
        EXPECT_TRUE(TakeFrames().empty());
    }
}

// ---- red dots ----

TEST_F(Forge, RedDots) {
    ItemAttribute* armour = AddEquipment(9550, 4, 10);
    ItemAttribute* gem = AddGem(9551, 1, 1);
    ItemAttribute* material = AddPotion(9552);
    // One piece of the material, 100 copper and 50 gold advance the piece in wallet slot 3 at
    // forge level 5.
    theAtt.itemAdvances = {Tessarine::ItemAdvanced{3, 11, 5, 1, GuidOfId(9552), 1, 100, 50}};
    theAtt.itemForgeBySlot[4] = {Tessarine::ItemForgeAttribute{4, 5, 3, 100, 10, 0}};
    // Slot 0 (the weapon) is empty; the armour in slot 3 can advance.
    Put(0, 3, Piece(armour, 5));
    Put(1, 0, Goods(material, 1));
    // The price is 100 copper and 50 gold. Plenty of one does not make up for the other: 1000
    // copper with 49 gold shows no dot.
    struct Case {
        const char* what;
        int copper;
        int gold;
        bool advance;
    } cases[] = {
        {"copper and gold", 100, 50, true},
        // The notice prices the second amount in gold.
        {"gold short", 1000, 49, false},
        {"copper short", 99, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Money(c.copper, c.gold);
        EXPECT_EQ(hero->IsShowAdvanceNotify(), c.advance);
        // The combined notice follows the advance notice here, because the gem and forge notices
        // have nothing to show.
        EXPECT_EQ(hero->IsShowNotify(), c.advance) << "no gems, no forge stones";
    }
    hero->wallets[1]->DelSlot(0, Tessarine::WalletSynch_Silent);
    // The purse is put back to the full price, so the missing material is the one thing that turns
    // the notice off.
    Money(100, 50);
    EXPECT_FALSE(hero->IsShowAdvanceNotify()) << "material missing";
    // Forging waits for the home's forge stones whatever the level gap.
    EXPECT_FALSE(hero->IsShowForgeNotify());

    // Gems: a gem in the bag and an open hole in slots 0 to 6.
    EXPECT_FALSE(hero->IsShowInlayGemNotify());
    Put(4, 10, Goods(gem));
    EXPECT_FALSE(hero->IsShowInlayGemNotify()) << "no open hole";
    // An open hole, but in the magic-equipment range of slots, so the notice must not count it.
    stl::shared_ptr<QMGoods> magicPiece = Piece(armour, 0);
    magicPiece->gems.push_back(REF<ItemAttribute>());
    Put(0, 7, magicPiece);
    EXPECT_FALSE(hero->IsShowInlayGemNotify()) << "slot 7 does not count";
    (*hero->wallets[0])[3]->gems.push_back(Ref(gem));
    EXPECT_FALSE(hero->IsShowInlayGemNotify()) << "the only hole is filled";
    (*hero->wallets[0])[3]->gems.push_back(REF<ItemAttribute>());
    // The open hole is next to a gem of the same kind, where inlaying would be refused, and the
    // notice shows all the same.
    EXPECT_TRUE(hero->IsShowInlayGemNotify()) << "kinds are not compared";
    // Advancing is still off for want of the material, so the gem notice alone is enough to light
    // the combined one.
    EXPECT_TRUE(hero->IsShowNotify());
}

TEST_F(Forge, EveryRequestIsSilentWithoutItsHero) {
    ItemAttribute* sword = AddEquipment(9560, 1, 10);
    // A plain equipable unit with no hero behind it. It gets just wallets 0 and 1; the requests
    // must return quietly without the others.
    stl::shared_ptr<Tessarine::QMEquipableUnit> orphan = stl::shared_ptr<Tessarine::QMEquipableUnit>::make();
    orphan->wallets[0] = stl::shared_ptr<QMWallet>::make(orphan.get(), Tessarine::Wallet_0);
    orphan->wallets[0]->ResizeSlot(11, Tessarine::WalletSynch_Silent);
    orphan->wallets[1] = stl::shared_ptr<QMWallet>::make(orphan.get(), Tessarine::Wallet_1);
    orphan->wallets[1]->ResizeSlot(20, Tessarine::WalletSynch_Silent);
    orphan->wallets[0]->SwapItem(1, QMGoods::make(sword), Tessarine::WalletSynch_Silent);
    // Makes growing from 20 slots free, so the refusal below cannot come from the price.
    theAtt.unlockBagSlot.assign(1, 0);
    EXPECT_FALSE(orphan->Wallet_ForgeGoods(1, Tessarine::WalletSynch_Silent, 0));
    EXPECT_FALSE(orphan->Wallet_ForgeMagicEquip(7, true, false, Tessarine::WalletSynch_Silent));
    EXPECT_FALSE(orphan->Wallet_ComposeGems(1, 1, Tessarine::WalletSynch_Silent));
    EXPECT_FALSE(orphan->Wallet_DigHole(1, Tessarine::WalletSynch_Silent));
    EXPECT_FALSE(orphan->Wallet_EquipAdvanced(1, Tessarine::Wallet_0, Tessarine::WalletSynch_Silent));
    EXPECT_FALSE(orphan->Wallet_TestBackpackAdd(true));
    orphan->PressBackPackAdd(5);
    EXPECT_EQ(orphan->getComposeMaxNum(1), 0);
    EXPECT_FALSE(orphan->IsShowNotify());
    EXPECT_EQ(TakeToast(), "");
    EXPECT_EQ(Box(), nullptr);
    EXPECT_TRUE(TakeFrames().empty());
}

}  // namespace qmequipableunitforge_test
