#pragma once
// A sprite showing a text drawn with FreeType (CCTexture2D::initWithString).
// The texture is rebuilt only when the text, font, size, dimensions,
// alignments or outline actually change; the content size is the texture's
// size in points.

#include <string>

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {

class CCLabelTTF : public CCSprite, public CCLabelProtocol {
public:
    CCLabelTTF();
    ~CCLabelTTF() override;

    // Autoreleased; null when the label can't be initialised.
    static CCLabelTTF* create();
    static CCLabelTTF* create(const char* string, const char* fontName, float fontSize);
    static CCLabelTTF* create(const char* string, const char* fontName, float fontSize,
                              const CCSize& dimensions, CCTextAlignment hAlignment);
    static CCLabelTTF* create(const char* string, const char* fontName, float fontSize,
                              const CCSize& dimensions, CCTextAlignment hAlignment,
                              CCVerticalTextAlignment vAlignment);
    static CCLabelTTF* create(const char* string, const char* fontName, float fontSize,
                              const CCSize& dimensions, CCTextAlignment hAlignment,
                              CCVerticalTextAlignment vAlignment, bool outline);

    // An empty text in "Helvetica" 12 (which falls back to the default font).
    bool init() override;
    // Dimensions (0, 0) size the label to its text; a width alone wraps it.
    bool initWithString(const char* string, const char* fontName, float fontSize);
    bool initWithString(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment);
    bool initWithString(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);
    // outline draws the text with a dark rim (the layouts' "fontBorder").
    bool initWithString(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment, bool outline);

    // ---- CCLabelProtocol ----
    // A null text is taken as the empty text.
    void setString(const char* label) override;
    const char* getString() override { return m_string.c_str(); }

    CCTextAlignment getHorizontalAlignment() { return m_hAlignment; }
    void setHorizontalAlignment(CCTextAlignment alignment);
    CCVerticalTextAlignment getVerticalAlignment() { return m_vAlignment; }
    void setVerticalAlignment(CCVerticalTextAlignment verticalAlignment);
    const CCSize& getDimensions() { return m_tDimensions; }
    void setDimensions(const CCSize& dim);
    float getFontSize() { return m_fFontSize; }
    void setFontSize(float fontSize);
    const char* getFontName() { return m_fontName.c_str(); }
    void setFontName(const char* fontName);
    bool isOutline() { return m_bOutline; }
    void setOutline(bool outline);

    // How many times the texture was built (a rebuild costs a FreeType pass).
    unsigned int getTextureUpdateCount() const { return m_uTextureUpdates; }

protected:
    // Renders the text into a new texture and takes its size. When the text
    // can't be drawn (no usable font, an empty text) the label shows nothing.
    bool updateTexture();

    CCSize m_tDimensions;
    CCTextAlignment m_hAlignment;
    CCVerticalTextAlignment m_vAlignment;
    std::string m_fontName;
    float m_fFontSize;
    std::string m_string;
    bool m_bOutline;
    unsigned int m_uTextureUpdates;
};

}  // namespace cocos2d
