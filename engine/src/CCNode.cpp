/*
 * Keeps a tree of drawable nodes, each with its placement, children, and links to a scheduler and
 * an action manager. Placement setters store values and mark two cached matrices stale;
 * nodeToParentTransform and parentToNodeTransform rebuild them when next asked. Drawing goes
 * through visit, which multiplies in the node's matrix, sorts the children if needed, then draws
 * children with negative z, the node itself and the rest. onEnter and onExit run down the tree and
 * set m_bRunning, which decides whether new actions and timers start paused. Touches go down the
 * same tree from the last child to the first.
 */
#include "cocos2d/CCNode.h"

#include "cocos2d/CCDrawingPrimitives.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "cocos2d/CCAction.h"
#include "cocos2d/CCActionManager.h"
#include "cocos2d/CCCamera.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCPointExtension.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/TransformUtils.h"
#include "kazmath/GL/matrix.h"

namespace cocos2d {

// Counts the nodes now alive: the constructor adds one and the destructor takes one away.
std::atomic<uint32_t> s_globalNumberOfNode{0};

namespace ccnode_detail {

// Every child added or reordered takes the next number, so equal z-orders
// keep the order in which children arrived.
unsigned int g_globalOrderOfArrival = 1;

// Runs fn on each child in the live list, so children added by a callback
// are reached too. The current child is held during its call, and the walk
// goes on after wherever that child now is, so removals don't skip a sibling.
template <typename Fn>
void forEachChild(CCArray* children, Fn fn) {
    if (!children) return;
    // The array is held as well as the child, since a callback may free the node that owns it.
    children->retain();
    unsigned int i = 0;
    while (i < children->count()) {
        CCNode* child = static_cast<CCNode*>(children->objectAtIndex(i));
        child->retain();
        fn(child);
        // The index is looked up again after the call. In A, B, C, if A removes itself, it is no
        // longer found, i stays 0 and B comes next. If B's call removes A, B is now at 0, so i
        // becomes 1, which is C.
        unsigned int at = children->indexOfObject(child);
        if (at != UINT_MAX) i = at + 1;
        child->release();
    }
    children->release();
}

// Strict ordering for the sort: lower z first, then lower arrival number. A child with z -1 and
// arrival 12 comes before one with z 0 and arrival 5, which comes before z 0 and arrival 9. The
// casts rely on child lists holding nothing but CCNode objects.
bool nodeComesBefore(const CCObject* l, const CCObject* r) {
    CCNode* a = const_cast<CCNode*>(static_cast<const CCNode*>(l));
    CCNode* b = const_cast<CCNode*>(static_cast<const CCNode*>(r));
    if (a->getZOrder() != b->getZOrder()) return a->getZOrder() < b->getZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

}  // namespace ccnode_detail

// Both dirty flags start true, so the first request for a matrix computes it. The child array
// stays null until the first addChild, so code that reads m_pChildren must allow for null.
CCNode::CCNode()
    : m_fRotationX(0.0f),
      m_fRotationY(0.0f),
      m_fScaleX(1.0f),
      m_fScaleY(1.0f),
      m_fVertexZ(0.0f),
      m_obPosition(CCPointZero),
      m_fSkewX(0.0f),
      m_fSkewY(0.0f),
      m_obAnchorPointInPoints(CCPointZero),
      m_obAnchorPoint(CCPointZero),
      m_obContentSize(CCSizeZero),
      m_sTransform(CCAffineTransformIdentity),
      m_sInverse(CCAffineTransformIdentity),
      m_pChildren(nullptr),
      m_pParent(nullptr),
      m_nTag(kCCNodeTagInvalid),
      m_pUserData(nullptr),
      m_pUserObject(nullptr),
      m_pScheduler(nullptr),
      m_pActionManager(nullptr),
      m_bRunning(false),
      m_bTransformDirty(true),
      m_bInverseDirty(true),
      m_bVisible(true),
      m_bIgnoreAnchorPointForPosition(false),
      m_bReorderChildDirty(false),
      m_nZOrder(0),
      m_uOrderOfArrival(0),
      m_uTouchFlags(0),
      m_pShaderProgram(nullptr),
      m_pCamera(nullptr),
      m_eGLServerState(CC_GL_ALL) {
    CCDirector* director = CCDirector::sharedDirector();
    m_pActionManager = director->getActionManager();
    // The node holds its own reference to both managers, given back in the destructor or when a
    // setter swaps them.
    CC_SAFE_RETAIN(m_pActionManager);
    m_pScheduler = director->getScheduler();
    CC_SAFE_RETAIN(m_pScheduler);
    s_globalNumberOfNode.fetch_add(1);
}

// Gives back the references the node holds. m_pUserData is a plain pointer and is not freed here,
// so whoever set it must dispose of it.
CCNode::~CCNode() {
    CC_SAFE_RELEASE(m_pActionManager);
    CC_SAFE_RELEASE(m_pScheduler);
    CC_SAFE_RELEASE(m_pUserObject);
    CC_SAFE_RELEASE(m_pShaderProgram);
    CC_SAFE_RELEASE(m_pCamera);
    if (m_pChildren) {
        CCObject* child;
        CCARRAY_FOREACH(m_pChildren, child) {
            // A child can outlive its parent if something else holds it. Its parent pointer is not
            // counted, so it is cleared before the array lets go; otherwise it would point at
            // freed memory.
            static_cast<CCNode*>(child)->m_pParent = nullptr;
        }
    }
    CC_SAFE_RELEASE(m_pChildren);
    s_globalNumberOfNode.fetch_sub(1);
}

bool CCNode::init() {
    return true;
}

// Drops the creation reference of an object whose init failed. A node is cleaned up first, because
// init may already have started actions or timers with it as their target. Other kinds of object
// are just released, and null is ignored.
void CCReleaseFailedInit(CCObject* pObject) {
    if (!pObject) return;
    // Inside the scheduler's update the entries are only marked; the scheduler
    // then lets go at the end of that frame.
    if (CCNode* node = dynamic_cast<CCNode*>(pObject)) node->cleanup();
    pObject->release();
}

// The returned node is autoreleased, so a caller that wants to keep it must retain it or add it to
// a parent before the pool is cleared. A failed init gives null.
CCNode* CCNode::create() {
    CCNode* node = new CCNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    CCReleaseFailedInit(node);
    return nullptr;
}

// ---- properties ----

void CCNode::setZOrder(int zOrder) {
    _setZOrder(zOrder);
    if (m_pParent) m_pParent->reorderChild(this, zOrder);
}

// Stores the number alone, without marking the parent for sorting; insertChild and reorderChild
// use it after setting that mark themselves.
void CCNode::_setZOrder(int z) {
    m_nZOrder = z;
}

int CCNode::getZOrder() {
    return m_nZOrder;
}

// No matrix is marked stale, because transform writes this value into the GL matrix on each call
// and the cached 2D matrices don't contain it.
void CCNode::setVertexZ(float vertexZ) {
    m_fVertexZ = vertexZ;
}

float CCNode::getVertexZ() {
    return m_fVertexZ;
}

void CCNode::setScaleX(float fScaleX) {
    m_fScaleX = fScaleX;
    // The two flags are set together but cleared apart: building the forward matrix leaves the
    // inverse marked stale until parentToNodeTransform is called. A new setter that affects
    // placement must set both.
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getScaleX() {
    return m_fScaleX;
}

void CCNode::setScaleY(float fScaleY) {
    m_fScaleY = fScaleY;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getScaleY() {
    return m_fScaleY;
}

void CCNode::setScale(float scale) {
    m_fScaleX = m_fScaleY = scale;
    m_bTransformDirty = m_bInverseDirty = true;
}

void CCNode::setScale(float fScaleX, float fScaleY) {
    m_fScaleX = fScaleX;
    m_fScaleY = fScaleY;
    m_bTransformDirty = m_bInverseDirty = true;
}

// With different x and y scales (a mirrored sprite, say) this answers the x scale.
float CCNode::getScale() {
    return m_fScaleX;
}

void CCNode::setPosition(const CCPoint& position) {
    m_obPosition = position;
    m_bTransformDirty = m_bInverseDirty = true;
}

const CCPoint& CCNode::getPosition() {
    return m_obPosition;
}

void CCNode::setPosition(float x, float y) {
    setPosition(CCPoint(x, y));
}

void CCNode::getPosition(float* x, float* y) {
    if (x) *x = m_obPosition.x;
    if (y) *y = m_obPosition.y;
}

void CCNode::setPositionX(float x) {
    setPosition(CCPoint(x, m_obPosition.y));
}

float CCNode::getPositionX() {
    return m_obPosition.x;
}

void CCNode::setPositionY(float y) {
    setPosition(CCPoint(m_obPosition.x, y));
}

float CCNode::getPositionY() {
    return m_obPosition.y;
}

void CCNode::setSkewX(float fSkewX) {
    m_fSkewX = fSkewX;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getSkewX() {
    return m_fSkewX;
}

void CCNode::setSkewY(float fSkewY) {
    m_fSkewY = fSkewY;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getSkewY() {
    return m_fSkewY;
}

void CCNode::setAnchorPoint(const CCPoint& point) {
    if (!point.equals(m_obAnchorPoint)) {
        m_obAnchorPoint = point;
        // The anchor is a fraction of the content size, and this is the same point in node units:
        // size 100 x 50 with anchor (0.5, 0.5) gives (50, 25). setContentSize recomputes it too,
        // so the two stay in step whichever changes.
        m_obAnchorPointInPoints =
            CCPoint(m_obContentSize.width * m_obAnchorPoint.x, m_obContentSize.height * m_obAnchorPoint.y);
        m_bTransformDirty = m_bInverseDirty = true;
    }
}

const CCPoint& CCNode::getAnchorPoint() {
    return m_obAnchorPoint;
}

const CCPoint& CCNode::getAnchorPointInPoints() {
    return m_obAnchorPointInPoints;
}

void CCNode::setContentSize(const CCSize& size) {
    if (!size.equals(m_obContentSize)) {
        m_obContentSize = size;
        m_obAnchorPointInPoints =
            CCPoint(m_obContentSize.width * m_obAnchorPoint.x, m_obContentSize.height * m_obAnchorPoint.y);
        m_bTransformDirty = m_bInverseDirty = true;
    }
}

const CCSize& CCNode::getContentSize() const {
    return m_obContentSize;
}

void CCNode::setVisible(bool visible) {
    m_bVisible = visible;
}

bool CCNode::isVisible() {
    return m_bVisible;
}

void CCNode::setRotation(float fRotation) {
    m_fRotationX = m_fRotationY = fRotation;
    m_bTransformDirty = m_bInverseDirty = true;
}

// Answers the x rotation, which matches the y rotation only if the two were set alike, as
// setRotation does.
float CCNode::getRotation() {
    return m_fRotationX;
}

void CCNode::ignoreAnchorPointForPosition(bool newValue) {
    if (newValue != m_bIgnoreAnchorPointForPosition) {
        m_bIgnoreAnchorPointForPosition = newValue;
        m_bTransformDirty = m_bInverseDirty = true;
    }
}

bool CCNode::isIgnoreAnchorPointForPosition() {
    return m_bIgnoreAnchorPointForPosition;
}

int CCNode::getTag() const {
    return m_nTag;
}

void CCNode::setTag(int nTag) {
    m_nTag = nTag;
}

void* CCNode::getUserData() {
    return m_pUserData;
}

void CCNode::setUserData(void* pUserData) {
    m_pUserData = pUserData;
}

CCObject* CCNode::getUserObject() {
    return m_pUserObject;
}

void CCNode::setUserObject(CCObject* pUserObject) {
    // The new object is retained before the old one is released, so setting the object already
    // held can't free it in between. setShaderProgram uses the same order.
    CC_SAFE_RETAIN(pUserObject);
    CC_SAFE_RELEASE(m_pUserObject);
    m_pUserObject = pUserObject;
}

void CCNode::setOrderOfArrival(unsigned int uOrderOfArrival) {
    m_uOrderOfArrival = uOrderOfArrival;
}

unsigned int CCNode::getOrderOfArrival() {
    return m_uOrderOfArrival;
}

// ---- children ----

void CCNode::childrenAlloc() {
    m_pChildren = CCArray::createWithCapacity(4);
    // The array comes back autoreleased, so the node takes its own reference to keep it.
    m_pChildren->retain();
}

CCArray* CCNode::getChildren() {
    return m_pChildren;
}

unsigned int CCNode::getChildrenCount() const {
    return m_pChildren ? m_pChildren->count() : 0;
}

void CCNode::setParent(CCNode* parent) {
    m_pParent = parent;
}

CCNode* CCNode::getParent() {
    return m_pParent;
}

// Looks at direct children only and returns the first match in list order. If tags repeat, which
// child that is can change after a sort.
CCNode* CCNode::getChildByTag(int aTag) {
    if (m_pChildren) {
        CCObject* child;
        CCARRAY_FOREACH(m_pChildren, child) {
            CCNode* node = static_cast<CCNode*>(child);
            if (node->m_nTag == aTag) return node;
        }
    }
    return nullptr;
}

// Adds a child that has no parent yet. The list entry, tag, parent and arrival number are all in
// place before any callback, so onEnter can rely on them.
void CCNode::addChild(CCNode* child, int zOrder, int tag) {
    CCAssert(child != nullptr, "Argument must be non-nil");
    CCAssert(child->m_pParent == nullptr, "child already added. It can't be added again");
    CCAssert(child != this, "a node can't be its own child");

    if (!m_pChildren) childrenAlloc();
    insertChild(child, zOrder);
    child->m_nTag = tag;
    child->setParent(this);
    child->setOrderOfArrival(ccnode_detail::g_globalOrderOfArrival++);

    // A parent already on stage brings the child up to date at once, with no transition to wait
    // for. Otherwise the child enters later, when this node's onEnter walks the list.
    if (m_bRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void CCNode::addChild(CCNode* child, int zOrder) {
    CCAssert(child != nullptr, "Argument must be non-nil");
    // The assertion above comes first because the child's own tag is read here.
    addChild(child, zOrder, child->m_nTag);
}

void CCNode::addChild(CCNode* child) {
    CCAssert(child != nullptr, "Argument must be non-nil");
    addChild(child, child->m_nZOrder, child->m_nTag);
}

void CCNode::insertChild(CCNode* child, int z) {
    // The child is appended wherever its z belongs; the flag makes the next sortAllChildren put it
    // in place.
    m_bReorderChildDirty = true;
    m_pChildren->addObject(child);
    child->_setZOrder(z);
}

void CCNode::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void CCNode::removeFromParentAndCleanup(bool cleanup) {
    if (m_pParent) m_pParent->removeChild(this, cleanup);
}

void CCNode::removeChild(CCNode* child) {
    removeChild(child, true);
}

void CCNode::removeChild(CCNode* child, bool cleanup) {
    if (!m_pChildren || !child) return;
    // A child already let go by removeAllChildren (still listed until it ends) is not detached twice.
    if (child->m_pParent == this && m_pChildren->containsObject(child)) detachChild(child, cleanup);
}

// Takes out one child at most, even if several share the tag, and logs a message if none has it.
void CCNode::removeChildByTag(int tag) {
    removeChildByTag(tag, true);
}

void CCNode::removeChildByTag(int tag, bool cleanup) {
    CCNode* child = getChildByTag(tag);
    if (!child)
        CCLog("removeChildByTag(tag = %d): child not found!", tag);
    else
        removeChild(child, cleanup);
}

void CCNode::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

// Children stay in the list during the walk and the list is emptied once at the end. Clearing a
// child's parent marks it as done, so a callback that removes a sibling early makes the walk skip
// that sibling, and its exit calls don't run twice.
void CCNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (!m_pChildren || m_pChildren->count() == 0) return;
    ccnode_detail::forEachChild(m_pChildren, [this, cleanup](CCNode* child) {
        if (child->m_pParent != this) return;
        if (m_bRunning) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    });
    m_pChildren->removeAllObjects();
}

void CCNode::detachChild(CCNode* child, bool doCleanup) {
    // Held so that an exit callback that drops the last other reference can't free it under us.
    child->retain();
    if (m_bRunning) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    // The exit and cleanup callbacks may already have removed the child or moved it to another
    // parent. Checking again keeps this call from undoing that.
    if (child->m_pParent == this) {
        child->setParent(nullptr);
        if (m_pChildren) m_pChildren->removeObject(child);
    }
    child->release();
}

// Gives the child a fresh arrival number, so it lands after siblings of equal z. If A and B have z
// 0 and arrivals 1 and 2, reordering A to 0 gives it 3, and the sorted order becomes B, A.
void CCNode::reorderChild(CCNode* child, int zOrder) {
    CCAssert(child != nullptr, "Child must be non-nil");
    m_bReorderChildDirty = true;
    child->setOrderOfArrival(ccnode_detail::g_globalOrderOfArrival++);
    child->_setZOrder(zOrder);
}

void CCNode::sortAllChildren() {
    if (!m_bReorderChildDirty) return;
    if (m_pChildren) {
        // Sorts the array's own storage in place. Pointers only change position, so reference
        // counts stay right.
        std::vector<CCObject*>& items = m_pChildren->items();
        std::stable_sort(items.begin(), items.end(), ccnode_detail::nodeComesBefore);
    }
    m_bReorderChildDirty = false;
}

// ---- lifecycle ----

bool CCNode::isRunning() {
    return m_bRunning;
}

// Children enter before m_bRunning is set. A child added by one of these callbacks is therefore
// not entered by addChild, but the walk reaches it at the end of the list, so it enters once.
void CCNode::onEnter() {
    ccnode_detail::forEachChild(m_pChildren, [](CCNode* child) { child->onEnter(); });
    resumeSchedulerAndActions();
    m_bRunning = true;
}

void CCNode::onEnterTransitionDidFinish() {
    ccnode_detail::forEachChild(m_pChildren, [](CCNode* child) { child->onEnterTransitionDidFinish(); });
}

void CCNode::onExitTransitionDidStart() {
    ccnode_detail::forEachChild(m_pChildren, [](CCNode* child) { child->onExitTransitionDidStart(); });
}

// The reverse order of onEnter: the node pauses its timers and actions and stops counting as
// running before its children exit.
void CCNode::onExit() {
    pauseSchedulerAndActions();
    m_bRunning = false;
    ccnode_detail::forEachChild(m_pChildren, [](CCNode* child) { child->onExit(); });
}

// Drops the actions and timers of the whole subtree. Unlike the pause in onExit, this can't be
// resumed, so a node that is to return to the stage with them intact must be removed with cleanup
// false.
void CCNode::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    ccnode_detail::forEachChild(m_pChildren, [](CCNode* child) { child->cleanup(); });
}

// ---- drawing ----

void CCNode::draw() {}

void CCNode::drawDebugBorder() {
    // The content rectangle in magenta, then a green cross at the node's origin.
    ccDrawColor4B(0x7FFF00FF);
    ccDrawRect(CCPoint(0, 0), CCPoint(m_obContentSize.width, m_obContentSize.height));
    ccDrawColor4B(0xFF00FF00);
    const ccVertex2F cross[4] = {{-8, 0}, {8, 0}, {0, -8}, {0, 8}};
    ccDrawLines(cross, 2);
}

// Multiplies the node's matrix onto the current GL matrix, so the caller must save that matrix
// first, as visit does with push and pop.
void CCNode::transform() {
    kmMat4 transform4x4;
    CCAffineTransform tmpAffine = nodeToParentTransform();
    CGAffineToGL(&tmpAffine, transform4x4.mat);
    // Element 14 is the z translation in GL's column order; the 2D matrix has no z of its own.
    transform4x4.mat[14] = m_fVertexZ;
    kmGLMultMatrix(&transform4x4);

    // The camera looks at the node's anchor point.
    if (m_pCamera && m_pCamera->isDirty()) {
        // The origin moves to the anchor, the camera is applied there, and the origin moves back.
        // With a zero anchor both moves are skipped.
        bool translate = m_obAnchorPointInPoints.x != 0.0f || m_obAnchorPointInPoints.y != 0.0f;
        if (translate) kmGLTranslatef(m_obAnchorPointInPoints.x, m_obAnchorPointInPoints.y, 0);
        m_pCamera->locate();
        if (translate) kmGLTranslatef(-m_obAnchorPointInPoints.x, -m_obAnchorPointInPoints.y, 0);
    }
}

// Created on first use. The creation reference belongs to the node and is released in its
// destructor, so callers must not release it.
CCCamera* CCNode::getCamera() {
    if (!m_pCamera) m_pCamera = new CCCamera();
    return m_pCamera;
}

CCGLProgram* CCNode::getShaderProgram() {
    return m_pShaderProgram;
}

void CCNode::setShaderProgram(CCGLProgram* pShaderProgram) {
    CC_SAFE_RETAIN(pShaderProgram);
    CC_SAFE_RELEASE(m_pShaderProgram);
    m_pShaderProgram = pShaderProgram;
}

// Recurses to the root before multiplying, so matrices are applied from the outermost ancestor
// inwards. This node's own transform is left out and must be applied separately.
void CCNode::transformAncestors() {
    if (m_pParent) {
        m_pParent->transformAncestors();
        m_pParent->transform();
    }
}

// An invisible node hides its whole subtree, since children are reached only from here. The push
// and pop keep this node's matrix from leaking into its siblings.
void CCNode::visit() {
    if (!m_bVisible) return;
    kmGLPushMatrix();
    transform();
    visitChildrenAndDraw();
    kmGLPopMatrix();
}

void CCNode::visitChildrenAndDraw() {
    if (m_pChildren && m_pChildren->count() > 0) {
        sortAllChildren();
        // Held, so a child's draw or visit that changes the tree can't free what we still walk.
        // A few children are held on the stack: every frame visits most nodes.
        const std::vector<CCObject*>& items = m_pChildren->items();
        // The count is fixed before any child is visited: one added during the walk waits for the
        // next visit, while one removed is still visited this time. Up to eight children use the
        // stack array, and a ninth switches to the vector.
        const size_t count = items.size();
        CCObject* few[8];
        std::vector<CCObject*> many;
        CCObject** snapshot = few;
        if (count > sizeof(few) / sizeof(few[0])) {
            many = items;
            snapshot = many.data();
        } else {
            std::copy(items.begin(), items.end(), few);
        }
        for (size_t k = 0; k < count; ++k) snapshot[k]->retain();
        size_t i = 0;
        for (; i < count; ++i) {
            CCNode* child = static_cast<CCNode*>(snapshot[i]);
            // The list is sorted, so the first child with z 0 or more ends the part drawn behind
            // the node. With z values -1, 0 and 3 the order is -1, the node, 0, 3.
            if (child->m_nZOrder >= 0) break;
            child->visit();
        }
        draw();
        if (m_bDebugBorder) drawDebugBorder();
        for (; i < count; ++i) static_cast<CCNode*>(snapshot[i])->visit();
        for (size_t k = 0; k < count; ++k) snapshot[k]->release();
    } else {
        draw();
        if (m_bDebugBorder) drawDebugBorder();
    }
}

// The result is in the parent's space and is the upright rectangle around the transformed content:
// 100 x 50 turned by 90 degrees gives 50 x 100. Children that reach beyond the content size are
// not counted.
CCRect CCNode::boundingBox() {
    CCRect rect(0, 0, m_obContentSize.width, m_obContentSize.height);
    return CCRectApplyAffineTransform(rect, nodeToParentTransform());
}

// ---- actions ----

void CCNode::setActionManager(CCActionManager* actionManager) {
    if (actionManager != m_pActionManager) {
        // Actions live in the old manager, so they are stopped before the switch; afterwards this
        // node could no longer reach them. setScheduler does the same with timers.
        stopAllActions();
        CC_SAFE_RETAIN(actionManager);
        CC_SAFE_RELEASE(m_pActionManager);
        m_pActionManager = actionManager;
    }
}

CCActionManager* CCNode::getActionManager() {
    return m_pActionManager;
}

// On a node that is not running the action is added paused, and onEnter resumes it. The action is
// returned in either case, so calls can be chained.
CCAction* CCNode::runAction(CCAction* action) {
    CCAssert(action != nullptr, "Argument must be non-nil");
    if (m_pActionManager) m_pActionManager->addAction(action, this, !m_bRunning);
    return action;
}

void CCNode::stopAllActions() {
    if (m_pActionManager) m_pActionManager->removeAllActionsFromTarget(this);
}

void CCNode::stopAction(CCAction* action) {
    if (m_pActionManager) m_pActionManager->removeAction(action);
}

void CCNode::stopActionByTag(int tag) {
    if (m_pActionManager) m_pActionManager->removeActionByTag(tag, this);
}

CCAction* CCNode::getActionByTag(int tag) {
    return m_pActionManager ? m_pActionManager->getActionByTag(tag, this) : nullptr;
}

unsigned int CCNode::numberOfRunningActions() {
    return m_pActionManager ? m_pActionManager->numberOfRunningActionsInTarget(this) : 0;
}

// ---- scheduling ----

void CCNode::setScheduler(CCScheduler* scheduler) {
    if (scheduler != m_pScheduler) {
        unscheduleAllSelectors();
        CC_SAFE_RETAIN(scheduler);
        CC_SAFE_RELEASE(m_pScheduler);
        m_pScheduler = scheduler;
    }
}

CCScheduler* CCNode::getScheduler() {
    return m_pScheduler;
}

void CCNode::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void CCNode::scheduleUpdateWithPriority(int priority) {
    if (m_pScheduler) m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

void CCNode::unscheduleUpdate() {
    if (m_pScheduler) m_pScheduler->unscheduleUpdateForTarget(this);
}

void CCNode::schedule(SEL_SCHEDULE selector) {
    schedule(selector, 0.0f, kCCRepeatForever, 0.0f);
}

void CCNode::schedule(SEL_SCHEDULE selector, float interval) {
    schedule(selector, interval, kCCRepeatForever, 0.0f);
}

// The other schedule overloads end up here. An interval of 0 means every frame, and a node that is
// not running gets its timer paused until onEnter.
void CCNode::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    CCAssert(selector != nullptr, "Argument must be non-nil");
    CCAssert(interval >= 0, "Argument must be positive");
    if (m_pScheduler) m_pScheduler->scheduleSelector(selector, this, interval, repeat, delay, !m_bRunning);
}

void CCNode::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    // The repeat value counts runs after the first, so 0 gives a single call.
    schedule(selector, 0.0f, 0, delay);
}

void CCNode::unschedule(SEL_SCHEDULE selector) {
    if (selector == nullptr || !m_pScheduler) return;
    m_pScheduler->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors() {
    if (m_pScheduler) m_pScheduler->unscheduleAllSelectorsForTarget(this);
}

void CCNode::resumeSchedulerAndActions() {
    if (m_pScheduler) m_pScheduler->resumeTarget(this);
    if (m_pActionManager) m_pActionManager->resumeTarget(this);
}

void CCNode::pauseSchedulerAndActions() {
    if (m_pScheduler) m_pScheduler->pauseTarget(this);
    if (m_pActionManager) m_pActionManager->pauseTarget(this);
}

void CCNode::update(float delta) {
    CC_UNUSED_PARAM(delta);
}

// ---- transforms ----

CCAffineTransform CCNode::nodeToParentTransform() {
    if (m_bTransformDirty) {
        float x = m_obPosition.x;
        float y = m_obPosition.y;
        // Ignoring the anchor puts the node's corner, not its anchor, at the position.
        if (m_bIgnoreAnchorPointForPosition) {
            x += m_obAnchorPointInPoints.x;
            y += m_obAnchorPointInPoints.y;
        }

        float cx = 1, sx = 0, cy = 1, sy = 0;
        if (m_fRotationX != 0.0f || m_fRotationY != 0.0f) {
            // Rotation is clockwise in degrees.
            float radiansX = -CC_DEGREES_TO_RADIANS(m_fRotationX);
            float radiansY = -CC_DEGREES_TO_RADIANS(m_fRotationY);
            cx = cosf(radiansX);
            sx = sinf(radiansX);
            cy = cosf(radiansY);
            sy = sinf(radiansY);
        }

        bool needsSkewMatrix = (m_fSkewX != 0.0f || m_fSkewY != 0.0f);
        const CCPoint& ap = m_obAnchorPointInPoints;
        bool hasAnchor = !ap.equals(CCPointZero);

        // Without skew the anchor offset folds into the translation.
        if (!needsSkewMatrix && hasAnchor) {
            // The anchor offset is scaled and rotated, then subtracted, so that the anchor lands
            // on the position. With position (200, 100), anchor point (50, 25), scale 2 and no
            // rotation, the translation is 200 - 100 = 100 and 100 - 50 = 50.
            x += cy * -ap.x * m_fScaleX + -sx * -ap.y * m_fScaleY;
            y += sy * -ap.x * m_fScaleX + cx * -ap.y * m_fScaleY;
        }

        m_sTransform =
            CCAffineTransformMake(cy * m_fScaleX, sy * m_fScaleX, -sx * m_fScaleY, cx * m_fScaleY, x, y);

        if (needsSkewMatrix) {
            CCAffineTransform skewMatrix =
                CCAffineTransformMake(1.0f, tanf(CC_DEGREES_TO_RADIANS(m_fSkewY)),
                                      tanf(CC_DEGREES_TO_RADIANS(m_fSkewX)), 1.0f, 0.0f, 0.0f);
            // The skew comes first in the product so that it acts before scale and rotation: a
            // skewX of 45 degrees takes (0, 10) to (10, 10). The anchor shift must act before the
            // skew, so here it is added as a separate step.
            m_sTransform = CCAffineTransformConcat(skewMatrix, m_sTransform);
            if (hasAnchor) m_sTransform = CCAffineTransformTranslate(m_sTransform, -ap.x, -ap.y);
        }
        m_bTransformDirty = false;
    }
    return m_sTransform;
}

CCAffineTransform CCNode::parentToNodeTransform() {
    if (m_bInverseDirty) {
        m_sInverse = CCAffineTransformInvert(nodeToParentTransform());
        m_bInverseDirty = false;
    }
    return m_sInverse;
}

// Walks up to the root, adding each ancestor's matrix after the ones below it. A node at (10, 0)
// in a root at (100, 50) has its origin at (110, 50). The result isn't cached, since a change in
// an ancestor doesn't mark its descendants.
CCAffineTransform CCNode::nodeToWorldTransform() {
    CCAffineTransform t = nodeToParentTransform();
    for (CCNode* p = m_pParent; p != nullptr; p = p->getParent())
        t = CCAffineTransformConcat(t, p->nodeToParentTransform());
    return t;
}

CCAffineTransform CCNode::worldToNodeTransform() {
    return CCAffineTransformInvert(nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpace(const CCPoint& worldPoint) {
    return CCPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CCPoint CCNode::convertToWorldSpace(const CCPoint& nodePoint) {
    return CCPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

// Measures from the anchor instead of the corner: with anchor point (50, 25), a world point that
// falls on the anchor gives (0, 0).
CCPoint CCNode::convertToNodeSpaceAR(const CCPoint& worldPoint) {
    return convertToNodeSpace(worldPoint) - m_obAnchorPointInPoints;
}

CCPoint CCNode::convertToWorldSpaceAR(const CCPoint& nodePoint) {
    return convertToWorldSpace(nodePoint + m_obAnchorPointInPoints);
}

}  // namespace cocos2d

// ---- the game's touch dispatch ----

namespace cocos2d {

namespace ccnode_touch_detail {
// A child takes part in a walk only while visible and flagged as a child.
bool participates(CCNode* child) {
    return child->isVisible() && (child->getTouchFlags() & kCCNodeTouchChild) != 0;
}
CCPoint toChildSpace(CCNode* child, const CCPoint& point) {
    return CCPointApplyAffineTransform(point, child->parentToNodeTransform());
}
}  // namespace ccnode_touch_detail

// The default answer to a touch: non-zero, meaning handled, if the node is flagged for this kind
// of event. Point and touch are not looked at.
unsigned int CCNode::rnOnNativeTouchEvent(const CCPoint& point, unsigned int code, CCTouch* touch) {
    return m_uTouchFlags & code;
}

// Finds the deepest matching node under the point without calling any touch handler. The point is
// in this node's space, as are the children's bounding boxes, so the box is tested before the
// point is converted for the child.
CCNode* CCNode::rnGetChildNodeFromPoint(const CCPoint& point, unsigned int mask) {
    using namespace ccnode_touch_detail;
    if ((m_uTouchFlags & kCCNodeTouchPassOn) && m_pChildren && m_pChildren->count() > 0) {
        // Topmost first; a handler may edit the tree, so walk a held copy.
        CCArray* children = CCArray::createWithArray(m_pChildren);
        for (int i = static_cast<int>(children->count()) - 1; i >= 0; --i) {
            CCNode* child = static_cast<CCNode*>(children->objectAtIndex(i));
            if (!participates(child) || (child->getTouchFlags() & mask) == 0) continue;
            if (!child->boundingBox().containsPoint(point)) continue;
            if (CCNode* found = child->rnGetChildNodeFromPoint(toChildSpace(child, point), mask)) return found;
        }
    }
    // The constant clears bits 28 to 30, so a mask with only those bits can steer the search into
    // children but can't select this node itself.
    return (mask & m_uTouchFlags & 0x8FFFFFFFu) ? this : nullptr;
}

// Offers an event to this node and its subtree and returns the node that handled it, or null. The
// method decides whether the node is asked before its children or after; the first non-zero answer
// ends the walk.
CCNode* CCNode::rnDisptchTouchEvent(const CCPoint& point, unsigned int code, CCTouch* touch,
                                    rnDisptchTouchMethod method) {
    using namespace ccnode_touch_detail;
    // Held for the walk: a handler may remove this node from its parent.
    CCNode* self = this;
    self->retain();
    CCNode* result = nullptr;
    // A child that doesn't want the event itself is still entered if it passes events on, because
    // a node below it may want it.
    const unsigned int childMask = code | kCCNodeTouchPassOn;
    // Events with a bit of kCCTouchEventKeys skip the box test when children go first, so they
    // reach children wherever the point is. The node-first order tests the box in either case.
    const bool hitTest = (code & kCCTouchEventKeys) == 0;

    auto walkChildren = [&](bool testBox) -> CCNode* {
        if (!(m_uTouchFlags & kCCNodeTouchPassOn) || !m_pChildren || m_pChildren->count() == 0) return nullptr;
        CCArray* children = CCArray::createWithArray(m_pChildren);
        for (int i = static_cast<int>(children->count()) - 1; i >= 0; --i) {
            CCNode* child = static_cast<CCNode*>(children->objectAtIndex(i));
            if (!participates(child) || (child->getTouchFlags() & childMask) == 0) continue;
            if (testBox && !child->boundingBox().containsPoint(point)) continue;
            if (CCNode* n = child->rnDisptchTouchEvent(toChildSpace(child, point), code, touch, method)) return n;
        }
        return nullptr;
    };

    if (method == rnDisptchNodeFirst) {
        if ((m_uTouchFlags & code) && rnOnNativeTouchEvent(point, code, touch) != 0)
            result = this;
        else
            result = walkChildren(true);
    } else {
        result = walkChildren(hitTest);
        if (!result && (m_uTouchFlags & code) && rnOnNativeTouchEvent(point, code, touch) != 0) result = this;
    }
    // Balances the retain above, but later: the result may be this very node, and a handler may
    // have dropped its last other reference, so the caller can still use it until the pool is
    // cleared.
    self->autorelease();
    return result;
}

}  // namespace cocos2d
