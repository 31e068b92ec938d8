// The demo hero's combat value as the devserver tells it: in the loaded
// hero's snapshot, at the loading's end (113 of single value 24) if it
// changed since, then again, announced, after a change of level, pets or
// equipment; the arena and the rankings
// rank the hero by it. The sum itself follows the client's rule: the numbers
// below are the client's parts of the sample hero, worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevCombat.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/WalletPackets.h"

namespace devsessioncombat_test {

using namespace Tessarine;
using namespace devloop_support;

// Role 1382 (the level row 1309, the original spirit 73), equipment 5171,
// pet 332, fashion 109, famous persons 1968, passive skills 2.
const int kDemoCombat = 8964;
const int kCombatKind = 24;
const int kAnnounce = 1 << 16;

class DevCombat : public SampleSessionTest {
protected:
    // The single values 24 among frames, with their kind words.
    static std::vector<std::pair<int, int>> CombatValues(const std::vector<Bytes>& frames) {
        std::vector<std::pair<int, int>> values;
        for (const Bytes& f : frames) {
            if (IdOf(f) != 113) continue;
            const NetPacket_IntInt v = Parse<NetPacket_IntInt>(f, 113);
            if ((v.n1 & 0xFFFF) == kCombatKind) values.emplace_back(v.n1, v.n2);
        }
        return values;
    }
    // The loading's subject pages, each acknowledged as the client does;
    // everything that came.
    std::vector<Bytes> LoadSubjects() {
        std::vector<Bytes> all;
        std::vector<Bytes> frames = Feed(IntRequest(41, 0));
        for (int guard = 0; guard < 64; ++guard) {
            all.insert(all.end(), frames.begin(), frames.end());
            int ack = -1;
            for (const Bytes& f : frames) {
                if (IdOf(f) != 41) continue;
                const NetPacket_SynchSubject s = Parse<NetPacket_SynchSubject>(f, 41);
                if (s.sequenceA >= 0) ack = ((s.sequenceB + 1) & 0xFFFF) | (s.sequenceA << 16);
            }
            if (ack < 0) break;
            frames = Feed(IntRequest(41, ack));
        }
        return all;
    }
    // The only announced combat value among frames; 0 (and a failure) when
    // there is not exactly one.
    static int Announced(const std::vector<Bytes>& frames, const char* what) {
        const auto told = CombatValues(frames);
        EXPECT_EQ(1u, told.size()) << what;
        if (told.size() != 1) return 0;
        EXPECT_EQ(kCombatKind | kAnnounce, told[0].first) << what;
        return told[0].second;
    }
    static Bytes PutOn(unsigned bagSlot) {
        NetPacket_WalletUseGoods use(69);
        use.walletNumber = 1;
        use.operation = 1;
        use.slot = bagSlot;
        return FrameOf(use);
    }
    // Enters the level, wins it with XP attacks and leaves (the settlement).
    std::vector<Bytes> WinAndLeave(int level) {
        Feed(IntInt(260, level, 1));
        Feed(NullRequest(295));
        for (int guard = 0; guard < 200 && session->Battle().GetPhase() != devserver::DevBattle::kWon; ++guard) {
            const devserver::DevBattle::Phase phase = session->Battle().GetPhase();
            if (phase == devserver::DevBattle::kDoorOpen) {
                Feed(IntInt(260, 0, 0));
                Feed(NullRequest(295));
                continue;
            }
            if (phase != devserver::DevBattle::kFighting) break;
            Feed(NullRequest(275));
            const std::vector<Bytes> frames = Feed(NullRequest(277));
            if (!frames.empty() && IdOf(frames.back()) == 297)
                Feed(IntRequest(296, Parse<NetPacket_Int>(frames.back(), 297).n1));
        }
        EXPECT_EQ(devserver::DevBattle::kWon, session->Battle().GetPhase()) << "level " << level;
        return Feed(NullRequest(262));
    }
};

TEST_F(DevCombat, TheSnapshotCarriesTheHerosSumAndTheLoadingTellsOnlyWhatChangedSince) {
    EXPECT_EQ(static_cast<uint32_t>(kDemoCombat), world.hero.combat) << "hero.xml's Combat";
    const std::string stored = "Combat=\"" + std::to_string(kDemoCombat) + "\"";
    const struct {
        const char* what;
        const char* storedAs;  // hero.xml's Combat attribute
        bool petRests;         // pet 1 rests before the subject pages
        int quietly;           // the value told at the loading's end; 0: none
    } cases[] = {
        {"the stored value agrees", nullptr, false, 0},
        {"a stale stored value", "Combat=\"1860\"", false, 0},
        {"a pet rests during the loading", nullptr, true, kDemoCombat - 332},
    };
    const std::string snapshot = world.hero.snapshot;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.hero.snapshot = snapshot;
        if (c.storedAs) {
            const size_t at = world.hero.snapshot.find(stored);
            ASSERT_NE(std::string::npos, at);
            world.hero.snapshot.replace(at, stored.size(), c.storedAs);
            world.hero.combat = 1860;
        }
        session.reset(new devserver::DevSession(world, accounts));
        Feed(Handshake());
        std::string xml;
        for (const Bytes& f : Feed(DemoLogin()))
            if (IdOf(f) == 40) xml = Str(Parse<NetPacket_LoadHero>(f, 40).xml);
        EXPECT_NE(std::string::npos, xml.find(stored)) << xml;
        EXPECT_EQ(static_cast<uint32_t>(kDemoCombat), session->CombatTold());

        if (c.petRests) EXPECT_TRUE(CombatValues(Feed(IntRequest(310, 1))).empty()) << "still loading";
        const auto told = CombatValues(LoadSubjects());
        if (c.quietly == 0) {
            EXPECT_TRUE(told.empty());
        } else {
            ASSERT_EQ(1u, told.size());
            EXPECT_EQ(kCombatKind, told[0].first) << "quietly: it replaces the snapshot's";
            EXPECT_EQ(c.quietly, told[0].second);
        }
        // Nothing changed: a request that changes nothing tells nothing.
        EXPECT_TRUE(CombatValues(Feed(IntRequest(41, 0))).empty());
    }
}

TEST_F(DevCombat, PartsOfTheSampleHeroAsTheClientSumsThem) {
    const uint32_t total = session->HeroCombat();
    EXPECT_EQ(static_cast<uint32_t>(kDemoCombat), total);
    // The rule's edges: an empty block is worth 0, life alone 0.115 a point.
    devserver::CombatData life;
    EXPECT_EQ(0, devserver::CombatValueOf(life));
    life.AddPair(1, 1000, 0);
    EXPECT_EQ(115, devserver::CombatValueOf(life));
    // A bonus counts at 85 per mille point on attack, 55 on defence.
    devserver::CombatData bonus;
    bonus.AddPair(4, 0, 2);
    bonus.AddPair(5, 0, 2);
    EXPECT_EQ(280, devserver::CombatValueOf(bonus));
    // The level row of level 20: 500, 70 and 45 for profession 1.
    EXPECT_EQ(1309, devserver::AttributeCombatValue(500, 70, 45));
}

// The role part is the row of the hero's own level (the table's first
// column): its first level, one between and its last; past the table none.
TEST_F(DevCombat, TheRolePartIsTheRowOfTheHerosLevel) {
    const struct {
        uint32_t level;
        int32_t strength, intelligence, dexterity;  // db/csv/level.csv, profession 1
    } cases[] = {{1, 120, 13, 7}, {20, 500, 70, 45}, {30, 700, 100, 65}, {31, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        devserver::CombatHero hero;
        hero.profession = 1;
        hero.level = c.level;
        EXPECT_EQ(devserver::AttributeCombatValue(c.strength, c.intelligence, c.dexterity),
                  devserver::HeroCombatValues(world, hero).parts[0]);
    }
}

TEST_F(DevCombat, ChangesOfPetsAndEquipmentAreToldAnnounced) {
    LoadSubjects();
    // The carried pet 1 rests: its share (level 12, quality 1: 10 per cent
    // of 31 x 11, 31 x 8 and 31 x 9) and its dan 46 (60) go.
    EXPECT_EQ(kDemoCombat - 332, Announced(Feed(IntRequest(310, 1)), "pet 1 rests"));
    // Refused: nothing changed, nothing told.
    EXPECT_TRUE(CombatValues(Feed(IntRequest(310, 1))).empty()) << "pet 1 rests again";
    EXPECT_EQ(kDemoCombat, Announced(Feed(IntRequest(309, 1)), "pet 1 goes out again"));
    // The plain sword of bag slot 12 for the worn one at forge 5: its 60
    // life of forging go (0.115 each).
    const int plain = Announced(Feed(PutOn(12)), "the plain sword");
    EXPECT_NEAR(kDemoCombat - 7, plain, 1);
    EXPECT_EQ(static_cast<uint32_t>(plain), session->CombatTold());
    EXPECT_EQ(kDemoCombat, Announced(Feed(PutOn(12)), "the forged sword again"));
}

TEST_F(DevCombat, ALevelRisenIsToldWithTheNextRow) {
    // 1000 short of leaving level 20: the first stage's win (1200) takes the hero to 21.
    world.home.heroExp = 39000;
    SignIn();
    LoadSubjects();
    const std::vector<Bytes> settled = WinAndLeave(101);
    bool rose = false;
    for (const Bytes& f : settled) rose = rose || IdOf(f) == 115;
    ASSERT_TRUE(rose) << "the level rose";
    // The role part takes level 21's row: 1361 for 1309.
    EXPECT_EQ(kDemoCombat - 1309 + 1361, Announced(settled, "level 21"));
}

}  // namespace devsessioncombat_test
