// Packet reading from arbitrary bytes: every packet class reads the whole
// input without overrun, and a packet that reads cleanly writes back a frame
// that reads the same way. The input is also cut into frames as the client
// does; each frame is read with its id's class in both directions through the
// registry, described for the transcript, and fed to the receive dispatch of
// both connections, so merged packets are unpacked too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/NetDispatch.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"
#include "net/NetPacketRegistry.h"

namespace packet_read_fuzz {

void RoundTrip(Tessarine::NetPacket& packet, Tessarine::NetPacket& again) {
    Tessarine::NetWriteStream out;
    if (!packet.WriteFrame(out)) return;
    Tessarine::NetReadStream back(out.buffer.data(), static_cast<unsigned long>(out.buffer.size()));
    if (!again.ReadStream(back) || back.pos != back.size || again.id != packet.id) std::abort();
}

template <class P>
void ReadOne(const uint8_t* data, size_t size) {
    P packet(0);
    Tessarine::NetReadStream in(data, static_cast<unsigned long>(size));
    bool ok = packet.ReadStream(in);
    if (in.pos > in.size) std::abort();
    if (!ok) return;
    P again(0);
    RoundTrip(packet, again);
}

// Reads a frame with the class its id has in one direction, if any.
void ReadWithRegistry(const uint8_t* frame, size_t length, Tessarine::NetDirection dir, bool svrlist) {
    const Tessarine::NetPacketRegistry& registry = Tessarine::NetPacketRegistry::Instance();
    const unsigned short id = Tessarine::NetFrameId(frame);
    const Tessarine::NetPacketClass* cls = registry.Find(dir, id, svrlist);
    if (!cls) return;
    std::unique_ptr<Tessarine::NetPacket> packet = cls->create(id);
    Tessarine::NetReadStream in(frame, static_cast<unsigned long>(length));
    const bool ok = packet->ReadStream(in);
    if (in.pos > in.size) std::abort();
    if (!ok) return;
    if (cls->describe) {
        Tessarine::NetFieldLine plain(false);
        Tessarine::NetFieldLine redacted(true);
        if (!cls->describe(*packet, plain) || !cls->describe(*packet, redacted)) std::abort();
        // Redacted lines never carry string bytes.
        if (redacted.Text().find('"') != std::string::npos) std::abort();
    }
    std::unique_ptr<Tessarine::NetPacket> again = cls->create(0);
    RoundTrip(*packet, *again);
}

class CountingDispatch : public Tessarine::NetDispatch {
public:
    unsigned long frames = 0;

protected:
    bool DispatchGamePacket(Iocp::Android::TcpClient* client, unsigned short id,
                            const Tessarine::NetReadStream& stream) override {
        ++frames;
        if (stream.size < Tessarine::c_NetFrameHeaderSize || stream.pos > stream.size) std::abort();
        // Frames from merged packets are read like frames from the socket.
        ReadWithRegistry(reinterpret_cast<const uint8_t*>(stream.data), stream.size,
                         Tessarine::NetDirection_Received, false);
        return NetDispatch::DispatchGamePacket(client, id, stream);
    }
};

}  // namespace packet_read_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Tessarine;
    using packet_read_fuzz::ReadOne;
    ReadOne<NetPacket_Null>(data, size);
    ReadOne<NetPacket_Int>(data, size);
    ReadOne<NetPacket_IntInt>(data, size);
    ReadOne<NetPacket_IntIntInt>(data, size);
    ReadOne<NetPacket_Int64>(data, size);
    ReadOne<NetPacket_IntInt64>(data, size);
    ReadOne<NetPacket_IntIntInt64>(data, size);
    ReadOne<NetPacket_String>(data, size);
    ReadOne<NetPacket_StringString>(data, size);
    ReadOne<NetPacket_3String>(data, size);
    ReadOne<NetPacket_4String>(data, size);
    ReadOne<NetPacket_5String>(data, size);
    ReadOne<NetPacket_IntString>(data, size);
    ReadOne<NetPacket_IntIntString>(data, size);
    ReadOne<NetPacket_IntIntIntString>(data, size);
    ReadOne<NetPacket_IntStringString>(data, size);
    ReadOne<NetPacket_Guid>(data, size);
    ReadOne<NetPacket_Ping>(data, size);
    ReadOne<NetPacket_DownloadFile>(data, size);
    ReadOne<NetPacket_ListGameServer>(data, size);
    ReadOne<NetPacketSynchPet>(data, size);

    // The stream as the client's receive path cuts it.
    packet_read_fuzz::CountingDispatch dispatch;
    NetFrameCut cut = NetCutFrames(data, size, [&](const uint8_t* frame, size_t length) {
        if (length < c_NetFrameHeaderSize || length > size) std::abort();
        packet_read_fuzz::ReadWithRegistry(frame, length, NetDirection_Sent, false);
        packet_read_fuzz::ReadWithRegistry(frame, length, NetDirection_Sent, true);
        packet_read_fuzz::ReadWithRegistry(frame, length, NetDirection_Received, true);
        void* p = const_cast<uint8_t*>(frame);
        dispatch.onReceiveClientData(nullptr, p, static_cast<long>(length));
        dispatch.onReceiveSvrlistData(nullptr, p, static_cast<long>(length));
        return true;
    });
    if (cut.consumed > size) std::abort();
    return 0;
}
