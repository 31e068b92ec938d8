// The wallet packets 62 to 66, 70, 76 and 79 through the application's
// receive entry into the lead hero's units.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/NetStream.h"
#include "net/packets/WalletPackets.h"
#include "support/GameTestSupport.h"
#include "unit/HeroPacketHandlers.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace walletpackethandlers_test {

using capturing_app_support::Bytes;
using goods_test_support::Ev;
using goods_test_support::EventLog;
using Tessarine::ItemAttribute;
using Tessarine::QMGoods;
using Tessarine::QMHeroUnit;
using Tessarine::QMWallet;

// Each test builds a wallet packet, turns it into a frame and feeds it to the running application,
// then checks the lead hero's wallets, the events they raised and, in places, the frames sent
// back. SetUp starts the application before it registers the handlers and installs the hero,
// because the packets reach the wallets through those two. The fixture keeps its own pointer to
// the hero, so a test can still look at the bag after taking the hero away from the application.
// The handler table outlives a single test, so TearDown clears it.
const unsigned short c_WalletHandlerIds[] = {62, 63, 64, 65, 66, 70, 76, 79};
// Every id RegisterHeroPacketHandlers fills, so that none outlives the test.
const unsigned short c_AllHeroIds[] = {40, 41, 42, 43, 44, 58, 60, 62, 63, 64, 65, 66, 67,
                                       70, 76, 79, 113, 114, 115, 116, 135, 136, 137, 390};

Bytes FrameOf(Tessarine::NetPacket& packet) { return test_support::PacketFrame(packet); }

// A lead hero with the six wallets, a stackable potion in the bag, the
// handlers registered and frames captured.
class WalletHandlers : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        // A failed start returns from SetUp here. gtest still runs TearDown, which therefore has
        // to cope with a null application and an empty hero.
        ASSERT_NO_FATAL_FAILURE(Start("unit_wallet_handlers"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        Tessarine::RegisterHeroPacketHandlers();
        potion = AddPotion(9601, 20);
        hero = QMHeroUnit::make();
        // One size per wallet, in index order. Index 1 is the bag used by the tests, hence the 20
        // slots they expect.
        const unsigned long sizes[Tessarine::Wallet_Count] = {11, 20, 8, 8, 60, 50};
        for (unsigned k = 0; k < Tessarine::Wallet_Count; ++k) {
            hero->wallets[k] = stl::shared_ptr<QMWallet>::make(hero.get(), static_cast<Tessarine::WalletClassify>(k));
            hero->wallets[k]->ResizeSlot(sizes[k], Tessarine::WalletSynch_Silent);
        }
        App()->setLeadHero(hero);
        // The bag starts with stacks of 4 and 2 and a gap at slot 4. The merge test relies on
        // their sum of 6, the removal test on the gap.
        bag().SwapItem(3, Goods(potion, 4), Tessarine::WalletSynch_Silent);
        bag().SwapItem(5, Goods(potion, 2), Tessarine::WalletSynch_Silent);
        // Attached after the two swaps, so the log starts without the fixture's own changes.
        events.Attach(bag());
        // Drops the frames captured during setup, so that a later check for no frames speaks about
        // the tested packets alone.
        TakeFrames();
    }

    void TearDown() override {
        for (unsigned short id : c_AllHeroIds) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        // The application's reference goes before the fixture's own, while the application still
        // exists. The check covers a start that failed.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero.reset();
        ReleaseApp();
        Stop();
        HeroFixture::TearDown();
    }

    // Valid once SetUp has filled the wallets. It goes through the fixture's hero and not the
    // application's, so it also works without a lead hero.
    QMWallet& bag() { return *hero->wallets[Tessarine::Wallet_1]; }
    void Receive(Tessarine::NetPacket& packet) { CapturingApp::Receive(FrameOf(packet)); }

    // Builds a packet 64. The announced change is fixed at 2 whatever the count, so a test can
    // tell the packet's number from a computed difference.
    Tessarine::NetPacket_WalletSlotNumber Stack(unsigned char unit, unsigned char wallet, int slot, unsigned count) {
        Tessarine::NetPacket_WalletSlotNumber packet(64);
        packet.unitIndex = unit;
        packet.walletNumber = wallet;
        packet.stackChange = 2;
        packet.slot = slot;
        packet.stackCount = count;
        return packet;
    }

    stl::shared_ptr<QMHeroUnit> hero;
    ItemAttribute* potion = nullptr;
    EventLog events;
};

TEST_F(WalletHandlers, EveryWalletIdIsRegistered) {
    for (unsigned short id : c_WalletHandlerIds)
        EXPECT_NE(Tessarine::NetDispatch::GetGamePacketHandler(id), nullptr) << id;
}

TEST_F(WalletHandlers, StackPacketEmptiesSetsOrDeletes) {
    // Slot 3 set to 7: the change of 2 is announced for the potion.
    Tessarine::NetPacket_WalletSlotNumber set = Stack(0, 1, 3, 7);
    Receive(set);
    ASSERT_TRUE(bag()[3]);
    EXPECT_EQ(bag()[3]->stack, 7);
    // The stack went from 4 to 7, a difference of 3, yet the event carries the packet's 2. The
    // event value packs item id and change: 9601 * 256 + 2 = 2457858.
    EXPECT_NE(std::find(events.events.begin(), events.events.end(),
                        Ev(Tessarine::WalletEvent_StackChange, 9601 * 256 + 2)),
              events.events.end());
    events.Clear();

    // Count 0 deletes the slot; an empty slot has nothing to announce for.
    Tessarine::NetPacket_WalletSlotNumber deleted = Stack(0, 1, 3, 0);
    Receive(deleted);
    EXPECT_FALSE(bag()[3]);
    EXPECT_TRUE(bag()[5]);
    // The packet still says a change of 2, so this shows that the announcement depends on goods
    // being left in the slot.
    for (const std::pair<int, long>& e : events.events) EXPECT_NE(e.first, Tessarine::WalletEvent_StackChange);
    events.Clear();

    // Another unit's byte, or a wallet above 5: nothing changes.
    for (Tessarine::NetPacket_WalletSlotNumber ignored : {Stack(1, 1, 5, 9), Stack(0, 6, 5, 9)}) {
        // The loop variable is a copy because the elements of an initializer list are const and
        // framing takes a non-const packet.
        Receive(ignored);
        EXPECT_EQ(bag()[5]->stack, 2);
    }

    // Slot -1 empties the whole wallet; the frame carries no count.
    Tessarine::NetPacket_WalletSlotNumber emptied = Stack(0, 1, -1, 0);
    const Bytes frame = FrameOf(emptied);
    // The fixture's Receive takes a packet and hides the base one that takes bytes, hence the
    // qualified call.
    CapturingApp::Receive(frame);
    EXPECT_EQ(bag().get_NumItemSlot(), 0);
    EXPECT_EQ(bag().get_SlotCount(), 20u) << "the slots stay";
    // Handling these packets sends nothing back.
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(WalletHandlers, SlotChangeWithoutGoodsEmptiesTheSlot) {
    Tessarine::NetPacket_WalletSlotChanged packet(63);
    packet.unitIndex = 0;
    packet.walletNumber = 1;
    packet.hasGoods = false;
    // A change of 3 without goods must not be announced; the same number is expected in the event
    // once goods come along.
    packet.stackChange = 3;
    packet.slot = 5;
    Receive(packet);
    EXPECT_FALSE(bag()[5]);
    EXPECT_TRUE(bag()[3]);
    for (const std::pair<int, long>& e : events.events) EXPECT_NE(e.first, Tessarine::WalletEvent_StackChange);

    // With goods: the slot takes them and the change is announced.
    events.Clear();
    // The packet is reused, so unit, wallet, slot and change stay as set above. Slot 5 is empty by
    // now, which makes this a fill and not a replacement.
    packet.hasGoods = true;
    packet.goods.itemId = 9601;
    packet.goods.slot = 5;
    packet.goods.count = 6;
    Receive(packet);
    ASSERT_TRUE(bag()[5]);
    EXPECT_EQ(bag()[5]->stack, 6);
    EXPECT_NE(std::find(events.events.begin(), events.events.end(),
                        Ev(Tessarine::WalletEvent_StackChange, 9601 * 256 + 3)),
              events.events.end());
}

TEST_F(WalletHandlers, SortMergeWorksOnTheLeadHerosOwnWallet) {
    // A hired buddy's bag is never the one sorted: the packet names no unit.
    stl::shared_ptr<Tessarine::QMBuddyUnit> buddy = stl::shared_ptr<Tessarine::QMBuddyUnit>::make();
    buddy->unitIndex = 1;
    buddy->wallets[1] = stl::shared_ptr<QMWallet>::make(buddy.get(), Tessarine::Wallet_1);
    buddy->wallets[1]->ResizeSlot(8, Tessarine::WalletSynch_Silent);
    // One potion away from slot 0: a sort of this bag would move it, which the last two checks
    // would notice.
    buddy->wallets[1]->SwapItem(4, Goods(potion, 1), Tessarine::WalletSynch_Silent);
    hero->hiredBuddies.push_back(buddy);

    Tessarine::NetPacket_Int packet(65);
    packet.n1 = 1;
    Receive(packet);
    // Both stacks merged into the first slot.
    ASSERT_TRUE(bag()[0]);
    // 4 + 2 = 6 in slot 0; the old places 3 and 5 are left empty.
    EXPECT_EQ(bag()[0]->stack, 6);
    EXPECT_FALSE(bag()[1]);
    EXPECT_FALSE(bag()[3]);
    EXPECT_FALSE(bag()[5]);
    EXPECT_TRUE((*buddy->wallets[1])[4]);
    EXPECT_FALSE((*buddy->wallets[1])[0]);
    hero->hiredBuddies.clear();
}

TEST_F(WalletHandlers, SlotCountRemovalAndTreasureSeconds) {
    Tessarine::NetPacket_WalletQuerySlot count(62);
    count.unitIndex = 0;
    count.walletNumber = 1;
    count.slotCount = 25;
    Receive(count);
    EXPECT_EQ(bag().get_SlotCount(), 25u);

    Tessarine::NetPacket_WalletRemoveSlot removal(66);
    removal.unitIndex = 0;
    // 0x81 & 0x7F = 1, the bag. With the top bit left in, the number would be 129, far above the
    // last wallet.
    removal.walletNumber = 0x81;  // bits 0-6 name the wallet
    removal.slot = 3;
    Receive(removal);
    // The slots behind close up.
    EXPECT_FALSE(bag()[3]);
    // The stack of 2 moves from slot 5 to 4 and the empty slot 4 becomes slot 3. The slot count
    // stays at 25 all the same.
    ASSERT_TRUE(bag()[4]);
    EXPECT_EQ(bag()[4]->stack, 2);
    EXPECT_EQ(bag().get_SlotCount(), 25u);

    // Negative seconds count as 0. A plain conversion of -5 to 32-bit unsigned would give
    // 4294967291.
    for (std::pair<int, unsigned> c : {std::make_pair(600, 600u), std::make_pair(-5, 0u)}) {
        Tessarine::NetPacket_Int secs(70);
        secs.n1 = c.first;
        Receive(secs);
        EXPECT_EQ(hero->treasureWalletSecs, c.second) << c.first;
    }

    // A new hole and award items have nowhere to show yet; they change nothing.
    Tessarine::NetPacket_IntInt hole(76);
    hole.n1 = 0;
    hole.n2 = 2;
    Receive(hole);
    Tessarine::NetPacket_AwardItemsShowTip award(79);
    award.showWhere = 2;
    award.items.resize(1);
    award.items[0].itemId = 9601;
    award.items[0].count = 1;
    Receive(award);
    // The one stack left is the 2 potions now in slot 4; the awarded potion was not put in the
    // bag.
    EXPECT_EQ(bag().get_NumItemSlot(), 1);
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(WalletHandlers, NothingHappensWithoutALeadHero) {
    App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    Tessarine::NetPacket_WalletSlotNumber emptied = Stack(0, 1, -1, 0);
    Receive(emptied);
    Tessarine::NetPacket_Int sort(65);
    sort.n1 = 1;
    Receive(sort);
    Tessarine::NetPacket_Int secs(70);
    secs.n1 = 9;
    Receive(secs);
    // Both stacks, their places and the seconds are as SetUp left them, although each of the three
    // packets would have changed something with a lead hero present.
    EXPECT_EQ(bag().get_NumItemSlot(), 2);
    EXPECT_TRUE(bag()[3]);
    EXPECT_EQ(hero->treasureWalletSecs, 0u);
}

}  // namespace walletpackethandlers_test
