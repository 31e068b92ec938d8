// Frames per second of a town with 200 walking units, each with its overhead
// name label: the game's way (a scene with roles over a walk grid, every unit
// walking its path, figures animating, labels on the figures, director frame)
// against a plain GLES2 program that moves and draws the same sprites and
// labels with two draw calls, in the same offscreen context. The town also
// runs without labels, to tell their share of the frame.
#include <benchmark/benchmark.h>

#include "PlainGL.h"
#include "RatioReporter.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/ccGLStateCache.h"
#include "map/ActionShape.h"
#include "map/CCWalkTile.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "map/Shape.h"
#include "map/UnitMove.h"
#include "tables/RoleAttribute.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMUnit.h"

namespace town_bench {

using kdx_singlebyte::XString;

const int kFrameWidth = 1280;
const int kFrameHeight = 720;
const int kUnitCount = 200;
const int kTile = 32;
const int kGridWidth = kFrameWidth / kTile;    // 40
// 720 / 32 is 22.5 and the division drops the half, so the top 16 pixels of the frame lie outside
// the walk grid.
const int kGridHeight = kFrameHeight / kTile;  // 22
const int kFrameSide = 32;                     // one animation frame of a figure
const int kLabelFontSize = 16;
// Each drawn frame moves the walkers by this fixed time however long it took to draw, so a slow
// frame doesn't make the next steps longer.
const float kStep = 1.0f / 60.0f;
const float kSpeed = 450.0f;  // the town's walking speed, both sides
const char* const kLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kWalkerPicture = "scene/town/walker.png";

// Shared by both towns: each point drawn moves the sequence on, so where walkers go depends on
// what ran before, though the sequence itself starts the same in every run.
uint32_t g_seed = 20261213u;
uint32_t NextRandom() {
    // Wraps modulo 2^32; the shift drops the low bits, which repeat quickly and would show in the
    // remainders taken by RandomFreePoint.
    g_seed = g_seed * 1664525u + 1013904223u;
    return g_seed >> 8;
}

// The walk grid: free, with a few blocks of buildings.
bool Blocked(int x, int y) {
    // With 40 x 22 tiles this gives blocks three tiles wide and two high at columns 4-6, 14-16,
    // 24-26, 34-36 and rows 3-4, 11-12, 19-20: 72 of 880 tiles.
    const bool inBlockColumn = (x % 10) >= 4 && (x % 10) <= 6;
    const bool inBlockRow = (y % 8) >= 3 && (y % 8) <= 4;
    return inBlockColumn && inBlockRow;
}

// The centre of a random free tile.
void RandomFreePoint(float& x, float& y) {
    // Draws again until the tile is free, which ends quickly as fewer than a tenth are blocked.
    // Tile 5 gives 5.5 * 32 = 176.
    for (;;) {
        const int tx = static_cast<int>(NextRandom() % kGridWidth);
        const int ty = static_cast<int>(NextRandom() % kGridHeight);
        if (Blocked(tx, ty)) continue;
        x = (tx + 0.5f) * kTile;
        y = (ty + 0.5f) * kTile;
        return;
    }
}

std::string UnitName(int i) {
    char name[32];
    std::snprintf(name, sizeof(name), "Walker %03d", i + 1);
    return name;
}

// The screenshot with the game's own name labels: its font, outline and
// alignment, every other name in Chinese.
bool g_gameLabels = false;
const char* const kGameFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

std::string ShownName(int i) {
    // Without the game labels both sides show the same names. With them, odd i gets the other
    // prefix: i = 1 gives number 002.
    if (!g_gameLabels || i % 2 == 0) return UnitName(i);
    char name[32];
    std::snprintf(name, sizeof(name), "\xE8\xA1\x8C\xE8\x80\x85%03d", i + 1);  // 行者
    return name;
}

// ---- the resources both sides draw ----

std::string g_bundle;

void WriteText(const std::string& rel, const std::string& text) {
    const std::string full = g_bundle + "/" + rel;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << text;
}

// Two 32 x 32 frames side by side: a coloured figure, transparent around it.
bool WriteWalkerPicture() {
    const int w = kFrameSide * 2;
    const int h = kFrameSide;
    cocos2d::CCByteArray* bytes = cocos2d::CCByteArray::create(static_cast<uint32_t>(w * h * 4));
    if (!bytes) return false;
    unsigned char* px = bytes->getData();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int fx = x % kFrameSide;
            // The figure fills columns 8 to 23 of a frame. It starts at row 2 in the first frame
            // and row 4 in the second, so the two pictures differ and the animation shows.
            const bool inside = fx >= 8 && fx < 24 && y >= 2 + (x / kFrameSide) * 2;
            unsigned char* p = px + (y * w + x) * 4;
            // Transparent pixels have zero colour as well as zero alpha, which the plain side's
            // GL_ONE blending needs: colour left there would be added to the background.
            p[0] = inside ? 200 : 0;
            p[1] = inside ? static_cast<unsigned char>(60 + y * 5) : 0;
            p[2] = inside ? 90 : 0;
            p[3] = inside ? 255 : 0;
        }
    }
    cocos2d::CCImage image;
    const bool made = image._initWithRawData(bytes, w, h, 8);
    // The image takes over the buffer when it is made; after a failure it is still ours to
    // release.
    if (!made) bytes->release();
    std::filesystem::create_directories(g_bundle + "/scene/town");
    return made && image.saveToFile((g_bundle + "/" + kWalkerPicture).c_str(), false);
}

std::string Tpxml(int frameMs) {
    // Locate and Size are fractions of the 64 x 32 picture, so 0.5 across is one 32-pixel frame.
    // Tpxml(200) writes a total of 400 with 200 for each of the two frames.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tpxml File=\"walker.png\">\n"
           "<RelativeParams Footstep=\"0.25,1\" Headtop=\"0.25,0\" Hitpoint=\"0.25,0.5\" Box=\"64,0\" "
           "Duration=\"" +
           std::to_string(frameMs * 2) + "\">\n<F Locate=\"0,0\" Size=\"0.5,1\" Duraion=\"" +
           std::to_string(frameMs) + "\"/>\n<F Locate=\"0.5,0\" Size=\"0.5,1\" Duraion=\"" +
           std::to_string(frameMs) + "\"/>\n</RelativeParams>\n</tpxml>\n";
}

bool WriteResources() {
    char pattern[] = "/tmp/bench_town_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return false;
    // Set before anything is written, so RemoveResources can delete the directory when a later
    // step fails.
    g_bundle = made;
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(g_bundle);
    if (!WriteWalkerPicture()) return false;
    WriteText("scene/town/idle.tpxml", Tpxml(300));
    WriteText("scene/town/run.tpxml", Tpxml(200));
    WriteText("scene/town/walker.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sprite>\n"
              "<item ID=\"1\" Guid=\"B0000001-0000-0000-0000-000000000001\" Name=\"待机\" "
              "File=\"scene/town/idle.tpxml\"/>\n"
              "<item ID=\"2\" Guid=\"B0000002-0000-0000-0000-000000000002\" Name=\"跑\" "
              "File=\"scene/town/run.tpxml\"/>\n</sprite>\n");
    // Without the game labels the size is 16, the same as kLabelFontSize, so both sides ask for
    // labels of one size. The flag must be set before this runs.
    WriteText("ui/config/ui_config_common.xml",
              g_gameLabels ? "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<common>\n"
                             "<child name=\"UnitName\" ctype=\"label\" str=\" \" fontSize=\"18\" fontBorder=\"1\" "
                             "alignH=\"1\" alignV=\"1\" color3=\"255,255,255\"/>\n"
                             "</common>\n"
                           : "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<common>\n"
                             "<child name=\"UnitName\" ctype=\"label\" str=\" \" fontSize=\"16\" "
                             "color3=\"255,255,255\"/>\n"
                             "</common>\n");
    std::filesystem::create_directories(g_bundle + "/font");
    std::error_code ec;
    // Without the game labels this is the font file BuildLabelAtlas opens too, so both sides have
    // the same glyphs to render.
    std::filesystem::create_symlink(g_gameLabels ? kGameFont : kLabelFont, g_bundle + "/font/default.ttf", ec);
    return !ec;
}

void RemoveResources() {
    cocos2d::CCFileUtils::purgeFileUtils();
    std::error_code ec;
    if (!g_bundle.empty()) std::filesystem::remove_all(g_bundle, ec);
}

// ---- the offscreen view ----

void FinishFrame() {
    // Waits until the GL has carried out all commands, so a timed frame includes the rendering and
    // not just the queueing.
    glFinish();
}

// Frames until every asynchronous texture load has arrived.
bool Deliver() {
    cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
    // The cap ends the wait after 5000 frames, at least five seconds with the sleep, if a load
    // doesn't arrive; the return value tells which it was.
    for (int i = 0; i < 5000 && cache->getAsyncPendingCount() > 0; ++i) {
        cocos2d::CCDirector::sharedDirector()->mainLoop();
        ::usleep(1000);
    }
    return cache->getAsyncPendingCount() == 0;
}

// ---- the game's town ----

class Town {
public:
    // labels: whether every unit shows its overhead name.
    bool Build(bool labels) {
        // After a false return the callers still run Release, which clears up whatever was built
        // by then.
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        if (!running) return false;
        host_ = cocos2d::CCNode::create();
        host_->setContentSize(cocos2d::CCSize(kFrameWidth, kFrameHeight));
        // create() returns an autoreleased node; the parent's reference keeps it alive, and host_
        // is a plain pointer.
        running->addChild(host_);
        map_.CreateInstance(false);
        map_->AttachScene(host_);
        if (!LoadGround()) return false;

        // Asked for after LoadGround, whose scene text describes the layers.
        Tessarine::Layer* roles = map_->GetLayer(Tessarine::Scene::kRoleLayer);
        for (int i = 0; i < kUnitCount; ++i) {
            REF<Tessarine::Shape> made =
                Tessarine::Shape::makeShapeFromClassID(roles, Tessarine::kActionShapeClassID);
            Tessarine::ActionShape* figure = dynamic_cast<Tessarine::ActionShape*>(made.get());
            if (!figure) return false;
            stl::shared_ptr<Tessarine::QMUnit> unit = stl::shared_ptr<Tessarine::QMUnit>::make();
            unit->attribute.CreateInstance();
            unit->attribute->Name = ShownName(i).c_str();
            unit->unitId = static_cast<uint32_t>(i + 1);
            float x = 0;
            float y = 0;
            RandomFreePoint(x, y);
            figure->set_SpriteFile(XString("scene/town/walker.xml"), false);
            figure->set_Location(cocos2d::CCPoint(x, y), 0);
            roles->m_vShapes.push_back(made);
            // Unit and figure are linked both ways; Release calls ClearShow on each unit before
            // the units are deleted.
            unit->SetActionShape(figure);
            figure->SetUnit(unit);
            unit->scene = map_.get();
            map_->m_Units[unit->unitId] = unit;
            if (!labels) continue;
            unit->ShowNameLabel();
            if (!unit->nameLabel) return false;
        }
        // The pending textures have to be in before the units set off, so that their loading
        // doesn't fall into the timed frames.
        if (!Deliver()) return false;
        for (auto& entry : map_->m_Units) Walk(*entry.second);
        return true;
    }

    void Release() {
        if (!map_) return;
        // Goes from the inside out: what the units show, the units, the scene, then the host node
        // it was attached to.
        for (auto& entry : map_->m_Units) entry.second->ClearShow();
        map_->DeleteAllUnit();
        map_->DetachScene();
        map_ = nullptr;
        if (host_) host_->removeFromParentAndCleanup(true);
        host_ = nullptr;
        // Drains the autorelease pool now, so objects released above don't wait for the next main
        // loop.
        cocos2d::CCPoolManager::sharedPoolManager()->pop();
    }

    // One frame: the scene and its units step, idle units set off again,
    // then the director draws.
    void Frame() {
        map_->update(kStep);
        // Looked at after the step, so a unit that has just arrived is given a new target before
        // the next update and the crowd keeps moving.
        for (auto& entry : map_->m_Units)
            if (!entry.second->move.IsMoving()) Walk(*entry.second);
        cocos2d::CCDirector::sharedDirector()->mainLoop();
    }

    int Walking() const {
        int n = 0;
        for (const auto& entry : map_->m_Units) n += entry.second->move.IsMoving() ? 1 : 0;
        return n;
    }

private:
    bool LoadGround() {
        // Builds the grid as an object only to get its serialized text; the map then loads that
        // text through its own SerializeXml, as part of a scene.
        Tessarine::CCWalkTile* tile = new Tessarine::CCWalkTile();
        tile->init();
        tile->setTiles(kGridWidth, kGridHeight, false, false);
        for (int y = 0; y < kGridHeight; ++y)
            for (int x = 0; x < kGridWidth; ++x)
                if (Blocked(x, y)) tile->setBlocked(static_cast<uint32_t>(x), static_cast<uint32_t>(y), true);
        REF<kdx_singlebyte::XmlParse> out;
        out.CreateInstance();
        const std::string empty = "<walktile/>";
        const bool parsed = out->Parse(empty.c_str(), empty.size()) != nullptr;
        const bool written = parsed && tile->SerializeXml(*out, false);
        tile->release();
        if (!written) return false;
        // Gives Size="1280,720" and a 40 x 22 walktile; Width and Height have to match the
        // setTiles call whose cells the text encodes.
        const std::string text = "<Scene Size=\"" + std::to_string(kFrameWidth) + "," +
                                 std::to_string(kFrameHeight) + "\"><Layer Index=\"4\" Flags=\"1\"><walktile Width=\"" +
                                 std::to_string(kGridWidth) + "\" Height=\"" + std::to_string(kGridHeight) + "\">" +
                                 out->m_NameText.value.c_str() +
                                 "</walktile></Layer><Layer Index=\"5\" Flags=\"1\"/></Scene>";
        REF<kdx_singlebyte::XmlParse> doc;
        doc.CreateInstance();
        if (!doc->Parse(text.c_str(), text.size())) return false;
        if (!map_->SerializeXml(*doc, true)) return false;
        // Loading counts as done only when the ground layer has a navigation grid, which the units
        // need to find paths.
        return map_->GetLayer(Tessarine::Scene::kGroundLayer)->get_Navigate() != nullptr;
    }

    void Walk(Tessarine::QMUnit& unit) {
        float x = 0;
        float y = 0;
        RandomFreePoint(x, y);
        const cocos2d::CCPoint target(x, y);
        // The target is the centre of a free tile, so it never lies inside a building; the way
        // there is left to the unit's move.
        unit.move.Init(&target, nullptr, &unit, false);
    }

    cocos2d::CCNode* host_ = nullptr;
    REF<Tessarine::SceneWithRole> map_;
};

// ---- the plain GLES2 program ----

struct QuadVertex {
    float x, y;
    float u, v;
};

const char* const kPlainVertexShader =
    "attribute vec2 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 u_mvp;\n"
    "varying mediump vec2 v_texCoord;\n"
    "void main() {\n"
    "  gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);\n"
    "  v_texCoord = a_texCoord;\n"
    "}\n";

// Coordinates need mediump: lowp may be as coarse as 1/256, while one pixel of the label atlas is
// 1/1024.
const char* const kPlainFragmentShader =
    "precision lowp float;\n"
    "varying mediump vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(u_texture, v_texCoord);\n"
    "}\n";

// Walkers moving straight to random free points, their figures from the
// same picture and their names packed once into one label atlas; every frame
// rewrites one vertex buffer and draws bodies and labels with a call each.
class PlainTown {
public:
    bool Init(GLuint walkerTexture) {
        // Borrowed from the texture cache, so Release doesn't delete it.
        walkerTexture_ = walkerTexture;
        // Frame sets up attributes 0 and 1 by number, so the order of this list matters.
        program_ = bench_plain_gl::LinkProgram(kPlainVertexShader, kPlainFragmentShader, {"a_position", "a_texCoord"});
        if (!program_) return false;
        mvp_ = glGetUniformLocation(program_, "u_mvp");
        sampler_ = glGetUniformLocation(program_, "u_texture");
        if (!BuildLabelAtlas()) return false;

        walkers_.resize(kUnitCount);
        for (Walker& w : walkers_) {
            RandomFreePoint(w.x, w.y);
            RandomFreePoint(w.tx, w.ty);
        }
        std::vector<uint16_t> indices;
        indices.reserve(kUnitCount * 2 * 6);
        for (int q = 0; q < kUnitCount * 2; ++q) {
            const uint16_t base = static_cast<uint16_t>(q * 4);
            // Corners come as bottom left, bottom right, top left, top right, so the two triangles
            // share the edge 1-2. Quad 1 gets 4, 5, 6, 7, 6, 5; the last corner is 1599, well
            // within 16 bits.
            const uint16_t quad[6] = {0, 1, 2, 3, 2, 1};
            for (uint16_t i : quad) indices.push_back(static_cast<uint16_t>(base + i));
        }
        // Bodies take the first 200 quads and labels the second 200, in the same walker order.
        vertices_.resize(static_cast<size_t>(kUnitCount) * 2 * 4);
        glGenBuffers(2, buffers_);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(QuadVertex)), nullptr,
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return glGetError() == GL_NO_ERROR;
    }

    void Release() {
        // The zero checks and resets allow a call after a partly failed Init, or a second one.
        if (program_) glDeleteProgram(program_);
        if (buffers_[0]) glDeleteBuffers(2, buffers_);
        if (atlas_) glDeleteTextures(1, &atlas_);
        program_ = 0;
        atlas_ = 0;
        buffers_[0] = buffers_[1] = 0;
    }

    void Frame() {
        time_ += kStep;
        // Changes picture every 200 ms, the frame time of run.tpxml: at 0.3 s, 1 % 2 gives the
        // second one.
        const int frame = static_cast<int>(time_ / 0.2f) % 2;
        const float step = kSpeed * kStep;
        for (size_t i = 0; i < walkers_.size(); ++i) {
            Walker& w = walkers_[i];
            const float dx = w.tx - w.x;
            const float dy = w.ty - w.y;
            const float len = std::sqrt(dx * dx + dy * dy);
            // Snaps to the target instead of stepping past it. This also takes the case len = 0,
            // so the divisions below can't be by zero.
            if (len <= step) {
                w.x = w.tx;
                w.y = w.ty;
                RandomFreePoint(w.tx, w.ty);
            } else {
                w.x += dx * step / len;
                w.y += dy * step / len;
            }
            // dx is from before the move, so a walker that has just drawn a new target turns to it
            // one frame later. Straight up or down counts as right.
            const bool left = dx < 0;
            // The body: the frame's half of the picture, mirrored when walking left.
            float u0 = frame * 0.5f;
            float u1 = u0 + 0.5f;
            if (left) std::swap(u0, u1);
            // w.y is where the feet stand, w.x the middle. The picture's first row is its top, so
            // v = 1 goes with the bottom edge.
            PutQuad(&vertices_[i * 4], w.x - kFrameSide / 2.0f, w.y, kFrameSide, kFrameSide, u0, 1, u1, 0);
            const Label& l = labels_[i];
            // Above the 32-pixel figure and centred on it, in the second half of the buffer: the
            // label of walker 3 starts at vertex (200 + 3) * 4 = 812.
            PutQuad(&vertices_[(walkers_.size() + i) * 4], w.x - l.w / 2.0f, w.y + kFrameSide, l.w, l.h, l.u0, l.v1,
                    l.u1, l.v0);
        }

        glViewport(0, 0, kFrameWidth, kFrameHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program_);
        // Column by column: pixels to clip space, with (0, 0) in the bottom left. x = 640 gives
        // 640 * 2 / 1280 - 1 = 0.
        const float mvp[16] = {
            2.0f / kFrameWidth, 0, 0, 0, 0, 2.0f / kFrameHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
        glUniformMatrix4fv(mvp_, 1, GL_FALSE, mvp);
        glUniform1i(sampler_, 0);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(QuadVertex)),
                        vertices_.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // With a buffer bound, these pointers are byte offsets into it, so the bind has to come
        // first.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<const void*>(offsetof(QuadVertex, x)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<const void*>(offsetof(QuadVertex, u)));
        // 200 quads of 6 indices are 1200, so the labels' indices start at byte 2400. Labels are
        // drawn second, to lie on top of the bodies.
        const GLsizei perHalf = static_cast<GLsizei>(walkers_.size() * 6);
        glBindTexture(GL_TEXTURE_2D, walkerTexture_);
        glDrawElements(GL_TRIANGLES, perHalf, GL_UNSIGNED_SHORT, nullptr);
        glBindTexture(GL_TEXTURE_2D, atlas_);
        glDrawElements(GL_TRIANGLES, perHalf, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<size_t>(perHalf) * sizeof(uint16_t)));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

private:
    struct Walker {
        float x = 0, y = 0, tx = 0, ty = 0;
    };
    struct Label {
        float w = 0, h = 0, u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };

    // v0 belongs to the lower edge and u0 to the left one; callers swap them to flip or mirror the
    // picture.
    static void PutQuad(QuadVertex* q, float x, float y, float w, float h, float u0, float v0, float u1, float v1) {
        q[0] = {x, y, u0, v0};
        q[1] = {x + w, y, u1, v0};
        q[2] = {x, y + h, u0, v1};
        q[3] = {x + w, y + h, u1, v1};
    }

    // Every name rendered once with the labels' font and packed in rows.
    bool BuildLabelAtlas() {
        const int side = 1024;
        std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 4, 0);
        int x = 0;
        int y = 0;
        int rowHeight = 0;
        labels_.resize(kUnitCount);
        for (int i = 0; i < kUnitCount; ++i) {
            cocos2d::CCImage image;
            if (!image.initWithString(UnitName(i).c_str(), 0, 0, cocos2d::CCImage::kAlignCenter, kLabelFont,
                                      kLabelFontSize))
                return false;
            const int w = image.getWidth();
            const int h = image.getHeight();
            // Starts a new row, below the tallest name of the current one, when the name would run
            // over the right edge.
            if (x + w > side) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
            }
            if (y + h > side) return false;
            // Row by row, as a row of the image is w * 4 bytes and one of the atlas 4096.
            for (int r = 0; r < h; ++r)
                std::copy(image.getData() + static_cast<size_t>(r) * w * 4,
                          image.getData() + static_cast<size_t>(r + 1) * w * 4,
                          pixels.begin() + (static_cast<size_t>(y + r) * side + x) * 4);
            Label& l = labels_[static_cast<size_t>(i)];
            l.w = static_cast<float>(w);
            l.h = static_cast<float>(h);
            l.u0 = static_cast<float>(x) / side;
            l.u1 = static_cast<float>(x + w) / side;
            // v0 is the top row of the text, as rows are stored from the top; Frame passes v1
            // first for that reason.
            l.v0 = static_cast<float>(y) / side;
            l.v1 = static_cast<float>(y + h) / side;
            x += w;
            if (h > rowHeight) rowHeight = h;
        }
        glGenTextures(1, &atlas_);
        glBindTexture(GL_TEXTURE_2D, atlas_);
        // The default minifying filter wants mipmaps, which this texture doesn't have; without
        // this line it would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return glGetError() == GL_NO_ERROR;
    }

    GLuint program_ = 0;
    GLuint buffers_[2] = {0, 0};
    GLuint walkerTexture_ = 0;
    GLuint atlas_ = 0;
    GLint mvp_ = -1;
    GLint sampler_ = -1;
    float time_ = 0;
    std::vector<Walker> walkers_;
    std::vector<Label> labels_;
    std::vector<QuadVertex> vertices_;
};

// ---- benchmarks ----

void BM_PlainTown(benchmark::State& state) {
    cocos2d::CCTexture2D* walker = cocos2d::CCTextureCache::sharedTextureCache()->addImage(kWalkerPicture);
    PlainTown town;
    if (!walker || !town.Init(walker->getName())) {
        state.SkipWithError("plain program setup failed");
        return;
    }
    cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    for (auto _ : state) {
        town.Frame();
        view->swapBuffers();
        FinishFrame();
    }
    town.Release();
    // The engine's state cache doesn't know what the plain program changed.
    cocos2d::ccGLInvalidateStateCache();
    // One item a frame, so items_per_second is the frame rate.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_EngineTown(benchmark::State& state) {
    Town town;
    if (!town.Build(state.range(0) != 0)) {
        town.Release();
        state.SkipWithError("town setup failed");
        return;
    }
    town.Frame();  // settles the new children before timing
    FinishFrame();
    int walking = 0;
    double draws = 0;
    for (auto _ : state) {
        town.Frame();
        FinishFrame();
        walking += town.Walking();
        // The engine's draw count, read after each frame, added up here and averaged below.
        draws += cocos2d::g_uNumberOfDraws;
    }
    const double frames = static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["walking"] = benchmark::Counter(static_cast<double>(walking) / frames);
    // Draw calls a frame: the labels batch with one another, not one call each.
    state.counters["draws"] = benchmark::Counter(draws / frames);
    town.Release();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The labelled town after a second of walking on the stepped clock, as a
// PNG; false when it can't be built or written.
bool SaveTownScreenshot(const char* path) {
    // Comes before Build so the town lives on the stepped clock from the start; the loop below
    // moves that clock with advance().
    cocos2d::CCClock::useSteppedTime();
    Town town;
    bool ok = town.Build(true);
    for (int i = 0; ok && i < 60; ++i) {
        // The clock moves first, so the frame drawn sees the new time; sixty steps of 1/60 make
        // the second.
        cocos2d::CCClock::advance(kStep);
        town.Frame();
    }
    if (ok) {
        // Draws whatever the engine still holds in its batch; glReadPixels would miss it
        // otherwise.
        cocos2d::ccGLFlushBatch();
        const size_t bytes = static_cast<size_t>(kFrameWidth) * kFrameHeight * 4;
        cocos2d::CCByteArray* pixels = cocos2d::CCByteArray::create(static_cast<uint32_t>(bytes));
        std::vector<unsigned char> bottomUp(bytes);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        ok = pixels && glGetError() == GL_NO_ERROR;
        if (ok) {
            const size_t row = static_cast<size_t>(kFrameWidth) * 4;
            // glReadPixels starts with the bottom row and the image with the top one: y = 0 takes
            // row 719.
            for (int y = 0; y < kFrameHeight; ++y)
                std::copy(bottomUp.begin() + static_cast<std::ptrdiff_t>((kFrameHeight - 1 - y) * row),
                          bottomUp.begin() + static_cast<std::ptrdiff_t>((kFrameHeight - y) * row),
                          pixels->getData() + y * row);
            cocos2d::CCImage image;
            ok = image._initWithRawData(pixels, kFrameWidth, kFrameHeight, 8);
            if (!ok) pixels->release();
            ok = ok && image.saveToFile(path, true);
        }
    }
    town.Release();
    cocos2d::CCClock::useRealTime();
    return ok;
}

// Wall time, as work done by other threads or waited for in glFinish needn't show in this thread's
// CPU time. It also adds /real_time to the names main asks for.
BENCHMARK(BM_PlainTown)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineTown)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace town_bench

// --screenshot=FILE writes a picture of the labelled town instead of
// measuring; with --game-labels its labels are the game's own name labels.
int main(int argc, char** argv) {
    const char* screenshot = nullptr;
    // The flags handled here are taken out of argv so the benchmark setup doesn't see them; kept
    // starts at 1 to leave the program name in place.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0)
            screenshot = argv[i] + 13;
        else if (std::strcmp(argv[i], "--game-labels") == 0)
            town_bench::g_gameLabels = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (!bench_plain_gl::InitializeBenchmarks(argc, argv)) return 1;
    if (!bench_plain_gl::OpenOffscreenView(town_bench::kFrameWidth, town_bench::kFrameHeight)) {
        std::fprintf(stderr, "no offscreen GL ES 2.0 view\n");
        return 1;
    }
    if (!town_bench::WriteResources()) {
        std::fprintf(stderr, "can't write the town's pictures\n");
        town_bench::RemoveResources();
        bench_plain_gl::CloseOffscreenView();
        return 1;
    }
    if (screenshot) {
        const bool saved = town_bench::SaveTownScreenshot(screenshot);
        // The caches go while the context is still open, because deleting textures needs it; the
        // files go last.
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCImage::purgeFontCached();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        bench_plain_gl::CloseOffscreenView();
        town_bench::RemoveResources();
        if (!saved) std::fprintf(stderr, "can't write the screenshot %s\n", screenshot);
        return saved ? 0 : 1;
    }
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    RatioReporter reporter("items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Tessarine::UIXMLMgr::purgeData();
    cocos2d::CCImage::purgeFontCached();
    cocos2d::CCTextureCache::purgeSharedTextureCache();
    bench_plain_gl::CloseOffscreenView();
    town_bench::RemoveResources();
    // /1 is the run with labels; the names must match what the registration with Arg and
    // UseRealTime produces.
    std::printf("ratio town_frame %.3f\n",
                reporter.Ratio("BM_EngineTown/1/real_time", "BM_PlainTown/real_time"));
    // The same town without labels, to tell the labels' share of the frame.
    std::printf("no-labels town_frame %.3f\n",
                reporter.Ratio("BM_EngineTown/0/real_time", "BM_PlainTown/real_time"));
    return 0;
}
