// The hero's buddies (hire, dismiss, lists and their event), the tests of
// battle stages and their difficulty levels, the recomputation of the hero's
// battle data with its seven combat values, and the hero's own skill checks.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CommonHeader.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/XString.h"
#include "map/SceneWithRole.h"
#include "subject/QMBattleSchedule.h"
#include "subject/QMMissionSubject.h"
#include "subject/QMSkillSubject.h"
#include "subject/QMSubject.h"
#include "tables/AttributeContent.h"
#include "tables/MissionAttribute.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "unit/RoleProfileRecords.h"

namespace Tessarine {

namespace qmherounitbuddies_detail {

// The profile element of the levels already announced on the stage choice.
const char* const c_ShowStageRoot = "ShowStage";

using kdx_singlebyte::XString;

// Counted from the array itself, so it follows when names are added or removed. A valid index lies
// between 0 and this count minus one.
const int c_EvaluationNameCount = sizeof(c_vEvaluationNames) / sizeof(c_vEvaluationNames[0]);

// A stage of a lower difficulty must have been cleared with this many stars.
const int c_PreviousDLevelStars = 4;

// Only the first three difficulty levels of a stage carry its missions.
const size_t c_StageMissionLevels = 3;

// Above this a skill's "Mana" is a share of the owner's mana, not a cost.
const uint32_t c_ManaShareThreshold = 9999;

// A float truncated toward zero; NaN and out-of-range values saturate rather
// than being undefined.
int32_t TruncToInt(float f) {
    // NaN has to be caught first: comparisons with it are false, so it would pass both range tests
    // below and reach the cast, which is undefined for it.
    if (std::isnan(f)) return 0;
    // The literal is not representable in single precision and rounds to 2147483648, so this test
    // catches the first float that no longer fits. The largest float below it, 2147483520, still
    // converts.
    if (f >= 2147483647.0f) return INT_MAX;
    if (f <= -2147483648.0f) return INT_MIN;
    return static_cast<int32_t>(f);
}

// A long has 32 bits on some platforms and 64 on others; clamping here makes the formulas below
// give the same result on both.
int32_t AsInt32(long v) {
    return _kdxClampToInt32(static_cast<long long>(v));
}

// y × factor in 32-bit integers; a product beyond 32 bits saturates.
float IntTerm(long y, int factor) {
    // y is clamped before the multiplication and the product is formed in 64 bits, so nothing
    // overflows on the way. A y of 30,000,000 with factor 85 gives 2,550,000,000 and counts as
    // 2,147,483,647.
    return static_cast<float>(_kdxClampToInt32(static_cast<long long>(AsInt32(y)) * factor));
}

// x × factor in single precision.
float FloatTerm(long x, float factor) {
    // Single precision holds whole numbers exactly up to 16,777,216; larger values of x are
    // rounded before they are multiplied.
    return factor * static_cast<float>(AsInt32(x));
}

// Changes x alone and leaves y as it was, so an amount added before BattleData::ResolvePair is
// part of what that step works on. The sum saturates instead of wrapping.
void AddToValue(TPoint<long>& pair, int32_t amount) {
    pair.x = _kdxClampToInt32(static_cast<long long>(pair.x) + amount);
}

// Shows the text as it is given, so callers pass it through the translation first.
void ShowToast(const char* text) {
    PlayerNotices::Get().Toast(text, 3, false);
}

_AttributeList<BattleStageAttribute>& StageTable() {
    return AttributeContent::__LoadAttributeList__<BattleStageAttribute>("db/BattleStageAttribute.xml");
}

_AttributeList<BattleStageDLevelAttribute>& DLevelTable() {
    return AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>("db/BattleStageDLevelAttribute.xml");
}

MissionAttribute* FindMission(uint32_t id) {
    return AttributeContent::__LoadAttributeList__<MissionAttribute>("db/MissionAttribute.xml").FindAttribute(id);
}

// The level rows of the hero's profession; null when the global tables are not
// read yet or the profession has none.
const std::vector<AttFromLevel>* LevelRows(const QMHeroUnit& hero) {
    // The result points into the global map and copies nothing, so it is meant for use at once and
    // not for keeping across a reload of the tables.
    if (!theAtt.isGlobalDatabaseLoaded()) return nullptr;
    const AttFromLevelMap& rows = theAtt.attFromLevelByProfession;
    AttFromLevelMap::const_iterator found = rows.find(static_cast<uint32_t>(hero.profession));
    return found == rows.end() ? nullptr : &found->second;
}

// The row of the hero's level; a level the table lacks gives none.
const AttFromLevel* LevelRow(const QMHeroUnit& hero) {
    const std::vector<AttFromLevel>* rows = LevelRows(hero);
    return rows ? FindLevelRow(*rows, hero.get_Level()) : nullptr;
}

// The battle data of the subject of that name; null without it. Every kind
// carries its battle data in the base, so the name is enough.
const BattleData* SubjectBattleData(const QMHeroUnit& hero, const char* name) {
    // The local shared pointer ends with this call. The returned address is good only while
    // something else still holds the subject, so callers read it immediately and do not store it.
    stl::shared_ptr<QMSubject> subject = hero.FindSubject(name);
    return subject ? &subject->battleData : nullptr;
}

// A missing subject contributes 0 instead of an error, which lets the combat value methods below
// add their parts without testing for each subject.
int32_t SubjectCombatValue(const QMHeroUnit& hero, const char* name) {
    const BattleData* data = SubjectBattleData(hero, name);
    return data ? QMHeroUnit::CombatValueOf(*data) : 0;
}

// ---- what the "Mission" and "BattleSchedule" subjects answer ----

bool HasMissionSubject(const QMHeroUnit& hero) {
    return static_cast<bool>(hero.missionSubject);
}

// Whether mission id is completed; false without the "Mission" subject.
bool IsMissionCompleted(const QMHeroUnit& hero, uint32_t id) {
    // The presence test must stand on the left: it keeps the null subject from being dereferenced.
    return HasMissionSubject(hero) && hero.missionSubject->IsCompleted(id);
}

bool HasSchedule(const QMHeroUnit& hero) {
    return static_cast<bool>(hero.battleSchedule);
}

// The best evaluation reached on a difficulty level (0 never cleared); 0
// without the "BattleSchedule" subject.
int Schedule(const QMHeroUnit& hero, uint32_t id) {
    // 0 thus has two meanings, not cleared and no schedule. A caller that has to tell them apart
    // asks HasSchedule first.
    if (!HasSchedule(hero)) return 0;
    return hero.battleSchedule->GetSchedule(id);
}

// Whether a current mission of the lead hero leads to difficulty level id
// and cannot be handed in yet; mainOnly further asks for a main-line mission.
bool LeadHeroMissionLeadsTo(uint32_t id, bool mainOnly) {
    // The lead hero's missions are read, not those of the hero whose method was called, so the
    // answer is the same whichever hero is asked.
    AppDelegate* app = sharedAppDelegate();
    if (!app) return false;
    const stl::shared_ptr<QMHeroUnit>& lead = app->getLeadHero();
    if (!lead || !HasMissionSubject(*lead)) return false;
    const QMMissionSubject& missions = *lead->missionSubject;
    // The main scene's map NPCs; the stage goals name their level without them.
    const SceneWithRole* world = AppDelegate::getSceneHooks()->getMainWorldScene(app->getMainScene());
    // An empty map with the lifetime of this call, so that the reference below has something to
    // bind to when there is no main world scene.
    const NavigateNpcMap none;
    const NavigateNpcMap& npcs = world ? world->m_Populaces : none;
    for (const stl::shared_ptr<QMMission>& mission : missions.accepted) {
        // An accepted mission without a record or purpose names no goal and is passed over; the
        // search goes on with the next one.
        if (!mission || !mission->record || !mission->record->purpose) continue;
        // Created anew for each mission so that no goal found for the previous one is left in it.
        NavigateRefPopulace refs;
        mission->record->purpose->GetNavigateRefs(npcs, refs);
        // Only these kinds carry a difficulty level; the others' numbers are
        // function ids that may happen to equal it.
        if (refs.kind != NavigateRefPopulace::Kind_KillInStage && refs.kind != NavigateRefPopulace::Kind_ClearStage &&
            refs.kind != NavigateRefPopulace::Kind_CollectInStage)
            continue;
        if (refs.GetValueNumber() != id) continue;
        // A mission that can already be handed in no longer sends the hero to the stage, so it
        // does not count here.
        if (missions.IsPayable(mission.get())) continue;
        // Skips to the next mission instead of answering false, since a later main-line mission
        // may lead to the same level.
        if (mainOnly && mission->record->TaskClassify != MissionClassify_Main) continue;
        return true;
    }
    return false;
}

// The same record object matches at once; otherwise the GUIDs decide, so two record objects with
// one GUID count as the same buddy. A missing buddy or record matches nothing.
bool UsesRecord(const stl::shared_ptr<QMBuddyUnit>& buddy, const BuddyAttribute* record) {
    if (!buddy || !buddy->buddyAttribute || !record) return false;
    return buddy->buddyAttribute == record || buddy->buddyAttribute->Guid == record->Guid;
}

// Gives 0 for a missing buddy or record, which puts such an entry at the front of the list sorted
// by ID.
uint32_t RecordIdOf(const stl::shared_ptr<QMBuddyUnit>& buddy) {
    return buddy && buddy->buddyAttribute ? buddy->buddyAttribute->ID : 0;
}

}  // namespace qmherounitbuddies_detail

// ---- buddies ----

stl::shared_ptr<QMEquipableUnit> QMHeroUnit::get_EquipableUnit(unsigned k) const {
    // Slot 0 is the master and hired buddies start at 1, so slot k reads entry k - 1. With two
    // buddies, slot 2 gives entry 1 and slot 3 gives null. The test for 0 has to come first, or k
    // - 1 would wrap.
    if (k == 0) return get_Master();
    if (k > hiredBuddies.size()) return stl::shared_ptr<QMEquipableUnit>();
    return hiredBuddies[k - 1];
}

// Only hired buddies are searched besides the master. The GUID of a dismissed buddy gives null
// here; Buddy_FindFiredBuddy looks those up.
stl::shared_ptr<QMEquipableUnit> QMHeroUnit::get_EquipableUnit(const _GUID& guid) const {
    const _GUID none = {};
    if (guid == none) return get_Master();
    for (const stl::shared_ptr<QMBuddyUnit>& buddy : hiredBuddies)
        if (buddy && buddy->buddyAttribute && buddy->buddyAttribute->Guid == guid) return buddy;
    return stl::shared_ptr<QMEquipableUnit>();
}

// Every requirement has to hold and none shows a message, so the caller learns that hiring is
// refused but not why. Nothing is changed or paid here.
bool QMHeroUnit::Buddy_TestHire(const BuddyAttribute* record) const {
    using qmherounitbuddies_detail::HasMissionSubject;
    using qmherounitbuddies_detail::IsMissionCompleted;
    using qmherounitbuddies_detail::UsesRecord;
    if (!record) return false;
    if (hiredBuddies.size() >= kMaxHiredBuddies) return false;
    // Holding exactly the cost is enough: with a cost of 500, a hero with 500 copper passes and
    // one with 499 does not.
    if (currencies[MoneyClassify_Copper] < static_cast<int32_t>(record->Cost)) return false;
    if (get_SingleValue(SVC_BLvl) < record->Quality) return false;
    if (get_SingleValue(SVC_Vip) < record->Vip) return false;
    // Without the "Mission" subject hiring is refused even when the record asks for no completed
    // mission.
    if (!HasMissionSubject(*this)) return false;
    for (uint32_t mission : record->CompleteMission)
        if (!IsMissionCompleted(*this, mission)) return false;
    // Looks at the hired list alone. Buddy_Hire deals with dismissed buddies before it calls this
    // test.
    for (const stl::shared_ptr<QMBuddyUnit>& buddy : hiredBuddies)
        if (UsesRecord(buddy, record)) return false;
    return true;
}

// Tries the dismissed list first and creates a new buddy only when the record is not found there.
// Both ways end in Buddy_Add__, which keeps the lists, the slot numbers and the event together.
// Copper is tested on the second way but not deducted in either.
bool QMHeroUnit::Buddy_Hire(const BuddyAttribute* record, bool) {
    // The slot limit is tested here as well as in Buddy_TestHire because a returning buddy skips
    // that test and could otherwise exceed it.
    if (!record || hiredBuddies.size() >= kMaxHiredBuddies) return false;
    // A dismissed buddy comes back as it was, without the hiring tests.
    for (size_t i = 0; i < firedBuddies.size(); ++i) {
        if (!qmherounitbuddies_detail::UsesRecord(firedBuddies[i], record)) continue;
        // Copied out before the erase, which destroys the list's own pointer. The loop then
        // returns at once, so it does not go on over the shortened list.
        const stl::shared_ptr<QMBuddyUnit> buddy = firedBuddies[i];
        firedBuddies.erase(firedBuddies.begin() + static_cast<std::ptrdiff_t>(i));
        return Buddy_Add__(buddy, false, false);
    }
    if (!Buddy_TestHire(record)) return false;
    stl::shared_ptr<QMBuddyUnit> buddy = stl::shared_ptr<QMBuddyUnit>::make();
    // A buddy that cannot be initialized is released with the local pointer and reaches neither
    // the lists nor the event.
    if (!buddy->Initialize(get_Master(), record)) return false;
    return Buddy_Add__(buddy, false, false);
}

// With fired set, the buddy joins the dismissed list and nothing else happens: no event, no dirty
// mark. Otherwise it takes the last slot, is sorted in by record ID, and subscribers are told once
// all lists agree.
bool QMHeroUnit::Buddy_Add__(const stl::shared_ptr<QMBuddyUnit>& buddy, bool fired, bool) {
    if (!buddy) return false;
    if (fired) {
        firedBuddies.push_back(buddy);
        // The largest unsigned value marks a buddy without a slot; Buddy_TestFire refuses it as a
        // slot number.
        buddy->unitIndex = static_cast<uint32_t>(-1);
        return true;
    }
    hiredBuddies.push_back(buddy);
    // Numbers the whole list from 1 by position, so that unitIndex equals the slot that
    // get_EquipableUnit and Buddy_Fire expect.
    for (size_t i = 0; i < hiredBuddies.size(); ++i)
        if (hiredBuddies[i]) hiredBuddies[i]->unitIndex = static_cast<uint32_t>(i + 1);
    const uint32_t id = qmherounitbuddies_detail::RecordIdOf(buddy);
    // The walk stops at the first ID that is not lower, which keeps the list ascending and puts a
    // newcomer before entries of equal ID. With IDs 3, 7 and 9, a new 7 is inserted at position 1.
    std::vector<stl::shared_ptr<QMBuddyUnit>>::iterator at = sortedBuddies.begin();
    while (at != sortedBuddies.end() && qmherounitbuddies_detail::RecordIdOf(*at) < id) ++at;
    sortedBuddies.insert(at, buddy);
    // The hero keeps index 0, the slot under which get_EquipableUnit returns the master.
    unitIndex = 0;
    // The subjects' share is re-summed on the next update.
    dirtyMask |= 1u;
    // A subscriber may change the lists: the buddy is held by value.
    const stl::shared_ptr<QMBuddyUnit> hired = buddy;
    // The event carries the zero-based list position, one less than unitIndex: the third buddy is
    // reported as 2 while its unitIndex is 3. It is raised last so that a subscriber sees the
    // lists already updated.
    buddyEvent(hired, BuddyEvent_Hired, static_cast<int>(hiredBuddies.size()) - 1);
    return true;
}

// Slot 0 is refused because the hero cannot be dismissed. With no hired buddy every slot fails.
bool QMHeroUnit::Buddy_TestFire(unsigned slot) const {
    return slot >= 1 && slot <= hiredBuddies.size();
}

// Moves the buddy from the hired to the dismissed list without destroying it, so Buddy_Hire can
// bring back the same object later.
bool QMHeroUnit::Buddy_Fire(unsigned slot, bool) {
    if (!Buddy_TestFire(slot)) return false;
    // Held by value because the erase on the next line removes the list's own pointer, and the
    // buddy is still needed for the other lists and the event.
    const stl::shared_ptr<QMBuddyUnit> buddy = hiredBuddies[slot - 1];
    hiredBuddies.erase(hiredBuddies.begin() + static_cast<std::ptrdiff_t>(slot - 1));
    firedBuddies.push_back(buddy);
    // Shared pointers compare by object, so the right entry is removed even if another one has the
    // same record ID.
    std::vector<stl::shared_ptr<QMBuddyUnit>>::iterator sorted =
        std::find(sortedBuddies.begin(), sortedBuddies.end(), buddy);
    if (sorted != sortedBuddies.end()) sortedBuddies.erase(sorted);
    // Later buddies move up a slot: after slot 2 of three is dismissed, the former third buddy
    // becomes number 2.
    for (size_t i = 0; i < hiredBuddies.size(); ++i)
        if (hiredBuddies[i]) hiredBuddies[i]->unitIndex = static_cast<uint32_t>(i + 1);
    // A dismissed buddy no longer names a slot: its old number now belongs to
    // the buddy that moved up, and a request made with it would act there.
    if (buddy) buddy->unitIndex = static_cast<uint32_t>(-1);
    unitIndex = 0;
    // Reports the zero-based position the buddy had before it was removed. That position may by
    // now belong to the next buddy or lie past the end, so a subscriber should use the buddy it is
    // passed.
    buddyEvent(buddy, BuddyEvent_Fired, static_cast<int>(slot) - 1);
    return true;
}

// Changes no data itself; it only tells subscribers that the buddy in this slot has changed. The
// buddy is held by value in case one of them alters the list.
bool QMHeroUnit::Buddy_Modify(unsigned slot, bool) {
    if (!Buddy_TestFire(slot)) return false;
    const stl::shared_ptr<QMBuddyUnit> buddy = hiredBuddies[slot - 1];
    buddyEvent(buddy, BuddyEvent_Changed, static_cast<int>(slot) - 1);
    return true;
}

stl::shared_ptr<QMBuddyUnit> QMHeroUnit::Buddy_FindFiredBuddy(const _GUID& guid) const {
    for (const stl::shared_ptr<QMBuddyUnit>& buddy : firedBuddies)
        if (buddy && buddy->buddyAttribute && buddy->buddyAttribute->Guid == guid) return buddy;
    return stl::shared_ptr<QMBuddyUnit>();
}

// ---- stages ----

bool QMHeroUnit::TestBattleStageVisible(unsigned stageId) const {
    // A stage is as visible as its first difficulty level. An unknown stage or one without levels
    // counts as not visible.
    const BattleStageAttribute* stage = qmherounitbuddies_detail::StageTable().FindAttribute(stageId);
    if (!stage || stage->DLvels.empty()) return false;
    return TestBattleStageDLvelVisible(stage->DLvels.front());
}

// Follows the first difficulty level too, but asks for the mark stored in the profile, not for the
// entry conditions.
bool QMHeroUnit::TestBattleStageShow(unsigned stageId) const {
    const BattleStageAttribute* stage = qmherounitbuddies_detail::StageTable().FindAttribute(stageId);
    if (!stage || stage->DLvels.empty()) return false;
    return TestBattleStageDLvelShow(stage->DLvels.front());
}

bool QMHeroUnit::TestBattleStageHaveMission(unsigned stageId) const {
    const BattleStageAttribute* stage = qmherounitbuddies_detail::StageTable().FindAttribute(stageId);
    if (!stage) return false;
    // The minimum keeps the index inside shorter lists: a stage with two levels has both checked,
    // one with five has its first three checked.
    const size_t count = std::min(stage->DLvels.size(), qmherounitbuddies_detail::c_StageMissionLevels);
    for (size_t i = 0; i < count; ++i)
        if (TestBattleStageDLvelHaveMission(stage->DLvels[i])) return true;
    return false;
}

bool QMHeroUnit::TestBattleStageMissionIsMain(unsigned stageId) const {
    const BattleStageAttribute* stage = qmherounitbuddies_detail::StageTable().FindAttribute(stageId);
    if (!stage) return false;
    // Same limit as in TestBattleStageHaveMission, so a stage reported here as having a main-line
    // mission is also reported there as having a mission.
    const size_t count = std::min(stage->DLvels.size(), qmherounitbuddies_detail::c_StageMissionLevels);
    for (size_t i = 0; i < count; ++i)
        if (TestBattleStageDLvelIsMain(stage->DLvels[i])) return true;
    return false;
}

// Conditions left at 0 in the table do not apply; the others must all hold. No message is shown,
// so lists can call this for every entry.
bool QMHeroUnit::TestBattleStageDLvelVisible(unsigned id) const {
    using qmherounitbuddies_detail::HasMissionSubject;
    using qmherounitbuddies_detail::IsMissionCompleted;
    using qmherounitbuddies_detail::DLevelTable;
    using qmherounitbuddies_detail::Schedule;
    using qmherounitbuddies_detail::HasSchedule;
    const BattleStageDLevelAttribute* level = DLevelTable().FindAttribute(id);
    if (!level) return false;
    if (level->MinLevel != 0 && get_Level() < level->MinLevel) return false;
    // A required mission counts as open when the "Mission" subject is absent, so the level stays
    // hidden until that subject exists.
    if (level->Mission != 0 && (!HasMissionSubject(*this) || !IsMissionCompleted(*this, level->Mission)))
        return false;
    if (level->PreBattle == 0) return true;
    if (!HasSchedule(*this)) return false;
    const int reached = Schedule(*this, level->PreBattle);
    // An earlier battle that was not cleared refuses even if no particular evaluation is wanted.
    // With PreBattleEv 3, a best evaluation of 2 is refused and 3 is accepted; with 0, any clear
    // will do.
    if (reached == 0) return false;
    return level->PreBattleEv == 0 || reached >= static_cast<int>(level->PreBattleEv);
}

// The show flag decides only whether a refusal is explained by a toast; the result is the same
// with and without it.
bool QMHeroUnit::TestBattleStageDLvelAccessible(unsigned id, bool show) const {
    using qmherounitbuddies_detail::HasMissionSubject;
    using qmherounitbuddies_detail::IsMissionCompleted;
    using qmherounitbuddies_detail::DLevelTable;
    using qmherounitbuddies_detail::StageTable;
    using qmherounitbuddies_detail::ShowToast;
    using qmherounitbuddies_detail::FindMission;
    using qmherounitbuddies_detail::Schedule;
    using qmherounitbuddies_detail::HasSchedule;
    using qmherounitbuddies_detail::c_PreviousDLevelStars;
    using qmherounitbuddies_detail::c_EvaluationNameCount;
    using kdx_singlebyte::XString;
    // Any refusal by the visibility test ends here with one general message.
    if (!TestBattleStageDLvelVisible(id)) {
        if (show) ShowToast(__language_translate_utf8("关卡不可进入！"));
        return false;
    }
    const BattleStageDLevelAttribute* level = DLevelTable().FindAttribute(id);
    if (!level) {
        if (show) ShowToast(__language_translate_utf8("未找到关卡数据"));
        return false;
    }
    if (level->MinLevel != 0 && get_Level() < level->MinLevel) {
        if (show) {
            XString text;
            text.Format(__language_translate_format_utf8("%u级以上才能进入"), static_cast<unsigned>(level->MinLevel));
            ShowToast(text.c_str());
        }
        return false;
    }
    if (level->Mission != 0 && (!HasMissionSubject(*this) || !IsMissionCompleted(*this, level->Mission))) {
        if (show) {
            const MissionAttribute* mission = FindMission(level->Mission);
            XString text;
            if (mission && !mission->Name.IsEmpty())
                text.Format(__language_translate_format_utf8("完成 %s 任务才可进入"), mission->Name.c_str());
            else
                text = __language_translate_utf8("完成指定任务才可进入");
            ShowToast(text.c_str());
        }
        return false;
    }
    // The first difficulty has no predecessor, so the star condition starts with the second.
    if (static_cast<int>(level->DLevel) >= 2) {
        const BattleStageAttribute* stage = StageTable().FindAttribute(level->OwnerStage);
        // Without the owning stage the previous difficulty cannot be looked up; entry is then
        // refused without a message.
        if (!stage || stage->DLvels.empty()) return false;
        const int previous = static_cast<int>(level->DLevel) - 1;
        for (uint32_t siblingId : stage->DLvels) {
            const BattleStageDLevelAttribute* sibling = DLevelTable().FindAttribute(siblingId);
            // Only siblings exactly one difficulty lower matter. For a level with DLevel 3 the
            // sibling with DLevel 2 needs an evaluation of 4 or more; a best of 3 refuses. If the
            // stage lists no such sibling, this loop refuses nothing.
            if (!sibling || static_cast<int>(sibling->DLevel) != previous) continue;
            // Without the schedule nothing counts as cleared.
            if (Schedule(*this, sibling->ID) < c_PreviousDLevelStars) {
                if (show) ShowToast(__language_translate_utf8("前一难度4星以上才能进入本关卡"));
                return false;
            }
        }
    }
    if (level->PreBattle == 0) return true;
    if (!HasSchedule(*this)) {
        if (show) ShowToast(__language_translate_utf8("未找到战斗数据"));
        return false;
    }
    const BattleStageDLevelAttribute* pre = DLevelTable().FindAttribute(level->PreBattle);
    const bool named = pre && !pre->Name.IsEmpty();
    const int reached = Schedule(*this, level->PreBattle);
    if (reached == 0) {
        if (show) {
            XString text;
            if (named)
                text.Format(__language_translate_format_utf8("通关 %s 关卡才可进入"), pre->Name.c_str());
            else
                text = __language_translate_utf8("通关指定关卡才可进入");
            ShowToast(text.c_str());
        }
        return false;
    }
    const int wanted = static_cast<int>(level->PreBattleEv);
    if (wanted == 0 || reached >= wanted) return true;
    // An evaluation without a name refuses silently.
    if (show && wanted > 0 && wanted < c_EvaluationNameCount) {
        const char* evaluation = __language_translate_utf8(c_vEvaluationNames[wanted]);
        XString text;
        if (named)
            text.Format(__language_translate_format_utf8(" %s 评价通过 %s 关卡才可进入"), evaluation, pre->Name.c_str());
        else
            text.Format(__language_translate_format_utf8("%s 评价通过指定关卡才可进入"), evaluation);
        ShowToast(text.c_str());
    }
    return false;
}

// The mark is stored under the hero's name and the decimal level ID, so each hero name has its
// own. A missing entry, or text that does not parse to 1, counts as not shown.
bool QMHeroUnit::TestBattleStageDLvelShow(unsigned id) const {
    if (!attribute || id == 0) return false;
    const kdx_singlebyte::XString value = RoleProfileRecords::Find(
        qmherounitbuddies_detail::c_ShowStageRoot, get_Name(), std::to_string(id).c_str());
    if (value.IsEmpty()) return false;
    return std::atoi(value.c_str()) == 1;
}

// Writes under the same root, name and ID that TestBattleStageDLvelShow reads; the two have to
// stay in step. A hero without an attribute or an ID of 0 writes nothing.
void QMHeroUnit::SetBattleStageDLvelShow(unsigned id) {
    if (!attribute || id == 0) return;
    RoleProfileRecords::Set(qmherounitbuddies_detail::c_ShowStageRoot, get_Name(), std::to_string(id).c_str(), "1");
}

// Any evaluation other than 0 counts as completed, however low.
bool QMHeroUnit::TestBattleStageDLvelHaveComplete(unsigned id) const {
    return qmherounitbuddies_detail::HasSchedule(*this) && qmherounitbuddies_detail::Schedule(*this, id) != 0;
}

bool QMHeroUnit::TestBattleStageDLvelHaveMission(unsigned id) const {
    return qmherounitbuddies_detail::LeadHeroMissionLeadsTo(id, false);
}

bool QMHeroUnit::TestBattleStageDLvelIsMain(unsigned id) const {
    return qmherounitbuddies_detail::LeadHeroMissionLeadsTo(id, true);
}

// ---- battle data and combat values ----

void QMHeroUnit::FlushBD() {
    using qmherounitbuddies_detail::LevelRow;
    using qmherounitbuddies_detail::AddToValue;
    using qmherounitbuddies_detail::AsInt32;
    using qmherounitbuddies_detail::TruncToInt;
    // Rebuilds everything from the separate sources in a fixed order: sum the sources, add the
    // level row, resolve the three primary stats, derive the other stats from them, resolve those,
    // then take the maximum life and the combat values. Moving a step changes the numbers. Without
    // battle data nothing is touched, the old combat values included.
    if (!battleData) return;
    BattleData& effective = *battleData;
    // Starts again from the hero's record, or from empty data, so repeated calls do not pile the
    // bonuses up.
    effective = heroAttribute ? heroAttribute->BD : BattleData();
    effective += equipBattleData;
    effective += subjectBattleData;
    effective += petBattleData;

    if (const AttFromLevel* row = LevelRow(*this)) {
        // The row's order is strength, intelligence, dexterity. The amounts go in before the pairs
        // are resolved, so that step works on them too.
        AddToValue(effective.Strenth, row->value1);
        AddToValue(effective.Intelligence, row->value2);
        AddToValue(effective.Dexterity, row->value3);
    }

    // The primary stats must be resolved before they are read below; otherwise the derived stats
    // would miss what this step adds.
    BattleData::ResolvePair(effective.Strenth);
    BattleData::ResolvePair(effective.Dexterity);
    BattleData::ResolvePair(effective.Intelligence);

    const float s = static_cast<float>(AsInt32(effective.Strenth.x));
    const float d = static_cast<float>(AsInt32(effective.Dexterity.x));
    const float i = static_cast<float>(AsInt32(effective.Intelligence.x));
    // Each derived amount is truncated on its own. Strength 100, dexterity 50 and intelligence 20
    // add 150 physical damage, 70 physical defence, 30 magic damage, 38 magic defence and 640
    // life. AttributeCombatValue repeats these formulas, so a change here has to be made there as
    // well.
    AddToValue(effective.PhysicDamage, TruncToInt(1.5f * s));
    AddToValue(effective.PhysicDefence, TruncToInt(0.4f * s + 0.6f * d));
    AddToValue(effective.MagicDamage, TruncToInt(1.5f * i));
    AddToValue(effective.MagicDefence, TruncToInt(0.6f * d + 0.4f * i));
    AddToValue(effective.MaxLife, TruncToInt(2.0f * s + 2.0f * i + 8.0f * d));

    // Runs after the derived amounts were added so that they are resolved along with the rest. It
    // relies on the BDC_ values from BDC_MaxLife to BDC_Stiff being consecutive.
    for (int c = BDC_MaxLife; c <= BDC_Stiff; ++c) BattleData::ResolvePair(*effective.Pair(c));

    // A negative life leaves the maximum at 0 rather than wrapping.
    maxLife = effective.MaxLife.x < 0 ? 0u : static_cast<uint32_t>(effective.MaxLife.x);

    // The position in this list is the index in combatValues, so the order must not change without
    // the readers of that array. The values come from the separate sources, not from the effective
    // data summed above.
    const int32_t values[kCombatValueCount] = {
        CombatValue_RoleValue(),    CombatValue_EquipValue(),          CombatValue_PetValue(),
        CombatValue_FashionValue(), CombatValue_FamousValue(),         CombatValue_PassiveSkillsValue(),
        CombatValue_GuildSkillValue(),
    };
    for (int k = 0; k < kCombatValueCount; ++k) combatValues[k] = static_cast<uint32_t>(values[k]);

    // Raised last, so subscribers already find the new maximum life and combat values. Without the
    // "Fashion" subject there is no event.
    if (FindSubject("Fashion")) fashionEvent(static_cast<FashionClassify>(fashionClassify), 0);
}

// The guild part has no shorter path of its own: effective data, maximum life and all seven values
// are recomputed.
void QMHeroUnit::UpdataGuildCombat() {
    FlushBD();
}

// A weighted sum over the flat parts x and, for six of the stats, the parts y. Strength, dexterity
// and intelligence are not read here; AttributeCombatValue rates them for the level row.
int32_t QMHeroUnit::CombatValueOf(const BattleData& data) {
    using qmherounitbuddies_detail::TruncToInt;
    using qmherounitbuddies_detail::FloatTerm;
    using qmherounitbuddies_detail::IntTerm;
    // With 1000 life, 200 physical damage and a physical damage y of 3, and the rest 0, the sum is
    // 115 + 200 + 3 × 85 = 570.
    float total = FloatTerm(data.MaxLife.x, 0.115f);
    total += IntTerm(data.MaxLife.y, 85);
    total += FloatTerm(data.PhysicDamage.x, 1.0f);
    total += IntTerm(data.PhysicDamage.y, 85);
    total += FloatTerm(data.PhysicDefence.x, 1.0f);
    total += IntTerm(data.PhysicDefence.y, 55);
    total += FloatTerm(data.MagicDamage.x, 1.0f);
    total += IntTerm(data.MagicDamage.y, 85);
    total += FloatTerm(data.MagicDefence.x, 1.0f);
    total += IntTerm(data.MagicDefence.y, 55);
    total += FloatTerm(data.Critical.x, 1.0f);
    total += IntTerm(data.Critical.y, 55);
    total += FloatTerm(data.MoveSpeed.x, 20.0f);
    total += FloatTerm(data.Stiff.x, 8.0f);
    total += FloatTerm(data.MaxMana.x, 4.0f);
    total += FloatTerm(data.OriginAnger.x, 30.0f);
    // Truncated once at the end, so the fractions of the single terms add up first.
    return TruncToInt(total);
}

// Rates primary stats by deriving the other five as FlushBD does and weighting them as
// CombatValueOf does: life by 0.115, the rest by 1. Note the parameter order, intelligence before
// dexterity.
int32_t QMHeroUnit::AttributeCombatValue(long strength, long intelligence, long dexterity) {
    using qmherounitbuddies_detail::AsInt32;
    using qmherounitbuddies_detail::TruncToInt;
    const float s = static_cast<float>(AsInt32(strength));
    const float i = static_cast<float>(AsInt32(intelligence));
    const float d = static_cast<float>(AsInt32(dexterity));
    // Each stat is truncated before it is weighted. Strength 100, intelligence 20 and dexterity 50
    // give life 640, then 150, 70, 30 and 38; with 73.6 for life the sum is 361.6 and the result
    // 361.
    const int32_t life = TruncToInt(8.0f * d + (2.0f * s + 2.0f * i));
    const int32_t pa = TruncToInt(1.5f * s);
    const int32_t pd = TruncToInt(0.4f * s + 0.6f * d);
    const int32_t ma = TruncToInt(1.5f * i);
    const int32_t md = TruncToInt(0.6f * d + 0.4f * i);
    const float inner = static_cast<float>(pa) + 0.115f * static_cast<float>(life);
    return TruncToInt(static_cast<float>(md) +
                      (static_cast<float>(ma) + (static_cast<float>(pd) + inner)));
}

int32_t QMHeroUnit::CombatValue_RoleValue() const {
    using qmherounitbuddies_detail::LevelRow;
    using qmherounitbuddies_detail::SubjectBattleData;
    // Summed in 64 bits so that two large parts cannot overflow before the clamp. A missing level
    // row or "CultureGod" subject simply adds nothing.
    long long value = 0;
    // The row as stored: its per-mille step belongs to the effective data only.
    if (const AttFromLevel* row = LevelRow(*this)) value = AttributeCombatValue(row->value1, row->value2, row->value3);
    if (const BattleData* culture = SubjectBattleData(*this, "CultureGod")) value += CombatValueOf(*culture);
    return _kdxClampToInt32(value);
}

int32_t QMHeroUnit::CombatValue_EquipValue() const {
    return CombatValueOf(equipBattleData);
}

int32_t QMHeroUnit::CombatValue_PetValue() const {
    using qmherounitbuddies_detail::AsInt32;
    // Negative stats count as none rather than wrapping to huge ones.
    const unsigned strength = static_cast<unsigned>(std::max(0, AsInt32(petBattleData.Strenth.x)));
    const unsigned dexterity = static_cast<unsigned>(std::max(0, AsInt32(petBattleData.Dexterity.x)));
    const unsigned intelligence = static_cast<unsigned>(std::max(0, AsInt32(petBattleData.Intelligence.x)));
    // carriedPet is held weakly, so lock gives null once the pet is gone and the overload receives
    // that null. The stats are passed as strength, dexterity, intelligence, unlike in
    // AttributeCombatValue.
    return CombatValue_PetValue(carriedPet.lock(), strength, dexterity, intelligence);
}

int32_t QMHeroUnit::CombatValue_FashionValue() const {
    return qmherounitbuddies_detail::SubjectCombatValue(*this, "Fashion");
}

int32_t QMHeroUnit::CombatValue_FamousValue() const {
    return qmherounitbuddies_detail::SubjectCombatValue(*this, "Famous");
}

// The value of the passive skills is taken from the battle data of the "Skill" subject and is 0
// without it.
int32_t QMHeroUnit::CombatValue_PassiveSkillsValue() const {
    return qmherounitbuddies_detail::SubjectCombatValue(*this, "Skill");
}

int32_t QMHeroUnit::CombatValue_GuildSkillValue() const {
    return qmherounitbuddies_detail::SubjectCombatValue(*this, "Guild");
}

// Computed afresh from the sources instead of from combatValues, so it does not depend on FlushBD
// having run since the last change. Seven 32-bit values cannot overflow the 64-bit total.
int32_t QMHeroUnit::CombatValue_TotalValue() const {
    long long total = CombatValue_RoleValue();
    total += CombatValue_EquipValue();
    total += CombatValue_PetValue();
    total += CombatValue_FashionValue();
    total += CombatValue_FamousValue();
    total += CombatValue_PassiveSkillsValue();
    total += CombatValue_GuildSkillValue();
    return _kdxClampToInt32(total);
}

// ---- skills ----

bool QMHeroUnit::TestCastSkill(const SkillAttribute* skill) {
    using qmherounitbuddies_detail::ShowToast;
    // No skill: nothing to cast.
    if (!skill) return true;
    // The result reads the other way round from most tests here: true means the skill is not to be
    // cast, false that it may be. Without an attribute the level counts as 0, so any skill with a
    // required level is refused.
    const uint32_t level = attribute ? static_cast<uint32_t>(attribute->Level) : 0u;
    if (skill->RequireLevel > level) {
        ShowToast(__language_translate_utf8("你的等级低于使用要求"));
        return true;
    }
    // RequireProf is a bit mask and 0 admits every profession. A mask of 5 admits the profession
    // bits 1 and 4 and refuses 2.
    const uint32_t professions = static_cast<uint32_t>(skill->RequireProf);
    if (professions != 0 && (professions & get_ProfessionBit()) == 0) {
        ShowToast(__language_translate_utf8("你的职业不符合使用要求"));
        return true;
    }
    // For a share of the mana any amount above 0 is enough; for a cost the full amount must be
    // there, so 119 mana does not pay 120. Nothing is deducted here.
    const bool short_of_mana = skill->Mana > qmherounitbuddies_detail::c_ManaShareThreshold ? mana == 0
                                                                                           : mana < skill->Mana;
    if (short_of_mana) {
        ShowToast(__language_translate_utf8("法力不足,无法使用技能"));
        return true;
    }
    return false;
}

// Looks the skill up by the record's GUID, so the record passed in need not be the same object as
// the one the subject holds.
stl::shared_ptr<QMSkillUnit> QMHeroUnit::GetSkillUnit(const SkillAttribute* skill) {
    if (!skillSubject || !skill) return stl::shared_ptr<QMSkillUnit>();
    return skillSubject->FindSkill(skill->Guid, true);
}

stl::shared_ptr<QMSkillUnit> QMHeroUnit::GetSkillUnit(unsigned skillId) {
    if (!skillSubject) return stl::shared_ptr<QMSkillUnit>();
    return skillSubject->FindSkill(skillId, true);
}

// The index is handed on unchecked; its valid range is a matter of the skill subject.
stl::shared_ptr<QMSkillUnit> QMHeroUnit::GetConfigSkill(unsigned index) {
    if (!skillSubject) return stl::shared_ptr<QMSkillUnit>();
    return skillSubject->GetConfigSkill(index);
}

}  // namespace Tessarine
