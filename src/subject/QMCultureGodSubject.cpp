/*
 * Lets the hero train attributes in two steps, a roll and its acceptance, both decided by the
 * server. RandAttri checks pills and money and sends the mode; packet 326 brings the rolled
 * changes, which wait in pending. SureCulture sends the acceptance, and packet 327 leads to
 * CultureOk, which adds the changes to battleData and marks the hero for a new sum. Packet 328
 * sets today's training count, which picks the price rows for the next roll. The prices worked out
 * here decide whether a request is sent; nothing is deducted.
 */
#include "subject/QMCultureGodSubject.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "cocos2d/CCCommon.h"
#include "net/NetDispatch.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/CsvTables.h"
#include "tables/GlobalTables.h"
#include "tables/MoneyClassify.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmculturegodsubject_detail {

const unsigned short c_PacketExpSyn = 325;
const unsigned short c_PacketAttri = 326;
const unsigned short c_PacketSure = 327;
const unsigned short c_PacketSyn = 328;

// A stat kind's battle data position and its page key; mana (kind 1) has a
// key but no position: a roll of it is shown, never added.
struct StatSlot {
    uint32_t kind;
    // Index handed to battleData.Pair. The lookups below return 0 for no position, so no slot may
    // use 0.
    int classify;
    const char* key;
};
const StatSlot c_Slots[] = {
    {QMCultureGodSubject::Kind_MaxLife, 1, "nMaxLife"},
    {QMCultureGodSubject::Kind_MaxMana, 2, "nMaxMana"},
    {QMCultureGodSubject::Kind_PhysicDamage, 4, "nPhysicDamage"},
    {QMCultureGodSubject::Kind_PhysicDefence, 5, "nPhysicDefence"},
    {QMCultureGodSubject::Kind_MagicDamage, 6, "nMagicDamage"},
    {QMCultureGodSubject::Kind_MagicDefence, 7, "nMagicDefence"},
};

// The position a confirmed roll of kind adds to (0: none).
int ConfirmedClassifyOf(uint32_t kind) {
    // Mana has a position in c_Slots, so it must be turned away before the search; otherwise
    // CultureOk would add its rolls to battleData. ShownClassifyOf has no such exception.
    if (kind == QMCultureGodSubject::Kind_MaxMana) return 0;
    for (const StatSlot& s : c_Slots)
        if (s.kind == kind) return s.classify;
    return 0;
}

// The position a kind's confirmed bonus is read from (0: none).
int ShownClassifyOf(uint32_t kind) {
    for (const StatSlot& s : c_Slots)
        if (s.kind == kind) return s.classify;
    return 0;
}

// Where long has 64 bits, a plain cast could turn a large total into a negative one; clamping
// keeps it at the nearest limit.
int32_t ToInt32(long value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Null until the global tables are loaded, as with the two getters below, so callers test for null
// as well as for an empty table.
const std::vector<GodConsumeAtt>* ConsumeRows() {
    return theAtt.isGlobalDatabaseLoaded() ? &theAtt.godConsumes : nullptr;
}

const std::vector<CultureGod>* CostRows() {
    return theAtt.isGlobalDatabaseLoaded() ? &theAtt.cultureGods : nullptr;
}

const std::vector<CultureAttribute>* LevelRows() {
    return theAtt.isGlobalDatabaseLoaded() ? &theAtt.cultures : nullptr;
}

// A price cell below 0 pays nothing back.
uint64_t Price(int cell) {
    // Without the test, a cell of -1 would become 18446744073709551615 as an unsigned price.
    return cell > 0 ? static_cast<uint64_t>(cell) : 0;
}

// The price of `times` trainings from today's count n on, the row index
// stopping at the last row; 0 for an empty table.
uint64_t SumOfRows(unsigned int todayTimes, unsigned int times, int CultureGod::*column) {
    const std::vector<CultureGod>* rows = CostRows();
    if (!rows || rows->empty()) return 0;
    const uint64_t last = rows->size() - 1;
    uint64_t sum = 0;
    for (unsigned int i = 0; i < times; ++i) {
        // With 5 rows, a count of 3 and ten trainings, the indices are 3 and then 4 nine times.
        // The sum is taken in 64 bits so that a huge count can't wrap round to the first rows.
        const uint64_t index = std::min<uint64_t>(static_cast<uint64_t>(todayTimes) + i, last);
        sum += Price((*rows)[static_cast<size_t>(index)].*column);
    }
    return sum;
}

bool IsCopperMode(unsigned int mode) {
    return mode == NetPacket_OriginalSpirit::c_OneForCopper ||
           mode == NetPacket_OriginalSpirit::c_TenForCopper;
}

bool IsGoldMode(unsigned int mode) {
    return mode == NetPacket_OriginalSpirit::c_OneForGold || mode == NetPacket_OriginalSpirit::c_TenForGold;
}

// Modes that aren't one of the two ten-time modes give 1, even unknown ones, so the cost methods
// check the currency first.
unsigned int TimesOf(unsigned int mode) {
    return mode == NetPacket_OriginalSpirit::c_TenForCopper || mode == NetPacket_OriginalSpirit::c_TenForGold
               ? QMCultureGodSubject::c_TenTimes
               : 1;
}

// Whether the hero can pay price in currency k: a price past int's range is
// never affordable.
bool CanPay(const QMHeroUnit& hero, MoneyClassify k, uint64_t price) {
    // Comes before the cast, because a larger price wouldn't survive the conversion to int. A
    // price of 500 is then tested as a change of -500.
    if (price > static_cast<uint64_t>(INT_MAX)) return false;
    return hero.TestChgCurrency(k, -static_cast<int>(price));
}

// Whether the hero holds at least `needed` training pills.
bool HasPills(const QMHeroUnit& hero, const GodConsumeAtt& entry) {
    // Both sides are widened to 64 bits, so the comparison doesn't depend on mixed signedness. An
    // entry whose value3 is 0 asks for no pills.
    return static_cast<int64_t>(hero.get_SingleValue(SVC_Drug)) >= static_cast<int64_t>(entry.value3);
}

void Toast(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

// Rolls and the acceptance share this packet; cultureKind alone tells them apart. Without an app
// nothing is sent.
void SendCulture(unsigned int kind) {
    NetPacket_OriginalSpirit packet(QMCultureGodSubject::c_CulturePacket);
    packet.cultureKind = kind;
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// The local hero handle ends with this call, so the raw pointer relies on the app's own hold on
// the hero. Use it at once and don't keep it.
QMCultureGodSubject* LeadSubject() {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->cultureGodSubject.get() : nullptr;
}

// Packet type and handler are both template arguments, so a handler taking another packet type
// fails to compile.
template <class P, void (*H)(Iocp::Android::TcpClient*, P&)>
void Register(unsigned short id) {
    NetDispatch::SetGamePacketHandler(id, &NetDispatch::ReadThen<P, H>);
}

}  // namespace qmculturegodsubject_detail

namespace cgd = qmculturegodsubject_detail;

QMCultureGodSubject::QMCultureGodSubject()
    : todayCultureGodTimes(0), cultureLevel(1), cultureValue(0), lastUseProficiency(0) {}

QMCultureGodSubject::~QMCultureGodSubject() {}

bool QMCultureGodSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    cultureLevel = 1;
    cultureValue = 0;
    const std::vector<CultureAttribute>* rows = cgd::LevelRows();
    if (rows && !rows->empty()) {
        // The level is the row index, so level 1 reads row 1, and a table with a single row falls
        // back to row 0. This picks the same row as ProgressNeedOf(1). If the tables aren't loaded
        // yet, cultureValue stays 0.
        const CultureAttribute& row = rows->size() > 1 ? (*rows)[1] : (*rows)[0];
        cultureValue = row.value2 > 0 ? static_cast<uint32_t>(row.value2) : 0;
    }
    return true;
}

// cultureLevel, cultureValue and pending are not part of the page: Initialize sets the first two,
// and a roll that wasn't accepted isn't saved.
bool QMCultureGodSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    for (const cgd::StatSlot& s : cgd::c_Slots) {
        TPoint<long>* pair = battleData.Pair(s.classify);
        int32_t value = load ? 0 : cgd::ToInt32(pair->x);
        SerializeXmlAttCvtEx(load, node, s.key, value);
        // Loading replaces the bonus and doesn't add to it, so reading the same page twice doesn't
        // double it.
        if (load) pair->x = value;
    }
    SerializeXmlAttCvtEx(load, node, "nLastUseProficiency", lastUseProficiency);
    SerializeXmlAttCvtEx(load, node, "nTodayCultureGodTimes", todayCultureGodTimes);
    return true;
}

bool QMCultureGodSubject::Startculture(const unsigned int& mode) {
    return RandAttri(mode);
}

// Tests run in the order owner, consume entry, pills, price, and the first failure ends the call.
// True means that the request was handed on; the rolled values arrive later in packet 326.
bool QMCultureGodSubject::RandAttri(const unsigned int& mode) {
    if (!owner) return false;
    const GodConsumeAtt* entry = ConsumeOf(mode);
    if (!entry) {
        cocos2d::CCLog("QMCultureGodSubject::RandAttri: no consume entry for mode %u", mode);
        return false;
    }
    // Pills come before money, so a hero short of both is told about the pills.
    if (!cgd::HasPills(*owner, *entry)) {
        cgd::Toast("你的培养丹不足");
        return false;
    }
    // A mode that is neither copper nor gold skips this block and needs only the pills.
    if (cgd::IsCopperMode(mode) || cgd::IsGoldMode(mode)) {
        const std::vector<CultureGod>* rows = cgd::CostRows();
        // SumOfRows gives 0 for an empty table, which would make the training look free, so
        // missing price rows are refused here.
        if (!rows || rows->empty()) {
            cocos2d::CCLog("QMCultureGodSubject::RandAttri: no culture price rows for mode %u", mode);
            return false;
        }
        // The app is needed just for the notice; without it the refusal still stands.
        AppDelegate* app = sharedAppDelegate();
        if (cgd::IsCopperMode(mode)) {
            if (!cgd::CanPay(*owner, MoneyClassify_Copper, CopperCostOf(mode, todayCultureGodTimes))) {
                if (app) app->notifyChargeCoin("%s", __language_translate_utf8("铜币不足"));
                return false;
            }
        } else if (!cgd::CanPay(*owner, MoneyClassify_Gold, GoldCostOf(mode, todayCultureGodTimes))) {
            if (app) app->notifyChargeGold("%s", __language_translate_utf8("元宝不足"));
            return false;
        }
    }
    cgd::SendCulture(mode);
    return true;
}

// Sends the acceptance and leaves pending untouched; the roll is added when packet 327 reaches
// CultureOk.
bool QMCultureGodSubject::SureCulture() {
    if (owner) cgd::SendCulture(c_AcceptMode);
    return false;
}

// Replaces the whole list, so a new roll discards one that wasn't accepted.
void QMCultureGodSubject::SetPktAttri(const std::vector<attri>& changes) {
    pending = changes;
}

bool QMCultureGodSubject::CultureOk() {
    for (const attri& change : pending) {
        const int classify = cgd::ConfirmedClassifyOf(change.kind);
        if (classify == 0) continue;
        // Changes are signed: with bonuses of 100 and 40, rolls of +12 and -5 leave 112 and 35. A
        // kind listed twice is added twice.
        battleData.Pair(classify)->x += change.value;
    }
    // Emptied once added, so a second confirmation without a new roll changes nothing.
    pending.clear();
    AddSelfBD();
    return true;
}

bool QMCultureGodSubject::AddSelfBD() {
    // Any set bit re-sums every subject on the hero's next frame.
    if (owner) owner->dirtyMask |= 1u;
    return true;
}

// Gives the first change of that kind. A result of 0 can mean either no change or a rolled change
// of 0.
int QMCultureGodSubject::GetChangeAttriValue(const unsigned int& kind) const {
    for (const attri& change : pending)
        if (change.kind == kind) return change.value;
    return 0;
}

// The first change that isn't negative, in packet order, so a rolled 0 counts as a gain. With
// pending values -5, 12 and 3 this returns 12.
int QMCultureGodSubject::GetAddAttributeValue() const {
    for (const attri& change : pending)
        if (change.value >= 0) return change.value;
    return 0;
}

// The loss keeps its minus sign: pending values -5, 12 and 3 give -5.
int QMCultureGodSubject::GetSubTractAttributeValue() const {
    for (const attri& change : pending)
        if (change.value < 0) return change.value;
    return 0;
}

// One mode that passes is enough. This looks at the consume entries and not at the daily price
// rows that RandAttri sums, so the two can give different answers.
bool QMCultureGodSubject::IsShowNotify() const {
    if (!owner) return false;
    for (unsigned int mode = 0; mode < c_ModeCount; ++mode) {
        const GodConsumeAtt* entry = ConsumeOf(mode);
        if (!entry || !cgd::HasPills(*owner, *entry)) continue;
        if (cgd::IsCopperMode(mode)) {
            if (owner->TestChgCurrency(MoneyClassify_Copper, 0)) return true;
        } else {
            // The entry's first value is the gold the dot asks for.
            const int64_t delta = -static_cast<int64_t>(entry->value1);
            // Negating in 64 bits is what makes this test possible: a value1 of -2147483648
            // becomes 2147483648, which no int can hold, and the mode is passed over.
            if (delta >= INT_MIN && delta <= INT_MAX &&
                owner->TestChgCurrency(MoneyClassify_Gold, static_cast<int>(delta)))
                return true;
        }
    }
    return false;
}

// The mode is the row index, and a mode past the end uses the last row. Null therefore means that
// the table is missing or empty, not that the mode is unknown. The pointer goes into the shared
// table, so don't keep it across a reload.
const GodConsumeAtt* QMCultureGodSubject::ConsumeOf(unsigned int mode) {
    const std::vector<GodConsumeAtt>* rows = cgd::ConsumeRows();
    if (!rows || rows->empty()) return nullptr;
    return &(*rows)[std::min<size_t>(mode, rows->size() - 1)];
}

// 0 is also the answer for a mode that doesn't cost copper and for a table that isn't there, so it
// doesn't prove that a training is free. GoldCostOf works the same way on value3.
uint64_t QMCultureGodSubject::CopperCostOf(unsigned int mode, unsigned int todayTimes) {
    if (!cgd::IsCopperMode(mode)) return 0;
    return cgd::SumOfRows(todayTimes, cgd::TimesOf(mode), &CultureGod::value2);
}

uint64_t QMCultureGodSubject::GoldCostOf(unsigned int mode, unsigned int todayTimes) {
    if (!cgd::IsGoldMode(mode)) return 0;
    return cgd::SumOfRows(todayTimes, cgd::TimesOf(mode), &CultureGod::value3);
}

uint32_t QMCultureGodSubject::ProgressNeedOf(unsigned int level) {
    const std::vector<CultureAttribute>* rows = cgd::LevelRows();
    if (!rows || rows->empty()) return 0;
    // Levels past the table share the last row's need.
    const int need = (*rows)[std::min<size_t>(level, rows->size() - 1)].value2;
    return need > 0 ? static_cast<uint32_t>(need) : 0;
}

// Reads mana too, although CultureOk never adds to it. An unknown kind gives 0.
int32_t QMCultureGodSubject::GetAttriValue(unsigned int kind) const {
    const int classify = cgd::ShownClassifyOf(kind);
    return classify ? cgd::ToInt32(battleData.Pair(classify)->x) : 0;
}

// ---- packets 325 to 328 ----

void ProcessPacket_OriginalSpiritExpSyn(Iocp::Android::TcpClient*, NetPacket_IntInt&) {}

void ProcessPacket_OriginalSpiritAttri(Iocp::Android::TcpClient*, NetPacket_OriginalSpiritAttri& packet) {
    CMainGameLayer* layer = cgd::MainLayer();
    QMCultureGodSubject* subject = cgd::LeadSubject();
    // Without the layer or the subject the roll is dropped, and an earlier pending one stays.
    if (!layer || !subject) return;
    std::vector<QMCultureGodSubject::attri> changes;
    changes.reserve(packet.pairs.size());
    for (const NetPacket_OriginalSpiritAttri::Pair& p : packet.pairs)
        changes.push_back(QMCultureGodSubject::attri(p.valueKind, static_cast<int32_t>(p.amount)));
    // Stored before the screen is told, so that the hook finds the new roll in pending.
    subject->SetPktAttri(changes);
    AppDelegate::getSceneHooks()->originalspiritStartculture(layer);
}

void ProcessPacket_OriginalSpiritSure(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    CMainGameLayer* layer = cgd::MainLayer();
    if (!layer) return;
    // A closed screen leaves the values alone; the sound plays all the same.
    QMCultureGodSubject* subject = cgd::LeadSubject();
    if (subject && AppDelegate::getSceneHooks()->originalspiritBuilt(layer)) {
        // Runs before the hook below, so the screen sees the raised bonuses. When this block is
        // skipped, pending stays until a new roll replaces it or a later confirmation adds it.
        subject->CultureOk();
        subject->lastUseProficiency = static_cast<uint32_t>(packet.n1);
        AppDelegate::getSceneHooks()->originalspiritCultureOk(layer);
    }
    if (AppDelegate* app = sharedAppDelegate()) app->PlayConfiguredSound("Sound/LevUp");
}

void ProcessPacket_OriginalSpiriSyn(Iocp::Android::TcpClient*, NetPacket_OriginalSpiritSyn& packet) {
    QMCultureGodSubject* subject = cgd::LeadSubject();
    if (!subject) return;
    // Stored even without a main layer, because RandAttri prices the next training from this
    // count. The cost refresh has to follow it to show the new prices.
    subject->todayCultureGodTimes = packet.todayCultureGodTimes;
    if (CMainGameLayer* layer = cgd::MainLayer())
        AppDelegate::getSceneHooks()->originalspiritUpdateCosts(layer);
}

// Packet 325 is registered with an empty handler, so it is read and then dropped.
void RegisterCultureGodPacketHandlers() {
    cgd::Register<NetPacket_IntInt, &ProcessPacket_OriginalSpiritExpSyn>(cgd::c_PacketExpSyn);
    cgd::Register<NetPacket_OriginalSpiritAttri, &ProcessPacket_OriginalSpiritAttri>(cgd::c_PacketAttri);
    cgd::Register<NetPacket_Int, &ProcessPacket_OriginalSpiritSure>(cgd::c_PacketSure);
    cgd::Register<NetPacket_OriginalSpiritSyn, &ProcessPacket_OriginalSpiriSyn>(cgd::c_PacketSyn);
}

}  // namespace Tessarine
