#pragma once
// The small JSON reader and writer of the shell: the publisher service hands
// its sign-in result over as JSON text, and the payment and start-up custom
// infos go to it as JSON text. Reading is bounded in input size and nesting.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Tessarine {

class PlatformJson {
public:
    enum Type { kNull, kBool, kNumber, kString, kArray, kObject };

    // Longer texts are refused rather than parsed.
    static constexpr size_t kMaxTextLength = 64 * 1024;
    // Deeper nesting is refused rather than recursed into.
    static constexpr int kMaxDepth = 32;

    PlatformJson() = default;
    static PlatformJson MakeString(const std::string& text);
    static PlatformJson MakeObject();

    Type type() const { return m_type; }
    bool isObject() const { return m_type == kObject; }

    // A string's text; a number's literal as written; "true"/"false"; else "".
    const std::string& text() const { return m_text; }
    bool boolValue() const { return m_type == kBool && m_text == "true"; }

    // Members of an object in text order; elements of an array.
    const std::vector<std::pair<std::string, PlatformJson>>& members() const { return m_members; }
    const std::vector<PlatformJson>& items() const { return m_items; }

    // The first member of that name, or null.
    const PlatformJson* member(const char* name) const;
    // A member's value as text: strings and numbers give their text, anything
    // else (and a missing member) "".
    std::string memberText(const char* name) const;
    // Appends a string member to an object (anything else is left alone).
    void addString(const std::string& name, const std::string& value);

    // Whole-text parse: one value, surrounded by white space only. False (and
    // out left as null) for anything that is not JSON, too long or too deep.
    static bool Parse(const char* text, size_t length, PlatformJson& out);
    // Pretty-printed text: two blanks of indentation per level, " : " between
    // a name and its value, one member or element per line.
    std::string ToPrettyText() const;

private:
    friend class PlatformJsonReader;
    void write(std::string& out, int depth) const;

    Type m_type = kNull;
    std::string m_text;
    std::vector<std::pair<std::string, PlatformJson>> m_members;
    std::vector<PlatformJson> m_items;
};

// The shell's JSON helpers in the store object's terms: the text parsed as a
// JSON object (false when it is not JSON or not an object), and an object's
// pretty-printed text (false when it yields nothing).
bool jsonToDictionary(const char* text, PlatformJson& out);
bool toJSONData(const PlatformJson& object, std::string& out);

}  // namespace Tessarine
