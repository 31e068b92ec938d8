// The devserver's newbie activity: treasure bowl tries in order with fixed
// winnings (330, and 334 naming the winner), newbie shop purchases as a bit
// set (331), and the bowl's state (332 seconds left, 333 the winners).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"

namespace devnewbie_test {

using namespace Tessarine;
using devloop_support::Bytes;
using devloop_support::DemoLogin;
using devloop_support::FrameOf;
using devloop_support::IntRequest;
using devloop_support::NullRequest;
using devloop_support::Parse;
using devloop_support::Str;
// Feeds request frames straight into a devserver session and checks the frames and notes it gives
// back, with no sockets involved. The fixture builds a small world with one hero and one account,
// and a test signs in with the demo login before it asks about the bowl or the shop. What a
// session has granted carries over to the next request, so the rows of a case table depend on
// their order. The notes belong to the last frame fed and must be checked before the next one.
typedef devserver::DevSession Session;

class DevNewbie : public ::testing::Test {
protected:
    void SetUp() override {
        world.hasHero = true;
        world.hero.roleName = "r";
        world.hero.showName = "英雄";
        world.hero.profession = 3;
        world.hero.level = 1;
        world.hero.snapshot = "<Hero/>";
        world.hero.entry.scene = "town1";
        world.hero.units.assign(1, devserver::WorldUnit());
        // Uid and token match what DemoLogin sends, so that login loads the hero at once.
        accounts.push_back({"demo", "demo-token", true});
    }
    std::vector<Bytes> Feed(Session& session, const Bytes& frame) {
        return devloop_support::Feed(session, frame, notes);
    }
    // Asks for the bowl's state and returns the winners' list. The seconds left must come first. A
    // wrong number of frames returns an empty string, so the indexing below stays in range.
    std::string Winners(Session& session) {
        const std::vector<Bytes> frames = Feed(session, NullRequest(333));
        EXPECT_EQ(2u, frames.size());
        if (frames.size() != 2) return "";
        EXPECT_EQ(Session::c_NewbieSecondsLeft, Parse<NetPacket_Int>(frames[0], 332).n1);
        return Str(Parse<NetPacket_String>(frames[1], 333).str1);
    }

    devserver::DevWorld world;
    std::vector<devserver::WorldAccount> accounts;
    std::vector<std::string> notes;
};

TEST_F(DevNewbie, NothingBeforeTheHeroSignsIn) {
    Session session(world, accounts);
    for (const Bytes& r : {IntRequest(330, 0), IntRequest(331, 1), NullRequest(333)}) {
        EXPECT_TRUE(Feed(session, r).empty());
        ASSERT_EQ(1u, notes.size());
        EXPECT_NE(std::string::npos, notes[0].find("before a hero signed in"));
    }
}

TEST_F(DevNewbie, BowlTriesGoInOrderAndEachWinIsAnnounced) {
    Session session(world, accounts);
    ASSERT_EQ(3u, Feed(session, DemoLogin()).size());
    EXPECT_EQ("逍遥客,688;紫霞,188", Winners(session));

    struct Case {
        int ask;
        bool taken;
        int stage;  // the stage answered
        int won;
    };
    // Only the next untaken stage is accepted: 1 is refused at first, 0 wins 188 and answers stage
    // 1, and a second 0 is refused. After five wins, 5 finds no stage left.
    const Case cases[] = {
        {1, false, 0, 0},  {0, true, 1, 188},   {0, false, 0, 0},    {1, true, 2, 388},
        {2, true, 3, 688}, {3, true, 4, 1288},  {4, true, 5, 2888},  {5, false, 0, 0},
        {-1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ask);
        const std::vector<Bytes> frames = Feed(session, IntRequest(330, c.ask));
        if (!c.taken) {
            EXPECT_TRUE(frames.empty());
            EXPECT_EQ(1u, notes.size());
            continue;
        }
        ASSERT_EQ(2u, frames.size());
        const NetPacket_IntInt result = Parse<NetPacket_IntInt>(frames[0], 330);
        EXPECT_EQ(c.stage, result.n1);
        EXPECT_EQ(c.won, result.n2);
        const NetPacket_IntString winner = Parse<NetPacket_IntString>(frames[1], 334);
        EXPECT_EQ(c.won, winner.n1);
        EXPECT_EQ("英雄", Str(winner.str1));
    }
    // The five wins follow the two winners listed from the start, in the order won; the refused
    // tries added nothing.
    EXPECT_EQ("逍遥客,688;紫霞,188;英雄,188;英雄,388;英雄,688;英雄,1288;英雄,2888", Winners(session));
}

TEST_F(DevNewbie, AWinnersNameCannotBreakTheListApart) {
    world.hero.showName = "a,b;c";
    Session session(world, accounts);
    ASSERT_EQ(3u, Feed(session, DemoLogin()).size());
    ASSERT_EQ(2u, Feed(session, IntRequest(330, 0)).size());
    // A comma parts name from amount and a semicolon parts entries, so both become spaces in the
    // name.
    EXPECT_EQ("逍遥客,688;紫霞,188;a b c,188", Winners(session));
}

TEST_F(DevNewbie, ShopPurchasesSetTheirBits) {
    Session session(world, accounts);
    ASSERT_EQ(3u, Feed(session, DemoLogin()).size());
    struct Case {
        int goods;
        bool answered;
        int bits;
        bool noted;
    };
    // Goods n sets bit n: 2 gives 0x4, then 1 gives 0x6. Buying 2 again answers the same bits with
    // a note. 0, 32 and -3 get a note and no answer, while 31 sets the sign bit, hence the cast.
    const Case cases[] = {
        {2, true, 0x4, false}, {1, true, 0x6, false}, {2, true, 0x6, true},
        {0, false, 0, true},   {32, false, 0, true},  {-3, false, 0, true}, {31, true, static_cast<int>(0x80000006u), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goods);
        const std::vector<Bytes> frames = Feed(session, IntRequest(331, c.goods));
        EXPECT_EQ(c.noted, !notes.empty());
        ASSERT_EQ(c.answered ? 1u : 0u, frames.size());
        if (c.answered) {
            EXPECT_EQ(c.bits, Parse<NetPacket_Int>(frames[0], 331).n1);
        }
    }
}

}  // namespace devnewbie_test
