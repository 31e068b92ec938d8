/*
 * Keeps a counted progress per achievement type and a queue of the steps that progress has just
 * reached. A new count goes through UpdateProgress, which compares the old and new numbers with
 * the steps of the type's table record, queues copies of those passed and then stores the count.
 * GetNewAchievement drains that queue from the front, one step a call. SerializeXml carries the
 * progress map but not the queue, so steps still waiting are not part of the page. Most lookups by
 * type need exactly one record of that type in the table and otherwise give an empty result.
 */
#include "subject/QMAchievementSubject.h"

#include <climits>
#include <cstdio>

#include "app/Language.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/PopulaceAttribute.h"

namespace Tessarine {

namespace qmachievementsubject_detail {

// The buffer must hold the longest key: "APC_", an index of up to 10 digits and
// "_APData_nSpecialValue" make 35 characters, 36 with the terminator. Check this sum again before
// adding a longer key, because snprintf would cut it and two names could then collide.
kdx_singlebyte::XString Key(const char* format, unsigned index) {
    char buf[48];
    std::snprintf(buf, sizeof(buf), format, index);
    return kdx_singlebyte::XString(buf);
}

const _AttributeList<AchievementAttribute>& Achievements() {
    return AttributeContent::__LoadAttributeList__<AchievementAttribute>("db/AchievementAttribute.xml");
}

// The one record of that type; null when none or several have it.
const AchievementAttribute* UniqueRecordOf(int type) {
    const AchievementAttribute* found = nullptr;
    for (const _AttributeList<AchievementAttribute>::RecordRef& record : Achievements().records) {
        if (!record || static_cast<int>(record->type) != type) continue;
        // A second match ends the search with null, so no caller depends on the order of the
        // table. The pointer returned on success refers to the record held by the table and is not
        // owned by the caller.
        if (found) return nullptr;
        found = record.get();
    }
    return found;
}

// Takes a 64-bit value so that callers can do their arithmetic wide first and narrow it only here.
int ClampToInt(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace qmachievementsubject_detail

namespace acd = qmachievementsubject_detail;

QMAchievementSubject::QMAchievementSubject() {}

QMAchievementSubject::~QMAchievementSubject() {}

bool QMAchievementSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    return true;
}

void QMAchievementSubject::PrepareSerializeXml(signed char, signed char) {}

void QMAchievementSubject::FinishSerializeXml(signed char, signed char) {}

bool QMAchievementSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    using acd::Key;
    if (load) {
        uint32_t count = 0;
        SerializeXmlAttCvt(load, node, "AchievementProgressCount", count);
        // The entries present bound a damaged count: reading stops at the
        // first index without its key.
        for (uint32_t i = 0; i < count; ++i) {
            const kdx_singlebyte::XString keyName = Key("APC_%u_APID", i);
            if (!node.FindAttrib(keyName.c_str())) break;
            int32_t key = 0;
            SerializeXmlAttCvt(load, node, keyName.c_str(), key);
            // The map is not cleared before loading, so a page merges into what is already held.
            // With two entries of the same key in one page the first one wins.
            if (progress.count(key)) continue;
            AchievementProgress entry;
            int32_t type = -1;
            if (node.FindAttrib(Key("APC_%u_APData_Type", i).c_str()))
                SerializeXmlAttCvt(load, node, Key("APC_%u_APData_Type", i).c_str(), type);
            // Type keeps its default of 0 when the attribute is absent or holds -1.
            if (type != -1) entry.Type = type;
            SerializeXmlAttCvt(load, node, Key("APC_%u_APData_nParameter", i).c_str(), entry.nParameter);
            SerializeXmlAttCvt(load, node, Key("APC_%u_APData_bParameter", i).c_str(), entry.bParameter);
            SerializeXmlAttCvt(load, node, Key("APC_%u_APData_strParameter", i).c_str(), entry.strParameter);
            // The claimed flags have no attribute of their own and are parsed from the text. A
            // text of "5", for example, gives bits 0 and 2, so steps 0 and 2 count as claimed.
            entry.giftFlags = PropertyGridEditor::StringToUInt64(entry.strParameter.c_str());
            SerializeXmlAttCvt(load, node, Key("APC_%u_APData_nSpecialValue", i).c_str(), entry.nSpecialValue);
            progress.insert(ProgressMap::value_type(key, entry));
        }
        return true;
    }
    uint32_t count = static_cast<uint32_t>(progress.size());
    SerializeXmlAttCvt(load, node, "AchievementProgressCount", count);
    uint32_t i = 0;
    // The number in the attribute names is only the position in the map, which runs in ascending
    // key order. Types 3 and 7 are written as APC_0 and APC_1, with 3 and 7 in their APID. The
    // positions must stay without gaps, since reading stops at the first missing one.
    for (ProgressMap::value_type& pair : progress) {
        AchievementProgress& entry = pair.second;
        int32_t key = pair.first;
        SerializeXmlAttCvt(load, node, Key("APC_%u_APID", i).c_str(), key);
        SerializeXmlAttCvt(load, node, Key("APC_%u_APData_Type", i).c_str(), entry.Type);
        SerializeXmlAttCvt(load, node, Key("APC_%u_APData_nParameter", i).c_str(), entry.nParameter);
        SerializeXmlAttCvt(load, node, Key("APC_%u_APData_bParameter", i).c_str(), entry.bParameter);
        // The text doubles as the claimed flags on reading: without a text
        // the flags are written in its place so they survive the round trip.
        kdx_singlebyte::XString text = entry.strParameter;
        // The number goes into a local copy, so saving leaves the entry's own text as it was.
        if (text.IsEmpty() && entry.giftFlags != 0)
            text.Format("%llu", static_cast<unsigned long long>(entry.giftFlags));
        SerializeXmlAttCvt(load, node, Key("APC_%u_APData_strParameter", i).c_str(), text);
        SerializeXmlAttCvt(load, node, Key("APC_%u_APData_nSpecialValue", i).c_str(), entry.nSpecialValue);
        ++i;
    }
    return true;
}

void QMAchievementSubject::UpdateProgress(int type, int value, int, const kdx_singlebyte::XString&) {
    UpdateProgressIntegerParameters(type, value);
}

// Queues the steps in the range above the old count up to and including the new one. With steps at
// 10, 50 and 100, going from 10 to 60 queues only 50. A lower value queues nothing but is still
// stored, so climbing past the same step again queues it again. A type without a unique record is
// ignored and gets no entry.
void QMAchievementSubject::UpdateProgressIntegerParameters(int type, int value) {
    const AchievementAttribute* record = acd::UniqueRecordOf(type);
    if (!record) return;
    ProgressMap::iterator found = progress.find(type);
    if (found == progress.end()) {
        // The first report of a type has no old count to compare with, so each step up to the
        // value is queued: 60 queues both 10 and 50. Steps are copied, which keeps the queue
        // independent of the table.
        for (const REF<Achievement_SubAttribute>& step : record->Steps)
            if (step && step->Num <= value) reachedSteps.push_back(*step);
        AchievementProgress entry;
        entry.Type = type;
        entry.nParameter = value;
        progress.insert(ProgressMap::value_type(type, entry));
        return;
    }
    const int old = found->second.nParameter;
    for (const REF<Achievement_SubAttribute>& step : record->Steps) {
        if (!step || step->Num <= old) continue;
        if (step->Num <= value) reachedSteps.push_back(*step);
    }
    // Stored only after the loop, which needs the previous count as its lower bound.
    found->second.nParameter = value;
}

// Unlike the other lookups this one accepts several records of a type. If two share an ID, insert
// keeps the first.
std::map<uint32_t, AchievementAttribute> QMAchievementSubject::GetAchievementDataByType(int type) const {
    std::map<uint32_t, AchievementAttribute> result;
    for (const _AttributeList<AchievementAttribute>::RecordRef& record : acd::Achievements().records)
        if (record && static_cast<int>(record->type) == type) result.insert(std::make_pair(record->ID, *record));
    return result;
}

AchievementAttribute QMAchievementSubject::GetAchievementData(int type) const {
    const AchievementAttribute* record = acd::UniqueRecordOf(type);
    return record ? AchievementAttribute(*record) : AchievementAttribute();
}

Achievement_SubAttribute QMAchievementSubject::GetAchievementSubAttributeByID(int type, int index) const {
    if (type < Achievement_Type_First || type > Achievement_Type_Last || index < 0) return Achievement_SubAttribute();
    const AchievementAttribute* record = acd::UniqueRecordOf(type);
    if (!record || static_cast<size_t>(index) >= record->Steps.size() || !record->Steps[index])
        return Achievement_SubAttribute();
    return *record->Steps[index];
}

// The arena kind uses only value, and the two monster kinds use only type and index. Any other
// kind, or a monster that the table doesn't hold, gives an empty title.
kdx_singlebyte::XString QMAchievementSubject::GetAchievementSubTitle(int kind, int type, int index, int value) const {
    kdx_singlebyte::XString title;
    if (kind == c_TitleArenaRank) {
        // The shown rank is 500 minus value, so 499 reads as rank 1. The subtraction is done in 64
        // bits because a very negative value would overflow an int.
        title.Format(__language_translate_format_utf8("获得竞技场排名第%d名"),
                     acd::ClampToInt(500 - static_cast<int64_t>(value)));
        return title;
    }
    if (kind != c_TitleEliteMonster && kind != c_TitleNormalMonster) return title;
    const Achievement_SubAttribute step = GetAchievementSubAttributeByID(type, index);
    const PopulaceAttribute* monster =
        AttributeContent::__LoadAttributeList__<PopulaceAttribute>("db/PopulaceAttribute.xml")
            .FindAttributeByGuid(step.Monster);
    if (!monster) return title;
    title.Format(__language_translate_format_utf8(kind == c_TitleEliteMonster ? "打败怪物: %s(精英)"
                                                                                 : "打败怪物: %s(普通)"),
                 monster->Name.c_str());
    return title;
}

// A type without an entry gives a default one, which looks the same as a progress of zero.
AchievementProgress QMAchievementSubject::GetAchievementProgress(int type) const {
    ProgressMap::const_iterator found = progress.find(type);
    return found == progress.end() ? AchievementProgress() : found->second;
}

QMAchievementSubject::ProgressMap QMAchievementSubject::GetProgressData() const {
    return progress;
}

// Replaces the whole map without comparing counts, so no step is queued by it.
void QMAchievementSubject::SetProgressData(const ProgressMap& data) {
    progress = data;
}

// Overwrites the full mask instead of adding bits. A type that has no entry yet is left without
// one.
void QMAchievementSubject::UpdateAchievementGiftFlag(int type, uint64_t flags) {
    ProgressMap::iterator found = progress.find(type);
    if (found != progress.end()) found->second.giftFlags = flags;
}

size_t QMAchievementSubject::GetNewAchievementCount() const {
    return reachedSteps.size();
}

Achievement_SubAttribute QMAchievementSubject::GetNewAchievement() {
    if (reachedSteps.empty()) return Achievement_SubAttribute();
    // Copied before the erase, which shifts the later steps down over this element.
    Achievement_SubAttribute oldest = reachedSteps.front();
    reachedSteps.erase(reachedSteps.begin());
    return oldest;
}

}  // namespace Tessarine
