/*
 * Runs a Base64 coder through fixed tables, long round trips and its buffer calls. One coder
 * object holds an encoded and a decoded buffer, and Encode and Decode both take a caller's bytes,
 * so the tests drive them and read the results back by explicit length. Two tables share one case
 * type: the strict pairs are tried in both directions, the loose texts in decoding only. The
 * allocation, detach and null cases then fix what capacity, length and pointer read after the
 * call.
 */
#include "base/VBase64Coder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vbase64_test {

std::string Encoded(const VBase64Coder& c) {
    return std::string(c.GetEncodedText(), c.GetEncodedLength());
}

std::string Decoded(const VBase64Coder& c) {
    return std::string(reinterpret_cast<const char*>(c.GetDecodedBuffer()), c.GetDecodedLength());
}

// A fresh coder for each call keeps leftovers of an earlier message out of the result, which is
// copied before the coder goes away.
std::string Decode(const std::string& text) {
    VBase64Coder c;
    c.Decode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return Decoded(c);
}

struct B64Case {
    std::string plain;
    std::string text;
};

// The last row needs its explicit length of 4, or the string would end at the NUL. FF FE FD splits
// into the six-bit values 63, 63, 59 and 61, giving //79, and the lone 00 gives AA==.
const B64Case kB64Cases[] = {
    {"", ""},        {"a", "YQ=="},        {"ab", "YWI="},
    {"abc", "YWJj"}, {"abcd", "YWJjZA=="}, {std::string("\xFF\xFE\xFD\x00", 4), "//79AA=="},
};

class VBase64CoderVectorTest : public ::testing::TestWithParam<B64Case> {};

TEST_P(VBase64CoderVectorTest, EncodesAndDecodes) {
    const B64Case& c = GetParam();
    VBase64Coder coder;
    coder.Encode(reinterpret_cast<const unsigned char*>(c.plain.data()), c.plain.size());
    EXPECT_EQ(Encoded(coder), c.text);
    // The text stays NUL-terminated and the input is kept as the decoded message.
    EXPECT_EQ(std::strlen(coder.GetEncodedText()), c.text.size());
    EXPECT_EQ(Decoded(coder), c.plain);
    EXPECT_EQ(Decode(c.text), c.plain);
}

INSTANTIATE_TEST_SUITE_P(Table, VBase64CoderVectorTest, ::testing::ValuesIn(kB64Cases));

// In *Q== the star counts as 0 and Q as 16, so the first eight bits are 00000001, the byte 1. D9
// without its top bit is 59, the letter Y.
const B64Case kLooseCases[] = {
    {"abc", "YW Jj"},
    {"abc", "YW\r\nJj\t\v\f\a\b"},
    {"a", "YQ"},    // missing padding
    {"ab", "YWI"},  // missing padding
    {"", "Y"},      // a lone character yields nothing
    {"a", "YQ="},
    // Padding ends only its own group.
    {"aabc", "YQ==YWJj"},
    {"abab", "YWI=YWI="},
    // Bytes with the top bit set read like their low seven bits.
    {"abc", "\xD9WJj"},
    // Characters outside the alphabet count as zero bits.
    {std::string("\x01", 1), "*Q=="},
    {std::string("\x00\x00\x00", 3), "?!#$"},
};

class VBase64CoderLooseTest : public ::testing::TestWithParam<B64Case> {};

TEST_P(VBase64CoderLooseTest, Decodes) {
    const B64Case& c = GetParam();
    EXPECT_EQ(Decode(c.text), c.plain);
}

INSTANTIATE_TEST_SUITE_P(Table, VBase64CoderLooseTest, ::testing::ValuesIn(kLooseCases));

TEST(VBase64CoderTest, RoundTripsAllByteValuesAtLength) {
    std::vector<unsigned char> data(10000);
    // The factor 131 is odd, so 256 neighbouring indexes give 256 different bytes: 7, 138, 13 and
    // so on.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131 + 7);
    for (size_t n :
         {size_t(1), size_t(2), size_t(3), size_t(4), size_t(5), size_t(2047), size_t(3000), data.size()}) {
        VBase64Coder enc;
        enc.Encode(data.data(), n);
        // A started group of three bytes costs four characters: 4 bytes give 6 / 3 * 4 = 8, and
        // 2047 bytes give 683 * 4 = 2732.
        EXPECT_EQ(enc.GetEncodedLength(), (n + 2) / 3 * 4);
        VBase64Coder dec;
        dec.Decode(enc.GetEncodedBuffer(), enc.GetEncodedLength());
        // Stops the test on a wrong length, as memcmp could otherwise read past a shorter message.
        ASSERT_EQ(dec.GetDecodedLength(), n);
        EXPECT_EQ(std::memcmp(dec.GetDecodedBuffer(), data.data(), n), 0);
    }
}

TEST(VBase64CoderTest, AllocRoundsCapacityAndZeroFills) {
    struct {
        unsigned long n;
        // Equals (n / 4096 + 1) * 4096, so at least one byte beyond n stays free: 4095 still fits
        // one page, while 4096 already takes two.
        uint32_t capacity;
    } cases[] = {{0, 4096}, {1, 4096}, {4095, 4096}, {4096, 8192}, {5000, 8192}, {8192, 12288}};
    for (const auto& c : cases) {
        VBase64Coder coder;
        EXPECT_TRUE(coder.AllocEncode(c.n));
        EXPECT_EQ(coder.GetEncodedCapacity(), c.capacity) << c.n;
        EXPECT_TRUE(coder.AllocDecode(c.n));
        EXPECT_EQ(coder.GetDecodedCapacity(), c.capacity) << c.n;
    }

    VBase64Coder coder;
    const unsigned char abc[] = {'a', 'b', 'c'};
    coder.Encode(abc, 3);
    coder.AllocEncode(5000);
    EXPECT_EQ(coder.GetEncodedCapacity(), 8192u);
    EXPECT_EQ(coder.GetEncodedLength(), 0u);
    // A smaller request keeps the buffer but clears it.
    coder.Encode(abc, 3);
    EXPECT_EQ(coder.GetEncodedCapacity(), 8192u);
    coder.AllocEncode(10);
    EXPECT_EQ(coder.GetEncodedCapacity(), 8192u);
    EXPECT_EQ(coder.GetEncodedLength(), 0u);
    // Covers the whole capacity and not just the ten bytes asked for, so nothing of the YWJj
    // encoded before may remain.
    for (uint32_t i = 0; i < coder.GetEncodedCapacity(); ++i) ASSERT_EQ(coder.GetEncodedBuffer()[i], 0) << i;

    // A size beyond the 32-bit capacity is refused.
    EXPECT_FALSE(coder.AllocDecode(0xFFFFFFFFul));
    // Rounded up to the next page, 0xFFFFFFFF becomes 4294967296, one more than uint32_t holds.
    // The refusal also drops the decoded message that Encode had kept.
    EXPECT_EQ(coder.GetDecodedCapacity(), 0u);
    EXPECT_EQ(coder.GetDecodedBuffer(), nullptr);
}

TEST(VBase64CoderTest, SetEncodeBufferDropsWhitespace) {
    VBase64Coder coder;
    const char text[] = " Y\tW\nJ\rj\a\b\v\f";
    coder.SetEncodeBuffer(reinterpret_cast<const unsigned char*>(text), sizeof(text) - 1);
    EXPECT_EQ(Encoded(coder), "YWJj");
    EXPECT_STREQ(coder.GetEncodedText(), "YWJj");
}

TEST(VBase64CoderTest, DetachHandsOverDecodedBuffer) {
    VBase64Coder coder;
    const char text[] = "YWJj";
    coder.Decode(reinterpret_cast<const unsigned char*>(text), 4);
    // Taken before the detach, which leaves the coder without a decoded buffer.
    uint32_t n = coder.GetDecodedLength();
    unsigned char* msg = coder.DetachDecodedMessage();
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(msg), n), "abc");
    EXPECT_EQ(coder.GetDecodedBuffer(), nullptr);
    EXPECT_EQ(coder.GetDecodedCapacity(), 0u);
    // The message belongs to the caller after the detach and has to be freed with the array form
    // of delete.
    delete[] msg;
    // The coder goes on working after a detach.
    coder.Decode(reinterpret_cast<const unsigned char*>(text), 4);
    EXPECT_EQ(Decoded(coder), "abc");
}

// Encode also keeps its input as the decoded message, so here source and destination are the same
// buffer, and the input has to survive until it has been read.
TEST(VBase64CoderTest, OwnBuffersAsInput) {
    VBase64Coder coder;
    const char text[] = "YWJjZA==";
    coder.Decode(reinterpret_cast<const unsigned char*>(text), 8);
    // Encoding the coder's own decoded message, then decoding its own text.
    coder.Encode(coder.GetDecodedBuffer(), coder.GetDecodedLength());
    EXPECT_EQ(Encoded(coder), "YWJjZA==");
    coder.Decode(coder.GetEncodedBuffer(), coder.GetEncodedLength());
    EXPECT_EQ(Decoded(coder), "abcd");
}

TEST(VBase64CoderTest, DecodeTableIsConstant) {
    // Alphabet characters map to 0 to 63, the padding sign to 255 and the other characters tried
    // here to 254. Adding 128 finds the same entry, which is why D9 decodes like Y.
    EXPECT_TRUE(VBase64Coder::m_Init);
    EXPECT_EQ(VBase64Coder::m_DecodeTable[static_cast<unsigned char>('A')], 0);
    EXPECT_EQ(VBase64Coder::m_DecodeTable[static_cast<unsigned char>('/')], 63);
    EXPECT_EQ(VBase64Coder::m_DecodeTable[static_cast<unsigned char>('/') + 128], 63);
    EXPECT_EQ(VBase64Coder::m_DecodeTable[static_cast<unsigned char>('=')], 255);
    EXPECT_EQ(VBase64Coder::m_DecodeTable[static_cast<unsigned char>('=') + 128], 255);
    EXPECT_EQ(VBase64Coder::m_DecodeTable[static_cast<unsigned char>('*')], 254);
    EXPECT_EQ(VBase64Coder::m_DecodeTable[0], 254);
}

TEST(VBase64CoderTest, NullInputIsEmpty) {
    VBase64Coder coder;
    EXPECT_EQ(coder.GetEncodedBuffer(), nullptr);
    EXPECT_EQ(coder.GetDecodedLength(), 0u);
    // The null pointer overrules the length of 10 that comes with it, and the result is empty.
    coder.Encode(nullptr, 10);
    EXPECT_EQ(coder.GetEncodedLength(), 0u);
    coder.Decode(nullptr, 10);
    EXPECT_EQ(coder.GetDecodedLength(), 0u);
}

}  // namespace vbase64_test
