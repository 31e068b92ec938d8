/*
 * Checks the NodeUtil free functions against real cocos2d nodes: size and scale taken from a
 * reference node, placement by keypad point, tag search, and background images. The first groups
 * are pure arithmetic on small trees, with expected values worked out by hand. The background
 * group needs a running engine: its fixture writes PNGs into a temporary bundle, steps the clock
 * itself and pumps director frames until the texture cache has no load pending. Nodes from
 * makeNode carry a reference that the test must release, while those from create() live through
 * their parent.
 */
#include "ui/controls/NodeUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "extensions/CCScale9Sprite.h"

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCRect;
using cocos2d::CCSize;
namespace NodeUtil = Tessarine::NodeUtil;

namespace nodeutil_test {

// A plain node owned by the test (not autoreleased).
CCNode* makeNode(float w, float h) {
    // new leaves the retain count at 1, so each makeNode call needs one release. addChild takes
    // its own reference, so a node may be released while it still sits in a tree.
    CCNode* node = new CCNode();
    node->init();
    node->setContentSize(CCSize(w, h));
    return node;
}

// Counts direct children only. getChildByTag stops at its first match and so can't show that a
// replaced background was left behind beside the new one. The array may be null for a node that
// has had no children, hence the check in the loop condition.
int childrenWithTag(CCNode* node, int tag) {
    int count = 0;
    cocos2d::CCArray* children = node->getChildren();
    for (unsigned int i = 0; children && i < children->count(); ++i)
        if (static_cast<CCNode*>(children->objectAtIndex(i))->getTag() == tag) ++count;
    return count;
}

// The tolerance is absolute because world positions pass through several float transforms and need
// not come out exact.
void expectPoint(const CCPoint& got, float x, float y) {
    EXPECT_NEAR(got.x, x, 1e-3f);
    EXPECT_NEAR(got.y, y, 1e-3f);
}

void expectSize(const CCSize& got, float w, float h) {
    EXPECT_NEAR(got.width, w, 1e-3f);
    EXPECT_NEAR(got.height, h, 1e-3f);
}

// Global because the log handler is a plain function and can't capture a fixture. It keeps growing
// across tests unless cleared, which NodeUtilBackground does in SetUp.
std::vector<std::string> g_nodeUtilLog;
void captureNodeUtilLog(const char* line) {
    g_nodeUtilLog.push_back(line ? line : "");
}

// Records whether it still had its background when it was freed.
class ProbeOwner : public CCNode {
public:
    ProbeOwner(bool* freed, bool* hadBackground) : m_freed(freed), m_hadBackground(hadBackground) {}
    // Runs before the CCNode destructor, so the children are still attached and can be looked up
    // here. The result goes through pointers because the object can't be asked once it is gone;
    // the flags must outlive it.
    ~ProbeOwner() override {
        *m_freed = true;
        *m_hadBackground = getChildByTag(-3) != nullptr;
    }

private:
    bool* m_freed;
    bool* m_hadBackground;
};

// ---- keypad, size and scale ----

TEST(NodeUtilKeypad, CodesNameTheNinePointsAndEverythingElseIsBottomLeft) {
    const CCSize box(10.0f, 20.0f);
    // Codes run along rows from the bottom left: column is (code - 1) % 3 and row is (code - 1) /
    // 3, in half sizes. Code 6 is column 2, row 1, so (10, 10) in the 10 x 20 box. The two sides
    // differ so that swapped axes would show. The last entry spells the smallest int as a
    // subtraction, since its positive literal doesn't fit in an int.
    const struct {
        int code;
        float x, y;
    } cases[] = {
        {1, 0, 0},   {2, 5, 0},   {3, 10, 0},  {4, 0, 10}, {5, 5, 10}, {6, 10, 10},
        {7, 0, 20},  {8, 5, 20},  {9, 10, 20}, {0, 0, 0},  {-1, 0, 0}, {10, 0, 0},
        {12, 0, 0},  {-2147483647 - 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        expectPoint(NodeUtil::getKeypadPoint(box, c.code), c.x, c.y);
    }
}

// One row of the size table, run through both the setter and the getter.
struct SizeCase {
    const char* name;
    bool withRef;
    CCSize size;
    // Each side is offset + fraction * base, the base being ref's size or, without a ref, the size
    // argument. A positive ratio then replaces the height with width * ratio; a negative one
    // replaces the width with height * -ratio.
    float offW, offH, fracW, fracH, ratio;
    bool ok;
    CCSize expected;  // the node's size afterwards (it starts at 7 x 7)
};

// With ref 200 x 100, the first row gives 10 + 0.5 * 200 = 110 and 0 + 0.25 * 100 = 25. Ratio 2
// turns the height into 110 * 2 = 220, and ratio -2 turns the width into 25 * 2 = 50. Ratios as
// small as 0.0005 count as zero. Without a ref, a base of (0, 0) is refused, but one zero side is
// accepted.
const SizeCase kSizeCases[] = {
    {"offsets and fractions of ref", true, CCSize(0, 0), 10, 0, 0.5f, 0.25f, 0, true, CCSize(110, 25)},
    {"tiny ratio ignored", true, CCSize(0, 0), 10, 0, 0.5f, 0.25f, 0.0005f, true, CCSize(110, 25)},
    {"tiny negative ratio ignored", true, CCSize(0, 0), 10, 0, 0.5f, 0.25f, -0.0005f, true, CCSize(110, 25)},
    {"ratio 2 sets height", true, CCSize(0, 0), 10, 0, 0.5f, 0.25f, 2, true, CCSize(110, 220)},
    {"ratio -2 sets width", true, CCSize(0, 0), 10, 0, 0.5f, 0.25f, -2, true, CCSize(50, 25)},
    {"ref wins over size", true, CCSize(1, 1), 0, 0, 1, 1, 0, true, CCSize(200, 100)},
    {"no ref: size is the base", false, CCSize(40, 30), 1, 2, 1, 1, 0, true, CCSize(41, 32)},
    {"no ref: one zero side is a base", false, CCSize(0, 30), 5, 0, 1, 1, 0, true, CCSize(5, 30)},
    {"no ref and (0, 0): refused", false, CCSize(0, 0), 5, 5, 1, 1, 0, false, CCSize(7, 7)},
};

class NodeUtilSize : public ::testing::TestWithParam<SizeCase> {};

// Both functions must follow the same rule but differ on refusal: the setter returns false and
// leaves the node at 7 x 7, while the getter, having no status to return, gives a zero size.
TEST_P(NodeUtilSize, SetAndGetAgree) {
    const SizeCase& c = GetParam();
    CCNode* ref = makeNode(200, 100);
    CCNode* node = makeNode(7, 7);
    CCSize size = c.size;
    EXPECT_EQ(NodeUtil::setSizeWithRefNode(node, c.withRef ? ref : nullptr, size, c.offW, c.offH, c.fracW, c.fracH,
                                           c.ratio),
              c.ok);
    expectSize(node->getContentSize(), c.expected.width, c.expected.height);
    const CCSize got =
        NodeUtil::getSizeWithRefNode(c.withRef ? ref : nullptr, size, c.offW, c.offH, c.fracW, c.fracH, c.ratio);
    if (c.ok)
        expectSize(got, c.expected.width, c.expected.height);
    else
        expectSize(got, 0, 0);
    expectSize(size, c.size.width, c.size.height);  // the caller's size is only read
    node->release();
    ref->release();
}

// Tests are named by index because the case names hold spaces and punctuation, which googletest
// doesn't accept in a test name.
INSTANTIATE_TEST_SUITE_P(Table, NodeUtilSize, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::to_string(info.index); });

TEST(NodeUtilSizeNull, NullNodeIsRefused) {
    // The size is a usable base, so the null node is the one reason left to refuse.
    CCSize size(10, 10);
    EXPECT_FALSE(NodeUtil::setSizeWithRefNode(nullptr, nullptr, size, 0, 0, 1, 1, 0));
}

TEST(NodeUtilScale, ModesOneToThreeCoverTheTarget) {
    CCNode* ref = makeNode(200, 100);
    CCNode* node = makeNode(50, 20);

    // The plain ratios are 200 / 50 = 4 and 100 / 20 = 5. Mode 1 applies them per axis, mode 2
    // uses the width's ratio on both axes and mode 3 the height's.
    EXPECT_TRUE(NodeUtil::setScaleWithRefNode(node, ref, 1, 0, 0, 1, 1));
    EXPECT_FLOAT_EQ(node->getScaleX(), 4.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 5.0f);
    EXPECT_TRUE(NodeUtil::setScaleWithRefNode(node, ref, 2, 0, 0, 1, 1));
    EXPECT_FLOAT_EQ(node->getScaleX(), 4.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 4.0f);
    EXPECT_TRUE(NodeUtil::setScaleWithRefNode(node, ref, 3, 0, 0, 1, 1));
    EXPECT_FLOAT_EQ(node->getScaleX(), 5.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 5.0f);
    // Offsets and fractions: (10 + 0.5 * 200) / 50, (20 + 0.1 * 100) / 20.
    EXPECT_TRUE(NodeUtil::setScaleWithRefNode(node, ref, 1, 10, 20, 0.5f, 0.1f));
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.2f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.5f);

    // 1.5 is a value none of the valid calls above leaves on both axes, so a refused call that
    // still wrote a scale would show.
    node->setScale(1.5f);
    for (int mode : {4, 0, -1}) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(NodeUtil::setScaleWithRefNode(node, ref, mode, 0, 0, 1, 1));
        EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
        EXPECT_FLOAT_EQ(node->getScaleY(), 1.5f);
    }
    EXPECT_FALSE(NodeUtil::setScaleWithRefNode(node, nullptr, 1, 0, 0, 1, 1));
    EXPECT_FALSE(NodeUtil::setScaleWithRefNode(nullptr, ref, 1, 0, 0, 1, 1));
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    node->release();
    ref->release();
}

TEST(NodeUtilScale, ZeroExtentAxisKeepsItsScale) {
    CCNode* ref = makeNode(200, 100);
    // Zero width means there is nothing to divide by on x. Mode 1 returns false yet still sets y
    // to 100 / 20 = 5, so false doesn't mean the node is untouched. Mode 2 depends on the width
    // and changes neither axis. Mode 3 needs just the height, so it succeeds and sets x to 5 as
    // well.
    CCNode* flat = makeNode(0, 20);
    flat->setScale(1.5f);
    EXPECT_FALSE(NodeUtil::setScaleWithRefNode(flat, ref, 1, 0, 0, 1, 1));
    EXPECT_FLOAT_EQ(flat->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(flat->getScaleY(), 5.0f);
    flat->setScale(1.5f);
    EXPECT_FALSE(NodeUtil::setScaleWithRefNode(flat, ref, 2, 0, 0, 1, 1));
    EXPECT_FLOAT_EQ(flat->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(flat->getScaleY(), 1.5f);
    EXPECT_TRUE(NodeUtil::setScaleWithRefNode(flat, ref, 3, 0, 0, 1, 1));
    EXPECT_FLOAT_EQ(flat->getScaleX(), 5.0f);
    flat->release();
    ref->release();
}

// ---- placement ----

// A root holding ref (40 x 20 at (100, 50)) and, usually, the node (10 x 6).
class NodeUtilPlace : public ::testing::Test {
protected:
    // The root sits at the origin unscaled, so its space equals world space. With the default (0,
    // 0) anchor, ref spans (100, 50) to (140, 70). The node is left without a parent, and each
    // test decides where it goes.
    void SetUp() override {
        root = makeNode(480, 320);
        ref = makeNode(40, 20);
        ref->setPosition(CCPoint(100, 50));
        root->addChild(ref);
        node = makeNode(10, 6);
    }
    void TearDown() override {
        node->release();
        ref->release();
        root->release();
    }
    // Where the node's keypad point lands in world space.
    CCPoint worldOfNodePoint(int code) {
        // Goes through the node's own transform and its parents, so it checks where the node
        // really appears and not just the position that was stored. The keypad points used here
        // have their own test above.
        return node->convertToWorldSpace(NodeUtil::getKeypadPoint(node->getContentSize(), code));
    }

    CCNode* root = nullptr;
    CCNode* ref = nullptr;
    CCNode* node = nullptr;
};

TEST_F(NodeUtilPlace, CentredScaledNodeLandsOnRefCentre) {
    root->addChild(node);
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setScale(2.0f);
    // Ref's centre is (100 + 20, 50 + 10). The anchor is the node's centre too, so scaling by 2
    // moves nothing and the position equals the target.
    EXPECT_TRUE(NodeUtil::setPosWithRefNode(node, ref, ref, 5, 5, 0, 0, 0, 0));
    expectPoint(node->getPosition(), 120, 60);
    expectPoint(worldOfNodePoint(5), 120, 60);
}

TEST_F(NodeUtilPlace, KeypadPairsAndOffsets) {
    root->addChild(node);
    // An anchor that is neither a corner nor the centre forces a correction on x and y that
    // differ. For the pair 9/1 the node's lower left corner must reach (140, 70), so its position
    // has to be 140 + 0.25 * 10 = 142.5 and 70 + 0.5 * 6 = 73.
    node->setAnchorPoint(CCPoint(0.25f, 0.5f));
    const struct {
        int refAlign, selfAlign;
        float offX, offY, fracX, fracY;
        float worldX, worldY;  // where the node's selfAlign point ends up
    } cases[] = {
        {1, 1, 0, 0, 0, 0, 100, 50},
        {9, 1, 0, 0, 0, 0, 140, 70},
        {9, 9, 0, 0, 0, 0, 140, 70},
        {3, 7, 0, 0, 0, 0, 140, 50},
        {5, 5, 3, -4, 0, 0, 123, 56},
        {1, 1, 2, 1, 0.5f, 0.25f, 122, 56},  // 2 + 0.5 * 40, 1 + 0.25 * 20
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refAlign << "/" << c.selfAlign);
        EXPECT_TRUE(NodeUtil::setPosWithRefNode(node, ref, ref, c.refAlign, c.selfAlign, c.offX, c.offY, c.fracX,
                                                c.fracY));
        expectPoint(worldOfNodePoint(c.selfAlign), c.worldX, c.worldY);
    }
}

TEST_F(NodeUtilPlace, OutOfRangeCodesPlaceLikeCodeOne) {
    root->addChild(node);
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // The baseline with valid codes; the loop then puts a bad code first on ref's side and next on
    // the node's side. An ASSERT is used because the later comparisons mean nothing without it.
    ASSERT_TRUE(NodeUtil::setPosWithRefNode(node, ref, ref, 1, 1, 3, 2, 0, 0));
    const CCPoint expected = node->getPosition();
    for (int code : {0, -1, 12}) {
        SCOPED_TRACE(code);
        // Moved far away before each call, so a call that does nothing can't pass on the position
        // left by the one before.
        node->setPosition(CCPoint(-999, -999));
        EXPECT_TRUE(NodeUtil::setPosWithRefNode(node, ref, ref, code, 1, 3, 2, 0, 0));
        expectPoint(node->getPosition(), expected.x, expected.y);
        node->setPosition(CCPoint(-999, -999));
        EXPECT_TRUE(NodeUtil::setPosWithRefNode(node, ref, ref, 1, code, 3, 2, 0, 0));
        expectPoint(node->getPosition(), expected.x, expected.y);
    }
}

TEST_F(NodeUtilPlace, FractionsComeFromTheSizeReference) {
    root->addChild(node);
    // The position reference and the size reference are separate arguments. Here 0.1 * 300 = 30
    // and 0.05 * 200 = 10 are added to ref's corner (100, 50); ref's own size would have given 4
    // and 1. sizeRef needs no place in the tree, as just its size counts.
    CCNode* sizeRef = makeNode(300, 200);
    EXPECT_TRUE(NodeUtil::setPosWithRefNode(node, ref, sizeRef, 1, 1, 0, 0, 0.1f, 0.05f));
    expectPoint(worldOfNodePoint(1), 130, 60);
    sizeRef->release();
}

TEST_F(NodeUtilPlace, IgnoredAnchorGetsNoCorrection) {
    root->addChild(node);
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // The position now means the lower left corner whatever the anchor is. Correcting for the
    // anchor anyway would put the node at (145, 73), off by half its size.
    node->ignoreAnchorPointForPosition(true);
    EXPECT_TRUE(NodeUtil::setPosWithRefNode(node, ref, ref, 9, 1, 0, 0, 0, 0));
    expectPoint(node->getPosition(), 140, 70);
    expectPoint(worldOfNodePoint(1), 140, 70);
}

TEST_F(NodeUtilPlace, NodeWithoutParentIsPlacedInRefSpace) {
    // With no parent to convert into, the result stays in ref's own unscaled space: point 9 of 40
    // x 20 is (40, 20). Once the node is added to ref, the scale applies and it shows at 100 + 2 *
    // 40 = 180 and 50 + 2 * 20 = 90.
    ref->setScale(2.0f);
    EXPECT_TRUE(NodeUtil::setPosWithRefNode(node, ref, ref, 9, 1, 0, 0, 0, 0));
    expectPoint(node->getPosition(), 40, 20);
    ref->addChild(node);
    expectPoint(worldOfNodePoint(1), 180, 90);
}

// ref and node under parents placed and scaled differently: the node's point
// still lands on ref's point in world space.
TEST_F(NodeUtilPlace, DifferentlyScaledParentsMeetInWorldSpace) {
    CCNode* left = makeNode(100, 100);
    left->setPosition(CCPoint(30, 40));
    left->setScale(2.0f);
    CCNode* right = makeNode(100, 100);
    right->setPosition(CCPoint(-20, 10));
    right->setScale(0.5f);
    root->addChild(left);
    root->addChild(right);
    // A node can have one parent at a time, so ref leaves root before joining left. The reference
    // from makeNode keeps it alive in between.
    ref->removeFromParent();
    ref->setPosition(CCPoint(10, 5));
    left->addChild(ref);
    right->addChild(node);
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setScale(3.0f);

    const struct {
        int refAlign, selfAlign;
    } cases[] = {{9, 5}, {5, 5}, {1, 9}, {7, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refAlign << "/" << c.selfAlign);
        EXPECT_TRUE(NodeUtil::setPosWithRefNode(node, ref, ref, c.refAlign, c.selfAlign, 0, 0, 0, 0));
        // The target is computed through ref's own chain of parents and the result through the
        // node's, so they agree only if the position was converted from one parent's space into
        // the other's.
        const CCPoint target = ref->convertToWorldSpace(NodeUtil::getKeypadPoint(ref->getContentSize(), c.refAlign));
        const CCPoint got = worldOfNodePoint(c.selfAlign);
        expectPoint(got, target.x, target.y);
    }
    // Ties the computed targets to a number worked by hand: ref's top right corner is (50, 25) in
    // left, which is 30 + 2 * 50 = 130 and 40 + 2 * 25 = 90 in the world.
    expectPoint(ref->convertToWorldSpace(CCPoint(40, 20)), 130, 90);
    right->release();
    left->release();
}

// ---- deep search ----

TEST(NodeUtilDeepSearch, DirectChildrenFirstAndNegativeSubtreesSkipped) {
    // The tree: root holds a (1), bg (-3) and b (2). Under a are aDeep (5) and aTwo (2), with
    // grand (9) below aDeep. Under b are bDeep (5) and helper (-4), with underHelper (11) below
    // it. underBg (7) is below bg. Tags 2 and 5 occur twice on purpose, to fix the search order.
    CCNode* root = makeNode(1, 1);
    CCNode* a = makeNode(1, 1);
    CCNode* bg = makeNode(1, 1);
    CCNode* b = makeNode(1, 1);
    root->addChild(a, 0, 1);
    root->addChild(bg, -2, -3);
    root->addChild(b, 0, 2);
    CCNode* underBg = makeNode(1, 1);
    bg->addChild(underBg, 0, 7);
    CCNode* aDeep = makeNode(1, 1);
    a->addChild(aDeep, 0, 5);
    CCNode* aTwo = makeNode(1, 1);
    a->addChild(aTwo, 0, 2);
    CCNode* bDeep = makeNode(1, 1);
    b->addChild(bDeep, 0, 5);
    CCNode* grand = makeNode(1, 1);
    aDeep->addChild(grand, 0, 9);
    CCNode* helper = makeNode(1, 1);
    b->addChild(helper, 0, -4);
    CCNode* underHelper = makeNode(1, 1);
    helper->addChild(underHelper, 0, 11);

    // A negative tag stops the descent but not the match: such a child can be found itself, while
    // its subtree stays hidden. This keeps tags inside a background from being taken for the
    // owner's controls.
    EXPECT_EQ(NodeUtil::getDeepChildByTag(root, 7), nullptr);           // only under the -3 child
    EXPECT_EQ(NodeUtil::getDeepChildByTag(root, -3), bg);               // a direct -3 child is found
    EXPECT_EQ(NodeUtil::getDeepChildByTag(root, 2), b);                 // direct beats deeper
    EXPECT_EQ(NodeUtil::getDeepChildByTag(root, 5), aDeep);             // earlier subtree wins
    EXPECT_EQ(NodeUtil::getDeepChildByTag(root, 9), grand);             // two levels down
    EXPECT_EQ(NodeUtil::getDeepChildByTag(root, 11), nullptr);          // under a deeper negative tag
    EXPECT_EQ(NodeUtil::getDeepChildByTag(b, -4), helper);
    EXPECT_EQ(NodeUtil::getDeepChildByTag(root, 42), nullptr);
    EXPECT_EQ(NodeUtil::getDeepChildByTag(underBg, 1), nullptr);        // no children at all
    EXPECT_EQ(NodeUtil::getDeepChildByTag(nullptr, 1), nullptr);
    EXPECT_EQ(NodeUtil::getBgImg(root, -3), bg);
    // Tag 5 exists deeper in the tree, so null shows that getBgImg looks at direct children and
    // doesn't descend.
    EXPECT_EQ(NodeUtil::getBgImg(root, 5), nullptr);
    EXPECT_EQ(NodeUtil::getBgImg(nullptr, -3), nullptr);

    // Children are listed before their parents; the parents' references keep each node alive until
    // the tree above it goes.
    for (CCNode* n : {underHelper, helper, grand, bDeep, aTwo, aDeep, underBg, b, bg, a, root}) n->release();
}

// ---- backgrounds ----

const CCRect kMargins(1, 2, 3, 4);  // left, bottom, right, top

// Sets up an engine with a temporary bundle, an owner node and helpers for waiting on loads and
// checking the result. In the calls below, the numbers after the margins are the z-order and the
// tag. In the plain form the last two flags are grey and synchronous.
class NodeUtilBackground : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::useSteppedClock();
        // The images differ in size, so the scale of a finished background also tells which file
        // it came from.
        bundle.write("bg/wide.png", image_test_support::solidPng(7, 4, 255, 0, 0));
        bundle.write("bg/square.png", image_test_support::solidPng(8, 8, 0, 255, 0));
        bundle.write("bg/nine.png", image_test_support::solidPng(9, 9, 0, 0, 255));
        cache = cocos2d::CCTextureCache::sharedTextureCache();
        // Margins widen the owner's box: 10 + 1 + 3 = 14 and 6 + 2 + 4 = 12, with the lower left
        // corner at (-1, -2).
        owner = makeNode(10, 6);  // backgrounds cover 14 x 12 with kMargins
        g_nodeUtilLog.clear();
    }
    void TearDown() override {
        // Also covers a test that ends while its handler is installed. The owner goes before the
        // texture cache, so its sprites have dropped their textures by then.
        cocos2d::CCSetLogHandler(nullptr);
        owner->release();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }

    // Director frames on the stepped clock until the loader has handed
    // everything over (it works on its own thread meanwhile).
    bool runFramesUntilDelivered() {
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        // Bounded so that a load that never finishes fails the test instead of hanging it. The
        // clock step is simulated, but the sleep is real time and lets the loader thread run.
        // Callers must check the result, as false means something is still pending.
        for (int i = 0; i < 5000; ++i) {
            if (cache->getAsyncPendingCount() == 0) return true;
            cocos2d::CCClock::advance(1.0 / 60);
            director->mainLoop();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cache->getAsyncPendingCount() == 0;
    }

    // An old background to be replaced (or kept).
    CCNode* addOldBackground() {
        // A bare CCNode and not a sprite, so the dynamic_cast in the tests can't mistake it for a
        // new background. It is autoreleased and lives on through the owner.
        CCNode* old = CCNode::create();
        owner->addChild(old, -2, -3);
        return old;
    }

    // A plain background keeps the sprite's own content size and is scaled to the 14 x 12 area.
    // For the 7 x 4 image that is 14 / 7 = 2 across and 12 / 4 = 3 up.
    void expectStretched(CCNode* image, float spriteW, float spriteH, int z) {
        // Ends just this helper when it fails; the calling test goes on.
        ASSERT_NE(image, nullptr);
        expectPoint(image->getAnchorPoint(), 0, 0);
        expectPoint(image->getPosition(), -1, -2);
        expectSize(image->getContentSize(), spriteW, spriteH);
        EXPECT_FLOAT_EQ(image->getScaleX(), 14.0f / spriteW);
        EXPECT_FLOAT_EQ(image->getScaleY(), 12.0f / spriteH);
        EXPECT_EQ(image->getZOrder(), z);
    }

    image_test_support::TempBundle bundle;
    cocos2d::CCTextureCache* cache = nullptr;
    CCNode* owner = nullptr;
};

// The forms disagree on a missing path, and callers can depend on it. The plain form removes the
// old background for null and empty alike and returns false. The nine-slice form refuses null
// without touching anything, but takes an empty path as a request to clear and returns true. The
// image-rectangle form leaves the old one on null.
TEST_F(NodeUtilBackground, NullAndEmptyPathsPerForm) {
    addOldBackground();
    EXPECT_FALSE(NodeUtil::createBgImage(owner, "", kMargins, -2, -3, false, false));
    EXPECT_EQ(owner->getChildByTag(-3), nullptr);
    addOldBackground();
    EXPECT_FALSE(NodeUtil::createBgImage(owner, nullptr, kMargins, -2, -3, false, true));
    EXPECT_EQ(owner->getChildByTag(-3), nullptr);
    EXPECT_FALSE(NodeUtil::createBgImage(owner, "", kMargins, -2, -3, false, false));  // nothing to remove

    addOldBackground();
    EXPECT_FALSE(NodeUtil::createBgImage(owner, nullptr, CCRect(), CCRect(), kMargins, -2, -3, false));
    EXPECT_NE(owner->getChildByTag(-3), nullptr);
    EXPECT_TRUE(NodeUtil::createBgImage(owner, "", CCRect(), CCRect(), kMargins, -2, -3, false));
    EXPECT_EQ(owner->getChildByTag(-3), nullptr);

    addOldBackground();
    EXPECT_FALSE(NodeUtil::createBgImageNoDelay(owner, nullptr, kMargins, -2, -3, false));
    EXPECT_EQ(owner->getChildByTag(-3), nullptr);  // removed before the path is looked at

    addOldBackground();
    EXPECT_FALSE(NodeUtil::createBgImage(owner, nullptr, CCRect(0, 0, 2, 2), kMargins, -2, -3, false));
    EXPECT_NE(owner->getChildByTag(-3), nullptr);

    // A null owner is refused by every form.
    EXPECT_FALSE(NodeUtil::createBgImage(nullptr, "bg/wide.png", kMargins, -2, -3, false, true));
    EXPECT_FALSE(NodeUtil::createBgImage(nullptr, "bg/nine.png", CCRect(), CCRect(), kMargins, -2, -3, false));
    EXPECT_FALSE(NodeUtil::createBgImageNoDelay(nullptr, "bg/wide.png", kMargins, -2, -3, false));
    EXPECT_FALSE(NodeUtil::createBgImage(nullptr, "bg/wide.png", CCRect(0, 0, 2, 2), kMargins, -2, -3, false));
    // A refused call must not have started a load, which would later be delivered for a null
    // owner.
    EXPECT_EQ(cache->getAsyncPendingCount(), 0);
}

TEST_F(NodeUtilBackground, SyncPlainFormAttachesAtOnce) {
    addOldBackground();
    // No frame is run before the checks, so the sprite has to be attached inside the call. The
    // return value doesn't tell whether the image was loaded, as the missing file below shows.
    EXPECT_TRUE(NodeUtil::createBgImage(owner, "bg/wide.png", kMargins, -2, -3, false, true));
    EXPECT_EQ(childrenWithTag(owner, -3), 1);
    auto* sprite = dynamic_cast<cocos2d::CCSprite*>(owner->getChildByTag(-3));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), cache->textureForKey("bg/wide.png"));
    expectStretched(sprite, 7, 4, -2);

    // A missing image still reports true and leaves the old background.
    EXPECT_TRUE(NodeUtil::createBgImage(owner, "bg/missing.png", kMargins, -2, -3, false, true));
    EXPECT_EQ(owner->getChildByTag(-3), sprite);
}

TEST_F(NodeUtilBackground, NoDelayFormReplacesGreysAndLogsMissingImages) {
    addOldBackground();
    // The last flag asks for the grey tint, which sets the three colour channels to 120.
    EXPECT_TRUE(NodeUtil::createBgImageNoDelay(owner, "bg/square.png", kMargins, 3, -3, true));
    EXPECT_EQ(childrenWithTag(owner, -3), 1);
    auto* sprite = dynamic_cast<cocos2d::CCSprite*>(owner->getChildByTag(-3));
    ASSERT_NE(sprite, nullptr);
    expectStretched(sprite, 8, 8, 3);
    const cocos2d::ccColor3B grey = sprite->getColor();
    EXPECT_EQ(grey.r, 120);
    EXPECT_EQ(grey.g, 120);
    EXPECT_EQ(grey.b, 120);

    // Installed just around the failing call to capture its message. Unlike the synchronous plain
    // form, this one returns false and has already removed the old background.
    cocos2d::CCSetLogHandler(captureNodeUtilLog);
    EXPECT_FALSE(NodeUtil::createBgImageNoDelay(owner, "bg/missing.png", kMargins, -2, -3, false));
    cocos2d::CCSetLogHandler(nullptr);
    EXPECT_EQ(owner->getChildByTag(-3), nullptr);
    // The literal is split after the last escape because c is a hex digit and would otherwise be
    // read as part of it. The search wants the whole line to match, byte for byte, but allows
    // other lines in the log.
    const std::string expected =
        "NodeUtil::createBgImageNoDelay faild\xEF\xBC\x9A" "cannot find image by path[bg/missing.png]";
    EXPECT_NE(std::find(g_nodeUtilLog.begin(), g_nodeUtilLog.end(), expected), g_nodeUtilLog.end());
}

TEST_F(NodeUtilBackground, ImageRectangleFormKeepsExistingChild) {
    CCNode* old = addOldBackground();
    // This form adds without replacing, so two children share tag -3 and getChildByTag keeps
    // returning the older one. The new sprite has to be fetched as the last entry of the array.
    // Its size is that of the 4 x 2 rectangle and not of the 8 x 8 image.
    EXPECT_TRUE(NodeUtil::createBgImage(owner, "bg/square.png", CCRect(0, 0, 4, 2), kMargins, 1, -3, false));
    EXPECT_EQ(childrenWithTag(owner, -3), 2);
    EXPECT_EQ(owner->getChildByTag(-3), old);
    cocos2d::CCArray* children = owner->getChildren();
    CCNode* added = static_cast<CCNode*>(children->objectAtIndex(children->count() - 1));
    expectStretched(added, 4, 2, 1);

    cocos2d::CCSetLogHandler(captureNodeUtilLog);
    EXPECT_FALSE(NodeUtil::createBgImage(owner, "bg/missing.png", CCRect(0, 0, 4, 2), kMargins, 1, -3, false));
    cocos2d::CCSetLogHandler(nullptr);
    // A missing image makes this form return false without a NodeUtil message, in contrast to the
    // no-delay form.
    for (const std::string& line : g_nodeUtilLog) EXPECT_EQ(line.find("NodeUtil"), std::string::npos);
    EXPECT_EQ(childrenWithTag(owner, -3), 2);
}

TEST_F(NodeUtilBackground, AsyncPlainFormAttachesOnDelivery) {
    CCNode* old = addOldBackground();
    // True here means the request was accepted. The swap happens in a later director frame, so
    // code that needs the new child has to wait for delivery.
    EXPECT_TRUE(NodeUtil::createBgImage(owner, "bg/wide.png", kMargins, -2, -3, false, false));
    EXPECT_EQ(owner->getChildByTag(-3), old);  // the old one stays until the image is there
    ASSERT_TRUE(runFramesUntilDelivered());
    EXPECT_EQ(childrenWithTag(owner, -3), 1);
    auto* sprite = dynamic_cast<cocos2d::CCSprite*>(owner->getChildByTag(-3));
    ASSERT_NE(sprite, nullptr);
    expectStretched(sprite, 7, 4, -2);

    // A failed load keeps the background there is.
    EXPECT_TRUE(NodeUtil::createBgImage(owner, "bg/missing.png", kMargins, -2, -3, false, false));
    ASSERT_TRUE(runFramesUntilDelivered());
    EXPECT_EQ(owner->getChildByTag(-3), sprite);
}

TEST_F(NodeUtilBackground, AsyncNineSliceFormSizesTheSprite) {
    addOldBackground();
    EXPECT_TRUE(NodeUtil::createBgImage(owner, "bg/nine.png", CCRect(), CCRect(3, 3, 3, 3), kMargins, -2, -3, false));
    ASSERT_TRUE(runFramesUntilDelivered());
    EXPECT_EQ(childrenWithTag(owner, -3), 1);
    auto* nine = dynamic_cast<cocos2d::extension::CCScale9Sprite*>(owner->getChildByTag(-3));
    ASSERT_NE(nine, nullptr);
    // A nine-slice background gets its area through the content size and stays at scale 1, since
    // scaling would stretch the corners too.
    expectSize(nine->getContentSize(), 14, 12);
    expectPoint(nine->getAnchorPoint(), 0, 0);
    expectPoint(nine->getPosition(), -1, -2);
    EXPECT_FLOAT_EQ(nine->getScaleX(), 1.0f);
    EXPECT_EQ(nine->getZOrder(), -2);

    // A cached texture is handed over at once.
    EXPECT_TRUE(NodeUtil::createBgImage(owner, "bg/nine.png", CCRect(), CCRect(), CCRect(), 0, -3, false));
    // Read without running a frame, because the load above left the texture in the cache. The
    // margins are empty this time, so the size is the owner's own 10 x 6.
    CCNode* again = owner->getChildByTag(-3);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, nine);
    expectSize(again->getContentSize(), 10, 6);

    // A missing image changes nothing.
    EXPECT_TRUE(NodeUtil::createBgImage(owner, "bg/missing.png", CCRect(), CCRect(), kMargins, -2, -3, false));
    ASSERT_TRUE(runFramesUntilDelivered());
    EXPECT_EQ(owner->getChildByTag(-3), again);
}

TEST_F(NodeUtilBackground, LastCompletingRequestWins) {
    EXPECT_TRUE(NodeUtil::createBgImage(owner, "bg/wide.png", kMargins, -2, -3, false, false));
    EXPECT_TRUE(NodeUtil::createBgImage(owner, "bg/square.png", kMargins, -2, -3, false, false));
    // Both loads are pending under the same tag, so neither request cancels the other. Each
    // delivery replaces what it finds, and the image requested second is the one that stays.
    EXPECT_EQ(cache->getAsyncPendingCount(), 2);
    ASSERT_TRUE(runFramesUntilDelivered());
    EXPECT_EQ(childrenWithTag(owner, -3), 1);
    auto* sprite = dynamic_cast<cocos2d::CCSprite*>(owner->getChildByTag(-3));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), cache->textureForKey("bg/square.png"));
}

TEST_F(NodeUtilBackground, PendingRecordKeepsTheOwnerAlive) {
    bool freed = false;
    bool hadBackground = false;
    ProbeOwner* probe = new ProbeOwner(&freed, &hadBackground);
    probe->init();
    probe->setContentSize(CCSize(10, 6));
    EXPECT_TRUE(NodeUtil::createBgImage(probe, "bg/wide.png", kMargins, -2, -3, false, false));
    // The second request uses tag -4 so that it doesn't replace the child with tag -3 that
    // ProbeOwner looks for.
    EXPECT_TRUE(NodeUtil::createBgImage(probe, "bg/nine.png", CCRect(), CCRect(), kMargins, -2, -4, false));
    // One reference from new and one for each of the two pending loads.
    EXPECT_EQ(probe->retainCount(), 3u);
    probe->release();  // the owner leaves: only the records hold it now
    // Drains the autorelease pool, so the probe's survival can't be credited to a reference
    // waiting there. After delivery the pool is drained again, in case the last references were
    // put into it. From then on probe is dangling and just the flags may be read.
    cocos2d::CCPoolManager::sharedPoolManager()->pop();
    EXPECT_FALSE(freed);
    ASSERT_TRUE(runFramesUntilDelivered());
    cocos2d::CCPoolManager::sharedPoolManager()->pop();
    EXPECT_TRUE(freed);
    EXPECT_TRUE(hadBackground);  // attached before the owner went
}

TEST_F(NodeUtilBackground, UpdateSizeKeepsTheMargins) {
    ASSERT_TRUE(NodeUtil::createBgImage(owner, "bg/nine.png", CCRect(), CCRect(), kMargins, -2, -3, false));
    ASSERT_TRUE(runFramesUntilDelivered());
    CCNode* nine = owner->getChildByTag(-3);
    ASSERT_NE(nine, nullptr);
    // Must be a copy taken before the resize, because the update works from the difference between
    // old and new size. The owner goes from 10 x 6 to 20 x 4, so the background changes by +10 and
    // -2, from 14 x 12 to 24 x 10.
    const CCSize oldSize = owner->getContentSize();
    owner->setContentSize(CCSize(20, 4));
    EXPECT_TRUE(NodeUtil::updateBgImageSize(owner, oldSize, -3));
    expectSize(nine->getContentSize(), 24, 10);

    // An owner without such a background counts as success, so callers needn't check for one
    // first.
    EXPECT_TRUE(NodeUtil::updateBgImageSize(owner, oldSize, -9));  // no such child
    expectSize(nine->getContentSize(), 24, 10);
    EXPECT_FALSE(NodeUtil::updateBgImageSize(nullptr, oldSize, -3));
}

}  // namespace nodeutil_test
