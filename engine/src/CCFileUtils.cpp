#include "cocos2d/CCFileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/KdxHelper.h"
#include "cocos2d/CCCommon.h"

namespace cocos2d {

namespace ccfileutils_detail {

std::mutex g_sharedLock;
CCFileUtils* g_sharedFileUtils = nullptr;

std::string CurrentDirectory() {
    std::vector<char> buf(4096);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) return std::string(buf.data());
        if (errno != ERANGE || buf.size() >= (1u << 20)) return std::string("/");
        buf.resize(buf.size() * 2);
    }
}

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    std::vector<char> buf(16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

void DropTrailingSeparators(std::string& path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
}

bool MakeFolder(const std::string& path) {
    if (_kdxFileMakeSurePathExists(path.c_str())) return true;
    CCLog("CCFileUtils: cannot create the folder %s", path.c_str());
    return false;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace ccfileutils_detail

std::atomic<bool> CCFileUtils::s_bPopupNotify(false);

CCFileUtils* CCFileUtils::sharedFileUtils() {
    std::lock_guard<std::mutex> lock(ccfileutils_detail::g_sharedLock);
    if (!ccfileutils_detail::g_sharedFileUtils) ccfileutils_detail::g_sharedFileUtils = new CCFileUtils();
    return ccfileutils_detail::g_sharedFileUtils;
}

void CCFileUtils::purgeFileUtils() {
    CCFileUtils* f;
    {
        std::lock_guard<std::mutex> lock(ccfileutils_detail::g_sharedLock);
        f = ccfileutils_detail::g_sharedFileUtils;
        ccfileutils_detail::g_sharedFileUtils = nullptr;
    }
    delete f;
}

CCFileUtils::CCFileUtils()
    : m_strBundleRoot(ccfileutils_detail::CurrentDirectory()), m_bWritableMade(false), m_bTempMade(false) {}

CCFileUtils::~CCFileUtils() {}

// ---- folders ----

std::string CCFileUtils::absoluteFolder(const std::string& dir) {
    if (dir.empty()) return std::string();
    std::string path = dir;
    if (path[0] != '/') {
        std::string cwd = ccfileutils_detail::CurrentDirectory();
        if (cwd.empty() || cwd.back() != '/') cwd += '/';
        path = cwd + path;
    }
    ccfileutils_detail::DropTrailingSeparators(path);
    return path;
}

std::string CCFileUtils::defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        std::string home = ccfileutils_detail::HomeDirectory();
        base = home.empty() ? ccfileutils_detail::CurrentDirectory() : home + "/.local/share";
    }
    ccfileutils_detail::DropTrailingSeparators(base);
    if (base != "/") base += '/';
    return base + "tessarine";
}

void CCFileUtils::setBundleRoot(const std::string& dir) {
    std::string root = absoluteFolder(dir);
    std::lock_guard<std::mutex> lock(m_pathLock);
    m_strBundleRoot = root.empty() ? ccfileutils_detail::CurrentDirectory() : root;
}

std::string CCFileUtils::getBundleRoot() {
    std::lock_guard<std::mutex> lock(m_pathLock);
    return m_strBundleRoot;
}

void CCFileUtils::setWritablePath(const std::string& dir) {
    std::string path = absoluteFolder(dir);
    std::lock_guard<std::mutex> lock(m_pathLock);
    m_strWritablePath = path;
    m_bWritableMade = false;
    m_strTempPath.clear();
    m_bTempMade = false;
}

std::string CCFileUtils::writablePathLocked() {
    if (m_strWritablePath.empty()) m_strWritablePath = defaultWritablePath();
    if (!m_bWritableMade) m_bWritableMade = ccfileutils_detail::MakeFolder(m_strWritablePath);
    return m_strWritablePath;
}

std::string CCFileUtils::getWritablePath() {
    std::lock_guard<std::mutex> lock(m_pathLock);
    return writablePathLocked();
}

std::string CCFileUtils::getTempPath() {
    std::lock_guard<std::mutex> lock(m_pathLock);
    if (m_strTempPath.empty()) {
        std::string writable = writablePathLocked();
        m_strTempPath = writable == "/" ? std::string("/tmp") : writable + "/tmp";
    }
    if (!m_bTempMade) m_bTempMade = ccfileutils_detail::MakeFolder(m_strTempPath);
    return m_strTempPath;
}

void CCFileUtils::setPopupNotify(bool bNotify) { s_bPopupNotify = bNotify; }

bool CCFileUtils::isPopupNotify() { return s_bPopupNotify; }

// ---- names ----

bool CCFileUtils::isAbsolutePath(const std::string& strPath) { return !strPath.empty() && strPath[0] == '/'; }

bool CCFileUtils::isConfinedName(const char* pszName) {
    if (!pszName || !pszName[0] || pszName[0] == '/') return false;
    const char* s = pszName;
    for (;;) {
        const char* slash = std::strchr(s, '/');
        size_t n = slash ? static_cast<size_t>(slash - s) : std::strlen(s);
        if (n == 2 && s[0] == '.' && s[1] == '.') return false;
        if (!slash) return true;
        s = slash + 1;
    }
}

bool CCFileUtils::joinConfined(const std::string& folder, const char* pszName, std::string& out) {
    if (!isConfinedName(pszName)) {
        CCLog("CCFileUtils: refused the name %s: it leaves its folder", pszName ? pszName : "(null)");
        return false;
    }
    out = folder;
    if (out.empty() || out.back() != '/') out += '/';
    out += pszName;
    return true;
}

bool CCFileUtils::outsidePathOf(const char* pszPath, std::string& out) {
    if (!pszPath) return false;
    if (pszPath[0] == '/') {
        out = pszPath;
        return true;
    }
    if (pszPath[0] == '~' && pszPath[1] == '/') {
        std::string home = ccfileutils_detail::HomeDirectory();
        if (home.empty()) return false;
        ccfileutils_detail::DropTrailingSeparators(home);
        out = (home == "/" ? std::string() : home) + (pszPath + 1);
        return true;
    }
    return false;
}

std::string CCFileUtils::fullPathForFilename(const char* pszFileName) {
    if (!pszFileName) return std::string();
    std::string path;
    if (outsidePathOf(pszFileName, path)) return path;
    if (pszFileName[0] == '~' && pszFileName[1] == '/') return std::string();
    if (!joinConfined(getBundleRoot(), pszFileName, path)) return std::string();
    return path;
}

std::string CCFileUtils::getIOSPath(const char* pszName) {
    if (!pszName) return std::string();
    std::string path;
    if (!joinConfined(getBundleRoot(), pszName, path)) return std::string();
    return ccfileutils_detail::IsRegularFile(path) ? path : std::string();
}

bool CCFileUtils::isFileExist(const std::string& strFilePath) {
    if (strFilePath.empty()) return false;
    std::string path = fullPathForFilename(strFilePath.c_str());
    return !path.empty() && ccfileutils_detail::IsRegularFile(path);
}

// ---- reading ----

CCByteArray* CCFileUtils::getFileData(const char* pszFileName, const char* pszMode, bool bAllowCache) {
    if (!pszFileName || !pszMode) {
        CCLog("CCFileUtils::getFileData (! pszFileName) || (! pszMode)!");
        return nullptr;
    }
    // A writing mode would truncate or create the file.
    if (pszMode[0] != 'r') {
        CCLog("CCFileUtils::getFileData refused the mode \"%s\" for %s", pszMode, pszFileName);
        return nullptr;
    }
    CCByteArray* data = searchFileData(pszFileName, pszMode, bAllowCache);
    if (!data) notifyReadFailure(pszFileName);
    return data;
}

CCByteArray* CCFileUtils::searchFileData(const char* pszFileName, const char* pszMode, bool bAllowCache) {
    CC_UNUSED_PARAM(pszMode);
    CC_UNUSED_PARAM(bAllowCache);
    std::string path;
    if (outsidePathOf(pszFileName, path)) return readWholeFile(path);
    if (pszFileName[0] == '~' && pszFileName[1] == '/') return nullptr;
    return readFromBundle(pszFileName);
}

CCByteArray* CCFileUtils::readFromBundle(const char* pszFileName) {
    std::string path = getIOSPath(pszFileName);
    if (path.empty()) return nullptr;
    return readWholeFile(path);
}

long CCFileUtils::readChunk(int fd, void* buffer, size_t count) {
    return static_cast<long>(::read(fd, buffer, count));
}

CCByteArray* CCFileUtils::readWholeFile(const std::string& fullPath) {
    // Non-blocking open: a FIFO in place of a file must not hang the reader.
    int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > kMaxFileSize) {
        CCLog("CCFileUtils: %s is too large (%lld bytes)", fullPath.c_str(), static_cast<long long>(st.st_size));
        ::close(fd);
        return nullptr;
    }
    const uint32_t size = static_cast<uint32_t>(st.st_size);
    CCByteArray* data = CCByteArray::create(size);
    if (!data) {
        CCLog("CCFileUtils: no memory for %s (%u bytes)", fullPath.c_str(), size);
        ::close(fd);
        return nullptr;
    }
    uint32_t got = 0;
    while (got < size) {
        long n = readChunk(fd, data->getData() + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            CCLog("CCFileUtils: reading %s failed (%s)", fullPath.c_str(), std::strerror(errno));
            data->release();
            ::close(fd);
            return nullptr;
        }
        if (n == 0) break;
        if (n > static_cast<long>(size - got)) n = static_cast<long>(size - got);
        got += static_cast<uint32_t>(n);
    }
    ::close(fd);
    data->setLength(got);
    return data;
}

void CCFileUtils::notifyReadFailure(const char* pszFileName) {
    if (!s_bPopupNotify) return;
    CCLog("Notification: Get data from file(%s) failed!", pszFileName);
}

}  // namespace cocos2d
