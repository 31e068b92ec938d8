// Feeds arbitrary bytes to the image decoders (PNG and JPEG are told apart by
// their signatures) and to the raw-data path with sizes taken from the input.
// Whatever is accepted must hold exactly width x height RGBA pixels.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCImage.h"

namespace image_decode_fuzz {

void checkPixels(cocos2d::CCImage& image) {
    const size_t bytes = static_cast<size_t>(image.getWidth()) * image.getHeight() * 4;
    if (!image.getData() || bytes == 0) {
        std::fprintf(stderr, "an accepted image has no pixels\n");
        std::abort();
    }
    // Reading every byte lets AddressSanitizer check the buffer's size.
    volatile unsigned sum = 0;
    const unsigned char* p = image.getData();
    for (size_t i = 0; i < bytes; ++i) sum = sum + p[i];
}

}  // namespace image_decode_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;

    cocos2d::CCImage decoded;
    if (decoded.initWithImageData(const_cast<uint8_t*>(data), static_cast<int>(size))) {
        image_decode_fuzz::checkPixels(decoded);
    }

    if (size >= 2) {
        cocos2d::CCByteArray* raw = cocos2d::CCByteArray::create(data + 2, static_cast<uint32_t>(size - 2));
        cocos2d::CCImage image;
        if (raw &&
            image.initWithImageData(raw, cocos2d::CCImage::kFmtRawData, data[0] % 16, data[1] % 16, 8)) {
            image_decode_fuzz::checkPixels(image);
        }
        if (raw) raw->release();
    }
    return 0;
}
