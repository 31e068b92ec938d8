#pragma once
// Cutting chat texts into the lines a list shows, measured in the list's
// font: the chat window, the private chat and the ticker share it.

#include <vector>

#include "base/XString.h"

namespace Tessarine {
namespace ChatLines {

// Room the VIP badge takes before a message, in points.
constexpr long kBadgeRoom = 40;

struct Line {
    kdx_singlebyte::XString text;  // the line's bytes, without its line break
    long width = 0;                // measured width of the line
    long height = 0;               // measured height of the line
};

// The lines of text wrapped at width (0: no wrapping) in that font and size,
// in order. A text the font cannot measure, or a line that would not advance,
// ends the cut, so any input gives a finite list.
std::vector<Line> Cut(const char* text, const char* fontName, int fontSize, long width);
// The first line of text wrapped at width; empty when nothing fits.
kdx_singlebyte::XString FirstLine(const char* text, const char* fontName, int fontSize, long width);
// Width of the text on one line; 0 when it cannot be measured.
long TextWidth(const char* text, const char* fontName, int fontSize);
// Height of one line in that font; 0 when it cannot be measured.
long LineHeight(const char* fontName, int fontSize);
// How many spaces make room for the badge: kBadgeRoom / width of " ", and 0
// when a space has no width in that font.
unsigned int BadgeSpaces(const char* fontName, int fontSize);

}  // namespace ChatLines
}  // namespace Tessarine
