// The main game layer's build from the sample layout and its status area:
// the build's steps and failure, the player panel's setters, the money tints,
// the level-up, the buff grid, the target panel, the talk-to-NPC button, the
// scene-name banner and leaving the hero's events on destruction.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/shared_ptr.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/ccTypes.h"
#include "engine/RenderTestSupport.h"
#include "subject/QMHeroStateSubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "ui/controls/BuffWidgets.h"
#include "ui/controls/CLevelUpInfoLayer.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"
#include "unit/QMTipinfo.h"
#include "engine/EngineTestSupport.h"

namespace maingamelayerhud_test {

using main_layer_test_support::MainFixture;
using main_layer_test_support::MainLayerFixture;
using main_layer_test_support::mainLog;
using main_layer_test_support::mainLogged;
using Tessarine::CMainGameLayer;
using Tessarine::HeroStateField;
using Tessarine::MainFuncBtn;
using Tessarine::QMHeroStateSubject;
using Tessarine::NodeUtil::getDeepChildByTag;

// Fixture for tests that build a real layer and look its nodes up by tag. The tag helpers start at
// the layer member, so build() has to succeed first. The buff table is global, so it is swapped
// for an empty one during each test and put back afterwards.
class MainGameLayerHud : public MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        // A copy is taken before the clear, because TearDown has nothing else to restore from.
        // With the table empty, the only rows in it are those the test adds through addBuffRow.
        savedBuffRows = Tessarine::theAtt.buffStateShows;
        Tessarine::theAtt.buffStateShows.clear();
    }
    void TearDown() override {
        // Restored on every teardown, so rows added by one test do not leak into the next one that
        // reads the global table.
        Tessarine::theAtt.buffStateShows = savedBuffRows;
        MainLayerFixture::TearDown();
    }

    // Gives null when a build step fails, which is why the tests assert on the result before they
    // touch layer.
    CMainGameLayer* build() { return buildLayer(CMainGameLayer::kLayoutPath); }

    // A dynamic_cast of null is null, so an absent node and a node of another type both end as
    // "<missing>". The comparison then fails with readable text instead of a crash.
    std::string text(int tag) {
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(getDeepChildByTag(layer, tag));
        return label ? label->getString() : "<missing>";
    }
    // Null for an absent tag or for a node that is not a progress timer; callers assert before
    // use.
    cocos2d::CCProgressTimer* bar(int tag) {
        return dynamic_cast<cocos2d::CCProgressTimer*>(getDeepChildByTag(layer, tag));
    }
    MainFuncBtn* button(int tag) { return dynamic_cast<MainFuncBtn*>(getDeepChildByTag(layer, tag)); }

    // The hero's buff subject with these (kind, value) states.
    stl::shared_ptr<QMHeroStateSubject> addStates(const std::vector<std::pair<int, int>>& states) {
        // A subject already on the hero is reused, so handlers connected to its event stay
        // connected when a test changes the states later. Only the first call makes one and adds
        // it to the hero.
        stl::shared_ptr<QMHeroStateSubject> subject = hero->QuerySubject<QMHeroStateSubject>("HeroState");
        if (!subject) {
            subject = stl::shared_ptr<QMHeroStateSubject>::make();
            EXPECT_TRUE(hero->AddSubject(subject));
        }
        // The list is replaced, not extended, and no event is fired. A layer already built learns
        // of the new states only when the test fires the subject's event or calls flushBuffGrid.
        subject->states.clear();
        // Ids are handed out from 1 in list order: {201, 55}, {200, 120} become ids 1 and 2. They
        // restart on each call, so they are unique within one list only.
        unsigned int id = 1;
        for (const auto& s : states) {
            HeroStateField field;
            field.id = id++;
            field.kind = static_cast<Tessarine::PassiveSkillState>(s.first);
            field.value = s.second;
            field.count = 2;
            subject->states.push_back(field);
        }
        return subject;
    }
    // Adds a row with just its key and icon path; a second call with the same kind overwrites the
    // first.
    static void addBuffRow(uint32_t kind, const char* icon) {
        Tessarine::BuffStateShowAttribute row;
        row.key = kind;
        row.text3 = icon;
        Tessarine::theAtt.buffStateShows[kind] = row;
    }

    Tessarine::BuffStateShowMap savedBuffRows;
};

TEST_F(MainGameLayerHud, BuildsFromTheSampleLayoutThroughItsSteps) {
    // It reads the step markers, which are debug lines.
    const engine_test_support::DebugLogLines debugLines;
    ASSERT_NE(nullptr, build());
    std::vector<std::string> steps;
    // rfind with position 0 can only match at the start of the line, so this keeps the lines that
    // begin with "layer " and drops those that merely contain it.
    for (const std::string& line : mainLog())
        if (line.rfind("layer ", 0) == 0) steps.push_back(line);
    // The vectors are compared whole, so order matters as well as presence. The gaps are part of
    // the expectation: 2, 12, 14 and 15 do not appear, and an extra marker would fail the test
    // too.
    const std::vector<std::string> expected = {"layer 1",  "layer 3",  "layer 4",  "layer 5",  "layer 6",
                                               "layer 7",  "layer 8",  "layer 9",  "layer 10", "layer 11",
                                               "layer 13", "layer 16", "layer 17", "layer 18"};
    EXPECT_EQ(steps, expected);
    // The spelling is the one the log line itself uses, as the failure test below shows; a
    // corrected spelling here would match nothing and the check would pass for no reason.
    EXPECT_FALSE(mainLogged("faild"));
    // Corners: chat button, target panel (at z-order 10) and status panel.
    EXPECT_EQ(layer->getCorner(1), getDeepChildByTag(layer, CMainGameLayer::kTagChatButton));
    ASSERT_NE(nullptr, layer->getCorner(4));
    EXPECT_EQ(layer->getCorner(4), layer->getTargetPanel());
    EXPECT_EQ(10, layer->getTargetPanel()->getZOrder());
    EXPECT_EQ(layer->getCorner(7), getDeepChildByTag(layer, CMainGameLayer::kTagStatusPanel));
    ASSERT_NE(nullptr, layer->getTalkButton());
    EXPECT_EQ(layer->getCorner(7)->getZOrder(), layer->getTalkButton()->getZOrder());
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CommonGrid*>(layer->getBuffGrid()));
    // The name label has the hero's name from the start.
    EXPECT_EQ("Hero", text(4110));
    EXPECT_EQ("vip", std::string(layer->getVipDocument().m_NameText.name.c_str()));
}

TEST_F(MainGameLayerHud, ALayoutWithoutARequiredPartFailsNamingIt) {
    // Each case renumbers one tag in a copy of the layout, for example 4350 to 9350. The node is
    // still in the file, but the lookup by its required tag comes back empty, and the log must
    // name the missing tag.
    const struct {
        const char* from;
        const char* to;
        const char* line;
    } cases[] = {
        {"t=\"4350\"", "t=\"9350\"", "cannot find node by tag[4350]"},
        {"t=\"4600\"", "t=\"9600\"", "cannot find node by tag[4600]"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a message left by the previous build cannot satisfy the checks
        // of this one.
        mainLog().clear();
        const std::string path =
            editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + CMainGameLayer::kLayoutPath,
                         {{c.from, c.to}}, "main_without.xml");
        EXPECT_EQ(nullptr, buildLayer(path)) << c.from;
        EXPECT_TRUE(mainLogged(std::string("CMainGameLayer::initAfterCreate faild : ") + c.line)) << c.from;
        // The marker's absence shows that the build stopped at the missing node instead of logging
        // the failure and carrying on.
        EXPECT_FALSE(mainLogged("layer 9")) << c.from;
    }
}

TEST_F(MainGameLayerHud, MoneyShowsTenThousandsFromOneHundredThousand) {
    ASSERT_NE(nullptr, build());
    const struct {
        int money;
        // 99999 is the last amount written in full. From 100000 on the label counts whole
        // ten-thousands and drops the rest: 123456 / 10000 gives 12, not 12.3.
        const char* shown;
    } cases[] = {{99999, "99999"}, {100000, "10万"}, {123456, "12万"}, {0, "0"}};
    for (const auto& c : cases) {
        layer->setMoney(c.money);
        EXPECT_EQ(c.shown, text(4108)) << c.money;
        Tessarine::IconValueCtl* widget =
            dynamic_cast<Tessarine::IconValueCtl*>(getDeepChildByTag(layer, 4003));
        ASSERT_NE(nullptr, widget);
        // Only the label is shortened. The widget keeps the exact amount, so 123456 is still
        // 123456 there while the text reads 12万.
        EXPECT_EQ(c.money, widget->value) << c.money;
    }
    // Gold has no shortened form: an amount well past the limit used for money is still written
    // digit by digit.
    layer->setGold(1234567);
    EXPECT_EQ("1234567", text(4109));
    layer->setCombat(8800);
    EXPECT_EQ("8800", text(4111));
    layer->setLevel(42);
    EXPECT_EQ("42", text(4105));
    layer->setName("Other");
    EXPECT_EQ("Other", text(4110));
}

TEST_F(MainGameLayerHud, ExperienceBelowTheShownBarRunsThroughALevel) {
    ASSERT_NE(nullptr, build());
    cocos2d::CCProgressTimer* exp = bar(4106);
    ASSERT_NE(nullptr, exp);
    // Set directly, with no animation, so that the 30% asked for next lies below what is shown.
    // That is the condition for the run through a full bar.
    exp->setPercentage(80.0f);
    layer->setExp(30, 100);
    EXPECT_EQ("30.00%", text(4107));
    // Frame by frame: up to the full bar, then from empty up to 30.
    float highest = 0.0f;
    float lowestAfterFull = 100.0f;
    // 66 frames of 1/30 s are 2.2 s, enough for both legs of the animation to finish.
    for (int i = 0; i < 66; ++i) {
        frame(1.0f / 30);
        const float shown = exp->getPercentage();
        // Tested before highest is updated, so the frame that first reaches the top is not
        // counted; the minimum covers only the frames after it.
        if (highest > 99.9f) lowestAfterFull = std::min(lowestAfterFull, shown);
        highest = std::max(highest, shown);
        // Until the bar has been full it may only stay at or above the starting 80. A bar that
        // slid straight down from 80 to 30 would fail here.
        if (highest <= 99.9f) {
            EXPECT_GE(shown, 80.0f) << i;
        }
    }
    EXPECT_NEAR(100.0f, highest, 0.01f);
    // Shows the restart from empty. Sliding back from 100 to 30 would leave the minimum at about
    // 30, while a restart gives a first value close to 0.
    EXPECT_LT(lowestAfterFull, 5.0f);
    EXPECT_NEAR(30.0f, exp->getPercentage(), 0.01f);

    // More than shown runs straight there; a bad pair changes nothing.
    layer->setExp(45, 100);
    run(1.1f);
    EXPECT_NEAR(45.0f, exp->getPercentage(), 0.01f);
    EXPECT_EQ("45.00%", text(4107));
    // Two kinds of bad pair: a value above its maximum (120 of 100) and a maximum of zero, which
    // would mean dividing by zero. Neither may change the text or start an action on the bar.
    layer->setExp(120, 100);
    layer->setExp(5, 0);
    EXPECT_EQ("45.00%", text(4107));
    EXPECT_EQ(0u, exp->numberOfRunningActions());
}

TEST_F(MainGameLayerHud, StaminaFillsAtMostTheWholeBar) {
    ASSERT_NE(nullptr, build());
    cocos2d::CCProgressTimer* stamina = bar(4103);
    ASSERT_NE(nullptr, stamina);
    // Unlike experience, stamina above its maximum is accepted. The label shows the true 130/100,
    // while the bar stops at 100%.
    layer->setStamina(130, 100);
    EXPECT_EQ("130/100", text(4104));
    run(1.1f);
    EXPECT_NEAR(100.0f, stamina->getPercentage(), 0.01f);
    // A zero maximum is ignored as a whole: the old text stays and no bar action starts.
    layer->setStamina(5, 0);
    EXPECT_EQ("130/100", text(4104));
    EXPECT_EQ(0u, stamina->numberOfRunningActions());
    // Stamina may fall, and the bar then ends at the lower value, 25%.
    layer->setStamina(25, 100);
    run(1.1f);
    EXPECT_NEAR(25.0f, stamina->getPercentage(), 0.01f);
    EXPECT_EQ("25/100", text(4104));
}

TEST_F(MainGameLayerHud, APaidVipTakesTheFirstChargeButtonAwayForTheChargeButton) {
    ASSERT_NE(nullptr, build());
    layer->setVip(0);
    EXPECT_EQ("VIP 0", text(4102));
    // VIP 0 leaves the first charge button in place; any tag lookup for it after VIP 3 must fail.
    MainFuncBtn* firstCharge = button(4264);
    ASSERT_NE(nullptr, firstCharge);

    layer->setVip(3);
    EXPECT_EQ("VIP 3", text(4102));
    EXPECT_EQ(nullptr, getDeepChildByTag(layer, 4264));
    // The button must leave the layer's own list as well as the node tree, or the list would hold
    // a removed button. The old pointer is only compared here, not dereferenced, since the button
    // may be gone.
    for (MainFuncBtn* b : layer->getAllMainFuncBtns()) EXPECT_NE(b, firstCharge);
    ASSERT_NE(nullptr, button(4263));
    EXPECT_EQ(2u, button(4263)->levelRule);
    EXPECT_TRUE(button(4263)->getValid());
    // Once gone, a later VIP only changes the label.
    layer->setVip(4);
    EXPECT_EQ("VIP 4", text(4102));
}

TEST_F(MainGameLayerHud, SpendingTintsTheMoneyLabel) {
    ASSERT_NE(nullptr, build());
    const struct {
        Tessarine::MoneyClassify kind;
        int change;
        int label;
        // Number of actions expected on the label right after the event. A negative change starts
        // one tint and a gain starts none, though both update the text.
        unsigned int actions;
    } cases[] = {
        {Tessarine::MoneyClassify_Copper, -10, 4108, 1},
        {Tessarine::MoneyClassify_Gold, -1, 4109, 1},
        {Tessarine::MoneyClassify_Gold, 5, 4109, 0},
    };
    for (const auto& c : cases) {
        cocos2d::CCNode* label = getDeepChildByTag(layer, c.label);
        ASSERT_NE(nullptr, label);
        // Clears whatever is still running on the label, so the count below belongs to this event
        // alone.
        label->stopAllActions();
        // The arguments are the currency, the new amount and the change. The label shows the
        // amount, 777, and the sign of the change decides the tint.
        hero->moneyEvent(c.kind, 777, c.change);
        EXPECT_EQ("777", text(c.label)) << c.kind << " " << c.change;
        EXPECT_EQ(c.actions, label->numberOfRunningActions()) << c.kind << " " << c.change;
        // Longer than the tint lasts, so the next check also proves that it ends by itself.
        run(1.3f);
        EXPECT_EQ(0u, label->numberOfRunningActions());
    }
    // The last tint leaves the label gold.
    hero->moneyEvent(Tessarine::MoneyClassify_Copper, 5, -1);
    run(1.3f);
    const cocos2d::ccColor3B colour =
        dynamic_cast<cocos2d::CCLabelTTF*>(getDeepChildByTag(layer, 4108))->getColor();
    EXPECT_EQ(255, colour.r);
    EXPECT_EQ(192, colour.g);
    EXPECT_EQ(0, colour.b);
    // Other currencies touch neither label.
    hero->moneyEvent(Tessarine::MoneyClassify_MagicEquip, 1, -1);
    EXPECT_EQ("5", text(4108));
}

TEST_F(MainGameLayerHud, ALevelUpOpensTheNoticeOrWaitsOffTheRunningScene) {
    closeRulesUpTo(CMainGameLayer::kLastFuncClassify);
    // Button 12 gets an opening level of 5, so it starts closed and the level events below can be
    // seen to open it.
    setRule(12, 0, 0, 5);
    ASSERT_NE(nullptr, build());
    MainFuncBtn* skill = nullptr;
    for (MainFuncBtn* b : layer->getAllMainFuncBtns())
        if (b->getFuncClassify() == 12) skill = b;
    ASSERT_NE(nullptr, skill);
    EXPECT_FALSE(skill->getValid());

    // Another hero's level or another value changes nothing.
    hero->singleValueEvent(Tessarine::SVC_Level, 5, 1);
    // The last argument tells whose value it is: 0 is the player's own hero. This event is the
    // hero's own but is not a level, so it must be ignored, as the other hero's level was.
    hero->singleValueEvent(Tessarine::SVC_Stamina, 5, 0);
    EXPECT_FALSE(skill->getValid());
    EXPECT_FALSE(layer->isLevelUpInfoPending());

    // Off the running scene.
    layer->retain();
    layer->removeFromParentAndCleanup(false);
    // The notice cannot open off the running scene, so it is only marked as pending. The buttons
    // do not wait: the one that needs level 5 becomes valid at once.
    hero->singleValueEvent(Tessarine::SVC_Level, 5, 0);
    EXPECT_TRUE(layer->isLevelUpInfoPending());
    EXPECT_TRUE(skill->getValid());
    scene->addChild(layer);
    layer->release();

    // On it, the notice opens at once.
    hero->singleValueEvent(Tessarine::SVC_Level, 6, 0);
    ASSERT_NE(nullptr, layer->getLevelUpInfoLayer());
    EXPECT_TRUE(layer->getLevelUpInfoLayer()->isVisible());
}

TEST_F(MainGameLayerHud, TheNameFollowsTheHerosRename) {
    ASSERT_NE(nullptr, build());
    // The event carries no name, so the attribute has to change before it fires; the layer reads
    // the name from the hero.
    hero->attribute->ShowName = "Renamed";
    hero->playerEvent(Tessarine::PlayerEvent_NameChanged, 0);
    EXPECT_EQ("Renamed", text(4110));
    hero->attribute->ShowName = "Ignored";
    // Another event value leaves the label alone even though the attribute has changed, so the
    // text follows the name event and not the attribute itself.
    hero->playerEvent(static_cast<Tessarine::PlayerEvent>(1), 0);
    EXPECT_EQ("Renamed", text(4110));
}

TEST_F(MainGameLayerHud, TheBuffGridShowsEachStateWithItsBonusText) {
    addBuffRow(201, "ui/image/icon/value_copper.png");
    addBuffRow(200, "ui/image/icon/value_exp.png");
    addBuffRow(7, "ui/image/icon/value_vigour.png");
    // Values are tenths of a percent: 55 reads 5.5% and 120 reads 12.0%. Kind 7 has a table row
    // but no bonus text, and kind 9 has no row at all; both still take a cell, with an empty
    // description.
    stl::shared_ptr<QMHeroStateSubject> states = addStates({{201, 55}, {200, 120}, {7, 3}, {9, 1}});
    ASSERT_NE(nullptr, build());
    Tessarine::CommonGrid* grid = dynamic_cast<Tessarine::CommonGrid*>(layer->getBuffGrid());
    ASSERT_NE(nullptr, grid);
    ASSERT_EQ(4u, grid->getUnitCount());
    const char* const texts[] = {"活动期间，额外获得铜币+5.5%", "活动期间，额外获得经验+12.0%", "", ""};
    for (unsigned int i = 0; i < 4; ++i) {
        Tessarine::BuffUnitCtl* unit = dynamic_cast<Tessarine::BuffUnitCtl*>(grid->getUnit(i));
        ASSERT_NE(nullptr, unit) << i;
        EXPECT_EQ(texts[i], std::string(unit->getDescription().c_str())) << i;
    }
    // The buff event rebuilds the grid: surplus cells leave from the end and
    // the cells kept are reused.
    cocos2d::CCNode* first = grid->getUnit(0);
    // This changes the same subject that states points to, so firing the event through states
    // makes the layer read the new one-entry list.
    addStates({{200, 10}});
    states->event(static_cast<Tessarine::PassiveSkillState>(QMHeroStateSubject::c_ListChangedState), 0, 0, 0);
    ASSERT_EQ(1u, grid->getUnitCount());
    // Same pointer as before the rebuild: the first cell was kept and only its content changed,
    // from kind 201 to kind 200.
    EXPECT_EQ(first, grid->getUnit(0));
    EXPECT_EQ("活动期间，额外获得经验+1.0%",
              std::string(dynamic_cast<Tessarine::BuffUnitCtl*>(grid->getUnit(0))->getDescription().c_str()));
    addStates({});
    // Called directly, with no event; an empty list must remove the last cell as well.
    layer->flushBuffGrid();
    EXPECT_EQ(0u, grid->getUnitCount());
}

TEST_F(MainGameLayerHud, TheTargetPanelSlidesInWithTheTargetAndOut) {
    ASSERT_NE(nullptr, build());
    cocos2d::CCNode* panel = layer->getTargetPanel();
    ASSERT_NE(nullptr, panel);
    const float width = panel->getContentSize().width;
    // The resting place is off-screen. Shown, the panel stands one panel width to the right of it,
    // and the button watched below moves the same distance to the left.
    const cocos2d::CCPoint home = layer->getTargetPanelHome();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FLOAT_EQ(home.x, panel->getPosition().x);
    EXPECT_LT(home.x + width, width + 1.0f);  // starts off-screen to the left
    cocos2d::CCNode* mail = getDeepChildByTag(layer, CMainGameLayer::kTagSingleButtonA);
    ASSERT_NE(nullptr, mail);
    const cocos2d::CCPoint mailHome = mail->getPosition();

    const struct {
        int profession;
        // Professions 7 and -1 have no name. They must give an empty text rather than read outside
        // the known names.
        const char* name;
    } cases[] = {{2, "武魂"}, {3, "冥炎"}, {0, "无"}, {7, ""}, {-1, ""}};
    for (const auto& c : cases) {
        stl::shared_ptr<Tessarine::QMHeroUnit> other = MakeHero(12, "Rival");
        other->attribute->Profession = static_cast<Tessarine::ProfessionClassify>(c.profession);
        // The unit goes in before the panel is shown, so the texts are already those of the new
        // target when it becomes visible.
        layer->setTargetUnit(other);
        layer->setTargetRoleDataShowOrHide(true);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ("Rival", text(4351));
        EXPECT_EQ(c.name, text(4352)) << c.profession;
        EXPECT_EQ("Lv12", text(4353));
        run(0.25f);
        EXPECT_NEAR(home.x + width, panel->getPosition().x, 0.01f);
        EXPECT_NEAR(mailHome.x - width, mail->getPosition().x, 0.01f);

        layer->setTargetRoleDataShowOrHide(false);
        // The panel is hidden only once its slide has run, and both nodes return exactly home. Any
        // leftover offset would add up over the five cases.
        run(0.25f);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_NEAR(home.x, panel->getPosition().x, 0.01f);
        EXPECT_NEAR(mailHome.x, mail->getPosition().x, 0.01f);
    }

    // A target gone keeps the last texts; the panel still slides in.
    layer->setTargetUnit(stl::shared_ptr<Tessarine::QMUnit>());
    layer->setTargetRoleDataShowOrHide(true);
    run(0.25f);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ("Rival", text(4351));
    // With no target the button keeps its place, although the panel is visible.
    EXPECT_NEAR(mailHome.x, mail->getPosition().x, 0.01f);
}

TEST_F(MainGameLayerHud, TheTalkButtonStandsByTheNpcWhileTheStatusPanelShows) {
    ASSERT_NE(nullptr, build());
    MainFuncBtn* talk = layer->getTalkButton();
    ASSERT_NE(nullptr, talk);
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = stl::shared_ptr<Tessarine::QMPopulaceUnit>::make();
    npc->namePoint = cocos2d::CCPoint(400, 300);

    layer->ShowTalkToNpcBtn(npc.get());
    EXPECT_TRUE(talk->getValid());
    EXPECT_TRUE(talk->isVisible());
    // The button is placed 50 left of and 20 below the name point: (400, 300) gives (350, 280).
    EXPECT_FLOAT_EQ(350.0f, talk->getPosition().x);
    EXPECT_FLOAT_EQ(280.0f, talk->getPosition().y);
    // It starts at half size and grows to full size within the 0.3 s run below.
    EXPECT_FLOAT_EQ(0.5f, talk->getScale());
    run(0.3f);
    EXPECT_FLOAT_EQ(1.0f, talk->getScale());

    layer->ShowTalkToNpcBtn(nullptr);
    EXPECT_FALSE(talk->getValid());
    EXPECT_FALSE(talk->isVisible());

    // Under a dialog that hides the status panel it is placed and valid but
    // stays hidden.
    Tessarine::CommonLayer* dialog =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CommonLayer>(
            MainFixture("router_dialog.xml").c_str(), layer);
    ASSERT_NE(nullptr, dialog);
    // The last argument, false, is what hides the status panel under this dialog.
    layer->pushUI(dialog, 0, false);
    npc->namePoint = cocos2d::CCPoint(600, 200);
    layer->ShowTalkToNpcBtn(npc.get());
    EXPECT_TRUE(talk->getValid());
    EXPECT_FALSE(talk->isVisible());
    // The position is still updated while hidden, 600 - 50 = 550, so the button is already in the
    // right place when it can be seen again.
    EXPECT_FLOAT_EQ(550.0f, talk->getPosition().x);
}

TEST_F(MainGameLayerHud, TheSceneNameShowsOnceAndHidesWhenRepeated) {
    ASSERT_NE(nullptr, build());
    cocos2d::CCLabelTTF* banner = dynamic_cast<cocos2d::CCLabelTTF*>(getDeepChildByTag(layer, 4750));
    ASSERT_NE(nullptr, banner);
    const cocos2d::CCPoint home = banner->getPosition();
    EXPECT_FALSE(banner->isVisible());

    layer->showSceneName("长安城");
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ("长安城", std::string(banner->getString()));
    // Visible but fully transparent: the banner fades in from here while it moves to its home
    // position.
    EXPECT_EQ(0, banner->getOpacity());
    run(1.2f);
    EXPECT_NEAR(home.y, banner->getPosition().y, 0.01f);
    EXPECT_EQ(255, banner->getOpacity());
    // 3.2 s after the call the banner has hidden itself, with no further call.
    run(2.0f);
    EXPECT_FALSE(banner->isVisible());

    layer->showSceneName("长安城");
    // Repeating the last name does not start the banner again, even though it had already gone.
    EXPECT_FALSE(banner->isVisible());
    layer->showSceneName("洛阳");
    EXPECT_TRUE(banner->isVisible());
    // No time passes between the two calls, so here the repeat hides a banner that is still on
    // show.
    layer->showSceneName("洛阳");
    EXPECT_FALSE(banner->isVisible());
    // Without a name there is nothing to show (the scene's own name comes
    // with the main scene).
    layer->showSceneName("");
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(MainGameLayerHud, ADestroyedLayerHearsNoMoreOfTheHero) {
    // The notices, the private chat and the buff subject are created before the layer, so that the
    // build finds them to listen to. The counts are taken after that and before the build, as the
    // baseline.
    hero->notices = stl::shared_ptr<Tessarine::QMTipinfo>::make();
    hero->chats[Tessarine::ChatType_Private] =
        stl::shared_ptr<Tessarine::QMBaseChat>::make(Tessarine::ChatType_Private);
    stl::shared_ptr<QMHeroStateSubject> states = addStates({{200, 1}});
    const size_t before[] = {
        hero->moneyEvent.size(),        hero->singleValueEvent.size(),
        hero->playerEvent.size(),       states->event.size(),
        hero->notices->tipEvent.size(), hero->chats[Tessarine::ChatType_Private]->chatEvent.size()};
    ASSERT_NE(nullptr, build());
    EXPECT_EQ(before[0] + 1, hero->moneyEvent.size());
    EXPECT_EQ(before[3] + 1, states->event.size());
    EXPECT_EQ(before[4] + 1, hero->notices->tipEvent.size());
    // The layer, its chat window and its ticker listen to the private channel.
    EXPECT_EQ(before[5] + 3, hero->chats[Tessarine::ChatType_Private]->chatEvent.size());
    // Removal with cleanup drops the last use of the layer, and the member is cleared so that
    // nothing reaches the destroyed object through it.
    layer->removeFromParentAndCleanup(true);
    layer = nullptr;
    run(0.1f);
    const size_t after[] = {
        hero->moneyEvent.size(),        hero->singleValueEvent.size(),
        hero->playerEvent.size(),       states->event.size(),
        hero->notices->tipEvent.size(), hero->chats[Tessarine::ChatType_Private]->chatEvent.size()};
    // Each count must be back at its baseline, for the layer and for the children that listened on
    // their own, such as the two extra chat listeners. The index in the message names the event
    // that differs.
    for (size_t i = 0; i < sizeof(before) / sizeof(before[0]); ++i) EXPECT_EQ(before[i], after[i]) << i;
    // Firing them reaches nothing freed.
    hero->moneyEvent(Tessarine::MoneyClassify_Gold, 1, -1);
    hero->singleValueEvent(Tessarine::SVC_Level, 2, 0);
    states->event(Tessarine::PSS_None, 0, 0, 0);
}

// The sample main layout offscreen with a fixture hero: the status area
// filled, buffs, the buttons its level opens, the target panel, the talk
// button and the scene name.
class MainGameLayerHudRender : public MainGameLayerHud {
protected:
    // Switches the inherited fixture to offscreen drawing, so that the test can read pixels back.
    bool offscreen() const override { return true; }
};

TEST_F(MainGameLayerHudRender, StatusAreaFilled) {
    const cocos2d::ccColor4B background = cocos2d::ccc4(40, 70, 60, 255);
    closeRulesUpTo(CMainGameLayer::kLastFuncClassify);
    for (int classify : {1, 4, 5, 19, 26, 30, 31}) setRule(classify, 0, 0, 1);
    // The hero is level 12, so the rules at level 1 and 6 are open and rule 20, which asks for
    // level 20, stays closed.
    for (int classify : {2, 3, 8, 12, 17, 22, 25, 34, 37}) setRule(classify, 0, 0, 6);
    setRule(20, 0, 0, 20);
    hero->newbieEndTime = 3600;
    setLevel(12);
    addBuffRow(201, "ui/image/icon/value_copper.png");
    addBuffRow(200, "ui/image/icon/value_exp.png");
    addStates({{201, 55}, {200, 100}});
    // Put at z-order -1, beneath the layer, so a pixel that still has this colour means that
    // nothing was drawn there.
    scene->addChild(cocos2d::CCLayerColor::create(background, 1280, 720), -1);
    ASSERT_NE(nullptr, build());

    layer->setHead("ui/image/role/icon_1.png");
    layer->setName("逍遥子");
    layer->setLevel(12);
    layer->setVip(0);
    layer->setStamina(86, 100);
    layer->setExp(40, 100);
    layer->setMoney(123456);
    layer->setGold(888);
    layer->setCombat(15320);
    stl::shared_ptr<Tessarine::QMHeroUnit> other = MakeHero(15, "对手");
    other->attribute->Profession = static_cast<Tessarine::ProfessionClassify>(2);
    layer->setTargetUnit(other);
    layer->setTargetRoleDataShowOrHide(true);
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = stl::shared_ptr<Tessarine::QMPopulaceUnit>::make();
    npc->namePoint = cocos2d::CCPoint(700, 330);
    layer->ShowTalkToNpcBtn(npc.get());
    layer->showSceneName("长安城");

    ASSERT_TRUE(deliverPictures());
    // 36 frames of 1/30 s are 1.2 s. By then the bars, the target panel's slide and the talk
    // button's growth have finished, and the scene name is fully faded in but not yet gone.
    renderer.runFrames(36, 1.0f / 30);
    // Delivered a second time for pictures asked for during those frames; the two frames that
    // follow draw them before the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    // Copies the finished frame; the pixel checks below read from this copy, so it has to come
    // after the last frame drawn.
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("MainGameLayerHud", "status"));
    // The status panel's background at the top left, the target panel
    // slid in at the left middle, the talk button over the NPC's name
    // (placed at (650, 310), 50 left of and 20 below the name's foot, it
    // stands centred over the name).
    EXPECT_FALSE(
        render_test_support::OffscreenRenderer::colorNear(renderer.pixelAtPoint(200, 700), background, 6));
    EXPECT_FALSE(
        render_test_support::OffscreenRenderer::colorNear(renderer.pixelAtPoint(150, 320), background, 6));
    EXPECT_FALSE(
        render_test_support::OffscreenRenderer::colorNear(renderer.pixelAtPoint(700, 380), background, 6));
}

}  // namespace maingamelayerhud_test
