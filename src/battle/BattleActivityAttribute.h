#pragma once
// Battle activities: timed or daily special battles offered from the
// activity screens. An activity lists its battles by GUID; each battle is a
// BattleActivityUnit with its entry needs, costs, rewards and entry count.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "tables/Attributes.h"

namespace Tessarine {

class BattleActivityAttribute : public Attributes {
public:
    BattleActivityAttribute() {}
    explicit BattleActivityAttribute(_Ctor tag) : Attributes(tag) {}
    ~BattleActivityAttribute() override {}

    // "ID", "Guid", "Name", the "battleGUID" children (their "Guid"), then
    // the texts and picture paths.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // The activity's battles (BattleActivityUnit GUIDs) in document order; a
    // child without "Guid" gives the null GUID.
    std::vector<_GUID> battleGUID;
    kdx_singlebyte::XString Desc;
    kdx_singlebyte::XString Desc1;
    kdx_singlebyte::XString Desc2;
    kdx_singlebyte::XString Desc3;
    kdx_singlebyte::XString strPath;
    kdx_singlebyte::XString strPath1;
    kdx_singlebyte::XString strPath2;
};

// One battle of an activity.
class BattleActivityUnit : public Attributes {
public:
    BattleActivityUnit();
    explicit BattleActivityUnit(_Ctor tag);
    ~BattleActivityUnit() override {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    int32_t nLevel;         // lowest hero level
    uint32_t nVipLevel;     // lowest VIP level
    uint32_t nUsePhysical;  // energy per entry
    uint32_t nUseGold;      // gold per entry
    uint32_t nUseMoney;     // money per entry
    uint32_t nPhysical;
    uint32_t nMoney;
    uint32_t nGold;
    kdx_singlebyte::XString sIconPath;
    kdx_singlebyte::XString sPicture0;
    kdx_singlebyte::XString sPicture1;
    uint32_t mapid;
    _GUID Itemid;
    kdx_singlebyte::XString strDesc0;
    uint32_t nNum;  // number of entries
};

}  // namespace Tessarine
