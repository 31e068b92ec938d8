/*
 * Splits, joins and normalises paths, makes directories, converts GUID text, splits fields and
 * checks raw bytes. The name, extension and title getters measure the text, let SplitPath find the
 * root separator and cut their piece out with LastDot and NextSep. The fix-up functions and the
 * directory maker run through FixPath into __gc_fix_pathname, which builds its result in the
 * caller's buffer. The functions share no state, so calls may come in any order. Path searches
 * share the CharStep walk, because a byte that looks like a separator can lie inside a multi-byte
 * step.
 */
#include "base/KdxHelper.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

using kdx_singlebyte::XString;

namespace kdxhelper_detail {

inline bool IsSep(char c) {
    return c == '/' || c == '\\';
}

// Bytes from 0x80 up pass unchanged, so multi-byte characters are not altered and the locale plays
// no part.
inline char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Fixed-step character length, cut at the end of the text: a lead byte near
// the end of arbitrary bytes must not make the walk read past it.
inline long CharStep(const char* s, long i, long len) {
    // Without the cast a plain char may be negative, and bytes from 0x80 up would pass for
    // one-byte characters.
    unsigned char c = static_cast<unsigned char>(s[i]);
    long n = c < 0x80 ? 1 : ((c & 0xE0) == 0xC0 ? 2 : 3);
    // Callers keep i < len, so the step is at least 1 and a walk makes progress. A three-byte lead
    // with two bytes left gives 2.
    long left = len - i;
    return n < left ? n : left;
}

// Null counts as empty. A longer text is cut to XString::kMaxLength, compared as size_t before the
// value is narrowed to long.
inline long SafeLength(const char* s) {
    if (!s) return 0;
    size_t n = std::strlen(s);
    return n > static_cast<size_t>(XString::kMaxLength) ? XString::kMaxLength : static_cast<long>(n);
}

// Where the name search starts (behind a "//server" part) and where the root
// separator is (-1 when there is none).
struct PathSplit {
    long start;
    long root;
};

// For "//server/dir/file" the first loop stops at index 8, which becomes start; the second moves
// root from 8 to 12, the separator before "file". For "//server" alone start equals len and root
// stays -1.
PathSplit SplitPath(const char* s, long len) {
    long i = 0;
    if (len >= 2 && IsSep(s[0]) && IsSep(s[1])) {
        i = 2;
        while (i < len && !IsSep(s[i])) i += CharStep(s, i, len);
    }
    PathSplit r{i, -1};
    while (i < len) {
        // A separator in last position is not taken, so in "/a/b/" root stays at 2 and "b" is
        // still the last component.
        if (IsSep(s[i]) && i + 1 < len) r.root = i;
        i += CharStep(s, i, len);
    }
    return r;
}

// First separator at or after `from`, or len.
long NextSep(const char* s, long from, long len) {
    long i = from;
    while (i < len && !IsSep(s[i])) i += CharStep(s, i, len);
    return i;
}

// Last '.' at or after `from`, or -1.
long LastDot(const char* s, long from, long len) {
    long dot = -1;
    // Walks forward and keeps the latest hit, since the start of a character cannot be told when
    // stepping backward through arbitrary bytes.
    for (long i = from; i < len; i += CharStep(s, i, len))
        if (s[i] == '.') dot = i;
    return dot;
}

XString RootOf(const char* s, long len) {
    PathSplit sp = SplitPath(s, len);
    if (sp.root < 0) return XString();
    // The text before index 0 would be empty, which already means "no directory", so the root
    // itself is answered, as "/" even for a backslash.
    if (sp.root == 0) return XString("/");
    return XString(s, sp.root);
}

// Separators in s[from, len) that are followed by another character.
long CountInnerSeps(const char* s, long from, long len) {
    long n = 0;
    for (long i = from; i < len; i += CharStep(s, i, len))
        if (IsSep(s[i]) && i + 1 < len) ++n;
    return n;
}

XString FixPath(const char* path, long length, bool lower) {
    if (!path) return XString();
    if (length < 0) length = SafeLength(path);
    // Tested before the buffer is made, so an oversized length gives the empty string instead of a
    // huge allocation.
    if (length == 0 || length > XString::kMaxLength) return XString();
    std::vector<char> buf(static_cast<size_t>(length) + 1);
    long n = __gc_fix_pathname(buf.data(), path, length, lower);
    return XString(buf.data(), n);
}

// ".." in the normaliser: drop the last component written after `keep`.
// `i` is the input position behind the "..".
void DropLastComponent(char* out, long& o, long keep, const char* s, long& i, long len) {
    long lastSep = -1, lastChar = -1;
    // Finds the last separator and the last character start in the output so far, by the same
    // forward walk as on the input.
    for (long k = keep; k < o; k += CharStep(out, k, o)) {
        lastChar = k;
        if (IsSep(out[k])) lastSep = k;
    }
    if (o == keep || (lastChar == o - 1 && out[lastChar] == '.')) {
        // Nothing to remove (or only ".." already): keep climbing.
        out[o++] = '/';
        out[o++] = '.';
        out[o++] = '.';
    } else if (lastSep >= 0) {
        // Cuts in front of the separator. For "/a/../b" the output shrinks to nothing, and the
        // separator behind ".." is then written as usual, giving "/b".
        o = lastSep;
    } else {
        // The first component has no separator before it. In "a/../b" the separator behind ".."
        // must be skipped as well, or the relative path would turn into "/b".
        o = keep;
        if (i < len && IsSep(s[i])) ++i;
    }
}

bool EnsureDirectory(const char* dir) {
    struct stat st;
    // stat follows symbolic links, so a link to a directory counts as one. Something else of that
    // name fails here without a mkdir.
    if (::stat(dir, &st) == 0) return S_ISDIR(st.st_mode);
    if (::mkdir(dir, 0755) == 0) return true;
    // Someone else may have made it in the meantime.
    return errno == EEXIST && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
}

// For "a,,b," split at commas, skipEmpty 0 appends "a", "" and "b"; another value appends "a" and
// "b". Entries already in out stay and are counted in the result.
int AppendFields(const char* text, const bool* isSep, std::vector<XString>& out, signed char skipEmpty) {
    if (!text || !*text) return 0;
    const char* start = text;
    const char* p = text;
    for (; *p; ++p) {
        // The cast keeps bytes from 0x80 up from becoming a negative index.
        if (!isSep[static_cast<unsigned char>(*p)]) continue;
        if (p > start)
            out.emplace_back(start, static_cast<long>(p - start));
        else if (skipEmpty == 0)
            out.emplace_back();
        start = p + 1;
    }
    // Behind a trailing separator start points at the NUL, so no empty last field is added.
    if (*start) out.emplace_back(start, static_cast<long>(p - start));
    return static_cast<int>(out.size());
}

}  // namespace kdxhelper_detail

XString _kdxFileGetRootA(const char* path) {
    if (!path) return XString();
    return kdxhelper_detail::RootOf(path, kdxhelper_detail::SafeLength(path));
}

XString _kdxFileGetNameA(const char* path) {
    if (!path) return XString();
    long len = kdxhelper_detail::SafeLength(path);
    kdxhelper_detail::PathSplit sp = kdxhelper_detail::SplitPath(path, len);
    // For "/a/b/" from is 3, and NextSep below cuts the trailing separator off, leaving "b".
    // Without a root separator the name starts behind the server part.
    long from = sp.root >= 0 ? sp.root + 1 : sp.start;
    return XString(path + from, kdxhelper_detail::NextSep(path, from, len) - from);
}

XString _kdxFileGetExtA(const char* path) {
    if (!path) return XString();
    long len = kdxhelper_detail::SafeLength(path);
    kdxhelper_detail::PathSplit sp = kdxhelper_detail::SplitPath(path, len);
    // Searching from the root separator keeps dots of directory names out: "a.b/c" has no
    // extension, while "x.tar.gz" gives "gz".
    long dot = kdxhelper_detail::LastDot(path, sp.root >= 0 ? sp.root : 0, len);
    if (dot < 0) return XString();
    return XString(path + dot + 1, kdxhelper_detail::NextSep(path, dot + 1, len) - dot - 1);
}

XString _kdxFileGetTitleA(const char* path) {
    if (!path) return XString();
    long len = kdxhelper_detail::SafeLength(path);
    kdxhelper_detail::PathSplit sp = kdxhelper_detail::SplitPath(path, len);
    long from = sp.root >= 0 ? sp.root + 1 : sp.start;
    // The last dot ends the title: "x.tar.gz" gives "x.tar", and ".profile" gives an empty title.
    long dot = kdxhelper_detail::LastDot(path, from, len);
    long to = dot >= 0 ? dot : kdxhelper_detail::NextSep(path, from, len);
    return XString(path + from, to - from);
}

XString _kdxFileGetFullPathA(const char* base, const char* relative) {
    if (!base) base = "";
    if (!relative) relative = "";
    const char* r = relative;
    // A server path or one with a drive is complete in itself, so base plays no part. Testing r[0]
    // first keeps an empty text from being read behind its NUL.
    if ((r[0] == '\\' && r[1] == '\\') || (r[0] && r[1] == ':')) return XString(relative);

    XString result(base);
    if (kdxhelper_detail::IsSep(r[0])) {
        if (kdxhelper_detail::IsSep(r[1])) return XString(relative);
        // An absolute path keeps only the drive of the base ("C:"); a base
        // without a drive must not donate its first two characters.
        if (base[0] && base[1] == ':') return XString(base, 2) + relative;
        return XString(relative);
    }

    // Takes leading "./" and ".." segments off relative, one per turn. With "/a/b" and "../c" the
    // result shrinks to "/a", r moves on to "c" and the join below gives "/a/c". A ".." further
    // inside relative stays in the text.
    for (;;) {
        if (r[0] == '.' && kdxhelper_detail::IsSep(r[1])) {
            r += 2;
            continue;
        }
        // Only a whole ".." segment climbs; "..name" is an ordinary name.
        if (r[0] == '.' && r[1] == '.' && (r[2] == 0 || kdxhelper_detail::IsSep(r[2]))) {
            // RootOf passes over a trailing separator, so "/a/b/" climbs to "/a" just as "/a/b"
            // does.
            XString up = kdxhelper_detail::RootOf(result.c_str(), result.GetLength());
            if (up.IsEmpty()) {
                result.Empty();
                break;
            }
            result = up;
            r += 2;
            if (kdxhelper_detail::IsSep(*r)) ++r;
            continue;
        }
        break;
    }

    if (*r) {
        long n = result.GetLength();
        // An empty result takes no separator, or the relative path would become absolute. A base
        // that ends in one gets no second.
        if (n > 0 && !kdxhelper_detail::IsSep(result.c_str()[n - 1])) result += '/';
        result += r;
    }
    return result;
}

XString _kdxFileGetRelativePathA(const char* base, const char* path) {
    if (!path) path = "";
    if (!base || !*base) return XString(path);
    long blen = kdxhelper_detail::SafeLength(base);
    long plen = kdxhelper_detail::SafeLength(path);

    long i = 0;
    // The last separator both texts share; what follows it in path must be written out. For base
    // "a/b" and path "a/c/d" it is 1, the walk breaks at index 2, and the answer is "../c/d".
    long lastCommon = -1;
    while (i < blen && i < plen) {
        if (kdxhelper_detail::IsSep(path[i])) {
            if (!kdxhelper_detail::IsSep(base[i])) return XString(path);
            lastCommon = i;
            ++i;
            continue;
        }
        long step = kdxhelper_detail::CharStep(path, i, plen);
        // The whole character must fit into base as well, or the comparison would run past its
        // end.
        bool same = i + step <= blen;
        // ASCII case is ignored when matching, but the result keeps the spelling of path.
        for (long k = 0; same && k < step; ++k)
            same = kdxhelper_detail::LowerAscii(path[i + k]) == kdxhelper_detail::LowerAscii(base[i + k]);
        if (!same) break;
        i += step;
    }
    if (i == 0) return XString(path);

    XString result;
    if (i < plen && kdxhelper_detail::IsSep(path[i])) {
        // Only reachable once base has ended.
        return XString(path + i + 1);
    }
    if (i >= plen) {
        long ups = kdxhelper_detail::CountInnerSeps(base, i, blen);
        for (long k = 0; k < ups; ++k) result += "../";
        return result;
    }
    // A base such as "a/b/" has matched up to its own trailing separator, so the rest of path is
    // already relative to it.
    if (i >= blen && kdxhelper_detail::IsSep(base[i - 1])) return XString(path + i);
    // The 1 stands for the base component where the texts part; further separators in base add a
    // level each. Base "a/b" against path "a/bc" also comes here and gives "../bc".
    long ups = 1 + kdxhelper_detail::CountInnerSeps(base, i, blen);
    for (long k = 0; k < ups; ++k) result += "../";
    result += path + lastCommon + 1;
    return result;
}

XString _kdxFileGetModulePathA(const char* link) {
    char buf[1024];
    // readlink writes no terminating NUL, so the count it returns is passed on as the length. On
    // Linux /proc/self/exe links to the running program.
    ssize_t n = ::readlink(link ? link : "/proc/self/exe", buf, sizeof(buf));
    if (n < 0) return XString();
    return kdxhelper_detail::RootOf(buf, static_cast<long>(n));
}

XString _kdxFileFixupPathA(const char* path, long length) {
    return kdxhelper_detail::FixPath(path, length, true);
}

XString _kdxFileFixupPathExA(const char* path, bool lower, long length) {
    return kdxhelper_detail::FixPath(path, length, lower);
}

// Holds a separator back until the segment behind it is known, so that "." can vanish and ".." can
// take output back. "/a//b/./../c/" becomes "/a/c": the double separator collapses, ".." removes
// "/b" and the last separator is dropped.
long __gc_fix_pathname(char* out, const char* path, long length, bool lower) {
    if (!out) return 0;
    if (!path) {
        out[0] = 0;
        return 0;
    }
    if (length < 0) length = kdxhelper_detail::SafeLength(path);
    const char* s = path;
    long i = 0, o = 0, keep = 0;
    if (length >= 2 && kdxhelper_detail::IsSep(s[0]) && kdxhelper_detail::IsSep(s[1])) {
        out[o++] = '/';
        out[o++] = '/';
        // The leading pair is copied ahead because later runs collapse to one separator; keep
        // stops DropLastComponent from cutting into it.
        i = keep = 2;
    }
    // Every branch writes no more than it consumes, so o <= i <= length.
    while (i < length) {
        if (!kdxhelper_detail::IsSep(s[i])) {
            long step = kdxhelper_detail::CharStep(s, i, length);
            for (long k = 0; k < step; ++k)
                out[o++] = lower ? kdxhelper_detail::LowerAscii(s[i + k]) : s[i + k];
            i += step;
            continue;
        }
        while (i < length && kdxhelper_detail::IsSep(s[i])) ++i;
        if (i >= length) break;  // trailing separators are dropped
        if (s[i] != '.') {
            out[o++] = '/';
            continue;
        }
        // Steps over the dot but leaves the separator behind it for the next turn, so "a/./b"
        // still gets its single "/".
        if (i + 1 < length && kdxhelper_detail::IsSep(s[i + 1])) {
            ++i;  // "." segment
            continue;
        }
        // The ".." must fill the whole segment; "..name" falls through and is kept as a name.
        if (i + 1 < length && s[i + 1] == '.' && (i + 2 >= length || kdxhelper_detail::IsSep(s[i + 2]))) {
            i += 2;
            kdxhelper_detail::DropLastComponent(out, o, keep, s, i, length);
            continue;
        }
        // For a name with a leading dot, such as "/.cfg", the separator and the dot are written
        // here and the rest is copied by the ordinary branch.
        out[o++] = '/';
        out[o++] = '.';
        ++i;
    }
    out[o] = 0;
    return o;
}

bool _kdxFileMakeSurePathExists(const char* path) {
    if (!path) return false;
    // Case is kept, because on a case-sensitive file system lower-cased names would be other
    // directories.
    XString norm = _kdxFileFixupPathExA(path, false);
    const char* s = norm.c_str();
    long len = norm.GetLength();
    // Parents come first, since mkdir makes one level: "/a/b" makes "/a" at index 2 and "/a/b"
    // after the loop.
    for (long i = 0; i < len; i += kdxhelper_detail::CharStep(s, i, len)) {
        // A separator at index 0 has no text before it, and the root directory needs no making.
        if (i == 0 || !kdxhelper_detail::IsSep(s[i])) continue;
        XString dir(s, i);
        if (!kdxhelper_detail::EnsureDirectory(dir.c_str())) return false;
    }
    // Normalising dropped trailing separators, so the last component has none behind it and needs
    // its own call.
    if (len > 0) return kdxhelper_detail::EnsureDirectory(s);
    return true;
}

XString _Guid2StringA(const _GUID& g) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned long>(g.Data1), static_cast<unsigned>(g.Data2),
                  static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return XString(buf);
}

namespace kdxhelper_detail {

// Gives -1 for other characters, the NUL included, which makes ReadPlainGuid stop at the end of a
// short text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The written form, 8-4-4-4-12 hex digits, read without scanf: tables hold
// thousands of GUIDs. False for anything else.
bool ReadPlainGuid(const char* text, _GUID& g) {
    uint8_t bytes[16];
    int at = 0;
    for (int i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return false;
            continue;
        }
        // Digits are taken in pairs, so i advances twice per byte. The groups have even lengths,
        // so a pair does not straddle a hyphen.
        const int hi = HexDigit(text[i]);
        if (hi < 0) return false;
        const int lo = HexDigit(text[++i]);
        if (lo < 0) return false;
        bytes[at++] = static_cast<uint8_t>(hi << 4 | lo);
    }
    // g is written after the digits and hyphens have passed, so a false result leaves it as it
    // was. The first pair is the highest byte: "0000012C" gives 0x12C on any host.
    g.Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
              static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    g.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    g.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int k = 0; k < 8; ++k) g.Data4[k] = bytes[8 + k];
    return true;
}

}  // namespace kdxhelper_detail

_GUID _String2Guid(const char* text) {
    _GUID g{};
    if (!text) return g;
    if (kdxhelper_detail::ReadPlainGuid(text, g)) return g;
    // sscanf takes looser forms, such as leading spaces or fields with fewer digits. Reading into
    // locals keeps a partly converted text out of g, which then stays all zero.
    unsigned long d1 = 0;
    unsigned int d2 = 0, d3 = 0, b[8] = {};
    int n = std::sscanf(text, "%8lx-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &d1, &d2, &d3, &b[0], &b[1], &b[2],
                        &b[3], &b[4], &b[5], &b[6], &b[7]);
    if (n != 11) return g;
    g.Data1 = static_cast<uint32_t>(d1);
    g.Data2 = static_cast<uint16_t>(d2);
    g.Data3 = static_cast<uint16_t>(d3);
    for (int k = 0; k < 8; ++k) g.Data4[k] = static_cast<uint8_t>(b[k]);
    return g;
}

int _kdxSplitStringA(const char* text, int separator, std::vector<XString>& out, signed char skipEmpty) {
    bool isSep[256] = {};
    isSep[static_cast<unsigned char>(separator)] = true;
    // With separator 0 no byte splits, and the whole text becomes one field.
    isSep[0] = false;
    return kdxhelper_detail::AppendFields(text, isSep, out, skipEmpty);
}

int _kdxSplitStringA(const char* text, const char* separators, std::vector<XString>& out,
                     signed char skipEmpty) {
    bool isSep[256] = {};
    // A null separator set leaves the table empty, so the text is appended as one field.
    if (separators)
        for (const char* p = separators; *p; ++p) isSep[static_cast<unsigned char>(*p)] = true;
    return kdxhelper_detail::AppendFields(text, isSep, out, skipEmpty);
}

bool _kdxIsPlainFileName(const char* text, long length) {
    if (!text) return false;
    // Uses the full strlen, not the clamped SafeLength, so that no tail of a long name goes
    // unchecked.
    const size_t count = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    if (count == 0 || std::memchr(text, '\0', count)) return false;
    if (std::memchr(text, '/', count) || std::memchr(text, '\\', count)) return false;
    // Names such as "..." or ".cfg" pass; just the one-dot and two-dot names are refused.
    return !(text[0] == '.' && (count == 1 || (count == 2 && text[1] == '.')));
}

const char* _kdxCheckUtf8(const char* text, long length) {
    if (!text) return nullptr;
    if (length < 0) length = kdxhelper_detail::SafeLength(text);
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    long i = 0;
    while (i < length) {
        unsigned char c = s[i++];
        if (c < 0x80) continue;
        // Checks the shape of sequences, not the code points. The four bytes F0 9F 98 80 alone
        // fail: F0 takes 9F 98, then 80 counts as a lead and lacks its two bytes.
        long need = (c & 0xE0) == 0xC0 ? 1 : 2;
        // Tested before the bytes are read, so a sequence cut off by the end of the text gives
        // null.
        if (need > length - i) return nullptr;
        for (long k = 0; k < need; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return nullptr;
        i += need;
    }
    return text;
}

XString _kdxParseString(XString& out, const void* bytes, unsigned long length) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    // A null pointer counts as no bytes, which also keeps the mark test below from reading through
    // it.
    if (!p) length = 0;
    // The mark goes before the size test, so it does not count against the limit; input of just
    // the mark gives the empty string.
    if (length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        p += 3;
        length -= 3;
    }
    // More than a string can hold cannot be represented: give the empty string.
    if (length == 0 || length > static_cast<unsigned long>(XString::kMaxLength))
        out.Empty();
    else
        out = XString(reinterpret_cast<const char*>(p), static_cast<long>(length));
    return out;
}
