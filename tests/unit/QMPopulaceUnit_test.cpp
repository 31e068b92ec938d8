// The town NPC unit: what Initialize takes from the record and the figure,
// what talking to the NPC does by its flags and functions, what a tap does
// by the hero's distance, the walk's arrival and the lookups by class.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "base/RandomSource.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "map/ActionShape.h"
#include "map/PopulaceShape.h"
#include "map/RoleActions.h"
#include "map/SceneWithRole.h"
#include "map/ShapeTestSupport.h"
#include "map/WalkTileTestSupport.h"
#include "tables/PopulaceAttribute.h"
#include "unit/PopulaceTestSupport.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace qmpopulaceunit_test {

using capturing_app_support::Bytes;
using cocos2d::CCPoint;
using kdx_singlebyte::XString;
using populace_test_support::Recording;
using Tessarine::ActionShape;
using Tessarine::PopulaceAttribute;
using Tessarine::PopulaceFunctionEffector;
using Tessarine::QMPopulaceUnit;
using Tessarine::QMUnit;

const char* const kActor = "scene/actor/actor.xml";

// Builds an effector of the given class and hands it back as a base reference, so lists can mix
// classes. The object keeps its real class, which the clone and lookup tests compare through
// typeid.
template <class Kind>
REF<PopulaceFunctionEffector> Make(int index) {
    REF<Kind> made;
    made.CreateInstance();
    made->Index = index;
    return REF<PopulaceFunctionEffector>(made.get());
}

// Holds what a town scene needs to stay alive during a test: the host node, the map, the NPCs and
// the log that recording functions write to. The units point at the map with a plain pointer, so
// the order in which these are released matters.
class QMPopulaceUnitTest : public populace_test_support::PopulaceFixture {
protected:
    void TearDown() override {
        if (map) {
            // The units leave the map before it is detached and dropped. The host node goes after
            // the map attached to it, and the release balances the retain in Ground.
            map->m_Units.clear();
            map->DetachScene();
        }
        map = nullptr;
        if (host) host->release();
        host = nullptr;
        npcs.clear();
        PopulaceFixture::TearDown();
    }

    // An NPC with id 9 made from a record with the given flags and functions.
    stl::shared_ptr<QMPopulaceUnit> Npc(int recordFlags, const std::vector<REF<PopulaceFunctionEffector>>& functions) {
        REF<PopulaceAttribute> record;
        record.CreateInstance();
        record->Flags = recordFlags;
        record->Effectors = functions;
        REF<Tessarine::PopulaceShape> shape;
        shape.CreateInstance();
        shape->BID = 4;
        stl::shared_ptr<QMPopulaceUnit> npc = stl::shared_ptr<QMPopulaceUnit>::make();
        EXPECT_TRUE(npc->Initialize(9, record.get(), shape.get()));
        // The fixture keeps its own strong reference. A test that wants the NPC gone must clear
        // this list as well as its own pointer.
        npcs.push_back(npc);
        return npc;
    }

    static REF<ActionShape> Figure(const CCPoint& p) {
        REF<ActionShape> body;
        body.CreateInstance();
        body->set_SpriteFile(XString(kActor), false);
        body->set_Location(p, 0);
        return body;
    }

    // A town whose ground is open everywhere (40 x 24 tiles of 32), so that
    // a walk goes where it is sent.
    void Ground() {
        // 40 columns and 24 rows of 32 make 1280 by 768, the Size given to the scene below. The
        // tile is written to XML first and its text placed inside the scene's, so the map loads
        // its ground through its normal reader.
        walktile_test_support::TileRef tile =
            walktile_test_support::MakeTile(std::vector<std::string>(24, std::string(40, '.')));
        REF<kdx_singlebyte::XmlParse> out = shape_test_support::parseXml("<walktile/>");
        ASSERT_TRUE(tile->SerializeXml(*out, false));
        const std::string text = "<Scene Size=\"1280,768\"><Layer Index=\"4\" Flags=\"1\"><walktile Width=\"" +
                                 std::to_string(tile->getWidth()) + "\" Height=\"" +
                                 std::to_string(tile->getHeight()) + "\">" + out->m_NameText.value.c_str() +
                                 "</walktile></Layer><Layer Index=\"5\" Flags=\"1\"/></Scene>";
        host = cocos2d::CCNode::create();
        // A node from create is autoreleased. The extra reference keeps it until the fixture
        // releases it.
        host->retain();
        host->setContentSize(cocos2d::CCSize(1280, 720));
        map.CreateInstance(false);
        map->AttachScene(host);
        REF<kdx_singlebyte::XmlParse> doc = shape_test_support::parseXml(text);
        ASSERT_TRUE(map->SerializeXml(*doc, true));
    }

    // The hero and the NPC in one town; the hero under its own id.
    void Stage(const stl::shared_ptr<QMPopulaceUnit>& npc, const CCPoint& npcAt, const CCPoint& heroAt) {
        // Stage may run several times in one test, once per case. The previous town is taken down
        // first, in the same order as in TearDown, so that no unit of an earlier case is left in
        // the map.
        if (map) {
            map->m_Units.clear();
            map->DetachScene();
        }
        map = nullptr;
        if (host) host->release();
        host = nullptr;
        // An ASSERT in Ground returns from Ground alone; this wrapper stops Stage as well, so the
        // units are not put into a half-loaded map.
        ASSERT_NO_FATAL_FAILURE(Ground());
        npc->SetActionShape(Figure(npcAt).get());
        ASSERT_TRUE(npc->GetActionShape()->GetNode());
        npc->scene = map.get();
        hero->SetActionShape(Figure(heroAt).get());
        hero->unitId = 5;
        hero->scene = map.get();
        // The keys match the units' ids, 5 for the hero and 9 for the NPC. A tap finds the hero by
        // its id, and a later test removes this entry to break that link.
        map->m_Units[5] = hero;
        map->m_Units[9] = npc;
    }

    // Where a unit's walk ends, and whether it ends in a talk to the NPC.
    static CCPoint WalkEnd(const QMUnit& unit) {
        // The last point of the path is the goal. Without a path the result is (-1, -1), which
        // none of the expected goals comes near.
        const std::vector<cocos2d::ccVertex2F>& points = unit.move.GetPoints();
        return points.empty() ? CCPoint(-1, -1) : CCPoint(points.back().x, points.back().y);
    }
    // False both when nothing is set to run on arrival and when it is some other action, since the
    // cast gives null in either case.
    static bool EndsInATalk(const QMUnit& unit) {
        return dynamic_cast<Tessarine::PopulaceInteractionAction*>(unit.move.GetOnArrive()) != nullptr;
    }

    cocos2d::CCNode* host = nullptr;
    REF<Tessarine::SceneWithRole> map;
    std::vector<stl::shared_ptr<QMPopulaceUnit>> npcs;
    std::vector<std::string> log;
};

TEST_F(QMPopulaceUnitTest, InitializeCopiesTheRecordAndClonesItsFunctions) {
    stl::shared_ptr<QMPopulaceUnit> empty = stl::shared_ptr<QMPopulaceUnit>::make();
    // A null record is refused and leaves no attribute behind. The kind is already there, as it
    // does not depend on Initialize.
    EXPECT_FALSE(empty->Initialize(3, nullptr, nullptr));
    EXPECT_FALSE(empty->attribute);
    EXPECT_EQ(empty->kind, Tessarine::QMUC_Populace);

    REF<PopulaceAttribute> record;
    record.CreateInstance();
    record->Name = "elder";
    record->Flags = 0x20;
    record->Effectors = {Make<Tessarine::PopulaceFunction_Shop_Effector>(0),
                         Make<Tessarine::PopulaceFunction_GlobalMap_Effector>(1)};
    REF<Tessarine::PopulaceShape> shape;
    shape.CreateInstance();
    shape->BID = 4;
    stl::shared_ptr<QMPopulaceUnit> npc = stl::shared_ptr<QMPopulaceUnit>::make();
    // Set beforehand to show that the record's flags are added to the unit's own: 0x100 | 0x20 =
    // 0x120. A plain assignment would lose the 0x100.
    npc->flags = 0x100;
    ASSERT_TRUE(npc->Initialize(9, record.get(), shape.get()));

    EXPECT_EQ(npc->unitId, 9u);
    EXPECT_EQ(npc->bid, 4u);
    EXPECT_EQ(npc->flags, 0x120u);
    EXPECT_EQ(npc->GetActionShape(), shape.get());
    ASSERT_TRUE(npc->GetPopulaceAttribute());
    EXPECT_NE(npc->GetPopulaceAttribute(), record.get()) << "the unit keeps its own copy";
    EXPECT_EQ(npc->get_Name(), XString("elder"));
    ASSERT_EQ(npc->functionEffectors.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        PopulaceFunctionEffector* clone = npc->functionEffectors[i].get();
        EXPECT_NE(clone, record->Effectors[i].get()) << i;
        // Clones must be separate objects of the same real class with the same Index. Copying them
        // as the base class would lose the behaviour of the derived ones.
        EXPECT_EQ(typeid(*clone), typeid(*record->Effectors[i])) << i;
        EXPECT_EQ(clone->Index, static_cast<int>(i));
    }
}

TEST_F(QMPopulaceUnitTest, TalkingAsksTheServerRunsFunctionsOrOpensTheDialog) {
    struct Case {
        const char* what;
        int flags;
        bool own;
        bool leadHero;
        std::vector<std::string> ran;
        std::vector<Bytes> sent;
    };
    // The rows fix an order of precedence. Without a lead hero nothing happens. Then 0x20 wins
    // even though 0x22 also contains 0x02 and an own function is present; next comes the own
    // function, then 0x02 with the record's list. With none of these, nothing is run or sent.
    const Case cases[] = {
        {"0x20 asks the server only", 0x22, true, true, {}, {IntInt(82, 9, -1)}},
        {"the scene entry's function runs alone", 0x02, true, true, {"own"}, {}},
        {"0x02 runs all in record order", 0x02, false, true, {"a", "b", "c"}, {}},
        {"otherwise the dialog: no function runs", 0x01, false, true, {}, {}},
        {"no lead hero: nothing", 0x22, true, false, {}, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        stl::shared_ptr<QMPopulaceUnit> npc =
            Npc(c.flags, {Recording(&log, "a"), Recording(&log, "b"), Recording(&log, "c")});
        // Set after Initialize, because it does not come from the record. In the game's terms it
        // belongs to this one NPC, while the record's functions are listed with the record.
        if (c.own) npc->ownEffector = Recording(&log, "own");
        App()->setLeadHero(c.leadHero ? hero : stl::shared_ptr<Tessarine::QMHeroUnit>());
        npc->OnInteraction(npc);
        EXPECT_EQ(log, c.ran) << c.what;
        EXPECT_EQ(TakeFrames(), c.sent) << c.what;
    }
}

TEST_F(QMPopulaceUnitTest, ATapInteractsWithin60AndWalksFromThere) {
    struct Case {
        const char* what;
        float dx;
        float dy;
        bool walks;
    };
    // The limit itself already walks: 59.99 squared is just under 3600 and interacts, 60 squared
    // is 3600 and does not. The last case is 500 away, from (-400, 300), and shows that the sign
    // of the offset does not matter.
    const Case cases[] = {
        {"59 away: at once", 59, 0, false},
        {"squared 3599: at once", 0, 59.99f, false},
        {"60 away: the hero walks", 60, 0, true},
        {"far: the hero walks", -400, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stl::shared_ptr<QMPopulaceUnit> npc = Npc(0x20, {});
        const CCPoint at(500, 300);
        ASSERT_NO_FATAL_FAILURE(Stage(npc, at, CCPoint(at.x + c.dx, at.y + c.dy)));
        // Fixes the random number to 17 and counts its use. The walk draws exactly one number; an
        // immediate talk must draw none.
        KDX::ScopedRandomScript script({17});
        npc->OnSelect(npc);
        const std::vector<Bytes> sent = TakeFrames();
        EXPECT_EQ(script.Used(), c.walks ? 1u : 0u);
        EXPECT_EQ(hero->move.IsMoving(), c.walks);
        if (!c.walks) {
            EXPECT_EQ(sent, std::vector<Bytes>{IntInt(82, 9, -1)});
            continue;
        }
        // To 50 below the NPC, 17 - 50 to the side, talking on arrival; the
        // server hears of the walk (107), not yet of the talk.
        const CCPoint end = WalkEnd(*hero);
        // The NPC stands at (500, 300), so the goal is x = 500 + 17 - 50 = 467 and y = 300 - 50 =
        // 250. The tolerance of 1 allows for rounding on the way through the path.
        EXPECT_NEAR(end.x, 467, 1);
        EXPECT_NEAR(end.y, 250, 1);
        EXPECT_TRUE(EndsInATalk(*hero));
        ASSERT_EQ(sent.size(), 1u);
        // The first two bytes are put together low byte first. The size check avoids reading past
        // a short frame, which then shows up as -1.
        EXPECT_EQ(sent[0].size() >= 2 ? sent[0][0] | (sent[0][1] << 8) : -1, 107);
    }
}

TEST_F(QMPopulaceUnitTest, ATapOnADeadNpcOrWithoutASceneOrByAStandIn) {
    // Dead: nothing, even close by.
    stl::shared_ptr<QMPopulaceUnit> dead = Npc(0x20, {});
    // The hero stands 10 away, well inside the limit, so a living NPC would send its frame at
    // once. The silence can thus come only from the death action's name.
    ASSERT_NO_FATAL_FAILURE(Stage(dead, CCPoint(500, 300), CCPoint(510, 300)));
    // The actor has no such action to play; the name is what counts.
    dead->GetActionShape()->ActName = XString("死亡");
    dead->OnSelect(dead);
    EXPECT_TRUE(TakeFrames().empty());

    // No scene: at once, whatever the distance.
    stl::shared_ptr<QMPopulaceUnit> loose = Npc(0x20, {});
    loose->OnSelect(loose);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{IntInt(82, 9, -1)});

    // The hero is not in the map under its id, a unit with its name stands
    // under id 0: that unit walks, quietly.
    stl::shared_ptr<QMPopulaceUnit> npc = Npc(0x20, {});
    ASSERT_NO_FATAL_FAILURE(Stage(npc, CCPoint(500, 300), CCPoint(510, 300)));
    // The hero object still exists and stands close by, but the lookup by id no longer finds it.
    // The distance that counts is now that of the unit under id 0.
    map->m_Units.erase(5);
    stl::shared_ptr<QMUnit> standIn = stl::shared_ptr<QMUnit>::make();
    standIn->attribute.CreateInstance();
    standIn->attribute->Name = "lead";
    map->m_Units[0] = standIn;
    standIn->SetActionShape(Figure(CCPoint(100, 100)).get());
    standIn->scene = map.get();
    {
        KDX::ScopedRandomScript script({17});
        npc->OnSelect(npc);
        EXPECT_TRUE(TakeFrames().empty());
        EXPECT_EQ(script.Used(), 0u) << "the stand-in walks to the NPC itself";
        EXPECT_TRUE(standIn->move.IsMoving());
        const CCPoint end = WalkEnd(*standIn);
        EXPECT_NEAR(end.x, 500, 1);
        EXPECT_NEAR(end.y, 300, 1);
        EXPECT_TRUE(EndsInATalk(*standIn));
        EXPECT_FALSE(hero->move.IsMoving());
    }

    // Under id 0 stands someone else: at once.
    standIn->attribute->Name = "other";
    npc->OnSelect(npc);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{IntInt(82, 9, -1)});
}

// ApproachPoint is a static calculation on its arguments, so this test needs neither the fixture
// nor a scene.
TEST(QMPopulaceUnitApproach, TheHeroStops50BelowWithinASpreadOf100) {
    struct Case {
        int r;
        float x;
    };
    // The sideways offset is r % 100 - 50, which covers x from 450 to 549. At 100 it wraps round
    // to 450 again, and the largest random value has remainder 47 and gives 497.
    const Case cases[] = {{0, 450}, {50, 500}, {99, 549}, {100, 450}, {KDX::RandomSource::kMax, 497}};
    for (const Case& c : cases) {
        const CCPoint target = QMPopulaceUnit::ApproachPoint(CCPoint(500, 300), c.r);
        EXPECT_EQ(target.x, c.x) << c.r;
        EXPECT_EQ(target.y, 250) << c.r;
    }
}

TEST_F(QMPopulaceUnitTest, TheArrivalInteractsOnlyWhileTheNpcExists) {
    stl::shared_ptr<QMPopulaceUnit> npc = Npc(0x20, {});
    // The action takes a weak pointer, so a hero on the way to an NPC does not keep it alive, and
    // the NPC may vanish before the arrival.
    Tessarine::PopulaceInteractionAction* arrival =
        Tessarine::PopulaceInteractionAction::create(stl::weak_ptr<QMPopulaceUnit>(npc));
    // Nothing runs this action here, so the test holds a reference itself and calls update by
    // hand. The release at the end balances it.
    arrival->retain();
    arrival->update(1.0f);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{IntInt(82, 9, -1)});

    // Both strong references have to go, the fixture's and the local one. With either left, the
    // weak pointer would still find the NPC and the second update would talk.
    npcs.clear();
    npc.reset();
    arrival->update(1.0f);
    EXPECT_TRUE(TakeFrames().empty());
    arrival->release();
}

TEST_F(QMPopulaceUnitTest, LookupsMatchTheExactClassOwnEntryFirst) {
    stl::shared_ptr<QMPopulaceUnit> npc = Npc(0, {Make<Tessarine::PopulaceFunction_Shop_Effector>(0),
                                                  Make<Tessarine::PopulaceFunction_GlobalMap_Effector>(1),
                                                  Make<Tessarine::PopulaceFunction_Shop_Effector>(2)});
    // Taken from the unit's own copy of the record. The expected results are addresses, so the
    // lookups must return these very objects.
    const std::vector<REF<PopulaceFunctionEffector>>& listed = npc->GetPopulaceAttribute()->Effectors;
    const std::type_info& map = typeid(Tessarine::PopulaceFunction_GlobalMap_Effector);
    const std::type_info& shop = typeid(Tessarine::PopulaceFunction_Shop_Effector);

    EXPECT_EQ(npc->LookupFirstEffector(shop), listed[0].get()) << "the record's list, not the clones";
    EXPECT_EQ(npc->LookupFirstEffector(typeid(PopulaceFunctionEffector)), nullptr) << "no base-class match";

    npc->ownEffector = Make<Tessarine::PopulaceFunction_GlobalMap_Effector>(0);
    // The record's list holds a match too, at index 1, but the own entry is asked first.
    EXPECT_EQ(npc->LookupFirstEffector(map), npc->ownEffector.get());

    // Position 0 stands for the own entry and position i + 1 for the record's entry i. Each call
    // goes on from there and leaves the position behind its match: 1 after the own entry, 3 after
    // listed[1]. The next finds nothing, stops at the end, 4, and further calls stay there.
    unsigned long position = 0;
    EXPECT_EQ(npc->LookupNextEffector(position, map), npc->ownEffector.get());
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(npc->LookupNextEffector(position, map), listed[1].get());
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(npc->LookupNextEffector(position, map), nullptr);
    EXPECT_EQ(position, 4u);
    EXPECT_EQ(npc->LookupNextEffector(position, map), nullptr);
    EXPECT_EQ(position, 4u);

    position = 0;
    std::vector<PopulaceFunctionEffector*> shops;
    while (PopulaceFunctionEffector* found = npc->LookupNextEffector(position, shop)) shops.push_back(found);
    // Starting from 0 again, the search passes over the own entry, which is of the other class,
    // finds the record's entries 0 and 2, and ends the loop with null.
    EXPECT_EQ(shops, (std::vector<PopulaceFunctionEffector*>{listed[0].get(), listed[2].get()}));
}

}  // namespace qmpopulaceunit_test
