#pragma once
// The process-wide translation table: every text the player sees is written
// as its Chinese source text and passed through __language_translate_utf8
// when it is shown. The table is loaded from language/<lang>/list.xml and the
// table files it names, usually on the application's worker thread while the
// main thread is already translating.
//
// A load builds its table aside and publishes it with one pointer store, so a
// reader sees the previous table or the complete new one, never a half-filled
// one. Replaced tables are kept, not freed: every text a lookup handed out
// stays valid until __language_destroy at exit.

#include <cstddef>
#include <deque>
#include <unordered_map>

#include "base/XString.h"

namespace Tessarine {

class LanguageTable {
public:
    // The key points at the characters of the entry's own source text.
    struct Entry {
        const char* key;
        kdx_singlebyte::XString source;
        kdx_singlebyte::XString translation;
    };

    static const size_t kInitialBuckets = 100;

    LanguageTable();
    LanguageTable(const LanguageTable&) = delete;
    LanguageTable& operator=(const LanguageTable&) = delete;

    // The translation's characters, or null when the text has no entry. One
    // hash and string comparisons; never allocates.
    const char* find(const char* text) const;
    // Adds the pair unless the source text already has one (the first pair
    // wins); false when it was already there or the source is null.
    bool add(const char* source, const char* translation);
    // Every pair of other that this table does not have yet.
    void addAll(const LanguageTable& other);
    size_t size() const { return m_entries.size(); }

private:
    friend struct LanguageTableList;

    // A deque keeps entries (and so the keys) in place as it grows.
    std::deque<Entry> m_entries;
    std::unordered_map<const char*, const Entry*, KDX::hash_string, KDX::equal_string> m_map;
    // Every table ever published, newest first; walked only at the final free.
    LanguageTable* m_pPublishedNext;
};

}  // namespace Tessarine

// The translation of text, or text itself when the table has none (also for
// null). The characters belong to the table and stay valid until
// __language_destroy.
const char* __language_translate_utf8(const char* text);

// For a text used as a printf format: its translation only when the
// translation's conversions (the argument types of %d, %s, ... in order,
// %% aside) are those of the source text; else the source text.
const char* __language_translate_format_utf8(const char* format);

// Whether candidate reads the same printf arguments as source, slot by slot,
// with the same length modifiers. '*', %n, unknown conversions, widths or
// precisions above 64 and positional slots ("%2$s") that are mixed with plain
// conversions or leave a slot unread never match.
bool __language_format_conversions_match(const char* source, const char* candidate);

// Loads language/<lang>/list.xml and the table files it lists, in order, into
// a new table that then replaces the current one. False when the list cannot
// be read or parsed; the table is then empty.
bool __language_initialize(const char* lang);

// Empties the table and frees every table published so far. For the exit
// sequence: texts handed out earlier are no longer valid. Always true.
bool __language_destroy();

// Adds the pairs of one table file to the current table (as a new table,
// published whole). A file that cannot be read adds nothing. Always true.
bool __language_readfile(const char* path);

// The current table, created empty on first use.
const Tessarine::LanguageTable& __language_map_utf8();

// The unescaping of table-file text: backslash b, n, p, r, t give backspace,
// line feed, space, carriage return and tab; a backslash before any other
// character gives that character; a backslash at the end stays. length is
// the room the caller expects the result to need (a hint).
kdx_singlebyte::XString __language_escape_string(const char* text, long length);
