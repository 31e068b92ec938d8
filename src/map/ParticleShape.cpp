/*
 * Shows a particle system for a shape and keeps it in step with the shape's place, scale and
 * visibility. Choosing a plist stores its name, looks up the texture it names and asks for that
 * texture to be loaded; OnAsynchLoadFinished then builds the system, retains it and hangs it under
 * the owner's node if the owner is attached. Setters store their value even without a system,
 * because the build reads the fields later. m_strFile outlives the system, so onExit can free the
 * system and onEnter can rebuild it from the name.
 */
#include "map/ParticleShape.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCParticleSystemQuad.h"
#include "cocos2d/CCPlatformMacros.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "map/Layer.h"
#include "tables/AttributeConverters.h"

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;

namespace particleshape_detail {

// Lets GetTexturePath drop comment nodes, which would otherwise shift its key and value pairs. The
// length is tested first so that memcmp stays within the name.
bool IsComment(const XmlNode& node) {
    const XString& name = node.m_NameText.name;
    return name.GetLength() == 3 && std::memcmp(name.c_str(), "!--", 3) == 0;
}

// A texture name stays inside the plist's folder: not absolute, no "..".
bool IsConfinedName(const XString& name) {
    std::string text(name.c_str(), static_cast<size_t>(name.GetLength()));
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.empty() || text[0] == '/') return false;
    size_t start = 0;
    // Checks the name segment by segment: "a\..\b.png" has become "a/../b.png" and fails at its
    // second segment, while "..a/b.png" passes because its first segment is three characters long.
    // The loop ends once start has moved past the end of the text.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        if (end - start == 2 && text.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace particleshape_detail

namespace Tessarine {

ParticleShape::ParticleShape() : AnchorPoint(0.5f, 0.5f), Scale(1.0f), m_pParticle(nullptr) {}

// The file name is not copied. Clone sets it afterwards, and set_ParticleSysFile would return
// early if the copy already had it.
ParticleShape::ParticleShape(const ParticleShape& other)
    : Shape(other), AnchorPoint(other.AnchorPoint), Scale(other.Scale), m_pParticle(nullptr) {}

ParticleShape::~ParticleShape() {
    // A system under a layer's node goes with that node; one no layer took
    // would stay in the scheduler.
    if (m_pParticle && !m_pParticle->getParent()) m_pParticle->cleanup();
    // Gives back the reference taken in OnAsynchLoadFinished.
    CC_SAFE_RELEASE(m_pParticle);
}

void ParticleShape::set_Visible(int visible) {
    Shape::set_Visible(visible);
    if (m_pParticle) m_pParticle->setVisible(IsVisible());
}

void ParticleShape::set_Location(const cocos2d::CCPoint& point, int heightOffset) {
    (void)heightOffset;
    Location = point;
    PlaceNode(m_pParticle, true);
}

void ParticleShape::set_ZBias(int zBias) {
    ZBias = zBias;
    PlaceNode(m_pParticle, false);
}

int ParticleShape::HitTest(const cocos2d::CCPoint& point) {
    // SetBoundBoxForScale builds the box relative to Location, so the point is made relative too.
    const cocos2d::CCPoint p(point.x - Location.x, point.y - Location.y);
    return get_BoundBox().containsPoint(p) ? 2 : 0;
}

REF<Shape> ParticleShape::Clone() const {
    ParticleShape* copy = new ParticleShape(*this);
    copy->set_ParticleSysFile(m_strFile, true);
    return AdoptClone(copy);
}

void ParticleShape::ReleaseParticle() {
    if (!m_pParticle) return;
    // The system joined the scheduler when it was made, which holds it until
    // it is cleaned up; without a parent nothing else does that.
    if (m_pParticle->getParent())
        m_pParticle->removeFromParentAndCleanup(true);
    else
        m_pParticle->cleanup();
    // Comes last, since the calls above need the object and this may be its final reference.
    m_pParticle->release();
    m_pParticle = nullptr;
}

void ParticleShape::Detach() {
    ReleaseParticle();
    Shape::Detach();
}

// Needs m_pParticle. The side is the start size, but at least 32, times s: a start size of 20 at s
// = 1.5 gives 48, and with the anchor at 0.5 the box runs from -24 to 24 on both axes.
void ParticleShape::SetBoundBoxForScale(float s) {
    const float v = std::max(32.0f, m_pParticle->getStartSize()) * s;
    BoundBox = cocos2d::CCRect(-v * AnchorPoint.x, -v * AnchorPoint.y, v, v);
}

void ParticleShape::UpdateScale(float layerScale) {
    if (!m_pParticle) return;
    const float s = Scale * layerScale;
    SetBoundBoxForScale(s);
    m_pParticle->setScale(s);
}

float ParticleShape::get_Scale() const {
    return Scale;
}

void ParticleShape::set_Scale(float scale) {
    Scale = scale;
    UpdateScale(get_LayerScale());
}

float ParticleShape::get_Duration() const {
    return m_pParticle ? m_pParticle->getDuration() : -1.0f;
}

void ParticleShape::onEnter() {
    if (m_pParticle || m_strFile.IsEmpty()) return;
    const XString file = m_strFile;
    // set_ParticleSysFile ignores a name equal to m_strFile, so the field is emptied and the name
    // passed from a copy.
    m_strFile.Empty();
    set_ParticleSysFile(file, true);
}

void ParticleShape::onExit() {
    ReleaseParticle();
}

bool ParticleShape::SerializeXml(XmlNode& node, bool load) {
    const signed char l = load ? 1 : 0;
    SerializeXmlAttCvtEx(l, node, "Flags", Flags);
    SerializeXmlAttCvtEx(l, node, "Name", Name);
    SerializeXmlAttCvtEx(l, node, "Location", Location);
    SerializeXmlAttCvtEx(l, node, "ZBias", ZBias);
    SerializeXmlAttCvtEx(l, node, "AnchorPoint", AnchorPoint);
    SerializeXmlAttCvtEx(l, node, "Scale", Scale);
    SerializeXmlAttCvtEx(l, node, "m_strFile", m_strFile);
    if (load) {
        // The attribute was read straight into m_strFile, so it is emptied here as in onEnter, or
        // no load would start. The fields above are read first because the build uses them.
        const XString file = m_strFile;
        m_strFile.Empty();
        set_ParticleSysFile(file, true);
    }
    return true;
}

XString ParticleShape::set_ParticleSysFile(const XString& file, bool async) {
    if (file == m_strFile) return file;
    m_strFile = file;
    if (async)
        AsynchLoadTexture(GetTexturePath(file), 0, nullptr);
    else
        OnAsynchLoadFinished(nullptr, XString(), 0, nullptr);
    return file;
}

XString ParticleShape::GetTexturePath(const XString& plist) {
    XmlParse doc;
    // An unreadable plist is reported when the engine reads it for the system.
    if (plist.IsEmpty() || !LoadXmlFromFile(doc, plist.c_str(), false, true)) return XString();
    XmlNode* dict = doc.FindFirstNode("dict");
    if (!dict) return XString();
    std::vector<XmlNode*> items;
    for (const REF<XmlNode>& child : dict->m_Nodes)
        if (child && !particleshape_detail::IsComment(*child)) items.push_back(child.get());
    // Entries of a plist dict alternate between key and value, so i moves in twos, and a last key
    // without a value is passed over.
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        if (items[i]->m_NameText.name != "key" || items[i]->m_NameText.value != "textureFileName") continue;
        XmlNode* value = items[i + 1];
        if (value->m_NameText.name != "string") break;
        const XString& name = value->m_NameText.value;
        if (!particleshape_detail::IsConfinedName(name)) {
            cocos2d::CCLog("ParticleShape: the texture %s of %s leaves its folder", name.c_str(),
                           plist.c_str());
            break;
        }
        return _kdxFileFixupPathA(
            _kdxFileGetFullPathA(_kdxFileGetRootA(plist.c_str()).c_str(), name.c_str()).c_str());
    }
    return XString();
}

void ParticleShape::OnAsynchLoadFinished(cocos2d::CCTexture2D* texture, const XString& path, long tag,
                                         XmlNode* node) {
    // The texture only says that the cache holds it now.
    (void)texture;
    (void)tag;
    (void)node;
    // The old system goes first, so a file that gives no system, or one with too large a texture,
    // leaves the shape with none.
    ReleaseParticle();
    if (m_strFile.IsEmpty()) return;
    cocos2d::CCParticleSystemQuad* system = cocos2d::CCParticleSystemQuad::create(m_strFile.c_str());
    if (!system) return;

    if (cocos2d::CCTexture2D* own = system->getTexture()) {
        const cocos2d::CCSize size = own->getContentSize();
        // A side of exactly 2048 still passes; 2049 on either side is refused.
        if (size.width > kMaxTextureSide || size.height > kMaxTextureSide) {
            // Evicted also when the system found it under another key than
            // the one loaded here (a synchronous set loads under none).
            cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
            if (!path.IsEmpty()) cache->removeTextureForKey(path.c_str());
            cache->removeTexture(own);
            return;
        }
    }

    m_pParticle = system;
    // create() returns an autoreleased system, so without this reference it could vanish while
    // m_pParticle still points to it.
    m_pParticle->retain();
    SetBoundBoxForScale(Scale);
    m_pParticle->setAnchorPoint(AnchorPoint);
    m_pParticle->setPosition(Location);
    m_pParticle->setVisible(IsVisible());
    m_pParticle->setScale(Scale);
    // Without an attached owner the system stays parentless, which is the case ReleaseParticle and
    // the destructor handle with cleanup().
    if (m_pOwner && m_pOwner->IsAttached())
        m_pOwner->GetNode()->addChild(m_pParticle, ShapeDepth(ZBias, Location.y));
}

}  // namespace Tessarine
