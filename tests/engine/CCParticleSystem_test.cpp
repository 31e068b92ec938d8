// Particle systems on a stepped clock: plist fixtures (external texture and
// embedded base64 of gzip'd or raw PNG), emission and expiry on schedule,
// finite and endless durations, auto-removal, blend functions, both emitter
// modes and the refusal of bad files.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "SpriteTestSupport.h"
#include "base/VBase64Coder.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCParticleSystemQuad.h"
#include "cocos2d/CCPlistReader.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/CCTexture2D.h"

using namespace cocos2d;

namespace ccparticlesystem_test {

using image_test_support::Bytes;

// Being a map, it lets a test replace a base key by plain assignment, and each key is written
// once.
typedef std::map<std::string, std::string> Keys;  // key -> "<real>1</real>" etc.

// std::to_string prints a double in fixed notation with six decimals. 0.125 survives as 0.125000,
// a value below a millionth would be lost, and 1e300 turns into a digit string of over 300
// characters without an exponent.
std::string real(double v) { return "<real>" + std::to_string(v) + "</real>"; }
std::string integer(int v) { return "<integer>" + std::to_string(v) + "</integer>"; }
// The value goes into the XML unescaped, so it must not contain markup characters. It also serves
// to put words such as nan where a number is expected.
std::string text(const std::string& v) { return "<string>" + v + "</string>"; }

// One particle every 1/4 s (4 particles living 1 s), no motion, no variance.
Keys baseKeys() {
    Keys k;
    k["maxParticles"] = integer(4);
    k["particleLifespan"] = real(1);
    k["particleLifespanVariance"] = real(0);
    k["duration"] = real(-1);
    k["emitterType"] = integer(0);
    k["angle"] = real(0);
    k["angleVariance"] = real(0);
    k["speed"] = real(0);
    k["speedVariance"] = real(0);
    k["gravityx"] = real(0);
    k["gravityy"] = real(0);
    k["startParticleSize"] = real(16);
    k["startParticleSizeVariance"] = real(0);
    k["finishParticleSize"] = real(8);
    k["finishParticleSizeVariance"] = real(0);
    k["startColorRed"] = real(1);
    k["startColorGreen"] = real(0.5);
    k["startColorBlue"] = real(0);
    k["startColorAlpha"] = real(1);
    k["finishColorRed"] = real(1);
    k["finishColorGreen"] = real(0.5);
    k["finishColorBlue"] = real(0);
    k["finishColorAlpha"] = real(1);
    k["blendFuncSource"] = integer(770);
    k["blendFuncDestination"] = integer(1);
    k["sourcePositionx"] = real(30);
    k["sourcePositiony"] = real(40);
    k["textureFileName"] = text("spark.png");
    return k;
}

std::string plistText(const Keys& keys) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (const auto& kv : keys) s += "<key>" + kv.first + "</key>" + kv.second + "\n";
    return s + "</dict></plist>\n";
}

Bytes gzipBytes(const Bytes& in) {
    z_stream strm{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own zlib wrapper.
    EXPECT_EQ(deflateInit2(&strm, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst-case size for this stream, so the single deflate call with
    // Z_FINISH can reach Z_STREAM_END without a loop that grows the buffer.
    Bytes out(deflateBound(&strm, static_cast<uLong>(in.size())) + 64);
    strm.next_in = const_cast<Bytef*>(in.data());
    strm.avail_in = static_cast<uInt>(in.size());
    strm.next_out = out.data();
    strm.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&strm, Z_FINISH), Z_STREAM_END);
    out.resize(strm.total_out);
    deflateEnd(&strm);
    return out;
}

std::string base64(const Bytes& in) {
    VBase64Coder coder;
    coder.Encode(in.data(), static_cast<unsigned long>(in.size()));
    return std::string(coder.GetEncodedText(), coder.GetEncodedLength());
}

const float kStep = 1.f / 64;  // exact in binary: no rounding at the emission ties

// Runs each test against a temporary bundle holding one 8x8 opaque white texture. The texture sits
// in fx/, the folder the plists are written to, because a texture name is looked up beside its
// plist.
class ParticleSystemTest : public sprite_test_support::SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        // A fixed seed makes whatever is drawn from rand() repeat from run to run.
        std::srand(1);
        bundle.reset(new image_test_support::TempBundle());
        bundle->write("fx/spark.png", image_test_support::solidPng(8, 8, 255, 255, 255, 255));
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the bundle goes while the base fixture is
        // still standing.
        bundle.reset();
        SpriteFixture::TearDown();
    }
    // Goes through a real file, so reading and parsing are tested along with the particle setup.
    // The result is whatever create returns, null for a refused file, and the caller has to check
    // it. A second call with the same name overwrites the first plist.
    CCParticleSystemQuad* load(const Keys& keys, const std::string& name = "fx/test.plist") {
        const std::string t = plistText(keys);
        bundle->write(name, Bytes(t.begin(), t.end()));
        return CCParticleSystemQuad::create(name.c_str());
    }
    // Calls update directly, bypassing the scheduler, so the test alone decides how many ticks the
    // system gets. 64 steps are exactly one second.
    static void steps(CCParticleSystem* system, int n) {
        for (int i = 0; i < n; ++i) system->update(kStep);
    }
    std::unique_ptr<image_test_support::TempBundle> bundle;
};

TEST_F(ParticleSystemTest, LoadsEveryKeyOfTheFile) {
    Keys k = baseKeys();
    // The values set here all differ from one another, so one that lands in the wrong field shows
    // up in the getters read below.
    k["angle"] = real(90);
    k["angleVariance"] = real(10);
    k["rotationStart"] = real(5);
    k["rotationStartVariance"] = real(1);
    k["rotationEnd"] = real(50);
    k["rotationEndVariance"] = real(2);
    k["sourcePositionVariancex"] = real(3);
    k["sourcePositionVariancey"] = real(4);
    k["speed"] = real(100);
    k["speedVariance"] = real(7);
    k["radialAcceleration"] = real(11);
    k["radialAccelVariance"] = real(12);
    k["tangentialAcceleration"] = real(13);
    k["tangentialAccelVariance"] = real(14);
    k["gravityy"] = real(-9);
    k["startColorVarianceAlpha"] = real(0.25);
    k["finishColorVarianceRed"] = real(0.125);
    k["rotationIsDir"] = "<true/>";
    CCParticleSystemQuad* p = load(k);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTotalParticles(), 4u);
    EXPECT_FLOAT_EQ(p->getDuration(), -1.f);
    EXPECT_FLOAT_EQ(p->getLife(), 1.f);
    // The file has no key for the rate; it follows from the others as particles over lifespan, 4 /
    // 1 s = 4 per second.
    EXPECT_FLOAT_EQ(p->getEmissionRate(), 4.f);
    EXPECT_FLOAT_EQ(p->getStartSize(), 16.f);
    EXPECT_FLOAT_EQ(p->getEndSize(), 8.f);
    EXPECT_FLOAT_EQ(p->getAngle(), 90.f);
    EXPECT_FLOAT_EQ(p->getAngleVar(), 10.f);
    EXPECT_FLOAT_EQ(p->getStartSpin(), 5.f);
    EXPECT_FLOAT_EQ(p->getEndSpinVar(), 2.f);
    EXPECT_FLOAT_EQ(p->getPosVar().y, 4.f);
    EXPECT_FLOAT_EQ(p->getSpeed(), 100.f);
    EXPECT_FLOAT_EQ(p->getSpeedVar(), 7.f);
    EXPECT_FLOAT_EQ(p->getRadialAccelVar(), 12.f);
    EXPECT_FLOAT_EQ(p->getTangentialAccel(), 13.f);
    EXPECT_FLOAT_EQ(p->getGravity().y, -9.f);
    EXPECT_FLOAT_EQ(p->getStartColor().g, 0.5f);
    EXPECT_FLOAT_EQ(p->getStartColorVar().a, 0.25f);
    EXPECT_FLOAT_EQ(p->getEndColorVar().r, 0.125f);
    EXPECT_TRUE(p->getRotationIsDir());
    // The source position places the node.
    EXPECT_FLOAT_EQ(p->getPosition().x, 30.f);
    EXPECT_FLOAT_EQ(p->getPosition().y, 40.f);
    // The texture comes from the plist's folder.
    ASSERT_NE(p->getTexture(), nullptr);
    EXPECT_EQ(p->getTexture()->getPixelsWide(), 8u);
    // The base keys give the blend pair as the raw numbers 770 and 1, which have to arrive as
    // these two constants, and that pair counts as additive.
    EXPECT_EQ(p->getBlendFunc().src, static_cast<GLenum>(CC_GL_SRC_ALPHA));
    EXPECT_EQ(p->getBlendFunc().dst, static_cast<GLenum>(CC_GL_ONE));
    EXPECT_TRUE(p->isBlendAdditive());
    EXPECT_TRUE(p->isActive());
}

TEST_F(ParticleSystemTest, EmitsAndExpiresOnSchedule) {
    CCParticleSystemQuad* p = load(baseKeys());
    ASSERT_NE(p, nullptr);
    // Births at steps 17, 33, 49, 65 (the counter must pass 1/4 s); each lives
    // 64 steps counting its birth step, so the first dies at step 80; a full
    // pool stops the counter.
    const struct {
        int step;
        unsigned count;
    } schedule[] = {{16, 0}, {17, 1}, {32, 1}, {33, 2}, {64, 3}, {65, 4}, {79, 4}, {80, 3}};
    int done = 0;
    for (const auto& s : schedule) {
        // The table holds absolute step numbers, so only the difference is run: 16 steps, then 1,
        // then 15, and so on. The entries come in pairs on either side of a change, which pins
        // each birth and death to a single step.
        steps(p, s.step - done);
        done = s.step;
        EXPECT_EQ(p->getParticleCount(), s.count) << "after step " << s.step;
    }
    EXPECT_TRUE(p->isActive());
    // Endless: still emitting long after.
    steps(p, 1000);
    EXPECT_TRUE(p->isActive());
    EXPECT_GT(p->getParticleCount(), 0u);

    // Stopping ends the emission but lets living particles run out. Even one born on the very last
    // step needs only 63 more, so 64 steps empty the system.
    p->stopSystem();
    EXPECT_FALSE(p->isActive());
    steps(p, 64);
    EXPECT_EQ(p->getParticleCount(), 0u);

    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    // After a reset the first birth has happened by step 17, as in a freshly loaded system.
    steps(p, 17);
    EXPECT_EQ(p->getParticleCount(), 1u);
}

TEST_F(ParticleSystemTest, FiniteDurationStopsAndRemovesItself) {
    Keys k = baseKeys();
    k["duration"] = real(0.5);
    CCParticleSystemQuad* p = load(k);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->getDuration(), 0.5f);
    CCNode* parent = CCNode::create();
    parent->addChild(p);
    p->setAutoRemoveOnFinish(true);

    // After 32 steps exactly 0.5 s have elapsed, and reaching the duration is not yet passing it,
    // so the system is still active.
    steps(p, 32);
    EXPECT_TRUE(p->isActive());
    steps(p, 1);  // elapsed passes 0.5 s: the second particle is the last
    EXPECT_FALSE(p->isActive());
    // Step 33 both bears the second particle and ends the emission, so the birth has to come
    // before the duration check within one update.
    EXPECT_EQ(p->getParticleCount(), 2u);
    steps(p, 62);  // to step 95: the second particle lives until step 96
    EXPECT_EQ(p->getParticleCount(), 1u);
    EXPECT_EQ(p->getParent(), parent);
    // Step 96 is the second particle's last, 33 + 63. The system then leaves its parent during its
    // own update; p can still be read afterwards because the autorelease pool, not drained in this
    // test, keeps a reference.
    p->update(kStep);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_EQ(parent->getChildren() ? parent->getChildren()->count() : 0u, 0u);
}

TEST_F(ParticleSystemTest, RunsFromTheScheduler) {
    CCParticleSystemQuad* p = load(baseKeys());
    ASSERT_NE(p, nullptr);
    // Called by hand in place of a running scene; the matching onExit at the end takes the system
    // out again.
    p->onEnter();
    CCScheduler* scheduler = p->getScheduler();
    ASSERT_NE(scheduler, nullptr);
    for (int i = 0; i < 17; ++i) scheduler->update(kStep);
    // 17 scheduler ticks give the same result as 17 direct steps, so not even the first tick may
    // be lost: 16 would leave the count at 0.
    EXPECT_EQ(p->getParticleCount(), 1u);
    p->onExit();
}

TEST_F(ParticleSystemTest, ParticlesMoveAndShowAsQuads) {
    Keys gravity = baseKeys();
    gravity["speed"] = real(64);
    CCParticleSystemQuad* p = load(gravity);
    ASSERT_NE(p, nullptr);
    // Moves the emitter from the plist's 30, 40 to the origin before the first birth, so the
    // centre of a quad reads directly as the distance travelled.
    p->setPosition(0, 0);
    steps(p, 18);  // born at step 17, moved twice by one pixel
    ASSERT_EQ(p->getParticleCount(), 1u);
    const ccV3F_C4B_T2F_Quad& q = p->getQuads()[0];
    // The midpoint of two opposite corners is the particle's centre. A speed of 64 per second
    // makes 1 per step, and the birth step already moves it, hence 2 after step 18. Angle 0 points
    // along x.
    EXPECT_NEAR((q.bl.vertices.x + q.tr.vertices.x) / 2, 2.f, 1e-4);
    EXPECT_NEAR((q.bl.vertices.y + q.tr.vertices.y) / 2, 0.f, 1e-4);
    // Going from 16 to 8 over 64 steps loses 1/8 per step, so two steps leave 15.75.
    EXPECT_NEAR(q.tr.vertices.x - q.bl.vertices.x, 16.f - 8.f * 2 / 64, 1e-3);  // shrinking to 8
    // 0.5 * 255 is 127.5, and the fraction is cut off, not rounded up.
    EXPECT_EQ(q.bl.colors.g, 127);
    EXPECT_EQ(q.bl.colors.b, 0);

    Keys radius = baseKeys();
    radius["emitterType"] = integer(1);
    radius["angle"] = real(90);
    // Equal start and end radius with no rotation keep the particle at a fixed spot, so its
    // position depends on the angle and radius alone.
    radius["maxRadius"] = real(50);
    radius["minRadius"] = real(50);
    radius["rotatePerSecond"] = real(0);
    CCParticleSystemQuad* r = load(radius, "fx/radius.plist");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getEmitterMode(), kCCParticleModeRadius);
    EXPECT_FLOAT_EQ(r->getStartRadius(), 50.f);
    r->setPosition(0, 0);
    steps(r, 17);
    ASSERT_EQ(r->getParticleCount(), 1u);
    const ccV3F_C4B_T2F_Quad& rq = r->getQuads()[0];
    EXPECT_NEAR((rq.bl.vertices.x + rq.tr.vertices.x) / 2, 0.f, 1e-3);
    // In radius mode the particle lies opposite its angle: 90 degrees at radius 50 puts it at 0,
    // -50 and not above the emitter.
    EXPECT_NEAR((rq.bl.vertices.y + rq.tr.vertices.y) / 2, -50.f, 1e-3);
}

TEST_F(ParticleSystemTest, EmbeddedTextureData) {
    // The size of 4x2 differs from the 8x8 spark.png in the bundle, so the dimensions checked
    // below tell which image was really used.
    const Bytes png = image_test_support::solidPng(4, 2, 0, 255, 0, 255);
    const Bytes gz = gzipBytes(png);
    const struct {
        const char* name;
        std::string data;
        // Whether the system should load at all. The broken gzip is cut after 20 bytes, in the
        // middle of the stream, and the last case is 64 equal bytes that carry neither a gzip
        // header nor a PNG signature.
        bool loads;
    } cases[] = {
        {"gzip", base64(gz), true},
        {"raw png", base64(png), true},
        {"broken gzip", base64(Bytes(gz.begin(), gz.begin() + 20)), false},
        {"not an image", base64(Bytes(64, 7)), false},
    };
    int n = 0;
    for (const auto& c : cases) {
        Keys k = baseKeys();
        // Names a file that does not exist, so the texture can come only from the embedded data.
        k["textureFileName"] = text("missing.png");
        k["textureImageData"] = text(c.data);
        const std::string name = "fx/embedded" + std::to_string(n++) + ".plist";
        // All cases share the name missing.png. Emptying the cache keeps a texture made by an
        // earlier case from standing in for one that ought to fail.
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        CCParticleSystemQuad* p = load(k, name);
        EXPECT_EQ(p != nullptr, c.loads) << c.name;
        if (p && c.loads) {
            ASSERT_NE(p->getTexture(), nullptr);
            EXPECT_EQ(p->getTexture()->getPixelsWide(), 4u) << c.name;
            EXPECT_EQ(p->getTexture()->getPixelsHigh(), 2u) << c.name;
        }
    }
}

TEST_F(ParticleSystemTest, BadFilesAreRefusedOrBounded) {
    // Each case spoils one key of an otherwise good file, so a refusal can be put down to that
    // key. 1e300 still fits a double but not a float, while 1e999 is too large even for a double.
    // The last two cases must load in spite of the odd value.
    const struct {
        const char* name;
        const char* key;
        std::string value;
        bool loads;
    } cases[] = {
        {"no particles", "maxParticles", integer(0), false},
        {"negative particles", "maxParticles", integer(-5), false},
        {"not a number", "angle", text("nan"), false},
        {"infinite", "speed", real(1e300), false},
        {"overflowing", "startParticleSize", text("1e999"), false},
        {"unknown emitter", "emitterType", integer(5), false},
        {"leaving the folder", "textureFileName", text("../spark.png"), false},
        {"absolute texture", "textureFileName", text("/etc/passwd"), false},
        {"missing texture", "textureFileName", text("nothere.png"), false},
        {"bad blend keeps the default", "blendFuncSource", integer(12345), true},
        {"zero life emits nothing", "particleLifespan", real(0), true},
    };
    int n = 0;
    for (const auto& c : cases) {
        Keys k = baseKeys();
        k[c.key] = c.value;
        CCParticleSystemQuad* p = load(k, "fx/bad" + std::to_string(n++) + ".plist");
        EXPECT_EQ(p != nullptr, c.loads) << c.name;
        if (p) {
            // 200 steps are 3.125 s, more than three lifespans, long enough for a pool of 4 to
            // fill and be reused.
            steps(p, 200);
            EXPECT_LE(p->getParticleCount(), p->getTotalParticles());
        }
    }
    EXPECT_EQ(CCParticleSystemQuad::create("fx/none.plist"), nullptr);
    EXPECT_EQ(CCParticleSystemQuad::create(""), nullptr);

    Keys huge = baseKeys();
    // Two thousand million still fits a 32-bit int, so this reaches the cap as a valid positive
    // count. An excessive count in a file is cut down to the maximum, whereas zero and negative
    // ones are refused.
    huge["maxParticles"] = integer(2000000000);
    CCParticleSystemQuad* capped = load(huge, "fx/huge.plist");
    ASSERT_NE(capped, nullptr);
    EXPECT_EQ(capped->getTotalParticles(), kCCParticleMaxTotal);

    // The premultiplied texture keeps the default blending, colours premultiplied.
    Keys plain = baseKeys();
    plain["blendFuncSource"] = integer(12345);
    CCParticleSystemQuad* p = load(plain, "fx/plain.plist");
    ASSERT_NE(p, nullptr);
    // Only the source was unusable, yet source and destination both fall back: the pair is
    // replaced as a whole.
    EXPECT_EQ(p->getBlendFunc().src, static_cast<GLenum>(CC_BLEND_SRC));
    EXPECT_EQ(p->getBlendFunc().dst, static_cast<GLenum>(CC_BLEND_DST));
    EXPECT_TRUE(p->isOpacityModifyRGB());

    // A huge step emits at most the pool.
    p->update(1e30f);
    // At 4 per second such a step asks for about 4e30 births, so the pool size has to bound the
    // loop. The check is an upper limit because the same step may also expire what it emits.
    EXPECT_LE(p->getParticleCount(), 4u);
}

// Loads a particle file from a scheduled selector, the way a texture's
// asynchronous load hands over inside the scheduler's update.
class LoadsWhenCalled : public CCObject {
public:
    // The name is copied into a string member because the load runs later, when the caller's
    // argument may be gone.
    explicit LoadsWhenCalled(const std::string& file) : m_file(file) {}
    void load(float) {
        ++calls;
        made = CCParticleSystemQuad::create(m_file.c_str());
    }
    int calls = 0;
    // Null both before the call and after a failed load, so it proves a failure only together with
    // calls being 1.
    CCParticleSystemQuad* made = nullptr;

private:
    std::string m_file;
};

// A file that fails after the system has scheduled itself, while the scheduler
// runs: the failed system is given up only once the scheduler lets go of it.
TEST_F(ParticleSystemTest, FailingInsideTheSchedulerLeavesNothingScheduled) {
    const struct {
        const char* name;
        const char* key;
        std::string value;
    } cases[] = {
        {"missing texture", "textureFileName", text("nothere.png")},
        {"not a number", "angle", text("nan")},
        {"unknown emitter", "emitterType", integer(5)},
    };
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
    int n = 0;
    for (const auto& c : cases) {
        Keys k = baseKeys();
        k[c.key] = c.value;
        const std::string name = "fx/late" + std::to_string(n++) + ".plist";
        const std::string t = plistText(k);
        bundle->write(name, Bytes(t.begin(), t.end()));

        // Count of nodes before the attempt. Comparing it again at the end of the case shows
        // whether the failed system was destroyed, since no pointer to it ever reaches the test.
        const uint32_t nodesBefore = s_globalNumberOfNode.load();
        LoadsWhenCalled* loader = new LoadsWhenCalled(name);
        // An interval of 0 asks for a call on every frame, which is why the loop below stops at
        // the first one; its limit of 3 keeps the test finite if the timer does not fire.
        scheduler->scheduleSelector(schedule_selector(LoadsWhenCalled::load), loader, 0, false);
        // A timer starts counting on its first frame and fires on the second.
        for (int i = 0; i < 3 && loader->calls == 0; ++i) scheduler->update(kStep);
        // Has to come before the frames that follow, or load would run again and create another
        // system.
        scheduler->unscheduleAllSelectorsForTarget(loader);
        EXPECT_EQ(loader->calls, 1) << c.name;
        EXPECT_EQ(loader->made, nullptr) << c.name;
        loader->release();
        // The next frames run nothing of it, and it is gone.
        scheduler->update(kStep);
        scheduler->update(kStep);
        // The test drains no pool here, so the count returns to its old value only if the failed
        // system is not left waiting for an autorelease.
        EXPECT_EQ(s_globalNumberOfNode.load(), nodesBefore) << c.name;
    }
}

TEST_F(ParticleSystemTest, EmptySystemAndDirectInit) {
    CCParticleSystemQuad* empty = CCParticleSystemQuad::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTotalParticles(), 150u);
    EXPECT_FLOAT_EQ(empty->getDuration(), -1.f);
    // Asked for directly, a count of zero or one above the maximum gives null; the capping applies
    // to counts read from a file.
    EXPECT_EQ(CCParticleSystemQuad::createWithTotalParticles(0), nullptr);
    EXPECT_EQ(CCParticleSystemQuad::createWithTotalParticles(kCCParticleMaxTotal + 1), nullptr);
    empty->update(1.f);  // no texture, no emission rate: nothing happens
    EXPECT_EQ(empty->getParticleCount(), 0u);
    // Nothing is checked afterwards: drawing with no texture and no particles just has to return.
    empty->draw();

    // The file over an existing system.
    const std::string t = plistText(baseKeys());
    bundle->write("fx/again.plist", Bytes(t.begin(), t.end()));
    // Initialising a second time replaces the first setup: the pool of 150 gives way to the file's
    // 4, and emission then follows the usual schedule.
    EXPECT_TRUE(empty->initWithFile("fx/again.plist"));
    EXPECT_EQ(empty->getTotalParticles(), 4u);
    steps(empty, 17);
    EXPECT_EQ(empty->getParticleCount(), 1u);

    CCDictionary* dict = CCPlistReader::dictionaryWithData(t.data(), t.size());
    ASSERT_NE(dict, nullptr);
    CCParticleSystemQuad* direct = CCParticleSystemQuad::create();
    // A dictionary built from memory carries no path, so the folder in which to find spark.png is
    // passed alongside it.
    EXPECT_TRUE(direct->initWithDictionary(dict, "fx/"));
    // A null dictionary is reported as a failure by the return value, even on a system that is
    // already set up.
    EXPECT_FALSE(direct->initWithDictionary(nullptr));
}

}  // namespace ccparticlesystem_test
