#pragma once
// Recolours a decoded sprite sheet by a hue, saturation and lightness shift,
// so figures that share one sheet can be told apart. The texture cache keys
// each variant by the path plus GetHashString, so a variant decodes once.

#include <string>

#include "cocos2d/CCImagePretreatment.h"

namespace cocos2d {
class CCImage;
}

namespace Tessarine {

class CCHSLPretreatment : public cocos2d::CCImagePretreatment {
public:
    CCHSLPretreatment() : m_fHue(0), m_fSaturation(0), m_fLightness(0) {}

    // Each shift is meant for -1..1; autoreleased.
    static CCHSLPretreatment* create(float hue, float saturation, float lightness);
    // The recolouring of a record's shape colour (hue in degrees, saturation
    // and lightness in percent); null when all three are within 0.0001 of 0.
    static CCHSLPretreatment* createForShapeColour(float h, float s, float l);

    // Within 0.0001 on each shift.
    bool isEqual(const cocos2d::CCObject* other) override;
    // Runs on the texture loader's thread too: reads only the shifts.
    void DoPretreatment(cocos2d::CCImage& image) const override;
    // "HSL:%1.4f,%1.4f,%1.4f".
    void GetHashString(std::string& out) const override;

    float getHue() const { return m_fHue; }
    float getSaturation() const { return m_fSaturation; }
    float getLightness() const { return m_fLightness; }

    // The shift of one RGBA pixel, in place.
    static void ShiftPixel(unsigned char* rgba, float hue, float saturation, float lightness);

protected:
    float m_fHue;
    float m_fSaturation;
    float m_fLightness;
};

}  // namespace Tessarine
