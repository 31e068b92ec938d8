#include "cocos2d/CCUtil.h"

#include <SDL.h>

namespace cocos2d {

void CCUtil::getClipboardText(std::string& text) {
    text.clear();
    // The clipboard belongs to the video subsystem; asking without it would fail anyway.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    char* clip = SDL_GetClipboardText();
    if (!clip) return;
    text = clip;
    // SDL hands out a copy (an empty one on failure) that is ours to free.
    SDL_free(clip);
}

}  // namespace cocos2d
