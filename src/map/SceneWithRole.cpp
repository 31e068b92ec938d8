#include "map/SceneWithRole.h"

#include "base/VIUnknown.h"
#include "base/shared_ptr.h"
#include "map/ActionShape.h"
#include "map/Shape.h"
#include "unit/QMUnit.h"

namespace Tessarine {

SceneWithRole::SceneWithRole(bool makePopulaces)
    : Scene(), m_Units(100), m_Populaces(100), m_nShownPlayers(0), m_bMakePopulaces(makePopulaces) {}

SceneWithRole::~SceneWithRole() {}

bool SceneWithRole::set_SelectedUnit(Shape* shape) {
    if (stl::shared_ptr<QMUnit> previous = m_pSelected.lock())
        if (ActionShape* figure = previous->GetActionShape()) figure->SetBlendDefault();

    // Listeners may drop the figure from its layer; it stays alive for the call.
    REF<ActionShape> figure(dynamic_cast<ActionShape*>(shape));
    stl::shared_ptr<QMUnit> unit = figure ? figure->GetUnit().lock() : stl::shared_ptr<QMUnit>();
    if (unit) {
        m_OnSelectUnit(unit);
        m_pSelected = unit;
        figure->SetBlendLighten();
        unit->OnSelect(unit);
        return true;
    }
    m_pSelected.reset();
    m_OnSelectUnit(stl::shared_ptr<QMUnit>());
    return false;
}

}  // namespace Tessarine
