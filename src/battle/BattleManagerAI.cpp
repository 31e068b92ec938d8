// The AI queue, auto fight, finding enemies and the super-armour rules.
#include "battle/BattleManager.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/RandomSource.h"
#include "base/TPoint.h"
#include "base/XString.h"
#include "battle/BattleAIAction.h"
#include "battle/BattleAIAttribute.h"
#include "battle/BattleData.h"
#include "battle/BattleUnitsManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCGeometry.h"
#include "map/ActionShape.h"
#include "map/UnitMoveInBattle.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace battlemanagerai_detail {

// Passed through the translation call when the question is built, like the caption below.
const char* const kNoAIText = "该职业未配置AI，无法开启挂机";
const char* const kConfirm = "确定";
// The super-armour effects, their configuration keys and depths.
const char* const kBTEffectKey = "BattleEffect/BT";
const char* const kBTEffect02Key = "BattleEffect/BT02";
const int kBTEffectZ = -100;
const int kBTEffect02Z = 1000;
// Seconds between two looks at the owner's life; the check timer is reloaded with this after each
// look.
const float kBTCheckInterval = 0.5f;
// The stay after walking to the next area's point, ms.
const unsigned kAreaStay = 500;
const int kEscapeTries = 5;
const int kEscapeStraightTries = 2;
const float kEscapeStraightDistance = 256.0f;
const float kPi = 3.14f;
// Compared with a squared distance, so FindEnemy reaches about 3162 units (the square root), not
// 9999999.
const double kEnemySearchBound = 9999999.0;

// A null step counts as holding no key, so callers may pass the present step of an empty queue.
bool HoldsFamousKey(const stl::shared_ptr<QMAIAction>& step) {
    return step && BattleAIAction_Skill::IsFamousSlot(step->keyIndex);
}

// Gives an empty string when there is no application object.
kdx_singlebyte::XString ConfigFile(const char* key) {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getConfig().FindAttribValueEx(key) : kdx_singlebyte::XString();
}

}  // namespace battlemanagerai_detail

// The step keeps a plain pointer to its record and no count on it, so whoever frees a record must
// first take its steps off the queue.
stl::shared_ptr<QMAIAction> QMAIAction::make(BattleAIAction* record) {
    if (!record) return stl::shared_ptr<QMAIAction>();
    stl::shared_ptr<QMAIAction> step = stl::shared_ptr<QMAIAction>::make();
    step->record = record;
    return step;
}

// ---- auto fight and the per-frame AI ----

void BattleManager::OpenOrCloseAutoFight(bool on) {
    using namespace battlemanagerai_detail;
    // Repeating the current value leaves the running queue alone and fires no event.
    if (on == m_bAutoFight) return;
    if (on) {
        // Switching on starts from a clean queue and slot 0. Switching off leaves the queue as it
        // is; updateAI simply stops running it.
        m_nAIPhase = BAP_Idle;
        m_AIActions.clear();
        m_nRotationIndex = 0;
        // Without an AI table the player is told and auto fight stays off: the return comes before
        // the flag, the owner's copy and the event.
        if (!m_pAITable) {
            PlayerQuestion question;
            question.text = __language_translate_utf8(kNoAIText);
            question.firstCaption = __language_translate_utf8(kConfirm);
            PlayerNotices::Get().Ask(question);
            return;
        }
    }
    m_bAutoFight = on;
    if (m_pOwner) m_pOwner->autoFight = on;
    m_wpComboSkill = stl::weak_ptr<QMSkillUnit>();
    event(BattleEvent_AutoFight, on ? 1 : 0);
}

// Runs the present step according to the phase. The step's record decides through its hooks when
// the step is over, and an idle phase starts the next one. The super-armour timers below share the
// early return, so they too stand still while auto fight is off or the owner is dead.
void BattleManager::updateAI(float dt) {
    if (!m_bAutoFight || !m_pAITable || !m_pOwner || m_pOwner->IsDead()) return;
    // Holding a counted copy keeps the step alive while its hooks clear or change the queue.
    const stl::shared_ptr<QMAIAction> present = GetPersentAIAction();
    switch (m_nAIPhase) {
        case BAP_Idle:
            // The step is popped directly here, not through RemovePresentAction, which would
            // refuse to take off a famous-key step.
            if (present && (!present->record || present->record->IsComplete(present.get(), this)))
                m_AIActions.pop_back();
            // While the owner cannot act, the phase stays idle and the start is tried again next
            // frame.
            if (IsCanAction()) StartNewAction();
            break;
        case BAP_Staying:
            m_fStayTimer -= dt;
            if (!present) {
                m_nAIPhase = BAP_Idle;
            } else if (m_fStayTimer < 0.0f) {
                // When the hook returns false the step stays, and it is asked again next frame
                // unless it has changed the phase or the timer.
                if (!present->record || present->record->OnStayEnd(present.get(), this)) RemovePresentAction();
            }
            break;
        case BAP_Moving:
            // A negative timer is left alone and lets OnMove run every frame. From 0 it counts up,
            // and OnMove is first asked once a full second has passed.
            if (m_fMoveTimer >= 0.0f) m_fMoveTimer += dt;
            if (!present) {
                m_nAIPhase = BAP_Idle;
            } else if (m_fMoveTimer < 0.0f || m_fMoveTimer >= 1.0f) {
                if (!present->record || present->record->OnMove(present.get(), this)) RemovePresentAction();
            }
            break;
        case BAP_Casting:
            if (!present)
                m_nAIPhase = BAP_Idle;
            else if (!present->record || present->record->IsComplete(present.get(), this))
                RemovePresentAction();
            break;
        default:
            break;
    }
    // For both super-armour timers a negative value means off. This one is reloaded after each
    // check, so it keeps running once InitBTRule has started it.
    if (m_fBTCheckTimer >= 0.0f) {
        m_fBTCheckTimer -= dt;
        if (m_fBTCheckTimer < 0.0f) {
            CheckBTRule();
            m_fBTCheckTimer = battlemanagerai_detail::kBTCheckInterval;
        }
    }
    if (m_fBTRepeatTimer >= 0.0f) {
        m_fBTRepeatTimer -= dt;
        // UpdateBTRule sets the repeat timer again itself, or leaves it negative when the rule in
        // force has no cycle.
        if (m_fBTRepeatTimer < 0.0f) UpdateBTRule();
    }
}

// ---- the queue ----

stl::shared_ptr<QMAIAction> BattleManager::GetPersentAIAction() const {
    // The back of the list is the present step, so the queue works as a stack: a step added later
    // runs before those already waiting.
    return m_AIActions.empty() ? stl::shared_ptr<QMAIAction>() : m_AIActions.back();
}

// Takes a step from the AI table only when nothing is queued; otherwise it starts the step already
// on top.
void BattleManager::StartNewAction() {
    m_nAIPhase = BAP_Idle;
    if (!GetPersentAIAction() && m_pAITable) {
        // With slots 0 and 1 filled and 2 empty, index 2 falls back to 0 and the next pass takes
        // slot 0 again. If slot 0 itself is empty, the passes run out and nothing is queued.
        for (int i = 0; i < BattleAIAttribute::kActionSlots; ++i) {
            if (m_nRotationIndex >= BattleAIAttribute::kActionSlots || m_nRotationIndex < 0) m_nRotationIndex = 0;
            BattleAIAction* slot = m_pAITable->GetAction(m_nRotationIndex);
            if (slot) {
                AddAIAction(slot);
                // The index moves on even when the new step refused its creation, so the next
                // start tries the following slot.
                ++m_nRotationIndex;
                break;
            }
            // An empty slot ends the round.
            m_nRotationIndex = 0;
        }
    }
    // Read again because AddAIAction may have queued several steps or none.
    const stl::shared_ptr<QMAIAction> present = GetPersentAIAction();
    if (present && present->record) present->record->ActionStart(present.get(), this);
}

// While a famous-key step is present nothing is added, and the caller gets that step back instead
// of a new one.
stl::shared_ptr<QMAIAction> BattleManager::AddAIAction(BattleAIAction* record) {
    const stl::shared_ptr<QMAIAction> present = GetPersentAIAction();
    if (battlemanagerai_detail::HoldsFamousKey(present)) return present;
    const stl::shared_ptr<QMAIAction> step = QMAIAction::make(record);
    if (!step) return step;
    // Pushed before the hook runs, so steps the hook queues land on top and are run first.
    m_AIActions.push_back(step);
    // The hook may queue and remove steps itself (a Multi): take off this one only.
    if (!record->ActionCreated(step.get(), this)) {
        m_AIActions.remove(step);
        return stl::shared_ptr<QMAIAction>();
    }
    return step;
}

// Replaces the whole queue with one step, unless a famous-key step is present, which is then
// returned. ActionCreated is not called on this path.
stl::shared_ptr<QMAIAction> BattleManager::AddAIActionInFront(BattleAIAction* record) {
    const stl::shared_ptr<QMAIAction> present = GetPersentAIAction();
    if (battlemanagerai_detail::HoldsFamousKey(present)) return present;
    const stl::shared_ptr<QMAIAction> step = QMAIAction::make(record);
    if (!step) return step;
    m_AIActions.clear();
    m_nAIPhase = BAP_Idle;
    m_AIActions.push_back(step);
    return step;
}

stl::shared_ptr<QMAIAction> BattleManager::AddAIAction_SkillFamous(BattleAIAction* record, int key) {
    const stl::shared_ptr<QMAIAction> step = QMAIAction::make(record);
    if (!step) return step;
    // Set before the step is queued and its hook runs, so AddAIAction and RemovePresentAction
    // already see it as a famous-key step.
    step->keyIndex = key;
    // Ordinary steps are thrown away, but when a famous-key step is present the queue is kept and
    // the new step goes on top of it.
    if (!battlemanagerai_detail::HoldsFamousKey(GetPersentAIAction())) m_AIActions.clear();
    m_AIActions.push_back(step);
    m_nAIPhase = BAP_Idle;
    if (!record->ActionCreated(step.get(), this)) {
        m_AIActions.remove(step);
        return stl::shared_ptr<QMAIAction>();
    }
    return step;
}

// The key borrows the first skill action in the AI table; without one the touch does nothing.
void BattleManager::DoSkillFamousKeyTouchInAI(int key) {
    if (!m_pAITable) return;
    for (int i = 0; i < BattleAIAttribute::kActionSlots; ++i) {
        BattleAIAction* slot = m_pAITable->GetAction(i);
        if (slot && slot->QueryInterface(BattleAIAction_Skill::CLASS_ID, nullptr)) {
            AddAIAction_SkillFamous(slot, key);
            return;
        }
    }
}

void BattleManager::RemovePresentAction() {
    // With a famous-key step the phase is left unchanged as well as the queue.
    const stl::shared_ptr<QMAIAction> present = GetPersentAIAction();
    // A famous-key step stays until it has started.
    if (battlemanagerai_detail::HoldsFamousKey(present)) return;
    if (present) m_AIActions.pop_back();
    m_nAIPhase = BAP_Idle;
}

// True means the present step is out of the way: there was none, or it was complete and has been
// popped. Unlike RemovePresentAction, this also pops a famous-key step and does not touch the
// phase.
bool BattleManager::CheckAndRemoveAction() {
    const stl::shared_ptr<QMAIAction> present = GetPersentAIAction();
    if (!present) return true;
    if (present->record && !present->record->IsComplete(present.get(), this)) return false;
    m_AIActions.pop_back();
    return true;
}

void BattleManager::AddGoToNextAreaAI(const cocos2d::CCPoint& point) {
    // Steps of the previous area action go before it does: none may outlive its record.
    if (BattleAIAction* previous = m_pAreaAction.get()) {
        for (auto it = m_AIActions.begin(); it != m_AIActions.end();) {
            if (*it && (*it)->record == previous)
                it = m_AIActions.erase(it);
            else
                ++it;
        }
    }
    BattleAIAction_MoveLocation* made = new BattleAIAction_MoveLocation(point, battlemanagerai_detail::kAreaStay);
    // The holder must take its count before the Release below, or the record would lose its last
    // one: 1 when made, 2 here, 1 after the release.
    REF<BattleAIAction> action(made);
    // The holder takes over the first count.
    made->Release();
    m_pAreaAction = action;
    AddAIActionInFront(made);
}

// ---- moving and staying ----

void BattleManager::OnMoveEnd(bool failed) {
    const stl::shared_ptr<QMAIAction> present = GetPersentAIAction();
    if (!present) {
        m_nAIPhase = BAP_Idle;
        return;
    }
    // The step may survive the end of its walk: it is removed only when its hook returns true.
    if (!present->record || present->record->OnMoveEnd(present.get(), this, failed)) RemovePresentAction();
}

bool BattleManager::SetStay(unsigned ms) {
    ChangeActionState(BAS_Idle);
    // 500 ms becomes 0.5 s. With 0 the stay ends at the first update that brings the timer below
    // zero.
    m_fStayTimer = static_cast<float>(ms) / 1000.0f;
    m_nAIPhase = BAP_Staying;
    return true;
}

// Picks the nearest unit on the enemy side that accepts an attack without a given skill; the
// argument is not used. On equal distances the first one found is kept.
stl::shared_ptr<QMBattleUnit> BattleManager::FindEnemy(bool) {
    stl::shared_ptr<QMBattleUnit> nearest;
    const stl::shared_ptr<BattleUnitsManager> field = get_Battle();
    if (!field || !m_pOwner) return nearest;
    double best = battlemanagerai_detail::kEnemySearchBound;
    for (const auto& entry : field->getEnemyBattleRoleMap(m_pOwner->party)) {
        const stl::shared_ptr<QMBattleUnit>& unit = entry.second;
        if (!unit || !unit->controller || !unit->controller->TestBeAtkBySkill(nullptr)) continue;
        const double dx = static_cast<double>(unit->battlePos.x) - m_pOwner->battlePos.x;
        const double dy = static_cast<double>(unit->battlePos.y) - m_pOwner->battlePos.y;
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            nearest = unit;
        }
    }
    return nearest;
}

bool BattleManager::TestEnemyInCastRange(const SkillSegmentAttribute* segment,
                                         const stl::shared_ptr<QMBattleUnit>& enemy) {
    if (!enemy || !segment || !m_pOwner) return false;
    const bool faceLeft = m_pOwner->IsFaceLeft();
    const long forward = static_cast<long>(segment->Origin);
    // The origin is shifted along the facing: with the owner at x 10 and Origin 3 it is 13 facing
    // right and 7 facing left. OriginH is added the same way for both.
    TPoint<long> origin(m_pOwner->cell.x + (faceLeft ? -forward : forward),
                        m_pOwner->cell.y + static_cast<long>(segment->OriginH));
    const bool flying = segment->STrail != SSTC_None;
    auto inRange = [&](const TPoint<long>& at) {
        return flying ? QMSkillUnit::TestInSpriteCastRange(segment, at, enemy)
                      : QMSkillUnit::TestInAttackRange(segment, at, faceLeft, enemy, false);
    };
    if (inRange(origin)) return true;
    if (!m_bAutoFight) return false;
    // Auto fight also tries the other side of the owner.
    origin.x = m_pOwner->cell.x + (faceLeft ? forward : -forward);
    return inRange(origin);
}

// True means there is nothing to walk for: no enemy, already in range, or no offset to be had.
// False means a walk was requested and the step has to wait for its end.
bool BattleManager::MoveToSkillRange(const SkillSegmentAttribute* segment) {
    m_nAIPhase = BAP_Moving;
    const stl::shared_ptr<QMBattleUnit> enemy = FindEnemy(true);
    if (!enemy || !m_pOwner) return true;
    if (TestEnemyInCastRange(segment, enemy)) {
        // Under auto fight the range test may have passed for the side behind the owner, so the
        // figure is turned towards the enemy first.
        if (ActionShape* figure = m_pOwner->GetActionShape())
            figure->SetFaceLeftOrRight(m_pOwner->cell.x >= enemy->cell.x);
        return true;
    }
    cocos2d::CCPoint offset;
    // Without a segment there is no range to walk into.
    if (!QMSkillUnit::GetMovePosBySkill(segment, m_pOwner->cell, enemy->cell, offset)) return true;
    // The offset is relative to the owner, so it is added to its battle position.
    HeroMove(cocos2d::CCPoint(m_pOwner->battlePos.x + offset.x, m_pOwner->battlePos.y + offset.y));
    return false;
}

void BattleManager::EscapeMove() {
    using namespace battlemanagerai_detail;
    m_nAIPhase = BAP_Moving;
    if (!m_pOwner) return;
    const stl::shared_ptr<BattleUnitsManager> field = get_Battle();
    // Only a hero heads on, and only while the door is open or the field is moving on.
    const bool goAhead = m_pOwner->kind == QMUC_Hero && field &&
                         (field->get_DoorOpenOrClose() || field->IsMovingOn());
    for (int i = 0; i < kEscapeTries; ++i) {
        float degrees = static_cast<float>(KDX::RandomSource::Next() % 360);
        // A remainder of 10 gives (64 + 10) * 3 = 222; the largest, 63, gives 381.
        float distance = static_cast<float>((64 + KDX::RandomSource::Next() % 64) * 3);
        if (goAhead && i < kEscapeStraightTries) {
            // Zero degrees is straight along positive x, so these tries aim 256 units ahead.
            degrees = 0.0f;
            distance = kEscapeStraightDistance;
        }
        const float radians = degrees * kPi / 180.0f;
        const cocos2d::CCPoint target(m_pOwner->battlePos.x + std::cos(radians) * distance,
                                      m_pOwner->battlePos.y + std::sin(radians) * distance);
        if (m_pOwner->battleMove.TestPosMovable(target)) {
            HeroMove(target);
            return;
        }
    }
    // No point could be walked to, so the move is reported as ended; otherwise the step would wait
    // in the moving phase for a walk that never began.
    OnMoveEnd(false);
}

// ---- super armour by life ----

void BattleManager::InitBTRule() {
    if (!m_pAITable) return;
    const std::vector<BTShowRule>& rules = m_pAITable->BTRules;
    // A negative check timer also makes UpdateBTRule return at once, so a table without rules
    // gives no armour. Otherwise thresholds are per mille of life, and a first rule of 1000 is in
    // force from the start: rules (1000, 5, 10) and (500, 3, 0) leave HP 500, Dur 5, Inter 10.
    if (rules.empty()) {
        m_fBTCheckTimer = -1.0f;
        return;
    }
    // HP holds the next threshold, Dur and Inter the rule in force.
    if (rules[0].HP == 1000)
        m_BTRule = BTShowRule(rules.size() > 1 ? rules[1].HP : 0, rules[0].Dur, rules[0].Inter);
    else
        m_BTRule = BTShowRule(rules[0].HP, 0, 0);
    // Has to be set before the call below, which does nothing while this timer is negative.
    m_fBTCheckTimer = battlemanagerai_detail::kBTCheckInterval;
    UpdateBTRule();
}

void BattleManager::CheckBTRule() {
    const uint32_t threshold = m_BTRule.HP;
    // Threshold 0 means no further rule is waiting; the one in force goes on repeating.
    if (threshold == 0 || !m_pAITable || !m_pOwner || !m_pOwner->battleData) return;
    const long maxLife = m_pOwner->battleData->MaxLife.x;
    if (maxLife <= 0) return;
    // Threshold 500 fires at half life or less: 400 of 1000 passes, 501 does not.
    if (static_cast<float>(m_pOwner->life) / static_cast<float>(maxLife) > static_cast<float>(threshold) / 1000.0f)
        return;
    // Cleared first, so that if no lower rule follows, later checks stop at the zero test.
    m_BTRule.HP = 0;
    const std::vector<BTShowRule>& rules = m_pAITable->BTRules;
    for (size_t i = 0; i < rules.size(); ++i) {
        if (rules[i].HP != threshold) continue;
        m_BTRule.Dur = rules[i].Dur;
        m_BTRule.Inter = rules[i].Inter;
        // Rules of the same threshold would fire again at once: the next one lies below it.
        for (size_t j = i + 1; j < rules.size(); ++j) {
            // For thresholds 500, 500, 300 the second 500 is passed over and 300 comes next. The
            // search only looks further down the list, so rules are expected from high to low.
            if (rules[j].HP < threshold) {
                m_BTRule.HP = rules[j].HP;
                break;
            }
        }
        // Applied at once, which also restarts the repeat timer with the new rule's cycle. One
        // check handles one threshold, so a large loss of life steps through the rules one check
        // at a time.
        UpdateBTRule();
        return;
    }
}

void BattleManager::UpdateBTRule() {
    using namespace battlemanagerai_detail;
    if (m_fBTCheckTimer < 0.0f) return;
    if (m_BTRule.Dur != 0) {
        // Dur is in seconds and the state takes milliseconds: 5 becomes 5000. It is widened before
        // multiplying so a large value reaches the cap instead of wrapping.
        AddBattleState(BBS_NoHitStun, StateLengthMs(static_cast<unsigned long long>(m_BTRule.Dur) * 1000ULL), nullptr,
                       0);
        if (m_pOwner) {
            m_pOwner->AddEffect(kSuperArmourEffect, ConfigFile(kBTEffectKey), QMUnit::kEffectAtFeet, kBTEffectZ);
            m_pOwner->AddEffect(kSuperArmourEffect02, ConfigFile(kBTEffect02Key), QMUnit::kEffectAtFeet, kBTEffect02Z);
        }
    }
    // Dur 5 and Inter 10 repeat every 15 s: 5 s of armour, then 10 s without. If both are 0 the
    // repeat is switched off.
    const unsigned long long cycle = static_cast<unsigned long long>(m_BTRule.Dur) + m_BTRule.Inter;
    m_fBTRepeatTimer = cycle == 0 ? -1.0f : static_cast<float>(cycle);
}

}  // namespace Tessarine
