/*
 * Implements the goals a mission can have: what a goal reads from XML, when it counts as met, what
 * text it shows and where it sends the player. CreatePurpose turns a kind into an object, and
 * SerializeXml must fill that object before the other methods give useful answers. Progress is not
 * kept in the goal; it is read from the recordValue of the mission passed in. Descriptions that
 * are built from other fields are stored in Desc on first use, so later calls reuse that text and
 * do not follow changes to those fields. Navigation results share one value field, which holds a
 * number or a GUID depending on the kind.
 */
#include "tables/MissionPurpose.h"

#include <cstring>

#include "app/CommonHeader.h"
#include "app/Language.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCCommon.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/FamousAttribute.h"
#include "tables/PopulaceAttribute.h"
#include "tables/RoleAttribute.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace missionpurpose_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

// The name argument is what ties a field to the data files, so a member can be renamed freely as
// long as this string stays the same.
template <class T>
void Att(signed char load, XmlNode& node, const char* name, T& value) {
    SerializeXmlAttCvtEx(load, node, name, value, PropertyConvert<T, XString>());
}

// The source text is all that is handed to the lookup, so editing a literal passed here also
// changes which translation is asked for.
const char* Tr(const char* text) {
    return __language_translate_utf8(text);
}

// Formats from the translation table are used only when their conversions
// match the source text's.
const char* TrFormat(const char* format) {
    // Any text that goes to Format as the format should come through here and not through Tr: a
    // translation with %d where the source has %s would make Format read its arguments wrongly.
    return __language_translate_format_utf8(format);
}

// A null mission counts as no progress, so descriptions and payable tests can be asked for without
// one.
int32_t Progress(const QMMission* mission) {
    return mission ? mission->recordValue : 0;
}

// Stands for "none" throughout: no navigation target, and in the Buddy and Famous fields no
// particular person.
const _GUID kNullGuid = _GUID();

// A new goal whose first reference the result holds.
template <class T>
REF<MissionPurpose> Make() {
    REF<T> typed;
    typed.CreateInstance();
    // The returned reference takes its own count before typed gives up its count at the closing
    // brace. The goal therefore never drops to zero in between, and the caller ends up holding the
    // one reference.
    return REF<MissionPurpose>(typed.get());
}

bool IsNull(const _GUID& guid) {
    return guid == kNullGuid;
}

// Desc, with "(p/count)" added when the goal counts to 2 or more.
XString WithProgress(const XString& desc, const QMMission* mission, int32_t count) {
    // With count 3 and a recordValue of 1, "X" becomes "X(1/3)". The number is not capped, so a
    // recordValue of 5 shows as (5/3). The result is a separate string because callers pass their
    // stored Desc; adding to that would pile up a new suffix on each call.
    if (count < 2) return desc;
    XString text;
    text.Format("%s(%d/%d)", desc.c_str(), Progress(mission), count);
    return text;
}

// Equipment goals open their screen at the lowest of the wearable slots 1 to
// 5 named in the mask, or at the screen's default without one.
uint32_t FunctionWithSlot(uint32_t function, uint32_t slotMask) {
    // The slot goes into the bits above the low 16 and the function number stays below them, so
    // function must be under 65536. For function 8 and mask 12 (slots 2 and 3) the loop stops at 2
    // and gives (2 << 16) + 8 = 131080. Bit 0 is not looked at, so masks 0 and 1 both give plain
    // 8.
    for (uint32_t i = 1; i <= 5; ++i)
        if (slotMask & (1u << i)) return (i << 16) + function;
    return function;
}

// For goals that are worked on in a screen and not at an NPC, hence the cleared target. The number
// may carry a slot from FunctionWithSlot. The tag is left alone, as it has a meaning for talk
// goals only.
void OpenFunction(NavigateRefPopulace& out, uint32_t function) {
    out.target = kNullGuid;
    out.kind = NavigateRefPopulace::Kind_OpenFunction;
    out.SetValueNumber(function);
}

void GoToStage(NavigateRefPopulace& out, uint32_t kind, const std::vector<unsigned int>& dlvels) {
    out.target = kNullGuid;
    out.kind = kind;
    // Only the first stage is used, even when several would do: for the list 301, 302 the value is
    // 301. An empty list gives 0, so the reader has to treat 0 as no particular stage.
    out.SetValueNumber(dlvels.empty() ? 0u : dlvels.front());
}

// T and path must belong together, since the path names the table that is loaded as a list of T.
// Callers have to handle null for an unknown GUID: texts then name an unknown target, and
// navigation gets no target.
template <class T>
T* FindByGuid(const char* path, const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<T>(path).FindAttributeByGuid(guid);
}

// Pet quality names reach only 0 to 5; other values of a data file show as unknown.
const char* PetQualityName(int quality) {
    const int count = static_cast<int>(sizeof(c_vPegQualityClassify) / sizeof(c_vPegQualityClassify[0]));
    // The returned name is already translated, so callers insert it as an argument and must not
    // pass it through Tr again.
    if (quality < 0 || quality >= count) return Tr("未知品质");
    return Tr(c_vPegQualityClassify[quality]);
}

// The position is the value of m_nState, so the order must not change: state 2 reads "益友". The
// names are translated where they are used, not here.
const char* const c_vFamousStateNames[] = {"未结识", "初识", "益友", "知己", "至交"};

}  // namespace missionpurpose_detail

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using missionpurpose_detail::Att;
using missionpurpose_detail::Progress;
using missionpurpose_detail::Tr;
using missionpurpose_detail::TrFormat;

void NavigateRefPopulace::SetValueNumber(uint32_t number) {
    // The whole GUID is reset first, so no bytes of an earlier value remain behind the number and
    // two values made from the same number compare equal.
    value = _GUID();
    std::memcpy(&value, &number, sizeof(number));
}

// Reads back what SetValueNumber stored. It makes sense for the stage and function kinds only; for
// the item and buddy kinds the field holds a real GUID, and this would return merely its first
// four bytes.
uint32_t NavigateRefPopulace::GetValueNumber() const {
    uint32_t number = 0;
    std::memcpy(&number, &value, sizeof(number));
    return number;
}

// ---- MissionPurpose ----

REF<MissionPurpose> MissionPurpose::CreatePurpose(MissionPurposeClassify kind) {
    // A new kind needs a case here, or it ends up as MissionPurpose_None, which is payable at
    // once. The goal returned has default fields until its SerializeXml has run.
    switch (kind) {
        case MissionPurposeClassify_KillMonster: return missionpurpose_detail::Make<MissionPurpose_KillMonster>();
        case MissionPurposeClassify_HaveItems: return missionpurpose_detail::Make<MissionPurpose_HaveItems>();
        case MissionPurposeClassify_TalkWithNpc: return missionpurpose_detail::Make<MissionPurpose_TalkWithNpc>();
        case MissionPurposeClassify_HireBuddy: return missionpurpose_detail::Make<MissionPurpose_HireBuddy>();
        case MissionPurposeClassify_UseFormat: return missionpurpose_detail::Make<MissionPurpose_UseFormat>();
        case MissionPurposeClassify_EquipmentForge: return missionpurpose_detail::Make<MissionPurpose_EquipmentForge>();
        case MissionPurposeClassify_Building: return missionpurpose_detail::Make<MissionPurpose_Building>();
        case MissionPurposeClassify_Athletics: return missionpurpose_detail::Make<MissionPurpose_Athletics>();
        case MissionPurposeClassify_HellRoad: return missionpurpose_detail::Make<MissionPurpose_HellRoad>();
        case MissionPurposeClassify_CompleteBattle: return missionpurpose_detail::Make<MissionPurpose_CompleteBattle>();
        case MissionPurposeClassify_EquipmentAdvanced: return missionpurpose_detail::Make<MissionPurpose_EquipmentAdvanced>();
        case MissionPurposeClassify_PetHatch: return missionpurpose_detail::Make<MissionPurpose_PetHatch>();
        case MissionPurposeClassify_PetSpirit: return missionpurpose_detail::Make<MissionPurpose_PetSpirit>();
        case MissionPurposeClassify_FamousRelation: return missionpurpose_detail::Make<MissionPurpose_FamousRelation>();
        case MissionPurposeClassify_SkillLev: return missionpurpose_detail::Make<MissionPurpose_SkillLev>();
        case MissionPurposeClassify_PetGatherDan: return missionpurpose_detail::Make<MissionPurpose_PetGatherDan>();
        case MissionPurposeClassify_EquipmentMakeHole: return missionpurpose_detail::Make<MissionPurpose_EquipmentMakeHole>();
        case MissionPurposeClassify_HaveItemsLevel: return missionpurpose_detail::Make<MissionPurpose_HaveItemsLevel>();
        default: return missionpurpose_detail::Make<MissionPurpose_None>();
    }
}

// Joins the stage names with "或": a stage named A followed by an unknown id gives "（A）或（未知关卡）". An
// empty list gives an empty text, which the callers take to mean that no stage is named.
XString MissionPurpose::GetBattleStageDLevelDesc(const std::vector<unsigned int>& ids) {
    const _AttributeList<BattleStageDLevelAttribute>& stages =
        AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>("db/BattleStageDLevelAttribute.xml");
    XString text;
    for (unsigned int id : ids) {
        // Testing the text works as a test for the first entry because both branches below append
        // something.
        if (!text.IsEmpty()) text += Tr("或");
        const BattleStageDLevelAttribute* stage = stages.FindAttribute(id);
        if (stage && !stage->Name.IsEmpty()) {
            XString name;
            // The stage name is passed as an argument and never as the format, so a percent sign
            // in the data does no harm.
            name.Format(TrFormat("（%s）"), stage->Name.c_str());
            text += name;
        } else {
            text += Tr("（未知关卡）");
        }
    }
    return text;
}

// ---- None ----

signed char MissionPurpose_None::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    return 1;
}

// Holds without a mission too. Since CreatePurpose falls back to this class, a mission of an
// unlisted kind has no goal to wait for.
bool MissionPurpose_None::IsPayable(QMMission*, const QMMissionSubject*) const {
    return true;
}

XString MissionPurpose_None::GetDescription(QMMission*, QMMissionSubject*, bool) {
    return Desc;
}

void MissionPurpose_None::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    out.target = missionpurpose_detail::kNullGuid;
    // The value and tag fields are not touched, so readers must look at the kind before they use
    // either.
    out.kind = NavigateRefPopulace::Kind_None;
}

// ---- KillMonster ----

signed char MissionPurpose_KillMonster::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    Att(load, node, "Monster", Monster);
    Att(load, node, "Count", Count);
    Att(load, node, "DLvels", DLvels);
    return 1;
}

bool MissionPurpose_KillMonster::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    // A Count of 0 is met at once, even without a mission.
    return Progress(mission) >= Count;
}

XString MissionPurpose_KillMonster::GetDescription(QMMission* mission, QMMissionSubject*, bool) {
    // Runs while Desc is empty, that is, when the data gave no text and none was built before.
    // Four outcomes follow from whether the stage list and the monster record are there; with
    // stage A and monster B the text is "在 （A） 击败 B".
    if (Desc.IsEmpty()) {
        const XString stages = GetBattleStageDLevelDesc(DLvels);
        const BattleNpcAttribute* monster =
            missionpurpose_detail::FindByGuid<BattleNpcAttribute>("db/BattleNpcAttribute.xml", Monster);
        if (monster) {
            if (!stages.IsEmpty())
                Desc.Format(TrFormat("在 %s 击败 %s"), stages.c_str(), monster->Name.c_str());
            else
                Desc.Format(TrFormat("击败 %s"), monster->Name.c_str());
        } else if (!stages.IsEmpty()) {
            Desc.Format(TrFormat("在 %s 击败 未知目标"), stages.c_str());
        } else {
            Desc = Tr("击败 未知目标");
        }
    }
    // The counter goes into the returned copy and not into Desc, so the stored text stays right
    // while kills add up.
    return missionpurpose_detail::WithProgress(Desc, mission, Count);
}

void MissionPurpose_KillMonster::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    missionpurpose_detail::GoToStage(out, NavigateRefPopulace::Kind_KillInStage, DLvels);
}

// ---- HaveItems ----

signed char MissionPurpose_HaveItems::SerializeXml(XmlNode& node, signed char load) {
    // Keep, DropPercent, Min and Max are just carried between file and memory here; the payable
    // test, the text and the navigation of this class do not use them.
    Att(load, node, "Desc", Desc);
    Att(load, node, "Goods", Goods);
    Att(load, node, "Count", Count);
    Att(load, node, "Keep", Keep);
    Att(load, node, "DLvels", DLvels);
    Att(load, node, "DropPercent", DropPercent);
    Att(load, node, "Min", Min);
    Att(load, node, "Max", Max);
    return 1;
}

bool MissionPurpose_HaveItems::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    // Relies on the recorded count and does not look into the bag, so recordValue has to be up to
    // date before this is asked.
    return Progress(mission) >= Count;
}

XString MissionPurpose_HaveItems::GetDescription(QMMission* mission, QMMissionSubject*, bool) {
    if (Desc.IsEmpty()) {
        const XString stages = GetBattleStageDLevelDesc(DLvels);
        const ItemAttribute* item = missionpurpose_detail::FindByGuid<ItemAttribute>("db/ItemAttribute.xml", Goods);
        // The gain part is built on its own because it serves both as the whole text and as the
        // second half after the stages: item B alone gives "获得 B", with stage A "在 （A） 获得 B".
        XString gain;
        if (item)
            gain.Format(TrFormat("获得 %s"), item->Name.c_str());
        else
            gain = Tr("获得 未知物品");
        if (!stages.IsEmpty())
            Desc.Format(TrFormat("在 %s %s"), stages.c_str(), gain.c_str());
        else
            Desc = gain;
    }
    return missionpurpose_detail::WithProgress(Desc, mission, Count);
}

void MissionPurpose_HaveItems::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    // A stage list takes priority over suppliers: when the item drops in a listed stage, the
    // player is sent there and the item's own NPCs are not considered.
    if (!DLvels.empty()) {
        missionpurpose_detail::GoToStage(out, NavigateRefPopulace::Kind_CollectInStage, DLvels);
        return;
    }
    const ItemAttribute* item = missionpurpose_detail::FindByGuid<ItemAttribute>("db/ItemAttribute.xml", Goods);
    // Takes the first NPC listed by the item. An unknown item or an empty list gives no target,
    // but kind and value are still set, so a reader has to check the target separately.
    out.target = (item && !item->RefPopulace.empty()) ? item->RefPopulace.front() : missionpurpose_detail::kNullGuid;
    out.kind = NavigateRefPopulace::Kind_ItemSupplier;
    out.value = Goods;
}

// ---- TalkWithNpc ----

signed char MissionPurpose_TalkWithNpc::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    Att(load, node, "NPC", NPC);
    Att(load, node, "Tag", Tag);
    return 1;
}

bool MissionPurpose_TalkWithNpc::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    // Any value other than 0 counts as having talked; there is no Count to reach, which is also
    // why the description shows no counter.
    return Progress(mission) != 0;
}

XString MissionPurpose_TalkWithNpc::GetDescription(QMMission*, QMMissionSubject*, bool) {
    if (Desc.IsEmpty()) {
        const PopulaceAttribute* npc =
            missionpurpose_detail::FindByGuid<PopulaceAttribute>("db/PopulaceAttribute.xml", NPC);
        if (npc)
            Desc.Format(TrFormat("拜访 %s"), npc->Name.c_str());
        else
            Desc = Tr("拜访 未知人士");
    }
    return Desc;
}

void MissionPurpose_TalkWithNpc::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    out.target = NPC;
    out.kind = NavigateRefPopulace::Kind_TalkToNpc;
    // Passed on together with the NPC, so that whoever handles the talk can match it to this goal.
    // The value field is not set for this kind.
    out.tag = Tag;
}

// ---- HireBuddy ----

signed char MissionPurpose_HireBuddy::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    Att(load, node, "Buddy", Buddy);
    Att(load, node, "Count", Count);
    Att(load, node, "Fire", Fire);
    return 1;
}

bool MissionPurpose_HireBuddy::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    // There are two modes. With a named buddy one recorded hire is enough, whatever Count says;
    // without one, Count hires are needed. For Count 3 and a recordValue of 2, a goal with a named
    // buddy is met and one without is not.
    if (!missionpurpose_detail::IsNull(Buddy)) return Progress(mission) > 0;
    return Progress(mission) >= Count;
}

XString MissionPurpose_HireBuddy::GetDescription(QMMission* mission, QMMissionSubject*, bool) {
    if (Desc.IsEmpty()) {
        // This test comes before the lookup so that "no particular buddy" gets its own wording and
        // is not reported as an unknown person.
        if (missionpurpose_detail::IsNull(Buddy)) {
            Desc = Tr("招募伙伴");
        } else {
            const BuddyAttribute* buddy =
                missionpurpose_detail::FindByGuid<BuddyAttribute>("db/BuddyAttribute.xml", Buddy);
            if (buddy)
                Desc.Format(TrFormat("招募 %s"), buddy->Name.c_str());
            else
                Desc = Tr("招募 未知人士");
        }
    }
    return missionpurpose_detail::WithProgress(Desc, mission, Count);
}

void MissionPurpose_HireBuddy::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    // No town NPC function hires buddies, so without a named buddy there is no target.
    const BuddyAttribute* buddy = missionpurpose_detail::IsNull(Buddy)
                                      ? nullptr
                                      : missionpurpose_detail::FindByGuid<BuddyAttribute>("db/BuddyAttribute.xml", Buddy);
    out.target = buddy ? buddy->RefPopulace : missionpurpose_detail::kNullGuid;
    out.kind = NavigateRefPopulace::Kind_HireBuddy;
    // Set even when the record was not found, so the reader can still tell which buddy was meant.
    // Here value is a GUID, not a number.
    out.value = Buddy;
}

// ---- UseFormat ----

signed char MissionPurpose_UseFormat::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    return 1;
}

bool MissionPurpose_UseFormat::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    return Progress(mission) > 0;
}

XString MissionPurpose_UseFormat::GetDescription(QMMission*, QMMissionSubject*, bool) {
    if (Desc.IsEmpty()) Desc = Tr("使用阵型");
    return Desc;
}

void MissionPurpose_UseFormat::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    // No slot is packed into this number. It has to agree with what the code that handles
    // Kind_OpenFunction expects.
    missionpurpose_detail::OpenFunction(out, 4612);
}

// ---- EquipmentForge ----

signed char MissionPurpose_EquipmentForge::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    Att(load, node, "Slot", Slot);
    Att(load, node, "Count", Count);
    return 1;
}

bool MissionPurpose_EquipmentForge::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    // One recorded success is enough; Slot and Count are not consulted here.
    return Progress(mission) > 0;
}

XString MissionPurpose_EquipmentForge::GetDescription(QMMission*, QMMissionSubject*, bool) {
    if (Desc.IsEmpty()) Desc = Tr("强化装备");
    return Desc;
}

void MissionPurpose_EquipmentForge::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    // Slot is a bit mask and not a slot number: a mask of 16 means slot 4 and gives (4 << 16) + 8
    // = 262152. The advance and hole goals use the same packing with functions 9 and 10.
    missionpurpose_detail::OpenFunction(out, missionpurpose_detail::FunctionWithSlot(8, Slot));
}

// ---- Building ----

signed char MissionPurpose_Building::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    Att(load, node, "Slot", Slot);
    Att(load, node, "Count", Count);
    return 1;
}

bool MissionPurpose_Building::IsPayable(QMMission*, const QMMissionSubject*) const {
    return true;
}

XString MissionPurpose_Building::GetDescription(QMMission* mission, QMMissionSubject*, bool) {
    return missionpurpose_detail::WithProgress(Desc, mission, Count);
}

void MissionPurpose_Building::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    missionpurpose_detail::OpenFunction(out, 4200);
}

// ---- Athletics ----

signed char MissionPurpose_Athletics::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    Att(load, node, "Rank", Rank);
    Att(load, node, "Count", Count);
    Att(load, node, "Win", Win);
    return 1;
}

bool MissionPurpose_Athletics::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    const int32_t p = Progress(mission);
    // Asks for at least 1 even when Count is 0, so unlike a kill goal this one is not met before
    // anything has been recorded. With Count 3, a recordValue of 3 is the first that passes.
    return p >= 1 && p >= Count;
}

XString MissionPurpose_Athletics::GetDescription(QMMission* mission, QMMissionSubject*, bool) {
    // The wording comes from the data alone; no default text is built for this kind.
    return missionpurpose_detail::WithProgress(Desc, mission, Count);
}

void MissionPurpose_Athletics::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    missionpurpose_detail::OpenFunction(out, 29);
}

// ---- HellRoad ----

signed char MissionPurpose_HellRoad::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    Att(load, node, "Road", Road);
    return 1;
}

bool MissionPurpose_HellRoad::IsPayable(QMMission*, const QMMissionSubject*) const {
    return false;
}

XString MissionPurpose_HellRoad::GetDescription(QMMission*, QMMissionSubject*, bool) {
    return Desc;
}

void MissionPurpose_HellRoad::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    out.target = missionpurpose_detail::kNullGuid;
    out.kind = NavigateRefPopulace::Kind_None;
}

// ---- CompleteBattle ----

signed char MissionPurpose_CompleteBattle::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    SerializeXmlEnumAtt(load, node, "Evaluation", Evaluation);
    Att(load, node, "Count", Count);
    Att(load, node, "DLvels", DLvels);
    return 1;
}

bool MissionPurpose_CompleteBattle::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    // Evaluation is not compared here; it appears in the description only, so a battle must
    // already have been judged before it is added to recordValue.
    return Progress(mission) >= Count;
}

XString MissionPurpose_CompleteBattle::GetDescription(QMMission* mission, QMMissionSubject*, bool) {
    if (Desc.IsEmpty()) {
        const XString stages = GetBattleStageDLevelDesc(DLvels);
        if (!stages.IsEmpty())
            Desc.Format(TrFormat("通关 %s"), stages.c_str());
        else
            Desc = Tr("通关 任意副本");
        const int evaluation = static_cast<int>(Evaluation);
        // Grades 1 to 5 add a clause; 0 and values outside that range add nothing. The check also
        // keeps the index into c_vEvaluationNames within bounds when a file holds an odd number.
        if (evaluation >= 1 && evaluation <= 5) {
            XString grade;
            // The evaluation name stays untranslated, as the data names it.
            grade.Format(TrFormat("，并达到 %s评价"), c_vEvaluationNames[evaluation]);
            // Happens inside the empty-Desc branch, so the clause is added once and not again on
            // later calls.
            Desc += grade;
        }
    }
    // Does not use WithProgress because the counter has its own translated wording: Count 3 and a
    // recordValue of 1 give "通关 任意副本(1/3次)".
    if (Count < 2) return Desc;
    XString text;
    text.Format(TrFormat("%s(%d/%d次)"), Desc.c_str(), Progress(mission), Count);
    return text;
}

void MissionPurpose_CompleteBattle::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    missionpurpose_detail::GoToStage(out, NavigateRefPopulace::Kind_ClearStage, DLvels);
}

// ---- EquipmentAdvanced ----

signed char MissionPurpose_EquipmentAdvanced::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    Att(load, node, "Slot", Slot);
    Att(load, node, "Count", Count);
    return 1;
}

bool MissionPurpose_EquipmentAdvanced::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    return Progress(mission) > 0;
}

XString MissionPurpose_EquipmentAdvanced::GetDescription(QMMission*, QMMissionSubject*, bool) {
    if (Desc.IsEmpty()) Desc = Tr("装备进阶");
    return Desc;
}

void MissionPurpose_EquipmentAdvanced::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    missionpurpose_detail::OpenFunction(out, missionpurpose_detail::FunctionWithSlot(9, Slot));
}

// ---- PetHatch ----

signed char MissionPurpose_PetHatch::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    SerializeXmlEnumAtt(load, node, "Quality", Quality);
    Att(load, node, "Level", Level);
    Att(load, node, "Acupoint", Acupoint);
    return 1;
}

bool MissionPurpose_PetHatch::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    // Quality, Level and Acupoint are not checked here, so they must have been taken into account
    // when recordValue was raised.
    return Progress(mission) > 0;
}

XString MissionPurpose_PetHatch::GetDescription(QMMission*, QMMissionSubject*, bool) {
    if (!Desc.IsEmpty()) return Desc;
    const int quality = static_cast<int>(Quality);
    // Levels 0 and 1 are worded as hatching an egg, higher ones as owning a pet. For eggs, quality
    // 2 and up is named, 1 means any egg, and the rest reads as unknown.
    if (Level <= 1) {
        if (quality >= 2)
            Desc.Format(TrFormat("孵化一只[%s]品质的宠物蛋"), missionpurpose_detail::PetQualityName(quality));
        else if (quality == 1)
            Desc = Tr("孵化任意一只宠物蛋");
        else
            Desc = Tr("孵化一只[未知品质]宠物蛋");
    } else if (Acupoint == 0) {
        // The limits differ from the egg texts: quality 1 is named here, and below 1 the quality
        // is left out. Level is cast because %d expects an int.
        if (quality >= 1)
            Desc.Format(TrFormat("拥有一只[%s]品质的[%d]级宠物"), missionpurpose_detail::PetQualityName(quality),
                        static_cast<int>(Level));
        else
            Desc.Format(TrFormat("拥有一只[%d]级宠物"), static_cast<int>(Level));
    }
    return Desc;
}

void MissionPurpose_PetHatch::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    missionpurpose_detail::OpenFunction(out, 3);
}

// ---- PetSpirit ----

signed char MissionPurpose_PetSpirit::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    return 1;
}

bool MissionPurpose_PetSpirit::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    return Progress(mission) > 0;
}

XString MissionPurpose_PetSpirit::GetDescription(QMMission*, QMMissionSubject*, bool) {
    if (Desc.IsEmpty()) Desc = Tr("还没做这个任务目的");
    return Desc;
}

void MissionPurpose_PetSpirit::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    missionpurpose_detail::OpenFunction(out, 17);
}

// ---- FamousRelation ----

signed char MissionPurpose_FamousRelation::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    Att(load, node, "Famous", Famous);
    Att(load, node, "m_nState", m_nState);
    return 1;
}

bool MissionPurpose_FamousRelation::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    return Progress(mission) > 0;
}

XString MissionPurpose_FamousRelation::GetDescription(QMMission*, QMMissionSubject*, bool) {
    if (!Desc.IsEmpty()) return Desc;
    XString name;
    // No particular person means anyone will do; that is kept apart from a GUID without a record,
    // or with a nameless one, which reads as unknown.
    if (missionpurpose_detail::IsNull(Famous)) {
        name = Tr("任意名人");
    } else {
        const FamousAttribute* famous =
            missionpurpose_detail::FindByGuid<FamousAttribute>("db/FamousAttribute.xml", Famous);
        if (famous && !famous->Name.IsEmpty())
            name = famous->Name;
        else
            name = Tr("未知名人");
    }
    const uint32_t stateCount =
        sizeof(missionpurpose_detail::c_vFamousStateNames) / sizeof(missionpurpose_detail::c_vFamousStateNames[0]);
    // States 0 to 4 have names. A larger number from the data leaves the place in the sentence
    // empty and does not read past the table.
    const char* state = m_nState < stateCount ? Tr(missionpurpose_detail::c_vFamousStateNames[m_nState]) : "";
    Desc.Format(TrFormat("与[%s]的状态达到%s以上"), name.c_str(), state);
    return Desc;
}

void MissionPurpose_FamousRelation::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    missionpurpose_detail::OpenFunction(out, 17);
}

// ---- SkillLev ----

signed char MissionPurpose_SkillLev::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    Att(load, node, "SkillBase", SkillBase);
    Att(load, node, "Level", Level);
    return 1;
}

bool MissionPurpose_SkillLev::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    return Progress(mission) > 0;
}

XString MissionPurpose_SkillLev::GetDescription(QMMission*, QMMissionSubject* subject, bool) {
    const QMHeroUnit* hero = subject ? subject->owner : nullptr;
    // The wording depends on the hero's profession, so without a hero nothing is built or stored
    // and a later call with one can still do it. Once built, the text stays as it was made for
    // that hero.
    if (!Desc.IsEmpty() || !hero) return Desc;
    const uint32_t professionBit = hero->get_ProfessionBit();
    const _AttributeList<SkillAttribute>& skills =
        AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml");
    // The last skill of the list that fits the hero's profession names the goal.
    for (const _GUID& guid : SkillBase) {
        const SkillAttribute* skill = skills.FindAttributeByGuid(guid);
        // RequireProf is a mask with one bit per profession: a mask of 6 fits profession bits 2
        // and 4, but not bit 1. Skills missing from the table are passed over as well.
        if (!skill || !(static_cast<uint32_t>(skill->RequireProf) & professionBit)) continue;
        const char* name = skill->Name.IsEmpty() ? Tr("未知技能") : skill->Name.c_str();
        // Level 0 means learning the skill, any other level means raising it to that level. Desc
        // is overwritten at each match; if no skill fits, it stays empty and the next call
        // searches again.
        if (Level != 0)
            Desc.Format(TrFormat("将技能[%s]的技能提升至[%u]级"), name, Level);
        else
            Desc.Format(TrFormat("习得技能[%s]"), name);
    }
    return Desc;
}

void MissionPurpose_SkillLev::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    missionpurpose_detail::OpenFunction(out, 12);
}

// ---- PetGatherDan ----

signed char MissionPurpose_PetGatherDan::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    Att(load, node, "Count", Count);
    return 1;
}

bool MissionPurpose_PetGatherDan::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    // Count is cast to signed, not the progress to unsigned. Otherwise a recordValue of -1 would
    // compare as 4294967295 and the goal would count as met.
    return Progress(mission) >= static_cast<int32_t>(Count);
}

XString MissionPurpose_PetGatherDan::GetDescription(QMMission* mission, QMMissionSubject*, bool) {
    if (Desc.IsEmpty()) Desc = Tr("为宠物聚丹");
    if (Count < 2u) return Desc;
    XString text;
    // Formatted into a separate string so that Desc stays free of the counter, which changes from
    // call to call.
    text.Format("%s(%d/%d)", Desc.c_str(), Progress(mission), static_cast<int>(Count));
    return text;
}

void MissionPurpose_PetGatherDan::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    missionpurpose_detail::OpenFunction(out, 3);
}

// ---- EquipmentMakeHole ----

signed char MissionPurpose_EquipmentMakeHole::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    Att(load, node, "Slot", Slot);
    Att(load, node, "Count", Count);
    return 1;
}

bool MissionPurpose_EquipmentMakeHole::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    return Progress(mission) > 0;
}

XString MissionPurpose_EquipmentMakeHole::GetDescription(QMMission*, QMMissionSubject*, bool) {
    if (Desc.IsEmpty()) Desc = Tr("将指定装备打孔");
    return Desc;
}

void MissionPurpose_EquipmentMakeHole::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    // With no slot from 1 to 5 in the mask, this opens plain function 10.
    missionpurpose_detail::OpenFunction(out, missionpurpose_detail::FunctionWithSlot(10, Slot));
}

// ---- HaveItemsLevel ----

signed char MissionPurpose_HaveItemsLevel::SerializeXml(XmlNode& node, signed char load) {
    Att(load, node, "Desc", Desc);
    SerializeXmlEnumAtt(load, node, "Classify", Classify);
    Att(load, node, "Level", Level);
    return 1;
}

bool MissionPurpose_HaveItemsLevel::IsPayable(QMMission* mission, const QMMissionSubject*) const {
    // Classify and Level are not compared here; a recordValue above 0 alone decides.
    return Progress(mission) > 0;
}

XString MissionPurpose_HaveItemsLevel::GetDescription(QMMission*, QMMissionSubject*, bool) {
    return Desc;
}

void MissionPurpose_HaveItemsLevel::GetNavigateRefs(const NavigateNpcMap&, NavigateRefPopulace& out) const {
    missionpurpose_detail::OpenFunction(out, 11);
}

}  // namespace Tessarine
