#include "ui/screens/main/CMainGameLayer.h"

#include "app/AppDelegate.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/NotifyManager.h"

namespace Tessarine {

const char* const CMainGameLayer::kLayoutPath = "ui/config/ui_config_main.xml";

void hideArrow(cocos2d::CCNode* root, int tag) {
    if (!root) return;
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(root, tag)) node->setVisible(false);
}

CMainGameLayer::CMainGameLayer()
    : corners(),
      cornerMask(kAllCorners),
      m_pEquipLayer(nullptr),
      m_pKitbagLayer(nullptr),
      m_pShopLayer(nullptr),
      m_pTreasureShopLayer(nullptr),
      m_pRoleAttLayer(nullptr),
      m_pTargetEquipLayer(nullptr),
      m_pSetUpLayer(nullptr),
      m_pEquipForgeLayer(nullptr),
      m_pEquipGemLayer(nullptr),
      m_pMagicEquipLayer(nullptr),
      m_pVIPLayer(nullptr),
      m_pChargeMainLayer(nullptr),
      m_pChargeInputLayer(nullptr),
      m_pFashionLayer(nullptr),
      m_pStoreLayer(nullptr),
      m_pStoreComfirmLayer(nullptr),
      m_pFirstPayLayer(nullptr),
      m_pChangeNameLayer(nullptr),
      m_pSocietyLayer(nullptr),
      m_pGuildLayer(nullptr),
      m_pChatPrivateLayer(nullptr),
      m_pMailBoxLayer(nullptr),
      m_pFarmLayer(nullptr),
      m_pFriendHomeLayer(nullptr),
      m_pMissionLayer(nullptr),
      m_pDailyMissionLayer(nullptr),
      m_pMissionAnimateLayer(nullptr),
      m_pAchievementsLayer(nullptr),
      m_pActiveLayer(nullptr),
      m_pActivityListLayer(nullptr),
      m_pGameActivityLayer(nullptr),
      m_pGameEveryDayActivityLayer(nullptr),
      m_pFixTimeActivityLayer(nullptr),
      m_pBattleActivityLayer(nullptr),
      m_pBattleactivityfixtimelayer(nullptr),
      m_pLandRewardLayer(nullptr),
      m_pTimePrisionLayer(nullptr),
      m_pRedeemCodeLayer(nullptr),
      m_pGlobalMapLayer(nullptr),
      m_pLotteryDrawLayer(nullptr),
      m_pLevelUpGiftLayer(nullptr),
      m_pTotalLoginAwardLayer(nullptr),
      m_pLoginSevenDayActivityLayer(nullptr),
      m_pItemSetlistLayer(nullptr),
      m_pHelperLayer(nullptr),
      m_pChestsOpenLayer(nullptr),
      m_pLevelUpInfoLayer(nullptr),
      m_pNewbieActivityShopLayer(nullptr),
      m_pNewbieActivityTreasureBowlLayer(nullptr),
      m_pDungeonSweepLayer(nullptr),
      m_pBattleFailLayer(nullptr),
      m_pFightResultLayer(nullptr),
      m_pBattleStageChooseLayer(nullptr),
      m_pAthleticsLayer(nullptr),
      m_pAthleticsHistoryUnit(nullptr),
      m_pCombatSortLayer(nullptr),
      m_pTopListLayer(nullptr),
      m_pFamousLayer(nullptr),
      m_pFamousMeetLayer(nullptr),
      m_pPetLayer(nullptr),
      m_pPetInfoLayer(nullptr),
      m_pSkillLayer(nullptr),
      m_pOriginalspiritLayer(nullptr),
      m_pInteractiveLayer(nullptr),
      m_pChatLayer(nullptr),
      totalBtn(nullptr),
      funcRow(nullptr),
      funcColumn(nullptr),
      funcColumnAlt(nullptr),
      giftGroup(nullptr),
      socialPanel(nullptr),
      activityPanel(nullptr),
      singleBtnA(nullptr),
      singleBtnB(nullptr),
      newbieShopBtn(nullptr),
      newbieBowlBtn(nullptr),
      rankingBtn(nullptr),
      spacing(0.0f),
      pendingLead(0),
      notifyManager(nullptr),
      chatButton(nullptr),
      chatTicker(nullptr),
      buffGrid(nullptr),
      talkButton(nullptr),
      pendingLevelUpInfo(false),
      chatBlinking(false) {}

CMainGameLayer::~CMainGameLayer() {
    unsubscribeHero();
    for (ui_stack_info& entry : uiStack) entry.node->release();
    uiStack.clear();
    // The registry's retains; the nodes go with this layer's children.
    for (auto& entry : existLayers) entry.first->release();
    existLayers.clear();
    if (m_pInteractiveLayer) m_pInteractiveLayer->release();
    if (notifyManager) notifyManager->release();
}

CMainGameLayer* CMainGameLayer::create() {
    CMainGameLayer* layer = new CMainGameLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CMainGameLayer::initAfterCreate() {
    cocos2d::CCLog("layer 1");
    pendingLevelUpInfo = false;
    pendingLead = 0;
    chatBlinking = false;

    cocos2d::CCLog("layer 6");
    int missing = initFuncBtnArea();
    if (missing == 0) {
        subscribeHero();

        cocos2d::CCLog("layer 13");
        setCorner(2, funcRow);
        setCorner(3, totalBtn);
        setCorner(5, funcColumn);
        setCorner(7, NodeUtil::getDeepChildByTag(this, kTagStatusPanel));
        setCorner(8, giftGroup);
        setCorner(13, singleBtnA);
        setCorner(14, singleBtnB);
        if (totalBtn) reorderChild(totalBtn, kTotalButtonZOrder);

        setMainBtnValid();
        cornerMask = kAllCorners;
        showCorner(kEmptyStackMask);

        cocos2d::CCLog("layer 16");
        initMainBtnEffect();

        cocos2d::CCLog("layer 17");
        updateSevenLoginBtn();

        cocos2d::CCLog("layer 18");
        notifyManager = NotifyManager::create(this);
        if (notifyManager) notifyManager->retain();
        // The layout adds the layer to its parent before this step, so an
        // enter that already ran found no manager.
        if (notifyManager && isRunning()) notifyManager->AutoAddAllMainBtnNotify();
        return true;
    }
    cocos2d::CCLog("CMainGameLayer::initAfterCreate faild : cannot find node by tag[%d]", missing);
    return false;
}

void CMainGameLayer::onEnter() {
    CommonLayer::onEnter();
    updateMainMissionTrack();
    if (notifyManager) notifyManager->AutoAddAllMainBtnNotify();
}

void CMainGameLayer::subscribeHero() {
    AppDelegate* app = sharedAppDelegate();
    if (!app || !app->getLeadHero()) return;
    missionSubject = app->getLeadHero()->missionSubject;
    if (missionSubject)
        missionSubject->event += QMMissionSubject::MissionEventT::DelegateType(this, &CMainGameLayer::onMissionChanged);
}

void CMainGameLayer::unsubscribeHero() {
    if (missionSubject)
        missionSubject->event -= QMMissionSubject::MissionEventT::DelegateType(this, &CMainGameLayer::onMissionChanged);
    missionSubject = stl::shared_ptr<QMMissionSubject>();
}

void CMainGameLayer::setTargetUnit(const stl::shared_ptr<QMUnit>& unit) {
    target = unit;
}

stl::shared_ptr<QMUnit> CMainGameLayer::getTargetUnit() const {
    return target.lock();
}

void CMainGameLayer::openLeadLayerForMainMissionTrack(int, int) {
    // The HUD's guide walk over the main mission track starts here once the
    // mission track is built.
}

void CMainGameLayer::updateMainMissionTrack() {
    // The main mission track control refreshes here once it is built.
}

}  // namespace Tessarine
