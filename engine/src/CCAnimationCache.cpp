/*
 * Keeps one shared dictionary of named animations and fills it from plist data. A file is read
 * into a dictionary, addAnimationsWithDictionary() loads the sprite sheets it lists, and the
 * format number then picks one of two parsers. Both parsers look up frame names in the shared
 * sprite frame cache and store their results through addAnimation(). The frames must therefore be
 * in that cache before parsing, either from the listed sheets or loaded earlier by the caller.
 */
#include "cocos2d/CCAnimationCache.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCPlistReader.h"
#include "cocos2d/CCSpriteFrame.h"
#include "cocos2d/CCSpriteFrameCache.h"
#include "cocos2d/CCString.h"

namespace cocos2d {

namespace ccanimationcache_detail {

CCAnimationCache* g_sharedAnimationCache = nullptr;

}  // namespace ccanimationcache_detail

CCAnimationCache::CCAnimationCache() : m_pAnimations(nullptr) {}

CCAnimationCache::~CCAnimationCache() {
    CC_SAFE_RELEASE(m_pAnimations);
}

CCAnimationCache* CCAnimationCache::sharedAnimationCache() {
    using ccanimationcache_detail::g_sharedAnimationCache;
    if (!g_sharedAnimationCache) {
        g_sharedAnimationCache = new CCAnimationCache();
        g_sharedAnimationCache->init();
    }
    return g_sharedAnimationCache;
}

void CCAnimationCache::purgeSharedAnimationCache() {
    // Gives up the reference made by new and clears the pointer, so the next
    // sharedAnimationCache() call starts over with an empty cache.
    CC_SAFE_RELEASE_NULL(ccanimationcache_detail::g_sharedAnimationCache);
}

bool CCAnimationCache::init() {
    // The constructor sets the pointer to null, so the first init() has nothing to release. A
    // repeated init() drops the old dictionary and the references it held.
    CC_SAFE_RELEASE(m_pAnimations);
    m_pAnimations = new CCDictionary();
    return true;
}

void CCAnimationCache::addAnimation(CCAnimation* animation, const char* name) {
    if (!animation || !name) return;
    // The dictionary retains the animation, so callers may release their own reference afterwards.
    // A name already in use gets the new animation, and the old one loses the cache's reference.
    m_pAnimations->setObject(animation, name);
}

void CCAnimationCache::removeAnimationByName(const char* name) {
    if (!name) return;
    m_pAnimations->removeObjectForKey(name);
}

CCAnimation* CCAnimationCache::animationByName(const char* name) {
    if (!name) return nullptr;
    // The static cast relies on addAnimation() storing nothing but CCAnimation objects. The result
    // is borrowed: a caller that keeps it past a removal or purge has to retain it. An unknown
    // name gives null.
    return static_cast<CCAnimation*>(m_pAnimations->objectForKey(name));
}

// In this format "frames" is a plain list of sprite frame names. Each frame lasts one delay unit,
// "delay" is the length of that unit, and the animation plays once.
void CCAnimationCache::parseVersion1(CCDictionary* animations) {
    CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(animations, element) {
        CCDictionary* animationDict = dynamic_cast<CCDictionary*>(element->getObject());
        // A value that is not a dictionary is passed over, so one odd entry does not stop the
        // others from loading.
        if (!animationDict) continue;
        const char* name = element->getStrKey();
        CCArray* frameNames = dynamic_cast<CCArray*>(animationDict->objectForKey("frames"));
        float delay = CCPlistReader::numberOf(animationDict, "delay");
        if (!frameNames) {
            CCLog(
                "CCAnimationCache: Animation '%s' found in dictionary without any frames - cannot add to "
                "animation cache.",
                name);
            continue;
        }

        CCArray* frames = CCArray::createWithCapacity(frameNames->count());
        CCObject* object;
        CCARRAY_FOREACH(frameNames, object) {
            CCString* frameName = dynamic_cast<CCString*>(object);
            // An entry that is not a string takes the same path as an unknown name: it is logged,
            // with an empty name, and left out.
            CCSpriteFrame* spriteFrame =
                frameName ? frameCache->spriteFrameByName(frameName->getCString()) : nullptr;
            if (!spriteFrame) {
                CCLog(
                    "CCAnimationCache: Animation '%s' refers to frame '%s' which is not currently in the "
                    "CCSpriteFrameCache. This frame will not be added to the animation.",
                    name, frameName ? frameName->getCString() : "");
                continue;
            }
            CCAnimationFrame* animFrame = new CCAnimationFrame();
            animFrame->initWithSpriteFrame(spriteFrame, 1.0f, nullptr);
            frames->addObject(animFrame);
            // The array retained the frame in addObject(), so the reference from new is given up
            // here and the array is left as its owner.
            animFrame->release();
        }

        // This also catches a "frames" list that was empty from the start; no animation without
        // frames is stored from this format.
        if (frames->count() == 0) {
            CCLog(
                "CCAnimationCache: None of the frames for animation '%s' were found in the "
                "CCSpriteFrameCache. "
                "Animation is not being added to the Animation Cache.",
                name);
            continue;
        }
        // A partial result is still usable: with 8 names listed and 6 found, the warning is logged
        // and an animation of 6 frames is added.
        if (frames->count() != frameNames->count()) {
            CCLog(
                "CCAnimationCache: An animation in your dictionary refers to a frame which is not in the "
                "CCSpriteFrameCache. Some or all of the frames for the animation '%s' may be missing.",
                name);
        }
        addAnimation(CCAnimation::create(frames, delay, 1), name);
    }
}

// In this format each frame is a dictionary with its own delay and optional notification data, and
// the animation carries a loop count and a restore flag as well.
void CCAnimationCache::parseVersion2(CCDictionary* animations) {
    using namespace ccanimationcache_detail;
    CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(animations, element) {
        CCDictionary* animationDict = dynamic_cast<CCDictionary*>(element->getObject());
        if (!animationDict) continue;
        const char* name = element->getStrKey();
        CCArray* frameArray = dynamic_cast<CCArray*>(animationDict->objectForKey("frames"));
        if (!frameArray) {
            CCLog(
                "CCAnimationCache: Animation '%s' found in dictionary without any frames - cannot add to "
                "animation cache.",
                name);
            continue;
        }
        // Missing loops mean once; a count that is no count as well.
        unsigned int loops = static_cast<unsigned int>(CCPlistReader::integerOf(animationDict, "loops", 0, 0x7FFFFFFF, 1));
        CCString* restore = dynamic_cast<CCString*>(animationDict->objectForKey("restoreOriginalFrame"));
        // A missing key, or a value that is not a string, leaves the flag false.
        bool restoreOriginalFrame = restore && restore->boolValue();

        CCArray* frames = CCArray::createWithCapacity(frameArray->count());
        CCObject* object;
        CCARRAY_FOREACH(frameArray, object) {
            CCDictionary* entry = dynamic_cast<CCDictionary*>(object);
            if (!entry) continue;
            const char* spriteFrameName = CCPlistReader::textOf(entry, "spriteframe");
            CCSpriteFrame* spriteFrame = frameCache->spriteFrameByName(spriteFrameName);
            if (!spriteFrame) {
                CCLog(
                    "CCAnimationCache: Animation '%s' refers to frame '%s' which is not currently in the "
                    "CCSpriteFrameCache. This frame will not be added to the animation.",
                    name, spriteFrameName);
                continue;
            }
            // The frame's length is counted in units of the animation's delayPerUnit: 2 units at
            // 0.1 seconds keep the frame up for 0.2 seconds.
            float delayUnits = CCPlistReader::numberOf(entry, "delayUnits");
            // Optional: without a "notification" dictionary this is null, the value
            // parseVersion1() passes for its frames.
            CCDictionary* userInfo = dynamic_cast<CCDictionary*>(entry->objectForKey("notification"));
            CCAnimationFrame* animFrame = new CCAnimationFrame();
            animFrame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
            frames->addObject(animFrame);
            animFrame->release();
        }

        float delayPerUnit = CCPlistReader::numberOf(animationDict, "delayPerUnit");
        CCAnimation* animation = new CCAnimation();
        animation->initWithAnimationFrames(frames, delayPerUnit, loops);
        animation->setRestoreOriginalFrame(restoreOriginalFrame);
        addAnimation(animation, name);
        // addAnimation() retained the animation, so only the reference from new is dropped here.
        animation->release();
    }
}

void CCAnimationCache::addAnimationsWithDictionary(CCDictionary* dictionary) {
    using namespace ccanimationcache_detail;
    if (!dictionary) return;
    CCDictionary* animations = dynamic_cast<CCDictionary*>(dictionary->objectForKey("animations"));
    if (!animations) {
        CCLog("CCAnimationCache: No animations were found in provided dictionary.");
        return;
    }

    long version = 1;
    CCDictionary* properties = dynamic_cast<CCDictionary*>(dictionary->objectForKey("properties"));
    if (properties) {
        // Without a "properties" dictionary the version stays 1, and 1 is also the fallback handed
        // over here for a missing "format".
        version = CCPlistReader::integerOf(properties, "format", -1000, 1000, 1);
        CCArray* spritesheets = dynamic_cast<CCArray*>(properties->objectForKey("spritesheets"));
        if (spritesheets) {
            CCObject* object;
            CCARRAY_FOREACH(spritesheets, object) {
                CCString* sheet = dynamic_cast<CCString*>(object);
                // The sheets have to be loaded before the switch below, because the parsers look
                // up their frames at once and leave out those they cannot find.
                if (sheet)
                    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(
                        sheet->getCString());
            }
        }
    }

    switch (version) {
        case 1:
            parseVersion1(animations);
            break;
        case 2:
            parseVersion2(animations);
            break;
        default:
            // Any other number, 3 for instance, adds no animations, but the sheets listed in the
            // properties have been loaded by then.
            CCLog("CCAnimationCache: Invalid animation format %ld", version);
            break;
    }
}

void CCAnimationCache::addAnimationsWithFile(const char* plist) {
    if (!plist) return;
    CCDictionary* dict = CCPlistReader::dictionaryWithContentsOfFile(plist);
    if (!dict) {
        CCLog("CCAnimationCache: Couldn't read the animations file %s", plist);
        return;
    }
    addAnimationsWithDictionary(dict);
}

}  // namespace cocos2d
