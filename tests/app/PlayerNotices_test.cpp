// The player's notices as a seam: what the application asks of it, with which
// texts and buttons, how the answer comes back, and that nothing installed
// costs only a log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CapturingAppSupport.h"
#include "app/AppDelegate.h"
#include "app/PlayerNotices.h"
#include "support/RecordingPlayerNotices.h"
#include "tables/AttributeContent.h"
#include "unit/QMHeroUnit.h"

namespace playernotices_test {

using recording_player_notices_support::RecordingPlayerNotices;
using Tessarine::PlayerAnswer;
using Tessarine::PlayerNotices;
using Tessarine::PlayerQuestion;
using Tessarine::QMHeroUnit;
using Tessarine::theAtt;

// A lead hero with 100 gold, one VIP row of three stamina purchases, the
// price list 10, 20, 40, and the recording notices installed.
class NoticesSeam : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    // Start comes first because the steps below it need a running App(). The three globals in
    // theAtt are copied before being overwritten, since they outlive the fixture and TearDown puts
    // the copies back.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start("player_notices"));
        savedVip = theAtt.vipCapabilities;
        savedPrices = theAtt.buyStamina;
        savedLoaded = theAtt.globalDatabaseLoaded.load();
        theAtt.vipCapabilities.assign(1, Tessarine::VipCapability());
        theAtt.vipCapabilities[0].buyStaminaCount = 3;
        theAtt.buyStamina = {10, 20, 40};
        theAtt.globalDatabaseLoaded.store(true);
        hero = QMHeroUnit::make();
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 100, false, false, false, false);
        hero->ModifySingleValue(Tessarine::SVC_Stamina, 10, false, false);
        App()->setLeadHero(hero);
        // Throws away frames queued by the setup itself, so SentIds() in a test body sees just
        // what the test caused.
        TakeFrames();
    }
    void TearDown() override {
        // gtest runs TearDown even after a fatal failure in SetUp, hence the check that App()
        // exists. The hero is let go before Stop ends the application.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        theAtt.vipCapabilities = savedVip;
        theAtt.buyStamina = savedPrices;
        theAtt.globalDatabaseLoaded.store(savedLoaded);
        Stop();
    }

    // Draining: a second call returns only frames sent since the first. The id is the first two
    // bytes, low byte first, so 0x95 0x00 gives 149; frames shorter than two bytes are skipped.
    std::vector<unsigned> SentIds() {
        std::vector<unsigned> ids;
        for (const capturing_app_support::Bytes& f : TakeFrames())
            if (f.size() >= 2) ids.push_back(f[0] | (f[1] << 8));
        return ids;
    }
    std::string Profile(const char* key) { return App()->getProfile().FindAttribValueEx(key).c_str(); }

    RecordingPlayerNotices notices;
    stl::shared_ptr<QMHeroUnit> hero;
    std::vector<Tessarine::VipCapability> savedVip;
    std::vector<int> savedPrices;
    bool savedLoaded = false;
};

TEST_F(NoticesSeam, QuestionsCarryTheirTextsAndTheAnswerComesBack) {
    // The spending confirmation: gold icon, price, caption.
    App()->notifyBuyStamina(false);
    // The price is the first entry of {10, 20, 40}, as nothing has been bought yet. It shows up
    // twice, inside the text and as the separate value.
    EXPECT_EQ("askValue(要花费10元宝购买50体力吗?,1,10,购  买)", notices.Take());
    EXPECT_TRUE(SentIds().empty());
    // Answers are bit flags: one reply both confirms and turns the question off. That must send a
    // single frame and store "1" in the profile.
    notices.Answer(PlayerNotices::kAnswerFirst | PlayerNotices::kAnswerSwitchOff);
    EXPECT_EQ(std::vector<unsigned>{149}, SentIds());
    EXPECT_EQ("1", Profile("Affirm/BuyStamina/Value"));

    // A two-button question; the second button does nothing.
    App()->notifyChargeGold("元宝不足%d", 5);
    // The format's %d is filled with 5 before the text reaches the notices.
    EXPECT_EQ("ask(元宝不足5,3,,充 值,)", notices.Take());
    notices.Answer(PlayerNotices::kAnswerSecond);
    EXPECT_TRUE(SentIds().empty());
    EXPECT_EQ("", notices.Take());
}

TEST_F(NoticesSeam, RefusalsAreToastsAndAnUnshownQuestionIsNeverAnswered) {
    // Above the maximum, the purchase is refused with a toast and no question is asked.
    hero->ModifySingleValue(Tessarine::SVC_Stamina, QMHeroUnit::kMaxStamina + 10000, false, false);
    App()->notifyBuyStamina(false);
    EXPECT_EQ("toast(体力已满，无须购买,3,0)", notices.Take());

    hero->ModifySingleValue(Tessarine::SVC_Stamina, 10, false, false);
    // The recorder still notes the question but reports it as not shown. No answer callback may
    // then be left waiting, and nothing may be sent.
    notices.shows = false;
    App()->notifyBuyStamina(false);
    EXPECT_EQ("askValue(要花费10元宝购买50体力吗?,1,10,购  买)", notices.Take());
    EXPECT_TRUE(notices.answers.empty());
    EXPECT_TRUE(SentIds().empty());
}

// Code running with nothing installed (a tool, a test of the model alone).
TEST(PlayerNoticesDefault, NothingInstalledOnlyLogs) {
    // Install returns the previous notices, kept here so that the last line can put them back.
    PlayerNotices* before = PlayerNotices::Install(nullptr);
    PlayerNotices& notices = PlayerNotices::Get();
    notices.Toast(nullptr, 3, false);
    notices.Toast("refused", 0, true);
    notices.CloseToast();
    notices.PurgeToast();
    bool answered = false;
    PlayerQuestion question;
    // Tried with an empty question and then with a filled one: both return false, and the callback
    // must not run.
    EXPECT_FALSE(notices.Ask(question, PlayerAnswer([&answered](unsigned int) { answered = true; })));
    question.text = "sure?";
    question.withValue = true;
    EXPECT_FALSE(notices.Ask(question, PlayerAnswer([&answered](unsigned int) { answered = true; })));
    EXPECT_FALSE(answered);
    PlayerNotices::Message(nullptr);
    EXPECT_FALSE(notices.ShowDamagedFile(nullptr));
    EXPECT_EQ(nullptr, notices.CreateDamagedFileScene("ui/config/missing.xml"));
    // The return value is the null installed above, so the fallback that Get() hands out does not
    // count as installed.
    EXPECT_EQ(nullptr, PlayerNotices::Install(before));
}

}  // namespace playernotices_test
