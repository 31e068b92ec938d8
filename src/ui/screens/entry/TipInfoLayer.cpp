#include "ui/screens/entry/TipInfoLayer.h"

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "map/ShapeFunction.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

namespace tipinfolayer_detail {

Tessarine::TipInfoLayer* s_pSharedTipInfo = nullptr;
// When the last notice was taken, if any since the start or the last purge;
// one within the repeat window of it is dropped.
bool s_bHaveOldTime = false;
long long s_nOldTime = 0;

void DestroyShared() {
    Tessarine::TipInfoLayer* tip = s_pSharedTipInfo;
    if (!tip) return;
    Tessarine::TipInfoLayer::closeTip();
    s_pSharedTipInfo = nullptr;
    tip->release();
}

// What is left of the touch word once the modal bits are cleared.
const unsigned int kPassThroughMask = 0xDFFFF1F2u;

}  // namespace tipinfolayer_detail

namespace Tessarine {

const char* const TipInfoLayer::kLayoutPath = "ui/config/ui_config_tipinfo.xml";

TipInfoLayer::TipInfoLayer() : m_fRemainTime(0.0f), m_pLines() {}

TipInfoLayer::~TipInfoLayer() {
    if (tipinfolayer_detail::s_pSharedTipInfo == this) tipinfolayer_detail::s_pSharedTipInfo = nullptr;
}

TipInfoLayer* TipInfoLayer::sharedTipInfo() {
    return tipinfolayer_detail::s_pSharedTipInfo;
}

TipInfoLayer* TipInfoLayer::create(const char* text, unsigned int seconds, bool modal) {
    using namespace tipinfolayer_detail;
    cocos2d::CCScene* scene = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    TipInfoLayer* tip = s_pSharedTipInfo;
    if (tip) {
        // A panel that shows nothing moves to the current scene; so does one
        // whose scene is no longer running (its lines went out of sight
        // with it, and its timer stopped when it left).
        const bool attachAgain = tip->visibleLineCount() == 0 || !tip->isRunning();
        if (attachAgain) closeTip();
        if (!tip->init(text, seconds)) {
            DestroyShared();
            cocos2d::CCLog("TipInfoLayer::create faild: s_pSharedTipInfo->init failed by content[%s]",
                           text ? text : "");
            return nullptr;
        }
        if (attachAgain && scene && !tip->getParent())
            scene->addChild(tip, tip->getUIZOrder(), tip->getUITag());
    } else {
        tip = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<TipInfoLayer>(kLayoutPath, scene);
        if (!tip) {
            cocos2d::CCLog("TipInfoLayer::create faild: cannot createLayerWithXmlByPath[%s]", kLayoutPath);
            return nullptr;
        }
        if (!tip->init(text, seconds)) {
            tip->removeFromParentAndCleanup(true);
            cocos2d::CCLog("TipInfoLayer::create faild: s_pSharedTipInfo->init failed by content[%s]",
                           text ? text : "");
            return nullptr;
        }
        tip->retain();
        s_pSharedTipInfo = tip;
    }
    if (modal)
        tip->setTouchFlags(tip->getTouchFlags() | kModalTouchBits);
    else
        tip->setTouchFlags(tip->getTouchFlags() & kPassThroughMask);
    return tip;
}

bool TipInfoLayer::init(const char* text, unsigned int seconds) {
    using tipinfolayer_detail::s_bHaveOldTime;
    using tipinfolayer_detail::s_nOldTime;
    const long long now = ShapeFunction::GetTime();
    // A clock that went back does not hold notices off until it catches up.
    if (s_bHaveOldTime && now >= s_nOldTime && now - s_nOldTime < kRepeatWindowMs) return true;
    s_bHaveOldTime = true;
    s_nOldTime = now;
    if (!setConentData(text)) return false;
    if (seconds != 0) {
        m_fRemainTime = static_cast<float>(seconds);
        scheduleUpdate();
    }
    return true;
}

bool TipInfoLayer::setConentData(const char* text) {
    if (!text || !text[0]) return false;
    for (int i = 0; i < kLineCount; ++i) {
        if (m_pLines[i]) continue;
        m_pLines[i] = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kFirstLineTag + i));
        if (m_pLines[i]) m_pLines[i]->setVisible(false);
    }
    int firstHidden = -1;
    for (int i = 0; i < kLineCount; ++i) {
        if (m_pLines[i] && !m_pLines[i]->isVisible()) {
            firstHidden = i;
            break;
        }
    }
    // Earlier notices move down one line; with every line showing nothing moves.
    for (int k = firstHidden; k >= 1; --k) {
        if (!m_pLines[k]) continue;
        if (m_pLines[k - 1]) m_pLines[k]->setString(m_pLines[k - 1]->getString());
        m_pLines[k]->setVisible(true);
    }
    if (m_pLines[0]) {
        m_pLines[0]->setString(text);
        m_pLines[0]->setVisible(true);
    }
    cocos2d::CCLog("TipInfoLayer: %s", text);
    return true;
}

void TipInfoLayer::CloseShow() {
    for (CTTFLabel* line : m_pLines) {
        if (!line) continue;
        line->setString("");
        line->setVisible(false);
    }
}

void TipInfoLayer::update(float dt) {
    m_fRemainTime -= dt;
    if (m_fRemainTime <= 0.0f) onCloseLayer();
}

void TipInfoLayer::onCloseLayer() {
    unscheduleUpdate();
    removeFromParentAndCleanup(true);
    if (tipinfolayer_detail::s_pSharedTipInfo == this) {
        tipinfolayer_detail::s_pSharedTipInfo = nullptr;
        // May be the last reference: nothing of this object is used after it.
        release();
    }
}

void TipInfoLayer::keyBackClicked() {
    onCloseLayer();
}

void TipInfoLayer::onExit() {
    unscheduleUpdate();
    if (cocos2d::CCDirector::hasSharedDirector()) {
        if (cocos2d::CCTouchDispatcher* touches = cocos2d::CCDirector::sharedDirector()->getTouchDispatcher())
            touches->removeDelegate(this);
    }
    CommonLayer::onExit();
}

void TipInfoLayer::closeTip() {
    TipInfoLayer* tip = tipinfolayer_detail::s_pSharedTipInfo;
    if (!tip) return;
    tip->CloseShow();
    // The panel itself, whatever tag its layout gave it.
    if (cocos2d::CCNode* parent = tip->getParent()) parent->removeChild(tip, true);
}

void TipInfoLayer::purgeData() {
    // Like the panel, the repeat window starts afresh after a purge (the
    // panel's own failures only destroy the panel).
    tipinfolayer_detail::s_bHaveOldTime = false;
    tipinfolayer_detail::DestroyShared();
}

CTTFLabel* TipInfoLayer::getLine(int index) const {
    if (index < 0 || index >= kLineCount) return nullptr;
    return m_pLines[index];
}

int TipInfoLayer::visibleLineCount() const {
    int n = 0;
    for (CTTFLabel* line : m_pLines)
        if (line && line->isVisible()) ++n;
    return n;
}

}  // namespace Tessarine
