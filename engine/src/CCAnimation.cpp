/*
 * Holds a sequence of sprite frames with their timing. A CCAnimationFrame pairs a sprite frame
 * with a length in delay units and optional user data; a CCAnimation keeps an array of them, a
 * time per unit and a loop count. The init methods build a new array and pass it to setFrames(),
 * which sums the units into m_fTotalDelayUnits, and addSpriteFrame() keeps that sum in step as it
 * appends. getDuration() relies on this cached sum, so changes to the array belong in these
 * methods.
 */
#include "cocos2d/CCAnimation.h"

#include "cocos2d/CCSpriteFrame.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"

namespace cocos2d {

// ---- CCAnimationFrame ----

CCAnimationFrame::CCAnimationFrame() : m_pSpriteFrame(nullptr), m_fDelayUnits(0.0f), m_pUserInfo(nullptr) {}

CCAnimationFrame::~CCAnimationFrame() {
    CC_SAFE_RELEASE(m_pSpriteFrame);
    CC_SAFE_RELEASE(m_pUserInfo);
}

bool CCAnimationFrame::initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits,
                                           CCDictionary* userInfo) {
    setSpriteFrame(spriteFrame);
    setUserInfo(userInfo);
    m_fDelayUnits = delayUnits;
    return true;
}

void CCAnimationFrame::setSpriteFrame(CCSpriteFrame* pSpriteFrame) {
    if (pSpriteFrame != m_pSpriteFrame) {
        // The new frame is retained before the old one is released, because the old one may hold
        // the last reference to it.
        CC_SAFE_RETAIN(pSpriteFrame);
        CC_SAFE_RELEASE(m_pSpriteFrame);
        m_pSpriteFrame = pSpriteFrame;
    }
}

void CCAnimationFrame::setUserInfo(CCDictionary* pUserInfo) {
    if (pUserInfo != m_pUserInfo) {
        CC_SAFE_RETAIN(pUserInfo);
        CC_SAFE_RELEASE(m_pUserInfo);
        m_pUserInfo = pUserInfo;
    }
}

// Copies the sprite frame and the user info as well, instead of sharing them. The caller owns the
// returned reference.
CCObject* CCAnimationFrame::copyWithZone(CCZone* pZone) {
    CC_UNUSED_PARAM(pZone);
    CCAnimationFrame* copy = new CCAnimationFrame();
    CCSpriteFrame* frame = m_pSpriteFrame ? static_cast<CCSpriteFrame*>(m_pSpriteFrame->copy()) : nullptr;
    CCDictionary* info = m_pUserInfo ? static_cast<CCDictionary*>(m_pUserInfo->copy()) : nullptr;
    copy->initWithSpriteFrame(frame, m_fDelayUnits, info);
    // copy() returned owned references and the setters took their own, so these are given back.
    CC_SAFE_RELEASE(frame);
    CC_SAFE_RELEASE(info);
    return copy;
}

// ---- CCAnimation ----

CCAnimation::CCAnimation()
    : m_fTotalDelayUnits(0.0f),
      m_fDelayPerUnit(0.0f),
      m_pFrames(nullptr),
      m_bRestoreOriginalFrame(false),
      m_uLoops(1) {}

CCAnimation::~CCAnimation() {
    CC_SAFE_RELEASE(m_pFrames);
}

CCAnimation* CCAnimation::create() {
    CCAnimation* animation = new CCAnimation();
    animation->init();
    animation->autorelease();
    return animation;
}

CCAnimation* CCAnimation::createWithSpriteFrames(CCArray* frames, float delay) {
    CCAnimation* animation = new CCAnimation();
    animation->initWithSpriteFrames(frames, delay);
    animation->autorelease();
    return animation;
}

// Despite the parameter name, the array must hold CCAnimationFrame objects;
// initWithAnimationFrames() drops anything else.
CCAnimation* CCAnimation::create(CCArray* arrayOfAnimationFrameNames, float delayPerUnit,
                                 unsigned int loops) {
    CCAnimation* animation = new CCAnimation();
    animation->initWithAnimationFrames(arrayOfAnimationFrameNames, delayPerUnit, loops);
    animation->autorelease();
    return animation;
}

CCAnimation* CCAnimation::create(CCArray* arrayOfAnimationFrameNames, float delayPerUnit) {
    return create(arrayOfAnimationFrameNames, delayPerUnit, 1);
}

bool CCAnimation::init() {
    return initWithSpriteFrames(nullptr, 0.0f);
}

bool CCAnimation::initWithSpriteFrames(CCArray* pFrames, float delay) {
    m_uLoops = 1;
    m_fDelayPerUnit = delay;
    setFrames(CCArray::create());
    if (pFrames) {
        CCObject* object;
        CCARRAY_FOREACH(pFrames, object) {
            // Only sprite frames make frames; anything else in the array is passed over.
            CCSpriteFrame* frame = dynamic_cast<CCSpriteFrame*>(object);
            if (frame) addSpriteFrame(frame);
        }
    }
    return true;
}

bool CCAnimation::initWithAnimationFrames(CCArray* arrayOfAnimationFrames, float delayPerUnit,
                                          unsigned int loops) {
    m_fDelayPerUnit = delayPerUnit;
    m_uLoops = loops;
    // A new array, so that frames added here later do not alter the caller's list.
    CCArray* frames = CCArray::create();
    if (arrayOfAnimationFrames) {
        CCObject* object;
        CCARRAY_FOREACH(arrayOfAnimationFrames, object) {
            if (dynamic_cast<CCAnimationFrame*>(object)) frames->addObject(object);
        }
    }
    setFrames(frames);
    return true;
}

void CCAnimation::setFrames(CCArray* pFrames) {
    if (pFrames != m_pFrames) {
        CC_SAFE_RETAIN(pFrames);
        CC_SAFE_RELEASE(m_pFrames);
        m_pFrames = pFrames;
    }
    // Summed again even when the same array is passed, which picks up changes made to it or its
    // frames from outside.
    m_fTotalDelayUnits = 0.0f;
    if (m_pFrames) {
        CCObject* object;
        CCARRAY_FOREACH(m_pFrames, object) {
            CCAnimationFrame* frame = dynamic_cast<CCAnimationFrame*>(object);
            if (frame) m_fTotalDelayUnits += frame->getDelayUnits();
        }
    }
}

void CCAnimation::addSpriteFrame(CCSpriteFrame* pFrame) {
    if (!pFrame) return;
    if (!m_pFrames) setFrames(CCArray::create());
    CCAnimationFrame* animFrame = new CCAnimationFrame();
    animFrame->initWithSpriteFrame(pFrame, 1.0f, nullptr);
    m_pFrames->addObject(animFrame);
    animFrame->release();
    // Matches the 1.0f delay units given to the frame above, so the array need not be summed
    // again.
    m_fTotalDelayUnits++;
}

void CCAnimation::addSpriteFrameWithFileName(const char* pszFileName) {
    if (!pszFileName) return;
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(pszFileName);
    if (!texture) return;
    // The rectangle starts at the origin and takes the texture's content size, so the whole image
    // becomes one frame.
    CCRect rect = CCRectZero;
    rect.size = texture->getContentSize();
    addSpriteFrame(CCSpriteFrame::createWithTexture(texture, rect));
}

void CCAnimation::addSpriteFrameWithTexture(CCTexture2D* pobTexture, const CCRect& rect) {
    if (!pobTexture) return;
    addSpriteFrame(CCSpriteFrame::createWithTexture(pobTexture, rect));
}

// Length of one pass; m_uLoops is not counted. Frames of 1, 2 and 1 units with 0.25 per unit give
// 4 * 0.25 = 1.0.
float CCAnimation::getDuration() const {
    return m_fTotalDelayUnits * m_fDelayPerUnit;
}

CCObject* CCAnimation::copyWithZone(CCZone* pZone) {
    CC_UNUSED_PARAM(pZone);
    CCAnimation* copy = new CCAnimation();
    // The copy gets its own array but the same CCAnimationFrame objects, so changing a frame's
    // values shows in both animations, while adding a frame affects just one.
    copy->initWithAnimationFrames(m_pFrames, m_fDelayPerUnit, m_uLoops);
    copy->setRestoreOriginalFrame(m_bRestoreOriginalFrame);
    return copy;
}

}  // namespace cocos2d
