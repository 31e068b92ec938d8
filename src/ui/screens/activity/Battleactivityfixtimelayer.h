#pragma once
// The entry screen of the battle activity held at fixed times: two
// difficulties with their requirement, costs and prize, and an enter button.
// The NPC that offers it names its activity record (by counterpart id) and
// opens it only when the hero may enter.

#include <cstdint>

#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace cocos2d {
class CCNode;
}  // namespace cocos2d

namespace Tessarine {

class BattleActivityAttribute;
class BattleActivityUnit;
class CounterpartData;
class QMHeroUnit;

class CBattleactivityfixtimelayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kFirstPanelTag = 1001;
    static constexpr unsigned int kPanelCount = 2;
    // Parts of a panel.
    static constexpr int kPanelNameTag = 1;
    static constexpr int kPanelIconTag = 2;
    static constexpr int kPanelPictureTag = 3;
    static constexpr int kPanelItemTag = 4;
    // The prize item's icon in its slot (the slot's frame stays).
    static constexpr int kItemImageTag = -4;
    static constexpr int kPanelChooseTag = 5;
    static constexpr int kPanelMarkTag = 6;
    static constexpr int kPanelDescTag = 8;
    static constexpr int kStaminaTag = 1005;
    static constexpr int kGoldTag = 1006;
    static constexpr int kEnterTag = 1008;
    static constexpr int kFirstRuleTag = 1015;
    static constexpr int kRuleTextTag = 1;
    static constexpr int kDescTag = 1108;
    static constexpr int kEnterActionTag = 10001;
    static constexpr float kEnterLockSeconds = 10.0f;
    static constexpr unsigned short kEnterPacket = 365;
    static constexpr unsigned int kEnterLog = 21;
    static const char* const kLayoutPath;

    CBattleactivityfixtimelayer();
    ~CBattleactivityfixtimelayer() override;
    static CBattleactivityfixtimelayer* create();

    // Fails without a lead hero.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // The counterpart record the NPC names.
    void SetCounterpartID(unsigned int id) { m_nCounterpartID = id; }
    unsigned int getCounterpartID() const { return m_nCounterpartID; }
    unsigned int getActivityID() const { return m_nActivityID; }
    unsigned int getChosenIndex() const { return m_nChosen; }

    // Whether the hero may open the screen: records present and the chosen
    // difficulty's level reached (a toast says when it is not).
    bool IsEnterInterface();
    void UpdateConsume();
    void UpdateChoose();

    void btnSelect(cocos2d::CCObject* sender);
    void btnEnterBattle(cocos2d::CCObject* sender);

protected:
    const CounterpartData* Counterpart() const;
    const BattleActivityAttribute* ActivityOfCounterpart() const;
    static const BattleActivityUnit* UnitOf(const BattleActivityAttribute* activity, unsigned int index);
    void TakeActivityID();
    void EnableEnterBt();
    void onEnterUnlocked(cocos2d::CCNode* button);

    unsigned int m_nCounterpartID;
    unsigned int m_nActivityID;
    stl::shared_ptr<QMHeroUnit> m_pHero;
    unsigned int m_nChosen;
};

}  // namespace Tessarine
