#pragma once
// A town NPC standing in a town scene: a unit made from an NPC record and
// the NPC figure of the scene file. It holds the NPC's functions and decides
// what a tap on it does: walk the hero up, then ask the server, run the
// functions or open the interaction dialog.

#include <typeinfo>
#include <vector>

#include "base/VIUnknown.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "tables/PopulaceAttribute.h"
#include "unit/QMUnit.h"

namespace Tessarine {

class PopulaceShape;

class QMPopulaceUnit : public QMUnit {
public:
    // Flag bits: talking asks the server (packet 82); talking runs every
    // function of the record.
    static constexpr uint32_t kFlagAskServer = 0x20;
    static constexpr uint32_t kFlagRunAll = 0x02;
    // Closer than this (squared) the NPC acts at once; farther the hero walks.
    static constexpr float kNearSquared = 3600.0f;

    QMPopulaceUnit();
    ~QMPopulaceUnit() override;

    // False for a null record. Copies the record, takes the shape as the
    // body, ORs the record's flags in and clones the record's functions.
    bool Initialize(unsigned unitId, PopulaceAttribute* record, PopulaceShape* shape);

    void OnSelect(const stl::shared_ptr<QMUnit>& self) override;
    // The NPC acts for the lead hero; npc is this NPC.
    void OnInteraction(stl::shared_ptr<QMPopulaceUnit> npc);

    // The function whose class is exactly type: the scene entry's, else the
    // record's first; null when none.
    PopulaceFunctionEffector* LookupFirstEffector(const std::type_info& type) const;
    // Each function of exactly type in turn: the scene entry's, then the
    // record's; start with position 0. Null at the end.
    PopulaceFunctionEffector* LookupNextEffector(unsigned long& position, const std::type_info& type) const;

    // Where a hero walks to talk to an NPC standing at p, for a draw r.
    static cocos2d::CCPoint ApproachPoint(const cocos2d::CCPoint& p, int r);

    // The unit's record copy; null before Initialize.
    PopulaceAttribute* GetPopulaceAttribute() const;

    uint32_t bid;
    // A function the scene file gives this placement; empty when none.
    REF<PopulaceFunctionEffector> ownEffector;
    // Clones of the record's functions, in the record's order.
    std::vector<REF<PopulaceFunctionEffector>> functionEffectors;
};

}  // namespace Tessarine
