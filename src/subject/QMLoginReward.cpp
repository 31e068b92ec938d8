/*
 * Keeps the hero's sign-in state and turns claims into packet 239 requests. SerializeXml loads or
 * writes that state, and the query methods answer from it and from the landRewards rows. A claim
 * checks the state and sends, but lowers no count and sets no bit itself. RewardNum and flg show
 * the result once SynRewardNum, a page load or another writer of these public fields updates them.
 */
#include "subject/QMLoginReward.h"

#include <algorithm>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "net/packets/ProgressPackets.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace qmloginreward_detail {

const char* const kDayRewardNode = "DayReward";
const char* const kTakenText = "你已经领取此物品";

// Series flag bits.
const uint32_t c_FirstSeriesBit = 1u << 0;
const uint32_t c_SecondSeriesBit = 1u << 1;

// Without an app delegate the request is dropped silently, so a true from a caller does not prove
// that a packet left.
void Send(uint32_t index, uint32_t kind) {
    NetPacket_LandRewardServer request(QMLoginReward::c_LandRewardPacket);
    request.index = index;
    request.kind = kind;
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(request);
}

void SerializeDayReward(kdx_singlebyte::XmlNode& child, signed char load, LoginDayReward& reward) {
    SerializeXmlAttCvt(load, child, "bIndex", reward.bIndex);
    SerializeXmlAttCvt(load, child, "bNum", reward.bNum);
}

// Accumulated days reach the row's days (a negative count is always reached).
bool Reached(uint32_t days, const LandRewardAtt& row) {
    // Both sides are widened to 64 bits because a direct comparison with uint32_t would turn a
    // value1 of -1 into 4294967295.
    return static_cast<long long>(days) >= static_cast<long long>(row.value1);
}

}  // namespace qmloginreward_detail

QMLoginReward::QMLoginReward()
    : RewardNum(1), DayReward(), AccumulateDay(0), flg(0), bNumWeek(0), DaynIndex(0), m_bShowAward(true) {}

QMLoginReward::~QMLoginReward() {}

bool QMLoginReward::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    return true;
}

bool QMLoginReward::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    using namespace qmloginreward_detail;
    SerializeXmlAttCvt(load, node, "RewardNum", RewardNum);
    SerializeXmlAttCvt(load, node, "AccumulateDay", AccumulateDay);
    SerializeXmlAttCvt(load, node, "flg", flg);
    SerializeXmlAttCvt(load, node, "DaynIndex", DaynIndex);
    SerializeXmlAttCvt(load, node, "m_bShowAward", m_bShowAward);
    if (load) {
        // The loop below appends, so without this a second load would keep the old rewards in
        // front of the new ones.
        DayReward.clear();
        long pos = 0;
        for (kdx_singlebyte::XmlNode* child = node.FindNextNode(pos, kDayRewardNode); child;
             child = node.FindNextNode(pos, kDayRewardNode)) {
            LoginDayReward reward;
            SerializeDayReward(*child, load, reward);
            // The week number rides on the day's rewards; a page without any keeps the old one.
            SerializeXmlAttCvt(load, *child, "bNumWeek", bNumWeek);
            DayReward.push_back(reward);
        }
        return true;
    }
    node.DelNode(kDayRewardNode, 1);
    for (LoginDayReward& reward : DayReward) {
        kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString(kDayRewardNode));
        if (child) SerializeDayReward(*child, load, reward);
    }
    return true;
}

void QMLoginReward::FinishSerializeXml(signed char, signed char) {}

const LandRewardAtt* QMLoginReward::GetSeriesRow(uint32_t card) {
    if (!theAtt.isGlobalDatabaseLoaded()) return nullptr;
    const std::vector<LandRewardAtt>& rows = theAtt.landRewards;
    if (rows.empty()) return nullptr;
    // The subtraction relies on the empty test above, since 0 - 1 would wrap to a huge index. The
    // pointer leads into the global table, so callers must not free it.
    return &rows[std::min<size_t>(card, rows.size() - 1)];
}

bool QMLoginReward::GetDayReward(uint32_t index) {
    if (static_cast<size_t>(index) >= DayReward.size() || RewardNum == 0) return false;
    // index is a position in DayReward, not a bIndex value. The choice is stored before the hero
    // is checked, so it stays even when the call then returns false.
    DaynIndex = index;
    if (!owner) return false;
    qmloginreward_detail::Send(index, c_KindDayReward);
    return true;
}

// The day count also selects the card: a count equal to row 0's value1 means the first prize,
// another count the second. If row 0 needs 3 days, a call with 3 tests c_FirstSeriesBit and a call
// with 5 tests c_SecondSeriesBit.
bool QMLoginReward::GetSeriesReward(uint32_t days) {
    using namespace qmloginreward_detail;
    const LandRewardAtt* first = GetSeriesRow(0);
    if (!owner || !first || AccumulateDay < days) return false;
    const bool isFirst = first->value1 >= 0 && static_cast<uint32_t>(first->value1) == days;
    if ((flg & (isFirst ? c_FirstSeriesBit : c_SecondSeriesBit)) != 0) {
        PlayerNotices::Get().Toast(__language_translate_utf8(kTakenText), 3, false);
        return false;
    }
    Send(days, c_KindSeriesReward);
    return true;
}

bool QMLoginReward::IsOpenSeriesReward(int kind) const {
    using namespace qmloginreward_detail;
    uint32_t bit = 0;
    const LandRewardAtt* row = nullptr;
    switch (kind) {
        case 1:
            bit = c_FirstSeriesBit;
            row = GetSeriesRow(0);
            break;
        case 2:
            bit = c_SecondSeriesBit;
            row = GetSeriesRow(1);
            break;
        default:
            return false;
    }
    // With a single table row, kind 2 is measured against row 0's days but still has its own bit.
    return row && (flg & bit) == 0 && Reached(AccumulateDay, *row);
}

bool QMLoginReward::GetRewardFlg(int kind) const {
    using namespace qmloginreward_detail;
    switch (kind) {
        case 0: return RewardNum == 0;
        case 1: return (flg & c_FirstSeriesBit) != 0;
        case 2: return (flg & c_SecondSeriesBit) != 0;
        // An unknown kind counts as taken, which agrees with IsOpenSeriesReward returning false
        // for it.
        default: return true;
    }
}

void QMLoginReward::SynRewardNum(uint32_t n) {
    RewardNum = n;
}

bool QMLoginReward::SetShowAwardFlg(bool show) {
    qmloginreward_detail::Send(0, c_KindShowAward);
    m_bShowAward = show;
    return true;
}

}  // namespace Tessarine
