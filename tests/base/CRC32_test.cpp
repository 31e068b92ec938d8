/*
 * Checks the values that CRC32_Generate gives for fixed texts, the way one call continues from
 * another's result, and four entries of the lookup table. The results depend on the start value,
 * so a long text can be summed in pieces by passing each result on.
 */
#include "base/CRC32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace crc32_test {

const unsigned char* Bytes(const char* s) {
    return reinterpret_cast<const unsigned char*>(s);
}

struct CrcCase {
    const char* text;
    unsigned int crc;
};

// From zero, "abc" merely fills the register: bytes 61, 62, 63 give 0x00616263. In "abcde" the
// leading 61 is pushed out and selects a table entry: 0x62636465 xor 0x3AB551CE is 0x58D635AB.
const CrcCase kCrcCases[] = {
    {"", 0x00000000u},
    {"abc", 0x00616263u},
    {"abcde", 0x58D635ABu},
    {"123456789", 0x4D3A139Eu},
};

class Crc32VectorTest : public ::testing::TestWithParam<CrcCase> {};

TEST_P(Crc32VectorTest, FromZero) {
    const CrcCase& c = GetParam();
    std::vector<unsigned char> buf(c.text, c.text + std::strlen(c.text));
    EXPECT_EQ(CRC32_Generate(0, buf.data(), buf.size()), c.crc);
}

INSTANTIATE_TEST_SUITE_P(Table, Crc32VectorTest, ::testing::ValuesIn(kCrcCases));

TEST(Crc32Test, TableIsReflectedPolynomial) {
    const unsigned int* t = CRC32_GetTable();
    EXPECT_EQ(t[0], 0u);
    EXPECT_EQ(t[1], 0x77073096u);
    EXPECT_EQ(t[128], 0xEDB88320u);
    EXPECT_EQ(t[255], 0x2D02EF8Du);
}

TEST(Crc32Test, PiecesChainAndStartValueCounts) {
    unsigned int whole = CRC32_Generate(0, Bytes("abcde"), 5);
    unsigned int part = CRC32_Generate(0, Bytes("abc"), 3);
    EXPECT_EQ(CRC32_Generate(part, Bytes("de"), 2), whole);
    // No inversion: the start value flows straight through.
    EXPECT_EQ(CRC32_Generate(0x12345678u, Bytes("x"), 0), 0x12345678u);
    EXPECT_NE(CRC32_Generate(1, Bytes("abc"), 3), 0x00616263u);
    EXPECT_EQ(CRC32_Generate(7, nullptr, 10), 7u);
}

}  // namespace crc32_test
