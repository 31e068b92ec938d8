#pragma once
// The programs by name: the standard ones (keys kCCShader_* in
// CCGLProgram.h, and the grey one below) and any the game adds.
//
// The standard programs exist with or without a GL context, so nodes can
// always take theirs; they are compiled when a context exists (the view
// calls reloadDefaultShaders when it makes one).

#include <map>
#include <string>

#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCObject.h"

// The grey program sprites switch to for a disabled or locked look.
#define kCCShader_PositionTextureDot3Color "ShaderPositionTextureDot3Color"

namespace cocos2d {

class CCShaderCache : public CCObject {
public:
    CCShaderCache();
    ~CCShaderCache() override;

    // The one cache; made (with the standard programs) on first use.
    static CCShaderCache* sharedShaderCache();
    static void purgeSharedShaderCache();
    // Whether the shared cache exists now.
    static bool hasSharedShaderCache();

    bool init();
    // Creates the standard programs (compiled when a context exists).
    void loadDefaultShaders();
    // Compiles the standard programs again in place (same objects), e.g.
    // in a new GL context.
    void reloadDefaultShaders();

    // Null when unknown.
    CCGLProgram* programForKey(const char* key);
    // Retains the program; replaces (releases) one under the same key.
    void addProgram(CCGLProgram* program, const char* key);

private:
    void loadDefaultShader(CCGLProgram* program, int type);

    std::map<std::string, CCGLProgram*> m_programs;
};

}  // namespace cocos2d
