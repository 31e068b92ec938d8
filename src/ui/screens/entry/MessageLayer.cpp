/*
 * Shows modal message boxes with up to two buttons, an optional switch and an optional countdown,
 * and reports one answer. A box is built either from a layout file or, by createPlain, from colour
 * layers and labels in code; both then go through init, which finds the parts by tag, so the parts
 * must exist before it runs. Buttons, the back key and the countdown all end in onCloseMessageBox,
 * which tells the delegate and the callback and then removes the box. A box that merely leaves
 * with its scene cleans up in onExit and reports nothing. The value box adds an icon with an
 * amount and can store the switch's state in the profile.
 */
#include "ui/screens/entry/MessageLayer.h"

#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFreeType2.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCMenu.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

namespace messagelayer_detail {

// The layout's background child of a label.
const int kLabelBackgroundTag = -3;
// Icon kinds beyond the last entry of the icon list.
const unsigned int kFirstInvalidIcon = 23;
// The switch's button type: any type that is neither button addresses it.
const unsigned int kSwitchType = 64;

// Types 1 and 2 are the buttons; everything else, 0 included, falls through to the switch. The
// types of the buttons also serve as answer bits, since setDefaultCallback and update pass them on
// to onCloseMessageBox.
int TagOfType(unsigned int type) {
    if (type == 1) return Tessarine::MessageLayer::kTagButton1;
    if (type == 2) return Tessarine::MessageLayer::kTagButton2;
    return Tessarine::MessageLayer::kTagSwitch;
}

// The plain box: a shade over the window, a framed panel, light text, a gold
// first and a grey second button; sizes as the laid-out box has them.
const cocos2d::ccColor4B kPlainShade = {0, 0, 0, 150};
const cocos2d::ccColor4B kPlainFrame = {190, 150, 90, 255};
const cocos2d::ccColor4B kPlainPanel = {44, 34, 60, 255};
const cocos2d::ccColor4B kPlainFirstButton = {214, 168, 74, 255};
const cocos2d::ccColor4B kPlainSecondButton = {104, 100, 110, 255};
const cocos2d::ccColor3B kPlainText = {245, 240, 230};
const cocos2d::ccColor3B kPlainTitle = {255, 222, 140};
const cocos2d::ccColor3B kPlainFirstCaption = {60, 34, 8};
const cocos2d::ccColor3B kPlainSecondCaption = {245, 240, 230};
const float kPlainTextWidth = 640.0f;
// Leaves (720 - 640) / 2 = 40 on each side of the text.
const float kPlainPanelWidth = 720.0f;
const float kPlainMargin = 32.0f;
const float kPlainFrameWidth = 3.0f;
const float kPlainGap = 20.0f;
const float kPlainButtonWidth = 200.0f;
const float kPlainButtonHeight = 56.0f;
// Distance of each button from the menu's centre: the two stand 260 apart, so with a width of 200
// there is a gap of 60 between them.
const float kPlainButtonOffset = 130.0f;
const float kPlainTextSize = 24.0f;
const float kPlainTitleSize = 28.0f;
const float kPlainCaptionSize = 24.0f;
const int kPlainBoxZOrder = 9000;

// A height of 0 in dimensions lets the label take the height of its text, which buildPlainParts
// measures afterwards. Null text becomes empty; null comes back when no label can be made.
Tessarine::CTTFLabel* PlainLabel(const char* text, float size, const cocos2d::CCSize& dimensions,
                                 const cocos2d::ccColor3B& color) {
    Tessarine::CTTFLabel* label =
        Tessarine::CTTFLabel::create(text ? text : "", cocos2d::FreeType2::kDefaultFontName, size);
    if (!label) return nullptr;
    label->setHorizontalAlignment(cocos2d::kCCTextAlignmentCenter);
    label->setVerticalAlignment(cocos2d::kCCVerticalTextAlignmentCenter);
    label->setDimensions(dimensions);
    label->setColor(color);
    label->layoutColor = color;
    return label;
}

// The caption's box is as large as the button, so its centred alignment puts the text in the
// middle of the face. Null when the label fails; buildPlainParts then leaves that button out.
Tessarine::CMenuTTFLabel* PlainButton(int tag, const char* caption, const cocos2d::ccColor4B& face,
                                      const cocos2d::ccColor3B& captionColor, float x) {
    const cocos2d::CCSize size(kPlainButtonWidth, kPlainButtonHeight);
    Tessarine::CTTFLabel* label = PlainLabel(caption, kPlainCaptionSize, size, captionColor);
    if (!label) return nullptr;
    Tessarine::CMenuTTFLabel* button = Tessarine::CMenuTTFLabel::create(label);
    button->setTag(tag);
    button->setPosition(cocos2d::CCPoint(x, 0.0f));
    // Not the layout's background tag: nothing greys or tints this face.
    button->addChild(cocos2d::CCLayerColor::create(face, size.width, size.height), -1);
    return button;
}

// The answer of a box that can only end the game.
void EndTheGame(unsigned int) {
    // Asks first, because sharedDirector would create a director just to end it.
    if (cocos2d::CCDirector::hasSharedDirector()) cocos2d::CCDirector::sharedDirector()->end();
}

}  // namespace messagelayer_detail

namespace Tessarine {

const char* const MessageLayer::kLayoutPath = "ui/config/ui_config_message.xml";
const char* const MessageWithValueLayer::kLayoutPath = "ui/config/ui_config_message_with_gold.xml";

// A countdown at or below zero means none is running; setBtnText relies on that to decide whether
// update still has to be scheduled. The part pointers stay null until init looks them up.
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
      m_bTouchRegistered(false),
      m_pPressedItem(nullptr) {}

MessageLayer::~MessageLayer() {
    // Both references are normally gone by now: the target's when the box closes, the pressed
    // item's in onExit. This covers a box destroyed without either.
    if (m_pCallbackTarget) m_pCallbackTarget->release();
    if (m_pPressedItem) m_pPressedItem->release();
}

// Null when no scene runs or the layout cannot be built. The scene owns the box, so a caller must
// not keep the pointer beyond the box's closing.
MessageLayer* MessageLayer::create(const char* text, unsigned int mask, const char* title) {
    cocos2d::CCScene* scene = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    // A box on no scene could never be seen nor answered.
    if (!scene) {
        cocos2d::CCLog("MessageLayer::create faild: no running scene for [%s]", text ? text : "");
        return nullptr;
    }
    MessageLayer* box =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<MessageLayer>(kLayoutPath, scene);
    if (!box) return nullptr;
    box->init(text, mask, title);
    box->setVisible(true);
    cocos2d::CCLog("MessageLayer: %s", text ? text : "");
    return box;
}

// Needs no layout file. A null parent means the running scene; with a parent given, the box can be
// built before any scene runs.
MessageLayer* MessageLayer::createPlain(const char* text, unsigned int mask, const char* title,
                                        cocos2d::CCNode* parent) {
    if (!parent) parent = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    if (!parent) {
        cocos2d::CCLog("MessageLayer::createPlain faild: no running scene for [%s]", text ? text : "");
        return nullptr;
    }
    MessageLayer* box = new MessageLayer();
    const cocos2d::CCSize win = cocos2d::CCDirector::sharedDirector()->getWinSize();
    if (!box->initWithColor(messagelayer_detail::kPlainShade, win.width, win.height)) {
        cocos2d::CCReleaseFailedInit(box);
        return nullptr;
    }
    box->autorelease();
    // Must come before init, which looks up the menu and the content by tag and gives up without
    // them.
    box->buildPlainParts(text, title);
    // The parent's reference keeps the box alive once the autorelease pool drops its own.
    parent->addChild(box, messagelayer_detail::kPlainBoxZOrder, kBoxTag);
    box->init(text, mask, title);
    box->setVisible(true);
    cocos2d::CCLog("MessageLayer: %s", text ? text : "");
    return box;
}

// Stacks margin, title, text, buttons and margin, and centres the panel in the window. With a
// title 28 high and text 60 high the panel is 32 + 48 + 60 + 20 + 56 + 32 = 248; in a window 640
// high it spans 196 to 444.
void MessageLayer::buildPlainParts(const char* text, const char* title) {
    using namespace messagelayer_detail;
    const cocos2d::CCSize win = cocos2d::CCDirector::sharedDirector()->getWinSize();
    const bool bundleFont = cocos2d::FreeType2::sharedFreeType2()->hasDefaultFont();

    // Width fixed, height that of the text.
    CTTFLabel* titleLabel = nullptr;
    if (title && title[0]) {
        titleLabel = PlainLabel(title, kPlainTitleSize, cocos2d::CCSize(kPlainTextWidth, 0.0f), kPlainTitle);
        if (titleLabel) titleLabel->setTag(kTagTitle);
    }
    CTTFLabel* content = PlainLabel(text, kPlainTextSize, cocos2d::CCSize(kPlainTextWidth, 0.0f), kPlainText);
    if (!content) return;
    content->setTag(kTagContent);

    // The gap counts only with a title, so a box without one starts its text right below the
    // margin.
    const float titleHeight = titleLabel ? titleLabel->getContentSize().height + kPlainGap : 0.0f;
    const float panelHeight = kPlainMargin + titleHeight + content->getContentSize().height + kPlainGap +
                              kPlainButtonHeight + kPlainMargin;
    const float left = (win.width - kPlainPanelWidth) / 2.0f;
    const float bottom = (win.height - panelHeight) / 2.0f;
    const float top = bottom + panelHeight;

    // Larger than the panel by 3 on each side. Both have z-order 0, so the order of adding
    // decides: the panel comes second and covers all but the rim.
    cocos2d::CCLayerColor* frame = cocos2d::CCLayerColor::create(
        kPlainFrame, kPlainPanelWidth + 2.0f * kPlainFrameWidth, panelHeight + 2.0f * kPlainFrameWidth);
    frame->setPosition(cocos2d::CCPoint(left - kPlainFrameWidth, bottom - kPlainFrameWidth));
    // Above the shade, which is the box's own colour.
    addChild(frame, 0);
    cocos2d::CCLayerColor* panel = cocos2d::CCLayerColor::create(kPlainPanel, kPlainPanelWidth, panelHeight);
    panel->setPosition(cocos2d::CCPoint(left, bottom));
    addChild(panel, 0);

    if (titleLabel) {
        titleLabel->setAnchorPoint(cocos2d::CCPoint(0.5f, 1.0f));
        titleLabel->setPosition(cocos2d::CCPoint(win.width / 2.0f, top - kPlainMargin));
        addChild(titleLabel, 2, kTagTitle);
    }
    // Anchored at the top middle, so the text hangs down from its position. In the example its top
    // is at 444 - 32 - 48 = 364 and its bottom at 304, 20 above the buttons.
    content->setAnchorPoint(cocos2d::CCPoint(0.5f, 1.0f));
    content->setPosition(cocos2d::CCPoint(win.width / 2.0f, top - kPlainMargin - titleHeight));
    addChild(content, 1, kTagContent);

    // Captions as the laid-out box has them, in ASCII when the bundle's font
    // is gone (the built-in font draws nothing else).
    cocos2d::CCMenu* menu = cocos2d::CCMenu::create();
    // The menu sits at the middle of the button row and the buttons are placed relative to it. In
    // the example that is 196 + 32 + 28 = 256, which puts the buttons' top edge at 284.
    menu->setPosition(cocos2d::CCPoint(win.width / 2.0f, bottom + kPlainMargin + kPlainButtonHeight / 2.0f));
    if (CMenuTTFLabel* first = PlainButton(kTagButton1, bundleFont ? __language_translate_utf8("确定") : "OK",
                                           kPlainFirstButton, kPlainFirstCaption, -kPlainButtonOffset))
        menu->addChild(first);
    if (CMenuTTFLabel* second =
            PlainButton(kTagButton2, bundleFont ? __language_translate_utf8("取消") : "Cancel",
                        kPlainSecondButton, kPlainSecondCaption, kPlainButtonOffset))
        menu->addChild(second);
    addChild(menu, 3, kTagMenu);
}

// Uses the plain box, as the damaged file may be the very layout a normal box needs. Without the
// bundle's font the words are ASCII, which the built-in font can draw.
MessageLayer* MessageLayer::createForDamagedFile(const char* file, cocos2d::CCNode* parent) {
    const char* name = file ? file : "";
    cocos2d::CCLog("MessageLayer: the bundle's file %s is missing or damaged", name);
    kdx_singlebyte::XString text;
    kdx_singlebyte::XString title;
    kdx_singlebyte::XString quit;
    if (cocos2d::FreeType2::sharedFreeType2()->hasDefaultFont()) {
        text = __language_translate_utf8("游戏文件缺失或已损坏，无法继续：");
        title = __language_translate_utf8("错误");
        quit = __language_translate_utf8("退出游戏");
    } else {
        text = "A game file is missing or damaged:";
        title = "Error";
        quit = "Quit";
    }
    text += "\n";
    text += name;
    // With only the first bit, init removes the second button and gives the back key the first
    // button's answer, so either way out reaches EndTheGame.
    MessageLayer* box = createPlain(text.c_str(), kResultFirst, title.c_str(), parent);
    if (!box) return nullptr;
    box->setBtnText(1, quit.c_str());
    box->m_CloseDelegate = KDX::Delegate<void(unsigned int)>(&messagelayer_detail::EndTheGame);
    return box;
}

// For a caller that has no scene to put the box on. Null when either the scene or the box cannot
// be made.
cocos2d::CCScene* MessageLayer::createDamagedFileScene(const char* file) {
    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    if (!scene) return nullptr;
    // The game's touch walk goes on into the box.
    scene->setTouchFlags(cocos2d::kCCNodeTouchChild | cocos2d::kCCNodeTouchPassOn);
    if (!createForDamagedFile(file, scene)) return nullptr;
    return scene;
}

// Menu and content are required; title, switch and countdown label may be missing.
bool MessageLayer::initBaseController() {
    m_pMenu = dynamic_cast<cocos2d::CCMenu*>(findPart(kTagMenu));
    if (!m_pMenu) {
        cocos2d::CCLog("MessageLayer initBaseController failed : cannot find menu by tag[%d]", kTagMenu);
        return false;
    }
    cocos2d::CCNode* content = findPart(kTagContent);
    if (!content) {
        cocos2d::CCLog("MessageLayer initBaseController failed : cannot find pContent by tag[%d]",
                       kTagContent);
        return false;
    }
    // Taken before init sets the text, as setLblText enlarges a label only when its text is higher
    // than this.
    m_nBaseHeight = _kdxTruncToInt32(content->getContentSize().height);
    return true;
}

// Runs once the parts exist. When a required part is missing it returns before touch and keypad
// are hooked up.
bool MessageLayer::init(const char* text, unsigned int mask, const char* title) {
    if (!initBaseController()) return false;
    registerTouch();
    setTouchFlags(kBoxTouchFlags);
    setKeypadEnabled(true);

    if (text) setLblText(kTagContent, text);
    if (title && title[0]) setLblText(kTagTitle, title);
    // The later call wins the back key: with both bits it answers as the second button, with one
    // bit as the only button there is.
    if (mask & kResultFirst) setDefaultCallback(1);
    if (mask & kResultSecond) setDefaultCallback(2);

    if (CheckBoxButton* check = dynamic_cast<CheckBoxButton*>(findPart(kTagSwitch)))
        check->activateBtn(true, false, false);

    // Hidden until setBtnText starts a countdown, so that call has to come after init.
    m_pCountdownLabel = dynamic_cast<CTTFLabel*>(findPart(kTagCountdown));
    if (m_pCountdownLabel) m_pCountdownLabel->setVisible(false);

    setBtnVisible(kTagButton1, (mask & kResultFirst) != 0);
    setBtnVisible(kTagButton2, (mask & kResultSecond) != 0);
    // One bit alone removes the other button for good. With neither bit both stay in the menu,
    // hidden.
    if ((mask & (kResultFirst | kResultSecond)) != (kResultFirst | kResultSecond)) {
        if (mask & kResultFirst) removeBtn(kTagButton2);
        if (mask & kResultSecond) removeBtn(kTagButton1);
        // Centres what is left.
        m_pMenu->alignItemsHorizontally();
    }
    return true;
}

// A box without a label of this tag ignores the call.
void MessageLayer::setLblText(int tag, const char* text) {
    CTTFLabel* label = dynamic_cast<CTTFLabel*>(findPart(tag));
    if (!label) return;
    // Read before setString, which may change the size; the background is adjusted from the old
    // size to the new one.
    const cocos2d::CCSize remembered = label->getContentSize();
    label->setString(text);
    int width = 0;
    int height = 0;
    // Lines split at line ends only: the box grows for the lines it is given.
    if (!cocos2d::CCImage::getTextDrawSize(width, height, text, 0, label->getFontName(),
                                           _kdxTruncToInt32(label->getFontSize())))
        return;
    // With a base height of 80, text 60 high leaves the label as it is, while text 120 high makes
    // it 120 high at its old width.
    if (m_nBaseHeight >= height) return;
    label->setDimensions(cocos2d::CCSize(remembered.width, static_cast<float>(height)));
    NodeUtil::updateBgImageSize(label, remembered, messagelayer_detail::kLabelBackgroundTag);
}

// A null caption keeps the present one. A positive time starts the countdown or replaces a running
// one along with its type; LoginScene passes type 1 and 30 seconds. Without autoText the countdown
// line uses the caption. Returns the box so that calls can be chained.
MessageLayer* MessageLayer::setBtnText(unsigned int type, const char* caption, float seconds,
                                       const char* autoText) {
    CMenuTTFLabel* button = dynamic_cast<CMenuTTFLabel*>(findPart(messagelayer_detail::TagOfType(type)));
    if (button && caption) button->setString(caption);
    if (seconds > 0.0f) {
        // Above zero, update is already scheduled and only the values change.
        if (m_fCountdown <= 0.0f) scheduleUpdate();
        m_uAutoType = type;
        m_fCountdown = seconds;
        m_strAutoText = autoText ? autoText : (caption ? caption : "");
        if (m_pCountdownLabel) m_pCountdownLabel->setVisible(true);
    }
    return this;
}

MessageLayer* MessageLayer::setMessageCallback(cocos2d::CCObject* target, SEL_MessageCallback callback) {
    // Retained before the old target is released, so passing the same target again cannot destroy
    // it in between. A null target just drops the old one.
    if (target) target->retain();
    if (m_pCallbackTarget) m_pCallbackTarget->release();
    m_pCallbackTarget = target;
    m_pfnCallback = callback;
    return this;
}

// Also makes this type the back key's answer, so the order of calls matters.
void MessageLayer::setDefaultCallback(unsigned int type) {
    m_uBackKeyResult = type;
    cocos2d::CCMenuItem* button =
        dynamic_cast<cocos2d::CCMenuItem*>(findPart(messagelayer_detail::TagOfType(type)));
    if (button) button->setTarget(this, menu_selector(MessageLayer::defaultCallback));
}

// Any sender but the first button, even null, counts as the second. A visible switch that is not
// checked adds kResultSwitchOff to the answer.
void MessageLayer::defaultCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    unsigned int value = (node && node->getTag() == kTagButton1) ? kResultFirst : kResultSecond;
    CheckBoxButton* check = dynamic_cast<CheckBoxButton*>(findPart(kTagSwitch));
    if (check && check->isVisible() && !check->getChecked()) value |= kResultSwitchOff;
    onCloseMessageBox(value);
}

// Order matters: the delegate hears first, then the target, and only then is the box taken down.
void MessageLayer::onCloseMessageBox(unsigned int value) {
    // Held until the end: a callback may drop the scene that holds the box.
    retain();
    if (m_CloseDelegate) {
        // Copied and cleared before the call, so a handler that closes the box again does not run
        // a second time.
        KDX::Delegate<void(unsigned int)> closing = m_CloseDelegate;
        m_CloseDelegate = KDX::Delegate<void(unsigned int)>();
        closing(value);
    }
    // Taken off the box first, so a callback that closes the box again
    // reports nothing twice.
    cocos2d::CCObject* target = m_pCallbackTarget;
    SEL_MessageCallback callback = m_pfnCallback;
    m_pCallbackTarget = nullptr;
    m_pfnCallback = nullptr;
    if (target && callback) (target->*callback)(value);
    // Gives back the reference setMessageCallback took; the member was cleared above, so the
    // destructor does not release it again.
    if (target) target->release();
    unscheduleUpdate();
    m_fCountdown = -1.0f;
    unregisterTouch();
    callbackVisibleFalse();
    // May destroy the box, so nothing may touch a member after this.
    release();
}

void MessageLayer::update(float dt) {
    m_fCountdown -= dt;
    if (m_fCountdown <= 0.0f) {
        // Closing may have destroyed the box, hence the immediate return.
        onCloseMessageBox(m_uAutoType | kResultAutoPressed);
        return;
    }
    if (!m_pCountdownLabel) return;
    kdx_singlebyte::XString seconds;
    // The cast cuts off the fraction, so the display changes a quarter second above each whole
    // number: 29.3 + 0.75 = 30.05 shows 30, while 29.2 + 0.75 = 29.95 shows 29.
    seconds.Format("%ds", static_cast<int>(m_fCountdown + 0.75f));
    kdx_singlebyte::XString line;
    // A translation has to keep both %s in this order: the seconds, then the action's name.
    line.Format(__language_translate_format_utf8("%s 后将自动%s"), seconds.c_str(), m_strAutoText.c_str());
    m_pCountdownLabel->setString(line.c_str());
}

void MessageLayer::callbackVisibleFalse() {
    removeFromParentAndCleanup(true);
}

// Does not look at the switch, so this answer carries no kResultSwitchOff; the countdown's does
// not either.
void MessageLayer::keyBackClicked() {
    onCloseMessageBox(m_uBackKeyResult);
}

void MessageLayer::setBtnVisible(int tag, bool visible) {
    if (CMenuTTFLabel* button = dynamic_cast<CMenuTTFLabel*>(findPart(tag))) button->setVisible(visible);
}

void MessageLayer::removeBtn(int tag) {
    if (CMenuTTFLabel* button = dynamic_cast<CMenuTTFLabel*>(findPart(tag)))
        button->removeFromParentAndCleanup(true);
}

// Searches below the direct children too, as the buttons hang under the menu and not under the
// box.
cocos2d::CCNode* MessageLayer::findPart(int tag) {
    return NodeUtil::getDeepChildByTag(this, tag);
}

void MessageLayer::registerTouch() {
    if (m_bTouchRegistered) return;
    cocos2d::CCTouchDispatcher* touches = cocos2d::CCDirector::sharedDirector()->getTouchDispatcher();
    if (!touches) return;
    // The last argument makes the dispatcher swallow claimed touches, so delegates of lower
    // precedence do not see them.
    touches->addTargetedDelegate(this, kTouchPriority, true);
    m_bTouchRegistered = true;
}

// Does nothing when not registered, so closing and onExit can both call it. The director is
// checked first so that a late exit does not create a new one.
void MessageLayer::unregisterTouch() {
    if (!m_bTouchRegistered) return;
    m_bTouchRegistered = false;
    if (!cocos2d::CCDirector::hasSharedDirector()) return;
    if (cocos2d::CCTouchDispatcher* touches = cocos2d::CCDirector::sharedDirector()->getTouchDispatcher())
        touches->removeDelegate(this);
}

bool MessageLayer::ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) {
    // The box swallows every touch, so the menu gets its share only by being called from here.
    // CCMenu expects later events only for a touch it accepted, hence the flag.
    m_bMenuTracksTouch = m_pMenu && m_pMenu->ccTouchBegan(touch, event);
    // The box is modal: nothing beneath it gets the touch.
    return true;
}

void MessageLayer::ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) {
    if (m_bMenuTracksTouch && m_pMenu) m_pMenu->ccTouchMoved(touch, event);
}

void MessageLayer::ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) {
    // Copied and reset before forwarding, as the button activated there may close the box.
    const bool tracked = m_bMenuTracksTouch;
    m_bMenuTracksTouch = false;
    if (tracked && m_pMenu) m_pMenu->ccTouchEnded(touch, event);
}

void MessageLayer::ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) {
    const bool tracked = m_bMenuTracksTouch;
    m_bMenuTracksTouch = false;
    if (tracked && m_pMenu) m_pMenu->ccTouchCancelled(touch, event);
}

// Hidden and disabled items are skipped, so one lying beneath them can still be hit. The point is
// tested in the item's own space, from 0, 0 to its content size.
cocos2d::CCMenuItem* MessageLayer::menuItemAt(const cocos2d::CCPoint& world) {
    if (!m_pMenu || !m_pMenu->isVisible()) return nullptr;
    cocos2d::CCArray* items = m_pMenu->getChildren();
    if (!items) return nullptr;
    // Topmost first, as the menu itself picks.
    for (int i = static_cast<int>(items->count()) - 1; i >= 0; --i) {
        cocos2d::CCMenuItem* item =
            dynamic_cast<cocos2d::CCMenuItem*>(items->objectAtIndex(static_cast<unsigned int>(i)));
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const cocos2d::CCPoint local = item->convertToNodeSpace(world);
        const cocos2d::CCSize& size = item->getContentSize();
        if (cocos2d::CCRect(0, 0, size.width, size.height).containsPoint(local)) return item;
    }
    return nullptr;
}

// Tells the pressed item that the touch has left and gives back the reference taken at the press.
// The member is cleared first, so a nested call finds nothing left to release.
void MessageLayer::releasePressedItem(const cocos2d::CCPoint& world, cocos2d::CCTouch* touch) {
    cocos2d::CCMenuItem* item = m_pPressedItem;
    if (!item) return;
    m_pPressedItem = nullptr;
    item->rnOnNativeTouchEvent(item->convertToNodeSpace(world), cocos2d::kCCTouchEventLeave, touch);
    item->release();
}

// The second way touches arrive, through the scene's walk over its children; key events go to the
// base class. Leave goes to the pressed item wherever the point is, other codes to the item under
// the point.
unsigned int MessageLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int code,
                                                cocos2d::CCTouch* touch) {
    if (code & cocos2d::kCCTouchEventKeys) return CommonLayer::rnOnNativeTouchEvent(point, code, touch);
    // Held: a button may close the box.
    retain();
    const cocos2d::CCPoint world = convertToWorldSpace(point);
    if (code == cocos2d::kCCTouchEventLeave) {
        releasePressedItem(world, touch);
    } else if (cocos2d::CCMenuItem* item = menuItemAt(world)) {
        // Holds the item during the call below, whose handler may remove the box and its menu.
        item->retain();
        if (code == cocos2d::kCCTouchEventPress && item != m_pPressedItem) {
            releasePressedItem(world, touch);
            // A second reference, for the member: it lasts until a leave, a press on another item,
            // or onExit.
            item->retain();
            m_pPressedItem = item;
        }
        item->rnOnNativeTouchEvent(item->convertToNodeSpace(world), code, touch);
        item->release();
    }
    // Worked out before release, which may destroy the box. Only the codes among the box's own
    // touch flags are reported as taken.
    const unsigned int taken = code & getTouchFlags();
    release();
    return taken;
}

void MessageLayer::onExit() {
    // A box that leaves with its scene must not stay in the touch dispatcher,
    // which holds a reference to it, nor keep counting down.
    unregisterTouch();
    unscheduleUpdate();
    // Released without a leave event, since the box is on its way out.
    if (m_pPressedItem) {
        m_pPressedItem->release();
        m_pPressedItem = nullptr;
    }
    CommonLayer::onExit();
}

// ---- the value box ----

MessageWithValueLayer* MessageWithValueLayer::create(const kdx_singlebyte::XString& text, ValueIconShow icon,
                                                     unsigned int value, const char* title, bool okOnly) {
    using namespace messagelayer_detail;
    // The cast turns a negative icon into a huge number, so one comparison rejects both ends: 22
    // passes, 23 and -1 do not.
    if (static_cast<unsigned int>(icon) >= kFirstInvalidIcon) {
        cocos2d::CCLog("MessageWithValueLayer::create invalid valueIcon[%d]", static_cast<int>(icon));
        return nullptr;
    }
    cocos2d::CCScene* scene = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    if (!scene) {
        cocos2d::CCLog("MessageWithValueLayer::create faild: no running scene for [%s]", text.c_str());
        return nullptr;
    }
    MessageWithValueLayer* box =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<MessageWithValueLayer>(kLayoutPath, scene);
    if (!box) return nullptr;
    box->init(text.c_str(), okOnly ? kResultFirst : (kResultFirst | kResultSecond), title);
    box->setBtnText(1, __language_translate_utf8("确定"));
    box->setBtnText(2, __language_translate_utf8("取消"));
    // Type 64 is neither button, so TagOfType leads this caption to the switch.
    box->setBtnText(kSwitchType, __language_translate_utf8("不再提醒"));
    box->setValueCtlData(icon, value);
    return box;
}

// Widened before clamping, so a large unsigned amount does not turn negative: 3000000000 becomes
// 2147483647.
void MessageWithValueLayer::setValueCtlData(ValueIconShow icon, unsigned int value) {
    IconValueCtl* control = dynamic_cast<IconValueCtl*>(findPart(kTagValue));
    // Amounts beyond the control's range show as its largest.
    if (control) control->initData(icon, _kdxClampToInt32(static_cast<long long>(value)));
}

// False without an application or a key, and for a stored value that atoi reads as 0. The "1"
// written by rememberAffirmed reads as true.
bool MessageWithValueLayer::isAffirmed(const char* valueKey) {
    AppDelegate* app = sharedAppDelegate();
    return app && valueKey && std::atoi(app->getProfile().FindAttribValueEx(valueKey).c_str()) != 0;
}

// Takes the answer the box reported and stores something only if it carries kResultSwitchOff,
// whichever button was pressed. It never resets a stored "1". The name is written only when
// nameKey is given.
void MessageWithValueLayer::rememberAffirmed(unsigned int answer, const char* valueKey, const char* nameKey,
                                             const char* name) {
    AppDelegate* app = sharedAppDelegate();
    if (!app || !valueKey || !(answer & kResultSwitchOff)) return;
    app->getProfile().AddAttribEx(valueKey) = "1";
    if (nameKey) app->getProfile().AddAttribEx(nameKey) = __language_translate_utf8(name ? name : "");
}

// Passing false leads to kResultSwitchOff in the answer when a button closes the box while the
// switch is visible.
void MessageWithValueLayer::setSwitchCheckState(bool on) {
    CheckBoxButton* check = dynamic_cast<CheckBoxButton*>(findPart(kTagSwitch));
    if (check) check->setChecked(on);
}

// Only logs; the state that counts is read by defaultCallback when a button is pressed.
void MessageWithValueLayer::checkboxCallback(cocos2d::CCObject* sender) {
    CheckBoxButton* check = dynamic_cast<CheckBoxButton*>(sender);
    cocos2d::CCLog("check state=[%d]", check && check->getChecked() ? 1 : 0);
}

// Turns a handler's name into its selector. Unknown names and null go on to the base class.
cocos2d::SEL_MenuHandler MessageWithValueLayer::getMenuSelectorFunc(const char* name) {
    if (name && kdx_singlebyte::XString(name) == "checkboxCallback")
        return menu_selector(MessageWithValueLayer::checkboxCallback);
    return MessageLayer::getMenuSelectorFunc(name);
}

}  // namespace Tessarine
