#pragma once
// Cached GL state (program, blend function, bound textures, enabled vertex
// attributes) so repeated draws don't repeat state changes, plus whether a
// GL context is there at all.
//
// Every function here is a no-op while no GL context exists (the "none"
// view backend), so nodes may call them unconditionally; raw gl* calls in a
// draw() must first check ccGLIsAvailable().

#include "cocos2d/CCGL.h"

namespace cocos2d {

class CCGLProgram;

// Vertex attribute bits for ccGLEnableVertexAttribs.
enum {
    kCCVertexAttribFlag_None = 0,
    kCCVertexAttribFlag_Position = 1 << 0,
    kCCVertexAttribFlag_Color = 1 << 1,
    kCCVertexAttribFlag_TexCoords = 1 << 2,
    kCCVertexAttribFlag_PosColorTex =
        (kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color | kCCVertexAttribFlag_TexCoords),
};

// Server-side states a node asks for before drawing (none are used by 2D nodes).
enum ccGLServerState {
    CC_GL_ALL = 0,
};

// Texture units the state cache tracks.
#define kCCMaxActiveTexture 16

// Whether a view with a current GL ES 2.0 context exists.
bool ccGLIsAvailable();
// Set by the view when it makes or destroys its context (not for game code).
// Making a context also bumps the context generation and clears the cache.
void ccGLSetAvailable(bool available);
// Changes every time a new context is made. GL names (textures, programs,
// buffers) are only valid in the generation they were made in: objects
// record it and delete their names only when it still matches.
unsigned int ccGLContextGeneration();

// Forgets the cached state (after a context is made or someone changed GL
// state behind the cache).
void ccGLInvalidateStateCache();
// glUseProgram, skipped when the program is already in use.
void ccGLUseProgram(GLuint program);
// glDeleteProgram; forgets it in the cache.
void ccGLDeleteProgram(GLuint program);
// Blending with the given factors; (GL_ONE, GL_ZERO) turns blending off.
void ccGLBlendFunc(GLenum sfactor, GLenum dfactor);
// Puts GL's blend state back to what the cache believes (after direct gl calls).
void ccGLBlendResetToCache();
// Marks the projection matrix changed (programs re-send it).
void ccSetProjectionMatrixDirty();
// Binds a 2D texture to unit 0 (GL_TEXTURE0).
void ccGLBindTexture2D(GLuint textureId);
// Binds a 2D texture to the given unit (0 .. kCCMaxActiveTexture-1).
void ccGLBindTexture2DN(GLuint textureUnit, GLuint textureId);
// glDeleteTextures on one name; forgets it in unit 0.
void ccGLDeleteTexture(GLuint textureId);
void ccGLDeleteTextureN(GLuint textureUnit, GLuint textureId);
// Enables exactly the attribute arrays in flags (kCCVertexAttribFlag_*),
// disables the others.
void ccGLEnableVertexAttribs(unsigned int flags);
// Server states for 2D drawing; kept for the API (nothing to switch today).
void ccGLEnable(ccGLServerState flags);
// Draws the sprite quads queued for one call (CCQuadBatch.h) and empties the
// queue. Every other draw, clear, read-back and change of framebuffer,
// viewport or scissor calls it first so the queued quads keep their place.
void ccGLFlushBatch();

// GL draw calls made since the director's frame began (the director resets
// it at the start of each drawScene; after a frame it holds that frame's count).
extern unsigned int g_uNumberOfDraws;

}  // namespace cocos2d

#define CC_INCREMENT_GL_DRAWS(__n__) (cocos2d::g_uNumberOfDraws += (__n__))
