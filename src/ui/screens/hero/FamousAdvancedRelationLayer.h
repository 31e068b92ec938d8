#pragma once
// The gift dialog of a famous person: the gifts the person's record lists,
// each an item from the bag (or bought with gold when none is held) or a
// gold-only gift; asks once per person before spending gold, and flies the
// relation gain to the details dialog's bar when a gift was accepted.

#include <cstdint>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "unit/QMHeroUnit.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class CFamousPersonSubject;
class FamousAttribute;

class CFamousAdvancedRelationLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;     // "ui/config/ui_config_advancedfamous_layer.xml"
    static const char* const kGainTemplate;   // "value_iconsmall"
    static const char* const kGoldAskKey;     // "Affirm/Cfamous/AddAdvancedoneRelation/flg%d"
    static constexpr int kFirstGiftTag = 1110;  // 1110..1114
    static constexpr int kGiftRows = 4;         // rows with values and a button
    static constexpr int kGiftIcons = 5;        // icons shown
    static constexpr int kIconTag = 2;
    static constexpr int kCountTag = 3;
    static constexpr int kGoldTag = 5;
    static constexpr int kRelationTag = 7;
    static constexpr int kButtonLayoutTag = 10;
    static constexpr int kFirstButtonTag = 11100;  // + 10 k
    static constexpr int kHeadTag = 1101;
    static constexpr int kSkillDescTag = 1108;
    static constexpr int kLikeTag = 1115;
    static constexpr int kPanelTag = 1116;
    static constexpr int kRestTag = 1117;
    static constexpr float kSlideDistance = 1000.0f;
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kFlySeconds = 1.0f;
    // The gain starts in the space of this ancestor of the relation value.
    static constexpr int kStartAncestor = 6;
    // Guide steps.
    static constexpr int kGuideGiftStep = 402;
    static constexpr int kGuideGainStep = 51;

    CFamousAdvancedRelationLayer();
    ~CFamousAdvancedRelationLayer() override;
    static CFamousAdvancedRelationLayer* create();

    bool initAfterCreate() override;
    // Hiding slides the panel out first.
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void SetFamousGuid(const _GUID& person, const _GUID& skill);
    void updateRelation();
    // target in world coordinates.
    void SetEffect(cocos2d::CCPoint* target);
    void InitGoodsIcon();
    void UpdateSkillDes();
    void UpdateFamousIcon();
    void UpdateAllIcon();
    void UpdateIconNum(unsigned int k);
    void SetBtnForGoods(unsigned int buttons);
    void OutEnd();
    void End();
    void actionMainBtnActionEnd();

    void btnGiveGold(cocos2d::CCObject* sender);
    void OnBtnCallBack(cocos2d::CCObject* sender);

    unsigned int getChosenIndex() const { return m_nIndex; }
    void setChosenIndex(unsigned int index) { m_nIndex = index; }
    const _GUID& getFamousGuid() const { return m_Guid; }
    const _GUID& getSkillGuid() const { return m_SkillGuid; }
    // The ask-before-gold key of a person record id.
    static kdx_singlebyte::XString GoldAskKey(unsigned int recordId);

protected:
    CFamousPersonSubject* subject() const;
    const FamousAttribute* record() const;
    // Gives the chosen gift: at once, or after the gold question.
    void giveChosen();

    stl::shared_ptr<QMHeroUnit> m_pHero;
    unsigned int m_nIndex;
    _GUID m_Guid;
    _GUID m_SkillGuid;
};

}  // namespace Tessarine
