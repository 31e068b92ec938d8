// The fashion record of a profession and kind in a table of twelve records,
// its fallback, and the forge and fashion packets through the application's
// receive entry.

#include "support/GameTestSupport.h"
#include "unit/FashionPacketHandlers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "map/SceneWithRole.h"
#include "net/NetDispatch.h"
#include "net/NetStream.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMUnit.h"

namespace fashionpackethandlers_test {

using capturing_app_support::Bytes;
using Tessarine::AppDelegate;
using Tessarine::FashionAttribute;
using Tessarine::NetPacket;
using Tessarine::QMHeroUnit;

// The ids whose handlers TearDown sets back to null. They match the packets the tests send: 78,
// 367 and 368. A test for a further packet of this group needs its id added here, or its handler
// stays registered after the fixture is gone.
const unsigned short c_HandlerIds[] = {78, 367, 368};

Bytes FrameOf(Tessarine::NetPacket& packet) { return test_support::PacketFrame(packet); }

// Twelve records: ids 1-10, 12 and 13 (11 is missing, so 13 lies past the
// record count and is never looked at).
//
//   id  profession kind
//    1      1        0
//    2      1        1
//    3      2        1
//    4      1        2
//    5      2        2
//    6      1        3
//    7      1        1
//    8      2        3
//    9      1        4
//   10      2        4
//   12      3        5
//   13      2        7
struct Row {
    uint32_t id;
    uint32_t profession;
    uint32_t kind;
};
// Position and id part ways at the end: id 12 sits at index 10 and id 13 at index 11. A search by
// position would reach record 13, a search by the ids 1 to 12 does not, and the tests expect the
// latter.
const Row c_Rows[] = {{1, 1, 0}, {2, 1, 1}, {3, 2, 1},  {4, 1, 2},  {5, 2, 2},  {6, 1, 3},
                      {7, 1, 1}, {8, 2, 3}, {9, 1, 4}, {10, 2, 4}, {12, 3, 5}, {13, 2, 7}};

class Fashion : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    // The table is swapped last, after the base fixture and the application are up, so the rows
    // stand exactly as the test wants them when its first packet arrives.
    void SetUp() override {
        HeroFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("unit_fashion"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        Tessarine::RegisterFashionPacketHandlers();
        // Taken before SetRows clears the list. The copied references keep the loaded records
        // alive until TearDown puts them back.
        savedRecords = Table().records;
        SetRows(std::vector<Row>(std::begin(c_Rows), std::end(c_Rows)));
        // Lines logged during the start would otherwise count as the test's own in LogHas.
        table_test_support::ClearLog();
    }

    // Undoes SetUp from the outside in: handlers first, then the hero's ties to scene and
    // application, then the application itself, and the table before the base fixture ends.
    void TearDown() override {
        for (unsigned short id : c_HandlerIds) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        // The hero holds the scene as a plain pointer to an object local to a test, so it is cut
        // before the hero is torn down.
        if (hero) hero->scene = nullptr;
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero.reset();
        ReleaseApp();
        Stop();
        AppDelegate::setSceneHooks(nullptr);
        Table().records = savedRecords;
        HeroFixture::TearDown();
    }

    // Hands out the list itself, not a copy, which is why replacing its records changes what
    // FindFashionRecord sees.
    static Tessarine::_AttributeList<FashionAttribute>& Table() {
        return Tessarine::AttributeContent::__LoadAttributeList__<FashionAttribute>("db/FashionAttribute.xml");
    }

    static std::string ActFileOf(uint32_t id) { return "act/fashion" + std::to_string(id) + ".xml"; }

    // Replaces the whole table; an empty vector leaves it empty. The action file is derived from
    // the id, so a unit's action path tells which record was applied: record 7 gives
    // act/fashion7.xml.
    static void SetRows(const std::vector<Row>& rows) {
        Table().records.clear();
        for (const Row& r : rows) {
            REF<FashionAttribute> record;
            record.CreateInstance();
            record->ID = r.id;
            record->Profession = static_cast<Tessarine::ProfessionClassify>(r.profession);
            record->Fashion = static_cast<Tessarine::FashionClassify>(r.kind);
            record->ActFile = ActFileOf(r.id).c_str();
            Table().records.push_back(record);
        }
    }

    // Folds "no record" into 0, which is unambiguous because no row here has id 0.
    static uint32_t Picked(uint32_t profession, uint32_t kind, bool fallback) {
        const FashionAttribute* record = Tessarine::FindFashionRecord(profession, kind, fallback);
        return record ? record->ID : 0;
    }

    // A fatal assertion leaves this helper and not its caller, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void LeadHero() {
        hero = PreparedHero();
        ASSERT_TRUE(hero);
        App()->setLeadHero(hero);
    }

    void Receive(NetPacket& packet) { CapturingApp::Receive(FrameOf(packet)); }

    class LayerHooks : public Tessarine::AppSceneHooks {
    public:
        Tessarine::CMainGameLayer* getMainGameLayer(cocos2d::CCScene*) override { return Layer(); }
        // The address of an int stands for the layer. It may be compared and passed on, but not
        // read through.
        Tessarine::CMainGameLayer* Layer() { return reinterpret_cast<Tessarine::CMainGameLayer*>(&standIn); }
        int standIn = 0;
    };

    // The hooks must be in place before the switch, because the layer is obtained through them.
    // The frames sent by the switch are dropped, so a later TakeFrames shows the test's own
    // traffic.
    void EnterMainScene() {
        AppDelegate::setSceneHooks(&hooks);
        Tessarine::NetPacket_EnterScene packet(44);
        packet.sceneName = "town1";
        App()->SwitchTo_GameMainScene(packet, false);
        ASSERT_EQ(App()->getMainGameLayer(), hooks.Layer());
        TakeFrames();
    }

    LayerHooks hooks;
    stl::shared_ptr<QMHeroUnit> hero;
    std::vector<REF<FashionAttribute>> savedRecords;
};

TEST_F(Fashion, TheLastMatchUpToTheRecordCountIsPicked) {
    struct Case {
        const char* what;
        uint32_t profession;
        uint32_t kind;
        uint32_t withoutFallback;
        uint32_t withFallback;
    };
    // Two numbers decide each row. Profession 1, kind 1 matches ids 2 and 7, and 7 wins. Id 12
    // equals the record count and still counts, while profession 2, kind 7 exists as id 13 alone
    // and so ends like a missing record: 0, or record 1 with the fallback.
    const Case cases[] = {
        {"record 12 is the only match", 3, 5, 12, 12},
        {"two matches: the higher id", 1, 1, 7, 7},
        {"one match early in the table", 2, 1, 3, 3},
        {"a match past the record count is not looked at", 2, 7, 0, 1},
        {"no match", 2, 9, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Picked(c.profession, c.kind, false), c.withoutFallback) << c.what;
        EXPECT_EQ(Picked(c.profession, c.kind, true), c.withFallback) << c.what;
    }
}

TEST_F(Fashion, TheFallbackIsLoggedAndNeedsRecordOne) {
    // Runs before the call with the fallback, since the log is not cleared in between and the line
    // must be shown to come from the fallback.
    EXPECT_EQ(Picked(2, 9, false), 0u);
    EXPECT_FALSE(table_test_support::LogHas("时装不对"));
    EXPECT_EQ(Picked(2, 9, true), 1u);
    EXPECT_TRUE(table_test_support::LogHas("load battle player err 时装不对 profession 2, fashion 9"));

    // Without a record 1 the fallback has nothing to give, although the table holds two records.
    SetRows({{2, 1, 1}, {3, 2, 1}});
    EXPECT_EQ(Picked(2, 9, true), 0u);
    SetRows({});
    // Profession 1, kind 0 is record 1's own pair in the full table; with no rows even that yields
    // nothing.
    EXPECT_EQ(Picked(1, 0, true), 0u);
}

TEST_F(Fashion, ForgeResultsNeedTheMainGameLayerAndOnlyZeroAndOneShow) {
    ASSERT_NO_FATAL_FAILURE(LeadHero());
    struct Case {
        const char* what;
        bool layer;
        int result;
        std::string toast;
    };
    const Case cases[] = {
        {"a failure without the main game layer", false, 1, ""},
        {"a failure", true, 1, "强化失败"},
        {"a success", true, 0, ""},
        {"result 2", true, 2, ""},
        {"result -1", true, -1, ""},
    };
    for (const Case& c : cases) {
        // The layer stays once it is made, so the case without it has to come first in the table.
        if (c.layer && !App()->getMainGameLayer()) {
            ASSERT_NO_FATAL_FAILURE(EnterMainScene());
        }
        TakeToast();
        Tessarine::NetPacket_IntString packet(78);
        packet.n1 = c.result;
        // The packet's text must not turn up: the expected failure toast is a fixed string.
        packet.str1 = "unused";
        Receive(packet);
        EXPECT_EQ(TakeToast(), c.toast) << c.what;
        EXPECT_TRUE(TakeFrames().empty()) << c.what;
    }
}

TEST_F(Fashion, TheHeroWearsItsNewFashion) {
    ASSERT_NO_FATAL_FAILURE(LeadHero());
    const uint32_t profession = static_cast<uint32_t>(hero->attribute->Profession);
    // The expected records hold for profession 1 only; for kind 3, profession 2 would pick record
    // 8 instead of 6.
    ASSERT_EQ(profession, 1u);
    struct Case {
        const char* what;
        int kind;
        uint32_t record;
    };
    const Case cases[] = {
        {"two matches", 1, 7},
        {"one match", 3, 6},
        {"no match falls back to record 1", 9, 1},
    };
    for (const Case& c : cases) {
        Tessarine::NetPacket_IntInt packet(367);
        packet.n1 = c.kind;
        packet.n2 = 40;
        Receive(packet);
        // The kind is kept as received even when no record matches: kind 9 stays 9 while the
        // action file comes from record 1.
        EXPECT_EQ(hero->fashionClassify, static_cast<uint32_t>(c.kind)) << c.what;
        EXPECT_EQ(std::string(hero->attribute->Action.c_str()), ActFileOf(c.record)) << c.what;
    }
}

TEST_F(Fashion, AnotherPlayerInTheScene) {
    ASSERT_NO_FATAL_FAILURE(LeadHero());
    REF<Tessarine::SceneWithRole> scene;
    scene.CreateInstance(false);
    // A plain pointer; the local reference owns the scene, so the link is cut below before that
    // reference goes out of scope.
    hero->scene = scene.get();
    const stl::shared_ptr<Tessarine::QMUnit> other = stl::shared_ptr<Tessarine::QMUnit>::make();
    other->attribute.CreateInstance();
    other->attribute->Profession = static_cast<Tessarine::ProfessionClassify>(2);
    other->attribute->Action = "act/own.xml";
    scene->m_Units[77] = other;

    Tessarine::NetPacket_SynchPlayerFashion packet(368);
    packet.unitId = 78;
    packet.fashionKind = 2;
    packet.vipLevel = 0;
    Receive(packet);
    EXPECT_EQ(std::string(other->attribute->Action.c_str()), "act/own.xml") << "a unit the scene lacks";

    packet.unitId = 77;
    Receive(packet);
    // The profession is taken from the unit and not from the lead hero: 2 with kind 2 gives record
    // 5, where the hero's profession 1 would give record 4.
    EXPECT_EQ(std::string(other->attribute->Action.c_str()), ActFileOf(5));

    hero->scene = nullptr;
    scene->m_Units.clear();
}

}  // namespace fashionpackethandlers_test
