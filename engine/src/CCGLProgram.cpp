/*
 * Builds an OpenGL ES program from a vertex and a fragment source and feeds its uniforms. The
 * calls go in order: an init method compiles and attaches the shaders, addAttribute binds
 * attribute slots, link makes the program usable, updateUniforms looks up the built-in locations,
 * and setUniformsForBuiltins sends matrices, time and random numbers. The uniform setters share a
 * cache of the last bytes sent to a location and skip the GL call when nothing changed. GL names
 * belong to the context generation they were made in; without a context, init only stores the
 * sources and reports success.
 */
#include "cocos2d/CCGLProgram.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCPlatformMacros.h"
#include "kazmath/GL/matrix.h"
#include "kazmath/kazmath.h"

namespace cocos2d {

namespace ccglprogram_detail {

// compileShader puts this text before the vertex source, so shaders use the CC_ uniforms without
// declaring them. The closing #line directive restarts the count, so line numbers in a compile log
// follow the caller's source and leave the header out.
const char* kVertexHeader =
    "precision highp float;\n"
    "uniform highp mat4 CC_PMatrix;\n"
    "uniform highp mat4 CC_MVMatrix;\n"
    "uniform highp mat4 CC_MVPMatrix;\n"
    "uniform highp vec4 CC_Time;\n"
    "uniform highp vec4 CC_SinTime;\n"
    "uniform highp vec4 CC_CosTime;\n"
    "uniform highp vec4 CC_Random01;\n"
    "#line 1\n";

// Uniforms shared with the vertex stage need the same precision there.
const char* kFragmentHeader =
    "precision mediump float;\n"
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "#define CC_BUILTIN_PRECISION highp\n"
    "#else\n"
    "#define CC_BUILTIN_PRECISION mediump\n"
    "#endif\n"
    "uniform CC_BUILTIN_PRECISION mat4 CC_PMatrix;\n"
    "uniform CC_BUILTIN_PRECISION mat4 CC_MVMatrix;\n"
    "uniform CC_BUILTIN_PRECISION mat4 CC_MVPMatrix;\n"
    "uniform CC_BUILTIN_PRECISION vec4 CC_Time;\n"
    "uniform CC_BUILTIN_PRECISION vec4 CC_SinTime;\n"
    "uniform CC_BUILTIN_PRECISION vec4 CC_CosTime;\n"
    "uniform CC_BUILTIN_PRECISION vec4 CC_Random01;\n"
    "#line 1\n";

// Shader randomness needs no seedable source: a small generator of its own.
float nextRandom01() {
    // One state serves all programs and starts from the same value in each run, so the sequence
    // repeats. The unsigned wrap at 2^32 is the generator's modulus.
    static uint32_t state = 0x2545F491u;
    state = state * 1664525u + 1013904223u;
    // Dropping 8 bits leaves 24, which a float holds exactly, so the result stays below 1: at most
    // 16777215 / 16777216. Dividing all 32 bits could round up to 1.0.
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

std::string shaderInfoLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating zero in the length, so 1 means an empty log.
    if (length <= 1) return std::string();
    std::vector<GLchar> buf(static_cast<size_t>(length) + 1, 0);
    GLsizei written = 0;
    glGetShaderInfoLog(shader, length, &written, buf.data());
    return std::string(buf.data(), static_cast<size_t>(written > 0 ? written : 0));
}

std::string programInfoLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return std::string();
    std::vector<GLchar> buf(static_cast<size_t>(length) + 1, 0);
    GLsizei written = 0;
    glGetProgramInfoLog(program, length, &written, buf.data());
    return std::string(buf.data(), static_cast<size_t>(written > 0 ? written : 0));
}

std::string readWholeFile(const char* name) {
    if (!name) return std::string();
    CCFileUtils* utils = CCFileUtils::sharedFileUtils();
    std::string path = utils->fullPathForFilename(name);
    if (path.empty()) return std::string();
    CCByteArray* data = utils->getFileData(path.c_str(), "rb", false);
    if (!data) return std::string();
    // Copied with its explicit length, so no terminator is needed, and before release() gives up
    // the array.
    std::string text(reinterpret_cast<const char*>(data->getData()), data->getLength());
    data->release();
    return text;
}

}  // namespace ccglprogram_detail

// Last bytes sent to each uniform location. They describe one program object, so reset() empties
// them with it; otherwise a new program would miss values equal to the old ones.
struct CCGLProgram::UniformCache {
    std::unordered_map<GLint, std::vector<unsigned char>> values;
};

CCGLProgram::CCGLProgram()
    : m_uProgram(0),
      m_uVertShader(0),
      m_uFragShader(0),
      m_bUsesTime(false),
      m_bUsesRandom(false),
      m_uGeneration(0),
      m_pUniformCache(new UniformCache()) {
    // -1 is GL's location for a uniform that does not exist. The setters ignore it, so built-ins
    // are skipped until updateUniforms() finds them.
    for (GLint& u : m_uUniforms) u = -1;
}

CCGLProgram::~CCGLProgram() {
    reset();
    delete m_pUniformCache;
}

// Deletes only names made in the present context generation, since after a context loss the same
// numbers may name other objects. The fields are zeroed either way, so a second call does nothing.
void CCGLProgram::deleteShaders() {
    if (ccGLIsAvailable() && m_uGeneration == ccGLContextGeneration()) {
        if (m_uVertShader) glDeleteShader(m_uVertShader);
        if (m_uFragShader) glDeleteShader(m_uFragShader);
    }
    m_uVertShader = m_uFragShader = 0;
}

// The stored sources survive this call. initWithVertexShaderByteArray relies on that when it is
// handed pointers into them.
void CCGLProgram::reset() {
    deleteShaders();
    // Names from an earlier context are gone with it; only ours are deleted.
    if (m_uProgram && ccGLIsAvailable() && m_uGeneration == ccGLContextGeneration()) ccGLDeleteProgram(m_uProgram);
    m_uProgram = 0;
    for (GLint& u : m_uUniforms) u = -1;
    m_bUsesTime = m_bUsesRandom = false;
    m_pUniformCache->values.clear();
    m_sVertLog.clear();
    m_sFragLog.clear();
    m_sProgramLog.clear();
}

// On failure *shader is 0 and *log says why, except for a null source, which leaves both
// untouched. A successful compile fills the log too, as it may hold warnings.
bool CCGLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source, std::string* log) {
    if (!source) return false;
    const GLchar* sources[] = {
        type == GL_VERTEX_SHADER ? ccglprogram_detail::kVertexHeader : ccglprogram_detail::kFragmentHeader,
        source,
    };
    *shader = glCreateShader(type);
    if (!*shader) {
        *log = "glCreateShader failed";
        return false;
    }
    glShaderSource(*shader, 2, sources, nullptr);
    glCompileShader(*shader);
    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    *log = ccglprogram_detail::shaderInfoLog(*shader);
    if (status != GL_TRUE) {
        CCLog("cocos2d: ERROR: Failed to compile %s shader:\n%s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
              log->c_str());
        glDeleteShader(*shader);
        *shader = 0;
        return false;
    }
    return true;
}

bool CCGLProgram::initWithVertexShaderByteArray(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray) {
    if (!vShaderByteArray || !fShaderByteArray) return false;
    reset();
    // Copies first: the caller may pass our own stored sources back in.
    std::string vert(vShaderByteArray), frag(fShaderByteArray);
    m_sVertSource.swap(vert);
    m_sFragSource.swap(frag);
    // m_uProgram stays 0 here, so methods that need a program do nothing until an init runs with a
    // context.
    if (!ccGLIsAvailable()) return true;

    // Recorded before any shader exists: deleteShaders() compares it, and with an old number would
    // leave the shaders undeleted on the failure path.
    m_uGeneration = ccGLContextGeneration();
    m_uProgram = glCreateProgram();
    if (!m_uProgram) {
        m_sProgramLog = "glCreateProgram failed";
        return false;
    }
    // Stops at the first failure, so after a vertex error the fragment log stays empty. If only
    // the fragment shader fails, deleteShaders() removes the vertex one.
    bool ok = compileShader(&m_uVertShader, GL_VERTEX_SHADER, m_sVertSource.c_str(), &m_sVertLog) &&
              compileShader(&m_uFragShader, GL_FRAGMENT_SHADER, m_sFragSource.c_str(), &m_sFragLog);
    if (!ok) {
        deleteShaders();
        ccGLDeleteProgram(m_uProgram);
        m_uProgram = 0;
        return false;
    }
    glAttachShader(m_uProgram, m_uVertShader);
    glAttachShader(m_uProgram, m_uFragShader);
    CHECK_GL_ERROR_DEBUG();
    return true;
}

// Both files are read before anything is reset, so a missing or empty file leaves the present
// program as it was.
bool CCGLProgram::initWithVertexShaderFilename(const char* vShaderFilename, const char* fShaderFilename) {
    std::string vert = ccglprogram_detail::readWholeFile(vShaderFilename);
    std::string frag = ccglprogram_detail::readWholeFile(fShaderFilename);
    if (vert.empty() || frag.empty()) {
        CCLog("cocos2d: ERROR: Failed to read shader files %s, %s", vShaderFilename ? vShaderFilename : "(null)",
              fShaderFilename ? fShaderFilename : "(null)");
        return false;
    }
    return initWithVertexShaderByteArray(vert.c_str(), frag.c_str());
}

// GL applies attribute bindings at link time, so this belongs between init and link().
void CCGLProgram::addAttribute(const char* attributeName, GLuint index) {
    if (!attributeName || !m_uProgram || !ccGLIsAvailable()) return;
    glBindAttribLocation(m_uProgram, index, attributeName);
}

// On failure the program is deleted and m_uProgram becomes 0, which turns use() and the setters
// into no-ops; the reason stays in the program log. After success updateUniforms() must follow,
// because the built-in locations are not looked up here.
bool CCGLProgram::link() {
    if (!ccGLIsAvailable()) return true;
    if (!m_uProgram) return false;
    glLinkProgram(m_uProgram);
    // Linked programs keep what they need; the shader objects can go.
    deleteShaders();
    GLint status = GL_FALSE;
    glGetProgramiv(m_uProgram, GL_LINK_STATUS, &status);
    m_sProgramLog = ccglprogram_detail::programInfoLog(m_uProgram);
    if (status != GL_TRUE) {
        CCLog("cocos2d: ERROR: Failed to link program %u:\n%s", m_uProgram, m_sProgramLog.c_str());
        ccGLDeleteProgram(m_uProgram);
        m_uProgram = 0;
        return false;
    }
    return true;
}

void CCGLProgram::use() {
    if (m_uProgram) ccGLUseProgram(m_uProgram);
}

void CCGLProgram::updateUniforms() {
    if (!m_uProgram || !ccGLIsAvailable()) return;
    m_uUniforms[kCCUniformPMatrix] = glGetUniformLocation(m_uProgram, kCCUniformPMatrix_s);
    m_uUniforms[kCCUniformMVMatrix] = glGetUniformLocation(m_uProgram, kCCUniformMVMatrix_s);
    m_uUniforms[kCCUniformMVPMatrix] = glGetUniformLocation(m_uProgram, kCCUniformMVPMatrix_s);
    m_uUniforms[kCCUniformTime] = glGetUniformLocation(m_uProgram, kCCUniformTime_s);
    m_uUniforms[kCCUniformSinTime] = glGetUniformLocation(m_uProgram, kCCUniformSinTime_s);
    m_uUniforms[kCCUniformCosTime] = glGetUniformLocation(m_uProgram, kCCUniformCosTime_s);
    m_uUniforms[kCCUniformRandom01] = glGetUniformLocation(m_uProgram, kCCUniformRandom01_s);
    m_uUniforms[kCCUniformSampler] = glGetUniformLocation(m_uProgram, kCCUniformSampler_s);

    // GL reports -1 for uniforms the linked shaders do not use, so the flags let
    // setUniformsForBuiltins() skip the sines, cosines and random numbers nobody reads.
    m_bUsesTime = m_uUniforms[kCCUniformTime] != -1 || m_uUniforms[kCCUniformSinTime] != -1 ||
                  m_uUniforms[kCCUniformCosTime] != -1;
    m_bUsesRandom = m_uUniforms[kCCUniformRandom01] != -1;

    // glUniform calls write to the program in use, so this one must be current before the sampler
    // is set.
    use();
    // The sampler reads texture unit 0.
    setUniformLocationWith1i(m_uUniforms[kCCUniformSampler], 0);
}

GLint CCGLProgram::getUniformLocationForName(const char* name) {
    if (!name || !m_uProgram || !ccGLIsAvailable()) return -1;
    return glGetUniformLocation(m_uProgram, name);
}

GLint CCGLProgram::getBuiltinUniformLocation(int which) const {
    if (which < 0 || which >= kCCUniform_MAX) return -1;
    return m_uUniforms[which];
}

// Tells a setter whether to call GL: true when the bytes differ from the last ones for this
// location, which are then replaced. The program must already be in use, because the cache records
// the value for this program while glUniform writes to the current one.
bool CCGLProgram::updateUniformLocation(GLint location, const void* data, unsigned int bytes) {
    if (location < 0 || !m_uProgram || !ccGLIsAvailable()) return false;
    std::vector<unsigned char>& cached = m_pUniformCache->values[location];
    // A new location has an empty vector, so its first value is sent even if it is zero. The test
    // is on bytes: 0.0 and -0.0 differ, an unchanged NaN does not.
    if (cached.size() == bytes && std::memcmp(cached.data(), data, bytes) == 0) return false;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    cached.assign(p, p + bytes);
    return true;
}

void CCGLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1))) glUniform1i(location, i1);
}

void CCGLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1))) glUniform1f(location, f1);
}

void CCGLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    GLfloat v[2] = {f1, f2};
    if (updateUniformLocation(location, v, sizeof(v))) glUniform2f(location, f1, f2);
}

void CCGLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    GLfloat v[3] = {f1, f2, f3};
    if (updateUniformLocation(location, v, sizeof(v))) glUniform3f(location, f1, f2, f3);
}

void CCGLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    GLfloat v[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, v, sizeof(v))) glUniform4f(location, f1, f2, f3, f4);
}

// The whole array is compared, so one changed element resends all: 3 vectors are 3 * 2 * 4 = 24
// bytes.
void CCGLProgram::setUniformLocationWith2fv(GLint location, GLfloat* floats, unsigned int numberOfArrays) {
    if (!floats || numberOfArrays == 0) return;
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 2 * numberOfArrays))
        glUniform2fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void CCGLProgram::setUniformLocationWith3fv(GLint location, GLfloat* floats, unsigned int numberOfArrays) {
    if (!floats || numberOfArrays == 0) return;
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 3 * numberOfArrays))
        glUniform3fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void CCGLProgram::setUniformLocationWith4fv(GLint location, GLfloat* floats, unsigned int numberOfArrays) {
    if (!floats || numberOfArrays == 0) return;
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * numberOfArrays))
        glUniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

// Matrices are column-major, 64 bytes each. Transpose must be GL_FALSE, the one value OpenGL ES
// 2.0 accepts.
void CCGLProgram::setUniformLocationWithMatrix4fv(GLint location, GLfloat* matrixArray, unsigned int numberOfMatrices) {
    if (!matrixArray || numberOfMatrices == 0) return;
    if (updateUniformLocation(location, matrixArray, sizeof(GLfloat) * 16 * numberOfMatrices))
        glUniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
}

// Reads the current kazmath matrices, so it must run after the transforms for a draw are set and
// with this program in use.
void CCGLProgram::setUniformsForBuiltins() {
    if (!m_uProgram || !ccGLIsAvailable()) return;
    kmMat4 matrixP, matrixMV, matrixMVP;
    kmGLGetMatrix(KM_GL_PROJECTION, &matrixP);
    kmGLGetMatrix(KM_GL_MODELVIEW, &matrixMV);
    // With column vectors the model-view acts first, then the projection.
    kmMat4Multiply(&matrixMVP, &matrixP, &matrixMV);

    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformPMatrix], matrixP.mat, 1);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformMVMatrix], matrixMV.mat, 1);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformMVPMatrix], matrixMVP.mat, 1);

    if (m_bUsesTime) {
        // Time in seconds since the director started, from its frame count.
        float time = 0.0f;
        if (CCDirector::hasSharedDirector()) {
            CCDirector* director = CCDirector::sharedDirector();
            time = static_cast<float>(director->getTotalFrames() * director->getAnimationInterval());
        }
        // At 120 frames of 1/60 s the time is 2 s, so CC_Time becomes (0.2, 2, 4, 8).
        setUniformLocationWith4f(m_uUniforms[kCCUniformTime], time / 10.0f, time, time * 2, time * 4);
        setUniformLocationWith4f(m_uUniforms[kCCUniformSinTime], std::sin(time / 8.0f), std::sin(time / 4.0f),
                                 std::sin(time / 2.0f), std::sin(time));
        setUniformLocationWith4f(m_uUniforms[kCCUniformCosTime], std::cos(time / 8.0f), std::cos(time / 4.0f),
                                 std::cos(time / 2.0f), std::cos(time));
    }
    if (m_bUsesRandom) {
        // Four new numbers on each call, so the cache seldom matches. C++ leaves the evaluation
        // order of arguments open, so which component gets which number is not fixed.
        setUniformLocationWith4f(m_uUniforms[kCCUniformRandom01], ccglprogram_detail::nextRandom01(),
                                 ccglprogram_detail::nextRandom01(), ccglprogram_detail::nextRandom01(),
                                 ccglprogram_detail::nextRandom01());
    }
}

// Points into the stored string: never null, and stale once an init or reset changes the log. The
// two getters below behave alike.
const char* CCGLProgram::vertexShaderLog() {
    return m_sVertLog.c_str();
}

const char* CCGLProgram::fragmentShaderLog() {
    return m_sFragLog.c_str();
}

const char* CCGLProgram::programLog() {
    return m_sProgramLog.c_str();
}

}  // namespace cocos2d
