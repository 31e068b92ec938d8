#pragma once
// Shared by the fuzzers whose packets reach screens of the town: the sample
// bundle's main game layer on a plain main scene, entered once with a lead
// hero of the sample world, and the UI put away after each input.
#include <cstdio>

#include "GameFrameRecords.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCScene.h"
#include "net/packets/ScenePackets.h"
#include "platform/StartupRegistrations.h"
#include "tables/AttributeContent.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "unit/QMHeroUnit.h"

namespace fuzz_support {

// The main scene is a plain scene holding a main game layer built from the
// sample bundle's layout.
class TownHooks : public Tessarine::MainSceneHooks {
public:
    cocos2d::CCScene* createMainScene(const Tessarine::NetPacket_EnterScene&) override {
        cocos2d::CCScene* scene = cocos2d::CCScene::create();
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CMainGameLayer>(
            "ui/config/ui_config_main.xml", scene);
        return scene;
    }
};

// The application enters the town once, with a lead hero of the sample world.
inline Tessarine::AppDelegate* EnterTownOnce(const char* fuzzer) {
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_ASSETS_DIR);
    Tessarine::RunStartupRegistrations();
    Tessarine::theAtt.LoadAllAttribute();
    Tessarine::theAtt.initGlobalDatabase();
    Tessarine::RegisterGamePacketHandlers();
    Tessarine::AppDelegate* app = MakeCapturingApp();
    static TownHooks hooks;
    Tessarine::AppDelegate::setSceneHooks(&hooks);
    stl::shared_ptr<Tessarine::QMHeroUnit> hero = Tessarine::QMHeroUnit::make();
    if (!hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1))) return app;
    app->setLeadHero(hero);
    Tessarine::NetPacket_EnterScene entry(44);
    entry.sceneName = "town1";
    app->SwitchTo_GameMainScene(entry, false);
    cocos2d::CCDirector::sharedDirector()->mainLoop();
    const bool built = app->getMainGameLayer() != nullptr;
    std::fprintf(stderr, "%s: main game layer %s\n", fuzzer, built ? "built" : "missing");
    return app;
}

// Closes every dialog of the layer's UI stack and the boxes the packets
// opened, then runs a frame.
inline void PutAwayUI(Tessarine::CMainGameLayer* layer) {
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    while (!layer->getUIStack().empty()) layer->closeTopmostUI();
    if (cocos2d::CCScene* scene = director->getRunningScene())
        while (cocos2d::CCNode* box = scene->getChildByTag(Tessarine::MessageLayer::kBoxTag))
            box->removeFromParentAndCleanup(true);
    director->mainLoop();
}

}  // namespace fuzz_support
