/*
 * Shifts the hue, saturation and lightness of RGBA pixels, writing over the image's own bytes. The
 * shifts are fixed at creation, where createForShapeColour first turns degrees and percent into
 * fractions. DoPretreatment walks the pixels and hands each to ShiftPixel, which applies lightness
 * to the channels, converts to hue and saturation, shifts those and converts back through
 * HueToChannel.
 */
#include "map/CCHSLPretreatment.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "cocos2d/CCImage.h"

namespace Tessarine {

namespace {

// The sheets were tuned with these single-precision constants, not exact
// thirds and sixths.
const float kThird = 0.333333f;
const float kSixth = 0.166667f;
const float kTwoThirds = 0.666666f;
const float kEps = 0.000005f;

float Clamp01(float v) {
    if (v < 0.0f) return 0.0f;
    if (v > 1.0f) return 1.0f;
    return v;
}

// Shifts outside -1..1 (or not numbers at all) from a record must not wrap a
// byte or convert a NaN; inside the range this changes nothing.
int ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v > 1.0f) return 255;
    return static_cast<int>(v * 255.0f);
}

// Reads one channel off the hue circle: it rises from p to q over the first sixth, holds q until a
// half, falls back by two thirds and then stays at p. With p 0, q 1 and t 1/12 the result is 0.5.
float HueToChannel(float p, float q, float t) {
    if (t < 0.0f) t += 1.0f;
    if (t > 1.0f) t -= 1.0f;
    if (6.0f * t < 1.0f) return p + (q - p) * 6.0f * t;
    if (2.0f * t < 1.0f) return q;
    if (3.0f * t < 2.0f) return p + (q - p) * (kTwoThirds - t) * 6.0f;
    return p;
}

}  // namespace

CCHSLPretreatment* CCHSLPretreatment::create(float hue, float saturation, float lightness) {
    CCHSLPretreatment* result = new CCHSLPretreatment();
    result->m_fHue = hue;
    result->m_fSaturation = saturation;
    result->m_fLightness = lightness;
    result->autorelease();
    return result;
}

CCHSLPretreatment* CCHSLPretreatment::createForShapeColour(float h, float s, float l) {
    const float epsilon = 1e-4f;
    if (!(std::fabs(h) > epsilon || std::fabs(s) > epsilon || std::fabs(l) > epsilon)) return nullptr;
    // Moves degrees onto 0..1 for inputs of -360..360: 90 gives 1.25 and then 0.25, -90 gives
    // 0.75.
    float hue = (h + 360.0f) / 360.0f;
    if (hue > 1.0f) hue -= 1.0f;
    return create(hue, s / 100.0f, l / 100.0f);
}

bool CCHSLPretreatment::isEqual(const cocos2d::CCObject* other) {
    const CCHSLPretreatment* o = dynamic_cast<const CCHSLPretreatment*>(other);
    if (!o) return false;
    return std::fabs(m_fHue - o->m_fHue) <= 0.0001f && std::fabs(m_fSaturation - o->m_fSaturation) <= 0.0001f &&
           std::fabs(m_fLightness - o->m_fLightness) <= 0.0001f;
}

void CCHSLPretreatment::GetHashString(std::string& out) const {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "HSL:%1.4f,%1.4f,%1.4f", m_fHue, m_fSaturation, m_fLightness);
    out = buffer;
}

void CCHSLPretreatment::ShiftPixel(unsigned char* px, float hue, float saturation, float lightness) {
    float r = px[0] / 255.0f;
    float g = px[1] / 255.0f;
    float b = px[2] / 255.0f;
    const float a = px[3] / 255.0f;

    // Lightness acts before the conversion, so hue and saturation are measured on the already
    // lightened or darkened colour.
    if (lightness < 0.0f) {
        r *= 1.0f + lightness;
        g *= 1.0f + lightness;
        b *= 1.0f + lightness;
    } else {
        r += (1.0f - r) * lightness;
        g += (1.0f - g) * lightness;
        b += (1.0f - b) * lightness;
    }

    float max = r > g ? r : g;
    if (b > max) max = b;
    float min = r < g ? r : g;
    if (b < min) min = b;
    const float d = max - min;
    float l = (max + min) * 0.5f;
    float h = 0.0f;
    float s = 0.0f;
    // Below this spread the pixel counts as grey, and the divisions by d are skipped.
    if (d >= kEps) {
        if (max - r < kEps) {
            h = (g - b) / d * kSixth;
            // A red maximum with less green than blue gives a negative angle, hence the added
            // turn: 1, 0, 0.5 gives -0.083 and then 0.917.
            if (g < b) h += 1.0f;
        } else if (max - g < kEps) {
            h = (b - r) / d * kSixth + kThird;
        } else if (max - b < kEps) {
            h = (r - g) / d * kSixth + kTwoThirds;
        }
        if (l < kEps)
            s = 0.0f;
        else if (l <= 0.5f)
            s = d / (max + min);
        else
            s = d / (2.0f - max - min);
    }
    h = Clamp01(h);
    s = Clamp01(s);
    l = Clamp01(l);

    h += hue;
    if (h > 1.0f) h -= 1.0f;

    // A rise closes part of the gap to 1, a fall scales down: 0.4 becomes 0.7 at +0.5 and 0.2 at
    // -0.5. A grey pixel arrives with saturation 0 and hue 0, so a rise tints it with the hue
    // shift itself.
    if (saturation >= 0.0f)
        s += (1.0f - s) * saturation;
    else
        s *= 1.0f + saturation;
    s = Clamp01(s);

    if (s < kEps) {
        r = g = b = l;
    } else {
        const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
        const float p = 2.0f * l - q;
        r = HueToChannel(p, q, h + kThird);
        g = HueToChannel(p, q, h);
        b = HueToChannel(p, q, h - kThird);
    }

    px[0] = static_cast<unsigned char>(ToByte(r));
    px[1] = static_cast<unsigned char>(ToByte(g));
    px[2] = static_cast<unsigned char>(ToByte(b));
    px[3] = static_cast<unsigned char>(ToByte(a));
}

void CCHSLPretreatment::DoPretreatment(cocos2d::CCImage& image) const {
    unsigned char* data = image.getData();
    // The walk steps four bytes a pixel, which an image without alpha would not fill.
    if (!data || !image.hasAlpha()) return;
    const size_t pixels = static_cast<size_t>(image.getWidth()) * image.getHeight();
    for (size_t i = 0; i < pixels; ++i) ShiftPixel(data + i * 4, m_fHue, m_fSaturation, m_fLightness);
}

}  // namespace Tessarine
