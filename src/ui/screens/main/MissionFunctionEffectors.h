#pragma once
// The NPC dialog's mission entries: one per state of a mission at an NPC
// (acceptable, in progress, ready to hand in), each leading to the mission
// view whose one command accepts it (packet 84), hands it in (packet 86) or
// only says it is not done. The dialog makes them on each rebuild; the
// effector registry does not know them.

#include <cstdint>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "tables/MissionAttribute.h"
#include "tables/PopulaceAttribute.h"

namespace Tessarine {

class QMHeroUnit;
class QMPopulaceUnit;

// A mission entry of the NPC dialog.
class PopulaceFunction_Mission_Effector : public PopulaceFunctionEffector {
public:
    // Takes the record of missionId from the mission table (none when absent)
    // and the record's "Name" as the caption.
    explicit PopulaceFunction_Mission_Effector(unsigned int missionId);

    REF<PopulaceFunctionEffector> Clone() const override;
    // The mission view's text; empty in this base.
    virtual kdx_singlebyte::XString getTalkContent() const;

    uint32_t m_missionId;
    REF<MissionAttribute> m_mission;
    // The one command of the mission view; none without a mission record.
    REF<PopulaceFunctionEffector> m_interactEffector;

protected:
    // A tap on the entry: its mission view when the check passes, else the
    // NPC dialog of `fallback` with its missions only. 0 without an NPC.
    int OpenMissionView(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc,
                        stl::shared_ptr<QMPopulaceUnit> fallback) const;
};

class AcceptTaskFunctionEffector : public PopulaceFunction_Mission_Effector {
public:
    explicit AcceptTaskFunctionEffector(unsigned int missionId);
    REF<PopulaceFunctionEffector> Clone() const override;
    int CheckInteraction(stl::shared_ptr<QMHeroUnit> hero) const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
    int GetEffectorClassify() const override { return PopulaceEffector_AcceptMission; }
    kdx_singlebyte::XString getTalkContent() const override;
};

class AcceptedTaskFunctionEffector : public PopulaceFunction_Mission_Effector {
public:
    explicit AcceptedTaskFunctionEffector(unsigned int missionId);
    REF<PopulaceFunctionEffector> Clone() const override;
    int CheckInteraction(stl::shared_ptr<QMHeroUnit> hero) const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
    int GetEffectorClassify() const override { return PopulaceEffector_MissionUnderway; }
    kdx_singlebyte::XString getTalkContent() const override;
};

class CompleteTaskFunctionEffector : public PopulaceFunction_Mission_Effector {
public:
    explicit CompleteTaskFunctionEffector(unsigned int missionId);
    REF<PopulaceFunctionEffector> Clone() const override;
    int CheckInteraction(stl::shared_ptr<QMHeroUnit> hero) const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
    int GetEffectorClassify() const override { return PopulaceEffector_CompleteMission; }
    kdx_singlebyte::XString getTalkContent() const override;
};

// The accept command: packet 84 and the local accept.
class InteractAcceptTaskFunctionEffector : public PopulaceFunctionEffector {
public:
    explicit InteractAcceptTaskFunctionEffector(unsigned int missionId);
    REF<PopulaceFunctionEffector> Clone() const override;
    // -1 without hero; the 21st mission is refused with a toast.
    int CheckInteraction(stl::shared_ptr<QMHeroUnit> hero) const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
    int GetEffectorClassify() const override { return PopulaceEffector_AcceptMission; }

    uint32_t m_missionId;
};

// The in-progress note: sends nothing.
class InteractAcceptedTaskFunctionEffector : public PopulaceFunctionEffector {
public:
    InteractAcceptedTaskFunctionEffector();
    REF<PopulaceFunctionEffector> Clone() const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
    int GetEffectorClassify() const override { return PopulaceEffector_MissionUnderway; }
};

// The hand-in command: packet 86 and the local hand-in.
class InteractCompleteTaskFunctionEffector : public PopulaceFunctionEffector {
public:
    explicit InteractCompleteTaskFunctionEffector(unsigned int missionId);
    REF<PopulaceFunctionEffector> Clone() const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
    int GetEffectorClassify() const override { return PopulaceEffector_CompleteMission; }

    uint32_t m_missionId;
};

}  // namespace Tessarine
