// The devserver's forge family on the demo hero: forging on its schedule
// (69 operation 6, answered 78), advancing (77), magic pieces on and off
// (69 operation 1 with wallets 5 and 0), their star and grade steps (75),
// gems composed (72), inlaid and taken out (73), merged in place (74), holes
// dug (76); and the bundle's forge tables as the world reads them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/WalletPackets.h"

namespace devsessionforge_test {

using namespace Tessarine;
using namespace devloop_support;

// Gem ids as they stand in a piece's Gems attribute. Merging turns kRuby into kRuby2 and kRuby2
// into kRuby3, so these three are one red gem at levels 1, 2 and 3.
const char* const kRuby = "1A000004-0000-0000-0000-000000000004";
const char* const kRuby2 = "1A000023-0000-0000-0000-000000000023";
const char* const kRuby3 = "1A000024-0000-0000-0000-000000000024";
const char* const kSapphire = "1A000025-0000-0000-0000-000000000025";

// One packet serves both forging and moving pieces. The operation tells them apart, and the
// parameter is set only for a forge paid in gold, so moves leave it at 0.
Bytes UseGoods(unsigned char wallet, unsigned char operation, unsigned slot, unsigned char parameter = 0) {
    NetPacket_WalletUseGoods p(69);
    p.walletNumber = wallet;
    p.operation = operation;
    p.slot = slot;
    p.parameter = parameter;
    return FrameOf(p);
}

Bytes Forge(unsigned slot, bool gold = false) { return UseGoods(0, 6, slot, gold ? 1 : 0); }

Bytes Advance(unsigned slot) {
    NetPacket_Advanced p(77);
    p.slot = slot;
    return FrameOf(p);
}

// The first flag chooses a grade step over a star step, the second chooses gold as payment.
// Without gold, a star step uses up a second piece from the magic bag and a grade step uses
// crystals.
Bytes MagicStep(unsigned slot, bool grade, bool gold) {
    NetPacket_ForgeMagicEquip p(75);
    p.flag1 = grade ? 1 : 0;
    p.flag2 = gold ? 1 : 0;
    p.slot = slot;
    return FrameOf(p);
}

// The mode decides what the last number means: with mode 1 it is the gem's slot in the gem bag,
// with mode 0 the index of the hole to empty.
Bytes Inlay(unsigned char mode, unsigned piece, unsigned second) {
    NetPacket_InalyGem p(73);
    p.mode = mode;
    p.equipSlot = piece;
    p.secondSlot = second;
    return FrameOf(p);
}

// What one answer frame says, as one line: "113 0 11800", "63 0/5 17x1 <Goods .../>",
// "78 0", "76 0 3", "9 <refusal text>", "65 5".
std::string Said(const Bytes& frame) {
    const unsigned id = IdOf(frame);
    switch (id) {
        case 113: {
            // The second number is the new total, not the change: "113 0 11800" is 12000 copper
            // less 200. Kind 0 is copper, 1 gold and 2 crystals.
            const NetPacket_IntInt p = Parse<NetPacket_IntInt>(frame, 113);
            return "113 " + std::to_string(p.n1) + " " + std::to_string(p.n2);
        }
        case 63: {
            const NetPacket_WalletSlotChanged p = Parse<NetPacket_WalletSlotChanged>(frame, 63);
            std::string s = "63 " + std::to_string(p.walletNumber) + "/" + std::to_string(p.slot);
            // An emptied slot carries no goods to read, so this must return before the item fields
            // are used.
            if (!p.hasGoods) return s + " empty";
            s += " " + std::to_string(p.goods.itemId) + "x" + std::to_string(p.goods.count);
            return p.goods.xml.IsEmpty() ? s : s + " " + Str(p.goods.xml);
        }
        case 78: return "78 " + std::to_string(Parse<NetPacket_IntString>(frame, 78).n1);
        case 76: {
            const NetPacket_IntInt p = Parse<NetPacket_IntInt>(frame, 76);
            return "76 " + std::to_string(p.n1) + " " + std::to_string(p.n2);
        }
        case 9: return "9 " + Str(Parse<NetPacket_IntString>(frame, 9).str1);
        case 65: return "65 " + std::to_string(Parse<NetPacket_Int>(frame, 65).n1);
        // An unexpected frame still yields a line, so it shows up as a mismatch instead of
        // vanishing from the comparison.
        default: return "id " + std::to_string(id);
    }
}

struct Step {
    const char* what;
    Bytes ask;
    std::vector<std::string> answers;
};

class DevForge : public SampleSessionTest {
protected:
    // Plays the steps against one session, so each step starts from what the earlier ones left
    // behind. A mismatch does not stop the run; later steps may then differ only as a consequence,
    // so read the first reported one first.
    void Run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            std::vector<std::string> said;
            for (const Bytes& f : Feed(step.ask)) said.push_back(Said(f));
            // Compares the whole list, so a missing, extra or reordered frame fails just as a
            // wrong value does.
            EXPECT_EQ(step.answers, said);
        }
    }
};

TEST_F(DevForge, SortingTheMagicBagTellsTheGhostCrystals) {
    Run({
        {"the magic bag", IntRequest(65, 5), {"65 5", "113 2 50"}},
        {"the gem bag", IntRequest(65, 4), {"65 4"}},
    });
}

// Slot 5 holds 布靴 at forge level 1 (grade 0): 200 copper, then 300 a step.
TEST_F(DevForge, ForgingSucceedsThenFailsInTurnAndGoldMakesItCertain) {
    // Copper runs 12000 - 200 = 11800, then 300 for each of the two tries at level 2, 400 at level
    // 3 and 500 at level 4. A failure sends no 63, as the piece is unchanged. The gold forge uses
    // up no turn of the success and failure schedule, so the plain forge after it gets the failure
    // that was due.
    Run({
        {"first: success", Forge(5), {"113 0 11800", "63 0/5 17x1 <Goods Forge=\"2\" />", "78 0"}},
        {"second: failure, still paid", Forge(5), {"113 0 11500", "78 1"}},
        {"third: success", Forge(5), {"113 0 11200", "63 0/5 17x1 <Goods Forge=\"3\" />", "78 0"}},
        {"gold: certain, 20 gold at level 3", Forge(5, true),
         {"113 0 10800", "113 1 280", "63 0/5 17x1 <Goods Forge=\"4\" />", "78 0"}},
        {"the schedule went on from where it was: failure", Forge(5), {"113 0 10300", "78 1"}},
    });
}

TEST_F(DevForge, ForgingIsRefusedWithoutAPieceOrAtTheAdvanceOrTheHerosLevel) {
    // Each refusal is a single 9 frame with no 113 before it: nothing is charged when a forge is
    // turned down.
    Run({
        {"slot 1 stands at its advance", Forge(1), {"9 进阶以后才能继续强化"}},
        {"no piece in slot 8", Forge(8), {"9 没有装备不能进行强化"}},
        {"a magic slot is not forged this way", Forge(7), {"9 没有装备不能进行强化"}},
    });
    // Forge level 1 would become 2, above a level 1 hero. The new sign-in starts a session on the
    // edited hero.
    world.hero.level = 1;
    SignIn();
    Run({{"level 1 hero, forge level 1", Forge(5), {"9 强化等级不能超过角色等级"}}});
    // The level goes back up so that the level rule does not answer first; 10 copper then falls
    // short of the 200 this forge costs.
    world.hero.level = 20;
    world.hero.currency0 = 10;
    SignIn();
    Run({{"10 copper", Forge(5), {"9 铜币不足"}}});
}

TEST_F(DevForge, AdvancingTakesTheCostsAndTheMaterialAndKeepsTheForgeLevel) {
    // Advancing swaps the item id but keeps Forge at 5. That is why slot 2 cannot advance twice in
    // a row: the next grade asks for 10.
    Run({
        {"slot 2: no material, into 皮甲", Advance(2), {"113 0 10000", "63 0/2 25x1 <Goods Forge=\"5\" />"}},
        {"slot 1: no 精铁", Advance(1), {"9 进阶材料不足"}},
        {"slot 4: not forged far enough", Advance(4), {"9 继续强化才能进阶该装备"}},
        {"slot 2 again: grade 1 needs forge level 10", Advance(2), {"9 继续强化才能进阶该装备"}},
    });
    // One of the two units is used, so slot 23 is left with 8x1. Copper again ends at 10000
    // because the fresh sign-in starts from 12000, not from the total the steps above left.
    world.hero.units[0].wallets[1].push_back({8, 23, 2, ""});  // 精铁 in the free bag slot 23
    SignIn();
    Run({{"slot 1 with 精铁", Advance(1),
          {"113 0 10000", "63 1/23 8x1", "63 0/1 23x1 <Goods Forge=\"5\" />"}}});
}

TEST_F(DevForge, MagicPiecesGoOnAndOffBetweenTheMagicBagAndTheirSlots) {
    // The same operation moves a piece both ways, and the wallet tells the direction. The emptied
    // source is reported before the filled target. Step one frees bag slot 1, which is why the
    // piece taken off lands there, with its Forge value intact.
    Run({
        {"镇魂铃 from bag slot 1 onto slot 8", UseGoods(5, 1, 1), {"63 5/1 empty", "63 0/8 40x1"}},
        {"鬼面符 off slot 7 into the first free bag slot", UseGoods(0, 1, 7),
         {"63 0/7 empty", "63 5/1 38x1 <Goods Forge=\"3\" />"}},
        {"and on again", UseGoods(5, 1, 1), {"63 5/1 empty", "63 0/7 38x1 <Goods Forge=\"3\" />"}},
        {"nothing in bag slot 9", UseGoods(5, 1, 9), {"9 物品不存在"}},
    });
}

// Slot 7: 鬼面符 at forge level 3; the bag's 鬼面符 at level 1 is the star material.
TEST_F(DevForge, MagicStarAndGradeStepsTakeTheMaterialCrystalsOrGold) {
    // Gold goes 300 to 250 for the star step. The grade step takes 50 - 30 = 20 crystals and three
    // of the five stars, so level 8 counts as two stars, one short of the next grade. The charge
    // does not come from the row looked up with 5, which holds 10 crystals.
    Run({
        {"star with the bag's piece", MagicStep(7, false, false),
         {"63 5/0 empty", "63 0/7 38x1 <Goods Forge=\"4\" />"}},
        {"no second piece left", MagicStep(7, false, false), {"9 没有找到升星辅鬼器"}},
        {"star with gold: row 4", MagicStep(7, false, true), {"113 1 250", "63 0/7 38x1 <Goods Forge=\"5\" />"}},
        {"five stars are the top", MagicStep(7, false, true), {"9 星等已达到最大"}},
        {"grade with crystals: level 5 to 8, row 7", MagicStep(7, true, false),
         {"113 2 30", "63 0/7 39x1 <Goods Forge=\"8\" />"}},
        {"two stars are too few", MagicStep(7, true, false), {"9 需要至少3星才能升阶至下个等级"}},
        {"no piece in slot 9", MagicStep(9, true, false), {"9 物品不存在"}},
    });
}

// Gem bag: three 红宝石 in slot 0, a 蓝宝石 in slot 1. Slot 3's 铁盔 has one
// hole of two dug, a 红宝石 in it.
TEST_F(DevForge, GemsComposeInlayComeOutMergeAndHolesAreDug) {
    // Ends inside the open Gems attribute; each expectation adds the holes and closes it. Holes
    // are separated by semicolons and an open one is empty text, so a ruby followed by ";" means
    // hole 0 filled and hole 1 open.
    const std::string helmet = "63 0/3 15x1 <Goods Forge=\"3\" Gems=\"";
    // The order matters: composing leaves one ruby in bag slot 0 and the level 2 gem in slot 2,
    // and the two merges use up exactly these. They cost 1000 copper and 5 gold, then 2000 and 10,
    // which takes copper from 11000 to 8000 and gold from 285 to 270.
    Run({
        {"two 红宝石 into one of level 2", IntInt(72, 4, 1),
         {"113 0 11000", "113 1 295", "63 4/0 4x1", "63 4/2 35x1"}},
        {"one left: too few", IntInt(72, 4, 1), {"9 宝石数量不足"}},
        {"level 3 is the top", IntInt(72, 36, 1), {"9 宝石已达到最大等级"}},
        {"no open hole", Inlay(1, 3, 1), {"9 装备上已没有可镶嵌的位置"}},
        {"a second hole for 10 gold", IntInt(76, 0, 3),
         {"113 1 285", helmet + kRuby + ";\" />", "76 0 3"}},
        {"the limit of two is reached", IntInt(76, 0, 3), {"9 没有可以打孔的位置了"}},
        {"a second red gem is refused", Inlay(1, 3, 0), {"9 装备上已镶嵌了同类别的宝石"}},
        {"the blue one goes into the open hole", Inlay(1, 3, 1),
         {"63 4/1 empty", helmet + kRuby + ";" + kSapphire + "\" />"}},
        {"the red one comes out onto its stack", Inlay(0, 3, 0),
         {"63 4/0 4x2", helmet + ";" + kSapphire + "\" />"}},
        {"an open hole has nothing to take out", Inlay(0, 3, 0), {"9 宝石不存在"}},
        {"the red one back in", Inlay(1, 3, 0), {"63 4/0 4x1", helmet + kRuby + ";" + kSapphire + "\" />"}},
        {"merged in place with the last bag one", IntInt(74, 0, 3),
         {"113 0 10000", "113 1 280", "63 4/0 empty", helmet + kRuby2 + ";" + kSapphire + "\" />"}},
        {"and with the composed level 2 one", IntInt(74, 0, 3),
         {"113 0 8000", "113 1 270", "63 4/2 empty", helmet + kRuby3 + ";" + kSapphire + "\" />"}},
        {"no level 3 gem in the bag to merge with", IntInt(74, 0, 3), {"9 宝石数量不足"}},
        {"a hole index past the dug ones", IntInt(74, 5, 3), {"9 宝石不存在"}},
    });
}

TEST_F(DevForge, TheTipListCarriesTheForgeNotice) {
    const std::vector<Bytes> tips = Feed(NullRequest(135));
    bool found = false;
    // Searches the raw frame bytes. Building the string from iterators keeps zero bytes inside the
    // frame from cutting the search short.
    for (const Bytes& f : tips)
        found = found || std::string(f.begin(), f.end()).find("_ForgeEquip") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST(DevForgeWorld, TheBundlesTablesAgreeWithItsItems) {
    devserver::DevWorld world;
    std::string error;
    ASSERT_TRUE(devloop_support::LoadSampleWorld(&world, &error)) << error;
    const devserver::WorldForge& forge = world.forge;
    // Every worn piece's chain: grades 0, 1, 2 linked, rising holes, an
    // advance row per step and forge rows up to each requirement.
    for (const uint32_t first : {1u, 7u, 15u, 16u, 17u, 18u}) {
        SCOPED_TRACE(first);
        uint32_t id = first;
        uint32_t holes = 0;
        for (uint32_t grade = 0; grade < 3; ++grade) {
            const auto item = world.items.find(id);
            ASSERT_NE(world.items.end(), item);
            EXPECT_EQ(grade, item->second.level);
            // Starting from 0, a strict rise means at least one hole at grade 0, two at grade 1
            // and three at grade 2.
            EXPECT_GT(item->second.inlaySlots, holes);
            holes = item->second.inlaySlots;
            // Rows are found by the grade being reached, so a grade 2 piece asks for grade 3,
            // which must not exist.
            const devserver::WorldAdvanceRow* advance = forge.Advance(item->second.slot, grade + 1);
            if (grade == 2) {
                EXPECT_EQ(nullptr, advance);
                EXPECT_EQ(0u, item->second.nextItem);
                break;
            }
            ASSERT_NE(nullptr, advance);
            // A piece keeps its forge level when it advances, so a grade starts where the last one
            // ended. With a need of 10 at grade 1, rows 5 to 10 must all be there, the last
            // included.
            for (uint32_t level = grade * 5; level <= advance->needForge; ++level)
                EXPECT_NE(nullptr, forge.Forge(item->second.slot, level, grade)) << level;
            id = item->second.nextItem;
        }
    }
    // The row behind advancing slot 1 in the session test above, which uses up one of item 8.
    const devserver::WorldAdvanceRow* sword = forge.Advance(1, 1);
    ASSERT_NE(nullptr, sword);
    EXPECT_EQ(8u, sword->materialItem);
    EXPECT_EQ(1u, sword->materialCount);
    EXPECT_EQ(nullptr, forge.Magic(7, 18));
    ASSERT_NE(nullptr, forge.Magic(7, 5));
    EXPECT_EQ(10u, forge.Magic(7, 5)->gradeCrystals);
    ASSERT_NE(nullptr, forge.Compose(9));  // clamped to the last row
}

}  // namespace devsessionforge_test
