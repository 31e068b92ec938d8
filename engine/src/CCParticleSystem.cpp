/*
 * Simulates a particle emitter whose settings come from a plist dictionary or are set by hand.
 * Loading allocates the pool first, which resets the defaults, then reads the numbers and lastly
 * the texture, whose alpha type can change the blending. Each update emits new particles at the
 * emission rate, ages and moves the live ones, and hands every survivor's position to a drawing
 * hook that is empty here. Live particles always fill the front of the pool, from slot 0 up to the
 * particle count, and a dead one is replaced by the last live one. Stopping ends only the
 * emission; particles already alive run out their time.
 */
#include "cocos2d/CCParticleSystem.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/VBase64Coder.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCPlistReader.h"
#include "cocos2d/CCPointExtension.h"
#include "cocos2d/CCString.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/ccMacros.h"

namespace cocos2d {

namespace ccparticlesystem_detail {

// Embedded textures inflate to at most this many bytes.
const size_t kMaxInflatedTexture = 16u << 20;
// Base64 text longer than this is not read (decodes to 12 MiB).
const size_t kMaxEmbeddedText = 16u << 20;

// The plist's numbers; the first non-finite one makes the load fail.
class DictReader {
public:
    // The dictionary is borrowed, not owned, and must outlive the reader.
    explicit DictReader(CCDictionary* dict) : m_dict(dict), m_ok(true) {}
    // A missing key reads as 0 and is no error. A bad value also gives 0 but clears m_ok, so the
    // caller can read everything, have each bad key logged, and check ok() once at the end.
    float f(const char* key) {
        const CCString* s = m_dict->valueForKey(key);
        const double v = s ? s->doubleValue() : 0.0;
        // The limit lies just below the largest float, about 3.4e38, so the cast below cannot
        // overflow.
        if (!std::isfinite(v) || std::fabs(v) > 3.0e38) {
            CCLog("CCParticleSystem: the value of %s is not a usable number", key);
            m_ok = false;
            return 0.f;
        }
        return static_cast<float>(v);
    }
    int i(const char* key) {
        const CCString* s = m_dict->valueForKey(key);
        return s ? s->intValue() : 0;
    }
    // A key with an empty value counts as missing.
    bool has(const char* key) {
        const CCString* s = m_dict->valueForKey(key);
        return s && s->length() > 0;
    }
    std::string str(const char* key) {
        const CCString* s = m_dict->valueForKey(key);
        return s ? std::string(s->getCString()) : std::string();
    }
    bool ok() const { return m_ok; }

private:
    CCDictionary* m_dict;
    bool m_ok;
};

// A plist can hold any integer; this check comes before the value is cast to a GLenum.
bool isBlendFactor(int v) {
    switch (v) {
        case 0:       // ZERO
        case 1:       // ONE
        case 0x0300:  // SRC_COLOR
        case 0x0301:  // ONE_MINUS_SRC_COLOR
        case 0x0302:  // SRC_ALPHA
        case 0x0303:  // ONE_MINUS_SRC_ALPHA
        case 0x0304:  // DST_ALPHA
        case 0x0305:  // ONE_MINUS_DST_ALPHA
        case 0x0306:  // DST_COLOR
        case 0x0307:  // ONE_MINUS_DST_COLOR
        case 0x0308:  // SRC_ALPHA_SATURATE
        case 0x8001:  // CONSTANT_COLOR
        case 0x8002:  // ONE_MINUS_CONSTANT_COLOR
        case 0x8003:  // CONSTANT_ALPHA
        case 0x8004:  // ONE_MINUS_CONSTANT_ALPHA
            return true;
        default:
            return false;
    }
}

// gzip or zlib data inflated (at most kMaxInflatedTexture bytes); other data
// is taken as it stands. False when compressed data is broken or too large.
bool inflateIfCompressed(const unsigned char* in, size_t len, std::vector<unsigned char>& out) {
    // gzip data starts with the bytes 1f 8b. A zlib header has 8 in the low four bits of its first
    // byte, and its two bytes read as one big-endian number are a multiple of 31: 78 9c is 30876 =
    // 31 * 996. A PNG starts with 89, whose low bits are 9, so it passes through unchanged.
    const bool gzip = len >= 2 && in[0] == 0x1f && in[1] == 0x8b;
    const bool zlib = len >= 2 && (in[0] & 0x0f) == 8 && ((in[0] << 8) | in[1]) % 31 == 0;
    if (!gzip && !zlib) {
        out.assign(in, in + len);
        return true;
    }
    z_stream strm;
    std::memset(&strm, 0, sizeof(strm));
    // 15 + 32: either header, detected.
    if (inflateInit2(&strm, 15 + 32) != Z_OK) return false;
    strm.next_in = const_cast<Bytef*>(in);
    strm.avail_in = static_cast<uInt>(len);
    out.clear();
    unsigned char chunk[16384];
    int ret = Z_OK;
    while (ret != Z_STREAM_END) {
        strm.next_out = chunk;
        strm.avail_out = sizeof(chunk);
        ret = inflate(&strm, Z_NO_FLUSH);
        if (ret != Z_OK && ret != Z_STREAM_END) break;
        const size_t got = sizeof(chunk) - strm.avail_out;
        // Tested before the append, so out never grows past the limit however far the data would
        // expand. The error code only serves to end the loop with a value other than Z_STREAM_END.
        if (out.size() + got > kMaxInflatedTexture) {
            ret = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
        if (ret == Z_OK && got == 0 && strm.avail_in == 0) {
            ret = Z_DATA_ERROR;  // truncated
            break;
        }
    }
    // Every way out of the loop comes through here, so zlib's state is freed on failure too. Only
    // a stream that reached its end counts as success.
    inflateEnd(&strm);
    return ret == Z_STREAM_END;
}

// As CCRANDOM_MINUS1_1 (rand(), so tests seed it with srand), without the
// macro's int-to-float conversion of RAND_MAX that clang warns about.
float randomMinus1To1() {
    // rand() of 0 gives -1 and RAND_MAX gives 1, both ends included. Dividing as double keeps the
    // precision a float would lose with a large RAND_MAX.
    return 2.0f * static_cast<float>(static_cast<double>(std::rand()) / RAND_MAX) - 1.0f;
}

float clampUnit(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// Refuses empty names, absolute names and any name with a ".." part. Whole parts are compared, so
// a/../b is refused while a/..b passes.
bool isConfinedTextureName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    size_t start = 0;
    // A name ending in a slash gives one last empty part at start == size, which compare still
    // accepts; the next step moves past the end and stops the loop.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace ccparticlesystem_detail

// The emission rate starts at 0, so a system made without a plist emits nothing until it is given
// a rate.
CCParticleSystem::CCParticleSystem()
    : m_fElapsed(0),
      m_pParticles(nullptr),
      m_uAllocatedParticles(0),
      m_fEmitCounter(0),
      m_uParticleIdx(0),
      m_bTransformSystemDirty(false),
      m_bIsActive(true),
      m_uParticleCount(0),
      m_fDuration(0),
      m_fLife(0),
      m_fLifeVar(0),
      m_fAngle(0),
      m_fAngleVar(0),
      m_fStartSize(0),
      m_fStartSizeVar(0),
      m_fEndSize(0),
      m_fEndSizeVar(0),
      m_tStartColor{0, 0, 0, 0},
      m_tStartColorVar{0, 0, 0, 0},
      m_tEndColor{0, 0, 0, 0},
      m_tEndColorVar{0, 0, 0, 0},
      m_fStartSpin(0),
      m_fStartSpinVar(0),
      m_fEndSpin(0),
      m_fEndSpinVar(0),
      m_fEmissionRate(0),
      m_uTotalParticles(0),
      m_pTexture(nullptr),
      m_tBlendFunc{CC_BLEND_SRC, CC_BLEND_DST},
      m_bOpacityModifyRGB(false),
      m_ePositionType(kCCPositionTypeFree),
      m_bIsAutoRemoveOnFinish(false),
      m_nEmitterMode(kCCParticleModeGravity),
      m_nYCoordFlipped(1) {
    modeA.gravity = CCPointZero;
    modeA.speed = modeA.speedVar = 0;
    modeA.tangentialAccel = modeA.tangentialAccelVar = 0;
    modeA.radialAccel = modeA.radialAccelVar = 0;
    modeA.rotationIsDir = false;
    modeB.startRadius = modeB.startRadiusVar = 0;
    modeB.endRadius = modeB.endRadiusVar = 0;
    modeB.rotatePerSecond = modeB.rotatePerSecondVar = 0;
}

CCParticleSystem::~CCParticleSystem() {
    // The system schedules itself when made: a system that never ran (or whose
    // loading failed) must not stay in the scheduler.
    unscheduleUpdate();
    delete[] m_pParticles;
    m_pParticles = nullptr;
    CC_SAFE_RELEASE(m_pTexture);
}

// The returned system is autoreleased; the caller must retain it or add it to a parent to keep it.
// A failed load returns null.
CCParticleSystem* CCParticleSystem::create(const char* plistFile) {
    CCParticleSystem* pRet = new CCParticleSystem();
    if (pRet->initWithFile(plistFile)) {
        pRet->autorelease();
        return pRet;
    }
    CCReleaseFailedInit(pRet);
    return nullptr;
}

CCParticleSystem* CCParticleSystem::createWithTotalParticles(unsigned int numberOfParticles) {
    CCParticleSystem* pRet = new CCParticleSystem();
    if (pRet->initWithTotalParticles(numberOfParticles)) {
        pRet->autorelease();
        return pRet;
    }
    CCReleaseFailedInit(pRet);
    return nullptr;
}

bool CCParticleSystem::init() { return initWithTotalParticles(150); }

bool CCParticleSystem::initWithFile(const char* plistFile) {
    if (!plistFile || !*plistFile) return false;
    // Kept because loadTexture uses it to build a cache key for an embedded texture that has no
    // name.
    m_sPlistFile = plistFile;
    CCDictionary* dict = CCPlistReader::dictionaryWithContentsOfFile(plistFile);
    if (!dict) {
        CCLog("CCParticleSystem: cannot read the particle file %s", plistFile);
        return false;
    }
    // Textures are named relative to the plist.
    const size_t slash = m_sPlistFile.rfind('/');
    // The slash stays in the prefix: fx/fire.plist gives "fx/", and fire.plist gives an empty
    // string. The texture name can then simply be appended.
    const std::string dirname = slash == std::string::npos ? std::string() : m_sPlistFile.substr(0, slash + 1);
    return initWithDictionary(dict, dirname.c_str());
}

bool CCParticleSystem::initWithDictionary(CCDictionary* dictionary) { return initWithDictionary(dictionary, ""); }

// Returns false on a bad count, emitter type, number or texture. Fields read before the failure
// keep their new values, so a system whose loading failed should be dropped.
bool CCParticleSystem::initWithDictionary(CCDictionary* dictionary, const char* dirname) {
    using ccparticlesystem_detail::DictReader;
    if (!dictionary) return false;
    DictReader d(dictionary);

    const int maxParticles = d.i("maxParticles");
    if (maxParticles <= 0) {
        CCLog("CCParticleSystem: maxParticles %d is not a particle count", maxParticles);
        return false;
    }
    // A count above the maximum is lowered, because initWithTotalParticles would refuse it. The
    // cast is fine here since values of 0 or less have already returned.
    const unsigned int total = std::min(static_cast<unsigned int>(maxParticles), kCCParticleMaxTotal);
    // Must come before the reads below: it resets the duration, blending and emitter mode, and
    // would wipe out values loaded earlier.
    if (!initWithTotalParticles(total)) return false;

    m_fAngle = d.f("angle");
    m_fAngleVar = d.f("angleVariance");
    m_fDuration = d.f("duration");

    const int src = d.i("blendFuncSource");
    const int dst = d.i("blendFuncDestination");
    // Both factors must be known; one unknown value puts the whole pair back to the default.
    if (ccparticlesystem_detail::isBlendFactor(src) && ccparticlesystem_detail::isBlendFactor(dst)) {
        m_tBlendFunc.src = static_cast<GLenum>(src);
        m_tBlendFunc.dst = static_cast<GLenum>(dst);
    } else {
        m_tBlendFunc.src = CC_BLEND_SRC;
        m_tBlendFunc.dst = CC_BLEND_DST;
    }

    m_tStartColor = ccColor4F{d.f("startColorRed"), d.f("startColorGreen"), d.f("startColorBlue"), d.f("startColorAlpha")};
    m_tStartColorVar = ccColor4F{d.f("startColorVarianceRed"), d.f("startColorVarianceGreen"),
                                 d.f("startColorVarianceBlue"), d.f("startColorVarianceAlpha")};
    m_tEndColor = ccColor4F{d.f("finishColorRed"), d.f("finishColorGreen"), d.f("finishColorBlue"), d.f("finishColorAlpha")};
    m_tEndColorVar = ccColor4F{d.f("finishColorVarianceRed"), d.f("finishColorVarianceGreen"),
                               d.f("finishColorVarianceBlue"), d.f("finishColorVarianceAlpha")};

    m_fStartSize = d.f("startParticleSize");
    m_fStartSizeVar = d.f("startParticleSizeVariance");
    m_fEndSize = d.f("finishParticleSize");
    m_fEndSizeVar = d.f("finishParticleSizeVariance");

    // The source position places the node; particles start around the node's origin.
    const float x = d.f("sourcePositionx");
    const float y = d.f("sourcePositiony");
    setPosition(x, y);
    m_tPosVar = CCPoint(d.f("sourcePositionVariancex"), d.f("sourcePositionVariancey"));

    m_fStartSpin = d.f("rotationStart");
    m_fStartSpinVar = d.f("rotationStartVariance");
    m_fEndSpin = d.f("rotationEnd");
    m_fEndSpinVar = d.f("rotationEndVariance");

    m_nEmitterMode = d.i("emitterType");
    if (m_nEmitterMode == kCCParticleModeGravity) {
        modeA.gravity = CCPoint(d.f("gravityx"), d.f("gravityy"));
        modeA.speed = d.f("speed");
        modeA.speedVar = d.f("speedVariance");
        modeA.radialAccel = d.f("radialAcceleration");
        modeA.radialAccelVar = d.f("radialAccelVariance");
        modeA.tangentialAccel = d.f("tangentialAcceleration");
        modeA.tangentialAccelVar = d.f("tangentialAccelVariance");
        // Accepts both spellings of the flag, the text "true" and a nonzero number.
        modeA.rotationIsDir = d.str("rotationIsDir") == "true" || d.i("rotationIsDir") != 0;
    } else if (m_nEmitterMode == kCCParticleModeRadius) {
        modeB.startRadius = d.f("maxRadius");
        modeB.startRadiusVar = d.f("maxRadiusVariance");
        modeB.endRadius = d.f("minRadius");
        modeB.endRadiusVar = d.f("minRadiusVariance");
        modeB.rotatePerSecond = d.f("rotatePerSecond");
        modeB.rotatePerSecondVar = d.f("rotatePerSecondVariance");
    } else {
        CCLog("CCParticleSystem: unknown emitter type %d", m_nEmitterMode);
        return false;
    }

    m_fLife = d.f("particleLifespan");
    m_fLifeVar = d.f("particleLifespanVariance");
    // Particles without a life would die at birth: such a system emits nothing.
    m_fEmissionRate = m_fLife > 0.f ? static_cast<float>(m_uTotalParticles) / m_fLife : 0.f;

    m_nYCoordFlipped = d.has("yCoordFlipped") ? d.i("yCoordFlipped") : 1;
    // One check covers all the float reads above, since the reader remembers any bad value.
    if (!d.ok()) return false;
    // The texture comes last because setting it adjusts the blending, which must already hold the
    // plist's pair.
    return loadTexture(dictionary, dirname);
}

// Tries the named file first, then the image data embedded in the plist. The embedded data is used
// both when there is no name and when the named file gives no texture; a name that leaves its
// folder fails at once.
bool CCParticleSystem::loadTexture(CCDictionary* dictionary, const char* dirname) {
    using namespace ccparticlesystem_detail;
    DictReader d(dictionary);
    const std::string name = d.str("textureFileName");
    CCTexture2D* texture = nullptr;
    std::string key;
    if (!name.empty()) {
        if (!isConfinedTextureName(name)) {
            CCLog("CCParticleSystem: refused the texture name %s: it leaves its folder", name.c_str());
            return false;
        }
        key = std::string(dirname ? dirname : "") + name;
        texture = CCTextureCache::sharedTextureCache()->addImage(key.c_str());
    }
    if (!texture) {
        const CCString* data = dictionary->valueForKey("textureImageData");
        // The length is tested before decoding, so an oversized text costs no memory.
        if (data && data->length() > 0 && data->length() <= kMaxEmbeddedText) {
            VBase64Coder coder;
            coder.Decode(reinterpret_cast<const unsigned char*>(data->getCString()), data->length());
            std::vector<unsigned char> bytes;
            if (coder.GetDecodedLength() > 0 &&
                inflateIfCompressed(coder.GetDecodedBuffer(), coder.GetDecodedLength(), bytes) && !bytes.empty() &&
                bytes.size() <= static_cast<size_t>(0x7fffffff)) {
                CCImage* image = new CCImage();
                if (image->initWithImageData(bytes.data(), static_cast<int>(bytes.size()))) {
                    // Keyed by the name, so systems of one file share the texture.
                    if (key.empty()) key = m_sPlistFile.empty() ? std::string() : m_sPlistFile + "#texture";
                    texture = CCTextureCache::sharedTextureCache()->addUIImage(image, key.empty() ? nullptr : key.c_str());
                }
                // Gives back the reference from new, whether or not the image could be read.
                image->release();
            }
        }
    }
    if (!texture) {
        CCLog("CCParticleSystem: no texture for the particle system %s", m_sPlistFile.c_str());
        return false;
    }
    setTexture(texture);
    return true;
}

// Can be called again on a used system: the old pool is freed and the running state starts over.
// Refuses 0 and counts above the maximum before touching anything. The emission rate, life,
// colours and sizes are not reset.
bool CCParticleSystem::initWithTotalParticles(unsigned int numberOfParticles) {
    if (numberOfParticles == 0 || numberOfParticles > kCCParticleMaxTotal) return false;
    releaseParticles();
    m_uTotalParticles = numberOfParticles;
    // The trailing parentheses zero every particle.
    m_pParticles = new tCCParticle[numberOfParticles]();
    m_uAllocatedParticles = numberOfParticles;
    // Each slot starts with its own atlas index. Later steps only swap these numbers, so no two
    // particles in the pool share one.
    for (unsigned int i = 0; i < numberOfParticles; ++i) m_pParticles[i].atlasIndex = i;
    m_uParticleCount = 0;
    m_fEmitCounter = 0;
    m_fElapsed = 0;
    m_uParticleIdx = 0;
    m_bIsActive = true;
    m_tBlendFunc.src = CC_BLEND_SRC;
    m_tBlendFunc.dst = CC_BLEND_DST;
    m_ePositionType = kCCPositionTypeFree;
    m_nEmitterMode = kCCParticleModeGravity;
    m_bIsAutoRemoveOnFinish = false;
    m_bTransformSystemDirty = false;
    m_fDuration = kCCParticleDurationInfinity;
    scheduleUpdateWithPriority(1);
    return true;
}

void CCParticleSystem::releaseParticles() {
    delete[] m_pParticles;
    m_pParticles = nullptr;
    m_uAllocatedParticles = 0;
    m_uParticleCount = 0;
}

// Changes the limit without reallocating, so a value above the allocated pool is ignored. Lowering
// it below the live count kills nothing; emission just waits until enough particles have died.
void CCParticleSystem::setTotalParticles(unsigned int total) {
    if (total <= m_uAllocatedParticles) m_uTotalParticles = total;
}

bool CCParticleSystem::isFull() { return m_uParticleCount >= m_uTotalParticles; }

// The slot at index m_uParticleCount is the first free one. It is filled before the count grows.
bool CCParticleSystem::addParticle() {
    if (isFull() || !m_pParticles) return false;
    initParticle(&m_pParticles[m_uParticleCount]);
    ++m_uParticleCount;
    return true;
}

// Draws each property as base value plus variance times a random number from -1 to 1, then stores
// its change per second. A red value going from 1 to 0 over a 2 second life gets a delta of -0.5.
// The slot's atlasIndex is left alone, since it belongs to the slot's place in the pool.
void CCParticleSystem::initParticle(tCCParticle* particle) {
    using ccparticlesystem_detail::clampUnit;
    using ccparticlesystem_detail::randomMinus1To1;
    particle->pos.x = m_tSourcePosition.x + m_tPosVar.x * randomMinus1To1();
    particle->pos.y = m_tSourcePosition.y + m_tPosVar.y * randomMinus1To1();

    particle->timeToLive = std::max(0.f, m_fLife + m_fLifeVar * randomMinus1To1());
    // A particle that dies at once moves nowhere (no division by zero).
    const float life = particle->timeToLive > 0.f ? particle->timeToLive : 1.f;

    ccColor4F start;
    start.r = clampUnit(m_tStartColor.r + m_tStartColorVar.r * randomMinus1To1());
    start.g = clampUnit(m_tStartColor.g + m_tStartColorVar.g * randomMinus1To1());
    start.b = clampUnit(m_tStartColor.b + m_tStartColorVar.b * randomMinus1To1());
    start.a = clampUnit(m_tStartColor.a + m_tStartColorVar.a * randomMinus1To1());
    ccColor4F end;
    end.r = clampUnit(m_tEndColor.r + m_tEndColorVar.r * randomMinus1To1());
    end.g = clampUnit(m_tEndColor.g + m_tEndColorVar.g * randomMinus1To1());
    end.b = clampUnit(m_tEndColor.b + m_tEndColorVar.b * randomMinus1To1());
    end.a = clampUnit(m_tEndColor.a + m_tEndColorVar.a * randomMinus1To1());
    particle->color = start;
    particle->deltaColor.r = (end.r - start.r) / life;
    particle->deltaColor.g = (end.g - start.g) / life;
    particle->deltaColor.b = (end.b - start.b) / life;
    particle->deltaColor.a = (end.a - start.a) / life;

    const float startS = std::max(0.f, m_fStartSize + m_fStartSizeVar * randomMinus1To1());
    particle->size = startS;
    // This marker value in the end size means that the size never changes; the end size variance
    // is then not used.
    if (m_fEndSize == kCCParticleStartSizeEqualToEndSize) {
        particle->deltaSize = 0;
    } else {
        const float endS = std::max(0.f, m_fEndSize + m_fEndSizeVar * randomMinus1To1());
        particle->deltaSize = (endS - startS) / life;
    }

    const float startA = m_fStartSpin + m_fStartSpinVar * randomMinus1To1();
    const float endA = m_fEndSpin + m_fEndSpinVar * randomMinus1To1();
    particle->rotation = startA;
    particle->deltaRotation = (endA - startA) / life;

    // Remembers where the node was at birth, in world space or in the parent's space. update()
    // subtracts the node's later movement from this; in the remaining mode particles simply move
    // with the node.
    if (m_ePositionType == kCCPositionTypeFree) {
        particle->startPos = convertToWorldSpace(CCPointZero);
    } else if (m_ePositionType == kCCPositionTypeRelative) {
        particle->startPos = m_obPosition;
    } else {
        particle->startPos = CCPointZero;
    }

    // The angle is given in degrees, while cos and sin need radians.
    const float a = CC_DEGREES_TO_RADIANS(m_fAngle + m_fAngleVar * randomMinus1To1());
    if (m_nEmitterMode == kCCParticleModeGravity) {
        const CCPoint v(std::cos(a), std::sin(a));
        const float s = modeA.speed + modeA.speedVar * randomMinus1To1();
        particle->modeA.dir = ccpMult(v, s);
        particle->modeA.radialAccel = modeA.radialAccel + modeA.radialAccelVar * randomMinus1To1();
        particle->modeA.tangentialAccel = modeA.tangentialAccel + modeA.tangentialAccelVar * randomMinus1To1();
        // Taken from the unit direction, so it holds even when the speed is 0. The sign is
        // flipped: a particle heading straight up, at 90 degrees, gets rotation -90. It sets only
        // the starting value, and the spin delta still applies.
        if (modeA.rotationIsDir) particle->rotation = -CC_RADIANS_TO_DEGREES(std::atan2(v.y, v.x));
    } else {
        const float startRadius = modeB.startRadius + modeB.startRadiusVar * randomMinus1To1();
        const float endRadius = modeB.endRadius + modeB.endRadiusVar * randomMinus1To1();
        particle->modeB.radius = startRadius;
        // The marker is compared with the configured end radius, not the randomised one, because
        // the variance would hide it.
        particle->modeB.deltaRadius =
            modeB.endRadius == kCCParticleStartRadiusEqualToEndRadius ? 0.f : (endRadius - startRadius) / life;
        particle->modeB.angle = a;
        // Stored in radians per second despite the field's name; update() adds it straight to an
        // angle in radians.
        particle->modeB.degreesPerSecond =
            CC_DEGREES_TO_RADIANS(modeB.rotatePerSecond + modeB.rotatePerSecondVar * randomMinus1To1());
    }
}

// Live particles are kept and go on ageing in update(). Clearing the counter drops any emission
// time saved up so far.
void CCParticleSystem::stopSystem() {
    m_bIsActive = false;
    m_fElapsed = m_fDuration;
    m_fEmitCounter = 0;
}

// Particles are only marked dead here; the next update() removes them through its normal path,
// which keeps the atlas indices in order.
void CCParticleSystem::resetSystem() {
    m_bIsActive = true;
    m_fElapsed = 0;
    for (unsigned int i = 0; i < m_uParticleCount; ++i) m_pParticles[i].timeToLive = 0;
}

void CCParticleSystem::update(float dt) {
    // Written as a negated test so that a NaN step is turned away along with negative ones.
    if (!(dt >= 0.f) || !m_pParticles) return;
    if (m_bIsActive && m_fEmissionRate != 0.f) {
        // Seconds per particle. At 50 per second it is 0.02, so a step of 0.05 from an empty
        // counter emits two particles and carries about 0.01 over to the next step.
        const float rate = 1.0f / m_fEmissionRate;
        // Emission never builds up beyond a free pool.
        if (m_uParticleCount < m_uTotalParticles) m_fEmitCounter += dt;
        while (m_uParticleCount < m_uTotalParticles && m_fEmitCounter > rate) {
            addParticle();
            m_fEmitCounter -= rate;
        }
        m_fElapsed += dt;
        // Comes after the emission, so the step that passes the duration still emits. An endless
        // system never stops here.
        if (m_fDuration != kCCParticleDurationInfinity && m_fDuration < m_fElapsed) stopSystem();
    }

    m_uParticleIdx = 0;
    CCPoint currentPosition = CCPointZero;
    if (m_ePositionType == kCCPositionTypeFree) {
        currentPosition = convertToWorldSpace(CCPointZero);
    } else if (m_ePositionType == kCCPositionTypeRelative) {
        currentPosition = m_obPosition;
    }

    // The index moves on only past a living particle, and the count shrinks on each death, so
    // every step brings the loop closer to its end.
    while (m_uParticleIdx < m_uParticleCount) {
        tCCParticle* p = &m_pParticles[m_uParticleIdx];
        p->timeToLive -= dt;
        if (p->timeToLive > 0) {
            if (m_nEmitterMode == kCCParticleModeGravity) {
                CCPoint radial = CCPointZero;
                // At the emitter's centre there is no outward direction, and normalizing a zero
                // vector would divide by zero; the radial and tangential pull stay 0 there.
                if (p->pos.x != 0.f || p->pos.y != 0.f) radial = ccpNormalize(p->pos);
                // The outward direction turned by 90 degrees anticlockwise.
                CCPoint tangential(-radial.y, radial.x);
                radial = ccpMult(radial, p->modeA.radialAccel);
                tangential = ccpMult(tangential, p->modeA.tangentialAccel);
                CCPoint tmp = ccpAdd(ccpAdd(radial, tangential), modeA.gravity);
                tmp = ccpMult(tmp, dt);
                // The velocity is updated before the position, so this step already moves with the
                // new velocity.
                p->modeA.dir = ccpAdd(p->modeA.dir, tmp);
                tmp = ccpMult(p->modeA.dir, dt);
                p->pos = ccpAdd(p->pos, tmp);
            } else {
                p->modeB.angle += p->modeB.degreesPerSecond * dt;
                p->modeB.radius += p->modeB.deltaRadius * dt;
                // The position is worked out afresh from angle and radius, so the starting
                // position set at birth has no effect in this mode.
                p->pos.x = -std::cos(p->modeB.angle) * p->modeB.radius;
                p->pos.y = -std::sin(p->modeB.angle) * p->modeB.radius;
            }
            p->color.r += p->deltaColor.r * dt;
            p->color.g += p->deltaColor.g * dt;
            p->color.b += p->deltaColor.b * dt;
            p->color.a += p->deltaColor.a * dt;
            p->size = std::max(0.f, p->size + p->deltaSize * dt);
            p->rotation += p->deltaRotation * dt;

            CCPoint newPos = p->pos;
            if (m_ePositionType == kCCPositionTypeFree || m_ePositionType == kCCPositionTypeRelative) {
                // Cancels the node's own movement since birth. If the node was at x = 100 at birth
                // and is now at 130, a particle at 5 is placed at 5 - 30 = -25, which is still 105
                // in the world.
                const CCPoint diff = ccpSub(currentPosition, p->startPos);
                newPos = ccpSub(p->pos, diff);
            }
            updateQuadWithParticle(p, newPos);
            ++m_uParticleIdx;
        } else {
            // The last live particle takes the dead one's place.
            const unsigned int atlasIndex = p->atlasIndex;
            if (m_uParticleIdx != m_uParticleCount - 1) m_pParticles[m_uParticleIdx] = m_pParticles[m_uParticleCount - 1];
            // The freed slot takes over the dead particle's atlas index, so the indices stay
            // distinct. With five live particles and slot 1 dying, slot 4 is copied into slot 1
            // and slot 4 gets slot 1's old index. The loop index stays put, so the moved particle
            // is still updated in this step.
            m_pParticles[m_uParticleCount - 1].atlasIndex = atlasIndex;
            --m_uParticleCount;
            // Reached when the last particle dies, so removal waits for a stopped system to fade
            // out. A system that is still active may emit again and is kept.
            if (m_uParticleCount == 0 && m_bIsAutoRemoveOnFinish && !m_bIsActive) {
                unscheduleUpdate();
                if (m_pParent) {
                    // Kept alive until the pool drains: the scheduler is still in this call.
                    retain();
                    autorelease();
                    m_pParent->removeChild(this, true);
                }
                // Leaves at once without the final step, because the node has just been taken out
                // of its parent with cleanup.
                return;
            }
        }
    }
    m_bTransformSystemDirty = false;
    postStep();
}

// Empty here: the simulation works without building any geometry. update() calls it once per step
// for each particle still alive, with the position already corrected for the node's movement.
void CCParticleSystem::updateQuadWithParticle(tCCParticle* particle, const CCPoint& newPosition) {
    CC_UNUSED_PARAM(particle);
    CC_UNUSED_PARAM(newPosition);
}

// Called at the end of each full update, after all particles have been moved; also empty here.
void CCParticleSystem::postStep() {}

void CCParticleSystem::setTexture(CCTexture2D* texture) {
    if (m_pTexture != texture) {
        // The new texture is retained before the old one is released, so an object kept alive
        // through the old one cannot vanish in between. Null is allowed and just drops the old
        // texture.
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(m_pTexture);
        m_pTexture = texture;
    }
    // Runs even when the texture is unchanged, since the blend pair may have been reset since the
    // last call.
    updateBlendFunc();
}

void CCParticleSystem::setBlendFunc(ccBlendFunc blendFunc) {
    if (m_tBlendFunc.src != blendFunc.src || m_tBlendFunc.dst != blendFunc.dst) {
        m_tBlendFunc = blendFunc;
        updateBlendFunc();
    }
}

// Touches the pair only while it is the default one, so a pair chosen by the plist or the caller
// is kept. Without a texture the alpha type is unknown and nothing changes.
void CCParticleSystem::updateBlendFunc() {
    if (!m_pTexture) return;
    const bool premultiplied = m_pTexture->hasPremultipliedAlpha();
    m_bOpacityModifyRGB = false;
    // The default blending suits premultiplied pixels; straight alpha needs its own.
    if (m_tBlendFunc.src == CC_BLEND_SRC && m_tBlendFunc.dst == CC_BLEND_DST) {
        if (premultiplied) {
            // Premultiplied colours must be scaled along with the opacity, or a fading particle
            // would stay too bright.
            m_bOpacityModifyRGB = true;
        } else {
            m_tBlendFunc.src = CC_GL_SRC_ALPHA;
            m_tBlendFunc.dst = CC_GL_ONE_MINUS_SRC_ALPHA;
        }
    }
}

// True only for this exact pair; other pairs that also add to the background, such as ONE with
// ONE, do not count.
bool CCParticleSystem::isBlendAdditive() {
    return m_tBlendFunc.src == CC_GL_SRC_ALPHA && m_tBlendFunc.dst == CC_GL_ONE;
}

void CCParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        m_tBlendFunc.src = CC_GL_SRC_ALPHA;
        m_tBlendFunc.dst = CC_GL_ONE;
    } else if (m_pTexture && !m_pTexture->hasPremultipliedAlpha()) {
        m_tBlendFunc.src = CC_GL_SRC_ALPHA;
        m_tBlendFunc.dst = CC_GL_ONE_MINUS_SRC_ALPHA;
    } else {
        m_tBlendFunc.src = CC_BLEND_SRC;
        m_tBlendFunc.dst = CC_BLEND_DST;
    }
}

}  // namespace cocos2d
