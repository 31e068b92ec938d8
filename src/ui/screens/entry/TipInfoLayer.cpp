#include "ui/screens/entry/TipInfoLayer.h"

#include <algorithm>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "map/ShapeFunction.h"

namespace tipinfolayer_detail {

Tessarine::TipInfoLayer* g_pSharedTipInfo = nullptr;

const char* const kFontName = "default";
const float kFontSize = 26.0f;
const float kLineHeight = 38.0f;
const float kPadding = 14.0f;
const float kMinPanelWidth = 360.0f;
// The panel's top edge, as a share of the window height.
const float kPanelTop = 0.8f;
const cocos2d::ccColor4B kPanelColor = {16, 18, 28, 200};

}  // namespace tipinfolayer_detail

namespace Tessarine {

const char* const TipInfoLayer::kLayoutPath = "ui/config/ui_config_tipinfo.xml";

TipInfoLayer::TipInfoLayer() : m_fRemainTime(0.0f), m_pLines(), m_pPanel(nullptr) {}

TipInfoLayer::~TipInfoLayer() {
    if (tipinfolayer_detail::g_pSharedTipInfo == this) tipinfolayer_detail::g_pSharedTipInfo = nullptr;
}

TipInfoLayer* TipInfoLayer::sharedTipInfo() {
    return tipinfolayer_detail::g_pSharedTipInfo;
}

bool TipInfoLayer::buildPanel() {
    using namespace tipinfolayer_detail;
    if (!cocos2d::CCLayer::init()) return false;
    m_pPanel = cocos2d::CCLayerColor::create(kPanelColor, kMinPanelWidth, kLineHeight);
    if (!m_pPanel) return false;
    m_pPanel->setVisible(false);
    addChild(m_pPanel, -1);
    for (int i = 0; i < kLineCount; ++i) {
        cocos2d::CCLabelTTF* line = cocos2d::CCLabelTTF::create("", kFontName, kFontSize);
        if (!line) return false;
        line->setAnchorPoint(cocos2d::CCPoint(0.5f, 1.0f));
        addChild(line, 0, kFirstLineTag + i);
    }
    return true;
}

TipInfoLayer* TipInfoLayer::create(const char* text, unsigned int seconds, bool modal) {
    using namespace tipinfolayer_detail;
    cocos2d::CCScene* scene = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    TipInfoLayer* tip = g_pSharedTipInfo;
    if (tip) {
        // A panel with nothing on show moves to the current scene.
        bool attachAgain = tip->visibleLineCount() == 0;
        if (attachAgain) closeTip();
        if (!tip->init(text, seconds)) {
            purgeData();
            cocos2d::CCLog("TipInfoLayer::create faild: s_pSharedTipInfo->init failed by content[%s]",
                           text ? text : "");
            return nullptr;
        }
        // Also when the scene it was on has gone.
        if ((attachAgain || !tip->getParent()) && scene && !tip->getParent())
            scene->addChild(tip, kZOrder, kLayoutTag);
    } else {
        tip = new TipInfoLayer();
        if (!tip->buildPanel()) {
            delete tip;
            cocos2d::CCLog("TipInfoLayer::create faild: cannot createLayerWithXmlByPath[%s]", kLayoutPath);
            return nullptr;
        }
        tip->autorelease();
        if (scene) scene->addChild(tip, kZOrder, kLayoutTag);
        if (!tip->init(text, seconds)) {
            tip->removeFromParentAndCleanup(true);
            cocos2d::CCLog("TipInfoLayer::create faild: s_pSharedTipInfo->init failed by content[%s]",
                           text ? text : "");
            return nullptr;
        }
        tip->retain();
        g_pSharedTipInfo = tip;
    }
    if (modal)
        tip->setTouchFlags(tip->getTouchFlags() | kModalTouchBits);
    else
        tip->setTouchFlags(tip->getTouchFlags() & ~kModalTouchBits);
    return tip;
}

bool TipInfoLayer::init(const char* text, unsigned int seconds) {
    static long long s_nOldTime = 0;
    const long long now = ShapeFunction::GetTime();
    // A clock that went back does not hold notices off until it catches up.
    if (now >= s_nOldTime && now - s_nOldTime < kRepeatWindowMs) return true;
    s_nOldTime = now;
    if (!setConentData(text)) return false;
    cocos2d::CCLog("TipInfoLayer: %s", text);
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
        m_pLines[i] = dynamic_cast<cocos2d::CCLabelTTF*>(getChildByTag(kFirstLineTag + i));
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
        if (!m_pLines[k] || !m_pLines[k - 1]) continue;
        m_pLines[k]->setString(m_pLines[k - 1]->getString());
        m_pLines[k]->setVisible(true);
    }
    if (m_pLines[0]) {
        m_pLines[0]->setString(text);
        m_pLines[0]->setVisible(true);
    }
    layoutPanel();
    return true;
}

void TipInfoLayer::CloseShow() {
    for (cocos2d::CCLabelTTF* line : m_pLines) {
        if (!line) continue;
        line->setString("");
        line->setVisible(false);
    }
    layoutPanel();
}

void TipInfoLayer::layoutPanel() {
    using namespace tipinfolayer_detail;
    if (!m_pPanel) return;
    const cocos2d::CCSize win = cocos2d::CCDirector::sharedDirector()->getWinSize();
    int shown = 0;
    float width = kMinPanelWidth;
    for (cocos2d::CCLabelTTF* line : m_pLines) {
        if (!line || !line->isVisible()) continue;
        ++shown;
        width = std::max(width, line->getContentSize().width + 2 * kPadding);
    }
    const float top = win.height * kPanelTop;
    const float height = shown * kLineHeight + kPadding;
    m_pPanel->setVisible(shown > 0);
    m_pPanel->setContentSize(cocos2d::CCSize(width, height));
    m_pPanel->setPosition(cocos2d::CCPoint((win.width - width) * 0.5f, top - height));
    int row = 0;
    for (cocos2d::CCLabelTTF* line : m_pLines) {
        if (!line || !line->isVisible()) continue;
        line->setPosition(cocos2d::CCPoint(win.width * 0.5f, top - kPadding * 0.5f - row * kLineHeight));
        ++row;
    }
}

void TipInfoLayer::update(float dt) {
    m_fRemainTime -= dt;
    if (m_fRemainTime <= 0.0f) onCloseLayer();
}

void TipInfoLayer::onCloseLayer() {
    unscheduleUpdate();
    removeFromParentAndCleanup(true);
    if (tipinfolayer_detail::g_pSharedTipInfo == this) {
        tipinfolayer_detail::g_pSharedTipInfo = nullptr;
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
    cocos2d::CCLayer::onExit();
}

void TipInfoLayer::closeTip() {
    TipInfoLayer* tip = tipinfolayer_detail::g_pSharedTipInfo;
    if (!tip) return;
    tip->CloseShow();
    tip->removeFromParentAndCleanup(true);
}

void TipInfoLayer::purgeData() {
    TipInfoLayer* tip = tipinfolayer_detail::g_pSharedTipInfo;
    if (!tip) return;
    closeTip();
    tipinfolayer_detail::g_pSharedTipInfo = nullptr;
    tip->release();
}

cocos2d::CCLabelTTF* TipInfoLayer::getLine(int index) const {
    if (index < 0 || index >= kLineCount) return nullptr;
    return m_pLines[index];
}

int TipInfoLayer::visibleLineCount() const {
    int n = 0;
    for (cocos2d::CCLabelTTF* line : m_pLines)
        if (line && line->isVisible()) ++n;
    return n;
}

}  // namespace Tessarine
