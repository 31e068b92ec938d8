#include "unit/TopListPacketHandlers.h"

#include "app/AppDelegate.h"
#include "net/NetDispatch.h"
#include "net/packets/ActivityPackets.h"
#include "net/packets/FriendBattlePackets.h"

namespace Tessarine {

namespace toplistpackethandlers_detail {

template <class P, void (*H)(Iocp::Android::TcpClient*, P&)>
void Register(unsigned short id) {
    NetDispatch::SetGamePacketHandler(id, &NetDispatch::ReadThen<P, H>);
}

}  // namespace toplistpackethandlers_detail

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

void ProcessPacket_Common_TopList(Iocp::Android::TcpClient*, NetPacket_SoltTopList& packet) {
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr)
        AppDelegate::getSceneHooks()->showCommonTopList(layer, packet);
}

// QMFixTimeActivitySubject (wave 3): StartFixTimeActivity(open, period), the
// main buttons' glow 28 and 39 and the daily-activity screen's refresh. The
// hero holds no such subject yet, so the status is dropped.
void ProcessPacket_SynStaminaStart(Iocp::Android::TcpClient*, NetPacket_IntInt&) {}

// QMFixTimeActivitySubject (wave 3): SetRewardFlg(mask) and the timed-activity
// screen's synGetRewardFlg(mask); dropped without the subject.
void ProcessPacket_SynGetRewardFlg(Iocp::Android::TcpClient*, NetPacket_Int&) {}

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
