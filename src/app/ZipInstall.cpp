/*
 * Unpacks a zip archive below a folder in two passes. scanNames first walks all entries without
 * writing, checking the names that mapName accepts and adding up their sizes; only then does Run
 * walk them again and write, repeating the same checks. Derived classes steer the walk through the
 * virtual hooks. Run resets the folder set, the block count and the last error when it starts, and
 * returns 0 when finished, 1 when stopped or on a local file failure, and -1 when the archive
 * cannot be used.
 */
#include "app/ZipInstall.h"

#include <minizip/unzip.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "base/KdxHelper.h"
#include "cocos2d/CCCommon.h"

namespace Tessarine {

namespace zipinstall_detail {

// A zip name field is 16 bits long, so this holds every name the format can
// carry; its size never depends on what the archive claims.
const unsigned long kNameBufferSize = 0x10000;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsFolderName(const std::string& name) {
    return !name.empty() && name.back() == '/';
}

// The folder joined with a confined relative name, normalised. The result
// must still lie strictly below the folder: the normaliser reads multi-byte
// characters its own way, so the joined text is checked again.
bool JoinBelow(const std::string& folder, const std::string& relative, std::string& target) {
    if (!ZipInstallWalk::IsConfinedEntryName(relative)) return false;
    // The folder goes through the same normaliser as the joined path, so the prefix comparison
    // below compares like with like.
    kdx_singlebyte::XString base = _kdxFileFixupPathExA(folder.c_str(), false);
    std::string prefix(base.c_str(), static_cast<size_t>(base.GetLength()));
    if (prefix.empty()) return false;
    // Without the closing separator a path in "/data/app2" would pass as lying below "/data/app".
    if (prefix.back() != '/') prefix += '/';
    const std::string raw = prefix + relative;
    kdx_singlebyte::XString joined =
        _kdxFileFixupPathExA(raw.c_str(), false, static_cast<long>(raw.size()));
    std::string path(joined.c_str(), static_cast<size_t>(joined.GetLength()));
    // The size test also rejects a result that is the folder itself.
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
    if (!ZipInstallWalk::IsConfinedEntryName(path.substr(prefix.size()))) return false;
    // target changes only on success.
    target.swap(path);
    return true;
}

// Closes what the walk opened, however it ends.
struct ArchiveCloser {
    // Created once the archive is open, so every return in Run releases it. The entry has to be
    // closed before the archive, and whoever closes an entry by hand clears entryOpen first, or it
    // would be closed twice.
    unzFile zip;
    bool entryOpen = false;
    ~ArchiveCloser() {
        if (entryOpen) unzCloseCurrentFile(zip);
        unzClose(zip);
    }
};

void YieldBriefly() {
    std::this_thread::sleep_for(std::chrono::microseconds(1));
}

}  // namespace zipinstall_detail

// The flags and bounds are defaults; a derived constructor changes them before Run.
ZipInstallWalk::ZipInstallWalk()
    : m_bDeleteBeforeWrite(true),
      m_bYieldBetweenEntries(false),
      m_bLowerNames(true),
      m_nMaxEntries(kMaxEntries),
      m_nMaxUnpackedBytes(kMaxUnpackedBytes),
      m_nBlocksWritten(0),
      m_bScanning(false),
      m_nLastError(0) {}

ZipInstallWalk::~ZipInstallWalk() {}

// The default hooks never stop the walk, unpack each entry under its own name and report nothing.
bool ZipInstallWalk::onEntry(long, long) {
    return false;
}

bool ZipInstallWalk::mapName(const std::string& lowerName, std::string& relative) {
    relative = lowerName;
    return true;
}

void ZipInstallWalk::onError(int) {}

void ZipInstallWalk::onFileWritten(const std::string&, const std::string&) {}

void ZipInstallWalk::onFinished(long) {}

// Splits the name at both kinds of slash and looks at each segment. "a/b/" passes as a folder
// entry, "a//b" fails on its empty middle segment, and "a/../b" and "a\..\b" fail on "..".
bool ZipInstallWalk::IsConfinedEntryName(const std::string& name) {
    using zipinstall_detail::IsSeparator;
    // A NUL would cut the path short once it is passed on as a C string, so the file opened would
    // not be the one checked.
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    if (IsSeparator(name[0])) return false;
    // A drive prefix such as "c:" would make the name independent of the folder.
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::string segment = name.substr(start, end - start);
        if (end == name.size()) {
            // An empty last segment is a trailing separator: a folder entry.
            return segment != "." && segment != "..";
        }
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
}

// Replaces the last character of a sound file's path: "click.ogg" is stored as "click.og_",
// "a.mp3" as "a.mp_". The extension is compared in lower case, so "OGG" counts too.
std::string ZipInstallWalk::SoundStoredPath(const std::string& path) {
    if (path.empty()) return path;
    const std::string ext = LowerAscii(_kdxFileGetExtA(path.c_str()).c_str());
    if (ext != "ogg" && ext != "mp3" && ext != "wav") return path;
    std::string stored = path;
    stored.back() = '_';
    return stored;
}

// Changes only A to Z, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through unchanged.
std::string ZipInstallWalk::LowerAscii(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool ZipInstallWalk::makeFolderOnce(const std::string& folder) {
    // The folder is entered in the set before it is created, so each is tried once per Run, even
    // when creating it fails. For a file, the missing folder then shows when fopen fails.
    if (folder.empty() || !m_madeFolders.insert(folder).second) return true;
    if (_kdxFileMakeSurePathExists(folder.c_str())) return true;
    cocos2d::CCLog("ZipInstallWalk: cannot create the folder %s", folder.c_str());
    return false;
}

int ZipInstallWalk::fail(int code, int result) {
    // Set before the hook runs, so onError can already read it through lastError.
    m_nLastError = code;
    onError(code);
    return result;
}

bool ZipInstallWalk::currentName(void* zip, std::string& name, unsigned long long* size) {
    // Kept per thread, so the 64 KiB are not allocated again for each entry.
    static thread_local std::vector<char> s_zipInstallNameBuffer(zipinstall_detail::kNameBufferSize);
    std::vector<char>& buffer = s_zipInstallNameBuffer;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(static_cast<unzFile>(zip), &info, buffer.data(), buffer.size(), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
        return false;
    // The stored length, not strlen: a NUL inside a name must stay visible.
    const size_t length = std::min<size_t>(static_cast<size_t>(info.size_filename), buffer.size());
    name.assign(buffer.data(), length);
    // Done before any hook sees the name, so mapName and onFileWritten get the same spelling.
    if (m_bLowerNames) name = LowerAscii(name);
    if (size) *size = static_cast<unsigned long long>(info.uncompressed_size);
    return true;
}

bool ZipInstallWalk::addUnpacked(unsigned long long& total, unsigned long long size) const {
    // Compared before adding: a size near 2^64 must not wrap the sum.
    if (total > m_nMaxUnpackedBytes || size > m_nMaxUnpackedBytes - total) return false;
    total += size;
    return true;
}

// Entries that mapName turns down are neither checked nor counted, and folder entries add no size.
// The first failure ends the scan.
bool ZipInstallWalk::scanNames(void* zip, long count, const std::string& folder) {
    unzFile handle = static_cast<unzFile>(zip);
    // Lets mapName tell this pass from the unpacking one. Every way out of the loop reaches the
    // line that clears it.
    m_bScanning = true;
    bool ok = true;
    unsigned long long unpacked = 0;
    for (long i = 0; i < count && ok; ++i) {
        if ((i == 0 ? unzGoToFirstFile(handle) : unzGoToNextFile(handle)) != UNZ_OK) {
            cocos2d::CCLog("ZipInstallWalk: entry %ld of %ld cannot be read", i, count);
            ok = false;
            break;
        }
        std::string name, relative, target;
        unsigned long long size = 0;
        if (!currentName(zip, name, &size) || name.empty()) {
            cocos2d::CCLog("ZipInstallWalk: entry %ld has no name", i);
            ok = false;
        } else if (mapName(name, relative)) {
            if (!zipinstall_detail::JoinBelow(folder, relative, target)) {
                cocos2d::CCLog("ZipInstallWalk: the entry \"%s\" would leave %s", relative.c_str(),
                               folder.c_str());
                ok = false;
            } else if (!zipinstall_detail::IsFolderName(relative) && !addUnpacked(unpacked, size)) {
                cocos2d::CCLog("ZipInstallWalk: more than %llu bytes to unpack", m_nMaxUnpackedBytes);
                ok = false;
            }
        }
    }
    m_bScanning = false;
    return ok;
}

int ZipInstallWalk::Run(const char* archive, const char* folder) {
    using namespace zipinstall_detail;
    m_madeFolders.clear();
    m_nBlocksWritten = 0;
    m_nLastError = 0;

    unzFile zip = (archive && archive[0]) ? unzOpen64(archive) : nullptr;
    if (!zip) return fail(kErrOpenArchive, -1);
    ArchiveCloser closer{zip};
    // Checked after the closer exists, so the opened archive is still closed on this return.
    if (!folder || !folder[0]) return fail(kErrOpenLocal, 1);
    const std::string root(folder);

    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return fail(kErrOpenArchive, -1);
    // Compared in the archive's 64-bit type, before the count is narrowed to long.
    if (global.number_entry > static_cast<ZPOS64_T>(m_nMaxEntries) ||
        global.number_entry > static_cast<ZPOS64_T>(LONG_MAX)) {
        cocos2d::CCLog("ZipInstallWalk: %llu entries, more than %lu",
                       static_cast<unsigned long long>(global.number_entry), m_nMaxEntries);
        return fail(kErrReadArchive, -1);
    }
    const long count = static_cast<long>(global.number_entry);

    // Nothing is written unless every name the walk would write stays inside
    // the folder and the whole fits the bounds: a rejected archive leaves no trace.
    if (!scanNames(zip, count, root)) return fail(kErrReadArchive, -1);

    std::vector<unsigned char> block(kBlockSize);
    // Starts from zero again: the scan kept its own total, and this one counts what is really
    // being unpacked.
    unsigned long long unpacked = 0;
    for (long i = 0; i < count; ++i) {
        // A stop returns 1 like a local failure, but leaves the last error at 0 and does not call
        // onError. Files already written stay.
        if (onEntry(i, count)) return 1;
        // The scan left the archive's position at its last entry, so the first step goes back to
        // the beginning.
        if ((i == 0 ? unzGoToFirstFile(zip) : unzGoToNextFile(zip)) != UNZ_OK) return fail(kErrReadArchive, -1);
        if (unzOpenCurrentFile(zip) != UNZ_OK) return fail(kErrReadArchive, -1);
        closer.entryOpen = true;
        std::string name, relative, target;
        unsigned long long size = 0;
        if (!currentName(zip, name, &size) || name.empty()) return fail(kErrReadArchive, -1);

        if (mapName(name, relative)) {
            // Checked again: the archive may have changed since the scan. The
            // reader stops at the size the directory gives, so the sum bounds
            // what is written.
            if (!JoinBelow(root, relative, target)) return fail(kErrReadArchive, -1);
            if (!IsFolderName(relative) && !addUnpacked(unpacked, size)) return fail(kErrReadArchive, -1);
            if (IsFolderName(relative)) {
                makeFolderOnce(target);
            } else {
                // An archive need not hold entries for its folders, so the parent is made from the
                // file's own path.
                makeFolderOnce(_kdxFileGetRootA(target.c_str()).c_str());
                // Renamed before the file is opened, so onFileWritten receives the name that is on
                // the disk.
                target = SoundStoredPath(target);
                // Unlinking gives the new file its own storage: a reader that still has the old
                // one open keeps the old contents, and a symbolic link is replaced rather than
                // written through.
                if (m_bDeleteBeforeWrite) ::unlink(target.c_str());
                FILE* file = std::fopen(target.c_str(), "wb");
                if (!file) {
                    cocos2d::CCLog("ZipInstallWalk: cannot open %s for writing", target.c_str());
                    return fail(kErrOpenLocal, 1);
                }
                int result = 0;
                int code = 0;
                for (;;) {
                    // Returns the number of bytes read, 0 at the end of the entry and a negative
                    // code on an error.
                    int got = unzReadCurrentFile(zip, block.data(), static_cast<unsigned>(block.size()));
                    if (got == 0) break;
                    if (got < 0) {
                        code = kErrReadArchive;
                        result = -1;
                        break;
                    }
                    if (std::fwrite(block.data(), 1, static_cast<size_t>(got), file) != static_cast<size_t>(got)) {
                        code = kErrWriteLocal;
                        result = 1;
                        break;
                    }
                    // Counts successful reads, so a last, partly filled block counts as one too.
                    ++m_nBlocksWritten;
                }
                // Buffered bytes that cannot be flushed are a short write too.
                if (std::fclose(file) != 0 && code == 0) {
                    code = kErrWriteLocal;
                    result = 1;
                }
                // The entry is still marked open here, so the closer closes it.
                if (code) return fail(code, result);
                // The whole entry was read: a checksum mismatch shows here, and
                // a damaged file must not pass for an installed one.
                closer.entryOpen = false;
                // The flag is already cleared, so the return below does not make the closer close
                // the entry a second time.
                if (unzCloseCurrentFile(zip) != UNZ_OK) {
                    cocos2d::CCLog("ZipInstallWalk: %s is damaged in the archive", name.c_str());
                    return fail(kErrReadArchive, -1);
                }
                onFileWritten(name, target);
            }
        }
        // Reached with the entry open only for folders and skipped names. None of their data was
        // read, so the result of closing has no checksum to tell about.
        if (closer.entryOpen) {
            closer.entryOpen = false;
            unzCloseCurrentFile(zip);
        }
        if (m_bYieldBetweenEntries) YieldBriefly();
    }
    // Runs only when the walk got through all entries, never after a stop or a failure.
    onFinished(count);
    return 0;
}

}  // namespace Tessarine
