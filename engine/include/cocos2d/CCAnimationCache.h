#pragma once
// Animations by name, shared by the game's screens.

#include "cocos2d/CCDictionary.h"
#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCAnimation;

class CCAnimationCache : public CCObject {
public:
    CCAnimationCache();
    ~CCAnimationCache() override;

    static CCAnimationCache* sharedAnimationCache();
    static void purgeSharedAnimationCache();

    bool init();

    // Adds or replaces.
    void addAnimation(CCAnimation* animation, const char* name);
    void removeAnimationByName(const char* name);
    // Null when there is none of that name.
    CCAnimation* animationByName(const char* name);

    // The "animations" of a property list, format 1 (delay, frames by
    // name) or 2 (delayPerUnit, loops, restoreOriginalFrame, frames with
    // spriteframe, delayUnits, notification); the sprite sheets listed in
    // "properties"/"spritesheets" are added to CCSpriteFrameCache first.
    // Frames the frame cache does not know are skipped with a log line.
    void addAnimationsWithDictionary(CCDictionary* dictionary);
    void addAnimationsWithFile(const char* plist);

private:
    void parseVersion1(CCDictionary* animations);
    void parseVersion2(CCDictionary* animations);

    CCDictionary* m_pAnimations;
};

}  // namespace cocos2d
