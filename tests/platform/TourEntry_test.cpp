// The tour's way in: the login screen with its operation notice, the loading
// screen, the sign-in and seven-day dialogs that greet the hero, the town with
// its HUD, the function area and the social panel unfolded; every button of
// the HUD pressed, folded and unfolded; the town from beside each NPC, where
// no name, button or banner covers another. The loading
// exchange keeps a subject of every kind the hero's level allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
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
    // What a press can change that a player sees or the server hears: the
    // screens open, what the HUD shows, the requests sent, the scene.
    struct Seen {
        size_t stack = 0;
        cocos2d::CCNode* top = nullptr;
        std::vector<bool> shown;
        size_t sent = 0;
        cocos2d::CCScene* scene = nullptr;
        bool operator==(const Seen& o) const {
            return stack == o.stack && top == o.top && shown == o.shown && sent == o.sent && scene == o.scene;
        }
    };
    Seen Look() {
        Seen seen;
        seen.scene = Running();
        CMainGameLayer* hud = Hud();
        if (!hud) return seen;
        seen.stack = hud->getUIStack().size();
        seen.top = seen.stack ? hud->getUIStack().back().node : nullptr;
        std::vector<cocos2d::CCMenuItem*> items;
        FindAll(hud, items);
        for (cocos2d::CCMenuItem* item : items) seen.shown.push_back(Shown(item));
        seen.sent = Count(" c>s ");
        return seen;
    }
    // Back to the town as it was: screens closed with the back key, the
    // panels a press opened folded with their buttons, the function area
    // folded or unfolded as asked.
    void BackToTown(bool unfolded) {
        for (int i = 0; i < 4 && Hud() && !Hud()->getUIStack().empty(); ++i) {
            PressBack();
            RunFrames(20);
        }
        if (Hud() && !Hud()->getUIStack().empty()) Hud()->closeAllUI();
        RunFrames(30);
        CMainGameLayer* hud = Hud();
        if (Shown(NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagActivityPanel)))
            Tap(NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagActivityParent));
        if (Shown(NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagSocialPanel)))
            Tap(FindItem(hud, menu_selector(CMainGameLayer::btnSocialCallback)));
        cocos2d::CCNode* row = NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagFuncRow);
        if (unfolded != Shown(row)) {
            if (unfolded) {
                cocos2d::CCNode* total = NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagTotalButton);
                RunUntil([&] { return total->getTouchFlags() == CMainGameLayer::kTouchClickable; }, 120);
                Tap(total);
                RunUntil([&] { return Shown(row); }, 120);
            } else {
                FoldFunctionArea();
            }
        }
        RunFrames(40);
    }
    // Every button the HUD shows, pressed in the middle as a player presses
    // it: each opens its screen, shows or folds its panel, or asks the
    // server; none walks the hero. The main mission's picture walks the hero
    // to the mission's NPC, whose dialog it opens: that is its action.
    void PressEveryButton(bool unfolded) {
        const std::string state = unfolded ? "unfolded" : "folded";
        ASSERT_NO_FATAL_FAILURE(BackToTown(unfolded));
        std::vector<cocos2d::CCNode*> pressed;
        for (int guard = 0; guard < 60; ++guard) {
            CMainGameLayer* hud = Hud();
            cocos2d::CCNode* next = nullptr;
            std::string name;
            for (const Placed& control : ControlsOf(hud)) {
                if (dynamic_cast<cocos2d::CCLabelTTF*>(control.node)) continue;
                if (std::find(pressed.begin(), pressed.end(), control.node) != pressed.end()) continue;
                next = control.node;
                name = control.what;
                break;
            }
            if (!next) break;
            pressed.push_back(next);
            SCOPED_TRACE(state + " " + name);
            const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero();
            const cocos2d::CCPoint standing = hero->GetActionShape()->get_Location();
            const bool track = dynamic_cast<Tessarine::MainMissionTrackCtl*>(next) != nullptr;
            const Seen before = Look();
            ASSERT_TRUE(Click(next));
            RunFrames(track ? 10 : 40);
            if (track) {
                EXPECT_TRUE(RunUntil([&] { return Topmost<Tessarine::InteractiveLayer>() != nullptr; }, 900))
                    << "the mission's picture leads to no NPC";
            } else {
                RunUntil([&] { return !(Look() == before); }, 120);
                EXPECT_FALSE(Look() == before) << name << " does nothing (" << state << ")";
                const cocos2d::CCPoint now = hero->GetActionShape()->get_Location();
                EXPECT_TRUE(now.x == standing.x && now.y == standing.y && !hero->move.IsMoving())
                    << name << " walks the hero (" << state << ")";
            }
            ASSERT_NO_FATAL_FAILURE(BackToTown(unfolded));
            if (track) {
                // Back where the tour stands.
                ASSERT_TRUE(ClickAt(OnScreen(*Town(), standing)));
                RunUntil([&] { return !hero->move.IsMoving(); }, 900);
                ASSERT_NO_FATAL_FAILURE(BackToTown(unfolded));
            }
        }
        std::cout << "[ hud      ] " << state << ": " << pressed.size() << " buttons pressed" << std::endl;
        EXPECT_GE(pressed.size(), unfolded ? 20u : 15u) << "the HUD shows fewer buttons than it has";
    }
    // The hero in front of each NPC, where it stands to talk to it, reached
    // by a press on the street; the town looked at there.
    void VisitEveryNpc() {
        // From the left end of the street to the right, each a short walk
        // from the last, so the press always lands on the street.
        Tessarine::SceneWithRole* world = Town()->getWorldScene();
        std::vector<std::pair<float, unsigned>> along;
        for (const auto& entry : world->m_Populaces)
            if (entry.second && entry.second->GetActionShape())
                along.emplace_back(entry.second->GetActionShape()->get_Location().x, entry.first);
        std::sort(along.begin(), along.end());
        std::vector<unsigned> units;
        for (const auto& entry : along) units.push_back(entry.second);
        const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero();
        for (unsigned unit : units) {
            const stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = world->m_Populaces[unit];
            if (!npc || !npc->GetActionShape() || !npc->GetActionShape()->get_Visible()) continue;
            const std::string name = npc->get_ShowName().c_str();
            const cocos2d::CCPoint feet = npc->GetActionShape()->get_Location();
            ASSERT_TRUE(ClickAt(OnScreen(*Town(), cocos2d::CCPoint(feet.x, feet.y - kTalkStep))));
            ASSERT_TRUE(RunUntil([&] { return !hero->move.IsMoving(); }, 900)) << name;
            // The talk button follows once the hero has stood a second.
            EXPECT_TRUE(RunUntil([&] { return Shown(Hud()->getTalkButton()); }, 120)) << name;
            RunFrames(20);
            for (const std::string& overlap : TownOverlaps()) ADD_FAILURE() << "by " << name << ": " << overlap;
            Shot("town_by_npc_" + std::to_string(unit));
        }
    }
    // Where the hero walks to talk to an NPC: this far in front of it.
    static constexpr float kTalkStep = 50.0f;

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
    for (const std::string& overlap : TownOverlaps()) ADD_FAILURE() << "at the entry: " << overlap;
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
    for (const std::string& overlap : TownOverlaps()) ADD_FAILURE() << "unfolded: " << overlap;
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
    ASSERT_TRUE(RunUntil([&] { return !app->getLeadHero()->move.IsMoving(); }, 900));

    // Every button of the HUD answers its press, the function area folded
    // and unfolded; then the town from beside each NPC.
    ASSERT_NO_FATAL_FAILURE(PressEveryButton(false));
    ASSERT_NO_FATAL_FAILURE(PressEveryButton(true));
    ASSERT_NO_FATAL_FAILURE(BackToTown(false));
    ASSERT_NO_FATAL_FAILURE(VisitEveryNpc());
}

}  // namespace tourentry_test
