// The main screen's function button: rules from the opening table, when it
// becomes valid (and its parent with it), which mission events open it, and
// its attention effect across leaving and re-entering the scene.

#include "ui/controls/MainFuncBtn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCArray.h"
#include "cocos2d/CCTexture2D.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/FeatureCellsTestSupport.h"
#include "ui/controls/NodeUtil.h"

namespace mainfuncbtn_test {

using cells_test_support::cellsLogCount;
using cocos2d::CCNode;
using feature_cells_test_support::FeatureCellsFixture;
using Tessarine::MainFuncBtn;
using Tessarine::OpenMainBtnClassify;

// The three conditions that can open a button: a completed mission, an accepted mission and a hero
// level. A 0 means that the condition is not set.
struct Rules {
    unsigned int complete, accept, level;
};

class MainFuncBtnTest : public FeatureCellsFixture {
protected:
    // Writes the rule fields directly, past the opening table, so a test can choose any mix. The
    // button is autoreleased and belongs to no scene until a test adds it.
    static MainFuncBtn* makeButton(const Rules& rules = {0, 0, 0}) {
        MainFuncBtn* button = new MainFuncBtn();
        button->autorelease();
        button->completeMissionRule = rules.complete;
        button->acceptMissionRule = rules.accept;
        button->levelRule = rules.level;
        return button;
    }
    // The position in the table is the key: the first row added serves classify 0, the next one 1.
    // The order of the calls therefore matters.
    static void addRule(int complete, int accept, int level) {
        Tessarine::MainBtnOpenRuleAtt row;
        row.finishMission = complete;
        row.acceptMission = accept;
        row.requireLevel = level;
        Tessarine::theAtt.mainBtnOpenRules.push_back(row);
    }
    // Counts every child with the effect tag, where a lookup by tag would stop at the first and
    // miss a duplicate. The children array is null while a node has never had a child.
    static int effectCount(CCNode* button) {
        int count = 0;
        cocos2d::CCArray* children = button->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (static_cast<CCNode*>(children->objectAtIndex(i))->getTag() == MainFuncBtn::kEffectTag) ++count;
        return count;
    }
};

TEST_F(MainFuncBtnTest, ClassifyTakesTheRulesOfItsRow) {
    addRule(0, 0, 0);
    addRule(100, 0, 0);
    addRule(0, 200, 10);
    // Starting values that occur in no row, so a rule that was not taken over would show.
    MainFuncBtn* button = makeButton({7, 8, 9});
    struct Case {
        int classify;
        Rules rules;  // afterwards
    };
    // In order: a kind beyond the table keeps the rules before it.
    const Case cases[] = {
        {2, {0, 200, 10}}, {3, {0, 200, 10}}, {1, {100, 0, 0}}, {-1, {100, 0, 0}}, {0, {0, 0, 0}},
    };
    // The one button goes through all kinds in order. With three rows, 3 and -1 have none and
    // leave the rules of the step before; 0 has a row of zeros, which does overwrite them.
    for (const Case& c : cases) {
        button->setFuncClassify(static_cast<OpenMainBtnClassify>(c.classify));
        // The kind itself is stored even when the table has no row for it.
        EXPECT_EQ(c.classify, static_cast<int>(button->getFuncClassify()));
        EXPECT_EQ(c.rules.complete, button->completeMissionRule) << c.classify;
        EXPECT_EQ(c.rules.accept, button->acceptMissionRule) << c.classify;
        EXPECT_EQ(c.rules.level, button->levelRule) << c.classify;
    }
}

TEST_F(MainFuncBtnTest, InitValidOpensOnAnyRuleMet) {
    useLeadHero(1);
    // Mission 100 is now completed and 200 only accepted; 300 in the cases below is one the hero
    // has never had.
    finishMission(100);
    acceptMission(200);
    struct Case {
        const char* name;
        Rules rules;
        unsigned int heroLevel;
        bool valid;
    };
    // One rule met is enough, and an unset rule is never met: level 99 does not open a button
    // without rules. In the last case mission 300 fails both mission rules, but level 6 against
    // the required 5 opens the button.
    const Case cases[] = {
        {"no rules", {0, 0, 0}, 99, false},
        {"level not reached", {0, 0, 10}, 9, false},
        {"level reached", {0, 0, 10}, 10, true},
        {"completed mission", {100, 0, 0}, 1, true},
        {"accepted is not completed", {200, 0, 0}, 1, false},
        {"accepted mission", {0, 200, 0}, 1, true},
        {"completed counts as accepted", {0, 100, 0}, 1, true},
        {"unknown mission", {0, 300, 0}, 1, false},
        {"one of several", {300, 300, 5}, 6, true},
    };
    for (const Case& c : cases) {
        MainFuncBtn* parent = makeButton();
        MainFuncBtn* button = makeButton(c.rules);
        // The parent has no rules of its own, so it can become valid only through this child.
        button->parentButton = parent;
        button->initValid(hero->missionSubject, c.heroLevel, stl::shared_ptr<Tessarine::QMHomeSubject>());
        EXPECT_EQ(c.valid, button->getValid()) << c.name;
        EXPECT_EQ(c.valid, parent->getValid()) << c.name;
        // Invalid hides the button; valid leaves showing it to the screen.
        EXPECT_EQ(c.valid, button->isVisible()) << c.name;
        // An invalid child hides itself but does not touch the visibility of its parent.
        EXPECT_TRUE(parent->isVisible()) << c.name;
    }

    // Without a mission subject only the level rule can open it.
    MainFuncBtn* orphan = makeButton({100, 200, 0});
    orphan->initValid(stl::shared_ptr<Tessarine::QMMissionSubject>(), 50, stl::shared_ptr<Tessarine::QMHomeSubject>());
    EXPECT_FALSE(orphan->getValid());

    // A fixed button and a valid one are not evaluated again.
    MainFuncBtn* fixed = makeButton({0, 0, 0});
    // With no rule set, an evaluation would have hidden this button; that it stays visible shows
    // that it was skipped.
    fixed->fixed = true;
    fixed->initValid(hero->missionSubject, 1, stl::shared_ptr<Tessarine::QMHomeSubject>());
    EXPECT_TRUE(fixed->isVisible());
    MainFuncBtn* opened = makeButton({0, 0, 10});
    opened->initValid(hero->missionSubject, 10, stl::shared_ptr<Tessarine::QMHomeSubject>());
    // Without the rule and at level 1 a new evaluation would fail, so staying valid means that
    // there was none.
    opened->levelRule = 0;
    opened->initValid(hero->missionSubject, 1, stl::shared_ptr<Tessarine::QMHomeSubject>());
    EXPECT_TRUE(opened->getValid());
    EXPECT_TRUE(opened->isVisible());
}

// onEvent answers whether this event is the one that opens the function. It does so only for a
// button that is not valid yet.
TEST_F(MainFuncBtnTest, OnEventReportsWhatOpensTheFunction) {
    struct Case {
        const char* name;
        Rules rules;
        bool alreadyValid;
        Tessarine::MissionEvent event;
        unsigned int mission;
        unsigned int heroLevel;
        bool opens;
    };
    using Tessarine::MissionEvent_Accepted;
    using Tessarine::MissionEvent_Completed;
    using Tessarine::MissionEvent_Progress;
    // Each event is compared with the rule of its own kind: mission 100 opens on completion but
    // not on acceptance. Mission 0 against an accept rule of 0 does not count as a match, because
    // 0 is an unset rule. A level rule of 1 does not open through an event even at level 50, while
    // a rule of 10 opens from level 10 on.
    const Case cases[] = {
        {"accepted", {100, 200, 0}, false, MissionEvent_Accepted, 200, 1, true},
        {"accepted other", {100, 200, 0}, false, MissionEvent_Accepted, 100, 1, false},
        {"completed", {100, 200, 0}, false, MissionEvent_Completed, 100, 1, true},
        {"completed other", {100, 200, 0}, false, MissionEvent_Completed, 200, 1, false},
        {"no accept rule", {0, 0, 0}, false, MissionEvent_Accepted, 0, 1, false},
        {"level reached", {0, 0, 10}, false, MissionEvent_Progress, 5, 10, true},
        {"level not reached", {0, 0, 10}, false, MissionEvent_Progress, 5, 9, false},
        {"level rule 1 never", {0, 0, 1}, false, MissionEvent_Progress, 5, 50, false},
        {"already valid", {100, 200, 10}, true, MissionEvent_Completed, 100, 50, false},
    };
    for (const Case& c : cases) {
        MainFuncBtn* button = makeButton(c.rules);
        if (c.alreadyValid) button->setValid(true);
        EXPECT_EQ(c.opens, button->onEvent(c.event, c.mission, c.heroLevel)) << c.name;
    }
}

TEST_F(MainFuncBtnTest, EffectIsMadeOnceAndComesBackOnReentry) {
    MainFuncBtn* button = makeButton();
    scene->addChild(button);
    button->setRunAction(true);
    // The repeated call has to find the effect by its tag and show it again, not add a second one.
    button->setRunAction(true);
    EXPECT_TRUE(button->getRunAction());
    ASSERT_EQ(1, effectCount(button));
    CCNode* effect = button->getChildByTag(MainFuncBtn::kEffectTag);
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CommonSprite*>(effect));
    EXPECT_TRUE(effect->isVisible());

    // One round of switching the effect, leaving the scene and coming back.
    struct Step {
        bool run;      // setRunAction, before leaving the scene
        bool shown;    // after re-entering
    };
    // The order covers switching off, switching on, staying on and switching off again, always
    // with the same effect node.
    const Step steps[] = {{false, false}, {true, true}, {true, true}, {false, false}};
    for (const Step& s : steps) {
        button->setRunAction(s.run);
        EXPECT_EQ(s.run, effect->isVisible());
        // Hidden by hand, so that a visible effect after re-entry can only come from the button
        // restoring it.
        effect->setVisible(false);
        // The parent may hold the last reference; without the retain, removing the button could
        // destroy it before it is added again.
        button->retain();
        button->removeFromParentAndCleanup(false);
        scene->addChild(button);
        button->release();
        EXPECT_EQ(s.shown, effect->isVisible()) << s.run;
        EXPECT_EQ(s.run, button->getRunAction());
        EXPECT_EQ(1, effectCount(button));
    }
}

// Runs on the sample bundle's own template and picture, to show that the two fit together with the
// button code.
TEST_F(MainFuncBtnTest, SampleBundleEffectBuilds) {
    copyFixture("../../assets/ui/config/ui_config_common.xml", "ui/config/ui_config_common.xml");
    copyFixture("../../assets/ui/image/effect/mainbtn_glow.png", "ui/image/effect/mainbtn_glow.png");
    MainFuncBtn* button = makeButton();
    button->setContentSize(cocos2d::CCSize(80, 80));
    scene->addChild(button);
    // Whatever earlier steps logged is dropped, so the empty log at the end speaks for
    // setRunAction alone.
    cells_test_support::cellsLog().clear();
    button->setRunAction(true);
    Tessarine::CommonSprite* effect =
        dynamic_cast<Tessarine::CommonSprite*>(button->getChildByTag(MainFuncBtn::kEffectTag));
    ASSERT_NE(nullptr, effect);
    ASSERT_NE(nullptr, effect->getTexture());
    // The width of the picture itself, which is independent of the 80 x 80 button.
    EXPECT_EQ(96, static_cast<int>(effect->getTexture()->getContentSize().width));
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty log.
    EXPECT_TRUE(cells_test_support::cellsLog().empty()) << cells_test_support::cellsLog().front();
}

TEST_F(MainFuncBtnTest, MissingEffectTemplateIsLoggedAndSkipped) {
    // A well-formed file without the template: the lookup fails, not the parsing.
    writeText("ui/config/ui_config_common.xml", "<common/>");
    MainFuncBtn* button = makeButton();
    scene->addChild(button);
    button->setRunAction(true);
    // The wish to run is kept although there is nothing to show.
    EXPECT_TRUE(button->getRunAction());
    EXPECT_EQ(0, effectCount(button));
    EXPECT_EQ(1u, cellsLogCount("MainFuncBtn::setRunAction: cannot create mainbtn_effect"));
    // Switching off has to cope with the effect node not being there.
    button->setRunAction(false);
    EXPECT_EQ(0, effectCount(button));
}

}  // namespace mainfuncbtn_test
