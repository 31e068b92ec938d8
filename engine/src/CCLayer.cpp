/*
 * Provides a layer node that listens for touches and keys, and a variant that paints one
 * flat-coloured rectangle. The layer keeps its wishes as flags and turns them into dispatcher
 * registrations only while it is running: entering the scene adds it, exiting removes it, and a
 * setter called in between applies the change at once. The coloured layer keeps four vertices and
 * four colours in member arrays that are handed straight to GL when drawing, so changes to its
 * size or colour have to be carried through to those arrays.
 */
#include "cocos2d/CCLayer.h"

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCKeypadDispatcher.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCTouchDispatcher.h"

namespace cocos2d {

// ---- CCLayer ----

CCLayer::CCLayer()
    : m_bTouchEnabled(false),
      m_bAccelerometerEnabled(false),
      m_bKeypadEnabled(false),
      m_nTouchPriority(0),
      m_eTouchMode(kCCTouchesAllAtOnce) {
    // Position places the layer's lower-left corner, while the centre anchor set next still serves
    // as the pivot for scaling and rotation.
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCLayer::~CCLayer() {}

bool CCLayer::init() {
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    // The flags are written directly, not through the setters, so no dispatcher is called here.
    // Touch mode, priority and the keypad flag keep their values.
    m_bTouchEnabled = false;
    m_bAccelerometerEnabled = false;
    return true;
}

CCLayer* CCLayer::create() {
    CCLayer* layer = new CCLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    CCReleaseFailedInit(layer);
    return nullptr;
}

namespace cclayer_detail {
// The director's dispatchers; null when a game replaced them with none.
CCTouchDispatcher* layerTouchDispatcher() {
    return CCDirector::sharedDirector()->getTouchDispatcher();
}
CCKeypadDispatcher* layerKeypadDispatcher() {
    return CCDirector::sharedDirector()->getKeypadDispatcher();
}
}  // namespace cclayer_detail

// Mode and priority are passed on at the moment of registering, so a later change to either needs
// a new registration. Without a dispatcher nothing is registered, though the touch flag stays set.
void CCLayer::registerWithTouchDispatcher() {
    CCTouchDispatcher* dispatcher = cclayer_detail::layerTouchDispatcher();
    if (!dispatcher) return;
    if (m_eTouchMode == kCCTouchesOneByOne)
        dispatcher->addTargetedDelegate(this, m_nTouchPriority, true);
    else
        dispatcher->addStandardDelegate(this, m_nTouchPriority);
}

bool CCLayer::ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) {
    CC_UNUSED_PARAM(pTouch);
    CC_UNUSED_PARAM(pEvent);
    // Claims the touch. As one-by-one registration asks for swallowing, a layer in that mode keeps
    // each touch it is offered from later delegates unless a subclass returns false.
    return true;
}

bool CCLayer::isTouchEnabled() {
    return m_bTouchEnabled;
}

void CCLayer::setTouchEnabled(bool enabled) {
    if (m_bTouchEnabled != enabled) {
        m_bTouchEnabled = enabled;
        // Outside a running scene only the flag changes; onEnter registers from it later.
        if (m_bRunning) {
            if (enabled) {
                registerWithTouchDispatcher();
            } else if (CCTouchDispatcher* dispatcher = cclayer_detail::layerTouchDispatcher()) {
                dispatcher->removeDelegate(this);
            }
        }
    }
}

void CCLayer::setTouchMode(ccTouchesMode mode) {
    if (m_eTouchMode != mode) {
        m_eTouchMode = mode;
        if (m_bTouchEnabled) {
            // Switching off and on removes the old registration and adds one with the new mode. A
            // single call with true would return early, as the flag is already set. When the layer
            // isn't running, the pair leaves the flag as it was.
            setTouchEnabled(false);
            setTouchEnabled(true);
        }
    }
}

int CCLayer::getTouchMode() {
    return m_eTouchMode;
}

void CCLayer::setTouchPriority(int priority) {
    if (m_nTouchPriority != priority) {
        m_nTouchPriority = priority;
        if (m_bTouchEnabled) {
            // Same off-and-on step as for the mode, so that the dispatcher gets the new priority.
            setTouchEnabled(false);
            setTouchEnabled(true);
        }
    }
}

int CCLayer::getTouchPriority() {
    return m_nTouchPriority;
}

bool CCLayer::isAccelerometerEnabled() {
    return m_bAccelerometerEnabled;
}

// No accelerometer on this platform: the flag is kept for the callers.
void CCLayer::setAccelerometerEnabled(bool enabled) {
    m_bAccelerometerEnabled = enabled;
}

bool CCLayer::isKeypadEnabled() {
    return m_bKeypadEnabled;
}

void CCLayer::setKeypadEnabled(bool enabled) {
    if (m_bKeypadEnabled != enabled) {
        m_bKeypadEnabled = enabled;
        if (m_bRunning) {
            if (CCKeypadDispatcher* dispatcher = cclayer_detail::layerKeypadDispatcher()) {
                if (enabled)
                    dispatcher->addDelegate(this);
                else
                    dispatcher->removeDelegate(this);
            }
        }
    }
}

void CCLayer::onEnter() {
    // Registered before the base call, which enters the children, so a parent layer is added ahead
    // of its child layers.
    if (m_bTouchEnabled) registerWithTouchDispatcher();
    CCNode::onEnter();
    if (m_bKeypadEnabled) {
        if (CCKeypadDispatcher* dispatcher = cclayer_detail::layerKeypadDispatcher()) dispatcher->addDelegate(this);
    }
}

void CCLayer::onExit() {
    // Mirrors onEnter: whatever the flags had registered is removed, but the flags stay set, so
    // entering again restores the registrations.
    if (m_bTouchEnabled) {
        if (CCTouchDispatcher* dispatcher = cclayer_detail::layerTouchDispatcher()) dispatcher->removeDelegate(this);
    }
    if (m_bKeypadEnabled) {
        if (CCKeypadDispatcher* dispatcher = cclayer_detail::layerKeypadDispatcher()) dispatcher->removeDelegate(this);
    }
    CCNode::onExit();
}

void CCLayer::onEnterTransitionDidFinish() {
    CCNode::onEnterTransitionDidFinish();
}

// ---- CCLayerColor ----

CCLayerColor::CCLayerColor() : m_tColor(ccc3(0, 0, 0)), m_cOpacity(0) {
    m_tBlendFunc.src = CC_GL_SRC_ALPHA;
    m_tBlendFunc.dst = CC_GL_ONE_MINUS_SRC_ALPHA;
    // A rectangle without area or opacity until initWithColor fills in both.
    for (int i = 0; i < 4; ++i) {
        m_pSquareVertices[i] = vertex2(0, 0);
        m_pSquareColors[i] = ccc4f(0, 0, 0, 0);
    }
}

CCLayerColor::~CCLayerColor() {}

CCLayerColor* CCLayerColor::create() {
    CCLayerColor* layer = new CCLayerColor();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    CCReleaseFailedInit(layer);
    return nullptr;
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color, GLfloat width, GLfloat height) {
    CCLayerColor* layer = new CCLayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    CCReleaseFailedInit(layer);
    return nullptr;
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color) {
    CCLayerColor* layer = new CCLayerColor();
    if (layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    CCReleaseFailedInit(layer);
    return nullptr;
}

bool CCLayerColor::init() {
    CCSize s = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(ccc4(0, 0, 0, 0), s.width, s.height);
}

bool CCLayerColor::initWithColor(const ccColor4B& color, GLfloat w, GLfloat h) {
    if (!CCLayer::init()) return false;
    m_tBlendFunc.src = CC_GL_SRC_ALPHA;
    m_tBlendFunc.dst = CC_GL_ONE_MINUS_SRC_ALPHA;
    m_tColor = ccc3(color.r, color.g, color.b);
    m_cOpacity = color.a;
    // Must come before the size is set below: setContentSize writes only the coordinates that
    // depend on the size and relies on the others being zero.
    for (int i = 0; i < 4; ++i) m_pSquareVertices[i] = vertex2(0, 0);
    updateColor();
    setContentSize(CCSize(w, h));
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
    return true;
}

bool CCLayerColor::initWithColor(const ccColor4B& color) {
    CCSize s = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(color, s.width, s.height);
}

// Corners in strip order: 0 at the origin, 1 at (w, 0), 2 at (0, h), 3 at (w, h). For 100 x 50
// that gives (0,0), (100,0), (0,50), (100,50), and triangles 0-1-2 and 1-2-3 cover the rectangle.
void CCLayerColor::setContentSize(const CCSize& size) {
    m_pSquareVertices[1].x = size.width;
    m_pSquareVertices[2].y = size.height;
    m_pSquareVertices[3].x = size.width;
    m_pSquareVertices[3].y = size.height;
    CCLayer::setContentSize(size);
}

void CCLayerColor::changeWidthAndHeight(GLfloat w, GLfloat h) {
    setContentSize(CCSize(w, h));
}

void CCLayerColor::changeWidth(GLfloat w) {
    // Goes through setContentSize so that the vertices and the node's size stay in step.
    setContentSize(CCSize(w, m_obContentSize.height));
}

void CCLayerColor::changeHeight(GLfloat h) {
    setContentSize(CCSize(m_obContentSize.width, h));
}

// Copies colour and opacity to all four corners as floats from 0 to 1; opacity 51 becomes 0.2.
// Colour isn't multiplied by opacity, which suits the default source-alpha blending. draw() reads
// only these copies, so a change to either field needs this call.
void CCLayerColor::updateColor() {
    for (int i = 0; i < 4; ++i) {
        m_pSquareColors[i] =
            ccc4f(m_tColor.r / 255.0f, m_tColor.g / 255.0f, m_tColor.b / 255.0f, m_cOpacity / 255.0f);
    }
}

void CCLayerColor::setColor(const ccColor3B& color) {
    m_tColor = color;
    updateColor();
}

const ccColor3B& CCLayerColor::getColor() {
    return m_tColor;
}

GLubyte CCLayerColor::getOpacity() {
    return m_cOpacity;
}

void CCLayerColor::setOpacity(GLubyte opacity) {
    m_cOpacity = opacity;
    updateColor();
}

void CCLayerColor::setBlendFunc(ccBlendFunc blendFunc) {
    m_tBlendFunc = blendFunc;
}

ccBlendFunc CCLayerColor::getBlendFunc() {
    return m_tBlendFunc;
}

void CCLayerColor::draw() {
    if (!ccGLIsAvailable()) return;
    CC_NODE_DRAW_SETUP();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    // Client-side arrays: no buffer object may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Stride 0 means tightly packed: two floats per vertex, four per colour. GL reads the member
    // arrays during glDrawArrays, so they must hold their final values by then.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, m_pSquareVertices);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, m_pSquareColors);
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    CC_INCREMENT_GL_DRAWS(1);
}

}  // namespace cocos2d
