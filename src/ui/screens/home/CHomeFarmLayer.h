#pragma once
// The hero's home: six farm fields (plant, speed up, harvest, open, upgrade),
// the pet house friends clean, the carried pet walking about the yard and the
// lotus throne where a goddess gathers experience. A view over the hero's
// home and time-pool subjects: every action is one subject operation, and the
// screen changes when the subjects' events and timers say so.
//
// CFriendHomeLayer shows another player's home from the same layout.

#include "base/XString.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "net/packets/FarmPackets.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMSocietySubject.h"
#include "subject/QMTimePoolSubject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

class ActionShape;
class CFarmlandUnitCtl;
class CTTFLabel;

// Tags of the farm layout, shared by both home screens.
namespace homefarm {
constexpr int kTitleTag = 14203;
constexpr int kFeedCountTag = 14220;
constexpr int kFeedTimerTag = 14221;
constexpr int kGiftTag = 14222;
constexpr int kPetStageTag = 14223;
constexpr int kFeedPopupTag = 14225;
constexpr int kPetHouseTag = 14226;
constexpr int kPetHouseClosedTag = 14227;
constexpr int kCleanAnimeTag = 14228;
constexpr int kFirstFieldTag = 14230;
constexpr int kFieldUpTag = 14240;
constexpr int kPlantMoneyTag = 14241;
constexpr int kPlantExpTag = 14242;
constexpr int kPlantVitalityTag = 14243;
constexpr int kFieldUpCostTag = 14244;
constexpr int kFieldUpLevelTag = 14245;
constexpr int kPlantPanelTag = 14248;
constexpr int kPlantListTag = 14249;
constexpr int kFirstPlantEntryTag = 14250;
constexpr int kCopperTag = 14260;
constexpr int kGoldTag = 14261;
constexpr int kVitalityTag = 14262;
constexpr int kStealsTag = 14263;
// The board under the four counters above.
constexpr int kPurseTag = 14264;
constexpr int kThroneLevelTag = 14270;
constexpr int kExpPerMinTag = 14271;
constexpr int kExpGatheredTag = 14272;
constexpr int kPrayTimerTag = 14273;
constexpr int kGoddessNodeTag = 14274;
constexpr int kGoddessLineTag = 14276;
constexpr int kAtHomeTag = 14277;
constexpr int kGuestTag = 14278;
constexpr int kSpeedUpTag = 14279;
constexpr int kIdleTag = 14280;
constexpr int kAwayTag = 14281;
constexpr int kThroneTag = 14283;
constexpr int kThroneUpTag = 14284;
constexpr int kThroneUpCostTag = 14285;
constexpr int kThroneUpLevelTag = 14286;
// Inside a crop list entry.
constexpr int kEntryImageTag = 1400;
constexpr int kEntryCostTag = 1401;
constexpr int kEntryYieldTag = 1402;
constexpr int kEntryQualityTag = 1403;
constexpr int kFieldCount = 6;
// Path formats of the layout manager's list.
constexpr int kSeedlingPathFormat = 0;
constexpr int kPlantPathFormat = 1;
constexpr int kQualityPathFormat = 13;
}  // namespace homefarm

// The list of who cleaned the hero's pet house today.
class CFeedChickenInfoPopup : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/home/ui_config_home_feed_chicken_info.xml"
    static constexpr int kScrollTag = 14227;
    static constexpr int kLabelTag = 14226;

    CFeedChickenInfoPopup();
    ~CFeedChickenInfoPopup() override;
    static CFeedChickenInfoPopup* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;
    void btnCloseCallback(cocos2d::CCObject* sender);
    // Fills the label from the home subject's "FedMine".
    void updateInfo();
    // The joined text of the entries.
    static kdx_singlebyte::XString FeedText(const QMHomeSubject* home);

protected:
    cocos2d::CCNode* m_pScroll;
    CTTFLabel* m_pLabel;
};

class CHomeFarmLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/home/ui_config_home_farm.xml"
    static const char* const kAffirmKey;   // "Affirm/HomeFarmLand/PlantSpend"

    CHomeFarmLayer();
    ~CHomeFarmLayer() override;
    static CHomeFarmLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    void updateFarmfield(unsigned int index);
    void updateChickenShow();
    void updatePetShow();
    void updatePrayBaseData();
    void updatePrayDynamicData();
    void updateStealTimes();
    void openPlantFunc();
    void openPlantList(int kind);
    void closePanels();
    void onFarmfieldClicked(cocos2d::CCNode* field);
    void onPlantSpendGoldCallback(unsigned int flags);
    void onPrayTimerPerMinCallback();
    // The answer to "continue gathering?" after my goddess came home.
    void onContinuePrayCallback(unsigned int flags);

    void onHomeFuncChanged(HomeFuncEvent event, int a, int b, const kdx_singlebyte::XString& text);
    void onCemeteryChanged(HomeFuncEvent event, int value, const kdx_singlebyte::XString& text);
    void OnTimerCallback(TimePoolClassify kind, int seconds, int length);
    void OnLevChanged(SingleValueClassify kind, int value, int old);
    void OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int a, int b);
    void OnMoneyChanged(MoneyClassify kind, int value, int change);

    void btnPlantCallback(cocos2d::CCObject* sender);
    void btnPlantMoneyCallback(cocos2d::CCObject* sender);
    void btnPlantExpCallback(cocos2d::CCObject* sender);
    void btnPlantVitalityCallback(cocos2d::CCObject* sender);
    void btnFieldUpLevelCallback(cocos2d::CCObject* sender);
    void btnFeedCallback(cocos2d::CCObject* sender);
    void btnOpenFeedInfoCallback(cocos2d::CCObject* sender);
    void btnPrayCallback(cocos2d::CCObject* sender);
    void btnFindGodnessCallback(cocos2d::CCObject* sender);
    void btnKickoutCallback(cocos2d::CCObject* sender);
    void btnAwardExpCallback(cocos2d::CCObject* sender);
    void btnSpeedupPrayExpCallback(cocos2d::CCObject* sender);
    void btnOpenFriendCallback(cocos2d::CCObject* sender);
    void btnCloseAllCallback(cocos2d::CCObject* sender);

    CFarmlandUnitCtl* getField(unsigned int index) const { return index < 6 ? m_pFields[index] : nullptr; }
    int getSelectedField() const { return m_nSelectedField; }
    int getSelectedKind() const { return m_nSelectedKind; }
    CFeedChickenInfoPopup* getFeedPopup() const { return m_pFeedPopup; }
    ActionShape* getPetShape() const { return m_pPetShape; }

protected:
    // Detaches and lets go of the walking pet.
    void dropPetShape();

    CFarmlandUnitCtl* m_pFields[6];
    int m_nSelectedField;
    int m_nSelectedKind;
    cocos2d::CCNode* m_pPlantPanel;
    cocos2d::CCNode* m_pPlantList;
    CFeedChickenInfoPopup* m_pFeedPopup;
    ActionShape* m_pPetShape;
    // The subjects and hero subscribed to, so the destructor leaves the same ones.
    stl::shared_ptr<QMHomeSubject> m_spHome;
    stl::shared_ptr<QMTimePoolSubject> m_spTimePool;
    stl::shared_ptr<QMHeroUnit> m_spHero;
    // The goddess line's layout text, shown while the throne is closed.
    kdx_singlebyte::XString m_strClosedThroneText;
    // The home the "continue gathering?" box asks about.
    kdx_singlebyte::XString m_strContinueHost;
};

class CFriendHomeLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/home/ui_config_home_farm.xml"

    CFriendHomeLayer();
    ~CFriendHomeLayer() override;
    static CFriendHomeLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    // A visit: the empty look, the screen pushed full screen (mask 1039, as
    // the farm) and the friend's home asked for (98).
    void visit(const kdx_singlebyte::XString& name);
    void setOwner(NetPacket_FriendFarmData& data);
    void updateChickenState(int count);
    void QueryNewDataIfIAmPrayer();
    void reset();
    void onFarmfieldClicked(cocos2d::CCNode* field);
    void onPrayTimerPerMinCallback();
    void onFieldTimerEnd();
    void onSocietyChanged(QMSocietySubject* subject, SocietyEvent event, const kdx_singlebyte::XString& name);
    void onCemeteryChanged(HomeFuncEvent event, int value, const kdx_singlebyte::XString& text);

    void btnFeedCallback(cocos2d::CCObject* sender);
    void btnPrayCallback(cocos2d::CCObject* sender);
    void btnAwardExpCallback(cocos2d::CCObject* sender);
    void btnSpeedupPrayExpCallback(cocos2d::CCObject* sender);
    // The own farm's buttons of the shared layout: nothing on a visit.
    void btnOwnFarmOnlyCallback(cocos2d::CCObject* sender);

    const kdx_singlebyte::XString& getOwnerName() const { return m_strOwner; }
    const kdx_singlebyte::XString& getGuestName() const { return m_strGuest; }
    int getExpPerMin() const { return m_nExpPerMin; }
    CFarmlandUnitCtl* getField(unsigned int index) const { return index < 6 ? m_pFields[index] : nullptr; }
    // The shown experience: per minute x ((120 - seconds left) div 60), never below 0.
    static int GatheredExp(int perMinute, int secondsLeft);

protected:
    void listen();
    void stopListening();
    // The throne's empty look (also for a home without a throne).
    void resetThrone();

    CFarmlandUnitCtl* m_pFields[6];
    kdx_singlebyte::XString m_strOwner;
    kdx_singlebyte::XString m_strGuest;
    int m_nExpPerMin;
    stl::shared_ptr<QMSocietySubject> m_spSociety;
    stl::shared_ptr<QMHomeSubject> m_spHome;
};

}  // namespace Tessarine
