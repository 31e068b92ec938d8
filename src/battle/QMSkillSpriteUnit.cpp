/*
 * Builds and flies the sprite of a skill segment. create() picks a class by the segment's trail
 * and runs its init(), which copies the segment's numbers, makes the shape and sets the start.
 * After that update() advances the flight clock and derives the position from the share of flight
 * time gone, except for the follower, which steps towards its target, and the attacker-bound kind,
 * which copies its owner's position. The interval timer or a change of cell raises m_bEffectValid,
 * and DoSkillEffect() lowers it again. Death starts m_fOverTimer with the length of the end
 * actions, and the sprite is over once that falls below zero.
 */
#include "battle/QMSkillSpriteUnit.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/Language.h"
#include "base/XString.h"
#include "battle/BattleData.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillActionAtt.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCNode.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/NavigateMeth.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "map/Shape.h"
#include "map/UnitMoveInBattle.h"
#include "unit/QMBattleUnit.h"

namespace qmskillspriteunit_detail {

// Scene points in one battle cell.
const float kCellPixels = 32.0f;
// Half a cell: the range boxes of a sprite are counted in half cells around it.
const float kHalfCellPixels = 16.0f;

float Seconds(long long ms) {
    return static_cast<float>(static_cast<double>(ms) * 0.001);
}

// A cell count of the walk test, truncated toward zero; out-of-range values
// clamp (NaN reads 0) instead of converting past the int.
int CellCount(float value) {
    // NaN is the one value unequal to itself.
    if (!(value == value)) return 0;
    // The largest float below 2 to the power 31; the next float up would no longer fit an int.
    if (value >= 2147483520.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

// A record size as the int the range test takes.
int SizeArg(uint32_t v) {
    // Without the clamp a size above INT_MAX would turn negative in the cast.
    return v > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(v);
}

}  // namespace qmskillspriteunit_detail

namespace Tessarine {

using qmskillspriteunit_detail::kCellPixels;
using qmskillspriteunit_detail::kHalfCellPixels;

stl::shared_ptr<QMSkillSpriteUnit> QMSkillSpriteUnit::create(const stl::shared_ptr<QMSkillUnit>& skill) {
    if (!skill || !skill->get_Owner()) return stl::shared_ptr<QMSkillSpriteUnit>();
    const SkillSegmentAttribute* segment = skill->GetCurSegment();
    if (!segment) return stl::shared_ptr<QMSkillSpriteUnit>();
    stl::shared_ptr<QMSkillSpriteUnit> sprite;
    switch (segment->STrail) {
        case SSTC_Line:
        case SSTC_Line2:
            sprite = stl::shared_ptr<QMSkillSpriteUnit_Line>::make();
            break;
        case SSTC_Circle:
            sprite = stl::shared_ptr<QMSkillSpriteUnit_Circle>::make();
            break;
        case SSTC_ParaCurve:
            sprite = stl::shared_ptr<QMSkillSpriteUnit_ParaCurve>::make();
            break;
        case SSTC_FollowTarget:
            sprite = stl::shared_ptr<QMSkillSpriteUnit_FollowTarget>::make();
            break;
        case SSTC_WithAttacker:
            sprite = stl::shared_ptr<QMSkillSpriteUnit_WithAttacker>::make();
            break;
        default:
            return stl::shared_ptr<QMSkillSpriteUnit>();
    }
    // init() is virtual, so the chosen kind sets itself up. If it refuses after the base part has
    // put a shape in the layer, dropping the sprite here runs the destructor, which takes the
    // shape out again.
    if (!sprite || !sprite->init(skill)) return stl::shared_ptr<QMSkillSpriteUnit>();
    return sprite;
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

QMSkillSpriteUnit::~QMSkillSpriteUnit() {
    if (!m_pShape) return;
    // The local reference keeps the shape alive while the member is cleared and the layer lets go
    // of its own reference.
    REF<ActionShape> shape = m_pShape;
    m_pShape = nullptr;
    if (Layer* layer = shape->GetOwnerLayer())
        layer->RemoveShape(shape.get());
    else
        shape->Detach();
}

bool QMSkillSpriteUnit::init(const stl::shared_ptr<QMSkillUnit>& skill) {
    using qmskillspriteunit_detail::Seconds;
    if (!skill) return false;
    const stl::shared_ptr<QMBattleUnit> owner = skill->get_Owner();
    const SkillSegmentAttribute* segment = skill->GetCurSegment();
    if (!owner || !segment) return false;
    // Skill and owner are held weakly, so a sprite in flight does not keep either alive. Later
    // code has to lock them and cope with an empty result.
    m_wpSkill = skill;
    m_pSegment = segment;
    m_wpOwner = owner;

    m_bEffectValid = false;
    m_bDead = false;
    // A circling sprite has no rider even when the segment asks for one. The parabola and the
    // follower refuse to start with this flag set.
    m_bRidesOwner = segment->SR && segment->STrail != SSTC_Circle;
    // Fixed at launch: an owner who turns round later does not turn the flight.
    m_bFaceLeft = owner->IsFaceLeft();

    m_fFlightTime = Seconds(segment->SMSec);
    m_nDistance = segment->SDis;
    m_nRadius = segment->SRadius;
    m_fInterval = Seconds(segment->SInterval);
    m_fElapsed = 0;
    // Starting at zero makes the first frame with a positive dt drop below zero, so the sprite may
    // test for hits at once instead of after one interval.
    m_fIntervalTimer = 0;
    m_fOverTimer = 2.0f;
    m_fPauseTimer = -1.0f;

    // A sprite without a shape still flies and tests for hits; the code that uses m_pShape checks
    // for null.
    if (!segment->SAct.IsEmpty() && owner->scene) {
        Layer* roles = owner->scene->GetLayer(Scene::kRoleLayer);
        REF<Shape> made = Shape::makeShapeFromClassID(roles, kActionShapeClassID);
        ActionShape* shape = dynamic_cast<ActionShape*>(made.get());
        if (roles && shape) {
            // The layer gets a reference of its own beside the sprite's, which is why the
            // destructor has to remove the shape from the layer explicitly.
            roles->m_vShapes.push_back(made);
            m_pShape = shape;
            shape->set_SpriteFile(segment->SAct, true);
            shape->PrepareFile(2);
            // Taps go through a flying sprite.
            shape->Flags |= kShapeNeverHit;
            shape->set_ActName(kdx_singlebyte::XString(__language_translate_utf8("待机")), true, true, 0);
        }
    }
    return true;
}

bool QMSkillSpriteUnit::DoSkillEffect(const stl::shared_ptr<BattleUnitsManager>&) {
    // Uses up the permission to hit; the interval timer or a change of cell has to grant it again.
    m_bEffectValid = false;
    return true;
}

bool QMSkillSpriteUnit::UpdateClock(float dt) {
    // A dead sprite only runs down the time of its end actions. The timer is left alone during
    // flight, so IsOver() stays false until death.
    if (m_bDead) {
        m_fOverTimer -= dt;
        return false;
    }
    if (m_fPauseTimer >= 0) {
        m_fPauseTimer -= dt;
        // When the pause runs out, the node resumes and the timer becomes -1, so the sprite flies
        // on in this same frame with the full dt.
        if (m_fPauseTimer < 0) SetAttackPhase(-1.0f);
        if (m_fPauseTimer >= 0) return false;
    }
    m_fElapsed += dt;
    m_fIntervalTimer -= dt;
    if (m_fIntervalTimer < 0) {
        m_bEffectValid = true;
        // Set afresh rather than added to, so the overshoot is dropped: with an interval of 0.5, a
        // timer at -0.02 goes to 0.5 and not 0.48.
        m_fIntervalTimer = m_fInterval;
        RefreshCellXY();
    }
    // A flight of no time ends on its first frame.
    if (m_fElapsed > m_fFlightTime || !(m_fFlightTime > 0)) SetDead();
    return true;
}

void QMSkillSpriteUnit::update(float dt) {
    UpdateClock(dt);
}

float QMSkillSpriteUnit::FlightShare() const {
    // 0.5 s of a 2 s flight gives 0.25. The share is not capped, so it passes 1 in a frame that
    // oversteps the flight time.
    return m_fFlightTime > 0 ? m_fElapsed / m_fFlightTime : 0.0f;
}

void QMSkillSpriteUnit::AfterMove() {
    const int cell = GetStayedCell();
    // Entering another cell allows a hit test even before the interval has passed. Leaving the
    // grid counts too, since the cell then becomes -1.
    if (cell != m_nStayedCell) {
        m_nStayedCell = cell;
        m_bEffectValid = true;
    }
    RefreshCellXY();
}

void QMSkillSpriteUnit::SetAttackPhase(float seconds) {
    // The timer is set before the shape is looked up, so a sprite without a node pauses and
    // resumes as well.
    m_fPauseTimer = seconds;
    cocos2d::CCNode* node = m_pShape ? m_pShape->GetNode() : nullptr;
    if (!node) return;
    if (seconds < 0)
        node->resumeSchedulerAndActions();
    else
        node->pauseSchedulerAndActions();
}

const SkillAttribute* QMSkillSpriteUnit::get_Att() const {
    stl::shared_ptr<QMSkillUnit> skill = m_wpSkill.lock();
    return skill ? skill->GetSkillAttribute() : nullptr;
}

int QMSkillSpriteUnit::GetStayedCell() const {
    const stl::shared_ptr<QMBattleUnit> owner = m_wpOwner.lock();
    if (!owner || !owner->scene) return -1;
    Layer* ground = owner->scene->GetLayer(Scene::kGroundLayer);
    NavigateMeth* mesh = ground ? ground->get_Navigate().get() : nullptr;
    if (!mesh) return -1;
    float tx = 0;
    float ty = 0;
    // The grid is searched in tile coordinates, so the layer position has to be converted before
    // Pick().
    ground->LayerToTile(&m_Position, tx, ty);
    Quadrilateral::Location at;
    at.cell = -1;
    at.x = 0;
    at.y = 0;
    if (!mesh->Pick(RNVector2<float>(tx, ty), at)) return -1;
    return at.cell;
}

void QMSkillSpriteUnit::RefreshCellXY() {
    const int cell = GetStayedCell();
    const stl::shared_ptr<QMBattleUnit> owner = m_wpOwner.lock();
    // Off the grid the last known x and y stay. The check also keeps -1 from becoming a huge
    // unsigned cell number in the call below.
    if (cell < 0 || !owner || !owner->scene) return;
    long x = 0;
    long y = 0;
    if (!owner->scene->GetCellXY(static_cast<unsigned>(cell), x, y)) return;
    m_nCellX = x;
    m_nCellY = y;
}

cocos2d::CCPoint QMSkillSpriteUnit::StartPoint(const QMBattleUnit& owner) const {
    cocos2d::CCPoint p = owner.battlePos;
    if (!m_pSegment) return p;
    const float forward = static_cast<float>(m_pSegment->Origin) * kCellPixels;
    // With Origin 2 the start lies 64 points ahead: added to x when facing right, taken off when
    // facing left.
    p.x += m_bFaceLeft ? -forward : forward;
    p.y += static_cast<float>(m_pSegment->OriginH) * kCellPixels;
    return p;
}

void QMSkillSpriteUnit::PlaceShape() {
    if (m_pShape) m_pShape->set_Location(m_Position, 0);
}

float QMSkillSpriteUnit::PlayEndActions(bool onHit) {
    float longest = 0;
    if (!m_pSegment) return longest;
    const SkillSegmentActionList& list = onHit ? m_pSegment->SHAction : m_pSegment->SDAction;
    for (const SkillSegmentAction& entry : list) {
        // An entry whose class id made no action has nothing to play.
        if (!entry.Action) continue;
        const float secs = onHit ? entry.Action->OnSpriteHit(this) : entry.Action->OnSpriteDead(this);
        // The actions run side by side, so the longest one decides how long the dead sprite stays.
        // With none it is 0, and the next update with a positive dt ends it.
        if (secs > longest) longest = secs;
    }
    return longest;
}

void QMSkillSpriteUnit::SetDead() {
    // Set before the end actions run, so they already see a dead sprite.
    m_bDead = true;
    m_fOverTimer = PlayEndActions(false);
}

void QMSkillSpriteUnit::SetHitDead() {
    m_bDead = true;
    m_fOverTimer = PlayEndActions(true);
}

void QMSkillSpriteUnit::OnHit() {
    if (!m_pSegment) return;
    // The sprite lives on here, so the returned durations are ignored. SetHitDead() plays the
    // whole list instead, without asking IsAttackedTarget().
    for (const SkillSegmentAction& entry : m_pSegment->SHAction)
        if (entry.Action && entry.Action->IsAttackedTarget()) entry.Action->OnSpriteHit(this);
}

bool QMSkillSpriteUnit::TestInSpriteAttackRange(const stl::shared_ptr<QMBattleUnit>& target,
                                                const TPoint<long>& pos) const {
    using qmskillspriteunit_detail::SizeArg;
    if (!target || !m_pSegment) return false;
    // A target whose record is not a BattleAttribute counts as one by one.
    int bodyW = 1;
    int bodyH = 1;
    if (const BattleAttribute* record = dynamic_cast<const BattleAttribute*>(target->attribute.get())) {
        bodyW = SizeArg(record->BR);
        bodyH = SizeArg(record->BH);
    }
    return QMSkillUnit::TestInRangeByPos_SR(pos, target->cell, bodyW, bodyH, SizeArg(m_pSegment->RangeW),
                                            SizeArg(m_pSegment->RangeH));
}

// ---- line ----

bool QMSkillSpriteUnit_Line::init(const stl::shared_ptr<QMSkillUnit>& skill) {
    if (!QMSkillSpriteUnit::init(skill)) return false;
    const stl::shared_ptr<QMBattleUnit> owner = get_Owner();
    if (!owner) return false;
    m_StartPos = StartPoint(*owner);
    // The rider keeps its own height, so the test takes the start's x but the owner's y. A start
    // the owner could not stand on cancels the sprite.
    if (m_bRidesOwner && !owner->battleMove.IsValidPos(cocos2d::CCPoint(m_StartPos.x, owner->battlePos.y)))
        return false;
    m_Position = m_StartPos;
    m_fTravelled = 0;
    if (m_pShape) {
        PlaceShape();
        m_pShape->SetFlip(m_bFaceLeft);
    }
    // Needs m_Position, set above. Storing the cell now keeps the first AfterMove() from taking
    // the launch cell for a new one.
    m_nStayedCell = GetStayedCell();
    RefreshCellXY();
    return true;
}

void QMSkillSpriteUnit_Line::update(float dt) {
    // The position below is worked out from elapsed time and not added up, so a paused or dead
    // frame, where the clock stands still, gives the same straight-line point again.
    QMSkillSpriteUnit::update(dt);
    if (!(m_fFlightTime > 0)) return;
    m_fTravelled = FlightShare() * static_cast<float>(m_nDistance);
    const float signedTravel = m_bFaceLeft ? -m_fTravelled : m_fTravelled;
    cocos2d::CCPoint point(m_StartPos.x + signedTravel, m_StartPos.y);
    const stl::shared_ptr<QMBattleUnit> owner = get_Owner();
    const bool rides = m_bRidesOwner && owner;
    if (rides) {
        // The sprite stops where its rider could not follow.
        const int cells = qmskillspriteunit_detail::CellCount((signedTravel + 31.0f) * 0.03125f);
        cocos2d::CCPoint found;
        if (owner->battleMove.FindValidPosInDirection(cocos2d::CCPoint(point.x, owner->battlePos.y), cells, found))
            point.x = found.x;
        else
            point = m_StartPos;
    }
    m_Position = point;
    PlaceShape();
    if (rides) {
        const cocos2d::CCPoint ride(m_Position.x, owner->battlePos.y);
        // Tested again because the fallback to the start point has not been checked in this frame;
        // a rider that cannot stand there stays where it is.
        if (owner->battleMove.IsValidPos(ride)) owner->set_Location(ride, true, true);
    }
}

void QMSkillSpriteUnit_Line::PasteEnemy(const stl::shared_ptr<QMBattleUnit>& target) {
    // Targets that are not action-locked are not carried.
    if (!target || !target->actionLocked || !m_pSegment) return;
    const float distance = static_cast<float>(m_nDistance);
    if (!(m_fTravelled < distance) || !(m_fFlightTime > 0)) return;
    // Distance flown in one interval: 320 pixels in 1 s with an interval of 0.25 s makes 80.
    const float step = distance * m_fInterval / m_fFlightTime;
    const float rest = distance - m_fTravelled;
    // Without a step per interval there is nothing to carry the target over.
    if (!(step > 0) || !std::isfinite(step)) return;
    const float front = static_cast<float>(m_pSegment->RangeW) * kHalfCellPixels;
    // Moves the contact point to the front edge of the range, 64 points ahead for RangeW 4. The
    // shape is not redrawn here, and the next update() works the position out from the start point
    // again.
    m_Position.x += m_bFaceLeft ? -front : front;
    const float carried = std::min(step, rest);
    // Near the end both distance and time shrink, which keeps the speed: with 40 of an 80 step
    // left, the target is carried 40 in 0.125 s rather than 0.25 s.
    const float secs = rest < step ? m_fInterval * rest / step : m_fInterval;
    target->battleSkill.PastedSkill(m_Position, carried, secs, m_bFaceLeft);
}

// ---- circle ----

bool QMSkillSpriteUnit_Circle::init(const stl::shared_ptr<QMSkillUnit>& skill) {
    return QMSkillSpriteUnit::init(skill);
}

void QMSkillSpriteUnit_Circle::update(float dt) {
    QMSkillSpriteUnit::update(dt);
    if (!(m_fFlightTime > 0)) return;
    const stl::shared_ptr<QMBattleUnit> owner = get_Owner();
    if (!owner) return;
    // The segment's distance serves as degrees here: 360 over 2 s stands at 90 after 0.5 s. The
    // circle starts on the positive x side whichever way the owner faces.
    m_fAngle = FlightShare() * static_cast<float>(m_nDistance);
    const float radians = m_fAngle * kDegToRad;
    const float radius = static_cast<float>(m_nRadius);
    // Taken from the owner's present position, so the circle moves along with the owner.
    m_Position = cocos2d::CCPoint(owner->battlePos.x + std::cos(radians) * radius,
                                  owner->battlePos.y + std::sin(radians) * radius);
    if (m_pSegment && m_pSegment->OriginH != 0) m_Position.y += static_cast<float>(m_pSegment->OriginH) * kCellPixels;
    PlaceShape();
}

// ---- parabola ----

bool QMSkillSpriteUnit_ParaCurve::init(const stl::shared_ptr<QMSkillUnit>& skill) {
    if (!QMSkillSpriteUnit::init(skill)) return false;
    // A lob has no rider, and a lob of no length has no curve.
    if (m_bRidesOwner || m_nDistance == 0) return false;
    const stl::shared_ptr<QMBattleUnit> owner = get_Owner();
    if (!owner) return false;
    m_StartPos = StartPoint(*owner);
    m_Position = m_StartPos;
    m_fX = 0;
    if (m_pShape) {
        PlaceShape();
        m_pShape->SetFlip(m_bFaceLeft);
    }
    m_nStayedCell = GetStayedCell();
    RefreshCellXY();
    const double d = static_cast<double>(m_nDistance);
    // The curve y = a * x * x + b * x is zero at 0 and d and peaks at d / 2. For d 200 and radius
    // 100, a is -0.01 and b is 2, so x 100 gives -100 + 200 = 100. Doubles keep d * d from
    // overflowing an int.
    const double a = -4.0 * static_cast<double>(m_nRadius) / (d * d);
    m_fA = static_cast<float>(a);
    m_fB = static_cast<float>(-a * d);
    return true;
}

void QMSkillSpriteUnit_ParaCurve::update(float dt) {
    QMSkillSpriteUnit::update(dt);
    // The base update may just have ended the flight. Returning then leaves the sprite at its last
    // point on the curve instead of past the landing point.
    if (m_bDead || !(m_fFlightTime > 0)) return;
    m_fX = FlightShare() * static_cast<float>(m_nDistance);
    if (!get_Owner()) return;
    const float x = m_fX;
    m_Position = cocos2d::CCPoint(m_bFaceLeft ? m_StartPos.x - x : m_StartPos.x + x,
                                  m_StartPos.y + m_fA * x * x + m_fB * x);
    PlaceShape();
}

// ---- follower ----

bool QMSkillSpriteUnit_FollowTarget::init(const stl::shared_ptr<QMSkillUnit>& skill) {
    if (!QMSkillSpriteUnit::init(skill)) return false;
    if (m_bRidesOwner) return false;
    const stl::shared_ptr<QMBattleUnit> owner = get_Owner();
    if (!owner) return false;
    m_StartPos = StartPoint(*owner);
    m_Position = m_StartPos;
    m_nStayedCell = GetStayedCell();
    RefreshCellXY();
    return true;
}

bool QMSkillSpriteUnit_FollowTarget::SetTarget(const stl::shared_ptr<QMBattleUnit>& target) {
    // A null target is refused and leaves an earlier one in place.
    if (!target) return false;
    m_wpTarget = target;
    return true;
}

void QMSkillSpriteUnit_FollowTarget::update(float dt) {
    // The base clock is not used in this class, so the end timer has to run down here or the
    // sprite would never be over.
    if (m_bDead) {
        m_fOverTimer -= dt;
        return;
    }
    // A flight of no time ends at once, where it started.
    if (!(m_fFlightTime > 0)) {
        m_fElapsed += dt;
        SetDead();
        return;
    }
    m_fElapsed += dt;
    m_fIntervalTimer -= dt;
    // During a chase the timer stays below zero, so the sprite steps in every frame until the
    // target is within reach. The hit then restarts the timer, and the sprite holds its place
    // until the interval has passed.
    if (m_fIntervalTimer < 0) {
        // The radius serves as speed: 300 with a dt of 0.02 gives a step of 6 pixels.
        const float step = dt * static_cast<float>(m_nRadius);
        const stl::shared_ptr<QMBattleUnit> target = m_wpTarget.lock();
        if (target && !target->IsDead()) {
            const cocos2d::CCPoint to = target->battlePos;
            // The direction is taken anew for each step, so the path bends after a moving target.
            const float angle = std::atan2(to.y - m_Position.y, to.x - m_Position.x);
            m_Position.x += std::cos(angle) * step;
            m_Position.y += std::sin(angle) * step;
            PlaceShape();
            const float reachX = m_pSegment ? static_cast<float>(m_pSegment->RangeW) * kHalfCellPixels : 0.0f;
            const float reachY = m_pSegment ? static_cast<float>(m_pSegment->RangeH) * kHalfCellPixels : 0.0f;
            // Measured after the step and on each axis alone, so the reach is a box: RangeW 4
            // means less than 64 points to either side. A range of 0 never counts as reached.
            if (std::fabs(to.x - m_Position.x) < reachX && std::fabs(to.y - m_Position.y) < reachY) {
                m_bEffectValid = true;
                m_fIntervalTimer = m_fInterval;
                RefreshCellXY();
            }
        } else {
            // With no living target there is nothing to measure against, so the step goes along
            // the launch facing and allows a hit test by itself.
            m_Position.x += m_bFaceLeft ? -step : step;
            PlaceShape();
            m_bEffectValid = true;
            m_fIntervalTimer = m_fInterval;
            RefreshCellXY();
        }
    }
    if (m_fElapsed > m_fFlightTime) SetDead();
}

// ---- bound to the attacker ----

bool QMSkillSpriteUnit_WithAttacker::init(const stl::shared_ptr<QMSkillUnit>& skill) {
    if (!QMSkillSpriteUnit::init(skill)) return false;
    const stl::shared_ptr<QMBattleUnit> owner = get_Owner();
    if (!owner) return false;
    // Starts at the owner's own position; Origin and OriginH are not applied to this kind.
    m_Position = owner->battlePos;
    if (m_pShape) {
        PlaceShape();
        m_pShape->SetFlip(owner->IsFaceLeft());
    }
    m_nStayedCell = GetStayedCell();
    RefreshCellXY();
    return true;
}

void QMSkillSpriteUnit_WithAttacker::update(float dt) {
    QMSkillSpriteUnit::update(dt);
    if (!(m_fFlightTime > 0)) return;
    const stl::shared_ptr<QMBattleUnit> owner = get_Owner();
    if (!owner) return;
    // Does not depend on the clock, so the sprite stays with its owner while paused and while its
    // end actions play.
    m_Position = owner->battlePos;
    if (m_pShape) {
        PlaceShape();
        // Turns the picture alone; m_bFaceLeft keeps the facing from launch.
        m_pShape->SetFlip(owner->IsFaceLeft());
    }
}

}  // namespace Tessarine
