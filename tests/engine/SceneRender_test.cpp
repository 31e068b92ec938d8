// An offscreen render of a fixture scene: a colour layer, a sprite of a
// generated texture, Chinese and ASCII text, and drawing primitives; pixels
// are checked at chosen points and the frame is saved as a screenshot.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "RenderTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCDrawingPrimitives.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"

using namespace cocos2d;

namespace scenerender_test {

// Draws a colour layer, a solid sprite, two text sprites and some primitives offscreen, then
// checks the frame that was read back. SetUp builds a temporary bundle whose default font is a
// link to a system font, and points the file utilities at it before any text is made; TearDown
// puts the old bundle root back and deletes the folder. Frame and design size are both 480 x 320,
// so node positions can be used directly as pixel coordinates from the bottom left.
const char* const kChineseFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

const ccColor4B kBackground = {30, 40, 90, 255};
const ccColor4B kOrange = {255, 128, 0, 255};
const ccColor4B kYellow = {255, 255, 0, 255};
const ccColor4B kGreen = {0, 200, 0, 255};

// A node whose draw() runs the given primitives.
class SceneRenderPrimitives : public CCNode {
public:
    // Hands back an autoreleased node, so it must be added to a parent to stay alive. The body
    // runs again on each drawn frame, so whatever it captures must live as long as the node.
    static SceneRenderPrimitives* create(std::function<void()> body) {
        SceneRenderPrimitives* node = new SceneRenderPrimitives();
        node->init();
        node->m_body = std::move(body);
        node->autorelease();
        return node;
    }
    void draw() override {
        if (m_body) m_body();
    }

private:
    std::function<void()> m_body;
};

// A sprite of a solid-colour texture.
CCSprite* MakeSolidSprite(const ccColor4B& color, int side) {
    std::vector<unsigned char> px(static_cast<size_t>(side) * side * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = color.r;
        px[i + 1] = color.g;
        px[i + 2] = color.b;
        px[i + 3] = color.a;
    }
    CCTexture2D* texture = new CCTexture2D();
    bool ok = texture->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, side, side,
                                    CCSize(static_cast<float>(side), static_cast<float>(side)));
    CCSprite* sprite = ok ? CCSprite::createWithTexture(texture) : nullptr;
    // The sprite retains the texture, so the local reference is dropped on both paths. After a
    // failed init this frees the texture, and the caller gets null.
    texture->release();
    return sprite;
}

// A sprite showing text drawn by FreeType with the bundle's default font.
CCSprite* MakeTextSprite(const char* text, float size) {
    CCTexture2D* texture = new CCTexture2D();
    bool ok = texture->initWithString(text, "default", size);
    CCSprite* sprite = ok ? CCSprite::createWithTexture(texture) : nullptr;
    texture->release();
    return sprite;
}

class SceneRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing font fails the test instead of skipping it. TearDown still runs after a fatal
        // failure here, which is why it checks its strings for empty.
        ASSERT_TRUE(std::filesystem::exists(kChineseFont)) << "fonts-wqy-microhei is not installed";
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/scenerender_test_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        m_bundle = made;
        std::filesystem::create_directories(m_bundle + "/font");
        std::filesystem::create_symlink(kChineseFont, m_bundle + "/font/default.ttf");
        m_oldBundleRoot = CCFileUtils::sharedFileUtils()->getBundleRoot();
        CCFileUtils::sharedFileUtils()->setBundleRoot(m_bundle);
        // Drops fonts cached by earlier tests in the same process, so that the text here is drawn
        // with the font linked above.
        CCImage::purgeFontCached();

        ASSERT_TRUE(m_renderer.start(480, 320, 480, 320)) << "no offscreen GL ES 2.0 context";
    }

    void TearDown() override {
        m_renderer.stop();
        ccDrawFree();
        // The drawing colour is global and the test leaves it yellow, so it goes back to opaque
        // white for later tests.
        ccDrawColor4B(0xFFFFFFFFu);
        CCImage::purgeFontCached();
        if (!m_oldBundleRoot.empty()) CCFileUtils::sharedFileUtils()->setBundleRoot(m_oldBundleRoot);
        std::error_code ec;
        // Removing the tree deletes the font link itself, not the system font it points to. The
        // error code form keeps a failed removal from throwing.
        if (!m_bundle.empty()) std::filesystem::remove_all(m_bundle, ec);
    }

    bool at(int x, int y, const ccColor4B& want) const {
        return render_test_support::OffscreenRenderer::colorNear(m_renderer.pixelAt(x, y), want, 3);
    }

    // Pixels of the frame inside [x0, x1) x [y0, y1) clearly unlike the background.
    int textPixels(int x0, int y0, int x1, int y1) const {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                ccColor4B p = m_renderer.pixelAt(x, y);
                // Sums the differences of red, green and blue, ignoring alpha: (45, 55, 105) gives
                // 45 and is not counted, (0, 200, 0) gives 280 and is. Pixels outside the frame
                // read as black, which gives 160 and would count as text, so the box must stay
                // inside the frame.
                int d = std::abs(p.r - kBackground.r) + std::abs(p.g - kBackground.g) +
                        std::abs(p.b - kBackground.b);
                if (d > 90) ++count;
            }
        }
        return count;
    }

    render_test_support::OffscreenRenderer m_renderer;
    std::string m_bundle;
    std::string m_oldBundleRoot;
};

TEST_F(SceneRenderTest, FixtureSceneShowsLayerSpriteTextAndPrimitives) {
    CCScene* scene = CCScene::create();
    scene->addChild(CCLayerColor::create(kBackground));

    CCSprite* sprite = MakeSolidSprite(kOrange, 40);
    ASSERT_NE(sprite, nullptr);
    // Being 40 pixels wide, the sprite spans x 60 to 100 and y 220 to 260, so the checks at (61,
    // 221) and (58, 240) fall just inside and just outside it.
    sprite->setPosition(CCPoint(80, 240));
    scene->addChild(sprite);

    // "Chinese text" in Chinese, and ASCII.
    CCSprite* chinese = MakeTextSprite("\xe4\xb8\xad\xe6\x96\x87\xe6\xb5\x8b\xe8\xaf\x95", 32);
    ASSERT_NE(chinese, nullptr);
    chinese->setPosition(CCPoint(300, 250));
    scene->addChild(chinese);
    CCSprite* ascii = MakeTextSprite("Hello, World", 24);
    ASSERT_NE(ascii, nullptr);
    ascii->setPosition(CCPoint(300, 190));
    scene->addChild(ascii);

    scene->addChild(SceneRenderPrimitives::create([] {
        ccDrawSolidRect(CCPoint(330, 40), CCPoint(430, 100), ccc4f(0, 200 / 255.f, 0, 1));
        // From the top byte down this is alpha, red, green, blue, so opaque yellow. It applies to
        // the lines that follow; the rectangle takes its own colour.
        ccDrawColor4B(0xFFFFFF00u);
        // Half coordinates run the line through pixel centres: y = 120.5 fills row 120, while row
        // 122 stays background.
        ccDrawLine(CCPoint(20.5f, 120.5f), CCPoint(200.5f, 120.5f));
        ccVertex2F cross[4] = {{260.5f, 20.5f}, {260.5f, 140.5f}, {240.5f, 60.5f}, {280.5f, 60.5f}};
        // The count is of lines, not points: the four points pair up into a vertical at x = 260
        // and a horizontal at y = 60.
        ccDrawLines(cross, 2);
    }));

    CCDirector::sharedDirector()->runWithScene(scene);
    m_renderer.runFrames(2);
    ASSERT_TRUE(m_renderer.readPixels());
    EXPECT_TRUE(m_renderer.saveScreenshot("SceneRender", "fixture_scene"));

    // Background, sprite, primitives.
    EXPECT_TRUE(at(10, 10, kBackground));
    EXPECT_TRUE(at(470, 310, kBackground));
    EXPECT_TRUE(at(80, 240, kOrange));
    EXPECT_TRUE(at(61, 221, kOrange));
    EXPECT_TRUE(at(58, 240, kBackground));
    EXPECT_TRUE(at(100, 120, kYellow));
    EXPECT_TRUE(at(260, 100, kYellow));
    EXPECT_TRUE(at(250, 60, kYellow));
    EXPECT_TRUE(at(100, 122, kBackground));
    EXPECT_TRUE(at(380, 70, kGreen));
    EXPECT_TRUE(at(329, 70, kBackground));

    // Text: every one of the four Chinese characters leaves glyph pixels in
    // its quarter of the box, and the box is not a filled block.
    CCRect box = chinese->boundingBox();
    ASSERT_GT(box.size.width, 4 * 20.f);
    ASSERT_GT(box.size.height, 20.f);
    const int x0 = static_cast<int>(box.getMinX()), y0 = static_cast<int>(box.getMinY());
    const int w = static_cast<int>(box.size.width), h = static_cast<int>(box.size.height);
    for (int q = 0; q < 4; ++q) {
        // Multiplying before dividing makes the quarters meet without gaps: a width of 130 splits
        // at 0, 32, 65, 97 and 130.
        EXPECT_GT(textPixels(x0 + q * w / 4, y0, x0 + (q + 1) * w / 4, y0 + h), 20) << "character " << q;
    }
    EXPECT_LT(textPixels(x0, y0, x0 + w, y0 + h), w * h * 3 / 4);

    CCRect asciiBox = ascii->boundingBox();
    ASSERT_GT(asciiBox.size.width, 60.f);
    const int ax0 = static_cast<int>(asciiBox.getMinX()), ay0 = static_cast<int>(asciiBox.getMinY());
    const int aw = static_cast<int>(asciiBox.size.width), ah = static_cast<int>(asciiBox.size.height);
    // Each half is checked by itself, so text cut off after its first letters would fail.
    EXPECT_GT(textPixels(ax0, ay0, ax0 + aw / 2, ay0 + ah), 30);
    EXPECT_GT(textPixels(ax0 + aw / 2, ay0, ax0 + aw, ay0 + ah), 30);
    // Outside the text boxes the background is untouched.
    EXPECT_EQ(textPixels(150, 280, 250, 300), 0);
}

}  // namespace scenerender_test
