#pragma once
// A recolouring step run on a decoded image before the texture cache makes a
// texture of it (on the loader thread for asynchronous loads). Textures made
// with a pretreatment are cached under the path plus GetHashString's text.

#include <string>

#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCImage;

class CCImagePretreatment : public CCObject {
public:
    // Changes the image's pixels in place. May run on the loader thread, so it
    // must touch nothing but the image and the pretreatment's own constants.
    virtual void DoPretreatment(CCImage& image) const = 0;
    // Text that tells this pretreatment's result apart from any other's.
    virtual void GetHashString(std::string& out) const = 0;
};

}  // namespace cocos2d
