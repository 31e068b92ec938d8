// The arena leaders (148), the rankings (388, 387) and the side battles'
// packets through the application's receive entry: the leaders the
// application keeps and finds by name, the leader titles, the rankings handed
// to the main game layer, and the packets the client reads and drops.

#include "unit/TopListPacketHandlers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/packets/ActivityPackets.h"
#include "net/packets/FriendBattlePackets.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/PetPackets.h"
#include "support/GameTestSupport.h"
#include "unit/HeroTestSupport.h"
#include "unit/PetPacketHandlers.h"
#include "unit/QMHeroUnit.h"

namespace toplistpackethandlers_test {

using kdx_singlebyte::XString;
using Tessarine::QMHeroUnit;

// TearDown clears these ids one by one. The pet ranking, 387, is not among them because another
// call registers it; the fixture that makes that call clears it.
const unsigned short c_HandlerIds[] = {148, 130, 132, 133, 204, 205, 206, 207, 208, 209, 210, 211, 212, 157, 388, 323, 324};

// Starts the application with a bare lead hero and no running scene, which is enough for the
// leader names and the dropped packets. The ranking fixture below adds a scene and the hooks.
class TopListPackets : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("unit_toplist_packets"));
        Tessarine::RegisterTopListPacketHandlers();
        hero = QMHeroUnit::make();
        App()->setLeadHero(hero);
    }
    void TearDown() override {
        for (unsigned short id : c_HandlerIds) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        // The application may be missing if Start failed, since TearDown runs even then. Both
        // references to the hero are let go before the application is released.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero = stl::shared_ptr<QMHeroUnit>();
        ReleaseApp();
        Stop();
        HeroFixture::TearDown();
    }

    void Receive(Tessarine::NetPacket& packet) { CapturingApp::Receive(test_support::PacketFrame(packet)); }
    // One packet carries all three places in order, so each call states the whole list: the first
    // name is place 1, the third is place 3.
    void Leaders(const char* a, const char* b, const char* c) {
        Tessarine::NetPacket_3String leaders(148);
        leaders.str1 = a;
        leaders.str2 = b;
        leaders.str3 = c;
        Receive(leaders);
    }
    // Gives 1 to 3 for a leader and 0 for a name that holds no place.
    unsigned Place(const char* name) { return App()->GetToplistIndexByName(XString(name)); }

    stl::shared_ptr<QMHeroUnit> hero;
};

TEST_F(TopListPackets, TheArenaLeadersAreFoundByTheirExactName) {
    EXPECT_EQ(0u, Place("")) << "no place is held before the server tells them";
    Leaders("剑圣", "刀客", "刀客");
    // A name held twice gives its better place: "刀客" is second and third and yields 2. A shorter
    // prefix and a name with a trailing blank both yield 0, so the match is on the whole string.
    const struct {
        const char* name;
        unsigned place;
    } cases[] = {{"剑圣", 1}, {"刀客", 2}, {"刀", 0}, {"刀客 ", 0}, {"", 0}, {"无名", 0}};
    for (const auto& c : cases) EXPECT_EQ(c.place, Place(c.name)) << c.name;

    // The next announcement replaces all three; an empty place is nobody's.
    Leaders("无名", "", "剑圣");
    EXPECT_EQ(1u, Place("无名"));
    // The same name moved from place 1 to place 3, so nothing of the first announcement is left
    // over.
    EXPECT_EQ(3u, Place("剑圣"));
    EXPECT_EQ(0u, Place("刀客"));
    EXPECT_EQ(0u, Place(""));
}

// Indexes 0 to 3 have a title. Those just outside, 4 and -1, give an empty string, so a caller
// need not check the range first.
TEST_F(TopListPackets, LeaderTitlesByIndex) {
    const struct {
        int index;
        const char* title;
    } cases[] = {{0, "三界至尊"}, {1, "谁与争锋"}, {2, "天下首富"}, {3, "万兽之皇"}, {4, ""}, {-1, ""}};
    for (const auto& c : cases) EXPECT_STREQ(c.title, App()->GetTitleByIndex(c.index).c_str()) << c.index;
}

// Friend battle, rob soul, the general top list and the timed stamina are read
// and dropped: nothing the hero keeps changes and the dispatch goes on.
TEST_F(TopListPackets, SidePacketsAreReadAndDropped) {
    // Taken before the first packet and compared after the last, so a change made by any packet in
    // between would show.
    const unsigned level = hero->get_Level();
    const int copper = hero->GetCurrency(Tessarine::MoneyClassify_Copper);

    Tessarine::NetPacket_FriendBattle_FlushFriends friends(130);
    Receive(friends);
    Tessarine::NetPacket_FriendBattle_SynchPassed passed(132);
    Receive(passed);
    Tessarine::NetPacket_RobSoulFlushList robList(204);
    Receive(robList);
    Tessarine::NetPacket_RobSoulAward robFight(205);
    Receive(robFight);
    Tessarine::NetPacket_RobSoulFlushInfo robInfo(206);
    Receive(robInfo);
    Tessarine::NetPacket_RobSoulCircleAward robAward(210);
    Receive(robAward);
    Tessarine::NetPacket_RobSoulFlushChallenge robChallenge(211);
    Receive(robChallenge);
    Tessarine::NetPacket_TopList topList(157);
    Receive(topList);
    // These ids carry a single int; the 7 is arbitrary, since the test only asks that the value
    // has no effect on the hero.
    for (unsigned short id : {133, 207, 209, 324}) CapturingApp::Receive(test_support::IntPacketFrame(id, 7));
    for (unsigned short id : {212, 323}) CapturingApp::Receive(test_support::IntIntPacketFrame(id, 1, 4));
    Tessarine::NetPacket_IntString failed(208);
    failed.n1 = 3;
    failed.str1 = "对手";
    Receive(failed);
    // A friend list cut short is dropped whole.
    std::vector<unsigned char> cut = test_support::PacketFrame(friends);
    // Two bytes less than the packet needs, so the reader runs out of data before the end. A frame
    // of four bytes or fewer would be left as it is, which also keeps the subtraction from
    // wrapping around.
    cut.resize(cut.size() > 4 ? cut.size() - 2 : cut.size());
    CapturingApp::Receive(cut);

    EXPECT_EQ(level, hero->get_Level());
    EXPECT_EQ(copper, hero->GetCurrency(Tessarine::MoneyClassify_Copper));
    // A working packet sent after the cut one proves that the failed read did not stop the
    // dispatch or spoil the next frame.
    Leaders("剑圣", "", "");
    EXPECT_EQ(1u, Place("剑圣")) << "the dispatch still serves the next packet";
}

// What the rankings hand to the main game layer: each call's ranking kind
// (3 for the pet ranking), own rank and names in order.
struct Shown {
    unsigned kind;
    unsigned rank;
    std::vector<std::string> names;
    // Lets EXPECT_EQ compare whole vectors of calls at once, so a missing, extra or reordered call
    // fails as well as a wrong field.
    bool operator==(const Shown& o) const { return kind == o.kind && rank == o.rank && names == o.names; }
};

// GoogleTest finds this through the type's namespace and uses it to print a failed comparison;
// without it the message would show raw bytes. It must stay in the same namespace as Shown.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    out << "{" << s.kind << ", " << s.rank << ",";
    for (const std::string& n : s.names) out << " " << n;
    return out << "}";
}

class RankingHooks : public Tessarine::AppSceneHooks {
public:
    Tessarine::CMainGameLayer* getMainGameLayer(cocos2d::CCScene*) override { return Layer(); }
    // Flattens each row to "name:value", so the kept record no longer depends on the packet, which
    // is only lent for the call.
    void showCommonTopList(Tessarine::CMainGameLayer* layer, Tessarine::NetPacket_SoltTopList& packet) override {
        EXPECT_EQ(Layer(), layer);
        Shown s{packet.rankingKind, packet.myRank, {}};
        for (const auto& e : packet.entries)
            s.names.push_back(std::string(e.playerName.c_str()) + ":" + std::to_string(e.value));
        shown.push_back(s);
    }
    // The kind is set to 3 here and not read from the packet. Rows become "owner/pet"; quality and
    // value are not recorded, so the tests say nothing about them.
    void showPetTopList(Tessarine::CMainGameLayer* layer, Tessarine::NetPacket_PetSoltTopList& packet) override {
        EXPECT_EQ(Layer(), layer);
        Shown s{3, packet.petRank, {}};
        for (const auto& e : packet.entries)
            s.names.push_back(std::string(e.ownerName.c_str()) + "/" + e.petName.c_str());
        shown.push_back(s);
    }
    // The address of an int passes for the layer. It may be compared but not dereferenced.
    Tessarine::CMainGameLayer* Layer() { return reinterpret_cast<Tessarine::CMainGameLayer*>(&layerStandIn); }

    int layerStandIn = 0;
    std::vector<Shown> shown;
};

class RankingPackets : public TopListPackets {
protected:
    // The base goes first because it starts the application. The main loop turn is needed to make
    // the queued scene the running one.
    void SetUp() override {
        TopListPackets::SetUp();
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        Tessarine::RegisterPetPacketHandlers();
    }
    // Undoes only what this class added, then leaves the rest to the base. The hooks pointer is
    // cleared before the base releases the application, so no hook can be called during that
    // release.
    void TearDown() override {
        Tessarine::NetDispatch::SetGamePacketHandler(387, nullptr);
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        TopListPackets::TearDown();
    }
    // Installs the hooks before switching, as the layer asserted at the end is the one they
    // return. Until a test calls this, no layer exists and rankings have nowhere to go.
    void EnterMainScene() {
        Tessarine::AppDelegate::setSceneHooks(&hooks);
        Tessarine::NetPacket_EnterScene packet(44);
        packet.sceneName = "town1";
        App()->SwitchTo_GameMainScene(packet, false);
        ASSERT_EQ(App()->getMainGameLayer(), hooks.Layer());
    }
    // Builds a complete packet so that it can be encoded. Kind, rank and rows vary by test; the
    // other fields are fixed, and the hooks don't record them.
    static Tessarine::NetPacket_SoltTopList Ranking(unsigned kind, unsigned rank,
                                                    std::vector<std::pair<const char*, unsigned>> rows) {
        Tessarine::NetPacket_SoltTopList packet(388);
        packet.rankingKind = kind;
        packet.firstProfession = 2;
        packet.firstFashion = 1;
        packet.myRank = rank;
        packet.unread = 77;
        for (const auto& r : rows) {
            Tessarine::NetPacket_SoltTopList::Entry e;
            e.playerName = r.first;
            e.value = r.second;
            packet.entries.push_back(e);
        }
        return packet;
    }

    RankingHooks hooks;
};

TEST_F(RankingPackets, RankingsReachTheMainGameLayerOnceItExists) {
    Tessarine::NetPacket_SoltTopList level = Ranking(1, 4, {{"甲", 60}, {"乙", 55}});
    Receive(level);
    EXPECT_TRUE(hooks.shown.empty()) << "no main game layer yet: nothing to open";

    ASSERT_NO_FATAL_FAILURE(EnterMainScene());
    Receive(level);
    // A ranking without rows must still reach the layer, so that the hook is called with rank 0
    // and an empty list.
    Tessarine::NetPacket_SoltTopList empty = Ranking(2, 0, {});
    Receive(empty);
    Tessarine::NetPacket_PetSoltTopList pets(387);
    pets.petRank = 9;
    Tessarine::NetPacket_PetSoltTopList::Entry pet;
    pet.ownerName = "丙";
    pet.petName = "火狐";
    pet.quality = 3;
    pet.value = 800;
    pets.entries.push_back(pet);
    Receive(pets);
    // The three calls in the order received: the level ranking sent again after entering, the
    // empty one, then the pets as kind 3. The first sending left no trace and is not delivered
    // late.
    const std::vector<Shown> expected = {{1, 4, {"甲:60", "乙:55"}}, {2, 0, {}}, {3, 9, {"丙/火狐"}}};
    EXPECT_EQ(expected, hooks.shown);
}

TEST_F(RankingPackets, ACutRankingIsDroppedWhole) {
    ASSERT_NO_FATAL_FAILURE(EnterMainScene());
    Tessarine::NetPacket_SoltTopList ranking = Ranking(0, 1, {{"甲", 9000}, {"乙", 8000}});
    std::vector<unsigned char> cut = test_support::PacketFrame(ranking);
    // Makes sure the unsigned subtraction below can't wrap around and ask for a huge buffer.
    ASSERT_GT(cut.size(), 4u);
    cut.resize(cut.size() - 3);
    CapturingApp::Receive(cut);
    // No call at all is expected, not even one with the rows that came before the cut.
    EXPECT_TRUE(hooks.shown.empty());
    Receive(ranking);
    ASSERT_EQ(1u, hooks.shown.size()) << "the dispatch still serves the next packet";
    EXPECT_EQ((Shown{0, 1, {"甲:9000", "乙:8000"}}), hooks.shown[0]);
}

}  // namespace toplistpackethandlers_test
