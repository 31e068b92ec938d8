/*
 * Converts packets to and from their wire frames. ReadStream and WriteFrame deal with the four
 * header bytes and call the packet's own OnRead or OnWrite for the payload. Fields carry no tags
 * on the wire, so each OnRead must take them in the order and width its OnWrite puts them. Read
 * failures collect in the stream's error flag, which ReadStream checks once at the end.
 */
#include "net/NetPacket.h"

namespace Tessarine {

// Takes the id from the frame itself, replacing the one given at construction. The header's length
// field is not looked at here; the stream's size sets the bound.
bool NetPacket::ReadStream(const NetReadStream& in) {
    // A frame shorter than its own header carries no packet.
    if (!in.data || in.size < c_NetFrameHeaderSize) {
        // The stream is const, yet its error flag can be set through it; the read methods rely on
        // the same.
        in.error = true;
        return false;
    }
    const unsigned char* b = reinterpret_cast<const unsigned char*>(in.data);
    // Low byte first: 0x8A 0x01 gives 0x018A, which is 394.
    id = static_cast<unsigned short>(b[0] | (b[1] << 8));
    bool ok = OnRead(in);
    // The OnRead bodies in this file return true even after a short read, so the error flag is
    // what rejects a truncated packet. Fields may then be partly filled and must not be used.
    return ok && !in.error;
}

// Appends one frame to whatever the buffer already holds, so several frames can be written one
// after another. On failure the buffer returns to its earlier size and the frames before it stay
// intact.
bool NetPacket::WriteFrame(NetWriteStream& out) {
    const size_t start = out.buffer.size();
    // Reserves the header, since the length is known only after OnWrite. The position is kept as
    // an index because the buffer may move while it grows.
    out.buffer.insert(out.buffer.end(), c_NetFrameHeaderSize, '\0');
    bool ok = OnWrite(out);
    const size_t length = out.buffer.size() - start;
    // The length includes the header, so the largest payload is 65535 - 4 = 65531 bytes.
    if (!ok || length > 0xFFFF) {
        // The length field cannot describe it; a cut frame would desync the peer.
        out.buffer.resize(start);
        return false;
    }
    // Fills the reserved bytes, low byte first. Id 394 with a total length of 300 gives 8A 01 2C
    // 01.
    out.buffer[start + 0] = static_cast<char>(id & 0xFF);
    out.buffer[start + 1] = static_cast<char>(id >> 8);
    out.buffer[start + 2] = static_cast<char>(length & 0xFF);
    out.buffer[start + 3] = static_cast<char>(length >> 8);
    return true;
}

// No payload: the frame is the header alone, with length 4.
bool NetPacket_Null::OnRead(const NetReadStream&) { return true; }
bool NetPacket_Null::OnWrite(NetWriteStream&) { return true; }

bool NetPacket_Int::OnRead(const NetReadStream& in) {
    n1 = in.ReadInt();
    return true;
}
bool NetPacket_Int::OnWrite(NetWriteStream& out) {
    out.WriteInt(n1);
    return true;
}

bool NetPacket_IntInt::OnRead(const NetReadStream& in) {
    n1 = in.ReadInt();
    n2 = in.ReadInt();
    return true;
}
bool NetPacket_IntInt::OnWrite(NetWriteStream& out) {
    out.WriteInt(n1);
    out.WriteInt(n2);
    return true;
}

bool NetPacket_IntIntInt::OnRead(const NetReadStream& in) {
    n1 = in.ReadInt();
    n2 = in.ReadInt();
    n3 = in.ReadInt();
    return true;
}
bool NetPacket_IntIntInt::OnWrite(NetWriteStream& out) {
    out.WriteInt(n1);
    out.WriteInt(n2);
    out.WriteInt(n3);
    return true;
}

bool NetPacket_Int64::OnRead(const NetReadStream& in) {
    n1 = in.ReadInt64();
    return true;
}
bool NetPacket_Int64::OnWrite(NetWriteStream& out) {
    out.WriteInt64(n1);
    return true;
}

// Both values are 64-bit on the wire, so this layout cannot stand in for NetPacket_IntInt.
bool NetPacket_IntInt64::OnRead(const NetReadStream& in) {
    n1 = in.ReadInt64();
    n2 = in.ReadInt64();
    return true;
}
bool NetPacket_IntInt64::OnWrite(NetWriteStream& out) {
    out.WriteInt64(n1);
    out.WriteInt64(n2);
    return true;
}

// As above, all three values are 64-bit.
bool NetPacket_IntIntInt64::OnRead(const NetReadStream& in) {
    n1 = in.ReadInt64();
    n2 = in.ReadInt64();
    n3 = in.ReadInt64();
    return true;
}
bool NetPacket_IntIntInt64::OnWrite(NetWriteStream& out) {
    out.WriteInt64(n1);
    out.WriteInt64(n2);
    out.WriteInt64(n3);
    return true;
}

bool NetPacket_String::OnRead(const NetReadStream& in) {
    in >> str1;
    return true;
}
bool NetPacket_String::OnWrite(NetWriteStream& out) {
    out.WriteString(str1);
    return true;
}

bool NetPacket_StringString::OnRead(const NetReadStream& in) {
    in >> str1 >> str2;
    return true;
}
bool NetPacket_StringString::OnWrite(NetWriteStream& out) {
    out.WriteString(str1);
    out.WriteString(str2);
    return true;
}

bool NetPacket_3String::OnRead(const NetReadStream& in) {
    in >> str1 >> str2 >> str3;
    return true;
}
bool NetPacket_3String::OnWrite(NetWriteStream& out) {
    out.WriteString(str1);
    out.WriteString(str2);
    out.WriteString(str3);
    return true;
}

bool NetPacket_4String::OnRead(const NetReadStream& in) {
    in >> str1 >> str2 >> str3 >> str4;
    return true;
}
bool NetPacket_4String::OnWrite(NetWriteStream& out) {
    out.WriteString(str1);
    out.WriteString(str2);
    out.WriteString(str3);
    out.WriteString(str4);
    return true;
}

bool NetPacket_5String::OnRead(const NetReadStream& in) {
    in >> str1 >> str2 >> str3 >> str4 >> str5;
    return true;
}
bool NetPacket_5String::OnWrite(NetWriteStream& out) {
    out.WriteString(str1);
    out.WriteString(str2);
    out.WriteString(str3);
    out.WriteString(str4);
    out.WriteString(str5);
    return true;
}

// The integer comes before the string; the other mixed packets below keep the same order, numbers
// first.
bool NetPacket_IntString::OnRead(const NetReadStream& in) {
    n1 = in.ReadInt();
    in >> str1;
    return true;
}
bool NetPacket_IntString::OnWrite(NetWriteStream& out) {
    out.WriteInt(n1);
    out.WriteString(str1);
    return true;
}

bool NetPacket_IntIntString::OnRead(const NetReadStream& in) {
    n1 = in.ReadInt();
    n2 = in.ReadInt();
    in >> str1;
    return true;
}
bool NetPacket_IntIntString::OnWrite(NetWriteStream& out) {
    out.WriteInt(n1);
    out.WriteInt(n2);
    out.WriteString(str1);
    return true;
}

bool NetPacket_IntIntIntString::OnRead(const NetReadStream& in) {
    n1 = in.ReadInt();
    n2 = in.ReadInt();
    n3 = in.ReadInt();
    in >> str1;
    return true;
}
bool NetPacket_IntIntIntString::OnWrite(NetWriteStream& out) {
    out.WriteInt(n1);
    out.WriteInt(n2);
    out.WriteInt(n3);
    out.WriteString(str1);
    return true;
}

bool NetPacket_IntStringString::OnRead(const NetReadStream& in) {
    n1 = in.ReadInt();
    in >> str1 >> str2;
    return true;
}
bool NetPacket_IntStringString::OnWrite(NetWriteStream& out) {
    out.WriteInt(n1);
    out.WriteString(str1);
    out.WriteString(str2);
    return true;
}

// Copies the structure's bytes as they lie in memory, with no field-by-field conversion, so both
// ends must agree on its size, layout and byte order.
bool NetPacket_Guid::OnRead(const NetReadStream& in) {
    in.ReadRaw(&guid, sizeof(guid));
    return true;
}
bool NetPacket_Guid::OnWrite(NetWriteStream& out) {
    out.Write(&guid, sizeof(guid));
    return true;
}

// The value also travels as raw memory bytes, unlike the shifted integers of the server list.
bool NetPacket_Ping::OnRead(const NetReadStream& in) {
    in.ReadRaw(&value, sizeof(value));
    return true;
}
bool NetPacket_Ping::OnWrite(NetWriteStream& out) {
    out.Write(&value, sizeof(value));
    return true;
}

bool NetPacket_DownloadFile::OnRead(const NetReadStream& in) {
    fileSize = in.ReadInt();
    offset = in.ReadUInt32();
    requestId = in.ReadUInt32();
    dataLength = in.ReadBinary(data);
    return true;
}
bool NetPacket_DownloadFile::OnWrite(NetWriteStream& out) {
    out.WriteInt(fileSize);
    out.WriteUInt32(offset);
    out.WriteUInt32(requestId);
    // A chunk the length field cannot carry is sent empty, never cut.
    unsigned int n = (data && dataLength <= 0xFFFFFFFFul) ? static_cast<unsigned int>(dataLength) : 0;
    // A null data pointer also gives a count of 0. A chunk of 70000 bytes passes this test, but
    // WriteFrame then discards the whole frame because its total exceeds 65535.
    out.WriteBinary(data, n);
    return true;
}

namespace netpacket_detail {

// Emits an integer low byte first whatever the host's byte order.
template <class T>
void WriteRawLE(NetWriteStream& out, T v) {
    unsigned char b[sizeof(T)];
    // Widening first keeps the shift valid for narrow types. The unsigned short 0x0102 goes out as
    // 02 01.
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<unsigned char>(static_cast<unsigned long long>(v) >> (8 * i));
    out.Write(b, sizeof(T));
}

template <class T>
T ReadRawLE(const NetReadStream& in) {
    // Zeroed so that a read that fills nothing does not return indeterminate bytes.
    unsigned char b[sizeof(T)] = {};
    in.ReadRaw(b, sizeof(T));
    unsigned long long v = 0;
    // Starts from the highest byte: 02 01 gives 1 first, then (1 << 8) | 2 = 258.
    for (size_t i = sizeof(T); i > 0; --i) v = (v << 8) | b[i - 1];
    return static_cast<T>(v);
}

// Smallest record: two empty strings, port, id and a zero name count.
const unsigned long c_MinServerRecordBytes = 1 + 1 + 4 + 1 + 4;

}  // namespace netpacket_detail

// Layout: 2-byte default index, 4-byte count, then per server two strings, a 4-byte port, a 1-byte
// id, a 4-byte name count and the names.
bool NetPacket_ListGameServer::OnRead(const NetReadStream& in) {
    using netpacket_detail::ReadRawLE;
    servers.clear();
    defaultIndex = ReadRawLE<unsigned short>(in);
    unsigned int count = ReadRawLE<unsigned int>(in);
    // The count comes from the peer and must pass before reserve allocates for it. With 11 bytes
    // as the smallest record, 110 bytes can hold ten at most. A refused count leaves the list
    // empty, and ReadStream's error check settles the result.
    if (!in.CheckCount(count, netpacket_detail::c_MinServerRecordBytes, c_MaxServers)) return true;
    servers.reserve(count);
    for (unsigned int i = 0; i < count && !in.error; ++i) {
        // The record is added before it is read, so an error can leave a half-filled last entry;
        // stopping on the error flag keeps further ones from being added.
        servers.emplace_back();
        ServerRecord& rec = servers.back();
        in >> rec.name >> rec.host;
        rec.port = ReadRawLE<unsigned int>(in);
        rec.serverId = ReadRawLE<unsigned char>(in);
        unsigned int names = ReadRawLE<unsigned int>(in);
        // Without a usable name count the start of the next record is unknown, so the whole list
        // ends here and not just this record.
        if (!in.CheckCount(names, 1, c_MaxPlatformNames)) break;
        for (unsigned int j = 0; j < names && !in.error; ++j) {
            kdx_singlebyte::XString name;
            in >> name;
            rec.platforms.insert(name);
        }
    }
    return true;
}

bool NetPacket_ListGameServer::OnWrite(NetWriteStream& out) {
    using netpacket_detail::WriteRawLE;
    WriteRawLE<unsigned short>(out, defaultIndex);
    WriteRawLE<unsigned int>(out, static_cast<unsigned int>(servers.size()));
    for (const ServerRecord& rec : servers) {
        out.WriteString(rec.name);
        out.WriteString(rec.host);
        WriteRawLE<unsigned int>(out, rec.port);
        WriteRawLE<unsigned char>(out, rec.serverId);
        // The reader is given the same cap and stops at a larger count, losing the servers after
        // it. A zero count drops only this server's names and still closes the record properly.
        if (rec.platforms.size() > c_MaxPlatformNames) {
            WriteRawLE<unsigned int>(out, 0);
            continue;
        }
        WriteRawLE<unsigned int>(out, static_cast<unsigned int>(rec.platforms.size()));
        for (const kdx_singlebyte::XString& name : rec.platforms) out.WriteString(name);
    }
    return true;
}

// The array sizes set how many values are read, all of w before d, so resizing either array
// changes the wire format for both directions.
bool NetPacketSynchPet::OnRead(const NetReadStream& in) {
    for (unsigned int& v : w) v = in.ReadUInt32();
    for (int& v : d) v = in.ReadInt();
    return true;
}
bool NetPacketSynchPet::OnWrite(NetWriteStream& out) {
    for (unsigned int v : w) out.WriteUInt32(v);
    for (int v : d) out.WriteInt(v);
    return true;
}

}  // namespace Tessarine
