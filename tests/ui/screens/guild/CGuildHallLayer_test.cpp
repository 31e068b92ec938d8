// The guild hall: offerings, level-up, today's stamina and gold, the VIP
// prayer limit, and what a tap sends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/screens/guild/CGuildHallLayer.h"
#include "ui/screens/guild/GuildActivityTestSupport.h"

namespace guildhalllayer_test {

using guild_activity_test_support::ActivityFixture;
using Tessarine::CGuildHallLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// Adds shortcuts to the nested parts of the hall. The tests share one pattern: join a guild, build
// the hall, change the guild or the player's values, refresh, then read the labels or the frames
// sent.
class HallTest : public ActivityFixture {
protected:
    CGuildHallLayer* makeHall() { return build<CGuildHallLayer>(CGuildHallLayer::kLayoutPath); }
    static cocos2d::CCNode* offering(CGuildHallLayer* hall, int k) {
        // The search goes through the offerings node first and then takes the k-th offering by
        // consecutive tags, counted from 0. Starting inside that node keeps equal tags elsewhere
        // in the hall from matching.
        return NodeUtil::getDeepChildByTag(NodeUtil::getDeepChildByTag(hall, CGuildHallLayer::kOfferingsNodeTag),
                                           CGuildHallLayer::kFirstOfferingTag + k);
    }
    static std::string price(CGuildHallLayer* hall, int k) {
        // The price text sits one step further down, under tag 1 inside the offering's price node.
        return text(NodeUtil::getDeepChildByTag(offering(hall, k), CGuildHallLayer::kOfferingPriceTag), 1);
    }
    // Level, experience and tip are looked up inside this node. The tip's heading is not: the
    // tests search for it from the hall itself.
    static cocos2d::CCNode* info(CGuildHallLayer* hall) {
        return NodeUtil::getDeepChildByTag(hall, CGuildHallLayer::kInfoNodeTag);
    }
};

TEST_F(HallTest, OfferingsShowWhatTheyGiveAndCost) {
    // The argument is the guild's level. It is joined before the hall is built, so the build
    // already has a guild to read.
    joinGuild(1);
    CGuildHallLayer* hall = makeHall();
    ASSERT_NE(nullptr, hall);
    // Tag 2 within each offering is its description, which names the spirit gained and the
    // contribution earned.
    EXPECT_EQ("增加10点灵气获得10点贡献值", text(offering(hall, 0), 2));
    EXPECT_EQ("增加5点灵气获得5点贡献值", text(offering(hall, 1), 2));
    EXPECT_EQ("增加30点灵气获得30点贡献值", text(offering(hall, 2), 2));
    EXPECT_EQ("20", price(hall, 0));
    EXPECT_EQ("25万", price(hall, 1)) << "copper is shown without its sign, in ten thousands";
    EXPECT_EQ("50", price(hall, 2));
    // Both buttons wait for the first refresh.
    EXPECT_FALSE(enabled(hall, CGuildHallLayer::kLevelUpTag));
    EXPECT_FALSE(enabled(hall, CGuildHallLayer::kStaminaTag));
}

TEST_F(HallTest, TheCopperOfferingsPriceReadsInTenThousandsFromOneHundredThousand) {
    // The sign is dropped first, and then the switch comes at 100000: 99999 is written out in full
    // while 100000 becomes 10万. The division drops the remainder, so 259999 reads 25万 and is not
    // rounded up to 26.
    const struct {
        int price;
        const char* shown;
    } cases[] = {{99999, "99999"}, {-99999, "99999"}, {100000, "10万"}, {-250000, "25万"}, {259999, "25万"}};
    joinGuild(1);
    for (const auto& c : cases) {
        // Row 1 is the copper offering. Prices are filled in while the hall is built, so a new
        // hall is made for each price instead of refreshing the old one.
        Tessarine::theAtt.guildContributions[1].value3 = c.price;
        CGuildHallLayer* hall = makeHall();
        ASSERT_NE(nullptr, hall);
        EXPECT_EQ(c.shown, price(hall, 1)) << c.price;
    }
}

TEST_F(HallTest, LevelUpIsOfferedOnceTheExperienceIsThere) {
    // Level 3 needs 400 in the test table.
    const struct {
        uint32_t exp;
        bool offered;
        const char* shown;
    } cases[] = {{0, false, "0/400"}, {399, false, "399/400"}, {400, true, "400/400"}, {950, true, "950/400"}};
    // The pointer is kept because the hall reads this same guild: writing to it and calling
    // UpdateUI is enough to move the labels.
    stl::shared_ptr<Tessarine::QMGuild> guild = joinGuild(3);
    CGuildHallLayer* hall = makeHall();
    ASSERT_NE(nullptr, hall);
    // 399 and 400 sit on either side of the limit, so having exactly the needed experience is
    // enough. Experience beyond it is shown in full, as 950/400, and not cut to the requirement.
    for (const auto& c : cases) {
        guild->Exp = c.exp;
        hall->UpdateUI();
        EXPECT_EQ(c.offered, enabled(hall, CGuildHallLayer::kLevelUpTag)) << c.exp;
        EXPECT_EQ(c.shown, text(info(hall), CGuildHallLayer::kExpTag));
        EXPECT_EQ("3", text(info(hall), CGuildHallLayer::kLevelTag));
    }
    // Drops whatever was sent while the hall was built, so the next check sees only the frame of
    // this press. The loop ended at 950 experience, so the press happens while level-up is on
    // offer.
    takeFrames();
    ASSERT_TRUE(press(hall, "btnOkUp"));
    EXPECT_EQ(Frames{NullFrame(201)}, takeFrames());
}

TEST_F(HallTest, TheNextLevelsRewardsHideAtTheTopLevel) {
    stl::shared_ptr<Tessarine::QMGuild> guild = joinGuild(9);
    CGuildHallLayer* hall = makeHall();
    ASSERT_NE(nullptr, hall);
    // No UpdateUI is called before the checks: showing the hall has to fill the labels by itself.
    hall->setVisible(true);
    EXPECT_EQ("19", text(hall, CGuildHallLayer::kStaminaTodayTag));
    EXPECT_EQ("10000", text(hall, CGuildHallLayer::kGoldTodayTag));
    EXPECT_TRUE(shown(hall, CGuildHallLayer::kNextLevelTag));
    // The next level is 9 + 1 = 10, and its rewards come from that level's row: stamina 20 against
    // today's 19, gold 11000 against today's 10000.
    EXPECT_EQ("宗门达到10级", text(hall, CGuildHallLayer::kNextLevelTag));
    EXPECT_EQ("领取体力：20", text(hall, CGuildHallLayer::kNextStaminaTag));
    EXPECT_EQ("领取元宝：11000", text(hall, CGuildHallLayer::kNextGoldTag));
    // The cast is needed because the alignment belongs to the concrete label class, not to a plain
    // node.
    auto* head = dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(hall, CGuildHallLayer::kNextHeadTag));
    ASSERT_NE(nullptr, head);
    EXPECT_EQ(cocos2d::kCCTextAlignmentLeft, head->getHorizontalAlignment());

    // Level 10 is the last one here, so no row follows it. The three lines must hide instead of
    // keeping the texts of the previous refresh, while today's stamina still moves to 20.
    guild->Lev = 10;
    hall->UpdateUI();
    EXPECT_FALSE(shown(hall, CGuildHallLayer::kNextLevelTag));
    EXPECT_FALSE(shown(hall, CGuildHallLayer::kNextStaminaTag));
    EXPECT_FALSE(shown(hall, CGuildHallLayer::kNextGoldTag));
    EXPECT_EQ("20", text(hall, CGuildHallLayer::kStaminaTodayTag));
}

TEST_F(HallTest, TheLevelsTipAndAnEmptyTipClearsItsHeading) {
    stl::shared_ptr<Tessarine::QMGuild> guild = joinGuild(2);
    CGuildHallLayer* hall = makeHall();
    ASSERT_NE(nullptr, hall);
    hall->UpdateUI();
    EXPECT_EQ("第2级宗门提示", text(info(hall), CGuildHallLayer::kTipTag));
    EXPECT_EQ("宗门提示", text(hall, CGuildHallLayer::kTipHeadingTag));
    // Level 0 has no tip. The level 2 refresh had filled both labels, so this shows that the
    // heading is cleared with the tip and doesn't stay above an empty space.
    guild->Lev = 0;
    hall->UpdateUI();
    EXPECT_EQ("", text(info(hall), CGuildHallLayer::kTipTag));
    EXPECT_EQ("", text(hall, CGuildHallLayer::kTipHeadingTag));
}

TEST_F(HallTest, TodaysStaminaIsTakenOnce) {
    joinGuild(1);
    CGuildHallLayer* hall = makeHall();
    ASSERT_NE(nullptr, hall);
    // 0 means that today's stamina has not been taken yet and 1 that it has. The button and the
    // taken mark always show opposite states.
    setSingle(Tessarine::SVC_GuildStation, 0);
    hall->UpdateUI();
    EXPECT_TRUE(enabled(hall, CGuildHallLayer::kStaminaTag));
    EXPECT_FALSE(shown(hall, CGuildHallLayer::kTakenTag));
    takeFrames();
    ASSERT_TRUE(press(hall, "btnOkGet"));
    EXPECT_EQ(Frames{NullFrame(202)}, takeFrames());

    setSingle(Tessarine::SVC_GuildStation, 1);
    hall->UpdateUI();
    EXPECT_FALSE(enabled(hall, CGuildHallLayer::kStaminaTag));
    EXPECT_TRUE(shown(hall, CGuildHallLayer::kTakenTag));
    // The press still reaches the handler although the button is disabled. The handler therefore
    // has to check the value itself, and the empty frame list shows that it does.
    ASSERT_TRUE(press(hall, "btnOkGet"));
    EXPECT_TRUE(takeFrames().empty()) << "taken today: nothing is asked";
}

TEST_F(HallTest, PrayersStopAtTheVipLimit) {
    // VIP rows give 1, 2 and 3 prayers; a higher rank reads the last row.
    const struct {
        unsigned int vip;
        int used;
        bool open;
        const char* shown;
    } cases[] = {
        {1, 1, true, "VIP1特权次数：1/2次"},  {1, 2, false, "VIP1特权次数：2/2次"},
        {1, 5, false, "VIP1特权次数：2/2次"}, {7, 3, false, "VIP7特权次数：3/3次"},
        {0, 0, true, "VIP0特权次数：0/1次"},
    };
    joinGuild(1);
    CGuildHallLayer* hall = makeHall();
    ASSERT_NE(nullptr, hall);
    for (const auto& c : cases) {
        setSingle(Tessarine::SVC_Vip, c.vip);
        subject->qiFuNum = c.used;
        // The same hall is refreshed for all the cases, and the last one follows closed ones, so
        // the buttons must also open again.
        hall->UpdateUI();
        // The prayer count is shared: once it is used up, all three offerings close together, not
        // just the one that was chosen.
        for (int k = 0; k < CGuildHallLayer::kOfferingCount; ++k)
            EXPECT_EQ(c.open, enabled(offering(hall, k), CGuildHallLayer::kOfferingButtonTag))
                << "vip " << c.vip << " used " << c.used << " offering " << k;
        EXPECT_EQ(c.shown, text(offering(hall, 2), CGuildHallLayer::kPrayerCountTag));
        // The count and the price are separate labels of one offering, so filling in the count
        // must leave the price at 50.
        EXPECT_EQ("50", price(hall, 2));
    }
}

TEST_F(HallTest, PrayingSendsTheChosenOffering) {
    joinGuild(1);
    CGuildHallLayer* hall = makeHall();
    ASSERT_NE(nullptr, hall);
    takeFrames();
    // The digit at the end of the handler name is the offering's index from 0. The same 1 comes
    // back as the chosen offering and as the value in the frame.
    ASSERT_TRUE(press(hall, "btnContribution1"));
    EXPECT_EQ(1, hall->getChosenOffering());
    EXPECT_EQ(Frames{IntFrame(195, 1)}, takeFrames());
}

TEST_F(HallTest, WithTwoOfferingRowsTheThirdButtonDoesNothing) {
    // Shortened before the hall is built, so index 2 has a button but no row behind it. The
    // handler must check the row count before it reads the offering.
    Tessarine::theAtt.guildContributions.resize(2);
    joinGuild(1);
    CGuildHallLayer* hall = makeHall();
    ASSERT_NE(nullptr, hall);
    takeFrames();
    // Earlier toasts are dropped so that the silence checked below belongs to this press: no
    // frame, no toast and no message box.
    clearToasts();
    ASSERT_TRUE(press(hall, "btnContribution2"));
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ("", boxText());
}

TEST_F(HallTest, AClosedHallRefusesThePrayer) {
    // Level 0 stands for a guild whose hall has not been opened. The prayer is turned down on the
    // client with a toast, before anything is sent.
    joinGuild(0);
    CGuildHallLayer* hall = makeHall();
    ASSERT_NE(nullptr, hall);
    takeFrames();
    ASSERT_TRUE(press(hall, "btnContribution0"));
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ(std::vector<std::string>{"你还未开启宗门大厅"}, toasts());
}

TEST_F(HallTest, AHallMissingAPartIsNotMade) {
    joinGuild(1);
    // Each of these parts is required: without any one of them the build returns null instead of a
    // hall that has a hole in it.
    const char* const tags[] = {"t=\"101\"", "t=\"4114\"", "t=\"1001\"", "t=\"102\"", "t=\"1002\""};
    const std::string bundled = std::string(TESSARINE_BUNDLE_DIR) + "/" + CGuildHallLayer::kLayoutPath;
    for (const char* tag : tags) {
        // Every pass starts from the bundled layout, so only one part is missing at a time. The
        // part stays in the file under a tag that the hall doesn't look for.
        const std::string path = editedLayout(bundled, {{tag, "t=\"99999\""}}, "hall_without_part.xml");
        EXPECT_EQ(nullptr, build<CGuildHallLayer>(path)) << "without " << tag;
    }
}

// ---- picture ----

class HallRender : public HallTest {
protected:
    // Turns on offscreen drawing, which the screenshot below needs.
    bool offscreen() const override { return true; }
};

TEST_F(HallRender, AHallOfLevelThree) {
    stl::shared_ptr<Tessarine::QMGuild> guild = joinGuild(3);
    // 420 is above the 400 that level 3 needs, so level-up is on offer. One prayer used out of the
    // two that VIP 1 allows keeps the offering buttons open. All of it is set before the hall is
    // built and shown.
    guild->Exp = 420;
    setSingle(Tessarine::SVC_Vip, 1);
    subject->qiFuNum = 1;
    CGuildHallLayer* hall = makeHall();
    ASSERT_NE(nullptr, hall);
    hall->setVisible(true);
    ASSERT_TRUE(deliverPictures());
    // The frames in between give the hall time to settle and to ask for more pictures. These are
    // delivered by the second call and drawn by the last two frames.
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("HallRender", "level_three"));
    // What the picture is for: a level-3 hall with the experience to rise,
    // its tip, the next level's rewards, and the three offerings.
    EXPECT_EQ("3", text(info(hall), CGuildHallLayer::kLevelTag));
    // The labels are checked after drawing, so the saved picture and these values describe the
    // same state.
    EXPECT_EQ("420/400", text(info(hall), CGuildHallLayer::kExpTag));
    EXPECT_TRUE(enabled(hall, CGuildHallLayer::kLevelUpTag));
    EXPECT_EQ("第3级宗门提示", text(info(hall), CGuildHallLayer::kTipTag));
    EXPECT_EQ("宗门提示", text(hall, CGuildHallLayer::kTipHeadingTag));
    EXPECT_TRUE(shown(hall, CGuildHallLayer::kNextLevelTag));
    EXPECT_EQ("宗门达到4级", text(hall, CGuildHallLayer::kNextLevelTag));
    EXPECT_EQ("增加10点灵气获得10点贡献值", text(offering(hall, 0), 2));
    EXPECT_EQ("增加5点灵气获得5点贡献值", text(offering(hall, 1), 2));
    EXPECT_EQ("增加30点灵气获得30点贡献值", text(offering(hall, 2), 2));
    EXPECT_EQ("25万", price(hall, 1));
}

}  // namespace guildhalllayer_test
