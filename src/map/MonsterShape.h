#pragma once
// A monster of a battle scene: an action shape whose looks come from the
// battle NPC record. Monsters face left unless the file says otherwise.

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "map/ActionShape.h"

namespace Tessarine {

class MonsterShape : public ActionShape {
public:
    MonsterShape();
    // The action shape part and the record.
    MonsterShape(const MonsterShape& other);
    MonsterShape& operator=(const MonsterShape&) = delete;
    ~MonsterShape() override;

    unsigned long long get_ClassID() const override;
    REF<Shape> Clone() const override;
    // Takes hue, saturation and lightness from the record again; they apply
    // to the next action texture.
    void UpdateShapeColor() override;
    // False (the layer drops the element) when Flags bit 8 is set. A missing
    // "Fp" or "Left" reads as true; each is written only when false.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load) override;

    // Takes looks and sprite file from the record and idles; without a
    // record only the GUID changes.
    void set_idMonster(const _GUID& guid);
    const _GUID& get_idMonster() const { return Monster; }

    _GUID Monster;
};

}  // namespace Tessarine
