/*
 * Exercises the two actions that play frame animations described by tpxml text: CCTpxmlAnimate,
 * which changes the sprite it runs on, and CCActionShapeAnimate, which changes the sprite of its
 * ActionShape and carries the anchor, hit point, unit labels and effects along. Most tests parse
 * an in-memory text through Init, drive the action with update(t) or step(dt), and read the result
 * back through ShownFrame; the others load fixture files by path. A shape has to be named and set
 * before Init, because the run cycle is already in the duration when Init returns. The tests share
 * global state, namely the run speeds, which the fixture restores, and the director's action
 * manager, from which tests remove the actions they left running.
 */
#include "map/AnimateAction.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCActionManager.h"
#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCSpriteFrame.h"
#include "cocos2d/CCTexture2D.h"
#include "map/ActionShape.h"
#include "map/ImageShape.h"
#include "map/UnitMove.h"
#include "unit/QMUnit.h"

using cocos2d::CCSprite;
using kdx_singlebyte::XString;
using Tessarine::ActionShape;
using Tessarine::CCActionShapeAnimate;
using Tessarine::CCTpxmlAnimate;
using Tessarine::ImageShape;
using Tessarine::QMUnit;

namespace animateaction_test {

// NaN compares false with everything, so a plain range check can let it through, and converting it
// to an integer index is undefined. The tables expect it to count as progress 0.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Frames of 100, 200 and 100 ms and no cycle duration: 400 ms, frame-timed.
const char* const kTimed =
    "<tpxml File=\"x.png\"><RelativeParams>"
    "<F Locate=\"0,0\" Size=\"0.25,1\" Duraion=\"100\"/>"
    "<F Locate=\"0.25,0\" Size=\"0.25,1\" Duraion=\"200\"/>"
    "<F Locate=\"0.5,0\" Size=\"0.25,1\" Duraion=\"100\"/>"
    "</RelativeParams></tpxml>";
// A 600 ms cycle over four frames: 150 ms each.
const char* const kUniform =
    "<tpxml File=\"x.png\"><RelativeParams Duration=\"600\">"
    "<F Locate=\"0,0\" Size=\"0.25,1\"/><F Locate=\"0.25,0\" Size=\"0.25,1\"/>"
    "<F Locate=\"0.5,0\" Size=\"0.25,1\"/><F Locate=\"0.75,0\" Size=\"0.25,1\"/>"
    "</RelativeParams></tpxml>";
// With one frame, each progress has to land on index 0, also at t = 1, where the walk has used up
// the whole 100 ms.
const char* const kSingleTimed =
    "<tpxml><RelativeParams><F Locate=\"0,0\" Size=\"1,1\" Duraion=\"100\"/></RelativeParams></tpxml>";
// At t = 1 the even split gives 1 * 1 = index 1, one past the end. Holding the last frame and
// wrapping to the first both lead back to 0 here.
const char* const kSingleUniform =
    "<tpxml><RelativeParams Duration=\"300\"><F Locate=\"0,0\" Size=\"1,1\"/></RelativeParams></tpxml>";
// Box.x 200 and Step 0.5: a footstep of 100 points; four 100 ms frames.
const char* const kRun =
    "<tpxml><RelativeParams Box=\"200,0\" Step=\"0.5\">"
    "<F Locate=\"0,0\" Size=\"0.25,1\" Duraion=\"100\"/><F Locate=\"0.25,0\" Size=\"0.25,1\" "
    "Duraion=\"100\"/>"
    "<F Locate=\"0.5,0\" Size=\"0.25,1\" Duraion=\"100\"/><F Locate=\"0.75,0\" Size=\"0.25,1\" "
    "Duraion=\"100\"/>"
    "</RelativeParams></tpxml>";

// The texture of every in-memory case: 64 x 32 points.
cocos2d::CCTexture2D* MakeTexture() {
    std::vector<unsigned char> pixels(64 * 32 * 4, 255);
    cocos2d::CCTexture2D* texture = new cocos2d::CCTexture2D();
    // EXPECT rather than ASSERT, since gtest's fatal assertions return without a value and do not
    // compile in a function that returns something.
    EXPECT_TRUE(texture->initWithData(pixels.data(), cocos2d::kCCTexture2DPixelFormat_RGBA8888, 64, 32,
                                      cocos2d::CCSize(64, 32)));
    texture->autorelease();
    return texture;
}

// Pairs with onExit in the tests that let the action manager run actions on the sprite; they stop
// its actions first, because the manager is shared and holds on to targets that still have some.
CCSprite* MakeSprite() {
    CCSprite* sprite = CCSprite::create();
    sprite->onEnter();  // running, so the action manager steps its actions
    return sprite;
}

// Which frame of the action's animation the sprite shows; -1 for none.
int ShownFrame(CCSprite* sprite, const CCTpxmlAnimate& action) {
    // An action whose init was refused has no animation, and the answer is then -1, as it is for a
    // sprite that shows something else.
    cocos2d::CCArray* frames = action.GetAnimation() ? action.GetAnimation()->getFrames() : nullptr;
    for (unsigned i = 0; frames && i < frames->count(); ++i) {
        auto* frame = static_cast<cocos2d::CCAnimationFrame*>(frames->objectAtIndex(i));
        // Frames are compared by what they display, so two frames cut from the same rect cannot be
        // told apart and the lower index is returned. Tests that need the exact index therefore
        // give each frame its own Locate.
        if (sprite->isFrameDisplayed(frame->getSpriteFrame())) return static_cast<int>(i);
    }
    return -1;
}

// A durationOverride of 0 means none. False can come from the parse or from InitFromXml; tests
// that want to see InitFromXml itself refuse call it directly.
bool Init(CCTpxmlAnimate& action, const std::string& text, int durationOverride = 0) {
    // The document is destroyed on return, so the action must have taken everything it needs from
    // it by the time InitFromXml is done.
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(text.c_str(), text.size())) return false;
    return action.InitFromXml(doc, MakeTexture(), durationOverride);
}

// A tpxml text with the given "RelativeParams" attributes and frame elements.
std::string Tpxml(const std::string& params, const std::string& frames) {
    // Both parts are pasted in as they are, so callers write the attribute quotes themselves.
    // Empty params leave just a space before the bracket.
    return "<tpxml File=\"x.png\"><RelativeParams " + params + ">" + frames + "</RelativeParams></tpxml>";
}

// Gives each test the fixture folder as bundle root, so paths such as "tpxml/timed.tpxml" resolve,
// and puts the run speeds back afterwards.
class AnimateActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
        // sn_Speed is static and RunCycleFollowsTheRunSpeed overwrites its first entry. Without
        // the copy, the run cycles of later tests would depend on the order in which the tests
        // run.
        for (int i = 0; i < 4; ++i) savedSpeed_[i] = Tessarine::UnitMove::sn_Speed[i];
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i) Tessarine::UnitMove::sn_Speed[i] = savedSpeed_[i];
    }

    // A shape with a sprite; the animation is bound to it.
    REF<ActionShape> MakeShape(const char* actName) {
        REF<ActionShape> shape;
        shape.CreateInstance();
        // No onEnter here, unlike in MakeSprite: the tests that use this shape call update
        // themselves and do not need the action manager to step it.
        shape->SetNode(CCSprite::create());
        shape->ActName = actName;  // named only: the animation under test plays it
        return shape;
    }

    int32_t savedSpeed_[4];
};

TEST_F(AnimateActionTest, FixtureFramesAndParams) {
    // The form with a path alone builds the action without a sprite to run it on, so the test
    // looks at what was read from the file.
    CCTpxmlAnimate* a = CCTpxmlAnimate::CreateWithFile(XString("tpxml/timed.tpxml"));
    ASSERT_NE(a, nullptr);
    // The comment between the frames is no frame.
    ASSERT_EQ(a->GetFrames().size(), 3u);
    ASSERT_EQ(a->GetAnimation()->getFrames()->count(), 3u);
    struct Want {
        float anchorX, anchorY, headX, headY, hitX, hitY;
        int32_t duration;
        cocos2d::CCRect rect;
    };
    // Texture 64 x 32; Footstep (0.25, 0.5), Headtop (0.25, 0.1), Hitpoint (0.25, 0.3).
    const Want want[] = {
        {0.5f, 0.5f, 16.0f, 28.8f, 16.0f, 22.4f, 100, cocos2d::CCRect(0, 0, 32, 32)},
        {0.3f, 0.4f, 9.6f, 19.2f, 9.6f, 12.8f, 200, cocos2d::CCRect(32, 0, 32, 16)},     // ";" and tab
        {0.5f, 0.5f, 16.0f, 20.8f, 16.0f, 14.4f, 100, cocos2d::CCRect(32, 16, 32, 16)},  // blank, ", "
    };
    for (size_t i = 0; i < 3; ++i) {
        const CCTpxmlAnimate::FrameInfo& f = a->GetFrames()[i];
        EXPECT_NEAR(f.anchorX, want[i].anchorX, 1e-5) << i;
        EXPECT_NEAR(f.anchorY, want[i].anchorY, 1e-5) << i;
        EXPECT_NEAR(f.headX, want[i].headX, 1e-4) << i;
        EXPECT_NEAR(f.headY, want[i].headY, 1e-4) << i;
        EXPECT_NEAR(f.hitX, want[i].hitX, 1e-4) << i;
        EXPECT_NEAR(f.hitY, want[i].hitY, 1e-4) << i;
        EXPECT_EQ(f.duration, want[i].duration) << i;
        auto* frame =
            static_cast<cocos2d::CCAnimationFrame*>(a->GetAnimation()->getFrames()->objectAtIndex(i));
        EXPECT_TRUE(frame->getSpriteFrame()->getRect().equals(want[i].rect)) << i;
    }
    EXPECT_EQ(a->GetCycleDuration(), 400);
    EXPECT_TRUE(a->IsFrameTimed());
    EXPECT_FLOAT_EQ(a->getDuration(), 0.4f);
    // The animation has one delay for all its frames, the mean of 400 ms over 3. The uneven times
    // of 100, 200 and 100 ms are kept in FrameInfo, and the frame is picked from those.
    EXPECT_FLOAT_EQ(a->GetAnimation()->getDelayPerUnit(), 0.4f / 3.0f);
    EXPECT_FLOAT_EQ(a->GetScale(), 200.0f / 64.0f * 2.0f);  // Box.x / texW times Scale
    EXPECT_EQ(a->GetStepLength(), 100);
    EXPECT_FALSE(a->IsHeightLight());
    EXPECT_FALSE(a->IsStopped());
}

TEST_F(AnimateActionTest, CreateWithFileChecksExtensionFileAndTexture) {
    struct Case {
        const char* path;
        bool loads;
    };
    const Case cases[] = {
        {"tpxml/timed.tpxml", true},    {"tpxml/sub/Upper.TPXML", true},  // any case; texture "../sheet.png"
                                                                          // beside the folder
        {"tpxml/plain.xml", false},  // a good animation, but not a .tpxml
        {"tpxml/missing.tpxml", false}, {"tpxml/notexture.tpxml", false}, {"tpxml", false}, {"", false},
    };
    for (const Case& c : cases) {
        CCTpxmlAnimate* a = CCTpxmlAnimate::CreateWithFile(XString(c.path));
        EXPECT_EQ(a != nullptr, c.loads) << c.path;
    }
    // A null sprite is refused in the four-argument form even though the file is good; without the
    // sprite arguments the same path loads.
    EXPECT_EQ(CCTpxmlAnimate::CreateWithFile(XString("tpxml/timed.tpxml"), nullptr, 0, 0), nullptr);
    EXPECT_EQ(CCTpxmlAnimate::CreateWithFile(XString("tpxml/plain.xml"), MakeSprite(), 0, 0), nullptr);
}

// Frame picks of both variants; progress outside [0, 1] is taken at the
// nearer end, so no t picks a frame the animation does not have.
TEST_F(AnimateActionTest, FramePicksForProgress) {
    // Each row is played twice, once by each class, because the two disagree at the end of an
    // evenly split cycle: spriteFrame is for CCTpxmlAnimate, shapeFrame for CCActionShapeAnimate.
    struct Case {
        const char* what;
        const char* text;
        float t;
        int spriteFrame;
        int shapeFrame;
    };
    // Timed frames are found by subtracting frame times from the elapsed time until nothing above
    // 0 is left: t = 0.76 is 304 ms, 304 - 100 - 200 = 4, so frame 2. Even frames use t times the
    // count: 0.6 * 4 = 2.4 gives frame 2, and 1.0 * 4 = 4 is held at 3 by the sprite variant but
    // wraps to 0 in the shape variant. The largest float times 4 overflows to infinity, so
    // progress has to be bounded before it is multiplied.
    const Case cases[] = {
        {"timed", kTimed, 0.0f, 0, 0},
        {"timed", kTimed, 0.25f, 0, 0},  // d = 100: frame 0 ends exactly
        {"timed", kTimed, 0.26f, 1, 1},
        {"timed", kTimed, 0.5f, 1, 1},  // d = 200: 100 > 0, then -100
        {"timed", kTimed, 0.76f, 2, 2},
        {"timed", kTimed, 1.0f, 2, 2},
        {"timed", kTimed, kNaN, 0, 0},
        {"timed", kTimed, -3.0f, 0, 0},
        {"timed", kTimed, 7.0f, 2, 2},
        {"timed", kTimed, kInf, 2, 2},
        {"uniform", kUniform, 0.0f, 0, 0},
        {"uniform", kUniform, 0.24f, 0, 0},
        {"uniform", kUniform, 0.25f, 1, 1},
        {"uniform", kUniform, 0.6f, 2, 2},
        {"uniform", kUniform, 0.99f, 3, 3},
        {"uniform", kUniform, 1.0f, 3, 0},  // the shape's cycle ends on frame 0
        {"uniform", kUniform, 1.5f, 3, 0},
        {"uniform", kUniform, kNaN, 0, 0},
        {"uniform", kUniform, -0.5f, 0, 0},
        {"uniform", kUniform, -kInf, 0, 0},
        {"uniform", kUniform, std::numeric_limits<float>::max(), 3, 0},
        {"single timed", kSingleTimed, 0.7f, 0, 0},
        {"single timed", kSingleTimed, 1.0f, 0, 0},
        {"single uniform", kSingleUniform, 0.7f, 0, 0},
        {"single uniform", kSingleUniform, 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        CCTpxmlAnimate* a = new CCTpxmlAnimate();
        // The reference from new goes to the autorelease pool at once, so an ASSERT that leaves
        // the test early does not leak the action.
        a->autorelease();
        ASSERT_TRUE(Init(*a, c.text)) << c.what;
        CCSprite* sprite = MakeSprite();
        a->startWithTarget(sprite);
        a->update(c.t);
        const int i = ShownFrame(sprite, *a);
        EXPECT_EQ(i, c.spriteFrame) << c.what << " t=" << c.t;
        // The EXPECT above does not end the test, and an index of -1 would read outside the frame
        // list.
        if (i >= 0) {
            EXPECT_FLOAT_EQ(sprite->getAnchorPoint().x, a->GetFrames()[i].anchorX);
            EXPECT_FLOAT_EQ(sprite->getAnchorPoint().y, a->GetFrames()[i].anchorY);
        }

        REF<ActionShape> shape = MakeShape("待机");
        CCActionShapeAnimate* s = new CCActionShapeAnimate();
        s->autorelease();
        // Set before Init, as the run cycle needs; the idle name used here keeps the cycle of the
        // text.
        s->SetShape(shape.get());
        ASSERT_TRUE(Init(*s, c.text)) << c.what;
        s->startWithTarget(shape->GetSprite());
        s->update(c.t);
        EXPECT_EQ(ShownFrame(shape->GetSprite(), *s), c.shapeFrame) << c.what << " t=" << c.t << " (shape)";
    }
}

TEST_F(AnimateActionTest, SteppedCycleShowsFramesAndEnds) {
    CCTpxmlAnimate* a = new CCTpxmlAnimate();
    a->autorelease();
    ASSERT_TRUE(Init(*a, kTimed));
    CCSprite* sprite = MakeSprite();
    a->startWithTarget(sprite);
    a->step(0.0f);  // the first step starts the clock: t = 0
    EXPECT_EQ(ShownFrame(sprite, *a), 0);
    a->step(0.2f);  // t = 0.5
    EXPECT_EQ(ShownFrame(sprite, *a), 1);
    EXPECT_FALSE(a->isDone());
    // The clock is now at 0.45 s of a 0.4 s cycle. Progress stops at 1, so the last frame stays on
    // show while the action reports that it is done.
    a->step(0.25f);
    EXPECT_EQ(ShownFrame(sprite, *a), 2);
    EXPECT_TRUE(a->isDone());

    // A target that is not a sprite shows nothing.
    cocos2d::CCNode* node = cocos2d::CCNode::create();
    a->startWithTarget(node);
    a->update(0.5f);
    a->stopAtFrame(1);
    // A stop that could not show its frame must not mark the action as held.
    EXPECT_FALSE(a->IsStopped());
    EXPECT_EQ(a->beginAtFrame(0), 0);
}

TEST_F(AnimateActionTest, InitFromXmlRefusesWhatHasNoFrames) {
    struct Case {
        const char* what;
        const char* text;
        bool texture;
    };
    // Each text is well-formed XML, so Parse succeeds and the refusal has to come from
    // InitFromXml. A comment inside RelativeParams is a child node but does not count as a frame.
    const Case cases[] = {
        {"no texture", kUniform, false},
        {"no RelativeParams", "<tpxml File=\"x.png\"><Other><F Size=\"1,1\"/></Other></tpxml>", true},
        {"no frame", "<tpxml><RelativeParams Duration=\"100\"/></tpxml>", true},
        {"only a comment", "<tpxml><RelativeParams Duration=\"100\"><!-- none --></RelativeParams></tpxml>",
         true},
    };
    for (const Case& c : cases) {
        kdx_singlebyte::XmlParse doc;
        ASSERT_TRUE(doc.Parse(c.text, std::strlen(c.text))) << c.what;
        CCTpxmlAnimate* a = new CCTpxmlAnimate();
        a->autorelease();
        EXPECT_FALSE(a->InitFromXml(doc, c.texture ? MakeTexture() : nullptr, 0)) << c.what;
        EXPECT_EQ(a->GetAnimation(), nullptr) << c.what;
        EXPECT_TRUE(a->GetFrames().empty()) << c.what;
        // A refused init leaves an action that can still be started, updated and restarted. Having
        // no frames, it answers 0 even for index 3.
        CCSprite* sprite = MakeSprite();
        a->startWithTarget(sprite);
        a->update(0.5f);  // an empty action shows nothing
        EXPECT_EQ(a->beginAtFrame(3), 0);
        EXPECT_EQ(a->beginAtFrame(0), 0);
    }
}

// Durations come from the file: the sum is taken wide and held in 32 bits.
TEST_F(AnimateActionTest, CycleDurationFromFileSumAndOverride) {
    // Three of these add up to 6442450941, far beyond 32 bits, so a sum kept in int32_t would
    // overflow, which is undefined for signed values. The expected result is the nearest limit.
    const std::string big = "<F Size=\"1,1\" Duraion=\"2147483647\"/>";
    const std::string low = "<F Size=\"1,1\" Duraion=\"-2147483648\"/>";
    struct Case {
        const char* what;
        // An owned string, because some rows are built by Tpxml from temporaries that are gone
        // once the table is initialised.
        std::string text;
        int durationOverride;
        int32_t duration;
        bool frameTimed;
    };
    // A duration below 1 counts as not given, both in the file and as an override: -5 in the file
    // falls back to the frame sum of 30. An override changes the length of the cycle but not how
    // frames are picked, so the timed file stays frame-timed at 1000 ms.
    const Case cases[] = {
        {"sum", kTimed, 0, 400, true},
        {"override of a timed file", kTimed, 1000, 1000, true},
        {"override below 1 is none", kTimed, -1, 400, true},
        {"file duration", kUniform, 0, 600, false},
        {"override of a file duration", kUniform, 50, 50, false},
        {"negative file duration sums", Tpxml("Duration=\"-5\"", "<F Size=\"1,1\" Duraion=\"30\"/>"), 0, 30,
         true},
        {"sum saturates up", Tpxml("", big + big + big), 0, INT32_MAX, true},
        {"sum saturates down", Tpxml("", low + low), 0, INT32_MIN, true},
        {"no durations", Tpxml("", "<F Size=\"1,1\"/><F Size=\"1,1\"/>"), 0, 0, true},
    };
    for (const Case& c : cases) {
        CCTpxmlAnimate* a = new CCTpxmlAnimate();
        a->autorelease();
        ASSERT_TRUE(Init(*a, c.text, c.durationOverride)) << c.what;
        EXPECT_EQ(a->GetCycleDuration(), c.duration) << c.what;
        EXPECT_EQ(a->IsFrameTimed(), c.frameTimed) << c.what;
        // The zero and negative sums have no meaningful length in seconds to compare, so for them
        // just the frame picks below are checked.
        if (c.duration > 0) {
            EXPECT_FLOAT_EQ(a->getDuration(), c.duration * 0.001f) << c.what;
        }
        // Whatever the durations, every progress picks a frame of the animation.
        CCSprite* sprite = MakeSprite();
        a->startWithTarget(sprite);
        // The awkward rows are those where the cycle and the frame times disagree. With the
        // override of 1000 ms, t = 0.999 asks for 999 ms although the frames last 400 ms in total,
        // so the walk runs past the last frame and must still end on a valid index. A total of 0
        // or INT32_MIN must do so as well.
        for (float t : {kNaN, -kInf, -1.0f, 0.0f, 0.3f, 0.999f, 1.0f, 2.0f, kInf}) {
            a->update(t);
            const int i = ShownFrame(sprite, *a);
            EXPECT_TRUE(i >= 0 && i < static_cast<int>(a->GetFrames().size())) << c.what << " t=" << t;
        }
    }
}

TEST_F(AnimateActionTest, FrameWithoutSizeStandsOnItsCorner) {
    struct Case {
        const char* frame;
        float anchorX, anchorY;
    };
    // The anchor is a quotient by the frame size, so a size of 0 on either axis, or no Size at
    // all, puts both coordinates at 0 instead of dividing by zero. The last row is the ordinary
    // case: x = (0.5 - 0.1) / 0.5 = 0.8 and y = 1 - (0.5 - 0.1) / 0.5 = 0.2.
    const Case cases[] = {
        {"<F Locate=\"0,0\"/>", 0.0f, 0.0f},
        {"<F Size=\"0,1\" OpacityOffset=\"0.1,0.1\"/>", 0.0f, 0.0f},
        {"<F Size=\"1,0\" OpacityOffset=\"0.1,0.1\"/>", 0.0f, 0.0f},
        {"<F Size=\"0.5,0.5\" OpacityOffset=\"0.1,0.1\"/>", 0.8f, 0.2f},
    };
    for (const Case& c : cases) {
        CCTpxmlAnimate* a = new CCTpxmlAnimate();
        a->autorelease();
        ASSERT_TRUE(Init(*a, Tpxml("Footstep=\"0.5,0.5\" Duration=\"100\"", c.frame))) << c.frame;
        ASSERT_EQ(a->GetFrames().size(), 1u);
        EXPECT_NEAR(a->GetFrames()[0].anchorX, c.anchorX, 1e-5) << c.frame;
        EXPECT_NEAR(a->GetFrames()[0].anchorY, c.anchorY, 1e-5) << c.frame;
    }
}

// repeatTime / cycle + 1 runs when no count is given; a cycle without time plays once.
TEST_F(AnimateActionTest, CreateWithSpriteRepeats) {
    struct Case {
        const char* path;
        unsigned repeatTime;
        unsigned repeatCount;
        int cycles;  // 0: forever
        float cycle;
    };
    // The division is in whole cycles: 1000 / 400 + 1 = 3 runs and 399 / 400 + 1 = 1 run. A given
    // count wins over the time, so 5000 with count 2 plays twice, and with neither the action
    // repeats forever. The file without cycle time plays once, since there is nothing to divide
    // by.
    const Case cases[] = {
        {"tpxml/timed.tpxml", 0, 0, 0, 0.4f},    {"tpxml/timed.tpxml", 1000, 0, 3, 0.4f},
        {"tpxml/timed.tpxml", 5000, 2, 2, 0.4f}, {"tpxml/timed.tpxml", 0, 2, 2, 0.4f},
        {"tpxml/timed.tpxml", 399, 0, 1, 0.4f},  {"tpxml/zero.tpxml", 1000, 0, 1, 0.0f},
    };
    cocos2d::CCActionManager* manager = cocos2d::CCDirector::sharedDirector()->getActionManager();
    for (const Case& c : cases) {
        CCSprite* sprite = MakeSprite();
        CCTpxmlAnimate* a =
            CCTpxmlAnimate::CreateWithFile(XString(c.path), sprite, c.repeatTime, c.repeatCount);
        ASSERT_NE(a, nullptr) << c.path;
        EXPECT_EQ(ShownFrame(sprite, *a), 0) << "the first frame shows at once";
        EXPECT_FLOAT_EQ(sprite->getScaleX(), a->GetScale());
        // A single action on the sprite: the repetition wraps the animation rather than being
        // added beside it.
        ASSERT_EQ(manager->numberOfRunningActionsInTarget(sprite), 1u);
        // Steps of 50 ms up to 50 ms before the expected end, then past it.
        const float end = c.cycles == 0 ? 10.0f : c.cycles * c.cycle;
        manager->update(0.0f);  // the first step only starts the clock
        // Rounded, because the float quotient for 1.2 s may come out slightly below 23 and would
        // lose a step if it were cut off. For the file without cycle time the result is -1, so the
        // loop below does not run.
        const long steps = std::lround((end - 0.05f) / 0.05f);
        for (long i = 0; i < steps; ++i) manager->update(0.05f);
        if (end > 0.0f) {
            EXPECT_EQ(manager->numberOfRunningActionsInTarget(sprite), 1u)
                << c.path << " " << c.repeatTime << "/" << c.repeatCount << " ended early";
        }
        // The first of these steps reaches the expected end and the second passes it, so that
        // rounding in the summed time cannot leave the action just short of done.
        for (int i = 0; i < 2; ++i) manager->update(0.05f);
        EXPECT_EQ(manager->numberOfRunningActionsInTarget(sprite), c.cycles == 0 ? 1u : 0u)
            << c.path << " " << c.repeatTime << "/" << c.repeatCount;
        // Needed above all for the endless case, which would otherwise stay in the shared manager
        // and be stepped by later tests.
        sprite->stopAllActions();
        sprite->onExit();
    }
}

TEST_F(AnimateActionTest, HeightLightBlendsAdditively) {
    CCSprite* lit = MakeSprite();
    CCTpxmlAnimate* a = CCTpxmlAnimate::CreateWithFile(XString("tpxml/uniform.tpxml"), lit, 0, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsHeightLight());
    // With these factors the sprite's colour, weighted by its alpha, is added to what is already
    // drawn. GL_ONE as destination factor is what makes it additive, so the plain sprite below is
    // checked for that factor alone.
    EXPECT_EQ(lit->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(lit->getBlendFunc().dst, static_cast<GLenum>(GL_ONE));

    CCSprite* plain = MakeSprite();
    ASSERT_NE(CCTpxmlAnimate::CreateWithFile(XString("tpxml/timed.tpxml"), plain, 0, 1), nullptr);
    EXPECT_NE(plain->getBlendFunc().dst, static_cast<GLenum>(GL_ONE));
    for (CCSprite* sprite : {lit, plain}) {
        sprite->stopAllActions();
        sprite->onExit();
    }
}

TEST_F(AnimateActionTest, StopAtFrameHoldsForGood) {
    // The first index exists among the four frames; the others lie below or above them, with the
    // integer limits to catch arithmetic on the index that would overflow.
    const int indexes[] = {2, -1, 4, 99, INT_MAX, INT_MIN};
    for (int index : indexes) {
        CCTpxmlAnimate* a = new CCTpxmlAnimate();
        a->autorelease();
        ASSERT_TRUE(Init(*a, kUniform));
        CCSprite* sprite = MakeSprite();
        a->startWithTarget(sprite);
        // Progress 0.3 * 4 = 1.2, so frame 1 is on show when the stop arrives.
        a->update(0.3f);  // frame 1
        a->stopAtFrame(index);
        EXPECT_TRUE(a->IsStopped()) << index;
        // A frame the animation does not have holds the one shown.
        const int held = index == 2 ? 2 : 1;
        EXPECT_EQ(ShownFrame(sprite, *a), held) << index;
        EXPECT_FLOAT_EQ(sprite->getAnchorPoint().x, a->GetFrames()[held].anchorX);
        // The first step starts the clock and the other four add 2 s, more than three cycles of
        // 600 ms. A held action neither moves on nor finishes.
        for (int i = 0; i < 5; ++i) a->step(0.5f);
        EXPECT_EQ(ShownFrame(sprite, *a), held) << index;
        EXPECT_FALSE(a->isDone()) << index;
    }
}

TEST_F(AnimateActionTest, BeginAtFrameBoundsAndRestarts) {
    struct Case {
        int index;
        int result;
    };
    // The result is 0 for an accepted index and the frame count, 4, for one past the end. Negative
    // indexes are accepted like 0.
    const Case cases[] = {{0, 0}, {3, 0}, {-5, 0}, {INT_MIN, 0}, {4, 4}, {99, 4}, {INT_MAX, 4}};
    for (const Case& c : cases) {
        CCTpxmlAnimate* a = new CCTpxmlAnimate();
        a->autorelease();
        ASSERT_TRUE(Init(*a, kUniform));
        // Without a target the result is also 0, even for index 99, so 0 alone does not prove a
        // restart. That is why the elapsed time is checked further down.
        EXPECT_EQ(a->beginAtFrame(c.index), 0) << "no target";
        a->startWithTarget(MakeSprite());
        a->step(0.0f);
        a->step(0.3f);
        EXPECT_EQ(a->beginAtFrame(c.index), c.result) << c.index;
        // A restart takes the next step as elapsed time; a refused call leaves the clock.
        a->step(0.1f);
        // The clock stood at 0.3 s before the call. Accepted, it starts from 0 and shows 0.1 after
        // the step; refused, it goes on to 0.4. If the restart left the first-step flag set, the
        // step would be swallowed and the clock would read 0.
        EXPECT_NEAR(a->getElapsed(), c.result == 0 ? 0.1f : 0.4f, 1e-5) << c.index;
        EXPECT_FLOAT_EQ(a->getDuration(), 0.6f);
    }

    // The restart does not release a held frame.
    CCTpxmlAnimate* a = new CCTpxmlAnimate();
    a->autorelease();
    ASSERT_TRUE(Init(*a, kUniform));
    a->startWithTarget(MakeSprite());
    a->stopAtFrame(1);
    EXPECT_EQ(a->beginAtFrame(0), 0);
    EXPECT_TRUE(a->IsStopped());
}

TEST_F(AnimateActionTest, CopySharesTheAnimation) {
    REF<ActionShape> shape = MakeShape("跑");
    CCActionShapeAnimate* s = new CCActionShapeAnimate();
    s->autorelease();
    s->SetShape(shape.get());
    ASSERT_TRUE(Init(*s, kRun));
    s->startWithTarget(shape->GetSprite());
    // Stopped on purpose, so that the check on the copy shows that the held state is not carried
    // over.
    s->stopAtFrame(2);
    // Taken just before the copy: the copy adds one reference to the shared animation and its
    // release must give back exactly that one.
    const unsigned before = s->GetAnimation()->retainCount();

    // copy() hands its reference to the caller, so it is released below rather than autoreleased.
    CCActionShapeAnimate* copy = static_cast<CCActionShapeAnimate*>(s->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetAnimation(), s->GetAnimation());
    EXPECT_EQ(s->GetAnimation()->retainCount(), before + 1);
    EXPECT_EQ(copy->GetShape(), shape.get());
    EXPECT_EQ(copy->GetFrames().size(), 4u);
    EXPECT_EQ(copy->GetStepLength(), 100);
    EXPECT_EQ(copy->GetCycleDuration(), 400);
    EXPECT_TRUE(copy->IsFrameTimed());
    EXPECT_FLOAT_EQ(copy->GetScale(), s->GetScale());
    // Compared with the source rather than with a number, because this test leaves the run speed
    // as it finds it and the run cycle depends on it.
    EXPECT_FLOAT_EQ(copy->getDuration(), s->getDuration());  // the run cycle
    EXPECT_FALSE(copy->IsStopped());
    copy->release();
    EXPECT_EQ(s->GetAnimation()->retainCount(), before);

    CCTpxmlAnimate* plain = CCTpxmlAnimate::CreateWithFile(XString("tpxml/uniform.tpxml"));
    ASSERT_NE(plain, nullptr);
    CCTpxmlAnimate* plainCopy = static_cast<CCTpxmlAnimate*>(plain->copy());
    EXPECT_EQ(plainCopy->GetAnimation(), plain->GetAnimation());
    EXPECT_TRUE(plainCopy->IsHeightLight());
    EXPECT_EQ(plainCopy->GetCycleDuration(), 600);
    // The copy must keep the class of its source; the static_cast above would not notice a wrong
    // one.
    EXPECT_EQ(dynamic_cast<CCActionShapeAnimate*>(plainCopy), nullptr);
    plainCopy->release();
}

TEST_F(AnimateActionTest, ShapeFollowsTheFrame) {
    REF<ActionShape> shape = MakeShape("待机");
    CCActionShapeAnimate* s = new CCActionShapeAnimate();
    s->autorelease();
    s->SetShape(shape.get());
    const std::string text = Tpxml(
        "Footstep=\"0.5,1\" Hitpoint=\"0.5,0.5\" Duration=\"200\"",
        "<F Locate=\"0,0\" Size=\"0.5,1\"/><F Locate=\"0.5,0\" Size=\"0.5,1\" OpacityOffset=\"0.25,0.25\"/>");
    ASSERT_TRUE(Init(*s, text));
    EXPECT_FLOAT_EQ(s->GetFirstFrameWidth(), 32.0f);
    // Called without startWithTarget: the shape variant finds its sprite through the shape.
    // Progress 0.75 * 2 = 1.5 gives frame 1.
    s->update(0.75f);  // frame 1, whatever the action runs on
    EXPECT_EQ(ShownFrame(shape->GetSprite(), *s), 1);
    EXPECT_FLOAT_EQ(shape->GetAnchor().x, 0.5f);   // (0.5 - 0.25) / 0.5
    EXPECT_FLOAT_EQ(shape->GetAnchor().y, 0.25f);  // 1 - (1 - 0.25) / 1
    EXPECT_FLOAT_EQ(shape->GetSprite()->getAnchorPoint().y, 0.25f);
    EXPECT_FLOAT_EQ(shape->HitPoint.x, 16.0f);  // 64 * (0.5 - 0.25)
    EXPECT_FLOAT_EQ(shape->HitPoint.y, 24.0f);  // 32 - 32 * (0.5 - 0.25)

    // Without a shape, or with a shape that has no sprite, nothing moves.
    shape->SetNode(nullptr);
    // A marker that no frame yields. If the update went ahead without a sprite, frame 0 would
    // overwrite it with x = 64 * 0.5 = 32.
    shape->HitPoint = cocos2d::CCPoint(-1, -1);
    s->update(0.0f);
    EXPECT_EQ(shape->HitPoint.x, -1.0f);
    s->SetShape(nullptr);
    s->update(0.0f);

    // An action that was not initialised has no frames; its width reads 1 and an update leaves the
    // shape alone.
    CCActionShapeAnimate* empty = new CCActionShapeAnimate();
    empty->autorelease();
    EXPECT_FLOAT_EQ(empty->GetFirstFrameWidth(), 1.0f);
    empty->SetShape(shape.get());
    empty->update(0.5f);
}

// A step within the frame already shown leaves the sprite as it is, but a
// sprite changed in between by something else shows the frame again, whole.
TEST_F(AnimateActionTest, StepShowsTheFrameAgainAfterAnotherChange) {
    struct Case {
        const char* what;
        void (*change)(CCSprite* sprite, cocos2d::CCSpriteFrame* other);
    };
    // Each change alters something different: the frame itself, the content size alone, or the
    // rotation flag with rect and size kept. Remembering the last index, or comparing rects alone,
    // would miss some of them. The lambdas capture nothing, so they convert to the plain function
    // pointer in Case.
    const Case cases[] = {
        {"nothing", [](CCSprite*, cocos2d::CCSpriteFrame*) {}},
        {"another frame", [](CCSprite* sprite, cocos2d::CCSpriteFrame* other) { sprite->setDisplayFrame(other); }},
        {"another size", [](CCSprite* sprite, cocos2d::CCSpriteFrame*) {
             sprite->setContentSize(cocos2d::CCSize(5, 7));
         }},
        {"rotated rect", [](CCSprite* sprite, cocos2d::CCSpriteFrame*) {
             sprite->setTextureRect(sprite->getTextureRect(), true, sprite->getContentSize());
         }},
    };
    // The second frame measures 16 x 16 points and the first 32 x 32, so a sprite left on the
    // wrong frame or size fails the comparisons below.
    const std::string text = Tpxml("Footstep=\"0.5,1\" Hitpoint=\"0.5,0.5\" Duration=\"200\"",
                                   "<F Locate=\"0,0\" Size=\"0.5,1\"/><F Locate=\"0.5,0\" Size=\"0.25,0.5\" "
                                   "OpacityOffset=\"0.25,0.25\"/>");
    for (const Case& c : cases) {
        REF<ActionShape> shape = MakeShape("待机");
        CCActionShapeAnimate* s = new CCActionShapeAnimate();
        s->autorelease();
        s->SetShape(shape.get());
        ASSERT_TRUE(Init(*s, text));
        CCSprite* sprite = shape->GetSprite();
        s->update(0.75f);
        ASSERT_EQ(ShownFrame(sprite, *s), 1) << c.what;
        const cocos2d::CCSize size = sprite->getContentSize();
        // Holds the vertices, colours and texture coordinates to be drawn. Comparing it byte for
        // byte shows that the frame came back whole and not just in its rect and size.
        const cocos2d::ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
        auto* first = static_cast<cocos2d::CCAnimationFrame*>(s->GetAnimation()->getFrames()->objectAtIndex(0));
        c.change(sprite, first->getSpriteFrame());
        // 0.8 * 2 = 1.6 picks frame 1 again, so a shortcut taken on the index alone would skip the
        // repair.
        s->update(0.8f);  // still frame 1
        EXPECT_EQ(ShownFrame(sprite, *s), 1) << c.what;
        EXPECT_FALSE(sprite->isTextureRectRotated()) << c.what;
        EXPECT_TRUE(sprite->getContentSize().equals(size)) << c.what;
        const cocos2d::ccV3F_C4B_T2F_Quad now = sprite->getQuad();
        EXPECT_EQ(std::memcmp(&now, &quad, sizeof quad), 0) << c.what;
    }
}

// The unit's head point and label, its named effects by placement, its
// battle-effect nodes and the pet owner's label follow each frame.
TEST_F(AnimateActionTest, UnitPresentationFollowsTheFrame) {
    REF<ActionShape> shape = MakeShape("待机");
    stl::shared_ptr<QMUnit> unit = stl::shared_ptr<QMUnit>::make();
    shape->SetUnit(unit);
    unit->nameContainer = cocos2d::CCNode::create();
    unit->nameContainer->retain();  // the unit releases it
    stl::shared_ptr<QMUnit> petOwner = stl::shared_ptr<QMUnit>::make();
    shape->SetPetOwner(petOwner);
    cocos2d::CCNode* petLabel = cocos2d::CCNode::create();
    petLabel->retain();  // not the unit's
    petOwner->petLabelContainer = petLabel;

    // As the expected points below show, 0 puts an effect at the foot, 1 at the hit point and 2 at
    // the head. Repeated values check that each effect is moved, not just the first of its kind; 3
    // and -1 match no placement and must leave the effect where it was.
    const int32_t placements[] = {0, 1, 2, 0, 2, 3, -1};
    std::vector<REF<ImageShape>> effects;
    for (size_t k = 0; k < sizeof(placements) / sizeof(placements[0]); ++k) {
        REF<ImageShape> effect;
        effect.CreateInstance();
        // A start position that none of the expected points equals, so an effect that was not
        // touched can be recognised.
        effect->Location = cocos2d::CCPoint(-7.0f, -7.0f);
        unit->effects[XString(("fx" + std::to_string(k)).c_str())] =
            QMUnit::EffectEntry(effect, placements[k]);
        effects.push_back(effect);
    }
    // An entry without an effect has to be passed over during the update.
    unit->effects[XString("gone")] = QMUnit::EffectEntry(REF<ImageShape>(), 1);
    cocos2d::CCNode* battleA = cocos2d::CCNode::create();
    cocos2d::CCNode* battleB = cocos2d::CCNode::create();
    // The null entries are dropped by the first update, and the remaining nodes keep their order.
    unit->battleEffects = {battleA, nullptr, battleB, nullptr};

    CCActionShapeAnimate* s = new CCActionShapeAnimate();
    s->autorelease();
    s->SetShape(shape.get());
    // Frames of 32 x 32 points, the second trimmed a quarter in on both axes.
    const std::string text = Tpxml(
        "Footstep=\"0.5,1\" Headtop=\"0.5,0.125\" Hitpoint=\"0.5,0.5\" Duration=\"200\"",
        "<F Locate=\"0,0\" Size=\"0.5,1\"/><F Locate=\"0.5,0\" Size=\"0.5,1\" OpacityOffset=\"0.25,0.25\"/>");
    ASSERT_TRUE(Init(*s, text));
    struct Case {
        float t;
        cocos2d::CCPoint head, hit, foot;
    };
    // The foot is the anchor times the frame size of 32 x 32: (0.5 * 32, 0.25 * 32) = (16, 8) in
    // the second row. The head there is at x = 64 * (0.5 - 0.25) = 16 and y = 32 - 32 * (0.125 -
    // 0.25) = 36, above the trimmed frame.
    const Case cases[] = {
        {0.25f, {32.0f, 28.0f}, {32.0f, 16.0f}, {32.0f, 0.0f}},  // anchor (1, 0)
        {0.75f, {16.0f, 36.0f}, {16.0f, 24.0f}, {16.0f, 8.0f}},  // anchor (0.5, 0.25)
    };
    for (const Case& c : cases) {
        s->update(c.t);
        EXPECT_TRUE(unit->namePoint.equals(c.head)) << c.t;
        EXPECT_TRUE(unit->nameContainer->getPosition().equals(c.head)) << c.t;
        const cocos2d::CCPoint want[] = {c.foot, c.hit, c.head, c.foot, c.head};
        for (size_t k = 0; k < effects.size(); ++k) {
            const cocos2d::CCPoint expected = k < 5 ? want[k] : cocos2d::CCPoint(-7.0f, -7.0f);
            EXPECT_TRUE(effects[k]->Location.equals(expected))
                << c.t << " placement " << placements[k] << ": " << effects[k]->Location.x << ","
                << effects[k]->Location.y;
        }
        EXPECT_EQ(unit->battleEffects, (std::vector<cocos2d::CCNode*>{battleA, battleB})) << c.t;
        EXPECT_TRUE(battleA->getPosition().equals(c.foot)) << c.t;
        EXPECT_TRUE(battleB->getPosition().equals(c.foot)) << c.t;
        EXPECT_TRUE(petOwner->petNamePoint.equals(c.head)) << c.t;
        EXPECT_TRUE(petLabel->getPosition().equals(c.head)) << c.t;
        // The pet owner's own body is not this shape.
        EXPECT_TRUE(petOwner->namePoint.equals(cocos2d::CCPointZero)) << c.t;
    }

    // Units that are gone, and units without labels, are left alone.
    unit->effects.clear();
    unit.reset();
    petOwner->petLabelContainer = nullptr;
    s->update(0.25f);
    EXPECT_TRUE(petOwner->petNamePoint.equals(cocos2d::CCPoint(32.0f, 28.0f)));
    // Balances the retain at the top. The pet owner's pointer was cleared before, so it is not
    // left pointing at a released node.
    petLabel->release();
}

// Effects on the body undo the body animation's scale (Box 128 on a 64-point
// texture: 2); an animation with no scale leaves them as they are.
TEST_F(AnimateActionTest, UnitEffectsUndoTheAnimationScale) {
    REF<ActionShape> shape;
    shape.CreateInstance();
    shape->set_SpriteFile(XString("scene/actor/actor.xml"), false);
    ASSERT_NE(shape->GetSprite(), nullptr);
    ASSERT_FLOAT_EQ(shape->m_fActScale, 2.0f);
    stl::shared_ptr<QMUnit> unit = stl::shared_ptr<QMUnit>::make();
    shape->SetUnit(unit);
    REF<ImageShape> effects[2];
    for (int k = 0; k < 2; ++k) {
        effects[k].CreateInstance();
        unit->effects[XString(k == 0 ? "a" : "b")] = QMUnit::EffectEntry(effects[k], k);
    }

    struct Case {
        float actScale;
        float constantScale;
    };
    // The effect's scale is 1 / actScale: 1 / 2 = 0.5 and 1 / 0.25 = 4. The order of rows matters:
    // 0 cannot be inverted, so the last row expects the 4 left behind by the row before it.
    const Case cases[] = {{2.0f, 0.5f}, {0.25f, 4.0f}, {0.0f, 4.0f}};
    for (const Case& c : cases) {
        shape->m_fActScale = c.actScale;
        // Setting the field alone does not reach the effects; set_Scale passes the new value on.
        // The 3 itself does not show up in the expected scale.
        shape->set_Scale(3.0f);
        for (int k = 0; k < 2; ++k) EXPECT_FLOAT_EQ(effects[k]->ConstantScale, c.constantScale) << c.actScale;
    }
    // The figure was never put in a layer: detaching must still stop its
    // running idle, or the sprite and the animation would outlive it.
    cocos2d::CCSprite* sprite = shape->GetSprite();
    // Keeps the sprite alive past Detach, so the manager can still be asked about it.
    sprite->retain();
    shape->Detach();
    EXPECT_EQ(cocos2d::CCDirector::sharedDirector()->getActionManager()->numberOfRunningActionsInTarget(sprite), 0u);
    sprite->release();
}

// One run cycle covers two footsteps: Box.x 200 * Step 0.5 = 100 points.
TEST_F(AnimateActionTest, RunCycleFollowsTheRunSpeed) {
    struct Case {
        const char* actName;
        int32_t speed;
        float duration;
    };
    // The cycle is cut to whole milliseconds: 200000 / 450 = 444.4 becomes 444 and 200000 / 900 =
    // 222.2 becomes 222. Twice the speed halves the cycle, which keeps the feet in step with the
    // ground covered.
    const Case cases[] = {
        {"跑", 450, 0.444f},                       // 100 * 2000 / 450
        {"跑", 900, 0.222f}, {"跑", 0, 0.444f},    // a speed that is not set times with 450
        {"跑", -20, 0.444f}, {"待机", 450, 0.4f},  // other actions keep the file's cycle
    };
    for (const Case& c : cases) {
        // Has to come before Init, as the duration is read right after it.
        Tessarine::UnitMove::sn_Speed[0] = c.speed;
        REF<ActionShape> shape = MakeShape(c.actName);
        CCActionShapeAnimate* s = new CCActionShapeAnimate();
        s->autorelease();
        s->SetShape(shape.get());
        ASSERT_TRUE(Init(*s, kRun));
        EXPECT_FLOAT_EQ(s->getDuration(), c.duration) << c.actName << " " << c.speed;
        EXPECT_FLOAT_EQ(s->GetAnimation()->getDelayPerUnit(), c.duration / 4.0f)
            << c.actName << " " << c.speed;
        // The cycle taken from the file stays at 400 ms even when the action's duration follows
        // the run speed.
        EXPECT_EQ(s->GetCycleDuration(), 400);
    }

    // The shape's frame-timed walk runs on the run cycle: at t = 0.5 it has
    // walked 222 ms (frame 2), where the file's 400 ms cycle gives frame 1.
    Tessarine::UnitMove::sn_Speed[0] = 450;
    REF<ActionShape> shape = MakeShape("跑");
    CCActionShapeAnimate* s = new CCActionShapeAnimate();
    s->autorelease();
    s->SetShape(shape.get());
    ASSERT_TRUE(Init(*s, kRun));
    // 222 - 100 - 100 = 22 is still above 0, so the walk goes on to frame 2. On the file's cycle,
    // 200 - 100 - 100 = 0 ends it on frame 1.
    s->update(0.5f);
    EXPECT_EQ(ShownFrame(shape->GetSprite(), *s), 2);
    CCTpxmlAnimate* a = new CCTpxmlAnimate();
    a->autorelease();
    ASSERT_TRUE(Init(*a, kRun));
    CCSprite* sprite = MakeSprite();
    a->startWithTarget(sprite);
    a->update(0.5f);
    EXPECT_EQ(ShownFrame(sprite, *a), 1);

    // Without a shape the run name is not known: the file's cycle stays.
    CCActionShapeAnimate* alone = new CCActionShapeAnimate();
    alone->autorelease();
    ASSERT_TRUE(Init(*alone, kRun));
    EXPECT_FLOAT_EQ(alone->getDuration(), 0.4f);
}

}  // namespace animateaction_test
