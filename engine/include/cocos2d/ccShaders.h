#pragma once
// GLSL ES 1.00 sources of the standard programs (without the built-in
// uniform header CCGLProgram puts in front).

#include "cocos2d/CCGL.h"

namespace cocos2d {

extern const GLchar* ccPosition_uColor_frag;
extern const GLchar* ccPosition_uColor_vert;

extern const GLchar* ccPositionColor_frag;
extern const GLchar* ccPositionColor_vert;

extern const GLchar* ccPositionTexture_frag;
extern const GLchar* ccPositionTexture_vert;

extern const GLchar* ccPositionTextureA8Color_frag;
extern const GLchar* ccPositionTextureA8Color_vert;

extern const GLchar* ccPositionTextureColor_frag;
extern const GLchar* ccPositionTextureColor_vert;

extern const GLchar* ccPositionTextureColorAlphaTest_frag;

extern const GLchar* ccPositionTexture_uColor_frag;
extern const GLchar* ccPositionTexture_uColor_vert;

extern const GLchar* ccPositionColorLengthTexture_frag;
extern const GLchar* ccPositionColorLengthTexture_vert;

// The grey look: the vertex colour's dot product with the texel (uses
// ccPositionTextureColor_vert).
extern const GLchar* ccPositionTextureDot3Color_frag;

}  // namespace cocos2d
