/*
 * Finds files by name and returns their bytes as reference-counted CCByteArrays that the caller
 * releases. searchFileData tries the resource packs, the cache, a path of its own such as /x or
 * ~/x, the download folders and last the bundle. loadPak2FileList registers the packs named in an
 * XML list and _InitPak2_FileSys opens and indexes them, which must happen before a pack can be
 * read. Packs are opened twice, in slot 0 and slot 1, so the main thread and workers do not share
 * a handle. m_pathLock guards the folders, and two further locks guard the pack handles.
 */
#include "cocos2d/CCFileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <minizip/unzip.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCacheFileUtils.h"
#include "cocos2d/CCCommon.h"

namespace cocos2d {

namespace ccfileutils_detail {

// Guards the shared pointer only, not the object behind it.
std::mutex g_sharedLock;
CCFileUtils* g_sharedFileUtils = nullptr;

// Starts with 4096 bytes and doubles the buffer while the path does not fit, up to 1 MiB. Any
// other failure gives "/", so callers always get an absolute path.
std::string CurrentDirectory() {
    std::vector<char> buf(4096);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) return std::string(buf.data());
        if (errno != ERANGE || buf.size() >= (1u << 20)) return std::string("/");
        buf.resize(buf.size() * 2);
    }
}

// Takes HOME only if it is absolute, then asks the user database. An empty result means there is
// no usable home, and callers have to test for it.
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

// Stops at one character, so the root folder stays "/" and does not become empty.
void DropTrailingSeparators(std::string& path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
}

bool MakeFolder(const std::string& path) {
    if (_kdxFileMakeSurePathExists(path.c_str())) return true;
    CCLog("CCFileUtils: cannot create the folder %s", path.c_str());
    return false;
}

// stat follows links, so a link to a regular file counts, while folders, pipes and devices do not.
bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool StartsWith(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// "config" at character 0 or 1.
bool ConfigAtStart(const char* s) {
    // "config.xml" and "/config/a.xml" both match. The test of s[0] keeps s + 1 inside an empty
    // string.
    return StartsWith(s, "config") || (s[0] && StartsWith(s + 1, "config"));
}

// The text behind "assets" and the separator after it; never past the end.
const char* BehindAssets(const char* assets) {
    // 6 is the length of "assets". "assets/ui/a.png" gives "ui/a.png", and a bare "assets" gives
    // the empty text. The character skipped is not checked to be a separator.
    const char* p = assets + 6;
    return *p ? p + 1 : p;
}

// Decimal attribute text as the pack list holds it: leading blanks, a sign,
// digits; anything else (or nothing) reads as 0. Clamped to 32 bits.
int32_t ParseDecimal(const char* text) {
    if (!text) return 0;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    // Nothing was read, for example from "abc". Text after the digits is ignored: "12abc" gives
    // 12.
    if (end == text) return 0;
    // strtoll itself stops at the 64-bit limits, so even a very long number ends up clamped here:
    // 3000000000 becomes 2147483647.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The number an element name stands for, when the name is exactly "%d" of it.
bool PackNumberOf(const kdx_singlebyte::XString& name, int32_t& out) {
    const char* s = name.c_str();
    // 11 characters is the longest 32-bit number, "-2147483648".
    if (!s[0] || name.GetLength() > 11) return false;
    int32_t v = ParseDecimal(s);
    char buf[16];
    // Printing the value and comparing rejects other spellings of a number: "7" passes, while
    // "007", "+7" and "7a" do not.
    std::snprintf(buf, sizeof(buf), "%d", static_cast<int>(v));
    if (std::strcmp(buf, s) != 0) return false;
    out = v;
    return true;
}

// Can be called again without harm, as the handle is cleared. The pack's number and file name
// stay, which is what lets _InitPak2_FileSys open it again.
void CloseZip(SPak2_ZipFileName& zip) {
    if (zip.pZipFile) unzClose(static_cast<unzFile>(zip.pZipFile));
    zip.pZipFile = nullptr;
    zip.uZipFileSize = 0;
}

// Held while pack handles are closed or opened again. Every reader of a
// handle off the main thread holds one of the two locks (the cache's pack
// lock, or the lock of reads without a cache), so none uses a handle that is
// being closed; the main thread's own reads cannot overlap its reopening.
class Pak2HandlesLock {
public:
    Pak2HandlesLock(CCCacheFileUtils* cache, std::mutex& noCacheLock)
        : m_cache(cache), m_noCacheLock(noCacheLock) {
        // Both locks are taken, because a reader holds just one of them, depending on whether it
        // had a cache. The order is fixed, cache lock first, and the destructor releases in
        // reverse. Neither lock may already be held by this thread: m_noCacheLock is a plain
        // mutex.
        if (m_cache) m_cache->Pak2_mutex_lock();
        m_noCacheLock.lock();
    }
    ~Pak2HandlesLock() {
        m_noCacheLock.unlock();
        if (m_cache) m_cache->Pak2_mutex_unlock();
    }
    Pak2HandlesLock(const Pak2HandlesLock&) = delete;
    Pak2HandlesLock& operator=(const Pak2HandlesLock&) = delete;

private:
    // The cache is remembered from construction, so the same lock is released even if the
    // utilities are given another cache in between. It may be null.
    CCCacheFileUtils* m_cache;
    std::mutex& m_noCacheLock;
};

// The files getKeptFileData keeps, by full path, with what identifies the
// file they were read from. They outlive every purge of the utilities.
struct KeptFile {
    // These five fields together tell whether the path still names the same unchanged file.
    // Replacing the file changes the inode, rewriting it changes size or times.
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;
    struct timespec changed;
    // The map owns one reference to these bytes.
    CCByteArray* data;
};

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A small store of whole files shared by all threads; each public method takes m_lock. Readers get
// the same array, not a copy, so kept bytes must not be changed by those who receive them.
class KeptFiles {
public:
    ~KeptFiles() { clear(); }
    // A new reference to the kept bytes of path when st is still their file.
    CCByteArray* find(const std::string& path, const struct stat& st) {
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_files.find(path);
        if (found == m_files.end()) return nullptr;
        const KeptFile& kept = found->second;
        // On a mismatch the old entry is left in place. The caller reads the file anew, and keep
        // then replaces it.
        if (kept.device != st.st_dev || kept.inode != st.st_ino || kept.size != st.st_size ||
            !SameTime(kept.modified, st.st_mtim) || !SameTime(kept.changed, st.st_ctim))
            return nullptr;
        // Retained while the lock is held; otherwise another thread could drop the map's reference
        // before the caller has its own.
        kept.data->retain();
        return kept.data;
    }
    // Adds the map's own reference on top of the caller's. An older entry for the path is released
    // first.
    void keep(const std::string& path, const struct stat& st, CCByteArray* data) {
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_files.find(path);
        if (found != m_files.end()) {
            found->second.data->release();
            m_files.erase(found);
        } else if (m_files.size() >= CCFileUtils::kMaxKeptFiles) {
            // When a new path finds the store full, everything is dropped at once rather than
            // picking an entry. Arrays still in use elsewhere live on through their other
            // references.
            clearLocked();
        }
        data->retain();
        m_files[path] = KeptFile{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, data};
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_lock);
        clearLocked();
    }

private:
    // Expects m_lock to be held. It is separate from clear because keep already holds the lock,
    // and a std::mutex cannot be taken twice by one thread.
    void clearLocked() {
        for (auto& entry : m_files) entry.second.data->release();
        m_files.clear();
    }
    std::mutex m_lock;
    std::map<std::string, KeptFile> m_files;
};

KeptFiles g_keptFiles;

// Deflate cannot expand more than about 1032 to 1; a central directory that
// claims more is broken and must not size an allocation.
const unsigned long long kMaxInflateRatio = 1032;
// Added to the limit so that tiny entries are not refused: 2 packed bytes may claim up to 2 * 1032
// + 1024 = 3088.
const unsigned long long kInflateSlack = 1024;

}  // namespace ccfileutils_detail

std::atomic<bool> CCFileUtils::s_bPopupNotify(false);
const char* const CCFileUtils::kPak2FileListName = "rn_client_pak2_file.xml";
// Slot 0 serves the main thread, and all threads when there is no cache; slot 1 serves the others.
// An unzip handle has one current entry and read position, so two threads on the same handle would
// move it under each other.
SPak2_ZipFileMap CCFileUtils::s_mapSPak2_FileName_Zip[2];
SPak2_ResFileMap CCFileUtils::s_mapSPak2_FileName_Res[2];
// Serialises pack reads when there is no cache object to lend its own lock.
std::mutex CCFileUtils::s_pak2NoCacheLock;

// The key of the pack scrambling. A storage format only: anyone with the
// program has the table, so it protects nothing. Packs made by tools/mkpack
// use this same table through MixPak2Bytes.
const unsigned char CCFileUtils::c_MixedBytesUnPack[256] = {
    0x09, 0x48, 0x88, 0x7A, 0xD9, 0xFC, 0x05, 0x5B, 0xD8, 0x5D, 0x86, 0x1D, 0x0B, 0xFB, 0xA1, 0x72,
    0xB0, 0xA3, 0x6F, 0x27, 0x27, 0x1D, 0xA4, 0xE5, 0xB9, 0xD9, 0xA7, 0x39, 0x1C, 0x23, 0x46, 0x19,
    0xCD, 0x8E, 0x76, 0xBC, 0x55, 0x69, 0xC2, 0x35, 0xCE, 0x1D, 0xF6, 0x7D, 0x5D, 0xC3, 0x2F, 0x05,
    0xF5, 0x50, 0xD7, 0x7C, 0x49, 0x77, 0xCE, 0x1C, 0xD4, 0xC1, 0x55, 0x60, 0x64, 0x69, 0x48, 0x23,
    0x12, 0xE7, 0x1A, 0xF7, 0xBF, 0x82, 0x05, 0xE7, 0x6A, 0xDF, 0xE8, 0xFA, 0x78, 0x80, 0xB0, 0x50,
    0x51, 0xD7, 0xA4, 0x2A, 0x8F, 0x9A, 0x88, 0xE4, 0xCB, 0xB4, 0x9D, 0x31, 0x99, 0x5A, 0x19, 0xB8,
    0x5A, 0x02, 0x26, 0x58, 0xC8, 0xE7, 0x23, 0x63, 0x53, 0xF9, 0xB9, 0x43, 0xAB, 0xF5, 0xEA, 0xBC,
    0x01, 0xAB, 0x37, 0x25, 0x5C, 0x95, 0x23, 0x5C, 0x6B, 0x69, 0x44, 0x4C, 0xC0, 0x22, 0xF2, 0xD5,
    0xF6, 0xAC, 0x83, 0x99, 0x46, 0xDF, 0x15, 0x1C, 0xED, 0x62, 0xEA, 0x8C, 0x6C, 0xF9, 0xD3, 0xBD,
    0xEA, 0xCA, 0xEF, 0x72, 0xC7, 0x17, 0x93, 0x24, 0x0C, 0x43, 0xAF, 0x22, 0x80, 0x9B, 0x4E, 0x35,
    0x62, 0x33, 0x09, 0x8D, 0x08, 0x26, 0x0A, 0xF0, 0x2A, 0xDD, 0x39, 0x1E, 0x91, 0x8E, 0x2D, 0xC5,
    0x8E, 0x68, 0x0F, 0xAB, 0x64, 0xA2, 0x24, 0xF6, 0xE5, 0x3F, 0x1E, 0xD8, 0x42, 0x9D, 0x57, 0x26,
    0xFE, 0x93, 0x24, 0x8F, 0x4F, 0x19, 0x0C, 0x2F, 0x88, 0xE8, 0x8D, 0xBE, 0x0E, 0x2D, 0x0E, 0x66,
    0x5A, 0xAB, 0xA4, 0xF4, 0x96, 0x82, 0x89, 0xF0, 0xB5, 0xB9, 0x7C, 0xD9, 0x7E, 0xA0, 0xB0, 0x90,
    0x8E, 0x66, 0xC0, 0x81, 0xEB, 0x6B, 0x11, 0xB0, 0x11, 0x6C, 0xBC, 0x8D, 0xC0, 0x7D, 0xFC, 0x5D,
    0x13, 0x6D, 0x12, 0xB4, 0x35, 0xE0, 0x20, 0x83, 0x2D, 0xE1, 0xF3, 0xF1, 0xF6, 0xAC, 0xCC, 0xCA,
};

// The lock ensures that two first callers do not each make an object. The pointer becomes invalid
// with purgeFileUtils, so it should be fetched when needed rather than stored.
CCFileUtils* CCFileUtils::sharedFileUtils() {
    std::lock_guard<std::mutex> lock(ccfileutils_detail::g_sharedLock);
    if (!ccfileutils_detail::g_sharedFileUtils) ccfileutils_detail::g_sharedFileUtils = new CCFileUtils();
    return ccfileutils_detail::g_sharedFileUtils;
}

std::atomic<unsigned> CCFileUtils::s_uLookupGeneration(0);

// A caller that remembers results of a lookup can store this number with them, and look again once
// it differs. Only equality means anything, since the counter may wrap.
unsigned CCFileUtils::getLookupGeneration() {
    return s_uLookupGeneration.load();
}

// Called wherever folders, cache or packs change, so that answers remembered from earlier can be
// told to be out of date.
void CCFileUtils::lookupChanged() {
    s_uLookupGeneration.fetch_add(1);
}

// The pointer is detached under the lock, while closing happens outside it, so the wait for pack
// readers does not block sharedFileUtils. Nobody may still be using the old object when it is
// deleted. Without an object this only raises the counter.
void CCFileUtils::purgeFileUtils() {
    lookupChanged();
    CCFileUtils* f;
    {
        std::lock_guard<std::mutex> lock(ccfileutils_detail::g_sharedLock);
        f = ccfileutils_detail::g_sharedFileUtils;
        ccfileutils_detail::g_sharedFileUtils = nullptr;
    }
    // The packs are reached only through the utilities: close them with them.
    if (f) f->ClosePak2FileSys();
    delete f;
}

// Only the bundle root is settled here. The writable, temp and download folders are worked out on
// first use, so setWritablePath can come first.
CCFileUtils::CCFileUtils()
    : m_strBundleRoot(ccfileutils_detail::CurrentDirectory()),
      m_bWritableMade(false),
      m_bTempMade(false),
      m_pCacheFileUtils(nullptr) {}

CCFileUtils::~CCFileUtils() {}

// ---- folders ----

std::string CCFileUtils::absoluteFolder(const std::string& dir) {
    // Empty stays empty, which the setters treat as "use the default".
    if (dir.empty()) return std::string();
    std::string path = dir;
    // A relative folder is fixed to the current directory now, so a later change of directory does
    // not move it: "data/" in /home/u becomes "/home/u/data". Parts such as ".." are kept as
    // written.
    if (path[0] != '/') {
        std::string cwd = ccfileutils_detail::CurrentDirectory();
        if (cwd.empty() || cwd.back() != '/') cwd += '/';
        path = cwd + path;
    }
    ccfileutils_detail::DropTrailingSeparators(path);
    return path;
}

// Follows the XDG convention: an absolute XDG_DATA_HOME wins, a relative one is ignored, then
// .local/share in the home folder is used, and the current directory if there is no home.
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
    // The root already ends in a separator, so none is added to it.
    if (base != "/") base += '/';
    return base + "tessarine";
}

// An empty folder brings back the current directory. The path is made absolute before the lock is
// taken, which keeps system calls out of it.
void CCFileUtils::setBundleRoot(const std::string& dir) {
    std::string root = absoluteFolder(dir);
    std::lock_guard<std::mutex> lock(m_pathLock);
    m_strBundleRoot = root.empty() ? ccfileutils_detail::CurrentDirectory() : root;
    lookupChanged();
}

std::string CCFileUtils::getBundleRoot() {
    std::lock_guard<std::mutex> lock(m_pathLock);
    return m_strBundleRoot;
}

// Resets what was derived from the old folder. Download folders added earlier are dropped too, so
// addDownloadPath has to come after this. An empty folder brings the default back on next use.
void CCFileUtils::setWritablePath(const std::string& dir) {
    std::string path = absoluteFolder(dir);
    std::lock_guard<std::mutex> lock(m_pathLock);
    m_strWritablePath = path;
    m_bWritableMade = false;
    m_strTempPath.clear();
    m_bTempMade = false;
    // The download folders live under the writable folder.
    m_downloadPaths.clear();
    lookupChanged();
}

// The caller holds m_pathLock. The folder is made on first use, and when that fails the flag stays
// false so that the next call tries again. The path is returned either way, so callers find out
// about the failure when they write.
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
        // Not getWritablePath, which would take m_pathLock a second time and block for good.
        std::string writable = writablePathLocked();
        // With the root as writable folder the system's own /tmp is used.
        m_strTempPath = writable == "/" ? std::string("/tmp") : writable + "/tmp";
    }
    if (!m_bTempMade) m_bTempMade = ccfileutils_detail::MakeFolder(m_strTempPath);
    return m_strTempPath;
}

// The caller holds m_pathLock. Puts the default folder in place when the list is still empty.
void CCFileUtils::fillDownloadPathLocked() {
    if (!m_downloadPaths.empty()) return;
    // Only the name is needed: reading must not create the writable folder.
    if (m_strWritablePath.empty()) m_strWritablePath = defaultWritablePath();
    const std::string& w = m_strWritablePath;
    // Download folders end in a separator. For the root the name is left out, giving "/download/"
    // and not "//download/".
    m_downloadPaths.push_back((w == "/" ? std::string() : w) + "/download/");
}

// Returns a copy, so searchFileData can read files from the folders without holding the lock.
std::vector<std::string> CCFileUtils::getDownloadPath() {
    std::lock_guard<std::mutex> lock(m_pathLock);
    fillDownloadPathLocked();
    return m_downloadPaths;
}

// False means that nothing changed: the name was empty or the folder is already listed. "a" and
// "a/" count as the same because the separator is added before comparing.
bool CCFileUtils::addDownloadPath(const std::string& folder) {
    if (folder.empty()) return false;
    std::string path = folder;
    if (path.back() != '/') path += '/';
    std::lock_guard<std::mutex> lock(m_pathLock);
    // Filled before adding, so the default folder stays first and is searched before the added
    // ones. If it were skipped, the list would no longer be empty and the default would never get
    // in.
    fillDownloadPathLocked();
    if (std::find(m_downloadPaths.begin(), m_downloadPaths.end(), path) != m_downloadPaths.end())
        return false;
    m_downloadPaths.push_back(path);
    lookupChanged();
    return true;
}

// The cache is used but not owned: nothing here retains or deletes it, so it must outlive its use.
// Whether one is set also decides which lock and which slot pack reads use.
void CCFileUtils::setCacheFileUtils(CCCacheFileUtils* pCache) {
    m_pCacheFileUtils = pCache;
    lookupChanged();
}

CCCacheFileUtils* CCFileUtils::getCacheFileUtils() {
    return m_pCacheFileUtils;
}

void CCFileUtils::setPopupNotify(bool bNotify) {
    s_bPopupNotify = bNotify;
}

bool CCFileUtils::isPopupNotify() {
    return s_bPopupNotify;
}

// ---- names ----

bool CCFileUtils::isAbsolutePath(const std::string& strPath) {
    return !strPath.empty() && strPath[0] == '/';
}

// Looks at the name part by part and refuses it if any part is exactly "..". "a/../b" and "a/.."
// are refused, "a/..b" and "./a" pass. Null, empty and absolute names are refused as well. Only
// the text is examined, not the disk.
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

// Leaves out unchanged when the name is refused, so callers must test the result before using it.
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

// Recognises names that bring their own folder: /x as it is and ~/x under the home folder. False
// has two meanings, an ordinary name or "~/" without a home, which is why callers test for "~/"
// again afterwards.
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
        // Skips the "~" but keeps its slash: "~/a" with home /home/u gives "/home/u/a".
        out = (home == "/" ? std::string() : home) + (pszPath + 1);
        return true;
    }
    return false;
}

// Builds a name and does not check that the file exists. Ordinary names go to the bundle only;
// download folders are not considered. Empty means there is no such path.
std::string CCFileUtils::fullPathForFilename(const char* pszFileName) {
    if (!pszFileName) return std::string();
    std::string path;
    if (outsidePathOf(pszFileName, path)) return path;
    // Reached only when there is no home folder. Without this test the name would be looked up in
    // the bundle under a folder called "~".
    if (pszFileName[0] == '~' && pszFileName[1] == '/') return std::string();
    if (!joinConfined(getBundleRoot(), pszFileName, path)) return std::string();
    return path;
}

// The bundle path of the name, or empty unless a regular file is there now.
std::string CCFileUtils::getIOSPath(const char* pszName) {
    if (!pszName) return std::string();
    std::string path;
    if (!joinConfined(getBundleRoot(), pszName, path)) return std::string();
    return ccfileutils_detail::IsRegularFile(path) ? path : std::string();
}

// Covers absolute paths, the home folder and the bundle. A file found only in a pack, the cache or
// a download folder gives false, although getFileData may be able to read it.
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
    // The caller owns a reference to the result. Failures are reported here, after the whole
    // search, so a miss in one place is not announced.
    CCByteArray* data = searchFileData(pszFileName, pszMode, bAllowCache);
    if (!data) notifyReadFailure(pszFileName);
    return data;
}

// Searches as getFileData does, but files read from disk may come from g_keptFiles and be shared
// with other callers. Treat the bytes as read-only.
CCByteArray* CCFileUtils::getKeptFileData(const char* pszFileName) {
    if (!pszFileName) {
        CCLog("CCFileUtils::getKeptFileData (! pszFileName)!");
        return nullptr;
    }
    CCByteArray* data = searchFileData(pszFileName, "rb", true, true);
    if (!data) notifyReadFailure(pszFileName);
    return data;
}

CCByteArray* CCFileUtils::searchFileData(const char* pszFileName, const char* pszMode, bool bAllowCache,
                                         bool bKeep) {
    // Fetched once and passed on, so the pack read locks and unlocks the same cache object.
    CCCacheFileUtils* cache = getCacheFileUtils();
    // Packs come first, so an entry there hides a loose file of the same name. Names with "config"
    // at the start skip the packs. A null result just moves on to the next place.
    if (_IsFileNeedFirstReadFromApk(pszFileName)) {
        CCByteArray* packed = readPak2Locked(pszFileName, pszMode, bAllowCache, cache);
        if (packed) return packed;
    }
    if (cache && bAllowCache) {
        CCByteArray* cached = cache->getFileData(pszFileName, pszMode);
        if (cached) return cached;
    }
    std::string path;
    // A path with its own folder has one possible place, so a failure ends the search.
    if (outsidePathOf(pszFileName, path)) return readWholeFile(path, bKeep);
    if (pszFileName[0] == '~' && pszFileName[1] == '/') return nullptr;
    // Checked once here: the name is joined to every download folder and the bundle.
    if (!isConfinedName(pszFileName)) {
        CCLog("CCFileUtils: refused the name %s: it leaves its folder", pszFileName);
        return nullptr;
    }
    // The first folder that yields data wins, in the order the folders were added. An empty file
    // counts as data, since only null means failure.
    for (const std::string& folder : getDownloadPath()) {
        if (!joinConfined(folder, pszFileName, path)) continue;
        CCByteArray* data = readWholeFile(path, bKeep);
        if (data) return data;
    }
    return readFromBundle(pszFileName, bKeep);
}

// The file can disappear between the check and the read; readWholeFile then returns null like any
// other miss.
CCByteArray* CCFileUtils::readFromBundle(const char* pszFileName, bool bKeep) {
    std::string path = getIOSPath(pszFileName);
    if (path.empty()) return nullptr;
    return readWholeFile(path, bKeep);
}

// One read call, which may return fewer bytes than asked for. readWholeFile loops because of that.
long CCFileUtils::readChunk(int fd, void* buffer, size_t count) {
    return static_cast<long>(::read(fd, buffer, count));
}

int64_t CCFileUtils::wallClockSeconds() {
    struct timespec now;
    // With 0 as the time, present-day files look newer than the limit in readWholeFile, so they
    // are read but not kept.
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
    return static_cast<int64_t>(now.tv_sec);
}

// Returns a new reference or null. The descriptor is closed on each way out, including when kept
// bytes are returned.
CCByteArray* CCFileUtils::readWholeFile(const std::string& fullPath, bool bKeep) {
    // Non-blocking open: a FIFO in place of a file must not hang the reader.
    int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    // Asks the open descriptor, not the path, so size and identity belong to the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // Checked before allocating, and before the size is narrowed to 32 bits below.
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > kMaxFileSize) {
        CCLog("CCFileUtils: %s is too large (%lld bytes)", fullPath.c_str(),
              static_cast<long long>(st.st_size));
        ::close(fd);
        return nullptr;
    }
    if (bKeep) {
        // Comes after fstat because the kept entry is compared with the file's current state; an
        // unchanged file then costs an open and a stat but no read.
        if (CCByteArray* kept = ccfileutils_detail::g_keptFiles.find(fullPath, st)) {
            ::close(fd);
            return kept;
        }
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
            // A signal interrupted the call before any byte arrived, so it is repeated.
            if (errno == EINTR) continue;
            CCLog("CCFileUtils: reading %s failed (%s)", fullPath.c_str(), std::strerror(errno));
            data->release();
            ::close(fd);
            return nullptr;
        }
        // The file became shorter after fstat. What has been read is returned instead of failing.
        if (n == 0) break;
        if (n > static_cast<long>(size - got)) n = static_cast<long>(size - got);
        got += static_cast<uint32_t>(n);
    }
    ::close(fd);
    // The array was made for the expected size, so its length is cut to what really arrived.
    data->setLength(got);
    // A file changed within the last tick of the file clock may change again
    // without its times moving: keep only what has settled.
    if (bKeep && got == size) {
        const int64_t settled = wallClockSeconds() - kSettleSeconds;
        if (st.st_mtim.tv_sec < settled && st.st_ctim.tv_sec < settled)
            ccfileutils_detail::g_keptFiles.keep(fullPath, st, data);
    }
    return data;
}

void CCFileUtils::notifyReadFailure(const char* pszFileName) {
    if (!s_bPopupNotify) return;
    // The engine has no message box of its own: title and text go to the log.
    CCLog("Notification: Get data from file(%s) failed!", pszFileName);
}

// ---- resource packs ----

bool CCFileUtils::_IsFileNeedFirstReadFromApk(const char* pszFileName) {
    // Tells whether the packs should be tried before loose files. "ui/a.png" and "assets/ui/a.png"
    // give true; "config/a.xml" and "assets/config/a.xml" give false. Only the first "assets" in
    // the name is looked at.
    if (!pszFileName) return false;
    if (ccfileutils_detail::ConfigAtStart(pszFileName)) return false;
    const char* assets = std::strstr(pszFileName, "assets");
    if (!assets) return true;
    return !ccfileutils_detail::ConfigAtStart(ccfileutils_detail::BehindAssets(assets));
}

// Turns a file name into the name used inside a pack by dropping everything up to the first
// "assets" and its separator: "/x/assets/ui/a.png" becomes "ui/a.png".
std::string CCFileUtils::pak2KeyOf(const char* pszFileName) {
    if (!pszFileName) return std::string();
    const char* key = pszFileName;
    const char* assets = std::strstr(key, "assets");
    if (assets) key = ccfileutils_detail::BehindAssets(assets);
    // One leading slash is dropped also without "assets", so "/ui/a.png" gives "ui/a.png" too.
    if (key[0] == '/') ++key;
    return key;
}

// Decides whether an entry is scrambled over its full length. The comparison is case-sensitive, so
// "A.XML" is not.
bool CCFileUtils::IsPak2MixedWhole(const char* pszKey) {
    if (!pszKey) return false;
    static const char* const kWholeExts[] = {".xml", ".csv", ".tpxml"};
    for (const char* ext : kWholeExts) {
        // For "a.xml.csv" the search finds ".xml", the text from there is not just ".xml", and the
        // answer is false although the name ends in ".csv".
        const char* found = std::strstr(pszKey, ext);
        // The first extension found decides, also when text follows it.
        if (found) return std::strcmp(found, ext) == 0;
    }
    return false;
}

// XOR with the same table undoes itself, so this one function both scrambles and restores.
// Applying it twice gives back the original bytes. The data is changed in place.
void CCFileUtils::MixPak2Bytes(const char* pszKey, unsigned char* pData, uint32_t uCount) {
    if (!pData) return;
    // Of a 1000-byte "a.png" only the first 256 bytes change, of a 1000-byte "a.xml" all of them.
    // In the second case byte 256 uses table entry 0 again.
    const uint32_t n = IsPak2MixedWhole(pszKey) ? uCount : std::min<uint32_t>(uCount, 256u);
    for (uint32_t i = 0; i < n; ++i) pData[i] ^= c_MixedBytesUnPack[i & 0xFFu];
}

// Registers the pack in both slots without opening it; _InitPak2_FileSys does that. Using a number
// again closes its handle and replaces the file name. It takes no lock, so when other threads may
// be reading, the caller has to hold the pack locks as loadPak2FileList does.
void CCFileUtils::AddPak2_FileName_Zip(int32_t nPakNum, const char* pszZipFileName) {
    if (!pszZipFileName) return;
    lookupChanged();
    for (SPak2_ZipFileMap& zips : s_mapSPak2_FileName_Zip) {
        SPak2_ZipFileName& zip = zips[nPakNum];
        ccfileutils_detail::CloseZip(zip);
        zip.nPakNum = nPakNum;
        zip.strFileName = pszZipFileName;
    }
}

// Opens the registered packs and rebuilds the index from entry name to pack and position, once for
// each slot. Like AddPak2_FileName_Zip it leaves locking to the caller. It may be called again, as
// old handles are closed and old entries cleared first.
void CCFileUtils::_InitPak2_FileSys() {
    lookupChanged();
    // Slots are filled and emptied together, so looking at slot 0 is enough.
    if (s_mapSPak2_FileName_Zip[0].empty()) {
        CCLog("CSmFileUtils::_InitPak2_FileSys ZipFileName map empty!");
        return;
    }
    for (int slot = 0; slot < 2; ++slot) {
        SPak2_ResFileMap& entries = s_mapSPak2_FileName_Res[slot];
        entries.clear();
        for (auto& kv : s_mapSPak2_FileName_Zip[slot]) {
            SPak2_ZipFileName& zip = kv.second;
            ccfileutils_detail::CloseZip(zip);
            // Only regular files: a FIFO in place of a pack would hang the open.
            struct stat st;
            unzFile handle = nullptr;
            if (::stat(zip.strFileName.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                handle = unzOpen64(zip.strFileName.c_str());
            if (!handle) {
                CCLog(" CSmFileUtils::_InitPak2_FileSys m_pFile null!<%s>", zip.strFileName.c_str());
                return;
            }
            zip.pZipFile = handle;
            // st is filled in whenever there is a handle. readPak2Entry compares the packed size
            // an entry claims with this size.
            zip.uZipFileSize = static_cast<unsigned long long>(st.st_size);

            unz_global_info64 global;
            if (unzGetGlobalInfo64(handle, &global) == UNZ_OK && global.number_entry == 0) continue;
            // Every step moves forward through the central directory, so the
            // walk ends within the archive's size whatever its count claims.
            int ret = unzGoToFirstFile(handle);
            while (ret == UNZ_OK) {
                // One byte longer than the size given to the unzip library, which leaves room for
                // the terminator set below.
                char name[kPak2NameBufferSize + 1];
                unz_file_info info;
                ret = unzGetCurrentFileInfo(handle, &info, name, kPak2NameBufferSize, nullptr, 0, nullptr, 0);
                if (ret != UNZ_OK) break;
                // The reader leaves a name that fills the buffer unterminated.
                name[std::min<unsigned long>(info.size_filename, kPak2NameBufferSize)] = 0;
                unz_file_pos pos;
                ret = unzGetFilePos(handle, &pos);
                if (ret != UNZ_OK) break;
                // An entry name that occurs again, in this pack or one walked later, replaces the
                // earlier one.
                SPak2_ResFileName& res = entries[name];
                res.strFileName = name;
                // Storing the position lets readPak2Entry jump straight to the entry instead of
                // searching the archive by name.
                res.pos.pos_in_zip_directory = pos.pos_in_zip_directory;
                res.pos.num_of_file = pos.num_of_file;
                res.nPakNum = zip.nPakNum;
                ret = unzGoToNextFile(handle);
            }
            // Reaching the end of the list is the normal way out of the loop. After any other
            // result the entries found so far stay usable.
            if (ret != UNZ_END_OF_LIST_OF_FILE) CCLog(" CSmFileUtils::_InitPak2_FileSys UNZ_OK != nRet!");
        }
    }
}

// Closes the handles and forgets the packs, but leaves the entry index alone. ClosePak2FileSys
// empties both.
void CCFileUtils::ClearPak2_FileName_Zip() {
    lookupChanged();
    for (SPak2_ZipFileMap& zips : s_mapSPak2_FileName_Zip) {
        for (auto& kv : zips) ccfileutils_detail::CloseZip(kv.second);
        zips.clear();
    }
}

void CCFileUtils::ClosePak2FileSys() {
    // A worker (the detached table loader) may still be reading at exit.
    ccfileutils_detail::Pak2HandlesLock lock(getCacheFileUtils(), s_pak2NoCacheLock);
    ClearPak2_FileName_Zip();
    // Entries refer to packs by number, so they are dropped together with the packs.
    for (SPak2_ResFileMap& entries : s_mapSPak2_FileName_Res) entries.clear();
}

std::vector<std::string> CCFileUtils::getPak2EntryNames(int nSlot) {
    std::vector<std::string> names;
    if (nSlot < 0 || nSlot > 1) return names;
    names.reserve(s_mapSPak2_FileName_Res[nSlot].size());
    for (const auto& kv : s_mapSPak2_FileName_Res[nSlot]) names.push_back(kv.first);
    return names;
}

// Reads from the packs alone and takes no lock. Other threads should come through getFileData,
// which goes by way of readPak2Locked.
CCByteArray* CCFileUtils::getFileData_Pak2(const char* pszFileName, const char* pszMode, bool bAllowCache) {
    return readPak2(pszFileName, pszMode, bAllowCache, getCacheFileUtils());
}

// Chooses the lock that makes the slot used by readPak2 exclusive to this call: s_pak2NoCacheLock
// without a cache, none for the main thread, and the cache's pack lock for the workers, which
// share slot 1.
CCByteArray* CCFileUtils::readPak2Locked(const char* pszFileName, const char* pszMode, bool bAllowCache,
                                         CCCacheFileUtils* pCache) {
    if (!pCache) {
        // Without a cache every thread counts as not the main one yet uses
        // slot 0: one handle, so one reader at a time.
        std::lock_guard<std::mutex> lock(s_pak2NoCacheLock);
        return readPak2(pszFileName, pszMode, bAllowCache, nullptr);
    }
    if (pCache->IsMainThread()) return readPak2(pszFileName, pszMode, bAllowCache, pCache);
    pCache->Pak2_mutex_lock();
    CCByteArray* data = readPak2(pszFileName, pszMode, bAllowCache, pCache);
    pCache->Pak2_mutex_unlock();
    return data;
}

// The caller must have sole use of the slot's handle. A name that is not in any pack returns null
// without a log line, since most searches go on elsewhere; a broken pack is logged.
CCByteArray* CCFileUtils::readPak2(const char* pszFileName, const char* pszMode, bool bAllowCache,
                                   CCCacheFileUtils* pCache) {
    if (!pszFileName || !pszMode) {
        CCLog("CCFileUtils::getFileData_Pak2 (! pszFileName) || (! pszMode)!");
        return nullptr;
    }
    if (pCache && bAllowCache) {
        // A worker may have waited for the lock while another read the same file, so the cache is
        // asked before the archive.
        CCByteArray* cached = pCache->getFileData(pszFileName, pszMode);
        if (cached) return cached;
    }
    // Has to match the choice of lock in readPak2Locked.
    const int slot = (pCache && !pCache->IsMainThread()) ? 1 : 0;
    const std::string key = pak2KeyOf(pszFileName);
    const SPak2_ResFileMap& entries = s_mapSPak2_FileName_Res[slot];
    auto res = entries.find(key);
    if (res == entries.end()) return nullptr;
    SPak2_ZipFileMap& zips = s_mapSPak2_FileName_Zip[slot];
    auto zip = zips.find(res->second.nPakNum);
    if (zip == zips.end()) {
        CCLog("CCFileUtils::getFileData_Pak2 not find zip file!<%d>", static_cast<int>(res->second.nPakNum));
        return nullptr;
    }
    if (!zip->second.pZipFile) {
        CCLog("CCFileUtils::getFileData_Pak2 zip file null !");
        return nullptr;
    }
    CCByteArray* data = readPak2Entry(zip->second, res->second, key);
    // The array returned by the cache takes the place of the one passed in, so only that result is
    // used from here on.
    if (data && pCache && bAllowCache) data = pCache->cacheFileData(pszFileName, pszMode, data);
    return data;
}

// Moves the handle to the entry, checks the sizes, unpacks and unscrambles. It changes the
// handle's current position, which is why each reader needs the slot to itself.
CCByteArray* CCFileUtils::readPak2Entry(SPak2_ZipFileName& zip, const SPak2_ResFileName& res,
                                        const std::string& key) {
    unzFile handle = static_cast<unzFile>(zip.pZipFile);
    unz_file_pos pos;
    pos.pos_in_zip_directory = res.pos.pos_in_zip_directory;
    pos.num_of_file = res.pos.num_of_file;
    if (unzGoToFilePos(handle, &pos) != UNZ_OK) {
        CCLog("CCFileUtils::getFileData_Pak2 zip file UNZ_OK != nRet!");
        return nullptr;
    }
    char name[kPak2NameBufferSize + 1];
    unz_file_info info;
    if (unzGetCurrentFileInfo(handle, &info, name, kPak2NameBufferSize, nullptr, 0, nullptr, 0) != UNZ_OK) {
        CCLog("CCFileUtils::getFileData_Pak2 zip file unzGetCurrentFileInfo failed!");
        return nullptr;
    }
    // The sizes come from the archive: check them before they size a buffer.
    const unsigned long long packed = info.compressed_size;
    const unsigned long long size = info.uncompressed_size;
    // A stored entry cannot be larger than its packed bytes. A compressed one of 100 packed bytes
    // may claim up to 100 * 1032 + 1024 = 104224.
    const unsigned long long most =
        info.compression_method == 0
            ? packed
            : packed * ccfileutils_detail::kMaxInflateRatio + ccfileutils_detail::kInflateSlack;
    if (size > kMaxFileSize || packed > zip.uZipFileSize || size > most) {
        CCLog("CCFileUtils::getFileData_Pak2 entry %s claims %llu bytes from %llu: refused", key.c_str(),
              size, packed);
        return nullptr;
    }
    if (unzOpenCurrentFile(handle) != UNZ_OK) {
        CCLog("CCFileUtils::getFileData_Pak2 zip file unzOpenCurrentFile failed!");
        return nullptr;
    }
    const uint32_t length = static_cast<uint32_t>(size);
    CCByteArray* data = CCByteArray::create(length);
    if (!data) {
        CCLog("CCFileUtils::getFileData_Pak2 no memory for %s (%u bytes)", key.c_str(), length);
        // The entry was opened just above and is closed on this way out too, so the handle can be
        // used for the next read.
        unzCloseCurrentFile(handle);
        return nullptr;
    }
    // A zero-length entry is valid and gives an empty array without a read call.
    const int got = length ? unzReadCurrentFile(handle, data->getData(), length) : 0;
    // The checksum is reported by the close, so the entry is closed before the result is judged.
    const int closed = unzCloseCurrentFile(handle);
    // A damaged entry is a failed read, not data.
    if (got < 0 || closed == UNZ_CRCERROR) {
        CCLog("CCFileUtils::getFileData_Pak2 entry %s is damaged (%d, %d)", key.c_str(), got, closed);
        data->release();
        return nullptr;
    }
    const uint32_t count = std::min(length, static_cast<uint32_t>(got));
    data->setLength(count);
    // Scrambling was applied before compression, so it is undone after unpacking, and with the key
    // rather than the caller's file name, because the key's extension decides how many bytes are
    // affected.
    MixPak2Bytes(key.c_str(), data->getData(), count);
    return data;
}

// Gives the full path of a pack if it lies inside the writable folder. Relative names are joined
// to that folder; absolute ones have to start with it.
bool CCFileUtils::pak2PathInside(const std::string& writable, const char* pszPath, std::string& out) {
    if (!pszPath || !pszPath[0]) return false;
    kdx_singlebyte::XString norm = _kdxFileFixupPathExA(pszPath, false);
    if (norm.IsEmpty()) return false;
    if (norm[0L] != '/') return joinConfined(writable, norm.c_str(), out);
    kdx_singlebyte::XString root = _kdxFileFixupPathExA(writable.c_str(), false);
    std::string prefix = root.c_str();
    // The separator ends the prefix, so with the folder "/data/w" the path "/data/w2/a.zip" is not
    // taken for one inside it.
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    if (std::strncmp(norm.c_str(), prefix.c_str(), prefix.size()) != 0) return false;
    // The rest must be a proper name too, so the folder itself, which leaves nothing after the
    // prefix, is refused.
    if (!isConfinedName(norm.c_str() + prefix.size())) return false;
    out = norm.c_str();
    return true;
}

// Reads the list from the writable folder, collects the packs it names, then registers and opens
// them. False means that the list could not be read or has no pak2res element. True means that the
// list was processed, not that each pack opened.
bool CCFileUtils::loadPak2FileList() {
    const std::string writable = getWritablePath();
    kdx_singlebyte::XString listPath =
        _kdxFileFixupPathExA(_kdxFileGetFullPathA(writable.c_str(), kPak2FileListName).c_str(), false);
    CCByteArray* bytes = readWholeFile(listPath.c_str());
    if (!bytes) return false;
    kdx_singlebyte::XmlParse doc;
    doc.Parse(reinterpret_cast<const char*>(bytes->getData()), bytes->getLength());
    // The parsed document is used from here on, so the file's bytes are let go.
    bytes->release();
    if (!doc.FindFirstNode("pak2res")) return false;
    const int32_t first = ccfileutils_detail::ParseDecimal(doc.FindAttribValueEx("pak2res/min").c_str());
    const int32_t last = ccfileutils_detail::ParseDecimal(doc.FindAttribValueEx("pak2res/max").c_str());
    if (CCCacheFileUtils* cache = getCacheFileUtils()) cache->SetMainThread();

    // The numbers first..last that the list names, walked through its
    // elements: the range itself comes from the file and may be huge.
    std::map<int32_t, std::string> packs;
    for (const auto& child : doc.m_Nodes) {
        int32_t n;
        if (!child || !ccfileutils_detail::PackNumberOf(child->m_NameText.name, n)) continue;
        // With min 1 and max 3, elements named "1" and "3" are taken and "4" is passed over.
        if (n < first || n > last || packs.count(n)) continue;
        // Only the first element of a number counts, as a path lookup finds it.
        kdx_singlebyte::XString file = child->FindAttribValue("filename");
        // An empty file name is recorded as well, so a later element with the same number cannot
        // step in. The loop below skips it.
        packs[n] = file.c_str();
    }
    // Reopened after an update while workers (the table and translation
    // loaders) may be reading the packs.
    ccfileutils_detail::Pak2HandlesLock lock(getCacheFileUtils(), s_pak2NoCacheLock);
    // Parsing is done before the locks are taken, so readers are held up only while packs are
    // registered and opened.
    for (const auto& kv : packs) {
        if (kv.second.empty()) continue;
        std::string path;
        if (!pak2PathInside(writable, kv.second.c_str(), path)) {
            CCLog("CCFileUtils: refused the pack %s: it is not inside %s", kv.second.c_str(),
                  writable.c_str());
            continue;
        }
        AddPak2_FileName_Zip(kv.first, path.c_str());
    }
    // Runs under the same lock as the registrations, so no reader that takes one of the pack locks
    // sees a pack registered but not yet indexed.
    _InitPak2_FileSys();
    return true;
}

}  // namespace cocos2d
