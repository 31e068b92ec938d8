#pragma once
// One famous person in detail: head, name, quality, relation and its four
// stages, the stat bonus, the assist skills and goods the person teaches,
// how the person is found, the visit countdown, and the gift dialog behind
// the gift button. Reads the player's own famous persons.

#include <cstdint>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "subject/QMSkillSubject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "unit/QMHeroUnit.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class CFamousAdvancedRelationLayer;
class CFamousPersonSubject;
class CFamousVisitLayer;
class CMenuTTFLabel;
class CProgressTimer;
class FamousAttribute;
class QMFamousUnit;
class SkillAttribute;
class SkillDescCtl;
class TimeCountCtl;

class FamousInfoLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;      // "ui/config/ui_config_famous_info_layer.xml"
    static const char* const kGiftLayoutPath;  // "ui/config/ui_config_advancedfamous_layer.xml"
    static const char* const kSkillDescPath;   // "ui/config/ui_config_itemdesc.xml"
    static constexpr int kPanelTag = 994;
    static constexpr int kBarTag = 9;
    static constexpr int kGiftButtonTag = 2;
    static constexpr int kCountdownTag = 1013;
    static constexpr int kShownNodeTag = 1223;
    static constexpr int kFirstSlotTag = 1204;  // 1204..1207
    static constexpr int kSlotCount = 4;
    static constexpr int kSlotIconTag = 3;
    static constexpr int kSlotNameTag = 1208;
    static constexpr int kFirstBonusRowTag = 10003;  // 10003..10006
    static constexpr int kBonusRowCount = 4;
    static constexpr int kFirstBonusLabelTag = 11001;
    static constexpr int kVisitButtonTag = 1119;
    static constexpr int kWayLabelTag = 1118;
    // The effect image of a taught entry (the UI data's image list).
    static constexpr int kGoodsEffectImage = 21;
    // Guide steps.
    static constexpr int kGuideShowStep = 401;
    static constexpr int kGuideSkillStep = 403;

    FamousInfoLayer();
    ~FamousInfoLayer() override;
    static FamousInfoLayer* create();

    // Fails without the player's own hero or the person panel.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    // Called once when the dialog is next hidden.
    virtual void setListener(cocos2d::CCObject* target, void (cocos2d::CCObject::*member)());

    // The person shown.
    void setFamousGuid(const _GUID& guid) { m_Guid = guid; }
    const _GUID& getFamousGuid() const { return m_Guid; }
    void SetVisitLayer(CFamousVisitLayer* visit) { m_pVisitLayer = visit; }

    void UpdateRelation();
    void SetEffect();
    void VisitEvent(bool started);
    void UpdateVisitTime(unsigned int id, unsigned int seconds);
    void SetAnimate(const _GUID& person, const _GUID& animation);
    void AnimateCallBack();
    // -1: every part.
    void updateDatas(int part);
    void updateData(int part);
    void updateDataHeadbg();
    void InitFamousIcon();
    bool InitSkillIcon();
    void UpdateSkillLock();
    void UpdateFamousBD();
    void CleanFamousBD();
    void GetGoodsEffect();
    void EffectCallBack();
    void ItemClick(int event, int tag);
    void VisitTimeEnd();
    void OnSkillChanged(SkillEventClassify event, SkillClassify kind, unsigned int skillId, int value);

    void btnGo(cocos2d::CCObject* sender);
    void btnVisit(cocos2d::CCObject* sender);
    void btnskillicon0(cocos2d::CCObject* sender);
    void btnGiveGoods(cocos2d::CCObject* sender);

    CFamousAdvancedRelationLayer* getGiftLayer() const { return m_pGiftLayer; }
    SkillDescCtl* getSkillDesc() const { return m_pSkillDesc; }
    CProgressTimer* getRelationBar() const { return m_pProgress; }
    CMenuTTFLabel* getGiftButton() const { return m_pGiftButton; }
    unsigned int getGiftPresses() const { return m_nGiftPresses; }
    const SkillAttribute* getLearnedSkill() const { return m_pLearnedSkill; }

protected:
    // The acquainted person, else the one not yet acquainted; null for none.
    const QMFamousUnit* person() const;
    CFamousPersonSubject* subject() const;
    const FamousAttribute* record() const;
    // Shows the current person from scratch (the show and switch sequence).
    void refreshAll();

    _GUID m_Guid;
    stl::shared_ptr<QMHeroUnit> m_pHero;
    cocos2d::CCNode* m_pPanel;
    CProgressTimer* m_pProgress;
    CMenuTTFLabel* m_pGiftButton;
    CFamousAdvancedRelationLayer* m_pGiftLayer;
    SkillDescCtl* m_pSkillDesc;
    CFamousVisitLayer* m_pVisitLayer;
    TimeCountCtl* m_pCountdown;
    unsigned int m_nGiftPresses;
    cocos2d::CCObject* m_pListenerTarget;
    void (cocos2d::CCObject::*m_pListener)();
    const SkillAttribute* m_pLearnedSkill;
    bool m_bTeaching;
    kdx_singlebyte::XString m_HeadBg[6];
    kdx_singlebyte::XString m_BarImages[6];
    // The skill subject OnSkillChanged is subscribed to.
    stl::weak_ptr<QMSkillSubject> m_wpSkills;
};

}  // namespace Tessarine
