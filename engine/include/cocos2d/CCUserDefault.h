#pragma once
// Small persistent settings, kept in UserDefault.xml in the writable folder:
// a root "userDefaultRoot" with one child element per key holding the value.

#include <memory>
#include <string>

namespace kdx_singlebyte {
class XmlParse;
}

namespace cocos2d {

class CCUserDefault {
public:
    ~CCUserDefault();

    // Keys are element names: an ASCII letter or '_' first, then letters,
    // digits, '_', '-' or '.' (bytes above 127 count as letters). Other keys
    // are refused with a log line: getters give the default, setters store
    // nothing. A missing key, or a number that cannot be read, gives the default.
    bool getBoolForKey(const char* pKey);
    bool getBoolForKey(const char* pKey, bool defaultValue);
    int getIntegerForKey(const char* pKey);
    int getIntegerForKey(const char* pKey, int defaultValue);
    float getFloatForKey(const char* pKey);
    float getFloatForKey(const char* pKey, float defaultValue);
    double getDoubleForKey(const char* pKey);
    double getDoubleForKey(const char* pKey, double defaultValue);
    std::string getStringForKey(const char* pKey);
    std::string getStringForKey(const char* pKey, const std::string& defaultValue);

    // Each setter writes the file at once (through a temporary file renamed
    // into place). Strings end at their first zero byte.
    void setBoolForKey(const char* pKey, bool value);
    void setIntegerForKey(const char* pKey, int value);
    void setFloatForKey(const char* pKey, float value);
    void setDoubleForKey(const char* pKey, double value);
    void setStringForKey(const char* pKey, const std::string& value);

    // Writes the file again (after a failed write, for one).
    void flush();

    static CCUserDefault* sharedUserDefault();
    static void purgeSharedUserDefault();
    // <writable path>/UserDefault.xml, fixed when the shared object is made.
    static const std::string& getXMLFilePath();
    static bool isXMLFileExist();

    // The largest file read back; a larger one is ignored.
    static const unsigned int kMaxFileSize = 16u * 1024u * 1024u;

private:
    CCUserDefault();
    CCUserDefault(const CCUserDefault&) = delete;
    CCUserDefault& operator=(const CCUserDefault&) = delete;

    void load();
    void resetDocument();
    bool save();
    // False when the key is refused or missing.
    bool readValue(const char* pKey, std::string& value);
    void writeValue(const char* pKey, const std::string& value);

    std::unique_ptr<kdx_singlebyte::XmlParse> m_pDoc;
    std::string m_strFilePath;
};

}  // namespace cocos2d
