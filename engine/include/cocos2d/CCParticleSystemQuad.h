#pragma once
// A particle system drawn as textured quads, all of them with one draw call.

#include <vector>

#include "cocos2d/CCGL.h"
#include "cocos2d/CCParticleSystem.h"
#include "cocos2d/ccQuadTypes.h"

namespace cocos2d {

class CCParticleSystemQuad : public CCParticleSystem {
public:
    CCParticleSystemQuad();
    ~CCParticleSystemQuad() override;

    // Autoreleased. The empty one holds 150 particles until initWithFile.
    static CCParticleSystemQuad* create();
    static CCParticleSystemQuad* create(const char* plistFile);
    static CCParticleSystemQuad* createWithTotalParticles(unsigned int numberOfParticles);

    bool initWithTotalParticles(unsigned int numberOfParticles) override;

    void setTexture(CCTexture2D* texture) override;
    // The part of the texture (in points) each particle shows.
    void setTextureWithRect(CCTexture2D* texture, const CCRect& rect);
    void initTexCoordsWithRect(const CCRect& rect);
    void updateQuadWithParticle(tCCParticle* particle, const CCPoint& newPosition) override;
    void draw() override;

    const ccV3F_C4B_T2F_Quad* getQuads() const { return m_pQuads.empty() ? nullptr : m_pQuads.data(); }

protected:
    void releaseParticles() override;
    void initIndices();

    std::vector<ccV3F_C4B_T2F_Quad> m_pQuads;
    std::vector<GLushort> m_pIndices;
};

}  // namespace cocos2d
