/*
 * Keeps one entry per row of the activity table and tracks the hero's daily state in it.
 * EnterGameActivity and AddActivityNum test a request and send it as packet 329 without touching
 * the entry; ActivityStart, ActivityEnd, ActivityFinish and SynAddGoldNum are what move the state
 * afterwards. Initialize must run before a load, because SerializeXml fills entries that already
 * exist and creates none. The level queries compare the same entries with the owner's current
 * level.
 */
#include "subject/QMGameActivity.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "net/NetPacket.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/MoneyClassify.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmgameactivity_detail {

const char* const c_ChildName = "GameActivity";

void Toast(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

void SendCode(uint32_t id, int code) {
    NetPacket_IntInt packet(QMGameActivity::c_ActivityPacket);
    packet.n1 = static_cast<int>(id);
    packet.n2 = code;
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

// Widened to a signed 64-bit value, the type the callers cast the table's level to, so the
// comparisons never mix signed and unsigned numbers.
int64_t HeroLevel(const QMHeroUnit& hero) {
    return hero.get_Level();
}

// A null entry gives an empty text; a record level of 30 puts 30 in the place of %d.
kdx_singlebyte::XString LevelText(const GameActivity* entry) {
    kdx_singlebyte::XString text;
    if (entry) text.Format(__language_translate_format_utf8("%d级开放"), static_cast<int>(entry->record.nLevel));
    return text;
}

}  // namespace qmgameactivity_detail

namespace gad = qmgameactivity_detail;

QMGameActivity::QMGameActivity() {}

QMGameActivity::~QMGameActivity() {}

bool QMGameActivity::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    owner = ownerHero;
    dirtyBit = bit;
    parent = parentSubject;
    if (!owner) return false;
    // Clearing first lets a second Initialize rebuild the list instead of doubling it. The day's
    // state in the old entries is lost with it.
    activities.clear();
    const _AttributeList<CounterpartData>& table =
        AttributeContent::__LoadAttributeList__<CounterpartData>("db/CounterpartData.xml");
    activities.reserve(table.records.size());
    for (const _AttributeList<CounterpartData>::RecordRef& record : table.records) {
        if (!record) continue;
        GameActivity entry;
        // The row is copied into the entry, so the entry keeps its own record beside the state.
        // Empty slots in the table are skipped above and get no entry.
        entry.record = *record;
        activities.push_back(entry);
    }
    return true;
}

bool QMGameActivity::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    using kdx_singlebyte::XmlNode;
    if (load) {
        for (const REF<XmlNode>& child : node.m_Nodes) {
            if (!child || child->m_NameText.name != gad::c_ChildName) continue;
            uint32_t id = 0;
            SerializeXmlAttCvt(load, *child, "nActivityID", id);
            GameActivity* entry = GetGameActivity(id);
            // A saved activity whose ID is no longer in the table is dropped. Entries without a
            // saved child keep the values they had.
            if (!entry) continue;
            SerializeXmlAttCvt(load, *child, "onActivity", entry->onActivity);
            SerializeXmlAttCvt(load, *child, "nNum", entry->nNum);
            SerializeXmlAttCvt(load, *child, "nGoldAddNum", entry->nGoldAddNum);
            SerializeXmlAttCvt(load, *child, "StartActivity", entry->StartActivity);
        }
        return true;
    }
    for (GameActivity& entry : activities) {
        XmlNode* child = node.AddNode(kdx_singlebyte::XString(gad::c_ChildName));
        uint32_t id = entry.record.ID;
        SerializeXmlAttCvt(load, *child, "nActivityID", id);
        SerializeXmlAttCvt(load, *child, "onActivity", entry.onActivity);
        SerializeXmlAttCvt(load, *child, "nNum", entry.nNum);
        SerializeXmlAttCvt(load, *child, "nGoldAddNum", entry.nGoldAddNum);
        SerializeXmlAttCvt(load, *child, "StartActivity", entry.StartActivity);
    }
    return true;
}

void QMGameActivity::OnNextDayUpdateSubject() {
    ClearGameActivityData();
}

// A linear search in which the first entry with the ID wins. The pointer goes into the activities
// vector, so it must not be kept across an Initialize, which rebuilds that vector.
GameActivity* QMGameActivity::GetGameActivity(uint32_t id) {
    for (GameActivity& entry : activities)
        if (entry.record.ID == id) return &entry;
    return nullptr;
}

const GameActivity* QMGameActivity::GetGameActivity(uint32_t id) const {
    for (const GameActivity& entry : activities)
        if (entry.record.ID == id) return &entry;
    return nullptr;
}

bool QMGameActivity::EnterGameActivity(uint32_t id) {
    if (!owner) return false;
    const GameActivity* entry = GetGameActivity(id);
    // An unknown ID and an activity the hero is already inside are refused without a toast; the
    // level and limit refusals below tell the player.
    if (!entry || entry->onActivity) return false;
    if (gad::HeroLevel(*owner) < static_cast<int64_t>(entry->record.nLevel)) {
        gad::Toast("级别不够");
        return false;
    }
    // Bought entries raise the day's limit; summed wide so neither wraps.
    const uint64_t limit = entry->record.nNum;
    // A record limit of 0 means no limit. With a limit of 3 and 3 times done, entry is refused
    // when nothing was bought (3 >= 3) and passes with one bought entry (3 < 4).
    if (limit != 0 && entry->nNum >= limit + entry->nGoldAddNum) {
        gad::Toast("活动次数己满");
        return false;
    }
    gad::SendCode(id, c_CodeEnter);
    return true;
}

bool QMGameActivity::AddActivityNum(uint32_t id) {
    if (!owner) return false;
    const GameActivity* entry = GetGameActivity(id);
    if (!entry || entry->record.nAddNumFlg == 0) return false;
    // The price is passed as a change of -50. The bought count stays as it is here and goes up in
    // SynAddGoldNum.
    if (!owner->TestChgCurrency(MoneyClassify_Gold, -c_ExtraEntryGold)) {
        if (AppDelegate* app = sharedAppDelegate()) app->notifyChargeGold("%s", __language_translate_utf8("元宝不足"));
        return false;
    }
    gad::SendCode(id, c_CodeBuyEntry);
    return true;
}

void QMGameActivity::ActivityStart(uint32_t id) {
    if (GameActivity* entry = GetGameActivity(id)) entry->StartActivity = true;
}

void QMGameActivity::ActivityEnd(uint32_t id) {
    if (GameActivity* entry = GetGameActivity(id)) entry->StartActivity = false;
}

void QMGameActivity::ActivityFinish(uint32_t id) {
    GameActivity* entry = GetGameActivity(id);
    if (!entry) return;
    entry->onActivity = false;
    // An activity without a daily limit is not counted at all, so its nNum stays where it was.
    if (entry->record.nNum != 0 && entry->nNum < entry->record.nNum) ++entry->nNum;
}

void QMGameActivity::SynAddGoldNum(uint32_t id) {
    if (GameActivity* entry = GetGameActivity(id)) ++entry->nGoldAddNum;
}

// Resets the day's state and keeps the records, so the list needs no new Initialize when the day
// turns.
void QMGameActivity::ClearGameActivityData() {
    for (GameActivity& entry : activities) {
        entry.onActivity = false;
        entry.StartActivity = false;
        entry.nNum = 0;
        entry.nGoldAddNum = 0;
    }
}

// Every entry of the type must be within the hero's level. At level 25, a type with entries for
// levels 20 and 30 answers false because of the second; a type with no entry answers true.
bool QMGameActivity::IsStartActivity(uint32_t type) const {
    if (!owner) return false;
    for (const GameActivity& entry : activities)
        if (entry.record.type == type && static_cast<int64_t>(entry.record.nLevel) > gad::HeroLevel(*owner))
            return false;
    return true;
}

// The same rule by record name: a name that matches no entry also answers true.
bool QMGameActivity::IsStartActivity(const kdx_singlebyte::XString& name) const {
    if (!owner) return false;
    for (const GameActivity& entry : activities)
        if (entry.record.Name == name && static_cast<int64_t>(entry.record.nLevel) > gad::HeroLevel(*owner))
            return false;
    return true;
}

// The first entry of the type in table order supplies the level, even when later entries of that
// type ask for another one.
kdx_singlebyte::XString QMGameActivity::GetActivityDesc(uint32_t type) const {
    for (const GameActivity& entry : activities)
        if (entry.record.type == type) return gad::LevelText(&entry);
    return kdx_singlebyte::XString();
}

kdx_singlebyte::XString QMGameActivity::GetActivityDesc(const kdx_singlebyte::XString& name) const {
    for (const GameActivity& entry : activities)
        if (entry.record.Name == name) return gad::LevelText(&entry);
    return kdx_singlebyte::XString();
}

// Looks for one activity within the hero's level, counting just records with nActivityType 0 and a
// type other than 4. When none qualifies, the hero's IsAwardLevel gives the answer.
bool QMGameActivity::IsStartOneActivity() const {
    if (!owner) return false;
    for (const GameActivity& entry : activities)
        if (static_cast<int64_t>(entry.record.nLevel) <= gad::HeroLevel(*owner) && entry.record.nActivityType == 0 &&
            entry.record.type != 4)
            return true;
    return owner->IsAwardLevel();
}

}  // namespace Tessarine
