/*
 * Checks how units move in battle and how skills are displayed on them: automatic walks along a
 * path, joystick steps, searches for a free position, duel position reports, damage labels,
 * effects, range markers and the sweep that carries a unit. A test loads a tile picture as ground,
 * adds units through Bind, then drives them with update() or, for displays, steps whole frames
 * with RunTo. Results are read from the unit, from its recording controller, from the labels
 * handed out by PoolHooks, or from captured network frames. The ground must be loaded before a
 * unit is added, because Bind sets up movement on it.
 */
#include "map/UnitMoveInBattle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/ServicesTestApp.h"
#include "base/RandomSource.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTime.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/NavigateMeth.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "map/Shape.h"
#include "map/ShapeTestSupport.h"
#include "map/WalkTileTestSupport.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMHeroUnit.h"
#include "ui/layout/UIXMLMgr.h"

namespace unitmoveinbattle_test {

using capturing_app_support::Bytes;
using capturing_app_support::Frame;
using capturing_app_support::ZigZag;
using cocos2d::CCPoint;
using kdx_singlebyte::XString;
using Tessarine::ActionShape;
using Tessarine::QMBattleUnit;
using Tessarine::QMHeroUnit;
using Tessarine::Scene;
using Tessarine::SceneWithRole;
using Tessarine::UnitMoveInBattle;
using Tessarine::UnitSkillInBattle;

const char* const kActor = "scene/actor/actor.xml";
const float kTile = 32.0f;
// With 32-point tiles row 1 spans y 32 to 64.
const float kRowY = 48.0f;  // the middle of row 1

// Row 1 open from x = 0 to 39, every other row blocked.
std::vector<std::string> Corridor() {
    std::vector<std::string> rows(8, std::string(40, '#'));
    rows[1] = std::string(40, '.');
    return rows;
}

// Tells every end of a walk.
class RecordingController : public Tessarine::BattleManager {
public:
    // The flag is true when the walk failed, so an empty list means still walking and a single
    // false means arrived.
    void OnMoveEnd(bool failed) override { ends.push_back(failed); }
    std::vector<bool> ends;
};

// A duel (or another kind of) field; nothing else of a field is used here.
class KindField : public Tessarine::BattleUnitsManager {
public:
    // The kind is what the duel report tests vary: it decides whether positions are sent.
    explicit KindField(int32_t kind) { m_nKind = kind; }
};

// A damage label of the battle screen's pool.
class TestLabel : public cocos2d::CCNode, public cocos2d::CCLabelProtocol {
public:
    static TestLabel* create() {
        TestLabel* label = new TestLabel();
        label->init();
        label->autorelease();
        return label;
    }
    // A null text is stored as an empty one, since a std::string cannot be built from null.
    void setString(const char* text) override { m_text = text ? text : ""; }
    const char* getString() override { return m_text.c_str(); }

private:
    std::string m_text;
};

// Hands out a fresh label of each kind asked for, and one hit effect (a
// plain timed action) for effect index 4.
class PoolHooks : public Tessarine::AppSceneHooks {
public:
    ~PoolHooks() override { Clear(); }
    cocos2d::CCObject* getValidDamageLabel(Tessarine::CBattleScene*, int kind) override {
        // The request is recorded before the refusal below, so kinds also counts the calls that
        // got no label.
        kinds.push_back(kind);
        if (!giveLabels) return nullptr;
        TestLabel* label = TestLabel::create();
        label->retain();
        labels.push_back(label);
        return label;
    }
    cocos2d::CCObject* getValidBeAttackEffect(Tessarine::CBattleScene*, int kind) override {
        if (kind != 4) return nullptr;
        // One effect is made on the first request and handed out again until Clear().
        if (!effect) {
            effect = cocos2d::CCDelayTime::create(0.3f);
            effect->retain();
        }
        return effect;
    }
    void Clear() {
        for (TestLabel* label : labels) label->release();
        labels.clear();
        kinds.clear();
        if (effect) effect->release();
        effect = nullptr;
    }

    bool giveLabels = true;
    std::vector<int> kinds;
    std::vector<TestLabel*> labels;
    cocos2d::CCDelayTime* effect = nullptr;
};

class UnitMoveInBattleTest : public shape_test_support::ShapeFixture {
protected:
    void SetUp() override {
        // The application first: its start clears the engine.
        ASSERT_NO_FATAL_FAILURE(capture.Start("unit_move_battle"));
        ShapeFixture::SetUp();
        // The fixtures directory replaces the bundle root set up before, so the actor files load
        // from there. The range marker test switches back to its own bundle.
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
        app = capture.App();
        Tessarine::AppDelegate::setSceneHooks(&hooks);
        // The battle scene is just an address here: PoolHooks ignores that argument, and code that
        // read through the pointer would be reading an int.
        app->setBattleScene(reinterpret_cast<Tessarine::CBattleScene*>(&battleStand));
        // The fallback speed is static and shared by all tests, so it is saved here and put back
        // in TearDown.
        savedSpeed = UnitMoveInBattle::sn_Speed;
        // A fixed seed makes the random numbers the same on each run.
        KDX::RandomSource::Seed(7);
        host = cocos2d::CCNode::create();
        host->setContentSize(cocos2d::CCSize(1280, 720));
        scene->addChild(host);
        map.CreateInstance(false);
        map->AttachScene(host);
    }
    void TearDown() override {
        UnitMoveInBattle::sn_Speed = savedSpeed;
        // The controllers hold a plain pointer to their unit, so the link is cut before the units
        // are released.
        for (stl::shared_ptr<QMBattleUnit>& unit : units) {
            if (unit->controller) unit->controller->SetOwner(nullptr);
            unit->controller.reset();
        }
        units.clear();
        // TearDown runs even when the assertion at the top of SetUp fails, so app and map may
        // still be null here.
        if (app) {
            app->setLeadHero(stl::shared_ptr<QMHeroUnit>());
            app->setBattleScene(nullptr);
        }
        if (map) {
            // The camera and the host node are detached while the map still exists; the last
            // reference is dropped afterwards.
            map->set_Camera(nullptr);
            map->DetachScene();
        }
        map = nullptr;
        hooks.Clear();
        Tessarine::UIXMLMgr::purgeData();
        ShapeFixture::TearDown();
        // The hooks object is a member of this fixture and is about to be destroyed, so the
        // application must stop pointing at it.
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        __language_destroy();
        capture.Stop();
    }

    void LoadGround(const std::vector<std::string>& picture) {
        ASSERT_TRUE(walktile_test_support::LoadGroundScene(*map, picture));
    }

    Tessarine::NavigateMeth& Mesh() { return *map->GetLayer(Scene::kGroundLayer)->get_Navigate(); }

    // Binds a made unit: figure at p in the role layer, a recording
    // controller, its walk and skill display.
    template <class Unit>
    stl::shared_ptr<Unit> Bind(const stl::shared_ptr<Unit>& unit, const CCPoint& p, bool figure = true) {
        unit->scene = map.get();
        // A unit with no life left does not move, so a living value is set first.
        unit->life = 100;
        if (figure) {
            // The figure goes into the map's role layer, while the skill display below is given
            // the fixture's own layer. Tests can therefore tell from a node's parent which of the
            // two an effect was added to.
            Tessarine::Layer* roles = map->GetLayer(Scene::kRoleLayer);
            REF<Tessarine::Shape> made =
                Tessarine::Shape::makeShapeFromClassID(roles, Tessarine::kActionShapeClassID);
            ActionShape* shape = dynamic_cast<ActionShape*>(made.get());
            EXPECT_NE(shape, nullptr);
            if (shape) {
                shape->set_SpriteFile(XString(kActor), false);
                shape->set_Location(p, 0);
                roles->m_vShapes.push_back(made);
                unit->SetActionShape(shape);
                // The link is made both ways: the unit knows its figure and the figure its unit.
                shape->SetUnit(stl::shared_ptr<Tessarine::QMUnit>(unit));
            }
        }
        stl::shared_ptr<RecordingController> controller = stl::shared_ptr<RecordingController>::make();
        controller->SetOwner(unit.get());
        unit->controller = controller;
        unit->set_Location(p, true, false);
        if (figure) {
            EXPECT_TRUE(unit->battleMove.Init(unit.get(), false));
        }
        unit->battleSkill.Init(unit.get(), layer.get(), false);
        units.push_back(unit);
        return unit;
    }

    stl::shared_ptr<QMBattleUnit> AddUnit(const CCPoint& p, bool figure = true) {
        return Bind(stl::shared_ptr<QMBattleUnit>::make(), p, figure);
    }

    static std::vector<bool>& EndsOf(const stl::shared_ptr<QMBattleUnit>& unit) {
        // The cast holds because Bind gives its units a RecordingController.
        return static_cast<RecordingController&>(*unit->controller).ends;
    }

    static bool Plays(const stl::shared_ptr<QMBattleUnit>& unit, const char* name) {
        return unit->GetActionShape()->get_ActName() == XString(name);
    }

    static std::string Where(const CCPoint& p) {
        return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }

    services_test_app::ServicesCapture capture;
    services_test_app::ServicesApp* app = nullptr;
    PoolHooks hooks;
    int battleStand = 0;
    cocos2d::CCNode* host = nullptr;
    REF<SceneWithRole> map;
    std::vector<stl::shared_ptr<QMBattleUnit>> units;
    int32_t savedSpeed = 150;
};

// ---------------------------------------------------------------------------
// Auto moves

TEST_F(UnitMoveInBattleTest, AWalkRunsAtItsSpeedAndEndsWithOnMoveEndFalse) {
    struct Case {
        const char* what;
        int32_t fallback;  // sn_Speed
        float scale;
        float perSecond;
    };
    // The speed is sn_Speed times the figure's scale: 150 at scale 2 gives 300 points a second.
    const Case cases[] = {
        {"default speed", 150, 1.0f, 150},
        {"scaled figure", 150, 2.0f, 300},
        {"other fallback", 100, 1.0f, 100},
    };
    LoadGround(Corridor());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitMoveInBattle::sn_Speed = c.fallback;
        stl::shared_ptr<QMBattleUnit> unit = AddUnit(CCPoint(100, kRowY));
        unit->GetActionShape()->set_Scale(c.scale);
        // Without this flag the unit would hold its place even with a path set.
        unit->moving = true;
        const CCPoint target(700, kRowY);
        unit->battleMove.SetMoveTargetPos(target);
        // Point 0 of the path is the start, so the walk heads for point 1. An index of -1 means no
        // walk.
        ASSERT_EQ(unit->battleMove.GetIndex(), 1);
        EXPECT_TRUE(unit->battleMove.IsAutoMove());
        EXPECT_TRUE(Plays(unit, "跑"));
        EXPECT_FALSE(unit->GetActionShape()->IsFaceLeft());

        // One second at 150 takes x from 100 to 250, which is column 7. The cell index is the
        // column plus 40 for row 1, so 47.
        unit->update(1.0f);
        EXPECT_NEAR(unit->battlePos.x, 100 + c.perSecond, 0.01f);
        EXPECT_TRUE(unit->GetActionShape()->get_Location().fuzzyEquals(unit->battlePos, 0.01f));
        EXPECT_EQ(unit->cellIndex, static_cast<int32_t>(unit->battlePos.x / kTile) + 40);
        EXPECT_TRUE(EndsOf(unit).empty());

        // Ten seconds would carry the unit far past the target; it must stop exactly there, switch
        // to its idle act and report once.
        unit->update(10.0f);
        EXPECT_TRUE(unit->battlePos.fuzzyEquals(target, 0.01f)) << Where(unit->battlePos);
        EXPECT_EQ(unit->battleMove.GetIndex(), -1);
        EXPECT_TRUE(Plays(unit, "待机"));
        EXPECT_EQ(EndsOf(unit), std::vector<bool>{false});
        // 700 / 32 is 21.875, so the unit ends in column 21.
        EXPECT_EQ(unit->cell.x, 21);
        EXPECT_EQ(unit->cell.y, 1);
    }
}

TEST_F(UnitMoveInBattleTest, AWalkFacesItsLegAndAZeroLengthLegArrivesWithoutNaN) {
    LoadGround(Corridor());
    stl::shared_ptr<QMBattleUnit> left = AddUnit(CCPoint(600, kRowY));
    left->moving = true;
    left->battleMove.SetMoveTargetPos(CCPoint(200, kRowY));
    EXPECT_TRUE(left->GetActionShape()->IsFaceLeft());
    left->update(0.5f);
    EXPECT_TRUE(left->GetActionShape()->IsFaceLeft());
    // Half a second at 150 is 75 points, from 600 down to 525.
    EXPECT_NEAR(left->battlePos.x, 525, 0.01f);

    // A tap on the unit's own spot: a path of one point twice.
    stl::shared_ptr<QMBattleUnit> still = AddUnit(CCPoint(300, kRowY));
    still->moving = true;
    still->battleMove.SetMoveTargetPos(CCPoint(300, kRowY));
    ASSERT_EQ(still->battleMove.GetIndex(), 1);
    // With no time and no distance, a direction computed as distance over length would be 0 / 0.
    // The leg must count as reached instead.
    still->update(0.0f);
    EXPECT_FALSE(std::isnan(still->battlePos.x));
    EXPECT_TRUE(still->battlePos.equals(CCPoint(300, kRowY)));
    EXPECT_EQ(EndsOf(still), std::vector<bool>{false});
}

TEST_F(UnitMoveInBattleTest, AWalkThatCannotStartOrFindAPathEndsWithOnMoveEndTrue) {
    enum Kind { kNoMesh, kNoFigure, kInAWall };
    const Kind kinds[] = {kNoMesh, kNoFigure, kInAWall};
    for (Kind kind : kinds) {
        SCOPED_TRACE(kind);
        if (kind == kNoMesh) {
            // A scene with a size but no ground gives the walk nothing to search.
            REF<kdx_singlebyte::XmlParse> doc = shape_test_support::parseXml("<Scene Size=\"2000,2000\"/>");
            ASSERT_TRUE(map->SerializeXml(*doc, true));
        } else {
            // The unit stands inside the wall above the corridor, where no
            // edge leads out of its cell.
            LoadGround(Corridor());
        }
        // The wall case puts the unit at (176, 80), in column 5 of the blocked row 2.
        const CCPoint at = kind == kInAWall ? CCPoint(5.5f * kTile, 2.5f * kTile) : CCPoint(600, kRowY);
        stl::shared_ptr<QMBattleUnit> unit = AddUnit(at, kind != kNoFigure);
        unit->moving = true;
        unit->battleMove.SetMoveTargetPos(CCPoint(900, kRowY));
        // The failure is reported from within SetMoveTargetPos, before any update. The target is
        // still remembered, although the unit stays where it was.
        EXPECT_EQ(EndsOf(unit), std::vector<bool>{true});
        EXPECT_EQ(unit->battleMove.GetIndex(), -1);
        EXPECT_TRUE(unit->battleMove.GetTargetPos().equals(CCPoint(900, kRowY)));
        unit->update(1.0f);
        EXPECT_TRUE(unit->battlePos.equals(at));
        units.clear();
    }
}

// An open field too wide for 64 open entries: the search stops early and
// the unit walks the partial path, ending on its last point.
TEST_F(UnitMoveInBattleTest, AFullOpenListWalksThePartialPath) {
    std::vector<std::string> rows(40, std::string(40, '.'));
    // The wall fills rows 0 to 37 of column 20, so the way around runs through rows 38 and 39, far
    // from both start and target in row 2.
    for (int y = 0; y < 38; ++y) rows[y][20] = '#';  // a wall with a gap at the top
    LoadGround(rows);
    const CCPoint start(10.5f * kTile, 2.5f * kTile);
    const CCPoint target(30.5f * kTile, 2.5f * kTile);
    {
        Tessarine::NavigateMeth& mesh = Mesh();
        Tessarine::Quadrilateral::Location from;
        Tessarine::Quadrilateral::Location to;
        // The mesh works in tiles, not points, so positions are divided by the tile size: the
        // start is picked at (10.5, 2.5).
        mesh.Pick(Tessarine::RNVector2<float>(start.x / kTile, start.y / kTile), from);
        mesh.Pick(Tessarine::RNVector2<float>(target.x / kTile, target.y / kTile), to);
        // If this search succeeded, the rest of the test would be checking an ordinary complete
        // path.
        ASSERT_EQ(mesh.FindPath(from, to, UnitMoveInBattle::kMaxOpen), -1) << "the premise: the list fills";
    }
    stl::shared_ptr<QMBattleUnit> unit = AddUnit(start);
    unit->moving = true;
    unit->battleMove.SetMoveTargetPos(target);
    ASSERT_EQ(unit->battleMove.GetIndex(), 1);
    EXPECT_TRUE(EndsOf(unit).empty());
    // The points are copied before the walk begins, so the end to compare with is fixed.
    const std::vector<cocos2d::ccVertex2F> points = unit->battleMove.GetPoints();
    ASSERT_GE(points.size(), 2u);
    const CCPoint last(points.back().x, points.back().y);
    // The partial path must stop more than a tile short of the target, or it would prove nothing.
    EXPECT_FALSE(last.fuzzyEquals(target, kTile));

    // The cap of 100 seconds, 15000 points at this speed, makes a walk that never ends fail the
    // test rather than hang it.
    for (int i = 0; i < 100 && EndsOf(unit).empty(); ++i) unit->update(1.0f);
    // Reaching the end of a partial path counts as a normal arrival, not as a failure.
    EXPECT_EQ(EndsOf(unit), std::vector<bool>{false});
    EXPECT_TRUE(unit->battlePos.fuzzyEquals(last, 0.01f)) << Where(unit->battlePos);
}

// ---------------------------------------------------------------------------
// Manual moves

// A step of 15 points (150 a second, 0.1 s) in a joystick direction; the
// straight step crosses into a blocked cell in every case.
TEST_F(UnitMoveInBattleTest, ABlockedManualStepSlidesByTheRules) {
    const float kHalfPi = 1.5707963f;
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        CCPoint start;
        float angle;
        CCPoint end;
        bool faceLeft;
    };
    // Rows 0..9 free (y 0..320) under a blocked row 10.
    std::vector<std::string> ceiling(12, std::string(20, '.'));
    ceiling[10] = std::string(20, '#');
    // The same with walls at column 2 (x 64..96) and column 8 (x 256..288).
    std::vector<std::string> walls = ceiling;
    for (int y = 0; y < 10; ++y) walls[y][2] = walls[y][8] = '#';
    // A slide covers the full 15 points along one axis, not the projection of the step. At 0.2 rad
    // from (200, 319) the straight step would reach y 322, inside row 10, so the unit goes to x
    // 215. From (100, 319) the same slide is refused because x 85, one step behind, lies in column
    // 2. At 45 degrees from (250, 160) both the diagonal and x 265 hit column 8, which leaves the
    // y part, 175.
    const Case cases[] = {
        {"0.2 rad under a ceiling: both sides free, slides along x", ceiling, CCPoint(200, 319), 0.2f,
         CCPoint(215, 319), false},
        {"0.2 rad under a ceiling with a wall just behind: stays", walls, CCPoint(100, 319), 0.2f, CCPoint(100, 319),
         false},
        {"0.2 rad into a wall ahead: stays", walls, CCPoint(250, 160), 0.2f, CCPoint(250, 160), false},
        {"nearly up under a ceiling: stays", ceiling, CCPoint(200, 319), kHalfPi - 0.2f, CCPoint(200, 319), false},
        {"diagonal under a ceiling: x part", ceiling, CCPoint(200, 319), 0.7854f, CCPoint(215, 319), false},
        {"diagonal into a corner: y part", walls, CCPoint(250, 160), 0.7854f, CCPoint(250, 175), false},
        {"back-diagonal into a corner: y part down", walls, CCPoint(98, 160), -2.3562f, CCPoint(98, 145), false},
        {"back-diagonal under a ceiling: x part, facing left", ceiling, CCPoint(200, 319), 2.3562f,
         CCPoint(185, 319), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadGround(c.rows);
        stl::shared_ptr<QMBattleUnit> unit = AddUnit(c.start);
        unit->moving = true;
        // Angles are in radians, with 0 to the right and a quarter turn pointing up.
        ASSERT_TRUE(unit->battleMove.SetMoveAngle(c.angle));
        unit->update(0.1f);
        EXPECT_TRUE(unit->battlePos.fuzzyEquals(c.end, 0.01f)) << Where(unit->battlePos);
        EXPECT_TRUE(unit->GetActionShape()->get_Location().fuzzyEquals(c.end, 0.01f));
        // A step that was refused has no new target or facing to check.
        if (!c.end.equals(c.start)) {
            EXPECT_TRUE(unit->battleMove.GetTargetPos().fuzzyEquals(c.end, 0.01f));
            EXPECT_EQ(unit->GetActionShape()->IsFaceLeft(), c.faceLeft);
        }
        // A blocked joystick step is not the end of a walk, so the controller hears nothing.
        EXPECT_TRUE(EndsOf(unit).empty());
        units.clear();
    }
}

TEST_F(UnitMoveInBattleTest, AFreeManualStepMovesTheUnitItsCellAndTheCamera) {
    LoadGround(std::vector<std::string>(8, std::string(20, '.')));
    REF<Tessarine::Camera> camera;
    camera.CreateInstance(map.get());
    map->set_Camera(camera.get());
    camera->m_ptPosition = CCPoint(640, 360);
    stl::shared_ptr<QMBattleUnit> unit = AddUnit(CCPoint(100, 100));
    // Bind initialised the movement with false; this unit is initialised again with true, and the
    // camera is expected to follow it below.
    ASSERT_TRUE(unit->battleMove.Init(unit.get(), true));
    unit->moving = true;
    unit->battleMove.SetMoveAngle(0.0f);
    // 0.2 s at 150 is 30 points, so x goes from 100 to 130. That is column 4 of row 3, and with 20
    // columns the index is 64.
    unit->update(0.2f);
    EXPECT_TRUE(unit->battlePos.fuzzyEquals(CCPoint(130, 100), 0.01f));
    EXPECT_EQ(unit->cellIndex, 4 + 3 * 20);
    EXPECT_EQ(unit->cell.x, 4);
    EXPECT_EQ(unit->cell.y, 3);
    ActionShape* shape = unit->GetActionShape();
    // The camera centres on the unit raised by the figure's hit height, not on its feet.
    EXPECT_TRUE(camera->m_ptPosition.fuzzyEquals(CCPoint(130, 100 + shape->GetHitY()), 0.01f));

    // Nothing moves while the unit is not moving, cannot move or is dead.
    struct Hold {
        bool moving;
        bool canMove;
        uint32_t life;
    };
    // Each row switches off one of the three conditions and keeps the other two, so each has to
    // stop the unit on its own.
    const Hold holds[] = {{false, true, 100}, {true, false, 100}, {true, true, 0}};
    for (const Hold& h : holds) {
        unit->moving = h.moving;
        unit->canMove = h.canMove;
        unit->life = h.life;
        unit->update(0.2f);
        EXPECT_TRUE(unit->battlePos.fuzzyEquals(CCPoint(130, 100), 0.01f));
    }

    // Stop clears the moving flag.
    unit->moving = true;
    unit->battleMove.Stop();
    EXPECT_FALSE(unit->moving);
    EXPECT_EQ(unit->battleMove.GetStopMark(), -1.0f);
}

// ---------------------------------------------------------------------------
// Validity tests

TEST_F(UnitMoveInBattleTest, FindValidPosInDirectionTestsOnePointPerStep) {
    // Rows 1 and 2 free except a wall at columns 10 and 11; the unit stands
    // left of it (each side is large enough to count as a region).
    std::vector<std::string> rows = Corridor();
    rows[2] = rows[1];
    rows[1][10] = rows[1][11] = rows[2][10] = rows[2][11] = '#';
    LoadGround(rows);
    stl::shared_ptr<QMBattleUnit> unit = AddUnit(CCPoint(100, kRowY));
    struct Case {
        const char* what;
        float x;
        int n;
        bool found;
        float outX;
    };
    // The search tests |n| + 1 points, one tile apart: leftward for n of 0 or more, rightward for
    // a negative n. From 368 with n 2 it tests 368 and 336, both in the wall, and finds 304. With
    // n 1 the tests run out, and out is left one step past the last point, again 304. Points
    // beyond the wall are walkable but cannot be reached by this unit, so they do not count.
    const Case cases[] = {
        {"n 0, reachable: p itself", 200, 0, true, 200},
        {"n 0, in the wall: p only, out a step on", 336, 0, false, 304},
        {"n 0, beyond the wall: p only", 400, 0, false, 368},
        {"n 2 from the wall leftward", 368, 2, true, 304},
        {"n 1 from the wall's far cell: two tests, both blocked", 368, 1, false, 304},
        {"n -3 from the left of the wall: rightward, reachable at once", 300, -3, true, 300},
        {"n -3 from the wall rightward: only the far side", 336, -3, false, 464},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCPoint out(-1, -1);
        EXPECT_EQ(unit->battleMove.FindValidPosInDirection(CCPoint(c.x, kRowY), c.n, out), c.found);
        EXPECT_FLOAT_EQ(out.x, c.outX);
        EXPECT_FLOAT_EQ(out.y, kRowY);
    }
    EXPECT_TRUE(unit->battleMove.IsValidPos(CCPoint(200, kRowY)));
    EXPECT_TRUE(unit->battleMove.IsValidPos(CCPoint(500, kRowY)));  // another group, still walkable
    EXPECT_FALSE(unit->battleMove.IsValidPos(CCPoint(336, kRowY)));
    // IsValidPos asks whether the cell is walkable; TestPosMovable also needs the unit to be able
    // to get there, so the two differ beyond the wall.
    EXPECT_TRUE(unit->battleMove.TestPosMovable(CCPoint(200, kRowY)));
    EXPECT_FALSE(unit->battleMove.TestPosMovable(CCPoint(500, kRowY)));
    EXPECT_FALSE(unit->battleMove.IsImmobile());

    // A unit put on a blocked cell cannot move.
    unit->set_Location(CCPoint(336, kRowY), true, false);
    EXPECT_TRUE(unit->battleMove.IsImmobile());
}

TEST_F(UnitMoveInBattleTest, FindValidPosInDirectionWithAHugeCountEndsWithTheField) {
    // The field of the test above, 40 cells wide; the unit left of the wall.
    // Counts and points like these come from a skill record's distances.
    std::vector<std::string> rows = Corridor();
    rows[2] = rows[1];
    rows[1][10] = rows[1][11] = rows[2][10] = rows[2][11] = '#';
    LoadGround(rows);
    stl::shared_ptr<QMBattleUnit> unit = AddUnit(CCPoint(100, kRowY));
    // |INT_MIN| does not fit an int, so the number of tests is kept as a double.
    const double allTests = 2147483649.0;  // |INT_MIN| + 1
    struct Case {
        const char* what;
        float x;
        int n;
        bool found;
        float outX;
    };
    // The result must be the same as if every point had been tested, yet the search cannot afford
    // two billion steps outside the field. From 3e9 leftward the points are multiples of 32, so
    // the first one in column 9 is 288. With n -40 from 400 there are 41 tests, and out ends at
    // 400 + 41 * 32 = 1712.
    const Case cases[] = {
        {"from far right of the field, leftward: the first cell left of the wall", 3e9f, INT_MAX, true, 288},
        {"beyond the wall rightward: none, out a step beyond the last point", 400, INT_MIN, false,
         static_cast<float>(400 + allTests * kTile)},
        {"from far right of the field, rightward: none", 3e9f, INT_MIN, false,
         static_cast<float>(3e9 + allTests * kTile)},
        {"a count of 40 beyond the wall rightward: none", 400, -40, false, 400 + 41 * kTile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCPoint out(-1, -1);
        EXPECT_EQ(unit->battleMove.FindValidPosInDirection(CCPoint(c.x, kRowY), c.n, out), c.found);
        EXPECT_FLOAT_EQ(out.x, c.outX);
        EXPECT_FLOAT_EQ(out.y, kRowY);
    }
}

// ---------------------------------------------------------------------------
// Duel position reports

class DuelReports : public UnitMoveInBattleTest {
protected:
    // The lead hero in a field of the kind, without a figure: the test moves
    // it by hand.
    stl::shared_ptr<QMHeroUnit> AddHero(int32_t fieldKind) {
        field = stl::shared_ptr<KindField>::make(fieldKind);
        // Without a figure nothing else changes battlePos, so the reports depend just on what the
        // test writes there.
        stl::shared_ptr<QMHeroUnit> hero = Bind(stl::shared_ptr<QMHeroUnit>::make(), CCPoint(100, 100), false);
        EXPECT_EQ(hero->kind, Tessarine::QMUC_Hero);
        hero->controller->Initialize(hero.get(), field, nullptr, true);
        app->setLeadHero(hero);
        // Frames sent during the setup are thrown away, so a test sees its own reports alone.
        capture.TakeFrames();
        return hero;
    }
    // The count is widened before the multiplication so that it is done in 64 bits.
    static void Advance(int ms) { cocos2d::CCClock::advanceMicros(static_cast<int64_t>(ms) * 1000); }

    stl::shared_ptr<Tessarine::BattleUnitsManager> field;
};

TEST_F(DuelReports, TheHerosPositionIsReportedEvery200MsWhenItMoved) {
    stl::shared_ptr<QMHeroUnit> hero = AddHero(Tessarine::BFK_Duel);
    struct Step {
        const char* what;
        int advanceMs;
        CCPoint at;
        bool moving;
        std::vector<Bytes> frames;
    };
    // The steps build on each other, since the time and position last recorded carry over; their
    // order cannot be changed. A report needs 200 ms and a move of more than 1 point on an axis,
    // but letting go sends at once: the sixth step reports after 160 ms. Coordinates are cut
    // toward zero, so -20.6 is sent as -20.
    const Step steps[] = {
        {"the first call only records", 0, CCPoint(100, 100), true, {}},
        {"100 ms later: too soon", 100, CCPoint(150, 100), true, {}},
        {"200 ms after the record, moved 50: sent", 100, CCPoint(150, 100), true,
         {Frame(394, capturing_app_support::Cat(ZigZag(150), ZigZag(100)))}},
        {"250 ms later, moved at most 1: nothing, time reset", 250, CCPoint(151, 100.9f), true, {}},
        {"150 ms after the reset: too soon", 150, CCPoint(170.7f, -20.6f), true, {}},
        {"released 10 ms later: sent at once, truncated", 10, CCPoint(170.7f, -20.6f), false,
         {Frame(394, capturing_app_support::Cat(ZigZag(170), ZigZag(-20)))}},
        {"standing: nothing", 500, CCPoint(300, 300), false, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Advance(s.advanceMs);
        hero->battlePos = s.at;
        hero->moving = s.moving;
        // The interval is measured on the clock moved by Advance, not by summing this small time
        // step.
        hero->battleMove.update(0.01f);
        EXPECT_EQ(capture.TakeFrames(), s.frames);
    }
}

TEST_F(DuelReports, NoReportsOutsideADuelOrForAnotherUnit) {
    stl::shared_ptr<QMHeroUnit> hero = AddHero(Tessarine::BFK_Stage);
    stl::shared_ptr<QMBattleUnit> other = AddUnit(CCPoint(100, 100), false);
    stl::shared_ptr<KindField> duel = stl::shared_ptr<KindField>::make(Tessarine::BFK_Duel);
    other->controller->Initialize(other.get(), duel, nullptr, false);
    // Each round waits 300 ms and moves 50 points, enough for a report in a duel, and the last
    // round also lets go. The hero fails on the kind of field, the other unit on not being the
    // lead hero.
    for (int i = 0; i < 4; ++i) {
        Advance(300);
        hero->battlePos = other->battlePos = CCPoint(100.0f + 50 * i, 100);
        hero->moving = other->moving = i < 3;
        hero->battleMove.update(0.01f);
        other->battleMove.update(0.01f);
    }
    EXPECT_TRUE(capture.TakeFrames().empty());
}

// ---------------------------------------------------------------------------
// Damage numbers

class SkillDisplay : public UnitMoveInBattleTest {
protected:
    void SetUp() override {
        UnitMoveInBattleTest::SetUp();
        LoadGround(std::vector<std::string>(8, std::string(20, '.')));
    }
    // Steps the director to total seconds after the start.
    void RunTo(float seconds) {
        // Time is cut into steps of at most 0.01 s so that delays end close to their moment. The
        // small margin prevents an extra tiny step caused by rounding.
        while (elapsed + 0.0001f < seconds) {
            const float dt = std::min(0.01f, seconds - elapsed);
            frame(dt);
            elapsed += dt;
        }
    }
    float elapsed = 0.0f;
};

TEST_F(SkillDisplay, ShowDamagesSpreadsTheHitsAndMarksTheCriticalOne) {
    stl::shared_ptr<QMBattleUnit> unit = AddUnit(CCPoint(200, 100));
    // The second argument is a bit mask of critical hits: 2 has bit 1 set, so the second of the
    // three hits is critical and shows 150, one and a half times 100. The total of 600 ms is
    // shared out, 200 ms for each hit.
    unit->battleSkill.ShowDamages(100, 2, 3, 600, false, 0);
    ASSERT_EQ(hooks.labels.size(), 3u);
    EXPECT_EQ(hooks.kinds, (std::vector<int>{UnitSkillInBattle::kDamageLabel, UnitSkillInBattle::kCriticalLabel,
                                             UnitSkillInBattle::kDamageLabel}));
    EXPECT_EQ(std::string(hooks.labels[0]->getString()), "100");
    EXPECT_EQ(std::string(hooks.labels[1]->getString()), "暴击150");
    EXPECT_EQ(std::string(hooks.labels[2]->getString()), "100");
    for (TestLabel* label : hooks.labels) {
        EXPECT_EQ(label->getParent(), layer->GetNode());
        EXPECT_EQ(label->getZOrder(), unit->GetShapeZOrder());
    }

    // Shown at 0, 0.2 and 0.4 s.
    struct Moment {
        float at;
        bool shown[3];
    };
    // The moments lie just before and just after each start, so a label shown early or late is
    // caught.
    const Moment moments[] = {
        {0.05f, {true, false, false}},
        {0.18f, {true, false, false}},
        {0.25f, {true, true, false}},
        {0.38f, {true, true, false}},
        {0.45f, {true, true, true}},
    };
    for (const Moment& m : moments) {
        RunTo(m.at);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(hooks.labels[i]->isVisible(), m.shown[i]) << "label " << i << " at " << m.at;
    }
    // Each leaves the layer when its flight is over.
    RunTo(2.0f);
    for (TestLabel* label : hooks.labels) EXPECT_EQ(label->getParent(), nullptr);
}

TEST_F(SkillDisplay, ShowDamagesEdges) {
    stl::shared_ptr<QMBattleUnit> unit = AddUnit(CCPoint(200, 100));
    // Bits from 32 on read as not critical.
    unit->battleSkill.ShowDamages(7, -1, 34, 3400, false, 0);
    ASSERT_EQ(hooks.kinds.size(), 34u);
    EXPECT_EQ(hooks.kinds[31], UnitSkillInBattle::kCriticalLabel);
    EXPECT_EQ(hooks.kinds[32], UnitSkillInBattle::kDamageLabel);
    EXPECT_EQ(hooks.kinds[33], UnitSkillInBattle::kDamageLabel);

    // The lowest damage is shown as the highest number, not negated past it.
    hooks.Clear();
    // INT_MIN is written as a difference because its digits alone do not fit an int. Negating it
    // would overflow, so the text stops at INT_MAX; a negative damage is healing.
    unit->battleSkill.ShowDamages(-2147483647 - 1, 0, 1, 0, false, 0);
    ASSERT_EQ(hooks.labels.size(), 1u);
    EXPECT_EQ(std::string(hooks.labels[0]->getString()), "2147483647");
    EXPECT_EQ(hooks.kinds, std::vector<int>{UnitSkillInBattle::kHealLabel});

    // Without a total the hits are 0.1 s apart.
    hooks.Clear();
    unit->battleSkill.ShowDamages(5, 0, 3, 0, false, 0);
    ASSERT_EQ(hooks.labels.size(), 3u);
    // The labels start at 0, 0.1 and 0.2 s, so two are visible at 0.15 s.
    RunTo(0.15f);
    EXPECT_TRUE(hooks.labels[0]->isVisible());
    EXPECT_TRUE(hooks.labels[1]->isVisible());
    EXPECT_FALSE(hooks.labels[2]->isVisible());
    RunTo(0.25f);
    EXPECT_TRUE(hooks.labels[2]->isVisible());
}

TEST_F(SkillDisplay, LabelKindsAndTexts) {
    struct Case {
        const char* what;
        bool hero;
        int value;
        bool critical;
        int kind;
        const char* text;
    };
    // Here the sign is the other way round from ShowDamages: negative is damage, positive is
    // healing, and 0 counts as damage. A critical -41 is 61.5, cut to 61. A hero's critical damage
    // is raised too, but keeps the hero's label and has no prefix, while healing ignores the flag.
    const Case cases[] = {
        {"damage", false, -40, false, UnitSkillInBattle::kDamageLabel, "40"},
        {"critical damage", false, -41, true, UnitSkillInBattle::kCriticalLabel, "暴击61"},
        {"damage 0", false, 0, false, UnitSkillInBattle::kDamageLabel, "0"},
        {"damage on the hero", true, -40, false, UnitSkillInBattle::kHeroDamageLabel, "40"},
        {"critical damage on the hero", true, -40, true, UnitSkillInBattle::kHeroDamageLabel, "60"},
        {"healing", false, 25, true, UnitSkillInBattle::kHealLabel, "25"},
        {"the lowest damage", false, -2147483647 - 1, true, UnitSkillInBattle::kCriticalLabel, "暴击2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hooks.Clear();
        // Both branches must have one type, so the hero is converted to a battle unit pointer.
        stl::shared_ptr<QMBattleUnit> unit =
            c.hero ? stl::shared_ptr<QMBattleUnit>(Bind(stl::shared_ptr<QMHeroUnit>::make(), CCPoint(200, 100)))
                   : AddUnit(CCPoint(200, 100));
        unit->battleSkill.ShowSingleDamage(c.value, c.critical, 0.0f, false, 0);
        ASSERT_EQ(hooks.labels.size(), 1u);
        EXPECT_EQ(hooks.kinds, std::vector<int>{c.kind});
        EXPECT_EQ(std::string(hooks.labels[0]->getString()), c.text);
        units.clear();
    }
}

TEST_F(SkillDisplay, AHitAddsTheTurnedEffectAndAMissingLabelIsLogged) {
    stl::shared_ptr<QMBattleUnit> unit = AddUnit(CCPoint(200, 100));
    ActionShape* shape = unit->GetActionShape();
    cocos2d::CCNode* battle = layer->GetNode();
    // The layer may already have children, so later counts are compared with this one.
    const unsigned before = battle->getChildrenCount();
    unit->battleSkill.ShowSingleDamage(-10, false, 0.1f, false, 4);
    std::vector<cocos2d::CCNode*> hits;
    for (unsigned i = 0; i < battle->getChildrenCount(); ++i) {
        cocos2d::CCNode* child = static_cast<cocos2d::CCNode*>(battle->getChildren()->objectAtIndex(i));
        // The effect is recognised by its z order, since the node around it is made inside the
        // call.
        if (child->getZOrder() == UnitSkillInBattle::kHitEffectZ) hits.push_back(child);
    }
    ASSERT_EQ(hits.size(), 1u);
    // Held by the test: the layer lets go of it when it is done.
    hits[0]->retain();
    EXPECT_EQ(battle->getChildrenCount(), before + 2);  // the label and the effect
    EXPECT_TRUE(hits[0]->getPosition().fuzzyEquals(CCPoint(200, 100 + shape->GetHitY()), 0.01f));
    // Delay 0.1 s, then the 0.3 s effect, then it goes; the body flashes red
    // over the 0.2 s after the delay.
    cocos2d::CCSprite* body = shape->GetSprite();
    ASSERT_NE(body, nullptr);
    // The flash runs from 0.1 to 0.3 s. At 0.25 s green and blue are reduced; at 0.35 s the colour
    // is restored, while the effect lasts until 0.4 s.
    RunTo(0.25f);
    EXPECT_LT(body->getColor().g, 255);
    EXPECT_LT(body->getColor().b, 255);
    RunTo(0.35f);
    EXPECT_EQ(hits[0]->getParent(), battle);
    EXPECT_EQ(body->getColor().g, 255);
    RunTo(0.5f);
    EXPECT_EQ(hits[0]->getParent(), nullptr);
    hits[0]->release();

    // Healing has no effect; an index without one adds only the label.
    RunTo(1.0f);
    // The label's flight is over by now as well, so the layer is back to its first count.
    EXPECT_EQ(battle->getChildrenCount(), before);
    hooks.Clear();
    // Each of the two calls adds one child: healing ignores index 4, and for index 3 the hooks
    // return no effect.
    unit->battleSkill.ShowSingleDamage(10, false, 0.0f, false, 4);
    unit->battleSkill.ShowSingleDamage(-10, false, 0.0f, false, 3);
    EXPECT_EQ(battle->getChildrenCount(), before + 2);

    // No free label: logged and nothing shown.
    hooks.Clear();
    hooks.giveLabels = false;
    // The log is emptied first so that the message found below must come from this call.
    shape_test_support::shapeLog().clear();
    unit->battleSkill.ShowSingleDamage(-10, false, 0.0f, false, 4);
    EXPECT_TRUE(shape_test_support::shapeLogHas("未显示的伤害"));
    // The effect is left out too, although index 4 has one. The two earlier labels are still on
    // the layer: Clear() gave back just the references held by the hooks.
    EXPECT_EQ(battle->getChildrenCount(), before + 2);
}

// ---------------------------------------------------------------------------
// Effects

TEST_F(SkillDisplay, ShowEffectPlacesTheNodeByPlacementAndRemovesItLater) {
    stl::shared_ptr<QMBattleUnit> unit = AddUnit(CCPoint(200, 100));
    ActionShape* shape = unit->GetActionShape();
    ASSERT_NE(shape->GetNode(), nullptr);
    cocos2d::CCNode* battle = layer->GetNode();
    cocos2d::CCNode* own = shape->GetOwnerLayer()->GetNode();
    const int bodyZ = shape->GetNode()->getZOrder();
    struct Case {
        int placement;
        cocos2d::CCNode* parent;
        int z;
    };
    // Placements 0 and 1 put the effect on the battle layer at the body's depth or one below it.
    // Placements 2 and 3 use the figure's own layer, at 0 or on top. Values outside this range
    // fall back to the battle layer at 0.
    const Case cases[] = {
        {0, battle, bodyZ}, {1, battle, bodyZ - 1}, {2, own, 0}, {3, own, UnitSkillInBattle::kTopEffectZ},
        {7, battle, 0},     {-1, battle, 0},
    };
    std::vector<cocos2d::CCNode*> nodes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        cocos2d::CCNode* node = cocos2d::CCNode::create();
        node->retain();  // the test looks at it after its parent lets go
        unit->battleSkill.ShowEffect(node, false, 300, c.placement);
        EXPECT_EQ(node->getParent(), c.parent);
        EXPECT_EQ(node->getZOrder(), c.z);
        nodes.push_back(node);
    }
    // Bound to the unit: on the body, behind it for placement 1.
    cocos2d::CCNode* front = cocos2d::CCNode::create();
    cocos2d::CCNode* behind = cocos2d::CCNode::create();
    front->retain();
    behind->retain();
    // A bound effect becomes a child of the figure's node, so it moves with the unit.
    unit->battleSkill.ShowEffect(front, true, 300, 0);
    unit->battleSkill.ShowEffect(behind, true, 300, 1);
    EXPECT_EQ(front->getParent(), shape->GetNode());
    EXPECT_EQ(behind->getParent(), shape->GetNode());
    EXPECT_GT(front->getZOrder(), 0);
    EXPECT_LT(behind->getZOrder(), 0);
    // The six effects shown before are not in this list: it holds the bound ones.
    EXPECT_EQ(unit->battleEffects.size(), 2u);
    nodes.push_back(front);
    nodes.push_back(behind);

    // The duration of 300 is in milliseconds, so the nodes are still there at 0.25 s and gone at
    // 0.35 s. Removal also has to take the bound ones off the unit's list.
    RunTo(0.25f);
    for (cocos2d::CCNode* node : nodes) EXPECT_NE(node->getParent(), nullptr);
    RunTo(0.35f);
    for (cocos2d::CCNode* node : nodes) EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_TRUE(unit->battleEffects.empty());
    for (cocos2d::CCNode* node : nodes) node->release();
}

// ---------------------------------------------------------------------------
// Range markers

TEST_F(SkillDisplay, TheRangeMarkerShowsOnlyWithTheSwitchForTheAttackPhase) {
    // A bundle of its own for the marker's control.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundle.root());
    bundle.link("scene/actor", TEST_FIXTURES_DIR "/scene/actor");
    writeText("ui/config/ui_config_common.xml",
              "<common><child name=\"range_frame\" ctype=\"node\" csize=\"32,32,0,0\" ap_x=\"0.5\" "
              "ap_y=\"0.5\"/></common>");
    // Interface data cached earlier would hide the file just written.
    Tessarine::UIXMLMgr::purgeData();
    stl::shared_ptr<QMBattleUnit> unit = AddUnit(CCPoint(200, 100));
    // The tags checked below, 3001 and 3002, go with this id.
    unit->battleId = 3;
    Tessarine::SkillSegmentAttribute segment;
    // D is in milliseconds, while the other fields count 32-point tiles: an origin of 2 by 1
    // shifts the marker by (64, 32), and a range of 3 by 2 makes it 96 by 64.
    segment.D = 400;
    segment.Origin = 2;
    segment.OriginH = 1;
    segment.RangeW = 3;
    segment.RangeH = 2;
    cocos2d::CCNode* battle = layer->GetNode();

    // Off: nothing is made.
    unit->battleSkill.ShowSkillRange(&segment);
    EXPECT_EQ(unit->battleSkill.GetRangeNode(), nullptr);

    app->setShowSkillRange(true);
    // A null segment is accepted and makes no marker, even with the switch on.
    unit->battleSkill.ShowSkillRange(nullptr);
    EXPECT_EQ(unit->battleSkill.GetRangeNode(), nullptr);
    unit->battleSkill.ShowSkillRange(&segment);
    cocos2d::CCNode* marker = unit->battleSkill.GetRangeNode();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getParent(), battle);
    EXPECT_TRUE(marker->getPosition().equals(CCPoint(200 + 64, 100 + 32)));
    EXPECT_TRUE(marker->getContentSize().equals(cocos2d::CCSize(96, 64)));
    ASSERT_NE(marker->getActionByTag(3001), nullptr);
    // The 400 ms of the segment lie between these two moments.
    RunTo(0.35f);
    EXPECT_EQ(marker->getParent(), battle);
    RunTo(0.45f);
    EXPECT_EQ(marker->getParent(), nullptr);

    // A flying segment's range at its point, for half a second; the same
    // marker is used again.
    unit->battleSkill.ShowSpriteSkillRange(&segment, CCPoint(50, 60));
    EXPECT_EQ(unit->battleSkill.GetRangeNode(), marker);
    EXPECT_TRUE(marker->getPosition().equals(CCPoint(50, 60)));
    ASSERT_NE(marker->getActionByTag(3002), nullptr);

    // Shown again before that removal: the old removal goes with the move,
    // so the new range stays its own time.
    RunTo(0.8f);
    unit->battleSkill.ShowSkillRange(&segment);
    EXPECT_EQ(marker->getActionByTag(3002), nullptr);
    RunTo(1.1f);
    EXPECT_EQ(marker->getParent(), battle);

    // Stopping the skill takes the marker away with its pending removal, and
    // the unit's tagged actions on the battle layer.
    cocos2d::CCAction* tagged = cocos2d::CCDelayTime::create(5.0f);
    tagged->setTag(3002);
    battle->runAction(tagged);
    unit->battleSkill.StopSkill(true);
    EXPECT_EQ(marker->getParent(), nullptr);
    EXPECT_EQ(marker->getActionByTag(3001), nullptr);
    EXPECT_EQ(battle->getActionByTag(3002), nullptr);
    units.clear();
    // The next test must not find this test's configuration in the cache.
    Tessarine::UIXMLMgr::purgeData();
}

// ---------------------------------------------------------------------------
// The sweep that carries a unit

TEST_F(SkillDisplay, PastedSkillWaitsForTheSweepAndCarriesTheUnitToItsEnd) {
    struct Case {
        const char* what;
        float unitX;
        float originX;
        float distance;
        bool towardLeft;
        float wait;   // seconds before the figure moves
        float pickX;  // where the figure is while it waits
        float endX;
    };
    // 1 s sweeps on an open field 640 points wide, a wall at x 576..608.
    const Case cases[] = {
        {"rightward, unit ahead", 300, 100, 400, false, 0.5f, 300, 500},
        {"leftward, unit ahead", 300, 500, 400, true, 0.5f, 300, 100},
        {"unit behind: picked up at once", 50, 100, 400, false, 0.0f, 100, 500},
        {"end in the wall: the first free point back", 300, 100, 480, false, 0.42f, 300, 548},
        {"no distance: no wait, no division", 300, 100, 0, false, 0.0f, 300, 100},
    };
    std::vector<std::string> rows(8, std::string(20, '.'));
    for (std::string& row : rows) row[18] = '#';
    LoadGround(rows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stl::shared_ptr<QMBattleUnit> unit = AddUnit(CCPoint(c.unitX, 100));
        ActionShape* shape = unit->GetActionShape();
        // The origin's y of 60 differs from the unit's 100 on purpose: the sweep must change x
        // alone.
        unit->battleSkill.PastedSkill(CCPoint(c.originX, 60), c.distance, 1.0f, c.towardLeft);
        // The battle position is the end at once; the figure catches up.
        EXPECT_FALSE(std::isnan(unit->battlePos.x));
        EXPECT_NEAR(unit->battlePos.x, c.endX, 0.01f);
        EXPECT_FLOAT_EQ(unit->battlePos.y, 100);
        // RunTo counts from the start of this sweep, so the time left over from the previous case
        // is cleared.
        elapsed = 0;
        // An empty frame lets the actions begin before any time passes.
        frame(0.0f);
        EXPECT_NEAR(shape->get_Location().x, c.pickX, 0.01f);
        // With no wait there is no earlier moment to look at, and the time to run to would be
        // negative.
        if (c.wait > 0.05f) {
            RunTo(c.wait - 0.03f);
            EXPECT_NEAR(shape->get_Location().x, c.pickX, 0.01f);
        }
        // A tenth of a second after the wait the figure must have left its place.
        RunTo(c.wait + 0.1f);
        if (c.endX != c.pickX) {
            EXPECT_GT(std::fabs(shape->get_Location().x - c.pickX), 0.5f);
        }
        RunTo(1.1f);
        EXPECT_NEAR(shape->get_Location().x, c.endX, 0.01f);
        units.clear();
    }
}

}  // namespace unitmoveinbattle_test
