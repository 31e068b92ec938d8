// Reads arbitrary bytes as a property list and, when it is a dictionary, as a
// particle system (embedded texture data included), then runs it for a few
// steps. Nothing may fault, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDictionary.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCParticleSystemQuad.h"
#include "cocos2d/CCPlistReader.h"
#include "cocos2d/CCTextureCache.h"

namespace particle_plist_fuzz {

void dropLog(const char*) {}

}  // namespace particle_plist_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    cocos2d::CCSetLogHandler(particle_plist_fuzz::dropLog);
    // External texture names resolve inside an empty folder.
    static const bool rooted = [] {
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot("/nonexistent-particle-fuzz");
        return true;
    }();
    (void)rooted;
    std::srand(1);

    cocos2d::CCDictionary* dict =
        cocos2d::CCPlistReader::dictionaryWithData(reinterpret_cast<const char*>(data), size);
    if (dict) {
        cocos2d::CCParticleSystemQuad* system = new cocos2d::CCParticleSystemQuad();
        if (system->initWithDictionary(dict, "")) {
            for (int i = 0; i < 8; ++i) system->update(0.1f);
            system->update(5.f);
            system->stopSystem();
            system->update(1e6f);
        }
        // The system joined the scheduler when it was made; no parent's
        // removal cleans it up, so it would stay there with every input.
        system->cleanup();
        system->release();
        cocos2d::CCTextureCache::sharedTextureCache()->removeAllTextures();
    }
    cocos2d::CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
