/*
 * Loads a .tpxml animation from XML and its texture, then turns action progress into a displayed
 * frame plus reference points. CreateWithFile parses the document and InitFromXml cuts the frames
 * and computes a record for each; after that, every update clamps the progress, asks PickFrame for
 * an index and applies that frame. The base class drives the target sprite, while the derived one
 * drives the sprite of its shape and also moves the hit point, name labels and effects of the
 * unit. The cocos2d animation and the frame records are parallel lists used by one index, so they
 * have to be replaced together.
 */
#include "map/AnimateAction.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/KdxHelper.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/CCPlatformMacros.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCSpriteFrame.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/ccTypes.h"
#include "map/ActionShape.h"
#include "map/ImageShape.h"
#include "map/UnitMove.h"
#include "tables/AttributeConverters.h"
#include "unit/QMUnit.h"

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;

namespace animateaction_detail {

// The run cycle is timed with this speed while the table holds none.
const int32_t c_BaseRunSpeed = 450;

// Progress from outside the engine's stepping may be NaN, negative or past
// the end; it is taken at the nearer end of the cycle.
float ClampProgress(float t) {
    // The negated test also catches NaN, since every comparison with NaN is false; a plain t < 0
    // would let it through.
    if (!(t >= 0.0f)) return 0.0f;
    if (t > 1.0f) return 1.0f;
    return t;
}

// Truncated toward zero; NaN as 0, held at the ends of the 64-bit range.
int64_t TruncToInt64(double v) {
    // NaN is the one value that does not equal itself.
    if (!(v == v)) return 0;
    // Converting a double beyond the 64-bit range is undefined, so the ends are cut off before the
    // cast. The limit 9.2e18 lies just inside INT64_MAX, about 9.223e18.
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// The length is compared first, so memcmp reads three bytes only from a name that has them.
// InitFromXml uses this to keep XML comments from being counted as frames.
bool IsComment(const XmlNode& node) {
    const XString& name = node.m_NameText.name;
    return name.GetLength() == 3 && std::memcmp(name.c_str(), "!--", 3) == 0;
}

// The value starts as T(), so an attribute the converter leaves untouched reads as zero, false or
// an empty point. InitFromXml relies on zero for its fallbacks.
template <class T>
T ReadAtt(XmlNode& node, const char* name) {
    T value = T();
    Tessarine::SerializeXmlAttCvtEx<T>(1, node, name, value);
    return value;
}

}  // namespace animateaction_detail

namespace Tessarine {

using namespace animateaction_detail;

// ---- CCTpxmlAnimate ----

CCTpxmlAnimate::CCTpxmlAnimate()
    : m_pAnimation(nullptr),
      m_nStepLength(0),
      m_nDuration(0),
      m_bFrameTimed(false),
      m_fScale(0.0f),
      m_bHeightLight(false),
      m_bStopped(false) {}

// Gives back the reference taken in InitFromXml or CopyInto.
CCTpxmlAnimate::~CCTpxmlAnimate() {
    CC_SAFE_RELEASE(m_pAnimation);
}

CCTpxmlAnimate* CCTpxmlAnimate::CreateWithFile(const XString& path) {
    if (KDX::strcasecmp(_kdxFileGetExtA(path.c_str()).c_str(), "tpxml") != 0) return nullptr;
    kdx_singlebyte::XmlParse doc;
    if (!LoadXmlFromFile(doc, path.c_str(), true, true)) return nullptr;
    // The texture lies relative to the folder of the .tpxml file.
    const XString texturePath =
        _kdxFileGetFullPathA(_kdxFileGetRootA(path.c_str()).c_str(), doc.FindAttribValue("File").c_str());
    cocos2d::CCTexture2D* texture =
        cocos2d::CCTextureCache::sharedTextureCache()->addImage(texturePath.c_str(), nullptr);
    if (!texture) return nullptr;
    // The new action starts with one reference. Failure drops it at once, which deletes the
    // action; success hands it to the autorelease pool, so a caller that neither runs nor retains
    // the action loses it.
    CCTpxmlAnimate* action = new CCTpxmlAnimate();
    if (!action->InitFromXml(doc, texture, 0)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

// Builds the action with the one-argument overload and wraps it in a repeat. The pointer returned
// is the inner action, not the wrapper that runs on the sprite, so stopping the wrapper has to go
// through the sprite.
CCTpxmlAnimate* CCTpxmlAnimate::CreateWithFile(const XString& path, cocos2d::CCSprite* sprite,
                                               unsigned repeatTime, unsigned repeatCount) {
    if (!sprite) return nullptr;
    CCTpxmlAnimate* action = CreateWithFile(path);
    if (!action) return nullptr;
    sprite->setScale(action->m_fScale);
    cocos2d::CCAction* run = nullptr;
    if (repeatTime == 0 && repeatCount == 0) {
        run = cocos2d::CCRepeatForever::create(action);
    } else {
        // A repeatCount other than 0 wins over repeatTime.
        unsigned times = repeatCount;
        if (times == 0) {
            // Cycles enough to cover repeatTime; a cycle without time plays once.
            times = 1;
            // For 1000 ms and a cycle of 300 ms this gives 1000 / 300 + 1 = 4 cycles, or 1200 ms.
            // An exact fit also gets the extra cycle: 900 ms gives 4 as well.
            if (action->m_nDuration > 0)
                times = _kdxClampToUInt32(
                    static_cast<long long>(repeatTime / static_cast<unsigned>(action->m_nDuration)) + 1);
        }
        run = cocos2d::CCRepeat::create(action, times);
    }
    if (!run) return nullptr;
    // Has to come before the update below: running the action sets the target, and update does
    // nothing without one.
    sprite->runAction(run);
    // The first frame shows at once, not one tick later.
    action->update(0.0f);
    // Additive blending: the sprite's colour, weighted by its alpha, is added to what lies behind
    // it, so it can only brighten.
    if (action->m_bHeightLight) sprite->setBlendFunc(cocos2d::ccBlendFunc{GL_SRC_ALPHA, GL_ONE});
    return action;
}

// The animation is shared by reference count, with the new one retained before the old one is
// released. The frame records are copied by value.
void CCTpxmlAnimate::CopyInto(CCTpxmlAnimate& other) const {
    if (other.m_pAnimation != m_pAnimation) {
        CC_SAFE_RETAIN(m_pAnimation);
        CC_SAFE_RELEASE(other.m_pAnimation);
        other.m_pAnimation = m_pAnimation;
    }
    other.m_vFrames = m_vFrames;
    other.m_nStepLength = m_nStepLength;
    other.m_nDuration = m_nDuration;
    other.m_bFrameTimed = m_bFrameTimed;
    other.m_fScale = m_fScale;
    other.m_bHeightLight = m_bHeightLight;
    other.m_bStopped = false;
}

// Follows the cocos2d copy scheme: a derived class passes its own new object in the zone and this
// level fills it; without one, a plain CCTpxmlAnimate is made. The local zone makes the base class
// fill the same object instead of allocating another.
cocos2d::CCObject* CCTpxmlAnimate::copyWithZone(cocos2d::CCZone* pZone) {
    CCTpxmlAnimate* copy = pZone && pZone->m_pCopyObject ? static_cast<CCTpxmlAnimate*>(pZone->m_pCopyObject)
                                                         : new CCTpxmlAnimate();
    cocos2d::CCZone zone(copy);
    cocos2d::CCActionInterval::copyWithZone(&zone);
    CopyInto(*copy);
    return copy;
}

// Works on local values until the last point of failure, so a false return leaves the action as it
// was. Locations, sizes and reference points in the file are fractions of the texture, with y
// running downward; anchors and points are stored with y running upward from the bottom of the
// frame.
bool CCTpxmlAnimate::InitFromXml(XmlNode& root, cocos2d::CCTexture2D* texture, int durationOverride) {
    if (!texture) return false;
    XmlNode* params = root.FindFirstNode("RelativeParams");
    if (!params) return false;
    std::vector<XmlNode*> frameNodes;
    frameNodes.reserve(params->m_Nodes.size());
    for (const REF<XmlNode>& child : params->m_Nodes)
        if (child && !IsComment(*child)) frameNodes.push_back(child.get());
    if (frameNodes.empty()) return false;

    const cocos2d::CCSize texSize = texture->getContentSize();
    const float texW = texSize.width;
    const float texH = texSize.height;
    const cocos2d::CCPoint foot = ReadAtt<cocos2d::CCPoint>(*params, "Footstep");
    const cocos2d::CCPoint head = ReadAtt<cocos2d::CCPoint>(*params, "Headtop");
    const cocos2d::CCPoint hit = ReadAtt<cocos2d::CCPoint>(*params, "Hitpoint");
    const cocos2d::CCPoint box = ReadAtt<cocos2d::CCPoint>(*params, "Box");
    const float step = ReadAtt<float>(*params, "Step");
    const float extraScale = ReadAtt<float>(*params, "Scale");
    int32_t duration = ReadAtt<int>(*params, "Duration");
    const bool heightLight = ReadAtt<bool>(*params, "HeightLight");

    // Decided from the file, before any override.
    const bool frameTimed = duration < 1;
    // An empty texture has no width to scale the box to.
    float scale = texW != 0.0f ? box.x / texW : 0.0f;
    // A box 120 wide on a texture 240 wide gives 0.5, and a Scale of 2 makes that 1. A Scale of
    // zero counts as not given, or the figure would vanish.
    if (extraScale != 0.0f) scale *= extraScale;
    const int32_t stepLength = _kdxTruncToInt32(static_cast<double>(box.x * step));

    cocos2d::CCArray* spriteFrames =
        cocos2d::CCArray::createWithCapacity(static_cast<unsigned>(frameNodes.size()));
    std::vector<FrameInfo> frames;
    frames.reserve(frameNodes.size());
    // Durations come from the file: summed wide and held in 32 bits.
    int64_t sum = 0;
    for (XmlNode* node : frameNodes) {
        const cocos2d::CCPoint locate = ReadAtt<cocos2d::CCPoint>(*node, "Locate");
        const cocos2d::CCSize size = ReadAtt<cocos2d::CCSize>(*node, "Size");
        const cocos2d::CCPoint offset = ReadAtt<cocos2d::CCPoint>(*node, "OpacityOffset");
        const int32_t frameDuration = ReadAtt<int>(*node, "Duraion");

        const float rectHeight = texH * size.height;
        // On a 1024 x 512 texture, Locate (0.25, 0.5) and Size (0.125, 0.25) give a rectangle at
        // (256, 256) of 128 x 128.
        const cocos2d::CCRect rect(texW * locate.x, texH * locate.y, texW * size.width, rectHeight);
        cocos2d::CCSpriteFrame* spriteFrame = cocos2d::CCSpriteFrame::createWithTexture(texture, rect);
        if (!spriteFrame) return false;
        spriteFrames->addObject(spriteFrame);

        FrameInfo info;
        // A frame without a size has no place for the feet: it stands on its corner.
        if (size.width != 0.0f && size.height != 0.0f) {
            // The offset shifts the foot point into this frame's own rectangle, and the division
            // makes it a fraction of the frame. With foot.y 0.8, offset.y 0.3 and height 0.5,
            // anchorY is 1 - 0.5 / 0.5 = 0, the bottom edge. Values outside 0..1 are possible when
            // the feet lie outside the frame.
            info.anchorX = (foot.x - offset.x) / size.width;
            info.anchorY = 1.0f - (foot.y - offset.y) / size.height;
        } else {
            info.anchorX = 0.0f;
            info.anchorY = 0.0f;
        }
        // Head and hit points are stored in points, not fractions. With a texture height of 512, a
        // frame height of 128 and a head 0.0625 below the frame's top, headY is 128 - 32 = 96 from
        // the bottom.
        info.headX = texW * (head.x - offset.x);
        info.headY = rectHeight - texH * (head.y - offset.y);
        info.hitX = texW * (hit.x - offset.x);
        info.hitY = rectHeight - texH * (hit.y - offset.y);
        info.duration = frameDuration;
        frames.push_back(info);
        sum += frameDuration;
    }

    // The override comes first, then the file's own Duration, then the sum of the frame durations.
    if (durationOverride >= 1)
        duration = durationOverride;
    else if (duration < 1)
        duration = _kdxClampToInt32(sum);

    // Milliseconds per cycle become seconds per frame: 800 ms over 8 frames is 0.1. The list
    // cannot be empty here, because a file without frames was turned away above.
    const float delayPerFrame = static_cast<float>(duration) / (static_cast<float>(frames.size()) * 1000.0f);
    cocos2d::CCAnimation* animation =
        cocos2d::CCAnimation::createWithSpriteFrames(spriteFrames, delayPerFrame);
    if (!animation) return false;
    // The animation comes autoreleased, so it needs its own reference to outlive the pool. From
    // here on nothing fails, and the members change as one set.
    animation->retain();
    CC_SAFE_RELEASE(m_pAnimation);
    m_pAnimation = animation;
    m_vFrames = std::move(frames);
    m_nStepLength = stepLength;
    m_nDuration = duration;
    m_bFrameTimed = frameTimed;
    m_fScale = scale;
    m_bHeightLight = heightLight;
    m_bStopped = false;
    initWithDuration(static_cast<float>(m_nDuration) * 0.001f);
    return true;
}

// Takes the shorter of the two lists, so an index below this count is valid in both. GetAnimation
// hands the animation out, so its length need not match the records for good.
size_t CCTpxmlAnimate::FrameCount() const {
    if (!m_pAnimation || !m_pAnimation->getFrames()) return 0;
    const size_t shown = m_pAnimation->getFrames()->count();
    return shown < m_vFrames.size() ? shown : m_vFrames.size();
}

cocos2d::CCSpriteFrame* CCTpxmlAnimate::SpriteFrameAt(size_t index) const {
    if (index >= FrameCount()) return nullptr;
    cocos2d::CCAnimationFrame* frame = dynamic_cast<cocos2d::CCAnimationFrame*>(
        m_pAnimation->getFrames()->objectAtIndex(static_cast<unsigned>(index)));
    return frame ? frame->getSpriteFrame() : nullptr;
}

// Frame-timed files subtract each duration from d until nothing is left: with 100, 200 and 300 ms,
// d = 250 leaves 150 and then -50, giving frame 1. A frame keeps its end point, so d = 100 is
// still frame 0. Otherwise the cycle is split evenly: t = 0.5 with 4 frames gives 2. Without
// frames the result is 0 too, so callers check FrameCount first.
size_t CCTpxmlAnimate::PickFrame(float t, int64_t d, bool lastAtEnd) const {
    const size_t n = FrameCount();
    if (n <= 1) return 0;
    if (m_bFrameTimed) {
        for (size_t i = 0; i + 1 < n; ++i) {
            const int64_t frameMs = m_vFrames[i].duration;
            // Both branches subtract the duration and stop at the end of the 64-bit range, as
            // signed overflow is undefined. A zero or negative duration does not use up time.
            if (frameMs > 0)
                d = d < INT64_MIN + frameMs ? INT64_MIN : d - frameMs;
            else
                d = d > INT64_MAX + frameMs ? INT64_MAX : d - frameMs;
            if (d <= 0) return i;
        }
        return n - 1;
    }
    if (lastAtEnd && t >= 1.0f) return n - 1;
    const size_t i = static_cast<size_t>(static_cast<double>(t) * static_cast<double>(n));
    // At t = 1 the index equals n, one past the end; the remainder turns it into frame 0.
    return i % n;
}

// The anchor is set along with the picture because frames differ in size and offset: it puts each
// frame's foot point on the sprite's position, and without it the figure would jump about.
void CCTpxmlAnimate::update(float t) {
    if (m_bStopped) return;
    cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(m_pTarget);
    if (!sprite || FrameCount() == 0) return;
    const float p = ClampProgress(t);
    const size_t i = PickFrame(p, TruncToInt64(static_cast<double>(p) * m_nDuration), true);
    if (cocos2d::CCSpriteFrame* frame = SpriteFrameAt(i)) sprite->setDisplayFrame(frame);
    sprite->setAnchorPoint(cocos2d::CCPoint(m_vFrames[i].anchorX, m_vFrames[i].anchorY));
}

// Answering false while stopped also keeps a CCRepeatForever around this action from restarting
// it.
bool CCTpxmlAnimate::isDone() {
    return !m_bStopped && cocos2d::CCActionInterval::isDone();
}

void CCTpxmlAnimate::stopAtFrame(int index) {
    cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(m_pTarget);
    if (!sprite) return;
    // Set before the index is checked, so an index out of range still freezes the picture. Without
    // a sprite target nothing is stopped. beginAtFrame does not clear the flag.
    m_bStopped = true;
    // A frame the animation does not have holds the one shown.
    if (index < 0 || static_cast<size_t>(index) >= FrameCount()) return;
    const size_t i = static_cast<size_t>(index);
    if (cocos2d::CCSpriteFrame* frame = SpriteFrameAt(i)) sprite->setDisplayFrame(frame);
    sprite->setAnchorPoint(cocos2d::CCPoint(m_vFrames[i].anchorX, m_vFrames[i].anchorY));
}

// The index only decides whether to restart. With 8 frames, index 8 returns 8 and leaves the clock
// alone, while 3 or -1 set the elapsed time to 0.
int CCTpxmlAnimate::beginAtFrame(int index) {
    if (!dynamic_cast<cocos2d::CCSprite*>(m_pTarget)) return 0;
    const size_t n = m_vFrames.size();
    if (index >= 0 && static_cast<size_t>(index) >= n) return static_cast<int>(n);
    initWithDuration(static_cast<float>(m_nDuration) * 0.001f);
    // The next step adds to the elapsed time instead of starting the clock.
    m_bFirstTick = false;
    return 0;
}

// ---- CCActionShapeAnimate ----

CCActionShapeAnimate::CCActionShapeAnimate() : m_pShape(nullptr) {}

CCActionShapeAnimate::~CCActionShapeAnimate() {}

cocos2d::CCObject* CCActionShapeAnimate::copyWithZone(cocos2d::CCZone* pZone) {
    CCActionShapeAnimate* copy = pZone && pZone->m_pCopyObject
                                     ? static_cast<CCActionShapeAnimate*>(pZone->m_pCopyObject)
                                     : new CCActionShapeAnimate();
    cocos2d::CCZone zone(copy);
    CCTpxmlAnimate::copyWithZone(&zone);
    // The pointer is copied without a reference, so both actions drive the same shape until
    // SetShape is called on the copy, and the shape has to outlive them or be replaced.
    copy->m_pShape = m_pShape;
    return copy;
}

// The shape has to be set beforehand, because its action name decides the timing. Any action but
// the run keeps the duration the base class worked out.
bool CCActionShapeAnimate::InitFromXml(XmlNode& root, cocos2d::CCTexture2D* texture, int durationOverride) {
    if (!CCTpxmlAnimate::InitFromXml(root, texture, durationOverride)) return false;
    if (!m_pShape || !(m_pShape->get_ActName() == __language_translate_utf8("跑"))) return true;
    // One run cycle covers two footsteps at the base walking speed.
    int32_t speed = UnitMove::sn_Speed[0];
    if (speed <= 0) speed = c_BaseRunSpeed;
    // Two steps of 60 points at a speed of 450 points per second take 60 * 2000 / 450 = 266 ms,
    // truncated. The product is formed in 64 bits so that a large step length cannot overflow.
    // Only the action's duration changes; m_nDuration keeps the file's value.
    const int32_t ms = _kdxClampToInt32(static_cast<long long>(m_nStepLength) * 2000 / speed);
    initWithDuration(static_cast<float>(ms) * 0.001f);
    // The delay per frame follows the new cycle, so the animation object agrees with the action's
    // duration.
    if (m_pAnimation)
        m_pAnimation->setDelayPerUnit(static_cast<float>(ms) /
                                      (static_cast<float>(m_vFrames.size()) * 1000.0f));
    return true;
}

// Draws on the shape's sprite rather than the action's target. The points are written on each
// call, even when the picture stays the same, so labels and effects added in mid-frame are placed
// at the next step.
void CCActionShapeAnimate::update(float t) {
    if (m_bStopped || !m_pShape) return;
    cocos2d::CCSprite* sprite = m_pShape->GetSprite();
    if (!sprite || FrameCount() == 0) return;
    const float p = ClampProgress(t);
    // Timed by the action's own duration, which the run cycle may have changed.
    const int64_t d = TruncToInt64(static_cast<double>(p) * static_cast<double>(getDuration()) * 1000.0);
    // The end of a cycle shows frame 0 again.
    const size_t i = PickFrame(p, d, false);
    const FrameInfo& info = m_vFrames[i];
    cocos2d::CCSpriteFrame* frame = SpriteFrameAt(i);
    // A frame stays up for many steps: set it again only when the sprite
    // shows something else.
    if (frame && !(sprite->isFrameDisplayed(frame) && sprite->isTextureRectRotated() == frame->isRotated() &&
                   sprite->getContentSize().equals(frame->getOriginalSize())))
        sprite->setDisplayFrame(frame);
    m_pShape->SetAnchor(info.anchorX, info.anchorY);
    m_pShape->HitPoint = cocos2d::CCPoint(info.hitX, info.hitY);

    const cocos2d::CCPoint head(info.headX, info.headY);
    const cocos2d::CCPoint hit(info.hitX, info.hitY);
    // The shape holds its unit weakly: the lock keeps the unit alive for this block, or yields
    // nothing when it is gone.
    if (stl::shared_ptr<QMUnit> unit = m_pShape->m_wpUnit.lock()) {
        unit->namePoint = head;
        if (unit->nameContainer) unit->nameContainer->setPosition(head);
        // The feet on the untrimmed frame, where the body's anchor puts them.
        const cocos2d::CCSize untrimmed = frame ? frame->getOriginalSize() : cocos2d::CCSize(0.0f, 0.0f);
        // An untrimmed frame of 100 x 80 with anchor (0.5, 0.25) puts the feet at (50, 20).
        // Without a sprite frame they fall to (0, 0).
        const cocos2d::CCPoint foot(untrimmed.width * info.anchorX, untrimmed.height * info.anchorY);
        for (QMUnit::EffectMap::value_type& entry : unit->effects) {
            ImageShape* effect = entry.second.first.get();
            if (!effect) continue;
            switch (entry.second.second) {
                case QMUnit::kEffectAtHead:
                    effect->set_Location(head, 0);
                    break;
                case QMUnit::kEffectAtHit:
                    effect->set_Location(hit, 0);
                    break;
                case QMUnit::kEffectAtFeet:
                    effect->set_Location(foot, 0);
                    break;
                // Effects with another placement keep their position.
                default:
                    break;
            }
        }
        std::vector<cocos2d::CCNode*>& nodes = unit->battleEffects;
        // Emptied entries are dropped first, since the loop below uses each pointer unchecked. The
        // order of the rest is kept.
        nodes.erase(std::remove(nodes.begin(), nodes.end(), static_cast<cocos2d::CCNode*>(nullptr)),
                    nodes.end());
        for (cocos2d::CCNode* node : nodes) node->setPosition(foot);
    }
    // Handled apart from the unit above: a shape that belongs to a pet also reports the head point
    // to the pet's owner, for the pet's label.
    if (stl::shared_ptr<QMUnit> owner = m_pShape->m_wpPetOwner.lock()) {
        owner->petNamePoint = head;
        if (owner->petLabelContainer) owner->petLabelContainer->setPosition(head);
    }
}

// Measures the rectangle cut from the texture, before any sprite scale.
float CCActionShapeAnimate::GetFirstFrameWidth() const {
    cocos2d::CCSpriteFrame* frame = SpriteFrameAt(0);
    return frame ? frame->getRect().size.width : 1.0f;
}

}  // namespace Tessarine
