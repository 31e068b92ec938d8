/*
 * Keeps sprite frames by name, read from sprite sheet property lists or added one at a time.
 * Loading a sheet finds its texture, turns its entries into frames according to the sheet's format
 * number and stores them, with aliases in a second table that leads from alias to frame name.
 * Lookup tries the frame table first and then the aliases. A set of loaded sheet names lets the
 * one-argument loader skip repeats, so methods that drop frames by name or for lack of use clear
 * it to allow loading again.
 */
#include "cocos2d/CCSpriteFrameCache.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCNS.h"
#include "cocos2d/CCPlistReader.h"
#include "cocos2d/CCSpriteFrame.h"
#include "cocos2d/CCString.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"

namespace cocos2d {

namespace ccspriteframecache_detail {

CCSpriteFrameCache* g_sharedSpriteFrameCache = nullptr;

bool boolOf(CCDictionary* dict, const char* key) {
    // A missing key, or a value that is not a string object, counts as false.
    CCString* s = dynamic_cast<CCString*>(dict->objectForKey(key));
    return s && s->boolValue();
}

// The folder part of a path, with its trailing separator ("" for none).
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // "ui/menu/a.plist" gives "ui/menu/". The slash is kept so that a file name can be appended
    // directly.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A relative path with "." segments dropped and "dir/.." pairs folded, so a
// sheet may name a texture in a sibling folder. A ".." that would climb above
// the start stays (and the file utilities refuse the name).
std::string foldDotSegments(const std::string& path) {
    // Absolute and home-relative paths pass through unchanged. Otherwise "ui/menu/../tex/a.png"
    // becomes "ui/tex/a.png", and "../a.png" stays as it is.
    if (path.empty() || path[0] == '/' || path[0] == '~') return path;
    std::vector<std::string> parts;
    size_t start = 0;
    // The end position itself is allowed, so a trailing slash yields one last empty part, which is
    // dropped. After the final part start is size + 1 and the loop ends.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        if (part == "..") {
            // A ".." cancels the folder before it, but not another "..", so "../../a" keeps both.
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else {
                parts.push_back(part);
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

}  // namespace ccspriteframecache_detail

CCSpriteFrameCache::CCSpriteFrameCache() : m_pSpriteFrames(nullptr), m_pSpriteFramesAliases(nullptr) {}

CCSpriteFrameCache::~CCSpriteFrameCache() {
    CC_SAFE_RELEASE(m_pSpriteFrames);
    CC_SAFE_RELEASE(m_pSpriteFramesAliases);
}

// Created at the first call and shared from then on; the pointer is not retained for the caller.
CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache() {
    using ccspriteframecache_detail::g_sharedSpriteFrameCache;
    if (!g_sharedSpriteFrameCache) {
        g_sharedSpriteFrameCache = new CCSpriteFrameCache();
        g_sharedSpriteFrameCache->init();
    }
    return g_sharedSpriteFrameCache;
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache() {
    // The pointer is also set to null, so the next call to the shared getter builds a new, empty
    // cache. Frames retained elsewhere outlive this one.
    CC_SAFE_RELEASE_NULL(ccspriteframecache_detail::g_sharedSpriteFrameCache);
}

bool CCSpriteFrameCache::init() {
    CC_SAFE_RELEASE(m_pSpriteFrames);
    CC_SAFE_RELEASE(m_pSpriteFramesAliases);
    m_pSpriteFrames = new CCDictionary();
    m_pSpriteFramesAliases = new CCDictionary();
    m_loadedFileNames.clear();
    return true;
}

// Frame measures from the sheet are taken as pixels, since the long createWithTexture form expects
// them. An entry that is not a dictionary is skipped without stopping the rest.
void CCSpriteFrameCache::addSpriteFramesWithDictionary(CCDictionary* dictionary, CCTexture2D* texture) {
    using namespace ccspriteframecache_detail;
    if (!dictionary || !texture) return;
    CCDictionary* metadataDict = dynamic_cast<CCDictionary*>(dictionary->objectForKey("metadata"));
    CCDictionary* framesDict = dynamic_cast<CCDictionary*>(dictionary->objectForKey("frames"));
    if (!framesDict) return;

    // format 0: Zwoptex 0.x fields; 1 and 2: rect texts (2 adds rotation); 3: Zwoptex 1.x fields.
    int format = 0;
    if (metadataDict) format = static_cast<int>(CCPlistReader::integerOf(metadataDict, "format", -1000, 1000, -1));
    // A sheet without metadata has kept format 0 from above. A number outside 0 to 3 rejects the
    // whole sheet before any frame is stored.
    if (format < 0 || format > 3) {
        CCLog("WARNING: format %d is not supported for CCSpriteFrameCache addSpriteFramesWithDictionary",
              format);
        return;
    }

    CCDictElement* element = nullptr;
    CCDICT_FOREACH(framesDict, element) {
        CCDictionary* frameDict = dynamic_cast<CCDictionary*>(element->getObject());
        if (!frameDict) continue;
        const std::string frameName = element->getStrKey();
        // A frame already cached under the name stays.
        if (m_pSpriteFrames->objectForKey(frameName)) continue;

        CCSpriteFrame* spriteFrame = nullptr;
        if (format == 0) {
            float x = CCPlistReader::numberOf(frameDict, "x");
            float y = CCPlistReader::numberOf(frameDict, "y");
            float w = CCPlistReader::numberOf(frameDict, "width");
            float h = CCPlistReader::numberOf(frameDict, "height");
            float ox = CCPlistReader::numberOf(frameDict, "offsetX");
            float oy = CCPlistReader::numberOf(frameDict, "offsetY");
            // A sign on the original size is dropped. A zero size gives a warning, but the frame
            // is still created.
            float ow = std::fabs(CCPlistReader::numberOf(frameDict, "originalWidth"));
            float oh = std::fabs(CCPlistReader::numberOf(frameDict, "originalHeight"));
            if (ow == 0 || oh == 0)
                CCLog(
                    "WARNING: originalWidth/Height not found on the CCSpriteFrame. AnchorPoint won't "
                    "work as expected. Regenerate the .plist");
            spriteFrame = CCSpriteFrame::createWithTexture(texture, CCRect(x, y, w, h), false,
                                                           CCPoint(ox, oy), CCSize(ow, oh));
        } else if (format == 1 || format == 2) {
            CCRect frame = CCRectFromString(CCPlistReader::textOf(frameDict, "frame"));
            // The flag is ignored in format 1, even when the entry has one.
            bool rotated = format == 2 && boolOf(frameDict, "rotated");
            CCPoint offset = CCPointFromString(CCPlistReader::textOf(frameDict, "offset"));
            CCSize sourceSize = CCSizeFromString(CCPlistReader::textOf(frameDict, "sourceSize"));
            spriteFrame = CCSpriteFrame::createWithTexture(texture, frame, rotated, offset, sourceSize);
        } else {
            CCSize spriteSize = CCSizeFromString(CCPlistReader::textOf(frameDict, "spriteSize"));
            CCPoint spriteOffset = CCPointFromString(CCPlistReader::textOf(frameDict, "spriteOffset"));
            CCSize spriteSourceSize = CCSizeFromString(CCPlistReader::textOf(frameDict, "spriteSourceSize"));
            CCRect textureRect = CCRectFromString(CCPlistReader::textOf(frameDict, "textureRect"));
            bool textureRotated = boolOf(frameDict, "textureRotated");

            // An alias stores the frame's name and not the frame, so it finds whatever frame is
            // cached under that name at lookup time. Entries skipped above because their name was
            // taken do not get this far, and their aliases are not read.
            CCArray* aliases = dynamic_cast<CCArray*>(frameDict->objectForKey("aliases"));
            if (aliases) {
                CCString* frameKey = CCString::create(frameName);
                CCObject* object;
                CCARRAY_FOREACH(aliases, object) {
                    CCString* alias = dynamic_cast<CCString*>(object);
                    if (!alias) continue;
                    const std::string oneAlias = alias->getCString();
                    if (m_pSpriteFramesAliases->objectForKey(oneAlias))
                        CCLog("WARNING: an alias with name %s already exists", oneAlias.c_str());
                    // The later entry wins when two frames claim the same alias, after the warning
                    // above.
                    m_pSpriteFramesAliases->setObject(frameKey, oneAlias);
                }
            }
            // The origin comes from textureRect but the size from spriteSize; the size within
            // textureRect is not used.
            spriteFrame = CCSpriteFrame::createWithTexture(
                texture,
                CCRect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height),
                textureRotated, spriteOffset, spriteSourceSize);
        }
        m_pSpriteFrames->setObject(spriteFrame, frameName);
    }
}

// This form does not consult or fill the set of loaded names, so it reads the sheet at every call.
// Frames already cached under their names still stay.
void CCSpriteFrameCache::addSpriteFramesWithFile(const char* pszPlist, CCTexture2D* pobTexture) {
    if (!pszPlist) return;
    CCDictionary* dict = CCPlistReader::dictionaryWithContentsOfFile(pszPlist);
    if (!dict) {
        CCLog("CCSpriteFrameCache: Couldn't read the sprite sheet %s", pszPlist);
        return;
    }
    addSpriteFramesWithDictionary(dict, pobTexture);
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist, const char* textureFileName) {
    if (!plist || !textureFileName) return;
    // The texture is loaded first, so the sheet is not read when there is no image for it.
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(textureFileName);
    if (texture) {
        addSpriteFramesWithFile(plist, texture);
    } else {
        CCLog("CCSpriteFrameCache: couldn't load texture file. File not found %s", textureFileName);
    }
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* pszPlist) {
    using namespace ccspriteframecache_detail;
    if (!pszPlist) return;
    const std::string plist = pszPlist;
    // The path is compared as written; two spellings of the same file count as two sheets.
    if (m_loadedFileNames.count(plist)) return;

    CCDictionary* dict = CCPlistReader::dictionaryWithContentsOfFile(pszPlist);
    if (!dict) {
        CCLog("CCSpriteFrameCache: Couldn't read the sprite sheet %s", pszPlist);
        return;
    }

    std::string texturePath;
    CCDictionary* metadataDict = dynamic_cast<CCDictionary*>(dict->objectForKey("metadata"));
    if (metadataDict) texturePath = CCPlistReader::textOf(metadataDict, "textureFileName");
    // A sheet "ui/menu/a.plist" that names "../tex/a.png" leads to "ui/tex/a.png".
    if (!texturePath.empty()) {
        // Named relative to the sheet.
        texturePath = foldDotSegments(folderOf(plist) + texturePath);
    } else {
        // The sheet's name with ".png" for its extension.
        texturePath = plist;
        size_t dot = texturePath.find_last_of('.');
        size_t slash = texturePath.find_last_of('/');
        // The dot counts as an extension only behind the last slash. "ui/menu.plist" becomes
        // "ui/menu.png", while "ui.v2/menu" keeps its folder intact and becomes "ui.v2/menu.png".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) texturePath.erase(dot);
        texturePath += ".png";
        CCLog("CCSpriteFrameCache: Trying to use file %s as texture", texturePath.c_str());
    }

    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(texturePath.c_str());
    if (!texture) {
        CCLog("CCSpriteFrameCache: Couldn't load texture %s", texturePath.c_str());
        return;
    }
    addSpriteFramesWithDictionary(dict, texture);
    // Recorded at the end, so a sheet or texture that couldn't be read can be tried again by a
    // later call.
    m_loadedFileNames.insert(plist);
}

void CCSpriteFrameCache::addSpriteFrame(CCSpriteFrame* pobFrame, const char* pszFrameName) {
    if (!pobFrame || !pszFrameName) return;
    // Replaces a frame of the same name, whereas loading a sheet leaves the existing one.
    m_pSpriteFrames->setObject(pobFrame, pszFrameName);
}

void CCSpriteFrameCache::removeSpriteFrames() {
    m_pSpriteFrames->removeAllObjects();
    m_pSpriteFramesAliases->removeAllObjects();
    // The names must go along with the frames, or the one-argument loader would skip these sheets
    // and leave the cache empty.
    m_loadedFileNames.clear();
}

void CCSpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    // Keys are gathered first and removed afterwards, because removing entries during the walk
    // would disturb the iteration.
    std::vector<std::string> unused;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pSpriteFrames, element) {
        // A count of 1 means that the dictionary holds the sole reference. A frame created in the
        // current pass still has its autorelease reference as well, so it is not taken for unused
        // before the pool drains.
        if (element->getObject()->retainCount() == 1) unused.push_back(element->getStrKey());
    }
    for (const std::string& key : unused) {
        CCLogDebug("CCSpriteFrameCache: removing unused frame: %s", key.c_str());
        m_pSpriteFrames->removeObjectForKey(key);
        removed = true;
    }
    // Sheets may have lost frames: let them load again.
    if (removed) m_loadedFileNames.clear();
}

void CCSpriteFrameCache::removeSpriteFrameByName(const char* pszName) {
    if (!pszName) return;
    // Aliases are tried first here. An alias removes the frame it leads to as well as itself;
    // other aliases of that frame remain in the table but no longer find it.
    CCString* key = dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(pszName));
    if (key) {
        const std::string frameName = key->getCString();
        m_pSpriteFrames->removeObjectForKey(frameName);
        m_pSpriteFramesAliases->removeObjectForKey(pszName);
    } else {
        m_pSpriteFrames->removeObjectForKey(pszName);
    }
    // Frames do not record which sheet they came from, so all names are forgotten. A reload adds
    // the missing frames and leaves cached ones alone.
    m_loadedFileNames.clear();
}

void CCSpriteFrameCache::removeSpriteFramesFromFile(const char* plist) {
    if (!plist) return;
    // The sheet is read again to learn its frame names. If that fails, the cache stays as it was.
    CCDictionary* dict = CCPlistReader::dictionaryWithContentsOfFile(plist);
    if (!dict) {
        CCLog("CCSpriteFrameCache: Couldn't read the sprite sheet %s", plist);
        return;
    }
    removeSpriteFramesFromDictionary(dict);
    m_loadedFileNames.erase(plist);
}

void CCSpriteFrameCache::removeSpriteFramesFromDictionary(CCDictionary* dictionary) {
    CCDictionary* framesDict =
        dictionary ? dynamic_cast<CCDictionary*>(dictionary->objectForKey("frames")) : nullptr;
    if (!framesDict) return;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(framesDict, element) {
        // Goes by name alone, so a frame added from elsewhere under the same name is removed too.
        // The alias table is not changed.
        m_pSpriteFrames->removeObjectForKey(element->getStrKey());
    }
}

void CCSpriteFrameCache::removeSpriteFramesFromTexture(CCTexture2D* texture) {
    if (!texture) return;
    std::vector<std::string> keys;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pSpriteFrames, element) {
        CCSpriteFrame* frame = static_cast<CCSpriteFrame*>(element->getObject());
        // For a frame known by filename, getTexture goes through the texture cache and may load
        // the image just for this comparison.
        if (frame->getTexture() == texture) keys.push_back(element->getStrKey());
    }
    for (const std::string& key : keys) m_pSpriteFrames->removeObjectForKey(key);
}

// A real frame name wins over an alias spelled the same. The returned frame is not retained for
// the caller, and null means that neither table led to one.
CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const char* pszName) {
    if (!pszName) return nullptr;
    CCSpriteFrame* frame = static_cast<CCSpriteFrame*>(m_pSpriteFrames->objectForKey(pszName));
    if (!frame) {
        CCString* key = dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(pszName));
        // The second step can fail as well, when the alias is known but its frame has been
        // removed.
        if (key) frame = static_cast<CCSpriteFrame*>(m_pSpriteFrames->objectForKey(key->getCString()));
        if (!frame) CCLog("CCSpriteFrameCache: Frame '%s' not found", pszName);
    }
    return frame;
}

}  // namespace cocos2d
