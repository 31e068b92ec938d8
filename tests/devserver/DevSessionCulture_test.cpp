// The devserver's original spirit on the demo hero: trainings (326, modes 0
// to 3) checked as the client checks them, paid (113), counted (328) and
// answered with a roll (326); the roll's acceptance (326 with 4) adds it to
// the "CultureGod" page's bonuses for some of the potential (113, 327).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevCulture.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ProgressPackets.h"

namespace devsessionculture_test {

using namespace Tessarine;
using namespace devloop_support;
using devserver::CulturePage;
using devserver::WorldCulture;

// The tests subtract prices from these amounts to get the remainders they expect, so they have to
// match the demo hero of the sample world. A change to that hero's pills, copper, gold or
// potential needs the same change here.
const uint32_t kDemoPills = 30;
const uint32_t kDemoCopper = 12000;
const uint32_t kDemoGold = 300;
const uint32_t kDemoPotential = 500;
// The single value kinds 113 tells, with the bit that has the client tell its listeners.
const int kNoted = 1 << 16;
// The tests expect these kinds with the kNoted bit set, so pills arrive as 65536 + 35 = 65571. The
// money kinds 0 and 1 are expected without it.
const int kPills = 35;
const int kPotential = 36;

// The mode goes out unchecked, so a test can also send modes that do not exist, such as 5 or
// 0xFFFFFFFF. Mode 4 is no training but accepts the roll that is waiting.
Bytes Culture(uint32_t mode) {
    NetPacket_OriginalSpirit ask(326);
    ask.cultureKind = mode;
    return FrameOf(ask);
}

// One stat's part of a roll. The kind is also the index into CulturePage::bonus, and the amount is
// signed because a stat can fall.
struct Change {
    uint32_t kind;
    int32_t amount;
};

class DevCultureTest : public SampleSessionTest {
protected:
    // Tables of the test's own: modes take 1, 10, 2 and 20 pills; three cost
    // rows; gold training from VIP 3. The page: one training made today and
    // bonuses on every trained stat.
    void SetUp() override {
        // The sample is loaded first because the lines below overwrite parts of it. SignIn comes
        // last, so that the session starts on the test's own tables and page.
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        WorldCulture& c = world.culture;
        // The index is the mode. A mode past the end takes the last entry, so a test can set one
        // price in pills for all modes with a single element.
        c.pills = {1, 10, 2, 20};
        // Each row holds copper, then gold, for one training, and is picked by the number already
        // made today. With a count of 1 the next training costs 200 copper or 10 gold; counts past
        // the table stay on the last row.
        c.costs = {{100, 5}, {200, 10}, {300, 15}};
        // The index is the VIP level, and levels past the end take the last entry. The demo hero
        // is VIP 2, so gold training is closed to him unless a test replaces this list.
        c.vipGold = {false, false, false, true};
        SetPage(kPage);
        SignIn();
    }
    static constexpr const char* kPage =
        "<CultureGod nMaxLife=\"120\" nMaxMana=\"7\" nPhysicDamage=\"24\" nPhysicDefence=\"16\" "
        "nMagicDamage=\"8\" nMagicDefence=\"12\" nLastUseProficiency=\"30\" nTodayCultureGodTimes=\"1\"/>";
    // The only subject page the session serves; sent without acknowledgement.
    void SetPage(const std::string& xml) { world.subjects.assign(1, {"CultureGod", xml, false}); }
    // The page as the session now serves it (41 with 0: the page, then the end marker).
    CulturePage Page() {
        // A combat value that changed since the snapshot is told when the loading ends. It would
        // be a third frame here and break the count of two, so it is filtered out.
        const std::vector<Bytes> frames = WithoutCombat(Feed(IntRequest(41, 0)));
        CulturePage page;
        EXPECT_EQ(2u, frames.size());
        // With a wrong number of frames an empty page goes back, which keeps frames[0] from being
        // read when nothing came.
        if (frames.size() != 2) return page;
        const NetPacket_SynchSubject s = Parse<NetPacket_SynchSubject>(frames[0], 41);
        EXPECT_EQ("CultureGod", Str(s.name));
        EXPECT_TRUE(page.Read(Str(s.xml))) << Str(s.xml);
        return page;
    }
    // The refusal's text, or a marker that matches no expected text when the answer is anything
    // but a single frame 9. The refused request's id comes with the top bit set: 326 is 0x146, so
    // n1 is 0x80000146 read as a signed number.
    std::string Refusal(const std::vector<Bytes>& frames) {
        if (frames.size() != 1 || IdOf(frames[0]) != 9) return "(not refused)";
        const NetPacket_IntString r = Parse<NetPacket_IntString>(frames[0], 9);
        EXPECT_EQ(static_cast<int>(0x80000000u | 326u), r.n1);
        return Str(r.str1);
    }
    // Keeps the order of the frame, which ExpectRollShape needs to check that rises come before
    // the fall.
    static std::vector<Change> Pairs(const Bytes& frame) {
        const NetPacket_OriginalSpiritAttri roll = Parse<NetPacket_OriginalSpiritAttri>(frame, 326);
        std::vector<Change> out;
        for (const auto& p : roll.pairs) out.push_back({p.valueKind, static_cast<int32_t>(p.amount)});
        return out;
    }
    // A granted training: its roll (the last frame, after 328).
    std::vector<Change> Train(uint32_t mode) {
        // The frames are counted from the end, so the number of payment frames before 328 does not
        // matter. Free trainings can use this as well as paid ones.
        const std::vector<Bytes> frames = Feed(Culture(mode));
        EXPECT_GE(frames.size(), 2u);
        if (frames.size() < 2) return {};
        EXPECT_EQ(328, IdOf(frames[frames.size() - 2]));
        return Pairs(frames.back());
    }
};

// The smallest change of a stat in a single training: 10 for life (kind 0), 2 for the others. In
// the ten-times modes that makes 100 and 20.
int StepOf(uint32_t kind) {
    return kind == 0 ? 10 : 2;
}

// A roll: one or two distinct trained stats up, at most one other down, the
// rise first; each amount whole steps of its stat (ten-times modes: ten
// times) and no fall deeper than the bonus it falls from.
void ExpectRollShape(const std::vector<Change>& roll, int scale, const int32_t (&bonus)[6]) {
    // A fatal failure leaves only this function. A caller that must stop as well has to wrap the
    // call in ASSERT_NO_FATAL_FAILURE, as the loop of a hundred rounds does.
    ASSERT_GE(roll.size(), 1u);
    ASSERT_LE(roll.size(), 3u);
    std::set<uint32_t> kinds;
    size_t rises = 0, falls = 0;
    for (size_t i = 0; i < roll.size(); ++i) {
        const Change& c = roll[i];
        SCOPED_TRACE(i);
        // Kind 1 is mana, which the page carries but no training changes.
        EXPECT_TRUE(c.kind == 0 || (c.kind >= 2 && c.kind <= 5)) << c.kind;
        EXPECT_TRUE(kinds.insert(c.kind).second) << "kind " << c.kind << " twice";
        const int step = StepOf(c.kind) * scale;
        if (c.amount > 0) {
            EXPECT_EQ(0u, falls) << "rises come first";
            ++rises;
            EXPECT_EQ(0, c.amount % step);
            // Five steps at most: a single training raises life by 10 to 50 and another stat by 2
            // to 10.
            EXPECT_LE(c.amount, 5 * step);
        } else {
            ASSERT_LT(c.amount, 0);
            ++falls;
            EXPECT_GE(c.amount, -3 * step);
            // The tighter of the two limits counts. For a bonus of 4 in a ten-times training,
            // three steps would allow -60 but the bonus only -4. A bonus of 0 or less leaves no
            // room for a fall at all.
            EXPECT_GE(c.amount, -bonus[c.kind]);
        }
    }
    EXPECT_GE(rises, 1u);
    EXPECT_LE(rises, 2u);
    EXPECT_LE(falls, 1u);
}

TEST_F(DevCultureTest, TheSampleWorldGivesTheDemoHeroASpiritToTrain) {
    // A world loaded afresh, because SetUp has replaced the culture tables and the page in the
    // fixture's own.
    devserver::DevWorld sample;
    std::string error;
    ASSERT_TRUE(devloop_support::LoadSampleWorld(&sample, &error)) << error;
    const WorldCulture& c = sample.culture;
    EXPECT_FALSE(c.pills.empty());
    EXPECT_FALSE(c.costs.empty());
    // Gold training opens at VIP 3; the demo hero (500 gold charged) is VIP 2.
    EXPECT_FALSE(c.GoldAllowed(2));
    EXPECT_TRUE(c.GoldAllowed(3));
    EXPECT_EQ(3u, c.GoldLevelFrom(0));
    EXPECT_EQ(2u, session->VipLevel());
    EXPECT_EQ(kDemoPotential, c.potential);
    EXPECT_EQ(kDemoPills, sample.hero.drug);
    const devserver::WorldSubject* page = sample.FindSubject("CultureGod");
    ASSERT_NE(nullptr, page);
    CulturePage values;
    ASSERT_TRUE(values.Read(page->xml));
    EXPECT_GT(values.bonus[0], 0);
    EXPECT_GT(values.bonus[3], 0);
    // The demo hero can pay the cheapest copper training of the sample.
    int32_t pills = 0;
    uint64_t price = 0;
    ASSERT_TRUE(c.PillsOf(0, &pills));
    ASSERT_TRUE(c.PriceOf(0, values.todayTimes, &price));
    EXPECT_LE(pills, static_cast<int32_t>(kDemoPills));
    EXPECT_LE(price, kDemoCopper);
}

// Today's count is 1 and the table has three rows: a ten-times training
// pays rows 1, 2, 2, 2, 2, 2, 2, 2, 2, 2.
TEST_F(DevCultureTest, EachModeTakesItsPillsAndPriceCountsAndRolls) {
    struct Case {
        uint32_t mode;
        int currency;  // 0 copper, 1 gold
        uint32_t pills;
        uint32_t price;
        uint32_t times;
        int scale;
    };
    // The remainders follow from these rows: mode 1 costs 200 + 2700 = 2900 copper and leaves
    // 9100, mode 3 costs 10 + 135 = 145 gold and leaves 155.
    const Case cases[] = {
        {0, 0, 1, 200, 1, 1},
        {1, 0, 10, 200 + 9 * 300, 10, 10},
        {2, 1, 2, 10, 1, 1},
        {3, 1, 20, 10 + 9 * 15, 10, 10},
    };
    // The single entry also stands for VIP 2, so the gold modes are open to the demo hero.
    world.culture.vipGold = {true};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each case starts from the full purse and a count of 1 again, because a session's
        // spending does not reach the world it was started from.
        SignIn();
        const std::vector<Bytes> frames = Feed(Culture(c.mode));
        ASSERT_EQ((std::vector<unsigned>{113, 113, 328, 326}), Ids(frames));
        const NetPacket_IntInt pills = Parse<NetPacket_IntInt>(frames[0], 113);
        EXPECT_EQ(kNoted | kPills, pills.n1);
        EXPECT_EQ(static_cast<int>(kDemoPills - c.pills), pills.n2);
        const NetPacket_IntInt money = Parse<NetPacket_IntInt>(frames[1], 113);
        EXPECT_EQ(c.currency, money.n1);
        EXPECT_EQ(static_cast<int>((c.currency ? kDemoGold : kDemoCopper) - c.price), money.n2);
        EXPECT_EQ(1 + c.times, Parse<NetPacket_OriginalSpiritSyn>(frames[2], 328).todayCultureGodTimes);
        const CulturePage before = [] {
            CulturePage p;
            p.Read(kPage);
            return p;
        }();
        ExpectRollShape(Pairs(frames[3]), c.scale, before.bonus);
        // The page keeps the new count; the bonuses wait for the acceptance.
        const CulturePage after = Page();
        EXPECT_EQ(1 + c.times, after.todayTimes);
        EXPECT_TRUE(std::equal(before.bonus, before.bonus + 6, after.bonus));
    }
}

TEST_F(DevCultureTest, TrainingsTheClientWouldNotSendAreRefusedAndChangeNothing) {
    struct Case {
        const char* what;
        uint32_t mode;
        void (*setUp)(devserver::DevWorld&);
        const char* text;
    };
    const Case cases[] = {
        {"ten trainings need ten pills", 1, [](devserver::DevWorld& w) { w.hero.drug = 9; },
         "你的培养丹不足"},
        {"a mode past the list takes the last entry's pills", 3,
         [](devserver::DevWorld& w) {
             // Gold has to be opened first, or the VIP check would refuse mode 3 before the pills
             // matter. The list has no entry 3, so the price is the last one, 40, against the
             // hero's 30 pills.
             w.culture.vipGold = {true};
             w.culture.pills = {1, 1, 40};
         },
         "你的培养丹不足"},
        {"copper one short", 0, [](devserver::DevWorld& w) { w.hero.currency0 = 199; }, "铜币不足"},
        {"ten trainings' copper one short", 1, [](devserver::DevWorld& w) { w.hero.currency0 = 2899; },
         "铜币不足"},
        // Ten rows of 429496730 wrap to 4 in 32 bits.
        {"a sum past 32 bits", 1,
         [](devserver::DevWorld& w) {
             // The only row serves all ten trainings, whose true sum is 4294967300. Summed in 32
             // bits it would be 4, which the hero's 12000 copper could pay.
             w.culture.costs = {{429496730u, 0}};
         },
         "铜币不足"},
        {"gold one short", 3,
         [](devserver::DevWorld& w) {
             // Mode 3 costs 10 + 9 * 15 = 145 gold, so 144 is the largest amount that must still
             // be refused.
             w.culture.vipGold = {true};
             w.hero.currency1 = 144;
         },
         "元宝不足"},
        {"gold below its VIP level", 2, [](devserver::DevWorld&) {}, "元宝培养VIP3开放，当前VIP等级不足"},
        {"gold at no VIP level", 3, [](devserver::DevWorld& w) { w.culture.vipGold = {false}; },
         "元宝培养未开放"},
        {"gold without the VIP table", 2, [](devserver::DevWorld& w) { w.culture.vipGold.clear(); },
         "元宝培养未开放"},
        {"no consume entries", 0, [](devserver::DevWorld& w) { w.culture.pills.clear(); },
         "元神培养数据错误"},
        {"no cost rows", 0, [](devserver::DevWorld& w) { w.culture.costs.clear(); }, "元神培养数据错误"},
        {"mode 5", 5, [](devserver::DevWorld&) {}, "元神培养方式错误"},
        {"mode 0xFFFFFFFF", 0xFFFFFFFFu, [](devserver::DevWorld&) {}, "元神培养方式错误"},
        {"an acceptance without a roll", 4, [](devserver::DevWorld&) {}, "没有待确认的培养结果"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases alter the world's tables and purse, so everything is rebuilt before each one.
        // The second SignIn below then starts a session on the altered world.
        ASSERT_NO_FATAL_FAILURE(SetUp());
        c.setUp(world);
        SignIn();
        EXPECT_EQ(c.text, Refusal(Feed(Culture(c.mode))));
        const CulturePage page = Page();
        EXPECT_EQ(1u, page.todayTimes);
        EXPECT_EQ(120, page.bonus[0]);
    }
    // Gaps in the tables are told in the transcript.
    SetUp();
    // There is no new SignIn after this: the running session has to notice the emptied table at
    // the request itself.
    world.culture.costs.clear();
    Feed(Culture(0));
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& n) {
        return n.find("culturegod.csv") != std::string::npos;
    }));
}

// The potential pays the roll's rises, as far as it reaches.
TEST_F(DevCultureTest, AcceptingAddsTheRollToTheBonusesForPotential) {
    struct Case {
        const char* what;
        uint32_t potential;
    };
    const Case cases[] = {{"potential enough", kDemoPotential}, {"potential short", 3}, {"no potential", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.culture.potential = c.potential;
        SignIn();
        const std::vector<Change> roll = Train(0);
        CulturePage expected;
        expected.Read(kPage);
        int32_t risen = 0;
        for (const Change& change : roll) {
            expected.bonus[change.kind] += change.amount;
            // Only rises cost potential; a fall gives nothing back. A roll of +20, +4 and -6 costs
            // 24.
            if (change.amount > 0) risen += change.amount;
        }
        // Short potential lowers the payment but not the gain, since the whole roll is in
        // expected. With 24 risen, 500 potential leaves 476, while 3 leaves 0 and 327 tells 3.
        const uint32_t used = std::min<uint32_t>(static_cast<uint32_t>(risen), c.potential);

        const std::vector<Bytes> frames = Feed(Culture(4));
        if (used > 0) {
            ASSERT_EQ((std::vector<unsigned>{113, 327}), Ids(frames));
            const NetPacket_IntInt potential = Parse<NetPacket_IntInt>(frames[0], 113);
            EXPECT_EQ(kNoted | kPotential, potential.n1);
            EXPECT_EQ(static_cast<int>(c.potential - used), potential.n2);
        } else {
            // When nothing is paid the potential has not changed, so no 113 is sent.
            ASSERT_EQ((std::vector<unsigned>{327}), Ids(frames));
        }
        EXPECT_EQ(static_cast<int>(used), Parse<NetPacket_Int>(frames.back(), 327).n1);

        const CulturePage page = Page();
        for (int k = 0; k < 6; ++k) EXPECT_EQ(expected.bonus[k], page.bonus[k]) << "kind " << k;
        EXPECT_EQ(7, page.bonus[1]) << "mana is not trained";
        EXPECT_EQ(used, page.lastUseProficiency);
        EXPECT_EQ(2u, page.todayTimes);
        // The roll is taken once.
        EXPECT_EQ("没有待确认的培养结果", Refusal(Feed(Culture(4))));
    }
}

TEST_F(DevCultureTest, ANewTrainingReplacesTheRollNotAccepted) {
    Train(0);
    const std::vector<Change> second = Train(0);
    CulturePage expected;
    expected.Read(kPage);
    // Only the second roll is added. The first is lost, though its training still counts: 1 from
    // the page and 2 made here give the 3 below.
    for (const Change& change : second) expected.bonus[change.kind] += change.amount;
    ASSERT_EQ(327, IdOf(WithoutCombat(Feed(Culture(4))).back()));
    const CulturePage page = Page();
    for (int k = 0; k < 6; ++k) EXPECT_EQ(expected.bonus[k], page.bonus[k]) << "kind " << k;
    EXPECT_EQ(3u, page.todayTimes);
}

// Free trainings, many in a row: falls only from bonuses above 0, never past them.
TEST_F(DevCultureTest, AFallNeverTakesABonusBelowZero) {
    struct Case {
        const char* what;
        const char* page;
    };
    const Case cases[] = {
        {"no bonuses", "<CultureGod/>"},
        {"one small bonus", "<CultureGod nMagicDefence=\"4\" nMaxLife=\"-5\"/>"},
    };
    // One free entry in each table serves both modes used here and any count, so the hundred
    // rounds never run out of pills or copper.
    world.culture.pills = {0};
    world.culture.costs = {{0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPage(c.page);
        SignIn();
        for (int round = 0; round < 100; ++round) {
            // Read before the training, because a fall is measured against the bonuses as they
            // stood when the roll was made.
            const CulturePage page = Page();
            const std::vector<Change> roll = Train(round % 2 ? 1 : 0);
            ASSERT_NO_FATAL_FAILURE(ExpectRollShape(roll, round % 2 ? 10 : 1, page.bonus));
            for (const Change& change : roll)
                if (change.amount < 0) EXPECT_GT(page.bonus[change.kind], 0) << "round " << round;
            // Page has already ended the loading, so an acceptance may be followed by a changed
            // combat value. It is dropped to leave 327 as the last frame.
            ASSERT_EQ(327, IdOf(WithoutCombat(Feed(Culture(4))).back()));
        }
        const CulturePage page = Page();
        // Life starts at -5 in the second case and may stay there if no roll raises it. A negative
        // bonus from the page is kept, only never lowered further.
        for (int k = 0; k < 6; ++k) EXPECT_GE(page.bonus[k], k == 0 ? -5 : 0) << "kind " << k;
    }
}

TEST_F(DevCultureTest, RollsRepeatFromSessionToSession) {
    world.culture.pills = {0};
    world.culture.costs = {{0, 0}};
    SignIn();
    std::vector<std::vector<Change>> first;
    for (int i = 0; i < 5; ++i) first.push_back(Train(0));
    // The new session has to begin the same series of rolls again, whatever the earlier one has
    // drawn.
    SignIn();
    for (int i = 0; i < 5; ++i) {
        const std::vector<Change> again = Train(0);
        ASSERT_EQ(first[i].size(), again.size());
        for (size_t k = 0; k < again.size(); ++k) {
            EXPECT_EQ(first[i][k].kind, again[k].kind);
            EXPECT_EQ(first[i][k].amount, again[k].amount);
        }
    }
}

TEST_F(DevCultureTest, NothingBeforeTheHeroSignsIn) {
    // This session never gets a handshake or login. It must stay silent, without even a refusal,
    // so the frames are fed to it directly and not through the fixture's signed-in session.
    devserver::DevSession alone(world, accounts);
    EXPECT_TRUE(devloop_support::Feed(alone, Culture(0), notes).empty());
    EXPECT_TRUE(devloop_support::Feed(alone, Culture(4), notes).empty());
}

TEST(DevCultureWorld, TheCultureGodPageIsCheckedWhenTheWorldLoads) {
    struct Case {
        const char* what;
        std::string page;
        bool ok;
    };
    // Bonuses are signed 32-bit values, so -3 passes and 2147483648 is one too many. The counters
    // are unsigned: 4294967295 still fits, -1 does not. Missing attributes are allowed.
    const Case cases[] = {
        {"the full page", "<CultureGod nMaxLife=\"-3\" nLastUseProficiency=\"4294967295\"/>", true},
        {"no values", "<CultureGod/>", true},
        {"another element", "<Culture nMaxLife=\"1\"/>", false},
        {"life past 32 bits", "<CultureGod nMaxLife=\"2147483648\"/>", false},
        {"a negative count", "<CultureGod nTodayCultureGodTimes=\"-1\"/>", false},
        {"a count not a number", "<CultureGod nTodayCultureGodTimes=\"x\"/>", false},
    };
    const fs::path dir = MakeTempDir("devculture_files");
    ASSERT_FALSE(dir.empty());
    for (const Case& c : cases) {
        // A fresh world for each case, so that nothing from an earlier load can affect the next
        // result.
        devserver::DevWorld world;
        LoadWithFile(dir, "subjects.xml",
                     "<subjects><subject name=\"CultureGod\">" + c.page + "</subject></subjects>", c.ok,
                     c.what, &world);
    }
    fs::remove_all(dir);
}

}  // namespace devsessionculture_test
