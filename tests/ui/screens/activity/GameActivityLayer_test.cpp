// The game activity list: its rows, their refresh, the buttons, the sign
// that scrolls, and the operations the activity packets call.

#include <gtest/gtest.h>

#include "ui/screens/activity/GameActivityTestSupport.h"
#include "ui/screens/activity/LevelUpGiftLayer.h"

namespace gameactivitylayer_test {

using gameactivity_test_support::GameActivityFixture;

class GameActivityList : public GameActivityFixture {};

// The order is fixed while a list is being built, so the level is set first and each case gets a
// new list. At 30 the practice room (level 1) is running and the spirit island (level 50) is not,
// which puts 4 before 3. At 60 both levels are met and 3 stays ahead of 4, the same order as with
// nothing running.
TEST_F(GameActivityList, RowsOfClassZeroRunningFirstWithoutTheAdvancedRoom) {
    const struct {
        int level;
        std::vector<int> rows;
    } cases[] = {
        // The practice room is open to the hero; the spirit island needs 50.
        {30, {4, 3, 7, 13}},
        // A level-0 hero marks no battle activity running.
        {0, {3, 4, 7, 13}},
        // "高级练功房" (14) never gets a row, even open.
        {60, {3, 4, 7, 13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        setLevel(c.level);
        Game* game = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Game>(Game::kLayoutPath, mainScene);
        ASSERT_NE(nullptr, game);
        EXPECT_EQ(c.rows, game->RowIds());
        // Takes the list out of the scene so that the next case does not add a second one beside
        // it.
        game->removeFromParentAndCleanup(true);
    }
}

TEST_F(GameActivityList, ShowingRebuildsAndFillsTheRows) {
    Game* game = openGame();
    ASSERT_NE(nullptr, game);
    ASSERT_TRUE(stacked(game));
    EXPECT_EQ("说明4", part(game, 4, List::kDescTag));
    // Used entries over the daily limit: row 4 allows 5 a day. Row 7 has a limit of 0, so its
    // count stays hidden.
    EXPECT_EQ("0/5", part(game, 4, List::kCountTag));
    EXPECT_TRUE(partShown(game, 4, List::kCountTag));
    EXPECT_FALSE(partShown(game, 7, List::kCountTag));
    EXPECT_EQ("全天开放", part(game, 4, List::kTime1Tag));
    EXPECT_TRUE(partShown(game, 4, List::kAddNumTag));
    EXPECT_FALSE(partShown(game, 3, List::kAddNumTag));
    // Level too low: red and disabled.
    EXPECT_EQ("50级开启", part(game, 3, List::kLevelTag));
    EXPECT_EQ("255,0,0", colour(game, 3, List::kLevelTag));
    EXPECT_FALSE(enabled(game, 3));
    EXPECT_EQ("0,0,0", colour(game, 4, List::kLevelTag));
    EXPECT_TRUE(enabled(game, 4));

    // Shown again, the list follows the hero's new level.
    game->btnCloseCallback(nullptr);
    // The level changes while the list is closed. The first pointer stays in use afterwards,
    // because closing keeps the layer and reopening shows the same one with its rows built anew:
    // 4, 3 becomes 3, 4.
    setLevel(0);
    openGame();
    EXPECT_EQ((std::vector<int>{3, 4, 7, 13}), game->RowIds());
}

TEST_F(GameActivityList, BuyingAnEntryNeverEnters) {
    Game* game = openGame();
    ASSERT_NE(nullptr, game);
    // Opening the list may have sent something; dropping it lets the whole vector be compared
    // below, which also proves that one press sends one frame.
    takeFrames();
    game->btnEnterActivity(4, Tessarine::GameActivityCtl::kAddNumCode);
    // The numbers after the packet id are the activity and the kind of request: 4 buys an entry, 1
    // asks to enter.
    EXPECT_EQ(std::vector<std::vector<unsigned char>>{test_support::IntIntPacketFrame(329, 4, 4)}, takeFrames());
    EXPECT_TRUE(hooks.walks.empty());
    game->btnEnterActivity(4, Tessarine::GameActivityCtl::kEnterCode);
    EXPECT_EQ(std::vector<std::vector<unsigned char>>{test_support::IntIntPacketFrame(329, 4, 1)}, takeFrames());
}

TEST_F(GameActivityList, TowerAndLevelGiftsOpenTheirDialogs) {
    Game* game = openGame();
    ASSERT_NE(nullptr, game);
    takeFrames();
    game->btnEnterActivity(7, Tessarine::GameActivityCtl::kEnterCode);
    EXPECT_TRUE(stacked(mainLayer->getBuiltTimePrisionLayer()));
    game->btnEnterActivity(13, Tessarine::GameActivityCtl::kEnterCode);
    cocos2d::CCNode* gifts = mainLayer->getLevelUpGiftLayer();
    EXPECT_TRUE(gifts && stacked(gifts));
    // Covers both presses: unlike the practice room, these two rows open their dialogs without
    // asking the server.
    EXPECT_TRUE(takeFrames().empty());
}

// Rows lie in pairs 100 units high: 4 and 3 in the first, 7 and 13 in the second. The offset for
// the top is view height minus grid height, and moving down one pair adds 100. With a view of 300
// and a grid of 400, say, the first pair gives -100 and the second 0. The cases share one list, so
// the unknown name at the end also shows that the list goes back to the top from the second pair.
TEST_F(GameActivityList, SignScrollsToTheRowPairOfTheLastMatch) {
    Game* game = openGame();
    ASSERT_NE(nullptr, game);
    // Rows 4, 3, 7, 13: the tower is one of the last two rows.
    const struct {
        const char* name;
        int signedRow;
        float rows;
    } cases[] = {{"练功房", 4, 0.0f}, {"光阴狱", 7, 100.0f}, {"升级礼包", 13, 100.0f}, {"无此活动", 0, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tessarine::AppDelegate::getSceneHooks()->setGameActivitySign(mainLayer, c.name);
        // A signedRow of 0 stands for a name without a row, where just the offset is checked.
        if (c.signedRow != 0) EXPECT_TRUE(partShown(game, c.signedRow, Tessarine::GameActivityCtl::kSignTag));
        const float expected =
            c.rows + game->getBuiltContentSize().height - game->getGrid()->getContentSize().height;
        EXPECT_FLOAT_EQ(expected, game->getScroll()->getContentOffset().y);
    }
    EXPECT_FALSE(partShown(game, 3, Tessarine::GameActivityCtl::kSignTag));
}

TEST_F(GameActivityList, EndingDisablesTheRowWithoutRemovingIt) {
    Game* game = openGame();
    ASSERT_NE(nullptr, game);
    // Starts the activity in the subject first, so that the cleared flag below is a real change.
    // It shows that ending through the list reaches the subject's record as well as the button.
    games->ActivityStart(4);
    ASSERT_TRUE(game->ActivityEnd(4));
    EXPECT_EQ((std::vector<int>{4, 3, 7, 13}), game->RowIds());
    EXPECT_FALSE(enabled(game, 4));
    EXPECT_FALSE(games->GetGameActivity(4)->StartActivity);
    // Nothing to end without a row.
    EXPECT_FALSE(game->ActivityEnd(99));
}

TEST_F(GameActivityList, OperationsWithoutARowDoNothing) {
    Game* game = openGame();
    ASSERT_NE(nullptr, game);
    EXPECT_EQ(-1, game->GetIndexForTag(99));
    // The index is the position in the current order, not in the table: 4 is running and takes 0,
    // so 3 is at 1.
    EXPECT_EQ(1, game->GetIndexForTag(3));
    EXPECT_FALSE(game->ActivityStart(99));
    EXPECT_FALSE(game->ActivityFinish(99));
    EXPECT_FALSE(game->SynGameActivityNum(99));
    EXPECT_FALSE(game->InsertGameActivity(99));
    // Activity 1 does exist in the table, but its class puts it in the daily list, so it has no
    // row here.
    EXPECT_FALSE(game->UpdateUI(1));
}

TEST_F(GameActivityList, HidingTurnsTheMainButtonEffectOff) {
    // Switched on beforehand, so the "0" at the end can come from closing the list.
    mainLayer->setMainBtnEffect(static_cast<Tessarine::OpenMainBtnClassify>(Game::kMainButton), true);
    Game* game = openGame();
    ASSERT_NE(nullptr, game);
    game->btnCloseCallback(nullptr);
    EXPECT_EQ("0", effect(Game::kMainButton));
}

TEST_F(GameActivityList, NoListWithoutTheActivitySubject) {
    // Clears just the hero's direct pointer. The fixture's games still holds the subject, so it is
    // this field that both lists depend on when they are created.
    hero->gameActivity.reset();
    EXPECT_EQ(nullptr, Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Game>(Game::kLayoutPath, mainScene));
    EXPECT_EQ(nullptr,
              Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Daily>(Daily::kLayoutPath, mainScene));
}

}  // namespace gameactivitylayer_test
