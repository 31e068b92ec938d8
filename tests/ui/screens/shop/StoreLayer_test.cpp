// The gold store on the application's own main game layer, built from the
// sample bundle's layout: page tabs named by the store, page lists sorted by
// index, the goods cells (discount, marks, VIP badge, limits, time left on
// the stepped clock), purchase results, money, page switching, closing,
// the store request, its own subscriptions only, missing parts, and a
// picture.

#include "ui/screens/shop/StoreLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCTime.h"
#include "net/packets/StorePackets.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/TimeCountCtl.h"
#include "StoreTestSupport.h"

namespace storelayer_test {

using main_layer_test_support::mainLogged;
using Tessarine::StoreGoodsAttribute;
using Tessarine::StoreGoodsInfoCtl;
using Tessarine::StoreLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// Takes the destruction of a store screen.
class TracedStore : public StoreLayer {
public:
    // The test learns here that the screen was really freed, not merely taken off its parent.
    ~TracedStore() override {
        if (gone) *gone = true;
    }
    // Points at a flag owned by the test, which must outlive the screen because the destructor
    // writes through it. Null means no test is watching.
    bool* gone = nullptr;
};

// A bystander on the store's data event. Its count tells whether a screen disturbed a subscription
// that is not its own.
struct DataListener {
    void On(Tessarine::QMStoreGoodsData&) { ++hits; }
    int hits = 0;
};

// The helpers read the screen last opened through dialog, so open() has to succeed before any of
// them is called. cellIds() reports what is drawn, while pageIds() reports the sorted data behind
// a page, whether or not that page is on show.
class StoreTest : public store_test_support::StoreFixture {
protected:
    // Remembers the result even when the build fails, so dialog is null after a refused layout and
    // the cell helpers must not be used then.
    StoreLayer* open(const std::string& path = StoreLayer::kLayoutPath) {
        dialog = build<StoreLayer>(path);
        return dialog;
    }
    unsigned cellCount() { return dialog->getPageScroll()->getUnitCounts(); }
    // Null when the unit is not a goods cell, so callers check it before reading from it.
    StoreGoodsInfoCtl* cell(unsigned i) {
        return dynamic_cast<StoreGoodsInfoCtl*>(dialog->getPageScroll()->getUnit(i));
    }
    // Ids in the order the cells are drawn. A unit of another type counts as 0, which shows up as
    // a mismatch in the comparison instead of a crash.
    std::vector<unsigned> cellIds() {
        std::vector<unsigned> ids;
        for (unsigned i = 0; i < cellCount(); ++i) ids.push_back(cell(i) ? cell(i)->goodsIndex : 0);
        return ids;
    }
    // The page number is not checked here, so it must be one the screen has.
    std::vector<unsigned> pageIds(unsigned page) {
        std::vector<unsigned> ids;
        for (const StoreGoodsAttribute& g : dialog->getPages()[page].goods) ids.push_back(g.goodsID);
        return ids;
    }
    // The stock layout under the bundle directory, as the source for editedLayout(). open() by
    // default uses the path without that directory.
    static std::string layoutFile() { return std::string(TESSARINE_BUNDLE_DIR) + "/" + StoreLayer::kLayoutPath; }
    static bool sameColor(const cocos2d::ccColor3B& a, const cocos2d::ccColor3B& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    }
    // Falls back to a colour that no case expects, so a missing limit label fails the comparison
    // instead of passing by chance.
    cocos2d::ccColor3B limitColor(unsigned i) {
        cocos2d::CCLabelTTF* label =
            dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(cell(i), StoreLayer::kCellLimitTag));
        return label ? label->getColor() : cocos2d::ccColor3B{1, 2, 3};
    }

    StoreLayer* dialog = nullptr;
};

// Covers both ways goods reach the scroll: a delivery from the store and a page switch, by number
// or by a tab's handler.
TEST_F(StoreTest, TabsShowOnlyNamedPagesAndPagesHoldTheirGoodsByIndex) {
    ASSERT_NE(nullptr, open());
    ASSERT_EQ(dialog->getTabNodes().size(), 4u);
    for (cocos2d::CCNode* tab : dialog->getTabNodes()) EXPECT_FALSE(tab->isVisible());

    // Goods takes id, item, page, index and an optional price. Goods 1, 2 and 3 have the indexes
    // 3, 1 and 2 on page 0, so the page must read 2, 3, 1. Page 7 and the goods on pages 4 and 9
    // lie beyond the four tabs.
    deliver({Page(0, "热卖"), Page(2, "礼包"), Page(7, "超出")},
            {Goods(1, 30, 0, 3), Goods(2, 31, 0, 1), Goods(3, 32, 0, 2), Goods(4, 33, 4, 0), Goods(5, 30, 2, 0),
             Goods(6, 31, 9, 0)});
    // Only pages 0 and 2 were named within the range of the tabs, so tabs 1 and 3 stay hidden.
    const bool named[] = {true, false, true, false};
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(dialog->getTabNodes()[i]->isVisible(), named[i]) << i;
    // A tab carries its name in two labels, children 1 and 2, and both must be written.
    EXPECT_EQ(text(dialog->getTabNodes()[0], 1), "热卖");
    EXPECT_EQ(text(dialog->getTabNodes()[0], 2), "热卖");
    EXPECT_EQ(text(dialog->getTabNodes()[2], 2), "礼包");

    EXPECT_EQ(pageIds(0), (std::vector<unsigned>{2, 3, 1}));
    EXPECT_TRUE(pageIds(1).empty());
    EXPECT_EQ(pageIds(2), (std::vector<unsigned>{5}));
    EXPECT_TRUE(pageIds(3).empty()) << "pages 4 and 9 are not shown anywhere";
    EXPECT_EQ(cellIds(), (std::vector<unsigned>{2, 3, 1})) << "page 0 first";

    dialog->SwitchPage(2);
    EXPECT_EQ(dialog->getCurrentPage(), 2u);
    EXPECT_EQ(cellIds(), (std::vector<unsigned>{5}));
    // No tab for that number: nothing changes.
    dialog->SwitchPage(4);
    EXPECT_EQ(dialog->getCurrentPage(), 2u);
    EXPECT_EQ(cellIds(), (std::vector<unsigned>{5}));

    // A hidden tab's handler refuses; without a sender it switches.
    dialog->tabStorePageChangedCallback1(dialog->getTabNodes()[1]);
    EXPECT_EQ(dialog->getCurrentPage(), 2u);
    dialog->tabStorePageChangedCallback1(nullptr);
    EXPECT_EQ(dialog->getCurrentPage(), 1u);
    // Page 1 has neither a name nor goods. The switch still happens and leaves the scroll empty
    // instead of keeping the cells of page 2.
    EXPECT_EQ(cellCount(), 0u);
    dialog->tabStorePageChangedCallback0(dialog->getTabNodes()[0]);
    EXPECT_EQ(cellIds(), (std::vector<unsigned>{2, 3, 1}));

    // The page survives a new store: it is redrawn.
    dialog->SwitchPage(2);
    // This delivery replaces the goods and no longer names page 2, yet page 2 stays current. Goods
    // 8 has index 4 and goods 7 has index 5, so 8 comes first.
    deliver({Page(0, "热卖")}, {Goods(7, 30, 2, 5), Goods(8, 31, 2, 4)});
    EXPECT_EQ(dialog->getCurrentPage(), 2u);
    EXPECT_EQ(cellIds(), (std::vector<unsigned>{8, 7}));
}

TEST_F(StoreTest, CellsShowPriceDiscountMarksAndLimits) {
    // 万 stands for ten thousand, so a price of 150000 must read 15万.
    StoreGoodsAttribute plain = Goods(1, 30, 0, 0, 150000);
    StoreGoodsAttribute sale = Goods(2, 31, 0, 1, 300);
    // The cell keeps 300 as its price and shows 240 in a separate discount part.
    sale.discountedPrice = 240;
    sale.isHot = true;
    sale.buyVipLevel = 3;
    StoreGoodsAttribute daily = Goods(3, 32, 0, 2);
    daily.buyCountPerDay = 5;
    daily.boughtToday = 2;
    // A total is set although only the daily limit applies. The label must use today's 2 of 5 and
    // ignore the 9.
    daily.boughtTotal = 9;
    StoreGoodsAttribute total = Goods(4, 33, 0, 3);
    total.buyCount = 10;
    total.boughtTotal = 3;
    // With both limits set the label takes the total's numbers, 7/20, and not today's 1/2.
    StoreGoodsAttribute both = Goods(5, 30, 0, 4);
    both.buyCount = 20;
    both.boughtTotal = 7;
    both.buyCountPerDay = 2;
    both.boughtToday = 1;
    ASSERT_NE(nullptr, open());
    deliver({Page(0, "热卖")}, {plain, sale, daily, total, both});
    ASSERT_EQ(cellCount(), 5u);

    // One row per cell, in index order. The colour is compared only where a limit text is
    // expected, so the zero colours in the first two rows are never used.
    struct Case {
        unsigned cell;
        const char* name;
        const char* price;
        bool discount;
        bool hot;
        const char* limit;  // "" hidden
        cocos2d::ccColor3B color;
        bool badge;
    } cases[] = {
        {0, "回城卷轴", "15万", false, false, "", {0, 0, 0}, false},
        {1, "金疮药", "300", true, true, "", {0, 0, 0}, true},
        {2, "强化石", "100", false, false, "每日限购2/5", {7, 153, 0}, false},
        {3, "宠物蛋", "100", false, false, "每日限购3/10", {0, 255, 0}, false},
        // The total limit's numbers, in the daily colour.
        {4, "回城卷轴", "100", false, false, "每日限购7/20", {7, 153, 0}, false},
    };
    for (const Case& c : cases) {
        StoreGoodsInfoCtl* cel = cell(c.cell);
        ASSERT_NE(nullptr, cel);
        EXPECT_EQ(text(cel, StoreLayer::kCellNameTag), c.name) << c.cell;
        EXPECT_EQ(text(NodeUtil::getDeepChildByTag(cel, StoreLayer::kCellPriceTag), 1), c.price) << c.cell;
        // The four discount parts belong together: a cell shows all of them or none.
        for (int tag : {StoreLayer::kCellDiscountLabelTag, StoreLayer::kCellDiscountNodeTag,
                        StoreLayer::kCellDiscountPriceTag, StoreLayer::kCellDiscountGroupTag})
            EXPECT_EQ(shown(cel, tag), c.discount) << c.cell << " " << tag;
        EXPECT_EQ(shown(cel, StoreLayer::kCellHotTag), c.hot) << c.cell;
        // The mark follows the hot flag here only because no goods in this test has a time limit.
        // A time limit turns the same mark on, as the next test shows.
        EXPECT_EQ(shown(cel, StoreLayer::kCellMarkTag), c.hot) << c.cell;
        EXPECT_FALSE(shown(cel, StoreLayer::kCellTimeLimitTag)) << c.cell;
        EXPECT_FALSE(shown(cel, StoreLayer::kCellCountDownTag)) << c.cell;
        // A hidden label reads as the empty string, so one comparison covers both whether the
        // label shows and what it says.
        EXPECT_EQ(shown(cel, StoreLayer::kCellLimitTag) ? text(cel, StoreLayer::kCellLimitTag) : "", c.limit)
            << c.cell;
        if (c.limit[0]) {
            EXPECT_TRUE(sameColor(limitColor(c.cell), c.color)) << c.cell;
        }
        Tessarine::ItemIconCtl* icon =
            dynamic_cast<Tessarine::ItemIconCtl*>(NodeUtil::getDeepChildByTag(cel, StoreLayer::kCellIconTag));
        ASSERT_NE(nullptr, icon);
        EXPECT_FALSE(icon->getEnable()) << "touches reach the cell";
        ASSERT_NE(nullptr, icon->getItemAttribute());
        EXPECT_EQ(icon->getItemAttribute()->Name, c.name);
        // The badge is a child of the icon and must be absent, not just hidden, for goods that ask
        // for no VIP level.
        EXPECT_EQ(icon->getChildByTag(StoreLayer::kCellVipBadgeTag) != nullptr, c.badge) << c.cell;
    }
    EXPECT_EQ(text(NodeUtil::getDeepChildByTag(cell(1), StoreLayer::kCellDiscountPriceTag), 1), "240");
}

// The time left is the start plus the duration, less the store's own time in packetValue, less the
// seconds the clock has moved since the delivery.
TEST_F(StoreTest, TimeLimitCountsDownFromTheStoreTimeOnTheClock) {
    StoreGoodsAttribute running = Goods(1, 30, 0, 0);
    running.isTimeLimit = true;
    running.buyCountPerDay = 5;  // a time limit hides the limit label
    running.timeLimitStart = 5000;
    running.limitLastTime = 3600;
    // The offer ends at 5000 + 3600 = 8600, and 8600 - 8000 leaves 600.
    running.packetValue = 8000;  // 600 s were left when the store was sent
    StoreGoodsAttribute expired = running;
    expired.goodsID = expired.ID = 2;
    expired.index = 1;
    // Exactly the end of the offer: 8600 - 8600 leaves 0, and zero already counts as over.
    expired.packetValue = 8600;
    ASSERT_NE(nullptr, open());
    deliver({Page(0, "限时")}, {running, expired});
    ASSERT_EQ(cellCount(), 2u);

    Tessarine::TimeCountCtl* left =
        dynamic_cast<Tessarine::TimeCountCtl*>(NodeUtil::getDeepChildByTag(cell(0), StoreLayer::kCellCountDownTag));
    ASSERT_NE(nullptr, left);
    EXPECT_TRUE(left->isVisible());
    EXPECT_EQ(left->getLastSecs(), 600u);
    EXPECT_FALSE(shown(cell(0), StoreLayer::kCellLimitTag));
    EXPECT_TRUE(shown(cell(0), StoreLayer::kCellTimeLimitTag));
    EXPECT_TRUE(shown(cell(0), StoreLayer::kCellMarkTag));
    EXPECT_FALSE(shown(cell(1), StoreLayer::kCellCountDownTag)) << "its time is up";
    // The copy still has a daily limit of 5, but a time limit keeps that label hidden even after
    // the time has run out.
    EXPECT_FALSE(shown(cell(1), StoreLayer::kCellLimitTag));

    // Redrawn later: the time since the store arrived is taken off.
    cocos2d::CCClock::advance(250.0);
    dialog->SwitchPage(0);
    left = dynamic_cast<Tessarine::TimeCountCtl*>(NodeUtil::getDeepChildByTag(cell(0), StoreLayer::kCellCountDownTag));
    ASSERT_NE(nullptr, left);
    EXPECT_EQ(left->getLastSecs(), 350u);
    // The clock has now moved 650 seconds in all, more than the 600 that were left. The result
    // must end at zero and not wrap to a huge unsigned number.
    cocos2d::CCClock::advance(400.0);
    dialog->SwitchPage(0);
    EXPECT_FALSE(shown(cell(0), StoreLayer::kCellCountDownTag));
    EXPECT_FALSE(shown(cell(0), StoreLayer::kCellLimitTag));
}

// Both goods push start + duration - store time out of the signed 64-bit range, one upwards and
// one downwards.
TEST_F(StoreTest, ExtremeTimesNeitherOverflowNorWrap) {
    StoreGoodsAttribute far = Goods(1, 30, 0, 0);
    far.isTimeLimit = true;
    // The sum of two INT64_MAX less INT64_MIN does not fit in 64 bits. The result has to stop at
    // the largest value the count-down can hold.
    far.timeLimitStart = INT64_MAX;
    far.limitLastTime = INT64_MAX;
    far.packetValue = INT64_MIN;
    StoreGoodsAttribute past = far;
    past.goodsID = past.ID = 2;
    // The opposite case lies far below zero. Wrapped arithmetic could make it look like time left,
    // so the count-down must stay hidden.
    past.timeLimitStart = INT64_MIN;
    past.limitLastTime = INT64_MIN;
    past.packetValue = INT64_MAX;
    ASSERT_NE(nullptr, open());
    deliver({Page(0, "限时")}, {far, past});
    Tessarine::TimeCountCtl* left =
        dynamic_cast<Tessarine::TimeCountCtl*>(NodeUtil::getDeepChildByTag(cell(0), StoreLayer::kCellCountDownTag));
    ASSERT_NE(nullptr, left);
    EXPECT_TRUE(left->isVisible());
    EXPECT_EQ(left->getLastSecs(), UINT_MAX) << "the most a count-down holds";
    EXPECT_FALSE(shown(cell(1), StoreLayer::kCellCountDownTag));
}

TEST_F(StoreTest, BuyResultsUpdateTheLimitOrExplainTheRefusal) {
    StoreGoodsAttribute daily = Goods(3, 32, 0, 0);
    daily.buyCountPerDay = 5;
    daily.boughtToday = 2;
    // This goods sits on page 1 while page 0 is on show, so it has a limit record but no label.
    StoreGoodsAttribute other = Goods(4, 33, 1, 0);
    other.buyCount = 8;
    ASSERT_NE(nullptr, open());
    deliver({Page(0, "热卖"), Page(1, "道具")}, {daily, other});

    // The handler receives (goods, count 1, count 2, result).
    store->OnBuyGoodsComplete(3, 4, 0, 1);
    EXPECT_EQ(text(cell(0), StoreLayer::kCellLimitTag), "每日限购4/5");
    EXPECT_EQ(nullptr, box()) << "no message on success";
    store->OnBuyGoodsComplete(3, 0, 5, 1);
    EXPECT_EQ(text(cell(0), StoreLayer::kCellLimitTag), "每日限购5/5");
    EXPECT_EQ(dialog->getLimitRecords().at(3).count, 5u);
    // A goods whose cell is not on show keeps its count only.
    store->OnBuyGoodsComplete(4, 6, 0, 1);
    EXPECT_EQ(dialog->getLimitRecords().at(4).count, 6u);
    EXPECT_EQ(dialog->getLimitRecords().at(4).label, nullptr);
    // A goods without a record changes nothing.
    store->OnBuyGoodsComplete(99, 6, 0, 1);
    EXPECT_EQ(dialog->getLimitRecords().count(99), 0u);

    // Indexed by the result code. Entry 1 only fills the place of success, which the loop leaves
    // out. Codes 0 and 13 have an empty text but still open a message box.
    const char* texts[] = {"",
                           "",
                           "购买失败！没有足够的元宝！",
                           "购买失败！没达到购买所需要的等级！",
                           "购买失败！没达到购买所需要的VIP等级！",
                           "购买失败！限时商品已过期！",
                           "购买失败！今天没有购买次数了！",
                           "购买失败，超过购买限制！",
                           "购买失败！该商品已下架！",
                           "购买失败！付费失败！",
                           "购买失败！背包空间不足！",
                           "购买失败！购买次数已经用尽！",
                           "一次最多只能购买99个物品！",
                           ""};
    for (unsigned result : {0u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u}) {
        // The count of 9 comes with every refusal, so a handler that stored it would spoil the 5/5
        // checked after the loop.
        store->OnBuyGoodsComplete(3, 9, 0, result);
        Tessarine::MessageLayer* shownBox = box();
        ASSERT_NE(nullptr, shownBox) << result;
        EXPECT_EQ(labelText(shownBox->findPart(Tessarine::MessageLayer::kTagContent)), texts[result]) << result;
        cocos2d::CCMenuItemLabel* ok =
            dynamic_cast<cocos2d::CCMenuItemLabel*>(shownBox->findPart(Tessarine::MessageLayer::kTagButton1));
        ASSERT_NE(nullptr, ok) << result;
        EXPECT_EQ(labelText(ok->getLabel()), "确定") << result;
        EXPECT_FALSE(shown(shownBox, Tessarine::MessageLayer::kTagButton2)) << result;
        // Each box is taken off before the next result, otherwise box() could find the earlier
        // message.
        shownBox->removeFromParentAndCleanup(true);
    }
    EXPECT_EQ(text(cell(0), StoreLayer::kCellLimitTag), "每日限购5/5") << "a refusal changes no count";
}

// A label of a page no longer shown must not be written: its cell is gone.
TEST_F(StoreTest, ABuyAfterThePageChangedTouchesNoOldCell) {
    StoreGoodsAttribute daily = Goods(3, 32, 0, 0);
    daily.buyCountPerDay = 5;
    ASSERT_NE(nullptr, open());
    deliver({Page(0, "热卖"), Page(1, "道具")}, {daily, Goods(4, 33, 1, 0)});
    // The record points at the label while the cell is on show, which is the pointer that must be
    // cleared on a switch.
    ASSERT_NE(nullptr, dialog->getLimitRecords().at(3).label);
    dialog->SwitchPage(1);
    frame(0.0f);  // the old cells are freed
    EXPECT_EQ(dialog->getLimitRecords().at(3).label, nullptr);
    store->OnBuyGoodsComplete(3, 2, 0, 1);
    // The record outlives the cell, so a count that arrives while the page is away is not lost.
    EXPECT_EQ(dialog->getLimitRecords().at(3).count, 2u);
    // The goods was delivered without a purchase today, so the 2 in the new label comes from the
    // result received in between.
    dialog->SwitchPage(0);
    EXPECT_EQ(text(cell(0), StoreLayer::kCellLimitTag), "每日限购2/5");
}

TEST_F(StoreTest, MoneyShowsGoldAndCopperAndFollowsTheHero) {
    // ChgCurrency takes the new total and not a difference, as the later 1800 after 2500 shows.
    // The amounts are set before opening to check the first display.
    hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 2500, false, false, false, false);
    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 1234567, false, false, false, false);
    ASSERT_NE(nullptr, open());
    deliver({Page(0, "热卖")}, {Goods(1, 30, 0, 0)});
    cocos2d::CCNode* gold = NodeUtil::getDeepChildByTag(dialog, StoreLayer::kGoldTag);
    cocos2d::CCNode* copper = NodeUtil::getDeepChildByTag(dialog, StoreLayer::kCopperTag);
    EXPECT_EQ(text(gold, 1), "2500");
    // 1234567 is 123.4567万, and the fraction is not shown. Amounts below ten thousand, such as
    // 2500 and 90, are written in full.
    EXPECT_EQ(text(copper, 1), "123万");
    cocos2d::CCLabelTTF* goldLabel = dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(gold, 1));
    ASSERT_NE(nullptr, goldLabel);
    EXPECT_TRUE(sameColor(goldLabel->getColor(), StoreLayer::kMoneyColor));

    hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 1800, false, false, false, false);
    // No new delivery happens in between, so the text can change only by following the hero's
    // money.
    EXPECT_EQ(text(gold, 1), "1800");
    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 90, false, false, false, false);
    EXPECT_EQ(text(copper, 1), "90");
}

TEST_F(StoreTest, OpeningAsksTheVersionAndClosingPopsTheStore) {
    ASSERT_NE(nullptr, open());
    // Throws away what building the screen sent, so the comparison below sees the request alone.
    takeFrames();
    dialog->OnOpenStore();
    Tessarine::NetPacket_Store_Version request(374);
    // Exactly one frame is expected: a version packet with its fields left at their defaults.
    EXPECT_EQ(takeFrames(), std::vector<std::vector<unsigned char>>{test_support::PacketFrame(request)});

    // Hidden first, so that being visible afterwards is the work of pushUI.
    dialog->setVisible(false);
    mainLayer->pushUI(dialog, 0, true);
    ASSERT_TRUE(dialog->isVisible());
    cocos2d::CCNode other;
    // btnCallback goes by the sender's tag, and this one is not the close button's.
    other.setTag(13702);
    dialog->btnCallback(&other);
    EXPECT_TRUE(hooks.pops.empty()) << "only the close button closes";
    cocos2d::CCNode* close = NodeUtil::getDeepChildByTag(dialog, StoreLayer::kCloseTag);
    ASSERT_NE(nullptr, close);
    dialog->btnCallback(close);
    ASSERT_EQ(hooks.pops.size(), 1u);
    EXPECT_EQ(hooks.pops[0].first, dialog);
    EXPECT_TRUE(hooks.pops[0].second);
    EXPECT_FALSE(dialog->isVisible());

    // A closed screen can be pushed again, which gives CloseDialg its own visible screen to close.
    mainLayer->pushUI(dialog, 0, true);
    ASSERT_TRUE(dialog->isVisible());
    dialog->CloseDialg();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(StoreTest, BuildingResetsTheVersionAndClicksLookTheGoodsUp) {
    // Values other than zero, so that the reset done while building can be seen.
    store->announcedVersion1 = 5;
    store->announcedVersion2 = 7;
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(store->announcedVersion1, 0u);
    EXPECT_EQ(store->announcedVersion2, 0u);
    deliver({Page(0, "热卖")}, {Goods(1, 30, 0, 0)});
    // A goods the store does not hold opens nothing.
    dialog->OnStoreGoodsClicked(0, 42, false);
    EXPECT_TRUE(hooks.pops.empty());
    ASSERT_NE(nullptr, cell(0));
    cell(0)->btnStoreGoodsClicked(nullptr);  // reaches the screen without harm
}

// Two screens and a plain listener share the store's events. Opening the second screen and
// destroying the first must each leave the others subscribed.
TEST_F(StoreTest, TheScreenTakesOffOnlyItsOwnSubscriptions) {
    DataListener listener;
    store->dataEvent += Tessarine::QMStore::DataEvent::DelegateType(&listener, &DataListener::On);
    bool gone = false;
    TracedStore* first = build<TracedStore>(StoreLayer::kLayoutPath);
    ASSERT_NE(nullptr, first);
    first->gone = &gone;
    ASSERT_NE(nullptr, open());
    deliver({Page(0, "热卖")}, {Goods(1, 30, 0, 0)});
    EXPECT_EQ(listener.hits, 1) << "another screen's listener stays";
    EXPECT_EQ(first->getPages()[0].goods.size(), 1u) << "so does the first store's";
    EXPECT_EQ(dialog->getPages()[0].goods.size(), 1u);

    // The screen may be freed only when the frame ends, so a frame runs before the flag is
    // checked.
    drop(first);
    frame(0.0f);
    ASSERT_TRUE(gone);
    // Events after the screen went reach only the others.
    deliver({Page(0, "热卖")}, {Goods(1, 30, 0, 0), Goods(2, 31, 0, 1)});
    // The purchase and money events are raised too. A subscription left behind by the first screen
    // would call into freed memory here.
    store->OnBuyGoodsComplete(1, 1, 0, 1);
    hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 10, false, false, false, false);
    EXPECT_EQ(listener.hits, 2);
    EXPECT_EQ(dialog->getPages()[0].goods.size(), 2u);
    // Taken off with a delegate built again from the same object and method, before the local
    // listener goes out of scope.
    store->dataEvent -= Tessarine::QMStore::DataEvent::DelegateType(&listener, &DataListener::On);
}

TEST_F(StoreTest, MissingPartsAndNoHero) {
    // Renaming the tag makes the page scroll impossible to find. The screen cannot work without
    // it, so the whole build fails.
    const std::string noScroll = editedLayout(layoutFile(), {{"t=\"10713\"", "t=\"10799\""}}, "noscroll.xml");
    EXPECT_EQ(nullptr, open(noScroll));
    EXPECT_TRUE(mainLogged("StoreLayer::initAfterCreate faild : cannot find node by tag[10713]"));

    // A missing tab ends the tabs there; a store naming page 2 shows none.
    const std::string noTab = editedLayout(layoutFile(), {{"t=\"31200\"", "t=\"31299\""}}, "notab.xml");
    ASSERT_NE(nullptr, open(noTab));
    // The renamed tag belonged to the second tab. The search stops there, so only the first tab is
    // kept although later ones are still in the layout.
    EXPECT_EQ(dialog->getTabNodes().size(), 1u);
    deliver({Page(2, "礼包")}, {Goods(1, 30, 2, 0)});
    // The goods are still sorted into page 2, since the page data does not depend on the tabs.
    EXPECT_EQ(dialog->getPages()[2].goods.size(), 1u);

    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_EQ(nullptr, open());
    EXPECT_TRUE(mainLogged("StoreLayer::initAfterCreate() failed: LeadPlayer is null"));
    // Puts the hero back so the application is left as the test found it.
    app->setLeadHero(hero);
}

// ---- a picture ----

class StoreRender : public StoreTest {
protected:
    // Draws into an offscreen target that can be read back. The rest of the setup is the same as
    // for the tests above.
    bool offscreen() const override { return true; }
};

TEST_F(StoreRender, TheStoreWithItsFirstPage) {
    hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 8888, false, false, false, false);
    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 356000, false, false, false, false);
    StoreGoodsAttribute a = Goods(1, 30, 0, 0, 50);
    a.isHot = true;
    StoreGoodsAttribute b = Goods(2, 31, 0, 1, 300);
    b.discountedPrice = 240;
    b.buyVipLevel = 3;
    StoreGoodsAttribute c = Goods(3, 32, 0, 2, 120);
    c.buyCountPerDay = 5;
    c.boughtToday = 2;
    StoreGoodsAttribute d = Goods(4, 33, 0, 3, 1000);
    d.isTimeLimit = true;
    // 1000 + 90000 - 1000 leaves 90000 seconds, so the offer is still running when the picture is
    // taken.
    d.timeLimitStart = 1000;
    d.limitLastTime = 90000;
    d.packetValue = 1000;
    StoreGoodsAttribute e = Goods(5, 30, 0, 4, 20);
    e.buyCount = 10;
    e.boughtTotal = 3;
    ASSERT_NE(nullptr, open());
    deliver({Page(0, "热卖"), Page(1, "道具"), Page(2, "礼包")}, {a, b, c, d, e});
    dialog->SwitchPage(0);
    dialog->setVisible(true);
    // Pictures are delivered both before and after the ten frames, so those first asked for while
    // drawing are also in place before the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("StoreRender", "store"));
    // What the picture is for: five goods of the first page, each with its
    // own mark: hot, discounted, limited per day, for a time, in total.
    ASSERT_EQ(cellCount(), 5u);
    // One row per cell. The price column holds the full price, so the discounted goods reads 300
    // here and its 240 is checked after the loop.
    const struct {
        const char* name;
        const char* price;
        int shownTag;  // the cell's own mark
        const char* limit;
    } cells[] = {
        {"回城卷轴", "50", StoreLayer::kCellHotTag, ""},
        {"金疮药", "300", StoreLayer::kCellDiscountGroupTag, ""},
        {"强化石", "120", StoreLayer::kCellLimitTag, "每日限购2/5"},
        {"宠物蛋", "1000", StoreLayer::kCellTimeLimitTag, ""},
        {"回城卷轴", "20", StoreLayer::kCellLimitTag, "每日限购3/10"},
    };
    for (unsigned i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        StoreGoodsInfoCtl* cel = cell(i);
        ASSERT_NE(nullptr, cel);
        EXPECT_EQ(text(cel, StoreLayer::kCellNameTag), cells[i].name);
        EXPECT_EQ(text(NodeUtil::getDeepChildByTag(cel, StoreLayer::kCellPriceTag), 1), cells[i].price);
        EXPECT_TRUE(shown(cel, cells[i].shownTag));
        EXPECT_EQ(shown(cel, StoreLayer::kCellLimitTag) ? text(cel, StoreLayer::kCellLimitTag) : "", cells[i].limit);
    }
    EXPECT_EQ(text(NodeUtil::getDeepChildByTag(cell(1), StoreLayer::kCellDiscountPriceTag), 1), "240");
}

}  // namespace storelayer_test
