/*
 * Keeps one entry per battle of the loaded table with its count for today, saves and restores
 * those counts by record ID, and applies two server packets to the lead hero's copy. Initialize
 * has to run before a page is loaded or a count arrives, because both paths look entries up
 * through getBattleActivityUnit and never add one. The next-day packet zeroes the counts and then
 * stores a new TodayLianGongFang. Both handlers ask for a screen refresh whether or not a subject
 * was found.
 */
#include "subject/QMBattleActivitySubject.h"

#include "app/AppDelegate.h"
#include "net/NetDispatch.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmbattleactivitysubject_detail {

const char* const c_ListName = "BattleActivity";
const char* const c_EntryName = "BattleActivityUnit";

// Null when the app, the lead hero or its subject is missing. The pointer is borrowed from the
// hero, so use it at once and don't store it.
QMBattleActivitySubject* LeadSubject() {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return nullptr;
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    return hero ? hero->battleActivitySubject.get() : nullptr;
}

void RefreshScreen() {
    AppDelegate* app = sharedAppDelegate();
    if (app) AppDelegate::getSceneHooks()->refreshBattleActivityConsume(app->getMainGameLayer());
}

}  // namespace qmbattleactivitysubject_detail

namespace qbas = qmbattleactivitysubject_detail;

QMBattleActivitySubject::QMBattleActivitySubject() : entries(), TodayLianGongFang(0) {}

QMBattleActivitySubject::~QMBattleActivitySubject() {}

bool QMBattleActivitySubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    // Clearing first makes a repeated Initialize rebuild the list with counts of 0 instead of
    // appending a second set.
    entries.clear();
    const _AttributeList<BattleActivityUnit>& table =
        AttributeContent::__LoadAttributeList__<BattleActivityUnit>("db/BattleActivityUnit.xml");
    entries.reserve(table.records.size());
    for (const _AttributeList<BattleActivityUnit>::RecordRef& record : table.records) {
        if (!record) continue;
        BattleActivityEntry entry;
        entry.record = record;
        entries.push_back(entry);
    }
    return QMSubject::Initialize(ownerHero, bit, parentSubject);
}

bool QMBattleActivitySubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    using kdx_singlebyte::XmlNode;
    SerializeXmlAttCvtEx(load, node, "TodayLianGongFang", TodayLianGongFang);
    if (load) {
        XmlNode* list = node.FindFirstNode(qbas::c_ListName);
        // A page without the list still loads: the counts keep what they held, which is 0 straight
        // after Initialize.
        if (!list) return true;
        for (const REF<XmlNode>& child : list->m_Nodes) {
            if (!child || child->m_NameText.name != qbas::c_EntryName) continue;
            uint32_t id = 0;
            SerializeXmlAttCvtEx(load, *child, "nID", id);
            BattleActivityEntry* entry = getBattleActivityUnit(id);
            // A saved id that the table no longer has is dropped here, so the next save won't
            // write it again.
            if (!entry) continue;
            SerializeXmlAttCvtEx(load, *child, "nNum", entry->nNum);
        }
        return true;
    }
    XmlNode* list = node.AddNode(kdx_singlebyte::XString(qbas::c_ListName));
    if (!list) return true;
    for (BattleActivityEntry& entry : entries) {
        if (!entry.record) continue;
        XmlNode* child = list->AddNode(kdx_singlebyte::XString(qbas::c_EntryName));
        if (!child) continue;
        uint32_t id = entry.record->ID;
        SerializeXmlAttCvt(load, *child, "nID", id);
        SerializeXmlAttCvt(load, *child, "nNum", entry.nNum);
    }
    return true;
}

// TodayLianGongFang is left alone here; the handler of packet 382 sets it right after this call.
void QMBattleActivitySubject::OnNextDayUpdateSubject() {
    for (BattleActivityEntry& entry : entries) entry.nNum = 0;
}

// Linear search in table order, so with a duplicate ID the first entry wins. The pointer goes into
// the entries vector and dies when Initialize rebuilds it.
BattleActivityEntry* QMBattleActivitySubject::getBattleActivityUnit(uint32_t id) {
    for (BattleActivityEntry& entry : entries)
        if (entry.record && entry.record->ID == id) return &entry;
    return nullptr;
}

const BattleActivityEntry* QMBattleActivitySubject::getBattleActivityUnit(uint32_t id) const {
    for (const BattleActivityEntry& entry : entries)
        if (entry.record && entry.record->ID == id) return &entry;
    return nullptr;
}

// The count replaces the stored one and is not added to it: 2 followed by 3 leaves 3.
void QMBattleActivitySubject::SynBattleActivityNum(uint32_t id, uint32_t count) {
    if (!owner) return;
    if (BattleActivityEntry* entry = getBattleActivityUnit(id)) entry->nNum = count;
}

// n1 is the battle's id and n2 its new count.
void ProcessPacket_BattleActivityNum(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    if (QMBattleActivitySubject* subject = qbas::LeadSubject())
        subject->SynBattleActivityNum(static_cast<uint32_t>(packet.n1), static_cast<uint32_t>(packet.n2));
    qbas::RefreshScreen();
}

void ProcessPacket_SynchNextDayBattleActivityInfo(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMBattleActivitySubject* subject = qbas::LeadSubject()) {
        subject->OnNextDayUpdateSubject();
        subject->TodayLianGongFang = static_cast<uint32_t>(packet.n1);
    }
    qbas::RefreshScreen();
}

void RegisterBattleActivityPacketHandlers() {
    NetDispatch::SetGamePacketHandler(
        QMBattleActivitySubject::c_PacketEntryCount,
        &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_BattleActivityNum>);
    NetDispatch::SetGamePacketHandler(
        QMBattleActivitySubject::c_PacketNextDay,
        &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_SynchNextDayBattleActivityInfo>);
}

}  // namespace Tessarine
