// Frames per second of 1,000 and 5,000 sprites from one texture: the engine's
// frame (director visit, sprite draws, swap) against a plain GLES2 program
// that draws the same quads with one draw call, in the same offscreen context.
#include <benchmark/benchmark.h>

#include "PlainGL.h"
#include "RatioReporter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCSpriteBatchNode.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/ccGLStateCache.h"

namespace sprite_bench {

// The view, the viewport, the projection and the range of sprite positions all use this size, so a
// change here keeps them in step.
const int kFrameWidth = 1280;
const int kFrameHeight = 720;
const int kSpriteSide = 32;

// The vertex the engine's sprites use: position, colour, texture coordinate.
struct QuadVertex {
    // The fields pack without padding into 24 bytes: position at 0, colour at 12, texture
    // coordinate at 16. DrawFrame takes its stride and offsets from this struct, so a changed
    // field type also needs a changed glVertexAttribPointer call.
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};

struct SpritePlacement {
    float x, y;  // centre, in points
};

// The same pseudo-random placements for both sides.
std::vector<SpritePlacement> MakePlacements(int count) {
    std::vector<SpritePlacement> out;
    out.reserve(static_cast<size_t>(count));
    // The seed is fixed and local, so every call repeats the same sequence, and the 1,000
    // placements are also the first 1,000 of the 5,000.
    uint32_t seed = 20240611u;
    auto next = [&seed]() {
        // Unsigned arithmetic wraps at 32 bits by definition. The low bits of such a generator
        // repeat after short periods, so the shift drops eight of them.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < count; ++i) {
        // The remainder is 0 to 1247, so the centre lies between 16 and 1263 and the quad stays
        // within 0 to 1279. For y the centre is 16 to 703. No sprite is clipped at the frame's
        // edge.
        float x = static_cast<float>(next() % (kFrameWidth - kSpriteSide)) + kSpriteSide / 2.0f;
        float y = static_cast<float>(next() % (kFrameHeight - kSpriteSide)) + kSpriteSide / 2.0f;
        out.push_back({x, y});
    }
    return out;
}

// A 32 x 32 RGBA ball: opaque centre, transparent corners, premultiplied.
std::vector<uint8_t> MakeSpritePixels() {
    std::vector<uint8_t> px(static_cast<size_t>(kSpriteSide * kSpriteSide * 4));
    // The centre falls between pixels at 15.5, which makes the ball symmetric. The pixel at x = 1,
    // y = 15 gives 210.25 + 0.25, inside the limit of 240.25, while x = 0 gives 240.5 and stays
    // transparent.
    const float c = (kSpriteSide - 1) / 2.0f;
    for (int y = 0; y < kSpriteSide; ++y) {
        for (int x = 0; x < kSpriteSide; ++x) {
            float dx = x - c, dy = y - c;
            bool inside = dx * dx + dy * dy <= c * c;
            uint8_t* p = &px[static_cast<size_t>((y * kSpriteSide + x) * 4)];
            // The brightest value is 64 + 31 * 6 = 250, which still fits a byte. Pixels outside
            // get zero colour as well as zero alpha, as premultiplied blending needs.
            p[0] = inside ? static_cast<uint8_t>(64 + x * 6) : 0;
            p[1] = inside ? static_cast<uint8_t>(64 + y * 6) : 0;
            p[2] = inside ? 160 : 0;
            p[3] = inside ? 255 : 0;
        }
    }
    return px;
}

// ---- the plain GLES2 program ----

const char* const kPlainVertexShader =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 u_mvp;\n"
    "varying lowp vec4 v_color;\n"
    "varying mediump vec2 v_texCoord;\n"
    "void main() {\n"
    "  gl_Position = u_mvp * a_position;\n"
    "  v_color = a_color;\n"
    "  v_texCoord = a_texCoord;\n"
    "}\n";

// A GLES2 fragment shader has no default float precision, so the varyings wouldn't compile without
// the first line.
const char* const kPlainFragmentShader =
    "precision lowp float;\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() {\n"
    "  gl_FragColor = v_color * texture2D(u_texture, v_texCoord);\n"
    "}\n";

// Draws all quads with one glDrawElements from one static VBO.
class PlainQuads {
public:
    // Needs a current GL context. The texture is only borrowed: Release deletes the program and
    // the buffers but leaves the texture to its owner.
    bool Init(const std::vector<SpritePlacement>& placements, GLuint texture) {
        texture_ = texture;
        program_ =
            bench_plain_gl::LinkProgram(kPlainVertexShader, kPlainFragmentShader, {"a_position", "a_color", "a_texCoord"});
        if (!program_) return false;
        mvp_ = glGetUniformLocation(program_, "u_mvp");
        sampler_ = glGetUniformLocation(program_, "u_texture");

        const float half = kSpriteSide / 2.0f;
        std::vector<QuadVertex> verts;
        std::vector<uint16_t> indices;
        verts.reserve(placements.size() * 4);
        indices.reserve(placements.size() * 6);
        for (const SpritePlacement& p : placements) {
            // Indices are 16 bits wide, so one buffer can address 65,536 vertices, or 16,384
            // quads. The largest run, 5,000 sprites, has 20,000 vertices and a last base of
            // 19,996.
            uint16_t base = static_cast<uint16_t>(verts.size());
            // Same corner order as a sprite quad: bl, br, tl, tr.
            verts.push_back({p.x - half, p.y - half, 0, 255, 255, 255, 255, 0, 1});
            // v is 1 along the bottom and 0 along the top, so the pixel row uploaded first appears
            // at the top of the quad.
            verts.push_back({p.x + half, p.y - half, 0, 255, 255, 255, 255, 1, 1});
            verts.push_back({p.x - half, p.y + half, 0, 255, 255, 255, 255, 0, 0});
            verts.push_back({p.x + half, p.y + half, 0, 255, 255, 255, 255, 1, 0});
            // Two triangles share the br-tl diagonal and both wind counter-clockwise. The second
            // sprite has base 4 and gets 4, 5, 6, 7, 6, 5.
            const uint16_t quad[6] = {0, 1, 2, 3, 2, 1};
            for (uint16_t q : quad) indices.push_back(static_cast<uint16_t>(base + q));
        }
        indexCount_ = static_cast<GLsizei>(indices.size());
        glGenBuffers(2, buffers_);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(QuadVertex)),
                     verts.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // glGetError returns a recorded error whenever it arose, so one left pending from before
        // Init fails the setup too.
        return glGetError() == GL_NO_ERROR;
    }

    // There is no destructor, so the GL objects last until this is called, and the context must
    // still be current then. Clearing the names makes a second call do nothing.
    void Release() {
        if (program_) glDeleteProgram(program_);
        if (buffers_[0]) glDeleteBuffers(2, buffers_);
        program_ = 0;
        buffers_[0] = buffers_[1] = 0;
    }

    // One frame: clear, one draw call, present.
    void DrawFrame() {
        glViewport(0, 0, kFrameWidth, kFrameHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program_);
        // Orthographic projection of the frame, column-major.
        const float mvp[16] = {
            2.0f / kFrameWidth, 0, 0, 0, 0, 2.0f / kFrameHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
        // x = 0 maps to -1 and x = 1280 to 2 - 1 = 1, likewise y over 720, so vertices can be
        // given in points from the bottom left.
        glUniformMatrix4fv(mvp_, 1, GL_FALSE, mvp);
        glUniform1i(sampler_, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glEnable(GL_BLEND);
        // The source factor is one because the pixels are premultiplied: an opaque pixel replaces
        // what is below, and an all-zero one leaves it unchanged.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        // While an array buffer is bound, the last argument is a byte offset into it and not a
        // memory address, so the buffer must be bound first.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<const void*>(offsetof(QuadVertex, x)));
        // GL_TRUE scales the bytes to 0..1, so 255 becomes 1.0 and a white vertex leaves the
        // texture's colour as it is.
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
                              reinterpret_cast<const void*>(offsetof(QuadVertex, r)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<const void*>(offsetof(QuadVertex, u)));
        glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

private:
    GLuint program_ = 0;
    GLuint buffers_[2] = {0, 0};
    GLuint texture_ = 0;
    // -1 is GL's location for a uniform that was not found, and glUniform calls ignore it.
    GLint mvp_ = -1;
    GLint sampler_ = -1;
    GLsizei indexCount_ = 0;
};

// ---- the engine's offscreen view ----

cocos2d::CCTexture2D* g_texture = nullptr;

// The view comes first because creating the texture needs its GL context.
bool OpenView() {
    if (!bench_plain_gl::OpenOffscreenView(kFrameWidth, kFrameHeight)) return false;

    std::vector<uint8_t> px = MakeSpritePixels();
    g_texture = new cocos2d::CCTexture2D();
    if (!g_texture->initWithData(px.data(), cocos2d::kCCTexture2DPixelFormat_RGBA8888, kSpriteSide,
                                 kSpriteSide, cocos2d::CCSize(kSpriteSide, kSpriteSide))) {
        return false;
    }
    return g_texture->getName() != 0;
}

// The texture goes before the view, since deleting its GL name needs the context that the view
// holds.
void CloseView() {
    CC_SAFE_RELEASE(g_texture);
    g_texture = nullptr;
    bench_plain_gl::CloseOffscreenView();
}

// Both sides wait for the frame to be finished, so frames are not queued
// up in the driver and each iteration is one whole frame.
void FinishFrame() {
    glFinish();
}

// ---- benchmarks ----

void BM_PlainQuads(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    PlainQuads quads;
    // Placements, buffers and program are made before the loop, so only drawing, presenting and
    // waiting are timed.
    if (!quads.Init(MakePlacements(count), g_texture->getName())) {
        state.SkipWithError("plain program setup failed");
        return;
    }
    cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    for (auto _ : state) {
        quads.DrawFrame();
        view->swapBuffers();
        FinishFrame();
    }
    quads.Release();
    // The engine's state cache doesn't know what the plain program changed.
    cocos2d::ccGLInvalidateStateCache();
    // One item is one frame, whatever the sprite count, so items_per_second reads as frames per
    // second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The game's way: plain sprites under a layer, each drawing itself.
cocos2d::CCNode* MakeSpriteLayer(int count, bool batched) {
    cocos2d::CCLayer* layer = cocos2d::CCLayer::create();
    cocos2d::CCNode* parent = layer;
    if (batched) {
        // The capacity is set to the full count up front, so the batch needn't grow while sprites
        // are added. Its children must share its texture, which they do here.
        cocos2d::CCSpriteBatchNode* batch =
            cocos2d::CCSpriteBatchNode::createWithTexture(g_texture, static_cast<unsigned int>(count));
        layer->addChild(batch);
        parent = batch;
    }
    for (const SpritePlacement& p : MakePlacements(count)) {
        cocos2d::CCSprite* sprite = cocos2d::CCSprite::createWithTexture(g_texture);
        sprite->setPosition(cocos2d::CCPoint(p.x, p.y));
        parent->addChild(sprite);
    }
    return layer;
}

// Shared by both engine benchmarks. The library may call it several times with growing iteration
// counts, so the sprites are added and removed within each call; otherwise those of earlier calls
// would be drawn as well.
void RunEngineFrames(benchmark::State& state, bool batched) {
    int count = static_cast<int>(state.range(0));
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    cocos2d::CCScene* scene = director->getRunningScene();
    if (!scene) {
        state.SkipWithError("no running scene");
        return;
    }
    scene->addChild(MakeSpriteLayer(count, batched));
    director->mainLoop();  // settles the new children before timing
    FinishFrame();
    for (auto _ : state) {
        director->mainLoop();
        FinishFrame();
    }
    // This clears every child of the running scene, not just the layer added above. Popping the
    // pool then lets go of objects still waiting for autorelease.
    scene->removeAllChildrenWithCleanup(true);
    cocos2d::CCPoolManager::sharedPoolManager()->pop();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_EngineSprites(benchmark::State& state) {
    RunEngineFrames(state, false);
}

void BM_EngineBatchNode(benchmark::State& state) {
    RunEngineFrames(state, true);
}

// Wall time is used because a thread waiting in glFinish may use little CPU time. UseRealTime also
// adds "/real_time" to the benchmark names, and main looks results up by those full names, so
// changed arguments or options must be matched there.
BENCHMARK(BM_PlainQuads)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineSprites)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineBatchNode)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace sprite_bench

int main(int argc, char** argv) {
    if (!bench_plain_gl::InitializeBenchmarks(argc, argv)) return 1;
    if (!sprite_bench::OpenView()) {
        std::fprintf(stderr, "no offscreen GL ES 2.0 view\n");
        return 1;
    }
    // The renderer string can only be read with a current context, hence after OpenView.
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    RatioReporter reporter("items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Every benchmark draws with g_texture, so the view closes only after the runs; the ratios
    // below need just the reporter's stored results.
    sprite_bench::CloseView();
    std::printf("ratio sprites_1000 %.3f\n", reporter.Ratio("BM_EngineSprites/1000/real_time",
                                                                 "BM_PlainQuads/1000/real_time"));
    std::printf("ratio sprites_5000 %.3f\n", reporter.Ratio("BM_EngineSprites/5000/real_time",
                                                                 "BM_PlainQuads/5000/real_time"));
    // The batch node, for comparison (the game mostly uses plain sprites).
    std::printf(
        "batch-node sprites_1000 %.3f\n",
        reporter.Ratio("BM_EngineBatchNode/1000/real_time", "BM_PlainQuads/1000/real_time"));
    std::printf(
        "batch-node sprites_5000 %.3f\n",
        reporter.Ratio("BM_EngineBatchNode/5000/real_time", "BM_PlainQuads/5000/real_time"));
    return 0;
}
