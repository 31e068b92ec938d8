/*
 * Loads and saves skill records as XML, with one call per plain field serving both directions and
 * separate branches where child nodes must be found or added. SkillAttribute::SerializeXml drives
 * it: the base class's part comes first, then its own attributes, then the effector, segments and
 * cast actions, whose entries read or write their own child nodes. Actions and effectors are
 * polymorphic, so a class id is stored beside each one and a factory turns it back into an object
 * on load. The two lookups at the end work on the fields as loaded.
 */
#include "battle/SkillAttribute.h"

#include <algorithm>

#include "cocos2d/CCCommon.h"
#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace skillattribute_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

typedef PropertyConvert<unsigned int, XString> UIntCvt;
typedef PropertyConvert<int, XString> IntCvt;
typedef PropertyConvert<unsigned long long, XString> UInt64Cvt;
typedef PropertyConvert<bool, XString> BoolCvt;
typedef PropertyConvert<_GUID, XString> GuidCvt;
typedef PropertyConvert<XString, XString> TextCvt;
typedef PropertyConvert<TPoint<long>, XString> LongPairCvt;
typedef PropertyConvert<std::vector<std::pair<_GUID, int>>, XString> GuidIntListCvt;

// Reads every child of that name, in document order, as one more entry of list.
template <class Entry>
void ReadChildren(XmlNode& node, const char* name, std::vector<Entry>& list) {
    // Cleared first, so loading into a used record replaces its entries instead of adding to them.
    list.clear();
    // Carries the search position between calls. Both calls must share it, or the loop would keep
    // finding the first child.
    long pos = 0;
    for (XmlNode* child = node.FindNextNode(pos, name); child; child = node.FindNextNode(pos, name)) {
        // The entry is added empty and then filled in place, so no filled entry has to be copied
        // in. It stays in the list whatever its SerializeXml returns.
        list.push_back(Entry());
        list.back().SerializeXml(*child, true);
    }
}

// Writes one child per entry in list order, the order ReadChildren restores. An empty list adds no
// nodes and reads back as empty. The list is not const because the entries' SerializeXml also
// loads.
template <class Entry>
void WriteChildren(XmlNode& node, const char* name, std::vector<Entry>& list) {
    for (Entry& entry : list) {
        XmlNode* child = node.AddNode(XString(name));
        // If a node could not be added, that entry is skipped and the rest are still written.
        if (child) entry.SerializeXml(*child, false);
    }
}

// A child's text split at ";" into names; no child gives no names.
void ReadNameList(XmlNode& node, const char* name, std::vector<XString>& names) {
    // Cleared before the lookup, so a missing child leaves no names from an earlier load.
    names.clear();
    XmlNode* child = node.FindFirstNode(name);
    if (!child) return;
    _kdxSplitStringA(child->m_NameText.value.c_str(), ';', names, 1);
}

// The names sorted and unique, each followed by ";", as a child's text; no
// child when no name is left.
void WriteNameList(XmlNode& node, const char* name, const std::vector<XString>& names) {
    // Works on a copy, so the record keeps its own order in memory while the saved text is sorted.
    // For example, "b", "", "a", "b" is written as "a;b;".
    std::vector<XString> sorted;
    sorted.reserve(names.size());
    for (const XString& n : names)
        if (!n.IsEmpty()) sorted.push_back(n);
    std::sort(sorted.begin(), sorted.end());
    // unique only drops equal neighbours, so the sort has to come first; erase then cuts off the
    // leftover tail.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.empty()) return;
    XString text;
    for (const XString& n : sorted) {
        text += n;
        text += ";";
    }
    XmlNode* child = node.AddNode(XString(name));
    if (child) child->m_NameText.value = text;
}

}  // namespace skillattribute_detail

// ---- SkillSegmentAction ----

bool SkillSegmentAction::SerializeXml(kdx_singlebyte::XmlNode& node, bool load) {
    using namespace skillattribute_detail;
    if (load) {
        // Both fields are reset before the lookup, so the early return below cannot leave an
        // action from a previous load.
        Action = nullptr;
        ClassID = 0;
        XmlNode* a = node.FindFirstNode("A");
        if (!a) return true;  // an entry without an action; users skip it
        unsigned long long id = 0;
        SerializeXmlAttCvtEx(static_cast<signed char>(1), *a, "ID", id, UInt64Cvt());
        // An unknown id gives no action; the registry logs it.
        REF<SkillActionAtt> made = SkillActionAtt::Create(id);
        // The action reads its own fields from the same "A" node that carries its ID.
        if (made) made->SerializeXml(*a, 1);
        Action = made;
        // Set even when no action was made, so ClassID can be nonzero while Action is null. Test
        // Action, not ClassID, before using the entry.
        ClassID = id;
        return true;
    }
    // The caller has already added the entry's node, so an entry without an action is saved as an
    // empty node and still counts as an entry when read back.
    if (!Action) return true;
    XmlNode* a = node.AddNode(XString("A"));
    if (!a) return true;
    // The id comes from the ClassID field, not from the object. Code that sets Action by hand must
    // set the matching ClassID, or the next load creates another type.
    SerializeXmlAttCvtEx(static_cast<signed char>(0), *a, "ID", ClassID, UInt64Cvt());
    Action->SerializeXml(*a, 0);
    return true;
}

// ---- SkillSegmentAttribute ----

SkillSegmentAttribute::SkillSegmentAttribute()
    : D(0),
      Origin(0),
      OriginH(0),
      RangeW(0),
      RangeH(0),
      ST(0),
      HitTimes(0),
      STrail(SSTC_None),
      SHit(SSAHC_None),
      SDis(0),
      SMSec(0),
      SRadius(0),
      SAct(),
      SInterval(0),
      SR(false),
      Action(),
      SDAction(),
      SHAction() {}

bool SkillSegmentAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, bool load) {
    using namespace skillattribute_detail;
    // The flag picks the direction: 1 reads the attribute into the field, 0 writes it. The quoted
    // names are the stored format, so renaming one loses touch with data already saved under it.
    const signed char bRead = load ? 1 : 0;
    SerializeXmlAttCvtEx(bRead, node, "D", D, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "Origin", Origin, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "OriginH", OriginH, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "RangeW", RangeW, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "RangeH", RangeH, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "ST", ST, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "HitTimes", HitTimes, UIntCvt());
    SerializeXmlEnumAtt(bRead, node, "STrail", STrail);
    SerializeXmlEnumAtt(bRead, node, "SHit", SHit);
    SerializeXmlAttCvtEx(bRead, node, "SDis", SDis, IntCvt());
    SerializeXmlAttCvtEx(bRead, node, "SMSec", SMSec, IntCvt());
    SerializeXmlAttCvtEx(bRead, node, "SRadius", SRadius, IntCvt());
    SerializeXmlAttCvtEx(bRead, node, "SAct", SAct, TextCvt());
    SerializeXmlAttCvtEx(bRead, node, "SInterval", SInterval, IntCvt());
    SerializeXmlAttCvtEx(bRead, node, "SR", SR, BoolCvt());
    // The three lists hold the same kind of child and are told apart only by node name.
    if (load) {
        ReadChildren(node, "Action", Action);
        ReadChildren(node, "SDAction", SDAction);
        ReadChildren(node, "SHAction", SHAction);
    } else {
        WriteChildren(node, "Action", Action);
        WriteChildren(node, "SDAction", SDAction);
        WriteChildren(node, "SHAction", SHAction);
    }
    return true;
}

// ---- SkillChooseRate ----

bool SkillChooseRate::SerializeXml(kdx_singlebyte::XmlNode& node, bool load) {
    using namespace skillattribute_detail;
    const signed char bRead = load ? 1 : 0;
    SerializeXmlAttCvtEx(bRead, node, "Skill", Skill, GuidCvt());
    SerializeXmlAttCvtEx(bRead, node, "Index", Index, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "Rate", Rate, UIntCvt());
    return true;
}

// ---- SkillAttribute ----

SkillAttribute::SkillAttribute() : SkillAttribute(_Ctor()) {}

// The public constructor delegates here; the tag selects this overload and is passed on to the
// base.
SkillAttribute::SkillAttribute(_Ctor tag)
    : Attributes(tag),
      strRemarks(),
      Desc(),
      IconPath(),
      Classify(SC_Normal),
      Level(0),
      Lv1(),
      NextSkill(),
      NOXP(false),
      Physic(false),
      B(false),
      CombatValue(0),
      Mana(0),
      CostHp(false),
      CD(0),
      Stiff(0),
      Duration(0),
      Cast(0),
      Damage(0),
      DamageMul(0),
      BeAttackE(),
      RequireLevel(0),
      RequireProf(static_cast<ProfessionClassify>(0)),
      CostMoney(0),
      CostVitality(0),
      UpItem(),
      ItemNum(0),
      UseItem(),
      GoldCost(0),
      Scene(0),
      EffectorClassID(0),
      Effector(),
      Segments(),
      CastActions(),
      TriggerSkill(),
      TriggerMSec(0),
      TriggerList(),
      FamousPerson(),
      Refs(),
      Acts(),
      Passive(PSS_None),
      PassiveValue() {}

SkillAttribute::~SkillAttribute() {}

// A nonzero load reads and zero writes. The result is 1 in either case, so it does not tell a
// caller that an effector could not be created.
signed char SkillAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace skillattribute_detail;
    Attributes::SerializeXml(node, load);
    SerializeXmlAttCvtEx(load, node, "strRemarks", strRemarks, TextCvt());
    SerializeXmlAttCvtEx(load, node, "Desc", Desc, TextCvt());
    SerializeXmlAttCvtEx(load, node, "IconPath", IconPath, TextCvt());
    SerializeXmlEnumAtt(load, node, "Classify", Classify);
    SerializeXmlAttCvtEx(load, node, "Level", Level, UIntCvt());
    SerializeXmlAttCvtEx(load, node, "Lv1", Lv1, GuidCvt());
    SerializeXmlAttCvtEx(load, node, "NextSkill", NextSkill, GuidCvt());
    SerializeXmlAttCvtEx(load, node, "NOXP", NOXP, BoolCvt());
    SerializeXmlAttCvtEx(load, node, "Physic", Physic, BoolCvt());
    SerializeXmlAttCvtEx(load, node, "B", B, BoolCvt());
    SerializeXmlAttCvtEx(load, node, "CombatValue", CombatValue, UIntCvt());
    SerializeXmlAttCvtEx(load, node, "Mana", Mana, UIntCvt());
    SerializeXmlAttCvtEx(load, node, "CostHp", CostHp, BoolCvt());
    SerializeXmlAttCvtEx(load, node, "CD", CD, UIntCvt());
    SerializeXmlAttCvtEx(load, node, "Stiff", Stiff, IntCvt());
    SerializeXmlAttCvtEx(load, node, "Duration", Duration, UIntCvt());
    SerializeXmlAttCvtEx(load, node, "Cast", Cast, UIntCvt());
    SerializeXmlAttCvtEx(load, node, "Damage", Damage, IntCvt());
    SerializeXmlAttCvtEx(load, node, "DamageMul", DamageMul, IntCvt());
    SerializeXmlAttCvtEx(load, node, "BeAttackE", BeAttackE, TextCvt());
    SerializeXmlAttCvtEx(load, node, "RequireLevel", RequireLevel, UIntCvt());
    SerializeXmlEnumAtt(load, node, "RequireProf", RequireProf);
    SerializeXmlAttCvtEx(load, node, "CostMoney", CostMoney, UIntCvt());
    SerializeXmlAttCvtEx(load, node, "CostVitality", CostVitality, UIntCvt());
    SerializeXmlAttCvtEx(load, node, "UpItem", UpItem, GuidCvt());
    SerializeXmlAttCvtEx(load, node, "ItemNum", ItemNum, UIntCvt());
    SerializeXmlAttCvtEx(load, node, "UseItem", UseItem, GuidCvt());
    SerializeXmlAttCvtEx(load, node, "GoldCost", GoldCost, UIntCvt());
    SerializeXmlAttCvtEx(load, node, "Scene", Scene, IntCvt());

    if (load) {
        Effector = nullptr;
        // Reset together with Effector, so a record without an "Effector" child ends with id 0,
        // not the previous one.
        EffectorClassID = 0;
        if (XmlNode* child = node.FindFirstNode("Effector")) {
            SerializeXmlAttCvtEx(load, *child, "ID", EffectorClassID, UInt64Cvt());
            REF<SkillEffector> made = SkillEffector::CreateEffector(EffectorClassID);
            // An id the factory does not know is logged and leaves Effector null, while the rest
            // of the record still loads.
            if (made)
                made->SerializeXml(*child, true);
            else
                cocos2d::CCLog("SkillAttribute %u: no skill effector for class id 0x%016llX", ID,
                               EffectorClassID);
            Effector = made;
        }
        // The node names "seg" and "cast" differ from the field names; WriteChildren below must
        // use the same ones.
        ReadChildren(node, "seg", Segments);
        ReadChildren(node, "cast", CastActions);
    } else {
        if (Effector) {
            XmlNode* child = node.AddNode(XString("Effector"));
            if (child) {
                // As with segment actions, the stored id is the field's value, so it must match
                // the class of the Effector object.
                SerializeXmlAttCvtEx(load, *child, "ID", EffectorClassID, UInt64Cvt());
                Effector->SerializeXml(*child, false);
            }
        }
        WriteChildren(node, "seg", Segments);
        WriteChildren(node, "cast", CastActions);
    }

    SerializeXmlAttCvtEx(load, node, "TriggerSkill", TriggerSkill, GuidCvt());
    SerializeXmlAttCvtEx(load, node, "TriggerMSec", TriggerMSec, IntCvt());
    // The whole list of GUID and number pairs goes through one converter, unlike the lists stored
    // as child nodes.
    SerializeXmlAttCvtEx(load, node, "TriggerList", TriggerList, GuidIntListCvt());
    SerializeXmlAttCvtEx(load, node, "FamousPerson", FamousPerson, GuidCvt());
    if (load) {
        // Refs and Acts are kept as the text of child nodes, not as attributes, so they need their
        // own read and write helpers.
        ReadNameList(node, "Refs", Refs);
        ReadNameList(node, "Acts", Acts);
    } else {
        WriteNameList(node, "Refs", Refs);
        WriteNameList(node, "Acts", Acts);
    }
    SerializeXmlEnumAtt(load, node, "Passive", Passive);
    SerializeXmlAttCvtEx(load, node, "PassiveValue", PassiveValue, LongPairCvt());
    return 1;
}

const SkillSegmentAttribute* SkillAttribute::GetSegment(unsigned index) const {
    // With three segments, index 2 gives the last and 3 gives null. The pointer goes into the
    // vector, so reloading or resizing Segments makes it invalid.
    return index < Segments.size() ? &Segments[index] : nullptr;
}

const _GUID& SkillAttribute::FamilyGuid() const {
    // An Lv1 equal to a default _GUID counts as unset, and the skill's own Guid is used; skills
    // naming the same Lv1 share one family. The result refers to a member, so it must not outlive
    // this record.
    return Lv1 == _GUID() ? Guid : Lv1;
}

}  // namespace Tessarine
