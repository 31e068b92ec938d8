// Reads arbitrary bytes as a BMFont text description and looks up every
// character and kerning pair it may name. Nothing may fault or leak.
#include <cstddef>
#include <cstdint>

#include "cocos2d/CCLabelBMFont.h"

namespace bmfont_parse_fuzz {

void probe(cocos2d::CCBMFontConfiguration* config) {
    std::set<unsigned int>* chars = config->getCharacterSet();
    unsigned int prev = 0;
    for (unsigned int c : *chars) {
        const cocos2d::ccBMFontDef* def = config->fontDefForChar(c);
        if (!def || def->charID != c) __builtin_trap();
        (void)config->kerningAmount(prev, c);
        prev = c;
    }
    (void)config->getAtlasName();
}

}  // namespace bmfont_parse_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cocos2d::CCBMFontConfiguration* config = new cocos2d::CCBMFontConfiguration();
    config->initWithData(reinterpret_cast<const char*>(data), size, "fonts/fuzz.fnt");
    bmfont_parse_fuzz::probe(config);
    config->release();
    return 0;
}
