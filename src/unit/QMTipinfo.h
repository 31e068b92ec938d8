#pragma once
// The hero's notices: the server's list of rewards waiting in the mail box,
// lost items, gifts, redeem-code results and reminders that point at a
// function ("_" kinds, one per main-menu button). Each notice carries the
// executor registered for its kind when it was added; the screens run it to
// acknowledge the notice and open what it points at. Every change fires the
// list's event, on which the main game layer lights its buttons.

#include <map>

#include "base/Delegate.h"
#include "base/XString.h"
#include "base/shared_ptr.h"

namespace Tessarine {

class QMHeroUnit;
class QMTipinfoEntry;
class NetPacket_Tipinfo;
class NetPacket_Int64;
class NetPacket_MailList;

// What happened to a notice.
enum TipInfoEvent : int {
    TipInfoEvent_Add = 0,
    TipInfoEvent_Del = 1,
    TipInfoEvent_Change = 2,
    // Look at every notice again (the main game layer's own request).
    TipInfoEvent_Refresh = 3,
};

// (hero, notice, text) -> done. Executors act on the application's lead hero.
typedef KDX::Delegate<bool(QMHeroUnit*, QMTipinfoEntry*, const kdx_singlebyte::XString&)> TipinfoExecutor;

class QMTipinfoEntry {
public:
    QMTipinfoEntry() : id(0) {}

    long long id;                    // chosen by the server; key of the list
    kdx_singlebyte::XString kind;    // selects the executor; "_..." is a main-button reminder
    kdx_singlebyte::XString title;   // replaced by the computed title when added
    kdx_singlebyte::XString text;
    kdx_singlebyte::XString param;   // reward notices: the award list the mail box reads
    TipinfoExecutor executor;        // empty when the kind has none registered
};

class QMTipinfo {
public:
    typedef std::map<long long, stl::shared_ptr<QMTipinfoEntry>> EntryMap;
    typedef std::map<kdx_singlebyte::XString, TipinfoExecutor> ExecutorMap;
    typedef KDX::MultDelegate<void(TipInfoEvent, long long, kdx_singlebyte::XString)> TipEvent;

    QMTipinfo() {}
    virtual ~QMTipinfo() {}

    // The process-wide registry of executors by kind name, empty until
    // _RegisterAllExecutor fills it at start-up.
    static ExecutorMap& _GetTipinfoExecutorFactory();
    // Registers every executor of the game; a name registered again gets the
    // new executor.
    static void _RegisterAllExecutor();
    // The executor registered for kind, or an empty one.
    static TipinfoExecutor _FindExecutor(const kdx_singlebyte::XString& kind);
    // "LossItem" notices carry a number in their title that names where the
    // item was lost; every other kind keeps its title.
    static kdx_singlebyte::XString GetTipinfoTitle(const stl::shared_ptr<QMTipinfoEntry>& entry);

    // Sets the entry's title and executor, stores it under its id (replacing
    // a notice with that id) and fires (0, id, kind). An empty entry is ignored.
    void AddTipinfo(const stl::shared_ptr<QMTipinfoEntry>& entry);
    // The listed notice of the entry's id takes its text and param and fires
    // (2, id, the entry's kind); false for an empty entry or an unlisted id.
    bool ChangeTipinfoData(const stl::shared_ptr<QMTipinfoEntry>& entry);
    // Removes the notice and returns it (empty when it was not listed). Once
    // the list is empty the server hears so (packet 135); fires (1, id, the
    // removed kind or an empty text) in every case.
    stl::shared_ptr<QMTipinfoEntry> DelTipinfo(long long id);
    // The notice of that id, or empty.
    stl::shared_ptr<QMTipinfoEntry> FindTipinfo(long long id) const;
    // The smallest id whose kind is exactly kind; 0 when none (or kind is null).
    long long FindTipinfo(const char* kind) const;

    EntryMap entries;
    TipEvent tipEvent;

private:
    QMTipinfo(const QMTipinfo&) = delete;
    QMTipinfo& operator=(const QMTipinfo&) = delete;
};

// The notice packets as their handlers apply them to the lead hero; each does
// nothing without a hero or without its notice list.
// 135: one notice added (id, then kind, title, text, param).
void ApplyTipinfoAdd(QMHeroUnit* hero, const NetPacket_Tipinfo& packet);
// 136: the server removed a notice.
void ApplyTipinfoDel(QMHeroUnit* hero, const NetPacket_Int64& packet);
// 137: the mail box's notices (id, kind, title each), changed or added; with
// the refresh flag the main game layer's mail box redraws its lists.
void ApplyTipinfoMailList(QMHeroUnit* hero, const NetPacket_MailList& packet);

// The executors _RegisterAllExecutor registers. Each ignores its hero and
// text, works on the application's lead hero and gives true (false only for a
// null notice).
// "_ForgeEquip": acknowledge, then the equipment forge dialog.
bool TipExecutor_ShowForgeEquipment(QMHeroUnit* hero, QMTipinfoEntry* entry, const kdx_singlebyte::XString& text);
// "_EquipGem": acknowledge, then the gem dialog.
bool TipExecutor_ShowGemEquipment(QMHeroUnit* hero, QMTipinfoEntry* entry, const kdx_singlebyte::XString& text);
// "_GhostFireEnd": acknowledge, then the home farm.
bool TipExecutor_GhostFireEnd(QMHeroUnit* hero, QMTipinfoEntry* entry, const kdx_singlebyte::XString& text);
// "_PlantRipe": acknowledge, then the home farm.
bool TipExecutor_PlantRipe(QMHeroUnit* hero, QMTipinfoEntry* entry, const kdx_singlebyte::XString& text);
// "_CleanPet": the home farm, without acknowledging.
bool TipExecutor_GoldEgg(QMHeroUnit* hero, QMTipinfoEntry* entry, const kdx_singlebyte::XString& text);
// "RedeemCode": acknowledge, then a message box with the notice's text and title.
bool TipExecutor_RedeemCode(QMHeroUnit* hero, QMTipinfoEntry* entry, const kdx_singlebyte::XString& text);
// Rewards and gifts: acknowledge, then a message box with the notice's text and title.
bool TipExecutor_SystemAward(QMHeroUnit* hero, QMTipinfoEntry* entry, const kdx_singlebyte::XString& text);
// "ShootSunAward": acknowledge, then a message box with the notice's text
// under the ranking-reward title.
bool TipExecutor_ShootSunTopAward(QMHeroUnit* hero, QMTipinfoEntry* entry, const kdx_singlebyte::XString& text);

}  // namespace Tessarine
