// The kmGL matrix stacks: software modelview/projection/texture stacks.
#include <vector>

#include "kazmath/GL/matrix.h"

namespace kmglmatrix_detail {

// The vectors start out empty and get their base matrix from stackFor, so code that reads a top
// entry has to go through that function first.
struct MatrixStacks {
    std::vector<kmMat4> modelview;
    std::vector<kmMat4> projection;
    std::vector<kmMat4> texture;
    kmGLEnum mode = KM_GL_MODELVIEW;
};

// Not a function-local static: every node's visit reaches it several times a
// frame, and the guard of one costs a check each time.
MatrixStacks g_stacks;

inline MatrixStacks& stacks() {
    return g_stacks;
}

// Each stack always holds its base matrix.
void addBaseMatrix(std::vector<kmMat4>& stack) {
    kmMat4 identity;
    kmMat4Identity(&identity);
    stack.push_back(identity);
}

// Returns null only for an unknown mode. Filling an empty stack here, on lookup, also makes the
// stacks usable again after kmGLFreeAll.
inline std::vector<kmMat4>* stackFor(kmGLEnum mode) {
    MatrixStacks& s = stacks();
    std::vector<kmMat4>* stack = nullptr;
    switch (mode) {
        case KM_GL_MODELVIEW: stack = &s.modelview; break;
        case KM_GL_PROJECTION: stack = &s.projection; break;
        case KM_GL_TEXTURE: stack = &s.texture; break;
        default: return nullptr;
    }
    if (stack->empty()) addBaseMatrix(*stack);
    return stack;
}

// Needs no null check because kmGLMatrixMode stores only modes that stackFor accepts. The
// reference is good until the stack next grows or is freed.
inline kmMat4& currentTop() {
    return stackFor(stacks().mode)->back();
}

}  // namespace kmglmatrix_detail

void kmGLMatrixMode(kmGLEnum mode) {
    // An unknown mode is ignored and the current one stays selected.
    if (kmglmatrix_detail::stackFor(mode)) kmglmatrix_detail::stacks().mode = mode;
}

void kmGLPushMatrix(void) {
    std::vector<kmMat4>* stack = kmglmatrix_detail::stackFor(kmglmatrix_detail::stacks().mode);
    kmMat4 top = stack->back();
    stack->push_back(top);
}

void kmGLPopMatrix(void) {
    std::vector<kmMat4>* stack = kmglmatrix_detail::stackFor(kmglmatrix_detail::stacks().mode);
    // The last matrix is reset instead of removed, so back() stays valid even after unbalanced
    // pops.
    if (stack->size() > 1)
        stack->pop_back();
    else
        kmMat4Identity(&stack->back());
}

void kmGLLoadIdentity(void) {
    kmMat4Identity(&kmglmatrix_detail::currentTop());
}

void kmGLLoadMatrix(const kmMat4* pIn) {
    kmMat4Assign(&kmglmatrix_detail::currentTop(), pIn);
}

void kmGLMultMatrix(const kmMat4* pIn) {
    kmMat4& top = kmglmatrix_detail::currentTop();
    // The new matrix goes on the right, so the latest call acts on a point first: translate by 10,
    // then scale by 2, takes x = 1 to 2 and then 12.
    kmMat4Multiply(&top, &top, pIn);
}

void kmGLTranslatef(float x, float y, float z) {
    kmMat4 t;
    kmMat4Translation(&t, x, y, z);
    kmGLMultMatrix(&t);
}

void kmGLRotatef(float angle, float x, float y, float z) {
    kmVec3 axis;
    kmVec3Fill(&axis, x, y, z);
    kmMat4 r;
    kmMat4RotationAxisAngle(&r, &axis, kmDegreesToRadians(angle));
    kmGLMultMatrix(&r);
}

void kmGLScalef(float x, float y, float z) {
    kmMat4 s;
    kmMat4Scaling(&s, x, y, z);
    kmGLMultMatrix(&s);
}

// An unknown mode yields identity, so pOut is written on both paths.
void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut) {
    std::vector<kmMat4>* stack = kmglmatrix_detail::stackFor(mode);
    if (!stack) {
        kmMat4Identity(pOut);
        return;
    }
    kmMat4Assign(pOut, &stack->back());
}

void kmGLFreeAll(void) {
    kmglmatrix_detail::MatrixStacks& s = kmglmatrix_detail::stacks();
    // swap with empty vectors so the memory really goes.
    std::vector<kmMat4>().swap(s.modelview);
    std::vector<kmMat4>().swap(s.projection);
    std::vector<kmMat4>().swap(s.texture);
    s.mode = KM_GL_MODELVIEW;
}

// The base matrix counts, so a known mode reports at least 1, even just after kmGLFreeAll; 0 means
// an unknown mode.
unsigned int kmGLGetStackDepth(kmGLEnum mode) {
    std::vector<kmMat4>* stack = kmglmatrix_detail::stackFor(mode);
    return stack ? static_cast<unsigned int>(stack->size()) : 0;
}
