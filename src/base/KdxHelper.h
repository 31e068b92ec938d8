#pragma once
// Free helpers of the base library: path splitting and normalisation,
// directory creation, GUID text, field splitting, a UTF-8 check and turning
// raw file bytes into a string.
//
// Paths accept both '/' and '\' as separators and are walked one character
// at a time with a fixed step: a byte below 0x80 is one character, a lead byte
// 110xxxxx starts a two-byte character and every other byte from 0x80 up
// starts a three-byte character. Steps never run past the end of the text, so
// arbitrary bytes are safe. A path that begins with two separators names a
// server, whose name is never taken for a directory.

#include <cstdint>
#include <vector>

#include "base/XString.h"

// 16-byte identifier, in host byte order.
struct _GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(_GUID) == 16, "_GUID is 16 bytes");

inline bool operator==(const _GUID& a, const _GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool operator!=(const _GUID& a, const _GUID& b) {
    return !(a == b);
}

// A wide value held at the ends of the signed, or unsigned, 32-bit range:
// sums and products of game values saturate instead of wrapping.
inline int32_t _kdxClampToInt32(long long v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}
// A number from outside (a layout, a text) where an integer is wanted:
// truncated toward zero, NaN as 0 and held at the ends of the 32-bit range,
// where a plain cast would be undefined.
inline int32_t _kdxTruncToInt32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}
inline uint32_t _kdxClampToUInt32(long long v) {
    if (v < 0) return 0;
    if (v > static_cast<long long>(UINT32_MAX)) return UINT32_MAX;
    return static_cast<uint32_t>(v);
}

// The directory part: the text before the root separator (the last separator
// followed by another character); "/" when that is the first character; empty
// when there is none. A null path gives the empty string, as for all below.
kdx_singlebyte::XString _kdxFileGetRootA(const char* path);
// The last component (a trailing separator is not a component boundary).
kdx_singlebyte::XString _kdxFileGetNameA(const char* path);
// The extension of the last component, without the dot; empty when none.
kdx_singlebyte::XString _kdxFileGetExtA(const char* path);
// The last component without its extension.
kdx_singlebyte::XString _kdxFileGetTitleA(const char* path);

// `relative` resolved against the directory `base`.
kdx_singlebyte::XString _kdxFileGetFullPathA(const char* base, const char* relative);
// `path` expressed relative to the directory `base`.
kdx_singlebyte::XString _kdxFileGetRelativePathA(const char* base, const char* path);
// Directory of the target of the symbolic link `link` (the running program
// when null); empty when the link cannot be read.
kdx_singlebyte::XString _kdxFileGetModulePathA(const char* link = nullptr);

// Normalised path, ASCII capitals lower-cased. A negative length means up to
// the first NUL byte.
kdx_singlebyte::XString _kdxFileFixupPathA(const char* path, long length = -1);
// Normalised path, lower-cased only when `lower` is true.
kdx_singlebyte::XString _kdxFileFixupPathExA(const char* path, bool lower, long length = -1);
// Creates every directory of `path` (mode 0755) that does not exist yet.
// False as soon as one cannot be created, or when something other than a
// directory stands in the way; directories made before that remain.
bool _kdxFileMakeSurePathExists(const char* path);

// The normaliser behind the fix-up functions: writes the normalised form of
// `length` bytes of `path` (a negative length: up to the first NUL) into
// `out`, which must hold that many bytes plus one for the terminating NUL.
// The result is never longer than the input. Returns the bytes written.
long __gc_fix_pathname(char* out, const char* path, long length, bool lower);

// 36-character text "XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX" (third group in
// lower case).
kdx_singlebyte::XString _Guid2StringA(const _GUID& guid);
// The GUID in that text (either case); the all-zero GUID unless every field
// converts.
_GUID _String2Guid(const char* text);

// Appends the fields of `text` to `out` and returns the size of `out`.
// Empty fields are appended as "" only when skipEmpty is 0; a trailing
// separator never yields an empty last field. A null or empty text appends
// nothing and returns 0.
int _kdxSplitStringA(const char* text, int separator, std::vector<kdx_singlebyte::XString>& out,
                     signed char skipEmpty);
// The same with any character of `separators` as a separator.
int _kdxSplitStringA(const char* text, const char* separators, std::vector<kdx_singlebyte::XString>& out,
                     signed char skipEmpty);

// `text` when every multi-byte sequence in it is complete, else null. Lead
// bytes other than 110xxxxx (four-byte leads and stray continuation bytes
// included) need two continuation bytes. A negative length means up to the
// first NUL byte.
const char* _kdxCheckUtf8(const char* text, long length = -1);

// One path component that stays inside any folder it is joined to: not
// empty, not "." or "..", no "/" or "\\", no NUL within length (a negative
// length: up to the first NUL). For names that come from outside.
bool _kdxIsPlainFileName(const char* text, long length = -1);

// The bytes as a string, without a leading UTF-8 byte-order mark (removed
// only when at least three bytes are given); stored in `out` and returned.
kdx_singlebyte::XString _kdxParseString(kdx_singlebyte::XString& out, const void* bytes,
                                        unsigned long length);
