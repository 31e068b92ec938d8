/*
 * Turns a buff record into XML and back, and builds the texts that describe its effects. Each
 * effect produces its own text from a target name, a flat amount and a percentage; a shared joiner
 * strings these together, and the two record-level descriptions differ only in separator and in
 * whether the buff's name leads. One serialising routine serves both directions, with the load
 * flag choosing between them.
 */
#include "battle/BuffAttribute.h"

#include "app/Language.h"
#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace buffattribute_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

// Stat names by position 0..14.
const char* const c_BuffStatNames[] = {
    "无",   "生命", "法力",     "初始怒气", "物攻", "物防", "法攻", "法防",
    "暴击", "免伤", "移动速度", "硬直",     "力量", "体质", "智慧",
};

// Names of the group and special targets 50..55.
const char* const c_BuffSpecialNames[] = {
    "攻击", "防御", "三围", "技能CD", "附加怒气", "技能硬直",
};

// The untranslated name of a target; empty for one without a name.
const char* BuffTargetName(int32_t classify) {
    // Both counts come from the arrays, so a name added to a table widens its accepted range by
    // itself.
    const int32_t statCount = static_cast<int32_t>(sizeof(c_BuffStatNames) / sizeof(c_BuffStatNames[0]));
    const int32_t specialCount =
        static_cast<int32_t>(sizeof(c_BuffSpecialNames) / sizeof(c_BuffSpecialNames[0]));
    if (classify >= 0 && classify < statCount) return c_BuffStatNames[classify];
    // The second table is indexed from BDEC_AllDamage: with that at 50, target 53 gives index 3,
    // "技能CD". Codes between the two ranges fall through to the empty string.
    if (classify >= BDEC_AllDamage && classify < BDEC_AllDamage + specialCount)
        return c_BuffSpecialNames[classify - BDEC_AllDamage];
    return "";
}

// The effect texts that are not empty, joined by separator.
XString JoinEffectTexts(const BuffAttribute& buff, const char* separator) {
    XString joined;
    for (int i = 0; i < BuffAttribute::c_EffectCount; ++i) {
        XString text = buff.Effects[i].GetDescription();
        if (text.IsEmpty()) continue;
        // The separator goes in only once some text is there, so an empty first effect leaves no
        // leading separator.
        if (!joined.IsEmpty()) joined += separator;
        joined += text;
    }
    return joined;
}

}  // namespace buffattribute_detail

// ---- SingleBuffEffect ----

kdx_singlebyte::XString SingleBuffEffect::GetDescription() const {
    using namespace buffattribute_detail;
    XString text;
    if (Classify == BDEC_None) return text;
    // This target returns its fixed word at once; Amount and Bonus are ignored.
    if (Classify == BDEC_SuperMan) {
        text = __language_translate_utf8("无敌");
        return text;
    }
    const char* name = BuffTargetName(Classify);
    if (*name) text = __language_translate_utf8(name);
    // A zero part is left out, so an effect with neither number shows its name alone. The sign is
    // always printed: 30 becomes " +30".
    if (Amount != 0) {
        XString part;
        part.Format(__language_translate_format_utf8(" %+d"), static_cast<int>(Amount));
        text += part;
    }
    // Bonus counts tenths of a percent: 120 has no remainder by 10 and is shown as " +12%".
    if (Bonus != 0) {
        XString part;
        if (Bonus % 10 != 0)
            part.Format(__language_translate_format_utf8(" %+1f%%"), Bonus * 0.1);
        else
            part.Format(__language_translate_format_utf8(" %+d%%"), static_cast<int>(Bonus / 10));
        text += part;
    }
    return text;
}

// ---- BuffAttribute ----

BuffAttribute::BuffAttribute() : BuffAttribute(_Ctor()) {}

BuffAttribute::BuffAttribute(_Ctor tag) : Attributes(tag), Icon(), Eff(), Pet(false), Secs(0), Effects() {}

signed char BuffAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace buffattribute_detail;
    Attributes::SerializeXml(node, load);
    SerializeXmlAttCvtEx(load, node, "Icon", Icon, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(load, node, "Eff", Eff, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(load, node, "Pet", Pet, PropertyConvert<bool, XString>());
    SerializeXmlAttCvtEx(load, node, "Secs", Secs, PropertyConvert<unsigned int, XString>());

    if (load) {
        // Kept outside the loop so that each search continues after the "E" child found before it.
        long pos = 0;
        for (int i = 0; i < c_EffectCount; ++i) {
            // Reset before the search, so loading over a used record leaves no old effect behind
            // when the node has fewer children.
            Effects[i] = SingleBuffEffect();
            XmlNode* child = node.FindNextNode(pos, "E");
            if (!child) continue;  // later effects stay empty as well
            TPoint<long> value;
            SerializeXmlEnumAtt(load, *child, "Classify", Effects[i].Classify);
            SerializeXmlAttCvtEx(load, *child, "value", value, PropertyConvert<TPoint<long>, XString>());
            // The "value" attribute packs both numbers as a point: x is the amount, y the bonus.
            // The writing loop must keep the same order.
            Effects[i].Amount = static_cast<int32_t>(value.x);
            Effects[i].Bonus = static_cast<int32_t>(value.y);
        }
        return 1;
    }
    // Empty effects are written too, which keeps positions: a buff with only its second effect set
    // loads back into the second slot.
    for (int i = 0; i < c_EffectCount; ++i) {
        XmlNode* child = node.AddNode(XString("E"));
        if (!child) continue;
        TPoint<long> value(Effects[i].Amount, Effects[i].Bonus);
        SerializeXmlEnumAtt(load, *child, "Classify", Effects[i].Classify);
        SerializeXmlAttCvtEx(load, *child, "value", value, PropertyConvert<TPoint<long>, XString>());
    }
    return 1;
}

kdx_singlebyte::XString BuffAttribute::GetDescription() const {
    kdx_singlebyte::XString text =
        buffattribute_detail::JoinEffectTexts(*this, __language_translate_utf8("，"));
    // Without any effect text the result stays empty, rather than a name followed by a bare colon.
    if (text.IsEmpty()) return text;
    kdx_singlebyte::XString described = Name;
    described += __language_translate_utf8("：");
    described += text;
    return described;
}

kdx_singlebyte::XString BuffAttribute::GetDescriptionEx() const {
    return buffattribute_detail::JoinEffectTexts(*this, __language_translate_utf8(","));
}

}  // namespace Tessarine
