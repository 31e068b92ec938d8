/*
 * Keeps settings by name as text in an XML document in memory and mirrors that document to
 * UserDefault.xml in the writable folder. The shared instance reads the file once, while it is
 * constructed; after that, getters are answered from memory, and a setter with an accepted key
 * updates one node and rewrites the whole file. Getters meet in readValue and setters in
 * writeValue, which both refuse keys unsuited to be element names. Numbers and booleans are parsed
 * afresh on each read, and the caller's default stands in when the text does not fit.
 */
#include "cocos2d/CCUserDefault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/KdxHelper.h"
#include "base/VMemFile.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

namespace cocos2d {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;

namespace ccuserdefault_detail {

const char kRootName[] = "userDefaultRoot";
// Values with white space at either end are kept in this attribute, since
// element text is trimmed when read.
const char kValueAttrib[] = "value";

CCUserDefault* g_sharedUserDefault = nullptr;

// Takes an unsigned char because bytes from 0x80 up, as in UTF-8 letters, could be negative as
// plain char and would then fail the comparison.
bool IsKeyStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }

bool IsKeyChar(unsigned char c) { return IsKeyStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The key becomes an element name, so "level_1" passes while "1level" and "a b" fail. An empty key
// fails on its terminating zero, before the loop could step past it.
bool IsValidKey(const char* key) {
    if (!key || !IsKeyStart(static_cast<unsigned char>(key[0]))) return false;
    for (const char* p = key + 1; *p; ++p) {
        if (!IsKeyChar(static_cast<unsigned char>(*p))) return false;
    }
    return true;
}

bool CheckKey(const char* key) {
    if (IsValidKey(key)) return true;
    CCLog("CCUserDefault: refused the key \"%s\"", key ? key : "(null)");
    return false;
}

bool IsXmlWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// write may take fewer bytes than asked, so the loop advances by what was accepted and retries
// when a signal interrupts it. On false, part of the data may already be in the file.
bool WriteAll(int fd, const unsigned char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The number in text, when the whole text (white space aside) is one.
bool ParseInteger(const std::string& text, int& out) {
    const char* s = text.c_str();
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    // No digits were found. Together with the check for leftovers this accepts "12 " but refuses
    // "", "12px" and "1.5"; out is left alone on refusal.
    if (end == s) return false;
    while (IsXmlWhite(*end)) ++end;
    if (*end) return false;
    // Values outside int are clamped rather than refused: "3000000000" gives 2147483647. strtoll
    // itself stops at the limits of long long, so longer numbers end at the same bounds.
    out = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    return true;
}

// Follows the same whole-text rule as ParseInteger, but also takes forms such as "1e3", which the
// %g formats in the setters can produce.
bool ParseDouble(const std::string& text, double& out) {
    const char* s = text.c_str();
    char* end = nullptr;
    double v = std::strtod(s, &end);
    if (end == s) return false;
    while (IsXmlWhite(*end)) ++end;
    if (*end) return false;
    out = v;
    return true;
}

}  // namespace ccuserdefault_detail

CCUserDefault::CCUserDefault() : m_pDoc(new XmlParse()) {
    // The path must be set before load, which reads from it.
    m_strFilePath = CCFileUtils::sharedFileUtils()->getWritablePath() + "/UserDefault.xml";
    load();
}

CCUserDefault::~CCUserDefault() {}

CCUserDefault* CCUserDefault::sharedUserDefault() {
    if (!ccuserdefault_detail::g_sharedUserDefault) ccuserdefault_detail::g_sharedUserDefault = new CCUserDefault();
    return ccuserdefault_detail::g_sharedUserDefault;
}

void CCUserDefault::purgeSharedUserDefault() {
    CCUserDefault* u = ccuserdefault_detail::g_sharedUserDefault;
    // Cleared before the delete so that the global never points at a half-destroyed object.
    // Pointers handed out earlier become invalid, and the next sharedUserDefault call reads the
    // file again.
    ccuserdefault_detail::g_sharedUserDefault = nullptr;
    delete u;
}

// Creates the shared instance, and so loads the file, if there is none yet. The reference is valid
// only until purgeSharedUserDefault.
const std::string& CCUserDefault::getXMLFilePath() { return sharedUserDefault()->m_strFilePath; }

bool CCUserDefault::isXMLFileExist() {
    struct stat st;
    return ::stat(getXMLFilePath().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The root gets its name here because load accepts only a file whose root carries it.
void CCUserDefault::resetDocument() {
    m_pDoc->Clear();
    m_pDoc->m_NameText.name = ccuserdefault_detail::kRootName;
    m_pDoc->m_NameText.value.Empty();
}

// Starts from an empty document, so a missing, oversized or unreadable file still leaves one that
// can be read and written.
void CCUserDefault::load() {
    resetDocument();
    struct stat st;
    if (::stat(m_strFilePath.c_str(), &st) != 0) {
        // First run: nothing to read.
    } else if (!S_ISREG(st.st_mode) || st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > kMaxFileSize) {
        CCLog("CCUserDefault: ignored %s (not a file of at most %u bytes)", m_strFilePath.c_str(), kMaxFileSize);
    } else if (CCByteArray* data = CCFileUtils::sharedFileUtils()->getFileData(m_strFilePath.c_str(), "rb", false)) {
        const char* text = reinterpret_cast<const char*>(data->getData());
        const bool parsed = text && m_pDoc->Parse(text, data->getLength()) != nullptr;
        data->release();
        // Well-formed XML with another root is refused too. The reset discards whatever the parser
        // had already put into the document.
        if (!parsed || m_pDoc->m_NameText.name != ccuserdefault_detail::kRootName) {
            CCLog("CCUserDefault: %s holds no settings; starting empty", m_strFilePath.c_str());
            resetDocument();
        }
    }
    // Holds when no declaration was read, as on a first run; one that came from the file is kept.
    if (m_pDoc->m_Header.m_Attribs.empty()) {
        m_pDoc->m_Header.Clear();
        m_pDoc->m_Header.m_NameText.name = "xml";
        m_pDoc->m_Header.AddAttrib("version") = "1.0";
        m_pDoc->m_Header.AddAttrib("encoding") = "utf-8";
    }
}

// The text is built in memory first, then written to a temporary file beside the target and
// renamed over it. A failure before the rename leaves the previous settings file as it was.
bool CCUserDefault::save() {
    VMemFile mem;
    if (!mem.Open(nullptr, 0) || !m_pDoc->Write(mem, 0)) {
        CCLog("CCUserDefault: cannot build %s", m_strFilePath.c_str());
        return false;
    }
    XString folder = _kdxFileGetRootA(m_strFilePath.c_str());
    if (!folder.IsEmpty()) _kdxFileMakeSurePathExists(folder.c_str());
    const std::string tmp = m_strFilePath + ".tmp";
    // The player's settings are the player's alone; a temporary file left
    // by an older run keeps its mode through O_TRUNC, hence the fchmod.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0;
    if (ok) {
        ok = ::fchmod(fd, 0600) == 0 &&
             ccuserdefault_detail::WriteAll(fd, mem.GetMemory(), static_cast<size_t>(mem.GetLength()));
        // The call stands left of && so that it runs even after a failed write; for close below,
        // the other order would leak the descriptor.
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        // Reached with ok still true only once the data is written and synced, so the real name
        // never moves to an incomplete file.
        ok = ok && ::rename(tmp.c_str(), m_strFilePath.c_str()) == 0;
        if (!ok) ::unlink(tmp.c_str());
    }
    if (!ok) CCLog("CCUserDefault: cannot write %s (%s)", m_strFilePath.c_str(), std::strerror(errno));
    return ok;
}

void CCUserDefault::flush() { save(); }

// Returns false, with value untouched, for a refused or absent key. The attribute wins over the
// element text, which is why writeValue must not leave an old one behind.
bool CCUserDefault::readValue(const char* pKey, std::string& value) {
    if (!ccuserdefault_detail::CheckKey(pKey)) return false;
    XmlNode* node = m_pDoc->FindFirstNode(pKey);
    if (!node) return false;
    if (const XString* attr = node->FindAttrib(ccuserdefault_detail::kValueAttrib)) {
        value.assign(attr->c_str(), static_cast<size_t>(attr->GetLength()));
    } else {
        value.assign(node->m_NameText.value.c_str(), static_cast<size_t>(node->m_NameText.value.GetLength()));
    }
    return true;
}

void CCUserDefault::writeValue(const char* pKey, const std::string& value) {
    if (!ccuserdefault_detail::CheckKey(pKey)) return;
    XmlNode* node = m_pDoc->FindFirstNode(pKey);
    if (!node) node = m_pDoc->AddNode(XString(pKey));
    const XString text(value.c_str());
    // Has to come before the new value is stored, as an attribute kept from an earlier value would
    // hide new element text from readValue.
    node->Clear();
    const long n = text.GetLength();
    // " a" goes into the attribute, "a b" stays element text. The test for n > 0 keeps text[n - 1]
    // from reaching before the start.
    if (n > 0 && (ccuserdefault_detail::IsXmlWhite(text[0]) || ccuserdefault_detail::IsXmlWhite(text[n - 1]))) {
        node->m_NameText.value.Empty();
        node->AddAttrib(ccuserdefault_detail::kValueAttrib) = text;
    } else {
        node->m_NameText.value = text;
    }
    // If this fails, the new value still stands in memory and goes out with the next save that
    // succeeds.
    save();
}

bool CCUserDefault::getBoolForKey(const char* pKey) { return getBoolForKey(pKey, false); }

bool CCUserDefault::getBoolForKey(const char* pKey, bool defaultValue) {
    std::string v;
    if (!readValue(pKey, v) || v.empty()) return defaultValue;
    // Only the exact word counts: a stored "1" or "TRUE" gives false, not the default.
    return v == "true";
}

int CCUserDefault::getIntegerForKey(const char* pKey) { return getIntegerForKey(pKey, 0); }

int CCUserDefault::getIntegerForKey(const char* pKey, int defaultValue) {
    std::string v;
    int n = 0;
    if (!readValue(pKey, v) || !ccuserdefault_detail::ParseInteger(v, n)) return defaultValue;
    return n;
}

float CCUserDefault::getFloatForKey(const char* pKey) { return getFloatForKey(pKey, 0.0f); }

float CCUserDefault::getFloatForKey(const char* pKey, float defaultValue) {
    // Every float fits a double exactly, so the default survives the trip through getDoubleForKey
    // unchanged.
    return static_cast<float>(getDoubleForKey(pKey, static_cast<double>(defaultValue)));
}

double CCUserDefault::getDoubleForKey(const char* pKey) { return getDoubleForKey(pKey, 0.0); }

double CCUserDefault::getDoubleForKey(const char* pKey, double defaultValue) {
    std::string v;
    double d = 0.0;
    if (!readValue(pKey, v) || !ccuserdefault_detail::ParseDouble(v, d)) return defaultValue;
    return d;
}

std::string CCUserDefault::getStringForKey(const char* pKey) { return getStringForKey(pKey, std::string()); }

std::string CCUserDefault::getStringForKey(const char* pKey, const std::string& defaultValue) {
    std::string v;
    // A stored empty string is returned as it is, unlike in getBoolForKey, where it yields the
    // default.
    return readValue(pKey, v) ? v : defaultValue;
}

void CCUserDefault::setBoolForKey(const char* pKey, bool value) { writeValue(pKey, value ? "true" : "false"); }

void CCUserDefault::setIntegerForKey(const char* pKey, int value) { writeValue(pKey, std::to_string(value)); }

void CCUserDefault::setFloatForKey(const char* pKey, float value) {
    // Nine significant digits bring every float back exactly.
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.9g", static_cast<double>(value));
    writeValue(pKey, buf);
}

void CCUserDefault::setDoubleForKey(const char* pKey, double value) {
    char buf[64];
    // Seventeen significant digits identify every finite double: 0.1 is stored as
    // 0.10000000000000001 and reads back as the same value.
    std::snprintf(buf, sizeof(buf), "%.17g", value);
    writeValue(pKey, buf);
}

void CCUserDefault::setStringForKey(const char* pKey, const std::string& value) { writeValue(pKey, value); }

}  // namespace cocos2d
