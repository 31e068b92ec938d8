// The devserver's friends and home as the client drives them through
// frames: the friend and black lists, planting, harvests (ripe or bought
// with gold), new fields and field levels, steals from a friend's farm, the
// pet houses, a friend's home, the goddess at a throne, the two test
// switches; and the world files they are read from.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/ChatPackets.h"
#include "net/packets/FarmPackets.h"
#include "net/packets/SocietyPackets.h"

namespace devhome_test {

using namespace Tessarine;
using namespace devloop_support;

const char kPartner[] = "逍遥客";  // the town's chat player, an online friend
const char kRich[] = "富甲一方";   // a friend whose throne has a guest and whose pet's gift is ready
const char kFar[] = "云中鹤";      // an offline friend whose pet house is not open
const char kPest[] = "捣蛋鬼";     // black-listed
const char kHeroRole[] = "演示英雄";
const char kHeroShow[] = "演示英雄";
// What the sample's hero owns at sign-in. The balances expected below are worked out from these
// three, so they must follow the sample world.
const uint32_t kCopper = 12000;
const uint32_t kGold = 300;
const uint32_t kExp = 3500;
// Set in the first number of a 113 beside the currency, for gains that are announced: experience
// (23) and vitality (34) come with it, copper (0) and gold (1) without.
const uint32_t kNotify = 1u << 16;

// The text goes in with its byte length, so names of several bytes a character and the 65-byte
// names arrive whole.
Bytes StringRequest(unsigned short id, const std::string& text) {
    NetPacket_String p(id);
    p.str1 = kdx_singlebyte::XString(text.data(), static_cast<long>(text.size()));
    return FrameOf(p);
}

// The number depends on the request: the field to steal from in 96, what the goddess is to do in
// 105.
Bytes IntStringRequest(unsigned short id, int n, const std::string& text) {
    NetPacket_IntString p(id);
    p.n1 = n;
    p.str1 = kdx_singlebyte::XString(text.data(), static_cast<long>(text.size()));
    return FrameOf(p);
}

Bytes PlantRequest(unsigned index, int kind, int quality) {
    NetPacket_Plant p(91);
    p.fieldIndex = index;
    p.cropKind = kind;
    p.quality = quality;
    return FrameOf(p);
}

// Channel 0 is the world line, where the two test switches are read. The tests give a receiver
// with channel 1 alone.
Bytes Line(unsigned channel, const std::string& text, const std::string& receiver = std::string()) {
    NetPacket_Msg p(57);
    p.channel = channel;
    p.text = text.c_str();
    p.receiver = receiver.c_str();
    return FrameOf(p);
}

Bytes TipTaken(uint64_t id) {
    NetPacket_Int64 p(136);
    p.n1 = static_cast<long long>(id);
    return FrameOf(p);
}

// Reads answers made of two numbers. In 113 they are the currency and its new balance, not the
// change; in 103 the timer and the seconds it has left. A field's timer is its index plus 2, so
// field 2 has timer 4.
std::pair<int, int> Pair(const Bytes& frame, unsigned short id) {
    const NetPacket_IntInt p = Parse<NetPacket_IntInt>(frame, id);
    return std::make_pair(p.n1, p.n2);
}

std::pair<int, std::string> IntString(const Bytes& frame, unsigned short id) {
    const NetPacket_IntString p = Parse<NetPacket_IntString>(frame, id);
    return std::make_pair(p.n1, Str(p.str1));
}

// The refusal (9) of request `id`: its text.
std::string RefusalOf(const Bytes& frame, unsigned short id) {
    // A refusal names its request by the id with the top bit set: 93 comes back as 0x8000005D. The
    // check does not stop the test, so the text is still returned for comparison.
    const std::pair<int, std::string> r = IntString(frame, 9);
    EXPECT_EQ(0x80000000u | id, static_cast<uint32_t>(r.first));
    return r.second;
}

struct Entry {
    std::string name;
    unsigned level;
    unsigned profession;
    // Bit 0 marks a friend, bit 1 a player who is online, bit 3 a free throne: 0x0B is all three.
    // An entry without bit 0 is on the black list.
    unsigned flags;
    // One bit for each field that can be stolen from: 2 is field 1.
    unsigned stealable;
};

// Reads 125, the answer to a changed list, and also 126, the news about an entry that is already
// there.
Entry EntryOf(const Bytes& frame, unsigned short id) {
    const NetPacket_UpdateSociety p = Parse<NetPacket_UpdateSociety>(frame, id);
    return Entry{Str(p.name), p.level, p.profession, p.flags, p.stealableFields};
}

// The sample world with crop and field rows fixed here, so that the flows
// do not follow the sample tables' tuning, and a clock the test steps.
class DevHomeSession : public SampleSessionTest {
protected:
    void SetUp() override {
        // An ASSERT that fails inside a called function returns from that function alone. This
        // wrapper also stops the caller, so no session starts on a world that did not load.
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        devserver::WorldHome& home = world.home;
        // kind, quality, yield, gold
        home.crops = {{0, 1, 50, 2}, {1, 1, 120, 3}, {2, 1, 30, 0}, {0, 2, 300, 5}};
        // hero level, currency, price: by field count to open, by level to raise
        home.fieldOpens = {{1, 0, 0}, {5, 0, 1000}, {10, 0, 2000}, {15, 0, 10000}, {25, 0, 20000}};
        // The row is picked by the field's current level. The last one has currency 1, so it is
        // paid with 30 gold where the others cost copper.
        home.fieldLevels = {{10, 0, 1000}, {20, 0, 5000}, {30, 1, 30}};
        Start();
    }
    // A new connection with the demo hero signed in at the test's clock.
    void Start() {
        // Tests that need other conditions change the world first and then call this. What a
        // session did is not written back to the world: a crop harvested in one session is growing
        // again in the next.
        session.reset(new devserver::DevSession(world, accounts));
        // The clock is set before the login, because the timers count from the sign-in. It reads
        // nowMs at each call, so a test moves time by changing that field.
        session->SetClock([this] { return nowMs; });
        devloop_support::Feed(*session, Handshake(), notes);
        // A changed world that upsets the login is caught here, before its effect could be taken
        // for a fault in the request under test.
        ASSERT_EQ(kDemoLoginFrames, devloop_support::Feed(*session, DemoLogin(), notes).size());
    }
    // The frame is refused (9) with that text and nothing else.
    void ExpectRefused(const Bytes& request, unsigned short id, const std::string& text) {
        // The list must hold the refusal alone: a charge or an update sent beside it fails the
        // test.
        const std::vector<Bytes> f = Feed(request);
        ASSERT_EQ((std::vector<unsigned>{9}), Ids(f)) << text;
        EXPECT_EQ(text, RefusalOf(f[0], id));
    }
    // Ignored differs from refused: the client gets no frame at all, and the reason shows up just
    // in the notes.
    void ExpectIgnored(const Bytes& request, const char* what) {
        EXPECT_TRUE(Feed(request).empty()) << what;
        EXPECT_FALSE(notes.empty()) << what;
    }

    // Milliseconds, while the timers in the frames are in seconds; hence the factors of 1000
    // below.
    int64_t nowMs = 5000000;
};

TEST_F(DevHomeSession, TheSampleWorldHoldsFriendsHomesAndTheirTimers) {
    const devserver::WorldHome& home = world.home;
    ASSERT_TRUE(home.present);
    ASSERT_EQ(4u, home.society.size());
    const devserver::WorldSocietyEntry* partner = home.FindSociety(kPartner);
    ASSERT_NE(nullptr, partner);
    EXPECT_EQ(world.chat.name, partner->name) << "the town's chat player is a friend";
    // 1 + 2 + 8: the three bits of a friend who is there and whose throne is free. The farm
    // checked below agrees, with a throne and no guest.
    EXPECT_EQ(0x0Bu, partner->flags) << "friend, online, throne free";
    EXPECT_EQ(2u, partner->stealable) << "field 1";
    EXPECT_FALSE(home.FindSociety(kPest)->IsFriend());
    EXPECT_GT(home.FindSociety(kFar)->level, world.hero.level);
    ASSERT_EQ(3u, home.fields.size());
    EXPECT_EQ(devserver::WorldFarmField::c_Growing, home.fields[2].state);
    EXPECT_EQ(420u, home.fields[2].ripeIn) << "from the TimePool page";
    EXPECT_EQ(1u, home.chickenState);
    EXPECT_EQ(0, home.feedCount);
    const devserver::WorldFriendFarm* farm = home.FindFarm(kPartner);
    ASSERT_NE(nullptr, farm);
    EXPECT_EQ(6u, farm->fields.size());
    EXPECT_EQ(devserver::WorldFarmField::c_Ripe, farm->fields[1].state);
    EXPECT_EQ(1, farm->petHouse);
    EXPECT_EQ(1u, farm->throne);
    EXPECT_TRUE(farm->guest.empty());
    EXPECT_EQ(kExp, home.heroExp);
}

// ---- friends ----

TEST_F(DevHomeSession, AddedAndBlackListedPlayersComeWithWhatTheWorldKnows) {
    const struct {
        // 121 adds a friend and 123 puts a name on the black list. Both are answered by 125 with
        // the whole entry.
        unsigned short id;
        const char* name;
        Entry entry;
    } cases[] = {
        {121, kPartner, {kPartner, 30, 2, 0x0B, 2}},  // already a friend: as it stands
        {121, kPest, {kPest, 15, 2, 0x01, 0}},        // from the black list
        {121, "过路人", {"过路人", 9, 3, 0x03, 0}},   // a town player, there now
        {121, "无名氏", {"无名氏", 1, 1, 0x01, 0}},   // nobody the world knows
        {123, kFar, {kFar, 42, 3, 0x00, 0}},          // a friend to the black list
        {123, kPartner, {kPartner, 30, 2, 0x02, 0}},  // online still, nothing to steal
        {123, "陌生人", {"陌生人", 1, 1, 0x00, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case, since kPartner and kPest occur more than once or change
        // lists, and each case expects them as the world file has them.
        ASSERT_NO_FATAL_FAILURE(Start());
        const std::vector<Bytes> f = Feed(StringRequest(c.id, c.name));
        ASSERT_EQ((std::vector<unsigned>{125}), Ids(f));
        const Entry e = EntryOf(f[0], 125);
        EXPECT_EQ(c.entry.name, e.name);
        EXPECT_EQ(c.entry.level, e.level);
        EXPECT_EQ(c.entry.profession, e.profession);
        EXPECT_EQ(c.entry.flags, e.flags);
        EXPECT_EQ(c.entry.stealable, e.stealable);
    }
    // The hero cannot be put on either list, nor can an empty name. These are ignored without a
    // refusal.
    for (const char* own : {kHeroRole, kHeroShow, ""}) {
        ExpectIgnored(StringRequest(121, own), own);
        ExpectIgnored(StringRequest(123, own), own);
    }
    ExpectIgnored(StringRequest(121, std::string(65, 'a')), "a name of 65 bytes");
}

TEST_F(DevHomeSession, TheFortyNinthFriendIsRefused) {
    // Three friends in the world.
    for (int i = 0; i < 45; ++i) ASSERT_EQ(1u, Feed(StringRequest(121, "友" + std::to_string(i))).size());
    // The three friends of the world and the 45 just added make 48, so this would be the 49th.
    ExpectRefused(StringRequest(121, "多余"), 121, "好友数已达到上限");
    // The black list has no such bound, and a friend already listed is answered.
    EXPECT_EQ((std::vector<unsigned>{125}), Ids(Feed(StringRequest(123, "多余"))));
    // A name that is already a friend adds nobody, so the full list does not stop it.
    EXPECT_EQ((std::vector<unsigned>{125}), Ids(Feed(StringRequest(121, kPartner))));
    // One friend fewer makes room.
    EXPECT_EQ((std::vector<unsigned>{122}), Ids(Feed(StringRequest(122, kFar))));
    // The name went to the black list above. With 47 friends left after the removal it can be
    // added, black-listed or not.
    EXPECT_EQ((std::vector<unsigned>{125}), Ids(Feed(StringRequest(121, "多余"))));
}

TEST_F(DevHomeSession, OnlyListedNamesAreRemoved) {
    // kPest is on the black list: 122 removes a name from either list.
    for (const char* name : {kFar, kPest, kPartner}) {
        const std::vector<Bytes> f = Feed(StringRequest(122, name));
        ASSERT_EQ((std::vector<unsigned>{122}), Ids(f)) << name;
        EXPECT_EQ(name, Str(Parse<NetPacket_String>(f[0], 122).str1));
        ExpectIgnored(StringRequest(122, name), "twice");
    }
    ExpectIgnored(StringRequest(122, "无名氏"), "never listed");
    ExpectIgnored(StringRequest(122, ""), "no name");
    // A removed friend is no friend to steal from.
    ExpectRefused(IntStringRequest(96, 1, kPartner), 96, "对方不是你的好友，无法偷取");
}

TEST_F(DevHomeSession, TheOfflineSwitchTakesTheChatPlayerOffline) {
    std::vector<Bytes> f = Feed(Line(0, world.home.offlineSwitch));
    ASSERT_EQ((std::vector<unsigned>{126}), Ids(f));
    const Entry e = EntryOf(f[0], 126);
    EXPECT_EQ(kPartner, e.name);
    EXPECT_EQ(0x09u, e.flags) << "friend, throne free, offline";
    EXPECT_EQ(30u, e.level);
    EXPECT_EQ(2u, e.stealable);
    // The second time there is nothing to change, so the line is ignored, and it is not passed on
    // as chat either.
    ExpectIgnored(Line(0, world.home.offlineSwitch), "offline already");
    // Only the world line is a switch; other lines are chat.
    EXPECT_EQ((std::vector<unsigned>{57, 372}), Ids(Feed(Line(0, "_offline?"))));
    // The same words sent privately to the chat player do nothing as a switch and are handled as
    // an ordinary line.
    EXPECT_EQ((std::vector<unsigned>{57, 57}), Ids(Feed(Line(1, world.home.offlineSwitch, kPartner))));
}

// ---- the farm ----

TEST_F(DevHomeSession, PlantingChargesTheCropsGoldAndStartsItsGrowth) {
    // Crop kind 1 of quality 1 costs 3 gold, which leaves 297 of 300. The charge comes first, then
    // the planted field, then its timer: 2 for field 0, with 600 seconds to grow.
    std::vector<Bytes> f = Feed(PlantRequest(0, 1, 1));
    ASSERT_EQ((std::vector<unsigned>{113, 91, 103}), Ids(f));
    EXPECT_EQ(std::make_pair(1, int(kGold - 3)), Pair(f[0], 113));
    const NetPacket_Plant planted = Parse<NetPacket_Plant>(f[1], 91);
    EXPECT_EQ(0u, planted.fieldIndex);
    EXPECT_EQ(1, planted.cropKind);
    EXPECT_EQ(1, planted.quality);
    EXPECT_EQ(std::make_pair(2, 600), Pair(f[2], 103));
    // A free crop charges nothing.
    f = Feed(PlantRequest(1, 2, 1));
    // With nothing to pay there is no 113 at all, not one with an unchanged balance.
    ASSERT_EQ((std::vector<unsigned>{91, 103}), Ids(f));
    EXPECT_EQ(std::make_pair(3, 600), Pair(f[1], 103));

    // Planting filled fields 0 and 1. A new session has them empty again, so each refusal below
    // has its own cause.
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct {
        unsigned index;
        int kind;
        int quality;
        const char* refusal;
    } refused[] = {
        {2, 0, 1, "该块农田中尚有作物"},  // growing
        {3, 0, 1, "该块农田还未开垦"},    // beyond the three fields
        {0, 2, 4, "获取作物数据错误"},    // no such crop row
        {0, -1, 1, "获取作物数据错误"},
    };
    for (const auto& c : refused) ExpectRefused(PlantRequest(c.index, c.kind, c.quality), 91, c.refusal);
    // Field 3 exists but is not opened yet, so it is refused with a reason. A farm has six fields,
    // 0 to 5, so an index of 6 is no field and is ignored.
    ExpectIgnored(PlantRequest(6, 0, 1), "field 6");
    // One gold more than the hero has, the smallest price that must fail.
    world.home.crops[0].gold = kGold + 1;
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectRefused(PlantRequest(0, 0, 1), 91, "你的元宝不足");
}

TEST_F(DevHomeSession, TheRipeSwitchRipensAFieldWithANoticeTheClientTakes) {
    std::vector<Bytes> f = Feed(Line(0, world.home.ripeSwitch));
    ASSERT_EQ((std::vector<unsigned>{92, 135}), Ids(f));
    EXPECT_EQ(2, Parse<NetPacket_Int>(f[0], 92).n1);
    const NetPacket_Tipinfo tip = Parse<NetPacket_Tipinfo>(f[1], 135);
    EXPECT_EQ("_PlantRipe", Str(tip.kind));
    // The notice is made by the session, and its id must differ from those of the world's own
    // tips. Otherwise taking one would take the other.
    EXPECT_EQ(nullptr, world.FindTip(tip.tipId));
    ExpectIgnored(Line(0, world.home.ripeSwitch), "nothing else grows");
    // The ripe crop is harvested: its yield is copper.
    f = Feed(IntInt(93, 2, 0));
    // The 0 at the end of the request asks for a plain harvest; 1 offers gold if the crop is not
    // ripe yet.
    ASSERT_EQ((std::vector<unsigned>{93, 113}), Ids(f));
    EXPECT_EQ(2, Parse<NetPacket_Int>(f[0], 93).n1);
    EXPECT_EQ(std::make_pair(0, int(kCopper + 50)), Pair(f[1], 113));
    // The client takes the notice when it hides the farm; once.
    f = Feed(TipTaken(tip.tipId));
    ASSERT_EQ((std::vector<unsigned>{136}), Ids(f));
    EXPECT_EQ(static_cast<long long>(tip.tipId), Parse<NetPacket_Int64>(f[0], 136).n1);
    ExpectIgnored(TipTaken(tip.tipId), "taken already");
    // Planted again with vitality, it ripens again under a new notice.
    EXPECT_EQ((std::vector<unsigned>{91, 103}), Ids(Feed(PlantRequest(2, 2, 1))));
    f = Feed(Line(0, world.home.ripeSwitch));
    ASSERT_EQ((std::vector<unsigned>{92, 135}), Ids(f));
    // The first id was used up when the client took that notice, so the same field gets a new one.
    EXPECT_NE(tip.tipId, Parse<NetPacket_Tipinfo>(f[1], 135).tipId);
    f = Feed(IntInt(93, 2, 0));
    ASSERT_EQ((std::vector<unsigned>{93, 113}), Ids(f));
    // Crop kind 2 pays 30 vitality where kind 0 paid copper. The kind decides the currency, the
    // row's yield the amount.
    EXPECT_EQ(std::make_pair(int(kNotify | 34), int(world.home.heroVitality + 30)), Pair(f[1], 113));
    // The world's own tips are still taken as before.
    EXPECT_EQ((std::vector<unsigned>{136}), Ids(Feed(TipTaken(1001))));
}

TEST_F(DevHomeSession, AGrowingCropBoughtRipeCostsHalfAGoldPerStartedMinute) {
    // Field 2 has 420 s left when the hero signs in.
    const struct {
        int64_t after;  // seconds later
        // The prices fit (seconds left + 60) / 60 in whole minutes, times half a gold, cut to
        // whole gold but at least 1. 420 s give 8 halves, so 4; 121 s give 3 halves, so 1; 59 s
        // give one half, raised to 1. A ripe crop costs nothing.
        int price;
    } cases[] = {{0, 4}, {420 - 121, 1}, {420 - 59, 1}, {420 - 1, 1}, {420, 0}, {1000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        // Each case signs in at the same moment and then moves the clock, so the crop has its full
        // 420 s at the login. The old time is put back at the end of the round.
        const int64_t start = nowMs;
        ASSERT_NO_FATAL_FAILURE(Start());
        nowMs = start + c.after * 1000;
        const std::vector<Bytes> f = Feed(IntInt(93, 2, 1));
        std::vector<unsigned> ids = {103, 93, 113};
        // The charge leads the answer, and is left out when the crop has ripened by itself.
        if (c.price) ids.insert(ids.begin(), 113);
        ASSERT_EQ(ids, Ids(f));
        if (c.price) {
            EXPECT_EQ(std::make_pair(1, int(kGold) - c.price), Pair(f[0], 113));
        }
        // Counted from the end, because the list has three or four frames depending on the charge.
        // Timer 4 is field 2's, set to 0 even when it had run out already.
        EXPECT_EQ(std::make_pair(4, 0), Pair(f[ids.size() - 3], 103));
        EXPECT_EQ(2, Parse<NetPacket_Int>(f[ids.size() - 2], 93).n1);
        EXPECT_EQ(std::make_pair(0, int(kCopper + 50)), Pair(f.back(), 113));
        nowMs = start;
    }
}

TEST_F(DevHomeSession, HarvestsOfNothingRipeAreRefused) {
    ExpectRefused(IntInt(93, 2, 0), 93, "作物尚未成熟");
    ExpectRefused(IntInt(93, 0, 1), 93, "该块农田中没有作物");
    ExpectRefused(IntInt(93, 5, 0), 93, "该块农田还未开垦");
    ExpectIgnored(IntInt(93, 6, 0), "field 6");
    ExpectIgnored(IntInt(93, -1, 0), "field -1");
    // The crop would cost 4 gold with its 420 s left, one more than the hero now has.
    world.hero.currency1 = 3;
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectRefused(IntInt(93, 2, 1), 93, "你的元宝不足");
}

TEST_F(DevHomeSession, NewFieldsArePaidByTheOpeningRows) {
    // The request names no field: the next one is opened. Three fields are open, so row 3 applies,
    // with hero level 15 and 10000 copper.
    std::vector<Bytes> f = Feed(NullRequest(94));
    ASSERT_EQ((std::vector<unsigned>{113, 94}), Ids(f));
    EXPECT_EQ(std::make_pair(0, int(kCopper - 10000)), Pair(f[0], 113));
    EXPECT_EQ(3, Parse<NetPacket_Int>(f[1], 94).n1);
    // The new field is empty and takes a crop.
    EXPECT_EQ((std::vector<unsigned>{113, 91, 103}), Ids(Feed(PlantRequest(3, 0, 1))));
    ExpectRefused(NullRequest(94), 94, "你的等级不足");  // row 4 needs level 25
    // Level 30 passes the 25 of row 4, so the next refusal comes from the copper and not from the
    // level.
    world.hero.level = 30;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(2u, Feed(NullRequest(94)).size());
    ExpectRefused(NullRequest(94), 94, "你的铜币不足");  // 2000 copper left of 20000
    // Without row 4 the farm can still grow to a fourth field, but there is no price for the
    // fifth.
    world.home.fieldOpens.pop_back();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(2u, Feed(NullRequest(94)).size());
    ExpectRefused(NullRequest(94), 94, "未找到开垦数据");
    // Six fields are the whole farm. This is answered differently from a missing row.
    world.home.fields.resize(6);
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectRefused(NullRequest(94), 94, "你的农田已没有待开垦的土地了");
}

TEST_F(DevHomeSession, FieldLevelsArePaidByTheRowOfTheCurrentLevel) {
    // Field 0 is at level 1, so row 1 applies: hero level 20 and 5000 copper. The answer gives the
    // field and its new level, 2.
    std::vector<Bytes> f = Feed(IntRequest(95, 0));
    ASSERT_EQ((std::vector<unsigned>{113, 95}), Ids(f));
    EXPECT_EQ(std::make_pair(0, int(kCopper - 5000)), Pair(f[0], 113));
    EXPECT_EQ(std::make_pair(0, 2), Pair(f[1], 95));
    ExpectRefused(IntRequest(95, 0), 95, "你的等级不足");  // level 2's row needs hero level 30
    ExpectRefused(IntRequest(95, 2), 95, "需要先收取作物才能进行土地升级");
    ExpectRefused(IntRequest(95, 3), 95, "需要先开垦土地才能升级");
    ExpectIgnored(IntRequest(95, 6), "field 6");
    world.hero.level = 30;
    ASSERT_NO_FATAL_FAILURE(Start());
    // The first step, from level 1 to 2, is paid in copper as above. The step from 2 to 3 then
    // uses the gold row.
    ASSERT_EQ(2u, Feed(IntRequest(95, 1)).size());
    f = Feed(IntRequest(95, 1));
    ASSERT_EQ((std::vector<unsigned>{113, 95}), Ids(f));
    EXPECT_EQ(std::make_pair(1, int(kGold - 30)), Pair(f[0], 113)) << "the last row is paid in gold";
    EXPECT_EQ(std::make_pair(1, 3), Pair(f[1], 95));
    // Level 3 has no row, and that is what makes it the highest level.
    ExpectRefused(IntRequest(95, 1), 95, "该块土地已达到最大等级");
}

TEST_F(DevHomeSession, StealsTakeAShareOfAFriendsRipeCrop) {
    std::vector<Bytes> f = Feed(IntStringRequest(96, 1, kPartner));
    ASSERT_EQ((std::vector<unsigned>{96, 113}), Ids(f));
    const NetPacket_IntIntString stolen = Parse<NetPacket_IntIntString>(f[0], 96);
    EXPECT_EQ(1, stolen.n1) << "steals today";
    // One bit for each field stolen from: 1 << 1 is 2 for field 1.
    EXPECT_EQ(2, stolen.n2) << "field 1 stolen from";
    EXPECT_EQ(kPartner, Str(stolen.str1));
    // An experience crop yielding 120: a fifth of it, announced.
    EXPECT_EQ(std::make_pair(int(kNotify | 23), int(kExp + 24)), Pair(f[1], 113));
    const struct {
        int index;
        const char* owner;
        const char* refusal;
    } refused[] = {
        {1, kPartner, "你今天已经偷过这块地了"},
        {4, kPartner, "无法偷取这块地"},  // ripe, but not to be stolen
        {0, kPartner, "无法偷取这块地"},  // growing
        {1, "陌生人", "对方不是你的好友，无法偷取"},
        {1, kPest, "对方不是你的好友，无法偷取"},
    };
    for (const auto& c : refused) ExpectRefused(IntStringRequest(96, c.index, c.owner), 96, c.refusal);
    ExpectIgnored(IntStringRequest(96, 6, kPartner), "field 6");
    ExpectIgnored(IntStringRequest(96, 1, ""), "no friend");
    // Five steals already made use up the day's chances. The field itself could be stolen from, so
    // the count alone refuses this one.
    world.home.stealTimes = 5;
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectRefused(IntStringRequest(96, 1, kPartner), 96, "你今天已经没有偷菜的机会了");
}

// ---- pet houses ----

TEST_F(DevHomeSession, TheHerosOwnPetHouseIsCleanedOnceADay) {
    std::vector<Bytes> f = Feed(StringRequest(90, kHeroRole));
    ASSERT_EQ((std::vector<unsigned>{90}), Ids(f));
    EXPECT_EQ(std::make_pair(1, std::string(kHeroRole)), IntString(f[0], 90));
    // The daily limit is remembered apart from feedCount: below, a new session on a world with
    // feedCount 1 may clean once more.
    ExpectRefused(StringRequest(90, kHeroShow), 90, "同一个宠舍每天只能清扫一次");
    // The second cleaning of the day makes the pet prepare its gift.
    world.home.feedCount = 1;
    ASSERT_NO_FATAL_FAILURE(Start());
    f = Feed(StringRequest(90, kHeroShow));
    ASSERT_EQ((std::vector<unsigned>{90, 89, 103}), Ids(f));
    EXPECT_EQ(std::make_pair(2, std::string(kHeroRole)), IntString(f[0], 90));
    EXPECT_EQ(std::make_pair(5, 2), Pair(f[1], 89));
    EXPECT_EQ(std::make_pair(1, int(world.home.giftSeconds)), Pair(f[2], 103));
    // The house was cleaned today as well, yet the answer speaks of the gift: the pet's state is
    // looked at before the daily limit.
    ExpectRefused(StringRequest(90, kHeroRole), 90, "宠物正在准备礼物");
    world.home.feedCount = 2;
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectRefused(StringRequest(90, kHeroRole), 90, "宠舍已经很干净了");
    world.home.chickenState = 3;
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectIgnored(StringRequest(90, kHeroRole), "the gift is ready");
}

TEST_F(DevHomeSession, AFriendsPetHouseIsCleanedAndItsHomeFollows) {
    std::vector<Bytes> f = Feed(StringRequest(90, kPartner));
    ASSERT_EQ((std::vector<unsigned>{90, 99}), Ids(f));
    // For a friend's house the number is -1 in place of a count. The house's new state follows in
    // 99, and 98 shows the same state afterwards.
    EXPECT_EQ(std::make_pair(-1, std::string(kPartner)), IntString(f[0], 90));
    EXPECT_EQ(std::make_pair(2, std::string(kPartner)), IntString(f[1], 99));
    ExpectRefused(StringRequest(90, kPartner), 90, "同一个宠舍每天只能清扫一次");
    f = Feed(StringRequest(98, kPartner));
    ASSERT_EQ((std::vector<unsigned>{98}), Ids(f));
    EXPECT_EQ(2u, Parse<NetPacket_FriendFarmData>(f[0], 98).petHouseState);
    ExpectRefused(StringRequest(90, kRich), 90, "宠舍已经很干净了");  // its gift is ready
    // Its pet house is not open, so there is nothing to clean. kRich's house is open and gets a
    // refusal with a reason.
    ExpectIgnored(StringRequest(90, kFar), "not open");
    ExpectIgnored(StringRequest(90, "无名氏"), "no such home");
    ExpectIgnored(StringRequest(90, ""), "no name");
}

TEST_F(DevHomeSession, AFriendsHomeShowsItsFieldsAsTheyGrow) {
    // Moved after the sign-in, so the seconds below are those of the login less 100: the 200 of
    // field 0 were 300.
    nowMs += 100 * 1000;
    std::vector<Bytes> f = Feed(StringRequest(98, kPartner));
    ASSERT_EQ((std::vector<unsigned>{98}), Ids(f));
    const NetPacket_FriendFarmData farm = Parse<NetPacket_FriendFarmData>(f[0], 98);
    EXPECT_EQ(kPartner, Str(farm.friendName));
    EXPECT_EQ(1u, farm.petHouseState);
    EXPECT_EQ(1, farm.throneLevel);
    EXPECT_EQ(0, farm.prayerSecondsLeft);
    EXPECT_EQ("", Str(farm.prayingOwnerName));
    const struct {
        int state;
        unsigned secondsToRipe;
    } fields[] = {{2, 200}, {3, 0}, {1, 0}, {2, 800}, {3, 0}, {0, 0}};
    ASSERT_EQ(6u, farm.fields.size());
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(i, farm.fields[i].fieldIndex);
        EXPECT_EQ(fields[i].state, farm.fields[i].state) << i;
        EXPECT_EQ(fields[i].secondsToRipe, farm.fields[i].secondsToRipe) << i;
    }
    EXPECT_EQ(1, farm.fields[1].cropKind);
    f = Feed(StringRequest(98, kRich));
    ASSERT_EQ(1u, f.size());
    const NetPacket_FriendFarmData rich = Parse<NetPacket_FriendFarmData>(f[0], 98);
    EXPECT_EQ(3u, rich.petHouseState);
    EXPECT_EQ(kFar, Str(rich.prayingOwnerName));
    EXPECT_EQ(1700, rich.prayerSecondsLeft);
    // A pet house that is not open has the state with all bits set, which is -1 in the client's
    // signed reading.
    EXPECT_EQ(0xFFFFFFFFu, Parse<NetPacket_FriendFarmData>(Feed(StringRequest(98, kFar))[0], 98).petHouseState);
    ExpectIgnored(StringRequest(98, "无名氏"), "no such home");
    ExpectIgnored(StringRequest(98, ""), "no name");
}

// ---- the goddess ----

TEST_F(DevHomeSession, TheGoddessPraysAtAFriendsFreeThroneUntilSheComesHome) {
    // 102 asks where the goddess is, and 105 answers: 15 with an empty name for home, 13 with the
    // owner's name while she prays.
    EXPECT_EQ(std::make_pair(15, std::string()), IntString(Feed(NullRequest(102))[0], 105)) << "she is home";
    // The friend's entry says its throne is taken (126 without bit 3).
    std::vector<Bytes> f = Feed(IntStringRequest(105, 13, kPartner));
    ASSERT_EQ((std::vector<unsigned>{105, 103, 126}), Ids(f));
    EXPECT_EQ(std::make_pair(13, std::string(kPartner)), IntString(f[0], 105));
    // Timer 11 is the goddess's, and a prayer lasts 120 seconds. The 90 left after 30 seconds
    // below come from it.
    EXPECT_EQ(std::make_pair(11, 120), Pair(f[1], 103));
    EXPECT_EQ(0, Parse<Tessarine::NetPacket_FlashSociety>(f[2], 126).flags & 0x08);
    f = Feed(NullRequest(102));
    ASSERT_EQ((std::vector<unsigned>{105}), Ids(f));
    EXPECT_EQ(std::make_pair(13, std::string(kPartner)), IntString(f[0], 105));
    // The friend's home shows her praying there.
    nowMs += 30 * 1000;
    const NetPacket_FriendFarmData farm = Parse<NetPacket_FriendFarmData>(Feed(StringRequest(98, kPartner))[0], 98);
    EXPECT_EQ(kHeroRole, Str(farm.prayingOwnerName));
    EXPECT_EQ(90, farm.prayerSecondsLeft);
    // Speeding her up with 90 s left: (150 / 60) x 0.5 = 1 gold.
    f = Feed(IntStringRequest(105, 25, ""));
    // Paying comes first, then the timer drops to 0, she is reported home, and the friend's throne
    // is free again. Calling her home further below costs nothing and has no 113.
    ASSERT_EQ((std::vector<unsigned>{113, 103, 105, 126}), Ids(f));
    EXPECT_EQ(std::make_pair(1, int(kGold - 1)), Pair(f[0], 113));
    EXPECT_EQ(std::make_pair(11, 0), Pair(f[1], 103));
    EXPECT_EQ(std::make_pair(15, std::string()), IntString(f[2], 105));
    EXPECT_EQ("", Str(Parse<NetPacket_FriendFarmData>(Feed(StringRequest(98, kPartner))[0], 98).prayingOwnerName));
    // Speeding her up (25) and calling her home (15) both need a prayer under way. Neither takes
    // gold when there is none.
    ExpectRefused(IntStringRequest(105, 25, ""), 105, "你的女神没有在聚灵中");
    ExpectRefused(IntStringRequest(105, 15, ""), 105, "你的女神没有在聚灵中");
    // Prayed again, then called home.
    ASSERT_EQ(3u, Feed(IntStringRequest(105, 13, kPartner)).size());
    f = Feed(IntStringRequest(105, 15, ""));
    ASSERT_EQ((std::vector<unsigned>{105, 103, 126}), Ids(f));
    EXPECT_EQ(std::make_pair(15, std::string()), IntString(f[0], 105));
    EXPECT_EQ(std::make_pair(11, 0), Pair(f[1], 103));
    EXPECT_EQ(0x08, Parse<Tessarine::NetPacket_FlashSociety>(f[2], 126).flags & 0x08) << "free again";
}

TEST_F(DevHomeSession, ThronesThatTakeNoGoddessAreRefused) {
    const struct {
        // 13 sends the goddess to the named player's throne, 16 sends a guest away from the hero's
        // own and needs no name.
        int kind;
        const char* name;
        const char* refusal;
    } refused[] = {
        {13, kRich, "对方的王座已经有女神在聚灵了"},
        {13, kFar, "对方的王座已经有女神在聚灵了"},
        {13, "无名氏", "对方不是你的好友"},
        {13, kPest, "对方不是你的好友"},
        {13, kHeroRole, "功能尚未开启"},  // the hero has no throne
        {16, "", "王座中没有正在聚灵的其它女神"},
    };
    for (const auto& c : refused) ExpectRefused(IntStringRequest(105, c.kind, c.name), 105, c.refusal);
    ExpectIgnored(IntStringRequest(105, 13, ""), "no name");
    // 14 is not a request the session knows, so it is ignored even with a friend's name that would
    // do for 13.
    ExpectIgnored(IntStringRequest(105, 14, kPartner), "no such request");
    ExpectIgnored(IntStringRequest(105, 13, std::string(65, 'a')), "a name of 65 bytes");
}

TEST_F(DevHomeSession, AGuestGoddessIsSentAwayOnce) {
    world.home.guest = kRich;
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::vector<Bytes> f = Feed(IntStringRequest(105, 16, ""));
    ASSERT_EQ((std::vector<unsigned>{106}), Ids(f));
    EXPECT_EQ(std::make_pair(17, 1), Pair(f[0], 106));
    // The first request cleared the throne for this session, so a second one finds nobody to send
    // away.
    ExpectRefused(IntStringRequest(105, 16, ""), 105, "王座中没有正在聚灵的其它女神");
}

TEST_F(DevHomeSession, HomeRequestsWaitForAHero) {
    // A fresh session with the handshake but no login has no hero to act for, so these requests
    // must leave a note and no answer, whatever they ask.
    session.reset(new devserver::DevSession(world, accounts));
    devloop_support::Feed(*session, Handshake(), notes);
    for (const Bytes& request : {StringRequest(121, kPartner), PlantRequest(0, 0, 1), NullRequest(94),
                                 StringRequest(98, kPartner), IntStringRequest(105, 13, kPartner)})
        ExpectIgnored(request, "before the login");
}

// ---- the world files ----

TEST(DevHomeWorld, HomesThatDisagreeWithTheFriendListFailToLoad) {
    const fs::path dir = MakeTempDir("devhome_world");
    ASSERT_FALSE(dir.empty());
    // A holds up to seven numbers. The second is the flags, the third the level, the last the
    // fields to steal from: 11 is friend, online and free throne, and 2 is field 1. The other
    // player has flags 0 and is black-listed.
    const std::string society =
        "<subject name=\"Society\"><Society><S N=\"友\" A=\"2,11,18,0,0,0,2\"/><S N=\"敌\" A=\"1,0\"/></Society>"
        "</subject>";
    // A friend with neither a free throne nor a field to steal from.
    const std::string plainFriend =
        "<subject name=\"Society\"><Society><S N=\"友\" A=\"2,3,18\"/></Society></subject>";
    // It bears out what the friend's entry promises: a throne without a guest, and field 1 ripe.
    // The fields take their index from their order, so the empty one in front is needed.
    const std::string goodFarm =
        "<farm owner=\"友\" throne=\"1\"><field/><field state=\"3\" kind=\"1\" quality=\"1\"/></farm>";
    const struct {
        const char* label;
        std::string pages;
        std::string home;  // empty: no home.xml
        // A failure must name the file at fault. Where the two files disagree, that is home.xml,
        // not the list in subjects.xml.
        const char* file;  // of the error; null: it loads
    } cases[] = {
        {"a farm that agrees", society, goodFarm, nullptr},
        {"three numbers of A", "<subject name=\"Society\"><Society><S N=\"x\" A=\"1,1,9\"/></Society></subject>", "",
         nullptr},
        {"no home.xml for a stealable friend", society, "", "home.xml"},
        {"the stolen field growing", society,
         "<farm owner=\"友\" throne=\"1\"><field/><field state=\"2\" ripeIn=\"9\"/></farm>", "home.xml"},
        {"the free throne missing", society,
         "<farm owner=\"友\"><field/><field state=\"3\"/></farm>", "home.xml"},
        {"the free throne taken", society,
         "<farm owner=\"友\" throne=\"1\" guest=\"敌\" prayer=\"5\"><field/><field state=\"3\"/></farm>",
         "home.xml"},
        {"the farm of a black-listed player", society, goodFarm + "<farm owner=\"敌\"/>", "home.xml"},
        {"a farm twice", society, goodFarm + goodFarm, "home.xml"},
        {"seven fields", society,
         "<farm owner=\"友\" throne=\"1\"><field/><field state=\"3\"/><field/><field/><field/><field/><field/></farm>",
         "home.xml"},
        {"a guest without prayer seconds", plainFriend,
         "<farm owner=\"友\" throne=\"1\" guest=\"敌\"/>", "home.xml"},
        {"a guest at no throne", plainFriend, "<farm owner=\"友\" guest=\"敌\" prayer=\"5\"/>", "home.xml"},
        {"a guest praying at a friend's throne", plainFriend,
         "<farm owner=\"友\" throne=\"1\" guest=\"敌\" prayer=\"5\"/>", nullptr},
        {"eight numbers of A", "<subject name=\"Society\"><Society><S N=\"x\" A=\"1,1,1,1,1,1,0,1\"/></Society>"
                                "</subject>",
         "", "subjects.xml"},
        {"a name twice", "<subject name=\"Society\"><Society><S N=\"x\"/><S N=\"x\"/></Society></subject>", "",
         "subjects.xml"},
        {"a level past 16 bits", "<subject name=\"Society\"><Society><S N=\"x\" A=\"1,1,65536\"/></Society></subject>",
         "", "subjects.xml"},
        {"a growing field without its timer",
         "<subject name=\"Home\"><Home><farm><field State=\"2\"/></farm></Home></subject>", "", "subjects.xml"},
        {"a growing field with its timer",
         "<subject name=\"TimePool\"><TimePool><t e=\"2\" time=\"30\"/></TimePool></subject>"
         "<subject name=\"Home\"><Home><farm><field State=\"2\"/></farm></Home></subject>",
         "", nullptr},
        {"a feed count of 3", "<subject name=\"Home\"><Home FeedCount=\"3\"/></subject>", "", "subjects.xml"},
        {"a crop kind of 3", "<subject name=\"Home\"><Home><farm><field State=\"1\" Classify=\"3\"/></farm></Home>"
                             "</subject>",
         "", "subjects.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Cases without a home.xml write none, so the one from the case before has to be gone.
        fs::remove_all(dir);
        WriteAll(dir / "subjects.xml", "<subjects>" + c.pages + "</subjects>");
        if (!c.home.empty()) WriteAll(dir / "home.xml", "<home>" + c.home + "</home>");
        devserver::DevWorld loaded;
        std::string error;
        // One check covers both outcomes: loading must succeed exactly when the case names no
        // file. If it fails unexpectedly, the error is printed.
        EXPECT_EQ(c.file == nullptr, devserver::LoadDevWorld(dir.string(), &loaded, &error)) << error;
        if (c.file) {
            EXPECT_NE(std::string::npos, error.find(c.file)) << error;
        }
    }
    // A farm of no ploughed field yields one empty field, as the client reads it.
    fs::remove_all(dir);
    WriteAll(dir / "subjects.xml", "<subjects><subject name=\"Home\"><Home><farm/></Home></subject></subjects>");
    devserver::DevWorld loaded;
    std::string error;
    ASSERT_TRUE(devserver::LoadDevWorld(dir.string(), &loaded, &error)) << error;
    ASSERT_EQ(1u, loaded.home.fields.size());
    EXPECT_EQ(devserver::WorldFarmField::c_Empty, loaded.home.fields[0].state);
    // This test has no fixture to tidy up after it, so it removes its directory itself.
    fs::remove_all(dir);
}

}  // namespace devhome_test
