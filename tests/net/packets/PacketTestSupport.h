#pragma once
// What the packet class tests share: frames and fields written by hand, the
// round trip of sample values through hand-made bytes, every cut of a frame,
// refused inputs, the class of each id and the describer's line.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/KdxHelper.h"
#include "net/NetPacket.h"
#include "net/NetPacketRegistry.h"

namespace packet_test_support {

using Tessarine::NetDirection;
using Tessarine::NetPacket;
using Tessarine::NetPacketClass;
using Tessarine::NetPacketRegistry;

typedef std::vector<unsigned char> Bytes;

// ---- bytes written by hand ----

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Repeat(const Bytes& item, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), item.begin(), item.end());
    return out;
}

// The header (id, then the whole frame's length, both 16-bit little-endian)
// and the payload.
inline Bytes Frame(unsigned short id, const Bytes& payload) {
    Bytes f = {static_cast<unsigned char>(id & 0xFF), static_cast<unsigned char>(id >> 8), 0, 0};
    f.insert(f.end(), payload.begin(), payload.end());
    EXPECT_LE(f.size(), 0xFFFFu) << "a frame's length field has 16 bits";
    f[2] = static_cast<unsigned char>(f.size() & 0xFF);
    f[3] = static_cast<unsigned char>(f.size() >> 8);
    return f;
}

// Raw little-endian fields, spelled out byte by byte.
inline Bytes U16(unsigned int v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
}

inline Bytes U32(unsigned int v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

inline Bytes U64(unsigned long long v) {
    Bytes out;
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return out;
}

// A string below 128 bytes: its one-byte varint length, then the bytes.
inline Bytes Str(const std::string& s) {
    EXPECT_LT(s.size(), 128u) << "longer strings need a longer length field";
    Bytes out = {static_cast<unsigned char>(s.size() << 1)};
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

// The 16 bytes first, first + 1, ..., as a GUID lies in a frame.
inline Bytes GuidBytes(unsigned char first = 0x10) {
    Bytes out;
    for (unsigned char i = 0; i < 16; ++i) out.push_back(static_cast<unsigned char>(first + i));
    return out;
}

inline _GUID MakeGuid(unsigned char first = 0x10) {
    _GUID g;
    const Bytes b = GuidBytes(first);
    std::memcpy(&g, b.data(), sizeof(g));
    return g;
}

inline std::string Text(const kdx_singlebyte::XString& s) {
    return std::string(s.c_str(), s.GetLength());
}

// ---- packets ----

template <class P>
bool IsA(const NetPacket* p) {
    return dynamic_cast<const P*>(p) != nullptr;
}

// The packet as its class; a failure and a blank packet when it is another.
template <class P>
const P& As(const NetPacket& p) {
    const P* q = dynamic_cast<const P*>(&p);
    EXPECT_NE(q, nullptr) << "not a " << typeid(P).name();
    static const P blank(0);
    return q ? *q : blank;
}

template <class P>
P& As(NetPacket& p) {
    P* q = dynamic_cast<P*>(&p);
    EXPECT_NE(q, nullptr) << "not a " << typeid(P).name();
    static P scratch(0);
    return q ? *q : scratch;
}

// A new packet of the class the id has in that direction (and connection).
inline std::unique_ptr<NetPacket> NewPacket(NetDirection dir, unsigned short id, bool svrlist = false) {
    return NetPacketRegistry::Instance().Create(dir, id, svrlist);
}

inline Bytes Written(NetPacket& p) {
    Tessarine::NetWriteStream w;
    EXPECT_TRUE(p.WriteFrame(w));
    return Bytes(w.buffer.begin(), w.buffer.end());
}

// Reads the first `length` bytes of the frame from a heap block of exactly
// that size, so a read past them is an overrun the sanitizer reports.
inline bool ReadPrefix(NetPacket& p, const Bytes& frame, size_t length, unsigned long* endPos = nullptr) {
    EXPECT_LE(length, frame.size());
    if (length > frame.size()) length = frame.size();
    std::unique_ptr<unsigned char[]> exact(new unsigned char[length]);
    if (length) std::memcpy(exact.get(), frame.data(), length);
    Tessarine::NetReadStream in(exact.get(), static_cast<unsigned long>(length));
    const bool ok = p.ReadStream(in);
    EXPECT_LE(in.pos, in.size);
    if (endPos) *endPos = in.pos;
    return ok;
}

inline bool ReadFrame(NetPacket& p, const Bytes& frame, unsigned long* endPos = nullptr) {
    return ReadPrefix(p, frame, frame.size(), endPos);
}

// A packet of the class of the frame's id, read from the frame.
inline std::unique_ptr<NetPacket> ReadNew(NetDirection dir, const Bytes& frame, bool* ok,
                                          unsigned long* endPos = nullptr) {
    *ok = false;
    if (frame.size() < 2) {
        ADD_FAILURE() << "no id in a frame of " << frame.size() << " bytes";
        return nullptr;
    }
    std::unique_ptr<NetPacket> p = NewPacket(dir, static_cast<unsigned short>(frame[0] | (frame[1] << 8)));
    EXPECT_NE(p, nullptr);
    if (p) *ok = ReadFrame(*p, frame, endPos);
    return p;
}

// The transcript line of a packet; "<none>" or "<mismatch>" (and a failure)
// when the class has no describer or the describer refuses the packet.
inline std::string Describe(const NetPacketClass& cls, const NetPacket& p, bool redact = false) {
    EXPECT_NE(cls.describe, nullptr) << cls.className;
    if (!cls.describe) return "<none>";
    Tessarine::NetFieldLine line(redact);
    const bool ok = cls.describe(p, line);
    EXPECT_TRUE(ok) << cls.className;
    return ok ? line.Text() : "<mismatch>";
}

// The same through the class the packet's id has in that direction.
inline std::string Describe(const NetPacket& p, NetDirection dir, bool redact = false) {
    const NetPacketClass* cls = NetPacketRegistry::Instance().Find(dir, p.id);
    EXPECT_NE(cls, nullptr) << "id " << p.id;
    return cls ? Describe(*cls, p, redact) : "<none>";
}

// ---- sample values against hand-made bytes ----

typedef std::function<std::unique_ptr<NetPacket>(unsigned short id)> SampleMaker;
typedef std::function<void(const NetPacket& read)> PacketCheck;

struct CodecCase {
    const char* name;
    NetDirection dir;
    unsigned short id;
    // A packet holding the sample values; null when the hand-made frame is
    // the sample (it is read, then written back).
    SampleMaker make;
    // The payload the values give, written by hand.
    Bytes payload;
    // What the packet read from the payload holds (optional).
    PacketCheck check = nullptr;
    // Bytes at the end of the frame inside a final string: a cut that loses
    // only these reads (a shorter string); every shorter cut fails.
    size_t tailSlack = 0;
    // On the server-list connection.
    bool svrlist = false;
};

// A sample of class P: made with the id, then filled.
template <class P>
SampleMaker Sample(std::function<void(P&)> fill) {
    return [fill](unsigned short id) {
        std::unique_ptr<P> p(new P(id));
        if (fill) fill(*p);
        return std::unique_ptr<NetPacket>(std::move(p));
    };
}

// Compares the packet read with a fresh sample, field by field.
template <class P>
PacketCheck SameAs(std::function<void(P&)> fill, std::function<void(const P&, const P&)> same) {
    return [fill, same](const NetPacket& read) {
        P sample(read.id);
        if (fill) fill(sample);
        same(sample, As<P>(read));
    };
}

template <class P>
CodecCase MakeCase(const char* name, NetDirection dir, unsigned short id, void (*fill)(P&),
                   const Bytes& payload, void (*same)(const P&, const P&), size_t tailSlack,
                   bool svrlist = false) {
    return {name, dir, id, Sample<P>(fill), payload, SameAs<P>(fill, same), tailSlack, svrlist};
}

// Values -> bytes equal to the hand-made ones; bytes -> a packet of the id's
// registered class (of the sample's class) with the same values, every field
// of them through the describer, that writes the same bytes again.
inline void CheckRoundTrip(const CodecCase& c) {
    SCOPED_TRACE(c.name);
    const NetPacketClass* cls = NetPacketRegistry::Instance().Find(c.dir, c.id, c.svrlist);
    ASSERT_NE(cls, nullptr);
    const Bytes frame = Frame(c.id, c.payload);

    std::unique_ptr<NetPacket> sample;
    if (c.make) {
        sample = c.make(c.id);
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->id, c.id);
        EXPECT_EQ(Written(*sample), frame);
    }

    std::unique_ptr<NetPacket> read = NewPacket(c.dir, c.id, c.svrlist);
    ASSERT_NE(read, nullptr);
    if (sample) {
        const NetPacket& readRef = *read;
        const NetPacket& sampleRef = *sample;
        ASSERT_EQ(typeid(readRef), typeid(sampleRef));
    }
    read->id = 0;
    unsigned long end = 0;
    ASSERT_TRUE(ReadFrame(*read, frame, &end));
    EXPECT_EQ(end, frame.size()) << "every byte belongs to a field";
    EXPECT_EQ(read->id, c.id);
    if (c.check) c.check(*read);
    EXPECT_EQ(Written(*read), frame);

    const std::string line = Describe(*cls, *read);
    EXPECT_FALSE(line.empty());
    if (sample) {
        EXPECT_EQ(line, Describe(*cls, *sample));
    }
}

// Every cut of the frame, each from a block of exactly its size: none reads
// past it; each fails, but for cuts inside a final string.
inline void CheckEveryCut(const CodecCase& c) {
    SCOPED_TRACE(c.name);
    const Bytes frame = Frame(c.id, c.payload);
    // The string's length field is never part of the slack.
    if (c.tailSlack) {
        ASSERT_LT(c.tailSlack, c.payload.size());
    }
    const size_t firstReadable = frame.size() - c.tailSlack;
    for (size_t len = 0; len < frame.size(); ++len) {
        std::unique_ptr<NetPacket> p = NewPacket(c.dir, c.id, c.svrlist);
        ASSERT_NE(p, nullptr);
        unsigned long end = 0;
        const bool ok = ReadPrefix(*p, frame, len, &end);
        EXPECT_LE(end, len);
        EXPECT_EQ(ok, len >= firstReadable) << "cut to " << len << " of " << frame.size() << " bytes";
    }
}

// ---- refused inputs ----

struct RefusedCase {
    const char* name;
    NetDirection dir;
    unsigned short id;
    Bytes payload;
    // What the refused packet kept (optional).
    PacketCheck check = nullptr;
};

inline void CheckRefused(const RefusedCase& c) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<NetPacket> p = NewPacket(c.dir, c.id);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(ReadFrame(*p, Frame(c.id, c.payload)));
    if (c.check) c.check(*p);
}

// ---- the class of each id ----

struct IdClass {
    NetDirection dir;
    unsigned short id;
    // Null: the id has no class in that direction.
    const char* className;
    // Checks the made packet's C++ class (optional).
    bool (*isClass)(const NetPacket*) = nullptr;
    // On the server-list connection.
    bool svrlist = false;
};

// The registry gives the id the class, makes a packet of it that keeps the
// id, and can write that packet to a transcript.
inline void CheckIdClass(const IdClass& r) {
    SCOPED_TRACE(testing::Message() << (r.dir == Tessarine::NetDirection_Sent ? "sent " : "received ") << r.id
                                    << (r.svrlist ? " (server list)" : ""));
    const NetPacketRegistry& reg = NetPacketRegistry::Instance();
    const NetPacketClass* cls = reg.Find(r.dir, r.id, r.svrlist);
    if (!r.className) {
        EXPECT_EQ(cls, nullptr);
        EXPECT_EQ(reg.Create(r.dir, r.id, r.svrlist), nullptr);
        return;
    }
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->className, r.className);
    std::unique_ptr<NetPacket> p = reg.Create(r.dir, r.id, r.svrlist);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->id, r.id);
    if (r.isClass) {
        EXPECT_TRUE(r.isClass(p.get())) << r.className;
    }
    ASSERT_NE(cls->describe, nullptr) << r.className;
    Tessarine::NetFieldLine line;
    EXPECT_TRUE(cls->describe(*p, line)) << r.className;
}

template <size_t N>
void CheckIdClasses(const IdClass (&rows)[N]) {
    for (const IdClass& r : rows) CheckIdClass(r);
}

}  // namespace packet_test_support
