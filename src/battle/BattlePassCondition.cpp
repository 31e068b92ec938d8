/*
 * Implements the rule objects of a battle scene: creation from a class id, XML form, copying and
 * behaviour. A family's RegisterEffectors has to run before its create call can find those kinds;
 * the new object then takes its keys through SerializeXml, where each kind calls its base first.
 * Pass conditions turn their fields into translated text, while the area effector answers a
 * matching area with a network request. QueryInterface tries the kind's own id before it falls
 * back to the base.
 */
#include "battle/BattlePassCondition.h"

#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "battle/BattleNpcAttribute.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/KDXFactory.h"

namespace Tessarine {

namespace battlepasscondition_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

// One call serves both directions: a non-zero load reads the attribute into value, zero writes it.
// The converter follows from the field's type, so changing a field's type also changes how its
// attribute is parsed.
template <class T>
void PassRuleAtt(signed char load, XmlNode& node, const char* name, T& value) {
    SerializeXmlAttCvtEx(load, node, name, value, PropertyConvert<T, XString>());
}

// The text of a translated printf format with its arguments.
template <class... A>
XString PassRuleText(const char* format, A... args) {
    // The format is translated before the arguments go in, so a translation must keep the same
    // placeholders, in the same order and of the same types.
    XString out;
    out.Format(__language_translate_format_utf8(format), args...);
    return out;
}

// QueryOwnInterface hands out the family's base pointer; the kind's own id
// gets a pointer of the kind.
template <class Kind, class Base>
void StoreAsKind(void** out) {
    // The void pointer has to go back to Base, the type it was stored as, before the step down to
    // Kind, because a cast straight from void could not adjust the address. A null out or a null
    // result is left alone.
    if (out && *out) *out = static_cast<Kind*>(static_cast<Base*>(*out));
}

}  // namespace battlepasscondition_detail

using battlepasscondition_detail::PassRuleText;
using battlepasscondition_detail::PassRuleAtt;

// Builds the text from the largest unit down and skips units that are zero. 7325 gives 2 hours and
// a remainder of 125, so 2 minutes, and the last 5 seconds are dropped: "2小时2分". 3630 leaves a
// remainder of 30, too small for a minute, and gives "1小时".
kdx_singlebyte::XString TimeConvert_Word(int seconds) {
    kdx_singlebyte::XString text;
    // In 64 bits, so the magnitude of the most negative int exists.
    const long long magnitude = std::llabs(static_cast<long long>(seconds));
    if (magnitude >= 3600) text += PassRuleText("%d小时", seconds / 3600);
    const int remainder = seconds % 3600;
    // The remainder lies between -3599 and 3599, so the plain int abs cannot overflow here.
    if (std::abs(remainder) >= 60) text += PassRuleText("%d分", remainder / 60);
    if (seconds % 60 != 0 && magnitude < 3600) text += PassRuleText("%d秒", seconds % 60);
    return text;
}

// ---- BattlePassCondition ----

kdx_singlebyte::XString BattlePassCondition::GetDescription(int progress) {
    (void)progress;
    return desc;
}

bool BattlePassCondition::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    PassRuleAtt(load, node, "ID", ClassID);
    PassRuleAtt(load, node, "desc", desc);
    return true;
}

// The ids given here are the "ID" values that scene records use to pick a kind. A new kind needs
// an entry here, or CreateCondition returns null for it.
void BattlePassCondition::RegisterEffectors() {
    KDXFactoryT<unsigned long long, BattlePassCondition>* registry =
        KDXFactoryT<unsigned long long, BattlePassCondition>::GetInstance();
    registry->Register(BattlePassCondition_KillMonsters::CLASS_ID,
                       &KDXFactoryCreatorImplT<BattlePassCondition_KillMonsters, BattlePassCondition>::sm_Factory,
                       "杀死怪");
    registry->Register(BattlePassCondition_TimeLimit::CLASS_ID,
                       &KDXFactoryCreatorImplT<BattlePassCondition_TimeLimit, BattlePassCondition>::sm_Factory,
                       "时间限制");
}

// The object comes back with its constructor's values; the caller still has to load its keys and
// set ClassID. An unknown id is logged and returned as null, so callers must test the result.
REF<BattlePassCondition> BattlePassCondition::CreateCondition(unsigned long long id) {
    REF<BattlePassCondition> made = KDXFactoryT<unsigned long long, BattlePassCondition>::GetInstance()->Create(id);
    if (!made) cocos2d::CCLog("BattlePassCondition::CreateCondition: unknown class id %llu", id);
    return made;
}

// ---- BattlePassCondition_KillMonsters ----

kdx_singlebyte::XString BattlePassCondition_KillMonsters::TargetName(const _GUID& monster,
                                                                    const _AttributeList<BattleNpcAttribute>* npcs) {
    // The null GUID means any enemy and is settled before a table is touched, so such a condition
    // needs no NPC table at all.
    if (monster == _GUID()) return kdx_singlebyte::XString(__language_translate_utf8("敌人"));
    if (!npcs) npcs = &AttributeContent::__LoadAttributeList__<BattleNpcAttribute>("db/BattleNpcAttribute.xml");
    const BattleNpcAttribute* npc = npcs->FindAttributeByGuid(monster);
    // A missing record and a record without a name get different texts, which tells a wrong GUID
    // from an unnamed monster.
    if (!npc) return kdx_singlebyte::XString(__language_translate_utf8("未知敌人"));
    if (npc->Name.IsEmpty()) return kdx_singlebyte::XString(__language_translate_utf8("无名敌人"));
    return npc->Name;
}

// Works from the inside out: the kill phrase first, then the time phrase around it. With Amount 5,
// Secs 90 and an enemy named X, "击败X" becomes "1分30秒内击败X". Amount 0 picks the "all" wording
// instead.
kdx_singlebyte::XString BattlePassCondition_KillMonsters::BuildDescription(
    const _AttributeList<BattleNpcAttribute>* npcs) const {
    const kdx_singlebyte::XString name = TargetName(Monster, npcs);
    kdx_singlebyte::XString text = PassRuleText(Amount != 0 ? "击败%s" : "击败全部%s", name.c_str());
    if (Secs != 0) {
        const kdx_singlebyte::XString time = TimeConvert_Word(static_cast<int>(Secs));
        // The finished phrase goes in as an argument, not as a format, so a percent sign in a
        // monster's name is not interpreted.
        text = PassRuleText("%s内%s", time.c_str(), text.c_str());
    }
    return text;
}

kdx_singlebyte::XString BattlePassCondition_KillMonsters::GetDescription(int progress) {
    // The built text stays in desc, so the table lookup runs once. Later changes to Amount,
    // Monster or Secs do not show until desc is emptied, and a save after this call writes the
    // built text.
    if (desc.IsEmpty()) desc = BuildDescription();
    // The counter goes onto a copy; added to desc itself it would pile up with each call. For
    // progress 3 and Amount 10 the text ends in "：3 / 10".
    kdx_singlebyte::XString result = desc;
    if (Amount != 0) result += PassRuleText("：%d / %d", progress, static_cast<int>(Amount));
    return result;
}

// The copy is made from this object as it stands, so a description already built goes along with
// it.
REF<BattlePassCondition> BattlePassCondition_KillMonsters::Clone() const {
    REF<BattlePassCondition_KillMonsters> copy;
    copy.CreateInstance(*this);
    return REF<BattlePassCondition>(copy.get());
}

bool BattlePassCondition_KillMonsters::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    BattlePassCondition::SerializeXml(node, load);
    PassRuleAtt(load, node, "Amount", Amount);
    PassRuleAtt(load, node, "Monster", Monster);
    PassRuleAtt(load, node, "Secs", Secs);
    return true;
}

// On a match for this kind's id the stored base pointer is replaced by one of the kind; other ids
// go on to the base class.
bool BattlePassCondition_KillMonsters::QueryInterface(KDX_IID iid, void** out) {
    if (QueryOwnInterface(CLASS_ID, iid, out)) {
        battlepasscondition_detail::StoreAsKind<BattlePassCondition_KillMonsters, BattlePassCondition>(out);
        return true;
    }
    return BattlePassCondition::QueryInterface(iid, out);
}

// ---- BattlePassCondition_TimeLimit ----

kdx_singlebyte::XString BattlePassCondition_TimeLimit::GetDescription(int progress) {
    (void)progress;
    if (!desc.IsEmpty()) {
        const kdx_singlebyte::XString time = TimeConvert_Word(static_cast<int>(Secs));
        desc = PassRuleText(SucOrFail ? "坚持%s" : "%s内通关", time.c_str());
    }
    return desc;
}

REF<BattlePassCondition> BattlePassCondition_TimeLimit::Clone() const {
    REF<BattlePassCondition_TimeLimit> copy;
    copy.CreateInstance(*this);
    return REF<BattlePassCondition>(copy.get());
}

// A record whose "Secs" is 0 loads without complaint here; it is IsValid that then reports false.
bool BattlePassCondition_TimeLimit::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    BattlePassCondition::SerializeXml(node, load);
    PassRuleAtt(load, node, "Secs", Secs);
    PassRuleAtt(load, node, "SucOrFail", SucOrFail);
    PassRuleAtt(load, node, "Amount", Amount);
    return true;
}

bool BattlePassCondition_TimeLimit::QueryInterface(KDX_IID iid, void** out) {
    if (QueryOwnInterface(CLASS_ID, iid, out)) {
        battlepasscondition_detail::StoreAsKind<BattlePassCondition_TimeLimit, BattlePassCondition>(out);
        return true;
    }
    return BattlePassCondition::QueryInterface(iid, out);
}

// ---- BattleHeroInAreaEffector ----

bool BattleHeroInAreaEffector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    PassRuleAtt(load, node, "ID", ClassID);
    return true;
}

// Has to run before scene records are read, since CreateEffector finds only registered kinds. "ID"
// in the area element must equal this CLASS_ID.
void BattleHeroInAreaEffector::RegisterEffectors() {
    KDXFactoryT<unsigned long long, BattleHeroInAreaEffector>::GetInstance()->Register(
        BattleHeroInAreaEffector_RefreshNextWave::CLASS_ID,
        &KDXFactoryCreatorImplT<BattleHeroInAreaEffector_RefreshNextWave, BattleHeroInAreaEffector>::sm_Factory,
        "刷怪");
}

REF<BattleHeroInAreaEffector> BattleHeroInAreaEffector::CreateEffector(unsigned long long id) {
    REF<BattleHeroInAreaEffector> made =
        KDXFactoryT<unsigned long long, BattleHeroInAreaEffector>::GetInstance()->Create(id);
    if (!made) cocos2d::CCLog("BattleHeroInAreaEffector::CreateEffector: unknown class id %llu", id);
    return made;
}

// ---- BattleHeroInAreaEffector_RefreshNextWave ----

void BattleHeroInAreaEffector_RefreshNextWave::OnTrigger(const stl::shared_ptr<BattleUnitsManager>& field,
                                                         unsigned int area) {
    (void)field;
    // Every effector may be told of every area; this test is what makes it answer only its own
    // number.
    if (area != Area) return;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;  // no application, no connection to ask
    NetPacket_Int packet(kNextWavePacketId);
    // The packet field is a signed int, so the unsigned area number is converted; the number is
    // all that is set on the request here.
    packet.n1 = static_cast<int>(Area);
    app->netSend(packet);
}

REF<BattleHeroInAreaEffector> BattleHeroInAreaEffector_RefreshNextWave::Clone() const {
    REF<BattleHeroInAreaEffector_RefreshNextWave> copy;
    copy.CreateInstance(*this);
    return REF<BattleHeroInAreaEffector>(copy.get());
}

bool BattleHeroInAreaEffector_RefreshNextWave::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    BattleHeroInAreaEffector::SerializeXml(node, load);
    PassRuleAtt(load, node, "Area", Area);
    // Loading replaces the whole Flash list and sorts it; saving adds one child element per entry.
    SerializeMonsterFlashes(node, load, Flash);
    return true;
}

bool BattleHeroInAreaEffector_RefreshNextWave::QueryInterface(KDX_IID iid, void** out) {
    if (QueryOwnInterface(CLASS_ID, iid, out)) {
        battlepasscondition_detail::StoreAsKind<BattleHeroInAreaEffector_RefreshNextWave, BattleHeroInAreaEffector>(
            out);
        return true;
    }
    return BattleHeroInAreaEffector::QueryInterface(iid, out);
}

// ---- BattleEndEffector ----

bool BattleEndEffector::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    PassRuleAtt(load, node, "ID", ClassID);
    return true;
}

// Goes through the same lookup as the other families, so a kind registered later would need no
// change here.
REF<BattleEndEffector> BattleEndEffector::CreateEffector(unsigned long long id) {
    REF<BattleEndEffector> made = KDXFactoryT<unsigned long long, BattleEndEffector>::GetInstance()->Create(id);
    if (!made) cocos2d::CCLog("BattleEndEffector::CreateEffector: unknown class id %llu", id);
    return made;
}

}  // namespace Tessarine
