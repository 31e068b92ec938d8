// Installs the input as a patch archive into a fresh download folder of a
// fresh writable folder: whatever the archive names, nothing may appear in
// the writable folder outside the download folder except the pack list, and
// every pack the list names must lie inside the download folder.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/UpdateInstall.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

namespace patch_unzip_fuzz {

void QuietLog(const char*) {}

std::string ScratchBase() {
    // Memory-backed when there is such a folder: every input is installed anew.
    const char* dir = std::getenv("TMPDIR");
    // Only an absolute TMPDIR is taken; an unset, empty or relative one falls through to the fixed
    // folders.
    if (dir && dir[0] == '/') return dir;
    return ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

bool WriteAll(const std::string& path, const uint8_t* data, size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    // One write may take fewer bytes than asked, so the loop goes on from what is done. An error
    // or a zero return ends it, and the final size comparison then reports failure.
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == size;
}

// compare cuts its range to the text's length, so a text shorter than the prefix simply differs
// and does not throw.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Aborting makes the fuzzer keep the input that broke the rule; the path on stderr tells which
// file it was.
void Check(bool ok, const char* what, const std::string& path) {
    if (ok) return;
    std::fprintf(stderr, "patch_unzip: %s: %s\n", what, path.c_str());
    std::abort();
}

bool NoOp(long, long) {
    return false;
}
void NoError(int) {}

}  // namespace patch_unzip_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cocos2d::CCSetLogHandler(patch_unzip_fuzz::QuietLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace patch_unzip_fuzz;
    namespace fs = std::filesystem;
    std::string pattern = ScratchBase() + "/fuzz_patch_unzip.XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the string's own buffer, and pattern
    // holds the real folder name afterwards.
    if (!::mkdtemp(&pattern[0])) return 0;
    const std::string root = pattern;
    const std::string writable = root + "/data";
    const std::string download = writable + "/download";
    const std::string archive = root + "/in.zip";
    const std::string list = writable + "/" + cocos2d::CCFileUtils::kPak2FileListName;
    std::error_code ec;
    // Only the writable folder is made here; the download folder is left for the install to
    // create.
    fs::create_directories(writable, ec);
    cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(writable);

    if (WriteAll(archive, data, size)) {
        Tessarine::PatchInstall install{Tessarine::PatchInstall::ProgressDelegate(NoOp),
                                        Tessarine::PatchInstall::ErrorDelegate(NoError)};
        install.Run(archive.c_str(), download.c_str());

        // The walk starts at root, above the writable folder, so an entry "../../x" that landed at
        // root/x would still be seen. A failing step sets ec and ends the loop.
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const std::string path = it->path().string();
            // The slash after the download path matters: without it a sibling such as
            // "data/download2" would pass as inside.
            const bool allowed = path == archive || path == writable || path == download ||
                                 StartsWith(path, download + "/") || path == list;
            Check(allowed, "written outside the download folder", path);
        }
        // Tells a completed walk from one cut short by an error, which would have left files
        // unchecked.
        Check(!ec, "cannot list", root);

        // A missing list is accepted, as an input need not install any pack.
        std::FILE* in = std::fopen(list.c_str(), "rb");
        if (in) {
            std::string text;
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof(buffer), in)) > 0) text.append(buffer, n);
            std::fclose(in);
            kdx_singlebyte::XmlParse doc;
            Check(doc.Parse(text.data(), text.size()) != nullptr, "the pack list does not parse", list);
            for (const auto& child : doc.m_Nodes) {
                const kdx_singlebyte::XString file = child->FindAttribValue("filename");
                if (file.IsEmpty()) continue;
                Check(StartsWith(file.c_str(), download + "/"), "a pack outside the download folder", file.c_str());
            }
        }
    }
    // A failed check aborts before this point, so its folder stays on disk.
    fs::remove_all(root, ec);
    return 0;
}
