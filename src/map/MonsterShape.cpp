#include "map/MonsterShape.h"

#include "app/Language.h"
#include "base/XString.h"
#include "battle/BattleNpcAttribute.h"
#include "map/Layer.h"
#include "map/Shape.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace monstershape_detail {

// Scales at or below this read as unset.
const float kUnsetScale = 1e-5f;

BattleNpcAttribute* FindMonster(const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<BattleNpcAttribute>("db/BattleNpcAttribute.xml")
        .FindAttributeByGuid(guid);
}

// A facing key: missing reads as true, only false is written ("False").
void SerializeFacing(bool load, kdx_singlebyte::XmlNode& node, const char* name, bool& value) {
    if (load) {
        if (!SerializeXmlAttCvtEx<bool>(1, node, name, value)) value = true;
        return;
    }
    if (!value) SerializeXmlAttCvt<bool>(0, node, name, value);
}

}  // namespace monstershape_detail

// The monster art faces right; mirrored, it faces left.
MonsterShape::MonsterShape() : Monster() {
    m_bFlip = true;
    FaceLeft = true;
}

MonsterShape::MonsterShape(const MonsterShape& other) : ActionShape(other), Monster(other.Monster) {}

MonsterShape::~MonsterShape() {}

unsigned long long MonsterShape::get_ClassID() const {
    return kMonsterShapeClassID;
}

REF<Shape> MonsterShape::Clone() const {
    return AdoptClone(new MonsterShape(*this));
}

void MonsterShape::UpdateShapeColor() {
    const BattleNpcAttribute* record = monstershape_detail::FindMonster(Monster);
    if (!record) return;
    TakeShapeColor(*record);
}

void MonsterShape::set_idMonster(const _GUID& guid) {
    Monster = guid;
    const BattleNpcAttribute* record = monstershape_detail::FindMonster(guid);
    if (!record) return;
    TakeShapeColor(*record);
    set_SpriteFile(record->Action, true);
    set_ActName(kdx_singlebyte::XString(__language_translate_utf8("待机")), true, true, 0);
}

bool MonsterShape::SerializeXml(kdx_singlebyte::XmlNode& node, bool load) {
    const signed char l = load ? 1 : 0;
    SerializeXmlAttCvtEx(l, node, "Flags", Flags);
    // Placements marked ignored are refused before anything else is read.
    if (Flags & kShapeIgnoredPlacement) return false;
    SerializeXmlAttCvtEx(l, node, "Location", Location);
    SerializeXmlAttCvtEx(l, node, "ZBias", ZBias);
    SerializeXmlAttCvtEx(l, node, "Scale", Scale);
    SerializeXmlAttCvtEx(l, node, "Monster", Monster);
    // Stored before the sprite exists; the sprite file applies it.
    monstershape_detail::SerializeFacing(load, node, "Fp", m_bFlip);
    monstershape_detail::SerializeFacing(load, node, "Left", FaceLeft);
    if (!load) return true;

    set_idMonster(Monster);
    if (Scale <= monstershape_detail::kUnsetScale) Scale = 1.0f;
    UpdateScale(get_LayerScale());
    SetFlip(m_bFlip);
    return true;
}

}  // namespace Tessarine
