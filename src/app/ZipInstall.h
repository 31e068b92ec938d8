#pragma once
// The installers' walk over a zip archive (patches, resource packs, the
// application package): every entry is copied in blocks of 4096 bytes to a
// folder, under its lower-cased name (unless a subclass keeps the case).
// Before anything is written, every name
// the walk would write is checked to stay inside the folder; one that would
// leave it (absolute, a drive, a ".." segment, a NUL) rejects the whole
// archive as broken. So does an archive with more entries, or more bytes to
// unpack, than any patch or pack of the game holds (a zip bomb).
//
// Subclasses give the per-installer rules through the virtual steps below.

#include <set>
#include <string>

namespace Tessarine {

class ZipInstallWalk {
public:
    // Failure codes, handed to onError once before the walk ends.
    enum {
        kErrOpenArchive = -2001,  // the archive cannot be opened
        kErrOpenLocal = -2002,    // a target file cannot be opened for writing
        kErrWriteLocal = -2003,   // a short write
        kErrReadArchive = -2004,  // an entry cannot be opened, named or read, or fails its checksum;
                                  // the directory is broken; a name leaves the folder;
                                  // too many entries or bytes to unpack
    };
    static const unsigned kBlockSize = 4096;
    // A patch or pack is at most some hundreds of MB in some tens of
    // thousands of entries; anything beyond these is refused as broken.
    static constexpr unsigned long kMaxEntries = 100000;
    static constexpr unsigned long long kMaxUnpackedBytes = 1ULL << 30;

    ZipInstallWalk();
    virtual ~ZipInstallWalk();

    // Walks archive into folder. 0: every entry done (onFinished was called);
    // negative: the archive is broken (or a name would leave the folder; then
    // nothing at all is written; the same when the archive holds more than
    // the bounds allow); positive: a local file could not be opened
    // or written, or onEntry asked to stop. Files written before a failure stay.
    int Run(const char* archive, const char* folder);

    // Whether name, joined to a folder, stays inside it: not empty, not
    // absolute ("/", "\\", "X:"), no empty, "." or ".." segment between "/" or
    // "\\" separators (an empty trailing one marks a folder), no NUL.
    static bool IsConfinedEntryName(const std::string& name);
    // The sound-file rule: a path whose extension is ".ogg", ".mp3" or ".wav"
    // (any case) with its last character replaced by "_".
    static std::string SoundStoredPath(const std::string& path);
    // ASCII capitals lowered.
    static std::string LowerAscii(const std::string& text);

protected:
    // Before entry index (from 0) of count is opened. True stops the walk
    // (result 1, no error).
    virtual bool onEntry(long index, long count);
    // From the entry's name (lower-cased unless m_bLowerNames is off), the path below the folder it is
    // written to (a name ending in "/" is a folder). False skips the entry
    // (nothing is written, the walk goes on). The default keeps the name.
    virtual bool mapName(const std::string& lowerName, std::string& relative);
    // A failure code of the list above.
    virtual void onError(int code);
    // After a file has been written completely; target is its full path.
    virtual void onFileWritten(const std::string& lowerName, const std::string& target);
    // After the last entry, only when nothing failed.
    virtual void onFinished(long count);
    // Whether an existing file at the target is deleted before writing (true).
    bool m_bDeleteBeforeWrite;
    // A 1 us sleep after every entry, leaving the processor to others (false).
    bool m_bYieldBetweenEntries;
    // Entry names are lower-cased before mapName (true).
    bool m_bLowerNames;
    // The bounds of one archive: its entries, and the uncompressed sizes of
    // the files it would write, summed (kMaxEntries, kMaxUnpackedBytes).
    unsigned long m_nMaxEntries;
    unsigned long long m_nMaxUnpackedBytes;
    // Blocks of up to 4096 bytes written so far in this walk.
    long blocksWritten() const { return m_nBlocksWritten; }
    // True while mapName is asked during the check before the walk (it is
    // asked again for every entry of the walk): a subclass logs only then.
    bool scanning() const { return m_bScanning; }
    // The code handed to onError by the last Run (0: none).
    int lastError() const { return m_nLastError; }

private:
    bool makeFolderOnce(const std::string& folder);
    // Every name the walk would write stays inside folder and the files it
    // would write stay within the unpacked bound; false also when the central
    // directory does not hold count readable, named entries.
    bool scanNames(void* zip, long count, const std::string& folder);
    // The entry's name as the walk uses it (lower-cased when asked) and its
    // uncompressed size as the directory gives it.
    bool currentName(void* zip, std::string& name, unsigned long long* size = nullptr);
    // Adds a file's size to the bytes unpacked so far; false past the bound.
    bool addUnpacked(unsigned long long& total, unsigned long long size) const;
    int fail(int code, int result);

    std::set<std::string> m_madeFolders;
    long m_nBlocksWritten;
    bool m_bScanning;
    int m_nLastError;
};

}  // namespace Tessarine
