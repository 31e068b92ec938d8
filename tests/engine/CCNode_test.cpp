/*
 * Checks CCNode through its public calls: the child list and z-order, visiting and drawing, the
 * transforms between node, parent and world, and the way entering, leaving and cleaning up steer
 * actions and selectors. RecNode and its subclasses append a line to the shared g_events for
 * lifecycle calls and draws, and the tests compare that log with the sequence they expect. The
 * NodeTest fixture clears the log and installs a stepped clock first, then purges the engine
 * afterwards. Scheduled work advances when a test updates a scheduler by hand, so the exact number
 * of steps matters. Nodes from create() and make() belong to the autorelease pool, while those
 * from new must be released by the test.
 */
#include "cocos2d/CCNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionManager.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScheduler.h"

using namespace cocos2d;

namespace ccnode_test {

// One log for all nodes, so it also records the order between parent and child. Tests with several
// phases clear it in between to compare just the newest calls.
std::vector<std::string> g_events;

// Logs its lifecycle calls and draws, and counts its selectors.
class RecNode : public CCNode {
public:
    explicit RecNode(const std::string& name) : m_name(name) {}
    // The pool owns the returned node until it is popped, so a test can go on using the pointer
    // after a parent has let the node go.
    static RecNode* make(const std::string& name) {
        RecNode* n = new RecNode(name);
        n->autorelease();
        return n;
    }
    void onEnter() override {
        // Logged before the base call, because the base call enters the children. The other way
        // round, a child's line would come before its parent's.
        g_events.push_back("enter " + m_name);
        CCNode::onEnter();
    }
    void onExit() override {
        g_events.push_back("exit " + m_name);
        CCNode::onExit();
    }
    void cleanup() override {
        // As in onEnter, the line is written before the base call, so a parent is logged ahead of
        // its children.
        g_events.push_back("cleanup " + m_name);
        CCNode::cleanup();
    }
    void draw() override { g_events.push_back("draw " + m_name); }
    void update(float dt) override {
        // Tests use the count to tell missed steps from delivered ones, and lastDt to check that
        // the step length is handed through unchanged.
        ++updates;
        lastDt = dt;
    }
    void tick(float dt) { ++ticks; }

    std::string m_name;
    int updates = 0;
    int ticks = 0;
    // No step has a negative length, so -1 means update() has not run yet.
    float lastDt = -1;
};

// Adds a new child to its parent during its own onEnter.
class SpawningNode : public RecNode {
public:
    SpawningNode() : RecNode("spawner") {}
    void onEnter() override {
        RecNode::onEnter();
        // Without this check, entering a second time would add another node and lose the pointer
        // to the first.
        if (!spawned) {
            spawned = RecNode::make("spawned");
            // The parent is in the middle of entering its children here, so its child list grows
            // during that walk. The node needs a parent before it is entered, since getParent() is
            // used unchecked.
            getParent()->addChild(spawned);
        }
    }
    RecNode* spawned = nullptr;
};

// Gives the children in the order they are stored, so call sortAllChildren() first if z-order
// matters. The cast is unchecked: each child must be a RecNode.
std::vector<std::string> childNames(CCNode* parent) {
    std::vector<std::string> names;
    CCObject* o;
    CCARRAY_FOREACH(parent->getChildren(), o) {
        names.push_back(static_cast<RecNode*>(o)->m_name);
    }
    return names;
}

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::useSteppedClock();
        g_events.clear();
    }
    void TearDown() override {
        // The engine is torn down while the stepped clock is still installed; the clock is put
        // back last.
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }
    // One scheduler step, as the director's frame does it.
    void step(float dt) { CCDirector::sharedDirector()->getScheduler()->update(dt); }
};

TEST_F(NodeTest, NewNodeDefaults) {
    CCNode* n = CCNode::create();
    EXPECT_EQ(n->getTag(), kCCNodeTagInvalid);
    EXPECT_EQ(n->getZOrder(), 0);
    EXPECT_EQ(n->getParent(), nullptr);
    EXPECT_EQ(n->getChildren(), nullptr);  // made on the first child
    EXPECT_EQ(n->getChildrenCount(), 0u);
    EXPECT_TRUE(n->isVisible());
    EXPECT_FALSE(n->isRunning());
    EXPECT_FALSE(n->isIgnoreAnchorPointForPosition());
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 1.0f);
    EXPECT_TRUE(n->getAnchorPoint().equals(CCPointZero));
    EXPECT_EQ(n->getTouchFlags(), 0u);
    EXPECT_EQ(n->getScheduler(), CCDirector::sharedDirector()->getScheduler());
    EXPECT_EQ(n->getActionManager(), CCDirector::sharedDirector()->getActionManager());

    // Several high and low bits at once, to show that the flags are stored whole and not masked.
    n->setTouchFlags(0x60000E0Du);
    EXPECT_EQ(n->getTouchFlags(), 0x60000E0Du);
}

TEST_F(NodeTest, AddFindAndRemoveChildren) {
    CCNode* parent = CCNode::create();
    CCNode* a = CCNode::create();
    CCNode* b = CCNode::create();
    CCNode* c = CCNode::create();
    c->setTag(9);
    c->setZOrder(4);

    // The three forms of addChild differ in what they overwrite: the short one leaves z and tag
    // alone, the second sets z, and the third sets both.
    parent->addChild(a);
    parent->addChild(b, 3);
    parent->addChild(c);  // keeps its own tag and z
    EXPECT_EQ(a->getParent(), parent);
    EXPECT_EQ(b->getZOrder(), 3);
    EXPECT_EQ(c->getZOrder(), 4);
    EXPECT_EQ(parent->getChildByTag(9), c);
    EXPECT_EQ(parent->getChildrenCount(), 3u);

    CCNode* d = CCNode::create();
    // The node still has its default tag and z of 0, so both values read back below must come from
    // this call.
    parent->addChild(d, -1, 7);
    EXPECT_EQ(d->getTag(), 7);
    EXPECT_EQ(d->getZOrder(), -1);
    EXPECT_EQ(parent->getChildByTag(7), d);
    EXPECT_EQ(parent->getChildByTag(12345), nullptr);

    parent->removeChildByTag(7);
    EXPECT_EQ(d->getParent(), nullptr);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    parent->removeChildByTag(7);  // not there: logged, nothing else

    // The removed node can still be asked for its parent because the autorelease pool holds a
    // reference to it.
    b->removeFromParent();
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    b->removeFromParentAndCleanup(true);  // no parent: nothing

    CCNode* stranger = CCNode::create();
    // Neither a node without this parent nor a null pointer may change the list, so the count
    // stays at 2.
    parent->removeChild(stranger, true);  // not a child: nothing
    parent->removeChild(nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 2u);

    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(c->getParent(), nullptr);
}

TEST_F(NodeTest, ChildKeptAliveByParentOnly) {
    uint32_t before = s_globalNumberOfNode.load();
    // Made with new, so the pool has no claim on it and popping the pool cannot free it.
    CCNode* parent = new CCNode();
    CCNode* kept = CCNode::create();
    CCNode::create();  // dropped
    parent->addChild(kept);
    // Three more nodes than before: the parent, the kept child and the dropped one.
    EXPECT_EQ(s_globalNumberOfNode.load(), before + 3);

    // Popping takes away the pool's references. The dropped node had no other and is freed; the
    // kept one goes from 2 references to 1, the parent's.
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(s_globalNumberOfNode.load(), before + 2);
    EXPECT_EQ(kept->retainCount(), 1u);

    // This was the last reference to the parent. Its destruction releases the child too, which
    // brings the count back to where it began.
    parent->release();
    EXPECT_EQ(s_globalNumberOfNode.load(), before);
}

TEST_F(NodeTest, DestroyedParentLeavesChildrenParentless) {
    CCNode* parent = new CCNode();
    // The test holds its own reference, so the child outlives the parent and can be examined
    // afterwards.
    CCNode* child = new CCNode();
    parent->addChild(child);
    parent->release();
    // The back pointer has to be cleared when the parent dies, or the surviving child would point
    // at freed memory.
    EXPECT_EQ(child->getParent(), nullptr);
    child->release();
}

TEST_F(NodeTest, AddingChildTwiceAborts) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    CCNode* p1 = CCNode::create();
    CCNode* p2 = CCNode::create();
    CCNode* child = CCNode::create();
    p1->addChild(child);
    // The statement runs in a child process, so the abort ends that process and the test carries
    // on with its own nodes unchanged.
    EXPECT_DEATH(p2->addChild(child), "already added");
    EXPECT_DEATH(p2->addChild(nullptr, 0, 0), "non-nil");
}

// ---- z-order ----

struct OrderCase {
    const char* name;
    std::vector<std::pair<std::string, int>> adds;  // child name, z
    std::vector<std::string> expected;
};

// Pairs the fixture with a table of cases, so each row runs as a test with a fresh engine and an
// empty log.
class NodeOrderTest : public NodeTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(NodeOrderTest, SortsByZThenArrival) {
    const OrderCase& c = GetParam();
    CCNode* parent = CCNode::create();
    for (const auto& add : c.adds) parent->addChild(RecNode::make(add.first), add.second);
    // The stored array is read directly afterwards, without a visit, so the sort has to be asked
    // for here.
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), c.expected);
}

// In MixedGroups, e at -5 comes first, then b and d at 0, then a, c and f at 1. Inside a group the
// order is that of adding, so the sort must not shuffle equal z values.
INSTANTIATE_TEST_SUITE_P(
    Orders, NodeOrderTest,
    ::testing::Values(
        OrderCase{"EqualZKeepsArrival", {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, {"a", "b", "c", "d"}},
        OrderCase{"ZFirst", {{"a", 2}, {"b", -1}, {"c", 0}, {"d", 1}}, {"b", "c", "d", "a"}},
        OrderCase{"MixedGroups",
                  {{"a", 1}, {"b", 0}, {"c", 1}, {"d", 0}, {"e", -5}, {"f", 1}},
                  {"e", "b", "d", "a", "c", "f"}},
        OrderCase{"NegativeOnly", {{"a", -1}, {"b", -2}, {"c", -1}}, {"b", "a", "c"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST_F(NodeTest, ReorderMovesToEndOfItsZGroup) {
    CCNode* parent = CCNode::create();
    RecNode* a = RecNode::make("a");
    RecNode* b = RecNode::make("b");
    RecNode* c = RecNode::make("c");
    RecNode* d = RecNode::make("d");
    parent->addChild(a, 0);
    parent->addChild(b, 0);
    parent->addChild(c, 0);
    parent->addChild(d, 1);
    // The z value stays 0, yet the call gives a new arrival number, so a moves behind b and c but
    // stays ahead of d at z 1.
    parent->reorderChild(a, 0);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "c", "a", "d"}));

    // setZOrder goes through the parent the same way.
    b->setZOrder(1);
    // b joins the z 1 group as the latest arrival and therefore lands after d, which was there
    // already.
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"c", "a", "d", "b"}));
    EXPECT_EQ(b->getZOrder(), 1);

    c->setZOrder(-3);
    parent->sortAllChildren();
    // c was already first, so moving it to -3 leaves the list as it was.
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"c", "a", "d", "b"}));
    // a was reordered before b was, so its arrival number is the smaller one.
    EXPECT_LT(a->getOrderOfArrival(), b->getOrderOfArrival());
}

TEST_F(NodeTest, VisitDrawsNegativeZBeforeSelfAndSkipsInvisible) {
    RecNode* root = RecNode::make("root");
    RecNode* back = RecNode::make("back");
    RecNode* front = RecNode::make("front");
    RecNode* hidden = RecNode::make("hidden");
    RecNode* grandchild = RecNode::make("grandchild");
    // Added with the higher z first and never sorted by the test, so the visit itself must put the
    // children in order.
    root->addChild(front, 1);
    root->addChild(back, -1);
    root->addChild(hidden, 0);
    // The grandchild is visible itself, but must not be drawn because its parent is hidden.
    hidden->addChild(grandchild);
    hidden->setVisible(false);
    root->visit();
    EXPECT_EQ(g_events, (std::vector<std::string>{"draw back", "draw root", "draw front"}));

    g_events.clear();
    root->setVisible(false);
    root->visit();
    EXPECT_TRUE(g_events.empty());
}

// ---- transforms ----

// Clears its parent's children while drawn, and puts a new one in.
class ClearingNode : public RecNode {
public:
    explicit ClearingNode(const std::string& name) : RecNode(name) {}
    void draw() override {
        RecNode::draw();
        // Fetched before the removal, since this node is one of the children removed and has no
        // parent afterwards.
        CCNode* parent = getParent();
        // This drops the parent's reference to the node whose draw() is running. The visit has to
        // hold references of its own, or the rest of this method would run on a freed object.
        parent->removeAllChildrenWithCleanup(false);
        RecNode* added = new RecNode("added");
        parent->addChild(added);
        added->release();
    }
};

// Children that a child's draw takes away are still drawn once in that
// visit, not freed under it, whether the parent has few children or many;
// the one put in waits for the next visit.
TEST_F(NodeTest, VisitDrawsChildrenThatADrawTakesAway) {
    // A short and a longer child list, because the visit must keep its children alive whatever
    // their number.
    for (int count : {3, 12}) {
        g_events.clear();
        CCNode* root = RecNode::make("root");
        std::vector<std::string> expected = {"draw root"};
        for (int i = 0; i < count; ++i) {
            const std::string name = "c" + std::to_string(i);
            // The second child does the clearing, so one sibling is already drawn and at least one
            // is still to come. With 3 children the log must read root, c0, c1, c2.
            RecNode* child = i == 1 ? new ClearingNode(name) : new RecNode(name);
            // The z values run from 0 up, so the root draws before all of its children and the
            // children follow in index order.
            root->addChild(child, i);
            child->release();  // the parent holds the only reference
            expected.push_back("draw " + name);
        }
        root->visit();
        EXPECT_EQ(g_events, expected) << count << " children";
        EXPECT_EQ(childNames(root), std::vector<std::string>{"added"}) << count << " children";
    }
}

// One placement of a node with its expected results: the bounding box in the parent's space, and
// one point given in both spaces so the transform can be checked in each direction.
struct TransformCase {
    const char* name;
    CCPoint position;
    CCPoint anchor;
    CCSize size;
    float scaleX, scaleY;
    float rotation;
    float skewX;
    bool ignoreAnchor;
    CCRect expectedBox;
    CCPoint local;     // a point in the node
    CCPoint inParent;  // where it lands in the parent
};

class NodeTransformTest : public NodeTest, public ::testing::WithParamInterface<TransformCase> {};

// Compares with a tolerance because rotation and skew go through floating point trigonometry and
// rarely give exact values.
void expectPointNear(const CCPoint& actual, const CCPoint& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

TEST_P(NodeTransformTest, BoundingBoxAndSpaces) {
    const TransformCase& c = GetParam();
    CCNode* n = CCNode::create();
    n->setContentSize(c.size);
    n->setAnchorPoint(c.anchor);
    n->setPosition(c.position);
    n->setScaleX(c.scaleX);
    n->setScaleY(c.scaleY);
    n->setRotation(c.rotation);
    n->setSkewX(c.skewX);
    n->ignoreAnchorPointForPosition(c.ignoreAnchor);

    CCRect box = n->boundingBox();
    EXPECT_NEAR(box.origin.x, c.expectedBox.origin.x, 1e-3);
    EXPECT_NEAR(box.origin.y, c.expectedBox.origin.y, 1e-3);
    EXPECT_NEAR(box.size.width, c.expectedBox.size.width, 1e-3);
    EXPECT_NEAR(box.size.height, c.expectedBox.size.height, 1e-3);

    // The same pair of points is used both ways, so a wrong inverse shows up even when the forward
    // transform is right.
    expectPointNear(CCPointApplyAffineTransform(c.local, n->nodeToParentTransform()), c.inParent,
                    "node to parent");
    expectPointNear(CCPointApplyAffineTransform(c.inParent, n->parentToNodeTransform()), c.local,
                    "parent to node");

    // Inside a moved parent the world adds the parent's offset.
    CCNode* parent = CCNode::create();
    // The parent is moved but not scaled or turned, so world coordinates are simply the parent's
    // coordinates plus this offset.
    parent->setPosition(CCPoint(1000, 2000));
    parent->addChild(n);
    CCPoint world = c.inParent + CCPoint(1000, 2000);
    expectPointNear(n->convertToWorldSpace(c.local), world, "to world");
    expectPointNear(n->convertToNodeSpace(world), c.local, "to node");
    // The AR calls measure from the anchor, so the anchor's offset is taken off the local point.
    // For CentredAnchor, (20, 10) less (20, 10) is (0, 0), which must land on (1100, 2050).
    expectPointNear(n->convertToWorldSpaceAR(c.local - n->getAnchorPointInPoints()), world, "to world AR");
    expectPointNear(n->convertToNodeSpaceAR(world), c.local - n->getAnchorPointInPoints(), "to node AR");
}

// ScaledAroundAnchor: (0, 0) lies (-20, -10) from the anchor, doubled (-40, -20), and from (100,
// 50) that gives (60, 30). IgnoredAnchorScaled: the position now places the unscaled corner, so
// the centre is at (120, 60), but scaling still works around the centre and the 80 x 40 box starts
// at (80, 40). RotatedClockwise: positive angles turn clockwise, taking (x, y) to (y, -x), so (40,
// 20) becomes (20, -40). SkewedX: at 45 degrees x grows by y, so (0, 20) becomes (20, 20).
INSTANTIATE_TEST_SUITE_P(
    Geometry, NodeTransformTest,
    ::testing::Values(
        TransformCase{
            "Plain", {100, 50}, {0, 0}, {40, 20}, 1, 1, 0, 0, false, {100, 50, 40, 20}, {0, 0}, {100, 50}},
        TransformCase{"CentredAnchor",
                      {100, 50},
                      {0.5f, 0.5f},
                      {40, 20},
                      1,
                      1,
                      0,
                      0,
                      false,
                      {80, 40, 40, 20},
                      {20, 10},
                      {100, 50}},
        TransformCase{"ScaledAroundAnchor",
                      {100, 50},
                      {0.5f, 0.5f},
                      {40, 20},
                      2,
                      2,
                      0,
                      0,
                      false,
                      {60, 30, 80, 40},
                      {0, 0},
                      {60, 30}},
        TransformCase{"IgnoredAnchor",
                      {100, 50},
                      {0.5f, 0.5f},
                      {40, 20},
                      1,
                      1,
                      0,
                      0,
                      true,
                      {100, 50, 40, 20},
                      {0, 0},
                      {100, 50}},
        TransformCase{"IgnoredAnchorScaled",
                      {100, 50},
                      {0.5f, 0.5f},
                      {40, 20},
                      2,
                      2,
                      0,
                      0,
                      true,
                      {80, 40, 80, 40},
                      {20, 10},
                      {120, 60}},
        TransformCase{"RotatedClockwise",
                      {0, 0},
                      {0, 0},
                      {40, 20},
                      1,
                      1,
                      90,
                      0,
                      false,
                      {0, -40, 20, 40},
                      {40, 20},
                      {20, -40}},
        TransformCase{"RotatedAroundCentre",
                      {50, 50},
                      {0.5f, 0.5f},
                      {40, 20},
                      1,
                      1,
                      90,
                      0,
                      false,
                      {40, 30, 20, 40},
                      {40, 10},
                      {50, 30}},
        TransformCase{
            "Mirrored", {100, 0}, {0.5f, 0}, {40, 60}, -1, 1, 0, 0, false, {80, 0, 40, 60}, {0, 0}, {120, 0}},
        TransformCase{"UnevenScale",
                      {0, 0},
                      {1, 1},
                      {10, 10},
                      3,
                      0.5f,
                      0,
                      0,
                      false,
                      {-30, -5, 30, 5},
                      {10, 10},
                      {0, 0}},
        TransformCase{
            "SkewedX", {0, 0}, {0, 0}, {20, 20}, 1, 1, 0, 45, false, {0, 0, 40, 20}, {0, 20}, {20, 20}},
        TransformCase{"SkewedWithAnchor",
                      {0, 0},
                      {0.5f, 0.5f},
                      {20, 20},
                      1,
                      1,
                      0,
                      45,
                      false,
                      {-20, -10, 40, 20},
                      {10, 20},
                      {10, 10}}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.name); });

TEST_F(NodeTest, NestedTransformsCompose) {
    CCNode* outer = CCNode::create();
    outer->setPosition(CCPoint(100, 100));
    outer->setScale(2);
    CCNode* inner = CCNode::create();
    inner->setPosition(CCPoint(10, 0));
    inner->setRotation(90);
    outer->addChild(inner);
    // (5, 0) in inner: rotated to (0, -5), moved to (10, -5), scaled to (20, -10), moved to (120, 90).
    expectPointNear(inner->convertToWorldSpace(CCPoint(5, 0)), CCPoint(120, 90), "world");
    expectPointNear(inner->convertToNodeSpace(CCPoint(120, 90)), CCPoint(5, 0), "node");

    // A changed ancestor is seen at once.
    outer->setPosition(CCPoint(0, 0));
    // Only the outer offset of (100, 100) is gone, so (120, 90) becomes (20, -10). A stale cached
    // transform would still give the old point.
    expectPointNear(inner->convertToWorldSpace(CCPoint(5, 0)), CCPoint(20, -10), "after move");
}

TEST_F(NodeTest, AnchorInPointsFollowsContentSize) {
    CCNode* n = CCNode::create();
    n->setAnchorPoint(CCPoint(0.25f, 0.5f));
    // The anchor is a fraction of the size, and the size is still zero.
    EXPECT_TRUE(n->getAnchorPointInPoints().equals(CCPointZero));
    n->setContentSize(CCSize(80, 40));
    // A quarter of 80 and half of 40 are both 20. The size changed after the anchor was set, so
    // setContentSize() has to work the points out again.
    EXPECT_TRUE(n->getAnchorPointInPoints().equals(CCPoint(20, 20)));
    n->setScaleX(-2);
    n->setScaleY(2);
    EXPECT_FLOAT_EQ(n->getScale(), -2.0f);  // the x scale when they differ
    float x = 0, y = 0;
    n->setPosition(3, 4);
    n->getPosition(&x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    n->setPositionX(7);
    n->setPositionY(8);
    EXPECT_TRUE(n->getPosition().equals(CCPoint(7, 8)));
}

// ---- lifecycle, actions, selectors ----

TEST_F(NodeTest, EnterAndExitReachTheWholeTree) {
    RecNode* root = RecNode::make("root");
    RecNode* child = RecNode::make("child");
    RecNode* grandchild = RecNode::make("grandchild");
    root->addChild(child);
    child->addChild(grandchild);

    // Called by hand on a node without a scene, which is enough to set the whole subtree running.
    root->onEnter();
    EXPECT_EQ(g_events, (std::vector<std::string>{"enter root", "enter child", "enter grandchild"}));
    EXPECT_TRUE(grandchild->isRunning());

    // Joining a running tree enters the newcomer.
    g_events.clear();
    RecNode* late = RecNode::make("late");
    // The parent is already running, so addChild() itself must enter the new node.
    child->addChild(late);
    EXPECT_EQ(g_events, (std::vector<std::string>{"enter late"}));
    EXPECT_TRUE(late->isRunning());

    g_events.clear();
    root->onExit();
    // Leaving goes parent first, like entering, and late follows grandchild because it was added
    // after it.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"exit root", "exit child", "exit grandchild", "exit late"}));
    EXPECT_FALSE(late->isRunning());
}

TEST_F(NodeTest, ChildAddedDuringEnterIsEnteredOnce) {
    CCNode* root = CCNode::create();
    SpawningNode* spawner = new SpawningNode();
    root->addChild(spawner);
    spawner->release();
    root->onEnter();
    ASSERT_NE(spawner->spawned, nullptr);
    EXPECT_TRUE(spawner->spawned->isRunning());
    // Either addChild() or the root's walk over its children could enter the new node. The test
    // doesn't care which, but both doing so would count 2.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "enter spawned"), 1);
    root->onExit();
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndSelectors) {
    CCNode* root = CCNode::create();
    root->onEnter();
    RecNode* kept = RecNode::make("kept");
    RecNode* cleaned = RecNode::make("cleaned");
    root->addChild(kept);
    root->addChild(cleaned);
    // Both nodes get an action, a timer and an update selector, so the cleanup flag at removal is
    // the only difference between them.
    for (RecNode* n : {kept, cleaned}) {
        n->runAction(CCDelayTime::create(5));
        n->schedule(schedule_selector(RecNode::tick));
        n->scheduleUpdate();
    }
    step(0.1f);  // a new timer's first step only starts its clock
    step(0.1f);
    EXPECT_EQ(cleaned->ticks, 1);
    // An update selector has no such starting step, so it has run in both steps while the timer
    // has fired once.
    EXPECT_EQ(cleaned->updates, 2);

    g_events.clear();
    // Removal takes away the parent's reference; these keep both nodes usable whatever the pool
    // does.
    kept->retain();
    cleaned->retain();
    root->removeChild(kept, false);
    root->removeChild(cleaned, true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"exit kept", "exit cleaned", "cleanup cleaned"}));
    EXPECT_EQ(kept->numberOfRunningActions(), 1u);
    EXPECT_EQ(cleaned->numberOfRunningActions(), 0u);

    // The kept one is only paused: back in a running tree it goes on.
    step(0.1f);
    EXPECT_EQ(kept->ticks, 1);
    EXPECT_EQ(cleaned->ticks, 1);
    root->addChild(kept);
    step(0.1f);
    // The timer kept its state while paused, so it fires on the first step after the return
    // without a new starting step.
    EXPECT_EQ(kept->ticks, 2);
    // Two updates before the removal and one after it; the step taken while the node was out of
    // the tree added none.
    EXPECT_EQ(kept->updates, 3);
    EXPECT_EQ(cleaned->ticks, 1);

    // kept still has its long delay and its selectors, so they are stopped by hand before the
    // references are given up.
    kept->cleanup();
    root->onExit();
    kept->release();
    cleaned->release();
}

TEST_F(NodeTest, ActionsOnANodeThatIsNotRunningWait) {
    CCNode* n = CCNode::create();
    CCAction* action = n->runAction(CCDelayTime::create(0.5f));
    action->setTag(100);
    EXPECT_EQ(n->getActionByTag(100), action);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    // Twice the length of the delay, so the action would have finished had it not been paused.
    step(1.0f);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);  // paused until onEnter

    n->onEnter();
    step(0.0f);  // the first step only starts the clock of the action
    step(1.0f);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    n->runAction(CCDelayTime::create(5))->setTag(200);
    n->runAction(CCDelayTime::create(5));
    // Two delays are running and just one has the tag, so exactly one must remain.
    n->stopActionByTag(200);
    EXPECT_EQ(n->getActionByTag(200), nullptr);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    n->stopAllActions();
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    CCAction* last = n->runAction(CCDelayTime::create(5));
    n->stopAction(last);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    n->onExit();
}

TEST_F(NodeTest, SelectorsFollowPauseAndUnschedule) {
    RecNode* n = RecNode::make("n");
    n->schedule(schedule_selector(RecNode::tick), 0.5f);
    step(1.0f);
    EXPECT_EQ(n->ticks, 0);  // scheduled while not running: paused

    n->onEnter();
    step(0.0f);  // a new timer's first step only starts its clock
    step(0.5f);
    EXPECT_EQ(n->ticks, 1);

    n->pauseSchedulerAndActions();
    step(0.5f);
    // The paused step is not made up later: after resuming, it takes another full 0.5 to reach 2.
    EXPECT_EQ(n->ticks, 1);
    n->resumeSchedulerAndActions();
    step(0.5f);
    EXPECT_EQ(n->ticks, 2);

    n->unschedule(schedule_selector(RecNode::tick));
    step(0.5f);
    EXPECT_EQ(n->ticks, 2);

    n->scheduleOnce(schedule_selector(RecNode::tick), 0.2f);
    // The first step starts the clock, the second covers the 0.2 delay and fires, and the last two
    // show that it does not repeat.
    step(0.1f);
    step(0.2f);
    step(0.2f);
    step(0.2f);
    EXPECT_EQ(n->ticks, 3);

    n->scheduleUpdateWithPriority(5);
    step(0.25f);
    EXPECT_EQ(n->updates, 1);
    EXPECT_FLOAT_EQ(n->lastDt, 0.25f);
    n->unscheduleUpdate();
    step(0.25f);
    EXPECT_EQ(n->updates, 1);

    n->schedule(schedule_selector(RecNode::tick));
    n->scheduleUpdate();
    // Has to remove both kinds, the timer and the update selector, so neither counter moves in the
    // next step.
    n->unscheduleAllSelectors();
    step(0.25f);
    EXPECT_EQ(n->ticks, 3);
    EXPECT_EQ(n->updates, 1);
    n->onExit();
}

TEST_F(NodeTest, OwnSchedulerAndActionManager) {
    RecNode* n = RecNode::make("n");
    n->onEnter();
    CCScheduler* own = new CCScheduler();
    n->schedule(schedule_selector(RecNode::tick));
    n->setScheduler(own);  // what the old one had is dropped
    // Steps the director's scheduler, which the node no longer uses.
    step(0.1f);
    EXPECT_EQ(n->ticks, 0);
    n->schedule(schedule_selector(RecNode::tick));
    own->update(0.1f);
    // The first step on the new scheduler starts the timer's clock and this one fires it, hence a
    // single tick.
    own->update(0.1f);
    EXPECT_EQ(n->ticks, 1);

    CCActionManager* manager = new CCActionManager();
    n->runAction(CCDelayTime::create(1));
    n->setActionManager(manager);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    n->runAction(CCDelayTime::create(1));
    // Asks the new manager directly, to show that the action went there and not to the director's.
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 1u);

    // Takes the node's selector and action out of its own scheduler and manager before the test
    // drops its references to them.
    n->cleanup();
    n->onExit();
    own->release();
    manager->release();
}

// Schedules itself, runs an action and adds a child that does the same, then
// fails: its factory ends it the engine's way.
class FailingNode : public RecNode {
public:
    FailingNode() : RecNode("failing") {}
    static FailingNode* create() {
        FailingNode* n = new FailingNode();
        if (n->init()) {
            n->autorelease();
            return n;
        }
        CCReleaseFailedInit(n);
        return nullptr;
    }
    bool init() override {
        // The cast gives both list entries the same type, which the deduced initializer list
        // needs. The child comes from the pool, so after a failure the pool may be its last
        // holder.
        for (RecNode* n : {static_cast<RecNode*>(this), RecNode::make("child")}) {
            n->scheduleUpdate();
            n->schedule(schedule_selector(RecNode::tick));
            n->runAction(CCDelayTime::create(5));
            if (n != this) addChild(n);
        }
        // Fails only after everything is scheduled and the child is added, which leaves the most
        // for the failure path to undo.
        return false;
    }
};

// Makes a failing node from a selector, inside the scheduler's update.
class FailingMaker : public CCObject {
public:
    // Takes a float because the scheduler passes the step length to its selectors.
    void make(float) {
        ++calls;
        made = FailingNode::create();
    }
    int calls = 0;
    FailingNode* made = nullptr;
};

// Nothing of a failed node, or of the child it added, stays scheduled or
// running; both are gone once the scheduler and the pool let go.
TEST_F(NodeTest, FailedInitLeavesNothingBehind) {
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
    // The failure is tried both from plain code and from inside a scheduler callback, where the
    // scheduler is still busy with its own lists.
    for (bool insideUpdate : {false, true}) {
        // Frees what earlier code or the previous round left in the pool, so that it can't drop
        // out later and distort the count.
        CCPoolManager::sharedPoolManager()->pop();
        const uint32_t before = s_globalNumberOfNode.load();
        if (insideUpdate) {
            FailingMaker* maker = new FailingMaker();
            scheduler->scheduleSelector(schedule_selector(FailingMaker::make), maker, 0, false);
            // A new timer may need one step to start its clock, so up to three are allowed. The
            // loop stops at the first call, so just one node is made.
            for (int i = 0; i < 3 && maker->calls == 0; ++i) step(0.1f);
            // Interval 0 would fire again on the steps below and make more failing nodes.
            scheduler->unscheduleAllSelectorsForTarget(maker);
            EXPECT_EQ(maker->calls, 1);
            EXPECT_EQ(maker->made, nullptr);
            maker->release();
        } else {
            EXPECT_EQ(FailingNode::create(), nullptr);
        }
        // These steps let the scheduler finish any removal it put off, and would run whatever was
        // wrongly left scheduled.
        step(0.1f);
        step(0.1f);
        CCPoolManager::sharedPoolManager()->pop();
        // Equal counts mean that both the failed node and its child were destroyed; one forgotten
        // reference would leave the number higher.
        EXPECT_EQ(s_globalNumberOfNode.load(), before) << (insideUpdate ? "inside" : "outside") << " the update";
    }
}

TEST_F(NodeTest, UserObjectIsRetained) {
    CCNode* n = CCNode::create();
    CCNode* payload = new CCNode();
    n->setUserObject(payload);
    // One reference from new and one held by the node.
    EXPECT_EQ(payload->retainCount(), 2u);
    // Setting the same object again must leave the count balanced, neither adding a reference nor
    // losing one.
    n->setUserObject(payload);
    EXPECT_EQ(payload->retainCount(), 2u);
    n->setUserObject(nullptr);
    EXPECT_EQ(payload->retainCount(), 1u);
    n->setUserObject(payload);
    payload->release();  // the node keeps it alive now
    EXPECT_EQ(n->getUserObject(), payload);
    int data = 5;
    // User data is a bare pointer to anything, here a local int, so nothing can be retained and
    // the caller has to keep it alive.
    n->setUserData(&data);
    EXPECT_EQ(n->getUserData(), &data);
}

}  // namespace ccnode_test
