// The guild as a player uses it: the real shell offscreen against the
// devserver's guild world, touches and typing pushed into the window. From the
// town's social panel the guild screen opens on the guild list (160); the
// second page is asked for (160 from 7), an application is sent (167) and
// withdrawn (169). A guild is founded (158 -> 159, the hero its master) and
// its info and members (162) show; the town's player applies (168) and is
// accepted from the applicant tab (171 -> 174); tapping its row shows the
// member strip, whose manage button opens the member dialog, which makes it
// an elder (186 -> 181); a new announcement goes out (189). In the hall the
// hero prays (195 -> 188, 180), levels the guild up (201 -> 175) and takes
// the day's stamina (202 -> single value 39); in the academy a donation goes
// out (198 -> 200). Back in town the equipment panel names the hero's guild,
// and the town player of the first-ranked guild shows its guild, its rank
// and its title plate. Each step is saved under build/screenshots/GuildEndToEnd/.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCMenuItem.h"
#include "platform/InputView.h"
#include "platform/ShellRunSupport.h"
#include "subject/QMGuildSubject.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/equip/BuddyEquipUnitLayer.h"
#include "ui/screens/equip/EquipLayer.h"
#include "ui/screens/guild/CGuildHallLayer.h"
#include "ui/screens/guild/CGuildLayer.h"
#include "ui/screens/guild/CGuildLearningLayer.h"
#include "ui/screens/guild/CreateGuildLayer.h"
#include "ui/screens/guild/EditAnnouncementLayer.h"
#include "ui/screens/guild/GuildActivityLayer.h"
#include "ui/screens/guild/GuildApplicantLayer.h"
#include "ui/screens/guild/GuildContributionLayer.h"
#include "ui/screens/guild/GuildInfoLayer.h"
#include "ui/screens/guild/GuildListLayer.h"
#include "ui/screens/guild/GuildMemberEdit.h"
#include "ui/screens/guild/GuildSocietyBtnsLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMUnit.h"

namespace guildendtoend_test {

using Tessarine::CGuildLayer;
using Tessarine::CMainGameLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// The sample world: the shopkeeper the hero enters beside, the town player
// who applies and who is master of the first-ranked guild (guild.xml).
constexpr unsigned kShopkeeperUnit = 101;
constexpr unsigned kWalkerUnit = 201;
// The HUD's function buttons by classify.
constexpr int kGuildButton = 20;
constexpr int kEquipButton = 4;  // 角色: the equipment panel with the role panel
const char* const kWalker = "逍遥客";
const char* const kOwnGuild = "凌云阁";
const char* const kAnnouncement = "今晚八点宗门集合";

class GuildEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("guild_e2e")); }

    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("GuildEndToEnd", step); }

    // A field focused by a click, then typed into and closed with Return.
    void TypeInto(cocos2d::CCNode* field, const char* text) {
        ASSERT_TRUE(Click(field));
        ASSERT_TRUE(RunUntil([] { return Tessarine::InputView::current() != nullptr; }, 60));
        ASSERT_NO_FATAL_FAILURE(Type(0, text));
    }

    bool ClickItem(cocos2d::CCNode* root, cocos2d::SEL_MenuHandler handler) {
        return Click(FindItem(root, handler));
    }

    // The tab button of the guild screen's tab bar.
    bool ClickTab(CGuildLayer* guild, int tag) { return Click(NodeUtil::getDeepChildByTag(guild, tag)); }

    // The first cell of a class under root that the name getter names so.
    template <class T>
    T* CellNamed(cocos2d::CCNode* root, const kdx_singlebyte::XString& (T::*nameOf)() const, const char* name) {
        std::vector<T*> cells;
        FindAll(root, cells);
        for (T* cell : cells)
            if ((cell->*nameOf)() == name) return cell;
        return nullptr;
    }

    // The first box button, once a box shows.
    bool ConfirmBox() {
        if (!RunUntil([&] { return Box() != nullptr; }, 120)) return false;
        RunFrames(10);
        return Click(NodeUtil::getDeepChildByTag(Box(), Tessarine::MessageLayer::kTagButton1));
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(GuildEndToEnd, ListApplyFoundManageHallAcademyAndTheTownsLabels) {
    // Founding costs 500 gold; the demo hero is given enough for it.
    ASSERT_NO_FATAL_FAILURE(Launch(SampleWorldWith("hero.xml", "currency1=\"300\"", "currency1=\"2000\"")));
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    ASSERT_NE(nullptr, hero->guildSubject.get());
    CMainGameLayer* hud = Hud();
    ASSERT_NE(nullptr, hud);

    // ---- the guild list: two pages, an application and its withdrawal ----
    ASSERT_NO_FATAL_FAILURE(Unfold(hud, NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagSocialParent)));
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagSocialParent)));
    ASSERT_TRUE(RunUntil([&] { return Shown(FuncButton(hud, kGuildButton)); }, 120));
    RunFrames(20);
    ASSERT_TRUE(Click(FuncButton(hud, kGuildButton)));
    CGuildLayer* guild = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (guild = Topmost<CGuildLayer>()) != nullptr; }, 120));
    Tessarine::GuildListLayer* list = guild->getListLayer();
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(RunUntil([&] { return Got(160) >= 1 && list->getScroll()->getUnitCounts() == 9; })) << Transcript();
    RunFrames(30);
    Shot("list");
    cocos2d::CCNode* scroll = list->getScroll();
    const size_t asked = Sent(160);
    // The view, not the pages laid side by side.
    const cocos2d::CCSize size = scroll->boundingBox().size;
    ASSERT_TRUE(DragAt(scroll->convertToWorldSpace(cocos2d::CCPoint(size.width * 0.8f, size.height / 2)),
                       scroll->convertToWorldSpace(cocos2d::CCPoint(size.width * 0.1f, size.height / 2))));
    ASSERT_TRUE(RunUntil([&] { return Sent(160) == asked + 1 && list->getCurPage() == 1; }, 300)) << Transcript();
    RunFrames(40);
    Shot("list_page2");
    Tessarine::GuildListUnit* row = CellNamed(scroll, &Tessarine::GuildListUnit::getGuildName, "飞云寨");
    ASSERT_NE(nullptr, row);
    cocos2d::CCNode* apply = NodeUtil::getDeepChildByTag(row, Tessarine::GuildListUnit::kApplyTag);
    ASSERT_TRUE(Click(apply));
    ASSERT_TRUE(RunUntil([&] { return Got(167) == 1 && hero->guildSubject->HasApplyGuild("飞云寨"); })) << Transcript();
    RunFrames(10);
    cocos2d::CCMenuItemLabel* applyLabel = dynamic_cast<cocos2d::CCMenuItemLabel*>(apply);
    ASSERT_NE(nullptr, applyLabel);
    EXPECT_EQ("取消申请", TextOf(applyLabel->getLabel()));
    Shot("applied");
    ASSERT_TRUE(Click(apply));
    ASSERT_TRUE(RunUntil([&] { return Got(169) == 1 && !hero->guildSubject->HasApplyGuild("飞云寨"); }))
        << Transcript();

    // ---- founding a guild: the hero becomes its master ----
    ASSERT_TRUE(ClickItem(list, menu_selector(Tessarine::GuildListLayer::btnCreateGuildCallback)));
    Tessarine::CreateGuildLayer* create = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (create = list->getCreateLayer()) != nullptr && Shown(create); }, 120));
    RunFrames(20);
    ASSERT_NO_FATAL_FAILURE(
        TypeInto(NodeUtil::getDeepChildByTag(create, Tessarine::CreateGuildLayer::kNameTag), kOwnGuild));
    Shot("create");
    const int gold = hero->GetCurrency(Tessarine::MoneyClassify_Gold);
    ASSERT_TRUE(ClickItem(create, menu_selector(Tessarine::CreateGuildLayer::btnConfirmCallback)));
    ASSERT_TRUE(RunUntil([&] { return hero->guildSubject->HasGuild() && Got(162) >= 1; })) << Transcript();
    EXPECT_EQ(1u, Sent(158));
    EXPECT_TRUE(hero->guildSubject->IsGuildMaster());
    EXPECT_STREQ(kOwnGuild, hero->guildSubject->GetGuildName().c_str());
    Tessarine::GuildInfoLayer* info = guild->getInfoLayer();
    ASSERT_NE(nullptr, info);
    ASSERT_TRUE(RunUntil([&] { return Shown(info) && info->getList()->getUnitCounts() == 1; }, 300));
    EXPECT_LE(hero->GetCurrency(Tessarine::MoneyClassify_Gold), gold - 500);
    RunFrames(60);
    Shot("info_master");

    // ---- the town player applies and is accepted from the applicant tab ----
    ASSERT_TRUE(RunUntil([&] { return Got(168) == 1; })) << Transcript();
    ASSERT_TRUE(ClickTab(guild, CGuildLayer::kTabApplicant));
    Tessarine::GuildApplicantLayer* applicants = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        applicants = guild->getApplicantLayer();
        return applicants && Shown(applicants) && applicants->getList()->getUnitCounts() == 1;
    }, 300)) << Transcript();
    RunFrames(30);
    Shot("applicants");
    ASSERT_TRUE(ClickItem(applicants->getList(), menu_selector(Tessarine::GuildApplicantUnit::btnAgreeCallback)));
    ASSERT_TRUE(RunUntil([&] { return Got(174) == 1 && hero->guildSubject->GetGuild()->HasMember(kWalker); }))
        << Transcript();
    EXPECT_EQ(1u, Sent(171));

    // ---- its row, the strip, the member dialog: made an elder ----
    ASSERT_TRUE(ClickTab(guild, CGuildLayer::kTabInfo));
    ASSERT_TRUE(RunUntil([&] { return Shown(info) && info->getList()->getUnitCounts() == 2; }, 300));
    RunFrames(30);
    Tessarine::GuildMemberUnit* walker = CellNamed(info->getList(), &Tessarine::GuildMemberUnit::getName, kWalker);
    ASSERT_NE(nullptr, walker);
    ASSERT_TRUE(ClickOn(walker));
    Tessarine::GuildSocietyBtnsLayer* strip = info->getStrip();
    ASSERT_TRUE(RunUntil([&] { return strip->getParent() != nullptr && Shown(strip); }, 60));
    RunFrames(20);
    Shot("member_strip");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(strip, Tessarine::GuildSocietyBtnsLayer::kManageTag)));
    Tessarine::GuildMemberEdit* edit = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (edit = info->getMemberEdit()) != nullptr && Shown(edit); }, 60));
    RunFrames(20);
    Shot("member_edit");
    ASSERT_TRUE(ClickItem(edit, menu_selector(Tessarine::GuildMemberEdit::btnViceMasterCallback)));
    ASSERT_TRUE(ConfirmBox());
    ASSERT_TRUE(RunUntil([&] {
        return Got(181) >= 1 && hero->guildSubject->GetGuild()->GetGuildPosition(kWalker) == Tessarine::GP_Elder;
    })) << Transcript();
    EXPECT_EQ(1u, Sent(186));
    RunFrames(20);
    Shot("elder");
    ASSERT_TRUE(ClickItem(edit, menu_selector(Tessarine::GuildMemberEdit::btnCloseCallback)));

    // ---- a new announcement ----
    ASSERT_TRUE(ClickItem(info, menu_selector(Tessarine::GuildInfoLayer::btnAnnouncementCallback)));
    Tessarine::EditAnnouncementLayer* announce = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (announce = info->getAnnouncementLayer()) != nullptr && Shown(announce); }));
    RunFrames(20);
    ASSERT_NO_FATAL_FAILURE(
        TypeInto(NodeUtil::getDeepChildByTag(announce, Tessarine::EditAnnouncementLayer::kInputTag), kAnnouncement));
    ASSERT_TRUE(ClickItem(announce, menu_selector(Tessarine::EditAnnouncementLayer::btnConfirmCallback)));
    ASSERT_TRUE(RunUntil([&] {
        return Got(189) == 1 && TextOf(NodeUtil::getDeepChildByTag(info, Tessarine::GuildInfoLayer::kAnnouncementTag)) ==
                                    kAnnouncement;
    })) << Transcript();
    RunFrames(20);
    Shot("announcement");

    // ---- the hall: a prayer, the level-up and the day's stamina ----
    ASSERT_TRUE(ClickTab(guild, CGuildLayer::kTabActivity));
    Tessarine::GuildActivityLayer* activity = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (activity = guild->getActivityLayer()) != nullptr && Shown(activity); }, 120));
    RunFrames(30);
    Shot("activity");
    ASSERT_TRUE(ClickItem(activity, menu_selector(Tessarine::GuildActivityLayer::btnLotteryCallback)));
    Tessarine::CGuildHallLayer* hall = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (hall = activity->getHallLayer()) != nullptr && Shown(hall); }, 120));
    RunFrames(20);
    ASSERT_TRUE(ClickItem(hall, menu_selector(Tessarine::CGuildHallLayer::btnContribution0)));
    ASSERT_TRUE(RunUntil([&] { return Got(188) == 1 && Got(180) >= 1 && hero->guildSubject->qiFuNum == 1; }))
        << Transcript();
    EXPECT_EQ(1u, Sent(195));
    const unsigned level = hero->guildSubject->GetGuild()->Lev;
    cocos2d::CCMenuItem* up =
        dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(hall, Tessarine::CGuildHallLayer::kLevelUpTag));
    ASSERT_NE(nullptr, up);
    ASSERT_TRUE(RunUntil([&] { return up->isEnabled(); }, 120));
    ASSERT_TRUE(Click(up));
    ASSERT_TRUE(RunUntil([&] { return Got(175) == 1 && hero->guildSubject->GetGuild()->Lev == level + 1; }))
        << Transcript();
    ASSERT_TRUE(ClickItem(hall, menu_selector(Tessarine::CGuildHallLayer::btnOkGetTiLi)));
    ASSERT_TRUE(RunUntil([&] {
        return hero->get_SingleValue(Tessarine::SVC_GuildStation) == 1 &&
               Shown(NodeUtil::getDeepChildByTag(hall, Tessarine::CGuildHallLayer::kTakenTag));
    })) << Transcript();
    EXPECT_EQ(1u, Sent(202));
    RunFrames(30);
    Shot("hall");
    ASSERT_TRUE(ClickItem(hall, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback)));
    ASSERT_TRUE(RunUntil([&] { return !Shown(hall); }, 120));

    // ---- the academy: a donation for the chosen skill ----
    ASSERT_TRUE(ClickItem(activity, menu_selector(Tessarine::GuildActivityLayer::btnContributionCallback)));
    Tessarine::CGuildLearningLayer* academy = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (academy = activity->getLearningLayer()) != nullptr && Shown(academy); }, 120));
    RunFrames(20);
    ASSERT_TRUE(ClickItem(academy, menu_selector(Tessarine::CGuildLearningLayer::btnContributionCallback)));
    Tessarine::GuildContributionLayer* donate = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (donate = academy->getContributionLayer()) != nullptr && Shown(donate); }));
    RunFrames(20);
    ASSERT_TRUE(ClickItem(donate, menu_selector(Tessarine::GuildContributionLayer::btnContribution0)));
    ASSERT_TRUE(RunUntil([&] { return Got(200) >= 1; })) << Transcript();
    EXPECT_EQ(1u, Sent(198));
    RunFrames(30);
    Shot("academy");

    // ---- back in town: the hero's guild on the equipment panel, the first
    // guild's master with its rank and title plate ----
    ASSERT_TRUE(ClickItem(donate, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback)));
    ASSERT_TRUE(RunUntil([&] { return !Shown(donate); }, 120));
    ASSERT_TRUE(ClickItem(academy, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback)));
    ASSERT_TRUE(RunUntil([&] { return !Shown(academy); }, 120));
    ASSERT_TRUE(Click(FindItem(guild, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback))));
    ASSERT_TRUE(RunUntil([&] { return hud->getUIStack().empty(); }, 120));
    ASSERT_NO_FATAL_FAILURE(Unfold(hud, FuncButton(hud, kEquipButton)));
    ASSERT_TRUE(Click(FuncButton(hud, kEquipButton)));
    Tessarine::CEquipLayer* equip = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        std::vector<Tessarine::CEquipLayer*> panels;
        FindAll(hud, panels);
        equip = panels.empty() ? nullptr : panels.front();
        return equip && Shown(equip);
    }, 120));
    RunFrames(30);
    EXPECT_NE(std::string::npos,
              TextOf(NodeUtil::getDeepChildByTag(equip, Tessarine::BuddyEquipUnitLayer::kGuildTag)).find(kOwnGuild));
    Shot("equip_guild");
    while (!hud->getUIStack().empty()) {
        const size_t open = hud->getUIStack().size();
        ASSERT_TRUE(PressBack());
        ASSERT_TRUE(RunUntil([&] { return hud->getUIStack().size() < open; }, 120));
    }
    Tessarine::MainGameScene* town = Town();
    ASSERT_NE(nullptr, town);
    Tessarine::QMUnit* walkerUnit = town->getWorldScene()->m_Units.count(kWalkerUnit)
                                        ? town->getWorldScene()->m_Units[kWalkerUnit].get()
                                        : nullptr;
    ASSERT_NE(nullptr, walkerUnit);
    ASSERT_TRUE(RunUntil([&] {
        return walkerUnit->guildLabel && walkerUnit->nameContainer &&
               walkerUnit->nameContainer->getChildByTag(Tessarine::QMUnit::kTitleEffectTag);
    })) << Transcript();
    EXPECT_EQ(std::string("<青云门>【宗主】"), walkerUnit->guildLabel->getString());
    Shot("town_labels");
}

}  // namespace guildendtoend_test
