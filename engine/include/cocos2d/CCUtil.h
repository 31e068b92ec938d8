#pragma once
// Small platform services the game asks of the engine.

#include <string>

namespace cocos2d {

class CCUtil {
public:
    // The system clipboard's text; empty when there is none or no video
    // subsystem is running to ask.
    static void getClipboardText(std::string& text);
};

}  // namespace cocos2d
