#pragma once
// What every GL view offers: the frame (window) size, the design resolution
// and how it is fitted into the frame, and the touch delegate.

#include <map>

#include "cocos2d/CCGeometry.h"

namespace cocos2d {

class CCSet;
class CCTouch;
class rnNativeTouchDispatcher;

// Touches the engine's own bookkeeping follows at once.
#define CC_MAX_TOUCHES 5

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
    // Either way the engine's touch bookkeeping starts afresh (touches it
    // follows are cancelled to the engine's touch dispatcher first).
    virtual void setTouchDelegate(rnNativeTouchDispatcher* pDelegate);
    rnNativeTouchDispatcher* getTouchDelegate() const { return m_pDelegate; }

    // Raw touches from the platform: num entries of platform ids and frame
    // positions (pixels, y down). With a touch delegate the first eight go to
    // it, in design points, the ids replaced by their positions in the list;
    // otherwise the engine follows up to CC_MAX_TOUCHES of them and hands
    // them to the director's touch dispatcher.
    virtual void handleTouchesBegin(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesEnd(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, int ids[], float xs[], float ys[]);
    // Key 1 is back, 2 is menu: to the touch delegate when set, else to the
    // director's keypad dispatcher.
    virtual void handleKeypad(int key);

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

private:
    // The touch objects are owned: no copies.
    CCEGLViewProtocol(const CCEGLViewProtocol&) = delete;
    CCEGLViewProtocol& operator=(const CCEGLViewProtocol&) = delete;

    enum TouchPhase { kTouchPhaseBegin, kTouchPhaseMove, kTouchPhaseEnd, kTouchPhaseCancel };
    // Frame pixels to design points.
    CCPoint viewToDesign(float x, float y) const;
    void forwardToDelegate(TouchPhase phase, int num, int ids[], float xs[], float ys[]);
    // The engine's own path: fills set with the touches of the call.
    void collectBegin(CCSet* set, int num, int ids[], float xs[], float ys[]);
    void collectMove(CCSet* set, int num, int ids[], float xs[], float ys[]);
    void collectEndOrCancel(CCSet* set, int num, int ids[], float xs[], float ys[]);
    void handleEngineTouches(TouchPhase phase, int num, int ids[], float xs[], float ys[]);
    // Hands the set to the director's touch dispatcher (nothing without one).
    static void dispatchToEngine(TouchPhase phase, CCSet* set);
    int takeUnusedTouchIndex();
    void resetTouchBookkeeping();

    // Platform touch id -> index into m_pTouches.
    std::map<int, int> m_touchIndexById;
    CCTouch* m_pTouches[CC_MAX_TOUCHES];
    unsigned int m_uIndexBitsUsed;
};

}  // namespace cocos2d
