// The battle HUD's status displays, built from the sample bundle's layout
// under a battle scene whose field is the headless test field: the hero
// panel and its bars and warnings, the battle timer on the stepped clock,
// the boss bar, the combo number, the small texts, the damage pools, the
// buff grids, the pet before the fight and the famous-person banner.

#include "ui/screens/battle/BattleMainLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "battle/BattlePassCondition.h"
#include "battle/BuffAttribute.h"
#include "battle/HeroBattleManager.h"
#include "battle/HeroBattleTestSupport.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCLabelBMFont.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/CCTouch.h"
#include "map/ActionShape.h"
#include "map/AnimateAction.h"
#include "net/packets/CombatPackets.h"
#include "tables/AttributeContent.h"
#include "tables/FamousAttribute.h"
#include "tables/GlobalTables.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/BuffWidgets.h"
#include "ui/controls/CRollLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/HudHostScene.h"
#include "ui/screens/battle/BattleSceneHooks.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"

namespace battlemainlayerstatus_test {

using hero_battle_test_support::HeroBattleFixture;
using Tessarine::CBattleMainLayer;

// Resolved below the bundle root that SetUp sets, so a HUD can be built only after that root is in
// place.
const char* const kHudLayout = "ui/config/battle/ui_config_battle_main.xml";

using hud_host_scene::HostScene;

// SetUp puts a fighting hero on the field and hangs a host scene under the running scene, but
// builds no HUD. Each test first prepares what the HUD has to find (life, buffs, tables, time
// limit), then calls build(), then raises events or calls the HUD and lets run() pass time before
// it looks at controls by tag.
class BattleHudStatusTest : public HeroBattleFixture {
protected:
    // Process-wide values are copied before anything changes them. The hero comes before the scene
    // because the HUD reads its values while it is built.
    void SetUp() override {
        HeroBattleFixture::SetUp();
        // The level table is shared by the whole process, and the experience tests refill or empty
        // it. A full copy lets TearDown put it back whatever a test did.
        savedLevels = Tessarine::theAtt.heroLevels;
        savedLoaded = Tessarine::theAtt.globalDatabaseLoaded.load();
        Tessarine::theAtt.globalDatabaseLoaded.store(true);
        heroUnit = AddFightingHero(100.0f, &Tessarine::HeroBattleManager_Normal::make);
        ASSERT_TRUE(heroUnit);
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        Tessarine::UIXMLMgr::purgeData();
        scene = HostScene::make(field);
        // Actions and scheduled calls of a cocos2d node run once it has entered a running scene.
        // Without this parent the bars, slides and delayed calls would stand still however many
        // frames run() gives.
        runningScene->addChild(scene);
    }
    // Goes from the inside out: the scene lets go of its HUD pointer, then the HUD leaves, then
    // the scene, and the hero they read from is released after both. The null checks serve tests
    // that removed the HUD or the scene themselves and cleared the pointers.
    void TearDown() override {
        if (scene) scene->adopt(nullptr);
        if (hud) hud->removeFromParentAndCleanup(true);
        hud = nullptr;
        if (scene) scene->removeFromParentAndCleanup(true);
        scene = nullptr;
        Tessarine::theAtt.heroLevels = savedLevels;
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
        heroUnit = stl::shared_ptr<Tessarine::QMHeroUnit>();
        HeroBattleFixture::TearDown();
    }

    // The result is kept in hud as a plain pointer, so a test that builds a second HUD has to
    // remove the first one beforehand. Tests check the result against null before they use it.
    CBattleMainLayer* build() {
        hud = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CBattleMainLayer>(kHudLayout, scene);
        return hud;
    }
    // Null before build() and after a test has cleared hud. The readers below turn that into
    // hidden, an empty text or -1 instead of following a null pointer.
    cocos2d::CCNode* node(int tag) const { return hud ? Tessarine::NodeUtil::getDeepChildByTag(hud, tag) : nullptr; }
    // Looks at the node's own flag, not at its parents': a boss bar counts as shown while the boss
    // root around it is hidden. A tag that is not found counts as hidden too.
    bool shown(int tag) const {
        cocos2d::CCNode* n = node(tag);
        return n && n->isVisible();
    }
    std::string text(int tag) const {
        cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(node(tag));
        return label && label->getString() ? label->getString() : "";
    }
    // -1 lies outside 0 to 100, so a missing bar, or a node of another type, cannot pass for an
    // empty one where 0 % is expected.
    float percent(int tag) const {
        cocos2d::CCProgressTimer* bar = dynamic_cast<cocos2d::CCProgressTimer*>(node(tag));
        return bar ? bar->getPercentage() : -1.0f;
    }
    // Frames of dt seconds for about that long, after a first frame that
    // starts what was just scheduled.
    void run(float seconds, float dt = 0.05f) {
        frame(0.0f);
        // The small margin absorbs the rounding of repeated float additions, which could otherwise
        // add a frame. With 0.1 s and steps of 0.05 s, t takes 0 and 0.05 and stops at 0.1: two
        // frames.
        for (float t = 0; t < seconds - 1e-4f; t += dt) frame(dt);
    }
    // Asked of the hero on each call and not stored, so an expected text is made from the maximum
    // that holds at that moment.
    int maxLife() const { return heroUnit->GetBattleDataWithBuff(1); }
    int maxMana() const { return heroUnit->GetBattleDataWithBuff(2); }
    // Writing the field tells nobody; the HUD hears of it through the event, so the value must be
    // stored before the event goes out. The cast to unsigned asks for a life of zero or more.
    void setLife(int life) {
        heroUnit->life = static_cast<uint32_t>(life);
        heroUnit->battleEvent(heroUnit.get(), Tessarine::BUE_LifeChanged, 0);
    }
    void setMana(int mana) {
        heroUnit->mana = static_cast<uint32_t>(mana);
        heroUnit->battleEvent(heroUnit.get(), Tessarine::BUE_ManaChanged, 0);
    }
    // A time limit of secs on the field's scene.
    void timedBattle(unsigned secs) {
        // Has to run before InitBattle, which is given the scene record holding the condition.
        // CreateCondition answers with the base type, hence the cast before the limit can be set.
        REF<Tessarine::BattlePassCondition> condition = Tessarine::BattlePassCondition::CreateCondition(
            Tessarine::BattlePassCondition_KillMonsters::CLASS_ID);
        auto* kill = dynamic_cast<Tessarine::BattlePassCondition_KillMonsters*>(condition.get());
        // A fatal assertion leaves just this helper, not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(nullptr, kill);
        kill->Secs = secs;
        sceneRecord->PassCondition = condition;
    }

    std::vector<Tessarine::HeroLevelTable> savedLevels;
    bool savedLoaded = false;
    stl::shared_ptr<Tessarine::QMHeroUnit> heroUnit;
    // Plain pointers: the parent nodes keep the scene and the HUD alive. Removing either from its
    // parent can free it, so the pointer is cleared right afterwards.
    HostScene* scene = nullptr;
    CBattleMainLayer* hud = nullptr;
};

// ---- the hero panel ----

TEST_F(BattleHudStatusTest, ThePanelShowsTheHerosValuesWhenBuilt) {
    // The array starts at the first single value, so an id is shifted by kSingleValueFirst to get
    // its index. No event is raised for this or for the life and mana below: the HUD has to read
    // them by itself while it is built.
    heroUnit->singleValues[Tessarine::SVC_Vip - Tessarine::QMHeroUnit::kSingleValueFirst] = 3;
    heroUnit->life = 5;
    heroUnit->mana = 2;
    ASSERT_NE(nullptr, build());
    EXPECT_EQ(std::to_string(heroUnit->get_Level()), text(CBattleMainLayer::kLevelTag));
    EXPECT_EQ("3", text(CBattleMainLayer::kVipTag));
    EXPECT_EQ(heroUnit->get_ShowName().c_str(), text(CBattleMainLayer::kNameTag));
    EXPECT_EQ(std::to_string(heroUnit->CombatValue_TotalValue()), text(CBattleMainLayer::kCombatValueTag));
    EXPECT_EQ("5/" + std::to_string(maxLife()), text(CBattleMainLayer::kLifeLabelTag));
    EXPECT_EQ("2/" + std::to_string(maxMana()), text(CBattleMainLayer::kManaLabelTag));
    // Nothing has announced a boss, set a counter or switched auto fight on yet, so these three
    // must be at rest.
    EXPECT_EQ(CBattleMainLayer::kNoBoss, hud->getBossId());
    EXPECT_FALSE(shown(CBattleMainLayer::kTimerTag));
    EXPECT_FALSE(shown(CBattleMainLayer::kAutoFightTag));
}

TEST_F(BattleHudStatusTest, TheVipAndCombatFiguresSitBehindTheirMarksClearOfTheName) {
    ASSERT_NE(nullptr, build());
    // Takes the node's lower left corner into world space, whatever its anchor point, so that
    // labels under different parents can be compared. The size is the content size without any
    // scale.
    const auto box = [](cocos2d::CCNode* n) {
        return cocos2d::CCRect(n->convertToWorldSpace(cocos2d::CCPoint(0, 0)).x,
                               n->convertToWorldSpace(cocos2d::CCPoint(0, 0)).y, n->getContentSize().width,
                               n->getContentSize().height);
    };
    cocos2d::CCNode* name = node(CBattleMainLayer::kNameTag);
    ASSERT_NE(nullptr, name);
    const struct {
        int tag;
        const char* mark;
    } figures[] = {{CBattleMainLayer::kVipTag, "VIP"}, {CBattleMainLayer::kCombatValueTag, "战力"}};
    for (const auto& f : figures) {
        cocos2d::CCNode* figure = node(f.tag);
        ASSERT_NE(nullptr, figure) << f.mark;
        const cocos2d::CCRect at = box(figure);
        // The label that ends nearest before the figure on its row.
        cocos2d::CCNode* before = nullptr;
        float gap = 1e9f;
        // A breadth-first walk over the whole HUD in which the vector is both queue and result. It
        // grows inside the loop, so it is walked by index: push_back may move its storage and
        // would invalidate iterators.
        std::vector<cocos2d::CCNode*> all{hud};
        for (size_t i = 0; i < all.size(); ++i) {
            cocos2d::CCArray* children = all[i]->getChildren();
            for (unsigned k = 0; children && k < children->count(); ++k)
                all.push_back(static_cast<cocos2d::CCNode*>(children->objectAtIndex(k)));
            // The children were queued above, before this skip, so labels below a node that is no
            // label are still reached.
            if (all[i] == figure || !dynamic_cast<cocos2d::CCLabelProtocol*>(all[i])) continue;
            const cocos2d::CCRect r = box(all[i]);
            // The distance from the label's right edge to the figure's left edge. Labels that
            // reach more than half a point into the figure, lie on another row or are no nearer
            // than the best so far are passed over. For a figure starting at 100, labels ending at
            // 60 and 95 give 40 and 5, and the second wins.
            const float d = at.getMinX() - r.getMaxX();
            if (d < -0.5f || r.getMaxY() <= at.getMinY() || r.getMinY() >= at.getMaxY() || d >= gap) continue;
            gap = d;
            before = all[i];
        }
        ASSERT_NE(nullptr, before) << f.mark;
        // The cast cannot fail here, since the walk stored nothing but labels in before.
        EXPECT_STREQ(f.mark, dynamic_cast<cocos2d::CCLabelProtocol*>(before)->getString()) << f.mark;
        EXPECT_LE(box(name).getMaxX(), at.getMinX()) << f.mark;
    }
}

// Life drops from full to a quarter, mana from full to half. Halfway through a one-second run the
// life bar should be near 62 %, so a value above 25 shows that it moves and does not jump; 1.1 s
// in total is past the end.
TEST_F(BattleHudStatusTest, LifeAndManaBarsRunToTheirShareInOneSecond) {
    ASSERT_GT(maxLife(), 0);
    ASSERT_GT(maxMana(), 0);
    heroUnit->life = static_cast<uint32_t>(maxLife());
    heroUnit->mana = static_cast<uint32_t>(maxMana());
    ASSERT_NE(nullptr, build());
    run(0.1f);
    setLife(maxLife() / 4);
    setMana(maxMana() / 2);
    run(0.5f);
    EXPECT_GT(percent(CBattleMainLayer::kLifeBarTag), 25.0f) << "still running";
    run(0.6f);
    // The quarter is taken in whole numbers, as in setLife, before it becomes a percentage. With a
    // maximum of 10 the life is 2 and the bar belongs at 20 %, not at 25 %.
    EXPECT_NEAR(100.0f * (maxLife() / 4) / maxLife(), percent(CBattleMainLayer::kLifeBarTag), 0.01f);
    EXPECT_NEAR(100.0f * (maxMana() / 2) / maxMana(), percent(CBattleMainLayer::kManaBarTag), 0.01f);
    EXPECT_EQ(std::to_string(maxLife() / 4) + "/" + std::to_string(maxLife()), text(CBattleMainLayer::kLifeLabelTag));
}

// The warning follows life across 30 %; the potion hint follows life's
// warning and mana at 10 %, whichever changed last.
TEST_F(BattleHudStatusTest, LowLifeWarningAndPotionHintFollowTheirThresholds) {
    ASSERT_GT(maxLife(), 0);
    ASSERT_GT(maxMana(), 0);
    // Both start full, so neither the warning nor the hint has a cause when the first step runs.
    heroUnit->life = static_cast<uint32_t>(maxLife());
    heroUnit->mana = static_cast<uint32_t>(maxMana());
    ASSERT_NE(nullptr, build());
    struct Step {
        const char* what;
        bool life;  // else mana
        int percent;
        bool lowLife;
        bool hint;
    };
    // The steps build on each other: a mana step runs on the life the last life step left. Mana at
    // 10 % raises the hint while life stands at 31 % without a warning, and mana at 0 raises it
    // even on full life. The pairs 31/30 and 11/10 sit on both sides of a threshold that itself
    // counts as low.
    const Step steps[] = {
        {"life 31 %", true, 31, false, false}, {"life 30 %", true, 30, true, true},
        {"life 5 %", true, 5, true, true},     {"life 31 % again", true, 31, false, false},
        {"mana 10 %", false, 10, false, true}, {"mana 11 %", false, 11, false, false},
        {"life 100 %", true, 100, false, false}, {"mana 0 on full life", false, 0, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Multiplied before the division, so the share is not cut to zero. It is still rounded
        // down: with a maximum of 10, 31 % would give 3, which is exactly 30 % and on the warning
        // side. The maximum has to be large enough to keep the two apart.
        if (s.life)
            setLife(maxLife() * s.percent / 100);
        else
            setMana(maxMana() * s.percent / 100);
        EXPECT_EQ(s.lowLife, hud->isLowLife());
        EXPECT_EQ(s.lowLife, shown(CBattleMainLayer::kLowLifeTag));
        EXPECT_EQ(s.hint, shown(CBattleMainLayer::kPotionHintTag));
    }
}

TEST_F(BattleHudStatusTest, ExperienceBarFillsUpFirstAcrossALevelUp) {
    Tessarine::theAtt.heroLevels.assign(5, Tessarine::HeroLevelTable());
    int level = 0;
    // Five levels numbered from 1, each asking for 200 points, so the target does not depend on
    // which of them the hero has. 150 points are then 75 %, 50 are 25 % and 100 are 50 %.
    for (Tessarine::HeroLevelTable& row : Tessarine::theAtt.heroLevels) {
        row.level = ++level;
        row.exp = 200;
    }
    const int exp = Tessarine::SVC_Exp - Tessarine::QMHeroUnit::kSingleValueFirst;
    heroUnit->singleValues[exp] = 150;
    ASSERT_NE(nullptr, build());
    EXPECT_EQ("75.00%", text(CBattleMainLayer::kExpLabelTag));
    run(1.1f);
    EXPECT_NEAR(75.0f, percent(CBattleMainLayer::kExpBarTag), 0.01f);
    // A level went by: fewer points than shown.
    heroUnit->singleValues[exp] = 50;
    // The value is stored in the hero first and the call then carries the same value with its
    // change, 50 - 150 = -100. The label takes the new share at once while the bar still has its
    // way to run.
    hud->OnHeroValueChanged(Tessarine::SVC_Exp, 50, -100);
    EXPECT_EQ("25.00%", text(CBattleMainLayer::kExpLabelTag));
    // Falling straight from 75 to 25 in one second, the bar would stand near 52 by now. Above 90
    // it must be on its way up to 100, from where it starts again towards 25.
    run(0.45f);
    EXPECT_GT(percent(CBattleMainLayer::kExpBarTag), 90.0f) << "up to full first";
    run(0.6f);
    EXPECT_NEAR(25.0f, percent(CBattleMainLayer::kExpBarTag), 0.01f);
    // More points: straight there.
    heroUnit->singleValues[exp] = 100;
    hud->OnHeroValueChanged(Tessarine::SVC_Exp, 100, 50);
    run(0.5f);
    // Halfway up from 25 to 50. The two bounds rule out a jump to the end as well as a detour
    // through 100.
    const float mid = percent(CBattleMainLayer::kExpBarTag);
    EXPECT_GT(mid, 25.0f);
    EXPECT_LT(mid, 50.0f);
    run(0.6f);
    EXPECT_NEAR(50.0f, percent(CBattleMainLayer::kExpBarTag), 0.01f);
}

TEST_F(BattleHudStatusTest, ExperienceWithoutALevelTableShowsNothingGained) {
    // With no rows there is no number of points to divide by. The hero's 150 points must then show
    // as 0.00 % and not lead to a division by zero or a read past the table.
    Tessarine::theAtt.heroLevels.clear();
    heroUnit->singleValues[Tessarine::SVC_Exp - Tessarine::QMHeroUnit::kSingleValueFirst] = 150;
    ASSERT_NE(nullptr, build());
    EXPECT_EQ("0.00%", text(CBattleMainLayer::kExpLabelTag));
}

TEST_F(BattleHudStatusTest, TheXPGaugeFollowsTheValueAndItsFullMarkGoesAtZero) {
    // The gauge is full at 1000, so 250 fills a quarter. Each run of 1.1 s outlasts the bar's
    // movement.
    const int xp = Tessarine::SVC_XP - Tessarine::QMHeroUnit::kSingleValueFirst;
    ASSERT_NE(nullptr, build());
    heroUnit->singleValues[xp] = 250;
    hud->OnHeroValueChanged(Tessarine::SVC_XP, 250, 250);
    run(1.1f);
    EXPECT_NEAR(25.0f, percent(CBattleMainLayer::kXPBarTag), 0.01f);
    heroUnit->singleValues[xp] = 0;
    hud->OnHeroValueChanged(Tessarine::SVC_XP, 0, -250);
    run(1.1f);
    EXPECT_NEAR(0.0f, percent(CBattleMainLayer::kXPBarTag), 0.01f);
    // The glow is a child of its holder and carries the holder's own tag, so it is looked for
    // among the holder's children; a deep search from the HUD would stop at the holder.
    EXPECT_EQ(nullptr, node(CBattleMainLayer::kXPFullTag)->getChildByTag(CBattleMainLayer::kXPFullTag));
}

// ---- events and their subscriptions ----

TEST_F(BattleHudStatusTest, TheHerosEventsReachTheHudAndStopWithIt) {
    heroUnit->life = 1;
    ASSERT_NE(nullptr, build());
    // Shows that the subscription works while the HUD lives. Without this the silence after its
    // removal would prove nothing.
    setLife(7);
    EXPECT_EQ("7/" + std::to_string(maxLife()), text(CBattleMainLayer::kLifeLabelTag));
    hud->removeFromParentAndCleanup(true);
    hud = nullptr;
    scene->removeFromParentAndCleanup(true);
    scene = nullptr;
    // The HUD is gone: its handlers must be too (a call would touch freed memory).
    setLife(3);
    setMana(3);
    // Together with life and mana above, this raises the unit's battle events, its single values
    // and the controller's events. No expectation follows: the test passes by getting through the
    // calls.
    heroUnit->singleValueEvent(Tessarine::SVC_Level, 2, 1);
    heroUnit->controller->event(Tessarine::BattleEvent_AutoFight, 1);
}

TEST_F(BattleHudStatusTest, AutoFightComboAndBestComboFromTheController) {
    ASSERT_NE(nullptr, build());
    // Events are raised on the controller directly, so the HUD's answers can be checked without
    // fighting a battle.
    Tessarine::BattleManager& controller = *heroUnit->controller;
    controller.event(Tessarine::BattleEvent_AutoFight, 1);
    EXPECT_TRUE(shown(CBattleMainLayer::kAutoFightTag));
    controller.event(Tessarine::BattleEvent_AutoFight, 0);
    EXPECT_FALSE(shown(CBattleMainLayer::kAutoFightTag));

    // The number sits in a group that is shown and moved as a whole. Its resting place is read
    // before the first combo, because that combo shifts it.
    cocos2d::CCNode* group = node(CBattleMainLayer::kComboTag)->getParent();
    const cocos2d::CCPoint home = group->getPosition();
    ASSERT_FALSE(group->isVisible());
    controller.event(Tessarine::BattleEvent_Combo, 3);
    EXPECT_TRUE(group->isVisible());
    EXPECT_EQ("3", text(CBattleMainLayer::kComboTag));
    // Checked before any frame has passed: the shift of 30 is made in the event itself, and the
    // slide home needs time.
    EXPECT_FLOAT_EQ(home.x + 30.0f, group->getPositionX()) << "slides in from the right";
    run(0.2f);
    EXPECT_FLOAT_EQ(home.x, group->getPositionX());
    EXPECT_FLOAT_EQ(1.0f, node(CBattleMainLayer::kComboTag)->getScale());
    // The group is visible already, so the number changes in place. A second shift here would make
    // it jump on every hit.
    controller.event(Tessarine::BattleEvent_Combo, 4);
    EXPECT_EQ("4", text(CBattleMainLayer::kComboTag));
    EXPECT_FLOAT_EQ(home.x, group->getPositionX()) << "already shown: stays home";
    controller.event(Tessarine::BattleEvent_Combo, 0);
    EXPECT_FALSE(group->isVisible());

    controller.event(Tessarine::BattleEvent_BestCombo, 12);
    EXPECT_EQ(12, hud->getHighestCombo());
}

TEST_F(BattleHudStatusTest, MiddleTextSuccessConditionAndBossWarning) {
    ASSERT_NE(nullptr, build());
    EXPECT_FALSE(shown(CBattleMainLayer::kMiddleInfoTag));
    hud->showMiddleInfo("第二波");
    EXPECT_TRUE(shown(CBattleMainLayer::kMiddleInfoTag));
    EXPECT_EQ("第二波", text(CBattleMainLayer::kMiddleInfoTag));
    // An empty text takes the line away, while an empty success condition below is replaced by a
    // word of its own.
    hud->showMiddleInfo("");
    EXPECT_FALSE(shown(CBattleMainLayer::kMiddleInfoTag));
    hud->setSucCondition("");
    EXPECT_EQ("无", text(CBattleMainLayer::kSucConditionTag));

    hud->ShowBossWarning();
    EXPECT_TRUE(shown(CBattleMainLayer::kBossWarningTag));
    // 1.9 s and then 2.1 s in total enclose a warning of two seconds. The first frame of each run
    // lasts 0 s and adds nothing.
    run(1.9f);
    EXPECT_TRUE(shown(CBattleMainLayer::kBossWarningTag));
    run(0.2f);
    EXPECT_FALSE(shown(CBattleMainLayer::kBossWarningTag));
}

// ---- the battle timer ----

TEST_F(BattleHudStatusTest, TheTimerCountsDownAndMarksEightyPercentAndFlashesBeforeTheEnd) {
    const int secs = 61;  // marker after trunc(48.8) = 48 s, flashes after 31 s and 51 s
    ASSERT_NO_FATAL_FAILURE(timedBattle(secs));
    // The limit has to be on the scene record before this call, and the battle has to be
    // initialised before the counter is set: the cues belong to a counter that equals the battle's
    // own limit.
    ASSERT_TRUE(field->InitBattle(map.get(), level.get(), sceneRecord.get(), 77));
    ASSERT_NE(nullptr, build());
    hud->setBattleCounter(secs);
    Tessarine::TimeCountCtl* timer = dynamic_cast<Tessarine::TimeCountCtl*>(node(CBattleMainLayer::kTimerTag));
    ASSERT_NE(nullptr, timer);
    EXPECT_TRUE(timer->isVisible());
    EXPECT_EQ(61u, timer->getLastSecs());
    ASSERT_NE(nullptr, timer->timeLabel);
    EXPECT_STREQ("00:01:01", timer->timeLabel->getString());
    struct Check {
        float at;  // seconds since the start
        bool marker;
        bool flash;
    };
    // Times count from the start, not from the row before. The flashes come with 30 s and 10 s
    // left, 61 - 30 = 31 and 61 - 10 = 51, and are gone again at 32.8 and 52.8. The marker comes
    // at 48 s and stays.
    const Check checks[] = {
        {30.5f, false, false}, {31.5f, false, true},  {32.8f, false, false}, {47.5f, false, false},
        {48.5f, true, false},  {51.5f, true, true},   {52.8f, true, false},
    };
    float now = 0.0f;
    frame(0.0f);
    for (const Check& c : checks) {
        SCOPED_TRACE(testing::Message() << c.at << " s");
        // Goes on from the last check's time, so the rows must be in rising order. The margin
        // keeps rounding in now from adding one more frame.
        while (now < c.at - 1e-3f) {
            frame(0.1f);
            now += 0.1f;
        }
        EXPECT_EQ(c.marker, shown(CBattleMainLayer::kTimerMarkerTag));
        EXPECT_EQ(c.flash, shown(CBattleMainLayer::kTimerFlashTag));
    }
    // 61 - 52.8 leaves 8.2 s. The tolerance of one second allows for rounding to whole seconds and
    // for the length of a frame.
    EXPECT_NEAR(8.0, timer->getLastSecs(), 1.0);
    hud->reset();
    EXPECT_FALSE(timer->isVisible());
    EXPECT_EQ(0, hud->getBattleCounter());
}

TEST_F(BattleHudStatusTest, ACounterThatIsNotTheBattlesLimitShowsNoCues) {
    ASSERT_NO_FATAL_FAILURE(timedBattle(61));
    ASSERT_TRUE(field->InitBattle(map.get(), level.get(), sceneRecord.get(), 77));
    ASSERT_NE(nullptr, build());
    hud->setBattleCounter(40);  // a later scene of the same battle
    EXPECT_TRUE(shown(CBattleMainLayer::kTimerTag));
    // The marker is the telling check: if 40 s were taken for the limit, it would have come at 80
    // %, after 32 s, and would still be up after 39 s.
    run(39.0f, 0.5f);
    EXPECT_FALSE(shown(CBattleMainLayer::kTimerMarkerTag));
    EXPECT_FALSE(shown(CBattleMainLayer::kTimerFlashTag));
}

// ---- the boss bar ----

TEST_F(BattleHudStatusTest, BossBarInitialisesItsStackedBars) {
    // The life at the start and per bar, then what the HUD should make of them. expectPerBar
    // differs from perBar where the given value cannot be used.
    struct Case {
        int life;
        int perBar;
        int expectPerBar;
        std::vector<int> visible;  // bars 0..4: -1 hidden, else the percentage shown
        float meter;
    };
    // The current bar is life / perBar in whole numbers and shows the remainder: 250 by 100 gives
    // bar 2 at 50 % over full bars. The meter counts 20 % for each bar up to the current one, (2 +
    // 1) * 20 = 60. For 3 by 1 the current bar is 3, empty, and the meter shows 4 * 20 = 80.
    const Case cases[] = {
        {250, 100, 100, {100, 100, 50, -1, -1}, 60.0f},
        // An exact multiple: the bar below full shows, the current one empty.
        {200, 100, 100, {100, 100, 0, -1, -1}, 60.0f},
        {30, 100, 100, {30, -1, -1, -1, -1}, 20.0f},
        // No per-bar life: counted as 1, no division by zero; bars below
        // the full one keep what the layout gave them.
        {3, 0, 1, {100, -1, 100, 0, -1}, 80.0f},
    };
    unsigned id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.life << " by " << c.perBar);
        // A new HUD for each case. Some bars keep what the layout gave them, so bars left over
        // from the case before would change the result.
        ASSERT_NE(nullptr, build());
        hud->initBossShow(++id, "", c.life, c.perBar);
        EXPECT_EQ(id, hud->getBossId());
        EXPECT_EQ(c.expectPerBar, hud->getBossLifePerBar());
        for (int j = 0; j < CBattleMainLayer::kBossBarCount; ++j) {
            SCOPED_TRACE(testing::Message() << "bar " << j);
            const int tag = CBattleMainLayer::kFirstBossBarTag + j;
            EXPECT_EQ(c.visible[j] >= 0, shown(tag));
            if (c.visible[j] >= 0) {
                EXPECT_FLOAT_EQ(static_cast<float>(c.visible[j]), percent(tag));
            }
        }
        EXPECT_FLOAT_EQ(c.meter, percent(CBattleMainLayer::kBossMeterTag));
        EXPECT_FALSE(shown(CBattleMainLayer::kBossRootTag)) << "shown on the first change";
        hud->removeFromParentAndCleanup(true);
    }
    hud = nullptr;
}

TEST_F(BattleHudStatusTest, BossBarDrainsBarByBarAndHidesAfterTheBossFalls) {
    ASSERT_NE(nullptr, build());
    hud->initBossShow(40, "", 250, 100);
    // The meter counts differently here than at the start: 200 by 100 is now two bars, 40 %, where
    // initBossShow gives 60 % for the same life. 150 below also needs two bars and leaves the
    // meter at 40 %.
    hud->onHpBarChanged(200, 0);
    EXPECT_TRUE(shown(CBattleMainLayer::kBossRootTag));
    // Exact multiple on change: the current bar runs to 0 % and stays.
    EXPECT_FLOAT_EQ(40.0f, percent(CBattleMainLayer::kBossMeterTag));
    run(1.1f);
    EXPECT_TRUE(shown(CBattleMainLayer::kFirstBossBarTag + 2));
    EXPECT_NEAR(0.0f, percent(CBattleMainLayer::kFirstBossBarTag + 2), 0.01f);
    EXPECT_FLOAT_EQ(100.0f, percent(CBattleMainLayer::kFirstBossBarTag + 1));
    // Bar 2 is empty already and takes no time to drain, so bar 1 starts at once from 100 and
    // rests at the remaining 50 %.
    hud->onHpBarChanged(150, 0);
    EXPECT_FLOAT_EQ(40.0f, percent(CBattleMainLayer::kBossMeterTag));
    run(1.1f);
    EXPECT_FALSE(shown(CBattleMainLayer::kFirstBossBarTag + 2)) << "an empty bar above drains at once";
    EXPECT_NEAR(50.0f, percent(CBattleMainLayer::kFirstBossBarTag + 1), 0.01f);
    // Bar 1 drains its 50 % in 0.5 s, then bar 0 runs out in 1 s; the root
    // hides 1 s after the drain.
    hud->onHpBarChanged(0, 0);
    // 0.4 s after the blow bar 1 still has about 10 % to lose, and bar 0 must not have moved. At
    // 0.6 s bar 1 is gone.
    run(0.4f);
    EXPECT_TRUE(shown(CBattleMainLayer::kFirstBossBarTag + 1));
    EXPECT_FLOAT_EQ(100.0f, percent(CBattleMainLayer::kFirstBossBarTag)) << "waits for the bar above";
    run(0.2f);
    EXPECT_FALSE(shown(CBattleMainLayer::kFirstBossBarTag + 1));
    // Brings the time since the blow to 1.4 s with the root still up. Another 0.2 s passes 1.5 s,
    // where it must be hidden.
    run(0.8f);
    EXPECT_TRUE(shown(CBattleMainLayer::kBossRootTag));
    run(0.2f);
    EXPECT_FALSE(shown(CBattleMainLayer::kBossRootTag));
}

// ---- damage labels and hit animations ----

TEST_F(BattleHudStatusTest, DamageLabelsAndHitEffectsOutsideTheirKindsAreNull) {
    ASSERT_NE(nullptr, build());
    // One kind below the range, the first one above it and one far above. Each must be turned away
    // before it is used as an index.
    for (int kind : {-1, CBattleMainLayer::kDamageKinds, 99}) {
        EXPECT_EQ(nullptr, hud->getValidDamageLabel(kind)) << kind;
        EXPECT_EQ(nullptr, hud->getValidBeAttackEffect(kind)) << kind;
    }
}

// The sample bundle's damage fonts under the configuration keys, the keys
// set back as they were afterwards.
class BattleHudDamageTest : public BattleHudStatusTest {
protected:
    // The keys are written before a test calls build(), so the fonts are configured by the time
    // the HUD fills its pools.
    void SetUp() override {
        BattleHudStatusTest::SetUp();
        for (size_t i = 0; i < sizeof kFonts / sizeof kFonts[0]; ++i) {
            // A reference into the configuration: assigning to it changes the stored value. The
            // old value must therefore be copied out first.
            kdx_singlebyte::XString& value = app->getConfig().AddAttribEx(kFonts[i].key);
            saved[i] = value;
            value = kFonts[i].file;
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < sizeof kFonts / sizeof kFonts[0]; ++i)
            app->getConfig().AddAttribEx(kFonts[i].key) = saved[i];
        BattleHudStatusTest::TearDown();
    }
    struct Font {
        const char* key;
        const char* file;
    };
    // Row i and saved[i] belong together. The array takes its size from kDamageKinds, so a kind
    // without a row would have a null key and file.
    static constexpr Font kFonts[CBattleMainLayer::kDamageKinds] = {
        {"BattleEffect/DamageHeal", "fx/battle/damage_heal.fnt"},
        {"BattleEffect/DamageEnemy", "fx/battle/damage_enemy.fnt"},
        {"BattleEffect/DamageHero", "fx/battle/damage_hero.fnt"},
        {"BattleEffect/DamageCritialEnemy", "fx/battle/damage_critical.fnt"},
    };
    kdx_singlebyte::XString saved[CBattleMainLayer::kDamageKinds];
};

// Before C++17 a static constexpr array that is indexed at run time needs this definition outside
// the class; without it the link can fail. Later standards still accept it.
constexpr BattleHudDamageTest::Font BattleHudDamageTest::kFonts[];

TEST_F(BattleHudDamageTest, PoolsStartWithTheirSizesAndHandOutFreeLabels) {
    ASSERT_NE(nullptr, build());
    // The number of labels made in advance for each damage kind, in the order of the kinds.
    const size_t sizes[CBattleMainLayer::kDamageKinds] = {1, 30, 3, 30};
    for (int kind = 0; kind < CBattleMainLayer::kDamageKinds; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(sizes[kind], hud->getDamagePoolSize(kind));
        cocos2d::CCLabelBMFont* label = dynamic_cast<cocos2d::CCLabelBMFont*>(hud->getValidDamageLabel(kind));
        ASSERT_NE(nullptr, label);
        // Having no parent is what marks a label as free. Asking for one reserves nothing, so the
        // same label comes back until somebody adds it to a node.
        EXPECT_EQ(nullptr, label->getParent());
        // The anchor is the middle of the lower edge, so the number grows upwards and to both
        // sides of the point it is placed on.
        EXPECT_FLOAT_EQ(0.5f, label->getAnchorPoint().x);
        EXPECT_FLOAT_EQ(0.0f, label->getAnchorPoint().y);
        EXPECT_EQ(label, hud->getValidDamageLabel(kind)) << "still free: the same label";
    }
}

TEST_F(BattleHudDamageTest, APoolInUseGrowsByOneUpToItsBoundThenAnswersNull) {
    ASSERT_NE(nullptr, build());
    // A plain node that stands in for the battle's field and hides the fixture's member of that
    // name. Adding a label to it is what puts the label in use.
    cocos2d::CCNode* field = cocos2d::CCNode::create();
    hud->addChild(field);
    const int kind = 0;  // heals: one label at start
    cocos2d::CCNode* first = dynamic_cast<cocos2d::CCNode*>(hud->getValidDamageLabel(kind));
    ASSERT_NE(nullptr, first);
    field->addChild(first);
    cocos2d::CCNode* second = dynamic_cast<cocos2d::CCNode*>(hud->getValidDamageLabel(kind));
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(2u, hud->getDamagePoolSize(kind));
    field->addChild(second);
    // A label back from the field is handed out again before any new one.
    first->removeFromParentAndCleanup(true);
    EXPECT_EQ(first, hud->getValidDamageLabel(kind));
    EXPECT_EQ(2u, hud->getDamagePoolSize(kind));
    field->addChild(first);
    // Each call finds no free label and makes one more. The loop moves on because every label is
    // added to the node; if one came back null, the assertion would end the test instead of
    // looping forever.
    while (hud->getDamagePoolSize(kind) < CBattleMainLayer::kMaxDamageLabels) {
        cocos2d::CCNode* label = dynamic_cast<cocos2d::CCNode*>(hud->getValidDamageLabel(kind));
        ASSERT_NE(nullptr, label) << hud->getDamagePoolSize(kind);
        field->addChild(label);
    }
    EXPECT_EQ(nullptr, hud->getValidDamageLabel(kind)) << "every label of the bound in use";
    EXPECT_EQ(CBattleMainLayer::kMaxDamageLabels, hud->getDamagePoolSize(kind));
}

// The battle model asks the application, whose hooks ask the scene's HUD.
TEST_F(BattleHudDamageTest, TheBattleSceneHooksAnswerThroughTheHud) {
    Tessarine::BattleSceneHooks& hooks = Tessarine::BattleSceneHooks::shared();
    // Without a scene, and below with a scene that has no HUD, the answer must be null and no
    // pointer followed.
    EXPECT_EQ(nullptr, hooks.getValidDamageLabel(nullptr, 1));
    EXPECT_EQ(nullptr, hooks.getValidDamageLabel(scene, 1)) << "no HUD yet";
    ASSERT_NE(nullptr, build());
    // The hooks reach the HUD through the scene, so the scene has to be told which one is its own.
    // TearDown takes this back before the HUD is removed.
    scene->adopt(hud);
    cocos2d::CCObject* label = hooks.getValidDamageLabel(scene, 1);
    EXPECT_NE(nullptr, label);
    // Neither call adds the label to a node, so both must be given the same free one.
    EXPECT_EQ(hud->getValidDamageLabel(1), label);
    // Compared for equality alone, which also holds when no animation is configured and both sides
    // are null.
    EXPECT_EQ(hud->getValidBeAttackEffect(0), hooks.getValidBeAttackEffect(scene, 0));
    EXPECT_EQ(nullptr, hooks.getValidBeAttackEffect(scene, 4));
}

// ---- buffs, the pet and the famous-person banner ----

// Buff records 1 and 3 of the battle, 2 and 4 of the carried pet.
const char* const kBuffTable =
    "<Table IID=\"16458676595093591747\" NextID=\"5\" ReuseID=\"1\" Version=\"1\">"
    "<item ID=\"1\" Guid=\"B0000001-0000-0000-0000-000000000001\" Name=\"狂暴\" "
    "Icon=\"ui/image/battle/buff_shell.png\" Secs=\"12\"><E Classify=\"4\" value=\"30; 0\"/></item>"
    "<item ID=\"2\" Guid=\"B0000002-0000-0000-0000-000000000002\" Name=\"灵狐\" Pet=\"True\" "
    "Icon=\"ui/image/battle/buff_shell.png\"><E Classify=\"8\" value=\"0; 150\"/></item>"
    "<item ID=\"3\" Guid=\"B0000003-0000-0000-0000-000000000003\" Name=\"迟缓\" Secs=\"6\"/>"
    "<item ID=\"4\" Guid=\"B0000004-0000-0000-0000-000000000004\" Name=\"石甲\" Pet=\"True\"/>"
    "</Table>";

// Two famous persons, the first with a picture.
const char* const kFamousTable =
    "<Table IID=\"11089242557609105004\" NextID=\"3\" ReuseID=\"1\" Version=\"1\">"
    "<item ID=\"1\" Guid=\"41000001-0000-0000-0000-000000000001\" Name=\"李白\" "
    "ICONWAYS=\"ui/image/battle/famous_banner.png\"/>"
    "<item ID=\"2\" Guid=\"41000002-0000-0000-0000-000000000002\" Name=\"杜甫\"/>"
    "</Table>";

// Adds small buff and famous-person tables and a pet to the HUD fixture. Tests place buffs through
// the hero's controller, as the packet would, and read the grids back as lists of record ids, with
// negative numbers for cells that show nothing.
class BattleHudBuffTest : public BattleHudStatusTest {
protected:
    void SetUp() override {
        BattleHudStatusTest::SetUp();
        buffTable.reset(new table_test_support::StoreTableSwap<Tessarine::BuffAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::BuffAttribute>(), kBuffTable));
        famousTable.reset(new table_test_support::StoreTableSwap<Tessarine::FamousAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::FamousAttribute>(), kFamousTable));
    }
    void TearDown() override {
        // A banner cut short would leave the battle slowed for the next test.
        scheduler()->setTimeScale(1.0f);
        // The HUD and the hero go while the table records still exist, since cells hold pointers
        // to them. The swapped tables are undone last, in the reverse of the order they were made.
        BattleHudStatusTest::TearDown();
        famousTable.reset();
        buffTable.reset();
    }
    static cocos2d::CCScheduler* scheduler() { return cocos2d::CCDirector::sharedDirector()->getScheduler(); }

    // The server puts buff record id on the hero under key.
    void addBuff(unsigned key, unsigned id) {
        // The key names this one buff on the hero, the id its record. The same record may be
        // carried under two keys, as records 1 and 3 are in the grid test.
        Tessarine::NetPacket_BattleBuffAdd packet(289);
        packet.key = key;
        packet.buffId = id;
        packet.count = 1;
        heroUnit->controller->AddBuff(packet);
    }
    // A count of zero ends the buff, so no separate removal is needed.
    void removeBuff(unsigned key) { heroUnit->controller->BuffCount(key, 0); }
    Tessarine::CommonGrid* grid(int tag) const { return dynamic_cast<Tessarine::CommonGrid*>(node(tag)); }
    // The record cell i of the grid shows, or -1 for a hidden cell, -2 for none.
    int cellRecord(int tag, unsigned i) const {
        Tessarine::CommonGrid* g = grid(tag);
        // Hidden is tested before the record is read, so a hidden cell that still holds an old
        // buff gives -1. 0 means a cell that is visible without a buff.
        Tessarine::BuffUnitCtl* cell = g ? dynamic_cast<Tessarine::BuffUnitCtl*>(g->getUnit(i)) : nullptr;
        if (!cell) return -2;
        if (!cell->isVisible()) return -1;
        return cell->getBuff() ? static_cast<int>(cell->getBuff()->ID) : 0;
    }
    // Empty both for a grid without cells and for a tag that is no grid.
    std::vector<int> cells(int tag) const {
        std::vector<int> out;
        Tessarine::CommonGrid* g = grid(tag);
        for (unsigned i = 0; g && i < g->getUnitCount(); ++i) out.push_back(cellRecord(tag, i));
        return out;
    }
    // The hero carries a pet drawn from the sample's first pet figure.
    void carryPet() {
        // The pet points at petRecord without owning it, which is why the record is a member of
        // the fixture and not a local. Call this before the HUD is asked to show the pet. The
        // scale of 80 is a percentage and reaches the drawn figure as 0.8.
        petRecord.Action = "act/pet1.act";
        petRecord.Scale = 80;
        pet = stl::shared_ptr<Tessarine::QMPetUnit>::make();
        pet->petAttribute = &petRecord;
        heroUnit->carriedPet = pet;
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::BuffAttribute>> buffTable;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::FamousAttribute>> famousTable;
    // Declared before pet, so it is destroyed after it and the pet's pointer to it never dangles.
    Tessarine::PetAttribute petRecord;
    stl::shared_ptr<Tessarine::QMPetUnit> pet;
};

TEST_F(BattleHudBuffTest, BattleBuffsFillAtMostFourCellsAndCellsBeyondTheListGo) {
    ASSERT_NE(nullptr, build());
    EXPECT_EQ(std::vector<int>{}, cells(CBattleMainLayer::kBuffGridTag));
    struct Step {
        const char* what;
        bool add;
        unsigned key;
        unsigned id;
        std::vector<int> cells;  // record shown per cell, -1 hidden
    };
    // Cells follow the list of carried buffs, cut off after four. With keys 1 to 5 the list is 1,
    // 3, 2, 1, 3 and the last has no cell. When key 2 ends, the rest move up to 1, 2, 1, 3: the
    // fifth buff gets the fourth cell, and the pet's record 2 now hides the second.
    const Step steps[] = {
        {"a battle buff", true, 1, 1, {1}},
        {"a second", true, 2, 3, {1, 3}},
        // A pet buff shows in the pet's grid: its cell here keeps the next
        // buff in its place.
        {"a pet buff", true, 3, 2, {1, 3, -1}},
        {"a fourth", true, 4, 1, {1, 3, -1, 1}},
        {"a fifth has no cell", true, 5, 3, {1, 3, -1, 1}},
        // The pet buff moves down to a cell that showed a battle buff: it
        // must not go on showing the ended buff.
        {"the second ends", false, 2, 0, {1, -1, 1, 3}},
        {"three end", false, 1, 0, {-1, 1, 3}},
        {"", false, 4, 0, {-1, 3}},
        {"", false, 5, 0, {-1}},
        {"none left", false, 3, 0, {}},
    };
    // The steps share one HUD and one hero, so each row relies on the buffs the rows before it
    // left. Removal uses the key alone, and the id of those rows is not read.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.add)
            addBuff(s.key, s.id);
        else
            removeBuff(s.key);
        EXPECT_EQ(s.cells, cells(CBattleMainLayer::kBuffGridTag));
    }
}

TEST_F(BattleHudBuffTest, BuffsCarriedBeforeTheHudShowAtOnceAndThePetGridWaitsForThePet) {
    carryPet();
    // The pet's buff takes the first key on purpose: the battle buff must then show in the second
    // cell, behind a hidden one.
    addBuff(1, 2);
    addBuff(2, 1);
    ASSERT_NE(nullptr, build());
    // Buffs the hero carried before the HUD was built show at once.
    EXPECT_EQ((std::vector<int>{-1, 1}), cells(CBattleMainLayer::kBuffGridTag));
    EXPECT_EQ(std::vector<int>{}, cells(CBattleMainLayer::kPetBuffGridTag)) << "not before the pet has left";
    // Called by hand without setPetDisapper before it. The callback has to check that the pet has
    // gone and must not build the grid just because it was called.
    hud->callbackPetDisappeared();
    EXPECT_EQ(std::vector<int>{}, cells(CBattleMainLayer::kPetBuffGridTag)) << "the pet has not left yet";
}

TEST_F(BattleHudBuffTest, ThePetStandsBesideTheHeroAtTheStartPointAndLeavesForItsBuffs) {
    // Set before initPetShow, which works out the pet's place from it: the height is taken over,
    // while x comes from the hero.
    sceneRecord->BornLocation = cocos2d::CCPoint(400.0f, 150.0f);
    carryPet();
    addBuff(1, 1);
    addBuff(2, 2);
    addBuff(3, 4);
    ASSERT_NE(nullptr, build());
    // Taken before the pet's grids exist, so that the controls they add can be told apart from
    // those of the layout.
    const size_t innerBefore = hud->getInnerControlCount();
    hud->initPetShow();
    Tessarine::ActionShape* shape = hud->getPetShape();
    ASSERT_NE(nullptr, shape);
    ASSERT_NE(nullptr, shape->GetSprite());
    EXPECT_TRUE(shape->GetSprite()->isVisible());
    // 100 to the hero's left, at the start point's height (not its x).
    EXPECT_FLOAT_EQ(300.0f, shape->get_Location().x);
    EXPECT_FLOAT_EQ(150.0f, shape->get_Location().y);
    EXPECT_FLOAT_EQ(0.8f, shape->get_Scale());
    EXPECT_FLOAT_EQ(0.0f, shape->GetSprite()->getAnchorPoint().y);
    hud->initPetShow();
    EXPECT_EQ(shape, hud->getPetShape()) << "made once";

    // The flag and the hidden figure take effect at once. The grids come later, through a
    // scheduled call, which is why time passes before the cells are read.
    hud->setPetDisapper();
    EXPECT_TRUE(hud->isPetDisappeared());
    EXPECT_FALSE(shape->GetSprite()->isVisible());
    run(0.4f);
    EXPECT_EQ(std::vector<int>{}, cells(CBattleMainLayer::kPetBuffGridTag)) << "the buffs follow half a second later";
    run(0.2f);
    // Every buff has a cell; the pet's show half a second after they came.
    EXPECT_EQ((std::vector<int>{-1, -1, -1}), cells(CBattleMainLayer::kPetBuffGridTag));
    EXPECT_EQ(innerBefore + 3, hud->getInnerControlCount());
    // Cell 0 stays hidden even now, because record 1 is a battle buff. It keeps its place so that
    // cell numbers match the hero's list of buffs.
    run(0.6f);
    EXPECT_EQ((std::vector<int>{-1, 2, 4}), cells(CBattleMainLayer::kPetBuffGridTag));
    for (unsigned i = 0; i < 3; ++i) {
        // The tag equals the cell's index, which ties a cell to the description row of the same
        // number.
        auto* cell = dynamic_cast<UITagProtocol*>(grid(CBattleMainLayer::kPetBuffGridTag)->getUnit(i));
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(static_cast<int>(i), cell->getUITag());
    }
    Tessarine::CommonGrid* info = grid(CBattleMainLayer::kBuffInfoGridTag);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(3u, info->getUnitCount());
    // The row of the battle buff exists but holds no buff, so rows and cells keep the same
    // numbering.
    EXPECT_EQ(nullptr, dynamic_cast<Tessarine::BuffInfoUnitCtl*>(info->getUnit(0))->getBuff());
    EXPECT_EQ(2u, dynamic_cast<Tessarine::BuffInfoUnitCtl*>(info->getUnit(1))->getBuff()->ID);

    // The pet-buff-end packet builds the grids again, no second set.
    scene->adopt(hud);
    Tessarine::BattleSceneHooks::shared().onPetBuffEnd(scene);
    // Still three cells, three rows and three more inner controls than at the start. Building
    // again has to replace the old set, or the counts would grow with every packet.
    EXPECT_EQ(3u, grid(CBattleMainLayer::kPetBuffGridTag)->getUnitCount());
    EXPECT_EQ(3u, info->getUnitCount());
    EXPECT_EQ(innerBefore + 3, hud->getInnerControlCount());
}

TEST_F(BattleHudBuffTest, WithoutACarriedPetOnlyTheFlagIsSet) {
    ASSERT_NE(nullptr, build());
    hud->initPetShow();
    EXPECT_EQ(nullptr, hud->getPetShape());
    hud->setPetDisapper();
    EXPECT_TRUE(hud->isPetDisappeared());
    // Goes past the half second after which the grids would be built, so the empty list is not
    // just a matter of looking too early.
    run(0.6f);
    EXPECT_EQ(std::vector<int>{}, cells(CBattleMainLayer::kPetBuffGridTag));
}

// The description rows fold open one after another and fold away; a touched
// pet buff cell opens its own row for two seconds.
TEST_F(BattleHudBuffTest, DescriptionRowsFoldOpenInTurnAndATouchedCellOpensItsOwn) {
    carryPet();
    addBuff(1, 2);
    addBuff(2, 4);
    ASSERT_NE(nullptr, build());
    hud->setPetDisapper();
    // Frames of 0.01 s because the folds last 0.05 s; the usual step would be as long as a whole
    // fold. 0.52 s stops just after the rows are made and before the first opens.
    run(0.52f, 0.01f);  // the rows come after half a second
    Tessarine::CommonGrid* info = grid(CBattleMainLayer::kBuffInfoGridTag);
    ASSERT_NE(nullptr, info);
    ASSERT_EQ(2u, info->getUnitCount());
    cocos2d::CCNode* first = info->getUnit(0);
    cocos2d::CCNode* second = info->getUnit(1);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FLOAT_EQ(0.3f, first->getScaleY());
    // Now 0.65 s since the pet left. The first row opened at 0.5 + 0.1 = 0.6 s, and the second is
    // due at 0.7 s.
    run(0.13f, 0.01f);  // the first row opens after 0.1 s, the second after 0.2 s
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    run(0.1f, 0.01f);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FLOAT_EQ(1.0f, first->getScaleY());
    // The first folds away 0.1 + 0.05 + 1.5 + 0.05 s after it came, the
    // second 0.2 + 0.05 + 1.55 + 0.05 s.
    run(1.5f, 0.01f);
    // At 2.25 s the first row is gone, 0.5 + 1.7 = 2.2 s, while the second stays until 0.5 + 1.85
    // = 2.35 s. The next run ends at 2.4 s, after both.
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    run(0.15f, 0.01f);
    EXPECT_FALSE(second->isVisible());

    // A finger on the pet's second cell, through the engine's touch path.
    cocos2d::CCNode* cell = grid(CBattleMainLayer::kPetBuffGridTag)->getUnit(1);
    const cocos2d::CCPoint centre = cell->convertToWorldSpace(
        cocos2d::CCPoint(cell->getContentSize().width * 0.5f, cell->getContentSize().height * 0.5f));
    // Touches carry view coordinates with y running downwards, while the cell's centre is in world
    // space with y running upwards. Without this step the finger would land at the mirrored
    // height.
    const cocos2d::CCPoint view = cocos2d::CCDirector::sharedDirector()->convertToUI(centre);
    cocos2d::CCTouch* finger = new cocos2d::CCTouch();
    finger->setTouchInfo(0, view.x, view.y);
    EXPECT_TRUE(hud->ccTouchBegan(finger, nullptr));
    // Gives back the reference that new created. The HUD has handled the touch by then and the
    // test does not use it again.
    finger->release();
    EXPECT_FALSE(second->isVisible());
    run(0.25f);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());
    // 2.15 s after the touch the row is still open, because the two seconds begin once it has
    // opened. At 2.35 s it has folded away, to a scale of 0 and not to the 0.3 it started from.
    run(1.9f);
    EXPECT_TRUE(second->isVisible()) << "two seconds open";
    run(0.2f);
    EXPECT_FALSE(second->isVisible());
    EXPECT_FLOAT_EQ(0.0f, second->getScaleY());
}

TEST_F(BattleHudBuffTest, TheFamousBannerSlowsTheBattleForATenthOfASecondWithOrWithoutAPicture) {
    Tessarine::SkillAttribute* withPicture = Tessarine::AttributeContent::TableOf<Tessarine::SkillAttribute>().FindAttribute(801);
    Tessarine::SkillAttribute* withoutPicture = Tessarine::AttributeContent::TableOf<Tessarine::SkillAttribute>().FindAttribute(802);
    ASSERT_NE(nullptr, withPicture);
    ASSERT_NE(nullptr, withoutPicture);
    // These two fields spell the id of the first record in the famous-person table: the leading
    // number and the last byte. The remaining fields are left alone, and the lookup below fails if
    // they do not match that record's zeros.
    withPicture->FamousPerson.Data1 = 0x41000001;
    withPicture->FamousPerson.Data4[7] = 1;
    withoutPicture->FamousPerson.Data1 = 0x41000002;
    withoutPicture->FamousPerson.Data4[7] = 2;
    ASSERT_NE(nullptr, Tessarine::AttributeContent::TableOf<Tessarine::FamousAttribute>().FindAttributeByGuid(
                           withPicture->FamousPerson));
    ASSERT_NE(nullptr, build());
    struct Case {
        unsigned skill;
        bool picture;
    };
    // A person with a picture, one without, and a skill that was given no person here. The banner
    // and the slowing must come in all three cases; the picture alone may differ.
    for (const Case& c : {Case{801, true}, Case{802, false}, Case{999, false}}) {
        SCOPED_TRACE(c.skill);
        const unsigned before = hud->getChildrenCount();
        heroUnit->controller->event(Tessarine::BattleEvent_ClassSixCast, static_cast<int>(c.skill));
        EXPECT_FLOAT_EQ(0.1f, scheduler()->getTimeScale());
        ASSERT_EQ(before + 1, hud->getChildrenCount());
        // A new child is appended to the array, and sorting by order waits for drawing. Read
        // before any frame, the last entry is therefore the banner.
        cocos2d::CCNode* banner = dynamic_cast<cocos2d::CCNode*>(hud->getChildren()->lastObject());
        Tessarine::CommonNode* face =
            dynamic_cast<Tessarine::CommonNode*>(Tessarine::NodeUtil::getDeepChildByTag(banner, CBattleMainLayer::kFamousPictureTag));
        ASSERT_NE(nullptr, face);
        EXPECT_NE(nullptr, dynamic_cast<cocos2d::CCLayerColor*>(
                               Tessarine::NodeUtil::getDeepChildByTag(banner, CBattleMainLayer::kFamousFlashTag)));
        EXPECT_EQ(c.picture, face->getChildByTag(-3) != nullptr);
        // A tenth of a second of the slowed battle is a second of frames.
        run(0.8f);
        // The scheduler multiplies each frame's time by its scale, so 0.8 s of frames count as
        // 0.08 s and the banner is still up. After 1.2 s, counted as 0.12 s, the speed must be
        // back at 1 and the banner removed.
        EXPECT_FLOAT_EQ(0.1f, scheduler()->getTimeScale());
        run(0.4f);
        EXPECT_FLOAT_EQ(1.0f, scheduler()->getTimeScale());
        EXPECT_EQ(before, hud->getChildrenCount()) << "the banner is gone";
    }
}

TEST_F(BattleHudBuffTest, TheXPPointFliesOnlyOnGainsAndTheFullGlowOnlyAtExactlyAThousand) {
    const int xp = Tessarine::SVC_XP - Tessarine::QMHeroUnit::kSingleValueFirst;
    ASSERT_NE(nullptr, build());
    cocos2d::CCNode* holder = node(CBattleMainLayer::kXPFullTag);
    ASSERT_NE(nullptr, holder);
    struct Step {
        int value;
        int delta;
        bool point;
        bool full;
    };
    // The point follows the sign of the change, the glow follows the value. Exactly 1000 adds the
    // glow, a repeat does not add another, 990 keeps it and 0 removes it. 1001 lies above the mark
    // but is not equal to it, so no glow comes.
    const Step steps[] = {
        {999, 999, true, false}, {1000, 1, true, true}, {1000, 0, false, true},
        {990, -10, false, true}, {0, -990, false, false}, {1001, 1001, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.value << " by " << s.delta);
        // The flying point is a direct child of the HUD, so one more child means that it was made.
        const unsigned before = hud->getChildrenCount();
        heroUnit->singleValues[xp] = static_cast<uint32_t>(s.value);
        hud->OnHeroValueChanged(Tessarine::SVC_XP, s.value, s.delta);
        EXPECT_EQ(before + (s.point ? 1u : 0u), hud->getChildrenCount());
        EXPECT_EQ(s.full, holder->getChildByTag(CBattleMainLayer::kXPFullTag) != nullptr);
        // Counted by hand because getChildByTag stops at the first match and would not notice a
        // second glow.
        unsigned glows = 0;
        for (unsigned i = 0; i < holder->getChildrenCount(); ++i)
            if (dynamic_cast<cocos2d::CCNode*>(holder->getChildren()->objectAtIndex(i))->getTag() ==
                CBattleMainLayer::kXPFullTag)
                ++glows;
        EXPECT_GE(1u, glows) << "never two glows";
        // Lets the point finish and leave, so that the next step counts from a HUD without it.
        run(1.6f);  // the point has reached the gauge and gone
        EXPECT_EQ(before, hud->getChildrenCount());
    }
}

TEST_F(BattleHudBuffTest, TheSystemLineRunsABroadcast) {
    ASSERT_NE(nullptr, build());
    Tessarine::CRollLabel* line = dynamic_cast<Tessarine::CRollLabel*>(node(CBattleMainLayer::kSystemLineTag));
    ASSERT_NE(nullptr, line);
    ASSERT_NE(nullptr, line->getParent());
    // The strip around the line stays hidden until there is something to run through it.
    EXPECT_FALSE(line->getParent()->isVisible());
    hud->onChatChanged(Tessarine::ChatEvent_SystemBroadcast, Tessarine::ChatType_System, 0, "服务器将于十分钟后维护", "",
                       "", false, 0, 0, 0);
    EXPECT_STREQ("服务器将于十分钟后维护", line->getString());
    EXPECT_TRUE(line->getParent()->isVisible());
    // Another kind of chat event with a different text: the broadcast must stay on the line,
    // neither replaced nor cleared.
    hud->onChatChanged(Tessarine::ChatEvent_SystemModule, Tessarine::ChatType_System, 0, "别的", "", "", false, 0, 0, 0);
    EXPECT_STREQ("服务器将于十分钟后维护", line->getString()) << "only broadcasts";
}

// The bundle's configuration names the hit animations, and they load.
TEST_F(BattleHudBuffTest, TheHitAnimationsLoadFromTheBundle) {
    // Read into an object of its own, so the application's configuration changes just in the keys
    // copied over below.
    kdx_singlebyte::XmlParse bundleConfig;
    ASSERT_TRUE(Tessarine::LoadXmlFromFile(bundleConfig, "config/rn_client.xml", true, false));
    kdx_singlebyte::XString saved[CBattleMainLayer::kHitEffectCount];
    for (int i = 0; i < CBattleMainLayer::kHitEffectCount; ++i) {
        const std::string key = "BattleEffect/Hit" + std::to_string(i);
        const kdx_singlebyte::XString file = bundleConfig.FindAttribValueEx(key.c_str());
        EXPECT_FALSE(file.IsEmpty()) << key;
        kdx_singlebyte::XString& value = app->getConfig().AddAttribEx(key.c_str());
        // Saved before the assignment through the reference overwrites it. The fixture knows
        // nothing of these keys, so the test puts them back itself at its end.
        saved[i] = value;
        value = file;
    }
    // Built after the keys are written, so the paths are there when the HUD looks for its
    // animations.
    ASSERT_NE(nullptr, build());
    for (int i = 0; i < CBattleMainLayer::kHitEffectCount; ++i)
        EXPECT_NE(nullptr, dynamic_cast<Tessarine::CCTpxmlAnimate*>(hud->getValidBeAttackEffect(i))) << i;
    EXPECT_EQ(nullptr, hud->getValidBeAttackEffect(CBattleMainLayer::kHitEffectCount));
    for (int i = 0; i < CBattleMainLayer::kHitEffectCount; ++i)
        app->getConfig().AddAttribEx(("BattleEffect/Hit" + std::to_string(i)).c_str()) = saved[i];
}

// The bundle's common controls the HUD makes.
TEST_F(BattleHudBuffTest, TheBundleHasTheHudsCommonControls) {
    ASSERT_NE(nullptr, build());
    Tessarine::UIXMLMgr* mgr = Tessarine::UIXMLMgr::sharedUIXMLMgr();
    // Made by template name, the way the HUD gets its rows and cells. The template must yield this
    // class, and the text label must be found under the tag the class uses; a renamed tag in the
    // bundle would show up here.
    Tessarine::BuffInfoUnitCtl* row = mgr->createNodeFromCommonCtlName<Tessarine::BuffInfoUnitCtl>(
        CBattleMainLayer::kBuffInfoUnitTemplate, hud);
    ASSERT_NE(nullptr, row);
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CTTFLabel*>(
                           Tessarine::NodeUtil::getDeepChildByTag(row, Tessarine::BuffInfoUnitCtl::kTextTag)));
    Tessarine::BuffUnitCtl* cell =
        mgr->createNodeFromCommonCtlName<Tessarine::BuffUnitCtl>(CBattleMainLayer::kBuffUnitTemplate, hud);
    ASSERT_NE(nullptr, cell);
    EXPECT_NE(nullptr, Tessarine::NodeUtil::getDeepChildByTag(cell, Tessarine::BuffUnitCtl::kIconTag));
    // For these three it is enough that the name is known and gives a CommonNode. Their inner
    // parts are not looked at here.
    for (const char* name : {CBattleMainLayer::kXPPointTemplate, CBattleMainLayer::kXPFullTemplate,
                             CBattleMainLayer::kFamousTemplate})
        EXPECT_NE(nullptr, mgr->createNodeFromCommonCtlName<Tessarine::CommonNode>(name, hud)) << name;
}

}  // namespace battlemainlayerstatus_test
