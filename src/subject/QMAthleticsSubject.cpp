/*
 * Handles the hero's arena state: rank, challenges used and bought, cool-down, rivals, history and
 * rank awards. The request methods check the local state first, show a toast for most refusals and
 * then send a packet; they don't change the counters themselves. The answers arrive through the
 * ProcessPacket functions, which find the lead hero's subject and pass the data to the Flush
 * methods, and these store it and raise event with a code from 0 to 3. Times are kept as absolute
 * clock seconds, computed from the remaining seconds that the packets carry.
 * RegisterAthleticsPacketHandlers must run before any of these answers can be delivered.
 */
#include "subject/QMAthleticsSubject.h"

#include <climits>
#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "cocos2d/CCCommon.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "subject/ClockSeconds.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/MoneyClassify.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmathleticssubject_detail {

// Ids 140, 144, 146 and 147 are used in both directions, as a request and as its answer. 141, 142
// and 143 are only sent here, while 139 and 145 are only received.
const unsigned short c_PacketRecord = 139;
const unsigned short c_PacketForward = 140;
const unsigned short c_PacketChallenge = 141;
const unsigned short c_PacketResetCoolDown = 142;
const unsigned short c_PacketAddChallenge = 143;
const unsigned short c_PacketHistory = 144;
const unsigned short c_PacketAward = 145;
const unsigned short c_PacketTopList = 146;
const unsigned short c_PacketReceiveAward = 147;

const char* const c_BuyAffirmKey = "Affirm/athletics/buynum";
const char* const c_OpenFightSoundKey = "Sound/OpenFight";

// A page's time is any 64-bit number: the sum saturates instead of overflowing.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    // The limits are tested by subtracting from the extreme value, which can't overflow for the
    // given sign of b. Testing a + b afterwards would be too late, as signed overflow is
    // undefined.
    if (b > 0 && a > LLONG_MAX - b) return LLONG_MAX;
    if (b < 0 && a < LLONG_MIN - b) return LLONG_MIN;
    return a + b;
}

void Toast(const char* text, unsigned int kind) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), kind, false);
}

void Send(NetPacket& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

void SendNull(unsigned short id) {
    NetPacket_Null packet(id);
    Send(packet);
}

void SendInt(unsigned short id, int value) {
    NetPacket_Int packet(id);
    packet.n1 = value;
    Send(packet);
}

void OperateLog(unsigned int a, unsigned int b, unsigned int c) {
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(a, b, c);
}

// The hero's VIP row, clamped to the last one; null while the tables are not
// loaded or hold no row (then nothing is allowed).
const VipCapability* VipRow(const QMHeroUnit& hero) {
    if (!theAtt.isGlobalDatabaseLoaded()) return nullptr;
    return theAtt.GetVipCapability(static_cast<int>(hero.get_SingleValue(SVC_Vip)));
}

// The rank award row for index, clamped to the last one; null when the table
// is not loaded or empty.
const TopListAwardAtt* AwardRow(unsigned int index) {
    if (!theAtt.isGlobalDatabaseLoaded()) return nullptr;
    const std::vector<TopListAwardAtt>& rows = theAtt.topListAwards;
    if (rows.empty()) return nullptr;
    // With 10 rows, index 12 gives row 9.
    return &rows[index < rows.size() ? index : rows.size() - 1];
}

}  // namespace qmathleticssubject_detail

QMAthleticsSubject::QMAthleticsSubject()
    : event(), currentRank(0), lastRank(0), bestRank(0), challengesUsed(0), challengesBought(0), coolDownEnd(0),
      rivals(), history(), refreshTime(0), cw(0), awardFlags(0) {}

QMAthleticsSubject::~QMAthleticsSubject() {}

bool QMAthleticsSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    return QMSubject::Initialize(ownerHero, bit, parentSubject);
}

// The current rank has no attribute in SerializeXml. It travels in the hero's SVC_Rank value
// instead: it is put there before the page is handled and FinishSerializeXml takes it back after a
// load.
void QMAthleticsSubject::PrepareSerializeXml(signed char, signed char) {
    if (owner) owner->ModifySingleValue(SVC_Rank, currentRank, false, false);
}

bool QMAthleticsSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    using namespace qmathleticssubject_detail;
    SerializeXmlAttCvtEx(load, node, "CC", challengesUsed);
    SerializeXmlAttCvtEx(load, node, "AC", challengesBought);
    SerializeXmlAttCvtEx(load, node, "CW", cw);
    SerializeXmlAttCvtEx(load, node, "LR", lastRank);
    SerializeXmlAttCvtEx(load, node, "MaxR", bestRank);
    // The mask passes through a signed integer for the converter. Casting there and back keeps all
    // 32 bits, including bit 31, which makes the number negative in between.
    int32_t flags = static_cast<int32_t>(awardFlags);
    SerializeXmlAttCvtEx(load, node, "RTA", flags);
    awardFlags = static_cast<uint32_t>(flags);
    if (!load) {
        long long st = refreshTime;
        long long cd = coolDownEnd;
        SerializeXmlAttCvtEx(load, node, "ST", st);
        SerializeXmlAttCvtEx(load, node, "CD", cd);
        return true;
    }
    int64_t now = 0;
    // Without a clock the offsets in the page can't be turned into times, so both are cleared
    // instead of keeping stale ones.
    if (!ClockSeconds(now)) {
        refreshTime = 0;
        coolDownEnd = 0;
        return true;
    }
    long long st = 0;
    long long cd = 0;
    SerializeXmlAttCvtEx(load, node, "ST", st);
    SerializeXmlAttCvtEx(load, node, "CD", cd);
    refreshTime = SaturatingAdd(now, static_cast<int64_t>(st));
    // On loading, CD is a number of seconds from now: at clock 1000 a CD of 90 ends at 1090. Zero
    // stays zero and means that no cool-down runs, whereas ST is always added to the clock.
    coolDownEnd = cd != 0 ? SaturatingAdd(now, static_cast<int64_t>(cd)) : 0;
    return true;
}

void QMAthleticsSubject::FinishSerializeXml(signed char load, signed char) {
    // Only a load reads the hero's value back.
    if (load && owner) currentRank = owner->get_SingleValue(SVC_Rank);
}

bool QMAthleticsSubject::Challenge(unsigned int rival) {
    using namespace qmathleticssubject_detail;
    // Rivals are numbered from 1 here, unlike the rivals array, which FlushForward fills from
    // index 0.
    if (!owner || rival < 1 || rival > c_RivalCount) return false;
    if (challengesUsed >= c_ChallengesPerDay) {
        Toast("挑战次数已经使用完毕", 5);
        return false;
    }
    int64_t now = 0;
    // Without a clock the cool-down can't be judged, so the challenge is refused without a toast.
    if (!ClockSeconds(now)) return false;
    if (now < coolDownEnd) {
        Toast("你之前挑战失败，请稍等", 5);
        return false;
    }
    // challengesUsed is not raised here; the new count comes with the next record packet. A true
    // result therefore means that the request was issued, not that a fight has begun.
    SendInt(c_PacketChallenge, static_cast<int>(rival));
    if (AppDelegate* app = sharedAppDelegate()) {
        const kdx_singlebyte::XString sound = app->getConfig().FindAttribValueEx(c_OpenFightSoundKey);
        app->PlaySound(sound.c_str(), false);
    }
    OperateLog(15, 2, 0);
    return true;
}

// Checks run from the cheapest reason to the price: at least one challenge used, the VIP limit,
// then the gold. True means that the purchase was requested or that the player was asked, so
// callers can't take it as bought.
bool QMAthleticsSubject::AddChallengeCount() {
    using namespace qmathleticssubject_detail;
    if (!owner) return false;
    if (challengesUsed == 0) {
        Toast("无须购买挑战次数", 5);
        return false;
    }
    const VipCapability* vip = VipRow(*owner);
    // A missing VIP row counts as a limit of 0, which the next test refuses. The same test rules
    // out negative limits before the cast to unsigned.
    const int limit = vip ? vip->athleticsBuyCount : 0;
    if (limit <= 0 || challengesBought >= static_cast<unsigned int>(limit)) {
        Toast("购买挑战次数达到上限", 5);
        return false;
    }
    // The price depends on how many were already bought, so it has to be worked out anew for each
    // purchase.
    const unsigned int price = ChallengePrice(challengesBought);
    if (static_cast<long long>(owner->GetCurrency(MoneyClassify_Gold)) < static_cast<long long>(price)) {
        Toast("元宝数量不足", 5);
        return false;
    }
    AppDelegate* app = sharedAppDelegate();
    // A nonzero number under this key skips the question. Text that is empty or not a number reads
    // as 0 and leads to the question.
    if (app && std::atoi(app->getProfile().FindAttribValueEx(c_BuyAffirmKey).c_str()) != 0) {
        // Passing only the first-answer bit takes the same path as a confirmed question, but
        // leaves the stored setting untouched.
        SendAddChallengeCount(PlayerNotices::kAnswerFirst);
        return true;
    }
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8("要花费%d元宝购买挑战次数吗?"), static_cast<int>(price));
    PlayerQuestion question;
    question.text = text.c_str();
    question.withValue = true;
    question.valueIcon = PlayerNotices::kValueIconGold;
    question.value = price;
    question.firstCaption = __language_translate_utf8("确 定");
    // The answer handler uses no field of the subject, so nothing here has to be kept for it while
    // the question is open.
    PlayerNotices::Get().Ask(question, PlayerAnswer(&QMAthleticsSubject::SendAddChallengeCount));
    return true;
}

void QMAthleticsSubject::SendAddChallengeCount(unsigned int buttons) {
    using namespace qmathleticssubject_detail;
    // buttons is a bit mask. Without the confirm bit nothing is sent, and a switch-off bit on its
    // own is not stored either.
    if (!(buttons & PlayerNotices::kAnswerFirst)) return;
    AppDelegate* app = sharedAppDelegate();
    if (app && (buttons & PlayerNotices::kAnswerSwitchOff))
        app->getProfile().AddAttribEx(c_BuyAffirmKey) = "1";
    SendNull(c_PacketAddChallenge);
    OperateLog(15, 0, 0);
}

bool QMAthleticsSubject::ResetCoolDown() {
    using namespace qmathleticssubject_detail;
    if (!owner) return false;
    const VipCapability* vip = VipRow(*owner);
    if (!vip || !vip->athleticsResetCoolDown) {
        Toast("vip级别过低,无法冷却时间", 5);
        return false;
    }
    int64_t now = 0;
    if (!ClockSeconds(now)) return false;
    const int64_t left = SaturatingAdd(coolDownEnd, -now);
    // A cool-down that is already over counts as success: no request is sent and no gold is
    // needed.
    if (left < 1) return true;
    // Only tests that the gold suffices; nothing is deducted here, and coolDownEnd stays until a
    // record packet replaces it.
    if (static_cast<int64_t>(owner->GetCurrency(MoneyClassify_Gold)) < static_cast<int64_t>(CoolDownPrice(left))) {
        Toast("元宝数量不足", 5);
        return false;
    }
    SendNull(c_PacketResetCoolDown);
    OperateLog(15, 1, 0);
    return true;
}

unsigned int QMAthleticsSubject::CoolDownPrice(int64_t secondsLeft) {
    if (secondsLeft <= 0) return 0;
    // Whole minutes, rounded up.
    const int64_t price = secondsLeft / 60 + (secondsLeft % 60 != 0 ? 1 : 0);
    return price > static_cast<int64_t>(UINT_MAX) ? UINT_MAX : static_cast<unsigned int>(price);
}

// Tests the index, the rank, the flag and the bag space in that order, and the first failure ends
// the call. On success only the request goes out; the flag is set when the answer to packet 147
// brings the new mask.
bool QMAthleticsSubject::ReceiveAward(unsigned int index) {
    using namespace qmathleticssubject_detail;
    if (!owner) return false;
    // Only 32 flag bits exist: a larger index has no flag to test or set.
    if (index >= c_AwardBits) {
        cocos2d::CCLog("athletics award index %u out of range", index);
        return false;
    }
    const TopListAwardAtt* row = AwardRow(index);
    if (!row) {
        cocos2d::CCLog("athletics award table empty");
        return false;
    }
    // A smaller rank is better, so a row asking for rank 10 refuses a best rank of 12 and accepts
    // 8. A best rank of 0 skips this test.
    if (bestRank != 0 && static_cast<long long>(row->value1) < static_cast<long long>(bestRank)) {
        Toast("排名未达到", 5);
        return false;
    }
    // The shift is defined only because larger indexes were turned away above. A mask of 5 means
    // that awards 0 and 2 are taken.
    if (awardFlags & (1u << index)) {
        Toast("已经领取过该奖励了", 2);
        return false;
    }
    // An award that names an item must fit the bags; the hero's test shows
    // its own toast first.
    const _GUID noItem = {};
    // An award without an item skips the bag test altogether.
    if (!(row->itemGuid == noItem) && !owner->TestAwardTopListGift(row->itemGuid)) {
        Toast("你的背包空间不足", 3);
        return false;
    }
    SendInt(c_PacketReceiveAward, static_cast<int>(index));
    OperateLog(15, 3, 0);
    return true;
}

// The three queries carry no data and return at once. This one is answered through FlushForward,
// QueryHistory through FlushHistory, and QueryTopList goes to the main layer's dialog without
// passing through the subject.
void QMAthleticsSubject::QueryForward() const {
    qmathleticssubject_detail::SendNull(qmathleticssubject_detail::c_PacketForward);
}

void QMAthleticsSubject::QueryHistory() const {
    qmathleticssubject_detail::SendNull(qmathleticssubject_detail::c_PacketHistory);
}

void QMAthleticsSubject::QueryTopList() const {
    qmathleticssubject_detail::SendNull(qmathleticssubject_detail::c_PacketTopList);
}

void QMAthleticsSubject::FlushRecord(const NetPacket_AthleticsRecord& record) {
    int64_t now = 0;
    // Zero stands for a clock that couldn't be read, and both times are then cleared below.
    // Otherwise 90 seconds of cool-down received at clock 1000 end at 1090.
    if (!ClockSeconds(now)) now = 0;
    challengesUsed = record.challengesUsed;
    challengesBought = record.challengesBought;
    if (now != 0) {
        coolDownEnd = now + static_cast<int64_t>(record.cooldownSecs);
        refreshTime = now + static_cast<int64_t>(record.refreshSecs);
    } else {
        coolDownEnd = 0;
        refreshTime = 0;
    }
    // Exactly one event is raised per record: 0 when the rank changed, 1 when only the other
    // values may have. Counts, times and rank are stored before it, so listeners can read them
    // from the subject.
    if (record.rank != currentRank) {
        currentRank = record.rank;
        event(this, 0);
    } else {
        event(this, 1);
    }
    // Rank 8 replaces a best rank of 12, but 20 doesn't. Zero means that no best rank is known
    // yet, so the first record fills it.
    if (bestRank == 0 || record.rank < bestRank) bestRank = record.rank;
}

void QMAthleticsSubject::FlushForward(const NetPacket_AthleticsForward& list) {
    // The received count is limited to the size of the rivals array before it is used as an index.
    // Slots beyond it only get rank 0 and keep their other old contents, so readers must check the
    // rank first.
    const unsigned int n = list.count < c_RivalCount ? list.count : c_RivalCount;
    for (unsigned int i = 0; i < n; ++i) rivals[i] = list.units[i];
    for (unsigned int i = n; i < c_RivalCount; ++i) rivals[i].rank = 0;
    event(this, 2);
}

void QMAthleticsSubject::FlushHistory(const NetPacket_AthleticsHistory& list) {
    // Limited before the copy, since the count comes from the packet and lines holds no more than
    // c_MaxLines. The old history is replaced, not extended.
    const unsigned int n = list.count < NetPacket_AthleticsHistory::c_MaxLines ? list.count
                                                                               : NetPacket_AthleticsHistory::c_MaxLines;
    history.assign(list.lines, list.lines + n);
    event(this, 3);
}

namespace qmathleticssubject_detail {

// Gives an empty pointer when the app, the hero or the subject is missing, and the handlers then
// drop the packet. The shared pointer keeps the subject alive while its listeners run.
stl::shared_ptr<QMAthleticsSubject> LeadHeroSubject() {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return stl::shared_ptr<QMAthleticsSubject>();
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    if (!hero) return stl::shared_ptr<QMAthleticsSubject>();
    return hero->QuerySubject<QMAthleticsSubject>("Athletics");
}

}  // namespace qmathleticssubject_detail

void ProcessPacket_AthleticsRecord(Iocp::Android::TcpClient*, NetPacket_AthleticsRecord& packet) {
    if (stl::shared_ptr<QMAthleticsSubject> subject = qmathleticssubject_detail::LeadHeroSubject())
        subject->FlushRecord(packet);
}

void ProcessPacket_AthleticsForward(Iocp::Android::TcpClient*, NetPacket_AthleticsForward& packet) {
    if (stl::shared_ptr<QMAthleticsSubject> subject = qmathleticssubject_detail::LeadHeroSubject())
        subject->FlushForward(packet);
}

void ProcessPacket_AthleticsHistory(Iocp::Android::TcpClient*, NetPacket_AthleticsHistory& packet) {
    if (stl::shared_ptr<QMAthleticsSubject> subject = qmathleticssubject_detail::LeadHeroSubject())
        subject->FlushHistory(packet);
}

// The rank award's packet means nothing to the client.
void ProcessPacket_AthleticsAward(Iocp::Android::TcpClient*, NetPacket_AthleticsAward&) {}

namespace qmathleticssubject_detail {

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

}  // namespace qmathleticssubject_detail

// The main layer's top-list dialog (made on first use) shows the nine rows.
void ProcessPacket_AthleticsTopList(Iocp::Android::TcpClient*, NetPacket_AthleticsTopList& packet) {
    if (CMainGameLayer* layer = qmathleticssubject_detail::MainLayer())
        AppDelegate::getSceneHooks()->setAthleticsTopList(layer, packet);
}

// An award taken: the subject keeps the server's new mask and the top-list
// dialog marks award n1 as taken.
void ProcessPacket_AthleticsTopListAward(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    // The whole mask is replaced, so bits absent from the answer are cleared. The dialog is told
    // afterwards and independently: it is updated even when there is no subject to hold the mask.
    if (stl::shared_ptr<QMAthleticsSubject> subject = qmathleticssubject_detail::LeadHeroSubject())
        subject->awardFlags = static_cast<uint32_t>(packet.n2);
    if (CMainGameLayer* layer = qmathleticssubject_detail::MainLayer())
        AppDelegate::getSceneHooks()->setTopListAwardReceived(layer, packet.n1);
}

// Each id is tied to a packet type and the function that takes it, and the two template arguments
// must agree. Packet 147 is sent as a NetPacket_Int but its answer is read as a NetPacket_IntInt.
// The ids are distinct, so the order of these calls doesn't matter.
void RegisterAthleticsPacketHandlers() {
    using namespace qmathleticssubject_detail;
    NetDispatch::SetGamePacketHandler(
        c_PacketAward, &NetDispatch::ReadThen<NetPacket_AthleticsAward, &ProcessPacket_AthleticsAward>);
    NetDispatch::SetGamePacketHandler(
        c_PacketTopList, &NetDispatch::ReadThen<NetPacket_AthleticsTopList, &ProcessPacket_AthleticsTopList>);
    NetDispatch::SetGamePacketHandler(
        c_PacketReceiveAward, &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_AthleticsTopListAward>);
    NetDispatch::SetGamePacketHandler(
        c_PacketRecord, &NetDispatch::ReadThen<NetPacket_AthleticsRecord, &ProcessPacket_AthleticsRecord>);
    NetDispatch::SetGamePacketHandler(
        c_PacketForward, &NetDispatch::ReadThen<NetPacket_AthleticsForward, &ProcessPacket_AthleticsForward>);
    NetDispatch::SetGamePacketHandler(
        c_PacketHistory, &NetDispatch::ReadThen<NetPacket_AthleticsHistory, &ProcessPacket_AthleticsHistory>);
}

}  // namespace Tessarine
