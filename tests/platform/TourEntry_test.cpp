// The tour's way in: the login screen with its operation notice, the loading
// screen, the sign-in and seven-day dialogs that greet the hero, the town with
// its HUD, the function area and the social panel unfolded. The loading
// exchange keeps a subject of every kind the hero's level allows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TourSupport.h"
#include "subject/QMLoginReward.h"
#include "subject/QMSubjectFactory.h"
#include "ui/screens/activity/LandRewardLayer.h"
#include "ui/screens/activity/LoginSevenDayActivityLayer.h"
#include "ui/screens/entry/ActivityOperationLayer.h"
#include "unit/QMHeroUnit.h"

namespace tourentry_test {

namespace NodeUtil = Tessarine::NodeUtil;
using Tessarine::CMainGameLayer;

class TourEntry : public tour_support::TourRun {
protected:
    // The sign-in as a player takes it the moment it shows: a card pressed
    // through the window turns over with its stamp, then the two-day prize
    // is claimed and marked.
    void TakeTheSignIn(Tessarine::CLandRewardLayer* signIn) {
        using Tessarine::CLandRewardLayer;
        const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero();
        ASSERT_TRUE(hero && hero->loginReward);
        cocos2d::CCNode* card = NodeUtil::getDeepChildByTag(signIn, CLandRewardLayer::kFirstDayCardTag + 1);
        ASSERT_NE(nullptr, card);
        Shot("sign_in");
        ASSERT_TRUE(Tap(FindItem(card, menu_selector(CLandRewardLayer::btnscard))));
        ASSERT_TRUE(RunUntil([&] { return Got(320) >= 1 && hero->loginReward->RewardNum == 0; }, 300))
            << Transcript();
        cocos2d::CCNode* stamp = NodeUtil::getDeepChildByTag(card, CLandRewardLayer::kDayTakenTag);
        EXPECT_TRUE(Shown(stamp)) << "the card taken shows its stamp";
        EXPECT_TRUE(Shown(NodeUtil::getDeepChildByTag(card, CLandRewardLayer::kDayNameTag))) << "turned over";
        RunFrames(20);
        ExpectOnShow(signIn, "sign_in_card_taken");
        cocos2d::CCNode* series = NodeUtil::getDeepChildByTag(signIn, CLandRewardLayer::kFirstSeriesCardTag);
        ASSERT_TRUE(Tap(FindItem(series, menu_selector(CLandRewardLayer::GetRewardBtn))));
        ASSERT_TRUE(RunUntil([&] { return Got(320) >= 2; }, 300)) << Transcript();
        EXPECT_TRUE(Shown(NodeUtil::getDeepChildByTag(series, CLandRewardLayer::kSeriesTakenTag)))
            << "the prize claimed shows its stamp";
        RunFrames(20);
        ExpectOnShow(signIn, "sign_in_prize_taken");
    }
};

TEST_F(TourEntry, LoginLoadingGreetingsAndTheTown) {
    loginPopups = true;
    ASSERT_NO_FATAL_FAILURE(Launch());

    // The login screen, its notice 2.82 s after entering.
    ASSERT_TRUE(RunUntil([&] {
        return dynamic_cast<Tessarine::LoginScene*>(Running()) && !app->getServerName().IsEmpty();
    })) << Transcript();
    Tessarine::CLoginLayer* login = First<Tessarine::CLoginLayer>(Running());
    ASSERT_NE(nullptr, login);
    Tessarine::CActivityOperationLayer* notice = login->getActivityLayer();
    ASSERT_NE(nullptr, notice);
    ASSERT_TRUE(RunUntil([&] { return Shown(notice); }, 400));
    RunFrames(20);
    ExpectOnShow(notice, "login_notice");
    ASSERT_TRUE(Tap(FindItem(notice, menu_selector(Tessarine::CActivityOperationLayer::btnCloseCallBack))));
    ASSERT_TRUE(RunUntil([&] { return !Shown(notice); }, 60));
    ExpectOnShow(login, "login");

    // Entering: the loading screen, then the town.
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Running(), Tessarine::CLoginLayer::kTagEnter)));
    ASSERT_TRUE(RunUntil([&] { return LoadingShown(); }, 600)) << Transcript();
    Shot("loading");
    ASSERT_TRUE(RunUntil([&] { return Town() && Town()->getWorldScene() && Hud(); })) << Transcript();

    // The sign-in and the seven-day dialog, in the order the server's sign-in
    // and the town's entry put them up; each is looked at on top and closed
    // as a player closes it, the sign-in taken first.
    const auto stacked = [&](auto* kind) {
        for (const auto& entry : Hud()->getUIStack())
            if (dynamic_cast<decltype(kind)>(entry.node)) return true;
        return false;
    };
    ASSERT_TRUE(RunUntil([&] {
        return stacked(static_cast<Tessarine::CLandRewardLayer*>(nullptr)) &&
               stacked(static_cast<Tessarine::CLoginSevenDayActivityLayer*>(nullptr));
    }, 600)) << Transcript();
    for (int closed = 0; closed < 2; ++closed) {
        if (Tessarine::CLandRewardLayer* signIn = Topmost<Tessarine::CLandRewardLayer>()) {
            ASSERT_NO_FATAL_FAILURE(TakeTheSignIn(signIn));
            RunFrames(90);  // the sign-in's buttons fade in
            ASSERT_TRUE(CloseTop<Tessarine::CLandRewardLayer>(
                FindItem(signIn, menu_selector(Tessarine::CLandRewardLayer::btnCloseCallback))));
        } else if (Tessarine::CLoginSevenDayActivityLayer* seven = Topmost<Tessarine::CLoginSevenDayActivityLayer>()) {
            RunFrames(90);
            ExpectOnShow(seven, "seven_day_login");
            ASSERT_TRUE(CloseTop<Tessarine::CLoginSevenDayActivityLayer>());
        } else {
            FAIL() << "neither greeting is on top";
        }
    }
    ASSERT_TRUE(RunUntil([&] { return Hud()->getUIStack().empty(); }, 120));

    // The town and its HUD; the talk button shows by the shopkeeper the
    // hero enters beside.
    ASSERT_TRUE(RunUntil([&] { return Shown(Hud()->getTalkButton()); }, 120));
    RunFrames(30);
    ExpectOnShow(Hud(), "town");
    ExpectNamesClear("town");
    ExpectOnShow(Town()->getWorldScene()->GetLayer(Tessarine::Scene::kRoleLayer)->GetNode(), "town_map");

    // Every kind the hero's level allows was loaded and kept.
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    std::vector<kdx_singlebyte::XString> allowed;
    Tessarine::QMSubjectFactory::QuerySubjects(hero->get_Level(), allowed);
    ASSERT_EQ(29u, allowed.size());
    for (const kdx_singlebyte::XString& name : allowed)
        EXPECT_NE(nullptr, hero->FindSubject(name.c_str()).get()) << name.c_str() << " was not kept";

    // The function area and the social panel unfolded.
    cocos2d::CCNode* total = NodeUtil::getDeepChildByTag(Hud(), CMainGameLayer::kTagTotalButton);
    cocos2d::CCNode* row = NodeUtil::getDeepChildByTag(Hud(), CMainGameLayer::kTagFuncRow);
    if (!Shown(row)) ASSERT_TRUE(Tap(total));
    ASSERT_TRUE(RunUntil([&] { return Shown(row); }, 120));
    RunFrames(30);
    Shot("town_functions");
    ExpectNamesClear("town_functions");
    cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(Hud(), CMainGameLayer::kTagSocialPanel);
    ASSERT_TRUE(Tap(FindItem(Hud(), menu_selector(CMainGameLayer::btnSocialCallback))));
    ASSERT_TRUE(RunUntil([&] { return Shown(panel); }, 120));
    RunFrames(30);
    Shot("town_social");
    ASSERT_TRUE(Tap(FindItem(Hud(), menu_selector(CMainGameLayer::btnSocialCallback))));
    ASSERT_TRUE(RunUntil([&] { return !Shown(panel); }, 120));

    // The total button folds the area again and keeps its own shape.
    ASSERT_TRUE(Tap(total));
    ASSERT_TRUE(RunUntil([&] { return !Shown(row); }, 120));
    RunFrames(30);
    EXPECT_FLOAT_EQ(1.0f, total->getScaleX());
    EXPECT_FLOAT_EQ(1.0f, total->getScaleY());

    // The feature list opens under its button and folds when the hero walks.
    cocos2d::CCNode* features = NodeUtil::getDeepChildByTag(Hud(), CMainGameLayer::kTagActivityPanel);
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(Hud(), CMainGameLayer::kTagActivityParent)));
    ASSERT_TRUE(RunUntil([&] { return Shown(features); }, 60));
    RunFrames(30);
    Shot("town_features");
    ASSERT_TRUE(ClickAt(OnScreen(*Town(), cocos2d::CCPoint(560, 120))));
    EXPECT_TRUE(RunUntil([&] { return !Shown(features); }, 30));
    EXPECT_TRUE(app->getLeadHero()->move.IsMoving());
}

}  // namespace tourentry_test
