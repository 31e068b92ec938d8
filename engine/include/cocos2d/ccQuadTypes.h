#pragma once
// Vertex and quad layouts of textured, coloured geometry (sprites, atlases).

#include "cocos2d/ccTypes.h"

namespace cocos2d {

// One vertex: position, colour, texture coordinate (24 bytes, no padding).
struct ccV3F_C4B_T2F {
    ccVertex3F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};

// The four corners of a quad: top-left, bottom-left, top-right, bottom-right.
struct ccV3F_C4B_T2F_Quad {
    ccV3F_C4B_T2F tl;
    ccV3F_C4B_T2F bl;
    ccV3F_C4B_T2F tr;
    ccV3F_C4B_T2F br;
};

static_assert(sizeof(ccV3F_C4B_T2F) == 24, "vertex layout is read by GL as packed");
static_assert(sizeof(ccV3F_C4B_T2F_Quad) == 96, "quad layout is read by GL as packed");

}  // namespace cocos2d
