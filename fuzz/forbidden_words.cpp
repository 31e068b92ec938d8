// Reads a forbidden-word file and masks a chat text with its words. The input
// is a 16-bit little-endian length, that many bytes of file text, then the
// chat text. Checks that every match lies inside the text and covers at least
// the word's bytes, that the words hold no separator, and that a text without
// a forbidden word is left alone.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/XString.h"
#include "unit/QMChat.h"

namespace forbidden_words_fuzz {

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace forbidden_words_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using forbidden_words_fuzz::Fail;
    using Tessarine::QMBaseChat;
    if (size < 2) return 0;
    size_t fileLength = static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8);
    if (fileLength > size - 2) fileLength = size - 2;
    const char* file = reinterpret_cast<const char*>(data + 2);
    const char* chat = file + fileLength;
    const size_t chatLength = size - 2 - fileLength;

    QMBaseChat::KeywordList words;
    QMBaseChat::__parseKeywords(file, static_cast<unsigned long>(fileLength), words);
    for (const kdx_singlebyte::XString& w : words) {
        if (w.IsEmpty()) Fail("an empty word was kept");
        for (long i = 0; i < w.GetLength(); ++i)
            if (w[i] == ',' || w[i] == '\r' || w[i] == '\n') Fail("a word holds a separator");
    }

    const kdx_singlebyte::XString original(chat, static_cast<long>(chatLength));
    for (const kdx_singlebyte::XString& w : words) {
        const char* end = nullptr;
        const char* at = QMBaseChat::_strstr(original.c_str(), chatLength, w.c_str(),
                                             static_cast<size_t>(w.GetLength()), &end);
        if (!at) continue;
        const char* textEnd = original.c_str() + chatLength;
        if (at < original.c_str() || end > textEnd || at > end) Fail("a match lies outside the text");
        if (end - at < w.GetLength()) Fail("a match is shorter than its word");
    }

    const bool found = QMBaseChat::findKeywords(original, words);
    kdx_singlebyte::XString masked = original;
    QMBaseChat::replaceKeywords(masked, words);
    if (!found) {
        if (masked.GetLength() != original.GetLength() ||
            (chatLength && std::memcmp(masked.c_str(), original.c_str(), chatLength) != 0))
            Fail("a text without forbidden words was changed");
    }
    return 0;
}
