/*
 * Holds a hero's count-downs as absolute end times and works out the seconds left or passed by
 * subtracting the clock on each query. Timers come from a loaded page or from the server's packet,
 * which is routed to the lead hero's pool and there starts or stops one kind. Starting and
 * stopping tell the listeners through the event; loading does not. Nothing here removes a timer
 * that has run out: it stays until it is stopped, replaced or the page is loaded again.
 */
#include "subject/QMTimePoolSubject.h"

#include <climits>
#include <cstring>

#include "app/AppDelegate.h"
#include "cocos2d/CCCommon.h"
#include "net/NetDispatch.h"
#include "subject/ClockSeconds.h"
#include "tables/AttributeConverters.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmtimepoolsubject_detail {

const unsigned short c_PacketTimerSecsChg = 103;

// The clock for a new end time: 0, logged, when it cannot be read.
int64_t ClockOrZero() {
    int64_t seconds = 0;
    if (!ClockSeconds(seconds)) cocos2d::CCLog("error in gettimeofday");
    return seconds;
}

// A page's "time" is any 64-bit number: the sum saturates instead of
// overflowing.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    // The limit is moved to the other side so that the test itself cannot overflow: with a =
    // LLONG_MAX - 5 and b = 10, a is above LLONG_MAX - 10 and the result is LLONG_MAX.
    if (b > 0 && a > LLONG_MAX - b) return LLONG_MAX;
    if (b < 0 && a < LLONG_MIN - b) return LLONG_MIN;
    return a + b;
}

// A plain cast of a large 64-bit difference could change its sign; 3000000000 becomes 2147483647
// instead.
int ClampToInt(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace qmtimepoolsubject_detail

QMTimePoolSubject::QMTimePoolSubject() : timers(), clientBits(0), event() {}

QMTimePoolSubject::~QMTimePoolSubject() {}

bool QMTimePoolSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    clientBits = 0;
    return true;
}

bool QMTimePoolSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    using namespace qmtimepoolsubject_detail;
    if (load) {
        // Cleared before reading, so a page without "t" children leaves no timers.
        timers.clear();
        for (const REF<kdx_singlebyte::XmlNode>& child : node.m_Nodes) {
            if (!child || std::strcmp(child->m_NameText.name.c_str(), "t") != 0) continue;
            TimePool_TimerUnit timer = {};
            long long left = 0;
            SerializeXmlEnumAtt(load, *child, "e", timer.kind);
            SerializeXmlAttCvtEx(load, *child, "Synch", timer.synch);
            SerializeXmlAttCvtEx(load, *child, "LastSecs", timer.length);
            SerializeXmlAttCvtEx(load, *child, "Loop", timer.loop);
            SerializeXmlAttCvtEx(load, *child, "time", left);
            // The page gives seconds left, not an end time: 90 left at clock 1000 is stored as
            // 1090.
            timer.endTime = SaturatingAdd(static_cast<int64_t>(left), ClockOrZero());
            timers.push_back(timer);
        }
    }
    SerializeXmlAttCvtEx(load, node, "bitClient", clientBits);
    return true;
}

void QMTimePoolSubject::AddTimer(TimePoolClassify kind, int seconds, bool synch, bool loop) {
    for (std::vector<TimePool_TimerUnit>::iterator it = timers.begin(); it != timers.end(); ++it) {
        if (it->kind != kind) continue;
        // An existing kind 0 timer stays as it is and no event fires.
        if (kind == 0) return;
        // Erasing invalidates the iterator, so the loop must be left at once.
        timers.erase(it);
        break;
    }
    TimePool_TimerUnit timer = {};
    timer.kind = kind;
    timer.endTime = qmtimepoolsubject_detail::ClockOrZero() + seconds;
    timer.synch = synch;
    timer.length = seconds;
    timer.loop = loop;
    timers.push_back(timer);
    // Fired after the timer is in the list, so a listener that queries the pool finds the new one.
    event(kind, seconds, 0);
}

void QMTimePoolSubject::DelTimer(TimePoolClassify kind, bool) {
    for (std::vector<TimePool_TimerUnit>::iterator it = timers.begin(); it != timers.end(); ++it) {
        if (it->kind != kind) continue;
        // Saved first, because the iterator is no longer valid after the erase. Without a matching
        // timer no event fires.
        const int length = it->length;
        timers.erase(it);
        event(kind, 0, length);
        return;
    }
}

int QMTimePoolSubject::GetTimerLastSecs(TimePoolClassify kind) const {
    using namespace qmtimepoolsubject_detail;
    for (const TimePool_TimerUnit& timer : timers) {
        if (timer.kind != kind) continue;
        int64_t now = 0;
        if (!ClockSeconds(now)) return 0;
        // An end time of 1090 read at clock 1100 gives -10.
        return ClampToInt(SaturatingAdd(timer.endTime, -now));
    }
    return 0;
}

int QMTimePoolSubject::GetTimerPassedSecs(TimePoolClassify kind) const {
    using namespace qmtimepoolsubject_detail;
    for (const TimePool_TimerUnit& timer : timers) {
        if (timer.kind != kind) continue;
        int64_t now = 0;
        // Without a clock the timer counts as fully elapsed.
        if (!ClockSeconds(now)) return timer.length;
        const int64_t left = SaturatingAdd(timer.endTime, -now);
        // With length 120 and 90 left the answer is 30. A timer that has run out, or has more left
        // than its length, reports the whole length.
        if (left > 0 && timer.length >= left) return static_cast<int>(timer.length - left);
        return timer.length;
    }
    return -1;
}

// True for a timer that has run out as well, as long as it is still in the list.
bool QMTimePoolSubject::HasTimer(TimePoolClassify kind) const {
    for (const TimePool_TimerUnit& timer : timers)
        if (timer.kind == kind) return true;
    return false;
}

void QMTimePoolSubject::OnServerSynch(TimePoolClassify kind, int seconds) {
    if (seconds == 0)
        DelTimer(kind, false);
    else
        AddTimer(kind, seconds, false, false);
}

void ProcessPacket_TimerSecsChg(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    // A packet that arrives before there is a lead hero with a time pool is dropped.
    if (!hero || !hero->timePoolSubject) return;
    hero->timePoolSubject->OnServerSynch(static_cast<TimePoolClassify>(packet.n1), packet.n2);
}

void RegisterTimePoolPacketHandlers() {
    NetDispatch::SetGamePacketHandler(qmtimepoolsubject_detail::c_PacketTimerSecsChg,
                                      &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_TimerSecsChg>);
}

}  // namespace Tessarine
