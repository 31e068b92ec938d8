/*
 * Expands into the cleanup, loop and property code that engine classes repeat. The cleanup macros
 * use their argument more than once, so pass a plain variable or field and not an expression with
 * side effects. Their do/while (0) wrapper makes each a single statement that fits an unbraced
 * if/else. The property macros are for use inside a class body and leave its access level at
 * public, so members declared after them need their own access label.
 */
#pragma once
// Namespace and memory helper macros of the engine API.

#include <cassert>
#include <cfloat>

#define NS_CC_BEGIN namespace cocos2d {
#define NS_CC_END }
#define USING_NS_CC using namespace cocos2d

#define CC_DLL

#define CC_SAFE_DELETE(p) \
    do {                  \
        delete (p);       \
        (p) = 0;          \
    } while (0)
#define CC_SAFE_DELETE_ARRAY(p) \
    do {                        \
        delete[] (p);           \
        (p) = 0;                \
    } while (0)
#define CC_SAFE_FREE(p)  \
    do {                 \
        if (p) {         \
            free(p);     \
            (p) = 0;     \
        }                \
    } while (0)
#define CC_SAFE_RELEASE(p)       \
    do {                         \
        if (p) (p)->release();   \
    } while (0)
// The field is cleared only after release() returns, so a destructor run by that release still
// sees the old pointer in it.
#define CC_SAFE_RELEASE_NULL(p)  \
    do {                         \
        if (p) {                 \
            (p)->release();      \
            (p) = 0;             \
        }                        \
    } while (0)
#define CC_SAFE_RETAIN(p)        \
    do {                         \
        if (p) (p)->retain();    \
    } while (0)
// Left without the do/while (0) wrapper on purpose: inside one, break would leave the wrapper and
// not the caller's loop.
#define CC_BREAK_IF(cond) \
    if (cond) break

#define CC_UNUSED_PARAM(unusedparam) (void)unusedparam

// Checks that hold in every build: a broken engine invariant is a programming error.
#define CCAssert(cond, msg)                                                 \
    do {                                                                    \
        if (!(cond)) ::cocos2d::CCAssertFailed(#cond, msg, __FILE__, __LINE__); \
    } while (0)

// Property helpers of the API.
#define CC_PROPERTY_READONLY(varType, varName, funName) \
protected:                                              \
    varType varName;                                    \
                                                        \
public:                                                 \
    virtual varType get##funName(void);

// Declares the accessors only; the class must define both bodies itself.
#define CC_PROPERTY(varType, varName, funName) \
protected:                                     \
    varType varName;                           \
                                               \
public:                                        \
    virtual varType get##funName(void);        \
    virtual void set##funName(varType var);

#define CC_SYNTHESIZE_READONLY(varType, varName, funName) \
protected:                                                \
    varType varName;                                      \
                                                          \
public:                                                   \
    virtual varType get##funName(void) const { return varName; }

// The setter is a plain assignment, so a pointer stored this way gains no reference.
#define CC_SYNTHESIZE(varType, varName, funName)                      \
protected:                                                            \
    varType varName;                                                  \
                                                                      \
public:                                                               \
    virtual varType get##funName(void) const { return varName; }      \
    virtual void set##funName(varType var) { varName = var; }

// The new object is retained before the old one is released, since the old one may hold the last
// reference to the new. The field must start as null, because the first set releases whatever it
// contains, and the owning class must release it at the end. It is private, so subclasses go
// through the accessors.
#define CC_SYNTHESIZE_RETAIN(varType, varName, funName)               \
private:                                                              \
    varType varName;                                                  \
                                                                      \
public:                                                               \
    virtual varType get##funName(void) const { return varName; }      \
    virtual void set##funName(varType var) {                          \
        if (varName != var) {                                         \
            CC_SAFE_RETAIN(var);                                      \
            CC_SAFE_RELEASE(varName);                                 \
            varName = var;                                            \
        }                                                             \
    }

namespace cocos2d {
// Must not return: code after a CCAssert may rely on the condition being true.
[[noreturn]] void CCAssertFailed(const char* cond, const char* msg, const char* file, int line);
}
