// The magic equipment screen built from the sample bundle: the grade-up and
// star-up panels (targets, prices, buttons, the top grade and top star), the
// material piece, the unit row and its rebuild after a hire while hidden,
// putting pieces on and taking them off, the gold confirmations and the
// charge prompt, the mine field toast, and a screenshot.

#include "ui/screens/equip/MagicEquipLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "net/packets/WalletPackets.h"
#include "support/GameTestSupport.h"
#include "ui/controls/BuddyIconCtl.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/equip/ForgeTestSupport.h"

namespace magicequiplayer_test {

using forge_test_support::ForgeFixture;
using Tessarine::CMagicEquipLayer;
using L = Tessarine::CMagicEquipLayer;
using namespace forge_test_support;

typedef std::vector<unsigned char> Bytes;

// Adds the magic piece slots, the price rows and the readers of panels and message boxes to the
// forge fixture. Tests set up worn pieces, bag and money first, then call show, and drive the
// screen by calling its handlers directly.
class MagicEquipTest : public ForgeFixture {
protected:
    void SetUp() override {
        ForgeFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the next line would go on with a hero that may not be there.
        if (HasFatalFailure()) return;
        // Slots 7 and 8 hold the magic pieces, so the worn wallet must reach beyond the six plain
        // slots the base fills.
        hero->wallets[Tessarine::Wallet_0]->ResizeSlot(11, Tessarine::WalletSynch_Silent);
    }

    // Rows 0..count-1 of the bangle's slot kind: row r costs 100 + r gold
    // for a grade, 50 + r gold for a star, 10 + r crystals, and adds 2r.
    static void bangleRows(int count = 24) {
        // Rows are appended in order, so a row's index is one below the level it leads to: row 17
        // leads to 18 and costs 117 gold for a grade, 67 gold for a star or 27 crystals. A second
        // call without clearing the slot would append behind the first rows.
        for (int r = 0; r < count; ++r) magicRow(7, 100 + r, 50 + r, 10 + r, 2 * r);
    }

    // Builds and shows the screen, then throws away the frames and the toast that opening it
    // caused, so what a test reads later comes from its own steps. On failure it returns null, and
    // callers assert on that.
    CMagicEquipLayer* show() {
        CMagicEquipLayer* screen = build<CMagicEquipLayer>(L::kLayoutPath);
        EXPECT_NE(nullptr, screen);
        if (!screen) return nullptr;
        screen->setVisible(true);
        takeFrames();
        test_support::TakeToast();
        return screen;
    }

    // A tag that is missing or is no menu item fails the test and then reads as disabled.
    static bool enabled(cocos2d::CCNode* root, int tag) {
        cocos2d::CCMenuItem* button =
            dynamic_cast<cocos2d::CCMenuItem*>(Tessarine::NodeUtil::getDeepChildByTag(root, tag));
        EXPECT_NE(nullptr, button) << tag;
        return button && button->isEnabled();
    }
    static Tessarine::ItemIconCtl* icon(cocos2d::CCNode* root, int tag) {
        return dynamic_cast<Tessarine::ItemIconCtl*>(Tessarine::NodeUtil::getDeepChildByTag(root, tag));
    }
    // Gives an empty pointer both for an icon without goods and for a tag that holds no item icon.
    static stl::shared_ptr<Tessarine::QMGoods> iconGoods(cocos2d::CCNode* root, int tag) {
        Tessarine::ItemIconCtl* found = icon(root, tag);
        return found ? found->getGoods() : stl::shared_ptr<Tessarine::QMGoods>();
    }
    // The tier text of a level widget.
    static std::string tier(cocos2d::CCNode* root, int tag) {
        cocos2d::CCNode* widget = Tessarine::NodeUtil::getDeepChildByTag(root, tag);
        return text(widget, 1);
    }
    // Reads the price of the grade panel; the price in a gold question is read by boxValue.
    static Tessarine::IconValueCtl* price(cocos2d::CCNode* root) {
        return dynamic_cast<Tessarine::IconValueCtl*>(Tessarine::NodeUtil::getDeepChildByTag(root, L::kGradePriceTag));
    }
    // An icon holding goods, as the item popup hands it to the handlers.
    Tessarine::ItemIconCtl* holder(const stl::shared_ptr<Tessarine::QMGoods>& goods) {
        // The icon has no parent that would keep it alive, so it is retained here and released in
        // TearDown.
        Tessarine::ItemIconCtl* made = Tessarine::ItemIconCtl::create();
        made->setItem(goods);
        held.push_back(made);
        made->retain();
        return made;
    }
    // The icons hold goods, and goods point at records of the fixture's item table, so the icons
    // are released before the base TearDown takes that table away.
    void TearDown() override {
        for (Tessarine::ItemIconCtl* each : held) each->release();
        held.clear();
        ForgeFixture::TearDown();
    }

    // Builds the bytes expected for putting a piece on or taking it off. Both use the same packet
    // and operation 1; the wallet number tells them apart, 5 for a piece in the bag and 0 for a
    // worn one.
    static Bytes useFrame(unsigned int unit, unsigned int wallet, unsigned int slot) {
        Tessarine::NetPacket_WalletUseGoods packet(69);
        packet.unitIndex = static_cast<unsigned char>(unit);
        packet.walletNumber = static_cast<unsigned char>(wallet);
        packet.operation = 1;
        packet.slot = slot;
        return test_support::PacketFrame(packet);
    }

    // A part of the message box: a button's caption or a label's text.
    std::string boxText(int tag) {
        Tessarine::MessageLayer* shownBox = box();
        if (!shownBox) return "<no box>";
        cocos2d::CCNode* part = shownBox->findPart(tag);
        // A button keeps its caption in an inner label, so it is unwrapped first; other parts are
        // read as labels themselves.
        if (cocos2d::CCMenuItemLabel* button = dynamic_cast<cocos2d::CCMenuItemLabel*>(part))
            return labelText(button->getLabel());
        return labelText(part);
    }
    // The texts of every box on the scene, oldest first.
    std::vector<std::string> boxContents() {
        std::vector<std::string> texts;
        // A scene without children may give a null array, which is why the loop condition tests
        // the pointer before the count.
        cocos2d::CCArray* children = director->getRunningScene()->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (Tessarine::MessageLayer* each =
                    dynamic_cast<Tessarine::MessageLayer*>(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i))))
                texts.push_back(labelText(each->findPart(Tessarine::MessageLayer::kTagContent)));
        return texts;
    }
    // The price the gold box shows.
    std::string boxValue() {
        // Gives a marker text when there is no box or no price in it, so a comparison fails
        // readably instead of following a null pointer.
        Tessarine::MessageLayer* shownBox = box();
        Tessarine::IconValueCtl* value =
            shownBox ? dynamic_cast<Tessarine::IconValueCtl*>(shownBox->findPart(Tessarine::MessageLayer::kTagValue))
                     : nullptr;
        return value ? text(value, Tessarine::IconValueCtl::kLabelTag) : "<none>";
    }

    // One reference is owned for each icon in here.
    std::vector<Tessarine::ItemIconCtl*> held;
};

// ---- the grade-up panel ----

TEST_F(MagicEquipTest, GradeUpTargetsPricesAndButtons) {
    struct Case {
        unsigned int level;
        int crystals;
        const char* nextTier;  // the target's grade
        const char* nextStat;  // the next record's stat plus row T - 1's bonus
        const char* price;     // row T - 1's crystals
        bool crystalButton;
        bool goldButton;
        bool hint;
        bool red;
    };
    const Case cases[] = {
        // 2 stars: the next grade's start (18), nothing to press yet.
        {14, 1000, "4阶", "攻击 59", "27", false, false, true, false},
        // 4 stars: three levels on (19); the price decides the crystal button.
        {16, 1000, "4阶", "攻击 61", "28", true, true, false, false},
        {16, 27, "4阶", "攻击 61", "28", false, true, false, true},
        // 3 stars exactly: three levels on (18).
        {15, 28, "4阶", "攻击 59", "27", true, true, false, false},
    };
    bangleRows();
    vip(true, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SCOPED_TRACE(c.crystals);
        wear(7, kBangle, c.level);
        // Gold stays at 0 in these cases, yet the gold button is expected to be enabled from three
        // stars on: it does not depend on the purse, while the crystal button does.
        money(0, 0, c.crystals);
        CMagicEquipLayer* screen = show();
        ASSERT_NE(nullptr, screen);
        // The screen opens on the star panel, so the grade panel has to be chosen first.
        screen->btnTabLevUpCallback(nullptr);
        EXPECT_EQ(7, screen->getChoosedSlot());
        EXPECT_EQ(c.nextTier, tier(screen, L::kGradeNextLevTag));
        EXPECT_EQ(c.nextStat, text(screen, L::kGradeNextStatTag));
        stl::shared_ptr<Tessarine::QMGoods> next = iconGoods(screen, L::kGradeNextIconTag);
        ASSERT_TRUE(next);
        EXPECT_EQ(kBangle2, next->item->ID);
        // Repeats the target rule: below 15 the next grade starts at 18, from 15 on it is three
        // levels further. At 15 both ways give 18.
        EXPECT_EQ(c.level < 15 ? 18u : c.level + 3, next->get_ForgeLev());
        EXPECT_EQ(c.price, text(price(screen), Tessarine::IconValueCtl::kLabelTag));
        cocos2d::CCLabelTTF* priceLabel = dynamic_cast<cocos2d::CCLabelTTF*>(
            Tessarine::NodeUtil::getDeepChildByTag(price(screen), Tessarine::IconValueCtl::kLabelTag));
        ASSERT_NE(nullptr, priceLabel);
        // The red of a price out of reach is recognised by its red and green parts. With 27
        // crystals against a price of 28 the label must be red; with 28 against 27 it must not.
        EXPECT_EQ(c.red, priceLabel->getColor().r == 255 && priceLabel->getColor().g == 20);
        EXPECT_EQ(c.crystalButton, enabled(screen, L::kGradeCrystalButtonTag));
        EXPECT_EQ(c.goldButton, enabled(screen, L::kGradeGoldButtonTag));
        EXPECT_EQ(c.hint, shown(screen, L::kGradeHintTag));
        EXPECT_TRUE(shown(screen, L::kGradeNextLevTag));
        // The expected number is asked of the worn goods, so this checks that the panel agrees
        // with them and not how the bonus is added.
        const long now = hero->wallets[Tessarine::Wallet_0]->operator[](7)->getValue().x;
        EXPECT_EQ("攻击 " + std::to_string(now), text(screen, L::kGradeStatTag)) << "the current stat";
        screen->removeFromParentAndCleanup(true);
        // The next case changes the worn piece and the money and must read them from a newly built
        // screen.
        built.clear();
    }
}

// Crystals and both privileges are plentiful here, so the missing step alone has to disable the
// buttons. The bangle at 16 aims at 19 and needs row 18, but 18 rows end at index 17.
TEST_F(MagicEquipTest, TheLastGradeOrNoRowShowsTheTopGrade) {
    // The charm names no next record; the bangle at 16 finds no row 18.
    struct Case {
        unsigned int id;
        unsigned int level;
        int rows;
    };
    const Case cases[] = {{kCharm, 16, 24}, {kBangle, 16, 18}};
    vip(true, true);
    money(0, 0, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // magicRow appends, so the first case's 24 rows must go before the second case adds its
        // 18; otherwise row 18 would still be found.
        Tessarine::theAtt.magicEquipForgeBySlot.clear();
        for (int r = 0; r < c.rows; ++r) {
            magicRow(7, 100, 50, 10, 2);
            magicRow(8, 100, 50, 10, 2);
        }
        hero->wallets[Tessarine::Wallet_0]->SwapItem(7, stl::shared_ptr<Tessarine::QMGoods>(),
                                                     Tessarine::WalletSynch_Silent);
        wear(c.id == kCharm ? 8 : 7, c.id, c.level);
        CMagicEquipLayer* screen = show();
        ASSERT_NE(nullptr, screen);
        // Grid cell 0 stands for slot 7 and cell 1 for slot 8. The screen starts on slot 7, so the
        // charm has to be chosen through its cell.
        Tessarine::EquipmentForgeLevCtl* cell = dynamic_cast<Tessarine::EquipmentForgeLevCtl*>(
            dynamic_cast<Tessarine::CommonGrid*>(Tessarine::NodeUtil::getDeepChildByTag(screen, L::kSlotGridTag))
                ->getUnit(c.id == kCharm ? 1 : 0));
        ASSERT_NE(nullptr, cell);
        screen->OnEquipClicked(cell, nullptr);
        screen->btnTabLevUpCallback(nullptr);
        // At the top the next-stat label stays in use for this message while the next level and
        // icon disappear. With an empty slot that label is hidden instead.
        EXPECT_EQ("已满阶", text(screen, L::kGradeNextStatTag));
        EXPECT_FALSE(shown(screen, L::kGradeNextLevTag));
        EXPECT_FALSE(iconGoods(screen, L::kGradeNextIconTag));
        EXPECT_EQ("0", text(price(screen), Tessarine::IconValueCtl::kLabelTag));
        EXPECT_FALSE(enabled(screen, L::kGradeCrystalButtonTag));
        EXPECT_FALSE(enabled(screen, L::kGradeGoldButtonTag));
        screen->removeFromParentAndCleanup(true);
        built.clear();
    }
}

// The fixture wears plain pieces in slots 1 to 6 only, so slot 7, which the screen chooses at the
// start, is empty.
TEST_F(MagicEquipTest, AnEmptySlotClearsBothPanels) {
    bangleRows();
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    screen->btnTabLevUpCallback(nullptr);
    EXPECT_FALSE(iconGoods(screen, L::kGradeIconTag));
    for (int tag : {L::kGradeStatTag, L::kGradeNextStatTag, L::kGradePriceTag, L::kGradeLevTag, L::kGradeNextLevTag})
        EXPECT_FALSE(shown(screen, tag)) << tag;
    screen->btnTabStarUpCallback(nullptr);
    for (int tag : {L::kStarStatTag, L::kStarNextStatTag, L::kStarMaterialCountTag, L::kStarLevTag, L::kStarNextLevTag})
        EXPECT_FALSE(shown(screen, tag)) << tag;
    EXPECT_FALSE(enabled(screen, L::kStarSrcButtonTag));
}

// ---- the star-up panel ----

TEST_F(MagicEquipTest, TopStarShowsNoMaterialAndNoNextStep) {
    bangleRows();
    vip(true, true);
    wear(7, kBangle, 11);
    put(Tessarine::Wallet_5, 0, goods(kBangle, 1));
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ("材料个数：0/1", text(screen, L::kStarMaterialCountTag));
    EXPECT_EQ("已满星", text(screen, L::kStarNextStatTag));
    EXPECT_FALSE(shown(screen, L::kStarNextLevTag));
    EXPECT_TRUE(shown(screen, L::kStarLevTag));
    // The shown tier counts from one, so grade 1 reads as the second tier.
    EXPECT_EQ("2阶", tier(screen, L::kStarLevTag));
    EXPECT_FALSE(iconGoods(screen, L::kStarMaterialIconTag));
    EXPECT_FALSE(iconGoods(screen, L::kStarNextIconTag));
    EXPECT_FALSE(enabled(screen, L::kStarSrcButtonTag));
    EXPECT_FALSE(enabled(screen, L::kStarGoldButtonTag));
}

// The worn bangle is at 2. Of the bag pieces, the one at 3 is too high and the charm is another
// item, which leaves the two bangles at 1 in slots 2 and 5. Both are counted, and the tie goes to
// the lower slot.
TEST_F(MagicEquipTest, MaterialIsTheLowestBagPieceOfTheSameItemAtMostTheWornLevel) {
    bangleRows();
    vip(true, true);
    wear(7, kBangle, 2);
    put(Tessarine::Wallet_5, 0, goods(kBangle, 3));
    put(Tessarine::Wallet_5, 2, goods(kBangle, 1));
    put(Tessarine::Wallet_5, 3, goods(kCharm, 0));
    put(Tessarine::Wallet_5, 5, goods(kBangle, 1));
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ("辅料个数：2", text(screen, L::kStarMaterialCountTag));
    // Compares the goods pointers themselves, so the equal piece from slot 5 would not pass.
    EXPECT_EQ(hero->wallets[Tessarine::Wallet_5]->operator[](2), iconGoods(screen, L::kStarMaterialIconTag));
    EXPECT_TRUE(enabled(screen, L::kStarSrcButtonTag));
    EXPECT_TRUE(enabled(screen, L::kStarGoldButtonTag));
    // Row 2 adds 4 to the bangle's 10.
    EXPECT_EQ("攻击 14", text(screen, L::kStarNextStatTag));
    stl::shared_ptr<Tessarine::QMGoods> next = iconGoods(screen, L::kStarNextIconTag);
    ASSERT_TRUE(next);
    // A star step raises the level by one, from 2 to 3, and so reads row 2.
    EXPECT_EQ(3u, next->get_ForgeLev());
    EXPECT_TRUE(shown(screen, L::kStarNextLevTag));

    // No piece low enough: nothing to feed, the gold step stays open.
    put(Tessarine::Wallet_5, 2, stl::shared_ptr<Tessarine::QMGoods>(), Tessarine::WalletSynch_Notify);
    put(Tessarine::Wallet_5, 5, stl::shared_ptr<Tessarine::QMGoods>(), Tessarine::WalletSynch_Notify);
    EXPECT_EQ("辅料个数：0", text(screen, L::kStarMaterialCountTag));
    EXPECT_FALSE(enabled(screen, L::kStarSrcButtonTag));
    EXPECT_TRUE(enabled(screen, L::kStarGoldButtonTag));
}

// Both gold buttons are shown or hidden by the second argument of vip. The case with only the
// first one set shows that it does not bring up the star button by itself.
TEST_F(MagicEquipTest, StarGoldButtonFollowsTheGradeGoldPrivilege) {
    struct Case {
        bool starGold;
        bool gradeGold;
    };
    bangleRows();
    wear(7, kBangle, 2);
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(c.starGold);
        SCOPED_TRACE(c.gradeGold);
        // Set before the screen is built, since each case expects its buttons to match from the
        // first showing.
        vip(c.starGold, c.gradeGold);
        CMagicEquipLayer* screen = show();
        ASSERT_NE(nullptr, screen);
        EXPECT_EQ(c.gradeGold, shown(screen, L::kStarGoldButtonTag));
        screen->btnTabLevUpCallback(nullptr);
        EXPECT_EQ(c.gradeGold, shown(screen, L::kGradeGoldButtonTag));
        screen->removeFromParentAndCleanup(true);
        built.clear();
    }
}

// ---- units, slots and wallets ----

TEST_F(MagicEquipTest, UnitRowHoldsTheHeroAndIsRebuiltAtTheNextShowAfterAHireWhileHidden) {
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    Tessarine::CommonPageScroll* row =
        dynamic_cast<Tessarine::CommonPageScroll*>(Tessarine::NodeUtil::getDeepChildByTag(screen, L::kUnitScrollTag));
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(1u, row->getUnitCounts());
    EXPECT_EQ(0, screen->getChoosedBuddy());

    screen->setVisible(false);
    stl::shared_ptr<Tessarine::QMBuddyUnit> buddy = hireBuddy("阿青");
    EXPECT_TRUE(screen->isRebuildPending());
    // The row still holds its old content at this point, which shows that the work was put off and
    // not just flagged.
    EXPECT_EQ(1u, row->getUnitCounts());
    screen->setVisible(true);
    EXPECT_FALSE(screen->isRebuildPending());
    ASSERT_EQ(2u, row->getUnitCounts());
    Tessarine::BuddyIconCtl* second = dynamic_cast<Tessarine::BuddyIconCtl*>(row->getUnit(1));
    ASSERT_NE(nullptr, second);
    // The second icon must be bound to the hired unit itself, not merely to one that looks like
    // it.
    EXPECT_EQ(buddy.get(), second->getBindUnit().get());
    EXPECT_EQ(0, screen->getChoosedBuddy());

    // Clicking the buddy shows the buddy's pieces.
    ASSERT_TRUE(buddy->GetWallet(Tessarine::Wallet_0));
    // The fixture enlarges the hero's worn wallet only, so the buddy's needs the same room before
    // slot 8 can be filled. The swap is silent; the click below makes the screen read the wallet.
    buddy->GetWallet(Tessarine::Wallet_0)->ResizeSlot(11, Tessarine::WalletSynch_Silent);
    buddy->GetWallet(Tessarine::Wallet_0)->SwapItem(8, goods(kCharm, 4), Tessarine::WalletSynch_Silent);
    screen->OnBuddyClicked(second->getTag(), 1);
    EXPECT_EQ(1, screen->getChoosedBuddy());
    const long charm = buddy->GetWallet(Tessarine::Wallet_0)->operator[](8)->getValue().x;
    EXPECT_EQ(std::to_string(charm), text(Tessarine::NodeUtil::getDeepChildByTag(screen, L::kStatFirstTag + 1), 1));
    // The charm was the one piece given to the buddy, so the second stat line has its value and
    // the first stays at 0.
    EXPECT_EQ("0", text(Tessarine::NodeUtil::getDeepChildByTag(screen, L::kStatFirstTag), 1));

    // A hire while shown rebuilds at once and goes back to the hero.
    hireBuddy("阿紫");
    EXPECT_FALSE(screen->isRebuildPending());
    EXPECT_EQ(3u, row->getUnitCounts());
    // The buddy was chosen before this hire, so a return to 0 shows that the rebuild resets the
    // choice.
    EXPECT_EQ(0, screen->getChoosedBuddy());
}

// Show throws away the frames of the first showing, so the screen is hidden and shown again to
// catch the request. Comparing the whole list also proves that showing sends nothing else.
TEST_F(MagicEquipTest, ShowingAsksTheServerToSortTheBag) {
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    screen->setVisible(false);
    takeFrames();
    screen->setVisible(true);
    Tessarine::NetPacket_Int sort(65);
    // 5 is the number of the wallet that holds the loose magic pieces.
    sort.n1 = 5;
    EXPECT_EQ((std::vector<Bytes>{test_support::PacketFrame(sort)}), takeFrames());
}

TEST_F(MagicEquipTest, PuttingOnAndTakingOffSendTheWalletAndItsSlot) {
    // Sets every bit of the profession requirement so that the hero's profession cannot be the
    // reason for a refusal.
    Tessarine::theAtt.m_ItemAttribute.FindAttribute(kCharm)->RequireProf = ~0u;
    put(Tessarine::Wallet_5, 4, goods(kCharm, 0));
    wear(7, kBangle, 3);
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    screen->itemCallback_Equip(holder(hero->wallets[Tessarine::Wallet_5]->operator[](4)));
    // The handler is given just an icon with goods and has to find out where they lie: hero 0,
    // wallet 5, slot 4.
    EXPECT_EQ((std::vector<Bytes>{useFrame(0, 5, 4)}), takeFrames());
    screen->itemCallback_Unequip(holder(hero->wallets[Tessarine::Wallet_0]->operator[](7)));
    EXPECT_EQ((std::vector<Bytes>{useFrame(0, 0, 7)}), takeFrames());
    // No goods: nothing.
    screen->itemCallback_Equip(holder(stl::shared_ptr<Tessarine::QMGoods>()));
    screen->itemCallback_Unequip(nullptr);
    EXPECT_TRUE(takeFrames().empty());
}

// The profession is opened to all, so the required level of 90 is what refuses the piece. The
// check happens before sending: the player gets a toast and no frame goes out.
TEST_F(MagicEquipTest, PuttingOnARefusedPieceToastsAndSendsNothing) {
    Tessarine::theAtt.m_ItemAttribute.FindAttribute(kCharm)->RequireProf = ~0u;
    Tessarine::theAtt.m_ItemAttribute.FindAttribute(kCharm)->RequireLevel = 90;
    put(Tessarine::Wallet_5, 1, goods(kCharm, 0));
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    screen->itemCallback_Equip(holder(hero->wallets[Tessarine::Wallet_5]->operator[](1)));
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ("等级不符合装备要求", test_support::TakeToast());
}

// The screen starts on slot 7 with the star tab. Each handler must take the slot from the goods it
// is given and also switch the tab: index 1 for the grade panel, index 0 for the star panel.
TEST_F(MagicEquipTest, ChoosingFromAWornPieceSwitchesSlotAndTab) {
    bangleRows();
    wear(7, kBangle, 4);
    wear(8, kCharm, 1);
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    Tessarine::CTabControlButton* tabs =
        dynamic_cast<Tessarine::CTabControlButton*>(Tessarine::NodeUtil::getDeepChildByTag(screen, L::kTabsTag));
    ASSERT_NE(nullptr, tabs);
    EXPECT_EQ(7, screen->getChoosedSlot());
    screen->itemCallback_LevUp(holder(hero->wallets[Tessarine::Wallet_0]->operator[](8)));
    EXPECT_EQ(8, screen->getChoosedSlot());
    EXPECT_EQ(1u, tabs->getChoosedIndex());
    EXPECT_TRUE(shown(screen, L::kGradePanelTag));
    EXPECT_FALSE(shown(screen, L::kStarPanelTag));
    // The icon must show the worn goods themselves, which proves the panel was refilled for slot 8
    // and not only made visible.
    EXPECT_EQ(hero->wallets[Tessarine::Wallet_0]->operator[](8), iconGoods(screen, L::kGradeIconTag));
    screen->itemCallback_StarUp(holder(hero->wallets[Tessarine::Wallet_0]->operator[](7)));
    EXPECT_EQ(7, screen->getChoosedSlot());
    EXPECT_EQ(0u, tabs->getChoosedIndex());
    EXPECT_TRUE(shown(screen, L::kStarPanelTag));
    EXPECT_EQ(hero->wallets[Tessarine::Wallet_0]->operator[](7), iconGoods(screen, L::kStarIconTag));
}

// ---- steps and gold ----

TEST_F(MagicEquipTest, CrystalAndMaterialStepsSendTheForgeRequest) {
    bangleRows();
    vip(true, true);
    wear(7, kBangle, 3);
    put(Tessarine::Wallet_5, 0, goods(kBangle, 0));
    money(0, 0, 500);
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    screen->btnUpLevByGhostPoinCallback(nullptr);
    EXPECT_EQ((std::vector<unsigned short>{75}), sentIds());
    screen->btnUpStarBySrcCallback(nullptr);
    // Both steps send the same frame id, and sentIds empties the list on each call, so this 75
    // belongs to the star step.
    EXPECT_EQ((std::vector<unsigned short>{75}), sentIds());
}

// Each case goes through asking, declining, accepting with the tick and pressing again. The prices
// come from the rows: 100 + 17 = 117 for the grade, 50 + 15 = 65 for the star.
TEST_F(MagicEquipTest, GoldStepsAskFirstAndRememberTheTickedAnswer) {
    struct Case {
        bool grade;
        const char* text;
        const char* button;
        const char* key;
        const char* nameKey;
        const char* name;
        unsigned int price;
    };
    // Bangle at 15: the grade step reaches 18 (row 17), the star step is row 15.
    const Case cases[] = {
        {true, "鬼器升阶需要花费", "升 阶", "Affirm/MagicEquipUpLev/Value", "Affirm/MagicEquipUpLev/Name", "鬼器升阶",
         117},
        {false, "鬼器升星需要花费", "升 星", "Affirm/MagicEquipUpStar/Value", "Affirm/MagicEquipUpStar/Name",
         "鬼器升星", 65},
    };
    bangleRows();
    vip(true, true);
    Tessarine::theAtt.m_ItemAttribute.FindAttribute(kBangle2)->RequireLevel = 1;
    wear(7, kBangle, 15);
    money(0, 10000, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CMagicEquipLayer* screen = show();
        ASSERT_NE(nullptr, screen);
        // Lets both steps run through the same checks, with the case choosing the handler.
        auto press = [&] {
            if (c.grade)
                screen->btnUpLevByGoldCallback(nullptr);
            else
                screen->btnUpStarByGoldCallback(nullptr);
        };
        press();
        Tessarine::MessageLayer* asked = box();
        ASSERT_NE(nullptr, asked);
        EXPECT_EQ(c.text, boxText(Tessarine::MessageLayer::kTagContent));
        EXPECT_EQ(c.button, boxText(Tessarine::MessageLayer::kTagButton1));
        EXPECT_EQ(std::to_string(c.price), boxValue());
        // Asking must not send anything yet; the request belongs to the answer.
        EXPECT_TRUE(sentIds().empty());
        // The box is taken away unanswered and the answers are passed to the callback by hand
        // below. If it stayed, the later check that no question appears would find this one.
        asked->removeFromParentAndCleanup(true);

        // The second button does nothing.
        if (c.grade)
            screen->onSpendGoldUpLevCallback(Tessarine::MessageLayer::kResultSecond);
        else
            screen->onSpendGoldUpStarCallback(Tessarine::MessageLayer::kResultSecond);
        EXPECT_TRUE(sentIds().empty());

        // Going on with the check ticked remembers the answer.
        if (c.grade)
            screen->onSpendGoldUpLevCallback(Tessarine::MessageLayer::kResultFirst |
                                             Tessarine::MessageLayer::kResultSwitchOff);
        else
            screen->onSpendGoldUpStarCallback(Tessarine::MessageLayer::kResultFirst |
                                              Tessarine::MessageLayer::kResultSwitchOff);
        EXPECT_EQ((std::vector<unsigned short>{75}), sentIds());
        // The answer is stored under a key of its own for each step. The star case runs after the
        // grade answer was remembered and still expects its question.
        EXPECT_EQ("1", std::string(app->getProfile().FindAttribValueEx(c.key).c_str()));
        EXPECT_EQ(c.name, std::string(app->getProfile().FindAttribValueEx(c.nameKey).c_str()));

        // Remembered: no question, straight to the request.
        press();
        EXPECT_EQ(nullptr, box());
        EXPECT_EQ((std::vector<unsigned short>{75}), sentIds());
        screen->removeFromParentAndCleanup(true);
        built.clear();
    }
}

// The step costs 117 gold and the hero has 5. The question still comes up, because the purse is
// looked at when the answer arrives and not when the button is pressed.
TEST_F(MagicEquipTest, AFailedPaidStepEndsInTheChargePrompt) {
    bangleRows();
    vip(true, true);
    Tessarine::theAtt.m_ItemAttribute.FindAttribute(kBangle2)->RequireLevel = 1;
    wear(7, kBangle, 15);
    money(0, 5, 0);
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    screen->btnUpLevByGoldCallback(nullptr);
    ASSERT_NE(nullptr, box());
    // Removed so that boxContents finds just the two boxes that the answer brings up.
    box()->removeFromParentAndCleanup(true);
    screen->onSpendGoldUpLevCallback(Tessarine::MessageLayer::kResultFirst);
    EXPECT_TRUE(sentIds().empty());
    // The unit's own refusal comes first, the screen's prompt above it.
    EXPECT_EQ((std::vector<std::string>{"元宝不足", "元宝数量不足，是否充值？"}), boxContents());
}

// Three stars and 10000 gold leave the privilege as the one obstacle. The button is hidden in this
// state, so the handler is called directly to show that it checks the privilege itself, before any
// question.
TEST_F(MagicEquipTest, GoldStepRefusedByThePrivilegeAsksNothing) {
    bangleRows();
    vip(false, false);
    wear(7, kBangle, 15);
    money(0, 10000, 0);
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    screen->btnUpStarByGoldCallback(nullptr);
    EXPECT_EQ(nullptr, box());
    EXPECT_EQ("你的VIP等级不足", test_support::TakeToast());
    EXPECT_TRUE(sentIds().empty());
}

TEST_F(MagicEquipTest, MineFieldIsNotOpenYet) {
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    // The handler is fetched by name, the way a layout binds its buttons, so the test covers the
    // binding as well as the toast.
    cocos2d::SEL_MenuHandler handler = screen->getMenuSelectorFunc("btnMineField2");
    ASSERT_NE(nullptr, handler);
    (screen->*handler)(nullptr);
    EXPECT_EQ("鬼灵精矿场未开放，请升级自宅以开放矿场", test_support::TakeToast());
}

TEST_F(MagicEquipTest, MoneyDisplaysFollowTheHero) {
    money(0, 1234, 56);
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ("1234", text(Tessarine::NodeUtil::getDeepChildByTag(screen, L::kGoldTag), 1));
    EXPECT_EQ("56", text(Tessarine::NodeUtil::getDeepChildByTag(screen, L::kCrystalTag), 1));
    // The screen stays open and is not shown again, so the new amounts can reach the labels only
    // through the money events.
    money(0, 1000, 80);
    EXPECT_EQ("1000", text(Tessarine::NodeUtil::getDeepChildByTag(screen, L::kGoldTag), 1));
    EXPECT_EQ("80", text(Tessarine::NodeUtil::getDeepChildByTag(screen, L::kCrystalTag), 1));
}

// Guards the names and tags that tie the screen to its layout. The names are compared as strings,
// so their odd spellings must stay the same on both sides; an unknown name has to give null.
TEST_F(MagicEquipTest, EveryHandlerAndRequiredPartIsThere) {
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    for (const char* name : {"btnClose", "btnQuestion", "btnTabLevUp", "btnTabStarUp", "btnUpLevByGhostPoin",
                             "btnUpLevByGold", "btnUpStarBySrc", "btnUpStarByGold", "btnMineField2", "btnDungeon",
                             "itemcallback_EquipMagicEquip", "itemcallback_UnequipMagicEquip",
                             "itemcallback_MagicEquipUp", "itemcallback_MagicEquipStarUp"})
        EXPECT_NE(nullptr, screen->getMenuSelectorFunc(name)) << name;
    EXPECT_EQ(nullptr, screen->getMenuSelectorFunc("btnNothingLikeThis"));
    for (int tag = 18001; tag <= 18008; ++tag)
        EXPECT_NE(nullptr, Tessarine::NodeUtil::getDeepChildByTag(screen, tag)) << tag;
    for (int tag : {18010, 18011, 18012, 18013, 18014, 18015, 18016, 18017, 18030, 18032, 18033, 18050, 18051,
                    18052, 18053, 18054, 18055, 18056, 18070, 18072, 18073, 18074, 18080, 18081, 18082, 18083})
        EXPECT_NE(nullptr, Tessarine::NodeUtil::getDeepChildByTag(screen, tag)) << tag;
    Tessarine::CommonGrid* grid =
        dynamic_cast<Tessarine::CommonGrid*>(Tessarine::NodeUtil::getDeepChildByTag(screen, L::kSlotGridTag));
    ASSERT_NE(nullptr, grid);
    // The grid has four cells, although the other tests use just the first two, for slots 7 and 8.
    EXPECT_EQ(4u, grid->getUnitCount());
    EXPECT_FALSE(shown(screen, L::kGuideHiddenTag));
}

// ---- screenshot ----

class MagicEquipRender : public MagicEquipTest {
protected:
    // Pictures are read back from the renderer here, so this fixture asks for offscreen drawing.
    bool offscreen() const override { return true; }
};

// The bangle at 8 has grade 1 and two stars. Its next star is 9, and row 8 adds 16 to the base 10,
// which gives the 26 checked below. The charm in the bag is not counted as material for it.
TEST_F(MagicEquipRender, StarUpWithMaterial) {
    bangleRows();
    vip(true, true);
    wear(7, kBangle, 8);
    wear(8, kCharm, 3);
    put(Tessarine::Wallet_5, 0, goods(kBangle, 1));
    put(Tessarine::Wallet_5, 1, goods(kCharm, 0));
    money(0, 888, 120);
    hireBuddy("阿青");
    CMagicEquipLayer* screen = show();
    ASSERT_NE(nullptr, screen);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    // Pictures asked for while the ten frames ran are delivered too, and two more frames draw them
    // before the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("MagicEquipRender", "star_up"));
    // What the first picture is for: the bangle's star panel with one bag
    // piece to feed it, its next step, and the purse.
    EXPECT_EQ(7, screen->getChoosedSlot());
    EXPECT_TRUE(shown(screen, L::kStarPanelTag));
    EXPECT_FALSE(shown(screen, L::kGradePanelTag));
    EXPECT_EQ("辅料个数：1", text(screen, L::kStarMaterialCountTag));
    EXPECT_EQ("攻击 26", text(screen, L::kStarNextStatTag));
    EXPECT_TRUE(shown(screen, L::kStarNextLevTag));
    EXPECT_TRUE(enabled(screen, L::kStarSrcButtonTag));
    EXPECT_TRUE(shown(screen, L::kStarGoldButtonTag));
    EXPECT_EQ("888", text(Tessarine::NodeUtil::getDeepChildByTag(screen, L::kGoldTag), 1));
    EXPECT_EQ("120", text(Tessarine::NodeUtil::getDeepChildByTag(screen, L::kCrystalTag), 1));
    Tessarine::CTabControlButton* tabs =
        dynamic_cast<Tessarine::CTabControlButton*>(Tessarine::NodeUtil::getDeepChildByTag(screen, L::kTabsTag));
    ASSERT_NE(nullptr, tabs);
    // Goes through the tab control instead of the screen's callback, so the switch is tested from
    // the button to the panel.
    tabs->activateBtn(L::kGradeTab, true);
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("MagicEquipRender", "grade_up"));
    // The second: the grade panel in its place, with its next grade.
    EXPECT_TRUE(shown(screen, L::kGradePanelTag));
    EXPECT_FALSE(shown(screen, L::kStarPanelTag));
    EXPECT_TRUE(shown(screen, L::kGradeNextLevTag));
    // Only visibility is checked. With two stars the grade step is not open yet, so the button is
    // there but cannot be pressed.
    EXPECT_TRUE(shown(screen, L::kGradeGoldButtonTag));
}

}  // namespace magicequiplayer_test
