#pragma once
// The one place every whole-file read goes through, and the folders of the
// platform: the application bundle (read-only resources), the writable folder
// and its temporary folder.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "cocos2d/CCByteArray.h"

namespace cocos2d {

class CCFileUtils {
public:
    // Largest file getFileData reads: 2^31 - 9 bytes.
    static const uint32_t kMaxFileSize = 0x7FFFFFF7u;

    static CCFileUtils* sharedFileUtils();
    static void purgeFileUtils();

    virtual ~CCFileUtils();

    // The whole file as a new byte array (the caller releases it), with a zero
    // byte behind the data; null when the file cannot be read. Absolute paths
    // ("/...", "~/...") are read as they are; other names are looked up in the
    // bundle and may not leave it. The mode must be a reading fopen mode.
    CCByteArray* getFileData(const char* pszFileName, const char* pszMode, bool bAllowCache);

    // Absolute paths as they are; relative names under the bundle root whether
    // or not the file exists; "" for null or a name that would leave the bundle.
    std::string fullPathForFilename(const char* pszFileName);
    // The bundle path of a resource the bundle holds; "" when the name is null,
    // would leave the bundle, or names no regular file there.
    std::string getIOSPath(const char* pszName);
    // A regular file at the absolute path, or in the bundle for a relative name.
    bool isFileExist(const std::string& strFilePath);
    bool isAbsolutePath(const std::string& strPath);

    // Relative folders are taken against the current directory; trailing
    // separators are dropped. The default bundle root is the current directory.
    void setBundleRoot(const std::string& dir);
    std::string getBundleRoot();
    // An empty folder brings back the default: $XDG_DATA_HOME/tessarine, else
    // ~/.local/share/tessarine.
    void setWritablePath(const std::string& dir);
    // Without a trailing separator; the folder is created on first use.
    std::string getWritablePath();
    // <writable>/tmp, created on first use.
    std::string getTempPath();

    // When set, a failed read is reported to the user.
    void setPopupNotify(bool bNotify);
    bool isPopupNotify();

protected:
    CCFileUtils();

    // The places a file is looked for, in order; the first that yields data wins.
    CCByteArray* searchFileData(const char* pszFileName, const char* pszMode, bool bAllowCache);
    // The bundle step.
    CCByteArray* readFromBundle(const char* pszFileName);
    // One whole regular file, bounded by kMaxFileSize; short reads lower the length.
    CCByteArray* readWholeFile(const std::string& fullPath);
    // One read(2) into buffer.
    virtual long readChunk(int fd, void* buffer, size_t count);
    void notifyReadFailure(const char* pszFileName);

    // A relative name that stays inside the folder it is joined to: not empty,
    // not absolute, no ".." segment.
    static bool isConfinedName(const char* pszName);
    // folder + "/" + name, when the name is confined (else logs and false).
    static bool joinConfined(const std::string& folder, const char* pszName, std::string& out);
    // For "/..." the path, for "~/..." the home folder's path; false otherwise.
    static bool outsidePathOf(const char* pszPath, std::string& out);

    static std::string defaultWritablePath();
    static std::string absoluteFolder(const std::string& dir);
    std::string writablePathLocked();

    std::mutex m_pathLock;
    std::string m_strBundleRoot;
    std::string m_strWritablePath;
    std::string m_strTempPath;
    bool m_bWritableMade;
    bool m_bTempMade;

    static std::atomic<bool> s_bPopupNotify;
};

}  // namespace cocos2d
