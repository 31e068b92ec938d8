// Text measuring, wrapping and drawing through FreeType, without GL: a tiny
// generated TrueType font of square glyphs gives exact pixels, and the CJK
// font is the default font every other one falls back to.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFreeType2.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCTexture2D.h"

using namespace cocos2d;
using namespace image_test_support;

namespace cctext_test {

const char* const kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// ---- a TrueType font of filled rectangles ----

struct SquareGlyph {
    uint16_t code;
    int16_t advance;  // font units (1000 per em)
    int16_t xMin, yMin, xMax, yMax;
};

// At 20 pixels: 'A' advances 20 and inks x 2..17, y 0..15 above the baseline;
// 'W' advances 60 and inks 0..59.
const SquareGlyph kSquareGlyphs[] = {
    {'A', 1000, 100, 0, 900, 800},
    {'W', 3000, 0, 0, 3000, 800},
};

class BigEndian {
public:
    void u8(unsigned v) { bytes.push_back(static_cast<unsigned char>(v)); }
    void u16(unsigned v) {
        u8(v >> 8);
        u8(v & 0xFF);
    }
    void s16(int v) { u16(static_cast<unsigned>(v) & 0xFFFF); }
    void u32(uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    Bytes bytes;
};

Bytes buildSquareFont() {
    const unsigned glyphCount = 1 + sizeof kSquareGlyphs / sizeof kSquareGlyphs[0];
    struct Table {
        const char* tag;
        Bytes data;
    };
    std::vector<Table> tables;

    BigEndian glyf, loca;
    loca.u16(0);  // .notdef: empty
    loca.u16(0);
    for (const SquareGlyph& g : kSquareGlyphs) {
        glyf.s16(1);
        glyf.s16(g.xMin), glyf.s16(g.yMin), glyf.s16(g.xMax), glyf.s16(g.yMax);
        glyf.u16(3);                                // last point of the one contour
        glyf.u16(0);                                // no instructions
        for (int i = 0; i < 4; ++i) glyf.u8(0x01);  // on curve, 16-bit deltas
        const int xs[4] = {g.xMin, g.xMin, g.xMax, g.xMax};
        const int ys[4] = {g.yMin, g.yMax, g.yMax, g.yMin};
        int last = 0;
        for (int x : xs) glyf.s16(x - last), last = x;
        last = 0;
        for (int y : ys) glyf.s16(y - last), last = y;
        loca.u16(static_cast<unsigned>(glyf.bytes.size() / 2));
    }

    BigEndian cmap;
    const unsigned segments = glyphCount;  // one per glyph plus the closing one
    cmap.u16(0), cmap.u16(1), cmap.u16(3), cmap.u16(1), cmap.u32(12);
    cmap.u16(4), cmap.u16(16 + 8 * segments), cmap.u16(0), cmap.u16(segments * 2);
    unsigned searchRange = 2, entrySelector = 0;
    while (searchRange * 2 <= segments * 2) searchRange *= 2, ++entrySelector;
    cmap.u16(searchRange), cmap.u16(entrySelector), cmap.u16(segments * 2 - searchRange);
    for (const SquareGlyph& g : kSquareGlyphs) cmap.u16(g.code);
    cmap.u16(0xFFFF);
    cmap.u16(0);
    for (const SquareGlyph& g : kSquareGlyphs) cmap.u16(g.code);
    cmap.u16(0xFFFF);
    unsigned id = 1;
    for (const SquareGlyph& g : kSquareGlyphs) cmap.u16((id++ - g.code) & 0xFFFF);
    cmap.u16(1);
    for (unsigned i = 0; i < segments; ++i) cmap.u16(0);

    BigEndian head;
    head.u32(0x00010000), head.u32(0x00010000), head.u32(0), head.u32(0x5F0F3CF5);
    head.u16(0x000B), head.u16(1000);
    for (int i = 0; i < 4; ++i) head.u32(0);  // created, modified
    head.s16(0), head.s16(0), head.s16(3000), head.s16(800);
    head.u16(0), head.u16(8), head.s16(2), head.s16(0), head.s16(0);

    BigEndian hhea;
    hhea.u32(0x00010000), hhea.s16(800), hhea.s16(-200), hhea.s16(0), hhea.u16(3000);
    hhea.s16(0), hhea.s16(0), hhea.s16(3000), hhea.s16(1), hhea.s16(0), hhea.s16(0);
    for (int i = 0; i < 4; ++i) hhea.s16(0);
    hhea.s16(0), hhea.u16(glyphCount);

    BigEndian hmtx;
    hmtx.u16(500), hmtx.s16(0);
    for (const SquareGlyph& g : kSquareGlyphs) hmtx.u16(g.advance), hmtx.s16(g.xMin);

    BigEndian maxp;
    maxp.u32(0x00010000), maxp.u16(glyphCount), maxp.u16(4), maxp.u16(1);
    maxp.u16(0), maxp.u16(0), maxp.u16(2);
    for (int i = 0; i < 8; ++i) maxp.u16(0);

    BigEndian name;
    const char* family = "Square";
    name.u16(0), name.u16(1), name.u16(6 + 12);
    name.u16(3), name.u16(1), name.u16(0x409), name.u16(1), name.u16(2 * std::strlen(family)), name.u16(0);
    for (const char* c = family; *c; ++c) name.u16(static_cast<unsigned char>(*c));

    BigEndian post;
    post.u32(0x00030000), post.u32(0), post.s16(-100), post.s16(50);
    for (int i = 0; i < 5; ++i) post.u32(0);

    // Sorted by tag, as the directory must be.
    tables = {{"cmap", cmap.bytes}, {"glyf", glyf.bytes}, {"head", head.bytes},
              {"hhea", hhea.bytes}, {"hmtx", hmtx.bytes}, {"loca", loca.bytes},
              {"maxp", maxp.bytes}, {"name", name.bytes}, {"post", post.bytes}};

    BigEndian font;
    const unsigned n = static_cast<unsigned>(tables.size());
    font.u32(0x00010000), font.u16(n), font.u16(128), font.u16(3), font.u16(n * 16 - 128);
    uint32_t offset = 12 + 16 * n;
    for (Table& t : tables) {
        while (t.data.size() % 4) t.data.push_back(0);
        uint32_t sum = 0;
        for (size_t i = 0; i < t.data.size(); i += 4)
            sum += (uint32_t(t.data[i]) << 24) | (uint32_t(t.data[i + 1]) << 16) |
                   (uint32_t(t.data[i + 2]) << 8) | t.data[i + 3];
        for (int i = 0; i < 4; ++i) font.u8(static_cast<unsigned char>(t.tag[i]));
        font.u32(sum), font.u32(offset), font.u32(static_cast<uint32_t>(t.data.size()));
        offset += static_cast<uint32_t>(t.data.size());
    }
    for (const Table& t : tables) font.bytes.insert(font.bytes.end(), t.data.begin(), t.data.end());
    return font.bytes;
}

// ---- fixture ----

std::vector<std::string> g_logLines;
void captureLog(const char* line) {
    g_logLines.push_back(line);
}

class CCTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kCjkFont);
        bundle.write("font/square.ttf", buildSquareFont());
        g_logLines.clear();
        CCSetLogHandler(captureLog);
    }
    void TearDown() override {
        CCSetLogHandler(nullptr);
        CCImage::purgeFontCached();
    }

    static FT_Face face(const char* name) { return FreeType2::sharedFreeType2()->setFont(name, 20); }
    static std::string family(FT_Face f) { return f && f->family_name ? f->family_name : ""; }

    struct Size {
        int w, h;
        bool operator==(const Size& o) const { return w == o.w && h == o.h; }
    };
    static Size measure(const char* text, int maxWidth, const char* font = "square") {
        Size s{-1, -1};
        CCImage::getTextDrawSize(s.w, s.h, text, maxWidth, font, 20);
        return s;
    }

    static Bytes pixels(CCImage& image) {
        const unsigned char* p = image.getData();
        return Bytes(p, p + static_cast<size_t>(image.getWidth()) * image.getHeight() * 4);
    }
    static const unsigned char* pixel(CCImage& image, int x, int y) {
        return image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    }
    // Bounding box of pixels with alpha > 0: left, top, right, bottom (inclusive).
    static std::vector<int> inkBox(CCImage& image) {
        std::vector<int> box = {image.getWidth(), image.getHeight(), -1, -1};
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (pixel(image, x, y)[3]) {
                    box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
                }
        return box;
    }

    TempBundle bundle;
};

// ---- UTF-8 ----

TEST(CCTextUtf8, StepsOneTwoAndThreeByteSequences) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<unsigned> codes;
        std::vector<int> lengths;
    };
    const Case cases[] = {
        {"ascii", "Az", {'A', 'z'}, {1, 1}},
        {"two bytes", "\xC3\xA9", {0xE9}, {2}},
        {"three bytes", "\xE4\xB8\xAD!", {0x4E2D, '!'}, {3, 1}},
        {"four bytes are not one character", "\xF0\x9F\x98\x80", {0x07D8, 0}, {3, 1}},
        {"cut-short two-byte sequence", "\xC3", {0xC0}, {1}},
        {"cut-short three-byte sequence", "a\xE4\xB8", {'a', 0x4E00}, {1, 2}},
        {"empty", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* p = c.text;
        const char* end = c.text + std::strlen(c.text);
        std::vector<unsigned> codes;
        std::vector<int> lengths;
        while (*p) {
            int len = -1;
            codes.push_back(FontGather::_utf8_next_len(p, len));
            lengths.push_back(len);
            ASSERT_LE(p, end);
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(lengths, c.lengths);
        int len = -1;
        EXPECT_EQ(FontGather::_utf8_next_len(p, len), 0u);
        EXPECT_EQ(len, 0);
        EXPECT_EQ(p, end);
        p = c.text;
        if (*p) {
            EXPECT_EQ(FontGather::_utf8_next(p), c.codes[0]);
        }
    }
}

// ---- measuring ----

TEST_F(CCTextTest, WrapWidths) {
    struct Case {
        const char* text;
        int maxWidth;
        Size expected;
    };
    const Case cases[] = {
        {"A", 0, {20, 20}},
        {"AAAA", 0, {80, 20}},   // no wrapping
        {"AAAA", -5, {80, 20}},  // a negative width doesn't wrap either
        {"AAAA", 40, {40, 40}},  // exactly two per line
        {"AAAA", 59, {40, 40}},
        {"AAAA", 39, {20, 80}},  // one per line
        {"W", 10, {60, 20}},     // wider than the wrap width: a line of its own
        {"AWA", 30, {60, 60}},
        {"A\rA", 0, {40, 20}},   // "\r" is ignored
        {"A\nAA", 0, {40, 40}},  // "\n" always breaks
        {"A\nAA", 100, {40, 40}},
        {"A\n", 0, {20, 20}},
        {"\n\nA", 0, {20, 60}},
        {"A A", 0, {50, 20}},  // a space is half the pixel size
        {"A\xCD\xB8"
         "A",
         0,
         {50, 20}},  // so is a character no font has (U+0378)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.maxWidth);
        EXPECT_EQ(measure(c.text, c.maxWidth), c.expected);
    }
}

TEST_F(CCTextTest, MeasuringRefusesNullEmptyAndUnusableFonts) {
    bundle.write("font/broken.ttf", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    int w = 7, h = 7;
    EXPECT_FALSE(CCImage::getTextDrawSize(w, h, nullptr, 0, "square", 20));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    w = h = 7;
    EXPECT_FALSE(CCImage::getTextDrawSize(w, h, "", 0, "square", 20));
    EXPECT_EQ(w + h, 0);
    EXPECT_FALSE(CCImage::getTextDrawSize(w, h, "A", 0, "broken", 20));
    // Nothing set yet after a purge: a null name has no face to keep.
    CCImage::purgeFontCached();
    EXPECT_FALSE(CCImage::getTextDrawSize(w, h, "A", 0, nullptr, 20));
}

// A byte that decodes to code 0 (a stray continuation byte, the tail of a
// four-byte sequence) is stepped over: measuring and drawing end, they never spin.
TEST_F(CCTextTest, StrayBytesThatDecodeToZeroAreSkipped) {
    // Any lead byte but 110xxxxx starts three bytes, whatever follows: F0 9F 98
    // reads as U+07D8 (DF 98 in two bytes) and leaves 80 a stray byte; a stray
    // 80 before "\nA" takes both as its tail, U+0281 (CA 81).
    const Size u07d8 = measure("\xDF\x98", 0);
    const Size u0281 = measure("\xCA\x81", 0);
    ASSERT_GT(u07d8.w, 0);
    ASSERT_GT(u0281.w, 0);
    struct Case {
        const char* text;
        Size expected;
    };
    const Case cases[] = {
        {"A\x80", {20, 20}},
        {"\x80", {0, 20}},  // a line with nothing on it
        {"A\xF0\x9F\x98\x80", {20 + u07d8.w, std::max(20, u07d8.h)}},
        {"\xC0\x80" "A", {20, 20}},
        {"A\x80\nA", {20 + u0281.w, std::max(20, u0281.h)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(measure(c.text, 0), c.expected);
        // Drawing ends too, on an image of the measured size.
        CCImage image;
        ASSERT_TRUE(image.initWithString(c.text, 0, 0, CCImage::kAlignLeft, "square", 20));
        EXPECT_EQ(image.getWidth(), c.expected.w);
        EXPECT_EQ(image.getHeight(), c.expected.h);
    }
}

TEST_F(CCTextTest, NextTextLineReturnsWhereTheNextLineStarts) {
    int w = -1, h = -1;
    const char* text = "AA\nW";
    EXPECT_EQ(CCImage::nextTextLine(w, h, text, 0, "square", 20), text + 3);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
    const char* wrapped = "AAA";
    EXPECT_EQ(CCImage::nextTextLine(w, h, wrapped, 40, nullptr, 0), wrapped + 2);  // keeps the square font
    EXPECT_EQ(w, 40);
    EXPECT_EQ(CCImage::nextTextLine(w, h, wrapped + 2, 40, nullptr, 0), wrapped + 3);
    EXPECT_EQ(w, 20);

    EXPECT_EQ(CCImage::nextTextLine(w, h, nullptr, 0, "square", 20), nullptr);
    const char* empty = "";
    EXPECT_EQ(CCImage::nextTextLine(w, h, empty, 0, "square", 20), empty);
    EXPECT_EQ(w + h, 0);
    bundle.write("font/broken.ttf", {1, 2, 3});
    EXPECT_EQ(CCImage::nextTextLine(w, h, text, 0, "broken", 20), text);
    EXPECT_EQ(w + h, 0);
}

// The screens measure with long sizes: the same answers as the int forms; a
// wrap width of 0, below 0 or past the int range does not wrap.
TEST_F(CCTextTest, LongFormsMeasureAsTheIntForms) {
    const long kHuge = std::numeric_limits<long>::max();
    struct Case {
        const char* text;
        long maxWidth;
        long w, h;            // whole text
        long lineW, lineH;    // first line
        size_t nextLineAt;
    };
    const Case cases[] = {
        {"AA\nW", 0, 60, 40, 40, 20, 3},
        {"AAA", 40, 40, 40, 40, 20, 2},
        {"AAA", -5, 60, 20, 60, 20, 3},
        {"AAA", kHuge, 60, 20, 60, 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.maxWidth);
        long w = -1, h = -1;
        EXPECT_TRUE(CCImage::getTextDrawSize(w, h, c.text, c.maxWidth, "square", 20));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        w = h = -1;
        EXPECT_EQ(CCImage::nextTextLine(w, h, c.text, c.maxWidth, "square", 20), c.text + c.nextLineAt);
        EXPECT_EQ(w, c.lineW);
        EXPECT_EQ(h, c.lineH);
    }

    long w = 7, h = 7;
    EXPECT_FALSE(CCImage::getTextDrawSize(w, h, "", 0L, "square", 20));
    EXPECT_EQ(w + h, 0);
    w = h = 7;
    EXPECT_EQ(CCImage::nextTextLine(w, h, nullptr, 0L, "square", 20), nullptr);
    EXPECT_EQ(w + h, 0);
}

// ---- fonts ----

TEST_F(CCTextTest, FontLookupAndFallback) {
    bundle.write("extra/MyFont.ttf", buildSquareFont());
    bundle.write("abs/face", buildSquareFont());
    bundle.write("font/broken.ttf", {1, 2, 3, 4});
    FreeType2* ft = FreeType2::sharedFreeType2();

    struct Case {
        std::string name;
        std::string family;  // "" for no face
    };
    const Case cases[] = {
        {"Square", "Square"},                 // font/square.ttf, lower-cased
        {"extra/MyFont.ttf", "Square"},       // a ".ttf" name is read as it stands
        {bundle.path("abs/face"), "Square"},  // so is an absolute path
        {"Missing", "WenQuanYi Micro Hei"},   // unreadable: the default font
        {"broken", ""},                       // not a font: no face
        {"font/default.ttf", "WenQuanYi Micro Hei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FT_Face f = face(c.name.c_str());
        EXPECT_EQ(family(f), c.family);
        EXPECT_EQ(ft->currentFace(), f);
    }
    EXPECT_TRUE(ft->isStarted());
    EXPECT_EQ(face("Missing"), ft->fallbackFace());
    EXPECT_EQ(family(ft->fallbackFace()), "WenQuanYi Micro Hei");

    // A name that lower-cases to a file already opened under that file name shares its face.
    FT_Face byFile = face("font/square.ttf");
    EXPECT_EQ(face("SQUARE"), byFile);
    EXPECT_EQ(face("Square"), face("Square"));  // cached by name
    EXPECT_EQ(ft->fallbackFace()->size->metrics.y_ppem, 20);

    const size_t cached = ft->cachedFontCount();
    EXPECT_GE(cached, 7u);
    CCImage::purgeFontCached();
    EXPECT_EQ(ft->cachedFontCount(), 0u);
    EXPECT_FALSE(ft->isStarted());
    EXPECT_EQ(ft->currentFace(), nullptr);
    // Used again after a purge, the renderer starts over.
    EXPECT_EQ(measure("AA", 0), (Size{40, 20}));
}

// Measures are kept per character for the faces and sizes in use: each
// measure must be what a renderer measuring afresh gives, however the fonts
// and sizes before it went.
TEST_F(CCTextTest, KeptMeasuresFollowTheFaceAndSizeInUse) {
    struct Case {
        const char* font;
        int size;
        const char* text;
    };
    const Case cases[] = {
        {"square", 20, "AA"}, {"square", 30, "AA"}, {"default", 20, "AA"}, {"square", 20, "A\xE4\xB8\xAD"},
        {"default", 30, "A\xE4\xB8\xAD"}, {"square", 20, "A A"}, {"default", 20, "A A"}, {"square", 30, "AA"},
    };
    auto sizeOf = [](const Case& c) {
        Size s{-1, -1};
        CCImage::getTextDrawSize(s.w, s.h, c.text, 0, c.font, c.size);
        return s;
    };
    std::vector<Size> fresh;
    for (const Case& c : cases) {
        CCImage::purgeFontCached();
        fresh.push_back(sizeOf(c));
    }
    EXPECT_EQ(fresh[0], (Size{40, 20}));
    EXPECT_EQ(fresh[1], (Size{60, 30}));
    EXPECT_FALSE(fresh[2] == fresh[0]);  // the default font's A is not the square's
    CCImage::purgeFontCached();
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << ": " << cases[i].font << " at "
                                            << cases[i].size << ", \"" << cases[i].text << '"');
            EXPECT_EQ(sizeOf(cases[i]), fresh[i]);
        }
    }
    EXPECT_GT(FreeType2::sharedFreeType2()->cachedMetricsCount(), 0u);
    CCImage::purgeFontCached();
    EXPECT_EQ(FreeType2::sharedFreeType2()->cachedMetricsCount(), 0u);
}

TEST_F(CCTextTest, CharactersMissingFromAFontComeFromTheDefaultFont) {
    const Size cjk = measure("\xE4\xB8\xAD", 0, "default");
    ASSERT_GT(cjk.w, 0);
    EXPECT_EQ(measure("A\xE4\xB8\xAD", 0, "square"), (Size{20 + cjk.w, std::max(20, cjk.h)}));

    CCImage fromDefault, fromSquare;
    ASSERT_TRUE(fromDefault.initWithString("\xE4\xB8\xAD", 0, 0, CCImage::kAlignTopLeft, "default", 20));
    ASSERT_TRUE(fromSquare.initWithString("\xE4\xB8\xAD", 0, 0, CCImage::kAlignTopLeft, "square", 20));
    ASSERT_EQ(fromSquare.getWidth(), fromDefault.getWidth());
    ASSERT_EQ(fromSquare.getHeight(), fromDefault.getHeight());
    EXPECT_EQ(pixels(fromSquare), pixels(fromDefault));
    EXPECT_GE(inkBox(fromSquare)[2], 0);  // something was drawn
}

// ---- drawing ----

TEST_F(CCTextTest, DrawsWhitePremultipliedGlyphs) {
    CCImage image;
    ASSERT_TRUE(image.initWithString("A", 0, 0, CCImage::kAlignCenter, "square", 20));
    EXPECT_EQ(image.getWidth(), 20);
    EXPECT_EQ(image.getHeight(), 20);
    EXPECT_EQ(image.getBitsPerComponent(), 8);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_TRUE(image.isPremultipliedAlpha());
    EXPECT_EQ(inkBox(image), (std::vector<int>{2, 0, 17, 15}));
    EXPECT_EQ(Bytes(pixel(image, 2, 0), pixel(image, 2, 0) + 4), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(Bytes(pixel(image, 18, 16), pixel(image, 18, 16) + 4), (Bytes{0, 0, 0, 0}));
}

TEST_F(CCTextTest, AlignmentPlacesTheText) {
    struct Case {
        CCImage::ETextAlign align;
        int left, top;  // of the ink of one 'A' in a 60 x 40 image
    };
    const Case cases[] = {
        {CCImage::kAlignTopLeft, 2, 0},       {CCImage::kAlignTop, 22, 0},
        {CCImage::kAlignTopRight, 42, 0},     {CCImage::kAlignLeft, 2, 10},
        {CCImage::kAlignCenter, 22, 10},      {CCImage::kAlignRight, 42, 10},
        {CCImage::kAlignBottomLeft, 2, 20},   {CCImage::kAlignBottom, 22, 20},
        {CCImage::kAlignBottomRight, 42, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "align 0x" << std::hex << c.align);
        CCImage image;
        ASSERT_TRUE(image.initWithString("A", 60, 40, c.align, "square", 20));
        EXPECT_EQ(image.getWidth(), 60);
        EXPECT_EQ(image.getHeight(), 40);
        EXPECT_EQ(inkBox(image), (std::vector<int>{c.left, c.top, c.left + 15, c.top + 15}));
    }
}

TEST_F(CCTextTest, WrappedLinesArePixelSizeApart) {
    CCImage image;
    ASSERT_TRUE(image.initWithString("AAA", 40, 0, CCImage::kAlignTopRight, "square", 20));
    EXPECT_EQ(image.getWidth(), 40);
    EXPECT_EQ(image.getHeight(), 40);
    EXPECT_EQ(pixel(image, 2, 0)[3], 255);  // "AA" fills the first line
    EXPECT_EQ(pixel(image, 22, 0)[3], 255);
    EXPECT_EQ(pixel(image, 2, 20)[3], 0);  // "A" on the right of the second
    EXPECT_EQ(pixel(image, 22, 20)[3], 255);

    // Text taller than the image is cut off, not written outside it.
    CCImage small;
    ASSERT_TRUE(small.initWithString("A\nA\nA", 20, 10, CCImage::kAlignBottom, "square", 20));
    EXPECT_EQ(small.getHeight(), 10);
}

TEST_F(CCTextTest, NullTextAndUnusableFontsFail) {
    bundle.write("font/broken.ttf", {9, 9, 9});
    CCImage image;
    EXPECT_FALSE(image.initWithString(nullptr, 0, 0, CCImage::kAlignCenter, "square", 20));
    g_logLines.clear();
    EXPECT_FALSE(image.initWithString("A", 0, 0, CCImage::kAlignCenter, "broken", 20));
    ASSERT_EQ(g_logLines.size(), 1u);
    EXPECT_EQ(g_logLines[0], "Can't find font 'broken'");
    EXPECT_FALSE(image.initWithString("A", 20000, 1, CCImage::kAlignCenter, "square", 20));
}

// The outlined image of text against its plain image: the alpha blurred
// 1 2 1 / 2 4 2 / 1 2 1 (edges repeated), the ink's colour kept, the tint
// elsewhere.
void ExpectOutlineOf(CCImage& plain, CCImage& outlined) {
    ASSERT_EQ(outlined.getWidth(), plain.getWidth());
    ASSERT_EQ(outlined.getHeight(), plain.getHeight());
    const int w = plain.getWidth(), h = plain.getHeight();
    auto pixel = [](CCImage& image, int x, int y) {
        return image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    };
    const int kernel[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = std::min(std::max(x + dx, 0), w - 1);
                    const int sy = std::min(std::max(y + dy, 0), h - 1);
                    sum += kernel[dy + 1][dx + 1] * pixel(plain, sx, sy)[3];
                }
            const unsigned char* p = pixel(outlined, x, y);
            const unsigned char* q = pixel(plain, x, y);
            ASSERT_EQ(p[3], sum < 2040 ? sum / 8 : 255) << x << "," << y;
            if (q[3]) {
                ASSERT_EQ(Bytes(p, p + 3), Bytes(q, q + 3));
            } else {
                ASSERT_EQ(Bytes(p, p + 3), (Bytes{69, 12, 12}));
            }
        }
    }
}

TEST_F(CCTextTest, OutlineBlursTheAlphaOverATintedBackground) {
    CCImage plain, outlined;
    ASSERT_TRUE(plain.initWithString("A", 24, 20, CCImage::kAlignTopLeft, "square", 20));
    ASSERT_TRUE(outlined.initWithString("A", 24, 20, CCImage::kAlignTopLeft, "square", 20, true));
    EXPECT_FALSE(outlined.isPremultipliedAlpha());
    ExpectOutlineOf(plain, outlined);
    // Spot checks: far from the glyph, its rim, inside it.
    EXPECT_EQ(Bytes(pixel(outlined, 22, 19), pixel(outlined, 22, 19) + 4), (Bytes{69, 12, 12, 0}));
    EXPECT_EQ(pixel(outlined, 18, 5)[3], (255 * 4) / 8);
    EXPECT_EQ(pixel(outlined, 10, 5)[3], 255);
}

TEST_F(CCTextTest, OutlineOfTextAnywhereInItsBox) {
    struct Case {
        const char* text;
        int width, height;
        CCImage::ETextAlign align;
    };
    const Case cases[] = {
        {"A", 60, 40, CCImage::kAlignCenter},       // ink away from every edge
        {"A", 60, 40, CCImage::kAlignBottomRight},  // ink on the far edges
        {"A\nA", 21, 40, CCImage::kAlignLeft},      // one pixel of room on the right
        {"AAA", 40, 0, CCImage::kAlignTopRight},    // two lines, the second short
        {" ", 60, 40, CCImage::kAlignCenter},       // no ink: tint only
        {"", 30, 20, CCImage::kAlignCenter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" " << c.width << "x" << c.height);
        CCImage plain, outlined;
        ASSERT_TRUE(plain.initWithString(c.text, c.width, c.height, c.align, "square", 20));
        ASSERT_TRUE(outlined.initWithString(c.text, c.width, c.height, c.align, "square", 20, true));
        ExpectOutlineOf(plain, outlined);
    }
}

TEST_F(CCTextTest, TextureTextMapsAlignmentAndOutline) {
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithString("A", "square", 20, CCSize(60, 40), kCCTextAlignmentRight,
                                        kCCVerticalTextAlignmentBottom));
    EXPECT_EQ(texture->getPixelsWide(), 60u);
    EXPECT_EQ(texture->getPixelsHigh(), 40u);
    EXPECT_TRUE(texture->hitTest(42, 20));
    EXPECT_FALSE(texture->hitTest(41, 20));
    EXPECT_FALSE(texture->hitTest(2, 0));
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    texture->release();

    CCTexture2D* outlined = new CCTexture2D();
    ASSERT_TRUE(outlined->initWithString("A", "square", 20, CCSize(0, 0), kCCTextAlignmentCenter,
                                         kCCVerticalTextAlignmentCenter, true));
    EXPECT_FALSE(outlined->hasPremultipliedAlpha());
    EXPECT_TRUE(outlined->hitTest(18, 5));  // the rim counts as opaque
    outlined->release();

    CCTexture2D* missing = new CCTexture2D();
    EXPECT_FALSE(missing->initWithString(nullptr, "square", 20));
    missing->release();
}

// ---- the built-in font ----

// A bundle whose default font is missing or is no font still shows its
// texts, in the engine's own ASCII font.
class CCTextBuiltinFontTest : public CCTextTest {
protected:
    // The default font as the case has it: absent, or these bytes.
    void useDefaultFont(const Bytes* bytes) {
        CCImage::purgeFontCached();
        std::error_code ec;
        std::filesystem::remove(bundle.path("font/default.ttf"), ec);
        if (bytes) bundle.write("font/default.ttf", *bytes);
    }
};

TEST_F(CCTextBuiltinFontTest, TextIsDrawnWhenTheDefaultFontIsMissingOrBroken) {
    const Bytes notAFont = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
    struct Case {
        const char* name;
        const Bytes* defaultFont;
    };
    const Case cases[] = {{"missing", nullptr}, {"not a font", &notAFont}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useDefaultFont(c.defaultFont);
        FreeType2* ft = FreeType2::sharedFreeType2();
        EXPECT_FALSE(ft->hasDefaultFont());

        // At 18 pixels a glyph pixel is 2 x 2 in a 12-wide cell of an 18-high
        // line: the dash is the drawing's fourth row.
        CCImage dash;
        ASSERT_TRUE(dash.initWithString("-", 0, 0, CCImage::kAlignTopLeft, "default.ttf", 18));
        EXPECT_TRUE(ft->usesBuiltinFont());
        EXPECT_EQ(dash.getWidth(), 12);
        EXPECT_EQ(dash.getHeight(), 18);
        EXPECT_EQ(inkBox(dash), (std::vector<int>{0, 7, 9, 8}));
        EXPECT_EQ(Bytes(pixel(dash, 0, 7), pixel(dash, 0, 7) + 4), (Bytes{255, 255, 255, 255}));

        // Any name without a face of its own takes it too; characters it has
        // no drawing for are blanks of half the pixel size.
        struct Measure {
            const char* text;
            int maxWidth;
            Size expected;
        };
        const Measure measures[] = {
            {"AB", 0, {24, 18}},
            {"A\nB", 0, {12, 36}},
            {"\xE4\xB8\xAD", 0, {9, 18}},
            {"AAA", 30, {24, 36}},
        };
        for (const Measure& m : measures) {
            SCOPED_TRACE(m.text);
            Size s{-1, -1};
            EXPECT_TRUE(CCImage::getTextDrawSize(s.w, s.h, m.text, m.maxWidth, "Missing", 18));
            EXPECT_EQ(s, m.expected);
        }
    }
    // A font of its own still wins over the built-in one.
    EXPECT_EQ(measure("A", 0), (Size{20, 20}));
    EXPECT_FALSE(FreeType2::sharedFreeType2()->usesBuiltinFont());
}

TEST_F(CCTextBuiltinFontTest, EveryPrintableCharacterHasItsOwnDrawing) {
    useDefaultFont(nullptr);
    std::vector<Bytes> drawings;
    for (char c = 0x21; c <= 0x7E; ++c) {
        const char text[2] = {c, 0};
        SCOPED_TRACE(text);
        CCImage image;
        ASSERT_TRUE(image.initWithString(text, 0, 0, CCImage::kAlignTopLeft, "default.ttf", 9));
        EXPECT_EQ(image.getWidth(), 6);
        EXPECT_EQ(image.getHeight(), 9);
        const Bytes drawn = pixels(image);
        EXPECT_NE(inkBox(image)[2], -1) << "blank";
        for (size_t i = 0; i < drawings.size(); ++i)
            EXPECT_NE(drawings[i], drawn) << "same as " << static_cast<char>(0x21 + i);
        drawings.push_back(drawn);
    }
}

}  // namespace cctext_test
