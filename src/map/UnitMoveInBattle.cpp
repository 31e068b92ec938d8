/*
 * Moves a battle unit over the ground layer's mesh and shows what skills do to it. Each update
 * takes one step, along a found path or in a joystick direction, depending on m_bAutoMove, and
 * only while the unit's own moving flag is set; the end of a path walk goes to the battle
 * controller, and in a duel the lead hero's position is sent to the server at intervals. The skill
 * half draws range markers, damage numbers and effects on a layer, and PastedSkill sweeps a unit
 * along using the position searches of the walking half. Both halves need a successful Init first,
 * which gives them their unit.
 */
#include "map/UnitMoveInBattle.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/CommonLayout.h"
#include "app/Language.h"
#include "base/RandomSource.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCPlatformMacros.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/AnimateAction.h"
#include "map/CCWalkTile.h"
#include "map/Layer.h"
#include "map/NavigateMeth.h"
#include "map/RoleActions.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "map/ShapeFunction.h"
#include "net/NetPacket.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMHeroUnit.h"

namespace unitmoveinbattle_detail {

// A battle cell is 32 points wide.
const float kCellWidth = 32.0f;
// A joystick direction within this of an axis slides only when both sides of
// that axis are free.
const float kAxisBand = 0.3f;
// How long a flying segment's range stays.
const float kSpriteRangeSeconds = 0.5f;

// A position as a packet integer, truncated toward zero; a value the integer
// cannot hold is clamped (NaN reads 0) rather than converted out of range.
int TruncateToInt(float value) {
    // NaN is the one value unequal to itself. It must go first, as both range tests below are
    // false for it and the cast would then be undefined.
    if (!(value == value)) return 0;
    // 2147483520 is the largest float below 2^31, so whatever passes this test fits an int. In
    // range the cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (value >= 2147483520.0f) return 2147483647;
    // Written as a difference because 2147483648 does not fit an int before the minus sign is
    // applied.
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

}  // namespace unitmoveinbattle_detail

namespace Tessarine {

using unitmoveinbattle_detail::kCellWidth;

// The pace used when a unit brings none of its own, in units per second at figure scale 1; see
// Speed().
int32_t UnitMoveInBattle::sn_Speed = 150;

// ---- UnitMoveInBattle ----

UnitMoveInBattle::UnitMoveInBattle()
    : m_pUnit(nullptr),
      m_ptReserved(),
      m_fStopMark(-1.0f),
      m_fReserved(1.0f),
      m_lstReserved(),
      m_fMoveAngle(0.0f),
      m_bFollowCamera(false),
      m_TargetPos(),
      m_bAutoMove(false),
      m_vPoints(),
      m_nIndex(-1),
      m_LastSyncPos(),
      m_nLastSyncTime(0),
      m_bWasMoving(false) {}

UnitMoveInBattle::~UnitMoveInBattle() {}

// Null without a unit or a scene, so the methods built on it can be called before Init.
Layer* UnitMoveInBattle::Ground() const {
    if (!m_pUnit || !m_pUnit->scene) return nullptr;
    return m_pUnit->scene->GetLayer(Scene::kGroundLayer);
}

// A mesh implies a unit, a scene and a ground layer. Callers rely on this: after testing Mesh()
// they use *Ground() and m_pUnit without another test. The pointer is borrowed from the layer and
// is kept no longer than one method.
NavigateMeth* UnitMoveInBattle::Mesh() const {
    Layer* ground = Ground();
    return ground ? ground->get_Navigate().get() : nullptr;
}

namespace {

// The mesh location of a layer point.
Quadrilateral::Location Locate(const Layer& ground, const NavigateMeth& mesh, const cocos2d::CCPoint& p) {
    float tx = 0;
    float ty = 0;
    // The mesh works in tiles while units stand in layer coordinates, so the point is converted
    // before the pick.
    ground.LayerToTile(&p, tx, ty);
    Quadrilateral::Location at;
    at.cell = -1;
    at.x = 0;
    at.y = 0;
    mesh.Pick(RNVector2<float>(tx, ty), at);
    return at;
}

}  // namespace

// A buffed value of 0 counts as not set and gives way to sn_Speed. At 150, a frame of 0.02 seconds
// and scale 1 make a step of 3.
float UnitMoveInBattle::Speed() const {
    const int buffed = m_pUnit ? m_pUnit->GetBattleDataWithBuff(10) : 0;
    return static_cast<float>(buffed != 0 ? buffed : sn_Speed);
}

// Tells the controller that a path walk is over: failed is true when SetMoveTargetPos got no
// usable path, false when updateAutoMove arrived or had no path left. Both call it as their last
// step. A unit without a controller ends its walk silently.
void UnitMoveInBattle::EndMove(bool failed) {
    // Held: the controller may let go of itself or the unit's walk here.
    stl::shared_ptr<BattleManager> controller = m_pUnit ? m_pUnit->controller : stl::shared_ptr<BattleManager>();
    if (controller) controller->OnMoveEnd(failed);
}

bool UnitMoveInBattle::Init(QMBattleUnit* unit, bool followCamera) {
    if (!unit || !unit->scene) return false;
    ActionShape* shape = unit->GetActionShape();
    if (!shape) return false;
    m_bFollowCamera = followCamera;
    shape->set_ActName(kdx_singlebyte::XString(__language_translate_utf8("待机")), true, true, 0);
    // Set before UpdateCellPos, which reaches the mesh through m_pUnit and would otherwise work on
    // the previous unit or return at once.
    m_pUnit = unit;
    m_bAutoMove = false;
    UpdateCellPos(shape->get_Location());
    return true;
}

// Runs once per frame. Position reports concern only a hero in a duel; other units just move.
// SetMoveTargetPos and StartManualMove choose the kind of movement but do not set the moving flag
// themselves, so nothing happens here until it is on.
void UnitMoveInBattle::update(float dt) {
    if (!m_pUnit) return;

    bool report = false;
    if (m_pUnit->kind == QMUC_Hero && m_pUnit->controller) {
        stl::shared_ptr<BattleUnitsManager> field = m_pUnit->controller->get_Battle();
        if (field && field->get_Kind() == BFK_Duel) {
            report = true;
            // Letting go of the joystick is told at once.
            if (m_bWasMoving && !m_pUnit->moving) SynPos(true);
        }
    }

    // Stored before the early return below. Otherwise a stop would never be recorded, and the
    // forced report above would repeat every frame while the unit stands.
    m_bWasMoving = m_pUnit->moving;
    if (!m_pUnit->moving || !m_pUnit->canMove || m_pUnit->IsDead()) return;

    if (m_bAutoMove)
        updateAutoMove(dt);
    else
        updateManualMove(dt);

    if (report) SynPos(false);
}

// Sends the lead hero's battlePos, not that of m_pUnit, once kSyncInterval has passed since the
// last check. force skips the wait but not the distance test, so a hero that has hardly moved
// still sends nothing.
void UnitMoveInBattle::SynPos(bool force) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    if (!hero) return;
    const long long now = ShapeFunction::GetTime();
    const cocos2d::CCPoint& at = hero->battlePos;

    // The first call only records where the report counts from.
    if (m_nLastSyncTime == 0) {
        m_nLastSyncTime = static_cast<uint64_t>(now);
        m_LastSyncPos = at;
    }
    if (!force && now - static_cast<long long>(m_nLastSyncTime) < kSyncInterval) return;

    // More than one unit on either axis is needed: from (100, 50) to (100.8, 50.9) sends nothing,
    // while (101.5, 50) does.
    if (std::fabs(at.x - m_LastSyncPos.x) > 1.0f || std::fabs(at.y - m_LastSyncPos.y) > 1.0f) {
        NetPacket_IntInt packet(kSyncPacketId);
        packet.n1 = unitmoveinbattle_detail::TruncateToInt(at.x);
        packet.n2 = unitmoveinbattle_detail::TruncateToInt(at.y);
        app->netSend(packet);
    }
    // Both values advance even when no packet went out, so the next comparison measures from this
    // check and not from the last packet sent.
    m_nLastSyncTime = static_cast<uint64_t>(now);
    m_LastSyncPos = at;
}

// Starts a walk to target, in layer coordinates. The old path is dropped first, so each failure
// leaves m_nIndex at -1 and is reported through EndMove(true).
void UnitMoveInBattle::SetMoveTargetPos(const cocos2d::CCPoint& target) {
    m_TargetPos = target;
    m_nIndex = -1;
    if (!m_pUnit) return;

    Layer* ground = Ground();
    NavigateMeth* mesh = Mesh();
    ActionShape* shape = m_pUnit->GetActionShape();
    // mesh is tested before ground is used: with a mesh, the ground layer is known to exist.
    if (!shape || !mesh || !ground->get_WalkTile()) {
        EndMove(true);
        return;
    }

    m_bAutoMove = true;
    const Quadrilateral::Location to = Locate(*ground, *mesh, target);
    const Quadrilateral::Location from = Locate(*ground, *mesh, m_pUnit->battlePos);

    // A partial path (-1: toward the nearest reachable point) is walked too.
    const signed char found = mesh->FindPath(from, to, kMaxOpen);
    if (found == 0) {
        cocos2d::CCLog("Cannot find path");
        EndMove(true);
        return;
    }
    const std::vector<Quadrilateral::Node>& path = mesh->GetPath();
    // One point is only a place to stand; a walk needs a start and at least one point to head for.
    if (path.size() < 2) {
        EndMove(true);
        return;
    }

    const cocos2d::CCSize& cell = ground->get_WalkTile()->getTileSize();
    m_vPoints.clear();
    m_vPoints.reserve(path.size());
    // The path comes goal first and in tiles. Reading it backwards puts the start at index 0, and
    // the tile size turns it into layer units.
    for (std::vector<Quadrilateral::Node>::const_reverse_iterator it = path.rbegin(); it != path.rend(); ++it)
        m_vPoints.push_back(cocos2d::vertex2(it->x * cell.width, it->y * cell.height));
    // Point 0 is where the unit already stands, so the first leg leads to point 1.
    m_nIndex = 1;
    shape->SetFaceLeftOrRight(m_vPoints[1].x < m_vPoints[0].x);
    shape->set_ActName(kdx_singlebyte::XString(__language_translate_utf8("跑")), true, true, 0);
}

// Takes one step of the path from battlePos. With no valid index it reports a normal end instead
// of moving, which is also what happens if the unit is still set to move after a failed search.
void UnitMoveInBattle::updateAutoMove(float dt) {
    ActionShape* shape = m_pUnit->GetActionShape();
    if (!shape || m_nIndex < 0 || static_cast<size_t>(m_nIndex) >= m_vPoints.size()) {
        EndMove(false);
        return;
    }

    // The figure's scale stretches the step: speed 150, a frame of 0.02 seconds and scale 1.5 give
    // 4.5 units.
    const float step = Speed() * dt * shape->get_Scale();
    cocos2d::CCPoint at;
    cocos2d::CCPoint leg;
    const bool arrived = StepAlongPath(m_vPoints, m_nIndex, m_pUnit->battlePos, step, at, leg);
    m_pUnit->set_Location(at, true, true);
    shape->SetFaceLeftOrRight(leg.x < 0);
    if (!arrived) return;

    shape->set_ActName(kdx_singlebyte::XString(__language_translate_utf8("待机")), true, true, 0);
    EndMove(false);
}

// Takes one step in the direction m_fMoveAngle, in radians. If the direct step is blocked, the
// unit slides along one axis, and if that fails too it stays put, with figure, battlePos and cell
// untouched.
void UnitMoveInBattle::updateManualMove(float dt) {
    ActionShape* shape = m_pUnit->GetActionShape();
    Layer* ground = Ground();
    NavigateMeth* mesh = Mesh();
    if (!shape || !mesh) return;

    const float step = Speed() * dt * shape->get_Scale();
    const cocos2d::CCPoint p = m_pUnit->battlePos;
    const float c = static_cast<float>(std::cos(static_cast<double>(m_fMoveAngle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(m_fMoveAngle)));
    // Located once, since each probe of this frame is compared with the same starting cell.
    const Quadrilateral::Location start = Locate(*ground, *mesh, p);
    auto passes = [&](const cocos2d::CCPoint& q) { return mesh->TestGroup(start, Locate(*ground, *mesh, q)); };

    cocos2d::CCPoint q(p.x + step * c, p.y + step * s);
    if (!passes(q)) {
        const float band = unitmoveinbattle_detail::kAxisBand;
        // Near an axis the unit slides only when both sides of it are free.
        if (s > -band && s < band) {
            if (!passes(cocos2d::CCPoint(p.x + step, p.y)) || !passes(cocos2d::CCPoint(p.x - step, p.y))) return;
        }
        if (c > -band && c < band) {
            if (!passes(cocos2d::CCPoint(p.x, p.y + step)) || !passes(cocos2d::CCPoint(p.x, p.y - step))) return;
        }
        // Otherwise the x part of the direction first, then its y part.
        const cocos2d::CCPoint alongX(c > 0 ? p.x + step : p.x - step, p.y);
        if (passes(alongX)) {
            q = alongX;
        } else {
            const cocos2d::CCPoint alongY(p.x, s > 0 ? p.y + step : p.y - step);
            if (!passes(alongY)) return;
            q = alongY;
        }
    }

    m_TargetPos = q;
    // The order matters. battlePos and the cell must agree, because IsImmobile, TestPosMovable and
    // FindValidPosInDirection go by cellIndex, and the camera reads the figure's location, which
    // therefore has to be set first.
    shape->set_Location(q, 0);
    m_pUnit->battlePos = q;
    UpdateCellPos(q);
    UpdateCameraPos();
    shape->SetFaceLeftOrRight(q.x < p.x);
}

// The angle is in radians, as it goes straight into cos and sin. It is refused, and the old one
// kept, while the unit has no figure.
bool UnitMoveInBattle::SetMoveAngle(float angle) {
    if (!m_pUnit || !m_pUnit->GetActionShape()) return false;
    m_fMoveAngle = angle;
    return true;
}

// Switches from path to joystick movement only if the angle was accepted, so a refused call leaves
// a path walk running.
bool UnitMoveInBattle::StartManualMove(float angle) {
    if (!SetMoveAngle(angle)) return false;
    m_bAutoMove = false;
    return true;
}

// Ends movement without telling the controller. The path, its index and m_bAutoMove stay as they
// are, so setting moving again resumes a path walk from battlePos.
void UnitMoveInBattle::Stop() {
    m_fStopMark = -1.0f;
    if (m_pUnit) m_pUnit->moving = false;
}

// Brings the unit's cell index and its column and row in line with p. Without a mesh both keep
// their old values.
void UnitMoveInBattle::UpdateCellPos(const cocos2d::CCPoint& p) {
    NavigateMeth* mesh = Mesh();
    if (!mesh) return;
    const Quadrilateral::Location at = Locate(*Ground(), *mesh, p);
    m_pUnit->cellIndex = at.cell;
    long x = 0;
    long y = 0;
    m_pUnit->scene->GetCellXY(static_cast<unsigned>(at.cell), x, y);
    m_pUnit->cell = TPoint<long>(x, y);
}

void UnitMoveInBattle::UpdateCameraPos() {
    if (!m_bFollowCamera || !m_pUnit || !m_pUnit->scene) return;
    Camera* camera = m_pUnit->scene->get_Camera();
    if (!camera) return;
    if (ActionShape* shape = m_pUnit->GetActionShape()) {
        const cocos2d::CCPoint& at = shape->get_Location();
        // Aims above the feet by the height of the hit point. Without a figure, battlePos is the
        // best place known.
        camera->m_ptPosition = cocos2d::CCPoint(at.x, at.y + shape->GetHitY());
    } else {
        camera->m_ptPosition = m_pUnit->battlePos;
    }
    m_pUnit->scene->UpdateCamera();
}

// True when the cell the unit stands on fails the mesh's test. Without a mesh the answer is false,
// so the unit does not count as stuck.
bool UnitMoveInBattle::IsImmobile() const {
    NavigateMeth* mesh = Mesh();
    return mesh && !mesh->TestCell(m_pUnit->cellIndex);
}

// Looks at the cell under p alone, wherever the unit is. TestPosMovable instead compares p with
// the unit's cell, so its answer is only as current as cellIndex.
bool UnitMoveInBattle::IsValidPos(const cocos2d::CCPoint& p) const {
    NavigateMeth* mesh = Mesh();
    if (!mesh) return false;
    return mesh->TestCell(Locate(*Ground(), *mesh, p).cell);
}

bool UnitMoveInBattle::TestPosMovable(const cocos2d::CCPoint& p) const {
    NavigateMeth* mesh = Mesh();
    if (!mesh) return false;
    return mesh->TestGroup(m_pUnit->cellIndex, Locate(*Ground(), *mesh, p));
}

// Looks for a place the unit may stand on, starting at p itself and going on in steps of 32 along
// x with y fixed. n of 0 or more goes toward smaller x, a negative n toward larger x. With p.x 100
// and n 2 it tests 100, 68 and 36; if all fail, out.x ends at 4. On success out is the first point
// that passed. Without a mesh out is not written.
bool UnitMoveInBattle::FindValidPosInDirection(const cocos2d::CCPoint& p, int n, cocos2d::CCPoint& out) const {
    NavigateMeth* mesh = Mesh();
    if (!mesh) return false;
    const Layer& ground = *Ground();
    out = p;
    // |n| + 1 tests, counted without negating n (INT_MIN has no magnitude).
    const long long tests = std::llabs(static_cast<long long>(n)) + 1;
    const bool leftward = n >= 0;
    const float step = leftward ? -kCellWidth : kCellWidth;

    // A test looks at the picked cell only, and a point off the grid picks its
    // border column. So a count from a record far beyond the field skips the
    // points before the grid and stops once the far border has been tested,
    // rather than testing one cell up to 2^31 times.
    const CCWalkTile* tile = ground.get_WalkTile();
    const float tileWidth = tile ? tile->getTileSize().width : 0.0f;
    const int32_t columns = mesh->GetWidth();
    const bool picksVary = tileWidth > 0.0f && columns > 1;
    // Points at or beyond these pick the border column (the grid starts at 0).
    const double gridLeft = 0.0;
    const double gridRight = static_cast<double>(columns) * tileWidth;
    const int32_t farColumn = leftward ? 0 : columns - 1;

    // out is the point of index i.
    for (long long i = 0;; ++i) {
        const Quadrilateral::Location at = Locate(ground, *mesh, out);
        if (mesh->TestGroup(m_pUnit->cellIndex, at)) return true;
        long long same = 0;  // how many of the next points pick this cell too
        // Three cases where no later point can pick another cell: the pick does not depend on x, x
        // is NaN and stays so, or the far border has been reached. picksVary comes first because
        // it rules out a division by zero columns.
        if (!picksVary || out.x != out.x || at.cell % columns == farColumn) {
            same = tests;
        } else {
            const double outside = leftward ? out.x - gridRight : gridLeft - out.x;
            // Going left from 100 beyond the right edge gives 3: the points 68, 36 and 4 beyond it
            // pick the same border column. The cap keeps a huge or infinite quotient within the
            // range of long long before the cast.
            if (outside >= kCellWidth) same = static_cast<long long>(std::min(std::floor(outside / kCellWidth), 4e18));
        }
        // tests - 1 - i is the number of points still to come after this one.
        if (same >= tests - 1 - i) {
            // Every remaining point fails as this one did; out ends a step beyond the last.
            out.x = static_cast<float>(out.x + static_cast<double>(tests - i) * step);
            return false;
        }
        if (same == 0)
            out.x += step;
        else
            out.x = static_cast<float>(out.x + static_cast<double>(same + 1) * step);
        i += same;
    }
}

// ---- UnitSkillInBattle ----

UnitSkillInBattle::UnitSkillInBattle()
    : m_pUnit(nullptr),
      m_bFlag(false),
      m_ptReserved(),
      m_pLayer(nullptr),
      m_pRangeNode(nullptr),
      m_pReserved(nullptr),
      m_pHitAnimate(nullptr) {}

// Only the three retained objects are released; the unit and the layer are plain pointers that
// this class does not own.
UnitSkillInBattle::~UnitSkillInBattle() {
    CC_SAFE_RELEASE_NULL(m_pRangeNode);
    CC_SAFE_RELEASE_NULL(m_pReserved);
    CC_SAFE_RELEASE_NULL(m_pHitAnimate);
}

// May be called again, for example with another layer. The hit animation is optional: with no file
// configured m_pHitAnimate becomes null and Init still succeeds.
bool UnitSkillInBattle::Init(QMBattleUnit* unit, Layer* layer, bool flag) {
    if (!unit) return false;
    m_pUnit = unit;
    m_bFlag = flag;
    m_pLayer = layer;
    kdx_singlebyte::XString file;
    if (AppDelegate* app = sharedAppDelegate()) file = app->getConfig().FindAttribValueEx("BattleEffect/Hit");
    CCTpxmlAnimate* hit = file.IsEmpty() ? nullptr : CCTpxmlAnimate::CreateWithFile(file);
    // The new animation is retained before the old one is released, so it survives even if both
    // are the same object.
    CC_SAFE_RETAIN(hit);
    CC_SAFE_RELEASE(m_pHitAnimate);
    m_pHitAnimate = hit;
    return true;
}

cocos2d::CCNode* UnitSkillInBattle::LayerNode() const {
    return m_pLayer ? m_pLayer->GetNode() : nullptr;
}

// Callers must have checked m_pUnit, which is used here for the tag. There is one marker per unit,
// created on first use and then reused, so a skill's range and a flying segment's range replace
// each other.
void UnitSkillInBattle::ShowRangeAt(const SkillSegmentAttribute* segment, const cocos2d::CCPoint& p, float seconds,
                                    unsigned tagOffset) {
    cocos2d::CCNode* layerNode = LayerNode();
    if (!layerNode) return;
    if (!m_pRangeNode) {
        m_pRangeNode = GetCommonLayout().createCommonNode("range_frame");
        if (!m_pRangeNode) return;
        // Our own reference keeps the marker alive while it is off the layer between two uses.
        m_pRangeNode->retain();
    }
    // Cleanup also stops the marker's pending removal, which would otherwise cut the new range
    // short.
    m_pRangeNode->removeFromParentAndCleanup(true);
    m_pRangeNode->setPosition(p);
    QMSkillUnit::InitSkillRangeShape(segment, m_pRangeNode);
    layerNode->addChild(m_pRangeNode);
    // On the marker itself, which its action keeps alive: taking the marker
    // away (a new range, StopSkill) cancels the removal with it.
    const unsigned tag = m_pUnit->battleId * 1000u + tagOffset;
    cocos2d::CCAction* removal = cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(seconds),
                                                             ReMoveChildAction::create(m_pRangeNode), nullptr);
    removal->setTag(static_cast<int>(tag));
    m_pRangeNode->runAction(removal);
}

void UnitSkillInBattle::ShowSkillRange(const SkillSegmentAttribute* segment) {
    AppDelegate* app = sharedAppDelegate();
    if (!app || !app->getShowSkillRange() || !segment || !m_pUnit) return;
    cocos2d::CCPoint at = m_pUnit->battlePos;
    m_pUnit->GetSkillHitPos(segment, at);
    ShowRangeAt(segment, at, static_cast<float>(segment->D) * 0.001f, kRangeTag);
}

void UnitSkillInBattle::ShowSpriteSkillRange(const SkillSegmentAttribute* segment, const cocos2d::CCPoint& p) {
    AppDelegate* app = sharedAppDelegate();
    if (!app || !app->getShowSkillRange() || !segment || !m_pUnit) return;
    ShowRangeAt(segment, p, unitmoveinbattle_detail::kSpriteRangeSeconds, kSpriteRangeTag);
}

void UnitSkillInBattle::StopSkill(bool stopActions) {
    cocos2d::CCNode* layerNode = LayerNode();
    if (stopActions && layerNode && m_pUnit) {
        layerNode->stopActionByTag(static_cast<int>(m_pUnit->battleId * 1000u + kRangeTag));
        layerNode->stopActionByTag(static_cast<int>(m_pUnit->battleId * 1000u + kSpriteRangeTag));
    }
    // The marker is only taken off the layer; it stays retained for the next ShowRangeAt.
    if (m_pRangeNode) m_pRangeNode->removeFromParentAndCleanup(true);
}

// Shows count numbers one after another, each with the full damage, which is not split between
// them. Positive damage is passed on as a negative value and negative damage as healing. Bit i of
// criticalMask marks hit i as critical, and hits from 32 on are never critical, since a shift that
// wide is undefined.
void UnitSkillInBattle::ShowDamages(int damage, int criticalMask, unsigned count, unsigned totalMs, bool fromRight,
                                    int effect) {
    for (unsigned i = 0; i < count; ++i) {
        const bool critical = i < 32 && ((static_cast<unsigned>(criticalMask) >> i) & 1u) != 0;
        // totalMs is spread evenly: 600 ms over 3 hits gives delays of 0, 0.2 and 0.4 seconds.
        // With a total of 0 the hits follow each other every 0.1 seconds.
        const float delay = totalMs != 0 ? static_cast<float>(totalMs * 0.001 / count * i) : 0.1f * static_cast<float>(i);
        // The lowest int has no negation.
        ShowSingleDamage(damage == INT_MIN ? INT_MAX : -damage, critical, delay, fromRight, effect);
    }
}

// Shows one number, and for damage also the hit effect and a red flash. A value below 1 is damage,
// so 0 counts as a hit, and a positive value is healing. Everything starts delay seconds from now
// except the effect's first frame, which is visible at once. If no label can be had, the effect
// and the flash are dropped too.
void UnitSkillInBattle::ShowSingleDamage(int value, bool critical, float delay, bool fromRight, int effect) {
    using namespace cocos2d;
    if (!m_pUnit) return;
    ActionShape* shape = m_pUnit->GetActionShape();
    CCNode* layerNode = LayerNode();
    if (!shape || !layerNode) return;

    const bool damage = value < 1;
    // Widened: one and a half times the lowest int does not fit an int.
    long long shown = value;
    int kind = kHealLabel;
    if (damage) {
        // Half as much again, with the half truncated: -101 becomes -151 and is shown as 151.
        if (critical) shown = shown + shown / 2;
        kind = m_pUnit->kind == QMUC_Hero ? kHeroDamageLabel : (critical ? kCriticalLabel : kDamageLabel);
    }

    AppDelegate* app = sharedAppDelegate();
    CCObject* pooled = app ? app->getValidDamageLabel(kind) : nullptr;
    CCNode* label = dynamic_cast<CCNode*>(pooled);
    if (!label) {
        CCLog("未显示的伤害");
        return;
    }

    // A label from the pool may still be in an earlier flight. Cleanup ends that flight, whose
    // last actions would otherwise hide and remove the label during the new one.
    if (label->getParent()) label->removeFromParentAndCleanup(true);
    layerNode->addChild(label, m_pUnit->GetShapeZOrder());
    const CCPoint at = shape->get_Location();
    label->setPosition(at);
    label->setScale(1.0f);
    // Shown by its own action once the delay is over.
    label->setVisible(false);
    // An earlier flight ends with a fade to 0, so a reused label would stay invisible without
    // this.
    if (CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(label)) rgba->setOpacity(255);
    if (CCLabelProtocol* text = dynamic_cast<CCLabelProtocol*>(label)) {
        const long long magnitude = shown < 0 ? -shown : shown;
        kdx_singlebyte::XString number;
        number.Format(kind == kCriticalLabel ? __language_translate_format_utf8("暴击%d") : "%d",
                      static_cast<int>(magnitude > 2147483647LL ? 2147483647LL : magnitude));
        text->setString(number.c_str());
    }
    CCPoint namePos;
    m_pUnit->GetNamePos(namePos);
    const CCPoint n(at.x + namePos.x, at.y + namePos.y);

    CCFiniteTimeAction* flight = nullptr;
    if (!damage) {
        // Healing rises 200 units straight up from the figure's location and then fades.
        flight = CCSequence::create(CCDelayTime::create(delay), CCShow::create(),
                                    CCEaseIn::create(CCMoveBy::create(0.7f, CCPoint(0, 200)), 1.0f),
                                    CCFadeOut::create(0.2f), CCHide::create(), ReMoveChildAction::create(label), nullptr);
    } else if (kind == kHeroDamageLabel) {
        // A hero's number flies in a curve away from the attacker's side. With r at 1.5 the second
        // control point lies 120 units to the side of the name position and the end 170, dropped
        // by 50.
        const float side = fromRight ? -1.0f : 1.0f;
        const float r = static_cast<float>(KDX::RandomSource::Next() % 200 + 100) * 0.01f;
        ccBezierConfig curve;
        curve.controlPoint_1 = n;
        curve.controlPoint_2 = CCPoint(n.x + r * 80.0f * side, n.y);
        curve.endPosition = CCPoint(curve.controlPoint_2.x + (fromRight ? -50.0f : 50.0f), n.y - 50.0f);
        flight = CCSequence::create(
            CCDelayTime::create(delay), CCShow::create(),
            CCSpawn::create(CCEaseSineIn::create(CCScaleTo::create(0.1f, critical ? 2.5f : 1.5f)),
                            CCEaseIn::create(CCBezierTo::create(0.7f, curve), 1.0f), nullptr),
            CCFadeOut::create(0.2f), CCHide::create(), ReMoveChildAction::create(label), nullptr);
    } else {
        // For other units the number pops up at the name position from half size, moves briefly up
        // if critical or down if not, holds, and then drifts off sideways while fading.
        label->setPosition(n);
        label->setScale(0.5f);
        const float rise = critical ? 0.1f : 0.05f;
        const float hold = critical ? 0.3f : 0.2f;
        const float away = critical ? 0.2f : 0.1f;
        const float drift = critical ? 20.0f : 80.0f;
        flight = CCSequence::create(
            CCDelayTime::create(delay), CCShow::create(), CCEaseIn::create(CCScaleTo::create(0.1f, 2.0f), 1.0f),
            CCSpawn::create(CCScaleTo::create(rise, 1.5f),
                            CCMoveBy::create(rise, CCPoint(0, critical ? 100.0f : -20.0f)), nullptr),
            CCDelayTime::create(hold),
            CCSpawn::create(CCMoveBy::create(away, CCPoint(fromRight ? -drift : drift, 0)), CCFadeOut::create(away),
                            nullptr),
            CCHide::create(), ReMoveChildAction::create(label), nullptr);
    }
    label->runAction(flight);
    // Below this point app is not null: the label could only have come from it.
    if (!damage) return;

    // The hit effect, turned at random, on the hit point.
    CCObject* pooledEffect = app->getValidBeAttackEffect(effect);
    if (CCFiniteTimeAction* hit = dynamic_cast<CCFiniteTimeAction*>(pooledEffect)) {
        // The pooled action serves as a template. An action instance belongs to one target at a
        // time, so each hit runs a copy; autorelease balances the reference that copy() returns.
        CCFiniteTimeAction* copy = dynamic_cast<CCFiniteTimeAction*>(hit->copy());
        if (copy) {
            copy->autorelease();
            // The copy's first frame shows at once, before the delay is over.
            CCSprite* sprite = nullptr;
            CCTpxmlAnimate* animate = dynamic_cast<CCTpxmlAnimate*>(copy);
            if (animate && animate->GetAnimation() && animate->GetAnimation()->getFrames() &&
                animate->GetAnimation()->getFrames()->count() > 0 && !animate->GetFrames().empty()) {
                CCAnimationFrame* first =
                    dynamic_cast<CCAnimationFrame*>(animate->GetAnimation()->getFrames()->objectAtIndex(0));
                if (first && first->getSpriteFrame()) sprite = CCSprite::createWithSpriteFrame(first->getSpriteFrame());
                if (sprite)
                    sprite->setAnchorPoint(CCPoint(animate->GetFrames()[0].anchorX, animate->GetFrames()[0].anchorY));
            }
            // The animation still needs a sprite to run on, even when its first frame is not to be
            // had.
            if (!sprite) sprite = CCSprite::create();
            if (sprite) {
                sprite->setRotation(static_cast<float>(KDX::RandomSource::Next() % 360));
                layerNode->addChild(sprite, kHitEffectZ);
                sprite->setPosition(CCPoint(at.x, at.y + shape->GetHitY()));
                sprite->runAction(
                    CCSequence::create(CCDelayTime::create(delay), copy, ReMoveChildAction::create(sprite), nullptr));
            }
        }
    }
    // The red flash of the hit unit.
    if (CCSprite* body = shape->GetSprite()) {
        // Ends on full white, which is no tint, so that the body does not stay red.
        body->runAction(CCSequence::create(CCDelayTime::create(delay), CCTintTo::create(0.2f, 200, 20, 20),
                                           CCDelayTime::create(0.01f), CCTintTo::create(0.0f, 255, 255, 255),
                                           nullptr));
    }
}

// Puts an effect node on the unit or on a layer and removes it after delayMs: the delay is how
// long the effect is shown, not how long it waits to appear.
void UnitSkillInBattle::ShowEffect(cocos2d::CCNode* node, bool bindToUnit, unsigned delayMs, int placement) {
    using namespace cocos2d;
    if (!node || !m_pUnit) return;
    ActionShape* shape = m_pUnit->GetActionShape();
    if (!shape) return;
    const float delay = static_cast<float>(delayMs * 0.001);

    if (bindToUnit) {
        // Without a body to hold it the removal would wait for good.
        if (!shape->GetNode()) return;
        // Taken off the unit that holds it: the figure's own unit. Its master
        // would hold it only when the unit is its own master, and the effect
        // would otherwise stay on the body for good.
        stl::shared_ptr<QMUnit> holder = shape->GetUnit().lock();
        if (holder.get() != static_cast<QMUnit*>(m_pUnit)) holder = stl::shared_ptr<QMUnit>(m_pUnit->get_BattleUnitMaster());
        node->runAction(CCSequence::create(CCDelayTime::create(delay), RemoveSkillEffectAction::create(node, holder),
                                           nullptr));
        m_pUnit->AddBattleEffect(node, placement == 1);
        return;
    }

    CCNode* parent = nullptr;
    int z = 0;
    Layer* own = shape->GetOwnerLayer();
    // 0 and 1 place the node on the skill layer, level with the figure or one below it. 2 and 3
    // use the figure's own layer, at the bottom order 0 or at kTopEffectZ. Other values mean the
    // skill layer at 0.
    switch (placement) {
        case 0:
        case 1:
            parent = LayerNode();
            z = shape->GetNode() ? shape->GetNode()->getZOrder() : 0;
            if (placement == 1) z -= 1;
            break;
        case 2:
        case 3:
            parent = own ? own->GetNode() : nullptr;
            z = placement == 3 ? kTopEffectZ : 0;
            break;
        default:
            parent = LayerNode();
            break;
    }
    // Without a place to show it the node is left alone (an action on a node
    // outside the tree would wait for good).
    if (!parent) return;
    // No cleanup here, since the node's running actions, such as its animation, must survive the
    // change of parent.
    if (node->getParent()) node->removeFromParentAndCleanup(false);
    parent->addChild(node, z);
    node->runAction(CCSequence::create(CCDelayTime::create(delay), ReMoveChildAction::create(node), nullptr));
}

// Drags the unit along with a sweep that starts at origin and covers distance in duration seconds.
// The end position is settled at once, while the figure follows through an action.
void UnitSkillInBattle::PastedSkill(const cocos2d::CCPoint& origin, float distance, float duration, bool towardLeft) {
    if (!m_pUnit) return;
    UnitMoveInBattle& move = m_pUnit->battleMove;
    const cocos2d::CCPoint unitAt = m_pUnit->battlePos;
    const cocos2d::CCPoint p(origin.x, unitAt.y);

    float wait = 0.0f;
    const bool ahead = towardLeft ? unitAt.x < origin.x : unitAt.x > origin.x;
    if (ahead) {
        // The sweep reaches the unit after covering the gap; a sweep of no
        // length, or one that falls short of the unit, picks it up at once
        // or at the end.
        if (distance > 0.0f) wait = duration / distance * std::fabs(origin.x - unitAt.x);
        if (wait > duration) wait = duration;
        // Written as a negation so that NaN becomes 0 as well as negative values.
        if (!(wait >= 0.0f)) wait = 0.0f;
    } else if (move.IsValidPos(p)) {
        m_pUnit->set_Location(p, true, false);
    }

    const float signedDistance = towardLeft ? -distance : distance;
    const cocos2d::CCPoint end(origin.x + signedDistance, unitAt.y);
    // The sign makes the search run from the far end back toward origin. A sweep of 100 to the
    // right gives 131 / 32, cut to 4: five tests, from origin + 100 down to origin - 28.
    const int n = unitmoveinbattle_detail::TruncateToInt((signedDistance + 31.0f) * 0.03125f);
    cocos2d::CCPoint found;
    // A failed search leaves found beyond the last tested point, so it is replaced by the unit's
    // present place.
    if (!move.FindValidPosInDirection(end, n, found)) found = m_pUnit->battlePos;

    ActionShape* shape = m_pUnit->GetActionShape();
    if (shape && shape->GetNode()) {
        // The waiting and the movement add up to duration, so the figure arrives as the sweep
        // ends.
        shape->GetNode()->runAction(cocos2d::CCSequence::create(
            cocos2d::CCDelayTime::create(wait),
            MoveUnitAction::create(duration - wait, found, shape, m_pUnit->kind == QMUC_Hero, 0.0f), nullptr));
    }
    m_pUnit->set_Location(found, false, false);
}

}  // namespace Tessarine
