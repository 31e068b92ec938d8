#pragma once
// Frames shown one after another (by CCAnimate): each frame lasts its delay
// units times the animation's delay per unit.

#include "cocos2d/CCArray.h"
#include "cocos2d/CCDictionary.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCSpriteFrame;
class CCTexture2D;

class CCAnimationFrame : public CCObject {
public:
    CCAnimationFrame();
    ~CCAnimationFrame() override;

    // userInfo (may be null) is sent with the frame's notification by CCAnimate.
    bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo);

    CCSpriteFrame* getSpriteFrame() const { return m_pSpriteFrame; }
    void setSpriteFrame(CCSpriteFrame* pSpriteFrame);
    float getDelayUnits() const { return m_fDelayUnits; }
    void setDelayUnits(float fDelayUnits) { m_fDelayUnits = fDelayUnits; }
    CCDictionary* getUserInfo() const { return m_pUserInfo; }
    void setUserInfo(CCDictionary* pUserInfo);

    // Copies of the sprite frame and the user info.
    CCObject* copyWithZone(CCZone* pZone) override;

protected:
    CCSpriteFrame* m_pSpriteFrame;  // retained
    float m_fDelayUnits;
    CCDictionary* m_pUserInfo;  // retained
};

class CCAnimation : public CCObject {
public:
    CCAnimation();
    ~CCAnimation() override;

    // Autoreleased.
    static CCAnimation* create();
    // Sprite frames, one delay unit each.
    static CCAnimation* createWithSpriteFrames(CCArray* arrayOfSpriteFrameNames, float delay = 0.0f);
    // CCAnimationFrame objects.
    static CCAnimation* create(CCArray* arrayOfAnimationFrameNames, float delayPerUnit, unsigned int loops);
    static CCAnimation* create(CCArray* arrayOfAnimationFrameNames, float delayPerUnit);

    bool init();
    bool initWithSpriteFrames(CCArray* pFrames, float delay = 0.0f);
    bool initWithAnimationFrames(CCArray* arrayOfAnimationFrames, float delayPerUnit, unsigned int loops);

    // Appends a frame of one delay unit.
    void addSpriteFrame(CCSpriteFrame* pFrame);
    // The whole image of the file (through CCTextureCache); nothing when it cannot be loaded.
    void addSpriteFrameWithFileName(const char* pszFileName);
    void addSpriteFrameWithTexture(CCTexture2D* pobTexture, const CCRect& rect);

    CCObject* copyWithZone(CCZone* pZone) override;

    float getTotalDelayUnits() const { return m_fTotalDelayUnits; }
    float getDelayPerUnit() const { return m_fDelayPerUnit; }
    void setDelayPerUnit(float fDelayPerUnit) { m_fDelayPerUnit = fDelayPerUnit; }
    // One loop: total delay units times delay per unit, in seconds.
    float getDuration() const;
    // CCAnimationFrame objects.
    CCArray* getFrames() const { return m_pFrames; }
    // Also recomputes the total delay units.
    void setFrames(CCArray* pFrames);
    bool getRestoreOriginalFrame() const { return m_bRestoreOriginalFrame; }
    void setRestoreOriginalFrame(bool bRestore) { m_bRestoreOriginalFrame = bRestore; }
    unsigned int getLoops() const { return m_uLoops; }
    void setLoops(unsigned int uLoops) { m_uLoops = uLoops; }

protected:
    float m_fTotalDelayUnits;
    float m_fDelayPerUnit;
    CCArray* m_pFrames;  // retained
    bool m_bRestoreOriginalFrame;
    unsigned int m_uLoops;
};

}  // namespace cocos2d
