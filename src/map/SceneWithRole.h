#pragma once
// A scene that also holds the units standing in it: the hero, other players,
// town NPCs and, in the battle scene, the fighters. It owns them by unit id,
// keeps the selected unit and tells listeners when the selection changes.

#include <cstdint>
#include <unordered_map>

#include "base/Delegate.h"
#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "map/Scene.h"

namespace Tessarine {

class NetPacket_LoadPopulace;
class QMBattleSchedule;
class QMMissionSubject;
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

    // Every unit updates with the scene.
    void update(float dt) override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load) override;
    // With populaces made, the scene file's NPC figures become NPC units
    // (ids with bit 31 set). Always true.
    bool AfterSerializeXml() override;

    // An NPC the server announces; empty for an unknown record id.
    stl::shared_ptr<QMPopulaceUnit> CreatePopulace(const NetPacket_LoadPopulace& packet);
    // False for an unknown id; the selection is cleared when it was the unit.
    bool DeleteUnit(uint32_t id);
    void DeleteAllUnit();

    // Selects the unit whose figure the shape is; with no such unit (a null
    // shape, another kind of shape, a figure without a unit) the selection is
    // cleared and the result is false. Listeners hear of either.
    bool set_SelectedUnit(Shape* shape);
    stl::shared_ptr<QMUnit> get_SelectedUnit() const { return m_pSelected.lock(); }

    // The NPC of that record nearest to (x, y); the first in map order on a tie.
    stl::shared_ptr<QMPopulaceUnit> FindPopulaceUnit(const _GUID& record, float x, float y) const;
    // The first shown NPC within 128 of p on both axes (not the nearest).
    stl::shared_ptr<QMPopulaceUnit> FindNearbyPopulaceUnit(const cocos2d::CCPoint& p) const;
    // Re-decides every NPC's visibility from its rules and its mission marker.
    void FlushBattleVisible(QMMissionSubject* missions, QMBattleSchedule* schedule);
    // The NPC's mission marker: completion wins over a new mission, which
    // wins over one under way.
    void AddIndicator(const stl::shared_ptr<QMPopulaceUnit>& npc, bool unused, QMMissionSubject* missions);
    // 0 hides every other player, -1 shows them all; n > 0 shows the first n.
    void set_HideOrShowOtherPlayers(int n);
    void HideAllPopulace();
    int GetPlayerNum() const;

    // How far from a point an NPC counts as near, on each axis.
    static constexpr float kNearbyRange = 128.0f;
    // The mission marker kinds an NPC carries.
    enum IndicatorKind : int { kHaveMission = 2, kMissionComplete = 3, kDoingMission = 4 };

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
