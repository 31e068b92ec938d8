// The loaders of the label sprite, the statistic line, the timer and the
// shop cell: built from a fixture layout through the registry, each
// attribute read as the element asks, and every step refusing a null node.

#include <gtest/gtest.h>

#include <string>

#include "cocos2d/CCSprite.h"
#include "ui/controls/BDValueCtl.h"
#include "ui/controls/CLabelSpriteCtl.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/ItemIconCtlForSell.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/controls/ValueWidgetsTestSupport.h"
#include "ui/layout/XmlLoader.h"
#include "ui/layout/XmlLoader_CustomController.h"

namespace xmlloader_valuewidgets_test {

using cells_test_support::cellsLogCount;
using Tessarine::BDValueCtl;
using Tessarine::CLabelSpriteCtl;
using Tessarine::CommonLayer;
using Tessarine::CTTFLabel;
using Tessarine::ItemIconCtlForSell;
using Tessarine::TimeCountCtl;
using Tessarine::NodeUtil::getDeepChildByTag;
using value_widgets_test_support::ValueWidgetsFixture;
namespace traits = Tessarine::xmlloader_customcontroller_traits;

// Both traits are settled at compile time, so a timer that loses one of these hooks stops the
// build here and not later with a missing label in some layout.
static_assert(traits::HasOwnInit<TimeCountCtl>::value, "the timer resets itself in the init step");
static_assert(traits::HasAfterChildHook<TimeCountCtl>::value, "the timer finds its label after the children");

const char* const kLayout = "ui/config/ui_config_value_widgets.xml";

class XmlLoaderValueWidgetsTest : public ValueWidgetsFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because the rest of this class leans on it: buildLayout()
        // needs its scene and its mgr().
        ValueWidgetsFixture::SetUp();
        copyFixture(kLayout, kLayout);
    }
    // A failed build is reported with EXPECT, since a gtest ASSERT can return only from a void
    // function; the pointer is handed back as it is.
    CommonLayer* buildLayout() {
        CommonLayer* layer = mgr()->createLayerWithXmlByPath<CommonLayer>(kLayout, scene);
        EXPECT_NE(nullptr, layer);
        return layer;
    }
    // The cast gives null both for a tag that is missing and for a node of another class, so one
    // ASSERT_NE in a test covers both cases.
    template <class T>
    static T* part(cocos2d::CCNode* node, int tag) {
        return dynamic_cast<T*>(getDeepChildByTag(node, tag));
    }
    // A missing label reads as "(none)", which keeps it apart from a label that exists but shows
    // an empty text.
    static std::string label(cocos2d::CCNode* node, int tag) {
        CTTFLabel* text = part<CTTFLabel>(node, tag);
        return text ? text->getString() : "(none)";
    }
};

TEST_F(XmlLoaderValueWidgetsTest, LabelSpriteTakesItsPictureAndTranslatedText) {
    // The translation is put in place before the build, because the keyed label is compared right
    // after it and nothing refreshes the text in between.
    translate({{"出售", "Sell"}});
    CommonLayer* layer = buildLayout();
    CLabelSpriteCtl* keyed = part<CLabelSpriteCtl>(layer, 10);
    CLabelSpriteCtl* plain = part<CLabelSpriteCtl>(layer, 11);
    ASSERT_NE(nullptr, keyed);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ("Sell", label(keyed, 1));  // "#" marks a translation key
    EXPECT_EQ("出售", label(plain, 1));   // any other text is shown as written
    // The sizes below are read only once the pictures have been delivered; the texts above do not
    // depend on them and are checked first.
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(6, static_cast<int>(part<cocos2d::CCSprite>(keyed, 2)->getContentSize().width));
    EXPECT_EQ(4, pictureSize(plain));  // background at z -2, tag -3
    EXPECT_EQ(-2, plain->getChildByTag(-3)->getZOrder());
    // Masking with kTouchFlags and comparing with the same value asks for all of its bits, while
    // other bits of the cell may be set freely.
    EXPECT_EQ(CLabelSpriteCtl::kTouchFlags, keyed->getTouchFlags() & CLabelSpriteCtl::kTouchFlags);
}

TEST_F(XmlLoaderValueWidgetsTest, StatisticLineFlagsTakeEffectInTheirOrder) {
    CommonLayer* layer = buildLayout();
    BDValueCtl* marked = part<BDValueCtl>(layer, 20);
    BDValueCtl* plain = part<BDValueCtl>(layer, 21);
    ASSERT_NE(nullptr, marked);
    ASSERT_NE(nullptr, plain);
    // unify_atk comes before classify: the title is the unified one; mark
    // comes after: the value 0 of classify has no sign, later values do.
    EXPECT_EQ("攻击", label(marked, 2));
    EXPECT_EQ("0", label(marked, 1));
    EXPECT_EQ(Tessarine::BDC_PhysicDamage, marked->dataClassify);
    EXPECT_TRUE(marked->signedFormat);
    EXPECT_EQ(10, marked->labelColor.r);
    EXPECT_EQ(30, marked->labelColor.b);
    // This is a later value, so the sign set by mark shows: 5 becomes "+5". The same call on the
    // plain line further down gives "5".
    marked->setData(5, false);
    EXPECT_EQ("+5", label(marked, 1));

    // The expected title is asked from BattleDataTitle() instead of being written out, so the
    // check is about which entry the line uses by default and not about its wording.
    EXPECT_EQ(std::string(Tessarine::BattleDataTitle(Tessarine::BDC_MagicDamage, false, false).c_str()),
              label(plain, 2));
    plain->setData(5, false);
    EXPECT_EQ("5", label(plain, 1));
}

TEST_F(XmlLoaderValueWidgetsTest, TimerFindsItsLabelAndStartsWithoutListeners) {
    CommonLayer* layer = buildLayout();
    TimeCountCtl* timer = part<TimeCountCtl>(layer, 30);
    TimeCountCtl* bare = part<TimeCountCtl>(layer, 31);
    ASSERT_NE(nullptr, timer);
    ASSERT_NE(nullptr, bare);
    // Comparing pointers shows that the hook after the children stored the very label with tag 1,
    // not just some label.
    EXPECT_EQ(part<CTTFLabel>(timer, 1), timer->timeLabel);
    EXPECT_EQ(90, timer->getColor().r);
    EXPECT_EQ(nullptr, timer->listener);
    EXPECT_EQ(nullptr, timer->passListener);
    // A timer without a label child still builds; its timeLabel simply stays null.
    EXPECT_EQ(nullptr, bare->timeLabel);
    // 61 seconds split into 0 hours, 1 minute and 1 second, each shown with two digits:
    // "00:01:01".
    timer->setSecs(61, 0, 0);
    EXPECT_EQ("00:01:01", label(timer, 1));
}

TEST_F(XmlLoaderValueWidgetsTest, ShopCellBuildsWithItsPartsAndBackground) {
    CommonLayer* layer = buildLayout();
    ItemIconCtlForSell* cell = part<ItemIconCtlForSell>(layer, 40);
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(nullptr, cell->saleButton);  // found when the cell is bound
    EXPECT_NE(nullptr, part<Tessarine::ItemIconCtl>(cell, ItemIconCtlForSell::kIconTag));
    EXPECT_NE(nullptr, part<CTTFLabel>(cell, ItemIconCtlForSell::kNameTag));
    EXPECT_NE(nullptr, part<Tessarine::IconValueCtl>(cell, ItemIconCtlForSell::kPriceTag));
    EXPECT_NE(nullptr, part<cocos2d::CCMenuItemLabel>(cell, ItemIconCtlForSell::kSaleButtonTag));
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(4, pictureSize(cell));
}

TEST_F(XmlLoaderValueWidgetsTest, EachLoaderMakesItsClassAndRefusesOtherNodes) {
    const struct {
        const char* type;
        bool (*is)(cocos2d::CCNode*);
        bool afterChecks;  // an after-children step of its own looks at the node
    } rows[] = {
        {"lb_sprite", [](cocos2d::CCNode* n) { return dynamic_cast<CLabelSpriteCtl*>(n) != nullptr; }, true},
        {"bd_value_ctl", [](cocos2d::CCNode* n) { return dynamic_cast<BDValueCtl*>(n) != nullptr; }, true},
        {"time_count_ctl", [](cocos2d::CCNode* n) { return dynamic_cast<TimeCountCtl*>(n) != nullptr; }, true},
        {"item_sell_ctl", [](cocos2d::CCNode* n) { return dynamic_cast<ItemIconCtlForSell*>(n) != nullptr; },
         false},
    };
    // One parsed element serves all rows, both for making the node and as the attribute source of
    // the refused calls.
    kdx_singlebyte::XmlParse doc;
    ASSERT_NE(nullptr, doc.Parse("<c t='1'/>", static_cast<unsigned long>(-1)));
    // A bare CCNode is none of the widget classes, so it stands for the foreign node in each
    // refusal below.
    cocos2d::CCNode* plain = cocos2d::CCNode::create();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        Tessarine::CXmlLoader* loader = mgr()->getXmlLoader(row.type);
        ASSERT_NE(nullptr, loader);
        cocos2d::CCNode* made = loader->createNodeFromXml(&doc, nullptr);
        ASSERT_NE(nullptr, made);
        EXPECT_TRUE(row.is(made));
        EXPECT_EQ(nullptr, made->getParent());

        // The log is emptied after the node is made, so that the count at the end of the row
        // covers just the five calls that follow.
        cells_test_support::cellsLog().clear();
        EXPECT_FALSE(loader->initFromXml(nullptr, &doc, nullptr));
        EXPECT_FALSE(loader->initFromXml(plain, &doc, nullptr));
        EXPECT_FALSE(loader->setDataFromXml(nullptr, &doc, nullptr));
        EXPECT_FALSE(loader->setDataFromXml(plain, &doc, nullptr));
        EXPECT_EQ(!row.afterChecks, loader->onAfterChildPrepared(plain, &doc, nullptr));
        // The init and set steps each refuse null and the foreign node, which makes four lines. A
        // loader whose after-children step checks the node adds a fifth; item_sell_ctl returns
        // true there and stays at four.
        EXPECT_EQ(row.afterChecks ? 5u : 4u, cellsLogCount("read xml failed: cannot trans to requaired type"));
    }
}

}  // namespace xmlloader_valuewidgets_test
