#include "base/XmlParse.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <utility>

namespace kdx_singlebyte {

namespace xmlparse_detail {

// Character classes, one set of bits per byte value.
enum : unsigned char {
    kXmlWhite = 0x01,
    kXmlText = 0x02,
    kXmlEscAttr = 0x04,  // escaped in attribute values
    kXmlQuote = 0x08,
    kXmlEscText = 0x10,  // escaped in element text
    kXmlName = 0x20,
    kXmlEntity = 0x40,
};

struct XmlCharTable {
    unsigned char c[256];
};

constexpr XmlCharTable MakeXmlCharTable() {
    XmlCharTable t{};
    for (int i = 1; i < 256; ++i) t.c[i] = kXmlName | kXmlText;
    t.c[0] = 0;
    t.c[static_cast<unsigned char>(' ')] = kXmlWhite | kXmlText;
    t.c[static_cast<unsigned char>('\t')] = kXmlWhite | kXmlText | kXmlEscAttr;
    t.c[static_cast<unsigned char>('\n')] = kXmlWhite | kXmlText | kXmlEscAttr;
    t.c[static_cast<unsigned char>('\r')] = kXmlWhite | kXmlText | kXmlEscAttr;
    t.c[static_cast<unsigned char>('"')] = kXmlQuote | kXmlText | kXmlEscAttr | kXmlEscText;
    t.c[static_cast<unsigned char>('\'')] = kXmlQuote | kXmlName | kXmlText | kXmlEscAttr | kXmlEscText;
    t.c[static_cast<unsigned char>('<')] = kXmlEscAttr | kXmlEscText;
    t.c[static_cast<unsigned char>('>')] = kXmlEscAttr | kXmlEscText;
    t.c[static_cast<unsigned char>('&')] = kXmlEntity | kXmlText | kXmlEscAttr | kXmlEscText;
    t.c[static_cast<unsigned char>('/')] = kXmlText;
    t.c[static_cast<unsigned char>('=')] = kXmlText;
    t.c[static_cast<unsigned char>(',')] = kXmlText;
    return t;
}

// A constant, so it is ready before the first parse on any thread.
constexpr XmlCharTable kXmlCharClass = MakeXmlCharTable();

inline bool XmlIs(char c, unsigned char cls) {
    return (kXmlCharClass.c[static_cast<unsigned char>(c)] & cls) != 0;
}

struct XmlEntityDef {
    const char* name;  // after the '&', with its ';'
    size_t length;
    char ch;
};

// Matched in this order; the writer uses the first entity of a character.
constexpr XmlEntityDef kXmlEntities[] = {
    {"apos;", 5, '\''}, {"quot;", 5, '"'}, {"lt;", 3, '<'},   {"gt;", 3, '>'},  {"amp;", 4, '&'},
    {"eq;", 3, '='},    {"sp;", 3, ' '},   {"tab;", 4, '\t'}, {"cr;", 3, '\r'}, {"lf;", 3, '\n'},
};

// Entity text of an escaped character: "&lt;" and so on.
struct XmlEscapeTable {
    char text[256][8];
    unsigned char length[256];
};

constexpr XmlEscapeTable MakeXmlEscapeTable() {
    XmlEscapeTable t{};
    for (int i = static_cast<int>(sizeof(kXmlEntities) / sizeof(kXmlEntities[0])) - 1; i >= 0; --i) {
        unsigned char c = static_cast<unsigned char>(kXmlEntities[i].ch);
        t.text[c][0] = '&';
        for (size_t k = 0; k < kXmlEntities[i].length; ++k) t.text[c][k + 1] = kXmlEntities[i].name[k];
        t.length[c] = static_cast<unsigned char>(kXmlEntities[i].length + 1);
    }
    return t;
}

constexpr XmlEscapeTable kXmlEscapes = MakeXmlEscapeTable();

// Replaces every entity of the table; an '&' that starts none stays as it is.
// out has room for n bytes, which the result never exceeds; returns its length.
size_t XmlDecodeEntities(const char* s, size_t n, char* out) {
    char* o = out;
    const char* end = s + n;
    while (s < end) {
        const char* amp = static_cast<const char*>(std::memchr(s, '&', static_cast<size_t>(end - s)));
        if (!amp) {
            std::memcpy(o, s, static_cast<size_t>(end - s));
            o += end - s;
            break;
        }
        std::memcpy(o, s, static_cast<size_t>(amp - s));
        o += amp - s;
        const char* after = amp + 1;
        size_t left = static_cast<size_t>(end - after);
        char ch = '&';
        size_t skip = 0;
        for (const XmlEntityDef& e : kXmlEntities) {
            if (e.length <= left && std::memcmp(after, e.name, e.length) == 0) {
                ch = e.ch;
                skip = e.length;
                break;
            }
        }
        *o++ = ch;
        s = after + skip;
    }
    return static_cast<size_t>(o - out);
}

// FNV-1 form over eight-byte words (a multiply, then the word XORed in), with
// a final mix so that the bucket bits depend on every byte.
inline uint32_t XmlHashBytes(const char* s, size_t n) {
    const uint64_t kPrime = 0x100000001B3ull;
    uint64_t h = 0xCBF29CE484222325ull ^ n;
    uint64_t w = 0;
    if (n >= 8) {
        const char* end = s + n;
        for (; end - s >= 8; s += 8) {
            std::memcpy(&w, s, 8);
            h = (h * kPrime) ^ w;
        }
        if (s != end) {
            std::memcpy(&w, end - 8, 8);  // the last eight bytes, overlapping
            h = (h * kPrime) ^ w;
        }
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        h = (h * kPrime) ^ (a | (static_cast<uint64_t>(b) << 32));
    } else if (n > 0) {
        w = static_cast<unsigned char>(s[0]) |
            (static_cast<uint64_t>(static_cast<unsigned char>(s[n / 2])) << 8) |
            (static_cast<uint64_t>(static_cast<unsigned char>(s[n - 1])) << 16);
        h = (h * kPrime) ^ w;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
}

// Equality of two short byte ranges, without a library call: names and
// values are mostly a few bytes long.
inline bool XmlEqualBytes(const char* a, const char* b, size_t n) {
    if (n >= 8) {
        uint64_t x, y;
        for (size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return false;
        }
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    if (n >= 4) {
        uint32_t x, y, u, v;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        std::memcpy(&u, a + n - 4, 4);
        std::memcpy(&v, b + n - 4, 4);
        return x == y && u == v;
    }
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Whether a string's characters (the store's, with their header in front)
// are the n bytes at p.
inline bool XmlSameChars(const char* chars, const char* p, size_t n) {
    const XStringData* d = reinterpret_cast<const XStringData*>(chars) - 1;
    return static_cast<size_t>(d->nDataLength) == n && XmlEqualBytes(chars, p, n);
}

// strcmp order of two names given as byte ranges (names hold no NUL).
inline bool XmlRangeLess(const char* a, size_t an, const char* b, size_t bn) {
    int c = std::memcmp(a, b, an < bn ? an : bn);
    return c < 0 || (c == 0 && an < bn);
}

// A byte range of the source, with its hash.
struct _xml_naked_string {
    const char* start = nullptr;
    uint32_t length = 0;
    uint32_t hash = 0;
};

// Per-parse map from raw source bytes to the strings made of them, so equal
// names and values share one: the store's characters, or for the values of
// table rows a counted string, each made when first asked for. Open
// addressing, power-of-two size. It stops taking new texts at a bound, which
// keeps a huge table of unique ids from filling memory with a map that would
// never be hit.
class _xml_string_cache {
public:
    struct Slot {
        _xml_naked_string key;
        const char* chars = nullptr;
        XString shared;
    };

    _xml_string_cache() : m_slots(kInitialBuckets), m_mask(kInitialBuckets - 1) {}

    // The slot of the raw bytes (1 or more), new when they were not in the
    // cache; null when the cache is full and they were not. found tells
    // whether they were.
    Slot* Find(const char* s, size_t n, bool& found) {
        found = true;
        const uint32_t h = XmlHashBytes(s, n);
        size_t i = h & m_mask;
        for (;;) {
            Slot& slot = m_slots[i];
            if (!slot.key.start) break;
            if (slot.key.hash == h && slot.key.length == n && XmlEqualBytes(slot.key.start, s, n))
                return &slot;
            i = (i + 1) & m_mask;
        }
        found = false;
        if (m_used >= kMaxEntries) return nullptr;
        if ((m_used + 1) * 2 > m_slots.size()) {
            Grow();
            i = h & m_mask;
            while (m_slots[i].key.start) i = (i + 1) & m_mask;
        }
        Slot& slot = m_slots[i];
        slot.key.start = s;
        slot.key.length = static_cast<uint32_t>(n);
        slot.key.hash = h;
        ++m_used;
        return &slot;
    }

private:
    static constexpr size_t kInitialBuckets = 128;
    static constexpr size_t kMaxEntries = size_t(1) << 13;

    void Grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (Slot& s : old) {
            if (!s.key.start) continue;
            size_t i = s.key.hash & m_mask;
            while (m_slots[i].key.start) i = (i + 1) & m_mask;
            m_slots[i].key = s.key;
            m_slots[i].chars = s.chars;
            m_slots[i].shared = std::move(s.shared);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask;
    size_t m_used = 0;
};

}  // namespace xmlparse_detail

// The characters of a parse's strings, each after a header that no string
// owns (see XString::Borrow): one bump of a pointer a string instead of an
// allocation, and no counted reference for the names rows repeat. The blocks
// go when the last node holding the store does.
class XmlTextStore {
public:
    // Counted once, for the caller; length is the parsed text's, from which
    // the first block's size is guessed.
    static XmlTextStore* Create(size_t length) { return new XmlTextStore(length); }

    XmlTextStore(const XmlTextStore&) = delete;
    XmlTextStore& operator=(const XmlTextStore&) = delete;

    // shared: other threads may reach the store meanwhile; otherwise only
    // the parse does, and the count needs no locked operation.
    void Hold(bool shared) {
        if (shared)
            __atomic_add_fetch(&m_refs, 1, __ATOMIC_RELAXED);
        else
            __atomic_store_n(&m_refs, __atomic_load_n(&m_refs, __ATOMIC_RELAXED) + 1, __ATOMIC_RELAXED);
    }

    void Release() {
        // The only holder needs no locked decrement: nobody else can take a
        // hold meanwhile.
        if (__atomic_load_n(&m_refs, __ATOMIC_ACQUIRE) == 1 ||
            __atomic_sub_fetch(&m_refs, 1, __ATOMIC_ACQ_REL) == 0)
            delete this;
    }

    // Never the same for two stores, so a number taken from one can't be
    // taken for another at the same address.
    uint64_t Serial() const { return m_serial; }

    // The characters of the string of the n bytes (at most XString::kMaxLength),
    // entities decoded.
    const char* Add(const char* s, size_t n) {
        char* record = Room(Footprint(n));
        XStringData* d = reinterpret_cast<XStringData*>(record);
        char* chars = d->data();
        size_t length = n;
        if (std::memchr(s, '&', n))
            length = xmlparse_detail::XmlDecodeEntities(s, n, chars);
        else
            std::memcpy(chars, s, n);
        chars[length] = 0;
        d->nRefs = -2;
        d->nDataLength = static_cast<int32_t>(length);
        d->nAllocLength = static_cast<int32_t>(length);
        // What decoding saved goes back.
        m_next = record + Footprint(length);
        return chars;
    }

private:
    struct Block {
        Block* next;
    };
    static constexpr size_t kMinBlock = 512;
    static constexpr size_t kMaxBlock = size_t(1) << 20;

    explicit XmlTextStore(size_t length)
        : m_serial(__atomic_add_fetch(&s_serials, 1, __ATOMIC_RELAXED)),
          m_blockSize(std::min(std::max(length, kMinBlock), kMaxBlock / 16)) {}

    ~XmlTextStore() {
        while (m_blocks) {
            Block* next = m_blocks->next;
            ::operator delete(m_blocks);
            m_blocks = next;
        }
    }

    // Header, characters and terminator, rounded up so the next header is
    // aligned.
    static size_t Footprint(size_t n) {
        return (sizeof(XStringData) + n + 1 + alignof(XStringData) - 1) & ~(alignof(XStringData) - 1);
    }

    char* Room(size_t bytes) {
        if (static_cast<size_t>(m_end - m_next) < bytes) {
            // Blocks double up to a bound; a string larger than a block gets
            // one of its own.
            const size_t size = std::max(m_blockSize, bytes + sizeof(Block));
            Block* block = new (::operator new(size)) Block{m_blocks};
            m_blocks = block;
            m_next = reinterpret_cast<char*>(block + 1);
            m_end = reinterpret_cast<char*>(block) + size;
            m_blockSize = std::min(m_blockSize * 2, kMaxBlock);
        }
        char* at = m_next;
        m_next += bytes;
        return at;
    }

    static uint64_t s_serials;

    int32_t m_refs = 1;
    const uint64_t m_serial;
    size_t m_blockSize;
    Block* m_blocks = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
};

uint64_t XmlTextStore::s_serials = 0;

XmlStoreHold::~XmlStoreHold() {
    if (m_store) m_store->Release();
}

void XmlStoreHold::Hold(XmlTextStore* store, bool shared) {
    if (store == m_store) return;
    if (store) store->Hold(shared);
    XmlTextStore* old = m_store;
    m_store = store;
    if (old) old->Release();
}

namespace xmlparse_detail {

// An attribute as it stands in the source.
struct XmlRawAttrib {
    const char* name;
    size_t nameLength;
    const char* value;
    size_t valueLength;
};

// One call of XmlParse::Parse: the end of the input, the string cache and
// scratch space. Every reader returns the position behind what it read, or
// null on failure.
class XmlReader {
public:
    // Strings go into store, which the caller holds for the parse.
    XmlReader(const char* end, XmlTextStore* store) : m_end(end), m_store(store) {}

    // Hands the root's children to rows from now on (see XmlParse::ParseRows).
    void HandRowsTo(XmlRowReader* rows) {
        m_rows = rows;
        if (!rows) return;
        m_row.CreateInstance();
        m_row->m_Store.Hold(m_store, true);
    }

    const char* SkipWs(const char* p) const {
        while (p < m_end && XmlIs(*p, kXmlWhite)) ++p;
        return p;
    }

    const char* NameEnd(const char* p) const {
        while (p < m_end && XmlIs(*p, kXmlName)) ++p;
        return p;
    }

    // The store's characters for the bytes, shared through the cache; null
    // when they are too long for a string. found tells whether they were in
    // the cache.
    const char* Chars(const char* s, size_t n, bool& found) {
        found = true;
        if (n == 0) return m_empty.c_str();
        if (n > static_cast<size_t>(XString::kMaxLength)) return nullptr;
        _xml_string_cache::Slot* slot = m_cache.Find(s, n, found);
        if (!slot) return m_store->Add(s, n);
        if (!slot->chars) slot->chars = m_store->Add(s, n);
        return slot->chars;
    }

    // Names of elements, attributes and instructions: borrowed from the store.
    bool Name(const char* s, size_t n, XString& out) {
        bool found = false;
        const char* chars = Chars(s, n, found);
        if (!chars) return false;
        out.Borrow(chars);
        return true;
    }

    bool Name(const char* s, const char* e, XString& out) { return Name(s, static_cast<size_t>(e - s), out); }

    // Texts and values, through the cache: borrowed as names are, but
    // counted strings while rows are handed over, since a row's reader keeps
    // what it copies and equal values then share one buffer. False when too
    // long for a string; found tells whether the bytes were in the cache.
    bool Cached(const char* s, size_t n, XString& out, bool& found) {
        if (!m_rows) {
            const char* chars = Chars(s, n, found);
            if (!chars) return false;
            out.Borrow(chars);
            return true;
        }
        found = true;
        if (n == 0) {
            out.Empty();
            return true;
        }
        if (n > static_cast<size_t>(XString::kMaxLength)) return false;
        _xml_string_cache::Slot* slot = m_cache.Find(s, n, found);
        if (!slot) {
            Counted(s, n, out);
            return true;
        }
        if (slot->shared.IsEmpty()) Counted(s, n, slot->shared);
        out = slot->shared;
        return true;
    }

    bool Text(const char* s, const char* e, XString& out) {
        bool found = false;
        return Cached(s, static_cast<size_t>(e - s), out, found);
    }
    bool Text(const char* s, size_t n, XString& out) { return Text(s, s + n, out); }

    // A value made without the cache, for the values seldom repeated.
    bool Fresh(const char* s, size_t n, XString& out) {
        if (n == 0) {
            out.Empty();
            return true;
        }
        if (n > static_cast<size_t>(XString::kMaxLength)) return false;
        if (m_rows)
            Counted(s, n, out);
        else
            out.Borrow(m_store->Add(s, n));
        return true;
    }

    // A counted string of the decoded bytes.
    void Counted(const char* s, size_t n, XString& out) {
        if (!std::memchr(s, '&', n)) {
            out = XString(s, static_cast<long>(n));
            return;
        }
        m_decode.resize(n);
        const size_t length = XmlDecodeEntities(s, n, &m_decode[0]);
        out = XString(m_decode.data(), static_cast<long>(length));
    }

    // One attribute as it stands; null when none can be read here.
    const char* ReadRawAttrib(const char* p, XmlRawAttrib& a) const {
        const char* nameEnd = NameEnd(p);
        if (nameEnd == p) return nullptr;
        const char* q = SkipWs(nameEnd);
        if (q == m_end || *q != '=') return nullptr;
        q = SkipWs(q + 1);
        if (q == m_end) return nullptr;
        const char* vs;
        const char* ve;
        const char* next;
        if (XmlIs(*q, kXmlQuote)) {
            vs = q + 1;
            ve = static_cast<const char*>(std::memchr(vs, *q, static_cast<size_t>(m_end - vs)));
            if (!ve) return nullptr;
            next = ve + 1;
        } else {
            vs = q;
            ve = NameEnd(q);
            if (ve == vs || ve == m_end) return nullptr;
            next = ve;
        }
        a.name = p;
        a.nameLength = static_cast<size_t>(nameEnd - p);
        a.value = vs;
        a.valueLength = static_cast<size_t>(ve - vs);
        return next;
    }

    // A processing instruction into node. Returns p unchanged when none
    // starts here; the input must not end before the root element.
    const char* ReadInstruction(const char* p, XmlNode& node) {
        const char* q = SkipWs(p);
        if (q == m_end) return nullptr;
        if (*q != '<') return p;
        if (q + 1 == m_end) return nullptr;
        if (q[1] != '?') return p;
        q = SkipWs(q + 2);
        const char* nameEnd = NameEnd(q);
        if (nameEnd == q || !Name(q, nameEnd, node.m_NameText.name)) return nullptr;
        q = SkipWs(nameEnd);
        for (;;) {
            XmlRawAttrib raw;
            const char* next = ReadRawAttrib(q, raw);
            if (!next) break;
            // Made in place: a borrowed string moved would be copied.
            node.m_Attribs.emplace_back();
            XmlAttrib& a = node.m_Attribs.back();
            if (!Name(raw.name, raw.nameLength, a.name) || !Text(raw.value, raw.valueLength, a.value)) {
                node.m_Attribs.pop_back();
                return nullptr;
            }
            a.index = node.m_AttribIndex++;
            q = SkipWs(next);
        }
        std::sort(node.m_Attribs.begin(), node.m_Attribs.end(), CmpXmlAttributeName);
        if (m_end - q < 2 || q[0] != '?' || q[1] != '>') return nullptr;
        return q + 2;
    }

    // Comments and processing instructions ahead of the root element, so that
    // neither is taken for the root. The first instruction goes into `first`
    // when it is given (the declaration); the others are read and dropped.
    // With endFails the input must not end here.
    const char* SkipProlog(const char* p, XmlNode* first, bool endFails) {
        XmlNode scratch;
        for (;;) {
            const char* q = SkipWs(p);
            if (q == m_end) return endFails ? nullptr : q;
            const char* next;
            if (CommentAt(q)) {
                next = ReadComment(q, scratch);
            } else {
                next = ReadInstruction(q, first ? *first : scratch);
                if (next == q) return q;
                if (next) first = nullptr;
            }
            if (!next) return nullptr;
            scratch.Clear();
            p = next;
        }
    }

    // <!word word word "text" ... >
    const char* ReadDocType(const char* p, XmlParse& doc) {
        const char* q = SkipWs(p);
        if (m_end - q < 2 || q[0] != '<' || q[1] != '!') return p;
        q += 2;
        for (XString& word : doc.m_DocType) {
            q = SkipWs(q);
            const char* e = NameEnd(q);
            if (e == q || !Name(q, e, word)) return nullptr;
            q = e;
        }
        for (;;) {
            q = SkipWs(q);
            if (q == m_end) return nullptr;
            if (*q == '>') return doc.m_DocTypeTexts.empty() ? nullptr : q + 1;
            if (!XmlIs(*q, kXmlQuote)) return nullptr;
            const char* vs = q + 1;
            const char* ve = static_cast<const char*>(std::memchr(vs, *q, static_cast<size_t>(m_end - vs)));
            if (!ve) return nullptr;
            doc.m_DocTypeTexts.emplace_back();
            if (!Text(vs, ve, doc.m_DocTypeTexts.back())) {
                doc.m_DocTypeTexts.pop_back();
                return nullptr;
            }
            q = ve + 1;
        }
    }

    const char* ReadElement(const char* p, XmlNode& node, int depth) {
        if (depth > XmlParse::kMaxDepth) return nullptr;
        p = SkipWs(p);
        if (p == m_end) return p;
        if (*p != '<') return nullptr;
        if (CommentAt(p)) return ReadComment(p, node);

        const char* q = SkipWs(p + 1);
        if (q == m_end) return nullptr;
        // "<?" and "<!" open declarations and comments; with white space in
        // between the writer could not give the name back unambiguously.
        if (q != p + 1 && (*q == '?' || *q == '!')) return nullptr;
        const char* nameStart = q;
        const char* nameEnd = NameEnd(q);
        const size_t nameLength = static_cast<size_t>(nameEnd - nameStart);
        if (nameLength == 0) return nullptr;
        // Siblings mostly share their name: try the last one before the cache.
        if (!m_lastElement || !XmlSameChars(m_lastElement, nameStart, nameLength)) {
            bool found = false;
            m_lastElement = Chars(nameStart, nameLength, found);
            if (!m_lastElement) return nullptr;
        }
        node.m_NameText.name.Borrow(m_lastElement);
        q = SkipWs(nameEnd);
        if (q == m_end) return nullptr;

        if (*q == '>' && q + 1 < m_end) {
            ++q;
        } else {
            m_raw.clear();
            for (;;) {
                XmlRawAttrib raw;
                const char* next = ReadRawAttrib(q, raw);
                if (!next) break;
                m_raw.push_back(raw);
                q = SkipWs(next);
                if (q < m_end && *q == ',') q = SkipWs(q + 1);
            }
            if (!m_raw.empty() && !AddAttribs(node)) return nullptr;
            if (q < m_end && *q == '>') {
                ++q;
            } else if (m_end - q >= 2 && q[0] == '/' && q[1] == '>') {
                return q + 2;
            } else {
                return nullptr;
            }
        }

        // Content: children and text runs; the last text run wins.
        for (;;) {
            q = SkipWs(q);
            if (q == m_end) break;
            if (*q == '<') {
                if (q + 1 < m_end && q[1] == '/') break;
                if (depth == 1 && m_rows) {
                    q = ReadRow(q);
                    if (!q) return nullptr;
                    continue;
                }
                // Rows mostly have a child or two: room for both at once.
                if (node.m_Nodes.empty()) node.m_Nodes.reserve(2);
                node.m_Nodes.emplace_back();
                XmlNode* child = node.m_Nodes.back().CreateInstance();
                child->m_Store.Hold(m_store, m_rows != nullptr);
                const char* next = ReadElement(q, *child, depth + 1);
                if (!next) {
                    node.m_Nodes.pop_back();
                    return nullptr;
                }
                q = next;
                continue;
            }
            const char* e = q;
            while (e < m_end && XmlIs(*e, kXmlText)) ++e;
            if (e == q) return nullptr;  // a stray '>' or NUL
            const char* t = e;
            while (XmlIs(t[-1], kXmlWhite)) --t;  // q is not white space
            if (!Text(q, t, node.m_NameText.value)) return nullptr;
            q = e;
        }

        // End tag with exactly the element's name.
        if (m_end - q < 3 || q[0] != '<' || q[1] != '/') return nullptr;
        q += 2;
        const char* e = NameEnd(q);
        if (static_cast<size_t>(e - q) != nameLength || std::memcmp(q, nameStart, nameLength) != 0)
            return nullptr;
        q = SkipWs(e);
        if (q == m_end || *q != '>') return nullptr;
        return q + 1;
    }

private:
    // One child of the root into the row node, emptied first but keeping its
    // buffers, then to the row reader while it still wants rows.
    const char* ReadRow(const char* q) {
        XmlNode& row = *m_row;
        row.m_NameText.name.Empty();
        row.m_NameText.value.Empty();
        row.m_AttribIndex = 0;
        row.m_Attribs.clear();
        row.m_Nodes.clear();
        const char* next = ReadElement(q, row, 2);
        if (next && m_wantRows) m_wantRows = m_rows->ReadRow(row);
        return next;
    }

    // "<!--" with at least one byte after it.
    bool CommentAt(const char* q) const {
        return m_end - q >= 5 && q[0] == '<' && q[1] == '!' && q[2] == '-' && q[3] == '-';
    }

    // The names of an element's attributes in document order, their sorted
    // order, and per attribute how often its values were found in the
    // string cache.
    struct NameLayout {
        std::vector<const char*> names;  // the store's characters
        std::vector<size_t> order;
        std::vector<uint32_t> lookups;
        std::vector<uint32_t> hits;
    };

    // The layout of the attributes in m_raw: one of the last few layouts when
    // the names match (rows of a table repeat them, often interleaved with
    // child elements of their own), else a new one that takes the place of
    // one of them in turn. Null when a name is too long for a string.
    NameLayout* LayoutOfRaw() {
        const size_t n = m_raw.size();
        for (size_t k = 0; k < kLayouts; ++k) {
            NameLayout& layout = m_layouts[(m_lastLayout + k) % kLayouts];
            bool same = n == layout.names.size();
            for (size_t i = 0; same && i < n; ++i)
                same = XmlSameChars(layout.names[i], m_raw[i].name, m_raw[i].nameLength);
            if (!same) continue;
            m_lastLayout = (m_lastLayout + k) % kLayouts;
            return &layout;
        }
        m_lastLayout = (m_lastLayout + kLayouts - 1) % kLayouts;
        NameLayout& layout = m_layouts[m_lastLayout];
        layout.names.resize(n);
        for (size_t i = 0; i < n; ++i) {
            bool found = false;
            layout.names[i] = Chars(m_raw[i].name, m_raw[i].nameLength, found);
            if (!layout.names[i]) {
                layout.names.clear();
                return nullptr;
            }
        }
        layout.order.resize(n);
        for (size_t i = 0; i < n; ++i) layout.order[i] = i;
        std::sort(layout.order.begin(), layout.order.end(), [this](size_t a, size_t b) {
            return XmlRangeLess(m_raw[a].name, m_raw[a].nameLength, m_raw[b].name, m_raw[b].nameLength);
        });
        layout.lookups.assign(n, 0);
        layout.hits.assign(n, 0);
        return &layout;
    }

    // Adds the attributes read into m_raw to node in name order, with
    // indexes in document order. An attribute whose values are seldom
    // repeated (ids, GUIDs, names) stops going through the string cache:
    // looking up a value that is never there costs more than it saves.
    bool AddAttribs(XmlNode& node) {
        const size_t n = m_raw.size();
        NameLayout* layout = LayoutOfRaw();
        if (!layout) return false;
        const int32_t base = node.m_AttribIndex;
        node.m_AttribIndex = base + static_cast<int32_t>(n);
        std::vector<XmlAttrib>& list = node.m_Attribs;
        const size_t start = list.size();
        list.reserve(start + n);
        for (size_t k = 0; k < n; ++k) {
            const size_t i = layout->order[k];
            const XmlRawAttrib& raw = m_raw[i];
            // Made in place: a borrowed string moved would be copied.
            list.emplace_back();
            XmlAttrib& a = list.back();
            bool made;
            uint32_t& lookups = layout->lookups[i];
            if (lookups >= kCacheTrial && layout->hits[i] < lookups / 16) {
                made = Fresh(raw.value, raw.valueLength, a.value);
            } else {
                bool found = false;
                made = Cached(raw.value, raw.valueLength, a.value, found);
                ++lookups;
                layout->hits[i] += found ? 1 : 0;
            }
            if (!made) {
                list.pop_back();
                return false;
            }
            a.name.Borrow(layout->names[i]);
            a.index = base + static_cast<int32_t>(i);
        }
        if (start != 0) std::sort(list.begin(), list.end(), CmpXmlAttributeName);
        return true;
    }

    const char* ReadComment(const char* p, XmlNode& node) {
        const char* q = SkipWs(p + 4);
        const char* close = nullptr;
        for (const char* s = q; m_end - s >= 3; ++s) {
            s = static_cast<const char*>(std::memchr(s, '-', static_cast<size_t>(m_end - s - 2)));
            if (!s) break;
            if (s[1] == '-' && s[2] == '>') {
                close = s;
                break;
            }
        }
        if (!close) return nullptr;
        const char* t = close;
        while (t > q && XmlIs(t[-1], kXmlWhite)) --t;
        // The comment text is kept as it stands, not decoded.
        if (static_cast<size_t>(t - q) > static_cast<size_t>(XString::kMaxLength)) return nullptr;
        if (!Name(p + 1, p + 4, node.m_NameText.name)) return nullptr;
        node.m_NameText.value = XString(q, static_cast<long>(t - q));
        return close + 3;
    }

    const char* m_end;
    XmlTextStore* m_store;
    _xml_string_cache m_cache;
    XString m_empty;
    std::string m_decode;
    // The characters of the last element name read.
    const char* m_lastElement = nullptr;
    static constexpr size_t kLayouts = 4;
    // Values of an attribute looked up before its hits are judged.
    static constexpr uint32_t kCacheTrial = 256;
    NameLayout m_layouts[kLayouts];
    size_t m_lastLayout = 0;
    std::vector<XmlRawAttrib> m_raw;
    XmlRowReader* m_rows = nullptr;
    bool m_wantRows = true;
    REF<XmlNode> m_row;
};

// Buffers the writer's many small pieces; remembers a short write.
class XmlSink {
public:
    explicit XmlSink(VFile_Base& file) : m_file(file) {}

    bool Ok() const { return m_ok; }

    void Put(const char* s, size_t n) {
        if (n <= kCapacity - m_used) {
            std::memcpy(m_buffer + m_used, s, n);
            m_used += n;
            return;
        }
        Flush();
        if (n >= kCapacity) {
            WriteOut(s, n);
        } else {
            std::memcpy(m_buffer, s, n);
            m_used = n;
        }
    }

    void Put(const XString& s) { Put(s.c_str(), static_cast<size_t>(s.GetLength())); }

    void Put(char c) {
        if (m_used == kCapacity) Flush();
        m_buffer[m_used++] = c;
    }

    void Tabs(int depth) {
        for (int i = 0; i < depth; ++i) Put('\t');
    }

    // Escapes every byte of the given class with its entity.
    void Escaped(const char* s, size_t n, unsigned char cls) {
        const char* end = s + n;
        while (s < end) {
            const char* run = s;
            while (s < end && !XmlIs(*s, cls)) ++s;
            if (s != run) Put(run, static_cast<size_t>(s - run));
            if (s == end) break;
            unsigned char c = static_cast<unsigned char>(*s++);
            Put(kXmlEscapes.text[c], kXmlEscapes.length[c]);
        }
    }

    void Escaped(const XString& s, unsigned char cls) {
        Escaped(s.c_str(), static_cast<size_t>(s.GetLength()), cls);
    }

    bool Finish() {
        Flush();
        return m_ok;
    }

private:
    static constexpr size_t kCapacity = 16384;

    void Flush() {
        if (m_used) WriteOut(m_buffer, m_used);
        m_used = 0;
    }

    void WriteOut(const char* s, size_t n) {
        if (!m_ok) return;
        if (m_file.Write(s, n) != n) m_ok = false;
    }

    VFile_Base& m_file;
    bool m_ok = true;
    size_t m_used = 0;
    char m_buffer[kCapacity];
};

inline bool XmlIsComment(const XmlNode& node) {
    const XString& n = node.m_NameText.name;
    return n.GetLength() == 3 && std::memcmp(n.c_str(), "!--", 3) == 0;
}

// " name="value"" for each attribute, in insertion-index order.
void XmlWriteAttribs(XmlSink& out, const XmlNode& node) {
    const size_t n = node.m_Attribs.size();
    if (n == 0) return;
    const XmlAttrib* small[16];
    std::vector<const XmlAttrib*> large;
    const XmlAttrib** order = small;
    if (n > 16) {
        large.resize(n);
        order = large.data();
    }
    for (size_t i = 0; i < n; ++i) order[i] = &node.m_Attribs[i];
    auto byIndex = [](const XmlAttrib* a, const XmlAttrib* b) { return a->index < b->index; };
    if (n > 16) {
        std::stable_sort(order, order + n, byIndex);
    } else {
        // Insertion sort: stable, and without stable_sort's temporary buffer.
        for (size_t i = 1; i < n; ++i) {
            const XmlAttrib* a = order[i];
            size_t j = i;
            for (; j > 0 && byIndex(a, order[j - 1]); --j) order[j] = order[j - 1];
            order[j] = a;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        out.Put(' ');
        out.Put(order[i]->name);
        out.Put("=\"", 2);
        out.Escaped(order[i]->value, kXmlEscAttr);
        out.Put('"');
    }
}

void XmlWriteHeader(XmlSink& out, const XmlNode& node, int depth) {
    out.Tabs(depth);
    out.Put("<?", 2);
    out.Put(node.m_NameText.name);
    XmlWriteAttribs(out, node);
    out.Put("?>\r\n", 4);
}

void XmlWriteNode(XmlSink& out, const XmlNode& node, int depth) {
    const XString& name = node.m_NameText.name;
    const XString& text = node.m_NameText.value;
    out.Tabs(depth);
    out.Put('<');
    if (XmlIsComment(node)) {
        out.Put("!-- ", 4);
        out.Put(text);
        out.Put(" -->\r\n", 6);
        return;
    }
    out.Put(name);
    XmlWriteAttribs(out, node);
    if (node.m_Nodes.empty()) {
        if (text.IsEmpty()) {
            out.Put(" />\r\n", 5);
        } else {
            out.Put('>');
            out.Escaped(text, kXmlEscText);
            out.Put("</", 2);
            out.Put(name);
            out.Put(">\r\n", 3);
        }
        return;
    }
    out.Put(">\r\n", 3);
    if (!text.IsEmpty()) {
        out.Escaped(text, kXmlEscText);
        out.Put("\r\n", 2);
    }
    for (const REF<XmlNode>& child : node.m_Nodes) {
        if (!out.Ok()) return;
        if (child) XmlWriteNode(out, *child, depth + 1);
    }
    out.Tabs(depth);
    out.Put("</", 2);
    out.Put(name);
    out.Put(">\r\n", 3);
}

inline bool XmlNameIs(const XString& name, const char* s, size_t n) {
    return static_cast<size_t>(name.GetLength()) == n && std::memcmp(name.c_str(), s, n) == 0;
}

XmlNode* XmlFindChild(const XmlNode& node, const char* s, size_t n) {
    for (const REF<XmlNode>& child : node.m_Nodes) {
        if (child && XmlNameIs(child->m_NameText.name, s, n)) return child;
    }
    return nullptr;
}

// strcmp's order, inline: attribute names are short and mostly differ in
// their first bytes, and a table read looks up dozens of them per row.
inline int XmlNameCompare(const char* a, const char* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<int>(static_cast<unsigned char>(*a)) -
           static_cast<int>(static_cast<unsigned char>(*b));
}

// Where a name was last looked up. Reading a table asks every row for the
// same names, and the rows' attribute lists share their name strings (the
// parser gives equal names one buffer), so the place found in one row is
// checked in the next by comparing buffers. The buffers must not be freed and
// reused for other names while they are remembered: counted names are held;
// borrowed ones lie in the node's store, which holds them as long as it
// lives, and is told apart from a later store at the same address by its
// serial number.
struct XmlAttribMemo {
    static constexpr size_t kMaxName = 31;
    const char* query = nullptr;
    char name[kMaxName + 1] = {};  // the name asked for
    size_t pos = 0;                // the first attribute not ordered before it
    bool found = false;
    bool hasBefore = false;
    bool hasAt = false;
    uint64_t store = 0;            // the serial of the node's store, 0 none
    const char* before = nullptr;  // the names' characters at pos - 1 and pos
    const char* at = nullptr;
    XString keepBefore;  // the counted ones among them
    XString keepAt;
};

inline uint64_t XmlStoreSerial(const XmlNode& node) {
    return node.m_Store.get() ? node.m_Store.get()->Serial() : 0;
}

// Two memos for each of 512 sets, the one used last first.
struct XmlAttribMemos {
    static constexpr size_t kSets = 512;
    XmlAttribMemo memo[kSets][2];
    unsigned char recent[kSets] = {};
};

// The first attribute not ordered before the name, when it is that name.
const XmlAttrib* XmlFindAttrib(const XmlNode& node, const char* name) {
    static thread_local XmlAttribMemos memos;
    const XmlAttrib* attribs = node.m_Attribs.data();
    const size_t n = node.m_Attribs.size();
    // A short list is read through: names mostly differ in their first byte.
    // The first equal name is the one the search below would find.
    if (n <= 4) {
        for (size_t i = 0; i < n; ++i)
            if (XmlNameCompare(attribs[i].name.c_str(), name) == 0) return attribs + i;
        return nullptr;
    }
    const size_t set = static_cast<size_t>((reinterpret_cast<uintptr_t>(name) * 0x9E3779B97F4A7C15ull) >> 55);
    const uint64_t store = XmlStoreSerial(node);
    for (int w = 0; w < 2; ++w) {
        const int way = memos.recent[set] ^ w;
        const XmlAttribMemo& m = memos.memo[set][way];
        if (m.query != name || m.pos > n || m.store != store) continue;
        if (m.pos == 0 ? m.hasBefore : !m.hasBefore || attribs[m.pos - 1].name.c_str() != m.before) continue;
        if (m.pos == n ? m.hasAt : !m.hasAt || attribs[m.pos].name.c_str() != m.at) continue;
        if (XmlNameCompare(m.name, name) != 0) continue;
        memos.recent[set] = static_cast<unsigned char>(way);
        return m.found ? attribs + m.pos : nullptr;
    }

    const XmlAttrib* first = attribs;
    size_t count = n;
    while (count > 0) {
        const size_t half = count / 2;
        if (XmlNameCompare(first[half].name.c_str(), name) < 0) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    const size_t pos = static_cast<size_t>(first - attribs);
    const bool found = pos < n && XmlNameCompare(first->name.c_str(), name) == 0;
    // Long names are not remembered.
    const size_t length = std::strlen(name);
    if (length <= XmlAttribMemo::kMaxName) {
        const int way = memos.recent[set] ^ 1;
        XmlAttribMemo& m = memos.memo[set][way];
        memos.recent[set] = static_cast<unsigned char>(way);
        m.query = name;
        std::memcpy(m.name, name, length + 1);
        m.pos = pos;
        m.found = found;
        m.store = store;
        m.hasBefore = pos > 0;
        m.before = pos > 0 ? attribs[pos - 1].name.c_str() : nullptr;
        m.keepBefore = pos > 0 && !attribs[pos - 1].name.IsBorrowed() ? attribs[pos - 1].name : XString();
        m.hasAt = pos < n;
        m.at = pos < n ? attribs[pos].name.c_str() : nullptr;
        m.keepAt = pos < n && !attribs[pos].name.IsBorrowed() ? attribs[pos].name : XString();
    }
    return found ? first : nullptr;
}

// Walks all segments of path but the last through first children; returns
// the node reached and sets last to the last segment.
const XmlNode* XmlWalkPath(const XmlNode& start, const char* path, const char*& last) {
    const XmlNode* node = &start;
    const char* s = path;
    for (;;) {
        const char* slash = std::strchr(s, '/');
        if (!slash) break;
        node = XmlFindChild(*node, s, static_cast<size_t>(slash - s));
        if (!node) return nullptr;
        s = slash + 1;
    }
    last = s;
    return node;
}

// As XmlWalkPath, creating missing children.
XmlNode* XmlMakePath(XmlNode& start, const char* path, const char*& last) {
    XmlNode* node = &start;
    const char* s = path;
    for (;;) {
        const char* slash = std::strchr(s, '/');
        if (!slash) break;
        size_t n = static_cast<size_t>(slash - s);
        XmlNode* child = XmlFindChild(*node, s, n);
        if (!child) child = node->AddNode(XString(s, static_cast<long>(n)));
        node = child;
        s = slash + 1;
    }
    last = s;
    return node;
}

}  // namespace xmlparse_detail

bool CmpXmlAttributeName(const XmlAttrib& a, const XmlAttrib& b) {
    return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
}

bool CmpXmlAttributeIndex(const XmlAttrib& a, const XmlAttrib& b) {
    return a.index < b.index;
}

bool WriteString(VFile_Base& file, const char* text, long length) {
    KDX_REQUIRE(length >= 0 && (text || length == 0));
    xmlparse_detail::XmlSink out(file);
    out.Escaped(text, static_cast<size_t>(length), xmlparse_detail::kXmlEscAttr);
    return out.Finish();
}

bool WriteTagString(VFile_Base& file, const char* text, long length) {
    KDX_REQUIRE(length >= 0 && (text || length == 0));
    xmlparse_detail::XmlSink out(file);
    out.Escaped(text, static_cast<size_t>(length), xmlparse_detail::kXmlEscText);
    return out.Finish();
}

// ---- XmlNode ----

XmlNode::XmlNode(const XString& name) {
    m_NameText.name = name;
}

XmlNode::~XmlNode() {}

bool XmlNode::QueryInterface(KDX_IID iid, void** out) {
    return QueryOwnInterface(IID, iid, out);
}

XmlNode* XmlNode::AddNode(const XString& name) {
    m_Nodes.emplace_back();
    return m_Nodes.back().CreateInstance(name);
}

XmlNode* XmlNode::AddNodeEx(const char* path) {
    KDX_REQUIRE(path != nullptr);
    const char* last = nullptr;
    XmlNode* node = xmlparse_detail::XmlMakePath(*this, path, last);
    return node->AddNode(XString(last));
}

XString& XmlNode::AddAttrib(const XString& name) {
    auto it = std::lower_bound(
        m_Attribs.begin(), m_Attribs.end(), name.c_str(),
        [](const XmlAttrib& a, const char* n) { return std::strcmp(a.name.c_str(), n) < 0; });
    if (it != m_Attribs.end() && std::strcmp(it->name.c_str(), name.c_str()) == 0) return it->value;
    XmlAttrib a;
    a.name = name;
    a.index = m_AttribIndex++;
    return m_Attribs.insert(it, std::move(a))->value;
}

XString& XmlNode::AddAttribEx(const char* path) {
    KDX_REQUIRE(path != nullptr);
    const char* last = nullptr;
    XmlNode* node = xmlparse_detail::XmlMakePath(*this, path, last);
    return node->AddAttrib(XString(last));
}

XString* XmlNode::FindAttrib(const char* name) {
    if (!name) return nullptr;
    const XmlAttrib* a = xmlparse_detail::XmlFindAttrib(*this, name);
    return a ? const_cast<XString*>(&a->value) : nullptr;
}

const XString* XmlNode::FindAttrib(const char* name) const {
    if (!name) return nullptr;
    const XmlAttrib* a = xmlparse_detail::XmlFindAttrib(*this, name);
    return a ? &a->value : nullptr;
}

XString XmlNode::FindAttribValue(const char* name) const {
    const XString* v = FindAttrib(name);
    return v ? *v : XString();
}

XString XmlNode::FindAttribValueEx(const char* path) const {
    if (!path) return XString();
    const char* last = nullptr;
    const XmlNode* node = xmlparse_detail::XmlWalkPath(*this, path, last);
    return node ? node->FindAttribValue(last) : XString();
}

XmlNode* XmlNode::FindFirstNode(const char* name) const {
    if (!name) return nullptr;
    return xmlparse_detail::XmlFindChild(*this, name, std::strlen(name));
}

XmlNode* XmlNode::FindNextNode(long& pos, const char* name) const {
    const long count = static_cast<long>(m_Nodes.size());
    if (name) {
        size_t n = std::strlen(name);
        for (long i = pos < 0 ? 0 : pos; i < count; ++i) {
            XmlNode* child = m_Nodes[static_cast<size_t>(i)];
            if (child && xmlparse_detail::XmlNameIs(child->m_NameText.name, name, n)) {
                pos = i + 1;
                return child;
            }
        }
    }
    pos = count + 1;
    return nullptr;
}

XmlNode* XmlNode::FindFirstNodeEx(const char* path) const {
    if (!path) return nullptr;
    const char* last = nullptr;
    const XmlNode* node = xmlparse_detail::XmlWalkPath(*this, path, last);
    return node ? xmlparse_detail::XmlFindChild(*node, last, std::strlen(last)) : nullptr;
}

long XmlNode::DelNode(const char* name, signed char all) {
    if (!name) return 0;
    const size_t n = std::strlen(name);
    long removed = 0;
    for (size_t i = 0; i < m_Nodes.size();) {
        const REF<XmlNode>& child = m_Nodes[i];
        if (child && xmlparse_detail::XmlNameIs(child->m_NameText.name, name, n)) {
            m_Nodes.erase(m_Nodes.begin() + static_cast<std::ptrdiff_t>(i));
            ++removed;
            if (!all) break;
        } else {
            ++i;
        }
    }
    return removed;
}

long XmlNode::DelNode(XmlNode* node) {
    if (!node) return 0;
    for (size_t i = 0; i < m_Nodes.size(); ++i) {
        if (m_Nodes[i].get() == node) {
            m_Nodes.erase(m_Nodes.begin() + static_cast<std::ptrdiff_t>(i));
            return 1;
        }
    }
    return 0;
}

long XmlNode::DelNode(long index) {
    if (index < 0 || static_cast<size_t>(index) >= m_Nodes.size()) return 0;
    m_Nodes.erase(m_Nodes.begin() + index);
    return 1;
}

long XmlNode::DelNodeIfEmpty(XmlNode* node) {
    if (!node || !node->m_Attribs.empty() || !node->m_Nodes.empty() || !node->m_NameText.value.IsEmpty())
        return 0;
    return DelNode(node);
}

void XmlNode::Clear() {
    m_AttribIndex = 0;
    m_Attribs.clear();
    m_Nodes.clear();
}

void XmlNode::Merge(const XmlNode& other) {
    // Copies first: other may be this node.
    std::vector<XmlAttrib> attribs(other.m_Attribs);
    std::vector<REF<XmlNode>> nodes(other.m_Nodes);
    m_Attribs.insert(m_Attribs.end(), std::make_move_iterator(attribs.begin()),
                     std::make_move_iterator(attribs.end()));
    // Stable: a name present in several layers keeps the earliest layer's value first.
    std::stable_sort(m_Attribs.begin(), m_Attribs.end(), CmpXmlAttributeName);
    m_Nodes.insert(m_Nodes.begin(), std::make_move_iterator(nodes.begin()),
                   std::make_move_iterator(nodes.end()));
}

bool XmlNode::Write(VFile_Base& file, int depth) const {
    xmlparse_detail::XmlSink out(file);
    xmlparse_detail::XmlWriteNode(out, *this, depth);
    return out.Finish();
}

bool XmlNode::WriteHeader(VFile_Base& file, int depth) const {
    xmlparse_detail::XmlSink out(file);
    xmlparse_detail::XmlWriteHeader(out, *this, depth);
    return out.Finish();
}

// ---- XmlParse ----

XmlParse::~XmlParse() {}

void XmlParse::Clear() {
    XmlNode::Clear();
    m_Header.Clear();
    for (XString& word : m_DocType) word.Empty();
    m_DocTypeTexts.clear();
}

const char* XmlParse::Parse(const char* text, unsigned long length) {
    return ParseDocument(text, length, nullptr);
}

const char* XmlParse::ParseRows(const char* text, unsigned long length, XmlRowReader& rows) {
    return ParseDocument(text, length, &rows);
}

const char* XmlParse::ParseDocument(const char* text, unsigned long length, XmlRowReader* rows) {
    Clear();
    if (!text) return nullptr;
    if (length == static_cast<unsigned long>(-1)) length = std::strlen(text);
    const char* p = text;
    const char* const end = text + length;
    if (length >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF)
        p += 3;

    // A new store for this parse. What the old one lent the names and texts
    // that stay until they are read again becomes their own first.
    for (XString* kept :
         {&m_NameText.name, &m_NameText.value, &m_Header.m_NameText.name, &m_Header.m_NameText.value}) {
        if (kept->IsBorrowed()) *kept = XString(kept->c_str(), kept->GetLength());
    }
    XmlTextStore* store = XmlTextStore::Create(length);
    m_Store.Hold(store, false);
    m_Header.m_Store.Hold(store, false);
    store->Release();

    xmlparse_detail::XmlReader reader(end, store);
    reader.HandRowsTo(rows);
    // A comment ahead of the root (a table file's header, say) must not
    // become the root: the real root would be lost.
    p = reader.SkipProlog(p, &m_Header, true);
    if (!p) return nullptr;
    const char* afterDocType = reader.ReadDocType(p, *this);
    if (!afterDocType) return nullptr;
    if (afterDocType != p) {
        // Without a declaration the writer gives no document type back, so
        // such a document is one only with a root element after it.
        p = reader.SkipProlog(afterDocType, nullptr, m_Header.m_Attribs.empty());
        if (!p) return nullptr;
    }
    return reader.ReadElement(p, *this, 1);
}

bool XmlParse::Write(VFile_Base& file, int depth) const {
    xmlparse_detail::XmlSink out(file);
    if (!m_Header.m_Attribs.empty()) {
        xmlparse_detail::XmlWriteHeader(out, m_Header, depth);
        if (!m_DocType[0].IsEmpty()) {
            out.Tabs(depth);
            out.Put("<!", 2);
            out.Put(m_DocType[0]);
            out.Put(' ');
            out.Put(m_DocType[1]);
            out.Put(' ');
            out.Put(m_DocType[2]);
            for (const XString& t : m_DocTypeTexts) {
                out.Put(" \"", 2);
                // Escaped so a quote inside reads back as part of the text.
                out.Escaped(t, xmlparse_detail::kXmlEscAttr);
                out.Put('"');
            }
            out.Put(" >\r\n", 4);
        }
    }
    // A document where nothing was read has no element to write.
    const bool emptyRoot =
        m_NameText.name.IsEmpty() && m_NameText.value.IsEmpty() && m_Attribs.empty() && m_Nodes.empty();
    if (!emptyRoot) xmlparse_detail::XmlWriteNode(out, *this, depth);
    return out.Finish();
}

uint32_t AttribUInt32(const XmlNode& node, const char* key) {
    const XString* text = node.FindAttrib(key);
    if (!text || text->IsEmpty()) return 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text->c_str(), &end, 10);
    return end && *end == '\0' && value <= 0xFFFFFFFFull ? static_cast<uint32_t>(value) : 0;
}

std::vector<uint32_t> AttribUInt32List(const XmlNode& node, const char* key) {
    std::vector<uint32_t> ids;
    const XString* text = node.FindAttrib(key);
    if (!text) return ids;
    const char* p = text->c_str();
    while (*p) {
        const char* start = p;
        while (*p && *p != ';') ++p;
        if (p != start) {
            char* end = nullptr;
            const unsigned long long value = std::strtoull(start, &end, 10);
            if (end == p && value <= 0xFFFFFFFFull) ids.push_back(static_cast<uint32_t>(value));
        }
        if (*p == ';') ++p;
    }
    return ids;
}

}  // namespace kdx_singlebyte
