/*
 * Loads and saves town NPC records, their show/hide rules and the functions an NPC offers.
 * RegisterEffectors fills a factory keyed by 64-bit class id, and it has to run before a record is
 * loaded, because "Effector" children with an unregistered id are dropped.
 * PopulaceAttribute::SerializeXml reads the id of such a child, gets an empty object from
 * CreateEffector and lets it read its own keys from the same child. The SerializeXml methods serve
 * both directions, chosen by the load flag. The templates at the top hold the QueryInterface and
 * Clone bodies that the registered classes share.
 */
#include "tables/PopulaceAttribute.h"

#include "tables/AttributeConverters.h"
#include "tables/KDXFactory.h"

namespace Tessarine {

namespace populaceattribute_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

// Registering and creating must both go through this one instantiation, since GetInstance of a
// different one would be a different registry.
typedef KDXFactoryT<unsigned long long, PopulaceFunctionEffector> PopulaceFunctionFactory;

// The text form follows from the type of the field, so changing a field's type also changes how
// its attribute is converted. Enums go through SerializeXmlEnumAtt instead.
template <class T>
void PopulaceAtt(signed char load, XmlNode& node, const char* name, T& value) {
    SerializeXmlAttCvtEx(load, node, name, value, PropertyConvert<T, XString>());
}

// A registered class answers its own class id and 0 with itself, also when
// aggregated; every other id goes to the counted base.
template <class Kind>
bool AnswerKindInterface(Kind* self, KDX_IID iid, void** out) {
    if (iid == 0 || iid == Kind::CLASS_ID) {
        // Without a place to store it, a reference would only leak.
        if (out) {
            *out = self;
            // This reference belongs to the caller, who has to release it.
            self->AddRef();
        }
        // True even with a null out, so a caller can ask for the class without changing the count.
        return true;
    }
    // The qualified name bypasses virtual dispatch. A plain call would land in Kind's override,
    // which calls this template again without end.
    return self->PopulaceFunctionEffector::QueryInterface(iid, out);
}

template <class Kind>
REF<PopulaceFunctionEffector> CloneKind(const Kind& self) {
    REF<Kind> copy;
    copy.CreateInstance(self);
    // The result is built while copy is still alive, as locals are destroyed only after the return
    // value exists.
    return REF<PopulaceFunctionEffector>(copy.get());
}

template <class Kind>
void RegisterKind(PopulaceFunctionFactory* registry, const char* name) {
    // The id is the same constant that AnswerKindInterface compares, so an object made from an id
    // also answers to it.
    registry->Register(Kind::CLASS_ID, &KDXFactoryCreatorImplT<Kind, PopulaceFunctionEffector>::sm_Factory, name);
}

}  // namespace populaceattribute_detail

using populaceattribute_detail::AnswerKindInterface;
using populaceattribute_detail::CloneKind;
using populaceattribute_detail::PopulaceAtt;

// ---- PopulaceShowHideRule ----

signed char PopulaceShowHideRule::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    SerializeXmlEnumAtt(load, node, "Classify", Classify);
    PopulaceAtt(load, node, "Mission", Mission);
    PopulaceAtt(load, node, "Battle", Battle);
    PopulaceAtt(load, node, "Show", Show);
    return 1;
}

// Checks only the field that the kind uses: kind 4 with Mission 12 and Battle 0 is invalid,
// whatever the mission.
bool PopulaceShowHideRule::IsValid() const {
    switch (Classify) {
        case PopulaceHide_Always:
            return true;
        case PopulaceHide_MissionHeld:
        case PopulaceHide_MissionPayable:
        case PopulaceHide_MissionCompleted:
            return Mission != 0;
        case PopulaceHide_BattleScheduled:
            return Battle != 0;
    }
    // Reached by numbers outside the enum, such as 9 from a file. With no default case, the
    // compiler can warn when a new kind is not handled above.
    return false;
}

// ---- PopulaceFunctionEffector ----

// Every profession allowed until a file says otherwise.
PopulaceFunctionEffector::PopulaceFunctionEffector()
    : R_Level(0), R_VIP(0), R_Prof(0xFFFFFFFFu), R_Mission(0), R_nActivityID(), Title(), Icon(), ClassID(0),
      Index(0) {}

// Overrides call this first and then handle their own keys on the same node. ClassID and Index are
// not handled here; the record loader sets them.
signed char PopulaceFunctionEffector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    PopulaceAtt(load, node, "R_Level", R_Level);
    PopulaceAtt(load, node, "R_VIP", R_VIP);
    // A bit mask: 5 has bits 0 and 2 set and so allows professions 0 and 2.
    PopulaceAtt(load, node, "R_Prof", R_Prof);
    PopulaceAtt(load, node, "R_Mission", R_Mission);
    PopulaceAtt(load, node, "Title", Title);
    PopulaceAtt(load, node, "Icon", Icon);
    PopulaceAtt(load, node, "R_nActivityID", R_nActivityID);
    return 1;
}

void PopulaceFunctionEffector::FlushPopulace(QMPopulaceUnit* npc) const {
    (void)npc;
}

// Refers to the member itself, so the result is valid only as long as this object lives.
const kdx_singlebyte::XString& PopulaceFunctionEffector::GetIconName() const {
    return Icon;
}

// Classes without a kind of their own, such as scene switching or code redeeming, keep this
// answer.
int PopulaceFunctionEffector::GetEffectorClassify() const {
    return PopulaceEffector_None;
}

// A new function class needs a line here, or its "Effector" children are skipped on loading.
// Lookup goes by id; the text is only passed along as a name.
void PopulaceFunctionEffector::RegisterEffectors() {
    using namespace populaceattribute_detail;
    PopulaceFunctionFactory* registry = PopulaceFunctionFactory::GetInstance();
    RegisterKind<PopulaceFunction_Shop_Effector>(registry, "打开商店");
    RegisterKind<PopulaceFunction_BattleActivityLayer_Effector>(registry, "打开战斗活动界面");
    RegisterKind<PopulaceFunction_TreasureShop_Effector>(registry, "打开鬼市");
    RegisterKind<PopulaceFunction_SwitchScene_Effector>(registry, "切换城镇");
    RegisterKind<PopulaceFunction_BattleStage_Effector>(registry, "打开战斗选关界面");
    RegisterKind<PopulaceFunction_GotoBattleScene_Effector>(registry, "进入战斗场景");
    RegisterKind<PopulaceFunction_RedeemCode_Effector>(registry, "兑换码兑取");
    RegisterKind<PopulaceFunction_GlobalMap_Effector>(registry, "打开世界地图");
    RegisterKind<PopulaceFunction_BattleActivityFixTimeLayer_Effector>(registry, "打开抓贼界面");
}

REF<PopulaceFunctionEffector> PopulaceFunctionEffector::CreateEffector(unsigned long long id) {
    return populaceattribute_detail::PopulaceFunctionFactory::GetInstance()->Create(id);
}

// ---- the registered classes ----

bool PopulaceFunction_Shop_Effector::QueryInterface(KDX_IID iid, void** out) {
    // The type of this picks Kind, and with it the CLASS_ID, so each class needs its own override
    // even though the bodies look alike.
    return AnswerKindInterface(this, iid, out);
}

REF<PopulaceFunctionEffector> PopulaceFunction_Shop_Effector::Clone() const {
    // Passing *this from the concrete class makes the copy that class, with its own fields and not
    // just the base ones.
    return CloneKind(*this);
}

signed char PopulaceFunction_Shop_Effector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    PopulaceFunctionEffector::SerializeXml(node, load);
    // On loading, Wallet holds the raw number from the file until the mapping below replaces it.
    SerializeXmlEnumAtt(load, node, "Wallet", Wallet);
    // The sale list uses the same element as the keys above, not a child of its own.
    Sales.SerializeXml(node, load);
    // The wallet the bought goods go to; a number past the map (not valid
    // data) goes to the backpack, logged, instead of reading past it.
    Wallet = MapItemWallet(static_cast<long long>(static_cast<int32_t>(Wallet)));
    return 1;
}

// Without a SerializeXml override, this class takes only the base keys from its element.
bool PopulaceFunction_BattleActivityLayer_Effector::QueryInterface(KDX_IID iid, void** out) {
    return AnswerKindInterface(this, iid, out);
}

REF<PopulaceFunctionEffector> PopulaceFunction_BattleActivityLayer_Effector::Clone() const {
    return CloneKind(*this);
}

bool PopulaceFunction_TreasureShop_Effector::QueryInterface(KDX_IID iid, void** out) {
    return AnswerKindInterface(this, iid, out);
}

REF<PopulaceFunctionEffector> PopulaceFunction_TreasureShop_Effector::Clone() const {
    return CloneKind(*this);
}

bool PopulaceFunction_SwitchScene_Effector::QueryInterface(KDX_IID iid, void** out) {
    return AnswerKindInterface(this, iid, out);
}

REF<PopulaceFunctionEffector> PopulaceFunction_SwitchScene_Effector::Clone() const {
    return CloneKind(*this);
}

signed char PopulaceFunction_SwitchScene_Effector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    PopulaceFunctionEffector::SerializeXml(node, load);
    // These names also appear in "Navigate" children, but here they sit on the "Effector" element
    // and give a destination.
    PopulaceAtt(load, node, "Scene", Scene);
    PopulaceAtt(load, node, "Location", Location);
    return 1;
}

bool PopulaceFunction_BattleStage_Effector::QueryInterface(KDX_IID iid, void** out) {
    return AnswerKindInterface(this, iid, out);
}

REF<PopulaceFunctionEffector> PopulaceFunction_BattleStage_Effector::Clone() const {
    return CloneKind(*this);
}

bool PopulaceFunction_GotoBattleScene_Effector::QueryInterface(KDX_IID iid, void** out) {
    return AnswerKindInterface(this, iid, out);
}

REF<PopulaceFunctionEffector> PopulaceFunction_GotoBattleScene_Effector::Clone() const {
    return CloneKind(*this);
}

signed char PopulaceFunction_GotoBattleScene_Effector::SerializeXml(kdx_singlebyte::XmlNode& node,
                                                                    signed char load) {
    PopulaceFunctionEffector::SerializeXml(node, load);
    PopulaceAtt(load, node, "Battle", Battle);
    return 1;
}

bool PopulaceFunction_RedeemCode_Effector::QueryInterface(KDX_IID iid, void** out) {
    return AnswerKindInterface(this, iid, out);
}

REF<PopulaceFunctionEffector> PopulaceFunction_RedeemCode_Effector::Clone() const {
    return CloneKind(*this);
}

bool PopulaceFunction_GlobalMap_Effector::QueryInterface(KDX_IID iid, void** out) {
    return AnswerKindInterface(this, iid, out);
}

REF<PopulaceFunctionEffector> PopulaceFunction_GlobalMap_Effector::Clone() const {
    return CloneKind(*this);
}

bool PopulaceFunction_BattleActivityFixTimeLayer_Effector::QueryInterface(KDX_IID iid, void** out) {
    return AnswerKindInterface(this, iid, out);
}

REF<PopulaceFunctionEffector> PopulaceFunction_BattleActivityFixTimeLayer_Effector::Clone() const {
    return CloneKind(*this);
}

// ---- PopulaceAttribute ----

PopulaceAttribute::PopulaceAttribute()
    : RoleAttribute(), Flags(0), Classify(static_cast<NpcClassify>(0)), ActName(), Talk(), AcceptMission(),
      CompleteMission(), Navigates(), Effectors() {}

// The tag only selects the base constructor. The fields start as in the default constructor, so a
// new field belongs in both lists.
PopulaceAttribute::PopulaceAttribute(_Ctor tag)
    : RoleAttribute(tag), Flags(0), Classify(static_cast<NpcClassify>(0)), ActName(), Talk(), AcceptMission(),
      CompleteMission(), Navigates(), Effectors() {}

signed char PopulaceAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using kdx_singlebyte::XmlNode;
    using kdx_singlebyte::XString;
    RoleAttribute::SerializeXml(node, bRead);
    PopulaceAtt(bRead, node, "ActName", ActName);
    PopulaceAtt(bRead, node, "Talk", Talk);
    PopulaceAtt(bRead, node, "Flags", Flags);
    SerializeXmlEnumAtt(bRead, node, "Classify", Classify);
    // Each mission list is stored as one attribute, converted as a whole, unlike the functions and
    // places, which are child elements.
    SerializeXmlAttCvtEx(bRead, node, "AcceptMission", AcceptMission, PropertyGridEditor::UIntVectorConvert<XString>());
    SerializeXmlAttCvtEx(bRead, node, "CompleteMission", CompleteMission,
                         PropertyGridEditor::UIntVectorConvert<XString>());

    if (!bRead) {
        for (PopulaceNavigate& entry : Navigates) {
            XmlNode* child = node.AddNode(XString("Navigate"));
            // An entry whose child could not be added is left out, and the rest are still written.
            if (!child) continue;
            PopulaceAtt(bRead, *child, "Scene", entry.Scene);
            PopulaceAtt(bRead, *child, "Location", entry.Location);
        }
        // Leaving here keeps the loading loops off the children just written, which would
        // otherwise be appended to Navigates again.
        return 1;
    }

    long position = 0;
    while (XmlNode* child = node.FindNextNode(position, "Effector")) {
        // Starts at 0 for each child, so an id from the previous one cannot carry over.
        unsigned long long id = 0;
        PopulaceAtt(bRead, *child, "ID", id);
        REF<PopulaceFunctionEffector> function = PopulaceFunctionEffector::CreateEffector(id);
        // An unregistered id takes no index.
        if (!function) continue;
        function->ClassID = id;
        // Taken before the push, so it equals the function's position in the list. With children
        // A, an unregistered B, and C, A gets 0 and C gets 1. The list is not cleared first, so
        // loading into a record that already has two functions continues at 2.
        function->Index = static_cast<int32_t>(Effectors.size());
        // A virtual call, so the concrete class reads its own keys. Saving has already returned,
        // hence the fixed 1.
        function->SerializeXml(*child, 1);
        Effectors.push_back(function);
    }

    // The search for "Effector" has moved the position; without the reset, "Navigate" children
    // placed earlier could be missed.
    position = 0;
    while (XmlNode* child = node.FindNextNode(position, "Navigate")) {
        PopulaceNavigate entry;
        PopulaceAtt(bRead, *child, "Scene", entry.Scene);
        PopulaceAtt(bRead, *child, "Location", entry.Location);
        Navigates.push_back(entry);
    }
    return 1;
}

}  // namespace Tessarine
