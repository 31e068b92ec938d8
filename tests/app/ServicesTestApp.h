#pragma once
// An application whose game connection captures frames (as CapturingApp),
// made as a subclass that can also set what only the application's own code
// sets: a file cache without the whole launch, a main or battle scene, no
// pushed-file manager. Fresh writable folder, fixture folder as bundle.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "SimpleAudioEngine.h"
#include "app/AppDelegate.h"
#include "app/QMCacheFileUtils.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "engine/EngineTestSupport.h"
#include "net/TcpClient.h"

namespace services_test_app {

class ServicesApp : public Tessarine::AppDelegate {
public:
    void attachFileCache() {
        if (m_pFileCache) return;
        m_pFileCache = new Tessarine::QMCacheFileUtils();
        m_pFileCache->SetMainThread();
        cocos2d::CCFileUtils::sharedFileUtils()->setCacheFileUtils(m_pFileCache);
    }
    // Not owned: the test keeps the scene alive while it is set.
    void setMainScene(cocos2d::CCScene* scene) { m_pMainScene = scene; }
    void setBattleScene(Tessarine::CBattleScene* scene) { m_pBattleScene = scene; }
    void dropDownFileManager() { m_pDownFileManager.reset(); }
};

// Start() through ASSERT_NO_FATAL_FAILURE; Stop() also after a failed Start().
class ServicesCapture {
public:
    void Start(const std::string& tag) {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        std::string pattern = "/tmp/" + tag + "_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = ::mkdtemp(buf.data());
        ASSERT_NE(made, nullptr);
        folder_ = made;
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(folder_);
        app_.reset(new ServicesApp());
        Iocp::Android::TcpClient& game = app_->getGameClient();
        game.SetCaptureMode(true);
        ASSERT_TRUE(game.Connect("127.0.0.1", 1));
        app_->mainLoop();
        ASSERT_EQ(Iocp::Android::TcpClient::kStateConnected, game.GetState());
        game.ClearCapturedFrames();
    }

    void Stop() {
        app_.reset();
        engine_test_support::purgeEngine();
        CocosDenshion::SimpleAudioEngine::end();
        cocos2d::CCFileUtils::purgeFileUtils();
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone);
        engine_test_support::restoreClock();
        if (!folder_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(folder_, ec);
            folder_.clear();
        }
    }

    ServicesApp* App() const { return app_.get(); }
    const std::string& WritableFolder() const { return folder_; }

    // The frames sent since the last call.
    std::vector<std::vector<unsigned char>> TakeFrames() {
        std::vector<std::vector<unsigned char>> frames = app_->getGameClient().GetCapturedFrames();
        app_->getGameClient().ClearCapturedFrames();
        return frames;
    }

    // A frame as the game server would send it.
    void Receive(const std::vector<unsigned char>& frame) {
        std::vector<unsigned char> copy = frame;
        app_->onReceiveClientData(&app_->getGameClient(), copy.data(), static_cast<long>(copy.size()));
    }

private:
    std::string folder_;
    std::unique_ptr<ServicesApp> app_;
};

}  // namespace services_test_app
