/*
 * Implements a copy-on-write byte string: one pointer addresses the characters, and a header in
 * front of them holds the reference count, length and capacity. Copying a string raises the count,
 * and methods that change characters first make sure the block has a count of 1. A negative count
 * marks characters no string owns, either the shared empty buffer or borrowed text; these are
 * never counted or freed. Where new text may lie inside the old block, that block is released only
 * after the copy. The free functions at the top hash, lowercase and compare plain C strings.
 */
#include "base/XString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace KDX {

// Does not return: abort ends the process without running destructors.
void FatalRequire(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fatal: requirement failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

// 32-bit FNV-1 order, multiply and then xor, but each byte is sign-extended first: 0xE9 enters as
// 0xFFFFFFE9 and so changes the upper bits too. Hashes of non-ASCII text therefore differ from the
// usual FNV-1 ones. Strings that equal_string accepts as equal get the same hash.
uint32_t hash_string::operator()(const char* s) const {
    uint32_t h = 0x811C9DC5u;
    for (; *s; ++s) {
        h *= 16777619u;
        h ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*s)));
    }
    return h;
}

bool equal_string::operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }

// Changes A to Z only, whatever the locale, so bytes of multi-byte characters pass through
// untouched.
char* strlwr(char* s) {
    for (char* p = s; *p; ++p) {
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    }
    return s;
}

static inline unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Compares folded bytes as unsigned values and stops at the first difference or a common end. A
// shorter string sorts first because its NUL meets a letter: "ab" against "ABC" gives 0 - 99 =
// -99.
int strcasecmp(const char* a, const char* b) {
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        unsigned char ca = FoldAscii(*pa);
        unsigned char cb = FoldAscii(*pb);
        if (ca != cb || ca == 0) return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

}  // namespace KDX

namespace kdx_singlebyte {

namespace {

// The shared empty buffer: never counted, never freed.
struct NilBuffer {
    XStringData header;
    char terminator[4];
};
// The count of -1 keeps this buffer out of reference counting, and the capacity of 0 makes any
// real write allocate. Empty strings point at its terminator, so their character pointer is never
// null.
NilBuffer _KDXCoreDataNil = {{-1, 0, 0}, {0, 0, 0, 0}};

inline char* NilChars() { return _KDXCoreDataNil.terminator; }

// Told apart by address, because borrowed characters have a negative count as well.
inline bool IsNil(const XStringData* d) { return d == &_KDXCoreDataNil.header; }

inline int32_t AtomicInc(int32_t* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline int32_t AtomicDec(int32_t* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline int32_t LoadRefs(const XStringData* d) { return __atomic_load_n(&d->nRefs, __ATOMIC_SEQ_CST); }

inline bool IsXStringWhite(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

void XString::Init() { m_pchData = NilChars(); }

XString::XString() { Init(); }

XString::XString(const char* text) {
    Init();
    if (text && *text) {
        size_t n = std::strlen(text);
        KDX_REQUIRE(n <= static_cast<size_t>(kMaxLength));
        AllocBuffer(static_cast<long>(n));
        std::memcpy(m_pchData, text, n);
    }
}

// Takes exactly n bytes, including any NUL among them. Searching and comparing rely on C string
// calls and stop at such a NUL, although the length counts past it.
XString::XString(const char* text, long n) {
    Init();
    KDX_REQUIRE(n >= 0 && n <= kMaxLength);
    KDX_REQUIRE(text != nullptr || n == 0);
    if (n > 0) {
        AllocBuffer(n);
        std::memcpy(m_pchData, text, static_cast<size_t>(n));
    }
}

XString::XString(const XString& other) {
    XStringData* src = other.GetData();
    if (LoadRefs(src) >= 0) {
        m_pchData = other.m_pchData;
        AtomicInc(&src->nRefs);
    } else {
        Init();
        // The shared empty buffer is "locked" too but needs no copy.
        if (src->nDataLength > 0) AssignCopy(src->nDataLength, other.m_pchData);
    }
}

// Takes over the other string's reference without changing the count and leaves that string empty.
// Characters with a negative count have no reference to take, so they are copied and the source
// stays as it was.
XString::XString(XString&& other) noexcept {
    XStringData* src = other.GetData();
    if (LoadRefs(src) >= 0) {
        m_pchData = other.m_pchData;
        other.Init();
    } else {
        Init();
        if (src->nDataLength > 0) AssignCopy(src->nDataLength, other.m_pchData);
    }
}

void XString::ReleaseData(XStringData* d) {
    // The empty buffer and borrowed characters are nobody's to free. The
    // only holder needs no locked decrement: nobody else can take a reference
    // to the buffer meanwhile.
    const int32_t refs = LoadRefs(d);
    if (refs < 0) return;
    if (refs == 1 || AtomicDec(&d->nRefs) <= 0) ::operator delete(d);
}

// The string is pointed at the empty buffer before the block is let go, so it never refers to
// freed memory.
void XString::Release() {
    XStringData* d = GetData();
    Init();
    ReleaseData(d);
}

// A string of length 0 may still own a block, as after GetBuffer(64) on an empty one; the early
// return keeps that reserved room.
void XString::Empty() {
    if (GetData()->nDataLength == 0) return;
    Release();
}

bool XString::IsBorrowed() const {
    return LoadRefs(GetData()) < 0 && !IsNil(GetData());
}

void XString::CopyIfLocked(const XString& other) {
    AssignCopy(other.GetLength(), other.m_pchData);
}

XString& XString::operator=(const XString& other) {
    // Equal pointers mean self-assignment or a block both strings already share, so there is
    // nothing to count or copy.
    if (m_pchData == other.m_pchData) return *this;
    XStringData* src = other.GetData();
    if (LoadRefs(src) < 0) {
        // Characters no string owns: copy them.
        if (src->nDataLength == 0) {
            Empty();
        } else {
            CopyIfLocked(other);
        }
    } else {
        AtomicInc(&src->nRefs);
        Release();
        m_pchData = other.m_pchData;
    }
    return *this;
}

XString& XString::operator=(XString&& other) noexcept {
    if (this == &other) return *this;
    XStringData* src = other.GetData();
    if (LoadRefs(src) < 0) {
        *this = static_cast<const XString&>(other);
    } else {
        // If both strings share one block, its count drops from 2 to 1 here and the remaining
        // reference is the one taken over next.
        Release();
        m_pchData = other.m_pchData;
        other.Init();
    }
    return *this;
}

XString& XString::operator=(const char* text) {
    // Catches only the start of our own text. A pointer further inside it goes on to AssignCopy,
    // which copes with overlap.
    if (text == m_pchData) return *this;
    size_t n = text ? std::strlen(text) : 0;
    KDX_REQUIRE(n <= static_cast<size_t>(kMaxLength));
    if (n == 0) {
        Empty();
    } else {
        AssignCopy(static_cast<long>(n), text);
    }
    return *this;
}

// Does not release the current block: callers must have released it or saved its pointer first.
// The capacity is exactly n, with one more byte for the terminator, and the characters before that
// are left unset.
void XString::AllocBuffer(long n) {
    KDX_REQUIRE(n >= 0 && n <= kMaxLength);
    if (n == 0) {
        Init();
        return;
    }
    void* block = ::operator new(sizeof(XStringData) + static_cast<size_t>(n) + 1);
    XStringData* d = static_cast<XStringData*>(block);
    d->nRefs = 1;
    d->nDataLength = static_cast<int32_t>(n);
    d->nAllocLength = static_cast<int32_t>(n);
    d->data()[n] = 0;
    m_pchData = d->data();
}

// The new block is sized to the length, so spare capacity of a shared block is not carried over.
// The header may change here, so callers must call GetData again afterwards.
void XString::CopyBeforeWrite() {
    XStringData* d = GetData();
    // Shared or borrowed characters are copied first; the empty buffer
    // stays, there is nothing in it to write.
    if (LoadRefs(d) != 1 && !IsNil(d)) {
        long len = d->nDataLength;
        const char* old = m_pchData;
        AllocBuffer(len);
        std::memcpy(m_pchData, old, static_cast<size_t>(len));
        ReleaseData(d);
    }
}

// Unlike CopyBeforeWrite this does not carry the old text into a new block; it suits callers about
// to overwrite everything.
void XString::AllocBeforeWrite(long n) {
    XStringData* d = GetData();
    if (LoadRefs(d) != 1 || n > d->nAllocLength) {
        Release();
        AllocBuffer(n);
    }
}

void XString::AssignCopy(long n, const char* text) {
    KDX_REQUIRE(n >= 0);
    if (n == 0) {
        Empty();
        return;
    }
    // text may point into our own buffer: keep it alive until copied.
    XStringData* d = GetData();
    if (LoadRefs(d) != 1 || n > d->nAllocLength) {
        XStringData* old = d;
        Init();
        AllocBuffer(n);
        std::memmove(m_pchData, text, static_cast<size_t>(n));
        ReleaseData(old);
    } else {
        std::memmove(m_pchData, text, static_cast<size_t>(n));
    }
    // A reused block keeps its capacity: assigning "hi" over an unshared "hello" sets the length
    // to 2 and leaves room for 5.
    GetData()->nDataLength = static_cast<int32_t>(n);
    m_pchData[n] = 0;
}

void XString::ConcatCopy(long len1, const char* text1, long len2, const char* text2) {
    // Subtracting from the limit avoids a sum that could overflow before it is checked.
    KDX_REQUIRE(len1 >= 0 && len2 >= 0 && len1 <= kMaxLength - len2);
    long n = len1 + len2;
    if (n == 0) return;
    XStringData* old = GetData();
    Init();
    AllocBuffer(n);
    if (len1) std::memcpy(m_pchData, text1, static_cast<size_t>(len1));
    if (len2) std::memcpy(m_pchData + len1, text2, static_cast<size_t>(len2));
    ReleaseData(old);
}

void XString::ConcatInPlace(long n, const char* text) {
    KDX_REQUIRE(n >= 0);
    if (n == 0) return;
    XStringData* d = GetData();
    KDX_REQUIRE(d->nDataLength <= kMaxLength - n);
    // Blocks from a concatenation have no slack: "abc" plus "de" gets a block of 5, and the next
    // append allocates again. Calling GetBuffer with a larger size first lets later appends stay
    // in place.
    if (LoadRefs(d) != 1 || d->nDataLength + n > d->nAllocLength) {
        // ConcatCopy keeps the old buffer until both parts are copied, so text
        // may point into it.
        ConcatCopy(d->nDataLength, m_pchData, n, text);
        return;
    }
    std::memmove(m_pchData + d->nDataLength, text, static_cast<size_t>(n));
    d->nDataLength += static_cast<int32_t>(n);
    m_pchData[d->nDataLength] = 0;
}

char* XString::GetBuffer() {
    CopyBeforeWrite();
    return m_pchData;
}

// Reserves room and keeps text and length: on "abc", GetBuffer(10) gives capacity 10 and length 3.
// After writing through the pointer, call ReleaseBuffer to set the new length.
char* XString::GetBuffer(long minLength) {
    KDX_REQUIRE(minLength >= 0 && minLength <= kMaxLength);
    XStringData* d = GetData();
    if (LoadRefs(d) != 1 || minLength > d->nAllocLength) {
        long len = d->nDataLength;
        long cap = minLength > len ? minLength : len;
        if (cap == 0) return m_pchData;  // the shared empty buffer, nothing to write
        const char* old = m_pchData;
        AllocBuffer(cap);
        std::memcpy(m_pchData, old, static_cast<size_t>(len) + 1);
        // AllocBuffer set the length to the full capacity, so the real one is put back.
        GetData()->nDataLength = static_cast<int32_t>(len);
        ReleaseData(d);
    }
    return m_pchData;
}

void XString::ReleaseBuffer(long newLength) {
    CopyBeforeWrite();
    // Read after CopyBeforeWrite, which may have moved the text to another block.
    XStringData* d = GetData();
    if (newLength == -1) newLength = static_cast<long>(std::strlen(m_pchData));
    KDX_REQUIRE(newLength >= 0 && newLength <= d->nAllocLength);
    // Only length 0 gets this far with the shared empty buffer, and that buffer must not be
    // written.
    if (IsNil(d)) return;
    d->nDataLength = static_cast<int32_t>(newLength);
    m_pchData[newLength] = 0;
}

// When the string grows, the bytes between the old length and n are unset until the caller fills
// them.
char* XString::GetBufferSetLength(long n) {
    GetBuffer(n);
    if (n == 0) {
        Empty();
        return m_pchData;
    }
    GetData()->nDataLength = static_cast<int32_t>(n);
    m_pchData[n] = 0;
    return m_pchData;
}

char XString::GetAt(long index) const {
    // An index equal to the length is allowed and yields the terminator.
    KDX_REQUIRE(index >= 0 && index <= GetLength());
    return m_pchData[index];
}

XString& XString::operator+=(const XString& s) {
    ConcatInPlace(s.GetLength(), s.m_pchData);
    return *this;
}

XString& XString::operator+=(const char* s) {
    if (s) ConcatInPlace(static_cast<long>(std::strlen(s)), s);
    return *this;
}

XString& XString::operator+=(char c) {
    ConcatInPlace(1, &c);
    return *this;
}

long XString::Find(char c, long start) const {
    if (start < 0) start = 0;
    if (start >= GetLength()) return -1;
    const char* p = std::strchr(m_pchData + start, c);
    // strchr would match the terminator for a NUL character, so that case is reported as not
    // found.
    if (!p || c == 0) return -1;
    return static_cast<long>(p - m_pchData);
}

long XString::Find(const char* sub, long start) const {
    KDX_REQUIRE(sub != nullptr);
    if (start < 0) start = 0;
    // A start equal to the length is accepted here, unlike in the character search: looking for ""
    // from 3 in "abc" returns 3.
    if (start > GetLength()) return -1;
    const char* p = std::strstr(m_pchData + start, sub);
    return p ? static_cast<long>(p - m_pchData) : -1;
}

long XString::ReverseFind(char c) const {
    if (c == 0) return -1;
    const char* p = std::strrchr(m_pchData, c);
    return p ? static_cast<long>(p - m_pchData) : -1;
}

long XString::FindOneOf(const char* set) const {
    KDX_REQUIRE(set != nullptr);
    const char* p = std::strpbrk(m_pchData, set);
    return p ? static_cast<long>(p - m_pchData) : -1;
}

XString XString::Left(long n) const {
    if (n < 0) n = 0;
    // Asking for the whole text or more goes through the copy constructor, which shares a counted
    // block instead of copying characters.
    if (n >= GetLength()) return *this;
    return XString(m_pchData, n);
}

XString XString::Right(long n) const {
    if (n < 0) n = 0;
    long len = GetLength();
    if (n >= len) return *this;
    return XString(m_pchData + len - n, n);
}

XString XString::Mid(long first) const { return Mid(first, GetLength() - first); }

XString XString::Mid(long first, long count) const {
    // A negative start is moved to 0 without shortening the count: on "hello", Mid(-2, 3) gives
    // "hel", and Mid(3, 10) is cut to "lo".
    if (first < 0) first = 0;
    if (count < 0) count = 0;
    long len = GetLength();
    if (first >= len) return XString();
    if (count > len - first) count = len - first;
    if (first == 0 && count == len) return *this;
    return XString(m_pchData + first, count);
}

int XString::Compare(const char* text) const {
    KDX_REQUIRE(text != nullptr);
    return std::strcmp(m_pchData, text);
}

void XString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// Formats into a separate block first, so the arguments may point into this string's own text.
void XString::FormatV(const char* format, va_list args) {
    KDX_REQUIRE(format != nullptr);
    size_t size = 128;
    char* block = static_cast<char*>(std::malloc(size));
    while (block) {
        va_list copy;
        // vsnprintf uses up the list it is given, so each attempt needs a fresh copy.
        va_copy(copy, args);
        int n = std::vsnprintf(block, size, format, copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < size) {
            if (static_cast<long>(n) > kMaxLength) break;
            if (n == 0) {
                Empty();
            } else {
                char* dst = GetBufferSetLength(n);
                std::memcpy(dst, block, static_cast<size_t>(n));
                ReleaseBuffer(n);
            }
            std::free(block);
            return;
        }
        // A result of 300 means 300 characters are needed, so the second attempt gets 301 bytes. A
        // negative result gives no size, and the block is doubled instead.
        size_t grown = n >= 0 ? static_cast<size_t>(n) + 1 : size * 2;
        if (grown > static_cast<size_t>(kMaxLength) + 1) break;
        char* bigger = static_cast<char*>(std::realloc(block, grown));
        if (!bigger) break;
        block = bigger;
        size = grown;
    }
    std::free(block);  // out of memory: the string stays as it was
}

void XString::TrimLeft() {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(m_pchData);
    while (*p && IsXStringWhite(*p)) ++p;
    // Kept as an offset because CopyBeforeWrite may replace the block that p points into.
    long skip = static_cast<long>(reinterpret_cast<const char*>(p) - m_pchData);
    if (skip == 0) return;
    CopyBeforeWrite();
    long len = GetLength() - skip;
    // The extra byte brings the terminator along. All-white text ends with length 0 but keeps its
    // block, whereas TrimRight gives it up.
    std::memmove(m_pchData, m_pchData + skip, static_cast<size_t>(len) + 1);
    GetData()->nDataLength = static_cast<int32_t>(len);
}

void XString::TrimRight() {
    const char* p = m_pchData;
    // Start of the current run of white space, cleared by any other character. For " a b  " it
    // ends at index 4, which becomes the new length.
    const char* last = nullptr;
    for (; *p; ++p) {
        if (IsXStringWhite(static_cast<unsigned char>(*p))) {
            if (!last) last = p;
        } else {
            last = nullptr;
        }
    }
    if (!last) return;
    long cut = static_cast<long>(last - m_pchData);
    CopyBeforeWrite();
    GetData()->nDataLength = static_cast<int32_t>(cut);
    m_pchData[cut] = 0;
    if (cut == 0) Empty();
}

void XString::TrimLeft(const char* set) {
    if (!set || !*set) return;
    // The test for NUL must come first, since strchr also finds the terminator of set and the scan
    // would run past the end.
    const char* p = m_pchData;
    while (*p && std::strchr(set, *p)) ++p;
    long skip = static_cast<long>(p - m_pchData);
    if (skip == 0) return;
    CopyBeforeWrite();
    long len = GetLength() - skip;
    std::memmove(m_pchData, m_pchData + skip, static_cast<size_t>(len) + 1);
    GetData()->nDataLength = static_cast<int32_t>(len);
}

void XString::TrimRight(const char* set) {
    KDX_REQUIRE(set != nullptr);
    if (!*set) return;
    const char* p = m_pchData;
    const char* last = nullptr;
    for (; *p; ++p) {
        if (std::strchr(set, *p)) {
            if (!last) last = p;
        } else {
            last = nullptr;
        }
    }
    if (!last) return;
    long cut = static_cast<long>(last - m_pchData);
    CopyBeforeWrite();
    GetData()->nDataLength = static_cast<int32_t>(cut);
    m_pchData[cut] = 0;
    if (cut == 0) Empty();
}

// Returns the length before the deletion: on "hello", Delete(1, 3) leaves "ho" and returns 5.
long XString::Delete(long index, long count) {
    if (index < 0) index = 0;
    long len = GetLength();
    if (count <= 0 || index >= len) return len;
    // Cut a count that runs past the end instead of reading beyond the buffer.
    if (count > len - index) count = len - index;
    CopyBeforeWrite();
    long rest = len - (index + count);
    std::memmove(m_pchData + index, m_pchData + index + count, static_cast<size_t>(rest) + 1);
    GetData()->nDataLength = static_cast<int32_t>(len - count);
    if (len - count == 0) Empty();
    return len;
}

// Works in two passes: the first counts matches to find the final length, the second edits in
// place within a block big enough for both old and new text.
long XString::Replace(const char* oldText, const char* newText) {
    if (!oldText || !*oldText) return 0;
    if (!newText) newText = "";
    const long oldLen = static_cast<long>(std::strlen(oldText));
    const long newLen = static_cast<long>(std::strlen(newText));
    const long len = GetLength();

    // Count matches in every NUL-separated segment inside the length.
    long count = 0;
    const char* start = m_pchData;
    const char* end = m_pchData + len;
    while (start < end) {
        const char* hit;
        while ((hit = std::strstr(start, oldText)) != nullptr) {
            ++count;
            // Matches do not overlap: "aa" is found once in "aaa".
            start = hit + oldLen;
        }
        start += std::strlen(start) + 1;
    }
    if (count == 0) return 0;

    // Replacing "-" by "--" in "a-b-c" gives 5 + 2 * 1 = 7. The wider type keeps the product from
    // overflowing before the limit is checked.
    long long newTotal = static_cast<long long>(len) + static_cast<long long>(count) * (newLen - oldLen);
    KDX_REQUIRE(newTotal >= 0 && newTotal <= kMaxLength);
    XStringData* d = GetData();
    if (LoadRefs(d) != 1 || d->nAllocLength < newTotal) {
        const char* old = m_pchData;
        Init();
        // Room for the old text too: replacing works in place, and a shorter
        // result still starts from the whole old text.
        AllocBuffer(static_cast<long>(newTotal > len ? newTotal : len));
        std::memcpy(m_pchData, old, static_cast<size_t>(len) + 1);
        GetData()->nDataLength = static_cast<int32_t>(len);
        ReleaseData(d);
    }

    char* s = m_pchData;
    char* e = m_pchData + GetData()->nDataLength;
    while (s < e) {
        char* hit;
        while ((hit = std::strstr(s, oldText)) != nullptr) {
            long tail = static_cast<long>(e - (hit + oldLen));
            // The tail moves before the new text is written, because a longer replacement would
            // otherwise overwrite its first bytes.
            std::memmove(hit + newLen, hit + oldLen, static_cast<size_t>(tail));
            std::memcpy(hit, newText, static_cast<size_t>(newLen));
            // The end moves with each replacement and is terminated again, so the next search
            // cannot run into leftover characters.
            e += newLen - oldLen;
            *e = 0;
            // Continuing behind the inserted text keeps a replacement that contains the old text
            // from being replaced again.
            s = hit + newLen;
        }
        s += std::strlen(s) + 1;
    }
    GetData()->nDataLength = static_cast<int32_t>(newTotal);
    m_pchData[newTotal] = 0;
    if (newTotal == 0) Empty();
    return count;
}

void XString::MakeLower() {
    if (IsEmpty()) return;
    CopyBeforeWrite();
    // Lowercasing ends at the first NUL, so characters after an embedded one keep their case.
    KDX::strlwr(m_pchData);
}

XString operator+(const XString& a, const XString& b) {
    XString r;
    // The result starts empty, and ConcatCopy leaves it that way when both parts have length 0.
    r.ConcatCopy(a.GetLength(), a.c_str(), b.GetLength(), b.c_str());
    return r;
}

XString operator+(const XString& a, const char* b) {
    XString r;
    // A null pointer counts as length 0, and ConcatCopy does not read a part of that length.
    r.ConcatCopy(a.GetLength(), a.c_str(), b ? static_cast<long>(std::strlen(b)) : 0, b);
    return r;
}

XString operator+(const char* a, const XString& b) {
    XString r;
    r.ConcatCopy(a ? static_cast<long>(std::strlen(a)) : 0, a, b.GetLength(), b.c_str());
    return r;
}

XString operator+(const XString& a, char b) {
    XString r;
    // The single character needs no terminator because its length is passed along.
    r.ConcatCopy(a.GetLength(), a.c_str(), 1, &b);
    return r;
}

}  // namespace kdx_singlebyte
