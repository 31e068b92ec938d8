#pragma once
// The buff record: a buff the server puts on a unit, with its name, icon,
// effect file, duration and up to two stat effects, and the texts the buff
// cells and info rows show.

#include <cstdint>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/BattleData.h"
#include "tables/Attributes.h"

namespace Tessarine {

class BuffAttribute : public Attributes {
public:
    static const int c_EffectCount = 2;

    BuffAttribute();
    explicit BuffAttribute(_Ctor tag);
    BuffAttribute(const BuffAttribute& other) = default;
    BuffAttribute& operator=(const BuffAttribute& other) = default;
    ~BuffAttribute() override {}

    // "ID", "Guid", "Name", "Icon", "Eff", "Pet", "Secs", then the effects as
    // "E" children ("Classify", "value"): the first two are read, two are
    // always written. Returns 1.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // The non-empty effect texts joined by "，", after the name and "："; empty
    // when neither effect has a text.
    kdx_singlebyte::XString GetDescription() const;
    // The non-empty effect texts joined by ",", without the name.
    kdx_singlebyte::XString GetDescriptionEx() const;

    kdx_singlebyte::XString Icon;
    kdx_singlebyte::XString Eff;  // effect file shown on the unit
    bool Pet;
    uint32_t Secs;  // duration, seconds
    SingleBuffEffect Effects[c_EffectCount];
};

}  // namespace Tessarine
