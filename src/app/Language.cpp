#include "app/Language.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "base/XmlParse.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCFileUtils.h"

namespace Tessarine {

LanguageTable::LanguageTable() : m_map(kInitialBuckets), m_pPublishedNext(nullptr) {}

const char* LanguageTable::find(const char* text) const {
    if (!text) return nullptr;
    auto it = m_map.find(text);
    return it == m_map.end() ? nullptr : it->second->translation.c_str();
}

bool LanguageTable::add(const char* source, const char* translation) {
    if (!source || m_map.find(source) != m_map.end()) return false;
    // Fresh copies: the table's strings share no buffer with the caller's.
    using kdx_singlebyte::XString;
    m_entries.push_back(Entry{nullptr, XString(source, static_cast<long>(std::strlen(source))),
                              translation ? XString(translation, static_cast<long>(std::strlen(translation)))
                                          : XString()});
    Entry& entry = m_entries.back();
    entry.key = entry.source.c_str();
    m_map.emplace(entry.key, &entry);
    return true;
}

void LanguageTable::addAll(const LanguageTable& other) {
    for (const Entry& entry : other.m_entries) add(entry.source.c_str(), entry.translation.c_str());
}

// The published tables. Plain pointers with constant initialisation: usable
// during static initialisation, and nothing is torn down before the last
// lookup at exit.
struct LanguageTableList {
    static std::atomic<LanguageTable*> s_current;
    static LanguageTable* s_published;
    // Serialises loads, file additions and the final free; lookups never take it.
    static std::mutex s_writeLock;

    // Caller holds s_writeLock.
    static void publish(LanguageTable* table) {
        table->m_pPublishedNext = s_published;
        s_published = table;
        s_current.store(table, std::memory_order_release);
    }

    // Caller holds s_writeLock.
    static LanguageTable* currentOrEmpty() {
        LanguageTable* table = s_current.load(std::memory_order_acquire);
        if (!table) {
            table = new LanguageTable();
            publish(table);
        }
        return table;
    }

    // Caller holds s_writeLock. Publishes an empty table and frees all others.
    static void freeAll() {
        LanguageTable* old = s_published;
        s_published = nullptr;
        publish(new LanguageTable());
        while (old) {
            LanguageTable* next = old->m_pPublishedNext;
            delete old;
            old = next;
        }
    }
};

std::atomic<LanguageTable*> LanguageTableList::s_current{nullptr};
LanguageTable* LanguageTableList::s_published = nullptr;
std::mutex LanguageTableList::s_writeLock;

}  // namespace Tessarine

namespace language_detail {

using kdx_singlebyte::XString;
using Tessarine::LanguageTable;
using Tessarine::LanguageTableList;

const unsigned char kUtf8Bom[3] = {0xEF, 0xBB, 0xBF};

// The whole file through the file utilities; null when it cannot be read.
cocos2d::CCByteArray* ReadWhole(const char* path, bool allowCache) {
    return cocos2d::CCFileUtils::sharedFileUtils()->getFileData(path, "rb", allowCache);
}

// Walks one table file into table: lines split at CR and LF, empty lines
// dropped, each trimmed; ":" sets the pending source text, ">" pairs it.
void ReadTableFile(LanguageTable& table, const char* path) {
    cocos2d::CCByteArray* bytes = ReadWhole(path, false);
    if (!bytes) return;
    const char* p = reinterpret_cast<const char*>(bytes->getData());
    const char* end = p + bytes->getLength();
    // The text ends at the first zero byte, as a C string would.
    if (const void* nul = std::memchr(p, 0, static_cast<size_t>(end - p))) end = static_cast<const char*>(nul);
    // A byte-order mark would otherwise hide the first line's ':' or '>'.
    if (end - p >= 3 && std::memcmp(p, kUtf8Bom, 3) == 0) p += 3;

    XString pending;
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n') ++lineEnd;
        if (lineEnd > p) {
            XString line(p, static_cast<long>(lineEnd - p));
            line.TrimLeft();
            line.TrimRight();
            const long length = line.GetLength();
            if (length > 0 && line[0L] == ':') {
                pending = __language_escape_string(line.c_str() + 1, length - 1);
            } else if (length > 0 && line[0L] == '>') {
                if (!pending.IsEmpty()) {
                    XString translation = __language_escape_string(line.c_str() + 1, length - 1);
                    table.add(pending.c_str(), translation.IsEmpty() ? pending.c_str() : translation.c_str());
                    pending.Empty();
                }
            }
        }
        p = lineEnd + 1;
    }
    bytes->release();
}

// A table file name from the list stays inside the language's folder.
bool IsPlainFileName(const XString& name) {
    if (name.IsEmpty() || name[0L] == '/' || name[0L] == '\\' || name[0L] == '~') return false;
    const char* s = name.c_str();
    for (const char* seg = s;;) {
        const char* stop = seg;
        while (*stop && *stop != '/' && *stop != '\\') ++stop;
        if (stop - seg == 2 && seg[0] == '.' && seg[1] == '.') return false;
        if (!*stop) break;
        seg = stop + 1;
    }
    return true;
}

// Builds the table of one language aside; false when the list is missing or
// does not parse.
bool BuildLanguage(LanguageTable& table, const char* lang) {
    if (!IsPlainFileName(XString(lang))) return false;
    XString listPath;
    listPath.Format("language/%s/list.xml", lang);
    cocos2d::CCByteArray* bytes = ReadWhole(listPath.c_str(), true);
    if (!bytes) return false;
    kdx_singlebyte::XmlParse list;
    const bool parsed =
        list.Parse(reinterpret_cast<const char*>(bytes->getData()), bytes->getLength()) != nullptr;
    bytes->release();
    if (!parsed) return false;
    for (const auto& child : list.m_Nodes) {
        const kdx_singlebyte::XmlNode* node = child.get();
        // Comments are not elements.
        if (!node || (!node->m_NameText.name.IsEmpty() && node->m_NameText.name[0L] == '!')) continue;
        const XString& file = node->m_NameText.value;
        if (!IsPlainFileName(file)) continue;
        XString path;
        path.Format("language/%s/%s", lang, file.c_str());
        ReadTableFile(table, path.c_str());
    }
    return true;
}

// The arguments a printf format reads, slot by slot, each named by a code of
// the conversion's argument type and its length modifier, so that a
// translation keeps the modifiers of its source. Types: 'i' int, 'l' long,
// 'q' long long, 'j' intmax_t, 'z' size_t, 't' ptrdiff_t, 'w' wint_t, 'd'
// double, 'D' long double, 's' char*, 'S' wchar_t*, 'p' void*.
//
// Formats come from tables, layouts and configuration, so only plain
// conversions pass: no '*' (the data would turn an argument into a field
// width), no %n, widths and precisions of at most kMaxField (our texts pad or
// cut to two digits at most; a huge width makes one conversion print for as
// long as it likes), and positional slots ("%2$s") only when every conversion
// is positional and every slot is read, with one type per slot.
class FormatSlots {
public:
    static const int kMaxSlots = 32;
    static const int kMaxField = 64;

    explicit FormatSlots(const char* format) : m_codes(), m_count(0), m_positional(false), m_ok(format != nullptr) {
        if (m_ok) parse(format);
    }

    bool sameAs(const FormatSlots& other) const {
        if (!m_ok || !other.m_ok || m_count != other.m_count) return false;
        for (int i = 0; i < m_count; ++i)
            if (m_codes[i] != other.m_codes[i]) return false;
        return true;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Digits of a number up to limit; false for a larger one.
    static bool readNumber(const char*& p, int limit, int& value) {
        value = 0;
        while (isDigit(*p)) {
            value = value * 10 + (*p++ - '0');
            if (value > limit) return false;
        }
        return true;
    }

    void parse(const char* p) {
        bool first = true;
        while (*p) {
            if (*p++ != '%') continue;
            if (*p == '%') {
                ++p;
                continue;
            }
            // "%N$": the conversion reads slot N.
            int slot = 0;
            if (isDigit(*p) && *p != '0') {
                const char* q = p;
                while (isDigit(*q)) ++q;
                if (*q == '$') {
                    if (!readNumber(p, kMaxSlots, slot)) {
                        m_ok = false;
                        return;
                    }
                    ++p;
                }
            }
            if (first) {
                m_positional = slot != 0;
                first = false;
            } else if (m_positional != (slot != 0)) {
                m_ok = false;
                return;
            }
            const int code = readConversion(p);
            if (code == 0 || !place(slot, code)) {
                m_ok = false;
                return;
            }
        }
        if (m_positional) {
            for (int i = 0; i < m_count; ++i)
                if (m_codes[i] == 0) m_ok = false;  // a slot nothing reads
        }
    }

    bool place(int slot, int code) {
        if (!m_positional) {
            if (m_count == kMaxSlots) return false;
            m_codes[m_count++] = code;
            return true;
        }
        int& at = m_codes[slot - 1];
        if (at != 0 && at != code) return false;
        at = code;
        if (slot > m_count) m_count = slot;
        return true;
    }

    // Flags, width, precision, length and conversion after the '%' (and slot):
    // the slot's code, 0 for a conversion that is not accepted.
    static int readConversion(const char*& p) {
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '\'') ++p;
        int value = 0;
        if (*p == '*' || !readNumber(p, kMaxField, value)) return 0;
        if (*p == '.') {
            ++p;
            if (*p == '*' || !readNumber(p, kMaxField, value)) return 0;
        }
        char length = 0;  // 'H' hh, 'h', 'l', 'q' ll, 'L', 'j', 'z', 't'
        switch (*p) {
            case 'h':
                ++p;
                length = 'h';
                if (*p == 'h') {
                    ++p;
                    length = 'H';
                }
                break;
            case 'l':
                ++p;
                length = 'l';
                if (*p == 'l') {
                    ++p;
                    length = 'q';
                }
                break;
            case 'q':
            case 'L':
            case 'j':
            case 'z':
            case 't':
                length = *p++;
                break;
            default:
                break;
        }
        const char conversion = *p;
        if (!conversion) return 0;
        ++p;
        char type = 0;
        switch (conversion) {
            case 'd':
            case 'i':
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                switch (length) {
                    case 0:
                    case 'h':
                    case 'H':
                        type = 'i';
                        break;
                    case 'l':
                    case 'q':
                    case 'j':
                    case 'z':
                    case 't':
                        type = length;
                        break;
                    default:
                        return 0;
                }
                break;
            case 'c':
                if (length == 0) {
                    type = 'i';
                } else if (length == 'l') {
                    type = 'w';
                } else {
                    return 0;
                }
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (length == 0 || length == 'l') {
                    type = 'd';
                } else if (length == 'L') {
                    type = 'D';
                } else {
                    return 0;
                }
                break;
            case 's':
                if (length == 0) {
                    type = 's';
                } else if (length == 'l') {
                    type = 'S';
                } else {
                    return 0;
                }
                break;
            case 'p':
                if (length != 0) return 0;
                type = 'p';
                break;
            default:
                return 0;  // %n writes through an argument; others are unknown
        }
        return type * 256 + length;
    }

    int m_codes[kMaxSlots];
    int m_count;
    bool m_positional;
    bool m_ok;
};

}  // namespace language_detail

const char* __language_translate_utf8(const char* text) {
    if (!text) return text;
    const Tessarine::LanguageTable* table = Tessarine::LanguageTableList::s_current.load(std::memory_order_acquire);
    if (!table) return text;
    const char* found = table->find(text);
    return found ? found : text;
}

bool __language_format_conversions_match(const char* source, const char* candidate) {
    if (!source || !candidate) return false;
    return language_detail::FormatSlots(source).sameAs(language_detail::FormatSlots(candidate));
}

const char* __language_translate_format_utf8(const char* format) {
    const char* translated = __language_translate_utf8(format);
    if (translated == format) return format;
    return __language_format_conversions_match(format, translated) ? translated : format;
}

bool __language_initialize(const char* lang) {
    using Tessarine::LanguageTableList;
    std::lock_guard<std::mutex> lock(LanguageTableList::s_writeLock);
    Tessarine::LanguageTable* table = new Tessarine::LanguageTable();
    const bool loaded = lang && language_detail::BuildLanguage(*table, lang);
    if (!loaded) {
        delete table;
        table = new Tessarine::LanguageTable();
    }
    LanguageTableList::publish(table);
    return loaded;
}

bool __language_destroy() {
    using Tessarine::LanguageTableList;
    std::lock_guard<std::mutex> lock(LanguageTableList::s_writeLock);
    LanguageTableList::freeAll();
    return true;
}

bool __language_readfile(const char* path) {
    using Tessarine::LanguageTableList;
    if (!path) return true;
    std::lock_guard<std::mutex> lock(LanguageTableList::s_writeLock);
    Tessarine::LanguageTable* table = new Tessarine::LanguageTable();
    table->addAll(*LanguageTableList::currentOrEmpty());
    const size_t before = table->size();
    language_detail::ReadTableFile(*table, path);
    if (table->size() == before) {
        delete table;  // nothing new: keep the current table
    } else {
        LanguageTableList::publish(table);
    }
    return true;
}

const Tessarine::LanguageTable& __language_map_utf8() {
    using Tessarine::LanguageTableList;
    if (const Tessarine::LanguageTable* table = LanguageTableList::s_current.load(std::memory_order_acquire))
        return *table;
    std::lock_guard<std::mutex> lock(LanguageTableList::s_writeLock);
    return *LanguageTableList::currentOrEmpty();
}

kdx_singlebyte::XString __language_escape_string(const char* text, long length) {
    kdx_singlebyte::XString out;
    if (!text) return out;
    // The result is never longer than the text, whatever room was asked for.
    const size_t n = std::strlen(text);
    if (n == 0 || n > static_cast<size_t>(kdx_singlebyte::XString::kMaxLength)) return out;
    (void)length;
    char* buf = out.GetBuffer(static_cast<long>(n));
    long w = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < n) {
            switch (text[++i]) {
                case 'b':
                    c = '\b';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case 'p':
                    c = ' ';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 't':
                    c = '\t';
                    break;
                default:
                    c = text[i];
                    break;
            }
        }
        buf[w++] = c;
    }
    out.ReleaseBuffer(w);
    return out;
}
