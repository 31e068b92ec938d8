// The controllers of other players and of the world boss.
#include "battle/BattleManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "battle/BattleUnitsManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/QMSkillSpriteUnit.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/AnimateAction.h"
#include "map/RoleActions.h"
#include "map/UnitMoveInBattle.h"
#include "tables/RoleAttribute.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace battlemanagerothers_detail {

// The shield effect: a unit showing it is left alone by others' hits.
const char kShellEffect[] = "shell";
// Shown where another player's ghost rises.
const char kGhostRiseEffect[] = "fx/role/mingyan/yunshihungzha2.tpxml";
// The same length as kGhostRiseMs, in seconds for the cocos2d delay. If it were shorter, the
// effect would be removed before its animation ends.
const float kGhostRiseSeconds = 0.5f;
const unsigned kGhostRiseMs = 500;

bool ShowsShell(const QMBattleUnit& unit) {
    return unit.HasEffect(kdx_singlebyte::XString(kShellEffect));
}


}  // namespace battlemanagerothers_detail

// ---- shared ----

long long BattleManager_WorldBoss::SaturatedTotal(int32_t perHit, uint32_t hits) {
    // The product of a 32-bit damage and a 32-bit count fits in 64 bits, so only the result needs
    // limiting: 1000000 times 3000 gives 2147483647, not 3000000000.
    const long long total = static_cast<long long>(perHit) * static_cast<long long>(hits);
    return std::min<long long>(std::max<long long>(total, INT32_MIN), INT32_MAX);
}

// ---- other players ----

BattleManager_Player::BattleManager_Player() {
    // Another player's hero fights on its own as far as this client shows it.
    m_bAutoFight = true;
}

stl::shared_ptr<BattleManager> BattleManager_Player::make() {
    return stl::shared_ptr<BattleManager>(stl::shared_ptr<BattleManager_Player>::make());
}

void BattleManager_Player::BattleComplete(bool) {
    // Ends the automatic fighting that the constructor turned on, whatever the outcome passed in.
    OpenOrCloseAutoFight(false);
}

bool BattleManager_Player::TestBeAtkBySkill(const SkillAttribute*) const {
    if (!m_pOwner || m_pOwner->IsDead()) return false;
    // A shell keeps the unit from being hit at all. Unlike the base rule, this one does not ask
    // for the dead state or for visibility.
    return !battlemanagerothers_detail::ShowsShell(*m_pOwner);
}

// Follows the base cast but goes through CastSkill_Others() and TestCast(false). It shows no
// messages, adds no protection from stuns and raises no once-per-battle event.
int BattleManager_Player::CastSkill(stl::shared_ptr<QMSkillUnit> skill) {
    if (m_pOwner) m_pOwner->battleSkill.StopSkill(true);
    if (!skill || !m_pOwner || m_pOwner->IsDead()) return QMSkillUnit::kCastRefused;
    if (!IsCanAction()) return 2;
    int code = skill->TestCast(false);
    if (code != QMSkillUnit::kCastOk) return code;
    code = skill->CastSkill_Others();
    if (code != QMSkillUnit::kCastOk) return code;

    m_wpCurrentSkill = skill;
    if (m_bAutoFight) {
        const stl::shared_ptr<QMBattleUnit> enemy = FindEnemy(false);
        ActionShape* figure = m_pOwner->GetActionShape();
        if (enemy && figure) figure->SetFaceLeftOrRight(enemy->cell.x < m_pOwner->cell.x);
    }
    const SkillAttribute* acting = skill->GetActingAttribute();
    if (acting && acting->Duration != 0)
        AddBattleState(BBS_ActionLock, StateLengthMs(acting->Duration),
                       skill->GetSkillAttribute(), 0);
    ChangeActionState(BAS_Casting);
    // As in the base cast, a skill unit that is used again must not be listed twice.
    const bool active =
        std::any_of(m_vActiveSkills.begin(), m_vActiveSkills.end(),
                    [&skill](const stl::weak_ptr<QMSkillUnit>& held) { return held.lock() == skill; });
    if (!active) m_vActiveSkills.push_back(skill);
    m_pOwner->Show_AddCastSkillUnit(acting);
    return QMSkillUnit::kCastOk;
}

void BattleManager_Player::OnPlayerCastSkill(unsigned, const TPoint<long>& cell) {
    if (!m_pOwner) return;
    if (ActionShape* figure = m_pOwner->GetActionShape()) {
        if (cocos2d::CCSprite* sprite = figure->GetSprite()) {
            // Puts the sprite back to its full colour and opacity, so a figure that was tinted or
            // faded is plainly visible again.
            sprite->setColor(cocos2d::ccc3(255, 255, 255));
            sprite->setOpacity(255);
        }
    }
    // The server saw that player alive: no life event for a shown value.
    m_pOwner->life = 1;
    // A unit already on the reported cell only has its move ended; otherwise it walks there. The
    // skill id is not used, so this call moves the figure and casts nothing.
    if (cell.x == m_pOwner->cell.x && cell.y == m_pOwner->cell.y) {
        OnMoveEnd(false);
        return;
    }
    const float size = static_cast<float>(QMSkillUnit::kCellSize);
    // HeroMove gets a position instead of a cell, so each coordinate is multiplied by the cell
    // size: if that were 20, column 12 would become 240.
    HeroMove(cocos2d::CCPoint(static_cast<float>(cell.x) * size, static_cast<float>(cell.y) * size));
}

void BattleManager_Player::SkillAttack(const stl::shared_ptr<QMSkillUnit>& skill) {
    if (!skill || !m_pOwner) return;
    const SkillSegmentAttribute* segment = skill->GetCurSegment();
    if (!skill->GetSkillAttribute() || !skill->GetActingAttribute() || !segment) return;
    // The skill's own progress has to advance here as well, although this version tests no
    // targets, deals no damage and sends no report.
    skill->Attack();
    AddFirstSegmentSuperArmour(*skill);
    // The sprite is launched for its look. When it strikes, SpriteAttackEffect below answers for
    // it without testing any unit.
    if (segment->STrail != 0) AddSkillSprite(skill);
    // Only the look of the attack: the other client counts its own hits.
    m_pOwner->Show_AddAttackUnit(segment, false);
}

void BattleManager_Player::OnDeadActionComplete(bool show) {
    // The ghost stays on the field: the controller is not finished.
    ShowGhost(show, true);
}

void BattleManager::ShowGhost(bool show, bool centred) {
    using namespace battlemanagerothers_detail;
    // Set before the checks, so the unit becomes a ghost even when there is no figure to show the
    // effect on.
    ChangeActionState(BAS_Ghost);
    if (!show || !m_pOwner) return;
    ActionShape* figure = m_pOwner->GetActionShape();
    cocos2d::CCSprite* body = figure ? figure->GetSprite() : nullptr;
    if (!body) return;
    cocos2d::CCSprite* effect = cocos2d::CCSprite::create();
    if (!effect) return;
    if (!CCTpxmlAnimate::CreateWithFile(kdx_singlebyte::XString(kGhostRiseEffect), effect, kGhostRiseMs, 0))
        return;
    const cocos2d::CCSize& size = body->getContentSize();
    // The position is in the body's own coordinates, since the effect becomes its child and moves
    // with it: half the content size is the middle, and (0, 0) is the corner where those
    // coordinates start.
    effect->setPosition(centred ? cocos2d::CCPoint(size.width * 0.5f, size.height * 0.5f) : cocos2d::CCPoint(0, 0));
    body->addChild(effect);
    // The delay equals the animation's length, after which the effect is removed from the body.
    // Without this step every rise would leave one more child behind.
    effect->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kGhostRiseSeconds),
                                                  ReMoveChildAction::create(effect), nullptr));
}

unsigned BattleManager_Player::SpriteAttackEffect(const stl::shared_ptr<QMSkillSpriteUnit>& sprite) {
    // No hit test: one hit reported so that a sprite ending on hit still ends.
    return sprite && sprite->get_Att() && sprite->get_Segment() ? 1u : 0u;
}

void BattleManager_Player::OnDead() {
    // A repeated call does nothing here, whereas the base version completes the death at once.
    if (!m_pOwner || m_pOwner->IsDead()) return;
    if (m_pOwner->attribute && !m_pOwner->attribute->Sound.IsEmpty()) {
        if (AppDelegate* app = sharedAppDelegate()) app->PlaySound(m_pOwner->attribute->Sound.c_str(), false);
    }
    m_pOwner->SetDead();
    if (ActionShape* figure = m_pOwner->GetActionShape()) {
        // There is no flight and no completion callback: the figure stays where it fell, grey and
        // in its standing pose, and the controller is not marked finished.
        figure->SetGray(true);
        figure->set_ActName(__language_translate_utf8("待机"), true, true, 0);
    }
}

// ---- the world boss ----

stl::shared_ptr<BattleManager> BattleManager_WorldBoss::make() {
    return stl::shared_ptr<BattleManager>(stl::shared_ptr<BattleManager_WorldBoss>::make());
}

// Strikes every unit of party 1 that may be attacked, with no range test. Damage is a fixed amount
// per hit that skips CountDamage and the critical rolls, and no report is sent.
void BattleManager_WorldBoss::SkillAttack(const stl::shared_ptr<QMSkillUnit>& skill) {
    using battlemanagerothers_detail::ShowsShell;
    if (!skill || !m_pOwner) return;
    const SkillAttribute* record = skill->GetSkillAttribute();
    const SkillSegmentAttribute* segment = skill->GetCurSegment();
    if (!record || !segment) return;
    skill->Attack();

    const stl::shared_ptr<BattleUnitsManager> battle = get_Battle();
    if (battle) {
        // Taken first: a hit may change the party while it is walked.
        std::vector<stl::shared_ptr<QMBattleUnit>> targets;
        for (const auto& entry : battle->getBattleRoleMap(1)) {
            const stl::shared_ptr<QMBattleUnit>& unit = entry.second;
            if (!unit || !unit->controller || !unit->controller->TestBeAtkBySkill(record)) continue;
            // A shield keeps every unit but a hero out of reach; a hero's
            // controller spends its own shield count.
            if (unit->kind != QMUC_Hero && ShowsShell(*unit)) continue;
            // The list owns its units for the length of the attack, so one removed from the field
            // by an earlier hit is still a valid object when its turn comes.
            targets.push_back(unit);
        }
        // The value is already limited to the 32-bit range, so the cast loses nothing. It is the
        // same for all targets and is worked out once.
        const int32_t total = static_cast<int32_t>(SaturatedTotal(kDamagePerHit, segment->HitTimes));
        // The zero mask marks none of the hits as critical.
        const SkillDamageAttribute damage(kDamagePerHit, 0, total, segment->HitTimes);
        const int showCode = m_pOwner->IsFaceLeft() ? 0 : 1;
        for (const stl::shared_ptr<QMBattleUnit>& unit : targets) {
            // The controller may have gone with an earlier hit.
            const stl::shared_ptr<BattleManager> target = unit->controller;
            if (target) target->BeAttack(record, segment, damage, m_pOwner, showCode);
        }
    }
    // Shown as a successful attack even when there is no battle or no unit could be struck.
    m_pOwner->Show_AddAttackUnit(segment, true);
}

}  // namespace Tessarine
