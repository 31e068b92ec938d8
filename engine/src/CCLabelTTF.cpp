#include "cocos2d/CCLabelTTF.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "CCTextOutline.h"
#include "CCTextPixels.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFreeType2.h"
#include "cocos2d/CCGlyphAtlas.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCQuadBatch.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/ccGLStateCache.h"

namespace cocos2d {

CCLabelTTF::CCLabelTTF()
    : m_tDimensions(CCSizeZero),
      m_hAlignment(kCCTextAlignmentCenter),
      m_vAlignment(kCCVerticalTextAlignmentTop),
      m_fontName("Helvetica"),
      m_fFontSize(12.0f),
      m_bOutline(false),
      m_uTextureUpdates(0),
      m_eDrawing(kTextDrawsNothing),
      m_pTextTexture(nullptr) {}

CCLabelTTF::~CCLabelTTF() {
    releaseText();
}

CCLabelTTF* CCLabelTTF::create() {
    CCLabelTTF* label = new CCLabelTTF();
    if (label->init()) {
        label->autorelease();
        return label;
    }
    CCReleaseFailedInit(label);
    return nullptr;
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize) {
    return create(string, fontName, fontSize, CCSizeZero, kCCTextAlignmentCenter, kCCVerticalTextAlignmentTop,
                  false);
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize,
                               const CCSize& dimensions, CCTextAlignment hAlignment) {
    return create(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop, false);
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize,
                               const CCSize& dimensions, CCTextAlignment hAlignment,
                               CCVerticalTextAlignment vAlignment) {
    return create(string, fontName, fontSize, dimensions, hAlignment, vAlignment, false);
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize,
                               const CCSize& dimensions, CCTextAlignment hAlignment,
                               CCVerticalTextAlignment vAlignment, bool outline) {
    CCLabelTTF* label = new CCLabelTTF();
    if (label->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, outline)) {
        label->autorelease();
        return label;
    }
    CCReleaseFailedInit(label);
    return nullptr;
}

bool CCLabelTTF::init() {
    return initWithString("", "Helvetica", 12.0f);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize) {
    return initWithString(string, fontName, fontSize, CCSizeZero, kCCTextAlignmentLeft,
                          kCCVerticalTextAlignmentTop, false);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize,
                                const CCSize& dimensions, CCTextAlignment hAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop,
                          false);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize,
                                const CCSize& dimensions, CCTextAlignment hAlignment,
                                CCVerticalTextAlignment vAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, false);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize,
                                const CCSize& dimensions, CCTextAlignment hAlignment,
                                CCVerticalTextAlignment vAlignment, bool outline) {
    if (!CCSprite::init()) return false;
    m_tDimensions = CCSizeMake(dimensions.width, dimensions.height);
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    m_fontName = fontName ? fontName : "";
    m_fFontSize = fontSize;
    m_bOutline = outline;
    m_string = string ? string : "";
    updateTexture();
    return true;
}

void CCLabelTTF::setString(const char* label) {
    const char* text = label ? label : "";
    if (m_string == text) return;
    m_string = text;
    updateTexture();
}

void CCLabelTTF::setHorizontalAlignment(CCTextAlignment alignment) {
    if (alignment == m_hAlignment) return;
    m_hAlignment = alignment;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setVerticalAlignment(CCVerticalTextAlignment verticalAlignment) {
    if (verticalAlignment == m_vAlignment) return;
    m_vAlignment = verticalAlignment;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setDimensions(const CCSize& dim) {
    if (dim.width == m_tDimensions.width && dim.height == m_tDimensions.height) return;
    m_tDimensions = dim;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setFontSize(float fontSize) {
    if (fontSize == m_fFontSize) return;
    m_fFontSize = fontSize;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setFontName(const char* fontName) {
    const char* name = fontName ? fontName : "";
    if (m_fontName == name) return;
    m_fontName = name;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setOutline(bool outline) {
    if (outline == m_bOutline) return;
    m_bOutline = outline;
    if (!m_string.empty()) updateTexture();
}

// ---- layout ----

namespace cclabelttf_detail {

// The image alignment (high nibble vertical, low nibble horizontal).
int imageAlignment(CCTextAlignment h, CCVerticalTextAlignment v) {
    int align = v == kCCVerticalTextAlignmentTop ? 0x10 : v == kCCVerticalTextAlignmentBottom ? 0x20 : 0x30;
    align |= h == kCCTextAlignmentLeft ? 0x1 : h == kCCTextAlignmentRight ? 0x2 : 0x3;
    return align;
}

// Each glyph drawn, from the atlas: rendered into it the first time a face
// shows it at a size. A glyph the atlas can't take fails the walk.
class AtlasGlyphs : public FreeType2::GlyphVisitor {
public:
    struct Placed {
        CCGlyphEntry* entry;  // retained
        long left, top;
    };

    AtlasGlyphs(unsigned int generation, int pixelSize) : m_generation(generation), m_pixelSize(pixelSize) {}
    ~AtlasGlyphs() override {
        for (Placed& p : placed) p.entry->release();
    }

    void glyph(FT_Face face, unsigned int index, long left, long top) override {
        if (!ok) return;
        char key[96];
        std::snprintf(key, sizeof key, "g%u/%p/%d/%u", m_generation, static_cast<void*>(face), m_pixelSize, index);
        CCGlyphAtlas* atlas = CCGlyphAtlas::sharedGlyphAtlas();
        CCGlyphEntry* entry = atlas->find(key);
        if (!entry) {
            // Loaded only to be drawn into the atlas the first time.
            FT_GlyphSlot slot = FreeType2::loadGlyphSlot(face, index);
            if (!slot || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 ||
                slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || slot->bitmap.pitch < 0 ||
                !slot->bitmap.buffer)
                return;  // drawn as nothing
            const FT_Bitmap& bitmap = slot->bitmap;
            const int w = static_cast<int>(bitmap.width);
            const int h = static_cast<int>(bitmap.rows);
            if (w <= 0 || h <= 0) return;
            if (w > kCCGlyphMaxSide || h > kCCGlyphMaxSide) {
                ok = false;
                return;
            }
            // Coverage v as the pixel (v, v, v, v), as the text image has it.
            std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
            for (int r = 0; r < h; ++r) {
                const unsigned char* src = bitmap.buffer + static_cast<size_t>(r) * bitmap.pitch;
                unsigned char* dst = &rgba[static_cast<size_t>(r) * w * 4];
                for (int c = 0; c < w; ++c) std::memset(dst + c * 4, src[c], 4);
            }
            CCGlyphImage image = {rgba.data(), w, h, static_cast<size_t>(w) * 4, 0, {0, 0, 0, 0}, 0, 0};
            entry = atlas->add(key, image, kCCGlyphMaxSide);
            if (!entry) {
                ok = false;
                return;
            }
        }
        // Held from here: placing the next glyph may evict what no one holds.
        entry->retain();
        placed.push_back(Placed{entry, left, top});
    }

    void builtin(unsigned int, long, long) override { ok = false; }

    // Whether a pixel has ink of two glyphs.
    bool inkOverlaps() const {
        std::vector<const Placed*> byLeft;
        for (const Placed& p : placed) byLeft.push_back(&p);
        std::sort(byLeft.begin(), byLeft.end(),
                  [](const Placed* a, const Placed* b) { return a->left < b->left; });
        for (size_t i = 0; i < byLeft.size(); ++i) {
            const Placed& a = *byLeft[i];
            for (size_t j = i + 1; j < byLeft.size() && byLeft[j]->left < a.left + a.entry->getWidth(); ++j) {
                const Placed& b = *byLeft[j];
                const long top = std::max(a.top, b.top);
                const long bottom = std::min(a.top + a.entry->getHeight(), b.top + b.entry->getHeight());
                const long right = std::min(a.left + a.entry->getWidth(), b.left + b.entry->getWidth());
                for (long y = top; y < bottom; ++y)
                    for (long x = b.left; x < right; ++x) {
                        const unsigned char* ta =
                            a.entry->texelAt(static_cast<int>(x - a.left), static_cast<int>(y - a.top));
                        const unsigned char* tb =
                            b.entry->texelAt(static_cast<int>(x - b.left), static_cast<int>(y - b.top));
                        if (ta && tb && ta[3] && tb[3]) return true;
                    }
            }
        }
        return false;
    }

    // The glyphs' pixels into a w x h RGBA canvas as drawText writes them:
    // inked pixels replace, those beyond the canvas are skipped.
    void drawInto(unsigned char* canvas, int w, int h) const {
        for (const Placed& p : placed) {
            for (int r = 0; r < p.entry->getHeight(); ++r) {
                const long cy = p.top + r;
                if (cy < 0 || cy >= h) continue;
                for (int c = 0; c < p.entry->getWidth(); ++c) {
                    const long cx = p.left + c;
                    const unsigned char* texel = p.entry->texelAt(c, r);
                    if (!texel || texel[3] == 0 || cx < 0 || cx >= w) continue;
                    std::memcpy(canvas + (static_cast<size_t>(cy) * w + cx) * 4, texel, 4);
                }
            }
        }
    }

    std::vector<Placed> placed;
    bool ok = true;

private:
    unsigned int m_generation;
    int m_pixelSize;
};

}  // namespace cclabelttf_detail

void CCLabelTTF::releaseText() {
    for (CCGlyphEntry* entry : m_glyphEntries) entry->release();
    m_glyphEntries.clear();
    m_glyphQuads.clear();
    CC_SAFE_RELEASE_NULL(m_pTextTexture);
    m_eDrawing = kTextDrawsNothing;
}

CCTexture2D* CCLabelTTF::newTextTexture() {
    CCTexture2D* tex = new CCTexture2D();
    if (!m_string.empty() && tex->initWithString(m_string.c_str(), m_fontName.c_str(), m_fFontSize,
                                                 m_tDimensions, m_hAlignment, m_vAlignment, m_bOutline))
        return tex;
    tex->release();
    return nullptr;
}

void CCLabelTTF::addGlyphQuad(CCGlyphEntry* entry, long left, long top, int w, int h, float scale) {
    // The content and its transparent padding, within the text's box.
    const long p = kCCGlyphFringe;
    const long x0 = std::max(left - p, 0L);
    const long y0 = std::max(top - p, 0L);
    const long x1 = std::min(left + entry->getWidth() + p, static_cast<long>(w));
    const long y1 = std::min(top + entry->getHeight() + p, static_cast<long>(h));
    if (x0 >= x1 || y0 >= y1) return;
    addAtlasQuad(entry, left, top, x0, y0, x1, y1, h, scale);
}

void CCLabelTTF::addImageQuad(CCGlyphEntry* image, int w, int h, float scale) {
    // The image is the inked part of the text's box. Beyond a side inside
    // the box the padding holds the background and the quad takes it in, so
    // the filtered fringe is drawn; a side on the box's edge stops there,
    // its padding repeating the edge as a texture of the text would.
    const int ox = image->getOffsetX();
    const int oy = image->getOffsetY();
    const int x0 = ox > 0 ? ox - kCCGlyphFringe : 0;
    const int y0 = oy > 0 ? oy - kCCGlyphFringe : 0;
    const int x1 = ox + image->getWidth() < w ? ox + image->getWidth() + kCCGlyphFringe : w;
    const int y1 = oy + image->getHeight() < h ? oy + image->getHeight() + kCCGlyphFringe : h;
    addAtlasQuad(image, ox, oy, x0, y0, x1, y1, h, scale);
}

void CCLabelTTF::addAtlasQuad(CCGlyphEntry* entry, long left, long top, long x0, long y0, long x1, long y1, int h,
                              float scale) {
    // Texture coordinates in texels from the entry's content: a purge may
    // move the entry, so draw() adds where it is then and divides by the
    // page's side.
    const float u0 = static_cast<float>(x0 - left);
    const float u1 = static_cast<float>(x1 - left);
    const float v0 = static_cast<float>(y0 - top);
    const float v1 = static_cast<float>(y1 - top);
    // Rows run down, points up.
    const float lx0 = static_cast<float>(x0) / scale;
    const float lx1 = static_cast<float>(x1) / scale;
    const float ly0 = static_cast<float>(h - y0) / scale;
    const float ly1 = static_cast<float>(h - y1) / scale;
    ccV3F_C4B_T2F_Quad quad;
    std::memset(&quad, 0, sizeof quad);
    quad.tl.vertices = vertex3(lx0, ly0, 0);
    quad.tl.texCoords = tex2(u0, v0);
    quad.bl.vertices = vertex3(lx0, ly1, 0);
    quad.bl.texCoords = tex2(u0, v1);
    quad.tr.vertices = vertex3(lx1, ly0, 0);
    quad.tr.texCoords = tex2(u1, v0);
    quad.br.vertices = vertex3(lx1, ly1, 0);
    quad.br.texCoords = tex2(u1, v1);
    entry->retain();
    m_glyphEntries.push_back(entry);
    m_glyphQuads.push_back(quad);
}

bool CCLabelTTF::layoutFromAtlas(int w, int h, int firstY, int halign, int pixelSize) {
    FreeType2* ft = FreeType2::sharedFreeType2();
    const float scale = textContentScaleFactor();
    CCGlyphAtlas* atlas = CCGlyphAtlas::sharedGlyphAtlas();
    m_eDrawing = kTextDrawsImage;
    if (w <= 0 || h <= 0) return true;  // a box without pixels shows nothing

    // A text whose box is small enough, or whose look spans glyphs (the
    // outline's blur, ink of two glyphs on a pixel): its inked part as one
    // image in a page, made once per text from the glyphs there. Exactly the
    // text's own texture's pixels, in one quad.
    const bool small = w <= kCCGlyphMaxImageSide && h <= kCCGlyphMaxImageSide;
    char head[96];
    std::snprintf(head, sizeof head, "t%u/%d/%d/%d/%d/%d/%d/%zu:", ft->faceGeneration(), pixelSize, w, h,
                  firstY, halign, m_bOutline ? 1 : 0, m_fontName.size());
    const std::string key = head + m_fontName + m_string;
    if (CCGlyphEntry* image = atlas->find(key)) {
        addImageQuad(image, w, h, scale);
        return true;
    }

    cclabelttf_detail::AtlasGlyphs glyphs(ft->faceGeneration(), pixelSize);
    ft->visitText(glyphs, w, firstY, m_string.c_str(), halign);
    if (!glyphs.ok) return false;
    if (!small && !m_bOutline && !glyphs.inkOverlaps()) {
        // A large box: a quad per glyph, where glyphs don't share pixels and
        // no outline blurs across them.
        for (const auto& placed : glyphs.placed)
            addGlyphQuad(placed.entry, placed.left, placed.top, w, h, scale);
        m_eDrawing = kTextDrawsGlyphs;
        return true;
    }
    // No glyph has ink (blanks): nothing to draw, outlined or not.
    if (glyphs.placed.empty()) return true;
    if (!small) {
        // Ink (with the outline's pixel around it) an image entry can't
        // hold: the text's own texture, without drawing a canvas in vain.
        long left = w, top = h, right = 0, bottom = 0;
        for (const auto& placed : glyphs.placed) {
            left = std::min(left, std::max(placed.left, 0L));
            top = std::min(top, std::max(placed.top, 0L));
            right = std::max(right, std::min(placed.left + placed.entry->getWidth(), static_cast<long>(w)));
            bottom = std::max(bottom, std::min(placed.top + placed.entry->getHeight(), static_cast<long>(h)));
        }
        if (right - left + 2 > kCCGlyphMaxImageSide || bottom - top + 2 > kCCGlyphMaxImageSide) return false;
    }

    // The text's own texture's pixels, as CCImage::initWithString makes them.
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    std::unique_ptr<unsigned char[]> owned(new (std::nothrow) unsigned char[bytes]());
    if (!owned) return false;
    unsigned char* canvas = owned.release();
    if (m_bOutline) fillOutlineBackground(canvas, bytes);
    glyphs.drawInto(canvas, w, h);
    if (m_bOutline && !outlineTextCanvas(canvas, w, h)) return false;
    owned.reset(canvas);
    // Its inked part; without ink there is nothing to draw.
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = canvas + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            if (!row[x * 4 + 3]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (right < 0) return true;
    CCGlyphImage cut;
    cut.rgba = canvas + (static_cast<size_t>(top) * w + left) * 4;
    cut.width = right - left + 1;
    cut.height = bottom - top + 1;
    cut.rowBytes = static_cast<size_t>(w) * 4;
    cut.edgeSides = (left == 0 ? kCCGlyphEdgeLeft : 0) | (right == w - 1 ? kCCGlyphEdgeRight : 0) |
                    (top == 0 ? kCCGlyphEdgeTop : 0) | (bottom == h - 1 ? kCCGlyphEdgeBottom : 0);
    // Beyond the ink the canvas holds its background (the outline's tint).
    if (m_bOutline) {
        const unsigned char tint[4] = {69, 12, 12, 0};
        std::memcpy(cut.background, tint, 4);
    } else {
        std::memset(cut.background, 0, 4);
    }
    cut.offsetX = left;
    cut.offsetY = top;
    CCGlyphEntry* image = atlas->add(key, cut, kCCGlyphMaxImageSide);
    if (!image) return false;
    addImageQuad(image, w, h, scale);
    return true;
}

bool CCLabelTTF::updateTexture() {
    ++m_uTextureUpdates;
    releaseText();
    const float scale = textContentScaleFactor();
    const int width = textPixels(m_tDimensions.width * scale);
    const int height = textPixels(m_tDimensions.height * scale);
    const int pixelSize = textPixels(m_fFontSize * scale);
    const int align = cclabelttf_detail::imageAlignment(m_hAlignment, m_vAlignment);

    // The measures of CCImage::initWithString.
    bool atlas = !m_string.empty();
    int w = 0;
    int h = 0;
    int firstY = 0;
    if (atlas) {
        FreeType2* ft = FreeType2::sharedFreeType2();
        atlas = ft->setFont(m_fontName.c_str(), pixelSize) != nullptr;
        if (atlas) {
            int textW = 0;
            int textH = 0;
            ft->getTextDrawSize(textW, textH, m_string.c_str(), width > 0 ? width : 0);
            w = width >= 1 ? width : textW;
            h = height >= 1 ? height : textH;
            const int vertical = align >> 4;
            firstY = vertical == 2 ? h - textH : vertical == 3 ? (h - textH) / 2 : 0;
            atlas = w <= CCImage::kMaxImageSide && h <= CCImage::kMaxImageSide &&
                    layoutFromAtlas(w, h, firstY, align & 0x0F, pixelSize);
            if (!atlas) releaseText();
        }
    }

    if (!atlas) {
        // The built-in font, text too large for the atlas, or nothing to draw.
        CCTexture2D* tex = newTextTexture();
        if (!tex) {
            // Nothing to show: no texture of stale text, an empty rect.
            setTexture(nullptr);
            setTextureRect(CCRectZero);
            return false;
        }
        setTexture(tex);
        tex->release();
        m_eDrawing = kTextDrawsTexture;
        CCRect rect = CCRectZero;
        rect.size = m_pobTexture->getContentSize();
        setTextureRect(rect);
        return true;
    }

    // Blending and colour as for the text's own texture: plain text is white
    // premultiplied, the outline's tinted background is not.
    setTexture(nullptr);
    const bool premultiplied = !m_bOutline;
    m_sBlendFunc.src = premultiplied ? CC_BLEND_SRC : CC_GL_SRC_ALPHA;
    m_sBlendFunc.dst = premultiplied ? CC_BLEND_DST : CC_GL_ONE_MINUS_SRC_ALPHA;
    setOpacityModifyRGB(premultiplied);
    setTextureRect(CCRect(0, 0, static_cast<float>(w) / scale, static_cast<float>(h) / scale));
    return true;
}

CCTexture2D* CCLabelTTF::getTexture() {
    if (m_eDrawing != kTextDrawsGlyphs && m_eDrawing != kTextDrawsImage) return m_pobTexture;
    if (!m_pTextTexture) m_pTextTexture = newTextTexture();
    return m_pTextTexture;
}

// ---- drawing ----

void CCLabelTTF::draw() {
    if (m_eDrawing == kTextDrawsTexture || m_pobBatchNode) {
        CCSprite::draw();
        return;
    }
    if (m_glyphQuads.empty() || !ccGLIsAvailable() || !getShaderProgram()) return;
    ccGLEnable(m_eGLServerState);
    m_drawQuads = m_glyphQuads;
    const ccColor4B color = m_sQuad.tl.colors;
    const float w = m_obContentSize.width;
    const float h = m_obContentSize.height;
    for (size_t i = 0; i < m_drawQuads.size(); ++i) {
        ccV3F_C4B_T2F_Quad& quad = m_drawQuads[i];
        const CCGlyphEntry* entry = m_glyphEntries[i];
        const float texel = 1.0f / static_cast<float>(entry->getPageSide());
        const float x = static_cast<float>(entry->getX());
        const float y = static_cast<float>(entry->getY());
        ccV3F_C4B_T2F* corners[4] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
        for (ccV3F_C4B_T2F* corner : corners) {
            corner->colors = color;
            corner->texCoords.u = (corner->texCoords.u + x) * texel;
            corner->texCoords.v = (corner->texCoords.v + y) * texel;
            if (m_bFlipX) corner->vertices.x = w - corner->vertices.x;
            if (m_bFlipY) corner->vertices.y = h - corner->vertices.y;
            corner->vertices.x += m_obOffsetPosition.x;
            corner->vertices.y += m_obOffsetPosition.y;
        }
    }
    // One run per page (glyphs of a text are almost always on one).
    size_t start = 0;
    while (start < m_drawQuads.size()) {
        CCTexture2D* page = m_glyphEntries[start]->getTexture();
        size_t end = start + 1;
        while (end < m_drawQuads.size() && m_glyphEntries[end]->getTexture() == page) ++end;
        ccGLBatchQuads(getShaderProgram(), page->getName(), m_sBlendFunc, &m_drawQuads[start],
                       static_cast<unsigned int>(end - start));
        start = end;
    }
}

}  // namespace cocos2d
