#pragma once
// A sprite showing a text drawn with FreeType, as CCTexture2D::initWithString
// would draw it. The text comes from the shared glyph atlas (CCGlyphAtlas.h):
// a text in a small box (a name, a button's caption) or an outlined one as
// the image of its ink in an atlas page, one quad; a larger box as a quad
// per glyph (or its ink's image, where glyphs share pixels). Labels and the
// sprites around them share draw calls. Only a text the atlas can't hold
// (glyphs or an image too large, the built-in font) gets a texture of its
// own. The text is laid out again only when the text, font, size,
// dimensions, alignments or outline actually change; the content size is
// the text image's size in points.

#include <string>
#include <vector>

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {

class CCGlyphEntry;

class CCLabelTTF : public CCSprite, public CCLabelProtocol {
public:
    CCLabelTTF();
    ~CCLabelTTF() override;

    // How the text is drawn.
    enum TextDrawing {
        kTextDrawsNothing,  // no text, or it can't be drawn
        kTextDrawsGlyphs,   // a quad per glyph from the atlas (a large box)
        kTextDrawsImage,    // the text's image from the atlas (a small box, or outlined)
        kTextDrawsTexture,  // a texture of its own
    };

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

    // How many times the text was laid out (each costs a FreeType pass).
    unsigned int getTextureUpdateCount() const { return m_uTextureUpdates; }
    TextDrawing getTextDrawing() const { return m_eDrawing; }
    // The atlas entries drawn (tests, memory accounting).
    unsigned int getGlyphQuadCount() const { return static_cast<unsigned int>(m_glyphQuads.size()); }

    // The text's image as a texture of its own. A label drawn from the atlas
    // makes it on the first call (and keeps it until the text changes), for
    // callers that read or reuse the picture; it is not what is drawn.
    CCTexture2D* getTexture() override;

    void draw() override;

protected:
    // Lays the text out and takes its size. When the text can't be drawn (no
    // usable font, an empty text) the label shows nothing.
    bool updateTexture();
    // Lets go of the atlas entries and the own texture.
    void releaseText();
    // The text as CCTexture2D::initWithString draws it; null when it can't.
    CCTexture2D* newTextTexture();
    // Quads from the atlas for a text w x h pixels; false when the atlas
    // can't hold it.
    bool layoutFromAtlas(int w, int h, int firstY, int halign, int pixelSize);
    void addGlyphQuad(CCGlyphEntry* entry, long left, long top, int w, int h, float scale);
    void addImageQuad(CCGlyphEntry* image, int w, int h, float scale);
    // The quad of the box (x0, y0)-(x1, y1) of the text's pixels, the entry's
    // top left standing at (left, top); retains the entry.
    void addAtlasQuad(CCGlyphEntry* entry, long left, long top, long x0, long y0, long x1, long y1, int h,
                      float scale);

    CCSize m_tDimensions;
    CCTextAlignment m_hAlignment;
    CCVerticalTextAlignment m_vAlignment;
    std::string m_fontName;
    float m_fFontSize;
    std::string m_string;
    bool m_bOutline;
    unsigned int m_uTextureUpdates;

    TextDrawing m_eDrawing;
    // Quads in the label's space (points, no colour; texels counted from the
    // entry's content), each with the entry it samples (retained).
    std::vector<ccV3F_C4B_T2F_Quad> m_glyphQuads;
    std::vector<CCGlyphEntry*> m_glyphEntries;
    // The text's own texture made by getTexture() (retained); a label drawn
    // from a texture of its own holds it as the sprite's texture instead.
    CCTexture2D* m_pTextTexture;
    // Draw-time copies with colour and flips.
    std::vector<ccV3F_C4B_T2F_Quad> m_drawQuads;
};

}  // namespace cocos2d
