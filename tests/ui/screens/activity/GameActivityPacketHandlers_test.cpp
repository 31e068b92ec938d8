// The game activity reply (329) through the receive dispatch: the subject,
// the built lists, the entry step, the thief hunt and the main buttons.

#include <gtest/gtest.h>

#include "ui/screens/activity/BattleActivityLayer.h"
#include "ui/screens/activity/GameActivityTestSupport.h"

namespace gameactivitypackethandlers_test {

using gameactivity_test_support::GameActivityFixture;

// Sends 329 replies and checks what they change. The second number of a reply is its kind and
// decides how the first is read: for kinds 0 (start), 1 (enter), 2 (finished once), 3 (end) and 5
// (entry bought) it is an activity id, for 6 (hunt opens) it is the hunt state. Kinds 7 (hunt
// over) and 8 (clear) are sent with 0.
class GameActivityReply : public GameActivityFixture {
protected:
    // Both lists built, neither on screen.
    void buildBoth() {
        // These getters build a list that does not exist yet, whereas getGameActivity() and
        // getEveryDayActivityLayer() hand back null then. The assertions leave just this method,
        // so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        daily = mainLayer->getGameEveryDayActivityLayer();
        game = mainLayer->getGameActivityLayer();
        ASSERT_NE(nullptr, daily);
        ASSERT_NE(nullptr, game);
    }
    Daily* daily = nullptr;
    Game* game = nullptr;
};

// Kind 99 matches no kind used elsewhere, so the highlights come from this being the first reply.
// Button 34 is then switched off by hand, and a later start of the practice room must not light it
// again. SetUp resets the first-reply mark, without which the result would depend on the tests run
// before.
TEST_F(GameActivityReply, FirstReplyAloneDecidesTheMainButtonHighlights) {
    // The practice room is open to the hero: one game activity is on.
    reply(0, 99);
    EXPECT_EQ("1", effect(34));
    EXPECT_EQ("1", effect(39));
    // Checked as "not 1" because nothing has written this setting yet, so it need not be "0".
    EXPECT_NE("1", effect(28));
    mainLayer->setMainBtnEffect(static_cast<Tessarine::OpenMainBtnClassify>(34), false);
    reply(4, 0);
    EXPECT_EQ("0", effect(34));
}

TEST_F(GameActivityReply, RepliesBuildNoList) {
    reply(4, 0);
    reply(4, 2);
    // Null here means that the replies reached the subject without creating either list.
    EXPECT_EQ(nullptr, mainLayer->getGameActivity());
    EXPECT_EQ(nullptr, mainLayer->getEveryDayActivityLayer());
    EXPECT_TRUE(games->GetGameActivity(4)->StartActivity);
    EXPECT_EQ(1u, games->GetGameActivity(4)->nNum);
}

// Runs without and with the lists, because a purchase counted by the subject and again by a list
// would give 2. The limit shown is the daily 5 plus 1 bought, hence "0/6"; the used count stays 0.
TEST_F(GameActivityReply, BoughtEntryCountsExactlyOnce) {
    for (bool built : {false, true}) {
        SCOPED_TRACE(built);
        // The subject is shared by both passes, so the purchase of the first has to go before the
        // second expects 1 again.
        games->ClearGameActivityData();
        if (built) ASSERT_NO_FATAL_FAILURE(buildBoth());
        reply(4, 5);
        EXPECT_EQ(1u, games->GetGameActivity(4)->nGoldAddNum);
        if (built) EXPECT_EQ("0/6", part(game, 4, List::kCountTag));
    }
}

TEST_F(GameActivityReply, StartFinishEndAndClearReachSubjectAndLists) {
    ASSERT_NO_FATAL_FAILURE(buildBoth());
    reply(4, 0);
    EXPECT_TRUE(games->GetGameActivity(4)->StartActivity);
    EXPECT_TRUE(enabled(game, 4));
    reply(4, 2);
    EXPECT_EQ(1u, games->GetGameActivity(4)->nNum);
    EXPECT_EQ("1/5", part(game, 4, List::kCountTag));
    reply(4, 3);
    EXPECT_FALSE(games->GetGameActivity(4)->StartActivity);
    EXPECT_FALSE(enabled(game, 4));
    // The ended activity keeps its place at the top; it is disabled, not sorted again.
    EXPECT_EQ(0, game->GetIndexForTag(4));
    reply(0, 8);
    EXPECT_EQ(0u, games->GetGameActivity(4)->nNum);
}

TEST_F(GameActivityReply, EndOfAnUnknownActivityLeavesEverythingAsItWas) {
    ASSERT_NO_FATAL_FAILURE(buildBoth());
    // Gives a wrongly applied end something to clear: activity 4 must still be running after the
    // reply for 99.
    games->ActivityStart(4);
    const std::vector<int> dailyRows = daily->RowIds(), gameRows = game->RowIds();
    reply(99, 3);
    EXPECT_TRUE(games->GetGameActivity(4)->StartActivity);
    EXPECT_EQ(nullptr, games->GetGameActivity(99));
    EXPECT_EQ(dailyRows, daily->RowIds());
    EXPECT_EQ(gameRows, game->RowIds());
}

// Starting moves the boss from index 1, behind the thief hunt, to 0, and just for status 1. Status
// 4 does not count as running here, although UpdateUI enables the row for it.
TEST_F(GameActivityReply, WorldBossStartMovesItsRowUpOnlyWhileRunning) {
    const struct {
        int status;
        int position;
        bool enabled;
    } cases[] = {{1, 0, true}, {2, 1, false}, {4, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        boss->status = c.status;
        // The subject outlives the lists. Without this, the start made in the status 1 case would
        // carry over into the list built for the next case.
        games->ActivityEnd(1);
        Daily* fresh =
            Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Daily>(Daily::kLayoutPath, mainScene);
        ASSERT_NE(nullptr, fresh);
        ASSERT_EQ(1, fresh->GetIndexForTag(1));
        ASSERT_TRUE(fresh->ActivityStart(1));
        EXPECT_EQ(c.position, fresh->GetIndexForTag(1));
        EXPECT_EQ(c.enabled, enabled(fresh, 1));
        EXPECT_EQ(c.enabled, games->GetGameActivity(1)->StartActivity);
        // The moved row shows the activity, not the template.
        if (c.position == 0) EXPECT_EQ("说明1", part(fresh, 1, List::kDescTag));
        // Still six rows: the boss row was moved, not added a second time.
        EXPECT_EQ(6u, fresh->RowIds().size());
        fresh->removeFromParentAndCleanup(true);
    }
}

// Entering belongs to the reply and not to a list, so two built lists must not double it. The
// answer for the thief hunt is one 366 packet with two zeros; the answer for the practice room is
// one walk to its NPC, with the battle screen set to activity 4. The daily list, open in the
// second pass, has to close.
TEST_F(GameActivityReply, EntryRunsOncePerReplyWhateverListsAreBuilt) {
    Tessarine::NetPacket_IntInt transmit(366);
    transmit.n1 = 0;
    transmit.n2 = 0;
    const std::vector<unsigned char> transmitFrame = test_support::PacketFrame(transmit);
    for (bool built : {false, true}) {
        SCOPED_TRACE(built);
        if (built) {
            ASSERT_NO_FATAL_FAILURE(buildBoth());
            openDaily();
            ASSERT_TRUE(stacked(daily));
        }
        // Both records are emptied for each pass, as the counts below are meant per pass.
        hooks.walks.clear();
        takeFrames();
        reply(6, 1);
        EXPECT_EQ(1u, count(takeFrames(), transmitFrame));
        reply(4, 1);
        ASSERT_EQ(1u, hooks.walks.size());
        const _GUID npc = PropertyGridEditor::PropertyConvert<_GUID, kdx_singlebyte::XString>::FromString(
            gameactivity_test_support::kPracticeNpc);
        EXPECT_TRUE(hooks.walks[0].target == npc);
        Tessarine::CBattleActivityLayer* battle = mainLayer->getBattleActivityLayer();
        ASSERT_NE(nullptr, battle);
        EXPECT_EQ(4u, battle->getActivityIndex());
        if (built) EXPECT_FALSE(stacked(daily));
    }
    // The tower opens once; an unknown id does nothing.
    reply(7, 1);
    EXPECT_TRUE(stacked(mainLayer->getBuiltTimePrisionLayer()));
    // Measured with the tower already open, so an unchanged depth shows that the unknown id
    // neither opens nor closes a dialog.
    const size_t depth = mainLayer->getUIStack().size();
    reply(99, 1);
    EXPECT_EQ(depth, mainLayer->getUIStack().size());
}

TEST_F(GameActivityReply, ThiefHuntOpensAndEnds) {
    ASSERT_NO_FATAL_FAILURE(buildBoth());
    reply(1, 6);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ("抓贼活动已经开启", said.back());
    EXPECT_EQ(1, hunt->state);
    EXPECT_EQ("1", effect(28));
    EXPECT_EQ("1", effect(39));
    EXPECT_TRUE(enabled(daily, 6));
    EXPECT_TRUE(partShown(daily, 6, List::kHighlightTag));

    // Nothing else to do: the highlights go.
    boss->status = 2;
    fixTime->StartFixTimeActivity(0, 0);
    reply(0, 7);
    EXPECT_EQ("本次抓捕逃犯活动结束，谢谢大家对光阴空间做出的贡献", said.back());
    EXPECT_EQ(0, hunt->state);
    EXPECT_EQ("0", effect(28));
    EXPECT_EQ("0", effect(39));
    EXPECT_FALSE(enabled(daily, 6));
}

TEST_F(GameActivityReply, ThiefHuntOverKeepsHighlightsWhileStaminaRuns) {
    // Here the 4 is a hunt state, not the practice room; it lights the button just as state 1
    // does.
    reply(4, 6);
    ASSERT_EQ("1", effect(28));
    fixTime->StartFixTimeActivity(1, 1);
    reply(0, 7);
    EXPECT_EQ("1", effect(28));
    // A hunt state other than 1 or 4 lights nothing.
    mainLayer->setMainBtnEffect(static_cast<Tessarine::OpenMainBtnClassify>(28), false);
    reply(2, 6);
    EXPECT_EQ("0", effect(28));
    EXPECT_EQ(2, hunt->state);
}

}  // namespace gameactivitypackethandlers_test
