#include "cocos2d/CCUtil.h"

#include <SDL.h>

#include <mutex>

namespace cocos2d {

namespace ccutil_detail {
// The clipboard of a process without a video subsystem (the none view, tests).
std::mutex g_clipboardLock;
std::string g_clipboardText;
}  // namespace ccutil_detail

void CCUtil::getClipboardText(std::string& text) {
    // The system clipboard belongs to the video subsystem; without it the
    // process keeps its own.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        std::lock_guard<std::mutex> lock(ccutil_detail::g_clipboardLock);
        if (!ccutil_detail::g_clipboardText.empty()) text = ccutil_detail::g_clipboardText;
        return;
    }
    if (!SDL_HasClipboardText()) return;
    char* clip = SDL_GetClipboardText();
    if (!clip) return;
    // SDL hands out a copy (an empty one on failure) that is ours to free.
    if (*clip) text = clip;
    SDL_free(clip);
}

void CCUtil::setClipboardText(const char* text) {
    const char* value = text ? text : "";
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        std::lock_guard<std::mutex> lock(ccutil_detail::g_clipboardLock);
        ccutil_detail::g_clipboardText = value;
        return;
    }
    SDL_SetClipboardText(value);
}

}  // namespace cocos2d
