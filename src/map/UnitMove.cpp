/*
 * Walks a unit through the town along a path on the ground layer's navigation mesh. Init turns a
 * layer position into a list of points and aims at the second one; update moves the figure one
 * step per call and, at the last point, switches it to the standing action and runs the arrival
 * action. The state of the walk is m_nIndex: -1 means standing, and StepAlongPath advances or
 * clears it. The town speeds live here too, along with the function handed to the application that
 * fills them from the configuration.
 */
#include "map/UnitMove.h"

#include <cmath>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCPlatformMacros.h"
#include "map/ActionShape.h"
#include "map/CCWalkTile.h"
#include "map/Layer.h"
#include "map/NavigateMeth.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "unit/QMUnit.h"

namespace unitmove_detail {

// The open list of a town search and the straightening passes.
const uint32_t kMaxOpen = 512;
const uint32_t kBeautifyPasses = 3;

// The configured speeds of professions 1 to 3.
void ApplyUnitSpeeds(const int32_t speeds[3]) {
    // Entry 0 keeps its built-in 450: speeds[0] goes to sn_Speed[1].
    for (int i = 0; i < 3; ++i) Tessarine::UnitMove::sn_Speed[i + 1] = speeds[i];
}

// The application core reads the speeds but cannot link the map: hand it
// the step as the map library starts.
struct UnitSpeedsInstaller {
    UnitSpeedsInstaller() { Tessarine::AppDelegate::s_pfnApplyUnitSpeeds = &ApplyUnitSpeeds; }
};
// Nothing reads this object; it is there so that its constructor runs during static
// initialization.
UnitSpeedsInstaller g_unitSpeedsInstaller;

}  // namespace unitmove_detail

namespace Tessarine {

bool StepAlongPath(const std::vector<cocos2d::ccVertex2F>& points, int32_t& index, const cocos2d::CCPoint& from,
                   float step, cocos2d::CCPoint& at, cocos2d::CCPoint& facing) {
    at = from;
    facing = cocos2d::CCPoint();
    if (index < 0 || static_cast<size_t>(index) >= points.size()) return false;

    cocos2d::CCPoint pos = from;
    cocos2d::CCPoint target(points[index].x, points[index].y);
    cocos2d::CCPoint d(target.x - pos.x, target.y - pos.y);
    float len = std::sqrt(d.x * d.x + d.y * d.y);

    // A leg of no length is passed whatever the step (nothing to divide by).
    bool arrived = false;
    // With step 4 and legs of 3 and 5, the first leg is passed and 1 is left for the second. The
    // test is strict: a step exactly as long as the leg lands on the point with index unchanged,
    // and the next call passes it as a leg of no length.
    while (step > len || !(len > 0)) {
        pos = target;
        ++index;
        if (static_cast<size_t>(index) >= points.size()) {
            arrived = true;
            break;
        }
        step -= len;
        target = cocos2d::CCPoint(points[index].x, points[index].y);
        cocos2d::CCPoint next(target.x - pos.x, target.y - pos.y);
        const float nextLen = std::sqrt(next.x * next.x + next.y * next.y);
        // A leg of no length keeps the facing of the one before.
        if (nextLen > 0) d = next;
        len = nextLen;
    }

    facing = d;
    if (arrived) {
        index = -1;
        at = pos;
        return true;
    }
    // len is above 0 here, since the loop ends in no other way without arriving, so the division
    // is defined.
    at = cocos2d::CCPoint(pos.x + d.x * step / len, pos.y + d.y * step / len);
    return false;
}

int32_t UnitMove::sn_Speed[4] = {450, 450, 450, 450};

UnitMove::UnitMove() : m_pOnArrive(nullptr), m_pUnit(nullptr), m_bFollowCamera(false), m_nIndex(-1) {}

UnitMove::~UnitMove() {
    CC_SAFE_RELEASE_NULL(m_pOnArrive);
}

void UnitMove::Init(const cocos2d::CCPoint* target, cocos2d::CCAction* onArrive, QMUnit* unit, bool followCamera) {
    m_nIndex = -1;
    // From here on every early return leaves the unit standing with no arrival action.
    CC_SAFE_RELEASE_NULL(m_pOnArrive);

    if (!unit) return;
    m_pUnit = unit;
    SceneWithRole* scene = unit->scene;
    if (!scene || !target) return;
    Layer* ground = scene->GetLayer(Scene::kGroundLayer);
    stl::shared_ptr<NavigateMeth> mesh = ground ? ground->get_Navigate() : stl::shared_ptr<NavigateMeth>();
    ActionShape* shape = unit->GetActionShape();
    if (!mesh || !shape || !ground->get_WalkTile()) return;

    float tx = 0;
    float ty = 0;
    Quadrilateral::Location to;
    ground->LayerToTile(target, tx, ty);
    mesh->Pick(RNVector2<float>(tx, ty), to);
    Quadrilateral::Location from;
    const cocos2d::CCPoint start = shape->get_Location();
    ground->LayerToTile(&start, tx, ty);
    mesh->Pick(RNVector2<float>(tx, ty), from);

    // A partial path (toward the nearest reachable point) is walked as well.
    if (mesh->FindPath(from, to, unitmove_detail::kMaxOpen) == 0) return;
    if (mesh->GetPath().size() < 2) return;
    mesh->BeautifyPath(unitmove_detail::kBeautifyPasses);

    const cocos2d::CCSize& cell = ground->get_WalkTile()->getTileSize();
    const std::vector<Quadrilateral::Node>& path = mesh->GetPath();
    m_vPoints.clear();
    m_vPoints.reserve(path.size());
    // The mesh lists the path goal first and in tiles, so it is read backwards and scaled: a node
    // at x 3.5 with tiles 32 wide becomes 112.
    for (std::vector<Quadrilateral::Node>::const_reverse_iterator it = path.rbegin(); it != path.rend(); ++it)
        m_vPoints.push_back(cocos2d::vertex2(it->x * cell.width, it->y * cell.height));
    if (m_vPoints.size() < 2) return;

    // Retained only once the path is certain; the next Init or the destructor releases it.
    m_pOnArrive = onArrive;
    CC_SAFE_RETAIN(m_pOnArrive);
    m_bFollowCamera = followCamera;
    m_nIndex = 1;

    shape->SetFlip(m_vPoints[1].x - m_vPoints[0].x < 0);
    shape->set_ActName(kdx_singlebyte::XString(__language_translate_utf8("跑")), true, true, 0);
}

void UnitMove::update(float dt) {
    if (!m_pUnit || !m_pUnit->scene) return;
    ActionShape* shape = m_pUnit->GetActionShape();
    if (!shape || m_nIndex < 0 || static_cast<size_t>(m_nIndex) >= m_vPoints.size()) return;

    // An entry the configuration left at 0 walks at the default speed: such
    // a unit would never arrive.
    const float step = QMUnit::PetFollowSpeed(m_pUnit->attribute.get()) * dt * shape->get_Scale();
    cocos2d::CCPoint at;
    cocos2d::CCPoint d;
    const bool arrived = StepAlongPath(m_vPoints, m_nIndex, shape->get_Location(), step, at, d);
    shape->SetFlip(d.x < 0);
    shape->set_Location(at, 0);

    Camera* camera = m_pUnit->scene->get_Camera();
    if (m_bFollowCamera && camera) {
        camera->m_ptPosition = cocos2d::CCPoint(at.x, at.y + shape->GetHitY());
        m_pUnit->scene->UpdateCamera();
    }

    if (!arrived) return;
    shape->set_ActName(kdx_singlebyte::XString(__language_translate_utf8("待机")), true, true, 0);
    // m_nIndex is already -1, so the next update returns early and the action runs once per walk.
    if (m_pOnArrive && shape->GetNode()) shape->GetNode()->runAction(m_pOnArrive);
}

}  // namespace Tessarine
