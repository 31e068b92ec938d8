#pragma once
// Sizing, scaling and placing a node against a reference node, the background
// image child of a node (made at once or when its texture arrives), and the
// deep search of a subtree by tag.
//
// Keypad codes name a point of a box as on a telephone keypad: 1 bottom-left,
// 5 centre, 9 top-right; 0 and anything outside 1..9 mean 1.
//
// A background is laid out by a margin rectangle around the owner's content
// box: origin.x = left, origin.y = bottom, size.width = right, size.height =
// top; it covers (owner width + left + right) x (owner height + bottom + top)
// with anchor (0, 0) at (-left, -bottom).

#include <string>

#include "app/NodeSize.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"

namespace cocos2d {
class CCTexture2D;
}

namespace Tessarine {

namespace NodeUtil {

// The point of keypad code `code` in a box of that size.
cocos2d::CCPoint getKeypadPoint(const cocos2d::CCSize& box, int code);

bool setSizeWithRefNode(cocos2d::CCNode* node, cocos2d::CCNode* ref, cocos2d::CCSize& size, float offW, float offH,
                        float fracW, float fracH, float ratio);
cocos2d::CCSize getSizeWithRefNode(cocos2d::CCNode* ref, cocos2d::CCSize& size, float offW, float offH, float fracW,
                                   float fracH, float ratio);
// Modes: 1 both axes, 2 uniform by width, 3 uniform by height. An axis whose
// unscaled extent is 0 keeps its scale and the result is false.
bool setScaleWithRefNode(cocos2d::CCNode* node, cocos2d::CCNode* ref, int mode, float offW, float offH, float fracW,
                         float fracH);
// False only for a null node or ref; a null sizeRef means ref.
bool setPosWithRefNode(cocos2d::CCNode* node, cocos2d::CCNode* ref, cocos2d::CCNode* sizeRef, int refAlign,
                       int selfAlign, float offX, float offY, float fracX, float fracY);

// 9-slice background, texture loaded asynchronously. `flag` has no effect.
bool createBgImage(cocos2d::CCNode* node, const char* path, const cocos2d::CCRect& textureRect,
                   const cocos2d::CCRect& capInsets, const cocos2d::CCRect& margins, int z, int tag, bool flag);
// Stretched background, asynchronous unless `sync`. `flag` has no effect.
bool createBgImage(cocos2d::CCNode* node, const char* path, const cocos2d::CCRect& margins, int z, int tag, bool flag,
                   bool sync);
// Stretched background loaded at once, optionally greyed.
bool createBgImageNoDelay(cocos2d::CCNode* node, const char* path, const cocos2d::CCRect& margins, int z, int tag,
                          bool grey);
// Stretched background cut from a rectangle of an image, loaded at once.
bool createBgImage(cocos2d::CCNode* node, const char* path, const cocos2d::CCRect& textureRect,
                   const cocos2d::CCRect& margins, int z, int tag, bool flag);

// The texture of a picture a bundle may lack on purpose (a badge drawn for
// the first ranks only): null, without a log line, when it is not there.
cocos2d::CCTexture2D* textureIfPresent(const char* path);

cocos2d::CCNode* getBgImg(cocos2d::CCNode* node, int tag);
// Direct children first, then each subtree in child order; never enters a
// child whose tag is negative.
cocos2d::CCNode* getDeepChildByTag(cocos2d::CCNode* node, int tag);

// The first direct child of parent with that tag that is a T; several nodes
// may share a tag (the item and pet popups do).
template <class T>
T* getChildOfClassByTag(cocos2d::CCNode* parent, int tag) {
    cocos2d::CCArray* children = parent ? parent->getChildren() : nullptr;
    if (!children) return nullptr;
    for (unsigned int i = 0; i < children->count(); ++i) {
        cocos2d::CCNode* child = static_cast<cocos2d::CCNode*>(children->objectAtIndex(i));
        if (child->getTag() != tag) continue;
        if (T* found = dynamic_cast<T*>(child)) return found;
    }
    return nullptr;
}

// The first node under root (in depth, child order) with that tag that is a
// T: a layout may give one tag to nodes of different kinds.
template <class T>
T* getDeepChildOfClassByTag(cocos2d::CCNode* root, int tag) {
    cocos2d::CCArray* children = root ? root->getChildren() : nullptr;
    if (!children) return nullptr;
    for (unsigned int i = 0; i < children->count(); ++i) {
        cocos2d::CCNode* child = static_cast<cocos2d::CCNode*>(children->objectAtIndex(i));
        if (child->getTag() == tag)
            if (T* found = dynamic_cast<T*>(child)) return found;
        if (T* found = getDeepChildOfClassByTag<T>(child, tag)) return found;
    }
    return nullptr;
}

// Shows the part `tag` of host (searched in depth), made on first need from
// the 9-slice template with that size and position (anchor (0, 0), z-order
// z); hides it when show is false. False when the template does not build
// (nothing is shown then).
bool showTemplateFrame(cocos2d::CCNode* host, bool show, const char* templateName, int tag, int z,
                       const cocos2d::CCSize& size, const cocos2d::CCPoint& position);

// Description popups (item, value, pet, skill) sit beside the node they
// describe: gap points to its left, or to its right when that leaves the
// parent; lowered to gap points below the parent's top when they would stick
// out. Nothing without a parent or an anchor.
void placeBesideAnchor(cocos2d::CCNode* popup, cocos2d::CCNode* anchor, float gap);
// Places node so that its box is centred on target's: target's anchor point
// taken into space's coordinates, plus half target's size minus half node's.
// Nothing when one of them is missing.
void centreOnNode(cocos2d::CCNode* node, cocos2d::CCNode* space, cocos2d::CCNode* target);
// Whether a hooked event closes such a popup: a touch-down while it is
// hidden or outside its content box (point in its space), or the back key.
bool isPopupDismissEvent(cocos2d::CCNode* popup, const cocos2d::CCPoint& point, unsigned int event);
// The hook's answer to a dismissing event, taken before the popup closes: a
// touch-down or the back key that closes a shown popup is swallowed, so that
// it does not also press or close what lies below.
unsigned int popupDismissAnswer(cocos2d::CCNode* popup, unsigned int event);
// Whether node and every ancestor of it are visible (false for null).
bool isShown(cocos2d::CCNode* node);
// Such a popup hears the game's touch dispatcher's events of mask (touches
// outside it, the back key) until it is unhooked. Both do nothing without a
// director or that dispatcher (also while the engine shuts down).
void hookPopupEvents(cocos2d::CCNode* popup, unsigned int mask);
void unhookPopupEvents(cocos2d::CCNode* popup);

}  // namespace NodeUtil

// Waits for a stretched background's texture; keeps the owner alive until then.
class __Delay_createBgImage : public cocos2d::CCObject {
public:
    __Delay_createBgImage(cocos2d::CCNode* owner, const cocos2d::CCRect& margins, int z, int tag);
    ~__Delay_createBgImage() override;

    void OnLoadFinished(cocos2d::CCObject* texture);

private:
    cocos2d::CCNode* m_pOwner;
    cocos2d::CCRect m_rcMargins;
    int m_nZOrder;
    int m_nTag;
};

// Waits for a 9-slice background's texture; builds the sprite from the path.
class __Delay_createBgImage_Sprite9 : public cocos2d::CCObject {
public:
    __Delay_createBgImage_Sprite9(cocos2d::CCNode* owner, const char* path, const cocos2d::CCRect& textureRect,
                                  const cocos2d::CCRect& capInsets, const cocos2d::CCRect& margins, int z, int tag);
    ~__Delay_createBgImage_Sprite9() override;

    void OnLoadFinished(cocos2d::CCObject* texture);

private:
    cocos2d::CCNode* m_pOwner;
    std::string m_strPath;
    cocos2d::CCRect m_rcTexture;
    cocos2d::CCRect m_rcCapInsets;
    cocos2d::CCRect m_rcMargins;
    int m_nZOrder;
    int m_nTag;
};

}  // namespace Tessarine
