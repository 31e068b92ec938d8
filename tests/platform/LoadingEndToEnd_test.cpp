// The client against the devserver over loopback, without a view: server
// list, connection, handshake, login, the hero, its wallet and subject pages
// with their acknowledgements, the end of the loading, tips, mail and the map
// entry up to the main scene, on the real login scene.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/DevServerRunSupport.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "devserver/DevServer.h"
#include "engine/EngineTestSupport.h"
#include "net/NetDispatch.h"
#include "net/TcpClient.h"
#include "platform/StartupRegistrations.h"
#include "tables/AttributeContent.h"
#include "ui/screens/entry/EntrySceneHooks.h"
#include "ui/screens/entry/LoginScene.h"
#include "net/packets/ProgressPackets.h"
#include "subject/QMBattleSchedule.h"
#include "subject/QMAthleticsSubject.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMHeroStateSubject.h"
#include "subject/QMMissionDailySubject.h"
#include "subject/QMMissionSubject.h"
#include "subject/QMSubjectFactory.h"
#include "subject/QMTimePoolSubject.h"
#include "subject/QMTimePrisionSubject.h"
#include "tables/RoleAttribute.h"
#include "unit/HeroPacketHandlers.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMTipinfo.h"
#include "unit/QMGoods.h"
#include "unit/QMPetUnit.h"
#include "unit/QMWallet.h"

namespace loadingendtoend_test {

using Tessarine::AppDelegate;

using devserver_run_support::ReadAll;

// One game-connection line of the transcript: "c>s 34" or "s>c 40", with
// the fields the devserver described.
struct TranscriptLine {
    std::string step;
    std::string fields;
};

std::vector<TranscriptLine> GameLines(const std::string& text) {
    std::vector<TranscriptLine> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 4, "game") != 0) continue;
        const size_t dir = line.find(line.find(" c>s ") != std::string::npos ? " c>s " : " s>c ");
        const size_t id = line.find(" id=");
        if (dir == std::string::npos || id == std::string::npos) continue;
        const size_t idEnd = line.find(' ', id + 4);
        TranscriptLine t;
        t.step = line.substr(dir + 1, 3) + " " + line.substr(id + 4, idEnd - id - 4);
        // "len=N <packet name> <fields>"
        const size_t name = line.find(' ', line.find(" len=", idEnd) + 1);
        const size_t fields = name == std::string::npos ? name : line.find(' ', name + 1);
        t.fields = fields == std::string::npos ? "" : line.substr(fields + 1);
        out.push_back(t);
    }
    return out;
}

// The real entry screens, with the main scene and the connection events
// recorded on the way.
class EntryHooks : public Tessarine::EntrySceneHooks {
public:
    cocos2d::CCScene* createMainScene(const Tessarine::NetPacket_EnterScene& packet) override {
        mainSceneName = packet.sceneName.c_str();
        mainSceneX = packet.x;
        mainSceneY = packet.y;
        return cocos2d::CCScene::create();
    }
    void onNetEvent(cocos2d::CCScene* scene, int kind, int code) override {
        events.push_back(std::to_string(kind) + "," + std::to_string(code));
        EntrySceneHooks::onNetEvent(scene, kind, code);
    }
    std::vector<std::string> events;
    std::string mainSceneName;
    int mainSceneX = 0;
    int mainSceneY = 0;
};

class LoadingEndToEnd : public devserver_run_support::DevServerRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartRun(&hooks, "loadinge2e")); }
    void TearDown() override { StopRun(); }
    Tessarine::LoginScene* Entry() { return dynamic_cast<Tessarine::LoginScene*>(director->getRunningScene()); }

    EntryHooks hooks;
};

TEST_F(LoadingEndToEnd, DemoAccountReachesTheMainScene) {
    // The start-up hand-over shows the entry scene, which asks for the list.
    ASSERT_TRUE(RunUntil([&] { return !app->getServerName().IsEmpty(); }))
        << ReadAll(folder + "/transcript.txt");
    ASSERT_NE(nullptr, Entry());
    EXPECT_EQ(std::vector<std::string>{"1,0"}, hooks.events);
    EXPECT_EQ(server->GamePort(), app->getServerPort());

    // The publisher's sign-in gives the token as the account.
    ASSERT_TRUE(app->loginGameServer("demo-token", "demo#127.0.0.1"));
    ASSERT_TRUE(RunUntil([&] { return app->getMainScene() != nullptr; }));
    EXPECT_EQ((std::vector<std::string>{"1,0", "0,0"}), hooks.events);
    EXPECT_EQ(nullptr, Entry());

    // The hero as the devserver's world describes it.
    const stl::shared_ptr<Tessarine::QMHeroUnit>& hero = app->getLeadHero();
    ASSERT_TRUE(hero);
    EXPECT_STREQ("演示英雄", hero->get_Name().c_str());
    EXPECT_STREQ("演示英雄", hero->get_ShowName().c_str());
    EXPECT_EQ(20, hero->get_Level());
    EXPECT_EQ(12000, hero->GetCurrency(static_cast<Tessarine::MoneyClassify>(0)));
    EXPECT_EQ(300, hero->GetCurrency(static_cast<Tessarine::MoneyClassify>(1)));
    EXPECT_STREQ("demo-order", app->getPaymentText().c_str());
    EXPECT_EQ(1, app->getServerNumber());
    // The backpack came in two pages of goods.
    const stl::shared_ptr<Tessarine::QMWallet> backpack = hero->GetWallet(1);
    ASSERT_TRUE(backpack);
    int goods = 0;
    for (unsigned slot = 0; slot < 18; ++slot) goods += (*backpack)[slot] ? 1 : 0;
    EXPECT_EQ(18, goods);
    EXPECT_EQ("town1", hooks.mainSceneName);
    EXPECT_EQ(560, hooks.mainSceneX);
    EXPECT_EQ(285, hooks.mainSceneY);

    // The exchange in the order the client drives it.
    const std::vector<TranscriptLine> lines = GameLines(ReadAll(folder + "/transcript.txt"));
    std::vector<std::string> steps;
    for (const TranscriptLine& l : lines) steps.push_back(l.step);
    auto at = [&](const std::string& step, size_t from = 0) {
        for (size_t i = from; i < steps.size(); ++i)
            if (steps[i] == step) return i;
        return steps.size();
    };
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ("c>s 6", steps[0]);
    const size_t login = at("c>s 34");
    const size_t heroAt = at("s>c 40", login);
    const size_t firstWallet = at("c>s 67", heroAt);
    const size_t subjects = at("c>s 41", firstWallet);
    const size_t tips = at("c>s 135", subjects);
    const size_t mail = at("c>s 137", tips);
    const size_t enter = at("s>c 44", mail);
    EXPECT_LT(login, heroAt);
    EXPECT_LT(heroAt, firstWallet);
    EXPECT_LT(firstWallet, subjects);
    EXPECT_LT(subjects, tips);
    EXPECT_LT(tips, mail);
    EXPECT_LT(enter, steps.size());
    EXPECT_EQ("n1=0", lines[subjects].fields);
    EXPECT_EQ("n1=0", lines[mail].fields);

    // Every subject page that asked for it was acknowledged with
    // (page + 1) | (series << 16), right after it arrived.
    int acknowledged = 0;
    for (size_t i = subjects; i < tips; ++i) {
        if (steps[i] != "s>c 41") continue;
        long series = 0, page = 0;
        ASSERT_EQ(2, std::sscanf(lines[i].fields.c_str(), "%*[^=]=%ld %*[^=]=%ld", &series, &page))
            << lines[i].fields;
        if (series < 0) continue;
        const size_t ack = at("c>s 41", i + 1);
        ASSERT_LT(ack, steps.size());
        EXPECT_EQ("n1=" + std::to_string(static_cast<int>(((page + 1) & 0xFFFF) | (series << 16))),
                  lines[ack].fields);
        ++acknowledged;
    }
    EXPECT_GT(acknowledged, 0);
    // The end marker came before the notices were asked for.
    EXPECT_LT(at("s>c 41", subjects), tips);

    // ---- the subjects the pages made, and what waited for them ----
    ASSERT_TRUE(hero->heroStateSubject);
    // The state of kind 201 adds 100 per mille to copper gains.
    EXPECT_EQ(100, hero->GetExtraMoney(1000));
    ASSERT_TRUE(hero->battleSchedule);
    EXPECT_EQ(4, hero->battleSchedule->GetSchedule(101));
    // Level 101 cleared opens the harder level that follows it.
    EXPECT_TRUE(hero->TestBattleStageDLvelVisible(102));
    EXPECT_FALSE(hero->TestBattleStageDLvelVisible(201));
    ASSERT_TRUE(hero->timePoolSubject);
    EXPECT_TRUE(hero->timePoolSubject->HasTimer(Tessarine::TPC_PetHouse));
    ASSERT_TRUE(hero->timePrisionSubject);
    // The entrance gives nothing, floor 1 40 attack; the page's extra buff 100 life.
    EXPECT_EQ(100, hero->timePrisionSubject->GetBuffValue(static_cast<Tessarine::BattleDataClassify>(1)));
    EXPECT_EQ(40, hero->timePrisionSubject->GetBuffValue(static_cast<Tessarine::BattleDataClassify>(4)));
    const stl::shared_ptr<Tessarine::QMGlobalBossSubject> boss =
        hero->QuerySubject<Tessarine::QMGlobalBossSubject>("GlobalBoss");
    ASSERT_TRUE(boss);
    EXPECT_EQ(2u, boss->GetShellCount());
    // From level 20 on the hero has the arena, at the snapshot's rank.
    const stl::shared_ptr<Tessarine::QMAthleticsSubject> arena =
        hero->QuerySubject<Tessarine::QMAthleticsSubject>("Athletics");
    ASSERT_TRUE(arena);
    EXPECT_EQ(3u, hero->GetAthleticsRank());
    // The HUD's values of the snapshot; 500 charged reach VIP 2; the newbie
    // activity runs a week.
    EXPECT_EQ(120u, hero->get_SingleValue(Tessarine::SVC_Stamina));
    EXPECT_EQ(3500u, hero->get_SingleValue(Tessarine::SVC_Exp));
    EXPECT_EQ(8964u, hero->get_SingleValue(Tessarine::SVC_Combat));
    EXPECT_EQ(2u, hero->get_SingleValue(Tessarine::SVC_Vip));
    EXPECT_EQ(7u * 24 * 3600, hero->newbieEndTime);

    const stl::shared_ptr<Tessarine::QMMissionSubject> missions = hero->missionSubject;
    ASSERT_TRUE(missions);
    stl::shared_ptr<Tessarine::QMMission> iron = missions->LookforMission(3);
    ASSERT_TRUE(iron);
    EXPECT_EQ(3, iron->recordValue);
    EXPECT_TRUE(missions->IsPayable(iron.get()));
    const Tessarine::BuddyAttribute* qing =
        Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::BuddyAttribute>("db/BuddyAttribute.xml")
            .FindAttribute(1);
    ASSERT_NE(nullptr, qing);
    // 小青 joins only once the iron errand is done.
    EXPECT_FALSE(hero->Buddy_TestHire(qing));

    // The daily counters come when asked for.
    const stl::shared_ptr<Tessarine::QMMissionDailySubject> daily =
        hero->QuerySubject<Tessarine::QMMissionDailySubject>("MissionDaily");
    ASSERT_TRUE(daily);
    daily->QueryFlushAll();
    ASSERT_TRUE(RunUntil([&] { return daily->counters[1] == 3; }));
    EXPECT_EQ(2, daily->counters[5]);
    // Daily mission 1 wants three clears (counter 1) and one arena fight
    // (counter 2): both reached.
    EXPECT_TRUE(daily->CanAward(1));

    // An NPC gives mission 1 and takes back mission 3, as its functions do:
    // the request goes out and the subject changes at once; the server's
    // answers then confirm.
    std::vector<std::string> missionEvents;
    missions->event += KDX::Delegate<void(Tessarine::QMMissionSubject*, Tessarine::MissionEvent, unsigned int, long)>(
        [&](Tessarine::QMMissionSubject*, Tessarine::MissionEvent code, unsigned int id, long value) {
            missionEvents.push_back(std::to_string(code) + ":" + std::to_string(id) + ":" + std::to_string(value));
        });
    Tessarine::NetPacket_IntInt accept(84);
    accept.n1 = 1;
    accept.n2 = 1;
    app->netSend(accept);
    ASSERT_TRUE(missions->AcceptMission(1, true));
    Tessarine::NetPacket_IntInt handIn(86);
    handIn.n1 = 1;
    handIn.n2 = 3;
    app->netSend(handIn);
    ASSERT_TRUE(missions->CompleteMission(3, true));
    EXPECT_TRUE(missions->IsCompleted(3));
    EXPECT_FALSE(missions->LookforMission(3));
    ASSERT_TRUE(RunUntil([&] { return ReadAll(folder + "/transcript.txt").find("s>c id=86 ") != std::string::npos; }));
    // The answer to 84 set mission 1's progress; the answer to 86 found the
    // mission handed in already.
    ASSERT_TRUE(RunUntil([&] { return missionEvents.size() >= 3; }));
    EXPECT_EQ((std::vector<std::string>{"0:1:0", "2:3:0", "3:1:0"}), missionEvents);
    EXPECT_TRUE(missions->LookforMission(1));
    EXPECT_TRUE(missions->IsCompleted(3));
    EXPECT_TRUE(hero->Buddy_TestHire(qing));

    // ---- goods with a use, a pet and a larger bag ----
    auto bagItem = [&](unsigned slot) {
        const stl::shared_ptr<Tessarine::QMGoods> goods = (*backpack)[slot];
        return goods && goods->item ? static_cast<int>(goods->item->ID) : 0;
    };
    ASSERT_EQ(11, bagItem(19));
    ASSERT_EQ(12, bagItem(20));
    ASSERT_EQ(30u, backpack->get_SlotCount());
    // The box: one of the two goes, and the iron it holds lands in the free slot.
    ASSERT_TRUE(hero->Wallet_UseGoods(19, Tessarine::Wallet_1, Tessarine::WalletSynch_Notify));
    ASSERT_TRUE(RunUntil([&] { return bagItem(23) == 8; }));
    EXPECT_EQ(1, (*backpack)[19]->stack);
    EXPECT_EQ(2, (*backpack)[23]->stack);
    // The hero's eight pets came with the login, the first one carried.
    ASSERT_EQ(8u, hero->pets.size());
    const stl::shared_ptr<Tessarine::QMPetUnit> first = hero->get_PetUnit(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(1u, first->carried);
    // The egg: its use hatches (305), then the egg goes (69) and the fox comes.
    ASSERT_TRUE(hero->Wallet_UseGoods(20, Tessarine::Wallet_1, Tessarine::WalletSynch_Notify));
    ASSERT_TRUE(RunUntil([&] { return hero->pets.size() == 9 && bagItem(20) == 0; }));
    const stl::shared_ptr<Tessarine::QMPetUnit> fox = hero->get_PetUnit(9);
    ASSERT_TRUE(fox);
    EXPECT_EQ(0u, fox->carried);
    ASSERT_TRUE(hero->Pet_Carry(9, true));
    ASSERT_TRUE(RunUntil([&] { return fox->carried != 0; }));
    EXPECT_EQ(0u, first->carried);
    // Five more bag slots.
    hero->SendBackPackAdd(5);
    ASSERT_TRUE(RunUntil([&] { return backpack->get_SlotCount() == 35u; }));
    // The server charged nothing, and the client spent nothing by itself: the
    // copper is the login's and mission 3's award.
    EXPECT_EQ(12000 + 200, hero->GetCurrency(static_cast<Tessarine::MoneyClassify>(0)));
    EXPECT_EQ(300, hero->GetCurrency(static_cast<Tessarine::MoneyClassify>(1)));
    const std::string transcript = ReadAll(folder + "/transcript.txt");
    for (const char* line : {"c>s id=69 ", "s>c id=63 ", "s>c id=79 ", "c>s id=305 ", "c>s id=240 ", "s>c id=306 ",
                             "c>s id=309 ", "s>c id=309 ", "c>s id=81 ", "s>c id=62 "})
        EXPECT_NE(std::string::npos, transcript.find(line)) << line;
    // A refusal is a result with the failure bit (a negative code).
    const size_t refused = transcript.find("Error n1=-");
    EXPECT_EQ(std::string::npos, refused) << transcript.substr(refused == std::string::npos ? 0 : refused, 200);
}

// A file the server pushes over the game connection lands in the download
// folder; a name that climbs out of it is refused before anything is sent.
TEST_F(LoadingEndToEnd, PushedFilesLandInTheDownloadFolder) {
    ASSERT_TRUE(RunUntil([&] { return !app->getServerName().IsEmpty(); }));
    ASSERT_TRUE(app->connectToServer(KDX::Delegate<void()>()));
    ASSERT_TRUE(RunUntil([&] {
        return app->getGameClient().GetState() == Iocp::Android::TcpClient::kStateConnected;
    }));

    std::vector<std::string> results;
    auto record = [&results](bool ok, const kdx_singlebyte::XString& name) {
        results.push_back(std::string(ok ? "ok " : "failed ") + name.c_str());
    };
    app->DownFile("../escape.xml", record);
    EXPECT_EQ(std::vector<std::string>{"failed ../escape.xml"}, results);

    app->DownListFile("activity/list.txt", record);
    ASSERT_TRUE(RunUntil([&] { return results.size() == 2; }));
    EXPECT_EQ("ok activity/list.txt", results[1]);
    const std::string download = folder + "/download/";
    for (const char* name : {"activity/list.txt", "activity/notice.xml", "activity/rules.xml"}) {
        SCOPED_TRACE(name);
        const std::string served = ReadAll(server->WorldDir() + "/files/" + name);
        ASSERT_FALSE(served.empty());
        EXPECT_EQ(served, ReadAll(download + name));
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/escape.xml"));

    // Asked again, the copies are up to date and stay as they are.
    results.clear();
    app->DownFile("activity/notice.xml", record);
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
    EXPECT_EQ("ok activity/notice.xml", results[0]);
    EXPECT_NE(std::string::npos, ReadAll(folder + "/transcript.txt").find("DownloadFile fileSize=-2"));
}

}  // namespace loadingendtoend_test
