/*
 * Draws points, lines, outlines, filled polygons and circles straight through OpenGL, outside the
 * sprite batch. The public functions shape their input into packed x, y float pairs and hand it to
 * one internal routine, which checks the count, takes the shader on demand, flushes queued quads
 * and issues the draw call. Colour and point size are shared state that stays in force until set
 * again, though the solid shapes take their colour as an argument. Without a GL context the draws
 * do nothing.
 */
#include "cocos2d/CCDrawingPrimitives.h"

#include <cmath>
#include <vector>

#include "cocos2d/CCGL.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/ccGLStateCache.h"
#include "cocos2d/ccMacros.h"

namespace cocos2d {

namespace ccdrawingprimitives_detail {

bool g_initialized = false;
CCGLProgram* g_shader = nullptr;
// The context the program was taken in: a new context means a new program.
unsigned int g_generation = 0;
GLint g_colorLocation = -1;
GLint g_pointSizeLocation = -1;
ccColor4F g_color = {1.f, 1.f, 1.f, 1.f};
GLfloat g_pointSize = 1.f;

// glDrawArrays counts are GLsizei; anything larger is a caller's mistake.
const unsigned int kMaxDrawVertices = 1u << 24;

// Sets up the shader state once; false when there is nothing to draw with.
bool lazyInit() {
    // Tested on each call, so a draw made before GL is up fails quietly and a later one can still
    // succeed.
    if (!ccGLIsAvailable()) return false;
    if (g_initialized && g_shader && g_generation == ccGLContextGeneration()) return true;
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    if (!program) return false;
    // Retained before the old one is released, because the cache may hand back the same program
    // and releasing first could free it.
    CC_SAFE_RETAIN(program);
    CC_SAFE_RELEASE(g_shader);
    g_shader = program;
    // Uniform locations belong to one linked program, so they are looked up again whenever the
    // program is taken anew.
    g_colorLocation = g_shader->getUniformLocationForName("u_color");
    g_pointSizeLocation = g_shader->getUniformLocationForName("u_pointSize");
    g_generation = ccGLContextGeneration();
    g_initialized = true;
    return true;
}

// Program, matrices and the given colour; only the position attribute on,
// reading packed 2-float vertices from client memory.
void prepare(const ccColor4F& color, const GLvoid* vertices) {
    g_shader->use();
    g_shader->setUniformsForBuiltins();
    GLfloat rgba[4] = {color.r, color.g, color.b, color.a};
    g_shader->setUniformLocationWith4fv(g_colorLocation, rgba, 1);
    g_shader->setUniformLocationWith1f(g_pointSizeLocation, g_pointSize);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    // With no buffer bound, the pointer below is read as a client memory address instead of an
    // offset into a buffer. GL reads it at the draw call, so the vertices must stay alive until
    // then.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
}

void drawVertices(GLenum mode, const GLvoid* vertices, unsigned int count, const ccColor4F& color) {
    if (!vertices || count == 0 || count > kMaxDrawVertices) return;
    if (!lazyInit()) return;
    // Quads queued earlier go out first, which keeps the draw order and lets them draw before the
    // program and attributes change.
    ccGLFlushBatch();
    prepare(color, vertices);
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    CC_INCREMENT_GL_DRAWS(1);
}

static_assert(sizeof(CCPoint) == sizeof(ccVertex2F), "points are drawn as packed float pairs");

}  // namespace ccdrawingprimitives_detail

void ccDrawInit() {
    ccdrawingprimitives_detail::lazyInit();
}

// Drops the program but keeps colour and point size. Clearing the initialized flag makes the next
// draw fetch the program again.
void ccDrawFree() {
    using namespace ccdrawingprimitives_detail;
    CC_SAFE_RELEASE(g_shader);
    g_shader = nullptr;
    g_colorLocation = -1;
    g_pointSizeLocation = -1;
    g_initialized = false;
}

// Takes the bytes as alpha, red, green, blue from the top: 0x80FF0000 gives red 1, green and blue
// 0, alpha 128/255, about 0.5.
void ccDrawColor4B(unsigned int argb) {
    using namespace ccdrawingprimitives_detail;
    g_color.r = ((argb >> 16) & 0xFF) / 255.f;
    g_color.g = ((argb >> 8) & 0xFF) / 255.f;
    g_color.b = (argb & 0xFF) / 255.f;
    g_color.a = ((argb >> 24) & 0xFF) / 255.f;
}

void ccDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    ccdrawingprimitives_detail::g_color = ccc4f(r, g, b, a);
}

ccColor4F ccDrawGetColor() {
    return ccdrawingprimitives_detail::g_color;
}

// Scaled when set, so a later change of the content scale factor leaves the stored size as it is.
// A size of 4 at factor 2 is kept as 8.
void ccPointSize(GLfloat pointSize) {
    ccdrawingprimitives_detail::g_pointSize = pointSize * CC_CONTENT_SCALE_FACTOR();
}

void ccDrawPoint(const CCPoint& point) {
    ccVertex2F p = {point.x, point.y};
    ccdrawingprimitives_detail::drawVertices(GL_POINTS, &p, 1, ccdrawingprimitives_detail::g_color);
}

void ccDrawPoints(const CCPoint* points, unsigned int numberOfPoints) {
    ccdrawingprimitives_detail::drawVertices(GL_POINTS, points, numberOfPoints,
                                             ccdrawingprimitives_detail::g_color);
}

void ccDrawLine(const CCPoint& origin, const CCPoint& destination) {
    ccVertex2F v[2] = {{origin.x, origin.y}, {destination.x, destination.y}};
    ccdrawingprimitives_detail::drawVertices(GL_LINES, v, 2, ccdrawingprimitives_detail::g_color);
}

void ccDrawLines(const ccVertex2F* vertices, unsigned int count) {
    using namespace ccdrawingprimitives_detail;
    // Here count is in lines, two vertices each. Checking before doubling keeps the product from
    // wrapping around.
    if (count > kMaxDrawVertices / 2) return;
    drawVertices(GL_LINES, vertices, count * 2, g_color);
}

void ccDrawLineStrips(const ccVertex2F* vertices, unsigned int count) {
    using namespace ccdrawingprimitives_detail;
    // Here count is in segments, so 3 segments read 4 vertices from the array. Zero is refused, as
    // it would still pass one vertex on.
    if (count == 0 || count >= kMaxDrawVertices) return;
    drawVertices(GL_LINE_STRIP, vertices, count + 1, g_color);
}

void ccDrawRect(CCPoint origin, CCPoint destination) {
    ccVertex2F v[4] = {
        {origin.x, origin.y},
        {destination.x, origin.y},
        {destination.x, destination.y},
        {origin.x, destination.y},
    };
    ccDrawPoly(v, 4, true);
}

void ccDrawSolidRect(CCPoint origin, CCPoint destination, ccColor4F color) {
    // Corners run round the edge, so the fan's two triangles, 0-1-2 and 0-2-3, fill the rectangle.
    CCPoint v[4] = {
        origin,
        CCPoint(destination.x, origin.y),
        destination,
        CCPoint(origin.x, destination.y),
    };
    ccDrawSolidPoly(v, 4, color);
}

void ccDrawPoly(const ccVertex2F* vertices, unsigned int numOfVertices, bool closePolygon) {
    using namespace ccdrawingprimitives_detail;
    drawVertices(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, vertices, numOfVertices, g_color);
}

void ccDrawPoly(const CCPoint* vertices, unsigned int numOfVertices, bool closePolygon) {
    ccDrawPoly(reinterpret_cast<const ccVertex2F*>(vertices), numOfVertices, closePolygon);
}

// The fan spreads from the first point, so a concave outline can be filled beyond its edges.
void ccDrawSolidPoly(const CCPoint* poli, unsigned int numberOfPoints, ccColor4F color) {
    ccdrawingprimitives_detail::drawVertices(GL_TRIANGLE_FAN, poli, numberOfPoints, color);
}

void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments,
                  bool drawLineToCenter) {
    using namespace ccdrawingprimitives_detail;
    if (segments == 0 || segments >= kMaxDrawVertices - 2) return;
    if (!lazyInit()) return;
    const float step = 2.0f * static_cast<float>(M_PI) / segments;
    std::vector<ccVertex2F> v;
    v.reserve(segments + 2);
    // The end is inclusive: the extra point repeats the first and closes the ring. With 4
    // segments, radius 10 and angle 0 the points are (10,0), (0,10), (-10,0), (0,-10) and (10,0)
    // around the centre.
    for (unsigned int i = 0; i <= segments; ++i) {
        float a = step * i + angle;
        v.push_back({radius * std::cos(a) + center.x, radius * std::sin(a) + center.y});
    }
    if (drawLineToCenter) v.push_back({center.x, center.y});
    drawVertices(GL_LINE_STRIP, v.data(), static_cast<unsigned int>(v.size()), g_color);
}

}  // namespace cocos2d
