// One layout file with every built-in element type: built headless, each
// tag holds the node class the registry promises for its element; drawn
// offscreen, the screen matches a stored reference image.
//
// The reference is written from the test's own output when it is missing or
// when UPDATE_REFERENCE=1 is set; look at it before committing it.

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "base/XmlParse.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelBMFont.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "engine/RenderTestSupport.h"
#include "ui/controls/CBMPLabel.h"
#include "ui/controls/CLoadingTips.h"
#include "ui/controls/CMenuFrame.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CRollLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CTalkLabel.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CommonClipLayer.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/LinearLayoutLayer.h"
#include "ui/controls/WheelScroll.h"
#include "ui/layout/UIXMLMgr.h"

namespace xmlloaderallbuiltin_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using namespace Tessarine;

// The one bundle input that comes from the host system and not from the fixtures directory.
// linkAllBuiltInBundle() links it in as font/default.ttf, so replacing it with another font also
// changes the rendered text that the reference image is compared with.
const char* const kAllBuiltInCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char* const kAllBuiltInLayout = "ui/config/ui_config_all_builtin.xml";
const char* const kAllBuiltInTemplates = "ui/config/ui_config_all_builtin_common.xml";
// Relative to TEST_FIXTURES_DIR, unlike the layout path, which is a name inside the bundle. The
// render test spells the directory part again when it creates it, so both have to change together.
const char* const kAllBuiltInReference = "ui/reference/all_builtin.png";
const char* const kAllBuiltInImages[] = {"backdrop", "panel9", "tile_a", "tile_b",     "cell_a", "cell_b",
                                         "cell_c",   "button", "bar",    "button_sel", "icon",   "star"};

// The element types of the layout file.
const char* const kAllBuiltInTypes[] = {
    "node",         "layer",    "label",    "clip_layer", "scrolllayer", "linear_layout", "menu",
    "wheel_scroll", "particle", "bmplabel", "talk_label", "roll_label",  "loading_tips",  "textfield",
    "sprite",       "sprite9",  "progress", "btn",        "lbbtn",       "cmdbtn"};

// Gives the tables a plain function pointer per class. A null node yields false, and a node of a
// class derived from T also passes, so a row that must exclude a subclass has to say so itself.
template <class T>
bool allBuiltInIs(CCNode* node) {
    return dynamic_cast<T*>(node) != nullptr;
}

// The node class under every tag, as the registry's loaders make them.
struct TagClass {
    int tag;
    // Only printed in failure messages; the lookup goes by tag alone.
    const char* element;
    // A plain pointer is enough because neither the template instances nor the one lambda in the
    // table captures anything.
    bool (*is)(CCNode*);
};

// One row per tag, not per type: 23 rows cover the 20 types, with "node" under four tags (10, 19,
// 42 and 46). The "btn" row also rejects CommandButton, because the cast to ImageButton alone
// could not tell a "cmdbtn" from a "btn".
const TagClass kAllBuiltInTags[] = {
    {10, "node", allBuiltInIs<CommonNode>},
    {11, "label", allBuiltInIs<CTTFLabel>},
    {12, "bmplabel", allBuiltInIs<CBMPLabel>},
    {13, "talk_label", allBuiltInIs<CTalkLabel>},
    {14, "roll_label", allBuiltInIs<CRollLabel>},
    {15, "clip_layer", allBuiltInIs<CommonClipLayer>},
    {16, "loading_tips", allBuiltInIs<CLoadingTips>},
    {17, "textfield", allBuiltInIs<CTextField>},
    {18, "layer", allBuiltInIs<CommonLayer>},
    {19, "node", allBuiltInIs<CommonNode>},
    {20, "sprite", allBuiltInIs<CommonSprite>},
    {21, "sprite9", allBuiltInIs<CommonSprite9>},
    {22, "progress", allBuiltInIs<CProgressTimer>},
    {23, "particle", allBuiltInIs<CommonNode>},
    {30, "menu", allBuiltInIs<CMenuFrame>},
    {31, "btn", [](CCNode* n) { return allBuiltInIs<ImageButton>(n) && !allBuiltInIs<CommandButton>(n); }},
    {32, "lbbtn", allBuiltInIs<CMenuTTFLabel>},
    {33, "cmdbtn", allBuiltInIs<CommandButton>},
    {40, "scrolllayer", allBuiltInIs<CommonScrollLayer>},
    {41, "linear_layout", allBuiltInIs<LinearLayoutLayer>},
    {42, "node", allBuiltInIs<CommonNode>},
    {46, "node", allBuiltInIs<CommonNode>},
    {50, "wheel_scroll", allBuiltInIs<WheelScroll>},
};

// The first node below `node` (depth first, every child) with that layout
// tag. The scrolled content joins its scroll view without an engine tag, so
// the engine's tag search would not find it.
CCNode* findByLayoutTag(CCNode* node, int tag) {
    // Ends the recursion at leaves, whose child array may be null. The start node's own tag is not
    // compared, so a caller can find only what lies below it.
    if (!node || !node->getChildren()) return nullptr;
    for (unsigned int i = 0; i < node->getChildrenCount(); ++i) {
        CCNode* child = static_cast<CCNode*>(node->getChildren()->objectAtIndex(i));
        // The tag interface is looked up at run time, so a child that lacks it is not an error: it
        // cannot match, but its subtree is still searched.
        UITagProtocol* tagged = dynamic_cast<UITagProtocol*>(child);
        // The child is compared before its descendants, so if a tag occurs twice, the outer or
        // earlier node wins.
        if (tagged && tagged->getUITag() == tag) return child;
        if (CCNode* found = findByLayoutTag(child, tag)) return found;
    }
    return nullptr;
}

// Gathers the distinct types below an element; the element's own type is not read, which lets a
// caller pass the document itself. Repeated types collapse in the set, so its size is the number
// of different types and not of elements.
void collectTypes(const kdx_singlebyte::XmlNode* element, std::set<std::string>& types) {
    for (const auto& child : element->m_Nodes) {
        const kdx_singlebyte::XString type = child->FindAttribValue("ctype");
        // An element without a type adds nothing, but the recursion below still visits its
        // children.
        if (!type.IsEmpty()) types.insert(type.c_str());
        collectTypes(child.get(), types);
    }
}

// The fixture bundle: the layout, its templates as the common file, the
// images and the bitmap font from tests/fixtures, the CJK font.
void linkAllBuiltInBundle(const image_test_support::TempBundle& bundle) {
    const std::string fixtures = std::string(TEST_FIXTURES_DIR) + "/ui/";
    bundle.link("font/default.ttf", kAllBuiltInCjkFont);
    bundle.link(kAllBuiltInLayout, fixtures + "config/ui_config_all_builtin.xml");
    // The templates are linked under the common file's name, which differs from their name in the
    // fixtures. Several layouts can thus bring their own templates without touching a shared
    // fixture.
    bundle.link("ui/config/ui_config_common.xml", fixtures + "config/ui_config_all_builtin_common.xml");
    bundle.link("font/digits.fnt", fixtures + "font/digits.fnt");
    bundle.link("font/digits.png", fixtures + "font/digits.png");
    for (const char* image : kAllBuiltInImages)
        bundle.link(std::string("image/") + image + ".png", fixtures + "image/" + image + ".png");
}

// Reads a PNG as RGBA rows, top-down; false when it cannot.
bool readReferencePng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height) {
    png_image image;
    // libpng's simplified API requires the structure to be zeroed and its version set before the
    // first call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    // A missing file and one that is not a readable PNG both end here, and the caller then treats
    // the reference as absent.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Asks libpng to convert whatever the file stores to four bytes per pixel. It has to be set
    // before the buffer is sized, because PNG_IMAGE_SIZE is computed from the format as well as
    // from width and height.
    image.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    // A row stride of 0 means tightly packed rows, top row first, which is the layout the pixel
    // comparison indexes. No background colour is needed because the alpha channel is kept.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The size is handed out only on success; after a failed read the buffer may already have been
    // resized, so callers must go by the return value.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

// ---- the element classes, headless ----

class XmlLoaderAllBuiltInShow : public ::testing::Test {
protected:
    // The bundle is filled before the app delegate exists and before a test asks the manager for a
    // layout, so the relative paths can already be resolved by then.
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        cocos2d::CCImage::purgeFontCached();
        linkAllBuiltInBundle(bundle);
        UIXMLMgr::purgeData();
        app = new AppDelegate();
        app->createAnchorNodes(CCPoint(0, 0), CCSize(1280, 720));
    }
    // Undoes the process-wide state that SetUp and the test touched, so that the next test starts
    // from empty caches and the normal clock. It also runs after a failed ASSERT, which only
    // leaves the test body.
    void TearDown() override {
        UIXMLMgr::purgeData();
        delete app;
        engine_test_support::purgeEngine();
        cocos2d::CCLabelBMFont::purgeCachedData();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        cocos2d::CCImage::purgeFontCached();
        engine_test_support::restoreClock();
    }

    // A fixture member is destroyed after TearDown, so the linked files stay in place until the
    // caches have been purged.
    image_test_support::TempBundle bundle;
    AppDelegate* app = nullptr;
};

TEST_F(XmlLoaderAllBuiltInShow, TheLayoutUsesEveryBuiltInElement) {
    kdx_singlebyte::XmlParse doc;
    ASSERT_TRUE(UIXMLMgr::sharedUIXMLMgr()->getXMLData(doc, kAllBuiltInLayout));
    std::set<std::string> types;
    collectTypes(&doc, types);
    for (const char* type : kAllBuiltInTypes) {
        EXPECT_EQ(types.count(type), 1u) << type;
        EXPECT_NE(UIXMLMgr::sharedUIXMLMgr()->getXmlLoader(type), nullptr) << type;
    }
    // The loop above shows that each listed type is present; equal counts then rule out a type in
    // the layout that the list does not name.
    EXPECT_EQ(types.size(), sizeof(kAllBuiltInTypes) / sizeof(kAllBuiltInTypes[0]));
}

TEST_F(XmlLoaderAllBuiltInShow, EveryTagHoldsItsElementsClass) {
    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    // create() returns an autoreleased object, so the test takes its own reference and gives it
    // back at the end.
    scene->retain();
    CommonLayer* screen =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CommonLayer>(kAllBuiltInLayout, scene);
    ASSERT_NE(screen, nullptr);
    for (const TagClass& row : kAllBuiltInTags) {
        CCNode* node = findByLayoutTag(screen, row.tag);
        ASSERT_NE(node, nullptr) << row.tag << " " << row.element;
        EXPECT_TRUE(row.is(node)) << row.tag << " " << row.element;
    }
    // A few things only the whole build shows.
    CommonScrollLayer* scroll = dynamic_cast<CommonScrollLayer*>(findByLayoutTag(screen, 40));
    ASSERT_NE(scroll, nullptr);
    // Compares pointers, so the linear layout must be the scroll view's container itself and not
    // merely a node somewhere inside it.
    EXPECT_EQ(scroll->getContainer(), findByLayoutTag(screen, 41));
    EXPECT_TRUE(scroll->getViewSize().equals(CCSize(300, 220)));
    // The content is as wide as the view but 316 high against 220, which leaves 96 to scroll
    // vertically and nothing horizontally.
    EXPECT_TRUE(scroll->getContentSize().equals(CCSize(300, 316)));
    WheelScroll* wheel = dynamic_cast<WheelScroll*>(findByLayoutTag(screen, 50));
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->GetUnitCount(), 3);
    EXPECT_EQ(wheel->getChooseIndex(), 1);
    CMenuFrame* menu = dynamic_cast<CMenuFrame*>(findByLayoutTag(screen, 30));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildrenCount(), 3u);
    CRollLabel* roll = dynamic_cast<CRollLabel*>(findByLayoutTag(screen, 14));
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->getColor().g, 127);
    scene->release();
}

// ---- the picture ----

class XmlLoaderAllBuiltInRender : public ::testing::Test {
protected:
    // The texture cache is purged before the renderer stops, because deleting GL textures needs
    // the context they were made in.
    void TearDown() override {
        UIXMLMgr::purgeData();
        delete app;
        app = nullptr;
        cocos2d::CCLabelBMFont::purgeCachedData();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        renderer.stop();
        cocos2d::CCImage::purgeFontCached();
    }

    // Frames of no time until every asynchronous image has arrived, so
    // nothing that moves with time can move.
    bool pumpTexturesStill() {
        cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
        // Each round sleeps at least a millisecond, so the wait gives up after five seconds at the
        // earliest instead of hanging on an image that never arrives.
        for (int i = 0; i < 5000; ++i) {
            if (cache->getAsyncPendingCount() == 0) return true;
            renderer.runFrames(1, 0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Checks once more, since the last round's frame may have delivered the final image.
        return cache->getAsyncPendingCount() == 0;
    }

    image_test_support::TempBundle bundle;
    render_test_support::OffscreenRenderer renderer;
    AppDelegate* app = nullptr;
};

TEST_F(XmlLoaderAllBuiltInRender, MatchesTheReferenceImage) {
    // Both sizes have the same shape, 800/1280 = 450/720 = 0.625, so scaling one to the other
    // neither stretches the picture nor leaves borders.
    ASSERT_TRUE(renderer.start(800, 450, 1280, 720)) << "no offscreen GL context";
    cocos2d::CCImage::purgeFontCached();
    linkAllBuiltInBundle(bundle);
    UIXMLMgr::purgeData();
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    app = new AppDelegate();
    app->createAnchorNodes(director->getVisibleOrigin(), director->getVisibleSize());
    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    director->runWithScene(scene);
    // The director switches to a new scene when it draws the next frame, so one frame makes it the
    // running scene before the layout is built into it.
    renderer.runFrames(1, 0.0f);

    CommonLayer* screen =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CommonLayer>(kAllBuiltInLayout, scene);
    ASSERT_NE(screen, nullptr);
    // The marquee is the one thing that moves by itself: held where the layout put it.
    CRollLabel* roll = dynamic_cast<CRollLabel*>(findByLayoutTag(screen, 14));
    ASSERT_NE(roll, nullptr);
    roll->unscheduleUpdate();
    ASSERT_TRUE(pumpTexturesStill());
    // The wait above can return without drawing a frame, so these draw the screen with all images
    // in place, still without advancing time.
    renderer.runFrames(2, 0.0f);
    ASSERT_TRUE(renderer.readPixels());
    // Saved before any comparison, so the picture is there to look at when the comparison fails. A
    // failed save does not stop the test.
    EXPECT_TRUE(renderer.saveScreenshot("XmlLoaderAllBuiltIn", "all_builtin"));

    const int width = renderer.width();
    const int height = renderer.height();
    // Top-down, as the PNG stores it.
    std::vector<uint8_t> frame(renderer.pixels().size());
    const size_t row = static_cast<size_t>(width) * 4;
    // The renderer's rows run bottom-up, so row y is taken from height - 1 - y: at a height of
    // 450, row 0 comes from row 449.
    for (int y = 0; y < height; ++y)
        std::memcpy(&frame[static_cast<size_t>(y) * row],
                    &renderer.pixels()[static_cast<size_t>(height - 1 - y) * row], row);

    const std::string referencePath = std::string(TEST_FIXTURES_DIR) + "/" + kAllBuiltInReference;
    std::vector<uint8_t> reference;
    int refWidth = 0;
    int refHeight = 0;
    const char* update = std::getenv("UPDATE_REFERENCE");
    // Only the exact value "1" forces an update, and the old reference is then not read at all.
    // Either way into this branch writes the file and returns, so such a run compares nothing.
    if ((update && std::strcmp(update, "1") == 0) ||
        !readReferencePng(referencePath, reference, refWidth, refHeight)) {
        ASSERT_TRUE(render_test_support::makeDirs(std::string(TEST_FIXTURES_DIR) + "/ui/reference"));
        // The writer expects bottom-up rows, so it gets the renderer's own pixels and not the
        // flipped copy.
        ASSERT_TRUE(
            render_test_support::writePngRgbaBottomUp(referencePath, renderer.pixels(), width, height));
        std::printf("wrote the reference image %s\n", referencePath.c_str());
        return;
    }
    // Both sizes must match before the loop, which uses offsets into the frame to index the
    // reference.
    ASSERT_EQ(refWidth, width);
    ASSERT_EQ(refHeight, height);
    // Each channel within a small tolerance; a handful of anti-aliased edge
    // pixels may differ more.
    const int kTolerance = 10;
    // Counts pixels, not channels: the inner loop stops at the first channel that is too far off.
    // A difference of 10 still passes, 11 does not.
    int off = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
        for (int c = 0; c < 4; ++c) {
            if (std::abs(static_cast<int>(frame[i + c]) - static_cast<int>(reference[i + c])) > kTolerance) {
                ++off;
                break;
            }
        }
    }
    // One pixel in ten thousand may differ: for 800 x 450 that is 360000 / 10000 = 36.
    EXPECT_LE(off, width * height / 10000) << off << " pixels differ from " << referencePath;
}

}  // namespace xmlloaderallbuiltin_test
