#pragma once
// The hero's own controller on the headless battle field: a stand-in for the
// battle scene whose hooks note what the controller asks of it, the hero
// with a skill subject loaded from a page, and the global lists and tables
// the controller reads, each restored after the test.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BattleFieldTestSupport.h"
#include "app/AppDelegate.h"
#include "base/XString.h"
#include "battle/BattleAIAttribute.h"
#include "battle/HeroBattleManager.h"
#include "battle/SkillAttribute.h"
#include "subject/QMSkillSubject.h"
#include "subject/SubjectPages.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/TableTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace hero_battle_test_support {

// Notes every battle-scene call of the hero's controller as text; the
// running battle's field is the one battle points at.
class SceneProbe : public Tessarine::AppSceneHooks {
public:
    stl::shared_ptr<Tessarine::BattleUnitsManager> getBattleUnits(Tessarine::CBattleScene*) override {
        return battle ? *battle : stl::shared_ptr<Tessarine::BattleUnitsManager>();
    }
    void onPetBuffEnd(Tessarine::CBattleScene*) override { calls.push_back("pet buff end"); }
    void GotoNextBattleScene(Tessarine::CBattleScene*) override { calls.push_back("next scene"); }
    void OnHeroDead(Tessarine::CBattleScene*, int ms) override { calls.push_back("dead " + std::to_string(ms)); }
    void OnHeroTimePrisonDead(Tessarine::CBattleScene*, int ms) override {
        calls.push_back("tower dead " + std::to_string(ms));
    }
    void OnRevie(Tessarine::CBattleScene*) override { calls.push_back("revie"); }
    void OnWorldBossHeroDead(Tessarine::CBattleScene*, int ms) override {
        calls.push_back("boss dead " + std::to_string(ms));
    }
    void OnWorldBossRevie(Tessarine::CBattleScene*) override { calls.push_back("boss revie"); }
    void updateHpRegain(Tessarine::CBattleScene*, bool show) override {
        calls.push_back(std::string("potion key ") + (show ? "shown" : "hidden"));
    }
    void updateHpRegainGold(Tessarine::CBattleScene*, int kind, int price) override {
        calls.push_back("potion price " + std::to_string(kind) + " " + std::to_string(price));
    }
    void setValueCtlData(Tessarine::CBattleScene*, int kind, const kdx_singlebyte::XString& text, bool,
                         unsigned char r, unsigned char g, unsigned char b) override {
        char colour[32];
        std::snprintf(colour, sizeof colour, " (%d,%d,%d)", r, g, b);
        calls.push_back("value " + std::to_string(kind) + " " + text.c_str() + colour);
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    std::vector<std::string> calls;
    const stl::shared_ptr<Tessarine::BattleUnitsManager>* battle = nullptr;
};

// The skill records the hero fights with: 801 -> 802 -> 803 a melee chain
// (each a follow-up of the one before, 2 s to press on), 850 the XP skill,
// 860 an item skill; all reach 3 cells ahead.
inline std::string HeroSkillItems() {
    auto item = [](unsigned id, const std::string& attrs) {
        char guid[64];
        std::snprintf(guid, sizeof guid, "5D0000%02X-0000-0000-0000-0000000000%02X", id % 256, id % 256);
        return "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + guid + "\" Lv1=\"" + guid +
               "\" Level=\"1\" RequireProf=\"255\" Physic=\"True\" DamageMul=\"1000\" " + attrs +
               "><seg D=\"300\" Origin=\"1\" RangeW=\"3\" RangeH=\"2\" HitTimes=\"1\"/></item>";
    };
    std::string t;
    t += item(801, "Classify=\"0\" CD=\"100\" Duration=\"400\" TriggerMSec=\"2000\" "
                   "TriggerSkill=\"5D000022-0000-0000-0000-000000000022\"");
    t += item(802, "Classify=\"0\" Duration=\"400\" TriggerMSec=\"2000\" "
                   "TriggerSkill=\"5D000023-0000-0000-0000-000000000023\"");
    t += item(803, "Classify=\"0\" Duration=\"400\"");
    t += item(850, "Classify=\"5\"");
    t += item(860, "Classify=\"3\" Duration=\"200\"");
    return t;
}

inline std::string HeroSkillTable() {
    return "<Table IID=\"14266672149283339446\" NextID=\"900\" ReuseID=\"1\" Version=\"1\">" + HeroSkillItems() +
           "</Table>";
}

const char* const kHeroAIGuid = "3C000001-0000-0000-0000-000000000001";
const char* const kChainFirstGuid = "5D000021-0000-0000-0000-000000000021";

// The AI table the fixture's hero record names: auto fight may go on.
const char* const kHeroAITable =
    "<BattleAIAttribute IID=\"15202782570942837939\" Version=\"1\">"
    "<item ID=\"9\" Guid=\"3C000001-0000-0000-0000-000000000001\" Name=\"hero\"/>"
    "</BattleAIAttribute>";

class HeroBattleFixture : public battle_field_test_support::BattleFieldFixture {
protected:
    void SetUp() override {
        BattleFieldFixture::SetUp();
        probe.battle = &field;
        Tessarine::AppDelegate::setSceneHooks(&probe);
        app->setBattleScene(reinterpret_cast<Tessarine::CBattleScene*>(&sceneMarker));
        if (ownTables) {
            skills.reset(new table_test_support::StoreTableSwap<Tessarine::SkillAttribute>(
                Tessarine::AttributeContent::TableOf<Tessarine::SkillAttribute>(), HeroSkillTable()));
            heroAI.reset(new table_test_support::StoreTableSwap<Tessarine::BattleAIAttribute>(
                Tessarine::AttributeContent::TableOf<Tessarine::BattleAIAttribute>(), kHeroAITable));
        }
        saved.reviveCost = Tessarine::theAtt.reviveCost;
        saved.hpRegainList = Tessarine::theAtt.hpRegainList;
        saved.activityOpenBoxCosts = Tessarine::theAtt.activityOpenBoxCosts;
        saved.vipCapabilities = Tessarine::theAtt.vipCapabilities;
    }
    void TearDown() override {
        if (app) app->setBattleScene(nullptr);
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        Tessarine::theAtt.reviveCost = saved.reviveCost;
        Tessarine::theAtt.hpRegainList = saved.hpRegainList;
        Tessarine::theAtt.activityOpenBoxCosts = saved.activityOpenBoxCosts;
        Tessarine::theAtt.vipCapabilities = saved.vipCapabilities;
        if (comboWindowRecord) comboWindowRecord->Interval = savedComboWindow;
        comboWindowRecord = nullptr;
        controller = stl::shared_ptr<Tessarine::HeroBattleManager>();
        BattleFieldFixture::TearDown();
        heroAI.reset();
        skills.reset();
    }

    // The hero at x with a figure, a skill subject loaded from page (none
    // when empty) and the controller make builds, bound to the field for a
    // new battle. comboWindow (seconds, -1 to keep the record's) is read
    // when the controller is made.
    template <class MakeFn>
    stl::shared_ptr<Tessarine::QMHeroUnit> AddFightingHero(float x, MakeFn make, const std::string& page = "",
                                                          int comboWindow = -1) {
        stl::shared_ptr<Tessarine::QMHeroUnit> hero = AddHero(1001, x);
        GiveFigure(*hero, cocos2d::CCPoint(x, 100.0f));
        if (!page.empty()) {
            hero->skillSubject = stl::shared_ptr<Tessarine::QMSkillSubject>::make();
            EXPECT_TRUE(hero->skillSubject->Initialize(hero.get(), 9, nullptr));
            EXPECT_TRUE(Tessarine::LoadSubjectPage(*hero->skillSubject, page.c_str()));
        }
        if (comboWindow >= 0 && hero->heroAttribute) {
            if (!comboWindowRecord) {
                comboWindowRecord = hero->heroAttribute;
                savedComboWindow = hero->heroAttribute->Interval;
            }
            hero->heroAttribute->Interval = static_cast<uint32_t>(comboWindow);
        }
        hero->controller = make(hero.get());
        controller = stl::dynamic_pointer_cast<Tessarine::HeroBattleManager>(hero->controller);
        EXPECT_TRUE(controller);
        EXPECT_TRUE(hero->controller->Initialize(hero.get(), field, map->GetLayer(Tessarine::Scene::kRoleLayer),
                                                 true));
        return hero;
    }

    // Director frames of dt seconds until pred holds (at most n).
    template <class Pred>
    bool FramesUntil(float dt, int n, Pred pred) {
        for (int i = 0; i < n; ++i) {
            if (pred()) return true;
            frame(dt);
        }
        return pred();
    }

    // Off: the test brings skill and AI tables of its own.
    bool ownTables = true;
    SceneProbe probe;
    int sceneMarker = 0;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::SkillAttribute>> skills;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::BattleAIAttribute>> heroAI;
    stl::shared_ptr<Tessarine::HeroBattleManager> controller;
    Tessarine::HeroAttribute* comboWindowRecord = nullptr;
    uint32_t savedComboWindow = 0;
    struct {
        std::vector<int> reviveCost;
        std::vector<int> hpRegainList;
        std::vector<Tessarine::ActivityOpenBoxCost> activityOpenBoxCosts;
        std::vector<Tessarine::VipCapability> vipCapabilities;
    } saved;
};

}  // namespace hero_battle_test_support
