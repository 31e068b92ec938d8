#pragma once
// The capturing application (CapturingAppSupport.h) made as a subclass that
// can also set what only the application's own code sets: a file cache
// without the whole launch, a main or battle scene, no pushed-file or pack
// manager.

#include <string>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "app/QMCacheFileUtils.h"
#include "cocos2d/CCFileUtils.h"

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
    void dropAssembleManager() { m_pAssembleManager.reset(); }
};

// CapturingApp with a ServicesApp; Start() leaves no frame captured.
class ServicesCapture : public capturing_app_support::CapturingApp {
public:
    void Start(const std::string& tag) {
        ASSERT_NO_FATAL_FAILURE(CapturingApp::Start(tag));
        TakeFrames();
    }
    ServicesApp* App() const { return static_cast<ServicesApp*>(CapturingApp::App()); }

protected:
    Tessarine::AppDelegate* NewApp() override { return new ServicesApp(); }
};

}  // namespace services_test_app
