/*
 * Checks how short layout texts become touch flags and cocos2d actions on a node, and how nested
 * action texts are cut into items. Most cases are rows of a table: a text goes through UIXMLMgr,
 * and the result is compared by exact type and duration, or by running the action and reading the
 * node back. The fixture shares one manager and one probe node per test and runs under a stepped
 * clock, so time moves as the tests direct. HandlerNode stands in for nodes that own callbacks,
 * recording lookups and calls. The remaining tests cover depth limits, extreme numbers, cut-off
 * texts and a full run through the director.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/EngineTestSupport.h"
#include "base/XString.h"
#include "cocos2d/CCActionCamera.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCamera.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTime.h"
#include "map/CCColorAction.h"
#include "map/CCColorAlphaAction.h"
#include "ui/controls/UIProtocols.h"
#include "ui/controls/CommonSprite.h"
#include "ui/layout/UIXMLMgr.h"

using namespace cocos2d;
using kdx_singlebyte::XString;
using Tessarine::UIXMLMgr;

namespace uixmlmgraction_test {

// A node that answers one action handler name and records its calls.
class HandlerNode : public CCNode, public ActionCallbackProtocol {
public:
    // log is borrowed, not owned. The vector must be alive whenever onAction can run, so each test
    // declares it before making nodes and steps their actions while it is still in scope.
    HandlerNode(const char* known, const char* label, std::vector<std::string>* log)
        : known(known), label(label), log(log) {}
    // Follows the usual cocos2d create pattern: the returned node is autoreleased, so it lives on
    // only through a parent or until the pool drains. A caller that runs the director's main loop
    // must attach the node to the scene first.
    static HandlerNode* make(const char* known, const char* label, std::vector<std::string>* log) {
        HandlerNode* node = new HandlerNode(known, label, log);
        node->init();
        node->autorelease();
        return node;
    }
    // Counts each lookup, including those it cannot answer, so a test can tell which nodes a
    // search visited. The comparison is by content because known is a std::string; name must not
    // be null.
    SEL_CallFunc getActionCallBackFunc(const char* name) override {
        ++asked;
        if (known == name) return callfunc_selector(HandlerNode::onAction);
        return nullptr;
    }
    // The label, not the handler name, is logged, so two nodes that answer the same name can still
    // be told apart.
    void onAction() { log->push_back(label); }

    std::string known;
    std::string label;
    std::vector<std::string>* log;
    int asked = 0;
};

class UIXMLMgrActionTest : public ::testing::Test {
protected:
    // The stepped clock is switched on before the manager or any node is touched. The probe gets
    // values that differ from a new node's defaults (position 5,5, rotation 10, opacity 200), so
    // an action that wrongly resets a property shows up.
    void SetUp() override {
        engine_test_support::useSteppedClock();
        mgr = UIXMLMgr::sharedUIXMLMgr();
        probe = CCLayerColor::create(ccc4(100, 100, 100, 200));
        probe->setPosition(CCPoint(5, 5));
        probe->setRotation(10);
    }
    // Undoes the setup in reverse: manager data first, then the engine, and the real clock last.
    // SetUp fetches mgr again for the next test, so no test relies on a pointer from before the
    // purge.
    void TearDown() override {
        UIXMLMgr::purgeData();
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }
    // The result is not retained here, so it is valid only as long as the autorelease pool or a
    // running node keeps it. With no node given, texts that need one build nothing.
    CCAction* make(const char* text, CCNode* node = nullptr) {
        return mgr->createActionFromString(text, node);
    }
    // Starts the action on the node and steps it to its end (bounded).
    static void runToEnd(CCAction* action, CCNode* node) {
        action->startWithTarget(node);
        // In cocos2d the first step of an interval action sets its elapsed time to zero and throws
        // its delta away. Without this zero step the first 0.25 would be lost. An instant action
        // does its work in this step.
        action->step(0);
        // The bound allows 1000 steps of 0.25, or 250 seconds of action time, so an action that
        // does not finish fails a later check instead of hanging the test.
        for (int i = 0; i < 1000 && !action->isDone(); ++i) action->step(0.25f);
    }
    // Starts the action and steps it to progress t of its duration.
    static void runTo(CCFiniteTimeAction* action, CCNode* node, float seconds) {
        // seconds is time, not a fraction. It equals progress only because every action passed to
        // this helper lasts one second.
        action->startWithTarget(node);
        action->step(0);
        action->step(seconds);
    }

    UIXMLMgr* mgr = nullptr;
    // Autoreleased and not retained by the fixture, so it must not be used after a main loop pass
    // has drained the pool.
    CCLayerColor* probe = nullptr;
};

// ---- touch words ----

struct TouchRow {
    const char* text;
    // The old flags matter only for texts that begin with '+' or '-'. Other texts replace them:
    // "=" turns 0x7 into 0x20000E00, with the three low bits gone.
    unsigned int before;
    unsigned int after;
};

// An empty text clears everything, while any other replacing text starts from 0x20000E00 and adds
// its words. Unknown words, wrong case and blanks are skipped, leaving just that base. With '+' or
// '-' the base is not added, and a text with no known word changes nothing. Removing a word clears
// its whole mask: "-click;child" takes 0xE01 and 0x40000000 out of 0x60000FFF, which leaves
// 0x200001FE.
const TouchRow kTouchRows[] = {
    {"", 0xFFFFFFFFu, 0},
    {"=", 0x7u, 0x20000E00u},
    {"click", 0, 0x20000E01u},
    {"=click", 0, 0x20000E01u},
    {"click;child", 0, 0x60000E01u},
    {"click;;child", 0, 0x60000E01u},
    {";click;", 0, 0x20000E01u},
    {"dclick;sliding", 0, 0x20000E0Eu},
    {"push", 0, 0x20000E30u},
    {"drag", 0, 0x20000FC0u},
    {"keyback;keymenu", 0, 0x20300E00u},
    {"Click", 0x5u, 0x20000E00u},
    {" click", 0, 0x20000E00u},
    {"click ", 0, 0x20000E00u},
    {"==click", 0, 0x20000E00u},
    {"\xE7\x82\xB9;click", 0, 0x20000E01u},
    {"+drag", 0x60000000u, 0x60000FC0u},
    {"+keyback", 0x20000E01u, 0x20100E01u},
    {"+", 0x123u, 0x123u},
    {"+nothing", 0x7u, 0x7u},
    {"-child", 0x60000000u, 0x20000000u},
    {"-click", 0x60000E01u, 0x60000000u},
    {"-click;child", 0x60000FFFu, 0x200001FEu},
    {"-", 0x60000E01u, 0x60000E01u},
};

TEST_F(UIXMLMgrActionTest, TouchWordsSetAddOrRemoveBits) {
    for (const TouchRow& row : kTouchRows) {
        SCOPED_TRACE(row.text);
        CCNode* node = CCNode::create();
        node->setTouchFlags(row.before);
        mgr->setTouchFlagsFromString(node, row.text);
        EXPECT_EQ(node->getTouchFlags(), row.after);
    }
}

// ---- action texts: type and duration ----

struct ActionRow {
    // Keywords must match exactly, so a capital or a blank before the name or its parenthesis
    // builds nothing. Blanks around a number are accepted, as are trailing commas and text after
    // the closing parenthesis.
    const char* text;
    const std::type_info* type;  // null: nothing is built
    // Instant actions are expected to last 0. A negative value is also used for CCRepeatForever,
    // which is not a finite-time action and would fail the cast in the duration check.
    float duration;              // < 0: not checked
};

// Too few arguments build nothing. Extra ones are mostly ignored, but scaleto and scaleby refuse a
// fourth. A list drops items that build nothing and fails only when none are left: in
// "sequence(delay(1), fadeout(1))" the blank makes the second keyword unknown, so the total is 1
// and not 2. A spawn lasts as long as its longest item, so the big mixed row is 2 + 1 + 1 = 4.
// Totals must stay finite too: 3e38 + 3e38 passes the float limit and is refused.
const ActionRow kActionRows[] = {
    // Plain keywords and their argument counts.
    {"delay(1)", &typeid(CCDelayTime), 1},
    {"delay( 2 )", &typeid(CCDelayTime), 2},
    {"delay(1,,)", &typeid(CCDelayTime), 1},
    {"delay(2)xyz", &typeid(CCDelayTime), 2},
    {"delay(1)junk)", &typeid(CCDelayTime), 1},
    {"delay()", nullptr, 0},
    {"delay(,)", nullptr, 0},
    {"delay(,,,)", nullptr, 0},
    {"fadein(0.5)", &typeid(CCFadeIn), 0.5f},
    {"fadeout(0.3)", &typeid(CCFadeOut), 0.3f},
    {"fadein()", nullptr, 0},
    {"moveby(1,10,20)", &typeid(CCMoveBy), 1},
    {"moveby(1,10,20,99)", &typeid(CCMoveBy), 1},
    {"moveby(1,10)", nullptr, 0},
    {"moveto(2,1,2)", &typeid(CCMoveTo), 2},
    {"moveto(2,1)", nullptr, 0},
    {"scaleto(0.3,2)", &typeid(CCScaleTo), 0.3f},
    {"scaleto(0.3,2,3)", &typeid(CCScaleTo), 0.3f},
    {"scaleto(0.3)", nullptr, 0},
    {"scaleto(0.3,2,3,4)", nullptr, 0},
    {"scaleby(1,2)", &typeid(CCScaleBy), 1},
    {"scaleby(1,2,3)", &typeid(CCScaleBy), 1},
    {"scaleby(1,2,3,4)", nullptr, 0},
    {"rotateto(1,90)", &typeid(CCRotateTo), 1},
    {"rotateto(1)", nullptr, 0},
    {"rotateby(1,90,5)", &typeid(CCRotateBy), 1},
    {"rotateby(1)", nullptr, 0},
    {"show()", &typeid(CCShow), 0},
    {"show(5)", &typeid(CCShow), 0},
    {"show(,)", nullptr, 0},
    {"hide()", &typeid(CCHide), 0},
    {"hide(,)", nullptr, 0},
    {"blink(1,3)", &typeid(CCBlink), 1},
    {"blink(1)", nullptr, 0},
    {"color(1,1,2,3,4,5,6)", &typeid(Tessarine::CCColorAction), 1},
    {"color(1,1,2,3,4,5)", nullptr, 0},
    {"opa(0.5,0,255)", &typeid(Tessarine::CCColorAlphaAction), 0.5f},
    {"opa(0.5,0)", nullptr, 0},
    {"jumpby(1,1,2,3,4)", &typeid(CCJumpBy), 1},
    {"jumpby(1,1,2,3)", nullptr, 0},
    {"jumpto(1,1,2,3,4)", &typeid(CCJumpTo), 1},
    {"jumpto(1,1,2,3)", nullptr, 0},
    {"bezierto(1,1,2,3,4,5,6)", &typeid(CCBezierTo), 1},
    {"bezierto(1,1,2,3,4,5)", nullptr, 0},
    {"bezierby(1,1,2,3,4,5,6)", &typeid(CCBezierBy), 1},
    {"bezierby(1,1,2,3,4,5)", nullptr, 0},
    {"tintto(1,1,2,3)", &typeid(CCTintTo), 1},
    {"tintto(1,1,2)", nullptr, 0},
    {"tintby(1,1,2,3)", &typeid(CCTintBy), 1},
    {"tintby(1,1,2)", nullptr, 0},
    {"orbitcamera(1,1,0,0,90,0,0)", &typeid(CCOrbitCamera), 1},
    {"orbitcamera(1,1,0,0,90,0)", nullptr, 0},
    {"tpxml()", nullptr, 0},
    {"callfunc(,)", nullptr, 0},
    // Malformed calls and unknown keywords.
    {"", nullptr, 0},
    {"(delay(1))", nullptr, 0},
    {"(", nullptr, 0},
    {")", nullptr, 0},
    {"delay(1", nullptr, 0},
    {"delay)1(", nullptr, 0},
    {"delay", nullptr, 0},
    {"Delay(1)", nullptr, 0},
    {" delay(1)", nullptr, 0},
    {"delay (1)", nullptr, 0},
    {"foo(1)", nullptr, 0},
    {"\xE5\xBB\xB6\xE6\x97\xB6(1)", nullptr, 0},
    {"delay(1)\xE6\xB3\xA8", &typeid(CCDelayTime), 1},
    {"delay(\xF0\x9F\x98)", &typeid(CCDelayTime), -1},
    // Durations that are not finite numbers.
    {"delay(nan)", nullptr, 0},
    {"moveby(inf,1,2)", nullptr, 0},
    {"show(nan)", &typeid(CCShow), 0},
    {"sequence(delay(-inf),tintto(1,0,0,0))", &typeid(CCSequence), 1},
    {"sequence(delay(3e38),delay(3e38))", nullptr, 0},
    {"repeat(delay(1e30),1000000000)", nullptr, 0},
    // Composites.
    {"sequence(delay(1),fadeout(1))", &typeid(CCSequence), 2},
    {"sequence(delay(1), fadeout(1))", &typeid(CCSequence), 1},
    {"sequence(delay(0.5),fadeout(0.3),hide())", &typeid(CCSequence), 0.8f},
    {"sequence(foo(1),delay(1))", &typeid(CCSequence), 1},
    {"sequence(foo(1))", nullptr, 0},
    {"sequence()", nullptr, 0},
    {"sequence(,)", nullptr, 0},
    {"sequence(delay(1),\xE4\xB8\xAD(1),fadeout(1))", &typeid(CCSequence), 2},
    {"spawn(scaleto(0.2,1.2),opa(0.5,0,255))", &typeid(CCSpawn), 0.5f},
    {"spawn(foo(),bar())", nullptr, 0},
    {"spawn()", nullptr, 0},
    {"repeat(rotateby(1,90),4)", &typeid(CCRepeat), 4},
    {"repeat(sequence(moveby(0.2,0,10),moveby(0.2,0,-10)),3)", &typeid(CCRepeat), 1.2f},
    {"repeat(rotateby(1,90))", nullptr, 0},
    {"repeat(delay(1),2x)", &typeid(CCRepeat), 2},
    {"repeat(delay(1),abc)", &typeid(CCRepeat), -1},
    {"repeat(delay(0.5),99999999999)", &typeid(CCRepeat), 0.5f * 2147483647.0f},
    {"repeat(show(),3)", nullptr, 0},
    {"repeat(foo(1),3)", nullptr, 0},
    {"repeat()", nullptr, 0},
    {"repeatforever(rotateby(1,360))", &typeid(CCRepeatForever), -1},
    {"repeatforever(show())", nullptr, 0},
    {"repeatforever()", nullptr, 0},
    {"reverse(moveby(1,10,0))", &typeid(CCReverseTime), 1},
    {"reverse(show())", &typeid(CCReverseTime), -1},
    {"reverse(foo())", nullptr, 0},
    {"reverse()", nullptr, 0},
    {"easeout(moveby(1,10,0))", &typeid(CCEaseBackOut), 1},
    {"easein(moveby(2,10,0))", &typeid(CCEaseBackIn), 2},
    {"easeout(hide())", nullptr, 0},
    {"easein()", nullptr, 0},
    {"sequence(spawn(delay(1),fadein(2)),repeat(delay(0.5),2),easein(delay(1)))", &typeid(CCSequence), 4},
    {"sequence(repeatforever(delay(1)),delay(1))", &typeid(CCSequence), -1},
};

// Repeats, endless repeats and eases refuse an instant action inside them, while reverse accepts
// one. A repeat count is read from its leading digits, so "2x" gives 2, and a count too large for
// an int is held at 2147483647.
TEST_F(UIXMLMgrActionTest, TextsBuildTheirActionOrNothing) {
    for (const ActionRow& row : kActionRows) {
        SCOPED_TRACE(row.text);
        CCAction* action = make(row.text, probe);
        if (!row.type) {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        // typeid of a dereferenced null pointer throws, which is why the null check comes first
        // with ASSERT. The comparison is exact, so a subclass of the expected action does not
        // pass.
        EXPECT_EQ(typeid(*action), *row.type) << typeid(*action).name();
        if (row.duration >= 0) {
            CCFiniteTimeAction* finite = dynamic_cast<CCFiniteTimeAction*>(action);
            ASSERT_NE(finite, nullptr);
            // The tolerance is 1e-4 up to one second and relative above that. The row with about
            // 1.07e9 seconds needs this, because floats of that size are many seconds apart.
            EXPECT_NEAR(finite->getDuration(), row.duration, 1e-4 * std::max(1.0f, row.duration));
        }
    }
}

// ---- action texts: what they do to the node ----

struct EndRow {
    const char* text;
    // The "by" forms add to the start at (5, 5) and the "to" forms land on the given point. With
    // the same numbers, bezierby ends at (5 + 20, 5 + 0) = (25, 5) and bezierto at (20, 0), since
    // the last pair is the end point.
    float x, y;
    float scaleX, scaleY;
    // Rotation is summed without wrapping: four turns of 90 from 10 give 370, not 10.
    float rotation;
    // For color, the last three numbers are the end colour: 300, 40, -1 become 300 - 256 = 44,
    // then 40, then 255. For tintby, the deltas are added to 100: -100 gives 0, 20 gives 120 and
    // -1 gives 99.
    GLubyte r, g, b;
    // The last number of opa is the end value and is cut to a byte like a colour, so 300 ends at
    // 44 and is not held at 255.
    GLubyte opacity;
    bool visible;
};

// The probe starts at (5, 5), scale 1, rotation 10, colour (100, 100, 100),
// opacity 200, visible.
const EndRow kEndRows[] = {
    {"delay(1)", 5, 5, 1, 1, 10, 100, 100, 100, 200, true},
    {"moveby(1,10,20,99)", 15, 25, 1, 1, 10, 100, 100, 100, 200, true},
    {"moveto(1,-3,4)", -3, 4, 1, 1, 10, 100, 100, 100, 200, true},
    {"scaleto(0.3,2)", 5, 5, 2, 2, 10, 100, 100, 100, 200, true},
    {"scaleto(0.3,2,3)", 5, 5, 2, 3, 10, 100, 100, 100, 200, true},
    {"scaleby(1,2,0.5)", 5, 5, 2, 0.5f, 10, 100, 100, 100, 200, true},
    {"rotateto(1,90)", 5, 5, 1, 1, 90, 100, 100, 100, 200, true},
    {"rotateby(1,-45)", 5, 5, 1, 1, -35, 100, 100, 100, 200, true},
    {"fadein(1)", 5, 5, 1, 1, 10, 100, 100, 100, 255, true},
    {"fadeout(1)", 5, 5, 1, 1, 10, 100, 100, 100, 0, true},
    {"hide(1)", 5, 5, 1, 1, 10, 100, 100, 100, 200, false},
    // Bytes are the low eight bits of the integer part.
    {"tintto(1,256,0,0)", 5, 5, 1, 1, 10, 0, 0, 0, 200, true},
    {"tintto(1,511,-1,1.9)", 5, 5, 1, 1, 10, 255, 255, 1, 200, true},
    // Deltas are signed 16-bit: 65556 is 20, 65535 is -1.
    {"tintby(1,-100,65556,65535)", 5, 5, 1, 1, 10, 0, 120, 99, 200, true},
    {"color(1,10,20,30,300,40,-1)", 5, 5, 1, 1, 10, 44, 40, 255, 200, true},
    {"opa(1,0,300)", 5, 5, 1, 1, 10, 100, 100, 100, 44, true},
    {"jumpby(1,10,20,30,2)", 15, 25, 1, 1, 10, 100, 100, 100, 200, true},
    {"jumpto(1,10,20,30,2)", 10, 20, 1, 1, 10, 100, 100, 100, 200, true},
    {"bezierby(1,0,10,10,10,20,0)", 25, 5, 1, 1, 10, 100, 100, 100, 200, true},
    {"bezierto(1,0,10,10,10,20,0)", 20, 0, 1, 1, 10, 100, 100, 100, 200, true},
    {"easeout(moveby(1,10,0))", 15, 5, 1, 1, 10, 100, 100, 100, 200, true},
    {"easein(moveby(1,10,0))", 15, 5, 1, 1, 10, 100, 100, 100, 200, true},
    {"repeat(rotateby(1,90),4)", 5, 5, 1, 1, 370, 100, 100, 100, 200, true},
    {"repeat(sequence(moveby(0.2,0,10),moveby(0.2,0,-10)),3)", 5, 5, 1, 1, 10, 100, 100, 100, 200, true},
    {"sequence(moveby(1,10,0),moveby(1,0,10))", 15, 15, 1, 1, 10, 100, 100, 100, 200, true},
    {"sequence(delay(0.5),fadeout(0.3),hide())", 5, 5, 1, 1, 10, 100, 100, 100, 0, false},
    {"spawn(moveby(1,10,0),rotateby(2,30))", 15, 5, 1, 1, 40, 100, 100, 100, 200, true},
    {"spawn(scaleto(0.2,1.2),opa(0.2,0,255))", 5, 5, 1.2f, 1.2f, 10, 100, 100, 100, 255, true},
};

TEST_F(UIXMLMgrActionTest, ActionsReachTheirEndState) {
    for (const EndRow& row : kEndRows) {
        SCOPED_TRACE(row.text);
        // A new node per row, because each action leaves its node changed and the expected values
        // count from the same start.
        CCLayerColor* node = CCLayerColor::create(ccc4(100, 100, 100, 200));
        node->setPosition(CCPoint(5, 5));
        node->setRotation(10);
        CCAction* action = make(row.text, node);
        ASSERT_NE(action, nullptr);
        runToEnd(action, node);
        // Tells a real finish from a loop that merely ran out of steps.
        EXPECT_TRUE(action->isDone());
        EXPECT_NEAR(node->getPosition().x, row.x, 1e-3);
        EXPECT_NEAR(node->getPosition().y, row.y, 1e-3);
        EXPECT_NEAR(node->getScaleX(), row.scaleX, 1e-4);
        EXPECT_NEAR(node->getScaleY(), row.scaleY, 1e-4);
        EXPECT_NEAR(node->getRotation(), row.rotation, 1e-3);
        EXPECT_EQ(node->getColor().r, row.r);
        EXPECT_EQ(node->getColor().g, row.g);
        EXPECT_EQ(node->getColor().b, row.b);
        EXPECT_EQ(node->getOpacity(), row.opacity);
        EXPECT_EQ(node->isVisible(), row.visible);
    }
}

TEST_F(UIXMLMgrActionTest, ReverseRunsItsActionBackwards) {
    CCFiniteTimeAction* back = dynamic_cast<CCFiniteTimeAction*>(make("reverse(moveby(1,10,0))", probe));
    ASSERT_NE(back, nullptr);
    // At 0.25 of the way, the reversed action shows its inner move at 0.75: 5 + 10 * 0.75 = 12.5.
    // A forward move would be at 7.5.
    runTo(back, probe, 0.25f);
    EXPECT_NEAR(probe->getPosition().x, 12.5f, 1e-3);
}

// Counts given as fractions or wrapped values act as their integer part.
TEST_F(UIXMLMgrActionTest, CountsUseTheIntegerPart) {
    struct Pair {
        const char* text;
        const char* same;
        const char* other;
    };
    const Pair pairs[] = {
        {"blink(1,2.9)", "blink(1,2)", "blink(1,3)"},
        {"jumpby(1,0,0,10,2.9)", "jumpby(1,0,0,10,2)", "jumpby(1,0,0,10,3)"},
        {"jumpto(1,0,0,10,1.5)", "jumpto(1,0,0,10,1)", "jumpto(1,0,0,10,2)"},
    };
    // Several moments are sampled because two counts can look alike at one of them. At 0.1 a jump
    // of height 10 stands at 6.4 with two jumps and at 8.4 with three.
    const float times[] = {0.1f, 0.2f, 0.3f, 0.45f, 0.7f, 0.9f};
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.text);
        bool differs = false;
        for (float t : times) {
            // Each moment needs untouched nodes, since runTo starts the action from wherever the
            // node already is.
            CCNode* nodes[3] = {CCNode::create(), CCNode::create(), CCNode::create()};
            const char* texts[3] = {pair.text, pair.same, pair.other};
            for (int i = 0; i < 3; ++i) {
                CCFiniteTimeAction* action = dynamic_cast<CCFiniteTimeAction*>(make(texts[i], nodes[i]));
                ASSERT_NE(action, nullptr);
                runTo(action, nodes[i], t);
            }
            EXPECT_EQ(nodes[0]->isVisible(), nodes[1]->isVisible()) << t;
            EXPECT_NEAR(nodes[0]->getPosition().y, nodes[1]->getPosition().y, 1e-4) << t;
            if (nodes[0]->isVisible() != nodes[2]->isVisible() ||
                std::fabs(nodes[0]->getPosition().y - nodes[2]->getPosition().y) > 1e-3)
                differs = true;
        }
        // Guards the equality checks above: if the sampled moments could not tell the two counts
        // apart, agreeing with the right one would prove nothing.
        EXPECT_TRUE(differs);
    }
}

TEST_F(UIXMLMgrActionTest, OrbitCameraMovesTheEyeLikeTheEngineAction) {
    CCNode* built = CCNode::create();
    CCNode* direct = CCNode::create();
    // The text has eight numbers and the action takes seven, so the final 9 must be ignored for
    // both cameras to agree.
    CCFiniteTimeAction* fromText =
        dynamic_cast<CCFiniteTimeAction*>(make("orbitcamera(1,1,0,30,60,10,45,9)", built));
    ASSERT_NE(fromText, nullptr);
    runTo(fromText, built, 0.5f);
    // An action made directly with the same seven values serves as the reference, so the test
    // needs no camera formula of its own.
    runTo(CCOrbitCamera::create(1, 1, 0, 30, 60, 10, 45), direct, 0.5f);
    float a[3], b[3];
    built->getCamera()->getEyeXYZ(&a[0], &a[1], &a[2]);
    direct->getCamera()->getEyeXYZ(&b[0], &b[1], &b[2]);
    // The camera's radius unit is FLT_EPSILON: compare in that unit.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i] / FLT_EPSILON, b[i] / FLT_EPSILON, 1e-3);
    // Two cameras that did not move would also match, so the eye must have a clear sideways
    // offset.
    EXPECT_GT((std::fabs(a[0]) + std::fabs(a[1])) / FLT_EPSILON, 0.5f);
}

TEST_F(UIXMLMgrActionTest, NumbersOutOfRangeConvertWithoutFault) {
    // Far beyond the integer range, NaN and infinity: held at the range's
    // ends (NaN as 0) before the low bits are taken.
    const char* texts[] = {
        "tintto(1,1e30,-1e30,nan)", "tintby(1,1e30,-1e30,nan)", "blink(1,1e30)",
        "jumpby(1,0,0,1,-1e30)",    "jumpto(1,0,0,1,nan)",      "color(1,inf,-inf,nan,1e30,0,0)",
        "opa(1,1e30,nan)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CCLayerColor* node = CCLayerColor::create(ccc4(100, 100, 100, 200));
        CCFiniteTimeAction* action = dynamic_cast<CCFiniteTimeAction*>(make(text, node));
        ASSERT_NE(action, nullptr);
        // Stops halfway, since these rows only have to build and take a step with extreme values;
        // the exact end values are checked after the loop.
        runTo(action, node, 0.5f);
    }
    CCLayerColor* node = CCLayerColor::create(ccc4(100, 100, 100, 200));
    CCAction* action = make("tintto(1,1e30,-1e30,nan)", node);
    runToEnd(action, node);
    // The low byte of 0x7FFFFFFF is 0xFF and that of 0x80000000 is 0x00, so the huge positive
    // value ends at full red and the huge negative one at no green.
    EXPECT_EQ(node->getColor().r, 0xFF);  // INT32_MAX
    EXPECT_EQ(node->getColor().g, 0x00);  // INT32_MIN
    EXPECT_EQ(node->getColor().b, 0x00);
}

TEST_F(UIXMLMgrActionTest, NodeIsNeededOnlyByTpxmlAndCallfunc) {
    EXPECT_NE(make("delay(1)"), nullptr);
    EXPECT_NE(make("sequence(delay(1),show())"), nullptr);
    // With no node there is no sprite to read an animation from and no chain to search for a
    // handler, so both keywords build nothing.
    EXPECT_EQ(make("tpxml()"), nullptr);
    EXPECT_EQ(make("callfunc(onAction)"), nullptr);
    // Other kinds of node do not hold an animation.
    EXPECT_EQ(make("tpxml()", probe), nullptr);
    EXPECT_EQ(make("tpxml()", CCSprite::create()), nullptr);
}

// tpxml() replays a copy of the animation a manual sprite keeps; a sprite
// without one builds nothing.
TEST_F(UIXMLMgrActionTest, TpxmlCopiesTheSpritesManualAnimation) {
    Tessarine::CommonSprite* sprite = new Tessarine::CommonSprite();
    sprite->autorelease();
    EXPECT_EQ(make("tpxml()", sprite), nullptr);
    CCDelayTime* kept = CCDelayTime::create(2.5f);
    sprite->setManualAnimation(kept);
    CCAction* replay = make("tpxml()", sprite);
    ASSERT_NE(replay, nullptr);
    // An action keeps its own target and elapsed time, so handing out the stored object itself
    // would let one replay disturb another. The duration check below shows that the copy keeps its
    // settings.
    EXPECT_NE(replay, kept);
    CCDelayTime* copy = dynamic_cast<CCDelayTime*>(replay);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.5f);
    EXPECT_NE(make("sequence(show(),tpxml(),hide())", sprite), nullptr);
}

TEST_F(UIXMLMgrActionTest, DeepNestingIsRefusedNotRecursedWithoutBound) {
    // Wraps a one-second delay in the given number of reverse calls: two levels give
    // "reverse(reverse(delay(1)))".
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += "reverse(";
        text += "delay(1)";
        text += std::string(static_cast<size_t>(levels), ')');
        return text;
    };
    EXPECT_NE(make(nested(10).c_str()), nullptr);
    // 64 wrappers around the delay are the deepest that still build; one more is refused as a
    // whole, not shortened. The 20000-level text checks that the limit takes effect before the
    // stack runs out.
    EXPECT_NE(make(nested(64).c_str()), nullptr);
    EXPECT_EQ(make(nested(65).c_str()), nullptr);
    EXPECT_EQ(make(nested(20000).c_str()), nullptr);
    // The limit is on depth, not on the number of items: 501 delays side by side are accepted and
    // last 501 * 0.5 = 250.5.
    std::string wide = "sequence(";
    for (int i = 0; i < 500; ++i) wide += "delay(0.5),";
    wide += "delay(0.5))";
    CCFiniteTimeAction* all = dynamic_cast<CCFiniteTimeAction*>(make(wide.c_str()));
    ASSERT_NE(all, nullptr);
    EXPECT_NEAR(all->getDuration(), 250.5f, 1e-2);
}

// ---- callfunc ----

TEST_F(UIXMLMgrActionTest, CallfuncFindsTheNearestNodeThatKnowsTheName) {
    std::vector<std::string> log;
    HandlerNode* root = HandlerNode::make("onAction", "root", &log);
    CCNode* plain = CCNode::create();
    HandlerNode* silent = HandlerNode::make("other", "silent", &log);
    HandlerNode* leaf = HandlerNode::make("onAction", "leaf", &log);
    // The chain from the top is root, plain, silent, leaf. It mixes a node without the protocol
    // and one that knows a different name, so a search from silent has to pass both to reach root.
    root->addChild(plain);
    plain->addChild(silent);
    silent->addChild(leaf);

    // The node's own handler wins over an ancestor's.
    CCCallFunc* own = dynamic_cast<CCCallFunc*>(make("callfunc(onAction)", leaf));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getTargetCallback(), leaf);
    // The search stops at the first match; asking further up would have raised this count.
    EXPECT_EQ(root->asked, 0);

    // Nodes without the protocol or without the name are passed over.
    CCCallFunc* up = dynamic_cast<CCCallFunc*>(make("callfunc(onAction)", silent));
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->getTargetCallback(), root);
    // One question per node: silent was asked once and declined, then root answered. The earlier
    // search from leaf had reached neither.
    EXPECT_EQ(silent->asked, 1);
    EXPECT_EQ(root->asked, 1);

    CCCallFunc* other = dynamic_cast<CCCallFunc*>(make("callfunc(other)", leaf));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getTargetCallback(), silent);

    // Nobody knows the name, or the name is given with blanks.
    EXPECT_EQ(make("callfunc(missing)", leaf), nullptr);
    EXPECT_EQ(make("callfunc( onAction)", leaf), nullptr);
    EXPECT_EQ(make("callfunc()", leaf), nullptr);

    // A detached node whose chain knows no such name builds nothing.
    CCNode* detached = CCNode::create();
    // The search ends at a node without a parent and then yields no action, rather than one with
    // an empty target.
    EXPECT_EQ(make("callfunc(onAction)", detached), nullptr);
    EXPECT_EQ(make("callfunc(other)", HandlerNode::make("onAction", "alone", &log)), nullptr);

    // Names in UTF-8 are compared as they stand.
    HandlerNode* wide = HandlerNode::make("\xE5\xAE\x8C\xE6\x88\x90", "wide", &log);
    CCCallFunc* named = dynamic_cast<CCCallFunc*>(make("callfunc(\xE5\xAE\x8C\xE6\x88\x90)", wide));
    ASSERT_NE(named, nullptr);
    named->startWithTarget(wide);
    named->step(0);
    // The single entry also shows that the earlier lookups only built actions and did not call any
    // handler.
    EXPECT_EQ(log, std::vector<std::string>({"wide"}));
}

TEST_F(UIXMLMgrActionTest, SetActionRunsTheActionOnTheNode) {
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* scene = CCScene::create();
    // cocos2d keeps a node's actions paused until the node is running. One main loop pass enters
    // the scene, so children added afterwards start running at once and their actions advance.
    director->runWithScene(scene);
    director->mainLoop();
    std::vector<std::string> log;
    HandlerNode* owner = HandlerNode::make("onAction", "owner", &log);
    HandlerNode* child = HandlerNode::make("onOther", "child", &log);
    scene->addChild(owner);
    owner->addChild(child);
    child->setPosition(CCPoint(0, 0));

    EXPECT_FALSE(mgr->setActionFromString(nullptr, "delay(1)"));
    EXPECT_FALSE(mgr->setActionFromString(child, "foo(1)"));
    EXPECT_FALSE(mgr->setActionFromString(child, ""));
    // A refused text must leave the node without any action, not with an empty or partly built
    // one.
    EXPECT_EQ(child->numberOfRunningActions(), 0u);

    // The child answers a different name, so the callback has to go to the owner although the
    // sequence runs on the child.
    ASSERT_TRUE(mgr->setActionFromString(child, "sequence(moveby(0.5,10,0),callfunc(onAction),hide())"));
    EXPECT_EQ(child->numberOfRunningActions(), 1u);
    // The clock must advance before the loop runs, because the director takes its frame time from
    // the clock.
    auto frame = [director](double seconds) {
        CCClock::advance(seconds);
        director->mainLoop();
    };
    frame(0.1);  // the first frame starts the clock
    frame(0.25);
    // The 0.1 of the first frame does not count, so 0.25 of the 0.5 second move has passed: half
    // of 10 is 5.
    EXPECT_NEAR(child->getPosition().x, 5, 1e-3);
    EXPECT_TRUE(log.empty());
    frame(0.25);
    frame(0.1);
    EXPECT_EQ(log, std::vector<std::string>({"owner"}));
    EXPECT_FALSE(child->isVisible());
    EXPECT_NEAR(child->getPosition().x, 10, 1e-3);
    EXPECT_EQ(child->numberOfRunningActions(), 0u);
    // A further second of frames checks that the finished sequence is gone and does not call the
    // handler again.
    for (int i = 0; i < 4; ++i) frame(0.25);
    EXPECT_EQ(log.size(), 1u);
}

// ---- the item splitter ----

struct SplitRow {
    const char* text;
    std::vector<std::string> items;
};

// Commas inside a closed call do not cut, so "rotateby(1,90),4" gives two items. A plain piece
// under three characters survives only at the end: "abc,de,fgh" loses "de", and "1,2,3" keeps just
// "3". When a parenthesis is left open, its commas still restart the item, so "moveby(1,2" leaves
// "2".
const SplitRow kSplitRows[] = {
    {"", {}},
    {"delay(1),fadeout(1)", {"delay(1)", "fadeout(1)"}},
    {"delay(1), fadeout(1)", {"delay(1)", " fadeout(1)"}},
    {"rotateby(1,90),4", {"rotateby(1,90)", "4"}},
    {"sequence(moveby(0.2,0,10),moveby(0.2,0,-10)),3", {"sequence(moveby(0.2,0,10),moveby(0.2,0,-10))", "3"}},
    {"spawn(delay(1),show()),x(1)", {"spawn(delay(1),show())", "x(1)"}},
    // Ending right after ')', or with commas after it.
    {"delay(1)", {"delay(1)"}},
    {"delay(1),", {"delay(1)"}},
    {"delay(1),,", {"delay(1)"}},
    {"x(),y(),", {"x()", "y()"}},
    {"delay(1))", {"delay(1)"}},
    {"delay(1)))", {"delay(1)", ")"}},
    // Plain pieces: shorter than three characters only at the end.
    {"1,2,3", {"3"}},
    {"abc,de,fgh", {"abc", "fgh"}},
    {",,,", {}},
    {",", {}},
    // A lone or unbalanced parenthesis.
    {")", {")"}},
    {"(", {"("}},
    {"a)b,c", {"a)b", "c"}},
    {"delay(1", {"delay(1"}},
    {"moveby(1,2", {"2"}},
    {"a(b(c),d", {"d"}},
    {"(delay(1)),hide()", {"(delay(1))", "hide()"}},
    // No comma after a call: the next item starts at the text's start.
    {"delay(1)fadeout(2)", {"delay(1)", "delay(1)fadeout(2)"}},
    // Multi-byte UTF-8, including a cut-off four-byte sequence at the end.
    {"\xE4\xB8\xAD(1),\xE6\x96\x87", {"\xE4\xB8\xAD(1)", "\xE6\x96\x87"}},
    {"\xF0\x9F\x98\x80(1)", {"\xF0\x9F\x98\x80(1)"}},
    {"a(1),\xF0\x9F\x98", {"a(1)", "\xF0\x9F\x98"}},
    {"\xF0\x9F(),\xFF\xFE)", {"\xF0\x9F()", "\xFF\xFE)"}},
};

TEST(UIXMLMgrActionSplit, CutsTopLevelItemsAndNeverPastTheEnd) {
    for (const SplitRow& row : kSplitRows) {
        SCOPED_TRACE(row.text);
        // The list starts with old entries, so a splitter that appended without clearing it would
        // fail on every row.
        std::vector<XString> list(3, XString("stale"));
        // An exact-size copy, so that any read past the end is caught.
        const std::string bytes(row.text);
        const XString text(bytes.data(), static_cast<long>(bytes.size()));
        const int count = Tessarine::SplitMethodAndParamToVector(text, list);
        std::vector<std::string> got;
        // Items are rebuilt from pointer and length, so the comparison covers exactly the bytes
        // each item claims to hold.
        for (const XString& item : list)
            got.push_back(std::string(item.c_str(), static_cast<size_t>(item.GetLength())));
        EXPECT_EQ(got, row.items);
        // The returned count must match the list, including 0 for texts that give no items.
        EXPECT_EQ(count, static_cast<int>(list.size()));
    }
}

// Every prefix of a nested text, as a layout cut short would give it.
TEST_F(UIXMLMgrActionTest, TruncatedTextsBuildSafely) {
    const std::string full =
        "sequence(spawn(delay(0.5),opa(0.5,0,255)),repeat(rotateby(1,90),2),callfunc(onAction),"
        "\xE4\xB8\xAD(1),easein(moveby(1,2,3)))";
    std::vector<std::string> log;
    HandlerNode* owner = HandlerNode::make("onAction", "owner", &log);
    // Runs from the empty text up to and including the full one. Some cuts fall inside a number, a
    // call or a multi-byte character, so both the builder and the splitter must cope with each of
    // those.
    for (size_t n = 0; n <= full.size(); ++n) {
        const XString text(full.data(), static_cast<long>(n));
        CCAction* action = mgr->createActionFromString(text, owner);
        std::vector<XString> items;
        Tessarine::SplitMethodAndParamToVector(text, items);
        // Shorter texts may give an action or nothing, and either is accepted as long as the calls
        // return. Only the complete text has a fixed result.
        if (n == full.size()) {
            CCFiniteTimeAction* finite = dynamic_cast<CCFiniteTimeAction*>(action);
            ASSERT_NE(finite, nullptr);
            // The spawn lasts 0.5, the repeat 2 * 1, the callback 0 and the ease 1. The unknown
            // multi-byte keyword is dropped and adds nothing, so the total is 3.5.
            EXPECT_NEAR(finite->getDuration(), 0.5f + 2 + 1, 1e-4);
        }
    }
}

}  // namespace uixmlmgraction_test
