#pragma once
// The mission screen: the accepted missions (payable ones first), the chosen
// mission's description and rewards, and two actions on it: give it up
// (packet 85) or go to it through the tracker's go-to. It keeps no mission
// state of its own; the mission subject's events refresh it while shown.

#include "cocos2d/CCObject.h"
#include "subject/QMMissionSubject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/MissionWidgets.h"

namespace Tessarine {

class CommonGrid;
class CommonPageScroll;
class CTTFLabel;
class IconValueCtl;
class ItemIconCtl;

class CMissionLayer : public CommonFullScreenFuncLayer, public MissionListUnitDelegate {
public:
    static const char* const kLayoutPath;  // "ui/config/ui_config_mission.xml"

    static constexpr int kTagList = 13005;
    static constexpr int kTagCount = 13006;
    static constexpr int kTagTitle = 13010;
    static constexpr int kTagContent = 13012;
    static constexpr int kTagAwardExp = 13016;
    static constexpr int kTagAwardMoney = 13017;
    static constexpr int kTagAwardGrid = 13019;
    static constexpr int kAwardIconCount = 3;
    static constexpr int kMaxMissions = 20;
    static constexpr unsigned short kGiveupPacketId = 85;

    CMissionLayer();
    ~CMissionLayer() override;

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    virtual void onMissionListUnitClicked(unsigned int missionId) override;

    void updateMissionList();
    // False (the panel hidden) for an unknown or not accepted mission.
    bool updateMissionDesc(int missionId);
    void resetMissionDesc(bool visible);
    void updateMissionCount();
    void onMissionChanged(QMMissionSubject* subject, MissionEvent event, unsigned int missionId, long value);

    void btnGiveupCallback(cocos2d::CCObject* sender);
    void btnGotoCallback(cocos2d::CCObject* sender);

    int getSelectedMissionId() const { return m_nSelectedId; }

private:
    // Subscribes onMissionChanged to the lead hero's subject (leaving an
    // older one first).
    void subscribe();
    void unsubscribe();
    void selectFirstRowIfNone();
    // The row of that mission chosen, every other row not.
    void markRows(int missionId);
    bool isSelected(unsigned int missionId) const;

    int m_nSelectedId;
    CommonPageScroll* m_pList;
    CTTFLabel* m_pCountLabel;
    CTTFLabel* m_pTitleLabel;
    CTTFLabel* m_pContentLabel;
    IconValueCtl* m_pAwardExp;
    IconValueCtl* m_pAwardMoney;
    CommonGrid* m_pAwardGrid;
    ItemIconCtl* m_pAwardIcons[kAwardIconCount];
    // The subject onMissionChanged is subscribed to.
    stl::shared_ptr<QMMissionSubject> m_pSubject;
};

}  // namespace Tessarine
