/*
 * Builds the main screen layer, connects it to the lead hero and takes it apart again.
 * initAfterCreate finds tagged nodes in the layout, creates the chat, message and stage-choice
 * layers, joins the hero's events and then arranges corners and drawing order. Optional widgets
 * may stay null, but a missing button, mission or target area, VIP file or chat layer makes it
 * return false. The shared pointers stored on joining are the ones unsubscribeHero uses to leave,
 * at the latest in the destructor. The target unit is held only weakly.
 */
#include "ui/screens/main/CMainGameLayer.h"

#include "ui/screens/social/ChatLayer.h"
#include "ui/screens/social/MainScreenChatLayer.h"
#include "ui/screens/social/SystemModuleMsgLayer.h"
#include "ui/screens/social/SystemMsgLayer.h"
#include "ui/screens/mission/CMissionTrackLayer.h"

#include "app/AppDelegate.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCObject.h"
#include "subject/QMHeroStateSubject.h"
#include "subject/QMOnlineAwardSubject.h"
#include "subject/QMSubjectFactory.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/MissionWidgets.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/BattleStageChooseLayer.h"
#include "ui/screens/main/NotifyManager.h"
#include "unit/QMChat.h"
#include "unit/QMTipinfo.h"

namespace Tessarine {

const char* const CMainGameLayer::kLayoutPath = "ui/config/ui_config_main.xml";
const char* const CMainGameLayer::kVipPath = "ui/config/vip.xml";

// Searches the whole subtree below root; a null root or an absent tag is simply ignored.
void hideArrow(cocos2d::CCNode* root, int tag) {
    if (!root) return;
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(root, tag)) node->setVisible(false);
}

// Null stands for "not built" or "not found", and later code tests for it. The destructor tests
// m_pInteractiveLayer and notifyManager too, so both need a defined value even if initialisation
// stops early.
CMainGameLayer::CMainGameLayer()
    : corners(),
      cornerMask(kAllCorners),
      funcAreaUnfolded(false),
      waitingOnlineAward(nullptr),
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
      m_pMissionTrackLayer(nullptr),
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
      systemMsgLayer(nullptr),
      systemModuleMsgLayer(nullptr),
      buffGrid(nullptr),
      talkButton(nullptr),
      pendingLevelUpInfo(false),
      chatBlinking(false),
      targetPanel(nullptr),
      sceneNameLabel(nullptr) {}

CMainGameLayer::~CMainGameLayer() {
    // Comes first, so no hero event can reach a handler while the members below are being
    // released.
    unsubscribeHero();
    // Drops the reference the stack holds on each entry; clearing the container alone would not
    // release the nodes.
    for (ui_stack_info& entry : uiStack) entry.node->release();
    uiStack.clear();
    // The registry's retains; the nodes go with this layer's children.
    for (auto& entry : existLayers) entry.first->release();
    existLayers.clear();
    if (m_pInteractiveLayer) m_pInteractiveLayer->release();
    // Balances the retain made in initAfterCreate. The pointer is null when that step was not
    // reached.
    if (notifyManager) notifyManager->release();
}

CMainGameLayer* CMainGameLayer::create() {
    CMainGameLayer* layer = new CMainGameLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// The order matters: nodes are found before they are placed in corners, and corners are set before
// showCorner. A false return undoes nothing here; subscriptions already made are left by the
// destructor.
bool CMainGameLayer::initAfterCreate() {
    cocos2d::CCLogDebug("layer 1");
    pendingLevelUpInfo = false;
    pendingLead = 0;
    chatBlinking = false;

    // The cast gives null both for an absent tag and for a node of another type, so every later
    // use of the button is guarded.
    chatButton = dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(this, kTagChatButton));
    if (chatButton) chatButtonHome = chatButton->getPosition();

    // A chat layer that cannot be built leaves its slot empty.
    chatTicker = createLayer<MainScreenChatLayer>(MainScreenChatLayer::kLayoutPath);
    if (chatTicker) chatTickerHome = chatTicker->getPosition();
    systemMsgLayer = createLayer<SystemMsgLayer>(SystemMsgLayer::kLayoutPath);
    systemModuleMsgLayer = createLayer<SystemModuleMsgLayer>(SystemModuleMsgLayer::kLayoutPath);
    cocos2d::CCLogDebug("layer 3");
    cocos2d::CCLogDebug("layer 4");

    if (MainMissionTrackCtl* track = getMainMissionTrackCtl()) {
        track->setListener(this, callfuncN_selector(CMainGameLayer::onMainMissionTrackClicked));
        // The twice-a-second check is scheduled only when the track control exists.
        schedule(schedule_selector(CMainGameLayer::updateMainMissionTrackAnimChanged), 0.5f);
    }
    cocos2d::CCLogDebug("layer 5");

    if (!m_pBattleStageChooseLayer) {
        cocos2d::CCLogDebug("choose 1");
        // Built ahead so the first open is quick; kept hidden in its slot.
        CBattleStageChooseLayer* wheel = createLayer<CBattleStageChooseLayer>(CBattleStageChooseLayer::kLayoutPath);
        // A failed build leaves the slot null and does not fail the layer, unlike the chat dialog
        // further down.
        m_pBattleStageChooseLayer = wheel;
        if (wheel) {
            cocos2d::CCLogDebug("choose 2");
            wheel->setVisible(false);
        }
    }

    cocos2d::CCLogDebug("layer 6");
    // Each init step returns 0 on success or the tag of the node it could not find. The next step
    // runs only after a 0, so the tag logged below is that of the first missing node. The steps
    // after the check can count on all three areas.
    int missing = initFuncBtnArea();
    if (missing == 0) {
        cocos2d::CCLogDebug("layer 7");
        missing = initMissionArea();
    }
    if (missing == 0) {
        cocos2d::CCLogDebug("layer 8");
        missing = initTargetRoleArea();
    }
    if (missing != 0) {
        cocos2d::CCLog("CMainGameLayer::initAfterCreate faild : cannot find node by tag[%d]", missing);
        return false;
    }

    cocos2d::CCLogDebug("layer 9");
    // Looked up before flushBuffGrid runs near the end; null when the layout has no such grid.
    buffGrid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kTagBuffGrid));

    if (!LoadXmlFromFile(vipDoc, kVipPath, true, false)) return false;

    cocos2d::CCLogDebug("layer 10");
    // Placed after the area checks, so hero events can arrive only once the button, mission and
    // target areas have been found.
    subscribeHero();

    cocos2d::CCLogDebug("layer 11");
    m_pChatLayer = createLayer<ChatLayer>(ChatLayer::kLayoutPath);
    // The chat dialog is required, whereas the ticker and the two message layers above may be
    // null. The hero is already joined at this point, and the destructor's unsubscribeHero takes
    // that back.
    if (!m_pChatLayer) {
        cocos2d::CCLog("CMainGameLayer::initAfterCreate faild : cannot find node by tag[%d]", kTagChatDialog);
        return false;
    }
    m_pChatLayer->setVisible(false);

    // The online-award button follows the hero's "OnlineAward" subject; without one it stays hidden.
    AppDelegate* awardApp = sharedAppDelegate();
    if (awardApp && awardApp->getLeadHero())
        onlineAwardSubject = awardApp->getLeadHero()->QuerySubject<QMOnlineAwardSubject>("OnlineAward");
    if (onlineAwardSubject) {
        onlineAwardSubject->SynchInfo();
        onlineAwardSubject->event +=
            QMOnlineAwardSubject::AwardEvent::DelegateType(this, &CMainGameLayer::onOnlineAwardChanged);
        schedule(schedule_selector(CMainGameLayer::updateOnlineAwardChanged), 0.5f);
        // The handler is called once by hand so the button reflects the present state without
        // waiting for the next event; with no subject it gets null instead.
        onOnlineAwardChanged(onlineAwardSubject.get());
    } else {
        onOnlineAwardChanged(nullptr);
    }

    sceneNameLabel = dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(this, kTagSceneName));
    if (sceneNameLabel) sceneNameHome = sceneNameLabel->getPosition();

    cocos2d::CCLogDebug("layer 13");
    // Slots have to be filled before showCorner below applies its mask. Some of these nodes can be
    // null, such as a chat button the layout lacks.
    setCorner(1, chatButton);
    setCorner(2, funcRow);
    setCorner(3, totalBtn);
    setCorner(4, targetPanel);
    if (targetPanel) reorderChild(targetPanel, kTargetPanelZOrder);
    setCorner(5, funcColumn);
    setCorner(6, m_pMissionTrackLayer);
    cocos2d::CCNode* statusPanel = NodeUtil::getDeepChildByTag(this, kTagStatusPanel);
    setCorner(7, statusPanel);
    setCorner(8, giftGroup);
    setCorner(13, singleBtnA);
    setCorner(14, singleBtnB);

    // reorderChild works on direct children only, hence the parent test. Giving a node the z-order
    // of a sibling puts it after that sibling in drawing order, so the talk button is drawn over
    // the status panel.
    if (talkButton && statusPanel && talkButton->getParent() == this)
        reorderChild(talkButton, statusPanel->getZOrder());
    if (chatButton) {
        if (socialPanel && socialPanel->getParent() == this)
            reorderChild(socialPanel, chatButton->getZOrder());
        // Reordered after the social panel with the same z-order, so the ticker is drawn above
        // both the panel and the chat button. Swapping the two calls would put the panel on top.
        if (chatTicker && chatTicker->getParent() == this) reorderChild(chatTicker, chatButton->getZOrder());
    }
    if (totalBtn) reorderChild(totalBtn, kTotalButtonZOrder);

    setMainBtnValid();
    // Makes sure the mask holds the full set when showCorner runs, whatever the steps above did to
    // it.
    cornerMask = kAllCorners;
    showCorner(kEmptyStackMask);

    cocos2d::CCLogDebug("layer 16");
    initMainBtnEffect();
    // Calls the tip handler directly with a refresh, because notices raised before subscribeHero
    // joined the event were never delivered here.
    onTipInfoChanged(TipInfoEvent_Refresh, 0, kdx_singlebyte::XString());

    cocos2d::CCLogDebug("layer 17");
    updateSevenLoginBtn();
    flushBuffGrid();

    cocos2d::CCLogDebug("layer 18");
    // Created after the buttons and corners are in place, as the notify marks are added to the
    // main buttons. The member is a plain pointer, so the retain below keeps the manager alive
    // until the destructor releases it.
    notifyManager = NotifyManager::create(this);
    if (notifyManager) notifyManager->retain();
    // The layout adds the layer to its parent before this step, so an
    // enter that already ran found no manager.
    if (notifyManager && isRunning()) notifyManager->AutoAddAllMainBtnNotify();
    return true;
}

void CMainGameLayer::onEnter() {
    // Runs each time the layer comes back on stage, so the mission track and button marks are
    // refreshed then. notifyManager is still null if the first enter precedes initAfterCreate.
    CommonLayer::onEnter();
    updateMainMissionTrack();
    if (notifyManager) notifyManager->AutoAddAllMainBtnNotify();
}

// Joined once during initialisation and kept while the layer is off stage, so hidden time loses no
// events. Nothing joined earlier is left first: a second call without unsubscribeHero would
// overwrite the stored pointers and strand the old delegates.
void CMainGameLayer::subscribeHero() {
    AppDelegate* app = sharedAppDelegate();
    if (!app || !app->getLeadHero()) return;
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    // The stored copy keeps the hero alive until unsubscribeHero, even if the application switches
    // to another lead hero meanwhile.
    subscribedHero = hero;
    hero->moneyEvent += QMHeroUnit::MoneyEvent::DelegateType(this, &CMainGameLayer::OnMoneyChanged);
    hero->singleValueEvent +=
        QMHeroUnit::SingleValueEvent::DelegateType(this, &CMainGameLayer::OnSingleValueChanged);
    // Each subject is stored before it is joined and may be null. Leaving goes through the stored
    // pointer, so it reaches the same object even if the hero's own field has changed.
    missionSubject = hero->missionSubject;
    if (missionSubject)
        missionSubject->event +=
            QMMissionSubject::MissionEventT::DelegateType(this, &CMainGameLayer::onMissionChanged);
    // onSkillChanged joins the hero's skill subject here once that subject is built.
    subscribedNotices = hero->notices;
    if (subscribedNotices)
        subscribedNotices->tipEvent +=
            QMTipinfo::TipEvent::DelegateType(this, &CMainGameLayer::onTipInfoChanged);
    heroStateSubject = hero->QuerySubject<QMHeroStateSubject>("HeroState");
    if (heroStateSubject)
        heroStateSubject->event +=
            QMHeroStateSubject::StateEvent::DelegateType(this, &CMainGameLayer::onHeroStateChanged);
    // Only the private and system chats are followed; the other chat types send nothing to
    // onChatChanged through this method.
    subscribedChats[0] = hero->chats[ChatType_Private];
    subscribedChats[1] = hero->chats[ChatType_System];
    for (const stl::shared_ptr<QMBaseChat>& chat : subscribedChats)
        if (chat)
            chat->chatEvent +=
                QMBaseChat::ChatEventDelegate::DelegateType(this, &CMainGameLayer::onChatChanged);
    hero->playerEvent += QMHeroUnit::PlayerEventT::DelegateType(this, &CMainGameLayer::OnPlayerChanged);
    setName(hero->get_ShowName());
}

// Mirrors every += of subscribeHero, so a handler added there needs its -= here. All pointers end
// up empty, which makes a repeated call harmless to the events.
void CMainGameLayer::unsubscribeHero() {
    if (subscribedHero) {
        subscribedHero->moneyEvent -=
            QMHeroUnit::MoneyEvent::DelegateType(this, &CMainGameLayer::OnMoneyChanged);
        subscribedHero->singleValueEvent -=
            QMHeroUnit::SingleValueEvent::DelegateType(this, &CMainGameLayer::OnSingleValueChanged);
        subscribedHero->playerEvent -=
            QMHeroUnit::PlayerEventT::DelegateType(this, &CMainGameLayer::OnPlayerChanged);
    }
    if (missionSubject)
        missionSubject->event -=
            QMMissionSubject::MissionEventT::DelegateType(this, &CMainGameLayer::onMissionChanged);
    if (subscribedNotices)
        subscribedNotices->tipEvent -=
            QMTipinfo::TipEvent::DelegateType(this, &CMainGameLayer::onTipInfoChanged);
    if (heroStateSubject)
        heroStateSubject->event -=
            QMHeroStateSubject::StateEvent::DelegateType(this, &CMainGameLayer::onHeroStateChanged);
    // Taken by reference, so the assignment at the end empties the array element itself and not a
    // copy.
    for (stl::shared_ptr<QMBaseChat>& chat : subscribedChats) {
        if (chat)
            chat->chatEvent -=
                QMBaseChat::ChatEventDelegate::DelegateType(this, &CMainGameLayer::onChatChanged);
        chat = stl::shared_ptr<QMBaseChat>();
    }
    // This one was joined in initAfterCreate, not in subscribeHero, so calling subscribeHero again
    // after this would not bring it back.
    if (onlineAwardSubject)
        onlineAwardSubject->event -=
            QMOnlineAwardSubject::AwardEvent::DelegateType(this, &CMainGameLayer::onOnlineAwardChanged);
    onlineAwardSubject = stl::shared_ptr<QMOnlineAwardSubject>();
    missionSubject = stl::shared_ptr<QMMissionSubject>();
    subscribedNotices = stl::shared_ptr<QMTipinfo>();
    heroStateSubject = stl::shared_ptr<QMHeroStateSubject>();
    // Released last: this may be the final reference to the hero, and by now all its events and
    // subjects have been left.
    subscribedHero = stl::shared_ptr<QMHeroUnit>();
}

void CMainGameLayer::setTargetUnit(const stl::shared_ptr<QMUnit>& unit) {
    // Only a weak reference is stored, so targeting a unit does not prolong its life.
    target = unit;
}

stl::shared_ptr<QMUnit> CMainGameLayer::getTargetUnit() const {
    // Null when no target is set or the unit has been destroyed. A caller keeps the unit alive for
    // as long as it holds the returned pointer, so take it once and test it rather than calling
    // twice.
    return target.lock();
}

}  // namespace Tessarine

namespace Tessarine {

ChatLayer* CMainGameLayer::getChatLayer() const {
    // Null until initAfterCreate has built the chat layer, so callers that can run earlier have to
    // test the result.
    return dynamic_cast<ChatLayer*>(m_pChatLayer);
}

}  // namespace Tessarine
