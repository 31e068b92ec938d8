// The scene's unit packets and the player-on-show chain through the
// application's receive entry: pages, deletion and creation through the
// scene hooks, guild names, walks and placements, buddies and items.

#include "support/GameTestSupport.h"
#include "unit/ScenePacketHandlers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "app/ServicesTestApp.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCScene.h"
#include "map/ActionShape.h"
#include "map/SceneWithRole.h"
#include "net/NetDispatch.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPlayerUnit.h"
#include "unit/QMPopulaceUnit.h"
#include "unit/QMUnit.h"

namespace scenepackethandlers_test {

using capturing_app_support::Bytes;
using Tessarine::AppDelegate;
using Tessarine::NetPacket;
using Tessarine::QMHeroUnit;
using Tessarine::QMPlayerUnit;
using Tessarine::SceneWithRole;
using Tessarine::ShownPlayer;

// TearDown sets each of these ids back to a null handler. The setter is called on NetDispatch
// itself and not on the fixture, so an id that gets registered but is left out here would keep its
// handler after the test has ended.
const unsigned short c_HandlerIds[] = {46, 47, 48, 49, 50, 52, 53, 54, 107, 108, 117, 236};

Bytes IntFrame(unsigned short id, int value) { return test_support::IntPacketFrame(id, value); }
Bytes IntStringFrame(unsigned short id, int value, const char* text) {
    Tessarine::NetPacket_IntString packet(id);
    packet.n1 = value;
    packet.str1 = text;
    return test_support::PacketFrame(packet);
}

// The main scene's side as the tests see it: the layer keeps the player on
// show; deletions and creations are written down.
class SceneHooks : public Tessarine::AppSceneHooks {
public:
    Tessarine::CMainGameLayer* getMainGameLayer(cocos2d::CCScene*) override { return Layer(); }
    // The address of an int serves as the layer, so the pointer is good for comparing and passing
    // on, but must never be dereferenced. Code under test that reached into the layer directly
    // would read past the int.
    Tessarine::CMainGameLayer* Layer() { return reinterpret_cast<Tessarine::CMainGameLayer*>(&standIn); }
    // Answers only for the pointer that Layer() gives out. A handler that passes another layer
    // gets null and leaves the shown player empty, which the buddy and item checks would then
    // notice.
    ShownPlayer* getShownPlayer(Tessarine::CMainGameLayer* layer) override {
        return layer == Layer() ? &shown : nullptr;
    }
    // Each call becomes one string with its key argument, so a single comparison of the vector
    // checks which hooks ran, in what order and with what values.
    void deletePlayer(cocos2d::CCScene*, unsigned int id) override { calls.push_back("delete " + std::to_string(id)); }
    bool createPopulace(cocos2d::CCScene*, Tessarine::NetPacket_LoadPopulace& packet) override {
        calls.push_back("populace " + std::to_string(packet.unitId));
        return true;
    }
    bool createPlayer(cocos2d::CCScene*, Tessarine::NetPacket_LoadPlayer& packet) override {
        calls.push_back(std::string("player ") + packet.roleName.c_str());
        return true;
    }
    int standIn = 0;
    ShownPlayer shown;
    std::vector<std::string> calls;
};

// Runs a started application with a lead hero standing in an otherwise empty town. Tests feed it
// frames and compare what TakeFrames returns, which is what the client sent since the last take.
class ScenePackets : public hero_test_support::HeroFixture, protected services_test_app::ServicesCapture {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        // A fatal failure inside Start returns only from Start. The wrapper makes SetUp stop as
        // well, before it uses an application that isn't there.
        ASSERT_NO_FATAL_FAILURE(Start("unit_scene_packets"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        // runWithScene only queues the scene; one turn of the main loop makes it the running
        // scene.
        director->mainLoop();
        Tessarine::RegisterScenePacketHandlers();
        hero = PreparedHero();
        ASSERT_TRUE(hero);
        App()->setLeadHero(hero);
        town.CreateInstance(false);
        // The handlers find their units by way of the lead hero's scene, so the hero must be tied
        // to the town before a packet that names a unit arrives.
        hero->scene = town.get();
    }

    // GoogleTest also calls this when SetUp stops at a failed assertion, which is why town, hero
    // and application are tested first. If Start fails, for example, hero and town are still
    // empty.
    void TearDown() override {
        for (unsigned short id : c_HandlerIds) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        if (town) town->DeleteAllUnit();
        if (hero) hero->scene = nullptr;
        hooks.shown.Clear();
        if (App()) {
            // The walk test passes the address of a plain int as the battle scene. Clearing it
            // before ReleaseApp keeps that address out of the application's own teardown.
            App()->setBattleScene(nullptr);
            App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        }
        hero.reset();
        town = nullptr;
        ReleaseApp();
        Stop();
        // The hooks are a member of this fixture, while the application class keeps a plain
        // pointer to them. It has to be reset before the fixture is destroyed.
        AppDelegate::setSceneHooks(nullptr);
        HeroFixture::TearDown();
    }

    // The hooks go in before the switch because the main game layer comes from them. The fatal
    // assertions leave only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void EnterMainScene() {
        AppDelegate::setSceneHooks(&hooks);
        Tessarine::NetPacket_EnterScene packet(44);
        packet.sceneName = "town1";
        App()->SwitchTo_GameMainScene(packet, false);
        ASSERT_EQ(App()->getMainGameLayer(), hooks.Layer());
        ASSERT_NE(App()->getMainScene(), nullptr);
        // Drops whatever entering the scene sent, so that later comparisons see only the replies
        // to the test's own packets.
        TakeFrames();
    }

    // Encodes the packet first, so the handler gets it through the real decoding. This overload
    // hides the one that takes bytes, hence the tests write CapturingApp::Receive for ready-made
    // frames.
    void Receive(NetPacket& packet) { CapturingApp::Receive(test_support::PacketFrame(packet)); }

    // A player unit standing in the hero's town at (100, 100).
    stl::shared_ptr<QMPlayerUnit> AddPlayer(uint32_t id) {
        // The check below is an EXPECT because a fatal assertion can't be used in a function that
        // returns a value.
        stl::shared_ptr<QMPlayerUnit> player = QMPlayerUnit::make();
        EXPECT_TRUE(player->Initialize(id, "other", 1, 10));
        REF<Tessarine::ActionShape> figure;
        figure.CreateInstance();
        figure->set_Location(cocos2d::CCPoint(100, 100), 0);
        player->SetActionShape(figure.get());
        // The map key is the id that packets carry; without this entry the unit would count as
        // unknown and be asked for with packet 45.
        town->m_Units[id] = player;
        return player;
    }

    SceneHooks hooks;
    stl::shared_ptr<QMHeroUnit> hero;
    REF<SceneWithRole> town;
};

// Page n is answered by a request for n + 1: 0 asks for 1 and 7 asks for 8. A negative page ends
// the chain. INT_MAX is not answered either, since adding one would overflow the int.
TEST_F(ScenePackets, PagesAskForTheNextUntilANegativeNumber) {
    struct Case {
        int page;
        std::vector<Bytes> sent;
    };
    const Case cases[] = {
        {0, {IntFrame(46, 1)}},
        {7, {IntFrame(46, 8)}},
        {-1, {}},
        {INT_MIN, {}},
        {INT_MAX, {}},
    };
    for (const Case& c : cases) {
        TakeFrames();
        CapturingApp::Receive(IntFrame(46, c.page));
        EXPECT_EQ(TakeFrames(), c.sent) << "page " << c.page;
    }
}

TEST_F(ScenePackets, UnitsComeAndGoThroughTheMainScene) {
    Tessarine::NetPacket_Int leave(47);
    leave.n1 = 12;
    Tessarine::NetPacket_LoadPlayer player(48);
    player.roleName = "wanderer";
    Tessarine::NetPacket_LoadPopulace npc(49);
    npc.unitId = 33;

    // Without a main scene nothing is asked of it.
    AppDelegate::setSceneHooks(&hooks);
    // The hooks are already installed here, so the empty list shows that the absence of a main
    // scene is what holds the calls back.
    Receive(leave);
    Receive(player);
    Receive(npc);
    EXPECT_TRUE(hooks.calls.empty());

    ASSERT_NO_FATAL_FAILURE(EnterMainScene());
    Receive(leave);
    Receive(player);
    Receive(npc);
    // Packets 50 and 117 are received in the same scene but leave no entry in the list and send no
    // reply.
    Tessarine::NetPacket_LoadBuddy buddy(50);
    Receive(buddy);
    Tessarine::NetPacket_SynchEquipExterior exterior(117);
    Receive(exterior);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"delete 12", "player wanderer", "populace 33"}));
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(ScenePackets, GuildNamesReachOnlyPlayers) {
    stl::shared_ptr<QMPlayerUnit> player = AddPlayer(6);
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = stl::shared_ptr<Tessarine::QMPopulaceUnit>::make();
    npc->unitId = 5;
    town->m_Units[5] = npc;
    // The unit is entered in both maps, so it is known to the town by id and yet is no player.
    // That separates "known but not a player", which is ignored, from "unknown", which sends a
    // request.
    town->m_Populaces[5] = npc;
    TakeFrames();

    CapturingApp::Receive(IntStringFrame(236, 5, "guild"));
    EXPECT_STREQ(npc->GetGuildName().c_str(), "");
    EXPECT_TRUE(TakeFrames().empty());

    CapturingApp::Receive(IntStringFrame(236, 6, "guild"));
    EXPECT_STREQ(player->guildName.c_str(), "guild");
    EXPECT_TRUE(TakeFrames().empty());

    // Nobody in the town has id 99, so the client asks the server for that unit with packet 45.
    CapturingApp::Receive(IntStringFrame(236, 99, "guild"));
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{IntFrame(45, 99)}));

    // No scene under the hero: nothing asked.
    hero->scene = nullptr;
    CapturingApp::Receive(IntStringFrame(236, 99, "guild"));
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(ScenePackets, WalksWaitForTheBattlePlacementsDoNot) {
    stl::shared_ptr<QMPlayerUnit> player = AddPlayer(6);
    // Only whether the battle pointer is null matters to these cases; the int behind it is never
    // used as a scene.
    int battleStandIn = 0;
    struct Case {
        const char* what;
        bool battle;
        unsigned short id;
        uint32_t unit;
        std::vector<Bytes> sent;
        bool placed;
    };
    const Case cases[] = {
        {"a walk of an unknown unit in a battle", true, 107, 99, {}, false},
        {"a placement of an unknown unit in a battle", true, 108, 99, {IntFrame(45, 99)}, false},
        {"a placement in a battle", true, 108, 6, {}, true},
        {"a walk of an unknown unit", false, 107, 99, {IntFrame(45, 99)}, false},
        {"a placement", false, 108, 6, {}, true},
    };
    for (const Case& c : cases) {
        App()->setBattleScene(c.battle ? reinterpret_cast<Tessarine::CBattleScene*>(&battleStandIn) : nullptr);
        // Undoes the previous case. The placement in a battle leaves the player at (300, -40), and
        // without this reset the next case, which expects no placement, would find the player
        // already there.
        player->GetActionShape()->set_Location(cocos2d::CCPoint(100, 100), 0);
        TakeFrames();
        if (c.id == 107) {
            Tessarine::NetPacket_Server_MoveTo packet(107);
            packet.unitId = c.unit;
            packet.x = 300;
            packet.y = -40;
            Receive(packet);
        } else {
            Tessarine::NetPacket_Server_TransmitTo packet(108);
            packet.unitId = c.unit;
            packet.x = 300;
            packet.y = -40;
            Receive(packet);
        }
        EXPECT_EQ(TakeFrames(), c.sent) << c.what;
        const cocos2d::CCPoint at = player->GetActionShape()->get_Location();
        EXPECT_EQ(at.x == 300 && at.y == -40, c.placed) << c.what;
        // A placement writes the location at once and starts no walk, so the unit is at its target
        // and standing still as soon as the packet is handled.
        EXPECT_FALSE(player->move.IsMoving()) << c.what;
    }
}

TEST_F(ScenePackets, ThePlayerOnShowGathersBuddiesThenItems) {
    Tessarine::NetPacket_SynchPlayer details(52);
    details.roleName = "other";
    details.showName = "Other";
    details.profession = 1;
    details.unitId = 900;
    details.level = 30;
    details.vipLevel = 4;
    details.guildName = "guild";
    // Values that rise with the index show a shifted field: ratings[6] must come out as 10 + 6 =
    // 16, and Intelligence, read as 113, must come from battleData[13].
    for (unsigned i = 0; i < Tessarine::NetPacket_SynchPlayer::c_RatingCount; ++i) details.ratings[i] = 10 + i;
    for (unsigned i = 0; i < Tessarine::NetPacket_SynchPlayer::c_BattleDataStats; ++i)
        details.battleData[i] = 100 + i;

    // Without the main scene the details are dropped.
    Receive(details);
    EXPECT_TRUE(TakeFrames().empty());

    ASSERT_NO_FATAL_FAILURE(EnterMainScene());
    Receive(details);
    // A reference to the hooks' own object, so it shows what each later packet adds without being
    // fetched again.
    ShownPlayer& shown = hooks.shown;
    ASSERT_TRUE(shown.player);
    EXPECT_EQ(shown.player->unitId, 900u);
    EXPECT_STREQ(shown.player->guildName.c_str(), "guild");
    EXPECT_EQ(shown.player->attribute->VipLevel, 4u);
    ASSERT_NE(shown.player->battleData, nullptr);
    EXPECT_EQ(shown.player->battleData->MaxLife.x, 100);
    EXPECT_EQ(shown.player->battleData->Intelligence.x, 113);
    EXPECT_EQ(shown.ratings[6], 16u);
    ASSERT_TRUE(shown.hero);
    EXPECT_EQ(shown.hero->attribute->Level, 30);
    // The details start the chain: the client asks for buddy slot 0, naming the player by role
    // name and not by the name shown.
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{IntStringFrame(54, 0, "other")}));

    struct Step {
        const char* what;
        uint32_t buddyId;
        unsigned char slot;
        size_t buddies;
        std::vector<Bytes> sent;
    };
    // The steps build on each other and must stay in this order. Slot n is answered by a request
    // for n + 1 even when nothing was added: the repeated buddy in slot 2 leaves the count at 1
    // but still asks for slot 3. Buddy id 0 ends the chain, and packet 307 follows.
    const Step steps[] = {
        {"a buddy of the table", 1, 1, 1, {IntStringFrame(54, 2, "other")}},
        {"the same buddy again: nothing added", 1, 2, 1, {IntStringFrame(54, 3, "other")}},
        {"a buddy the table lacks", 4242, 3, 2, {IntStringFrame(54, 4, "other")}},
        {"the end of the buddies asks for the pets", 0, 0, 2,
         {[] {
             Tessarine::NetPacket_String ask(307);
             ask.str1 = "other";
             return test_support::PacketFrame(ask);
         }()}},
    };
    for (const Step& s : steps) {
        Tessarine::NetPacket_SynchBuddyOfPlayer buddy(54);
        buddy.buddyId = s.buddyId;
        buddy.slot = s.slot;
        buddy.level = 12;
        Receive(buddy);
        EXPECT_EQ(shown.buddies.size(), s.buddies) << s.what;
        EXPECT_EQ(TakeFrames(), s.sent) << s.what;
    }
    // Fatal, because the next checks index both entries and the item pages below count on exactly
    // two buddies.
    ASSERT_EQ(shown.buddies.size(), 2u);
    EXPECT_EQ(shown.buddies[0]->unitIndex, 1u);
    // An id the table lacks still gets a unit under a fallback name, so the positions of the
    // buddies stay in step with the item pages.
    EXPECT_STREQ(shown.buddies[1]->attribute->Name.c_str(), "未知伙伴");

    struct Page {
        const char* what;
        int unit;
        std::vector<Bytes> sent;
    };
    // Unit 0 is the player and n is the nth buddy, counted from one. With two buddies, page 2 is
    // the last that fits and asks for 3; page 3 is dropped without a reply, so the asking stops
    // there.
    const Page pages[] = {
        {"the player's items", 0, {IntStringFrame(53, 1, "other")}},
        {"buddy 2", 2, {IntStringFrame(53, 3, "other")}},
        {"buddy 3 the player lacks: the page is dropped", 3, {}},
        {"the largest number: dropped", INT_MAX, {}},
        {"the end", -1, {}},
    };
    for (const Page& p : pages) {
        Tessarine::NetPacket_SynchPlayersItems items(53);
        items.unit = p.unit;
        Receive(items);
        EXPECT_EQ(TakeFrames(), p.sent) << p.what;
    }
}

}  // namespace scenepackethandlers_test
