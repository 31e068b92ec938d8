#pragma once
// A node that shows part of a sprite: a radial wedge swept clockwise from
// twelve o'clock around the midpoint, or a bar grown from the midpoint.
//
// Types:
//   kCCProgressTimerTypeRadial (0): triangle fan around the midpoint.
//   kCCProgressTimerTypeBar (1): the sprite's rectangle shrunk around the
//     midpoint by the percentage along the axes of the bar change rate.
//   kCCProgressTimerTypeHorizontalBar (2): the layout files' default type: a
//     horizontal bar filling from the left edge to the right; it ignores the
//     midpoint and the bar change rate (as a bar with midpoint (0, 0.5) and
//     change rate (1, 0)). Any other value given to setType is taken as 2.

#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {

class CCSprite;

enum CCProgressTimerType {
    kCCProgressTimerTypeRadial = 0,
    kCCProgressTimerTypeBar = 1,
    kCCProgressTimerTypeHorizontalBar = 2,
};

struct ccV2F_C4B_T2F {
    ccVertex2F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};

class CCProgressTimer : public CCNode, public CCRGBAProtocol {
public:
    CCProgressTimer();
    ~CCProgressTimer() override;

    // Autoreleased; null for a null sprite.
    static CCProgressTimer* create(CCSprite* sp);
    bool initWithSprite(CCSprite* sp);

    CCProgressTimerType getType() const { return m_eType; }
    void setType(CCProgressTimerType type);
    float getPercentage() const { return m_fPercentage; }
    // Clamped to 0..100.
    void setPercentage(float fPercentage);
    CCSprite* getSprite() { return m_pSprite; }
    // The node takes the sprite's content size.
    void setSprite(CCSprite* pSprite);
    bool isReverseDirection() const { return m_bReverseDirection; }
    void setReverseDirection(bool reverse);
    void setReverseProgress(bool reverse) { setReverseDirection(reverse); }
    // In the sprite's unit square, clamped to 0..1.
    CCPoint getMidpoint() const { return m_tMidpoint; }
    void setMidpoint(const CCPoint& point);
    // Per axis, how much the bar grows with the percentage (0: always full).
    CCPoint getBarChangeRate() const { return m_tBarChangeRate; }
    void setBarChangeRate(const CCPoint& rate) { m_tBarChangeRate = rate; updateProgress(); }

    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override;
    GLubyte getOpacity() override;
    void setOpacity(GLubyte opacity) override;
    void setOpacityModifyRGB(bool bValue) override { CC_UNUSED_PARAM(bValue); }
    bool isOpacityModifyRGB() override { return false; }

    void draw() override;

    // The computed vertices (positions in the sprite's quad space).
    int getVertexDataCount() const { return m_nVertexDataCount; }
    const ccV2F_C4B_T2F* getVertexData() const { return m_pVertexData; }

protected:
    ccTex2F textureCoordFromAlphaPoint(CCPoint alpha);
    ccVertex2F vertexFromAlphaPoint(CCPoint alpha);
    void updateProgress();
    void updateBar();
    void updateRadial();
    void updateColor();
    CCPoint boundaryTexCoord(int index);
    void freeVertexData();
    void resizeVertexData(int count);

    CCProgressTimerType m_eType;
    float m_fPercentage;
    CCSprite* m_pSprite;  // retained
    int m_nVertexDataCount;
    ccV2F_C4B_T2F* m_pVertexData;
    CCPoint m_tMidpoint;
    CCPoint m_tBarChangeRate;
    bool m_bReverseDirection;
};

}  // namespace cocos2d
