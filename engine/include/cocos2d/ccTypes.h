/*
 * Defines plain value types for colours, vertices, texture coordinates and blending, with inline
 * functions that build, compare and convert them. Colours come as bytes (0 to 255) or floats (0 to
 * 1), and the conversions scale by 255 between the two. The vertex structs hold nothing but their
 * floats, so they can be laid out side by side in vertex arrays.
 */
#pragma once
// Colour, vertex and blend types of the engine API.

#include <cstdint>

#include "cocos2d/CCGeometry.h"

namespace cocos2d {

typedef unsigned char GLubyte;
typedef float GLfloat;
typedef unsigned int GLenum;
typedef int GLint;
typedef unsigned int GLuint;

struct ccColor3B {
    GLubyte r, g, b;
};
inline ccColor3B ccc3(GLubyte r, GLubyte g, GLubyte b) { return ccColor3B{r, g, b}; }
inline bool ccc3BEqual(const ccColor3B& a, const ccColor3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

struct ccColor4B {
    GLubyte r, g, b, a;
};
inline ccColor4B ccc4(GLubyte r, GLubyte g, GLubyte b, GLubyte o) { return ccColor4B{r, g, b, o}; }

struct ccColor4F {
    GLfloat r, g, b, a;
};
inline ccColor4F ccc4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { return ccColor4F{r, g, b, a}; }
// The source has no alpha, so the result is fully opaque.
inline ccColor4F ccc4FFromccc3B(ccColor3B c) { return ccColor4F{c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f}; }
inline ccColor4F ccc4FFromccc4B(ccColor4B c) { return ccColor4F{c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }
// The casts drop the fraction instead of rounding: 0.5 becomes 127.5 and is stored as 127.
// Components must lie in 0 to 1, since a product outside the byte's range has no defined result.
inline ccColor4B ccc4BFromccc4F(ccColor4F c) {
    return ccColor4B{static_cast<GLubyte>(c.r * 255), static_cast<GLubyte>(c.g * 255), static_cast<GLubyte>(c.b * 255),
                     static_cast<GLubyte>(c.a * 255)};
}
// Compares floats exactly, so two colours reached by different arithmetic can differ here while
// looking the same.
inline bool ccc4FEqual(ccColor4F a, ccColor4F b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

static const ccColor3B ccWHITE = {255, 255, 255};
static const ccColor3B ccYELLOW = {255, 255, 0};
static const ccColor3B ccBLUE = {0, 0, 255};
static const ccColor3B ccGREEN = {0, 255, 0};
static const ccColor3B ccRED = {255, 0, 0};
static const ccColor3B ccMAGENTA = {255, 0, 255};
static const ccColor3B ccBLACK = {0, 0, 0};
static const ccColor3B ccORANGE = {255, 127, 0};
static const ccColor3B ccGRAY = {166, 166, 166};

struct ccVertex2F {
    GLfloat x, y;
};
inline ccVertex2F vertex2(float x, float y) { return ccVertex2F{x, y}; }
struct ccVertex3F {
    GLfloat x, y, z;
};
inline ccVertex3F vertex3(float x, float y, float z) { return ccVertex3F{x, y, z}; }
struct ccTex2F {
    GLfloat u, v;
};
inline ccTex2F tex2(float u, float v) { return ccTex2F{u, v}; }

struct ccBlendFunc {
    GLenum src;
    GLenum dst;
};

// GL blend factors, so blend functions can be named without a GL header.
#define CC_GL_ZERO 0
#define CC_GL_ONE 1
#define CC_GL_SRC_ALPHA 0x0302
#define CC_GL_ONE_MINUS_SRC_ALPHA 0x0303
// The default pair suits colours already multiplied by their alpha: the result is source +
// destination * (1 - source alpha), so a source of 0.5 with alpha 0.5 over white gives 1.0.
#define CC_BLEND_SRC CC_GL_ONE
#define CC_BLEND_DST CC_GL_ONE_MINUS_SRC_ALPHA

enum CCTextAlignment { kCCTextAlignmentLeft, kCCTextAlignmentCenter, kCCTextAlignmentRight };
enum CCVerticalTextAlignment {
    kCCVerticalTextAlignmentTop,
    kCCVerticalTextAlignmentCenter,
    kCCVerticalTextAlignmentBottom
};

typedef float ccTime;

}  // namespace cocos2d
