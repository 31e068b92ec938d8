/*
 * Gives an action shape the looks of a table record and loads or saves its placement in a scene.
 * SerializeXml reads the plain fields and the rules first, then calls set_idPopulace, which looks
 * the record up by GUID and takes colour, sprite file and action from it. Scale and flip are
 * applied after that. When the GUID has no record, the shape keeps the looks it had.
 */
#include "map/PopulaceShape.h"

#include "app/Language.h"
#include "base/XString.h"
#include "map/Layer.h"
#include "map/Shape.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace populaceshape_detail {

// Scales at or below this read as unset.
const float kUnsetScale = 1e-5f;

// Null stands for a GUID without a record, and both callers test for it.
PopulaceAttribute* FindPopulace(const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<PopulaceAttribute>("db/PopulaceAttribute.xml")
        .FindAttributeByGuid(guid);
}

}  // namespace populaceshape_detail

PopulaceShape::PopulaceShape() : BID(0), Show(false), Populace(), m_vRules(), m_bHasRules(false) {}

PopulaceShape::PopulaceShape(const PopulaceShape& other)
    : ActionShape(other), BID(0), Show(false), Populace(other.Populace), m_vRules(), m_bHasRules(false) {}

PopulaceShape::~PopulaceShape() {}

unsigned long long PopulaceShape::get_ClassID() const {
    return kPopulaceShapeClassID;
}

REF<Shape> PopulaceShape::Clone() const {
    return AdoptClone(new PopulaceShape(*this));
}

void PopulaceShape::UpdateShapeColor() {
    const PopulaceAttribute* record = populaceshape_detail::FindPopulace(Populace);
    if (!record) return;
    TakeShapeColor(*record);
}

void PopulaceShape::set_idPopulace(const _GUID& guid) {
    Populace = guid;
    const PopulaceAttribute* record = populaceshape_detail::FindPopulace(guid);
    if (!record) return;
    TakeShapeColor(*record);
    set_SpriteFile(record->Action, true);
    // If the record's action cannot be set, the standby action "待机" is used, with its name passed
    // through the language translation.
    if (!set_ActName(record->ActName, true, true, 0))
        set_ActName(kdx_singlebyte::XString(__language_translate_utf8("待机")), true, true, 0);
}

bool PopulaceShape::SerializeXml(kdx_singlebyte::XmlNode& node, bool load) {
    const signed char l = load ? 1 : 0;
    SerializeXmlAttCvtEx(l, node, "Flags", Flags);
    // Placements marked ignored are refused before anything else is read.
    if (Flags & kShapeIgnoredPlacement) return false;
    SerializeXmlAttCvtEx(l, node, "Location", Location);
    SerializeXmlAttCvtEx(l, node, "ZBias", ZBias);
    SerializeXmlAttCvtEx(l, node, "Scale", Scale);
    SerializeXmlAttCvtEx(l, node, "Populace", Populace);
    SerializeXmlAttCvtEx(l, node, "BID", BID);
    SerializeXmlAttCvtEx(l, node, "Show", Show);
    if (load) {
        // Cleared so that a second load replaces the rules instead of adding to them.
        m_vRules.clear();
        long position = 0;
        while (kdx_singlebyte::XmlNode* child = node.FindNextNode(position, "rule")) {
            PopulaceShowHideRule rule;
            rule.SerializeXml(*child, 1);
            if (rule.IsValid()) m_vRules.push_back(rule);
        }
        m_bHasRules = !m_vRules.empty();
    } else {
        for (PopulaceShowHideRule& rule : m_vRules) {
            // m_vRules is public, so validity is checked again here and not just on load.
            if (!rule.IsValid()) continue;
            kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString("rule"));
            if (child) rule.SerializeXml(*child, 0);
        }
    }
    // Stored before the sprite exists; the sprite file applies it.
    SerializeXmlAttCvtEx(l, node, "Flip", m_bFlip);
    SerializeXmlAttCvtEx(l, node, "FaceLeft", FaceLeft);
    if (!load) return true;

    // Populace was read as a bare GUID; this call turns it into looks.
    set_idPopulace(Populace);
    // A zero or negative scale also becomes 1. This must come before UpdateScale, which works from
    // the corrected value.
    if (Scale <= populaceshape_detail::kUnsetScale) Scale = 1.0f;
    UpdateScale(get_LayerScale());
    SetFlip(m_bFlip);
    return true;
}

}  // namespace Tessarine
