#pragma once
// A scene that also holds the units standing in it: the hero, other players,
// town NPCs and, in the battle scene, the fighters. It owns them by unit id,
// keeps the selected unit and tells listeners when the selection changes.

#include <cstdint>
#include <unordered_map>

#include "base/Delegate.h"
#include "base/shared_ptr.h"
#include "map/Scene.h"

namespace Tessarine {

class QMPopulaceUnit;
class QMUnit;
class Shape;

class SceneWithRole : public Scene {
public:
    typedef std::unordered_map<uint32_t, stl::shared_ptr<QMUnit>> UnitMap;
    typedef std::unordered_map<uint32_t, stl::shared_ptr<QMPopulaceUnit>> PopulaceMap;

    // makePopulaces: whether the scene file's NPC shapes become NPC units.
    explicit SceneWithRole(bool makePopulaces);
    ~SceneWithRole() override;

    // Selects the unit whose figure the shape is; with no such unit (a null
    // shape, another kind of shape, a figure without a unit) the selection is
    // cleared and the result is false. Listeners hear of either.
    bool set_SelectedUnit(Shape* shape);
    stl::shared_ptr<QMUnit> get_SelectedUnit() const { return m_pSelected.lock(); }

    // Fired when the selection changes, with the new unit or an empty pointer.
    KDX::MultDelegate<void(stl::shared_ptr<QMUnit>)> m_OnSelectUnit;
    // Every unit in the scene by unit id; owns the units.
    UnitMap m_Units;
    // The NPC units by unit id (also in m_Units).
    PopulaceMap m_Populaces;
    // Other players made visible by the last hide-or-show of other players.
    int32_t m_nShownPlayers;
    bool m_bMakePopulaces;
    stl::weak_ptr<QMUnit> m_pSelected;
};

}  // namespace Tessarine
