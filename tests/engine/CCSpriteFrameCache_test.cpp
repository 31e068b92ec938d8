// Property lists and sprite sheets: the "{x,y}" texts, the plist reader
// (value kinds, malformed input), the four frame formats of texture packers,
// texture lookup, and the cache's add / remove rules.

#include <gtest/gtest.h>

#include <string>

#include "SpriteTestSupport.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCDictionary.h"
#include "cocos2d/CCNS.h"
#include "cocos2d/CCPlistReader.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCSpriteFrame.h"
#include "cocos2d/CCSpriteFrameCache.h"
#include "cocos2d/CCString.h"

using namespace cocos2d;

namespace ccspriteframecache_test {

using image_test_support::TempBundle;

// Opens the plist element without closing it, so a text built on this header has to end with its
// own "</plist>", as sheet() and the reader test do.
const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// A sheet with one frame "a.png" of the given fields, in the given format;
// textureFileName only when given.
std::string sheet(const std::string& frameFields, int format, const std::string& textureFileName = "") {
    std::string s = kHeader;
    // The fields go in unescaped and unchecked, so a caller must pass whole key and value pairs.
    // The frame is always called "a.png", which is why tests that load several sheets have to
    // clear the cache between them.
    s += "<dict>\n<key>frames</key>\n<dict>\n<key>a.png</key>\n<dict>\n" + frameFields + "</dict>\n</dict>\n";
    s += "<key>metadata</key>\n<dict>\n<key>format</key><integer>" + std::to_string(format) + "</integer>\n";
    // An empty name leaves the key out altogether instead of writing an empty string. That is how
    // a test reaches the rule that derives the texture's name from the plist's own name.
    if (!textureFileName.empty()) s += "<key>textureFileName</key><string>" + textureFileName + "</string>\n";
    s += "</dict>\n</dict>\n</plist>\n";
    return s;
}

image_test_support::Bytes bytesOf(const std::string& s) {
    return image_test_support::Bytes(s.begin(), s.end());
}

// Passes the length explicitly and returns the root as the base type, because a root may be a
// dictionary, an array or a lone string. Callers find out which by dynamic_cast, and a refused
// text comes back as null.
CCObject* parse(const std::string& text) {
    return CCPlistReader::objectWithData(text.data(), text.size());
}

std::string stringAt(CCDictionary* d, const char* key) {
    CCString* s = dynamic_cast<CCString*>(d->objectForKey(key));
    return s ? s->getCString() : "<none>";
}

// Gives each test a bundle that already holds a 64 x 32 white sheet. Plists written under
// "sheets/" can name it as plain "sheet.png", while those in other directories need a relative
// path or a texture passed by the caller.
class CCSpriteFrameCacheTest : public sprite_test_support::SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        // The size matters to later checks: the 64 is compared with the loaded texture's width,
        // the 32 with its height, and both divide the texture coordinates of the rotated frame.
        bundle.write("sheets/sheet.png", image_test_support::solidPng(64, 32, 255, 255, 255));
    }
    // Asks for the shared instance on each call instead of keeping a pointer. AddAndRemoveRules
    // purges the cache and then uses it again, and a stored pointer would refer to the purged
    // object by then.
    CCSpriteFrameCache* cache() { return CCSpriteFrameCache::sharedSpriteFrameCache(); }

    TempBundle bundle;
};

// ---- geometry texts ----

struct GeometryCase {
    const char* text;
    float x, y, w, h;  // rect; point uses x, y of "{x,y}" texts, size w, h
};

TEST(CCNSStrings, RectPointAndSizeTexts) {
    // One malformed part voids the whole rect: "{{2,4},{10}}" must give 0, 0, 0, 0 and not keep
    // the valid origin 2, 4. Spaces and exponents are accepted (1e1 reads as 10), while nan, a
    // number too large to represent, hexadecimal digits and text after the last brace are refused.
    const GeometryCase rects[] = {
        {"{{2,4},{10,12}}", 2, 4, 10, 12},
        {" { { -2.5 , 4 } , { 1e1, 0.5 } } ", -2.5f, 4, 10, 0.5f},
        {"{{2,4},{10}}", 0, 0, 0, 0},
        {"{{2,4},{10,12}", 0, 0, 0, 0},
        {"{{2,4},{10,12}}x", 0, 0, 0, 0},
        {"{{nan,4},{10,12}}", 0, 0, 0, 0},
        {"{{1e999,4},{10,12}}", 0, 0, 0, 0},
        {"{{0x10,4},{10,12}}", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"{}", 0, 0, 0, 0},
    };
    for (const GeometryCase& c : rects) {
        EXPECT_TRUE(CCRectFromString(c.text).equals(CCRect(c.x, c.y, c.w, c.h))) << c.text;
    }
    // Each row repeats its numbers as x, y and w, h so that the same text can drive both the point
    // and the size parser. A pair needs exactly two numbers inside one pair of braces; "{3,4,5}"
    // is refused as a whole, not cut down to 3, 4.
    const GeometryCase pairs[] = {
        {"{3,-4}", 3, -4, 3, -4}, {"{ 1.25 ,2}", 1.25f, 2, 1.25f, 2},
        {"{3}", 0, 0, 0, 0},      {"{3,4,5}", 0, 0, 0, 0},
        {"3,4", 0, 0, 0, 0},      {"{a,4}", 0, 0, 0, 0},
        {"{,}", 0, 0, 0, 0},      {"{3,4}}", 0, 0, 0, 0},
    };
    for (const GeometryCase& c : pairs) {
        EXPECT_TRUE(CCPointFromString(c.text).equals(CCPoint(c.x, c.y))) << c.text;
        EXPECT_TRUE(CCSizeFromString(c.text).equals(CCSize(c.w, c.h))) << c.text;
    }
    // A null text counts as malformed and gives the zero value, like the empty string in the table
    // above.
    EXPECT_TRUE(CCRectFromString(nullptr).equals(CCRectZero));
    EXPECT_TRUE(CCPointFromString(nullptr).equals(CCPointZero));
    EXPECT_TRUE(CCSizeFromString(nullptr).equals(CCSizeZero));
}

// ---- plist reader ----

TEST_F(CCSpriteFrameCacheTest, PlistReaderBuildsDictionariesArraysAndStrings) {
    // Mixes each value kind with entries the reader has to skip. The unknown element "odd" and the
    // string without a key both stand before "after", so a reader that lost its place while
    // skipping them would fail to deliver "kept".
    const std::string text = std::string(kHeader) +
                             "<dict>\n"
                             "  <!-- a comment between entries -->\n"
                             "  <key>name</key><string>a &amp; b</string>\n"
                             "  <key>count</key><integer>42</integer>\n"
                             "  <key>ratio</key><real>0.5</real>\n"
                             "  <key>yes</key><true/>\n"
                             "  <key>no</key><false/>\n"
                             "  <key>empty</key><string></string>\n"
                             "  <key>list</key><array><string>x</string><dict/><integer>7</integer></array>\n"
                             "  <key>odd</key><unknown>dropped</unknown>\n"
                             "  <string>value without a key</string>\n"
                             "  <key>after</key><string>kept</string>\n"
                             "</dict>\n</plist>\n";
    CCDictionary* d = dynamic_cast<CCDictionary*>(parse(text));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(stringAt(d, "name"), "a & b");
    // Numbers are kept as their text and booleans become "1" or "0", so all scalar kinds can be
    // read through CCString.
    EXPECT_EQ(stringAt(d, "count"), "42");
    EXPECT_EQ(stringAt(d, "ratio"), "0.5");
    EXPECT_EQ(stringAt(d, "yes"), "1");
    EXPECT_EQ(stringAt(d, "no"), "0");
    EXPECT_EQ(stringAt(d, "empty"), "");
    EXPECT_EQ(d->objectForKey("odd"), nullptr);
    EXPECT_EQ(stringAt(d, "after"), "kept");
    CCArray* list = dynamic_cast<CCArray*>(d->objectForKey("list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3u);
    // A self-closed <dict/> must still give an object. If it were dropped, the 7 would move to
    // index 1 and the count would be 2.
    EXPECT_NE(dynamic_cast<CCDictionary*>(list->objectAtIndex(1)), nullptr);
    // Ten entries are written, but "odd" and the value without a key are dropped. That leaves
    // name, count, ratio, yes, no, empty, list and after.
    EXPECT_EQ(d->count(), 8u);
}

TEST_F(CCSpriteFrameCacheTest, PlistReaderAcceptsVariantsAndRefusesBrokenText) {
    // Without declaration, with only a document type, or a bare root element.
    EXPECT_NE(
        dynamic_cast<CCDictionary*>(parse("<plist><dict><key>a</key><string>b</string></dict></plist>")),
        nullptr);
    EXPECT_NE(
        dynamic_cast<CCDictionary*>(parse("<!DOCTYPE plist PUBLIC \"x\" \"y\">\n<plist><dict/></plist>")),
        nullptr);
    EXPECT_NE(dynamic_cast<CCArray*>(parse("<array><string>a</string></array>")), nullptr);
    // 23 is the exact length of the text: 7 for <plist>, 8 for <array/> and 8 for </plist>. Change
    // the number together with the text.
    EXPECT_NE(CCPlistReader::arrayWithData("<plist><array/></plist>", 23), nullptr);
    // The typed readers check the kind of the root: the same valid text that yields an array gives
    // null when a dictionary is asked for.
    EXPECT_EQ(CCPlistReader::dictionaryWithData("<plist><array/></plist>", 23), nullptr);

    const char* broken[] = {
        "",
        "bplist00\x01\x02",
        "<plist><dict><key>a</key><string>b</string></dict>",
        "<plist><dict><key>a</key><string>b</dict></plist>",
        "<plist></plist>",
        "<plist><integer>3</integer></plist>x",  // a root that is no container is fine; see below
    };
    // Stops one short of the end, because the last entry does parse and is checked on its own
    // below. A new refused text therefore has to go before that entry.
    for (size_t i = 0; i + 1 < sizeof broken / sizeof broken[0]; ++i) {
        EXPECT_EQ(parse(broken[i]), nullptr) << broken[i];
    }
    // The "x" after the closing tag does not spoil the result: what follows the root element is
    // not held against it.
    CCString* lone = dynamic_cast<CCString*>(parse(broken[5]));
    ASSERT_NE(lone, nullptr);
    EXPECT_STREQ(lone->getCString(), "3");
    EXPECT_EQ(CCPlistReader::objectWithData(nullptr, 10), nullptr);

    // Nesting: at the limit it reads, beyond it the whole list is refused.
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "<array>";
        for (int i = 0; i < depth; ++i) s += "</array>";
        return s;
    };
    EXPECT_NE(parse(nested(CCPlistReader::kMaxDepth)), nullptr);
    EXPECT_EQ(parse(nested(CCPlistReader::kMaxDepth + 1)), nullptr);
    EXPECT_EQ(parse("<plist>" + nested(CCPlistReader::kMaxDepth + 1) + "</plist>"), nullptr);

    bundle.write("lists/one.plist", bytesOf("<plist><dict><key>k</key><string>v</string></dict></plist>"));
    CCDictionary* fromFile = CCPlistReader::dictionaryWithContentsOfFile("lists/one.plist");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(stringAt(fromFile, "k"), "v");
    EXPECT_EQ(CCPlistReader::dictionaryWithContentsOfFile("lists/none.plist"), nullptr);
    // The file exists and is well formed, but its root is a dictionary, so the array reader
    // returns null just as it would for a missing file.
    EXPECT_EQ(CCPlistReader::arrayWithContentsOfFile("lists/one.plist"), nullptr);
    EXPECT_EQ(CCPlistReader::dictionaryWithContentsOfFile(nullptr), nullptr);
}

// ---- frame formats ----

struct FormatCase {
    // One row per format number: the name serves as file name and trace label, and the fields
    // spell the same frame in that format's own keys. Only the expected rotation differs between
    // rows, because formats 0 and 1 give an unrotated frame.
    const char* name;
    int format;
    const char* fields;
    bool rotated;
};

// Every case describes a 10 x 12 frame at (2, 4), offset (1.5, -1), original size 14 x 16.
const FormatCase kFormats[] = {
    {"format0", 0,
     "<key>x</key><integer>2</integer><key>y</key><integer>4</integer>"
     "<key>width</key><integer>10</integer><key>height</key><integer>12</integer>"
     "<key>offsetX</key><real>1.5</real><key>offsetY</key><real>-1</real>"
     "<key>originalWidth</key><integer>-14</integer><key>originalHeight</key><integer>16</integer>\n",
     false},
    {"format1", 1,
     "<key>frame</key><string>{{2,4},{10,12}}</string><key>offset</key><string>{1.5,-1}</string>"
     "<key>sourceSize</key><string>{14,16}</string><key>rotated</key><true/>\n",
     false},
    {"format2", 2,
     "<key>frame</key><string>{{2,4},{10,12}}</string><key>offset</key><string>{1.5,-1}</string>"
     "<key>sourceSize</key><string>{14,16}</string><key>rotated</key><true/>\n",
     true},
    {"format3", 3,
     "<key>spriteSize</key><string>{10,12}</string><key>spriteOffset</key><string>{1.5,-1}</string>"
     "<key>spriteSourceSize</key><string>{14,16}</string><key>textureRect</key><string>{{2,4},{99,99}}</"
     "string>"
     "<key>textureRotated</key><true/><key>aliases</key><array><string>alias_a</string></array>\n",
     true},
};

// Loads the same frame in four spellings and holds each to one set of expected values. Some fields
// are there to be overridden: the -14 of format 0 must come out as 14, the "rotated" key of format
// 1 must be ignored, and format 3 must take its size from spriteSize, not from the 99 x 99 in
// textureRect.
TEST_F(CCSpriteFrameCacheTest, FramesOfEveryFormat) {
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        const std::string plist = std::string("sheets/") + c.name + ".plist";
        bundle.write(plist, bytesOf(sheet(c.fields, c.format, "sheet.png")));
        // Needed on each round: a cached "a.png" is not replaced by a later sheet, so without this
        // the checks would keep seeing the frame of the first format.
        cache()->removeSpriteFrames();
        cache()->addSpriteFramesWithFile(plist.c_str());
        CCSpriteFrame* frame = cache()->spriteFrameByName("a.png");
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->getRect().equals(CCRect(2, 4, 10, 12)));
        EXPECT_TRUE(frame->getRectInPixels().equals(CCRect(2, 4, 10, 12)));
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_TRUE(frame->getOffset().equals(CCPoint(1.5f, -1)));
        EXPECT_TRUE(frame->getOriginalSize().equals(CCSize(14, 16)));
        ASSERT_NE(frame->getTexture(), nullptr);
        EXPECT_EQ(frame->getTexture()->getPixelsWide(), 64u);
        if (c.format == 3) {
            // An alias leads to the very same frame object, not to a copy.
            EXPECT_EQ(cache()->spriteFrameByName("alias_a"), frame);
        }
    }
}

// Follows a rotated frame from the plist into a sprite's quad. The sprite's size is the untrimmed
// 14 x 16, while the texture coordinates come from the 10 x 12 rect with its sides swapped, so the
// top-left corner takes its u from the right edge, 2 + 12 = 14.
TEST_F(CCSpriteFrameCacheTest, SpriteOfARotatedSheetFrame) {
    bundle.write("sheets/rot.plist", bytesOf(sheet(kFormats[2].fields, 2, "sheet.png")));
    cache()->addSpriteFramesWithFile("sheets/rot.plist");
    CCSprite* sprite = CCSprite::createWithSpriteFrameName("a.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(14, 16)));
    EXPECT_TRUE(sprite->isTextureRectRotated());
    // The turned region is 12 wide and 10 high in the 64 x 32 sheet.
    EXPECT_FLOAT_EQ(sprite->getQuad().tl.texCoords.u, (2.f + 12.f) / 64.f);
    EXPECT_FLOAT_EQ(sprite->getQuad().tl.texCoords.v, 4.f / 32.f);
    EXPECT_FLOAT_EQ(sprite->getQuad().br.texCoords.u, 2.f / 64.f);
    EXPECT_FLOAT_EQ(sprite->getQuad().br.texCoords.v, (4.f + 10.f) / 32.f);
}

TEST_F(CCSpriteFrameCacheTest, TextureIsNamedByMetadataOrByThePlistName) {
    const std::string fields = kFormats[1].fields;
    // No textureFileName: the plist's own name with .png.
    bundle.write("sheets/sheet.plist", bytesOf(sheet(fields, 1)));
    cache()->addSpriteFramesWithFile("sheets/sheet.plist");
    ASSERT_NE(cache()->spriteFrameByName("a.png"), nullptr);
    CCTexture2D* byName = cache()->spriteFrameByName("a.png")->getTexture();
    // Looks for the path inside the key instead of comparing the two, so the test does not depend
    // on what the cache may put in front of it.
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->keyForTexture(byName).find("sheets/sheet.png") !=
                  std::string::npos,
              true);

    // The caller names the texture file, or hands the texture over.
    cache()->removeSpriteFrames();
    // The metadata names a file that does not exist. If the frame still gets a texture, it can
    // only have come from the caller's argument.
    bundle.write("other/frames.plist", bytesOf(sheet(fields, 1, "nowhere.png")));
    cache()->addSpriteFramesWithFile("other/frames.plist", "sheets/sheet.png");
    ASSERT_NE(cache()->spriteFrameByName("a.png"), nullptr);
    // The same pointer as before shows that the image was taken from the texture cache and not
    // loaded a second time, although the frames had been removed in between.
    EXPECT_EQ(cache()->spriteFrameByName("a.png")->getTexture(), byName);

    cache()->removeSpriteFrames();
    CCTexture2D* own = sprite_test_support::solidTexture(8, 8, false);
    cache()->addSpriteFramesWithFile("other/frames.plist", own);
    EXPECT_EQ(cache()->spriteFrameByName("a.png")->getTexture(), own);
}

TEST_F(CCSpriteFrameCacheTest, MissingCorruptAndUnsupportedSheetsAddNothing) {
    const std::string fields = kFormats[1].fields;
    // Each entry breaks one thing. The two unsupported format numbers, for example, come with
    // valid fields and an existing texture name, so only the number can be the reason that no
    // frame appears.
    const struct {
        const char* name;
        std::string text;
    } bad[] = {
        {"corrupt", "<plist><dict><key>frames</key><dict>"},
        {"notDict", "<plist><array/></plist>"},
        {"framesIsString", "<plist><dict><key>frames</key><string>x</string></dict></plist>"},
        {"format7", sheet(fields, 7, "sheet.png")},
        {"formatNegative", sheet(fields, -1, "sheet.png")},
        {"noTexture", sheet(fields, 1, "absent.png")},
        {"escapes", sheet(fields, 1, "../../etc/passwd")},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        const std::string plist = std::string("bad/") + c.name + ".plist";
        bundle.write(plist, bytesOf(c.text));
        cache()->addSpriteFramesWithFile(plist.c_str());
        EXPECT_EQ(cache()->spriteFrameByName("a.png"), nullptr);
    }
    cache()->addSpriteFramesWithFile("bad/none.plist");
    cache()->addSpriteFramesWithFile(static_cast<const char*>(nullptr));
    cache()->addSpriteFramesWithFile("bad/none.plist", "sheets/sheet.png");
    // The cast selects the overload that takes a texture; a bare nullptr would fit the file name
    // overload just as well and not compile.
    cache()->addSpriteFramesWithFile("bad/none.plist", static_cast<CCTexture2D*>(nullptr));
    EXPECT_EQ(cache()->spriteFrameByName("a.png"), nullptr);

    // A sheet whose texture was missing loads once the texture is there.
    bundle.write("bad/absent.png", image_test_support::solidPng(4, 4, 0, 0, 0));
    // This plist was already tried in the loop above. It can load now only because a failed
    // attempt does not mark the file as loaded.
    cache()->addSpriteFramesWithFile("bad/noTexture.plist");
    EXPECT_NE(cache()->spriteFrameByName("a.png"), nullptr);

    // Malformed geometry texts give empty frames, not faults.
    cache()->removeSpriteFrames();
    // The path climbs from "bad/" to the shared sheet, so the texture is found and only the
    // geometry is malformed. There is no "rotated" key either, and its absence has to read as
    // false.
    bundle.write(
        "bad/geometry.plist",
        bytesOf(sheet("<key>frame</key><string>{{2,4},{1</string><key>offset</key><string>}{</string>"
                      "<key>sourceSize</key><integer>5</integer>",
                      2, "../sheets/sheet.png")));
    cache()->addSpriteFramesWithFile("bad/geometry.plist");
    CCSpriteFrame* frame = cache()->spriteFrameByName("a.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getRect().equals(CCRectZero));
    EXPECT_TRUE(frame->getOffset().equals(CCPointZero));
    EXPECT_FALSE(frame->isRotated());
}

TEST_F(CCSpriteFrameCacheTest, AddAndRemoveRules) {
    // Format 3 is used because it is the row that carries an alias, which the removal checks
    // further down need.
    const std::string fields = kFormats[3].fields;
    bundle.write("sheets/s.plist", bytesOf(sheet(fields, 3, "sheet.png")));
    cache()->addSpriteFramesWithFile("sheets/s.plist");
    CCSpriteFrame* original = cache()->spriteFrameByName("a.png");
    ASSERT_NE(original, nullptr);
    CCTexture2D* sheetTexture = original->getTexture();

    // A frame of that name already cached stays when a sheet is read again.
    CCSpriteFrame* mine = CCSpriteFrame::createWithTexture(sheetTexture, CCRect(0, 0, 1, 1));
    cache()->addSpriteFrame(mine, "a.png");
    // Removal by file works by the names listed in the plist, so it also takes out a frame that
    // was put under "a.png" by hand. The frame object itself lives on until the pool is popped,
    // which lets the next line add it again.
    cache()->removeSpriteFramesFromFile("sheets/s.plist");
    EXPECT_EQ(cache()->spriteFrameByName("a.png"), nullptr);
    cache()->addSpriteFrame(mine, "a.png");
    cache()->addSpriteFramesWithFile("sheets/s.plist");
    EXPECT_EQ(cache()->spriteFrameByName("a.png"), mine);

    // Removing by alias removes the frame and the alias; the sheet may then load again.
    cache()->removeSpriteFrames();
    cache()->addSpriteFramesWithFile("sheets/s.plist");
    ASSERT_NE(cache()->spriteFrameByName("alias_a"), nullptr);
    cache()->removeSpriteFrameByName("alias_a");
    EXPECT_EQ(cache()->spriteFrameByName("a.png"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("alias_a"), nullptr);
    // The reload works only if removing a single frame also forgets that its sheet was loaded;
    // otherwise the cache would skip the file and "a.png" would stay missing.
    cache()->addSpriteFramesWithFile("sheets/s.plist");
    EXPECT_NE(cache()->spriteFrameByName("a.png"), nullptr);

    // Unused frames go; one held elsewhere stays.
    CCSpriteFrame* held = CCSpriteFrame::createWithTexture(sheetTexture, CCRect(0, 0, 2, 2));
    // This extra reference is what makes the frame count as used. It is given back near the end of
    // the test.
    held->retain();
    cache()->addSpriteFrame(held, "held.png");
    // As after a frame: only the cache (and whoever retained) hold frames now.
    CCPoolManager::sharedPoolManager()->pop();
    cache()->removeUnusedSpriteFrames();
    EXPECT_EQ(cache()->spriteFrameByName("a.png"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("held.png"), held);

    // By texture.
    CCTexture2D* other = sprite_test_support::solidTexture(2, 2, false);
    cache()->addSpriteFrame(CCSpriteFrame::createWithTexture(other, CCRect(0, 0, 1, 1)), "other.png");
    // Both frames are in the cache, but only the one on the sheet's texture may go. The texture is
    // read from "held", which is certain to be alive here.
    cache()->removeSpriteFramesFromTexture(held->getTexture());
    EXPECT_EQ(cache()->spriteFrameByName("held.png"), nullptr);
    EXPECT_NE(cache()->spriteFrameByName("other.png"), nullptr);
    held->release();

    cache()->removeSpriteFrameByName(nullptr);
    cache()->removeSpriteFramesFromFile("sheets/none.plist");
    // The next call to cache() creates a fresh instance, so "other.png", still present a moment
    // ago, has to be gone.
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    EXPECT_EQ(cache()->spriteFrameByName("other.png"), nullptr);
}

TEST_F(CCSpriteFrameCacheTest, FrameOfAFileLoadsItsTextureLazilyAndCopies) {
    CCSpriteFrame* frame = CCSpriteFrame::create("sheets/sheet.png", CCRect(1, 2, 3, 4));
    // Creating the frame only notes the file name; the image is loaded by the first getTexture()
    // call below. The zero also relies on each test starting with an empty texture cache.
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->getTextureCount(), 0u);
    ASSERT_NE(frame->getTexture(), nullptr);
    EXPECT_EQ(frame->getTexture()->getPixelsHigh(), 32u);
    EXPECT_EQ(frame->getTextureFilename(), "sheets/sheet.png");
    EXPECT_TRUE(frame->getOriginalSize().equals(CCSize(3, 4)));

    CCSpriteFrame* copy = static_cast<CCSpriteFrame*>(frame->copy());
    EXPECT_NE(copy, frame);
    EXPECT_TRUE(copy->getRect().equals(frame->getRect()));
    EXPECT_EQ(copy->getTexture(), frame->getTexture());
    // copy() hands its caller an owned reference, unlike the create functions, so it has to be
    // released here.
    copy->release();

    // A missing file does not stop the frame from being created. It shows up only as a null
    // texture when one is asked for.
    EXPECT_EQ(CCSpriteFrame::create("sheets/none.png", CCRect(0, 0, 1, 1))->getTexture(), nullptr);
}

}  // namespace ccspriteframecache_test
