/*
 * Tracks a hero's climb through a table of floors: the best and today's floor, which floors are
 * complete, and the buffs earned. Player actions check their conditions locally and then send a
 * request; they change no state themselves. The state moves when the server's packets arrive, are
 * routed to the lead hero's subject and, apart from the ranking list, fire the event. Floor buffs
 * are derived from today's floor and the table, so whatever sets today's floor must call
 * UpdateBuffValue after it. The floor and price tables read as empty until the global database is
 * loaded.
 */
#include "subject/QMTimePrisionSubject.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "cocos2d/CCCommon.h"
#include "net/NetDispatch.h"
#include "net/packets/ActivityPackets.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/CsvTables.h"
#include "tables/MoneyClassify.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmtimeprisionsubject_detail {

// In this group, 357 and 361 are both sent and handled here. 355, 356, 387 and 388 are sent, while
// 358, 359, 360 and 362 are handled.
const unsigned short c_PacketAttackNextFloor = 355;
const unsigned short c_PacketAttackRandomFloor = 356;
const unsigned short c_PacketReset = 357;
const unsigned short c_PacketHistoryHighest = 358;
const unsigned short c_PacketDayHighest = 359;
const unsigned short c_PacketCompleteFloor = 360;
const unsigned short c_PacketTopList = 361;
const unsigned short c_PacketExtraBuff = 362;
const unsigned short c_PacketPetTopList = 387;
const unsigned short c_PacketCommonTopList = 388;

const unsigned int c_NoFloor = 0xFFFFFFFEu;
// The best floor must be above this: 10 is refused, 11 passes.
const unsigned int c_OneKeyMinHighest = 10;
const unsigned int c_OneKeyFloors = 10;
const int c_ResetGold = 30;
// The number of bits in one uint32_t of the completed list.
const unsigned int c_FloorsPerWord = 32;

void ShowToast(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

// Without an app the packet is dropped silently. The callers that return true therefore report
// that their checks passed, not that the server was reached.
void Send(NetPacket& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

// The floor rows, empty until the global database is read.
const std::vector<TimePrisionAtt>& Floors() {
    // A lasting empty list lets the function return a reference in both cases, so callers must
    // cope with zero rows.
    static const std::vector<TimePrisionAtt> none;
    return theAtt.isGlobalDatabaseLoaded() ? theAtt.timePrisions : none;
}

const std::vector<int>& AttackPrices() {
    static const std::vector<int> none;
    return theAtt.isGlobalDatabaseLoaded() ? theAtt.timePrisionAttack : none;
}

// The price is turned into a negative change, so 30 gold is tested as -30. A price above INT_MAX
// is refused before the cast could cut it.
bool GoldTest(const QMHeroUnit* hero, long long price) {
    if (!hero) return false;
    if (price > INT_MAX) return false;
    return hero->TestChgCurrency(MoneyClassify_Gold, -static_cast<int>(price));
}

void NotifyNoGold() {
    if (AppDelegate* app = sharedAppDelegate()) app->notifyChargeGold("元宝不足");
}

// Null when there is no app, no lead hero or no such subject on the hero; the packet handlers then
// ignore the change. The pointer is borrowed from the hero and must not be kept.
QMTimePrisionSubject* LeadTower() {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return nullptr;
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    if (!hero) return nullptr;
    return hero->timePrisionSubject.get();
}

}  // namespace qmtimeprisionsubject_detail

QMTimePrisionSubject::QMTimePrisionSubject()
    : event(),
      highestFloor(0),
      todayFloor(0),
      tFloor(0),
      resetUsed(false),
      extraBuffs(),
      floorBuffs(),
      completed() {}

QMTimePrisionSubject::~QMTimePrisionSubject() {}

bool QMTimePrisionSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    return true;
}

bool QMTimePrisionSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    SerializeXmlAttCvtEx(load, node, "HFloor", highestFloor);
    SerializeXmlAttCvtEx(load, node, "DFloor", todayFloor);
    SerializeXmlAttCvtEx(load, node, "TFloor", tFloor);
    SerializeXmlAttCvtEx(load, node, "Reset", resetUsed);
    if (!load) {
        // Zero words are written as "0": the list reader skips empty pieces,
        // so floor 33 alone would read back as floor 1.
        std::string words;
        // Floor 33 alone is the words 0 and 1, written as "0;1;".
        for (uint32_t word : completed) words += std::to_string(word) + ";";
        if (!words.empty()) node.AddAttrib(kdx_singlebyte::XString("Complete")) = words.c_str();
        return true;
    }
    SerializeXmlAttCvtEx(load, node, "Complete", completed);

    // "EBuff": kind;value;kind;value...; a later kind wins, an odd last number is dropped.
    extraBuffs.clear();
    const std::string text = node.FindAttribValue("EBuff").c_str();
    std::vector<int> numbers;
    size_t start = 0;
    // The test uses <= and start moves to end + 1, so a last piece without a ';' is still read and
    // the loop ends after it. "3;50;4;20" gives the numbers 3, 50, 4, 20 and so the pairs 3 to 50
    // and 4 to 20.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        // Empty pieces, such as the one after a trailing ';', are skipped.
        if (end > start) numbers.push_back(PropertyGridEditor::StringToInt32(text.substr(start, end - start).c_str()));
        start = end + 1;
    }
    for (size_t i = 0; i + 1 < numbers.size(); i += 2) extraBuffs[numbers[i]] = numbers[i + 1];
    // Floor buffs are not read from the page; they are worked out from the floor just loaded.
    UpdateBuffValue();
    return true;
}

// Passing true also makes the daily reset available again.
void QMTimePrisionSubject::OnNextDayUpdateSubject() {
    OnReset(true);
}

// Rows are numbered from 0, so a table of 101 rows ends at floor 100: from 99 the request is sent,
// from 100 it is refused. An empty table refuses from any floor.
bool QMTimePrisionSubject::AttackNextFloor() {
    using namespace qmtimeprisionsubject_detail;
    // In 64 bits: a floor of 0xFFFFFFFF must not wrap to the bottom.
    if (todayFloor == c_NoFloor ||
        static_cast<unsigned long long>(todayFloor) + 1 >= static_cast<unsigned long long>(Floors().size())) {
        ShowToast("已达到顶层了！");
        return false;
    }
    NetPacket_Null request(c_PacketAttackNextFloor);
    Send(request);
    return true;
}

int QMTimePrisionSubject::GetNextFloor() const {
    const unsigned long long next = static_cast<unsigned long long>(todayFloor) + 1;
    // The INT_MAX test keeps the cast in range; c_NoFloor plus one is far above it and gives -1.
    if (next < static_cast<unsigned long long>(qmtimeprisionsubject_detail::Floors().size()) && next <= INT_MAX)
        return static_cast<int>(next);
    return -1;
}

// The checks run in a fixed order: best floor, price list, gold, then room left today. The first
// one that fails decides what the player is told.
bool QMTimePrisionSubject::AttackRandomFloor(bool withBoxes) {
    using namespace qmtimeprisionsubject_detail;
    if (highestFloor <= c_OneKeyMinHighest) {
        ShowToast("需要挑战到十一层之后才可开启一键挑战");
        return false;
    }
    if (AttackPrices().empty()) {
        // Without the price the gold test would mean nothing.
        cocos2d::CCLog("QMTimePrisionSubject: TimePrisionAttack is empty, one-key attack refused");
        return false;
    }
    // Added in 64 bits because two int prices can pass INT_MAX; GoldTest then refuses such a sum.
    long long price = GetAttackRandomFloorGold();
    if (withBoxes) price += GetRandomFloorGoldBox();
    if (!GoldTest(owner, price)) {
        NotifyNoGold();
        return false;
    }
    // Ten more floors must still end below the best one. With a best floor of 25, today's floor 14
    // passes (24 < 25) and 15 does not.
    if (static_cast<unsigned long long>(todayFloor) + c_OneKeyFloors < highestFloor) {
        NetPacket_Int request(c_PacketAttackRandomFloor);
        request.n1 = withBoxes ? 1 : 0;
        Send(request);
        return true;
    }
    ShowToast("今日挑战次数已用尽");
    return false;
}

// An empty list gives 0, which looks like a free attack; AttackRandomFloor therefore checks the
// list itself first.
int QMTimePrisionSubject::GetAttackRandomFloorGold() const {
    const std::vector<int>& prices = qmtimeprisionsubject_detail::AttackPrices();
    return prices.empty() ? 0 : prices.front();
}

// Adds up the box prices over the one-key span, starting with the row of today's floor. Both ends
// count: from floor 5 with a best floor of 20 the rows 5 to 15 are added.
int QMTimePrisionSubject::GetRandomFloorGoldBox() const {
    using namespace qmtimeprisionsubject_detail;
    const std::vector<TimePrisionAtt>& floors = Floors();
    const unsigned long long first = todayFloor;
    const unsigned long long last = first + c_OneKeyFloors;
    if (highestFloor >= last) {
        // Only rows that exist count.
        long long sum = 0;
        for (unsigned long long row = first; row <= last && row < floors.size(); ++row)
            sum += floors[static_cast<size_t>(row)].goldBox;
        // Many large rows could pass the int range, so the sum is kept in 64 bits and clamped.
        if (sum > INT_MAX) return INT_MAX;
        if (sum < INT_MIN) return INT_MIN;
        return static_cast<int>(sum);
    }
    // When the best floor is less than ten above today's, the first row's price is given at floor
    // 0 and nothing from higher up.
    if (first == 0 && !floors.empty()) return floors.front().goldBox;
    return 0;
}

// The daily limit is tested before the gold, so a hero who has used the reset is not told to buy
// gold. With pay false the gold is not looked at.
bool QMTimePrisionSubject::TestReset(bool pay) const {
    using namespace qmtimeprisionsubject_detail;
    if (resetUsed) {
        ShowToast("每天只能重置一次");
        return false;
    }
    if (pay && !GoldTest(owner, c_ResetGold)) {
        NotifyNoGold();
        return false;
    }
    return true;
}

// Sends the request and leaves the floors as they are; they are cleared in OnReset when the
// server's packet 357 comes in.
bool QMTimePrisionSubject::Reset() {
    if (!TestReset(true)) return false;
    NetPacket_Null request(qmtimeprisionsubject_detail::c_PacketReset);
    qmtimeprisionsubject_detail::Send(request);
    return true;
}

void QMTimePrisionSubject::QueryTopList() const {
    NetPacket_Null request(qmtimeprisionsubject_detail::c_PacketTopList);
    qmtimeprisionsubject_detail::Send(request);
}

void QMTimePrisionSubject::QueryPetTopList() const {
    NetPacket_Null request(qmtimeprisionsubject_detail::c_PacketPetTopList);
    qmtimeprisionsubject_detail::Send(request);
}

void QMTimePrisionSubject::QueryCommonTopList(int kind) const {
    NetPacket_Int request(qmtimeprisionsubject_detail::c_PacketCommonTopList);
    request.n1 = kind;
    qmtimeprisionsubject_detail::Send(request);
}

// Starts the climb again from floor 0 but keeps the best floor. With clear true the daily reset is
// free again; with false it is marked as used.
void QMTimePrisionSubject::OnReset(bool clear) {
    completed.clear();
    todayFloor = 0;
    resetUsed = !clear;
    // Must follow the change of todayFloor: at floor 0 the first row's buff is what remains.
    UpdateBuffValue();
    extraBuffs.clear();
    // Fired last, so listeners see the cleared state.
    event(TPE_Reset, resetUsed ? 1 : 0);
}

void QMTimePrisionSubject::HighestChanged(bool today, unsigned int floor) {
    if (today) {
        todayFloor = floor;
        // Floor buffs depend on today's floor and not on the best one, so the other branch needs
        // no update.
        UpdateBuffValue();
    } else {
        highestFloor = floor;
    }
    event(today ? TPE_TodayChanged : TPE_HighestChanged, static_cast<int>(floor));
}

void QMTimePrisionSubject::CompleteFloor(unsigned int floor, unsigned int) {
    using namespace qmtimeprisionsubject_detail;
    // Floors count from 1 here, and 0 would wrap in the subtraction below. The upper bound also
    // limits how far the list can grow, and it ignores completions while the table is not loaded.
    if (floor == 0 || floor > Floors().size()) return;
    // Floor 33 gives (33 - 1) / 32 = word 1 and bit 0; floor 32 is the last bit of word 0.
    const size_t word = (floor - 1) / c_FloorsPerWord;
    // The list grows on demand, and new words start with no floor complete.
    if (completed.size() <= word) completed.resize(word + 1, 0u);
    completed[word] |= 1u << ((floor - 1) % c_FloorsPerWord);
    event(TPE_FloorComplete, static_cast<int>(floor));
}

void QMTimePrisionSubject::OnAddExtraBuff(BattleDataClassify kind, unsigned int value) {
    // A second buff of the same kind replaces the first rather than adding to it.
    extraBuffs[static_cast<int>(kind)] = static_cast<int>(value);
    // The event carries the value but not the kind.
    event(TPE_ExtraBuff, static_cast<int>(value));
}

bool QMTimePrisionSubject::HasFloorComplete(unsigned int floor) const {
    using namespace qmtimeprisionsubject_detail;
    if (floor == 0) return false;
    const size_t word = (floor - 1) / c_FloorsPerWord;
    // A word that was never added means that none of its floors is complete.
    if (word >= completed.size()) return false;
    return (completed[word] >> ((floor - 1) % c_FloorsPerWord)) & 1u;
}

// Adds the floor buff and the extra buff of one kind. Kinds other than the three tested give 0,
// even if the maps hold a value for them.
int QMTimePrisionSubject::GetBuffValue(BattleDataClassify kind) const {
    if (kind != BDC_MaxLife && kind != BDC_PhysicDamage && kind != BDC_PhysicDefence) return 0;
    long long sum = 0;
    // find is used so that asking for a kind does not insert it; a missing entry counts as 0.
    std::map<int, int>::const_iterator found = floorBuffs.find(kind);
    if (found != floorBuffs.end()) sum += found->second;
    found = extraBuffs.find(kind);
    if (found != extraBuffs.end()) sum += found->second;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

// Rebuilds the sums from nothing, so calling it again does not count a row twice. At floor 2 the
// rows 0, 1 and 2 are added, and rows of the same kind build up under one key.
void QMTimePrisionSubject::UpdateBuffValue() {
    floorBuffs.clear();
    const std::vector<TimePrisionAtt>& floors = qmtimeprisionsubject_detail::Floors();
    // Must come before size() - 1 below, which would wrap on an empty table.
    if (floors.empty()) return;
    // The first row counts even at floor 0, unless its kind is 0.
    if (floors.front().buffKind != 0) floorBuffs[floors.front().buffKind] += floors.front().buffValue;
    // Capped at the last row, since the server's floor may be higher than the table reaches.
    const size_t last = std::min(static_cast<size_t>(todayFloor), floors.size() - 1);
    for (size_t row = 1; row <= last; ++row) floorBuffs[floors[row].buffKind] += floors[row].buffValue;
}

void ProcessPacket_TimePrision_Reset(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    // A value of 0 clears the daily mark; any other value means the reset has been used.
    if (QMTimePrisionSubject* tower = qmtimeprisionsubject_detail::LeadTower()) tower->OnReset(packet.n1 == 0);
}

void ProcessPacket_TimePrision_HistoryHighest(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMTimePrisionSubject* tower = qmtimeprisionsubject_detail::LeadTower())
        tower->HighestChanged(false, static_cast<unsigned int>(packet.n1));
}

void ProcessPacket_TimePrision_DayHighest(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMTimePrisionSubject* tower = qmtimeprisionsubject_detail::LeadTower())
        tower->HighestChanged(true, static_cast<unsigned int>(packet.n1));
}

void ProcessPacket_TimePrision_CompleteFloor(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    // A negative number becomes a huge unsigned floor, which CompleteFloor refuses as beyond the
    // table.
    if (QMTimePrisionSubject* tower = qmtimeprisionsubject_detail::LeadTower())
        tower->CompleteFloor(static_cast<unsigned int>(packet.n1), 0xFFFFFFFFu);
}

void ProcessPacket_TimePrision_ExtraBuff(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    if (QMTimePrisionSubject* tower = qmtimeprisionsubject_detail::LeadTower())
        tower->OnAddExtraBuff(static_cast<BattleDataClassify>(packet.n1), static_cast<unsigned int>(packet.n2));
}

void ProcessPacket_TimePrision_TopList(Iocp::Android::TcpClient*, NetPacket_TimePrisionTopList& packet) {
    // Stored without an event; the page is updated through the scene hooks below, even when the
    // hero has no such subject.
    if (QMTimePrisionSubject* tower = qmtimeprisionsubject_detail::LeadTower()) tower->tFloor = packet.ownValue;
    // The ranking page shows it only while it is open.
    if (AppDelegate* app = sharedAppDelegate())
        AppDelegate::getSceneHooks()->updateTimePrisionTopList(app->getMainGameLayer(), packet);
}

// Ties each handled number to a reader for its packet type, which has to match the handler's
// parameter. Extra buffs use the two-number packet because they need a kind and a value.
void RegisterTimePrisionPacketHandlers() {
    using namespace qmtimeprisionsubject_detail;
    NetDispatch::SetGamePacketHandler(c_PacketReset,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_TimePrision_Reset>);
    NetDispatch::SetGamePacketHandler(
        c_PacketHistoryHighest, &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_TimePrision_HistoryHighest>);
    NetDispatch::SetGamePacketHandler(c_PacketDayHighest,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_TimePrision_DayHighest>);
    NetDispatch::SetGamePacketHandler(
        c_PacketCompleteFloor, &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_TimePrision_CompleteFloor>);
    NetDispatch::SetGamePacketHandler(
        c_PacketTopList, &NetDispatch::ReadThen<NetPacket_TimePrisionTopList, &ProcessPacket_TimePrision_TopList>);
    NetDispatch::SetGamePacketHandler(c_PacketExtraBuff,
                                      &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_TimePrision_ExtraBuff>);
}

}  // namespace Tessarine
