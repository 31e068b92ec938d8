// Friends and the home as a player uses them: the real shell offscreen
// against the devserver, touches and typing pushed into the window. From the
// town's social panel the friends screen adds a player (121 -> 125, a row and
// its toast); a row's popup opens the private chat with the town's player.
// The home farm opens a field (94), plants (91), speeds the crop up through
// the gold box (93), harvests a field the server ripens (switch, 92) and
// cleans its own pet house (90). The farm's friend button opens the friends in
// cleaning mode: the town player's pet house is cleaned (90), then its home is
// visited (98), a ripe field stolen (96) and the hero's goddess sent to its
// throne (105 with 13) and called back (105 with 15). Hiding the farm under
// the friends claims the ripe-field notice (136). Each step is saved under
// build/screenshots/HomeEndToEnd/.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCMenuItem.h"
#include "net/packets/ChatPackets.h"
#include "platform/InputView.h"
#include "platform/ShellRunSupport.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMSocietySubject.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/FarmCells.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/home/CHomeFarmLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/social/ChatPrivateLayer.h"
#include "ui/screens/social/SocietyLayer.h"
#include "unit/QMHeroUnit.h"

namespace homeendtoend_test {

using Tessarine::CFriendHomeLayer;
using Tessarine::CHomeFarmLayer;
using Tessarine::CMainGameLayer;
using Tessarine::SocietyLayer;
using Tessarine::SocietyUnitBtnsLayer;
using Tessarine::SocietyUnitLayer;
namespace NodeUtil = Tessarine::NodeUtil;

constexpr unsigned kShopkeeperUnit = 101;
// The HUD's function buttons by classify.
constexpr int kFriendsButton = 22;
constexpr int kHomeButton = 1;
// The town's player who talks back, a friend whose farm has a ripe field 1.
const char* const kWalker = "逍遥客";
// A town player who is no friend yet.
const char* const kNewFriend = "过路人";

class HomeEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("home_e2e")); }

    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("HomeEndToEnd", step); }

    // A button of the town's social panel, the panel fanned out first.
    void ClickSocialButton(CMainGameLayer* hud, int classify) {
        cocos2d::CCNode* social = NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagSocialParent);
        if (!Shown(social)) {
            ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagTotalButton)));
            ASSERT_TRUE(RunUntil([&] { return Shown(social); }, 120));
            RunFrames(20);
        }
        if (!Shown(FuncButton(hud, classify))) {
            ASSERT_TRUE(Click(social));
            ASSERT_TRUE(RunUntil([&] { return Shown(FuncButton(hud, classify)); }, 120));
            RunFrames(20);
        }
        ASSERT_TRUE(Click(FuncButton(hud, classify)));
    }

    SocietyUnitLayer* Row(SocietyLayer* friends, const char* name) {
        std::vector<SocietyUnitLayer*> rows;
        FindAll(friends->getList(), rows);
        for (SocietyUnitLayer* row : rows)
            if (row->getName() == name) return row;
        return nullptr;
    }

    // The row's popup, opened by a tap on the row.
    SocietyUnitBtnsLayer* OpenPopup(SocietyLayer* friends, const char* name) {
        SocietyUnitLayer* row = Row(friends, name);
        if (!row || !Click(NodeUtil::getDeepChildByTag(row, SocietyUnitLayer::kButtonTag))) return nullptr;
        SocietyUnitBtnsLayer* popup = friends->getBtnsLayer();
        if (!RunUntil([&] { return Shown(popup); }, 60)) return nullptr;
        RunFrames(5);
        return popup;
    }

    bool ClickField(Tessarine::CFarmlandUnitCtl* field) { return field && Click(field->getHitArea()); }

    // The first box button, once a box shows.
    bool ConfirmBox() {
        if (!RunUntil([&] { return Box() != nullptr; }, 120)) return false;
        RunFrames(10);
        return Click(NodeUtil::getDeepChildByTag(Box(), Tessarine::MessageLayer::kTagButton1));
    }

    int FieldState(unsigned int index) {
        stl::shared_ptr<Tessarine::FarmFieldUnit> field = hero->homeSubject->GetFarmfieldUnit(index);
        return field ? field->state : -1;
    }

    // A world line of the hero: the devserver's switches listen to them.
    void SayInWorld(const char* text) {
        Tessarine::NetPacket_Msg line(57);
        line.channel = 0;
        line.text = text;
        app->netSend(line);
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(HomeEndToEnd, FriendsFarmPetHouseAndAVisitToAFriendsHome) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    ASSERT_NE(nullptr, hero->societySubject.get());
    ASSERT_NE(nullptr, hero->homeSubject.get());
    ASSERT_NE(nullptr, hero->timePoolSubject.get());
    CMainGameLayer* hud = Hud();
    ASSERT_NE(nullptr, hud);

    // ---- friends: add a player by name, then talk to a friend ----
    ASSERT_NO_FATAL_FAILURE(ClickSocialButton(hud, kFriendsButton));
    SocietyLayer* friends = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (friends = Topmost<SocietyLayer>()) != nullptr; }, 120));
    ASSERT_TRUE(RunUntil([&] { return Row(friends, kWalker) != nullptr; }, 60));
    RunFrames(30);
    Shot("friends");
    cocos2d::CCNode* input = NodeUtil::getDeepChildByTag(friends, SocietyLayer::kInputTag);
    ASSERT_TRUE(Click(input));
    ASSERT_TRUE(RunUntil([] { return Tessarine::InputView::current() != nullptr; }, 60));
    ASSERT_NO_FATAL_FAILURE(Type(0, kNewFriend));
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(friends, SocietyLayer::kAddTag)));
    ASSERT_TRUE(RunUntil([&] { return Got(125) == 1 && Row(friends, kNewFriend) != nullptr; })) << Transcript();
    EXPECT_EQ(1u, Sent(121));
    const Tessarine::SocietyAttribute* added = hero->societySubject->FindSociety(kNewFriend);
    ASSERT_NE(nullptr, added);
    EXPECT_TRUE(added->IsFriend());
    RunFrames(20);
    Shot("friend_added");

    SocietyUnitBtnsLayer* popup = OpenPopup(friends, kWalker);
    ASSERT_NE(nullptr, popup);
    Shot("friend_popup");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(popup, SocietyUnitBtnsLayer::kTalkTag)));
    Tessarine::ChatPrivateLayer* chat = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (chat = Topmost<Tessarine::ChatPrivateLayer>()) != nullptr; }, 120));
    EXPECT_EQ(kWalker, std::string(chat->getTargetName().c_str()));
    RunFrames(30);
    Shot("private_chat");
    hud->closeAllUI();
    RunFrames(20);

    // ---- the home farm: open a field, plant, speed up, harvest, clean ----
    ASSERT_NO_FATAL_FAILURE(ClickSocialButton(hud, kHomeButton));
    CHomeFarmLayer* farm = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (farm = Topmost<CHomeFarmLayer>()) != nullptr; }, 120));
    ASSERT_EQ(3u, hero->homeSubject->fields.size());
    RunFrames(30);
    Shot("farm");

    // The next field to open is field 3.
    ASSERT_TRUE(ClickField(farm->getField(3)));
    ASSERT_TRUE(RunUntil([&] { return Got(94) == 1 && FieldState(3) == 1; })) << Transcript();
    EXPECT_EQ(1u, Sent(94));

    // Field 0: the plant panel, the copper crops, the first quality.
    ASSERT_TRUE(ClickField(farm->getField(0)));
    cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(farm, Tessarine::homefarm::kPlantPanelTag);
    ASSERT_TRUE(RunUntil([&] { return Shown(panel); }, 60));
    RunFrames(40);
    Shot("plant_panel");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(panel, Tessarine::homefarm::kPlantMoneyTag)));
    cocos2d::CCNode* crops = NodeUtil::getDeepChildByTag(farm, Tessarine::homefarm::kPlantListTag);
    cocos2d::CCNode* firstCrop = NodeUtil::getDeepChildByTag(crops, Tessarine::homefarm::kFirstPlantEntryTag);
    ASSERT_TRUE(RunUntil([&] { return Shown(firstCrop); }, 60));
    RunFrames(40);
    Shot("crop_list");
    ASSERT_TRUE(Click(firstCrop));
    ASSERT_TRUE(RunUntil([&] { return Got(91) == 1 && FieldState(0) == 2 && Got(103) >= 1; })) << Transcript();
    RunFrames(20);
    Shot("planted");

    // The growing crop is sped up through the gold box.
    ASSERT_TRUE(ClickField(farm->getField(0)));
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 60));
    RunFrames(20);
    Shot("speed_up_box");
    ASSERT_TRUE(ConfirmBox());
    ASSERT_TRUE(RunUntil([&] { return Got(93) == 1 && FieldState(0) == 1; })) << Transcript();
    EXPECT_NE(std::string::npos, Transcript().find("c>s id=93 len=")) << Transcript();

    // The server ripens the growing field 2 (a switch), which is harvested.
    SayInWorld("_ripe");
    ASSERT_TRUE(RunUntil([&] { return Got(92) == 1 && FieldState(2) == 3; })) << Transcript();
    RunFrames(20);
    Shot("ripe");
    ASSERT_TRUE(ClickField(farm->getField(2)));
    ASSERT_TRUE(RunUntil([&] { return Got(93) == 2 && FieldState(2) == 1; })) << Transcript();

    // The own pet house is cleaned.
    cocos2d::CCMenuItem* feed = FindItem(farm, menu_selector(CHomeFarmLayer::btnFeedCallback));
    ASSERT_TRUE(Click(feed));
    ASSERT_TRUE(RunUntil([&] { return Got(90) == 1 && hero->homeSubject->GetFeedCount() == 1; })) << Transcript();
    RunFrames(20);
    Shot("cleaned");

    // ---- the friends in cleaning mode: the town player's pet house ----
    // The farm hides under them, which claims the ripe-field notice (136).
    const size_t claimed = Sent(136);
    ASSERT_TRUE(Click(FindItem(farm, menu_selector(CHomeFarmLayer::btnOpenFriendCallback))));
    ASSERT_TRUE(RunUntil([&] { return (friends = Topmost<SocietyLayer>()) != nullptr; }, 120));
    ASSERT_TRUE(RunUntil([&] { return Sent(136) == claimed + 1 && Got(136) == claimed + 1; }, 120)) << Transcript();
    EXPECT_EQ(Tessarine::SocietyInteractive_CleanPetHouse, friends->getInteractive());
    ASSERT_TRUE(RunUntil([&] { return Row(friends, kWalker) != nullptr; }, 60));
    RunFrames(20);
    Shot("friends_cleaning");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Row(friends, kWalker), SocietyUnitLayer::kInteractTag)));
    ASSERT_TRUE(RunUntil([&] { return Got(90) == 2 && hero->homeSubject->HadFedTheirChicken(kWalker); }))
        << Transcript();

    // ---- a visit: steal, the goddess in and out ----
    popup = OpenPopup(friends, kWalker);
    ASSERT_NE(nullptr, popup);
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(popup, SocietyUnitBtnsLayer::kVisitTag)));
    CFriendHomeLayer* visit = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (visit = Topmost<CFriendHomeLayer>()) != nullptr; }, 120));
    ASSERT_TRUE(RunUntil([&] { return Got(98) >= 1 && visit->getOwnerName() == kWalker; })) << Transcript();
    RunFrames(30);
    Shot("visit");
    ASSERT_TRUE(ClickField(visit->getField(1)));
    ASSERT_TRUE(RunUntil([&] { return Got(96) == 1 && hero->homeSubject->GetLastStealTimes() == 4; }))
        << Transcript();
    ASSERT_TRUE(Click(FindItem(visit, menu_selector(CFriendHomeLayer::btnPrayCallback))));
    ASSERT_TRUE(RunUntil([&] { return hero->homeSubject->goddessHost == kWalker; })) << Transcript();
    EXPECT_NE(std::string::npos, Transcript().find("c>s id=105 ")) << Transcript();
    RunFrames(30);
    Shot("goddess_in");
    cocos2d::CCMenuItem* award = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        award = FindItem(visit, menu_selector(CFriendHomeLayer::btnAwardExpCallback));
        return Shown(award);
    }, 120)) << Transcript();
    ASSERT_TRUE(Click(award));
    ASSERT_TRUE(RunUntil([&] { return hero->homeSubject->goddessHost.IsEmpty(); })) << Transcript();
    RunFrames(20);
    Shot("goddess_out");

    // ---- back to the town: the notice is claimed once ----
    hud->closeAllUI();
    RunFrames(10);
    EXPECT_EQ(claimed + 1, Sent(136));
    Shot("town");
}

}  // namespace homeendtoend_test
