// The hero's tap-to-walk: where the server is told the walk ends, and the
// refusals that send nothing.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "base/VIUnknown.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/ccTypes.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCNode.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "map/Shape.h"
#include "map/ShapeTestSupport.h"
#include "map/WalkTileTestSupport.h"
#include "unit/PopulaceTestSupport.h"
#include "net/packets/EquipPackets.h"
#include "unit/QMHeroUnit.h"

namespace qmherounitmove_test {

using cocos2d::ccVertex2F;
using Tessarine::QMHeroUnit;

// A path gives a target when it has two points or more, and the target is its last point. The
// variables start at 0, so the 0, 0 expected of a refused path shows that MoveTargetOf left
// nothing else in them.
TEST(QMHeroUnitMoveTarget, TheLastPointTruncatedTowardZero) {
    struct Case {
        const char* what;
        std::vector<ccVertex2F> path;
        bool result;
        int x;
        int y;
    };
    // Truncation drops the fraction toward zero, so -3.9 becomes -3 where rounding down would give
    // -4, and -0.5 becomes 0. A plain cast of 1e20 or NaN to int is undefined in C++, so the
    // conversion has to clamp to the int range and turn NaN into 0.
    const Case cases[] = {
        {"two points", {cocos2d::vertex2(0, 0), cocos2d::vertex2(100.7f, -3.9f)}, true, 100, -3},
        {"the last of several", {cocos2d::vertex2(5, 5), cocos2d::vertex2(7, 8), cocos2d::vertex2(-0.5f, 64.99f)},
         true, 0, 64},
        {"one point", {cocos2d::vertex2(100.7f, -3.9f)}, false, 0, 0},
        {"no point", {}, false, 0, 0},
        {"beyond the int range", {cocos2d::vertex2(0, 0), cocos2d::vertex2(1e20f, -1e20f)}, true, INT_MAX, INT_MIN},
        {"not a number", {cocos2d::vertex2(0, 0), cocos2d::vertex2(std::nanf(""), 3)}, true, 0, 3},
    };
    for (const Case& c : cases) {
        int x = 0;
        int y = 0;
        EXPECT_EQ(QMHeroUnit::MoveTargetOf(c.path, x, y), c.result) << c.what;
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
    }
}

// The hero standing in a town whose ground is one open corridor along row 1
// (y = 48) of 32-unit tiles.
class QMHeroUnitMove : public populace_test_support::PopulaceFixture {
protected:
    // The map is detached while the host node still exists, and dropped before the host's
    // reference is released. Both checks for null are needed because a case that never calls Town
    // has neither.
    void TearDown() override {
        if (map) map->DetachScene();
        map = nullptr;
        if (host) host->release();
        host = nullptr;
        PopulaceFixture::TearDown();
    }

    // Builds the scene through its own XML reader: a walk tile is written out as text, set into a
    // scene document and read back. The assertions are fatal, so a caller wraps the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void Town() {
        // Row 1 covers y 32 to 64 with 48 as its middle, and 40 tiles of 32 make it 1280 units
        // long.
        std::vector<std::string> rows(8, std::string(40, '#'));
        rows[1] = std::string(40, '.');
        walktile_test_support::TileRef tile = walktile_test_support::MakeTile(rows);
        REF<kdx_singlebyte::XmlParse> out = shape_test_support::parseXml("<walktile/>");
        ASSERT_TRUE(tile->SerializeXml(*out, false));
        const std::string text = "<Scene Size=\"2000,2000\"><Layer Index=\"4\" Flags=\"1\"><walktile Width=\"" +
                                 std::to_string(tile->getWidth()) + "\" Height=\"" +
                                 std::to_string(tile->getHeight()) + "\">" + out->m_NameText.value.c_str() +
                                 "</walktile></Layer><Layer Index=\"5\" Flags=\"1\"/></Scene>";
        host = cocos2d::CCNode::create();
        // create returns an autoreleased node, so this reference keeps the host alive until
        // TearDown releases it.
        host->retain();
        host->setContentSize(cocos2d::CCSize(1280, 720));
        map.CreateInstance(false);
        map->AttachScene(host);
        REF<kdx_singlebyte::XmlParse> doc = shape_test_support::parseXml(text);
        ASSERT_TRUE(map->SerializeXml(*doc, true));
        Tessarine::Layer* roles = map->GetLayer(Tessarine::Scene::kRoleLayer);
        ASSERT_TRUE(roles);
        REF<Tessarine::Shape> made = Tessarine::Shape::makeShapeFromClassID(roles, Tessarine::kActionShapeClassID);
        Tessarine::ActionShape* figure = dynamic_cast<Tessarine::ActionShape*>(made.get());
        ASSERT_TRUE(figure);
        figure->set_SpriteFile(kdx_singlebyte::XString("scene/actor/actor.xml"), false);
        figure->set_Location(cocos2d::CCPoint(100, 48), 0);
        roles->m_vShapes.push_back(made);
        hero->SetActionShape(figure);
        hero->scene = map.get();
    }

    cocos2d::CCNode* host = nullptr;
    REF<Tessarine::SceneWithRole> map;
};

TEST_F(QMHeroUnitMove, AWalkTellsTheServerWhereItEnds) {
    ASSERT_NO_FATAL_FAILURE(Town());
    const cocos2d::CCPoint target(400.6f, 48.9f);
    hero->MoveAndSend(&target, nullptr);
    ASSERT_TRUE(hero->move.IsMoving());
    int x = 0;
    int y = 0;
    ASSERT_TRUE(QMHeroUnit::MoveTargetOf(hero->move.GetPoints(), x, y));
    // The expected packet is built from the hero's own path, so this checks that the walk and the
    // message agree; the two EXPECT_NEAR lines then tie both to the tapped point.
    Tessarine::NetPacket_Client_MoveTo expected(107);
    expected.x = x;
    expected.y = y;
    EXPECT_EQ(TakeFrames(), std::vector<capturing_app_support::Bytes>{test_support::PacketFrame(expected)});
    EXPECT_NEAR(x, 400, 1);
    EXPECT_NEAR(y, 48, 1);

    // Grey, the walk in progress is not replaced.
    hero->GetActionShape()->SetGray(true);
    // A point on the same corridor, so that greyness is the one reason to refuse it.
    const cocos2d::CCPoint back(120, 48);
    hero->MoveAndSend(&back, nullptr);
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ(test_support::TakeToast(), "暂时无法移动");
    EXPECT_TRUE(hero->move.IsMoving());
    EXPECT_NEAR(hero->move.GetPoints().back().x, 400, 1);
}

TEST_F(QMHeroUnitMove, NothingIsSentWithoutAWalkOrWhileGrey) {
    REF<Tessarine::ActionShape> body;
    body.CreateInstance();
    hero->SetActionShape(body.get());
    const cocos2d::CCPoint target(300, 200);

    // No scene to walk in: no path, nothing sent, no refusal.
    hero->MoveAndSend(&target, nullptr);
    EXPECT_FALSE(hero->move.IsMoving());
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ(test_support::TakeToast(), "");

    // Still without a scene, the grey body brings the refusal text where the call above was
    // silent, so greyness is tested before the missing path ends the call.
    body->SetGray(true);
    hero->MoveAndSend(&target, nullptr);
    EXPECT_FALSE(hero->move.IsMoving());
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ(test_support::TakeToast(), "暂时无法移动");
}

}  // namespace qmherounitmove_test
