// The advance view built from the sample bundle: the chosen piece, the piece
// it becomes with its value, the requirement and the material, the prices
// (hidden at 0), the grade names, the empty state and the last grade, the
// advance request and its local refusals, the material popup on a material
// shortage, the wallet it binds while shown (the hole toast given once), the
// layout contract, and a screenshot.

#include "ui/screens/equip/EquipmentAdvancedLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "net/packets/WalletPackets.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/equip/ForgeTestSupport.h"
#include "ui/screens/main/CMainGameFuncLayer.h"

namespace equipmentadvancedlayer_test {

using forge_test_support::ForgeFixture;
using Tessarine::CEquipmentAdvancedLayer;
using Tessarine::EquipmentAdvancedLevCtl;
using L = Tessarine::CEquipmentAdvancedLayer;
using namespace forge_test_support;

// One outgoing frame as raw bytes, so that an expected packet and a captured one are compared
// whole.
typedef std::vector<unsigned char> Bytes;

// Adds the advance rows, the material and readers for the view's labels to the forge fixture. A
// test sets up rows, goods and money first and then calls show(), because choosing a slot is what
// fills the labels. A later change needs another setChoosedEquipId, or a wallet or money event
// while the view is visible.
class AdvanceTest : public ForgeFixture {
protected:
    // The advance view, shown, on a slot.
    CEquipmentAdvancedLayer* show(int slot) {
        CEquipmentAdvancedLayer* view = build<CEquipmentAdvancedLayer>(CEquipmentAdvancedLayer::kLayoutPath);
        EXPECT_NE(nullptr, view);
        if (!view) return nullptr;
        view->setVisible(true);
        view->setChoosedEquipId(slot);
        // Drops the frames and the toast that opening may have caused, so that later expectations
        // see just what the test itself does.
        takeFrames();
        test_support::TakeToast();
        return view;
    }

    // The usual sword case: slot 1 at forge level 5, the first grade asks
    // forge level 5, 3 of the material, 2000 copper and 20 gold; the second
    // grade asks forge level 10. Grade 0 has its row too.
    void swordRows(unsigned int copper = 2000, unsigned int gold = 20) {
        // The arguments are slot, grade, forge level asked, material, count, copper and gold. A
        // row says what it takes to reach its grade, so a grade 0 piece reads row 1 for its
        // requirement. The zero row for grade 0 is still needed: a piece whose own grade has no
        // row cannot be advanced.
        advanceRow(1, 0, 0, 0, 0, 0, 0);
        advanceRow(1, 1, 5, kMaterial, 3, copper, gold);
        advanceRow(1, 2, 10, kMaterial, 5, 4000, 40);
        // Slot, forge level and grade come first, then the bonus. The sword's 100 and this 25 give
        // the 125 shown for it, and the 40 of the next row goes into the 240 shown for the next
        // grade.
        forgeRow(1, 5, 0, 25, 300, 80);
        forgeRow(1, 5, 1, 40, 500, 70);
        wear(1, kSword, 5);
    }
    void material(unsigned int count) {
        // A count of 0 puts an empty pointer into the bag slot, which leaves no material there.
        put(Tessarine::Wallet_1, 0, count ? goods(kMaterial, 0, count) : stl::shared_ptr<Tessarine::QMGoods>());
    }

    // The prices and the purse are IconValueCtl parts whose number is a label inside them, so the
    // part is found first and its label second.
    static std::string value(cocos2d::CCNode* root, int tag) {
        return text(Tessarine::NodeUtil::getDeepChildByTag(root, tag), Tessarine::IconValueCtl::kLabelTag);
    }
    static cocos2d::ccColor3B colour(cocos2d::CCNode* root, int tag) {
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(Tessarine::NodeUtil::getDeepChildByTag(root, tag));
        // A missing label gives a colour that is neither the green nor one of the reds the tests
        // look for, so it cannot pass as a match.
        return label ? label->getColor() : cocos2d::ccc3(1, 2, 3);
    }
    static cocos2d::ccColor3B valueColour(cocos2d::CCNode* root, int tag) {
        return colour(Tessarine::NodeUtil::getDeepChildByTag(root, tag), Tessarine::IconValueCtl::kLabelTag);
    }
    // A missing button counts as disabled.
    static bool enabled(cocos2d::CCNode* root) {
        cocos2d::CCMenuItem* button =
            dynamic_cast<cocos2d::CCMenuItem*>(Tessarine::NodeUtil::getDeepChildByTag(root, L::kAdvanceButtonTag));
        return button && button->isEnabled();
    }
    // Null when the icon shows no item and also when there is no icon. Otherwise it is the record
    // itself, which the tests compare by address with record().
    static const Tessarine::ItemAttribute* iconItem(cocos2d::CCNode* root, int tag) {
        Tessarine::ItemIconCtl* icon = dynamic_cast<Tessarine::ItemIconCtl*>(Tessarine::NodeUtil::getDeepChildByTag(root, tag));
        return icon ? icon->getItemAttribute() : nullptr;
    }
    // Gives the live table record, not a copy: a test that writes to it changes what the view
    // reads next.
    static Tessarine::ItemAttribute* record(unsigned int id) { return Tessarine::theAtt.m_ItemAttribute.FindAttribute(id); }

    // The request expected for a press: unit 0, wallet 0 and the chosen slot. It goes through the
    // real packet class, so a change in the packet's layout reaches both sides of the comparison.
    static Bytes advanceFrame(unsigned int slot) {
        Tessarine::NetPacket_Advanced packet(77);
        packet.unitIndex = 0;
        packet.walletNumber = 0;
        packet.slot = slot;
        return test_support::PacketFrame(packet);
    }
    static Bytes logFrame(int a, int b, int c) {
        Tessarine::NetPacket_IntIntInt log(240);
        log.n1 = a;
        log.n2 = b;
        log.n3 = c;
        return test_support::PacketFrame(log);
    }
};

// Compares all three channels, which keeps apart the two reds in use: 255, 20, 20 for a short
// material and 255, 0, 0 for a short purse.
static bool Same(const cocos2d::ccColor3B& a, const cocos2d::ccColor3B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST_F(AdvanceTest, ShowsThePieceWhatItBecomesTheRequirementTheMaterialAndThePrices) {
    swordRows();
    material(5);
    money(5000, 100);
    CEquipmentAdvancedLayer* view = show(1);
    ASSERT_NE(nullptr, view);

    EXPECT_EQ(record(kSword), iconItem(view, L::kItemIconTag));
    EXPECT_EQ("青铜剑", text(view, L::kNameTag));
    EXPECT_EQ("攻    击:", text(view, L::kValueTitleTag));
    EXPECT_EQ("125", text(view, L::kValueTag));  // 100 + the bonus of forge level 5
    EXPECT_EQ("5", text(view, L::kForgeLev2Tag));
    EXPECT_EQ("普通", text(view, L::kGradeTag));

    // The next grade at the forge level the advance asks, with that level's bonus.
    EXPECT_EQ(record(kSword2), iconItem(view, L::kTargetIconTag));
    EXPECT_EQ("精钢剑", text(view, L::kTargetNameTag));
    EXPECT_EQ("240", text(view, L::kTargetValueTag));
    EXPECT_EQ("5", text(view, L::kNeedForgeLev2Tag));
    EXPECT_EQ("优良", text(view, L::kNextGradeTag));

    EXPECT_EQ("强化:  5级", text(view, L::kNeedForgeTextTag));
    EXPECT_EQ("角色等级:5级", text(view, L::kNeedLevelTextTag));
    EXPECT_EQ("5", text(view, L::kForgeLevTag));
    EXPECT_EQ("5", text(view, L::kNeedForgeLevTag));
    EXPECT_EQ("5", text(view, L::kNeedForgeLev3Tag));
    // The 10 comes from the row of grade 2, the advance after the one on offer, while the 5s above
    // come from the piece itself and from the row of grade 1.
    EXPECT_EQ("10", text(view, L::kFollowingNeedTag));

    EXPECT_EQ(record(kMaterial), iconItem(view, L::kMaterialIconTag));
    EXPECT_EQ("玄铁:", text(view, L::kMaterialNameTag));
    // Owned before needed: 5 in the bag against the 3 of the row, so the count is green.
    EXPECT_EQ("5/3", text(view, L::kMaterialCountTag));
    EXPECT_TRUE(Same(cocos2d::ccc3(0, 255, 0), colour(view, L::kMaterialCountTag)));

    EXPECT_EQ("2000", value(view, L::kCopperCostTag));
    EXPECT_TRUE(shown(view, L::kCopperCostTag));
    EXPECT_EQ("20", value(view, L::kGoldCostTag));
    EXPECT_TRUE(shown(view, L::kGoldCostTag));
    EXPECT_EQ("5000", value(view, L::kCopperTag));
    EXPECT_EQ("100", value(view, L::kGoldTag));
    EXPECT_TRUE(enabled(view));
}

TEST_F(AdvanceTest, MaterialShortIsRedAndPressingOffersTheMaterialInsteadOfAToast) {
    swordRows();
    material(1);
    money(5000, 100);
    Tessarine::CMainGameFuncLayer* overlay = Tessarine::CMainGameFuncLayer::create();
    ASSERT_NE(nullptr, overlay);
    // The view looks for this overlay when the material is short and opens the popup there. The
    // next test leaves it out to cover the other path.
    mainScene->addChild(overlay);
    CEquipmentAdvancedLayer* view = show(1);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ("1/3", text(view, L::kMaterialCountTag));
    EXPECT_TRUE(Same(cocos2d::ccc3(255, 20, 20), colour(view, L::kMaterialCountTag)));
    // The material alone does not keep the button disabled: pressing it is what offers the material.
    EXPECT_TRUE(enabled(view));

    view->btnAdvancedCallback(nullptr);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ("", test_support::TakeToast());
    ASSERT_NE(nullptr, overlay->getMaterialLayer());
    EXPECT_TRUE(overlay->getMaterialLayer()->isVisible());
    // The overlay was not made through build(), so TearDown does not know it and the test removes
    // it.
    overlay->removeFromParentAndCleanup(true);
}

TEST_F(AdvanceTest, MaterialShortWithoutTheMainScreensOverlayDoesNothing) {
    swordRows();
    // Money is enough and no material is put in the bag, so the shortage is what stops the press.
    // With no overlay to open, the press ends without a request and without a toast.
    money(5000, 100);
    CEquipmentAdvancedLayer* view = show(1);
    ASSERT_NE(nullptr, view);
    view->btnAdvancedCallback(nullptr);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ("", test_support::TakeToast());
}

TEST_F(AdvanceTest, AdvancingSendsTheRequestAndTheLogAndPlaysTheEffectOnTheTarget) {
    swordRows();
    // Everything is exactly at the limit: 3 of 3 material, 2000 of 2000 copper, 20 of 20 gold and
    // forge level 5 of 5. A check that asked for more than the price would fail here.
    material(3);
    money(2000, 20);
    CEquipmentAdvancedLayer* view = show(1);
    ASSERT_NE(nullptr, view);
    cocos2d::CCNode* target = Tessarine::NodeUtil::getDeepChildByTag(view, L::kTargetIconTag);
    ASSERT_NE(nullptr, target);
    const unsigned int before = target->getChildrenCount();

    view->btnAdvancedCallback(nullptr);
    // The order counts too: the request goes out first and the log after it.
    EXPECT_EQ((std::vector<Bytes>{advanceFrame(1), logFrame(10, 0, 0)}), takeFrames());
    EXPECT_EQ("", test_support::TakeToast());
    // The effect is added as one more child of the target icon, which is why the children were
    // counted before the press.
    EXPECT_EQ(before + 1, target->getChildrenCount());
}

TEST_F(AdvanceTest, LocalRefusalsToastAndSendNothing) {
    // Each case breaks one condition and keeps the others met: no further grade, forge level 4
    // against 5, or 1999 copper against 2000. The material stays at 3 and the gold at 100
    // throughout, so neither can be the cause.
    struct Case {
        const char* what;
        unsigned int id;
        unsigned int forgeLevel;
        int copper;
        const char* toast;
    } cases[] = {
        {"the last grade", kSword3, 10, 5000, "该装备进阶等级已经最大"},
        {"forge level short of 5", kSword, 4, 5000, "继续强化才能进阶该装备"},
        {"copper short of 2000", kSword, 5, 1999, "进阶的金钱不够"},
    };
    swordRows();
    material(3);
    CEquipmentAdvancedLayer* view = show(1);
    ASSERT_NE(nullptr, view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wear(1, c.id, c.forgeLevel);
        money(c.copper, 100);
        // Choosing the same slot again makes the view read the piece that was just put on.
        view->setChoosedEquipId(1);
        if (c.id == kSword3) {
            EXPECT_FALSE(enabled(view));
        }
        // Calls the handler directly, so the last grade is refused by the handler itself even
        // though its button is already disabled.
        view->btnAdvancedCallback(nullptr);
        EXPECT_EQ(c.toast, test_support::TakeToast());
        EXPECT_TRUE(takeFrames().empty());
    }
}

TEST_F(AdvanceTest, TheLastGradeLeavesTheDisplayAsItWasWithTheButtonDisabled) {
    swordRows();
    material(3);
    money(5000, 100);
    CEquipmentAdvancedLayer* view = show(1);
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(enabled(view));

    wear(1, kSword3, 10);  // no row reaches grade 3
    view->setChoosedEquipId(1);
    EXPECT_FALSE(enabled(view));
    // The labels still describe the sword shown before. Unlike an empty slot, a piece at its last
    // grade clears nothing and just turns the button off.
    EXPECT_EQ("青铜剑", text(view, L::kNameTag));
    EXPECT_EQ("精钢剑", text(view, L::kTargetNameTag));
    EXPECT_EQ("3/3", text(view, L::kMaterialCountTag));
}

TEST_F(AdvanceTest, WithoutARowForItsOwnGradeThePieceChangesNothingEither) {
    swordRows();
    material(3);
    money(5000, 100);
    CEquipmentAdvancedLayer* view = show(1);
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(enabled(view));

    // Grade 1 reaches grade 2, but grade 1 itself has no row.
    Tessarine::theAtt.itemAdvances.erase(Tessarine::theAtt.itemAdvances.begin() + 1);
    // The rows stand in the order swordRows added them, so index 1 was grade 1. Forge level 10 is
    // what grade 2 asks, which leaves the missing row as the reason for the refusal.
    wear(1, kSword2, 10);
    view->setChoosedEquipId(1);
    EXPECT_FALSE(enabled(view));
    EXPECT_EQ("青铜剑", text(view, L::kNameTag));
}

TEST_F(AdvanceTest, WithoutANextGradeItShowsTheRequirementButNoTargetPricesOrGrades) {
    // The boots (slot 5) have an advance row but their record names no next grade.
    advanceRow(5, 0, 0, 0, 0, 0, 0);
    // The row asks 700 copper and 7 gold, yet both prices stay hidden below: without a target
    // piece there is nothing to pay for. The requirement and the material count, 4 owned of 2
    // needed, are filled in all the same.
    advanceRow(5, 1, 0, kMaterial, 2, 700, 7);
    forgeRow(5, 0, 0, 5, 100, 90);
    material(4);
    money(5000, 100);
    CEquipmentAdvancedLayer* view = show(1);
    ASSERT_NE(nullptr, view);
    view->setChoosedEquipId(5);

    EXPECT_EQ("布靴", text(view, L::kNameTag));
    EXPECT_EQ("强化:  0级", text(view, L::kNeedForgeTextTag));
    EXPECT_EQ("玄铁:", text(view, L::kMaterialNameTag));
    EXPECT_EQ("4/2", text(view, L::kMaterialCountTag));
    EXPECT_EQ(nullptr, iconItem(view, L::kTargetIconTag));
    EXPECT_EQ("", text(view, L::kTargetNameTag));
    EXPECT_EQ("", text(view, L::kTargetValueTag));
    EXPECT_FALSE(shown(view, L::kCopperCostTag));
    EXPECT_FALSE(shown(view, L::kGoldCostTag));
    EXPECT_EQ("", text(view, L::kGradeTag));
    EXPECT_EQ("", text(view, L::kNextGradeTag));
    EXPECT_FALSE(enabled(view));
}

TEST_F(AdvanceTest, APriceOf0IsHiddenAndAPurseShortOfItTurnsRed) {
    // The cost fields go into the advance row and the purse fields to the hero. A price of 0 hides
    // its part, and a purse turns red when it is below the price: 1999 against 2000 is red, while
    // 0 against 0 is not.
    struct Case {
        const char* what;
        unsigned int copperCost;
        unsigned int goldCost;
        int copper;
        int gold;
        bool copperShown;
        bool goldShown;
        bool copperRed;
        bool goldRed;
    } cases[] = {
        {"both prices", 2000, 20, 5000, 100, true, true, false, false},
        {"no copper price", 0, 20, 5000, 100, false, true, false, false},
        {"no gold price", 2000, 0, 5000, 100, true, false, false, false},
        {"neither", 0, 0, 0, 0, false, false, false, false},
        {"short of both", 2000, 20, 1999, 19, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // swordRows adds rows, so both tables are emptied first; otherwise the prices of the last
        // round would still be there beside the new ones.
        Tessarine::theAtt.itemAdvances.clear();
        Tessarine::theAtt.itemForgeBySlot.clear();
        swordRows(c.copperCost, c.goldCost);
        material(3);
        money(c.copper, c.gold);
        CEquipmentAdvancedLayer* view = show(1);
        ASSERT_NE(nullptr, view);
        EXPECT_EQ(c.copperShown, shown(view, L::kCopperCostTag));
        EXPECT_EQ(c.goldShown, shown(view, L::kGoldCostTag));
        EXPECT_EQ(c.copperRed, Same(cocos2d::ccc3(255, 0, 0), valueColour(view, L::kCopperTag)));
        EXPECT_EQ(c.goldRed, Same(cocos2d::ccc3(255, 0, 0), valueColour(view, L::kGoldTag)));
        // A short purse does not disable the button. The refusal comes when it is pressed, as the
        // copper case of LocalRefusalsToastAndSendNothing shows.
        EXPECT_TRUE(enabled(view));
    }
}

TEST_F(AdvanceTest, GradeNamesStopAfterTheFifth) {
    // Grade 0 has a name of its own, grades 1 and 2 share one, 3 and 4 share another, and 5 has
    // none. The next name is that of grade + 1, so grade 4 still shows its own name but an empty
    // next one.
    struct Case {
        unsigned int grade;
        const char* now;
        const char* next;
    } cases[] = {
        {0, "普通", "优良"}, {1, "优良", "优良"}, {2, "优良", "精致"}, {3, "精致", "精致"}, {4, "精致", ""}, {5, "", ""},
    };
    // The rows go up to grade 6 so that grade 5 still has a next row; without it the view would
    // treat grade 5 as the last and keep its old labels.
    for (unsigned int grade = 0; grade <= 6; ++grade) advanceRow(1, grade, 0, 0, 0, 10, 0);
    for (unsigned int grade = 0; grade <= 5; ++grade) forgeRow(1, 0, grade, 1, 10, 100);
    money(5000, 100);
    CEquipmentAdvancedLayer* view = show(1);
    ASSERT_NE(nullptr, view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        // Changes the grade in the sword's own record instead of using another item for each
        // grade. It has to happen before the slot is chosen again, which is when the view reads
        // it.
        record(kSword)->Level = c.grade;
        wear(1, kSword, 0);
        view->setChoosedEquipId(1);
        EXPECT_EQ(c.now, text(view, L::kGradeTag));
        EXPECT_EQ(c.next, text(view, L::kNextGradeTag));
        EXPECT_EQ("", text(view, L::kMaterialCountTag));  // no material needed
    }
}

TEST_F(AdvanceTest, AnEmptyOrMissingSlotShowsTheEmptyState) {
    swordRows();
    material(3);
    money(5000, 100);
    CEquipmentAdvancedLayer* view = show(1);
    ASSERT_NE(nullptr, view);
    // Makes sure the labels were filled first, so that the empty strings below prove they were
    // cleared and not just never set.
    ASSERT_EQ("青铜剑", text(view, L::kNameTag));

    put(Tessarine::Wallet_0, 1, stl::shared_ptr<Tessarine::QMGoods>());
    // Slot 1 was emptied just above, and the other numbers hold no worn piece. All of them must
    // end in the same cleared display, and a press must send nothing.
    for (int slot : {1, 0, -1, 11, 1000}) {
        SCOPED_TRACE(slot);
        view->setChoosedEquipId(slot);
        EXPECT_FALSE(enabled(view));
        EXPECT_EQ(nullptr, iconItem(view, L::kItemIconTag));
        EXPECT_EQ(nullptr, iconItem(view, L::kTargetIconTag));
        EXPECT_EQ(nullptr, iconItem(view, L::kMaterialIconTag));
        for (int tag : {L::kTargetNameTag, L::kNameTag, L::kForgeLev2Tag, L::kNeedForgeLev2Tag, L::kTargetValueTag,
                        L::kForgeLevTag, L::kMaterialNameTag, L::kMaterialCountTag, L::kNeedForgeLev3Tag, L::kGradeTag,
                        L::kNeedForgeLevTag, L::kFollowingNeedTag, L::kNextGradeTag, L::kValueTag})
            EXPECT_EQ("", text(view, tag)) << tag;
        EXPECT_EQ("0", value(view, L::kCopperCostTag));
        EXPECT_EQ("0", value(view, L::kGoldCostTag));
        EXPECT_EQ("角色等级:1级", text(view, L::kNeedForgeTextTag));
        EXPECT_EQ("装备属性:", text(view, L::kValueTitleTag));
        view->btnAdvancedCallback(nullptr);
        EXPECT_TRUE(takeFrames().empty());
    }
}

TEST_F(AdvanceTest, OwnCellsShowTheForgeLevelInPlaceOfTheHint) {
    swordRows();
    CEquipmentAdvancedLayer* view = show(1);
    ASSERT_NE(nullptr, view);
    Tessarine::CommonGrid* grid =
        dynamic_cast<Tessarine::CommonGrid*>(Tessarine::NodeUtil::getDeepChildByTag(view, L::kGridTag));
    ASSERT_NE(nullptr, grid);
    // The grid is hidden but still filled: its six cells carry the levels and the choice even
    // though the player does not see them here.
    EXPECT_FALSE(grid->isVisible());
    ASSERT_EQ(6u, grid->getUnitCount());
    EquipmentAdvancedLevCtl* cell = dynamic_cast<EquipmentAdvancedLevCtl*>(grid->getUnit(0));
    ASSERT_NE(nullptr, cell);
    cocos2d::CCNode* hint = cell->getChildByTag(EquipmentAdvancedLevCtl::kHintTag);
    EXPECT_EQ("强化等级 5 级", labelText(hint));
    EXPECT_TRUE(hint && hint->isVisible());
    // Cells count from 0 and slots from 1, so cell 0 stands for the chosen slot 1.
    EXPECT_TRUE(cell->isChosen());
    EXPECT_FALSE(dynamic_cast<EquipmentAdvancedLevCtl*>(grid->getUnit(1))->isChosen());
    // The level label is checked where the cell has one: it must stay hidden, since the hint
    // already carries the forge level.
    if (cocos2d::CCNode* level = Tessarine::NodeUtil::getDeepChildByTag(cell, EquipmentAdvancedLevCtl::kForgeLevTag)) {
        EXPECT_FALSE(level->isVisible());
    }

    // A click on a cell only refreshes; the chosen slot stays.
    view->OnEquipClicked(grid->getUnit(3), nullptr);
    EXPECT_EQ(1, view->getChoosedEquip());
}

TEST_F(AdvanceTest, WhileShownTheWalletRefreshesTheViewAndGivesTheHoleToastOnce) {
    swordRows();
    // Slot 2 needs its own rows, as the test chooses it later and a piece without them would leave
    // the old labels in place.
    advanceRow(2, 0, 0, 0, 0, 0, 0);
    advanceRow(2, 1, 0, 0, 0, 10, 0);
    forgeRow(2, 0, 0, 1, 10, 100);
    material(3);
    money(5000, 100);
    CEquipmentAdvancedLayer* view = show(1);
    ASSERT_NE(nullptr, view);

    // The sword (1 hole) becomes the next grade (3 holes).
    put(Tessarine::Wallet_0, 1, goods(kSword2, 5), Tessarine::WalletSynch_Notify);
    // The toast tells the difference, 3 holes less the 1 the sword had. It depends on
    // WalletSynch_Notify, which lets the view hear of the change.
    EXPECT_EQ("装备获得2个可开孔的孔槽", test_support::TakeToast());
    EXPECT_EQ("精钢剑", text(view, L::kNameTag));
    // Another slot's change gives no toast for the chosen slot.
    put(Tessarine::Wallet_0, 2, goods(44, 0), Tessarine::WalletSynch_Notify);
    EXPECT_EQ("", test_support::TakeToast());

    // A piece without holes, then one with exactly one.
    view->setChoosedEquipId(2);
    // Going from no hole to one gives a gain of 1, which has a wording of its own that does not
    // speak of holes still to be opened.
    put(Tessarine::Wallet_0, 2, goods(kSword, 0), Tessarine::WalletSynch_Notify);
    EXPECT_EQ("装备获得1个孔槽", test_support::TakeToast());

    // Hidden: unbound, nothing changes.
    view->setVisible(false);
    put(Tessarine::Wallet_0, 2, goods(kSword3, 0), Tessarine::WalletSynch_Notify);
    EXPECT_EQ("", test_support::TakeToast());
    // The name is still that of the last piece seen while visible, although slot 2 now holds
    // another one.
    EXPECT_EQ("青铜剑", text(view, L::kNameTag));
}

TEST_F(AdvanceTest, MoneyEventsRefreshWhileShownAndStopWhenTheViewGoes) {
    swordRows();
    material(3);
    money(5000, 100);
    CEquipmentAdvancedLayer* view = show(1);
    ASSERT_NE(nullptr, view);
    money(1000, 100);
    // The money event alone updates the label, without choosing the slot again. 1000 is below the
    // 2000 asked, so it also turns red.
    EXPECT_EQ("1000", value(view, L::kCopperTag));
    EXPECT_TRUE(Same(cocos2d::ccc3(255, 0, 0), valueColour(view, L::kCopperTag)));

    view->setVisible(false);
    money(3000, 100);
    // Hidden, the view does not hear of the 3000 and keeps the old figure. Showing it again reads
    // the purse afresh, so nothing missed in between is lost.
    EXPECT_EQ("1000", value(view, L::kCopperTag));
    view->setVisible(true);
    EXPECT_EQ("3000", value(view, L::kCopperTag));

    // Gone: the hero's events and the wallet reach nothing.
    built.erase(std::find(built.begin(), built.end(), view));
    // The view was taken out of built first, because TearDown removes every node still listed
    // there and would touch this one after its end.
    view->removeFromParentAndCleanup(true);
    frame(0.0f);
    money(10, 1);
    put(Tessarine::Wallet_0, 1, goods(kSword2, 5), Tessarine::WalletSynch_Notify);
    // There is nothing left to compare: the calls above pass as long as none of them reaches the
    // removed view.
    hireBuddy("阿青");
}

TEST_F(AdvanceTest, TheLayoutContract) {
    const std::string path = std::string(TESSARINE_BUNDLE_DIR) + "/" + CEquipmentAdvancedLayer::kLayoutPath;
    // Without the value title there is no screen.
    const std::string noTitle = editedLayout(path, {{"t=\"116020\"", "t=\"9116020\""}}, "advance_no_title.xml");
    // The edited copy gives the title another tag, so the lookup by 116020 fails. A missing title
    // stops the build with null, whereas a missing grid is logged and the screen carries on.
    EXPECT_EQ(nullptr, Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CEquipmentAdvancedLayer>(
                           noTitle.c_str(), nullptr));
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "CEquipmentAdvancedLayer::initAfterCreate faild : cannot find node by tag[116020]"));

    // Without the grid it still builds and works.
    const std::string noGrid = editedLayout(path, {{"t=\"116002\"", "t=\"9116002\""}}, "advance_no_grid.xml");
    CEquipmentAdvancedLayer* view =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CEquipmentAdvancedLayer>(noGrid.c_str(),
                                                                                                mainLayer);
    ASSERT_NE(nullptr, view);
    // Made without build(), so it is listed by hand for TearDown to remove.
    built.push_back(view);
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "CEquipmentAdvancedLayer::initAfterCreate faild : cannot find node by tag[116002]"));
    swordRows();
    material(3);
    money(5000, 100);
    view->setVisible(true);
    view->setChoosedEquipId(1);
    EXPECT_TRUE(enabled(view));

    // The bundle's layout has every part and binds the button.
    CEquipmentAdvancedLayer* whole = show(1);
    ASSERT_NE(nullptr, whole);
    for (int tag : {L::kGridTag, L::kItemIconTag, L::kTargetIconTag, L::kMaterialIconTag, L::kTargetValueTag,
                    L::kForgeLevTag, L::kNeedForgeLevTag, L::kMaterialCountTag, L::kNextGradeTag, L::kValueTitleTag,
                    L::kNeedForgeTextTag, L::kNeedLevelTextTag, L::kNameTag, L::kTargetNameTag, L::kForgeLev2Tag,
                    L::kNeedForgeLev2Tag, L::kValueTag, L::kNeedForgeLev3Tag, L::kMaterialNameTag, L::kGradeTag,
                    L::kFollowingNeedTag, L::kCopperCostTag, L::kGoldCostTag, L::kCopperTag, L::kGoldTag,
                    L::kAnchorTag, L::kProgressTag, L::kAdvanceButtonTag, L::kEffectSizeTag})
        EXPECT_NE(nullptr, Tessarine::NodeUtil::getDeepChildByTag(whole, tag)) << tag;
    cocos2d::CCMenuItem* button =
        dynamic_cast<cocos2d::CCMenuItem*>(Tessarine::NodeUtil::getDeepChildByTag(whole, L::kAdvanceButtonTag));
    ASSERT_NE(nullptr, button);
    // Fires the menu item itself, so this also proves that the layout ties the button to the
    // handler; the other tests call the handler directly.
    button->activate();
    EXPECT_EQ((std::vector<Bytes>{advanceFrame(1), logFrame(10, 0, 0)}), takeFrames());
}

TEST_F(AdvanceTest, InsideTheForgeScreenTheForgeCellsChooseAndTheHoleToastComesOnce) {
    swordRows();
    advanceRow(2, 0, 0, 0, 0, 0, 0);
    advanceRow(2, 1, 0, 0, 0, 10, 0);
    forgeRow(2, 0, 0, 1, 10, 100);
    material(3);
    money(5000, 100);
    Tessarine::CEquipmentForgeLayer* forge =
        build<Tessarine::CEquipmentForgeLayer>(Tessarine::CEquipmentForgeLayer::kLayoutPath);
    ASSERT_NE(nullptr, forge);
    forge->setVisible(true);
    // Opens the advance page as the forge screen's own button would. From here on the slot is
    // chosen on the forge screen, which passes it to the page.
    forge->btnAdvanced(nullptr);
    CEquipmentAdvancedLayer* view = forge->getAdvancedLayer();
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(view->isVisible());
    forge->setChooseEquip(1);
    EXPECT_EQ("青铜剑", text(view, L::kNameTag));
    forge->setChooseEquip(2);
    EXPECT_EQ(2, view->getChoosedEquip());
    EXPECT_EQ("布甲", text(view, L::kNameTag));
    test_support::TakeToast();

    forge->setChooseEquip(1);
    put(Tessarine::Wallet_0, 1, goods(kSword2, 5), Tessarine::WalletSynch_Notify);
    Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
    ASSERT_NE(nullptr, tip);
    // A second toast for the same change would stand in the tip's second line. The label may be
    // missing, hidden or empty, and each of these means there was none. It is read before
    // TakeToast takes the message away.
    cocos2d::CCLabelTTF* second = tip->getLine(1);
    EXPECT_FALSE(second && second->isVisible() && second->getString() && *second->getString());
    EXPECT_EQ("装备获得2个可开孔的孔槽", test_support::TakeToast());
    EXPECT_EQ("精钢剑", text(view, L::kNameTag));
}

// Runs with the same helpers but asks the fixture for offscreen drawing, which the screenshots
// need.
class AdvanceRender : public AdvanceTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(AdvanceRender, TheSwordBeforeItsFirstAdvance) {
    swordRows();
    material(1);
    money(1500, 100);
    CEquipmentAdvancedLayer* view = show(1);
    ASSERT_NE(nullptr, view);
    // Pictures are delivered, frames are run and pictures are delivered again, so that those first
    // asked for while drawing are in place before the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(4, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("AdvanceRender", "sword"));
    // What the picture is for: the sword and what it becomes, with the
    // material short (red) and the purse below the copper asked.
    EXPECT_EQ("青铜剑", text(view, L::kNameTag));
    EXPECT_EQ("精钢剑", text(view, L::kTargetNameTag));
    EXPECT_EQ("普通", text(view, L::kGradeTag));
    EXPECT_EQ("优良", text(view, L::kNextGradeTag));
    EXPECT_EQ("玄铁:", text(view, L::kMaterialNameTag));
    EXPECT_EQ("1/3", text(view, L::kMaterialCountTag));
    EXPECT_TRUE(Same(cocos2d::ccc3(255, 20, 20), colour(view, L::kMaterialCountTag)));
    EXPECT_EQ("2000", value(view, L::kCopperCostTag));
    EXPECT_EQ("1500", value(view, L::kCopperTag));
    EXPECT_TRUE(shown(view, L::kCopperCostTag));
    EXPECT_TRUE(shown(view, L::kGoldCostTag));
    EXPECT_TRUE(shown(view, L::kAdvanceButtonTag));
}

TEST_F(AdvanceRender, InsideTheForgeScreen) {
    swordRows();
    material(4);
    money(5000, 100);
    Tessarine::CEquipmentForgeLayer* forge =
        build<Tessarine::CEquipmentForgeLayer>(Tessarine::CEquipmentForgeLayer::kLayoutPath);
    ASSERT_NE(nullptr, forge);
    forge->setVisible(true);
    forge->btnAdvanced(nullptr);
    ASSERT_NE(nullptr, forge->getAdvancedLayer());
    // The slot is chosen before the pictures are delivered, since the choice decides which icons
    // the page asks for.
    forge->setChooseEquip(1);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(4, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("AdvanceRender", "in_forge"));
    // What the picture is for: the advance page open on the forge screen,
    // the sword chosen, its material enough (green).
    CEquipmentAdvancedLayer* view = forge->getAdvancedLayer();
    // The advance page opens on top of the forge screen and does not replace it, so both have to
    // be visible.
    EXPECT_TRUE(forge->isVisible());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ("青铜剑", text(view, L::kNameTag));
    EXPECT_EQ("精钢剑", text(view, L::kTargetNameTag));
    EXPECT_EQ("4/3", text(view, L::kMaterialCountTag));
    EXPECT_TRUE(Same(cocos2d::ccc3(0, 255, 0), colour(view, L::kMaterialCountTag)));
    EXPECT_EQ("5000", value(view, L::kCopperTag));
    EXPECT_TRUE(enabled(view));
}

}  // namespace equipmentadvancedlayer_test
