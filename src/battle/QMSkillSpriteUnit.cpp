#include "battle/QMSkillSpriteUnit.h"

#include "battle/QMSkillUnit.h"
#include "map/ActionShape.h"
#include "unit/QMBattleUnit.h"

namespace Tessarine {

// Compiling placeholders; the flight models land next.

stl::shared_ptr<QMSkillSpriteUnit> QMSkillSpriteUnit::create(const stl::shared_ptr<QMSkillUnit>&) {
    return stl::shared_ptr<QMSkillSpriteUnit>();
}

QMSkillSpriteUnit::QMSkillSpriteUnit()
    : m_bFaceLeft(false),
      m_pSegment(nullptr),
      m_fInterval(0),
      m_fElapsed(0),
      m_fFlightTime(0),
      m_fIntervalTimer(0),
      m_fPauseTimer(-1.0f),
      m_nRadius(0),
      m_bRidesOwner(false),
      m_nDistance(0),
      m_nStayedCell(-1),
      m_nCellX(0),
      m_nCellY(0),
      m_bEffectValid(false),
      m_bDead(false),
      m_fOverTimer(2.0f) {}

QMSkillSpriteUnit::~QMSkillSpriteUnit() {}

bool QMSkillSpriteUnit::DoSkillEffect(const stl::shared_ptr<BattleUnitsManager>&) {
    m_bEffectValid = false;
    return true;
}
void QMSkillSpriteUnit::update(float) {}
void QMSkillSpriteUnit::AfterMove() {}
void QMSkillSpriteUnit::SetAttackPhase(float seconds) { m_fPauseTimer = seconds; }
bool QMSkillSpriteUnit::init(const stl::shared_ptr<QMSkillUnit>&) { return false; }
const SkillAttribute* QMSkillSpriteUnit::get_Att() const {
    stl::shared_ptr<QMSkillUnit> skill = m_wpSkill.lock();
    return skill ? skill->GetSkillAttribute() : nullptr;
}
int QMSkillSpriteUnit::GetStayedCell() const { return -1; }
void QMSkillSpriteUnit::SetDead() {
    m_bDead = true;
    m_fOverTimer = 0;
}
void QMSkillSpriteUnit::SetHitDead() { SetDead(); }
void QMSkillSpriteUnit::OnHit() {}
bool QMSkillSpriteUnit::TestInSpriteAttackRange(const stl::shared_ptr<QMBattleUnit>&, const TPoint<long>&) const {
    return false;
}

}  // namespace Tessarine
