#pragma once
// Archives and files for tests of the installers: zips built entry by entry
// (names exactly as given, so hostile names can be made too), whole-file
// reads and writes, and a temporary folder that removes itself.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct ZipEntry {
    std::string name;
    std::string data;
    // Stored without compression (deflated otherwise).
    bool stored = false;
};

// Writes the entries in order into a new archive at path; false on failure.
bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);
// The archive's bytes with the uncompressed sizes that the central directory
// and the local headers claim set to sizes, entry by entry in order (a zip
// bomb's claims without its bytes); "" when the archive holds fewer entries.
std::string WithClaimedSizes(const std::string& zip, const std::vector<uint32_t>& sizes);

// The whole file; "" when it cannot be read.
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
// Creates the parent folders; false on failure.
bool WriteFileBytes(const std::string& path, const std::string& data);
// Every regular file below folder, as paths relative to it, sorted.
std::vector<std::string> ListFilesBelow(const std::string& folder);
// Everything below folder, folders included, relative and sorted: what a
// refused install must not leave behind, not even an empty folder.
std::vector<std::string> ListEverythingBelow(const std::string& folder);

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it.
class TempDir {
public:
    explicit TempDir(const char* tag);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

private:
    std::string m_path;
};

void RemoveTree(const std::string& path);

}  // namespace testsupport
