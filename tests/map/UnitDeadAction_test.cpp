/*
 * Checks the action that throws a dead unit along an arc. Each test builds a unit with a figure,
 * creates the action for it, starts it on the figure's node and then calls update() by hand with
 * the fraction of the flight done, so no scheduler or clock is involved. Both the figure's
 * location and the unit's battlePos are expected to follow the arc. The action does not keep its
 * unit alive, so the tests must hold the unit for as long as movement is expected.
 */
#include "map/UnitDeadAction.h"

#include <gtest/gtest.h>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "map/ActionShape.h"
#include "map/ShapeTestSupport.h"
#include "unit/QMBattleUnit.h"

namespace unitdeadaction_test {

using cocos2d::CCPoint;
using Tessarine::ActionShape;
using Tessarine::QMBattleUnit;
using Tessarine::UnitDeadAction;

class UnitDeadActionTest : public shape_test_support::ShapeFixture {
protected:
    void SetUp() override {
        ShapeFixture::SetUp();
        // The actor files must be reachable before Unit() loads a figure from them.
        bundle.link("scene/actor", TEST_FIXTURES_DIR "/scene/actor");
    }

    // A battle unit whose figure stands at p facing as asked; loaded or not.
    stl::shared_ptr<QMBattleUnit> Unit(const CCPoint& p, bool faceLeft, bool loaded = true) {
        REF<ActionShape> figure;
        figure.CreateInstance();
        figure->m_pOwner = layer.get();
        layer->m_vShapes.push_back(REF<Tessarine::Shape>(figure.get()));
        // With loaded false the figure exists but has no sprite, which is the state create() has
        // to refuse.
        if (loaded) figure->set_SpriteFile(kdx_singlebyte::XString("scene/actor/actor.xml"), false);
        figure->set_Location(p, 0);
        figure->SetFaceLeftOrRight(faceLeft);
        stl::shared_ptr<QMBattleUnit> unit = stl::shared_ptr<QMBattleUnit>::make();
        unit->SetActionShape(figure);
        return unit;
    }
};

// 250 units away from the side faced, 200 high at the middle, back on the
// starting height at the end.
TEST_F(UnitDeadActionTest, TheUnitFliesAnArc) {
    struct Case {
        bool faceLeft;
        float t;
        CCPoint at;
    };
    // A unit facing left is thrown toward larger x: from 0 it is at (125, 200) halfway and at
    // (250, 0) at the end. Facing right mirrors x.
    const Case cases[] = {
        {true, 0.0f, CCPoint(0, 0)},     {true, 0.5f, CCPoint(125, 200)},  {true, 1.0f, CCPoint(250, 0)},
        {false, 0.5f, CCPoint(-125, 200)}, {false, 1.0f, CCPoint(-250, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.faceLeft << " at " << c.t);
        stl::shared_ptr<QMBattleUnit> unit = Unit(CCPoint(0, 0), c.faceLeft);
        UnitDeadAction* dead = UnitDeadAction::create(1.0f, unit);
        ASSERT_NE(dead, nullptr);
        dead->startWithTarget(unit->GetActionShape()->GetNode());
        dead->update(c.t);
        EXPECT_TRUE(unit->GetActionShape()->get_Location().fuzzyEquals(c.at, 0.01f))
            << unit->GetActionShape()->get_Location().x << "," << unit->GetActionShape()->get_Location().y;
        EXPECT_TRUE(unit->battlePos.fuzzyEquals(c.at, 0.01f));
    }
}

TEST_F(UnitDeadActionTest, TheTopOfTheArcSwitchesToFloatingOnce) {
    stl::shared_ptr<QMBattleUnit> unit = Unit(CCPoint(50, 80), true);
    ActionShape* figure = unit->GetActionShape();
    UnitDeadAction* dead = UnitDeadAction::create(1.0f, unit);
    ASSERT_NE(dead, nullptr);
    dead->startWithTarget(figure->GetNode());
    dead->update(0.3f);
    EXPECT_FALSE(figure->get_ActName() == kdx_singlebyte::XString("浮空"));
    dead->update(0.5f);
    EXPECT_TRUE(figure->get_ActName() == kdx_singlebyte::XString("浮空"));
    // Another act is put in place so that a second switch would show: the repeated update at 0.5
    // must leave it alone.
    figure->set_ActName(kdx_singlebyte::XString("待机"), true, false, 0);
    dead->update(0.5f);
    EXPECT_TRUE(figure->get_ActName() == kdx_singlebyte::XString("待机"));
}

TEST_F(UnitDeadActionTest, NothingWithoutALoadedFigureOrALiveUnit) {
    // The temporary unit lives until the end of the full expression, so null here comes from the
    // unloaded figure and not from an expired unit. The next two cases are a unit without a figure
    // and no unit at all.
    EXPECT_EQ(UnitDeadAction::create(1.0f, Unit(CCPoint(0, 0), true, false)), nullptr);
    EXPECT_EQ(UnitDeadAction::create(1.0f, stl::shared_ptr<QMBattleUnit>::make()), nullptr);
    EXPECT_EQ(UnitDeadAction::create(1.0f, stl::weak_ptr<QMBattleUnit>()), nullptr);

    // A unit gone during the flight is left where it was.
    stl::shared_ptr<QMBattleUnit> unit = Unit(CCPoint(0, 0), true);
    // The figure is held separately so that its location can be read after the unit is gone.
    REF<ActionShape> figure(unit->GetActionShape());
    UnitDeadAction* dead = UnitDeadAction::create(1.0f, unit);
    ASSERT_NE(dead, nullptr);
    dead->startWithTarget(figure->GetNode());
    unit.reset();
    dead->update(0.5f);
    EXPECT_TRUE(figure->get_Location().equals(CCPoint(0, 0)));

    // A copy has no unit.
    stl::shared_ptr<QMBattleUnit> other = Unit(CCPoint(0, 0), true);
    UnitDeadAction* original = UnitDeadAction::create(1.0f, other);
    UnitDeadAction* copy = static_cast<UnitDeadAction*>(original->copy());
    // copy() hands its caller a reference, which the autorelease pool takes over here.
    copy->autorelease();
    copy->startWithTarget(other->GetActionShape()->GetNode());
    copy->update(0.5f);
    EXPECT_TRUE(other->GetActionShape()->get_Location().equals(CCPoint(0, 0)));
}

}  // namespace unitdeadaction_test
