// The social screens toured as a player reaches them: the friends screen from
// the social panel (both lists, a friend's farm and a private chat from a
// friend's row), the guild screen (the list while the hero has none, then,
// once founded, every tab with the hall and the academy), the mailbox with a
// mail opened, the chat window on every channel, the own farm with its plant
// panel, crop lists and pet-house list, the target panel of another player in
// the town (details, private chat, friend) and the NPC dialog from the talk
// button. Each screen is saved under build/screenshots/Tour/.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCMenuItem.h"
#include "platform/InputView.h"
#include "platform/TourSupport.h"
#include "subject/QMGuildSubject.h"
#include "subject/QMHomeSubject.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/FarmCells.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/equip/EquipLayer.h"
#include "ui/screens/equip/RoleAttLayer.h"
#include "ui/screens/guild/CGuildHallLayer.h"
#include "ui/screens/guild/CGuildLayer.h"
#include "ui/screens/guild/CGuildLearningLayer.h"
#include "ui/screens/guild/CreateGuildLayer.h"
#include "ui/screens/guild/GuildActivityLayer.h"
#include "ui/screens/guild/GuildApplicantLayer.h"
#include "ui/screens/guild/GuildInfoLayer.h"
#include "ui/screens/guild/GuildListLayer.h"
#include "ui/screens/home/CHomeFarmLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/social/CMailBoxLayer.h"
#include "ui/screens/social/ChatLayer.h"
#include "ui/screens/social/ChatPrivateLayer.h"
#include "ui/screens/social/MsgUnitCtl.h"
#include "ui/screens/social/SocietyLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMUnit.h"

namespace toursocial_test {

using Tessarine::CGuildLayer;
using Tessarine::CHomeFarmLayer;
using Tessarine::CMainGameLayer;
using Tessarine::SocietyLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// The sample world: the shopkeeper the hero enters beside, the friend who
// talks back, the player who stands still (town.xml).
constexpr unsigned kShopkeeperUnit = 101;
constexpr unsigned kStandingPlayer = 203;
const char* const kFriend = "逍遥客";
const char* const kOwnGuild = "凌云阁";
// The mail with a text and attachments (tips.xml).
constexpr long long kGiftMail = 2001;
// The tab units of the friends screen and of the chat window (their layouts).
constexpr int kFriendListTab = 11410;
constexpr int kBlackListTab = 11411;
constexpr int kWorldTab = 1;
constexpr int kPrivateTab = 2;
constexpr int kGuildTab = 3;
constexpr int kSystemTab = 4;

class TourSocial : public tour_support::TourRun {
protected:
    void TearDown() override {
        hero.reset();
        TourRun::TearDown();
    }

    // The HUD's button of that handler inside the social panel, the panel
    // fanned out first (and the function area before it).
    cocos2d::CCNode* SocialButton(cocos2d::SEL_MenuHandler handler) {
        CMainGameLayer* hud = Hud();
        cocos2d::CCNode* button = FindItem(hud, handler);
        if (!button || Shown(button)) return button;
        cocos2d::CCNode* social = FindItem(hud, menu_selector(CMainGameLayer::btnSocialCallback));
        if (!Shown(social)) {
            Click(NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagTotalButton));
            RunUntil([&] { return Shown(social); }, 120);
            RunFrames(20);
        }
        EXPECT_TRUE(Tap(social)) << "the social panel's button";
        EXPECT_TRUE(RunUntil([&] { return Shown(button); }, 120)) << "the social panel did not unfold";
        RunFrames(20);
        return button;
    }

    // A field focused by a click, then typed into and closed with Return.
    void TypeInto(cocos2d::CCNode* field, const char* text) {
        ASSERT_TRUE(Click(field));
        ASSERT_TRUE(RunUntil([] { return Tessarine::InputView::current() != nullptr; }, 60));
        ASSERT_NO_FATAL_FAILURE(Type(0, text));
    }

    Tessarine::SocietyUnitLayer* Row(SocietyLayer* friends, const char* name) {
        std::vector<Tessarine::SocietyUnitLayer*> rows;
        FindAll(friends->getList(), rows);
        for (Tessarine::SocietyUnitLayer* row : rows)
            if (row->getName() == name) return row;
        return nullptr;
    }
    // The friend's row popup, opened by a tap on the row.
    Tessarine::SocietyUnitBtnsLayer* OpenRowPopup(SocietyLayer* friends, const char* name) {
        Tessarine::SocietyUnitLayer* row = Row(friends, name);
        if (!row || !Tap(NodeUtil::getDeepChildByTag(row, Tessarine::SocietyUnitLayer::kButtonTag)))
            return nullptr;
        Tessarine::SocietyUnitBtnsLayer* popup = friends->getBtnsLayer();
        if (!RunUntil([&] { return Shown(popup); }, 60)) return nullptr;
        RunFrames(5);
        return popup;
    }

    // A child layer of a screen (not on the UI stack) opened by its button.
    template <class T>
    T* OpenChild(cocos2d::CCNode* button, const std::function<T*()>& layer, const std::string& name) {
        EXPECT_TRUE(Tap(button)) << name << ": no button";
        T* found = nullptr;
        EXPECT_TRUE(RunUntil([&] { return (found = layer()) != nullptr && Shown(found); }, 300))
            << name << ": did not open\n"
            << Transcript();
        if (!found) return nullptr;
        RunFrames(20);
        ExpectOnShow(found, name);
        return found;
    }

    // Every dialog of the town's UI stack closed with the back key.
    void BackToTown() {
        CMainGameLayer* hud = Hud();
        for (int guard = 0; guard < 8 && !hud->getUIStack().empty(); ++guard) {
            const size_t open = hud->getUIStack().size();
            ASSERT_TRUE(PressBack());
            ASSERT_TRUE(RunUntil([&] { return hud->getUIStack().size() < open; }, 120));
        }
        ASSERT_TRUE(hud->getUIStack().empty());
        RunFrames(10);
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(TourSocial, FriendsGuildMailChatFarmTargetAndNpc) {
    const auto began = std::chrono::steady_clock::now();
    // Founding a guild costs 500 gold: the demo hero is given enough for it.
    ASSERT_NO_FATAL_FAILURE(Launch(SampleWorldWith("hero.xml", "currency1=\"300\"", "currency1=\"2000\"")));
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    CMainGameLayer* hud = Hud();
    ASSERT_NE(nullptr, hud);
    RunFrames(20);
    Shot("social_town");

    // ---- the talk button beside the shopkeeper: the NPC dialog ----
    ASSERT_TRUE(RunUntil([&] { return Shown(hud->getTalkButton()); }, 600)) << "no NPC near the hero";
    Tessarine::InteractiveLayer* npc =
        OpenFrom<Tessarine::InteractiveLayer>(hud->getTalkButton(), "npc_dialog");
    ASSERT_NE(nullptr, npc);
    EXPECT_TRUE(CloseTop<Tessarine::InteractiveLayer>());
    ASSERT_NO_FATAL_FAILURE(BackToTown());

    // ---- friends: both lists, a friend's farm and a private chat ----
    SocietyLayer* friends = OpenFrom<SocietyLayer>(
        SocialButton(menu_selector(CMainGameLayer::btnScdbtnFriendCallback)), "friends");
    ASSERT_NE(nullptr, friends);
    ASSERT_TRUE(RunUntil([&] { return Row(friends, kFriend) != nullptr; }, 120));
    RunFrames(20);
    Shot("friends");
    VisitTabs(friends, SocietyLayer::kTabsTag,
              {{kBlackListTab, "black_list"}, {kFriendListTab, "friend_list"}}, "friends");
    ASSERT_TRUE(RunUntil([&] { return Row(friends, kFriend) != nullptr; }, 120));
    Tessarine::SocietyUnitBtnsLayer* popup = OpenRowPopup(friends, kFriend);
    ASSERT_NE(nullptr, popup);
    Shot("friends_row_popup");
    Tessarine::CFriendHomeLayer* visit = OpenFrom<Tessarine::CFriendHomeLayer>(
        NodeUtil::getDeepChildByTag(popup, Tessarine::SocietyUnitBtnsLayer::kVisitTag), "friend_home");
    ASSERT_NE(nullptr, visit);
    ASSERT_TRUE(RunUntil([&] { return Got(98) >= 1 && visit->getOwnerName() == kFriend; })) << Transcript();
    RunFrames(20);
    Shot("friend_home");
    EXPECT_TRUE(CloseTop<Tessarine::CFriendHomeLayer>());
    ASSERT_TRUE(RunUntil([&] { return Topmost<SocietyLayer>() == friends; }, 120));
    popup = OpenRowPopup(friends, kFriend);
    ASSERT_NE(nullptr, popup);
    Tessarine::ChatPrivateLayer* talk = OpenFrom<Tessarine::ChatPrivateLayer>(
        NodeUtil::getDeepChildByTag(popup, Tessarine::SocietyUnitBtnsLayer::kTalkTag), "friend_private_chat");
    ASSERT_NE(nullptr, talk);
    EXPECT_STREQ(kFriend, talk->getTargetName().c_str());
    // A line to the friend: its copy and the friend's answer show.
    ASSERT_NO_FATAL_FAILURE(
        TypeInto(NodeUtil::getDeepChildByTag(talk, Tessarine::ChatPrivateLayer::kInputTag), "你好"));
    ASSERT_TRUE(Tap(FindItem(talk, menu_selector(Tessarine::ChatPrivateLayer::btnSentCallback))));
    ASSERT_TRUE(RunUntil([&] { return talk->getMessageList()->getUnitCounts() >= 2; })) << Transcript();
    RunFrames(20);
    ExpectOnShow(talk, "friend_private_chat_lines");
    EXPECT_TRUE(CloseTop<Tessarine::ChatPrivateLayer>(
        FindItem(talk, menu_selector(Tessarine::ChatPrivateLayer::btnCloseCallback))));
    EXPECT_TRUE(CloseTop<SocietyLayer>());
    ASSERT_NO_FATAL_FAILURE(BackToTown());

    // ---- the guild: the list without one, then every tab of the own ----
    CGuildLayer* guild =
        OpenFrom<CGuildLayer>(SocialButton(menu_selector(CMainGameLayer::btnScdbtnGuildCallback)), "guild");
    ASSERT_NE(nullptr, guild);
    Tessarine::GuildListLayer* list = guild->getListLayer();
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(RunUntil([&] { return Got(160) >= 1 && list->getScroll()->getUnitCounts() > 0; }))
        << Transcript();
    RunFrames(20);
    Shot("guild_list");
    Tessarine::CreateGuildLayer* create = OpenChild<Tessarine::CreateGuildLayer>(
        FindItem(list, menu_selector(Tessarine::GuildListLayer::btnCreateGuildCallback)),
        [&] { return list->getCreateLayer(); }, "guild_create");
    ASSERT_NE(nullptr, create);
    ASSERT_NO_FATAL_FAILURE(
        TypeInto(NodeUtil::getDeepChildByTag(create, Tessarine::CreateGuildLayer::kNameTag), kOwnGuild));
    ASSERT_TRUE(Tap(FindItem(create, menu_selector(Tessarine::CreateGuildLayer::btnConfirmCallback))));
    ASSERT_TRUE(RunUntil([&] { return hero->guildSubject->HasGuild() && Got(162) >= 1; })) << Transcript();
    // The town player's application arrives a moment after the founding.
    ASSERT_TRUE(RunUntil([&] { return Got(168) >= 1; })) << Transcript();
    RunFrames(30);
    VisitTabs(guild, CGuildLayer::kTabBarTag,
              {{CGuildLayer::kTabInfo, "members"},
               {CGuildLayer::kTabList, "list"},
               {CGuildLayer::kTabApplicant, "applicants"},
               {CGuildLayer::kTabActivity, "activity"}},
              "guild");
    EXPECT_EQ(1u, guild->getInfoLayer()->getList()->getUnitCounts());
    EXPECT_EQ(1u, guild->getApplicantLayer()->getList()->getUnitCounts());
    Tessarine::GuildActivityLayer* activity = guild->getActivityLayer();
    ASSERT_NE(nullptr, activity);
    Tessarine::CGuildHallLayer* hall = OpenChild<Tessarine::CGuildHallLayer>(
        FindItem(activity, menu_selector(Tessarine::GuildActivityLayer::btnLotteryCallback)),
        [&] { return activity->getHallLayer(); }, "guild_hall");
    ASSERT_NE(nullptr, hall);
    ASSERT_TRUE(Tap(FindItem(hall, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback))));
    EXPECT_TRUE(RunUntil([&] { return !Shown(hall); }, 120)) << "guild_hall: not closed";
    // The hall's prayer button (祈福) opens the same hall.
    hall = OpenChild<Tessarine::CGuildHallLayer>(
        FindItem(activity, menu_selector(Tessarine::GuildActivityLayer::btnCeremonyCallback)),
        [&] { return activity->getHallLayer(); }, "guild_ceremony");
    ASSERT_NE(nullptr, hall);
    ASSERT_TRUE(Tap(FindItem(hall, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback))));
    EXPECT_TRUE(RunUntil([&] { return !Shown(hall); }, 120)) << "guild_ceremony: not closed";
    // The inner hall is not open yet: a toast says so.
    ASSERT_TRUE(Tap(FindItem(activity, menu_selector(Tessarine::GuildActivityLayer::NeiTangBtn))));
    ExpectOnShow(activity, "guild_inner_hall");
    Tessarine::CGuildLearningLayer* academy = OpenChild<Tessarine::CGuildLearningLayer>(
        FindItem(activity, menu_selector(Tessarine::GuildActivityLayer::btnContributionCallback)),
        [&] { return activity->getLearningLayer(); }, "guild_academy");
    ASSERT_NE(nullptr, academy);
    ASSERT_TRUE(
        Tap(FindItem(academy, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback))));
    EXPECT_TRUE(RunUntil([&] { return !Shown(academy); }, 120)) << "guild_academy: not closed";
    EXPECT_TRUE(CloseTop<CGuildLayer>(
        FindItem(guild, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback))));
    ASSERT_NO_FATAL_FAILURE(BackToTown());

    // ---- the mailbox: one mail opened ----
    const size_t mailLists = Got(137);
    Tessarine::CMailBoxLayer* box =
        OpenFromHud<Tessarine::CMailBoxLayer>(menu_selector(CMainGameLayer::btnMailBoxCallback), "mailbox");
    ASSERT_NE(nullptr, box);
    ASSERT_TRUE(RunUntil([&] { return Got(137) > mailLists && box->getMailGrid()->getUnitCount() > 0; }))
        << Transcript();
    RunFrames(20);
    Shot("mailbox");
    Tessarine::MailUnitCtl* gift = nullptr;
    for (cocos2d::CCNode* cell : box->getMailGrid()->getUnits())
        if (Tessarine::MailUnitCtl* mail = dynamic_cast<Tessarine::MailUnitCtl*>(cell))
            if (mail->getMailId() == kGiftMail) gift = mail;
    ASSERT_TRUE(Tap(gift));
    ASSERT_TRUE(RunUntil([&] {
        return box->getSelectedMailId() == kGiftMail &&
               Shown(NodeUtil::getDeepChildByTag(box, Tessarine::CMailBoxLayer::kWithAttachmentsTag));
    })) << Transcript();
    RunFrames(20);
    ExpectOnShow(box, "mailbox_mail");
    EXPECT_TRUE(CloseTop<Tessarine::CMailBoxLayer>());
    ASSERT_NO_FATAL_FAILURE(BackToTown());

    // ---- the chat window: every channel ----
    // The chat button slides back in a moment after the function area folds.
    ASSERT_TRUE(FoldFunctionArea());
    cocos2d::CCNode* chatButton = NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagChatButton);
    ASSERT_TRUE(RunUntil([&] { return Shown(chatButton) && !chatButton->numberOfRunningActions(); }, 300));
    Tessarine::ChatLayer* chat = OpenFrom<Tessarine::ChatLayer>(chatButton, "chat");
    ASSERT_NE(nullptr, chat);
    // A world line: the town's talker answers it.
    ASSERT_NO_FATAL_FAILURE(
        TypeInto(NodeUtil::getDeepChildByTag(chat, Tessarine::ChatLayer::kInputTag), "大家好"));
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(chat, Tessarine::ChatLayer::kSendTag)));
    ASSERT_TRUE(RunUntil([&] {
        std::vector<Tessarine::MsgUnitCtl*> lines;
        FindAll(chat->getList(), lines);
        for (Tessarine::MsgUnitCtl* line : lines)
            if (line->getName() == kFriend) return true;
        return false;
    })) << Transcript();
    VisitTabs(chat, Tessarine::ChatLayer::kTabsTag,
              {{kPrivateTab, "private"}, {kSystemTab, "system"}, {kWorldTab, "world"}}, "chat");
    // The guild's channel with a line of the hero's own, which it shows itself.
    VisitTabs(chat, Tessarine::ChatLayer::kTabsTag, {{kGuildTab, "guild"}}, "chat");
    ASSERT_NO_FATAL_FAILURE(
        TypeInto(NodeUtil::getDeepChildByTag(chat, Tessarine::ChatLayer::kInputTag), "宗门集合"));
    const size_t guildLines = chat->getList()->getUnitCounts();
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(chat, Tessarine::ChatLayer::kSendTag)));
    ASSERT_TRUE(RunUntil([&] { return chat->getList()->getUnitCounts() > guildLines; }, 300)) << Transcript();
    RunFrames(20);
    ExpectOnShow(chat, "chat_guild_line");
    EXPECT_TRUE(
        CloseTop<Tessarine::ChatLayer>(NodeUtil::getDeepChildByTag(chat, Tessarine::ChatLayer::kCloseTag)));
    ASSERT_NO_FATAL_FAILURE(BackToTown());

    // ---- the own farm: a field's plant panel, each crop list, the pet-house list ----
    CHomeFarmLayer* farm =
        OpenFrom<CHomeFarmLayer>(SocialButton(menu_selector(CMainGameLayer::btnOpenHomeCallback)), "farm");
    ASSERT_NE(nullptr, farm);
    ASSERT_TRUE(Tap(farm->getField(0) ? farm->getField(0)->getHitArea() : nullptr));
    cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(farm, Tessarine::homefarm::kPlantPanelTag);
    ASSERT_TRUE(RunUntil([&] { return Shown(panel); }, 60));
    RunFrames(20);
    ExpectOnShow(farm, "farm_plant_panel");
    cocos2d::CCNode* crops = NodeUtil::getDeepChildByTag(farm, Tessarine::homefarm::kPlantListTag);
    const std::vector<std::pair<int, std::string>> kinds = {
        {Tessarine::homefarm::kPlantMoneyTag, "copper"},
        {Tessarine::homefarm::kPlantExpTag, "exp"},
        {Tessarine::homefarm::kPlantVitalityTag, "vitality"}};
    for (const auto& kind : kinds) {
        if (!Shown(panel)) {
            ASSERT_TRUE(Tap(farm->getField(0)->getHitArea()));
            ASSERT_TRUE(RunUntil([&] { return Shown(panel); }, 60));
        }
        EXPECT_TRUE(Tap(NodeUtil::getDeepChildByTag(panel, kind.first))) << kind.second;
        EXPECT_TRUE(RunUntil([&] { return Shown(crops); }, 60)) << kind.second;
        RunFrames(20);
        ExpectOnShow(farm, "farm_crops_" + kind.second);
        // A press on the bare yard (the road's left end) closes the list.
        ASSERT_TRUE(ClickAt(cocos2d::CCPoint(200, 80)));
        RunFrames(30);
        EXPECT_TRUE(RunUntil([&] { return !Shown(crops) && !Shown(panel); }, 60)) << kind.second;
    }
    // The own pet house cleaned first, so its list has a line.
    ASSERT_TRUE(Tap(FindItem(farm, menu_selector(CHomeFarmLayer::btnFeedCallback))));
    ASSERT_TRUE(RunUntil([&] { return hero->homeSubject->GetFeedCount() == 1; })) << Transcript();
    cocos2d::CCNode* feedList = NodeUtil::getDeepChildByTag(farm, Tessarine::homefarm::kFeedPopupTag);
    ASSERT_TRUE(Tap(FindItem(farm, menu_selector(CHomeFarmLayer::btnOpenFeedInfoCallback))));
    ASSERT_TRUE(RunUntil([&] { return Shown(feedList); }, 60));
    RunFrames(20);
    ExpectOnShow(feedList, "farm_pet_house_list");
    ASSERT_TRUE(Tap(FindItem(feedList, menu_selector(Tessarine::CFeedChickenInfoPopup::btnCloseCallback))));
    EXPECT_TRUE(RunUntil([&] { return !Shown(feedList); }, 60)) << "farm_pet_house_list: not closed";
    EXPECT_TRUE(CloseTop<CHomeFarmLayer>());
    ASSERT_NO_FATAL_FAILURE(BackToTown());

    // ---- another player: the target panel, its details, chat and friend ----
    Tessarine::MainGameScene* town = Town();
    ASSERT_NE(nullptr, town);
    const stl::shared_ptr<Tessarine::QMUnit> other = town->getWorldScene()->m_Units[kStandingPlayer];
    ASSERT_NE(nullptr, other.get());
    ASSERT_NE(nullptr, other->GetActionShape());
    const cocos2d::CCPoint onPlayer = other->GetActionShape()->get_Location() + cocos2d::CCPoint(0, 40);
    // A tap walks the hero up to the player, a second one picks it.
    ASSERT_TRUE(ClickAt(OnScreen(*town, onPlayer)));
    ASSERT_TRUE(RunUntil([&] { return hero->move.IsMoving(); }, 60));
    ASSERT_TRUE(RunUntil([&] { return !hero->move.IsMoving(); }));
    cocos2d::CCNode* details = NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagTargetDetails);
    ASSERT_TRUE(ClickAt(OnScreen(*town, onPlayer)));
    ASSERT_TRUE(RunUntil([&] { return Shown(details); }, 120));
    RunFrames(30);
    Shot("target_panel");
    Tessarine::RoleAttLayer* role = OpenFrom<Tessarine::RoleAttLayer>(details, "target_details");
    ASSERT_NE(nullptr, role);
    ExpectOnShow(hud->getTargetEquipLayer(), "target_details");
    ASSERT_NO_FATAL_FAILURE(BackToTown());
    RunUntil([&] { return Shown(details); }, 60);
    talk = OpenFrom<Tessarine::ChatPrivateLayer>(
        NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagTargetChat), "target_private_chat");
    ASSERT_NE(nullptr, talk);
    EXPECT_EQ(other->get_ShowName(), talk->getTargetName());
    EXPECT_TRUE(CloseTop<Tessarine::ChatPrivateLayer>());
    ASSERT_NO_FATAL_FAILURE(BackToTown());
    RunUntil([&] { return Shown(details); }, 60);
    friends = OpenFrom<SocietyLayer>(NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagTargetFriend),
                                     "target_friend");
    ASSERT_NE(nullptr, friends);
    EXPECT_TRUE(CloseTop<SocietyLayer>());
    ASSERT_NO_FATAL_FAILURE(BackToTown());

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("TourSocial: the run took %.1f s\n", seconds);
}

}  // namespace toursocial_test
