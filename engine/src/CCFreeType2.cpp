/*
 * Measures, wraps and draws UTF-8 text with FreeType faces, or with builtinfont when
 * usesBuiltinFont says so. setFont chooses the current face and size, bringing up the library and
 * default face first if needed, and measuring and drawing then work from that shared state.
 * getTextLineSize finds where a line ends; visitLine walks the same characters again and passes
 * glyph positions to a GlyphVisitor, which for a canvas is CanvasWriter. Both take advances from
 * the same metrics cache, so measured and drawn widths agree. destroyAll drops faces, cache and
 * font data together, and the next setFont starts over.
 */
#include "cocos2d/CCFreeType2.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <tuple>

#include "CCBuiltinFont.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

namespace cocos2d {

namespace ccfreetype2_detail {

// Glyph bitmaps above this many pixels per side are not asked for.
const int kMaxFontPixelSize = 1024;

// Brings a requested size into 0 to 1024: -5 gives 0, 24 stays 24 and 2000 gives 1024.
int clampPixelSize(int size) {
    if (size < 0) return 0;  // FreeType takes 0 as its smallest size
    return std::min(size, kMaxFontPixelSize);
}

int yPpemOf(FT_Face face) {
    return face && face->size ? face->size->metrics.y_ppem : 0;
}

}  // namespace ccfreetype2_detail

// ---- UTF-8 ----

unsigned int FontGather::_utf8_next(const char*& p) {
    int len = 0;
    return _utf8_next_len(p, len);
}

// Decodes one character, moves p past it and reports the bytes used in len. At the terminating
// zero it returns 0 with len 0 and leaves p where it is, so a caller's loop has to test for the
// end itself.
unsigned int FontGather::_utf8_next_len(const char*& p, int& len) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(p);
    len = 0;
    unsigned int lead = s[0];
    if (lead == 0) return 0;
    if (lead < 0x80) {
        len = 1;
        ++p;
        return lead;
    }
    // Continuation bytes are taken as they come; a zero ends the sequence early
    // and is never stepped over.
    int need = (lead & 0xE0) == 0xC0 ? 1 : 2;
    // The lead byte gives the top bits and each following byte adds six. E2 82 AC starts as 2,
    // becomes 0x82, then 0x20AC.
    unsigned int code = (need == 1) ? (lead & 0x1F) : (lead & 0x0F);
    int used = 1;
    for (int i = 0; i < need; ++i) {
        unsigned int next = s[used];
        if (next == 0) {
            // Bits of the absent bytes are filled with zeros: E2 82 followed by the terminator
            // gives 0x82 << 6 = 0x2080, with two bytes used.
            code <<= 6 * (need - i);
            break;
        }
        code = (code << 6) | (next & 0x3F);
        ++used;
    }
    len = used;
    p += used;
    return code;
}

// ---- the renderer ----

const char* const FreeType2::kDefaultFontName = "font/default.ttf";
FreeType2* FreeType2::s_pInstance = nullptr;

FreeType2::FreeType2()
    : m_pLibrary(nullptr),
      m_pCurrentFace(nullptr),
      m_pFallbackFace(nullptr),
      m_bStarted(false),
      m_nPixelSize(0),
      m_uFaceGeneration(0),
      m_uMetricsCount(0) {}

FreeType2::~FreeType2() {
    destroyAll();
}

FreeType2* FreeType2::sharedFreeType2() {
    // Lives until exit; the destructor closes what is still open.
    static FreeType2 instance;
    s_pInstance = &instance;
    return s_pInstance;
}

// Empties the shared instance without deleting it, so pointers to it stay usable. Does nothing if
// sharedFreeType2 was never called.
void FreeType2::Destroy() {
    if (s_pInstance) s_pInstance->destroyAll();
}

// The order matters: faces are closed before their library, and the font data is released last
// because open faces read from it. Running it twice is harmless, since each pointer and container
// is reset.
void FreeType2::destroyAll() {
    for (auto& entry : m_faces) {
        // Each map entry owns one reference to its face, so a face stored under two names is
        // closed twice and freed on the second call. Entries for fonts that failed to open hold
        // null.
        if (entry.second) FT_Done_Face(entry.second);
    }
    m_faces.clear();
    ++m_uFaceGeneration;
    // A face opened later may get a closed one's address.
    m_metrics.clear();
    m_uMetricsCount = 0;
    m_pCurrentFace = nullptr;
    m_pFallbackFace = nullptr;
    if (m_pLibrary) FT_Done_FreeType(m_pLibrary);
    m_pLibrary = nullptr;
    for (CCByteArray* data : m_keptData) data->release();
    m_keptData.clear();
    m_bStarted = false;
    m_nPixelSize = 0;
    m_strDefaultFont.clear();
}

// Returns a face carrying one reference for the caller to store in m_faces, or null. A file that
// can't be read yields the fallback face, while data FreeType can't use yields null.
FT_Face FreeType2::openFace(const std::string& fileName) {
    // Kept across purges: the fonts are read again after every one.
    CCByteArray* data = CCFileUtils::sharedFileUtils()->getKeptFileData(fileName.c_str());
    if (!data) {
        // The fallback will sit in m_faces under another name too, and destroyAll closes it once
        // per entry, so it needs an extra reference.
        if (m_pFallbackFace) FT_Reference_Face(m_pFallbackFace);
        return m_pFallbackFace;
    }
    FT_Face face = nullptr;
    if (!m_pLibrary || data->getLength() == 0 ||
        FT_New_Memory_Face(m_pLibrary, data->getData(), static_cast<FT_Long>(data->getLength()), 0, &face) !=
            0) {
        data->release();
        return nullptr;
    }
    // metricsOf looks characters up by Unicode code point, so a face without such a charmap is
    // turned down.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(face);
        data->release();
        return nullptr;
    }
    // FreeType reads the face from this memory for as long as the face lives.
    m_keptData.push_back(data);
    return face;
}

// Makes the named font current at the given size and returns its face, which is null if it
// couldn't be opened. A null name changes nothing. Faces are cached by name but their size is not:
// the same face is resized on each call.
FT_Face FreeType2::setFont(const char* name, int size) {
    if (!name) return nullptr;
    // After Destroy the library comes back on the next use.
    if (!m_pLibrary && FT_Init_FreeType(&m_pLibrary) != 0) m_pLibrary = nullptr;

    // Must come before the lookup: it opens the default face that openFace falls back on. It calls
    // setFont itself, so the current face and size it leaves behind are overwritten below.
    start(size);

    FT_Face face = nullptr;
    auto found = m_faces.find(name);
    if (found != m_faces.end()) {
        face = found->second;
    } else {
        std::string fileName(name);
        bool resolved = false;
        // A bare name becomes a lower-case path, so "Default" turns into "font/default.ttf". Names
        // that start with a slash or contain ".ttf" are used unchanged.
        if (!(fileName.size() > 0 && fileName[0] == '/') && fileName.find(".ttf") == std::string::npos) {
            fileName = "font/" + fileName + ".ttf";
            std::transform(fileName.begin(), fileName.end(), fileName.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The path may already be a key because it was asked for directly, as start does with
            // the default font. Sharing that face avoids a second open, but the new entry needs
            // its own reference.
            auto byFile = m_faces.find(fileName);
            if (byFile != m_faces.end()) {
                face = byFile->second;
                if (face) FT_Reference_Face(face);
                resolved = true;
            }
        }
        if (!resolved) face = openFace(fileName);
        // A null result is stored as well, so a font that failed is not tried again until
        // destroyAll.
        m_faces[name] = face;
    }

    m_pCurrentFace = face;
    const int pixels = ccfreetype2_detail::clampPixelSize(size);
    m_nPixelSize = pixels;
    if (face) FT_Set_Pixel_Sizes(face, pixels, pixels);
    // metricsOf may take any character from the fallback face, so it has to follow the current
    // size. The two are the same face when the requested file was missing.
    if (m_pFallbackFace && m_pFallbackFace != face) FT_Set_Pixel_Sizes(m_pFallbackFace, pixels, pixels);
    return face;
}

void FreeType2::start(int size) {
    if (m_bStarted) return;
    // Set before setFont is called below, because setFont calls start again and would otherwise
    // recurse without end.
    m_bStarted = true;
    if (m_strDefaultFont.empty()) m_strDefaultFont = kDefaultFontName;
    const std::string defaultName = m_strDefaultFont;
    m_pFallbackFace = setFont(defaultName.c_str(), size);
    if (!m_pFallbackFace)
        CCLog("FreeType2: no usable default font %s; text falls back to the built-in font",
              defaultName.c_str());
}

// Opens the library and default font if that hasn't happened yet. In that case the default also
// becomes the current face, at the size last set.
bool FreeType2::hasDefaultFont() {
    if (!m_pLibrary && FT_Init_FreeType(&m_pLibrary) != 0) m_pLibrary = nullptr;
    start(m_nPixelSize);
    return m_pFallbackFace != nullptr;
}

// Orders by all six fields. One left out would let two different sizes or faces share a table and
// return each other's advances.
bool FreeType2::MetricsKey::operator<(const MetricsKey& o) const {
    return std::tie(current, fallback, currentX, currentY, fallbackX, fallbackY) <
           std::tie(o.current, o.fallback, o.currentX, o.currentY, o.fallbackX, o.fallbackY);
}

// The slot belongs to the face and is overwritten by its next load, so callers use it or copy from
// it at once.
FT_GlyphSlot FreeType2::loadGlyphSlot(FT_Face face, unsigned int index) {
    if (!face || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return nullptr;
    return face->glyph;
}

// Returns the table for the present pair of faces and sizes, creating it if new. The limit counts
// entries over all tables and is checked only here, so a long line may pass it but never loses its
// table halfway.
FreeType2::MetricsTable& FreeType2::currentMetrics() {
    if (m_uMetricsCount > kMaxCachedMetrics) {
        m_metrics.clear();
        m_uMetricsCount = 0;
    }
    // Keyed by the sizes the faces have, not those asked for: a size a face
    // refused leaves it at the one before.
    auto ppem = [](FT_Face face, bool y) -> long {
        if (!face || !face->size) return -1;
        return y ? face->size->metrics.y_ppem : face->size->metrics.x_ppem;
    };
    const MetricsKey key = {m_pCurrentFace,           m_pFallbackFace,         ppem(m_pCurrentFace, false),
                            ppem(m_pCurrentFace, true), ppem(m_pFallbackFace, false), ppem(m_pFallbackFace, true)};
    return m_metrics[key];
}

// Tries the current face, then the fallback, and caches the outcome. A character neither can
// supply is cached with a null face, which spares later searches and tells callers to use
// missingAdvance.
const FreeType2::GlyphMetrics& FreeType2::metricsOf(MetricsTable& table, unsigned int code) {
    auto found = table.find(code);
    if (found != table.end()) return found->second;
    GlyphMetrics metrics = {nullptr, 0, 0, 0, 0, 0};
    // A space has no glyph: it advances as a missing character does.
    if (code != 32) {
        FT_Face faces[2] = {m_pCurrentFace, m_pFallbackFace};
        for (FT_Face face : faces) {
            if (!face) continue;
            // Index 0 is FreeType's answer for a character the face lacks, so the next face gets
            // its turn.
            const FT_UInt index = FT_Get_Char_Index(face, code);
            FT_GlyphSlot slot = index != 0 ? loadGlyphSlot(face, index) : nullptr;
            if (!slot) continue;
            metrics.face = face;
            metrics.index = index;
            // FreeType gives these in 1/64 pixel: 640 >> 6 is 10 pixels.
            metrics.advance = static_cast<int>(slot->advance.x >> 6);
            metrics.vertAdvance = static_cast<int>(slot->metrics.vertAdvance >> 6);
            metrics.bearingX = static_cast<long>(slot->metrics.horiBearingX >> 6);
            metrics.bearingY = static_cast<long>(slot->metrics.horiBearingY >> 6);
            break;
        }
    }
    ++m_uMetricsCount;
    return table.emplace(code, metrics).first->second;
}

// Half the horizontal size of the current face, so 12 pixels at 24.
int FreeType2::missingAdvance() const {
    return m_pCurrentFace && m_pCurrentFace->size ? m_pCurrentFace->size->metrics.x_ppem / 2 : 0;
}

int FreeType2::lineSpacing() const {
    if (usesBuiltinFont()) return builtinfont::LineHeight(m_nPixelSize);
    return ccfreetype2_detail::yPpemOf(m_pCurrentFace);
}

// Measures one line into w and h and returns where the next begins. A newline is stepped over, a
// character that doesn't fit is left for the next line, and the terminator is not passed. A
// maxWidth of 0 or less turns wrapping off.
const char* FreeType2::getTextLineSize(int& w, int& h, const char* text, int maxWidth) {
    w = 0;
    h = 0;
    if (!text) return nullptr;
    int tallest = 0;
    int count = 0;
    const bool builtin = usesBuiltinFont();
    MetricsTable* table = builtin ? nullptr : &currentMetrics();
    const char* p = text;
    for (;;) {
        const char* before = p;
        unsigned int code = FontGather::_utf8_next(p);
        // Only the terminating zero ends the text; a stray byte that decodes to 0
        // has been stepped over and takes no room.
        if (*before == 0) {
            p = before;
            break;
        }
        if (code == 0 || code == '\r') continue;
        if (code == '\n') break;
        int advance;
        int vertical = 0;
        if (builtin) {
            advance = builtinfont::Advance(code, m_nPixelSize);
        } else {
            const GlyphMetrics& metrics = metricsOf(*table, code);
            advance = metrics.face ? metrics.advance : missingAdvance();
            vertical = metrics.vertAdvance;
        }
        // A line always takes its first character, however wide.
        if (maxWidth > 0 && count > 0 && w + advance > maxWidth) {
            p = before;
            break;
        }
        w += advance;
        ++count;
        tallest = std::max(tallest, vertical);
    }
    // The spacing is the minimum, so an empty line still has height.
    h = std::max(tallest, lineSpacing());
    return p;
}

// Takes the widest line and the sum of line heights. "a\n\nb" counts three lines, but "a\n" only
// one, since the loop ends at the terminator after the newline.
void FreeType2::getTextDrawSize(int& w, int& h, const char* text, int maxWidth) {
    w = 0;
    h = 0;
    if (!text) return;
    const char* p = text;
    while (*p) {
        int lineW = 0;
        int lineH = 0;
        p = getTextLineSize(lineW, lineH, p, maxWidth);
        w = std::max(w, lineW);
        h += lineH;
    }
}

namespace ccfreetype2_detail {

// Copies each glyph into the canvas: its coverage v as the pixel (v, v, v, v),
// pixels beyond the canvas skipped.
class CanvasWriter : public FreeType2::GlyphVisitor {
public:
    CanvasWriter(FreeType2::Canvas& canvas, int pixelSize) : m_canvas(canvas), m_pixelSize(pixelSize) {}

    void glyph(FT_Face face, unsigned int index, long left, long top) override {
        // Loaded again because measuring may have put other glyphs in the slot since.
        FT_GlyphSlot slot = FreeType2::loadGlyphSlot(face, index);
        if (!slot || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 ||
            slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || slot->bitmap.pitch < 0 || !slot->bitmap.buffer)
            return;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned int r = 0; r < bitmap.rows; ++r) {
            const long cy = top + r;
            if (cy < 0 || cy >= m_canvas.height) continue;
            const unsigned char* src = bitmap.buffer + static_cast<size_t>(r) * bitmap.pitch;
            unsigned char* row = m_canvas.data + static_cast<size_t>(cy) * m_canvas.rowBytes;
            for (unsigned int c = 0; c < bitmap.width; ++c) {
                const long cx = left + c;
                const unsigned char v = src[c];
                // Zero coverage leaves the pixel as it was, so a glyph's empty corners don't erase
                // a neighbour. Other values replace the pixel rather than blend with it.
                if (v == 0 || cx < 0 || cx >= m_canvas.width) continue;
                unsigned char* px = row + static_cast<size_t>(cx) * 4;
                px[0] = v;
                px[1] = v;
                px[2] = v;
                px[3] = v;
            }
        }
    }

    void builtin(unsigned int code, long x, long y) override {
        builtinfont::Draw(code, m_pixelSize, m_canvas.data, m_canvas.width, m_canvas.height,
                          m_canvas.rowBytes, x, y);
    }

private:
    // Held by reference, so the canvas must outlive the writer.
    FreeType2::Canvas& m_canvas;
    int m_pixelSize;
};

}  // namespace ccfreetype2_detail

// Wraps at the canvas width and draws from canvas.y down. Afterwards canvas.y is just below the
// last line, so another call continues there. On a width of 100, a line of 40 starts at 60 for
// halign 2 and at 30 for halign 3.
void FreeType2::drawText(Canvas& canvas, const char* text, int halign) {
    if (!text) return;
    ccfreetype2_detail::CanvasWriter writer(canvas, m_nPixelSize);
    const char* p = text;
    while (*p) {
        int lineW = 0;
        int lineH = 0;
        const char* next = getTextLineSize(lineW, lineH, p, canvas.width);
        if (halign == 2)
            canvas.x = canvas.width - lineW;
        else if (halign == 3)
            canvas.x = (canvas.width - lineW) / 2;
        else
            canvas.x = 0;
        visitLine(writer, canvas.x, canvas.y, p, next);
        // Lines are one pixel size apart, whatever their measured height.
        canvas.y += lineSpacing();
        p = next;
    }
}

// Lays text out as drawText does but reports glyphs to the caller's visitor, and keeps its
// position in locals.
void FreeType2::visitText(GlyphVisitor& visitor, int width, int y, const char* text, int halign) {
    if (!text) return;
    const char* p = text;
    while (*p) {
        int lineW = 0;
        int lineH = 0;
        const char* next = getTextLineSize(lineW, lineH, p, width);
        long x = 0;
        if (halign == 2)
            x = width - lineW;
        else if (halign == 3)
            x = (width - lineW) / 2;
        visitLine(visitor, x, y, p, next);
        y += lineSpacing();
        p = next;
    }
}

// Draws from canvas.x and canvas.y without wrapping or moving them. It stops at end or at a
// newline, whichever comes first.
void FreeType2::drawTextLine(Canvas& canvas, const char* start, const char* end) {
    ccfreetype2_detail::CanvasWriter writer(canvas, m_nPixelSize);
    visitLine(writer, canvas.x, canvas.y, start, end);
}

// Here y is the top of the line. The visitor must not purge the metrics, for instance through
// Destroy, because table and the entry in use point into them.
void FreeType2::visitLine(GlyphVisitor& visitor, long x, long y, const char* start, const char* end) {
    int pen = 0;
    const bool builtin = usesBuiltinFont();
    MetricsTable* table = builtin ? nullptr : &currentMetrics();
    const char* p = start;
    // Only a character's first byte is tested against end, so one that begins before end is
    // handled whole.
    while (p < end) {
        const char* before = p;
        unsigned int code = FontGather::_utf8_next(p);
        if (*before == 0 || code == '\n') break;
        if (code == 0 || code == '\r') continue;
        if (builtin) {
            visitor.builtin(code, x + pen, y);
            pen += builtinfont::Advance(code, m_nPixelSize);
            continue;
        }
        const GlyphMetrics& metrics = metricsOf(*table, code);
        if (!metrics.face) {
            pen += missingAdvance();
            continue;
        }
        const int yPpem = ccfreetype2_detail::yPpemOf(metrics.face);
        // The baseline lies five sixths of the size below y. At size 24 that is 20, so a glyph
        // with bearingY 18 has its top at y + 2. The size comes from the face that supplied the
        // glyph, which may be the fallback.
        const long top = y + (yPpem * 5) / 6 - metrics.bearingY;
        const long left = x + pen + metrics.bearingX;
        visitor.glyph(metrics.face, metrics.index, left, top);
        pen += metrics.advance;
    }
}

}  // namespace cocos2d
