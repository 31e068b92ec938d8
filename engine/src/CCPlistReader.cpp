/*
 * Turns XML property lists, from memory or from a file, into engine dictionaries, arrays and
 * strings, and reads single values back out. Data passes an optional document type, is parsed into
 * a node tree, loses its plist wrapper and is then converted recursively. Every scalar is stored
 * as a string, so numbers are only interpreted when numberOf or integerOf asks for them. Failures
 * surface as null for whole lists and as an empty text, zero or a fallback for single values.
 */
#include "cocos2d/CCPlistReader.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/XmlParse.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCString.h"

namespace cocos2d {

namespace ccplistreader_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;

bool isNamed(const XmlNode* node, const char* name) {
    return std::strcmp(node->m_NameText.name.c_str(), name) == 0;
}

// Comments appear as ordinary child nodes, so the container loops have to step over them. One
// between a key and its value would otherwise be taken for the value.
bool isComment(const XmlNode* node) {
    return isNamed(node, "!--");
}

// Builds the engine objects of a parsed list. An element that is not a
// property-list value gives null and is left out of its container; nesting
// deeper than kMaxDepth fails the whole list.
class PlistConverter {
public:
    // Null on failure.
    CCObject* convertRoot(const XmlNode* node) {
        CCObject* value = convert(node, 1);
        // The flag is checked here so that a partly built result is never handed out.
        return m_bTooDeep ? nullptr : value;
    }

private:
    CCObject* convert(const XmlNode* node, int depth) {
        // Checked before descending, which bounds the recursion and so the stack used by hostile
        // or broken nesting.
        if (depth > CCPlistReader::kMaxDepth) {
            m_bTooDeep = true;
            return nullptr;
        }
        if (isNamed(node, "dict")) return convertDict(node, depth);
        if (isNamed(node, "array")) return convertArray(node, depth);
        // The text is kept as written: dates are not parsed and data is not decoded.
        if (isNamed(node, "string") || isNamed(node, "integer") || isNamed(node, "real") ||
            isNamed(node, "date") || isNamed(node, "data")) {
            const kdx_singlebyte::XString& text = node->m_NameText.value;
            return CCString::create(std::string(text.c_str(), static_cast<size_t>(text.GetLength())));
        }
        // Booleans become digits, so integerOf can read them like any other number.
        if (isNamed(node, "true")) return CCString::create("1");
        if (isNamed(node, "false")) return CCString::create("0");
        return nullptr;
    }

    CCObject* convertDict(const XmlNode* node, int depth) {
        CCDictionary* dict = CCDictionary::create();
        // A null key means the loop waits for a key; a set key means the next element is its
        // value.
        const XmlNode* key = nullptr;
        for (const auto& ref : node->m_Nodes) {
            const XmlNode* child = ref;
            if (!child || isComment(child)) continue;
            if (!key) {
                // A value without a key is dropped.
                if (isNamed(child, "key")) key = child;
                continue;
            }
            CCObject* value = convert(child, depth + 1);
            // The flag is tested instead of the null result, because null also stands for an
            // unknown element, which costs only that one entry.
            if (m_bTooDeep) return nullptr;
            if (value) {
                const kdx_singlebyte::XString& name = key->m_NameText.value;
                dict->setObject(value, std::string(name.c_str(), static_cast<size_t>(name.GetLength())));
            }
            // The key is used up even if its value was not supported; otherwise the following
            // element would be stored under the wrong name.
            key = nullptr;
        }
        return dict;
    }

    CCObject* convertArray(const XmlNode* node, int depth) {
        CCArray* array = CCArray::create();
        for (const auto& ref : node->m_Nodes) {
            const XmlNode* child = ref;
            if (!child || isComment(child)) continue;
            CCObject* value = convert(child, depth + 1);
            if (m_bTooDeep) return nullptr;
            // A skipped element leaves no gap, so the ones after it move up by one index.
            if (value) array->addObject(value);
        }
        return array;
    }

    // Once set it is never cleared, so a converter serves a single list.
    bool m_bTooDeep = false;
};

// XmlParse reads a document type only behind an XML declaration; a list
// that starts with its document type is read from the element behind it.
size_t skipBareDocType(const char* data, size_t length) {
    size_t i = 0;
    // Steps over a UTF-8 byte order mark. It is only dropped together with a document type; when
    // the function returns 0 the data goes on unchanged.
    if (length >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
        static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF)
        i = 3;
    while (i < length && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) ++i;
    // The length test comes first so that the comparison cannot read past the end.
    if (length - i < 9 || std::memcmp(data + i, "<!DOCTYPE", 9) != 0) return 0;
    const void* close = std::memchr(data + i, '>', length - i);
    if (!close) return 0;
    // The result is the offset just behind the bracket: for "<!DOCTYPE plist><plist>" the bracket
    // is at 15 and 16 is returned.
    return static_cast<size_t>(static_cast<const char*>(close) - data) + 1;
}

}  // namespace ccplistreader_detail

CCObject* CCPlistReader::objectWithData(const char* pData, size_t nLength) {
    using namespace ccplistreader_detail;
    if (!pData || nLength == 0) return nullptr;
    const size_t skip = skipBareDocType(pData, nLength);
    pData += skip;
    nLength -= skip;
    // Parse takes an unsigned long length where (unsigned long)-1 means "up to NUL".
    if (nLength >= static_cast<unsigned long>(-1)) return nullptr;

    XmlParse doc;
    if (!doc.Parse(pData, static_cast<unsigned long>(nLength))) return nullptr;
    const XmlNode* root = &doc;
    // The wrapper is optional. Its first child that is not a comment is the list, and later
    // siblings are ignored.
    if (isNamed(root, "plist")) {
        const XmlNode* inner = nullptr;
        for (const auto& ref : doc.m_Nodes) {
            const XmlNode* child = ref;
            if (child && !isComment(child)) {
                inner = child;
                break;
            }
        }
        if (!inner) return nullptr;
        root = inner;
    }
    PlistConverter converter;
    return converter.convertRoot(root);
}

CCDictionary* CCPlistReader::dictionaryWithData(const char* pData, size_t nLength) {
    // The cast gives null both for a failed read and for a root of another type.
    return dynamic_cast<CCDictionary*>(objectWithData(pData, nLength));
}

CCArray* CCPlistReader::arrayWithData(const char* pData, size_t nLength) {
    return dynamic_cast<CCArray*>(objectWithData(pData, nLength));
}

namespace ccplistreader_detail {

CCObject* objectOfFile(const char* pszFileName) {
    if (!pszFileName || !*pszFileName) return nullptr;
    CCByteArray* bytes = CCFileUtils::sharedFileUtils()->getFileData(pszFileName, "rb", false);
    if (!bytes) return nullptr;
    CCObject* result =
        CCPlistReader::objectWithData(reinterpret_cast<const char*>(bytes->getData()), bytes->getLength());
    // Released only after the conversion, since the parser reads from this buffer, and on failure
    // as well as on success.
    bytes->release();
    return result;
}

}  // namespace ccplistreader_detail

CCDictionary* CCPlistReader::dictionaryWithContentsOfFile(const char* pszFileName) {
    return dynamic_cast<CCDictionary*>(ccplistreader_detail::objectOfFile(pszFileName));
}

CCArray* CCPlistReader::arrayWithContentsOfFile(const char* pszFileName) {
    return dynamic_cast<CCArray*>(ccplistreader_detail::objectOfFile(pszFileName));
}

// Never returns null: a null dictionary, a missing key and a value that is not a string all read
// as empty text. Otherwise the pointer comes from the stored string, so it should not be kept
// beyond that entry.
const char* CCPlistReader::textOf(CCDictionary* dict, const char* key) {
    CCString* s = dict ? dynamic_cast<CCString*>(dict->objectForKey(key)) : nullptr;
    return s ? s->getCString() : "";
}

float CCPlistReader::numberOf(CCDictionary* dict, const char* key) {
    const char* text = textOf(dict, key);
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // Text without a number, infinities, NaN and values too large for a float give 0, which also
    // keeps the cast below in range. Text after the number is ignored, so "12px" reads as 12.
    if (end == text || !std::isfinite(v) || v > FLT_MAX || v < -FLT_MAX) return 0.0f;
    return static_cast<float>(v);
}

long CCPlistReader::integerOf(CCDictionary* dict, const char* key, long low, long high, long fallback) {
    const char* text = textOf(dict, key);
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // Both limits are inclusive, and a value outside them is replaced, not clamped: "12" with
    // limits 0 and 10 gives the fallback. On overflow strtol returns the largest or smallest long,
    // which this test refuses unless a limit is that extreme.
    if (end == text || v < low || v > high) return fallback;
    return v;
}

}  // namespace cocos2d
