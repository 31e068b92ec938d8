#include "ui/screens/entry/MessageLayer.h"

#include <algorithm>

#include "app/Language.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenu.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTouchDispatcher.h"

namespace messagelayer_detail {

const char* const kFontName = "default";
const float kTitleFontSize = 28.0f;
const float kTextFontSize = 24.0f;
const float kSmallFontSize = 20.0f;
const float kPanelWidth = 640.0f;
const float kContentWidth = 580.0f;
// The content label's layout height; longer texts grow it.
const float kContentHeight = 96.0f;
const float kTitleRow = 48.0f;
const float kCountdownRow = 30.0f;
const float kButtonRow = 64.0f;
const float kPadding = 16.0f;
const float kButtonSpread = 130.0f;
const cocos2d::ccColor4B kShadeColor = {0, 0, 0, 110};
const cocos2d::ccColor4B kPanelColor = {24, 28, 44, 235};
const cocos2d::ccColor3B kTitleColor = {255, 220, 120};
const cocos2d::ccColor3B kButtonColor = {120, 220, 255};
// Touches the box takes on the game's touch path: taps, drags, presses,
// leaves and the back key, as a child whose children go first.
const unsigned int kBoxTouchFlags = 0x60000E0Du | 0x100000u;

// Depth first below root.
cocos2d::CCNode* FindByTag(cocos2d::CCNode* root, int tag) {
    if (!root) return nullptr;
    cocos2d::CCArray* children = root->getChildren();
    if (!children) return nullptr;
    for (unsigned int i = 0; i < children->count(); ++i) {
        cocos2d::CCNode* child = static_cast<cocos2d::CCNode*>(children->objectAtIndex(i));
        if (child->getTag() == tag) return child;
        if (cocos2d::CCNode* found = FindByTag(child, tag)) return found;
    }
    return nullptr;
}

int TagOfType(unsigned int type) {
    if (type == 1) return Tessarine::MessageLayer::kTagButton1;
    if (type == 2) return Tessarine::MessageLayer::kTagButton2;
    return Tessarine::MessageLayer::kTagSwitch;
}

cocos2d::CCMenuItemLabel* MakeButton(const char* caption, int tag) {
    cocos2d::CCLabelTTF* label = cocos2d::CCLabelTTF::create(caption, kFontName, kTextFontSize);
    if (!label) return nullptr;
    cocos2d::CCMenuItemLabel* item = cocos2d::CCMenuItemLabel::create(label);
    if (!item) return nullptr;
    item->setColor(kButtonColor);
    item->setTag(tag);
    return item;
}

}  // namespace messagelayer_detail

namespace Tessarine {

const char* const MessageLayer::kLayoutPath = "ui/config/ui_config_message.xml";

MessageLayer::MessageLayer()
    : m_uBackKeyResult(kResultSecond),
      m_fCountdown(-1.0f),
      m_uAutoType(kResultFirst),
      m_bMenuTracksTouch(false),
      m_pMenu(nullptr),
      m_nBaseHeight(0),
      m_pfnCallback(nullptr),
      m_pCallbackTarget(nullptr),
      m_pCountdownLabel(nullptr),
      m_pPanel(nullptr),
      m_bTouchRegistered(false) {}

MessageLayer::~MessageLayer() {
    if (m_pCallbackTarget) m_pCallbackTarget->release();
}

MessageLayer* MessageLayer::create(const char* text, unsigned int mask, const char* title) {
    cocos2d::CCScene* scene = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    if (!scene) {
        cocos2d::CCLog("MessageLayer::create faild: no running scene for [%s]", text ? text : "");
        return nullptr;
    }
    MessageLayer* box = new MessageLayer();
    if (!box->buildPanel()) {
        delete box;
        cocos2d::CCLog("MessageLayer::create faild: cannot createLayerWithXmlByPath[%s]", kLayoutPath);
        return nullptr;
    }
    box->autorelease();
    scene->addChild(box, kZOrder, kBoxTag);
    box->init(text, mask, title);
    box->setVisible(true);
    cocos2d::CCLog("MessageLayer: %s", text ? text : "");
    return box;
}

bool MessageLayer::buildPanel() {
    using namespace messagelayer_detail;
    if (!cocos2d::CCLayer::init()) return false;
    setTouchFlags(kBoxTouchFlags);
    const cocos2d::CCSize win = cocos2d::CCDirector::sharedDirector()->getWinSize();

    cocos2d::CCLayerColor* shade = cocos2d::CCLayerColor::create(kShadeColor, win.width, win.height);
    m_pPanel = cocos2d::CCLayerColor::create(kPanelColor, kPanelWidth, kContentHeight);
    cocos2d::CCLabelTTF* title =
        cocos2d::CCLabelTTF::create(__language_translate_utf8("提 示"), kFontName, kTitleFontSize);
    cocos2d::CCLabelTTF* content = cocos2d::CCLabelTTF::create(
        "", kFontName, kTextFontSize, cocos2d::CCSize(kContentWidth, kContentHeight), cocos2d::kCCTextAlignmentCenter,
        cocos2d::kCCVerticalTextAlignmentCenter);
    cocos2d::CCLabelTTF* countdown = cocos2d::CCLabelTTF::create("", kFontName, kSmallFontSize);
    cocos2d::CCMenuItemLabel* first = MakeButton(__language_translate_utf8("确定"), kTagButton1);
    cocos2d::CCMenuItemLabel* second = MakeButton(__language_translate_utf8("取消"), kTagButton2);
    cocos2d::CCMenu* menu = cocos2d::CCMenu::create();
    if (!shade || !m_pPanel || !title || !content || !countdown || !first || !second || !menu) return false;

    addChild(shade, -2);
    addChild(m_pPanel, -1);
    title->setColor(kTitleColor);
    addChild(title, 1, kTagTitle);
    addChild(content, 1, kTagContent);
    addChild(countdown, 1, kTagCountdown);
    // The menu spans the window from its corner so the buttons' places are
    // window places and the game's touch walk finds them.
    menu->setPosition(cocos2d::CCPointZero);
    menu->setContentSize(win);
    menu->addChild(first, 0, kTagButton1);
    menu->addChild(second, 1, kTagButton2);
    addChild(menu, 2, kTagMenu);
    first->setPosition(cocos2d::CCPoint(win.width * 0.5f - kButtonSpread, 0));
    second->setPosition(cocos2d::CCPoint(win.width * 0.5f + kButtonSpread, 0));
    layoutPanel();
    return true;
}

void MessageLayer::layoutPanel() {
    using namespace messagelayer_detail;
    if (!m_pPanel) return;
    const cocos2d::CCSize win = cocos2d::CCDirector::sharedDirector()->getWinSize();
    cocos2d::CCLabelTTF* content = dynamic_cast<cocos2d::CCLabelTTF*>(getChildByTag(kTagContent));
    const float contentHeight = content ? std::max(content->getDimensions().height, kContentHeight) : kContentHeight;
    const float height = kPadding + kTitleRow + contentHeight + kCountdownRow + kButtonRow;
    const float bottom = (win.height - height) * 0.5f;
    const float top = bottom + height;
    const float cx = win.width * 0.5f;
    m_pPanel->setContentSize(cocos2d::CCSize(kPanelWidth, height));
    m_pPanel->setPosition(cocos2d::CCPoint(cx - kPanelWidth * 0.5f, bottom));
    if (cocos2d::CCNode* title = getChildByTag(kTagTitle))
        title->setPosition(cocos2d::CCPoint(cx, top - kPadding * 0.5f - kTitleRow * 0.5f));
    if (content) {
        content->setAnchorPoint(cocos2d::CCPoint(0.5f, 1.0f));
        content->setPosition(cocos2d::CCPoint(cx, top - kPadding * 0.5f - kTitleRow));
    }
    if (cocos2d::CCNode* countdown = getChildByTag(kTagCountdown))
        countdown->setPosition(cocos2d::CCPoint(cx, bottom + kButtonRow + kCountdownRow * 0.5f));
    const float buttonY = bottom + kButtonRow * 0.5f;
    for (int tag : {static_cast<int>(kTagButton1), static_cast<int>(kTagButton2)}) {
        cocos2d::CCNode* button = findPart(tag);
        if (button) button->setPosition(cocos2d::CCPoint(button->getPositionX(), buttonY));
    }
}

bool MessageLayer::initBaseController() {
    m_pMenu = dynamic_cast<cocos2d::CCMenu*>(findPart(kTagMenu));
    if (!m_pMenu) {
        cocos2d::CCLog("MessageLayer initBaseController failed : cannot find menu by tag[%d]", kTagMenu);
        return false;
    }
    cocos2d::CCNode* content = findPart(kTagContent);
    if (!content) {
        cocos2d::CCLog("MessageLayer initBaseController failed : cannot find pContent by tag[%d]", kTagContent);
        return false;
    }
    // A label with a fixed height is laid out at that height whatever it shows.
    cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(content);
    float height = content->getContentSize().height;
    if (label && label->getDimensions().height > 0) height = label->getDimensions().height;
    m_nBaseHeight = static_cast<int>(height);
    return true;
}

bool MessageLayer::init(const char* text, unsigned int mask, const char* title) {
    using namespace messagelayer_detail;
    if (!initBaseController()) return false;
    registerTouch();
    setKeypadEnabled(true);
    if (text) setLblText(kTagContent, text);
    if (title && title[0]) setLblText(kTagTitle, title);
    if (mask & kResultFirst) setDefaultCallback(1);
    if (mask & kResultSecond) setDefaultCallback(2);

    cocos2d::CCLabelTTF* countdown = dynamic_cast<cocos2d::CCLabelTTF*>(findPart(kTagCountdown));
    m_pCountdownLabel = countdown;
    if (m_pCountdownLabel) m_pCountdownLabel->setVisible(false);

    setBtnVisible(kTagButton1, (mask & kResultFirst) != 0);
    setBtnVisible(kTagButton2, (mask & kResultSecond) != 0);
    if ((mask & (kResultFirst | kResultSecond)) != (kResultFirst | kResultSecond)) {
        if (mask & kResultFirst) removeBtn(kTagButton2);
        if (mask & kResultSecond) removeBtn(kTagButton1);
        // Centres what is left on the button row.
        m_pMenu->alignItemsHorizontally();
        const cocos2d::CCSize win = cocos2d::CCDirector::sharedDirector()->getWinSize();
        cocos2d::CCArray* items = m_pMenu->getChildren();
        for (unsigned int i = 0; items && i < items->count(); ++i) {
            cocos2d::CCNode* item = static_cast<cocos2d::CCNode*>(items->objectAtIndex(i));
            item->setPosition(cocos2d::CCPoint(item->getPositionX() + win.width * 0.5f, item->getPositionY()));
        }
        layoutPanel();
    }
    return true;
}

void MessageLayer::setLblText(int tag, const char* text) {
    cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(findPart(tag));
    if (!label) return;
    const cocos2d::CCSize remembered = label->getDimensions();
    label->setString(text);
    int w = 0;
    int h = 0;
    // Measured at the label's own width, as it wraps there.
    if (text && cocos2d::CCImage::getTextDrawSize(w, h, text, static_cast<int>(remembered.width),
                                                  label->getFontName(), static_cast<int>(label->getFontSize())) &&
        m_nBaseHeight < h && remembered.height > 0) {
        label->setDimensions(cocos2d::CCSize(remembered.width, static_cast<float>(h)));
    }
    layoutPanel();
}

MessageLayer* MessageLayer::setBtnText(unsigned int type, const char* caption, float seconds, const char* autoText) {
    cocos2d::CCMenuItemLabel* button =
        dynamic_cast<cocos2d::CCMenuItemLabel*>(findPart(messagelayer_detail::TagOfType(type)));
    if (button && caption) button->setString(caption);
    if (seconds > 0.0f) {
        if (m_fCountdown <= 0.0f) scheduleUpdate();
        m_uAutoType = type;
        m_fCountdown = seconds;
        m_strAutoText = autoText ? autoText : (caption ? caption : "");
        if (m_pCountdownLabel) m_pCountdownLabel->setVisible(true);
    }
    return this;
}

MessageLayer* MessageLayer::setMessageCallback(cocos2d::CCObject* target, SEL_MessageCallback callback) {
    if (target) target->retain();
    if (m_pCallbackTarget) m_pCallbackTarget->release();
    m_pCallbackTarget = target;
    m_pfnCallback = callback;
    return this;
}

void MessageLayer::setDefaultCallback(unsigned int type) {
    m_uBackKeyResult = type;
    cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(findPart(messagelayer_detail::TagOfType(type)));
    if (button) button->setTarget(this, menu_selector(MessageLayer::defaultCallback));
}

void MessageLayer::defaultCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    unsigned int value = (node && node->getTag() == kTagButton1) ? kResultFirst : kResultSecond;
    // The "do not ask again" switch is a later control; a visible one that is
    // off adds its bit.
    onCloseMessageBox(value);
}

void MessageLayer::onCloseMessageBox(unsigned int value) {
    // Held until the end: a callback may drop the scene that holds the box.
    retain();
    if (m_CloseDelegate) {
        KDX::Delegate<void(unsigned int)> closing = m_CloseDelegate;
        closing(value);
        m_CloseDelegate = KDX::Delegate<void(unsigned int)>();
    }
    cocos2d::CCObject* target = m_pCallbackTarget;
    SEL_MessageCallback callback = m_pfnCallback;
    m_pCallbackTarget = nullptr;
    m_pfnCallback = nullptr;
    if (target && callback) (target->*callback)(value);
    if (target) target->release();
    unscheduleUpdate();
    unregisterTouch();
    callbackVisibleFalse();
    release();
}

void MessageLayer::update(float dt) {
    m_fCountdown -= dt;
    if (m_fCountdown <= 0.0f) {
        onCloseMessageBox(m_uAutoType | kResultAutoPressed);
        return;
    }
    if (!m_pCountdownLabel) return;
    kdx_singlebyte::XString seconds;
    seconds.Format("%ds", static_cast<int>(m_fCountdown + 0.75f));
    kdx_singlebyte::XString line;
    line.Format(__language_translate_format_utf8("%s 后将自动%s"), seconds.c_str(), m_strAutoText.c_str());
    m_pCountdownLabel->setString(line.c_str());
}

void MessageLayer::callbackVisibleFalse() {
    removeFromParentAndCleanup(true);
}

void MessageLayer::keyBackClicked() {
    onCloseMessageBox(m_uBackKeyResult);
}

void MessageLayer::setBtnVisible(int tag, bool visible) {
    if (cocos2d::CCMenuItemLabel* button = dynamic_cast<cocos2d::CCMenuItemLabel*>(findPart(tag)))
        button->setVisible(visible);
}

void MessageLayer::removeBtn(int tag) {
    if (cocos2d::CCMenuItemLabel* button = dynamic_cast<cocos2d::CCMenuItemLabel*>(findPart(tag)))
        button->removeFromParentAndCleanup(true);
}

cocos2d::CCNode* MessageLayer::findPart(int tag) {
    return messagelayer_detail::FindByTag(this, tag);
}

void MessageLayer::registerTouch() {
    if (m_bTouchRegistered) return;
    cocos2d::CCTouchDispatcher* touches = cocos2d::CCDirector::sharedDirector()->getTouchDispatcher();
    if (!touches) return;
    touches->addTargetedDelegate(this, kTouchPriority, true);
    m_bTouchRegistered = true;
}

void MessageLayer::unregisterTouch() {
    if (!m_bTouchRegistered) return;
    m_bTouchRegistered = false;
    if (!cocos2d::CCDirector::hasSharedDirector()) return;
    if (cocos2d::CCTouchDispatcher* touches = cocos2d::CCDirector::sharedDirector()->getTouchDispatcher())
        touches->removeDelegate(this);
}

bool MessageLayer::ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) {
    m_bMenuTracksTouch = m_pMenu && m_pMenu->ccTouchBegan(touch, event);
    // The box is modal: nothing beneath it gets the touch.
    return true;
}

void MessageLayer::ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) {
    if (m_bMenuTracksTouch && m_pMenu) m_pMenu->ccTouchMoved(touch, event);
}

void MessageLayer::ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) {
    bool tracked = m_bMenuTracksTouch;
    m_bMenuTracksTouch = false;
    if (tracked && m_pMenu) m_pMenu->ccTouchEnded(touch, event);
}

void MessageLayer::ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) {
    bool tracked = m_bMenuTracksTouch;
    m_bMenuTracksTouch = false;
    if (tracked && m_pMenu) m_pMenu->ccTouchCancelled(touch, event);
}

unsigned int MessageLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int code, cocos2d::CCTouch*) {
    if (code & cocos2d::kCCTouchEventKeyBack) {
        keyBackClicked();
        return code;
    }
    // Modal: whatever the buttons did not take stops here.
    return code;
}

void MessageLayer::onExit() {
    // A box that leaves with its scene must not stay in the touch dispatcher,
    // which holds a reference to it.
    unregisterTouch();
    unscheduleUpdate();
    cocos2d::CCLayer::onExit();
}

}  // namespace Tessarine
