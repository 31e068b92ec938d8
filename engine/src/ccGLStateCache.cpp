/*
 * Keeps a copy of the GL state the engine sets (program, texture per unit, blend factors, vertex
 * arrays) and passes a request on to GL when it differs from that copy. The copy lives in
 * namespace variables shared by the functions below. ccGLSetAvailable opens and closes the gate:
 * while it is closed, the functions that would change this state return early. Code that changes
 * GL directly must call ccGLInvalidateStateCache afterwards, or later requests may be skipped as
 * already done.
 */
#include "cocos2d/ccGLStateCache.h"

#include "cocos2d/CCPlatformMacros.h"
#include "cocos2d/CCQuadBatch.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {

unsigned int g_uNumberOfDraws = 0;

namespace ccglstatecache_detail {
bool g_glAvailable = false;
// Rises by one with each ccGLSetAvailable(true), so an object that kept the number from its
// creation can tell that its GL names belong to an earlier context.
unsigned int g_contextGeneration = 0;
// 0 / -1 mean "unknown": the next request always reaches GL.
GLuint g_currentProgram = static_cast<GLuint>(-1);
GLuint g_boundTextures[kCCMaxActiveTexture] = {};
// A separate flag is needed because 0 is also a valid request, meaning no texture bound.
bool g_boundTexturesKnown[kCCMaxActiveTexture] = {};
GLenum g_blendSrc = static_cast<GLenum>(-1);
GLenum g_blendDst = static_cast<GLenum>(-1);
unsigned int g_attribFlags = 0;
bool g_attribFlagsKnown = false;
GLint g_activeTextureUnit = -1;

// GL_ONE with GL_ZERO just overwrites the target, so blending is switched off and GL keeps its
// former factors. The cached factors are not touched here; the callers store them.
void setBlending(GLenum sfactor, GLenum dfactor) {
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
    }
}
}  // namespace ccglstatecache_detail

bool ccGLIsAvailable() {
    return ccglstatecache_detail::g_glAvailable;
}

void ccGLSetAvailable(bool available) {
    // Queued quads name objects of the context that is going.
    ccGLReleaseBatch();
    if (available) ++ccglstatecache_detail::g_contextGeneration;
    ccglstatecache_detail::g_glAvailable = available;
    ccGLInvalidateStateCache();
}

unsigned int ccGLContextGeneration() {
    return ccglstatecache_detail::g_contextGeneration;
}

void ccGLInvalidateStateCache() {
    using namespace ccglstatecache_detail;
    // Queued quads are drawn with the state they were queued under.
    ccGLFlushBatch();
    // Forgotten after the flush, so that state set while flushing is forgotten too.
    g_currentProgram = static_cast<GLuint>(-1);
    for (int i = 0; i < kCCMaxActiveTexture; ++i) {
        g_boundTextures[i] = 0;
        g_boundTexturesKnown[i] = false;
    }
    g_blendSrc = g_blendDst = static_cast<GLenum>(-1);
    g_attribFlags = 0;
    // While this is false, ccGLEnableVertexAttribs sends all three arrays whatever g_attribFlags
    // says.
    g_attribFlagsKnown = false;
    g_activeTextureUnit = -1;
}

void ccGLUseProgram(GLuint program) {
    using namespace ccglstatecache_detail;
    if (!g_glAvailable) return;
    if (program != g_currentProgram) {
        g_currentProgram = program;
        glUseProgram(program);
    }
}

void ccGLDeleteProgram(GLuint program) {
    using namespace ccglstatecache_detail;
    if (!g_glAvailable) return;
    // GL may hand the same name to a later program; were it still cached, ccGLUseProgram would
    // skip that program.
    if (program == g_currentProgram) g_currentProgram = static_cast<GLuint>(-1);
    glDeleteProgram(program);
}

void ccGLBlendFunc(GLenum sfactor, GLenum dfactor) {
    using namespace ccglstatecache_detail;
    if (!g_glAvailable) return;
    if (sfactor != g_blendSrc || dfactor != g_blendDst) {
        g_blendSrc = sfactor;
        g_blendDst = dfactor;
        setBlending(sfactor, dfactor);
    }
}

// Sends the blend state even when the cache already holds it, unlike ccGLBlendFunc, and so repairs
// blending that was changed behind the cache.
void ccGLBlendResetToCache() {
    using namespace ccglstatecache_detail;
    if (!g_glAvailable) return;
    glBlendEquation(GL_FUNC_ADD);
    // Nothing cached yet: the engine's usual premultiplied-alpha blending.
    if (g_blendSrc == static_cast<GLenum>(-1)) {
        g_blendSrc = CC_BLEND_SRC;
        g_blendDst = CC_BLEND_DST;
    }
    setBlending(g_blendSrc, g_blendDst);
}

void ccSetProjectionMatrixDirty() {
    // Programs send every built-in matrix on each setUniformsForBuiltins
    // (with their own value cache), so there is nothing to mark.
}

void ccGLBindTexture2D(GLuint textureId) {
    ccGLBindTexture2DN(0, textureId);
}

void ccGLBindTexture2DN(GLuint textureUnit, GLuint textureId) {
    using namespace ccglstatecache_detail;
    if (!g_glAvailable) return;
    CCAssert(textureUnit < kCCMaxActiveTexture, "textureUnit is too big");
    // A hit returns before glActiveTexture, so textureUnit need not be the active unit afterwards.
    if (g_boundTexturesKnown[textureUnit] && g_boundTextures[textureUnit] == textureId) return;
    g_boundTextures[textureUnit] = textureId;
    g_boundTexturesKnown[textureUnit] = true;
    if (g_activeTextureUnit != static_cast<GLint>(textureUnit)) {
        g_activeTextureUnit = static_cast<GLint>(textureUnit);
        glActiveTexture(GL_TEXTURE0 + textureUnit);
    }
    glBindTexture(GL_TEXTURE_2D, textureId);
}

void ccGLDeleteTexture(GLuint textureId) {
    ccGLDeleteTextureN(0, textureId);
}

void ccGLDeleteTextureN(GLuint textureUnit, GLuint textureId) {
    using namespace ccglstatecache_detail;
    if (!g_glAvailable) return;
    CCAssert(textureUnit < kCCMaxActiveTexture, "textureUnit is too big");
    // Queued quads may still sample it.
    ccGLFlushBatch();
    // GL unbinds a deleted texture from every unit: forget it wherever it was.
    for (int i = 0; i < kCCMaxActiveTexture; ++i) {
        if (g_boundTexturesKnown[i] && g_boundTextures[i] == textureId) g_boundTexturesKnown[i] = false;
    }
    glDeleteTextures(1, &textureId);
}

// The flags are the full set wanted, not an addition: going from position and colour to position
// and texture coordinates disables location 1, enables location 2 and leaves location 0 alone.
void ccGLEnableVertexAttribs(unsigned int flags) {
    using namespace ccglstatecache_detail;
    if (!g_glAvailable) return;
    static const unsigned int bits[] = {kCCVertexAttribFlag_Position, kCCVertexAttribFlag_Color,
                                        kCCVertexAttribFlag_TexCoords};
    // Attribute locations 0, 1, 2 are kCCVertexAttrib_Position, _Color, _TexCoords.
    for (GLuint index = 0; index < 3; ++index) {
        bool want = (flags & bits[index]) != 0;
        bool have = (g_attribFlags & bits[index]) != 0;
        if (!g_attribFlagsKnown || want != have) {
            if (want)
                glEnableVertexAttribArray(index);
            else
                glDisableVertexAttribArray(index);
        }
    }
    g_attribFlags = flags;
    g_attribFlagsKnown = true;
}

void ccGLEnable(ccGLServerState flags) {
    (void)flags;
}

}  // namespace cocos2d
