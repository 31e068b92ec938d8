// The whole input path in one go: SDL mouse events pushed into an offscreen
// window, the director's frame polling them, the GL view converting them, the
// game's touch dispatcher turning them into press and click, and a menu item
// running its handler.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "app/PallwickTouchDispatcher.h"
#include "cocos2d.h"
#include "engine/ImageTestSupport.h"
#include "engine/RenderTestSupport.h"

using namespace cocos2d;

namespace touch_e2e_test {

class ClickTarget : public CCObject {
public:
    int clicks = 0;
    CCObject* sender = nullptr;
    void onClick(CCObject* s) {
        ++clicks;
        sender = s;
    }
};

SDL_Event mouseEvent(Uint32 type, int x, int y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// 640 x 480 pixels showing a 320 x 200 design area: scale 2, bars of 40
// pixels above and below. A design point (x, y) sits at window pixel
// (2x, 40 + 2 (200 - y)).
class TouchEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(renderer.start(640, 480, 320, 200, kResolutionShowAll))
            << "no offscreen GL window: " << SDL_GetError();
        CCImage::purgeFontCached();
        bundle.link("font/default.ttf", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
        director = CCDirector::sharedDirector();
        target = new ClickTarget();

        CCScene* scene = CCScene::create();
        scene->setTouchFlags(kCCNodeTouchChild | kCCNodeTouchPassOn);
        scene->addChild(CCLayerColor::create(ccc4(30, 30, 60, 255), 320, 200));
        CCLabelTTF* label = CCLabelTTF::create("开始", "default", 24);
        item = CCMenuItemLabel::create(label, target, menu_selector(ClickTarget::onClick));
        menu = CCMenu::create(item, nullptr);
        menu->ignoreAnchorPointForPosition(true);
        menu->setContentSize(CCSize(320, 200));
        menu->setPosition(CCPointZero);
        item->setPosition(ccp(160, 100));
        scene->addChild(menu);
        director->runWithScene(scene);

        dispatcher = PallwickTouchDispatcher::create();
        director->setNativeTouchDispatcher(dispatcher);
        renderer.runFrames(1);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        renderer.stop();
        if (target) target->release();
        CCImage::purgeFontCached();
    }
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    image_test_support::TempBundle bundle;
    render_test_support::OffscreenRenderer renderer;
    CCDirector* director = nullptr;
    ClickTarget* target = nullptr;
    CCMenu* menu = nullptr;
    CCMenuItemLabel* item = nullptr;
    PallwickTouchDispatcher* dispatcher = nullptr;
};

TEST_F(TouchEndToEndTest, MouseClickOnAMenuItemRunsItsHandler) {
    push(mouseEvent(SDL_MOUSEBUTTONDOWN, 320, 240));
    renderer.runFrames(1);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(dispatcher->getCurrentNode(), item);
    EXPECT_EQ(target->clicks, 0);
    if (renderer.readPixels()) renderer.saveScreenshot("TouchEndToEnd", "pressed");

    push(mouseEvent(SDL_MOUSEBUTTONUP, 320, 240));
    renderer.runFrames(1);
    EXPECT_EQ(target->clicks, 1);
    EXPECT_EQ(target->sender, item);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(dispatcher->getCurrentNode(), nullptr);
}

TEST_F(TouchEndToEndTest, ClickBesideTheItemOrDraggedOffRunsNothing) {
    // In the bar below the design area: no node there.
    push(mouseEvent(SDL_MOUSEBUTTONDOWN, 20, 470));
    push(mouseEvent(SDL_MOUSEBUTTONUP, 20, 470));
    renderer.runFrames(2);
    EXPECT_EQ(target->clicks, 0);

    // Pressed on the item, then slid far away: a drag, not a click.
    push(mouseEvent(SDL_MOUSEBUTTONDOWN, 320, 240));
    renderer.runFrames(1);
    push(mouseEvent(SDL_MOUSEMOTION, 600, 100));
    push(mouseEvent(SDL_MOUSEBUTTONUP, 600, 100));
    renderer.runFrames(2);
    EXPECT_EQ(target->clicks, 0);
    EXPECT_FALSE(item->isSelected());
}

}  // namespace touch_e2e_test
