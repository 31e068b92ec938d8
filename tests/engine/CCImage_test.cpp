/*
 * Runs CCImage through decoding PNG and JPEG bytes, adopting or copying raw pixels, loading files
 * from a temporary bundle and saving them again. Broken inputs are made by cutting or patching
 * valid encoded images, and results are copied into byte vectors so they can be compared with
 * plain lists. Decoded pixels are expected as four bytes each, with colour multiplied by alpha
 * where the source carries transparency. The byte-array tests also fix who owns the buffer after a
 * call, which differs between encoded and raw data.
 */
#include "cocos2d/CCImage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCFileUtils.h"

using namespace cocos2d;
using namespace image_test_support;

namespace ccimage_test {

// Copies width * height * 4 bytes, so it relies on the image holding four channels. The cast comes
// first so that the whole product is computed in size_t. An image without data gives an empty
// vector, not a read through null.
Bytes pixelsOf(CCImage& image) {
    const unsigned char* p = image.getData();
    return p ? Bytes(p, p + static_cast<size_t>(image.getWidth()) * image.getHeight() * 4) : Bytes();
}

// The size check must come first, as it keeps expected[i] in range. A failed ASSERT here leaves
// only this helper; the calling test carries on.
void expectNear(const Bytes& actual, const Bytes& expected, int tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) ASSERT_NEAR(actual[i], expected[i], tolerance) << "byte " << i;
}

// Rewrites the IHDR size of a PNG, with a valid CRC so only the size check can refuse it.
Bytes withPngSize(Bytes png, uint32_t width, uint32_t height) {
    // A PNG starts with an 8-byte signature, then the IHDR length and type at 4 bytes each, so the
    // width sits at offset 16 and the height at 20, both big-endian.
    const uint32_t values[2] = {width, height};
    for (int v = 0; v < 2; ++v)
        for (int i = 0; i < 4; ++i)
            png[16 + v * 4 + i] = static_cast<unsigned char>(values[v] >> (24 - 8 * i));
    // The chunk CRC covers the 4 type bytes and 13 data bytes, 17 in all from offset 12, and is
    // stored right behind them at 29. It has to be computed after the new size is written.
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    return png;
}

// Rewrites the frame size in a baseline JPEG's SOF0 segment.
Bytes withJpegSize(Bytes jpeg, uint16_t width, uint16_t height) {
    // Starts after the two-byte SOI marker and stops while i + 8 is still a valid index. From FF
    // C0 come two length bytes and one precision byte, then the height before the width. For
    // example 16000 is written as 3E 80. Data without the marker is returned unchanged.
    for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<unsigned char>(height >> 8);
            jpeg[i + 6] = static_cast<unsigned char>(height);
            jpeg[i + 7] = static_cast<unsigned char>(width >> 8);
            jpeg[i + 8] = static_cast<unsigned char>(width);
            break;
        }
    }
    return jpeg;
}

// A length beyond the end is clamped, so the result is then the whole input.
Bytes prefix(const Bytes& b, size_t n) {
    return Bytes(b.begin(), b.begin() + static_cast<long>(std::min(n, b.size())));
}

// Empty input is passed explicitly as null with length 0, because data() of an empty vector may or
// may not be null. The const_cast only satisfies the non-const parameter.
bool decodeBytes(CCImage& image, const Bytes& bytes) {
    if (bytes.empty()) return image.initWithImageData(nullptr, 0);
    return image.initWithImageData(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// One PNG to encode and what must come out. The expected bytes are those after any multiplication
// by alpha, and the flag is what isPremultipliedAlpha() has to report.
struct PngCase {
    const char* name;
    PngDescription desc;
    Bytes expectedRgba;
    bool premultiplied;
};

// Rows that don't set a height or width rely on the defaults of PngDescription. Their expected
// bytes describe a single row, and in the 16-bit case a single pixel.
std::vector<PngCase> pngCases() {
    std::vector<PngCase> cases;
    {
        // Green 255 at alpha 128 becomes 255 * 128 / 255 = 128, and the 9, 9, 9 pixel turns to
        // zeros because its alpha is 0.
        PngCase c{"rgba premultiplied", {}, {255, 0, 0, 255, 0, 128, 0, 128, 0, 0, 0, 0}, true};
        c.desc.width = 3;
        c.desc.samples = {255, 0, 0, 255, 0, 255, 0, 128, 9, 9, 9, 0};
        cases.push_back(c);
    }
    {
        PngCase c{"rgb gets opaque alpha", {}, {10, 20, 30, 255, 40, 50, 60, 255}, false};
        c.desc.width = 2;
        c.desc.colorType = PNG_COLOR_TYPE_RGB;
        c.desc.samples = {10, 20, 30, 40, 50, 60};
        cases.push_back(c);
    }
    {
        // The samples are palette indices. Index 1 has alpha 0, so its colour 1, 2, 3 must vanish
        // in the premultiplied result.
        PngCase c{"palette with transparency", {}, {200, 100, 50, 255, 0, 0, 0, 0, 200, 100, 50, 255}, true};
        c.desc.width = 3;
        c.desc.colorType = PNG_COLOR_TYPE_PALETTE;
        c.desc.palette = {{200, 100, 50}, {1, 2, 3}};
        c.desc.paletteAlpha = {255, 0};
        c.desc.samples = {0, 1, 0};
        cases.push_back(c);
    }
    {
        // The leftmost pixel is the highest bit and the low four bits of the byte are padding at
        // width 4. A set bit has to be scaled to 255, not kept as 1.
        PngCase c{"one-bit grey", {}, {}, false};
        c.desc.width = 4;
        c.desc.colorType = PNG_COLOR_TYPE_GRAY;
        c.desc.bitDepth = 1;
        c.desc.samples = {0xA0};  // 1 0 1 0
        c.expectedRgba = {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255};
        cases.push_back(c);
    }
    {
        // Each 16-bit sample shrinks to 8 bits: grey becomes 255 and alpha 128, so premultiplied
        // grey is 255 * 128 / 255 = 128.
        PngCase c{"16-bit grey with alpha", {}, {128, 128, 128, 128}, true};
        c.desc.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        c.desc.bitDepth = 16;
        c.desc.samples = {0xFF, 0xFF, 0x00, 0x80};  // grey 0xFFFF, alpha 0x8000 (little-endian)
        cases.push_back(c);
    }
    {
        // The nine pixels have different red values, 0 to 160 in steps of 20, so a pixel put in
        // the wrong place by the interlace passes would show.
        PngCase c{"interlaced rgb", {}, {}, false};
        c.desc.width = 3;
        c.desc.height = 3;
        c.desc.colorType = PNG_COLOR_TYPE_RGB;
        c.desc.interlaced = true;
        for (int i = 0; i < 9; ++i) {
            const unsigned char v = static_cast<unsigned char>(i * 20);
            c.desc.samples.insert(c.desc.samples.end(), {v, static_cast<unsigned char>(v + 1), 7});
            c.expectedRgba.insert(c.expectedRgba.end(), {v, static_cast<unsigned char>(v + 1), 7, 255});
        }
        cases.push_back(c);
    }
    return cases;
}

TEST(CCImageDecode, PngVariantsBecomeRgba8888) {
    for (const PngCase& c : pngCases()) {
        SCOPED_TRACE(c.name);
        const Bytes png = encodePng(c.desc);
        // An empty vector would reach the decoder as the null case, so a failure to encode is
        // caught here and not mistaken for a decoding one.
        ASSERT_FALSE(png.empty());
        CCImage image;
        ASSERT_TRUE(decodeBytes(image, png));
        EXPECT_EQ(image.getWidth(), c.desc.width);
        EXPECT_EQ(image.getHeight(), c.desc.height);
        EXPECT_EQ(image.getBitsPerComponent(), 8);
        // Holds for RGB and grey sources too, since the output always has a fourth channel.
        EXPECT_TRUE(image.hasAlpha());
        EXPECT_EQ(image.isPremultipliedAlpha(), c.premultiplied);
        // The length is counted in pixels, not bytes: a 3 x 1 image reports 3 while its buffer
        // holds 12 bytes.
        EXPECT_EQ(image.getDataLen(), c.desc.width * c.desc.height);
        EXPECT_EQ(pixelsOf(image), c.expectedRgba);
    }
}

TEST(CCImageDecode, JpegDecodesToOpaqueRgba) {
    const Bytes jpeg = solidJpeg(16, 8, 200, 100, 50);
    CCImage image;
    ASSERT_TRUE(decodeBytes(image, jpeg));
    EXPECT_EQ(image.getWidth(), 16);
    EXPECT_EQ(image.getHeight(), 8);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_FALSE(image.isPremultipliedAlpha());
    Bytes expected;
    for (int i = 0; i < 16 * 8; ++i) expected.insert(expected.end(), {200, 100, 50, 255});
    // JPEG is lossy, so each channel may be off by up to 3.
    expectNear(pixelsOf(image), expected, 3);
}

TEST(CCImageDecode, ProgressiveAndGreyJpegs) {
    Bytes rgb, grey;
    // The comma joins both calls into one loop body, so the grey image gets one byte for every
    // three of the colour one.
    for (int i = 0; i < 16 * 16; ++i) rgb.insert(rgb.end(), {30, 90, 150}), grey.push_back(77);
    CCImage progressive;
    ASSERT_TRUE(decodeBytes(progressive, encodeJpeg(16, 16, rgb, 95, true)));
    EXPECT_NEAR(pixelsOf(progressive)[1], 90, 3);
    CCImage mono;
    ASSERT_TRUE(decodeBytes(mono, encodeJpeg(16, 16, grey, 95, false, 1)));
    const Bytes px = pixelsOf(mono);
    EXPECT_NEAR(px[0], 77, 2);
    // A single grey channel must be spread evenly, so red and blue are exactly equal even though
    // the value itself may drift.
    EXPECT_EQ(px[0], px[2]);
    EXPECT_EQ(px[3], 255);
}

// JPEG bytes are labelled as PNG here, and decoding must still succeed.
TEST(CCImageDecode, FormatIsReadFromTheBytesNotTheArgument) {
    CCImage image;
    const Bytes jpeg = solidJpeg(8, 8, 0, 0, 255);
    EXPECT_TRUE(image.initWithImageData(const_cast<unsigned char*>(jpeg.data()),
                                        static_cast<int>(jpeg.size()), CCImage::kFmtPng));
    EXPECT_EQ(image.getWidth(), 8);
}

TEST(CCImageDecode, BrokenAndOversizedDataIsRefused) {
    const Bytes png = solidPng(8, 8, 1, 2, 3);
    const Bytes jpeg = solidJpeg(32, 32, 10, 20, 30);
    Bytes flippedIdat = png;
    // The last 12 bytes are the IEND chunk and the 4 before them the CRC of the preceding chunk.
    // Offset size - 20 therefore falls in that chunk's data, which no longer matches its CRC.
    flippedIdat[flippedIdat.size() - 20] ^= 0x5A;
    // The leading bytes look like a JPEG start, so the noise gets as far as the JPEG decoder. The
    // noise follows a formula and is the same on each run.
    Bytes jpegGarbage = {0xFF, 0xD8, 0xFF, 0xE0};
    for (int i = 0; i < 200; ++i) jpegGarbage.push_back(static_cast<unsigned char>(i * 37));

    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The 16000 x 16000 rows claim 256 million pixels, about 1 GB at four bytes each, backed by a
    // tiny file. They must be refused like the rest.
    const Case cases[] = {
        {"empty", {}},
        {"not an image", {'h', 'e', 'l', 'l', 'o'}},
        {"png signature only", prefix(png, 8)},
        {"truncated png", prefix(png, png.size() / 2)},
        {"png with a damaged chunk", flippedIdat},
        {"png wider than any side allowed", withPngSize(png, 20000, 8)},
        {"png claiming more pixels than its data holds", withPngSize(png, 16000, 16000)},
        {"truncated jpeg", prefix(jpeg, jpeg.size() * 2 / 3)},
        {"jpeg header then noise", jpegGarbage},
        {"jpeg wider than any side allowed", withJpegSize(jpeg, 20000, 20000)},
        {"jpeg claiming more pixels than its data holds", withJpegSize(jpeg, 16000, 16000)},
        {"tiff", {'I', 'I', 42, 0, 8, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCImage image;
        EXPECT_FALSE(decodeBytes(image, c.bytes));
        EXPECT_EQ(image.getData(), nullptr);
        EXPECT_EQ(image.getWidth(), 0);
    }
}

// Unlike the fresh images above, this one already holds pixels, and a refused decode must not
// clear or replace them.
TEST(CCImageDecode, FailedDecodeKeepsEarlierPixels) {
    CCImage image;
    ASSERT_TRUE(decodeBytes(image, solidPng(2, 2, 5, 6, 7)));
    EXPECT_FALSE(decodeBytes(image, {'x', 'y', 'z'}));
    EXPECT_EQ(image.getWidth(), 2);
    EXPECT_EQ(pixelsOf(image)[0], 5);
}

// ---- byte arrays ----

TEST(CCImageByteArray, EncodedDataIsReleasedAndTheCallersPointerCleared) {
    const Bytes png = solidPng(3, 2, 9, 8, 7);
    CCByteArray* data = CCByteArray::create(png.data(), static_cast<uint32_t>(png.size()));
    CCImage image;
    // Width and height are passed as 0 because an encoded image brings its own size. The pointer
    // is taken by reference, which is how it can be null afterwards.
    EXPECT_TRUE(image.initWithImageData(data, CCImage::kFmtPng, 0, 0, 8));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(image.getWidth(), 3);

    // Failure hands the array back too: nothing leaks, nothing is left to release.
    CCByteArray* junk = CCByteArray::create("junk", 4);
    CCImage other;
    EXPECT_FALSE(other.initWithImageData(junk, CCImage::kFmtJpg, 0, 0, 8));
    EXPECT_EQ(junk, nullptr);

    CCByteArray* none = nullptr;
    EXPECT_FALSE(other.initWithImageData(none, CCImage::kFmtPng, 0, 0, 8));
}

TEST(CCImageByteArray, RawDataIsTakenOverWithoutACopy) {
    CCByteArray* data = CCByteArray::create(2 * 2 * 4);
    ASSERT_NE(data, nullptr);
    for (uint32_t i = 0; i < data->getLength(); ++i) data->getData()[i] = static_cast<unsigned char>(i);
    // Remembered before the call, since the array gives up its buffer and can't be asked for it
    // later.
    unsigned char* buffer = data->getData();

    CCImage image;
    ASSERT_TRUE(image.initWithImageData(data, CCImage::kFmtRawData, 2, 2, 8));
    ASSERT_NE(data, nullptr);  // raw data leaves the array with the caller
    EXPECT_EQ(image.getData(), buffer);
    // The array must be emptied once the image owns the buffer; otherwise both would free the same
    // memory.
    EXPECT_EQ(data->getLength(), 0u);
    EXPECT_EQ(data->getData(), nullptr);
    EXPECT_EQ(image.getWidth(), 2);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_EQ(image.getData()[15], 15);
    data->release();
}

TEST(CCImageByteArray, RawDataWithBadSizesIsRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        uint32_t length;
        int width;
        int height;
        int bits;
    };
    // A 2 x 2 image at four bytes per pixel needs 16 bytes, so the row with 15 is just one short.
    const Case cases[] = {
        {"zero width", 16, 0, 2, 8},
        {"zero height", 16, 2, 0, 8},
        {"negative width", 16, -2, 2, 8},
        {"fewer bytes than pixels", 15, 2, 2, 8},
        {"side beyond the limit", 16, 20000, 1, 8},
        {"no bits per component", 16, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCByteArray* data = CCByteArray::create(c.length);
        CCImage image;
        EXPECT_FALSE(image._initWithRawData(data, c.width, c.height, c.bits));
        // After a refusal the array still owns its buffer, and the caller's release() remains the
        // one that frees it.
        EXPECT_EQ(data->getLength(), c.length);
        EXPECT_NE(data->getData(), nullptr);
        data->release();
    }
    CCImage image;
    EXPECT_FALSE(image._initWithRawData(nullptr, 2, 2, 8));
}

TEST(CCImageByteArray, PlainRawDataIsCopied) {
    unsigned char raw[4 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    CCImage image;
    ASSERT_TRUE(image.initWithImageData(raw, sizeof raw, CCImage::kFmtRawData, 3, 1, 8));
    EXPECT_NE(image.getData(), raw);
    EXPECT_EQ(pixelsOf(image), Bytes(raw, raw + sizeof raw));
    // 3 x 1 pixels need 12 bytes, so a claimed length of 8 is refused.
    EXPECT_FALSE(image.initWithImageData(raw, 8, CCImage::kFmtRawData, 3, 1, 8));
}

// ---- files ----

class CCImageFileTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so files written by one test aren't seen
    // through another's bundle.
    TempBundle bundle;
};

TEST_F(CCImageFileTest, PackedTwinIsReadFirst) {
    // The twin of each name ends in an underscore. Different colours show which file was read, and
    // photo.jp_ holds PNG data to show that a .jpg request is decoded by content.
    bundle.write("ui/both.png", solidPng(1, 1, 255, 0, 0));
    bundle.write("ui/both.pn_", solidPng(1, 1, 0, 0, 255));
    bundle.write("ui/plain.png", solidPng(1, 1, 255, 0, 0));
    bundle.write("ui/photo.jp_", solidPng(1, 1, 0, 255, 0));
    bundle.write("ui/empty.png", {});

    struct Case {
        const char* path;
        bool ok;
        unsigned char red, green, blue;
    };
    const Case cases[] = {
        {"ui/both.png", true, 0, 0, 255},
        {"ui/plain.png", true, 255, 0, 0},
        {"ui/photo.jpg", true, 0, 255, 0},
        {"ui/missing.png", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"ui/empty.png", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CCImage image;
        ASSERT_EQ(image.initWithImageFileThreadSafe(c.path), c.ok);
        if (!c.ok) continue;
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_EQ(pixelsOf(image), (Bytes{c.red, c.green, c.blue, 255}));
    }
    CCImage image;
    EXPECT_FALSE(image.initWithImageFileThreadSafe(nullptr));
    EXPECT_TRUE(image.initWithImageFile("ui/both.png"));
    EXPECT_EQ(pixelsOf(image)[2], 255);
}

TEST_F(CCImageFileTest, SavedPngReadsBackTheSamePixels) {
    // The half-transparent green 200 at alpha 100 is stored as about 78 after multiplying.
    // Dividing it out for the file and multiplying again on reading can lose a step, hence the
    // tolerance of 1 below.
    const Bytes rgba = {255, 0, 0, 255, 0, 200, 0, 100, 10, 20, 30, 0, 90, 90, 90, 255};
    bundle.write("in.png", encodeRgbaPng(2, 2, rgba));
    CCImage image;
    ASSERT_TRUE(image.initWithImageFile("in.png"));
    ASSERT_TRUE(image.isPremultipliedAlpha());

    const std::string withAlpha = bundle.path("with_alpha.png");
    ASSERT_TRUE(image.saveToFile(withAlpha.c_str(), false));
    CCImage reread;
    ASSERT_TRUE(reread.initWithImageFile(withAlpha.c_str()));
    // Straight alpha in the file, so reading it back gives the same premultiplied pixels.
    expectNear(pixelsOf(reread), pixelsOf(image), 1);

    const std::string rgbOnly = bundle.path("rgb.png");
    // Without the second argument the alpha channel is dropped, so the file reads back fully
    // opaque and not premultiplied.
    ASSERT_TRUE(image.saveToFile(rgbOnly.c_str()));
    CCImage opaque;
    ASSERT_TRUE(opaque.initWithImageFile(rgbOnly.c_str()));
    EXPECT_FALSE(opaque.isPremultipliedAlpha());
    const Bytes px = pixelsOf(opaque);
    for (size_t i = 3; i < px.size(); i += 4) EXPECT_EQ(px[i], 255);
    EXPECT_EQ(px[0], 255);
}

TEST_F(CCImageFileTest, SavedJpegReadsBackClose) {
    bundle.write("in.png", solidPng(8, 8, 40, 160, 220));
    CCImage image;
    ASSERT_TRUE(image.initWithImageFile("in.png"));
    // The upper-case extension checks that the file type is chosen without regard to case.
    const std::string out = bundle.path("out.JPG");
    ASSERT_TRUE(image.saveToFile(out.c_str()));
    CCImage reread;
    ASSERT_TRUE(reread.initWithImageFile(out.c_str()));
    expectNear(pixelsOf(reread), pixelsOf(image), 4);
}

TEST_F(CCImageFileTest, SavingNeedsPixelsAKnownTypeAndAFolder) {
    // This image never got any pixels, so saving fails even though the name and folder are fine.
    CCImage empty;
    EXPECT_FALSE(empty.saveToFile(bundle.path("a.png").c_str()));
    bundle.write("in.png", solidPng(1, 1, 1, 1, 1));
    CCImage image;
    ASSERT_TRUE(image.initWithImageFile("in.png"));
    EXPECT_FALSE(image.saveToFile(bundle.path("a.bmp").c_str()));
    // Missing folders aren't created on the way; the save just fails.
    EXPECT_FALSE(image.saveToFile(bundle.path("no/such/folder/a.png").c_str()));
    EXPECT_FALSE(image.saveToFile(nullptr));
}

}  // namespace ccimage_test
