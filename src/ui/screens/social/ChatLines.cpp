/*
 * Splits text into drawable lines and measures it, leaving the wrapping and measuring to CCImage.
 * Cut and FirstLine call nextTextLine, which returns where the next line starts, and strip the
 * line break before storing the bytes. The other helpers give sizes for layout, with BadgeSpaces
 * built on TextWidth. Nothing is kept between calls, and a failed measurement gives an empty,
 * shortened or zero result.
 */
#include "ui/screens/social/ChatLines.h"

#include <cstring>

#include "cocos2d/CCImage.h"

namespace Tessarine {
namespace ChatLines {

std::vector<Line> Cut(const char* text, const char* fontName, int fontSize, long width) {
    std::vector<Line> lines;
    if (!text) return lines;
    const char* p = text;
    while (*p) {
        Line line;
        const char* next = cocos2d::CCImage::nextTextLine(line.width, line.height, p, width, fontName, fontSize);
        // No font, or a line that takes nothing: the rest cannot be shown.
        if (!next || next <= p) break;
        // Trailing break bytes are left out of the text, but p still moves on to next. A line made
        // only of a break becomes an empty text that keeps its place in the list.
        const char* end = next;
        while (end > p && (end[-1] == '\n' || end[-1] == '\r')) --end;
        line.text = kdx_singlebyte::XString(p, static_cast<long>(end - p));
        lines.push_back(line);
        p = next;
    }
    return lines;
}

kdx_singlebyte::XString FirstLine(const char* text, const char* fontName, int fontSize, long width) {
    if (!text || !*text) return kdx_singlebyte::XString();
    long w = 0;
    long h = 0;
    const char* next = cocos2d::CCImage::nextTextLine(w, h, text, width, fontName, fontSize);
    if (!next || next <= text) return kdx_singlebyte::XString();
    const char* end = next;
    while (end > text && (end[-1] == '\n' || end[-1] == '\r')) --end;
    return kdx_singlebyte::XString(text, static_cast<long>(end - text));
}

long TextWidth(const char* text, const char* fontName, int fontSize) {
    if (!text || !*text) return 0;
    long w = 0;
    long h = 0;
    if (!cocos2d::CCImage::getTextDrawSize(w, h, text, 0, fontName, fontSize)) return 0;
    return w;
}

long LineHeight(const char* fontName, int fontSize) {
    long w = 0;
    long h = 0;
    cocos2d::CCImage::nextTextLine(w, h, " ", 0, fontName, fontSize);
    return h;
}

unsigned int BadgeSpaces(const char* fontName, int fontSize) {
    const long space = TextWidth(" ", fontName, fontSize);
    // A font without a space width would divide by zero.
    if (space <= 0) return 0;
    // Integer division rounds down: a space 7 wide gives 40 / 7 = 5.
    return static_cast<unsigned int>(kBadgeRoom / space);
}

}  // namespace ChatLines
}  // namespace Tessarine
