#include "ui/screens/entry/LoadingLayer.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "app/AppDelegate.h"
#include "app/QMCacheFileUtils.h"
#include "base/RandomSource.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "tables/AttributeContent.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

namespace loadinglayer_detail {

// Loading screens that hold the application's loading state now; the state
// ends only when the last of them leaves, so an old screen replaced by a new
// one does not end the new one's state.
int g_nLoadingStateHolders = 0;

// The tip texts, or null while the table loader may still be filling them.
const std::vector<Tessarine::LoadingText>* TipTexts() {
    if (!Tessarine::theAtt.isGlobalDatabaseLoaded()) return nullptr;
    return &Tessarine::theAtt.loadingTexts;
}

}  // namespace loadinglayer_detail

namespace Tessarine {

const char* const LoadingLayer::kLayoutPath = "ui/config/ui_config_loading.xml";
const char* const LoadingLayer::kTipsPath = "db/tips.xml";

LoadingLayer* LoadingLayer::s_pLoading = nullptr;
bool LoadingLayer::m_bRand = true;
bool LoadingLayer::m_bFirst = false;
int LoadingLayer::m_nRand = 0;
int LoadingLayer::m_nbgRand = 0;

LoadingLayer::LoadingLayer()
    : m_ProgressDelegate(&CachedFileProgress),
      m_pTipLabel(nullptr),
      m_pProgressBar(nullptr),
      m_pPointer(nullptr),
      m_bShowProgress(true),
      m_bInLoadingState(false) {}

LoadingLayer::~LoadingLayer() {
    if (s_pLoading == this) s_pLoading = nullptr;
    // A screen destroyed without ever leaving a running scene still gives
    // the state back; the frame-rate check restores the interval then.
    if (m_bInLoadingState) {
        m_bInLoadingState = false;
        if (--loadinglayer_detail::g_nLoadingStateHolders <= 0) {
            loadinglayer_detail::g_nLoadingStateHolders = 0;
            if (AppDelegate* app = sharedAppDelegate()) app->setFrameIntervalLock(false);
        }
    }
}

LoadingLayer* LoadingLayer::create(const char* text, float, cocos2d::CCScene* parent) {
    cocos2d::CCNode* host = parent;
    if (!host && cocos2d::CCDirector::hasSharedDirector())
        host = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    if (!host) {
        cocos2d::CCLog("LoadingLayer::create faild: no scene to show it on");
        return nullptr;
    }
    LoadingLayer* layer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<LoadingLayer>(kLayoutPath, host);
    if (!layer) {
        cocos2d::CCLog("LoadingLayer::create faild: cannot createLayerWithXmlByPath[%s]", kLayoutPath);
        return nullptr;
    }
    layer->m_strText = text ? text : "";
    layer->setVisible(true);
    s_SetLoading(layer);
    return layer;
}

void LoadingLayer::s_SetLoading(LoadingLayer* layer) {
    if (layer && layer == s_pLoading) return;
    if (s_pLoading && !s_pLoading->m_LoadedEvent.empty()) {
        // Its completion has yet to run (the town's map after a battle): it
        // stays on its scene and runs it when its loading is done; taken
        // away now, the switch it carries would never be made.
        LoadingLayer* waiting = s_pLoading;
        s_pLoading = nullptr;
        waiting->release();
    } else {
        Clean_s_LoadingLayer();
    }
    if (!layer) return;
    layer->retain();
    s_pLoading = layer;
}

void LoadingLayer::Clean_s_LoadingLayer() {
    LoadingLayer* layer = s_pLoading;
    if (!layer) return;
    // Forgotten first: its exit must not find itself still remembered.
    s_pLoading = nullptr;
    layer->removeFromParentAndCleanup(true);
    layer->release();
}

bool LoadingLayer::initAfterCreate() {
    using cocos2d::CCNode;
    if (!CommonLayer::initAfterCreate()) return false;
    if (!LoadXmlFromFile(m_xmlTips, kTipsPath, true, false)) {
        cocos2d::CCLog("LoadingLayer::initAfterCreate faild: cannot load [%s]", kTipsPath);
        return false;
    }

    setKeypadEnabled(false);
    setTouchEnabled(false);
    scheduleUpdate();
    enterLoadingState();

    m_pTipLabel = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTagTip));
    m_pProgressBar = dynamic_cast<CProgressTimer*>(NodeUtil::getDeepChildByTag(this, kTagBar));
    m_pPointer = dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kTagPointer));

    if (CCNode* spinner = NodeUtil::getDeepChildByTag(this, kTagSpinner)) {
        cocos2d::CCRotateBy* turn = cocos2d::CCRotateBy::create(kSpinnerSeconds, 360.0f);
        if (turn) spinner->runAction(cocos2d::CCRepeatForever::create(turn));
    }

    m_bShowProgress = m_bRand;
    pickBackground();
    pickTip();
    // The battle's own loading repeats the one before it: a full bar.
    if (!m_bRand) showProgress(1.0f);
    return true;
}

void LoadingLayer::pickBackground() {
    if (m_bRand) m_nbgRand = KDX::RandomSource::Next() % 2;
    cocos2d::CCNode* first = NodeUtil::getDeepChildByTag(this, kTagBackground);
    cocos2d::CCNode* second = NodeUtil::getDeepChildByTag(this, kTagBackgroundAlt);
    if (!first || !second) return;
    first->setVisible(m_nbgRand != 0);
    second->setVisible(m_nbgRand == 0);
}

void LoadingLayer::pickTip() {
    if (!m_pTipLabel) return;
    const std::vector<LoadingText>* tips = loadinglayer_detail::TipTexts();
    const size_t count = tips ? tips->size() : 0;
    if (count == 0) {
        // Nothing to choose from: no tip, and the first tip waits for a
        // loading that has one.
        m_pTipLabel->setString("");
        return;
    }
    const int n = static_cast<int>(std::min<size_t>(count, static_cast<size_t>(INT_MAX)));
    int index = 0;
    if (!m_bFirst) {
        // The first loading of the run shows text 0.
        m_bFirst = true;
    } else if (m_bRand) {
        int r = KDX::RandomSource::Next() % n;
        if (r == 0) r = 1;
        m_nRand = r;
        index = std::min(r, n - 1);
    } else {
        index = std::max(0, std::min(m_nRand, n - 1));
    }
    m_pTipLabel->setString((*tips)[static_cast<size_t>(index)].text.c_str());
}

void LoadingLayer::showProgress(float fraction) {
    if (!m_pProgressBar) return;
    fraction = std::max(0.0f, std::min(fraction, 1.0f));
    const float width = m_pProgressBar->getContentSize().width;
    if (m_pPointer) m_pPointer->setPosition(cocos2d::CCPoint(fraction * width, m_pPointer->getPosition().y));
    m_pProgressBar->setPercentage(fraction * 100.0f);
}

void LoadingLayer::update(float) {
    int done = 0;
    int total = 100;
    const bool finished =
        m_ProgressDelegate.IsEmpty() ? CachedFileProgress(done, total) : m_ProgressDelegate(done, total);
    if (!finished) {
        if (m_bShowProgress) showProgress(total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f);
        return;
    }

    // Taken out first, so the event can fire only once.
    LoadedEvent handlers;
    handlers.swap(m_LoadedEvent);
    setVisible(false);
    unscheduleUpdate();
    // Kept alive through the handlers, which may replace the remembered
    // screen (and so release this one).
    retain();
    removeFromParentAndCleanup(true);
    handlers(done, total);
    // A handler's new loading screen is not this one's to remove.
    if (s_pLoading == this) Clean_s_LoadingLayer();
    release();
}

void LoadingLayer::onExit() {
    CommonLayer::onExit();
    leaveLoadingState();
    m_bRand = true;
}

void LoadingLayer::enterLoadingState() {
    if (!m_bInLoadingState) {
        m_bInLoadingState = true;
        ++loadinglayer_detail::g_nLoadingStateHolders;
    }
    if (AppDelegate* app = sharedAppDelegate()) app->setFrameIntervalLock(true);
    cocos2d::CCDirector::sharedDirector()->setAnimationInterval(kLoadingFrameInterval);
}

void LoadingLayer::leaveLoadingState() {
    if (!m_bInLoadingState) return;
    m_bInLoadingState = false;
    if (--loadinglayer_detail::g_nLoadingStateHolders > 0) return;
    loadinglayer_detail::g_nLoadingStateHolders = 0;
    if (AppDelegate* app = sharedAppDelegate()) {
        app->setFrameIntervalLock(false);
        app->customAnimationInterval();
    }
}

}  // namespace Tessarine
