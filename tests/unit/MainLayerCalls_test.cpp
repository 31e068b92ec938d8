// What the hero's model, its notices, its NPC functions, its item effects and
// its packet handlers ask of the main game layer: each step reaches the layer
// through the application's scene hooks with its arguments, and nothing is
// asked while there is no main game layer.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/VIUnknown.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCScene.h"
#include "net/NetPacket.h"
#include "net/packets/HeroPackets.h"
#include "support/GameTestSupport.h"
#include "support/MainLayerHooksTestSupport.h"
#include "tables/PopulaceAttribute.h"
#include "tables/SceneAttribute.h"
#include "tables/TableTestSupport.h"
#include "unit/FashionPacketHandlers.h"
#include "unit/HeroPacketHandlers.h"
#include "unit/HeroTestSupport.h"
#include "unit/ItemEffectors.h"
#include "unit/PetPacketHandlers.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPlayerUnit.h"
#include "unit/QMPopulaceUnit.h"
#include "unit/QMTipinfo.h"
#include "unit/ScenePacketHandlers.h"

namespace mainlayercalls_test {

// Activity 4 leads to battle 7B000002-... (Data1 2063597570).
const char* const kActivity = "7A000004-0000-0000-0000-000000000004";
const char* const kBattle = "7B000002-0000-0000-0000-000000000002";

using main_layer_hooks_support::RecordingMainLayerHooks;
using Tessarine::AppDelegate;
using Tessarine::QMHeroUnit;

// Builds one list of steps that the tests run twice, with and without a main game layer. The hooks
// write down each request as text, and a step's text is compared with what the case expects.
class MainLayerCalls : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("unit_main_layer_calls"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        // One turn of the loop makes the given scene the running one.
        director->mainLoop();
        hero = PreparedHero();
        ASSERT_TRUE(hero);
        hero->attribute->Level = 20;
        // Some packet handlers take no hero as an argument and work on the application's lead
        // hero. The last test removes it to show that they then ask nothing.
        App()->setLeadHero(hero);
        // The player on show the target chain completes.
        shown.player = stl::shared_ptr<Tessarine::QMPlayerUnit>::make();
        shown.player->attribute.CreateInstance();
        hooks.shown = &shown;
        // The application keeps a plain pointer to this member, so TearDown must take it back
        // before the fixture is destroyed.
        AppDelegate::setSceneHooks(&hooks);
        // Activity 4 and its battle, whatever the table held before.
        activities.reset(new table_test_support::StoreTableSwap<Tessarine::CounterpartData>(
            Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::CounterpartData>(
                "db/CounterpartData.xml"),
            std::string("<Table><item ID=\"4\" Guid=\"") + kActivity + "\" Name=\"a\" nBattleID=\"" +
                kBattle + "\"/></Table>"));
        // Frames from the preparation are dropped here.
        TakeFrames();
    }

    void TearDown() override {
        // The table swap ends first, which gives the store its own activities back while the
        // application is still there.
        activities.reset();
        AppDelegate::setSceneHooks(nullptr);
        // App() is null when Start failed in SetUp, because TearDown runs even then. The
        // application's reference to the hero goes before the test's own.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero.reset();
        ReleaseApp();
        Stop();
        test_support::TakeToast();
        HeroFixture::TearDown();
    }

    template <class Kind>
    static REF<Kind> Make() {
        REF<Kind> made;
        made.CreateInstance();
        return made;
    }

    // The text in asked is what the hooks should hold after the step when the layer exists, with
    // several requests joined by "; " in the order they were made. An empty text means that the
    // step asks nothing even then.
    struct Case {
        const char* what;
        std::function<void()> step;
        std::string asked;
    };

    // One step per call site that reaches the layer.
    std::vector<Case> Cases() {
        using namespace Tessarine;
        // The list is built afresh for each test, and building it runs no step. The closures hold
        // the fixture, so hero and entered are read when a step runs, not when it is listed.
        std::vector<Case> cases;
        const kdx_singlebyte::XString none;
        // Turns a notice executor into a step. The executor must answer true with or without the
        // layer, since the same step serves both tests.
        auto tip = [this,
                    none](bool (*executor)(QMHeroUnit*, QMTipinfoEntry*, const kdx_singlebyte::XString&)) {
            return [this, none, executor] {
                QMTipinfoEntry entry;
                entry.id = 5;
                EXPECT_TRUE(executor(hero.get(), &entry, none));
            };
        };
        cases.push_back({"forge notice", tip(&TipExecutor_ShowForgeEquipment), "openEquipForgeDialg(0)"});
        cases.push_back({"gem notice", tip(&TipExecutor_ShowGemEquipment), "openEquipGemDialg(0)"});
        cases.push_back({"ghost fire notice", tip(&TipExecutor_GhostFireEnd), "openHomeDialog()"});
        cases.push_back({"ripe plant notice", tip(&TipExecutor_PlantRipe), "openHomeDialog()"});
        cases.push_back({"gold egg notice", tip(&TipExecutor_GoldEgg), "openHomeDialog()"});

        // The unit id given here comes back in the expected texts, such as openNpcShopDialog(7),
        // which shows that the NPC's id reaches the layer.
        auto npc = [](unsigned id) {
            stl::shared_ptr<QMPopulaceUnit> unit = stl::shared_ptr<QMPopulaceUnit>::make();
            unit->unitId = id;
            return unit;
        };
        // Wraps an NPC function as a step with a fresh NPC on each run. OnInteraction must answer
        // 1 even when there is no layer to open anything.
        auto interact = [this, npc](REF<PopulaceFunctionEffector> function) {
            return [this, npc, function] { EXPECT_EQ(function->OnInteraction(hero, npc(7)), 1); };
        };
        cases.push_back({"talk to a plain NPC",
                         [npc] {
                             stl::shared_ptr<QMPopulaceUnit> unit = npc(7);
                             // The unit has been given no function, so the request is for the
                             // plain interaction instead of a dialog.
                             unit->OnInteraction(unit);
                         },
                         "showNpcInteraction(1,0,0)"});
        // The shop is kept under a name because the step later compares the hooks' pointer with
        // it.
        REF<PopulaceFunction_Shop_Effector> shop = Make<PopulaceFunction_Shop_Effector>();
        cases.push_back({"NPC shop",
                         [this, shop, interact] {
                             // interact only returns a step, so the second pair of brackets is
                             // needed to run it on the spot, before hooks.shop is looked at.
                             interact(REF<PopulaceFunctionEffector>(shop.get()))();
                             // The recorded text holds just the NPC's id, so the effector handed
                             // over is checked by pointer: this shop with a layer, null without
                             // one.
                             EXPECT_EQ(hooks.shop, entered ? shop.get() : nullptr);
                         },
                         "openNpcShopDialog(7)"});
        cases.push_back(
            {"treasure shop",
             interact(REF<PopulaceFunctionEffector>(Make<PopulaceFunction_TreasureShop_Effector>().get())),
             "openTreasureShopKitbagDialog(7)"});
        cases.push_back(
            {"stage choice",
             interact(REF<PopulaceFunctionEffector>(Make<PopulaceFunction_BattleStage_Effector>().get())),
             "openBattleStageChooseDialog()"});
        cases.push_back(
            {"redeem code",
             interact(REF<PopulaceFunctionEffector>(Make<PopulaceFunction_RedeemCode_Effector>().get())),
             "openRedeemCodeDialog()"});
        cases.push_back(
            {"world map",
             interact(REF<PopulaceFunctionEffector>(Make<PopulaceFunction_GlobalMap_Effector>().get())),
             "openGolbalMapLayer()"});
        // Both battle functions name their activity by GUID, which is looked up in the table that
        // SetUp swapped in. The record gives ID 4 and the battle GUID, whose Data1 is the
        // 2063597570 expected in the first text; the timed function passes the ID alone.
        const _GUID activity = table_test_support::ParseGuid(kActivity);
        REF<PopulaceFunction_BattleActivityLayer_Effector> battle =
            Make<PopulaceFunction_BattleActivityLayer_Effector>();
        battle->R_nActivityID = activity;
        cases.push_back({"battle activity", interact(REF<PopulaceFunctionEffector>(battle.get())),
                         "setBattleActivityID(2063597570,4); openBattleActivityDialog()"});
        REF<PopulaceFunction_BattleActivityFixTimeLayer_Effector> timed =
            Make<PopulaceFunction_BattleActivityFixTimeLayer_Effector>();
        timed->R_nActivityID = activity;
        cases.push_back({"timed battle activity", interact(REF<PopulaceFunctionEffector>(timed.get())),
                         "enterBattleActivityFixTime(4)"});

        cases.push_back({"pet food",
                         [this] {
                             REF<Item_Pet_Effector> food = Make<Item_Pet_Effector>();
                             // The kind has to be upgrade food, since an egg of another kind is
                             // not handed to the pet dialog. The goods are empty, and the layer is
                             // then expected to get -1.
                             food->Classify = PetEggClassify_UpgradeFood;
                             // Without the main game layer the food is not used.
                             EXPECT_EQ(food->DoEffector(hero.get(), stl::shared_ptr<QMGoods>()), entered);
                         },
                         "openPetDialog(0); choosePetUpgradeEgg(-1)"});
        cases.push_back({"rename card",
                         [this] {
                             REF<Item_ChangeNameCard_Effector> card = Make<Item_ChangeNameCard_Effector>();
                             // Unlike the pet food, the card answers true even when there is no
                             // layer to open its dialog.
                             EXPECT_TRUE(card->DoEffector(hero.get(), stl::shared_ptr<QMGoods>()));
                         },
                         "openChangeNameLayer(-1)"});

        cases.push_back({"hero walks off",
                         [this] {
                             const cocos2d::CCPoint to(300, 200);
                             hero->MoveAndSend(&to, nullptr);
                         },
                         "ShowTalkToNpcBtn(null)"});
        cases.push_back(
            {"currency",
             [this] { EXPECT_TRUE(hero->ChgCurrency(MoneyClassify(1), 50, false, false, false, false)); },
             "refreshAllVisibleNotices()"});
        cases.push_back({"total charge",
                         [this] { EXPECT_TRUE(hero->ModifySingleValue(SVC_TotalGold, 600, false, true)); },
                         "reopenChargeMain(); setMainBtnEffect(6,1)"});
        // The value next to SVC_TotalGold gets the same amount and must ask nothing, so the
        // requests of the case before belong to that one value and not to changes in general.
        cases.push_back({"another single value",
                         [this] {
                             EXPECT_TRUE(hero->ModifySingleValue(SingleValueClassify(SVC_TotalGold - 1), 600,
                                                                 false, true));
                         },
                         ""});
        // A change in Wallet_0 refreshes the forge tab before the general notices, while the same
        // change in Wallet_1, the next case, refreshes the notices alone.
        cases.push_back({"worn equipment", [this] { hero->OnWalletChanged(0, Wallet_0, 3, 0); },
                         "refreshForgeTabNotices(); refreshAllVisibleNotices()"});
        cases.push_back(
            {"backpack", [this] { hero->OnWalletChanged(0, Wallet_1, 3, 0); }, "refreshAllVisibleNotices()"});

        cases.push_back({"treasure wallet seconds (70)",
                         [] {
                             NetPacket_Int packet(70);
                             // The seconds are not passed on: the request has no argument and just
                             // tells the layer to update.
                             packet.n1 = 30;
                             ProcessPacket_TreasureWalletSecs(nullptr, packet);
                         },
                         "updateTreasureShopSecs()"});
        cases.push_back({"new gem hole (76)",
                         [] {
                             NetPacket_IntInt packet(76);
                             // Two different numbers, so that swapped arguments would show in the
                             // text; the pet reset case below uses three for the same reason.
                             packet.n1 = 2;
                             packet.n2 = 5;
                             ProcessPacket_EquipDigHole(nullptr, packet);
                         },
                         "showDigHoleAnimation(2,5)"});
        // Results 0 and 1 are passed to the animation as they are, and 2 stands for a value
        // outside the two, for which nothing is played.
        for (int result = 0; result <= 2; ++result) {
            cases.push_back({result == 0   ? "forging succeeded (78)"
                             : result == 1 ? "forging failed"
                                           : "other result",
                             [result] {
                                 // The result is captured by value because the loop is over by the
                                 // time the step runs.
                                 NetPacket_IntString packet(78);
                                 packet.n1 = result;
                                 ProcessPacket_SynEquipData(nullptr, packet);
                             },
                             result == 2 ? "" : "playForgeAnimate(" + std::to_string(result) + ")"});
        }
        cases.push_back({"pet reset offer (313)",
                         [] {
                             NetPacket_IntIntInt packet(313);
                             packet.n1 = 110;
                             packet.n2 = 120;
                             packet.n3 = 130;
                             ProcessPacket_PetResetSynchData(nullptr, packet);
                         },
                         "setPetResetChangeDatas(110,120,130)"});
        cases.push_back({"gathered dan (316)",
                         [] {
                             NetPacket_Int packet(316);
                             packet.n1 = 9;
                             ProcessPacket_PetGatherInternalDan(nullptr, packet);
                         },
                         "setGatherInternalDanData(9)"});
        cases.push_back({"target chain complete (53)",
                         [] {
                             NetPacket_SynchPlayersItems packet(53);
                             // This handler works on the player on show, so it depends on the
                             // shown player that SetUp gave to the hooks.
                             packet.unit = -1;
                             ProcessPacket_SynchItemOfPlayer(nullptr, packet);
                         },
                         "openTargetDialog()"});
        return cases;
    }

    // Brings in the main game layer and throws away what entering asked and sent, so the first
    // case starts with an empty record. The flag is set last and stays false if entering failed.
    void Enter() {
        ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
        hooks.Take();
        TakeFrames();
        entered = true;
    }

    RecordingMainLayerHooks hooks;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::CounterpartData>> activities;
    // Steps whose outcome depends on the layer, the NPC shop and the pet food, compare with this
    // flag.
    bool entered = false;
    Tessarine::ShownPlayer shown;
    stl::shared_ptr<QMHeroUnit> hero;
};

TEST_F(MainLayerCalls, WithoutAMainGameLayerNothingIsAsked) {
    // If a layer were already there, the silence checked below would prove nothing, so the test
    // stops here in that case.
    ASSERT_EQ(App()->getMainGameLayer(), nullptr);
    for (const Case& c : Cases()) {
        c.step();
        // Take also empties the record, so a request is charged to the step that made it.
        EXPECT_EQ(hooks.Take(), "") << c.what;
    }
}

TEST_F(MainLayerCalls, EachStepAsksTheMainGameLayer) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    for (const Case& c : Cases()) {
        c.step();
        EXPECT_EQ(hooks.Take(), c.asked) << c.what;
        // Toasts raised by a step are dropped so that they do not pile up over the cases.
        test_support::TakeToast();
    }
}

TEST_F(MainLayerCalls, WithoutTheLeadHeroTheHandlersThatNeedItAskNothing) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    // The layer is in place and only the lead hero is gone, so a missing request must come from
    // the handlers finding no hero, not from a missing layer.
    App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    Tessarine::NetPacket_Int seconds(70);
    Tessarine::ProcessPacket_TreasureWalletSecs(nullptr, seconds);
    Tessarine::NetPacket_Int dan(316);
    Tessarine::ProcessPacket_PetGatherInternalDan(nullptr, dan);
    EXPECT_EQ(hooks.Take(), "");
}

}  // namespace mainlayercalls_test
