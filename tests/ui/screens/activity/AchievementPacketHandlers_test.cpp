// The achievement answers as frames through the receive dispatch: one type's
// progress (340), the whole map (341), the claim answer (342) with its
// toasts, the row kept at 100 % and the marks recomputed, an answer without
// a page, and packets without a subject.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "net/NetDispatch.h"
#include "net/packets/StorePackets.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/screens/activity/AchievementPacketHandlers.h"
#include "ui/screens/activity/AchievementTestSupport.h"

namespace achievementpackethandlers_test {

using namespace achievement_test_support;
using Tessarine::AchievementPreviewUnit;
// Builds packets by hand, pushes them through the game's receive dispatch and reads the result
// back from the hero's achievement subject, the toasts, the page's rows and the hint marks. The
// fixture registers the handlers after the base has built its layers and takes them out again
// before the base goes down. Tests seed the subject with setProgress before open(), so the page is
// built from known progress, and then let an answer change it. The stage lists pair an achievement
// type with a stage index counted from 0, in grid order.
typedef std::vector<std::pair<int, int>> Stages;

// The flags are the complete mask after the claim, with bit n standing for stage n, so a test
// passes the old bits along with the new one.
Tessarine::NetPacket_AchievementAwardGift Answer(int type, int index, int result, uint64_t flags) {
    Tessarine::NetPacket_AchievementAwardGift packet(342);
    packet.achievementType = type;
    packet.awardIndex = index;
    packet.result = result;
    packet.giftFlags = flags;
    return packet;
}

// Every answer arrives as a frame through the real receive dispatch.
class AchievementPackets : public AchievementFixture {
protected:
    // A failed ASSERT in the base only leaves the base's own SetUp, so the check stops
    // registration on a half-built fixture.
    void SetUp() override {
        AchievementFixture::SetUp();
        if (HasFatalFailure()) return;
        Tessarine::RegisterAchievementPacketHandlers();
    }
    void TearDown() override {
        // The handler table is reached through a static call and outlives the fixture, so the ids
        // are cleared before the layers and hero they work on are torn down.
        for (unsigned short id : {339, 340, 341, 342, 343}) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        AchievementFixture::TearDown();
    }
    void receive(Tessarine::NetPacket& packet) { test_support::ReceiveGamePacket(*app, packet); }
};

TEST_F(AchievementPackets, ProgressOfOneTypeAndTheWholeMap) {
    Tessarine::NetPacket_AchievementUpdate update(340);
    update.oldState.achievementType = 1;
    update.oldState.progressValue = 3;
    update.newState.achievementType = 1;
    update.newState.secondValue = 77;
    update.newState.progressValue = 12;
    receive(update);
    // The value comes from newState, not from the 3 in oldState. Going from 3 to 12 passes the
    // first target of type 1, which is 10 with the next at 20, so one new achievement is counted.
    EXPECT_EQ(12, subject->GetAchievementProgress(1).nParameter);
    // The stage reached waits for the popup.
    EXPECT_EQ(1u, subject->GetNewAchievementCount());

    Tessarine::NetPacket_AchievementProgress all(341);
    all.progress[2].achievementType = 2;
    all.progress[2].progressValue = 5;
    all.progress[2].secondValue = 9;
    all.progress[2].giftFlags = 0x1;
    all.progress[5].achievementType = 5;
    all.progress[5].progressValue = 3;
    receive(all);
    const Tessarine::QMAchievementSubject::ProgressMap map = subject->GetProgressData();
    // The packet replaces the map instead of merging into it: type 1 from the update above is
    // gone, and the slots left unfilled add no entries.
    ASSERT_EQ(2u, map.size());
    EXPECT_EQ(2, map.at(2).Type);
    EXPECT_EQ(5, map.at(2).nParameter);
    EXPECT_EQ(9, map.at(2).bParameter);
    EXPECT_EQ(0x1u, map.at(2).giftFlags);
    EXPECT_EQ(3, map.at(5).nParameter);

    // 339 and 343 change nothing.
    Tessarine::NetPacket_Achievement data(339);
    receive(data);
    Tessarine::NetPacket_NotifyPointMainScenne notice(343);
    receive(notice);
    EXPECT_EQ(2u, subject->GetProgressData().size());
}

TEST_F(AchievementPackets, ClaimingTheLastStageKeepsItsRowAtFullAndClearsTheMarks) {
    // Type 3 has targets 1 and 2. A value of 2 reaches both and mask 0x1 marks only stage 0 as
    // taken, which leaves stage 1 to claim.
    setProgress(3, 2, 0x1);  // type 3: stage 1 open
    ASSERT_NE(nullptr, open());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. Types 2 and 1 have no progress and so stand at stage 0.
    ASSERT_EQ((Stages{{2, 0}, {1, 0}, {3, 1}}), rowStages());
    EXPECT_TRUE(mainHint());
    EXPECT_TRUE(marks()[0]);
    Tessarine::NetPacket_AchievementAwardGift answer = Answer(3, 1, 0, 0x3);
    receive(answer);
    EXPECT_EQ(0x3u, subject->GetAchievementProgress(3).giftFlags);
    EXPECT_EQ("", lastToast());
    // With mask 0x3 nothing is left to claim, yet the row stays on its last stage after the claim
    // instead of dropping off the page.
    ASSERT_EQ((Stages{{2, 0}, {1, 0}, {3, 1}}), rowStages());
    AchievementPreviewUnit* row = rows()[2];
    EXPECT_EQ("100%", text(row, AchievementPreviewUnit::kPercentTag));
    EXPECT_FALSE(row->claimable);
    Tessarine::CMenuTTFLabel* button = dynamic_cast<Tessarine::CMenuTTFLabel*>(
        Tessarine::NodeUtil::getDeepChildByTag(row, AchievementPreviewUnit::kAwardTag));
    ASSERT_NE(nullptr, button);
    EXPECT_FALSE(button->isEnabled());
    // Type 3 held the only open gift, so both the main hint and the mark of group button 0 must go
    // out.
    EXPECT_FALSE(mainHint());
    EXPECT_FALSE(marks()[0]);
}

TEST_F(AchievementPackets, RefusalsToastAndStillStoreTheFlags) {
    struct Case {
        int result;
        const char* toast;
    };
    // Result 7 has no text of its own and must stay silent.
    const Case cases[] = {
        {1, "无效的成就ID！"}, {2, "成就奖励已经领取过！"}, {3, "成就未完成！"}, {-1, "无效的成就！"}, {7, ""},
    };
    // 25 reaches the targets 10 and 20 of type 1 but not 30, so two gifts are open at the start.
    setProgress(1, 25, 0x0);
    ASSERT_NE(nullptr, open());
    ASSERT_EQ((Stages{{2, 0}, {1, 0}, {3, 0}}), rowStages());
    uint64_t flags = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // Without this the toast of the case before would still be the last one, and the silent
        // result could not be told apart.
        clearToasts();
        flags = flags * 2 + 1;  // 0x1, then 0x3: stage 1 reached and taken too
        // The mask runs 0x1, 0x3 and then stays at 0x3, because stage 2 is not reached and its bit
        // must not be set.
        if (flags > 0x3) flags = 0x3;
        Tessarine::NetPacket_AchievementAwardGift answer = Answer(1, 0, c.result, flags);
        receive(answer);
        EXPECT_EQ(c.toast, lastToast());
        EXPECT_EQ(flags, subject->GetAchievementProgress(1).giftFlags);
    }
    // The row of type 1 moved on to the stage at work: 25 of 30.
    EXPECT_EQ((Stages{{2, 0}, {1, 2}, {3, 0}}), rowStages());
    // 25 * 100 / 30 is 83.3, shown without its fraction.
    EXPECT_EQ("83%", text(rows()[1], AchievementPreviewUnit::kPercentTag));
}

TEST_F(AchievementPackets, AnAnswerWithoutAPageOnlyRecomputesTheMarks) {
    setProgress(1, 10, 0x0);
    setProgress(5, 3, 0x0);
    // The screen is built hidden by the answer, without buttons or page.
    Tessarine::NetPacket_AchievementAwardGift answer = Answer(1, 0, 0, 0x1);
    receive(answer);
    Tessarine::CAchievementsLayer* built = mainLayer->getAchievementsLayer();
    ASSERT_NE(nullptr, built);
    EXPECT_FALSE(built->isVisible());
    EXPECT_EQ(nullptr, built->GetAchievementUnitLayer());
    // Type 5 still has a gift: the main hint stays on.
    EXPECT_TRUE(mainHint());
    // This takes the gift of type 5, the last one open, so now the main hint has to go out.
    answer = Answer(5, 0, 0, 0x1);
    receive(answer);
    EXPECT_FALSE(mainHint());
}

TEST_F(AchievementPackets, WithoutASubjectNothingHappens) {
    // Only the hero lets go of the subject. The fixture's own pointer keeps it alive, so the end
    // of the test can check that nothing was written to it.
    hero->achievementSubject.reset();
    // Result 2 raises a toast when a subject is there, so the empty toast below shows that the
    // handler stopped before reaching it.
    Tessarine::NetPacket_AchievementAwardGift answer = Answer(1, 0, 2, 0x1);
    receive(answer);
    EXPECT_EQ("", lastToast());
    Tessarine::NetPacket_AchievementUpdate update(340);
    update.newState.achievementType = 1;
    update.newState.progressValue = 10;
    receive(update);
    Tessarine::NetPacket_AchievementProgress all(341);
    all.progress[1].achievementType = 1;
    receive(all);
    EXPECT_TRUE(subject->GetProgressData().empty());
}

}  // namespace achievementpackethandlers_test
