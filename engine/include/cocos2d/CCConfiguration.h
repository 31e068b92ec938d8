#pragma once
// What the GL driver offers. Nothing in the game reads it yet; it is one of
// the engine singletons the director purges at exit.

#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCConfiguration : public CCObject {
public:
    // The one configuration, made on first use.
    static CCConfiguration* sharedConfiguration();
    // Releases it; the next sharedConfiguration() makes a new one.
    static void purgeConfiguration();
    // Whether one exists now (tests use it to see the purge).
    static bool hasSharedConfiguration();

private:
    CCConfiguration() {}
};

}  // namespace cocos2d
