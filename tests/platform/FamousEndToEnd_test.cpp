// The famous persons as a player meets them: the real shell offscreen
// against the devserver, touches pushed into the window. The town's "名人"
// button opens the roster on its last dynasty; the 隋 tab shows 诸葛亮, whose
// card's exchange button asks for the visit times (256) and opens his
// details. The gift button opens the gifts: a held item is given at once
// (251, answered by 252 with the new relation on the bar); the gold-only
// gift asks before spending gold, and its answer raises the relation state,
// which teaches his assist skill (299 before 252): the meeting animation,
// then "恭喜! 从(诸葛亮)处习得援助技能(...)". The assist tab then lists that
// skill, and a tap on the first assist key puts it there (304). Last, the
// letter of introduction from the bag (69) makes 岳飞 known (252 kind 15 with
// the show flag): the roster opens on his page with his card filling up.
// Each step is saved under build/screenshots/FamousEndToEnd/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/ShellRunSupport.h"
#include "subject/CFamousPersonSubject.h"
#include "battle/SkillAttribute.h"
#include "subject/QMSkillSubject.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/FamousWidgets.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/hero/FamousAdvancedRelationLayer.h"
#include "ui/screens/hero/FamousInfoLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/FamousSkillLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/mission/MissionAnimateLayer.h"
#include "unit/QMHeroUnit.h"

namespace famousendtoend_test {

using Tessarine::CFamousAdvancedRelationLayer;
using Tessarine::CFamousLayer;
using Tessarine::CFamousPersonSubject;
using Tessarine::FamousInfoLayer;
namespace NodeUtil = Tessarine::NodeUtil;

constexpr unsigned kShopkeeperUnit = 101;
constexpr int kFamousButton = 17;
// 诸葛亮 of 隋 (page 1), state 1 with relation 5; his second relation state
// teaches the assist skill 23.
constexpr unsigned kZhuge = 3;
constexpr unsigned kSuiPage = 1;
constexpr unsigned kAssistSkill = 23;
// 岳飞 of 宋 (page 3), made known by the letter (item 49).
constexpr unsigned kYue = 6;
constexpr unsigned kSongPage = 3;
constexpr unsigned kLetter = 49;
// The gifts of 诸葛亮: an item the hero holds, then a gold-only gift.
constexpr unsigned kHeldGift = 0;
constexpr unsigned kGoldGift = 2;

class FamousEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("famous_e2e")); }
    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("FamousEndToEnd", step); }

    const Tessarine::QMFamousUnit* Zhuge() const { return hero->famousSubject->getUnitByID(kZhuge); }

    // The roster's card of a person, or null.
    static Tessarine::FamousItemIconCtl* CardOf(CFamousLayer* roster, unsigned id) {
        for (unsigned i = 0; i < roster->getCardCount(); ++i) {
            Tessarine::FamousItemIconCtl* card = roster->getCard(i);
            if (card && card->getTag() == static_cast<int>(id)) return card;
        }
        return nullptr;
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(FamousEndToEnd, RosterGiftsAssistSkillAndALetterOfIntroduction) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    ASSERT_TRUE(RunUntil([&] { return hero->famousSubject && hero->skillSubject && Zhuge(); })) << Transcript();

    // ---- the town's button opens the roster ----
    Tessarine::CMainGameLayer* hud = Hud();
    Tessarine::MainFuncBtn* button = FuncButton(hud, kFamousButton);
    ASSERT_NE(nullptr, button);
    ASSERT_NO_FATAL_FAILURE(Unfold(hud, button));
    ASSERT_TRUE(Tap(button));
    CFamousLayer* roster = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (roster = Topmost<CFamousLayer>()) != nullptr && Shown(roster); }, 120));
    EXPECT_EQ(6u, roster->getCurrentPage());
    RunFrames(30);
    Shot("01_roster");

    // ---- the 隋 tab, then 诸葛亮's card ----
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(roster, 17060 + static_cast<int>(kSuiPage))));
    ASSERT_TRUE(RunUntil([&] { return roster->getCurrentPage() == kSuiPage && CardOf(roster, kZhuge); }, 60));
    RunFrames(90);
    Shot("02_sui_page");
    const size_t timesAsked = Sent(256);
    ASSERT_TRUE(Tap(FindItem(CardOf(roster, kZhuge), menu_selector(Tessarine::FamousItemIconCtl::btnFamousExchange))));
    FamousInfoLayer* info = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(info = roster->getInfoLayer()); }, 60));
    EXPECT_GT(Sent(256), timesAsked) << "the details ask for the visit times";
    RunFrames(60);
    Shot("03_details");

    // ---- the gifts: a held item at once ----
    ASSERT_TRUE(Tap(info->getGiftButton()));
    CFamousAdvancedRelationLayer* gifts = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(gifts = info->getGiftLayer()); }, 60));
    RunFrames(40);
    Shot("04_gifts");
    const unsigned before = Zhuge()->relation;
    cocos2d::CCNode* heldButton =
        NodeUtil::getDeepChildByTag(gifts, CFamousAdvancedRelationLayer::kFirstButtonTag + 10 * static_cast<int>(kHeldGift));
    ASSERT_TRUE(Tap(heldButton));
    ASSERT_TRUE(RunUntil([&] { return Zhuge()->relation > before; })) << Transcript();
    EXPECT_EQ(1u, Sent(251));
    EXPECT_EQ(1u, Got(252));
    EXPECT_EQ(1u, Zhuge()->relationState);
    RunFrames(20);
    Shot("05_item_given_gain_flying");
    RunFrames(90);

    // ---- the gold-only gift: asked first, then the state that teaches ----
    cocos2d::CCNode* goldButton =
        NodeUtil::getDeepChildByTag(gifts, CFamousAdvancedRelationLayer::kFirstButtonTag + 10 * static_cast<int>(kGoldGift));
    ASSERT_TRUE(Tap(goldButton));
    Tessarine::MessageLayer* box = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (box = Box()) != nullptr; }, 60));
    EXPECT_EQ(1u, Sent(251)) << "nothing is sent before the answer";
    RunFrames(10);
    Shot("06_gold_question");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(box, Tessarine::MessageLayer::kTagButton1)));
    ASSERT_TRUE(RunUntil([&] { return Zhuge()->relationState == 2; })) << Transcript();
    EXPECT_EQ(2u, Sent(251));
    EXPECT_EQ(2u, Got(252));
    EXPECT_TRUE(static_cast<bool>(hero->skillSubject->FindSkill(kAssistSkill, false))) << "299 taught the assist skill first";
    // The meeting animation of the new state, then the teaching's message.
    RunFrames(20);
    Shot("07_state_animation");
    ASSERT_TRUE(PlayThroughAnimation());
    ASSERT_TRUE(RunUntil([&] { return (box = Box()) != nullptr; }, 600));
    const std::string taught = TextOf(NodeUtil::getDeepChildByTag(box, Tessarine::MessageLayer::kTagContent));
    EXPECT_NE(std::string::npos, taught.find("恭喜! 从(诸葛亮)处习得援助技能(")) << taught;
    RunFrames(10);
    Shot("08_skill_taught");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(box, Tessarine::MessageLayer::kTagButton1)));
    ASSERT_TRUE(RunUntil([&] { return Box() == nullptr; }, 60));

    // ---- the assist tab: the new skill onto the first assist key ----
    ASSERT_TRUE(Tap(FindItem(gifts, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback))));
    ASSERT_TRUE(RunUntil([&] { return !Shown(gifts); }, 120));
    ASSERT_TRUE(Tap(FindItem(info, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback))));
    ASSERT_TRUE(RunUntil([&] { return !Shown(info); }, 60));
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(roster, CFamousLayer::kSkillTabTag)));
    Tessarine::CFamousSkillLayer* assist = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(assist = roster->getSkillLayer()); }, 60));
    RunFrames(30);
    Shot("09_assist_page");
    Tessarine::SkillIconCtl* cell = nullptr;
    for (unsigned i = 0; !cell; ++i) {
        Tessarine::SkillIconCtl* c = assist->getCell(i);
        if (!c) break;
        if (c->getSkill() && c->getSkill()->ID == kAssistSkill) cell = c;
    }
    ASSERT_NE(nullptr, cell) << "the assist page lists the taught skill";
    ASSERT_TRUE(Tap(cell));
    ASSERT_TRUE(Tap(assist->getKey(0)));
    ASSERT_TRUE(RunUntil([&] { return Sent(304) == 1; }, 120)) << Transcript();
    RunFrames(30);
    Shot("10_assist_key");

    // ---- the letter from the bag: 岳飞 joins on the roster ----
    ASSERT_TRUE(Tap(FindItem(roster, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback))));
    ASSERT_TRUE(RunUntil([&] { return Topmost<CFamousLayer>() == nullptr; }, 60));
    ASSERT_NE(nullptr, OpenBag());
    const long letter = BagSlotOf(*hero, kLetter);
    ASSERT_GE(letter, 0);
    ASSERT_NO_FATAL_FAILURE(UseFromBag("FamousEndToEnd", letter, {Tessarine::ItemDescFunc_Use, Tessarine::ItemDescFunc_UseAndClose}));
    ASSERT_TRUE(RunUntil([&] { return Got(252) == 3 && hero->famousSubject->getUnitByID(kYue); })) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return (roster = Topmost<CFamousLayer>()) != nullptr && Shown(roster); }, 120));
    ASSERT_TRUE(RunUntil([&] { return roster->getCurrentPage() == kSongPage && CardOf(roster, kYue); }, 300));
    RunFrames(20);
    Shot("11_letter_card_filling");
    // The filled bar ends in the person's page drawn again, now acquainted.
    ASSERT_TRUE(RunUntil([&] {
        Tessarine::FamousItemIconCtl* card = CardOf(roster, kYue);
        return card && TextOf(NodeUtil::getDeepChildByTag(card, CFamousLayer::kCardStateTag)) == "初识";
    }, 600));
    RunFrames(30);
    Shot("12_letter_joined");
}

}  // namespace famousendtoend_test
