/*
 * The checksum table is computed at compile time, so it is ready before any static initialiser
 * runs, and both functions read that one constant copy.
 */
#include "base/CRC32.h"

#include <cstdint>

namespace crc32_detail {

struct Crc32Table {
    uint32_t v[256];
    constexpr Crc32Table() : v() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            v[i] = c;
        }
    }
};

constexpr Crc32Table kCrc32Table{};
static_assert(kCrc32Table.v[1] == 0x77073096u, "reflected CRC-32 table");
static_assert(kCrc32Table.v[128] == 0xEDB88320u, "reflected CRC-32 table");
static_assert(sizeof(unsigned int) == 4, "the checksum is 32-bit");

}  // namespace crc32_detail

const unsigned int* CRC32_GetTable() {
    return crc32_detail::kCrc32Table.v;
}

unsigned int CRC32_Generate(unsigned int crc, const unsigned char* data, unsigned long length) {
    if (!data) return crc;
    const uint32_t* t = crc32_detail::kCrc32Table.v;
    uint32_t c = crc;
    // Starting from 0, a byte 1 gives 1; three zero bytes shift it to 0x01000000, and a fourth
    // looks up t[1] = 0x77073096.
    for (unsigned long i = 0; i < length; ++i) c = t[c >> 24] ^ ((c << 8) | data[i]);
    return c;
}
