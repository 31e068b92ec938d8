/*
 * Fills two labels on the time-prison banner: the bonus text, read once from the lead hero's
 * time-prison subject when the layer is created, and the floor title, written on each SetFloor
 * call. Nothing here follows later changes to the bonuses. A label that can't be found is skipped.
 */
#include "ui/screens/battle/CBattleTimePrisionLayer.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "battle/BattleData.h"
#include "cocos2d/CCNode.h"
#include "subject/QMTimePrisionSubject.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/NodeUtil.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace battletimeprision_detail {

const char* const c_BonusFormat = "%s：+%d%%";
const char* const c_NoBonus = "无";
const char* const c_FloorFormat = "光阴狱 第 %u 层";

// One "title：+n%" part, empty for no bonus.
kdx_singlebyte::XString BonusPart(BattleDataClassify kind, int tenths) {
    kdx_singlebyte::XString part;
    // The test comes before the division: 0 gives no part at all, while 5 divides down to 0 and
    // still yields a part reading +0%. 125 gives +12%.
    if (tenths == 0) return part;
    part.Format(__language_translate_format_utf8(c_BonusFormat), BattleDataTitle(kind, true, true).c_str(),
                tenths / 10);
    return part;
}

CTTFLabel* Label(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(root, tag));
}

}  // namespace battletimeprision_detail

const char* const CBattleTimePrisionLayer::kLayoutPath = "ui/config/battle/ui_config_battle_time_prision_layer.xml";

CBattleTimePrisionLayer::CBattleTimePrisionLayer() : m_nFloor(0) {}

kdx_singlebyte::XString CBattleTimePrisionLayer::BonusText(int attack, int defence, int life) {
    using namespace battletimeprision_detail;
    const kdx_singlebyte::XString attackPart = BonusPart(BDC_PhysicDamage, attack);
    const kdx_singlebyte::XString defencePart = BonusPart(BDC_PhysicDefence, defence);
    const kdx_singlebyte::XString lifePart = BonusPart(BDC_MaxLife, life);
    kdx_singlebyte::XString text = attackPart;
    text += defencePart;
    // 50, 30 and 120 give +5% and +3% on one line and +12% on the next; with defence at 0, attack
    // and life share a single line.
    if (!lifePart.IsEmpty() && !attackPart.IsEmpty() && !defencePart.IsEmpty()) text += "\n";
    text += lifePart;
    if (text.IsEmpty()) text = __language_translate_utf8(c_NoBonus);
    return text;
}

bool CBattleTimePrisionLayer::initAfterCreate() {
    using namespace battletimeprision_detail;
    AppDelegate* app = sharedAppDelegate();
    stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    // Returning true without a hero or subject still lets creation succeed, with the bonus label
    // left as the layout made it.
    if (!hero || !hero->timePrisionSubject) return true;
    CTTFLabel* label = Label(this, kTagBonusText);
    if (!label) return true;
    const QMTimePrisionSubject& tower = *hero->timePrisionSubject;
    label->setString(BonusText(tower.GetBuffValue(BDC_PhysicDamage), tower.GetBuffValue(BDC_PhysicDefence),
                               tower.GetBuffValue(BDC_MaxLife))
                         .c_str());
    return true;
}

void CBattleTimePrisionLayer::SetFloor(unsigned int floor) {
    using namespace battletimeprision_detail;
    // Stored before the label lookup, so getFloor is right even when the layout has no title.
    m_nFloor = floor;
    CTTFLabel* label = Label(this, kTagFloorTitle);
    if (!label) return;
    kdx_singlebyte::XString title;
    title.Format(__language_translate_format_utf8(c_FloorFormat), floor);
    label->setString(title.c_str());
}

}  // namespace Tessarine
