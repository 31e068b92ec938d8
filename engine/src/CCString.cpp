/*
 * Wraps a std::string in a reference-counted object that can be compared, copied, filled
 * printf-style and read as a number or a flag. The integer and float readers clamp to their own
 * type, so odd text gives a value instead of an error. The create functions hand back autoreleased
 * objects, while copyWithZone returns one that has not been autoreleased, for the caller to
 * release.
 */
#include "cocos2d/CCString.h"

#include <cfloat>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cocos2d {

namespace ccstring_detail {

// strtoll with the C library's leading white space rule; 0 when no digits.
long long StringToLongLong(const char* s) {
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    if (end == s) return 0;
    return v;  // strtoll already clamps to LLONG_MIN/LLONG_MAX
}

}  // namespace ccstring_detail

CCString::CCString() {}

CCString::CCString(const char* str) : m_sString(str ? str : "") {}

CCString::CCString(const std::string& str) : m_sString(str) {}

CCString::CCString(const CCString& str) : CCObject(), m_sString(str.m_sString) {}

CCString::~CCString() {}

// CCObject's own operator= is not called: the text is copied and the target keeps its base-class
// state, such as its reference count.
CCString& CCString::operator=(const CCString& other) {
    m_sString = other.m_sString;
    return *this;
}

bool CCString::initWithFormatAndValist(const char* format, va_list ap) {
    m_sString.clear();
    if (!format) return false;
    va_list probe;
    // vsnprintf uses up the list it is given, so the measuring pass runs on a copy and ap stays
    // fresh for the second pass. For "%d" with 42, n is 2, the buffer has 3 bytes for the
    // terminator, and 2 are kept.
    va_copy(probe, ap);
    int n = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (n < 0) return false;
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, ap);
    m_sString.assign(buf.data(), static_cast<size_t>(n));
    return true;
}

bool CCString::initWithFormat(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    bool ok = initWithFormatAndValist(format, ap);
    va_end(ap);
    return ok;
}

int CCString::intValue() const {
    long long v = ccstring_detail::StringToLongLong(m_sString.c_str());
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

unsigned int CCString::uintValue() const {
    // Negative text wraps around as with the C library's conversions.
    long long v = ccstring_detail::StringToLongLong(m_sString.c_str());
    if (v > static_cast<long long>(UINT_MAX)) return UINT_MAX;
    // "-1" gives 4294967295, but "-3000000000" is held at INT_MIN first and gives 2147483648.
    if (v < INT_MIN) return static_cast<unsigned int>(INT_MIN);
    return static_cast<unsigned int>(v);
}

float CCString::floatValue() const {
    // Out-of-range text must not reach an undefined double-to-float conversion.
    double d = doubleValue();
    // NaN is the one value unequal to itself; strtod returns it for the text "nan".
    if (d != d) return 0.f;
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

double CCString::doubleValue() const {
    if (m_sString.empty()) return 0.0;
    return std::strtod(m_sString.c_str(), nullptr);
}

bool CCString::boolValue() const {
    if (m_sString.empty()) return false;
    // The match is exact, so "0.0" and "False" count as true.
    return m_sString != "0" && m_sString != "false";
}

int CCString::compare(const char* str) const { return std::strcmp(m_sString.c_str(), str ? str : ""); }

CCObject* CCString::copyWithZone(CCZone* pZone) {
    CC_UNUSED_PARAM(pZone);
    return new CCString(m_sString);
}

bool CCString::isEqual(const CCObject* pObject) {
    const CCString* other = dynamic_cast<const CCString*>(pObject);
    return other && other->m_sString == m_sString;
}

CCString* CCString::create(const std::string& str) {
    CCString* s = new CCString(str);
    s->autorelease();
    return s;
}

CCString* CCString::createWithFormat(const char* format, ...) {
    // Starts from an empty string, so a null format or a formatting error yields an empty object
    // and not null.
    CCString* s = create("");
    va_list ap;
    va_start(ap, format);
    s->initWithFormatAndValist(format, ap);
    va_end(ap);
    return s;
}

CCString* CCString::createWithData(const unsigned char* pData, unsigned long nLen) {
    if (!pData) return nullptr;
    const void* zero = std::memchr(pData, 0, nLen);
    // The text ends at the first zero byte or at nLen: the bytes a, b, 0, c give "ab".
    size_t n = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - pData) : nLen;
    return create(std::string(reinterpret_cast<const char*>(pData), n));
}

}  // namespace cocos2d
