#pragma once
// The one place every whole-file read goes through, and the folders of the
// platform: the application bundle (read-only resources), the writable folder
// with its download and temporary folders, and the resource packs (zip
// archives listed in the writable folder, entries stored XOR-scrambled).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cocos2d/CCByteArray.h"

namespace cocos2d {

class CCCacheFileUtils;

// Where an entry sits in its archive: the zip reader's file position (offset
// in the central directory and entry number).
struct SPak2_FilePos {
    unsigned long pos_in_zip_directory;
    unsigned long num_of_file;
};

// One resource pack.
struct SPak2_ZipFileName {
    int32_t nPakNum;
    std::string strFileName;
    // The open archive (the zip reader's handle); null until opened.
    void* pZipFile;
    // Archive size when opened: no entry may claim more compressed bytes.
    unsigned long long uZipFileSize;
};

// One archive entry.
struct SPak2_ResFileName {
    std::string strFileName;
    SPak2_FilePos pos;
    int32_t nPakNum;
};

typedef std::map<int32_t, SPak2_ZipFileName> SPak2_ZipFileMap;
typedef std::map<std::string, SPak2_ResFileName> SPak2_ResFileMap;

class CCFileUtils {
public:
    // Largest file getFileData reads: 2^31 - 9 bytes.
    static const uint32_t kMaxFileSize = 0x7FFFFFF7u;

    // Name of the pack list in the writable folder.
    static const char* const kPak2FileListName;
    // Longest entry name the packs map (the zip reader's name buffer).
    static const unsigned kPak2NameBufferSize = 520;

    static CCFileUtils* sharedFileUtils();
    // Also closes the resource packs.
    static void purgeFileUtils();

    // Moves on whenever a name may come to read another file than before:
    // the bundle, writable or download folders, the packs or the attached
    // cache changed, or the utilities were purged. What is kept of files'
    // contents is dropped when it moves.
    static unsigned getLookupGeneration();

    virtual ~CCFileUtils();

    // The whole file as a new byte array (the caller releases it), with a zero
    // byte behind the data; null when the file cannot be read. The mode must
    // be a reading fopen mode. Looked for, in order: the packs (unless the
    // path is a configuration file), the attached cache (bAllowCache), then
    // for relative names the download folders and the bundle (a name may not
    // leave them), else the path as it is ("/...", "~/...").
    CCByteArray* getFileData(const char* pszFileName, const char* pszMode, bool bAllowCache);
    // getFileData(name, "rb", true) for a large file read again over the life
    // of the process (a font, after every purge). Bytes read from a folder
    // are kept, also across purges, and handed out again without reading
    // while the file stays the same: device, inode, size, modification and
    // change times, and both times settled (kSettleSeconds) before the read,
    // as a file rewritten within one tick of the file clock keeps them. The
    // caller must not change the bytes. Main thread only: the kept arrays'
    // reference counts are not atomic.
    CCByteArray* getKeptFileData(const char* pszFileName);
    // How long a file must have gone unchanged before its bytes are kept.
    static const int kSettleSeconds = 2;
    // Files kept at once; a further one lets all of them go.
    static const size_t kMaxKeptFiles = 8;

    // ---- resource packs ----

    // The pack lookup alone (no pack lock taken here). With bAllowCache the
    // attached cache may answer and keeps what the pack gave.
    CCByteArray* getFileData_Pak2(const char* pszFileName, const char* pszMode, bool bAllowCache);
    // False for configuration files (config/ at the start, or right after
    // assets/), which are never taken from the packs; true otherwise.
    static bool _IsFileNeedFirstReadFromApk(const char* pszFileName);
    // The entry name a path is looked up under: the text after "assets/"
    // when present, without one leading "/".
    static std::string pak2KeyOf(const char* pszFileName);
    // Registers a pack in both slots (an open archive of the same number is closed).
    void AddPak2_FileName_Zip(int32_t nPakNum, const char* pszZipFileName);
    // Opens every registered pack once per slot and rebuilds the entry maps.
    void _InitPak2_FileSys();
    // Closes every archive and forgets the packs; the entry maps stay.
    void ClearPak2_FileName_Zip();
    void ClosePak2FileSys();
    // Reads the pack list of the writable folder, records the calling thread
    // as the cache's main thread, registers the listed packs and opens them.
    // False when there is no list or it has no "pak2res" element. Packs
    // outside the writable folder are skipped.
    bool loadPak2FileList();
    // Entry names of a slot (0 main thread, 1 the others), in key order.
    std::vector<std::string> getPak2EntryNames(int nSlot);

    // The pack scrambling. It is a storage format, not protection: XOR with a
    // fixed table hides nothing from anyone who has the program. Entries whose
    // key ends in ".xml", ".csv" or ".tpxml" are scrambled whole, all others
    // over their first 256 bytes. The same call scrambles and unscrambles.
    static void MixPak2Bytes(const char* pszKey, unsigned char* pData, uint32_t uCount);
    static bool IsPak2MixedWhole(const char* pszKey);
    static const unsigned char c_MixedBytesUnPack[256];

    // ---- the file cache ----

    // Attaches (or with null detaches) the file cache; not owned.
    void setCacheFileUtils(CCCacheFileUtils* pCache);
    CCCacheFileUtils* getCacheFileUtils();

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
    // Folders searched before the bundle, each ending in "/": first
    // <writable>/download/, then those added. Not created here.
    std::vector<std::string> getDownloadPath();
    // Appends a folder (a "/" is added) unless listed already; false then.
    bool addDownloadPath(const std::string& folder);

    // A relative name that stays inside the folder it is joined to: not empty,
    // not absolute, no ".." segment.
    static bool isConfinedName(const char* pszName);

    // When set, a failed read is reported to the user (logged: the engine has
    // no message box of its own).
    void setPopupNotify(bool bNotify);
    bool isPopupNotify();

protected:
    CCFileUtils();

    // The places a file is looked for, in order; the first that yields data wins.
    // bKeep: files read from folders go through the kept files.
    CCByteArray* searchFileData(const char* pszFileName, const char* pszMode, bool bAllowCache,
                                bool bKeep = false);
    // The bundle step.
    CCByteArray* readFromBundle(const char* pszFileName, bool bKeep = false);
    // One whole regular file, bounded by kMaxFileSize; short reads lower the
    // length. bKeep: the kept copy while the file is unchanged, and a whole
    // read of a settled file is kept.
    CCByteArray* readWholeFile(const std::string& fullPath, bool bKeep = false);
    // One read(2) into buffer.
    virtual long readChunk(int fd, void* buffer, size_t count);
    // The wall clock (seconds since the epoch) the settling of kept files is
    // measured against.
    virtual int64_t wallClockSeconds();
    void notifyReadFailure(const char* pszFileName);
    // The pack lookup with the locking its thread needs.
    CCByteArray* readPak2Locked(const char* pszFileName, const char* pszMode, bool bAllowCache,
                                CCCacheFileUtils* pCache);
    CCByteArray* readPak2(const char* pszFileName, const char* pszMode, bool bAllowCache,
                          CCCacheFileUtils* pCache);
    CCByteArray* readPak2Entry(SPak2_ZipFileName& zip, const SPak2_ResFileName& res, const std::string& key);
    // The pack path of the list confined to the writable folder.
    static bool pak2PathInside(const std::string& writable, const char* pszPath, std::string& out);
    // folder + "/" + name, when the name is confined (else logs and false).
    static bool joinConfined(const std::string& folder, const char* pszName, std::string& out);
    // For "/..." the path, for "~/..." the home folder's path; false otherwise.
    static bool outsidePathOf(const char* pszPath, std::string& out);

    static std::string defaultWritablePath();
    static std::string absoluteFolder(const std::string& dir);
    std::string writablePathLocked();
    void fillDownloadPathLocked();

    std::mutex m_pathLock;
    std::string m_strBundleRoot;
    std::string m_strWritablePath;
    std::string m_strTempPath;
    bool m_bWritableMade;
    bool m_bTempMade;
    std::vector<std::string> m_downloadPaths;
    std::atomic<CCCacheFileUtils*> m_pCacheFileUtils;

    static std::atomic<bool> s_bPopupNotify;
    static std::atomic<unsigned> s_uLookupGeneration;
    static void lookupChanged();

    // Per slot (0 the main thread, 1 every other thread): pack number -> pack,
    // and entry name -> entry. Each slot opens its own archives, so two
    // threads never share a handle. Changed only on the main thread while no
    // other thread reads the packs.
    static SPak2_ZipFileMap s_mapSPak2_FileName_Zip[2];
    static SPak2_ResFileMap s_mapSPak2_FileName_Res[2];
    // Serialises pack reads while no cache is attached (all threads use slot 0 then).
    static std::mutex s_pak2NoCacheLock;
};

}  // namespace cocos2d
