/*
 * Moves role, hero, buddy and pet records between XML elements and their fields. Each record has
 * one SerializeXml for both directions: a non-zero bRead fills the fields from the node, zero
 * writes them out, so one list of keys defines what is read and what is written. Hero and buddy
 * records run the fighter base first, then the stats in the "BD" child, then their own keys; role
 * and pet records start from the shared base fields. Later steps build on earlier ones, so the
 * order of the calls matters.
 */
#include "tables/RoleAttribute.h"

#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace roleattribute_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

// The learnable-skill keys of a profession record, by skill kind.
struct LearnSkillKey {
    // A plain int, like the c_LearnSkillKind constants; the serializer casts it to SkillClassify
    // before using it as a map key.
    int kind;
    const char* key;
};
// Hero records read and write their skill keys in this order. The kinds are not contiguous (0, 1,
// 5, 6), so a kind cannot be worked out from an index. A kind put into LearnSkills without a row
// here is not written.
const LearnSkillKey c_roleLearnSkillKeys[] = {
    {c_LearnSkillKindActive, "LearnActive"},
    {c_LearnSkillKindPassive, "LearnPassive"},
    {c_LearnSkillKindXP, "LearnXP"},
    {c_LearnSkillKindFamous, "LearnFamous"},
};

// GetLearnSkills returns a reference, so its "nothing found" result has to be a vector that
// outlives the call.
const std::vector<_GUID> c_roleNoSkills;

// The primary stats of a fighter record live in its first "BD" child, beside
// the role stats the fighter base moved there; writing adds the child when
// the base left none.
void SerializeHeroBattleKeys(BattleData& bd, XmlNode& node, signed char bRead) {
    // On reading, a missing child leaves bd as it was and the tree unchanged, because AddNode is
    // tried only for writing. The last test covers both that case and an AddNode that gives null.
    XmlNode* child = node.FindFirstNode("BD");
    if (!child && !bRead) child = node.AddNode(XString("BD"));
    if (child) bd.SerializeHeroXml(*child, bRead);
}

}  // namespace roleattribute_detail

// ---- RoleAttribute ----

// Numbers are zeroed too, so a record made outside a table never carries
// stray values.
RoleAttribute::RoleAttribute()
    : Attributes(), ShowName(), Title(), Action(), HeadIcon(), HeadIcon2(), Profession(static_cast<ProfessionClassify>(0)),
      Level(0), Info(), Sound(), BeAttackSound(), ShapeColorH(0), ShapeColorS(0), ShapeColorL(0), VipLevel(0) {}

// Fields start with the same values as in the default constructor; the tag only selects the base
// constructor.
RoleAttribute::RoleAttribute(_Ctor tag)
    : Attributes(tag), ShowName(), Title(), Action(), HeadIcon(), HeadIcon2(),
      Profession(static_cast<ProfessionClassify>(0)), Level(0), Info(), Sound(), BeAttackSound(), ShapeColorH(0),
      ShapeColorS(0), ShapeColorL(0), VipLevel(0) {}

// VipLevel has no key here, so reading leaves it alone and writing drops it. The result is 1
// whatever the element holds, so a caller cannot learn from it that a key was absent.
signed char RoleAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace roleattribute_detail;
    SerializeXmlBaseFields(node, bRead, "ID", true);
    SerializeXmlAttCvtEx(bRead, node, "ShowName", ShowName, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Level", Level, PropertyConvert<int, XString>());
    // Profession is an enum, so it goes through the enum helper instead of a PropertyConvert pair.
    SerializeXmlEnumAtt(bRead, node, "Profession", Profession);
    SerializeXmlAttCvtEx(bRead, node, "Title", Title, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Action", Action, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(bRead, node, "HeadIcon", HeadIcon, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(bRead, node, "HeadIcon2", HeadIcon2, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Info", Info, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Sound", Sound, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(bRead, node, "BeAttackSound", BeAttackSound, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(bRead, node, "ShapeColorH", ShapeColorH, PropertyConvert<float, XString>());
    SerializeXmlAttCvtEx(bRead, node, "ShapeColorS", ShapeColorS, PropertyConvert<float, XString>());
    SerializeXmlAttCvtEx(bRead, node, "ShapeColorL", ShapeColorL, PropertyConvert<float, XString>());
    return 1;
}

// ---- HeroAttribute ----

HeroAttribute::HeroAttribute()
    : BattleAttribute(), ProfessionSexDesc(), ProfessionSexIcon(), ProfessionSexImage(), Money(0), Gold(0), Scene(),
      Location(), Backpack(0), Goods(), Interval(0), LearnSkills() {}

HeroAttribute::HeroAttribute(_Ctor tag)
    : BattleAttribute(tag), ProfessionSexDesc(), ProfessionSexIcon(), ProfessionSexImage(), Money(0), Gold(0),
      Scene(), Location(), Backpack(0), Goods(), Interval(0), LearnSkills() {}

signed char HeroAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace roleattribute_detail;
    // The base goes first because it may create the "BD" child, which the next call looks up and
    // extends.
    BattleAttribute::SerializeXml(node, bRead);
    SerializeHeroBattleKeys(BD, node, bRead);
    SerializeXmlAttCvtEx(bRead, node, "Money", Money, PropertyConvert<int, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Gold", Gold, PropertyConvert<int, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Scene", Scene, PropertyConvert<XString, XString>());
    // Both coordinates travel in one string attribute.
    SerializeXmlAttCvtEx(bRead, node, "Location", Location, PropertyConvert<TPoint<long>, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Backpack", Backpack, PropertyConvert<int, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Goods", Goods, PropertyGridEditor::GuidVectorConvert<XString>());
    SerializeXmlAttCvtEx(bRead, node, "ProfessionSexDesc", ProfessionSexDesc, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(bRead, node, "ProfessionSexIcon", ProfessionSexIcon, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(bRead, node, "ProfessionSexImage", ProfessionSexImage, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Interval", Interval, PropertyConvert<unsigned int, XString>());
    // One key per kind: the entry with kind 5, for example, links the "LearnXP" attribute with the
    // list stored under kind 5 in LearnSkills.
    for (const LearnSkillKey& entry : c_roleLearnSkillKeys) {
        const SkillClassify kind = static_cast<SkillClassify>(entry.kind);
        if (bRead) {
            // Every kind is present after reading, empty when its key is absent.
            std::vector<_GUID> skills;
            SerializeXmlAttCvtEx(bRead, node, entry.key, skills, PropertyGridEditor::GuidVectorConvert<XString>());
            // Assigning replaces the list of a kind already in the map, so reading into the same
            // record twice does not pile up skills.
            LearnSkills[kind] = skills;
        } else {
            // Uses find because operator[] would insert an empty list into the record being
            // written. A kind the map lacks gets no key at all.
            LearnSkillMap::iterator found = LearnSkills.find(kind);
            if (found != LearnSkills.end())
                SerializeXmlAttCvtEx(bRead, node, entry.key, found->second,
                                     PropertyGridEditor::GuidVectorConvert<XString>());
        }
    }
    return 1;
}

// The reference points into LearnSkills when the kind is found, so it must not be kept beyond the
// record's life, and a later read changes what it shows. Kind 5 gives the "LearnXP" list; kind 2,
// which reading never adds, normally gives the shared empty vector.
const std::vector<_GUID>& HeroAttribute::GetLearnSkills(int kind) const {
    LearnSkillMap::const_iterator found = LearnSkills.find(static_cast<SkillClassify>(kind));
    return found == LearnSkills.end() ? roleattribute_detail::c_roleNoSkills : found->second;
}

// ---- BuddyAttribute ----

// Buddies made from packets start at level 1.
BuddyAttribute::BuddyAttribute()
    : BattleAttribute(), Cost(0), Quality(0), Vip(0), CompleteMission(), Goods(), RefPopulace() {
    // Level belongs to a base class, so it cannot be named in the initializer list and is set once
    // the bases are built.
    Level = 1;
}

// Unlike the default constructor, this one does not set Level, which keeps the value the base
// gives it until SerializeXml reads one.
BuddyAttribute::BuddyAttribute(_Ctor tag)
    : BattleAttribute(tag), Cost(0), Quality(0), Vip(0), CompleteMission(), Goods(), RefPopulace() {}

signed char BuddyAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace roleattribute_detail;
    // Has to stay ahead of the "Lv" step below, since both fill Level and the later read wins: an
    // element with Level 3 and Lv 7 ends at level 7.
    BattleAttribute::SerializeXml(node, bRead);
    SerializeHeroBattleKeys(BD, node, bRead);
    SerializeXmlAttCvtEx(bRead, node, "Cost", Cost, PropertyConvert<unsigned int, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Quality", Quality, PropertyConvert<unsigned int, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Vip", Vip, PropertyConvert<unsigned int, XString>());
    // The buddy table carries the level as "Lv"; it wins over the role's "Level".
    SerializeXmlAttCvtEx(bRead, node, "Lv", Level, PropertyConvert<int, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Goods", Goods, PropertyGridEditor::GuidVectorConvert<XString>());
    SerializeXmlAttCvtEx(bRead, node, "RefPopulace", RefPopulace, PropertyConvert<_GUID, XString>());
    // The mission ids share one string attribute, hence the vector converter for unsigned numbers
    // rather than the single-value one.
    SerializeXmlAttCvtEx(bRead, node, "CompleteMission", CompleteMission,
                         PropertyGridEditor::UIntVectorConvert<XString>());
    return 1;
}

// ---- PetAttribute ----

PetAttribute::PetAttribute()
    : Attributes(), Action(), HeadIcon(), Info(), Scale(100), RandomItemList(), ProduceItemList() {}

// Table records take every field from their element, "Scale" included.
PetAttribute::PetAttribute(_Ctor tag)
    : Attributes(tag), Action(), HeadIcon(), Info(), Scale(0), RandomItemList(), ProduceItemList() {}

// A pet derives straight from Attributes, so there is no role or fighter pass here, and its
// action, icon and info keys are handled by this method itself.
signed char PetAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace roleattribute_detail;
    SerializeXmlBaseFields(node, bRead, "ID", true);
    SerializeXmlAttCvtEx(bRead, node, "Action", Action, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(bRead, node, "HeadIcon", HeadIcon, PropertyConvert<XString, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Info", Info, PropertyConvert<XString, XString>());
    // A percentage, so 100 means natural size and 150 half as large again.
    SerializeXmlAttCvtEx(bRead, node, "Scale", Scale, PropertyConvert<unsigned int, XString>());
    // Despite their names, this field and the next each hold a single GUID, so they take the plain
    // converter and not GuidVectorConvert.
    SerializeXmlAttCvtEx(bRead, node, "RandomItemList", RandomItemList, PropertyConvert<_GUID, XString>());
    SerializeXmlAttCvtEx(bRead, node, "ProduceItemList", ProduceItemList, PropertyConvert<_GUID, XString>());
    return 1;
}

}  // namespace Tessarine
