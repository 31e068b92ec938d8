#pragma once
// Single files fetched from the game server over the game connection: the
// client asks for a file by name with the checksum of the copy it has (2),
// the server streams it back in chunks of packet 2 into the download folder,
// where the file utilities find it before the bundle. Main thread only.

#include <cstdint>
#include <map>
#include <string>

#include "base/Delegate.h"
#include "base/XString.h"

namespace Tessarine {

// A request from DownFile until the server finishes it.
struct DownFileEntry {
    KDX::Delegate<void(bool, const kdx_singlebyte::XString&)> callback;
    kdx_singlebyte::XString name;  // as requested, relative to the download folder
    // Where the chunks go until the file is complete, and how many bytes it
    // holds; empty until the first chunk.
    std::string tempPath;
    unsigned long long written = 0;
    bool failed = false;  // a chunk was refused or could not be written
};

class DownFileManager {
public:
    typedef KDX::Delegate<void(bool, const kdx_singlebyte::XString&)> Callback;

    DownFileManager() = default;
    DownFileManager(const DownFileManager&) = delete;
    DownFileManager& operator=(const DownFileManager&) = delete;

    // Asks for name (packet 2: id, CRC of the local copy or 0, name). A name
    // that would leave the download folder is refused: the callback gets
    // (false, name) at once and nothing is sent.
    void DownFile(const char* name, const Callback& callback);
    // Fetches the list file, then every file it names, last line first; the
    // callback gets (true, listName) when line 0 is done, (false, listName)
    // when the list cannot be read.
    void DownListFile(const char* listName, const Callback& callback);
    void _ParseListFileAndDownAll(const char* listName, const Callback& callback);

    // One chunk of request id; the chunk must start where the bytes written
    // so far end (0 starts the file afresh).
    void WriteFile(unsigned int id, unsigned int offset, const void* bytes, unsigned long length);
    // The end of request id: a complete file replaces the target; then the
    // name leaves the file and texture caches and the callback runs.
    void DownFileFinished(unsigned int id, bool ok);

    // The folder files land in ("<writable>/download/").
    static std::string DownloadFolder();
    // The target of name inside the download folder; empty for a name that
    // is empty, absolute, or climbs out with "..".
    static std::string TargetPath(const char* name);

    unsigned int nextRequestId() const { return m_nextId; }
    const std::map<unsigned int, DownFileEntry>& entries() const { return m_entries; }

private:
    unsigned int m_nextId = 1;
    std::map<unsigned int, DownFileEntry> m_entries;
};

}  // namespace Tessarine
