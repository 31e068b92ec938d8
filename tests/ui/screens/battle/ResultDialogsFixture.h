#pragma once
// The battle HUD from the sample bundle under a battle scene whose field is
// the headless test field, with the lead hero fighting: the host of the
// result and chest dialogs. Items 10-12 exist; the field's level is the
// fixture's, which tests change before the dialogs are made.

#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "battle/HeroBattleManager.h"
#include "battle/HeroBattleTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScheduler.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/HudHostScene.h"
#include "unit/QMHeroUnit.h"

namespace result_dialogs_fixture {

class ResultDialogsFixture : public hero_battle_test_support::HeroBattleFixture {
protected:
    void SetUp() override {
        HeroBattleFixture::SetUp();
        savedLoaded = Tessarine::theAtt.globalDatabaseLoaded.load();
        Tessarine::theAtt.globalDatabaseLoaded.store(true);
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute,
            "<Table><item ID=\"10\" Guid=\"7C000010-0000-0000-0000-000000000010\" Name=\"灵石\"/>"
            "<item ID=\"11\" Guid=\"7C000011-0000-0000-0000-000000000011\" Name=\"铁矿\"/>"
            "<item ID=\"12\" Guid=\"7C000012-0000-0000-0000-000000000012\" Name=\"首杀宝匣\"/></Table>"));
        heroUnit = AddFightingHero(100.0f, &Tessarine::HeroBattleManager_Normal::make);
        ASSERT_TRUE(heroUnit);
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        Tessarine::UIXMLMgr::purgeData();
        director->setNativeTouchDispatcher(nullptr);
        scene = hud_host_scene::HostScene::make(field);
        scene->retain();
        runningScene->addChild(scene);
        app->setBattleScene(scene);
        hud = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CBattleMainLayer>(
            "ui/config/battle/ui_config_battle_main.xml", scene);
        ASSERT_NE(nullptr, hud);
        scene->adopt(hud);
    }

    void TearDown() override {
        app->setBattleScene(nullptr);
        if (scene) scene->adopt(nullptr);
        if (hud) hud->removeFromParentAndCleanup(true);
        hud = nullptr;
        if (scene) {
            scene->removeFromParentAndCleanup(true);
            scene->release();
        }
        scene = nullptr;
        director->setNativeTouchDispatcher(nullptr);
        Tessarine::CLeadInfoLayer::ForgetSessionSteps();
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
        heroUnit = stl::shared_ptr<Tessarine::QMHeroUnit>();
        HeroBattleFixture::TearDown();
        items.reset();
    }

    // The battle turns into one of another kind, on the same level.
    template <class Field>
    void useBattleOf() {
        stl::shared_ptr<Field> other = Field::make();
        ASSERT_TRUE(other->InitBattle(map.get(), level.get(), sceneRecord.get(), battle_field_test_support::kInstanceId));
        field = other;
    }

    cocos2d::CCNode* part(cocos2d::CCNode* dialog, int tag) const {
        return dialog ? Tessarine::NodeUtil::getDeepChildByTag(dialog, tag) : nullptr;
    }
    static bool shown(cocos2d::CCNode* node) { return node && node->isVisible(); }
    static std::string text(cocos2d::CCNode* node) {
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node);
        return label && label->getString() ? label->getString() : "(none)";
    }
    // Frames of dt seconds for about that long, after a first frame that
    // starts what was just scheduled.
    void run(float seconds, float dt = 0.01f) {
        frame(0.0f);
        for (float t = 0; t < seconds - 1e-4f; t += dt) frame(dt);
    }

    bool savedLoaded = false;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    stl::shared_ptr<Tessarine::QMHeroUnit> heroUnit;
    hud_host_scene::HostScene* scene = nullptr;
    Tessarine::CBattleMainLayer* hud = nullptr;
};

}  // namespace result_dialogs_fixture
