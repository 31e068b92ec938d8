#pragma once
// The HUD of the walkable town and the host of every feature dialog. Dialogs
// are shown through one stack: the top entry is shown, a full-screen entry
// hides everything below it, and the entries' corner masks decide which HUD
// groups stay visible. Each dialog has a cached getter that builds it from its
// layout on first use; the HUD's function buttons fold behind a total button
// and open as the hero's level and missions allow.

#include <map>
#include <vector>

#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "subject/QMMissionSubject.h"
#include "ui/controls/CommonLayer.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMTipinfo.h"
#include "unit/ScenePacketHandlers.h"

namespace cocos2d {
class CCMenuItem;
}  // namespace cocos2d

namespace Tessarine {

class MainFuncBtn;
class NotifyManager;
class QMUnit;
class QMPopulaceUnit;
class QMPlayerUnit;
class PopulaceFunction_Shop_Effector;
class ItemDropSumListAttribute;
class CCPurchaseInterface;
class CLevelUpInfoLayer;
// Dialogs of the feature screens; their getters build them once the classes
// exist and give null until then.
class CEquipLayer;
class CKitbagLayer;
class CShopLayer;
class CTreasureShopLayer;
class RoleAttLayer;
class CTargetEquipLayer;
class CSetUpLayer;
class CEquipmentForgeLayer;
class CEquipmentGemLayer;
class CMagicEquipLayer;
class CVIPLayer;
class ChargeMainLayer;
class ChargeInputLayer;
class FashionLayer;
class StoreLayer;
class StoreComfirmLayer;
class CFirstPayLayer;
class ChangeNameLayer;
class SocietyLayer;
class CGuildLayer;
class ChatPrivateLayer;
class CMailBoxLayer;
class CHomeFarmLayer;
class CFriendHomeLayer;
class CMissionLayer;
class CMissionTrackLayer;
class DailyMissionLayer;
class MissionAnimateLayer;
class CAchievementsLayer;
class CActiveLayer;
class CActivityListLayer;
class CGameActivityLayer;
class CGameEveryDayActivityLayer;
class CFixTimeActivityLayer;
class CBattleActivityLayer;
class CBattleactivityfixtimelayer;
class CLandRewardLayer;
class CTimePrisionLayer;
class RedeemCodeLayer;
class GlobalMapLayer;
class CLotteryDrawLayer;
class CLevelUpGiftLayer;
class CTotalLoginAwardLayer;
class CLoginSevenDayActivityLayer;
class CItemSetlistLayer;
class HelperLayer;
class CChestsOpenLayer;
class NewbieActivityShopLayer;
class NewbieActivityTreasureBowlLayer;
class DungeonSweepLayer;
class BattleFailLayer;
class FightResultLayer;
class CBattleStageChooseLayer;
class AthleticsLayer;
class AthleticsHistoryUnit;
class CombatSortLayer;
class TopListLayer;
class CFamousLayer;
class CFamousMeetLayer;
class CPetLayer;
class CPetInfoLayer;
class CSkillLayer;
class OriginalspiritLayer;
class InteractiveLayer;
class ChatLayer;
class QMPetUnit;
class QMOnlineAwardSubject;
class MainMissionTrackCtl;
enum SkillEventClassify : int;
enum SkillClassify : int;

// What a friend-list row's action does (the society dialog's mode).
enum SocietyInteractiveClassify : int {
    SocietyInteractive_None = 0,
    SocietyInteractive_CleanPetHouse = 1,
    SocietyInteractive_PlaceGoddess = 2,
};

// Hides the deep child of root with that layout tag, when both exist.
void hideArrow(cocos2d::CCNode* root, int tag);

class CMainGameLayer : public CommonLayer {
public:
    // One entry of the UI stack; the stack holds one retain on the node.
    struct ui_stack_info {
        cocos2d::CCNode* node;
        unsigned int mask;
        bool fullscreen;
    };

    static const char* const kLayoutPath;  // "ui/config/ui_config_main.xml"

    // ---- corner masks and z-orders ----
    static constexpr int kCornerCount = 15;
    static constexpr unsigned int kAllCorners = 0xFFFFFFFFu;
    // Centre dialogs: everything but the mission tracker bits 0x10 and 0x40.
    static constexpr unsigned int kCenterMask = 0xFFFFFFAFu;
    // Bits the stack never sets itself (0x01, 0x04, 0x20).
    static constexpr unsigned int kStackClearedBits = 0x25u;
    static constexpr unsigned int kEmptyStackMask = ~kStackClearedBits;  // 0xFFFFFFDA
    // Bits the total button clears to unfold the function area: the chat
    // group (0x02) and the mission tracker (0x40) make room for it.
    static constexpr unsigned int kUnfoldClearedBits = 0x42u;
    static constexpr unsigned int kWideMask = 911;   // 0x38F: private chat, lists, charge
    // How often a waiting online award looks whether the town is free.
    static constexpr float kWaitingAwardCheckSeconds = 0.25f;
    static constexpr unsigned int kHomeMask = 1039;  // 0x40F: the home farm
    static constexpr int kCornerZOrderBase = 20001;
    static constexpr int kStackZOrderBase = 40001;
    static constexpr int kTotalButtonZOrder = 20100;
    static constexpr int kChatGroupActionTag = 997;

    // ---- layout tags ----
    static constexpr int kTagChatButton = 4500;
    // Reported when the chat dialog's layout cannot be built.
    static constexpr int kTagChatDialog = 13700;
    static constexpr int kTagMissionTrackCtl = 7000;
    // Reported by initAfterCreate when the mission tracker cannot be built.
    static constexpr int kTagMissionTrackLayer = 13200;
    static constexpr int kTagStatusPanel = 4100;
    static constexpr int kTagBuffGrid = 6000;
    static constexpr int kTagTalkButton = 4360;
    static constexpr int kTagTargetPanel = 4350;
    static constexpr int kTagTotalButton = 4600;
    static constexpr int kTagFuncRow = 4610;
    static constexpr int kTagSocialParent = 4616;
    static constexpr int kTagFuncColumn = 4650;
    static constexpr int kTagFuncColumnAlt = 4651;
    static constexpr int kTagGiftGroup = 4250;
    static constexpr int kTagNewbieShopButton = 4256;
    static constexpr int kTagNewbieBowlButton = 4257;
    static constexpr int kTagRankingButton = 4258;
    static constexpr int kTagSocialPanel = 5000;
    // The list that folds below its button (the sample layout's feature list).
    static constexpr int kTagActivityPanel = 4270;
    static constexpr int kTagActivityParent = 4271;
    static constexpr int kTagSingleButtonA = 8001;
    static constexpr int kTagSingleButtonB = 8002;
    static constexpr int kTagSevenLoginButton = 8007;
    static constexpr int kTagAchievementArrow = 9620;
    static constexpr int kTagSummaryDot = 1111;
    static constexpr int kTagTotalEffect = 77777;
    static constexpr int kDelayedCallActionTag = -11;
    // Target panel buttons and the chat button answered by btnCallback.
    static constexpr int kTagTargetFriend = 4354;
    static constexpr int kTagTargetDetails = 4355;
    static constexpr int kTagTargetChat = 4356;
    static constexpr int kTagTargetReport = 4357;

    // Touch flags of the total button while it animates and after.
    static constexpr unsigned int kTouchBlocked = 0x20000E00u;
    static constexpr unsigned int kTouchClickable = 0x60000E01u;
    // The highest function classify the level and mission loops visit.
    static constexpr int kLastFuncClassify = 47;

    // Packets the target buttons send.
    static constexpr int kQueryPlayerPacket = 52;
    static constexpr int kReportPlayerPacket = 393;

    CMainGameLayer();
    ~CMainGameLayer() override;

    static CMainGameLayer* create();

    // The layout pass's end: button areas, corners, opening buttons, effects
    // and the red-dot manager. False (with a log line naming the tag) when a
    // required part is missing.
    bool initAfterCreate() override;
    void onEnter() override;
    void keyBackClicked() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // ---- the UI stack ----
    void pushUI(cocos2d::CCNode* node, unsigned int mask, bool fullscreen);
    void pushCenterUI(cocos2d::CCNode* node);
    void pushCenterUI(cocos2d::CCNode* node, unsigned int mask);
    void pushFullscreenUI(cocos2d::CCNode* node, unsigned int mask);
    void replaceUI(cocos2d::CCNode* node, unsigned int mask, bool fullscreen);
    void replaceCenterUI(cocos2d::CCNode* node);
    void closeUI(cocos2d::CCNode* node);
    // Removes the dialog and everything stacked above it; the flag is unused.
    void popTopmostUI(cocos2d::CCNode* node, bool flag);
    void closeTopmostUI();
    void closeAllUI();
    void customshowTopmostUI();
    void customShowCorner();
    void showCorner(unsigned int mask);
    void setCorner(unsigned long index, cocos2d::CCNode* node);
    bool isFullscreenUIShowed() const;
    cocos2d::CCNode* addExistLayer(cocos2d::CCNode** slot);
    void removeExistLayer(cocos2d::CCNode* node);

    const std::vector<ui_stack_info>& getUIStack() const { return uiStack; }
    unsigned int getCornerMask() const { return cornerMask; }
    cocos2d::CCNode* getCorner(unsigned long index) const {
        return index < static_cast<unsigned long>(kCornerCount) ? corners[index] : nullptr;
    }

    // ---- dialog building ----
    // Builds T from its layout as a child of this layer; null (with a log
    // line) when the path is empty or the layout cannot be built.
    template <class T>
    T* createLayer(const char* path);
    // The getter pattern over one cache slot: the cached dialog, or a new one
    // built hidden, registered and flagged to be kept or released on close.
    template <class T>
    T* getCachedLayer(cocos2d::CCNode*& slot, const char* path, bool releaseOnClose);

    // The dialogs built so far (null when not built): packets that only
    // refresh or close a dialog do not build one for it.
    cocos2d::CCNode* getBuiltChargeMainLayer() const { return m_pChargeMainLayer; }
    // The chat layers the HUD builds (null when their build failed).
    ChatLayer* getChatLayer() const;
    cocos2d::CCNode* getChatTicker() const { return chatTicker; }
    cocos2d::CCNode* getSystemMsgLayer() const { return systemMsgLayer; }
    cocos2d::CCNode* getSystemModuleMsgLayer() const { return systemModuleMsgLayer; }
    cocos2d::CCNode* getBuiltChargeInputLayer() const { return m_pChargeInputLayer; }
    cocos2d::CCNode* getBuiltTreasureShopLayer() const { return m_pTreasureShopLayer; }
    cocos2d::CCNode* getBuiltEquipForgeLayer() const { return m_pEquipForgeLayer; }
    cocos2d::CCNode* getBuiltOriginalspiritLayer() const { return m_pOriginalspiritLayer; }
    cocos2d::CCNode* getBuiltLotteryDrawLayer() const { return m_pLotteryDrawLayer; }
    cocos2d::CCNode* getBuiltTimePrisionLayer() const { return m_pTimePrisionLayer; }
    cocos2d::CCNode* getBuiltBattleActivityLayer() const { return m_pBattleActivityLayer; }

    // ---- cached getters (null while the dialog cannot be built) ----
    CEquipLayer* getEquipLayer();
    CKitbagLayer* getKitbagLayer();
    CShopLayer* getShopLayer();
    CTreasureShopLayer* getTreasureShopLayer();
    RoleAttLayer* getRoleAttLayer();
    CTargetEquipLayer* getTargetEquipLayer();
    CSetUpLayer* getSetUpLayer();
    CEquipmentForgeLayer* getEquipForgeLayer();
    CEquipmentGemLayer* getEquipGemLayer();
    CMagicEquipLayer* getMagicEquipLayer();
    CVIPLayer* getVIPLayer();
    ChargeMainLayer* getChargeMainLayer();
    ChargeInputLayer* getChargeInputLayer();
    FashionLayer* getFashionLayer();
    StoreLayer* getStoreLayer();
    StoreComfirmLayer* getStoreComfirmLayer();
    CFirstPayLayer* getFirstPayLayer();
    ChangeNameLayer* getChangeNameLayer();
    SocietyLayer* getSocietyLayer();
    CGuildLayer* getGuildLayer();
    // The guild screen only when it is built; never builds it.
    CGuildLayer* findGuildLayer() const;
    ChatPrivateLayer* getChatPrivateLayer();
    CMailBoxLayer* getMailBoxLayer();
    CHomeFarmLayer* getFarmLayer();
    CFriendHomeLayer* getFriendHomeLayer();
    // The friend's home screen when it was built, without building it.
    CFriendHomeLayer* findFriendHomeLayer() const;
    CMissionLayer* getMissionLayer();
    DailyMissionLayer* getDailyMissionLayer();
    MissionAnimateLayer* getMissionAnimateLayer();
    // The tracker built with the layer (null when it could not be).
    CMissionTrackLayer* getMissionTrackLayer() const { return m_pMissionTrackLayer; }
    CAchievementsLayer* getAchievementsLayer();
    CActiveLayer* getActiveLayer();
    CActivityListLayer* getActivityListLayer();
    CGameActivityLayer* getGameActivityLayer();
    CGameEveryDayActivityLayer* getGameEveryDayActivityLayer();
    CFixTimeActivityLayer* getFixTimeActivityLayer();
    CBattleActivityLayer* getBattleActivityLayer();
    CBattleactivityfixtimelayer* getBattleactivityfixtimelayer();
    CLandRewardLayer* getLandRewardLayer();
    CTimePrisionLayer* getTimePrisionLayer();
    RedeemCodeLayer* getRedeemCodeLayer();
    GlobalMapLayer* getGlobalMapLayer();
    CLotteryDrawLayer* getLotteryDrawLayer();
    CLevelUpGiftLayer* getLevelUpGiftLayer();
    CTotalLoginAwardLayer* getTotalLoginAwardLayer();
    CLoginSevenDayActivityLayer* getLoginSevenDayActivityLayer();
    CItemSetlistLayer* getItemSetlistLayer();
    HelperLayer* getHelperLayer();
    CChestsOpenLayer* getChestsOpenLayer();
    CLevelUpInfoLayer* getLevelUpInfoLayer();
    NewbieActivityShopLayer* getNewbieActivityShopLayer();
    NewbieActivityTreasureBowlLayer* getNewbieActivityTreasureBowlLayer();
    DungeonSweepLayer* getDungeonSweepLayer();
    BattleFailLayer* getBattleFailLayer();
    FightResultLayer* getFightResultLayer();
    CBattleStageChooseLayer* getBattleStageChooseLayer();
    AthleticsLayer* getAthleticsLayer();
    AthleticsHistoryUnit* getAthleticsHistoryUnit();
    CombatSortLayer* getCombatSortLayer();
    TopListLayer* getTopListLayer();
    CFamousLayer* getFamousLayer();
    CFamousMeetLayer* getFamousMeetLayer();
    CPetLayer* getPetLayer();
    CPetInfoLayer* getPetInfoLayer();
    CSkillLayer* getSkillLayer();
    OriginalspiritLayer* getOriginalspiritLayer();
    // Built without a layout, never registered.
    InteractiveLayer* getInteractiveLayer();
    // The two activity dialogs as they are, without building.
    CGameEveryDayActivityLayer* getEveryDayActivityLayer();
    CGameActivityLayer* getGameActivity();
    // Whether the treasure bowl is built now; its record packets build none.
    bool hasNewbieActivityTreasureBowlLayer() const { return m_pNewbieActivityTreasureBowlLayer != nullptr; }

    // ---- open operations ----
    void openRoleAttDialog();
    void openEquipKitbagDialog();
    void openEquipHeroAttDialog();
    void openEquipForgeDialg(int slot);
    void openEquipAdvancedDialg(int slot);
    void openEquipGemDialg(int slot);
    void openEquipGemComposeDialg();
    // The forge screen on a tab (0 forge, 1 advance, 2 gems, 3 compose) with
    // slot 1 to 6 chosen (any other keeps the choice); nothing when the tab
    // cannot be chosen.
    void openEquipForgeTab(unsigned int tab, int slot);
    void openMagicEquipDialg();
    void openShopKitbagDialog(CCPurchaseInterface* goods);
    void openShopKitbagDialog(const PopulaceFunction_Shop_Effector* shop, unsigned int shopId);
    void openTreasureShopKitbagDialog(unsigned int unused);
    void openTargetDialog();
    void openSocietyDialog(int state, const kdx_singlebyte::XString& name, SocietyInteractiveClassify kind);
    void openPrivateChatDialog(const kdx_singlebyte::XString& name);
    void openMissionDialog();
    void openFamousDialog();
    void openMeetFamousDialog();
    void openPetDialog(int unit);
    void openPetInfoDialog(const stl::shared_ptr<QMPetUnit>& pet);
    void openSkillDialog(int page, int item);
    void openOriginalDialog();
    void openFashionDialog();
    void openVIPDialog();
    void openChargeInputDialog();
    void openStoreDialog();
    void openStoreComfirmDialog();
    void openChangeNameLayer();
    void openRedeemCodeDialog();
    void openTopListDialog();
    void openCombatSortDialg();
    void openBattleStageChooseDialog();
    void openBattleFailLayer();
    void openBattleActivityDialog();
    void openBattleActivityFixTimeDialog(unsigned int activity);
    void openTimePrisionDialog();
    void openGameActivity();
    void openEveryDayGameActivity();
    void openLandReward();
    void openSevenLogin();
    void openGolbalMapLayer();
    void openSetUpDialog();
    void openNewbicActivityShopDialog();
    void openNewbicActivityTreasureBowlDialog();
    void openActivityLotteryDrawLayer();
    void openLevelUpgradeGiftDialog();
    void openTotalLoginAwardDialog();
    void openFixTimeActivity();
    void openHelperDialog(unsigned int choose);
    void openMailBoxDialog();
    void openActivityListDialog();
    void openItemSetListDialog(const _GUID& dropList);
    void openItemSetListDialog(const ItemDropSumListAttribute* dropList);
    // The contents of an online award that fell due: shown when no screen is
    // open over the town, else kept until the last one closes, so it never
    // comes up over a screen the player is using and takes its next press.
    void openOnlineAwardDropList(const ItemDropSumListAttribute* dropList);
    void showWaitingOnlineAward(float dt);
    const ItemDropSumListAttribute* getWaitingOnlineAward() const { return waitingOnlineAward; }
    void openHomeDialog();
    // A visit to a friend's home (the friends list's "btnVisit").
    void openFriendHomeDialog(const kdx_singlebyte::XString& name);
    void openGuildDialog();
    void openAchievementsDialog();
    void openLevelUpInfoDialog();
    void PlayMissionAnimate(const _GUID& id);
    void refreshActiveLayre(unsigned int value);
    // The equipment panel's character page redraws; nothing before the panel is made.
    void updateEquipPage();
    bool isFamousDialogVisible();
    // Does nothing: the guide opens from its own steps.
    void openNewbieGuidLayer(CommonLayer* layer, bool flag, unsigned int step);

    // ---- button handlers (bound by name through getMenuSelectorFunc) ----
    void btnCallback(cocos2d::CCObject* sender);
    void btnOpenHomeCallback(cocos2d::CCObject* sender);
    void btnRoleCallback(cocos2d::CCObject* sender);
    void btnBagCallback(cocos2d::CCObject* sender);
    void btnEquipCallback(cocos2d::CCObject* sender);
    void btnBuddyQualityCallback(cocos2d::CCObject* sender);
    void btnGhostCallback(cocos2d::CCObject* sender);
    void btnMissionCallback(cocos2d::CCObject* sender);
    void btnSocialCallback(cocos2d::CCObject* sender);
    void btnFamousCallback(cocos2d::CCObject* sender);
    void btnDailyMissionCallback(cocos2d::CCObject* sender);
    void btnDailyMissionLayerCallback(cocos2d::CCObject* sender);
    void btnSetUpCallback(cocos2d::CCObject* sender);
    void btnHelperCallback(cocos2d::CCObject* sender);
    void btnUserCenterCallback(cocos2d::CCObject* sender);
    void btnActivityCallback(cocos2d::CCObject* sender);
    void btnEveryDayActivity(cocos2d::CCObject* sender);
    void btnHuoDong(cocos2d::CCObject* sender);
    void btnAthleticsCallback(cocos2d::CCObject* sender);
    void btnRewardCallback(cocos2d::CCObject* sender);
    void btnActivityListCallback(cocos2d::CCObject* sender);
    void btnOriginalCallback(cocos2d::CCObject* sender);
    void btnPetCallback(cocos2d::CCObject* sender);
    void btnSkillCallback(cocos2d::CCObject* sender);
    void btnVIPCallback(cocos2d::CCObject* sender);
    void btnFashionCallback(cocos2d::CCObject* sender);
    void btnHeadCallback(cocos2d::CCObject* sender);
    void btnNewbicActivityShopCallback(cocos2d::CCObject* sender);
    void btnNewbicActivityTreasureBowlCallback(cocos2d::CCObject* sender);
    void btnShootSunCallback(cocos2d::CCObject* sender);
    void btnMailBoxCallback(cocos2d::CCObject* sender);
    void btnFirstChargeCallback(cocos2d::CCObject* sender);
    void btnOpenStoreCallback(cocos2d::CCObject* sender);
    void btnOpenFirstPayCallback(cocos2d::CCObject* sender);
    void btnOpenSevenLoginCallback(cocos2d::CCObject* sender);
    void btnOpenbtnActiveCallback(cocos2d::CCObject* sender);
    void btnOpenCombatSortCallback(cocos2d::CCObject* sender);
    void btnScdbtnEqiupForgeCallback(cocos2d::CCObject* sender);
    void btnScdbtnMagicEqiupCallback(cocos2d::CCObject* sender);
    void btnScdbtnEqiupGemCallback(cocos2d::CCObject* sender);
    void btnScdbtnFriendCallback(cocos2d::CCObject* sender);
    void btnScdbtnGuildCallback(cocos2d::CCObject* sender);
    void btnScdbtnhometownCallback(cocos2d::CCObject* sender);
    void btnScdDungeonFriend(cocos2d::CCObject* sender);
    void btnScdDungeonHellRoadCallback(cocos2d::CCObject* sender);
    void btnScdDungeonSamsaraCallback(cocos2d::CCObject* sender);
    void btnScdAthleticsCallback(cocos2d::CCObject* sender);
    void btnScdGlobalBossCallback(cocos2d::CCObject* sender);
    void btnRechargeCallback(cocos2d::CCObject* sender);
    void btnLoginAwardCallback(cocos2d::CCObject* sender);
    void btnBuyStamina(cocos2d::CCObject* sender);
    void btnScdRobSoul(cocos2d::CCObject* sender);
    void btnPlatformSumCallback(cocos2d::CCObject* sender);
    void btnPlatform1Callback(cocos2d::CCObject* sender);
    void btnPlatform2Callback(cocos2d::CCObject* sender);
    void btnPlatform3Callback(cocos2d::CCObject* sender);
    void btnTalkToNpcCallback(cocos2d::CCObject* sender);
    void btnOnlineAwardCallback(cocos2d::CCObject* sender);
    void btnCallbackRemind(cocos2d::CCObject* sender);
    void btnOpenChargeCallback(cocos2d::CCObject* sender);
    void btnAchievementCallback(cocos2d::CCObject* sender);
    // Target button 4355: asks the server for the target player's details.
    void acquireTargetDetails();

    // ---- the target and the player on show ----
    void setTargetUnit(const stl::shared_ptr<QMUnit>& unit);
    stl::shared_ptr<QMUnit> getTargetUnit() const;
    // What the player-sync handlers fill for openTargetDialog.
    ShownPlayer& getShownPlayer() { return shownPlayer; }

    // ---- the function buttons ----
    // 0, or the tag of the first missing part (4600, 4650, 4610, 8001, 8002).
    int initFuncBtnArea();
    void SetHorInitScdBtnPt(int parentTag, cocos2d::CCNode* panel, std::vector<MainFuncBtn*>& list);
    void setHorEasebackOut(int parentTag, cocos2d::CCNode* panel, std::vector<MainFuncBtn*>& list);
    void setLorEasebackOut(int parentTag, cocos2d::CCNode* panel, std::vector<MainFuncBtn*>& list);
    void setHorEasebackIn(int parentTag, cocos2d::CCNode* panel, std::vector<MainFuncBtn*>& list);
    void closeScdBtns(bool animated);
    void closeLcdBtns(bool animated);
    void setFuncBtnOpenOrClose(bool open);
    // The function-area step of showCorner: bit 0x08 shows the area, 0x04
    // unfolds the row and 0x20 the column.
    void applyFuncAreaMask(unsigned int mask);
    void setMainBtnEffect(OpenMainBtnClassify classify, bool on);
    void initMainBtnEffect();
    void setTotalBtnEffect();
    void setMainBtnValid();
    bool isMainBtnValid(int tag);
    void initPlatformBtnState();
    bool showMainBtn(OpenMainBtnClassify classify, MissionEvent event, unsigned int missionId, unsigned int level);
    bool showMainToolFunBtn(OpenMainBtnClassify classify, MissionEvent event, unsigned int missionId,
                            unsigned int level, std::vector<MainFuncBtn*>& list);
    bool showGiftFunBtn(OpenMainBtnClassify classify, MissionEvent event, unsigned int missionId, unsigned int level);
    bool showNewbicFunBtn(OpenMainBtnClassify classify, MissionEvent event, unsigned int missionId, unsigned int level);
    void onMissionChanged(QMMissionSubject* subject, MissionEvent event, unsigned int missionId, long value);
    void updateDailyGiftBtns();
    void UpdataSortBtnShow();
    void hideSevenLogin();
    // The seven-day login button's state from the hero's subject and level.
    void updateSevenLoginBtn();
    bool testisOpenActivityEffect(unsigned int level);
    void setMainBtnShowTip(const kdx_singlebyte::XString& name, bool on);
    void DelayFunctionCallback(int code);
    NotifyManager* GetNotifyManager() { return notifyManager; }
    // The function buttons in the order the areas are found (the social
    // panel, column, row, gift group, 8001, 8002, 4256, 4257); the red dots
    // walk it.
    const std::vector<MainFuncBtn*>& getAllMainFuncBtns() const { return allBtns; }
    const std::vector<MainFuncBtn*>& getColumnAltBtns() const { return columnAltBtns; }
    int getPendingLead() const { return pendingLead; }
    void setPendingLead(int lead) { pendingLead = lead; }

    // ---- HUD build and status ----
    static const char* const kVipPath;  // "ui/config/vip.xml"
    static constexpr int kTagSceneName = 4750;
    static constexpr int kTargetPanelZOrder = 10;
    // Profession names by the unit's profession; read through profName.
    static const char* const c_vProfNames[4];
    // The profession's name, "" outside the table.
    static const char* profName(int profession);
    void setHead(const kdx_singlebyte::XString& image);
    void setName(const kdx_singlebyte::XString& name);
    void setLevel(int level);
    void setVip(int vip);
    void setStamina(unsigned int current, unsigned int max);
    void setExp(unsigned int current, unsigned int max);
    void setMoney(int money);
    void setGold(int gold);
    void setCombat(int value);
    void OnMoneyChanged(MoneyClassify kind, int value, int change);
    void OnSingleValueChanged(SingleValueClassify kind, int value, int who);
    void OnPlayerChanged(PlayerEvent event, int value);
    void onHeroStateChanged(PassiveSkillState state, int a, int b, int c);
    void flushBuffGrid();
    void setTargetRoleDataShowOrHide(bool show);
    // 0, or the missing tag (4350).
    int initTargetRoleArea();
    // 0, or 13200 when the mission tracker cannot be built.
    int initMissionArea();
    void ShowTalkToNpcBtn(const QMPopulaceUnit* npc);
    void showSceneName(const kdx_singlebyte::XString& name);
    bool isLevelUpInfoPending() const { return pendingLevelUpInfo; }
    cocos2d::CCNode* getTargetPanel() const { return targetPanel; }
    const cocos2d::CCPoint& getTargetPanelHome() const { return targetPanelHome; }
    MainFuncBtn* getTalkButton() const { return talkButton; }
    cocos2d::CCNode* getBuffGrid() const { return buffGrid; }
    const kdx_singlebyte::XmlParse& getVipDocument() const { return vipDoc; }

    // ---- notices, mission track and guide ----
    void onChatChanged(ChatEvent event, ChatType type, int value, const kdx_singlebyte::XString& text,
                       const kdx_singlebyte::XString& sender, const kdx_singlebyte::XString& target, bool voice,
                       unsigned int voiceId, unsigned int voiceLength, unsigned char vip);
    void runChatAnimate();
    // An empty sender stops whoever made the button shake.
    void stopChatAnimate(const kdx_singlebyte::XString& sender);
    void onTipInfoChanged(TipInfoEvent event, long long id, kdx_singlebyte::XString kind);
    void updateTipInfos(TipInfoEvent event, long long id, kdx_singlebyte::XString kind);
    void onOnlineAwardChanged(QMOnlineAwardSubject* subject);
    void OnCDTimerOut();
    void updateOnlineAwardChanged(float dt);
    void OnAchievementActive(bool on);
    void onSkillChanged(SkillEventClassify event, SkillClassify classify, unsigned int skill, int value);
    // True when the track control and the mission subject exist.
    bool updateMainMissionTrack();
    int GetCurMainMissionID();
    void onMainMissionTrackClicked(cocos2d::CCNode* control);
    void updateMainMissionTrackAnimChanged(float dt);
    void showMainMissionTrackAnimation(bool on);
    void openLeadLayerForMainMissionTrack(int step, int mode);
    // The track control of the layout (tag 7000); null without one.
    MainMissionTrackCtl* getMainMissionTrackCtl();
    bool isChatBlinking() const { return chatBlinking; }

protected:
    // The hero's mission subject this layer listens to (null when none).
    void subscribeHero();
    void unsubscribeHero();

    // ---- UI stack ----
    std::vector<ui_stack_info> uiStack;
    cocos2d::CCNode* corners[kCornerCount];
    unsigned int cornerMask;
    // The player unfolded the function area and has not folded it since
    // (the total button again, or a tap on the town): it comes back unfolded
    // when the last dialog closes.
    bool funcAreaUnfolded;
    // An online award's contents waiting for the town to be free (see
    // openOnlineAwardDropList); a record of the table store, not owned.
    const ItemDropSumListAttribute* waitingOnlineAward;
    // Registered dialog -> its cache slot; one retain per node.
    std::map<cocos2d::CCNode*, cocos2d::CCNode**> existLayers;

    // ---- dialog cache slots (one per getter) ----
    cocos2d::CCNode* m_pEquipLayer;
    cocos2d::CCNode* m_pKitbagLayer;
    cocos2d::CCNode* m_pShopLayer;
    cocos2d::CCNode* m_pTreasureShopLayer;
    cocos2d::CCNode* m_pRoleAttLayer;
    cocos2d::CCNode* m_pTargetEquipLayer;
    cocos2d::CCNode* m_pSetUpLayer;
    cocos2d::CCNode* m_pEquipForgeLayer;
    cocos2d::CCNode* m_pEquipGemLayer;
    cocos2d::CCNode* m_pMagicEquipLayer;
    cocos2d::CCNode* m_pVIPLayer;
    cocos2d::CCNode* m_pChargeMainLayer;
    cocos2d::CCNode* m_pChargeInputLayer;
    cocos2d::CCNode* m_pFashionLayer;
    cocos2d::CCNode* m_pStoreLayer;
    cocos2d::CCNode* m_pStoreComfirmLayer;
    cocos2d::CCNode* m_pFirstPayLayer;
    cocos2d::CCNode* m_pChangeNameLayer;
    cocos2d::CCNode* m_pSocietyLayer;
    cocos2d::CCNode* m_pGuildLayer;
    cocos2d::CCNode* m_pChatPrivateLayer;
    cocos2d::CCNode* m_pMailBoxLayer;
    cocos2d::CCNode* m_pFarmLayer;
    cocos2d::CCNode* m_pFriendHomeLayer;
    cocos2d::CCNode* m_pMissionLayer;
    cocos2d::CCNode* m_pDailyMissionLayer;
    cocos2d::CCNode* m_pMissionAnimateLayer;
    CMissionTrackLayer* m_pMissionTrackLayer;
    cocos2d::CCNode* m_pAchievementsLayer;
    cocos2d::CCNode* m_pActiveLayer;
    cocos2d::CCNode* m_pActivityListLayer;
    cocos2d::CCNode* m_pGameActivityLayer;
    cocos2d::CCNode* m_pGameEveryDayActivityLayer;
    cocos2d::CCNode* m_pFixTimeActivityLayer;
    cocos2d::CCNode* m_pBattleActivityLayer;
    cocos2d::CCNode* m_pBattleactivityfixtimelayer;
    cocos2d::CCNode* m_pLandRewardLayer;
    cocos2d::CCNode* m_pTimePrisionLayer;
    cocos2d::CCNode* m_pRedeemCodeLayer;
    cocos2d::CCNode* m_pGlobalMapLayer;
    cocos2d::CCNode* m_pLotteryDrawLayer;
    cocos2d::CCNode* m_pLevelUpGiftLayer;
    cocos2d::CCNode* m_pTotalLoginAwardLayer;
    cocos2d::CCNode* m_pLoginSevenDayActivityLayer;
    cocos2d::CCNode* m_pItemSetlistLayer;
    cocos2d::CCNode* m_pHelperLayer;
    cocos2d::CCNode* m_pChestsOpenLayer;
    cocos2d::CCNode* m_pLevelUpInfoLayer;
    cocos2d::CCNode* m_pNewbieActivityShopLayer;
    cocos2d::CCNode* m_pNewbieActivityTreasureBowlLayer;
    cocos2d::CCNode* m_pDungeonSweepLayer;
    cocos2d::CCNode* m_pBattleFailLayer;
    cocos2d::CCNode* m_pFightResultLayer;
    cocos2d::CCNode* m_pBattleStageChooseLayer;
    cocos2d::CCNode* m_pAthleticsLayer;
    cocos2d::CCNode* m_pAthleticsHistoryUnit;
    cocos2d::CCNode* m_pCombatSortLayer;
    cocos2d::CCNode* m_pTopListLayer;
    cocos2d::CCNode* m_pFamousLayer;
    cocos2d::CCNode* m_pFamousMeetLayer;
    cocos2d::CCNode* m_pPetLayer;
    cocos2d::CCNode* m_pPetInfoLayer;
    cocos2d::CCNode* m_pSkillLayer;
    cocos2d::CCNode* m_pOriginalspiritLayer;
    cocos2d::CCNode* m_pInteractiveLayer;
    // The chat dialog (its own layout, built by the HUD).
    cocos2d::CCNode* m_pChatLayer;

    // ---- target and player on show ----
    stl::weak_ptr<QMUnit> target;
    ShownPlayer shownPlayer;

    // ---- function buttons ----
    cocos2d::CCNode* totalBtn;
    cocos2d::CCNode* funcRow;
    cocos2d::CCNode* funcColumn;
    cocos2d::CCNode* funcColumnAlt;
    cocos2d::CCNode* giftGroup;
    cocos2d::CCNode* socialPanel;
    // No layout fills it: "btnHuoDong" only clears its effect.
    cocos2d::CCNode* activityPanel;
    std::vector<MainFuncBtn*> rowBtns;
    std::vector<MainFuncBtn*> columnBtns;
    std::vector<MainFuncBtn*> columnAltBtns;
    std::vector<MainFuncBtn*> giftBtns;
    std::vector<MainFuncBtn*> socialBtns;
    std::vector<MainFuncBtn*> activityBtns;
    std::vector<MainFuncBtn*> allBtns;
    MainFuncBtn* singleBtnA;
    MainFuncBtn* singleBtnB;
    cocos2d::CCPoint singleBtnAHome;
    cocos2d::CCPoint singleBtnBHome;
    MainFuncBtn* newbieShopBtn;
    MainFuncBtn* newbieBowlBtn;
    cocos2d::CCNode* rankingBtn;
    cocos2d::CCPoint rowAnchor;
    cocos2d::CCPoint columnAnchor;
    cocos2d::CCPoint giftAnchor;
    float spacing;
    int pendingLead;
    NotifyManager* notifyManager;

    // ---- HUD parts the stack's corner step drives ----
    cocos2d::CCMenuItem* chatButton;
    cocos2d::CCPoint chatButtonHome;
    // The main-screen chat ticker that moves with the chat button.
    cocos2d::CCNode* chatTicker;
    cocos2d::CCPoint chatTickerHome;
    // The broadcast and module banners.
    cocos2d::CCNode* systemMsgLayer;
    cocos2d::CCNode* systemModuleMsgLayer;
    cocos2d::CCNode* buffGrid;
    MainFuncBtn* talkButton;
    // Whether the level-up notice waits for the next mission-track guide.
    bool pendingLevelUpInfo;
    bool chatBlinking;

    // The mission subject onMissionChanged is subscribed to.
    stl::shared_ptr<QMMissionSubject> missionSubject;

    // ---- HUD build and status (members) ----
    cocos2d::CCNode* targetPanel;
    // Off-screen left: the layout position less the panel's width.
    cocos2d::CCPoint targetPanelHome;
    cocos2d::CCNode* sceneNameLabel;
    cocos2d::CCPoint sceneNameHome;
    kdx_singlebyte::XString shownSceneName;
    kdx_singlebyte::XmlParse vipDoc;
    // What step 9 subscribed to, left again by the destructor.
    stl::shared_ptr<QMHeroUnit> subscribedHero;
    stl::shared_ptr<QMHeroStateSubject> heroStateSubject;
    stl::shared_ptr<QMTipinfo> subscribedNotices;
    // The online-award subject onOnlineAwardChanged is subscribed to.
    stl::shared_ptr<QMOnlineAwardSubject> onlineAwardSubject;
    stl::shared_ptr<QMBaseChat> subscribedChats[2];

    // ---- notices, mission track and guide (members) ----
    // Who made the chat button shake.
    kdx_singlebyte::XString chatSender;
};

template <class T>
T* CMainGameLayer::createLayer(const char* path) {
    if (!path || !path[0]) return nullptr;
    T* layer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(path, this);
    if (!layer) cocos2d::CCLog("CMainGameLayer::createLayer() failed: cannot create Layer by path[%s]", path);
    return layer;
}

template <class T>
T* CMainGameLayer::getCachedLayer(cocos2d::CCNode*& slot, const char* path, bool release) {
    if (slot) return static_cast<T*>(slot);
    T* layer = createLayer<T>(path);
    slot = layer;
    if (!layer) return nullptr;
    layer->releaseOnClose = release;
    layer->setVisible(false);
    addExistLayer(&slot);
    return layer;
}

}  // namespace Tessarine
