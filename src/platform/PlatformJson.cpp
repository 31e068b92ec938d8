/*
 * Parses JSON text into a tree of PlatformJson values and writes such a tree back as indented
 * text. Parse checks the length, runs a PlatformJsonReader over the bytes and hands the tree over
 * once the whole text has been accepted, so a caller sees no half-built result. The reader moves
 * one cursor through functions that call each other for nested values, and a false from one of
 * them ends the parse. Numbers stay text in the tree, so writing repeats their literal. Two
 * helpers at the end wrap both directions for callers that deal in objects.
 */
#include "platform/PlatformJson.h"

#include <cstring>

namespace Tessarine {

namespace platformjson_detail {

// The lead byte tells the length and holds the top bits; each following byte carries six more
// under the mark 0x80. For 0xE9 the second branch gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
// Surrogates are not tested here, so ReadString replaces them before it calls.
void AppendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void WriteQuoted(std::string& out, const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    // The unsigned type matters: as negative chars, bytes from 0x80 up would pass the test for
    // control characters and index kHex below zero. As it is, they are copied unchanged and UTF-8
    // text survives.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0x0F];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

// Two blanks per level, so depth 3 gives six.
void Indent(std::string& out, int depth) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
}

}  // namespace platformjson_detail

// A recursive-descent reader over [p, end); every step checks the end first.
class PlatformJsonReader {
public:
    // Keeps pointers into the caller's text, which must outlive the reader; no terminator is
    // needed, since the end is given by the length.
    PlatformJsonReader(const char* text, size_t length) : p(text), end(text + length) {}

    bool ReadDocument(PlatformJson& out) {
        SkipSpace();
        if (!ReadValue(out, 0)) return false;
        SkipSpace();
        // Anything left after the value and its white space fails the parse, so "{} x" is refused.
        return p == end;
    }

private:
    void SkipSpace() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    }

    // Matches a prefix and does not look at what follows: for "truex" the cursor stops at the x,
    // which the caller then refuses as neither a separator nor the end.
    bool Literal(const char* word) {
        const size_t n = std::strlen(word);
        if (static_cast<size_t>(end - p) < n || std::memcmp(p, word, n) != 0) return false;
        p += n;
        return true;
    }

    // The depth passed in is the number of arrays and objects already open. Opening another adds
    // one, while strings, numbers and literals add nothing, so they may still stand inside the
    // 32nd level.
    bool ReadValue(PlatformJson& out, int depth) {
        if (p >= end) return false;
        switch (*p) {
            case '{': return ReadObject(out, depth + 1);
            case '[': return ReadArray(out, depth + 1);
            case '"': out.m_type = PlatformJson::kString; return ReadString(out.m_text);
            case 't':
                if (!Literal("true")) return false;
                out.m_type = PlatformJson::kBool;
                out.m_text = "true";
                return true;
            case 'f':
                if (!Literal("false")) return false;
                out.m_type = PlatformJson::kBool;
                out.m_text = "false";
                return true;
            case 'n':
                if (!Literal("null")) return false;
                out.m_type = PlatformJson::kNull;
                return true;
            // Stray characters end up here too; ReadNumber refuses what does not start with a
            // digit or a minus before a digit.
            default: return ReadNumber(out);
        }
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    bool ReadNumber(PlatformJson& out) {
        const char* start = p;
        if (p < end && *p == '-') ++p;
        if (p >= end || !IsDigit(*p)) return false;
        // A leading zero stands alone, as JSON demands: "012" is read as 0 and the "12" left
        // behind makes the caller fail.
        if (*p == '0') {
            ++p;
        } else {
            while (p < end && IsDigit(*p)) ++p;
        }
        if (p < end && *p == '.') {
            ++p;
            // A point needs a digit after it, so "1." is refused; the exponent below has the same
            // rule after its optional sign.
            if (p >= end || !IsDigit(*p)) return false;
            while (p < end && IsDigit(*p)) ++p;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end && (*p == '+' || *p == '-')) ++p;
            if (p >= end || !IsDigit(*p)) return false;
            while (p < end && IsDigit(*p)) ++p;
        }
        out.m_type = PlatformJson::kNumber;
        // The literal is kept rather than converted, so a long numeric id loses no digits to
        // floating point.
        out.m_text.assign(start, static_cast<size_t>(p - start));
        return true;
    }

    // Takes the digits from the highest down, shifting by four bits each time: "00e9" gives 0xE9.
    // On a bad digit the cursor stays on it, part of the way through, so a caller that wants to go
    // on must restore its own position.
    bool ReadHex4(unsigned long& value) {
        if (end - p < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i, ++p) {
            const char c = *p;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned long>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned long>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned long>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    bool ReadString(std::string& out) {
        ++p;  // the opening quote
        out.clear();
        while (p < end) {
            const unsigned char c = static_cast<unsigned char>(*p++);
            if (c == '"') return true;
            // JSON wants control characters escaped, so a raw line break inside a string fails the
            // parse.
            if (c < 0x20) return false;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (p >= end) return false;
            const char e = *p++;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned long cp = 0;
                    if (!ReadHex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        // A high surrogate needs its low half; alone it stands for nothing.
                        unsigned long low = 0;
                        // The low half is another whole escape of six characters, so that many
                        // must be left before the first two are looked at.
                        if (end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                            const char* save = p;
                            p += 2;
                            if (ReadHex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
                                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                            } else {
                                p = save;
                                cp = 0xFFFD;
                            }
                        } else {
                            cp = 0xFFFD;
                        }
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        // A low half reached here had no high half before it; the replacement
                        // character keeps the output valid where encoding the surrogate would not.
                        cp = 0xFFFD;
                    }
                    platformjson_detail::AppendUtf8(out, cp);
                    break;
                }
                default: return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    bool ReadArray(PlatformJson& out, int depth) {
        // Tested before the elements are read, which bounds the recursion and so the stack that
        // hostile or broken text can use.
        if (depth > PlatformJson::kMaxDepth) return false;
        ++p;
        out.m_type = PlatformJson::kArray;
        SkipSpace();
        if (p < end && *p == ']') {
            ++p;
            return true;
        }
        for (;;) {
            SkipSpace();
            // The element is read in place. Nested reads append to the element's own lists and not
            // to this one, so the reference from back() stays valid meanwhile.
            out.m_items.emplace_back();
            if (!ReadValue(out.m_items.back(), depth)) return false;
            SkipSpace();
            if (p >= end) return false;
            const char c = *p++;
            if (c == ']') return true;
            // After a comma the loop demands another value, so "[1,]" fails at the closing
            // bracket.
            if (c != ',') return false;
        }
    }

    bool ReadObject(PlatformJson& out, int depth) {
        if (depth > PlatformJson::kMaxDepth) return false;
        ++p;
        out.m_type = PlatformJson::kObject;
        SkipSpace();
        if (p < end && *p == '}') {
            ++p;
            return true;
        }
        for (;;) {
            SkipSpace();
            // This also refuses a comma before the closing brace, since a name must follow it.
            if (p >= end || *p != '"') return false;
            std::string name;
            if (!ReadString(name)) return false;
            SkipSpace();
            if (p >= end || *p != ':') return false;
            ++p;
            SkipSpace();
            // Repeated names are all kept in text order; member() then finds the first of them.
            out.m_members.emplace_back(std::move(name), PlatformJson());
            if (!ReadValue(out.m_members.back().second, depth)) return false;
            SkipSpace();
            if (p >= end) return false;
            const char c = *p++;
            if (c == '}') return true;
            if (c != ',') return false;
        }
    }

    const char* p;
    const char* end;
};

PlatformJson PlatformJson::MakeString(const std::string& text) {
    PlatformJson value;
    value.m_type = kString;
    value.m_text = text;
    return value;
}

PlatformJson PlatformJson::MakeObject() {
    PlatformJson value;
    value.m_type = kObject;
    return value;
}

const PlatformJson* PlatformJson::member(const char* name) const {
    if (!name || m_type != kObject) return nullptr;
    for (const auto& m : m_members)
        if (m.first == name) return &m.second;
    return nullptr;
}

std::string PlatformJson::memberText(const char* name) const {
    const PlatformJson* value = member(name);
    if (!value || (value->m_type != kString && value->m_type != kNumber)) return std::string();
    return value->m_text;
}

// Does not replace: if the name is already there, member() goes on returning the earlier value,
// though both are written out.
void PlatformJson::addString(const std::string& name, const std::string& value) {
    if (m_type != kObject) return;
    m_members.emplace_back(name, MakeString(value));
}

bool PlatformJson::Parse(const char* text, size_t length, PlatformJson& out) {
    // Cleared before the checks, so an early return leaves null and not the result of a previous
    // parse.
    out = PlatformJson();
    if (!text || length == 0 || length > kMaxTextLength) return false;
    PlatformJson value;
    PlatformJsonReader reader(text, length);
    if (!reader.ReadDocument(value)) return false;
    out = std::move(value);
    return true;
}

// The caller has already written the indentation before this value, so depth serves the lines that
// follow: members go one level deeper and the closing bracket returns to depth. At depth 0 a
// member's line starts with two blanks and the closing brace with none.
void PlatformJson::write(std::string& out, int depth) const {
    using namespace platformjson_detail;
    switch (m_type) {
        case kNull: out += "null"; break;
        case kBool:
        case kNumber: out += m_text; break;
        case kString: WriteQuoted(out, m_text); break;
        case kArray:
            if (m_items.empty()) {
                out += "[]";
                break;
            }
            out += "[\n";
            for (size_t i = 0; i < m_items.size(); ++i) {
                Indent(out, depth + 1);
                m_items[i].write(out, depth + 1);
                out += (i + 1 < m_items.size()) ? ",\n" : "\n";
            }
            Indent(out, depth);
            out += ']';
            break;
        case kObject:
            if (m_members.empty()) {
                out += "{}";
                break;
            }
            out += "{\n";
            for (size_t i = 0; i < m_members.size(); ++i) {
                Indent(out, depth + 1);
                WriteQuoted(out, m_members[i].first);
                out += " : ";
                m_members[i].second.write(out, depth + 1);
                out += (i + 1 < m_members.size()) ? ",\n" : "\n";
            }
            Indent(out, depth);
            out += '}';
            break;
    }
}

std::string PlatformJson::ToPrettyText() const {
    std::string out;
    write(out, 0);
    return out;
}

// The terminator is sought in at most 65537 bytes; reaching that count already means one byte over
// the limit, which Parse refuses.
bool jsonToDictionary(const char* text, PlatformJson& out) {
    if (!text) {
        out = PlatformJson();
        return false;
    }
    // Past the limit the exact length does not matter.
    if (!PlatformJson::Parse(text, ::strnlen(text, PlatformJson::kMaxTextLength + 1), out)) return false;
    // Valid JSON of another kind, such as "[1]", is dropped again below, so false goes with a null
    // value here as well.
    if (out.isObject()) return true;
    out = PlatformJson();
    return false;
}

// An empty object gives "{}" and a null value "null", so both count as success; the type is not
// checked.
bool toJSONData(const PlatformJson& object, std::string& out) {
    out = object.ToPrettyText();
    return !out.empty();
}

}  // namespace Tessarine
