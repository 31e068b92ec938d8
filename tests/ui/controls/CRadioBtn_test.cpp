// The radio button: a click checks it and runs its handler every time; the
// group is kept by its owner.

#include "ui/controls/CRadioBtn.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/controls/ButtonTestSupport.h"

namespace cradiobtn_test {

using button_test_support::ButtonSceneFixture;
using button_test_support::HandlerTarget;
using button_test_support::Log;
using Tessarine::CRadioBtn;

// The fixture builds radio buttons in the scene and sends them touch events through send, which
// comes with ButtonSceneFixture, as do the scene and the app that logs sounds. HandlerTarget
// counts the handler calls, so a test can check state, mark, handler and sound separately.
class CRadioBtnFixture : public ButtonSceneFixture {
protected:
    // A bound button with a check mark, as the layout builds it.
    CRadioBtn* makeRadio(int tag, cocos2d::CCObject* handlerTarget, cocos2d::SEL_MenuHandler handler,
                         bool withMark = true) {
        CRadioBtn* radio = CRadioBtn::create();
        radio->setUITag(tag);
        radio->setTag(tag);
        if (withMark) {
            cocos2d::CCNode* mark = cocos2d::CCNode::create();
            // The mark starts hidden to agree with the unchecked state of a new button.
            mark->setVisible(false);
            radio->addChild(mark, 1, CRadioBtn::kCheckMarkTag);
        }
        radio->setTarget(handlerTarget, handler);
        radio->setEnabled(true);
        radio->clickSound = "sound/radio.wav";
        scene->addChild(radio);
        return radio;
    }
    // Gives null for a button made with withMark false, so tests of such a button must not
    // dereference the result.
    cocos2d::CCNode* mark(CRadioBtn* radio) { return radio->getChildByTag(CRadioBtn::kCheckMarkTag); }

    HandlerTarget target;
};

TEST_F(CRadioBtnFixture, ClickChecksAndRunsTheHandlerEveryTime) {
    CRadioBtn* radio = makeRadio(1, &target, menu_selector(HandlerTarget::onClick));
    EXPECT_FALSE(radio->getChecked());
    EXPECT_EQ(radio->getTouchFlags(), 0x60000E01u);

    // One click does four things: it sets the state, shows the mark, runs the handler and plays
    // the click sound. The answer 1 is the same for the second click below, although the state no
    // longer changes.
    EXPECT_EQ(send(radio, cocos2d::kCCTouchEventClick), 1u);
    EXPECT_TRUE(radio->getChecked());
    EXPECT_TRUE(mark(radio)->isVisible());
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(app->sounds, Log{"sound/radio.wav"});

    // A checked button stays checked and runs its handler again.
    EXPECT_EQ(send(radio, cocos2d::kCCTouchEventClick), 1u);
    EXPECT_TRUE(radio->getChecked());
    EXPECT_TRUE(mark(radio)->isVisible());
    EXPECT_EQ(target.calls, 2);
    EXPECT_EQ(app->sounds.size(), 2u);
}

TEST_F(CRadioBtnFixture, OtherEventsDoNothing) {
    CRadioBtn* radio = makeRadio(1, &target, menu_selector(HandlerTarget::onClick));
    struct Case {
        unsigned int event;
        unsigned int answer;
    };
    // Press and leave give a nonzero answer, but that does not mean something happened to the
    // button: after all four events it is still unchecked and unselected, and neither handler nor
    // sound has run.
    const Case cases[] = {{cocos2d::kCCTouchEventPress, 0x200},
                          {cocos2d::kCCTouchEventLeave, 0x800},
                          {cocos2d::kCCTouchEventDragEnd, 0},
                          {cocos2d::kCCTouchEventDoubleClick, 0}};
    for (const Case& c : cases) EXPECT_EQ(send(radio, c.event), c.answer) << c.event;
    EXPECT_FALSE(radio->getChecked());
    EXPECT_FALSE(radio->isSelected());
    EXPECT_EQ(target.calls, 0);
    EXPECT_TRUE(app->sounds.empty());
}

TEST_F(CRadioBtnFixture, SetCheckedShowsTheMarkAndActivateBtnRunsTheHandlerOnRequest) {
    CRadioBtn* radio = makeRadio(1, &target, menu_selector(HandlerTarget::onClick));
    // Checked first, so that the next activateBtn has a state and a mark to clear.
    radio->setChecked(true);
    EXPECT_TRUE(mark(radio)->isVisible());
    // The first argument is the new state, the second decides whether the handler runs. Unlike a
    // click, this call can uncheck the button, and it answers true in both directions.
    EXPECT_TRUE(radio->activateBtn(false, false));
    EXPECT_FALSE(radio->getChecked());
    EXPECT_FALSE(mark(radio)->isVisible());
    EXPECT_EQ(target.calls, 0);
    EXPECT_TRUE(radio->activateBtn(true, true));
    EXPECT_TRUE(radio->getChecked());
    EXPECT_EQ(target.calls, 1);
    EXPECT_TRUE(app->sounds.empty());  // the click sound belongs to the touch
}

TEST_F(CRadioBtnFixture, WithoutACheckMarkOnlyTheStateIsStored) {
    CRadioBtn* radio = makeRadio(1, &target, menu_selector(HandlerTarget::onClick), false);
    send(radio, cocos2d::kCCTouchEventClick);
    EXPECT_TRUE(radio->getChecked());
    // Unchecking must also work without a mark to hide. The handler count stays at 1, because
    // setChecked changes the state without running the handler.
    radio->setChecked(false);
    EXPECT_FALSE(radio->getChecked());
    EXPECT_EQ(target.calls, 1);
}

// The owner of four buttons with consecutive tags keeps one of them checked.
struct RadioGroup : cocos2d::CCObject {
    // A click checks its own button but leaves the others alone, so the owner sets all of them
    // here: the chosen one on, the rest off. The second argument must be false, since true would
    // run this handler again from inside itself, without end.
    void onChoose(cocos2d::CCObject* sender) {
        // The cast relies on this handler being bound to CRadioBtn objects alone, as the test
        // does.
        const int chosen = static_cast<CRadioBtn*>(sender)->getUITag();
        for (CRadioBtn* radio : buttons) radio->activateBtn(radio->getUITag() == chosen, false);
        choices.push_back(chosen);
    }
    std::vector<CRadioBtn*> buttons;
    std::vector<int> choices;
};

TEST_F(CRadioBtnFixture, GroupHandlerKeepsOneChecked) {
    RadioGroup group;
    // Tags start at 1 while the vector starts at 0, hence buttons[pick - 1] further down: pick 3
    // clicks the button at index 2.
    for (int tag = 1; tag <= 4; ++tag)
        group.buttons.push_back(makeRadio(tag, &group, menu_selector(RadioGroup::onChoose)));
    // The repeated 1 covers a click on the button that is already checked: it stays checked, the
    // others stay off, and the handler still records the choice, so four entries are expected.
    for (int pick : {3, 1, 1, 4}) {
        send(group.buttons[pick - 1], cocos2d::kCCTouchEventClick);
        for (CRadioBtn* radio : group.buttons) {
            EXPECT_EQ(radio->getChecked(), radio->getUITag() == pick) << pick;
            EXPECT_EQ(mark(radio)->isVisible(), radio->getUITag() == pick) << pick;
        }
    }
    EXPECT_EQ(group.choices, (std::vector<int>{3, 1, 1, 4}));
}

}  // namespace cradiobtn_test
