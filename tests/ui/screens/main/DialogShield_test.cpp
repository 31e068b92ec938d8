// Every dialog the main game layer opens, built from the sample bundle and
// opened full screen over a live control that covers the whole window:
// presses anywhere on the screen, given through the game's touch dispatcher
// as the window reports them, never reach that control, and the device back
// key (through the view's keypad entry, as the shell feeds it) closes the
// dialog as its close button does (a side panel with its companion) and
// takes it off the UI stack; and the dialog dims or covers the whole window,
// so nothing under it stays bright.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/PallwickTouchDispatcher.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"
#include "subject/QMGameActivity.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "ui/controls/CLevelUpInfoLayer.h"
#include "ui/screens/activity/AchievementsLayer.h"
#include "ui/screens/activity/ActiveLayer.h"
#include "ui/screens/activity/ActivityListLayer.h"
#include "ui/screens/activity/BattleActivityLayer.h"
#include "ui/screens/activity/Battleactivityfixtimelayer.h"
#include "ui/screens/activity/ChestsOpenLayer.h"
#include "ui/screens/activity/DailyMissionLayer.h"
#include "ui/screens/activity/FixTimeActivityLayer.h"
#include "ui/screens/activity/GameActivityLayer.h"
#include "ui/screens/activity/GameEveryDayActivityLayer.h"
#include "ui/screens/activity/GlobalMapLayer.h"
#include "ui/screens/activity/HelperLayer.h"
#include "ui/screens/activity/ItemSetlistLayer.h"
#include "ui/screens/activity/LandRewardLayer.h"
#include "ui/screens/activity/LevelUpGiftLayer.h"
#include "ui/screens/activity/LoginSevenDayActivityLayer.h"
#include "ui/screens/activity/LotteryDrawLayer.h"
#include "ui/screens/activity/RedeemCodeLayer.h"
#include "ui/screens/activity/TimePrisionLayer.h"
#include "ui/screens/activity/TotalLoginAwardLayer.h"
#include "ui/screens/battle/BattleFailLayer.h"
#include "ui/screens/equip/CKitbagLayer.h"
#include "ui/screens/equip/ChangeNameLayer.h"
#include "ui/screens/equip/EquipLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/equip/EquipmentGemLayer.h"
#include "ui/screens/equip/FashionLayer.h"
#include "ui/screens/equip/MagicEquipLayer.h"
#include "ui/screens/equip/RoleAttLayer.h"
#include "ui/screens/guild/CGuildLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/FamousMeetLayer.h"
#include "ui/screens/hero/OriginalspiritLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/SkillLayer.h"
#include "ui/screens/home/CHomeFarmLayer.h"
#include "ui/screens/main/AthleticsLayer.h"
#include "ui/screens/main/BattleStageChooseLayer.h"
#include "ui/screens/main/CombatSortLayer.h"
#include "ui/screens/main/DungeonSweepLayer.h"
#include "ui/screens/main/FightResultLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/NewbieActivityShopLayer.h"
#include "ui/screens/main/NewbieActivityTreasureBowlLayer.h"
#include "ui/screens/main/TopListLayer.h"
#include "ui/screens/mission/CMissionLayer.h"
#include "ui/screens/mission/MissionAnimateLayer.h"
#include "ui/screens/shop/CFirstPayLayer.h"
#include "ui/screens/shop/CSetUpLayer.h"
#include "ui/screens/shop/CShopLayer.h"
#include "ui/screens/shop/CTreasureShopLayer.h"
#include "ui/screens/shop/CVIPLayer.h"
#include "ui/screens/shop/ChargeInputLayer.h"
#include "ui/screens/shop/ChargeMainLayer.h"
#include "ui/screens/shop/StoreComfirmLayer.h"
#include "ui/screens/shop/StoreLayer.h"
#include "ui/screens/social/CMailBoxLayer.h"
#include "ui/screens/social/ChatPrivateLayer.h"
#include "ui/screens/social/SocietyLayer.h"

namespace dialogshield_test {

using Tessarine::CMainGameLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// A node that notes the touch events it is given and takes press and click.
class LiveControl : public cocos2d::CCNode {
public:
    static LiveControl* create() {
        LiveControl* node = new LiveControl();
        node->init();
        node->autorelease();
        return node;
    }
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int code,
                                      cocos2d::CCTouch*) override {
        if (code & (cocos2d::kCCTouchEventPress | cocos2d::kCCTouchEventClick)) ++taken;
        return code & getTouchFlags();
    }
    int taken = 0;
};

struct DialogCase {
    const char* name;
    cocos2d::CCNode* (*get)(CMainGameLayer*);
    // Whether presses all over the screen are checked (see kDialogs).
    bool pressChecked;
    // Whether the dialog dims or covers the whole window (see kDialogs).
    bool dims;
    // The bag mode that names the equipment panel as the dialog's companion,
    // opened under it as the HUD opens the pair; -1 for none.
    int besideEquipment;
};

#define DIALOG(getter) \
    DialogCase { #getter, [](CMainGameLayer* m) -> cocos2d::CCNode* { return m->getter(); }, true, true, -1 }
#define DIALOG_NO_PRESSES(getter) \
    DialogCase { #getter, [](CMainGameLayer* m) -> cocos2d::CCNode* { return m->getter(); }, false, false, -1 }
#define DIALOG_BESIDE_EQUIPMENT(getter, mode) \
    DialogCase { #getter, [](CMainGameLayer* m) -> cocos2d::CCNode* { return m->getter(); }, false, false, mode }
#define DIALOG_SEE_THROUGH(getter) \
    DialogCase { #getter, [](CMainGameLayer* m) -> cocos2d::CCNode* { return m->getter(); }, true, false, -1 }

// The bag, the two shops, the role attributes and the gem view are side
// panels shown beside a partner that covers the rest of the screen. The
// cut-scene plays on the town itself.
const DialogCase kDialogs[] = {
    DIALOG(getEquipLayer),
    DIALOG_BESIDE_EQUIPMENT(getKitbagLayer, 0),
    DIALOG_NO_PRESSES(getShopLayer),
    DIALOG_NO_PRESSES(getTreasureShopLayer),
    DIALOG_BESIDE_EQUIPMENT(getRoleAttLayer, 3),
    DIALOG(getTargetEquipLayer),
    DIALOG(getSetUpLayer),
    DIALOG(getEquipForgeLayer),
    DIALOG_NO_PRESSES(getEquipGemLayer),
    DIALOG(getMagicEquipLayer),
    DIALOG(getVIPLayer),
    DIALOG(getChargeMainLayer),
    DIALOG(getChargeInputLayer),
    DIALOG(getFashionLayer),
    DIALOG(getStoreLayer),
    DIALOG(getStoreComfirmLayer),
    DIALOG(getFirstPayLayer),
    DIALOG(getChangeNameLayer),
    DIALOG(getSocietyLayer),
    DIALOG(getGuildLayer),
    DIALOG(getChatPrivateLayer),
    DIALOG(getMailBoxLayer),
    DIALOG(getFarmLayer),
    DIALOG(getFriendHomeLayer),
    DIALOG(getMissionLayer),
    DIALOG(getDailyMissionLayer),
    DIALOG_SEE_THROUGH(getMissionAnimateLayer),
    DIALOG(getAchievementsLayer),
    DIALOG(getActiveLayer),
    DIALOG(getActivityListLayer),
    DIALOG(getGameActivityLayer),
    DIALOG(getGameEveryDayActivityLayer),
    DIALOG(getFixTimeActivityLayer),
    DIALOG(getBattleActivityLayer),
    DIALOG(getBattleactivityfixtimelayer),
    DIALOG(getLandRewardLayer),
    DIALOG(getTimePrisionLayer),
    DIALOG(getRedeemCodeLayer),
    DIALOG(getGlobalMapLayer),
    DIALOG(getLotteryDrawLayer),
    DIALOG(getLevelUpGiftLayer),
    DIALOG(getTotalLoginAwardLayer),
    DIALOG(getLoginSevenDayActivityLayer),
    DIALOG(getItemSetlistLayer),
    DIALOG(getHelperLayer),
    DIALOG(getChestsOpenLayer),
    DIALOG(getNewbieActivityShopLayer),
    DIALOG(getNewbieActivityTreasureBowlLayer),
    DIALOG(getDungeonSweepLayer),
    DIALOG(getBattleFailLayer),
    DIALOG(getFightResultLayer),
    DIALOG(getBattleStageChooseLayer),
    DIALOG(getAthleticsLayer),
    DIALOG(getAthleticsHistoryUnit),
    DIALOG(getCombatSortLayer),
    DIALOG(getTopListLayer),
    DIALOG(getFamousLayer),
    DIALOG(getFamousMeetLayer),
    DIALOG(getPetLayer),
    DIALOG(getPetInfoLayer),
    DIALOG(getSkillLayer),
    DIALOG(getOriginalspiritLayer),
    DIALOG(getInteractiveLayer),
};

#undef DIALOG
#undef DIALOG_NO_PRESSES
#undef DIALOG_BESIDE_EQUIPMENT
#undef DIALOG_SEE_THROUGH

class DialogShieldTest : public main_layer_test_support::OwnMainLayerFixture<>,
                         public ::testing::WithParamInterface<DialogCase> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // The activity lists need the hero's activity subject.
        stl::shared_ptr<Tessarine::QMGameActivity> games = stl::shared_ptr<Tessarine::QMGameActivity>::make();
        ASSERT_TRUE(hero->AddSubject(games));
        hero->gameActivity = games;
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        director->setNativeTouchDispatcher(cocos2d::PallwickTouchDispatcher::create());
        // The game's main scene passes touches on to its layers.
        mainScene->setTouchFlags(Tessarine::MainGameScene::kTouchWord);
        below = LiveControl::create();
        below->setTouchFlags(cocos2d::kCCNodeTouchChild | cocos2d::kCCTouchEventPress |
                             cocos2d::kCCTouchEventClick);
        below->setContentSize(cocos2d::CCSize(1280, 720));
        mainLayer->addChild(below, -100);
        // The main layer's layout claims the back key on top of its own word.
        mainLayer->setTouchFlags(mainLayer->getTouchFlags() | cocos2d::kCCTouchEventKeyBack);
    }
    void TearDown() override {
        if (director) director->setNativeTouchDispatcher(nullptr);
        OwnMainLayerFixture::TearDown();
    }

    // The dialog, opened full screen unless it is shown already.
    cocos2d::CCNode* open() {
        cocos2d::CCNode* dialog = GetParam().get(mainLayer);
        if (!dialog || NodeUtil::isShown(dialog)) return dialog;
        if (GetParam().besideEquipment >= 0) {
            app->setBagMode(GetParam().besideEquipment);
            mainLayer->pushUI(mainLayer->getEquipLayer(), 0, true);
            mainLayer->pushUI(dialog, 0, false);
            run(0.5f);
            return dialog;
        }
        mainLayer->pushUI(dialog, 0, true);
        if (!dialog->isVisible()) dialog->setVisible(true);
        run(0.5f);
        return dialog;
    }
    // A press at a window point (y down), then the touch is called off.
    void pressAt(float x, float y) {
        cocos2d::rnNativeTouchDispatcher* dispatcher = director->getNativeTouchDispatcher();
        ASSERT_NE(nullptr, dispatcher);
        int ids[] = {0};
        float xs[] = {x};
        float ys[] = {y};
        dispatcher->handleTouchesBegin(1, ids, xs, ys);
        dispatcher->handleTouchesCancel(1, ids, xs, ys);
        frame(0.0f);
    }

    LiveControl* below = nullptr;
};

TEST_P(DialogShieldTest, PressesStayOnTheDialogAndTheBackKeyClosesIt) {
    cocos2d::CCNode* dialog = open();
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(NodeUtil::isShown(dialog));
    std::vector<std::string> leaks;
    for (float y = 30; GetParam().pressChecked && y < 720; y += 110) {
        for (float x = 30; x < 1280; x += 160) {
            // A press may close the dialog (outside its panel): open it again.
            ASSERT_NE(nullptr, open());
            const int before = below->taken;
            pressAt(x, y);
            if (below->taken != before)
                leaks.push_back(std::to_string(int(x)) + "," + std::to_string(int(y)));
        }
    }
    EXPECT_TRUE(leaks.empty()) << ::testing::PrintToString(leaks);

    dialog = open();
    ASSERT_NE(nullptr, dialog);
    dialog->retain();
    director->getOpenGLView()->handleKeypad(1);
    run(1.0f);
    EXPECT_FALSE(NodeUtil::isShown(dialog) && dialog->getParent())
        << "back key claimed: " << ((dialog->getTouchFlags() & cocos2d::kCCTouchEventKeyBack) != 0);
    // Hidden alone, a dialog would stay on the stack with the HUD put away.
    for (const CMainGameLayer::ui_stack_info& entry : mainLayer->getUIStack())
        EXPECT_NE(dialog, entry.node) << "hidden but left on the UI stack";
    if (GetParam().besideEquipment >= 0)
        EXPECT_TRUE(mainLayer->getUIStack().empty()) << "the equipment panel closes with its companion";
    dialog->release();
}

// The window boxes of the shown nodes under node that draw over what lies
// below: colour layers with some opacity (the dimming) and pictures.
void DrawnBoxes(cocos2d::CCNode* node, std::vector<cocos2d::CCRect>& boxes) {
    if (!node || !node->isVisible()) return;
    bool draws = false;
    if (cocos2d::CCLayerColor* colour = dynamic_cast<cocos2d::CCLayerColor*>(node))
        draws = colour->getOpacity() > 0;
    else if (cocos2d::CCSprite* picture = dynamic_cast<cocos2d::CCSprite*>(node))
        draws = picture->getOpacity() > 0;
    if (draws && node->getParent()) {
        const cocos2d::CCRect box = node->boundingBox();
        const cocos2d::CCPoint a = node->getParent()->convertToWorldSpace(box.origin);
        const cocos2d::CCPoint b = node->getParent()->convertToWorldSpace(cocos2d::CCPoint(box.getMaxX(), box.getMaxY()));
        boxes.push_back(cocos2d::CCRect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
    }
    cocos2d::CCArray* children = node->getChildren();
    for (unsigned i = 0; children && i < children->count(); ++i)
        DrawnBoxes(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i)), boxes);
}

TEST_P(DialogShieldTest, TheDialogDimsTheWholeWindow) {
    if (!GetParam().dims) GTEST_SKIP() << "shown beside a partner or on the town itself";
    cocos2d::CCNode* dialog = open();
    ASSERT_NE(nullptr, dialog);
    std::vector<cocos2d::CCRect> boxes;
    DrawnBoxes(dialog, boxes);
    // The corners and the edges of the window, where the HUD and the NPCs stand.
    std::vector<std::string> bare;
    for (float y : {1.0f, 100.0f, 360.0f, 620.0f, 719.0f})
        for (float x : {1.0f, 60.0f, 640.0f, 1220.0f, 1279.0f}) {
            bool covered = false;
            for (const cocos2d::CCRect& box : boxes) covered = covered || box.containsPoint(cocos2d::CCPoint(x, y));
            if (!covered) bare.push_back(std::to_string(int(x)) + "," + std::to_string(int(y)));
        }
    EXPECT_TRUE(bare.empty()) << ::testing::PrintToString(bare);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogShieldTest, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

}  // namespace dialogshield_test
