// The sliding check box: slide and click rules, the thumb's move, the
// indicator's turn, missing children, the handler and the click sound.

#include "ui/controls/CheckBoxButton.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "ui/controls/ButtonTestSupport.h"

namespace checkboxbutton_test {

using button_test_support::ButtonSceneFixture;
using button_test_support::Log;
using button_test_support::makeTouch;
using Tessarine::CheckBoxButton;

// The two spots differ from each other, from the origin and from the thumb's starting point, so a
// position tells which rule placed the thumb. They share y = 5, so a move runs along x alone.
const cocos2d::CCPoint kOnSpot(80, 5);
const cocos2d::CCPoint kOffSpot(10, 5);

// Records what the box reported when its handler ran.
struct CheckTarget : cocos2d::CCObject {
    // Reads the state while the handler is running, so the stored values prove that the box had
    // already changed when it called.
    void onClick(cocos2d::CCObject* sender) {
        CheckBoxButton* box = dynamic_cast<CheckBoxButton*>(sender);
        seen.push_back(box ? box->getChecked() : false);
    }
    std::vector<bool> seen;
};

// The tolerance absorbs float rounding from the animated moves. The label says which stage failed,
// since one test checks several positions.
void expectPoint(const cocos2d::CCPoint& got, const cocos2d::CCPoint& want, const char* where) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << where;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << where;
}

// Puts an empty 100 x 40 box in the scene. Tests call addChildren first, then bind if they want a
// handler or a sound, because preparing the box resets its state.
class CheckBoxFixture : public ButtonSceneFixture {
protected:
    void SetUp() override {
        ButtonSceneFixture::SetUp();
        box = CheckBoxButton::create();
        box->setContentSize(cocos2d::CCSize(100, 40));
        scene->addChild(box);
    }
    // The layout's children, then the loader's last step.
    void addChildren(bool markers, bool thumbChild, bool indicatorChild) {
        if (markers) {
            cocos2d::CCNode* on = cocos2d::CCNode::create();
            on->setPosition(kOnSpot);
            box->addChild(on, 0, CheckBoxButton::kOnPositionTag);
            cocos2d::CCNode* off = cocos2d::CCNode::create();
            off->setPosition(kOffSpot);
            box->addChild(off, 0, CheckBoxButton::kOffPositionTag);
        }
        if (thumbChild) {
            thumb = cocos2d::CCNode::create();
            // Neither marker spot nor the origin, so a later match with one of those shows that
            // the box moved the thumb itself.
            thumb->setPosition(cocos2d::CCPoint(44, 44));
            box->addChild(thumb, 1, CheckBoxButton::kThumbTag);
        }
        if (indicatorChild) {
            indicator = cocos2d::CCNode::create();
            // Neither of the two angles the box uses, 0 when checked and 180 when unchecked.
            indicator->setRotation(45);
            box->addChild(indicator, 1, CheckBoxButton::kIndicatorTag);
        }
        // The children must be in place before this call, which looks them up, stores the thumb
        // and sets the unchecked state. It must succeed even when some or all of them are missing.
        EXPECT_TRUE(box->onAfterChildPrepared());
    }
    // As the loader binds a handler and a sound.
    void bind(const char* sound) {
        // Setting the target is not enough: the box is disabled until setEnabled(true), and a
        // disabled box does not run its handler.
        box->setTarget(&target, menu_selector(CheckTarget::onClick));
        box->setEnabled(true);
        box->clickSound = sound;
    }
    // Runs the 0.4 s move to its end.
    void settle() {
        // The zero frame starts the move, as an interval action's first step sets its elapsed time
        // to zero. The next two add up to the full 0.4 s.
        frame(0);
        frame(0.2f);
        frame(0.2f);
    }

    CheckBoxButton* box = nullptr;
    cocos2d::CCNode* thumb = nullptr;
    cocos2d::CCNode* indicator = nullptr;
    CheckTarget target;
};

// ---- touches ----

struct TouchCase {
    const char* name;
    bool startChecked;
    unsigned int event;
    float dx;  // of the slide's last move
    bool checkedAfter;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const TouchCase& c, std::ostream* os) {
    *os << c.name;
}

// A slide sets the state by its direction, whatever it was before, while a still slide toggles
// like a click. The two small values enclose the threshold: 0.00005 counts as still and unchecks a
// checked box, 0.001 is a move to the right and keeps it checked.
const TouchCase kTouchCases[] = {
    {"SlideRightChecksAnUncheckedBox", false, cocos2d::kCCTouchEventDragEnd, 5, true},
    {"SlideRightKeepsACheckedBoxChecked", true, cocos2d::kCCTouchEventDragEnd, 5, true},
    {"SlideLeftUnchecksACheckedBox", true, cocos2d::kCCTouchEventDragEnd, -5, false},
    {"SlideLeftKeepsAnUncheckedBoxUnchecked", false, cocos2d::kCCTouchEventDragEnd, -5, false},
    {"StillSlideChecks", false, cocos2d::kCCTouchEventDragEnd, 0, true},
    {"StillSlideUnchecks", true, cocos2d::kCCTouchEventDragEnd, 0, false},
    {"TinySlideCountsAsStill", true, cocos2d::kCCTouchEventDragEnd, 0.00005f, false},
    {"SlideJustPastStillIsADirection", true, cocos2d::kCCTouchEventDragEnd, 0.001f, true},
    {"ClickChecks", false, cocos2d::kCCTouchEventClick, 0, true},
    {"ClickUnchecks", true, cocos2d::kCCTouchEventClick, 0, false},
};

// CheckBoxFixture already has the gtest Test base, so only the parameter interface is added.
class CheckBoxTouchTest : public CheckBoxFixture, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(CheckBoxTouchTest, ChangesStateRunsHandlerAndSoundOnce) {
    const TouchCase& c = GetParam();
    addChildren(true, true, true);
    bind("sound/check.wav");
    box->setChecked(c.startChecked);
    expectPoint(thumb->getPosition(), c.startChecked ? kOnSpot : kOffSpot, "before");

    // The two coordinates differ by dx, which is what the box judges a slide by. For the click
    // cases dx is 0.
    EXPECT_EQ(send(box, c.event, makeTouch(100, 100 + c.dx)), c.event);
    EXPECT_EQ(box->getChecked(), c.checkedAfter);
    // Exactly one entry, also for slides that leave the state as it was: the handler and the sound
    // follow the gesture, not the change.
    EXPECT_EQ(target.seen, std::vector<bool>{c.checkedAfter});
    EXPECT_EQ(app->sounds, Log{"sound/check.wav"});
    // Checked before any frame has run, so the indicator has to turn at once while the thumb is
    // still to move.
    EXPECT_EQ(indicator->getRotation(), c.checkedAfter ? 0.0f : 180.0f);

    // The thumb moves over 0.4 s.
    const cocos2d::CCPoint from = thumb->getPosition();
    // From the off spot at (10, 5) to the on spot at (80, 5), the half-way point after 0.2 s is
    // (45, 5). Where the state did not change, start and target are the same and the thumb stays
    // put.
    const cocos2d::CCPoint to = c.checkedAfter ? kOnSpot : kOffSpot;
    frame(0);
    frame(0.2f);
    expectPoint(thumb->getPosition(), cocos2d::CCPoint((from.x + to.x) / 2, (from.y + to.y) / 2), "half way");
    frame(0.2f);
    expectPoint(thumb->getPosition(), to, "after 0.4 s");
}

INSTANTIATE_TEST_SUITE_P(Events, CheckBoxTouchTest, ::testing::ValuesIn(kTouchCases),
                         [](const ::testing::TestParamInfo<TouchCase>& info) { return info.param.name; });

TEST_F(CheckBoxFixture, OtherEventsDoNothing) {
    addChildren(true, true, true);
    bind("sound/check.wav");
    struct Case {
        unsigned int event;
        unsigned int answer;
    };
    const Case cases[] = {{cocos2d::kCCTouchEventPress, 0x200}, {cocos2d::kCCTouchEventLeave, 0x800},
                          {cocos2d::kCCTouchEventDrag, 0x4},    {cocos2d::kCCTouchEventDoubleClick, 0},
                          {cocos2d::kCCTouchEventLongPress, 0}, {cocos2d::kCCTouchEventKeyBack, 0}};
    // Each event carries a move of 50 to the right, far beyond the still threshold. A drag under
    // way is answered but changes nothing, as the slide is judged when it ends.
    for (const Case& c : cases) {
        EXPECT_EQ(send(box, c.event, makeTouch(0, 50)), c.answer) << c.event;
        EXPECT_FALSE(box->getChecked()) << c.event;
    }
    EXPECT_TRUE(target.seen.empty());
    EXPECT_TRUE(app->sounds.empty());
    EXPECT_EQ(box->getTouchFlags(), 0x20000E0Du);
}

TEST_F(CheckBoxFixture, NoSoundWithoutASoundNameOrApplication) {
    addChildren(true, true, false);
    bind("");
    send(box, cocos2d::kCCTouchEventClick);
    EXPECT_EQ(target.seen, std::vector<bool>{true});
    EXPECT_TRUE(app->sounds.empty());

    box->clickSound = "sound/check.wav";
    // Destroys the application object while a sound name is set. The click must still toggle the
    // box back to unchecked and call the handler a second time.
    app.reset();
    send(box, cocos2d::kCCTouchEventClick);
    EXPECT_FALSE(box->getChecked());
    EXPECT_EQ(target.seen.size(), 2u);
}

TEST_F(CheckBoxFixture, UnboundBoxStillTogglesAndSounds) {
    addChildren(true, true, false);
    box->clickSound = "sound/check.wav";
    // Disabled until the layout binds a handler: the engine's activate does nothing.
    send(box, cocos2d::kCCTouchEventClick);
    // The toggle and the sound do not depend on the handler, so a box that is still disabled
    // changes state and is heard.
    EXPECT_TRUE(box->getChecked());
    EXPECT_TRUE(target.seen.empty());
    EXPECT_EQ(app->sounds, Log{"sound/check.wav"});
}

// ---- state without touches ----

TEST_F(CheckBoxFixture, PreparedBoxStartsUncheckedWithTheThumbOff) {
    // Sets the stored flag directly, without moving anything, so the test shows that preparing the
    // box clears it.
    box->checked = true;
    addChildren(true, true, true);
    EXPECT_FALSE(box->getChecked());
    EXPECT_EQ(box->thumb, thumb);
    expectPoint(thumb->getPosition(), kOffSpot, "at once");
    EXPECT_EQ(indicator->getRotation(), 180.0f);
}

TEST_F(CheckBoxFixture, SetCheckedMovesAtOnceWithoutHandlerOrSound) {
    addChildren(true, true, true);
    bind("sound/check.wav");
    box->setChecked(true);
    expectPoint(thumb->getPosition(), kOnSpot, "at once");
    EXPECT_EQ(indicator->getRotation(), 0.0f);
    EXPECT_TRUE(target.seen.empty());
    EXPECT_TRUE(app->sounds.empty());

    // Called directly, this stores unchecked and runs the handler, and the thumb is on its spot
    // without a frame in between.
    EXPECT_TRUE(box->activateBtn(false, true, false));
    expectPoint(thumb->getPosition(), kOffSpot, "not animated");
    EXPECT_EQ(target.seen, std::vector<bool>{false});
}

TEST_F(CheckBoxFixture, LaterStateWinsOverAMoveUnderWay) {
    addChildren(true, true, false);
    bind("");
    send(box, cocos2d::kCCTouchEventClick);
    frame(0);
    frame(0.1f);
    // The move is 0.1 s into its 0.4 s here. Setting the state must also stop it, or the remaining
    // frames in settle() would carry the thumb on to (80, 5).
    box->setChecked(false);
    expectPoint(thumb->getPosition(), kOffSpot, "set");
    settle();
    expectPoint(thumb->getPosition(), kOffSpot, "after the old move's time");
}

struct MissingCase {
    const char* name;
    bool markers;
    bool thumb;
    bool indicator;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

const MissingCase kMissingCases[] = {
    {"NoMarkers", false, true, true},
    {"NoThumb", true, false, true},
    {"NoIndicator", true, true, false},
    {"NoChildren", false, false, false},
};

class CheckBoxMissingTest : public CheckBoxFixture, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(CheckBoxMissingTest, StoresTheStateWithWhatIsThere) {
    const MissingCase& c = GetParam();
    addChildren(c.markers, c.thumb, c.indicator);
    bind("sound/check.wav");
    // Without markers there is no spot to read, so the thumb is expected at the origin and no
    // longer at its starting (44, 44).
    if (c.thumb) expectPoint(thumb->getPosition(), c.markers ? kOffSpot : cocos2d::CCPoint(0, 0), "prepared");
    // A prepared box is unchecked, so two clicks give true and then false. Each move is run to its
    // end before the positions are compared.
    for (bool expected : {true, false}) {
        send(box, cocos2d::kCCTouchEventClick);
        settle();
        EXPECT_EQ(box->getChecked(), expected);
        if (c.thumb)
            expectPoint(thumb->getPosition(),
                        c.markers ? (expected ? kOnSpot : kOffSpot) : cocos2d::CCPoint(0, 0), "moved");
        if (c.indicator) {
            EXPECT_EQ(indicator->getRotation(), expected ? 0.0f : 180.0f);
        }
    }
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(target.seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(app->sounds.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Children, CheckBoxMissingTest, ::testing::ValuesIn(kMissingCases),
                         [](const ::testing::TestParamInfo<MissingCase>& info) { return info.param.name; });

// A handler that closes the screen holding the box.
struct ClosingCheckTarget : cocos2d::CCObject {
    // Removes the box from its parent while the box is still in the middle of its own touch
    // handling, as a button that closes its screen would.
    void onClick(cocos2d::CCObject* sender) {
        ++calls;
        static_cast<cocos2d::CCNode*>(sender)->removeFromParentAndCleanup(true);
    }
    int calls = 0;
};

TEST_F(CheckBoxFixture, HandlerMayRemoveTheBox) {
    addChildren(true, true, false);
    ClosingCheckTarget closer;
    box->setTarget(&closer, menu_selector(ClosingCheckTarget::onClick));
    box->setEnabled(true);
    box->clickSound = "sound/check.wav";
    // The scene's reference goes away inside this call, so the box has to stay valid until the
    // call returns. The answer is still 1, the sound is still played once, and the scene ends up
    // empty.
    EXPECT_EQ(send(box, cocos2d::kCCTouchEventClick), 1u);
    EXPECT_EQ(closer.calls, 1);
    EXPECT_EQ(app->sounds, Log{"sound/check.wav"});
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace checkboxbutton_test
