#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "net/NetStream.h"

// The varint reader has a fast path for varints with at least 9 bytes behind
// them and a byte-wise path near the end of a frame; both must agree with the
// definition for every form, shortest or not.
namespace netreadpaths_test {

typedef std::vector<unsigned char> Octets;

// Straight from the definition: trailing ones of the first byte count the
// extra bytes; 0xFF means 8 raw bytes follow.
unsigned long long Reference(const Octets& b, size_t at, size_t* used) {
    if (b[at] == 0xFF) {
        unsigned long long v = 0;
        for (int i = 8; i >= 1; --i) v = (v << 8) | b[at + i];
        *used = 9;
        return v;
    }
    unsigned c = 0;
    while (c < 7 && ((b[at] >> c) & 1)) ++c;
    unsigned long long v = 0;
    for (int i = static_cast<int>(c); i >= 0; --i) v = (v << 8) | b[at + i];
    *used = c + 1;
    return v >> (c + 1);
}

// Every length, with all value bits set, clear, and in a pattern.
std::vector<Octets> AllForms() {
    std::vector<Octets> forms;
    for (unsigned extra = 0; extra <= 8; ++extra) {
        const unsigned char fills[] = {0x00, 0xFF, 0xA5};
        for (unsigned char fill : fills) {
            Octets f;
            if (extra == 8) {
                f.push_back(0xFF);
            } else {
                unsigned char first = static_cast<unsigned char>(((1u << extra) - 1) | (fill << (extra + 1)));
                f.push_back(first);
            }
            for (unsigned i = 0; i < extra; ++i) f.push_back(static_cast<unsigned char>(fill ^ (i * 0x11)));
            forms.push_back(f);
        }
    }
    return forms;
}

}  // namespace netreadpaths_test

TEST(NetReadStreamPaths, FastAndByteWisePathsAgreeOnEveryForm) {
    using namespace netreadpaths_test;
    for (const Octets& form : AllForms()) {
        SCOPED_TRACE(testing::PrintToString(form));
        size_t used = 0;
        const unsigned long long want = Reference(form, 0, &used);
        ASSERT_EQ(form.size(), used);

        // Exactly the varint: the byte-wise path.
        Tessarine::NetReadStream exact(form.data(), form.size(), 0);
        EXPECT_EQ(want, exact.ReadUInt64());
        EXPECT_EQ(form.size(), exact.pos);
        EXPECT_FALSE(exact.error);

        // Padding behind it: the fast path, which must not read into the padding.
        Octets padded = form;
        padded.insert(padded.end(), 9, 0xEE);
        Tessarine::NetReadStream fast(padded.data(), padded.size(), 0);
        EXPECT_EQ(want, fast.ReadUInt64());
        EXPECT_EQ(form.size(), fast.pos);
        EXPECT_FALSE(fast.error);

        // Cut short by one byte: error, value 0, the bytes present consumed.
        if (form.size() > 1) {
            Tessarine::NetReadStream cut(form.data(), form.size() - 1, 0);
            EXPECT_EQ(0u, cut.ReadUInt64());
            EXPECT_TRUE(cut.error);
            EXPECT_EQ(form.size() - 1, cut.pos);
        }
    }
}

TEST(NetReadStreamPaths, LongStreamCrossesIntoTheByteWiseTail) {
    using namespace netreadpaths_test;
    Tessarine::NetWriteStream w;
    std::vector<unsigned long long> values;
    unsigned long long s = 0x2545F4914F6CDD1DULL;
    for (int i = 0; i < 2000; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        unsigned long long v = s >> (s % 64);
        values.push_back(v);
        w.WriteUInt64(v);
    }
    // Frame start 4, as packets are read.
    Octets frame(4, 0);
    frame.insert(frame.end(), w.buffer.begin(), w.buffer.end());
    Tessarine::NetReadStream r(frame.data(), frame.size());
    for (unsigned long long v : values) ASSERT_EQ(v, r.ReadUInt64());
    EXPECT_EQ(frame.size(), r.pos);
    EXPECT_FALSE(r.error);
    // At the end: no bytes, error, 0.
    EXPECT_EQ(0u, r.ReadUInt64());
    EXPECT_TRUE(r.error);
    EXPECT_EQ(frame.size(), r.pos);
}
