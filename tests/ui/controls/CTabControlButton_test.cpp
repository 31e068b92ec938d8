// The tab bar: which tab is on after a switch, a delegate's veto, the faces of
// the tabs, the click sound (also without firing), the handler, and touches
// taken by the bar for the tab under the finger.

#include "ui/controls/CTabControlButton.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cocos2d/CCImage.h"
#include "cocos2d/CCTouch.h"
#include "engine/ImageTestSupport.h"
#include "ui/controls/ButtonTestSupport.h"
#include "ui/controls/CTTFLabel.h"

using Tessarine::CTabBtnUnit;
using Tessarine::CTabControlButton;
using Tessarine::CTabControlButtonDelegate;

namespace ctabcontrolbutton_test {

using button_test_support::ButtonSceneFixture;
using button_test_support::HandlerTarget;

// With a gap of 10, the tabs cover x from 0 to 100, 110 to 210 and 220 to 320 in the bar's own
// points. The touch tests pick their positions from these ranges.
const float kTabWidth = 100;
const float kTabHeight = 40;
const unsigned int kColSpace = 10;
const int kTabCount = 3;
// Tags differ from the indexes, so a mix-up of the two shows in the results.
const int kTabTags[kTabCount] = {10, 20, 30};
const char* const kTabSounds[kTabCount] = {"tab0.ogg", "tab1.ogg", "tab2.ogg"};

// Refuses the indexes it is given and records every question.
struct VetoDelegate : CTabControlButtonDelegate {
    bool BeforeUnitBtnActive(unsigned int index) override {
        // The question is recorded before it is answered, so refused switches show up in asked
        // too. Returning true lets the switch go ahead.
        asked.push_back(index);
        return refused.count(index) == 0;
    }
    std::set<unsigned int> refused;
    std::vector<unsigned int> asked;
};

// A tab as the layout builds it: content size, chosen face (tag 1) and normal
// face (tag 2), a click sound, faces taken after the children.
CTabBtnUnit* makeTab(const char* sound) {
    CTabBtnUnit* unit = CTabBtnUnit::create();
    unit->setContentSize(cocos2d::CCSize(kTabWidth, kTabHeight));
    unit->addChild(cocos2d::CCNode::create(), 0, CTabBtnUnit::kChosenFaceTag);
    unit->addChild(cocos2d::CCNode::create(), 0, CTabBtnUnit::kNormalFaceTag);
    unit->clickSound = sound;
    // The unit looks up its faces by tag here, so both have to be children by now.
    unit->onAfterChildPrepared();
    return unit;
}

// Face state of one tab: 1 on, 0 off, -1 mixed.
int faceState(CTabBtnUnit* unit) {
    // Reads both faces without a null check, so the unit must come from makeTab or have both faces
    // added in the same way.
    const bool chosen = unit->getChosenFace()->isVisible();
    const bool normal = unit->getNormalFace()->isVisible();
    if (chosen && !normal) return 1;
    if (!chosen && normal) return 0;
    // Both faces visible or both hidden. This matches neither value that onlyOn() produces, so a
    // half-switched tab fails the comparison.
    return -1;
}

class CTabControlButtonTest : public ButtonSceneFixture {
protected:
    void SetUp() override {
        ButtonSceneFixture::SetUp();
        bar = CTabControlButton::createWithData(cocos2d::CCSize(kTabWidth, kTabHeight), 1, kTabCount,
                                                cocos2d::CCSize(0, 0), 0, kColSpace);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use bar
        // without checking it.
        ASSERT_NE(nullptr, bar);
        bar->setContentSize(bar->getGridSize());
        bar->setPosition(cocos2d::CCPoint(200, 100));
        scene->addChild(bar);
        // As the tab bar's layout element hands the tabs over.
        for (int i = 0; i < kTabCount; ++i) {
            CTabBtnUnit* unit = makeTab(kTabSounds[i]);
            unit->setTarget(&target, menu_selector(HandlerTarget::onClick));
            ASSERT_TRUE(bar->addUnit(unit, i, kTabTags[i], false));
            // The tab takes no touches itself, which leaves them to the bar.
            unit->setTouchFlags(0);
            tabs.push_back(unit);
        }
        bar->placeUnits(false);
        // Needs the tabs in place, since it switches one on. It also runs before the delegate is
        // set and before the sounds are cleared, so each test starts with tab 0 on, no recorded
        // question and no recorded sound.
        bar->setChoosedIndex(0);
        bar->setDelegate(&delegate);
        app->sounds.clear();
    }
    // Which tabs are on, as 1/0/-1 per tab.
    std::vector<int> faces() {
        std::vector<int> out;
        for (CTabBtnUnit* unit : tabs) out.push_back(faceState(unit));
        return out;
    }
    static std::vector<int> onlyOn(int index) {
        std::vector<int> out(kTabCount, 0);
        // An index outside the tabs leaves all entries at 0, so onlyOn(-1) describes a bar with no
        // tab on.
        if (index >= 0 && index < kTabCount) out[index] = 1;
        return out;
    }
    // A touch on the screen point that lies at (x, y) of the bar.
    cocos2d::CCTouch* touchAtBar(float x, float y) {
        const cocos2d::CCPoint world = bar->convertToWorldSpace(cocos2d::CCPoint(x, y));
        // The bar's point goes through world space to view coordinates, where y runs down from the
        // top, because that is the form in which a touch stores its position.
        const cocos2d::CCPoint view = director->convertToUI(world);
        cocos2d::CCTouch* touch = new cocos2d::CCTouch();
        touch->autorelease();
        touch->setTouchInfo(1, view.x, view.y);
        // The second call turns the first position into the previous one, so the touch reports no
        // movement.
        touch->setTouchInfo(1, view.x, view.y);
        return touch;
    }

    // Not retained; the scene holds the bar. Tests whose handler removes it set this back to null
    // afterwards.
    CTabControlButton* bar = nullptr;
    std::vector<CTabBtnUnit*> tabs;
    HandlerTarget target;
    VetoDelegate delegate;
};

TEST_F(CTabControlButtonTest, StartsWithClickAndSlideFlagsAndTheFirstTabOn) {
    CTabControlButton fresh;
    EXPECT_EQ(0x20000E0Du, fresh.getTouchFlags());
    EXPECT_EQ(0u, fresh.getChoosedIndex());
    EXPECT_EQ(nullptr, fresh.getDelegate());
    // The grid's part adds hit testing of the children.
    EXPECT_EQ(0x60000E0Du, bar->getTouchFlags());
    EXPECT_EQ(0u, bar->getChoosedIndex());
    EXPECT_EQ(onlyOn(0), faces());
    // Switching on at layout time does not fire the handler.
    EXPECT_EQ(0, target.calls);
}

// One call of activateBtn on a bar with tab 0 on. The fields down to fire are the input, the rest
// is what must be seen afterwards.
struct ActivateCase {
    const char* name;
    std::set<unsigned int> refused;
    unsigned int index;
    bool fire;
    bool result;
    // Checked against both the stored index and the faces, which have to agree after activateBtn.
    unsigned int chosenAfter;
    // Empty for an index outside the bar: the range is checked before the delegate is asked.
    std::vector<unsigned int> asked;
    int handlerCalls;
    std::vector<std::string> sounds;
};

TEST_F(CTabControlButtonTest, ActivateFollowsTheDelegateAndFiresOnlyWhenAsked) {
    const ActivateCase cases[] = {
        {"switch with fire", {}, 1, true, true, 1, {1}, 1, {"tab1.ogg"}},
        {"veto keeps the current tab", {1}, 1, true, false, 0, {1}, 0, {}},
        {"veto of another tab does not matter", {2}, 1, true, true, 1, {1}, 1, {"tab1.ogg"}},
        {"the chosen tab again fires again", {}, 0, true, true, 0, {0}, 1, {"tab0.ogg"}},
        {"the chosen tab again can be vetoed", {0}, 0, true, false, 0, {0}, 0, {}},
        {"index at the count", {}, 3, true, false, 0, {}, 0, {}},
        {"index far out of range", {}, 0xFFFFFFFFu, true, false, 0, {}, 0, {}},
        {"without fire the sound still plays", {}, 2, false, true, 2, {2}, 0, {"tab2.ogg"}},
        {"veto without fire plays nothing", {2}, 2, false, false, 0, {2}, 0, {}},
    };
    for (const ActivateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusals of the previous row still apply to this reset. A row that refuses 0
        // therefore has to end with tab 0 still on, as "the chosen tab again can be vetoed" does;
        // otherwise the next row would start with the wrong face.
        bar->setChoosedIndex(0);
        delegate.refused = c.refused;
        // The reset above also asks the delegate and plays a sound, so the records are emptied
        // after it, not before.
        delegate.asked.clear();
        app->sounds.clear();
        target.calls = 0;
        target.senders.clear();

        EXPECT_EQ(c.result, bar->activateBtn(c.index, c.fire));
        EXPECT_EQ(c.chosenAfter, bar->getChoosedIndex());
        EXPECT_EQ(onlyOn(static_cast<int>(c.chosenAfter)), faces());
        EXPECT_EQ(c.asked, delegate.asked);
        EXPECT_EQ(c.handlerCalls, target.calls);
        // Guards the lookup in tabs, since rows with an index outside the bar expect no handler
        // call.
        if (c.handlerCalls > 0) {
            ASSERT_EQ(1u, target.senders.size());
            EXPECT_EQ(tabs[c.index], target.senders[0]);
        }
        EXPECT_EQ(c.sounds, app->sounds);
    }
}

// index and tabOn are separate because setChoosedIndex, unlike activateBtn, can leave the stored
// index and the lit tab apart.
struct ChooseCase {
    const char* name;
    std::set<unsigned int> refused;
    unsigned int index;
    int tabOn;
    std::vector<std::string> sounds;
};

TEST_F(CTabControlButtonTest, SetChoosedIndexStoresTheIndexEvenWhenTheSwitchFails) {
    const ChooseCase cases[] = {
        {"accepted", {}, 2, 2, {"tab2.ogg"}},
        {"refused", {2}, 2, 0, {}},
        {"out of range", {}, 5, 0, {}},
    };
    for (const ChooseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Lifting the refusals first lets the reset to tab 0 go through. The refusals of this row
        // are set only after it.
        delegate.refused.clear();
        bar->setChoosedIndex(0);
        delegate.refused = c.refused;
        app->sounds.clear();
        target.calls = 0;

        bar->setChoosedIndex(c.index);
        // For index 5 the bar reports 5 while tab 0 stays lit. After such a call the stored index
        // does not tell which tab is on.
        EXPECT_EQ(c.index, bar->getChoosedIndex());
        EXPECT_EQ(onlyOn(c.tabOn), faces());
        EXPECT_EQ(0, target.calls);
        EXPECT_EQ(c.sounds, app->sounds);
    }
}

TEST_F(CTabControlButtonTest, TheFirstTabSoundsWhenTheLayoutSwitchesItOn) {
    CTabControlButton* fresh =
        CTabControlButton::createWithData(cocos2d::CCSize(kTabWidth, kTabHeight), 1, 2, cocos2d::CCSize(0, 0), 0, 0);
    ASSERT_NE(nullptr, fresh);
    CTabBtnUnit* first = makeTab("first.ogg");
    first->setTarget(&target, menu_selector(HandlerTarget::onClick));
    CTabBtnUnit* silent = makeTab("");
    ASSERT_TRUE(fresh->addUnit(first, 0, 0, false));
    ASSERT_TRUE(fresh->addUnit(silent, 1, 1, false));
    // No delegate is set on this bar, and the switch goes ahead without one.
    fresh->setChoosedIndex(0);
    EXPECT_EQ(std::vector<std::string>{"first.ogg"}, app->sounds);
    EXPECT_EQ(0, target.calls);
    // A tab without a sound plays nothing.
    app->sounds.clear();
    EXPECT_TRUE(fresh->activateBtn(1, true));
    EXPECT_TRUE(app->sounds.empty());
}

TEST_F(CTabControlButtonTest, TagsFindTabs) {
    EXPECT_EQ(20, bar->getBtnTagByIndex(1));
    // Index 3 is one past the last tab; -1 stands for no tab there.
    EXPECT_EQ(-1, bar->getBtnTagByIndex(3));
    EXPECT_TRUE(bar->activateBtnByTag(30, true));
    EXPECT_EQ(2u, bar->getChoosedIndex());
    EXPECT_EQ(onlyOn(2), faces());
    EXPECT_EQ(1, target.calls);
    EXPECT_FALSE(bar->activateBtnByTag(99, true));
    EXPECT_EQ(2u, bar->getChoosedIndex());
    // Refusals go by index, not by tag: tag 10 is found at index 0, and it is index 0 that the
    // delegate refuses.
    delegate.refused = {0};
    EXPECT_FALSE(bar->activateBtnByTag(10, true));
    EXPECT_EQ(onlyOn(2), faces());
}

TEST_F(CTabControlButtonTest, ANullDelegateLeavesTheOldOne) {
    delegate.refused = {1};
    bar->setDelegate(nullptr);
    EXPECT_EQ(&delegate, bar->getDelegate());
    // The veto still works, which shows that the old delegate is not just stored but still asked.
    EXPECT_FALSE(bar->activateBtn(1, true));
}

TEST_F(CTabControlButtonTest, ACellThatIsNotATabSwitchesEveryTabOff) {
    // Takes the cell of tab 1. The tabs vector still points to the replaced tab, and faces() reads
    // it; no frame runs in this test, so the autorelease pool has not been drained.
    ASSERT_TRUE(bar->addUnit(cocos2d::CCNode::create(), 1, 99, false));
    EXPECT_TRUE(bar->activateBtn(1, true));
    // Neither the choosed index nor the delegate is involved.
    EXPECT_EQ(0u, bar->getChoosedIndex());
    EXPECT_TRUE(delegate.asked.empty());
    // Tab 0 goes dark although the stored index still says 0.
    EXPECT_EQ(onlyOn(-1), faces());
    EXPECT_EQ(0, target.calls);
}

// x and y are points of the bar, not of the screen. Each row starts with tab 0 on.
struct TouchCase {
    const char* name;
    unsigned int event;
    float x;
    float y;
    int tabOn;
    int handlerCalls;
};

TEST_F(CTabControlButtonTest, ClickOrSlideEndActivatesTheTabUnderTheFinger) {
    const float midY = kTabHeight / 2;
    // The distance from one tab's left edge to the next is 110. So step + 50 is 160, the middle of
    // the second tab, and 2 * step + 5 is 225, just inside the third. The gap row uses 105,
    // between 100 and 110.
    const float step = kTabWidth + kColSpace;
    const TouchCase cases[] = {
        {"click on the second tab", cocos2d::kCCTouchEventClick, step + 50, midY, 1, 1},
        {"slide end on the third tab", cocos2d::kCCTouchEventDragEnd, 2 * step + 5, midY, 2, 1},
        {"click on the first tab", cocos2d::kCCTouchEventClick, 50, midY, 0, 1},
        {"click in the gap between tabs", cocos2d::kCCTouchEventClick, kTabWidth + 5, midY, 0, 0},
        {"click above the tabs", cocos2d::kCCTouchEventClick, step + 50, kTabHeight + 5, 0, 0},
        {"touch-down does not switch", cocos2d::kCCTouchEventPress, step + 50, midY, 0, 0},
        {"slide move does not switch", cocos2d::kCCTouchEventDrag, step + 50, midY, 0, 0},
        {"leave does not switch", cocos2d::kCCTouchEventLeave, step + 50, midY, 0, 0},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        bar->setChoosedIndex(0);
        target.calls = 0;
        const unsigned int answer =
            bar->rnOnNativeTouchEvent(cocos2d::CCPoint(c.x, c.y), c.event, touchAtBar(c.x, c.y));
        // The answer depends on the event and the bar's flags, not on whether a tab was hit: a
        // click in the gap gets the same answer as one that switches.
        EXPECT_EQ(c.event & bar->getTouchFlags(), answer);
        EXPECT_EQ(static_cast<unsigned int>(c.tabOn), bar->getChoosedIndex());
        EXPECT_EQ(onlyOn(c.tabOn), faces());
        EXPECT_EQ(c.handlerCalls, target.calls);
    }
}

TEST_F(CTabControlButtonTest, AVetoedTouchKeepsTheTab) {
    delegate.refused = {1};
    const float x = kTabWidth + kColSpace + 50;
    // The click counts as taken even though the delegate refuses the switch.
    EXPECT_EQ(1u, bar->rnOnNativeTouchEvent(cocos2d::CCPoint(x, 20), cocos2d::kCCTouchEventClick,
                                            touchAtBar(x, 20)));
    EXPECT_EQ(0u, bar->getChoosedIndex());
    EXPECT_EQ(onlyOn(0), faces());
    EXPECT_EQ(0, target.calls);
    EXPECT_TRUE(app->sounds.empty());
}

TEST_F(CTabControlButtonTest, WithoutATouchTheBarPointIsUsed) {
    // 270 lies in the third tab, which covers 220 to 320.
    const float x = 2 * (kTabWidth + kColSpace) + 50;
    bar->rnOnNativeTouchEvent(cocos2d::CCPoint(x, 20), cocos2d::kCCTouchEventClick, nullptr);
    EXPECT_EQ(2u, bar->getChoosedIndex());
}

TEST_F(CTabControlButtonTest, AnEmptyBarTakesNoTouch) {
    CTabControlButton* empty =
        CTabControlButton::createWithData(cocos2d::CCSize(kTabWidth, kTabHeight), 1, 2, cocos2d::CCSize(0, 0), 0, 0);
    ASSERT_NE(nullptr, empty);
    // The grid has two cells but no unit in them. Unlike a gap between tabs, an empty bar answers
    // 0, so the event is not taken.
    EXPECT_EQ(0u, empty->rnOnNativeTouchEvent(cocos2d::CCPoint(5, 5), cocos2d::kCCTouchEventClick, touchAtBar(5, 5)));
    EXPECT_EQ(0u, empty->rnOnNativeTouchEvent(cocos2d::CCPoint(5, 5), cocos2d::kCCTouchEventPress, touchAtBar(5, 5)));
    EXPECT_FALSE(empty->activateBtn(0, true));
}

// A handler that takes the bar out of the scene, which holds its only reference.
struct RemovingTarget : cocos2d::CCObject {
    void onClick(cocos2d::CCObject*) {
        ++calls;
        // The pointer is not retained, so it must not be used again once the bar has left the
        // scene.
        if (bar) bar->removeFromParentAndCleanup(true);
    }
    cocos2d::CCNode* bar = nullptr;
    int calls = 0;
};

TEST_F(CTabControlButtonTest, AHandlerMayRemoveTheBarWhileItSwitches) {
    RemovingTarget remover;
    remover.bar = bar;
    tabs[2]->setTarget(&remover, menu_selector(RemovingTarget::onClick));
    // A frame drains the autorelease pool. Without it the pool would keep the bar alive through
    // the removal, and the test would pass even if the bar did not hold on to itself.
    frame(0.0f);  // the scene alone holds the bar now
    // The bar must outlive its own walk over the other tabs.
    EXPECT_TRUE(bar->activateBtn(2, true));
    EXPECT_EQ(1, remover.calls);
    // The handler runs before the sound, so the sound still plays after the bar has been taken
    // out.
    EXPECT_EQ(std::vector<std::string>{"tab2.ogg"}, app->sounds);
    bar = nullptr;
}

TEST_F(CTabControlButtonTest, AHandlerMayRemoveTheBarOnATouch) {
    RemovingTarget remover;
    remover.bar = bar;
    tabs[1]->setTarget(&remover, menu_selector(RemovingTarget::onClick));
    frame(0.0f);
    const float x = kTabWidth + kColSpace + 50;
    // Made after the frame, because the touch is autoreleased and would not outlive the pool. It
    // also has to be made while the bar is still in the scene, as the conversion goes through the
    // bar's position there.
    cocos2d::CCTouch* touch = touchAtBar(x, 20);
    EXPECT_EQ(1u, bar->rnOnNativeTouchEvent(cocos2d::CCPoint(x, 20), cocos2d::kCCTouchEventClick, touch));
    EXPECT_EQ(1, remover.calls);
    bar = nullptr;
}

// A handler that empties the bar while it is switching.
struct ClearingTarget : cocos2d::CCObject {
    // Removes the units while activateBtn is still at work on them, including the one whose
    // handler is running.
    void onClick(cocos2d::CCObject*) { bar->clear(); }
    CTabControlButton* bar = nullptr;
};

TEST_F(CTabControlButtonTest, AHandlerMayEmptyTheBar) {
    ClearingTarget clearer;
    clearer.bar = bar;
    tabs[2]->setTarget(&clearer, menu_selector(ClearingTarget::onClick));
    // The switch still counts as done, although no tab is left when the call returns.
    EXPECT_TRUE(bar->activateBtn(2, true));
    EXPECT_EQ(0u, bar->getUnitCount());
}

class CTabBtnUnitTest : public ButtonSceneFixture {
protected:
    void SetUp() override {
        ButtonSceneFixture::SetUp();
        cocos2d::CCImage::purgeFontCached();
        bundle.link("font/default.ttf", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp. The bundle itself goes last, with the fixture
        // object.
        cocos2d::CCImage::purgeFontCached();
        ButtonSceneFixture::TearDown();
    }
    image_test_support::TempBundle bundle;
};

TEST_F(CTabBtnUnitTest, OnAndOffSwitchTheFaces) {
    CTabBtnUnit* unit = makeTab("");
    unit->On(false);
    EXPECT_EQ(1, faceState(unit));
    unit->Off();
    EXPECT_EQ(0, faceState(unit));
    unit->On(true);  // no handler set: nothing to call
    EXPECT_EQ(1, faceState(unit));
}

TEST_F(CTabBtnUnitTest, AUnitWithoutFacesOrApplicationStillSwitches) {
    CTabBtnUnit* bare = CTabBtnUnit::create();
    bare->clickSound = "tab.ogg";
    bare->onAfterChildPrepared();
    EXPECT_EQ(nullptr, bare->getChosenFace());
    EXPECT_EQ(nullptr, bare->getNormalFace());
    // Takes away the application that records the sounds. The unit has a click sound set, so
    // On(true) gets as far as playing it and has to cope with there being none.
    app.reset();
    bare->On(true);
    bare->Off();
    bare->setString("text");
}

TEST_F(CTabBtnUnitTest, OnFiresTheHandlerWithTheUnitBeforeTheSound) {
    CTabBtnUnit* unit = makeTab("click.ogg");
    HandlerTarget handler;
    unit->setTarget(&handler, menu_selector(HandlerTarget::onClick));
    // The probe is a lambda without captures, and static locals are what it can still reach.
    static std::vector<std::string>* soundsSeen = nullptr;
    // The start value of 99 tells a probe that never ran from one that saw no sounds.
    static size_t soundsAtCall = 99;
    soundsSeen = &app->sounds;
    handler.probe = [](cocos2d::CCObject*) { soundsAtCall = soundsSeen->size(); };
    unit->On(true);
    EXPECT_EQ(1, handler.calls);
    EXPECT_EQ(unit, handler.senders[0]);
    EXPECT_EQ(0u, soundsAtCall);
    EXPECT_EQ(std::vector<std::string>{"click.ogg"}, app->sounds);
    unit->Off();
    EXPECT_EQ(1u, app->sounds.size());
}

TEST_F(CTabBtnUnitTest, AFaceTakenAwayLaterStaysSafe) {
    CTabBtnUnit* unit = makeTab("");
    // The unit needs an owner before the frame below, or it would go with the pool along with the
    // extra references to its faces.
    scene->addChild(unit);
    cocos2d::CCNode* chosen = unit->getChosenFace();
    frame(0.0f);  // only the children lists hold the faces now
    unit->removeChildByTag(CTabBtnUnit::kChosenFaceTag, true);
    unit->On(false);
    // The child list has dropped its reference by now, so the face lives on through the unit's
    // own. On and Off go on switching it although it is no longer drawn.
    EXPECT_EQ(chosen, unit->getChosenFace());
    EXPECT_TRUE(chosen->isVisible());
    unit->Off();
    EXPECT_FALSE(chosen->isVisible());
}

TEST_F(CTabBtnUnitTest, SetStringReachesTheLabelFacesOnly) {
    CTabBtnUnit* unit = CTabBtnUnit::create();
    Tessarine::CTTFLabel* chosen = Tessarine::CTTFLabel::create("old", "default.ttf", 18);
    ASSERT_NE(nullptr, chosen);
    unit->addChild(chosen, 0, CTabBtnUnit::kChosenFaceTag);
    // The normal face is a plain node, so the text has to pass it by and still reach the chosen
    // one.
    unit->addChild(cocos2d::CCNode::create(), 0, CTabBtnUnit::kNormalFaceTag);
    unit->onAfterChildPrepared();
    // Passed on as written, a leading # included.
    unit->setString("#tab title");
    EXPECT_STREQ("#tab title", chosen->getString());

    CTabBtnUnit* both = CTabBtnUnit::create();
    Tessarine::CTTFLabel* on = Tessarine::CTTFLabel::create("a", "default.ttf", 18);
    Tessarine::CTTFLabel* off = Tessarine::CTTFLabel::create("b", "default.ttf", 18);
    ASSERT_TRUE(on && off);
    both->addChild(on, 0, CTabBtnUnit::kChosenFaceTag);
    both->addChild(off, 0, CTabBtnUnit::kNormalFaceTag);
    both->onAfterChildPrepared();
    both->setString("\xE8\xA3\x85\xE5\xA4\x87");  // 装备
    EXPECT_STREQ("\xE8\xA3\x85\xE5\xA4\x87", on->getString());
    EXPECT_STREQ("\xE8\xA3\x85\xE5\xA4\x87", off->getString());
}

}  // namespace ctabcontrolbutton_test
