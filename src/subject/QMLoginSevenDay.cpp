/*
 * Holds the event's current day and a bit set of claimed days, and decides from them which day's
 * item can be claimed. isGetFlag turns a day into one of four states, and both the claim in
 * getReward and the check in isGetReward build on it. getReward only sends a request and leaves
 * m_GetFlg as it was; synDay, synGetFlg and a page load replace the state.
 */
#include "subject/QMLoginSevenDay.h"

#include <algorithm>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "net/packets/ProgressPackets.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmloginsevenday_detail {

const char* const kTakenText = "你已经领取过奖励";
const char* const kExpiredText = "此奖励已经过期";
const char* const kNotYetText = "此奖励还不到时候领取";
const char* const kBagFullText = "背包空间不足";

// The function-open row whose level gates the event.
const size_t c_OpenRuleRow = 36;
const unsigned int c_LogKind = 13;
// This is the width of m_GetFlg; days 8 and up have no bit and never read as taken.
const unsigned int c_ClaimedBits = 8;

void Toast(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

const std::vector<SevenDay>& DayRows() {
    static const std::vector<SevenDay> none;
    return theAtt.isGlobalDatabaseLoaded() ? theAtt.sevenDays : none;
}

// Row index of rows, or the last one beyond them; null for an empty table.
template <class T>
const T* ClampedRow(const std::vector<T>& rows, size_t index) {
    if (rows.empty()) return nullptr;
    return &rows[std::min(index, rows.size() - 1)];
}

// A table of 20 rows has no row 36, so its last row, 19, supplies the required level.
const MainBtnOpenRuleAtt* OpenRule() {
    static const std::vector<MainBtnOpenRuleAtt> none;
    return ClampedRow(theAtt.isGlobalDatabaseLoaded() ? theAtt.mainBtnOpenRules : none, c_OpenRuleRow);
}

}  // namespace qmloginsevenday_detail

QMLoginSevenDay::QMLoginSevenDay() : m_GetFlg(0), m_CurDay(0), m_LastTime(0) {}

QMLoginSevenDay::~QMLoginSevenDay() {}

bool QMLoginSevenDay::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    return true;
}

bool QMLoginSevenDay::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    // Through 32 bits: the 8-bit converter would read and write a character.
    uint32_t flags = m_GetFlg;
    SerializeXmlAttCvt(load, node, "m_GetFlg", flags);
    if (load) m_GetFlg = static_cast<uint8_t>(flags);
    SerializeXmlAttCvt(load, node, "m_CurDay", m_CurDay);
    // int64_t is plain long on some platforms, and a long cannot bind to a long long reference,
    // hence the local copy.
    long long lastTime = m_LastTime;
    SerializeXmlAttCvt(load, node, "m_LastTime", lastTime);
    if (load) m_LastTime = lastTime;
    return true;
}

void QMLoginSevenDay::FinishSerializeXml(signed char, signed char) {}

void QMLoginSevenDay::OnNextDayUpdateSubject() {}

bool QMLoginSevenDay::isStartActivity() const {
    return m_CurDay < c_Days;
}

int QMLoginSevenDay::isGetFlag(uint32_t day) const {
    using qmloginsevenday_detail::c_ClaimedBits;
    // The taken bit is tested first so that a claimed day does not read as past. With m_GetFlg 5
    // and m_CurDay 2, days 0 and 2 are taken, day 1 is past and day 3 is later. The range test
    // also keeps the shift below the operand's width.
    if (day < c_ClaimedBits && ((m_GetFlg >> day) & 1u) != 0) return c_StateTaken;
    if (day < m_CurDay) return c_StatePast;
    if (day == m_CurDay) return c_StateToday;
    return c_StateLater;
}

bool QMLoginSevenDay::getReward(uint32_t day) {
    using namespace qmloginsevenday_detail;
    switch (isGetFlag(day)) {
        case c_StateTaken:
            Toast(kTakenText);
            return false;
        case c_StatePast:
            Toast(kExpiredText);
            return false;
        case c_StateLater:
            Toast(kNotYetText);
            return false;
        default:
            break;
    }
    // Without a hero or a day table there is nothing to claim.
    const SevenDay* row = ClampedRow(DayRows(), day);
    if (!owner || !row) return false;
    const ItemAttribute* item =
        AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttribute(
            static_cast<uint32_t>(row->value));
    // An unknown item fits nowhere.
    if (owner->Wallet_TestMergeItem(item, 1) != 0) {
        Toast(kBagFullText);
        return false;
    }
    AppDelegate* app = sharedAppDelegate();
    // Leaving here keeps the result honest: true means the request was handed to netSend. The
    // day's bit stays clear until the state is updated.
    if (!app) return false;
    NetPacket_LoginSevenDay request(c_LoginSevenDayPacket);
    request.kind = c_KindClaim;
    request.value = day;
    app->netSend(request);
    app->WriteOperateLog(c_LogKind, 0, 0);
    return true;
}

bool QMLoginSevenDay::isGetReward() const {
    using namespace qmloginsevenday_detail;
    const MainBtnOpenRuleAtt* rule = OpenRule();
    if (!owner || !rule) return false;
    if (owner->get_Level() < rule->requireLevel) return false;
    return m_CurDay < c_Days && isGetFlag(m_CurDay) != c_StateTaken;
}

// Stores the day and hides the event's entry on the main layer once the day lies past the table.
// With 7 rows, days 0 to 6 leave it alone and day 7 hides it; an unloaded table counts as 0 rows,
// so any day hides it.
void QMLoginSevenDay::synDay(uint32_t day) {
    m_CurDay = day;
    if (static_cast<size_t>(day) < qmloginsevenday_detail::DayRows().size()) return;
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr)
        AppDelegate::getSceneHooks()->hideSevenLogin(layer);
}

void QMLoginSevenDay::synGetFlg(uint32_t bits) {
    // The new set replaces the old one instead of being merged, and only its low 8 bits are kept.
    m_GetFlg = static_cast<uint8_t>(bits);
}

}  // namespace Tessarine
