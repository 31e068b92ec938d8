// The first hour of a new player, through the real window: every press a
// mouse event at a window point, every letter typed through the window's
// text input, the back key the window's Escape, from a fresh data folder.
// A new account is signed in, sees the comic and makes its hero; in the town
// the sign-in screen's card is taken (one day signed opens no series prize
// yet), then the seven-day gift, and
// the online award that falls due on entering pops up by itself once they are
// closed and, taken, gives what it listed; the
// function row is used twice in a row; the NPC dialog dims the town; every
// full-screen screen of the HUD that a new hero has opens and the back key
// closes it whole, the buttons of functions above its level not offered, and
// the activity list too; the first stage's story is tapped through, its
// battle is won, its first chest opened, and the town's victory card
// names the hero and shows the copper the wallet gained, the town's map
// drawn around it and the hero on it once it is closed; last, the first
// mission is taken, its visit made and handed in as the HUD's mission
// picture leads to each. Each step is saved under
// build/screenshots/TourFirstHour/.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <iostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/ImageTestSupport.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "map/ActionShape.h"
#include "platform/SignInView.h"
#include "platform/TourSupport.h"
#include "subject/QMLoginReward.h"
#include "subject/QMLoginSevenDay.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CLevelUpInfoLayer.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/MissionWidgets.h"
#include "ui/controls/StageWidgets.h"
#include "ui/screens/activity/ActivityAwardResultLayer.h"
#include "ui/screens/activity/ActivityListLayer.h"
#include "ui/screens/activity/ItemSetlistLayer.h"
#include "ui/screens/activity/LandRewardLayer.h"
#include "ui/screens/activity/LoginSevenDayActivityLayer.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/TreasureBoxLayer.h"
#include "ui/screens/entry/NewbieComicScene.h"
#include "ui/screens/entry/RoleCreationScene.h"
#include "ui/screens/equip/CKitbagLayer.h"
#include "ui/screens/main/BattleDLevelChooseLayer.h"
#include "ui/screens/main/BattleStageChooseLayer.h"
#include "ui/screens/main/FightResultLayer.h"
#include "unit/QMHeroUnit.h"

namespace tourfirsthour_test {

namespace NodeUtil = Tessarine::NodeUtil;
using Tessarine::CMainGameLayer;
using Tessarine::SignInView;

// The sample town's stage envoy (town.xml).
constexpr unsigned kEnvoyUnit = 105;
// The sample town's first mission (初入江湖): the shopkeeper's, a visit to the messenger.
constexpr unsigned kFirstMission = 1;
constexpr const char* kAccount = "xinshou8";
// The town HUD's combat value (the main layout's label).
constexpr int kHudCombatTag = 4111;

// A saved screen read back: RGBA, rows top-down.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

Picture ReadPng(const std::string& path) {
    Picture picture;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.swap(pixels);
    return picture;
}

// A box of the window, from its top-left corner.
struct Area {
    const char* what;
    int x, y, w, h;
};

// The mean brightness (0..255) of a box of the picture; -1 outside it.
double Brightness(const Picture& p, const Area& b) {
    if (b.x < 0 || b.y < 0 || b.w <= 0 || b.h <= 0 || b.x + b.w > p.width || b.y + b.h > p.height) return -1;
    double sum = 0;
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x) {
            const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            sum += 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2];
        }
    return sum / (static_cast<double>(b.w) * b.h);
}

// The pictures drawn at node and below it (backgrounds too), by the names
// the texture cache keeps them under.
void PicturesUnder(cocos2d::CCNode* node, std::vector<std::string>& out) {
    if (!node || !node->isVisible()) return;
    if (cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(node))
        if (sprite->getTexture())
            out.push_back(cocos2d::CCTextureCache::sharedTextureCache()->keyForTexture(sprite->getTexture()));
    cocos2d::CCArray* children = node->getChildren();
    for (unsigned i = 0; children && i < children->count(); ++i)
        PicturesUnder(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i)), out);
}

// Whether what is drawn at node shows the picture of that file, pixel for
// pixel (whatever file the screen took it from).
bool ShowsPicture(cocos2d::CCNode* node, const std::string& path) {
    const image_test_support::Picture want = image_test_support::decodePicture(path);
    if (want.width == 0) return false;
    std::vector<std::string> shown;
    PicturesUnder(node, shown);
    for (const std::string& key : shown)
        if (!key.empty() && image_test_support::decodePicture(key) == want) return true;
    return false;
}

// The sample's item of that name; null for none.
const Tessarine::ItemAttribute* ItemNamed(const std::string& name) {
    auto& items = Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::ItemAttribute>("db/ItemAttribute.xml");
    for (const auto& record : items.records)
        if (record && name == record->Name.c_str()) return record.get();
    return nullptr;
}

class TourFirstHour : public tour_support::TourRun {
protected:
    void SetUp() override {
        TourRun::SetUp();
        shotSuite = "TourFirstHour";
    }
    void TearDown() override {
        hero.reset();
        TourRun::TearDown();
    }

    // The hero's bag as a player reads it: each item's name and how many.
    std::map<std::string, int> BagByName() {
        std::map<std::string, int> bag;
        const stl::shared_ptr<Tessarine::QMWallet> wallet = hero->GetWallet(Tessarine::Wallet_1);
        for (unsigned long slot = 0; wallet && slot < wallet->get_SlotCount(); ++slot) {
            const stl::shared_ptr<Tessarine::QMGoods> goods = (*wallet)[slot];
            if (goods && goods->item) bag[goods->item->Name.c_str()] += goods->get_Stack();
        }
        return bag;
    }

    std::string ShotPath(const std::string& name) const {
        return std::string(SCREENSHOTS_DIR) + "/" + shotSuite + "/" + name + ".png";
    }

    // Text typed as the window's text input delivers it; "\n" is Return.
    void TypeKeys(const std::string& text) {
        size_t start = 0;
        while (start <= text.size()) {
            const size_t lineBreak = text.find('\n', start);
            const std::string part =
                text.substr(start, lineBreak == std::string::npos ? std::string::npos : lineBreak - start);
            SDL_Event e;
            if (!part.empty()) {
                std::memset(&e, 0, sizeof(e));
                e.type = SDL_TEXTINPUT;
                std::strncpy(e.text.text, part.c_str(), sizeof(e.text.text) - 1);
                ASSERT_EQ(1, SDL_PushEvent(&e));
                RunFrames(2);
            }
            if (lineBreak == std::string::npos) return;
            std::memset(&e, 0, sizeof(e));
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_RETURN;
            ASSERT_EQ(1, SDL_PushEvent(&e));
            RunFrames(2);
            start = lineBreak + 1;
        }
    }

    // The dialog of that kind anywhere on the town's UI stack.
    template <class T>
    T* Stacked() {
        for (const auto& entry : Hud()->getUIStack())
            if (T* found = dynamic_cast<T*>(entry.node)) return found;
        return nullptr;
    }
    // The prize dialog over the town, when one shows.
    Tessarine::ActivityAwardResultLayer* ShownAward() { return FirstShown<Tessarine::ActivityAwardResultLayer>(); }
    std::string TopName() {
        const auto& stack = Hud()->getUIStack();
        return stack.empty() ? std::string("none") : typeid(*stack.back().node).name();
    }

    // The town's map fills the window's edges (the sky above the HUD's
    // top row, the ground's strip along the bottom), and with nothing over
    // the hero its box shows a figure, not one flat colour: a town whose map
    // is gone shows only the HUD on black. Each dialog's shade over the town
    // darkens it: floor is the least brightness the edges keep.
    void ExpectTownDrawn(const std::string& shot, bool heroInView, double floor = 30) {
        const Picture picture = ReadPng(ShotPath(shot));
        ASSERT_GT(picture.width, 0) << shot;
        for (const Area& b : {Area{"the sky", 560, 0, 80, 20}, Area{"the ground", 300, 600, 700, 20}})
            EXPECT_GT(Brightness(picture, b), floor) << shot << ": " << b.what << " is dark";
        if (!heroInView) return;
        Tessarine::ActionShape* figure = hero ? hero->GetActionShape() : nullptr;
        cocos2d::CCNode* sprite = figure ? figure->GetSprite() : nullptr;
        ASSERT_NE(nullptr, sprite) << shot << ": the hero has no figure";
        const cocos2d::CCRect box = ScreenBox(sprite);
        const Area area{"the hero", static_cast<int>(box.getMinX()),
                        Tessarine::AppController::kFrameHeight - static_cast<int>(box.getMaxY()),
                        static_cast<int>(box.size.width), static_cast<int>(box.size.height)};
        ASSERT_GT(area.w, 4) << shot;
        ASSERT_GT(area.h, 4) << shot;
        double least = 255, most = 0;
        for (int y = area.y; y < area.y + area.h; y += 2)
            for (int x = area.x; x < area.x + area.w; x += 2) {
                const double b = Brightness(picture, Area{"", x, y, 1, 1});
                if (b < 0) continue;
                least = std::min(least, b);
                most = std::max(most, b);
            }
        EXPECT_GT(most - least, 40) << shot << ": the hero's box is one flat colour";
    }

    // The boxes of the window that a dialog in its middle leaves outside:
    // the HUD's corners and the town at the window's edges.
    static std::vector<Area> Surroundings() {
        return {{"the hero's portrait", 10, 10, 120, 90},
                {"the top right", 1120, 10, 150, 90},
                {"the bottom left", 10, 630, 120, 80},
                {"the function buttons", 1150, 610, 120, 100},
                {"the left edge", 0, 250, 30, 220},
                {"the right edge", 1250, 250, 30, 220}};
    }
    // Each surrounding box is darker in the shot with the dialog than in
    // the one without.
    // Over a dialog that dims already, a second dimming darkens less, and
    // walkers at the window's edges move between the shots: a smaller factor.
    void ExpectDimmed(const std::string& with, const std::string& without, const std::string& what,
                      double factor = 0.8) {
        const Picture dimmed = ReadPng(ShotPath(with));
        const Picture bright = ReadPng(ShotPath(without));
        ASSERT_GT(dimmed.width, 0) << with;
        ASSERT_GT(bright.width, 0) << without;
        for (const Area& b : Surroundings()) {
            const double before = Brightness(bright, b);
            const double after = Brightness(dimmed, b);
            if (before < 24) continue;  // dark already: nothing to compare
            EXPECT_LT(after, before * factor) << what << ": " << b.what << " is not dimmed (" << after << " against "
                                           << before << ")";
        }
    }

    // The item named by the cell's name label shows its own picture at its icon.
    static ::testing::AssertionResult ShowsItsItem(cocos2d::CCNode* cell, int nameTag, int iconTag) {
        if (!cell) return ::testing::AssertionFailure() << "no cell";
        const std::string name = TextOf(NodeUtil::getDeepChildByTag(cell, nameTag));
        const Tessarine::ItemAttribute* item = ItemNamed(name);
        if (!item) return ::testing::AssertionFailure() << "no item named \"" << name << "\"";
        if (!ShowsPicture(NodeUtil::getDeepChildByTag(cell, iconTag), item->IconPath.c_str()))
            return ::testing::AssertionFailure() << name << " is shown with another picture than " << item->IconPath.c_str();
        return ::testing::AssertionSuccess();
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
    // The texts of the online award's list: item names and counts.
    std::vector<std::string> awardListed;
};

TEST_F(TourFirstHour, ANewPlayersFirstHourThroughTheWindow) {
    const auto started = std::chrono::steady_clock::now();
    signInPanel = true;
    loginPopups = true;
    // The online award falls due as the town is entered (its first countdown
    // is ten minutes otherwise).
    ASSERT_NO_FATAL_FAILURE(
        Launch(SampleWorldWith("timed.xml", "<onlineAward due=\"0\"/>", "<onlineAward due=\"1\"/>")));

    // ---- the sign-in of a new account ----
    ASSERT_TRUE(RunUntil([&] {
        return dynamic_cast<Tessarine::LoginScene*>(Running()) && !app->getServerName().IsEmpty();
    })) << Transcript();
    RunFrames(240);
    cocos2d::CCMenuItem* enter = dynamic_cast<cocos2d::CCMenuItem*>(
        NodeUtil::getDeepChildByTag(Running(), Tessarine::CLoginLayer::kTagEnter));
    ASSERT_TRUE(enter && RunUntil([&] { return enter->isEnabled() && Shown(enter); }));
    Shot("01_login");
    ASSERT_TRUE(Tap(enter));
    ASSERT_TRUE(RunUntil([&] { return SignInView::current() != nullptr; }, 60));
    RunFrames(30);
    SignInView* panel = SignInView::current();
    EXPECT_EQ("", panel->text(SignInView::kFieldAccount)) << "a fresh data folder fills in nothing";
    ASSERT_NO_FATAL_FAILURE(TypeKeys(std::string(kAccount) + "\n"));
    ASSERT_NO_FATAL_FAILURE(TypeKeys("mima2024"));
    Shot("02_sign_in_typed");
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(panel, SignInView::kTagSignIn)));

    // ---- the comic, then the role creation ----
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<Tessarine::NewbieComicScene*>(Running()) != nullptr; }))
        << Transcript();
    EXPECT_EQ(1u, Count("new account: intro comic (363)"));
    RunFrames(60);
    Shot("03_comic");
    ASSERT_TRUE(RunUntil(
        [&] {
            if (dynamic_cast<Tessarine::RoleCreationScene*>(Running())) return true;
            ClickAt(cocos2d::CCPoint(640, 360));
            return false;
        },
        600));
    RunFrames(120);
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(Running(), Tessarine::RoleCreationLayer::kTagRandomName)));
    RunFrames(20);
    Shot("04_role_creation");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Running(), Tessarine::RoleCreationLayer::kTagCreate)));
    ASSERT_TRUE(RunUntil([&] { return LoadingShown(); })) << Transcript();
    Shot("05_loading");
    ASSERT_TRUE(RunUntil([&] {
        return Town() && Town()->getWorldScene() && Hud() && !LoadingShown() && app->getLeadHero() &&
               app->getLeadHero()->GetActionShape();
    })) << Transcript();
    hero = app->getLeadHero();
    const std::string heroName = hero->get_Name().c_str();
    EXPECT_FALSE(heroName.empty());
    EXPECT_NE(kAccount, heroName) << "the hero has the name made for it, not the account's";

    // ---- on entering: the sign-in screen and the seven-day gift, in the
    // order they come; the online award that fell due meanwhile waits until
    // they are closed, so it never takes a press meant for them ----
    ASSERT_TRUE(RunUntil([&] {
        return Stacked<Tessarine::CLandRewardLayer>() && Stacked<Tessarine::CLoginSevenDayActivityLayer>() &&
               Got(371) >= 1;
    }, 900)) << "stack " << Hud()->getUIStack().size() << " top " << TopName() << "\n"
             << Transcript();
    RunFrames(30);
    EXPECT_EQ(nullptr, Stacked<Tessarine::CItemSetlistLayer>()) << "the online award came up over the greetings";
    bool signedIn = false, sevenTaken = false, awardClosed = false;
    for (int guard = 0; guard < 6 && (!Hud()->getUIStack().empty() || !awardClosed); ++guard) {
        if (Hud()->getUIStack().empty()) {
            // The town is free: the award's contents come up now.
            EXPECT_TRUE(Within(60, [&] { return Topmost<Tessarine::CItemSetlistLayer>() != nullptr; }))
                << "the online award never came up";
            if (!Topmost<Tessarine::CItemSetlistLayer>()) break;
        }
        if (Tessarine::CLandRewardLayer* signIn = Topmost<Tessarine::CLandRewardLayer>()) {
            RunFrames(90);  // its buttons fade in
            Shot("06_sign_in");
            // Each series prize shows its item's own picture.
            for (unsigned i = 0; i < Tessarine::CLandRewardLayer::kSeriesCardCount; ++i)
                EXPECT_TRUE(ShowsItsItem(
                    NodeUtil::getDeepChildByTag(signIn, Tessarine::CLandRewardLayer::kFirstSeriesCardTag + int(i)),
                    Tessarine::CLandRewardLayer::kSeriesNameTag, Tessarine::CLandRewardLayer::kSeriesIconTag))
                    << "sign-in prize " << i;
            // A face-down card, pressed where it shows.
            const unsigned before = hero->loginReward ? hero->loginReward->RewardNum : 0;
            EXPECT_GT(before, 0u) << "a sign-in is left today";
            cocos2d::CCNode* card = nullptr;
            for (unsigned i = 0; i < Tessarine::CLandRewardLayer::kDayCardCount && !card; ++i) {
                cocos2d::CCNode* c =
                    NodeUtil::getDeepChildByTag(signIn, Tessarine::CLandRewardLayer::kFirstDayCardTag + int(i));
                if (c && !Shown(NodeUtil::getDeepChildByTag(c, Tessarine::CLandRewardLayer::kDayNameTag))) card = c;
            }
            ASSERT_NE(nullptr, card) << "no face-down card";
            EXPECT_TRUE(Tap(FindItem(card, menu_selector(Tessarine::CLandRewardLayer::btnscard))));
            EXPECT_TRUE(RunUntil([&] { return Sent(239) >= 1 && hero->loginReward->RewardNum < before; }, 300))
                << "the card does not answer a press\n"
                << Transcript();
            // The card taken turns over with its mark.
            EXPECT_TRUE(Within(60, [&] {
                return Shown(NodeUtil::getDeepChildByTag(card, Tessarine::CLandRewardLayer::kDayNameTag)) &&
                       Shown(NodeUtil::getDeepChildByTag(card, Tessarine::CLandRewardLayer::kDayTakenTag));
            })) << "the card taken stays face down";
            RunFrames(30);
            Shot("07_sign_in_card");
            // One day signed: the first series prize, for more days, stays shut.
            cocos2d::CCNode* series =
                NodeUtil::getDeepChildByTag(signIn, Tessarine::CLandRewardLayer::kFirstSeriesCardTag);
            cocos2d::CCMenuItem* take = FindItem(series, menu_selector(Tessarine::CLandRewardLayer::GetRewardBtn));
            ASSERT_NE(nullptr, take);
            EXPECT_EQ(1u, hero->loginReward->AccumulateDay);
            EXPECT_FALSE(take->isEnabled()) << "a first day opens the first series prize";
            EXPECT_TRUE(CloseTop<Tessarine::CLandRewardLayer>(
                FindItem(signIn, menu_selector(Tessarine::CLandRewardLayer::btnCloseCallback))));
            signedIn = true;
        } else if (Tessarine::CLoginSevenDayActivityLayer* seven = Topmost<Tessarine::CLoginSevenDayActivityLayer>()) {
            RunFrames(30);
            Shot("09_seven_day");
            // Each day's gift shows its item's own picture, as the bag does.
            for (int day = 0; day < 3; ++day)
                EXPECT_TRUE(ShowsItsItem(seven->getPageScroll()->getUnitByTag(day),
                                         Tessarine::CLoginSevenDayActivityLayer::kNameTag,
                                         Tessarine::CLoginSevenDayActivityLayer::kIconTag))
                    << "seven-day gift of day " << day;
            cocos2d::CCMenuItem* today = nullptr;
            std::vector<cocos2d::CCMenuItem*> items;
            FindAll(seven, items);
            for (cocos2d::CCMenuItem* item : items)
                if (item->getSelector() == menu_selector(Tessarine::CLoginSevenDayActivityLayer::btnCallback) &&
                    item->getTag() == Tessarine::CLoginSevenDayActivityLayer::kButtonBaseTag && Shown(item))
                    today = item;
            EXPECT_TRUE(Tap(today)) << "today's gift has no button";
            EXPECT_TRUE(RunUntil([&] { return (hero->loginSevenDay->m_GetFlg & 1u) != 0; }, 300)) << Transcript();
            RunFrames(20);
            Shot("10_seven_day_taken");
            EXPECT_TRUE(CloseTop<Tessarine::CLoginSevenDayActivityLayer>()) << "the back key closes the seven days";
            sevenTaken = true;
        } else if (Tessarine::CItemSetlistLayer* award = Topmost<Tessarine::CItemSetlistLayer>()) {
            EXPECT_TRUE(signedIn && sevenTaken) << "the online award came up over a greeting";
            RunFrames(30);
            Shot("11_online_award");
            awardListed.clear();
            std::vector<cocos2d::CCLabelTTF*> labels;
            FindAll(award->getGrid(), labels);
            for (cocos2d::CCLabelTTF* label : labels)
                if (Shown(label)) awardListed.push_back(TextOf(label));
            EXPECT_TRUE(CloseTop<Tessarine::CItemSetlistLayer>()) << "the back key closes the online award";
            RunFrames(20);
            // What it covered, bright again (the camera has not moved).
            Shot("12_online_award_closed");
            ExpectDimmed("11_online_award", "12_online_award_closed", "the online award", 0.9);
            awardClosed = award != Topmost<Tessarine::CItemSetlistLayer>();
        } else {
            ADD_FAILURE() << "unexpected on top: " << TopName();
            ClearStack();
        }
    }
    EXPECT_TRUE(signedIn && sevenTaken && awardClosed);
    ASSERT_TRUE(Hud()->getUIStack().empty()) << TopName();
    RunFrames(30);

    // ---- the award taken with its button: it gives what its list showed ----
    {
        std::map<std::string, int> before = BagByName();
        const int copper = hero->GetCurrency(Tessarine::MoneyClassify_Copper);
        const unsigned exp = hero->get_Exp();
        ASSERT_TRUE(Tap(FindItem(Hud(), menu_selector(CMainGameLayer::btnOnlineAwardCallback))));
        ASSERT_TRUE(RunUntil([&] { return Got(369) >= 1; }, 300)) << Transcript();
        RunFrames(30);
        EXPECT_EQ(copper, hero->GetCurrency(Tessarine::MoneyClassify_Copper)) << "copper the list did not show";
        EXPECT_EQ(exp, hero->get_Exp()) << "experience the list did not show";
        std::map<std::string, int> after = BagByName();
        int gained = 0;
        for (const auto& goods : after) {
            const int more = goods.second - before[goods.first];
            if (more <= 0) continue;
            gained += more;
            const auto listed = std::find(awardListed.begin(), awardListed.end(), goods.first);
            EXPECT_TRUE(listed != awardListed.end()) << goods.first << " was given but not listed";
            EXPECT_TRUE(std::find(awardListed.begin(), awardListed.end(), std::to_string(more)) != awardListed.end())
                << goods.first << " x" << more << " was not the count listed";
        }
        EXPECT_GT(gained, 0) << "the award gave nothing";
    }
    Shot("13_town");
    // Over the heads: a VIP badge beside the names of the ranked (the VIP 2
    // hero, the sample's VIP players), none beside an NPC's or a VIP 0 name.
    int npcs = 0, ranked = 0;
    for (const auto& entry : Town()->getWorldScene()->m_Units) {
        Tessarine::QMUnit* unit = entry.second.get();
        if (!unit || !Shown(unit->nameLabel)) continue;
        const uint32_t vip = unit->get_ShowName() == hero->get_ShowName() ? hero->get_SingleValue(Tessarine::SVC_Vip)
                                                                         : unit->GetVipLevel();
        const bool badge = Shown(unit->nameContainer->getChildByTag(Tessarine::QMUnit::kVipIconTag));
        EXPECT_EQ(vip != 0, badge) << unit->get_ShowName().c_str() << " at VIP " << vip;
        npcs += dynamic_cast<Tessarine::QMPopulaceUnit*>(unit) ? 1 : 0;
        ranked += vip != 0 ? 1 : 0;
    }
    EXPECT_LT(0, npcs);
    EXPECT_LT(1, ranked) << "the hero and the sample's VIP players";

    // ---- the function row twice in a row: the bag, closed, the bag again ----
    CMainGameLayer* hud = Hud();
    cocos2d::CCNode* total = NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagTotalButton);
    ASSERT_NE(nullptr, total);
    const float totalScaleX = total->getScaleX(), totalScaleY = total->getScaleY();
    cocos2d::CCNode* bagButton = HudButton(menu_selector(CMainGameLayer::btnBagCallback));
    ASSERT_TRUE(OnScreen(bagButton));
    Shot("14_function_row");
    const cocos2d::CCPoint bagAt =
        bagButton->convertToWorldSpace(cocos2d::CCPoint(bagButton->getContentSize().width / 2,
                                                        bagButton->getContentSize().height / 2));
    ASSERT_TRUE(ClickAt(bagAt));
    ASSERT_TRUE(RunUntil([&] { return Shown(Topmost<Tessarine::CKitbagLayer>()); }, 120)) << TopName();
    RunFrames(20);
    Shot("15_bag");
    {
        // Every item in the bag shows its own picture.
        std::vector<Tessarine::ItemIconCtl*> cells;
        FindAll(Topmost<Tessarine::CKitbagLayer>(), cells);
        int items = 0;
        for (Tessarine::ItemIconCtl* cell : cells) {
            const Tessarine::ItemAttribute* item = cell->getItemAttribute();
            if (!item || !Shown(cell) || item->IconPath.IsEmpty()) continue;
            ++items;
            EXPECT_TRUE(ShowsPicture(cell, item->IconPath.c_str())) << "the bag shows " << item->Name.c_str();
        }
        EXPECT_LT(0, items);
    }
    EXPECT_TRUE(BackClosesAll()) << "the back key leaves " << TopName();
    ClearStack();
    RunFrames(30);
    Shot("16_function_row_after_bag");
    EXPECT_TRUE(OnScreen(bagButton)) << "the function row folded when the bag closed";
    const cocos2d::CCPoint standing = hero->GetActionShape()->get_Location();
    ASSERT_TRUE(ClickAt(bagAt));
    const bool again = Within(120, [&] { return Shown(Topmost<Tessarine::CKitbagLayer>()); });
    EXPECT_TRUE(again) << "a second press where 背包 was does not open the bag";
    RunFrames(20);
    const cocos2d::CCPoint after = hero->GetActionShape()->get_Location();
    EXPECT_TRUE(after.x == standing.x && after.y == standing.y) << "the press walked the hero";
    Shot("17_bag_again");
    // On an empty stack the back key opens the settings.
    if (again) EXPECT_TRUE(BackClosesAll()) << "the back key leaves " << TopName();
    ClearStack();
    RunFrames(30);
    // A press squash left half way shows as unequal scales; a pulse keeps them equal.
    EXPECT_NEAR(totalScaleX / totalScaleY, total->getScaleX() / total->getScaleY(), 0.02)
        << "the + button is squashed after use: " << total->getScaleX() << " x " << total->getScaleY();
    Shot("18_function_row_used");

    // ---- a dialog over the town: the stage envoy's, dimming the rest ----
    Tessarine::InteractiveLayer* envoy = TalkTo(kEnvoyUnit);
    ASSERT_NE(nullptr, envoy) << Transcript();
    Shot("19_npc_dialog");
    EXPECT_TRUE(BackClosesAll()) << "the back key leaves " << TopName();
    ClearStack();
    RunFrames(20);
    Shot("20_npc_dialog_closed");
    ExpectDimmed("19_npc_dialog", "20_npc_dialog_closed", "the NPC dialog");

    // ---- every full-screen screen of the HUD, closed whole by the back key;
    // those of functions above the hero's level offer no button yet ----
    int step = 21;
    int lockedScreens = 0;
    for (const HudScreen& s : HudScreens()) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(hud->getUIStack().empty()) << TopName();
        // A function the new hero has not reached the level of is not offered yet.
        if (Tessarine::MainFuncBtn* locked = dynamic_cast<Tessarine::MainFuncBtn*>(FindItem(hud, s.handler)))
            if (locked->levelRule > hero->get_Level()) {
                EXPECT_FALSE(Shown(locked)) << s.name << " shows before level " << locked->levelRule;
                ++lockedScreens;
                continue;
            }
        cocos2d::CCNode* button = HudButton(s.handler);
        if (!OnScreen(button)) {
            ADD_FAILURE() << s.name << ": the HUD offers no such button";
            continue;
        }
        EXPECT_TRUE(Tap(button));
        const bool opened = RunUntil([&] {
            const auto& stack = hud->getUIStack();
            return !stack.empty() && Shown(stack.back().node);
        }, 300);
        EXPECT_TRUE(opened) << s.name << ": did not open\n" << Transcript();
        if (!opened) continue;
        bool full = false;
        for (const auto& entry : hud->getUIStack()) full = full || entry.fullscreen;
        EXPECT_TRUE(full) << s.name << ": " << TopName() << " is not a full-screen screen";
        RunFrames(20);
        Shot(std::to_string(step++) + "_" + s.name);
        EXPECT_TRUE(BackClosesAll()) << s.name << ": the back key leaves " << TopName();
        ClearStack();
    }

    EXPECT_LT(0, lockedScreens) << "a new hero has every function open";

    // ---- the activity list, kept for its next opening ----
    Tessarine::CActivityListLayer* list = OpenFromHud<Tessarine::CActivityListLayer>(
        menu_selector(CMainGameLayer::btnActivityListCallback), std::to_string(step++) + "_activity_list", 600);
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(RunUntil([&] { return !list->getLoading() && list->getCurrentPage(); }, 600)) << Transcript();
    EXPECT_TRUE(BackClosesAll()) << "the back key leaves " << TopName();
    ClearStack();

    // ---- a stage battle won ----
    const std::string townCombat = TextOf(NodeUtil::getDeepChildByTag(Hud(), kHudCombatTag));
    EXPECT_NE("", townCombat);
    envoy = TalkTo(kEnvoyUnit);
    ASSERT_NE(nullptr, envoy) << Transcript();
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(envoy, Tessarine::InteractiveLayer::kFirstCommandTag)));
    Tessarine::CBattleStageChooseLayer* wheel = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(wheel = Topmost<Tessarine::CBattleStageChooseLayer>()); }, 300))
        << TopName();
    RunFrames(60);  // the layers rise into place
    Shot(std::to_string(step++) + "_stage_choose");
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(wheel, Tessarine::CBattleStageChooseLayer::kFirstCellTag)));
    ASSERT_TRUE(RunUntil([&] {
        Tessarine::CommonGrid* levels = dynamic_cast<Tessarine::CommonGrid*>(
            NodeUtil::getDeepChildByTag(wheel, Tessarine::CBattleDLevelChooseLayer::kGridTag));
        return Shown(levels) && levels->getUnitCount() >= 1;
    }, 120));
    RunFrames(40);
    Shot(std::to_string(step++) + "_stage_difficulty");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(wheel, Tessarine::CBattleDLevelChooseLayer::kEnterButtonTag)));
    ASSERT_TRUE(RunUntil([&] { return Got(260) == 1 && Battle() && !LoadingShown(); })) << Transcript();
    Tessarine::CBattleScene* battle = Battle();
    // A new hero's first stage opens with its story, tapped through.
    ASSERT_TRUE(RunUntil([&] { return ShownAnimation() != nullptr; }, 300)) << "the stage's story does not show";
    RunFrames(30);
    Shot(std::to_string(step++) + "_stage_story");
    ASSERT_TRUE(PlayThroughAnimation());
    Tessarine::CBattleMainLayer* battleHud = StartAutoFight(battle);
    ASSERT_NE(nullptr, battleHud) << Transcript();
    // The battle sums the hero's combat value itself: the town's (the
    // server's) number is the same.
    EXPECT_EQ(townCombat, TextOf(NodeUtil::getDeepChildByTag(battleHud, Tessarine::CBattleMainLayer::kCombatValueTag)));
    RunFrames(60);
    Shot(std::to_string(step++) + "_battle");
    for (const std::string& overlap : BattleOverlaps()) ADD_FAILURE() << "in battle: " << overlap;
    ASSERT_TRUE(RunUntil([&] { return Got(284) == 1 && battle->isOver(); }, 60000)) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return battleHud->getShownResult() > 0; }, 600)) << Transcript();
    RunFrames(60);
    Shot(std::to_string(step++) + "_battle_result");
    cocos2d::CCNode* leave = NodeUtil::getDeepChildByTag(battleHud, Tessarine::CTreasureBoxLayer::kLeaveTag);
    ASSERT_TRUE(RunUntil([&] { return Shown(leave); }, 600)) << Transcript();
    RunFrames(60);
    Shot(std::to_string(step++) + "_battle_chests");
    // The first free chest opens into the new hero's bag.
    Tessarine::BattleChestCtl* chest = dynamic_cast<Tessarine::BattleChestCtl*>(
        NodeUtil::getDeepChildByTag(battleHud, Tessarine::CTreasureBoxLayer::kFirstFreeChestTag));
    ASSERT_TRUE(Shown(chest));
    ASSERT_TRUE(Click(chest));
    ASSERT_TRUE(RunUntil([&] { return Got(287) >= 1 && chest->opened; }, 300)) << Transcript();
    EXPECT_EQ(0u, Count("背包空间已满")) << Transcript();
    RunFrames(30);
    Shot(std::to_string(step++) + "_first_chest");

    // ---- the victory card in the town: the hero's name, the copper gained ----
    const int copperBefore = hero->GetCurrency(Tessarine::MoneyClassify_Copper);
    ASSERT_TRUE(Click(leave));
    Tessarine::FightResultLayer* card = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        card = Town() && Town() == app->getMainScene() && !LoadingShown() ? Stacked<Tessarine::FightResultLayer>()
                                                                          : nullptr;
        return card != nullptr;
    })) << Transcript();
    // What the way back tells lies over it: the first clear's prize, a
    // level-up; each closed as a player closes it, the top one first.
    bool firstClearShown = false;
    for (int i = 0; i < 4 && (Topmost<Tessarine::FightResultLayer>() != card || ShownAward()); ++i) {
        if (Tessarine::ActivityAwardResultLayer* award = ShownAward()) {
            firstClearShown = true;
            RunFrames(40);
            Shot(std::to_string(step++) + "_first_clear_prize");
            EXPECT_TRUE(Click(FindItem(award, menu_selector(Tessarine::ActivityAwardResultLayer::btnCloseCallback))));
            EXPECT_TRUE(RunUntil([&] { return !Shown(award); }, 120)) << "the prize stays";
            RunFrames(20);
        } else if (Tessarine::CLevelUpInfoLayer* levelUp = Topmost<Tessarine::CLevelUpInfoLayer>()) {
            RunFrames(40);
            Shot(std::to_string(step++) + "_level_up");
            EXPECT_TRUE(CloseTop<Tessarine::CLevelUpInfoLayer>(
                FindItem(levelUp, menu_selector(Tessarine::CLevelUpInfoLayer::btnCloseCallback))));
        }
    }
    EXPECT_TRUE(firstClearShown) << "the stage's first clear gave no prize";
    ASSERT_EQ(card, Topmost<Tessarine::FightResultLayer>()) << TopName();
    RunFrames(40);
    const std::string cardShot = std::to_string(step++) + "_victory_card";
    Shot(cardShot);
    // The town is drawn around the card. The level-up notice waits for the
    // guide's turn and the card for the battle's award, so the notice may
    // come first: then it lies under the card (a player closes it after the
    // card) and its shade darkens the town once more.
    ExpectTownDrawn(cardShot, false, Stacked<Tessarine::CLevelUpInfoLayer>() ? 15 : 30);
    EXPECT_EQ("胜利", TextOf(NodeUtil::getDeepChildByTag(card, Tessarine::FightResultLayer::kTitleTag)));
    EXPECT_EQ(heroName, TextOf(NodeUtil::getDeepChildByTag(card, Tessarine::FightResultLayer::kFirstRowTag + 1)))
        << "the card names the hero";
    const int gained = hero->GetCurrency(Tessarine::MoneyClassify_Copper) - copperBefore;
    EXPECT_GT(gained, 0);
    EXPECT_EQ(std::to_string(gained),
              TextOf(NodeUtil::getDeepChildByTag(
                  NodeUtil::getDeepChildByTag(card, Tessarine::FightResultLayer::kMoneyTag),
                  Tessarine::IconValueCtl::kLabelTag)))
        << "the card's copper is what the wallet gained";
    EXPECT_TRUE(CloseTop<Tessarine::FightResultLayer>()) << "the back key closes the victory card";
    ClearStack();
    RunFrames(20);
    const std::string backShot = std::to_string(step++) + "_back_in_town";
    Shot(backShot);
    ExpectTownDrawn(backShot, true);

    // ---- the first mission, as the HUD's mission picture leads to it: the
    // shopkeeper gives it, the messenger is visited, the shopkeeper takes it
    // back ----
    Tessarine::QMMissionSubject* missions = hero->missionSubject.get();
    ASSERT_NE(nullptr, missions);
    Tessarine::MainMissionTrackCtl* track = FirstShown<Tessarine::MainMissionTrackCtl>();
    ASSERT_NE(nullptr, track) << "the HUD shows no mission picture";
    ASSERT_EQ(static_cast<int>(kFirstMission), track->getMissionAttId());
    // Each press walks the hero to where the mission stands and opens that
    // NPC's dialog; the messenger only tells the server of the visit.
    const auto pressTrack = [&] {
        ClearStack();
        RunFrames(10);
        return Click(track);
    };
    const auto missionCommand = [&](const std::string& shot) {
        Tessarine::InteractiveLayer* dialog = nullptr;
        EXPECT_TRUE(RunUntil([&] { return Shown(dialog = Topmost<Tessarine::InteractiveLayer>()); }, 900))
            << "the mission picture leads to no dialog";
        if (!dialog) return false;
        RunFrames(30);
        cocos2d::CCNode* command = OpenMissionView(dialog, kFirstMission);
        if (!command) return false;
        Shot(std::to_string(step++) + "_" + shot);
        return Click(command);
    };
    ASSERT_TRUE(pressTrack());
    ASSERT_TRUE(missionCommand("first_mission_given"));
    ASSERT_TRUE(RunUntil([&] { return missions->LookforMission(kFirstMission) != nullptr; }, 120)) << Transcript();
    const stl::shared_ptr<Tessarine::QMMission> first = missions->LookforMission(kFirstMission);
    EXPECT_FALSE(missions->IsPayable(first.get()));
    ASSERT_TRUE(pressTrack());
    ASSERT_TRUE(RunUntil([&] { return missions->IsPayable(first.get()); }, 900))
        << "the visit to the messenger is not counted\n" << Transcript();
    EXPECT_EQ(1u, Count(" c>s id=82 ")) << Transcript();
    RunFrames(20);
    Shot(std::to_string(step++) + "_first_mission_visit");
    const int copperBeforeHandIn = hero->GetCurrency(Tessarine::MoneyClassify_Copper);
    ASSERT_TRUE(pressTrack());
    ASSERT_TRUE(missionCommand("first_mission_hand_in"));
    ASSERT_TRUE(RunUntil([&] { return missions->IsCompleted(kFirstMission); }, 120)) << Transcript();
    EXPECT_EQ(100, hero->GetCurrency(Tessarine::MoneyClassify_Copper) - copperBeforeHandIn)
        << "the mission's copper";
    RunFrames(30);
    Shot(std::to_string(step++) + "_first_mission_done");

    std::cout << "[ tour     ] first hour: "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()
              << " s" << std::endl;
}

}  // namespace tourfirsthour_test
