// The store's purchase confirmation built from the sample bundle's layout:
// the goods shown (daily limit before total limit), the count buttons and
// their cap of 99 with its toast, buying (378, a count of 0 included),
// closing, an unknown goods, and a picture.

#include "ui/screens/shop/StoreComfirmLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/packets/StorePackets.h"
#include "ui/controls/ItemIconCtl.h"
#include "StoreTestSupport.h"

namespace storecomfirm_test {

namespace NodeUtil = Tessarine::NodeUtil;
using Tessarine::StoreComfirmLayer;
using Tessarine::StoreGoodsAttribute;

// A count the buttons never reach.
class CountableConfirm : public StoreComfirmLayer {
public:
    // Writes the count directly, past the cap and without refreshing the labels.
    void setCount(uint32_t count) { m_uCount = count; }
};

class StoreComfirmTest : public store_test_support::StoreFixture {
protected:
    // The four goods cover the cases of the dialog. Goods 1 has a daily limit (1 of 3) and a total
    // limit (7 of 20), goods 2 only a total (4 of 10), goods 3 none, and goods 4 names item 77,
    // which is in no table. They are delivered before the dialog is built, as UpdateGoodsInfo
    // finds them by id.
    void SetUp() override {
        StoreFixture::SetUp();
        StoreGoodsAttribute both = Goods(1, 30, 0, 0, 150);
        both.buyCount = 20;
        both.boughtTotal = 7;
        both.buyCountPerDay = 3;
        both.boughtToday = 1;
        StoreGoodsAttribute total = Goods(2, 31, 0, 1, 300);
        total.buyCount = 10;
        total.boughtTotal = 4;
        StoreGoodsAttribute free = Goods(3, 32, 0, 2, 80);
        StoreGoodsAttribute noItem = Goods(4, 77, 0, 3, 5);
        deliver({Page(0, "热卖")}, {both, total, free, noItem});
        dialog = build<CountableConfirm>(StoreComfirmLayer::kLayoutPath);
        ASSERT_NE(nullptr, dialog);
    }
    void TearDown() override {
        Tessarine::TipInfoLayer::purgeData();
        StoreFixture::TearDown();
    }

    // Calls the dialog's handler directly with the button as sender, without a touch. The handler
    // chooses its action by the sender's tag, so the button only has to exist in the layout.
    void press(int tag) {
        cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(dialog, tag);
        ASSERT_NE(nullptr, button) << tag;
        dialog->btnCallback(button);
    }
    std::string shownText(int tag) { return text(dialog, tag); }
    // The prices are controls with the number in an inner label of tag 1, so the text is read one
    // level deeper than in shownText.
    std::string value(int tag) { return text(NodeUtil::getDeepChildByTag(dialog, tag), 1); }
    // The expected purchase request, built as a packet so that a test can compare whole frames
    // byte by byte.
    static std::vector<unsigned char> buyFrame(unsigned goods, unsigned count) {
        Tessarine::NetPacket_StoreBuy packet(378);
        packet.goodsId = goods;
        packet.quantity = count;
        return test_support::PacketFrame(packet);
    }

    CountableConfirm* dialog = nullptr;
};

// Goods 1 shows its daily 1/3 although it also has a total limit, goods 2 falls back to its total
// of 4/10, and goods 3 leaves the line empty. Goods 2 was delivered at 300 but is opened with 240:
// the dialog shows the price it is given, not the one in the goods.
TEST_F(StoreComfirmTest, ShowsTheGoodsWithTheDailyLimitFirst) {
    struct Case {
        unsigned goods;
        unsigned price;
        const char* name;
        const char* limit;
    } cases[] = {
        {1, 150, "回城卷轴", "每日限购1/3"},
        {2, 240, "金疮药", "每日限购4/10"},
        {3, 80, "强化石", ""},
    };
    for (const Case& c : cases) {
        dialog->UpdateGoodsInfo(c.goods, c.price);
        EXPECT_EQ(shownText(StoreComfirmLayer::kNameTag), c.name) << c.goods;
        EXPECT_EQ(shownText(StoreComfirmLayer::kDescTag), std::string(c.name) + "的说明") << c.goods;
        EXPECT_EQ(shownText(StoreComfirmLayer::kLimitTag), c.limit) << c.goods;
        EXPECT_EQ(value(StoreComfirmLayer::kUnitPriceTag), std::to_string(c.price)) << c.goods;
        // The count starts at 1, so the total equals the unit price.
        EXPECT_EQ(value(StoreComfirmLayer::kTotalPriceTag), std::to_string(c.price)) << c.goods;
        EXPECT_EQ(shownText(StoreComfirmLayer::kCountTag), "1") << c.goods;
        Tessarine::ItemIconCtl* icon =
            dynamic_cast<Tessarine::ItemIconCtl*>(NodeUtil::getDeepChildByTag(dialog, StoreComfirmLayer::kIconTag));
        ASSERT_NE(nullptr, icon);
        ASSERT_NE(nullptr, icon->getItemAttribute());
        EXPECT_EQ(icon->getItemAttribute()->Name, c.name);
    }
    // Each goods starts again at 1.
    press(StoreComfirmLayer::kPlusTenTag);
    EXPECT_EQ(dialog->getCount(), 11u);
    EXPECT_EQ(value(StoreComfirmLayer::kTotalPriceTag), "880");
    dialog->UpdateGoodsInfo(2, 240);
    EXPECT_EQ(dialog->getCount(), 1u);
}

// Goods 99 was never delivered, so the whole call is dropped. Goods 4 is known and its id is
// taken, but its item is not found, so the name on the screen stays that of goods 1.
TEST_F(StoreComfirmTest, UnknownGoodsOrItemChangeNothing) {
    dialog->UpdateGoodsInfo(1, 150);
    dialog->UpdateGoodsInfo(99, 5);
    EXPECT_EQ(shownText(StoreComfirmLayer::kNameTag), "回城卷轴");
    EXPECT_EQ(value(StoreComfirmLayer::kUnitPriceTag), "150");
    dialog->UpdateGoodsInfo(4, 5);  // its item is in no table
    EXPECT_EQ(shownText(StoreComfirmLayer::kNameTag), "回城卷轴");
    EXPECT_EQ(dialog->getGoodsId(), 4u);
    EXPECT_EQ(dialog->getCount(), 1u);
}

TEST_F(StoreComfirmTest, CountStopsAt99WithANotice) {
    dialog->UpdateGoodsInfo(3, 80);
    // Nine times ten and four times one on top of the starting 1 give 95, the highest part of the
    // way without a toast. Ten more would be 105, which is cut to 99 with the toast, and 99 * 80 =
    // 7920.
    for (int i = 0; i < 9; ++i) press(StoreComfirmLayer::kPlusTenTag);
    for (int i = 0; i < 4; ++i) press(StoreComfirmLayer::kPlusOneTag);
    ASSERT_EQ(dialog->getCount(), 95u);
    EXPECT_EQ(test_support::TakeToast(), "");
    press(StoreComfirmLayer::kPlusTenTag);
    EXPECT_EQ(test_support::TakeToast(), "购买个数不能超过99!");
    EXPECT_EQ(dialog->getCount(), 99u);
    EXPECT_EQ(shownText(StoreComfirmLayer::kCountTag), "99");
    EXPECT_EQ(value(StoreComfirmLayer::kTotalPriceTag), "7920");
    press(StoreComfirmLayer::kPlusOneTag);
    EXPECT_EQ(test_support::TakeToast(), "购买个数不能超过99!");
    EXPECT_EQ(dialog->getCount(), 99u);
    // Goes down to 98 and back up, to show that reaching 99 exactly brings no toast; only a step
    // beyond it does.
    press(StoreComfirmLayer::kMinusOneTag);
    press(StoreComfirmLayer::kPlusOneTag);
    EXPECT_EQ(test_support::TakeToast(), "") << "99 itself is allowed";
    EXPECT_EQ(dialog->getCount(), 99u);
}

TEST_F(StoreComfirmTest, MinusStopsAtZeroAndZeroIsBought) {
    dialog->UpdateGoodsInfo(1, 150);
    takeFrames();
    press(StoreComfirmLayer::kMinusOneTag);
    EXPECT_EQ(dialog->getCount(), 0u);
    EXPECT_EQ(shownText(StoreComfirmLayer::kCountTag), "0");
    EXPECT_EQ(value(StoreComfirmLayer::kTotalPriceTag), "0");
    // The count is unsigned, so one step below 0 would wrap to 4294967295. The dialog has to stop
    // before that.
    press(StoreComfirmLayer::kMinusOneTag);
    EXPECT_EQ(dialog->getCount(), 0u);

    dialog->setVisible(false);
    // The dialog goes onto the UI stack so that the purchase has something to pop. Buying sends
    // the frame, with quantity 0 here, and then closes the dialog.
    mainLayer->pushUI(dialog, 0, false);
    press(StoreComfirmLayer::kBuyTag);
    EXPECT_EQ(takeFrames(), std::vector<std::vector<unsigned char>>{buyFrame(1, 0)});
    ASSERT_EQ(hooks.pops.size(), 1u);
    EXPECT_EQ(hooks.pops[0].first, dialog);
    EXPECT_FALSE(hooks.pops[0].second);
}

// One press takes the count from 1 to 2, and that is what the frame carries. With 150, which the
// buttons cannot reach, the same button sends nothing: it shows the toast and sets the count and
// its label to 99.
TEST_F(StoreComfirmTest, BuySendsTheCountAndAboveTheCapOnlyWarns) {
    dialog->UpdateGoodsInfo(2, 240);
    press(StoreComfirmLayer::kPlusOneTag);
    // Frames from before the purchase are dropped, so the comparison below sees only what the buy
    // button sent.
    takeFrames();
    press(StoreComfirmLayer::kBuyTag);
    EXPECT_EQ(takeFrames(), std::vector<std::vector<unsigned char>>{buyFrame(2, 2)});

    dialog->setCount(150);
    press(StoreComfirmLayer::kBuyTag);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ(test_support::TakeToast(), "购买个数不能超过99!");
    EXPECT_EQ(dialog->getCount(), 99u);
    EXPECT_EQ(shownText(StoreComfirmLayer::kCountTag), "99");
}

TEST_F(StoreComfirmTest, BothCloseButtonsPopTheDialog) {
    dialog->UpdateGoodsInfo(1, 150);
    takeFrames();
    for (int tag : {StoreComfirmLayer::kCloseTag, StoreComfirmLayer::kCloseTag2}) {
        // The recorded pops add up, so they are cleared for each button; otherwise the second
        // would be counted together with the first.
        hooks.pops.clear();
        press(tag);
        ASSERT_EQ(hooks.pops.size(), 1u) << tag;
        EXPECT_EQ(hooks.pops[0].first, dialog);
        EXPECT_FALSE(hooks.pops[0].second);
    }
    // Closing must not buy: neither of the two buttons sends a frame.
    EXPECT_TRUE(takeFrames().empty());
    // Any other tag does nothing.
    cocos2d::CCNode other;
    other.setTag(12345);
    hooks.pops.clear();
    dialog->btnCallback(&other);
    EXPECT_TRUE(hooks.pops.empty());
    EXPECT_EQ(dialog->getCount(), 1u);
}

// ---- a picture ----

class StoreComfirmRender : public StoreComfirmTest {
protected:
    // Only the drawing changes; the goods and the dialog come from the SetUp of StoreComfirmTest.
    bool offscreen() const override { return true; }
};

TEST_F(StoreComfirmRender, TheConfirmationOfADailyLimitedGoods) {
    dialog->UpdateGoodsInfo(1, 150);
    press(StoreComfirmLayer::kPlusOneTag);
    // The test does not push the dialog onto the UI stack, so it makes the dialog visible itself
    // before drawing.
    dialog->setVisible(true);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(15, 1.0f / 30);
    // The second delivery catches pictures asked for during the 15 frames, and two more frames
    // draw them before the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("StoreComfirmRender", "confirm"));
    // What the picture is for: the goods, its daily limit, two of them and
    // what they cost.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(shownText(StoreComfirmLayer::kNameTag), "回城卷轴");
    EXPECT_EQ(shownText(StoreComfirmLayer::kLimitTag), "每日限购1/3");
    EXPECT_EQ(shownText(StoreComfirmLayer::kCountTag), "2");
    EXPECT_EQ(value(StoreComfirmLayer::kUnitPriceTag), "150");
    // Two pieces at 150 each.
    EXPECT_EQ(value(StoreComfirmLayer::kTotalPriceTag), "300");
}

}  // namespace storecomfirm_test
