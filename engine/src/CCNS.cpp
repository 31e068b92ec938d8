/*
 * Parses geometry text such as "{1,2}" and "{{1,2},{3,4}}" into points, sizes and rectangles. Each
 * helper takes a position in the text and returns the position after what it read, or null on
 * failure, and the public functions chain these. Missing or malformed text gives the zero value,
 * which callers cannot tell from text that really holds zeros.
 */
#include "cocos2d/CCNS.h"

#include <cmath>
#include <cstdlib>

namespace cocos2d {

namespace ccns_detail {

const char* skipSpaces(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return p;
}

// A finite decimal number; null when there is none at p.
const char* readNumber(const char* p, float& out) {
    p = skipSpaces(p);
    // strtod would also take "inf" and "nan"; plists write plain decimals.
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    if (!((*q >= '0' && *q <= '9') || *q == '.')) return nullptr;
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p) return nullptr;
    // Only decimal forms: strtod also reads hexadecimal ones.
    for (const char* c = p; c < end; ++c) {
        // For "0x10" strtod reads all four characters; the x is caught here and the whole number
        // refused.
        if (!((*c >= '0' && *c <= '9') || *c == '.' || *c == '+' || *c == '-' || *c == 'e' || *c == 'E'))
            return nullptr;
    }
    float f = static_cast<float>(v);
    // A value such as 1e39 fits a double but not a float, and is refused here.
    if (!std::isfinite(f)) return nullptr;
    out = f;
    return end;
}

// "{a,b}"; null when the text at p has another form.
const char* readPair(const char* p, float& a, float& b) {
    p = skipSpaces(p);
    if (*p != '{') return nullptr;
    p = readNumber(p + 1, a);
    if (!p) return nullptr;
    p = skipSpaces(p);
    if (*p != ',') return nullptr;
    p = readNumber(p + 1, b);
    if (!p) return nullptr;
    p = skipSpaces(p);
    if (*p != '}') return nullptr;
    return p + 1;
}

bool endsHere(const char* p) {
    return *skipSpaces(p) == '\0';
}

}  // namespace ccns_detail

CCRect CCRectFromString(const char* pszContent) {
    using namespace ccns_detail;
    if (!pszContent) return CCRectZero;
    // Left unset on purpose: they are read only after both pairs have parsed.
    float x, y, w, h;
    const char* p = skipSpaces(pszContent);
    if (*p != '{') return CCRectZero;
    p = readPair(p + 1, x, y);
    if (!p) return CCRectZero;
    p = skipSpaces(p);
    if (*p != ',') return CCRectZero;
    p = readPair(p + 1, w, h);
    if (!p) return CCRectZero;
    p = skipSpaces(p);
    // Text after the closing brace makes the whole string invalid; trailing spaces do not.
    if (*p != '}' || !endsHere(p + 1)) return CCRectZero;
    return CCRect(x, y, w, h);
}

CCPoint CCPointFromString(const char* pszContent) {
    using namespace ccns_detail;
    if (!pszContent) return CCPointZero;
    float x, y;
    const char* p = readPair(pszContent, x, y);
    if (!p || !endsHere(p)) return CCPointZero;
    return CCPoint(x, y);
}

CCSize CCSizeFromString(const char* pszContent) {
    using namespace ccns_detail;
    if (!pszContent) return CCSizeZero;
    float w, h;
    const char* p = readPair(pszContent, w, h);
    if (!p || !endsHere(p)) return CCSizeZero;
    return CCSize(w, h);
}

}  // namespace cocos2d
