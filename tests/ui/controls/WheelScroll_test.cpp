// The carousel: placing cells and copies, centring and snapping, moving and
// wrapping, the inertial and settling turns (durations and distances of the
// worked examples), taps, the drag gesture on the stepped clock, a tap that
// stops a turn, carousels without cells or without a pitch, and the clip.

#include "ui/controls/WheelScroll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/RenderTestSupport.h"
#include "map/ShapeFunction.h"

using Tessarine::MoveWheelScrollAction;
using Tessarine::WheelScroll;

namespace wheelscroll_test {

// Records every report of the carousel.
class Listener : public cocos2d::CCObject {
public:
    void onChosen(cocos2d::CCNode* node) {
        ++reports;
        last = node;
        WheelScroll* wheel = dynamic_cast<WheelScroll*>(node);
        chosen = wheel ? wheel->getChooseIndex() : -2;
    }
    int reports = 0;
    int chosen = -2;
    cocos2d::CCNode* last = nullptr;
};

cocos2d::CCNode* cell(float w, float h) {
    cocos2d::CCNode* node = cocos2d::CCNode::create();
    node->setContentSize(cocos2d::CCSize(w, h));
    return node;
}

class WheelScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        director = cocos2d::CCDirector::sharedDirector();
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        frame(0.0f);
    }
    void TearDown() override {
        listener.reset();
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }
    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }
    // Frames of 0.02 s until the turn has ended (at most `limit` seconds).
    void runTurn(float limit = 5.0f) {
        for (float t = 0; t < limit; t += 0.02f) {
            frame(0.02f);
            if (!wheel->getTurnAction()) break;
        }
        frame(0.02f);
    }
    // As the layout builds it: no engine init, unit width, cells, ResetPos.
    // 300 wide, five cells of 100 (a row of 500).
    void build(int count = 5, int unitWidth = 100, float width = 300) {
        wheel = new WheelScroll();
        wheel->autorelease();
        wheel->setContentSize(cocos2d::CCSize(width, 100));
        wheel->SetUnitWidth(unitWidth);
        for (int i = 0; i < count; ++i) ASSERT_TRUE(wheel->AddUnit(cell(100, 100), cell(100, 100)));
        listener.reset(new Listener());
        wheel->setListener(listener.get(), callfuncN_selector(Listener::onChosen));
        scene->addChild(wheel);
        wheel->ResetPos();
    }
    float unitX(int i) { return wheel->GetUnit(i)->getPositionX(); }
    float copyX(int i) { return wheel->GetCopy(i)->getPositionX(); }
    // Whether some cell or copy is centred (within the fraction of a point
    // that a turn stopped halfway leaves: the turns move by whole points).
    bool aCellIsCentred() {
        const float centre = wheel->getContentSize().width * 0.5f;
        const float half = wheel->GetUnitWidth() / 2;
        for (int i = 0; i < wheel->GetUnitCount(); ++i) {
            if (std::fabs(unitX(i) + half - centre) < 1.0f || std::fabs(copyX(i) + half - centre) < 1.0f) return true;
        }
        return false;
    }
    unsigned int touch(unsigned int event, float x) {
        return wheel->rnOnNativeTouchEvent(cocos2d::CCPoint(x, 50), event, nullptr);
    }

    struct ListenerDeleter {
        void operator()(Listener* l) const { l->release(); }
    };
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
    WheelScroll* wheel = nullptr;
    std::unique_ptr<Listener, ListenerDeleter> listener;
};

TEST_F(WheelScrollTest, AddUnitPlacesCellsAndCopiesOnThePitch) {
    wheel = new WheelScroll();
    wheel->autorelease();
    EXPECT_EQ(wheel->getTouchFlags(), 0x20000E0Du);
    EXPECT_EQ(wheel->getChooseIndex(), -1);
    wheel->SetUnitWidth(80);
    EXPECT_FALSE(wheel->AddUnit(nullptr, cell(80, 10)));
    EXPECT_FALSE(wheel->AddUnit(cell(80, 10), nullptr));
    cocos2d::CCNode* same = cell(80, 10);
    EXPECT_FALSE(wheel->AddUnit(same, same));
    EXPECT_EQ(wheel->GetUnitCount(), 0);
    for (int i = 0; i < 3; ++i) {
        cocos2d::CCNode* unit = cell(80, 10);
        unit->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
        ASSERT_TRUE(wheel->AddUnit(unit, cell(80, 10)));
        EXPECT_EQ(unit->getParent(), wheel);
        EXPECT_EQ(unit->getZOrder(), WheelScroll::kUnitZOrder);
        EXPECT_EQ(wheel->GetCopy(i)->getZOrder(), WheelScroll::kUnitZOrder);
        EXPECT_TRUE(unit->getAnchorPoint().equals(cocos2d::CCPointZero));
        EXPECT_FLOAT_EQ(unit->getPositionX(), i * 80.0f);
        EXPECT_FLOAT_EQ(wheel->GetCopy(i)->getPositionX(), 2 * i * 80.0f);
    }
    EXPECT_EQ(wheel->GetUnitCount(), 3);
    EXPECT_EQ(wheel->GetUnit(3), nullptr);
    EXPECT_EQ(wheel->GetUnit(-1), nullptr);
    // A node that already has a parent is not taken.
    EXPECT_FALSE(wheel->AddUnit(wheel->GetUnit(0), cell(80, 10)));
    EXPECT_TRUE(wheel->initAfterCreate());
}

TEST_F(WheelScrollTest, ResetPosSnapsToTheCentredCellAndReports) {
    build();
    EXPECT_FLOAT_EQ(unitX(0), 0);
    EXPECT_FLOAT_EQ(unitX(4), 400);
    EXPECT_FLOAT_EQ(copyX(0), 500);
    EXPECT_FLOAT_EQ(copyX(4), 900);
    EXPECT_EQ(wheel->getChooseIndex(), 1);
    EXPECT_EQ(listener->reports, 1);
    EXPECT_EQ(listener->last, wheel);
    EXPECT_EQ(listener->chosen, 1);
}

TEST_F(WheelScrollTest, SetChooseIndexCentresACellWithoutReporting) {
    build();
    wheel->SetChoose(4);
    EXPECT_EQ(wheel->getChooseIndex(), 4);
    const float cells[] = {-300, -200, -100, 0, 100};
    const float copies[] = {200, 300, 400, 500, 600};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(unitX(i), cells[i]);
        EXPECT_FLOAT_EQ(copyX(i), copies[i]);
    }
    EXPECT_EQ(listener->reports, 1);  // ResetPos's only

    wheel->SetChoose(5);
    wheel->SetChoose(-1);
    EXPECT_EQ(wheel->getChooseIndex(), 4);
    EXPECT_FLOAT_EQ(unitX(0), -300);

    // Cell 0: x0 = 150 - 50 = 100 >= 1, so one row to the left.
    wheel->SetChoose(0);
    EXPECT_FLOAT_EQ(unitX(0), -400);
    EXPECT_FLOAT_EQ(copyX(0), 100);
}

TEST_F(WheelScrollTest, SnapFindsCellsAndCopiesWithinHalfACell) {
    build();
    struct Case {
        float move;     // from cell 0 at x 0
        int chosen;
        float firstX;   // after the snap
    };
    const Case cases[] = {
        {-40, 1, 0},      // cell 1's centre 40 left of the centre: back to it
        {-60, 2, -100},   // past half a cell: the next one
        {-350, 0, -400},  // cell 4 and copy 0 both 50 away: index 0 is tested first
        {-480, 1, -500},  // cell 1 through its copy
    };
    for (const Case& c : cases) {
        wheel->ResetPos();
        wheel->Move(c.move);
        const int before = listener->reports;
        wheel->SetChoose();
        EXPECT_EQ(wheel->getChooseIndex(), c.chosen) << c.move;
        EXPECT_FLOAT_EQ(unitX(0), c.firstX) << c.move;
        EXPECT_FLOAT_EQ(copyX(0), c.firstX + 500) << c.move;
        EXPECT_EQ(listener->reports, before + 1);
    }
}

TEST_F(WheelScrollTest, SnapWithNothingInReachMovesNothingButStillReports) {
    // One cell of 100 on a 600 wide carousel: its centre is never within 50 of 300.
    build(1, 100, 600);
    EXPECT_EQ(wheel->getChooseIndex(), -1);
    EXPECT_EQ(listener->reports, 1);
    EXPECT_FLOAT_EQ(unitX(0), 0);
    EXPECT_FLOAT_EQ(copyX(0), 100);
}

TEST_F(WheelScrollTest, MoveWrapsTheRowByWholeRows) {
    build();
    wheel->Move(-100);
    EXPECT_FLOAT_EQ(unitX(0), -100);
    // To 150, then one row (500) back.
    wheel->Move(250);
    EXPECT_FLOAT_EQ(unitX(0), -350);
    EXPECT_FLOAT_EQ(unitX(4), 50);
    EXPECT_FLOAT_EQ(copyX(0), 150);
    // Far off either way: back in [-500, 0] at once, the pitch kept.
    wheel->Move(1000000);
    EXPECT_GE(unitX(0), -500);
    EXPECT_LE(unitX(0), 0);
    EXPECT_FLOAT_EQ(std::fmod(unitX(0) + 1000, 100), 50);
    wheel->Move(-12345);
    EXPECT_GE(unitX(0), -500);
    EXPECT_LE(unitX(0), 0);
    EXPECT_FLOAT_EQ(copyX(0) - unitX(0), 500);
    // The edges stay: exactly 0 and exactly -500 are in the range.
    wheel->ResetPos();
    wheel->Move(-500);
    EXPECT_FLOAT_EQ(unitX(0), -500);
    wheel->Move(500);
    EXPECT_FLOAT_EQ(unitX(0), 0);
}

struct TurnCase {
    const char* name;
    float speed;
    float move;  // from cell 0 at x 0 before the turn
    int distance;
    float duration;
    int chosen;  // after the turn
};

// 300 wide, cells of 100, a row of 500; half a cell 50.
const TurnCase kTurnCases[] = {
    // 9000 is held to 3000: 1.8 s over 2700 points, already on a cell.
    {"FastFlickRight", 9000, 0, 2700, 1.8f, 4},
    // Leftwards the alignment adds a whole cell when the remainder is 0.
    {"FastFlickLeft", -9000, 0, -2800, 1.8f, 4},
    // v = 300: t = 0.3789 s, dist 56.8 plus 43 of alignment.
    {"SlowFlickRight", 900, 0, 99, 0.378947f, 0},
    // v = 150 is not a flick: settle by the remainder 30 over 0.18 s.
    {"SettleRight", 450, -30, 30, 0.18f, 1},
    // Remainder 80 > 50: settle 20 to the left over 0.12 s.
    {"SettleLeft", -20, -80, -20, 0.12f, 2},
    {"SettleOnACell", 20, 0, 0, 0.0f, 1},
};

class WheelScrollTurn : public WheelScrollTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(WheelScrollTurn, AnimateBySpeedTurnsToACell) {
    const TurnCase& c = GetParam();
    build();
    wheel->Move(c.move);
    const int before = listener->reports;
    wheel->AnimateBySpeed(c.speed);
    ASSERT_NE(wheel->getTurnAction(), nullptr);
    EXPECT_EQ(wheel->getLastTurnDistance(), c.distance);
    EXPECT_NEAR(wheel->getLastTurnDuration(), c.duration, 1e-4);
    EXPECT_FLOAT_EQ(wheel->getLastTurnValue(), c.speed);
    runTurn();
    // A finished turn is let go.
    EXPECT_EQ(wheel->getTurnAction(), nullptr);
    EXPECT_EQ(wheel->getChooseIndex(), c.chosen);
    EXPECT_TRUE(aCellIsCentred());
    EXPECT_EQ(listener->reports, before + 1);
    EXPECT_GE(unitX(0), -500);
    EXPECT_LE(unitX(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Examples, WheelScrollTurn, ::testing::ValuesIn(kTurnCases),
                         [](const ::testing::TestParamInfo<TurnCase>& info) { return info.param.name; });

TEST_F(WheelScrollTest, TheTurnTakesItsDuration) {
    build();
    wheel->AnimateBySpeed(9000);
    frame(0.02f);  // starts the action's clock
    const int before = listener->reports;
    for (int i = 0; i < 85; ++i) frame(0.02f);  // 1.7 s
    EXPECT_NE(wheel->getTurnAction(), nullptr);
    EXPECT_EQ(listener->reports, before);
    for (int i = 0; i < 10; ++i) frame(0.02f);
    EXPECT_EQ(wheel->getTurnAction(), nullptr);
    EXPECT_EQ(listener->reports, before + 1);
}

struct TapCase {
    float x;  // in the carousel's space; the centre is 150
    int distance;
    int chosen;
};

TEST_F(WheelScrollTest, ATapTurnsTheTappedCellIntoTheCentre) {
    const TapCase cases[] = {
        {380, -200, 3},  // 230 right of the centre
        {10, 100, 0},    // 140 left
        {-60, 200, 4},   // 210 left: cell 4 through its place left of cell 0
        {260, -100, 2},
    };
    build();
    for (const TapCase& c : cases) {
        wheel->ResetPos();
        touch(cocos2d::kCCTouchEventPress, c.x);
        EXPECT_EQ(touch(cocos2d::kCCTouchEventClick, c.x), cocos2d::kCCTouchEventClick);
        ASSERT_NE(wheel->getTurnAction(), nullptr) << c.x;
        EXPECT_EQ(wheel->getLastTurnDistance(), c.distance) << c.x;
        EXPECT_NEAR(wheel->getLastTurnDuration(), std::abs(c.distance) / 300.0f, 1e-5) << c.x;
        EXPECT_FLOAT_EQ(wheel->getLastTurnValue(), 150 - c.x);
        runTurn();
        EXPECT_EQ(wheel->getChooseIndex(), c.chosen) << c.x;
        EXPECT_TRUE(aCellIsCentred()) << c.x;
    }
}

TEST_F(WheelScrollTest, ATapOnTheCentredCellDoesNothing) {
    build();
    for (float x : {150.0f, 100.0f, 200.0f}) {
        touch(cocos2d::kCCTouchEventPress, x);
        touch(cocos2d::kCCTouchEventClick, x);
        EXPECT_EQ(wheel->getTurnAction(), nullptr) << x;
    }
    EXPECT_FLOAT_EQ(unitX(0), 0);
}

TEST_F(WheelScrollTest, TheFirstTwoSlideMovesOnlyFindTheFinger) {
    build();
    touch(cocos2d::kCCTouchEventPress, 150);
    cocos2d::CCClock::advance(0.01);
    touch(cocos2d::kCCTouchEventDrag, 140);
    cocos2d::CCClock::advance(0.01);
    touch(cocos2d::kCCTouchEventDrag, 130);
    EXPECT_FLOAT_EQ(unitX(0), 0);
    EXPECT_FLOAT_EQ(wheel->getSpeed(), 0);
    // The third moves by the finger's step and measures the speed.
    cocos2d::CCClock::advance(0.01);
    touch(cocos2d::kCCTouchEventDrag, 110);
    EXPECT_FLOAT_EQ(unitX(0), -20);
    EXPECT_FLOAT_EQ(wheel->getSpeed(), -2000);
    // A move in the same millisecond moves but keeps the speed.
    touch(cocos2d::kCCTouchEventDrag, 100);
    EXPECT_FLOAT_EQ(unitX(0), -30);
    EXPECT_FLOAT_EQ(wheel->getSpeed(), -2000);
}

TEST_F(WheelScrollTest, AQuickReleaseFlicksAndALateOneSettles) {
    build();
    // Released 10 ms after the last move: a flick at the measured speed.
    touch(cocos2d::kCCTouchEventPress, 150);
    for (float x : {150.0f, 140.0f, 120.0f}) {
        cocos2d::CCClock::advance(0.01);
        touch(cocos2d::kCCTouchEventDrag, x);
    }
    cocos2d::CCClock::advance(0.01);
    touch(cocos2d::kCCTouchEventDragEnd, 120);
    EXPECT_FLOAT_EQ(wheel->getLastTurnValue(), -2000);
    EXPECT_FALSE(wheel->isInterrupted());
    runTurn();

    // Released 21 ms after: a settle of at most half a cell within 0.3 s,
    // in the last direction's sign.
    wheel->ResetPos();
    touch(cocos2d::kCCTouchEventPress, 150);
    for (float x : {150.0f, 140.0f, 125.0f}) {
        cocos2d::CCClock::advance(0.01);
        touch(cocos2d::kCCTouchEventDrag, x);
    }
    cocos2d::CCClock::advance(0.021);
    touch(cocos2d::kCCTouchEventDragEnd, 125);
    EXPECT_FLOAT_EQ(wheel->getLastTurnValue(), -20);
    EXPECT_FLOAT_EQ(wheel->getSpeed(), -20);
    EXPECT_EQ(wheel->getLastTurnDistance(), 15);
    EXPECT_LE(std::abs(wheel->getLastTurnDistance()), 50);
    EXPECT_LE(wheel->getLastTurnDuration(), 0.3f);
    runTurn();
    EXPECT_EQ(wheel->getChooseIndex(), 1);
    EXPECT_FLOAT_EQ(unitX(0), 0);
}

TEST_F(WheelScrollTest, ATapOnATurningCarouselStopsItAndTheLeaveSettlesIt) {
    build();
    wheel->AnimateBySpeed(9000);
    for (int i = 0; i < 10; ++i) frame(0.02f);
    const float stoppedAt = unitX(0);
    const int reports = listener->reports;

    EXPECT_EQ(touch(cocos2d::kCCTouchEventPress, 380), cocos2d::kCCTouchEventPress);
    EXPECT_TRUE(wheel->isInterrupted());
    EXPECT_EQ(wheel->getTurnAction(), nullptr);
    frame(0.02f);
    EXPECT_FLOAT_EQ(unitX(0), stoppedAt);
    // The tap that stopped it starts no tap turn.
    touch(cocos2d::kCCTouchEventClick, 380);
    EXPECT_EQ(wheel->getTurnAction(), nullptr);
    // The leave after it settles into a cell, in the old turn's direction.
    EXPECT_EQ(touch(cocos2d::kCCTouchEventLeave, 380), cocos2d::kCCTouchEventLeave);
    ASSERT_NE(wheel->getTurnAction(), nullptr);
    EXPECT_FLOAT_EQ(wheel->getLastTurnValue(), 20);
    EXPECT_LE(std::abs(wheel->getLastTurnDistance()), 50);
    runTurn();
    EXPECT_TRUE(aCellIsCentred());
    EXPECT_EQ(listener->reports, reports + 1);
    EXPECT_EQ(listener->chosen, wheel->getChooseIndex());

    // A touch-down on a carousel at rest is no interruption; its leave does nothing.
    touch(cocos2d::kCCTouchEventPress, 150);
    EXPECT_FALSE(wheel->isInterrupted());
    touch(cocos2d::kCCTouchEventLeave, 150);
    EXPECT_EQ(wheel->getTurnAction(), nullptr);
}

TEST_F(WheelScrollTest, AnswersOnlyTheEventsOfItsFlags) {
    build();
    EXPECT_EQ(touch(cocos2d::kCCTouchEventDoubleClick, 150), 0u);
    EXPECT_EQ(touch(cocos2d::kCCTouchEventDrag, 150), cocos2d::kCCTouchEventDrag);
    EXPECT_EQ(touch(cocos2d::kCCTouchEventDragEnd, 150), cocos2d::kCCTouchEventDragEnd);
    wheel->setTouchFlags(0x20000000u);
    EXPECT_EQ(touch(cocos2d::kCCTouchEventClick, 150), 0u);
}

TEST_F(WheelScrollTest, MoveWheelScrollActionMovesFromTheStartPositions) {
    build();
    MoveWheelScrollAction* action = MoveWheelScrollAction::create(1.0f, wheel, 300);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getDistance(), 300);
    // To 150 from the start, then wrapped by a row.
    action->update(0.5f);
    EXPECT_FLOAT_EQ(unitX(0), -350);
    EXPECT_FLOAT_EQ(copyX(2), 350);
    // Every step starts from the recorded positions, not from the last step.
    action->update(1.0f);
    EXPECT_FLOAT_EQ(unitX(0), -200);
    action->update(0.0f);
    EXPECT_FLOAT_EQ(unitX(0), 0);
    MoveWheelScrollAction* empty = MoveWheelScrollAction::create(1.0f, nullptr, 10);
    ASSERT_NE(empty, nullptr);
    empty->update(1.0f);
}

TEST_F(WheelScrollTest, WithoutCellsNothingLoopsOrDivides) {
    build(0);
    EXPECT_EQ(wheel->getChooseIndex(), -1);
    wheel->Move(250);
    wheel->OrderPos();
    wheel->AnimateBySpeed(9000);
    wheel->AnimateBySpeed(-20);
    wheel->SetChoose(0);
    touch(cocos2d::kCCTouchEventPress, 10);
    touch(cocos2d::kCCTouchEventClick, 10);
    touch(cocos2d::kCCTouchEventDragEnd, 10);
    EXPECT_EQ(wheel->getTurnAction(), nullptr);
    EXPECT_EQ(wheel->getChooseIndex(), -1);
    frame(0.1f);
}

TEST_F(WheelScrollTest, WithoutAUnitWidthNothingLoopsOrDivides) {
    build(3, 0);
    // Every cell and copy sits at 0; none is centred.
    EXPECT_EQ(wheel->getChooseIndex(), -1);
    wheel->Move(250);
    EXPECT_FLOAT_EQ(unitX(0), 250);
    wheel->AnimateBySpeed(9000);
    wheel->AnimateBySpeed(20);
    touch(cocos2d::kCCTouchEventPress, 10);
    touch(cocos2d::kCCTouchEventClick, 10);
    EXPECT_EQ(wheel->getTurnAction(), nullptr);
    frame(0.1f);
}

TEST_F(WheelScrollTest, ACarouselWithoutWidthTurnsAtOnce) {
    build(5, 100, 0);
    // Centre 0: cell 0 is 50 off and snaps there.
    EXPECT_EQ(wheel->getChooseIndex(), 0);
    touch(cocos2d::kCCTouchEventPress, 100);
    touch(cocos2d::kCCTouchEventClick, 100);
    ASSERT_NE(wheel->getTurnAction(), nullptr);
    EXPECT_EQ(wheel->getLastTurnDistance(), -100);
    EXPECT_FLOAT_EQ(wheel->getLastTurnDuration(), 0.0f);
    runTurn(0.1f);
    EXPECT_EQ(wheel->getTurnAction(), nullptr);
    EXPECT_EQ(wheel->getChooseIndex(), 1);
}

TEST_F(WheelScrollTest, ASnapNeverLeavesAGapAtTheLeft) {
    // Cells of 80 on 300: the snap moves cell 1 right by 30, which would
    // leave [0, 30] empty; the row wraps instead (a row is 400).
    build(5, 80, 300);
    EXPECT_EQ(wheel->getChooseIndex(), 1);
    EXPECT_FLOAT_EQ(unitX(1), -290);
    EXPECT_FLOAT_EQ(copyX(0), 30);
    EXPECT_FLOAT_EQ(copyX(1), 110);
    EXPECT_FLOAT_EQ(unitX(0), -370);
}

// Counts its destruction.
class CountedWheel : public WheelScroll {
public:
    explicit CountedWheel(int* destroyed) : destroyed_(destroyed) {}
    ~CountedWheel() override { ++*destroyed_; }

private:
    int* destroyed_;
};

TEST_F(WheelScrollTest, ACarouselThatTurnedIsFreedWhenRemoved) {
    for (bool midTurn : {false, true}) {
        int destroyed = 0;
        CountedWheel* counted = new CountedWheel(&destroyed);
        counted->autorelease();
        counted->setContentSize(cocos2d::CCSize(300, 100));
        counted->SetUnitWidth(100);
        for (int i = 0; i < 3; ++i) counted->AddUnit(cell(100, 100), cell(100, 100));
        scene->addChild(counted);
        counted->ResetPos();
        counted->AnimateBySpeed(9000);
        for (int i = 0; i < (midTurn ? 10 : 120); ++i) frame(0.02f);
        EXPECT_EQ(counted->getTurnAction() != nullptr, midTurn);
        counted->removeFromParentAndCleanup(true);
        frame(0.02f);
        EXPECT_EQ(destroyed, 1) << (midTurn ? "removed while turning" : "removed after a turn");
    }
}

TEST(WheelScrollRender, DrawsItsCellsOnlyInsideItsRectangle) {
    render_test_support::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.start(320, 240, 160, 120));
    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    scene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(0, 0, 255, 255)), -1);
    WheelScroll* wheel = WheelScroll::create();
    ASSERT_NE(wheel, nullptr);
    wheel->setPosition(cocos2d::CCPoint(20, 20));
    wheel->setContentSize(cocos2d::CCSize(60, 40));
    wheel->SetUnitWidth(30);
    const cocos2d::ccColor4B colours[] = {
        cocos2d::ccc4(255, 0, 0, 255), cocos2d::ccc4(0, 255, 0, 255), cocos2d::ccc4(255, 255, 0, 255)};
    for (const cocos2d::ccColor4B& c : colours)
        ASSERT_TRUE(wheel->AddUnit(cocos2d::CCLayerColor::create(c, 30, 40), cocos2d::CCLayerColor::create(c, 30, 40)));
    // Cell 0's copy centred: cell 2 at -15, copy 0 at 15, copy 1 at 45.
    wheel->ResetPos();
    ASSERT_EQ(wheel->getChooseIndex(), 0);
    scene->addChild(wheel);
    cocos2d::CCDirector::sharedDirector()->runWithScene(scene);
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("WheelScroll", "clip"));
    struct Probe {
        float x, y;
        cocos2d::ccColor4B colour;
    };
    const Probe probes[] = {
        {22, 30, colours[2]}, {33, 58, colours[2]}, {40, 30, colours[0]}, {70, 30, colours[1]},
        {78, 21, colours[1]}, {85, 30, cocos2d::ccc4(0, 0, 255, 255)}, {10, 30, cocos2d::ccc4(0, 0, 255, 255)},
        {40, 65, cocos2d::ccc4(0, 0, 255, 255)},
    };
    for (const Probe& p : probes) {
        const cocos2d::ccColor4B got = renderer.pixelAtPoint(p.x, p.y);
        EXPECT_TRUE(render_test_support::OffscreenRenderer::colorNear(got, p.colour))
            << "at (" << p.x << ", " << p.y << ") got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
    renderer.stop();
}

}  // namespace wheelscroll_test
