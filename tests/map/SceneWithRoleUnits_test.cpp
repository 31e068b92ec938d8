// The town scene's units: NPCs from the scene file, lookups, visibility by
// rules and mission markers, other players shown or hidden, deletion.

#include "map/SceneWithRole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/PopulaceShape.h"
#include "map/Scene.h"
#include "map/SceneTestSupport.h"
#include "map/Shape.h"
#include "net/packets/ScenePackets.h"
#include "subject/QMBattleSchedule.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/MissionAttribute.h"
#include "tables/MissionPurpose.h"
#include "tables/PopulaceAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CTTFLabel.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"
#include "unit/QMUnit.h"

namespace scenewithroleunits_test {

using cocos2d::CCPoint;
using Tessarine::ActionShape;
using Tessarine::MissionAttribute;
using Tessarine::PopulaceAttribute;
using Tessarine::PopulaceShape;
using Tessarine::PopulaceShowHideRule;
using Tessarine::QMMission;
using Tessarine::QMMissionSubject;
using Tessarine::QMPopulaceUnit;
using Tessarine::QMUnit;
using Tessarine::Scene;
using Tessarine::SceneWithRole;

// A goal met once the progress reaches 1.
class ProgressPurpose : public Tessarine::MissionPurpose {
public:
    // Reads nothing and reports success, because UseMissions hangs the purpose on its record by
    // hand and no XML is involved.
    signed char SerializeXml(kdx_singlebyte::XmlNode&, signed char) override { return 1; }
    // The whole condition is recordValue, so the second number of each pair given to UseMissions
    // decides: 0 leaves the mission merely held, 1 makes it payable. A null mission is not
    // payable.
    bool IsPayable(QMMission* mission, const QMMissionSubject*) const override {
        return mission && mission->recordValue >= 1;
    }
    kdx_singlebyte::XString GetDescription(QMMission*, QMMissionSubject*, bool) override {
        return kdx_singlebyte::XString();
    }
    void GetNavigateRefs(const Tessarine::NavigateNpcMap&, Tessarine::NavigateRefPopulace&) const override {}
};

// Each test gets a fresh SceneWithRole built with true, so it makes NPC units, attached to the
// base fixture's host. The helpers put figures, units and missions into it by hand, and the
// vectors below keep alive whatever is passed on as a bare pointer.
class SceneUnitsTest : public scene_test_support::SceneFixture {
protected:
    // The base SetUp has to run first because AttachScene needs the host. The delegate captures
    // this, so the scene must not raise the event once the fixture is gone; TearDown drops the
    // scene for that reason.
    void SetUp() override {
        SceneFixture::SetUp();
        scene.CreateInstance(true);
        scene->AttachScene(host);
        scene->m_OnSelectUnit += KDX::Delegate<void(stl::shared_ptr<QMUnit>)>(
            [this](stl::shared_ptr<QMUnit> unit) { heard.push_back(unit.get()); });
    }
    // Takes things down from the inside out: the units while the scene is still attached, then the
    // scene, then the mission data, and the base fixture last.
    void TearDown() override {
        if (scene) {
            scene->DeleteAllUnit();
            scene->DetachScene();
        }
        scene = nullptr;
        missionTable.reset();
        // The owner was set from a bare hero.get(), so it is cleared before the hero is released
        // on a later line. UseMissions runs in only some tests, hence the null check.
        if (missions) missions->owner = nullptr;
        missions.reset();
        hero.reset();
        SceneFixture::TearDown();
    }

    Tessarine::Layer* roles() { return scene->GetLayer(Scene::kRoleLayer); }

    // Builds an NPC figure through the class id factory and adds it to the role layer's shapes,
    // without making a unit or an m_vNpcs entry. Tests that want the scene to make the unit add
    // that entry themselves. Returns an empty reference if the factory gives something else.
    REF<PopulaceShape> NewNpcShape(const CCPoint& at, uint32_t bid) {
        REF<Tessarine::Shape> made = Tessarine::Shape::makeShapeFromClassID(roles(), Tessarine::kPopulaceShapeClassID);
        REF<PopulaceShape> shape(dynamic_cast<PopulaceShape*>(made.get()));
        // EXPECT and not ASSERT, since the fatal macros only work in functions returning void. The
        // early return below stops the null shape from being used.
        EXPECT_TRUE(shape);
        if (!shape) return shape;
        shape->set_SpriteFile(kdx_singlebyte::XString(scene_test_support::kFigureFile), false);
        shape->set_Location(at, 0);
        // The number a scene file would give the NPC. AfterSerializeXml derives the unit id from
        // it, for example 7 becomes 0x80000007.
        shape->BID = bid;
        roles()->m_vShapes.push_back(made);
        return shape;
    }

    // Makes a separate record object on each call, but the Guid depends only on the id. Two calls
    // with id 3 therefore give two records with equal Guids, which the lookup by record relies on.
    REF<PopulaceAttribute> NewRecord(uint32_t id, const char* actName = "待机") {
        REF<PopulaceAttribute> record;
        record.CreateInstance();
        record->ID = id;
        record->Guid.Data1 = id;
        record->ActName = actName;
        // Callers often pass NewRecord(...).get() straight on, which drops the returned reference
        // at the end of the statement. This copy keeps the record alive for the rest of the test.
        records.push_back(record);
        return record;
    }

    // An NPC unit in the scene, as the server would place it.
    stl::shared_ptr<QMPopulaceUnit> AddNpc(uint32_t id, const CCPoint& at, uint32_t recordId = 1) {
        // BID stays 0 because the unit id is given directly and no number has to be turned into
        // one.
        REF<PopulaceShape> shape = NewNpcShape(at, 0);
        stl::shared_ptr<QMPopulaceUnit> unit = stl::shared_ptr<QMPopulaceUnit>::make();
        EXPECT_TRUE(unit->Initialize(id, NewRecord(recordId).get(), shape.get()));
        unit->SetActionShape(shape.get());
        // Figure and unit must know each other. The figure's side is a weak link, read back with
        // GetUnit().lock(), so it is the scene's maps that keep the unit alive after this function
        // returns.
        shape->SetUnit(stl::shared_ptr<QMUnit>(unit));
        unit->scene = scene.get();
        // An NPC belongs in both maps under the same id: m_Units holds units of every kind,
        // m_Populaces only NPCs. Filling just one would leave lookups and deletion working on
        // different sets.
        scene->m_Units[id] = unit;
        scene->m_Populaces[id] = unit;
        return unit;
    }

    // Gives null when the NPC's figure is not a PopulaceShape, so callers that can't be sure check
    // it first.
    PopulaceShape* ShapeOf(const stl::shared_ptr<QMPopulaceUnit>& npc) {
        return dynamic_cast<PopulaceShape*>(npc->GetActionShape());
    }

    // Another player (kind 6), with a pet figure when asked.
    stl::shared_ptr<QMUnit> AddPlayer(uint32_t id, bool withPet) {
        // The id also shifts the figure: id 3 stands at x 103 and its pet at x 83. AddFigure makes
        // the unit as well, which is why it is fetched from the body here and not created.
        REF<ActionShape> body = AddFigure(roles(), CCPoint(100.0f + id, 100), Tessarine::QMUC_Player);
        stl::shared_ptr<QMUnit> unit = body->GetUnit().lock();
        unit->unitId = id;
        // Kind -1 gives a figure without a unit of its own, so the pet can be reached only through
        // its owner.
        if (withPet) unit->petActionShape = AddFigure(roles(), CCPoint(80.0f + id, 100), -1);
        scene->m_Units[id] = unit;
        return unit;
    }

    // A hero of level 20 whose mission subject holds `held` (progress 1 makes
    // it payable); the mission table holds `offered`, each open to level 1.
    void UseMissions(const std::vector<std::pair<unsigned, int>>& held, const std::vector<unsigned>& offered) {
        // The offered missions go through a real table parsed from XML, while the held ones are
        // built by hand further down and never enter that table. An id missing from `offered` is
        // thus unknown to the table even if it is held.
        std::string text = "<Table>";
        for (unsigned id : offered) {
            char guid[64];
            // The id is written in hex into the first group, so each mission gets its own Guid: id
            // 30 gives C300001E. With up to six hex digits the text has 36 characters, well within
            // the buffer.
            std::snprintf(guid, sizeof(guid), "C3%06X-0000-0000-0000-000000000001", id);
            text += "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + guid + "\" RequireMinLevel=\"1\"/>";
        }
        // Kept in a member because the replaced table has to outlast this function; TearDown drops
        // it.
        missionTable.reset(new table_test_support::StoreTableSwap<MissionAttribute>(
            Tessarine::theAtt.m_MissionAttribute, text + "</Table>"));
        hero = Tessarine::QMHeroUnit::make();
        REF<Tessarine::RoleAttribute> role;
        role.CreateInstance(Tessarine::_Ctor());
        // Level 20 is above the RequireMinLevel of 1 in each table row, so level never keeps an
        // offer from showing.
        role->Level = 20;
        hero->attribute = role.get();
        missions = stl::shared_ptr<QMMissionSubject>::make();
        missions->owner = hero.get();
        for (const std::pair<unsigned, int>& h : held) {
            REF<MissionAttribute> record;
            record.CreateInstance();
            record->ID = h.first;
            REF<ProgressPurpose> purpose;
            purpose.CreateInstance();
            record->purpose = purpose;
            // QMMission::make receives a bare pointer, so this vector holds the record for as long
            // as the mission may use it.
            heldRecords.push_back(record);
            stl::shared_ptr<QMMission> mission = QMMission::make(record.get());
            // A fatal failure leaves only this function, not the test that called it. Callers wrap
            // the call in ASSERT_NO_FATAL_FAILURE so that they stop as well.
            ASSERT_TRUE(mission);
            mission->recordValue = h.second;
            missions->accepted.push_back(mission);
        }
    }

    // Lists which of the kinds 2, 3 and 4 hang over the unit, in rising order, so a test can
    // compare the whole set at once. In the marker test below 2 stands for an offer, 3 for a
    // mission ready to complete and 4 for one under way. Other kinds are left out.
    static std::vector<int> Markers(const QMUnit& unit) {
        std::vector<int> kinds;
        for (int kind : {2, 3, 4})
            if (unit.indicators.count(kind)) kinds.push_back(kind);
        return kinds;
    }

    REF<SceneWithRole> scene;
    // The units the selection event reported, in order, with nullptr for a cleared selection. The
    // pointers serve for comparison and own nothing.
    std::vector<QMUnit*> heard;
    std::vector<REF<PopulaceAttribute>> records;
    // Owns the hand-made records of the held missions; the missions were created from bare
    // pointers to them.
    std::vector<REF<MissionAttribute>> heldRecords;
    std::unique_ptr<table_test_support::StoreTableSwap<MissionAttribute>> missionTable;
    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
    stl::shared_ptr<QMMissionSubject> missions;
};

// An NPC's id is its file number with the top bit set. When the number is already taken, the id
// comes from its place in the list instead: 0x7FFFFFFF minus the index, again with the top bit.
// Here b at index 1 gets 0xFFFFFFFE and d at index 3 gets 0xFFFFFFFC, while c keeps its own
// number, 9.
TEST_F(SceneUnitsTest, FileNpcsBecomeUnitsAndRepeatedNumbersGetFreeIds) {
    REF<PopulaceShape> a = NewNpcShape(CCPoint(100, 100), 7);
    REF<PopulaceShape> b = NewNpcShape(CCPoint(200, 100), 7);
    REF<PopulaceShape> c = NewNpcShape(CCPoint(300, 100), 9);
    REF<PopulaceShape> d = NewNpcShape(CCPoint(400, 100), 7);
    // The second record has no such action: its NPC idles.
    roles()->m_vNpcs.emplace_back(a.get(), NewRecord(1).get(), nullptr);
    roles()->m_vNpcs.emplace_back(b.get(), NewRecord(2, "跑").get(), nullptr);
    roles()->m_vNpcs.emplace_back(c.get(), NewRecord(3).get(), nullptr);
    roles()->m_vNpcs.emplace_back(d.get(), NewRecord(4).get(), nullptr);

    EXPECT_TRUE(scene->AfterSerializeXml());

    struct Case {
        PopulaceShape* shape;
        uint32_t id;
    };
    const Case cases[] = {
        {a.get(), 0x80000007u},
        {b.get(), (0x7FFFFFFFu - 1u) | 0x80000000u},
        {c.get(), 0x80000009u},
        {d.get(), (0x7FFFFFFFu - 3u) | 0x80000000u},
    };
    // The sizes are checked before the loop because operator[] on these maps inserts an empty
    // entry for a missing id, which would hide an error. The count check inside the loop guards
    // the lookup for the same reason.
    ASSERT_EQ(scene->m_Units.size(), 4u);
    ASSERT_EQ(scene->m_Populaces.size(), 4u);
    for (const Case& k : cases) {
        ASSERT_EQ(scene->m_Populaces.count(k.id), 1u) << std::hex << k.id;
        const stl::shared_ptr<QMPopulaceUnit>& npc = scene->m_Populaces[k.id];
        EXPECT_EQ(scene->m_Units[k.id], stl::shared_ptr<QMUnit>(npc));
        EXPECT_EQ(npc->unitId, k.id);
        EXPECT_EQ(npc->GetActionShape(), k.shape);
        EXPECT_EQ(k.shape->GetUnit().lock(), stl::shared_ptr<QMUnit>(npc));
        EXPECT_EQ(npc->scene, scene.get());
        // The mask drops the top byte, so only the lower 24 bits of the colour are pinned.
        EXPECT_EQ(npc->nameColor & 0xFFFFFFu, 0xFFFDCAu);
        EXPECT_STREQ(k.shape->get_ActName().c_str(), "待机");
    }
    // Only a renumbered figure has its new id written back to BID. The first one keeps the plain 7
    // from the file, without the top bit.
    EXPECT_EQ(b->BID, (0x7FFFFFFFu - 1u) | 0x80000000u);
    EXPECT_EQ(a->BID, 7u);
    // The entries are used up once the units exist, so the layer's list can't produce the same
    // NPCs a second time.
    EXPECT_TRUE(roles()->m_vNpcs.empty());
}

TEST_F(SceneUnitsTest, ARepeatedNumberSkipsAnIdAnotherNpcCarries) {
    // The third NPC's first choice, 0x7FFFFFFF - 2, is the second NPC's own number.
    REF<PopulaceShape> a = NewNpcShape(CCPoint(100, 100), 5);
    // With the top bit set this becomes 0xFFFFFFFD, the very id that index 2 would give the third
    // NPC.
    REF<PopulaceShape> b = NewNpcShape(CCPoint(200, 100), 0x7FFFFFFDu);
    REF<PopulaceShape> c = NewNpcShape(CCPoint(300, 100), 5);
    roles()->m_vNpcs.emplace_back(a.get(), NewRecord(1).get(), nullptr);
    roles()->m_vNpcs.emplace_back(b.get(), NewRecord(2).get(), nullptr);
    roles()->m_vNpcs.emplace_back(c.get(), NewRecord(3).get(), nullptr);

    EXPECT_TRUE(scene->AfterSerializeXml());

    // The third NPC finds 0xFFFFFFFD taken and goes one lower, to 0xFFFFFFFC. No NPC is dropped
    // and no existing entry is overwritten.
    const std::pair<PopulaceShape*, uint32_t> expected[] = {
        {a.get(), 0x80000005u}, {b.get(), 0xFFFFFFFDu}, {c.get(), 0xFFFFFFFCu}};
    ASSERT_EQ(scene->m_Units.size(), 3u);
    ASSERT_EQ(scene->m_Populaces.size(), 3u);
    for (const auto& e : expected) {
        ASSERT_EQ(scene->m_Populaces.count(e.second), 1u) << std::hex << e.second;
        EXPECT_EQ(scene->m_Populaces[e.second]->GetActionShape(), e.first) << std::hex << e.second;
        EXPECT_EQ(e.first->GetUnit().lock(), scene->m_Units[e.second]) << std::hex << e.second;
    }
    EXPECT_EQ(c->BID, 0xFFFFFFFCu);
}

// A scene created with false still reports success from AfterSerializeXml, but makes no units and
// leaves the list entry where it was.
TEST_F(SceneUnitsTest, AHostWithoutPopulacesKeepsTheFileNpcsAsFigures) {
    REF<SceneWithRole> plain;
    plain.CreateInstance(false);
    // The figure is made on the fixture's own scene; only the list entry goes to the plain one,
    // which is what the test looks at.
    REF<PopulaceShape> shape = NewNpcShape(CCPoint(100, 100), 7);
    ASSERT_TRUE(shape);
    plain->GetLayer(Scene::kRoleLayer)->m_vNpcs.emplace_back(shape.get(), NewRecord(1).get(), nullptr);
    EXPECT_TRUE(plain->AfterSerializeXml());
    EXPECT_TRUE(plain->m_Units.empty());
    EXPECT_EQ(plain->GetLayer(Scene::kRoleLayer)->m_vNpcs.size(), 1u);
}

// The limit applies to each axis separately and includes 128 itself. From (500, 500), the point
// (628, 628) is found though it lies about 181 away in a straight line, while (629, 500) is not,
// as 129 on one axis is enough to rule it out. Hidden NPCs are passed over at any distance.
TEST_F(SceneUnitsTest, NearbyNpcIsTheFirstShownWithin128OnBothAxes) {
    struct Case {
        const char* what;
        CCPoint at;
        bool visible;
        bool found;
    };
    const Case cases[] = {
        {"exactly 128 on both axes", CCPoint(628, 628), true, true},
        {"128 below and left", CCPoint(372, 372), true, true},
        {"hidden", CCPoint(500, 500), false, false},
        {"129 on x", CCPoint(629, 500), true, false},
        {"129 on y", CCPoint(500, 371), true, false},
    };
    for (const Case& c : cases) {
        // Each case reuses id 5, so the previous NPC has to leave both maps first or it could be
        // the one found.
        scene->DeleteAllUnit();
        stl::shared_ptr<QMPopulaceUnit> npc = AddNpc(5, c.at);
        npc->GetActionShape()->set_Visible(c.visible ? 1 : 0);
        const stl::shared_ptr<QMPopulaceUnit> found = scene->FindNearbyPopulaceUnit(CCPoint(500, 500));
        EXPECT_EQ(found == npc, c.found) << c.what;
        // Comparing with npc alone would accept some other unit where nothing should be found;
        // this also demands an empty result.
        EXPECT_EQ(!found, !c.found) << c.what;
    }
}

// Looks only at NPCs whose record has the Guid asked for and takes the closest. From x 100 the
// nearer one is 50 away and the other 400, and the NPC of record 4 standing on the very spot
// doesn't count.
TEST_F(SceneUnitsTest, PopulaceByRecordIsTheNearestOfThatRecord) {
    const stl::shared_ptr<QMPopulaceUnit> far = AddNpc(1, CCPoint(500, 100), 3);
    const stl::shared_ptr<QMPopulaceUnit> near = AddNpc(2, CCPoint(150, 100), 3);
    const stl::shared_ptr<QMPopulaceUnit> other = AddNpc(3, CCPoint(100, 100), 4);
    EXPECT_EQ(scene->FindPopulaceUnit(near->attribute->Guid, 100, 100), near);
    // The only NPC of record 4 is 500 away and still found, so the 128 limit of the nearby search
    // has no part here.
    EXPECT_EQ(scene->FindPopulaceUnit(other->attribute->Guid, 600, 100), other);
    EXPECT_EQ(scene->FindPopulaceUnit(far->attribute->Guid, 600, 100), far);
    // The remaining fields are zero, and no record here has Data1 99, so the search comes back
    // empty.
    _GUID none = _GUID();
    none.Data1 = 99;
    EXPECT_FALSE(scene->FindPopulaceUnit(none, 100, 100));
}

TEST_F(SceneUnitsTest, OtherPlayersShownByCountWithTheirPets) {
    std::vector<stl::shared_ptr<QMUnit>> players;
    for (uint32_t id = 1; id <= 5; ++id) players.push_back(AddPlayer(id, true));
    // Not another player: id 0, and an NPC.
    stl::shared_ptr<QMUnit> noId = AddPlayer(0, false);
    stl::shared_ptr<QMPopulaceUnit> npc = AddNpc(77, CCPoint(300, 300));

    struct Case {
        int n;
        int shown;
        int expectedCount;
    };
    // The cases run one after another on the same players, so each starts from what the last one
    // left. A negative count shows everyone and records 0, and 7 with five players records 5. The
    // closing 2 must hide three players that the case before had shown.
    const Case cases[] = {{2, 2, 2}, {0, 0, 0}, {-1, 5, 0}, {7, 5, 5}, {2, 2, 2}};
    for (const Case& c : cases) {
        scene->set_HideOrShowOtherPlayers(c.n);
        int shown = 0;
        for (const stl::shared_ptr<QMUnit>& p : players) {
            const bool body = p->GetActionShape()->get_Visible();
            // The pet has to follow its owner in every case, or a hidden player would leave a pet
            // standing alone.
            EXPECT_EQ(p->GetPetActionShape()->get_Visible(), body) << "n " << c.n << " unit " << p->unitId;
            if (body) ++shown;
        }
        // Only the total is checked. Which players stay visible is left open.
        EXPECT_EQ(shown, c.shown) << "n " << c.n;
        EXPECT_EQ(scene->m_nShownPlayers, c.expectedCount) << "n " << c.n;
        EXPECT_TRUE(noId->GetActionShape()->get_Visible()) << "n " << c.n;
        EXPECT_TRUE(npc->GetActionShape()->get_Visible()) << "n " << c.n;
    }
    // By now m_nShownPlayers is 2, so the two numbers are not interchangeable: GetPlayerNum
    // doesn't count these test units, though they sit in m_Units and are shown and hidden like
    // players.
    EXPECT_EQ(scene->GetPlayerNum(), 0) << "the recorders are not player units";
}

// Rules are tried from the last to the first, and the first match decides by its Show value. If
// none matches, the figure's own Show flag counts; with no rules at all the NPC is visible. A rule
// that needs missions or a schedule hides the NPC when it is reached and that subject is null.
TEST_F(SceneUnitsTest, RulesDecideVisibilityFromTheLastMatching) {
    const unsigned held = 11, payable = 12, done = 13, battle = 40;
    struct Case {
        const char* what;
        std::vector<PopulaceShowHideRule> rules;
        bool ownShow;
        bool withMissions;
        bool withSchedule;
        bool visible;
    };
    // Classify picks what is tested: 0 always matches, 1 a held mission, 2 a payable one, 3 a
    // completed one, 4 a scheduled battle. The mission or battle number not used by that kind is
    // passed as 0.
    auto rule = [](int classify, unsigned mission, unsigned stage, int show) {
        PopulaceShowHideRule r;
        r.Classify = static_cast<Tessarine::PopulaceHideClassify>(classify);
        r.Mission = mission;
        r.Battle = stage;
        r.Show = static_cast<signed char>(show);
        return r;
    };
    // Take "held but not payable": mission 11 is held with progress 0, so the kind 2 rule doesn't
    // match, its Show of 1 is ignored, and the own flag, false, hides the NPC. In "payable",
    // mission 12 has progress 1, the rule matches and the NPC is shown against its flag.
    const Case cases[] = {
        {"no rules: shown whatever its flag", {}, false, true, true, true},
        {"always, hide", {rule(0, 0, 0, 0)}, true, true, true, false},
        {"the last rule is tried first", {rule(0, 0, 0, 0), rule(0, 0, 0, 1)}, false, true, true, true},
        {"held mission", {rule(1, held, 0, 1)}, false, true, true, true},
        {"mission not held: own flag", {rule(1, 99, 0, 0)}, true, true, true, true},
        {"held but not payable", {rule(2, held, 0, 1)}, false, true, true, false},
        {"payable", {rule(2, payable, 0, 1)}, false, true, true, true},
        {"completed", {rule(3, done, 0, 0)}, true, true, true, false},
        {"battle scheduled", {rule(4, 0, battle, 1)}, false, true, true, true},
        {"battle not scheduled", {rule(4, 0, battle + 1, 0)}, true, true, true, true},
        {"mission rule without missions hides", {rule(0, 0, 0, 1), rule(1, held, 0, 1)}, true, false, true, false},
        {"battle rule without schedule hides", {rule(0, 0, 0, 1), rule(4, 0, battle, 1)}, true, true, false, false},
        {"the last rule matches before a missing subject is reached", {rule(4, 0, battle, 1), rule(0, 0, 0, 0)}, true, true,
         false, false},
    };
    ASSERT_NO_FATAL_FAILURE(UseMissions({{held, 0}, {payable, 1}}, {}));
    // Completed missions are kept as bits. Mission 13 is bit 13 of the first word, so the single
    // word is 0x2000.
    missions->completed.assign(1, 1u << done);
    Tessarine::QMBattleSchedule schedule;
    // Only battle 40 is scheduled, which is why battle + 1 serves as the one that is not.
    ASSERT_TRUE(schedule.SetSchedule(battle, Tessarine::BE_TwoStars));

    for (const Case& c : cases) {
        scene->DeleteAllUnit();
        stl::shared_ptr<QMPopulaceUnit> npc = AddNpc(3, CCPoint(100, 100));
        PopulaceShape* shape = ShapeOf(npc);
        shape->m_vRules = c.rules;
        // The flag goes with the list; both are set by hand because these rules don't come from a
        // scene file.
        shape->m_bHasRules = !c.rules.empty();
        shape->Show = c.ownShow;
        // Starts from the opposite of the expected state, so a call that changed nothing would
        // fail every case.
        shape->set_Visible(c.visible ? 0 : 1);
        scene->FlushBattleVisible(c.withMissions ? missions.get() : nullptr, c.withSchedule ? &schedule : nullptr);
        EXPECT_EQ(shape->get_Visible(), c.visible) << c.what;
    }
}

// At most one of the three markers hangs over an NPC. A payable mission it completes comes first,
// then a mission it offers, then one that is held but not yet payable.
TEST_F(SceneUnitsTest, CompletionMarkerWinsOverOfferAndDoing) {
    const unsigned heldOpen = 21, heldPayable = 22, offered = 30;
    ASSERT_NO_FATAL_FAILURE(UseMissions({{heldOpen, 0}, {heldPayable, 1}}, {offered}));
    struct Case {
        const char* what;
        std::vector<unsigned> complete;
        std::vector<unsigned> accept;
        std::vector<int> markers;
    };
    // The same NPC goes through all cases, so each refresh must also remove the marker left by the
    // one before. The last case follows one that ended with marker 4 and has to end with none.
    // Offer 999 is not in the mission table, so it doesn't count and the held mission shows
    // instead.
    const Case cases[] = {
        {"payable and an offer: completion only", {heldOpen, heldPayable}, {offered}, {3}},
        {"held, not payable, and an offer: the offer", {heldOpen}, {offered}, {2}},
        {"held, not payable: under way", {heldOpen}, {}, {4}},
        {"an unknown offer: under way", {heldOpen}, {999}, {4}},
        {"nothing held nor offered", {77}, {}, {}},
    };
    stl::shared_ptr<QMPopulaceUnit> npc = AddNpc(3, CCPoint(100, 100));
    PopulaceAttribute* record = npc->GetPopulaceAttribute();
    ASSERT_NE(record, nullptr);
    // Markers hang over the name: a bare label stands in for the laid-out one.
    npc->nameContainer = cocos2d::CCNode::create();
    // create() returns an autoreleased node, and the unit stores a bare pointer, so the unit's own
    // reference is taken here. The label below is made with new and starts with one reference
    // already.
    npc->nameContainer->retain();
    npc->GetActionShape()->GetNode()->addChild(npc->nameContainer);
    npc->nameLabel = new Tessarine::CTTFLabel();
    npc->nameContainer->addChild(npc->nameLabel);
    for (const Case& c : cases) {
        record->CompleteMission = c.complete;
        record->AcceptMission = c.accept;
        // A null schedule does no harm here because the figure has no battle rules. The call
        // refreshes the markers along with the visibility.
        scene->FlushBattleVisible(missions.get(), nullptr);
        EXPECT_EQ(Markers(*npc), c.markers) << c.what;
    }
    // No mission subject: the old markers go, none comes.
    scene->AddIndicator(npc, false, nullptr);
    EXPECT_TRUE(Markers(*npc).empty());
}

// A server NPC is made from a packet and a table record. The record supplies the picture and
// action, the packet the id, place, scale and flags.
TEST_F(SceneUnitsTest, ServerNpcsComeFromTheirRecord) {
    table_test_support::StoreTableSwap<PopulaceAttribute> table(
        Tessarine::theAtt.m_PopulaceAttribute,
        std::string("<Table><item ID=\"8\" Guid=\"3E000008-0000-0000-0000-000000000001\" Name=\"npc\" Action=\"") +
            scene_test_support::kFigureFile + "\" ActName=\"跑\"/></Table>");
    Tessarine::NetPacket_LoadPopulace packet(49);
    // The packet's id is used unchanged as the key in both maps, without the top bit that ids of
    // scene file NPCs carry.
    packet.unitId = 41;
    packet.npcId = 9;
    packet.x = 320;
    packet.y = 150;
    packet.scale = 0.5f;
    packet.flags = 0x20;
    const size_t shapesBefore = roles()->m_vShapes.size();
    // Record 9 is not in the table. The call gives an empty unit and must leave neither a map
    // entry nor a stray figure on the layer.
    EXPECT_FALSE(scene->CreatePopulace(packet)) << "an unknown record";
    EXPECT_TRUE(scene->m_Units.empty());
    EXPECT_EQ(roles()->m_vShapes.size(), shapesBefore);

    packet.npcId = 8;
    const stl::shared_ptr<QMPopulaceUnit> npc = scene->CreatePopulace(packet);
    ASSERT_TRUE(npc);
    EXPECT_EQ(scene->m_Units[41], stl::shared_ptr<QMUnit>(npc));
    EXPECT_EQ(scene->m_Populaces[41], npc);
    EXPECT_EQ(npc->unitId, 41u);
    EXPECT_EQ(npc->flags, 0x20u);
    EXPECT_EQ(npc->scene, scene.get());
    PopulaceShape* shape = ShapeOf(npc);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetUnit().lock(), stl::shared_ptr<QMUnit>(npc));
    // Exactly one figure was added, at the end of the layer's list, where later shapes go too.
    ASSERT_EQ(roles()->m_vShapes.size(), shapesBefore + 1);
    EXPECT_EQ(roles()->m_vShapes.back().get(), static_cast<Tessarine::Shape*>(shape));
    EXPECT_FLOAT_EQ(shape->get_Location().x, 320);
    EXPECT_FLOAT_EQ(shape->get_Location().y, 150);
    EXPECT_FLOAT_EQ(shape->get_Scale(), 0.5f);
    EXPECT_STREQ(shape->get_ActName().c_str(), "待机") << "the record's action is missing";

    // The same unit sent again replaces the old figure rather than leaving it behind.
    ASSERT_TRUE(scene->CreatePopulace(packet));
    // Unit id 41 already exists, so both counts stay as they were after the first packet: one
    // unit, and one figure more than before the test.
    EXPECT_EQ(scene->m_Units.size(), 1u);
    EXPECT_EQ(roles()->m_vShapes.size(), shapesBefore + 1);
}

TEST_F(SceneUnitsTest, DeletingTheSelectedUnitClearsTheSelection) {
    stl::shared_ptr<QMPopulaceUnit> a = AddNpc(1, CCPoint(100, 100));
    stl::shared_ptr<QMPopulaceUnit> b = AddNpc(2, CCPoint(300, 100));
    ASSERT_TRUE(scene->set_SelectedUnit(a->GetActionShape()));
    // Forgets the event raised by the selection above, so that only those caused by deletion are
    // left to check.
    heard.clear();

    // An unknown id returns false and raises no event.
    EXPECT_FALSE(scene->DeleteUnit(99));
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(scene->DeleteUnit(2));
    EXPECT_TRUE(heard.empty()) << "another unit leaves the selection alone";
    EXPECT_EQ(scene->get_SelectedUnit(), stl::shared_ptr<QMUnit>(a));
    EXPECT_TRUE(scene->DeleteUnit(1));
    // One event with an empty unit, raised because the deleted unit was the selected one.
    // Listeners learn in this way that they must let go of it.
    EXPECT_EQ(heard, (std::vector<QMUnit*>{nullptr}));
    EXPECT_FALSE(scene->get_SelectedUnit());
    EXPECT_TRUE(scene->m_Units.empty());
    EXPECT_TRUE(scene->m_Populaces.empty());

    // One NPC and one player, so m_Units has two entries and m_Populaces one. Clearing must empty
    // both maps whatever the kind of unit.
    AddNpc(4, CCPoint(100, 100));
    AddPlayer(5, false);
    scene->DeleteAllUnit();
    EXPECT_TRUE(scene->m_Units.empty());
    EXPECT_TRUE(scene->m_Populaces.empty());
}

}  // namespace scenewithroleunits_test
