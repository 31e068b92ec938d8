/*
 * Fills a scene with units and handles their selection, visibility and mission markers. Units come
 * from NPC entries left in the role layer by loading, or from server packets through
 * CreatePopulace. m_Units holds units by id and m_Populaces the NPCs among them under the same
 * ids, so both maps must change together, as in DeleteUnit. A unit and its shape are linked both
 * ways, and the selection is a weak reference that does not keep a unit alive. Show rules and
 * markers are worked out when FlushBattleVisible is called with the current missions and schedule.
 */
#include "map/SceneWithRole.h"

#include <vector>

#include "app/AppDelegate.h"
#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/PopulaceShape.h"
#include "map/Shape.h"
#include "net/packets/ScenePackets.h"
#include "subject/QMBattleSchedule.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/MissionAttribute.h"
#include "tables/PopulaceAttribute.h"
#include "unit/QMPlayerUnit.h"
#include "unit/QMPopulaceUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace scenewithrole_detail {

// Marks the ids of NPCs that come from the scene file: number 12 becomes 0x8000000C. The mask
// below keeps the other 31 bits.
const uint32_t c_FileNpcBit = 0x80000000u;
const uint32_t c_FileNpcIdMask = 0x7FFFFFFFu;
const unsigned c_FileNpcNameColor = 0xFFFFFDCAu;
const int c_IndicatorZ = 100;
const char* const c_IdleAction = "待机";
const char* const c_CompleteIndicatorKey = "DungeonEffect/MissionCompleteIndicator";
const char* const c_HaveIndicatorKey = "DungeonEffect/HaveMissionIndicator";
const char* const c_DoingIndicatorKey = "DungeonEffect/DoingMissionIndicator";

// The record's action, looped from its start; idle when it can't play.
void PlayRecordAction(ActionShape& shape, const PopulaceAttribute& record) {
    if (!shape.set_ActName(record.ActName, true, false, 0))
        shape.set_ActName(kdx_singlebyte::XString(c_IdleAction), true, false, 0);
}

kdx_singlebyte::XString ConfiguredEffect(const char* key) {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getConfig().FindAttribValueEx(key) : kdx_singlebyte::XString();
}

// Id 0 is left out, so a unit stored under it is not touched by set_HideOrShowOtherPlayers.
bool IsOtherPlayer(uint32_t id, const stl::shared_ptr<QMUnit>& unit) {
    return id != 0 && unit && unit->kind == QMUC_Player;
}

void ShowPlayer(QMUnit& unit, bool show) {
    if (ActionShape* body = unit.GetActionShape()) body->set_Visible(show ? 1 : 0);
    if (ActionShape* pet = unit.GetPetActionShape()) pet->set_Visible(show ? 1 : 0);
}

// Whether the rule matches; `missing` when it needs a subject the caller
// lacks (the NPC is then hidden).
bool RuleMatches(const PopulaceShowHideRule& rule, QMMissionSubject* missions, QMBattleSchedule* schedule,
                 bool& missing) {
    missing = false;
    switch (rule.Classify) {
    case PopulaceHide_Always:
        return true;
    case PopulaceHide_MissionHeld:
    case PopulaceHide_MissionPayable:
    case PopulaceHide_MissionCompleted: {
        if (!missions) {
            missing = true;
            return false;
        }
        // Completion is asked by id and needs no held mission, so it is settled before the lookup.
        if (rule.Classify == PopulaceHide_MissionCompleted) return missions->IsCompleted(rule.Mission);
        const stl::shared_ptr<QMMission> held = missions->LookforMission(rule.Mission);
        if (!held) return false;
        // Both remaining kinds need the mission to be held; the payable kind also asks whether it
        // can be handed in.
        return rule.Classify == PopulaceHide_MissionHeld || missions->IsPayable(held.get());
    }
    case PopulaceHide_BattleScheduled:
        if (!schedule) {
            missing = true;
            return false;
        }
        return schedule->GetSchedule(rule.Battle) != 0;
    }
    // A rule of an unknown kind matches nothing, and the caller goes on to the next one.
    return false;
}

}  // namespace scenewithrole_detail

SceneWithRole::SceneWithRole(bool makePopulaces)
    : Scene(), m_Units(100), m_Populaces(100), m_nShownPlayers(0), m_bMakePopulaces(makePopulaces) {}

SceneWithRole::~SceneWithRole() {}

void SceneWithRole::update(float dt) {
    Scene::update(dt);
    // A unit's update may not change the map; copies keep the units alive.
    std::vector<stl::shared_ptr<QMUnit>> units;
    units.reserve(m_Units.size());
    for (const UnitMap::value_type& entry : m_Units) units.push_back(entry.second);
    // A unit that another unit's update takes out of the map is still updated in this round,
    // through its copy.
    for (const stl::shared_ptr<QMUnit>& unit : units)
        if (unit) unit->update(dt);
}

bool SceneWithRole::SerializeXml(kdx_singlebyte::XmlNode& node, bool load) {
    return Scene::SerializeXml(node, load);
}

bool SceneWithRole::AfterSerializeXml() {
    using namespace scenewithrole_detail;
    // Without this flag the NPC entries stay in the role layer and no units are made from them.
    if (!m_bMakePopulaces) return true;
    m_Units.clear();
    m_Populaces.clear();
    Layer* roles = GetLayer(kRoleLayer);
    if (!roles) return true;
    for (const Layer::NpcData& entry : roles->m_vNpcs) {
        PopulaceShape* shape = entry.shape;
        if (!shape || !entry.record) continue;
        uint32_t id = shape->BID | c_FileNpcBit;
        if (m_Units.count(id)) {
            // Replacement ids count down from the top of the 31-bit range: with 3 units registered
            // the first try is 0xFFFFFFFC. The loop below lowers it by one until it is free,
            // wrapping within the 31 bits so that the file bit stays set.
            id = (c_FileNpcIdMask - static_cast<uint32_t>(m_Units.size())) | c_FileNpcBit;
            // Another NPC of the file may carry that number itself; adding under
            // it would silently replace that NPC's unit.
            while (m_Units.count(id)) id = ((id - 1u) & c_FileNpcIdMask) | c_FileNpcBit;
            // Just a renumbered shape gets a new BID, with the file bit included; the others keep
            // the number from the file.
            shape->BID = id;
        }
        PlayRecordAction(*shape, *entry.record);
        stl::shared_ptr<QMPopulaceUnit> unit = stl::shared_ptr<QMPopulaceUnit>::make();
        // On failure the entry gets no unit, and the remaining entries are still handled.
        if (!unit->Initialize(id, entry.record, shape)) continue;
        unit->SetActionShape(shape);
        shape->SetShadow(this);
        const cocos2d::CCPoint at = shape->get_Location();
        // Sets the unchanged location once more, now that the shape has been given its shadow
        // scene.
        shape->set_Location(at, 0);
        shape->SetUnit(stl::shared_ptr<QMUnit>(unit));
        unit->scene = this;
        unit->SetNameColor(c_FileNpcNameColor);
        unit->ShowNameLabel();
        unit->ownEffector = entry.effector;
        m_Units[id] = unit;
        m_Populaces[id] = unit;
    }
    // The entries are used up, so a later call cannot make the same NPCs twice.
    roles->m_vNpcs.clear();
    return true;
}

stl::shared_ptr<QMPopulaceUnit> SceneWithRole::CreatePopulace(const NetPacket_LoadPopulace& packet) {
    using namespace scenewithrole_detail;
    PopulaceAttribute* record =
        AttributeContent::__LoadAttributeList__<PopulaceAttribute>("db/PopulaceAttribute.xml").FindAttribute(
            packet.npcId);
    Layer* roles = GetLayer(kRoleLayer);
    // An unknown NPC id returns an empty pointer before anything is added to the layer.
    if (!record || !roles) return stl::shared_ptr<QMPopulaceUnit>();
    REF<Shape> made = Shape::makeShapeFromClassID(roles, kPopulaceShapeClassID);
    REF<PopulaceShape> shape(dynamic_cast<PopulaceShape*>(made.get()));
    if (!shape) return stl::shared_ptr<QMPopulaceUnit>();
    // The layer takes its own reference here, so each failure after this point must take the shape
    // out again.
    roles->m_vShapes.push_back(made);
    shape->set_SpriteFile(record->Action, false);
    shape->set_Scale(packet.scale);
    shape->SetShadow(this);
    shape->set_Location(cocos2d::CCPoint(static_cast<float>(packet.x), static_cast<float>(packet.y)), 0);

    stl::shared_ptr<QMPopulaceUnit> unit = stl::shared_ptr<QMPopulaceUnit>::make();
    // An older unit with this id is deleted only further down, so a packet that fails here leaves
    // it in place.
    if (!unit->Initialize(packet.unitId, record, shape.get())) {
        roles->RemoveShape(shape.get());
        return stl::shared_ptr<QMPopulaceUnit>();
    }
    unit->flags = packet.flags;
    // A unit the server sends again replaces its old figure.
    DeleteUnit(packet.unitId);
    // Server ids are used as they come, without the file bit.
    m_Units[packet.unitId] = unit;
    m_Populaces[packet.unitId] = unit;
    unit->SetActionShape(shape.get());
    shape->SetUnit(stl::shared_ptr<QMUnit>(unit));
    unit->scene = this;
    unit->ShowNameLabel();
    PlayRecordAction(*shape, *record);
    return unit;
}

bool SceneWithRole::DeleteUnit(uint32_t id) {
    UnitMap::iterator found = m_Units.find(id);
    if (found == m_Units.end()) return false;
    // Held here until its figures are gone.
    stl::shared_ptr<QMUnit> unit = found->second;
    // Erased before the selection listeners run, so a listener that looks up or deletes the same
    // id finds nothing. The iterator is not valid after this.
    m_Units.erase(found);
    // Must come before ClearShow: deselecting resets the blend on the unit's figure, which has to
    // be there still.
    if (unit && m_pSelected.lock() == unit) set_SelectedUnit(nullptr);
    m_Populaces.erase(id);
    if (unit) unit->ClearShow();
    return true;
}

// Starts from the first entry each time instead of keeping an iterator, since DeleteUnit erases
// entries and calls listeners. It ends because each call erases its entry before doing anything
// else.
void SceneWithRole::DeleteAllUnit() {
    while (!m_Units.empty()) DeleteUnit(m_Units.begin()->first);
}

bool SceneWithRole::set_SelectedUnit(Shape* shape) {
    // The old figure is reset first, so selecting the same unit again still ends with it
    // lightened.
    if (stl::shared_ptr<QMUnit> previous = m_pSelected.lock())
        if (ActionShape* figure = previous->GetActionShape()) figure->SetBlendDefault();

    // Listeners may drop the figure from its layer; it stays alive for the call.
    REF<ActionShape> figure(dynamic_cast<ActionShape*>(shape));
    // A null shape, a shape that is not an action shape and a figure without a living unit all end
    // up as a deselection.
    stl::shared_ptr<QMUnit> unit = figure ? figure->GetUnit().lock() : stl::shared_ptr<QMUnit>();
    if (unit) {
        // Listeners run before m_pSelected changes, so during the call it still names the previous
        // unit.
        m_OnSelectUnit(unit);
        m_pSelected = unit;
        figure->SetBlendLighten();
        unit->OnSelect(unit);
        return true;
    }
    // Here the order is the other way round: listeners already find the selection empty.
    m_pSelected.reset();
    m_OnSelectUnit(stl::shared_ptr<QMUnit>());
    return false;
}

stl::shared_ptr<QMPopulaceUnit> SceneWithRole::FindPopulaceUnit(const _GUID& record, float x, float y) const {
    stl::shared_ptr<QMPopulaceUnit> nearest;
    float best = 0.0f;
    for (const PopulaceMap::value_type& entry : m_Populaces) {
        const stl::shared_ptr<QMPopulaceUnit>& npc = entry.second;
        if (!npc || !npc->attribute || !npc->GetActionShape()) continue;
        if (!(npc->attribute->Guid == record)) continue;
        const cocos2d::CCPoint& at = npc->GetActionShape()->get_Location();
        const float dx = at.x - x;
        const float dy = at.y - y;
        // The squared distance is enough for comparing, so no root is taken: offsets 3 and 4 give
        // 25. On a tie the NPC met first stays, and hidden NPCs count too.
        const float d = dx * dx + dy * dy;
        if (!nearest || d < best) {
            nearest = npc;
            best = d;
        }
    }
    return nearest;
}

stl::shared_ptr<QMPopulaceUnit> SceneWithRole::FindNearbyPopulaceUnit(const cocos2d::CCPoint& p) const {
    for (const PopulaceMap::value_type& entry : m_Populaces) {
        const stl::shared_ptr<QMPopulaceUnit>& npc = entry.second;
        const ActionShape* shape = npc ? npc->GetActionShape() : nullptr;
        if (!shape || !shape->get_Visible()) continue;
        const cocos2d::CCPoint& at = shape->get_Location();
        const float dx = at.x - p.x;
        const float dy = at.y - p.y;
        // The range is a square with its edges included, not a circle. The first visible NPC in
        // map order is returned, which need not be the nearest.
        if (dx >= -kNearbyRange && dx <= kNearbyRange && dy >= -kNearbyRange && dy <= kNearbyRange) return npc;
    }
    return stl::shared_ptr<QMPopulaceUnit>();
}

void SceneWithRole::FlushBattleVisible(QMMissionSubject* missions, QMBattleSchedule* schedule) {
    using namespace scenewithrole_detail;
    for (const PopulaceMap::value_type& entry : m_Populaces) {
        const stl::shared_ptr<QMPopulaceUnit>& npc = entry.second;
        ActionShape* body = npc ? npc->GetActionShape() : nullptr;
        if (!body) continue;
        PopulaceShape* shape = dynamic_cast<PopulaceShape*>(body);
        if (!shape || !shape->m_bHasRules) {
            // An NPC without rules is shown, which also undoes HideAllPopulace for it.
            body->set_Visible(1);
        } else {
            int show = shape->Show ? 1 : 0;
            // Rules are tried from the last to the first, and the first match decides. With
            // "always hide" followed by "show while mission held", the NPC is shown while the
            // mission is held and hidden otherwise. If none matches, the shape's own Show applies.
            for (std::vector<PopulaceShowHideRule>::const_reverse_iterator rule = shape->m_vRules.rbegin();
                 rule != shape->m_vRules.rend(); ++rule) {
                bool missing = false;
                const bool matches = RuleMatches(*rule, missions, schedule, missing);
                if (missing) {
                    // A missing subject hides the NPC at once, even when an earlier rule in the
                    // list would show it.
                    show = 0;
                    break;
                }
                if (matches) {
                    show = rule->Show ? 1 : 0;
                    break;
                }
            }
            shape->set_Visible(show);
        }
        AddIndicator(npc, false, missions);
    }
}

void SceneWithRole::AddIndicator(const stl::shared_ptr<QMPopulaceUnit>& npc, bool, QMMissionSubject* missions) {
    using namespace scenewithrole_detail;
    if (!npc) return;
    // All three markers go first, so repeated calls do not stack them and a state that has ended
    // leaves none behind.
    npc->DelIndicatorEffect(kHaveMission);
    npc->DelIndicatorEffect(kMissionComplete);
    npc->DelIndicatorEffect(kDoingMission);
    const PopulaceAttribute* record = npc->GetPopulaceAttribute();
    // Markers tell the hero's missions apart; without them there is none.
    if (!record || !missions) return;

    // One marker is chosen by rank: a mission to hand in, then one to accept, then one in
    // progress. An NPC with an unfinished held mission and a new one on offer therefore gets the
    // marker for the new one.
    bool held = false;
    for (unsigned int id : record->CompleteMission) {
        const stl::shared_ptr<QMMission> mission = missions->LookforMission(id);
        if (!mission) continue;
        held = true;
        if (missions->IsPayable(mission.get())) {
            npc->AddIndicatorEffect(kMissionComplete, ConfiguredEffect(c_CompleteIndicatorKey), c_IndicatorZ);
            return;
        }
    }
    _AttributeList<MissionAttribute>& table =
        AttributeContent::__LoadAttributeList__<MissionAttribute>("db/MissionAttribute.xml");
    for (unsigned int id : record->AcceptMission) {
        const MissionAttribute* mission = table.FindAttribute(id);
        if (mission && missions->_CheckAcceptMission(mission, 0)) {
            npc->AddIndicatorEffect(kHaveMission, ConfiguredEffect(c_HaveIndicatorKey), c_IndicatorZ);
            return;
        }
    }
    if (held) npc->AddIndicatorEffect(kDoingMission, ConfiguredEffect(c_DoingIndicatorKey), c_IndicatorZ);
}

// -1 shows all other players and 0 hides them all; a positive n shows the first n in map order, so
// 2 of 5 stay visible. Any other negative value hides all, as the count is never below it.
void SceneWithRole::set_HideOrShowOtherPlayers(int n) {
    using namespace scenewithrole_detail;
    // Counts just the players shown under a positive limit; it stays 0 when n is -1, although all
    // are shown.
    m_nShownPlayers = 0;
    for (const UnitMap::value_type& entry : m_Units) {
        if (!IsOtherPlayer(entry.first, entry.second)) continue;
        if (n == 0 || n == -1) {
            ShowPlayer(*entry.second, n == -1);
            continue;
        }
        const bool show = m_nShownPlayers < n;
        if (show) ++m_nShownPlayers;
        ShowPlayer(*entry.second, show);
    }
}

// Lasts until the next FlushBattleVisible, which sets the visibility of each NPC figure anew.
void SceneWithRole::HideAllPopulace() {
    for (const PopulaceMap::value_type& entry : m_Populaces)
        if (entry.second && entry.second->GetActionShape()) entry.second->GetActionShape()->set_Visible(0);
}

// Walks the whole map on each call, and unlike IsOtherPlayer does not leave out id 0.
int SceneWithRole::GetPlayerNum() const {
    int count = 0;
    for (const UnitMap::value_type& entry : m_Units)
        if (QMUnit::_CastSelector<true>::_SAFE_UNITCASTP_<QMPlayerUnit>(entry.second, QMUC_Unit)) ++count;
    return count;
}

}  // namespace Tessarine
