#pragma once
// Receive dispatch: turns each frame of the game and server-list connections
// into a packet of the class its id calls for and hands it to the id's
// handler. Packet 1 carries further frames, zlib-compressed.
#include "base/Delegate.h"
#include "net/NetPacket.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

class NetDispatch {
public:
    // Highest id either dispatcher looks at; 397 itself has no handler.
    static constexpr unsigned short c_MaxPacketId = 397;
    // Merged packets inside merged packets are unpacked this deep; deeper
    // ones are dropped.
    static constexpr int c_MaxMergedDepth = 4;
    // Decompressed bytes allowed for one frame from the socket, counted over
    // every merged packet nested in it.
    static constexpr unsigned long c_MaxMergedBytesPerFrame = 1ul << 20;

    NetDispatch() = default;
    virtual ~NetDispatch() = default;
    NetDispatch(const NetDispatch&) = delete;
    NetDispatch& operator=(const NetDispatch&) = delete;

    // The receive delegates of the two connections (frame start, frame length).
    void onReceiveClientData(Iocp::Android::TcpClient* client, void* frame, long length);
    void onReceiveSvrlistData(Iocp::Android::TcpClient* client, void* frame, long length);

    // Id 1: the stream stands after the frame header.
    void ProcessPacket_MergedPacket(Iocp::Android::TcpClient* client, const NetReadStream& stream);

    // Every frame of the game connection counts as an answer for the heartbeat.
    KDX::Delegate<void()> OnServerMsgReturn;

    // Handlers of the libraries built on the network (hero, subjects, screens)
    // cannot be named here, so each registers its ids at start-up; the
    // built-in cases come first. One handler per id for the whole process.
    typedef void (*GamePacketHandler)(Iocp::Android::TcpClient* client, const NetReadStream& stream);
    // Null removes the id's handler; ids 0 and from c_MaxPacketId are refused.
    static bool SetGamePacketHandler(unsigned short id, GamePacketHandler handler);
    static GamePacketHandler GetGamePacketHandler(unsigned short id);
    // A registrable handler that reads a packet of class P and calls H with
    // it when the read succeeded:
    //   SetGamePacketHandler(40, &NetDispatch::ReadThen<NetPacket_LoadHero, &ProcessPacket_LoadHero>);
    template <class P, void (*H)(Iocp::Android::TcpClient*, P&)>
    static void ReadThen(Iocp::Android::TcpClient* client, const NetReadStream& stream) {
        ReadAndHandle<P>(client, stream, H);
    }

protected:
    // The game connection's selection by id; true when the id has a handler.
    virtual bool DispatchGamePacket(Iocp::Android::TcpClient* client, unsigned short id,
                                    const NetReadStream& stream);

    // The game connection's pushed-file chunk (2), authorisation answer (5),
    // version reply (6) and ping reply (10).
    virtual void ProcessPacket_DownloadFile(Iocp::Android::TcpClient* client, NetPacket_DownloadFile& packet);
    virtual void ProcessPacket_QueryAuthInfo(Iocp::Android::TcpClient* client, NetPacket_StringString& packet);
    virtual void ProcessPacket_VerifyVersion(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
    virtual void ProcessPacket_Ping(Iocp::Android::TcpClient* client, NetPacket_Ping& packet);

    // The server-list connection's replies.
    virtual void OnSvrlistError(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
    virtual void OnSvrlistServers(Iocp::Android::TcpClient* client, NetPacket_ListGameServer& packet);

    // Reads a packet of class P from the frame and calls the handler only when
    // it read without error. The packet dies with the call.
    template <class P, class H>
    static void ReadAndHandle(Iocp::Android::TcpClient* client, const NetReadStream& stream, H&& handler) {
        P packet(0);
        if (packet.ReadStream(stream)) handler(client, packet);
    }

private:
    int m_mergedDepth = 0;            // merged packets being walked now
    unsigned long m_mergedBytes = 0;  // decompressed for the current socket frame
};

}  // namespace Tessarine
