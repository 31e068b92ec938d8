/*
 * Checks an XML reader and writer whose document object is itself the root element. A large table
 * of small inputs fixes what is accepted, and it runs twice, once through Parse, which keeps the
 * tree, and once through ParseRows, which hands the root's children to a reader one by one. Trees
 * are compared as short text made by Dump and output as the bytes made by Written. Further tests
 * follow the strings and nodes that outlive their document, attribute lookup on changing lists,
 * path access, merging, and writing into files that are too small.
 */
#include "base/XmlParse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/VMemFile.h"

using kdx_singlebyte::XmlAttrib;
using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;

namespace xmlparse_test {

// Goes by the stored length, so a NUL inside a name or value would show up in a comparison.
std::string Bytes(const XString& s) {
    return std::string(s.c_str(), static_cast<size_t>(s.GetLength()));
}

// name[attr=value ...]"text"{children}, attributes in stored (name) order.
std::string Dump(const XmlNode& node) {
    // Empty parts leave out their brackets, so a bare element is just its name. The declaration,
    // the doc type and the attribute indexes do not appear here, and tests that care about them
    // read the fields.
    std::string out = Bytes(node.m_NameText.name);
    if (!node.m_Attribs.empty()) {
        out += '[';
        for (size_t i = 0; i < node.m_Attribs.size(); ++i) {
            if (i) out += ' ';
            out += Bytes(node.m_Attribs[i].name) + "=" + Bytes(node.m_Attribs[i].value);
        }
        out += ']';
    }
    if (!node.m_NameText.value.IsEmpty()) out += "\"" + Bytes(node.m_NameText.value) + "\"";
    if (!node.m_Nodes.empty()) {
        out += '{';
        for (size_t i = 0; i < node.m_Nodes.size(); ++i) {
            if (i) out += ',';
            out += Dump(*node.m_Nodes[i]);
        }
        out += '}';
    }
    return out;
}

// A template keeps the type it is given, so a document is written through its own Write, with
// declaration and doc type, and a single node as an element only.
template <class Node>
std::string Written(const Node& node, int depth = 0) {
    VMemFile file;
    // Opened without a buffer, the file grows with what is written.
    file.Open(nullptr, 0);
    EXPECT_TRUE(node.Write(file, depth));
    return std::string(reinterpret_cast<const char*>(file.GetMemory()),
                       static_cast<size_t>(file.GetLength()));
}

// The answer points into text, just behind the root element, or is null when parsing fails. It may
// be read only while text lives; the document itself can be used after a temporary text is gone.
const char* ParseString(XmlParse& doc, const std::string& text) {
    return doc.Parse(text.data(), static_cast<unsigned long>(text.size()));
}

struct ParseCase {
    // Also becomes part of the test name, so it may hold only letters and digits and must be
    // unique in the table.
    const char* label;
    // A std::string rather than a literal, so that an input can contain a NUL.
    std::string input;
    bool ok;
    const char* dump;  // expected tree when ok
};

// Found by GoogleTest through the argument's namespace, so a failing case is printed by its label.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.label;
}

// Two tests are written on this fixture, so a row added to the table is run through Parse and
// ParseRows alike.
class XmlParseCases : public ::testing::TestWithParam<ParseCase> {};

// The accepted inputs come first, the refused ones, with a null dump, after them. Entities are
// decoded once, so &amp;lt; gives &lt;, and an unknown or unfinished one stays as text. A later
// run of text replaces an earlier one. A single comma may stand between attributes of an element,
// but not of an instruction. A doc type takes three names and at least one quoted text, and it can
// stand without a root only after a declaration.
const ParseCase kXmlParseCases[] = {
    {"Plain", "<a x=\"1\">hi</a>", true, "a[x=1]\"hi\""},
    {"ByteOrderMark", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<r><c/></r>", true, "r{c}"},
    {"NoDeclaration", "  <r k='v'/>", true, "r[k=v]"},
    {"UnquotedAndComma", "<e x=1, y='2'/>", true, "e[x=1 y=2]"},
    {"AttributesSortedByName", "<e c=\"3\" a=\"1\" b=\"2\"/>", true, "e[a=1 b=2 c=3]"},
    {"AttributeValueEntities", "<e v=\"&lt;&sp;&bogus;x\"/>", true, "e[v=< &bogus;x]"},
    {"AllEntitiesInText", "<e>&apos;&quot;&lt;&gt;&amp;&eq;&sp;&tab;&cr;&lf;.</e>", true,
     "e\"'\"<>&= \t\r\n.\""},
    {"EntityDecodedOnce", "<e>&amp;lt; &amp</e>", true, "e\"&lt; &amp\""},
    {"TextTrimmed", "<t>  two  words \r\n </t>", true, "t\"two  words\""},
    {"LastTextRunWins", "<p>first<c/>second</p>", true, "p\"second\"{c}"},
    {"CommentChildKeepsOrder", "<a><b/><!--  note  --><c/></a>", true, "a{b,!--\"note\",c}"},
    {"CommentTextNotDecoded", "<a><!--&lt; <x> --></a>", true, "a{!--\"&lt; <x>\"}"},
    // Comments, instructions and a doc type ahead of the root are skipped.
    {"CommentBeforeRootIsSkipped", "<!-- hi --><root/>", true, "root"},
    {"SeveralCommentsBeforeRoot", "<!-- a -->\r\n<!--b-->  <!-- c --><r><c/></r>", true, "r{c}"},
    {"InstructionBeforeRoot", "<?style href=\"x\"?>\n<r/>", true, "r"},
    {"CommentAfterDeclaration", "<?xml version=\"1.0\"?><!-- c --><r/>", true, "r"},
    {"CommentBeforeDeclaration", "<!-- c --><?xml version=\"1.0\"?><r/>", true, "r"},
    {"ByteOrderMarkDeclarationComment",
     "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- generated -->\r\n"
     "<t><row id=\"1\"/></t>",
     true, "t{row[id=1]}"},
    {"CommentsAndInstructionAroundDocType",
     "<?xml version=\"1.0\"?><!-- a --><!DOCTYPE r SYSTEM \"r.dtd\"><!-- b --><?pi x=\"1\"?><r/>", true, "r"},
    {"DocTypeWithoutDeclaration", "<!DOCTYPE r SYSTEM \"r.dtd\"><r/>", true, "r"},
    {"CommentAfterRootNotRead", "<r/><!-- after", true, "r"},
    {"WhiteSpaceInsideTags", "< r  a = \"1\" ,  b=2 >t</r >", true, "r[a=1 b=2]\"t\""},
    {"DocTypeAfterDeclaration", "<?xml version=\"1.0\"?><!DOCTYPE r PUBLIC \"a&sp;b\" 'c'><r/>", true, "r"},
    {"LaterInstructionsDropped", "<?xml version=\"1.0\"?><?style href=\"x\"?><r/>", true, "r"},
    {"DeclarationAndDocTypeOnly", "<?xml version=\"1.0\"?><!a b c \"d\">  ", true, ""},
    {"NameCharacters", "<a.b:c-d x'=\"1\"/>", true, "a.b:c-d[x'=1]"},
    {"Utf8Names", "<\xe4\xb8\xad \xe6\x96\x87=\"\xe5\x80\xbc\"/>", true,
     "\xe4\xb8\xad[\xe6\x96\x87=\xe5\x80\xbc]"},

    {"Empty", "", false, nullptr},
    {"OnlyWhiteSpace", " \r\n\t", false, nullptr},
    {"LoneLessThan", "<", false, nullptr},
    {"StrayGreaterInText", "<a>x>y</a>", false, nullptr},
    {"NulInText", std::string("<a>x\0y</a>", 10), false, nullptr},
    {"WrongEndTag", "<a></b>", false, nullptr},
    {"EndTagPrefix", "<ab></a>", false, nullptr},
    {"MissingEndTag", "<a><b/>", false, nullptr},
    {"UnterminatedEndTag", "<a></a", false, nullptr},
    {"CommentWithoutEnd", "<a><!-- x --</a>", false, nullptr},
    {"AttributeWithoutEquals", "<a x/>", false, nullptr},
    {"AttributeWithoutValue", "<a x=/>", false, nullptr},
    {"UnterminatedQuote", "<a x=\"1/>", false, nullptr},
    {"UnquotedValueAtEnd", "<a x=1", false, nullptr},
    {"TwoCommas", "<a x=1,,y=2/>", false, nullptr},
    {"BadByteAfterAttributes", "<a x=\"1\" =/>", false, nullptr},
    {"MissingName", "<>x</>", false, nullptr},
    {"ChildFails", "<a><b></a>", false, nullptr},
    {"OnlyAComment", "<!-- c -->  ", false, nullptr},
    // The writer would give nothing back for it.
    {"DocTypeOnlyWithoutDeclaration", "<!DOCTYPE r PUBLIC \"-\" \"r.dtd\">  ", false, nullptr},
    {"UnterminatedCommentBeforeRoot", "<!-- c <r/>", false, nullptr},
    {"UnterminatedCommentAfterDeclaration", "<?xml version=\"1.0\"?><!-- c -- ><r/>", false, nullptr},
    {"BrokenInstructionAfterComment", "<!-- c --><?x<r/>", false, nullptr},
    {"DocTypeWithTwoNames", "<?xml version=\"1.0\"?><!DOCTYPE r \"x\"><r/>", false, nullptr},
    {"DocTypeWithoutText", "<?xml version=\"1.0\"?><!DOCTYPE r PUBLIC><r/>", false, nullptr},
    {"InstructionWithoutEnd", "<?xml version=\"1.0\"><r/>", false, nullptr},
    {"InstructionCommaBetweenAttributes", "<?xml a=\"1\", b=\"2\"?><r/>", false, nullptr},
    {"InstructionWithoutName", "<?\"x\"?><r/>", false, nullptr},
    {"LaterInstructionBroken", "<?xml version=\"1.0\"?><?x<r/>", false, nullptr},
    {"DeclarationOnly", "<?xml version=\"1.0\"?>  ", false, nullptr},
    {"LessThanLastAfterDeclaration", "<?xml version=\"1.0\"?><", false, nullptr},
    // A name that the writer would give back as "<?x" or "<!--".
    {"SpacedQuestionName", "< ?x/>", false, nullptr},
    {"SpacedCommentName", "<a>< !--b/></a>", false, nullptr},
};

INSTANTIATE_TEST_SUITE_P(XmlParseTable, XmlParseCases, ::testing::ValuesIn(kXmlParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                             // Names the generated tests by label instead of by number, which
                             // keeps them recognisable when rows are inserted.
                             return std::string(info.param.label);
                         });

TEST_P(XmlParseCases, ParsesOrFails) {
    const ParseCase& c = GetParam();
    XmlParse doc;
    const char* end = ParseString(doc, c.input);
    // A refused input is judged by the null answer alone; what is left in the document is not part
    // of this check.
    if (!c.ok) {
        EXPECT_EQ(end, nullptr);
        return;
    }
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(Dump(doc), c.dump);
}

TEST(XmlParseDocument, DeclarationDocTypeAndStopPosition) {
    XmlParse doc;
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE r PUBLIC \"-//a\" 'b.dtd'>\n<r/>  tail";
    const char* end = ParseString(doc, text);
    ASSERT_NE(end, nullptr);
    // The answer stands directly behind the root element, so even the blanks that follow are left
    // to the caller.
    EXPECT_STREQ(end, "  tail");
    EXPECT_EQ(Bytes(doc.m_Header.m_NameText.name), "xml");
    ASSERT_EQ(doc.m_Header.m_Attribs.size(), 2u);
    EXPECT_EQ(Bytes(doc.m_Header.m_Attribs[0].name), "encoding");
    // The list is sorted by name, while index keeps the place in the text: encoding comes first
    // here but was written second.
    EXPECT_EQ(doc.m_Header.m_Attribs[0].index, 1);
    EXPECT_EQ(doc.m_Header.m_Attribs[1].index, 0);
    EXPECT_EQ(Bytes(doc.m_DocType[0]), "DOCTYPE");
    EXPECT_EQ(Bytes(doc.m_DocType[1]), "r");
    EXPECT_EQ(Bytes(doc.m_DocType[2]), "PUBLIC");
    ASSERT_EQ(doc.m_DocTypeTexts.size(), 2u);
    EXPECT_EQ(Bytes(doc.m_DocTypeTexts[1]), "b.dtd");

    // Length -1 reads up to the first NUL; a new parse replaces everything.
    ASSERT_NE(doc.Parse("<n a=\"1\"/>\0<junk", static_cast<unsigned long>(-1)), nullptr);
    EXPECT_EQ(Dump(doc), "n[a=1]");
    EXPECT_TRUE(doc.m_Header.m_Attribs.empty());
    EXPECT_TRUE(doc.m_DocType[0].IsEmpty());
    EXPECT_TRUE(doc.m_DocTypeTexts.empty());
    // A null text fails whatever length is given with it.
    EXPECT_EQ(doc.Parse(nullptr, 5), nullptr);
}

TEST(XmlParseDocument, EqualStringsShareOneBuffer) {
    XmlParse doc;
    ASSERT_NE(ParseString(doc, "<r><row id=\"7\" k=\"7\"/><row id=\"8\"/></r>"), nullptr);
    const XmlNode& a = *doc.m_Nodes[0];
    const XmlNode& b = *doc.m_Nodes[1];
    // Comparing the pointers and not the characters shows that one buffer is used, here by names
    // in two rows and below by two values in the same row.
    EXPECT_EQ(a.m_NameText.name.c_str(), b.m_NameText.name.c_str());
    EXPECT_EQ(a.m_Attribs[0].name.c_str(), b.m_Attribs[0].name.c_str());
    EXPECT_EQ(a.m_Attribs[0].value.c_str(), a.m_Attribs[1].value.c_str());
}

TEST(XmlParseDocument, RowsWithRepeatedAndChangingAttributeNames) {
    XmlParse doc;
    ASSERT_NE(ParseString(doc,
                          "<t><r b=\"1\" a=\"2\"/><r b=\"3\" a=\"4\"/><r a=\"5\" b=\"6\"/>"
                          "<r b=\"7\" a=\"8\" c=\"9\"/><q b=\"x\" a=\"y\"/><r a=\"1\" a=\"2\"/></t>"),
              nullptr);
    // Two attributes of the same name both stay, in the order of the text, as the last row shows.
    EXPECT_EQ(Dump(doc), "t{r[a=2 b=1],r[a=4 b=3],r[a=5 b=6],r[a=8 b=7 c=9],q[a=y b=x],r[a=1 a=2]}");
    // In the second row a stands behind b and has index 1, in the third row it comes first and has
    // 0. The same set of names therefore does not mean the same indexes.
    EXPECT_EQ(doc.m_Nodes[1]->m_Attribs[0].index, 1);
    EXPECT_EQ(doc.m_Nodes[2]->m_Attribs[0].index, 0);
    // The index that the next added attribute would get, which after three parsed ones is 3.
    EXPECT_EQ(doc.m_Nodes[3]->m_AttribIndex, 3);
    // The writer goes by index, so the row comes out as it was read and not in name order.
    EXPECT_EQ(Written(*doc.m_Nodes[1]), "<r b=\"3\" a=\"4\" />\r\n");
    EXPECT_EQ(Written(*doc.m_Nodes[4]), "<q b=\"x\" a=\"y\" />\r\n");

    // More distinct values than the string cache keeps.
    std::string big = "<t>";
    // The ids all differ while m takes only three values, so values that repeat and values that do
    // not are mixed in one document.
    for (int i = 0; i < 20000; ++i)
        big += "<r id=\"" + std::to_string(i) + "\" m=\"" + std::to_string(i % 3) + "\"/>";
    big += "</t>";
    ASSERT_NE(ParseString(doc, big), nullptr);
    ASSERT_EQ(doc.m_Nodes.size(), 20000u);
    for (int i : {0, 8191, 8192, 12345, 19999}) {
        EXPECT_EQ(Bytes(doc.m_Nodes[i]->FindAttribValue("id")), std::to_string(i));
        EXPECT_EQ(Bytes(doc.m_Nodes[i]->FindAttribValue("m")), std::to_string(i % 3));
    }
}

// Table rows whose children have attribute lists of their own, and more
// kinds of rows than the parser keeps name lists for: every element gets its
// own names, in name order, with indexes in document order.
TEST(XmlParseDocument, InterleavedRowKindsKeepTheirOwnNames) {
    struct Kind {
        const char* tag;
        std::vector<std::string> names;  // document order
    };
    const Kind kinds[] = {
        {"item", {"ID", "Name", "Guid", "Level"}},
        {"BD", {"Max", "Dmg"}},
        {"Way", {"G"}},
        {"item", {"Name", "ID", "Guid", "Level"}},  // the same names in another order
        {"BD", {"Max", "Dmg", "Crit"}},
        {"x", {"p", "q"}},
        {"y", {"q", "p"}},
    };
    std::string text = "<t>";
    std::vector<std::string> want;
    for (int row = 0; row < 60; ++row) {
        // As 5 and 7 have no common factor, seven rows in a run visit each kind once, in the order
        // 0, 5, 3, 1, 6, 4, 2. Neighbouring rows thus never have the same kind.
        const Kind& k = kinds[(row * 5) % 7];
        text += "<" + std::string(k.tag);
        std::vector<std::pair<std::string, std::string>> sorted;
        for (size_t i = 0; i < k.names.size(); ++i) {
            const std::string value = k.names[i] + std::to_string(row);
            text += " " + k.names[i] + "=\"" + value + "\"";
            // Keeps the place in the text next to the value, so sorting by name does not lose it.
            // Row 0 expects item[Guid=Guid0@2 ID=ID0@0 Level=Level0@3 Name=Name0@1].
            sorted.emplace_back(k.names[i], value + "@" + std::to_string(i));
        }
        text += "/>";
        std::sort(sorted.begin(), sorted.end());
        std::string dump = k.tag;
        dump += '[';
        for (size_t i = 0; i < sorted.size(); ++i)
            dump += (i ? " " : "") + sorted[i].first + "=" + sorted[i].second;
        want.push_back(dump + "]");
    }
    text += "</t>";
    XmlParse doc;
    ASSERT_NE(ParseString(doc, text), nullptr);
    ASSERT_EQ(doc.m_Nodes.size(), want.size());
    for (size_t r = 0; r < want.size(); ++r) {
        const XmlNode& node = *doc.m_Nodes[r];
        std::string dump = Bytes(node.m_NameText.name) + "[";
        // Built by hand, because Dump leaves out the index that this test is about.
        for (size_t i = 0; i < node.m_Attribs.size(); ++i)
            dump += (i ? " " : "") + Bytes(node.m_Attribs[i].name) + "=" + Bytes(node.m_Attribs[i].value) +
                    "@" + std::to_string(node.m_Attribs[i].index);
        EXPECT_EQ(dump + "]", want[r]) << "row " << r;
    }
}

// Values of an attribute that hardly repeat stop going through the shared
// string cache after a while; they still come out decoded and whole, and
// the other attributes keep sharing their repeated values.
TEST(XmlParseDocument, ValuesAfterTheCacheIsLeftAreTheSame) {
    std::string text = "<t>";
    for (int i = 0; i < 1500; ++i) {
        // Row 7 and each 250th row after it have an empty id. Row 8 is written as 8&amp;1 and must
        // read as 8&1, which shows that the value is still decoded.
        const std::string id = i % 250 == 7 ? "" : std::to_string(i) + "&amp;" + std::to_string(i % 7);
        text += "<r id=\"" + id + "\" k=\"v" + std::to_string(i % 5) + "&lt;\"/>";
    }
    text += "</t>";
    XmlParse doc;
    ASSERT_NE(ParseString(doc, text), nullptr);
    ASSERT_EQ(doc.m_Nodes.size(), 1500u);
    for (int i = 0; i < 1500; ++i) {
        const XmlNode& row = *doc.m_Nodes[i];
        const std::string id = i % 250 == 7 ? "" : std::to_string(i) + "&" + std::to_string(i % 7);
        ASSERT_EQ(Bytes(row.FindAttribValue("id")), id) << i;
        ASSERT_EQ(Bytes(row.FindAttribValue("k")), "v" + std::to_string(i % 5) + "<") << i;
    }
    // Both row numbers are divisible by 5, so both values are v0<. The same pointer shows that k
    // is still shared this late, although the ids hardly repeat.
    EXPECT_EQ(doc.m_Nodes[1400]->FindAttrib("k")->c_str(), doc.m_Nodes[5]->FindAttrib("k")->c_str());
}

// Keeps the rows ParseRows hands over as Dump shows them; no more rows
// wanted after `wanted` of them.
class RowDumps : public kdx_singlebyte::XmlRowReader {
public:
    explicit RowDumps(size_t wanted = static_cast<size_t>(-1)) : m_wanted(wanted) {}
    bool ReadRow(XmlNode& row) override {
        // Turned into text at once, since the parser reads the next row into the same node.
        dumps.push_back(Dump(row));
        // Answers false with the row that fills the number wanted: with 1 wanted, the first call
        // already ends the delivery.
        return dumps.size() < m_wanted;
    }
    std::vector<std::string> dumps;

private:
    size_t m_wanted;
};

const char* ParseRowsOf(XmlParse& doc, const std::string& text, RowDumps& rows) {
    return doc.ParseRows(text.data(), static_cast<unsigned long>(text.size()), rows);
}

// The root and the rows handed over are the document Parse gives, each row
// read into the same node without what the one before it left there.
TEST_P(XmlParseCases, ParseRowsHandsOverTheChildrenParseKeeps) {
    const ParseCase& c = GetParam();
    XmlParse doc;
    RowDumps rows;
    const char* end = ParseRowsOf(doc, c.input, rows);
    if (!c.ok) {
        EXPECT_EQ(end, nullptr);
        return;
    }
    XmlParse whole;
    ASSERT_NE(end, nullptr);
    // Both calls get the same input buffer, so the pointers themselves can be compared.
    EXPECT_EQ(end, ParseString(whole, c.input));
    // The rows went to the reader only, and the document keeps its name, attributes and text.
    EXPECT_TRUE(doc.m_Nodes.empty());
    std::string joined = Dump(doc);
    // Adds the rows in the form Dump uses for children, with a brace before the first and commas
    // between the others, so that the table's expected trees serve here too.
    for (size_t i = 0; i < rows.dumps.size(); ++i) joined += (i ? "," : "{") + rows.dumps[i];
    if (!rows.dumps.empty()) joined += "}";
    EXPECT_EQ(joined, c.dump);
}

TEST(XmlParseDocument, ParseRowsReadsToTheEndAfterTheLastRowWanted) {
    struct Case {
        const char* what;
        const char* text;
        size_t wanted;
        bool ok;
        std::vector<std::string> rows;
    };
    // The second row stops the delivery after one element but still needs the text end, which
    // comes later in the root. In the last row the damage lies behind the only element wanted, and
    // the parse fails all the same. Rows handed over before a failure stay with the reader.
    const Case cases[] = {
        {"all rows",
         "<t n=\"1\"><r a=\"1\" b=\"2\">x<s/></r><!-- c --><r c=\"3\"/>end</t>",
         100,
         true,
         {"r[a=1 b=2]\"x\"{s}", "!--\"c\"", "r[c=3]"}},
        {"first row only", "<t n=\"1\"><r a=\"1\"/><r a=\"2\"/>end</t>", 1, true, {"r[a=1]"}},
        {"broken after a row", "<t n=\"1\"><r a=\"1\"/><r a=\"2\"><s></r></t>", 100, false, {"r[a=1]"}},
        {"broken after the last row wanted", "<t><r a=\"1\"/><r a=\"2\"/><r", 1, false, {"r[a=1]"}},
    };
    for (const Case& c : cases) {
        XmlParse doc;
        RowDumps rows(c.wanted);
        const char* end = ParseRowsOf(doc, c.text, rows);
        EXPECT_EQ(end != nullptr, c.ok) << c.what;
        EXPECT_EQ(rows.dumps, c.rows) << c.what;
        // The root's attributes and text are there although its children were not kept.
        if (c.ok) EXPECT_EQ(Dump(doc), "t[n=1]\"end\"") << c.what;
    }
}

// A parsed document's strings lie in its store; what is taken out of it (a
// node held, a merged child, copies of names, values and lists, a row's
// child kept by the row reader) outlives the document and its next parse.
TEST(XmlParseDocument, WhatIsTakenOutlivesTheDocument) {
    const std::string text =
        "<?xml version=\"1.0\"?><t><r id=\"1\" k=\"v&amp;w\">text<c n=\"deep\"/></r><r id=\"2\" "
        "k=\"v&amp;w\"/></t>";
    REF<XmlNode> row;
    XmlNode* child = nullptr;
    XString name, value, rowText, version;
    std::vector<XmlAttrib> copied;
    XmlParse merged;
    ASSERT_NE(ParseString(merged, "<m/>"), nullptr);
    {
        XmlParse doc;
        ASSERT_NE(ParseString(doc, text), nullptr);
        row = doc.m_Nodes[0];
        // A plain pointer is enough here, because row holds the child for as long as row itself is
        // held.
        child = row->m_Nodes[0];
        name = doc.m_Nodes[1]->m_NameText.name;
        value = doc.m_Nodes[1]->FindAttribValue("k");
        rowText = row->m_NameText.value;
        version = doc.m_Header.FindAttribValue("version");
        copied = doc.m_Nodes[1]->m_Attribs;
        // Taken from the first parse; the nodes must stay in merged when the document is filled
        // again two lines later.
        merged.Merge(doc);
        // A new parse gives the document new strings, not the ones taken.
        ASSERT_NE(ParseString(doc, "<u x=\"other\"/>"), nullptr);
        EXPECT_EQ(Dump(doc), "u[x=other]");
        EXPECT_EQ(Dump(*row), "r[id=1 k=v&w]\"text\"{c[n=deep]}");
    }
    EXPECT_EQ(Dump(*row), "r[id=1 k=v&w]\"text\"{c[n=deep]}");
    EXPECT_EQ(Bytes(child->FindAttribValue("n")), "deep");
    EXPECT_EQ(Bytes(name), "r");
    EXPECT_EQ(Bytes(value), "v&w");
    EXPECT_EQ(Bytes(rowText), "text");
    EXPECT_EQ(Bytes(version), "1.0");
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(Bytes(copied[0].name) + "=" + Bytes(copied[0].value), "id=2");
    EXPECT_EQ(Bytes(copied[1].name) + "=" + Bytes(copied[1].value), "k=v&w");
    EXPECT_EQ(Dump(merged), "m{r[id=1 k=v&w]\"text\"{c[n=deep]},r[id=2 k=v&w]}");

    // A kept node changes as any node does.
    row->AddAttrib("a") = "new";
    // The attribute exists, so the reference leads to its present value and the sign is appended.
    // The copy held in value, checked below, must not change with it.
    row->AddAttrib("k") += "!";
    row->m_NameText.value += "+";
    EXPECT_EQ(Dump(*row), "r[a=new id=1 k=v&w!]\"text+\"{c[n=deep]}");
    EXPECT_EQ(Bytes(value), "v&w");

    // A row reader keeps a row's child and a value; the rows and the
    // document go.
    struct Keeper : kdx_singlebyte::XmlRowReader {
        bool ReadRow(XmlNode& r) override {
            // Only the child is held. The row node itself is used again for the next row, so a
            // reference to it would show other content later.
            if (!r.m_Nodes.empty()) kept = r.m_Nodes[0];
            ids.push_back(r.FindAttribValue("id"));
            return true;
        }
        REF<XmlNode> kept;
        std::vector<XString> ids;
    } keeper;
    {
        XmlParse doc;
        ASSERT_NE(doc.ParseRows(text.data(), static_cast<unsigned long>(text.size()), keeper), nullptr);
    }
    // Here the document is gone, and just the reader's reference keeps the child alive.
    ASSERT_TRUE(keeper.kept);
    EXPECT_EQ(Dump(*keeper.kept), "c[n=deep]");
    ASSERT_EQ(keeper.ids.size(), 2u);
    EXPECT_EQ(Bytes(keeper.ids[0]) + Bytes(keeper.ids[1]), "12");
}

// A parse that fails before the root element leaves the root's name and
// text of the parse before, as they were; they no longer depend on the
// strings of that parse.
TEST(XmlParseDocument, FailedParseKeepsTheRootsNameAndText) {
    XmlParse doc;
    ASSERT_NE(ParseString(doc, "<?xml version=\"1.0\"?><root a=\"1\">text<c/></root>"), nullptr);
    // The second round fails on what the first failure left behind, so keeping the name and text
    // must not work only once. The attribute and the child are gone after the first.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ParseString(doc, "<"), nullptr);
        EXPECT_EQ(Dump(doc), "root\"text\"");
        EXPECT_EQ(Bytes(doc.m_Header.m_NameText.name), "xml");
    }
}

// Names looked up in one document's rows, then in another's whose rows
// have other names in the same places: the places remembered from the first
// must not answer for the second, wherever its strings happen to lie.
TEST(XmlParseDocument, LookupsInANewDocumentOfTheSameShape) {
    for (int i = 0; i < 20; ++i) {
        XmlParse doc;
        const bool even = i % 2 == 0;
        // The third place holds d in one document and c in the other, with the same number of
        // attributes. A place remembered for c must be checked against the name found there, or d
        // would be taken for it.
        ASSERT_NE(ParseString(doc, even ? "<t><r a=\"1\" b=\"2\" d=\"3\" e=\"4\" f=\"5\"/></t>"
                                        : "<t><r a=\"1\" b=\"2\" c=\"3\" e=\"4\" f=\"5\"/></t>"),
                  nullptr);
        const XString* c = doc.m_Nodes[0]->FindAttrib("c");
        if (even) {
            EXPECT_EQ(c, nullptr) << i;
        } else {
            ASSERT_NE(c, nullptr) << i;
            EXPECT_EQ(Bytes(*c), "3") << i;
        }
    }
}

TEST(XmlParseDocument, NestingDepthIsBounded) {
    auto nested = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "<a>";
        for (int i = 0; i < n; ++i) s += "</a>";
        return s;
    };
    XmlParse doc;
    // The count includes the root element, so exactly kMaxDepth levels pass and one more fails, in
    // both ways of parsing.
    EXPECT_NE(ParseString(doc, nested(XmlParse::kMaxDepth)), nullptr);
    EXPECT_EQ(ParseString(doc, nested(XmlParse::kMaxDepth + 1)), nullptr);
    RowDumps rows;
    EXPECT_NE(ParseRowsOf(doc, nested(XmlParse::kMaxDepth), rows), nullptr);
    EXPECT_EQ(ParseRowsOf(doc, nested(XmlParse::kMaxDepth + 1), rows), nullptr);
    std::string hostile;
    // Without end tags this input could not succeed anyway; what matters is that the call comes
    // back instead of using up the stack.
    for (int i = 0; i < 1000000; ++i) hostile += "<a>";
    EXPECT_EQ(ParseString(doc, hostile), nullptr);
}

TEST(XmlParseNodes, CreatedWithOneReferenceAndQueryable) {
    XmlNode* node = new XmlNode(XString("n"));
    EXPECT_EQ(node->GetRefCount(), 1);
    // Not null beforehand, so that the later check for null proves that the failed query stored
    // it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_TRUE(node->QueryInterface(XmlNode::IID, &out));
    EXPECT_EQ(out, node);
    EXPECT_TRUE(node->QueryInterface(0, &out));
    // One reference from creation and one from each of the two successful queries. The failed
    // query below adds none, so three releases reach 0.
    EXPECT_EQ(node->GetRefCount(), 3);
    EXPECT_FALSE(node->QueryInterface(0x1234, &out));
    EXPECT_EQ(out, nullptr);
    node->Release();
    node->Release();
    EXPECT_EQ(node->Release(), 0);
}

TEST(XmlParseNodes, SlashPathsCreateAndFind) {
    XmlParse doc;
    XmlNode* b1 = doc.AddNodeEx("a/b");
    // Elements on the way are used again, but the last part of the path is created anew, so there
    // is one a with two children b.
    XmlNode* b2 = doc.AddNodeEx("a/b");
    EXPECT_NE(b1, b2);
    EXPECT_EQ(Dump(doc), "{a{b,b}}");

    doc.AddAttribEx("x/y") = "1";
    // Unlike AddNodeEx this finds the attribute again, so the value is replaced and no second x
    // appears.
    doc.AddAttribEx("x/y") = "2";
    XmlNode* x = doc.FindFirstNode("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(Dump(*x), "x[y=2]");
    // A path without a slash names an attribute of the document itself.
    doc.AddAttribEx("top") = "t";
    EXPECT_EQ(Bytes(doc.FindAttribValue("top")), "t");

    EXPECT_EQ(Bytes(doc.FindAttribValueEx("x/y")), "2");
    EXPECT_EQ(Bytes(doc.FindAttribValueEx("x/z")), "");
    // A missing step anywhere on the path gives an empty value, so callers need not check the
    // elements one by one.
    EXPECT_EQ(Bytes(doc.FindAttribValueEx("q/y/z")), "");
    EXPECT_EQ(Bytes(doc.FindAttribValueEx(nullptr)), "");
    EXPECT_EQ(doc.FindFirstNodeEx("a/b"), b1);
    EXPECT_EQ(doc.FindFirstNodeEx("a/c"), nullptr);
    // Names must match in full, so b does not answer for bb. FindFirstNode below takes its
    // argument as one name and does not split it at the slash.
    EXPECT_EQ(doc.FindFirstNodeEx("a/bb"), nullptr);
    EXPECT_EQ(doc.FindFirstNode("a/b"), nullptr);
    EXPECT_EQ(doc.FindAttrib("missing"), nullptr);
    EXPECT_EQ(doc.FindAttrib(nullptr), nullptr);
}

TEST(XmlParseNodes, FindNextNodeVisitsAllOfOneName) {
    XmlParse doc;
    ASSERT_NE(ParseString(doc, "<r><i n=\"1\"/><j/><i n=\"2\"/><i n=\"3\"/></r>"), nullptr);
    std::string seen;
    // The position is the index where the search goes on. The caller starts it at 0 and leaves it
    // alone between the calls.
    long pos = 0;
    while (XmlNode* i = doc.FindNextNode(pos, "i")) seen += Bytes(i->FindAttribValue("n"));
    EXPECT_EQ(seen, "123");
    // After a miss the position is one more than the number of children, here 4 + 1, the same
    // whether something was found earlier or not.
    EXPECT_EQ(pos, 5);
    pos = 0;
    EXPECT_EQ(doc.FindNextNode(pos, "zz"), nullptr);
    EXPECT_EQ(pos, 5);
}

TEST(XmlParseNodes, DeleteChildren) {
    XmlParse doc;
    ASSERT_NE(ParseString(doc, "<r><a/><b/><a/><c>t</c><d x=\"1\"/><e/></r>"), nullptr);
    REF<XmlNode> keep = doc.FindFirstNode("b");
    // With 0 only the first child of that name goes; with 1, as used further down, all of them go.
    // The answer is the number removed.
    EXPECT_EQ(doc.DelNode("a", 0), 1);
    EXPECT_EQ(Dump(doc), "r{b,a,c\"t\",d[x=1],e}");
    EXPECT_EQ(doc.DelNode(keep.get()), 1);
    EXPECT_EQ(Bytes(keep->m_NameText.name), "b");  // still alive through keep
    // The document gave up its reference, so the one in keep is the last.
    EXPECT_EQ(keep->GetRefCount(), 1);
    // No longer a child, so the same pointer removes nothing now.
    EXPECT_EQ(doc.DelNode(keep.get()), 0);
    EXPECT_EQ(doc.DelNode(static_cast<XmlNode*>(nullptr)), 0);
    // Text alone or an attribute alone makes a child count as not empty; only e has neither.
    EXPECT_EQ(doc.DelNodeIfEmpty(doc.FindFirstNode("c")), 0);
    EXPECT_EQ(doc.DelNodeIfEmpty(doc.FindFirstNode("d")), 0);
    EXPECT_EQ(doc.DelNodeIfEmpty(doc.FindFirstNode("e")), 1);
    EXPECT_EQ(doc.DelNode(5), 0);
    // Positions outside the list are refused, from below as well as from above.
    EXPECT_EQ(doc.DelNode(-1), 0);
    EXPECT_EQ(doc.DelNode(size_t(7)), 0);
    EXPECT_EQ(doc.DelNode(0), 1);
    EXPECT_EQ(Dump(doc), "r{c\"t\",d[x=1]}");
    doc.AddNode("c");
    EXPECT_EQ(doc.DelNode("c", 1), 2);
    EXPECT_EQ(doc.DelNode(nullptr, 1), 0);

    doc.m_NameText.value = "text";
    doc.AddAttrib("k") = "v";
    // Takes away children and attributes and restarts the index at 0, but leaves the name and the
    // text.
    doc.Clear();
    EXPECT_EQ(Dump(doc), "r\"text\"");
    EXPECT_EQ(doc.m_AttribIndex, 0);
}

// Finding an attribute by name gives the same answer whatever was asked
// before: on lists of another shape, after the list changed, with repeated
// names, and when the text of the name asked with changes in place.
TEST(XmlParseNodes, FindAttribFollowsEveryList) {
    // Rows of the names given and four more after them, as tables have; and
    // the same rows without the four.
    const char* const rows[] = {
        "a=\"1\" b=\"2\" c=\"3\"",   "b=\"4\"",           "a=\"5\" c=\"6\"",   "a=\"7\" a=\"8\"",
        "a=\"9\" b=\"10\" c=\"11\"", "a=\"12\" c=\"13\"", "b=\"14\" c=\"15\"", "Z=\"16\" a=\"17\"",
        "a=\"18\" a=\"19\""};
    std::string wide = "<t>", narrow = "<t>";
    for (const char* row : rows) {
        // The p names sort behind a, b and c and bring the list to at least five attributes, while
        // the narrow rows stay between one and three.
        wide += std::string("<r ") + row + " p1=\"-\" p2=\"-\" p3=\"-\" p4=\"-\"/>";
        narrow += std::string("<r ") + row + "/>";
    }
    XmlParse wideDoc, narrowDoc;
    ASSERT_NE(ParseString(wideDoc, wide + "</t>"), nullptr);
    ASSERT_NE(ParseString(narrowDoc, narrow + "</t>"), nullptr);
    struct Case {
        size_t row;
        const char* name;
        const char* value;  // null: absent
    };
    // The order of the questions matters, as an earlier answer may leave a remembered place. In
    // row 0 b is at place 1, in row 1 at 0, and in row 2 place 1 holds c, so b must be reported
    // absent. In row 7 Z sorts before a and moves it to place 1. Where a occurs twice, the first
    // value answers.
    const Case cases[] = {
        {0, "b", "2"},
        {1, "b", "4"},
        {2, "b", nullptr},
        {4, "b", "10"},
        {0, "a", "1"},
        {1, "a", nullptr},
        {3, "a", "7"},
        {2, "a", "5"},
        {4, "c", "11"},
        {1, "c", nullptr},
        {2, "c", "6"},
        {3, "c", nullptr},
        {0, "d", nullptr},
        {4, "", nullptr},
        {0, "b", "2"},
        // The same name after the place found last, but another before it.
        {5, "b", nullptr},
        {6, "b", "14"},
        {7, "a", "17"},
        {8, "a", "18"},
    };
    // Twice: the second round asks each list again after all the others.
    for (XmlParse* doc : {&wideDoc, &narrowDoc}) {
        for (int round = 0; round < 2; ++round) {
            for (const Case& c : cases) {
                const XString* v = doc->m_Nodes[c.row]->FindAttrib(c.name);
                if (!c.value) {
                    // Absent names have to give null and not an empty value.
                    EXPECT_EQ(v, nullptr) << c.row << " " << c.name;
                } else {
                    ASSERT_NE(v, nullptr) << c.row << " " << c.name;
                    EXPECT_EQ(Bytes(*v), c.value) << c.row << " " << c.name;
                }
            }
        }
    }
    XmlParse& doc = wideDoc;

    // The list changes between two questions.
    XmlNode& row = *doc.m_Nodes[1];
    EXPECT_EQ(Bytes(row.FindAttribValue("b")), "4");
    // The new name sorts before b and moves it from place 0 to 1, so a place remembered from the
    // question above no longer fits.
    row.AddAttrib("aa") = "new";
    EXPECT_EQ(Bytes(row.FindAttribValue("b")), "4");
    EXPECT_EQ(Bytes(row.FindAttribValue("aa")), "new");
    // This one is inserted behind b, which keeps its place while the list grows.
    row.AddAttrib("c") = "last";
    EXPECT_EQ(Bytes(row.FindAttribValue("c")), "last");
    EXPECT_EQ(Bytes(row.FindAttribValue("b")), "4");

    // One buffer asked with, holding one name, then another.
    char name[40] = "c";
    EXPECT_EQ(Bytes(*doc.m_Nodes[0]->FindAttrib(name)), "3");
    // The address is the same as before but the text is not, so recognising a name by its pointer
    // alone would give the value of c again.
    std::strcpy(name, "a");
    EXPECT_EQ(Bytes(*doc.m_Nodes[0]->FindAttrib(name)), "1");
    std::strcpy(name, "e");
    EXPECT_EQ(doc.m_Nodes[0]->FindAttrib(name), nullptr);
    std::strcpy(name, "b");
    EXPECT_EQ(Bytes(*doc.m_Nodes[0]->FindAttrib(name)), "2");

    // Names longer than any remembered one.
    XmlNode longNames(XString("n"));
    const std::string longName(50, 'z');
    longNames.AddAttrib(longName.c_str()) = "long";
    longNames.AddAttrib("y") = "short";
    // Four more attributes bring the list to six, a length like that of the wide rows.
    for (const char* filler : {"p1", "p2", "p3", "p4"}) longNames.AddAttrib(filler) = "-";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Bytes(longNames.FindAttribValue(longName.c_str())), "long");
        EXPECT_EQ(Bytes(longNames.FindAttribValue("y")), "short");
    }

    // A new parse of the same text: new strings, the same answers.
    for (int i = 0; i < 2; ++i) {
        XmlParse again;
        ASSERT_NE(ParseString(again,
                              "<t><r a=\"x\" b=\"y\" p1=\"\" p2=\"\" p3=\"\"/>"
                              "<r b=\"z\" p1=\"\" p2=\"\" p3=\"\" p4=\"\"/></t>"),
                  nullptr);
        // Here b is at place 1 and in the next row at 0, as in the first document, but the strings
        // are new ones.
        EXPECT_EQ(Bytes(again.m_Nodes[0]->FindAttribValue("b")), "y");
        EXPECT_EQ(Bytes(again.m_Nodes[1]->FindAttribValue("b")), "z");
        EXPECT_EQ(again.m_Nodes[1]->FindAttrib("a"), nullptr);
    }
}

TEST(XmlParseNodes, AttributesFoundByNameWrittenInInsertionOrder) {
    XmlNode node(XString("n"));
    node.AddAttrib("c") = "3";
    node.AddAttrib("a") = "1";
    node.AddAttrib("b") = "2";
    node.AddAttrib("a") = "one";  // existing: no new index
    ASSERT_EQ(node.m_Attribs.size(), 3u);
    EXPECT_EQ(Bytes(node.m_Attribs[0].name), "a");
    EXPECT_EQ(Bytes(node.m_Attribs[2].name), "c");
    EXPECT_EQ(Bytes(*node.FindAttrib("a")), "one");
    EXPECT_EQ(Bytes(node.FindAttribValue("b")), "2");
    EXPECT_EQ(Bytes(node.FindAttribValue("c")), "3");
    EXPECT_EQ(node.m_AttribIndex, 3);
    // Indexes were given as c 0, a 1, b 2, and the second call for a changed only its value. The
    // output follows them although the list is sorted by name.
    EXPECT_EQ(Written(node), "<n c=\"3\" a=\"one\" b=\"2\" />\r\n");
    EXPECT_EQ(Bytes(node.m_Attribs[1].name), "b");  // still sorted by name afterwards
}

TEST(XmlParseNodes, MergeLetsTheLayerWin) {
    XmlParse base, layer;
    ASSERT_NE(ParseString(base, "<cfg a=\"1\"><Sound v=\"base\"/><Only/></cfg>"), nullptr);
    ASSERT_NE(ParseString(layer, "<cfg b=\"2\" a=\"9\"><Sound v=\"layer\"/></cfg>"), nullptr);
    XmlNode* shared = layer.FindFirstNode("Sound");
    base.Merge(layer);
    EXPECT_EQ(Bytes(base.FindAttribValueEx("Sound/v")), "layer");
    // Merging shares the layer's nodes and does not copy them, so the count is 2 and a change made
    // through one document is seen in the other.
    EXPECT_EQ(base.FindFirstNode("Sound"), shared);
    EXPECT_EQ(shared->GetRefCount(), 2);
    // Skips the layer's element at 0. The one from the base was not replaced, it only moved behind
    // it.
    long pos = 1;
    EXPECT_EQ(Bytes(base.FindNextNode(pos, "Sound")->FindAttribValue("v")), "base");
    EXPECT_NE(base.FindFirstNode("Only"), nullptr);
    // Both values of a are kept beside b, which makes three.
    EXPECT_EQ(base.m_Attribs.size(), 3u);
    EXPECT_EQ(Bytes(base.FindAttribValue("b")), "2");
    // Merged attributes do not move the counter, which still stands at the one attribute the base
    // was parsed with.
    EXPECT_EQ(base.m_AttribIndex, 1);
    EXPECT_EQ(Bytes(base.m_NameText.name), "cfg");

    base.Merge(base);  // merging into itself duplicates, safely
    // The three children are doubled, so the list must not be walked while it grows without a
    // fixed end.
    EXPECT_EQ(base.m_Nodes.size(), 6u);
}

// A root attribute present in several layers answers with the earliest
// layer's value, however many attributes the root carries.
TEST(XmlParseNodes, MergeKeepsTheEarliestValueOfARepeatedAttribute) {
    // With 40 more attributes the lists are long enough for an unstable sort to swap equal names.
    // The base has language first and the layer has it last, so neither place in the text may
    // decide.
    for (int extra : {0, 40}) {
        SCOPED_TRACE(extra);
        std::string many;
        for (int i = 0; i < extra; ++i) many += " x" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        XmlParse base, layer;
        ASSERT_NE(ParseString(base, "<cfg language=\"chs\"" + many + "/>"), nullptr);
        ASSERT_NE(ParseString(layer, "<cfg" + many + " language=\"en\"/>"), nullptr);
        base.Merge(layer);
        EXPECT_EQ(Bytes(base.FindAttribValue("language")), "chs");
    }
}

TEST(XmlParseWriter, ProfileExample) {
    XmlParse doc;
    doc.m_NameText.name = "profile";
    XmlNode* set = doc.AddNode("set_up");
    set->AddAttrib("music") = "1";
    set->AddAttrib("hide_players") = "0";
    // One tab per level, CRLF after a line, and a blank before the slash of an element without
    // content.
    EXPECT_EQ(Written(doc), "<profile>\r\n\t<set_up music=\"1\" hide_players=\"0\" />\r\n</profile>\r\n");
}

TEST(XmlParseWriter, ExactBytes) {
    XmlParse doc;
    doc.m_NameText.name = "r";
    doc.m_NameText.value = "top\ntext <&>";
    doc.AddAttrib("v") = "a\nb\t\"'<>&=, ";
    XmlNode* leaf = doc.AddNode("leaf");
    leaf->m_NameText.value = "line\none \"q\"";
    // An element with this name is written as a comment, with its text as it is; escaping it would
    // change the text, since comments are not decoded on reading.
    XmlNode* note = doc.AddNode("!--");
    note->m_NameText.value = "a <raw> & note";
    XmlNode* mid = doc.AddNode("mid");
    mid->AddNode("x");
    // Starting at depth 1 adds a tab to the tag lines. The text of an element with children gets a
    // line of its own without indent, the text of a leaf stays between its tags. Line feed and tab
    // are escaped in attribute values only.
    EXPECT_EQ(Written(doc, 1),
              "\t<r v=\"a&lf;b&tab;&quot;&apos;&lt;&gt;&amp;=, \">\r\n"
              "top\ntext &lt;&amp;&gt;\r\n"
              "\t\t<leaf>line\none &quot;q&quot;</leaf>\r\n"
              "\t\t<!-- a <raw> & note -->\r\n"
              "\t\t<mid>\r\n"
              "\t\t\t<x />\r\n"
              "\t\t</mid>\r\n"
              "\t</r>\r\n");

    // Writing reads back to the same tree.
    XmlParse again;
    ASSERT_NE(ParseString(again, Written(doc)), nullptr);
    // The line break written around the root's text is trimmed on reading, so it does not become
    // part of the value.
    EXPECT_EQ(Dump(again), Dump(doc));
}

TEST(XmlParseWriter, DeclarationAndDocTypeRoundTrip) {
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<!DOCTYPE r PUBLIC \"-//a\" \"q&quot;.dtd\" >\r\n"
        "<r a=\"1\">\r\n"
        "\t<b>t</b>\r\n"
        "</r>\r\n";
    XmlParse doc;
    ASSERT_NE(ParseString(doc, text), nullptr);
    // The input already has the writer's form, including the blank before the end of the doc type,
    // so the bytes can be compared directly.
    EXPECT_EQ(Written(doc), text);

    // Nothing after the doc type: no root element is written.
    XmlParse empty;
    ASSERT_NE(ParseString(empty, "<?xml v=\"1\"?><!a b c 'd'>"), nullptr);
    // Single quotes come back as double ones, and the root, which has no name, is left out.
    EXPECT_EQ(Written(empty), "<?xml v=\"1\"?>\r\n<!a b c \"d\" >\r\n");
    ASSERT_NE(ParseString(empty, Written(empty)), nullptr);

    // Without attributes the declaration (and the doc type) is not written.
    XmlParse bare;
    ASSERT_NE(ParseString(bare, "<?xml ?><r/>"), nullptr);
    // The name alone is known after parsing, but with no attributes to show, nothing is written
    // for it.
    EXPECT_EQ(Bytes(bare.m_Header.m_NameText.name), "xml");
    EXPECT_EQ(Written(bare), "<r />\r\n");

    XmlNode header(XString("xml"));
    header.AddAttrib("version") = "1.0";
    VMemFile file;
    file.Open(nullptr, 0);
    // The depth of 2 becomes two tabs, as for an element.
    EXPECT_TRUE(header.WriteHeader(file, 2));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetMemory()), file.GetLength()),
              "\t\t<?xml version=\"1.0\"?>\r\n");
}

// What comes ahead of the root: the declaration is kept (also after a
// comment), the comments are dropped, and the writer's bytes stay those of a
// document that never had them.
TEST(XmlParseWriter, CommentsAheadOfTheRootAreDropped) {
    const std::string plain =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<t>\r\n"
        "\t<row id=\"1\" />\r\n"
        "</t>\r\n";
    const std::string commented =
        "\xEF\xBB\xBF<!-- made by the exporter -->\r\n"
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<!-- 2 rows -->\r\n"
        "<t>\r\n"
        "\t<row id=\"1\" />\r\n"
        "</t>\r\n"
        "<!-- end -->\r\n";
    XmlParse doc;
    const char* end = ParseString(doc, commented);
    ASSERT_NE(end, nullptr);
    // Reading ends with the root element, so the last comment is not even looked at.
    EXPECT_STREQ(end, "\r\n<!-- end -->\r\n");
    EXPECT_EQ(Bytes(doc.m_Header.m_NameText.name), "xml");
    EXPECT_EQ(doc.m_Header.m_Attribs.size(), 2u);
    // The byte order mark is gone from the output as well, not only the comments.
    EXPECT_EQ(Written(doc), plain);
}

TEST(XmlParseWriter, EscapingFunctions) {
    VMemFile file;
    file.Open(nullptr, 0);
    const char text[] = "a\tb\r\n\"'<>&\0z";
    // The length leaves out the literal's own terminator but includes the NUL in the middle, which
    // both functions write through as a byte.
    EXPECT_TRUE(kdx_singlebyte::WriteString(file, text, sizeof(text) - 1));
    // The variant for element text leaves tab, CR and LF as they are; quotes, angle brackets and
    // the ampersand are escaped by both.
    EXPECT_TRUE(kdx_singlebyte::WriteTagString(file, text, sizeof(text) - 1));
    // Nothing to write counts as success, even with a null pointer.
    EXPECT_TRUE(kdx_singlebyte::WriteString(file, nullptr, 0));
    const std::string nul(1, '\0');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetMemory()), file.GetLength()),
              "a&tab;b&cr;&lf;&quot;&apos;&lt;&gt;&amp;" + nul + "z" + "a\tb\r\n&quot;&apos;&lt;&gt;&amp;" +
                  nul + "z");
}

TEST(XmlParseWriter, ShortWriteIsAFailure) {
    XmlParse doc;
    ASSERT_NE(ParseString(doc, "<?xml version=\"1.0\"?><r a=\"1\"><c>text</c></r>"), nullptr);
    const std::string full = Written(doc);

    std::string exact(full.size(), '\0');
    VMemFile fits;
    // The buffer has exactly the size of the output, so success here shows that no spare byte is
    // needed for a terminator.
    fits.Open(&exact[0], exact.size());
    EXPECT_TRUE(doc.Write(fits, 0));
    EXPECT_EQ(exact, full);

    char small[10];
    VMemFile tooSmall;
    tooSmall.Open(small, sizeof(small));
    EXPECT_FALSE(doc.Write(tooSmall, 0));
    VMemFile tooSmall2;
    tooSmall2.Open(small, sizeof(small));
    // The qualified call writes the element alone, so its own failure is seen and not that of the
    // declaration, which comes first in the call above.
    EXPECT_FALSE(static_cast<const XmlNode&>(doc).XmlNode::Write(tooSmall2, 0));
    VMemFile tooSmall3;
    tooSmall3.Open(small, sizeof(small));
    EXPECT_FALSE(doc.m_Header.WriteHeader(tooSmall3, 0));
    VMemFile tooSmall4;
    tooSmall4.Open(small, sizeof(small));
    // The ten digits alone would fill the file exactly; the escaped ampersand no longer fits.
    EXPECT_FALSE(kdx_singlebyte::WriteString(tooSmall4, "0123456789&", 11));
    VMemFile tooSmall5;
    tooSmall5.Open(small, sizeof(small));
    // Three characters become twelve when escaped, which is more than the ten bytes of room.
    EXPECT_FALSE(kdx_singlebyte::WriteTagString(tooSmall5, "<<<", 3));

    // Larger than the writer's own buffer, into a caller's buffer.
    XmlParse big;
    big.m_NameText.name = "big";
    big.m_NameText.value = XString(std::string(100000, 'x').c_str());
    std::string room(50000, '\0');
    VMemFile half;
    half.Open(&room[0], room.size());
    // Half of the text finds room, and a partly written document still has to be reported as a
    // failure.
    EXPECT_FALSE(big.Write(half, 0));
}

TEST(XmlParseNodes, AttributeNumbersStayWithin32Bits) {
    XmlParse doc;
    ASSERT_NE(ParseString(doc, "<r a=\"42\" big=\"4294967296\" max=\"4294967295\" word=\"4x\" empty=\"\""
                               " list=\"1;;x;4294967297;7;4294967295;\"/>"),
              nullptr);
    // The document is its root element.
    const XmlNode* r = &doc;
    const struct {
        const char* key;
        uint32_t value;
    } cases[] = {{"a", 42}, {"big", 0}, {"max", 4294967295u}, {"word", 0}, {"empty", 0}, {"missing", 0}};
    // A value counts only if it is digits throughout and at most 4294967295. One more than that, a
    // trailing letter, an empty value and a missing attribute give 0.
    for (const auto& c : cases) EXPECT_EQ(c.value, kdx_singlebyte::AttribUInt32(*r, c.key)) << c.key;
    // Items that are empty, not a number or too large are skipped and leave no 0 behind.
    // 4294967297 cut to 32 bits would be 1, so a second 1 in the list would reveal a wrap.
    EXPECT_EQ((std::vector<uint32_t>{1, 7, 4294967295u}), kdx_singlebyte::AttribUInt32List(*r, "list"));
    EXPECT_TRUE(kdx_singlebyte::AttribUInt32List(*r, "missing").empty());
}

}  // namespace xmlparse_test
