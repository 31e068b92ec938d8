#pragma once
// Shared by the private chat, ticker and banner tests: a main game layer of
// the test's own (whose broadcast banner the test may set) entered by the
// application, a lead hero "Hero" with its four chat channels, dialogs built
// from the sample bundle, the UI-stack pops and the frames sent.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCLabelTTF.h"
#include "net/NetPacket.h"
#include "support/GameTestSupport.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"

namespace chat_banner_test_support {

// A main game layer whose broadcast banner a test can put in place.
class BannerMainLayer : public Tessarine::CMainGameLayer {
public:
    static BannerMainLayer* create() {
        BannerMainLayer* layer = new BannerMainLayer();
        if (layer->init()) {
            layer->autorelease();
            return layer;
        }
        delete layer;
        return nullptr;
    }
    void setBroadcastBanner(cocos2d::CCNode* node) { systemMsgLayer = node; }
};

class PopNotingHooks : public main_layer_test_support::PresetMainSceneHooks {
public:
    void popTopmostUI(Tessarine::CMainGameLayer* layer, cocos2d::CCNode* node, bool flag) override {
        pops.push_back(node);
        PresetMainSceneHooks::popTopmostUI(layer, node, flag);
    }
    std::vector<cocos2d::CCNode*> pops;
};

class ChatFixture : public main_layer_test_support::MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        for (const stl::shared_ptr<Tessarine::QMBaseChat>& chat : hero->chats)
            if (chat) chat->Initialize(hero);
        mainScene = cocos2d::CCScene::create();
        if (offscreen())
            mainScene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(40, 70, 60, 255), 1280, 720));
        mainLayer = BannerMainLayer::create();
        ASSERT_NE(nullptr, mainLayer);
        mainScene->addChild(mainLayer);
        hooks.mainScene = mainScene;
        ASSERT_NO_FATAL_FAILURE(enterMainScene(hooks, mainLayer));
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
    }
    void TearDown() override {
        if (mainLayer) mainLayer->setBroadcastBanner(nullptr);
        for (cocos2d::CCNode* node : built) node->removeFromParentAndCleanup(true);
        built.clear();
        Tessarine::TipInfoLayer::purgeData();
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        MainLayerFixture::TearDown();
    }

    // A dialog built from a layout on the main game layer, removed after the test.
    template <class T>
    T* build(const std::string& path) {
        T* made = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(path.c_str(), mainLayer);
        if (made) built.push_back(made);
        return made;
    }

    // A message of a channel as the server hands it over.
    void receive(int channel, const char* text, const char* sender, const char* target, unsigned char vip = 0) {
        hero->Chat_receivedNewMsg(channel, text, sender, target, vip);
    }

    static std::vector<unsigned char> NameFrame(unsigned short id, const char* name) {
        Tessarine::NetPacket_String packet(id);
        packet.str1 = name;
        return test_support::PacketFrame(packet);
    }

    PopNotingHooks hooks;
    cocos2d::CCScene* mainScene = nullptr;
    BannerMainLayer* mainLayer = nullptr;
    std::vector<cocos2d::CCNode*> built;
};

}  // namespace chat_banner_test_support
