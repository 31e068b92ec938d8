#pragma once
// The tower screen: a window of six floors around the next floor to fight,
// the highest floors (ever and today), today's buffs, and the attack,
// one-key, daily reset, rules and ranking buttons. It is a view over the lead
// hero's tower subject; the ranking is a popup child that asks the server
// for the list each time it is shown.

#include "base/KdxHelper.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "subject/QMTimePrisionSubject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonNode.h"

namespace cocos2d {
class CCNode;
}  // namespace cocos2d

namespace Tessarine {

class CRuleLayer;
class NetPacket_TimePrisionTopList;

// One floor of the window (common control "time_prision_unit").
class TimePrisionFloorUnit : public CommonNode {
public:
    static constexpr int kPictureTag = 100;
    static constexpr int kNumberTag = 101;
    static constexpr int kNameTag = 102;
    static constexpr int kFixedBuffTag = 103;
    static constexpr int kRandomBuffTag = 104;
    static constexpr int kCompleteTag = 105;
    static constexpr int kAwardTag = 106;
    static constexpr int kAwardIconTag = 107;
    static constexpr int kCurrentTag = 108;
    static constexpr const char* kTemplate = "time_prision_unit";
    // Layout image shown for a floor without a picture.
    static constexpr unsigned int kDefaultPictureImage = 20;
    static constexpr float kCurrentScale = 1.1f;
    static constexpr float kMoveSeconds = 0.8f;
    static constexpr float kWobbleDegrees = 15.0f;
    static constexpr float kWobbleSeconds = 0.3f;

    TimePrisionFloorUnit();
    ~TimePrisionFloorUnit() override;

    // Fills the unit for a floor of the table; nothing for a floor past it.
    // The slot (the unit's parent) is scaled when this is the current floor.
    void setData(unsigned int floor, bool animated);

    unsigned int getFloor() const { return m_unFloor; }
    // The floor's award item set, or null.
    const _GUID* getAwardGuid() const { return m_bHasAward ? &m_guidAward : nullptr; }

protected:
    unsigned int m_unFloor;
    _GUID m_guidAward;
    bool m_bHasAward;
};

// The ranking popup: 70 rows of rank, name, floor and reward.
class CTimePrisionTopListLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kScrollTag = 32001;
    static constexpr int kCountdownTag = 33100;
    static constexpr int kOwnValueTag = 33101;
    static constexpr int kGridTag = 33103;
    static constexpr int kRankTag = 100;
    static constexpr int kNameTag = 101;
    static constexpr int kFloorTag = 102;
    static constexpr int kRewardTag = 103;
    static constexpr unsigned int kRowCount = 70;
    static constexpr int kCountdownFormat = 2;
    static constexpr const char* kRowTemplate = "time_prision_list";
    static const char* const kLayoutPath;  // "ui/config/activity/ui_config_time_prision_toplist.xml"

    CTimePrisionTopListLayer();
    ~CTimePrisionTopListLayer() override;

    // Fills the grid with the 70 rows; a layout without its grid keeps none.
    bool initAfterCreate() override;
    // Shown: asks for the list (packet 361).
    void setVisible(bool visible) override;
    // The popup is a child of the tower screen, not on the UI stack: closing
    // hides it.
    void btnCloseCallback(cocos2d::CCObject* sender) override;
    void keyBackClicked() override;

    void updateList(const NetPacket_TimePrisionTopList& packet);
};

class CTimePrisionLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kHistoryTag = 33001;
    static constexpr int kTodayTag = 33002;
    static constexpr int kValueIconTag = 33003;
    static constexpr int kAttackTag = 33006;
    static constexpr int kResetTag = 33007;
    static constexpr int kBuffTag = 33010;
    static constexpr int kAnchorTag = 33019;
    static constexpr unsigned int kSlotCount = 6;
    static constexpr int kValueIconAmount = 100;
    static constexpr int kAttackActionTag = 10001;
    static constexpr float kAttackLockSeconds = 10.0f;
    static constexpr int kResetGold = 30;
    static constexpr unsigned int kOneKeyMinHighest = 10;
    static constexpr unsigned int kOneKeyFloors = 10;
    static constexpr unsigned int kOperationLog = 18;
    static const char* const kAffirmResetKey;  // "Affirm/timeprision/reset"
    static const char* const kLayoutPath;      // "ui/config/activity/ui_config_time_prision.xml"

    CTimePrisionLayer();
    ~CTimePrisionLayer() override;

    // Always succeeds; missing slots are skipped.
    bool initAfterCreate() override;
    // Shown: the popups hide and the attack button is enabled again.
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    void btnAttackCallBack(cocos2d::CCObject* sender);
    void btnRandomCallBack(cocos2d::CCObject* sender);
    void btnResetCallBack(cocos2d::CCObject* sender);
    void btnRuleCallBack(cocos2d::CCObject* sender);
    void btnTopListCallBack(cocos2d::CCObject* sender);
    // An award button of a floor unit.
    void onUnitClicked(cocos2d::CCObject* sender);
    // The answers of the two message boxes.
    void callbackRandom(unsigned int flags);
    void callbackReset(unsigned int flags);

    void updateFloors(bool animated);
    void updateBuff();
    void updateHistoryFloor();
    void updateTodayFloor();
    void OnTimePrisionChanged(TimePrisionEvent event, int value);
    // Forwards to the ranking while it is built and shown.
    void updateList(const NetPacket_TimePrisionTopList& packet);
    void OnBattleSceneExit();
    void EnableEnterBt();

    cocos2d::CCNode* getSlot(unsigned int slot) const;
    const cocos2d::CCPoint& getAnchor(unsigned int index) const { return m_tAnchors[index]; }
    CRuleLayer* getRuleLayer() const { return m_pRuleLayer; }
    CTimePrisionTopListLayer* getTopListLayer() const { return m_pTopListLayer; }

    // The floor shown as current (the next, or the last when all are done);
    // 0 with an empty table.
    static unsigned int CurrentFloor(const QMTimePrisionSubject& tower);
    // Today's buffs: attack, defence, then life on a line of its own after
    // both others; "无" for none.
    static kdx_singlebyte::XString BuffText(const QMTimePrisionSubject& tower);

protected:
    QMTimePrisionSubject* tower() const;
    void unsubscribe();

    CRuleLayer* m_pRuleLayer;
    CTimePrisionTopListLayer* m_pTopListLayer;
    cocos2d::CCNode* m_pSlots[kSlotCount];
    cocos2d::CCPoint m_tAnchors[kSlotCount + 1];
    stl::weak_ptr<QMTimePrisionSubject> m_wpTower;
};

}  // namespace Tessarine
