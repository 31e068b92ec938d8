// The fixed-time battle screen: opened by its NPC only when the hero may
// enter, the two panels, the rules and the chosen costs, one-difficulty and
// unknown-item records, the entry checks and the request with its lock.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/screens/activity/BattleActivityTestSupport.h"

namespace battleactivityfixtimelayer_test {

using namespace battleactivity_test_support;

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class FixTimeBattleScreenTest : public BattleActivityFixture {};

// Each row sets the hero's level, opens by counterpart id and compares the outcome. Counterpart 5
// leads to activity 4: at level 30 it opens, at level 9 it ends in a toast. Counterpart 99 has no
// record and fails without a word.
TEST_F(FixTimeBattleScreenTest, TheNpcOpensTheScreenOnlyWhenTheHeroMayEnter) {
    const struct {
        const char* what;
        unsigned int counterpart;
        int level;
        bool opens;
        unsigned int activity;
        const char* toast;
    } cases[] = {
        {"level reached", 5, 30, true, 4, ""},
        {"level too low", 5, 9, false, 4, "等级不够不能进入"},
        {"no such record", 99, 30, false, 0, ""},
        {"any record naming a battle activity", 3, 30, true, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setLevel(c.level);
        FixScreen* opened = openFix(c.counterpart);
        EXPECT_EQ(c.opens, opened != nullptr);
        // A refused opening still leaves fixScreen set and holding the requested counterpart, so
        // both are checked on every row, not only on those that open.
        ASSERT_NE(nullptr, fixScreen);
        EXPECT_EQ(c.counterpart, fixScreen->getCounterpartID());
        // Zero marks the row without a record, where there is no activity id to compare.
        if (c.activity) EXPECT_EQ(c.activity, fixScreen->getActivityID());
        EXPECT_EQ(c.toast, lastToast());
        // Toasts are cleared per row, or the level toast would be read again by the row after it.
        clearToasts();
        if (opened) {
            mainLayer->closeTopmostUI();
            frame(0.0f);
        }
    }
}

TEST_F(FixTimeBattleScreenTest, PanelsRulesAndTheChosenCosts) {
    ASSERT_NE(nullptr, openFix(5));
    EXPECT_EQ(4u, fixScreen->getActivityID());
    EXPECT_EQ("定时开放", text(fixScreen, FixScreen::kDescTag));
    EXPECT_EQ("战斗31", partText(fixScreen, 1001, FixScreen::kPanelNameTag));
    EXPECT_EQ("说明31", partText(fixScreen, 1001, FixScreen::kPanelDescTag));
    EXPECT_EQ("战斗32", partText(fixScreen, 1002, FixScreen::kPanelNameTag));
    EXPECT_EQ("说明32", partText(fixScreen, 1002, FixScreen::kPanelDescTag));
    // The texts are there as soon as the screen opens, while the pictures are delivered
    // separately, so the image checks must come after this call.
    ASSERT_TRUE(deliverPictures());
    for (int panel : {1001, 1002})
        for (int image : {FixScreen::kPanelIconTag, FixScreen::kPanelPictureTag})
            EXPECT_NE(nullptr, Tessarine::NodeUtil::getBgImg(part(fixScreen, panel, image), -3))
                << panel << image;
    EXPECT_NE(nullptr, Tessarine::NodeUtil::getBgImg(part(fixScreen, 1001, FixScreen::kPanelItemTag),
                                                     FixScreen::kItemImageTag));
    EXPECT_EQ(nullptr, Tessarine::NodeUtil::getBgImg(part(fixScreen, 1002, FixScreen::kPanelItemTag),
                                                     FixScreen::kItemImageTag))
        << "an item that does not exist leaves the slot as it was";
    const char* const rules[] = {"规则一", "规则二", "规则三"};
    for (int i = 0; i < 3; ++i) {
        // The rule rows sit on consecutive tags, so rule i is found at kFirstRuleTag + i.
        EXPECT_EQ(rules[i], partText(fixScreen, FixScreen::kFirstRuleTag + i, FixScreen::kRuleTextTag));
        EXPECT_NE(nullptr,
                  Tessarine::NodeUtil::getBgImg(
                      Tessarine::NodeUtil::getDeepChildByTag(fixScreen, FixScreen::kFirstRuleTag + i), -3));
    }
    // Nothing has been chosen yet, so these are the costs of the first difficulty.
    EXPECT_EQ("5", cost(fixScreen, FixScreen::kStaminaTag));
    EXPECT_EQ("0", cost(fixScreen, FixScreen::kGoldTag));

    choose(fixScreen, 1002);
    // Panel tags start at 1001, so tag 1002 is index 1. The costs and the mark must follow the
    // choice together.
    EXPECT_EQ(1u, fixScreen->getChosenIndex());
    EXPECT_EQ("10", cost(fixScreen, FixScreen::kStaminaTag));
    EXPECT_EQ("50", cost(fixScreen, FixScreen::kGoldTag));
    EXPECT_TRUE(partShown(fixScreen, 1002, FixScreen::kPanelMarkTag));
    EXPECT_FALSE(partShown(fixScreen, 1001, FixScreen::kPanelMarkTag));
    // Tag 1003 would be index 2, one past the two panels; the earlier choice must stay.
    choose(fixScreen, 1003);
    EXPECT_EQ(1u, fixScreen->getChosenIndex()) << "a tag past the panels chooses nothing";

    // The choice survives closing and reopening.
    mainLayer->closeTopmostUI();
    frame(0.0f);
    ASSERT_NE(nullptr, openFix(5));
    EXPECT_EQ(1u, fixScreen->getChosenIndex());
    EXPECT_EQ("50", cost(fixScreen, FixScreen::kGoldTag));
}

TEST_F(FixTimeBattleScreenTest, OneDifficultyFillsTheFirstPanelOnly) {
    ASSERT_NE(nullptr, openFix(6));
    EXPECT_EQ("战斗33", partText(fixScreen, 1001, FixScreen::kPanelNameTag));
    EXPECT_EQ("限时挑战", partText(fixScreen, 1002, FixScreen::kPanelNameTag))
        << "the second keeps its layout look";
    // The panel without a difficulty shows a single space as its description, not an empty string.
    EXPECT_EQ(" ", partText(fixScreen, 1002, FixScreen::kPanelDescTag));
    ASSERT_TRUE(deliverPictures());
    EXPECT_NE(nullptr, Tessarine::NodeUtil::getBgImg(part(fixScreen, 1001, FixScreen::kPanelItemTag),
                                                     FixScreen::kItemImageTag));
    EXPECT_EQ(nullptr, Tessarine::NodeUtil::getBgImg(part(fixScreen, 1002, FixScreen::kPanelItemTag),
                                                     FixScreen::kItemImageTag));
}

TEST_F(FixTimeBattleScreenTest, EntryChecksAndTheRequest) {
    // One refused entry: prepare() breaks a single requirement, and toast and box hold what the
    // player is then shown. "<no box>" is what boxText() gives when no message box is up.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* toast;
        const char* box;
    };
    // Gold 49 and stamina 9 fall one short of the 50 and 10 that the second panel shows as its
    // costs, so these rows test the exact boundary.
    const Case cases[] = {
        {"level below the difficulty's", [this] { setLevel(19); }, "等级不够不能进入", "<no box>"},
        {"too little copper",
         [this] { hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 299, false, false, false, false); }, "",
         "铜币不足"},
        {"enough copper but too little gold: the gold prompt",
         [this] { hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 49, false, false, false, false); }, "",
         "元宝不足"},
        {"too little stamina", [this] { hero->ModifySingleValue(Tessarine::SVC_Stamina, 9, false, false); },
         "", "体力不足,要花费20元宝购买50体力吗?"},
    };
    ASSERT_NE(nullptr, openFix(5));
    // The second difficulty is needed here: the first costs 0 gold, so a shortage of gold could
    // not be provoked with it.
    choose(fixScreen, 1002);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        app->sounds.clear();
        fixScreen->btnEnterBattle(enterButton(fixScreen));
        EXPECT_EQ(c.toast, lastToast());
        EXPECT_EQ(c.box, boxText());
        // A refused press sends no request and plays no sound, whichever check stopped it.
        EXPECT_TRUE(takeFrames().empty());
        EXPECT_TRUE(app->sounds.empty());
        dismissBox();
        clearToasts();
        // Puts every requirement back within reach, so the next row fails only for its own reason
        // and the hero can enter once the loop is over.
        setLevel(30);
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 1000, false, false, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 100000, false, false, false, false);
        hero->ModifySingleValue(Tessarine::SVC_Stamina, 100, false, false);
    }

    app->sounds.clear();
    fixScreen->btnEnterBattle(enterButton(fixScreen));
    // The request carries 32 for the second difficulty chosen above, and the log frame must follow
    // it in this order.
    EXPECT_EQ((Frames{test_support::IntPacketFrame(365, 32), logFrame(21, 0, 0)}), takeFrames());
    EXPECT_EQ(std::vector<std::string>{"sound/openfight.wav"}, app->sounds);
    EXPECT_FALSE(enterEnabled(fixScreen));
    // The button is still locked 9.5 s after the press and free at 10.1 s, so the lock ends
    // between the two.
    run(9.5f);
    EXPECT_FALSE(enterEnabled(fixScreen));
    run(0.6f);
    EXPECT_TRUE(enterEnabled(fixScreen));

    // A new showing unlocks at once.
    fixScreen->btnEnterBattle(enterButton(fixScreen));
    takeFrames();
    // The screen is closed while the lock of the second press is still running; no time passes
    // before it is shown again, so only the new showing can have freed the button.
    mainLayer->closeTopmostUI();
    frame(0.0f);
    ASSERT_NE(nullptr, openFix(5));
    EXPECT_TRUE(enterEnabled(fixScreen));
}

TEST_F(FixTimeBattleScreenTest, EnteringNeedsTheStoredActivity) {
    // Takes the screen straight from the main layer instead of through openFix(), so it exists
    // without an activity having been stored by an opening.
    ASSERT_NE(nullptr, mainLayer->getBattleactivityfixtimelayer());
    fixScreen = mainLayer->getBattleactivityfixtimelayer();
    // The press must return silently: no frame, no toast, and the screen does not count as
    // entered.
    fixScreen->btnEnterBattle(enterButton(fixScreen));
    EXPECT_TRUE(takeFrames().empty()) << "no activity stored yet";
    EXPECT_FALSE(fixScreen->IsEnterInterface());
    EXPECT_EQ("", lastToast());
}

}  // namespace battleactivityfixtimelayer_test
