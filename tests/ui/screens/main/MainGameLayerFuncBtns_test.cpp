// The main layer's function buttons: finding the areas, unfolding and
// folding them, the social panel, opening buttons by level and mission, and
// the attention effects remembered per hero.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCAction.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "ui/screens/main/NotifyManager.h"

namespace mainfuncbtns_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using main_layer_test_support::MainFixture;
using main_layer_test_support::MainLayerFixture;
using main_layer_test_support::mainLogged;
using Tessarine::CMainGameLayer;
using Tessarine::MainFuncBtn;
using Tessarine::MissionEvent;
using Tessarine::OpenMainBtnClassify;

// The layer with its button areas in reach.
class FuncBtnsProbe : public CMainGameLayer {
public:
    using CMainGameLayer::columnAltBtns;
    using CMainGameLayer::socialBtns;
    using CMainGameLayer::socialPanel;
    using CMainGameLayer::spacing;
    using CMainGameLayer::totalBtn;
};

// Layout tags of the fixture's buttons by function.
const int kPetBtn = 4612;      // 3, in the row
// The number behind each tag is the classify that setRule takes, while button() takes the tag: a
// rule set for 8 is checked through button(kForgeBtn), tag 4613.
const int kForgeBtn = 4613;    // 8, in the row
const int kSkillBtn = 4614;    // 12, in the row
const int kFamousBtn = 4615;   // 17, in the row
const int kSpiritBtn = 4611;   // 2, in the row
const int kColumnBtn = 4652;   // 5, in the column
const int kAltClassify4 = 4653;  // 4, in the alternate column
const int kAltFashion = 4654;    // 6, in the alternate column
const int kGiftLottery = 4251;     // 25
const int kGiftFirstPay = 4252;    // 26
const int kGiftActivities = 4253;  // 34

// Starts with the functions closed, so a test opens just what it names. A test sets its rules and
// the hero's level before build(), because the build already decides which buttons show. In
// setRule the second number is the opening mission and the last the opening level: (3, 0, 0, 5)
// opens function 3 for a hero of level 10.
class FuncBtnsTest : public MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        // Every function stays closed unless a test opens it.
        closeRulesUpTo(CMainGameLayer::kLastFuncClassify);
        // The two names let tests tell the movements apart in app->sounds: unfolding adds the pop,
        // folding the stretch.
        app->getConfig().AddAttribEx("Sound/PopBtn") = "sound/pop.ogg";
        app->getConfig().AddAttribEx("Sound/StretchBtn") = "sound/stretch.ogg";
    }

    // Builds the probe from the function button layout and lets the first folding finish. The
    // EXPECT does not leave the helper, so tests assert the result again before they use it.
    FuncBtnsProbe* build() {
        FuncBtnsProbe* built = buildLayer<FuncBtnsProbe>(MainFixture("funcbtns_main.xml"));
        EXPECT_NE(nullptr, built);
        // The build folds the social panel away; its sound is not the test's.
        run(0.5f);
        // Without this the build's own folding would stand first in the list, and the exact
        // comparisons of sounds would fail.
        app->sounds.clear();
        return built;
    }
    // Searches the whole tree and gives null when the tag is missing or belongs to another kind of
    // control. Most callers use the result unchecked, so pass only tags of function buttons that
    // the layout has.
    MainFuncBtn* button(int tag) {
        return dynamic_cast<MainFuncBtn*>(Tessarine::NodeUtil::getDeepChildByTag(layer, tag));
    }
    // Looks at direct children only, which suits the row and the two columns; a button inside them
    // needs button().
    CCNode* part(int tag) { return layer->getChildByTag(tag); }
    // The tag is printed on failure, since the same helper serves several buttons.
    static void expectAt(float x, float y, CCNode* node) {
        EXPECT_FLOAT_EQ(x, node->getPositionX()) << node->getTag();
        EXPECT_FLOAT_EQ(y, node->getPositionY()) << node->getTag();
    }
    // Gives a std::string, so that the checks compare the text and not pointers.
    std::string heroConfig(const char* key) { return app->getDataFromHeroConfig(key).c_str(); }
    // An effect node may stay attached while hidden, so a hidden one counts as no effect just like
    // a missing one.
    static bool hasEffect(CCNode* node) {
        CCNode* effect = node->getChildByTag(MainFuncBtn::kEffectTag);
        return effect && effect->isVisible();
    }
};

TEST_F(FuncBtnsTest, RowUnfoldsFromItsRightMostButtonAndLockedButtonsTakeNoPlace) {
    // Functions 3, 8 and 17 open at level 5, which the hero's 10 reaches. Functions 2 and 12 keep
    // their closed rules and play the locked buttons.
    for (int classify : {3, 8, 17}) setRule(classify, 0, 0, 5);
    setLevel(10);
    FuncBtnsProbe* probe = build();
    ASSERT_NE(nullptr, probe);
    EXPECT_FLOAT_EQ(100.0f, probe->spacing);
    CCNode* row = part(CMainGameLayer::kTagFuncRow);
    // Folded: the row hidden, every button at its right edge.
    EXPECT_FALSE(row->isVisible());
    for (int tag : {kSpiritBtn, kPetBtn, kForgeBtn, kSkillBtn, kFamousBtn})
        EXPECT_FLOAT_EQ(1100.0f, button(tag)->getPositionX()) << tag;

    layer->setFuncBtnOpenOrClose(true);
    // Outlasts the unfolding, so the exact positions below are final ones and not points on the
    // way.
    run(0.6f);
    EXPECT_TRUE(row->isVisible());
    struct Place {
        int tag;
        float x;
    };
    // Last to first over the open ones; the locked ones stay folded.
    const Place unfolded[] = {{kFamousBtn, 1000}, {kForgeBtn, 900}, {kPetBtn, 800}, {kSkillBtn, 1100}, {kSpiritBtn, 1100}};
    // The right edge is 1100 and the spacing 100. Going from the last open button to the first, 17
    // lands on 1000, 8 on 900 and 3 on 800. Function 12 lies between 17 and 8 but leaves no gap,
    // as it is locked.
    for (const Place& p : unfolded) {
        EXPECT_FLOAT_EQ(p.x, button(p.tag)->getPositionX()) << p.tag;
        EXPECT_FLOAT_EQ(50.0f, button(p.tag)->getPositionY()) << p.tag;
    }
    EXPECT_FALSE(button(kSkillBtn)->isVisible());
    // The whole unfolding makes a single sound, however many buttons move.
    EXPECT_EQ((std::vector<std::string>{"sound/pop.ogg"}), app->sounds);

    layer->setFuncBtnOpenOrClose(false);
    run(0.6f);
    EXPECT_FALSE(row->isVisible());
    for (int tag : {kPetBtn, kForgeBtn, kFamousBtn}) EXPECT_FLOAT_EQ(1100.0f, button(tag)->getPositionX()) << tag;
    EXPECT_EQ((std::vector<std::string>{"sound/pop.ogg", "sound/stretch.ogg"}), app->sounds);
}

TEST_F(FuncBtnsTest, ColumnAndAlternateColumnShareOnePlace) {
    // One open function for each column: 5 for the column, 6 for the alternate one. Both are meant
    // to land on the same point (50, 50), in turn.
    setRule(5, 0, 0, 5);
    setRule(6, 0, 0, 5);
    setLevel(10);
    ASSERT_NE(nullptr, build());
    CCNode* column = part(CMainGameLayer::kTagFuncColumn);
    CCNode* alternate = part(CMainGameLayer::kTagFuncColumnAlt);
    // Folded: the alternate column stands where the column unfolds, from the
    // lowest column button (y 50) upwards.
    run(0.6f);
    EXPECT_FALSE(column->isVisible());
    EXPECT_TRUE(alternate->isVisible());
    expectAt(50, 50, button(kAltFashion));

    layer->setFuncBtnOpenOrClose(true);
    run(0.6f);
    EXPECT_TRUE(column->isVisible());
    EXPECT_FALSE(alternate->isVisible());
    expectAt(50, 50, button(kColumnBtn));
    // The alternate button has gone back to its folded height 0, so it does not stay on the place
    // the column button now takes.
    EXPECT_FLOAT_EQ(0.0f, button(kAltFashion)->getPositionY());

    layer->setFuncBtnOpenOrClose(false);
    run(0.6f);
    EXPECT_FALSE(column->isVisible());
    EXPECT_TRUE(alternate->isVisible());
    EXPECT_FLOAT_EQ(0.0f, button(kColumnBtn)->getPositionY());
}

TEST_F(FuncBtnsTest, TotalButtonTwiceRestoresTheAreaAndBlocksTouchesWhileItTurns) {
    FuncBtnsProbe* probe = build();
    ASSERT_NE(nullptr, probe);
    CCNode* total = probe->totalBtn;
    CCNode* row = part(CMainGameLayer::kTagFuncRow);
    CCNode* column = part(CMainGameLayer::kTagFuncColumn);
    // Kept to compare after one unfolding and one folding, which together must leave the mask as
    // it was.
    const unsigned int maskBefore = layer->getCornerMask();
    EXPECT_EQ(CMainGameLayer::kTouchClickable, total->getTouchFlags());

    layer->setFuncBtnOpenOrClose(true);
    // A frame of no length is enough to put the touch block in place, so a quick second press
    // finds the button blocked already.
    frame(0.0f);
    EXPECT_EQ(CMainGameLayer::kTouchBlocked, total->getTouchFlags());
    // At 0.45 the turn still runs; the next 0.1 brings it to 0.55, where touches are back. The end
    // of the turn must therefore lie between these two moments.
    run(0.45f);
    EXPECT_EQ(CMainGameLayer::kTouchBlocked, total->getTouchFlags());
    run(0.1f);
    EXPECT_EQ(CMainGameLayer::kTouchClickable, total->getTouchFlags());
    EXPECT_FLOAT_EQ(90.0f, total->getRotation());
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(column->isVisible());

    layer->setFuncBtnOpenOrClose(false);
    frame(0.0f);
    EXPECT_EQ(CMainGameLayer::kTouchBlocked, total->getTouchFlags());
    run(0.7f);
    EXPECT_EQ(CMainGameLayer::kTouchClickable, total->getTouchFlags());
    EXPECT_FLOAT_EQ(0.0f, total->getRotation());
    EXPECT_FALSE(row->isVisible());
    EXPECT_FALSE(column->isVisible());
    EXPECT_EQ(maskBefore, layer->getCornerMask());

    // Without bit 0x08 the whole area goes, clickable and upright, also in
    // the middle of a turn.
    layer->setFuncBtnOpenOrClose(true);
    run(0.1f);
    // The mask 0 lacks the bit while the turn is only 0.1 along, with touches still blocked.
    // Hiding has to lift the block itself, as otherwise the button would come back unclickable.
    layer->applyFuncAreaMask(0);
    EXPECT_FALSE(total->isVisible());
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(CMainGameLayer::kTouchClickable, total->getTouchFlags());
    // Gives a turn that was left running time to show itself: the angle must still be 0
    // afterwards.
    run(0.3f);
    EXPECT_FLOAT_EQ(0.0f, total->getRotation());
}

TEST_F(FuncBtnsTest, SocialPanelFansOutAboveItsParentAndFoldsBack) {
    // These three functions belong to the buttons inside the panel. No rule is set for the social
    // button itself.
    for (int classify : {20, 21, 22}) setRule(classify, 0, 0, 5);
    setLevel(10);
    FuncBtnsProbe* probe = build();
    ASSERT_NE(nullptr, probe);
    ASSERT_EQ(3u, probe->socialBtns.size());
    CCNode* parent = Tessarine::NodeUtil::getDeepChildByTag(layer, CMainGameLayer::kTagSocialParent);
    ASSERT_NE(nullptr, parent);
    // The panel's buttons open the social button with them.
    EXPECT_TRUE(static_cast<MainFuncBtn*>(parent)->getValid());
    CCNode* panel = probe->socialPanel;
    // The build folded the panel away.
    EXPECT_FALSE(panel->isVisible());
    // The parent button lies outside the panel, so its anchor point goes through world coordinates
    // into the panel's own space, where the fanned-out positions are measured.
    const CCPoint p = panel->convertToNodeSpace(parent->convertToWorldSpace(parent->getAnchorPointInPoints()));

    probe->setHorEasebackOut(CMainGameLayer::kTagSocialParent, panel, probe->socialBtns);
    frame(0.0f);
    EXPECT_EQ(CMainGameLayer::kTouchBlocked, parent->getTouchFlags());
    run(0.5f);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(CMainGameLayer::kTouchClickable, parent->getTouchFlags());
    // Three buttons at a spacing of 100 are centred on the parent: (i - 1) * 100 gives -100, 0 and
    // 100. All of them stand 100 above it.
    const float offsets[] = {-100, 0, 100};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(p.x + offsets[i], probe->socialBtns[i]->getPositionX(), 0.01f) << i;
        EXPECT_NEAR(p.y + 100, probe->socialBtns[i]->getPositionY(), 0.01f) << i;
        EXPECT_TRUE(probe->socialBtns[i]->isVisible());
    }

    layer->closeScdBtns(true);
    run(0.5f);
    EXPECT_FALSE(panel->isVisible());
    for (MainFuncBtn* social : probe->socialBtns) {
        EXPECT_FALSE(social->isVisible());
        // Folded buttons shrink to a hundredth, not to zero. The tolerance of 0.0001 is tight
        // enough to tell the two apart.
        EXPECT_NEAR(0.01f, social->getScale(), 1e-4f);
    }
    EXPECT_EQ((std::vector<std::string>{"sound/pop.ogg", "sound/stretch.ogg"}), app->sounds);
}

TEST_F(FuncBtnsTest, MissionThatOpensSkillsSetsItsLeadAndStopsTheLoop) {
    // Skills (12) and the famous-person button (17) wait for the same mission, which shows that
    // the walk over the functions stops at the first one it opens.
    setRule(12, 500, 0, 0);
    setRule(17, 500, 0, 0);
    ASSERT_NE(nullptr, build());
    struct Case {
        const char* name;
        MissionEvent event;
        unsigned int mission;
        bool skillOpen;
        int lead;
    };
    // The cases share one layer and its state, so the one that opens the button has to come last.
    const Case cases[] = {
        {"progress is no open event", Tessarine::MissionEvent_Progress, 500, false, 0},
        {"another mission", Tessarine::MissionEvent_Completed, 501, false, 0},
        {"the opening mission", Tessarine::MissionEvent_Completed, 500, true, 12},
    };
    for (const Case& c : cases) {
        // Through the hero's mission subject the layer listens to.
        hero->missionSubject->event(hero->missionSubject.get(), c.event, c.mission, 0L);
        EXPECT_EQ(c.skillOpen, layer->isMainBtnValid(kSkillBtn)) << c.name;
        EXPECT_EQ(c.skillOpen, button(kSkillBtn)->isVisible()) << c.name;
        EXPECT_EQ(c.lead, layer->getPendingLead()) << c.name;
    }
    // The famous-person button would open with the same mission.
    EXPECT_FALSE(layer->isMainBtnValid(kFamousBtn));
    // The same mission again: 12 is open now and no longer stops the walk, so 17 gets its turn.
    // The lead goes from 12 back to 0, because this opening sets none.
    layer->onMissionChanged(hero->missionSubject.get(), Tessarine::MissionEvent_Completed, 500, 0);
    EXPECT_TRUE(layer->isMainBtnValid(kFamousBtn));
    EXPECT_EQ(0, layer->getPendingLead());
}

TEST_F(FuncBtnsTest, ForgeTabRecordsAreClampedToTheLastRecordAndNeverReadBeyondIt) {
    struct Case {
        const char* name;
        size_t rows;          // table rows kept
        int lastRowMission;   // complete-mission id of the last row
        int lead;
        const char* effect9;  // "Eff/9" afterwards
    };
    const Case cases[] = {
        {"empty table", 0, 0, 0, ""},
        {"last record names the mission", 8, 700, 9, "1"},
        {"last record names another", 8, 701, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Tessarine::MainBtnOpenRuleAtt>& rows = Tessarine::theAtt.mainBtnOpenRules;
        // With 8 rows the last index is 7, so there is no record 9 for the forge tab and the
        // mission is read from row 7. Mission 700 there gives lead 9, while 701 gives none.
        rows.resize(c.rows);
        // Skipped for the empty table, where rows - 1 would wrap around, as size_t has no negative
        // values.
        if (c.rows) setRule(static_cast<int>(c.rows - 1), c.lastRowMission, 0, 0);
        ASSERT_NE(nullptr, build());
        layer->onMissionChanged(hero->missionSubject.get(), Tessarine::MissionEvent_Completed, 700, 0);
        EXPECT_EQ(c.lead, layer->getPendingLead());
        EXPECT_EQ(c.effect9, heroConfig("Eff/9"));
        // Takes the layer out and clears the pointer, so the next case builds its own against the
        // changed table.
        layer->removeFromParentAndCleanup(true);
        layer = nullptr;
        // The hero's config outlives the layer. Left at "1" by the second case, the key would make
        // the third one fail.
        app->setDataToHeroConfig("Eff/9", "");
    }
}

TEST_F(FuncBtnsTest, EffectsAreKeptUnderTheUnmappedClassifyAndShowOnTheMappedButton) {
    setRule(3, 0, 0, 5);
    setRule(8, 0, 0, 5);
    setLevel(10);
    FuncBtnsProbe* probe = build();
    ASSERT_NE(nullptr, probe);
    CCNode* total = probe->totalBtn;

    // Function 10 has no button of its own and shows on the forge button, function 8. The key
    // keeps the number that was passed, so Eff/10 is written and Eff/8 is not.
    layer->setMainBtnEffect(static_cast<OpenMainBtnClassify>(10), true);
    EXPECT_EQ("1", heroConfig("Eff/10"));
    EXPECT_EQ("", heroConfig("Eff/8"));
    EXPECT_TRUE(button(kForgeBtn)->getRunAction());
    EXPECT_TRUE(hasEffect(button(kForgeBtn)));
    // The row is folded: the total button carries the attention.
    EXPECT_TRUE(hasEffect(total));

    // Function 40 shows on the pet button, function 3. Switching it off stores "0" and does not
    // remove the key.
    layer->setMainBtnEffect(static_cast<OpenMainBtnClassify>(40), true);
    EXPECT_TRUE(button(kPetBtn)->getRunAction());
    layer->setMainBtnEffect(static_cast<OpenMainBtnClassify>(40), false);
    EXPECT_EQ("0", heroConfig("Eff/40"));
    EXPECT_FALSE(button(kPetBtn)->getRunAction());
    EXPECT_FALSE(hasEffect(button(kPetBtn)));

    // A locked button takes no effect; the key is kept all the same.
    layer->setMainBtnEffect(static_cast<OpenMainBtnClassify>(12), true);
    EXPECT_EQ("1", heroConfig("Eff/12"));
    EXPECT_FALSE(button(kSkillBtn)->getRunAction());

    // Functions 9 and 10 share the forge button, so switching 9 off also ends the glow that 10
    // started. With the pet button off and the skill button locked, nothing in the row glows any
    // more and the total button goes dark too.
    layer->setMainBtnEffect(static_cast<OpenMainBtnClassify>(9), false);
    EXPECT_FALSE(button(kForgeBtn)->getRunAction());
    EXPECT_FALSE(hasEffect(total));
}

TEST_F(FuncBtnsTest, StoredEffectsComeBackWithTheNextLayer) {
    setRule(8, 0, 0, 5);
    setLevel(10);
    // Stored before the build, because the new layer picks up its effects from the hero's config
    // while it is being built.
    app->setDataToHeroConfig("Eff/8", "1");
    app->setDataToHeroConfig("Eff/3", "0");
    FuncBtnsProbe* probe = build();
    ASSERT_NE(nullptr, probe);
    EXPECT_TRUE(button(kForgeBtn)->getRunAction());
    EXPECT_FALSE(button(kPetBtn)->getRunAction());
    CCNode* effect = probe->totalBtn->getChildByTag(MainFuncBtn::kEffectTag);
    ASSERT_NE(nullptr, effect);
    // The total button's effect is drawn slightly larger, at 1.1.
    EXPECT_FLOAT_EQ(1.1f, effect->getScale());

    // Unfolding the row takes the attention off the total button.
    layer->setFuncBtnOpenOrClose(true);
    // Long enough for the unfolding to finish; only then is the effect expected to be hidden.
    run(0.7f);
    EXPECT_FALSE(effect->isVisible());
}

TEST_F(FuncBtnsTest, LevelReachingSeveralRowFunctionsOpensAll) {
    // All three need level 20 and the hero starts at 10, so the build leaves them closed.
    for (int classify : {2, 3, 12}) setRule(classify, 0, 0, 20);
    setLevel(10);
    ASSERT_NE(nullptr, build());
    // Raising the level opens nothing by itself here: the count of 3 below holds only if the calls
    // in the loop do the opening.
    setLevel(20);
    // What the level handler runs: every function, without stopping.
    int opened = 0;
    // The mission passed is 0, so the level 20 decides. showMainBtn returns true only when this
    // very call opened something, which is what makes the count exact.
    for (int i = 1; i <= CMainGameLayer::kLastFuncClassify; ++i)
        if (layer->showMainBtn(static_cast<OpenMainBtnClassify>(i), Tessarine::MissionEvent_Dropped, 0, 20)) ++opened;
    EXPECT_EQ(3, opened);
    for (int tag : {kSpiritBtn, kPetBtn, kSkillBtn}) EXPECT_TRUE(layer->isMainBtnValid(tag)) << tag;
    EXPECT_FALSE(layer->isMainBtnValid(kForgeBtn));
    // An open button is not opened twice.
    EXPECT_FALSE(layer->showMainBtn(static_cast<OpenMainBtnClassify>(2), Tessarine::MissionEvent_Dropped, 0, 20));
}

TEST_F(FuncBtnsTest, AlternateAndGiftButtonsOpenWithTheirEffect) {
    // Functions 4, 6 and 25 wait for level 20, while 26 and 34 are open at level 10 and so take
    // part in the first layout of the gifts.
    setRule(4, 0, 0, 20);
    setRule(6, 0, 0, 20);
    setRule(25, 0, 0, 20);
    setRule(26, 0, 0, 5);
    setRule(34, 0, 0, 5);
    setLevel(10);
    ASSERT_NE(nullptr, build());
    // First pay is open and glows from the start; the gifts close up from
    // the right-most anchor (300) by the row's spacing.
    EXPECT_EQ("1", heroConfig("Eff/26"));
    EXPECT_TRUE(button(kGiftFirstPay)->getRunAction());
    EXPECT_FALSE(button(kGiftLottery)->isVisible());
    EXPECT_FLOAT_EQ(300.0f, button(kGiftActivities)->getPositionX());
    EXPECT_FLOAT_EQ(200.0f, button(kGiftFirstPay)->getPositionX());

    setLevel(20);
    // The lottery joins as the third open gift. Activities stays at 300 and first pay at 200, so
    // it gets 300 - 2 * 100 = 100.
    EXPECT_TRUE(layer->showMainBtn(static_cast<OpenMainBtnClassify>(25), Tessarine::MissionEvent_Dropped, 0, 20));
    EXPECT_TRUE(button(kGiftLottery)->isVisible());
    EXPECT_TRUE(button(kGiftLottery)->getRunAction());
    EXPECT_FLOAT_EQ(100.0f, button(kGiftLottery)->getPositionX());
    // Function 4 has no row button: the alternate column's opens, glowing.
    EXPECT_TRUE(layer->showMainBtn(static_cast<OpenMainBtnClassify>(4), Tessarine::MissionEvent_Dropped, 0, 20));
    EXPECT_TRUE(button(kAltClassify4)->getValid());
    EXPECT_TRUE(button(kAltClassify4)->isVisible());
    EXPECT_TRUE(button(kAltClassify4)->getRunAction());
    EXPECT_EQ("1", heroConfig("Eff/4"));
    // No path opens function 6 (fashion has no routed area).
    EXPECT_FALSE(layer->showMainBtn(static_cast<OpenMainBtnClassify>(6), Tessarine::MissionEvent_Dropped, 0, 20));
    EXPECT_FALSE(button(kAltFashion)->getValid());
}

TEST_F(FuncBtnsTest, NewbieButtonsNeedTimeLeft) {
    setRule(30, 0, 0, 20);
    setRule(31, 0, 0, 20);
    setLevel(10);
    // An end time of 0 means no time left, so the shop must stay shut even when the level is
    // reached.
    hero->newbieEndTime = 0;
    ASSERT_NE(nullptr, build());
    MainFuncBtn* shop = button(CMainGameLayer::kTagNewbieShopButton);
    EXPECT_FALSE(shop->getValid());
    EXPECT_FALSE(shop->isVisible());
    setLevel(20);
    // Level 20 satisfies the rule here, so only the missing time can make this call return false.
    EXPECT_FALSE(layer->showMainBtn(static_cast<OpenMainBtnClassify>(30), Tessarine::MissionEvent_Dropped, 0, 20));
    EXPECT_FALSE(shop->isVisible());

    // The same call with the same level now succeeds, so the remaining time is the only
    // difference.
    hero->newbieEndTime = 3600;
    EXPECT_TRUE(layer->showMainBtn(static_cast<OpenMainBtnClassify>(30), Tessarine::MissionEvent_Dropped, 0, 20));
    EXPECT_TRUE(shop->getValid());
    EXPECT_TRUE(shop->isVisible());
    // The level does not reach the bowl's rule.
    EXPECT_FALSE(layer->showMainBtn(static_cast<OpenMainBtnClassify>(31), Tessarine::MissionEvent_Dropped, 0, 19));
    // The hero is at level 20, but the call was given 19. The level passed in is the one compared
    // with the rule.
    EXPECT_FALSE(button(CMainGameLayer::kTagNewbieBowlButton)->isVisible());
}

TEST_F(FuncBtnsTest, RankingButtonShowsFromTheOpenLevelOfRanking) {
    struct Case {
        const char* name;
        bool record;
        int openLevel;
        int heroLevel;
        bool shown;
    };
    const Case cases[] = {
        {"below the open level", true, 15, 14, false},
        {"at the open level", true, 15, 15, true},
        {"no record for ranking", false, 0, 99, false},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the one without a record does not find the rule of the
        // case before.
        Tessarine::theAtt.mainBtnOpenRules.clear();
        if (c.record) setRule(38, 0, 0, c.openLevel);
        // Set before the build, which decides on the button; 14 and 15 stand on either side of the
        // open level 15.
        setLevel(c.heroLevel);
        ASSERT_NE(nullptr, build()) << c.name;
        EXPECT_EQ(c.shown, Tessarine::NodeUtil::getDeepChildByTag(layer, CMainGameLayer::kTagRankingButton)->isVisible())
            << c.name;
        layer->removeFromParentAndCleanup(true);
        layer = nullptr;
    }
    // Without a hero there is nothing to hold it back.
    ASSERT_NE(nullptr, build());
    // The table is still empty from the last case, so the button showing now comes from the
    // missing hero and not from a rule.
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    layer->UpdataSortBtnShow();
    EXPECT_TRUE(Tessarine::NodeUtil::getDeepChildByTag(layer, CMainGameLayer::kTagRankingButton)->isVisible());
}

TEST_F(FuncBtnsTest, InitFuncBtnAreaNamesTheFirstMissingPart) {
    // The edits are pairs of text to find and text to put in. They move a tag to an unused number
    // or change a control's type, so the layout stays well formed and only the lookup fails.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits;
        int missing;  // 0: built
    };
    // With both the column and the row gone, the column is the one reported, which fixes the order
    // of the checks. A button 8002 of another control type is reported just like a missing one.
    // The six parts of the last case may be absent together and the build still succeeds.
    const Case cases[] = {
        {"total button", {{"t=\"4600\"", "t=\"9600\""}}, 4600},
        {"column before row", {{"t=\"4650\"", "t=\"9650\""}, {"t=\"4610\"", "t=\"9610\""}}, 4650},
        {"row", {{"t=\"4610\"", "t=\"9610\""}}, 4610},
        {"single button A", {{"t=\"8001\"", "t=\"9801\""}}, 8001},
        {"single button B not a function button", {{"ctype=\"main_func_btn\" t=\"8002\"", "ctype=\"btn\" t=\"8002\""}}, 8002},
        {"optional parts missing",
         {{"t=\"4651\"", "t=\"9651\""},
          {"t=\"4250\"", "t=\"9250\""},
          {"t=\"5000\"", "t=\"9500\""},
          {"t=\"4256\"", "t=\"9256\""},
          {"t=\"4257\"", "t=\"9257\""},
          {"t=\"4258\"", "t=\"9258\""}},
         0},
    };
    // Gives each case a layout file of its own, so no case builds from the edits of another.
    int n = 0;
    for (const Case& c : cases) {
        // The log is searched by text, so a message left from an earlier case could pass for this
        // one.
        main_layer_test_support::mainLog().clear();
        const std::string path =
            editedLayout(MainFixture("funcbtns_main.xml"), c.edits, ("edited" + std::to_string(n++) + ".xml").c_str());
        CMainGameLayer* built = buildLayer(path);
        EXPECT_EQ(c.missing == 0, built != nullptr) << c.name;
        if (c.missing) {
            EXPECT_TRUE(mainLogged("cannot find node by tag[" + std::to_string(c.missing) + "]")) << c.name;
        }
        // Only a layer that was built has to be taken out; a failed build gives null.
        if (built) {
            built->removeFromParentAndCleanup(true);
            layer = nullptr;
        }
    }
}

TEST_F(FuncBtnsTest, ShowTipMarksTheButtonAndItsParent) {
    // Both functions are opened because a locked button takes no effect, and the checks below
    // would then see nothing.
    setRule(20, 0, 0, 5);
    setRule(8, 0, 0, 5);
    setLevel(10);
    Tessarine::TipInfoAtt forge;
    forge.key = "tip_forge";
    // A tip record leads to a button by its tag, not by its classify. The second record uses 5001,
    // a button within the social panel.
    forge.value = kForgeBtn;
    Tessarine::TipInfoAtt guild;
    guild.key = "tip_guild";
    guild.value = 5001;
    Tessarine::theAtt.tipInfoByKey.emplace(forge.key, forge);
    Tessarine::theAtt.tipInfoByKey.emplace(guild.key, guild);
    ASSERT_NE(nullptr, build());

    layer->setMainBtnShowTip("tip_forge", true);
    EXPECT_TRUE(button(kForgeBtn)->getRunAction());
    layer->setMainBtnShowTip("tip_guild", true);
    EXPECT_TRUE(button(5001)->getRunAction());
    // The panel may be folded away, so the mark on 5001 is carried by its parent as well.
    EXPECT_TRUE(button(CMainGameLayer::kTagSocialParent)->getRunAction());
    layer->setMainBtnShowTip("tip_guild", false);
    // No other button in the panel is marked, so the parent loses its mark together with 5001.
    EXPECT_FALSE(button(CMainGameLayer::kTagSocialParent)->getRunAction());
    // An unknown record touches nothing.
    layer->setMainBtnShowTip("tip_none", false);
    EXPECT_TRUE(button(kForgeBtn)->getRunAction());
}

TEST_F(FuncBtnsTest, SevenDayLoginButtonAndDelayedCalls) {
    ASSERT_NE(nullptr, build());
    // This button is a CMenuTTFLabel, not a function button, so the fixture's button() would
    // return null for it.
    Tessarine::CMenuTTFLabel* seven = dynamic_cast<Tessarine::CMenuTTFLabel*>(
        Tessarine::NodeUtil::getDeepChildByTag(layer, CMainGameLayer::kTagSevenLoginButton));
    ASSERT_NE(nullptr, seven);
    // Without the seven-day subject its state stays as the layout made it.
    layer->updateSevenLoginBtn();
    EXPECT_TRUE(seven->isEnabled());
    layer->hideSevenLogin();
    EXPECT_FALSE(seven->isEnabled());
    EXPECT_FALSE(layer->testisOpenActivityEffect(99));

    // A delayed call first stops the walk's pending call.
    cocos2d::CCAction* pending = cocos2d::CCDelayTime::create(10.0f);
    // Under this tag the action stands in for the walk's pending call. Its 10 seconds never run
    // out here, so only the call below can remove it.
    pending->setTag(CMainGameLayer::kDelayedCallActionTag);
    layer->runAction(pending);
    // Confirms that the action is really there; without this the null check at the end would prove
    // nothing.
    ASSERT_NE(nullptr, layer->getActionByTag(CMainGameLayer::kDelayedCallActionTag));
    layer->DelayFunctionCallback(0);
    EXPECT_EQ(nullptr, layer->getActionByTag(CMainGameLayer::kDelayedCallActionTag));
}

// Runs the same fixture with offscreen drawing, so that the folded and unfolded areas can be
// judged by their pixels.
class FuncBtnsRenderTest : public FuncBtnsTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(FuncBtnsRenderTest, FoldedAndUnfoldedArea) {
    // Opens all five row functions (2, 3, 8, 12, 17), so the row unfolds to its full length,
    // together with a column button, the three social buttons and two gifts.
    for (int classify : {2, 3, 8, 12, 17, 5, 20, 21, 22, 25, 34}) setRule(classify, 0, 0, 5);
    setLevel(10);
    const cocos2d::ccColor4B background = cocos2d::ccc4(40, 70, 60, 255);
    // Placed at -1, behind the layer, so a pixel not covered by the HUD shows exactly this colour.
    scene->addChild(cocos2d::CCLayerColor::create(background, 1280, 720), -1);
    FuncBtnsProbe* probe = build();
    ASSERT_NE(nullptr, probe);
    layer->GetNotifyManager()->AutoAddAllMainBtnNotify();
    // The pictures have to be in before the first frames are drawn, or the screenshots would miss
    // them.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("MainFuncBtns", "folded"));
    using render_test_support::OffscreenRenderer;
    // Folded: nothing stands where the row's left-most open button goes.
    EXPECT_TRUE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(600, 50), background, 6));

    layer->setFuncBtnOpenOrClose(true);
    // 40 frames of 1/30 are about 1.3 seconds, well beyond the time the row needs. The social
    // panel is opened only after that and gets 20 frames, about 0.67 seconds.
    renderer.runFrames(40, 1.0f / 30);
    layer->btnSocialCallback(Tessarine::NodeUtil::getDeepChildByTag(layer, CMainGameLayer::kTagSocialParent));
    renderer.runFrames(20, 1.0f / 30);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("MainFuncBtns", "unfolded"));
    // Five open buttons from the edge 1100 in steps of 100 put the left-most one on 600. The spot
    // that showed bare background while folded must now differ from it by more than the tolerance
    // of 6.
    EXPECT_FALSE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(600, 50), background, 6));
}

}  // namespace mainfuncbtns_test
