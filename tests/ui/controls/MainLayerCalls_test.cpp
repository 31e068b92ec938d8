// What the widgets ask of the main game layer: the obtain-way go button, the
// item popup's skill and go-to buttons, the level-up notice's buttons, the
// help button of the full-screen dialogs and the value popup's parent. Each
// reaches the layer through the application's scene hooks, and nothing is
// asked while there is no main game layer.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ItemWidgetsTestSupport.h"
#include "battle/BattleStageAttribute.h"
#include "battle/SkillAttribute.h"
#include "support/MainLayerHooksTestSupport.h"
#include "ui/controls/CLevelUpInfoLayer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemDescCtl.h"

namespace mainlayercalls_controls_test {

using item_widgets_test_support::ItemWidgetsFixture;
using main_layer_hooks_support::RecordingMainLayerHooks;
using Tessarine::AppDelegate;
using Tessarine::ItemAttribute;
using Tessarine::ItemDescCtl;
using Tessarine::ObtainWayInfoCtl;

// The event code that the popup test below hands to the icon's touch handler to bring up its value
// popup.
const unsigned int kPress = 0x200;
// Stands both in the swapped skill table, as row 77, and on the book; the expected
// openSkillDialog(1,77) shows that the Guid was resolved to that ID.
const char* const kSkill = "5C000077-0000-0000-0000-000000000077";
// Set on a record or a level as its NPC. The expected calls contain this text unchanged, so its
// spelling has to match the form the recorder prints.
const char* const kDealer = "4C000078-0000-0000-0000-000000000078";

// Presses the widgets' buttons by calling their callbacks and compares the calls that the
// recording hooks wrote down, as one text in the order they came.
class MainLayerCallsFromWidgets : public ItemWidgetsFixture {
protected:
    void SetUp() override {
        ItemWidgetsFixture::SetUp();
        layerNode = cocos2d::CCNode::create();
        scene->addChild(layerNode);
        hooks.layerNode = layerNode;
        // The application gets a bare pointer to a member of this fixture, so TearDown must take
        // it back before the fixture goes away.
        AppDelegate::setSceneHooks(&hooks);
        // The skill the book teaches, whatever the table held before.
        skills.reset(new table_test_support::StoreTableSwap<Tessarine::SkillAttribute>(
            Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::SkillAttribute>(
                "db/SkillAttribute.xml"),
            std::string("<Table><item ID=\"77\" Guid=\"") + kSkill +
                "\" Name=\"s\" Classify=\"0\" Level=\"1\"/></Table>"));
    }
    // Undoes SetUp in reverse: the skill table and the hooks go first, the base fixture they were
    // set up on last.
    void TearDown() override {
        skills.reset();
        AppDelegate::setSceneHooks(nullptr);
        ItemWidgetsFixture::TearDown();
    }

    void Enter() {
        ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
        // The switch put a scene of its own up; the widgets stay on ours.
        hooks.Take();
        TakeFrames();
    }

    // A go button row of the way's class, outside any popup.
    void PressWay(Tessarine::ItemObtainClassify classify, std::vector<unsigned int> levels = {}) {
        ObtainWayInfoCtl* row = new ObtainWayInfoCtl();
        row->autorelease();
        scene->addChild(row);
        // The ID is 9500 plus the class, so ways of different classes do not share a record.
        ASSERT_TRUE(row->setData(AddWay(9500 + static_cast<uint32_t>(classify), classify, "way", levels)));
        row->btnCallback(nullptr);
        row->removeFromParent();
    }
    void PressPerson() {
        ObtainWayInfoCtl* row = new ObtainWayInfoCtl();
        row->autorelease();
        scene->addChild(row);
        // The same 9601 has to come back in the expected openFamousInfoDialog call.
        ASSERT_TRUE(row->setData(AddPerson(9601, "姜子牙")));
        row->btnCallback(nullptr);
        row->removeFromParent();
    }
    // The item popup's only button doing func, on a record.
    void PressFunc(ItemAttribute* item, Tessarine::ItemDescFuncClassify func) {
        // Builds the popup with a list of one function, which makes funcButtons[0] the button for
        // it. The popup and its anchor are taken down again, so that the next step starts without
        // them.
        ItemDescCtl* desc = ItemDescCtl::obtainUnder(popupParent, "test");
        ASSERT_NE(nullptr, desc);
        cocos2d::CCNode* anchor = cocos2d::CCNode::create();
        popupParent->addChild(anchor);
        std::vector<Tessarine::ItemDescFuncClassify> funcs{func};
        ASSERT_TRUE(desc->setItem(item, stl::shared_ptr<Tessarine::QMGoods>(), anchor, funcs));
        desc->btnCallback(desc->funcButtons[0]);
        desc->close();
        anchor->removeFromParent();
    }
    // Takes the callback as a member pointer, so one helper serves the gift, function and close
    // buttons.
    void PressLevelUp(void (Tessarine::CLevelUpInfoLayer::*button)(cocos2d::CCObject*), int check) {
        Tessarine::CLevelUpInfoLayer* notice = new Tessarine::CLevelUpInfoLayer();
        notice->autorelease();
        scene->addChild(notice);
        // Read by the function button to choose what to open; 0 stands for nothing beyond the
        // common first call.
        notice->checkFunction = check;
        (notice->*button)(nullptr);
        notice->removeFromParent();
    }

    // The step presses one button; asked is the full record expected from it, calls joined by a
    // semicolon, when there is a main game layer.
    struct Case {
        const char* what;
        std::function<void()> step;
        std::string asked;
    };
    // Built anew for each test, with the records the steps need. The lambdas hold this and bare
    // record pointers, so a list must not outlive its test.
    std::vector<Case> Cases() {
        using namespace Tessarine;
        ItemAttribute* book = AddPotion(9701);
        // The skill taught is found through this Guid on the item, not through the item's own ID.
        book->GuidForge = table_test_support::ParseGuid(kSkill);
        ItemAttribute* dealt = AddPotion(9702);
        dealt->nNpcGuid = table_test_support::ParseGuid(kDealer);
        return {
            {"way: level reward", [this] { PressWay(ItemObtain_LevelReward); },
             "setMaterialVisible(0); openGameActivity(); setGameActivitySign(升级奖励)"},
            {"way: timed activity", [this] { PressWay(ItemObtain_TimedActivity); },
             "setMaterialVisible(0); openGameActivity(); setGameActivitySign(截教来袭)"},
            {"way: daily activity", [this] { PressWay(ItemObtain_DailyActivity); },
             "setMaterialVisible(0); openEveryDayGameActivity(); setEveryDayActivitySign(抓捕逃犯)"},
            {"way: store", [this] { PressWay(ItemObtain_Store); },
             "setMaterialVisible(0); btnOpenStoreCallback()"},
            {"famous person", [this] { PressPerson(); },
             "setMaterialVisible(0); openFamousInfoDialog(9601)"},
            {"learn the skill", [this, book] { PressFunc(book, ItemDescFunc_LearnSkill); },
             "openSkillDialog(1,77)"},
            {"go to the dealer", [this, dealt] { PressFunc(dealt, ItemDescFunc_GoToNpc); },
             std::string("navigateToNpc(") + kDealer + ",0,0); closeAllUI()"},
            {"level gift", [this] { PressLevelUp(&CLevelUpInfoLayer::btnCheckGiftCallBack, 0); },
             "openLeadLayerForMainMissionTrack(0,-2); openLevelUpgradeGiftDialog()"},
            {"level skills",
             [this] {
                 PressLevelUp(&CLevelUpInfoLayer::btnCheckFuncCallBack, CLevelUpInfoLayer::kCheckSkill);
             },
             "openLeadLayerForMainMissionTrack(0,-2); openSkillDialog(0,-1)"},
            {"level, no function", [this] { PressLevelUp(&CLevelUpInfoLayer::btnCheckFuncCallBack, 0); },
             "openLeadLayerForMainMissionTrack(0,-2)"},
            {"level notice closed", [this] { PressLevelUp(&CLevelUpInfoLayer::btnCloseCallback, 0); },
             "openLeadLayerForMainMissionTrack(0,-2)"},
            {"help button",
             [this] {
                 CommonFullScreenFuncLayer* dialog = CommonFullScreenFuncLayer::create();
                 ASSERT_NE(nullptr, dialog);
                 scene->addChild(dialog);
                 // Cleared first, so that a dialog left from an earlier press cannot satisfy the
                 // check.
                 hooks.guideDialog = nullptr;
                 (dialog->*dialog->getMenuSelectorFunc("btnQuestion"))(nullptr);
                 // The step runs in both tests: the dialog is handed over when there is a main
                 // game layer, and nothing is otherwise.
                 EXPECT_EQ(hooks.guideDialog, App()->getMainGameLayer() ? dialog : nullptr);
                 dialog->removeFromParent();
             },
             "openNewbieGuidLayer(0,0)"},
        };
    }

    RecordingMainLayerHooks hooks;
    cocos2d::CCNode* layerNode = nullptr;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::SkillAttribute>> skills;
};

// Enter is not called here, so the hooks are installed but no main game layer exists. The steps
// must get through their callbacks without recording a single call.
TEST_F(MainLayerCallsFromWidgets, WithoutAMainGameLayerNothingIsAsked) {
    for (const Case& c : Cases()) {
        c.step();
        EXPECT_EQ(hooks.Take(), "") << c.what;
    }
}

// The whole record is compared, so an extra call or another order fails as well as a missing one.
TEST_F(MainLayerCallsFromWidgets, EachButtonAsksTheMainGameLayer) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    for (const Case& c : Cases()) {
        c.step();
        EXPECT_EQ(hooks.Take(), c.asked) << c.what;
        TakeFrames();
    }
}

// The stage way walks the hero to the level's NPC; only a walk that starts
// closes the dialogs and leaves the command that reopens the popup's dialog.
TEST_F(MainLayerCallsFromWidgets, TheStageWayWalksToItsLevelAndComesBackToTheDialog) {
    Tessarine::BattleStageDLevelAttribute* level = AddLevel(9801);
    // The level leads to its NPC through this Guid; the level's ID, 9801, is the last argument of
    // the expected walk.
    level->RefPopulace = table_test_support::ParseGuid(kDealer);
    ASSERT_NO_FATAL_FAILURE(Enter());
    // Common to both outcomes: the material dialog is hidden and the walk is asked for before its
    // result is known.
    const std::string walk = std::string("setMaterialVisible(0); navigateToNpc(") + kDealer + ",11,9801)";
    struct Case {
        bool walks;
        std::string asked;
    };
    for (const Case& c : {Case{true, walk + "; closeAllUI(); setReopenCommand(Info 14 0)"}, Case{false, walk}}) {
        // Decides what the recorded navigateToNpc reports back, and with it whether the closing
        // and the reopen command follow.
        hooks.navigateResult = c.walks;
        PressWay(Tessarine::ItemObtain_StageDLevel, {9801});
        EXPECT_EQ(hooks.Take(), c.asked) << c.walks;
        TakeFrames();
    }
}

TEST_F(MainLayerCallsFromWidgets, TheValuePopupWithoutAParentOfItsOwnGoesOnTheMainGameLayer) {
    Tessarine::IconValueCtl* icon = Tessarine::IconValueCtl::create();
    ASSERT_NE(nullptr, icon);
    scene->addChild(icon);
    icon->initData(Tessarine::ValueIconShow_Copper, 10);
    // With neither a parent of its own nor a main game layer the popup has nowhere to go, and the
    // press is dropped.
    icon->rnOnNativeTouchEvent(cocos2d::CCPoint(1, 1), kPress, nullptr);
    EXPECT_EQ(nullptr, icon->getValueDesc()) << "no main game layer: no popup";

    ASSERT_NO_FATAL_FAILURE(Enter());
    // The same icon pressed again: the parent is looked up at each press, so the earlier failure
    // leaves no trace.
    icon->rnOnNativeTouchEvent(cocos2d::CCPoint(1, 1), kPress, nullptr);
    ASSERT_NE(nullptr, icon->getValueDesc());
    EXPECT_EQ(layerNode, icon->getValueDesc()->getParent());
    EXPECT_EQ(hooks.Take(), "getMainGameLayerNode()");

    // A parent of its own wins.
    Tessarine::IconValueCtl* own = Tessarine::IconValueCtl::create();
    scene->addChild(own);
    own->initData(Tessarine::ValueIconShow_Copper, 10);
    // Set before the press, because the press is what chooses the popup's parent.
    own->valueDescParent = popupParent;
    own->rnOnNativeTouchEvent(cocos2d::CCPoint(1, 1), kPress, nullptr);
    ASSERT_NE(nullptr, own->getValueDesc());
    EXPECT_EQ(popupParent, own->getValueDesc()->getParent());
    // The empty record shows that the main game layer is not even asked for once the icon has a
    // parent for its popup.
    EXPECT_EQ(hooks.Take(), "");
}

}  // namespace mainlayercalls_controls_test
