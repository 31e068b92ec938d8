/*
 * Checks how a role scene starts out and how it handles its selected unit. A figure is passed to
 * set_SelectedUnit, which finds the unit behind it, tints the figure, tells the unit and raises
 * m_OnSelectUnit; the next call first gives the old figure its normal look back. The fixture
 * records each event in `heard`, so the tests compare the full sequence, including the empty units
 * that stand for a cleared selection. The scene must be attached to the host before figures are
 * added and used.
 */
#include "map/SceneWithRole.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/VIUnknown.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/ccTypes.h"
#include "map/ActionShape.h"
#include "map/Scene.h"
#include "map/SceneTestSupport.h"
#include "map/Shape.h"
#include "unit/QMUnit.h"

using cocos2d::CCPoint;
using Tessarine::ActionShape;
using Tessarine::QMUnit;
using Tessarine::Scene;
using Tessarine::SceneWithRole;

namespace scenewithrole_test {

// The base fixture owns the units made by AddFigure in its `units` list. These tests put nothing
// into the scene's own maps, so TearDown has no units to delete.
class SceneWithRoleTest : public scene_test_support::SceneFixture {
protected:
    // The delegate holds a pointer to the fixture, so the scene is released in TearDown before the
    // fixture goes.
    void SetUp() override {
        SceneFixture::SetUp();
        scene.CreateInstance(true);
        scene->AttachScene(host);
        scene->m_OnSelectUnit += KDX::Delegate<void(stl::shared_ptr<QMUnit>)>(
            [this](stl::shared_ptr<QMUnit> unit) { heard.push_back(unit.get()); });
    }
    void TearDown() override {
        if (scene) scene->DetachScene();
        scene = nullptr;
        SceneFixture::TearDown();
    }

    Tessarine::Layer* roles() { return scene->GetLayer(Scene::kRoleLayer); }

    REF<SceneWithRole> scene;
    std::vector<QMUnit*> heard;
};

TEST_F(SceneWithRoleTest, ConstructorStartsEmpty) {
    const bool flags[] = {true, false};
    for (bool make : flags) {
        REF<SceneWithRole> fresh;
        fresh.CreateInstance(make);
        EXPECT_EQ(fresh->m_bMakePopulaces, make);
        EXPECT_TRUE(fresh->m_Units.empty());
        // Room for at least 100 units is reserved up front, although the maps are empty.
        EXPECT_GE(fresh->m_Units.bucket_count(), 100u);
        EXPECT_TRUE(fresh->m_Populaces.empty());
        EXPECT_GE(fresh->m_Populaces.bucket_count(), 100u);
        EXPECT_EQ(fresh->m_nShownPlayers, 0);
        EXPECT_TRUE(fresh->m_OnSelectUnit.empty());
        EXPECT_FALSE(fresh->get_SelectedUnit());
        // The scene part is a whole scene.
        EXPECT_NE(fresh->GetLayer(Scene::kGroundLayer)->get_WalkTile(), nullptr);
    }
}

TEST_F(SceneWithRoleTest, SelectingAFigureSelectsItsUnit) {
    REF<ActionShape> a = AddFigure(roles(), CCPoint(100, 100), Tessarine::QMUC_Populace);
    REF<ActionShape> b = AddFigure(roles(), CCPoint(300, 100), Tessarine::QMUC_Player);
    ASSERT_NE(a->GetSprite(), nullptr);
    const cocos2d::ccColor3B normal = a->GetSprite()->getColor();

    EXPECT_TRUE(scene->set_SelectedUnit(a.get()));
    // The event comes once per selection and carries the unit, not the figure that was passed in.
    EXPECT_EQ(heard, (std::vector<QMUnit*>{UnitOf(a)}));
    EXPECT_EQ(scene->get_SelectedUnit().get(), UnitOf(a));
    EXPECT_EQ(UnitOf(a)->selected, 1);
    // The unit is told about its selection with itself as the argument, once.
    EXPECT_EQ(UnitOf(a)->selectedWith, UnitOf(a));
    EXPECT_TRUE(cocos2d::ccc3BEqual(a->GetSprite()->getColor(), cocos2d::ccc3(66, 255, 255)));
    const cocos2d::ccBlendFunc blend = a->GetSprite()->getBlendFunc();
    EXPECT_EQ(blend.src, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(blend.dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));

    // The next selection returns the previous figure to its normal look.
    EXPECT_TRUE(scene->set_SelectedUnit(b.get()));
    EXPECT_TRUE(cocos2d::ccc3BEqual(a->GetSprite()->getColor(), normal));
    EXPECT_TRUE(cocos2d::ccc3BEqual(b->GetSprite()->getColor(), cocos2d::ccc3(66, 255, 255)));
    EXPECT_EQ(scene->get_SelectedUnit().get(), UnitOf(b));
    EXPECT_EQ(heard, (std::vector<QMUnit*>{UnitOf(a), UnitOf(b)}));

    // Nothing selected: the event hears an empty unit.
    EXPECT_FALSE(scene->set_SelectedUnit(nullptr));
    EXPECT_TRUE(cocos2d::ccc3BEqual(b->GetSprite()->getColor(), normal));
    EXPECT_FALSE(scene->get_SelectedUnit());
    EXPECT_EQ(heard, (std::vector<QMUnit*>{UnitOf(a), UnitOf(b), nullptr}));
    // Being replaced or cleared doesn't count as being selected again: both units were told just
    // once.
    EXPECT_EQ(UnitOf(a)->selected, 1);
    EXPECT_EQ(UnitOf(b)->selected, 1);
}

TEST_F(SceneWithRoleTest, ShapesWithoutAUnitClearTheSelection) {
    REF<ActionShape> owned = AddFigure(roles(), CCPoint(100, 100), Tessarine::QMUC_Player);
    // Kind -1 makes a figure with no unit, and the picture below is not a figure at all. Both
    // return false and clear the selection.
    REF<ActionShape> loose = AddFigure(roles(), CCPoint(300, 100), -1);
    REF<Tessarine::Shape> picture =
        Tessarine::Shape::makeShapeFromClassID(roles(), Tessarine::kImageShapeClassID);
    ASSERT_TRUE(picture);

    ASSERT_TRUE(scene->set_SelectedUnit(owned.get()));
    EXPECT_FALSE(scene->set_SelectedUnit(loose.get()));
    EXPECT_FALSE(scene->get_SelectedUnit());
    EXPECT_FALSE(scene->set_SelectedUnit(picture.get()));
    // The event is raised on every call, even when the selection was already empty, hence two
    // nullptr entries in a row.
    EXPECT_EQ(heard, (std::vector<QMUnit*>{UnitOf(owned), nullptr, nullptr}));

    // A selected unit that is gone is simply forgotten.
    ASSERT_TRUE(scene->set_SelectedUnit(owned.get()));
    // Destroys the unit while it is still selected. The scene holds it only weakly, so the next
    // call finds nothing to restore and has to cope with that.
    units.clear();
    EXPECT_FALSE(scene->set_SelectedUnit(nullptr));
}

}  // namespace scenewithrole_test
