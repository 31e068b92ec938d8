// The image button's press squash on the stepped clock and the command
// button that fires on touch-down.

#include "ui/controls/ImageButton.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "cocos2d/CCSprite.h"
#include "ui/controls/ButtonTestSupport.h"

namespace imagebutton_test {

using button_test_support::ButtonSceneFixture;
using button_test_support::HandlerTarget;
using Tessarine::CommandButton;
using Tessarine::ImageButton;

// Compared whole with a fresh button's flags, so one extra or missing bit fails. It contains
// 0x200, 0x800 and 1, the answers the touch tests below expect for press, leave and click.
const unsigned int kItemFlags = 0x60000E01u;

// Builds either button class with three separate sprites, so that the visibility of the normal and
// the selected image can be checked apart. A null target gets a null selector too. The result is
// autoreleased: add it to a parent before the pool drains, or it is gone.
template <typename T>
T* makeButton(HandlerTarget* target) {
    T* button = new T();
    button->initWithNormalSprite(cocos2d::CCSprite::create(), cocos2d::CCSprite::create(),
                                 cocos2d::CCSprite::create(), target,
                                 target ? menu_selector(HandlerTarget::onClick) : nullptr);
    // The sprites are created without a texture, so the size has to be given by hand.
    button->setContentSize(cocos2d::CCSize(60, 30));
    button->autorelease();
    return button;
}

// Gives each test its own button, already in the scene and wired to the counting target.
class ImageButtonFixture : public ButtonSceneFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the scene that takes the button below comes
        // from it.
        ButtonSceneFixture::SetUp();
        button = makeButton<ImageButton>(&target);
        scene->addChild(button);
    }
    // The tolerance of 0.001 absorbs float error from the interpolation and is still far below the
    // smallest change the cases look for, which is 0.05.
    void expectScale(float sx, float sy, const char* where) {
        EXPECT_NEAR(button->getScaleX(), sx, 1e-3f) << where;
        EXPECT_NEAR(button->getScaleY(), sy, 1e-3f) << where;
    }

    HandlerTarget target;
    // Not an owning pointer: the scene's child list keeps the button alive after the autorelease.
    ImageButton* button = nullptr;
};

// ---- the press squash ----

// kStopAll: the screen holding the button stops all its actions, as it does
// when it moves or folds its buttons.
enum SquashOp { kPress, kRelease, kFrame, kLayoutScale, kStopAll };

// One entry of a script. Just kFrame reads sx and sy, and just kFrame and kLayoutScale read value;
// for the other operations these fields are zero fillers and nothing is compared.
struct SquashStep {
    SquashOp op;
    float value;  // seconds of a frame, or the scale the layout sets
    float sx;     // expected after a frame
    float sy;
};

// The expected numbers are factors on the saved scale: x rises to 1.1 and y falls to 0.7 at 0.1 s,
// and both are back at 0.2 s. Half way, at 0.05 s, that gives 1.05 and 0.85. A button laid out at
// scale 2 therefore peaks at 2.2 by 1.4.
struct SquashCase {
    const char* name;
    std::vector<SquashStep> steps;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const SquashCase& c, std::ostream* os) {
    *os << c.name;
}

// A new action's first frame only starts it, hence the zero frames.
const SquashCase kSquashCases[] = {
    {"PressSquashesAndReturnsWithinTwoTenths",
     {{kPress, 0, 0, 0},
      {kFrame, 0, 1, 1},
      {kFrame, 0.05f, 1.05f, 0.85f},
      {kFrame, 0.05f, 1.1f, 0.7f},
      {kFrame, 0.05f, 1.05f, 0.85f},
      {kFrame, 0.05f, 1, 1},
      {kFrame, 0.1f, 1, 1}}},
    {"PressAgainMidSquashStartsFromTheSavedScale",
     {{kPress, 0, 0, 0},
      {kFrame, 0, 1, 1},
      {kFrame, 0.05f, 1.05f, 0.85f},
      {kPress, 0, 0, 0},
      {kFrame, 0, 1.05f, 0.85f},
      {kFrame, 0.1f, 1.1f, 0.7f},
      {kFrame, 0.1f, 1, 1}}},
    {"ReleaseMidSquashReturnsToTheSavedScale",
     {{kPress, 0, 0, 0},
      {kFrame, 0, 1, 1},
      {kFrame, 0.1f, 1.1f, 0.7f},
      {kRelease, 0, 0, 0},
      {kFrame, 0, 1.1f, 0.7f},
      {kFrame, 0.05f, 1.05f, 0.85f},
      {kFrame, 0.05f, 1, 1},
      {kFrame, 0.2f, 1, 1}}},
    {"PressDuringTheReleaseKeepsTheSavedScale",
     {{kPress, 0, 0, 0},
      {kFrame, 0, 1, 1},
      {kFrame, 0.1f, 1.1f, 0.7f},
      {kRelease, 0, 0, 0},
      {kFrame, 0, 1.1f, 0.7f},
      {kPress, 0, 0, 0},
      {kFrame, 0, 1.1f, 0.7f},
      {kFrame, 0.1f, 1.1f, 0.7f},
      {kFrame, 0.1f, 1, 1}}},
    {"ScaledButtonSquashesAroundItsOwnScale",
     {{kLayoutScale, 2, 0, 0},
      {kPress, 0, 0, 0},
      {kFrame, 0, 2, 2},
      {kFrame, 0.1f, 2.2f, 1.4f},
      {kFrame, 0.1f, 2, 2}}},
    {"ReleaseWithoutPressKeepsTheLayoutScale",
     {{kLayoutScale, 0.5f, 0, 0},
      {kRelease, 0, 0, 0},
      {kFrame, 0, 0.5f, 0.5f},
      {kFrame, 0.1f, 0.5f, 0.5f},
      {kFrame, 0.1f, 0.5f, 0.5f}}},
    {"ReleaseAfterTheSquashKeepsALaterLayoutScale",
     {{kPress, 0, 0, 0},
      {kFrame, 0, 1, 1},
      {kFrame, 0.2f, 1, 1},
      {kFrame, 0.1f, 1, 1},
      {kLayoutScale, 0.5f, 0, 0},
      {kRelease, 0, 0, 0},
      {kFrame, 0, 0.5f, 0.5f},
      {kFrame, 0.1f, 0.5f, 0.5f}}},
    {"SquashStoppedByTheScreenEndsAtTheSavedScale",
     {{kPress, 0, 0, 0},
      {kFrame, 0, 1, 1},
      {kFrame, 0.05f, 1.05f, 0.85f},
      {kStopAll, 0, 0, 0},
      {kFrame, 0, 1, 1},
      {kPress, 0, 0, 0},
      {kFrame, 0, 1, 1},
      {kFrame, 0.1f, 1.1f, 0.7f},
      {kFrame, 0.1f, 1, 1}}},
    {"ReleaseStoppedByTheScreenEndsAtTheSavedScale",
     {{kLayoutScale, 2, 0, 0},
      {kPress, 0, 0, 0},
      {kFrame, 0, 2, 2},
      {kFrame, 0.05f, 2.1f, 1.7f},
      {kRelease, 0, 0, 0},
      {kFrame, 0, 2.1f, 1.7f},
      {kStopAll, 0, 0, 0},
      {kFrame, 0, 2, 2},
      {kFrame, 0.2f, 2, 2}}},
    {"PressAfterAStoppedSquashKeepsTheSavedScale",
     {{kPress, 0, 0, 0},
      {kFrame, 0, 1, 1},
      {kFrame, 0.05f, 1.05f, 0.85f},
      {kStopAll, 0, 0, 0},
      {kPress, 0, 0, 0},
      {kFrame, 0, 1.05f, 0.85f},
      {kFrame, 0.1f, 1.1f, 0.7f},
      {kFrame, 0.1f, 1, 1},
      {kRelease, 0, 0, 0},
      {kFrame, 0, 1, 1},
      {kFrame, 0.1f, 1, 1}}},
};

class ImageButtonSquashTest : public ImageButtonFixture, public ::testing::WithParamInterface<SquashCase> {};

// Plays one script on one button. Every step works on the scale and actions the earlier ones left,
// so moving an entry changes what the later frames should show.
TEST_P(ImageButtonSquashTest, FollowsTheSavedScale) {
    int index = 0;
    for (const SquashStep& step : GetParam().steps) {
        // The index counts every entry from 0, presses included. In the first case "step 3" is the
        // frame that expects 1.1 by 0.7.
        const std::string where = "step " + std::to_string(index++);
        switch (step.op) {
            case kPress:
                button->selected();
                break;
            case kRelease:
                button->unselected();
                break;
            case kLayoutScale:
                // Sets x and y alike, which is why a layout step needs a single value.
                button->setScale(step.value);
                break;
            case kStopAll:
                button->stopAllActions();
                break;
            case kFrame:
                frame(step.value);
                // Scales are compared after frames alone, because a press or release merely starts
                // an action and the clock has to move before it shows.
                expectScale(step.sx, step.sy, where.c_str());
                break;
        }
    }
}

// The case name becomes the end of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Presses, ImageButtonSquashTest, ::testing::ValuesIn(kSquashCases),
                         [](const ::testing::TestParamInfo<SquashCase>& info) { return info.param.name; });

TEST_F(ImageButtonFixture, StartsWithPressEffectAndUnitSavedScale) {
    // Neither initialised nor added to a parent, so the test holds the one reference and has to
    // release it at the end.
    ImageButton* fresh = new ImageButton();
    EXPECT_TRUE(fresh->pressEffect);
    EXPECT_EQ(fresh->savedScaleX, 1.0f);
    EXPECT_EQ(fresh->savedScaleY, 1.0f);
    EXPECT_EQ(fresh->getTouchFlags(), kItemFlags);
    EXPECT_FALSE(fresh->isEnabled());  // until the layout's init
    fresh->release();
}

TEST_F(ImageButtonFixture, PressEffectOffShowsOnlyTheSelectedImage) {
    button->pressEffect = false;
    button->selected();
    EXPECT_FALSE(button->getNormalImage()->isVisible());
    EXPECT_TRUE(button->getSelectedImage()->isVisible());
    // A null result means no squash was started at all, which is stronger than seeing an unchanged
    // scale.
    EXPECT_EQ(button->getActionByTag(static_cast<int>(ImageButton::kPressActionTag)), nullptr);
    frame(0);
    // 0.1 s is where a squash would be at its widest, 1.1 by 0.7, so a scale of 1 here cannot be a
    // squash that has already ended.
    frame(0.1f);
    expectScale(1, 1, "pressed");
    button->unselected();
    EXPECT_TRUE(button->getNormalImage()->isVisible());
    EXPECT_FALSE(button->getSelectedImage()->isVisible());
    EXPECT_EQ(button->getActionByTag(static_cast<int>(ImageButton::kPressActionTag)), nullptr);
}

// Calls the button directly, without a touch, so the enabled check has to sit in selected and
// unselected themselves. The release is checked as well because it would otherwise start its own
// return action under the same tag.
TEST_F(ImageButtonFixture, DisabledButtonIgnoresPressAndRelease) {
    button->setEnabled(false);
    button->selected();
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(button->getActionByTag(static_cast<int>(ImageButton::kPressActionTag)), nullptr);
    button->unselected();
    EXPECT_EQ(button->getActionByTag(static_cast<int>(ImageButton::kPressActionTag)), nullptr);
}

TEST_F(ImageButtonFixture, NativeTouchesPressReleaseAndClick) {
    button->setClickSound("sound/click.wav");
    EXPECT_EQ(send(button, cocos2d::kCCTouchEventPress), 0x200u);
    EXPECT_TRUE(button->isSelected());
    EXPECT_TRUE(button->getSelectedImage()->isVisible());
    EXPECT_NE(button->getActionByTag(static_cast<int>(ImageButton::kPressActionTag)), nullptr);
    // Leaving ends the pressed state without calling the target; for this class the handler waits
    // for the click event.
    EXPECT_EQ(send(button, cocos2d::kCCTouchEventLeave), 0x800u);
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(target.calls, 0);
    EXPECT_EQ(send(button, cocos2d::kCCTouchEventClick), 1u);
    EXPECT_EQ(target.calls, 1);
    // Compares the whole log, so press, leave and click together may play the sound once.
    EXPECT_EQ(app->sounds, button_test_support::Log{"sound/click.wav"});
    // Events outside the flags are not taken.
    EXPECT_EQ(send(button, cocos2d::kCCTouchEventDragEnd), 0u);
}

// ---- the command button ----

class CommandButtonFixture : public ButtonSceneFixture {
protected:
    void SetUp() override {
        ButtonSceneFixture::SetUp();
        button = makeButton<CommandButton>(&target);
        button->setClickSound("sound/cmd.wav");
        scene->addChild(button);
    }
    HandlerTarget target;
    CommandButton* button = nullptr;
};

// The contrast to the plain image button: handler and sound come with the press event, while the
// later click is still answered with 1 but has no effect.
TEST_F(CommandButtonFixture, FiresOnceOnTouchDown) {
    EXPECT_EQ(send(button, cocos2d::kCCTouchEventPress), 0x200u);
    EXPECT_EQ(target.calls, 1);
    // The sender is the button itself, which handlers such as ClosingTarget rely on when they cast
    // it.
    EXPECT_EQ(target.senders.at(0), button);
    EXPECT_TRUE(button->isSelected());
    EXPECT_NE(button->getActionByTag(static_cast<int>(ImageButton::kPressActionTag)), nullptr);
    EXPECT_EQ(app->sounds, button_test_support::Log{"sound/cmd.wav"});

    EXPECT_EQ(send(button, cocos2d::kCCTouchEventLeave), 0x800u);
    EXPECT_FALSE(button->isSelected());
    // The click that follows the touch-up does not fire again.
    EXPECT_EQ(send(button, cocos2d::kCCTouchEventClick), 1u);
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(app->sounds.size(), 1u);
}

TEST_F(CommandButtonFixture, DisabledButtonDoesNothingButAnswers) {
    button->setEnabled(false);
    // A disabled button returns the same answers as an enabled one; what it leaves out is the
    // handler, the sound and the pressed look.
    EXPECT_EQ(send(button, cocos2d::kCCTouchEventPress), 0x200u);
    EXPECT_EQ(send(button, cocos2d::kCCTouchEventLeave), 0x800u);
    EXPECT_EQ(send(button, cocos2d::kCCTouchEventClick), 1u);
    EXPECT_EQ(target.calls, 0);
    EXPECT_FALSE(button->isSelected());
    EXPECT_TRUE(app->sounds.empty());
}

// A handler that closes the screen holding the button.
struct ClosingTarget : cocos2d::CCObject {
    void onClick(cocos2d::CCObject* sender) {
        ++calls;
        // Runs while the button is still inside its own press handling, so the button must survive
        // until that call returns. The cast holds because the button passes itself as the sender.
        static_cast<cocos2d::CCNode*>(sender)->removeFromParentAndCleanup(true);
    }
    int calls = 0;
};

TEST_F(CommandButtonFixture, HandlerMayRemoveTheButton) {
    ClosingTarget closer;
    button->setTarget(&closer, menu_selector(ClosingTarget::onClick));
    EXPECT_EQ(send(button, cocos2d::kCCTouchEventPress), 0x200u);
    // The button may be destroyed by now, so the checks read the target and the scene and leave
    // the button pointer alone.
    EXPECT_EQ(closer.calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace imagebutton_test
