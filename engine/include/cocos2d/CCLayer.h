#pragma once
// Layers: full-window nodes that take touches, accelerometer and keypad
// input, and the plain coloured layer.

#include "cocos2d/CCNode.h"
#include "cocos2d/CCKeypadDelegate.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/CCTouchDelegateProtocol.h"

namespace cocos2d {

class CCTouch;
class CCEvent;
class CCSet;
class CCAcceleration;

enum {
    kCCTouchesAllAtOnce,
    kCCTouchesOneByOne,
};
typedef int ccTouchesMode;

class CCLayer : public CCNode, public CCTouchDelegate, public CCKeypadDelegate {
public:
    CCLayer();
    ~CCLayer() override;
    bool init() override;
    static CCLayer* create(void);

    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;

    // Touch delegate (the engine's touch dispatcher).
    bool ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent) override {}
    void ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent) override {}
    void ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent) override {}
    void ccTouchesBegan(CCSet* pTouches, CCEvent* pEvent) override {}
    void ccTouchesMoved(CCSet* pTouches, CCEvent* pEvent) override {}
    void ccTouchesEnded(CCSet* pTouches, CCEvent* pEvent) override {}
    void ccTouchesCancelled(CCSet* pTouches, CCEvent* pEvent) override {}

    // Accelerometer delegate.
    virtual void didAccelerate(CCAcceleration* pAccelerationValue) {}

    // Keypad delegate.
    void keyBackClicked() override {}
    void keyMenuClicked() override {}

    // Registers the layer with the director's touch dispatcher while it is
    // running and touch-enabled: targeted and swallowing one by one, else standard.
    virtual void registerWithTouchDispatcher(void);

    virtual bool isTouchEnabled();
    virtual void setTouchEnabled(bool value);
    virtual void setTouchMode(ccTouchesMode mode);
    virtual int getTouchMode();
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority();

    virtual bool isAccelerometerEnabled();
    virtual void setAccelerometerEnabled(bool value);

    virtual bool isKeypadEnabled();
    virtual void setKeypadEnabled(bool value);

protected:
    bool m_bTouchEnabled;
    bool m_bAccelerometerEnabled;
    bool m_bKeypadEnabled;

private:
    int m_nTouchPriority;
    ccTouchesMode m_eTouchMode;
};

// A layer filled with one colour (Position + Color program, its blend function).
class CCLayerColor : public CCLayer, public CCRGBAProtocol, public CCBlendProtocol {
public:
    CCLayerColor();
    ~CCLayerColor() override;

    void draw() override;
    void setContentSize(const CCSize& size) override;

    static CCLayerColor* create();
    static CCLayerColor* create(const ccColor4B& color, GLfloat width, GLfloat height);
    static CCLayerColor* create(const ccColor4B& color);

    bool init() override;
    virtual bool initWithColor(const ccColor4B& color, GLfloat width, GLfloat height);
    // Sized to the window.
    virtual bool initWithColor(const ccColor4B& color);

    void changeWidth(GLfloat w);
    void changeHeight(GLfloat h);
    void changeWidthAndHeight(GLfloat w, GLfloat h);

    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor(void) override;
    GLubyte getOpacity(void) override;
    void setOpacity(GLubyte opacity) override;
    void setOpacityModifyRGB(bool bValue) override {}
    bool isOpacityModifyRGB(void) override { return false; }

    void setBlendFunc(ccBlendFunc blendFunc) override;
    ccBlendFunc getBlendFunc(void) override;

    // The four corner colours as the renderer will use them (0..1).
    const ccColor4F* getSquareColors() const { return m_pSquareColors; }
    // The four corners of the content rectangle (x, y pairs).
    const ccVertex2F* getSquareVertices() const { return m_pSquareVertices; }

protected:
    virtual void updateColor();

    ccColor3B m_tColor;
    GLubyte m_cOpacity;
    ccBlendFunc m_tBlendFunc;
    ccVertex2F m_pSquareVertices[4];
    ccColor4F m_pSquareColors[4];
};

}  // namespace cocos2d
