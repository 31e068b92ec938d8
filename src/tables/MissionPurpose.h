#pragma once
// The goal object a mission record owns, chosen by the record's goal kind.
// Only the counted base and the kinds live here so far; the goal classes and
// their factory come with the mission-goal rules.

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"

namespace Tessarine {

// Goal kinds of "PurposeType"; every value outside 1 to 18 means None.
enum MissionPurposeClassify : unsigned int {
    MissionPurposeClassify_None = 0,
    MissionPurposeClassify_KillMonster = 1,
    MissionPurposeClassify_HaveItems = 2,
    MissionPurposeClassify_TalkWithNpc = 3,
    MissionPurposeClassify_HireBuddy = 4,
    MissionPurposeClassify_UseFormat = 5,
    MissionPurposeClassify_EquipmentForge = 6,
    MissionPurposeClassify_Building = 7,
    MissionPurposeClassify_Athletics = 8,
    MissionPurposeClassify_HellRoad = 9,
    MissionPurposeClassify_CompleteBattle = 10,
    MissionPurposeClassify_EquipmentAdvanced = 11,
    MissionPurposeClassify_PetHatch = 12,
    MissionPurposeClassify_PetSpirit = 13,
    MissionPurposeClassify_FamousRelation = 14,
    MissionPurposeClassify_SkillLev = 15,
    MissionPurposeClassify_PetGatherDan = 16,
    MissionPurposeClassify_EquipmentMakeHole = 17,
    MissionPurposeClassify_HaveItemsLevel = 18,
};

// Counted like a record, without the record's id, GUID and name.
class MissionPurpose : public AuxIUnknown<MissionPurpose, VIUnknown, true, _AuxAllocator> {
public:
    MissionPurpose() : Desc() {}
    ~MissionPurpose() override {}

    // Reads (load != 0) or writes the goal's keys of the "Purpose" element.
    virtual signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) = 0;

    // The goal text; given by the data file or built on first use.
    kdx_singlebyte::XString Desc;
};

}  // namespace Tessarine
