// Reads arbitrary bytes as a property list and, when it is a dictionary,
// as a sprite sheet of every frame format: sprite frames and sprites are made
// from whatever geometry the text holds. Nothing may fault or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDictionary.h"
#include "cocos2d/CCPlistReader.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCSpriteFrame.h"
#include "cocos2d/CCSpriteFrameCache.h"
#include "cocos2d/CCString.h"
#include "cocos2d/CCTexture2D.h"

namespace plist_parse_fuzz {

void dropLog(const char*) {}

// Opens the dictionary reader of the cache to the fuzzer.
class SheetReader : public cocos2d::CCSpriteFrameCache {
public:
    SheetReader() { init(); }
    using cocos2d::CCSpriteFrameCache::addSpriteFramesWithDictionary;
    cocos2d::CCDictionary* frames() { return m_pSpriteFrames; }
};

cocos2d::CCTexture2D* sheetTexture() {
    static cocos2d::CCTexture2D* texture = [] {
        static const unsigned char pixels[4 * 4 * 4] = {0};
        cocos2d::CCTexture2D* t = new cocos2d::CCTexture2D();
        t->initWithData(pixels, cocos2d::kCCTexture2DPixelFormat_RGBA8888, 4, 4, cocos2d::CCSize(4, 4));
        return t;
    }();
    return texture;
}

void checkFormats(cocos2d::CCDictionary* dict) {
    // Every format over the same frames: the sheet's own, then 0 to 3.
    SheetReader* reader = new SheetReader();
    cocos2d::CCDictionary* metadata = cocos2d::CCDictionary::create();
    for (int format = -1; format <= 3; ++format) {
        if (format >= 0) {
            metadata->setObject(cocos2d::CCString::createWithFormat("%d", format), "format");
            dict->setObject(metadata, "metadata");
        }
        reader->addSpriteFramesWithDictionary(dict, sheetTexture());
        int made = 0;
        cocos2d::CCDictElement* element = nullptr;
        CCDICT_FOREACH(reader->frames(), element) {
            if (made++ == 8) break;
            cocos2d::CCSpriteFrame* frame = static_cast<cocos2d::CCSpriteFrame*>(element->getObject());
            cocos2d::CCSprite* sprite = cocos2d::CCSprite::createWithSpriteFrame(frame);
            if (!sprite) {
                std::fprintf(stderr, "a sprite frame gave no sprite\n");
                std::abort();
            }
            sprite->setFlipX(true);
            sprite->setFlipY(true);
            volatile float sink = sprite->getQuad().tl.texCoords.u + sprite->getQuad().br.vertices.x;
            (void)sink;
        }
        reader->removeSpriteFrames();
    }
    reader->release();
}

}  // namespace plist_parse_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    cocos2d::CCSetLogHandler(plist_parse_fuzz::dropLog);

    cocos2d::CCObject* root =
        cocos2d::CCPlistReader::objectWithData(reinterpret_cast<const char*>(data), size);
    cocos2d::CCDictionary* dict = dynamic_cast<cocos2d::CCDictionary*>(root);
    if (dict) plist_parse_fuzz::checkFormats(dict);

    cocos2d::CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
