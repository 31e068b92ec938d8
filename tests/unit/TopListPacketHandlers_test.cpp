// The arena leaders (148) and the side battles' packets through the
// application's receive entry: the leaders the application keeps and finds
// by name, the leader titles, and the packets the client reads and drops.

#include "unit/TopListPacketHandlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/packets/FriendBattlePackets.h"
#include "support/GameTestSupport.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace toplistpackethandlers_test {

using kdx_singlebyte::XString;
using Tessarine::QMHeroUnit;

const unsigned short c_HandlerIds[] = {148, 130, 132, 133, 204, 205, 206, 207, 208, 209, 210, 211, 212, 157, 323, 324};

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
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero = stl::shared_ptr<QMHeroUnit>();
        ReleaseApp();
        Stop();
        HeroFixture::TearDown();
    }

    void Receive(Tessarine::NetPacket& packet) { CapturingApp::Receive(test_support::PacketFrame(packet)); }
    void Leaders(const char* a, const char* b, const char* c) {
        Tessarine::NetPacket_3String leaders(148);
        leaders.str1 = a;
        leaders.str2 = b;
        leaders.str3 = c;
        Receive(leaders);
    }
    unsigned Place(const char* name) { return App()->GetToplistIndexByName(XString(name)); }

    stl::shared_ptr<QMHeroUnit> hero;
};

TEST_F(TopListPackets, TheArenaLeadersAreFoundByTheirExactName) {
    EXPECT_EQ(0u, Place("")) << "no place is held before the server tells them";
    Leaders("剑圣", "刀客", "刀客");
    const struct {
        const char* name;
        unsigned place;
    } cases[] = {{"剑圣", 1}, {"刀客", 2}, {"刀", 0}, {"刀客 ", 0}, {"", 0}, {"无名", 0}};
    for (const auto& c : cases) EXPECT_EQ(c.place, Place(c.name)) << c.name;

    // The next announcement replaces all three; an empty place is nobody's.
    Leaders("无名", "", "剑圣");
    EXPECT_EQ(1u, Place("无名"));
    EXPECT_EQ(3u, Place("剑圣"));
    EXPECT_EQ(0u, Place("刀客"));
    EXPECT_EQ(0u, Place(""));
}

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
    for (unsigned short id : {133, 207, 209, 324}) CapturingApp::Receive(test_support::IntPacketFrame(id, 7));
    for (unsigned short id : {212, 323}) CapturingApp::Receive(test_support::IntIntPacketFrame(id, 1, 4));
    Tessarine::NetPacket_IntString failed(208);
    failed.n1 = 3;
    failed.str1 = "对手";
    Receive(failed);
    // A friend list cut short is dropped whole.
    std::vector<unsigned char> cut = test_support::PacketFrame(friends);
    cut.resize(cut.size() > 4 ? cut.size() - 2 : cut.size());
    CapturingApp::Receive(cut);

    EXPECT_EQ(level, hero->get_Level());
    EXPECT_EQ(copper, hero->GetCurrency(Tessarine::MoneyClassify_Copper));
    Leaders("剑圣", "", "");
    EXPECT_EQ(1u, Place("剑圣")) << "the dispatch still serves the next packet";
}

}  // namespace toplistpackethandlers_test
