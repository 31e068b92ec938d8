// The clipboard text: the process's own clipboard without the video
// subsystem, the system clipboard's UTF-8 text with it; a clipboard without
// text leaves the argument as it was.

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "cocos2d/CCUtil.h"

using namespace cocos2d;

namespace ccutil_test {

TEST(CCUtilClipboard, InMemoryWithoutVideo) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "the video subsystem is already running in this process";
    CCUtil::setClipboardText(nullptr);
    std::string text = "stale";
    CCUtil::getClipboardText(text);
    EXPECT_EQ(text, "stale") << "no text on the clipboard keeps the argument";

    CCUtil::setClipboardText("copied");
    CCUtil::getClipboardText(text);
    EXPECT_EQ(text, "copied");

    CCUtil::setClipboardText("");
    text = "kept";
    CCUtil::getClipboardText(text);
    EXPECT_EQ(text, "kept");
}

TEST(CCUtilClipboard, ReadsTheClipboardText) {
    const bool started = !SDL_WasInit(SDL_INIT_VIDEO);
    if (started) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    }
    const char* const chinese = "\xE4\xB8\xAD\xE6\x96\x87 text";  // 中文
    CCUtil::setClipboardText(chinese);
    std::string text = "stale";
    CCUtil::getClipboardText(text);
    EXPECT_EQ(text, chinese);

    // A clipboard without text leaves the old one.
    CCUtil::setClipboardText("");
    text = "stale";
    CCUtil::getClipboardText(text);
    EXPECT_EQ(text, "stale");
    if (started) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
}

}  // namespace ccutil_test
