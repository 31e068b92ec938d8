/*
 * Routes decoded chat packets to the lead hero's chat models, or to the scene hooks for a private
 * dialog. RegisterChatPacketHandlers ties each packet id to a reader for its packet type followed
 * by its handler, and has to run before such packets can arrive here. The handlers keep no state
 * of their own: each looks up the hero afresh and holds a shared pointer to it while it works.
 */
#include "unit/ChatPacketHandlers.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "net/NetDispatch.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace chatpackethandlers_detail {

const char* const c_SelfChatText = "不能与自己私聊";
const unsigned int c_ToastSeconds = 3;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// The channel as the hero's chat routing takes it; -1 for one beyond the
// broadcast, so a huge raw value cannot wrap into a valid index.
int ChannelOf(unsigned int channel) {
    // The comparison is made unsigned, before the cast. With the broadcast channel at 4, a raw 4
    // stays 4, while 5 and 4294967295 both become -1.
    return channel <= static_cast<unsigned int>(QMHeroUnit::kChatBroadcast) ? static_cast<int>(channel) : -1;
}

// The returned pointer is borrowed from the hero and may be null. Callers keep their shared
// pointer to the hero while using it.
QMBaseChat* SystemChat(QMHeroUnit& hero) {
    return hero.chats[ChatType_System].get();
}

template <class P, void (*H)(Iocp::Android::TcpClient*, P&)>
void Register(unsigned short id) {
    // The handler is a template argument, so every packet type and handler pair yields its own
    // plain function and the table needs no extra data. A handler whose packet type differs from P
    // does not compile.
    NetDispatch::SetGamePacketHandler(id, &NetDispatch::ReadThen<P, H>);
}

}  // namespace chatpackethandlers_detail

void ProcessPacket_SynchMsg(Iocp::Android::TcpClient*, NetPacket_Msg& packet) {
    using namespace chatpackethandlers_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const int channel = ChannelOf(packet.channel);
    if (!hero || channel < 0) return;
    hero->Chat_receivedNewMsg(channel, packet.text, packet.sender, packet.receiver, packet.vipLevel);
}

void ProcessPacket_Notice(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    using namespace chatpackethandlers_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    if (QMBaseChat* system = SystemChat(*hero)) system->OnReciveSystemBroadcast(packet.str1);
}

void ProcessPacket_ModuleNotice(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    using namespace chatpackethandlers_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    if (QMBaseChat* system = SystemChat(*hero)) system->OnReciveSystemModuleMsg(packet.str1);
}

void ProcessPacket_VoiceChat(Iocp::Android::TcpClient*, NetPacket_VoiceChat& packet) {
    using namespace chatpackethandlers_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const int channel = ChannelOf(packet.channel);
    if (!hero || channel < 0) return;
    hero->Chat_receiveVoiceChatMsg(channel, packet.sender, packet.voiceId, packet.recordTime);
}

void ProcessPacket_VoiceChat_RequestData(Iocp::Android::TcpClient*, NetPacket_VoiceChat_RequestData& packet) {
    using namespace chatpackethandlers_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // Empty data ends here, before the hero's chat is touched.
    if (!hero || packet.data.empty()) return;
    // The channel is not checked first as it is for packets 57 and 372, so a value beyond the
    // broadcast channel reaches the hero as -1.
    hero->Chat_receiveRequestVoiceChatDataMsg(ChannelOf(packet.channel), packet.voiceId, packet.data,
                                              packet.recordTime);
}

void ProcessPacket_OpenPrivateDlg(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    using namespace chatpackethandlers_detail;
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    if (!hero || !layer) return;
    // An exact byte comparison with the hero's shown name, so a difference in case counts as
    // another player. The return below keeps the dialog from opening for the hero.
    if (std::strcmp(packet.str1.c_str(), hero->get_ShowName().c_str()) == 0) {
        PlayerNotices::Get().Toast(__language_translate_utf8(c_SelfChatText), c_ToastSeconds, false);
        return;
    }
    AppDelegate::getSceneHooks()->openPrivateChatDialog(layer, packet.str1);
}

void RegisterChatPacketHandlers() {
    using chatpackethandlers_detail::Register;
    Register<NetPacket_Msg, &ProcessPacket_SynchMsg>(57);
    // Packets 151, 152 and 391 share one packet type, so the compiler cannot notice if their
    // handlers are swapped; check id against handler by hand when editing.
    Register<NetPacket_String, &ProcessPacket_Notice>(151);
    Register<NetPacket_String, &ProcessPacket_ModuleNotice>(152);
    Register<NetPacket_VoiceChat, &ProcessPacket_VoiceChat>(372);
    Register<NetPacket_VoiceChat_RequestData, &ProcessPacket_VoiceChat_RequestData>(373);
    Register<NetPacket_String, &ProcessPacket_OpenPrivateDlg>(391);
}

}  // namespace Tessarine
