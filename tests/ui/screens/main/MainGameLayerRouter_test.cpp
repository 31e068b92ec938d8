// The main game layer's dialog router: the cached getter pattern (kept and
// released dialogs) with a fixture dialog and the level-up notice, building a
// dialog from a path, the function-gated openers' toasts, the openers of
// dialogs that cannot be built yet, the button names and what their handlers
// do, the target buttons' requests, and the total and social buttons on a
// laid-out layer.

#include "ui/screens/activity/AchievementsLayer.h"
#include "ui/screens/activity/ActiveLayer.h"
#include "ui/screens/activity/BattleActivityLayer.h"
#include "ui/screens/activity/Battleactivityfixtimelayer.h"
#include "ui/screens/activity/DailyMissionLayer.h"
#include "ui/screens/activity/FixTimeActivityLayer.h"
#include "ui/screens/activity/GlobalMapLayer.h"
#include "ui/screens/activity/HelperLayer.h"
#include "ui/screens/activity/ActivityListLayer.h"
#include "ui/screens/activity/ItemSetlistLayer.h"
#include "ui/screens/activity/LevelUpGiftLayer.h"
#include "ui/screens/activity/LotteryDrawLayer.h"
#include "ui/screens/activity/TimePrisionLayer.h"
#include "subject/QMGameActivity.h"
#include "ui/screens/activity/GameActivityLayer.h"
#include "ui/screens/activity/GameEveryDayActivityLayer.h"
#include "ui/screens/activity/LandRewardLayer.h"
#include "ui/screens/activity/LoginSevenDayActivityLayer.h"
#include "ui/screens/activity/RedeemCodeLayer.h"
#include "ui/screens/activity/TotalLoginAwardLayer.h"
#include "ui/screens/battle/BattleFailLayer.h"
#include "ui/screens/guild/CGuildLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/equip/MagicEquipLayer.h"
#include "unit/QMWallet.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/FamousMeetLayer.h"
#include "ui/screens/hero/SkillLayer.h"
#include "ui/screens/main/AthleticsLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/social/ChatPrivateLayer.h"
#include "ui/screens/social/SocietyLayer.h"
#include "ui/screens/shop/CCPurchaseInterface.h"
#include "ui/screens/shop/CSetUpLayer.h"
#include "ui/screens/shop/CShopLayer.h"
#include "ui/screens/shop/CTreasureShopLayer.h"
#include "ui/screens/shop/CVIPLayer.h"
#include "ui/screens/shop/ChargeMainLayer.h"
#include "ui/screens/shop/StoreComfirmLayer.h"
#include "ui/screens/shop/StoreLayer.h"
#include "ui/screens/equip/CKitbagLayer.h"
#include "ui/screens/equip/ChangeNameLayer.h"
#include "ui/screens/equip/EquipLayer.h"
#include "ui/screens/equip/RoleAttLayer.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "ui/screens/mission/CMissionLayer.h"
#include "ui/screens/mission/MissionAnimateLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "MainLayerTestSupport.h"
#include "app/AppDelegate.h"
#include "battle/BattleData.h"
#include "app/CapturingAppSupport.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCNode.h"
#include "net/TcpClient.h"
#include "subject/QMGlobalBossSubject.h"
#include "support/GameTestSupport.h"
#include "tables/PopulaceAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CLevelUpInfoLayer.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMPlayerUnit.h"
#include "unit/QMPopulaceUnit.h"
#include "unit/QMUnit.h"

namespace mainrouter_test {

using capturing_app_support::Bytes;
using capturing_app_support::Frame;
using capturing_app_support::Str;
using cocos2d::CCNode;
using main_layer_test_support::MainFixture;
using main_layer_test_support::MainLayerFixture;
using main_layer_test_support::mainLogged;
using test_support::TakeToast;
using Tessarine::CLevelUpInfoLayer;
using Tessarine::CMainGameLayer;
using Tessarine::CommonLayer;

// The text carries the number 30, which is the level SetUp passes to setRule for the closed
// functions. The two must change together, or the comparisons with this toast fail although the
// router behaves correctly.
const char* const kClosedTip = "此功能将于30级开放";

// A plain dialog that counts its destructions.
class RouterDialog : public CommonLayer {
public:
    // The count is shared by all instances and outlives a test, so SetUp resets it, and the
    // cached-dialog test resets it again for each of its cases. Without that, the second case
    // would start from the destructions of the first.
    static int destroyed;
    ~RouterDialog() override { ++destroyed; }
};
int RouterDialog::destroyed = 0;

// The layer with a cache slot of its own for the fixture dialog and a view of
// what the router keeps.
class RouterLayer : public CMainGameLayer {
public:
    // Builds the layer without a layout, so it holds no buttons or panels from XML; tests that
    // need those use buildArea instead. The new object is autoreleased, so the caller must give it
    // a parent before the pool drains, which SetUp does by adding it to the scene.
    static RouterLayer* make() {
        RouterLayer* layer = new RouterLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // Goes through the same cached getter template as a real dialog, but with a slot and a path
    // the test can reach. The path is read on each call, so a test can point it at a missing
    // layout and see how the getter fails.
    RouterDialog* fixtureDialog(bool releaseOnClose) {
        return getCachedLayer<RouterDialog>(fixtureSlot, path.c_str(), releaseOnClose);
    }
    // This and the accessors below let a test see state that the router keeps to itself. They read
    // the members directly and build nothing, unlike the router's getters, so a null slot can be
    // observed without being filled by the look.
    bool levelUpPending() const { return pendingLevelUpInfo; }
    void setLevelUpPending(bool pending) { pendingLevelUpInfo = pending; }
    CCNode* levelUpSlot() const { return m_pLevelUpInfoLayer; }
    CCNode* row() const { return funcRow; }
    CCNode* column() const { return funcColumn; }
    CCNode* social() const { return socialPanel; }

    // A plain pointer that owns nothing; the dialog lives through its parent. The router sets it
    // back to null when a dialog flagged releaseOnClose goes away. If a test removes a kept dialog
    // by hand, the test must clear the slot itself, or the next getter call would return a dead
    // pointer.
    CCNode* fixtureSlot = nullptr;
    std::string path = MainFixture("router_dialog.xml");
};

// Gives each test a fresh router in the base fixture's scene, with three functions closed below
// level 30. Tests that need open functions call setLevel(30), which lies exactly on the limit, so
// a rule that demanded more than 30 would show up as an unexpected toast.
class MainGameLayerRouterTest : public MainLayerFixture {
protected:
    // The base fixture goes first because the scene must exist before the router is added to it.
    // captureGameFrames comes last and may fail fatally; the wrapping macro then ends SetUp, since
    // a fatal failure inside a called function does not stop the caller by itself.
    void SetUp() override {
        MainLayerFixture::SetUp();
        RouterDialog::destroyed = 0;
        router = RouterLayer::make();
        scene->addChild(router);
        // Closed functions: the level rule opens them at 30.
        for (int classify : {6, 8, 12}) setRule(classify, 0, 0, 30);
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
    }
    // The router leaves the scene before the units in targets are dropped and before the base
    // fixture is torn down, so it never outlives what it works on. The null check covers a SetUp
    // that stopped before the router was made.
    void TearDown() override {
        if (router) router->removeFromParentAndCleanup(true);
        router = nullptr;
        targets.clear();
        MainLayerFixture::TearDown();
    }

    // A unit of that kind named by its record; the test keeps it alive (the
    // layer holds its target weakly).
    template <class Unit>
    stl::shared_ptr<Tessarine::QMUnit> makeTarget(const char* name, const char* showName) {
        // The unit is made as its concrete kind and returned as the base type, so the router has
        // to tell players from NPCs by the object itself. The copy pushed into targets is the
        // lasting strong reference; dropping the returned pointer alone does not end the unit.
        stl::shared_ptr<Unit> unit = stl::shared_ptr<Unit>::make();
        REF<Tessarine::RoleAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->Name = name;
        // The display name may be empty. The NPC in the target button test is made with Name
        // \"Smith\" and no ShowName, and its report is expected to carry \"Smith\", so the name
        // stands in when there is no display name.
        record->ShowName = showName;
        unit->attribute = record;
        targets.push_back(unit);
        return unit;
    }

    // Runs the handler bound to name with a sender of that tag.
    void press(CMainGameLayer* on, const char* name, int tag = 0) {
        // Looks the handler up by name as a layout would and then calls it on the same layer. A
        // missing handler is a fatal failure, but it only leaves this helper: the calling test
        // goes on with its next line, so its later expectations can fail as well.
        cocos2d::SEL_MenuHandler handler = on->getMenuSelectorFunc(name);
        ASSERT_NE(handler, nullptr) << name;
        CCNode* sender = CCNode::create();
        // btnCallback serves many buttons and chooses by the sender's tag, so those tests must
        // pass the right one. The handlers bound to a name of their own are pressed with the
        // default 0. The sender is autoreleased and has no parent, which is enough for a call that
        // returns at once.
        sender->setTag(tag);
        (on->*handler)(sender);
    }

    // Not an owning pointer: the scene holds the router. TearDown clears it after removal so that
    // nothing uses it afterwards.
    RouterLayer* router = nullptr;
    std::vector<stl::shared_ptr<Tessarine::QMUnit>> targets;
};

// ---- the getter pattern ----

TEST_F(MainGameLayerRouterTest, CachedDialogIsKeptOrRebuiltAfterClosing) {
    // The expected count is the number of dialogs destroyed by the first close: 0 when the dialog
    // is kept and 1 when it is released.
    struct Case {
        bool releaseOnClose;
        int destroyedAfterClose;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.releaseOnClose ? "released" : "kept");
        RouterDialog::destroyed = 0;
        RouterDialog* first = router->fixtureDialog(c.releaseOnClose);
        ASSERT_NE(first, nullptr);
        // Built hidden under the layer, flagged, and cached.
        EXPECT_FALSE(first->isVisible());
        EXPECT_EQ(first->getParent(), router);
        EXPECT_EQ(first->releaseOnClose, c.releaseOnClose);
        // A second request must return the same object. If the getter built a new one, the hidden
        // duplicate would stay under the layer and the slot would lose track of the first.
        EXPECT_EQ(router->fixtureDialog(c.releaseOnClose), first);

        router->pushUI(first, 0, true);
        ASSERT_EQ(router->getUIStack().size(), 1u);
        router->closeUI(first);
        // A frame of no duration runs before the count is read, so a removal or release that waits
        // for the end of the frame is included. The same pair of close and frame appears in the
        // tests below for the same reason.
        frame(0.0f);
        EXPECT_EQ(RouterDialog::destroyed, c.destroyedAfterClose);
        if (c.releaseOnClose) {
            EXPECT_EQ(router->fixtureSlot, nullptr);
            // The second round shows that the rebuilt dialog gets the release flag too. Closing it
            // raises the count from 1 to 2; if only the first dialog were flagged, the count would
            // stay at 1.
            RouterDialog* again = router->fixtureDialog(true);
            ASSERT_NE(again, nullptr);
            EXPECT_FALSE(again->isVisible());
            router->pushUI(again, 0, true);
            router->closeUI(again);
            frame(0.0f);
            EXPECT_EQ(RouterDialog::destroyed, 2);
        } else {
            // After a close without release, the getter must hand back the very same dialog,
            // hidden again and ready for the next push.
            EXPECT_EQ(router->fixtureDialog(false), first);
            EXPECT_FALSE(first->isVisible());
            // The kept dialog goes with the layer; the next case starts clean.
            router->removeExistLayer(first);
            frame(0.0f);
        }
        // The removal above took the kept dialog out of the layer without going through the
        // getter, so the slot is cleared here. The next case would otherwise be given the old
        // pointer instead of a new dialog with its own flag.
        router->fixtureSlot = nullptr;
    }
}

TEST_F(MainGameLayerRouterTest, LevelUpNoticeIsReleasedOnClose) {
    // Fetching the notice builds it hidden and caches it. The opener called later has to push this
    // same object, which is why the stack entry can be compared with this pointer.
    CLevelUpInfoLayer* notice = router->getLevelUpInfoLayer();
    ASSERT_NE(notice, nullptr) << "the bundle's level-up layout";
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(notice->releaseOnClose);
    EXPECT_EQ(notice->getParent(), router);
    EXPECT_EQ(router->getLevelUpInfoLayer(), notice);

    // Opening clears the pending notice and shows it full screen.
    router->setLevelUpPending(true);
    router->openLevelUpInfoDialog();
    EXPECT_FALSE(router->levelUpPending());
    ASSERT_EQ(router->getUIStack().size(), 1u);
    EXPECT_EQ(router->getUIStack()[0].node, notice);
    EXPECT_TRUE(router->getUIStack()[0].fullscreen);
    EXPECT_TRUE(notice->isVisible());

    router->closeUI(notice);
    frame(0.0f);
    // The slot is read directly, because the getter would build a new notice and hide whether the
    // old pointer was dropped.
    EXPECT_EQ(router->levelUpSlot(), nullptr);
    CLevelUpInfoLayer* again = router->getLevelUpInfoLayer();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isVisible());
}

TEST_F(MainGameLayerRouterTest, TheMeetCardIsReleasedOnClose) {
    Tessarine::CFamousMeetLayer* card = router->getFamousMeetLayer();
    ASSERT_NE(card, nullptr) << "the bundle's meet card layout";
    EXPECT_FALSE(card->isVisible());
    EXPECT_TRUE(card->releaseOnClose);
    EXPECT_EQ(router->getFamousMeetLayer(), card);

    router->openMeetFamousDialog();
    ASSERT_EQ(router->getUIStack().size(), 1u);
    EXPECT_EQ(router->getUIStack()[0].node, card);
    EXPECT_FALSE(router->getUIStack()[0].fullscreen);
    // Here the card leaves through popTopmostUI and not closeUI, so this also covers release on
    // that second way of closing.
    router->popTopmostUI(card, false);
    frame(0.0f);
    EXPECT_TRUE(router->getUIStack().empty());
    // The new card is only checked for being built and hidden. Comparing its address with the old
    // one would prove nothing, since freed memory can be handed out again for the next object of
    // the same size.
    Tessarine::CFamousMeetLayer* again = router->getFamousMeetLayer();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isVisible());
}

TEST_F(MainGameLayerRouterTest, CreateLayerNeedsAPathThatBuilds) {
    // A null or empty path means there is nothing to build, so both return null without a log
    // line. The check that nothing was logged has to come before the missing file is tried, as
    // that attempt writes the message being looked for.
    EXPECT_EQ(router->createLayer<RouterDialog>(nullptr), nullptr);
    EXPECT_EQ(router->createLayer<RouterDialog>(""), nullptr);
    EXPECT_FALSE(mainLogged("CMainGameLayer::createLayer() failed"));

    EXPECT_EQ(router->createLayer<RouterDialog>("ui/config/no_such_dialog.xml"), nullptr);
    EXPECT_TRUE(
        mainLogged("CMainGameLayer::createLayer() failed: cannot create Layer by path[ui/config/no_such_dialog.xml]"));

    // A getter over a path that does not build leaves its slot empty.
    router->path = "ui/config/no_such_dialog.xml";
    // The getter passes the failure on as null, and the slot stays null too, so a later call can
    // try again instead of returning something half built.
    EXPECT_EQ(router->fixtureDialog(true), nullptr);
    EXPECT_EQ(router->fixtureSlot, nullptr);
}

// ---- open operations ----

TEST_F(MainGameLayerRouterTest, ClosedFunctionsAnswerWithTheirOpenRule) {
    struct Case {
        const char* name;
        // Takes the layer as an argument rather than capturing it, so one table serves both
        // passes: first with the hero below level 30, then at it.
        std::function<void(CMainGameLayer*)> open;
        bool builds;  // the dialog exists and is pushed once open
    };
    const std::vector<Case> cases = {
        {"fashion", [](CMainGameLayer* l) { l->openFashionDialog(); }, true},
        {"forge", [](CMainGameLayer* l) { l->openEquipForgeDialg(6); }, true},
        {"skills", [](CMainGameLayer* l) { l->openSkillDialog(0, 3); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the first pass the hero is still below the limit. Each opener must refuse before it
        // pushes, so the toast and the empty stack are checked together; a toast alone would not
        // show that the dialog stayed shut.
        c.open(router);
        EXPECT_EQ(TakeToast(), kClosedTip);
        EXPECT_TRUE(router->getUIStack().empty());
    }
    // Open, they show no toast.
    setLevel(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open(router);
        // An empty result means no toast was raised in this pass. The one from the first pass was
        // already taken there, so it cannot be mistaken for a new one.
        EXPECT_EQ(TakeToast(), "");
        EXPECT_EQ(router->getUIStack().size(), c.builds ? 1u : 0u);
        router->closeAllUI();
        frame(0.0f);
    }
}

TEST_F(MainGameLayerRouterTest, OpenersOfDialogsNotBuiltPushNothing) {
    setLevel(30);
    app->setBagMode(7);
    // The number of children is compared as well as the stack, because the router's getters put a
    // new dialog under the layer hidden. A dialog that was built but not pushed would leave the
    // stack empty and still raise this count.
    const int children = router->getChildrenCount();
    router->openPrivateChatDialog("");
    router->refreshActiveLayre(5);
    router->openNewbieGuidLayer(nullptr, true, 1);

    EXPECT_TRUE(router->getUIStack().empty());
    EXPECT_EQ(router->getChildrenCount(), children);
    EXPECT_EQ(TakeToast(), "");
    EXPECT_TRUE(takeFrames().empty());
}

// The reward screens' openers each push their one dialog: the list-like ones
// with the wide corner mask and not full-screen.
TEST_F(MainGameLayerRouterTest, RewardOpenersPushTheirDialogs) {
    setLevel(30);
    const struct {
        const char* what;
        std::function<void()> open;
        // The getter is called only after the opener has run. It then returns the cached dialog,
        // and comparing it with the top of the stack shows that the opener pushed that very
        // object. Called earlier, it would build the dialog itself and hide whether the opener
        // can.
        std::function<cocos2d::CCNode*()> dialog;
        // The mask the opener passes with the dialog; 0 where it asks for none. It is compared
        // exactly, so a changed corner set in one opener shows up in its own row.
        unsigned int mask;
        bool full;
    } cases[] = {
        {"lottery", [this] { router->openActivityLotteryDrawLayer(); },
         [this] { return router->getLotteryDrawLayer(); }, 0, true},
        {"level gifts", [this] { router->openLevelUpgradeGiftDialog(); },
         [this] { return router->getLevelUpGiftLayer(); }, 0, true},
        {"activity list", [this] { router->openActivityListDialog(); },
         [this] { return router->getActivityListLayer(); }, 911, false},
        {"item set", [this] { router->openItemSetListDialog(_GUID()); },
         [this] { return router->getItemSetlistLayer(); }, 911, false},
        {"achievements", [this] { router->openAchievementsDialog(); },
         [this] { return router->getAchievementsLayer(); }, 0, true},
        {"daily missions", [this] { router->btnDailyMissionLayerCallback(nullptr); },
         [this] { return router->getDailyMissionLayer(); }, 0, true},
        {"activeness", [this] { router->btnOpenbtnActiveCallback(nullptr); },
         [this] { return router->getActiveLayer(); }, 0, true},
        {"helper", [this] { router->openHelperDialog(2); }, [this] { return router->getHelperLayer(); }, 0, true},
        {"world map", [this] { router->openGolbalMapLayer(); },
         [this] { return router->getGlobalMapLayer(); }, 0, true},
        {"tower", [this] { router->openTimePrisionDialog(); },
         [this] { return router->getTimePrisionLayer(); }, 0, false},
        {"battle activity", [this] { router->openBattleActivityDialog(); },
         [this] { return router->getBattleActivityLayer(); }, 0, true},
        {"fixed-time battle", [this] { router->openBattleActivityFixTimeDialog(5); },
         [this] { return router->getBattleactivityfixtimelayer(); }, 0, true},
        {"fixed-time stamina", [this] { router->openFixTimeActivity(); },
         [this] { return router->getFixTimeActivityLayer(); }, 0, true},
        {"game activities", [this] {
             // The activity screen needs its subject on the hero. The subject is stored in
             // hero->gameActivity only when AddSubject accepts it, so the hero never points at a
             // subject that is not attached to it.
             const auto games = stl::shared_ptr<Tessarine::QMGameActivity>::make();
             if (hero->AddSubject(games)) hero->gameActivity = games;
             router->openGameActivity();
         },
         [this] { return router->getGameActivity(); }, 0, true},
        {"daily activities", [this] { router->openEveryDayGameActivity(); },
         [this] { return router->getEveryDayActivityLayer(); }, 0, true},
        {"sign-in", [this] { router->openLandReward(); }, [this] { return router->getLandRewardLayer(); }, 0, true},
        {"seven-day login", [this] { router->openSevenLogin(); },
         [this] { return router->getLoginSevenDayActivityLayer(); }, 0, true},
        {"cumulative login", [this] { router->openTotalLoginAwardDialog(); },
         [this] { return router->getTotalLoginAwardLayer(); }, 0, true},
        {"redeem code", [this] { router->openRedeemCodeDialog(); },
         [this] { return router->getRedeemCodeLayer(); }, CMainGameLayer::kCenterMask, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        // Exactly one entry means two things: this opener pushed a single dialog, and the case
        // before it left nothing behind. The check is fatal because the lines below read back(),
        // which must not be called on an empty stack.
        ASSERT_EQ(router->getUIStack().size(), 1u);
        EXPECT_EQ(router->getUIStack().back().node, c.dialog());
        EXPECT_EQ(router->getUIStack().back().mask, c.mask);
        EXPECT_EQ(router->getUIStack().back().fullscreen, c.full);
        // Clears the stack and lets a frame pass, so dialogs released on close are gone before the
        // next opener runs and each row starts from the same state.
        router->closeAllUI();
        frame(0.0f);
    }
}

// The pet screen opens on the lead hero's pets at its attribute tab; the
// card shows the pet it is given. Both are full dialogs pushed once.
TEST_F(MainGameLayerRouterTest, PetOpenersPushTheScreenAndTheCard) {
    setLevel(30);
    router->openPetDialog(0);
    ASSERT_EQ(router->getUIStack().size(), 1u);
    Tessarine::CPetLayer* pets = router->getPetLayer();
    ASSERT_NE(pets, nullptr);
    // The screen was opened without naming an owner, and the pets it shows must be those of the
    // lead hero.
    EXPECT_EQ(pets->getMaster(), hero);
    router->closeAllUI();
    frame(0.0f);
    // An empty pet pointer is passed on purpose: the card is still pushed, so the opener must not
    // depend on having a pet.
    router->openPetInfoDialog(stl::shared_ptr<Tessarine::QMPetUnit>());
    EXPECT_EQ(router->getUIStack().size(), 1u);
    router->closeAllUI();
    frame(0.0f);
}

// The forge family's openers push the one forge screen on their tab with the
// slot chosen (1 to 6; any other keeps the choice); a tab whose function is
// closed refuses, and then nothing is pushed.
TEST_F(MainGameLayerRouterTest, ForgeOpenersPushTheForgeScreenOnTheirTab) {
    setLevel(30);
    // These three functions are not among those SetUp closes, so their rules are set here to open
    // at level 30, which the hero has just reached. One of them is closed again further down to
    // test the refusal.
    for (int classify : {9, 10, 11}) setRule(classify, 0, 0, 30);
    // Six cells, one per worn slot.
    hero->GetWallet(Tessarine::Wallet_0)->ResizeSlot(11, Tessarine::WalletSynch_Silent);
    const struct {
        const char* what;
        std::function<void()> open;
        unsigned int tab;
        // The chosen slot carries over from row to row, so the order of the table matters. The
        // first row picks 3 and the second picks 2. The gem row passes 0, the compose row passes
        // no slot and the last row passes 7, none of which is in 1 to 6, so all three still expect
        // 2.
        int slot;
    } cases[] = {
        {"forge", [this] { router->openEquipForgeDialg(3); }, 0, 3},
        {"advance", [this] { router->openEquipAdvancedDialg(2); }, 1, 2},
        {"gems", [this] { router->openEquipGemDialg(0); }, 2, 2},
        {"compose", [this] { router->openEquipGemComposeDialg(); }, 3, 2},
        {"slot out of range", [this] { router->openEquipForgeDialg(7); }, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        Tessarine::CEquipmentForgeLayer* forge = router->getEquipForgeLayer();
        ASSERT_NE(nullptr, forge);
        // The getter above would build the forge screen even if the opener had done nothing, so a
        // non-null pointer proves little. This count and the comparison of the top node show that
        // the screen was really pushed.
        ASSERT_EQ(router->getUIStack().size(), 1u);
        EXPECT_EQ(router->getUIStack().back().node, forge);
        EXPECT_EQ(forge->getChooseIndex(), c.tab);
        EXPECT_EQ(forge->getChoosedEquip(), c.slot);
        router->closeAllUI();
        frame(0.0f);
    }
    // The gem tab's function closed: the forge screen stays where it was.
    setRule(10, 0, 0, 99);
    // Slot 4 is valid, so an accepted call would have moved the choice from 2 to 4. That it is
    // still 2 afterwards shows that the function's rule is checked before the slot is stored.
    router->openEquipGemDialg(4);
    EXPECT_TRUE(router->getUIStack().empty());
    EXPECT_EQ(router->getEquipForgeLayer()->getChoosedEquip(), 2);
    // Only the presence of a toast is checked, since with the limit raised to 99 the text is no
    // longer kClosedTip.
    EXPECT_NE(TakeToast(), "");
    // The magic equipment screen is its own.
    router->openMagicEquipDialg();
    ASSERT_EQ(router->getUIStack().size(), 1u);
    EXPECT_EQ(router->getUIStack().back().node, router->getMagicEquipLayer());
}

// The call scheduled after a walk to an NPC: the low 16 bits name the
// function, the high 16 bits its slot; each known function opens its screen,
// any other number opens nothing.
TEST_F(MainGameLayerRouterTest, DelayedFunctionCallOpensTheScreenOfEachFunction) {
    setLevel(30);
    for (int classify : {9, 10, 11}) setRule(classify, 0, 0, 30);
    hero->GetWallet(Tessarine::Wallet_0)->ResizeSlot(11, Tessarine::WalletSynch_Silent);
    const auto games = stl::shared_ptr<Tessarine::QMGameActivity>::make();
    if (hero->AddSubject(games)) hero->gameActivity = games;
    // The screens are of different classes, so each getter is cast to CCNode* to fit the one
    // function type in the table and to compare with the node kept in the stack.
    const auto forge = [this] { return static_cast<CCNode*>(router->getEquipForgeLayer()); };
    const struct {
        // The function number and slot are packed into one integer. For example, 8 | (3 << 16) is
        // 196616: its low half gives 8, the forge tab 0, and its high half gives slot 3. A plain
        // 11 has slot 0, so the compose row keeps slot 4 from the row before it. The last row, 3
        // << 16, has a slot but function 0 and so opens nothing.
        int code;
        std::function<CCNode*()> screen;  // null: nothing opens
        int forgeTab;                     // -1: not the forge screen
        int forgeSlot;
    } cases[] = {
        {3, [this] { return static_cast<CCNode*>(router->getPetLayer()); }, -1, 0},
        {8 | (3 << 16), forge, 0, 3},
        {9 | (2 << 16), forge, 1, 2},
        {10 | (4 << 16), forge, 2, 4},
        {11, forge, 3, 4},
        {12, [this] { return static_cast<CCNode*>(router->getSkillLayer()); }, -1, 0},
        {17, [this] { return static_cast<CCNode*>(router->getFamousLayer()); }, -1, 0},
        {29, [this] { return static_cast<CCNode*>(router->getAthleticsLayer()); }, -1, 0},
        {34, [this] { return static_cast<CCNode*>(router->getGameActivity()); }, -1, 0},
        {0, nullptr, -1, 0},
        {5, nullptr, -1, 0},
        {28, nullptr, -1, 0},
        {3 << 16, nullptr, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        router->DelayFunctionCallback(c.code);
        // A function object made from nullptr is empty and tests false. Those rows only require
        // that the stack stays empty, and they skip the closing steps because there is nothing to
        // close.
        if (!c.screen) {
            EXPECT_TRUE(router->getUIStack().empty());
            continue;
        }
        ASSERT_EQ(router->getUIStack().size(), 1u);
        EXPECT_EQ(router->getUIStack().back().node, c.screen());
        EXPECT_TRUE(router->getUIStack().back().fullscreen);
        if (c.forgeTab >= 0) {
            // The table keeps the tab signed so that -1 can mark the other screens; the forge
            // screen reports it unsigned. The cast is reached only for tabs of 0 or more, so it
            // never wraps.
            EXPECT_EQ(router->getEquipForgeLayer()->getChooseIndex(), static_cast<unsigned int>(c.forgeTab));
            EXPECT_EQ(router->getEquipForgeLayer()->getChoosedEquip(), c.forgeSlot);
        }
        EXPECT_EQ(TakeToast(), "");
        router->closeAllUI();
        frame(0.0f);
    }
}

// Each opener writes its bag mode and pushes the equipment panel with its
// companion on top; the panel's titles tell which companion it is.
TEST_F(MainGameLayerRouterTest, EquipmentOpenersPushThePanelWithItsCompanion) {
    setLevel(30);
    const auto equip = [this] { return static_cast<CCNode*>(router->getEquipLayer()); };
    const auto bag = [this] { return static_cast<CCNode*>(router->getKitbagLayer()); };
    const auto role = [this] { return static_cast<CCNode*>(router->getRoleAttLayer()); };
    const struct {
        const char* what;
        std::function<void()> open;
        int bagMode;
        std::function<CCNode*()> companion;
        bool attributesTitle;
    } cases[] = {
        {"bag", [this] { router->openEquipKitbagDialog(); }, 0, bag, false},
        {"role", [this] { router->openRoleAttDialog(); }, 3, role, true},
        {"head", [this] { router->openEquipHeroAttDialog(); }, 3, role, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // None of the openers in the table writes 7, so starting from it shows that the mode was
        // really set. Had it started at 0, the bag row would pass even if the opener wrote
        // nothing.
        app->setBagMode(7);
        c.open();
        EXPECT_EQ(app->getBagMode(), c.bagMode);
        // A reference to the router's live stack, not a copy. Closing the dialogs changes what it
        // shows, so it is read only before closeAllUI.
        const auto& stack = router->getUIStack();
        ASSERT_EQ(2u, stack.size());
        EXPECT_EQ(stack[0].node, equip());
        EXPECT_EQ(stack[1].node, c.companion());
        // The two titles must never agree: the attributes title is visible exactly when the row
        // says so, and the bag title, checked next with EXPECT_NE, must be the opposite. A panel
        // showing both titles or neither fails one of the two checks.
        EXPECT_EQ(c.attributesTitle, Tessarine::NodeUtil::getDeepChildByTag(equip(), Tessarine::CEquipLayer::kAttTitleTag)
                                         ->isVisible());
        EXPECT_NE(c.attributesTitle, Tessarine::NodeUtil::getDeepChildByTag(equip(), Tessarine::CEquipLayer::kBagTitleTag)
                                         ->isVisible());
        router->closeAllUI();
        frame(0.0f);
    }
    // The bag shows the hero's own bag.
    router->openEquipKitbagDialog();
    EXPECT_EQ(router->getKitbagLayer()->getWallet(), hero->GetWallet(Tessarine::Wallet_1));
    // Without a target player the target dialog changes nothing.
    router->closeAllUI();
    frame(0.0f);
    app->setBagMode(7);
    // No target has been set in this test. The opener has to notice that before it writes the bag
    // mode, so the 7 set above survives and nothing is pushed.
    router->openTargetDialog();
    EXPECT_EQ(app->getBagMode(), 7);
    EXPECT_TRUE(router->getUIStack().empty());
}

// The shop openers set their bag mode and push the shop with the bag above
// it, bound to the wallet the goods go to; the store, VIP, charge and
// settings openers push their dialogs as their screens ask.
TEST_F(MainGameLayerRouterTest, ShopStoreVipChargeAndSettingsOpeners) {
    setLevel(30);
    // The treasure list is not due: the shop asks for none.
    hero->treasureWalletSecs = 100;
    // Held by the test across the frames between the cases.
    Tessarine::InAppPurchaseInterface* products = new Tessarine::InAppPurchaseInterface();
    // The shop is given the address of this local object, so it has to outlive the loop that opens
    // and closes the shop. Its wallet differs from that of the other rows, which shows that the
    // bag follows the shop's own setting and not a fixed default.
    Tessarine::PopulaceFunction_Shop_Effector gems;
    gems.Wallet = Tessarine::Wallet_4;
    const struct {
        const char* what;
        std::function<void()> open;
        int bagMode;
        std::function<CCNode*()> shop;
        // The wallet the bag above the shop must be bound to: Wallet_1 unless the shop's effector
        // names another, as the gem row does with Wallet_4.
        Tessarine::WalletClassify wallet;
    } shops[] = {
        {"no list", [this] { router->openShopKitbagDialog(nullptr); }, 1,
         [this] { return static_cast<CCNode*>(router->getShopLayer()); }, Tessarine::Wallet_1},
        {"products", [this, products] { router->openShopKitbagDialog(products); }, 1,
         [this] { return static_cast<CCNode*>(router->getShopLayer()); }, Tessarine::Wallet_1},
        {"gem shop", [this, &gems] { router->openShopKitbagDialog(&gems, 42); }, 1,
         [this] { return static_cast<CCNode*>(router->getShopLayer()); }, Tessarine::Wallet_4},
        {"treasure", [this] { router->openTreasureShopKitbagDialog(0); }, 2,
         [this] { return static_cast<CCNode*>(router->getTreasureShopLayer()); }, Tessarine::Wallet_1},
    };
    for (const auto& c : shops) {
        SCOPED_TRACE(c.what);
        app->setBagMode(7);
        c.open();
        EXPECT_EQ(app->getBagMode(), c.bagMode);
        const auto& stack = router->getUIStack();
        ASSERT_EQ(2u, stack.size());
        EXPECT_EQ(stack[0].node, c.shop());
        EXPECT_TRUE(stack[0].fullscreen);
        // The bag lies above the shop, so index 0 is the shop and index 1 the bag. The order
        // counts: the shop is the full-screen entry, and the bag has to be on top of it to be
        // used.
        EXPECT_EQ(stack[1].node, static_cast<CCNode*>(router->getKitbagLayer()));
        EXPECT_EQ(router->getKitbagLayer()->getWallet(), hero->GetWallet(c.wallet));
        router->closeAllUI();
        frame(0.0f);
    }
    // The treasure shop was the last row and has been closed by now; a non-null result here means
    // it was kept and not released with the close.
    EXPECT_NE(nullptr, router->getBuiltTreasureShopLayer());
    // Gives up the reference the test got from new. It waits until the loop has ended, because the
    // shop was opened with this object and frames ran after that.
    products->release();

    const struct {
        const char* what;
        std::function<void()> open;
        std::function<CCNode*()> dialog;
        bool fullscreen;
        unsigned int mask;
    } dialogs[] = {
        {"vip", [this] { router->openVIPDialog(); }, [this] { return static_cast<CCNode*>(router->getVIPLayer()); },
         true, 0},
        {"charge", [this] { router->openChargeInputDialog(); },
         [this] { return static_cast<CCNode*>(router->getChargeMainLayer()); }, false, CMainGameLayer::kWideMask},
        {"store", [this] { router->openStoreDialog(); },
         [this] { return static_cast<CCNode*>(router->getStoreLayer()); }, true, 0},
        {"confirmation", [this] { router->openStoreComfirmDialog(); },
         [this] { return static_cast<CCNode*>(router->getStoreComfirmLayer()); }, false, 0},
        {"settings", [this] { router->openSetUpDialog(); },
         [this] { return static_cast<CCNode*>(router->getSetUpLayer()); }, true, 0},
        {"back key", [this] { router->keyBackClicked(); },
         [this] { return static_cast<CCNode*>(router->getSetUpLayer()); }, true, 0},
    };
    for (const auto& c : dialogs) {
        SCOPED_TRACE(c.what);
        c.open();
        const auto& stack = router->getUIStack();
        ASSERT_EQ(1u, stack.size());
        EXPECT_EQ(stack[0].node, c.dialog());
        EXPECT_EQ(stack[0].fullscreen, c.fullscreen);
        EXPECT_EQ(stack[0].mask, c.mask);
        EXPECT_TRUE(stack[0].node->isVisible());
        router->closeAllUI();
        frame(0.0f);
    }
    // Opening the charge screen again replaces it instead of stacking it twice.
    router->openChargeInputDialog();
    router->openChargeInputDialog();
    EXPECT_EQ(1u, router->getUIStack().size());
    router->closeAllUI();
    frame(0.0f);
    // Nothing was taken from the captured frames before this point, so the check covers the whole
    // test: none of the shop or dialog openers sent a request. The treasure row depends on the
    // waiting time set at the top for this.
    EXPECT_TRUE(takeFrames().empty());
}

// The mission screen is kept after closing; a cut-scene of an unknown
// script is pushed empty and its skip still takes it away.
TEST_F(MainGameLayerRouterTest, TheMissionScreenAndTheCutSceneAreKept) {
    router->openMissionDialog();
    Tessarine::CMissionLayer* screen = router->getMissionLayer();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(router->getUIStack().size(), 1u);
    EXPECT_TRUE(screen->isVisible());
    router->closeUI(screen);
    frame(0.0f);
    EXPECT_EQ(router->getMissionLayer(), screen) << "kept when closed";

    // The id belongs to no script, so the player has no current record, yet it is still pushed.
    // The skip must work in that state too, or the player would be left covering the screen with
    // no way out.
    router->PlayMissionAnimate(_GUID());
    Tessarine::MissionAnimateLayer* player = router->getMissionAnimateLayer();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(router->getUIStack().size(), 1u);
    EXPECT_EQ(player->getCurrentRecord(), nullptr);
    int ended = 0;
    player->closeCallback = KDX::Delegate<void()>([&ended] { ++ended; });
    player->btnIgnoreCallback(nullptr);
    frame(0.0f);
    // Exactly one call is expected. A skip that reported the end both at once and again in the
    // following frame would give 2, and whatever waits for the end of the cut-scene would run
    // twice.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(player->isVisible());
    EXPECT_EQ(router->getMissionAnimateLayer(), player) << "kept when closed";
}

// The role button shows the role panel with the hero's combat values.
TEST_F(MainGameLayerRouterTest, TheRolePanelShowsTheHerosCombatValues) {
    // Unit 0 is the hero itself, whose record loading makes a battle record.
    hero->__set_Master(hero);
    // The hero's record is replaced by one with known values so that the level label can be
    // compared with a fixed text. It is made as a battle record because the combat values are read
    // from the hero as well.
    REF<Tessarine::BattleAttribute> record;
    record.CreateInstance(Tessarine::_Ctor());
    record->Name = "Hero";
    record->Level = 7;
    hero->attribute = record.get();
    router->openRoleAttDialog();
    Tessarine::RoleAttLayer* panel = router->getRoleAttLayer();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(router->getUIStack().empty());
    EXPECT_EQ(router->getUIStack().back().node, static_cast<CCNode*>(panel));
    // Returns \"?\" when the label is missing, is of another class or has no string. A wrong
    // layout then fails as a readable text comparison instead of ending the test program on a null
    // pointer.
    const auto text = [panel](int tag) {
        cocos2d::CCLabelTTF* label =
            dynamic_cast<cocos2d::CCLabelTTF*>(Tessarine::NodeUtil::getDeepChildByTag(panel, tag));
        return std::string(label && label->getString() ? label->getString() : "?");
    };
    // The expected text is worked out from the same hero, so it follows changes to the formula.
    // Values below zero are shown as zero: -5 would read \" 0\". The leading space belongs to the
    // label's text and is part of the comparison.
    EXPECT_EQ(text(Tessarine::RoleAttLayer::kRoleValueTag),
              " " + std::to_string(std::max(0, hero->CombatValue_RoleValue())));
    EXPECT_EQ(text(Tessarine::RoleAttLayer::kLevelTag), " 7");
}

// The rename card opens the rename dialog with its bag slot.
TEST_F(MainGameLayerRouterTest, TheRenameCardOpensTheRenameDialogWithItsSlot) {
    Tessarine::MainSceneHooks hooks;
    // The slot number has to travel from the hook through the opener into the dialog, where it is
    // read back below. 12 is passed because it cannot be confused with a default of 0.
    hooks.openChangeNameLayer(router, 12);
    Tessarine::ChangeNameLayer* dialog = router->getChangeNameLayer();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(router->getUIStack().size(), 1u);
    EXPECT_EQ(router->getUIStack().back().node, static_cast<CCNode*>(dialog));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->getWalletSlot(), 12u);
}

// ---- button names ----

TEST_F(MainGameLayerRouterTest, TheBattleFailDialogIsBuiltOnceAndPushed) {
    router->openBattleFailLayer();
    Tessarine::BattleFailLayer* dialog = router->getBattleFailLayer();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), router);
    ASSERT_EQ(router->getUIStack().size(), 1u);
    EXPECT_TRUE(dialog->isVisible());
    router->closeUI(dialog);
    frame(0.0f);
    // The pointer can be compared here because this dialog is kept: it was never freed, so the
    // same address means the same object.
    EXPECT_EQ(router->getBattleFailLayer(), dialog) << "kept when closed";
    EXPECT_FALSE(dialog->isVisible());
}

// The guild screen is pushed full screen, released when closed and built
// afresh for the next opening; the hooks never build it to refresh the hall.
TEST_F(MainGameLayerRouterTest, TheGuildScreenIsReleasedOnCloseAndBuiltAfresh) {
    // findGuildLayer only looks and returns null when no screen exists, while getGuildLayer builds
    // one. The test therefore asks with the first whenever it wants to know whether a screen is
    // there.
    EXPECT_EQ(router->findGuildLayer(), nullptr);
    router->openGuildDialog();
    Tessarine::CGuildLayer* guild = router->findGuildLayer();
    ASSERT_NE(guild, nullptr);
    EXPECT_EQ(router->getGuildLayer(), guild);
    ASSERT_EQ(router->getUIStack().size(), 1u);
    EXPECT_TRUE(guild->isVisible());
    router->closeUI(guild);
    frame(0.0f);
    EXPECT_EQ(router->findGuildLayer(), nullptr);
    Tessarine::MainSceneHooks hooks;
    // Called while no guild screen exists. These three refresh what is on display, so with no
    // screen they have nothing to do, and the lookup after them must still give null.
    hooks.refreshGuildHall(router);
    hooks.updateGuildSkillInfo(router, 0);
    hooks.refreshGuildStation(router);
    EXPECT_EQ(router->findGuildLayer(), nullptr);
    // Unlike the three above, this hook has a value to hand over, so it creates the screen to hold
    // it. The screen must stay hidden, since a figure arriving must not open the guild on the
    // player.
    hooks.setGuildTotalCombatValue(router, 5);
    EXPECT_NE(router->findGuildLayer(), nullptr) << "the combat total builds it hidden";
    EXPECT_FALSE(router->findGuildLayer()->isVisible());
}

TEST_F(MainGameLayerRouterTest, EveryButtonNameHasAHandler) {
    // The names are compared letter by letter, so spellings such as btnEqiupForge and
    // btnNewbicActivityShop have to stay as they are on both sides. Correcting one only here, or
    // only in the router, would make the lookup return null.
    const char* const names[] = {
        "btnCallback", "OpenHome", "btnRole", "btnBag", "btnEquip", "btnBuddyQuality", "btnGhost", "btnMission",
        "btnSocial", "btnFamous", "btnDailyMission", "btnDailyMissionLayer", "btnSetUp", "btnHelper",
        "btnUserCenter", "btnActivity", "btnEveryDayActivity", "btnHuoDong", "btnAthletics", "btnReward",
        "btnActivityList", "btnOriginal", "btnPet", "btnSkill", "btnVIP", "btnFashion", "btnHead",
        "btnNewbicActivityShop", "btnNewbicActivityTreasure", "btnShootSun", "btnMailBox", "btnFirstCharge",
        "btnStore", "btnFirstPay", "btnSevenLogin", "btnActive", "btnNewbicActivityaCombatSort", "btnEqiupForge",
        "btnMagicEqiup", "btnEqiupGem", "btnFriend", "btnGuild", "hometown", "btnScdDungeonFriend",
        "btnScdDungeonHellRoad", "btnScdDungeonSamsara", "btnScdAthletics", "btnScdGlobalBoss", "btnRecharge",
        "loginaward", "btnBuyStamina", "btnScdRobSoul", "btnPlatformSum", "btnPlatform1", "btnPlatform2",
        "btnPlatform3", "btnTalkToNpc", "btnOnlineAwardCallback", "btnCallbackRemind", "btnCharge",
        "btnAchievement"};
    for (const char* name : names) EXPECT_NE(router->getMenuSelectorFunc(name), nullptr) << name;
    // Another name, a name differing in case or a prefix gives none, so the
    // lookup goes on at the next ancestor.
    for (const char* name : {"btnNoSuchButton", "btnskill", "btnSkil", ""})
        EXPECT_EQ(router->getMenuSelectorFunc(name), nullptr) << name;
    // A null name is answered with null like an unknown one and must not be dereferenced.
    EXPECT_EQ(router->getMenuSelectorFunc(nullptr), nullptr);
}

TEST_F(MainGameLayerRouterTest, ButtonHandlersShowTheirEffect) {
    // The router was made without a layout and so has no arrow of its own. The test adds a bare
    // node with the tag that the achievements handler searches for.
    CCNode* arrow = CCNode::create();
    router->addChild(arrow, 0, CMainGameLayer::kTagAchievementArrow);
    // The world boss button sends its request through this subject, so the row expecting frame 215
    // needs it attached to the hero. The test after this one covers the same button without it.
    EXPECT_TRUE(hero->AddSubject(stl::shared_ptr<Tessarine::QMGlobalBossSubject>::make()));
    struct Case {
        const char* name;
        std::string toast;
        // Mode 0 is a real value, written by the bag button, so \"unchanged\" needs a number of
        // its own. With -1 the loop expects the 7 that it set just before the press.
        int bagMode;  // -1: left as it was
        std::vector<Bytes> frames;
        int top;  // on top: 0 nothing, 1 the role attribute panel, 2 the bag
    };
    const std::vector<Case> cases = {
        {"btnSkill", kClosedTip, -1, {}, 0},
        {"btnFashion", kClosedTip, -1, {}, 0},
        {"btnEquip", kClosedTip, -1, {}, 0},
        {"btnEqiupForge", kClosedTip, -1, {}, 0},
        {"btnRole", "", 3, {}, 1},
        {"btnBag", "", 0, {}, 2},
        {"btnHead", "", 3, {}, 1},
        // The world boss subject asks to enter its scene (215, no fields).
        {"btnScdGlobalBoss", "", -1, {Frame(215, {})}, 0},
        {"btnBuddyQuality", "", -1, {}, 0},
        {"btnScdRobSoul", "", -1, {}, 0},
        // The store asks for its version (374, four zeros); the answer opens it.
        {"btnStore", "", -1, {Frame(374, {0, 0, 0, 0})}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->setBagMode(7);
        // The hero stays below level 30 in this test, so the first four buttons answer with the
        // closed tip. Buttons with an empty toast, no frames and top 0 are pressed to show that
        // they leave no trace in any of these places.
        press(router, c.name);
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_EQ(app->getBagMode(), c.bagMode < 0 ? 7 : c.bagMode);
        // Taking the frames also empties the capture, so each row sees only what its own button
        // sent.
        EXPECT_EQ(takeFrames(), c.frames);
        if (c.top != 0) {
            ASSERT_FALSE(router->getUIStack().empty());
            EXPECT_EQ(router->getUIStack().back().node,
                      c.top == 1 ? static_cast<CCNode*>(router->getRoleAttLayer())
                                 : static_cast<CCNode*>(router->getKitbagLayer()));
            router->closeAllUI();
            frame(0.0f);
        }
        EXPECT_TRUE(router->getUIStack().empty());
    }
    // The achievements button hides the arrow pointing at it.
    EXPECT_TRUE(arrow->isVisible());
    // The arrow is checked as visible just before, so the change can only come from this press.
    press(router, "btnAchievement");
    EXPECT_FALSE(arrow->isVisible());
    // The stamina button asks the application's purchase offer (which has
    // no price list here).
    EXPECT_FALSE(mainLogged("stamina purchase:"));
    // The log is checked before and after, because a line left by an earlier button would
    // otherwise satisfy the second check.
    press(router, "btnBuyStamina");
    EXPECT_TRUE(mainLogged("stamina purchase: no VIP table or no stamina price list"));
}

TEST_F(MainGameLayerRouterTest, WorldBossButtonWithoutTheSubjectSendsNothing) {
    press(router, "btnScdGlobalBoss");
    EXPECT_TRUE(takeFrames().empty());
}

// The hook in AppDelegate is a plain function pointer and cannot carry captured state, so the
// pages are collected in a global. The test clears it first, as it would keep entries from an
// earlier run in the same process.
std::vector<int> g_userCentrePages;
void NoteUserCentre(int page) {
    g_userCentrePages.push_back(page);
}

TEST_F(MainGameLayerRouterTest, UserCentreButtonsOpenThePublishersPage) {
    g_userCentrePages.clear();
    press(router, "btnUserCenter");  // nothing while the shell set no page
    // The pointer is static and outlives the test, so it is put back to null after the last press.
    // Otherwise user centre buttons in later tests would still call this test's function.
    Tessarine::AppDelegate::s_pfnShowUserCenter = &NoteUserCentre;
    press(router, "btnUserCenter");
    press(router, "btnPlatformSum");
    Tessarine::AppDelegate::s_pfnShowUserCenter = nullptr;
    // Three presses give two entries: the first came before the hook was set and adds none,
    // btnUserCenter then asks for page 18 and btnPlatformSum for page 0. The order in the vector
    // is the order of the presses.
    EXPECT_EQ((std::vector<int>{18, 0}), g_userCentrePages);
}

// ---- target buttons ----

TEST_F(MainGameLayerRouterTest, TargetButtonsSendTheTargetsDisplayName) {
    enum Target { kNone, kPlayer, kNpc };
    struct Case {
        const char* name;
        Target target;
        int tag;
        std::vector<Bytes> frames;
        // This and the next flag default to false, so only rows that open a screen name them. The
        // friend row writes false first because the values are given by position.
        bool opensPrivateChat = false;
        bool opensFriends = false;
    };
    const std::vector<Case> cases = {
        // Details (52) only for a player; the report (393) for any target.
        {"details of a player", kPlayer, CMainGameLayer::kTagTargetDetails, {Frame(52, Str("Rival"))}},
        {"details of an NPC", kNpc, CMainGameLayer::kTagTargetDetails, {}},
        {"details without a target", kNone, CMainGameLayer::kTagTargetDetails, {}},
        {"report of a player", kPlayer, CMainGameLayer::kTagTargetReport, {Frame(393, Str("Rival"))}},
        {"report of an NPC", kNpc, CMainGameLayer::kTagTargetReport, {Frame(393, Str("Smith"))}},
        {"report without a target", kNone, CMainGameLayer::kTagTargetReport, {}},
        // Friend opens the friends screen with the target's name, chat the private chat. Nothing is sent.
        {"friend", kPlayer, CMainGameLayer::kTagTargetFriend, {}, false, true},
        {"chat", kPlayer, CMainGameLayer::kTagTargetChat, {}, true},
        {"chat without a target", kNone, CMainGameLayer::kTagTargetChat, {}},
        {"chat button without a chat dialog", kPlayer, CMainGameLayer::kTagChatButton, {}},
        {"another tag", kPlayer, 4358, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts out empty for each row. Units from earlier rows are still alive in targets, so
        // the router would keep the last one; passing the empty pointer to setTargetUnit is what
        // makes the rows without a target really have none.
        stl::shared_ptr<Tessarine::QMUnit> unit;
        if (c.target == kPlayer) unit = makeTarget<Tessarine::QMPlayerUnit>("rival_01", "Rival");
        if (c.target == kNpc) unit = makeTarget<Tessarine::QMPopulaceUnit>("Smith", "");
        router->setTargetUnit(unit);
        press(router, "btnCallback", c.tag);
        EXPECT_EQ(takeFrames(), c.frames);
        if (c.opensPrivateChat) {
            ASSERT_EQ(router->getUIStack().size(), 1u);
            // The cast checks the class of what was pushed without calling a getter, which could
            // build the dialog itself. The type and the target name together show that the right
            // screen opened for the right player.
            Tessarine::ChatPrivateLayer* chat = dynamic_cast<Tessarine::ChatPrivateLayer*>(router->getUIStack()[0].node);
            ASSERT_NE(chat, nullptr);
            EXPECT_STREQ(chat->getTargetName().c_str(), "Rival");
            router->closeAllUI();
            frame(0.0f);
        }
        if (c.opensFriends) {
            ASSERT_EQ(router->getUIStack().size(), 1u);
            Tessarine::SocietyLayer* friends = dynamic_cast<Tessarine::SocietyLayer*>(router->getUIStack()[0].node);
            ASSERT_NE(friends, nullptr);
            Tessarine::CTextField* input = dynamic_cast<Tessarine::CTextField*>(
                Tessarine::NodeUtil::getDeepChildByTag(friends, Tessarine::SocietyLayer::kInputTag));
            ASSERT_NE(input, nullptr);
            EXPECT_STREQ(input->getString(), "Rival");
            // The name is only filled into the input field; no action on the target has been
            // chosen yet, which agrees with the empty frame list of this row.
            EXPECT_EQ(friends->getInteractive(), Tessarine::SocietyInteractive_None);
            router->closeAllUI();
            frame(0.0f);
        }
        EXPECT_TRUE(router->getUIStack().empty());
    }
}

TEST_F(MainGameLayerRouterTest, TargetThatIsGoneCountsAsNone) {
    router->setTargetUnit(makeTarget<Tessarine::QMPlayerUnit>("rival_01", "Rival"));
    // Drops the last strong reference, so the unit is destroyed while the router still has its
    // weak one. Both buttons must then find no target and send nothing, the same as when none was
    // set.
    targets.clear();
    press(router, "btnCallback", CMainGameLayer::kTagTargetDetails);
    press(router, "btnCallback", CMainGameLayer::kTagTargetReport);
    EXPECT_TRUE(takeFrames().empty());
}

// ---- the function buttons on a laid-out layer ----

class MainGameLayerRouterAreaTest : public MainGameLayerRouterTest {
protected:
    // Builds a second router from a layout, next to the bare one from SetUp, and adds it to the
    // same scene. One second is run so that movements started on loading are over before a test
    // reads what is visible. Returns null if the layout does not build, so callers assert on the
    // result.
    RouterLayer* buildArea() {
        area = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<RouterLayer>(
            MainFixture("router_main.xml").c_str(), scene);
        if (area) run(1.0f);
        return area;
    }
    // The laid-out layer is taken out first, while the scene and the rest of the fixture still
    // exist; the parent class then removes its own router.
    void TearDown() override {
        if (area) area->removeFromParentAndCleanup(true);
        area = nullptr;
        MainGameLayerRouterTest::TearDown();
    }
    // The area counts as unfolded when either the row or the column is visible. Each is checked
    // for null first, so a layout with only one of them can be used as well.
    bool unfolded() const {
        return (area->row() && area->row()->isVisible()) || (area->column() && area->column()->isVisible());
    }
    RouterLayer* area = nullptr;
};

TEST_F(MainGameLayerRouterAreaTest, SocialButtonTogglesItsPanel) {
    ASSERT_NE(buildArea(), nullptr);
    ASSERT_NE(area->social(), nullptr);
    EXPECT_FALSE(area->social()->isVisible());
    press(area, "btnSocial", CMainGameLayer::kTagSocialParent);
    // Folding and unfolding take time, so the state is read only after a second has been run. Read
    // right after the press, the panel could still be in the middle of its movement.
    run(1.0f);
    EXPECT_TRUE(area->social()->isVisible());
    press(area, "btnSocial", CMainGameLayer::kTagSocialParent);
    run(1.0f);
    EXPECT_FALSE(area->social()->isVisible());

    // "hometown" and "loginaward" fold it at once.
    for (const char* name : {"hometown", "loginaward"}) {
        SCOPED_TRACE(name);
        press(area, "btnSocial", CMainGameLayer::kTagSocialParent);
        run(1.0f);
        ASSERT_TRUE(area->social()->isVisible());
        // No time is run between this press and the check, which is what tells an immediate fold
        // from the animated one used by the social button itself.
        press(area, name);
        EXPECT_FALSE(area->social()->isVisible());
    }
}

TEST_F(MainGameLayerRouterAreaTest, TotalButtonTogglesTheArea) {
    ASSERT_NE(buildArea(), nullptr);
    // The test does not assume whether the area starts folded or not. It notes the state, expects
    // the opposite after one press and the same again after two, so a change of the layout's
    // starting state does not break it.
    const bool before = unfolded();
    press(area, "btnCallback", CMainGameLayer::kTagTotalButton);
    run(1.0f);
    EXPECT_EQ(unfolded(), !before);
    press(area, "btnCallback", CMainGameLayer::kTagTotalButton);
    run(1.0f);
    EXPECT_EQ(unfolded(), before);
}

}  // namespace mainrouter_test
