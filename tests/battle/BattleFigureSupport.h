#pragma once
// A figure for a battle unit on a battle map's role layer, for the battle
// tests and benchmarks (no test framework here).

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "cocos2d/CCGeometry.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/SceneHosts.h"
#include "map/Shape.h"
#include "unit/QMUnit.h"

namespace battle_simulation {

// A figure for unit in the map's role layer, standing at p; null when the
// layer cannot make one.
inline Tessarine::ActionShape* GiveFigure(Tessarine::SceneWithBattle& map, Tessarine::QMUnit& unit,
                                          const cocos2d::CCPoint& p) {
    Tessarine::Layer* roles = map.GetLayer(Tessarine::Scene::kRoleLayer);
    if (!roles) return nullptr;
    REF<Tessarine::Shape> made =
        Tessarine::Shape::makeShapeFromClassID(roles, Tessarine::kActionShapeClassID);
    Tessarine::ActionShape* figure = dynamic_cast<Tessarine::ActionShape*>(made.get());
    if (!figure) return nullptr;
    figure->set_SpriteFile(kdx_singlebyte::XString("scene/actor/actor.xml"), false);
    figure->set_Location(p, 0);
    roles->m_vShapes.push_back(made);
    unit.SetActionShape(figure);
    return figure;
}

}  // namespace battle_simulation
