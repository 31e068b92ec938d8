/*
 * Turns a sprite file's action list into an engine sprite that plays one animation at a time.
 * set_SpriteFile reads the rows, makes a fresh sprite and replays the action by name. set_ActName
 * looks the name up, parses the animation file through a cache shared by all shapes, and loads its
 * texture; BuildAnimation and StartAnimAction then swap the new animation in. ActName and
 * m_strTexture are recorded before a texture arrives, and a finished load that no longer matches
 * them is dropped. Placement, scale, flip and tint live in the shape, so they can be put back
 * whenever the sprite is rebuilt.
 */
#include "map/ActionShape.h"

#include <cmath>
#include <unordered_map>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCPlatformMacros.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCSpriteFrame.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "map/AnimateAction.h"
#include "map/CCHSLPretreatment.h"
#include "map/ImageShape.h"
#include "map/Layer.h"
#include "map/RoleActions.h"
#include "map/Scene.h"
#include "map/ShapeFunction.h"
#include "tables/AttributeConverters.h"
#include "tables/Attributes.h"
#include "tables/SceneAttribute.h"
#include "unit/QMUnit.h"

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;

namespace actionshape_detail {

const char* const kIdle = "待机";
const char* const kRun = "跑";
const char* const kHit = "挨打";
const char* const kAirborne = "浮空";
const char* const kShadowFile = "fx/shadow/shade.png";
// Textures wider or higher than this are refused on the synchronous path.
const float kMaxTextureSide = 2048.0f;
// A loaded Scale below this, zero and negative values included, is replaced by 1 in SerializeXml.
const float kMinScale = 1e-5f;

const cocos2d::ccColor3B kLightenColour = {66, 255, 255};
const cocos2d::ccColor3B kGrayColour = {76, 150, 29};
const cocos2d::ccBlendFunc kAlphaBlend = {CC_GL_SRC_ALPHA, CC_GL_ONE_MINUS_SRC_ALPHA};
const cocos2d::ccBlendFunc kAdditiveBlend = {CC_GL_SRC_ALPHA, CC_GL_ONE};

// The texture lies relative to the .tpxml's folder.
XString TexturePathOf(const XString& tpxml, const XmlNode& root) {
    // The file name itself stands in for a folder that ".." steps out of: "fx/a.tpxml" with File
    // "a.png" joins to "fx/a.tpxml/../a.png" before the path is fixed up.
    XString joined(tpxml);
    joined += "/../";
    joined += root.FindAttribValue("File");
    return _kdxFileFixupPathA(joined.c_str(), joined.GetLength());
}

// More distinct files than a crowded scene names; past it the kept ones go.
const size_t kMaxParsedFiles = 512;

// Every monster of a kind names the same files: they are parsed once.
struct ParsedFiles {
    typedef std::unordered_map<XString, REF<XmlParse>, KDX::hash_string, KDX::equal_string> Map;
    Map files;
    unsigned generation = 0;

    // A function-local static is built on first use, so the cache is ready whichever static
    // initialiser or caller reaches it first.
    static ParsedFiles& Shared() {
        static ParsedFiles parsed;
        return parsed;
    }
    // Kept documents name what the files held when the lookup was as now.
    Map& Current() {
        // Staleness is noticed at lookup: when the file utilities report another generation, the
        // whole map goes at once. Code that reads or adds entries must come through here, or it
        // may hand out documents from the former folders.
        const unsigned now = cocos2d::CCFileUtils::getLookupGeneration();
        if (now != generation) {
            files.clear();
            generation = now;
        }
        return files;
    }
};

// A parsed document, shared and never changed, or null when the file is
// missing or not XML (not kept: a pack may bring it later).
REF<XmlParse> ParseFile(const XString& path) {
    ParsedFiles::Map& files = ParsedFiles::Shared().Current();
    ParsedFiles::Map::const_iterator it = files.find(path);
    if (it != files.end()) return it->second;
    REF<XmlParse> doc;
    doc.CreateInstance();
    if (!Tessarine::LoadXmlFromFile(*doc, path.c_str(), false, true)) return REF<XmlParse>();
    // Emptied before the insert, so the map never holds more than 512 entries: with 512 kept, a
    // new file leaves only itself. This drops the map's references alone; a shape still holds its
    // playing document through m_xmlAct.
    if (files.size() >= kMaxParsedFiles) files.clear();
    files.emplace(path, doc);
    return doc;
}

// The application core purges cached data and replaces downloaded files,
// but cannot link the map.
void ForgetParsedFiles(const char* path) {
    // A null path means everything is to be forgotten, a given path just that one file.
    if (path)
        Tessarine::ActionShape::ForgetParsedFile(XString(path));
    else
        Tessarine::ActionShape::PurgeParsedFiles();
}
// The constructor of the global below hooks ForgetParsedFiles into the application core during
// static initialisation, so no start-up code has to call it.
struct ParsedFilesInstaller {
    ParsedFilesInstaller() { Tessarine::AppDelegate::s_pfnForgetParsedFiles = &ForgetParsedFiles; }
};
ParsedFilesInstaller g_parsedFilesInstaller;

void SetProgram(cocos2d::CCSprite* sprite, const char* key) {
    sprite->setShaderProgram(cocos2d::CCShaderCache::sharedShaderCache()->programForKey(key));
}

// The first frame of an animation (its untrimmed size), or null.
cocos2d::CCSpriteFrame* FirstFrame(const Tessarine::CCTpxmlAnimate& animation) {
    // Each link is checked because an animation may have no frame list or an empty one; callers
    // must expect null.
    cocos2d::CCAnimation* frames = animation.GetAnimation();
    if (!frames || !frames->getFrames() || frames->getFrames()->count() == 0) return nullptr;
    cocos2d::CCAnimationFrame* first = static_cast<cocos2d::CCAnimationFrame*>(frames->getFrames()->objectAtIndex(0));
    return first ? first->getSpriteFrame() : nullptr;
}

}  // namespace actionshape_detail

namespace Tessarine {

using namespace actionshape_detail;

void ActionShape::PurgeParsedFiles() {
    // Shapes that are playing keep their own reference to their document, so purging does not
    // disturb them; the next lookup parses the file again.
    ParsedFiles::Shared().files.clear();
}

void ActionShape::ForgetParsedFile(const XString& path) {
    // The key is the path exactly as it was passed to ParseFile. A path that is not kept is simply
    // ignored.
    ParsedFiles::Shared().files.erase(path);
}

size_t ActionShape::ParsedFileCount() {
    // Counts through Current, so documents left from an older lookup generation are dropped first
    // and not counted.
    return ParsedFiles::Shared().Current().size();
}

// All owned pointers start null, which the release paths rely on. BodyWidth starts at -1 as the
// mark for "not measured yet", and StartAnimAction fills it in.
ActionShape::ActionShape()
    : m_bLighten(false),
      m_bGray(false),
      HitPoint(0.0f, 0.0f),
      BodyWidth(-1.0f),
      m_ptAnchor(0.5f, 0.5f),
      Scale(1.0f),
      m_pSprite(nullptr),
      m_bLoop(false),
      m_bFlip(false),
      FaceLeft(false),
      m_mapActions(100),
      m_pAnimAction(nullptr),
      m_pShadow(nullptr),
      m_pShadowLayer(nullptr),
      m_Color(cocos2d::ccc3(255, 255, 255)),
      IdleSize(0.0f, 0.0f),
      H(0.0f),
      S(0.0f),
      L(0.0f),
      FootHeight(0.0f) {}

// Delegating to the default constructor matters: set_SpriteFile, reached through CopyFrom,
// releases the old sprite and action, so those pointers must already be null.
ActionShape::ActionShape(const ActionShape& other) : ActionShape() {
    CopyFrom(other);
}

ActionShape& ActionShape::operator=(const ActionShape& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

ActionShape::~ActionShape() {
    // The running animation points at this shape; it must not outlive it on
    // a sprite that lives on elsewhere.
    if (m_pAnimAction) {
        // Stopping comes before the releases, while the sprite pointer is still held by this
        // shape.
        if (m_pSprite) m_pSprite->stopAction(m_pAnimAction);
        m_pAnimAction->release();
        m_pAnimAction = nullptr;
    }
    CC_SAFE_RELEASE_NULL(m_pSprite);
    CC_SAFE_RELEASE_NULL(m_pShadow);
}

// The file comes last because loading it uses what was copied before: the owner to attach the new
// sprite to, the location and flip to give it, and H, S and L to recolour its textures. The links
// to the unit and pet owner are not copied.
void ActionShape::CopyFrom(const ActionShape& other) {
    Flags = other.Flags;
    Name = other.Name;
    ZBias = other.ZBias;
    m_pOwner = other.m_pOwner;
    Location = other.Location;
    BoundBox = other.BoundBox;
    m_fActScale = other.m_fActScale;
    m_ptAnchor = other.m_ptAnchor;
    Scale = other.Scale;
    m_bFlip = other.m_bFlip;
    FaceLeft = other.FaceLeft;
    H = other.H;
    S = other.S;
    L = other.L;
    set_SpriteFile(other.m_strFile, true);
}

unsigned long long ActionShape::get_ClassID() const {
    return kActionShapeClassID;
}

cocos2d::CCNode* ActionShape::GetNode() const {
    return m_pSprite;
}

void ActionShape::SetNode(cocos2d::CCSprite* sprite) {
    if (sprite == m_pSprite) return;
    // Retained before the old one is released, the usual order for swapping references. The sprite
    // is not added to a layer here, so its parent stays as the caller left it.
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_pSprite);
    m_pSprite = sprite;
}

// Both branches stop the sprite's actions. m_pAnimAction keeps a separate reference, so callers
// that rebuild or leave the scene release that pointer as well.
void ActionShape::ReleaseSprite() {
    if (!m_pSprite) return;
    // A sprite never put in a layer has no parent to remove it from; its
    // running animation would keep it alive and keep calling into this shape.
    if (m_pSprite->getParent())
        m_pSprite->removeFromParentAndCleanup(true);
    else
        m_pSprite->cleanup();
    m_pSprite->release();
    m_pSprite = nullptr;
}

void ActionShape::RemoveShadow() {
    // Safe to call without a shadow, which lets SetShadow use it for first and later calls alike.
    if (!m_pShadow) return;
    m_pShadow->removeFromParentAndCleanup(true);
    m_pShadow->release();
    m_pShadow = nullptr;
}

// ---- sprite file and actions ----

void ActionShape::set_SpriteFile(const XString& file, bool async) {
    // The same file again costs nothing, and callers that need a real rebuild use
    // ReloadSpriteFile. The new name is stored before parsing, and BodyWidth goes back to unknown
    // so that the next animation started measures the figure anew.
    if (file == m_strFile) return;
    m_strFile = file;
    BodyWidth = -1.0f;

    REF<XmlParse> doc = ParseFile(file);
    if (!doc) return;

    m_mapActions.clear();
    for (const REF<XmlNode>& child : doc->m_Nodes) {
        if (!child || attributes_detail::IsCommentNode(*child)) continue;
        REF<ActionAttribute> row;
        row.CreateInstance();
        row->SerializeXml(*child, 1);
        // A later row of the same name wins.
        m_mapActions[row->Name] = row;
    }

    // Gives up this shape's reference only; ReleaseSprite just below is what stops the action on
    // the sprite.
    if (m_pAnimAction) {
        m_pAnimAction->release();
        m_pAnimAction = nullptr;
    }
    ReleaseSprite();
    // create returns an autoreleased sprite, so it is retained to live as long as this shape holds
    // it. Without an owner node it stays parentless, a case ReleaseSprite handles.
    m_pSprite = cocos2d::CCSprite::create();
    m_pSprite->retain();
    m_pSprite->setPosition(Location);
    m_pSprite->setVisible(IsVisible());
    if (m_pOwner && m_pOwner->GetNode())
        m_pOwner->GetNode()->addChild(m_pSprite, ShapeDepth(ZBias, Location.y));
    ShapeFunction::SetAssistSprite(m_pSprite);

    // ActName is emptied first because set_ActName treats a looping request for the current name
    // as already done and would leave the new sprite blank. If the new file has no such action, or
    // the name was empty, idle is tried instead.
    const XString current = ActName;
    ActName = XString();
    if (!set_ActName(current, true, async, 0)) set_ActName(XString(kIdle), true, async, 0);

    // Gray first: leaving gray resets the colour, which would undo lighten.
    SetGray(m_bGray);
    if (m_bLighten)
        SetBlendLighten();
    else
        SetBlendDefault();
    if (stl::shared_ptr<QMUnit> unit = m_wpUnit.lock()) unit->ShowNameLabel();
    if (m_bFlip) {
        // The new sprite is not mirrored yet.
        m_bFlip = false;
        // SetFlip mirrors only on a change of the flag, which is why it was just set to false.
        SetFlip(true);
    }
    // Goes through the full setter, so the shadow, the name labels and the unit's pet figure get
    // the same visibility as the new sprite.
    set_Visible(Flags & kShapeVisible);
}

// Clearing the name gets past the same-file check in set_SpriteFile. With no file set, both names
// are empty and nothing happens.
void ActionShape::ReloadSpriteFile(bool async) {
    const XString file = m_strFile;
    m_strFile = XString();
    set_SpriteFile(file, async);
}

cocos2d::CCImagePretreatment* ActionShape::MakePretreatment() const {
    // Built from H, S and L at the moment of the call, so each load uses the colour change in
    // force when it was requested.
    return CCHSLPretreatment::createForShapeColour(H, S, L);
}

bool ActionShape::set_ActName(const XString& name, bool loop, bool async, int durationMs) {
    if (name.IsEmpty()) return false;
    // A one-shot action is not cut by the hit reaction.
    if (name == kHit && !m_bLoop) return false;
    // Asking again for the loop that is current succeeds without restarting it, so callers may
    // repeat the request freely. A one-shot request with the same name does go on and start over.
    if (loop && name == ActName) return true;

    ActionMap::const_iterator it = m_mapActions.find(name);
    if (it == m_mapActions.end() || !it->second || !m_pSprite) return false;
    const REF<ActionAttribute> record = it->second;
    if (!(record->File.Right(5) == "tpxml")) return false;

    // Parsed aside, so a file that fails leaves the pending action's document.
    REF<XmlParse> doc = ParseFile(record->File);
    if (!doc) return false;
    // These fields describe the pending action from now on. OnAsynchLoadFinished_ActionShape
    // compares its path and name with m_strTexture and ActName, so they must be set before a load
    // is requested or finished.
    m_xmlAct = doc;
    m_strTexture = TexturePathOf(record->File, *doc);
    ActName = name;
    m_bLoop = loop;

    cocos2d::CCImagePretreatment* pretreatment = MakePretreatment();
    const long recordId = static_cast<long>(record->ID);
    if (async) {
        // The request time travels with the load, so a one-shot action whose texture came too late
        // can be skipped. True here means that the load was requested, not that the action is
        // already playing.
        AsynchLoadTexture_ActionShape(m_strTexture, recordId, ShapeFunction::GetTime(), name, durationMs,
                                      pretreatment);
        return true;
    }

    cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
    cocos2d::CCTexture2D* texture = cache->addImage(m_strTexture.c_str(), pretreatment);
    if (!texture) return false;
    const cocos2d::CCSize size = texture->getContentSize();
    // A side of exactly 2048 passes and 2049 is refused. The texture was cached by addImage, so it
    // is taken out again under the same path and pretreatment.
    if (size.width > kMaxTextureSide || size.height > kMaxTextureSide) {
        cache->removeTextureForKey(m_strTexture.c_str(), pretreatment);
        return false;
    }
    // Finishes through the same function as an asynchronous load, so both ways start actions by
    // the same rules.
    OnAsynchLoadFinished_ActionShape(texture, m_strTexture, recordId, ShapeFunction::GetTime(), name, durationMs);
    return true;
}

void ActionShape::AsynchLoadTexture_ActionShape(const XString& path, long record, long long startMs, XString name,
                                                int durationMs, cocos2d::CCImagePretreatment* pretreatment) {
    // The target object holds a counted reference to this shape, so the shape stays alive until
    // the load reports back, even if its other holders let go.
    CCAsynchLoadTexture_ActionShape* target =
        new CCAsynchLoadTexture_ActionShape(this, path, record, startMs, name, durationMs);
    target->autorelease();
    cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(
        path.c_str(), pretreatment, target, callfuncO_selector(CCAsynchLoadTexture_ActionShape::OnLoadFinished));
}

// The caller must have set m_xmlAct to the action's document and must hold a sprite. When the
// document cannot be turned into an animation, the function returns before touching the running
// one.
CCActionShapeAnimate* ActionShape::BuildAnimation(cocos2d::CCTexture2D* texture, const XString& name) {
    CCActionShapeAnimate* animation = new CCActionShapeAnimate();
    animation->autorelease();
    animation->SetShape(this);
    if (!m_xmlAct || !animation->InitFromXml(*m_xmlAct, texture, -1)) return nullptr;

    m_fActScale = animation->GetScale();

    FootHeight = 0.0f;
    cocos2d::CCSpriteFrame* first = FirstFrame(*animation);
    if (first && !animation->GetFrames().empty())
        FootHeight = first->getOriginalSize().height * animation->GetFrames()[0].anchorY;
    // Updated by the idle action alone, so the size stays available while other actions play.
    if (first && name == __language_translate_utf8(kIdle)) IdleSize = first->getOriginalSize();

    if (m_pAnimAction) {
        // The old action goes only once its replacement exists, so two animations never drive the
        // sprite together.
        m_pSprite->stopAction(m_pAnimAction);
        m_pAnimAction->release();
        m_pAnimAction = nullptr;
    }
    return animation;
}

void ActionShape::StartAnimAction(cocos2d::CCAction* action, CCActionShapeAnimate* animation) {
    // The shape keeps its own reference beside the one the running action has, because
    // m_pAnimAction is later passed to stopAction and must still be valid then.
    m_pAnimAction = action;
    m_pAnimAction->retain();
    m_pSprite->runAction(m_pAnimAction);
    // Applies the first frame now; otherwise the sprite would wait for the scheduler's next tick.
    animation->update(0.0f);
    // After the first frame: a sprite taking a new texture resets its blend.
    if (animation->IsHeightLight()) m_pSprite->setBlendFunc(kAdditiveBlend);

    // Measured once per sprite file, by the first action started after it. A BodyWidth of 150 in
    // the animation file gives 1.5; without one, a first frame 120 wide at an animation scale of
    // 0.5 gives 0.6.
    if (BodyWidth < 0.0f) {
        const int width = PropertyGridEditor::PropertyConvert<int, XString>::FromString(
            m_xmlAct->FindAttribValueEx("AbsParams/BodyWidth").c_str());
        if (width >= 1)
            BodyWidth = static_cast<float>(width) / 100.0f;
        else
            BodyWidth = animation->GetFirstFrameWidth() / 100.0f * m_fActScale;
    }
    // BuildAnimation may have changed m_fActScale and BodyWidth may just have been set, so sprite
    // and shadow are sized again.
    UpdateScale(get_LayerScale());
}

void ActionShape::OnAsynchLoadFinished_ActionShape(cocos2d::CCTexture2D* texture, const XString& path, long record,
                                                   long long startMs, XString name, int durationMs) {
    (void)record;
    // A newer action was set meanwhile, or the sprite is gone.
    if (!m_pSprite || !texture || path != m_strTexture || name != ActName) return;
    XmlNode* params = m_xmlAct ? m_xmlAct->FindFirstNode("RelativeParams") : nullptr;
    if (!params) return;

    // Loops can start at any time, but a one-shot action has a deadline. With durationMs 0 and a
    // Duration of 800 in the file, a texture that arrives 900 ms after the request gives 800 - 900
    // = -100, and the action is not started; at exactly 800 ms it still is.
    if (!m_bLoop) {
        int d = durationMs;
        if (d < 1) SerializeXmlAttCvtEx<int>(1, *params, "Duration", d);
        // The action would already be over.
        if (static_cast<long long>(d) - (ShapeFunction::GetTime() - startMs) < 0) return;
    }

    CCActionShapeAnimate* animation = BuildAnimation(texture, name);
    if (!animation) return;

    cocos2d::CCAction* action = nullptr;
    if (m_bLoop) {
        action = cocos2d::CCRepeatForever::create(animation);
    } else {
        const XString idle(__language_translate_utf8(kIdle));
        // The idle step follows the animation in one sequence, so a one-shot action needs no timer
        // to return. The flip is passed as it is now.
        action = cocos2d::CCSequence::createWithTwoActions(
            animation, SetActionShapeActAction::create(this, idle, m_bFlip, false));
    }
    StartAnimAction(action, animation);
}

// Everything that can fail up to the texture is tried before any member changes, so an unknown
// action or a missing file leaves the current one playing.
cocos2d::CCFiniteTimeAction* ActionShape::set_ActName(const XString& name, int ms, int repeats) {
    if (name.IsEmpty() || !m_pSprite) return nullptr;
    ActionMap::const_iterator it = m_mapActions.find(name);
    if (it == m_mapActions.end() || !it->second) return nullptr;
    const REF<ActionAttribute> record = it->second;
    if (!(record->File.Right(5) == "tpxml")) return nullptr;

    REF<XmlParse> doc = ParseFile(record->File);
    if (!doc || !doc->FindFirstNode("RelativeParams")) return nullptr;
    const XString texturePath = TexturePathOf(record->File, *doc);
    cocos2d::CCTexture2D* texture =
        cocos2d::CCTextureCache::sharedTextureCache()->addImage(texturePath.c_str(), MakePretreatment());
    if (!texture) return nullptr;

    m_xmlAct = doc;
    m_strTexture = texturePath;
    ActName = name;

    CCActionShapeAnimate* animation = BuildAnimation(texture, name);
    if (!animation) return nullptr;

    const XString idle(__language_translate_utf8(kIdle));
    cocos2d::CCAction* action = nullptr;
    // A repeat count takes precedence: ms is read only when repeats is 0.
    if (repeats != 0) {
        action = cocos2d::CCSequence::createWithTwoActions(
            cocos2d::CCRepeat::create(animation, static_cast<unsigned>(repeats)),
            SetActionShapeActAction::create(this, idle, m_bFlip, true));
    } else {
        // 1500 ms becomes 1.5 seconds; 0 means one cycle of the animation.
        const float d = ms != 0 ? static_cast<float>(ms) * 0.001f : animation->getDuration();
        // Two branches run side by side: the repeat keeps the picture moving while the delay
        // counts down to the idle step. The 100 cycles only have to outlast the delay; a
        // half-second cycle covers 50 seconds.
        action = cocos2d::CCSpawn::createWithTwoActions(
            cocos2d::CCRepeat::create(animation, 100),
            cocos2d::CCSequence::createWithTwoActions(cocos2d::CCDelayTime::create(d),
                                                      SetActionShapeActAction::create(this, idle, m_bFlip, true)));
    }
    StartAnimAction(action, animation);
    // Owned by the action that plays it; a caller that keeps the pointer must retain it.
    return animation;
}

// The document is parsed on the calling thread and only the texture loads in the background. No
// target is given, since the result is just meant to sit in the cache. The present colour change
// is used, so set it with TakeShapeColor before warming.
void ActionShape::PrepareFileByPath(const XString& tpxml) {
    REF<XmlParse> doc = ParseFile(tpxml);
    if (!doc) return;
    const XString texture = TexturePathOf(tpxml, *doc);
    cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(texture.c_str(), MakePretreatment(), nullptr,
                                                                 nullptr);
}

// A name the sprite file lacks is skipped silently, so PrepareFile can ask for actions that not
// every figure has.
void ActionShape::PrepareFileByActName(const XString& name) {
    ActionMap::const_iterator it = m_mapActions.find(name);
    if (it == m_mapActions.end() || !it->second) return;
    PrepareFileByPath(it->second->File);
}

void ActionShape::PrepareFile(int mode) {
    if (mode == 2) {
        for (ActionMap::const_iterator it = m_mapActions.begin(); it != m_mapActions.end(); ++it)
            if (it->second) PrepareFileByPath(it->second->File);
        return;
    }
    PrepareFileByActName(XString(kIdle));
    PrepareFileByActName(XString(kRun));
    if (mode == 1) {
        PrepareFileByActName(XString(kAirborne));
        PrepareFileByActName(XString(kHit));
    }
}

// ---- placement ----

void ActionShape::set_Visible(int visible) {
    Shape::set_Visible(visible);
    const bool shown = visible != 0;
    if (m_pSprite) m_pSprite->setVisible(shown);
    if (m_pShadow) m_pShadow->setVisible(shown);
    stl::shared_ptr<QMUnit> unit = m_wpUnit.lock();
    if (!unit) return;
    if (unit->nameContainer) unit->nameContainer->setVisible(shown);
    // A pet figure is never its own owner's pet; the guard keeps a bad link
    // from recursing.
    if (unit->petActionShape && unit->petActionShape.get() != this) unit->petActionShape->set_Visible(visible);
}

void ActionShape::set_Location(const cocos2d::CCPoint& point, int heightOffset) {
    Location = point;
    PlaceNode(m_pSprite, true);
    if (m_pShadow) {
        // The offset moves just the shadow's picture. Its depth below is taken from the unshifted
        // point.y, so a shifted shadow keeps its place in the drawing order.
        m_pShadow->setPosition(heightOffset != 0 ? cocos2d::CCPoint(point.x, point.y + static_cast<float>(heightOffset))
                                                 : point);
        if (m_pShadow->getParent()) m_pShadow->getParent()->reorderChild(m_pShadow, ShadowDepth(ZBias, point.y));
    }
}

void ActionShape::set_ZBias(int zBias) {
    ZBias = zBias;
    PlaceNode(m_pSprite, false);
}

cocos2d::CCRect& ActionShape::get_BoundBox() {
    // The box is worked out on request while an animation is set; without one the last known box
    // is returned.
    if (m_pSprite && m_pAnimAction) ShapeFunction::UpdateBoundBox(m_pSprite, BoundBox);
    return BoundBox;
}

int ActionShape::HitTest(const cocos2d::CCPoint& point) {
    // The flag is tested first, which spares the box update and the texture lookup for shapes that
    // can never be hit.
    if (Flags & kShapeNeverHit) return 0;
    return ShapeFunction::HitTestByTexture(point, Location, m_pSprite, get_BoundBox());
}

REF<Shape> ActionShape::Clone() const {
    return AdoptClone(new ActionShape(*this));
}

void ActionShape::Detach() {
    // Own resources go before the base class detaches the shape: first the reference to the
    // action, then the sprite, whose cleanup stops that action, then the shadow.
    if (m_pAnimAction) {
        m_pAnimAction->release();
        m_pAnimAction = nullptr;
    }
    ReleaseSprite();
    RemoveShadow();
    Shape::Detach();
}

void ActionShape::onEnter() {
    // A sprite is missing here after onExit released it. The file is loaded again, then the action
    // is requested once more as a loop, with ActName emptied so that the request is not taken as
    // already met.
    if (!m_pSprite) {
        ReloadSpriteFile(true);
        const XString name = ActName;
        ActName = XString();
        set_ActName(name, true, true, 0);
    }
    if (stl::shared_ptr<QMUnit> unit = m_wpUnit.lock()) unit->ReloadIndicatorEffect();
}

// Frees the engine objects but keeps m_strFile and ActName, from which onEnter rebuilds the
// figure. The shadow is not touched here.
void ActionShape::onExit() {
    if (m_pAnimAction) {
        m_pAnimAction->release();
        m_pAnimAction = nullptr;
    }
    ReleaseSprite();
    if (stl::shared_ptr<QMUnit> unit = m_wpUnit.lock()) unit->ClearOtherShow();
}

void ActionShape::SetOwner(Layer* layer) {
    if (ShapeFunction::MoveShapeAndCCSpriteToAnotherLayer(m_pSprite, this, m_pOwner, layer) != 1) return;
    // Set before the reload, because set_SpriteFile adds the new sprite to the node of m_pOwner.
    m_pOwner = layer;
    ReloadSpriteFile(true);
}

bool ActionShape::SerializeXml(XmlNode& node, bool load) {
    const signed char l = load ? 1 : 0;
    SerializeXmlAttCvtEx(l, node, "Flags", Flags);
    SerializeXmlAttCvtEx(l, node, "Location", Location);
    SerializeXmlAttCvtEx(l, node, "ZBias", ZBias);
    SerializeXmlAttCvtEx(l, node, "m_strFile", m_strFile);
    SerializeXmlAttCvtEx(l, node, "ActName", ActName);
    SerializeXmlAttCvtEx(l, node, "Scale", Scale);
    if (!load) return true;
    if (Scale < kMinScale) Scale = 1.0f;
    // m_strFile was read straight into the member, so set_SpriteFile would see no change; the
    // reload forces it. ActName was read the same way and is replayed by that reload, or replaced
    // by idle.
    ReloadSpriteFile(true);
    UpdateScale(get_LayerScale());
    return true;
}

// ---- look ----

void ActionShape::UpdateScale(float layerScale) {
    if (!m_pSprite) return;
    const float s = layerScale * m_fActScale * Scale;
    if (m_pShadow) {
        // s / m_fActScale, without dividing by the scale of an animation
        // whose file gives no box.
        float shadow = layerScale * Scale;
        // A layer scale of 1, a Scale of 2 and a BodyWidth of 1.5 give a shadow scale of 3. While
        // the width is unknown the factor is left out.
        if (BodyWidth > 0.0f) shadow *= BodyWidth;
        m_pShadow->setScale(shadow);
    }
    m_pSprite->setScaleY(s);
    // The sign of the X scale carries the mirroring, so it is kept while the size changes.
    m_pSprite->setScaleX(m_pSprite->getScaleX() < 0.0f ? -s : s);
    ShapeFunction::UpdateBoundBox(m_pSprite, BoundBox);

    stl::shared_ptr<QMUnit> unit = m_wpUnit.lock();
    if (!unit) return;
    // A flattened sprite would give the labels an infinite scale.
    if (unit->nameContainer && m_pSprite->getScaleX() != 0.0f && m_pSprite->getScaleY() != 0.0f)
        unit->nameContainer->setScale(1.0f / m_pSprite->getScaleX(), 1.0f / m_pSprite->getScaleY());
    // Effects on the body undo the animation's own scale; an animation
    // without a box has none to undo.
    if (m_fActScale == 0.0f) return;
    // An animation scale of 0.5 gives the effects 2, and the product is 1 again.
    for (QMUnit::EffectMap::value_type& entry : unit->effects)
        if (ImageShape* effect = entry.second.first.get()) effect->set_ConstantScale(1.0f / m_fActScale);
}

void ActionShape::set_Scale(float scale) {
    Scale = scale;
    UpdateScale(get_LayerScale());
}

void ActionShape::SetAnchor(float x, float y) {
    // Without a sprite the anchor is not stored either.
    if (!m_pSprite) return;
    m_ptAnchor = cocos2d::CCPoint(x, y);
    m_pSprite->setAnchorPoint(m_ptAnchor);
}

// Only a real change negates the scale, so repeated calls with the same value do not flip back.
// Without a sprite the flag is still stored, and set_SpriteFile applies it to the next one.
void ActionShape::SetFlip(bool flip) {
    if (flip != m_bFlip && m_pSprite) {
        m_pSprite->setScaleX(-m_pSprite->getScaleX());
        // The labels stay readable.
        if (stl::shared_ptr<QMUnit> unit = m_wpUnit.lock())
            if (unit->nameContainer) unit->nameContainer->setScaleX(-unit->nameContainer->getScaleX());
        // Labels for a pet hang on its owner's unit, so a pet's figure has to turn those back as
        // well.
        if (stl::shared_ptr<QMUnit> owner = m_wpPetOwner.lock())
            if (owner->petLabelContainer) owner->petLabelContainer->setScaleX(-owner->petLabelContainer->getScaleX());
    }
    m_bFlip = flip;
}

void ActionShape::SetFaceLeftOrRight(bool left) {
    if (left == FaceLeft) return;
    FaceLeft = left;
    // Facing and mirroring change together, one toggle each, so whichever flip went with a facing
    // at the start still goes with it later.
    SetFlip(!m_bFlip);
}

void ActionShape::SetShadow(int z) {
    if ((Flags & kShapeNoShadow) || !m_pSprite) return;
    cocos2d::CCLayer* layer = dynamic_cast<cocos2d::CCLayer*>(m_pSprite->getParent());
    m_pShadowLayer = layer;
    if (!layer) return;
    // Created before the old shadow is removed, so a picture that fails to load leaves the
    // existing shadow in place.
    cocos2d::CCSprite* shadow = cocos2d::CCSprite::create(kShadowFile);
    if (!shadow) return;
    // One shadow per figure: a second call replaces the first.
    RemoveShadow();
    m_pShadow = shadow;
    m_pShadow->retain();
    m_pShadow->setPosition(Location);
    layer->addChild(m_pShadow, z);
    UpdateScale(get_LayerScale());
}

void ActionShape::SetShadow(Scene* scene) {
    if (!scene || (Flags & kShapeNoShadow)) return;
    Layer* ground = scene->m_vLayers[Scene::kGroundLayer].get();
    cocos2d::CCLayer* node = ground ? ground->GetNode() : nullptr;
    if (!node) return;
    cocos2d::CCSprite* shadow = cocos2d::CCSprite::create(kShadowFile);
    if (!shadow) return;
    RemoveShadow();
    m_pShadow = shadow;
    m_pShadow->retain();
    node->addChild(m_pShadow, ShadowDepth(ZBias, Location.y));
    m_pShadowLayer = node;
    // UpdateScale does nothing while there is no sprite; a shadow made that early gets its size
    // when the first animation starts.
    UpdateScale(get_LayerScale());
}

void ActionShape::SetHalo(const XString& file) {
    // The halo stands on the shadow; without one it has nowhere to go.
    if (!m_pShadow) return;
    REF<ImageShape> halo;
    halo.CreateInstance();
    halo->set_SpriteFile(file);
    halo->set_ConstantScale(get_LayerScale());
    cocos2d::CCSprite* sprite = halo->GetSprite();
    if (!sprite) return;
    // Placed before it joins the shadow, so that its place keeps the depth given here.
    const cocos2d::CCSize size = m_pShadow->getContentSize();
    const cocos2d::CCPoint at = m_pShadow->getPosition();
    halo->set_Location(cocos2d::CCPoint(at.x + size.width * 0.5f, at.y + size.height * 0.5f), 0);
    m_pShadow->addChild(sprite, ShadowDepth(ZBias, Location.y));
    // The pending texture load keeps the halo shape until its sprite is done.
}

// While the figure is gray only the flag is stored, so the gray tint and program stay undisturbed;
// set_SpriteFile reads the flag when it dresses a new sprite.
void ActionShape::SetBlendLighten() {
    m_bLighten = true;
    if (m_bGray || !m_pSprite) return;
    m_pSprite->setBlendFunc(kAlphaBlend);
    m_pSprite->setColor(kLightenColour);
}

void ActionShape::SetBlendDefault() {
    m_bLighten = false;
    if (m_bGray || !m_pSprite) return;
    m_pSprite->setBlendFunc(kAlphaBlend);
    m_pSprite->setColor(m_Color);
    // The program is put back along with blend and colour, so the sprite is drawn plainly whatever
    // program it had.
    SetProgram(m_pSprite, kCCShader_PositionTextureColor);
}

// Colour and program are switched as a pair, because the gray tint is meant for the Dot3 program
// and the figure's own colour for the normal one. Without a sprite the flag waits for
// set_SpriteFile.
void ActionShape::SetGray(bool gray) {
    m_bGray = gray;
    if (!m_pSprite) return;
    if (gray) {
        m_pSprite->setColor(kGrayColour);
        SetProgram(m_pSprite, kCCShader_PositionTextureDot3Color);
    } else {
        m_pSprite->setColor(m_Color);
        SetProgram(m_pSprite, kCCShader_PositionTextureColor);
    }
    m_pSprite->SetUseShader(gray);
}

// Fades the sprite over 0.05 seconds while shadow and name labels vanish at once. Effects and
// labels are cleared even when the sprite was already hidden.
void ActionShape::FadeOut() {
    if (!m_pSprite) return;
    if (m_pSprite->isVisible()) {
        m_pSprite->runAction(cocos2d::CCFadeOut::create(0.05f));
        if (m_pShadow) m_pShadow->setVisible(false);
    }
    stl::shared_ptr<QMUnit> unit = m_wpUnit.lock();
    if (!unit) return;
    unit->ClearAllEffect();
    if (unit->nameContainer) unit->nameContainer->setVisible(false);
}

void ActionShape::RunCCAction(cocos2d::CCAction* action) {
    if (!action || !m_pSprite) return;
    m_pSprite->runAction(action);
    if (m_pShadow) {
        // An action instance can drive one target only, so the shadow needs its own. copy returns
        // an object the caller owns; autorelease hands that reference back once runAction has
        // taken its own.
        cocos2d::CCAction* copy = static_cast<cocos2d::CCAction*>(action->copy());
        copy->autorelease();
        m_pShadow->runAction(copy);
    }
}

float ActionShape::GetHitY() {
    const float anchorY = m_pSprite ? m_pSprite->getAnchorPointInPoints().y : 0.0f;
    // With a layer scale of 1, an animation scale of 0.5 and a Scale of 2, a hit point at 120 and
    // an anchor at 20 give 100. Without a sprite the anchor counts as 0.
    return get_LayerScale() * m_fActScale * Scale * (HitPoint.y - anchorY);
}

// ---- loads ----

CCAsynchLoadTexture_ActionShape::CCAsynchLoadTexture_ActionShape(ActionShape* shape, const XString& path,
                                                                 long record, long long startMs, const XString& name,
                                                                 int durationMs)
    : m_pShape(shape), m_strPath(path), m_nRecord(record), m_nStart(startMs), m_strName(name),
      m_nDuration(durationMs) {}

void CCAsynchLoadTexture_ActionShape::OnLoadFinished(cocos2d::CCObject* texture) {
    if (m_pShape)
        m_pShape->OnAsynchLoadFinished_ActionShape(static_cast<cocos2d::CCTexture2D*>(texture), m_strPath, m_nRecord,
                                                   m_nStart, m_strName, m_nDuration);
    // Dropping the reference ends this load's hold on the shape, which may be the last one, so
    // nothing may use the shape after this.
    m_pShape = nullptr;
}

}  // namespace Tessarine
