#pragma once
// Copy-on-write byte string: one pointer to the characters, with a counted
// header in front of them. Copies share the buffer; writers take a private copy.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Violated preconditions are programming errors: stop with a message.
#define KDX_REQUIRE(cond)                                           \
    do {                                                            \
        if (!(cond)) ::KDX::FatalRequire(#cond, __FILE__, __LINE__); \
    } while (0)

namespace KDX {
[[noreturn]] void FatalRequire(const char* what, const char* file, int line);
}

namespace kdx_singlebyte {

struct XStringData {
    // Strings sharing the characters. Negative: no string owns them (the
    // shared empty buffer, and characters a store lays out for Borrow); no
    // string frees them or writes through them, and a copy takes its own.
    int32_t nRefs;
    int32_t nDataLength;  // characters in use
    int32_t nAllocLength; // capacity, not counting the terminator
    char* data() { return reinterpret_cast<char*>(this + 1); }
};

class XString {
public:
    static constexpr long kMaxLength = 2147483646;

    XString();
    XString(const char* text);
    XString(const char* text, long n);
    XString(const XString& other);
    XString(XString&& other) noexcept;
    // Inline: the empty buffer and borrowed characters give nothing back,
    // and a parsed document's strings are mostly such.
    ~XString() {
        XStringData* d = GetData();
        if (__atomic_load_n(&d->nRefs, __ATOMIC_RELAXED) >= 0) ReleaseData(d);
    }

    XString& operator=(const XString& other);
    XString& operator=(XString&& other) noexcept;
    XString& operator=(const char* text);

    void Release();
    void Empty();
    // Points the string at characters that follow a header whose nRefs is
    // negative, laid out by a store that outlives the string; the string
    // neither counts nor frees them. Copies and moves of it take their own
    // buffer, so only the string itself depends on the store.
    void Borrow(const char* chars) {
        XStringData* d = GetData();
        m_pchData = const_cast<char*>(chars);
        if (__atomic_load_n(&d->nRefs, __ATOMIC_RELAXED) >= 0) ReleaseData(d);
    }
    // Whether the characters are borrowed (see Borrow); false for the shared
    // empty buffer.
    bool IsBorrowed() const;

    // Buffer management.
    void AllocBuffer(long n);
    void CopyBeforeWrite();
    void AllocBeforeWrite(long n);
    void AssignCopy(long n, const char* text);
    void ConcatCopy(long len1, const char* text1, long len2, const char* text2);
    void ConcatInPlace(long n, const char* text);
    char* GetBuffer();
    char* GetBuffer(long minLength);
    void ReleaseBuffer(long newLength = -1);
    char* GetBufferSetLength(long n);

    long GetLength() const { return GetData()->nDataLength; }
    bool IsEmpty() const { return GetData()->nDataLength == 0; }
    const char* c_str() const { return m_pchData; }
    operator const char*() const { return m_pchData; }
    char GetAt(long index) const;
    char operator[](long index) const { return GetAt(index); }
    char operator[](int index) const { return GetAt(index); }

    XString& operator+=(const XString& s);
    XString& operator+=(const char* s);
    XString& operator+=(char c);

    // Searching; -1 when nothing is found. Searches stop at the first NUL.
    long Find(char c, long start = 0) const;
    long Find(const char* sub, long start = 0) const;
    long ReverseFind(char c) const;
    long FindOneOf(const char* set) const;

    XString Left(long n) const;
    XString Right(long n) const;
    XString Mid(long first) const;
    XString Mid(long first, long count) const;

    int Compare(const char* text) const;

    // Changing.
    void Format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void FormatV(const char* format, va_list args);
    void TrimLeft();
    void TrimRight();
    void TrimLeft(const char* set);
    void TrimRight(const char* set);
    long Delete(long index, long count = 1);
    long Replace(const char* oldText, const char* newText);
    void MakeLower();

    XStringData* GetData() const { return reinterpret_cast<XStringData*>(m_pchData) - 1; }

private:
    void Init();
    static void ReleaseData(XStringData* data);
    void CopyIfLocked(const XString& other);

    char* m_pchData;
};

XString operator+(const XString& a, const XString& b);
XString operator+(const XString& a, const char* b);
XString operator+(const char* a, const XString& b);
XString operator+(const XString& a, char b);

inline bool operator==(const XString& a, const XString& b) { return a.Compare(b.c_str()) == 0; }
inline bool operator==(const XString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const XString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const XString& a, const XString& b) { return a.Compare(b.c_str()) != 0; }
inline bool operator!=(const XString& a, const char* b) { return a.Compare(b) != 0; }
inline bool operator!=(const char* a, const XString& b) { return b.Compare(a) != 0; }
inline bool operator<(const XString& a, const XString& b) { return a.Compare(b.c_str()) < 0; }
inline bool operator<(const XString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator<(const char* a, const XString& b) { return b.Compare(a) > 0; }
inline bool operator>(const XString& a, const XString& b) { return a.Compare(b.c_str()) > 0; }
inline bool operator<=(const XString& a, const XString& b) { return a.Compare(b.c_str()) <= 0; }
inline bool operator>=(const XString& a, const XString& b) { return a.Compare(b.c_str()) >= 0; }

}  // namespace kdx_singlebyte

namespace KDX {

// FNV-1 over the characters up to the first NUL; each byte is XORed in as a
// signed value (bytes from 0x80 up sign-extend), as stored hashes expect.
struct hash_string {
    uint32_t operator()(const char* s) const;
    uint32_t operator()(const kdx_singlebyte::XString& s) const { return (*this)(s.c_str()); }
};

struct equal_string {
    bool operator()(const char* a, const char* b) const;
    bool operator()(const kdx_singlebyte::XString& a, const kdx_singlebyte::XString& b) const {
        return (*this)(a.c_str(), b.c_str());
    }
};

// ASCII-only case folding, independent of the C locale. Kept in this namespace
// so they never stand in for the C library's functions of the same names.
char* strlwr(char* s);
int strcasecmp(const char* a, const char* b);

}  // namespace KDX
