/*
 * Packs many small RGBA images into a few square texture pages and finds them again by key. add()
 * pads an image, place() looks for room in the pages through their shelf packers, and the pixels
 * go into the page's texture. Reference counts carry the ownership: the atlas holds one reference
 * to each entry in its map, so a count of 1 means nobody else uses it, and each entry holds its
 * page. An entry's destructor gives its room back. removeUnusedPages() drops what is unused and
 * then lets compact() move the rest into less texture space, which changes entry positions.
 */
#include "cocos2d/CCGlyphAtlas.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCTexture2D.h"

namespace cocos2d {

namespace ccglyphatlas_detail {

// Shelves are made in heights of this step, so glyphs of one font share them.
const int kShelfStep = 4;

// Rows of rectangles (shelves) stacked from the top of a square; freed room
// is taken again by rectangles up to the shelf's height, and a shelf left
// empty merges with empty neighbours and can be cut to a new height.
class ShelfPacker {
public:
    explicit ShelfPacker(int side) : m_side(side), m_bottom(0) {}

    // Tries the cheapest waste first: a shelf of nearly the right height, then a new shelf, then
    // an empty one cut down, and last any shelf that is tall enough. On failure x and y are left
    // alone.
    bool allocate(int w, int h, int& x, int& y) {
        if (w <= 0 || h <= 0 || w > m_side || h > m_side) return false;
        // A shelf close to the height, the lowest such first.
        Shelf* best = nullptr;
        for (Shelf& shelf : m_shelves) {
            // The spare height may be up to a quarter of h but at least one step: h 20 accepts
            // shelves of 20 to 25, h 10 those of 10 to 14.
            if (shelf.h < h || shelf.h - h > std::max(kShelfStep, h / 4) || !hasRoom(shelf, w)) continue;
            if (!best || shelf.h < best->h) best = &shelf;
        }
        if (best) return take(*best, w, x, y);
        // A new shelf below the others.
        const int height = std::min(roundUp(h), m_side - m_bottom);
        if (height >= h) {
            m_shelves.push_back(Shelf{m_bottom, height, {Span{0, m_side, false}}});
            m_bottom += height;
            return take(m_shelves.back(), w, x, y);
        }
        // An empty shelf cut to the height, the rest left as another.
        for (size_t i = 0; i < m_shelves.size(); ++i) {
            if (!isEmpty(m_shelves[i]) || m_shelves[i].h < h) continue;
            const int cut = roundUp(h);
            // For h 18, an empty shelf of 40 becomes 20 and 20. A remainder under one step stays
            // in the shelf, as it would be too thin to be useful.
            if (m_shelves[i].h - cut >= kShelfStep) {
                Shelf rest{m_shelves[i].y + cut, m_shelves[i].h - cut, {Span{0, m_side, false}}};
                m_shelves[i].h = cut;
                m_shelves.insert(m_shelves.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
            }
            // Indexed again because the insert may have moved the shelves in memory.
            return take(m_shelves[i], w, x, y);
        }
        // Any shelf tall enough with room.
        for (Shelf& shelf : m_shelves)
            if (shelf.h >= h && hasRoom(shelf, w)) return take(shelf, w, x, y);
        return false;
    }

    // The square grows to the side: every shelf gets the new room on its right.
    void grow(int side) {
        for (Shelf& shelf : m_shelves) {
            // Spans must go on covering the full side. Growing from 8 to 16, a free last span
            // widens by 8, while a used one gets a free span at x 8 after it. Room below needs no
            // step here, since allocate() measures it from m_side.
            if (!shelf.spans.back().used)
                shelf.spans.back().w += side - m_side;
            else
                shelf.spans.push_back(Span{m_side, side - m_side, false});
        }
        m_side = side;
    }

    // Takes the exact corner allocate() returned; another position is ignored. A shelf in use
    // keeps its y, since only empty shelves are cut or merged, so the lookup by y stays valid.
    void release(int x, int y) {
        auto shelf =
            std::find_if(m_shelves.begin(), m_shelves.end(), [y](const Shelf& s) { return s.y == y; });
        if (shelf == m_shelves.end()) return;
        std::vector<Span>& spans = shelf->spans;
        auto span =
            std::find_if(spans.begin(), spans.end(), [x](const Span& s) { return s.x == x && s.used; });
        if (span == spans.end()) return;
        span->used = false;
        // Merge with free neighbours.
        if (span + 1 != spans.end() && !(span + 1)->used) {
            span->w += (span + 1)->w;
            spans.erase(span + 1);
        }
        if (span != spans.begin() && !(span - 1)->used) {
            (span - 1)->w += span->w;
            spans.erase(span);
        }
        if (!isEmpty(*shelf)) return;
        size_t i = static_cast<size_t>(shelf - m_shelves.begin());
        // Empty neighbours become one empty shelf.
        if (i + 1 < m_shelves.size() && isEmpty(m_shelves[i + 1])) {
            m_shelves[i].h += m_shelves[i + 1].h;
            m_shelves.erase(m_shelves.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        }
        if (i > 0 && isEmpty(m_shelves[i - 1])) {
            m_shelves[i - 1].h += m_shelves[i].h;
            m_shelves.erase(m_shelves.begin() + static_cast<std::ptrdiff_t>(i));
            // Keeps i on the merged shelf for the test below.
            --i;
        }
        // The last shelf empty: its room goes back to the bottom.
        if (i + 1 == m_shelves.size()) {
            // One pop is enough, because an empty shelf above has already been merged into this
            // one.
            m_bottom = m_shelves[i].y;
            m_shelves.pop_back();
        }
    }

private:
    struct Span {
        int x, w;
        bool used;
    };
    struct Shelf {
        // Shelves lie without gaps, each y being the previous y plus its height, and m_bottom is
        // the end of the last one.
        int y, h;
        std::vector<Span> spans;  // left to right, covering the side
    };

    // Rounds up to a whole step: 17 gives 20, and 20 stays 20.
    static int roundUp(int h) { return (h + kShelfStep - 1) / kShelfStep * kShelfStep; }
    // Works because release() joins free neighbours, so an unused shelf is always a single free
    // span.
    static bool isEmpty(const Shelf& shelf) { return shelf.spans.size() == 1 && !shelf.spans[0].used; }
    static bool hasRoom(const Shelf& shelf, int w) {
        for (const Span& span : shelf.spans)
            if (!span.used && span.w >= w) return true;
        return false;
    }
    // Takes the leftmost free span that is wide enough and splits off the rest as a new free span.
    // The insert can invalidate the span reference, so the code after it goes through the index
    // again.
    static bool take(Shelf& shelf, int w, int& x, int& y) {
        for (size_t i = 0; i < shelf.spans.size(); ++i) {
            Span& span = shelf.spans[i];
            if (span.used || span.w < w) continue;
            x = span.x;
            y = shelf.y;
            if (span.w > w)
                shelf.spans.insert(shelf.spans.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                   Span{span.x + w, span.w - w, false});
            shelf.spans[i].w = w;
            shelf.spans[i].used = true;
            return true;
        }
        return false;
    }

    int m_side;
    int m_bottom;
    std::vector<Shelf> m_shelves;  // top to bottom
};

CCGlyphAtlas* g_sharedAtlas = nullptr;

// bytes zeroes; false when memory runs out.
bool zeroed(std::vector<unsigned char>& out, size_t bytes) {
    try {
        out.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace ccglyphatlas_detail

// One page: its texture (pixels kept for uploads and new contexts) and the
// room left in it.
class CCGlyphPage : public CCObject {
public:
    // The side starts at 0, so setSide() has no old texels to copy. The caller owns the returned
    // reference.
    static CCGlyphPage* create() {
        CCGlyphPage* page = new (std::nothrow) CCGlyphPage();
        if (!page) return nullptr;
        page->m_pTexture = new (std::nothrow) CCTexture2D();
        if (!page->m_pTexture || !page->setSide(kCCGlyphPageSide)) {
            page->release();
            return nullptr;
        }
        // The packer was built with the same starting side, so it and the texture agree.
        return page;
    }
    // A page of side texels holding these pixels, its room as the packer
    // left it and live entries in it.
    static CCGlyphPage* createFilled(int side, const std::vector<unsigned char>& pixels,
                                     const ccglyphatlas_detail::ShelfPacker& packer, unsigned int live) {
        CCGlyphPage* page = new (std::nothrow) CCGlyphPage();
        if (!page) return nullptr;
        page->m_pTexture = new (std::nothrow) CCTexture2D();
        if (!page->m_pTexture ||
            !page->m_pTexture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888,
                                            static_cast<unsigned>(side), static_cast<unsigned>(side),
                                            CCSize(static_cast<float>(side), static_cast<float>(side)))) {
            page->release();
            return nullptr;
        }
        // Packer and live count must describe the entries about to point here, because their
        // destructors will give back that room and lower that count.
        page->m_side = side;
        page->m_packer = packer;
        page->m_uLive = live;
        return page;
    }
    ~CCGlyphPage() override { CC_SAFE_RELEASE(m_pTexture); }

    CCTexture2D* texture() const { return m_pTexture; }
    int side() const { return m_side; }
    // m_uLive counts blocks handed out, and freeRoom() lowers it; a page at 0 can be dropped.
    bool allocate(int w, int h, int& x, int& y) {
        if (!m_packer.allocate(w, h, x, y)) return false;
        ++m_uLive;
        return true;
    }
    // Doubles the side (up to the largest) keeping every texel where it is.
    bool grow() {
        if (m_side >= kCCGlyphPageMaxSide) return false;
        const int side = std::min(m_side * 2, kCCGlyphPageMaxSide);
        // The texture grows before the packer, so a failure never leaves the packer offering room
        // that the texture lacks.
        if (!setSide(side)) return false;
        m_packer.grow(side);
        return true;
    }
    void freeRoom(int x, int y) {
        m_packer.release(x, y);
        if (m_uLive) --m_uLive;
    }
    unsigned int live() const { return m_uLive; }

private:
    CCGlyphPage() : m_pTexture(nullptr), m_side(0), m_packer(kCCGlyphPageSide), m_uLive(0) {}

    // A texture of side x side texels, the old ones in its top-left corner.
    bool setSide(int side) {
        std::vector<unsigned char> pixels;
        if (!ccglyphatlas_detail::zeroed(pixels, static_cast<size_t>(side) * side * 4)) return false;
        const unsigned char* old = m_pTexture->getPixels();
        // Copied row by row because the row length changes: row y starts at y * m_side * 4 in the
        // old pixels and at y * side * 4 in the new ones.
        for (int y = 0; old && y < m_side; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * side * 4], old + static_cast<size_t>(y) * m_side * 4,
                        static_cast<size_t>(m_side) * 4);
        // The old texture's quads are drawn before it goes (the delete flushes them).
        if (!m_pTexture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888,
                                      static_cast<unsigned>(side), static_cast<unsigned>(side),
                                      CCSize(static_cast<float>(side), static_cast<float>(side))))
            return false;
        m_side = side;
        return true;
    }

    CCTexture2D* m_pTexture;
    int m_side;
    ccglyphatlas_detail::ShelfPacker m_packer;
    unsigned int m_uLive;
};

// ---- entry ----

CCGlyphEntry::CCGlyphEntry(CCGlyphPage* page, int x, int y, int w, int h, const std::string& key)
    : m_pPage(page), m_x(x), m_y(y), m_w(w), m_h(h), m_offsetX(0), m_offsetY(0), m_key(key), m_uLastUse(0) {
    // The block must already be allocated in the page, with x and y pointing at the content inside
    // the padding.
    m_pPage->retain();
}

CCGlyphEntry::~CCGlyphEntry() {
    // The room, padding included, goes back to the page.
    m_pPage->freeRoom(m_x - kCCGlyphPadding, m_y - kCCGlyphPadding);
    // Released last, as this may destroy the page that freeRoom() has just used.
    m_pPage->release();
}

CCTexture2D* CCGlyphEntry::getTexture() const {
    return m_pPage->texture();
}

// Changes when the page grows or compact() moves the entry, so texture coordinates worked out from
// an earlier side go stale.
int CCGlyphEntry::getPageSide() const {
    return m_pPage->side();
}

// x and y count from the content's corner, so padding is out of reach. The pointer is into the
// page's pixels and must not be kept across a grow or compact().
const unsigned char* CCGlyphEntry::texelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return nullptr;
    const unsigned char* pixels = m_pPage->texture()->getPixels();
    if (!pixels) return nullptr;
    return pixels + ((static_cast<size_t>(m_y) + y) * static_cast<size_t>(m_pPage->side()) + m_x + x) * 4;
}

// ---- atlas ----

CCGlyphAtlas::CCGlyphAtlas() : m_uUseClock(0), m_uPlaced(0) {}

CCGlyphAtlas::~CCGlyphAtlas() {
    // An entry still held elsewhere outlives the atlas, and its own reference keeps its page alive
    // too.
    for (auto& entry : m_entries) entry.second->release();
    m_entries.clear();
    for (CCGlyphPage* page : m_pages) page->release();
    m_pages.clear();
}

CCGlyphAtlas* CCGlyphAtlas::sharedGlyphAtlas() {
    if (!ccglyphatlas_detail::g_sharedAtlas) ccglyphatlas_detail::g_sharedAtlas = new CCGlyphAtlas();
    return ccglyphatlas_detail::g_sharedAtlas;
}

void CCGlyphAtlas::purgeSharedGlyphAtlas() {
    delete ccglyphatlas_detail::g_sharedAtlas;
    ccglyphatlas_detail::g_sharedAtlas = nullptr;
}

bool CCGlyphAtlas::hasSharedGlyphAtlas() {
    return ccglyphatlas_detail::g_sharedAtlas != nullptr;
}

// Marks the entry as just used, which puts it last in line for eviction. No reference is added, so
// a caller that keeps the entry must retain it.
CCGlyphEntry* CCGlyphAtlas::find(const std::string& key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return nullptr;
    it->second->m_uLastUse = ++m_uUseClock;
    return it->second;
}

size_t CCGlyphAtlas::getTexelCount() const {
    size_t texels = 0;
    for (const CCGlyphPage* page : m_pages) texels += static_cast<size_t>(page->side()) * page->side();
    return texels;
}

unsigned int CCGlyphAtlas::getEntriesInUse() const {
    unsigned int n = 0;
    for (const auto& entry : m_entries) n += entry.second->retainCount() > 1 ? 1 : 0;
    return n;
}

void CCGlyphAtlas::evict(CCGlyphEntry* entry) {
    // The key lives inside the entry, so the map is updated before the release that may destroy
    // it. An entry held elsewhere only leaves the map and keeps its room.
    m_entries.erase(entry->m_key);
    entry->release();
}

// Goes from cheap to costly: free room, then evicting unused entries, then growing pages, then a
// new page. The outputs hold a position only when it returns true.
bool CCGlyphAtlas::place(int w, int h, CCGlyphPage*& page, int& x, int& y) {
    for (CCGlyphPage* candidate : m_pages) {
        if (candidate->allocate(w, h, x, y)) {
            page = candidate;
            return true;
        }
    }
    // Room of entries no label uses, the oldest use first.
    std::vector<CCGlyphEntry*> unused;
    for (auto& entry : m_entries)
        if (entry.second->retainCount() == 1) unused.push_back(entry.second);
    std::sort(unused.begin(), unused.end(),
              [](const CCGlyphEntry* a, const CCGlyphEntry* b) { return a->m_uLastUse < b->m_uLastUse; });
    for (CCGlyphEntry* entry : unused) {
        CCGlyphPage* freed = entry->m_pPage;
        evict(entry);
        // Only the page that has just gained room is tried, since the others have already refused
        // this size. Eviction stops at the first fit, so more recently used entries stay.
        if (freed->allocate(w, h, x, y)) {
            page = freed;
            return true;
        }
    }
    for (CCGlyphPage* candidate : m_pages) {
        while (candidate->grow()) {
            if (candidate->allocate(w, h, x, y)) {
                page = candidate;
                return true;
            }
        }
    }
    CCGlyphPage* added = CCGlyphPage::create();
    if (!added) return false;
    m_pages.push_back(added);
    if (!added->allocate(w, h, x, y)) return false;
    page = added;
    return true;
}

// Returns null for an image that is empty, too large or has too short a row. The atlas owns the
// returned entry, so a caller that keeps it must retain it.
CCGlyphEntry* CCGlyphAtlas::add(const std::string& key, const CCGlyphImage& image, int maxSide) {
    const int w = image.width;
    const int h = image.height;
    if (!image.rgba || w <= 0 || h <= 0 || w > maxSide || h > maxSide ||
        w + 2 * kCCGlyphPadding > kCCGlyphPageMaxSide || h + 2 * kCCGlyphPadding > kCCGlyphPageMaxSide ||
        image.rowBytes < static_cast<size_t>(w) * 4)
        return nullptr;
    // The old entry goes before the search, so its room can be reused if nobody holds it; it stays
    // gone even if placing the new image fails.
    if (CCGlyphEntry* old = find(key)) evict(old);
    const int pw = w + 2 * kCCGlyphPadding;
    const int ph = h + 2 * kCCGlyphPadding;
    CCGlyphPage* page = nullptr;
    int x = 0;
    int y = 0;
    if (!place(pw, ph, page, x, y)) {
        CCLog("CCGlyphAtlas: no room for %dx%d", w, h);
        return nullptr;
    }
    // The content with its padding, written in one go.
    std::vector<unsigned char> block(static_cast<size_t>(pw) * ph * 4);
    const unsigned char* bg = image.background;
    for (int r = 0; r < ph; ++r) {
        int sr = r - kCCGlyphPadding;
        unsigned char* dst = &block[static_cast<size_t>(r) * pw * 4];
        // Padding on a side whose flag is set repeats the nearest content texel, and other padding
        // gets the background colour. A row above or below without its flag is background across
        // its full width, corners included.
        const bool above = sr < 0 && !(image.edgeSides & kCCGlyphEdgeTop);
        const bool below = sr >= h && !(image.edgeSides & kCCGlyphEdgeBottom);
        if (above || below) {
            for (int c = 0; c < pw; ++c) std::memcpy(dst + c * 4, bg, 4);
            continue;
        }
        // With a padding of 2, block rows 0 and 1 give sr -2 and -1, and both repeat content row
        // 0.
        sr = std::min(std::max(sr, 0), h - 1);
        const unsigned char* src = image.rgba + static_cast<size_t>(sr) * image.rowBytes;
        std::memcpy(dst + kCCGlyphPadding * 4, src, static_cast<size_t>(w) * 4);
        for (int p = 0; p < kCCGlyphPadding; ++p) {
            std::memcpy(dst + p * 4, (image.edgeSides & kCCGlyphEdgeLeft) ? src : bg, 4);
            std::memcpy(dst + (static_cast<size_t>(kCCGlyphPadding + w + p)) * 4,
                        (image.edgeSides & kCCGlyphEdgeRight) ? src + (w - 1) * 4 : bg, 4);
        }
    }
    page->texture()->updateRegion(block.data(), static_cast<unsigned int>(x), static_cast<unsigned int>(y),
                                  static_cast<unsigned int>(pw), static_cast<unsigned int>(ph),
                                  static_cast<size_t>(pw) * 4);
    CCGlyphEntry* entry = new CCGlyphEntry(page, x + kCCGlyphPadding, y + kCCGlyphPadding, w, h, key);
    entry->m_offsetX = image.offsetX;
    entry->m_offsetY = image.offsetY;
    entry->m_uLastUse = ++m_uUseClock;
    // The key is free by now because an old entry was evicted above, so no reference is
    // overwritten.
    m_entries[key] = entry;
    ++m_uPlaced;
    return entry;
}

// Entries go first, since their destructors lower the live counts that decide which pages can go.
// Replaced entries that are still held count as live and keep their page.
void CCGlyphAtlas::removeUnusedPages() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second->retainCount() == 1) {
            it->second->release();
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if ((*it)->live() == 0) {
            (*it)->release();
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    compact();
}

// Packs the entries anew on paper, then builds the pages, and only then switches over. Until that
// last step only copies are changed, so each early return leaves the atlas as it was. Entries in
// use move as well, so their holders must read page and position again.
void CCGlyphAtlas::compact() {
    using ccglyphatlas_detail::ShelfPacker;
    if (m_entries.empty()) return;
    const size_t held = getTexelCount();
    // No more than one starting page is held, so nothing can be saved.
    if (held <= static_cast<size_t>(kCCGlyphPageSide) * kCCGlyphPageSide) return;
    // Texels to move come from the kept pixels.
    for (const CCGlyphPage* page : m_pages)
        if (!page->texture()->getPixels()) return;

    // The places the entries would take in new pages, tallest first (shelves
    // fill best so), pages growing and added as place() does.
    struct Plan {
        ShelfPacker packer;
        int side;
        unsigned int live;
    };
    struct Move {
        CCGlyphEntry* entry;
        size_t plan;
        int x, y;  // the padded block's top-left texel
    };
    std::vector<CCGlyphEntry*> order;
    order.reserve(m_entries.size());
    for (auto& entry : m_entries) order.push_back(entry.second);
    std::stable_sort(order.begin(), order.end(), [](const CCGlyphEntry* a, const CCGlyphEntry* b) {
        return a->m_h != b->m_h ? a->m_h > b->m_h : a->m_w > b->m_w;
    });
    std::vector<Plan> plans;
    std::vector<Move> moves;
    moves.reserve(order.size());
    for (CCGlyphEntry* entry : order) {
        const int pw = entry->m_w + 2 * kCCGlyphPadding;
        const int ph = entry->m_h + 2 * kCCGlyphPadding;
        Move move{entry, 0, 0, 0};
        bool placed = false;
        // The loop ends as soon as a plan takes the block, so move.plan names that plan.
        for (size_t i = 0; i < plans.size() && !placed; ++i) {
            placed = plans[i].packer.allocate(pw, ph, move.x, move.y);
            move.plan = i;
        }
        for (size_t i = 0; i < plans.size() && !placed; ++i) {
            while (!placed && plans[i].side < kCCGlyphPageMaxSide) {
                plans[i].side = std::min(plans[i].side * 2, kCCGlyphPageMaxSide);
                // Side and packer of a plan must grow together, because the side later sets the
                // size of its pixel buffer.
                plans[i].packer.grow(plans[i].side);
                placed = plans[i].packer.allocate(pw, ph, move.x, move.y);
                move.plan = i;
            }
        }
        if (!placed) {
            plans.push_back(Plan{ShelfPacker(kCCGlyphPageSide), kCCGlyphPageSide, 0});
            move.plan = plans.size() - 1;
            if (!plans.back().packer.allocate(pw, ph, move.x, move.y)) return;
        }
        ++plans[move.plan].live;
        moves.push_back(move);
    }
    size_t needed = 0;
    for (const Plan& plan : plans) needed += static_cast<size_t>(plan.side) * plan.side;
    // Moves only for a real saving: two 512 pages fitting into one need 262144 texels instead of
    // 524288, but three 512 pages are not swapped for one of 1024.
    if (needed >= held) return;

    // The padded blocks, copied as they are.
    std::vector<std::vector<unsigned char>> pixels(plans.size());
    for (size_t i = 0; i < plans.size(); ++i)
        if (!ccglyphatlas_detail::zeroed(pixels[i], static_cast<size_t>(plans[i].side) * plans[i].side * 4))
            return;
    for (const Move& move : moves) {
        const CCGlyphEntry* entry = move.entry;
        const int fromSide = entry->m_pPage->side();
        const unsigned char* from = entry->m_pPage->texture()->getPixels();
        const int toSide = plans[move.plan].side;
        const size_t rowBytes = static_cast<size_t>(entry->m_w + 2 * kCCGlyphPadding) * 4;
        for (int r = 0; r < entry->m_h + 2 * kCCGlyphPadding; ++r) {
            // Starts at the padded corner in the old page; source and target rows use their own
            // page's side as stride.
            const size_t src = (static_cast<size_t>(entry->m_y - kCCGlyphPadding + r) * fromSide +
                                static_cast<size_t>(entry->m_x - kCCGlyphPadding)) *
                               4;
            const size_t dst = (static_cast<size_t>(move.y + r) * toSide + static_cast<size_t>(move.x)) * 4;
            std::memcpy(&pixels[move.plan][dst], from + src, rowBytes);
        }
    }
    std::vector<CCGlyphPage*> pages;
    for (size_t i = 0; i < plans.size(); ++i) {
        CCGlyphPage* page =
            CCGlyphPage::createFilled(plans[i].side, pixels[i], plans[i].packer, plans[i].live);
        if (!page) {
            // Nothing points to the new pages yet, so releasing them undoes the attempt.
            for (CCGlyphPage* made : pages) made->release();
            return;
        }
        pages.push_back(page);
    }
    for (const Move& move : moves) {
        CCGlyphEntry* entry = move.entry;
        // The old page goes with its last entry; no room is given back in it.
        pages[move.plan]->retain();
        // The entry swaps its reference from the old page to the new one; the new page's live
        // count already includes it.
        entry->m_pPage->release();
        entry->m_pPage = pages[move.plan];
        entry->m_x = move.x + kCCGlyphPadding;
        entry->m_y = move.y + kCCGlyphPadding;
    }
    // Drops the atlas's own references. An old page survives only while an entry outside the map
    // still holds it.
    for (CCGlyphPage* page : m_pages) page->release();
    m_pages.swap(pages);
}

}  // namespace cocos2d
