// Wallets: reading and finding, the fit tests, placing, swapping, deleting
// and removing slots with the owner told before the event, sorting with a
// rule that is not a strict weak ordering, merging, resizing with its bound,
// and clearing.

#include "unit/QMWallet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "unit/GoodsTestSupport.h"
#include "unit/QMEquipableUnit.h"

namespace qmwallet_test {

using goods_test_support::Ev;
using goods_test_support::EventLog;
using goods_test_support::GoodsFixture;
using goods_test_support::GuidOfId;
using Tessarine::ItemAttribute;
using Tessarine::QMEquipableUnit;
using Tessarine::QMGoods;
using Tessarine::QMWallet;
using Tessarine::WalletClassify;
using Tessarine::WalletSynch_Notify;
using Tessarine::WalletSynch_Silent;

// Expected wallet events, in order, as pairs of code and value. In the tests below 0 carries a new
// slot count, 1 a changed slot or -1 for the wallet as a whole, 2 the end of the wallet, and 3 a
// stack notice. The vectors are compared whole, so a missing, extra or reordered event fails.
typedef std::vector<std::pair<int, long>> Events;

// A unit that records what its wallets tell it, and when (by the number of
// wallet events seen so far).
class RecordingUnit : public QMEquipableUnit {
public:
    struct Told {
        unsigned unit;
        unsigned kind;
        unsigned slot;
        size_t eventsBefore;
        int synch;
    };
    // The event count is read on entry, before the base class runs, so it shows whether the owner
    // heard of the change before listeners did. Without a log the count is 0.
    void OnWalletChanged(unsigned unit, WalletClassify kind, unsigned slot, int synch) override {
        told.push_back(Told{unit, static_cast<unsigned>(kind), slot, log ? log->events.size() : 0, synch});
        QMEquipableUnit::OnWalletChanged(unit, kind, slot, synch);
    }
    std::vector<Told> told;
    // Not owned. It stays null in tests that check who was told but not when.
    EventLog* log = nullptr;
};

// The potion stacks to 20. The swords share equipment slot 1 and do not stack. The short names
// matter because Content prints them.
class QMWalletFixture : public GoodsFixture {
protected:
    void SetUp() override {
        GoodsFixture::SetUp();
        potion = AddPotion(9201, 20);
        swordA = AddEquipment(9202, 1, 10);
        swordB = AddEquipment(9203, 1, 12);
        swordA->Name = "A";
        swordB->Name = "B";
    }

    // A backpack wallet of n slots with the log attached.
    stl::shared_ptr<QMWallet> Backpack(unsigned long n, QMEquipableUnit* owner = nullptr) {
        // The wallet gets the owner as a plain pointer, so tests declare the unit before the
        // wallet and it is destroyed after it.
        stl::shared_ptr<QMWallet> w = stl::shared_ptr<QMWallet>::make(owner, Tessarine::Wallet_1);
        // Resizing comes before the log is attached, so the event that a new slot count raises is
        // not part of what a test sees.
        w->ResizeSlot(n, WalletSynch_Silent);
        log.Attach(*w);
        // One log serves the wallets a test makes in turn. Without this, events from an earlier
        // table case would show up in the next one.
        log.Clear();
        return w;
    }

    // The wallet's content as text: "name xstack" per slot, "-" for free.
    static std::vector<std::string> Content(const QMWallet& w) {
        // Reads the slots directly, in order, so the text shows gaps and positions as well as
        // amounts.
        std::vector<std::string> out;
        for (const stl::shared_ptr<QMGoods>& g : w.slots) {
            if (!g) {
                out.push_back("-");
                continue;
            }
            out.push_back(std::string(g->item->Name.c_str()) + " x" + std::to_string(g->stack));
        }
        return out;
    }

    ItemAttribute* potion = nullptr;
    ItemAttribute* swordA = nullptr;
    ItemAttribute* swordB = nullptr;
    EventLog log;
};

// An alias of the same fixture gives this group of tests its own suite name, which can be filtered
// separately. The later aliases do the same.
typedef QMWalletFixture QMWalletRead;

TEST_F(QMWalletRead, SlotsOutOfRangeReadEmptyAndCountsAreCached) {
    stl::shared_ptr<QMWallet> w = Backpack(4);
    EXPECT_EQ(4u, w->get_SlotCount());
    EXPECT_FALSE((*w)[0]);
    EXPECT_FALSE((*w)[4]);
    // The largest index: a bounds check written as index + 1 <= count would wrap to 0 and let it
    // through.
    EXPECT_FALSE((*w)[~0ul]);
    EXPECT_EQ(0, w->get_NumItemSlot());
    EXPECT_EQ(4, w->get_NumFreeSlot());
    ASSERT_TRUE(w->PlaceItem(1, Goods(potion, 5), WalletSynch_Notify));
    ASSERT_TRUE(w->PlaceItem(3, Goods(swordA), WalletSynch_Notify));
    EXPECT_EQ(2, w->get_NumItemSlot());
    EXPECT_EQ(2, w->get_NumFreeSlot());
    // The stored count must agree with the getter after the two placements.
    EXPECT_EQ(2, w->numItemSlot);
}

// The same item can be asked for by record pointer, record id or GUID, and the answers must agree.
// The potions give 5 + 12 = 17.
TEST_F(QMWalletRead, CountingAndFinding) {
    stl::shared_ptr<QMWallet> w = Backpack(6);
    w->PlaceItem(1, Goods(potion, 5), WalletSynch_Silent);
    // The 9 is set on a piece that does not stack, so together with the single sword in slot 5 the
    // count below must be 2 and not 10.
    w->PlaceItem(2, Goods(swordA, 9), WalletSynch_Silent);
    w->PlaceItem(4, Goods(potion, 12), WalletSynch_Silent);
    w->PlaceItem(5, Goods(swordA), WalletSynch_Silent);

    EXPECT_EQ(17u, w->NumOfItem(potion));
    EXPECT_EQ(17u, w->NumOfItem(9201u));
    EXPECT_EQ(17u, w->NumOfItem(GuidOfId(9201)));
    // A piece that does not stack counts 1 whatever its durability.
    EXPECT_EQ(2u, w->NumOfItem(swordA));
    // Three ways to find nothing: a record whose item is not in the wallet, an id without a
    // record, and a null pointer. They give 0 rather than an error value.
    EXPECT_EQ(0u, w->NumOfItem(swordB));
    EXPECT_EQ(0u, w->NumOfItem(9299u));
    EXPECT_EQ(0u, w->NumOfItem(static_cast<const ItemAttribute*>(nullptr)));

    // The lowest matching slot is returned, 1 and not 4 for the potions, and -1 when there is no
    // match.
    EXPECT_EQ(1, w->FindFirstSlot(potion));
    EXPECT_EQ(2, w->FindFirstSlot(GuidOfId(9202)));
    EXPECT_EQ(-1, w->FindFirstSlot(swordB));
    EXPECT_EQ(-1, w->FindFirstSlot(goods_test_support::UnknownGuid()));

    EXPECT_TRUE(w->IsHavePutOnEquip(Tessarine::EquipSlot_FirstWearable));
    EXPECT_FALSE(w->IsHavePutOnEquip(static_cast<Tessarine::EquipSlotClassify>(2)));
}

// The position is both input and output. A hit leaves it one past the found slot, so passing it
// back continues the walk. A miss moves it to the slot count, 6 here, but a start already beyond
// that, such as 9, is left alone.
TEST_F(QMWalletRead, FindNextSlotWalksEveryStackThenStops) {
    stl::shared_ptr<QMWallet> w = Backpack(6);
    w->PlaceItem(1, Goods(potion, 5), WalletSynch_Silent);
    w->PlaceItem(4, Goods(potion, 12), WalletSynch_Silent);

    struct Step {
        unsigned long pos;
        bool found;
        unsigned long after;
    } steps[] = {{0, true, 2}, {2, true, 5}, {5, false, 6}, {6, false, 6}, {9, false, 9}};
    for (const Step& s : steps) {
        unsigned long pos = s.pos;
        stl::shared_ptr<QMGoods> g = w->FindNextSlot(pos, potion);
        EXPECT_EQ(s.found, static_cast<bool>(g)) << s.pos;
        EXPECT_EQ(s.after, pos) << s.pos;
    }
    // The walk may change from id to GUID midway: the first call finds slot 1 and leaves 2, the
    // second goes on from there to slot 4.
    unsigned long pos = 0;
    EXPECT_EQ((*w)[1], w->FindNextSlot(pos, 9201u));
    EXPECT_EQ((*w)[4], w->FindNextSlot(pos, GuidOfId(9201)));
    // An item without a record ends the walk.
    pos = 0;
    // The position must reach the end here too, otherwise a loop that runs until the slot count
    // would not finish.
    EXPECT_FALSE(w->FindNextSlot(pos, 9299u));
    EXPECT_EQ(6u, pos);
    pos = 1;
    EXPECT_FALSE(w->FindNextSlot(pos, goods_test_support::UnknownGuid()));
    EXPECT_EQ(6u, pos);
}

// Slots above 20 count as added, and a wallet below 20 gives 0 instead of wrapping. The total may
// reach 100: 35 + 65 is accepted, 35 + 66 is not.
TEST_F(QMWalletRead, BoughtBackpackSlots) {
    struct Case {
        unsigned long slots;
        unsigned added;
        unsigned ask;
        bool canAdd;
    } cases[] = {{20, 0, 5, true}, {35, 15, 65, true}, {35, 15, 66, false}, {0, 0, 0, false}, {100, 80, 1, false}};
    for (const Case& c : cases) {
        stl::shared_ptr<QMWallet> w = Backpack(c.slots);
        EXPECT_EQ(c.added, w->get_NumBackpackAdd()) << c.slots;
        EXPECT_EQ(c.canAdd, w->TestAddBackpack(c.ask)) << c.slots << " + " << c.ask;
    }
}

typedef QMWalletFixture QMWalletTests;

// The answer is 0 when the items fit, the whole count when they do not, and -1 for a null item.
// Stacks of 15 and 18 have room for 5 + 2 = 7, so asking for 8 gives 8, not the 1 left over. A
// single free slot is enough for a yes, even for 100 potions that would need five stacks.
TEST_F(QMWalletTests, TestMergeItemCases) {
    ItemAttribute* gem = AddGem(9210, 1, 1);
    struct Case {
        const char* what;
        unsigned long slots;
        // Goes into slots 0, 1, 2 and so on. Slots beyond the list stay free.
        std::vector<std::pair<ItemAttribute*, int>> content;
        ItemAttribute* item;
        int count;
        int expected;
    } cases[] = {
        {"100 potions, one free slot, no potion stack", 2, {{swordA, 1}}, potion, 100, 0},
        {"fits into the stacks of a full wallet", 2, {{potion, 15}, {potion, 18}}, potion, 7, 0},
        {"full wallet, one too many", 2, {{potion, 15}, {potion, 18}}, potion, 8, 8},
        {"full wallet without a stack", 1, {{swordA, 1}}, potion, 1, 1},
        {"a wallet without slots", 0, {}, potion, 1, 1},
        {"a piece that does not stack needs one free slot only", 3, {{swordA, 1}}, swordB, 5, 0},
        {"full wallet, piece that does not stack", 1, {{swordA, 1}}, swordB, 1, 1},
        {"full stacks give no room", 1, {{potion, 20}}, potion, 1, 1},
        {"gems in a backpack", 1, {{gem, 1}}, gem, 1, 1},
        {"null item", 3, {}, nullptr, 1, -1},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<QMWallet> w = Backpack(c.slots);
        unsigned long slot = 0;
        for (const auto& entry : c.content) w->PlaceItem(slot++, Goods(entry.first, entry.second), WalletSynch_Silent);
        EXPECT_EQ(c.expected, w->TestMergeItem(c.item, c.count)) << c.what;
    }
}

// Two of the four slots are free. Three swords therefore give -1 while two give 0, which is
// stricter than TestMergeItem, where five swords pass on free slots alone. Potions stack, so 50 of
// them are not counted piece by piece.
TEST_F(QMWalletTests, TestMergeOutStackItemNeedsASlotPerPiece) {
    stl::shared_ptr<QMWallet> w = Backpack(4);
    w->PlaceItem(0, Goods(potion, 3), WalletSynch_Silent);
    w->PlaceItem(1, Goods(swordA), WalletSynch_Silent);
    struct Case {
        ItemAttribute* item;
        int count;
        int expected;
    } cases[] = {{swordB, 3, -1}, {swordB, 2, 0}, {swordB, 1, 0}, {potion, 50, 0}, {nullptr, 1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, w->TestMergeOutStackItem(c.item, c.count)) << (c.item ? c.item->ID : 0) << " x" << c.count;
    // Full: one piece falls back to TestMergeItem's answer.
    w->PlaceItem(2, Goods(swordA), WalletSynch_Silent);
    w->PlaceItem(3, Goods(swordA), WalletSynch_Silent);
    EXPECT_EQ(1, w->TestMergeOutStackItem(swordB, 1));
}

// The answer is how many slots are lacking: the slots needed minus the free ones, not below 0. 45
// potions need 3 stacks of 20, and with 2 slots free 1 is lacking. The mask picks which kinds of
// item are counted, so gems cost nothing under 15 but do under 16.
TEST_F(QMWalletTests, TestAddItemCountsSlotsForTheMaskedWallets) {
    ItemAttribute* gem = AddGem(9211, 1, 1);
    // Stackable to 10, so 35 gems need 4 slots and lack 2.
    gem->StackEnable = true;
    gem->MaxStackDurable = 10;
    typedef std::vector<std::pair<_GUID, int>> Items;
    struct Case {
        const char* what;
        // Entries are rounded up one by one: three entries of 1 potion need three slots, not one.
        // A negative entry counts as nothing and must not offset a later one, so -100 and 60 still
        // need 3 slots.
        Items items;
        unsigned mask;
        int expected;
    } cases[] = {
        {"45 potions of 20 need 3 slots", {{GuidOfId(9201), 45}}, 15, 1},
        {"40 potions need 2", {{GuidOfId(9201), 40}}, 15, 0},
        {"pieces that do not stack need one each", {{GuidOfId(9202), 3}}, 15, 1},
        {"gems are outside the backpack's mask", {{GuidOfId(9211), 100}}, 15, 0},
        {"gems in the gem mask", {{GuidOfId(9211), 35}}, 16, 2},
        {"unknown GUIDs are skipped", {{goods_test_support::UnknownGuid(), 99}}, 15, 0},
        {"a negative count asks for nothing", {{GuidOfId(9201), -100}, {GuidOfId(9201), 60}}, 15, 1},
        {"partial stacks are not used", {{GuidOfId(9201), 1}, {GuidOfId(9201), 1}, {GuidOfId(9201), 1}}, 15, 1},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<QMWallet> w = Backpack(3);
        // Leaves two slots free. This stack has room for 18 more potions, which the expected
        // numbers do not use.
        w->PlaceItem(0, Goods(potion, 2), WalletSynch_Silent);
        EXPECT_EQ(c.expected, w->TestAddItem(c.items, c.mask)) << c.what;
    }
}

typedef QMWalletFixture QMWalletChange;

TEST_F(QMWalletChange, PlaceAndSwapStampTheGoodsAndTellTheOwnerFirst) {
    stl::shared_ptr<RecordingUnit> unit = stl::shared_ptr<RecordingUnit>::make();
    // The number the owner must get back with each notice, checked at the end.
    unit->unitIndex = 3;
    unit->log = &log;
    stl::shared_ptr<QMWallet> w = Backpack(3, unit.get());

    stl::shared_ptr<QMGoods> first = Goods(potion, 4);
    // Placing raises its event even when silent, unlike SwapItem below. It also stamps the wallet
    // kind and slot on the goods and marks the wallet unsorted.
    EXPECT_TRUE(w->PlaceItem(2, first, WalletSynch_Silent));
    EXPECT_EQ(static_cast<int32_t>(Tessarine::Wallet_1), first->walletKind);
    EXPECT_EQ(2, first->slotIndex);
    EXPECT_FALSE(w->sorted);
    // Refused: taken, out of range, no goods.
    EXPECT_FALSE(w->PlaceItem(2, Goods(potion, 1), WalletSynch_Notify));
    EXPECT_FALSE(w->PlaceItem(3, Goods(potion, 1), WalletSynch_Notify));
    EXPECT_FALSE(w->PlaceItem(0, stl::shared_ptr<QMGoods>(), WalletSynch_Notify));
    EXPECT_EQ(Events({Ev(1, 2)}), log.events);

    // Silent swap: no event, the owner is still told.
    stl::shared_ptr<QMGoods> second = Goods(swordA);
    // The swap hands back what was in the slot, so the caller keeps the old goods.
    EXPECT_EQ(first, w->SwapItem(2, second, WalletSynch_Silent));
    EXPECT_EQ(second, (*w)[2]);
    EXPECT_EQ(2, second->slotIndex);
    EXPECT_EQ(Events({Ev(1, 2)}), log.events);
    // Notifying swap of nothing frees the slot.
    EXPECT_EQ(second, w->SwapItem(2, stl::shared_ptr<QMGoods>(), WalletSynch_Notify));
    EXPECT_FALSE((*w)[2]);
    EXPECT_EQ(0, w->get_NumItemSlot());
    // Out of range: the goods come back and nothing happens.
    stl::shared_ptr<QMGoods> third = Goods(potion, 1);
    // The caller gets back the goods it passed in, so nothing is lost when the slot does not
    // exist.
    EXPECT_EQ(third, w->SwapItem(7, third, WalletSynch_Notify));
    EXPECT_EQ(Events({Ev(1, 2), Ev(1, 2)}), log.events);

    // One notice each for the placement and the two swaps; the refused calls sent none. It is an
    // ASSERT because the arrays below have three elements.
    ASSERT_EQ(3u, unit->told.size());
    // The placement is told before its own event, so 0. The silent swap comes after that event, so
    // 1. The notifying swap is also told before its event, so still 1; telling it afterwards would
    // give 2.
    const size_t eventsBefore[] = {0, 1, 1};
    // The owner hears each operation's own kind.
    const int synchs[] = {WalletSynch_Silent, WalletSynch_Silent, WalletSynch_Notify};
    for (size_t i = 0; i < unit->told.size(); ++i) {
        EXPECT_EQ(3u, unit->told[i].unit);
        EXPECT_EQ(1u, unit->told[i].kind);
        EXPECT_EQ(2u, unit->told[i].slot);
        EXPECT_EQ(eventsBefore[i], unit->told[i].eventsBefore) << i;
        EXPECT_EQ(synchs[i], unit->told[i].synch) << i;
    }
}

// The return value is what was really removed, so asking for 99 gives 30. Taking 25 empties the
// stack of 20 in slot 0 and leaves 5 in slot 1. Each slot touched raises an event despite the
// silent flag.
TEST_F(QMWalletChange, DelItemTakesStacksInOrder) {
    struct Case {
        const char* what;
        unsigned long count;
        unsigned long removed;
        std::vector<std::string> content;
        Events events;
    } cases[] = {
        {"25 of x20 and x10", 25, 25, {"-", "potion x5", "A x1", "-"}, {Ev(1, 0), Ev(1, 1)}},
        {"5 only shrinks the first", 5, 5, {"potion x15", "potion x10", "A x1", "-"}, {Ev(1, 0)}},
        {"more than there is", 99, 30, {"-", "-", "A x1", "-"}, {Ev(1, 0), Ev(1, 1)}},
        {"none", 0, 0, {"potion x20", "potion x10", "A x1", "-"}, {}},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<QMWallet> w = Backpack(4);
        w->PlaceItem(0, Goods(potion, 20), WalletSynch_Silent);
        w->PlaceItem(1, Goods(potion, 10), WalletSynch_Silent);
        w->PlaceItem(2, Goods(swordA), WalletSynch_Silent);
        // Placing cleared the flag, so it is set by hand to show that DelItem clears it on a
        // change and leaves it when the count is 0.
        w->sorted = true;
        log.Clear();
        EXPECT_EQ(c.removed, w->DelItem(potion, c.count, WalletSynch_Silent)) << c.what;
        EXPECT_EQ(c.content, Content(*w)) << c.what;
        EXPECT_EQ(c.events, log.events) << c.what;
        EXPECT_EQ(c.count == 0, w->sorted) << c.what;
    }

    // Pieces that do not stack go one per slot.
    stl::shared_ptr<QMWallet> w = Backpack(3);
    for (unsigned long i = 0; i < 3; ++i) w->PlaceItem(i, Goods(swordA), WalletSynch_Silent);
    // The two pieces come from two slots, and the third sword stays.
    EXPECT_EQ(2u, w->DelItem(swordA, 2, WalletSynch_Silent));
    EXPECT_EQ(1, w->get_NumItemSlot());
    EXPECT_EQ(0u, w->DelItem(nullptr, 2, WalletSynch_Silent));
}

TEST_F(QMWalletChange, DelSlotDelAllAndRemoveSlot) {
    stl::shared_ptr<RecordingUnit> unit = stl::shared_ptr<RecordingUnit>::make();
    stl::shared_ptr<QMWallet> w = Backpack(4, unit.get());
    stl::shared_ptr<QMGoods> a = Goods(potion, 3);
    stl::shared_ptr<QMGoods> b = Goods(swordA);
    stl::shared_ptr<QMGoods> c = Goods(swordB);
    w->PlaceItem(0, a, WalletSynch_Silent);
    w->PlaceItem(1, b, WalletSynch_Silent);
    w->PlaceItem(3, c, WalletSynch_Silent);
    log.Clear();
    unit->told.clear();

    w->DelSlot(2, WalletSynch_Silent);  // free: nothing
    w->DelSlot(9, WalletSynch_Silent);  // out of range: nothing
    EXPECT_TRUE(log.events.empty());

    // Removing slot 1 moves the later slots up and renumbers them; the owner
    // is not told.
    EXPECT_EQ(b, w->RemoveSlot(1, WalletSynch_Silent));
    // The slot count does not shrink: the goods behind the gap move up by one and a free slot
    // appears at the end.
    EXPECT_EQ(4u, w->get_SlotCount());
    EXPECT_EQ(a, (*w)[0]);
    EXPECT_FALSE((*w)[1]);
    EXPECT_EQ(c, (*w)[2]);
    EXPECT_EQ(2, c->slotIndex);
    EXPECT_FALSE((*w)[3]);
    // Several slots change at once, so there is one event with -1 instead of one per slot.
    EXPECT_EQ(Events({Ev(1, -1)}), log.events);
    EXPECT_TRUE(unit->told.empty());
    EXPECT_FALSE(w->RemoveSlot(4, WalletSynch_Silent));

    log.Clear();
    // Unlike RemoveSlot, this leaves the other goods in place, names the slot in the event and
    // tells the owner.
    w->DelSlot(0, WalletSynch_Silent);
    EXPECT_EQ(Events({Ev(1, 0)}), log.events);
    ASSERT_EQ(1u, unit->told.size());

    // Every slot, free ones included, is told; one event for all.
    log.Clear();
    unit->told.clear();
    // Set to false so that the true checked below can come from DelAllItem alone. An empty wallet
    // counts as sorted.
    w->sorted = false;
    w->DelAllItem(WalletSynch_Silent);
    EXPECT_EQ(0, w->get_NumItemSlot());
    EXPECT_TRUE(w->sorted);
    EXPECT_EQ(Events({Ev(1, -1)}), log.events);
    ASSERT_EQ(4u, unit->told.size());
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(i, unit->told[i].slot);

    // The equipment wallet never removes slots.
    stl::shared_ptr<QMWallet> equipment = stl::shared_ptr<QMWallet>::make(nullptr, Tessarine::Wallet_0);
    equipment->ResizeSlot(3, WalletSynch_Silent);
    equipment->PlaceItem(1, Goods(swordA), WalletSynch_Silent);
    // Refused with an empty pointer, and the sword must still be in slot 1.
    EXPECT_FALSE(equipment->RemoveSlot(1, WalletSynch_Silent));
    EXPECT_TRUE((*equipment)[1]);
}

// Setting a stack changes the amount and raises a slot event but leaves the sorted flag as it was.
// The cap is the largest int32_t, not the potion's stack size of 20, so keeping to that size is up
// to the caller.
TEST_F(QMWalletChange, StackChangesAndTheirNotices) {
    stl::shared_ptr<QMWallet> w = Backpack(3);
    w->PlaceItem(1, Goods(potion, 3), WalletSynch_Silent);
    w->sorted = true;
    log.Clear();
    EXPECT_TRUE(w->SetItemStackDurable(1, 17));
    EXPECT_EQ(17, (*w)[1]->stack);
    EXPECT_TRUE(w->sorted);
    EXPECT_FALSE(w->SetItemStackDurable(0, 5));
    EXPECT_FALSE(w->SetItemStackDurable(3, 5));
    // A stack beyond the signed range is capped.
    EXPECT_TRUE(w->SetItemStackDurable(1, 0x90000000u));
    EXPECT_EQ(INT32_MAX, (*w)[1]->stack);

    w->InfoSlotStackChg(1, 4);
    w->InfoSlotStackChg(0, 4);  // free: nothing
    // Id x 256 in 64 bits.
    w->InfoItemStackChg(0x01000000u, 0xFF);
    w->UpdateAllItems();
    // Two slot events come from the successful changes to slot 1; the refused ones and the free
    // slot add nothing. The stack notices pack id and amount as id x 256 + amount, so 9201 with 4
    // is 2355460. The next value, 4294967551, does not fit 32 bits.
    EXPECT_EQ(Events({Ev(1, 1), Ev(1, 1), Ev(3, 9201L * 256 + 4), Ev(3, 0x01000000L * 256 + 0xFF), Ev(1, -1)}),
              log.events);
}

// The log still receives the closing event, so listeners are dropped after it is raised and not
// before. The owner is let go without being told of the potion that was in slot 0.
TEST_F(QMWalletChange, ClearEndsTheWalletsLife) {
    stl::shared_ptr<RecordingUnit> unit = stl::shared_ptr<RecordingUnit>::make();
    stl::shared_ptr<QMWallet> w = Backpack(3, unit.get());
    w->PlaceItem(0, Goods(potion, 3), WalletSynch_Silent);
    log.Clear();
    unit->told.clear();
    w->Clear();
    EXPECT_EQ(0u, w->get_SlotCount());
    EXPECT_EQ(nullptr, w->owner);
    EXPECT_TRUE(w->sorted);
    EXPECT_EQ(Events({Ev(2, 0)}), log.events);
    EXPECT_TRUE(w->changeEvent.empty());
    EXPECT_TRUE(unit->told.empty());
}

typedef QMWalletFixture QMWalletSort;

// Across kinds the lower record id comes first, and larger stacks of one item precede smaller
// ones. Within a kind other rules take over: B (9203) precedes A (9202), and the level 3 gem
// (9221) precedes the level 1 gem (9220).
TEST_F(QMWalletSort, SortOrderCases) {
    ItemAttribute* gem1lv1 = AddGem(9220, 1, 1);
    ItemAttribute* gem1lv3 = AddGem(9221, 1, 3);
    ItemAttribute* gem2lv1 = AddGem(9222, 2, 1);
    ItemAttribute* boots = AddEquipment(9223, 3, 1);
    // Its id is one below the potion's and below both swords. The new name keeps it apart from the
    // other potion in the printed content.
    ItemAttribute* lowIdPotion = AddPotion(9200, 50);
    lowIdPotion->Name = "early";
    gem1lv1->Name = "g1a";
    gem1lv3->Name = "g1c";
    gem2lv1->Name = "g2a";
    boots->Name = "boots";

    struct Entry {
        ItemAttribute* item;
        int32_t stack;
        unsigned forge;
    };
    struct Case {
        const char* what;
        std::vector<Entry> content;  // item null: a free slot
        std::vector<std::string> expected;
    } cases[] = {
        {"the potion and sword example",
         {{nullptr, 0, 0}, {potion, 5, 0}, {swordA, 1, 0}, {potion, 20, 0}, {swordB, 1, 0}},
         {"potion x20", "potion x5", "B x1", "A x1", "-"}},
        {"lower record id first across kinds",
         {{swordA, 1, 0}, {lowIdPotion, 4, 0}, {gem1lv1, 1, 0}},
         {"early x4", "A x1", "g1a x1"}},
        {"smaller equipment slot first", {{boots, 1, 0}, {swordA, 1, 0}}, {"A x1", "boots x1"}},
        {"gems: kind, then higher level",
         {{gem2lv1, 1, 0}, {gem1lv1, 1, 0}, {gem1lv3, 1, 0}},
         {"g1c x1", "g1a x1", "g2a x1"}},
        {"free slots go last", {{nullptr, 0, 0}, {swordA, 1, 0}, {nullptr, 0, 0}, {boots, 1, 0}},
         {"A x1", "boots x1", "-", "-"}},
    };
    for (const Case& c : cases) {
        // Exactly as many slots as entries, so the free slots in a result are the ones listed in
        // the case.
        stl::shared_ptr<QMWallet> w = Backpack(c.content.size());
        for (size_t i = 0; i < c.content.size(); ++i)
            if (c.content[i].item) w->SwapItem(i, Goods(c.content[i].item, c.content[i].stack), WalletSynch_Silent);
        log.Clear();
        w->SortAndMerge(WalletSynch_Silent);
        EXPECT_EQ(c.expected, Content(*w)) << c.what;
        EXPECT_EQ(Events({Ev(1, -1)}), log.events) << c.what;
        // Goods carry their own slot number, which must be written again after they move.
        for (size_t i = 0; i < w->slots.size(); ++i) {
            if (!w->slots[i]) continue;
            EXPECT_EQ(static_cast<int32_t>(i), w->slots[i]->slotIndex) << c.what;
        }
    }

    // The same piece: higher forge level first.
    stl::shared_ptr<QMWallet> w = Backpack(3);
    // Neither rising nor falling, so leaving the swords in place or merely reversing them would
    // not give 5, 3, 1.
    const unsigned forges[] = {1, 5, 3};
    for (unsigned long i = 0; i < 3; ++i) {
        stl::shared_ptr<QMGoods> g = Goods(swordA);
        g->forgeLevel = forges[i];
        w->SwapItem(i, g, WalletSynch_Silent);
    }
    w->SortAndMerge(WalletSynch_Silent);
    EXPECT_EQ(5u, w->slots[0]->forgeLevel);
    EXPECT_EQ(3u, w->slots[1]->forgeLevel);
    EXPECT_EQ(1u, w->slots[2]->forgeLevel);
}

// Equipment orders by slot, gems and equipment by record id: a cycle (E1 < E2
// by slot, E2 < G by id, G < E1 by id), with unequal forge levels of the same
// piece on top. Over many arrangements the sort must stay in bounds and keep
// every goods exactly once, occupied slots first.
TEST_F(QMWalletSort, ACyclicOrderLosesAndDuplicatesNothing) {
    // The ids run against the equipment slots to close the cycle: slot 1 before slot 2 puts e1
    // before e2, 9230 < 9240 puts e2 before g, and 9240 < 9250 puts g before e1. Handing such a
    // rule to std::sort is undefined behaviour.
    ItemAttribute* e1 = AddEquipment(9250, 1, 1);
    ItemAttribute* g = AddGem(9240, 1, 1);
    ItemAttribute* e2 = AddEquipment(9230, 2, 1);
    ItemAttribute* kinds[] = {e1, g, e2};
    // A fixed seed makes the same arrangements on each run, so a failing trial number can be
    // reproduced.
    uint32_t state = 12345;
    // The low bits of a generator like this repeat after short periods, so the lowest eight are
    // dropped before the remainder is taken.
    auto next = [&state](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    for (int trial = 0; trial < 200; ++trial) {
        // Gives 17 to 136 slots.
        const unsigned long size = 17 + next(120);
        stl::shared_ptr<QMWallet> w = Backpack(size);
        std::vector<QMGoods*> placed;
        for (unsigned long i = 0; i < size; ++i) {
            if (next(8) == 0) continue;  // a free slot
            stl::shared_ptr<QMGoods> goods = Goods(kinds[next(3)]);
            goods->forgeLevel = next(4);
            // Plain pointers serve as identities: they are compared later but not dereferenced, so
            // a lost goods shows up as a mismatch.
            placed.push_back(goods.get());
            w->SwapItem(i, goods, WalletSynch_Silent);
        }
        w->SortAndMerge(WalletSynch_Silent);
        ASSERT_EQ(size, w->get_SlotCount());
        std::vector<QMGoods*> after;
        for (size_t i = 0; i < w->slots.size(); ++i) {
            if (!w->slots[i]) continue;
            // The number of goods seen so far equals the slot index only while no free slot has
            // come before.
            ASSERT_EQ(i, after.size()) << "trial " << trial << ": occupied slot after a free one";
            after.push_back(w->slots[i].get());
        }
        // Ordering both lists by address removes the arrangement from the comparison. What remains
        // is whether the same goods are there, each as often as before.
        std::sort(placed.begin(), placed.end());
        std::sort(after.begin(), after.end());
        ASSERT_EQ(placed, after) << "trial " << trial;
    }
}

// A stack is filled from the one behind it. With 20, 15, 10 the full one is passed over, 15 takes
// 5 and 10 drops to 5. With 15, 5, 3 the second stack is used up and its slot closes. With 12, 7,
// 6 the first reaches 19 and takes nothing from the 6, although it has room for 1.
TEST_F(QMWalletSort, MergeCases) {
    struct Case {
        const char* what;
        std::vector<int32_t> potions;  // stacks, then one sword, in a wallet of potions + 1 + free slots
        unsigned long freeSlots;
        std::vector<std::string> expected;
    } cases[] = {
        {"full first stack is skipped", {20, 15, 10}, 1, {"potion x20", "potion x20", "potion x5", "A x1", "-"}},
        {"an emptied stack's slot goes, the last slot becomes free",
         {15, 5, 3},
         0,
         {"potion x20", "potion x3", "A x1", "-"}},
        {"one stack is not topped up twice", {12, 7, 6}, 0, {"potion x19", "potion x6", "A x1", "-"}},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<QMWallet> w = Backpack(c.potions.size() + 1 + c.freeSlots);
        std::vector<QMGoods*> goods;
        unsigned long slot = 0;
        for (int32_t stack : c.potions) w->SwapItem(slot++, Goods(potion, stack), WalletSynch_Silent);
        w->SwapItem(slot++, Goods(swordA), WalletSynch_Silent);
        log.Clear();
        w->SortAndMerge(WalletSynch_Silent);
        EXPECT_EQ(c.expected, Content(*w)) << c.what;
        EXPECT_EQ(Events({Ev(1, -1)}), log.events) << c.what;
        // No goods appears twice.
        for (size_t i = 0; i < w->slots.size(); ++i) {
            if (!w->slots[i]) continue;
            EXPECT_EQ(static_cast<int32_t>(i), w->slots[i]->slotIndex) << c.what;
            // The same goods in two slots would count its stack twice. Pointers are compared, so
            // equal stacks in separate goods are fine.
            for (size_t j = i + 1; j < w->slots.size(); ++j) EXPECT_NE(w->slots[i], w->slots[j]) << c.what;
        }
    }
}

TEST_F(QMWalletSort, OnlyAChangedWalletSortsAgainAndEquipmentNever) {
    stl::shared_ptr<QMWallet> w = Backpack(3);
    w->SwapItem(2, Goods(potion, 4), WalletSynch_Silent);
    log.Clear();
    w->SortAndMerge(WalletSynch_Silent);
    // The first sort set the flag, so this call returns without an event even though it asks to
    // notify.
    w->SortAndMerge(WalletSynch_Notify);
    EXPECT_EQ(Events({Ev(1, -1)}), log.events);
    // Any swap clears the flag, even one potion stack for another in the same slot, so the next
    // sort runs again.
    w->SwapItem(2, Goods(potion, 1), WalletSynch_Silent);
    w->SortAndMerge(WalletSynch_Silent);
    EXPECT_EQ(Events({Ev(1, -1), Ev(1, -1)}), log.events);

    stl::shared_ptr<QMWallet> equipment = stl::shared_ptr<QMWallet>::make(nullptr, Tessarine::Wallet_0);
    equipment->ResizeSlot(3, WalletSynch_Silent);
    equipment->SwapItem(2, Goods(swordA), WalletSynch_Silent);
    EventLog equipmentLog;
    // Attached after the resize and the swap, so an event in this log could come only from the
    // sort.
    equipmentLog.Attach(*equipment);
    equipment->SortAndMerge(WalletSynch_Silent);
    EXPECT_TRUE(equipmentLog.events.empty());
    EXPECT_TRUE((*equipment)[2]);
}

typedef QMWalletFixture QMWalletResize;

// Shrinking sorts and merges first, which raises Ev(1, -1) even if the resize is then refused.
// Twelve stacks of 10 become six of 20 and fit 10 slots; twelve full stacks cannot shrink in
// number. Growing does not sort. Counts above 10000 are turned down before anything happens, so
// there is no event.
TEST_F(QMWalletResize, ResizeCases) {
    struct Case {
        const char* what;
        unsigned long slots;
        std::vector<int32_t> potions;  // placed in slots 0, 2, 4, ...
        // The slot count asked for, not the number of potions.
        unsigned long n;
        bool result;
        unsigned long slotsAfter;
        Events events;
    } cases[] = {
        {"12 occupied do not fit 10", 30, std::vector<int32_t>(12, 20), 10, false, 30, {Ev(1, -1)}},
        {"merging first makes room", 30, std::vector<int32_t>(12, 10), 10, true, 10, {Ev(1, -1), Ev(0, 10)}},
        {"growing", 20, {}, 35, true, 35, {Ev(0, 35)}},
        {"the largest count", 0, {}, 10000, true, 10000, {Ev(0, 10000)}},
        {"beyond any wallet", 20, {}, 10001, false, 20, {}},
        {"huge", 20, {}, ~0ul, false, 20, {}},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<QMWallet> w = Backpack(c.slots);
        // Every second slot is used, so twelve stacks reach up to slot 22. Cutting the wallet to
        // 10 without moving them first would lose goods.
        for (size_t i = 0; i < c.potions.size(); ++i)
            w->SwapItem(2 * i, Goods(potion, c.potions[i]), WalletSynch_Silent);
        log.Clear();
        EXPECT_EQ(c.result, w->ResizeSlot(c.n, WalletSynch_Silent)) << c.what;
        EXPECT_EQ(c.slotsAfter, w->get_SlotCount()) << c.what;
        EXPECT_EQ(c.events, log.events) << c.what;
    }
    // 12 full potions stay all there after the refusal.
    stl::shared_ptr<QMWallet> w = Backpack(20);
    // Fills slots 8 to 19, so ten of the twelve stacks lie beyond the new size. All 12 x 20 = 240
    // potions must survive the refusal.
    for (unsigned long i = 0; i < 12; ++i) w->SwapItem(i + 8, Goods(potion, 20), WalletSynch_Silent);
    EXPECT_FALSE(w->ResizeSlot(10, WalletSynch_Silent));
    EXPECT_EQ(20u, w->get_SlotCount());
    EXPECT_EQ(240u, w->NumOfItem(potion));
}

}  // namespace qmwallet_test
