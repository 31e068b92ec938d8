/*
 * Drives unit walks frame by frame and checks where the figure stands, which way it faces, which
 * action it plays and what becomes of the arrival action. Tests load a tile picture as ground, put
 * a unit on it, start a walk with Init and feed it seconds through update. The expected places are
 * worked out from the default speed of 450 points a second or from a speed set in the static
 * table. That table outlives a test, so the fixture saves it before each test and puts it back
 * after.
 */
#include "map/UnitMove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "map/ActionShape.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "map/Shape.h"
#include "map/ShapeTestSupport.h"
#include "map/WalkTileTestSupport.h"
#include "tables/RoleAttribute.h"
#include "unit/QMUnit.h"

namespace unitmove_test {

using cocos2d::CCPoint;
using kdx_singlebyte::XString;
using Tessarine::ActionShape;
using Tessarine::QMUnit;
using Tessarine::Scene;
using Tessarine::SceneWithRole;
using Tessarine::UnitMove;

const char* const kActor = "scene/actor/actor.xml";
// Points along one side of a tile. The middle of tile n lies at (n + 0.5) * 32, so 1.5 * kTile is
// 48, the same height as kRowY.
const float kTile = 32.0f;

// Counts its runs and tells when it is destroyed.
class CountingAction : public cocos2d::CCActionInstant {
public:
    // Both pointers are borrowed. The destructor writes through gone, so the flag must outlive the
    // last reference to the action, including the one a walk holds.
    CountingAction(int* runs, bool* gone) : m_runs(runs), m_gone(gone) {}
    ~CountingAction() override { *m_gone = true; }
    // The progress argument is ignored: an instant action gets one update per run, so the number
    // of calls is the number of runs.
    void update(float) override { ++*m_runs; }

private:
    int* m_runs;
    bool* m_gone;
};

float Distance(const CCPoint& a, const CCPoint& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

CCPoint PointOf(const cocos2d::ccVertex2F& v) {
    return CCPoint(v.x, v.y);
}

// Open grids of 40 x 8 tiles (1280 x 256 points) unless a test draws one.
std::vector<std::string> OpenGrid() {
    return std::vector<std::string>(8, std::string(40, '.'));
}

// Corridors one tile wide, so that paths run straight along their middles:
// row 1 (y = 48) across, column 9 (x = 304) up and down.
const float kRowY = 48.0f;
// Row numbers grow with y, so the first string of a picture is the lowest row. Row 1 has its
// middle at 1.5 * 32 = 48 and column 9 at 9.5 * 32 = 304.
const float kColumnX = 304.0f;
std::vector<std::string> Corridors() {
    std::vector<std::string> rows(8, std::string(40, '#'));
    rows[1] = std::string(40, '.');
    // Opens column 9 in all rows after row 1 is laid, so the two corridors cross at (304, 48).
    for (std::string& row : rows) row[9] = '.';
    return rows;
}

class UnitMoveTest : public shape_test_support::ShapeFixture {
protected:
    // The actor folder is linked before any unit is made, because AddUnit loads its figure from
    // there. The map is attached to a host node that already hangs in the scene.
    void SetUp() override {
        ShapeFixture::SetUp();
        bundle.link("scene/actor", TEST_FIXTURES_DIR "/scene/actor");
        for (int i = 0; i < 4; ++i) savedSpeeds[i] = UnitMove::sn_Speed[i];
        host = cocos2d::CCNode::create();
        host->setContentSize(cocos2d::CCSize(1280, 720));
        scene->addChild(host);
        map.CreateInstance(false);
        map->AttachScene(host);
    }
    // Takes things down in the reverse order: units go while their map still exists, then the
    // camera and the host are let go, and the map is dropped before the base fixture closes. The
    // check on map covers a SetUp that ended early.
    void TearDown() override {
        for (int i = 0; i < 4; ++i) UnitMove::sn_Speed[i] = savedSpeeds[i];
        units.clear();
        if (map) {
            map->set_Camera(nullptr);
            map->DetachScene();
        }
        map = nullptr;
        ShapeFixture::TearDown();
    }

    // The scene with a ground layer walked on the picture's grid.
    void LoadGround(const std::vector<std::string>& picture) {
        // ASSERT leaves only this helper when loading fails. The test is marked failed but goes on
        // with its next line.
        ASSERT_TRUE(walktile_test_support::LoadGroundScene(*map, picture));
    }

    // A unit in the scene whose figure stands at p, idling.
    stl::shared_ptr<QMUnit> AddUnit(const CCPoint& p) {
        Tessarine::Layer* roles = map->GetLayer(Scene::kRoleLayer);
        REF<Tessarine::Shape> made = Tessarine::Shape::makeShapeFromClassID(roles, Tessarine::kActionShapeClassID);
        ActionShape* figure = dynamic_cast<ActionShape*>(made.get());
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. The early
        // return below keeps a null figure from being used.
        EXPECT_NE(figure, nullptr);
        stl::shared_ptr<QMUnit> unit = stl::shared_ptr<QMUnit>::make();
        if (!figure) return unit;
        figure->set_SpriteFile(XString(kActor), false);
        figure->set_Location(p, 0);
        roles->m_vShapes.push_back(made);
        unit->SetActionShape(figure);
        figure->SetUnit(unit);
        unit->scene = map.get();
        // The fixture is a second owner, so a unit lives on until units is cleared and the test's
        // own pointer is gone too.
        units.push_back(unit);
        return unit;
    }

    // Gives the unit a fresh record. The number is cast unchecked on purpose of the callers, which
    // also pass 4, one past the speed table.
    static void SetProfession(QMUnit& unit, unsigned profession) {
        unit.attribute.CreateInstance();
        unit.attribute->Profession = static_cast<Tessarine::ProfessionClassify>(profession);
    }

    static bool Plays(ActionShape* figure, const char* name) {
        return figure->get_ActName() == XString(name);
    }

    cocos2d::CCNode* host = nullptr;
    REF<SceneWithRole> map;
    std::vector<stl::shared_ptr<QMUnit>> units;
    int32_t savedSpeeds[4] = {};
};

TEST_F(UnitMoveTest, AStraightWalkRunsToTheTargetAndIdles) {
    LoadGround(Corridors());
    stl::shared_ptr<QMUnit> unit = AddUnit(CCPoint(100, kRowY));
    ActionShape* figure = unit->GetActionShape();
    const CCPoint target(400, kRowY);
    unit->move.Init(&target, nullptr, unit.get(), false);
    ASSERT_TRUE(unit->move.IsMoving());
    // The index names the point being walked to. Point 0 is the start, so a new walk heads for
    // point 1.
    EXPECT_EQ(unit->move.GetIndex(), 1);
    const std::vector<cocos2d::ccVertex2F>& points = unit->move.GetPoints();
    ASSERT_GE(points.size(), 2u);
    EXPECT_TRUE(PointOf(points.front()).fuzzyEquals(CCPoint(100, kRowY), 0.01f));
    EXPECT_TRUE(PointOf(points.back()).fuzzyEquals(target, 0.01f));
    EXPECT_TRUE(Plays(figure, "跑"));
    EXPECT_FALSE(figure->IsFlip());

    // 450 units a second: 300 units take two frames of 0.4 s.
    unit->move.update(0.4f);
    // 0.4 s at 450 is 180 points, so x goes from 100 to 280. The second frame could cover 180
    // more, but only 120 are left, and the figure must stop at 400 instead of overshooting to 460.
    EXPECT_TRUE(figure->get_Location().fuzzyEquals(CCPoint(280, kRowY), 0.01f));
    EXPECT_TRUE(unit->move.IsMoving());
    unit->move.update(0.4f);
    EXPECT_TRUE(figure->get_Location().fuzzyEquals(target, 0.01f));
    EXPECT_FALSE(unit->move.IsMoving());
    // With no walk in progress the index is -1.
    EXPECT_EQ(unit->move.GetIndex(), -1);
    EXPECT_TRUE(Plays(figure, "待机"));
}

// Points passed in a frame do not eat the distance left over: the walk ends
// the frame on the later leg, as far along it as the speed allows.
TEST_F(UnitMoveTest, OneFrameCanPassSeveralPointsAndCarriesTheRestOver) {
    LoadGround({
        ".....#......",
        ".....#......",
        ".....#......",
        ".....#......",
        ".....#......",
        ".....#......",
        "............",
        "............",
    });
    // Start (80, 48) and target (272, 48) lie on either side of a wall in column 5. It fills rows
    // 0 to 5, so the path has to climb to row 6 or 7 to get across.
    stl::shared_ptr<QMUnit> unit = AddUnit(CCPoint(2.5f * kTile, 1.5f * kTile));
    ActionShape* figure = unit->GetActionShape();
    const CCPoint target(8.5f * kTile, 1.5f * kTile);
    unit->move.Init(&target, nullptr, unit.get(), false);
    // A copy, so that the expected places below do not depend on what the walk does with its own
    // list.
    const std::vector<cocos2d::ccVertex2F> points = unit->move.GetPoints();
    ASSERT_GE(points.size(), 4u);  // up, over the wall, down

    // One frame as long as the whole path but half the last leg.
    float total = 0;
    for (size_t i = 1; i < points.size(); ++i) total += Distance(PointOf(points[i - 1]), PointOf(points[i]));
    const CCPoint lastFrom = PointOf(points[points.size() - 2]);
    const CCPoint last = PointOf(points.back());
    const float lastLeg = Distance(lastFrom, last);
    // Goes through the unit's own update, which has to pass the time on to the walk. Dividing the
    // distance by 450 gives the seconds needed to end half way along the last leg.
    unit->update((total - lastLeg / 2) / 450.0f);

    EXPECT_EQ(unit->move.GetIndex(), static_cast<int32_t>(points.size() - 1));
    const CCPoint middle((lastFrom.x + last.x) / 2, (lastFrom.y + last.y) / 2);
    EXPECT_TRUE(figure->get_Location().fuzzyEquals(middle, 0.05f))
        << figure->get_Location().x << "," << figure->get_Location().y;
    EXPECT_EQ(figure->IsFlip(), last.x < lastFrom.x);
    EXPECT_TRUE(Plays(figure, "跑"));

    // A long frame ends the walk exactly on the target.
    unit->update(10.0f);
    EXPECT_FALSE(unit->move.IsMoving());
    EXPECT_TRUE(figure->get_Location().fuzzyEquals(last, 0.01f));
    EXPECT_TRUE(Plays(figure, "待机"));
}

// The speed comes from the profession of the unit's record, times the
// figure's scale; 450 where the table has nothing usable.
TEST_F(UnitMoveTest, SpeedByProfessionTimesScale) {
    struct Case {
        const char* what;
        bool record;
        unsigned profession;
        int32_t configured;  // sn_Speed[profession] when below 4
        float scale;
        float speed;
    };
    const Case cases[] = {
        {"no record", false, 0, 0, 1.0f, 450},
        {"no record, scaled", false, 0, 0, 2.0f, 450},
        {"profession 2", true, 2, 300, 1.0f, 300},
        {"profession 2, scaled", true, 2, 300, 1.5f, 300},
        {"profession 0", true, 0, 200, 1.0f, 200},
        {"profession above 3", true, 4, 0, 2.0f, 450},
        {"missing key reads 0", true, 1, 0, 1.0f, 450},
        {"negative speed", true, 3, -20, 1.0f, 450},
    };
    LoadGround(Corridors());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stl::shared_ptr<QMUnit> unit = AddUnit(CCPoint(100, kRowY));
        if (c.record) SetProfession(*unit, c.profession);
        // The table has four entries, so profession 4 must not be written. That case relies on the
        // fallback alone.
        if (c.profession < 4) UnitMove::sn_Speed[c.profession] = c.configured;
        unit->GetActionShape()->set_Scale(c.scale);
        // Far enough that no case arrives: the fastest, 450 at scale 2, covers 450 points in half
        // a second and ends at x = 550.
        const CCPoint target(1200, kRowY);
        unit->move.Init(&target, nullptr, unit.get(), false);
        ASSERT_TRUE(unit->move.IsMoving());
        unit->move.update(0.5f);
        EXPECT_NEAR(unit->GetActionShape()->get_Location().y, kRowY, 0.01f);
        // For profession 2 at scale 1.5 this is 100 + 300 * 0.5 * 1.5 = 325.
        EXPECT_NEAR(unit->GetActionShape()->get_Location().x, 100 + c.speed * 0.5f * c.scale, 0.01f);
        for (int i = 0; i < 4; ++i) UnitMove::sn_Speed[i] = savedSpeeds[i];
    }
}

TEST_F(UnitMoveTest, StopAndANewWalkRunNoArrivalActionAndLetItGo) {
    LoadGround(OpenGrid());
    stl::shared_ptr<QMUnit> unit = AddUnit(CCPoint(100, 64));
    ActionShape* figure = unit->GetActionShape();
    int firstRuns = 0;
    bool firstGone = false;
    CountingAction* first = new CountingAction(&firstRuns, &firstGone);
    const CCPoint target(400, 64);
    unit->move.Init(&target, first, unit.get(), false);
    // One reference is the test's from new, the other is held by the walk.
    EXPECT_EQ(first->retainCount(), 2u);

    // 0.2 s covers 90 of the 300 points, so Stop comes in mid-walk.
    unit->move.update(0.2f);
    unit->move.Stop();
    const CCPoint stoppedAt = figure->get_Location();
    // Five seconds would be ample to reach the target, so a walk that was still alive would move
    // the figure or run the action here.
    for (int i = 0; i < 5; ++i) {
        unit->move.update(1.0f);
        frame(0.1f);
    }
    EXPECT_FALSE(unit->move.IsMoving());
    EXPECT_TRUE(figure->get_Location().equals(stoppedAt));
    EXPECT_TRUE(Plays(figure, "跑"));  // the action is left as it was
    EXPECT_EQ(firstRuns, 0);

    // A new walk lets go of the first action without running it.
    int secondRuns = 0;
    bool secondGone = false;
    CountingAction* second = new CountingAction(&secondRuns, &secondGone);
    unit->move.Init(&target, second, unit.get(), false);
    // Only the test's reference is left, so the release below destroys the action and sets its
    // flag.
    EXPECT_EQ(first->retainCount(), 1u);
    first->release();
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(firstRuns, 0);

    // And replacing a walk in progress does the same.
    unit->move.update(0.1f);
    unit->move.Init(&target, nullptr, unit.get(), false);
    EXPECT_EQ(second->retainCount(), 1u);
    second->release();
    EXPECT_TRUE(secondGone);
    // This walk does arrive, as the idle action shows, yet the action of the walk it replaced
    // stays at zero runs.
    for (int i = 0; i < 5; ++i) {
        unit->move.update(1.0f);
        frame(0.1f);
    }
    EXPECT_EQ(secondRuns, 0);
    EXPECT_TRUE(Plays(figure, "待机"));
}

TEST_F(UnitMoveTest, ArrivalRunsTheActionOnceOnTheFigure) {
    LoadGround(OpenGrid());
    stl::shared_ptr<QMUnit> unit = AddUnit(CCPoint(100, 64));
    int runs = 0;
    bool gone = false;
    CountingAction* action = new CountingAction(&runs, &gone);
    const CCPoint target(200, 64);
    unit->move.Init(&target, action, unit.get(), false);
    // The first update could cover 225 points and the target is 100 away, so the walk arrives at
    // once. The other four rounds check that the action is not run again.
    for (int i = 0; i < 5; ++i) {
        unit->move.update(0.5f);
        frame(0.1f);
    }
    EXPECT_EQ(runs, 1);
    // Held until the next walk or the end of the unit.
    EXPECT_EQ(unit->move.GetOnArrive(), action);
    action->release();
    EXPECT_FALSE(gone);
    // Both owners of the unit have to go before it is destroyed and its walk gives up the last
    // reference to the action.
    units.clear();
    unit.reset();
    EXPECT_TRUE(gone);
}

// The figure faces the leg it walks; a leg straight up or down faces right.
TEST_F(UnitMoveTest, FacingFollowsTheLeg) {
    struct Case {
        CCPoint target;
        bool flipBefore;
        bool flip;
    };
    // Each case starts facing the opposite way from what it expects, so a figure left as it was
    // would fail.
    const Case cases[] = {
        {CCPoint(50, kRowY), false, true},       // left
        {CCPoint(600, kRowY), true, false},      // right
        {CCPoint(kColumnX, 230), true, false},   // up
        {CCPoint(kColumnX, 10), true, false},    // down
    };
    LoadGround(Corridors());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.x << "," << c.target.y);
        stl::shared_ptr<QMUnit> unit = AddUnit(CCPoint(kColumnX, kRowY));
        ActionShape* figure = unit->GetActionShape();
        figure->SetFlip(c.flipBefore);
        unit->move.Init(&c.target, nullptr, unit.get(), false);
        ASSERT_TRUE(unit->move.IsMoving());
        // Init turns the figure already, before the first update.
        EXPECT_EQ(figure->IsFlip(), c.flip);
        unit->move.update(0.1f);
        EXPECT_EQ(figure->IsFlip(), c.flip);
        // Long enough to arrive on each of these legs, the longest being 296 points. Arriving must
        // not change the facing.
        unit->move.update(5.0f);
        EXPECT_EQ(figure->IsFlip(), c.flip);
        EXPECT_TRUE(figure->get_Location().fuzzyEquals(c.target, 0.01f));
    }
}

// A touch on the unit's own spot gives a leg of no length: the unit arrives
// where it stands, even in a frame of no time.
TEST_F(UnitMoveTest, ALegOfNoLengthIsPassed) {
    LoadGround(OpenGrid());
    const float frames[] = {0.0f, 0.1f};
    for (float dt : frames) {
        SCOPED_TRACE(dt);
        stl::shared_ptr<QMUnit> unit = AddUnit(CCPoint(100, 64));
        ActionShape* figure = unit->GetActionShape();
        int runs = 0;
        bool gone = false;
        CountingAction* action = new CountingAction(&runs, &gone);
        const CCPoint target(100, 64);
        unit->move.Init(&target, action, unit.get(), false);
        // Init does not arrive by itself, even with nowhere to go; that takes an update.
        ASSERT_TRUE(unit->move.IsMoving());
        // With dt 0 both the distance to cover and the leg are zero, and dividing one by the other
        // would give NaN as a location.
        unit->move.update(dt);
        frame(0.0f);
        EXPECT_FALSE(unit->move.IsMoving());
        EXPECT_TRUE(figure->get_Location().equals(CCPoint(100, 64)));
        EXPECT_FALSE(std::isnan(figure->get_Location().x));
        EXPECT_EQ(runs, 1);
        action->release();
    }
}

// A walk is already under way when each refused Init comes, so the refusal must also end the old
// walk and let go of its action.
TEST_F(UnitMoveTest, AWalkThatCannotStartLeavesTheUnitStanding) {
    enum Kind { kNoTarget, kNoScene, kNoMesh };
    const Kind kinds[] = {kNoTarget, kNoScene, kNoMesh};
    for (Kind kind : kinds) {
        SCOPED_TRACE(kind);
        // Every round gets a new map. The old one is detached first because the same host node is
        // used again.
        map->DetachScene();
        map.CreateInstance(false);
        map->AttachScene(host);
        LoadGround(OpenGrid());
        stl::shared_ptr<QMUnit> unit = AddUnit(CCPoint(100, 64));
        int runs = 0;
        bool gone = false;
        CountingAction* old = new CountingAction(&runs, &gone);
        const CCPoint far(400, 64);
        unit->move.Init(&far, old, unit.get(), false);
        ASSERT_TRUE(unit->move.IsMoving());

        const CCPoint* target = &far;
        if (kind == kNoTarget) target = nullptr;
        if (kind == kNoScene) unit->scene = nullptr;
        if (kind == kNoMesh) {
            // A scene with a size but no ground layer, so there is nothing to find a path on.
            REF<kdx_singlebyte::XmlParse> doc = shape_test_support::parseXml("<Scene Size=\"2000,2000\"/>");
            REF<SceneWithRole> bare;
            bare.CreateInstance(false);
            ASSERT_TRUE(bare->SerializeXml(*doc, true));
            unit->scene = bare.get();
            unit->move.Init(target, nullptr, unit.get(), false);
            // Points the unit back at the map before bare goes out of scope at the end of this
            // block.
            unit->scene = map.get();
        } else {
            unit->move.Init(target, nullptr, unit.get(), false);
        }
        EXPECT_FALSE(unit->move.IsMoving());
        EXPECT_EQ(old->retainCount(), 1u);
        // A full second would move the unit 450 points if any part of the old walk were left.
        unit->move.update(1.0f);
        EXPECT_TRUE(unit->GetActionShape()->get_Location().equals(CCPoint(100, 64)));
        old->release();
        EXPECT_TRUE(gone);
        units.clear();
    }
}

TEST_F(UnitMoveTest, TheCameraFollowsOnlyWhenAsked) {
    LoadGround(OpenGrid());
    REF<Tessarine::Camera> camera;
    camera.CreateInstance(map.get());
    map->set_Camera(camera.get());
    const bool follows[] = {true, false};
    for (bool follow : follows) {
        SCOPED_TRACE(follow);
        // Set again in each round, since the round that follows the unit moves the camera away
        // from here.
        camera->m_ptPosition = CCPoint(640, 360);
        stl::shared_ptr<QMUnit> unit = AddUnit(CCPoint(100, 64));
        ActionShape* figure = unit->GetActionShape();
        const CCPoint target(1000, 64);
        unit->move.Init(&target, nullptr, unit.get(), follow);
        // 90 points at the default speed, so the figure stands near x = 190, well short of the
        // target. The camera is expected above its feet by GetHitY, or exactly where it was put
        // when following is off.
        unit->move.update(0.2f);
        const CCPoint at = figure->get_Location();
        if (follow)
            EXPECT_TRUE(camera->m_ptPosition.fuzzyEquals(CCPoint(at.x, at.y + figure->GetHitY()), 0.01f));
        else
            EXPECT_TRUE(camera->m_ptPosition.equals(CCPoint(640, 360)));
    }
}

}  // namespace unitmove_test
