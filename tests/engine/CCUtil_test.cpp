// The clipboard text: empty without the video subsystem, the clipboard's
// UTF-8 text with it.

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "cocos2d/CCUtil.h"

using namespace cocos2d;

namespace ccutil_test {

TEST(CCUtilClipboard, EmptyWithoutVideo) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "the video subsystem is already running in this process";
    std::string text = "stale";
    CCUtil::getClipboardText(text);
    EXPECT_EQ(text, "");
}

TEST(CCUtilClipboard, ReadsTheClipboardText) {
    const bool started = !SDL_WasInit(SDL_INIT_VIDEO);
    if (started) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    }
    const char* const chinese = "\xE4\xB8\xAD\xE6\x96\x87 text";  // 中文
    ASSERT_EQ(SDL_SetClipboardText(chinese), 0) << SDL_GetError();
    std::string text = "stale";
    CCUtil::getClipboardText(text);
    EXPECT_EQ(text, chinese);

    // An empty clipboard gives an empty text, not the old one.
    ASSERT_EQ(SDL_SetClipboardText(""), 0) << SDL_GetError();
    text = "stale";
    CCUtil::getClipboardText(text);
    EXPECT_EQ(text, "");
    if (started) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
}

}  // namespace ccutil_test
