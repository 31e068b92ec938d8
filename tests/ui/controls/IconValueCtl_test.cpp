// The value icon: amounts as text, pictures by value class or item, the
// blink, colour and opacity, and the value popup it opens on touch-down (its
// text, size, place beside the icon, dispatcher hook and closing).

#include "ui/controls/IconValueCtl.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/PallwickTouchDispatcher.h"
#include "cocos2d/CCSprite.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CellsTestSupport.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/NodeUtil.h"

namespace iconvaluectl_test {

using cells_test_support::CellsFixture;
using cells_test_support::cellsLog;
using cells_test_support::cellsLogCount;
using cocos2d::ccc3;
using cocos2d::ccColor3B;
using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using kdx_singlebyte::XString;
using Tessarine::CommonNode;
using Tessarine::CTTFLabel;
using Tessarine::IconValueCtl;
using Tessarine::IconValueCtrlDesc;
using Tessarine::ItemAttribute;
using Tessarine::ValueIconShow;
using Tessarine::NodeUtil::getDeepChildByTag;

// The message is counted by its text, so it must match what the control logs.
const char* const kNoLabel = "IconValueCtl::setString failed: should call initData() first";
// These codes are single bits and can be joined: kPress | kBack is 0x100200, the mask the popup
// hooks.
const unsigned int kPress = 0x200;
const unsigned int kClick = 0x1;
const unsigned int kBack = 0x100000;
// The top bit is added to an event code to send it as a hooked event; the popup must look at the
// other bits to tell what happened.
const unsigned int kHooked = 0x80000000u;

// The real dispatcher, with a record of what was hooked and unhooked.
class RecordingDispatcher : public cocos2d::PallwickTouchDispatcher {
public:
    // Recorded first, then passed to the real dispatcher, so hooks take effect and later touches
    // still reach the popup.
    void hookEvents(CCNode* node, unsigned int mask) override {
        hooks.emplace_back(node, mask);
        cocos2d::PallwickTouchDispatcher::hookEvents(node, mask);
    }
    void unhookEvents(CCNode* node) override {
        unhooks.push_back(node);
        cocos2d::PallwickTouchDispatcher::unhookEvents(node);
    }
    // Plain pointers without a reference: good for comparing, not for use once a node may be gone.
    std::vector<std::pair<CCNode*, unsigned int>> hooks;
    std::vector<CCNode*> unhooks;
};

::testing::AssertionResult colorIs(const ccColor3B& actual, int r, int g, int b, int slack = 0) {
    // The channel differences are taken as int, so they can be negative. The slack is inclusive:
    // with 3, a channel that is off by 3 passes and one that is off by 4 fails.
    const int d[3] = {actual.r - r, actual.g - g, actual.b - b};
    for (int v : d)
        if (v > slack || v < -slack)
            return ::testing::AssertionFailure()
                   << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ") is not ("
                   << r << ", " << g << ", " << b << ")";
    return ::testing::AssertionSuccess();
}

class IconValueCtlTest : public CellsFixture {
protected:
    // Builds the icon from a named layout under the scene and runs onAfterChildPrepared, the step
    // that the bare layout's test expects to log the label it cannot find. A failed build is
    // reported here, but null still goes back to the caller.
    IconValueCtl* makeIcon(const char* tmpl = "cells_value_icon") {
        IconValueCtl* icon = mgr()->createNodeFromCommonCtlName<IconValueCtl>(tmpl, scene);
        EXPECT_NE(nullptr, icon) << tmpl;
        if (icon) {
            EXPECT_TRUE(icon->onAfterChildPrepared());
        }
        return icon;
    }
    static std::string labelText(IconValueCtl* icon) {
        return icon->valueLabel ? icon->valueLabel->getString() : std::string("(no label)");
    }
    static CCNode* part(IconValueCtl* icon, int tag) { return getDeepChildByTag(icon, tag); }
};

TEST_F(IconValueCtlTest, AfterBuildFindsTheLabelInDepthAndTakesItsColour) {
    IconValueCtl* icon = makeIcon();
    ASSERT_NE(nullptr, icon->valueLabel);
    EXPECT_EQ(icon->valueLabel, part(icon, 1));
    EXPECT_NE(icon, icon->valueLabel->getParent());  // found below an inner box
    // stringColor is the colour in use and originalColor the one ReSetColor goes back to; both
    // start as the label's colour from the layout.
    EXPECT_TRUE(colorIs(icon->stringColor, 255, 200, 0));
    EXPECT_TRUE(colorIs(icon->originalColor, 255, 200, 0));
    // Building the icon makes no popup; the first touch-down does that.
    EXPECT_EQ(nullptr, icon->getValueDesc());
    EXPECT_EQ(nullptr, icon->valueDescParent);
    EXPECT_EQ(0u, cellsLog().size()) << (cellsLog().empty() ? "" : cellsLog()[0]);
}

TEST_F(IconValueCtlTest, WithoutLabelEveryLabelOperationLogsAndDoesNoHarm) {
    IconValueCtl* icon = makeIcon("cells_value_icon_bare");
    EXPECT_EQ(nullptr, icon->valueLabel);
    EXPECT_EQ(1u, cellsLogCount("IconValueCtl cannot find m_pLabel"));

    // Drops the message logged by the build, so that the counts below cover these calls alone.
    cellsLog().clear();
    icon->setValue(7);
    icon->setString("x");
    icon->setStringPic("x", false);
    icon->setStringColor(ccc3(1, 2, 3));
    icon->ReSetColor();
    icon->setFontSize(30);
    // Six calls, one message each.
    EXPECT_EQ(6u, cellsLogCount(kNoLabel));
    // The amount is stored even though there is no label to write it to.
    EXPECT_EQ(7, icon->value);
    EXPECT_FALSE(part(icon, 2)->isVisible());                // setStringPic still hides the picture
    // Without a label to take a colour from, the original colour is white, so ReSetColor undoes
    // the 1, 2, 3 set above.
    EXPECT_TRUE(colorIs(icon->stringColor, 255, 255, 255));  // reset to the original colour

    cellsLog().clear();
    // Unlike the setters above, blink and initData pass over the absent label without this
    // message.
    icon->blink();
    EXPECT_TRUE(icon->initData(Tessarine::ValueIconShow_Gold, 9));
    EXPECT_EQ(9, icon->value);
    EXPECT_EQ(0u, cellsLogCount(kNoLabel));
}

TEST_F(IconValueCtlTest, AmountsAsText) {
    IconValueCtl* icon = makeIcon();
    ItemAttribute item;
    CCNode* popupParent = CommonNode::create();
    struct Step {
        const char* what;
        int kind;  // 0 initData(show), 1 initData(item), 2 setValue
        int amount;
        std::string text;
    };
    // The steps run in order on one icon, and their texts build on each other: after "500", an
    // initData with 0 must still read "500", while setValue(0) writes "0". Amounts from initData
    // by value class are shortened by MoneyConvert; setValue and item counts are written in full.
    const Step steps[] = {
        {"currency 500", 0, 500, "500"},
        {"currency 0 leaves the text", 0, 0, "500"},
        {"setValue 0 writes it", 2, 0, "0"},
        {"currency 123456 in ten thousands", 0, 123456, Tessarine::MoneyConvert(123456).c_str()},
        {"setValue 123456 in full", 2, 123456, "123456"},
        {"item count in full", 1, 123456, "123456"},
        {"item count 0 leaves the text", 1, 0, "123456"},
        {"negative currency", 0, -42, "-42"},
    };
    for (const Step& s : steps) {
        if (s.kind == 0) {
            EXPECT_TRUE(icon->initData(Tessarine::ValueIconShow_Copper, s.amount));
        }
        if (s.kind == 1) {
            EXPECT_TRUE(icon->initData(&item, s.amount, popupParent));
        }
        if (s.kind == 2) icon->setValue(s.amount);
        EXPECT_EQ(s.text, labelText(icon)) << s.what;
        // The stored value follows the amount even where the text stays: in the second step the
        // label reads "500" while value is 0.
        EXPECT_EQ(s.amount, icon->value) << s.what;
    }
    // If the shortened form equalled the plain digits, the steps above could not tell the two ways
    // of writing apart.
    EXPECT_NE(std::string("123456"), std::string(Tessarine::MoneyConvert(123456).c_str()));

    // A hidden label comes back with a new amount, not with 0.
    icon->valueLabel->setVisible(false);
    // An amount of 0 leaves the text alone and does not show the label again either.
    icon->initData(Tessarine::ValueIconShow_Copper, 0);
    EXPECT_FALSE(icon->valueLabel->isVisible());
    icon->initData(Tessarine::ValueIconShow_Copper, 3);
    EXPECT_TRUE(icon->valueLabel->isVisible());
}

TEST_F(IconValueCtlTest, PicturesByValueClassAndByItem) {
    IconValueCtl* icon = makeIcon();
    CCNode* currency = part(icon, 2);
    CCNode* itemPart = part(icon, 3);
    CCNode* popupParent = CommonNode::create();

    struct Case {
        unsigned int show;
        bool shown;
        // The test pictures have different pixel sizes, so the size tells which one was loaded.
        int picture;  // pixel size of the picture, 0 none
        bool logged;
    };
    // Classes up to 22 show the currency part and 23 hides it. Classes 5 and 22 show the part but
    // find no picture path, which leaves it empty and logs a line.
    const Case cases[] = {
        {0, true, 5, false}, {1, true, 6, false},   {2, true, 7, false},
        {5, true, 0, true},  // no IconPath entry: no picture
        {22, true, 0, true}, {23, false, 0, false}, {1000, false, 0, false},
    };
    for (const Case& c : cases) {
        cellsLog().clear();
        // An item first, so each case shows what initData(show) undoes.
        ItemAttribute item;
        icon->initData(&item, 1, popupParent);
        // Switching to a value class also clears the item pointer, which matters here because the
        // item lives for one pass of the loop.
        EXPECT_TRUE(icon->initData(static_cast<ValueIconShow>(c.show), 1));
        // Pictures have to be delivered before their size can be read.
        ASSERT_TRUE(deliverPictures());
        EXPECT_EQ(c.shown, currency->isVisible()) << c.show;
        if (c.shown) {
            EXPECT_EQ(c.picture, pictureSize(currency)) << c.show;
        }
        EXPECT_FALSE(itemPart->isVisible()) << c.show;
        EXPECT_EQ(c.show, static_cast<unsigned int>(icon->valueClassify));
        EXPECT_EQ(nullptr, icon->itemAttribute);
        EXPECT_EQ(nullptr, icon->descLayerParent);
        // The line carries the class number, so a message about another class does not count.
        const std::string line =
            "IconValueCtl::initData cannot find strIconPath, valueClassify=[" + std::to_string(c.show) + "]";
        EXPECT_EQ(c.logged ? 1u : 0u, cellsLogCount(line)) << c.show;
    }

    // An item shows its own picture, or ImgPath entry 0 without one; the
    // value class stays what it was.
    icon->initData(Tessarine::ValueIconShow_Gold, 1);
    // The icon keeps the address it is given, as the check on itemAttribute shows, so an item must
    // stay alive for as long as the icon uses it.
    ItemAttribute withIcon;
    withIcon.IconPath = "cells/item_icon.png";
    ItemAttribute withoutIcon;
    const struct {
        const ItemAttribute* item;
        int picture;
    } items[] = {{&withIcon, 11}, {&withoutIcon, 9}};
    for (const auto& c : items) {
        EXPECT_TRUE(icon->initData(c.item, 4, popupParent));
        ASSERT_TRUE(deliverPictures());
        EXPECT_TRUE(itemPart->isVisible());
        EXPECT_EQ(c.picture, pictureSize(itemPart));
        // The two picture parts exclude each other: an item hides the currency part, and a value
        // class hides the item part.
        EXPECT_FALSE(currency->isVisible());
        EXPECT_EQ(c.item, icon->itemAttribute);
        EXPECT_EQ(popupParent, icon->descLayerParent);
        EXPECT_EQ(Tessarine::ValueIconShow_Gold, icon->valueClassify);
    }

    // setStringPic shows or hides the currency picture and writes the text.
    icon->setStringPic("abc", true);
    // The item shown last had hidden this part; setStringPic brings it back without another
    // initData.
    EXPECT_TRUE(currency->isVisible());
    EXPECT_EQ("abc", labelText(icon));
    icon->setStringPic("def", false);
    EXPECT_FALSE(currency->isVisible());
    EXPECT_EQ("def", labelText(icon));
}

TEST_F(IconValueCtlTest, BlinkRunsSixTintsAndEndsOnTheStringColour) {
    IconValueCtl* icon = makeIcon();
    icon->setStringColor(ccc3(30, 60, 90));
    // setStringColor reaches the label at once, not with the next blink.
    EXPECT_TRUE(colorIs(icon->valueLabel->getColor(), 30, 60, 90));
    icon->blink();
    frame(0.0f);  // an action's first frame starts its clock
    // Two rounds of green, red and the string colour. Each tint takes 0.2 s, checked at its middle
    // and its end, so the whole blink lasts 1.2 s.
    const int expected[6][3] = {{10, 255, 10}, {255, 10, 10}, {30, 60, 90},
                                {10, 255, 10}, {255, 10, 10}, {30, 60, 90}};
    for (int i = 0; i < 6; ++i) {
        frame(0.1f);
        // Halfway through a step the colour is between its ends.
        const ccColor3B mid = icon->valueLabel->getColor();
        const ccColor3B from =
            i == 0 ? ccc3(30, 60, 90) : ccc3(expected[i - 1][0], expected[i - 1][1], expected[i - 1][2]);
        // The first tint goes from 30, 60, 90 to 10, 255, 10, so its middle is near 20, 157, 50.
        // The slack of 3 takes up the rounding to bytes.
        EXPECT_TRUE(colorIs(mid, (from.r + expected[i][0]) / 2, (from.g + expected[i][1]) / 2,
                            (from.b + expected[i][2]) / 2, 3))
            << "step " << i;
        frame(0.1f);
        EXPECT_TRUE(colorIs(icon->valueLabel->getColor(), expected[i][0], expected[i][1], expected[i][2], 3))
            << "step " << i;
    }
    // One more frame lets the finished action be removed, so the count of running actions can
    // reach 0.
    frame(0.1f);
    EXPECT_EQ(0u, icon->valueLabel->numberOfRunningActions());
    EXPECT_TRUE(colorIs(icon->valueLabel->getColor(), 30, 60, 90));

    // ReSetColor goes back to the layout's colour.
    icon->ReSetColor();
    // The 30, 60, 90 set before the blink is dropped from the icon as well as from the label.
    EXPECT_TRUE(colorIs(icon->stringColor, 255, 200, 0));
    EXPECT_TRUE(colorIs(icon->valueLabel->getColor(), 255, 200, 0));
}

TEST_F(IconValueCtlTest, ColourGoesToTheBackgroundAndOpacityToTheVisibleParts) {
    IconValueCtl* icon = makeIcon();
    // The picture gets tag -3, by which it is looked up below.
    ASSERT_TRUE(Tessarine::NodeUtil::createBgImageNoDelay(icon, "cells/value_0.png",
                                                          cocos2d::CCRect(0, 0, 0, 0), -2, -3, false));
    // A value class shows the currency part and hides the item part, which gives the opacity check
    // one visible and one hidden picture.
    icon->initData(Tessarine::ValueIconShow_Copper, 1);
    // A picture on the hidden item part too.
    ASSERT_TRUE(Tessarine::NodeUtil::createBgImageNoDelay(part(icon, 3), "cells/value_1.png",
                                                          cocos2d::CCRect(0, 0, 0, 0), -2, -3, false));
    // Delivery comes before the lookups, which would otherwise depend on pictures still on their
    // way.
    ASSERT_TRUE(deliverPictures());
    auto* background = dynamic_cast<cocos2d::CCSprite*>(icon->getChildByTag(-3));
    auto* currencyImage = dynamic_cast<cocos2d::CCSprite*>(part(icon, 2)->getChildByTag(-3));
    auto* itemImage = dynamic_cast<cocos2d::CCSprite*>(part(icon, 3)->getChildByTag(-3));
    ASSERT_NE(nullptr, background);
    ASSERT_NE(nullptr, currencyImage);
    ASSERT_NE(nullptr, itemImage);

    icon->setColor(ccc3(1, 2, 3));
    // setColor is kept by the icon and passed to its background picture; the amount's colour is
    // managed apart, through setStringColor.
    EXPECT_TRUE(colorIs(icon->getColor(), 1, 2, 3));
    EXPECT_TRUE(colorIs(background->getColor(), 1, 2, 3));
    EXPECT_TRUE(colorIs(icon->valueLabel->getColor(), 255, 200, 0));  // the label keeps its own

    icon->setOpacity(77);
    EXPECT_EQ(77, icon->getOpacity());
    EXPECT_EQ(77, background->getOpacity());
    EXPECT_EQ(77, icon->valueLabel->getOpacity());
    EXPECT_EQ(77, currencyImage->getOpacity());
    // The hidden item picture stays at full opacity, so showing that part later does not bring the
    // 77 with it.
    EXPECT_EQ(255, itemImage->getOpacity());  // hidden part
}

// Adds a recording dispatcher and a 1280 x 720 popup parent to the icon tests. The popup is opened
// by calling the icon's touch handler directly, while the closing tests also send taps through the
// dispatcher.
class IconValuePopupTest : public IconValueCtlTest {
protected:
    void SetUp() override {
        // The base setup has to run first, because the director and the scene used below come from
        // it.
        IconValueCtlTest::SetUp();
        dispatcher = new RecordingDispatcher();
        ASSERT_TRUE(dispatcher->init());
        // new leaves one reference and autorelease hands it to the pool, so the fixture's own
        // pointer does not keep the dispatcher alive.
        dispatcher->autorelease();
        director->setNativeTouchDispatcher(dispatcher);
        popupParent = CommonNode::create();
        // The height of 720 is what the placement test measures the top edge against and what
        // touchDown flips y with.
        popupParent->setContentSize(CCSize(1280, 720));
        scene->addChild(popupParent);
    }

    IconValueCtl* iconAt(float x, float y, ValueIconShow show) {
        IconValueCtl* icon = makeIcon();
        icon->setPosition(x, y);
        // This is the parent for the value popup, and without it a touch-down opens nothing. It is
        // separate from descLayerParent, which initData sets for items.
        icon->valueDescParent = popupParent;
        icon->initData(show, 10);
        return icon;
    }

    // A touch at a GL point through the dispatcher, as the view delivers it.
    void touchDown(float glX, float glY) {
        int ids[1] = {1};
        float xs[1] = {glX};
        // Touches arrive with y counted from the top, GL points from the bottom: GL y 305 is sent
        // as 720 - 305 = 415.
        float ys[1] = {720.0f - glY};
        dispatcher->handleTouchesBegin(1, ids, xs, ys);
        // Begin and end at the same spot make a full tap, so a node below can get both a press and
        // a click.
        dispatcher->handleTouchesEnd(1, ids, xs, ys);
        // The long frame puts a second between one tap and the next.
        frame(1.0f);
    }

    RecordingDispatcher* dispatcher = nullptr;
    CommonNode* popupParent = nullptr;
};

TEST_F(IconValuePopupTest, TouchDownOpensThePopupWithTheExplanationAndHooksIt) {
    IconValueCtl* icon = iconAt(600, 300, Tessarine::ValueIconShow_Copper);
    // The press is returned as it came in, even though the popup opened.
    EXPECT_EQ(kPress, icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr));
    IconValueCtrlDesc* desc = icon->getValueDesc();
    ASSERT_NE(nullptr, desc);
    EXPECT_EQ(popupParent, desc->getParent());
    EXPECT_TRUE(desc->isVisible());
    EXPECT_EQ(icon, desc->anchorNode);
    EXPECT_STREQ("铜币：购买物品所需", desc->text.c_str());
    ASSERT_NE(nullptr, desc->textLabel);
    EXPECT_TRUE(desc->textLabel->isVisible());
    EXPECT_STREQ("铜币：购买物品所需", desc->textLabel->getString());
    // Opening hooks the popup once, for the press and the back key, the two events that can close
    // it.
    ASSERT_EQ(1u, dispatcher->hooks.size());
    EXPECT_EQ(desc, dispatcher->hooks[0].first);
    EXPECT_EQ(0x100200u, dispatcher->hooks[0].second);

    // The next touch-down reuses the popup.
    desc->setVisible(false);
    // The popup was only hidden, so this press has to show the same node again; the parent still
    // has one child afterwards.
    icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr);
    EXPECT_EQ(desc, icon->getValueDesc());
    EXPECT_TRUE(desc->isVisible());
    EXPECT_EQ(1u, popupParent->getChildrenCount());

    // Other events are the node's to take by its touch flags ("click").
    EXPECT_EQ(kClick, icon->rnOnNativeTouchEvent(CCPoint(1, 1), kClick, nullptr));
    // 0x4 is not among the icon's touch flags, so it comes back as 0, not taken.
    EXPECT_EQ(0u, icon->rnOnNativeTouchEvent(CCPoint(1, 1), 0x4, nullptr));
}

TEST_F(IconValuePopupTest, ExplanationTextDecidesWhetherAPopupOpens) {
    struct Case {
        unsigned int show;
        bool opens;
        bool textShown;
    };
    // 2 is "no"; 23 and beyond have no entry: a popup without text.
    const Case cases[] = {{1, true, true}, {2, false, false}, {23, true, false}, {4000, true, false}};
    for (const Case& c : cases) {
        // A new icon for each case, since an icon keeps its popup and an earlier one would hide
        // that nothing opened.
        IconValueCtl* icon = iconAt(600, 300, static_cast<ValueIconShow>(c.show));
        icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr);
        IconValueCtrlDesc* desc = icon->getValueDesc();
        EXPECT_EQ(c.opens, desc != nullptr) << c.show;
        if (desc) {
            // Without an entry the popup still opens, but its label is hidden.
            EXPECT_EQ(c.textShown, desc->textLabel->isVisible()) << c.show;
        }
    }
}

TEST_F(IconValuePopupTest, NoPopupParentOrNoBuildLeavesTheEventUntouched) {
    IconValueCtl* icon = iconAt(600, 300, Tessarine::ValueIconShow_Copper);
    icon->valueDescParent = nullptr;
    // With no touch flags set, the kPress returned below cannot come from the node's own flag
    // check; the event is simply handed back.
    icon->setTouchFlags(0);
    EXPECT_EQ(kPress, icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr));
    EXPECT_EQ(nullptr, icon->getValueDesc());

    // A popup layout without its text label fails its build and leaves
    // nothing behind.
    writeText("ui/config/ui_config_iconvaluectrl.xml",
              "<layer csize=\"100,50,0,0\"><child ctype=\"node\" t=\"4\"/></layer>");
    // The parent is back in place, so now the broken layout alone can keep the popup from opening.
    icon->valueDescParent = popupParent;
    EXPECT_EQ(kPress, icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr));
    EXPECT_EQ(nullptr, icon->getValueDesc());
    // A failed build must not leave a half-made popup in the parent, nor hook it.
    EXPECT_EQ(0u, popupParent->getChildrenCount());
    EXPECT_TRUE(dispatcher->hooks.empty());
}

TEST_F(IconValuePopupTest, APopupItsParentDroppedIsBuiltAgain) {
    IconValueCtl* icon = iconAt(600, 300, Tessarine::ValueIconShow_Copper);
    icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr);
    IconValueCtrlDesc* first = icon->getValueDesc();
    ASSERT_NE(nullptr, first);
    // Removing the popup through its parent may free it, so first is not used after this. The icon
    // must notice the loss at the next press instead of showing the old popup.
    popupParent->removeAllChildrenWithCleanup(true);
    icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr);
    IconValueCtrlDesc* second = icon->getValueDesc();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(popupParent, second->getParent());
    EXPECT_TRUE(second->isVisible());
}

TEST_F(IconValuePopupTest, ClickOnAnItemIsLeftToTheItemPopup) {
    IconValueCtl* icon = iconAt(600, 300, Tessarine::ValueIconShow_Copper);
    ItemAttribute item;
    // Without a popup parent the click is the node's as usual.
    icon->initData(&item, 1, nullptr);
    // The icon has a value popup parent from iconAt, but that does not matter here: the third
    // argument of initData decides whether the click is given up.
    EXPECT_EQ(kClick, icon->rnOnNativeTouchEvent(CCPoint(1, 1), kClick, nullptr));
    icon->initData(&item, 1, popupParent);
    // An item together with a popup parent makes the icon return 0 for the click, so it does not
    // claim it.
    EXPECT_EQ(0u, icon->rnOnNativeTouchEvent(CCPoint(1, 1), kClick, nullptr));
    icon->initData(Tessarine::ValueIconShow_Copper, 1);
    // Going back to a value class clears the item and its popup parent, and the icon takes clicks
    // again.
    EXPECT_EQ(kClick, icon->rnOnNativeTouchEvent(CCPoint(1, 1), kClick, nullptr));
}

TEST_F(IconValuePopupTest, PopupFitsItsTextWithMargins) {
    IconValueCtl* icon = iconAt(600, 300, Tessarine::ValueIconShow_Copper);
    icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr);
    IconValueCtrlDesc* desc = icon->getValueDesc();
    ASSERT_NE(nullptr, desc);
    EXPECT_FLOAT_EQ(15.0f, desc->margin);
    const float width = desc->getContentSize().width;
    // The width comes from the layout and stays fixed; only the height follows the text.
    EXPECT_FLOAT_EQ(240.0f, width);

    // A long text wraps: the popup grows with it and the label keeps 15
    // points above and below.
    const struct {
        const char* text;
    } texts[] = {{"short"},
                 {"一段很长的说明文字，会在弹出框的宽度处换行，所以弹出框必须跟着变高才能放下全部内容。"}};
    float lastHeight = 0;
    for (const auto& t : texts) {
        desc->text = t.text;
        // Setting text alone changes nothing on screen; updateContent writes the label and then
        // sizes the popup around it.
        desc->updateContent();
        const float h = desc->textLabel->getContentSize().height;
        EXPECT_GT(h, 0.0f);
        EXPECT_FLOAT_EQ(width, desc->getContentSize().width);
        EXPECT_FLOAT_EQ(30.0f + h, desc->getContentSize().height) << t.text;
        // With the popup 30 + h high this comes to y = 15 for any label height: a 20-point label
        // gives a popup of 50 and 50 - 15 - 20 = 15.
        EXPECT_FLOAT_EQ(desc->getContentSize().height - 15.0f - h, desc->textLabel->getPositionY());
        EXPECT_FLOAT_EQ(15.0f, desc->textLabel->getPositionX());
        // The second text is long enough to wrap, so its popup must be taller than the first one.
        EXPECT_GT(desc->getContentSize().height, lastHeight);
        lastHeight = desc->getContentSize().height;
    }

    // An empty text hides the label and leaves the size.
    desc->text = "";
    desc->updateContent();
    EXPECT_FALSE(desc->textLabel->isVisible());
    // The height left over from the long text stays, since an empty text does not lay the popup
    // out again.
    EXPECT_FLOAT_EQ(lastHeight, desc->getContentSize().height);
}

TEST_F(IconValuePopupTest, PopupSitsLeftOfTheIconElseRightAndBelowTheTop) {
    IconValueCtl* icon = iconAt(600, 300, Tessarine::ValueIconShow_Copper);
    icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr);
    IconValueCtrlDesc* desc = icon->getValueDesc();
    ASSERT_NE(nullptr, desc);
    const float w = desc->getContentSize().width;  // 240
    const float h = desc->getContentSize().height;
    struct Case {
        float x, y;
        float wantX, wantY;
    };
    // The popup goes 10 points left of the icon. For x = 250 that is 250 - 10 - 240 = 0, which
    // still fits; for x = 200 it would be -50, so it moves to 200 + 120 + 10 = 330. At y = 700 its
    // top would pass 720, so it is lowered to end 10 points below the top.
    const Case cases[] = {
        {600, 300, 600 - 10 - w, 300},           // room on the left
        {250, 300, 250 - 10 - w, 300},           // exactly at 0
        {200, 300, 200 + 120 + 10, 300},         // no room: right of the icon (width 120)
        {600, 700, 600 - 10 - w, 720 - h - 10},  // would stick out at the top
    };
    for (const Case& c : cases) {
        icon->setPosition(c.x, c.y);
        desc->updatePosition(icon);
        EXPECT_FLOAT_EQ(c.wantX, desc->getPositionX()) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(c.wantY, desc->getPositionY()) << c.x << "," << c.y;
    }

    // The anchor's corner is carried through world space into the parent.
    popupParent->setPosition(100, 50);
    // The icon stays in the scene while the parent is shifted by 100, 50, so the two no longer
    // share an origin: the popup lands at 700 - 100 - 10 - 240 = 350 and 300 - 50 = 250 inside its
    // parent.
    icon->setPosition(700, 300);
    desc->updatePosition(icon);
    EXPECT_FLOAT_EQ(700 - 100 - 10 - w, desc->getPositionX());
    EXPECT_FLOAT_EQ(250, desc->getPositionY());

    // Nothing to place against: the popup stays.
    const CCPoint before = desc->getPosition();
    // A null anchor must be accepted, and the last position kept.
    desc->updatePosition(nullptr);
    EXPECT_FLOAT_EQ(before.x, desc->getPositionX());
}

TEST_F(IconValuePopupTest, OutsideTouchOrBackKeyClosesAndUnhooks) {
    IconValueCtl* icon = iconAt(600, 300, Tessarine::ValueIconShow_Copper);
    icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr);
    IconValueCtrlDesc* desc = icon->getValueDesc();
    ASSERT_NE(nullptr, desc);
    // The position is the popup's lower left corner: 5 points to the right and up is inside, 5
    // points to the left is outside.
    const CCPoint at = desc->getPosition();

    // Inside the popup it stays open.
    touchDown(at.x + 5, at.y + 5);
    EXPECT_TRUE(desc->isVisible());
    // A tap inside keeps the hook too, so the popup goes on listening for the tap that closes it.
    EXPECT_TRUE(dispatcher->unhooks.empty());

    // Outside it closes.
    touchDown(at.x - 5, at.y + 5);
    EXPECT_FALSE(desc->isVisible());
    // Closing hides the popup and unhooks it together; a popup left hooked would go on receiving
    // touches while hidden.
    ASSERT_EQ(1u, dispatcher->unhooks.size());
    EXPECT_EQ(desc, dispatcher->unhooks[0]);

    // Unhooked, a later touch-down no longer reaches it.
    touchDown(at.x - 5, at.y + 5);
    // Had the hidden popup still been hooked, this tap would have unhooked it a second time.
    EXPECT_EQ(1u, dispatcher->unhooks.size());

    // Opened again, the back key closes it.
    icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr);
    EXPECT_TRUE(desc->isVisible());
    // This goes through the dispatcher's keypad path, so it also checks that the second opening
    // hooked the popup again.
    dispatcher->handleKeypad(1);
    EXPECT_FALSE(desc->isVisible());
    EXPECT_EQ(2u, dispatcher->unhooks.size());
}

// A node under the popup that notes the presses and clicks it takes.
class LiveControl : public cocos2d::CCNode {
public:
    unsigned int rnOnNativeTouchEvent(const CCPoint&, unsigned int code, cocos2d::CCTouch*) override {
        // Counts events, not taps: a full tap adds one for the press and one for the click.
        if (code & (kPress | kClick)) ++taken;
        // Claims just the events set in its touch flags.
        return code & getTouchFlags();
    }
    int taken = 0;
};

// A tap outside the open popup that lands on a live control only closes the
// popup; the next tap there reaches the control.
TEST_F(IconValuePopupTest, AnOutsideTapOnALiveControlOnlyCloses) {
    scene->setTouchFlags(cocos2d::kCCNodeTouchPassOn);
    LiveControl* below = new LiveControl();
    below->init();
    below->autorelease();
    below->setTouchFlags(cocos2d::kCCNodeTouchChild | kPress | kClick);
    // It covers the whole screen, so a tap beside the popup is sure to land on it; order -1 puts
    // it below the popup's parent.
    below->setContentSize(CCSize(1280, 720));
    scene->addChild(below, -1);
    IconValueCtl* icon = iconAt(600, 300, Tessarine::ValueIconShow_Copper);
    icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr);
    IconValueCtrlDesc* desc = icon->getValueDesc();
    ASSERT_NE(nullptr, desc);
    ASSERT_TRUE(desc->isVisible());
    const CCPoint at = desc->getPosition();
    touchDown(at.x - 5, at.y + 5);
    EXPECT_FALSE(desc->isVisible());
    // Neither the press nor the click of the closing tap may get through.
    EXPECT_EQ(0, below->taken);
    touchDown(at.x - 5, at.y + 5);
    // The same point now gives press and click, so it was the open popup that held the first tap
    // back.
    EXPECT_EQ(2, below->taken);
}

TEST_F(IconValuePopupTest, PopupAnswersHookedEventsDirectly) {
    IconValueCtl* icon = iconAt(600, 300, Tessarine::ValueIconShow_Copper);
    icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr);
    IconValueCtrlDesc* desc = icon->getValueDesc();
    ASSERT_NE(nullptr, desc);
    struct Case {
        const char* what;
        bool visibleBefore;
        CCPoint point;
        unsigned int event;
        bool closes;
    };
    // The points are in the popup's own coordinates, so -5 lies left of its edge. A press closes
    // the popup if it falls outside or if the popup is hidden already, the back key closes it with
    // or without the hooked bit, and a click outside leaves it open.
    const Case cases[] = {
        {"inside", true, CCPoint(5, 5), kPress | kHooked, false},
        {"outside", true, CCPoint(-5, 5), kPress | kHooked, true},
        {"inside while hidden", false, CCPoint(5, 5), kPress | kHooked, true},
        {"back key", true, CCPoint(5, 5), kBack | kHooked, true},
        {"unhooked back key", true, CCPoint(5, 5), kBack, true},
        {"other event outside", true, CCPoint(-5, 5), kClick | kHooked, false},
    };
    for (const Case& c : cases) {
        // Visibility is set directly, without opening or hooking, so the hidden case can be
        // reached at will.
        desc->setVisible(c.visibleBefore);
        dispatcher->unhooks.clear();
        const unsigned int result = desc->rnOnNativeTouchEvent(c.point, c.event, nullptr);
        if (c.closes) {
            // A press or the back key closing the shown popup goes no further.
            const bool swallows = c.visibleBefore && (c.event & (kPress | kBack));
            // Swallowing takes a popup that was showing: the press on the hidden one still unhooks
            // it but returns 0, so nodes below can have that press.
            EXPECT_EQ(swallows ? static_cast<unsigned int>(cocos2d::kCCTouchEventSwallowed) : 0u, result) << c.what;
            EXPECT_FALSE(desc->isVisible()) << c.what;
            EXPECT_EQ(1u, dispatcher->unhooks.size()) << c.what;
        } else {
            // An event that closes nothing must leave both the visibility and the hook alone.
            EXPECT_EQ(c.visibleBefore, desc->isVisible()) << c.what;
            EXPECT_TRUE(dispatcher->unhooks.empty()) << c.what;
        }
    }
}

TEST_F(IconValuePopupTest, PopupOutlivesItsIconWithoutPointingAtIt) {
    IconValueCtl* icon = iconAt(600, 300, Tessarine::ValueIconShow_Copper);
    icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr);
    IconValueCtrlDesc* desc = icon->getValueDesc();
    ASSERT_NE(nullptr, desc);
    // The extra reference keeps the popup valid for the checks below, whatever the icon's end does
    // to it; the release at the end balances it.
    desc->retain();
    icon->removeFromParentAndCleanup(true);
    frame(0.0f);  // the icon goes with the pool
    // The popup refers back to its icon through anchorNode, which has to be cleared when the icon
    // goes, or a later placement would read freed memory.
    EXPECT_EQ(nullptr, desc->anchorNode);
    EXPECT_EQ(popupParent, desc->getParent());
    desc->release();
}

// The sample bundle's popup layout builds a working popup.
TEST_F(IconValuePopupTest, SampleBundlePopupLayoutBuilds) {
    const image_test_support::Bytes sample = image_test_support::readFile(
        std::string(TEST_FIXTURES_DIR) + "/../../assets/ui/config/ui_config_iconvaluectrl.xml");
    // An unreadable file would give empty bytes, so the test stops here instead of failing later
    // on a layout without content.
    ASSERT_FALSE(sample.empty());
    // This replaces the fixture's popup layout and has to come before the first touch-down, when
    // the popup is built from it.
    bundle.write("ui/config/ui_config_iconvaluectrl.xml", sample);
    IconValueCtl* icon = iconAt(600, 300, Tessarine::ValueIconShow_Gold);
    icon->rnOnNativeTouchEvent(CCPoint(1, 1), kPress, nullptr);
    IconValueCtrlDesc* desc = icon->getValueDesc();
    ASSERT_NE(nullptr, desc);
    ASSERT_NE(nullptr, desc->textLabel);
    EXPECT_STREQ("元宝：充值获得", desc->textLabel->getString());
    // The 15-point margins above and below and the 10-point gap to the icon hold for this layout
    // as well; the width is read from the popup, since this layout may set its own.
    EXPECT_FLOAT_EQ(30.0f + desc->textLabel->getContentSize().height, desc->getContentSize().height);
    EXPECT_FLOAT_EQ(600 - 10 - desc->getContentSize().width, desc->getPositionX());
}

}  // namespace iconvaluectl_test
