/*
 * Connects the lottery packet numbers to handlers that update the hero's subjects and the lottery
 * screen. Each working handler calls Find for the objects it needs. The state packets write the
 * subject first and then refresh the wheel, because the wheel reads its figures from the subject.
 * Record packets go straight to a visible wheel. ShowLotteryAward is not registered here: its
 * caller hands it the award packet and learns from the result whether a wheel took it.
 */
#include "ui/screens/activity/LotteryPacketHandlers.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "net/NetDispatch.h"
#include "subject/QMLotteryDrawSubject.h"
#include "ui/screens/activity/LotteryDrawLayer.h"
#include "ui/screens/activity/LotteryWheelLayer.h"
#include "ui/screens/activity/RedeemItemLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace lotterypackethandlers_detail {

const unsigned int kToastSeconds = 3;
// Says that the event is not open. It goes through the language lookup before it is shown.
const char kClosedToast[] = "活动未开启";

template <class P, void (*H)(Iocp::Android::TcpClient*, P&)>
void Register(unsigned short id) {
    // The packet type and the handler are template arguments, so a pair that does not fit together
    // fails to compile.
    NetDispatch::SetGamePacketHandler(id, &NetDispatch::ReadThen<P, H>);
}

// What every handler works on; empty members when missing.
struct Target {
    // Keeps the hero alive while the raw subject pointers below are used, so they should not
    // outlive this struct.
    stl::shared_ptr<QMHeroUnit> hero;
    QMShootSunSubject* luxury = nullptr;
    QMLotteryDrawSubject* normal = nullptr;
    CMainGameLayer* layer = nullptr;
    // The lottery screen as far as it has been built: a packet does not
    // build it.
    CLotteryDrawLayer* dialog = nullptr;
};

// Starts with every member empty and fills in what exists. The hero and the screen are looked up
// separately, so either can be present without the other, and each handler tests what it uses.
Target Find() {
    Target t;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return t;
    t.hero = app->getLeadHero();
    if (t.hero) {
        t.luxury = t.hero->shootSunSubject.get();
        t.normal = t.hero->lotteryDrawSubject.get();
    }
    t.layer = app->getMainGameLayer();
    // The cast is unchecked: it relies on getBuiltLotteryDrawLayer handing back a
    // CLotteryDrawLayer or null.
    if (t.layer) t.dialog = static_cast<CLotteryDrawLayer*>(t.layer->getBuiltLotteryDrawLayer());
    return t;
}

// Null when the screen is not built, is hidden or shows the other wheel, so one test by the caller
// covers all three.
CLuxuryLotteryDrawLayer* VisibleLuxury(const Target& t) { return t.dialog ? t.dialog->visibleLuxury() : nullptr; }
CNormalLotteryDrawLayer* VisibleNormal(const Target& t) { return t.dialog ? t.dialog->visibleNormal() : nullptr; }

}  // namespace lotterypackethandlers_detail

// Updates the counters after a draw and leaves the event time and the award state alone. The
// fields are written before RefreshDatas, which reads them back from the subject.
void ProcessPacket_ShootSun_ReturnInfo(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    using namespace lotterypackethandlers_detail;
    const Target t = Find();
    if (!t.luxury) return;
    t.luxury->Free = static_cast<uint32_t>(packet.n1);
    t.luxury->Shoots = static_cast<uint32_t>(packet.n2);
    if (CLuxuryLotteryDrawLayer* wheel = VisibleLuxury(t)) wheel->RefreshDatas();
}

void ProcessPacket_ShootSun_AwardGift(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    using namespace lotterypackethandlers_detail;
    const Target t = Find();
    // Only stored; nothing on the screen is redrawn for it here.
    if (t.luxury) t.luxury->Award = packet.n1;
}

void ProcessPacket_ShootSun_Info(Iocp::Android::TcpClient*, NetPacket_ShootSunInfo& packet) {
    using namespace lotterypackethandlers_detail;
    const Target t = Find();
    if (!t.layer || !t.luxury) return;
    t.luxury->Free = packet.freeDraws;
    t.luxury->Shoots = packet.drawsMade;
    t.luxury->SetTimeLeft(packet.activityTime);
    t.luxury->Award = packet.awardState;
    // Zero time left means that the event is closed, and any other value means open.
    const bool open = packet.activityTime != 0;
    // The toast shows whether or not the screen is open.
    if (!open) TipInfoLayer::create(__language_translate_utf8(kClosedToast), kToastSeconds, false);
    // Tests the container and not the luxury wheel, because that wheel is still hidden when its
    // tab is pressed and this reply is what makes it appear.
    if (t.dialog && t.dialog->isVisible()) t.dialog->showLuxury(open);
}

// The list is not stored anywhere else, so one that arrives while the luxury wheel is hidden is
// dropped.
void ProcessPacket_ShootSun_AllRecord(Iocp::Android::TcpClient*, NetPacket_ShootSunRecords& packet) {
    using namespace lotterypackethandlers_detail;
    if (CLuxuryLotteryDrawLayer* wheel = VisibleLuxury(Find())) wheel->RefreshRecord(packet);
}

void ProcessPacket_ShootSun_SingleRecord(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    using namespace lotterypackethandlers_detail;
    if (CLuxuryLotteryDrawLayer* wheel = VisibleLuxury(Find())) wheel->InsertNewRecord(packet);
}

// Registered under 349 with an empty body, so the list is discarded.
void ProcessPacket_ShootSun_TopList(Iocp::Android::TcpClient*, NetPacket_ShootSunRecords&) {}

void ProcessPacket_ShootSun_RedeemItem(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    using namespace lotterypackethandlers_detail;
    const Target t = Find();
    if (!t.luxury) return;
    // The bits are kept even when no popup exists. Passing false to getRedeemLayer below asks for
    // the popup without building it, so only one opened before is refreshed.
    t.luxury->redeemItem = static_cast<uint32_t>(packet.n1);
    CLuxuryLotteryDrawLayer* wheel = VisibleLuxury(t);
    if (CRedeemItemLayer* popup = wheel ? wheel->getRedeemLayer(false) : nullptr) popup->InitData();
}

// The counterpart of the luxury reply, with the cool-down as a third value. It refreshes a visible
// normal wheel but does not bring it forward.
void ProcessPacket_LotteryDraw_ReturnInfo(Iocp::Android::TcpClient*, NetPacket_IntIntInt& packet) {
    using namespace lotterypackethandlers_detail;
    const Target t = Find();
    if (!t.normal) return;
    t.normal->Free = static_cast<uint32_t>(packet.n1);
    t.normal->Times = static_cast<uint32_t>(packet.n2);
    t.normal->SetCoolDownLeft(static_cast<int64_t>(packet.n3));
    if (CNormalLotteryDrawLayer* wheel = VisibleNormal(t)) wheel->RefreshDatas();
}

void ProcessPacket_LotteryDraw_Info(Iocp::Android::TcpClient*, NetPacket_LotteryDrawInfo& packet) {
    using namespace lotterypackethandlers_detail;
    const Target t = Find();
    if (!t.layer || !t.normal) return;
    t.normal->Free = packet.freeDraws;
    // The normal wheel subtracts Times from the day's allowance: with 10 allowed and 3 stored here
    // it displays 7.
    t.normal->Times = packet.drawsLeft;
    t.normal->SetCoolDownLeft(static_cast<int64_t>(packet.coolDown));
    // Unlike the draw reply, this one brings the normal wheel forward, so it needs only the
    // container to be visible.
    if (t.dialog && t.dialog->isVisible()) t.dialog->showNormal();
}

void ProcessPacket_LotteryDraw_AllRecord(Iocp::Android::TcpClient*, NetPacket_ShootSunRecords& packet) {
    using namespace lotterypackethandlers_detail;
    if (CNormalLotteryDrawLayer* wheel = VisibleNormal(Find())) wheel->RefreshRecord(packet);
}

void ProcessPacket_LotteryDraw_SingleRecord(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    using namespace lotterypackethandlers_detail;
    if (CNormalLotteryDrawLayer* wheel = VisibleNormal(Find())) wheel->InsertNewRecord(packet);
}

// The two kinds share one path, because the normal wheel derives from the luxury one and its
// pointer fits the same variable. False means that no animation was started.
bool ShowLotteryAward(NetPacket_AwardItemsShowTip& packet) {
    using namespace lotterypackethandlers_detail;
    const Target t = Find();
    CLuxuryLotteryDrawLayer* wheel = nullptr;
    if (packet.showWhere == 1)
        wheel = VisibleLuxury(t);
    else if (packet.showWhere == 4)
        wheel = VisibleNormal(t);
    if (!wheel) return false;
    wheel->PlayAnimation(packet);
    return true;
}

// Each number must keep its own packet type, since that type decides how the bytes are read. The
// record packets of the two wheels share types, so swapping 347 with 353 or 348 with 354 would
// still compile and feed the wrong wheel.
void RegisterLotteryPacketHandlers() {
    using namespace lotterypackethandlers_detail;
    Register<NetPacket_IntInt, &ProcessPacket_ShootSun_ReturnInfo>(344);
    Register<NetPacket_Int, &ProcessPacket_ShootSun_AwardGift>(345);
    Register<NetPacket_ShootSunInfo, &ProcessPacket_ShootSun_Info>(346);
    Register<NetPacket_ShootSunRecords, &ProcessPacket_ShootSun_AllRecord>(347);
    Register<NetPacket_IntString, &ProcessPacket_ShootSun_SingleRecord>(348);
    Register<NetPacket_ShootSunRecords, &ProcessPacket_ShootSun_TopList>(349);
    Register<NetPacket_Int, &ProcessPacket_ShootSun_RedeemItem>(350);
    Register<NetPacket_IntIntInt, &ProcessPacket_LotteryDraw_ReturnInfo>(351);
    Register<NetPacket_LotteryDrawInfo, &ProcessPacket_LotteryDraw_Info>(352);
    Register<NetPacket_ShootSunRecords, &ProcessPacket_LotteryDraw_AllRecord>(353);
    Register<NetPacket_IntString, &ProcessPacket_LotteryDraw_SingleRecord>(354);
}

}  // namespace Tessarine
