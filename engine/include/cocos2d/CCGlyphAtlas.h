#pragma once
// Short texts drawn from shared texture pages. FreeType renders each glyph
// of a face at a pixel size once, into a page. A text in a box of at most
// kCCGlyphMaxImageSide a side, or whose look spans glyphs (the outline's
// blur), keeps the image of its ink in a page and draws it as one quad;
// larger boxes draw a quad per glyph. Pages are RGBA8888 squares that start
// small and grow (a scene's texts on one page share draw calls), and pages
// are added when the others are full. What no label uses any more stays
// cached until its room is wanted (the oldest use goes first) or
// removeUnusedPages() gives the pages back; what is left then moves into as
// little room as it needs, so pages grown for a busy scene do not outlive
// it. Main thread only; works without a GL context too (pages keep their
// pixels and upload when drawn).

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCTexture2D;
class CCGlyphPage;

// Pixels per side of a page: a new one, and one grown to the full.
static const int kCCGlyphPageSide = 512;
static const int kCCGlyphPageMaxSide = 1024;
// Texels around every entry. A quad shows at most one of them beyond the
// content (the filtered fringe), and filtering there reads one further: two
// keep every neighbour out.
static const int kCCGlyphPadding = 2;
static const int kCCGlyphFringe = 1;
// Largest content side an entry may have: a quarter of a page's side for a
// glyph, half of it for a text image.
static const int kCCGlyphMaxSide = kCCGlyphPageSide / 4;
static const int kCCGlyphMaxImageSide = kCCGlyphPageSide / 2;

// A rectangle of a page holding one glyph or one text image. Whoever draws
// it retains it; the atlas holds a reference of its own while it is cached.
class CCGlyphEntry : public CCObject {
public:
    ~CCGlyphEntry() override;

    // The page's texture (alive as long as the entry is in that page; a page
    // that grows gets a larger texture, the entry keeping its place in
    // texels). The purge may move the entry to another page: what draws it
    // asks for its texture and place when it draws.
    CCTexture2D* getTexture() const;
    // The page's side in texels now (texture coordinates are texels / side).
    int getPageSide() const;
    // The content's top-left texel in the page, and its size; the padding is
    // outside.
    int getX() const { return m_x; }
    int getY() const { return m_y; }
    int getWidth() const { return m_w; }
    int getHeight() const { return m_h; }
    // The content's texel at (x, y) from its top-left corner, RGBA; null
    // outside the content.
    const unsigned char* texelAt(int x, int y) const;
    const std::string& getKey() const { return m_key; }
    // Where the content sits in what it was cut from (a text's box).
    int getOffsetX() const { return m_offsetX; }
    int getOffsetY() const { return m_offsetY; }

private:
    friend class CCGlyphAtlas;
    CCGlyphEntry(CCGlyphPage* page, int x, int y, int w, int h, const std::string& key);

    CCGlyphPage* m_pPage;  // retained
    int m_x, m_y, m_w, m_h;
    int m_offsetX, m_offsetY;
    std::string m_key;
    unsigned long long m_uLastUse;
};

// Pixels to place in a page.
struct CCGlyphImage {
    const unsigned char* rgba;  // rows top down
    int width;
    int height;
    size_t rowBytes;
    // The texels around the image repeat its edge texels on the sides
    // flagged (kCCGlyphEdge*) and are `background` elsewhere, so the image is
    // sampled as it was in what it was cut from.
    unsigned int edgeSides;
    unsigned char background[4];
    // Kept with the entry.
    int offsetX;
    int offsetY;
};
enum {
    kCCGlyphEdgeLeft = 1,
    kCCGlyphEdgeRight = 2,
    kCCGlyphEdgeTop = 4,
    kCCGlyphEdgeBottom = 8,
};

class CCGlyphAtlas {
public:
    static CCGlyphAtlas* sharedGlyphAtlas();
    // Lets go of every page and entry (engine purge); labels keep what they
    // retain until they let go of it.
    static void purgeSharedGlyphAtlas();
    // Whether the shared atlas exists now.
    static bool hasSharedGlyphAtlas();

    // The cached entry of the key, marked as used now; null when absent.
    CCGlyphEntry* find(const std::string& key);
    // Places the image under the key (replacing an entry of that key) and
    // returns the cached entry (not retained for the caller); null when it is
    // empty, wider or higher than maxSide, or can't be had.
    CCGlyphEntry* add(const std::string& key, const CCGlyphImage& image, int maxSide);

    // Evicts the entries nothing else holds, gives back the pages left empty
    // and moves the entries left into fewer or smaller pages when they fit.
    void removeUnusedPages();

    unsigned int getPageCount() const { return static_cast<unsigned int>(m_pages.size()); }
    // Texels of all pages together (each held in memory and in GL).
    size_t getTexelCount() const;
    unsigned int getEntryCount() const { return static_cast<unsigned int>(m_entries.size()); }
    // Entries in the cache that something besides the atlas holds.
    unsigned int getEntriesInUse() const;
    // Entries placed so far: each a glyph FreeType rendered or a text image made.
    unsigned long getPlacedCount() const { return m_uPlaced; }

private:
    CCGlyphAtlas();
    ~CCGlyphAtlas();
    CCGlyphAtlas(const CCGlyphAtlas&) = delete;
    CCGlyphAtlas& operator=(const CCGlyphAtlas&) = delete;

    // Room for w x h texels (padding included) in some page, evicting unused
    // entries oldest first, then growing a page, then adding one.
    bool place(int w, int h, CCGlyphPage*& page, int& x, int& y);
    void evict(CCGlyphEntry* entry);
    // The entries into new pages of less area than the ones they are in,
    // their texels with them; nothing moves when no less area holds them.
    void compact();

    std::map<std::string, CCGlyphEntry*> m_entries;  // retained
    std::vector<CCGlyphPage*> m_pages;               // retained
    unsigned long long m_uUseClock;
    unsigned long m_uPlaced;
};

}  // namespace cocos2d
