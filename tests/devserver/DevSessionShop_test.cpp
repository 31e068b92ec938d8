// The devserver's shops and payments: an NPC shop's rows (83), selling and
// buying back (69, operations 3 and 4), the treasure shop (70, 71, 69
// operation 5), the gold store (374, 377, 378), the VIP gift bags (379), the
// goods bought with real money after the login (380) and a payment made
// outside the game; and shop.xml and the VIP table as the world reads them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevServer.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/StorePackets.h"
#include "net/packets/WalletPackets.h"

namespace devsessionshop_test {

using namespace Tessarine;
using namespace devloop_support;

// The second number packs two fields: the function's position in the low 16 bits and the row in
// the high 16. Position 0 with row 3 gives 0x30000, so a position above 65535 would spill into the
// row.
Bytes ShopRow(uint32_t unit, uint32_t position, uint32_t index) {
    return IntInt(83, static_cast<int>(unit), static_cast<int>(position | (index << 16)));
}

// Builds the slot request that selling, buying back and the treasure shop share; the wallet and
// operation together choose which one is meant. The tests use wallet 1 with 3 to sell, 2 with 4 to
// buy back and 3 with 5 for treasure goods.
Bytes SlotOperation(unsigned char wallet, unsigned char operation, unsigned slot) {
    NetPacket_WalletUseGoods p(69);
    p.walletNumber = wallet;
    p.operation = operation;
    p.slot = slot;
    return FrameOf(p);
}

// Fills in just the goods and the quantity; the result and the two counts in the same packet type
// are read from the answer.
Bytes StoreBuy(unsigned goods, unsigned quantity) {
    NetPacket_StoreBuy p(378);
    p.goodsId = goods;
    p.quantity = quantity;
    return FrameOf(p);
}

// The bag is named by its VIP level, so bagId is an index into the VIP table and not an item id.
Bytes VipGift(unsigned level) {
    NetPacket_VIPStore_Buy p(379);
    p.bagId = level;
    return FrameOf(p);
}

// Takes the text out of a refusal: a single frame 9 whose number is the refused request's id with
// the top bit set, 0x80000053 for request 83. With another number of frames it returns that number
// as text, so the caller's comparison fails with a readable message and frames[0] is not touched
// on an empty answer.
std::string Refusal(const std::vector<Bytes>& frames, unsigned short id) {
    if (frames.size() != 1) return "(" + std::to_string(frames.size()) + " frames)";
    const NetPacket_IntString result = Parse<NetPacket_IntString>(frames[0], 9);
    EXPECT_EQ(static_cast<int>(0x80000000u | id), result.n1);
    return Str(result.str1);
}

// A value (113): its kind word and value.
std::pair<unsigned, int> Value(const Bytes& frame) {
    // In these tests kind 0 is copper and 1 is gold, while 0x10000 marks another group of values:
    // 27 in it is the charged total and 22 the VIP level. The value is the new total, not the
    // change.
    const NetPacket_IntInt p = Parse<NetPacket_IntInt>(frame, 113);
    return std::make_pair(static_cast<unsigned>(p.n1), p.n2);
}

// A slot of a wallet told (63): wallet, slot, item (0: emptied), count, goods state.
struct Slot {
    // The tests meet wallet 1 as the bag, 2 as the goods to buy back and 3 as the treasure list.
    unsigned wallet;
    unsigned slot;
    unsigned item;
    unsigned count;
    std::string xml;
};

Slot SlotOf(const Bytes& frame) {
    // The item and count are taken when hasGoods is set and are 0 otherwise, so an emptied slot
    // can be checked by item 0 whatever the goods part holds.
    const NetPacket_WalletSlotChanged p = Parse<NetPacket_WalletSlotChanged>(frame, 63);
    return Slot{p.walletNumber, p.slot, p.hasGoods ? p.goods.itemId : 0u, p.hasGoods ? p.goods.count : 0u,
                Str(p.goods.xml)};
}

// A stack count told (64): wallet, slot, count.
std::vector<int> StackOf(const Bytes& frame) {
    // A count of 0 here also tells of a stack used up, as when an exchange takes the last
    // fragments.
    const NetPacket_WalletSlotNumber p = Parse<NetPacket_WalletSlotNumber>(frame, 64);
    return {p.walletNumber, p.slot, static_cast<int>(p.stackCount)};
}

// Adds a fixed VIP table to the sample session. Tests that change world.hero or the table call
// SignIn afterwards and before the requests that rely on the change.
class DevShop : public SampleSessionTest {
protected:
    // The VIP levels the tests count on, whatever the bundle's table says.
    void FixedVipLevels() {
        // Each row is the charged total needed, the gift's item and its price in gold; the row
        // number is the level. A total of 500 meets row 2 exactly and falls short of the 2000 of
        // row 3.
        world.shop.vip = {{0, 0, 0}, {100, 11, 50}, {500, 11, 100}, {2000, 1, 200}};
        world.hero.totalGold = 500;  // VIP 2
    }
};

// ---- NPC shops ----

TEST_F(DevShop, AnNpcShopRowIsPaidInItsCurrencyOrItemsAndFillsTheBag) {
    // The shopkeeper (unit 101, record 1): its shop is function 0.
    std::vector<Bytes> f = Feed(ShopRow(101, 0, 0));  // a potion for 50 copper
    // Money is told before goods. The hero starts with 12000 copper, so 50 less leaves 11950, and
    // the potion raises a stack from 5 to 6 without taking a new slot.
    ASSERT_EQ((std::vector<unsigned>{113, 64}), Ids(f));
    EXPECT_EQ(std::make_pair(0u, 11950), Value(f[0]));
    EXPECT_EQ((std::vector<int>{1, 0, 6}), StackOf(f[1]));  // the first stack with room

    f = Feed(ShopRow(101, 0, 3));  // a box for 15 gold
    ASSERT_EQ((std::vector<unsigned>{113, 64}), Ids(f));
    // Gold goes from 300 to 285, which the later tests also take as the starting 300.
    EXPECT_EQ(std::make_pair(1u, 285), Value(f[0]));
    EXPECT_EQ((std::vector<int>{1, 19, 3}), StackOf(f[1]));

    // A helmet for five sword fragments: they leave slot 22, the helmet takes it.
    f = Feed(ShopRow(101, 0, 4));
    // No value frame comes, since this row costs goods and no money. The fragments have to leave
    // before the helmet is placed, or slot 22 would not be free for it.
    ASSERT_EQ((std::vector<unsigned>{64, 63}), Ids(f));
    EXPECT_EQ((std::vector<int>{1, 22, 0}), StackOf(f[0]));
    const Slot helmet = SlotOf(f[1]);
    EXPECT_EQ(1u, helmet.wallet);
    EXPECT_EQ(22u, helmet.slot);
    EXPECT_EQ(15u, helmet.item);
    // No fragments left: the exchange is refused now.
    EXPECT_EQ("兑换物品不足", Refusal(Feed(ShopRow(101, 0, 4)), 83));
}

TEST_F(DevShop, NpcShopRowsTheHeroCannotHaveAreRefused) {
    // Ten gold is below the 15 that row 3 asks. The boxes have a stack with room, so it is the
    // price and not the full bag that refuses that row.
    world.hero.currency1 = 10;
    world.hero.bagSlots = 23;  // slots 0 to 22, all taken
    SignIn();
    const struct {
        const char* what;
        Bytes ask;
        const char* refusal;
    } cases[] = {
        {"a unit not in the town", ShopRow(999, 0, 0), "商店不存在"},
        {"an NPC without a shop", ShopRow(102, 0, 0), "商店不存在"},
        {"a function that is not a shop", ShopRow(101, 1, 0), "商店不存在"},
        {"a row past the list", ShopRow(101, 0, 9), "商品不存在"},
        {"gold short", ShopRow(101, 0, 3), "元宝不足"},
        {"no stack and no free slot for iron", ShopRow(101, 0, 1), "背包已满"},
    };
    // The cases run in one session, so a refusal that changed the hero would show in the cases
    // after it and in the potion bought at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.refusal, Refusal(Feed(c.ask), 83));
    }
    // A full bag still takes potions into a stack with room.
    EXPECT_EQ((std::vector<unsigned>{113, 64}), Ids(Feed(ShopRow(101, 0, 0))));
}

// ---- selling and buying back ----

TEST_F(DevShop, SoldGoodsGoToTheBuyBackWalletAndComeBackForTheSamePrice) {
    std::vector<Bytes> f = Feed(SlotOperation(1, 3, 12));  // a sword, sold for 120
    // The bag slot is emptied first, then the goods appear in the buy-back wallet, then the copper
    // is told: 12000 and 120 make 12120.
    ASSERT_EQ((std::vector<unsigned>{63, 63, 113}), Ids(f));
    EXPECT_EQ(0u, SlotOf(f[0]).item);
    const Slot sold = SlotOf(f[1]);
    EXPECT_EQ(2u, sold.wallet);
    EXPECT_EQ(1u, sold.slot);  // after the potions already there
    EXPECT_EQ(1u, sold.item);
    EXPECT_EQ(std::make_pair(0u, 12120), Value(f[2]));

    f = Feed(SlotOperation(2, 4, 1));
    // The same three steps run the other way: the buy-back slot empties, the sword returns to bag
    // slot 12, and the copper falls by the same 120 to 12000.
    ASSERT_EQ((std::vector<unsigned>{63, 63, 113}), Ids(f));
    EXPECT_EQ(2u, SlotOf(f[0]).wallet);
    EXPECT_EQ(0u, SlotOf(f[0]).item);
    const Slot back = SlotOf(f[1]);
    EXPECT_EQ(1u, back.wallet);
    EXPECT_EQ(12u, back.slot);
    EXPECT_EQ(1u, back.item);
    EXPECT_EQ(std::make_pair(0u, 12000), Value(f[2]));

    // These four refusals differ in their reason: goods that may not be sold, an empty bag slot, a
    // buy-back slot emptied just above, and a wallet that selling does not support.
    EXPECT_EQ("该物品不能出售", Refusal(Feed(SlotOperation(1, 3, 16)), 69));  // a pet egg
    EXPECT_EQ("物品不存在", Refusal(Feed(SlotOperation(1, 3, 24)), 69));
    EXPECT_EQ("物品不存在", Refusal(Feed(SlotOperation(2, 4, 1)), 69));
    EXPECT_EQ("该操作暂不支持", Refusal(Feed(SlotOperation(0, 3, 1)), 69));
}

TEST_F(DevShop, AFullBuyBackWalletLetsItsOldestGoodsGo) {
    // Slot 0 holds potions; seven sales fill slots 1 to 7.
    for (unsigned slot = 0; slot < 7; ++slot) {
        const std::vector<Bytes> f = Feed(SlotOperation(1, 3, slot));
        ASSERT_EQ(3u, f.size());
        // Bag slot 0 lands in buy-back slot 1 and bag slot 6 in slot 7, which fills the wallet's
        // eight slots.
        EXPECT_EQ(slot + 1, SlotOf(f[1]).slot);
    }
    const std::vector<Bytes> f = Feed(SlotOperation(1, 3, 7));
    // The eighth sale adds frame 66 between the emptied bag slot and the new goods. It removes
    // slot 0, and the goods behind it move down by one.
    ASSERT_EQ((std::vector<unsigned>{63, 66, 63, 113}), Ids(f));
    const NetPacket_WalletRemoveSlot removed = Parse<NetPacket_WalletRemoveSlot>(f[1], 66);
    EXPECT_EQ(2, removed.walletNumber);
    EXPECT_EQ(0u, removed.slot);
    // Slot 7 held the seventh sale a moment ago; that it is free for the new goods shows that the
    // others moved down.
    EXPECT_EQ(7u, SlotOf(f[2]).slot);
    EXPECT_EQ(6u, SlotOf(f[2]).item);  // the charm fragment of bag slot 7

    // Buying back is paid in copper.
    world.hero.currency0 = 0;
    // Signing in again makes the hero's empty purse count. Slot 0 has to hold goods here, or the
    // refusal would be that the item does not exist.
    SignIn();
    EXPECT_EQ("铜币不足", Refusal(Feed(SlotOperation(2, 4, 0)), 69));
}

// ---- the treasure shop ----

TEST_F(DevShop, TheTreasureListIsDrawnOnceAndItsGoodsAreBoughtOnce) {
    // Eight frames answer the first request: a count frame for the treasure wallet, six slots and
    // the seconds until the list renews. The count frame has slot -1 and count 0, so it names no
    // single slot, and it must come before the new goods.
    std::vector<Bytes> f = Feed(IntRequest(70, 0));
    ASSERT_EQ(8u, f.size());
    EXPECT_EQ((std::vector<int>{3, -1, 0}), StackOf(f[0]));
    // The draws are compared item by item, so the drawing must give the same order on each run.
    const std::vector<unsigned> firstDraw = {1, 2, 8, 11, 15, 10};
    for (unsigned k = 0; k < 6; ++k) {
        const Slot s = SlotOf(f[1 + k]);
        EXPECT_EQ(3u, s.wallet);
        EXPECT_EQ(k, s.slot);
        EXPECT_EQ(firstDraw[k], s.item);
    }
    // The price travels in the goods' own state text: MoneyT 1 is gold and 0 is copper.
    EXPECT_EQ("<Goods MoneyT=\"1\" Money=\"50\"/>", SlotOf(f[1]).xml);
    EXPECT_EQ("<Goods MoneyT=\"0\" Money=\"500\"/>", SlotOf(f[2]).xml);
    EXPECT_EQ(3600, Parse<NetPacket_Int>(f[7], 70).n1);

    // The sword for 50 gold: into the first free bag slot, marked bought.
    f = Feed(SlotOperation(3, 5, 0));
    // The third frame tells the treasure slot again with InBuy added. The goods stay listed, which
    // is why a second purchase is refused as a repeat and not as a missing item.
    ASSERT_EQ((std::vector<unsigned>{113, 63, 63}), Ids(f));
    EXPECT_EQ(std::make_pair(1u, 250), Value(f[0]));
    EXPECT_EQ(23u, SlotOf(f[1]).slot);
    EXPECT_EQ(1u, SlotOf(f[1]).item);
    EXPECT_EQ("<Goods MoneyT=\"1\" Money=\"50\" InBuy=\"True\"/>", SlotOf(f[2]).xml);
    EXPECT_EQ("不可重复购买", Refusal(Feed(SlotOperation(3, 5, 0)), 69));
    // The list has slots 0 to 5, so slot 6 is the first one past it.
    EXPECT_EQ("物品不存在", Refusal(Feed(SlotOperation(3, 5, 6)), 69));

    // Asking again keeps the list.
    EXPECT_EQ(std::vector<unsigned>{70}, Ids(Feed(IntRequest(70, 0))));

    // A paid refresh: 30 gold, the next draw.
    f = Feed(NullRequest(71));
    ASSERT_EQ(9u, f.size());
    // Of the 300 gold, 50 went for the sword and 30 for the refresh, leaving 220. The value frame
    // comes ahead of the usual eight, so the goods start at f[2] here and not at f[1].
    EXPECT_EQ(std::make_pair(1u, 220), Value(f[0]));
    const std::vector<unsigned> secondDraw = {11, 15, 10, 13, 16, 6};
    for (unsigned k = 0; k < 6; ++k) EXPECT_EQ(secondDraw[k], SlotOf(f[2 + k]).item);
    EXPECT_EQ(3600, Parse<NetPacket_Int>(f[8], 70).n1);
    // The new list is for sale again from slot 0.
    EXPECT_EQ((std::vector<unsigned>{113, 64, 63}), Ids(Feed(SlotOperation(3, 5, 0))));
}

TEST_F(DevShop, TheTreasureListRenewsOnTheClockAndARefreshNeedsGold) {
    // One gold below the refresh price of 30, to test the edge.
    world.hero.currency1 = 29;
    SignIn();
    EXPECT_EQ("元宝不足", Refusal(Feed(NullRequest(71)), 71));
    // With no list drawn yet there is nothing to renew, so the session asks for no step and
    // answers -1.
    EXPECT_EQ(-1, session->NextStepIn(0));
    ASSERT_EQ(8u, Feed(IntRequest(70, 0)).size());

    // The first step starts the clock; asking tells the seconds left.
    std::vector<devserver::DevOutput> out;
    // The list was asked for without a time, so a step is due at once to give it a starting point.
    // NextStepIn and Step count in milliseconds, while packet 70 tells seconds.
    EXPECT_EQ(0, session->NextStepIn(1000));
    session->Step(1000, &out);
    EXPECT_TRUE(FramesOf(out, nullptr).empty());
    EXPECT_EQ(3600 * 1000, session->NextStepIn(1000));
    out.clear();
    session->Step(1000 + 1800 * 1000, &out);
    EXPECT_TRUE(FramesOf(out, nullptr).empty());
    // Feed passes no time, so the answer counts from the last step: 3600 seconds less the 1800
    // that have passed.
    EXPECT_EQ(1800, Parse<NetPacket_Int>(Feed(IntRequest(70, 0)).at(0), 70).n1);

    out.clear();
    session->Step(1000 + 3600 * 1000, &out);
    const std::vector<Bytes> renewed = FramesOf(out, nullptr);
    // A renewal by the clock is free: it sends the eight list frames without the value frame that
    // a paid refresh puts first.
    ASSERT_EQ(8u, renewed.size());
    EXPECT_EQ(11u, SlotOf(renewed[1]).item);  // the second draw
    EXPECT_EQ(3600, Parse<NetPacket_Int>(renewed[7], 70).n1);
}

// ---- the gold store ----

TEST_F(DevShop, TheStoreTellsItsVersionsPagesAndGoods) {
    std::vector<Bytes> f = Feed([] {
        NetPacket_Store_Version p(374);
        return FrameOf(p);
    }());
    ASSERT_EQ(1u, f.size());
    const NetPacket_Store_Version v = Parse<NetPacket_Store_Version>(f[0], 374);
    EXPECT_EQ((std::vector<unsigned>{1, 1, 1, 1}),
              (std::vector<unsigned>{v.storeVersionA, v.storeVersionB, v.goodsVersionC, v.goodsVersionD}));

    f = Feed([] {
        NetPacket_StoreAll p(377);
        return FrameOf(p);
    }());
    ASSERT_EQ(1u, f.size());
    const NetPacket_StoreAll all = Parse<NetPacket_StoreAll>(f[0], 377);
    ASSERT_EQ(2u, all.pages.size());
    EXPECT_EQ("热卖", Str(all.pages[0].name));
    EXPECT_EQ(1u, all.pages[1].tabIndex);
    EXPECT_EQ("道具", Str(all.pages[1].name));
    // The goods are keyed by goods id, which is what a purchase names; the item they give is a
    // separate number.
    ASSERT_EQ(6u, all.goods.size());
    EXPECT_EQ(8u, all.goods.at(2001).discountedPrice);
    EXPECT_EQ(1, all.goods.at(2002).isHot);
    EXPECT_EQ(1, all.goods.at(2003).isTimeLimit);
    // 172800 seconds are 48 hours.
    EXPECT_EQ(172800, all.goods.at(2003).limitLastTime);
    // buyCountPerDay limits a day's purchases and buyCount the purchases in total; the purchase
    // test runs into both.
    EXPECT_EQ(10u, all.goods.at(2004).buyCountPerDay);
    EXPECT_EQ(1u, all.goods.at(2005).buyCount);
    EXPECT_EQ(4u, all.goods.at(2006).page);  // a page the store does not list
}

TEST_F(DevShop, StorePurchasesTakeGoldAndCountAgainstTheirLimits) {
    struct Case {
        const char* what;
        unsigned goods, quantity, result, count1, count2;
    };
    // The order matters, because the cases share one session: the second rename card fails on its
    // total limit since the first was bought. Ten iron a day makes 11 too many. A quantity of 99
    // passes the range check and fails on gold, while 100 and 0 are refused for the quantity
    // itself.
    const Case cases[] = {
        {"two discounted potions", 2001, 2, 1, 0, 2},
        {"the one rename card", 2005, 1, 1, 1, 1},
        {"a second rename card", 2005, 1, 11, 1, 1},
        {"more iron than a day allows", 2004, 11, 6, 0, 0},
        {"goods on a page not listed", 2006, 1, 8, 0, 0},
        {"unknown goods", 9999, 1, 8, 0, 0},
        {"a hundred at once", 2002, 100, 12, 0, 0},
        {"none at all", 2002, 0, 12, 0, 0},
        {"more boxes than the gold pays", 2002, 99, 2, 0, 0},
    };
    // Follows the expected gold across the cases: 300, then 284 after two potions at 8, then 184
    // after the rename card. Refused cases leave it alone.
    unsigned gold = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Bytes> f = Feed(StoreBuy(c.goods, c.quantity));
        ASSERT_FALSE(f.empty());
        // The answer is the last frame, after the money and goods of a successful purchase; a
        // refusal is this frame alone.
        const NetPacket_StoreBuy answer = Parse<NetPacket_StoreBuy>(f.back(), 378);
        EXPECT_EQ(c.goods, answer.goodsId);
        EXPECT_EQ(c.result, answer.result);
        EXPECT_EQ(c.quantity, answer.quantity);
        if (c.result != 1) {
            EXPECT_EQ(1u, f.size());
            continue;
        }
        // count1 is the number bought in total and count2 the number bought today. The potions
        // report 0 for the total although two were bought, while the rename card, which has a
        // total limit, reports 1. Refused cases skip this check.
        EXPECT_EQ(c.count1, answer.count1);
        EXPECT_EQ(c.count2, answer.count2);
        ASSERT_EQ((std::vector<unsigned>{113, 64, 378}), Ids(f));
        gold -= c.goods == 2001 ? 16 : 100;
        EXPECT_EQ(std::make_pair(1u, static_cast<int>(gold)), Value(f[0]));
    }
    // The counts stand in the next store data.
    const NetPacket_StoreAll all = Parse<NetPacket_StoreAll>(Feed([] {
                                                                 NetPacket_StoreAll p(377);
                                                                 return FrameOf(p);
                                                             }())
                                                                 .at(0),
                                                             377);
    EXPECT_EQ(2u, all.goods.at(2001).boughtToday);
    EXPECT_EQ(1u, all.goods.at(2005).boughtTotal);

    world.hero.bagSlots = 23;
    SignIn();
    // The bag has no stack for iron and now no free slot, so the answer is result 10 and no gold
    // is told first.
    EXPECT_EQ(10u, Parse<NetPacket_StoreBuy>(Feed(StoreBuy(2004, 1)).at(0), 378).result);
}

// ---- VIP gift bags ----

TEST_F(DevShop, AVipGiftBagIsSoldOnceToAHeroOfItsLevel) {
    FixedVipLevels();
    SignIn();
    // The level is worked out from the charged total of 500, which reaches the second row's charge
    // exactly.
    EXPECT_EQ(2u, session->VipLevel());
    std::vector<Bytes> f = Feed(VipGift(1));
    ASSERT_EQ((std::vector<unsigned>{113, 64, 379}), Ids(f));
    // The gift of level 1 costs 50 of the 300 gold. A hero of level 2 may also buy the bags of
    // lower levels.
    EXPECT_EQ(std::make_pair(1u, 250), Value(f[0]));
    EXPECT_EQ((std::vector<int>{1, 19, 3}), StackOf(f[1]));  // the box into its stack
    const NetPacket_VIPStore_Buy bought = Parse<NetPacket_VIPStore_Buy>(f[2], 379);
    EXPECT_EQ(1u, bought.bagId);
    EXPECT_EQ(1u, bought.result);

    // Result 8 is a bag already bought, 3 a level the hero has not reached, and 5 a level with no
    // bag to sell: row 0 has no gift and 9 is past the table.
    const struct { unsigned level, result; } refused[] = {{1, 8}, {3, 3}, {0, 5}, {9, 5}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.level);
        f = Feed(VipGift(c.level));
        ASSERT_EQ(1u, f.size());
        EXPECT_EQ(c.result, Parse<NetPacket_VIPStore_Buy>(f[0], 379).result);
    }

    // The bag of level 2 costs 100, so 99 gold is one short and gives result 2.
    world.hero.currency1 = 99;
    SignIn();
    EXPECT_EQ(2u, Parse<NetPacket_VIPStore_Buy>(Feed(VipGift(2)).at(0), 379).result);
    // Level 3's sword needs a free slot.
    world.hero.totalGold = 2000;
    world.hero.currency1 = 1000;
    world.hero.bagSlots = 23;
    SignIn();
    // A total of 2000 gives VIP 3 and 1000 gold covers the price of 200, so the full bag is the
    // one thing left to refuse the sword.
    EXPECT_EQ(7u, Parse<NetPacket_VIPStore_Buy>(Feed(VipGift(3)).at(0), 379).result);
}

// ---- money products and payments ----

TEST_F(DevShop, TheLoginEndsWithTheGoodsBoughtWithRealMoney) {
    // A new session is needed to see the login's own frames. The handshake must come before the
    // login.
    session.reset(new devserver::DevSession(world, accounts));
    Feed(Handshake());
    const std::vector<Bytes> login = Feed(DemoLogin());
    ASSERT_EQ(kDemoLoginFrames, login.size());
    // The goods list is read from the last login frame, so a frame added after it would break this
    // test as well as the frame count.
    const NetPacket_AuthGoodsInfo info = Parse<NetPacket_AuthGoodsInfo>(login.back(), 380);
    ASSERT_EQ(4u, info.entries.size());
    unsigned offers = 0, monthly = 0;
    for (const AuthGoodsNetDefine& e : info.entries) {
        if (e.offerFlag != 0) {
            ++offers;
            EXPECT_EQ(1u, e.offerGoodsNumber);
            EXPECT_FALSE(Str(e.offerText).empty());
        }
        // The monthly product is known by the word month in its product id.
        if (Str(e.productId).find("month") != std::string::npos) ++monthly;
        EXPECT_NE(0u, e.price);
    }
    EXPECT_EQ(1u, offers);
    EXPECT_EQ(1u, monthly);
}

TEST_F(DevShop, APaymentRaisesGoldTheChargedTotalAndTheVipLevel) {
    FixedVipLevels();
    SignIn();
    std::vector<devserver::DevOutput> out;
    // Thirty yuan bring 300 gold, ten for each yuan: gold goes from 300 to 600 and the charged
    // total from 500 to 800. That is still VIP 2, so no level frame is sent.
    session->OnPayment(30, 1, &out);
    std::vector<Bytes> f = FramesOf(out, nullptr);
    ASSERT_EQ((std::vector<unsigned>{113, 113, 338, 13}), Ids(f));
    EXPECT_EQ(std::make_pair(1u, 600), Value(f[0]));
    EXPECT_EQ(std::make_pair(0x10000u | 27u, 800), Value(f[1]));
    const NetPacket_IntString record = Parse<NetPacket_IntString>(f[2], 338);
    EXPECT_EQ(1, record.n1);
    EXPECT_EQ("nimbo", Str(record.str1));
    const NetPacket_PaymentOrderId order = Parse<NetPacket_PaymentOrderId>(f[3], 13);
    // The order's amount is in hundredths of a yuan, 3000 for 30.
    EXPECT_EQ(3000, order.amount);
    EXPECT_FALSE(Str(order.orderText1).empty());

    // 2000 in total reaches VIP 3.
    out.clear();
    session->OnPayment(120, 2, &out);
    f = FramesOf(out, nullptr);
    // The 1200 gold of this payment bring the total from 800 to exactly 2000, which is enough for
    // level 3. The new level is told right after the total and before the payment record.
    ASSERT_EQ((std::vector<unsigned>{113, 113, 113, 338, 13}), Ids(f));
    EXPECT_EQ(std::make_pair(0x10000u | 27u, 2000), Value(f[1]));
    EXPECT_EQ(std::make_pair(0x10000u | 22u, 3), Value(f[2]));
    EXPECT_EQ(3u, session->VipLevel());
}

TEST(DevShopServer, ACompletedPaymentReachesTheSignedInHero) {
    const fs::path dir = MakeTempDir("devshop_payment");
    ASSERT_FALSE(dir.empty());
    RunningServer server;
    ASSERT_TRUE(server.Start(RepoPath("assets/devserver"), (dir / "transcript.txt").string()));
    // Amounts of 0 and one above the limit are refused by the return value, before any client has
    // connected.
    EXPECT_FALSE(server.server->CompletePayment(0, 1));
    EXPECT_FALSE(server.server->CompletePayment(devserver::DevServer::c_MaxPaymentYuan + 1, 1));
    LoopClient client;
    ASSERT_TRUE(client.Connect(server.GamePort()));
    client.Send(Handshake());
    ASSERT_EQ(6, IdOf(client.Next()));
    client.Send(DemoLogin());
    for (size_t i = 0; i < kDemoLoginFrames; ++i) ASSERT_FALSE(client.Next().empty());
    // The login is answered whole before the payment is made.
    client.Send(Ping());
    // The ping's answer marks the end of the login's frames, so what the client reads next comes
    // from the payment.
    ASSERT_EQ(10, IdOf(client.Next()));

    ASSERT_TRUE(server.server->CompletePayment(6, 1));
    // Six yuan add 60 to both the gold and the charged total, from 300 to 360 and from 500 to 560.
    EXPECT_EQ(std::make_pair(1u, 360), Value(client.Next()));
    EXPECT_EQ(std::make_pair(0x10000u | 27u, 560), Value(client.Next()));
    Bytes next = client.Next();
    if (IdOf(next) == 113) next = client.Next();  // a VIP level the bundle's table may reach
    EXPECT_EQ(1, Parse<NetPacket_IntString>(next, 338).n1);
    EXPECT_EQ(600, Parse<NetPacket_PaymentOrderId>(client.Next(), 13).amount);
    server.Stop();
    // The transcript is read after the server has stopped. Its line also tells how many sessions
    // were credited, one here.
    EXPECT_NE(std::string::npos, ReadAll((dir / "transcript.txt").string())
                                     .find("payment of 6 yuan for goods 1: 1 sessions credited"));
}

// ---- shop.xml and the VIP table ----

TEST(DevShopFiles, ShopFilesAreCheckedWhole) {
    const fs::path dir = MakeTempDir("devshop_files");
    ASSERT_FALSE(dir.empty());
    const std::string treasure = "<treasure><goods item=\"1\" moneyT=\"1\" money=\"5\"/></treasure>";
    const std::string store =
        "<store><page tab=\"0\" name=\"p\"/><goods id=\"1\" item=\"2\" price=\"3\" page=\"0\"/></store>";
    const std::string product = "<product title=\"t\" productId=\"p\" price=\"6\"/>";
    // Each refused document has one thing wrong, so a failure points at a single rule. The label
    // is passed on to LoadWithFile to name the case.
    const struct {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"a whole shop",
         "<shop>" + treasure + store + product + "<vip level=\"1\" gift=\"3\" price=\"9\"/></shop>", true},
        {"not a shop document", "<store/>", false},
        {"a treasure price in another currency",
         "<shop><treasure><goods item=\"1\" moneyT=\"2\" money=\"5\"/></treasure></shop>", false},
        {"a free treasure goods",
         "<shop><treasure><goods item=\"1\" moneyT=\"0\" money=\"0\"/></treasure></shop>", false},
        {"more shown than the wallet holds", "<shop><treasure shown=\"9\"/></shop>", false},
        {"a store page past the tabs", "<shop><store><page tab=\"4\" name=\"p\"/></store></shop>", false},
        {"one goods id twice",
         "<shop><store><goods id=\"1\" item=\"2\" price=\"3\" page=\"0\"/><goods id=\"1\" item=\"2\" "
         "price=\"3\" "
         "page=\"1\"/></store></shop>",
         false},
        {"a product without a title", "<shop><product productId=\"p\" price=\"6\"/></shop>", false},
        {"a VIP level past the table", "<shop><vip level=\"32\"/></shop>", false},
    };
    for (const auto& c : cases) {
        // A fresh world for each case keeps what one document loaded out of the next.
        devserver::DevWorld world;
        LoadWithFile(dir, "shop.xml", c.text, c.ok, c.what, &world);
    }
}

TEST(DevShopFiles, TheVipTableWinsWhereItReadsAndNpcShopsCountOnlyKnownFunctions) {
    const fs::path root = MakeTempDir("devshop_vip");
    ASSERT_FALSE(root.empty());
    // The db folder lies beside the bundle's folder and not in it, which is where the loader looks
    // for the tables.
    const fs::path dir = root / "world";
    WriteAll(root / "db" / "itemattribute.xml",
             "<Table><item ID=\"1\" Guid=\"1A000001-0000-0000-0000-000000000001\"/>"
             "<item ID=\"2\" Guid=\"1A000002-0000-0000-0000-000000000002\" StackEnable=\"True\" "
             "MaxStackDurable=\"30\"/></Table>");
    WriteAll(root / "db" / "populaceattribute.xml",
             "<Table><item ID=\"4\"><Effector ID=\"0x1234\"/><Effector ID=\"0x3E2C33B875C148FF\"/>"
             "<Effector ID=\"0x4A019FA450F110BD\"><Items Item=\"1A000002-0000-0000-0000-000000000002\" "
             "NItem=\"0\"/>"
             "<Items Item=\"1A000002-0000-0000-0000-000000000002\" NItem=\"2\" MoneyT=\"0\" Money=\"7\"/>"
             "<Items Item=\"1A0000FF-0000-0000-0000-0000000000FF\" NItem=\"1\"/></Effector></item></Table>");
    // Rows 1 (charges), 48 (gift GUIDs) and 67 (gift prices) of the table.
    std::string csv = "特权,VIP0,VIP1,VIP2\n累计充值元宝,0,10,60\n";
    // The table is read by row number, with the header as row 0. The loop writes rows 2 to 66, so
    // the gift prices added after it stand in row 67; a row more or less would shift them.
    for (int row = 2; row < 67; ++row)
        csv += row == 48 ? "礼包,,1A000001-0000-0000-0000-000000000001,\n" : "保留,,,\n";
    csv += "礼包价格,,80,\n";
    WriteAll(root / "db" / "csv" / "vip.csv", csv);
    const std::string shop =
        "<shop><vip level=\"1\" charge=\"100\" gift=\"2\" price=\"5\"/>"
        "<vip level=\"2\" charge=\"500\" gift=\"2\" price=\"9\"/></shop>";
    devserver::DevWorld world;
    LoadWithFile(dir, "shop.xml", shop, true, "the VIP table", &world);
    ASSERT_EQ(3u, world.shop.vip.size());
    // The table's 10 replaces the 100 of shop.xml. The gift's GUID is turned into item 1 through
    // itemattribute.xml.
    EXPECT_EQ(10u, world.shop.vip[1].charge);
    EXPECT_EQ(1u, world.shop.vip[1].giftItem);
    EXPECT_EQ(80u, world.shop.vip[1].giftPrice);
    EXPECT_EQ(60u, world.shop.vip[2].charge);
    EXPECT_EQ(2u, world.shop.vip[2].giftItem);  // no gift in the table: shop.xml's
    EXPECT_EQ(9u, world.shop.vip[2].giftPrice);
    // A charge is reached at its exact value: 59 is still level 1 and 60 is level 2.
    EXPECT_EQ(1u, world.shop.VipLevelOf(59));
    EXPECT_EQ(2u, world.shop.VipLevelOf(60));

    // The unknown function takes no position; the count-0 row is dropped,
    // the row of an unknown item stays, unsold.
    ASSERT_EQ(1u, world.shop.npcShops.count(4));
    const auto& shops = world.shop.npcShops.at(4);
    // The shop stands at position 1 because the known function before it takes position 0.
    // Counting the unknown one as well would make it 2, and requests that name a position would
    // miss the shop.
    ASSERT_EQ(1u, shops.count(1));
    ASSERT_EQ(2u, shops.at(1).size());
    EXPECT_EQ(2u, shops.at(1)[0].itemId);
    EXPECT_EQ(7, shops.at(1)[0].money);
    EXPECT_EQ(0u, shops.at(1)[1].itemId);

    // A table whose charges do not read leaves shop.xml's levels.
    WriteAll(root / "db" / "csv" / "vip.csv", "特权,VIP0,VIP1\n累计充值元宝,0,lots\n");
    // The same world is loaded again, so the charge of 10 from the first load must give way to
    // shop.xml's 100. One unreadable charge is enough to set the table aside.
    LoadWithFile(dir, "shop.xml", shop, true, "a broken VIP table", &world);
    ASSERT_EQ(3u, world.shop.vip.size());
    EXPECT_EQ(100u, world.shop.vip[1].charge);
    EXPECT_EQ(5u, world.shop.vip[1].giftPrice);
}

}  // namespace devsessionshop_test
