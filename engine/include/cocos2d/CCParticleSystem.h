#pragma once
// Particle emitter: particles are born at the emission rate with randomised
// start values (each value plus its variance times a random number in -1..1,
// drawn with rand()), and move in gravity mode (direction, speed, gravity,
// radial and tangential acceleration) or radius mode (circling the emitter
// with a changing radius). The emitter runs from the scheduler (update
// priority 1). Systems load from the particle plist format; every number is
// checked (no NaN or infinity, at most kCCParticleMaxTotal particles).

#include <string>

#include "cocos2d/CCDictionary.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {

class CCTexture2D;

enum {
    kCCParticleDurationInfinity = -1,
    kCCParticleStartSizeEqualToEndSize = -1,
    kCCParticleStartRadiusEqualToEndRadius = -1,
};

enum {
    kCCParticleModeGravity = 0,
    kCCParticleModeRadius = 1,
};

// Where live particles are drawn when the emitter moves: free (they stay in
// the world), relative (they stay relative to the parent), grouped (they move
// with the emitter).
enum tCCPositionType {
    kCCPositionTypeFree,
    kCCPositionTypeRelative,
    kCCPositionTypeGrouped,
};

// Upper bound on a system's particle count (plist maxParticles is capped).
const unsigned int kCCParticleMaxTotal = 10000;

struct tCCParticle {
    CCPoint pos;
    CCPoint startPos;
    ccColor4F color;
    ccColor4F deltaColor;
    float size;
    float deltaSize;
    float rotation;
    float deltaRotation;
    float timeToLive;
    unsigned int atlasIndex;
    struct {
        CCPoint dir;
        float radialAccel;
        float tangentialAccel;
    } modeA;
    struct {
        float angle;
        float degreesPerSecond;
        float radius;
        float deltaRadius;
    } modeB;
};

class CCParticleSystem : public CCNode, public CCBlendProtocol {
public:
    CCParticleSystem();
    ~CCParticleSystem() override;

    // Autoreleased; null when the file cannot be read or is not a valid system.
    static CCParticleSystem* create(const char* plistFile);
    static CCParticleSystem* createWithTotalParticles(unsigned int numberOfParticles);

    bool init() override;
    // The texture file named in the plist is read from the plist's folder.
    virtual bool initWithFile(const char* plistFile);
    // Texture names are relative to dirname (may be null or empty).
    virtual bool initWithDictionary(CCDictionary* dictionary);
    virtual bool initWithDictionary(CCDictionary* dictionary, const char* dirname);
    // False for 0 or more than kCCParticleMaxTotal.
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);

    bool addParticle();
    void initParticle(tCCParticle* particle);
    // Emission stops; live particles run out.
    void stopSystem();
    // Emission restarts and live particles are killed.
    void resetSystem();
    bool isFull();

    // Per frame: emission, then every particle's step.
    void update(float dt) override;
    virtual void updateQuadWithParticle(tCCParticle* particle, const CCPoint& newPosition);
    virtual void postStep();

    // ---- properties ----
    bool isActive() const { return m_bIsActive; }
    unsigned int getParticleCount() const { return m_uParticleCount; }
    float getDuration() const { return m_fDuration; }
    void setDuration(float d) { m_fDuration = d; }
    float getElapsed() const { return m_fElapsed; }
    const CCPoint& getSourcePosition() const { return m_tSourcePosition; }
    void setSourcePosition(const CCPoint& p) { m_tSourcePosition = p; }
    const CCPoint& getPosVar() const { return m_tPosVar; }
    void setPosVar(const CCPoint& p) { m_tPosVar = p; }
    float getLife() const { return m_fLife; }
    void setLife(float v) { m_fLife = v; }
    float getLifeVar() const { return m_fLifeVar; }
    void setLifeVar(float v) { m_fLifeVar = v; }
    float getAngle() const { return m_fAngle; }
    void setAngle(float v) { m_fAngle = v; }
    float getAngleVar() const { return m_fAngleVar; }
    void setAngleVar(float v) { m_fAngleVar = v; }

    // Gravity mode only (see getEmitterMode).
    const CCPoint& getGravity() const { return modeA.gravity; }
    void setGravity(const CCPoint& g) { modeA.gravity = g; }
    float getSpeed() const { return modeA.speed; }
    void setSpeed(float v) { modeA.speed = v; }
    float getSpeedVar() const { return modeA.speedVar; }
    void setSpeedVar(float v) { modeA.speedVar = v; }
    float getTangentialAccel() const { return modeA.tangentialAccel; }
    void setTangentialAccel(float v) { modeA.tangentialAccel = v; }
    float getTangentialAccelVar() const { return modeA.tangentialAccelVar; }
    void setTangentialAccelVar(float v) { modeA.tangentialAccelVar = v; }
    float getRadialAccel() const { return modeA.radialAccel; }
    void setRadialAccel(float v) { modeA.radialAccel = v; }
    float getRadialAccelVar() const { return modeA.radialAccelVar; }
    void setRadialAccelVar(float v) { modeA.radialAccelVar = v; }
    bool getRotationIsDir() const { return modeA.rotationIsDir; }
    void setRotationIsDir(bool v) { modeA.rotationIsDir = v; }

    // Radius mode only.
    float getStartRadius() const { return modeB.startRadius; }
    void setStartRadius(float v) { modeB.startRadius = v; }
    float getStartRadiusVar() const { return modeB.startRadiusVar; }
    void setStartRadiusVar(float v) { modeB.startRadiusVar = v; }
    float getEndRadius() const { return modeB.endRadius; }
    void setEndRadius(float v) { modeB.endRadius = v; }
    float getEndRadiusVar() const { return modeB.endRadiusVar; }
    void setEndRadiusVar(float v) { modeB.endRadiusVar = v; }
    float getRotatePerSecond() const { return modeB.rotatePerSecond; }
    void setRotatePerSecond(float v) { modeB.rotatePerSecond = v; }
    float getRotatePerSecondVar() const { return modeB.rotatePerSecondVar; }
    void setRotatePerSecondVar(float v) { modeB.rotatePerSecondVar = v; }

    float getStartSize() const { return m_fStartSize; }
    void setStartSize(float v) { m_fStartSize = v; }
    float getStartSizeVar() const { return m_fStartSizeVar; }
    void setStartSizeVar(float v) { m_fStartSizeVar = v; }
    float getEndSize() const { return m_fEndSize; }
    void setEndSize(float v) { m_fEndSize = v; }
    float getEndSizeVar() const { return m_fEndSizeVar; }
    void setEndSizeVar(float v) { m_fEndSizeVar = v; }
    const ccColor4F& getStartColor() const { return m_tStartColor; }
    void setStartColor(const ccColor4F& c) { m_tStartColor = c; }
    const ccColor4F& getStartColorVar() const { return m_tStartColorVar; }
    void setStartColorVar(const ccColor4F& c) { m_tStartColorVar = c; }
    const ccColor4F& getEndColor() const { return m_tEndColor; }
    void setEndColor(const ccColor4F& c) { m_tEndColor = c; }
    const ccColor4F& getEndColorVar() const { return m_tEndColorVar; }
    void setEndColorVar(const ccColor4F& c) { m_tEndColorVar = c; }
    float getStartSpin() const { return m_fStartSpin; }
    void setStartSpin(float v) { m_fStartSpin = v; }
    float getStartSpinVar() const { return m_fStartSpinVar; }
    void setStartSpinVar(float v) { m_fStartSpinVar = v; }
    float getEndSpin() const { return m_fEndSpin; }
    void setEndSpin(float v) { m_fEndSpin = v; }
    float getEndSpinVar() const { return m_fEndSpinVar; }
    void setEndSpinVar(float v) { m_fEndSpinVar = v; }
    // Particles per second.
    float getEmissionRate() const { return m_fEmissionRate; }
    void setEmissionRate(float v) { m_fEmissionRate = v; }
    unsigned int getTotalParticles() const { return m_uTotalParticles; }
    // Within the allocated count (a larger value is ignored).
    virtual void setTotalParticles(unsigned int total);
    bool isOpacityModifyRGB() const { return m_bOpacityModifyRGB; }
    void setOpacityModifyRGB(bool v) { m_bOpacityModifyRGB = v; }
    tCCPositionType getPositionType() const { return m_ePositionType; }
    void setPositionType(tCCPositionType t) { m_ePositionType = t; }
    // When on, the system leaves its parent once it has stopped and its last
    // particle died.
    bool isAutoRemoveOnFinish() const { return m_bIsAutoRemoveOnFinish; }
    void setAutoRemoveOnFinish(bool v) { m_bIsAutoRemoveOnFinish = v; }
    int getEmitterMode() const { return m_nEmitterMode; }
    void setEmitterMode(int mode) { m_nEmitterMode = mode; }
    // -1: the texture image is upside down (embedded data of some tools).
    int getYCoordFlipped() const { return m_nYCoordFlipped; }
    const std::string& getPlistFile() const { return m_sPlistFile; }

    virtual CCTexture2D* getTexture() { return m_pTexture; }
    virtual void setTexture(CCTexture2D* texture);
    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    void setBlendFunc(ccBlendFunc blendFunc) override;
    bool isBlendAdditive();
    void setBlendAdditive(bool additive);

protected:
    virtual void updateBlendFunc();
    // Frees the particles (and the subclass's vertex storage).
    virtual void releaseParticles();
    bool loadTexture(CCDictionary* dictionary, const char* dirname);

    std::string m_sPlistFile;
    float m_fElapsed;
    struct {
        CCPoint gravity;
        float speed;
        float speedVar;
        float tangentialAccel;
        float tangentialAccelVar;
        float radialAccel;
        float radialAccelVar;
        bool rotationIsDir;
    } modeA;
    struct {
        float startRadius;
        float startRadiusVar;
        float endRadius;
        float endRadiusVar;
        float rotatePerSecond;
        float rotatePerSecondVar;
    } modeB;

    tCCParticle* m_pParticles;
    unsigned int m_uAllocatedParticles;
    float m_fEmitCounter;
    unsigned int m_uParticleIdx;
    bool m_bTransformSystemDirty;

    bool m_bIsActive;
    unsigned int m_uParticleCount;
    float m_fDuration;
    CCPoint m_tSourcePosition;
    CCPoint m_tPosVar;
    float m_fLife;
    float m_fLifeVar;
    float m_fAngle;
    float m_fAngleVar;
    float m_fStartSize;
    float m_fStartSizeVar;
    float m_fEndSize;
    float m_fEndSizeVar;
    ccColor4F m_tStartColor;
    ccColor4F m_tStartColorVar;
    ccColor4F m_tEndColor;
    ccColor4F m_tEndColorVar;
    float m_fStartSpin;
    float m_fStartSpinVar;
    float m_fEndSpin;
    float m_fEndSpinVar;
    float m_fEmissionRate;
    unsigned int m_uTotalParticles;
    CCTexture2D* m_pTexture;  // retained
    ccBlendFunc m_tBlendFunc;
    bool m_bOpacityModifyRGB;
    tCCPositionType m_ePositionType;
    bool m_bIsAutoRemoveOnFinish;
    int m_nEmitterMode;
    int m_nYCoordFlipped;
};

}  // namespace cocos2d
