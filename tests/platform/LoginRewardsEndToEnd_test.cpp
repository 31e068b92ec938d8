// The login rewards and the activity lists as a player meets them: the real
// shell offscreen against the devserver and the update service, touches
// pushed into the window. The login screen shows the operation notice the
// update service named, and it is closed; in the town the sign-in screen
// comes up over the seven-day dialog: a card and a series prize are taken,
// then today's seven-day gift. The daily activities take the monthly card's
// gold and a cumulative login gift; the game activities enter the tower and
// buy one more entry of the training room; the redeem NPC takes a code. Each
// step is saved under build/screenshots/LoginRewardsEndToEnd/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/InputView.h"
#include "platform/ShellRunSupport.h"
#include "subject/QMGameActivity.h"
#include "subject/QMLoginReward.h"
#include "subject/QMLoginSevenDay.h"
#include "subject/QMMonthlyCardSubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/PopulaceAttribute.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/activity/GameActivityLayer.h"
#include "ui/screens/activity/GameActivityPacketHandlers.h"
#include "ui/screens/activity/GameEveryDayActivityLayer.h"
#include "ui/screens/activity/LandRewardLayer.h"
#include "ui/screens/activity/LoginSevenDayActivityLayer.h"
#include "ui/screens/activity/RedeemCodeLayer.h"
#include "ui/screens/activity/TimePrisionLayer.h"
#include "ui/screens/activity/TotalLoginAwardLayer.h"
#include "ui/screens/entry/ActivityOperationLayer.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "unit/QMHeroUnit.h"

namespace loginrewardsendtoend_test {

using Tessarine::CGameActivityLayer;
using Tessarine::CGameEveryDayActivityLayer;
using Tessarine::CLandRewardLayer;
using Tessarine::CLoginSevenDayActivityLayer;
using Tessarine::CTotalLoginAwardLayer;
using Tessarine::GameActivityCtl;
using Tessarine::RedeemCodeLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// Serves as the key into the town's m_Populaces, to wait until the NPC stands there, and as the
// unit TalkTo goes to for its dialog, so the sample world must hold a unit under this number.
constexpr unsigned kRedeemUnit = 111;
// Both button numbers are function classifies handed to FuncButton through OpenFromHud, not node
// tags.
constexpr int kDailyActivityButton = 28;
constexpr int kGameActivityButton = 34;
// Counterpart rows of the sample world.
constexpr int kTrainingRoom = 3;
// Row compares these ids with the tags of the list's grid units, so each must equal the id of its
// row in the sample world's activity table.
constexpr int kTower = 7;
constexpr int kMonthlyCard = 8;
constexpr int kCumulativeLogin = 9;

// Holds the lookups that the single long test shares. They return null or false when nothing
// matches, so the test can nest them and assert on the outcome.
class LoginRewardsEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartFolder("loginrewards_e2e"));
        loginPopups = true;
        // As on a fresh start of the program: earlier runs in this process
        // have seen the login screen and the town.
        Tessarine::g_bEnterSecond = false;
        // The check that the seven-day dialog lies beneath the sign-in screen depends on this flag
        // being clear; it is static, so a town opened by an earlier test would otherwise leave it
        // set.
        Tessarine::MainGameScene::s_bSevenLoginShown = false;
        Tessarine::ResetGameActivityFirstReply();
    }
    // The fixture's members outlive TearDown, so the hero is let go here first; otherwise this
    // reference would keep it alive while the shell is taken down.
    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("LoginRewardsEndToEnd", step); }
    // Passing null through lets one lookup feed the next, as with a name tag inside a card that is
    // itself found by tag.
    cocos2d::CCNode* Part(cocos2d::CCNode* node, int tag) { return node ? NodeUtil::getDeepChildByTag(node, tag) : nullptr; }
    // False also stands for a null node or one that is no menu item, so a true result proves that
    // the item exists as well.
    bool Enabled(cocos2d::CCNode* node) {
        cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(node);
        return item && item->isEnabled();
    }
    // The take button of one seven-day cell.
    cocos2d::CCMenuItem* DayButton(CLoginSevenDayActivityLayer* seven, int day) {
        std::vector<cocos2d::CCMenuItem*> items;
        FindAll(seven, items);
        // An item must match by selector and by tag. Day 0 is looked up as kButtonBaseTag + 0 and
        // day 1 as kButtonBaseTag + 1; the selector rules out items with the same tag but another
        // purpose.
        for (cocos2d::CCMenuItem* item : items)
            if (item->getSelector() == menu_selector(CLoginSevenDayActivityLayer::btnCallback) &&
                item->getTag() == CLoginSevenDayActivityLayer::kButtonBaseTag + day)
                return item;
        return nullptr;
    }
    // The row of one activity in a list screen.
    static cocos2d::CCNode* Row(Tessarine::GameActivityListLayer* list, int id) {
        // Empty slots in the grid are skipped before their tag is read. The list itself must not
        // be null, which is why callers assert the screen pointer first.
        for (cocos2d::CCNode* unit : list->getGrid()->getUnits())
            if (unit && unit->getTag() == id) return unit;
        return nullptr;
    }
    // Finds the function button, unfolds the HUD so that it can be reached, taps it and polls
    // until a T is on top of the UI stack and shown. Fatal gtest assertions need a void function,
    // so failures here are recorded with EXPECT and the caller asserts the returned pointer.
    template <typename T>
    T* OpenFromHud(int classify) {
        Tessarine::CMainGameLayer* hud = Hud();
        Tessarine::MainFuncBtn* button = FuncButton(hud, classify);
        EXPECT_NE(nullptr, button) << "function " << classify;
        if (!button) return nullptr;
        Unfold(hud, button);
        EXPECT_TRUE(Tap(button));
        T* screen = nullptr;
        // Each poll assigns screen anew, so the pointer returned is the one from the last poll. On
        // a timeout the message names the dynamic type of the top node; the empty check comes
        // first because back() needs an element.
        EXPECT_TRUE(RunUntil([&] { return Shown(screen = Topmost<T>()); }, 300))
            << "stack " << hud->getUIStack().size() << " top "
            << (hud->getUIStack().empty() ? "none" : typeid(*hud->getUIStack().back().node).name());
        return screen;
    }
    // Waits until the stack has really emptied, so the next section starts from the bare town. Its
    // ASSERT leaves just this function, hence the ASSERT_NO_FATAL_FAILURE around the calls.
    void CloseAll() {
        Tessarine::CMainGameLayer* hud = Hud();
        hud->closeAllUI();
        ASSERT_TRUE(RunUntil([&] { return hud->getUIStack().empty(); }, 120));
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

// The sections build on one another within a single session, and Sent and Got count from its
// start: the second 239 request is therefore expected as 2, not as a fresh 1.
TEST_F(LoginRewardsEndToEnd, NoticeSignInSevenDayActivityListsAndARedeemCode) {
    // Level 30 opens both activity buttons; gold buys an entry.
    ASSERT_NO_FATAL_FAILURE(Launch(SampleWorldWith(
        {{"hero.xml", {{"currency1=\"300\"", "currency1=\"2000\""}, {" level=\"20\"", " level=\"30\""}}}})));

    // ---- the login screen's notice, from the update service's file ----
    ASSERT_TRUE(RunUntil([&] {
        return dynamic_cast<Tessarine::LoginScene*>(Running()) && !app->getServerName().IsEmpty();
    })) << Transcript();
    Tessarine::CLoginLayer* login = First<Tessarine::CLoginLayer>(Running());
    ASSERT_NE(nullptr, login);
    Tessarine::CActivityOperationLayer* notice = login->getActivityLayer();
    ASSERT_NE(nullptr, notice);
    // The layout name shows which file the login screen uses; the access log below shows that it
    // was requested from the update service.
    EXPECT_NE(std::string::npos, std::string(login->getActivityLayout().c_str()).find("activity_operation_1.xml"));
    EXPECT_NE(std::string::npos, updateService->accessLog().find("GET /ov_ios/activity_operation_1.xml"));
    ASSERT_TRUE(RunUntil([&] { return Shown(notice); }, 400)) << "shown 2.82 s after entering";
    RunFrames(20);
    Shot("01_login_notice");
    ASSERT_TRUE(Tap(FindItem(notice, menu_selector(Tessarine::CActivityOperationLayer::btnCloseCallBack))));
    ASSERT_TRUE(RunUntil([&] { return !Shown(notice); }, 60));
    Shot("02_notice_closed");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Running(), Tessarine::CLoginLayer::kTagEnter)));
    // count comes before the index because operator[] on a map would insert an empty entry for a
    // missing key, and the call to GetActionShape would then go through a null pointer.
    ASSERT_TRUE(RunUntil([&] {
        Tessarine::MainGameScene* town = Town();
        return town && town->getWorldScene() && town->getWorldScene()->m_Populaces.count(kRedeemUnit) &&
               town->getWorldScene()->m_Populaces[kRedeemUnit]->GetActionShape();
    })) << Transcript();
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());

    // ---- the sign-in screen (239) over the seven-day dialog ----
    CLandRewardLayer* signIn = nullptr;
    // The packet count is tested first, so signIn is not assigned before the server's 239 has
    // arrived.
    ASSERT_TRUE(RunUntil([&] { return Got(239) == 1 && Shown(signIn = Topmost<CLandRewardLayer>()); }, 600))
        << Transcript();
    ASSERT_TRUE(hero->loginReward && hero->loginSevenDay);
    // Used again for the tower step further down, which holds because the test stays in this same
    // town.
    Tessarine::CMainGameLayer* hud = Hud();
    // Guards the index below: the size is unsigned, so with one entry 1 - 2 would wrap to a huge
    // number instead of going negative.
    ASSERT_GE(hud->getUIStack().size(), 2u);
    EXPECT_NE(nullptr, dynamic_cast<CLoginSevenDayActivityLayer*>(hud->getUIStack()[hud->getUIStack().size() - 2].node))
        << "the seven-day dialog opened on entering";
    RunFrames(90);  // the buttons fade in after a second
    Shot("03_sign_in");
    // Tags run on from the first card, so offset 1 is the second card.
    cocos2d::CCNode* card = Part(signIn, CLandRewardLayer::kFirstDayCardTag + 1);
    EXPECT_FALSE(Shown(Part(card, CLandRewardLayer::kDayNameTag))) << "face down while a sign-in is left";
    ASSERT_TRUE(Tap(FindItem(card, menu_selector(CLandRewardLayer::btnscard))));
    ASSERT_TRUE(RunUntil([&] { return Sent(239) == 1 && Got(320) == 1 && hero->loginReward->RewardNum == 0; }, 300))
        << Transcript();
    EXPECT_EQ(1u, hero->loginReward->DaynIndex);
    // The two-day prize: open since the week has two days.
    cocos2d::CCNode* series = Part(signIn, CLandRewardLayer::kFirstSeriesCardTag);
    cocos2d::CCMenuItem* take = FindItem(series, menu_selector(CLandRewardLayer::GetRewardBtn));
    ASSERT_TRUE(Enabled(take));
    ASSERT_TRUE(Tap(take));
    // The card and the series prize go out under the same request id, so the count alone cannot
    // tell them apart; bit 0 of flg marks the first series prize as taken.
    ASSERT_TRUE(RunUntil([&] { return Sent(239) == 2 && (hero->loginReward->flg & 1u) != 0; }, 300)) << Transcript();
    RunFrames(20);
    Shot("04_sign_in_taken");
    ASSERT_TRUE(Tap(FindItem(signIn, menu_selector(CLandRewardLayer::btnCloseCallback))));
    ASSERT_TRUE(RunUntil([&] { return Topmost<CLandRewardLayer>() == nullptr; }, 120));

    // ---- the seven-day dialog: today's gift ----
    CLoginSevenDayActivityLayer* seven = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(seven = Topmost<CLoginSevenDayActivityLayer>()); }, 120));
    RunFrames(30);
    Shot("05_seven_day");
    cocos2d::CCMenuItem* today = DayButton(seven, 0);
    ASSERT_TRUE(Shown(today)) << "only today's cell has a take button";
    EXPECT_FALSE(Shown(DayButton(seven, 1)));
    ASSERT_TRUE(Tap(today));
    // The flags hold one bit per day, and bit 0 belongs to the cell with button offset 0 tapped
    // above.
    ASSERT_TRUE(RunUntil([&] { return (hero->loginSevenDay->m_GetFlg & 1u) != 0; }, 300)) << Transcript();
    RunFrames(20);
    EXPECT_FALSE(Shown(DayButton(seven, 0)));
    Shot("06_seven_day_taken");
    ASSERT_NO_FATAL_FAILURE(CloseAll());

    // ---- daily activities: the monthly card's gold, a cumulative login gift ----
    RunFrames(20);
    Shot("07_town");
    CGameEveryDayActivityLayer* daily = OpenFromHud<CGameEveryDayActivityLayer>(kDailyActivityButton);
    ASSERT_NE(nullptr, daily);
    RunFrames(30);
    Shot("08_daily_activities");
    ASSERT_TRUE(Tap(FindItem(Row(daily, kCumulativeLogin), menu_selector(GameActivityCtl::btnEnter))));
    CTotalLoginAwardLayer* total = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(total = Topmost<CTotalLoginAwardLayer>()); }, 300)) << Transcript();
    Tessarine::TotalLoginAwardUnit* first =
        dynamic_cast<Tessarine::TotalLoginAwardUnit*>(total->getGrid()->getUnits().front());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(Tessarine::TotalLoginAwardUnit::State_Takeable, first->getState());
    RunFrames(30);
    Shot("09_cumulative_login");
    ASSERT_TRUE(Tap(FindItem(first, menu_selector(Tessarine::TotalLoginAwardUnit::btnAwardCallBack))));
    // The row found before the tap is read again here, so the same object has to go from
    // State_Takeable to State_Taken.
    ASSERT_TRUE(RunUntil([&] {
        return Sent(238) == 1 && first->getState() == Tessarine::TotalLoginAwardUnit::State_Taken;
    }, 300)) << Transcript();
    RunFrames(20);
    Shot("10_cumulative_gift_taken");
    // Closes just the gift screen. The daily list stays on the stack beneath it, so the daily
    // pointer is still good for the next row.
    hud->closeTopmostUI();
    ASSERT_TRUE(RunUntil([&] { return Shown(Topmost<CGameEveryDayActivityLayer>()); }, 120));
    ASSERT_TRUE(hero->monthlyCardSubject);
    ASSERT_TRUE(Tap(FindItem(Row(daily, kMonthlyCard), menu_selector(GameActivityCtl::btnEnter))));
    ASSERT_TRUE(RunUntil([&] { return Sent(335) == 1 && Got(335) >= 1 && hero->monthlyCardSubject->Geted != 0; }, 300))
        << "sent " << Sent(335) << " got " << Got(335) << " geted " << int(hero->monthlyCardSubject->Geted);
    RunFrames(20);
    Shot("11_monthly_card_taken");
    ASSERT_NO_FATAL_FAILURE(CloseAll());

    // ---- game activities: the tower entered, an entry bought ----
    CGameActivityLayer* games = OpenFromHud<CGameActivityLayer>(kGameActivityButton);
    ASSERT_NE(nullptr, games);
    RunFrames(30);
    Shot("12_game_activities");
    EXPECT_EQ(nullptr, Row(games, 14)) << "the advanced training room is never listed";
    ASSERT_TRUE(Tap(FindItem(Row(games, kTower), menu_selector(GameActivityCtl::btnEnter))));
    ASSERT_TRUE(RunUntil([&] { return Shown(Topmost<Tessarine::CTimePrisionLayer>()); }, 300)) << Transcript();
    RunFrames(30);
    Shot("13_tower_from_the_list");
    hud->closeTopmostUI();
    ASSERT_TRUE(RunUntil([&] { return Shown(Topmost<CGameActivityLayer>()); }, 120));
    // The record is read through this one pointer before and after the purchase, so the reply must
    // update it in place.
    const Tessarine::GameActivity* room = hero->gameActivity->GetGameActivity(kTrainingRoom);
    ASSERT_NE(nullptr, room);
    // Starting from zero makes the later value of 1 mean exactly one bought entry.
    ASSERT_EQ(0u, room->nGoldAddNum);
    ASSERT_TRUE(Tap(FindItem(Row(games, kTrainingRoom), menu_selector(GameActivityCtl::btnAddNum))));
    ASSERT_TRUE(RunUntil([&] { return Sent(329) >= 2 && room->nGoldAddNum == 1; }, 300)) << Transcript();
    // The count covers the whole run, so the tower step before it must not have sent 355 either.
    EXPECT_EQ(0u, Sent(355)) << "buying an entry never enters";
    RunFrames(20);
    EXPECT_EQ("0/6", TextOf(Part(Row(games, kTrainingRoom), Tessarine::GameActivityListLayer::kCountTag)));
    Shot("14_entry_bought");
    ASSERT_NO_FATAL_FAILURE(CloseAll());

    // ---- the redeem NPC and a code ----
    Tessarine::InteractiveLayer* dialog = TalkTo(kRedeemUnit);
    ASSERT_NE(nullptr, dialog) << Transcript();
    Shot("15_redeem_npc");
    ASSERT_TRUE(ChooseCommand<Tessarine::PopulaceFunction_RedeemCode_Effector>(dialog)) << "the NPC offers the redeem code";
    RedeemCodeLayer* redeem = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(redeem = Topmost<RedeemCodeLayer>()); }, 300)) << Transcript();
    ASSERT_TRUE(Click(Part(redeem, RedeemCodeLayer::kCodeFieldTag)));
    // Typing has to wait until the tapped field has opened its input view.
    ASSERT_TRUE(RunUntil([] { return Tessarine::InputView::current() != nullptr; }, 60));
    // Two blanks before and one after make 13 characters; with the blanks cut, 10 remain, the
    // length expected in the transcript below.
    ASSERT_NO_FATAL_FAILURE(Type(0, "  XINSHOU888 "));
    RunFrames(10);
    Shot("16_redeem_code");
    // Earlier gifts may already have brought 79, so the count before the tap is the baseline and
    // one more frame is required.
    const size_t awardsBefore = Got(79);
    ASSERT_TRUE(Tap(FindItem(redeem, menu_selector(RedeemCodeLayer::btnConfirmCallback))));
    ASSERT_TRUE(RunUntil([&] { return Sent(213) == 1 && Got(79) > awardsBefore; }, 300)) << Transcript();
    // The transcript tells the code's length only: its ten letters, sent without the blanks.
    EXPECT_NE(std::string::npos, Transcript().find("SubmitRedeemCode str1=<10 bytes>")) << Transcript();
    EXPECT_EQ(std::string::npos, Transcript().find("XINSHOU888"));
    // Checked before more frames are run, while the button's rest still lasts.
    EXPECT_FALSE(Enabled(Part(redeem, RedeemCodeLayer::kConfirmTag))) << "resting for 2 s";
    RunFrames(20);
    Shot("17_code_redeemed");
}

}  // namespace loginrewardsendtoend_test
