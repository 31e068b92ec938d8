#include "devserver/DevFiles.h"

#include <cerrno>
#include <cstdio>

namespace devserver {

BoundedRead ReadBoundedFile(const std::string& path, size_t maxBytes, std::string* out) {
    out->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    // Only a file that is not there is missing: one that is there but
    // cannot be opened (a loop of links, no right to it) is not absent.
    if (!f) return errno == ENOENT ? kReadMissing : kReadFailed;
    BoundedRead result = kReadOk;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) {
        // Counted as read: the file may have grown since anyone looked at it.
        if (out->size() + n > maxBytes) {
            result = kReadTooLarge;
            break;
        }
        out->append(chunk, n);
    }
    if (result == kReadOk && std::ferror(f)) result = kReadFailed;
    std::fclose(f);
    if (result != kReadOk) out->clear();
    return result;
}

}  // namespace devserver
