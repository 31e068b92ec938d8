#pragma once
// The named sprite frames of loaded sprite sheets. A sheet is a property
// list ("frames" and "metadata") written by a texture packer in one of the
// formats 0 to 3; each file is read once until its frames are removed.

#include <set>
#include <string>

#include "cocos2d/CCDictionary.h"
#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCSpriteFrame;
class CCTexture2D;

class CCSpriteFrameCache : public CCObject {
public:
    CCSpriteFrameCache();
    ~CCSpriteFrameCache() override;

    static CCSpriteFrameCache* sharedSpriteFrameCache();
    static void purgeSharedSpriteFrameCache();

    bool init();

    // The texture is metadata/textureFileName (relative to the plist's
    // folder, "." and ".." folded) or else the plist's name with ".png" for
    // its extension. A missing or malformed file, or a texture that cannot
    // be loaded, is logged and adds nothing (and the file may be tried again).
    void addSpriteFramesWithFile(const char* pszPlist);
    // With the texture file named by the caller (loaded through CCTextureCache).
    void addSpriteFramesWithFile(const char* plist, const char* textureFileName);
    void addSpriteFramesWithFile(const char* pszPlist, CCTexture2D* pobTexture);
    // Adds or replaces the frame under the name.
    void addSpriteFrame(CCSpriteFrame* pobFrame, const char* pszFrameName);

    void removeSpriteFrames();
    // Frames nobody else holds.
    void removeUnusedSpriteFrames();
    // By name or alias.
    void removeSpriteFrameByName(const char* pszName);
    // The frames the plist names; the file may be loaded again afterwards.
    void removeSpriteFramesFromFile(const char* plist);
    void removeSpriteFramesFromTexture(CCTexture2D* texture);

    // By name, else by alias (format 3); null (with a log line) when unknown.
    CCSpriteFrame* spriteFrameByName(const char* pszName);

protected:
    // The "frames" of a sheet's dictionary, in the sheet's format ("metadata"/"format").
    void addSpriteFramesWithDictionary(CCDictionary* pobDictionary, CCTexture2D* pobTexture);
    void removeSpriteFramesFromDictionary(CCDictionary* dictionary);

    CCDictionary* m_pSpriteFrames;
    CCDictionary* m_pSpriteFramesAliases;
    std::set<std::string> m_loadedFileNames;
};

}  // namespace cocos2d
