/*
 * Reads and writes one battle NPC record as XML and lists the animation files that the record
 * needs. SerializeXml lets the fighter base handle its keys first, then its own, and on load ends
 * with a hue override. CollectRefFiles works from the Action path, so it adds nothing while that
 * path is empty.
 */
#include "battle/BattleNpcAttribute.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "battle/TpxmlRefFiles.h"
#include "tables/AttributeConverters.h"
#include "tables/SceneAttribute.h"

namespace Tessarine {

namespace battlenpcattribute_detail {

using kdx_singlebyte::XString;

// Compares the last five bytes, case included; sizeof counts the closing zero, hence the minus
// one. For "a.tpxml" n is 7 and k is 5, so the compare starts at offset 2. The length test keeps
// that offset from going negative.
bool EndsWithTpxml(const XString& file) {
    static const char kSuffix[] = "tpxml";
    const long n = file.GetLength();
    const long k = static_cast<long>(sizeof(kSuffix) - 1);
    return n >= k && std::memcmp(file.c_str() + (n - k), kSuffix, static_cast<size_t>(k)) == 0;
}

}  // namespace battlenpcattribute_detail

BattleNpcAttribute::BattleNpcAttribute() : Classify(NPC_Monster), Scale(1.0f), BShow(), RefPopulace() {}

BattleNpcAttribute::BattleNpcAttribute(_Ctor tag)
    : BattleAttribute(tag), Classify(NPC_Monster), Scale(1.0f), BShow(), RefPopulace() {}

signed char BattleNpcAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using kdx_singlebyte::XString;
    using PropertyGridEditor::PropertyConvert;
    BattleAttribute::SerializeXml(node, load);
    SerializeXmlEnumAtt(load, node, "Classify", Classify);
    SerializeXmlAttCvtEx(load, node, "Scale", Scale, PropertyConvert<float, XString>());
    SerializeXmlAttCvtEx(load, node, "BShow", BShow, PropertyConvert<_GUID, XString>());
    SerializeXmlAttCvtEx(load, node, "RefPopulace", RefPopulace, PropertyGridEditor::GuidVectorConvert<XString>());
    if (load) {
        // An alternative hue kept by older tables: it wins over the role's.
        float hue = 0;
        // The local takes the value first, so ShapeColorH keeps what it had when the call reports
        // no "ShapeColor".
        if (SerializeXmlAttCvtEx(load, node, "ShapeColor", hue, PropertyConvert<float, XString>())) ShapeColorH = hue;
    }
    return 1;
}

void BattleNpcAttribute::CollectRefFiles(std::vector<kdx_singlebyte::XString>& files) const {
    using kdx_singlebyte::XString;
    if (Action.GetLength() == 0) return;
    kdx_singlebyte::XmlParse sprite;
    if (!LoadXmlFromFile(sprite, Action.c_str(), false, true)) return;
    for (const REF<kdx_singlebyte::XmlNode>& child : sprite.m_Nodes) {
        if (!child || attributes_detail::IsCommentNode(*child)) continue;
        // A fresh record for each child, so no value carries over from the action before.
        ActionAttribute action;
        action.SerializeXml(*child, 1);
        if (!battlenpcattribute_detail::EndsWithTpxml(action.File)) continue;
        XString texture;
        // A .tpxml that fails to load is left out altogether; one that names no texture is still
        // listed by itself.
        if (!LoadTpxmlTexturePath(action.File.c_str(), texture)) continue;
        files.push_back(action.File);
        if (texture.GetLength() != 0) files.push_back(texture);
    }
}

}  // namespace Tessarine
