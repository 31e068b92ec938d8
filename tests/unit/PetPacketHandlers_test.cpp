// The pet packets through the application's receive entry: pet lists of the
// lead hero and of the player on show with their end marker, unknown pets, the
// growth re-roll answer and the star rise with its table, egg record and
// events.

#include "support/GameTestSupport.h"
#include "unit/PetPacketHandlers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "app/Language.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "net/NetDispatch.h"
#include "net/NetStream.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "map/ActionShape.h"
#include "map/SceneWithRole.h"
#include "unit/QMUnit.h"

namespace petpackethandlers_test {

using capturing_app_support::Bytes;
using Tessarine::AppDelegate;
using Tessarine::NetPacket;
using Tessarine::NetPacketSynchPet;
using Tessarine::PetEggAttribute;
using Tessarine::QMHeroUnit;
using Tessarine::QMPetUnit;

// Sends pet packets as frames to the application and compares the hero's pet list, the events it
// raises and the frames sent back. The fixture puts known egg records and an up-star table into
// the global attribute data, records petEvent as PetEv tuples (pet, event number, two arguments)
// and petCountEvent as pairs, and restores the data afterwards. The growth and star tests first
// fill the list through packet 307, so they rest on it working. Pets in events are compared by
// address, so an event must name the very object in the list.
typedef std::tuple<QMPetUnit*, int, int, int> PetEv;

const unsigned short c_HandlerIds[] = {306, 307, 308, 309, 310, 311, 312, 313, 315, 316, 317, 318, 319, 387};
const uint32_t c_KnownPet = 1;  // a record of the fixture's pet table
const uint32_t c_Egg = 90;
// Each maximum of this egg is the largest 32-bit value, so a percentage above 100 no longer fits
// in 32 bits.
const uint32_t c_HugeEgg = 91;

Bytes FrameOf(Tessarine::NetPacket& packet) { return test_support::PacketFrame(packet); }

// Holds the three growths of a pet or the three maxima of an egg, in the order strength,
// intelligence, muscle (Physique in the egg record). The == and << below let EXPECT_EQ compare and
// print them as a whole.
struct Growth {
    uint32_t s, i, m;
};

bool operator==(const Growth& a, const Growth& b) {
    return a.s == b.s && a.i == b.i && a.m == b.m;
}

std::ostream& operator<<(std::ostream& out, const Growth& g) {
    return out << "(" << g.s << ", " << g.i << ", " << g.m << ")";
}

Growth GrowthOf(const QMPetUnit& pet) {
    return Growth{pet.strengthGrowth, pet.intelligenceGrowth, pet.muscleGrowth};
}

// Builds a 307 packet word by word. Word 0 picks the list, 0 for the lead hero and 1 for the
// player on show; word 1 is the pet's record, or 0xFFFFFFFF for the end marker; word 10 names the
// egg whose maxima a star rise looks up.
NetPacketSynchPet ListedPet(uint32_t owner, uint32_t record, uint32_t quality = 0, uint32_t stars = 0,
                            Growth growth = Growth{100, 100, 100}, uint32_t egg = c_Egg) {
    NetPacketSynchPet packet(307);
    packet.w[0] = owner;
    packet.w[1] = record;
    packet.w[2] = 0;
    packet.w[3] = 1;
    packet.w[4] = quality;
    packet.w[5] = stars;
    packet.w[6] = growth.s;
    packet.w[7] = growth.i;
    packet.w[8] = growth.m;
    packet.w[9] = 0;
    packet.w[10] = egg;
    for (int& d : packet.d) d = -1;
    return packet;
}

class ShownPlayerHooks : public Tessarine::AppSceneHooks {
public:
    Tessarine::CMainGameLayer* getMainGameLayer(cocos2d::CCScene*) override { return Layer(); }
    stl::shared_ptr<QMHeroUnit> getShownPlayerHero(Tessarine::CMainGameLayer*) override { return shown; }
    // The layer is just the address of an int, enough for comparing pointers and testing for null.
    // Nothing may read through it, since no CMainGameLayer lives there.
    Tessarine::CMainGameLayer* Layer() { return reinterpret_cast<Tessarine::CMainGameLayer*>(&layerStandIn); }

    int layerStandIn = 0;
    stl::shared_ptr<QMHeroUnit> shown;
};

// A lead hero without pets, the pet handlers registered, two egg records and
// an up-star table of two rows: row 0 gives 100 + 10k percent at star k, row
// 1 200 percent at every star.
class PetHandlers : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("unit_pet_handlers"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        Tessarine::RegisterPetPacketHandlers();

        // Copied before the change because theAtt is global; a table left behind by one test would
        // alter the results of later ones.
        savedUpStar = Tessarine::theAtt.petUpStarTables;
        Tessarine::theAtt.petUpStarTables.clear();
        Tessarine::PetUpStarTable row;
        for (int k = 0; k < Tessarine::PetUpStarTable::kPairs; ++k) row.first[k] = 100 + 10 * k;
        Tessarine::theAtt.petUpStarTables.push_back(row);
        // push_back stored a copy, so refilling row leaves the first table entry as it was.
        for (int k = 0; k < Tessarine::PetUpStarTable::kPairs; ++k) row.first[k] = 200;
        Tessarine::theAtt.petUpStarTables.push_back(row);

        // Has to come before AddEgg, or the two test eggs would end up in the saved list and
        // survive TearDown.
        savedEggs = Eggs().records;
        AddEgg(c_Egg, Growth{1000, 500, 2000});
        AddEgg(c_HugeEgg, Growth{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});

        hero = PreparedHero();
        ASSERT_TRUE(hero);
        hero->attribute->Level = 30;
        App()->setLeadHero(hero);
        // The listeners hold plain pointers to the fixture's vectors, which must therefore outlive
        // the hero's last event. They do, as members are destroyed after TearDown, where the
        // fixture lets go of the hero.
        std::vector<PetEv>* into = &events;
        hero->petEvent += [into](const stl::shared_ptr<QMPetUnit>& pet, Tessarine::PetEvent event, int a, int b) {
            into->push_back(PetEv(pet.get(), static_cast<int>(event), a, b));
        };
        std::vector<std::pair<int, int>>* countInto = &counts;
        hero->petCountEvent += [countInto](Tessarine::PetEvent event, int n) {
            countInto->push_back(std::make_pair(static_cast<int>(event), n));
        };
        TakeFrames();
    }

    // The lead hero, the fixture's own reference and the shown hero are let go before the
    // application stops. The tables are restored after that, and HeroFixture, which was set up
    // first, is torn down last.
    void TearDown() override {
        for (unsigned short id : c_HandlerIds) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero.reset();
        hooks.shown.reset();
        ReleaseApp();
        Stop();
        AppDelegate::setSceneHooks(nullptr);
        Eggs().records = savedEggs;
        Tessarine::theAtt.petUpStarTables = savedUpStar;
        HeroFixture::TearDown();
    }

    static Tessarine::_AttributeList<PetEggAttribute>& Eggs() {
        return Tessarine::AttributeContent::__LoadAttributeList__<PetEggAttribute>("db/PetEggAttribute.xml");
    }

    // Inserts before the first record whose ID is not smaller, which keeps an ascending list
    // ascending: with IDs 1, 50 and 100, ID 90 goes to position 2. If the ID is already present,
    // the new record lands in front of the old one.
    static void AddEgg(uint32_t id, Growth max) {
        REF<PetEggAttribute> egg;
        egg.CreateInstance();
        egg->ID = id;
        egg->StrengthAptMaxValue = max.s;
        egg->IntelligenceAptMaxValue = max.i;
        egg->PhysiqueAptMaxValue = max.m;
        std::vector<REF<PetEggAttribute>>& rows = Eggs().records;
        size_t at = 0;
        while (at < rows.size() && rows[at]->ID < id) ++at;
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), egg);
    }

    void Receive(NetPacket& packet) { CapturingApp::Receive(FrameOf(packet)); }

    // The hooks must be installed before the switch, since the application gets its main game
    // layer from them. Frames sent during the switch are discarded so that later checks start from
    // nothing.
    void EnterMainScene() {
        AppDelegate::setSceneHooks(&hooks);
        Tessarine::NetPacket_EnterScene packet(44);
        packet.sceneName = "town1";
        App()->SwitchTo_GameMainScene(packet, false);
        ASSERT_EQ(App()->getMainGameLayer(), hooks.Layer());
        TakeFrames();
    }

    // Two pets of the lead hero through 307: the one that rises, the one
    // consumed.
    void AddPair(uint32_t quality, uint32_t stars, Growth rising, Growth fed, uint32_t egg = c_Egg) {
        NetPacketSynchPet first = ListedPet(0, c_KnownPet, quality, stars, rising, egg);
        NetPacketSynchPet second = ListedPet(0, c_KnownPet, quality, stars, fed, egg);
        Receive(first);
        Receive(second);
        // Both pets are appended, so a caller that runs this more than once has to clear
        // hero->pets first. The events of their joining are dropped next, leaving just those of
        // the packet under test.
        ASSERT_EQ(hero->pets.size(), 2u);
        events.clear();
        counts.clear();
    }

    // Both numbers are places in the hero's list counted from 1: UpStar(1, 2) raises pets[0] and
    // consumes pets[1], and 0 matches no pet.
    void UpStar(int rising, int fed) {
        Tessarine::NetPacket_IntInt packet(319);
        packet.n1 = rising;
        packet.n2 = fed;
        Receive(packet);
    }

    ShownPlayerHooks hooks;
    stl::shared_ptr<QMHeroUnit> hero;
    std::vector<PetEv> events;
    std::vector<std::pair<int, int>> counts;
    std::vector<REF<PetEggAttribute>> savedEggs;
    std::vector<Tessarine::PetUpStarTable> savedUpStar;
};

TEST_F(PetHandlers, RegistrationCoversEveryPetId) {
    for (unsigned short id : c_HandlerIds) EXPECT_NE(Tessarine::NetDispatch::GetGamePacketHandler(id), nullptr) << id;
}

TEST_F(PetHandlers, PetListsAndTheirEndMarker) {
    stl::shared_ptr<QMHeroUnit> shown = PreparedHero();
    ASSERT_TRUE(shown);
    shown->attribute->Name = "Other";
    // The shown hero is reachable through the hooks, which are not installed until the first case
    // with a layer. Before that, packets for owner 1 have no list to go to and must leave both
    // heroes unchanged.
    hooks.shown = shown;
    // The request expected after the shown player's end marker; it carries that player's name, so
    // it has to match the Name set above.
    Tessarine::NetPacket_StringString skills(56);
    skills.str1 = "Other";
    skills.str2 = "Skill";

    struct Case {
        const char* what;
        bool layer;
        uint32_t owner;
        uint32_t record;
        size_t leadPets;
        size_t shownPets;
        std::vector<Bytes> sent;
    };
    const uint32_t end = 0xFFFFFFFFu;
    // Cases without the main game layer come first: it stays once made.
    const Case cases[] = {
        {"the lead hero's pet", false, 0, c_KnownPet, 1, 0, {}},
        {"the lead hero's end marker", false, 0, end, 1, 0, {}},
        {"the shown player's pet, no main game layer", false, 1, c_KnownPet, 1, 0, {}},
        {"the shown player's end marker, no main game layer", false, 1, end, 1, 0, {}},
        {"the shown player's pet", true, 1, c_KnownPet, 1, 1, {}},
        {"the shown player's end marker asks for its skills", true, 1, end, 1, 1, {FrameOf(skills)}},
        {"an end marker of owner 2 sends nothing", true, 2, end, 1, 1, {}},
        {"the lead hero's end marker with the layer", true, 0, end, 1, 1, {}},
    };
    // The cases build on each other: the sizes are running totals, so the lead hero's one pet from
    // the first case is still counted in the last.
    for (const Case& c : cases) {
        if (c.layer && !App()->getMainGameLayer()) {
            ASSERT_NO_FATAL_FAILURE(EnterMainScene());
        }
        NetPacketSynchPet packet = ListedPet(c.owner, c.record);
        Receive(packet);
        EXPECT_EQ(hero->pets.size(), c.leadPets) << c.what;
        EXPECT_EQ(shown->pets.size(), c.shownPets) << c.what;
        EXPECT_EQ(TakeFrames(), c.sent) << c.what;
    }
}

TEST_F(PetHandlers, AnUnknownPetJoinsUnderTheUnknownName) {
    // Neither 9999 nor 9998 is expected to have a pet record, yet both pets must join. The
    // expected name goes through the translation too, so the comparison does not depend on the
    // language loaded.
    const std::string unknown = __language_translate_utf8("未知伙伴");
    Tessarine::NetPacket_AddPet added(306);
    added.petRecordId = 9999;
    // Set to 4 to show that it is not taken over: the pet must end up with 0 stars, while the
    // quality of 2 is kept.
    added.star = 4;
    added.quality = 2;
    Receive(added);
    NetPacketSynchPet listed = ListedPet(0, 9998);
    Receive(listed);
    ASSERT_EQ(hero->pets.size(), 2u);
    for (const stl::shared_ptr<QMPetUnit>& pet : hero->pets) {
        ASSERT_TRUE(pet->petAttribute);
        EXPECT_EQ(std::string(pet->petAttribute->Name.c_str()), unknown);
    }
    // A new pet starts without stars; the added one is announced.
    EXPECT_EQ(hero->pets[0]->stars, 0u);
    EXPECT_EQ(hero->pets[0]->quality, 2u);
    ASSERT_FALSE(events.empty());
    // Only the first event is compared, which leaves open whether the listed pet raises events as
    // well.
    EXPECT_EQ(events.front(), PetEv(hero->pets[0].get(), 0, 0, 0));
}

TEST_F(PetHandlers, AGrowthResetIsStoredAndAnnounced) {
    AddPair(0, 0, Growth{100, 100, 100}, Growth{1, 1, 1});
    Tessarine::NetPacket_PetResetAtt reset(312);
    // Counted from 1, so 2 means pets[1]. The stored sum has to follow the new growths: 321 + 7 +
    // 0 = 328.
    reset.petIndex = 2;
    reset.strengthGrowth = 321;
    reset.intelligenceGrowth = 7;
    reset.muscleGrowth = 0;
    Receive(reset);
    EXPECT_EQ(GrowthOf(*hero->pets[1]), (Growth{321, 7, 0}));
    EXPECT_EQ(hero->pets[1]->growthSum, 328u);
    EXPECT_EQ(events, (std::vector<PetEv>{PetEv(hero->pets[1].get(), 5, 0, 0)}));

    events.clear();
    // One past the two pets in the list, so the packet must be ignored without an event.
    reset.petIndex = 3;
    Receive(reset);
    EXPECT_TRUE(events.empty());
}

// Each growth becomes the highest of three: the rising pet's, the consumed pet's, and the egg's
// maximum times the new star's percentage. In the second case strength stays 5000 over 1100,
// intelligence takes the consumed pet's 9000 over 550, and muscle gets 2000 * 110 / 100 = 2200.
// Rising from star 3 uses star 4's 140 percent, and quality 7 falls back to the last row's 200
// percent. Rising from star 5 gives 150 percent, the value of the row's last pair.
TEST_F(PetHandlers, AStarRiseNeverLowersAGrowth) {
    struct Case {
        const char* what;
        uint32_t quality;
        uint32_t stars;
        Growth rising;
        Growth fed;
        uint32_t egg;
        Growth expected;
    };
    // Egg 90 allows (1000, 500, 2000); row 0 at star 1 is 110 percent.
    const Case cases[] = {
        {"the egg's share", 0, 0, {100, 100, 100}, {50, 50, 50}, c_Egg, {1100, 550, 2200}},
        {"either pet's higher value stays", 0, 0, {5000, 100, 100}, {100, 9000, 100}, c_Egg, {5000, 9000, 2200}},
        {"the next star's percentage", 0, 3, {0, 0, 0}, {0, 0, 0}, c_Egg, {1400, 700, 2800}},
        {"a quality past the table takes its last row", 7, 2, {0, 0, 0}, {0, 0, 0}, c_Egg, {2000, 1000, 4000}},
        {"a growth beyond 32 bits saturates", 1, 0, {0, 0, 0}, {0, 0, 0}, c_HugeEgg,
         {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"stars past the row's pairs take its last pair", 0, 5, {0, 0, 0}, {0, 0, 0}, c_Egg, {1500, 750, 3000}},
    };
    for (const Case& c : cases) {
        hero->pets.clear();
        AddPair(c.quality, c.stars, c.rising, c.fed, c.egg);
        // Taken before the packet, so the test can tell that the surviving pet is the same object
        // raised in place and not a new one.
        QMPetUnit* rising = hero->pets[0].get();
        UpStar(1, 2);
        ASSERT_EQ(hero->pets.size(), 1u) << c.what;
        EXPECT_EQ(hero->pets[0].get(), rising) << c.what;
        EXPECT_EQ(rising->stars, c.stars + 1) << c.what;
        EXPECT_EQ(GrowthOf(*rising), c.expected) << c.what;
        EXPECT_EQ(counts, (std::vector<std::pair<int, int>>{{2, 1}})) << c.what;
        EXPECT_EQ(events, (std::vector<PetEv>{PetEv(rising, 9, 0, 0)})) << c.what;
    }
}

TEST_F(PetHandlers, AStarRiseWithoutWhatItNeedsChangesNothing) {
    struct Case {
        const char* what;
        bool emptyTable;
        uint32_t egg;
        int rising;
        int fed;
    };
    // Each case takes away one thing a rise needs. The pets start at star 1 with growths far below
    // the egg's share at star 2 (1200, 600, 2400), so even a partly applied rise would show in the
    // checks.
    const Case cases[] = {
        {"an empty up-star table", true, c_Egg, 1, 2},
        {"no egg record", false, 12345, 1, 2},
        {"no consumed pet", false, c_Egg, 1, 3},
        {"no rising pet", false, c_Egg, 0, 2},
        {"a pet consuming itself", false, c_Egg, 1, 1},
    };
    const std::vector<Tessarine::PetUpStarTable> table = Tessarine::theAtt.petUpStarTables;
    for (const Case& c : cases) {
        hero->pets.clear();
        // Put back for each case: the first one empties the table, and the others need it filled
        // so that their own lack is what stops the rise.
        Tessarine::theAtt.petUpStarTables = table;
        if (c.emptyTable) Tessarine::theAtt.petUpStarTables.clear();
        AddPair(0, 1, Growth{1, 2, 3}, Growth{4, 5, 6}, c.egg);
        UpStar(c.rising, c.fed);
        ASSERT_EQ(hero->pets.size(), 2u) << c.what;
        EXPECT_EQ(hero->pets[0]->stars, 1u) << c.what;
        EXPECT_EQ(GrowthOf(*hero->pets[0]), (Growth{1, 2, 3})) << c.what;
        EXPECT_TRUE(events.empty()) << c.what;
        EXPECT_TRUE(counts.empty()) << c.what;
    }
}

}  // namespace petpackethandlers_test

namespace petpackethandlers_test {

// 311 gives a unit of the scene the pet that walks beside it.
TEST_F(PetHandlers, AnotherPlayersPetJoinsItsFigure) {
    Tessarine::_AttributeList<Tessarine::PetAttribute>& pets =
        Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::PetAttribute>("db/PetAttribute.xml");
    const std::vector<REF<Tessarine::PetAttribute>> savedPets = pets.records;
    REF<Tessarine::PetAttribute> record;
    record.CreateInstance();
    // The last case uses this ID plus one as the unknown pet, so the loaded table must hold
    // neither of the two.
    record->ID = 0x7FFF0001u;
    record->Action = "scene/actor/actor.xml";
    record->Scale = 100;
    pets.records.push_back(record);

    REF<Tessarine::SceneWithRole> scene;
    scene.CreateInstance(false);
    // A plain pointer to the scene that the local REF keeps alive, which is why it is set back to
    // null before the test ends.
    hero->scene = scene.get();
    const stl::shared_ptr<Tessarine::QMUnit> other = stl::shared_ptr<Tessarine::QMUnit>::make();
    REF<Tessarine::ActionShape> body;
    // Figure and unit are linked both ways, by SetActionShape and SetUnit. The pet's figure is
    // later asked for through the unit and has to lead back to it as its owner.
    body.CreateInstance();
    body->set_SpriteFile("scene/actor/actor.xml", false);
    other->SetActionShape(body.get());
    body->SetUnit(other);
    scene->m_Units[77] = other;

    struct Case {
        unsigned unitId;
        unsigned petId;
        bool shown;
    };
    // The order matters: each case in which a pet must vanish follows one that showed it. The
    // first names a unit missing from m_Units and must leave unit 77 without a pet.
    const Case cases[] = {
        {78, record->ID, false},  // a unit the scene lacks
        {77, record->ID, true},
        {77, 0, false},  // no pet: the old one leaves
        {77, record->ID, true},
        {77, record->ID + 1, false},  // a pet the table lacks
    };
    for (const Case& c : cases) {
        Tessarine::NetPacket_SynchPlayerPet packet(311);
        packet.unitId = c.unitId;
        packet.petRecordId = c.petId;
        packet.labelValue = 0;
        Receive(packet);
        Tessarine::ActionShape* pet = other->GetPetActionShape();
        EXPECT_EQ(pet != nullptr, c.shown) << c.unitId << " " << c.petId;
        if (!pet) continue;
        EXPECT_TRUE(pet->GetNode());
        EXPECT_EQ(pet->GetPetOwner().lock(), other);
    }

    other->ClearShow();
    hero->scene = nullptr;
    scene->m_Units.clear();
    pets.records = savedPets;
}

}  // namespace petpackethandlers_test
