// The wardrobe on the application's own main game layer, built from the
// sample bundle's layout: the list of the profession's costumes, the chosen
// frame, the buttons a costume allows, the stats with and without the
// costume bonus, wearing and taking off (367), the charge button, missing
// parts, and a picture.

#include "ui/screens/equip/FashionLayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCSprite.h"
#include "subject/QMFashionSubject.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace fashionlayer_test {

using main_layer_test_support::mainLogged;
using main_layer_test_support::OwnMainLayerFixture;
using main_layer_test_support::PresetMainSceneHooks;
using Tessarine::FashionLayer;
using Tessarine::FashionUnitCtl;
using Tessarine::QMFashionSubject;

// One row of a made-up costume table. cls is the costume's class within its profession, with 0 for
// the default look, and bd is raw attribute text for the row's BD element, so it may be empty but
// must be valid XML.
struct Costume {
    int profession;
    int cls;
    int vip;
    const char* name;
    const char* bd;
};

// Builds the table's XML from the rows. IDs run from 1 in row order, so moving a row changes its
// ID. Names and bd are pasted in without escaping, so a quote, ampersand or angle bracket in a
// name would break the document.
std::string TableOf(const std::vector<Costume>& rows) {
    std::string text = "<Table>";
    int id = 1;
    for (const Costume& r : rows) {
        char guid[64];
        std::snprintf(guid, sizeof guid, "1F%06X-0000-0000-0000-000000000001", id);
        // Class 0 borrows the figure of class 1: the row {1, 0} gets act/fashion1_1.act, the same
        // as {1, 1}, while {1, 2} gets act/fashion1_2.act.
        text += "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + guid + "\" Name=\"" + r.name +
                "\" Profession=\"" + std::to_string(r.profession) + "\" FashionClassify=\"" +
                std::to_string(r.cls) + "\" VipLevel=\"" + std::to_string(r.vip) + "\" ActFile=\"act/fashion" +
                std::to_string(r.profession) + "_" + std::to_string(r.cls == 0 ? 1 : r.cls) + ".act\"><BD " +
                r.bd + "/></item>";
        ++id;
    }
    return text + "</Table>";
}

// Three professions with the default look and three costumes each; ids 2,
// 3 and 4 need VIP 1, 3 and 5.
std::vector<Costume> TwelveCostumes() {
    // The order matters: with four rows per profession, class c of profession p gets ID (p - 1) *
    // 4 + c + 1, so profession 2's class 2 is ID 7. The bonus numbers differ from row to row, so a
    // stat taken from the wrong costume shows up in the expected values. The critical value "0;
    // 50" starts with 0, and the stats test expects its bonus to be hidden.
    return {
        {1, 0, 0, "布衣", "MaxLife=\"5\""},
        {1, 1, 1, "赤焰袍", "PhysicDamage=\"10\" PhysicDefence=\"11\" MaxLife=\"100\""},
        {1, 2, 3, "金缕衣", "PhysicDamage=\"20\" MagicDamage=\"21\" MagicDefence=\"22\" MaxLife=\"200\""},
        {1, 3, 5, "龙鳞甲", "PhysicDamage=\"30\" PhysicDefence=\"31\" MagicDamage=\"32\" MagicDefence=\"33\" "
                           "MaxLife=\"300\" Critical=\"34\""},
        {2, 0, 0, "青布衫", ""},
        {2, 1, 1, "青云衫", "PhysicDamage=\"40\" MaxLife=\"400\""},
        {2, 2, 3, "白羽衫", "PhysicDamage=\"50\" MaxLife=\"500\""},
        {2, 3, 5, "流云衣", "PhysicDamage=\"60\" MaxLife=\"600\" Critical=\"0; 50\""},
        {3, 0, 0, "粗麻袍", ""},
        {3, 1, 1, "幽冥袍", "MagicDamage=\"70\""},
        {3, 2, 3, "玄夜袍", "MagicDamage=\"80\""},
        {3, 3, 5, "星辰袍", "MagicDamage=\"90\""},
    };
}

// Replaces the opening of the charge dialog with a note of the layer it was asked for, so a test
// can check the request without a dialog appearing.
class ChargeNotingHooks : public PresetMainSceneHooks {
public:
    void openChargeInputDialog(Tessarine::CMainGameLayer* layer) override { chargeOpenedOn.push_back(layer); }
    // A list rather than a single pointer, so that a comparison also catches a second call.
    std::vector<Tessarine::CMainGameLayer*> chargeOpenedOn;
};

class FashionTest : public OwnMainLayerFixture<ChargeNotingHooks> {
protected:
    // Gives the lead hero what the wardrobe reads: profession 1, a set of battle stats the test
    // can write to, and a fashion subject that is both added to the hero and kept in its
    // fashionSubject. Tests change these before open() or before a click.
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        useTable(TwelveCostumes());
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        hero->attribute->Profession = Tessarine::Profession_1;
        // The hero gets a plain pointer into this fixture, so TearDown has to clear it before
        // heroStats is destroyed.
        hero->battleData = &heroStats;
        subject = stl::shared_ptr<QMFashionSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        hero->fashionSubject = subject;
    }
    // The order counts: the dialog goes while its main layer still exists, the hero lets go of
    // heroStats, and the base fixture is torn down with the test's costume table still in place.
    // The table swap is undone last.
    void TearDown() override {
        if (dialog) dialog->removeFromParentAndCleanup(true);
        dialog = nullptr;
        if (hero) hero->battleData = nullptr;
        subject.reset();
        OwnMainLayerFixture::TearDown();
        table.reset();
    }

    // Puts a new costume table in place of the current one. Call it before open() when a test
    // needs other rows than SetUp's.
    void useTable(const std::vector<Costume>& rows) {
        // Ends the earlier swap first. With the second reset alone, the new swap would be
        // constructed while the old one was still alive, and the old one destroyed after it, so
        // the two would be undone in the wrong order.
        table.reset();
        table.reset(new table_test_support::StoreTableSwap<Tessarine::FashionAttribute>(
            Tessarine::theAtt.m_FashionAttribute, TableOf(rows)));
    }
    // The layout's full path in the bundle, needed to read and edit it; open() itself takes the
    // bundle-relative path by default.
    static std::string layoutFile() { return std::string(TESSARINE_BUNDLE_DIR) + "/" + FashionLayer::kLayoutPath; }
    void setVip(unsigned vip) { hero->ModifySingleValue(Tessarine::SVC_Vip, vip, false, false); }
    // Creates the wardrobe on the main layer and remembers the result, even when it is null. An
    // earlier dialog is forgotten but not removed, so a test that opens twice must remove the
    // first one itself.
    FashionLayer* open(const std::string& path = FashionLayer::kLayoutPath) {
        dialog = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<FashionLayer>(path.c_str(),
                                                                                               mainLayer);
        return dialog;
    }
    cocos2d::CCNode* part(int tag) { return Tessarine::NodeUtil::getDeepChildByTag(dialog, tag); }
    static std::string textOf(cocos2d::CCNode* node) {
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node);
        return label && label->getString() ? label->getString() : "<none>";
    }
    std::string text(int tag) { return textOf(part(tag)); }
    // A missing part counts as not shown. The check reads the node's own flag, so a hidden parent
    // does not make it false.
    bool shown(int tag) { return part(tag) && part(tag)->isVisible(); }
    // The cell at a list position, which in these tables is also the costume's class. Null when
    // there is no dialog, no grid or a unit of another type.
    FashionUnitCtl* cell(unsigned i) {
        return dialog && dialog->getGrid() ? dynamic_cast<FashionUnitCtl*>(dialog->getGrid()->getUnit(i)) : nullptr;
    }
    // Hands the click straight to the cell's touch handler, without a hit test, so the point does
    // not matter. A failed assertion here leaves the helper but not the calling test.
    void click(unsigned i) {
        FashionUnitCtl* c = cell(i);
        ASSERT_NE(nullptr, c) << i;
        c->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), cocos2d::kCCTouchEventClick, nullptr);
    }
    // 0 none, else the one tag among 3001..3003 shown.
    int button() {
        // Two or three visible buttons give -1, which no test expects. Once seen is -1 it stays
        // so, because -1 counts as true in the conditional.
        int seen = 0;
        for (int tag : {FashionLayer::kChargeButtonTag, FashionLayer::kDressButtonTag, FashionLayer::kUndressButtonTag})
            if (shown(tag)) seen = seen ? -1 : tag;
        return seen;
    }
    // Calls the button's callback directly, whether or not the button is visible. The wearing test
    // relies on this to press a hidden button.
    void press(int tag) {
        cocos2d::CCNode* node = part(tag);
        ASSERT_NE(nullptr, node) << tag;
        if (tag == FashionLayer::kChargeButtonTag) dialog->btnChargeCallBack(node);
        if (tag == FashionLayer::kDressButtonTag) dialog->btnDressCallBack(node);
        if (tag == FashionLayer::kUndressButtonTag) dialog->btnUndressCallBack(node);
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::FashionAttribute>> table;
    // Stands in for the hero's battle stats through the pointer set in SetUp.
    Tessarine::BattleData heroStats;
    stl::shared_ptr<QMFashionSubject> subject;
    // Not owned: the node belongs to its parent in the scene. After a test removes the dialog,
    // this pointer must not be used until open() has set it again.
    FashionLayer* dialog = nullptr;
};

// Nine rows, three for each profession; with profession 2 the list must hold rows four to six and
// nothing of the others.
TEST_F(FashionTest, NineRecordsListThreeCostumesOfTheProfession) {
    useTable({{1, 0, 0, "甲0", ""}, {1, 1, 2, "甲1", ""}, {1, 2, 0, "甲2", ""},
              {2, 0, 0, "乙0", ""}, {2, 1, 4, "乙1", ""}, {2, 2, 0, "乙2", ""},
              {3, 0, 0, "丙0", ""}, {3, 1, 0, "丙1", ""}, {3, 2, 0, "丙2", ""}});
    // Profession and worn class are set before open(), because the list and the first chosen cell
    // are made from them while the dialog is created.
    hero->attribute->Profession = static_cast<Tessarine::ProfessionClassify>(2);
    hero->fashionClassify = 1;
    ASSERT_NE(nullptr, open());
    ASSERT_NE(nullptr, dialog->getGrid());
    ASSERT_EQ(dialog->getGrid()->getUnitCount(), 3u);
    const char* names[] = {"乙0", "乙1", "乙2"};
    for (unsigned i = 0; i < 3; ++i) {
        ASSERT_NE(nullptr, cell(i));
        EXPECT_EQ(cell(i)->getTag(), static_cast<int>(i));
        EXPECT_EQ(textOf(Tessarine::NodeUtil::getDeepChildByTag(cell(i), FashionUnitCtl::kNameTag)), names[i]);
        const bool chosen = i == 1;  // the costume worn
        EXPECT_EQ(cell(i)->isChosen(), chosen) << i;
        EXPECT_EQ(Tessarine::NodeUtil::getDeepChildByTag(cell(i), FashionUnitCtl::kChosenFrameTag)->isVisible(), chosen);
        EXPECT_EQ(Tessarine::NodeUtil::getDeepChildByTag(cell(i), FashionUnitCtl::kPlainFrameTag)->isVisible(), !chosen);
    }
    EXPECT_EQ(dialog->getChosenCell(), cell(1));
    EXPECT_EQ(textOf(Tessarine::NodeUtil::getDeepChildByTag(cell(1), FashionUnitCtl::kVipTag)), "VIP4");
    EXPECT_EQ(textOf(Tessarine::NodeUtil::getDeepChildByTag(cell(0), FashionUnitCtl::kVipTag)), "免费")
        << "a costume open to all keeps the layout's text";

    // Choosing moves the frame.
    click(2);
    EXPECT_EQ(dialog->getChosenCell(), cell(2));
    EXPECT_FALSE(cell(1)->isChosen());
    EXPECT_TRUE(cell(2)->isChosen());
}

TEST_F(FashionTest, AGapInTheRecordsStopsTheList) {
    // Profession 1 has classes 0 and 2 but no class 1. The list keeps class 0, logs the missing
    // one and adds no cell for class 2.
    useTable({{1, 0, 0, "甲0", ""}, {1, 2, 0, "甲2", ""}, {2, 0, 0, "乙0", ""},
              {2, 1, 0, "乙1", ""}, {3, 0, 0, "丙0", ""}, {3, 1, 0, "丙1", ""}});
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(dialog->getGrid()->getUnitCount(), 1u) << "class 1 of profession 1 is missing";
    EXPECT_TRUE(mainLogged("load battle player err 时装不对 profession 1, fashion 1"));
}

// The button a chosen costume shows.
TEST_F(FashionTest, ButtonsFollowTheWearTest) {
    // Costumes are profession 1's, needing VIP 0, 1, 3 and 5. VIP 3 for class 2 is the exact limit
    // and is enough; VIP 4 for class 3 is one short. The second row shows that the default look
    // has no button even while another costume is worn.
    struct Case {
        unsigned chosen;
        unsigned worn;
        unsigned vip;
        int button;
    } cases[] = {
        {0, 0, 9, 0},                                  // the default look: none
        {0, 2, 0, 0},
        {2, 2, 9, FashionLayer::kUndressButtonTag},    // worn
        {2, 0, 3, FashionLayer::kDressButtonTag},      // may be worn
        {3, 0, 4, FashionLayer::kChargeButtonTag},     // VIP too low
    };
    ASSERT_NE(nullptr, open());
    for (const Case& c : cases) {
        // The dialog stays open across the cases, so worn class and VIP must be set before the
        // click, which is what refreshes the buttons.
        hero->fashionClassify = c.worn;
        setVip(c.vip);
        click(c.chosen);
        EXPECT_EQ(button(), c.button) << c.chosen << " worn " << c.worn << " vip " << c.vip;
    }
}

TEST_F(FashionTest, OpensOnTheCostumeWornWithItsFigureAndButton) {
    hero->fashionClassify = 2;
    setVip(3);
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(dialog->getChosenCell(), cell(2));
    EXPECT_EQ(button(), FashionLayer::kUndressButtonTag);
    Tessarine::ActionShape* figure = dialog->getFigure();
    ASSERT_NE(nullptr, figure);
    EXPECT_STREQ(figure->get_SpriteFile().c_str(), "act/fashion1_2.act");
    ASSERT_NE(nullptr, figure->GetSprite());
    EXPECT_EQ(figure->GetSprite()->getParent(), dialog);
    EXPECT_FLOAT_EQ(figure->get_Scale(), 1.5f);
    // Feet on the stage's bottom centre, 20 up, then 5 more.
    cocos2d::CCNode* stage = part(FashionLayer::kStageTag);
    // The sprite is a child of the dialog, not of the stage, so the stage point goes through world
    // space into the dialog's own coordinates. The last 5 are added after that conversion.
    const cocos2d::CCPoint feet = dialog->convertToNodeSpace(
        stage->convertToWorldSpace(cocos2d::CCPoint(stage->getContentSize().width * 0.5f, 20)));
    EXPECT_FLOAT_EQ(figure->GetSprite()->getPositionX(), feet.x);
    EXPECT_FLOAT_EQ(figure->GetSprite()->getPositionY(), feet.y + 5);

    click(3);
    ASSERT_NE(nullptr, dialog->getFigure());
    EXPECT_STREQ(dialog->getFigure()->get_SpriteFile().c_str(), "act/fashion1_3.act");
    // Counts figures by their z-order instead of keeping the old pointer, which may no longer be
    // valid once the second click has replaced the figure.
    int figures = 0;
    for (unsigned i = 0; i < dialog->getChildrenCount(); ++i) {
        cocos2d::CCNode* child = dynamic_cast<cocos2d::CCNode*>(dialog->getChildren()->objectAtIndex(i));
        if (child && child->getZOrder() == FashionLayer::kFigureZOrder) ++figures;
    }
    EXPECT_EQ(figures, 1) << "the old figure left";
}

// Bonuses as "+%d" (hidden below 1), the hero's stats without the bonus it
// carries: the class its VIP level opens, of its own profession.
TEST_F(FashionTest, StatsShowTheBonusAndTheHeroWithoutItsOwn) {
    heroStats.PhysicDamage.x = 1000;
    heroStats.PhysicDefence.x = 900;
    heroStats.MagicDamage.x = 800;
    heroStats.MagicDefence.x = 700;
    heroStats.MaxLife.x = 5000;
    heroStats.Critical.x = 60;
    // Worked from the second row: VIP 3 opens class 2 of profession 1, so the hero's 1000, 800,
    // 700 and 5000 lose 20, 21, 22 and 200, giving 980, 779, 678 and 4800. The bonus column
    // follows the chosen class 1 instead: +10, +11 and +100. At VIP 9 class 3 is taken off, so
    // critical is 60 - 34 = 26. Both lists need one entry for each stat, in the labels' order.
    struct Case {
        int profession;
        unsigned vip;
        unsigned chosen;
        std::vector<std::string> bonus;  // "" hidden
        std::vector<std::string> hero;
    } cases[] = {
        {1, 0, 3, {"+30", "+31", "+32", "+33", "+300", "+34"}, {"1000", "900", "800", "700", "4995", "60"}},
        {1, 3, 1, {"+10", "+11", "", "", "+100", ""}, {"980", "900", "779", "678", "4800", "60"}},
        {1, 9, 2, {"+20", "", "+21", "+22", "+200", ""}, {"970", "869", "768", "667", "4700", "26"}},
        // Profession 2 at VIP 3 carries its own class 2, not record 3.
        {2, 3, 3, {"+60", "", "", "", "+600", ""}, {"950", "900", "800", "700", "4500", "60"}},
    };
    ASSERT_NE(nullptr, open());
    for (const Case& c : cases) {
        hero->attribute->Profession = static_cast<Tessarine::ProfessionClassify>(c.profession);
        setVip(c.vip);
        // Profession and VIP change under an open dialog, so it must load its data again before
        // the click; otherwise cell 3 of the last row would not be profession 2's.
        dialog->InitDatas();
        click(c.chosen);
        EXPECT_EQ(text(FashionLayer::kHeroVipTag), "VIP" + std::to_string(c.vip));
        for (int i = 0; i < FashionLayer::kStatCount; ++i) {
            const int tag = FashionLayer::kBonusFirstTag + i;
            EXPECT_EQ(shown(tag) ? text(tag) : "", c.bonus[i]) << c.profession << "/" << c.vip << " " << tag;
            EXPECT_EQ(text(FashionLayer::kHeroStatFirstTag + i), c.hero[i])
                << c.profession << "/" << c.vip << " " << FashionLayer::kHeroStatFirstTag + i;
        }
    }
}

TEST_F(FashionTest, WearAndTakeOffAskTheServer) {
    setVip(3);
    ASSERT_NE(nullptr, open());
    // Drops the frames captured up to now, so the comparisons below see just what the presses
    // send.
    takeFrames();
    click(2);
    ASSERT_EQ(button(), FashionLayer::kDressButtonTag);
    press(FashionLayer::kDressButtonTag);
    // The packet carries the class of the costume to wear. Comparing the whole list also proves
    // that a single frame was sent.
    EXPECT_EQ(takeFrames(), std::vector<std::vector<unsigned char>>{test_support::IntPacketFrame(367, 2)});
    EXPECT_EQ(button(), FashionLayer::kUndressButtonTag) << "before the answer";

    // Refused (VIP too low): nothing sent, the same button.
    click(3);
    // VIP 3 is below the 5 this costume needs, so its dress button is hidden and the callback is
    // called regardless. The refusal shows in the missing frame, not in the button.
    press(FashionLayer::kDressButtonTag);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ(button(), FashionLayer::kUndressButtonTag);

    // Plays the server's answer by hand; nothing in the test replies to the first frame.
    hero->fashionClassify = 2;
    click(2);
    press(FashionLayer::kUndressButtonTag);
    // Taking off is the same packet with class 0, the default look. The button changes at once,
    // although fashionClassify is still 2.
    EXPECT_EQ(takeFrames(), std::vector<std::vector<unsigned char>>{test_support::IntPacketFrame(367, 0)});
    EXPECT_EQ(button(), FashionLayer::kDressButtonTag);
}

// Class 3 needs VIP 5, so the hero's VIP must be below that for the charge button to appear.
TEST_F(FashionTest, ChargeOpensTheChargeInputOnTheMainLayer) {
    ASSERT_NE(nullptr, open());
    click(3);
    ASSERT_EQ(button(), FashionLayer::kChargeButtonTag);
    press(FashionLayer::kChargeButtonTag);
    EXPECT_EQ(hooks.chargeOpenedOn, std::vector<Tessarine::CMainGameLayer*>{mainLayer});
}

TEST_F(FashionTest, MissingPartsLeaveTheirShareInert) {
    // No grid: logged, made, empty.
    const std::string noGrid = editedLayout(layoutFile(), {{"t=\"7000\"", "t=\"7999\""}}, "nogrid.xml");
    ASSERT_NE(nullptr, open(noGrid));
    EXPECT_EQ(dialog->getGrid(), nullptr);
    EXPECT_EQ(dialog->getChosenCell(), nullptr);
    EXPECT_TRUE(mainLogged("FashionLayer::initAfterCreate faild : cannot find node by tag[7000]"));
    // Removed here because the next open() overwrites the pointer, and TearDown would then no
    // longer reach this dialog.
    dialog->removeFromParentAndCleanup(true);

    // No stage: no figure; one button missing: the others stay as they were.
    const std::string noStage = editedLayout(layoutFile(), {{"t=\"3000\"", "t=\"3999\""}, {"t=\"3001\"", "t=\"3998\""}},
                                             "nostage.xml");
    ASSERT_NE(nullptr, open(noStage));
    EXPECT_EQ(dialog->getFigure(), nullptr);
    click(2);
    EXPECT_EQ(dialog->getFigure(), nullptr);
    EXPECT_FALSE(shown(FashionLayer::kDressButtonTag));
    dialog->removeFromParentAndCleanup(true);

    // No hero: creation fails.
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_EQ(nullptr, open());
    app->setLeadHero(hero);
}

TEST_F(FashionTest, CloseAndBackPopTheScreen) {
    ASSERT_NE(nullptr, open());
    // Hidden first, so that the next check proves the push made it visible. The back key and the
    // close button each need their own push, since either one pops the dialog.
    dialog->setVisible(false);
    mainLayer->pushUI(dialog, 0, true);
    ASSERT_TRUE(dialog->isVisible());
    dialog->keyBackClicked();
    EXPECT_FALSE(dialog->isVisible());
    mainLayer->pushUI(dialog, 0, true);
    ASSERT_TRUE(dialog->isVisible());
    // The callback is given no sender, so it has to work without one.
    dialog->btnCloseCallback(nullptr);
    EXPECT_FALSE(dialog->isVisible());
}

// ---- a picture ----

class FashionRender : public FashionTest {
protected:
    // Needed for the picture: this test reads pixels back and saves a screenshot, while the others
    // keep the fixture's default.
    bool offscreen() const override { return true; }
};

TEST_F(FashionRender, TheWardrobeWithACostumeChosen) {
    heroStats.PhysicDamage.x = 356;
    heroStats.PhysicDefence.x = 298;
    heroStats.MagicDamage.x = 120;
    heroStats.MagicDefence.x = 188;
    heroStats.MaxLife.x = 4200;
    heroStats.Critical.x = 45;
    setVip(3);
    // Wearing class 1 while class 2 is clicked makes the dress button appear; with class 2 worn it
    // would be the take-off button.
    hero->fashionClassify = 1;
    ASSERT_NE(nullptr, open());
    // Shown in place: a push onto this bare main layer would have the layer
    // hide its mission track control by tag 7000, which here is the list.
    dialog->setVisible(true);
    click(2);
    // Pictures are delivered before and after the first ten frames, so that any asked for while
    // drawing arrive too. Two more frames then draw them before the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("FashionRender", "wardrobe"));
    // What the picture is for: the profession's four costumes, the VIP 3
    // one chosen with its bonuses, and the button that puts it on.
    ASSERT_EQ(4u, dialog->getGrid()->getUnitCount());
    const char* names[] = {"布衣", "赤焰袍", "金缕衣", "龙鳞甲"};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(names[i], textOf(Tessarine::NodeUtil::getDeepChildByTag(cell(i), FashionUnitCtl::kNameTag))) << i;
    EXPECT_EQ(cell(2), dialog->getChosenCell());
    EXPECT_EQ("VIP3", text(FashionLayer::kHeroVipTag));
    // Costume 2 has no physical defence and no critical, so those two labels must be hidden rather
    // than show +0.
    const char* bonus[] = {"+20", "", "+21", "+22", "+200", ""};
    for (int i = 0; i < FashionLayer::kStatCount; ++i) {
        const int tag = FashionLayer::kBonusFirstTag + i;
        EXPECT_EQ(bonus[i], shown(tag) ? text(tag) : "") << tag;
    }
    EXPECT_EQ(FashionLayer::kDressButtonTag, button());
}

}  // namespace fashionlayer_test
