/*
 * Connects packet ids to handlers, most of which have empty bodies. The handlers that act reach
 * the game through the application and return early when the part they need is absent. The two
 * stamina handlers depend on the lead hero's "FixTime" subject: 323 updates it and then sets the
 * glow of the main buttons from its reward flag, while 324 hands the taken periods to a scene
 * hook.
 */
#include "unit/TopListPacketHandlers.h"

#include "app/AppDelegate.h"
#include "net/NetDispatch.h"
#include "net/packets/ActivityPackets.h"
#include "net/packets/FriendBattlePackets.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMRandSceneNpcActivitySubject.h"
#include "subject/QMSubjectFactory.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace toplistpackethandlers_detail {

// Makes a plain function out of the packet class and its handler, which the dispatch table can
// hold. P has to be the handler's own parameter type or the line does not compile.
template <class P, void (*H)(Iocp::Android::TcpClient*, P&)>
void Register(unsigned short id) {
    NetDispatch::SetGamePacketHandler(id, &NetDispatch::ReadThen<P, H>);
}

// The main buttons that point at the timed events.
const int c_EventButtonA = 28;
const int c_EventButtonB = 39;
// World-boss statuses from this one on mean the boss event is over.
const int c_BossOverStatus = 2;

// Returned by value, so the caller's copy keeps the hero alive until its handler ends. Empty when
// there is no application or no lead hero.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// Switches both buttons together so they cannot disagree. A null layer is accepted, which lets
// ProcessPacket_SynStaminaStart call this without testing its own.
void SetEventButtons(CMainGameLayer* layer, bool on) {
    if (!layer) return;
    AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    hooks->setMainBtnEffect(layer, c_EventButtonA, on ? 1 : 0);
    hooks->setMainBtnEffect(layer, c_EventButtonB, on ? 1 : 0);
}

}  // namespace toplistpackethandlers_detail

// Passes the names on in packet order; without an application they are dropped.
void ProcessPacket_AthleticsTopThreeName(Iocp::Android::TcpClient*, NetPacket_3String& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->updataToplistName(packet.str1, packet.str2, packet.str3);
}

// The friend-battle model is never created, so its three packets find no one
// to tell.
void ProcessPacket_FriendBattleFlush(Iocp::Android::TcpClient*, NetPacket_FriendBattle_FlushFriends&) {}
void ProcessPacket_FriendBattleSynch(Iocp::Android::TcpClient*, NetPacket_FriendBattle_SynchPassed&) {}
void ProcessPacket_FriendBattleAssist(Iocp::Android::TcpClient*, NetPacket_Int&) {}

// Rob-soul replies and the general top list are read and not used.
void ProcessPacket_RobSoulFlushList(Iocp::Android::TcpClient*, NetPacket_RobSoulFlushList&) {}
void ProcessPacket_FlushChallenge(Iocp::Android::TcpClient*, NetPacket_RobSoulFlushChallenge&) {}
void ProcessPacket_RobSoulFight(Iocp::Android::TcpClient*, NetPacket_RobSoulAward&) {}
void ProcessPacket_RobSoulFlushInfo(Iocp::Android::TcpClient*, NetPacket_RobSoulFlushInfo&) {}
void ProcessPacket_RobSoulAdd(Iocp::Android::TcpClient*, NetPacket_Int&) {}
void ProcessPacket_RobSoulFightFail(Iocp::Android::TcpClient*, NetPacket_IntString&) {}
void ProcessPacket_RobSoulStart(Iocp::Android::TcpClient*, NetPacket_Int&) {}
void ProcessPacket_RobSoulAward(Iocp::Android::TcpClient*, NetPacket_RobSoulCircleAward&) {}
void ProcessPacket_FlushFight(Iocp::Android::TcpClient*, NetPacket_IntInt&) {}
void ProcessPacket_TopList(Iocp::Android::TcpClient*, NetPacket_TopList&) {}

// Needs the main game layer; a ranking that arrives without one is dropped and not kept for later.
void ProcessPacket_Common_TopList(Iocp::Android::TcpClient*, NetPacket_SoltTopList& packet) {
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr)
        AppDelegate::getSceneHooks()->showCommonTopList(layer, packet);
}

// The fixed periods' status: the main buttons 28 and 39 glow while the open
// period's stamina is untaken; between periods they go dark only when no
// other event (world boss, thief, award goods) keeps them lit.
void ProcessPacket_SynStaminaStart(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    using namespace toplistpackethandlers_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const stl::shared_ptr<QMFixTimeActivitySubject> fixTime =
        hero ? hero->QuerySubject<QMFixTimeActivitySubject>("FixTime") : stl::shared_ptr<QMFixTimeActivitySubject>();
    if (!fixTime) return;
    // May be null here. The subject is updated all the same, so the period is not lost when the
    // packet arrives before the main screen exists.
    CMainGameLayer* layer = MainLayer();
    // Must run before GetRewardFlg is read below, so that the flag is taken from the updated
    // subject.
    fixTime->StartFixTimeActivity(packet.n1, packet.n2);
    const int period = packet.n2;
    if (period == QMFixTimeActivitySubject::c_FirstPeriod || period == QMFixTimeActivitySubject::c_SecondPeriod) {
        // A taken reward gives false and sends 0 to both buttons; an untaken one sends 1. The
        // choice rests on the period in n2, not on n1.
        SetEventButtons(layer, !fixTime->GetRewardFlg());
    } else {
        // Both subjects must be found before the buttons may go dark. If one is missing, its event
        // cannot be ruled out and the buttons stay as they are.
        const stl::shared_ptr<QMRandSceneNpcActivitySubject> thief =
            hero->QuerySubject<QMRandSceneNpcActivitySubject>("RandSceneNpc");
        const stl::shared_ptr<QMGlobalBossSubject> boss = hero->QuerySubject<QMGlobalBossSubject>("GlobalBoss");
        // This branch can switch the glow off but not on. With no thief running and no award goods
        // waiting, boss status 1 leaves the buttons alone and status 2 turns them dark.
        if (thief && boss && !thief->IsRunning() && boss->status >= c_BossOverStatus && !hero->TestGetAwardGoods())
            SetEventButtons(layer, false);
    }
    // Runs after either branch, so the daily list is refreshed even when the buttons did not
    // change.
    if (layer) AppDelegate::getSceneHooks()->refreshEveryDayActivity(layer);
}

// The periods taken today, stored and played on the stamina screen (the
// hook does both, only while the screen can be had).
void ProcessPacket_SynGetRewardFlg(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    using namespace toplistpackethandlers_detail;
    CMainGameLayer* layer = MainLayer();
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // The subject is just tested for here, not changed; storing the mask is left to the hook.
    if (!layer || !hero || !hero->QuerySubject<QMFixTimeActivitySubject>("FixTime")) return;
    AppDelegate::getSceneHooks()->synFixTimeRewardFlg(layer, packet.n1);
}

// Several handlers take the same packet class, for example 207 and 209 with NetPacket_Int.
// Swapping two such ids still compiles, so check the number against the handler when editing.
void RegisterTopListPacketHandlers() {
    using toplistpackethandlers_detail::Register;
    Register<NetPacket_3String, &ProcessPacket_AthleticsTopThreeName>(148);
    Register<NetPacket_FriendBattle_FlushFriends, &ProcessPacket_FriendBattleFlush>(130);
    Register<NetPacket_FriendBattle_SynchPassed, &ProcessPacket_FriendBattleSynch>(132);
    Register<NetPacket_Int, &ProcessPacket_FriendBattleAssist>(133);
    Register<NetPacket_RobSoulFlushList, &ProcessPacket_RobSoulFlushList>(204);
    Register<NetPacket_RobSoulAward, &ProcessPacket_RobSoulFight>(205);
    Register<NetPacket_RobSoulFlushInfo, &ProcessPacket_RobSoulFlushInfo>(206);
    Register<NetPacket_Int, &ProcessPacket_RobSoulAdd>(207);
    Register<NetPacket_IntString, &ProcessPacket_RobSoulFightFail>(208);
    Register<NetPacket_Int, &ProcessPacket_RobSoulStart>(209);
    Register<NetPacket_RobSoulCircleAward, &ProcessPacket_RobSoulAward>(210);
    Register<NetPacket_RobSoulFlushChallenge, &ProcessPacket_FlushChallenge>(211);
    Register<NetPacket_IntInt, &ProcessPacket_FlushFight>(212);
    Register<NetPacket_TopList, &ProcessPacket_TopList>(157);
    Register<NetPacket_SoltTopList, &ProcessPacket_Common_TopList>(388);
    Register<NetPacket_IntInt, &ProcessPacket_SynStaminaStart>(323);
    Register<NetPacket_Int, &ProcessPacket_SynGetRewardFlg>(324);
}

}  // namespace Tessarine
