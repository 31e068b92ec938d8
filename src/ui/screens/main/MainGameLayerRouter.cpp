// The dialog router of the main game layer: one cached getter per feature
// dialog, the operations that prepare a dialog and put it on the UI stack, and
// the HUD's button handlers bound by name. An opener pushes the cache slot its
// getter filled; pushUI ignores a slot the layout could not fill.

#include <algorithm>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMOnlineAwardSubject.h"
#include "subject/QMSubjectFactory.h"
#include "ui/controls/CLeadInfoLayer.h"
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
#include "ui/screens/guild/CGuildLayer.h"
#include "ui/screens/home/CHomeFarmLayer.h"
#include "ui/screens/main/AthleticsLayer.h"
#include "ui/screens/main/BattleStageChooseLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/CombatSortLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/main/DungeonSweepLayer.h"
#include "ui/screens/main/FightResultLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/NewbieActivityTreasureBowlLayer.h"
#include "ui/screens/main/NewbieActivityShopLayer.h"
#include "ui/screens/main/PlayerNameRequests.h"
#include "ui/screens/main/TopListLayer.h"
#include "ui/screens/equip/BuddyEquipUnitLayer.h"
#include "ui/screens/equip/CKitbagLayer.h"
#include "ui/screens/equip/ChangeNameLayer.h"
#include "ui/screens/equip/EquipLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/equip/EquipmentGemLayer.h"
#include "ui/screens/equip/FashionLayer.h"
#include "ui/screens/equip/MagicEquipLayer.h"
#include "ui/screens/equip/RoleAttLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/FamousMeetLayer.h"
#include "ui/screens/hero/OriginalspiritLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/SkillLayer.h"
#include "ui/screens/shop/CCPurchaseInterface.h"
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
#include "ui/screens/social/ChatLayer.h"
#include "ui/screens/social/ChatPrivateLayer.h"
#include "ui/screens/social/SocietyLayer.h"
#include "ui/screens/mission/CMissionLayer.h"
#include "ui/screens/mission/MissionAnimateLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPlayerUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace mainrouter_detail {

// The values double as indices into kRows, so they run from 0 without gaps and kDialogCount,
// standing last, gives the table its size: 63 dialogs, numbered 0 to 62. A new dialog put in the
// middle shifts the numbers of those after it, so its row must go in at the same place in kRows.
// RowsInOrder checks this at compile time.
enum DialogId : int {
    kEquip = 0,
    kKitbag,
    kShop,
    kTreasureShop,
    kRoleAtt,
    kTargetEquip,
    kSetUp,
    kEquipForge,
    kEquipGem,
    kMagicEquip,
    kVIP,
    kChargeMain,
    kChargeInput,
    kFashion,
    kStore,
    kStoreComfirm,
    kFirstPay,
    kChangeName,
    kSociety,
    kGuild,
    kChatPrivate,
    kMailBox,
    kFarm,
    kFriendHome,
    kMission,
    kDailyMission,
    kMissionAnimate,
    kAchievements,
    kActive,
    kActivityList,
    kGameActivity,
    kGameEveryDayActivity,
    kFixTimeActivity,
    kBattleActivity,
    kBattleactivityfixtimelayer,
    kLandReward,
    kTimePrision,
    kRedeemCode,
    kGlobalMap,
    kLotteryDraw,
    kLevelUpGift,
    kTotalLoginAward,
    kLoginSevenDayActivity,
    kItemSetlist,
    kHelper,
    kChestsOpen,
    kLevelUpInfo,
    kNewbieActivityShop,
    kNewbieActivityTreasureBowl,
    kDungeonSweep,
    kBattleFail,
    kFightResult,
    kBattleStageChoose,
    kAthletics,
    kAthleticsHistoryUnit,
    kCombatSort,
    kTopList,
    kFamous,
    kFamousMeet,
    kPet,
    kPetInfo,
    kSkill,
    kOriginalspirit,
    kDialogCount
};

// One row holds what getCachedLayer needs to build and later close a dialog. The slot and the
// class are not here; they come from the getter, because they differ in type from one dialog to
// the next.
struct DialogRow {
    // Lookups go by position and do not read this field. It repeats the row's index so that
    // RowsInOrder can prove that the table and the enum agree.
    DialogId id;
    // Two dialogs may name the same layout: kEquip and kTargetEquip share one file, and so do
    // kFarm and kFriendHome. They still count as separate dialogs, as each has its own slot and
    // its own class.
    const char* path;
    // Closing destroys the dialog; the next use builds a new one.
    bool release;
};

// Layout path and whether closing destroys the dialog, one row per DialogId.
constexpr DialogRow kRows[kDialogCount] = {
    {kEquip, "ui/config/equip/ui_config_equip.xml", false},
    {kKitbag, "ui/config/ui_config_kitbag.xml", false},
    {kShop, "ui/config/ui_config_npcshop.xml", false},  // built once, like the store
    {kTreasureShop, "ui/config/ui_config_treasureshop.xml", false},
    {kRoleAtt, "ui/config/ui_config_role_att.xml", true},
    {kTargetEquip, "ui/config/equip/ui_config_equip.xml", false},
    {kSetUp, "ui/config/ui_config_set_up.xml", true},
    {kEquipForge, "ui/config/equip/ui_config_equipment_forge.xml", false},
    {kEquipGem, "ui/config/equip/ui_config_equipment_gem.xml", false},
    {kMagicEquip, "ui/config/equip/ui_config_equipment_magicequip.xml", false},
    {kVIP, "ui/config/ui_config_vip.xml", false},  // built once
    {kChargeMain, "ui/config/ui_config_chargemain.xml", true},
    {kChargeInput, "ui/config/ui_config_charge_input.xml", true},
    {kFashion, "ui/config/ui_config_fashion_layer.xml", true},
    {kStore, "ui/config/ui_config_store.xml", false},  // keeps its page
    {kStoreComfirm, "ui/config/ui_config_store_comfirm.xml", false},  // reused
    {kFirstPay, "ui/config/ui_config_firstpay.xml", true},
    {kChangeName, "ui/config/ui_config_changename_layer.xml", true},
    {kSociety, "ui/config/society/ui_config_society.xml", false},
    {kGuild, "ui/config/society/ui_config_guild.xml", true},
    {kChatPrivate, "ui/config/ui_config_chat_private.xml", false},
    // Kept: the notice events redraw it.
    {kMailBox, "ui/config/society/ui_config_mailbox.xml", false},
    {kFarm, "ui/config/home/ui_config_home_farm.xml", false},
    {kFriendHome, "ui/config/home/ui_config_home_farm.xml", false},
    {kMission, "ui/config/ui_config_mission.xml", false},
    {kDailyMission, "ui/config/ui_config_daily_mission_layer.xml", false},
    {kMissionAnimate, "ui/config/ui_config_mission_animate_layer.xml", false},
    {kAchievements, "ui/config/ui_config_achievements_layer.xml", true},
    {kActive, "ui/config/ui_config_active_layer.xml", true},
    {kActivityList, "ui/config/activity/ui_config_activity_list.xml", false},
    {kGameActivity, "ui/config/activity/ui_config_everydaygame_activity.xml", false},
    {kGameEveryDayActivity, "ui/config/activity/ui_config_game_activity.xml", false},
    {kFixTimeActivity, "ui/config/activity/ui_config_fixtimeactivity.xml", true},
    {kBattleActivity, "ui/config/activity/ui_config_battleactivity.xml", false},
    {kBattleactivityfixtimelayer, "ui/config/activity/ui_config_battleactivityfixtime.xml", false},
    {kLandReward, "ui/config/ui_config_landreward.xml", true},
    {kTimePrision, "ui/config/activity/ui_config_time_prision.xml", true},
    {kRedeemCode, "ui/config/ui_config_redeemcode.xml", true},
    {kGlobalMap, "ui/config/ui_config_global_map_layer.xml", false},
    {kLotteryDraw, "ui/config/activity/ui_config_activity_lotterydraw_layer.xml", true},
    {kLevelUpGift, "ui/config/activity/ui_config_level_up_gift.xml", true},
    {kTotalLoginAward, "ui/config/activity/ui_config_total_login_award.xml", true},
    {kLoginSevenDayActivity, "ui/config/activity/ui_config_activityloginsevenday.xml", true},
    {kItemSetlist, "ui/config/activity/ui_config_activity_shootday_award_items_layer.xml", true},
    {kHelper, "ui/config/activity/ui_config_helper.xml", true},
    {kChestsOpen, "ui/config/ui_config_boxopen.xml", true},
    {kLevelUpInfo, "ui/config/activity/ui_config_levelup_info.xml", true},
    {kNewbieActivityShop, "ui/config/newbie/ui_config_newbie_activity_shop_layer.xml", false},
    {kNewbieActivityTreasureBowl, "ui/config/newbie/ui_config_newbie_activity_treasurebowl_layer.xml", true},
    {kDungeonSweep, "ui/config/ui_config_dungeon_attack_sweep.xml", false},
    {kBattleFail, "ui/config/battle/ui_config_battle_fail.xml", false},
    {kFightResult, "ui/config/ui_config_fight_result.xml", false},
    {kBattleStageChoose, "ui/config/battle/ui_config_battlestage_choose.xml", false},
    {kAthletics, "ui/config/activity/ui_config_athletics_layer.xml", true},
    {kAthleticsHistoryUnit, "ui/config/activity/ui_config_jjc_history.xml", true},
    {kCombatSort, "ui/config/newbie/ui_config_combatsort_layer.xml", true},
    {kTopList, "ui/config/activity/ui_config_toplist.xml", true},
    {kFamous, "ui/config/ui_famous_layer.xml", true},
    {kFamousMeet, "ui/config/ui_config_famousmeet.xml", true},
    {kPet, "ui/config/pet/ui_config_pet.xml", true},
    {kPetInfo, "ui/config/pet/ui_config_pet_info.xml", true},
    {kSkill, "ui/config/skill/ui_config_skill.xml", false},
    {kOriginalspirit, "ui/config/pet/ui_config_originalspirit.xml", true},
};

// Walks the table and compares each row's id with its index. If the rows of kShop (2) and
// kTreasureShop (3) were swapped, i = 2 would find id 3 and the answer would be false. A row left
// out at the end is filled with zeros, so its id reads as kEquip and fails the same test at any
// index but 0.
constexpr bool RowsInOrder() {
    for (int i = 0; i < kDialogCount; ++i)
        if (kRows[i].id != i) return false;
    return true;
}
// Without this check a misplaced row would still compile, and a getter would then load another
// dialog's layout under its own class.
static_assert(RowsInOrder(), "one row per dialog, in DialogId order");

// The slot is taken by reference so that getCachedLayer can store the dialog in the layer's own
// member, which is what openers push afterwards. Slots are plain CCNode pointers, so T has to name
// the class that belongs to this slot and id. The result can be null, which is why many openers
// test it before they prepare the dialog.
template <class T>
T* cachedDialog(CMainGameLayer* layer, cocos2d::CCNode*& slot, DialogId id) {
    return layer->getCachedLayer<T>(slot, kRows[id].path, kRows[id].release);
}

// Gives an empty pointer when there is no application object, so callers need a single test for
// "no hero". The shared pointer is returned by value, and a caller that keeps it in a local also
// keeps the hero alive while a dialog is being filled.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// The openers below use 0 for the hero's equipment with the bag, 1 for the shop, 2 for the
// treasure shop, 3 for the role panel and 4 for another player's equipment. They set the mode
// before they push their dialogs. Without an application object the call does nothing.
void SetBagMode(int mode) {
    if (AppDelegate* app = sharedAppDelegate()) app->setBagMode(mode);
}

// The bag screen shows the lead hero's bag (wallet 1).
void BindHeroBag(CKitbagLayer* bag) {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // With no hero the binding is skipped, not cleared, so the bag is left with whatever wallet it
    // was given before.
    if (bag && hero) bag->BindWallet(hero->GetWallet(Wallet_1));
}

// Whether the hero has the function open; a closed one answers with the
// hero's open-rule toast. No hero: closed, silently.
bool FuncOpenOrTip(int classify) {
    // Openers call this first and return on false. The number is the one OpenMainBtnClassify gives
    // to the function: 6 is asked for fashion, 8 for the forge and 12 for skills.
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return false;
    const OpenMainBtnClassify kind = static_cast<OpenMainBtnClassify>(classify);
    if (hero->IsFuncOpened(kind)) return true;
    // The toast is created for its effect alone and no pointer to it is kept here. The text is
    // used within this one statement, so the pointer from c_str() does not outlive its string.
    TipInfoLayer::create(hero->GetFuncOpenRuleTip(kind).c_str(), 3, false);
    return false;
}

// The target as a player unit, or empty.
stl::shared_ptr<QMPlayerUnit> TargetPlayer(const stl::shared_ptr<QMUnit>& unit) {
    return QMUnit::_CastSelector<true>::_SAFE_UNITCASTP_<QMPlayerUnit>(unit, QMUC_Player);
}

// Ties the name a layout gives to a button to the member function that answers it.
// getMenuSelectorFunc searches these rows.
struct ButtonRow {
    // Matched with strcmp, so case and spelling count. Some names have an unusual spelling, such
    // as "btnEqiupForge" or "btnNewbicActivityaCombatSort", and "OpenHome" and "hometown" lack the
    // btn prefix. Changing one here without changing the string that is looked up leaves that
    // button unbound.
    const char* name;
    // menu_selector casts the member function to cocos2d's generic handler type, which drops the
    // class. The handler must therefore be called on a CMainGameLayer, and each function listed
    // has to take a single CCObject pointer.
    cocos2d::SEL_MenuHandler handler;
};

// The names the HUD's buttons bind to, compared in this order.
const ButtonRow kButtons[] = {
    {"btnCallback", menu_selector(CMainGameLayer::btnCallback)},
    {"OpenHome", menu_selector(CMainGameLayer::btnOpenHomeCallback)},
    {"btnRole", menu_selector(CMainGameLayer::btnRoleCallback)},
    {"btnBag", menu_selector(CMainGameLayer::btnBagCallback)},
    {"btnEquip", menu_selector(CMainGameLayer::btnEquipCallback)},
    {"btnBuddyQuality", menu_selector(CMainGameLayer::btnBuddyQualityCallback)},
    {"btnGhost", menu_selector(CMainGameLayer::btnGhostCallback)},
    {"btnMission", menu_selector(CMainGameLayer::btnMissionCallback)},
    {"btnSocial", menu_selector(CMainGameLayer::btnSocialCallback)},
    {"btnFamous", menu_selector(CMainGameLayer::btnFamousCallback)},
    {"btnDailyMission", menu_selector(CMainGameLayer::btnDailyMissionCallback)},
    {"btnDailyMissionLayer", menu_selector(CMainGameLayer::btnDailyMissionLayerCallback)},
    {"btnSetUp", menu_selector(CMainGameLayer::btnSetUpCallback)},
    {"btnHelper", menu_selector(CMainGameLayer::btnHelperCallback)},
    {"btnUserCenter", menu_selector(CMainGameLayer::btnUserCenterCallback)},
    {"btnActivity", menu_selector(CMainGameLayer::btnActivityCallback)},
    {"btnEveryDayActivity", menu_selector(CMainGameLayer::btnEveryDayActivity)},
    {"btnHuoDong", menu_selector(CMainGameLayer::btnHuoDong)},
    {"btnAthletics", menu_selector(CMainGameLayer::btnAthleticsCallback)},
    {"btnReward", menu_selector(CMainGameLayer::btnRewardCallback)},
    {"btnActivityList", menu_selector(CMainGameLayer::btnActivityListCallback)},
    {"btnOriginal", menu_selector(CMainGameLayer::btnOriginalCallback)},
    {"btnPet", menu_selector(CMainGameLayer::btnPetCallback)},
    {"btnSkill", menu_selector(CMainGameLayer::btnSkillCallback)},
    {"btnVIP", menu_selector(CMainGameLayer::btnVIPCallback)},
    {"btnFashion", menu_selector(CMainGameLayer::btnFashionCallback)},
    {"btnHead", menu_selector(CMainGameLayer::btnHeadCallback)},
    {"btnNewbicActivityShop", menu_selector(CMainGameLayer::btnNewbicActivityShopCallback)},
    {"btnNewbicActivityTreasure", menu_selector(CMainGameLayer::btnNewbicActivityTreasureBowlCallback)},
    {"btnShootSun", menu_selector(CMainGameLayer::btnShootSunCallback)},
    {"btnMailBox", menu_selector(CMainGameLayer::btnMailBoxCallback)},
    {"btnFirstCharge", menu_selector(CMainGameLayer::btnFirstChargeCallback)},
    {"btnStore", menu_selector(CMainGameLayer::btnOpenStoreCallback)},
    {"btnFirstPay", menu_selector(CMainGameLayer::btnOpenFirstPayCallback)},
    {"btnSevenLogin", menu_selector(CMainGameLayer::btnOpenSevenLoginCallback)},
    {"btnActive", menu_selector(CMainGameLayer::btnOpenbtnActiveCallback)},
    {"btnNewbicActivityaCombatSort", menu_selector(CMainGameLayer::btnOpenCombatSortCallback)},
    {"btnEqiupForge", menu_selector(CMainGameLayer::btnScdbtnEqiupForgeCallback)},
    {"btnMagicEqiup", menu_selector(CMainGameLayer::btnScdbtnMagicEqiupCallback)},
    {"btnEqiupGem", menu_selector(CMainGameLayer::btnScdbtnEqiupGemCallback)},
    {"btnFriend", menu_selector(CMainGameLayer::btnScdbtnFriendCallback)},
    {"btnGuild", menu_selector(CMainGameLayer::btnScdbtnGuildCallback)},
    {"hometown", menu_selector(CMainGameLayer::btnScdbtnhometownCallback)},
    {"btnScdDungeonFriend", menu_selector(CMainGameLayer::btnScdDungeonFriend)},
    {"btnScdDungeonHellRoad", menu_selector(CMainGameLayer::btnScdDungeonHellRoadCallback)},
    {"btnScdDungeonSamsara", menu_selector(CMainGameLayer::btnScdDungeonSamsaraCallback)},
    {"btnScdAthletics", menu_selector(CMainGameLayer::btnScdAthleticsCallback)},
    {"btnScdGlobalBoss", menu_selector(CMainGameLayer::btnScdGlobalBossCallback)},
    {"btnRecharge", menu_selector(CMainGameLayer::btnRechargeCallback)},
    {"loginaward", menu_selector(CMainGameLayer::btnLoginAwardCallback)},
    {"btnBuyStamina", menu_selector(CMainGameLayer::btnBuyStamina)},
    {"btnScdRobSoul", menu_selector(CMainGameLayer::btnScdRobSoul)},
    {"btnPlatformSum", menu_selector(CMainGameLayer::btnPlatformSumCallback)},
    {"btnPlatform1", menu_selector(CMainGameLayer::btnPlatform1Callback)},
    {"btnPlatform2", menu_selector(CMainGameLayer::btnPlatform2Callback)},
    {"btnPlatform3", menu_selector(CMainGameLayer::btnPlatform3Callback)},
    {"btnTalkToNpc", menu_selector(CMainGameLayer::btnTalkToNpcCallback)},
    {"btnOnlineAwardCallback", menu_selector(CMainGameLayer::btnOnlineAwardCallback)},
    {"btnCallbackRemind", menu_selector(CMainGameLayer::btnCallbackRemind)},
    {"btnCharge", menu_selector(CMainGameLayer::btnOpenChargeCallback)},
    {"btnAchievement", menu_selector(CMainGameLayer::btnAchievementCallback)},
};

}  // namespace mainrouter_detail


// ---- cached getters ----

CEquipLayer* CMainGameLayer::getEquipLayer() {
    using namespace mainrouter_detail;
    // This getter shows the pattern of those below: it passes the member slot and the table id to
    // cachedDialog, and the member is filled as a side effect. The class, the slot and the id must
    // name the same dialog, since the compiler cannot notice a slot or id taken from another one.
    return cachedDialog<CEquipLayer>(this, m_pEquipLayer, kEquip);
}

CKitbagLayer* CMainGameLayer::getKitbagLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CKitbagLayer>(this, m_pKitbagLayer, kKitbag);
}

CShopLayer* CMainGameLayer::getShopLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CShopLayer>(this, m_pShopLayer, kShop);
}

CTreasureShopLayer* CMainGameLayer::getTreasureShopLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CTreasureShopLayer>(this, m_pTreasureShopLayer, kTreasureShop);
}

RoleAttLayer* CMainGameLayer::getRoleAttLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<RoleAttLayer>(this, m_pRoleAttLayer, kRoleAtt);
}

CTargetEquipLayer* CMainGameLayer::getTargetEquipLayer() {
    using namespace mainrouter_detail;
    // Uses the same layout file as getEquipLayer but has its own slot and class, so looking at
    // another player's equipment does not overwrite the hero's own screen.
    return cachedDialog<CTargetEquipLayer>(this, m_pTargetEquipLayer, kTargetEquip);
}

CSetUpLayer* CMainGameLayer::getSetUpLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CSetUpLayer>(this, m_pSetUpLayer, kSetUp);
}

CEquipmentForgeLayer* CMainGameLayer::getEquipForgeLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CEquipmentForgeLayer>(this, m_pEquipForgeLayer, kEquipForge);
}

CEquipmentGemLayer* CMainGameLayer::getEquipGemLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CEquipmentGemLayer>(this, m_pEquipGemLayer, kEquipGem);
}

CMagicEquipLayer* CMainGameLayer::getMagicEquipLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CMagicEquipLayer>(this, m_pMagicEquipLayer, kMagicEquip);
}

CVIPLayer* CMainGameLayer::getVIPLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CVIPLayer>(this, m_pVIPLayer, kVIP);
}

ChargeMainLayer* CMainGameLayer::getChargeMainLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<ChargeMainLayer>(this, m_pChargeMainLayer, kChargeMain);
}

ChargeInputLayer* CMainGameLayer::getChargeInputLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<ChargeInputLayer>(this, m_pChargeInputLayer, kChargeInput);
}

FashionLayer* CMainGameLayer::getFashionLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<FashionLayer>(this, m_pFashionLayer, kFashion);
}

StoreLayer* CMainGameLayer::getStoreLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<StoreLayer>(this, m_pStoreLayer, kStore);
}

StoreComfirmLayer* CMainGameLayer::getStoreComfirmLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<StoreComfirmLayer>(this, m_pStoreComfirmLayer, kStoreComfirm);
}

CFirstPayLayer* CMainGameLayer::getFirstPayLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CFirstPayLayer>(this, m_pFirstPayLayer, kFirstPay);
}

ChangeNameLayer* CMainGameLayer::getChangeNameLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<ChangeNameLayer>(this, m_pChangeNameLayer, kChangeName);
}

SocietyLayer* CMainGameLayer::getSocietyLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<SocietyLayer>(this, m_pSocietyLayer, kSociety);
}

CGuildLayer* CMainGameLayer::getGuildLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CGuildLayer>(this, m_pGuildLayer, kGuild);
}

CGuildLayer* CMainGameLayer::findGuildLayer() const {
    // Reads the slot and never builds the dialog, for callers that want to act on the guild screen
    // only if it exists. A null slot is fine here, as dynamic_cast of a null pointer yields null.
    return dynamic_cast<CGuildLayer*>(m_pGuildLayer);
}

ChatPrivateLayer* CMainGameLayer::getChatPrivateLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<ChatPrivateLayer>(this, m_pChatPrivateLayer, kChatPrivate);
}

CMailBoxLayer* CMainGameLayer::getMailBoxLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CMailBoxLayer>(this, m_pMailBoxLayer, kMailBox);
}

CHomeFarmLayer* CMainGameLayer::getFarmLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CHomeFarmLayer>(this, m_pFarmLayer, kFarm);
}

CFriendHomeLayer* CMainGameLayer::getFriendHomeLayer() {
    using namespace mainrouter_detail;
    // Shares the farm's layout file with getFarmLayer, but builds CFriendHomeLayer in a separate
    // slot, so a visit leaves the hero's own farm dialog alone.
    return cachedDialog<CFriendHomeLayer>(this, m_pFriendHomeLayer, kFriendHome);
}

CFriendHomeLayer* CMainGameLayer::findFriendHomeLayer() const {
    // Does not build the dialog. Its row keeps it after closing, so a result that is not null says
    // that the friend's home was built at some time, not that it is on show now.
    return dynamic_cast<CFriendHomeLayer*>(m_pFriendHomeLayer);
}

CMissionLayer* CMainGameLayer::getMissionLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CMissionLayer>(this, m_pMissionLayer, kMission);
}

DailyMissionLayer* CMainGameLayer::getDailyMissionLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<DailyMissionLayer>(this, m_pDailyMissionLayer, kDailyMission);
}

MissionAnimateLayer* CMainGameLayer::getMissionAnimateLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<MissionAnimateLayer>(this, m_pMissionAnimateLayer, kMissionAnimate);
}

CAchievementsLayer* CMainGameLayer::getAchievementsLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CAchievementsLayer>(this, m_pAchievementsLayer, kAchievements);
}

CActiveLayer* CMainGameLayer::getActiveLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CActiveLayer>(this, m_pActiveLayer, kActive);
}

CActivityListLayer* CMainGameLayer::getActivityListLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CActivityListLayer>(this, m_pActivityListLayer, kActivityList);
}

CGameActivityLayer* CMainGameLayer::getGameActivityLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CGameActivityLayer>(this, m_pGameActivityLayer, kGameActivity);
}

CGameEveryDayActivityLayer* CMainGameLayer::getGameEveryDayActivityLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CGameEveryDayActivityLayer>(this, m_pGameEveryDayActivityLayer, kGameEveryDayActivity);
}

CFixTimeActivityLayer* CMainGameLayer::getFixTimeActivityLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CFixTimeActivityLayer>(this, m_pFixTimeActivityLayer, kFixTimeActivity);
}

CBattleActivityLayer* CMainGameLayer::getBattleActivityLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CBattleActivityLayer>(this, m_pBattleActivityLayer, kBattleActivity);
}

CBattleactivityfixtimelayer* CMainGameLayer::getBattleactivityfixtimelayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CBattleactivityfixtimelayer>(this, m_pBattleactivityfixtimelayer,
                                                     kBattleactivityfixtimelayer);
}

CLandRewardLayer* CMainGameLayer::getLandRewardLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CLandRewardLayer>(this, m_pLandRewardLayer, kLandReward);
}

CTimePrisionLayer* CMainGameLayer::getTimePrisionLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CTimePrisionLayer>(this, m_pTimePrisionLayer, kTimePrision);
}

RedeemCodeLayer* CMainGameLayer::getRedeemCodeLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<RedeemCodeLayer>(this, m_pRedeemCodeLayer, kRedeemCode);
}

GlobalMapLayer* CMainGameLayer::getGlobalMapLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<GlobalMapLayer>(this, m_pGlobalMapLayer, kGlobalMap);
}

CLotteryDrawLayer* CMainGameLayer::getLotteryDrawLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CLotteryDrawLayer>(this, m_pLotteryDrawLayer, kLotteryDraw);
}

CLevelUpGiftLayer* CMainGameLayer::getLevelUpGiftLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CLevelUpGiftLayer>(this, m_pLevelUpGiftLayer, kLevelUpGift);
}

CTotalLoginAwardLayer* CMainGameLayer::getTotalLoginAwardLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CTotalLoginAwardLayer>(this, m_pTotalLoginAwardLayer, kTotalLoginAward);
}

CLoginSevenDayActivityLayer* CMainGameLayer::getLoginSevenDayActivityLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CLoginSevenDayActivityLayer>(this, m_pLoginSevenDayActivityLayer, kLoginSevenDayActivity);
}

CItemSetlistLayer* CMainGameLayer::getItemSetlistLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CItemSetlistLayer>(this, m_pItemSetlistLayer, kItemSetlist);
}

HelperLayer* CMainGameLayer::getHelperLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<HelperLayer>(this, m_pHelperLayer, kHelper);
}

CChestsOpenLayer* CMainGameLayer::getChestsOpenLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CChestsOpenLayer>(this, m_pChestsOpenLayer, kChestsOpen);
}

CLevelUpInfoLayer* CMainGameLayer::getLevelUpInfoLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CLevelUpInfoLayer>(this, m_pLevelUpInfoLayer, kLevelUpInfo);
}

NewbieActivityShopLayer* CMainGameLayer::getNewbieActivityShopLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<NewbieActivityShopLayer>(this, m_pNewbieActivityShopLayer, kNewbieActivityShop);
}

NewbieActivityTreasureBowlLayer* CMainGameLayer::getNewbieActivityTreasureBowlLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<NewbieActivityTreasureBowlLayer>(this, m_pNewbieActivityTreasureBowlLayer,
                                                         kNewbieActivityTreasureBowl);
}

DungeonSweepLayer* CMainGameLayer::getDungeonSweepLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<DungeonSweepLayer>(this, m_pDungeonSweepLayer, kDungeonSweep);
}

BattleFailLayer* CMainGameLayer::getBattleFailLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<BattleFailLayer>(this, m_pBattleFailLayer, kBattleFail);
}

FightResultLayer* CMainGameLayer::getFightResultLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<FightResultLayer>(this, m_pFightResultLayer, kFightResult);
}

CBattleStageChooseLayer* CMainGameLayer::getBattleStageChooseLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CBattleStageChooseLayer>(this, m_pBattleStageChooseLayer, kBattleStageChoose);
}

AthleticsLayer* CMainGameLayer::getAthleticsLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<AthleticsLayer>(this, m_pAthleticsLayer, kAthletics);
}

AthleticsHistoryUnit* CMainGameLayer::getAthleticsHistoryUnit() {
    using namespace mainrouter_detail;
    return cachedDialog<AthleticsHistoryUnit>(this, m_pAthleticsHistoryUnit, kAthleticsHistoryUnit);
}

CombatSortLayer* CMainGameLayer::getCombatSortLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CombatSortLayer>(this, m_pCombatSortLayer, kCombatSort);
}

TopListLayer* CMainGameLayer::getTopListLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<TopListLayer>(this, m_pTopListLayer, kTopList);
}

CFamousLayer* CMainGameLayer::getFamousLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CFamousLayer>(this, m_pFamousLayer, kFamous);
}

CFamousMeetLayer* CMainGameLayer::getFamousMeetLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CFamousMeetLayer>(this, m_pFamousMeetLayer, kFamousMeet);
}

CPetLayer* CMainGameLayer::getPetLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CPetLayer>(this, m_pPetLayer, kPet);
}

CPetInfoLayer* CMainGameLayer::getPetInfoLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CPetInfoLayer>(this, m_pPetInfoLayer, kPetInfo);
}

CSkillLayer* CMainGameLayer::getSkillLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<CSkillLayer>(this, m_pSkillLayer, kSkill);
}

OriginalspiritLayer* CMainGameLayer::getOriginalspiritLayer() {
    using namespace mainrouter_detail;
    return cachedDialog<OriginalspiritLayer>(this, m_pOriginalspiritLayer, kOriginalspirit);
}

// This dialog is not in kRows: it has no layout path and is made by its own create(). That is why
// the caching that cachedDialog does for the others is written out here.
InteractiveLayer* CMainGameLayer::getInteractiveLayer() {
    // The static_cast is unchecked, so nothing but an InteractiveLayer may be stored in this slot.
    if (m_pInteractiveLayer) return static_cast<InteractiveLayer*>(m_pInteractiveLayer);
    InteractiveLayer* dialog = InteractiveLayer::create();
    // The slot has not been written yet at this point, so after a failed creation the next call
    // tries again.
    if (!dialog) return nullptr;
    // Kept for the layer's life: the destructor releases this retain, so
    // the UI stack must not destroy it on close.
    dialog->retain();
    dialog->releaseOnClose = false;
    // The new dialog starts hidden, because getting it must not make it appear. Showing it is left
    // to whoever asked for it.
    dialog->setVisible(false);
    m_pInteractiveLayer = dialog;
    return dialog;
}

// Returns the slot as it stands and is null until getGameEveryDayActivityLayer has filled it, so
// callers must test the result. Use this one to reach an existing dialog and the other to have it
// built.
CGameEveryDayActivityLayer* CMainGameLayer::getEveryDayActivityLayer() {
    return static_cast<CGameEveryDayActivityLayer*>(m_pGameEveryDayActivityLayer);
}

// The same kind of plain look at a slot, here the one filled by getGameActivityLayer. It builds
// nothing and may return null.
CGameActivityLayer* CMainGameLayer::getGameActivity() {
    return static_cast<CGameActivityLayer*>(m_pGameActivityLayer);
}

void CMainGameLayer::updateEquipPage() {
    // The slot is tested before getEquipLayer is called, since the getter would otherwise build
    // the whole equipment screen just to refresh it. Past this test the getter answers from the
    // slot.
    if (!m_pEquipLayer) return;
    if (BuddyEquipUnitLayer* page = getEquipLayer()->GetBuddyEquipUnitLayer()) page->updateDatas(-1);
}

// ---- open operations ----

void CMainGameLayer::openRoleAttDialog() {
    // The role panel gets its figures before anything is pushed, so it does not appear with old
    // ones. If the panel cannot be built, this step is skipped and the equipment screen is still
    // opened.
    if (RoleAttLayer* panel = getRoleAttLayer()) {
        const stl::shared_ptr<QMHeroUnit> hero = mainrouter_detail::LeadHero();
        // equipUnitIndex selects which of the hero's equipable units the panel describes. Without
        // a hero the unit stays empty, and the record below then becomes null.
        const stl::shared_ptr<QMEquipableUnit> unit = hero ? hero->get_EquipableUnit(hero->equipUnitIndex)
                                                           : stl::shared_ptr<QMEquipableUnit>();
        // The record is null when there is no unit or when its attribute object is not a
        // BattleAttribute. refresh is called either way, so the panel has to accept a null record.
        const BattleAttribute* record = unit ? dynamic_cast<const BattleAttribute*>(unit->attribute.get()) : nullptr;
        // The braces set every value to zero, so without a hero the panel receives zeros, not
        // leftover memory.
        RoleAttLayer::CombatValues values{};
        if (hero) values = RoleAttLayer::CombatValuesOf(*hero);
        panel->refresh(record, values);
    }
    mainrouter_detail::SetBagMode(3);
    getEquipLayer();
    // The old place of the equipment screen on the stack is given up before the screen is pushed
    // again, so that it comes up as a fresh opening. The test is needed because only pushUI is
    // known to put up with an empty slot.
    if (m_pEquipLayer) popTopmostUI(m_pEquipLayer, false);
    // The main screen is pushed with true as the last argument and the panel that accompanies it
    // with false. The other openers that show a pair of dialogs do the same, in the same order.
    pushUI(m_pEquipLayer, 0, true);
    getRoleAttLayer();
    pushUI(m_pRoleAttLayer, 0, false);
    // The titles and links name the role panel, whichever companion the
    // panel had before.
    if (m_pEquipLayer) getEquipLayer()->setLinkTitleState(true);
}

void CMainGameLayer::openEquipKitbagDialog() {
    // Mode 0 goes with the hero's equipment and bag. It is set before the two dialogs are pushed,
    // as in the other openers that use a bag mode.
    mainrouter_detail::SetBagMode(0);
    getEquipLayer();
    if (m_pEquipLayer) popTopmostUI(m_pEquipLayer, false);
    pushUI(m_pEquipLayer, 0, true);
    getKitbagLayer();
    pushUI(m_pKitbagLayer, 0, false);
    // The equipment screen is shared with openRoleAttDialog, which leaves its titles on the role
    // panel. False switches them back, now that the bag is the companion.
    if (m_pEquipLayer) getEquipLayer()->setLinkTitleState(false);
    // The bag dialog survives closing, and openShopKitbagDialog may have bound it to the wallet of
    // some goods. Binding the hero's wallet again here keeps the bag from showing that other
    // wallet.
    mainrouter_detail::BindHeroBag(getKitbagLayer());
}

void CMainGameLayer::openEquipHeroAttDialog() {
    mainrouter_detail::SetBagMode(0);
    getEquipLayer();
    if (m_pEquipLayer) popTopmostUI(m_pEquipLayer, false);
    pushUI(m_pEquipLayer, 0, true);
    // This call sets the bag mode to 3, then pops the equipment screen and pushes it again with
    // the role panel. The mode 0 set above therefore holds only until here, and the screen ends up
    // in the same state as after openRoleAttDialog.
    openRoleAttDialog();
    if (m_pEquipLayer) getEquipLayer()->setLinkTitleState(true);
}

void CMainGameLayer::openEquipForgeDialg(int slot) {
    // If function 8 is still closed, the player sees the toast and nothing else changes. The lead
    // info layer below is closed only after this test has passed.
    if (!mainrouter_detail::FuncOpenOrTip(8)) return;
    CLeadInfoLayer::Close(this);
    openEquipForgeTab(0, slot);
}

void CMainGameLayer::openEquipAdvancedDialg(int slot) {
    // The openers of this dialog differ in the tab they pass: 0 for the forge, 1 for advancing, 2
    // for gems and 3 for composing gems.
    openEquipForgeTab(1, slot);
}

void CMainGameLayer::openEquipGemDialg(int slot) {
    openEquipForgeTab(2, slot);
}

void CMainGameLayer::openEquipGemComposeDialg() {
    // Composing gems is not tied to a worn piece, so slot is 0 and openEquipForgeTab makes no
    // choice of equipment.
    openEquipForgeTab(3, 0);
}

// Shared end of the forge openers. openEquipGemDialg(4), for example, arrives as tab 2 and slot 4:
// the dialog switches to tab 2, selects piece 4 and is then pushed.
void CMainGameLayer::openEquipForgeTab(unsigned int tab, int slot) {
    CEquipmentForgeLayer* forge = getEquipForgeLayer();
    // When the dialog refuses the tab, nothing is pushed, so the player does not land on a
    // different tab from the one asked for.
    if (!forge || !forge->setChooseIndex(tab)) return;
    // Only 1 to 6 name a piece of equipment. The buttons pass 0, which skips the choice and leaves
    // the selection to the dialog.
    if (slot >= 1 && slot <= 6) forge->setChooseEquip(slot);
    pushUI(forge, 0, true);
}

void CMainGameLayer::openMagicEquipDialg() {
    // The call is made for its side effect: it fills the slot that the next line pushes. The two
    // lines cannot change places, as the slot is empty before the first use. Several openers below
    // work the same way.
    getMagicEquipLayer();
    pushUI(m_pMagicEquipLayer, 0, true);
}

void CMainGameLayer::openShopKitbagDialog(CCPurchaseInterface* goods) {
    // Tested first, so that without a shop dialog neither the bag mode nor the open dialogs are
    // touched.
    if (!getShopLayer()) return;
    mainrouter_detail::SetBagMode(1);
    // The slot is read directly because getInteractiveLayer would create the dialog merely to
    // close it.
    if (m_pInteractiveLayer) closeUI(m_pInteractiveLayer);
    pushUI(m_pShopLayer, 0, true);
    getKitbagLayer();
    pushUI(m_pKitbagLayer, 0, false);
    // goods is passed on even when it is null. The getter is called again without a test because
    // it succeeded at the top, and the shop's row keeps the dialog after closing.
    getShopLayer()->setShopAtt(goods);
    // The bag shows the wallet the goods are bought into; the bag itself without a list.
    const stl::shared_ptr<QMHeroUnit> hero = mainrouter_detail::LeadHero();
    CKitbagLayer* bag = getKitbagLayer();
    // Goods bought into another wallet make the bag show that one. With null goods it falls back
    // to Wallet_1, the same wallet that BindHeroBag uses.
    if (bag && hero) bag->BindWallet(hero->GetWallet(goods ? goods->getWallet() : Wallet_1));
}

void CMainGameLayer::openShopKitbagDialog(const PopulaceFunction_Shop_Effector* shop, unsigned int shopId) {
    // Turns the shop's effect and id into a goods list and hands it to the overload above. Should
    // create return null, that overload still opens the shop, with the bag on Wallet_1.
    openShopKitbagDialog(CCBuyFromStore::create(shop, shopId));
}

// The parameter has no name because its value is not used: whatever number is passed, the same
// treasure shop opens beside the hero's bag.
void CMainGameLayer::openTreasureShopKitbagDialog(unsigned int) {
    mainrouter_detail::SetBagMode(2);
    getTreasureShopLayer();
    pushUI(m_pTreasureShopLayer, 0, true);
    getKitbagLayer();
    pushUI(m_pKitbagLayer, 0, false);
    // Bound again on each opening, because the bag is one shared dialog and an earlier shop may
    // have left it on a different wallet.
    mainrouter_detail::BindHeroBag(getKitbagLayer());
}

void CMainGameLayer::openTargetDialog() {
    // Works from the player details already held in shownPlayer and asks the server for nothing.
    // If no player is held, nothing opens and the bag mode stays as it was.
    if (!shownPlayer.player) return;
    if (CTargetEquipLayer* target = getTargetEquipLayer()) target->showTargetEquip(shownPlayer.player);
    if (RoleAttLayer* panel = getRoleAttLayer()) {
        RoleAttLayer::CombatValues values{};
        // The loop below runs over the panel's values and reads ratings with the same index. If
        // the two lengths differed, it would read past the end or drop ratings, so a mismatch
        // stops the build.
        static_assert(sizeof(shownPlayer.ratings) / sizeof(shownPlayer.ratings[0]) ==
                          RoleAttLayer::kCombatValueCount,
                      "one rating per panel value");
        // The values are matched by position alone, so the ratings must be held in the same order
        // as the panel's values.
        for (size_t i = 0; i < values.size(); ++i) values[i] = shownPlayer.ratings[i];
        panel->refresh(dynamic_cast<const BattleAttribute*>(shownPlayer.player->attribute.get()), values);
    }
    // Mode 4 marks the equipment on show as another player's, unlike the 3 that openRoleAttDialog
    // sets for the same role panel.
    mainrouter_detail::SetBagMode(4);
    pushUI(m_pTargetEquipLayer, 0, true);
    pushUI(m_pRoleAttLayer, 0, false);
}

void CMainGameLayer::openSocietyDialog(int state, const kdx_singlebyte::XString& name,
                                       SocietyInteractiveClassify kind) {
    // The kind and the state are set before the dialog is shown, the friend's name after it. An
    // empty name is allowed: the button handlers pass one when no suitable unit is targeted, and
    // the dialog opens all the same.
    SocietyLayer* society = getSocietyLayer();
    if (!society) return;
    society->setInteractive(kind);
    society->setState(state);
    pushUI(m_pSocietyLayer, 0, true);
    society->setFriendName(name);
}

void CMainGameLayer::openPrivateChatDialog(const kdx_singlebyte::XString& name) {
    // A private chat needs someone to talk to, so an empty name opens nothing. The test stands
    // before the getter, so the dialog is not built for nothing either.
    if (name.IsEmpty()) return;
    ChatPrivateLayer* dialog = getChatPrivateLayer();
    if (!dialog) return;
    dialog->setTargetName(name);
    pushUI(m_pChatPrivateLayer, kWideMask, false);
}

void CMainGameLayer::openMissionDialog() {
    getMissionLayer();
    pushUI(m_pMissionLayer, 0, true);
}

void CMainGameLayer::openFamousDialog() {
    CFamousLayer* famous = getFamousLayer();
    if (!famous) return;
    // The dialog is destroyed on closing, so a new one has no master yet and must be given the
    // lead hero on each opening. The pointer may be empty if there is no hero.
    famous->SetMaster(mainrouter_detail::LeadHero());
    pushUI(m_pFamousLayer, 0, true);
}

void CMainGameLayer::openMeetFamousDialog() {
    getFamousMeetLayer();
    pushUI(m_pFamousMeetLayer, 0, false);
}

void CMainGameLayer::openPetDialog(int unit) {
    CPetLayer* pets = getPetLayer();
    if (!pets) return;
    // The master is set before the dialog is pushed, while the unit and the tab are chosen
    // afterwards on the open dialog.
    pets->SetMaster(mainrouter_detail::LeadHero());
    pushUI(m_pPetLayer, 0, true);
    pets->setSelectUnit(unit);
    // Calls the tab's own button handler, so the dialog opens on the attribute tab by the same
    // path as a tap. There is no button behind this call, hence the null sender. It comes after
    // setSelectUnit so that the tab is opened with the unit already selected.
    pets->tabPetAttributeCallback(nullptr);
}

void CMainGameLayer::openPetInfoDialog(const stl::shared_ptr<QMPetUnit>& pet) {
    CPetInfoLayer* card = getPetInfoLayer();
    if (!card) return;
    // The card is filled with the pet first and pushed second, so it does not appear empty.
    card->InitDatas(pet);
    pushUI(m_pPetInfoLayer, 0, false);
}

void CMainGameLayer::openSkillDialog(int page, int item) {
    // A refused opening ends here with the toast from FuncOpenOrTip, before the skill dialog is
    // built.
    if (!mainrouter_detail::FuncOpenOrTip(12)) return;
    CSkillLayer* skills = getSkillLayer();
    if (!skills) return;
    skills->SetMaster(mainrouter_detail::LeadHero());
    // The cast folds two limits into one test. Pages 0, 1 and 2 pass, while -1 becomes a very
    // large unsigned number and fails, as does 3. The skill button passes -1 for "no page in
    // particular" and so gets the plain grid update.
    if (static_cast<unsigned int>(page) <= 2)
        skills->switchChildLayer(page, item);
    else
        skills->updateSkillGrid();
    pushUI(m_pSkillLayer, 0, true);
}

void CMainGameLayer::openOriginalDialog() {
    OriginalspiritLayer* spirit = getOriginalspiritLayer();
    if (!spirit) return;
    AppDelegate* app = sharedAppDelegate();
    spirit->SetMaster(app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>());
    pushUI(m_pOriginalspiritLayer, 0, true);
}

void CMainGameLayer::openFashionDialog() {
    // The button's effect is switched off before the function test, so it also goes out when the
    // player gets only the toast.
    setMainBtnEffect(static_cast<OpenMainBtnClassify>(6), false);
    if (!mainrouter_detail::FuncOpenOrTip(6)) return;
    getFashionLayer();
    pushUI(m_pFashionLayer, 0, true);
}

void CMainGameLayer::openVIPDialog() {
    getVIPLayer();
    // Closing first brings a dialog lying under others to the top.
    if (m_pVIPLayer) closeUI(m_pVIPLayer);
    // The slot is still filled after the close above, because the row of this dialog does not
    // release it. openChargeInputDialog has to fetch its dialog again at this point, since its row
    // does.
    pushUI(m_pVIPLayer, 0, true);
}

void CMainGameLayer::openChargeInputDialog() {
    // The first call makes sure that the dialog can be built at all before an open one is closed.
    if (!getChargeMainLayer()) return;
    if (m_pChargeMainLayer) closeUI(m_pChargeMainLayer);
    // Closing an open one released it: the getter builds it again.
    ChargeMainLayer* charge = getChargeMainLayer();
    // This second test is not a repeat of the first: after the close, the dialog may be a newly
    // built object, and that build can fail too.
    if (!charge) return;
    pushUI(m_pChargeMainLayer, kWideMask, false);
    charge->OnOpenChargeMain();
}

void CMainGameLayer::openStoreDialog() {
    StoreLayer* store = getStoreLayer();
    if (!store) return;
    // The store dialog is kept between openings, so CloseDialg is run on it first and only then is
    // it pushed again.
    store->CloseDialg();
    pushUI(m_pStoreLayer, 0, true);
}

void CMainGameLayer::openStoreComfirmDialog() {
    getStoreComfirmLayer();
    pushUI(m_pStoreComfirmLayer, 0, false);
}

void CMainGameLayer::openChangeNameLayer() {
    if (!getChangeNameLayer()) return;
    pushUI(m_pChangeNameLayer, kCenterMask, false);
    // The slot is used here without a test because the getter's result was checked at the top of
    // this function.
    m_pChangeNameLayer->setVisible(true);
}

void CMainGameLayer::openRedeemCodeDialog() {
    getRedeemCodeLayer();
    pushUI(m_pRedeemCodeLayer, kCenterMask, false);
}

void CMainGameLayer::openTopListDialog() {
    TopListLayer* dialog = getTopListLayer();
    if (!dialog) return;
    // The award list is refreshed before the push, so the dialog comes up with its rows in place.
    dialog->RefreshArwardList();
    pushUI(m_pTopListLayer, kCenterMask, false);
}

void CMainGameLayer::openCombatSortDialg() {
    if (!getCombatSortLayer()) return;
    pushUI(m_pCombatSortLayer, 0, true);
}

void CMainGameLayer::openBattleStageChooseDialog() {
    CBattleStageChooseLayer* wheel = getBattleStageChooseLayer();
    if (!wheel) return;
    // This dialog is not destroyed on closing, so the stages are set up again on each opening;
    // otherwise it would show those of the last time.
    wheel->initBattleStages();
    pushUI(wheel, 0, true);
}

void CMainGameLayer::openBattleFailLayer() {
    if (!getBattleFailLayer()) return;
    pushUI(m_pBattleFailLayer, 0, true);
}

void CMainGameLayer::openBattleActivityDialog() {
    // Whatever dialog is on top is closed first, so the battle activity takes its place and does
    // not pile up on it.
    closeTopmostUI();
    getBattleActivityLayer();
    pushUI(m_pBattleActivityLayer, 0, true);
}

void CMainGameLayer::openBattleActivityFixTimeDialog(unsigned int activity) {
    // This happens before the new dialog is fetched. If the fetch fails, the function returns with
    // the old top dialog already gone.
    closeTopmostUI();
    CBattleactivityfixtimelayer* dialog = getBattleactivityfixtimelayer();
    if (!dialog) return;
    // The same dialog serves several activities and is kept after closing, so it must be told
    // which one to show before it is pushed.
    dialog->SetCounterpartID(activity);
    pushUI(m_pBattleactivityfixtimelayer, 0, true);
}

void CMainGameLayer::openTimePrisionDialog() {
    getTimePrisionLayer();
    pushUI(m_pTimePrisionLayer, 0, false);
}

void CMainGameLayer::openGameActivity() {
    getGameActivityLayer();
    pushUI(m_pGameActivityLayer, 0, true);
}

void CMainGameLayer::openEveryDayGameActivity() {
    getGameEveryDayActivityLayer();
    pushUI(m_pGameEveryDayActivityLayer, 0, true);
}

void CMainGameLayer::openLandReward() {
    getLandRewardLayer();
    pushUI(m_pLandRewardLayer, 0, true);
}

void CMainGameLayer::openSevenLogin() {
    getLoginSevenDayActivityLayer();
    pushUI(m_pLoginSevenDayActivityLayer, 0, true);
}

void CMainGameLayer::openGolbalMapLayer() {
    getGlobalMapLayer();
    pushUI(m_pGlobalMapLayer, 0, true);
}

void CMainGameLayer::openSetUpDialog() {
    getSetUpLayer();
    pushUI(m_pSetUpLayer, 0, true);
}

void CMainGameLayer::openNewbicActivityShopDialog() {
    getNewbieActivityShopLayer();
    pushUI(m_pNewbieActivityShopLayer, 0, true);
}

void CMainGameLayer::openNewbicActivityTreasureBowlDialog() {
    getNewbieActivityTreasureBowlLayer();
    pushUI(m_pNewbieActivityTreasureBowlLayer, 0, true);
}

void CMainGameLayer::openActivityLotteryDrawLayer() {
    if (!getLotteryDrawLayer()) return;
    pushUI(m_pLotteryDrawLayer, 0, true);
}

void CMainGameLayer::openLevelUpgradeGiftDialog() {
    if (!getLevelUpGiftLayer()) return;
    pushUI(m_pLevelUpGiftLayer, 0, true);
}

void CMainGameLayer::openTotalLoginAwardDialog() {
    if (!getTotalLoginAwardLayer()) return;
    pushUI(m_pTotalLoginAwardLayer, 0, true);
}

void CMainGameLayer::openFixTimeActivity() {
    CFixTimeActivityLayer* lamp = getFixTimeActivityLayer();
    if (!lamp) return;
    // The dialog is built anew after each closing, and InitLayer prepares the new one before it is
    // shown.
    lamp->InitLayer();
    pushUI(m_pFixTimeActivityLayer, 0, true);
}

void CMainGameLayer::openHelperDialog(unsigned int choose) {
    HelperLayer* helper = getHelperLayer();
    if (!helper) return;
    // The choice is set before the push so that the dialog opens on it. The helper button asks for
    // 1.
    helper->setChoose(choose);
    pushUI(helper, 0, true);
}

void CMainGameLayer::openMailBoxDialog() {
    getMailBoxLayer();
    pushUI(m_pMailBoxLayer, 0, false);
}

void CMainGameLayer::openActivityListDialog() {
    getActivityListLayer();
    pushUI(m_pActivityListLayer, kWideMask, false);
}

void CMainGameLayer::openItemSetListDialog(const _GUID& dropList) {
    if (!getItemSetlistLayer()) return;
    // The cast needs no check of its own: the getter has just returned this slot as a
    // CItemSetlistLayer. This overload finds the drops by their id, the next one takes the record
    // itself, and otherwise the two are alike.
    static_cast<CItemSetlistLayer*>(m_pItemSetlistLayer)->setDatas(dropList);
    pushUI(m_pItemSetlistLayer, kWideMask, false);
}

void CMainGameLayer::openItemSetListDialog(const ItemDropSumListAttribute* dropList) {
    if (!getItemSetlistLayer()) return;
    static_cast<CItemSetlistLayer*>(m_pItemSetlistLayer)->setDatas(dropList);
    pushUI(m_pItemSetlistLayer, kWideMask, false);
}

// An award may arrive while a dialog or a battle is in the way. It is stored, offered once right
// away, and if that attempt does not show it, the same function is scheduled to try again at
// intervals.
void CMainGameLayer::openOnlineAwardDropList(const ItemDropSumListAttribute* dropList) {
    if (!dropList) return;
    // There is room for one waiting award, so a second one that arrives before the first was shown
    // replaces it. Only the pointer is kept, so the record must stay alive until it has been
    // shown.
    waitingOnlineAward = dropList;
    showWaitingOnlineAward(0.0f);
    // showWaitingOnlineAward empties this member when it opens the dialog. If it is still set, the
    // way was not clear and the timer is needed; if it is null, the award is already on the
    // screen.
    if (waitingOnlineAward)
        schedule(schedule_selector(CMainGameLayer::showWaitingOnlineAward), kWaitingAwardCheckSeconds);
}

void CMainGameLayer::showWaitingOnlineAward(float) {
    // A screen over the town, or the town not on show (a battle runs over it).
    if (!waitingOnlineAward || !uiStack.empty() || !isRunning()) return;
    // The pointer is copied and the member emptied before the dialog opens, so a further call
    // finds nothing waiting and cannot show the same award twice.
    const ItemDropSumListAttribute* dropList = waitingOnlineAward;
    waitingOnlineAward = nullptr;
    // Ends the repeated checks once the award goes out. On the direct first attempt no timer may
    // be running, and unscheduling is then simply without effect.
    unschedule(schedule_selector(CMainGameLayer::showWaitingOnlineAward));
    openItemSetListDialog(dropList);
}

void CMainGameLayer::openHomeDialog() {
    if (!getFarmLayer()) return;
    pushUI(m_pFarmLayer, kHomeMask, true);
}

void CMainGameLayer::openFriendHomeDialog(const kdx_singlebyte::XString& name) {
    // Nothing is pushed here. The dialog is only told whose home to visit, and bringing it up is
    // left to it.
    if (CFriendHomeLayer* home = getFriendHomeLayer()) home->visit(name);
}

void CMainGameLayer::openGuildDialog() {
    CLeadInfoLayer::Close(this);
    getGuildLayer();
    pushUI(m_pGuildLayer, 0, true);
}

void CMainGameLayer::openAchievementsDialog() {
    getAchievementsLayer();
    pushUI(m_pAchievementsLayer, 0, true);
    // The arrow is hidden here and not in the button handler, so it goes away by whichever route
    // the achievements are opened.
    hideArrow(this, kTagAchievementArrow);
}

void CMainGameLayer::openLevelUpInfoDialog() {
    // Cleared before the dialog is fetched, so the notice counts as delivered even when the dialog
    // cannot be built, and it is not left pending.
    pendingLevelUpInfo = false;
    CLevelUpInfoLayer* notice = getLevelUpInfoLayer();
    if (!notice) return;
    // The figures are refreshed before the push so that the notice shows the present level's data
    // as it appears.
    notice->RefreshData();
    pushUI(notice, 0, true);
}

void CMainGameLayer::PlayMissionAnimate(const _GUID& id) {
    MissionAnimateLayer* player = getMissionAnimateLayer();
    if (!player) return;
    pushUI(m_pMissionAnimateLayer, 0, true);
    // An unknown script leaves an empty dialog whose skip button still closes it.
    player->SetId(id, true);
}

void CMainGameLayer::refreshActiveLayre(unsigned int value) {
    // Never builds the dialog: only one already open is refreshed.
    if (CActiveLayer* active = dynamic_cast<CActiveLayer*>(m_pActiveLayer)) active->Refreshlayer(value);
}

bool CMainGameLayer::isFamousDialogVisible() {
    // The slot is tested first because the dialog is destroyed on closing and may not exist. The
    // question never builds it.
    return m_pFamousLayer && m_pFamousLayer->isVisible();
}

void CMainGameLayer::openNewbieGuidLayer(CommonLayer*, bool, unsigned int) {}

// ---- button handlers ----

cocos2d::SEL_MenuHandler CMainGameLayer::getMenuSelectorFunc(const char* name) {
    // strcmp must not be given a null pointer, so a missing name is answered here as an unknown
    // one.
    if (!name) return nullptr;
    // Goes through the table from the top and stops at the first equal name: "btnBag" is compared
    // with "btnCallback", "OpenHome" and "btnRole" and matches the fourth row. If a name were
    // listed twice, the later row would not be reached.
    for (const mainrouter_detail::ButtonRow& row : mainrouter_detail::kButtons)
        if (std::strcmp(name, row.name) == 0) return row.handler;
    // A name that is not in the table gives a null handler, which the caller must be ready for.
    return nullptr;
}

void CMainGameLayer::btnCallback(cocos2d::CCObject* sender) {
    // Several buttons share this handler and are told apart by their tag. The tag belongs to
    // CCNode, so a sender of another kind, or a null one, is ignored.
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!node) return;
    // target does not keep the unit alive. Locking it once gives a pointer that is valid for the
    // whole switch, or an empty one if the unit has gone or none was chosen.
    const stl::shared_ptr<QMUnit> unit = target.lock();
    switch (node->getTag()) {
        case kTagTargetFriend:
            // The society dialog opens even without a target, with an empty name. The chat and
            // report buttons below need a unit and do nothing without one.
            openSocietyDialog(0, unit ? unit->get_ShowName() : kdx_singlebyte::XString(), SocietyInteractive_None);
            break;
        case kTagTargetDetails:
            acquireTargetDetails();
            break;
        case kTagTargetChat:
            if (unit) openPrivateChatDialog(unit->get_ShowName());
            break;
        case kTagTargetReport:
            if (unit) SendName(kReportPlayerPacket, unit->get_ShowName());
            break;
        case kTagChatButton:
            if (!m_pChatLayer) break;
            // While the chat button blinks, a tap leads straight to the private channel and stops
            // the blinking. Otherwise the chat opens on the channel it was on.
            if (chatBlinking) {
                if (ChatLayer* chat = getChatLayer()) chat->setChannel(ChatType_Private);
                stopChatAnimate(kdx_singlebyte::XString());
            }
            pushUI(m_pChatLayer, 0, true);
            break;
        case kTagTotalButton: {
            // The function buttons count as unfolded if either the row or the column is visible,
            // and either may be missing. With the row visible and the column hidden, this is true
            // and the next line folds both, so they cannot drift apart for more than one tap.
            const bool unfolded = (funcRow && funcRow->isVisible()) || (funcColumn && funcColumn->isVisible());
            setFuncBtnOpenOrClose(!unfolded);
            break;
        }
        default:
            break;
    }
}

void CMainGameLayer::acquireTargetDetails() {
    const stl::shared_ptr<QMUnit> unit = target.lock();
    // Only players can be queried, so other kinds of unit end here. The test also covers the case
    // of no target: the unit is used below only if the cast gave a player.
    if (!mainrouter_detail::TargetPlayer(unit)) return;
    // Sends the request and returns. No dialog opens here, since the details have yet to arrive
    // from the server.
    SendName(kQueryPlayerPacket, unit->get_ShowName());
}

void CMainGameLayer::btnOpenHomeCallback(cocos2d::CCObject*) {
    openHomeDialog();
}

void CMainGameLayer::btnRoleCallback(cocos2d::CCObject*) {
    openRoleAttDialog();
}

void CMainGameLayer::btnBagCallback(cocos2d::CCObject*) {
    openEquipKitbagDialog();
}

void CMainGameLayer::btnEquipCallback(cocos2d::CCObject*) {
    // 0 means that no piece of equipment is chosen beforehand, as openEquipForgeTab accepts only 1
    // to 6 as a choice.
    openEquipForgeDialg(0);
}

void CMainGameLayer::btnBuddyQualityCallback(cocos2d::CCObject*) {}

void CMainGameLayer::btnGhostCallback(cocos2d::CCObject*) {}

void CMainGameLayer::btnMissionCallback(cocos2d::CCObject*) {
    openMissionDialog();
}

void CMainGameLayer::btnSocialCallback(cocos2d::CCObject* sender) {
    setMainBtnEffect(static_cast<OpenMainBtnClassify>(19), false);
    if (!socialPanel) return;
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    // The tag tells the animation which button the list belongs to. When the handler is called
    // without a node, the usual social button stands in.
    const int parentTag = node ? node->getTag() : kTagSocialParent;
    // The button works as a switch: a visible list is folded back, a hidden one is opened.
    if (socialPanel->isVisible()) {
        setHorEasebackIn(parentTag, socialPanel, socialBtns);
    } else {
        // Other lists are closed before this one opens, so two of them do not lie over each other.
        // After the opening animation has begun, this call would be too late.
        closeScdBtns(true);
        setHorEasebackOut(parentTag, socialPanel, socialBtns);
    }
}

void CMainGameLayer::btnFamousCallback(cocos2d::CCObject*) {
    openFamousDialog();
}

void CMainGameLayer::btnDailyMissionCallback(cocos2d::CCObject*) {}

void CMainGameLayer::btnDailyMissionLayerCallback(cocos2d::CCObject*) {
    getDailyMissionLayer();
    pushUI(m_pDailyMissionLayer, 0, true);
}

void CMainGameLayer::btnSetUpCallback(cocos2d::CCObject*) {
    getSetUpLayer();
    pushUI(m_pSetUpLayer, 0, true);
}

void CMainGameLayer::btnHelperCallback(cocos2d::CCObject*) {
    openHelperDialog(1);
}

void CMainGameLayer::btnUserCenterCallback(cocos2d::CCObject*) {
    // The function pointer is set elsewhere for platforms that have a user center. Where it is
    // null, the button does nothing.
    if (AppDelegate::s_pfnShowUserCenter) AppDelegate::s_pfnShowUserCenter(18);
}

void CMainGameLayer::btnActivityCallback(cocos2d::CCObject*) {
    openGameActivity();
}

void CMainGameLayer::btnEveryDayActivity(cocos2d::CCObject*) {
    getGameEveryDayActivityLayer();
    pushUI(m_pGameEveryDayActivityLayer, 0, true);
}

void CMainGameLayer::btnHuoDong(cocos2d::CCObject*) {
    setMainBtnEffect(static_cast<OpenMainBtnClassify>(39), false);
    if (!activityPanel) return;
    // Its list opens below it and folds again as the social panel does.
    if (activityPanel->isVisible()) {
        closeLcdBtns(true);
        return;
    }
    // As with the social list, the other lists are folded before this one opens.
    closeScdBtns(true);
    setLorEasebackOut(kTagActivityParent, activityPanel, activityBtns);
}

void CMainGameLayer::btnAthleticsCallback(cocos2d::CCObject*) {}

void CMainGameLayer::btnRewardCallback(cocos2d::CCObject*) {}

void CMainGameLayer::btnActivityListCallback(cocos2d::CCObject*) {
    getActivityListLayer();
    pushUI(m_pActivityListLayer, kWideMask, false);
}

void CMainGameLayer::btnOriginalCallback(cocos2d::CCObject*) {
    setMainBtnEffect(static_cast<OpenMainBtnClassify>(2), false);
    openOriginalDialog();
}

void CMainGameLayer::btnPetCallback(cocos2d::CCObject*) {
    openPetDialog(0);
}

void CMainGameLayer::btnSkillCallback(cocos2d::CCObject*) {
    // -1 lies outside pages 0 to 2, so openSkillDialog refreshes the grid and does not switch to a
    // particular page.
    openSkillDialog(-1, -1);
}

void CMainGameLayer::btnVIPCallback(cocos2d::CCObject*) {
    openVIPDialog();
}

void CMainGameLayer::btnFashionCallback(cocos2d::CCObject*) {
    openFashionDialog();
}

void CMainGameLayer::btnHeadCallback(cocos2d::CCObject*) {
    openEquipHeroAttDialog();
}

void CMainGameLayer::btnNewbicActivityShopCallback(cocos2d::CCObject*) {
    openNewbicActivityShopDialog();
}

void CMainGameLayer::btnNewbicActivityTreasureBowlCallback(cocos2d::CCObject*) {
    openNewbicActivityTreasureBowlDialog();
}

void CMainGameLayer::btnShootSunCallback(cocos2d::CCObject*) {
    setMainBtnEffect(static_cast<OpenMainBtnClassify>(25), false);
    openActivityLotteryDrawLayer();
}

void CMainGameLayer::btnMailBoxCallback(cocos2d::CCObject*) {
    openMailBoxDialog();
}

void CMainGameLayer::btnFirstChargeCallback(cocos2d::CCObject*) {
    // In spite of its name this handler opens the level-up gift. The dialog for the first payment
    // is opened by btnOpenFirstPayCallback.
    openLevelUpgradeGiftDialog();
}

void CMainGameLayer::btnOpenStoreCallback(cocos2d::CCObject*) {
    // The store opens on the server's answer.
    if (StoreLayer* store = getStoreLayer()) store->OnOpenStore();
}

void CMainGameLayer::btnOpenFirstPayCallback(cocos2d::CCObject*) {
    getFirstPayLayer();
    pushUI(m_pFirstPayLayer, 0, true);
    setMainBtnEffect(static_cast<OpenMainBtnClassify>(26), false);
}

void CMainGameLayer::btnOpenSevenLoginCallback(cocos2d::CCObject*) {
    openSevenLogin();
}

void CMainGameLayer::btnOpenbtnActiveCallback(cocos2d::CCObject*) {
    setMainBtnEffect(static_cast<OpenMainBtnClassify>(37), false);
    getActiveLayer();
    pushUI(m_pActiveLayer, 0, true);
}

void CMainGameLayer::btnOpenCombatSortCallback(cocos2d::CCObject*) {
    // The dialog is not pushed here. It is built if need be, and its own OpenDialg takes over from
    // there.
    if (CombatSortLayer* dialog = getCombatSortLayer()) dialog->OpenDialg();
}

void CMainGameLayer::btnScdbtnEqiupForgeCallback(cocos2d::CCObject*) {
    // Closes the lead info dialog before the function test in openEquipForgeDialg, so it goes away
    // even when the forge turns out to be closed to the hero.
    if (CLeadInfoLayer* lead = CLeadInfoLayer::Ref(nullptr, true)) lead->CloseDialog(false);
    openEquipForgeDialg(0);
}

void CMainGameLayer::btnScdbtnMagicEqiupCallback(cocos2d::CCObject*) {
    openMagicEquipDialg();
}

void CMainGameLayer::btnScdbtnEqiupGemCallback(cocos2d::CCObject*) {}

void CMainGameLayer::btnScdbtnFriendCallback(cocos2d::CCObject*) {
    setMainBtnEffect(static_cast<OpenMainBtnClassify>(22), false);
    const stl::shared_ptr<QMUnit> unit = target.lock();
    // The name is filled in only when the target is a player; with a monster or another unit the
    // dialog opens with an empty name. The unit is read below only if this is true, which also
    // covers having no target.
    const bool player = static_cast<bool>(mainrouter_detail::TargetPlayer(unit));
    openSocietyDialog(0, player ? unit->get_Name() : kdx_singlebyte::XString(), SocietyInteractive_None);
}

void CMainGameLayer::btnScdbtnGuildCallback(cocos2d::CCObject*) {
    setMainBtnEffect(static_cast<OpenMainBtnClassify>(20), false);
    openGuildDialog();
}

void CMainGameLayer::btnScdbtnhometownCallback(cocos2d::CCObject*) {
    closeScdBtns(false);
}

void CMainGameLayer::btnScdDungeonFriend(cocos2d::CCObject*) {}

void CMainGameLayer::btnScdDungeonHellRoadCallback(cocos2d::CCObject*) {}

void CMainGameLayer::btnScdDungeonSamsaraCallback(cocos2d::CCObject*) {}

void CMainGameLayer::btnScdAthleticsCallback(cocos2d::CCObject*) {
    setMainBtnEffect(static_cast<OpenMainBtnClassify>(29), false);
    getAthleticsLayer();
    pushUI(m_pAthleticsLayer, 0, true);
}

void CMainGameLayer::btnScdGlobalBossCallback(cocos2d::CCObject*) {
    const stl::shared_ptr<QMHeroUnit> hero = mainrouter_detail::LeadHero();
    if (!hero) return;
    // The subject is looked up by a translated name, so the text must translate to the same name
    // under which the hero holds it. If it is not found, the button does nothing.
    const stl::shared_ptr<QMGlobalBossSubject> boss =
        hero->QuerySubject<QMGlobalBossSubject>(__language_translate_utf8("GlobalBoss"));
    if (boss) boss->EnterScene();
}

void CMainGameLayer::btnRechargeCallback(cocos2d::CCObject*) {
    // Recharging leads to the VIP dialog. The charge dialog is reached through
    // btnOpenChargeCallback.
    openVIPDialog();
}

void CMainGameLayer::btnLoginAwardCallback(cocos2d::CCObject*) {
    closeScdBtns(false);
}

void CMainGameLayer::btnBuyStamina(cocos2d::CCObject*) {
    if (AppDelegate* app = sharedAppDelegate()) app->notifyBuyStamina(false);
}

void CMainGameLayer::btnScdRobSoul(cocos2d::CCObject*) {}

void CMainGameLayer::btnPlatformSumCallback(cocos2d::CCObject*) {
    if (AppDelegate::s_pfnShowUserCenter) AppDelegate::s_pfnShowUserCenter(0);
}

void CMainGameLayer::btnPlatform1Callback(cocos2d::CCObject*) {}

void CMainGameLayer::btnPlatform2Callback(cocos2d::CCObject*) {}

void CMainGameLayer::btnPlatform3Callback(cocos2d::CCObject*) {}

void CMainGameLayer::btnTalkToNpcCallback(cocos2d::CCObject*) {
    AppDelegate* app = sharedAppDelegate();
    // The cast confirms that the main scene really is a MainGameScene. Without an application
    // object, or with another scene in place, scene is null and the tap is ignored.
    if (MainGameScene* scene = app ? dynamic_cast<MainGameScene*>(app->getMainScene()) : nullptr)
        scene->TalkToNearbyNpc();
}

void CMainGameLayer::btnOnlineAwardCallback(cocos2d::CCObject*) {
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero) return;
    // Unlike the boss subject above, this one is looked up by a fixed key that does not pass
    // through translation.
    const stl::shared_ptr<QMOnlineAwardSubject> award = hero->QuerySubject<QMOnlineAwardSubject>("OnlineAward");
    if (!award) return;
    // The state is synchronised before the next award is asked for, so the order of these two
    // calls matters.
    award->SynchInfo();
    award->NextOnlineAward();
}

void CMainGameLayer::btnCallbackRemind(cocos2d::CCObject*) {
    openSevenLogin();
}

void CMainGameLayer::btnOpenChargeCallback(cocos2d::CCObject*) {
    openChargeInputDialog();
    setMainBtnEffect(static_cast<OpenMainBtnClassify>(41), false);
}

void CMainGameLayer::btnAchievementCallback(cocos2d::CCObject*) {
    openAchievementsDialog();
    setMainBtnEffect(static_cast<OpenMainBtnClassify>(43), false);
}

}  // namespace Tessarine
