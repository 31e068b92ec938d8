// The forge screen: the next forge row and its texts, the gold option, the
// cost colours, the red dots, the tab veto, the hole toast, the buddy reset,
// the result effect, the empty slot, the forge request, and a picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCArray.h"
#include "net/NetFrame.h"
#include "net/NetStream.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/equip/EquipmentGemLayer.h"
#include "ui/screens/equip/ForgeTestSupport.h"

namespace equipment_forge_layer_test {

using forge_test_support::kPlainFirst;
using forge_test_support::kSword;
using forge_test_support::kSword2;
using forge_test_support::kSword3;
using Tessarine::CEquipmentForgeLayer;
using Tessarine::EquipmentForgeLevCtl;

// Opens the protected parts the tests look at.
class ForgeProbe : public CEquipmentForgeLayer {
public:
    using CEquipmentForgeLayer::successEffectScale;
};

// The children of a node in order.
std::vector<cocos2d::CCNode*> Children(cocos2d::CCNode* node) {
    // A null node or a node without a child array gives an empty vector, so callers can loop over
    // the result without a check of their own.
    std::vector<cocos2d::CCNode*> all;
    cocos2d::CCArray* children = node ? node->getChildren() : nullptr;
    // CCArray hands out plain object pointers, so each entry is cast back to a node. The null test
    // in the loop condition covers the case where the node has no array.
    for (unsigned int i = 0; children && i < children->count(); ++i)
        all.push_back(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i)));
    return all;
}

// Two colours are the same when all three channels match. The tests use it for the red and normal
// states of costs, purse and needed level.
bool SameColor(const cocos2d::ccColor3B& a, const cocos2d::ccColor3B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Shared ground for the screen tests. A test first fills the global attribute tables and puts on
// the pieces it needs, then calls open(), and from there drives the layer through the forge
// pointer. The helpers read what is on the screen, not the layer's inner state, so a check fails
// when the state is right but the label was not refreshed.
class ForgeScreenTest : public forge_test_support::ForgeFixture {
protected:
    // The base fixture has to be ready before the global rules and the purse are touched. A fatal
    // failure in the base only leaves the base function, so it is looked up here before going on.
    void SetUp() override {
        ForgeFixture::SetUp();
        if (HasFatalFailure()) return;
        // Every function open unless a test closes one.
        Tessarine::theAtt.mainBtnOpenRules.assign(49, Tessarine::MainBtnOpenRuleAtt());
        // The first number is copper and the second gold. The amount covers the forge rows used
        // here, so a cost turns red only in tests that lower the purse themselves.
        money(100000, 1000);
    }

    // Builds the screen from its layout and shows it, because some updates happen only while it is
    // visible. It returns null when the build failed, which is why the tests wrap the call in
    // ASSERT_NE.
    ForgeProbe* open() {
        forge = build<ForgeProbe>(CEquipmentForgeLayer::kLayoutPath);
        if (forge) forge->setVisible(true);
        return forge;
    }

    // Forge rows of the sword (slot kind 1, grade 0) from level `from` to `to`,
    // bonus 10 per level, copper 100 per level, rate 90 - level.
    static void swordRows(unsigned from, unsigned to, unsigned itemLevel = 0) {
        // Both ends are included. Level 4, for example, gives bonus 40, copper 400 and rate 86.
        // The rate is worked out in unsigned numbers, so a level above 90 would wrap round to a
        // huge value.
        for (unsigned level = from; level <= to; ++level)
            forgeRow(1, level, itemLevel, 10 * level, 100 * level, 90 - level);
    }

    // Reads the text of a label of the open screen by its tag. The cells repeat some texts of
    // their own, so those are read with text() on the cell instead.
    std::string label(int tag) { return text(forge, tag); }
    // Gives null when the tag is absent and also when the node is of another type. valueColor()
    // and valueText() turn that into a visible mismatch, while direct users must know the control
    // exists.
    Tessarine::IconValueCtl* value(int tag) {
        return dynamic_cast<Tessarine::IconValueCtl*>(Tessarine::NodeUtil::getDeepChildByTag(forge, tag));
    }
    // The fallback colour {1, 2, 3} equals none of the reds the tests name, so a missing control
    // fails the comparison instead of crashing the run.
    cocos2d::ccColor3B valueColor(int tag) {
        Tessarine::IconValueCtl* icon = value(tag);
        return icon && icon->valueLabel ? icon->valueLabel->getColor() : cocos2d::ccColor3B{1, 2, 3};
    }
    std::string valueText(int tag) {
        Tessarine::IconValueCtl* icon = value(tag);
        return icon && icon->valueLabel ? labelText(icon->valueLabel) : "<none>";
    }

    // Collects the texts now on display, in line order. A hidden toast layer counts as no toast at
    // all, so its lines are not looked at.
    static std::vector<std::string> toasts() {
        std::vector<std::string> lines;
        Tessarine::TipInfoLayer* toast = Tessarine::TipInfoLayer::sharedTipInfo();
        if (!toast || !toast->isVisible()) return lines;
        for (int i = 0; i < Tessarine::TipInfoLayer::kLineCount; ++i) {
            Tessarine::CTTFLabel* line = toast->getLine(i);
            // The order of the tests matters: the line must exist before it is asked for
            // visibility, and its string must be non-null before the first character is read.
            // Blank lines are left out, so comparing with a one-element vector means exactly one
            // message.
            if (line && line->isVisible() && line->getString() && *line->getString())
                lines.push_back(line->getString());
        }
        return lines;
    }

    // A missing cell, a missing dot and a hidden dot all read as false. Only a true answer shows
    // that the dot node exists.
    bool cellDot(int slot) {
        EquipmentForgeLevCtl* cell = forge->getCell(slot);
        cocos2d::CCNode* dot = cell ? cell->getChildByTag(EquipmentForgeLevCtl::kRedDotTag) : nullptr;
        return dot && dot->isVisible();
    }
    cocos2d::CCNode* tab(int tag) { return Tessarine::NodeUtil::getDeepChildByTag(forge, tag); }

    // A plain pointer to the screen opened last. A test that takes the screen off its parent must
    // set this to null before it opens another one.
    ForgeProbe* forge = nullptr;
};

// ---- building ----

TEST_F(ForgeScreenTest, BuildsSixCellsAndChoosesTheFirstSlot) {
    // With nothing clicked yet, the screen must choose the hero (unit 0) and slot 1 by itself.
    // Slots count from 1 to 6, unlike unit indices, which begin at 0.
    ASSERT_NE(nullptr, open());
    ASSERT_NE(nullptr, forge->getGrid());
    EXPECT_EQ(6u, forge->getGrid()->getUnitCount());
    EXPECT_EQ(0, forge->getChoosedBuddy());
    EXPECT_EQ(1, forge->getChoosedEquip());
    EXPECT_NE(nullptr, forge->getGemLayer());
    // The gem view is made together with the screen but stays hidden, while the advance view does
    // not exist yet at this point.
    EXPECT_FALSE(forge->getGemLayer() && forge->getGemLayer()->isVisible());
    EXPECT_EQ(nullptr, forge->getAdvancedLayer());
    EXPECT_EQ("青铜剑", text(forge->getCell(1), EquipmentForgeLevCtl::kNameTag));
    EXPECT_EQ("布甲", text(forge->getCell(2), EquipmentForgeLevCtl::kNameTag));
    // The name in the detail part must agree with the name in cell 1, as both show the chosen
    // sword.
    EXPECT_EQ("青铜剑", label(CEquipmentForgeLayer::kNameTag));

    // A click on a cell chooses its slot; only that cell shows the frame.
    forge->OnEquipClicked(forge->getCell(3), nullptr);
    EXPECT_EQ(3, forge->getChoosedEquip());
    // All six cells are checked, so a frame left behind on slot 1 after the move to slot 3 is
    // noticed as well.
    for (int slot = 1; slot <= 6; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(slot == 3, forge->getCell(slot)->isChosen());
    }
    EXPECT_EQ("铁盔", label(CEquipmentForgeLayer::kNameTag));
    // A slot with no cell changes nothing.
    forge->setChooseEquip(9);
    // Slot 9 lies outside the six cells, so the choice made before it, slot 3, has to stay.
    EXPECT_EQ(3, forge->getChoosedEquip());
}

TEST_F(ForgeScreenTest, AnEmptySlotShowsTheEmptyState) {
    // An empty pointer clears slot 1 before the screen opens. Slot 1 is the one chosen at the
    // start, so the detail part meets an empty piece right away.
    put(Tessarine::Wallet_0, 1, stl::shared_ptr<Tessarine::QMGoods>());
    ASSERT_NE(nullptr, open());
    EXPECT_EQ("装备属性", label(CEquipmentForgeLayer::kValueTitleTag));
    // With no piece, the needed level falls back to 1 while name, forge level and value are blank.
    // Both costs must disappear, since there is no row to take them from.
    EXPECT_EQ("1", label(CEquipmentForgeLayer::kNeedLevelTag));
    EXPECT_EQ("", label(CEquipmentForgeLayer::kNameTag));
    EXPECT_EQ("", label(CEquipmentForgeLayer::kForgeLevTag));
    EXPECT_EQ("", label(CEquipmentForgeLayer::kValueTag));
    EXPECT_FALSE(shown(forge, CEquipmentForgeLayer::kCopperCostTag));
    EXPECT_FALSE(shown(forge, CEquipmentForgeLayer::kGoldCostTag));
    // The empty cell offers the buy button and hides its forge level.
    EquipmentForgeLevCtl* cell = forge->getCell(1);
    EXPECT_EQ("", text(cell, EquipmentForgeLevCtl::kNameTag));
    EXPECT_TRUE(shown(cell, EquipmentForgeLevCtl::kBuyTag));
    EXPECT_FALSE(cell->getChildByTag(EquipmentForgeLevCtl::kForgeLevTag)->isVisible());
    // Slot 2 still holds its armour, which shows that the buy button is decided for each cell and
    // not for the whole grid.
    EXPECT_FALSE(shown(forge->getCell(2), EquipmentForgeLevCtl::kBuyTag));
}

// ---- the next forge row ----

TEST_F(ForgeScreenTest, NextRowLevelUpNextGradeOrLastLevel) {
    // One row per way the search for the next forge row can end. An empty rate marks the cases
    // where no further row exists.
    struct Case {
        const char* name;
        unsigned id;
        unsigned level;
        bool nextGradeRow;    // a row (1, level, 1) and an advance requiring `level`
        unsigned advanceNeed;  // 0: no advance row
        const char* nextLevel;
        const char* rate;
        const char* nextValue;
    };
    // In the first case the sword goes from level 3 to row 4: rate 90 - 4 = 86 and bonus 40, which
    // makes the value 140. In the second, level 5 meets the advance requirement of 5, so the row
    // of the next grade counts, with rate 70, bonus 50 and value 150. In the third the requirement
    // is 7, but the rows stop at 5, so nothing follows.
    const Case cases[] = {
        {"next level of the grade", kSword, 3, false, 9, "4", "成功率:86%", "140"},
        {"advance requirement reached: next grade", kSword, 5, true, 5, "6", "成功率:70%", "150"},
        {"requirement not reached: last level", kSword, 5, true, 7, "已满级", "", ""},
        {"no next item: last level", kSword3, 3, false, 9, "已满级", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are global and outlive a pass of the loop. Without clearing them, a
        // next-grade row or an advance from one case could be found by the next.
        Tessarine::theAtt.itemForgeBySlot.clear();
        Tessarine::theAtt.itemAdvances.clear();
        swordRows(0, 5);
        if (c.nextGradeRow) forgeRow(1, c.level, 1, 50, 700, 70);
        // A need of 0 means that no advance row is added, which is different from a row asking for
        // level 0.
        if (c.advanceNeed) advanceRow(1, 1, c.advanceNeed, 0, 0, 0, 0);
        wear(1, c.id, c.level);
        ASSERT_NE(nullptr, open());
        EXPECT_EQ(std::to_string(c.level), label(CEquipmentForgeLayer::kForgeLevTag));
        EXPECT_EQ(std::to_string(c.level), label(CEquipmentForgeLayer::kForgeLev2Tag));
        EXPECT_EQ(c.nextLevel, label(CEquipmentForgeLayer::kNextLevTag));
        EXPECT_EQ(c.rate, label(CEquipmentForgeLayer::kRateTag));
        EXPECT_EQ(c.nextValue, label(CEquipmentForgeLayer::kNextValueTag));
        // At the last level the screen shows no price, and the needed level is 1 as in an empty
        // slot. Otherwise the needed level is the same number as the next level.
        if (std::string(c.rate).empty()) {
            EXPECT_EQ("1", label(CEquipmentForgeLayer::kNeedLevelTag));
            EXPECT_FALSE(shown(forge, CEquipmentForgeLayer::kCopperCostTag));
            EXPECT_FALSE(shown(forge, CEquipmentForgeLayer::kGoldCostTag));
        } else {
            EXPECT_EQ(c.nextLevel, label(CEquipmentForgeLayer::kNeedLevelTag));
            EXPECT_TRUE(shown(forge, CEquipmentForgeLayer::kCopperCostTag));
        }
        // Each case gets a screen of its own, built after its tables are in place. The pointer is
        // cleared because it must not be used once the layer is removed.
        forge->removeFromParentAndCleanup(true);
        forge = nullptr;
    }
}

TEST_F(ForgeScreenTest, ShowsTheValueAndItsIncrease) {
    swordRows(0, 5);
    advanceRow(1, 1, 9, 0, 0, 0, 0);
    wear(1, kSword, 3);
    ASSERT_NE(nullptr, open());
    // The current value is read from the label and not written down as a number. The assertion on
    // emptiness must come first, since std::stoi throws on an empty string.
    const std::string current = label(CEquipmentForgeLayer::kValueTag);
    ASSERT_FALSE(current.empty());
    const int now = std::stoi(current);
    EXPECT_EQ("140", label(CEquipmentForgeLayer::kNextValueTag));
    const std::string increase = label(CEquipmentForgeLayer::kIncreaseTag);
    // The increase has to equal the next value minus the shown one. If the label says 130, the
    // text must contain a plus 10. Only that part is searched, so the wording before the colon is
    // free.
    EXPECT_NE(std::string::npos, increase.find(": + " + std::to_string(140 - now))) << increase;
    EXPECT_NE(std::string::npos, label(CEquipmentForgeLayer::kValueTitleTag).find(":"));
}

TEST_F(ForgeScreenTest, NeededLevelIsRedAboveTheHeroLevel) {
    // The rows reach level 25 and the advance asks for 30, so each of the three sword levels still
    // has an ordinary next row.
    swordRows(0, 25);
    advanceRow(1, 1, 30, 0, 0, 0, 0);
    const cocos2d::ccColor3B red = {255, 0, 0};
    const cocos2d::ccColor3B black = {0, 0, 0};
    struct Case {
        unsigned level;
        bool red;
    };
    // The needed level is the sword's level plus one, and the hero has level 20. Sword levels 18
    // and 19 need 19 and 20, which is allowed; level 20 needs 21 and turns the number red.
    for (const Case& c : {Case{18, false}, Case{19, false}, Case{20, true}}) {
        SCOPED_TRACE(c.level);
        wear(1, kSword, c.level);
        // The screen is opened in the first pass and kept. The later passes change the worn sword
        // and rely on updateEquipmentData() to read it again.
        if (!forge) {
            ASSERT_NE(nullptr, open());
        }
        forge->updateEquipmentData();
        Tessarine::CTTFLabel* need = dynamic_cast<Tessarine::CTTFLabel*>(
            Tessarine::NodeUtil::getDeepChildByTag(forge, CEquipmentForgeLayer::kNeedLevelTag));
        ASSERT_NE(nullptr, need);
        EXPECT_TRUE(SameColor(c.red ? red : black, need->getColor()));
    }
}

// ---- gold and copper ----

TEST_F(ForgeScreenTest, GoldOptionMakesTheRateCertainAndShowsTheGoldCost) {
    struct Case {
        const char* name;
        int flag;
        std::vector<int> golds;
        const char* rate;
        bool goldShown;
        const char* gold;
    };
    // The gold rows are indexed by level. The sword stands at 3, so level 4 picks the fifth entry,
    // 9. With only two rows the last one, 6, is used. A price of 0 or an empty table hides the
    // cost, yet the rate still becomes 100% because the option is on.
    const std::vector<Case> cases = {
        {"without gold", 0, {5, 6, 7, 8, 9}, "成功率:86%", false, ""},
        {"with gold", 1, {5, 6, 7, 8, 9}, "成功率:100%", true, "9"},
        {"past the last gold row", 1, {5, 6}, "成功率:100%", true, "6"},
        {"gold row of 0", 1, {5, 6, 7, 8, 0}, "成功率:100%", false, ""},
        {"no gold rows", 1, {}, "成功率:100%", false, ""},
    };
    swordRows(0, 5);
    advanceRow(1, 1, 9, 0, 0, 0, 0);
    wear(1, kSword, 3);
    ASSERT_NE(nullptr, open());
    Tessarine::CheckBoxButton* box = dynamic_cast<Tessarine::CheckBoxButton*>(
        Tessarine::NodeUtil::getDeepChildByTag(forge, CEquipmentForgeLayer::kGoldCheckTag));
    ASSERT_NE(nullptr, box);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gold table is replaced while the screen is open, so the button handler below must
        // look the price up afresh on each call.
        Tessarine::theAtt.itemForgeGolds.clear();
        for (size_t k = 0; k < c.golds.size(); ++k) {
            Tessarine::ItemForgeGoldAttribute row;
            row.goldCost = c.golds[k];
            row.level = static_cast<int>(k);
            Tessarine::theAtt.itemForgeGolds.push_back(row);
        }
        // The box is set before the handler is called with it, as the handler is expected to take
        // the flag from the box's state.
        box->setChecked(c.flag == 1);
        forge->btnOpen(box);
        EXPECT_EQ(c.flag, forge->getGoldFlag());
        EXPECT_EQ(c.rate, label(CEquipmentForgeLayer::kRateTag));
        EXPECT_EQ(c.goldShown, shown(forge, CEquipmentForgeLayer::kGoldCostTag));
        // When the cost is hidden its text is not compared, because a hidden control may still
        // hold an older number.
        if (c.goldShown) {
            EXPECT_EQ(c.gold, valueText(CEquipmentForgeLayer::kGoldCostTag));
        }
    }
}

TEST_F(ForgeScreenTest, CopperCostAndPurseTurnRedWhenShort) {
    swordRows(0, 5);
    advanceRow(1, 1, 9, 0, 0, 0, 0);
    wear(1, kSword, 3);  // the next row costs 400 copper
    ASSERT_NE(nullptr, open());
    // The normal colours come from the controls themselves, so the test does not depend on the
    // colours chosen in the layout.
    const cocos2d::ccColor3B costNormal = value(CEquipmentForgeLayer::kCopperCostTag)->originalColor;
    const cocos2d::ccColor3B purseNormal = value(CEquipmentForgeLayer::kCopperTag)->originalColor;
    struct Case {
        int copper;
        bool short_;
    };
    // Exactly 400 copper is enough and 399 is not. The last case returns to 5000 to show that both
    // colours go back to normal after having been red.
    for (const Case& c : {Case{5000, false}, Case{400, false}, Case{399, true}, Case{5000, false}}) {
        SCOPED_TRACE(c.copper);
        money(c.copper, 1000);
        forge->updateEquipmentData();
        EXPECT_EQ("400", valueText(CEquipmentForgeLayer::kCopperCostTag));
        // The cost and the purse use two slightly different reds, {255, 20, 20} and {255, 0, 0},
        // so they cannot share one expected colour.
        EXPECT_TRUE(SameColor(c.short_ ? cocos2d::ccColor3B{255, 20, 20} : costNormal,
                              valueColor(CEquipmentForgeLayer::kCopperCostTag)));
        EXPECT_TRUE(SameColor(c.short_ ? cocos2d::ccColor3B{255, 0, 0} : purseNormal,
                              valueColor(CEquipmentForgeLayer::kCopperTag)));
    }
    // A free level shows no copper cost at all.
    Tessarine::theAtt.itemForgeBySlot.clear();
    // After clearing the table, the only row left is level 4 with a copper price of 0. The sword
    // still has a next level, so the cost is hidden by the price and not by the lack of a row.
    forgeRow(1, 4, 0, 40, 0, 50);
    forge->updateEquipmentData();
    EXPECT_FALSE(shown(forge, CEquipmentForgeLayer::kCopperCostTag));
}

TEST_F(ForgeScreenTest, MoneyEventsShowThePurseWhileShown) {
    ASSERT_NE(nullptr, open());
    // The purse is changed with the screen open and no update call follows, so the labels can only
    // change through the money event. 123456 is shown in whole units of ten thousand, cut down to
    // 12.
    money(123456, 77);
    EXPECT_EQ("12万", valueText(CEquipmentForgeLayer::kCopperTag));
    EXPECT_EQ("77", valueText(CEquipmentForgeLayer::kGoldTag));
    // While hidden, the screen leaves its labels alone, so the gold still reads 77 although the
    // hero now has 6.
    forge->setVisible(false);
    money(5, 6);
    EXPECT_EQ("77", valueText(CEquipmentForgeLayer::kGoldTag));
}

// ---- red dots ----

TEST_F(ForgeScreenTest, ForgeDotNeedsTenLevelsLeadRoomBeforeAdvanceAndCopper) {
    struct Case {
        const char* name;
        unsigned level;
        unsigned advanceNeed;
        int copper;
        bool dot;
    };
    // The hero has level 20, so level 10 is just far enough below and level 11 is not. The copper
    // limit belongs to row 10, which costs 100 * 10 = 1000: having 1000 lights the dot, 999 does
    // not.
    const Case cases[] = {
        {"ten levels below the hero", 10, 15, 100000, true},
        {"nine levels below the hero", 11, 15, 100000, false},
        {"at the advance requirement", 10, 10, 100000, false},
        {"copper short of the row", 10, 15, 999, false},
        {"copper just enough", 10, 15, 1000, true},
    };
    // Rows up to 20 cover each level used in the cases, so a missing dot is never caused by a
    // missing row.
    swordRows(0, 20);
    ASSERT_NE(nullptr, open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the advance requirement is exchanged between the cases; the forge rows stay as they
        // are.
        Tessarine::theAtt.itemAdvances.clear();
        advanceRow(1, 1, c.advanceNeed, 0, 0, 0, 0);
        money(c.copper, 1000);
        wear(1, kSword, c.level);
        forge->SetForgeNotifyVisible();
        EXPECT_EQ(c.dot, cellDot(1));
        // The cells are refreshed first and the tab afterwards. The tab's dot is expected to say
        // the same as the dot of cell 1.
        forge->SetTabNotifyVisible();
        cocos2d::CCNode* forgeTab = tab(CEquipmentForgeLayer::kForgeTabTag);
        ASSERT_NE(nullptr, forgeTab);
        cocos2d::CCNode* dot = forgeTab->getChildByTag(CEquipmentForgeLayer::kTabDotTag);
        ASSERT_NE(nullptr, dot);
        EXPECT_EQ(c.dot, dot->isVisible());
    }
    // The compose view hides them all.
    forge->SetComposeNotifyVisible();
    // The last case left the dot of cell 1 on, so this loop really sees a dot go out.
    for (int slot = 1; slot <= 6; ++slot) EXPECT_FALSE(cellDot(slot));
}

TEST_F(ForgeScreenTest, GemDotNeedsAGemAndAnOpenHole) {
    ASSERT_NE(nullptr, open());
    stl::shared_ptr<Tessarine::QMGoods> sword = goods(kSword);
    // The gem list of a piece has one entry per dug hole, and an entry without a gem is a free
    // hole.
    sword->gems.resize(1);  // one dug, empty hole
    put(Tessarine::Wallet_0, 1, sword);
    forge->SetGemNotifyVisible();
    // A free hole alone is not enough while the gem bag has nothing to put into it.
    EXPECT_FALSE(cellDot(1));
    put(Tessarine::Wallet_4, 0, goods(forge_test_support::kRuby));
    forge->SetGemNotifyVisible();
    EXPECT_TRUE(cellDot(1));
    // The ruby in the bag does not light every cell: the piece in slot 2 stays without a dot.
    EXPECT_FALSE(cellDot(2));
}

// ---- tabs ----

TEST_F(ForgeScreenTest, AClosedFunctionKeepsTheCurrentTab) {
    // Rule 9 belongs to the second tab, index 1. Level 30 is above the hero's 20, so just this
    // function is closed; SetUp has opened the others.
    Tessarine::theAtt.mainBtnOpenRules[9].requireLevel = 30;
    ASSERT_NE(nullptr, open());
    ASSERT_TRUE(forge->setChooseIndex(0));
    // Old messages are dropped so that the comparison below sees only what the refused switch
    // says.
    Tessarine::TipInfoLayer::purgeData();
    EXPECT_FALSE(forge->setChooseIndex(1));
    EXPECT_EQ(0u, forge->getChooseIndex());
    // The expected message is asked from the hero, so the test follows the rule's wording. The
    // check that it is not empty keeps the toast comparison meaningful.
    const std::string rule = hero->GetFuncOpenRuleDescription(static_cast<Tessarine::OpenMainBtnClassify>(9)).c_str();
    ASSERT_FALSE(rule.empty());
    EXPECT_EQ(std::vector<std::string>{rule}, toasts());
    // A refused switch must stop before the view of that tab is created.
    EXPECT_EQ(nullptr, forge->getAdvancedLayer());

    // An open tab switches and shows its view.
    EXPECT_TRUE(forge->setChooseIndex(2));
    EXPECT_EQ(2u, forge->getChooseIndex());
    EXPECT_TRUE(forge->getGemLayer() && forge->getGemLayer()->isVisible());
    // The forge view and the gem view exclude each other, so both are checked after each switch,
    // there and back.
    EXPECT_FALSE(shown(forge, CEquipmentForgeLayer::kForgeViewTag));
    EXPECT_TRUE(forge->setChooseIndex(0));
    EXPECT_TRUE(shown(forge, CEquipmentForgeLayer::kForgeViewTag));
    EXPECT_FALSE(forge->getGemLayer()->isVisible());
}

TEST_F(ForgeScreenTest, TabEffectsComeOnceAndGo) {
    ASSERT_NE(nullptr, open());
    cocos2d::CCNode* gemTab = tab(CEquipmentForgeLayer::kGemTabTag);
    ASSERT_NE(nullptr, gemTab);
    // Counts the effect nodes on the gem tab instead of asking for one by tag, since a lookup by
    // tag could not tell one effect from two.
    auto effects = [&]() {
        int count = 0;
        for (cocos2d::CCNode* child : Children(gemTab))
            if (child->getTag() == CEquipmentForgeLayer::kTabEffectTag) ++count;
        return count;
    };
    // Function 10 is the gem tab. Turning its effect on twice must leave a single node, or turning
    // it off once would not clear the tab.
    forge->setMainBtnEffect(static_cast<Tessarine::OpenMainBtnClassify>(10), true);
    forge->setMainBtnEffect(static_cast<Tessarine::OpenMainBtnClassify>(10), true);
    EXPECT_EQ(1, effects());
    // Other functions have no tab here.
    forge->setMainBtnEffect(static_cast<Tessarine::OpenMainBtnClassify>(12), true);
    forge->setMainBtnEffect(static_cast<Tessarine::OpenMainBtnClassify>(10), false);
    EXPECT_EQ(0, effects());
}

TEST_F(ForgeScreenTest, NewHeroSettingsTurnTabEffectsOn) {
    heroRecord->Level = 15;
    // The settings are written before the screen opens, because opening it is what has to turn
    // them into effects. Key 9 is the advance tab and key 10 the gem tab, set to on and off to
    // show that each follows its own key.
    app->setDataToHeroConfig("Eff/9", "1");
    app->setDataToHeroConfig("Eff/10", "0");
    ASSERT_NE(nullptr, open());
    EXPECT_NE(nullptr, tab(CEquipmentForgeLayer::kAdvanceTabTag)->getChildByTag(CEquipmentForgeLayer::kTabEffectTag));
    EXPECT_EQ(nullptr, tab(CEquipmentForgeLayer::kGemTabTag)->getChildByTag(CEquipmentForgeLayer::kTabEffectTag));
    app->setDataToHeroConfig("Eff/9", "");
    app->setDataToHeroConfig("Eff/10", "");
}

// ---- wallet and buddy events ----

TEST_F(ForgeScreenTest, GainedHolesAreToldOnce) {
    struct Case {
        const char* name;
        int slot;
        unsigned before;
        unsigned after;
        const char* toast;
    };
    // The toast tells the difference in room for holes. From kSword to kSword2 the room grows from
    // one to three, so two are announced. A piece that had no hole before gets a different
    // wording, and a loss of holes is not announced.
    const Case cases[] = {
        {"a first hole", 2, kPlainFirst, kSword, "装备获得1个孔槽"},
        {"more holes", 1, kSword, kSword2, "装备获得2个可开孔的孔槽"},
        {"fewer holes", 1, kSword3, kSword2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier piece is in place and its slot chosen before the change, as the comparison
        // needs a known hole count to start from.
        put(Tessarine::Wallet_0, static_cast<unsigned>(c.slot), goods(c.before));
        ASSERT_NE(nullptr, open());
        forge->setChooseEquip(c.slot);
        Tessarine::TipInfoLayer::purgeData();
        put(Tessarine::Wallet_0, static_cast<unsigned>(c.slot), goods(c.after), Tessarine::WalletSynch_Notify);
        if (c.toast)
            EXPECT_EQ(std::vector<std::string>{c.toast}, toasts());
        else
            EXPECT_TRUE(toasts().empty());
        Tessarine::TipInfoLayer::purgeData();
        // Putting the same kind of piece in again brings another event but no new holes, so the
        // message must not come a second time.
        put(Tessarine::Wallet_0, static_cast<unsigned>(c.slot), goods(c.after), Tessarine::WalletSynch_Notify);
        EXPECT_TRUE(toasts().empty());
        forge->removeFromParentAndCleanup(true);
        forge = nullptr;
        // Slots 1 and 2 get their usual pieces back so that the next case does not inherit the
        // upgraded ones.
        wear(1, kSword, 0);
        wear(2, kPlainFirst, 0);
    }
}

TEST_F(ForgeScreenTest, AnotherSlotOrAHiddenScreenGivesNoHoleToast) {
    ASSERT_NE(nullptr, open());
    forge->setChooseEquip(1);
    Tessarine::TipInfoLayer::purgeData();
    // Slot 1 is chosen, so a gain in slot 2 stays silent even though the screen is shown. Below it
    // is the other way round: the right slot, but a hidden screen.
    put(Tessarine::Wallet_0, 2, goods(kSword2), Tessarine::WalletSynch_Notify);
    EXPECT_TRUE(toasts().empty());
    forge->setVisible(false);
    put(Tessarine::Wallet_0, 1, goods(kSword2), Tessarine::WalletSynch_Notify);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(ForgeScreenTest, ABuddyChangeWhileHiddenStartsTheNextShowOnTheHero) {
    stl::shared_ptr<Tessarine::QMBuddyUnit> buddy = hireBuddy("阿青");
    ASSERT_NE(nullptr, open());
    // Unit 1 is the hired buddy and unit 0 the hero. An index without a unit, such as 7, leaves
    // the choice alone.
    forge->OnBuddyClicked(1, 1);
    EXPECT_EQ(1, forge->getChoosedBuddy());
    forge->OnBuddyClicked(7, 1);  // no such unit
    EXPECT_EQ(1, forge->getChoosedBuddy());

    // A changed buddy (event 2) is not a change of the list.
    hero->buddyEvent(buddy, Tessarine::BuddyEvent_Changed, 0);
    EXPECT_EQ(1, forge->getChoosedBuddy());

    forge->setVisible(false);
    hero->buddyEvent(buddy, Tessarine::BuddyEvent_Hired, 0);
    // While hidden, the old choice is still reported. The change of the list is only remembered,
    // and showing the screen is what moves the choice back to the hero.
    EXPECT_EQ(1, forge->getChoosedBuddy());
    forge->setVisible(true);
    EXPECT_EQ(0, forge->getChoosedBuddy());

    // While shown the change applies at once.
    forge->OnBuddyClicked(1, 1);
    hero->buddyEvent(buddy, Tessarine::BuddyEvent_Fired, 0);
    EXPECT_EQ(0, forge->getChoosedBuddy());
}

// ---- forging and its result ----

TEST_F(ForgeScreenTest, ForgeButtonSendsTheRequestAndPlaysTheEffect) {
    swordRows(0, 5);
    advanceRow(1, 1, 9, 0, 0, 0, 0);
    Tessarine::ItemForgeGoldAttribute gold;
    gold.goldCost = 20;
    // Six rows of the same price cover the levels 0 to 5, so the gold option finds its row for the
    // sword's next level, 4.
    Tessarine::theAtt.itemForgeGolds.assign(6, gold);
    wear(1, kSword, 3);
    ASSERT_NE(nullptr, open());
    cocos2d::CCNode* anchor = Tessarine::NodeUtil::getDeepChildByTag(forge, CEquipmentForgeLayer::kEffectAnchorTag);
    ASSERT_NE(nullptr, anchor);
    // Discards whatever was sent while the screen was being built, so the count of frames below
    // belongs to the button alone.
    takeFrames();

    struct Case {
        int flag;
        unsigned char goldByte;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.flag);
        Tessarine::CheckBoxButton* box = dynamic_cast<Tessarine::CheckBoxButton*>(
            Tessarine::NodeUtil::getDeepChildByTag(forge, CEquipmentForgeLayer::kGoldCheckTag));
        ASSERT_NE(nullptr, box);
        box->setChecked(c.flag == 1);
        forge->btnOpen(box);
        // The counts are taken anew in each pass, so the check asks only for what this press
        // added.
        const size_t effectsBefore = anchor->getChildrenCount();
        const size_t soundsBefore = app->sounds.size();
        forge->btnForgeCallback(nullptr);
        const std::vector<std::vector<unsigned char>> frames = takeFrames();
        ASSERT_EQ(1u, frames.size());
        const std::vector<unsigned char>& frame = frames[0];
        // The frame must hold a full header before its id is read and before the body is cut off
        // behind it.
        ASSERT_GE(frame.size(), Tessarine::c_NetFrameHeaderSize);
        EXPECT_EQ(69, Tessarine::NetFrameId(frame.data()));
        // unit 0, wallet 0, operation 6, the slot as the stream encodes it, the gold flag, a trailing 0
        Tessarine::NetWriteStream slot;
        // The slot number is written with the same stream class the packets use, so the expected
        // bytes follow its integer encoding without the test spelling it out.
        slot.WriteUInt32(1);
        std::vector<unsigned char> expected = {0, 0, 6};
        expected.insert(expected.end(), slot.buffer.begin(), slot.buffer.end());
        expected.push_back(c.goldByte);
        expected.push_back(0);
        const std::vector<unsigned char> body(frame.begin() + Tessarine::c_NetFrameHeaderSize, frame.end());
        EXPECT_EQ(expected, body);
        EXPECT_EQ(effectsBefore + 1, anchor->getChildrenCount());
        EXPECT_GE(app->sounds.size(), soundsBefore);
        run(2.0f);
    }
}

TEST_F(ForgeScreenTest, ARefusedForgeSendsNothingAndPlaysNothing) {
    swordRows(0, 25);
    advanceRow(1, 1, 30, 0, 0, 0, 0);
    wear(1, kSword, 20);  // as high as the hero
    ASSERT_NE(nullptr, open());
    // An effect would be added under this anchor, so an anchor without children afterwards shows
    // that none was started.
    cocos2d::CCNode* anchor = Tessarine::NodeUtil::getDeepChildByTag(forge, CEquipmentForgeLayer::kEffectAnchorTag);
    ASSERT_NE(nullptr, anchor);
    // Emptied right before the press, since otherwise a frame sent on opening would look like a
    // forge request.
    takeFrames();
    forge->btnForgeCallback(nullptr);
    EXPECT_TRUE(sentIds().empty());
    EXPECT_EQ(0u, anchor->getChildrenCount());
}

TEST_F(ForgeScreenTest, ResultEffectSitsOnTheIconWithItsScale) {
    ASSERT_NE(nullptr, open());
    Tessarine::ItemIconCtl* icon = dynamic_cast<Tessarine::ItemIconCtl*>(
        Tessarine::NodeUtil::getDeepChildByTag(forge, CEquipmentForgeLayer::kItemIconTag));
    cocos2d::CCNode* sizer = Tessarine::NodeUtil::getDeepChildByTag(forge, CEquipmentForgeLayer::kEffectSizeTag);
    ASSERT_NE(nullptr, icon);
    ASSERT_NE(nullptr, sizer);
    const float w = icon->getContentSize().width;
    struct Case {
        float sizerWidth;
        float scale;
    };
    // The scale is the icon's width divided by the width of the sizing node, so half the width
    // gives 2 and double the width gives 0.5. A width of 0 or below gives 1, which keeps the
    // division away from zero.
    for (const Case& c : {Case{w / 2, 2.0f}, Case{w * 2, 0.5f}, Case{0, 1.0f}, Case{-5, 1.0f}}) {
        SCOPED_TRACE(c.sizerWidth);
        sizer->setContentSize(cocos2d::CCSize(c.sizerWidth, 10));
        EXPECT_FLOAT_EQ(c.scale, forge->successEffectScale());
    }

    // Result 0 is the success and 1 the failure. Both add an effect on the icon, but only the
    // failure also says so in a toast.
    for (unsigned result : {0u, 1u}) {
        SCOPED_TRACE(result);
        Tessarine::TipInfoLayer::purgeData();
        const size_t before = icon->getChildrenCount();
        forge->PlayAnimate(result);
        ASSERT_EQ(before + 1, icon->getChildrenCount());
        // The effect has just been added, so it is expected as the last child. Both coordinates
        // are half the icon's width; the height is not used, so the icon is treated as a square.
        cocos2d::CCNode* effect = Children(icon).back();
        EXPECT_FLOAT_EQ(w * 0.5f, effect->getPosition().x);
        EXPECT_FLOAT_EQ(w * 0.5f, effect->getPosition().y);
        if (result == 1)
            EXPECT_EQ(std::vector<std::string>{"强化失败"}, toasts());
        else
            EXPECT_TRUE(toasts().empty());
        run(2.0f);
    }
}

// ---- picture ----

class ForgeScreenRender : public ForgeScreenTest {
protected:
    // Makes the fixture draw into an offscreen target, which the picture test below reads back.
    bool offscreen() const override { return true; }
};

TEST_F(ForgeScreenRender, TheForgeViewWithAChosenSword) {
    // The sword at level 6 looks at row 7: bonus 70 gives the value 170 and the copper cost is
    // 700. The purse holds only 350, so the picture shows the red cost.
    swordRows(0, 8);
    advanceRow(1, 1, 9, 0, 0, 0, 0);
    wear(1, kSword, 6);
    wear(3, kPlainFirst + 1, 2);
    put(Tessarine::Wallet_0, 5, stl::shared_ptr<Tessarine::QMGoods>());
    money(350, 88);
    ASSERT_NE(nullptr, open());
    forge->setChooseIndex(0);
    forge->setMainBtnEffect(static_cast<Tessarine::OpenMainBtnClassify>(10), true);
    // Pictures are delivered twice because running the frames can bring new ones into use. The two
    // last frames then draw the complete screen before its pixels are read, and the screenshot is
    // saved from those pixels.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(20, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("ForgeScreenRender", "forge_sword"));
    // What the picture is for: the forge view on the chosen sword, the next
    // level's value and its copper cost over a short purse; the emptied slot
    // offers its buy button.
    EXPECT_TRUE(shown(forge, CEquipmentForgeLayer::kForgeViewTag));
    EXPECT_FALSE(forge->getGemLayer() && forge->getGemLayer()->isVisible());
    EXPECT_EQ(1, forge->getChoosedEquip());
    EXPECT_TRUE(forge->getCell(1)->isChosen());
    EXPECT_EQ("青铜剑", text(forge->getCell(1), EquipmentForgeLevCtl::kNameTag));
    EXPECT_EQ("青铜剑", label(CEquipmentForgeLayer::kNameTag));
    EXPECT_EQ("170", label(CEquipmentForgeLayer::kNextValueTag));
    EXPECT_EQ("700", valueText(CEquipmentForgeLayer::kCopperCostTag));
    EXPECT_TRUE(SameColor(cocos2d::ccColor3B{255, 20, 20}, valueColor(CEquipmentForgeLayer::kCopperCostTag)));
    EXPECT_EQ("350", valueText(CEquipmentForgeLayer::kCopperTag));
    EXPECT_EQ("88", valueText(CEquipmentForgeLayer::kGoldTag));
    EXPECT_EQ("", text(forge->getCell(5), EquipmentForgeLevCtl::kNameTag));
    EXPECT_TRUE(shown(forge->getCell(5), EquipmentForgeLevCtl::kBuyTag));
    EXPECT_FALSE(shown(forge->getCell(1), EquipmentForgeLevCtl::kBuyTag));
}

}  // namespace equipment_forge_layer_test
