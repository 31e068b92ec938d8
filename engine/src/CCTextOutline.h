#pragma once
// The dark rim of outlined text, shared by the text image and the glyph
// atlas so both give the same pixels.

#include <cstddef>

namespace cocos2d {

// Every pixel of the canvas (RGBA) to R 69, G 12, B 12, A 0: the rim's colour.
void fillOutlineBackground(unsigned char* canvasData, size_t bytes);
// Blurs the alpha of the drawn text into the rim: the 1 2 1 / 2 4 2 / 1 2 1
// kernel, edge pixels repeated outwards, the sum / 8 below 2040 and 255 from
// there; red, green and blue stay. The canvas (new[]) may be replaced. False
// when memory runs out: the canvas is then deleted and null.
bool outlineTextCanvas(unsigned char*& canvasData, int width, int height);

}  // namespace cocos2d
