// The hero's tap-to-walk: the walk along the town's navigation mesh, the
// target mark where it ends, and the end reported to the server.

#include <cmath>
#include <climits>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/XString.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/ccTypes.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/SceneWithRole.h"
#include "map/ShapeFunction.h"
#include "net/packets/EquipPackets.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmherounitmove_detail {

const unsigned short c_PacketMoveTo = 107;
const int c_ToastRefused = 5;
const char* const c_MoveTargetEffectKey = "Scene/MoveTargetEffect";
// Above every figure of the role layer.
const int c_MoveTargetZ = 0x100000;

// Toward zero; a coordinate beyond the int range (or not a number) would be
// undefined to convert, so it is held at the range's edge (0 for NaN).
int TruncateToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace qmherounitmove_detail

bool QMHeroUnit::MoveTargetOf(const std::vector<cocos2d::ccVertex2F>& path, int& x, int& y) {
    using qmherounitmove_detail::TruncateToInt;
    if (path.size() < 2) return false;
    x = TruncateToInt(path.back().x);
    y = TruncateToInt(path.back().y);
    return true;
}

void QMHeroUnit::MoveAndSend(const cocos2d::CCPoint* target, cocos2d::CCAction* action) {
    using namespace qmherounitmove_detail;
    if (actionShape && actionShape->m_bGray) {
        PlayerNotices::Get().Toast(__language_translate_utf8("暂时无法移动"), c_ToastRefused, false);
        return;
    }
    // A walk away from the NPC takes the talk button away.
    if (AppDelegate* app = sharedAppDelegate()) {
        if (CMainGameLayer* layer = app->getMainGameLayer())
            AppDelegate::getSceneHooks()->ShowTalkToNpcBtn(layer, nullptr);
    }
    move.Init(target, action, this, true);
    // A walk that did not start keeps no path of its own.
    if (!move.IsMoving()) return;
    int x = 0;
    int y = 0;
    if (!MoveTargetOf(move.GetPoints(), x, y)) return;

    AppDelegate* app = sharedAppDelegate();
    if (scene && app) {
        const kdx_singlebyte::XString file = app->getConfig().FindAttribValueEx(c_MoveTargetEffectKey);
        Layer* roles = scene->GetLayer(Scene::kRoleLayer);
        cocos2d::CCNode* effects = roles ? roles->GetNode() : nullptr;
        if (!file.IsEmpty() && effects) {
            const cocos2d::ccVertex2F& end = move.GetPoints().back();
            ShapeFunction::AddDelayRemoveShape(effects, file, cocos2d::CCPoint(end.x, end.y), c_MoveTargetZ, 1.0f,
                                               false);
        }
    }
    NetPacket_Client_MoveTo packet(c_PacketMoveTo);
    packet.x = x;
    packet.y = y;
    if (app) app->netSend(packet);
}

}  // namespace Tessarine
