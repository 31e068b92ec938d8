#pragma once
// The head-up display of every battle: the joystick, the XP swipe, the skill,
// famous-person, item and potion keys, the buttons bound by name (auto fight,
// XP skill, revive, leave), the back key and the tutorial steps driven by
// them, on both touch paths (the custom dispatcher before the fight, the
// engine's targeted dispatcher while it runs). The battle scene builds it
// from its layout and calls the set-up and display operations below.

#include <cstddef>
#include <utility>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"

namespace cocos2d {
class CCTouch;
class CCSet;
class CCEvent;
class CCLabelBMFont;
class CCProgressTimer;
}  // namespace cocos2d

namespace Tessarine {

class ActionShape;
class BattleManager;
class BattleSceneAttribute;
class IconValueCtl;
class NetPacket_EnterJJC_HeroRival;
class NetPacket_EnterJJC_NpcRival;
class NetPacket_EnterPK_HeroRival;
class CBattleResultLayer;
class CBattleScene;
class CJJCResultLayer;
class CTreasureBoxLayer;
class HeroBattleManager;
class QMBaseChat;
class QMBattleUnit;
class QMHeroStateSubject;
class NetPacket_BattleCompleteResult;
class NetPacket_JJCBattleCompleteResult;
class NetPacket_ResultAward;
class QMHeroUnit;
class QMSkillSubject;
class SkillKeyCtl;
enum BattleEvent : int;
enum SkillEventClassify : int;
enum SkillClassify : int;
enum SingleValueClassify : int;
enum BattleUnitEvent : int;
enum ChatEvent : int;
enum ChatType : int;
enum PassiveSkillState : int;

class CBattleMainLayer : public CommonLayer {
public:
    // Tags of the layout.
    static constexpr int kTouchAreaTag = 1120;
    static constexpr int kSlidingAreaTag = 1121;
    static constexpr int kStickBaseTag = 1000;
    static constexpr int kKnobTag = 1106;
    static constexpr int kIdleHintTag = 1107;
    static constexpr int kFirstSkillKeyTag = 1020;  // 1020..1024
    static constexpr int kSkillKeyCount = 5;
    static constexpr int kFirstFamousKeyTag = 1025;  // 1025, 1026
    static constexpr int kFirstItemKeyTag = 1027;    // 1027, 1028
    static constexpr int kPotionKeyTag = 1029;
    static constexpr int kAutoButtonTag = 1019;
    static constexpr int kInnerNodeTag = 1018;
    static constexpr int kXPButtonTag = 1046;
    static constexpr int kXPBlinkTag = 1047;
    static constexpr int kRevivePanelTag = 1100;
    static constexpr int kReviveOfferTag = 1109;
    static constexpr int kNewbieMoveTargetTag = 1110;
    static constexpr int kPotionGoldTag = 100;
    static constexpr int kPotionCopperTag = 101;
    // The layer's own touch flags, ORed in when it is built.
    static constexpr unsigned int kTouchFlags = 0x60000E0Du;
    static constexpr float kStickTick = 0.05f;
    static constexpr int kTouchPriority = 10;
    static constexpr int kNoTutorial = -1;
    static constexpr unsigned short kPotionPacket = 280;
    static constexpr int kGoNextArrowTag = 1016;
    static constexpr int kSucConditionTag = 1062;
    // The status displays' parts.
    static constexpr int kHeadTag = 1050;
    static constexpr int kLevelTag = 1057;
    static constexpr int kVipTag = 1060;
    static constexpr int kNameTag = 1061;
    static constexpr int kCombatValueTag = 1064;
    static constexpr int kExpBarTag = 1058;
    static constexpr int kExpLabelTag = 1059;
    static constexpr int kXPBarTag = 1055;
    static constexpr int kXPFullTag = 1048;
    static constexpr int kLifeBarTag = 1051;
    static constexpr int kLifeLabelTag = 1052;
    static constexpr int kManaBarTag = 1053;
    static constexpr int kManaLabelTag = 1054;
    static constexpr int kLowLifeTag = 1111;
    static constexpr int kPotionHintTag = 3333;
    static constexpr int kComboTag = 1017;
    static constexpr int kTimerTag = 1063;
    static constexpr int kTimerMarkerTag = 1066;
    static constexpr int kTimerFlashTag = 1067;
    static constexpr int kBossRootTag = 1042;
    static constexpr int kFirstBossBarTag = 1030;  // 1030..1034, 1030 the lowest
    static constexpr int kBossBarCount = 5;
    static constexpr int kBossHeadTag = 1040;
    static constexpr int kBossMeterTag = 1041;
    static constexpr int kBossWarningTag = 20000;
    static constexpr int kMiddleInfoTag = 1102;
    static constexpr int kAutoFightTag = 1112;
    static constexpr int kSystemLineTag = 1015;
    // XP points fill the gauge at this value (single value 37).
    static constexpr int kFullXP = 1000;
    // The boss id before any boss was shown.
    static constexpr unsigned int kNoBoss = static_cast<unsigned int>(-1);
    // Life at or below this share warns; mana at or below the other hints the potion.
    static constexpr float kLowLifePercent = 30.0f;
    static constexpr float kLowManaPercent = 10.0f;
    // Damage-label kinds: 0 heal, 1 on enemies, 2 on the hero, 3 critical on enemies.
    static constexpr int kDamageKinds = 4;
    // A pool never holds more labels than this; a request beyond it gets none.
    static constexpr size_t kMaxDamageLabels = 256;
    static constexpr int kHitEffectCount = 4;
    static const char* const kXPPointTemplate;  // "xp_point"
    static const char* const kXPFullTemplate;   // "xp_full"
    // A potion key that has just been used waits this long, ms.
    static constexpr unsigned int kPotionCooldownMs = 5000;
    // A swipe of this share of the HUD's width fires one XP attack.
    static constexpr float kSwipeShare = 0.4f;
    // The tutorial's move target counts as reached within this distance.
    static constexpr float kNewbieReach = 200.0f;
    static constexpr float kPressedKeyScale = 1.2f;
    // Function-open classifies: the famous-person keys and the XP skill.
    static constexpr int kFamousKeysFunc = 14;
    static constexpr int kXPSkillFunc = 16;
    static const char* const kSpSkillTemplate;    // "battle_spskill"
    static const char* const kNewbieMoveTemplate;  // "newbie_battle_move"
    // Buff grids: the battle's buffs (at most four cells), the pet's, and the
    // descriptions of both.
    static constexpr int kBuffGridTag = 1045;
    static constexpr int kPetBuffGridTag = 1044;
    static constexpr int kBuffInfoGridTag = 2001;
    static constexpr int kBattleBuffCells = 4;
    static const char* const kBuffUnitTemplate;      // "common_buff_unit"
    static const char* const kBuffInfoUnitTemplate;  // "common_buff_info_unit"
    static const char* const kFamousTemplate;        // "battle_famous"
    static constexpr int kFamousPictureTag = 1153;
    static constexpr int kFamousFlashTag = 1154;
    // The revive panel's parts (inside 1100) and the world-boss end panel,
    // which has its own countdown 1101 and caption 1103.
    static constexpr int kReviveCountdownTag = 1101;
    static constexpr int kReviveCaptionTag = 1103;
    static constexpr int kRevivePriceTag = 1105;
    static constexpr int kReviveCountdownOfferTag = 1108;
    static constexpr int kBossEndPanelTag = 1130;
    // The floating award list.
    static constexpr int kFirstAwardIconTag = 100;
    static constexpr int kAwardIconCount = 10;
    static const char* const kAwardIconTemplate;  // "value_icon_nobg2"
    static const char* const kResultLayout;        // "ui/config/battle/ui_config_battle_result.xml"
    static const char* const kJJCResultLayout;     // "ui/config/battle/ui_config_jjc_result.xml"
    static const char* const kTreasureBoxLayout;   // "ui/config/battle/ui_config_result_box.xml"
    static const char* const kMissionAnimateLayout;  // "ui/config/ui_config_mission_animate_layer.xml"
    static constexpr int kMissionAnimateZOrder = 1000;

    CBattleMainLayer();
    ~CBattleMainLayer() override;

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void onExit() override;

    // ---- set-up by the battle scene ----
    void updateSkillFamousKey(bool show);
    void initSpSkills(const BattleSceneAttribute* scene);
    void updateHpRegain(bool show);
    void updateHpRegainGold(int kind, int amount);
    void initAutoSortBtnState();
    void setNewbie();
    void FlushNewbieMonster();
    void initAutoBtnState();
    void updateSkillShortcutKey();

    // ---- input ----
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int bits,
                                      cocos2d::CCTouch* touch) override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchesBegan(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesMoved(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesEnded(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesCancelled(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void keyBackClicked() override;
    void scheduleContinueMove(float dt);
    void onSkillKeyTouched(cocos2d::CCNode* key);
    void onSkillKeyStopTouch(cocos2d::CCNode* key);
    void onUseHpRegainTouched();

    void btnRevive(cocos2d::CCObject* sender);
    void btnLeaveCallback(cocos2d::CCObject* sender);
    void btnAutoCallback(cocos2d::CCObject* sender);
    void btnCompleteCallback(cocos2d::CCObject* sender);
    void btnCastXPCallback(cocos2d::CCObject* sender);
    void btnShowRangeCallback(cocos2d::CCObject* sender);

    // The hero controller's events (2 and 5 here; the others are displays).
    void onBattleChanged(BattleEvent event, int value);
    void OnSkillChanged(SkillEventClassify event, SkillClassify classify, unsigned int skillId, int value);

    // ---- displays the battle scene calls (the status displays fill them) ----
    void reset();
    void updateHeroHp();
    void updateHeroMp();
    void setBattleCounter(int secs);
    void setSucCondition(const kdx_singlebyte::XString& text);
    void ShowGotoNextAnime(bool show);
    void ShowBossWarning();
    void initBossShow(unsigned int id, const kdx_singlebyte::XString& head, int life, int lifePerBar);
    void onHpBarChanged(int life, int value);
    void initPetShow();
    void setPetDisapper();
    void callbackPetDisappeared();
    void initDataByBattleClassify(int classify);
    // False when no mission animation was started (the scene then starts
    // the banner itself).
    bool PlayMissionAnimate(const _GUID& animate, int flag);
    void setResultLayer(const NetPacket_BattleCompleteResult& packet);
    void setJJCResultLayer(const NetPacket_JJCBattleCompleteResult& packet);
    void setTreasureBoxLayer();
    void showResultLayer(const _GUID& animate);
    void showResultAward(const NetPacket_ResultAward& packet);
    void setCustomCoin(unsigned int first, unsigned int second);
    void OnHeroDead(int ms);
    void OnHeroTimePrisonDead(int ms);
    void OnRevie();
    void showMiddleInfo(const kdx_singlebyte::XString& text);

    // ---- revive panel and results host ----
    // The death panel with a countdown of ms (none for 0) that calls
    // (target, onZero) at zero; the custom touch dispatcher follows show.
    void showReviveInfo(bool show, unsigned int ms, cocos2d::CCObject* target, cocos2d::SEL_CallFunc onZero,
                        bool noPaidRevive);
    void showBossEndInfo(bool show, unsigned int ms, cocos2d::CCObject* target, cocos2d::SEL_CallFunc onZero);
    void showTreasureBoxLayer();
    // The world-boss end countdown ran out: leave as the leave button does.
    void OnLeaveBossEnd();
    void awardItem(std::vector<std::pair<unsigned int, unsigned int>>& items);
    void setRivalInfo(const NetPacket_EnterJJC_HeroRival& packet);
    void setRivalInfo(const NetPacket_EnterPK_HeroRival& packet);
    void setRivalInfo(const NetPacket_EnterJJC_NpcRival& packet);
    const kdx_singlebyte::XString& getRivalName() const { return m_strRivalName; }
    const kdx_singlebyte::XString& getRivalHead() const { return m_strRivalHead; }
    IconValueCtl* getAwardIcon(int index) const {
        return index >= 0 && index < kAwardIconCount ? m_pAwardIcons[index] : nullptr;
    }
    CBattleResultLayer* getResultLayer() const { return m_pResultLayer; }
    CJJCResultLayer* getJJCResultLayer() const { return m_pJJCResultLayer; }
    CTreasureBoxLayer* getTreasureBoxLayer() const { return m_pTreasureBoxLayer; }

    // ---- buffs, pet and famous banner ----
    void flushBattleBuffGrid(bool created);
    void addPetBuffGrid();
    void addPetBuffInfoGrid();
    void onBuffGridTouched(cocos2d::CCNode* cell);
    // BattleEvent 6: the famous-person banner of the skill, time slowed.
    void showFamousBanner(unsigned int skillId);
    void callbackFamousEnd();
    bool isPetDisappeared() const { return m_bPetDisappeared; }
    ActionShape* getPetShape() const { return m_pPetShape; }

    // ---- status displays ----
    void updateHeroLevel();
    void updateHeroVIP();
    void updateHeroName();
    void updateHeroCombatValue();
    void updateHeroExp();
    void updateHeroXp();
    void OnHeroValueChanged(SingleValueClassify kind, int value, int delta);
    void onBattleHeroChanged(QMBattleUnit* unit, BattleUnitEvent event, int value);
    void onChatChanged(ChatEvent event, ChatType channel, int, const kdx_singlebyte::XString& text,
                       const kdx_singlebyte::XString&, const kdx_singlebyte::XString&, bool, unsigned int,
                       unsigned int, unsigned char);
    void onHeroStateChanged(PassiveSkillState state, int, int, int);
    // A free label of the kind (retained by the HUD, not on any parent), or
    // null for another kind or a pool at its bound.
    cocos2d::CCObject* getValidDamageLabel(int kind);
    // Hit animation index (0..3), or null.
    cocos2d::CCObject* getValidBeAttackEffect(int index);
    size_t getDamagePoolSize(int kind) const;
    bool isLowLife() const { return m_bLowLife; }
    int getHighestCombo() const { return m_nHighestCombo; }

    int getNewbieStep() const { return m_nNewbieStep; }
    void setNewbieStep(int step) { m_nNewbieStep = step; }
    float getAngle() const { return m_fAngle; }
    bool isTouchBegan() const { return m_bTouchBegan; }
    bool isSwipeEnabled() const { return m_bSwipeEnabled; }
    bool isSwipeTracking() const { return m_bSwipeTracking; }
    float getSwipeDistance() const { return m_fSwipeDistance; }
    // What the status displays were last given (read by tests until they
    // show it themselves).
    int getBattleCounter() const { return m_nBattleCounter; }
    const kdx_singlebyte::XString& getSucCondition() const { return m_strSucCondition; }
    bool isGotoNextShown() const { return m_bGotoNextShown; }
    int getShownResult() const { return m_nShownResults; }
    unsigned int getBossId() const { return m_nBossId; }
    int getBossLifePerBar() const { return m_nBossLifePerBar; }
    // The item key made for slot 0 or 1 by initSpSkills, or null.
    SkillKeyCtl* getItemKey(int index) const { return index == 0 || index == 1 ? m_pItemKeys[index] : nullptr; }
    size_t getInnerControlCount() const { return m_vInnerControls.size(); }
    size_t getOuterControlCount() const { return m_vOuterControls.size(); }
    // Seconds a key still cools down; negative while it is ready.
    static float remainingCooldown(const SkillKeyCtl* key);

protected:
    typedef std::pair<cocos2d::CCNode*, cocos2d::CCRect> HitControl;

    CBattleScene* battleScene() const;
    HeroBattleManager* heroController() const;
    stl::shared_ptr<QMHeroUnit> hero() const;
    // The control under a world point: inner controls inside the sliding
    // area (else the area itself), outer controls outside it.
    cocos2d::CCNode* getTouchedCtl(const cocos2d::CCPoint& world);
    void onSliding(const cocos2d::CCPoint& point);
    void stopStick();
    void startStick(const cocos2d::CCPoint& point);
    void callbackShowKey0();
    void callbackShowKey1();
    void callbackTeachSkill();
    void FlushAllMonster();
    // A part of the HUD by tag, not looking inside the keys (whose own parts
    // reuse tags such as 1000).
    cocos2d::CCNode* part(int tag) const;
    SkillKeyCtl* keyPart(int tag) const;
    static void addControl(std::vector<HitControl>& list, cocos2d::CCNode* node);
    static bool hits(const HitControl& control, const cocos2d::CCPoint& world);
    void leaveBattle();
    void onSwipe(const cocos2d::CCPoint& point);
    void onReleaseStick();
    void onXPMode(int value);
    void onItemKeyReleased(SkillKeyCtl* key, int index);
    void onFamousKeyReleased(SkillKeyCtl* key, int index);
    void subscribeSkills();
    void subscribeHero();
    void unsubscribeHero();
    void unsubscribe();
    void initComboShow();
    void initDamagePools();
    void releaseDamagePools();
    void onComboChanged(int count);
    void showFamousGuide();
    void flyXPPoint();
    void removeNode(cocos2d::CCNode* node);
    void onTimerMarker();
    void flashCountdown();
    // The bar's shown percentage moved to percent over seconds.
    static void runBar(cocos2d::CCProgressTimer* bar, float percent, float seconds);
    void setLabelText(int tag, const kdx_singlebyte::XString& text) const;
    void initBuffGrids();
    void initAwardIcons();
    // Installs the custom touch dispatcher unless one is there; removes it.
    void installTouchDispatcher();
    void removeTouchDispatcher();

    cocos2d::CCNode* m_pTouchArea;
    cocos2d::CCRect m_TouchRect;
    cocos2d::CCNode* m_pSlidingArea;
    cocos2d::CCRect m_SlidingRect;
    cocos2d::CCNode* m_pStickBase;
    cocos2d::CCPoint m_BaseCentre;
    cocos2d::CCNode* m_pKnob;
    float m_fRadius;
    cocos2d::CCNode* m_pIdleHint;
    bool m_bTouchBegan;
    bool m_bSwipeTracking;
    bool m_bSwipeEnabled;
    bool m_bSwipeRight;
    float m_fSwipeDistance;
    cocos2d::CCPoint m_LastPoint;
    float m_fAngle;
    SkillKeyCtl* m_pSkillKeys[kSkillKeyCount];
    std::vector<HitControl> m_vOuterControls;
    std::vector<HitControl> m_vInnerControls;
    _GUID m_SpSkills[2];
    int m_nNewbieStep;
    cocos2d::CCNode* m_pNewbieMarker;
    SkillKeyCtl* m_pItemKeys[2];
    // The engine path's touch that began on the sliding area and holds the
    // stick wherever it ends; only compared, never used.
    const cocos2d::CCTouch* m_pStickTouch;
    // What initAfterCreate subscribed to, left again by the destructor.
    stl::weak_ptr<QMSkillSubject> m_wpSkillSubject;
    stl::weak_ptr<BattleManager> m_wpController;
    stl::weak_ptr<QMHeroUnit> m_wpHero;
    stl::weak_ptr<QMBaseChat> m_wpSystemChat;
    stl::weak_ptr<QMHeroStateSubject> m_wpHeroState;

    int m_nBattleCounter;
    kdx_singlebyte::XString m_strSucCondition;
    bool m_bGotoNextShown;
    int m_nShownResults;
    unsigned int m_nBossId;
    int m_nBossLifePerBar;
    bool m_bLowLife;
    bool m_bFamousGuideDone;
    int m_nHighestCombo;
    cocos2d::CCPoint m_ComboHome;
    std::vector<cocos2d::CCLabelBMFont*> m_vDamageLabels[kDamageKinds];
    cocos2d::CCObject* m_pHitEffects[kHitEffectCount];

    ActionShape* m_pPetShape;
    bool m_bPetDisappeared;
    // The hosted dialogs, made on first use and kept as children.
    CBattleResultLayer* m_pResultLayer;
    CJJCResultLayer* m_pJJCResultLayer;
    CTreasureBoxLayer* m_pTreasureBoxLayer;
    CommonLayer* m_pMissionAnimateLayer;
    IconValueCtl* m_pAwardIcons[kAwardIconCount];
    kdx_singlebyte::XString m_strRivalName;
    kdx_singlebyte::XString m_strRivalHead;
};

}  // namespace Tessarine
