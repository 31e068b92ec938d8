/*
 * Covers a reference-counted string whose characters lie behind a header holding count, length and
 * capacity. Copies share one buffer until one of them is written to, empty strings use one static
 * buffer, and borrowed text belongs to neither. The tests read the header through GetData and
 * compare character pointers to tell sharing from copying, then go through the buffer calls,
 * formatting, slices, searches and in-place changes. Many of them keep a second copy next to the
 * changed string, so that a write into a shared buffer would show. The last part checks the free
 * comparison and hash functions.
 */
#include "base/XString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unordered_map>

using kdx_singlebyte::XString;

namespace xstring_test {

// Built by length, so bytes behind an embedded NUL take part in the comparison.
std::string Bytes(const XString& s) { return std::string(s.c_str(), static_cast<size_t>(s.GetLength())); }

// A positive value counts the strings on the buffer, -1 marks the static empty one, and -2 a
// buffer that must be copied instead of shared.
int32_t Refs(const XString& s) { return s.GetData()->nRefs; }

}  // namespace xstring_test

using xstring_test::Bytes;
using xstring_test::Refs;

TEST(XStringSharing, CopySharesUntilWritten) {
    XString a("hello");
    XString b(a);
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(Refs(a), 2);

    // Appending moves b to a buffer of its own and gives up its share, which brings the count of a
    // back to 1.
    b += " world";
    EXPECT_STREQ(a.c_str(), "hello");
    EXPECT_STREQ(b.c_str(), "hello world");
    EXPECT_EQ(Refs(a), 1);

    XString c = a;
    c.TrimRight("o");
    XString d = a;
    d.Replace("l", "L");
    EXPECT_STREQ(a.c_str(), "hello");
    EXPECT_STREQ(c.c_str(), "hell");
    EXPECT_STREQ(d.c_str(), "heLLo");
}

TEST(XStringSharing, EmptyStringsUseOneStaticBuffer) {
    XString a, b(""), c(nullptr), d(static_cast<const char*>(nullptr), 0);
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.c_str(), c.c_str());
    EXPECT_EQ(a.c_str(), d.c_str());
    EXPECT_EQ(Refs(a), -1);
    XString e(a);
    e = b;
    EXPECT_EQ(Refs(e), -1);
    EXPECT_EQ(e.GetData()->nAllocLength, 0);

    XString x("abc");
    XString y(x);
    // Emptying a shared string only drops its reference and points it at the static buffer; the
    // characters stay with x.
    y.Empty();
    EXPECT_STREQ(x.c_str(), "abc");
    EXPECT_EQ(Refs(x), 1);
    EXPECT_TRUE(y.IsEmpty());
    EXPECT_EQ(y.c_str(), a.c_str());
}

TEST(XStringSharing, AssignmentRules) {
    XString a("text");
    a = a;
    EXPECT_STREQ(a.c_str(), "text");
    EXPECT_EQ(Refs(a), 1);
    a = a.c_str();  // its own characters: nothing happens
    EXPECT_STREQ(a.c_str(), "text");
    // The source lies inside the buffer being replaced, so its characters must be read before that
    // buffer is freed or overwritten.
    a = a.c_str() + 1;  // a tail of its own buffer is copied safely
    EXPECT_STREQ(a.c_str(), "ext");

    XString moved(std::move(a));
    EXPECT_STREQ(moved.c_str(), "ext");
    EXPECT_TRUE(a.IsEmpty());
}

TEST(XStringSharing, LockedBufferIsCopiedNotShared) {
    XString a("locked");
    a.GetData()->nRefs = -2;  // nothing in the program locks; the copy rule still holds
    XString b(a);
    EXPECT_NE(a.c_str(), b.c_str());
    EXPECT_STREQ(b.c_str(), "locked");
    XString c("x");
    c = a;
    EXPECT_NE(c.c_str(), a.c_str());
    EXPECT_STREQ(c.c_str(), "locked");
    // Puts the count back to that of a single owner before the destructors run, so that a frees
    // its buffer as usual.
    a.GetData()->nRefs = 1;
}

namespace xstring_test {

// Characters laid out as a store lays them out for Borrow: a header no
// string owns, the bytes, a terminator. Static, so freeing them would be
// caught.
struct BorrowedText {
    // The header has to stand directly before the characters, because a string finds it from the
    // character pointer alone.
    kdx_singlebyte::XStringData header;
    char chars[8];
};
// A count of -2 and two lengths of 5 for the five characters of the text.
BorrowedText g_borrowed = {{-2, 5, 5}, "store"};

struct BorrowedWrite {
    const char* name;
    void (*write)(XString& s);
    const char* result;
};

}  // namespace xstring_test

// Nothing written to a borrowed string reaches the store's characters, and
// nothing frees them; copies and moves take their own buffer.
TEST(XStringSharing, BorrowedCharactersAreNeverWrittenOrFreed) {
    using xstring_test::g_borrowed;
    const xstring_test::BorrowedWrite writes[] = {
        {"assign", [](XString& s) { s = "other"; }, "other"},
        {"assign shorter", [](XString& s) { s = "ab"; }, "ab"},
        {"assign counted", [](XString& s) { s = XString("xy"); }, "xy"},
        {"append", [](XString& s) { s += "!"; }, "store!"},
        {"buffer", [](XString& s) { s.GetBuffer()[0] = 'S'; }, "Store"},
        {"buffer of length", [](XString& s) { s.GetBuffer(2)[0] = 'S'; }, "Store"},
        {"set length", [](XString& s) { s.GetBufferSetLength(2); }, "st"},
        {"empty", [](XString& s) { s.Empty(); }, ""},
        {"trim", [](XString& s) { s.TrimLeft("s"); }, "tore"},
        {"trim right", [](XString& s) { s.TrimRight("e"); }, "stor"},
        {"replace", [](XString& s) { s.Replace("o", "0"); }, "st0re"},
        {"delete", [](XString& s) { s.Delete(0, 2); }, "ore"},
        {"lower", [](XString& s) { s.MakeLower(); }, "store"},
        {"format", [](XString& s) { s.Format("%d", 7); }, "7"},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        {
            // The inner block ends the string's life before the checks below, so they cover its
            // destructor as well as the write.
            XString s;
            s.Borrow(g_borrowed.chars);
            EXPECT_EQ(s.c_str(), g_borrowed.chars);
            EXPECT_TRUE(s.IsBorrowed());
            EXPECT_EQ(s.GetLength(), 5);
            w.write(s);
            EXPECT_EQ(Bytes(s), w.result);
        }
        EXPECT_STREQ(g_borrowed.chars, "store");
        EXPECT_EQ(g_borrowed.header.nRefs, -2);
        EXPECT_EQ(g_borrowed.header.nDataLength, 5);
    }

    XString s;
    s.Borrow(g_borrowed.chars);
    XString copy(s);
    // Moving from a borrowed string copies the characters and leaves the source as it was, which
    // is why the assignment from s below still gives the whole text.
    XString moved(std::move(s));
    XString assigned;
    assigned = s;
    for (const XString* other : {&copy, &moved, &assigned}) {
        EXPECT_NE(other->c_str(), g_borrowed.chars);
        EXPECT_EQ(Bytes(*other), "store");
        EXPECT_EQ(Refs(*other), 1);
        EXPECT_FALSE(other->IsBorrowed());
    }
    XString counted("x");
    counted = std::move(s);
    EXPECT_NE(counted.c_str(), g_borrowed.chars);
    EXPECT_EQ(Bytes(counted), "store");
    EXPECT_FALSE(XString().IsBorrowed());
    s.Borrow(XString().c_str());  // the empty buffer borrows as well
    EXPECT_TRUE(s.IsEmpty());
}

TEST(XStringBuffer, ExactSizesAndInPlaceAppend) {
    XString a("abc");
    EXPECT_EQ(a.GetData()->nAllocLength, 3);

    // Raises the capacity to 10 and keeps the three characters, so the next append, which needs 6,
    // can stay in place.
    char* p = a.GetBuffer(10);
    EXPECT_EQ(a.GetLength(), 3);
    EXPECT_EQ(a.GetData()->nAllocLength, 10);
    a += "def";  // fits: no new buffer
    EXPECT_EQ(a.c_str(), p);
    EXPECT_STREQ(a.c_str(), "abcdef");
    a += "ghijk";  // grows to exactly the new length
    EXPECT_EQ(a.GetData()->nAllocLength, 11);
    EXPECT_STREQ(a.c_str(), "abcdefghijk");

    // Needs 22 characters where 11 fit, so the buffer is replaced while it is also the source; the
    // old one must live until both halves are copied.
    a += a;  // appending itself
    EXPECT_STREQ(a.c_str(), "abcdefghijkabcdefghijk");
    a += 'z';
    EXPECT_EQ(a.GetLength(), 23);
}

TEST(XStringBuffer, ReleaseBufferFindsTerminator) {
    XString s;
    char* p = s.GetBuffer(16);
    std::strcpy(p, "written");
    // Writing through the pointer does not touch the stored length. This call measures up to the
    // terminator and sets it to 7.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 7);
    EXPECT_STREQ(s.c_str(), "written");

    p = s.GetBufferSetLength(3);
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_STREQ(p, "wri");

    XString shared(s);
    // The buffer is shared at this point, so asking for a writable pointer has to detach first, or
    // the other string would change too.
    s.GetBuffer()[0] = 'W';
    EXPECT_STREQ(shared.c_str(), "wri");
    EXPECT_STREQ(s.c_str(), "Wri");
}

TEST(XStringBuffer, EmbeddedNulBytesCountInLength) {
    XString s("a\0b", 3);
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s.Find('b'), -1);  // searches stop at the first NUL
    // Joining and slicing go by the stored length, unlike the search above, so the NUL is carried
    // along and the result has 4 bytes.
    XString t = s + XString("c");
    EXPECT_EQ(Bytes(t), std::string("a\0bc", 4));
    EXPECT_EQ(s.Mid(2), XString("b"));
}

TEST(XStringFormat, GrowsBeyondScratchBlock) {
    XString s;
    s.Format("%d-%s", 42, "x");
    EXPECT_STREQ(s.c_str(), "42-x");
    std::string big(300, 'q');
    s.Format("[%s]", big.c_str());
    // 300 characters and two brackets.
    EXPECT_EQ(s.GetLength(), 302);
    EXPECT_EQ(Bytes(s), "[" + big + "]");
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
    // exactly 127 and 128 characters, at the scratch block's edge
    s.Format("%s", std::string(127, 'a').c_str());
    // With its terminator this text takes 128 bytes; the next one is a character longer.
    EXPECT_EQ(s.GetLength(), 127);
    s.Format("%s", std::string(128, 'b').c_str());
    EXPECT_EQ(s.GetLength(), 128);
}

namespace xstring_test {
struct SliceCase {
    const char* text;
    // For L, R and M the second number is not used.
    char op;  // L, R, M (one argument), m (two arguments)
    long a, b;
    const char* expected;
};
}  // namespace xstring_test

TEST(XStringRead, Slices) {
    const xstring_test::SliceCase cases[] = {
        {"abcdef", 'L', -3, 0, ""},     {"abcdef", 'R', -3, 0, ""},   {"abcdef", 'L', 11, 0, "abcdef"},
        {"abcdef", 'L', 2, 0, "ab"},    {"abcdef", 'R', 2, 0, "ef"},  {"abcde", 'M', 7, 0, ""},
        {"abcdef", 'm', 2, 100, "cdef"}, {"abcdef", 'm', -1, 2, "ab"}, {"abcdef", 'm', 1, -2, ""},
        {"abcdef", 'M', 0, 0, "abcdef"}, {"abcdef", 'm', 6, 1, ""},   {"abcdef", 'M', 3, 0, "def"},
    };
    // Out-of-range arguments are clamped one by one: Mid(-1, 2) starts at 0 and still takes two
    // characters, Mid(1, -2) takes none, and Mid(2, 100) ends with the string.
    for (const auto& c : cases) {
        XString s(c.text);
        XString r;
        switch (c.op) {
            case 'L': r = s.Left(c.a); break;
            case 'R': r = s.Right(c.a); break;
            case 'M': r = s.Mid(c.a); break;
            default: r = s.Mid(c.a, c.b); break;
        }
        EXPECT_STREQ(r.c_str(), c.expected) << c.text << " " << c.op << " " << c.a << " " << c.b;
    }
    // Whole-string slices share the buffer.
    XString s("abcdef");
    // Equal pointers show that no characters were copied.
    EXPECT_EQ(s.Left(6).c_str(), s.c_str());
    EXPECT_EQ(s.Mid(0, 6).c_str(), s.c_str());
}

TEST(XStringRead, Searches) {
    XString s("banana");
    EXPECT_EQ(s.Find('n'), 2);
    EXPECT_EQ(s.Find('n', 3), 4);
    // Starting at the length is allowed: a character is not found there, while empty text matches
    // at that place. Starting beyond it finds nothing.
    EXPECT_EQ(s.Find('a', 6), -1);  // start = length
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.Find("", 6), 6);   // empty text at start = length
    EXPECT_EQ(s.Find("a", 7), -1);  // start past the end
    EXPECT_EQ(s.Find("ana"), 1);
    // Matches may overlap, as the one at 1 covers 1 to 3 and the next begins at 3.
    EXPECT_EQ(s.Find("ana", 2), 3);
    EXPECT_EQ(s.ReverseFind('a'), 5);
    EXPECT_EQ(s.ReverseFind('x'), -1);
    EXPECT_EQ(s.FindOneOf("xyn"), 2);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);
    EXPECT_LT(s.Compare("bananas"), 0);
    EXPECT_EQ(s.Compare("banana"), 0);
    EXPECT_TRUE(XString("a") < XString("b"));
}

namespace xstring_test {
struct DeleteCase {
    const char* text;
    long index, count;
    const char* expected;
    // Delete answers the length from before the call, so this is 6 in the rows where characters go
    // as well.
    long result;
};
struct ReplaceCase {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
    // The number of matches replaced.
    long result;
};
}  // namespace xstring_test

TEST(XStringChange, Delete) {
    const xstring_test::DeleteCase cases[] = {
        {"abcdef", 1, 2, "adef", 6}, {"abcdef", 0, 0, "abcdef", 6}, {"abcdef", -4, 1, "bcdef", 6},
        {"abcdef", 6, 1, "abcdef", 6}, {"abcdef", 0, 6, "", 6},      {"abcdef", 4, 10, "abcd", 6},
    };
    for (const auto& c : cases) {
        XString s(c.text);
        // Shares the buffer with s, so the change has to work on a copy of its own.
        XString keep(s);
        EXPECT_EQ(s.Delete(c.index, c.count), c.result) << c.index << "," << c.count;
        EXPECT_STREQ(s.c_str(), c.expected);
        EXPECT_STREQ(keep.c_str(), c.text);
    }
}

TEST(XStringChange, Replace) {
    // Matches do not overlap, so aaaa holds aa twice. A null replacement removes the matches, and
    // an empty search text matches nothing.
    const xstring_test::ReplaceCase cases[] = {
        {"banana", "a", "xyz", "bxyznxyznxyz", 3},
        {"banana", "", "x", "banana", 0},
        {"banana", "na", nullptr, "ba", 2},
        {"banana", "q", "x", "banana", 0},
        {"aaaa", "aa", "b", "bb", 2},
        {"abc", "abc", "", "", 1},
    };
    for (const auto& c : cases) {
        XString s(c.text);
        XString keep(s);
        EXPECT_EQ(s.Replace(c.from, c.to), c.result) << c.text << " " << c.from;
        EXPECT_STREQ(s.c_str(), c.expected);
        EXPECT_STREQ(keep.c_str(), c.text);
    }
    XString s("banana");
    EXPECT_EQ(s.Replace(nullptr, "x"), 0);

    // Every NUL-separated segment inside the length is searched.
    XString seg("ab\0ab", 5);
    // One b in front of the NUL and one behind it are replaced, and the length grows from 5 to 7.
    EXPECT_EQ(seg.Replace("b", "cd"), 2);
    EXPECT_EQ(Bytes(seg), std::string("acd\0acd", 7));
}

TEST(XStringChange, Trim) {
    XString s("ab \t\r\n");
    s.TrimRight();
    EXPECT_STREQ(s.c_str(), "ab");
    s = " \v\f x y ";
    s.TrimLeft();
    EXPECT_STREQ(s.c_str(), "x y ");
    s = ",;,a,b";
    s.TrimLeft(",;");
    EXPECT_STREQ(s.c_str(), "a,b");
    // A null or empty set names no characters, so these three calls change nothing.
    s.TrimLeft(static_cast<const char*>(nullptr));
    s.TrimLeft("");
    s.TrimRight("");
    EXPECT_STREQ(s.c_str(), "a,b");
    s = "a,b;;,";
    s.TrimRight(",;");
    EXPECT_STREQ(s.c_str(), "a,b");
    // A0 is a no-break space in Latin-1 but also a trailing byte in UTF-8, where cutting it off
    // would break a character. The four bytes stay.
    s = "\xC2\xA0x\xA0";  // bytes from 0x80 up are never white space
    s.TrimRight();
    s.TrimLeft();
    EXPECT_EQ(s.GetLength(), 4);
    s = "   ";
    s.TrimRight();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(XStringChange, MakeLowerOnlyFoldsAscii) {
    // The bytes C3 84 are one UTF-8 letter and have to come through unchanged.
    XString a("ABC\xC3\x84z");
    XString shared(a);
    a.MakeLower();
    EXPECT_STREQ(a.c_str(), "abc\xC3\x84z");
    EXPECT_STREQ(shared.c_str(), "ABC\xC3\x84z");
}

TEST(XStringShims, CaseInsensitiveCompareAndLower) {
    EXPECT_LT(KDX::strcasecmp("ABC", "abd"), 0);
    EXPECT_EQ(KDX::strcasecmp("HeLLo", "hello"), 0);
    EXPECT_GT(KDX::strcasecmp("abc", "ab"), 0);
    EXPECT_NE(KDX::strcasecmp("\xC4", "\xE4"), 0);  // not folded above 0x7F
    // As unsigned bytes 0x80 is 128 and above the 97 of the letter a; as a signed char it would be
    // -128 and sort first.
    EXPECT_GT(KDX::strcasecmp("\x80", "a"), 0);      // compared as unsigned
    char buf[] = "MiXeD\xC4";
    EXPECT_STREQ(KDX::strlwr(buf), "mixed\xC4");
}

TEST(XStringHash, FnvFormWithSignedBytes) {
    KDX::hash_string h;
    EXPECT_EQ(h(""), 0x811C9DC5u);
    EXPECT_EQ(h("a"), 0x050C5D7Eu);
    EXPECT_EQ(h("abc"), 0x439C2F4Bu);
    // Each step multiplies and then applies XOR with the sign-extended byte. The start value times
    // the prime is 0x050C5D1F, and XOR with 0xFFFFFF80 gives 0xFAF3A29F; an unsigned byte would
    // give 0x050C5D9F.
    EXPECT_EQ(h("\x80"), 0xFAF3A29Fu);
    // A string object and plain characters must hash alike.
    EXPECT_EQ(h(XString("abc")), h("abc"));

    std::unordered_map<XString, int, KDX::hash_string, KDX::equal_string> m;
    m[XString("one")] = 1;
    m[XString("two")] = 2;
    EXPECT_EQ(m[XString("one")], 1);
    EXPECT_EQ(m.count(XString("three")), 0u);
}
