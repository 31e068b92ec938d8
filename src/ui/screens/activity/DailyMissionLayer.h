#pragma once
// The daily mission screen: a row per mission type with the share of its
// four goals reached, the chosen type's goals (progress and a button leading
// to where each is done), its reward and the claim button. The counters and
// the claimed set are the lead hero's "MissionDaily" subject's; each showing
// asks the server for the counters again.

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class CommonPageScroll;
class QMMissionDailySubject;
class MissionDailyAttribute;

class DailyMissionLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kTypeListTag = 101;
    static constexpr int kGoalListTag = 102;
    static constexpr int kClaimButtonTag = 103;
    static constexpr int kRewardTag = 104;
    static constexpr int kPercentTag = 105;
    static constexpr int kReadyMarkTag = 106;
    static constexpr int kClaimedMarkTag = 107;
    static constexpr int kUnfinishedMarkTag = 108;
    static constexpr int kGoalCount = 4;
    static constexpr int kToastMode = 3;
    static constexpr const char* kTypeTemplate = "common_label_mission";
    static constexpr const char* kGoalTemplate = "common_label_missiontype";
    // The layout elements of the two row kinds.
    static constexpr const char* kTypeLoaderType = "daily_mission_type_lable";
    static constexpr const char* kGoalLoaderType = "daily_mission_goto_lable";

    // A type row: the type's name and share of goals reached on button 3.
    class DailyMissionTypeLable : public CommonLayer {
    public:
        static constexpr int kTextTag = 3;

        DailyMissionTypeLable();
        ~DailyMissionTypeLable() override;

        // The tag is the type id; the node's own tag stays as it is.
        void setTag(int tag) override { typeId = tag; }
        cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

        void setLableData(kdx_singlebyte::XString& text);
        // Rebuilds the screen's goal list from this type and makes it the
        // selected type.
        void UpdataGotoLable();
        void TypeCallback(cocos2d::CCObject* sender);

        int typeId;
    };

    // A goal row: its text (1), progress (2) and go-to button (3).
    class DailyMissionGotoLable : public CommonLayer {
    public:
        static constexpr int kTextTag = 1;
        static constexpr int kProgressTag = 2;
        static constexpr int kButtonTag = 3;

        DailyMissionGotoLable();
        ~DailyMissionGotoLable() override;

        cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

        void setLableData(kdx_singlebyte::XString& text, kdx_singlebyte::XString& progress);
        // A reached goal: the button reads "完成" and is disabled.
        void setButton(bool unused);
        // Leads to where the goal's action is done.
        void GotoCallback(cocos2d::CCObject* sender);

        int typeId;
        int actionType;
    };

    DailyMissionLayer();
    ~DailyMissionLayer() override;
    static DailyMissionLayer* create();
    // The two row elements join the layout manager (once).
    static void registerLoaders();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // The subject's event: 0 counters changed, 1 claimed set changed.
    void Refresh(QMMissionDailySubject* subject, int kind);
    void UpdataTypeLable();
    void rewardCallback(cocos2d::CCObject* sender);

    CommonPageScroll* getTypeList() const { return m_pTypeList; }
    CommonPageScroll* getGoalList() const { return m_pGoalList; }
    int getSelectedTypeId() const { return m_nSelectedTypeId; }
    DailyMissionTypeLable* getSelectedRow() const { return m_pSelectedRow; }
    DailyMissionTypeLable* getTypeRow(unsigned int index) const;
    DailyMissionGotoLable* getGoalRow(unsigned int index) const;

protected:
    friend class DailyMissionTypeLable;
    // The goal list and labels for one type (the type row's refresh).
    void showGoals(DailyMissionTypeLable* row);
    void subscribe(bool on);

    CommonPageScroll* m_pTypeList;
    CommonPageScroll* m_pGoalList;
    int m_nSelectedTypeId;
    bool m_bFirstRow;
    DailyMissionTypeLable* m_pSelectedRow;
    // The subject Refresh listens to while the screen is shown.
    stl::shared_ptr<QMMissionDailySubject> m_spSubject;
};

// The reward text of an award kind with its amount; empty for a kind out
// of 0..5.
kdx_singlebyte::XString DailyMissionRewardText(int awardKind, int amount);
// How many of a type's goals have their counter at or above the target.
int DailyMissionGoalsReached(const MissionDailyAttribute& type, const QMMissionDailySubject& subject);

}  // namespace Tessarine
