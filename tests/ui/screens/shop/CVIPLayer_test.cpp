// The VIP screen on the application's own main game layer, built from the
// sample bundle's layout over VIP tables of each test: the capability lines
// of a level (new, grown, shrunk, texts, a data format that does not fit),
// the level buttons, the badges and the charge progress, the gift bag, the
// gift purchase and its answers, and a picture.

#include "ui/screens/shop/CVIPLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "extensions/CCScrollView.h"
#include "net/packets/StorePackets.h"
#include "subject/QMStoreSubject.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/ItemEffectors.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMStore.h"

namespace viplayer_test {

using main_layer_test_support::mainLogged;
using main_layer_test_support::OwnMainLayerFixture;
using Tessarine::CVIPLayer;
namespace NodeUtil = Tessarine::NodeUtil;
using Tessarine::VipBtnUnitCtl;
using Tessarine::VipCapability;
using Tessarine::VipCapabilityDesc;
using Tessarine::VipInfoCtl;

// These guids tie two tables together: ItemTable() defines the items under them and FourLevels()
// hands them to the levels. A guid changed in one place only would leave a level without its gift.
const char* const kGiftGuid = "1A0000A1-0000-0000-0000-0000000000A1";
const char* const kPlainGuid = "1A0000A2-0000-0000-0000-0000000000A2";
const char* const kBigGiftGuid = "1A0000A3-0000-0000-0000-0000000000A3";

// Two gift bags (drop effectors) and a plain item; the big bag names five
// contents, one of them unknown.
std::string ItemTable() {
    // One entry of a bag's contents. The digit n ends both the first and the last group of the
    // guid, the same pattern as the items built at the end, so n = 1 finds item 11. It must stay a
    // single digit or the guid gets too long.
    auto content = [](int n, int count) {
        return std::string("<item GuidItem=\"1A0000B") + std::to_string(n) + "-0000-0000-0000-0000000000B" +
               std::to_string(n) + "\" ItemCount=\"" + std::to_string(count) + "\" DropRate=\"100\"/>";
    };
    std::string text = "<Table>";
    text +=
        std::string("<item ID=\"1\" Guid=\"") + kGiftGuid +
        "\" Name=\"小礼包\" IconPath=\"ui/image/icon/item/box.png\"><Effector ID=\"0xA12A856F5184B2B1\">" +
        content(1, 2) + content(2, 1) + "</Effector></item>";
    // No effector, so this item is not a gift bag. Level 2 carries it to test that case.
    text += std::string("<item ID=\"2\" Guid=\"") + kPlainGuid + "\" Name=\"木牌\"/>";
    // The unknown content 9 stands second on purpose: the icons must close up over it, so that the
    // second icon shows item 2.
    text +=
        std::string("<item ID=\"3\" Guid=\"") + kBigGiftGuid +
        "\" Name=\"大礼包\" IconPath=\"ui/image/icon/item/box.png\"><Effector ID=\"0xA12A856F5184B2B1\">" +
        content(1, 5) + content(9, 1) + content(2, 1) + content(3, 3) + content(4, 1) + content(5, 1) +
        "</Effector></item>";
    const char* icons[] = {"pill", "ruby", "iron", "stamina", "scroll"};
    // Makes items 11 to 15 with the guids the bags refer to. There is none for 9.
    for (int n = 1; n <= 5; ++n)
        text += "<item ID=\"" + std::to_string(10 + n) + "\" Guid=\"1A0000B" + std::to_string(n) +
                "-0000-0000-0000-0000000000B" + std::to_string(n) + "\" Name=\"物品" + std::to_string(n) +
                "\" IconPath=\"ui/image/icon/item/" + icons[n - 1] + ".png\" Quality=\"2\"/>";
    return text + "</Table>";
}

// Levels 0..3. Stamina buys (7) grow 2, 3, 3, 5; arena buys (8) open at 2;
// visits (9) stay as at level 0; lottery draws (10) 1, 0, 4, 3; prayers (6)
// open at 3; the hatch flag (2) at 3.
std::vector<VipCapability> FourLevels() {
    std::vector<VipCapability> levels(4);
    const int charge[] = {0, 100, 500, 2000};
    const int stamina[] = {2, 3, 3, 5};
    const int arena[] = {0, 0, 2, 2};
    // The row with the most cases: a drop to 0 at level 1 is not listed, the rise from 0 to 4 at
    // level 2 is new, and the fall from 4 to 3 at level 3 is listed with the mark but without a
    // difference.
    const int lottery[] = {1, 0, 4, 3};
    const int prayers[] = {0, 0, 0, 2};
    // The text is split at "&&": level 2 gets the two lines 甲 and 乙, each put through the format
    // of row 11.
    const char* gifts[] = {"", "", "甲&&乙", "丙"};
    const char* notes[] = {"", "尊享一", "", "尊享三"};
    const char* bags[] = {"", kGiftGuid, kPlainGuid, kBigGiftGuid};
    for (size_t l = 0; l < levels.size(); ++l) {
        VipCapability& v = levels[l];
        v.chargeGold = charge[l];
        v.buyStaminaCount = stamina[l];
        v.athleticsBuyCount = arena[l];
        // The same at each level, so the visits row never has anything to report.
        v.famousVisitBuyCount = 1;
        v.normalLotteryCount = lottery[l];
        v.guildContributionCount = prayers[l];
        v.originalSpiritHatch = l == 3;
        v.text52 = gifts[l];
        v.text51 = notes[l];
        // Level 0 has no bag, so its guid keeps its default value.
        if (bags[l][0]) v.guid41 = _String2Guid(bags[l]);
        // The gift's price: 0, 50, 100 and 150 for levels 0 to 3.
        v.value58 = 50 * static_cast<int>(l);
    }
    return levels;
}

// Takes the kind as a plain number so that the rows can be written short. The last argument picks
// the colour of the line: 2 is green, and the 1 used by the other rows is brown.
VipCapabilityDesc Row(int kind, const char* format, const char* icon, int colour) {
    VipCapabilityDesc row;
    row.kind = static_cast<Tessarine::VipDescClassify>(kind);
    row.text1 = format;
    row.text2 = icon;
    row.value = colour;
    return row;
}

// The last row is read by the first pass only. Row 6 takes a text where the
// screen passes a number.
std::vector<VipCapabilityDesc> Rows() {
    // The order of the rows decides the order of the lines. The new capabilities are gathered from
    // the last row up, then the texts and changed counts from the first row down. At level 3 this
    // gives rows 2 and 6 first, and then 11, 1, 7 and 10.
    return {Row(11, "礼包:%s", "", 1),
            Row(1, "%s", "", 1),
            Row(7, "体力%d次", "ui/image/icon/value_stamina.png", 2),
            Row(8, "竞技%d次", "", 1),
            Row(9, "拜访%d次", "", 1),
            Row(10, "抽奖%d次", "", 1),
            Row(6, "帮会%s次", "", 1),
            Row(2, "元神", "", 2)};
}

// Runs the screen on a real main layer over tables made for the tests. The tables are global, so
// they are saved and restored around each test. The helpers read the screen back as plain strings
// and tag lists, with marker texts for missing parts, so a failed comparison shows what was on the
// screen.
class VipTest : public OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // Has to come before the item table is read, since the bags in it name their effector by
        // ID.
        Tessarine::ItemEffector::RegisterEffectors();
        savedLevels = Tessarine::theAtt.vipCapabilities;
        savedRows = Tessarine::theAtt.vipCapabilityDescs;
        Tessarine::theAtt.vipCapabilities = FourLevels();
        Tessarine::theAtt.vipCapabilityDescs = Rows();
        // The test's items replace the real ones for as long as this object lives; items.reset()
        // brings the old ones back.
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, ItemTable()));
        // Entered only when all three tables are in place, so nothing built with the main layer
        // sees the real ones. The macro is needed because a fatal failure inside a helper would
        // otherwise end the helper only.
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
    }
    void TearDown() override {
        // Message boxes hang on the running scene and not on the dialog, so they would outlive it.
        // The loop is needed because getChildByTag gives one box at a time, and the check of
        // director covers a set-up that failed early.
        if (cocos2d::CCScene* running = director ? director->getRunningScene() : nullptr)
            while (cocos2d::CCNode* box = running->getChildByTag(Tessarine::MessageLayer::kBoxTag))
                box->removeFromParentAndCleanup(true);
        // The dialog goes before the main layer that is its parent, and both go before the item
        // table, whose rows the gift icons refer to.
        if (dialog) dialog->removeFromParentAndCleanup(true);
        dialog = nullptr;
        OwnMainLayerFixture::TearDown();
        items.reset();
        Tessarine::theAtt.vipCapabilities = savedLevels;
        Tessarine::theAtt.vipCapabilityDescs = savedRows;
    }

    // The charge is set first because a shown screen reacts to the VIP change. In the other order
    // it would work out its progress from the old charge.
    void setVip(unsigned vip, unsigned charged) {
        hero->ModifySingleValue(Tessarine::SVC_TotalGold, charged, false, true);
        hero->ModifySingleValue(Tessarine::SVC_Vip, vip, false, true);
    }
    // Gives the hero the subject that records which levels' gifts were bought. The test keeps its
    // own reference in order to enter purchases. Without this call the hero has no record and each
    // gift counts as not bought.
    void giveBag() {
        bag = stl::shared_ptr<Tessarine::QMSubjectVIPBag>::make();
        ASSERT_TRUE(hero->AddSubject(bag));
        hero->vipStoreSubject = bag;
    }
    // Builds the screen under the main layer. dialog is simply overwritten, so a test that opens
    // more than once removes the earlier screen first.
    CVIPLayer* open(const std::string& path = CVIPLayer::kLayoutPath) {
        dialog = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CVIPLayer>(path.c_str(),
                                                                                            mainLayer);
        return dialog;
    }
    // The full path on disk, needed by editedLayout() to make a changed copy; open() takes the
    // path relative to the bundle.
    static std::string layoutFile() {
        return std::string(TESSARINE_BUNDLE_DIR) + "/" + CVIPLayer::kLayoutPath;
    }
    cocos2d::CCNode* part(int tag) { return NodeUtil::getDeepChildByTag(dialog, tag); }
    static std::string textOf(cocos2d::CCNode* node) {
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node);
        return label && label->getString() ? label->getString() : "<none>";
    }
    std::string text(int tag) { return textOf(part(tag)); }
    // The value of an icon-and-value control: its label 1.
    std::string valueOf(int tag) { return textOf(NodeUtil::getDeepChildByTag(part(tag), 1)); }
    std::string buyCaption() {
        Tessarine::CMenuTTFLabel* button =
            dynamic_cast<Tessarine::CMenuTTFLabel*>(part(CVIPLayer::kBuyButtonTag));
        return button ? textOf(button->getLabel()) : "<none>";
    }
    bool buyEnabled() {
        Tessarine::CMenuTTFLabel* button =
            dynamic_cast<Tessarine::CMenuTTFLabel*>(part(CVIPLayer::kBuyButtonTag));
        return button && button->isEnabled();
    }
    // The grid lies inside the scroll view's container, so it is searched for there. Null if any
    // of the steps finds nothing.
    Tessarine::CommonGrid* lines() {
        cocos2d::extension::CCScrollView* scroll =
            dynamic_cast<cocos2d::extension::CCScrollView*>(part(CVIPLayer::kInfoScrollTag));
        cocos2d::CCNode* container = scroll ? scroll->getContainer() : nullptr;
        return container ? dynamic_cast<Tessarine::CommonGrid*>(
                               NodeUtil::getDeepChildByTag(container, CVIPLayer::kInfoGridTag))
                         : nullptr;
    }
    // Each line as "text|increase|mark" (increase "" when hidden).
    std::vector<std::string> lineTexts() {
        // A stamina line grown by one reads "体力3次|+1|", and a new one ends in "||new". A hidden
        // increase or mark counts as absent, since the nodes can be there without being shown.
        std::vector<std::string> out;
        Tessarine::CommonGrid* grid = lines();
        if (!grid) return out;
        for (cocos2d::CCNode* node : grid->getUnits()) {
            cocos2d::CCNode* increase = NodeUtil::getDeepChildByTag(node, VipInfoCtl::kIncreaseTag);
            cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(node, VipInfoCtl::kNewMarkTag);
            out.push_back(textOf(NodeUtil::getDeepChildByTag(node, VipInfoCtl::kTextTag)) + "|" +
                          (increase && increase->isVisible() ? textOf(increase) : "") + "|" +
                          (mark && mark->isVisible() ? "new" : ""));
        }
        return out;
    }
    VipBtnUnitCtl* button(unsigned i) {
        return dialog && dialog->getLevelGrid()
                   ? dynamic_cast<VipBtnUnitCtl*>(dialog->getLevelGrid()->getUnit(i))
                   : nullptr;
    }
    // Hands the click event straight to the button, so no touch position has to be worked out. The
    // button's own enabled check still applies, which the click test uses.
    void click(unsigned i) {
        VipBtnUnitCtl* b = button(i);
        ASSERT_NE(nullptr, b) << i;
        b->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), cocos2d::kCCTouchEventClick, nullptr);
    }
    // The tags of the visible gift icons in ascending order, such as 20040 and 20041 for a bag
    // with two contents.
    std::vector<int> shownGiftIcons() {
        std::vector<int> shown;
        for (int i = 0; i < CVIPLayer::kGiftIconCount; ++i)
            if (part(CVIPLayer::kGiftIconFirstTag + i) && part(CVIPLayer::kGiftIconFirstTag + i)->isVisible())
                shown.push_back(CVIPLayer::kGiftIconFirstTag + i);
        return shown;
    }
    // The cache returns the same texture object for the same path, so a badge can be checked by
    // comparing pointers.
    cocos2d::CCTexture2D* badgeTexture(unsigned index) {
        const std::string path = Tessarine::UIXMLMgr::sharedUIXMLMgr()->get_VipLabelImgPath(index).c_str();
        return cocos2d::CCTextureCache::sharedTextureCache()->addImage(path.c_str());
    }
    cocos2d::CCTexture2D* spriteTexture(int tag) {
        cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(part(tag));
        return sprite ? sprite->getTexture() : nullptr;
    }
    // Reads the box and removes it, so the next answer starts without one. "<no box>" differs from
    // "", which is a box with an empty text.
    std::string boxText() {
        cocos2d::CCScene* running = director->getRunningScene();
        Tessarine::MessageLayer* box = running ? dynamic_cast<Tessarine::MessageLayer*>(
                                                     running->getChildByTag(Tessarine::MessageLayer::kBoxTag))
                                               : nullptr;
        if (!box) return "<no box>";
        const std::string shown = textOf(box->findPart(Tessarine::MessageLayer::kTagContent));
        box->removeFromParentAndCleanup(true);
        return shown;
    }

    std::vector<VipCapability> savedLevels;
    std::vector<VipCapabilityDesc> savedRows;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    stl::shared_ptr<Tessarine::QMSubjectVIPBag> bag;
    CVIPLayer* dialog = nullptr;
};

// What each level lists: new capabilities first (last row first), then the
// texts and the capabilities that grew ("%+d") or shrank (marked).
TEST_F(VipTest, EachLevelListsWhatItAddsOrImproves) {
    ASSERT_NE(nullptr, open());
    struct Case {
        unsigned level;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {1, {"尊享一||new", "体力3次|+1|"}},
        {2, {"抽奖4次||new", "竞技2次||new", "礼包:甲||new", "礼包:乙||new"}},
        // The prayer row's format takes a text: shown as it is.
        {3, {"元神||new", "帮会%s次||new", "礼包:丙||new", "尊享三||new", "体力5次|+2|", "抽奖3次||new"}},
    };
    for (const Case& c : cases) {
        // One screen is used for all levels, so each call must also clear away the lines of the
        // level before.
        dialog->setInfo(c.level);
        EXPECT_EQ(dialog->getSelectedLevel(), c.level);
        EXPECT_EQ(lineTexts(), c.lines) << "level " << c.level;
    }
    EXPECT_TRUE(mainLogged("vip_desc format [帮会%s次]"));
    // Visits equal level 0's at every level: never listed.
    for (unsigned level = 1; level <= 3; ++level) {
        dialog->setInfo(level);
        for (const std::string& line : lineTexts()) EXPECT_EQ(line.find("拜访"), std::string::npos) << level;
    }
    // Colour kind 2 is green, the others brown.
    dialog->setInfo(1);
    const cocos2d::ccColor3B green =
        dynamic_cast<cocos2d::CCLabelTTF*>(
            NodeUtil::getDeepChildByTag(lines()->getUnit(1), VipInfoCtl::kTextTag))
            ->getColor();
    const cocos2d::ccColor3B brown =
        dynamic_cast<cocos2d::CCLabelTTF*>(
            NodeUtil::getDeepChildByTag(lines()->getUnit(0), VipInfoCtl::kTextTag))
            ->getColor();
    // Compared as lists of int so that a failure prints the three numbers.
    EXPECT_EQ((std::vector<int>{green.r, green.g, green.b}), (std::vector<int>{34, 195, 56}));
    EXPECT_EQ((std::vector<int>{brown.r, brown.g, brown.b}), (std::vector<int>{65, 34, 22}));
}

TEST_F(VipTest, RequirementAndTheTableEnd) {
    ASSERT_NE(nullptr, open());
    dialog->setInfo(0);
    EXPECT_EQ(dialog->getSelectedLevel(), 1u) << "0 is taken as 1";
    EXPECT_EQ(text(CVIPLayer::kRequirementTag), "累计充值100元宝成为VIP1");
    // Badges are counted from 0 and levels from 1, so level 1 has badge 0 and level 3 has badge 2.
    EXPECT_EQ(spriteTexture(CVIPLayer::kSelectedBadgeTag), badgeTexture(0));
    dialog->setInfo(3);
    EXPECT_EQ(text(CVIPLayer::kRequirementTag), "累计充值2000元宝成为VIP3");
    EXPECT_EQ(spriteTexture(CVIPLayer::kSelectedBadgeTag), badgeTexture(2));
    const std::vector<std::string> before = lineTexts();
    // At or beyond the end of the table: nothing changes.
    for (unsigned long level : {4ul, 5ul, 1000ul}) {
        // With four rows the highest level is 3. 4 is the first one beyond the end, and the screen
        // must keep its whole state instead of clearing part of it.
        dialog->setInfo(level);
        EXPECT_EQ(dialog->getSelectedLevel(), 3u) << level;
        EXPECT_EQ(lineTexts(), before) << level;
        EXPECT_EQ(text(CVIPLayer::kRequirementTag), "累计充值2000元宝成为VIP3") << level;
    }
}

TEST_F(VipTest, LevelButtonsFollowTheTable) {
    struct Case {
        size_t records;
        unsigned buttons;
    };
    // The number of buttons equals the number of records except at 13, which gives 12. The cases
    // on both sides of it, 12 and 14, pin this down.
    for (const Case& c : {Case{4, 4}, Case{12, 12}, Case{13, 12}, Case{14, 14}}) {
        std::vector<VipCapability> levels = FourLevels();
        // The added rows are copies of the last level; only their number matters here.
        levels.resize(c.records, levels.back());
        Tessarine::theAtt.vipCapabilities = levels;
        ASSERT_NE(nullptr, open());
        ASSERT_NE(nullptr, dialog->getLevelGrid());
        EXPECT_EQ(dialog->getLevelGrid()->getUnitCount(), c.buttons) << c.records;
        for (unsigned i = 0; i < dialog->getLevelGrid()->getUnitCount(); ++i)
            EXPECT_EQ(button(i)->getTag(), static_cast<int>(i));
        dialog->removeFromParentAndCleanup(true);
        dialog = nullptr;
    }
}

TEST_F(VipTest, AClickChoosesTheButtonAndShowsTheLevelAboveItsTag) {
    ASSERT_NE(nullptr, open());
    click(2);
    // The button's tag is its index, and the level shown is one higher: button 2 shows level 3.
    EXPECT_EQ(dialog->getSelectedLevel(), 3u);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(button(i)->isChosen(), i == 2) << i;
        cocos2d::CCNode* frame = button(i)->getChildByTag(VipBtnUnitCtl::kChooseFrameTag);
        if (i == 2) {
            ASSERT_NE(nullptr, frame);
            EXPECT_TRUE(frame->isVisible());
            EXPECT_EQ(frame->getZOrder(), VipBtnUnitCtl::kChooseFrameZOrder);
            EXPECT_EQ(frame->getContentSize().width, button(i)->getContentSize().width);
        }
    }
    click(0);
    EXPECT_EQ(dialog->getSelectedLevel(), 1u);
    // The frame of the button left behind is still there and only hidden, so it can be found and
    // checked.
    EXPECT_FALSE(button(2)->getChildByTag(VipBtnUnitCtl::kChooseFrameTag)->isVisible());
    EXPECT_TRUE(button(0)->isChosen());
    // A disabled button ignores clicks.
    button(1)->setEnable(false);
    click(1);
    EXPECT_EQ(dialog->getSelectedLevel(), 1u);
    // The badge of each button is its index's.
    cocos2d::CCNode* badge = NodeUtil::getDeepChildByTag(button(3), VipBtnUnitCtl::kBadgeTag);
    ASSERT_NE(nullptr, badge);
    EXPECT_TRUE(badge->isVisible());
    cocos2d::CCSprite* picture = dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getBgImg(badge, -3));
    ASSERT_NE(nullptr, picture);
    // Button 3 stands for level 4 and has badge 3, the same shift by one as for the selected
    // badge.
    EXPECT_EQ(picture->getTexture(), badgeTexture(3));
}

TEST_F(VipTest, BadgesAndChargeProgress) {
    // VIP 0: the hero's badge is hidden and 20030 keeps the layout's picture.
    setVip(0, 40);
    ASSERT_NE(nullptr, open());
    EXPECT_FALSE(part(CVIPLayer::kHeroBadgeTag)->isVisible());
    cocos2d::CCTexture2D* layoutPicture = spriteTexture(CVIPLayer::kCurrentBadgeTag);
    ASSERT_NE(nullptr, layoutPicture);
    EXPECT_NE(layoutPicture, badgeTexture(3));
    // Towards level 1: 40 of 100 gold are charged and 60 are missing, and the next badge is number
    // 0. With no VIP level yet, level 1 is selected.
    dialog->initVip();
    EXPECT_EQ(spriteTexture(CVIPLayer::kCurrentBadgeTag), layoutPicture);
    EXPECT_EQ(spriteTexture(CVIPLayer::kNextBadgeTag), badgeTexture(0));
    EXPECT_EQ(text(CVIPLayer::kProgressLabelTag), "40/100");
    EXPECT_EQ(valueOf(CVIPLayer::kStillToChargeTag), "60");
    EXPECT_EQ(dialog->getSelectedLevel(), 1u);

    // VIP 2 after a show: both badges and the bar, which fills over one second.
    setVip(2, 1500);
    // Showing the screen brings it up to date by itself, without a call of initVip().
    dialog->setVisible(true);
    EXPECT_TRUE(part(CVIPLayer::kHeroBadgeTag)->isVisible());
    EXPECT_EQ(spriteTexture(CVIPLayer::kCurrentBadgeTag), badgeTexture(1));
    EXPECT_EQ(spriteTexture(CVIPLayer::kNextBadgeTag), badgeTexture(2));
    // The charge is the total and is set against the full threshold of level 3, not counted from
    // the 500 of level 2: 1500 / 2000 is 75 percent, with 500 to go.
    EXPECT_EQ(text(CVIPLayer::kProgressLabelTag), "1500/2000");
    EXPECT_EQ(valueOf(CVIPLayer::kStillToChargeTag), "500");
    EXPECT_EQ(dialog->getSelectedLevel(), 2u);
    cocos2d::CCProgressTimer* bar = dynamic_cast<cocos2d::CCProgressTimer*>(part(CVIPLayer::kProgressTag));
    ASSERT_NE(nullptr, bar);
    // Half way through the fill, so the bar must have left 0 and not yet have reached 75. The next
    // run brings the time to 1.1 seconds, just past the end.
    run(0.5f);
    EXPECT_GT(bar->getPercentage(), 0.0f);
    EXPECT_LT(bar->getPercentage(), 75.0f);
    run(0.6f);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 75.0f);

    // At the top level the charge passes the last threshold: full, nothing left.
    setVip(3, 2500);
    dialog->initVip();
    EXPECT_EQ(text(CVIPLayer::kProgressLabelTag), "2500/2000");
    EXPECT_EQ(valueOf(CVIPLayer::kStillToChargeTag), "0");
    run(1.1f);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100.0f);
}

TEST_F(VipTest, AVipChangeWhileShownSelectsTheNewLevel) {
    ASSERT_NE(nullptr, open());
    dialog->setVisible(true);
    // Moves the selection away from the level that follows, so the jump to 2 can only come from
    // the VIP change.
    dialog->setInfo(3);
    setVip(2, 600);
    EXPECT_EQ(dialog->getSelectedLevel(), 2u);
    EXPECT_TRUE(part(CVIPLayer::kHeroBadgeTag)->isVisible());
    // Hidden: no longer follows.
    dialog->setVisible(false);
    dialog->setInfo(3);
    setVip(1, 600);
    // The hero is at VIP 1 now, and the level chosen by hand stays.
    EXPECT_EQ(dialog->getSelectedLevel(), 3u);
}

TEST_F(VipTest, TheGiftBagOfTheLevel) {
    ASSERT_NE(nullptr, open());
    // No bag subject: never bought.
    dialog->setInfo(1);
    EXPECT_EQ(shownGiftIcons(), (std::vector<int>{20040, 20041}));
    // 50 x 1 for level 1. The price does not depend on what the bag contains.
    EXPECT_EQ(valueOf(CVIPLayer::kGiftPriceTag), "50");
    EXPECT_EQ(buyCaption(), "购 买");
    EXPECT_TRUE(buyEnabled());
    Tessarine::ItemIconCtl* first = dynamic_cast<Tessarine::ItemIconCtl*>(part(20040));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, first->getItemAttribute());
    EXPECT_STREQ(first->getItemAttribute()->Name.c_str(), "物品1");
    EXPECT_EQ(first->getIconClassify(), 0u);
    EXPECT_EQ(textOf(NodeUtil::getDeepChildByTag(first, Tessarine::ItemIconCtl::kCountTag)), "2");
    EXPECT_FALSE(NodeUtil::getDeepChildByTag(part(20041), Tessarine::ItemIconCtl::kCountTag)->isVisible())
        << "a count of 1 is not shown";

    // Not a gift bag: the icons stay hidden, price and button as they were.
    dialog->setInfo(2);
    EXPECT_TRUE(shownGiftIcons().empty());
    // Still level 1's price, although level 2's own would be 100.
    EXPECT_EQ(valueOf(CVIPLayer::kGiftPriceTag), "50");

    // Five known contents of six: the first four fill the icons.
    ASSERT_NO_FATAL_FAILURE(giveBag());
    // Enters a purchase for level 3 only; level 1 stays for sale, as the end of the test checks.
    bag->InsertVIPbagBuyTime(3);
    dialog->setInfo(3);
    // The contents are 1, 9, 2, 3, 4 and 5. The unknown 9 takes no place, so the icons show items
    // 1 to 4, and item 5 finds no icon left.
    EXPECT_EQ(shownGiftIcons(), (std::vector<int>{20040, 20041, 20042, 20043}));
    EXPECT_STREQ(dynamic_cast<Tessarine::ItemIconCtl*>(part(20041))->getItemAttribute()->Name.c_str(),
                 "物品2");
    EXPECT_STREQ(dynamic_cast<Tessarine::ItemIconCtl*>(part(20043))->getItemAttribute()->Name.c_str(),
                 "物品4");
    EXPECT_EQ(valueOf(CVIPLayer::kGiftPriceTag), "150");
    EXPECT_EQ(buyCaption(), "已购买");
    EXPECT_FALSE(buyEnabled());
    dialog->setInfo(1);
    EXPECT_EQ(buyCaption(), "购 买");
    EXPECT_TRUE(buyEnabled());
}

// Sends the purchase of the selected level and then plays the server's answers straight into the
// store, which passes them on to the open screen.
TEST_F(VipTest, BuyingTheGiftAndTheAnswers) {
    ASSERT_NE(nullptr, open());
    Tessarine::QMVIPStore* store = app->getVIPStore();
    ASSERT_NE(nullptr, store);
    dialog->setInfo(3);
    takeFrames();
    dialog->btnBuyGiftCallback(part(CVIPLayer::kBuyButtonTag));
    Tessarine::NetPacket_VIPStore_Buy expected(Tessarine::QMVIPStore::c_BuyPacket);
    // The bag is named by the level selected, here 3.
    expected.bagId = 3;
    EXPECT_EQ(takeFrames(), std::vector<std::vector<unsigned char>>{test_support::PacketFrame(expected)});

    struct Case {
        unsigned result;
        const char* text;
    };
    // Results 2 to 8 each have their text. 0 and 9 lie outside the known range and still open a
    // box, but with an empty text. Result 1 is success and is tested apart.
    const Case refusals[] = {
        {2, "购买失败！没有足够的元宝！"},
        {3, "购买失败！VIP等级不足!"},
        {4, "购买失败！没有购买次数了！"},
        {5, "购买失败!"},
        {6, "购买失败！付费失败！"},
        {7, "购买失败！背包空间不足！"},
        {8, "购买失败！购买次数已经用尽！"},
        {0, ""},
        {9, ""},
    };
    for (const Case& c : refusals) {
        store->BuyVIPBagComplete(3, c.result);
        EXPECT_EQ(boxText(), c.text) << c.result;
        // After a refusal the gift can still be bought, so the button must stay enabled.
        EXPECT_TRUE(buyEnabled()) << c.result;
    }
    // Success marks the level bought: another level shown keeps its button,
    // and the bought one shows bought when chosen.
    ASSERT_NO_FATAL_FAILURE(giveBag());
    dialog->setInfo(1);
    store->BuyVIPBagComplete(3, 1);
    EXPECT_EQ(boxText(), "<no box>");
    EXPECT_EQ(buyCaption(), "购 买");
    EXPECT_TRUE(buyEnabled());
    dialog->setInfo(3);
    EXPECT_EQ(buyCaption(), "已购买");
    EXPECT_FALSE(buyEnabled());
    dialog->setInfo(1);
    // This time the level bought is the one shown, so the button changes at once, without another
    // setInfo().
    store->BuyVIPBagComplete(1, 1);
    EXPECT_EQ(buyCaption(), "已购买");
    EXPECT_FALSE(buyEnabled());
}

TEST_F(VipTest, CloseOnlyFromTheCloseButton) {
    ASSERT_NE(nullptr, open());
    dialog->setVisible(false);
    // Shown through the main layer as in the game, after being hidden first, so the visible state
    // checked next comes from pushUI.
    mainLayer->pushUI(dialog, 0, true);
    ASSERT_TRUE(dialog->isVisible());
    cocos2d::CCNode other;
    // Any tag other than the close button's will do: the callback looks at its sender, and this
    // one must leave the screen open.
    other.setTag(13702);
    dialog->btnCallback(&other);
    EXPECT_TRUE(dialog->isVisible());
    dialog->btnCallback(part(CVIPLayer::kCloseSenderTag));
    EXPECT_FALSE(dialog->isVisible());
    // The award button does nothing; the charge and store buttons reach the main layer.
    dialog->btnAwardCallback(nullptr);
    // Called without a sender, so these handlers must not use the pointer they are given.
    dialog->btnRechargeCallback(nullptr);
    dialog->btnMarketCallback(nullptr);
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("btnVIPAward"));
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("btnLevel"));
}

// Unlike the treasure shop, this screen treats its parts as optional. Without 30003 or 30001 it
// has no level buttons, but setInfo() must still work, so each use of the grid has to allow for
// null.
TEST_F(VipTest, MissingPartsAreLoggedAndTheScreenStillOpens) {
    struct Case {
        const char* from;
        const char* to;
        const char* logged;
    };
    const Case cases[] = {
        {"t=\"30003\"", "t=\"39003\"", "cannot find node by tag[30003]"},
        {"t=\"30001\"", "t=\"39001\"", "cannot find node by tag[30001]"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Emptied for each case so that a line logged by an earlier build cannot satisfy the
        // check.
        main_layer_test_support::mainLog().clear();
        const std::string path =
            editedLayout(layoutFile(), {{c.from, c.to}}, ("vip" + std::to_string(n++) + ".xml").c_str());
        ASSERT_NE(nullptr, open(path)) << c.from;
        EXPECT_TRUE(mainLogged(std::string("CVIPLayer::initAfterCreate faild : ") + c.logged)) << c.from;
        EXPECT_EQ(nullptr, dialog->getLevelGrid());
        dialog->setInfo(3);
        EXPECT_EQ(text(CVIPLayer::kRequirementTag), "累计充值2000元宝成为VIP3");
        dialog->removeFromParentAndCleanup(true);
        dialog = nullptr;
    }
    // Without sprite 20030 the progress is not shown.
    const std::string path = editedLayout(layoutFile(), {{"t=\"20030\"", "t=\"29030\""}}, "vipbadge.xml");
    ASSERT_NE(nullptr, open(path));
    // initVip() reports false and leaves early, so the label still has the layout's "0/0" and not
    // a half-finished progress.
    EXPECT_FALSE(dialog->initVip());
    EXPECT_EQ(text(CVIPLayer::kProgressLabelTag), "0/0");
}

// ---- the sample bundle's tables and a picture ----

class VipRender : public VipTest {
protected:
    // Switches the inherited set-up to drawing into a picture; the rest of VipTest is used as it
    // is.
    bool offscreen() const override { return true; }
};

TEST_F(VipRender, TheScreenAtVip2WithLevel3Chosen) {
    // The bundle's own tables.
    items.reset();
    // Cleared before loading, so that no row of the tests' own tables can remain among the
    // bundle's. TearDown() puts the saved tables back afterwards.
    Tessarine::theAtt.vipCapabilities.clear();
    Tessarine::theAtt.vipCapabilityDescs.clear();
    Tessarine::theAtt.LoadVipCsvTables();
    // 13 records give the 12 buttons expected below, the special case from the button test.
    ASSERT_EQ(Tessarine::theAtt.vipCapabilities.size(), 13u);
    ASSERT_GE(Tessarine::theAtt.vipCapabilityDescs.size(), 10u);
    setVip(2, 1200);
    ASSERT_NE(nullptr, open());
    dialog->setVisible(true);
    ASSERT_NE(nullptr, dialog->getLevelGrid());
    EXPECT_EQ(dialog->getLevelGrid()->getUnitCount(), 12u);
    click(2);
    EXPECT_EQ(text(CVIPLayer::kRequirementTag), "累计充值2000元宝成为VIP3");
    EXPECT_FALSE(lineTexts().empty());
    EXPECT_EQ(shownGiftIcons().size(), 2u);
    ASSERT_TRUE(deliverPictures());
    // 40 frames of 1/30 second are about 1.33 seconds, enough for the bar to finish its one-second
    // fill before the picture is taken.
    renderer.runFrames(40, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    // Pictures delivered by the second call appear only once drawn, so two more frames run before
    // the pixels are read.
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("VipRender", "vip"));
}

}  // namespace viplayer_test
