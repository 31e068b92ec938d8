// Every generic packet reads itself from arbitrary bytes: no overrun, and a
// packet that reads cleanly writes back a frame that reads the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/NetPacket.h"

namespace packet_read_fuzz {

template <class P>
void ReadOne(const uint8_t* data, size_t size) {
    P packet(0);
    Tessarine::NetReadStream in(data, static_cast<unsigned long>(size));
    bool ok = packet.ReadStream(in);
    if (in.pos > in.size) std::abort();
    if (!ok) return;
    Tessarine::NetWriteStream out;
    if (!packet.WriteFrame(out)) return;
    P again(0);
    Tessarine::NetReadStream back(out.buffer.data(), static_cast<unsigned long>(out.buffer.size()));
    if (!again.ReadStream(back) || back.pos != back.size) std::abort();
}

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
    return 0;
}
