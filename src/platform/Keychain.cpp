/*
 * Stores small named values, one file per item in the engine's writable directory. ItemPath turns
 * a checked name into a path, and Read, Write and Remove fail when it comes back empty. Write
 * replaces an item by renaming a finished temporary file, so a reader opens either the old value
 * or the new one.
 */
#include "platform/Keychain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cocos2d/CCFileUtils.h"

namespace Tessarine {

bool Keychain::IsItemName(const char* item) {
    if (!item || !*item) return false;
    for (const char* p = item; *p; ++p) {
        const char c = *p;
        // With no dots or slashes allowed, a name cannot lead out of the writable directory.
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

std::string Keychain::ItemPath(const char* item) {
    if (!IsItemName(item)) return std::string();
    return cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath() + "/" + item;
}

bool Keychain::Read(const char* item, size_t maxBytes, std::string& value) {
    const std::string path = ItemPath(item);
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // One byte more than allowed tells a longer item apart.
    std::string text(maxBytes + 1, '\0');
    size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &text[total], text.size() - total);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += static_cast<size_t>(n);
        // With maxBytes 32 the buffer is 33 bytes: a longer item fills it, ends the loop and is
        // refused below.
        if (total == text.size()) break;
    }
    ::close(fd);
    if (total > maxBytes) return false;
    text.resize(total);
    // The caller's string is touched only here, so a false return leaves it unchanged.
    value.swap(text);
    return true;
}

bool Keychain::Write(const char* item, const std::string& value) {
    const std::string path = ItemPath(item);
    if (path.empty()) return false;
    // Placed beside the item because rename cannot cross file systems; the process id keeps two
    // processes off the same temporary file.
    const std::string temp = path + ".tmp." + std::to_string(static_cast<long>(::getpid()));
    // Created private: the value is never readable by others, not even briefly.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < value.size()) {
        const ssize_t n = ::write(fd, value.data() + written, value.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // A temporary file left by an earlier run may carry other bits.
    const bool privateMode = ::fchmod(fd, 0600) == 0;
    // Checked because close may be the first to report a failed write.
    const bool closed = ::close(fd) == 0;
    const bool ok = privateMode && closed && written == value.size();
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool Keychain::Remove(const char* item) {
    const std::string path = ItemPath(item);
    if (path.empty()) return false;
    // An item that was not there counts as removed.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace Tessarine
