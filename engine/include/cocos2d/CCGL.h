#pragma once
// The GL ES 2.0 API as the engine uses it. GL calls are made only while a
// view with a live context exists (see ccGLIsAvailable in ccGLStateCache.h).

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "cocos2d/CCCommon.h"

// Logs any pending GL error with where it was noticed (debug builds only:
// glGetError stalls the pipeline).
#ifndef NDEBUG
#define CHECK_GL_ERROR_DEBUG()                                                                  \
    do {                                                                                        \
        GLenum __error = glGetError();                                                          \
        if (__error) {                                                                          \
            cocos2d::CCLog("OpenGL error 0x%04X in %s %s %d\n", __error, __FILE__, __FUNCTION__, \
                           __LINE__);                                                           \
        }                                                                                       \
    } while (false)
#else
#define CHECK_GL_ERROR_DEBUG() \
    do {                       \
    } while (false)
#endif
