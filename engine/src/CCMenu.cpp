/*
 * Implements a layer that holds tappable items and turns one touch at a time into a press on one
 * of them. A touch passes through ccTouchBegan, ccTouchMoved and then ccTouchEnded or
 * ccTouchCancelled; m_eState says whether a touch is being followed, and m_pSelectedItem holds a
 * retained reference to the item under it. Whatever ends a press must put m_eState back to
 * waiting, or later touches are refused. The rest builds menus, lays children out around the
 * menu's origin and hands colour and opacity on to them.
 */
#include "cocos2d/CCMenu.h"

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCTouch.h"
#include "cocos2d/CCTouchDispatcher.h"

namespace cocos2d {

namespace ccmenu_detail {
// A pure container for the native walk: takes part as a child and passes
// events on, wants none itself.
const unsigned int kMenuTouchFlags = 0x60000000u;
}  // namespace ccmenu_detail

CCMenu::CCMenu()
    : m_bEnabled(false),
      m_eState(kCCMenuStateWaiting),
      m_pSelectedItem(nullptr),
      m_tColor(ccWHITE),
      m_cOpacity(255) {
    m_uTouchFlags = ccmenu_detail::kMenuTouchFlags;
}

CCMenu::~CCMenu() {
    CC_SAFE_RELEASE_NULL(m_pSelectedItem);
}

CCMenu* CCMenu::create() {
    return createWithArray(nullptr);
}

// The argument list must end with a null pointer, because createWithItems reads on until it meets
// one. With a null first item the rest is not read and the menu starts empty.
CCMenu* CCMenu::create(CCMenuItem* item, ...) {
    va_list args;
    va_start(args, item);
    CCMenu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

CCMenu* CCMenu::createWithArray(CCArray* pArrayOfItems) {
    CCMenu* menu = new CCMenu();
    if (menu->initWithArray(pArrayOfItems)) {
        menu->autorelease();
        return menu;
    }
    CCReleaseFailedInit(menu);
    return nullptr;
}

CCMenu* CCMenu::createWithItem(CCMenuItem* item) {
    return createWithArray(item ? CCArray::createWithObject(item) : nullptr);
}

CCMenu* CCMenu::createWithItems(CCMenuItem* firstItem, va_list args) {
    CCArray* items = nullptr;
    if (firstItem) {
        items = CCArray::createWithObject(firstItem);
        for (CCMenuItem* item = va_arg(args, CCMenuItem*); item; item = va_arg(args, CCMenuItem*))
            items->addObject(item);
    }
    return createWithArray(items);
}

bool CCMenu::init() {
    return initWithArray(nullptr);
}

bool CCMenu::initWithArray(CCArray* pArrayOfItems) {
    if (!CCLayer::init()) return false;
    setTouchPriority(kCCMenuHandlerPriority);
    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);
    m_bEnabled = true;

    const CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    // With the anchor ignored, the position set below places the menu's own origin in the middle
    // of the window, so an item at (0, 0) appears there.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setContentSize(winSize);
    setPosition(CCPoint(winSize.width / 2, winSize.height / 2));

    if (pArrayOfItems) {
        int z = 0;
        CCObject* obj = nullptr;
        CCARRAY_FOREACH(pArrayOfItems, obj) {
            CCMenuItem* item = dynamic_cast<CCMenuItem*>(obj);
            // Skipped objects use up no z value: item, sprite, item gives the two items 0 and 1.
            // Later items lie above earlier ones and are hit first.
            if (!item) continue;
            addChild(item, z);
            ++z;
        }
    }
    m_pSelectedItem = nullptr;
    m_eState = kCCMenuStateWaiting;
    return true;
}

void CCMenu::addChild(CCNode* child, int zOrder, int tag) {
    // Other nodes (backgrounds of a layout) are kept too; only items take touches.
    CCLayer::addChild(child, zOrder, tag);
}

void CCMenu::removeChild(CCNode* child, bool cleanup) {
    // An item that leaves while pressed is no longer tracked.
    if (child && child == m_pSelectedItem) {
        setSelectedItem(nullptr);
        m_eState = kCCMenuStateWaiting;
    }
    CCLayer::removeChild(child, cleanup);
}

void CCMenu::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_pSelectedItem) {
        setSelectedItem(nullptr);
        m_eState = kCCMenuStateWaiting;
    }
    CCLayer::removeAllChildrenWithCleanup(cleanup);
}

// ---- layout ----

void CCMenu::alignItemsVertically() {
    alignItemsVerticallyWithPadding(kDefaultPadding);
}

// Stacks the children downwards, centred on the origin. Heights 40 and 20 with padding 5 give a
// total of 65, so y starts at 32.5 and the centres land at 12.5 and -22.5. Starting from -padding
// cancels the gap counted after the last child. The positions are centres only for children
// anchored in their middle, as CCMenuItem sets up.
void CCMenu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_pChildren, obj) {
        CCNode* child = static_cast<CCNode*>(obj);
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    float y = height / 2.0f;
    CCARRAY_FOREACH(m_pChildren, obj) {
        CCNode* child = static_cast<CCNode*>(obj);
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(CCPoint(0, y - h / 2.0f));
        y -= h + padding;
    }
}

void CCMenu::alignItemsHorizontally() {
    alignItemsHorizontallyWithPadding(kDefaultPadding);
}

// Same scheme from left to right: widths 100 and 60 with padding 10 total 170, so x starts at -85
// and the centres land at -35 and 55.
void CCMenu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_pChildren, obj) {
        CCNode* child = static_cast<CCNode*>(obj);
        width += child->getContentSize().width * child->getScaleX() + padding;
    }
    float x = -width / 2.0f;
    CCARRAY_FOREACH(m_pChildren, obj) {
        CCNode* child = static_cast<CCNode*>(obj);
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(CCPoint(x + w / 2.0f, 0));
        x += w + padding;
    }
}

// ---- engine touch path ----

void CCMenu::registerWithTouchDispatcher() {
    CCDirector* director = CCDirector::sharedDirector();
    // The last argument makes the menu swallow a touch that ccTouchBegan accepts.
    if (CCTouchDispatcher* dispatcher = director->getTouchDispatcher())
        dispatcher->addTargetedDelegate(this, getTouchPriority(), true);
}

void CCMenu::setHandlerPriority(int newPriority) {
    if (newPriority == getTouchPriority()) return;
    // Registering again drops the touch being tracked: its end would never come.
    cancelTracking();
    // Re-registers while running, and is kept for the next onEnter.
    setTouchPriority(newPriority);
}

void CCMenu::setSelectedItem(CCMenuItem* item) {
    if (item == m_pSelectedItem) return;
    // The new reference is taken before the old one is dropped, in case the old item's end would
    // take the new one with it.
    CC_SAFE_RETAIN(item);
    CC_SAFE_RELEASE(m_pSelectedItem);
    m_pSelectedItem = item;
}

CCMenuItem* CCMenu::itemForTouch(CCTouch* touch) {
    if (!touch || !m_pChildren) return nullptr;
    const CCPoint location = touch->getLocation();
    // Topmost first, as the items are drawn.
    CCObject* obj = nullptr;
    CCARRAY_FOREACH_REVERSE(m_pChildren, obj) {
        CCMenuItem* item = dynamic_cast<CCMenuItem*>(obj);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const CCPoint local = item->convertToNodeSpace(location);
        CCRect r = item->rect();
        // rect() is in the parent's coordinates while the touch is now in the item's own, so only
        // the size is kept and the origin moves to zero.
        r.origin = CCPointZero;
        if (r.containsPoint(local)) return item;
    }
    return nullptr;
}

bool CCMenu::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    // Being in the waiting state is required, so a second finger cannot start a press while the
    // first is still followed.
    if (m_eState != kCCMenuStateWaiting || !m_bVisible || !m_bEnabled) return false;
    // A hidden ancestor leaves this node's own visible flag set, hence the walk up the parents.
    for (CCNode* c = m_pParent; c; c = c->getParent())
        if (!c->isVisible()) return false;
    CCMenuItem* item = itemForTouch(touch);
    if (!item) return false;
    setSelectedItem(item);
    m_eState = kCCMenuStateTrackingTouch;
    item->selected();
    return true;
}

// Does no hit test of its own: the item chosen by the last began or moved event is activated, and
// a finger that slid off every item activates nothing.
void CCMenu::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    if (m_eState != kCCMenuStateTrackingTouch) return;
    m_eState = kCCMenuStateWaiting;
    CCMenuItem* item = m_pSelectedItem;
    // The reference passes to the local variable. State and pointer are reset before the handler
    // runs, and no member is used after it, so the handler may start new tracking or drop the
    // menu.
    m_pSelectedItem = nullptr;
    if (item) {
        item->unselected();
        item->activate();
        item->release();
    }
}

void CCMenu::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    cancelTracking();
}

// Ends a press without activating the item; does nothing when no touch is followed.
void CCMenu::cancelTracking() {
    if (m_eState != kCCMenuStateTrackingTouch) return;
    m_eState = kCCMenuStateWaiting;
    CCMenuItem* item = m_pSelectedItem;
    m_pSelectedItem = nullptr;
    if (item) {
        item->unselected();
        item->release();
    }
}

void CCMenu::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    if (m_eState != kCCMenuStateTrackingTouch) return;
    CCMenuItem* current = itemForTouch(touch);
    // Sliding off an item leaves the selection null but the state tracking, so sliding back onto
    // an item selects it again.
    if (current == m_pSelectedItem) return;
    if (m_pSelectedItem) m_pSelectedItem->unselected();
    setSelectedItem(current);
    if (m_pSelectedItem) m_pSelectedItem->selected();
}

void CCMenu::onExit() {
    // Ends the press before the layer leaves the scene, so the item does not stay in its pressed
    // look.
    cancelTracking();
    CCLayer::onExit();
}

// ---- colour ----

void CCMenu::setColor(const ccColor3B& color) {
    // Reaches only the children present now; addChild does not apply the stored colour to later
    // ones.
    m_tColor = color;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_pChildren, obj) {
        if (CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(obj)) rgba->setColor(color);
    }
}

void CCMenu::setOpacity(GLubyte opacity) {
    m_cOpacity = opacity;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_pChildren, obj) {
        if (CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(obj)) rgba->setOpacity(opacity);
    }
}

}  // namespace cocos2d
