#pragma once
// The achievements screen: five group buttons on the left and, on the
// right, the page of the chosen group, a row per achievement showing the
// stage being worked on or a reached stage whose gift can be claimed. A
// group with a gift to claim carries a mark, and so does the main screen's
// achievement button. The screen is built afresh at each opening.

#include <map>
#include <vector>

#include "cocos2d/CCObject.h"
#include "tables/FamousAttribute.h"
#include "ui/screens/activity/AchievementPreviewUnit.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonLayer.h"

namespace cocos2d {
class CCNode;
namespace extension {
class CCScrollView;
}
}  // namespace cocos2d

namespace Tessarine {

class ActivityUnitBtn;
class AchievementPreviewUnit;
class CommonGrid;

// One group's page.
class CAchievementUnitLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/ui_config_achievement_unit.xml"
    static constexpr int kListTag = 100;
    static constexpr int kContainerTag = 101;
    static constexpr int kGridTag = 102;
    static constexpr float kRowPitch = 126.0f;

    CAchievementUnitLayer();
    ~CAchievementUnitLayer() override;
    static CAchievementUnitLayer* create();

    // Finds the list and its grid; a missing part is logged, never fatal.
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void RefreshAchievementData(int group);
    // Builds a row per achievement of the group (see AchievementRowFor).
    void updateShow(bool animated);
    // The records of a group by OrderId (the record copy taken on first use).
    std::vector<AchievementAttribute> GetAttributeGroup(Achievement_Group group);
    // The row at the next index: reused when it is a row already, else made.
    AchievementPreviewUnit* CreateAchievementCtrl(const AchievementAttribute& record, const AchievementRowState& row);
    // Lays the grid out and scrolls to the first claimable row.
    void AdjustListPos();
    // After a claim: the type's row again, keeping a fully taken last stage.
    void RefreshAchievement(Achievement_Type type, int = 0, int = 0);

    int getGroup() const { return m_nGroup; }
    CommonGrid* getGrid() const { return m_pGrid; }
    cocos2d::extension::CCScrollView* getList() const { return m_pList; }
    // The row of a type, or null.
    AchievementPreviewUnit* getRowOfType(int type) const;

protected:
    cocos2d::extension::CCScrollView* m_pList;
    cocos2d::CCNode* m_pContainer;
    CommonGrid* m_pGrid;
    std::vector<AchievementAttribute> m_vRecords;
    bool m_bRecordsLoaded;
    int m_nGroup;
    std::map<int, AchievementPreviewUnit*> m_mapTypeRows;
    unsigned int m_nRowCount;
};

class CAchievementsLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kListTag = 30001;
    static constexpr int kContainerTag = 30002;
    static constexpr int kGridTag = 30003;
    static constexpr int kPageHolderTag = 30010;
    static constexpr int kMarkTag = 20;
    static constexpr int kNoSelection = 9999999;
    static constexpr int kGroupCount = 5;
    static constexpr const char* kButtonTemplate = "activity_btn1";

    CAchievementsLayer();
    ~CAchievementsLayer() override;
    static CAchievementsLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    // Only "btnClose".
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void InitBtns();
    void onUnitClicked(cocos2d::CCObject* label);
    void ResetGroupButtonState();
    void OnResetGroupButtonState(Achievement_Type type, bool all);
    void OnUpdateGroupButtonState(Achievement_Type type, int index);
    void UnitBtnAnima(ActivityUnitBtn* button, bool on);
    CAchievementUnitLayer* GetAchievementUnitLayer() const { return m_pUnitLayer; }

    ActivityUnitBtn* getGroupButton(int index) const;
    int getSelectedTag() const { return m_nSelectedTag; }

protected:
    CAchievementUnitLayer* m_pUnitLayer;
    cocos2d::CCNode* m_pPageHolder;
    cocos2d::extension::CCScrollView* m_pGroupList;
    CommonGrid* m_pGroupGrid;
    bool m_bBtnsBuilt;
    int m_nSelectedTag;
};

}  // namespace Tessarine
