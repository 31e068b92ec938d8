/*
 * Holds the hero's notices and what happens when one is opened. The Apply functions turn packets
 * into entries and hand them through the hero to the list, which fires tipEvent on each change.
 * _RegisterAllExecutor must run before notices arrive, because AddTipinfo stores the executor it
 * finds in the entry and does not look again. Opening a notice only reports it to the server; the
 * entry stays listed until the server's removal comes in through ApplyTipinfoDel.
 */
#include "unit/QMTipinfo.h"

#include <cstdlib>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "net/NetPacket.h"
#include "net/packets/ChatPackets.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmtipinfo_detail {

// The list became empty (client to server).
const unsigned short c_TipinfoEmptyPacket = 135;
// The player looked at a notice (client to server).
const unsigned short c_TipinfoExecutePacket = 136;

// Where a lost item was found, by the number a "LossItem" title holds.
struct LossItemTitle {
    int place;
    const char* title;
};
// Numbers that are not listed here, such as 3, get the default title below.
const LossItemTitle c_LossItemTitles[] = {
    {1, "遗失物品-首杀奖励"},
    {2, "遗失物品-大转盘"},
    {4, "遗失物品-宝箱关卡奖励"},
};
const char* const c_LossItemDefaultTitle = "遗失物品";
const char* const c_ShootSunAwardTitle = "大转盘排行榜奖励";

// The executors act on the lead hero whatever hero they are handed.
struct LeadHeroAccess {
    static stl::shared_ptr<QMHeroUnit> Get() {
        AppDelegate* app = sharedAppDelegate();
        return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    }
};

// The main game layer the dialogs open on; null without one.
CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// Tells the server the player looked at the notice.
void Acknowledge(QMTipinfoEntry* entry) {
    // ExecuteTipinfo looks the id up in the lead hero's list first, so nothing is sent for a
    // notice that has been removed in the meantime.
    stl::shared_ptr<QMHeroUnit> lead = LeadHeroAccess::Get();
    if (lead) lead->ExecuteTipinfo(entry->id);
}

void ShowMessage(const char* text, const char* title) {
    PlayerNotices::Message(text, title);
}

}  // namespace qmtipinfo_detail

// ---- the executor registry ----

QMTipinfo::ExecutorMap& QMTipinfo::_GetTipinfoExecutorFactory() {
    // A static inside the function is built on first use, so the registry exists whenever the
    // first caller asks for it.
    static ExecutorMap s_tipinfoExecutors;
    return s_tipinfoExecutors;
}

void QMTipinfo::_RegisterAllExecutor() {
    struct Registration {
        const char* kind;
        bool (*executor)(QMHeroUnit*, QMTipinfoEntry*, const kdx_singlebyte::XString&);
    };
    // Kinds are matched by their exact text, and a leading underscore is part of the name. Several
    // reward kinds share one executor, so a change to TipExecutor_SystemAward reaches all of them.
    static const Registration s_tipinfoRegistrations[] = {
        {"_ForgeEquip", &TipExecutor_ShowForgeEquipment},
        {"_EquipGem", &TipExecutor_ShowGemEquipment},
        {"_GhostFireEnd", &TipExecutor_GhostFireEnd},
        {"_PlantRipe", &TipExecutor_PlantRipe},
        {"_CleanPet", &TipExecutor_GoldEgg},
        {"RedeemCode", &TipExecutor_RedeemCode},
        {"SystemAward", &TipExecutor_SystemAward},
        {"AthleticsAward", &TipExecutor_SystemAward},
        {"SystemGift", &TipExecutor_SystemAward},
        {"LossItem", &TipExecutor_SystemAward},
        {"GlobalBossAward", &TipExecutor_SystemAward},
        {"KillBoss", &TipExecutor_SystemAward},
        {"ShootSunAward", &TipExecutor_ShootSunTopAward},
        {"TimePrisionAward", &TipExecutor_SystemAward},
    };
    ExecutorMap& registry = _GetTipinfoExecutorFactory();
    // Assignment through the index replaces an earlier entry, so running the registration twice
    // does no harm.
    for (const Registration& r : s_tipinfoRegistrations) registry[kdx_singlebyte::XString(r.kind)] = r.executor;
}

TipinfoExecutor QMTipinfo::_FindExecutor(const kdx_singlebyte::XString& kind) {
    const ExecutorMap& registry = _GetTipinfoExecutorFactory();
    ExecutorMap::const_iterator it = registry.find(kind);
    // find is used instead of the index operator, which would add an empty executor for each
    // unknown kind.
    if (it == registry.end()) return TipinfoExecutor();
    return it->second;
}

kdx_singlebyte::XString QMTipinfo::GetTipinfoTitle(const stl::shared_ptr<QMTipinfoEntry>& entry) {
    namespace d = qmtipinfo_detail;
    if (!entry) return kdx_singlebyte::XString();
    if (entry->kind != "LossItem") return entry->title;
    // Read like atoi, but a number beyond int is just not a known place.
    const long place = std::strtol(entry->title.c_str(), nullptr, 10);
    const char* title = d::c_LossItemDefaultTitle;
    for (const d::LossItemTitle& t : d::c_LossItemTitles)
        if (t.place == place) title = t.title;
    return kdx_singlebyte::XString(__language_translate_utf8(title));
}

// ---- the list ----

void QMTipinfo::AddTipinfo(const stl::shared_ptr<QMTipinfoEntry>& entry) {
    if (!entry) return;
    // For a "LossItem" this overwrites the place number with its wording, so an entry should pass
    // through here only once. The list keeps the caller's object itself, not a copy.
    entry->title = GetTipinfoTitle(entry);
    entry->executor = _FindExecutor(entry->kind);
    entries[entry->id] = entry;
    // Fired last, so that a listener looking the id up finds the notice complete with title and
    // executor.
    tipEvent(TipInfoEvent_Add, entry->id, entry->kind);
}

bool QMTipinfo::ChangeTipinfoData(const stl::shared_ptr<QMTipinfoEntry>& entry) {
    if (!entry) return false;
    // A false result tells the caller that the id is not listed; UpdateTipinfo relies on it to add
    // the notice instead.
    EntryMap::iterator it = entries.find(entry->id);
    if (it == entries.end()) return false;
    // The id's own title, kind and executor stay.
    it->second->text = entry->text;
    it->second->param = entry->param;
    tipEvent(TipInfoEvent_Change, entry->id, entry->kind);
    return true;
}

stl::shared_ptr<QMTipinfoEntry> QMTipinfo::DelTipinfo(long long id) {
    stl::shared_ptr<QMTipinfoEntry> removed;
    EntryMap::iterator it = entries.find(id);
    if (it != entries.end()) {
        // The entry is held before the erase, which ends the iterator; its kind is still needed
        // for the event and the entry itself for the return value.
        removed = it->second;
        entries.erase(it);
    }
    // The test is for an empty list, not for a removal, so deleting an unlisted id from an empty
    // list also sends the packet. The packet goes out before the listeners run.
    if (entries.empty()) {
        NetPacket_Null empty(qmtipinfo_detail::c_TipinfoEmptyPacket);
        if (AppDelegate* app = sharedAppDelegate()) app->netSend(empty);
    }
    tipEvent(TipInfoEvent_Del, id, removed ? removed->kind : kdx_singlebyte::XString());
    return removed;
}

stl::shared_ptr<QMTipinfoEntry> QMTipinfo::FindTipinfo(long long id) const {
    EntryMap::const_iterator it = entries.find(id);
    if (it == entries.end()) return stl::shared_ptr<QMTipinfoEntry>();
    return it->second;
}

long long QMTipinfo::FindTipinfo(const char* kind) const {
    if (!kind) return 0;
    // The map is ordered by id, so the first match has the smallest one. As 0 means none, a notice
    // with id 0 could not be told apart from no match. Entries are read without a null test
    // because AddTipinfo lets no empty pointer in.
    for (const EntryMap::value_type& e : entries)
        if (std::strcmp(e.second->kind.c_str(), kind) == 0) return e.first;
    return 0;
}

// ---- the hero's notice operations ----

bool QMHeroUnit::ExecuteTipinfo(long long id) {
    // Unlisted ids are refused here, before anything is sent. The list itself is not changed.
    if (!notices || !notices->FindTipinfo(id)) return false;
    // The server answers by removing the notice (packet 136 back).
    NetPacket_Int64 packet(qmtipinfo_detail::c_TipinfoExecutePacket);
    packet.n1 = id;
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
    return true;
}

// The second argument is ignored, so the packet's flag has no effect on how the notice is added.
void QMHeroUnit::AddTipinfo(const stl::shared_ptr<QMTipinfoEntry>& entry, bool) {
    if (!entry || !notices) return;
    notices->AddTipinfo(entry);
}

void QMHeroUnit::UpdateTipinfo(const stl::shared_ptr<QMTipinfoEntry>& entry) {
    if (!entry || !notices) return;
    // Changing comes first so that a listed notice keeps its title and executor; only an unknown
    // id goes through the full add.
    if (!notices->ChangeTipinfoData(entry)) notices->AddTipinfo(entry);
}

// ---- the packets ----

void ApplyTipinfoAdd(QMHeroUnit* hero, const NetPacket_Tipinfo& packet) {
    if (!hero || !hero->notices) return;
    stl::shared_ptr<QMTipinfoEntry> entry = stl::shared_ptr<QMTipinfoEntry>::make();
    // The list's key is a signed 64-bit number, the same type that the removal packet's n1 is
    // looked up with.
    entry->id = static_cast<long long>(packet.tipId);
    entry->kind = packet.kind;
    entry->title = packet.data1;
    entry->text = packet.data2;
    entry->param = packet.data3;
    hero->AddTipinfo(entry, packet.flag != 0);
}

void ApplyTipinfoDel(QMHeroUnit* hero, const NetPacket_Int64& packet) {
    if (!hero || !hero->notices) return;
    hero->notices->DelTipinfo(packet.n1);
}

void ApplyTipinfoMailList(QMHeroUnit* hero, const NetPacket_MailList& packet) {
    if (!hero || !hero->notices) return;
    for (const MailListUnit& mail : packet.entries) {
        stl::shared_ptr<QMTipinfoEntry> entry = stl::shared_ptr<QMTipinfoEntry>::make();
        entry->id = mail.id;
        entry->kind = mail.kind;
        entry->title = mail.data;
        // Goes through the update instead of the add, so a mail already listed fires a change
        // event and not a second add.
        hero->UpdateTipinfo(entry);
    }
    if (!packet.refresh) return;
    // The redraw waits until the whole packet is applied, so the mail box shows the final list and
    // is redrawn once, not for each mail.
    if (CMainGameLayer* layer = qmtipinfo_detail::MainLayer()) AppDelegate::getSceneHooks()->updateMailBoxLists(layer);
}

// ---- the executors ----

bool TipExecutor_ShowForgeEquipment(QMHeroUnit*, QMTipinfoEntry* entry, const kdx_singlebyte::XString&) {
    if (!entry) return false;
    // Acknowledged before the layer is looked up: the server hears of it even when there is no
    // game layer to open the dialog on. The result is true in that case too.
    qmtipinfo_detail::Acknowledge(entry);
    if (CMainGameLayer* layer = qmtipinfo_detail::MainLayer())
        AppDelegate::getSceneHooks()->openEquipForgeDialg(layer, 0);
    return true;
}

bool TipExecutor_ShowGemEquipment(QMHeroUnit*, QMTipinfoEntry* entry, const kdx_singlebyte::XString&) {
    if (!entry) return false;
    qmtipinfo_detail::Acknowledge(entry);
    if (CMainGameLayer* layer = qmtipinfo_detail::MainLayer())
        AppDelegate::getSceneHooks()->openEquipGemDialg(layer, 0);
    return true;
}

bool TipExecutor_GhostFireEnd(QMHeroUnit*, QMTipinfoEntry* entry, const kdx_singlebyte::XString&) {
    if (!entry) return false;
    // The entry is only read for its id. The list is left alone, so the reminder remains until the
    // server removes it.
    qmtipinfo_detail::Acknowledge(entry);
    if (CMainGameLayer* layer = qmtipinfo_detail::MainLayer())
        AppDelegate::getSceneHooks()->openHomeDialog(layer);
    return true;
}

bool TipExecutor_PlantRipe(QMHeroUnit*, QMTipinfoEntry* entry, const kdx_singlebyte::XString&) {
    if (!entry) return false;
    qmtipinfo_detail::Acknowledge(entry);
    if (CMainGameLayer* layer = qmtipinfo_detail::MainLayer())
        AppDelegate::getSceneHooks()->openHomeDialog(layer);
    return true;
}

bool TipExecutor_GoldEgg(QMHeroUnit*, QMTipinfoEntry* entry, const kdx_singlebyte::XString&) {
    if (!entry) return false;
    // Only the home farm opens; the farm screen acknowledges the notice itself.
    if (CMainGameLayer* layer = qmtipinfo_detail::MainLayer())
        AppDelegate::getSceneHooks()->openHomeDialog(layer);
    return true;
}

bool TipExecutor_RedeemCode(QMHeroUnit*, QMTipinfoEntry* entry, const kdx_singlebyte::XString&) {
    if (!entry) return false;
    qmtipinfo_detail::Acknowledge(entry);
    // Needs no game layer, unlike the executors that open a dialog.
    qmtipinfo_detail::ShowMessage(entry->text.c_str(), entry->title.c_str());
    return true;
}

bool TipExecutor_SystemAward(QMHeroUnit*, QMTipinfoEntry* entry, const kdx_singlebyte::XString&) {
    if (!entry) return false;
    qmtipinfo_detail::Acknowledge(entry);
    // The title was already computed when the notice was added, so a "LossItem" shows the wording
    // for its place and not the number.
    qmtipinfo_detail::ShowMessage(entry->text.c_str(), entry->title.c_str());
    return true;
}

bool TipExecutor_ShootSunTopAward(QMHeroUnit*, QMTipinfoEntry* entry, const kdx_singlebyte::XString&) {
    if (!entry) return false;
    qmtipinfo_detail::Acknowledge(entry);
    // The entry's own title is not used; the fixed ranking title is translated at the moment the
    // box is shown.
    qmtipinfo_detail::ShowMessage(entry->text.c_str(),
                                  __language_translate_utf8(qmtipinfo_detail::c_ShootSunAwardTitle));
    return true;
}

}  // namespace Tessarine
