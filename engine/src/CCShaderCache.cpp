/*
 * Keeps one shared table of GL programs by key, filled with nine built-in programs when the shared
 * cache is first asked for. Loading and reloading walk the same type numbers, which index the key
 * table and choose the shader sources and vertex attributes. The table owns one reference on each
 * program, and lookups hand out the pointer without adding another.
 */
#include "cocos2d/CCShaderCache.h"

#include "cocos2d/CCPlatformMacros.h"
#include "cocos2d/ccShaders.h"

namespace cocos2d {

namespace ccshadercache_detail {

CCShaderCache* g_sharedShaderCache = nullptr;

// The values index kShaderKeys, so both lists must keep the same order. A new type goes before
// kShaderType_MAX and needs a key there and a case in loadDefaultShader().
enum {
    kShaderType_PositionTextureColor,
    kShaderType_PositionTextureColorAlphaTest,
    kShaderType_PositionColor,
    kShaderType_PositionTexture,
    kShaderType_PositionTexture_uColor,
    kShaderType_PositionTextureA8Color,
    kShaderType_Position_uColor,
    kShaderType_PositionLengthTexureColor,
    kShaderType_PositionTextureDot3Color,
    kShaderType_MAX,
};

const char* const kShaderKeys[kShaderType_MAX] = {
    kCCShader_PositionTextureColor, kCCShader_PositionTextureColorAlphaTest, kCCShader_PositionColor,
    kCCShader_PositionTexture,      kCCShader_PositionTexture_uColor,        kCCShader_PositionTextureA8Color,
    kCCShader_Position_uColor,      kCCShader_PositionLengthTexureColor,     kCCShader_PositionTextureDot3Color,
};

}  // namespace ccshadercache_detail

CCShaderCache* CCShaderCache::sharedShaderCache() {
    if (!ccshadercache_detail::g_sharedShaderCache) {
        ccshadercache_detail::g_sharedShaderCache = new CCShaderCache();
        if (!ccshadercache_detail::g_sharedShaderCache->init()) {
            CC_SAFE_DELETE(ccshadercache_detail::g_sharedShaderCache);
        }
    }
    return ccshadercache_detail::g_sharedShaderCache;
}

// Gives up the shared reference and nulls the pointer, so the next sharedShaderCache() call builds
// a new cache.
void CCShaderCache::purgeSharedShaderCache() {
    CC_SAFE_RELEASE_NULL(ccshadercache_detail::g_sharedShaderCache);
}

bool CCShaderCache::hasSharedShaderCache() {
    return ccshadercache_detail::g_sharedShaderCache != nullptr;
}

CCShaderCache::CCShaderCache() {}

CCShaderCache::~CCShaderCache() {
    for (auto& entry : m_programs) entry.second->release();
    m_programs.clear();
    // Keeps the global from dangling if the shared cache is destroyed by a release other than the
    // purge.
    if (ccshadercache_detail::g_sharedShaderCache == this) ccshadercache_detail::g_sharedShaderCache = nullptr;
}

bool CCShaderCache::init() {
    loadDefaultShaders();
    return true;
}

void CCShaderCache::loadDefaultShaders() {
    for (int type = 0; type < ccshadercache_detail::kShaderType_MAX; ++type) {
        CCGLProgram* program = new CCGLProgram();
        loadDefaultShader(program, type);
        addProgram(program, ccshadercache_detail::kShaderKeys[type]);
        // addProgram() took its own reference, so the one from new is given back and the table is
        // left as owner.
        program->release();
    }
}

void CCShaderCache::reloadDefaultShaders() {
    for (int type = 0; type < ccshadercache_detail::kShaderType_MAX; ++type) {
        CCGLProgram* program = programForKey(ccshadercache_detail::kShaderKeys[type]);
        if (program) {
            // The same object is reset and rebuilt, so code that already holds the pointer gets
            // the new program without another lookup.
            program->reset();
            loadDefaultShader(program, type);
        } else {
            program = new CCGLProgram();
            loadDefaultShader(program, type);
            addProgram(program, ccshadercache_detail::kShaderKeys[type]);
            program->release();
        }
    }
}

void CCShaderCache::loadDefaultShader(CCGLProgram* p, int type) {
    using namespace ccshadercache_detail;
    bool position = true, color = false, texCoords = false;
    switch (type) {
        case kShaderType_PositionTextureColor:
            p->initWithVertexShaderByteArray(ccPositionTextureColor_vert, ccPositionTextureColor_frag);
            color = texCoords = true;
            break;
        case kShaderType_PositionTextureColorAlphaTest:
            // Shares the vertex shader with the type above; only the fragment stage differs.
            p->initWithVertexShaderByteArray(ccPositionTextureColor_vert, ccPositionTextureColorAlphaTest_frag);
            color = texCoords = true;
            break;
        case kShaderType_PositionColor:
            p->initWithVertexShaderByteArray(ccPositionColor_vert, ccPositionColor_frag);
            color = true;
            break;
        case kShaderType_PositionTexture:
            p->initWithVertexShaderByteArray(ccPositionTexture_vert, ccPositionTexture_frag);
            texCoords = true;
            break;
        case kShaderType_PositionTexture_uColor:
            p->initWithVertexShaderByteArray(ccPositionTexture_uColor_vert, ccPositionTexture_uColor_frag);
            texCoords = true;
            break;
        case kShaderType_PositionTextureA8Color:
            p->initWithVertexShaderByteArray(ccPositionTextureA8Color_vert, ccPositionTextureA8Color_frag);
            color = texCoords = true;
            break;
        case kShaderType_Position_uColor:
            p->initWithVertexShaderByteArray(ccPosition_uColor_vert, ccPosition_uColor_frag);
            break;
        case kShaderType_PositionLengthTexureColor:
            p->initWithVertexShaderByteArray(ccPositionColorLengthTexture_vert, ccPositionColorLengthTexture_frag);
            color = texCoords = true;
            break;
        case kShaderType_PositionTextureDot3Color:
            p->initWithVertexShaderByteArray(ccPositionTextureColor_vert, ccPositionTextureDot3Color_frag);
            color = texCoords = true;
            break;
        default:
            // An unknown type leaves the program without shaders and unlinked.
            return;
    }
    // Attribute locations are bound before link() because GL applies them only at link time.
    // Uniform locations exist only in a linked program, so updateUniforms() comes after it.
    if (position) p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    if (color) p->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
    if (texCoords) p->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
    p->link();
    p->updateUniforms();
    CHECK_GL_ERROR_DEBUG();
}

// The result is borrowed, so a caller that keeps it must retain it. A null or unknown key gives
// null.
CCGLProgram* CCShaderCache::programForKey(const char* key) {
    if (!key) return nullptr;
    auto it = m_programs.find(key);
    return it == m_programs.end() ? nullptr : it->second;
}

void CCShaderCache::addProgram(CCGLProgram* program, const char* key) {
    if (!program || !key) return;
    // Retained before the old entry is released: if the same program is added again under its key,
    // releasing first could destroy it.
    program->retain();
    auto it = m_programs.find(key);
    if (it != m_programs.end()) {
        it->second->release();
        it->second = program;
    } else {
        m_programs.emplace(key, program);
    }
}

}  // namespace cocos2d
