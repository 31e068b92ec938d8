#pragma once
// A software replacement for the fixed-function GL matrix stacks (modelview,
// projection, texture). Pure maths: it works with or without a GL context.
// Programs read the current matrices through kmGLGetMatrix.

#include "kazmath/mat4.h"
#include "kazmath/vec3.h"

typedef unsigned int kmGLEnum;

#define KM_GL_MODELVIEW 0x1700
#define KM_GL_PROJECTION 0x1701
#define KM_GL_TEXTURE 0x1702

// Every stack starts with one identity matrix. Unknown modes are ignored.
void kmGLMatrixMode(kmGLEnum mode);
// Duplicates the top of the current stack.
void kmGLPushMatrix(void);
// Drops the top; the last matrix of a stack is never popped (it becomes the identity).
void kmGLPopMatrix(void);
void kmGLLoadIdentity(void);
void kmGLLoadMatrix(const kmMat4* pIn);
// top = top * pIn.
void kmGLMultMatrix(const kmMat4* pIn);
void kmGLTranslatef(float x, float y, float z);
// angle in degrees about the axis (x, y, z).
void kmGLRotatef(float angle, float x, float y, float z);
void kmGLScalef(float x, float y, float z);
// The top of the given stack (mode is one of KM_GL_*; identity for unknown modes).
void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut);
// Resets every stack to one identity matrix and the mode to KM_GL_MODELVIEW.
void kmGLFreeAll(void);
// Depth of the given stack (1 when only the base matrix is there).
unsigned int kmGLGetStackDepth(kmGLEnum mode);
