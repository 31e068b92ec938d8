// The pet attribute page (values, share, combat value, experience bar,
// buttons, events) and the reset dialog (material, roll, accept, discard,
// ranges), with screenshots of both.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PetTestSupport.h"
#include "cocos2d/CCProgressTimer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/screens/hero/PetAttributeLayer.h"
#include "ui/screens/hero/PetLayer.h"

namespace petattributelayer_test {

using Tessarine::CPetLayer;
using Tessarine::PetAttributeLayer;
using Tessarine::PetResetLayer;
using Tessarine::QMPetUnit;
typedef PetAttributeLayer A;
typedef PetResetLayer R;
typedef std::vector<std::vector<unsigned char>> Frames;

class PetAttributeTest : public pet_test_support::PetFixture {
protected:
    // The pet screen of the lead hero on the attribute page, the pet at slot
    // selected; the page or null.
    PetAttributeLayer* open(int slot) {
        mainLayer->openPetDialog(slot);
        frame(0.0f);
        screen = mainLayer->getPetLayer();
        page = screen ? screen->getAttributePage() : nullptr;
        return page;
    }
    // The reset dialog opened on the selected pet, or null.
    PetResetLayer* openReset() {
        if (!page) return nullptr;
        page->btnPetResetCallback(nullptr);
        frame(0.0f);
        return page->getResetLayer();
    }
    bool enabled(cocos2d::CCNode* root, int tag) {
        Tessarine::CMenuTTFLabel* button =
            dynamic_cast<Tessarine::CMenuTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(root, tag));
        EXPECT_NE(nullptr, button) << tag;
        return button && button->isEnabled();
    }
    cocos2d::CCProgressTimer* bar() {
        return dynamic_cast<cocos2d::CCProgressTimer*>(Tessarine::NodeUtil::getDeepChildByTag(page, A::kExpBarTag));
    }

    CPetLayer* screen = nullptr;
    PetAttributeLayer* page = nullptr;
};

// ---- the page's values ----

TEST_F(PetAttributeTest, ShowsTheSelectedPet) {
    addPet(2, 1, 10, 0, 1, 1050, 1050, 1050);
    ASSERT_NE(nullptr, open(1));
    EXPECT_EQ("LV: 10", text(page, A::kLevelTag));
    EXPECT_EQ("雪狼", text(page, A::kNameTag));
    EXPECT_EQ("品质:奇宠", text(page, A::kQualityTag));
    // Three truncated terms: 10 + 10 + 10.
    EXPECT_EQ("30", text(page, A::kAptitudeSumTag));
    EXPECT_EQ("10", text(page, A::kStrengthAptTag));
    // (10 + 19) x 10.
    EXPECT_EQ("290", text(page, A::kStrengthTag));
    EXPECT_TRUE(shown(page, A::kCarriedMarkTag));
    EXPECT_TRUE(shown(page, A::kRestButtonTag));
    EXPECT_FALSE(shown(page, A::kCarryButtonTag));
    ASSERT_NE(nullptr, page->getModel());
    EXPECT_TRUE(page->getModel()->get_Visible());
}

TEST_F(PetAttributeTest, ShareTakesTheLastPercentForHigherQualities) {
    // Four entries {10, 20, 30, 40}: qualities 4 and 5 take the fourth.
    const struct {
        unsigned quality;
        const char* share;
        const char* strengthShare;
    } cases[] = {
        {0, "(角色获得加成 10%)", "39"}, {3, "(角色获得加成 40%)", "156"},
        {4, "(角色获得加成 40%)", "156"}, {5, "(角色获得加成 40%)", "156"},
    };
    for (const auto& c : cases) {
        hero->pets.clear();
        // Strength (20 + 19) x 10 = 390.
        addPet(c.quality, 0, 20, 0, 0, 1000, 1000, 1000);
        ASSERT_NE(nullptr, open(1));
        EXPECT_EQ(c.share, text(page, A::kShareTag)) << c.quality;
        EXPECT_EQ(c.strengthShare, text(page, A::kStrengthShareTag)) << c.quality;
        EXPECT_EQ(c.strengthShare, text(page, A::kMuscleShareTag)) << c.quality;
        app->popTopmostUI(screen, false);
        frame(0.0f);
    }
}

TEST_F(PetAttributeTest, CombatValuePassesStrengthPhysiqueIntelligenceShares) {
    const stl::shared_ptr<QMPetUnit> pet = addPet(1, 0, 1, 0, 0, 3000, 1000, 6000);
    ASSERT_NE(nullptr, open(1));
    // 20 percent of (1 + 19) x 30, x 10, x 60.
    const unsigned s = 120, i = 40, p = 240;
    const int expected = hero->CombatValue_PetValue(pet, s, p, i);
    ASSERT_NE(expected, hero->CombatValue_PetValue(pet, s, i, p)) << "the order must matter here";
    EXPECT_EQ(std::to_string(expected), text(page, A::kCombatTag));
}

TEST_F(PetAttributeTest, UnknownQualityReadsUnknownAndKeepsTheFirstColour) {
    addPet(9, 0, 5, 0, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open(1));
    EXPECT_EQ("品质:未知品质", text(page, A::kQualityTag));
    // The percent list still clamps to its last entry.
    EXPECT_EQ("(角色获得加成 40%)", text(page, A::kShareTag));
}

// ---- the experience bar ----

TEST_F(PetAttributeTest, ExperienceBarFollowsLevelsAndExperience) {
    // Level 0 needs 100, level 1 needs 200.
    const stl::shared_ptr<QMPetUnit> pet = addPet(1, 0, 0, 80, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open(1));
    run(1.1f);
    ASSERT_NE(nullptr, bar());
    EXPECT_NEAR(80.0f, bar()->getPercentage(), 0.01f);
    EXPECT_EQ("80.00%", text(page, A::kExpLabelTag));

    // A new level with no experience yet: empty at once.
    pet->level = 1;
    pet->exp = 0;
    hero->petEvent(pet, Tessarine::PetEvent_GobbleUp, 0, 0);
    EXPECT_FLOAT_EQ(0.0f, bar()->getPercentage());
    EXPECT_EQ("0.00%", text(page, A::kExpLabelTag));

    // Back to 80 %, then a level with 60 of 200: full, then from 0 to 30.
    pet->level = 0;
    pet->exp = 80;
    hero->petEvent(pet, Tessarine::PetEvent_GobbleUp, 0, 0);
    run(1.1f);
    pet->level = 1;
    pet->exp = 60;
    hero->petEvent(pet, Tessarine::PetEvent_GobbleUp, 0, 0);
    EXPECT_EQ("30.00%", text(page, A::kExpLabelTag));
    run(0.99f);
    EXPECT_GT(bar()->getPercentage(), 95.0f);
    run(0.2f);
    EXPECT_LT(bar()->getPercentage(), 20.0f);
    run(1.0f);
    EXPECT_NEAR(30.0f, bar()->getPercentage(), 0.01f);
}

// With the table as the file lists it (from level 1), the bar measures the
// experience against the row of the pet's own level.
TEST_F(PetAttributeTest, ExperienceBarMeasuresTheRowOfThePetsOwnLevel) {
    useFileLevels();
    const struct {
        unsigned level, exp;
        const char* shown;
    } cases[] = {
        {1, 40, "50.00%"},   // level 1 needs 80
        {2, 40, "25.00%"},   // level 2 needs 160
        {3, 60, "25.00%"},   // the top level needs 240
        {7, 120, "50.00%"},  // past the top: its row
        {0, 40, "0.00%"},    // a level the table does not list
    };
    const stl::shared_ptr<QMPetUnit> pet = addPet(1, 0, 1, 0, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open(1));
    for (const auto& c : cases) {
        pet->level = c.level;
        pet->exp = c.exp;
        hero->petEvent(pet, Tessarine::PetEvent_GobbleUp, 0, 0);
        EXPECT_EQ(c.shown, text(page, A::kExpLabelTag)) << c.level;
    }
}

// ---- buttons ----

TEST_F(PetAttributeTest, DisableBtnsDisablesEveryAction) {
    addPet(1, 0, 5, 0, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open(1));
    const int buttons[] = {A::kGobbleUpButtonTag, A::kCarryButtonTag, A::kRestButtonTag, A::kResetButtonTag};
    for (int tag : buttons) EXPECT_TRUE(enabled(page, tag)) << tag;
    page->DisableBtns();
    for (int tag : buttons) EXPECT_FALSE(enabled(page, tag)) << tag;
}

TEST_F(PetAttributeTest, ButtonsWithoutAPetAnswerAndSendNothing) {
    ASSERT_NE(nullptr, open(0));
    takeFrames();
    const struct {
        const char* handler;
        const char* toast;
    } cases[] = {
        {"btnPetGobbleUp", "未选中宠物"},
        {"btnPetReset", "未选中宠物"},
        {"btnCancelBattle", "未选中宠物"},
        {"btnPetBattle", "请选择要出战的宠物"},
    };
    for (const auto& c : cases) {
        clearToasts();
        cocos2d::SEL_MenuHandler handler = page->getMenuSelectorFunc(c.handler);
        ASSERT_NE(nullptr, handler) << c.handler;
        (page->*handler)(nullptr);
        EXPECT_EQ(c.toast, lastToast()) << c.handler;
    }
    EXPECT_TRUE(sentIds().empty());
    EXPECT_EQ(nullptr, page->getResetLayer());
}

// ---- the reset dialog ----

TEST_F(PetAttributeTest, ResetDialogShowsCurrentValuesAndMaterial) {
    addPet(0, 0, 5, 0, 0, 1050, 990, 1234);
    ASSERT_NE(nullptr, open(1));
    PetResetLayer* reset = openReset();
    ASSERT_NE(nullptr, reset);
    EXPECT_TRUE(reset->isVisible());
    EXPECT_EQ("雪狼", text(reset, R::kNameTag));
    EXPECT_EQ("31", text(reset, R::kSumTag));
    EXPECT_EQ("10", text(reset, R::kStrengthTag));
    EXPECT_EQ("9", text(reset, R::kIntelligenceTag));
    EXPECT_EQ("12", text(reset, R::kPhysiqueTag));
    const int rolled[] = {R::kSumPanelTag, R::kStrengthPanelTag, R::kIntelligencePanelTag, R::kPhysiquePanelTag};
    for (int tag : rolled) EXPECT_FALSE(shown(reset, tag)) << tag;
    EXPECT_EQ("洗髓丹", text(reset, R::kMaterialNameTag));
    EXPECT_EQ("0/2", text(reset, R::kMaterialCountTag));
    EXPECT_TRUE(enabled(reset, R::kRollButtonTag));
    EXPECT_FALSE(enabled(reset, R::kSureButtonTag));
    EXPECT_FALSE(enabled(reset, R::kCancelButtonTag));

    // A backpack change shows at once.
    stl::shared_ptr<Tessarine::QMGoods> goods = Tessarine::QMGoods::make(pet_test_support::kResetMaterial);
    ASSERT_TRUE(goods);
    goods->stack = 7;
    hero->wallets[Tessarine::Wallet_1]->SwapItem(3, goods, Tessarine::WalletSynch_Notify);
    EXPECT_EQ("7/2", text(reset, R::kMaterialCountTag));
}

TEST_F(PetAttributeTest, RollWithoutMaterialIsRefusedAndStaysReady) {
    addPet(0, 0, 5, 0, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open(1));
    PetResetLayer* reset = openReset();
    ASSERT_NE(nullptr, reset);
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 1));
    const Frames log = framesOf([&] { app->WriteOperateLog(9, 2, 0); });
    clearToasts();
    const Frames sent = framesOf([&] { reset->btnResetCallback(nullptr); });
    EXPECT_EQ("材料不足！", lastToast());
    // The log line is written, no roll is asked for.
    EXPECT_EQ(log, sent);
    EXPECT_TRUE(enabled(reset, R::kRollButtonTag));
    EXPECT_FALSE(enabled(reset, R::kSureButtonTag));
}

TEST_F(PetAttributeTest, RollSendsTheSlotAndLogsThenHoldsTheRoll) {
    addPet(0, 0, 5, 0, 0, 1000, 1000, 1000);
    addPet(0, 0, 5, 0, 0, 1000, 1000, 1000);
    ASSERT_NE(nullptr, open(2));
    ASSERT_EQ(2, hero->FindFirstPetSlot(screen->getSelectedPet()));
    PetResetLayer* reset = openReset();
    ASSERT_NE(nullptr, reset);
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 5));
    Frames expected = framesOf([&] { hero->Pet_ResetAtt(2, true); });
    const Frames log = framesOf([&] { app->WriteOperateLog(9, 2, 0); });
    expected.insert(expected.end(), log.begin(), log.end());
    ASSERT_EQ(2u, expected.size());
    EXPECT_EQ(expected, framesOf([&] { reset->btnResetCallback(nullptr); }));
    EXPECT_FALSE(enabled(reset, R::kRollButtonTag));
    EXPECT_TRUE(enabled(reset, R::kSureButtonTag));
    EXPECT_TRUE(enabled(reset, R::kCancelButtonTag));
}

class PetResetRollTest : public PetAttributeTest {
protected:
    // The reset dialog of a quality-0, star-0 pet (egg 500..1000 strength,
    // 400..900 intelligence, 300..800 physique; star pair 100..105 %),
    // holding a roll request.
    PetResetLayer* holding(unsigned quality = 0, unsigned stars = 0) {
        addPet(quality, stars, 5, 0, 0, 1000, 1000, 1000);
        if (!open(1)) return nullptr;
        PetResetLayer* reset = openReset();
        if (!reset) return nullptr;
        bag(0, pet_test_support::kResetMaterial, 5);
        reset->btnResetCallback(nullptr);
        takeFrames();
        return reset;
    }
};

TEST_F(PetResetRollTest, ShowsRolledValuesWithTheirRanges) {
    PetResetLayer* reset = holding();
    ASSERT_NE(nullptr, reset);
    reset->setChangeDatas(1234, 950, 1010);
    const struct {
        int panel, value, range;
        const char* shownValue;
        const char* shownRange;
    } rows[] = {
        // Minimums x 100 %, maximums x 105 %, each in whole units.
        {R::kSumPanelTag, R::kSumRolledTag, R::kSumRangeTag, "31", "(12-27)"},
        {R::kStrengthPanelTag, R::kStrengthRolledTag, R::kStrengthRangeTag, "12", "(5-10)"},
        {R::kIntelligencePanelTag, R::kIntelligenceRolledTag, R::kIntelligenceRangeTag, "9", "(4-9)"},
        {R::kPhysiquePanelTag, R::kPhysiqueRolledTag, R::kPhysiqueRangeTag, "10", "(3-8)"},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(shown(reset, row.panel)) << row.panel;
        EXPECT_TRUE(shown(reset, row.value)) << row.value;
        EXPECT_EQ(row.shownValue, text(reset, row.value)) << row.value;
        EXPECT_TRUE(shown(reset, row.range)) << row.range;
        EXPECT_EQ(row.shownRange, text(reset, row.range)) << row.range;
    }
}

TEST_F(PetResetRollTest, RangesOnlyForAKnownQualityAndAStarWithAPair) {
    const struct {
        unsigned quality, stars;
        const char* strengthRange;  // empty: none shown
    } cases[] = {
        {1, 2, "(11-22)"},  // row 1, pair 2: 220..225 %
        {5, 0, "(10-20)"},  // past the two rows: the last row, 200..205 %
        {9, 0, ""},         // no such quality
        {1, 6, ""},         // no seventh pair
    };
    for (const auto& c : cases) {
        hero->pets.clear();
        PetResetLayer* reset = holding(c.quality, c.stars);
        ASSERT_NE(nullptr, reset);
        reset->setChangeDatas(1234, 950, 1010);
        EXPECT_EQ("12", text(reset, R::kStrengthRolledTag)) << c.quality << "/" << c.stars;
        const bool ranged = *c.strengthRange != '\0';
        EXPECT_EQ(ranged, shown(reset, R::kStrengthRangeTag)) << c.quality << "/" << c.stars;
        if (ranged) EXPECT_EQ(c.strengthRange, text(reset, R::kStrengthRangeTag)) << c.quality << "/" << c.stars;
        reset->btnCancelCallback(nullptr);
        app->popTopmostUI(screen, false);
        frame(0.0f);
    }
}

TEST_F(PetResetRollTest, AcceptSendsTheShownWholeNumbers) {
    PetResetLayer* reset = holding();
    ASSERT_NE(nullptr, reset);
    reset->setChangeDatas(1234, 950, 1010);
    const Frames expected = framesOf([&] { hero->Pet_SureReset(1, 1200, 900, 1000, true); });
    ASSERT_EQ(1u, expected.size());
    EXPECT_EQ(expected, framesOf([&] { reset->btnSureCallback(nullptr); }));
    EXPECT_TRUE(enabled(reset, R::kRollButtonTag));
    EXPECT_FALSE(enabled(reset, R::kSureButtonTag));
}

TEST_F(PetResetRollTest, AcceptOfARollBelowOneIsRefused) {
    PetResetLayer* reset = holding();
    ASSERT_NE(nullptr, reset);
    reset->setChangeDatas(1234, 99, 1010);
    EXPECT_EQ("0", text(reset, R::kIntelligenceRolledTag));
    reset->btnSureCallback(nullptr);
    EXPECT_TRUE(sentIds().empty());
    EXPECT_TRUE(enabled(reset, R::kSureButtonTag));
}

TEST_F(PetResetRollTest, DiscardKeepsTheNumbersButNotTheAccept) {
    PetResetLayer* reset = holding();
    ASSERT_NE(nullptr, reset);
    reset->setChangeDatas(1234, 950, 1010);
    reset->btnCancelCallback(nullptr);
    EXPECT_TRUE(sentIds().empty());
    EXPECT_EQ("12", text(reset, R::kStrengthRolledTag));
    EXPECT_TRUE(shown(reset, R::kStrengthPanelTag));
    EXPECT_TRUE(enabled(reset, R::kRollButtonTag));
    EXPECT_FALSE(enabled(reset, R::kSureButtonTag));
    EXPECT_FALSE(enabled(reset, R::kCancelButtonTag));
}

TEST_F(PetResetRollTest, AppliedResetRefreshesDialogAndPage) {
    PetResetLayer* reset = holding();
    ASSERT_NE(nullptr, reset);
    reset->setChangeDatas(1234, 950, 1010);
    const stl::shared_ptr<QMPetUnit> pet = hero->get_PetUnit(1);
    pet->strengthGrowth = 1200;
    pet->intelligenceGrowth = 900;
    pet->muscleGrowth = 1000;
    hero->petEvent(pet, Tessarine::PetEvent_Reset, 0, 0);
    EXPECT_EQ("12", text(reset, R::kStrengthTag));
    EXPECT_EQ("31", text(reset, R::kSumTag));
    EXPECT_FALSE(shown(reset, R::kStrengthPanelTag));
    EXPECT_EQ("12", text(page, A::kStrengthAptTag));
    EXPECT_EQ("31", text(page, A::kAptitudeSumTag));
}

TEST_F(PetResetRollTest, BackClosesTheDialog) {
    PetResetLayer* reset = holding();
    ASSERT_NE(nullptr, reset);
    reset->keyBackClicked();
    run(0.5f);
    EXPECT_FALSE(reset->isVisible());
    EXPECT_TRUE(page->isVisible());
}

// ---- screenshots ----

class PetAttributeRender : public PetResetRollTest {
protected:
    bool offscreen() const override { return true; }
    void snap(const char* step) { snapView("PetAttributeRender", step); }
};

TEST_F(PetAttributeRender, PageAndResetDialogHoldingARoll) {
    addPet(3, 2, 12, 150, 1, 1320, 1180, 990, pet_test_support::kPetFox);
    addPet(1, 0, 4, 0, 0, 800, 700, 600);
    ASSERT_NE(nullptr, open(1));
    run(1.2f);
    ASSERT_NO_FATAL_FAILURE(snap("page"));
    // What the pictures are for: the carried fox's page, then its reset
    // dialog holding a roll ready to accept or discard.
    EXPECT_EQ("火狐", text(page, A::kNameTag));
    EXPECT_EQ("LV: 12", text(page, A::kLevelTag));
    EXPECT_EQ("33", text(page, A::kAptitudeSumTag));
    EXPECT_EQ("13", text(page, A::kStrengthAptTag));
    EXPECT_TRUE(shown(page, A::kCarriedMarkTag));
    EXPECT_TRUE(shown(page, A::kRestButtonTag));
    EXPECT_FALSE(shown(page, A::kCarryButtonTag));
    ASSERT_NO_FATAL_FAILURE(bag(0, pet_test_support::kResetMaterial, 5));
    PetResetLayer* reset = openReset();
    ASSERT_NE(nullptr, reset);
    reset->btnResetCallback(nullptr);
    reset->setChangeDatas(1411, 1052, 987);
    ASSERT_NO_FATAL_FAILURE(snap("reset"));
    EXPECT_EQ("火狐", text(reset, R::kNameTag));
    EXPECT_EQ("5/2", text(reset, R::kMaterialCountTag));
    const struct {
        int panel, value;
        const char* shownValue;
    } rolled[] = {
        {R::kSumPanelTag, R::kSumRolledTag, "33"},
        {R::kStrengthPanelTag, R::kStrengthRolledTag, "14"},
        {R::kIntelligencePanelTag, R::kIntelligenceRolledTag, "10"},
        {R::kPhysiquePanelTag, R::kPhysiqueRolledTag, "9"},
    };
    for (const auto& row : rolled) {
        EXPECT_TRUE(shown(reset, row.panel)) << row.panel;
        EXPECT_EQ(row.shownValue, text(reset, row.value)) << row.value;
    }
    EXPECT_FALSE(enabled(reset, R::kRollButtonTag));
    EXPECT_TRUE(enabled(reset, R::kSureButtonTag));
    EXPECT_TRUE(enabled(reset, R::kCancelButtonTag));
}

}  // namespace petattributelayer_test
