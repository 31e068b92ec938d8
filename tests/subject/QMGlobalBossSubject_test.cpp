// The world boss: status and info, the damage ranking with the hero's rank,
// the climb of a ranked player (bounded however far the packet says), the
// shells, and packets 221-224, 226, 227 and 230 through the receive dispatch.

#include "subject/QMGlobalBossSubject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "net/NetDispatch.h"
#include "net/NetStream.h"
#include "net/packets/WorldBossPackets.h"
#include "subject/QMSubjectFactory.h"
#include "subject/SubjectPages.h"
#include "unit/QMHeroUnit.h"

namespace qmglobalbosssubject_test {

using capturing_app_support::Bytes;
using Tessarine::DefineGlobeBossRank;
using Tessarine::QMGlobalBossSubject;
using Tessarine::QMHeroUnit;
using Tessarine::QMSubjectFactory;
using Tessarine::WorldBossEvent;

// Equality covers code and value, so comparing whole vectors checks the order and number of events
// as well as their content.
struct Fired {
    int code;
    int value;
    bool operator==(const Fired& o) const { return code == o.code && value == o.value; }
};

// One ranking entry as "rank:damage:name".
std::string Entry(const QMGlobalBossSubject& s, unsigned rank) {
    // The lookup uses find, so asking for a missing rank gives "-" and does not add a row to the
    // ranking under test.
    const auto it = s.ranking.find(rank);
    if (it == s.ranking.end()) return "-";
    // The first number is the row's own rank field, not the key it is stored under. A row that
    // moved without being renumbered would therefore show up.
    return std::to_string(it->second.rank) + ":" + std::to_string(it->second.damage) + ":" + it->second.name.c_str();
}

DefineGlobeBossRank Row(unsigned rank, unsigned long long damage, const char* name) {
    DefineGlobeBossRank row;
    row.rank = rank;
    row.damage = damage;
    row.roleName = name;
    return row;
}

// A subject owned by a hero named "Me", its event recorded.
class QMGlobalBoss : public ::testing::Test {
protected:
    void SetUp() override {
        // The subject gets only a raw pointer to the hero, so the fixture must hold the hero for
        // as long as the subject is used.
        hero = subject_test_support::MakeHero(30, "Me");
        subject = stl::shared_ptr<QMGlobalBossSubject>::make();
        ASSERT_TRUE(subject->Initialize(hero.get(), 30, nullptr));
        subject->event += KDX::Delegate<void(QMGlobalBossSubject*, WorldBossEvent, int)>(
            [this](QMGlobalBossSubject* s, WorldBossEvent code, int value) {
                // The event must pass the very subject that the fixture made, checked on each
                // firing.
                EXPECT_EQ(s, subject.get());
                fired.push_back(Fired{static_cast<int>(code), value});
            });
    }
    // Swapping empties the record, so each call returns just the events since the previous call. A
    // step that leaves its events untaken would spoil the next comparison.
    std::vector<Fired> TakeFired() {
        std::vector<Fired> out;
        out.swap(fired);
        return out;
    }
    void Put(unsigned rank, unsigned long long damage, const char* name) {
        // This is the partial update behind packets 221 and 222: damage 0 or an empty name stands
        // for a field that the packet did not carry.
        subject->OnRankDamageChanged(rank, damage, kdx_singlebyte::XString(name));
    }

    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMGlobalBossSubject> subject;
    std::vector<Fired> fired;
};

TEST_F(QMGlobalBoss, StatusInfoCircleAndShells) {
    EXPECT_EQ(subject->status, 2);
    // Status 7 is refused without a trace: the old value 2 stays and no event fires. The accepted
    // 6 fires code 3 with the new status.
    subject->SetStatus(7);
    EXPECT_EQ(subject->status, 2);
    EXPECT_TRUE(TakeFired().empty());
    subject->SetStatus(6);
    EXPECT_EQ(subject->status, 6);
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{3, 6}}));

    Tessarine::NetPacket_GlobalBoss_Info info(216);
    info.cycle = 4;
    info.announcedValue = 11;
    info.bossLife = 500;
    info.bossMaxLife = 900;
    // bossLife 500 and bossMaxLife 900 differ on purpose: bossValueB must come from the maximum.
    // The event, code 4, carries the announced value 11.
    subject->FlushInfo(info);
    EXPECT_EQ(subject->circle, 4);
    EXPECT_EQ(subject->bossValueA, 11);
    EXPECT_EQ(subject->bossValueB, 900);
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{4, 11}}));

    Tessarine::NetPacket_IntInt circle(230);
    circle.n1 = 99;
    circle.n2 = 5;
    // Only n2 becomes the circle; the 99 in n1 must leave no mark on it.
    subject->FlushCircle(circle);
    EXPECT_EQ(subject->circle, 5);

    EXPECT_TRUE(Tessarine::LoadSubjectPage(*subject, kdx_singlebyte::XString("<GlobalBoss Shell=\"2\"/>")));
    EXPECT_EQ(subject->GetShellCount(), 2u);
    EXPECT_TRUE(subject->DecShellCount());
    EXPECT_TRUE(subject->DecShellCount());
    // The page grants two shells, so the third call returns false and the unsigned count stays at
    // 0 instead of wrapping.
    EXPECT_FALSE(subject->DecShellCount());
    EXPECT_EQ(subject->GetShellCount(), 0u);
}

TEST_F(QMGlobalBoss, RankPacketsKeepTheFieldTheyDoNotCarry) {
    EXPECT_EQ(subject->GetMyRank(), 0xFFFFFFFFu) << "empty ranking";
    Put(3, 700, "A");
    Put(3, 0, "B");   // a name packet
    EXPECT_EQ(Entry(*subject, 3), "3:700:B");
    Put(3, 900, "");  // a damage packet
    EXPECT_EQ(Entry(*subject, 3), "3:900:B");
    // Each of the three calls fires code 0 with the rank, even when it changed only one of the two
    // fields.
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{0, 3}, {0, 3}, {0, 3}}));
    EXPECT_EQ(subject->GetMyRank(), 0xFFFFFFFFu);

    // A new rank from a damage packet has no name: it reads as the hero's.
    Put(9, 10, "");
    EXPECT_EQ(subject->GetMyRank(), 9u);

    Tessarine::NetPacket_GlobalBoss_RankUnit unit(223);
    unit.rank = 9;
    unit.damage = 0;
    unit.roleName = "Me";
    subject->SetUnitRank(unit);
    // SetUnitRank differs from the partial update: damage 0 here replaces the stored 10 instead of
    // leaving it.
    EXPECT_EQ(Entry(*subject, 9), "9:0:Me") << "the own row is taken as sent";
    EXPECT_EQ(subject->GetMyRank(), 9u);
}

TEST_F(QMGlobalBoss, AHeroNotInTheListsHasNoRank) {
    // Rank 0 is the first place: an unranked hero must not read as the winner.
    EXPECT_EQ(Tessarine::QMGlobalBossSubject::c_NoRank, subject->myRank);
    Tessarine::NetPacket_GlobalBoss_TopList top(227);
    top.ranks = {Row(0, 900, "P"), Row(1, 800, "Q")};
    subject->SetTopList(top);
    EXPECT_EQ(Tessarine::QMGlobalBossSubject::c_NoRank, subject->myRank);
    // Code 2 carries the hero's rank as an int, so the no-rank value 0xFFFFFFFF arrives as -1.
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{2, -1}})) << "no my-list event for an unranked hero";
}

TEST_F(QMGlobalBoss, ListsNameTheHeroAndTellItsRank) {
    Tessarine::NetPacket_GlobalBoss_MyRankList mine(226);
    mine.ranks = {Row(11, 50, "X"), Row(12, 40, ""), Row(13, 30, "Y")};
    subject->SetMyRankList(mine);
    // No row says "Me", but row 12 has an empty name and so counts as the hero's.
    EXPECT_EQ(subject->myRank, 12u);
    EXPECT_EQ(Entry(*subject, 12), "12:40:Me") << "an empty name is stored as the hero's";
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{1, 12}}));

    // The cases run in order on one subject. The first list does not hold the hero, so the rank 12
    // from the list above stays. Code 2 fires for each top list; code 1 follows for ranks 8 and 3
    // but not for 12.
    struct Case {
        const char* what;
        std::vector<DefineGlobeBossRank> rows;
        unsigned myRank;
        std::vector<Fired> fired;
    } cases[] = {
        {"hero outside the top", {Row(1, 900, "P"), Row(2, 800, "Q")}, 12, {{2, 12}}},
        {"hero at 8", {Row(8, 100, "Me")}, 8, {{2, 8}, {1, 8}}},
        {"hero at 3", {Row(3, 300, "Me")}, 3, {{2, 3}, {1, 3}}},
    };
    for (const Case& c : cases) {
        Tessarine::NetPacket_GlobalBoss_TopList top(227);
        top.ranks = c.rows;
        subject->SetTopList(top);
        EXPECT_EQ(subject->myRank, c.myRank) << c.what;
        EXPECT_EQ(TakeFired(), c.fired) << c.what;
    }
    // Updating a top row takes damage and name as sent.
    Tessarine::NetPacket_GlobalBoss_TopList top(227);
    top.ranks = {Row(1, 950, "R")};
    subject->SetTopList(top);
    EXPECT_EQ(Entry(*subject, 1), "1:950:R");
}

// The climber takes the row count places up, and the rows between move down one. With rows 3, 4
// and 5, rank 5 climbing 2 puts n5 at 3, n3 at 4 and n4 at 5. With row 3 missing, n4 still moves
// to 5, but the shift ends there and row 4 stays as it was.
TEST_F(QMGlobalBoss, ClimbingMovesTheRowsBetween) {
    struct Case {
        const char* what;
        std::vector<unsigned> ranks;  // entries made as rank:rank*10:"n<rank>"
        unsigned rank;
        unsigned count;
        std::vector<std::string> after;  // entries 0..6
    } cases[] = {
        {"5 up 2", {3, 4, 5}, 5, 2, {"-", "-", "-", "3:50:n5", "4:30:n3", "5:40:n4", "-"}},
        {"0 places: unchanged", {3, 4, 5}, 5, 0, {"-", "-", "-", "3:30:n3", "4:40:n4", "5:50:n5", "-"}},
        {"a gap stops the shift", {2, 4, 5}, 5, 3, {"-", "-", "2:50:n5", "-", "4:40:n4", "5:40:n4", "-"}},
        {"missing climber", {3, 4}, 5, 2, {"-", "-", "-", "3:0:", "4:30:n3", "-", "-"}},
        {"past rank 0 stops at 0", {0, 1, 2}, 2, 7, {"0:20:n2", "1:0:n0", "2:10:n1", "-", "-", "-", "-"}},
        {"huge count", {1, 2, 3}, 3, 0xFFFFFFFFu, {"-", "1:10:n1", "2:10:n1", "3:20:n2", "-", "-", "-"}},
    };
    for (const Case& c : cases) {
        subject->ranking.clear();
        for (unsigned r : c.ranks) Put(r, r * 10, ("n" + std::to_string(r)).c_str());
        // Filling the table fires events of its own; they are dropped so that only the climb's
        // event is compared.
        TakeFired();
        subject->SetTop10Up(c.rank, c.count);
        std::vector<std::string> after;
        for (unsigned r = 0; r <= 6; ++r) after.push_back(Entry(*subject, r));
        EXPECT_EQ(after, c.after) << c.what;
        // The event carries the rank climbed from, not the one reached, and fires even for a climb
        // of 0 places.
        EXPECT_EQ(TakeFired(), (std::vector<Fired>{{2, static_cast<int>(c.rank)}})) << c.what;
    }
    // The top of the unsigned range climbs without a walk over every number.
    subject->ranking.clear();
    Put(0xFFFFFFFFu, 1, "top");
    Put(0xFFFFFFFEu, 2, "below");
    subject->SetTop10Up(0xFFFFFFFFu, 0xFFFFFFFFu);
    // Row 0xFFFFFFFE moves down into the last rank with its damage 2. Nothing stands above it, so
    // the shift ends after that one step.
    EXPECT_EQ(Entry(*subject, 0xFFFFFFFFu), std::to_string(0xFFFFFFFFu) + ":2:below");
}

// The application with the handlers, and a lead hero holding the subject.
class QMGlobalBossApp : public QMGlobalBoss, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        QMGlobalBoss::SetUp();
        // A failed start must end the setup here, because the lines below need a running
        // application.
        ASSERT_NO_FATAL_FAILURE(Start("subject_globalboss"));
        Tessarine::RegisterGlobalBossPacketHandlers();
        ASSERT_TRUE(hero->AddSubject(subject));
        App()->setLeadHero(hero);
        // Frames sent during the setup are dropped, so later checks see only what the test itself
        // caused.
        TakeFrames();
    }
    void TearDown() override {
        // The handlers are registered through static functions and would outlive this test, so
        // each id is cleared again.
        for (unsigned short id : {221, 222, 223, 224, 226, 227, 230})
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        // TearDown also runs after a failed SetUp, when there may be no application. The lead hero
        // is let go before the application is released.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        QMSubjectFactory::ClearAllFactory();
        ReleaseApp();
        Stop();
    }
};

TEST_F(QMGlobalBossApp, HandlersApplyFrameBytes) {
    using capturing_app_support::Cat;
    using capturing_app_support::Frame;
    using capturing_app_support::Str;
    using capturing_app_support::VarInt;
    // The frames build on each other. 226 puts the hero at rank 5, the 227 list without the hero
    // keeps that rank, and 224 then moves it from 5 to 4. Reordering the cases would change the
    // expected events.
    struct Case {
        const char* what;
        Bytes frame;
        std::vector<Fired> fired;
    } cases[] = {
        {"221 damage", Frame(221, Cat(VarInt(4), VarInt(1000))), {{0, 4}}},
        {"222 name", Frame(222, Cat(VarInt(4), Str("Zed"))), {{0, 4}}},
        {"223 own row", Frame(223, Cat(Cat(VarInt(6), VarInt(300)), Str("Me"))), {{0, 6}}},
        {"226 my list", Frame(226, Cat(VarInt(1), Cat(Cat(VarInt(5), VarInt(400)), Str("")))), {{1, 5}}},
        {"227 top list", Frame(227, Cat(VarInt(1), Cat(Cat(VarInt(3), VarInt(2000)), Str("Top")))), {{2, 5}, {1, 5}}},
        {"224 climb", Frame(224, Cat(VarInt(5), VarInt(1))), {{2, 5}}},
    };
    for (const Case& c : cases) {
        Receive(c.frame);
        EXPECT_EQ(TakeFired(), c.fired) << c.what;
    }
    EXPECT_EQ(Entry(*subject, 4), "4:400:Me") << "5 climbed to 4";
    // Zed's row was joined from two packets, 221 with the damage 1000 and 222 with the name,
    // before the climb pushed it from 4 down to 5.
    EXPECT_EQ(Entry(*subject, 5), "5:1000:Zed");
    EXPECT_EQ(Entry(*subject, 3), "3:2000:Top");
    // The hero's rank follows the climb, although the 224 frame fired only code 2.
    EXPECT_EQ(subject->GetMyRank(), 4u);

    Tessarine::NetPacket_IntInt circle(230);
    circle.n1 = 1;
    circle.n2 = 8;
    Tessarine::NetWriteStream out;
    ASSERT_TRUE(circle.WriteFrame(out));
    Receive(Bytes(out.buffer.begin(), out.buffer.end()));
    EXPECT_EQ(subject->circle, 8);
    EXPECT_TRUE(TakeFrames().empty()) << "answers are not answered";

    // A lead hero without the subject, or none, drops them.
    App()->setLeadHero(subject_test_support::MakeHero(30, "Me"));
    Receive(Frame(221, Cat(VarInt(4), VarInt(1))));
    App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    Receive(Frame(221, Cat(VarInt(4), VarInt(1))));
    EXPECT_TRUE(TakeFired().empty());
    // The dropped frames carried damage 1 for rank 4, so the unchanged 400 shows that neither
    // reached the subject.
    EXPECT_EQ(Entry(*subject, 4), "4:400:Me");
}

TEST_F(QMGlobalBossApp, EnterSceneAsksWith215AndTheKindIsMadeByName) {
    EXPECT_TRUE(subject->EnterScene());
    const std::vector<Bytes> frames = TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    // The request has an empty body, so the whole frame can be compared.
    EXPECT_EQ(frames[0], capturing_app_support::Frame(215, Bytes()));

    // The factories registered here are cleared again in TearDown.
    QMSubjectFactory::RegisterAllFactory();
    EXPECT_TRUE(subject_test_support::As<QMGlobalBossSubject>(QMSubjectFactory::CreateSubject("GlobalBoss")));
}

}  // namespace qmglobalbosssubject_test
