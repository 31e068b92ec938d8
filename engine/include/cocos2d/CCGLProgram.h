#pragma once
// A GLSL ES 1.00 program: compiles a vertex and a fragment shader, binds
// attribute locations, links, and feeds the engine's built-in uniforms
// (projection, model-view and their product from the kmGL stacks, time).
//
// Every shader gets a header first: a default float precision and the
// built-in uniform declarations, so sources use CC_MVPMatrix etc. directly.
// Without a GL context (the "none" view backend) the program keeps its
// sources, compiles nothing, getProgram() is 0 and use() does nothing; the
// shader cache compiles its programs once a context exists.

#include <string>

#include "cocos2d/CCObject.h"
#include "cocos2d/ccGLStateCache.h"

namespace cocos2d {

enum {
    kCCVertexAttrib_Position,
    kCCVertexAttrib_Color,
    kCCVertexAttrib_TexCoords,

    kCCVertexAttrib_MAX,
};

enum {
    kCCUniformPMatrix,
    kCCUniformMVMatrix,
    kCCUniformMVPMatrix,
    kCCUniformTime,
    kCCUniformSinTime,
    kCCUniformCosTime,
    kCCUniformRandom01,
    kCCUniformSampler,

    kCCUniform_MAX,
};

// Keys of the standard programs in the shader cache.
#define kCCShader_PositionTextureColor "ShaderPositionTextureColor"
#define kCCShader_PositionTextureColorAlphaTest "ShaderPositionTextureColorAlphaTest"
#define kCCShader_PositionColor "ShaderPositionColor"
#define kCCShader_PositionTexture "ShaderPositionTexture"
#define kCCShader_PositionTexture_uColor "ShaderPositionTexture_uColor"
#define kCCShader_PositionTextureA8Color "ShaderPositionTextureA8Color"
#define kCCShader_Position_uColor "ShaderPosition_uColor"
#define kCCShader_PositionLengthTexureColor "ShaderPositionLengthTextureColor"

// Built-in uniform names.
#define kCCUniformPMatrix_s "CC_PMatrix"
#define kCCUniformMVMatrix_s "CC_MVMatrix"
#define kCCUniformMVPMatrix_s "CC_MVPMatrix"
#define kCCUniformTime_s "CC_Time"
#define kCCUniformSinTime_s "CC_SinTime"
#define kCCUniformCosTime_s "CC_CosTime"
#define kCCUniformRandom01_s "CC_Random01"
#define kCCUniformSampler_s "CC_Texture0"
// Alpha threshold of the alpha-test program (float).
#define kCCUniformAlphaTestValue "CC_alpha_value"

// Attribute names.
#define kCCAttributeNameColor "a_color"
#define kCCAttributeNamePosition "a_position"
#define kCCAttributeNameTexCoord "a_texCoord"

class CCGLProgram : public CCObject {
public:
    CCGLProgram();
    ~CCGLProgram() override;

    // Compiles both shaders (sources are GLSL ES 1.00 without the built-in
    // header). False, with the logs kept, when either fails. Without a GL
    // context: keeps the sources and returns true (nothing compiled).
    bool initWithVertexShaderByteArray(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);
    // Reads both files through CCFileUtils (full path lookup); false when
    // either can't be read or compiled.
    bool initWithVertexShaderFilename(const char* vShaderFilename, const char* fShaderFilename);
    // Binds an attribute name to a location; call between init and link.
    void addAttribute(const char* attributeName, GLuint index);
    // Links and drops the shader objects. False (log in programLog) on failure.
    // Without a GL context: true, nothing linked.
    bool link();
    // Makes the program current (through the state cache).
    void use();
    // Looks up the built-in uniforms and sets the sampler to unit 0; call after link.
    void updateUniforms();
    // -1 when unknown or when nothing is linked.
    GLint getUniformLocationForName(const char* name);

    // Each setter skips the GL call when the location is -1 or the value
    // equals the last one sent to that location (the program must be in use).
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith2fv(GLint location, GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith3fv(GLint location, GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith4fv(GLint location, GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix4fv(GLint location, GLfloat* matrixArray, unsigned int numberOfMatrices);

    // Sends CC_PMatrix, CC_MVMatrix, CC_MVPMatrix from the kmGL stacks and,
    // when the shader uses them, the time uniforms and CC_Random01.
    void setUniformsForBuiltins();

    // Compile and link logs (empty when there is nothing to report).
    const char* vertexShaderLog();
    const char* fragmentShaderLog();
    const char* programLog();

    // Deletes the GL program and forgets uniforms, so init may run again
    // (after a new context is made).
    void reset();

    // The GL name, 0 when nothing is linked.
    GLuint getProgram() { return m_uProgram; }
    // Location of a built-in uniform (kCCUniform*), -1 when unused.
    GLint getBuiltinUniformLocation(int which) const;

    // The sources given to the last init (for recompiling in a new context).
    const std::string& getVertexSource() const { return m_sVertSource; }
    const std::string& getFragmentSource() const { return m_sFragSource; }

private:
    bool compileShader(GLuint* shader, GLenum type, const GLchar* source, std::string* log);
    // True when the value differs from the cached one (and caches it).
    bool updateUniformLocation(GLint location, const void* data, unsigned int bytes);
    void deleteShaders();

    GLuint m_uProgram;
    GLuint m_uVertShader;
    GLuint m_uFragShader;
    GLint m_uUniforms[kCCUniform_MAX];
    bool m_bUsesTime;
    bool m_bUsesRandom;
    unsigned int m_uGeneration;
    std::string m_sVertSource;
    std::string m_sFragSource;
    std::string m_sVertLog;
    std::string m_sFragLog;
    std::string m_sProgramLog;
    struct UniformCache;
    UniformCache* m_pUniformCache;
};

}  // namespace cocos2d

// Begins a node's draw(): queued sprite quads drawn, server state, its
// program in use, built-ins sent.
// Use inside CCNode members only.
#define CC_NODE_DRAW_SETUP()                                                \
    do {                                                                    \
        cocos2d::ccGLFlushBatch();                                          \
        cocos2d::ccGLEnable(m_eGLServerState);                              \
        CCAssert(getShaderProgram(), "No shader program set for this node"); \
        {                                                                   \
            getShaderProgram()->use();                                      \
            getShaderProgram()->setUniformsForBuiltins();                   \
        }                                                                   \
    } while (0)
