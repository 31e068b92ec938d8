// The devserver's goods and buddies: the wallet sort as the client sorts,
// the hired buddy at login and its dismissal, and the details of a town
// player the client looks at (52 ... 53).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ScenePackets.h"
#include "net/packets/WalletPackets.h"

namespace devgoods_test {

using namespace Tessarine;
using namespace devloop_support;

Bytes UseGoods(unsigned char wallet, unsigned slot) {
    NetPacket_WalletUseGoods p(69);
    p.walletNumber = wallet;
    p.operation = 1;
    p.slot = slot;
    return FrameOf(p);
}

Bytes StringAsk(unsigned short id, const char* text) {
    NetPacket_String p(id);
    p.str1 = text;
    return FrameOf(p);
}

Bytes IntStringAsk(unsigned short id, int value, const char* text) {
    NetPacket_IntString p(id);
    p.n1 = value;
    p.str1 = text;
    return FrameOf(p);
}

Bytes SubjectAsk(const char* player, const char* subject) {
    NetPacket_StringString p(56);
    p.str1 = player;
    p.str2 = subject;
    return FrameOf(p);
}

std::string Refusal(const std::vector<Bytes>& frames, unsigned short id) {
    if (frames.size() != 1) return "(" + std::to_string(frames.size()) + " frames)";
    const NetPacket_IntString result = Parse<NetPacket_IntString>(frames[0], 9);
    EXPECT_EQ(static_cast<int>(0x80000000u | id), result.n1);
    return Str(result.str1);
}

class DevGoods : public SampleSessionTest {};

// The bag as the session holds it after a sort: a take-off names the first
// free slot, so the goods' places show through it.
TEST_F(DevGoods, TheSortOrdersAndMergesAsTheClientDoes) {
    std::vector<devserver::WorldGoods>& bag = world.hero.units[0].wallets[1];
    bag.clear();
    bag.push_back({19, 9, 1, ""});                        // the rename card
    bag.push_back({2, 4, 5, ""});                         // potions, max 30
    bag.push_back({1, 7, 1, "<Goods Forge=\"1\"/>"});    // swords: the better forge first
    bag.push_back({2, 2, 28, ""});
    bag.push_back({1, 0, 1, "<Goods Forge=\"4\"/>"});
    bag.push_back({4, 5, 3, ""});                         // gems
    bag.push_back({999, 1, 1, ""});                       // not in the item table: last
    world.hero.bagSlots = 20;
    SignIn();

    const std::vector<Bytes> sorted = Feed(IntRequest(65, 1));
    ASSERT_EQ(1u, sorted.size());
    EXPECT_EQ(1, Parse<NetPacket_Int>(sorted[0], 65).n1);

    // Swords, potions (28 + 2 = 30, then 3), gems, the card, the unknown.
    const std::vector<std::pair<unsigned, unsigned>> expected = {{1, 1}, {1, 1}, {2, 30}, {2, 3},
                                                                 {4, 3}, {19, 1}, {999, 1}};
    // Equip each sword back and forth to read the forge order: the sword
    // in slot 0 goes on and the worn one comes back to slot 0.
    std::vector<Bytes> frames = Feed(UseGoods(1, 0));
    ASSERT_EQ(2u, frames.size());
    EXPECT_EQ("<Goods Forge=\"4\"/>",
              Str(Parse<NetPacket_WalletSlotChanged>(frames[1], 63).goods.xml));
    // Slots 0 to 6 are taken, so the worn sword taken off lands in 7.
    frames = Feed(UseGoods(0, 3));
    ASSERT_EQ(2u, frames.size());
    EXPECT_EQ(static_cast<unsigned>(expected.size()), Parse<NetPacket_WalletSlotChanged>(frames[1], 63).slot);

    // Sorting again changes nothing more: the same answer.
    EXPECT_EQ((std::vector<unsigned>{65}), Ids(Feed(IntRequest(65, 1))));
    // Worn equipment and unknown wallets are not sorted.
    EXPECT_EQ("该背包不能整理", Refusal(Feed(IntRequest(65, 0)), 65));
    EXPECT_EQ("该背包不能整理", Refusal(Feed(IntRequest(65, 6)), 65));
}

TEST_F(DevGoods, TheHiredBuddyComesWithTheLoginAndGoesWithItsGuid) {
    session.reset(new devserver::DevSession(world, accounts));
    Feed(Handshake());
    const std::vector<Bytes> login = Feed(DemoLogin());
    ASSERT_EQ(kDemoLoginFrames, login.size());
    const NetPacket_SynchBuddy buddy = Parse<NetPacket_SynchBuddy>(login[3], 58);
    EXPECT_EQ(2u, buddy.recordId);
    EXPECT_EQ(1, buddy.slot);
    EXPECT_EQ(0, buddy.mode);
    EXPECT_EQ(12u, buddy.level);

    NetPacket_Guid other(60);
    other.guid = _String2Guid("3D000001-0000-0000-0000-000000000001");  // a record not hired
    EXPECT_EQ("没有这个伙伴", Refusal(Feed(FrameOf(other)), 60));
    NetPacket_Guid fire(60);
    fire.guid = _String2Guid("3D000002-0000-0000-0000-000000000002");
    const std::vector<Bytes> fired = Feed(FrameOf(fire));
    ASSERT_EQ(1u, fired.size());
    EXPECT_EQ(1, Parse<NetPacket_Int>(fired[0], 60).n1);
    EXPECT_EQ("没有这个伙伴", Refusal(Feed(FrameOf(fire)), 60));
}

// Using the rename card (bag slot 29) only opens the client's dialog; the
// rename takes it.
TEST_F(DevGoods, TheRenameCardGoesWithTheRenameNotWithItsUse) {
    NetPacket_WalletUseGoods use(69);
    use.walletNumber = 1;
    use.operation = 2;
    use.slot = 29;
    EXPECT_TRUE(Feed(FrameOf(use)).empty());
    ASSERT_EQ(1u, notes.size());
    EXPECT_NE(std::string::npos, notes[0].find("waits for the new name"));
    const std::vector<Bytes> renamed = Feed(IntStringAsk(390, 29, "新名字"));
    ASSERT_EQ((std::vector<unsigned>{64, 390}), Ids(renamed));
    EXPECT_EQ(0u, Parse<NetPacket_WalletSlotNumber>(renamed[0], 64).stackCount);
    EXPECT_EQ("新名字", Str(Parse<NetPacket_String>(renamed[1], 390).str1));
}

// A costume of the hero's profession (1) goes on; another profession's
// class or a negative one is refused.
TEST_F(DevGoods, CostumesOfTheHerosProfessionGoOn) {
    for (int kind : {2, 0, 3}) {
        const std::vector<Bytes> worn = Feed(IntRequest(367, kind));
        ASSERT_EQ(1u, worn.size()) << kind;
        const NetPacket_IntInt answer = Parse<NetPacket_IntInt>(worn[0], 367);
        EXPECT_EQ(kind, answer.n1);
        EXPECT_EQ(0, answer.n2);
    }
    EXPECT_EQ("没有这件时装", Refusal(Feed(IntRequest(367, 9)), 367));
    EXPECT_EQ("没有这件时装", Refusal(Feed(IntRequest(367, -1)), 367));
}

// The chain the client drives for a town player: 52, 54, 307, 56 three
// times, 53 twice; the last answer ends it with unit -1.
TEST_F(DevGoods, ATownPlayerOnShowAnswersEveryStepOfTheChain) {
    // The first ask names the player as the town shows it.
    const std::vector<Bytes> details = Feed(StringAsk(52, "富甲一方"));
    ASSERT_EQ(1u, details.size());
    const NetPacket_SynchPlayer player = Parse<NetPacket_SynchPlayer>(details[0], 52);
    EXPECT_EQ("vip", Str(player.roleName));
    EXPECT_EQ("富甲一方", Str(player.showName));
    EXPECT_EQ(1, player.profession);
    EXPECT_EQ("青云门", Str(player.guildName));
    EXPECT_EQ(203u, player.unitId);
    EXPECT_EQ(35u, player.level);
    EXPECT_EQ(10u, player.vipLevel);
    EXPECT_EQ(2u, player.fashionKind);
    EXPECT_GT(player.battleData[0], 0u);  // life

    const std::vector<Bytes> buddies = Feed(IntStringAsk(54, 0, "vip"));
    ASSERT_EQ(1u, buddies.size());
    EXPECT_EQ(0u, Parse<NetPacket_SynchBuddyOfPlayer>(buddies[0], 54).buddyId);

    const std::vector<Bytes> pets = Feed(StringAsk(307, "vip"));
    ASSERT_EQ(1u, pets.size());
    const NetPacketSynchPet end = Parse<NetPacketSynchPet>(pets[0], 307);
    EXPECT_EQ(1u, end.w[0]);
    EXPECT_EQ(0xFFFFFFFFu, end.w[1]);

    for (const char* subject : {"Skill", "CultureGod", "Famous"}) {
        const std::vector<Bytes> page = Feed(SubjectAsk("vip", subject));
        ASSERT_EQ(1u, page.size()) << subject;
        const NetPacket_EnableSubject enable = Parse<NetPacket_EnableSubject>(page[0], 42);
        EXPECT_EQ(1u, enable.owner) << subject;
        EXPECT_EQ(subject, Str(enable.name));
    }

    const std::vector<Bytes> items = Feed(IntStringAsk(53, 0, "vip"));
    ASSERT_EQ(1u, items.size());
    const NetPacket_SynchPlayersItems worn = Parse<NetPacket_SynchPlayersItems>(items[0], 53);
    EXPECT_EQ(0, worn.unit);
    ASSERT_EQ(3u, worn.goodsCount);
    EXPECT_EQ(1u, worn.goods[0].itemId);
    EXPECT_EQ(1u, worn.goods[0].slot);
    EXPECT_NE(std::string::npos, Str(worn.goods[0].xml).find("Forge=\"3\""));
    EXPECT_EQ(6u, worn.goods[2].slot);
    const std::vector<Bytes> last = Feed(IntStringAsk(53, 1, "vip"));
    ASSERT_EQ(1u, last.size());
    EXPECT_EQ(-1, Parse<NetPacket_SynchPlayersItems>(last[0], 53).unit);

    // A name the town does not have gets no answer, only a note.
    EXPECT_TRUE(Feed(StringAsk(52, "nobody")).empty());
    ASSERT_EQ(1u, notes.size());
    EXPECT_NE(std::string::npos, notes[0].find("no such player"));
}

}  // namespace devgoods_test
