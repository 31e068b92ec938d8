// Casting, hits, damage and death.
#include "battle/BattleManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/AsynchDelegate.h"
#include "base/RandomSource.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/BattleData.h"
#include "battle/BattleUnitsManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/QMSkillSpriteUnit.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "battle/SkillEffector.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/ShapeFunction.h"
#include "map/UnitDeadAction.h"
#include "map/UnitMoveInBattle.h"
#include "net/packets/CombatPackets.h"
#include "tables/AttributeContent.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace battlemanagercombat_detail {

const unsigned short kSkillAttackPacketId = 276;
// A follower takes the nearest enemy within this squared distance.
const long long kFollowBound = 9999999;
// How long a dying figure shows its hit and flies off, and the pause after.
const int kDeadHitMs = 500;
// The same half second as kDeadHitMs, but in seconds for the cocos2d action. Change the two
// together, or the hit pose and the flight no longer end at the same moment.
const float kDeadFlySeconds = 0.5f;
const float kDeadPauseSeconds = 0.1f;
const char* const kDeadEffectKey = "BattleEffect/Dead";
// Skill kinds with their own damage rules.
const int kClassifyFixedInWorldBoss = 3;
// In CountDamage this kind replaces the computed figure in every battle, while kind 3 is fixed
// only against the world boss and otherwise follows the normal formula.
const int kClassifyFixed = 6;

// Damage is worked out in 64 bits and cut to int only here, so a sum of 3000000000 becomes
// 2147483647 instead of wrapping to a negative number.
int Saturated(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// The builtin returns true on overflow. A product with a zero operand cannot overflow, so the
// signs of the operands are enough to pick the end to stop at.
long long SaturatedMul(long long a, long long b) {
    long long out = 0;
    if (!__builtin_mul_overflow(a, b, &out)) return out;
    return ((a < 0) != (b < 0)) ? LLONG_MIN : LLONG_MAX;
}

// Truncates toward zero; out-of-range values stop at the ends, NaN is 0.
long long Truncated(float v) {
    if (std::isnan(v)) return 0;
    // Casting an out-of-range float to an integer is undefined in C++. The bound lies a little
    // under 2^63 (about 9.223e18), so whatever passes both tests fits the final cast.
    if (v >= 9.2e18f) return LLONG_MAX;
    if (v <= -9.2e18f) return LLONG_MIN;
    return static_cast<long long>(v);
}

void Toast(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

// The three numbers of the arena list's first entry; a missing entry reads
// as zeros.
void HitListNumbers(float& k0, float& k1, float& k2) {
    const std::vector<JJCHeatRate>& list = theAtt.jjcHeatRates;
    if (list.empty()) {
        cocos2d::CCLog("BattleManager::CountDamage: \"JJCHitList\" is empty, its numbers read as 0");
        // With zeros the share of the attack that survives defence vanishes: outside the arena
        // only attack minus defence counts, and in the arena the formula gives 0, which
        // CountDamage then raises to its minimum of 1.
        k0 = k1 = k2 = 0.0f;
        return;
    }
    k0 = list.front().value1;
    k1 = list.front().value2;
    k2 = list.front().value3;
}

// The opposing party as it stands now: hits may change the field.
std::vector<stl::shared_ptr<QMBattleUnit>> EnemiesOf(const BattleUnitsManager& battle, int party) {
    // The copy holds shared pointers, so a unit removed from the field by a hit stays alive until
    // the caller's loop ends, and a change to the map cannot break the walk.
    std::vector<stl::shared_ptr<QMBattleUnit>> out;
    for (const auto& entry : battle.getEnemyBattleRoleMap(party))
        if (entry.second) out.push_back(entry.second);
    return out;
}

int RandomDraw() { return KDX::RandomSource::Next(); }

// The deferred end of a death action: the unit held weakly, and its
// controller called only while the unit still holds it.
class DeadActionDone : public KDX::AsynchInvoke {
public:
    DeadActionDone(const stl::weak_ptr<QMUnit>& unit, const BattleManager* controller)
        : m_wpUnit(unit), m_pController(controller) {}
    void Invoke() override {
        // The stored controller pointer is only compared, not dereferenced, so it may outlive its
        // object. The call goes through the unit's own controller, and a unit that is gone or has
        // been given another controller is left alone.
        const stl::shared_ptr<QMBattleUnit> unit = stl::dynamic_pointer_cast<QMBattleUnit>(m_wpUnit.lock());
        if (unit && unit->controller && unit->controller.get() == m_pController)
            unit->controller->OnDeadActionComplete(true);
    }

private:
    stl::weak_ptr<QMUnit> m_wpUnit;
    const BattleManager* m_pController;
};

}  // namespace battlemanagercombat_detail

// ---- attack reports ----

int BattleManager::ShowCodeOf(const QMBattleUnit& owner, bool faceLeft) {
    // Bit 0 is the facing and bits 1 to 4 carry a hero's profession: profession 3 facing left
    // gives 1 + 6 = 7. The mask keeps a larger profession from spilling into higher bits. Units
    // that are not heroes give just 0 or 1.
    int code = faceLeft ? 1 : 0;
    if (owner.kind == QMUC_Hero) {
        const QMHeroUnit& hero = static_cast<const QMHeroUnit&>(owner);
        code += (static_cast<int>(hero.profession) * 2) & 0x1E;
    }
    return code;
}

// Fills in everything but the targets, which RecordTarget appends one by one. The origin is passed
// in because a direct attack starts at the owner's cell and a sprite's hit at the sprite's cell,
// while the caster fields hold the owner's cell in both cases.
NetPacket_SkillAttack BattleManager::MakeAttackReport(unsigned source, const BattleUnitsManager& battle,
                                                     const QMBattleUnit& owner, const SkillAttribute& skill,
                                                     long originX, long originY) {
    NetPacket_SkillAttack report(battlemanagercombat_detail::kSkillAttackPacketId);
    report.source = source;
    report.battleInstanceId = battle.get_InstanceId();
    report.casterBattleId = owner.battleId;
    report.originX = static_cast<unsigned>(originX);
    report.originY = static_cast<unsigned>(originY);
    report.skillId = skill.ID;
    report.casterX = static_cast<unsigned>(owner.cell.x);
    report.casterY = static_cast<unsigned>(owner.cell.y);
    report.unset9 = 0;
    report.cd = skill.CD;
    report.targetCount = 0;
    return report;
}

bool BattleManager::RecordTarget(NetPacket_SkillAttack& report, const QMBattleUnit& target) {
    // The test must come before the index is used, as the packet holds a limited number of
    // targets. Both attack loops also stop at this limit, so they can ignore the result.
    if (report.targetCount >= NetPacket_SkillAttack::c_MaxTargets) return false;
    NetPacket_SkillAttack::TargetInfo& info = report.targets[report.targetCount++];
    info.battleId = target.battleId;
    info.x = static_cast<unsigned>(target.cell.x);
    info.y = static_cast<unsigned>(target.cell.y);
    return true;
}

// ---- rules ----

int BattleManager::CriticalChance(long long critical) {
    // The chance climbs from 50 at a value of 0 toward 1000 without reaching it: 6000 gives
    // 6300000 / 12000 = 525. Negative input counts as 0, and the upper clamp keeps the product by
    // 1000 inside 64 bits.
    const long long c = std::max(0LL, std::min(critical, static_cast<long long>(INT_MAX)));
    return static_cast<int>((c * 1000 + 300000) / (c + 6000));
}

// Equal values succeed without a draw, even 0 against 0, while a d of 0 against a larger e cannot
// succeed. Otherwise d = 100 and e = 500 give 100000 / (100 + 100) = 500, so draws whose remainder
// is 0 to 499 stun. The generator is a parameter, so the rule can be run with fixed draws.
bool BattleManager::RollHitStun(int d, int e, int (*roll)()) {
    if (d >= e) return true;
    if (d == 0 || !roll) return false;
    const float chance = static_cast<float>(d) * 1000.0f / (static_cast<float>(d) + static_cast<float>(e) * 0.2f);
    return roll() % 1000 < battlemanagercombat_detail::Truncated(chance);
}

// The dead state is tested beside IsDead(), so either one is enough to keep hits away. An
// invisible unit cannot be hit either. The skill itself plays no part in this version.
bool BattleManager::TestBeAtkBySkill(const SkillAttribute*) const {
    if (!m_pOwner || m_pOwner->IsDead() || HasBattleState(BBS_Dead)) return false;
    return m_pOwner->isVisible();
}

// ---- casting ----

int BattleManager::CastSkill(stl::shared_ptr<QMSkillUnit> skill) {
    using battlemanagercombat_detail::Toast;
    if (!m_pOwner) return QMSkillUnit::kCastRefused;
    // This runs ahead of the checks, so even a cast that is refused below has already stopped the
    // skill being shown.
    m_pOwner->battleSkill.StopSkill(true);
    if (!skill) {
        Toast("未找到技能");
        return QMSkillUnit::kCastRefused;
    }
    if (m_pOwner->IsDead() || HasBattleState(BBS_Dead)) {
        Toast("当前无法释放技能");
        return QMSkillUnit::kCastRefused;
    }
    if (m_pOwner->actionLocked || m_pOwner->IsDead()) return 2;
    const SkillAttribute* record = skill->GetSkillAttribute();
    if (m_pOwner->TestCastSkill(record)) return 1;
    // A nonzero code ends the cast and goes back to the caller unchanged. The skill unit is tested
    // first and then started, and the lock, the action state and the active list below are touched
    // only once it has accepted.
    if (const int code = skill->TestCast(true)) return code;
    if (const int code = skill->CastSkill(get_Battle())) return code;

    m_wpCurrentSkill = skill;
    if (m_bAutoFight) {
        const stl::shared_ptr<QMBattleUnit> enemy = FindEnemy(false);
        if (ActionShape* figure = enemy ? m_pOwner->GetActionShape() : nullptr)
            figure->SetFaceLeftOrRight(enemy->cell.x < m_pOwner->cell.x);
    }
    // The acting attribute supplies the length, while the states are entered under the skill's own
    // record. The two can be different objects, so keep them apart when changing this block.
    const SkillAttribute* acting = skill->GetActingAttribute();
    if (acting && acting->Duration != 0) {
        const int ms = StateLengthMs(acting->Duration);
        AddBattleState(BBS_ActionLock, ms, record, 0);
        const int classify = record ? static_cast<int>(record->Classify) : 0;
        // Kinds 3 and 6 cannot be stunned out of their cast: the state gets the same length as the
        // action lock, so both start and end together.
        if (acting->B || classify == battlemanagercombat_detail::kClassifyFixedInWorldBoss ||
            classify == battlemanagercombat_detail::kClassifyFixed)
            AddBattleState(BBS_NoHitStun, ms, record, 0);
    }
    ChangeActionState(BAS_Casting);
    bool listed = false;
    // BeAttack walks this list to interrupt casts, so a unit cast again must not be entered twice.
    // The entries are weak and do not keep a skill unit alive.
    for (const stl::weak_ptr<QMSkillUnit>& active : m_vActiveSkills)
        if (active.lock() == skill) listed = true;
    if (!listed) m_vActiveSkills.push_back(skill);
    m_pOwner->Show_AddCastSkillUnit(acting);
    if (record && record->Classify == SC_OncePerBattle) event(BattleEvent_ClassSixCast, static_cast<int>(record->ID));
    return QMSkillUnit::kCastOk;
}

// A null record is refused silently here. A record for which the owner has no unit goes on to the
// overload above, which stops the current skill and shows a message before refusing.
int BattleManager::CastSkill(const SkillAttribute* skill) {
    if (!skill || !m_pOwner) return QMSkillUnit::kCastRefused;
    return CastSkill(m_pOwner->GetSkillUnit(skill));
}

// Goes through the combo logic, so repeated use of one slot steps along its chain. CastSkill
// called directly casts just the skill it is given.
int BattleManager::CastSkillByConfigIndex(unsigned index) {
    if (!m_pOwner) return QMSkillUnit::kCastRefused;
    return _CastSkillWithContinuous(m_pOwner->GetConfigSkill(index));
}

int BattleManager::CastSkillByAI(const SkillAttribute* skill) {
    // Set before the checks, so the phase reads as casting even when the cast is refused. A stun
    // in BeAttack puts it back to idle.
    m_nAIPhase = BAP_Casting;
    if (!m_pOwner || !skill) return QMSkillUnit::kCastRefused;
    return _CastSkillWithContinuous(m_pOwner->GetSkillUnit(skill));
}

// The key is the skill that was asked for, not the one last cast, and the value is the follow-up
// due next. Null means that no chain is running for it or that the chain has reached its end.
const SkillAttribute* BattleManager::GetComboNext(const stl::shared_ptr<QMSkillUnit>& skill) const {
    for (const auto& entry : m_vComboNext)
        if (skill && entry.first.lock() == skill) return entry.second;
    return nullptr;
}

// Steps along a chain while the caller keeps asking for the same skill. Say A leads to B and B to
// C: the first call casts A and stores B under A, the second casts B and stores C, the third casts
// C and stores null, and the fourth starts again with A.
int BattleManager::_CastSkillWithContinuous(stl::shared_ptr<QMSkillUnit> skill) {
    if (!skill) return QMSkillUnit::kCastRefused;
    // Chains of units that are gone are forgotten.
    m_vComboNext.erase(std::remove_if(m_vComboNext.begin(), m_vComboNext.end(),
                                      [](const std::pair<stl::weak_ptr<QMSkillUnit>, const SkillAttribute*>& e) {
                                          return e.first.expired();
                                      }),
                       m_vComboNext.end());
    const SkillAttribute* next = GetComboNext(skill);
    // Starting from the stored step means a refused follow-up leaves the chain where it was, so
    // the next call tries the same follow-up again.
    const SkillAttribute* remember = next;
    int code = QMSkillUnit::kCastOk;
    if (!next) {
        code = CastSkill(skill);
        if (code == QMSkillUnit::kCastOk) remember = skill->GetContinuousSkill();
    } else {
        // The window is asked of the skill that was requested, not of the follow-up. An empty
        // result, for either reason, leads to the restart below.
        const stl::shared_ptr<QMSkillUnit> follow =
            skill->IsContinueValid() && m_pOwner ? m_pOwner->GetSkillUnit(next) : stl::shared_ptr<QMSkillUnit>();
        if (follow) {
            code = CastSkill(follow);
            if (code == QMSkillUnit::kCastOk) remember = follow->GetContinuousSkill();
        } else {
            // The window has closed (or the follow-up is not the owner's): the chain starts over.
            code = CastSkill(skill);
            remember = skill->GetContinuousSkill();
        }
    }
    // An existing entry is overwritten even with null, which is how a finished chain is reset. A
    // new entry is made only when there is a follow-up to remember.
    bool stored = false;
    for (auto& entry : m_vComboNext) {
        if (entry.first.lock() != skill) continue;
        entry.second = remember;
        stored = true;
    }
    if (!stored && remember) m_vComboNext.push_back(std::make_pair(stl::weak_ptr<QMSkillUnit>(skill), remember));
    m_wpComboSkill = skill;
    return code;
}

// Forgets only which skill the combo belongs to. The stored follow-ups in m_vComboNext stay, so
// the progress of a chain is not lost.
void BattleManager::CastSkillManualStop() { m_wpComboSkill = stl::weak_ptr<QMSkillUnit>(); }

void BattleManager::OnServerCastSkill(unsigned skillId) {
    if (!m_pOwner) return;
    const stl::shared_ptr<QMSkillUnit> skill = m_pOwner->GetSkillUnit(skillId);
    // The skill unit alone decides whether the server's cast is taken. None of the local cast
    // tests run here, and no action lock or turn toward an enemy is added.
    if (!skill || !skill->OnServerCastSkill()) return;
    m_wpCurrentSkill = skill;
    ChangeActionState(BAS_Casting);
    for (const stl::weak_ptr<QMSkillUnit>& active : m_vActiveSkills)
        if (active.lock() == skill) return;
    m_vActiveSkills.push_back(skill);
}

// The cell is not used here; the version for other players uses it to move the figure.
void BattleManager::OnPlayerCastSkill(unsigned skillId, const TPoint<long>&) {
    if (!m_pOwner) return;
    CastSkill(m_pOwner->GetSkillUnit(skillId));
}

// ---- attacks ----

void BattleManager::AddFirstSegmentSuperArmour(const QMSkillUnit& skill) {
    const SkillAttribute* acting = skill.GetActingAttribute();
    // Only the first segment grants this, for the part of the action after the cast time: a
    // Duration of 1200 and a Cast of 300 pass 900 to StateLengthMs. Without the last test, a cast
    // time at or beyond the duration would give a zero or negative length.
    if (!acting || skill.get_SegmentIndex() != 0 || acting->Cast >= acting->Duration) return;
    AddBattleState(BBS_NoHitStun, StateLengthMs(acting->Duration - acting->Cast), skill.GetSkillAttribute(), 0);
}

void BattleManager::SkillAttack(const stl::shared_ptr<QMSkillUnit>& skill) {
    using namespace battlemanagercombat_detail;
    if (!skill || !m_pOwner) return;
    const SkillAttribute* record = skill->GetSkillAttribute();
    const SkillAttribute* acting = skill->GetActingAttribute();
    if (!record || !acting) return;
    // Segment and effector are read before Attack() is called, so the rest of the method works
    // with the strike that was due, whatever Attack() does to the skill's progress.
    const SkillSegmentAttribute* segment = skill->GetCurSegment();
    SkillEffector* effector = record->Effector.get();
    skill->Attack();
    // Nothing to hit with: the use still runs out instead of waiting for good.
    if (!segment && !effector) return;
    AddFirstSegmentSuperArmour(*skill);

    const stl::shared_ptr<BattleUnitsManager> battle = get_Battle();
    if (!battle) return;
    NetPacket_SkillAttack report =
        MakeAttackReport(NetPacket_SkillAttack::c_SourceSkill, *battle, *m_pOwner, *record, m_pOwner->cell.x,
                   m_pOwner->cell.y);
    // An effector of this kind runs once per attack with the owner as both source and target,
    // whether or not anybody is struck. The on-hit kind runs for each struck unit in AttackTarget.
    if (effector && effector->Target == BBT_OnAttack) effector->DoEffector(m_pOwner, m_pOwner, record, battle);

    unsigned hits = 0;
    if (segment) {
        const bool faceLeft = m_pOwner->IsFaceLeft();
        // A segment with a trail strikes later, through its sprite. No targets are gathered now,
        // so this report goes out empty and the sprite sends its own when it hits.
        if (segment->STrail != SSTC_None) {
            AddSkillSprite(skill);
        } else {
            const long side = static_cast<long>(segment->Origin);
            const long up = static_cast<long>(segment->OriginH);
            // The sideways offset is mirrored with the facing and the vertical one is not: with an
            // Origin of 3, an owner at column 10 strikes from column 7 facing left and from column
            // 13 facing right.
            const TPoint<long> origin(m_pOwner->cell.x + (faceLeft ? -side : side), m_pOwner->cell.y + up);
            const int showCode = ShowCodeOf(*m_pOwner, faceLeft);
            m_pOwner->battleSkill.ShowSkillRange(segment);
            for (const stl::shared_ptr<QMBattleUnit>& target : EnemiesOf(*battle, m_pOwner->party)) {
                // Stopping at a full report means that no unit is struck here without also being
                // named to the server.
                if (report.targetCount >= NetPacket_SkillAttack::c_MaxTargets) break;
                const stl::shared_ptr<BattleManager> other = target->controller;
                if (!other || !QMSkillUnit::TestInAttackRange(segment, origin, faceLeft, target, false)) continue;
                if (!other->TestBeAtkBySkill(record)) continue;
                // Recorded before the IsSuperMan() test, so such a unit is still reported to the
                // server although it takes no local damage and does not count as a hit.
                RecordTarget(report, *target);
                if (other->IsSuperMan()) continue;
                if (AttackTarget(record, segment, target.get(), segment->HitTimes, showCode)) ++hits;
            }
        }
    }
    // In a duel only the controller with m_bHeroControlled set sends the report; other battle
    // kinds send it without that condition. It goes out even with no targets, unlike a sprite's
    // report.
    if (battle->get_Kind() != BFK_Duel || m_bHeroControlled) {
        if (AppDelegate* app = sharedAppDelegate()) app->netSend(report);
    }
    if (!segment) return;
    m_pOwner->Show_AddAttackUnit(segment, hits != 0);
    // The count is of units struck, not of the hit times each one took.
    if (hits != 0) CountContinuous(hits);
}

bool BattleManager::AddSkillSprite(const stl::shared_ptr<QMSkillUnit>& skill) {
    using battlemanagercombat_detail::kFollowBound;
    if (!skill || !m_pOwner) return false;
    const SkillSegmentAttribute* segment = skill->GetCurSegment();
    const stl::shared_ptr<QMSkillSpriteUnit> sprite = QMSkillSpriteUnit::create(skill);
    if (!segment || !sprite) return false;
    // The controller's list holds the sprite strongly, which keeps it alive after this method
    // returns.
    m_vSprites.push_back(sprite);
    // A negative flight time would carry the owner for good.
    if (segment->SR && segment->STrail != SSTC_Circle && segment->SMSec > 0)
        AddBattleState(BBS_Carried, segment->SMSec, skill->GetSkillAttribute(), 0);
    if (segment->STrail == SSTC_FollowTarget) {
        const stl::shared_ptr<BattleUnitsManager> battle = get_Battle();
        stl::shared_ptr<QMBattleUnit> nearest;
        long long best = kFollowBound;
        if (battle) {
            for (const stl::shared_ptr<QMBattleUnit>& enemy :
                 battlemanagercombat_detail::EnemiesOf(*battle, m_pOwner->party)) {
                if (!enemy->controller || enemy->IsDead()) continue;
                // Distances are compared squared, so the bound of 9999999 is a reach of about 3162
                // position units. Working in double avoids overflow for far positions. The
                // position used is battlePos, not the cell.
                const double dx = static_cast<double>(enemy->battlePos.x) - m_pOwner->battlePos.x;
                const double dy = static_cast<double>(enemy->battlePos.y) - m_pOwner->battlePos.y;
                const double d = dx * dx + dy * dy;
                if (d < static_cast<double>(best)) {
                    best = static_cast<long long>(d);
                    nearest = enemy;
                }
            }
        }
        // With no living enemy inside the bound, the sprite keeps flying without a target being
        // set.
        if (nearest) sprite->SetTarget(nearest);
    }
    return true;
}

void BattleManager::SkillSpriteAttack(const stl::shared_ptr<QMSkillSpriteUnit>& sprite) {
    if (!sprite || !m_pOwner) return;
    const SkillSegmentAttribute* segment = sprite->get_Segment();
    if (segment) m_pOwner->battleSkill.ShowSpriteSkillRange(segment, sprite->get_Position());
    // The sprite's own effect decides first: if it declines, no unit is tested, nothing is
    // reported and the hit count does not move.
    if (!sprite->DoSkillEffect(get_Battle())) return;
    const unsigned hits = SpriteAttackEffect(sprite);
    if (hits == 0) return;
    // Reached only after at least one hit, so a sprite that strikes nobody is not ended here. The
    // controller of another player returns a count of 1 for just this step.
    if (segment && segment->SHit == SSAHC_EndOnHit) sprite->SetHitDead();
    CountContinuous(hits);
}

unsigned BattleManager::SpriteAttackEffect(const stl::shared_ptr<QMSkillSpriteUnit>& sprite) {
    using namespace battlemanagercombat_detail;
    const stl::shared_ptr<BattleUnitsManager> battle = get_Battle();
    if (!sprite || !m_pOwner || !battle) return 0;
    const SkillAttribute* record = sprite->get_Att();
    const SkillSegmentAttribute* segment = sprite->get_Segment();
    if (!record || !segment) return 0;
    NetPacket_SkillAttack report = MakeAttackReport(NetPacket_SkillAttack::c_SourceProjectile, *battle, *m_pOwner, *record,
                                              sprite->GetCellX(), sprite->GetCellY());
    const TPoint<long> at(sprite->GetCellX(), sprite->GetCellY());
    // The facing is the sprite's, because the owner may have turned since it was launched.
    const int showCode = ShowCodeOf(*m_pOwner, sprite->IsFaceLeft());
    unsigned hits = 0;
    for (const stl::shared_ptr<QMBattleUnit>& target : EnemiesOf(*battle, m_pOwner->party)) {
        if (report.targetCount >= NetPacket_SkillAttack::c_MaxTargets) break;
        // A sprite hits each unit once.
        if (sprite->hitUnits.count(target->battleId) != 0) continue;
        const stl::shared_ptr<BattleManager> other = target->controller;
        if (!other || !sprite->TestInSpriteAttackRange(target, at) || !other->TestBeAtkBySkill(record)) continue;
        RecordTarget(report, *target);
        if (!other->IsSuperMan() && AttackTarget(record, segment, target.get(), segment->HitTimes, showCode)) ++hits;
        // Marked even when the hit did no damage or was refused, so the same unit is not tried
        // again on the sprite's next strike. The mark is kept by battle id.
        ++sprite->hitUnits[target->battleId];
        // Only a unit that is stunned at this point is carried along; one that resisted the stun
        // stays where it is. The test has to follow AttackTarget, which may set that state.
        if (segment->SHit == SSAHC_CarryTarget && other->HasBattleState(BBS_HitStunned)) sprite->PasteEnemy(target);
    }
    if (hits == 0) return 0;
    if (battle->get_Kind() != BFK_Duel || m_bHeroControlled) {
        if (AppDelegate* app = sharedAppDelegate()) app->netSend(report);
    }
    // Called once per successful strike, however many units were hit in it.
    sprite->OnHit();
    return hits;
}

// ---- damage ----

int BattleManager::CountDamage(const SkillAttribute* skill, const QMBattleUnit* attacker, const QMBattleUnit* target,
                               bool arena) {
    using namespace battlemanagercombat_detail;
    if (!skill || !attacker || !target) return 1;
    const stl::shared_ptr<BattleUnitsManager> battle = get_Battle();
    const int classify = static_cast<int>(skill->Classify);
    // Against the world boss this kind ignores attack, defence and DamageMul, with a minimum of 1.
    // In other battles it falls through to the formula below.
    if (classify == kClassifyFixedInWorldBoss && battle && battle->get_Kind() == BFK_WorldBoss)
        return std::max(1, skill->Damage);

    const long long attack =
        attacker->GetBattleDataWithBuff(skill->Physic ? BDC_PhysicDamage : BDC_MagicDamage);
    const long long defence = target->GetBattleDataWithBuff(skill->Physic ? BDC_PhysicDefence : BDC_MagicDefence);
    // Only a positive Damage is added; zero or a negative value leaves the attack figure as it is.
    long long e = skill->Damage > 0 ? attack + skill->Damage : attack;

    float k0 = 0.0f;
    float k1 = 0.0f;
    float k2 = 0.0f;
    HitListNumbers(k0, k1, k2);
    const float ef = static_cast<float>(e);
    if (!arena) {
        // Defence is subtracted, but a share of the attack gets through. With e = 1000, k0 = 0.25
        // and k1 = 5 the floor is 255: a defence of 300 gives 700, while a defence of 900 would
        // leave 100 and so gives 255.
        if (e < 1)
            e = 0;
        else if (defence >= 1)
            e = std::max(e - defence, Truncated(ef * k0 + k1));
    } else {
        // The arena also scales what is left after defence. With e = 1000, k0 = 0.25, k1 = 5 and
        // k2 = 0.5, a defence of 300 gives max(255, 350) = 350. Without defence only the k0 share
        // applies, and k1 is not added.
        if (e < 1)
            e = 0;
        else if (defence <= 0)
            e = Truncated(ef * k0);
        else
            e = Truncated(std::max(ef * k0 + k1, static_cast<float>(e - defence) * k2));
    }
    // DamageMul counts in thousandths, so 700 with 1500 becomes 1050. The product is saturated
    // before the division, which keeps huge values from changing sign.
    if (skill->DamageMul >= 1) e = SaturatedMul(e, skill->DamageMul) / 1000;
    // Placed after the formula on purpose of order: it discards attack, defence and multiplier
    // alike, and only the minimum of 1 below still applies.
    if (classify == kClassifyFixed) e = skill->Damage;
    return e < 1 ? 1 : Saturated(e);
}

bool BattleManager::AttackTarget(const SkillAttribute* skill, const SkillSegmentAttribute* segment,
                                 QMBattleUnit* target, unsigned hits, int showCode) {
    using namespace battlemanagercombat_detail;
    if (!skill || !target || !target->controller) return false;
    const stl::shared_ptr<BattleUnitsManager> battle = get_Battle();
    const stl::shared_ptr<BattleManager> other = target->controller;
    // A DamageMul of 0 marks a skill that does no damage: BeAttack is skipped, so there is no life
    // loss and no stun roll, and only an on-hit effector can act.
    if (skill->DamageMul != 0) {
        const int c = CountDamage(skill, m_pOwner, target, battle && battle->get_Kind() == BFK_Arena);
        long long total = SaturatedMul(c, hits);
        uint32_t mask = 0;
        if (c != 0 && skill->UseItem == _GUID() && battle && m_pOwner) {
            const int chance = CriticalChance(m_pOwner->GetBattleDataWithBuff(BDC_Critical));
            // Each critical hit adds half of one hit's damage, rounded down. With c = 101 and 3
            // hits of which the second is critical, the total is 303 + 50 = 353 and the mask is 2.
            const long long bonus = c / 2;
            for (unsigned i = 0; i < hits; ++i) {
                // Past the mask, rolls that can change nothing more are not taken.
                if (i >= 32 && (bonus == 0 || total >= INT_MAX || total <= INT_MIN)) break;
                if (!battle->GetRandSucseed(chance)) continue;
                // The mask has room for 32 hits. Later criticals still add to the total but are
                // not marked, and shifting by 32 or more would be undefined.
                if (i < 32) mask |= 1u << i;
                total += bonus;
            }
        }
        const SkillDamageAttribute damage(c, mask, Saturated(total), hits);
        if (!other->BeAttack(skill, segment, damage, m_pOwner, showCode)) return false;
    }
    SkillEffector* effector = skill->Effector.get();
    // With an on-hit effector its result decides whether the attack counts as a hit, even though
    // the damage has been dealt by then.
    if (effector && effector->Target == BBT_OnHit) return effector->DoEffector(m_pOwner, target, skill, battle);
    return true;
}

bool BattleManager::BeAttack(const SkillAttribute* skill, const SkillSegmentAttribute* segment,
                             const SkillDamageAttribute& damage, const QMBattleUnit* attacker, int showCode) {
    using namespace battlemanagercombat_detail;
    if (!attacker || !m_pOwner) return false;
    // Only the server kills: local damage stops at 1 life.
    const long long spare = m_pOwner->life > 0 ? static_cast<long long>(m_pOwner->life) - 1 : 0;
    // A unit with 100 life that takes 250 loses 99. At 1 life the loss is 0 and AddLife is not
    // called, but the hit is still shown and may still stun.
    const long long loss = std::min<long long>(damage.total, spare);
    if (loss != 0) m_pOwner->AddLife(Saturated(-loss));

    bool stunned = false;
    const long ownStiff = m_pOwner->battleData ? m_pOwner->battleData->Stiff.x : 0;
    // A unit whose own Stiff is above the threshold, or that is stun-proof, skips the roll
    // altogether. Missing battle data counts as 0, so such a unit can be stunned.
    if (ownStiff <= c_StiffImmuneThreshold && !m_pOwner->stunProof) {
        const int d = attacker->GetSecialBattleDataWithBuff(BDEC_SkillStiff, skill ? skill->Stiff : 0);
        const int e = m_pOwner->GetBattleDataWithBuff(BDC_Stiff);
        stunned = RollHitStun(d, e, &RandomDraw);
    }
    if (stunned) {
        // A stun interrupts the skills that are still casting and resets their follow-up too, so a
        // combo cannot resume from before the stun. Expired entries and skills past casting are
        // left alone.
        for (const stl::weak_ptr<QMSkillUnit>& held : m_vActiveSkills) {
            const stl::shared_ptr<QMSkillUnit> active = held.lock();
            if (!active || !active->IsCasting()) continue;
            active->Reset(false);
            active->ResetContinueSkill();
        }
        m_nAIPhase = BAP_Idle;
        m_pOwner->castQueue.clear();
        StopOwnerMove();
        // The change to idle comes before the hurt pose set below; in the other order the idle
        // change could replace that pose.
        ChangeActionState(BAS_Idle, kdx_singlebyte::XString(), false, false, 0);
        OnMoveEnd(true);
        if (segment && segment->ST != 0) {
            const int ms = StateLengthMs(segment->ST);
            AddBattleState(BBS_ActionLock, ms, skill, 0);
            // SpriteAttackEffect looks for this state right after the hit to decide whether the
            // sprite carries the unit along. The lock and the stun get the same length as the
            // pose.
            AddBattleState(BBS_HitStunned, ms, skill, 0);
            SetOwnerAction(__language_translate_utf8("挨打"), false, false, ms);
        }
        m_pOwner->Show_AddDamageUnit(segment, damage.damage, static_cast<int>(damage.criticalMask), attacker, showCode);
        m_pOwner->battleSkill.StopSkill(true);
    } else {
        m_pOwner->Show_AddDamageUnit(segment, damage.damage, static_cast<int>(damage.criticalMask), attacker, showCode);
    }
    return true;
}

// ---- death ----

void BattleManager::OnDead() {
    using namespace battlemanagercombat_detail;
    if (!m_pOwner) return;
    // Read before SetDead(), which would hide the difference. A second call does not play the
    // death again but completes it at once.
    const bool wasDead = m_pOwner->IsDead();
    m_pOwner->SetDead();
    if (wasDead) {
        OnDeadActionComplete(true);
        return;
    }
    if (m_pOwner->attribute && !m_pOwner->attribute->Sound.IsEmpty()) {
        if (AppDelegate* app = sharedAppDelegate()) app->PlaySound(m_pOwner->attribute->Sound.c_str(), false);
    }
    ActionShape* figure = m_pOwner->GetActionShape();
    if (!figure) {
        OnDeadActionComplete(false);
        return;
    }
    SetOwnerAction(__language_translate_utf8("挨打"), false, false, kDeadHitMs);
    // The deferred steps hold the unit weakly: the figure's, else the field's.
    stl::shared_ptr<QMBattleUnit> held = stl::dynamic_pointer_cast<QMBattleUnit>(figure->GetUnit().lock());
    if (!held) {
        const stl::shared_ptr<BattleUnitsManager> battle = get_Battle();
        held = battle ? battle->FindBattleUnit(m_pOwner->battleId, m_pOwner->party) : stl::shared_ptr<QMBattleUnit>();
    }
    // The figure or the field may give another unit under the same lookup. Only a pointer to this
    // very owner is kept, so the flight and the callback cannot act on a stranger.
    if (held.get() != m_pOwner) held = stl::shared_ptr<QMBattleUnit>();
    const stl::weak_ptr<QMUnit> unit = stl::shared_ptr<QMUnit>(held);
    cocos2d::CCSprite* sprite = figure->GetSprite();
    UnitDeadAction* fly = sprite && held ? UnitDeadAction::create(kDeadFlySeconds, held) : nullptr;
    cocos2d::CCCallFuncX* done = fly ? cocos2d::CCCallFuncX::create(new DeadActionDone(unit, this)) : nullptr;
    // The flight takes 0.5 seconds and the pause 0.1, so completion comes about 0.6 seconds after
    // the start. If any step before could not be created, the whole sequence is null and the death
    // completes below.
    cocos2d::CCAction* steps =
        done ? cocos2d::CCSequence::create(fly, cocos2d::CCDelayTime::create(kDeadPauseSeconds), done, nullptr)
             : nullptr;
    if (!steps) {
        // A figure not shown yet cannot play the death: it ends at once.
        OnDeadActionComplete(false);
        return;
    }
    sprite->runAction(steps);
}

void BattleManager::OnDeadActionComplete(bool show) {
    ActionShape* figure = m_pOwner ? m_pOwner->GetActionShape() : nullptr;
    if (figure) {
        figure->FadeOut();
        AppDelegate* app = sharedAppDelegate();
        cocos2d::CCNode* node = figure->GetNode();
        cocos2d::CCNode* parent = node ? node->getParent() : nullptr;
        // The effect is attached to the figure's parent, not to the figure, so it is not faded out
        // with it. Without a parent there is nowhere to show it, and only the fade is done.
        if (show && app && parent) {
            const kdx_singlebyte::XString effect =
                app->getConfig().FindAttribValueEx(battlemanagercombat_detail::kDeadEffectKey);
            if (!effect.IsEmpty())
                ShapeFunction::AddDelayRemoveShape(parent, effect, figure->get_Location(), 1, 1.0f, false);
        }
    }
    // Set even when there is no owner or figure, so a missing picture cannot keep this controller
    // from finishing.
    m_bFinished = true;
}

}  // namespace Tessarine
