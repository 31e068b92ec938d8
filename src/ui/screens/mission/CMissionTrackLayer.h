#pragma once
// The mission tracker at the right edge of the world screen: the accepted
// missions or those that can be accepted now, one row each; a row's tap walks
// the hero to the mission's NPC (or opens the dialog where it is done). It
// slides away to a small tab (mini) and the main game layer hides it while a
// dialog covers its corner.

#include "cocos2d/CCObject.h"
#include "subject/QMMissionSubject.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/MissionWidgets.h"
#include "unit/QMHeroUnit.h"

namespace cocos2d {
class CCNode;
}  // namespace cocos2d

namespace Tessarine {

class CMainGameLayer;
class CommonScrollLayer;
class CTabControlButton;
class QMHeroUnit;
struct NavigateRefPopulace;

// The mini tab: a click, or a slide whose last move did not go left, calls
// back.
class MissionTrackHideCtl : public CommonSprite {
public:
    static constexpr unsigned int kTouchFlags = 0x20000E0Du;

    MissionTrackHideCtl();
    ~MissionTrackHideCtl() override;

    void setCallback(cocos2d::CCObject* target, cocos2d::SEL_CallFunc selector);
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

private:
    cocos2d::CCObject* m_pTarget;
    cocos2d::SEL_CallFunc m_pSelector;
};

class CMissionTrackLayer : public CommonLayer, public MissionTrackListUnitDelegate {
public:
    static const char* const kLayoutPath;  // "ui/config/ui_config_mission_track.xml"

    static constexpr int kTagTabs = 13201;
    static constexpr int kTagPanel = 13204;
    static constexpr int kTagList = 13205;
    static constexpr int kTagContainer = 13206;
    static constexpr int kTagNewMissionEffect = 77777;
    static constexpr unsigned int kTouchFlags = 0x60000E0Cu;

    enum State { kStateHidden = 0, kStateMini = 1, kStateFull = 2 };
    // Tabs: the accepted missions, those that can be accepted now.
    static constexpr unsigned int kTabAccepted = 0;
    static constexpr unsigned int kTabAcceptable = 1;
    // Highlight modes of the stage wheel for the arrival actions.
    static constexpr unsigned int kStageDungeon = 0;
    static constexpr unsigned int kStageMaterial = 1;
    static constexpr unsigned int kStagePotential = 2;

    CMissionTrackLayer();
    ~CMissionTrackLayer() override;

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    virtual void onMissionTrackUnitClicked(unsigned int missionId) override;

    void setMini(bool mini, float delay, bool animated);
    void setHide(bool hide, float delay, bool animated);
    void setState(int state, float delay, bool animated);
    void updateMissionList(bool allowTabSwitch);
    void onMissionTrackShow();
    void onMissionChanged(QMMissionSubject* subject, MissionEvent event, unsigned int missionId, long value);
    void OnHeroLevChanged(SingleValueClassify kind, int value, int old);

    // Arrival actions of a stage navigation; stage is the difficulty level
    // record (BattleStageDLevelAttribute), null does nothing.
    void ShowDungeon(cocos2d::CCNode* node, void* stage);
    void ShowMaterial(cocos2d::CCNode* node, void* stage);
    void ShowQianneng(cocos2d::CCNode* node, void* stage);

    void btnMissionLayerCallback(cocos2d::CCObject* sender);
    void btnAcceptedCallback(cocos2d::CCObject* sender);
    void btnAcceptableCallback(cocos2d::CCObject* sender);
    void btnHideCallback(cocos2d::CCObject* sender);

    bool isMini() const { return m_bMini; }
    cocos2d::CCNode* getPanel() const { return m_pPanel; }
    MissionTrackHideCtl* getMiniCtl() const { return m_pMiniCtl; }
    cocos2d::CCNode* getNewMissionEffect() const { return m_pNewMissionEffect; }
    CommonScrollLayer* getList() const { return m_pList; }
    cocos2d::CCNode* getContainer() const { return m_pContainer; }
    CTabControlButton* getTabs() const { return m_pTabs; }

private:
    void unsubscribe();
    // The go-to of missions 269 to 281 while accepted and not payable: true
    // when it filled target for a walk.
    bool runFixedAction(unsigned int missionId, CMainGameLayer* layer, QMHeroUnit& hero,
                        NavigateRefPopulace& target);
    // Event 3 of the mission subject.
    void onMissionProgress(QMMissionSubject* subject, unsigned int missionId);
    void showStage(void* stage, unsigned int mode);
    void passToList(const cocos2d::CCPoint& point, unsigned int event, cocos2d::CCTouch* touch);

    bool m_bMini;
    cocos2d::CCNode* m_pPanel;
    MissionTrackHideCtl* m_pMiniCtl;
    cocos2d::CCNode* m_pNewMissionEffect;
    cocos2d::CCPoint m_pressPoint;
    CommonScrollLayer* m_pList;
    cocos2d::CCNode* m_pContainer;
    CTabControlButton* m_pTabs;
    // What the handlers are subscribed to.
    stl::shared_ptr<QMMissionSubject> m_pSubject;
    stl::weak_ptr<QMHeroUnit> m_pHero;
};

}  // namespace Tessarine
