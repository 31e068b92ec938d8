// Reads arbitrary bytes as a scene file into a scene attached to a running
// engine scene: layers, walk grid, shapes of every class, NPC rules and
// functions, monsters (the NPC and battle NPC tables hold small records of
// this file), then hit tests, the camera and writing the scene back, which a
// second scene reads again. A second part of the input is a sprite file, a
// .pic, a .tpxml and a particle plist at once, loaded through the shapes and
// named by records and seeds. Textures are delivered by director frames.
// Nothing may fault, hang or leak.
//
// Input: a 28-byte header (little-endian: float x, y of the point tested on
// all layers, float x, y of the point tested on the roles layer, float x, y
// of the camera, uint32 walk-grid index; missing bytes read as 0), the scene
// text, then after the first NUL byte the second part, written as
// fz/aux.xml, fz/aux.pic, fz/aux.tpxml and fz/aux.plist.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzOptions.h"
#include "base/RandomSource.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/BattleNpcAttribute.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "map/ActionShape.h"
#include "map/ImageShape.h"
#include "map/Layer.h"
#include "map/ParticleShape.h"
#include "map/Scene.h"
#include "map/Shape.h"
#include "tables/AttributeContent.h"
#include "tables/Attributes.h"
#include "tables/PopulaceAttribute.h"

namespace scene_file_fuzz {

// Room for a few layers with a dozen shapes and a sprite file.
const size_t kMaxInput = 8192;
const size_t kHeader = 28;
// How long to wait for the loader thread before giving up on a load.
const int kLoaderWaitMs = 20000;

// The records name the fixture's sprite file, the input's, or none.
const char kNpcTable[] =
    "<Table>"
    "<item ID=\"1\" Guid=\"4D000001-0000-0000-0000-000000000001\" Name=\"掌柜\" Action=\"fz/figure.xml\" "
    "ActName=\"跑\" ShapeColorH=\"30\" ShapeColorS=\"-20\" ShapeColorL=\"10\"/>"
    "<item ID=\"2\" Guid=\"4D000002-0000-0000-0000-000000000002\" Name=\"游人\" Action=\"fz/aux.xml\"/>"
    "<item ID=\"3\" Guid=\"4D000003-0000-0000-0000-000000000003\" Name=\"无形\"/>"
    "</Table>";
const char kMonsterTable[] =
    "<Table>"
    "<item ID=\"1\" Guid=\"B0000101-0000-0000-0000-000000000101\" Name=\"山贼\" Action=\"fz/figure.xml\" "
    "ShapeColorH=\"90\" ShapeColorS=\"5\" ShapeColorL=\"-5\"/>"
    "<item ID=\"2\" Guid=\"B0000102-0000-0000-0000-000000000102\" Name=\"影子\" Action=\"fz/aux.xml\"/>"
    "</Table>";

const char kFigureFrames[] =
    "<RelativeParams Footstep=\"0.5,1\" Headtop=\"0.5,0\" Hitpoint=\"0.5,0.5\" Box=\"16,0\" Step=\"0.5\" "
    "Duration=\"400\"><F Locate=\"0,0\" Size=\"1,1\" OpacityOffset=\"0,0\" Duraion=\"400\"/></RelativeParams>";

struct TextFile {
    const char* path;
    std::string text;
};

std::string g_folder;
std::vector<std::string> g_files;
// The second part the files hold now; the same bytes are not written again.
std::string g_auxWritten;
bool g_auxValid = false;
cocos2d::CCDirector* g_director = nullptr;
cocos2d::CCNode* g_host = nullptr;

void quietLog(const char*) {}

bool writeFile(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

void removeFolder() {
    if (g_folder.empty()) return;
    for (const std::string& file : g_files) ::unlink((g_folder + "/" + file).c_str());
    ::rmdir((g_folder + "/fz").c_str());
    ::rmdir(g_folder.c_str());
}

// An RGBA picture whose left half is opaque and right half clear.
bool writePng(const char* rel, int w, int h) {
    std::vector<unsigned char> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rgba.insert(rgba.end(), {200, 90, 40, static_cast<unsigned char>(x < w / 2 ? 255 : 0)});
    cocos2d::CCImage* image = new cocos2d::CCImage();
    const bool ok = image->initWithImageData(rgba.data(), static_cast<int>(rgba.size()), cocos2d::CCImage::kFmtRawData,
                                             w, h, 8) &&
                    image->saveToFile((g_folder + "/" + rel).c_str(), false);
    image->release();
    g_files.push_back(rel);
    return ok;
}

template <class T>
bool loadTable(Tessarine::_AttributeList<T>& store, const char* text) {
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(text, static_cast<unsigned long>(std::strlen(text)))) return false;
    Tessarine::_AttributeList<T> fresh;
    if (fresh.SerializeXml(doc, 1) != 1) return false;
    store.records.swap(fresh.records);
    store.guidMap.swap(fresh.guidMap);
    store.loaded.store(1);
    return true;
}

bool setUp() {
    cocos2d::CCSetLogHandler(quietLog);
    char pattern[] = "/tmp/fuzz_scene_file_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return false;
    g_folder = made;
    std::atexit(removeFolder);
    if (::mkdir((g_folder + "/fz").c_str(), 0700) != 0) return false;
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(g_folder);
    cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(g_folder + "/data");

    const TextFile texts[] = {
        {"fz/idle.tpxml", std::string("<tpxml File=\"figure.png\">") + kFigureFrames + "</tpxml>"},
        {"fz/run.tpxml", std::string("<tpxml File=\"figure.png\">") + kFigureFrames + "</tpxml>"},
        {"fz/figure.xml",
         "<sprite><item ID=\"1\" Name=\"待机\" File=\"fz/idle.tpxml\"/><item ID=\"2\" Name=\"跑\" "
         "File=\"fz/run.tpxml\"/><item ID=\"3\" Name=\"挨打\" File=\"fz/missing.tpxml\"/></sprite>"},
        {"fz/part.pic", "<pic><Rect StartX=\"0.5\" StartY=\"0\" Width=\"0.5\" Height=\"0.5\" File=\"fz/sheet.png\"/></pic>"},
        {"fz/anim.tpxml",
         "<tpxml File=\"sheet.png\"><RelativeParams Footstep=\"0.25,1\" Box=\"32,0\" Duration=\"0\">"
         "<F Locate=\"0,0\" Size=\"0.5,1\" OpacityOffset=\"0,0\" Duraion=\"100\"/>"
         "<F Locate=\"0.5,0\" Size=\"0.5,1\" OpacityOffset=\"0.5,0\" Duraion=\"200\"/></RelativeParams></tpxml>"},
        {"fz/smoke.plist",
         "<plist version=\"1.0\"><dict><key>maxParticles</key><integer>4</integer>"
         "<key>particleLifespan</key><real>1</real><key>duration</key><real>-1</real>"
         "<key>startParticleSize</key><real>8</real><key>textureFileName</key><string>smoke.png</string>"
         "</dict></plist>"},
    };
    for (const TextFile& file : texts) {
        if (!writeFile(g_folder + "/" + file.path, file.text.data(), file.text.size())) return false;
        g_files.push_back(file.path);
    }
    if (!writePng("fz/figure.png", 16, 24) || !writePng("fz/sheet.png", 32, 32) || !writePng("fz/smoke.png", 4, 4) ||
        !writePng("fz/back.png", 8, 8))
        return false;
    for (const char* aux : {"fz/aux.xml", "fz/aux.pic", "fz/aux.tpxml", "fz/aux.plist"}) g_files.push_back(aux);

    if (!loadTable(Tessarine::theAtt.m_PopulaceAttribute, kNpcTable) ||
        !loadTable(Tessarine::theAtt.m_BattleNpcAttribute, kMonsterTable))
        return false;
    Tessarine::PopulaceFunctionEffector::RegisterEffectors();

    // A running engine scene with no renderer, on the stepped clock.
    cocos2d::CCClock::useSteppedTime();
    cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
    g_director = cocos2d::CCDirector::sharedDirector();
    g_director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
    cocos2d::CCScene* stage = cocos2d::CCScene::create();
    g_director->runWithScene(stage);
    g_director->mainLoop();
    g_host = cocos2d::CCNode::create();
    g_host->setContentSize(cocos2d::CCSize(1280, 720));
    stage->addChild(g_host);
    return true;
}

struct Controls {
    cocos2d::CCPoint hit;
    cocos2d::CCPoint roleHit;
    cocos2d::CCPoint camera;
    uint32_t cell = 0;
};

Controls readControls(const uint8_t* data, size_t size) {
    uint8_t header[kHeader] = {};
    std::memcpy(header, data, size < kHeader ? size : kHeader);
    float f[6];
    std::memcpy(f, header, sizeof(f));
    Controls c;
    c.hit = cocos2d::CCPoint(f[0], f[1]);
    c.roleHit = cocos2d::CCPoint(f[2], f[3]);
    c.camera = cocos2d::CCPoint(f[4], f[5]);
    std::memcpy(&c.cell, header + 24, 4);
    return c;
}

// Director frames until every texture load has been handed over. A frame
// runs only once the loader has decoded all it was asked for, so an input
// gets the same frames however fast the loader thread is.
void pump(float dt) {
    cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
    while (cache->getAsyncPendingCount() > 0) {
        if (!cache->waitForAsyncDecoded(kLoaderWaitMs)) {
            cocos2d::CCTextureCache::purgeSharedTextureCache();
            break;
        }
        cocos2d::CCClock::advance(0.0);
        g_director->mainLoop();
    }
    // Animations run with the loaded frames.
    for (int i = 0; i < 3; ++i) {
        cocos2d::CCClock::advance(dt);
        g_director->mainLoop();
    }
}

void hitTests(Tessarine::Scene& scene, const Controls& c) {
    (void)scene.HitTest(&c.hit);
    int index = 0;
    (void)scene.HitTestRoleLayer(&c.roleHit, index);
    for (int i = 0; i < Tessarine::Scene::kLayerCount; ++i) {
        Tessarine::Layer* layer = scene.GetLayer(i);
        if (!layer || !layer->IsAttached()) continue;
        const cocos2d::CCPoint* local = layer->WorldToLayer(&c.hit);
        float tx = 0;
        float ty = 0;
        layer->LayerToTile(local, tx, ty);
        for (const REF<Tessarine::Shape>& shape : layer->m_vShapes) {
            (void)shape->get_BoundBox();
            (void)shape->HitTest(*local);
        }
    }
}

void cameraMoves(Tessarine::Scene& scene, const Controls& c) {
    REF<Tessarine::Camera> camera;
    camera.CreateInstance(&scene);
    camera->m_ptPosition = c.camera;
    scene.set_Camera(camera.get());
    scene.update(1.0f / 60);
    scene.set_Shake(c.roleHit);
    scene.set_Shake(cocos2d::CCPoint(0, 0));
    cocos2d::CCPoint p = c.hit;
    scene.GetCameraOffset(p);
    long x = 0;
    long y = 0;
    (void)scene.GetCellXY(c.cell, x, y);
    scene.set_Camera(nullptr);
}

// Copies of the first shapes of every layer join their layers.
void cloneSome(Tessarine::Scene& scene) {
    for (int i = 0; i < Tessarine::Scene::kLayerCount; ++i) {
        Tessarine::Layer* layer = scene.GetLayer(i);
        const size_t count = layer->m_vShapes.size() < 2 ? layer->m_vShapes.size() : 2;
        std::vector<REF<Tessarine::Shape>> originals(layer->m_vShapes.begin(), layer->m_vShapes.begin() + count);
        for (const REF<Tessarine::Shape>& shape : originals) (void)shape->Clone();
    }
}

void sceneFromText(const char* text, size_t length, const Controls& c) {
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(text, static_cast<unsigned long>(length))) return;
    if (kdx_singlebyte::XmlNode* refs = doc.FindFirstNode("Refs")) Tessarine::Scene::PrepareLoadSceneFromXml(*refs);

    REF<Tessarine::Scene> scene;
    scene.CreateInstance();
    scene->AttachScene(g_host);
    if (scene->SerializeXml(doc, true) && scene->AfterSerializeXml()) {
        pump(0.1f);
        hitTests(*scene, c);
        cameraMoves(*scene, c);
        cloneSome(*scene);
        scene->onExit();
        scene->onEnter();
        pump(0.25f);
        hitTests(*scene, c);

        kdx_singlebyte::XmlParse written;
        written.m_NameText.name = "Scene";
        if (scene->SerializeXml(written, false)) {
            REF<Tessarine::Scene> again;
            again.CreateInstance();
            again->AttachScene(g_host);
            (void)again->SerializeXml(written, true);
            pump(0.0f);
            again->DetachScene();
        }
    }
    scene->DetachScene();
}

// The second part through the shapes that read sprite files, .pic and
// .tpxml pictures and particle plists.
void auxFiles(const uint8_t* aux, size_t length) {
    const std::string bytes(reinterpret_cast<const char*>(aux), length);
    if (!g_auxValid || bytes != g_auxWritten) {
        g_auxValid = false;
        // Replaced in place, as a download replaces a file: the shapes keep
        // parsed files by name and are told.
        for (const char* name : {"fz/aux.xml", "fz/aux.pic", "fz/aux.tpxml", "fz/aux.plist"}) {
            Tessarine::ActionShape::ForgetParsedFile(kdx_singlebyte::XString(name));
            if (!writeFile(g_folder + "/" + name, aux, length)) return;
        }
        g_auxWritten = bytes;
        g_auxValid = true;
    }

    REF<Tessarine::ActionShape> figure;
    figure.CreateInstance();
    figure->set_SpriteFile(kdx_singlebyte::XString("fz/aux.xml"), false);
    (void)figure->set_ActName(kdx_singlebyte::XString("跑"), true, false, 0);
    (void)figure->set_ActName(kdx_singlebyte::XString("待机"), false, true, 300);
    figure->PrepareFile(2);

    REF<Tessarine::ImageShape> picture;
    picture.CreateInstance();
    picture->set_SpriteFile(kdx_singlebyte::XString("fz/aux.pic"));
    pump(0.1f);
    picture->set_SpriteFile(kdx_singlebyte::XString("fz/aux.tpxml"));
    pump(0.1f);
    (void)picture->get_BoundBox();
    (void)picture->HitTest(cocos2d::CCPoint(1, 1));

    (void)Tessarine::ParticleShape::GetTexturePath(kdx_singlebyte::XString("fz/aux.plist"));
    REF<Tessarine::ParticleShape> particle;
    particle.CreateInstance();
    particle->set_Scale(1.0f);
    particle->set_ParticleSysFile(kdx_singlebyte::XString("fz/aux.plist"), false);
    (void)particle->get_Duration();

    figure->Detach();
    picture->Detach();
    particle->Detach();
}

}  // namespace scene_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace scene_file_fuzz;
    static const bool ready = setUp();
    if (!ready) std::abort();
    if (size > kMaxInput) return 0;

    const Controls c = readControls(data, size);
    const uint8_t* rest = data + (size < kHeader ? size : kHeader);
    const size_t restSize = size < kHeader ? 0 : size - kHeader;
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(rest, 0, restSize));
    const size_t sceneSize = nul ? static_cast<size_t>(nul - rest) : restSize;
    const uint8_t* aux = nul ? nul + 1 : rest + restSize;
    const size_t auxSize = restSize - sceneSize - (nul ? 1 : 0);

    // Every input starts at the same time with the same random draws (the
    // particles draw from rand()).
    cocos2d::CCClock::useSteppedTime();
    g_director->setNextDeltaTimeZero(true);
    std::srand(1);
    KDX::RandomSource::Seed(1);

    // The records may name the second part: it is in place before the scene.
    auxFiles(aux, auxSize);
    sceneFromText(reinterpret_cast<const char*>(rest), sceneSize, c);

    pump(0.0f);
    cocos2d::CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    cocos2d::CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
