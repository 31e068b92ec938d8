/*
 * Loads a map from XML into eight fixed parallax layers, scrolls them with a camera and answers
 * hit tests and cell lookups. The constructor makes all the layers, so later code indexes them
 * without null checks, and LoadScene fills them through SerializeXml. Each update turns the
 * camera's point into a clamped offset and moves the layer nodes by it, scaled by distance. The
 * host node comes from AttachScene and supplies the view size; without one the offset is not
 * clamped. Static helpers check map paths and preload listed files without a scene.
 */
#include "map/Scene.h"

#include <cstring>

#include <vector>

#include "app/AppDelegate.h"
#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCacheFileUtils.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCTextureCache.h"
#include "map/CCWalkTile.h"
#include "map/Layer.h"
#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace scene_detail {

// The distance divides the scroll: 100 moves one to one with the camera, 200 at half the speed, 25
// four times as fast.
struct LayerSetup {
    const char* name;
    float distance;
};

// The position in this table is the layer index, which files store as "Index" and which also sets
// the stacking. kGroundLayer and kRoleLayer point into it, so reordering entries would change the
// meaning of both.
const LayerSetup kLayers[Scene::kLayerCount] = {
    {"天空层", 10000.0f}, {"远山", 800.0f},    {"云雾", 400.0f},    {"近山", 200.0f},
    {"主层地表", 100.0f}, {"主层角色", 100.0f}, {"主层植物", 100.0f}, {"近景", 25.0f},
};

// Numbers separated by ";", taken two at a time; an odd last one is dropped.
void ReadPointList(const kdx_singlebyte::XmlNode& root, const char* name, std::vector<TPoint<long>>& out) {
    out.clear();
    const kdx_singlebyte::XString* text = root.FindAttrib(name);
    if (!text || text->IsEmpty()) return;
    std::vector<kdx_singlebyte::XString> pieces;
    _kdxSplitStringA(text->c_str(), ';', pieces, 1);
    // "1;2;3" gives the single point (1, 2). Testing i + 1 against the size, rather than i against
    // size - 1, keeps an empty list from wrapping around.
    for (size_t i = 0; i + 1 < pieces.size(); i += 2)
        out.push_back(TPoint<long>(PropertyGridEditor::StringToDecimalInt32(pieces[i].c_str()),
                                   PropertyGridEditor::StringToDecimalInt32(pieces[i + 1].c_str())));
}

// Tiles of 32 points along a scene side. The size comes from the file, so
// negative, NaN and huge sides are kept inside the walk tile's caps before
// the conversion to int.
int TileCount(float extent) {
    // The factor is 1/32: a side of 1280 gives 40 tiles, and 720 gives 22.5, which the cast cuts
    // to 22.
    const float tiles = extent * 0.03125f;
    // The test is negated because NaN fails every comparison; tiles <= 0 would let it through to
    // the cast.
    if (!(tiles > 0.0f)) return 0;
    if (tiles >= static_cast<float>(CCWalkTile::kMaxSide)) return static_cast<int>(CCWalkTile::kMaxSide);
    return static_cast<int>(tiles);
}

bool IsImageExtension(const kdx_singlebyte::XString& ext) {
    static const char* const kImages[] = {"png", "jpg", "jpeg", "tga", "wdp"};
    for (const char* image : kImages)
        if (ext == image) return true;
    return false;
}

}  // namespace scene_detail

// ---------------------------------------------------------------------------
// Camera

Camera::Camera(Scene* scene) : m_ptPosition(0, 0), m_pScene(scene) {
    if (m_pScene) ResetToCenter();
}

// A 1280 by 720 host gives (640, 360). Without a scene or host the position stays as it was.
void Camera::ResetToCenter() {
    cocos2d::CCNode* host = m_pScene ? m_pScene->GetAttachNode() : nullptr;
    if (!host) return;
    const cocos2d::CCSize& size = host->getContentSize();
    m_ptPosition = cocos2d::CCPoint(size.width / 2, size.height / 2);
}

// ---------------------------------------------------------------------------
// Scene

const int Scene::kLayerCount;
const int Scene::kGroundLayer;
const int Scene::kRoleLayer;

Scene::Scene()
    : Offset(0, 0),
      Shake(0, 0),
      Size(1280, 720),
      BattleOrigin(640, 128),
      BornLocation(0, 0),
      Classify(0),
      MinLevel(0),
      MaxLevel(0),
      m_pAttachNode(nullptr) {
    for (int i = 0; i < kLayerCount; ++i) {
        Layer* layer = m_vLayers[i].CreateInstance();
        layer->Name = scene_detail::kLayers[i].name;
        // Both hit tests check this bit and pass over a layer that has it cleared.
        layer->Flags |= 1;
        layer->Scale = 1.0f;
        layer->Distance = scene_detail::kLayers[i].distance;
        // Neighbouring layers lie 16777216 apart, which leaves room for order values between them.
        layer->ZOrder = i << 24;
    }
    // The ground layer is the one GetCellXY asks for its grid.
    m_vLayers[kGroundLayer]->set_WalkTile(CCWalkTile::create());
}

Scene::~Scene() {}

Layer* Scene::GetLayer(int index) const {
    if (index < 0 || index >= kLayerCount) return nullptr;
    return m_vLayers[index].get();
}

void Scene::AttachScene(cocos2d::CCNode* host) {
    for (int i = 0; i < kLayerCount; ++i) m_vLayers[i]->Attach(host);
    m_pAttachNode = host;
}

void Scene::DetachScene() {
    for (int i = 0; i < kLayerCount; ++i) m_vLayers[i]->Detach();
    m_pAttachNode = nullptr;
}

bool Scene::LoadScene(const kdx_singlebyte::XString& path) {
    m_strSceneFile = path;
    kdx_singlebyte::XmlParse doc;
    // The order matters: layers are filled only from a file that loaded, and the after-load hook
    // runs only once they are filled.
    if (LoadXmlFromFile(doc, path.c_str(), true, true) && SerializeXml(doc, true) && AfterSerializeXml()) return true;
    cocos2d::CCLog("Scene::LoadScene(%s) failed to serialize xml file", path.c_str());
    // A failed load also undoes AttachScene, so the host must be attached again before this scene
    // can show anything.
    for (int i = 0; i < kLayerCount; ++i) m_vLayers[i]->Detach();
    m_pAttachNode = nullptr;
    return false;
}

bool Scene::SerializeXml(kdx_singlebyte::XmlNode& node, bool load) {
    // The same attribute calls serve loading and saving, with io choosing the direction, so an
    // attribute added to this list is handled both ways.
    const signed char io = load ? 1 : 0;
    // Read and not kept; always written as 1.
    unsigned int version = 1;
    SerializeXmlAttCvt(io, node, "Version", version);
    SerializeXmlAttCvtEx(io, node, "Size", Size);
    SerializeXmlAttCvtEx(io, node, "BattleOrigin", BattleOrigin);
    SerializeXmlAttCvtEx(io, node, "BornLocation", BornLocation);
    SerializeXmlAttCvtEx(io, node, "Classify", Classify);
    SerializeXmlAttCvtEx(io, node, "SceneName", SceneName);
    SerializeXmlAttCvtEx(io, node, "MinLevel", MinLevel);
    SerializeXmlAttCvtEx(io, node, "MaxLevel", MaxLevel);
    SerializeXmlAttCvtEx(io, node, "Music", Music);
    SerializeXmlAttCvtEx(io, node, "BattleStages", BattleStages);

    if (!load) {
        for (int i = 0; i < kLayerCount; ++i) {
            kdx_singlebyte::XmlNode* element = node.AddNode(kdx_singlebyte::XString("Layer"));
            if (!element) continue;
            int index = i;
            SerializeXmlAttCvt(io, *element, "Index", index);
            m_vLayers[i]->SerializeXml(*element, false);
            m_vLayers[i]->SerializeXmlWithShape(*element, false);
        }
        return true;
    }

    scene_detail::ReadPointList(node, "ps", ps);
    scene_detail::ReadPointList(node, "area", area);

    // Size must have been read by now, since the grid given to each layer is worked out from it.
    const int tilesWide = scene_detail::TileCount(Size.width);
    const int tilesHigh = scene_detail::TileCount(Size.height);
    long pos = 0;
    while (kdx_singlebyte::XmlNode* element = node.FindNextNode(pos, "Layer")) {
        int index = 0;
        SerializeXmlAttCvtEx(io, *element, "Index", index);
        // The index comes from the file and selects an array slot, so an element outside 0 to 7 is
        // skipped and the rest still load.
        if (index < 0 || index >= kLayerCount) continue;
        Layer* layer = m_vLayers[index].get();
        layer->ResetTiles(tilesWide, tilesHigh);
        layer->SerializeXml(*element, true);
        layer->SerializeXmlWithShape(*element, true);
    }
    return true;
}

// A hook for derived scenes, run after the layers are read; returning false makes LoadScene fail.
bool Scene::AfterSerializeXml() {
    return true;
}

void Scene::onEnter() {
    for (int i = 0; i < kLayerCount; ++i) m_vLayers[i]->onEnter();
}

// Layers leave in the reverse of the order in which they entered.
void Scene::onExit() {
    for (int i = kLayerCount - 1; i >= 0; --i) m_vLayers[i]->onExit();
}

// The camera is read again at each update, so code may simply write its m_ptPosition and the
// layers follow.
void Scene::update(float) {
    UpdateCamera();
}

bool Scene::IsSafeMapName(const kdx_singlebyte::XString& name) {
    const char* text = name.c_str();
    if (!text || !*text || *text == '/' || std::strchr(text, '\\') || std::strchr(text, ':')) return false;
    const char* segment = text;
    for (;;) {
        const char* end = std::strchr(segment, '/');
        const size_t length = end ? static_cast<size_t>(end - segment) : std::strlen(segment);
        // Refuses "town//a" and also "town/", whose last segment is empty.
        if (length == 0) return false;
        // Only the exact segments "." and ".." are refused here; a longer name that starts with a
        // dot passes.
        if (segment[0] == '.' && (length == 1 || (length == 2 && segment[1] == '.'))) return false;
        if (!end) return true;
        segment = end + 1;
    }
}

bool Scene::IsSceneFolderPath(const kdx_singlebyte::XString& path) {
    static const char kFolder[] = "scene/";
    // sizeof counts the closing zero, so one is taken off to get the 6 characters of the prefix.
    // "scene/" alone fails, as the name left over is empty.
    const size_t prefix = sizeof(kFolder) - 1;
    const char* text = path.c_str();
    return text && std::strncmp(text, kFolder, prefix) == 0 && IsSafeMapName(kdx_singlebyte::XString(text + prefix));
}

std::vector<uint32_t> Scene::ReadBattleStages(const kdx_singlebyte::XString& path) {
    std::vector<uint32_t> stages;
    kdx_singlebyte::XmlParse doc;
    // A file that does not load gives an empty list, the same result as one that names no stages.
    if (!LoadXmlFromFile(doc, path.c_str(), true, false)) return stages;
    SerializeXmlAttCvtEx(static_cast<signed char>(1), doc, "BattleStages", stages);
    return stages;
}

bool Scene::PrepareLoadScene(const kdx_singlebyte::XString& path) {
    kdx_singlebyte::XmlParse doc;
    if (!LoadXmlFromFile(doc, path.c_str(), false, true)) return false;
    kdx_singlebyte::XmlNode* refs = doc.FindFirstNode("Refs");
    if (!refs) return false;
    PrepareLoadSceneFromXml(*refs);
    return true;
}

// Image files go to the texture cache asynchronously and may still be loading on return; other
// files go to the file cache if there is one. The result says nothing about single files.
bool Scene::PrepareLoadSceneFromXml(const kdx_singlebyte::XmlNode& refs) {
    std::vector<kdx_singlebyte::XString> files;
    _kdxSplitStringA(refs.m_NameText.value.c_str(), "\r\n", files, 1);
    for (const kdx_singlebyte::XString& file : files) {
        if (scene_detail::IsImageExtension(_kdxFileGetExtA(file.c_str()))) {
            cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(file.c_str());
        } else if (cocos2d::CCCacheFileUtils* cache = cocos2d::CCFileUtils::sharedFileUtils()->getCacheFileUtils()) {
            cache->cacheFile(file.c_str(), "rb");
        }
    }
    return true;
}

Shape* Scene::HitTest(const cocos2d::CCPoint* world) {
    if (!world) return nullptr;
    // Goes from the front layer to the back, so the shape drawn on top wins. Each layer converts
    // the point itself, because layers scroll by different amounts.
    for (int i = kLayerCount - 1; i >= 0; --i) {
        Layer* layer = m_vLayers[i].get();
        if ((layer->Flags & 1) == 0) continue;
        int index = 0;
        if (Shape* hit = layer->HitTest(layer->WorldToLayer(world), index)) return hit;
    }
    return nullptr;
}

Shape* Scene::HitTestRoleLayer(const cocos2d::CCPoint* world, int& index) {
    Layer* layer = m_vLayers[kRoleLayer].get();
    // On this early return index keeps the caller's value.
    if (!world || (layer->Flags & 1) == 0) return nullptr;
    return layer->HitTest(layer->WorldToLayer(world), index);
}

// Setting null leaves the layers at their last offset. The scene holds a reference to the camera,
// while the camera points back with a plain pointer, so the two do not keep each other alive.
void Scene::set_Camera(Camera* camera) {
    if (camera == m_pCamera.get()) return;
    m_pCamera = camera;
    UpdateCamera();
}

void Scene::UpdateCamera() {
    if (m_pCamera) SetCameraOffset(m_pCamera->m_ptPosition);
}

// Takes the point by value because GetCameraOffset rewrites it in place, from view centre to
// offset. An unchanged offset moves no nodes.
void Scene::SetCameraOffset(cocos2d::CCPoint point) {
    GetCameraOffset(point);
    if (!point.equals(Offset)) set_Offset(point);
}

void Scene::GetCameraOffset(cocos2d::CCPoint& point) {
    if (!m_pAttachNode) return;
    const cocos2d::CCSize& view = m_pAttachNode->getContentSize();
    const float scale = m_vLayers[kRoleLayer]->Scale;
    const float extentWidth = Size.width * scale;
    const float extentHeight = Size.height * scale;
    // In a scene 2000 wide with a view of 1280, a centre at 1500 gives 860, cut to the limit of
    // 720. A scene 1000 wide has the limit -280, which the zero test lifts to 0; that test must
    // therefore come last.
    float x = point.x - view.width / 2;
    if (x > extentWidth - view.width) x = extentWidth - view.width;
    if (x < 0) x = 0;
    float y = point.y - view.height / 2;
    if (y > extentHeight - view.height) y = extentHeight - view.height;
    if (y < 0) y = 0;
    point = cocos2d::CCPoint(x, y);
}

void Scene::set_Offset(const cocos2d::CCPoint& point) {
    // Offset is kept without the shake, so clearing the shake returns the layers exactly. An
    // offset of 200 moves a layer at distance 800 by -25, and one at 25 by -800.
    Offset = point;
    for (int i = 0; i < kLayerCount; ++i) {
        Layer* layer = m_vLayers[i].get();
        cocos2d::CCLayer* node = layer->GetNode();
        if (!node) continue;
        // A layer without a distance (missing in its file) moves with the camera.
        const float distance = layer->Distance > 0 ? layer->Distance : 100.0f;
        node->setPosition(cocos2d::CCPoint((Shake.x + point.x) * -100.0f / distance,
                                           (Shake.y + point.y) * -100.0f / distance));
    }
}

void Scene::set_Shake(const cocos2d::CCPoint& shake) {
    Shake = shake;
    // Applies the shake on top of the clamped offset, so it may carry the view a little past the
    // scene's edge.
    set_Offset(Offset);
}

bool Scene::GetCellXY(unsigned index, long& x, long& y) {
    x = 0;
    y = 0;
    CCWalkTile* tile = m_vLayers[kGroundLayer]->get_WalkTile();
    // An empty grid has no cells (and no width to divide by).
    if (!tile || tile->getWidth() == 0) return false;
    // Cells are numbered row by row: in a grid 40 wide, index 85 is x 5, y 2.
    x = static_cast<long>(index % tile->getWidth());
    y = static_cast<long>(index / tile->getWidth());
    return true;
}

}  // namespace Tessarine
