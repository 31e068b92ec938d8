/*
 * Keeps a fighting unit's life and mana and plays skill and show actions, either at once or after
 * a delay. The Show_ and BattleShow_ methods put delayed actions into four queues, and
 * updateActionShow ages those queues by the frame time and runs what is due. The setters and
 * AddLife and AddMana announce changes through battleEvent, while resetAtt clears the values
 * silently. The controller gets the frame in updateBattle, and its buff layer goes into the stat
 * getters. Queue entries hold raw pointers, so actions, segments and skills must outlive them.
 */
#include "unit/QMBattleUnit.h"

#include <climits>
#include <cstdint>

#include "app/AppDelegate.h"
#include "battle/BattleManager.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillActionAttEx.h"

namespace Tessarine {

namespace qmbattleunit_detail {

// Runs every entry of a queue that is due and ages the others by the frame.
// Only the entries present when the frame began are examined; a due entry
// leaves the queue before its action runs, so an action may add to the queue
// or empty it (SetDead) without upsetting the walk.
template <class Entry, class Run>
void ProcessQueue(std::vector<Entry>& queue, float dt, Run run) {
    // dt is in seconds, elapsed and Delay in milliseconds. An entry is tested before it is aged,
    // so with Delay 500 and frames of 0.25 s it goes 0, 250, 500 and runs in the third frame.
    const float addMs = dt * 1000.0f;
    size_t toExamine = queue.size();
    size_t i = 0;
    // The counter keeps entries added by an action out of this walk; the size test stops it when
    // an action has emptied the queue.
    while (toExamine > 0 && i < queue.size()) {
        --toExamine;
        Entry& entry = queue[i];
        if (!entry.action || entry.elapsed >= static_cast<float>(entry.action->Delay)) {
            // A copy is needed because erase moves later entries into this slot. For the same
            // reason i stays put after a removal.
            const Entry due = entry;
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
            if (due.action) run(due);
        } else {
            entry.elapsed += addMs;
            ++i;
        }
    }
}

// The event argument of a change from old to now, kept in int range.
int ChangeOf(uint32_t now, uint32_t old) {
    // Widened first because unsigned subtraction would wrap: from 5 to 3 must give -2, not
    // 4294967294. A rise from 0 to 3000000000 is reported as INT_MAX.
    const long long change = static_cast<long long>(now) - static_cast<long long>(old);
    if (change > INT_MAX) return INT_MAX;
    if (change < INT_MIN) return INT_MIN;
    return static_cast<int>(change);
}

// A block value as a life or mana bound (negative counts as 0).
uint32_t BoundOf(long value) {
    if (value <= 0) return 0;
    if (static_cast<unsigned long>(value) > UINT32_MAX) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// life or mana moved by delta, kept between 0 and bound.
uint32_t MovedWithin(uint32_t value, int delta, uint32_t bound) {
    long long moved = static_cast<long long>(value) + delta;
    // The bound limits gains only. With value 150 and bound 100, a delta of -20 gives 130, while
    // +5 gives 100.
    if (delta > 0) {
        if (moved > static_cast<long long>(bound)) moved = bound;
    } else if (moved < 0) {
        moved = 0;
    }
    if (moved > static_cast<long long>(UINT32_MAX)) moved = UINT32_MAX;
    return static_cast<uint32_t>(moved);
}

}  // namespace qmbattleunit_detail

// Life starts at 0, so a new unit counts as dead and AddLife refuses it until SetLife gives it a
// value. A showTimer of -1 means no show is running.
QMBattleUnit::QMBattleUnit()
    : battleData(nullptr),
      battleEvent(),
      controller(),
      battleMove(),
      battlePos(),
      battleSkill(),
      battleId(0),
      party(0),
      life(0),
      mana(0),
      visible(true),
      master(),
      stunProof(false),
      actionLocked(false),
      displaceable(false),
      canMove(true),
      moving(false),
      floatState(0),
      cellIndex(-1),
      cell(),
      autoFight(false),
      regainCount(0),
      showTimer(-1.0f) {
    kind = QMUC_Battle;
    battleMove.SetUnit(this);
    battleSkill.SetUnit(this);
}

QMBattleUnit::~QMBattleUnit() {
    // A controller held elsewhere must not reach back into a dead unit.
    if (controller && controller->get_Owner() == this) controller->SetOwner(nullptr);
}

void QMBattleUnit::update(float dt) {
    QMUnit::update(dt);
    battleMove.update(dt);
}

void QMBattleUnit::OnFinalDestroy() {
    QMUnit::OnFinalDestroy();
    // Only the pointer is dropped. In QMBuddyUnit, for example, it points into the record copy
    // that attribute refers to.
    battleData = nullptr;
    // The owner test leaves a controller alone if it already drives another unit.
    if (controller && controller->get_Owner() == this) controller->SetOwner(nullptr);
    controller.reset();
}

bool QMBattleUnit::updateBattle(float dt) {
    // Held locally: the controller's update may replace the unit's controller.
    stl::shared_ptr<BattleManager> running = controller;
    // A missing controller counts as finished. One that finishes during the two updates below
    // still returns true for this frame.
    if (!running || running->IsFinished()) return false;
    running->update_Client(dt);
    running->update_Sprite(dt);
    return true;
}

// The fields are written directly, without battleEvent, so listeners are not told. Life 0 makes
// the unit count as dead until it is set again.
void QMBattleUnit::resetAtt() {
    life = 0;
    mana = 0;
    stunProof = false;
    actionLocked = false;
    displaceable = false;
    moving = false;
    canMove = true;
    floatState = 0;
}

// A plain battle unit has no skills, so these three lookups return an empty pointer that callers
// must test.
stl::shared_ptr<QMSkillUnit> QMBattleUnit::GetSkillUnit(const SkillAttribute*) {
    return stl::shared_ptr<QMSkillUnit>();
}

stl::shared_ptr<QMSkillUnit> QMBattleUnit::GetSkillUnit(unsigned) {
    return stl::shared_ptr<QMSkillUnit>();
}

stl::shared_ptr<QMSkillUnit> QMBattleUnit::GetConfigSkill(unsigned) {
    return stl::shared_ptr<QMSkillUnit>();
}

void QMBattleUnit::SetLife(unsigned value) {
    const uint32_t old = life;
    // Stored before the event, so a listener reads the new value. Nothing here holds it under
    // MaxLife, and setting an equal value still sends an event with 0.
    life = value;
    battleEvent(this, BUE_LifeChanged, qmbattleunit_detail::ChangeOf(value, old));
}

void QMBattleUnit::SetMana(unsigned value) {
    const uint32_t old = mana;
    mana = value;
    battleEvent(this, BUE_ManaChanged, qmbattleunit_detail::ChangeOf(value, old));
}

bool QMBattleUnit::IsFaceLeft() const {
    // A unit without a figure faces right.
    return actionShape ? actionShape->IsFaceLeft() : false;
}

void QMBattleUnit::GetSkillHitPos(const SkillSegmentAttribute* segment, cocos2d::CCPoint& point) {
    if (!segment) return;
    // The offset is added to the caller's point, mirrored when facing left. From (500, 300) facing
    // left, Origin 2, OriginH 1 and a line trail with SDis 100 give x = 500 - 64 - 50 = 386 and y
    // = 332.
    const float side = IsFaceLeft() ? -1.0f : 1.0f;
    point.y += static_cast<float>(segment->OriginH) * 32.0f;
    point.x += side * static_cast<float>(segment->Origin) * 32.0f;
    if (segment->STrail == SSTC_Line) point.x += side * static_cast<float>(segment->SDis / 2);
}

void QMBattleUnit::SetDead() {
    SetLife(0);
    // A negative timer makes later calls of updateActionShow skip the show branch.
    showTimer = -1.0f;
    showQueue.clear();
    attackQueue.clear();
    castQueue.clear();
    // Hit reactions already queued still play.
}

bool QMBattleUnit::AddLife(int delta) {
    if (IsDead()) return false;
    // Without battle values there is no maximum to hold life under.
    const uint32_t maxLife = battleData ? qmbattleunit_detail::BoundOf(battleData->MaxLife.x) : UINT32_MAX;
    life = qmbattleunit_detail::MovedWithin(life, delta, maxLife);
    if (delta < 0 && attribute && !attribute->BeAttackSound.IsEmpty()) {
        if (AppDelegate* app = sharedAppDelegate()) app->PlaySound(attribute->BeAttackSound.c_str(), false);
    }
    // The event carries the delta as requested, not the part that took effect: life 10 with -50
    // ends at 0 and still reports -50.
    battleEvent(this, BUE_LifeChanged, delta);
    return true;
}

bool QMBattleUnit::AddMana(int delta) {
    if (IsDead()) return false;
    const uint32_t maxMana = battleData ? qmbattleunit_detail::BoundOf(battleData->MaxMana.x) : UINT32_MAX;
    uint32_t value = mana;
    if (delta != 0) value = qmbattleunit_detail::MovedWithin(mana, delta, maxMana);
    // Going through SetMana makes the event report the real change: mana 90 of 100 with +30
    // reports 10.
    SetMana(value);
    return true;
}

void QMBattleUnit::updateActionShow(float dt) {
    using qmbattleunit_detail::ProcessQueue;
    if (showTimer >= 0) {
        showTimer -= dt;
        ProcessQueue(showQueue, dt, [this](const ShowEntry& e) { e.action->OnShow(this); });
        // The timer drops below zero once per show, so this ending runs once. resetAtt is virtual
        // and lets a derived unit restore its own values; setVisible undoes the hiding done by
        // BattleShow_AddUnit.
        if (showTimer < 0) {
            resetAtt();
            setVisible(true);
            if (actionShape) actionShape->set_ActName("待机", true, true, 0);
        }
    }
    // The order matters: an attack entry added by a cast action here is already examined and aged
    // in the same call.
    ProcessQueue(castQueue, dt, [this](const CastEntry& e) { e.action->OnCast(this, e.skill); });
    ProcessQueue(attackQueue, dt, [this](const AttackEntry& e) {
        e.action->OnAttack(this, e.segment, e.position, e.faceLeft);
    });
    ProcessQueue(damageQueue, dt, [this](const DamageEntry& e) { e.action->OnDamage(this, e.a, e.b, e.c, e.x, e.y); });
}

void QMBattleUnit::Show_AddCastSkillUnit(const SkillAttribute* skill) {
    if (!skill) return;
    for (const SkillSegmentAction& entry : skill->CastActions) {
        SkillActionAtt* action = entry.Action.get();
        if (!action) continue;
        // An action without delay runs inside this call and does not wait for the next
        // updateActionShow.
        if (action->Delay != 0) {
            castQueue.push_back(CastEntry{0.0f, action, skill});
        } else {
            action->OnCast(this, skill);
        }
    }
}

void QMBattleUnit::Show_AddAttackUnit(const SkillSegmentAttribute* segment, bool force) {
    if (!segment) return;
    for (const SkillSegmentAction& entry : segment->Action) {
        SkillActionAtt* action = entry.Action.get();
        if (!action || !action->IsAttackerAction()) continue;
        // Without force, actions marked IsAttackedTarget are left out.
        if (!force && action->IsAttackedTarget()) continue;
        if (action->Delay != 0) {
            // Position and facing are stored now, so a delayed attack plays from where the unit
            // stood when it was queued, even if it has moved since.
            attackQueue.push_back(AttackEntry{0.0f, action, segment, battlePos, IsFaceLeft()});
        } else {
            action->OnAttack(this, segment, battlePos, IsFaceLeft());
        }
    }
}

void QMBattleUnit::Show_AddDamageUnit(const SkillSegmentAttribute* segment, int a, int b,
                                      const QMBattleUnit* attacker, int c) {
    if (!segment) return;
    for (const SkillSegmentAction& entry : segment->Action) {
        SkillActionAtt* action = entry.Action.get();
        if (!action || !action->IsTargeterAction()) continue;
        float x = 0;
        float y = 0;
        const SkillActionAtt_InjuredMove* push = dynamic_cast<const SkillActionAtt_InjuredMove*>(action);
        // A knock-back lands away from the attacker; without one there is
        // nothing to push away from.
        if (push && push->Move == SAMC_ToPoint && attacker) {
            // The lowest bit of c gives the push direction, set meaning left.
            const bool toLeft = (c & 1) != 0;
            const float origin = static_cast<float>(segment->Origin);
            cocos2d::CCPoint start = attacker->battlePos;
            start.x += toLeft ? -origin : origin;
            // Summed in 64 bits and clamped so that large table values cannot overflow. Origin 2
            // and RangeW 6 give 2 + 3 = 5, searched as -5 when pushing left.
            long long cells = static_cast<long long>(segment->Origin) + segment->RangeW / 2;
            if (cells > INT_MAX) cells = INT_MAX;
            int n = static_cast<int>(cells);
            if (toLeft) n = -n;
            cocos2d::CCPoint out;
            // If the search finds no place, the attacker's own position is the landing point. It
            // is fixed here, when the hit is added, not when a delayed action plays.
            if (!battleMove.FindValidPosInDirection(start, n, out)) out = attacker->battlePos;
            x = out.x;
            y = out.y;
        }
        if (action->Delay != 0) {
            damageQueue.push_back(DamageEntry{0.0f, action, a, b, c, x, y});
        } else {
            action->OnDamage(this, a, b, c, x, y);
        }
    }
}

void QMBattleUnit::BattleShow_AddUnit(const MonsterShowAttribute* show) {
    if (!show) return;
    if (!show->Show) setVisible(false);
    for (const MonsterShowAction& entry : show->Action) {
        if (MonsterShowActionAtt* action = entry.Action.get()) showQueue.push_back(ShowEntry{0.0f, action});
    }
    // Milliseconds become seconds, 1500 giving 1.5. A Duration of 0 still starts a show, which
    // ends at the next updateActionShow with a positive dt. A new show replaces the running timer.
    showTimer = static_cast<float>(show->Duration) * 0.001f;
}

int QMBattleUnit::GetBattleDataWithBuff(int kind) const {
    const BattleData_Buff* buff = controller ? &controller->GetBuffLayer() : nullptr;
    const long value = BattleData_Buff::GetBattleValue(battleData, buff, kind);
    // long can be wider than int, so the value is clamped, not cut.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int QMBattleUnit::GetSecialBattleDataWithBuff(int kind, int base) const {
    const BattleData_Buff* buff = controller ? &controller->GetBuffLayer() : nullptr;
    return static_cast<int>(BattleData_Buff::GetSpecialValue(buff, kind, base));
}

void QMBattleUnit::set_Location(const cocos2d::CCPoint& point, bool moveShape, bool moveCamera) {
    // The position and the cell update happen on every call; the two flags govern only the figure
    // and the camera.
    battlePos = point;
    if (moveShape && actionShape) actionShape->set_Location(point, 0);
    battleMove.UpdateCellPos(point);
    if (moveCamera) battleMove.UpdateCameraPos();
}

void QMBattleUnit::setVisible(bool value) {
    visible = value;
    if (actionShape) actionShape->set_Visible(value);
    // Sent even when the flag did not change, and also for a unit without a figure.
    battleEvent(this, BUE_Visible, value ? 1 : 0);
}

void QMBattleUnit::PreloadAllBattleSource() {
    if (actionShape) actionShape->PrepareFile(1);
    PreloadSkillEffect();
}

}  // namespace Tessarine
