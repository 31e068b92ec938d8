#pragma once
// What every GL view offers: the frame (window) size, the design resolution
// and how it is fitted into the frame, and the touch delegate.

#include "cocos2d/CCGeometry.h"

namespace cocos2d {

class rnNativeTouchDispatcher;

enum ResolutionPolicy {
    // The whole design area fills the frame; the aspect ratio may change.
    kResolutionExactFit,
    // The design area fills the frame with one scale; the overflow is cut off.
    kResolutionNoBorder,
    // The whole design area shows with one scale; bars fill the rest.
    kResolutionShowAll,
    // The design height is kept; the width follows the frame.
    kResolutionFixedHeight,
    // The design width is kept; the height follows the frame.
    kResolutionFixedWidth,

    kResolutionUnKnown,
};

class CCEGLViewProtocol {
public:
    CCEGLViewProtocol();
    virtual ~CCEGLViewProtocol();

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool bOpen) = 0;

    virtual const CCSize& getFrameSize() const;
    // Also makes the design resolution the frame size (scale 1) until one is set.
    virtual void setFrameSize(float width, float height);

    virtual CCSize getVisibleSize() const;
    virtual CCPoint getVisibleOrigin() const;

    // Ignored when either side is 0.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const CCSize& getDesignResolutionSize() const;
    ResolutionPolicy getResolutionPolicy() const { return m_eResolutionPolicy; }

    // The game's touch dispatcher, or null for the engine's own touch handling.
    virtual void setTouchDelegate(rnNativeTouchDispatcher* pDelegate);
    rnNativeTouchDispatcher* getTouchDelegate() const { return m_pDelegate; }

    // The part of the frame the design area is drawn into, in frame pixels.
    const CCRect& getViewPortRect() const { return m_obViewPortRect; }
    float getScaleX() const { return m_fScaleX; }
    float getScaleY() const { return m_fScaleY; }

    void setViewName(const char* pszViewName);
    const char* getViewName() const { return m_szViewName; }

protected:
    rnNativeTouchDispatcher* m_pDelegate;

    CCSize m_obScreenSize;
    CCSize m_obDesignResolutionSize;
    CCRect m_obViewPortRect;
    char m_szViewName[50];
    float m_fScaleX;
    float m_fScaleY;
    ResolutionPolicy m_eResolutionPolicy;
};

}  // namespace cocos2d
