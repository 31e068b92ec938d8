/*
 * Keeps a sprite in step with the settings of a placed picture. __reload drops the old sprite,
 * makes an untextured one and picks the load by file extension; OnAsynchLoadFinished later
 * textures it or starts its animation, and UpdateScale fits it to Size. m_strLoading ties the two
 * halves together: it names the load whose result is still wanted. The shape holds its own
 * reference to both sprite and action, which ReleaseSprite or the destructor gives back.
 */
#include "map/ImageShape.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/AppDelegate.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCPlatformMacros.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/ccTypes.h"
#include "map/AnimateAction.h"
#include "map/Layer.h"
#include "map/ShapeFunction.h"
#include "tables/AttributeConverters.h"

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;

namespace imageshape_detail {

// The tag bit of a load that textures the sprite with the .pic rectangle.
const long kPicTag = 0x100;

// Comments stay in the parsed tree as nodes with this name, so a walk over children must step past
// them.
bool IsComment(const XmlNode& node) {
    const XString& name = node.m_NameText.name;
    return name.GetLength() == 3 && std::memcmp(name.c_str(), "!--", 3) == 0;
}

XmlNode* FirstElement(const XmlNode& parent) {
    for (const REF<XmlNode>& child : parent.m_Nodes)
        if (child && !IsComment(*child)) return child.get();
    return nullptr;
}

template <class T>
T ReadAtt(XmlNode& node, const char* name) {
    T value = T();
    Tessarine::SerializeXmlAttCvtEx<T>(1, node, name, value);
    return value;
}

// One run of the animation in milliseconds, as the animation itself counts
// it: the cycle duration, or the sum of the frame durations without one.
int32_t TpxmlDuration(XmlNode& root) {
    XmlNode* params = root.FindFirstNode("RelativeParams");
    if (!params) return 0;
    const int32_t duration = ReadAtt<int>(*params, "Duration");
    if (duration >= 1) return duration;
    // Summed in 64 bits and clamped at the end, so many long frames cannot wrap. Three frames of
    // 100 give 300.
    long long sum = 0;
    for (const REF<XmlNode>& child : params->m_Nodes)
        if (child && !IsComment(*child)) sum += ReadAtt<int>(*child, "Duraion");
    return _kdxClampToInt32(sum);
}

}  // namespace imageshape_detail

namespace Tessarine {

ImageShape::ImageShape()
    : Duration(0),
      AnchorPoint(0.5f, 0.5f),
      Size(0, 0),
      ConstantScale(1.0f),
      MirrorX(false),
      MirrorY(false),
      IgnoreShow(false),
      m_pSprite(nullptr),
      m_pAction(nullptr),
      m_rcPic(0, 0, 0, 0) {}

// Sprite and action are not copied, or both objects would release the same references. Clone gives
// the copy its own sprite by reloading.
ImageShape::ImageShape(const ImageShape& other)
    : Shape(other),
      Duration(other.Duration),
      AnchorPoint(other.AnchorPoint),
      Size(other.Size),
      ConstantScale(other.ConstantScale),
      MirrorX(other.MirrorX),
      MirrorY(other.MirrorY),
      IgnoreShow(other.IgnoreShow),
      m_strFile(other.m_strFile),
      m_pSprite(nullptr),
      m_pAction(nullptr),
      m_rcPic(0, 0, 0, 0) {}

ImageShape::~ImageShape() {
    // The sprite stays where it was put (effects remove it by action).
    CC_SAFE_RELEASE(m_pAction);
    CC_SAFE_RELEASE(m_pSprite);
}

void ImageShape::set_Visible(int visible) {
    Shape::set_Visible(visible);
    if (m_pSprite) m_pSprite->setVisible(IsVisible());
}

void ImageShape::set_Location(const cocos2d::CCPoint& point, int heightOffset) {
    (void)heightOffset;
    Location = point;
    PlaceNode(m_pSprite, true);
}

void ImageShape::set_ZBias(int zBias) {
    ZBias = zBias;
    PlaceNode(m_pSprite, false);
}

cocos2d::CCRect& ImageShape::get_BoundBox() {
    // An animation changes the frame, and with it the box, all the time.
    if (m_pAction && m_pSprite) ShapeFunction::UpdateBoundBox(m_pSprite, BoundBox);
    return BoundBox;
}

int ImageShape::HitTest(const cocos2d::CCPoint& point) {
    // get_BoundBox refreshes the box of an animated sprite first; the member itself may be a frame
    // behind.
    return ShapeFunction::HitTestByTexture(point, Location, m_pSprite, get_BoundBox());
}

REF<Shape> ImageShape::Clone() const {
    ImageShape* copy = new ImageShape(*this);
    copy->__reload(false);
    return AdoptClone(copy);
}

// Can be called repeatedly, since each pointer is nulled after its release. The shape's own
// reference keeps the sprite alive while it leaves its parent, so the release comes last.
void ImageShape::ReleaseSprite() {
    if (m_pAction) {
        if (m_pSprite) m_pSprite->stopAction(m_pAction);
        m_pAction->release();
        m_pAction = nullptr;
    }
    if (m_pSprite) {
        m_pSprite->removeFromParentAndCleanup(true);
        m_pSprite->release();
        m_pSprite = nullptr;
    }
}

void ImageShape::Detach() {
    ReleaseSprite();
    Shape::Detach();
}

void ImageShape::onEnter() {
    // onExit drops the sprite, so coming back loads it again, with Size kept.
    if (!m_pSprite) __reload(false);
}

void ImageShape::onExit() {
    ReleaseSprite();
}

void ImageShape::SetOwner(Layer* layer) {
    if (ShapeFunction::MoveShapeAndCCSpriteToAnotherLayer(m_pSprite, this, m_pOwner, layer) != 1) return;
    // The new owner must be set before the reload, which adds the sprite to the owner's node.
    // Reload also resets Size.
    m_pOwner = layer;
    Reload();
}

void ImageShape::set_SpriteFile(const XString& file) {
    if (file == m_strFile) return;
    m_strFile = file;
    __reload(true);
}

void ImageShape::Reload() {
    const XString file = m_strFile;
    // Emptied so that set_SpriteFile sees a change and does not return early; the local copy
    // carries the name across.
    m_strFile.Empty();
    set_SpriteFile(file);
}

void ImageShape::set_ConstantScale(float scale) {
    ConstantScale = scale;
    UpdateScale(get_LayerScale());
}

bool ImageShape::SerializeXml(XmlNode& node, bool load) {
    const signed char l = load ? 1 : 0;
    SerializeXmlAttCvtEx(l, node, "Flags", Flags);
    SerializeXmlAttCvtEx(l, node, "Name", Name);
    SerializeXmlAttCvtEx(l, node, "Location", Location);
    SerializeXmlAttCvtEx(l, node, "ZBias", ZBias);
    SerializeXmlAttCvtEx(l, node, "AnchorPoint", AnchorPoint);
    SerializeXmlAttCvtEx(l, node, "m_strFile", m_strFile);
    SerializeXmlAttCvtEx(l, node, "ConstantScale", ConstantScale);
    // A zero factor would shrink the picture to nothing, so a loaded one becomes 1.
    if (load && std::fabs(ConstantScale) < 1e-6f) ConstantScale = 1.0f;
    SerializeXmlAttCvtEx(l, node, "MirrorX", MirrorX);
    SerializeXmlAttCvtEx(l, node, "MirrorY", MirrorY);
    SerializeXmlAttCvtEx(l, node, "IgnoreShow", IgnoreShow);
    const bool hasSize = SerializeXmlAttCvtEx(l, node, "Size", Size) != 0;
    // Comes last because the reload reads the settings above. Without a stored Size it is reset
    // and taken from the texture.
    if (load) __reload(!hasSize);
    return true;
}

void ImageShape::__reload(bool resetSize) {
    Duration = 0;
    ReleaseSprite();
    m_strLoading.Empty();

    m_pSprite = cocos2d::CCSprite::create();
    m_pSprite->retain();
    if (m_pOwner && m_pOwner->IsAttached())
        m_pOwner->GetNode()->addChild(m_pSprite, ShapeDepth(ZBias, Location.y));

    // Zero is the sign for OnAsynchLoadFinished to take the size from the texture.
    if (resetSize) Size = cocos2d::CCSize(0, 0);
    if (m_strFile.IsEmpty()) return;

    const long resetTag = resetSize ? 1 : 0;
    const XString ext = _kdxFileGetExtA(m_strFile.c_str());
    if (KDX::strcasecmp(ext.c_str(), "pic") == 0) {
        XmlParse doc;
        if (!LoadXmlFromFile(doc, m_strFile.c_str(), true, true)) return;
        XmlNode* rect = imageshape_detail::FirstElement(doc);
        if (!rect) return;
        // Fractions of the texture, not pixels: StartX 0.25 and Width 0.5 on a 256-wide texture
        // give 64 and 128. Stored before the load is asked for, because its callback reads them.
        m_rcPic = cocos2d::CCRect(imageshape_detail::ReadAtt<float>(*rect, "StartX"),
                                  imageshape_detail::ReadAtt<float>(*rect, "StartY"),
                                  imageshape_detail::ReadAtt<float>(*rect, "Width"),
                                  imageshape_detail::ReadAtt<float>(*rect, "Height"));
        m_strLoading = rect->FindAttribValue("File");
        AsynchLoadTexture(m_strLoading, imageshape_detail::kPicTag | resetTag, nullptr);
    } else if (KDX::strcasecmp(ext.c_str(), "tpxml") == 0) {
        REF<XmlParse> doc;
        doc.CreateInstance();
        if (!LoadXmlFromFile(*doc, m_strFile.c_str(), true, true)) return;
        // The texture lies relative to the folder of the .tpxml file.
        m_strLoading = _kdxFileGetFullPathA(_kdxFileGetRootA(m_strFile.c_str()).c_str(),
                                            doc->FindAttribValue("File").c_str());
        Duration = imageshape_detail::TpxmlDuration(*doc);
        // The load holds the document until the animation is built from it.
        AsynchLoadTexture(m_strLoading, reinterpret_cast<long>(doc.get()), doc.get());
    } else {
        // Set before the request, since the callback compares its path against this one.
        m_strLoading = m_strFile;
        AsynchLoadTexture(m_strLoading, resetTag, nullptr);
    }
}

void ImageShape::OnAsynchLoadFinished(cocos2d::CCTexture2D* texture, const XString& path, long tag,
                                      XmlNode* node) {
    // The sprite may be gone through onExit or Detach. When a load brings no texture, the sprite
    // stays as it is.
    if (!m_pSprite || !texture) return;
    // A load of a picture that was replaced since.
    if (path != m_strLoading) return;

    m_fActScale = 1.0f;
    // The node is tested before the tag: an animation's tag is a pointer value, and its bits could
    // match kPicTag by chance.
    if (node) {
        CCTpxmlAnimate* animate = new CCTpxmlAnimate();
        animate->autorelease();
        if (animate->InitFromXml(*node, texture, -1)) {
            m_fActScale = animate->GetScale();
            if (m_pAction) {
                m_pSprite->stopAction(m_pAction);
                m_pAction->release();
            }
            m_pAction = cocos2d::CCRepeatForever::create(animate);
            m_pAction->retain();
            // Must come before the update below: running the action gives the animation its
            // target.
            m_pSprite->runAction(m_pAction);
            // The first frame shows at once, not one frame later.
            animate->update(0.0f);
            // Adds the frame's light to what lies behind, weighted by alpha, instead of covering
            // it.
            if (animate->IsHeightLight()) m_pSprite->setBlendFunc(cocos2d::ccBlendFunc{GL_SRC_ALPHA, GL_ONE});
        }
    } else if (tag & imageshape_detail::kPicTag) {
        const cocos2d::CCSize size = texture->getContentSize();
        m_pSprite->initWithTexture(
            texture, cocos2d::CCRect(m_rcPic.origin.x * size.width, m_rcPic.origin.y * size.height,
                                     m_rcPic.size.width * size.width, m_rcPic.size.height * size.height));
    } else {
        m_pSprite->initWithTexture(texture);
    }

    if (Size.width == 0 || Size.height == 0) {
        const cocos2d::CCSize& content = m_pSprite->getContentSize();
        // A 100 x 50 frame with animation scale 2 gives Size 200 x 100, and UpdateScale divides by
        // the content again to get 2.
        Size = cocos2d::CCSize(content.width * m_fActScale, content.height * m_fActScale);
    }
    if (!m_pAction) m_pSprite->setAnchorPoint(AnchorPoint);
    m_pSprite->setPosition(Location);
    m_pSprite->setVisible(IsVisible());
    // Follows size, anchor and position, because it also recomputes BoundBox from the sprite.
    UpdateScale(get_LayerScale());
    ShapeFunction::SetAssistSprite(m_pSprite);
}

void ImageShape::UpdateScale(float layerScale) {
    if (!m_pSprite) return;
    const cocos2d::CCSize& content = m_pSprite->getContentSize();
    // An untextured sprite has no size to fit: it keeps factor 1 rather than
    // an infinite scale.
    float fx = 1.0f;
    float fy = 1.0f;
    // In this mode the stored Size has no effect on the sprite; the animation's own scale is used,
    // or 1 for a still picture.
    if (IgnoreShow) {
        fx = fy = m_fActScale;
    } else {
        if (content.width != 0) fx = Size.width / content.width;
        if (content.height != 0) fy = Size.height / content.height;
    }
    // Mirroring is a negative factor. Size 200 on content 100 with ConstantScale 0.5, MirrorX and
    // layer scale 1 gives 0.5 * -1 * 2 * 1 = -1.
    m_pSprite->setScaleX(ConstantScale * (MirrorX ? -1.0f : 1.0f) * fx * layerScale);
    m_pSprite->setScaleY((MirrorY ? -1.0f : 1.0f) * fy * layerScale * ConstantScale);
    ShapeFunction::UpdateBoundBox(m_pSprite, BoundBox);
}

}  // namespace Tessarine
