// The bag on the application's own main game layer, built from the sample
// bundle's layout: 100 cells for the backpack with covers on the locked
// rows, another wallet's plain cells, growth after buying slots, the unlock
// click (81), sorting (65), money and pet events, closing by the bag mode,
// the guide steps, missing parts, and a picture.

#include "ui/screens/equip/CKitbagLayer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCLabelTTF.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/equip/EquipLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "unit/QMWallet.h"

namespace kitbaglayer_test {

using main_layer_test_support::mainLogged;
using main_layer_test_support::OwnMainLayerFixture;
using Tessarine::CKitbagLayer;
using Tessarine::ItemIconCtl;
using Tessarine::QMWallet;
// One sent frame. takeFrames() is compared with a whole vector of these, so the number of frames
// counts as much as their bytes.
typedef std::vector<unsigned char> Bytes;

// Items 10 to 14 with pictures of the bundle (the bag's picture).
std::string ItemTable() {
    // Indexed by id - 10 in the loop below, so an id added there needs a picture here.
    const char* pictures[] = {"ui/image/icon/value_petegg.png", "ui/image/icon/value_pill.png",
                              "ui/image/icon/value_iron.png", "ui/image/icon/value_gold.png",
                              "ui/image/icon/value_potential.png"};
    std::string text = "<Table>";
    // Item 12 gets the Guid 7C000012-0000-0000-0000-000000000012 and quality 1 + 12 % 5 = 3. The
    // ids must keep two digits, or the first and last groups of the Guid change length.
    for (int id = 10; id < 15; ++id) {
        text += "<item ID=\"" + std::to_string(id) + "\" Guid=\"7C0000" + std::to_string(id) +
                "-0000-0000-0000-0000000000" + std::to_string(id) + "\" Name=\"物品" + std::to_string(id) +
                "\" Quality=\"" + std::to_string(1 + id % 5) + "\" IconPath=\"" + pictures[id - 10] + "\"/>";
    }
    return text + "</Table>";
}

// Fixture around a hero, the main layer and at most one bag screen in `dialog`. Wallets are filled
// through silent helpers, so a test decides for itself when the screen learns of a change: by
// binding, by an event, or not at all.
class KitbagTest : public OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // The item table is swapped before the main layer is entered and held until TearDown, so
        // goods made by put() find ids 10 to 14 throughout the test.
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, ItemTable()));
        savedPrices = Tessarine::theAtt.unlockBagSlot;
        // Free slots: the unlock request goes out without a box.
        Tessarine::theAtt.unlockBagSlot.assign(16, 0);
        // A fatal failure inside a helper leaves just that helper. The wrapper makes SetUp stop as
        // well instead of going on without a main layer.
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        // Mode 0 is the one beside the equipment panel; tests about shops or the target's
        // equipment set another.
        app->setBagMode(0);
        ASSERT_TRUE(bag());
    }
    void TearDown() override {
        // The guide and the bag go while the main layer still stands; the prices and the item
        // table come back after the layer is gone, so no screen outlives the data it was built on.
        Tessarine::CLeadInfoLayer::Close(nullptr);
        if (dialog) dialog->removeFromParentAndCleanup(true);
        dialog = nullptr;
        OwnMainLayerFixture::TearDown();
        Tessarine::theAtt.unlockBagSlot = savedPrices;
        items.reset();
    }

    stl::shared_ptr<QMWallet> bag() { return hero->GetWallet(Tessarine::Wallet_1); }
    // Resizes without telling a bound screen. A test that needs the screen to follow must bind
    // afterwards or call ResizeSlot with WalletSynch_Notify itself.
    stl::shared_ptr<QMWallet> wallet(Tessarine::WalletClassify kind, unsigned long slots) {
        stl::shared_ptr<QMWallet> w = hero->GetWallet(kind);
        if (w) w->ResizeSlot(slots, Tessarine::WalletSynch_Silent);
        return w;
    }
    // Without the wallet's event: the screen does not hear of it.
    void put(const stl::shared_ptr<QMWallet>& w, unsigned long slot, unsigned id) {
        // The slot must exist already: put() does not grow the wallet. A failed check ends put()
        // but not the calling test.
        ASSERT_LT(slot, w->get_SlotCount());
        w->SwapItem(slot, Tessarine::QMGoods::make(id), Tessarine::WalletSynch_Silent);
        ASSERT_TRUE((*w)[slot]) << slot;
    }
    // Overwrites `dialog`, with null when creation fails. A test that opens a second screen has to
    // remove the first one itself, since TearDown removes just the one remembered here.
    CKitbagLayer* open(const std::string& path = CKitbagLayer::kLayoutPath) {
        dialog = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CKitbagLayer>(path.c_str(),
                                                                                               mainLayer);
        return dialog;
    }
    // The bag open on a backpack of that many slots.
    void openBag(unsigned long slots) {
        // The screen opens first and is bound last: the resize is silent, so the slot count is
        // picked up by BindWallet. Callers wrap this in ASSERT_NO_FATAL_FAILURE because the check
        // here returns from this helper alone.
        ASSERT_NE(nullptr, open());
        wallet(Tessarine::Wallet_1, slots);
        dialog->BindWallet(bag());
    }
    static std::string layoutFile() {
        return std::string(TESSARINE_BUNDLE_DIR) + "/" + CKitbagLayer::kLayoutPath;
    }

    unsigned cellCount() { return dialog->getPageScroll()->getUnitCounts(); }
    ItemIconCtl* cell(long i) { return dialog->getCell(i); }
    // The cover is a child of the cell it hangs on, so asking for any other cell of a covered row
    // gives null, as does a cell that does not exist.
    cocos2d::CCNode* cover(long i) {
        return cell(i) ? cell(i)->getChildByTag(CKitbagLayer::kLockRowTag) : nullptr;
    }
    // "hint", "mark", "none" (no cover) or "both" for a cover showing both.
    std::string coverShows(long i) {
        cocos2d::CCNode* row = cover(i);
        if (!row) return "none";
        cocos2d::CCNode* hint = row->getChildByTag(CKitbagLayer::kUnlockHintTag);
        cocos2d::CCNode* mark = row->getChildByTag(CKitbagLayer::kLockMarkTag);
        const bool h = hint && hint->isVisible();
        const bool m = mark && mark->isVisible();
        // The fourth answer, "neither", is a cover with both parts hidden. It is kept apart from
        // "none" so that an empty cover cannot pass for an uncovered row.
        return h && m ? "both" : h ? "hint" : m ? "mark" : "neither";
    }
    // Tells whether a handler is attached, which is how the screen marks a locked cell; the slot
    // count itself is not consulted.
    bool clickable(long i) { return cell(i) && !cell(i)->clickEvent.empty(); }
    static std::string textOf(Tessarine::IconValueCtl* ctl) {
        return ctl && ctl->valueLabel && ctl->valueLabel->getString() ? ctl->valueLabel->getString()
                                                                      : "<none>";
    }
    static bool blinking(Tessarine::IconValueCtl* ctl) {
        // Any running action on the label counts as blinking, so a test must stop earlier actions
        // before it provokes a new one.
        return ctl && ctl->valueLabel && ctl->valueLabel->numberOfRunningActions() > 0;
    }
    bool stacked(cocos2d::CCNode* node) {
        // Looks through the whole stack, not just its top, because the bag and its companion panel
        // lie on it together.
        for (const Tessarine::CMainGameLayer::ui_stack_info& entry : mainLayer->getUIStack())
            if (entry.node == node) return true;
        return false;
    }
    unsigned page() { return dialog->getPageScroll()->getChoosedPageIndex(); }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    std::vector<int> savedPrices;
    // Not owned. A test that removes the screen itself must set this to null, or TearDown would
    // remove it a second time.
    CKitbagLayer* dialog = nullptr;
};

TEST_F(KitbagTest, BuildsFromTheBundleWithTheHerosMoney) {
    // The money is set before the screen opens, so the texts below come from the screen's own
    // first reading and not from a money event.
    hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 1234, false, false, false, false);
    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 56789, false, false, false, false);
    ASSERT_NE(nullptr, open());
    ASSERT_NE(nullptr, dialog->getPageScroll());
    EXPECT_EQ(textOf(dialog->getGoldDisplay()), Tessarine::MoneyConvert(1234).c_str());
    EXPECT_EQ(textOf(dialog->getCopperDisplay()), Tessarine::MoneyConvert(56789).c_str());
    EXPECT_EQ(textOf(dialog->getCountDisplay()), "0/0");
    EXPECT_EQ(dialog->getWallet().get(), nullptr);
    EXPECT_EQ(cellCount(), 0u) << "no cells before a wallet is bound";
    EXPECT_EQ(dialog->getPageScroll()->getUnitCountsPerGridPage(), 0u);
    EXPECT_FALSE(mainLogged("CKitbagLayer"));

    // Only its own two buttons, no names of the base class.
    EXPECT_NE(dialog->getMenuSelectorFunc("btnClose"), nullptr);
    EXPECT_NE(dialog->getMenuSelectorFunc("SortBagCallback"), nullptr);
    EXPECT_EQ(dialog->getMenuSelectorFunc("hideCallback"), nullptr);
    EXPECT_EQ(dialog->getMenuSelectorFunc(nullptr), nullptr);
}

// The backpack always shows 100 cells; the locked ones carry a click handler
// and each locked row a cover on its last cell.
TEST_F(KitbagTest, TheBackpackShowsHundredCellsWithCoveredLockedRows) {
    // With 20 slots the first locked row is cells 20 to 24, so the hint sits on 24. With 95 it is
    // the last row, 95 to 99, and no plain mark remains.
    struct Case {
        unsigned long slots;
        long hintCell;  // last cell of the first locked row; -1 none
    } cases[] = {{20, 24}, {25, 29}, {95, 99}, {100, -1}};
    ASSERT_NE(nullptr, open());
    for (const Case& c : cases) {
        // Another wallet first, so that each case builds afresh.
        dialog->BindWallet(wallet(Tessarine::Wallet_2, 3));
        wallet(Tessarine::Wallet_1, c.slots);
        // Slots 0, 7 and the last open one differ in all four cases, so the count display must
        // read 3 each time.
        put(bag(), 0, 10);
        put(bag(), 7, 11);
        put(bag(), c.slots - 1, 12);
        dialog->BindWallet(bag());
        ASSERT_EQ(cellCount(), 100u) << c.slots;
        // 100 cells on 5 pages make 20 cells a page, in rows of 5. The page numbers in the other
        // tests rest on this.
        EXPECT_EQ(dialog->getPageScroll()->getPageCount(), 5u);
        EXPECT_EQ(textOf(dialog->getCountDisplay()), "3/" + std::to_string(c.slots));
        EXPECT_EQ(bag()->get_SlotCount(), c.slots) << "the wallet keeps its size";
        int covers = 0;
        for (long i = 0; i < 100; ++i) {
            const bool locked = i >= static_cast<long>(c.slots);
            EXPECT_EQ(clickable(i), locked) << c.slots << " cell " << i;
            std::string want = "none";
            // Covers hang on cells 4, 9, 14 and so on of the locked part: the first shows the
            // unlock hint, the later ones the lock mark.
            if (locked && i % 5 == 4) want = i == c.hintCell ? "hint" : "mark";
            EXPECT_EQ(coverShows(i), want) << c.slots << " cell " << i;
            if (cover(i)) ++covers;
        }
        // 20 slots leave 80 locked cells and 16 covers, 95 leave one cover, and 100 leave none.
        EXPECT_EQ(covers, static_cast<int>((100 - c.slots) / 5)) << c.slots;
        // The open cells show their slots.
        EXPECT_EQ(cell(0)->getGoods(), (*bag())[0]);
        EXPECT_EQ(cell(7)->getGoods(), (*bag())[7]);
        EXPECT_EQ(cell(c.slots - 1)->getGoods(), (*bag())[c.slots - 1]);
        EXPECT_FALSE(cell(1)->getGoods());
        // Emptied for the next case. Otherwise the item in the last slot, 19 in the first case,
        // would stay and push the next count above 3.
        bag()->DelAllItem(Tessarine::WalletSynch_Silent);
    }
}

TEST_F(KitbagTest, TheCoverSpansTheRowFromItsLastCell) {
    ASSERT_NO_FATAL_FAILURE(openBag(20));
    cocos2d::CCNode* row = cover(24);
    ASSERT_NE(nullptr, row);
    EXPECT_FLOAT_EQ(row->getContentSize().width, dialog->getPageScroll()->getViewSize().width);
    EXPECT_FLOAT_EQ(row->getContentSize().height, cell(24)->getContentSize().height);
    // The cover is placed at the right edge of the row's last cell and is as wide as the page, so
    // it has to extend to the left from there. The world positions below check that its left
    // corner meets cell 20.
    EXPECT_FLOAT_EQ(row->getPositionX(), cell(24)->getContentSize().width);
    EXPECT_FLOAT_EQ(row->getPositionY(), 0.0f);
    // The layout's rows fill the page: the cover lies exactly over the row.
    const cocos2d::CCPoint left = row->convertToWorldSpace(cocos2d::CCPoint(0, 0));
    const cocos2d::CCPoint first = cell(20)->convertToWorldSpace(cocos2d::CCPoint(0, 0));
    EXPECT_NEAR(left.x, first.x, 0.01f);
    EXPECT_NEAR(left.y, first.y, 0.01f);
}

TEST_F(KitbagTest, BuyingFiveSlotsUncoversTheRowAndMovesTheHint) {
    ASSERT_NO_FATAL_FAILURE(openBag(20));
    // Drops the frames sent so far, so that the check after the click sees nothing but what the
    // click sent.
    takeFrames();
    // Unlike the fixture's silent resize, this one notifies: the open screen must update its
    // covers and handlers without being bound again.
    ASSERT_TRUE(bag()->ResizeSlot(25, Tessarine::WalletSynch_Notify));
    EXPECT_EQ(cellCount(), 100u);
    for (long i = 20; i < 25; ++i) EXPECT_FALSE(clickable(i)) << i;
    EXPECT_EQ(coverShows(24), "none");
    EXPECT_EQ(coverShows(29), "hint");
    EXPECT_EQ(coverShows(34), "mark");
    EXPECT_TRUE(clickable(25));
    EXPECT_EQ(textOf(dialog->getCountDisplay()), "0/25");

    // A click on a cell that was bought asks for nothing.
    cell(22)->clickEvent(22, 1);
    EXPECT_TRUE(takeFrames().empty());

    // Ten more at once.
    ASSERT_TRUE(bag()->ResizeSlot(35, Tessarine::WalletSynch_Notify));
    EXPECT_EQ(coverShows(29), "none");
    EXPECT_EQ(coverShows(34), "none");
    EXPECT_EQ(coverShows(39), "hint");
    EXPECT_FALSE(clickable(34));
    EXPECT_TRUE(clickable(35));
}

TEST_F(KitbagTest, TouchingALockedCellGoesToTheFirstLockedPageAndAsksForFive) {
    ASSERT_NO_FATAL_FAILURE(openBag(20));
    takeFrames();
    Tessarine::CommonPageScroll* scroll = dialog->getPageScroll();
    EXPECT_EQ(dialog->GetFirstLockPage(), 1u) << "cell 20 is on page 1";
    // Starts away from page 1, so that the jump to the first locked page can be seen.
    scroll->setChoosedPageIndex(4, false, true);
    ASSERT_EQ(page(), 4u);

    // Not a click: nothing.
    cell(87)->clickEvent(87, 0);
    EXPECT_EQ(page(), 4u);
    EXPECT_TRUE(takeFrames().empty());

    // The second argument 1 marks a click, where 0 above did not. The clicked cell 87 lies on page
    // 4, yet the screen turns to page 1, because slots are opened in order from cell 20.
    cell(87)->clickEvent(87, 1);
    EXPECT_EQ(page(), 1u);
    // Exactly one frame: packet 81 with the number 5, one row of slots, whichever locked cell was
    // touched.
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{test_support::IntPacketFrame(81, 5)});

    // A real touch on a locked cell takes the same way.
    scroll->setChoosedPageIndex(3, false, true);
    // Goes through the cell's touch handling instead of calling clickEvent directly, which shows
    // that the handler is reached by a touch as well.
    cell(64)->rnOnNativeTouchEvent(cocos2d::CCPoint(10, 10), cocos2d::kCCTouchEventClick, nullptr);
    EXPECT_EQ(page(), 1u);
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{test_support::IntPacketFrame(81, 5)});

    // Without a hero nothing happens.
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    scroll->setChoosedPageIndex(3, false, true);
    cell(64)->clickEvent(64, 1);
    EXPECT_EQ(page(), 3u);
    EXPECT_TRUE(takeFrames().empty());
    // The hero is put back so that the fixture's TearDown finds the state SetUp left.
    app->setLeadHero(hero);
}

TEST_F(KitbagTest, FirstLockedPageFollowsTheSlotCount) {
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(dialog->GetFirstLockPage(), 0u) << "no wallet";
    struct Case {
        unsigned long slots;
        unsigned page;
    } cases[] = {{20, 1}, {25, 1}, {39, 1}, {40, 2}, {95, 4}};
    for (const Case& c : cases) {
        // Binding the other wallet in between forces a real rebinding; the backpack bound twice in
        // a row would merely be refreshed.
        dialog->BindWallet(wallet(Tessarine::Wallet_2, 1));
        wallet(Tessarine::Wallet_1, c.slots);
        dialog->BindWallet(bag());
        EXPECT_EQ(dialog->GetFirstLockPage(), c.page) << c.slots;
    }
}

TEST_F(KitbagTest, AnotherWalletShowsItsOwnSlotsOnly) {
    ASSERT_NE(nullptr, open());
    // 12 slots give 12 cells on a single page: the fixed grid of 100 and its covers belong to the
    // backpack alone.
    stl::shared_ptr<QMWallet> other = wallet(Tessarine::Wallet_2, 12);
    put(other, 3, 13);
    EXPECT_TRUE(dialog->BindWallet(other));
    ASSERT_EQ(cellCount(), 12u);
    EXPECT_EQ(dialog->getPageScroll()->getPageCount(), 1u);
    for (long i = 0; i < 12; ++i) {
        EXPECT_EQ(coverShows(i), "none") << i;
        EXPECT_FALSE(clickable(i)) << i;
    }
    EXPECT_EQ(cell(3)->getGoods(), (*other)[3]);
    EXPECT_EQ(textOf(dialog->getCountDisplay()), "1/12");
    EXPECT_EQ(other->get_SlotCount(), 12u);

    // The backpack after it: its wallet's events, not the other's, reach the bag.
    wallet(Tessarine::Wallet_1, 20);
    dialog->BindWallet(bag());
    ASSERT_EQ(cellCount(), 100u);
    // The item goes into the wallet that was bound before, and that wallet then fires its event.
    // If the old subscription were still alive, cell 0 or the count could change.
    put(other, 0, 14);
    other->UpdateAllItems();
    EXPECT_FALSE(cell(0)->getGoods());
    EXPECT_EQ(textOf(dialog->getCountDisplay()), "0/20");

    // No wallet: no cells.
    dialog->BindWallet(stl::shared_ptr<QMWallet>());
    EXPECT_EQ(cellCount(), 0u);
    EXPECT_EQ(dialog->getWallet().get(), nullptr);
}

TEST_F(KitbagTest, BindingTheSameWalletAgainOnlyRefreshes) {
    ASSERT_NO_FATAL_FAILURE(openBag(20));
    // The pointers are kept to tell a refresh from a rebuild: after the second binding the same
    // cell objects must still be there.
    ItemIconCtl* first = cell(0);
    ItemIconCtl* locked = cell(50);
    // Put in silently, so the cell stays empty until the wallet is bound again.
    put(bag(), 0, 10);
    EXPECT_FALSE(cell(0)->getGoods());
    EXPECT_TRUE(dialog->BindWallet(bag()));
    EXPECT_EQ(cell(0), first) << "the same cells";
    EXPECT_EQ(cell(50), locked);
    EXPECT_EQ(cell(0)->getGoods(), (*bag())[0]);
    EXPECT_EQ(textOf(dialog->getCountDisplay()), "1/20");

    // Still one subscription: one slot event refreshes once, and a second
    // subscription would leave the count behind nothing else.
    put(bag(), 1, 11);
    bag()->UpdateAllItems();
    EXPECT_EQ(cell(1)->getGoods(), (*bag())[1]);
}

TEST_F(KitbagTest, WalletEventsRefreshCellsUntilTheWalletIsCleared) {
    ASSERT_NO_FATAL_FAILURE(openBag(20));
    put(bag(), 5, 10);
    put(bag(), 6, 11);
    // One slot, then all.
    bag()->changeEvent(bag().get(), Tessarine::WalletEvent_Slots, 5);
    EXPECT_EQ(cell(5)->getGoods(), (*bag())[5]);
    EXPECT_FALSE(cell(6)->getGoods());
    EXPECT_EQ(textOf(dialog->getCountDisplay()), "2/20");
    bag()->UpdateAllItems();
    EXPECT_EQ(cell(6)->getGoods(), (*bag())[6]);
    // Other kinds change nothing here.
    put(bag(), 8, 12);
    bag()->InfoSlotStackChg(8, 1);
    EXPECT_FALSE(cell(8)->getGoods());

    // The handler is called directly, so the wallet itself keeps its items. What is tested is that
    // this event ends the subscription: the later UpdateAllItems must not reach cell 7.
    dialog->OnWalletChanged(bag().get(), Tessarine::WalletEvent_Cleared, 0);
    put(bag(), 7, 12);
    bag()->UpdateAllItems();
    EXPECT_FALSE(cell(7)->getGoods()) << "no longer heard";
    // A null wallet is ignored.
    dialog->OnWalletChanged(nullptr, Tessarine::WalletEvent_Slots, -1);
    EXPECT_FALSE(cell(7)->getGoods());
}

TEST_F(KitbagTest, SortingAsksTheServerForTheBoundWallet) {
    ASSERT_NE(nullptr, open());
    takeFrames();
    dialog->btnSortBagCallback(nullptr);
    EXPECT_TRUE(takeFrames().empty()) << "no wallet bound";

    wallet(Tessarine::Wallet_1, 20);
    dialog->BindWallet(bag());
    takeFrames();
    // The item lies in slot 4 with nothing before it. Had the screen sorted by itself, the item
    // would have moved to cell 0.
    put(bag(), 4, 10);
    dialog->btnSortBagCallback(nullptr);
    // Packet 65 carries the number of the bound wallet: 1 here, 2 for Wallet_2 below.
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{test_support::IntPacketFrame(65, 1)});
    EXPECT_FALSE(cell(0)->getGoods()) << "the screen waits for the server";

    dialog->BindWallet(wallet(Tessarine::Wallet_2, 6));
    takeFrames();
    dialog->btnSortBagCallback(nullptr);
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{test_support::IntPacketFrame(65, 2)});
}

TEST_F(KitbagTest, MoneyEventsUpdateTheirDisplayAndBlinkOnALoss) {
    ASSERT_NE(nullptr, open());
    // A loss in each of the two currencies, a gain, and a third currency that neither display
    // shows. The blink is expected just for the losses, on the display concerned.
    struct Case {
        Tessarine::MoneyClassify kind;
        int value;
        int delta;
        bool goldChanged;
        bool copperChanged;
    } cases[] = {
        {Tessarine::MoneyClassify_Gold, 900, -100, true, false},
        {Tessarine::MoneyClassify_Copper, 123456, -1, false, true},
        {Tessarine::MoneyClassify_Gold, 1000, 100, true, false},
        {Tessarine::MoneyClassify_MagicEquip, 77, -5, false, false},
    };
    for (const Case& c : cases) {
        // A blink left from the case before would still count as a running action and spoil the
        // check for the gain.
        dialog->getGoldDisplay()->valueLabel->stopAllActions();
        dialog->getCopperDisplay()->valueLabel->stopAllActions();
        // Placeholder texts: a display that was not touched still shows its letter, so a wrong
        // update is noticed even if the amount happened to be the same.
        dialog->getGoldDisplay()->setString("g");
        dialog->getCopperDisplay()->setString("c");
        hero->moneyEvent(c.kind, c.value, c.delta);
        const std::string shown = Tessarine::MoneyConvert(c.value).c_str();
        EXPECT_EQ(textOf(dialog->getGoldDisplay()), c.goldChanged ? shown : "g") << c.kind;
        EXPECT_EQ(textOf(dialog->getCopperDisplay()), c.copperChanged ? shown : "c") << c.kind;
        EXPECT_EQ(blinking(dialog->getGoldDisplay()), c.goldChanged && c.delta < 0) << c.kind;
        EXPECT_EQ(blinking(dialog->getCopperDisplay()), c.copperChanged && c.delta < 0) << c.kind;
    }
}

TEST_F(KitbagTest, ANewPetOpensItsDialogWithTheLevelUpSoundEvenWhileHidden) {
    // The sound's path comes from the configuration, so it is entered here; app->sounds then
    // records what was played.
    app->getConfig().AddAttribEx("Sound/LevUp") = "sound/levup.ogg";
    ASSERT_NE(nullptr, open());
    dialog->setVisible(false);
    stl::shared_ptr<Tessarine::QMPetUnit> pet = stl::shared_ptr<Tessarine::QMPetUnit>::make();
    // Two events that must stay silent: a pet with another kind of event, and the right kind
    // without a pet.
    hero->petEvent(pet, Tessarine::PetEvent_Carry, 0, 0);
    hero->petEvent(stl::shared_ptr<Tessarine::QMPetUnit>(), Tessarine::PetEvent_Added, 0, 0);
    EXPECT_TRUE(app->sounds.empty());
    hero->petEvent(pet, Tessarine::PetEvent_Added, 0, 0);
    // The card's own opening sound aside, one level-up sound.
    EXPECT_EQ(1, std::count(app->sounds.begin(), app->sounds.end(), std::string("sound/levup.ogg")));
}

TEST_F(KitbagTest, CloseTakesTheCompanionOfTheBagMode) {
    ASSERT_NO_FATAL_FAILURE(openBag(20));
    // The shops have no dialog yet: the bag stays beside them.
    struct Case {
        int mode;
        // The panel that must close together with the bag in this mode. Null means the mode has
        // none, and then the bag itself is expected to stay on the stack.
        cocos2d::CCNode* companion;
    } cases[] = {
        {0, mainLayer->getEquipLayer()},
        {3, mainLayer->getEquipLayer()},
        {4, mainLayer->getTargetEquipLayer()},
        {1, nullptr},
        {2, nullptr},
        {9, nullptr},
    };
    for (const Case& c : cases) {
        const bool hasPanel = c.mode == 0 || c.mode == 3 || c.mode == 4;
        // Separates a mode without a panel from a panel the main layer failed to build; the latter
        // would otherwise quietly be tested as the former.
        ASSERT_TRUE(!hasPanel || c.companion) << c.mode;
        if (c.companion) mainLayer->pushUI(c.companion, 0, true);
        mainLayer->pushUI(dialog, 0, false);
        app->setBagMode(c.mode);
        dialog->btnCloseCallback(nullptr);
        EXPECT_EQ(stacked(dialog), c.companion == nullptr) << c.mode;
        EXPECT_FALSE(c.companion && stacked(c.companion)) << c.mode;
        // Clears what the case left, so that the next one starts from an empty stack whichever of
        // the two stayed open.
        mainLayer->popTopmostUI(dialog, false);
        if (c.companion) mainLayer->popTopmostUI(c.companion, false);
        ASSERT_TRUE(mainLayer->getUIStack().empty()) << c.mode;
    }
}

// The main game layer's bag button: the equipment panel with the bag bound
// to the hero's backpack; closing the bag closes both.
TEST_F(KitbagTest, TheMainLayersBagOpensAndClosesWithTheEquipmentPanel) {
    // Filled before the button is pressed: the changes are silent, so the bag has to read them
    // when it is bound.
    wallet(Tessarine::Wallet_1, 30);
    put(bag(), 2, 11);
    mainLayer->openEquipKitbagDialog();
    // This screen is the main layer's own, so it is not stored in `dialog` and TearDown does not
    // remove it separately.
    CKitbagLayer* kept = mainLayer->getKitbagLayer();
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(kept->getWallet(), bag());
    ASSERT_EQ(kept->getPageScroll()->getUnitCounts(), 100u);
    EXPECT_EQ(kept->getCell(2)->getGoods(), (*bag())[2]);
    EXPECT_TRUE(stacked(kept));
    EXPECT_TRUE(stacked(mainLayer->getEquipLayer()));
    kept->btnCloseCallback(nullptr);
    EXPECT_TRUE(mainLayer->getUIStack().empty());

    // Opened again: the same wallet, the same cells.
    ItemIconCtl* first = kept->getCell(0);
    // The second opening must reuse both the screen and its cells, which the unchanged pointers
    // show.
    mainLayer->openEquipKitbagDialog();
    EXPECT_EQ(mainLayer->getKitbagLayer(), kept);
    EXPECT_EQ(kept->getCell(0), first);
    kept->btnCloseCallback(nullptr);
}

// Guide steps 152 and 550 point at the first slot holding their item.
TEST_F(KitbagTest, GuideStepsPointAtTheirItemInTheEquipmentMode) {
    Tessarine::LeadInfoAttribute step;
    step.id = 550;
    step.value5 = 2;
    step.text4 = "点这里";
    ASSERT_TRUE(Tessarine::theAtt.m_ItemAttribute.FindAttribute(12));
    // The step names its item by Guid, not by id, so the Guid is taken from the swapped item
    // table.
    step.guid = Tessarine::theAtt.m_ItemAttribute.FindAttribute(12)->Guid;
    Tessarine::theAtt.leadInfos.push_back(step);
    ASSERT_NE(nullptr, open());
    wallet(Tessarine::Wallet_1, 60);
    put(bag(), 45, 12);

    // Beside a shop: no guide.
    app->setBagMode(1);
    dialog->BindWallet(bag());
    Tessarine::CLeadInfoLayer* guide = Tessarine::CLeadInfoLayer::Ref(nullptr, false);
    EXPECT_TRUE(guide == nullptr || !guide->isVisible());
    EXPECT_EQ(page(), 0u);

    // Beside the equipment panel: the page of slot 45.
    app->setBagMode(0);
    // The mode alone was changed and the backpack is still bound. Going through another wallet
    // makes the next binding a new one, which builds the cells and looks at the guide again.
    dialog->BindWallet(wallet(Tessarine::Wallet_2, 1));
    dialog->BindWallet(bag());
    // Slot 45 with 20 cells a page: 45 / 20 = 2.
    EXPECT_EQ(page(), 2u);
    guide = Tessarine::CLeadInfoLayer::Ref(nullptr, false);
    ASSERT_NE(nullptr, guide);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->getShownStep(), 550u);

    // Hiding closes it; showing again starts from page 0.
    dialog->setVisible(false);
    EXPECT_FALSE(guide->isVisible());
    dialog->setVisible(true);
    EXPECT_EQ(page(), 0u);
    EXPECT_TRUE(guide->isVisible());
}

TEST_F(KitbagTest, MissingPartsAreLogged) {
    // No displays: logged with the last one missing, the screen still works.
    const std::string noDisplays = editedLayout(
        layoutFile(), {{"t=\"10700\"", "t=\"19700\""}, {"t=\"10720\"", "t=\"19720\""}}, "nodisp.xml");
    ASSERT_NE(nullptr, open(noDisplays));
    EXPECT_TRUE(mainLogged("CKitbagLayer::initAfterCreate faild : cannot find node by tag[10720]"));
    EXPECT_FALSE(mainLogged("tag[10700]"));
    EXPECT_EQ(dialog->getGoldDisplay(), nullptr);
    EXPECT_NE(dialog->getCopperDisplay(), nullptr);
    wallet(Tessarine::Wallet_1, 20);
    dialog->BindWallet(bag());
    EXPECT_EQ(cellCount(), 100u);
    // With no gold display to write to, the event must pass without touching a null control.
    hero->moneyEvent(Tessarine::MoneyClassify_Gold, 5, -1);
    // Removed by hand because the next open() overwrites `dialog`.
    dialog->removeFromParentAndCleanup(true);
    dialog = nullptr;

    // No page scroll: creation fails.
    const std::string noScroll = editedLayout(layoutFile(), {{"t=\"10210\"", "t=\"19210\""}}, "noscroll.xml");
    EXPECT_EQ(nullptr, open(noScroll));
    EXPECT_TRUE(mainLogged("CKitbagLayer::initAfterCreate faild : cannot find node by tag[10210]"));

    // No hero: creation fails.
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_EQ(nullptr, open());
    EXPECT_TRUE(mainLogged("CKitbagLayer::initAfterCreate() failed: LeadPlayer is null"));
    app->setLeadHero(hero);
}

TEST_F(KitbagTest, AGoneScreenHearsNothing) {
    ASSERT_NO_FATAL_FAILURE(openBag(20));
    CKitbagLayer* gone = dialog;
    dialog = nullptr;
    // An extra reference keeps the object alive after its removal, so that its count can be
    // watched until this reference is the last.
    gone->retain();
    gone->removeFromParentAndCleanup(true);
    // The engine lets go of it within a few frames; then the last reference goes.
    for (int i = 0; i < 10 && gone->retainCount() > 1; ++i) frame(0.0f);
    ASSERT_EQ(gone->retainCount(), 1u);
    gone->release();
    // A freed screen would be reached here (the sanitizer tells).
    bag()->ResizeSlot(25, Tessarine::WalletSynch_Notify);
    bag()->UpdateAllItems();
    hero->moneyEvent(Tessarine::MoneyClassify_Gold, 5, -1);
    hero->petEvent(stl::shared_ptr<Tessarine::QMPetUnit>::make(), Tessarine::PetEvent_Added, 0, 0);
    // A pet event still heard would have played the level-up sound or the card's own, so silence
    // shows that this subscription is gone too.
    EXPECT_TRUE(app->sounds.empty());
}

TEST_F(KitbagTest, ABackpackLargerThanTheGridIsNotShrunk) {
    // More slots than cells (not sent by a sound server): no slot is taken away.
    ASSERT_NE(nullptr, open());
    wallet(Tessarine::Wallet_1, 110);
    // Slot 105 has no cell. It must still be counted, and it must survive the binding, which would
    // lose it if the wallet were cut down to 100.
    put(bag(), 105, 10);
    dialog->BindWallet(bag());
    EXPECT_EQ(cellCount(), 100u);
    EXPECT_EQ(bag()->get_SlotCount(), 110u);
    ASSERT_TRUE((*bag())[105]);
    EXPECT_EQ(textOf(dialog->getCountDisplay()), "1/110");
    // None of the 100 cells is locked, since all their indexes are below 110.
    for (long i = 0; i < 100; ++i) ASSERT_FALSE(clickable(i)) << i;
}

// ---- a picture ----

class KitbagRender : public KitbagTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(KitbagRender, TheBagBesideTheEquipmentPanel) {
    hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 2680, false, false, false, false);
    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 153400, false, false, false, false);
    ASSERT_NE(nullptr, open());
    mainLayer->pushUI(dialog, 0, false);
    wallet(Tessarine::Wallet_1, 25);
    // The ids repeat with the slot's column: slots 0 and 5 hold item 10, 1 and 21 item 11, 2 and
    // 22 item 12, and 9 item 14.
    for (unsigned long slot : {0ul, 1ul, 2ul, 5ul, 9ul, 21ul, 22ul}) put(bag(), slot, 10 + slot % 5);
    dialog->BindWallet(bag());
    // The page with the last open row, the hint and two covered rows.
    dialog->getPageScroll()->setChoosedPageIndex(1, false, true);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    // The pixels are read anew after each page change; the saved picture and the colour check
    // below work on the last reading.
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("KitbagRender", "bag_page_2"));

    dialog->getPageScroll()->setChoosedPageIndex(0, false, true);
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("KitbagRender", "bag_page_1"));
    // The left half stays free for the equipment panel.
    EXPECT_TRUE(render_test_support::OffscreenRenderer::colorNear(renderer.pixelAtPoint(300, 360),
                                                                  renderer.pixelAtPoint(100, 100), 6));
}

}  // namespace kitbaglayer_test
