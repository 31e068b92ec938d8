#pragma once
// The three pages of the skill screen, one per tab: the five shortcut keys of
// the battle screen (key 0 the normal attack), the five passive slots, and the
// button that makes the chosen skill the XP skill. A page works on the skill
// chosen in the screen's grid; every change goes through the skill subject,
// whose answer makes the screen refresh the page.

#include "base/shared_ptr.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class QMHeroUnit;
class SkillKeyCtl;

class ActiveSkillsLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kFirstKeyTag = 11000;  // 11000..11004: shortcut keys 0..4
    static constexpr int kKeyCount = 5;

    ActiveSkillsLayer();
    ~ActiveSkillsLayer() override;
    static ActiveSkillsLayer* create();

    // Finds the keys (a missing one is logged and left null); always true.
    bool initAfterCreate() override;
    // The plain layer show and hide.
    void setVisible(bool visible) override;

    void updateSkillShortcutKey(stl::shared_ptr<QMHeroUnit> hero);
    void setChoosedSkillId(unsigned int id);
    // Plays the set effect on every key that holds the skill.
    void updateeffectsetkey(unsigned int skillId);
    void btnUpgradeSkillCallBack(cocos2d::CCObject* sender);

    void onSkillKeyClicked(cocos2d::CCNode* key);
    void onSkillKeyDoubleClicked(cocos2d::CCNode* key);

    unsigned int getChoosedSkillId() const { return m_nChoosedSkillId; }
    SkillKeyCtl* getKey(int index) const { return index >= 0 && index < kKeyCount ? m_pKeys[index] : nullptr; }
    bool isEditable() const { return m_bEditable; }

protected:
    unsigned int m_nChoosedSkillId;
    SkillKeyCtl* m_pKeys[kKeyCount];
    bool m_bEditable;
};

class PassiveSkillsLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kFirstSlotTag = 11001;  // 11001..11005: passive slots 0..4
    static constexpr int kSlotCount = 5;
    static constexpr unsigned int kAllSlots = static_cast<unsigned int>(-1);

    PassiveSkillsLayer();
    ~PassiveSkillsLayer() override;
    static PassiveSkillsLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;

    // A null hero is ignored.
    void SetMaster(stl::shared_ptr<QMHeroUnit> hero);
    // kAllSlots binds the five slots, 0..4 that one; other values nothing.
    void updateKey(unsigned int slot);
    void setChoosedSkillId(unsigned int id);

    void onSkillKeyClicked(cocos2d::CCNode* slot);
    void onSkillKeyDoubleClicked(cocos2d::CCNode* slot);

    unsigned int getChoosedSkillId() const { return m_nChoosedSkillId; }
    const stl::shared_ptr<QMHeroUnit>& getMaster() const { return m_spMaster; }
    SkillKeyCtl* getSlot(int index) const { return index >= 0 && index < kSlotCount ? m_pSlots[index] : nullptr; }

protected:
    unsigned int m_nChoosedSkillId;
    stl::shared_ptr<QMHeroUnit> m_spMaster;
    SkillKeyCtl* m_pSlots[kSlotCount];
};

class XPSkillsLayer : public CommonFullScreenFuncLayer {
public:
    XPSkillsLayer();
    ~XPSkillsLayer() override;
    static XPSkillsLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    // "btnSetXP", then the base's names.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void setChoosedSkillId(unsigned int id);
    void btnSetXPCallBack(cocos2d::CCObject* sender);

    unsigned int getChoosedSkillId() const { return m_nChoosedSkillId; }

protected:
    unsigned int m_nChoosedSkillId;
};

}  // namespace Tessarine
