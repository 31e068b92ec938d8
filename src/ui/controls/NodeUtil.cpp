/*
 * Works out the size, scale and position of one node from another, hangs background pictures on
 * nodes, searches subtrees by tag and helps popups place and dismiss themselves. A background is
 * either loaded and attached at once, or a small record object holds the owner and the layout
 * until the texture cache calls its OnLoadFinished. Both ways end in a child known by its tag,
 * which is how a later call finds or removes it. Apart from those records the functions keep no
 * state of their own, so content sizes must be set before they are called.
 */
#include "ui/controls/NodeUtil.h"

#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/rnNativeTouchDispatcher.h"
#include "extensions/CCScale9Sprite.h"
#include "ui/controls/CommonSprite.h"
#include "ui/layout/UIXMLMgr.h"

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCRect;
using cocos2d::CCSize;

namespace nodeutil_detail {

// What a background covers: the owner's box grown by the margins.
CCSize backgroundSize(CCNode* owner, const CCRect& margins) {
    // The rectangle holds four margins, not a place and an extent: a 100 x 40 owner with origin
    // (5, 3) and size (7, 2) gives 112 x 45.
    const CCSize& own = owner->getContentSize();
    return CCSize(own.width + margins.origin.x + margins.size.width,
                  own.height + margins.origin.y + margins.size.height);
}

// Removes the owner's child with the tag, quietly when there is none.
void removeTaggedChild(CCNode* owner, int tag) {
    if (CCNode* old = owner->getChildByTag(tag)) owner->removeChild(old, true);
}

// Stretches a sprite over the box; an axis of zero extent keeps its scale.
void stretchTo(CCNode* sprite, const CCSize& box) {
    // The content size is unscaled, so an earlier scale does not add up: a 50 wide picture over a
    // 200 wide box gets scale 4 however often this runs.
    const CCSize& own = sprite->getContentSize();
    if (own.width != 0.0f) sprite->setScaleX(box.width / own.width);
    if (own.height != 0.0f) sprite->setScaleY(box.height / own.height);
}

// The negative position lets the image start left of and below the owner's own corner, by the left
// and bottom margins that backgroundSize added.
void attachBackground(CCNode* owner, CCNode* image, const CCRect& margins, int z, int tag) {
    owner->addChild(image, z, tag);
    image->setAnchorPoint(CCPoint(0.0f, 0.0f));
    image->setPosition(CCPoint(-margins.origin.x, -margins.origin.y));
}

// Direct children only; children that are not nodes are passed over.
CCNode* directChildByTag(CCNode* node, int tag) {
    cocos2d::CCArray* children = node->getChildren();
    // A node that has had no child yet may have no array at all.
    if (!children) return nullptr;
    // A node's children are nodes (addChild takes nothing else): no cast to
    // check, and searches run on every refresh of a screen.
    for (unsigned int i = 0; i < children->count(); ++i) {
        CCNode* child = static_cast<CCNode*>(children->objectAtIndex(i));
        if (child->getTag() == tag) return child;
    }
    return nullptr;
}

}  // namespace nodeutil_detail

namespace Tessarine {

namespace NodeUtil {

CCPoint getKeypadPoint(const CCSize& box, int code) {
    // Columns follow the code's place in its row of three and rows count from the bottom: in a 200
    // x 100 box code 6 gives (200, 50) and code 8 gives (100, 100).
    if (code < 1 || code > 9) code = 1;
    float fx = 0.0f;
    float fy = 0.0f;
    switch (code) {
        case 2: case 5: case 8: fx = 0.5f; break;
        case 3: case 6: case 9: fx = 1.0f; break;
        default: break;
    }
    switch (code) {
        case 4: case 5: case 6: fy = 0.5f; break;
        case 7: case 8: case 9: fy = 1.0f; break;
        default: break;
    }
    return CCPoint(box.width * fx, box.height * fy);
}

CCSize getSizeWithRefNode(CCNode* ref, CCSize& size, float offW, float offH, float fracW, float fracH,
                          float ratio) {
    // size is read only when there is no reference node; a reference wins even when its own box is
    // empty, and then the offsets alone make the result.
    CCSize base = ref ? ref->getContentSize() : size;
    if (!ref && base.width == 0.0f && base.height == 0.0f) return CCSize(0.0f, 0.0f);
    float width = offW + fracW * base.width;
    float height = offH + fracH * base.height;
    // The sign of ratio picks the axis that is derived: 0.5 with a width of 110 makes the height
    // 55, while -2 with a height of 30 makes the width 60. Values within 0.001 of zero leave both
    // axes as computed.
    if (ratio > 0.001f) {
        height = ratio * width;
    } else if (ratio < -0.001f) {
        width = -ratio * height;
    }
    return CCSize(width, height);
}

bool setSizeWithRefNode(CCNode* node, CCNode* ref, CCSize& size, float offW, float offH, float fracW, float fracH,
                        float ratio) {
    if (!node) return false;
    // The same case makes getSizeWithRefNode return 0 x 0; refusing it here lets the node keep its
    // present size.
    if (!ref && size.width == 0.0f && size.height == 0.0f) return false;
    node->setContentSize(getSizeWithRefNode(ref, size, offW, offH, fracW, fracH, ratio));
    return true;
}

// An axis whose unscaled extent is 0 cannot reach the target: it keeps its
// scale and the result is false.
bool setScaleWithRefNode(CCNode* node, CCNode* ref, int mode, float offW, float offH, float fracW, float fracH) {
    if (!node || !ref) return false;
    if (mode < 1 || mode > 3) return false;
    // The target is offset plus fraction of the reference's unscaled box: with a 300 wide
    // reference, offW 10 and fracW 0.5 it is 160, so an 80 wide node gets scale 2.
    const CCSize& refSize = ref->getContentSize();
    const float targetW = offW + fracW * refSize.width;
    const float targetH = offH + fracH * refSize.height;
    const CCSize& own = node->getContentSize();
    switch (mode) {
        case 1: {
            // The axes are independent here, so a false result can still mean that one of them was
            // scaled.
            bool whole = true;
            if (own.width != 0.0f) node->setScaleX(targetW / own.width); else whole = false;
            if (own.height != 0.0f) node->setScaleY(targetH / own.height); else whole = false;
            return whole;
        }
        case 2:
            if (own.width == 0.0f) return false;
            node->setScale(targetW / own.width);
            return true;
        default:
            if (own.height == 0.0f) return false;
            node->setScale(targetH / own.height);
            return true;
    }
}

// Lays the selfAlign point of the node on the refAlign point of ref, shifted by the offsets and by
// fractions of sizeRef's box. Example with a shared, unscaled space and ref at its origin: ref 200
// x 100, node 40 x 20 and both codes 9 put the node's lower-left corner at (160, 80); an anchor of
// (0.5, 0.5) then makes the position (180, 90).
bool setPosWithRefNode(CCNode* node, CCNode* ref, CCNode* sizeRef, int refAlign, int selfAlign, float offX,
                       float offY, float fracX, float fracY) {
    if (!node || !ref) return false;
    if (!sizeRef) sizeRef = ref;

    CCPoint point = getKeypadPoint(ref->getContentSize(), refAlign);
    const CCSize& sizeOfRef = sizeRef->getContentSize();
    point.x += offX + fracX * sizeOfRef.width;
    point.y += offY + fracY * sizeOfRef.height;
    // Going through world space lets node and ref hang under different parents.
    const CCPoint world = ref->convertToWorldSpace(point);

    const CCSize& own = node->getContentSize();
    // Scale the node before placing it: its present scale enters both the alignment and the anchor
    // correction.
    const CCSize visible(own.width * node->getScaleX(), own.height * node->getScaleY());
    // A node without a parent is placed in ref's space, which fits if it is added to ref
    // afterwards.
    CCNode* space = node->getParent() ? node->getParent() : ref;
    CCPoint pos = space->convertToNodeSpace(world);
    // The node's visible box is measured in the target space, so its keypad
    // point is taken off there; in world space it would be off by the
    // target space's own scale.
    const CCPoint self = getKeypadPoint(visible, selfAlign);
    pos.x -= self.x;
    pos.y -= self.y;
    // setPosition moves the anchor point, while pos is still the lower-left corner, so the
    // anchor's share of the visible box is added. A node that ignores its anchor needs no such
    // shift.
    if (!node->isIgnoreAnchorPointForPosition()) {
        const CCPoint& anchor = node->getAnchorPoint();
        pos.x += anchor.x * visible.width;
        pos.y += anchor.y * visible.height;
    }
    node->setPosition(pos);
    return true;
}

bool createBgImage(CCNode* node, const char* path, const CCRect& textureRect, const CCRect& capInsets,
                   const CCRect& margins, int z, int tag, bool flag) {
    (void)flag;
    if (!node || !path) return false;
    // An empty path clears the background and counts as success here; the stretched overload below
    // also clears it but answers false, and there a null path clears too.
    if (!*path) {
        nodeutil_detail::removeTaggedChild(node, tag);
        return true;
    }
    __Delay_createBgImage_Sprite9* record =
        new __Delay_createBgImage_Sprite9(node, path, textureRect, capInsets, margins, z, tag);
    // The cache retains the target of an asynchronous load, so the record outlives this call
    // although nothing here keeps it.
    record->autorelease();
    cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(
        path, record, callfuncO_selector(__Delay_createBgImage_Sprite9::OnLoadFinished));
    return true;
}

bool createBgImage(CCNode* node, const char* path, const CCRect& margins, int z, int tag, bool flag, bool sync) {
    (void)flag;
    if (!node) return false;
    if (!path || !*path) {
        nodeutil_detail::removeTaggedChild(node, tag);
        return false;
    }
    __Delay_createBgImage* record = new __Delay_createBgImage(node, margins, z, tag);
    record->autorelease();
    cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
    if (sync) {
        // The synchronous way runs the same callback by hand, so both ways build the child alike.
        // A null texture is ignored there, and the result is still true: it tells that a load was
        // asked for, not that a picture appeared.
        record->OnLoadFinished(cache->addImage(path));
    } else {
        cache->addImageAsync(path, record, callfuncO_selector(__Delay_createBgImage::OnLoadFinished));
    }
    return true;
}

bool createBgImageNoDelay(CCNode* node, const char* path, const CCRect& margins, int z, int tag, bool grey) {
    if (!node) return false;
    // The old background goes before the load, so a null path or a picture that cannot be loaded
    // leaves the node without one.
    nodeutil_detail::removeTaggedChild(node, tag);
    if (!path) return false;
    cocos2d::CCSprite* sprite = cocos2d::CCSprite::create(path);
    if (!sprite) {
        cocos2d::CCLog("NodeUtil::createBgImageNoDelay faild\xEF\xBC\x9A" "cannot find image by path[%s]", path);
        return false;
    }
    nodeutil_detail::stretchTo(sprite, nodeutil_detail::backgroundSize(node, margins));
    nodeutil_detail::attachBackground(node, sprite, margins, z, tag);
    // The colour multiplies the texture's, so 120 of 255 darkens the picture to a little under
    // half.
    if (grey) sprite->setColor(cocos2d::ccc3(120, 120, 120));
    return true;
}

bool createBgImage(CCNode* node, const char* path, const CCRect& textureRect, const CCRect& margins, int z, int tag,
                   bool flag) {
    (void)flag;
    if (!node || !path) return false;
    cocos2d::CCSprite* sprite = cocos2d::CCSprite::create(path, textureRect);
    if (!sprite) return false;
    nodeutil_detail::stretchTo(sprite, nodeutil_detail::backgroundSize(node, margins));
    nodeutil_detail::attachBackground(node, sprite, margins, z, tag);
    return true;
}

// A texture already in the cache is returned without touching the files. A missing picture is not
// remembered, so each further call for it probes again.
cocos2d::CCTexture2D* textureIfPresent(const char* path) {
    if (!path || !*path) return nullptr;
    cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
    if (cocos2d::CCTexture2D* kept = cache->textureForKey(path)) return kept;
    // The cache logs every picture it cannot load: ask the files first.
    cocos2d::CCImage* probe = new cocos2d::CCImage();
    const bool present = probe->initWithImageFile(path);
    probe->release();
    return present ? cache->addImage(path) : nullptr;
}

CCNode* getBgImg(CCNode* node, int tag) {
    return node ? node->getChildByTag(tag) : nullptr;
}

// Direct children are all checked before any subtree is entered, so a near match beats a deep one.
// Below that it goes branch by branch: a deep match under the first child wins over a shallower
// one under the second. A direct child with a negative tag can itself be found, but nothing
// beneath it.
CCNode* getDeepChildByTag(CCNode* node, int tag) {
    if (!node) return nullptr;
    if (CCNode* direct = nodeutil_detail::directChildByTag(node, tag)) return direct;
    cocos2d::CCArray* children = node->getChildren();
    if (!children) return nullptr;
    for (unsigned int i = 0; i < children->count(); ++i) {
        CCNode* child = static_cast<CCNode*>(children->objectAtIndex(i));
        // Negative tags mark helpers such as backgrounds: never searched.
        if (child->getTag() < 0) continue;
        if (CCNode* found = getDeepChildByTag(child, tag)) return found;
    }
    return nullptr;
}

// Size, position and z-order count only when the frame is made; a later call just switches
// visibility and does not move or resize it. Hiding a frame that was never made builds nothing and
// succeeds.
bool showTemplateFrame(cocos2d::CCNode* host, bool show, const char* templateName, int tag, int z,
                       const cocos2d::CCSize& size, const cocos2d::CCPoint& position) {
    CCNode* frame = getDeepChildByTag(host, tag);
    if (!show) {
        if (frame) frame->setVisible(false);
        return true;
    }
    if (!frame) {
        CommonSprite9* made =
            UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonSprite9>(templateName, nullptr);
        if (!made) return false;
        host->addChild(made, z, tag);
        made->setContentSize(size);
        made->setAnchorPoint(CCPoint(0, 0));
        made->setPosition(position);
        frame = made;
    }
    frame->setVisible(true);
    return true;
}

void centreOnNode(cocos2d::CCNode* node, cocos2d::CCNode* space, cocos2d::CCNode* target) {
    if (!node || !space || !target) return;
    const cocos2d::CCPoint p =
        space->convertToNodeSpace(target->convertToWorldSpace(target->getAnchorPointInPoints()));
    const cocos2d::CCSize& t = target->getContentSize();
    const cocos2d::CCSize& n = node->getContentSize();
    // With target's anchor at (0, 0), target 100 wide and node 40 wide, node's x becomes p.x + 30.
    node->setPosition(cocos2d::CCPoint(p.x + t.width * 0.5f - n.width * 0.5f, p.y + t.height * 0.5f - n.height * 0.5f));
}

// The popup must already be in its parent and have its final content size. With gap 10, a 120 wide
// popup and a 60 wide anchor at x 50, the left side would give -80, so it goes right to 120. In a
// parent 480 high, a popup 150 high at y 400 is lowered to 320.
void placeBesideAnchor(cocos2d::CCNode* popup, cocos2d::CCNode* anchor, float gap) {
    cocos2d::CCNode* parent = popup ? popup->getParent() : nullptr;
    if (!parent || !anchor) return;
    const CCPoint a = parent->convertToNodeSpace(anchor->convertToWorldSpace(CCPoint(0, 0)));
    const CCSize& size = popup->getContentSize();
    float x = a.x - gap - size.width;
    if (x < 0) x = a.x + anchor->getContentSize().width + gap;
    float y = a.y;
    const float parentHeight = parent->getContentSize().height;
    if (parentHeight < y + size.height) y = parentHeight - size.height - gap;
    popup->setPosition(CCPoint(x, y));
}

namespace {

cocos2d::rnNativeTouchDispatcher* popupDispatcher() {
    // Asked first because sharedDirector() would create a director where none exists.
    if (!cocos2d::CCDirector::hasSharedDirector()) return nullptr;
    return cocos2d::CCDirector::sharedDirector()->getNativeTouchDispatcher();
}

}  // namespace

void hookPopupEvents(cocos2d::CCNode* popup, unsigned int mask) {
    if (cocos2d::rnNativeTouchDispatcher* dispatcher = popupDispatcher()) dispatcher->hookEvents(popup, mask);
}

void unhookPopupEvents(cocos2d::CCNode* popup) {
    if (cocos2d::rnNativeTouchDispatcher* dispatcher = popupDispatcher()) dispatcher->unhookEvents(popup);
}

bool isPopupDismissEvent(cocos2d::CCNode* popup, const cocos2d::CCPoint& point, unsigned int event) {
    // Hooked events carry the hook bit on top of their code.
    const unsigned int code = event & ~static_cast<unsigned int>(cocos2d::kCCTouchEventHooked);
    // The back key dismisses wherever the point lies and even while the popup is hidden.
    if (code == static_cast<unsigned int>(cocos2d::kCCTouchEventKeyBack)) return true;
    if (code != static_cast<unsigned int>(cocos2d::kCCTouchEventPress)) return false;
    const CCSize& size = popup->getContentSize();
    // The edges belong to the popup: a press exactly at x equal to the width is inside.
    return !popup->isVisible() || point.x < 0 || point.y < 0 || point.x > size.width || point.y > size.height;
}

// Looks at the event code and visibility but not at the point, so ask isPopupDismissEvent first. A
// hidden popup answers 0 and the event goes on to others.
unsigned int popupDismissAnswer(cocos2d::CCNode* popup, unsigned int event) {
    const unsigned int code = event & ~static_cast<unsigned int>(cocos2d::kCCTouchEventHooked);
    if (code != static_cast<unsigned int>(cocos2d::kCCTouchEventPress) &&
        code != static_cast<unsigned int>(cocos2d::kCCTouchEventKeyBack))
        return 0;
    return isShown(popup) ? static_cast<unsigned int>(cocos2d::kCCTouchEventSwallowed) : 0u;
}

// A node outside any scene still counts as shown if it and its ancestors are visible.
bool isShown(cocos2d::CCNode* node) {
    if (!node) return false;
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

}  // namespace NodeUtil

// ---- deferred backgrounds ----

__Delay_createBgImage::__Delay_createBgImage(CCNode* owner, const CCRect& margins, int z, int tag)
    : m_pOwner(owner), m_rcMargins(margins), m_nZOrder(z), m_nTag(tag) {
    // The owner may leave its screen while the texture loads; this reference keeps the pointer
    // valid until the destructor gives it back.
    CC_SAFE_RETAIN(m_pOwner);
}

__Delay_createBgImage::~__Delay_createBgImage() {
    CC_SAFE_RELEASE(m_pOwner);
}

void __Delay_createBgImage::OnLoadFinished(cocos2d::CCObject* texture) {
    cocos2d::CCTexture2D* tex = dynamic_cast<cocos2d::CCTexture2D*>(texture);
    // A load that failed brings no texture; the background already there then stays.
    if (!m_pOwner || !tex) return;
    cocos2d::CCSprite* sprite = cocos2d::CCSprite::createWithTexture(tex);
    if (!sprite) return;
    // The owner's size is read now rather than at the request, so a resize during the load is
    // taken into account.
    nodeutil_detail::stretchTo(sprite, nodeutil_detail::backgroundSize(m_pOwner, m_rcMargins));
    nodeutil_detail::removeTaggedChild(m_pOwner, m_nTag);
    nodeutil_detail::attachBackground(m_pOwner, sprite, m_rcMargins, m_nZOrder, m_nTag);
}

// The path is copied because the caller's text need not last until the texture arrives.
__Delay_createBgImage_Sprite9::__Delay_createBgImage_Sprite9(CCNode* owner, const char* path,
                                                             const CCRect& textureRect, const CCRect& capInsets,
                                                             const CCRect& margins, int z, int tag)
    : m_pOwner(owner),
      m_strPath(path ? path : ""),
      m_rcTexture(textureRect),
      m_rcCapInsets(capInsets),
      m_rcMargins(margins),
      m_nZOrder(z),
      m_nTag(tag) {
    CC_SAFE_RETAIN(m_pOwner);
}

__Delay_createBgImage_Sprite9::~__Delay_createBgImage_Sprite9() {
    CC_SAFE_RELEASE(m_pOwner);
}

// The texture is in the cache by now; the 9-slice sprite is built from the path.
void __Delay_createBgImage_Sprite9::OnLoadFinished(cocos2d::CCObject* texture) {
    (void)texture;
    if (!m_pOwner) return;
    cocos2d::extension::CCScale9Sprite* sprite =
        cocos2d::extension::CCScale9Sprite::create(m_strPath.c_str(), m_rcTexture, m_rcCapInsets);
    // The old background is removed only after the new sprite exists, so a failed build leaves it
    // in place.
    if (!sprite) return;
    nodeutil_detail::removeTaggedChild(m_pOwner, m_nTag);
    m_pOwner->addChild(sprite, m_nZOrder, m_nTag);
    // A 9-slice sprite takes the size itself instead of a scale, which keeps its border parts
    // unstretched.
    sprite->setContentSize(nodeutil_detail::backgroundSize(m_pOwner, m_rcMargins));
    sprite->setAnchorPoint(CCPoint(0.0f, 0.0f));
    sprite->setPosition(CCPoint(-m_rcMargins.origin.x, -m_rcMargins.origin.y));
}

}  // namespace Tessarine
