#pragma once
// A layer holding menu items: lays them out in a row or a column and, on the
// engine's touch path, tracks one touch to highlight and activate the item
// under it. With the game's native dispatcher the items take the events
// themselves; the menu only passes them on.

#include <cstdarg>

#include "cocos2d/CCLayer.h"
#include "cocos2d/CCProtocols.h"

namespace cocos2d {

class CCMenuItem;

typedef enum {
    kCCMenuStateWaiting,
    kCCMenuStateTrackingTouch,
} tCCMenuState;

// Space between items laid out by alignItemsVertically/Horizontally.
enum {
    kDefaultPadding = 5,
};

class CCMenu : public CCLayer, public CCRGBAProtocol {
public:
    CCMenu();
    ~CCMenu() override;

    // An empty menu.
    static CCMenu* create();
    // The items up to a terminating null.
    static CCMenu* create(CCMenuItem* item, ...);
    static CCMenu* createWithArray(CCArray* pArrayOfItems);
    static CCMenu* createWithItem(CCMenuItem* item);
    static CCMenu* createWithItems(CCMenuItem* firstItem, va_list args);

    bool init() override;
    // Window-sized, centred in the window, touch enabled at the menu priority;
    // the items become children with z 0, 1, 2, ...
    bool initWithArray(CCArray* pArrayOfItems);

    using CCLayer::addChild;
    void addChild(CCNode* child, int zOrder, int tag) override;
    void removeChild(CCNode* child, bool cleanup) override;
    using CCLayer::removeChild;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Children centred on the menu's origin, in children order (first on top
    // / leftmost), their scaled sizes apart plus the padding.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);

    // The engine's touch dispatcher path.
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    // Changes the priority the menu registers with (now, when registered).
    void setHandlerPriority(int newPriority);

    void onExit() override;

    virtual bool isEnabled() { return m_bEnabled; }
    virtual void setEnabled(bool value) { m_bEnabled = value; }
    tCCMenuState getState() const { return m_eState; }
    CCMenuItem* getSelectedItem() const { return m_pSelectedItem; }

    // ---- CCRGBAProtocol: passed to the children that have colour ----
    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override { return m_tColor; }
    void setOpacity(GLubyte opacity) override;
    GLubyte getOpacity() override { return m_cOpacity; }
    void setOpacityModifyRGB(bool bValue) override {}
    bool isOpacityModifyRGB() override { return false; }

protected:
    // The topmost visible, enabled item whose box holds the touch.
    CCMenuItem* itemForTouch(CCTouch* touch);
    // Replaces the tracked item (held while tracked).
    void setSelectedItem(CCMenuItem* item);
    // Ends a tracked touch without activating: the item is unselected.
    void cancelTracking();

    bool m_bEnabled;
    tCCMenuState m_eState;
    CCMenuItem* m_pSelectedItem;  // retained while tracked
    ccColor3B m_tColor;
    GLubyte m_cOpacity;
};

}  // namespace cocos2d
