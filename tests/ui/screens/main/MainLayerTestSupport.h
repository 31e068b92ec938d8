#pragma once
// Shared by the main game layer tests: the assembled sample bundle with a
// fresh writable folder, the application object (sounds noted, never
// played), a lead hero with a level, a name and a mission subject, the
// function-open rule, tip-info and guide tables of each test (put back
// afterwards), a main game layer built from a layout (a fixture under
// tests/fixtures/main/ or the bundle's own), the stepped clock, and the
// engine log. Offscreen fixtures render for screenshots. OwnMainLayerFixture
// adds a bare main game layer on a main scene the application enters.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "base/VIUnknown.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/RenderTestSupport.h"
#include "net/TcpClient.h"
#include "net/packets/HeroPackets.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/MissionAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "unit/QMHeroUnit.h"

#ifndef TESSARINE_BUNDLE_DIR
#define TESSARINE_BUNDLE_DIR "bundle"
#endif

namespace main_layer_test_support {

// A layout of tests/fixtures/main/ by file name.
inline std::string MainFixture(const char* name) {
    return std::string(TEST_FIXTURES_DIR) + "/main/" + name;
}

inline std::vector<std::string>& mainLog() {
    static std::vector<std::string> lines;
    return lines;
}
inline void captureMainLog(const char* line) {
    mainLog().push_back(line ? line : "");
}
// Whether a logged line contains part.
inline bool mainLogged(const std::string& part) {
    for (const std::string& line : mainLog())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// The application object; sounds are noted instead of played.
class SoundNotingApp : public Tessarine::AppDelegate {
public:
    unsigned int PlaySound(const char* file, bool) override {
        sounds.push_back(file ? file : "");
        return 0;
    }
    std::vector<std::string> sounds;
};

class MainLayerFixture : public ::testing::Test {
protected:
    // Offscreen fixtures render; the others run with no renderer at all.
    virtual bool offscreen() const { return false; }

    void SetUp() override {
        if (offscreen()) {
            ASSERT_TRUE(renderer.start(1280, 720, 1280, 720)) << "no offscreen GL context";
        } else {
            engine_test_support::purgeEngine();
            engine_test_support::useSteppedClock();
            cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
        }
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCImage::purgeFontCached();
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        char pattern[] = "/tmp/main_layer_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        writable = made ? made : "";
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(writable);
        app.reset(new SoundNotingApp());
        app->createAnchorNodes(cocos2d::CCPoint(0, 0), cocos2d::CCSize(1280, 720));
        director = cocos2d::CCDirector::sharedDirector();
        director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        frame(0.0f);
        if (offscreen()) renderer.drawOnlyWhenRead();

        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedRules = store.mainBtnOpenRules;
        savedTips = store.tipInfoByKey;
        savedSteps = store.leadInfos;
        savedLoaded = store.globalDatabaseLoaded.load();
        store.mainBtnOpenRules.clear();
        store.tipInfoByKey.clear();
        store.leadInfos.clear();
        store.globalDatabaseLoaded.store(true);

        hero = MakeHero(1, "Hero");
        app->setLeadHero(hero);
        mainLog().clear();
        cocos2d::CCSetLogHandler(captureMainLog);
    }

    void TearDown() override {
        if (layer) layer->removeFromParentAndCleanup(true);
        layer = nullptr;
        cocos2d::CCSetLogHandler(nullptr);
        if (app) app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        hero = stl::shared_ptr<Tessarine::QMHeroUnit>();
        missionRecords.clear();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.mainBtnOpenRules = savedRules;
        store.tipInfoByKey = savedTips;
        store.leadInfos = savedSteps;
        store.globalDatabaseLoaded.store(savedLoaded);
        Tessarine::CLeadInfoLayer::ForgetSessionSteps();
        Tessarine::TipInfoLayer::purgeData();
        Tessarine::UIXMLMgr::purgeData();
        if (offscreen()) {
            renderer.stop();
        } else {
            engine_test_support::purgeEngine();
        }
        app.reset();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        cocos2d::CCImage::purgeFontCached();
        engine_test_support::restoreClock();
        cocos2d::CCFileUtils::purgeFileUtils();
        std::error_code ec;
        if (!writable.empty()) std::filesystem::remove_all(writable, ec);
    }

    // A hero whose record has this level and name, with mission and home subjects.
    stl::shared_ptr<Tessarine::QMHeroUnit> MakeHero(int level, const char* name) {
        stl::shared_ptr<Tessarine::QMHeroUnit> made = Tessarine::QMHeroUnit::make();
        REF<Tessarine::RoleAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->Name = name;
        record->Level = level;
        heroRecords.push_back(record);
        made->attribute = record.get();
        made->profession = Tessarine::Profession_1;
        stl::shared_ptr<Tessarine::QMMissionSubject> missions = stl::shared_ptr<Tessarine::QMMissionSubject>::make();
        EXPECT_TRUE(made->AddSubject(missions));
        made->missionSubject = missions;
        // The function buttons open only for a hero with a home.
        stl::shared_ptr<Tessarine::QMHomeSubject> home = stl::shared_ptr<Tessarine::QMHomeSubject>::make();
        EXPECT_TRUE(made->AddSubject(home));
        made->homeSubject = home;
        return made;
    }

    void setLevel(int level) { hero->attribute->Level = level; }

    // The application enters the map "town1" through these hooks and takes
    // expected as its main game layer.
    void enterMainScene(Tessarine::AppSceneHooks& hooks, Tessarine::CMainGameLayer* expected) {
        Tessarine::AppDelegate::setSceneHooks(&hooks);
        Tessarine::NetPacket_EnterScene packet(44);
        packet.sceneName = "town1";
        app->SwitchTo_GameMainScene(packet, false);
        frame(0.0f);
        ASSERT_EQ(expected, app->getMainGameLayer());
    }

    // The game connection records the frames it would send; none so far.
    void captureGameFrames() {
        Iocp::Android::TcpClient& game = app->getGameClient();
        game.SetCaptureMode(true);
        ASSERT_TRUE(game.Connect("127.0.0.1", 1));
        game.Update();
        ASSERT_EQ(Iocp::Android::TcpClient::kStateConnected, game.GetState());
        game.ClearCapturedFrames();
    }
    // The frames sent since the last call.
    std::vector<std::vector<unsigned char>> takeFrames() {
        std::vector<std::vector<unsigned char>> frames = app->getGameClient().GetCapturedFrames();
        app->getGameClient().ClearCapturedFrames();
        return frames;
    }

    // The function-open record of a classify (the table grows to hold it;
    // rows in between open nothing).
    static void setRule(int classify, int completeMission, int acceptMission, int level) {
        std::vector<Tessarine::MainBtnOpenRuleAtt>& rows = Tessarine::theAtt.mainBtnOpenRules;
        if (rows.size() <= static_cast<size_t>(classify)) rows.resize(static_cast<size_t>(classify) + 1);
        Tessarine::MainBtnOpenRuleAtt& row = rows[static_cast<size_t>(classify)];
        row.finishMission = completeMission;
        row.acceptMission = acceptMission;
        row.requireLevel = level;
    }
    // Rows up to classify that the level rule never opens (level 999).
    static void closeRulesUpTo(int classify) {
        for (int i = 0; i <= classify; ++i) setRule(i, 0, 0, 999);
    }

    void acceptMission(unsigned int id) {
        REF<Tessarine::MissionAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        missionRecords.push_back(record);
        hero->missionSubject->accepted.push_back(Tessarine::QMMission::make(record.get()));
    }
    void finishMission(unsigned int id) {
        std::vector<uint32_t>& bits = hero->missionSubject->completed;
        if (bits.size() <= id / 32) bits.resize(id / 32 + 1, 0);
        bits[id / 32] |= 1u << (id % 32);
    }

    // Builds the main game layer (or a test's subclass of it) from a layout
    // onto the running scene; null (the log says why) when the layout or the
    // layer's set-up fails.
    template <class T = Tessarine::CMainGameLayer>
    T* buildLayer(const std::string& path) {
        T* built = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(path.c_str(), scene);
        layer = built;
        return built;
    }
    // A copy of a layout in the writable folder with each `from` replaced by
    // `to` (e.g. a part's tag taken away); its path.
    std::string editedLayout(const std::string& path, const std::vector<std::pair<std::string, std::string>>& edits,
                             const char* name) const {
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const auto& edit : edits) {
            for (size_t at = text.find(edit.first); at != std::string::npos;
                 at = text.find(edit.first, at + edit.second.size()))
                text.replace(at, edit.first.size(), edit.second);
        }
        const std::string out = writable + "/" + name;
        std::ofstream(out, std::ios::binary) << text;
        return out;
    }

    // A label's text ("<none>" for no label), by node or by tag under root.
    static std::string labelText(cocos2d::CCNode* node) {
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node);
        return label && label->getString() ? label->getString() : "<none>";
    }
    static std::string text(cocos2d::CCNode* root, int tag) {
        return labelText(Tessarine::NodeUtil::getDeepChildByTag(root, tag));
    }
    static bool shown(cocos2d::CCNode* root, int tag) {
        cocos2d::CCNode* node = Tessarine::NodeUtil::getDeepChildByTag(root, tag);
        return node && node->isVisible();
    }
    // The message box on the running scene, or null.
    Tessarine::MessageLayer* box() {
        cocos2d::CCScene* running = director ? director->getRunningScene() : nullptr;
        return running ? dynamic_cast<Tessarine::MessageLayer*>(
                             running->getChildByTag(Tessarine::MessageLayer::kBoxTag))
                       : nullptr;
    }
    // The message box's text; "<no box>" without one.
    std::string boxText() {
        Tessarine::MessageLayer* on = box();
        return on ? labelText(on->findPart(Tessarine::MessageLayer::kTagContent)) : "<no box>";
    }

    // Advances the clock and runs one director frame.
    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }
    // Frames of at most 1/30 s until that much time has passed.
    void run(float seconds) {
        while (seconds > 1e-6f) {
            const float step = seconds < 1.0f / 30 ? seconds : 1.0f / 30;
            frame(step);
            seconds -= step;
        }
    }

    // Frames until every asynchronous picture load has been delivered.
    bool deliverPictures() {
        if (!cocos2d::CCDirector::hasSharedDirector()) return true;
        cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
        for (int i = 0; i < 5000; ++i) {
            if (cache->getAsyncPendingCount() == 0) return true;
            frame(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cache->getAsyncPendingCount() == 0;
    }

    render_test_support::OffscreenRenderer renderer;
    std::string writable;
    std::unique_ptr<SoundNotingApp> app;
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
    Tessarine::CMainGameLayer* layer = nullptr;
    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
    std::vector<REF<Tessarine::RoleAttribute>> heroRecords;
    std::vector<REF<Tessarine::MissionAttribute>> missionRecords;
    std::vector<Tessarine::MainBtnOpenRuleAtt> savedRules;
    Tessarine::TipInfoMap savedTips;
    std::vector<Tessarine::LeadInfoAttribute> savedSteps;
    bool savedLoaded = false;
};

// The shell's hooks with the main scene the test made in place of the game's.
class PresetMainSceneHooks : public Tessarine::MainSceneHooks {
public:
    cocos2d::CCScene* createMainScene(const Tessarine::NetPacket_EnterScene&) override { return mainScene; }
    cocos2d::CCScene* mainScene = nullptr;
};

// A main game layer of the test's own, made bare (no layout) on a main scene
// that the application enters through hooks of this kind.
template <class Hooks = PresetMainSceneHooks>
class OwnMainLayerFixture : public MainLayerFixture {
protected:
    void TearDown() override {
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        MainLayerFixture::TearDown();
    }

    // Offscreen, the scene has a plain backdrop under the layer.
    void enterOwnMainLayer() {
        mainScene = cocos2d::CCScene::create();
        if (offscreen())
            mainScene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(40, 70, 60, 255), 1280, 720));
        mainLayer = Tessarine::CMainGameLayer::create();
        ASSERT_NE(nullptr, mainLayer);
        mainScene->addChild(mainLayer);
        hooks.mainScene = mainScene;
        ASSERT_NO_FATAL_FAILURE(enterMainScene(hooks, mainLayer));
    }

    Hooks hooks;
    cocos2d::CCScene* mainScene = nullptr;
    Tessarine::CMainGameLayer* mainLayer = nullptr;
};

}  // namespace main_layer_test_support
