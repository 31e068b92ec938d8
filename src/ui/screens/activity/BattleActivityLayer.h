#pragma once
// The entry screen of a daily battle activity: up to three difficulties with
// their requirement, costs and entries left today; entering asks the server
// to start the chosen battle. Which activity it shows is set from outside
// (the activity's NPC or the activity lists) before it is opened.

#include <cstdint>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace cocos2d {
class CCNode;
}  // namespace cocos2d

namespace Tessarine {

class BattleActivityAttribute;
class BattleActivityUnit;
class QMHeroUnit;

class CBattleActivityLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kFirstPanelTag = 1000;
    static constexpr unsigned int kPanelCount = 3;
    // Parts of a panel.
    static constexpr int kPanelNeedTag = 1;
    static constexpr int kPanelIconTag = 2;
    static constexpr int kPanelPicture0Tag = 3;
    static constexpr int kPanelPicture1Tag = 4;
    static constexpr int kPanelChooseTag = 5;
    static constexpr int kPanelMarkTag = 6;
    static constexpr int kPanelMultipleTag = 7;
    static constexpr int kPanelDescTag = 8;
    static constexpr int kPanelCountTag = 9;
    static constexpr int kGoldTag = 1005;
    static constexpr int kCopperTag = 1006;
    static constexpr int kStaminaTag = 1007;
    static constexpr int kEnterTag = 1008;
    static constexpr int kActivityCountTag = 1009;
    static constexpr int kDoubleTextTag = 1010;
    static constexpr int kDoubleText1Tag = 1030;
    static constexpr int kDoubleText2Tag = 1031;
    static constexpr int kDoubleCheckTag = 1021;
    static constexpr int kDescTag = 1108;
    static constexpr int kEnterActionTag = 10001;
    static constexpr float kEnterLockSeconds = 10.0f;
    static constexpr unsigned short kEnterPacket = 364;
    static constexpr unsigned int kEnterLog = 20;
    // Descriptions are cut to this many bytes.
    static constexpr size_t kDescLimit = 999;
    // The practice room's activity; its check box is read the other way round.
    static const char* const kPracticeRoomGuid;
    static const char* const kSpiritIslandGuid;
    static const char* const kProfileRoot;  // "battleactivity"
    static const char* const kLayoutPath;

    CBattleActivityLayer();
    ~CBattleActivityLayer() override;
    static CBattleActivityLayer* create();

    // Fails without a lead hero.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void SetBattleActivityID(const _GUID& activity, unsigned int index);
    void UpdateChoose();
    void UpdateConsume();
    void UpdateUI();
    void EnableEnterBt();
    void OnBattleSceneExit();

    void btnSelect(cocos2d::CCObject* sender);
    void btnOpen(cocos2d::CCObject* sender);
    void btnEnterBattle(cocos2d::CCObject* sender);

    // The VIP kind of an activity name (3, 4, 5, or 17 for the others) and
    // the lowest VIP level whose capability of that kind is set (0: none).
    static unsigned int GetNeedVIPLevelByName(const kdx_singlebyte::XString& name, int& kind);
    // The text the description label shows: every written-out "\r\n" turned
    // into a line break, cut to kDescLimit bytes.
    static kdx_singlebyte::XString DescriptionText(const kdx_singlebyte::XString& desc);
    // The value entering wrote for an activity name ("" when none); names
    // that cannot be an attribute of the profile are kept for this run only.
    static kdx_singlebyte::XString RememberedChoice(const kdx_singlebyte::XString& name);
    static void ForgetSessionChoices();

    const _GUID& getActivityGuid() const { return m_activityGuid; }
    unsigned int getActivityIndex() const { return m_nActivityIndex; }
    unsigned int getChosenIndex() const { return m_nChosen; }

protected:
    const BattleActivityAttribute* Activity() const;
    const BattleActivityUnit* UnitAt(unsigned int index) const;
    void FillPanel(unsigned int index, const BattleActivityUnit* unit, int vipKind, unsigned int vipLevel);
    void onEnterUnlocked(cocos2d::CCNode* button);

    _GUID m_activityGuid;
    unsigned int m_nActivityIndex;
    stl::shared_ptr<QMHeroUnit> m_pHero;
    // Nothing sets it: costs are taken once and the doubled texts stay hidden.
    bool m_bDouble;
    unsigned int m_nChosen;
};

}  // namespace Tessarine
