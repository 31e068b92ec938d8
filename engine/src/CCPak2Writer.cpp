/*
 * Builds zip packs, either entry by entry through an open writer or from a whole folder in one
 * call. Each entry goes through the same steps: its name and size are checked, its bytes are
 * copied, scrambled on request with the name as key, and then written under a fixed date. The open
 * zip handle and the last error text are the state shared between calls. Entries can be added only
 * between a successful open and the close that writes the zip's directory. The folder path
 * collects and sorts its files first, then drives a local writer and deletes the pack if any step
 * fails.
 */
#include "cocos2d/CCPak2Writer.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "cocos2d/CCFileUtils.h"

namespace cocos2d {

namespace ccpak2writer_detail {

// Fixed entry times keep packs made from the same files byte-identical.
zip_fileinfo FixedEntryInfo() {
    // Zeroing also leaves the DOS date field at 0, which makes minizip build the entry date from
    // tmz_date. Months count from 0, so this is 1 January 1980, the earliest date a zip entry can
    // hold.
    zip_fileinfo zi;
    std::memset(&zi, 0, sizeof(zi));
    zi.tmz_date.tm_year = 1980;
    zi.tmz_date.tm_mon = 0;
    zi.tmz_date.tm_mday = 1;
    return zi;
}

// Replaces the contents of out with the whole file. Every false return also sets error.
bool ReadFileBytes(const std::filesystem::path& path, std::vector<unsigned char>& out, std::string& error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot stat " + path.string() + ": " + ec.message();
        return false;
    }
    // Checked before the resize, so an oversized file costs no memory.
    if (size > CCFileUtils::kMaxFileSize) {
        error = path.string() + " is too large for a pack entry";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path.string();
        return false;
    }
    out.resize(static_cast<size_t>(size));
    // An empty file skips the read, since there is nothing to fetch and out.data() may be null.
    if (size && !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size))) {
        error = "cannot read " + path.string();
        return false;
    }
    return true;
}

}  // namespace ccpak2writer_detail

CCPak2Writer::CCPak2Writer() : m_pZip(nullptr) {}

// The result of this close is dropped; call close() first to learn whether the pack was finished.
CCPak2Writer::~CCPak2Writer() {
    close();
}

// Always returns false, so a caller can record the reason and leave in one statement.
bool CCPak2Writer::fail(const std::string& why) {
    m_strError = why;
    return false;
}

// A pack still open is finished first. If that fails, the new one is not created and the error is
// about the old pack.
bool CCPak2Writer::open(const std::string& zipPath) {
    if (m_pZip && !close()) return false;
    m_pZip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    if (!m_pZip) return fail("cannot create " + zipPath);
    m_strError.clear();
    return true;
}

// Needs an open pack. The checks run before minizip is touched, so a refused entry leaves the pack
// as it was and more can be added.
bool CCPak2Writer::addEntry(const std::string& name, const void* data, size_t length, bool bScramble,
                            bool bDeflate) {
    if (!m_pZip) return fail("no pack is open");
    // Entry names become keys and, once unpacked, file names: keep them inside a folder.
    if (name.find('\0') != std::string::npos || !CCFileUtils::isConfinedName(name.c_str()))
        return fail("refused the entry name \"" + name + "\": it leaves its folder");
    if (name.size() > CCFileUtils::kPak2NameBufferSize)
        return fail("the entry name \"" + name + "\" is longer than a pack reader takes");
    if (length > CCFileUtils::kMaxFileSize) return fail("the entry " + name + " is too large");
    // A null pointer is accepted only with length 0, which makes an empty entry.
    if (length && !data) return fail("no bytes for the entry " + name);

    // Scrambling works in place, so it gets a copy and the caller's bytes stay unchanged.
    std::vector<unsigned char> bytes(static_cast<const unsigned char*>(data),
                                     static_cast<const unsigned char*>(data) + length);
    if (bScramble) CCFileUtils::MixPak2Bytes(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));

    const zip_fileinfo zi = ccpak2writer_detail::FixedEntryInfo();
    zipFile zip = static_cast<zipFile>(m_pZip);
    // Method 0 stores the bytes as they are; otherwise they are deflated at the highest level.
    if (zipOpenNewFileInZip64(zip, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                              bDeflate ? Z_DEFLATED : 0, bDeflate ? Z_BEST_COMPRESSION : 0, 0) != ZIP_OK)
        return fail("cannot add the entry " + name);
    bool ok = bytes.empty() ||
              zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    // The entry is closed even after a failed write, because minizip keeps it open until then.
    // Either failure makes the result false.
    if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
    return ok ? true : fail("cannot write the entry " + name);
}

bool CCPak2Writer::close() {
    if (!m_pZip) return true;
    const int ret = zipClose(static_cast<zipFile>(m_pZip), nullptr);
    // Cleared whatever zipClose returned, since the handle is gone by then; a second close() finds
    // null and returns true.
    m_pZip = nullptr;
    return ret == ZIP_OK ? true : fail("cannot finish the pack");
}

bool CCPak2Writer::packFolder(const std::string& folder, const std::string& zipPath, std::string& error,
                              size_t* entries) {
    namespace fs = std::filesystem;
    // Set before the first check, so the count is 0 on an early failure.
    if (entries) *entries = 0;
    std::error_code ec;
    const fs::path root = fs::absolute(folder, ec);
    if (ec || !fs::is_directory(root, ec)) {
        error = "not a folder: " + folder;
        return false;
    }
    // The pack may be written inside the folder: never pack it into itself.
    const fs::path target = fs::weakly_canonical(fs::absolute(zipPath, ec), ec);

    std::vector<std::pair<std::string, fs::path>> files;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec) {
        error = "cannot list " + folder + ": " + ec.message();
        return false;
    }
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::file_status st = it->symlink_status(ec);
        // symlink_status does not follow links, so links are left out along with folders and
        // special files.
        if (ec || !fs::is_regular_file(st)) continue;
        // A separate error code: the target often does not exist yet, and that must not look like
        // a listing failure.
        std::error_code same;
        if (fs::equivalent(it->path(), target, same)) continue;
        // Names are relative with forward slashes on every platform: /a/img/x.png under root /a
        // becomes img/x.png.
        files.emplace_back(it->path().lexically_relative(root).generic_string(), it->path());
    }
    if (ec) {
        error = "cannot list " + folder + ": " + ec.message();
        return false;
    }
    // Directory order is unspecified; sorting by name gives the same entry order on each run.
    std::sort(files.begin(), files.end());

    const fs::path parent = fs::absolute(zipPath, ec).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    CCPak2Writer writer;
    if (!writer.open(zipPath)) {
        error = writer.lastError();
        return false;
    }
    std::vector<unsigned char> bytes;
    bool ok = true;
    for (const auto& file : files) {
        if (!ccpak2writer_detail::ReadFileBytes(file.second, bytes, error)) {
            ok = false;
            break;
        }
        if (!writer.addEntry(file.first, bytes.data(), bytes.size())) {
            error = writer.lastError();
            ok = false;
            break;
        }
        if (entries) ++*entries;
    }
    // close() runs in every case, but its error is reported only when nothing failed earlier, so
    // the first cause is kept. The file must be closed before it is removed.
    if (!writer.close() && ok) {
        error = writer.lastError();
        ok = false;
    }
    // No half-written pack is left behind.
    if (!ok) fs::remove(zipPath, ec);
    return ok;
}

}  // namespace cocos2d
