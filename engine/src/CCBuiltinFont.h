#pragma once
// The engine's own last-resort text face: printable ASCII in 5 x 8 cells,
// scaled by whole pixels. The renderer draws with it only when the bundle's
// default font cannot be had, so a damaged bundle can still say what is wrong.

namespace cocos2d {
namespace builtinfont {

// Whether the code has a drawing (printable ASCII, the space included).
bool HasGlyph(unsigned int code);
// Pen advance of a character at the given pixel size; characters without a
// drawing are blanks of half the pixel size, as for the TrueType faces.
int Advance(unsigned int code, int pixelSize);
// Height of a line, and the distance between lines.
int LineHeight(int pixelSize);
// Draws the glyph with its cell's top left at (x, y) into 32-bit RGBA rows
// (white, pre-multiplied); pixels beyond the canvas are skipped.
void Draw(unsigned int code, int pixelSize, unsigned char* data, int width, int height, int rowBytes, long x,
          long y);

}  // namespace builtinfont
}  // namespace cocos2d
