/*
 * Builds zip archives with minizip, patches the sizes they claim, and reads, writes, lists and
 * deletes files on disk. WithClaimedSizes works on bytes in memory, so an archive made by WriteZip
 * has to be read back with ReadFileBytes first. TempDir makes a uniquely named folder and hands it
 * to RemoveTree when it goes.
 */
#include "support/ZipBuilder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info;
        std::memset(&info, 0, sizeof(info));
        const int method = entry.stored ? 0 : Z_DEFLATED;
        if (zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                Z_DEFAULT_COMPRESSION) != ZIP_OK) {
            ok = false;
            break;
        }
        if (!entry.data.empty() &&
            zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) != ZIP_OK)
            ok = false;
        if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
        // Leaves the loop rather than the function, so that zipClose below still releases the
        // handle.
        if (!ok) break;
    }
    if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
    return ok;
}

// Little-endian, as zip stores numbers: 0x01020304 becomes 04 03 02 01. Refuses to write past the
// end of bytes.
static bool PutU32(std::string& bytes, size_t at, uint32_t value) {
    if (at + 4 > bytes.size()) return false;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return true;
}

// Goes from the last byte down, so the bytes 34 12 give 0x1234. The caller must make sure that at
// + width lies within bytes.
static uint32_t GetU(const std::string& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Finds the end record, follows its offset to the central directory and walks one header per size,
// patching that header and the local one it points to. Entries beyond the sizes given keep their
// claims; the compressed data stays as it is.
std::string WithClaimedSizes(const std::string& zip, const std::vector<uint32_t>& sizes) {
    const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > zip.size()) return std::string();
    std::string bytes = zip;
    size_t at = GetU(bytes, end + 16, 4);
    for (uint32_t size : sizes) {
        // With more sizes than entries the walk reaches the end record, where no 46-byte header
        // fits, and the result is empty.
        if (at + 46 > end || bytes.compare(at, 4, std::string("PK\x01\x02", 4)) != 0) return std::string();
        const size_t local = GetU(bytes, at + 42, 4);
        if (!PutU32(bytes, at + 24, size) || !PutU32(bytes, local + 22, size)) return std::string();
        // The header is 46 fixed bytes plus name, extra field and comment: a 5-letter name with
        // neither of the others moves on by 51.
        at += 46 + GetU(bytes, at + 28, 2) + GetU(bytes, at + 30, 2) + GetU(bytes, at + 32, 2);
    }
    return bytes;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "/a/b/c.txt" makes "/a" and then "/a/b"; the search starts at 1 so that the root is not tried,
// and a folder that exists counts as made.
static bool MakeParents(const std::string& path) {
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string folder = path.substr(0, pos);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool WriteFileBytes(const std::string& path, const std::string& data) {
    if (!MakeParents(path)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

static void ListInto(const std::string& folder, const std::string& prefix, std::vector<std::string>& out) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        const std::string full = folder + "/" + name;
        struct stat st;
        // lstat does not follow links, so a symbolic link is neither listed nor entered, and a
        // link to a parent folder cannot cause endless recursion.
        if (::lstat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            ListInto(full, prefix + name + "/", out);
        else if (S_ISREG(st.st_mode))
            out.push_back(prefix + name);
    }
    ::closedir(dir);
}

std::vector<std::string> ListFilesBelow(const std::string& folder) {
    std::vector<std::string> out;
    ListInto(folder, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> ListEverythingBelow(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        out.push_back(std::filesystem::relative(it->path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

// A link is unlinked itself and not followed, so files outside the tree stay. Folders are emptied
// first because rmdir takes only empty ones.
void RemoveTree(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* dir = ::opendir(path.c_str())) {
            while (dirent* item = ::readdir(dir)) {
                const std::string name = item->d_name;
                if (name == "." || name == "..") continue;
                RemoveTree(path + "/" + name);
            }
            ::closedir(dir);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

TempDir::TempDir(const char* tag) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/" + (tag ? tag : "test") + "_XXXXXX";
    // mkdtemp replaces the X's in place and so needs a writable, null-terminated buffer. On
    // failure m_path stays empty, and the destructor then deletes nothing.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (const char* made = ::mkdtemp(buffer.data())) m_path = made;
}

TempDir::~TempDir() {
    if (!m_path.empty()) RemoveTree(m_path);
}

}  // namespace testsupport
