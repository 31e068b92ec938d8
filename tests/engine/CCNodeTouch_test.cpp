// The node side of the game's touch dispatch: the hit search and the tree
// walk over a small tree whose positions, anchors and scale matter.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "cocos2d/CCNode.h"

using namespace cocos2d;

namespace ccnodetouch_test {

std::vector<std::string> g_calls;

// Logs "<name> <code>" for every event offered; accepts what its flags name
// unless told to refuse.
class TouchNode : public CCNode {
public:
    TouchNode(const std::string& name, unsigned int flags) : m_name(name) { setTouchFlags(flags); }
    unsigned int rnOnNativeTouchEvent(const CCPoint& point, unsigned int code, CCTouch* touch) override {
        g_calls.push_back(m_name + " " + std::to_string(code));
        lastPoint = point;
        if (refuse) return 0;
        return CCNode::rnOnNativeTouchEvent(point, code, touch);
    }
    std::string m_name;
    bool refuse = false;
    CCPoint lastPoint;
};

const unsigned int kChild = 0x20000000;
const unsigned int kPassOn = 0x40000000;
const unsigned int kPress = 0x200;
const unsigned int kClick = 0x1;
const unsigned int kDrag = 0x4;
const unsigned int kBack = 0x100000;

// root (passes on), 480 x 320; in root coordinates:
//   A   box (0,0)-(200,200): anchor at the centre, position (100,100), scale 2; wants press and drag
//     A1  box (120,120)-(160,160): wants press and drag
//   B   box (150,150)-(250,250), over A: wants press; its child B1 wants press but B doesn't pass on
//   H   invisible at (300,0)-(400,100), passes on to H1 (press, click)
//   N   not flagged as a child at (300,150)-(400,250), passes on to N1 (press, click)
//   K   (400,250)-(450,300): wants the back key
//   C   pure container (0x60000000) at (0,250)-(100,300), C1 (0,250)-(50,300): press and click
class NodeTouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        root = make("root", nullptr, kPassOn, CCPointZero, CCSize(480, 320));
        root->retain();
        TouchNode* a = make("A", root, kChild | kPassOn | kPress | kDrag, CCPoint(100, 100), CCSize(100, 100));
        a->setAnchorPoint(CCPoint(0.5f, 0.5f));
        a->setScale(2.0f);
        make("A1", a, kChild | kPress | kDrag, CCPoint(60, 60), CCSize(20, 20));
        TouchNode* b = make("B", root, kChild | kPress, CCPoint(150, 150), CCSize(100, 100));
        make("B1", b, kChild | kPress, CCPointZero, CCSize(100, 100));
        TouchNode* h = make("H", root, kChild | kPassOn | kPress | kClick, CCPoint(300, 0), CCSize(100, 100));
        h->setVisible(false);
        make("H1", h, kChild | kPress | kClick, CCPointZero, CCSize(100, 100));
        TouchNode* n = make("N", root, kPassOn | kPress, CCPoint(300, 150), CCSize(100, 100));
        make("N1", n, kChild | kPress | kClick, CCPointZero, CCSize(100, 100));
        make("K", root, kChild | kBack, CCPoint(400, 250), CCSize(50, 50));
        TouchNode* c = make("C", root, 0x60000000, CCPoint(0, 250), CCSize(100, 50));
        make("C1", c, kChild | kPress | kClick, CCPointZero, CCSize(50, 50));
    }
    void TearDown() override {
        root->release();
        engine_test_support::purgeEngine();
    }
    TouchNode* make(const std::string& name, CCNode* parent, unsigned int flags, const CCPoint& pos,
                    const CCSize& size) {
        TouchNode* n = new TouchNode(name, flags);
        n->autorelease();
        n->setPosition(pos);
        n->setContentSize(size);
        if (parent) parent->addChild(n);
        nodes[name] = n;
        return n;
    }
    static std::string nameOf(CCNode* n) { return n ? static_cast<TouchNode*>(n)->m_name : "null"; }

    TouchNode* root = nullptr;
    std::map<std::string, TouchNode*> nodes;
};

struct DispatchCase {
    const char* name;
    const char* start;  // the node the walk starts on
    float x, y;         // in the start node's space
    unsigned int code;
    CCNode::rnDisptchTouchMethod method;
    const char* refuses;  // a node whose handler says no, or ""
    const char* expected;
    std::vector<std::string> calls;
    CCPoint pointAtAccepter;  // what the accepting node was given
};

class NodeTouchDispatchTest : public NodeTouchTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(NodeTouchDispatchTest, OffersTheEventInTreeOrder) {
    const DispatchCase& c = GetParam();
    if (c.refuses[0]) nodes.at(c.refuses)->refuse = true;
    CCNode* got = nodes.at(c.start)->rnDisptchTouchEvent(CCPoint(c.x, c.y), c.code, nullptr, c.method);
    EXPECT_EQ(nameOf(got), c.expected);
    EXPECT_EQ(g_calls, c.calls);
    if (got) {
        const CCPoint& p = static_cast<TouchNode*>(got)->lastPoint;
        EXPECT_NEAR(p.x, c.pointAtAccepter.x, 1e-3);
        EXPECT_NEAR(p.y, c.pointAtAccepter.y, 1e-3);
    }
}

const CCNode::rnDisptchTouchMethod kChildrenFirst = CCNode::rnDisptchChildrenFirst;
const CCNode::rnDisptchTouchMethod kNodeFirst = CCNode::rnDisptchNodeFirst;

INSTANTIATE_TEST_SUITE_P(
    Walks, NodeTouchDispatchTest,
    ::testing::Values(
        // A's space is root's moved by -100, halved and moved by 50; A1's is A's moved by -60.
        DispatchCase{"PressReachesDeepestChild", "root", 130, 130, kPress, kChildrenFirst, "", "A1",
                     {"A1 512"}, CCPoint(5, 5)},
        DispatchCase{"LaterOverlappingSiblingWins", "root", 170, 170, kPress, kChildrenFirst, "", "B",
                     {"B 512"}, CCPoint(20, 20)},
        DispatchCase{"ParentTakesWhatNoChildIsUnder", "root", 50, 50, kPress, kChildrenFirst, "", "A",
                     {"A 512"}, CCPoint(25, 25)},
        DispatchCase{"RefusingChildFallsBackToParent", "root", 130, 130, kPress, kChildrenFirst, "A1", "A",
                     {"A1 512", "A 512"}, CCPoint(65, 65)},
        DispatchCase{"NodeFirstContainerTakesDrag", "root", 130, 130, kDrag, kNodeFirst, "", "A",
                     {"A 4"}, CCPoint(65, 65)},
        DispatchCase{"ChildrenFirstChildTakesDrag", "root", 130, 130, kDrag, kChildrenFirst, "", "A1",
                     {"A1 4"}, CCPoint(5, 5)},
        DispatchCase{"NodeFirstRefusedGoesToChildren", "root", 130, 130, kDrag, kNodeFirst, "A", "A1",
                     {"A 4", "A1 4"}, CCPoint(5, 5)},
        DispatchCase{"InvisibleSubtreeIsHidden", "root", 350, 50, kPress, kChildrenFirst, "", "null", {}, {}},
        DispatchCase{"SubtreeWithoutChildFlagIsHidden", "root", 350, 200, kPress, kChildrenFirst, "", "null",
                     {}, {}},
        DispatchCase{"BackKeyNeedsNoHit", "root", 460, 10, kBack, kChildrenFirst, "", "K", {"K 1048576"},
                     CCPoint(60, -240)},
        DispatchCase{"PressNeedsAHit", "root", 460, 10, kPress, kChildrenFirst, "", "null", {}, {}},
        DispatchCase{"NodeFirstKeysStillNeedAHit", "root", 460, 10, kBack, kNodeFirst, "", "null", {}, {}},
        DispatchCase{"NodeFirstKeyOverTheNode", "root", 420, 270, kBack, kNodeFirst, "", "K", {"K 1048576"},
                     CCPoint(20, 20)},
        DispatchCase{"ContainerPassesToItsChild", "root", 20, 270, kPress, kChildrenFirst, "", "C1",
                     {"C1 512"}, CCPoint(20, 20)},
        DispatchCase{"ContainerNeverAcceptsItself", "C", 70, 20, kPress, kChildrenFirst, "", "null", {}, {}},
        DispatchCase{"StartNodeVisibilityIsNotTested", "H", 50, 50, kPress, kChildrenFirst, "", "H1",
                     {"H1 512"}, CCPoint(50, 50)},
        DispatchCase{"StartNodeChildFlagIsNotTested", "N", 50, 50, kClick, kNodeFirst, "", "N1", {"N1 1"},
                     CCPoint(50, 50)}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

struct FindCase {
    const char* name;
    const char* start;
    float x, y;
    unsigned int mask;
    const char* expected;
};

class NodeTouchFindTest : public NodeTouchTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(NodeTouchFindTest, FindsTheDeepestNodeThatWantsTheMask) {
    const FindCase& c = GetParam();
    CCNode* got = nodes.at(c.start)->rnGetChildNodeFromPoint(CCPoint(c.x, c.y), c.mask);
    EXPECT_EQ(nameOf(got), c.expected);
    // A search offers nothing.
    EXPECT_TRUE(g_calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Searches, NodeTouchFindTest,
    ::testing::Values(
        // The dispatcher's question: containers are entered, only click counts.
        FindCase{"ClickInsideContainer", "root", 20, 270, 0x40000001, "C1"},
        FindCase{"PureContainerIsNeverFound", "root", 70, 270, 0x40000001, "null"},
        FindCase{"NoClickUnderThePoint", "root", 130, 130, 0x40000001, "null"},
        FindCase{"DeepestPressNode", "root", 130, 130, 0x40000200, "A1"},
        FindCase{"ParentWhenNoChildIsHit", "root", 50, 50, 0x40000200, "A"},
        FindCase{"NodeThatDoesNotPassOnIsTheEnd", "root", 170, 170, 0x40000200, "B"},
        FindCase{"InvisibleSubtreeIsHidden", "root", 350, 50, 0x40000201, "null"},
        FindCase{"SubtreeWithoutChildFlagIsHidden", "root", 350, 200, 0x40000201, "null"},
        FindCase{"StartNodeIsEnteredAsGiven", "N", 50, 50, 0x40000001, "N1"},
        // Without 0x40000000 in the mask containers aren't entered.
        FindCase{"MaskWithoutPassOnStopsAtContainers", "root", 20, 270, 0x00000001, "null"}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST_F(NodeTouchTest, BaseHandlerAcceptsWhatItsFlagsName) {
    CCNode* plain = CCNode::create();
    EXPECT_EQ(plain->getTouchFlags(), 0u);
    plain->setTouchFlags(0x20000E01);
    EXPECT_EQ(plain->rnOnNativeTouchEvent(CCPointZero, kPress, nullptr), kPress);
    EXPECT_EQ(plain->rnOnNativeTouchEvent(CCPointZero, kDrag, nullptr), 0u);
    EXPECT_EQ(plain->rnOnNativeTouchEvent(CCPointZero, 0x80000001u, nullptr), kClick);
}

TEST_F(NodeTouchTest, PureContainerNeverAcceptsEvenWhenAskedDirectly) {
    TouchNode* c = nodes.at("C");
    for (unsigned int code : {kClick, kDrag, kPress, kBack, 0x800u}) {
        g_calls.clear();
        EXPECT_EQ(c->rnDisptchTouchEvent(CCPoint(70, 20), code, nullptr, kChildrenFirst), nullptr) << code;
        EXPECT_EQ(c->rnDisptchTouchEvent(CCPoint(70, 20), code, nullptr, kNodeFirst), nullptr) << code;
        EXPECT_EQ(c->rnGetChildNodeFromPoint(CCPoint(70, 20), 0x60000000u | code), nullptr) << code;
        EXPECT_TRUE(g_calls.empty());
    }
}

// A handler that takes its node out of the tree mid-walk must not break the walk.
TEST_F(NodeTouchTest, HandlerMayRemoveItsNodeDuringTheWalk) {
    class Leaver : public TouchNode {
    public:
        Leaver() : TouchNode("leaver", 0x20000200) {}
        unsigned int rnOnNativeTouchEvent(const CCPoint& p, unsigned int code, CCTouch* t) override {
            TouchNode::rnOnNativeTouchEvent(p, code, t);
            removeFromParentAndCleanup(true);
            return 0;
        }
    };
    Leaver* leaver = new Leaver();
    leaver->setPosition(CCPoint(300, 260));
    leaver->setContentSize(CCSize(40, 40));
    root->addChild(leaver);
    leaver->release();
    // Root doesn't want press itself: nobody takes it, and the walk ends cleanly.
    EXPECT_EQ(root->rnDisptchTouchEvent(CCPoint(310, 270), kPress, nullptr, kChildrenFirst), nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"leaver 512"}));
    EXPECT_EQ(root->getChildrenCount(), 6u);
}

}  // namespace ccnodetouch_test
