#pragma once
// The system's 32-bit checksum: the reflected CRC-32 table (0xEDB88320) used
// with a left shift and no inversion, so it is not the standard CRC-32. The
// caller supplies the start value (server-pushed files start from 0) and can
// feed the data in pieces by passing the previous result back in.

// The 256-entry table (entry 1 is 0x77073096, entry 128 is 0xEDB88320).
const unsigned int* CRC32_GetTable();

// For each byte b: crc = T[crc >> 24] ^ ((crc << 8) | b). Null data with a
// non-zero length leaves crc unchanged.
unsigned int CRC32_Generate(unsigned int crc, const unsigned char* data, unsigned long length);
