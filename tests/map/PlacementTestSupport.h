#pragma once
// Shared by the NPC and monster placement tests: the shape fixture's running
// scene and temporary bundle with an NPC sprite file ("待机" and "坐"), and
// the store's town NPC and battle NPC tables replaced by small tables of the
// test's own for the length of a test.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ShapeTestSupport.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/BattleNpcAttribute.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/Shape.h"
#include "tables/AttributeContent.h"
#include "tables/Attributes.h"
#include "tables/PopulaceAttribute.h"
#include "tables/TableTestSupport.h"

namespace placement_test_support {

const char* const kNpcSprite = "npc/npc.xml";

using table_test_support::StoreTableSwap;

// Two NPCs drawn with the NPC sprite: one whose action exists, one whose
// action does not; both recoloured.
const char* const kNpcTable =
    "<Table>"
    "<item ID=\"1\" Guid=\"4C000011-0000-0000-0000-000000000011\" Name=\"茶师\" Action=\"npc/npc.xml\" "
    "ActName=\"坐\" ShapeColorH=\"30\" ShapeColorS=\"-20\" ShapeColorL=\"10\"/>"
    "<item ID=\"2\" Guid=\"4C000012-0000-0000-0000-000000000012\" Name=\"游人\" Action=\"npc/npc.xml\" "
    "ActName=\"飞\"/>"
    "</Table>";
const char* const kMonsterTable =
    "<Table>"
    "<item ID=\"1\" Guid=\"B0000011-0000-0000-0000-000000000011\" Name=\"山贼\" Action=\"npc/npc.xml\" "
    "ShapeColorH=\"90\" ShapeColorS=\"5\" ShapeColorL=\"-5\"/>"
    "</Table>";

class PlacementFixture : public shape_test_support::ShapeFixture {
protected:
    void SetUp() override {
        ShapeFixture::SetUp();
        writePng("npc/npc.png", 32, 32);
        const std::string frames =
            "<RelativeParams Footstep=\"0.5,1\" Headtop=\"0.5,0\" Hitpoint=\"0.5,0.5\" Box=\"32,32\" "
            "Duration=\"600\"><F Locate=\"0,0\" Size=\"1,1\" OpacityOffset=\"0,0\" Duraion=\"600\"/>"
            "</RelativeParams>";
        writeText("npc/idle.tpxml", "<tpxml File=\"npc.png\">" + frames + "</tpxml>");
        writeText("npc/sit.tpxml", "<tpxml File=\"npc.png\">" + frames + "</tpxml>");
        writeText(kNpcSprite,
                  "<sprite><item ID=\"1\" Name=\"待机\" File=\"npc/idle.tpxml\"/>"
                  "<item ID=\"2\" Name=\"坐\" File=\"npc/sit.tpxml\"/></sprite>");
        npcs.reset(new StoreTableSwap<Tessarine::PopulaceAttribute>(Tessarine::theAtt.m_PopulaceAttribute, kNpcTable));
        monsters.reset(
            new StoreTableSwap<Tessarine::BattleNpcAttribute>(Tessarine::theAtt.m_BattleNpcAttribute, kMonsterTable));
    }
    void TearDown() override {
        ShapeFixture::TearDown();
        monsters.reset();
        npcs.reset();
    }

    // A shape of the class made on the fixture's layer and read from element.
    template <class T>
    REF<T> Placed(unsigned long long classId, const std::string& element, bool* read = nullptr) {
        REF<Tessarine::Shape> made = Tessarine::Shape::makeShapeFromClassID(layer, classId);
        REF<T> shape(dynamic_cast<T*>(made.get()));
        EXPECT_TRUE(shape.get());
        if (!shape) return shape;
        REF<kdx_singlebyte::XmlParse> doc = shape_test_support::parseXml(element);
        const bool ok = shape->SerializeXml(*doc, true);
        if (read) *read = ok;
        return shape;
    }

    static bool Mirrored(Tessarine::ActionShape& shape) {
        return shape.GetSprite() && shape.GetSprite()->getScaleX() < 0.0f;
    }

    std::unique_ptr<StoreTableSwap<Tessarine::PopulaceAttribute>> npcs;
    std::unique_ptr<StoreTableSwap<Tessarine::BattleNpcAttribute>> monsters;
};

}  // namespace placement_test_support
