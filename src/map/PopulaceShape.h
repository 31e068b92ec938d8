#pragma once
// An NPC of a town scene: an action shape whose looks come from the NPC's
// table record, with the show/hide rules that decide when it is present.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "map/ActionShape.h"
#include "tables/PopulaceAttribute.h"

namespace Tessarine {

class PopulaceShape : public ActionShape {
public:
    PopulaceShape();
    // The action shape part and the record; not the number, Show or rules.
    PopulaceShape(const PopulaceShape& other);
    PopulaceShape& operator=(const PopulaceShape&) = delete;
    ~PopulaceShape() override;

    unsigned long long get_ClassID() const override;
    REF<Shape> Clone() const override;
    // Takes hue, saturation and lightness from the record again; they apply
    // to the next action texture.
    void UpdateShapeColor() override;
    // False (the layer drops the element) when Flags bit 8 is set.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load) override;

    // Takes looks, sprite file and action from the record; without a record
    // only the GUID changes.
    void set_idPopulace(const _GUID& guid);
    const _GUID& get_idPopulace() const { return Populace; }

    // The number the scene file gives the NPC.
    uint32_t BID;
    // Shown when no rule decides otherwise.
    bool Show;
    _GUID Populace;
    // Only valid rules are kept.
    std::vector<PopulaceShowHideRule> m_vRules;
    bool m_bHasRules;
};

}  // namespace Tessarine
