#pragma once
// The XML document: elements with name-sorted attributes, addressed by slash
// paths ("set_up/music"), reference-counted nodes that merged documents share,
// and a writer that produces tab-indented text with CR LF line ends. A parsed
// document's names and values lie in a text store its nodes hold; they are
// borrowed strings (see XString::Borrow), and what a caller copies out of
// them is its own.

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/VFile_Base.h"
#include "base/VIUnknown.h"
#include "base/XString.h"

namespace kdx_singlebyte {

// An attribute; value is already entity-decoded. index is its place in the
// node's insertion order, which the writer follows.
struct XmlAttrib {
    XmlAttrib() = default;
    template <class N, class V>
    XmlAttrib(N&& n, V&& v, int32_t i) : name(std::forward<N>(n)), value(std::forward<V>(v)), index(i) {}

    XString name;
    XString value;
    int32_t index = 0;
};

// Byte-wise by name, as strcmp: the order the attribute lists are kept in.
bool CmpXmlAttributeName(const XmlAttrib& a, const XmlAttrib& b);
// By insertion index: the order the writer uses.
bool CmpXmlAttributeIndex(const XmlAttrib& a, const XmlAttrib& b);

// Write text escaped for an attribute value (tab, CR, LF, quotes, <, >, &) or
// for element text (quotes, <, >, &). False when the file took fewer bytes.
bool WriteString(VFile_Base& file, const char* text, long length);
bool WriteTagString(VFile_Base& file, const char* text, long length);

class XmlTextStore;

namespace xmlparse_detail {
class XmlReader;
}

// A node's counted hold on the store its parsed strings lie in.
class XmlStoreHold {
public:
    XmlStoreHold() = default;
    XmlStoreHold(const XmlStoreHold&) = delete;
    XmlStoreHold& operator=(const XmlStoreHold&) = delete;
    ~XmlStoreHold();

    XmlTextStore* get() const { return m_store; }

private:
    friend class xmlparse_detail::XmlReader;
    friend class XmlParse;
    // Holds store (null: none) instead of the one held. shared: other threads
    // may reach the store meanwhile, so the count is changed with a locked
    // operation.
    void Hold(XmlTextStore* store, bool shared);

    XmlTextStore* m_store = nullptr;
};

class XmlNode : public AuxIUnknown<XmlNode, VIUnknown> {
public:
    static constexpr KDX_IID IID = 0x728363EC4684C0FAULL;

    XmlNode() = default;
    explicit XmlNode(const XString& name);
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;
    ~XmlNode() override;

    bool QueryInterface(KDX_IID iid, void** out) override;

    // Appends a new child; never looks for an existing one.
    XmlNode* AddNode(const XString& name);
    // Descends through (or creates) the first child of each segment but the
    // last; the last segment is always appended as a new child.
    XmlNode* AddNodeEx(const char* path);
    // The value of the named attribute, created empty when missing; assign
    // through the result before the list changes again.
    XString& AddAttrib(const XString& name);
    XString& AddAttribEx(const char* path);

    XString* FindAttrib(const char* name);
    const XString* FindAttrib(const char* name) const;
    XString FindAttribValue(const char* name) const;
    XString FindAttribValueEx(const char* path) const;
    XmlNode* FindFirstNode(const char* name) const;
    // Scans from pos; a match sets pos behind it, a miss sets it to count + 1.
    XmlNode* FindNextNode(long& pos, const char* name) const;
    XmlNode* FindFirstNodeEx(const char* path) const;

    // Removers return the number of children removed.
    long DelNode(const char* name, signed char all);
    long DelNode(XmlNode* node);
    long DelNode(long index);
    // Any integer index (a literal 0 would otherwise also match the pointer).
    template <class I, typename std::enable_if<std::is_integral<I>::value, int>::type = 0>
    long DelNode(I index) {
        if (std::is_unsigned<I>::value && static_cast<unsigned long long>(index) > 0x7FFFFFFFull) return 0;
        return DelNode(static_cast<long>(index));
    }
    long DelNodeIfEmpty(XmlNode* node);

    // Drops attributes and children; name and text stay.
    virtual void Clear();
    // Adds other's attributes and puts its (shared) children in front of ours.
    void Merge(const XmlNode& other);

    virtual bool Write(VFile_Base& file, int depth) const;
    // Writes the node as a processing instruction (the declaration).
    bool WriteHeader(VFile_Base& file, int depth) const;

    // The store of the parse that made the node; first, so it goes last.
    // The borrowed strings below lie in it. A string copied or moved out is
    // the taker's own, but a whole list moved or swapped into another node
    // would carry them where nothing holds their store.
    XmlStoreHold m_Store;
    // name = element name ("!--" for a comment), value = element text.
    XmlAttrib m_NameText;
    // The index the next new attribute receives.
    int32_t m_AttribIndex = 0;
    // Sorted by name (CmpXmlAttributeName); equal names may occur.
    std::vector<XmlAttrib> m_Attribs;
    // In document order; each holds one reference.
    std::vector<REF<XmlNode>> m_Nodes;
};

// Takes the children of a document's root one at a time as
// XmlParse::ParseRows reads them.
class XmlRowReader {
public:
    virtual ~XmlRowReader() {}
    // row is the child just read, complete with its own children; the same
    // node is filled again with the next child. false: no more rows wanted
    // (the rest of the document is still read, to know whether it is whole).
    virtual bool ReadRow(XmlNode& row) = 0;
};

// The document is itself the root element, plus the declaration and the
// document type.
class XmlParse : public XmlNode {
public:
    // Deeper element nesting fails the parse instead of exhausting the stack.
    static constexpr int kMaxDepth = 1000;

    XmlParse() = default;
    ~XmlParse() override;

    // Replaces the content by the parsed text; length (unsigned long)-1 reads
    // up to the first NUL. Returns where parsing stopped (behind the root
    // element), or null on failure with the document partly filled.
    const char* Parse(const char* text, unsigned long length);
    // As Parse, but each child of the root element goes to rows as soon as it
    // is read instead of into m_Nodes: a table's records are built while the
    // next row is read, and no row outlives its turn. The root keeps its
    // name, attributes and text. Rows handed over before a failure were
    // handed over all the same.
    const char* ParseRows(const char* text, unsigned long length, XmlRowReader& rows);

    bool Write(VFile_Base& file, int depth) const override;
    void Clear() override;

    // Name = target of the first processing instruction, attributes = its
    // pseudo-attributes.
    XmlNode m_Header;
    // <!word word word "text" ...>
    XString m_DocType[3];
    std::vector<XString> m_DocTypeTexts;

private:
    const char* ParseDocument(const char* text, unsigned long length, XmlRowReader* rows);
};

// A node's attribute as a 32-bit number: 0 when missing, empty, not wholly a
// number or past 32 bits.
uint32_t AttribUInt32(const XmlNode& node, const char* key);
// The 32-bit numbers of a ";"-separated attribute; empty pieces and pieces
// that are not such numbers are skipped.
std::vector<uint32_t> AttribUInt32List(const XmlNode& node, const char* key);

}  // namespace kdx_singlebyte
