#pragma once
// The process-wide FreeType text renderer behind CCImage's text operations:
// loaded faces (cached per font name, with their file data), a default font
// that supplies the characters a font lacks, line measuring and wrapping, and
// drawing into a 32-bit RGBA canvas. When the default font itself cannot be
// had, text is drawn with the engine's built-in ASCII font rather than not at
// all. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_GlyphSlotRec_;

namespace cocos2d {

class CCByteArray;

// UTF-8 stepping for the renderer: one, two and three byte sequences only.
class FontGather {
public:
    // The code point at p, advancing p past it; 0 (not advancing) at the end.
    static unsigned int _utf8_next(const char*& p);
    // The same, and len <- the number of bytes consumed.
    static unsigned int _utf8_next_len(const char*& p, int& len);
};

class FreeType2 {
public:
    // Pixels are 32-bit RGBA words (bytes R, G, B, A), rows top down.
    struct Canvas {
        unsigned char* data;
        int width;
        int height;
        int rowBytes;  // width * 4
        int x;         // offset of the line being drawn
        int y;         // top of the line being drawn
    };

    // The font every other one falls back to.
    static const char* const kDefaultFontName;  // "font/default.ttf"

    // Created on first use; lives until exit.
    static FreeType2* sharedFreeType2();
    // Closes every face, shuts FreeType down and drops the kept font data.
    static void Destroy();

    // Makes the named font current at size x size pixels; returns its face or
    // null. Names with a leading "/" or containing ".ttf" are file names;
    // others are looked for as "font/<name>.ttf" in lower case.
    FT_FaceRec_* setFont(const char* name, int size);
    FT_FaceRec_* currentFace() const { return m_pCurrentFace; }
    FT_FaceRec_* fallbackFace() const { return m_pFallbackFace; }
    // Whether the default font opened as a face; starts the renderer when
    // nothing has yet.
    bool hasDefaultFont();
    // Text goes to the built-in font: neither the current font nor the
    // default font has a face.
    bool usesBuiltinFont() const { return m_bStarted && !m_pCurrentFace && !m_pFallbackFace; }

    // Measures the line starting at text, wrapped at maxWidth (0: no
    // wrapping); returns where the next line starts.
    const char* getTextLineSize(int& w, int& h, const char* text, int maxWidth);
    // The widest line and the sum of the line heights.
    void getTextDrawSize(int& w, int& h, const char* text, int maxWidth);

    // Draws the text line by line from canvas.y; halign 2 right, 3 centre,
    // anything else left.
    void drawText(Canvas& canvas, const char* text, int halign);
    void drawTextLine(Canvas& canvas, const char* start, const char* end);

    // Where drawing puts each glyph, for those who draw them elsewhere (the
    // glyph atlas). glyph() gets the face and glyph index (loadGlyphSlot
    // loads it when its bitmap is wanted) and the canvas position of its
    // bitmap's top-left corner; builtin() a character of the built-in font
    // and its cell's top-left corner.
    class GlyphVisitor {
    public:
        virtual ~GlyphVisitor() {}
        virtual void glyph(FT_FaceRec_* face, unsigned int index, long left, long top) = 0;
        virtual void builtin(unsigned int code, long x, long y) = 0;
    };
    // The face's glyph slot with that glyph loaded at the face's size, not
    // yet rendered; null when it does not load.
    static FT_GlyphSlotRec_* loadGlyphSlot(FT_FaceRec_* face, unsigned int index);
    // Walks the text as drawText would draw it on a canvas of that width
    // from line top y, with the current font.
    void visitText(GlyphVisitor& visitor, int width, int y, const char* text, int halign);
    // Changes whenever the faces are closed: a face pointer together with it
    // names the same face for as long as it is the same.
    unsigned int faceGeneration() const { return m_uFaceGeneration; }
    // The pixel size set last.
    int pixelSize() const { return m_nPixelSize; }

    // Number of cached names (tests).
    size_t cachedFontCount() const { return m_faces.size(); }
    // Number of characters whose measures are kept (tests).
    size_t cachedMetricsCount() const { return m_uMetricsCount; }
    bool isStarted() const { return m_bStarted; }

    // Measures kept at most for this many characters (all faces and sizes);
    // past it they are dropped and measured again as asked for.
    static const size_t kMaxCachedMetrics = 65536;

private:
    // A character as the current faces at their sizes give it: which face
    // has its glyph (null: none, or a space) and its measures in pixels.
    struct GlyphMetrics {
        FT_FaceRec_* face;
        unsigned int index;
        int advance;
        int vertAdvance;
        long bearingX;
        long bearingY;
    };
    typedef std::unordered_map<unsigned int, GlyphMetrics> MetricsTable;
    // The faces and their sizes the measures of a table hold for.
    struct MetricsKey {
        FT_FaceRec_* current;
        FT_FaceRec_* fallback;
        long currentX, currentY, fallbackX, fallbackY;
        bool operator<(const MetricsKey& o) const;
    };

    FreeType2();
    ~FreeType2();
    FreeType2(const FreeType2&) = delete;
    FreeType2& operator=(const FreeType2&) = delete;

    // The measures table of the current faces at their sizes. Loading a
    // glyph runs its hinting program: text is measured every time a label
    // changes, and a line is measured before it is drawn.
    MetricsTable& currentMetrics();
    const GlyphMetrics& metricsOf(MetricsTable& table, unsigned int code);
    // Pen advance for a character without a glyph.
    int missingAdvance() const;
    // Distance between lines: the current face's pixel size.
    int lineSpacing() const;
    // Opens the default font as the fallback face, once.
    void start(int size);
    FT_FaceRec_* openFace(const std::string& fileName);
    void destroyAll();
    void visitLine(GlyphVisitor& visitor, long x, long y, const char* start, const char* end);

    FT_LibraryRec_* m_pLibrary;
    std::map<std::string, FT_FaceRec_*> m_faces;
    FT_FaceRec_* m_pCurrentFace;
    FT_FaceRec_* m_pFallbackFace;
    bool m_bStarted;
    // The pixel size last set, for the built-in font.
    int m_nPixelSize;
    std::string m_strDefaultFont;
    std::vector<CCByteArray*> m_keptData;
    unsigned int m_uFaceGeneration;
    std::map<MetricsKey, MetricsTable> m_metrics;
    size_t m_uMetricsCount;

    static FreeType2* s_pInstance;
};

}  // namespace cocos2d
