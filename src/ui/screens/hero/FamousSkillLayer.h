#pragma once
// The famous person's assist-skill page: the assist skills (kind 6) the hero
// has learned, the chosen one's details, and the two assist keys the battle
// screen offers; a click on a key puts the chosen skill there, a double click
// clears it. Hosted by the famous-person dialog's skill tab.

#include "base/shared_ptr.h"
#include "subject/QMSkillSubject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class CommonPageScroll;
class QMHeroUnit;
class SkillIconCtl;
class SkillKeyCtl;

class CFamousSkillLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;    // "ui/config/ui_config_famous_skill.xml"
    static const char* const kCellTemplate;  // "common_skill_unit"
    static constexpr int kGridTag = 1001;
    static constexpr int kDescTag = 1003;
    static constexpr int kDamageTag = 10012;
    static constexpr int kManaTag = 10014;
    static constexpr int kCDTag = 10015;
    static constexpr int kFirstKeyTag = 1005;    // 1005, 1006: assist slots 0, 1
    static constexpr int kFirstLabelTag = 1007;  // 1007, 1008: their skill names
    static constexpr int kKeyCount = 2;
    static constexpr unsigned int kAllKeys = static_cast<unsigned int>(-1);

    CFamousSkillLayer();
    ~CFamousSkillLayer() override;
    static CFamousSkillLayer* create();

    bool initAfterCreate() override;
    // Showing closes the guide overlay and rebinds the keys first.
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // A null hero is ignored; subscriptions are not repeated.
    void SetMaster(stl::shared_ptr<QMHeroUnit> hero);
    void updateSkillGrid();
    // kAllKeys both keys, 0 or 1 that one; other values nothing.
    void updateKey(unsigned int slot);
    void updateChooseFrame();
    void OnclickSkillCtrl(SkillIconCtl* cell, unsigned int touch);
    void OnSkillChanged(SkillEventClassify event, SkillClassify kind, unsigned int skillId, int value);

    void onSkillKeyClicked(cocos2d::CCNode* key);
    void onSkillKeyDoubleClicked(cocos2d::CCNode* key);

    const stl::shared_ptr<QMHeroUnit>& getMaster() const { return m_spMaster; }
    CommonPageScroll* getGrid() const { return m_pGrid; }
    unsigned int getChoosedSkillId() const { return m_nChoosedSkillId; }
    SkillKeyCtl* getKey(int index) const { return index >= 0 && index < kKeyCount ? m_pKeys[index] : nullptr; }
    // Grid cell at index, or null (also for a cell of another kind).
    SkillIconCtl* getCell(unsigned int index) const;

protected:
    // The player's own hero is shown: only then do keys and guides act.
    bool isOwnPage() const;
    QMSkillSubject* skills() const;
    // The details labels of the chosen skill (empty without one).
    void updateDetails();

    stl::shared_ptr<QMHeroUnit> m_spMaster;
    CommonPageScroll* m_pGrid;
    unsigned int m_nChoosedSkillId;
    SkillKeyCtl* m_pKeys[kKeyCount];
    // The subject OnSkillChanged is subscribed to.
    stl::weak_ptr<QMSkillSubject> m_wpSubscribed;
};

}  // namespace Tessarine
