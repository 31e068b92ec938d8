#pragma once
// Frame animation of a .tpxml file: the frames cut from one texture, their
// durations and the figure's reference points (feet, head top, hit point).
// CCTpxmlAnimate plays it on a sprite and keeps the figure standing on its
// feet; CCActionShapeAnimate plays it on an action shape and moves the
// shape's points with every frame.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCActionInterval.h"

namespace cocos2d {
class CCAnimation;
class CCSprite;
class CCSpriteFrame;
class CCTexture2D;
}  // namespace cocos2d

namespace Tessarine {

class ActionShape;

class CCTpxmlAnimate : public cocos2d::CCActionInterval {
public:
    // One per frame, computed at load. The anchor is a fraction of the frame
    // (origin bottom-left); head and hit points are in points inside it.
    struct FrameInfo {
        float anchorX;
        float anchorY;
        float headX;
        float headY;
        float hitX;
        float hitY;
        int32_t duration;  // milliseconds
    };

    CCTpxmlAnimate();
    ~CCTpxmlAnimate() override;

    // Loads the file (extension "tpxml", any case) and its texture; an
    // autoreleased action, or null.
    static CCTpxmlAnimate* CreateWithFile(const kdx_singlebyte::XString& path);
    // As above, and runs it on the sprite: forever when both numbers are 0,
    // repeatCount times when it is not 0, else enough cycles to cover
    // repeatTime milliseconds. Null without a sprite.
    static CCTpxmlAnimate* CreateWithFile(const kdx_singlebyte::XString& path, cocos2d::CCSprite* sprite,
                                          unsigned repeatTime, unsigned repeatCount);

    // Shares the animation; a copy starts not stopped.
    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    void update(float t) override;
    // A frame held by stopAtFrame never finishes.
    bool isDone() override;

    // Holds the target sprite on a frame for good.
    virtual void stopAtFrame(int index);
    // Restarts the cycle; 0, or the frame count when index is not below it.
    virtual int beginAtFrame(int index);
    // Fills the action from the document's root; false when the texture is
    // null or "RelativeParams" is missing or has no frame. A durationOverride
    // of 1 or more replaces the cycle duration (milliseconds).
    virtual bool InitFromXml(kdx_singlebyte::XmlNode& root, cocos2d::CCTexture2D* texture,
                             int durationOverride);

    cocos2d::CCAnimation* GetAnimation() const { return m_pAnimation; }
    const std::vector<FrameInfo>& GetFrames() const { return m_vFrames; }
    int32_t GetStepLength() const { return m_nStepLength; }
    int32_t GetCycleDuration() const { return m_nDuration; }
    bool IsFrameTimed() const { return m_bFrameTimed; }
    float GetScale() const { return m_fScale; }
    bool IsHeightLight() const { return m_bHeightLight; }
    bool IsStopped() const { return m_bStopped; }

protected:
    // Frames that have both a sprite frame and a frame record.
    size_t FrameCount() const;
    cocos2d::CCSpriteFrame* SpriteFrameAt(size_t index) const;
    // The frame for progress t; d is the elapsed time of the cycle in
    // milliseconds (used by frame-timed files). The uniform pick shows the
    // last frame at t >= 1 when lastAtEnd, else frame 0.
    size_t PickFrame(float t, int64_t d, bool lastAtEnd) const;
    // Copies the fields of this class into other (which shares the animation).
    void CopyInto(CCTpxmlAnimate& other) const;

    cocos2d::CCAnimation* m_pAnimation;
    std::vector<FrameInfo> m_vFrames;
    int32_t m_nStepLength;
    int32_t m_nDuration;
    bool m_bFrameTimed;
    float m_fScale;
    bool m_bHeightLight;
    bool m_bStopped;
};

// The animation of an action shape: also moves the shape's hit point and the
// owning unit's points, and times the run action to the walking speed.
class CCActionShapeAnimate : public CCTpxmlAnimate {
public:
    CCActionShapeAnimate();
    ~CCActionShapeAnimate() override;

    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    void update(float t) override;
    bool InitFromXml(kdx_singlebyte::XmlNode& root, cocos2d::CCTexture2D* texture,
                     int durationOverride) override;

    // Width in points of the first frame's rectangle; 1 without frames.
    float GetFirstFrameWidth() const;

    // The shape is not retained; it is set before InitFromXml.
    void SetShape(ActionShape* shape) { m_pShape = shape; }
    ActionShape* GetShape() const { return m_pShape; }

protected:
    ActionShape* m_pShape;
};

}  // namespace Tessarine
