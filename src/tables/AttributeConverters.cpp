/*
 * Turns the text of XML attributes into typed values and back. FromString goes through the shared
 * number readers or the GUID and Base64 helpers, and ToString replaces what the out string held.
 * The readers report no errors: an unreadable number becomes 0 or leaves the value already there,
 * and one too large for its reader saturates. Functions that lead to the C library's strto calls
 * hold a KeepErrno, so the caller's errno survives.
 */
#include "tables/AttributeConverters.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/VBase64Coder.h"

using kdx_singlebyte::XString;

namespace attributeconverters_detail {

// The C locale's white space, as strtol skips it.
bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Looks at the start of the text alone, so a space or sign in front means base 10: "010" is 8, but
// "-010" is -10.
int PickBase(const char* text) {
    if (text[0] != '0') return 10;
    return (text[1] == 'x' || text[1] == 'X') ? 16 : 8;
}

// The converters must not leave errno changed behind their callers.
class KeepErrno {
public:
    KeepErrno() : saved_(errno) {}
    ~KeepErrno() { errno = saved_; }

private:
    int saved_;
};

bool EqualsNoCase(const char* text, const char* lower) {
    for (; *lower; ++text, ++lower) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *lower) return false;
    }
    return *text == 0;
}

// Reads one number at p; false (end = p) when there is none.
bool ReadFloat(const char* p, const char*& end, float& out) {
    char* e = nullptr;
    float v = std::strtof(p, &e);
    if (e == p) {
        end = p;
        return false;
    }
    out = v;
    end = e;
    return true;
}

bool ReadDecimalLong(const char* p, const char*& end, long& out) {
    // Up to nine plain digits, as most table numbers are: no strtoll.
    if (*p >= '0' && *p <= '9') {
        long v = 0;
        const char* q = p;
        for (; *q >= '0' && *q <= '9' && q - p < 9; ++q) v = v * 10 + (*q - '0');
        // A tenth digit could pass the 32-bit range, so such text is read again from p by strtoll
        // and clamped; nine digits reach at most 999999999.
        if (*q < '0' || *q > '9') {
            out = v;
            end = q;
            return true;
        }
    }
    char* e = nullptr;
    long long v = std::strtoll(p, &e, 10);
    if (e == p) {
        end = p;
        return false;
    }
    out = _kdxClampToInt32(v);
    end = e;
    return true;
}

// Two numbers separated by one or more of ",", ";", space and tab; what is
// not read stays as given.
template <class T>
void ReadPair(const char* text, T& a, T& b, bool (*read)(const char*, const char*&, T&)) {
    if (!text) return;
    const char* p = text;
    if (!read(p, p, a)) return;
    const char* sep = p;
    while (*p == ',' || *p == ';' || *p == ' ' || *p == '\t') ++p;
    // Without a separator b is left alone: "3x4" sets a to 3 and nothing more.
    if (p == sep) return;
    read(p, p, b);
}

// A small scanf: "%d" reads a signed decimal number after white space
// (saturated rather than wrapped), "%w" needs one or more spaces or tabs,
// every other byte must match itself. Numbers go to out in order; the result
// is how many were read before the first mismatch.
int ScanNumbers(const char* text, const char* pattern, int* out) {
    if (!text) return 0;
    int count = 0;
    const char* p = text;
    for (const char* f = pattern; *f; ++f) {
        if (f[0] == '%' && f[1] == 'd') {
            ++f;
            while (IsCSpace(*p)) ++p;
            bool negative = false;
            if (*p == '+' || *p == '-') negative = (*p++ == '-');
            if (*p < '0' || *p > '9') return count;
            long long v = 0;
            // Once v passes INT32_MAX, further digits are skipped but not added, so v cannot
            // overflow: 99999999999 stops at 9999999999 and is clamped to 2147483647.
            for (; *p >= '0' && *p <= '9'; ++p)
                if (v <= INT32_MAX) v = v * 10 + (*p - '0');
            out[count++] = _kdxClampToInt32(negative ? -v : v);
        } else if (f[0] == '%' && f[1] == 'w') {
            ++f;
            if (*p != ' ' && *p != '\t') return count;
            while (*p == ' ' || *p == '\t') ++p;
        } else {
            // The end of the text mismatches here too, so the scan cannot run past it. Multi-byte
            // characters in a pattern are matched byte by byte, which needs text in the same
            // encoding.
            if (*p != *f) return count;
            ++p;
        }
    }
    return count;
}

// Plain decimal text of up to nine digits, the common case in tables: its
// value without strtoull. False (nothing read) for any other text.
bool ReadShortDecimal(const char* text, uint32_t& out) {
    // A leading 0 is refused because it may start an octal or hexadecimal number; signs and white
    // space are left to the full parser too.
    if (*text < '1' || *text > '9') return false;
    uint32_t v = 0;
    int digits = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (++digits > 9) return false;
        v = v * 10 + static_cast<uint32_t>(*text - '0');
    }
    out = v;
    return true;
}

}  // namespace attributeconverters_detail

namespace PropertyGridEditor {

using namespace attributeconverters_detail;

int32_t StringToInt32(const char* text) {
    if (!text) return 0;
    uint32_t quick = 0;
    if (ReadShortDecimal(text, quick)) return static_cast<int32_t>(quick);
    KeepErrno keep;
    return _kdxClampToInt32(std::strtoll(text, nullptr, PickBase(text)));
}

uint32_t StringToUInt32(const char* text) {
    if (!text) return 0;
    uint32_t quick = 0;
    if (ReadShortDecimal(text, quick)) return quick;
    KeepErrno keep;
    // The 32-bit strtoul: the magnitude saturates, then a minus sign wraps it.
    const int base = PickBase(text);
    // The sign is taken off by hand, since strtoull would negate in 64 bits and "-2" would then
    // saturate. Here the magnitude 2 is negated in 32 bits and gives 4294967294.
    const char* p = text;
    while (IsCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    if (*p < '0' || *p > '9') return 0;
    // strtoull sets errno on overflow but does not clear it otherwise; an old ERANGE would look
    // like an overflow.
    errno = 0;
    unsigned long long magnitude = std::strtoull(p, nullptr, base);
    // Overflow wins over the sign: "-5000000000" gives 4294967295 as well.
    if (errno == ERANGE || magnitude > UINT32_MAX) return UINT32_MAX;
    uint32_t v = static_cast<uint32_t>(magnitude);
    return negative ? static_cast<uint32_t>(0u - v) : v;
}

int64_t StringToInt64(const char* text) {
    if (!text) return 0;
    KeepErrno keep;
    return static_cast<int64_t>(std::strtoll(text, nullptr, PickBase(text)));
}

uint64_t StringToUInt64(const char* text) {
    if (!text) return 0;
    KeepErrno keep;
    return static_cast<uint64_t>(std::strtoull(text, nullptr, PickBase(text)));
}

// A leading 0 has no special meaning here: "010" gives 10, where StringToInt32 gives 8.
int32_t StringToDecimalInt32(const char* text) {
    if (!text) return 0;
    KeepErrno keep;
    return _kdxClampToInt32(std::strtoll(text, nullptr, 10));
}

long long StringToDateSeconds(const char* text) {
    int v[6] = {0, 0, 0, 0, 0, 0};
    // A count of 1 or less means the separator after the year did not match, so the next form is
    // tried from the start. For "2014-5-6" the first scan stops after 2014 and the second reads
    // all three numbers; the time stays 00:00:00.
    if (ScanNumbers(text, "%d/%d/%d%w%d:%d:%d", v) <= 1 && ScanNumbers(text, "%d-%d-%d%w%d:%d:%d", v) <= 1)
        ScanNumbers(text, "%d.%d.%d%w%d:%d:%d", v);
    struct tm t;
    std::memset(&t, 0, sizeof(t));
    // struct tm counts years from 1900 and months from 0, so 2014 becomes 114 and May becomes 4;
    // years up to 1900 and months below 1 give 0.
    t.tm_year = v[0] > 1900 ? v[0] - 1900 : 0;
    t.tm_mon = v[1] >= 1 ? v[1] - 1 : 0;
    t.tm_mday = v[2];
    t.tm_hour = v[3];
    t.tm_min = v[4];
    t.tm_sec = v[5];
    // The text is taken as standard time. mktime also carries over fields that are out of range,
    // such as month 13 into the next January.
    t.tm_isdst = 0;
    return static_cast<long long>(std::mktime(&t));
}

long long StringToDurationSeconds(const char* text) {
    int v[4] = {0, 0, 0, 0};
    // The second scan overwrites v from the start, but places it does not reach keep the first
    // scan's numbers. "1天2时" gives 1 and 2 in the first scan and just the day again in the second,
    // so the sum is 86400 + 7200 = 93600.
    if (ScanNumbers(text, "%d天%d时%d分%d秒", v) < 4) ScanNumbers(text, "%d%w%d:%d:%d", v);
    // The LL factors keep the products in 64 bits; more than 24855 days would overflow 32.
    return v[0] * 86400LL + v[1] * 3600LL + v[2] * 60LL + v[3];
}

void FloatToString(float value, XString& out) {
    out.Format("%f", static_cast<double>(value));
    // "1.500000" is cut to "1.5" and "2.000000" to "2.0", since a zero right after the point
    // stays. %f writes six decimals, so 0.0000001 becomes "0.0".
    long n = out.GetLength();
    const char* s = out.c_str();
    while (n >= 2 && s[n - 1] == '0' && s[n - 2] != '.') --n;
    if (n != out.GetLength()) out = out.Left(n);
}

// Integers.

signed char PropertyConvert<signed char, XString>::FromString(const char* text) {
    // The low byte is kept, not saturated: "200" gives -56 and "300" gives 44.
    return static_cast<signed char>(static_cast<uint8_t>(static_cast<uint32_t>(StringToInt32(text)) & 0xFFu));
}
void PropertyConvert<signed char, XString>::ToString(const signed char& value, XString& out) {
    out.Format("%d", static_cast<int>(value));
}

char PropertyConvert<char, XString>::FromString(const char* text) {
    return static_cast<char>(static_cast<uint8_t>(static_cast<uint32_t>(StringToInt32(text)) & 0xFFu));
}
void PropertyConvert<char, XString>::ToString(const char& value, XString& out) {
    out.Format("%d", static_cast<int>(value));
}

unsigned char PropertyConvert<unsigned char, XString>::FromString(const char* text) {
    return static_cast<unsigned char>(StringToUInt32(text) & 0xFFu);
}
void PropertyConvert<unsigned char, XString>::ToString(const unsigned char& value, XString& out) {
    out.Format("%u", static_cast<unsigned>(value));
}

int PropertyConvert<int, XString>::FromString(const char* text) {
    return StringToInt32(text);
}
void PropertyConvert<int, XString>::ToString(const int& value, XString& out) {
    out.Format("%d", value);
}

long PropertyConvert<long, XString>::FromString(const char* text) {
    // Goes through the 32-bit reader even where long has 64 bits: "3000000000" gives 2147483647.
    return StringToInt32(text);
}
void PropertyConvert<long, XString>::ToString(const long& value, XString& out) {
    out.Format("%ld", value);
}

unsigned int PropertyConvert<unsigned int, XString>::FromString(const char* text) {
    return StringToUInt32(text);
}
void PropertyConvert<unsigned int, XString>::ToString(const unsigned int& value, XString& out) {
    out.Format("%u", value);
}

unsigned long PropertyConvert<unsigned long, XString>::FromString(const char* text) {
    return StringToUInt32(text);
}
void PropertyConvert<unsigned long, XString>::ToString(const unsigned long& value, XString& out) {
    out.Format("%lu", value);
}

long long PropertyConvert<long long, XString>::FromString(const char* text) {
    return StringToInt64(text);
}
void PropertyConvert<long long, XString>::ToString(const long long& value, XString& out) {
    out.Format("%lld", value);
}

unsigned long long PropertyConvert<unsigned long long, XString>::FromString(const char* text) {
    return StringToUInt64(text);
}
void PropertyConvert<unsigned long long, XString>::ToString(const unsigned long long& value, XString& out) {
    out.Format("%llu", value);
}

// Other single values.

bool PropertyConvert<bool, XString>::FromString(const char* text) {
    if (!text) return false;
    if (EqualsNoCase(text, "true")) return true;
    if (EqualsNoCase(text, "false")) return false;
    // Other text counts as a number: "2" is true, while "yes" has no digits, reads as 0 and is
    // false.
    return StringToDecimalInt32(text) != 0;
}
void PropertyConvert<bool, XString>::ToString(const bool& value, XString& out) {
    out = value ? "True" : "False";
}

float PropertyConvert<float, XString>::FromString(const char* text) {
    if (!text) return 0.0f;
    KeepErrno keep;
    // Parsed as double so that the range can be tested before narrowing; a NaN passes both tests
    // and is cast as it is.
    double v = std::atof(text);
    // Beyond float's range the cast itself would be undefined.
    if (v > FLT_MAX) return HUGE_VALF;
    if (v < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(v);
}
void PropertyConvert<float, XString>::ToString(const float& value, XString& out) {
    FloatToString(value, out);
}

_GUID PropertyConvert<_GUID, XString>::FromString(const char* text) {
    return _String2Guid(text);
}
void PropertyConvert<_GUID, XString>::ToString(const _GUID& value, XString& out) {
    out = _Guid2StringA(value);
}

XString PropertyConvert<XString, XString>::FromString(const char* text) {
    return XString(text ? text : "");
}
void PropertyConvert<XString, XString>::ToString(const XString& value, XString& out) {
    out = value;
}

cocos2d::CCPoint PropertyConvert<cocos2d::CCPoint, XString>::FromString(const char* text) {
    KeepErrno keep;
    cocos2d::CCPoint p;
    ReadPair<float>(text, p.x, p.y, &ReadFloat);
    return p;
}
void PropertyConvert<cocos2d::CCPoint, XString>::ToString(const cocos2d::CCPoint& value, XString& out) {
    // y needs a string of its own, because FloatToString replaces what its target holds. (1.5, 2)
    // becomes "1.5;2.0", which ReadPair takes apart again.
    XString y;
    FloatToString(value.x, out);
    FloatToString(value.y, y);
    out += ";";
    out += y;
}

cocos2d::CCSize PropertyConvert<cocos2d::CCSize, XString>::FromString(const char* text) {
    KeepErrno keep;
    cocos2d::CCSize s;
    ReadPair<float>(text, s.width, s.height, &ReadFloat);
    return s;
}
void PropertyConvert<cocos2d::CCSize, XString>::ToString(const cocos2d::CCSize& value, XString& out) {
    XString h;
    FloatToString(value.width, out);
    FloatToString(value.height, h);
    out += ";";
    out += h;
}

TPoint<long> PropertyConvert<TPoint<long>, XString>::FromString(const char* text) {
    KeepErrno keep;
    TPoint<long> p;
    ReadPair<long>(text, p.x, p.y, &ReadDecimalLong);
    return p;
}
void PropertyConvert<TPoint<long>, XString>::ToString(const TPoint<long>& value, XString& out) {
    out.Format("%ld; %ld", value.x, value.y);
}

std::pair<void*, long> PropertyConvert<std::pair<void*, long>, XString>::FromString(const char* text) {
    if (!text || !*text) return std::pair<void*, long>(nullptr, 0);
    VBase64Coder coder;
    coder.Decode(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
    long length = static_cast<long>(coder.GetDecodedLength());
    if (length <= 0) return std::pair<void*, long>(nullptr, 0);
    return std::pair<void*, long>(coder.DetachDecodedMessage(), length);
}
void PropertyConvert<std::pair<void*, long>, XString>::ToString(const std::pair<void*, long>& value, XString& out) {
    out.Empty();
    // out is already empty here, so a null or empty block gives empty text, which FromString turns
    // back into (null, 0).
    if (!value.first || value.second <= 0) return;
    VBase64Coder coder;
    coder.Encode(static_cast<const unsigned char*>(value.first), static_cast<unsigned long>(value.second));
    out = XString(coder.GetEncodedText(), static_cast<long>(coder.GetEncodedLength()));
}

std::pair<_GUID, int> PropertyConvert<std::pair<_GUID, int>, XString>::FromString(const char* text) {
    std::pair<_GUID, int> value(_GUID{}, 0);
    if (!text) return value;
    KeepErrno keep;
    char* end = nullptr;
    // end stops at the first character after the number; without a number it is the start of the
    // text and the value is 0. For "5*" followed by a GUID, the loop below steps over the star, so
    // the GUID text alone is converted.
    value.second = _kdxClampToInt32(std::strtoll(text, &end, 10));
    const char* p = end;
    while (*p == ' ' || *p == '*') ++p;
    value.first = _String2Guid(p);
    return value;
}
void PropertyConvert<std::pair<_GUID, int>, XString>::ToString(const std::pair<_GUID, int>& value, XString& out) {
    out.Format("%d*%s", value.second, _Guid2StringA(value.first).c_str());
}

}  // namespace PropertyGridEditor
