// The devserver's newbie activity: treasure bowl tries in order with fixed
// winnings (330, and 334 naming the winner), newbie shop purchases as a bit
// set (331), and the bowl's state (332 seconds left, 333 the winners).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"

namespace devnewbie_test {

using namespace Tessarine;
typedef std::vector<unsigned char> Bytes;
typedef devserver::DevSession Session;

Bytes FrameOf(NetPacket& p) {
    NetWriteStream w;
    EXPECT_TRUE(p.WriteFrame(w));
    return Bytes(w.buffer.begin(), w.buffer.end());
}

template <class P>
P Parse(const Bytes& frame, unsigned short id) {
    P p(0);
    EXPECT_GE(frame.size(), 4u);
    if (frame.size() < 4) return p;
    EXPECT_EQ(id, NetFrameId(frame.data()));
    NetReadStream in(frame.data(), static_cast<unsigned long>(frame.size()));
    EXPECT_TRUE(p.ReadStream(in));
    return p;
}

Bytes IntRequest(unsigned short id, int value) {
    NetPacket_Int p(id);
    p.n1 = value;
    return FrameOf(p);
}

Bytes NullRequest(unsigned short id) {
    NetPacket_Null p(id);
    return FrameOf(p);
}

Bytes Login() {
    NetPacket_5String p(34);
    p.str1 = "demo-token";
    p.str2 = "demo#127.0.0.1";
    p.str3 = "ios";
    p.str4 = "device";
    p.str5 = "";
    return FrameOf(p);
}

std::string Str(const kdx_singlebyte::XString& s) { return std::string(s.c_str(), static_cast<size_t>(s.GetLength())); }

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
        accounts.push_back({"demo", "demo-token", true});
    }
    std::vector<Bytes> Feed(Session& session, const Bytes& frame) {
        std::vector<devserver::DevOutput> out;
        session.OnFrame(frame.data(), frame.size(), &out);
        std::vector<Bytes> frames;
        notes.clear();
        for (const devserver::DevOutput& o : out) {
            if (o.note.empty())
                frames.push_back(Bytes(o.frame.begin(), o.frame.end()));
            else
                notes.push_back(o.note);
        }
        return frames;
    }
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
    ASSERT_EQ(3u, Feed(session, Login()).size());
    EXPECT_EQ("逍遥客,688;紫霞,188", Winners(session));

    struct Case {
        int ask;
        bool taken;
        int stage;  // the stage answered
        int won;
    };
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
    EXPECT_EQ("逍遥客,688;紫霞,188;英雄,188;英雄,388;英雄,688;英雄,1288;英雄,2888", Winners(session));
}

TEST_F(DevNewbie, AWinnersNameCannotBreakTheListApart) {
    world.hero.showName = "a,b;c";
    Session session(world, accounts);
    ASSERT_EQ(3u, Feed(session, Login()).size());
    ASSERT_EQ(2u, Feed(session, IntRequest(330, 0)).size());
    EXPECT_EQ("逍遥客,688;紫霞,188;a b c,188", Winners(session));
}

TEST_F(DevNewbie, ShopPurchasesSetTheirBits) {
    Session session(world, accounts);
    ASSERT_EQ(3u, Feed(session, Login()).size());
    struct Case {
        int goods;
        bool answered;
        int bits;
        bool noted;
    };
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
