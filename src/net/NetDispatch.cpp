/*
 * Routes received frames by packet id. A game-connection frame passes a length and id check, then
 * goes to a built-in case or to the handler registered in one process-wide table. A frame of id 1
 * is decompressed and the frames found inside go back through onReceiveClientData, so nesting is
 * plain recursion. Two counters on the object bound that recursion by depth and by decompressed
 * bytes. Server-list frames take a separate path that knows two ids and unpacks nothing.
 */
#include "net/NetDispatch.h"

#include <zlib.h>

#include <vector>

#include "net/NetFrame.h"

namespace Tessarine {

namespace netdispatch_detail {

// Keeps the nesting count right on every way out of a merged packet.
struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
};

}  // namespace netdispatch_detail

void NetDispatch::onReceiveClientData(Iocp::Android::TcpClient* client, void* frame, long length) {
    // Runs before the checks, so a null or short frame counts as an answer too, and frames
    // unpacked from a merged packet fire it again.
    if (OnServerMsgReturn) OnServerMsgReturn();
    // The cast keeps the comparison signed, so a negative length is refused here and does not
    // reach the unsigned cast below.
    if (!frame || length < static_cast<long>(c_NetFrameHeaderSize)) return;
    const unsigned short id = NetFrameId(static_cast<const uint8_t*>(frame));
    if (id == 0 || id >= c_MaxPacketId) return;
    NetReadStream stream(frame, static_cast<unsigned long>(length));
    DispatchGamePacket(client, id, stream);
}

// True says that the id has a handler, not that the packet was read: ReadAndHandle drops an
// unreadable one silently. The switch is tried first, so a table entry for 1, 2, 5, 6 or 10 is not
// reached from here.
bool NetDispatch::DispatchGamePacket(Iocp::Android::TcpClient* client, unsigned short id,
                                     const NetReadStream& stream) {
    switch (id) {
        case 1:
            ProcessPacket_MergedPacket(client, stream);
            return true;

        case 2:
            ReadAndHandle<NetPacket_DownloadFile>(
                client, stream,
                [this](Iocp::Android::TcpClient* c, NetPacket_DownloadFile& p) { ProcessPacket_DownloadFile(c, p); });
            return true;
        case 5:
            ReadAndHandle<NetPacket_StringString>(
                client, stream,
                [this](Iocp::Android::TcpClient* c, NetPacket_StringString& p) { ProcessPacket_QueryAuthInfo(c, p); });
            return true;
        case 6:
            ReadAndHandle<NetPacket_IntInt>(client, stream,
                                            [this](Iocp::Android::TcpClient* c, NetPacket_IntInt& p) {
                                                ProcessPacket_VerifyVersion(c, p);
                                            });
            return true;
        case 10:
            ReadAndHandle<NetPacket_Ping>(
                client, stream,
                [this](Iocp::Android::TcpClient* c, NetPacket_Ping& p) { ProcessPacket_Ping(c, p); });
            return true;

        default:
            break;
    }
    if (GamePacketHandler handler = GetGamePacketHandler(id)) {
        handler(client, stream);
        return true;
    }
    return false;
}

namespace netdispatch_detail {

NetDispatch::GamePacketHandler* HandlerTable() {
    // A local static is ready even when a registration runs during another file's static
    // initialisation. Its slots are 0 to 396, which is why the id checks around it refuse
    // c_MaxPacketId itself.
    static NetDispatch::GamePacketHandler table[NetDispatch::c_MaxPacketId] = {};
    return table;
}

}  // namespace netdispatch_detail

bool NetDispatch::SetGamePacketHandler(unsigned short id, GamePacketHandler handler) {
    if (id == 0 || id >= c_MaxPacketId) return false;
    netdispatch_detail::HandlerTable()[id] = handler;
    return true;
}

NetDispatch::GamePacketHandler NetDispatch::GetGamePacketHandler(unsigned short id) {
    if (id == 0 || id >= c_MaxPacketId) return nullptr;
    return netdispatch_detail::HandlerTable()[id];
}

// The application object answers these; the dispatch alone ignores them.
void NetDispatch::ProcessPacket_DownloadFile(Iocp::Android::TcpClient*, NetPacket_DownloadFile&) {}
void NetDispatch::ProcessPacket_QueryAuthInfo(Iocp::Android::TcpClient*, NetPacket_StringString&) {}
void NetDispatch::ProcessPacket_VerifyVersion(Iocp::Android::TcpClient*, NetPacket_IntInt&) {}
void NetDispatch::ProcessPacket_Ping(Iocp::Android::TcpClient*, NetPacket_Ping&) {}

void NetDispatch::ProcessPacket_MergedPacket(Iocp::Android::TcpClient* client, const NetReadStream& stream) {
    // A frame from the socket starts a fresh budget.
    if (m_mergedDepth == 0) m_mergedBytes = 0;
    // Depths 0 to 3 may enter and a fifth nested level is dropped. The test comes before the
    // guard, so a refused call leaves the count as it was.
    if (m_mergedDepth >= c_MaxMergedDepth) return;
    netdispatch_detail::DepthGuard guard(m_mergedDepth);

    // The payload starts with the decompressed size, low byte first; the zlib data follows.
    unsigned char sizeField[2];
    if (!stream.ReadRaw(sizeField, 2)) return;
    const unsigned long declared = static_cast<unsigned long>(sizeField[0] | (sizeField[1] << 8));
    // m_mergedBytes never exceeds the limit, so the subtraction cannot wrap. After a packet of
    // 600000 bytes 448576 remain, and a nested one declaring 500000 is dropped. The declared size
    // is charged before decompression, even if that then fails.
    if (declared > c_MaxMergedBytesPerFrame - m_mergedBytes) return;
    m_mergedBytes += declared;

    // One spare byte so that an empty result still has a buffer to point at.
    std::vector<unsigned char> buffer(declared + 1);
    // Goes in as the buffer's capacity and comes back as the bytes written, which may be fewer
    // than declared; the walk below trusts only this count.
    uLongf produced = static_cast<uLongf>(declared);
    const Bytef* source = reinterpret_cast<const Bytef*>(stream.data + stream.pos);
    const uLong sourceLength = static_cast<uLong>(stream.Remaining());
    // A packet that does not decompress cleanly brings nothing usable.
    if (uncompress(buffer.data(), &produced, source, sourceLength) != Z_OK) return;
    if (produced > declared) return;

    unsigned long offset = 0;
    while (offset < produced) {
        // A header cut by the end of the data is a partial frame like any other.
        if (produced - offset < c_NetFrameHeaderSize) break;
        const uint8_t* sub = buffer.data() + offset;
        const unsigned short id = NetFrameId(sub);
        const unsigned long length = NetFrameLength(sub);
        // A length below the header size could leave offset standing still and loop forever, so it
        // ends the walk.
        if (length < c_NetFrameHeaderSize) break;
        offset += length;
        // offset has already moved on, so an unknown id skips just its own frame, while a frame
        // running past the data also ends the loop.
        if (id > c_MaxPacketId || offset > produced) continue;
        // sub points into buffer, which is freed when this call returns, so a handler must not
        // keep the frame pointer.
        onReceiveClientData(client, const_cast<uint8_t*>(sub), static_cast<long>(length));
    }
}

void NetDispatch::onReceiveSvrlistData(Iocp::Android::TcpClient* client, void* frame, long length) {
    if (!frame || length < static_cast<long>(c_NetFrameHeaderSize)) return;
    const unsigned short id = NetFrameId(static_cast<const uint8_t*>(frame));
    // Lets 397 through, unlike the game path, but the switch ignores it.
    if (id > c_MaxPacketId) return;
    NetReadStream stream(frame, static_cast<unsigned long>(length));
    switch (id) {
        case 9:
            ReadAndHandle<NetPacket_IntString>(
                client, stream,
                [this](Iocp::Android::TcpClient* c, NetPacket_IntString& p) { OnSvrlistError(c, p); });
            break;
        case 8:
            ReadAndHandle<NetPacket_ListGameServer>(
                client, stream,
                [this](Iocp::Android::TcpClient* c, NetPacket_ListGameServer& p) { OnSvrlistServers(c, p); });
            break;
        default:
            break;
    }
}

// The application object answers these (the result packet and the list).
void NetDispatch::OnSvrlistError(Iocp::Android::TcpClient*, NetPacket_IntString&) {}
void NetDispatch::OnSvrlistServers(Iocp::Android::TcpClient*, NetPacket_ListGameServer&) {}

}  // namespace Tessarine
