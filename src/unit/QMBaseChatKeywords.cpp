// The forbidden-word filter of QMBaseChat: one list per process, read from
// "db/forbiddenkeyword.xml" on first use; words match byte for byte with the
// text's spaces skipped, so "b a d" still holds "bad".

#include <cstring>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XmlParse.h"
#include "cocos2d/CCByteArray.h"
#include "unit/QMChat.h"

namespace Tessarine {

namespace qmbasechatkeywords_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;

const char* const c_KeywordFile = "db/forbiddenkeyword.xml";
// IsWordElement compares exactly 4 bytes, so another element name here needs its length changed
// there too.
const char* const c_KeywordElement = "word";

// The flag is kept apart from the list because an empty list is also a valid result of loading.
struct KeywordStore {
    QMBaseChat::KeywordList words;
    bool loaded = false;
};

KeywordStore& Keywords() {
    static KeywordStore s_chatKeywordStore;
    return s_chatKeywordStore;
}

// The length is compared first, so "words" does not pass on its first four bytes; case matters as
// well.
bool IsWordElement(const XmlNode& node) {
    const XString& name = node.m_NameText.name;
    return name.GetLength() == 4 && std::memcmp(name.c_str(), c_KeywordElement, 4) == 0;
}

// The first element "word" in document order, the root included; walked with
// an explicit stack so a deep file cannot exhaust the call stack.
const XmlNode* FindWordElement(const XmlNode& root) {
    // Each entry holds a node and the index of its next child to visit.
    std::vector<std::pair<const XmlNode*, size_t>> stack;
    if (IsWordElement(root)) return &root;
    stack.emplace_back(&root, 0);
    while (!stack.empty()) {
        std::pair<const XmlNode*, size_t>& top = stack.back();
        if (top.second >= top.first->m_Nodes.size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the child is entered, so the walk continues with the next
        // sibling once the child's subtree is done.
        const XmlNode* child = top.first->m_Nodes[top.second++].get();
        if (!child) continue;
        if (IsWordElement(*child)) return child;
        // This may move the stack's storage, so the reference top must not be used after it.
        stack.emplace_back(child, 0);
    }
    return nullptr;
}

// Cuts the text at commas and line ends and drops empty pieces: "ab,,cd\r\n" gives "ab" and "cd".
// The loop runs to i == n so that the end of the text closes the last word. Spaces are not
// trimmed.
void SplitWords(const XString& text, QMBaseChat::KeywordList& out) {
    const char* p = text.c_str();
    const long n = text.GetLength();
    long start = 0;
    for (long i = 0; i <= n; ++i) {
        if (i < n && p[i] != ',' && p[i] != '\r' && p[i] != '\n') continue;
        if (i > start) out.emplace_back(p + start, i - start);
        start = i + 1;
    }
}

}  // namespace qmbasechatkeywords_detail

// Clears the list first, so null data, a failed parse or a file without a "word" element all leave
// it empty. Only the first such element is read.
void QMBaseChat::__parseKeywords(const char* data, unsigned long length, KeywordList& out) {
    out.clear();
    if (!data) return;
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(data, length)) return;
    const kdx_singlebyte::XmlNode* word = qmbasechatkeywords_detail::FindWordElement(doc);
    if (word) qmbasechatkeywords_detail::SplitWords(word->m_NameText.value, out);
}

void QMBaseChat::__initKeywords() {
    qmbasechatkeywords_detail::KeywordStore& store = qmbasechatkeywords_detail::Keywords();
    if (store.loaded) return;
    // Marked first: a file that cannot be read is not tried again.
    store.loaded = true;
    store.words.clear();
    cocos2d::CCByteArray* data = getFileData(qmbasechatkeywords_detail::c_KeywordFile, "rb", false);
    if (!data) return;
    __parseKeywords(reinterpret_cast<const char*>(data->getData()), data->getLength(), store.words);
    // Released after the parse, which reads directly from this buffer.
    data->release();
}

// Returns the shared list itself, not a copy; __resetKeywords empties it under whoever still holds
// the reference.
const QMBaseChat::KeywordList& QMBaseChat::__keywords() {
    __initKeywords();
    return qmbasechatkeywords_detail::Keywords().words;
}

// Clearing the flag makes the next __keywords() call read the file again.
void QMBaseChat::__resetKeywords() {
    qmbasechatkeywords_detail::KeywordStore& store = qmbasechatkeywords_detail::Keywords();
    store.words.clear();
    store.loaded = false;
}

// Finds the first place where the word matches with spaces skipped, and sets end just past its
// last byte. For "xb a dy" and "bad" it returns offset 1 and end is offset 6, so the matched
// stretch can be longer than the word. Spaces directly before the word belong to the match too.
const char* QMBaseChat::_strstr(const char* text, size_t textLength, const char* word, size_t wordLength,
                                const char** end) {
    // An empty word would match at every position, so it counts as not found.
    if (!text || !word || wordLength == 0) return nullptr;
    const char* textEnd = text + textLength;
    for (const char* start = text; start < textEnd; ++start) {
        const char* t = start;
        size_t w = 0;
        for (; w < wordLength; ++w) {
            while (t < textEnd && *t == ' ') ++t;
            if (t == textEnd || *t != word[w]) break;
            ++t;
        }
        if (w == wordLength) {
            if (end) *end = t;
            return start;
        }
    }
    return nullptr;
}

bool QMBaseChat::findKeywords(const kdx_singlebyte::XString& text, const KeywordList& words) {
    const size_t n = static_cast<size_t>(text.GetLength());
    for (const kdx_singlebyte::XString& word : words) {
        if (_strstr(text.c_str(), n, word.c_str(), static_cast<size_t>(word.GetLength()), nullptr)) return true;
    }
    return false;
}

void QMBaseChat::replaceKeywords(kdx_singlebyte::XString& text, const KeywordList& words) {
    if (words.empty()) return;
    const kdx_singlebyte::XString mask(__language_translate_utf8("※※※"));
    for (const kdx_singlebyte::XString& word : words) {
        const char* begin = text.c_str();
        const char* end = nullptr;
        const char* at = _strstr(begin, static_cast<size_t>(text.GetLength()), word.c_str(),
                                 static_cast<size_t>(word.GetLength()), &end);
        if (!at) continue;
        // Both offsets are taken before text is assigned, because at and end point into its old
        // buffer. With "xb a dy" head is 1 and tail is 6, which leaves "x", the mask and "y".
        const long head = static_cast<long>(at - begin);
        const long tail = static_cast<long>(end - begin);
        text = text.Left(head) + mask + text.Mid(tail);
    }
}

bool QMBaseChat::findKeywords(const kdx_singlebyte::XString& text) {
    return findKeywords(text, __keywords());
}

void QMBaseChat::replaceKeywords(kdx_singlebyte::XString& text) {
    replaceKeywords(text, __keywords());
}

}  // namespace Tessarine
