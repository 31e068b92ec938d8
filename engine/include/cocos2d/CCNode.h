#pragma once
// The node tree: children ordered by z then arrival, the node's transform
// relative to its parent, lifecycle propagation, and the per-node access to
// the director's scheduler and action manager.

#include <atomic>
#include <cstdint>

#include "cocos2d/CCAffineTransform.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/ccGLStateCache.h"
#include "cocos2d/ccMacros.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {

class CCAction;
class CCActionManager;
class CCCamera;
class CCGLProgram;
class CCScheduler;
class CCTouch;

// Number of CCNode objects alive right now (changed atomically).
extern std::atomic<uint32_t> s_globalNumberOfNode;

enum {
    kCCNodeTagInvalid = -1,
};

// Event codes of the game's touch dispatcher; node touch flags use the same bits.
enum {
    kCCTouchEventClick = 0x1,
    kCCTouchEventDoubleClick = 0x2,
    kCCTouchEventDrag = 0x4,
    kCCTouchEventDragEnd = 0x8,
    kCCTouchEventLongPressRelease = 0x10,
    kCCTouchEventLongPress = 0x20,
    kCCTouchEventLongDragStart = 0x40,
    kCCTouchEventLongDragOver = 0x80,
    kCCTouchEventLongDrop = 0x100,
    kCCTouchEventPress = 0x200,
    kCCTouchEventReserved = 0x400,
    kCCTouchEventLeave = 0x800,
    kCCTouchEventKeyBack = 0x100000,
    kCCTouchEventKeyMenu = 0x200000,
    kCCTouchEventKeys = 0x300000,
    kCCTouchEventHooked = 0x80000000u,
    // A hooked node's answer with this bit keeps the event, and the rest of
    // its gesture, from everything below it (a popup closing on a press outside).
    // Not the hook bit: an answer that echoes the hooked event swallows nothing.
    kCCTouchEventSwallowed = 0x10000000u,
    // Flag bits only: takes part in the tree walk as a child / passes events on.
    kCCNodeTouchChild = 0x20000000,
    kCCNodeTouchPassOn = 0x40000000,
};

enum {
    kCCNodeOnEnter,
    kCCNodeOnExit,
    kCCNodeOnEnterTransitionDidFinish,
    kCCNodeOnExitTransitionDidStart,
    kCCNodeOnCleanup
};

class CCNode : public CCObject {
public:
    CCNode();
    ~CCNode() override;

    virtual bool init();
    static CCNode* create();

    // z-order among siblings; setZOrder re-sorts through the parent.
    virtual void setZOrder(int zOrder);
    virtual void _setZOrder(int z);
    virtual int getZOrder();
    virtual void setVertexZ(float vertexZ);
    virtual float getVertexZ();

    virtual void setScaleX(float fScaleX);
    virtual float getScaleX();
    virtual void setScaleY(float fScaleY);
    virtual float getScaleY();
    virtual void setScale(float scale);
    virtual void setScale(float fScaleX, float fScaleY);
    // Asserts when scaleX != scaleY, as the API does.
    virtual float getScale();

    virtual void setPosition(const CCPoint& position);
    virtual const CCPoint& getPosition();
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y);
    virtual void setPositionX(float x);
    virtual float getPositionX();
    virtual void setPositionY(float y);
    virtual float getPositionY();

    virtual void setSkewX(float fSkewX);
    virtual float getSkewX();
    virtual void setSkewY(float fSkewY);
    virtual float getSkewY();

    virtual void setAnchorPoint(const CCPoint& anchorPoint);
    virtual const CCPoint& getAnchorPoint();
    virtual const CCPoint& getAnchorPointInPoints();

    virtual void setContentSize(const CCSize& contentSize);
    virtual const CCSize& getContentSize() const;

    virtual void setVisible(bool visible);
    virtual bool isVisible();

    virtual void setRotation(float fRotation);
    virtual float getRotation();

    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition();

    // Children.
    virtual void addChild(CCNode* child);
    virtual void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child, int zOrder, int tag);
    virtual CCNode* getChildByTag(int tag);
    virtual CCArray* getChildren();
    unsigned int getChildrenCount() const;
    virtual void setParent(CCNode* parent);
    virtual CCNode* getParent();
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(CCNode* child);
    virtual void removeChild(CCNode* child, bool cleanup);
    virtual void removeChildByTag(int tag);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(CCNode* child, int zOrder);
    // Sorts by z-order, then by order of arrival; only when a change is pending.
    virtual void sortAllChildren();

    virtual int getTag() const;
    virtual void setTag(int nTag);
    virtual void* getUserData();
    virtual void setUserData(void* pUserData);
    virtual CCObject* getUserObject();
    virtual void setUserObject(CCObject* pUserObject);

    virtual void setOrderOfArrival(unsigned int uOrderOfArrival);
    virtual unsigned int getOrderOfArrival();

    // Touch flags of the game's touch dispatcher (0 until set): the event codes
    // the node wants, kCCNodeTouchChild to take part in the walk as a child,
    // kCCNodeTouchPassOn to pass events on to its children.
    unsigned int getTouchFlags() const { return m_uTouchFlags; }
    void setTouchFlags(unsigned int flags) { m_uTouchFlags = flags; }

    enum rnDisptchTouchMethod {
        rnDisptchChildrenFirst = 0,
        rnDisptchNodeFirst = 1,
    };
    // The deepest visible participating node under point (in this node's
    // space) that wants a bit of mask; this node itself as the last resort.
    CCNode* rnGetChildNodeFromPoint(const CCPoint& point, unsigned int mask);
    // Offers the event to the subtree in the order of method; returns the
    // node that accepted it, or null.
    CCNode* rnDisptchTouchEvent(const CCPoint& point, unsigned int code, CCTouch* touch,
                                rnDisptchTouchMethod method);

    // Lifecycle.
    virtual bool isRunning();
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops actions and selectors of this node and of its children.
    virtual void cleanup();

    // Rendering hooks: visit pushes the kmGL model-view matrix, applies
    // transform(), walks children with z < 0, draws self, then the rest, and
    // pops. draw() may only make GL calls when ccGLIsAvailable().
    virtual void draw();
    // Layouts switch this on with a non-zero "debugborder": the node then outlines its
    // content rectangle and marks its origin after drawing itself.
    void setDebugBorder(bool on) { m_bDebugBorder = on; }
    bool isDebugBorder() const { return m_bDebugBorder; }

protected:
    void drawDebugBorder();
    // The body of visit() between the node's transform and the matrix pop:
    // children below zero, the node itself, then the rest.
    void visitChildrenAndDraw();

public:
    virtual void visit();
    // Multiplies the kmGL model-view matrix by the node-to-parent transform
    // (vertexZ as the z translation). Pure maths: safe without GL.
    virtual void transform();
    // The node's own camera, made on first use; applied once changed.
    virtual CCCamera* getCamera();
    virtual void transformAncestors();

    // The program draw() uses (retained); null for nodes that draw nothing.
    virtual CCGLProgram* getShaderProgram();
    virtual void setShaderProgram(CCGLProgram* pShaderProgram);
    ccGLServerState getGLServerState() const { return m_eGLServerState; }
    void setGLServerState(ccGLServerState glServerState) { m_eGLServerState = glServerState; }

    // The content rectangle in the parent's coordinates.
    CCRect boundingBox();

    // Actions.
    virtual void setActionManager(CCActionManager* actionManager);
    virtual CCActionManager* getActionManager();
    CCAction* runAction(CCAction* action);
    void stopAllActions();
    void stopAction(CCAction* action);
    void stopActionByTag(int tag);
    CCAction* getActionByTag(int tag);
    unsigned int numberOfRunningActions();

    // Scheduling.
    virtual void setScheduler(CCScheduler* scheduler);
    virtual CCScheduler* getScheduler();
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    void resumeSchedulerAndActions();
    void pauseSchedulerAndActions();
    void update(float delta) override;

    // Transforms.
    virtual CCAffineTransform nodeToParentTransform();
    virtual CCAffineTransform parentToNodeTransform();
    virtual CCAffineTransform nodeToWorldTransform();
    virtual CCAffineTransform worldToNodeTransform();
    CCPoint convertToNodeSpace(const CCPoint& worldPoint);
    CCPoint convertToWorldSpace(const CCPoint& nodePoint);
    CCPoint convertToNodeSpaceAR(const CCPoint& worldPoint);
    CCPoint convertToWorldSpaceAR(const CCPoint& nodePoint);

    // The game's touch event handler: point in this node's space; non-zero
    // means the node accepted the event. The base accepts what its flags name.
    virtual unsigned int rnOnNativeTouchEvent(const CCPoint& point, unsigned int code, CCTouch* touch);

protected:
    void childrenAlloc();
    void insertChild(CCNode* child, int z);
    void detachChild(CCNode* child, bool doCleanup);

    float m_fRotationX;
    float m_fRotationY;
    float m_fScaleX;
    float m_fScaleY;
    float m_fVertexZ;
    CCPoint m_obPosition;
    float m_fSkewX;
    float m_fSkewY;
    CCPoint m_obAnchorPointInPoints;
    CCPoint m_obAnchorPoint;
    CCSize m_obContentSize;
    CCAffineTransform m_sTransform;
    CCAffineTransform m_sInverse;
    CCArray* m_pChildren;
    CCNode* m_pParent;
    int m_nTag;
    void* m_pUserData;
    CCObject* m_pUserObject;
    CCScheduler* m_pScheduler;
    CCActionManager* m_pActionManager;
    bool m_bRunning;
    bool m_bTransformDirty;
    bool m_bInverseDirty;
    bool m_bVisible;
    bool m_bIgnoreAnchorPointForPosition;
    bool m_bReorderChildDirty;
    int m_nZOrder;
    unsigned int m_uOrderOfArrival;
    unsigned int m_uTouchFlags;
    bool m_bDebugBorder = false;
    CCGLProgram* m_pShaderProgram;
    CCCamera* m_pCamera;  // null until asked for
    ccGLServerState m_eGLServerState;
};

}  // namespace cocos2d
