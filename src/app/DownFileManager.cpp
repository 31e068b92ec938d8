#include "app/DownFileManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "base/CRC32.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "net/NetPacket.h"

namespace downfilemanager_detail {

using kdx_singlebyte::XString;

// The request to the server.
const unsigned short kDownFilePacketId = 2;
// No pushed file comes near this; a stream that goes beyond it is a fault,
// not a file to fill the disk with.
const unsigned long long kMaxPushedFileSize = 64ull * 1024 * 1024;
// Lines a list file may name; more is not a list the game uses.
const size_t kMaxListNames = 4096;

inline bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// A relative name that stays where it is joined: no leading separator, no
// drive ("C:..."), no home folder ("~/", which the file utilities read from
// the home folder), no ".." segment (either separator climbs in the path
// helpers), and a last segment that names a file.
bool IsConfinedFileName(const char* name) {
    if (!name || !name[0] || IsSeparator(name[0])) return false;
    if (name[1] == ':' || (name[0] == '~' && IsSeparator(name[1]))) return false;
    const char* segment = name;
    for (const char* p = name;; ++p) {
        if (*p && !IsSeparator(*p)) continue;
        const size_t n = static_cast<size_t>(p - segment);
        if (n == 2 && segment[0] == '.' && segment[1] == '.') return false;
        if (!*p) return !(n == 0 || (n == 1 && segment[0] == '.'));
        segment = p + 1;
    }
}

XString NameOf(const char* name) {
    return XString(name ? name : "");
}

void CallBack(const Tessarine::DownFileManager::Callback& callback, bool ok, const XString& name) {
    if (!callback.IsEmpty()) callback(ok, name);
}

// CRC of the copy the client would use now (packs, download folder, bundle;
// never the file cache); 0 when there is none.
unsigned int LocalChecksum(const char* name) {
    cocos2d::CCByteArray* data = Tessarine::getFileData(name, "rb", false);
    if (!data) return 0;
    const unsigned int crc = CRC32_Generate(0, data->getData(), data->getLength());
    data->release();
    return crc;
}

// Appends the chunk to path; with fresh the file starts empty. The file
// must hold exactly `expected` bytes before an append, so a temporary file
// that changed behind our back is never continued.
bool WriteChunk(const std::string& path, bool fresh, unsigned long long expected, const void* bytes,
                unsigned long length) {
    struct stat st;
    // A leftover from an earlier run may be read-only.
    if (::stat(path.c_str(), &st) == 0) ::chmod(path.c_str(), (st.st_mode & 07777) | 0600);
    FILE* file = std::fopen(path.c_str(), fresh ? "wb" : "ab");
    if (!file) return false;
    bool ok = true;
    if (!fresh) ok = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) == static_cast<long>(expected);
    if (ok && length > 0) ok = std::fwrite(bytes, 1, length, file) == length;
    if (std::fclose(file) != 0) ok = false;
    return ok;
}

}  // namespace downfilemanager_detail

namespace Tessarine {

std::string DownFileManager::DownloadFolder() {
    const std::vector<std::string> folders = cocos2d::CCFileUtils::sharedFileUtils()->getDownloadPath();
    if (folders.empty()) return std::string();
    std::string folder = _kdxFileFixupPathExA(folders[0].c_str(), false).c_str();
    if (folder.empty()) return std::string();
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string DownFileManager::TargetPath(const char* name) {
    if (!downfilemanager_detail::IsConfinedFileName(name)) return std::string();
    const std::string folder = DownloadFolder();
    if (folder.size() < 2) return std::string();
    const std::string root = folder.substr(0, folder.size() - 1);
    const std::string target = _kdxFileGetFullPathA(root.c_str(), name).c_str();
    // The name's own checks already keep it inside; this guards the join.
    if (target.size() <= folder.size() || target.compare(0, folder.size(), folder) != 0) return std::string();
    return target;
}

void DownFileManager::DownFile(const char* name, const Callback& callback) {
    using namespace downfilemanager_detail;
    const XString fileName = NameOf(name);
    if (TargetPath(name).empty()) {
        cocos2d::CCLog("DownFileManager: refused the file name \"%s\"", fileName.c_str());
        CallBack(callback, false, fileName);
        return;
    }
    const unsigned int crc = LocalChecksum(name);
    const unsigned int id = m_nextId++;
    // Id 0 means "no request" to the chunk handling.
    if (m_nextId == 0) m_nextId = 1;
    DownFileEntry& entry = m_entries[id];
    entry.callback = callback;
    entry.name = fileName;

    if (AppDelegate* app = sharedAppDelegate()) {
        NetPacket_IntIntString request(kDownFilePacketId);
        request.n1 = static_cast<int>(id);
        request.n2 = static_cast<int>(crc);
        request.str1 = fileName;
        app->netSend(request);
    }
}

void DownFileManager::DownListFile(const char* listName, const Callback& callback) {
    const kdx_singlebyte::XString list = downfilemanager_detail::NameOf(listName);
    const Callback done = callback;
    // Whatever became of the request, the copy we have now is the list.
    DownFile(listName, [this, list, done](bool, const kdx_singlebyte::XString&) {
        _ParseListFileAndDownAll(list.c_str(), done);
    });
}

void DownFileManager::_ParseListFileAndDownAll(const char* listName, const Callback& callback) {
    using namespace downfilemanager_detail;
    const XString list = NameOf(listName);
    // An outside name must not make us read a file elsewhere as a list.
    if (TargetPath(listName).empty()) {
        CallBack(callback, false, list);
        return;
    }
    cocos2d::CCByteArray* data = getFileData(listName, "rb", false);
    if (!data) {
        CallBack(callback, false, list);
        return;
    }
    XString text;
    _kdxParseString(text, data->getData(), data->getLength());
    data->release();
    std::vector<XString> names;
    _kdxSplitStringA(text.c_str(), "\r\n", names, 1);
    if (names.size() > kMaxListNames) {
        cocos2d::CCLog("DownFileManager: the list %s names %lu files, more than %lu", list.c_str(),
                       static_cast<unsigned long>(names.size()), static_cast<unsigned long>(kMaxListNames));
        CallBack(callback, false, list);
        return;
    }
    // Line 0 goes last, so its completion ends the whole list.
    for (size_t i = names.size(); i-- > 0;) {
        Callback step;
        if (i == 0) {
            const Callback done = callback;
            step = Callback([list, done](bool, const XString&) { CallBack(done, true, list); });
        }
        DownFile(names[i].c_str(), step);
    }
}

void DownFileManager::WriteFile(unsigned int id, unsigned int offset, const void* bytes,
                                unsigned long length) {
    using namespace downfilemanager_detail;
    if (id == 0) return;
    auto found = m_entries.find(id);
    if (found == m_entries.end()) return;
    DownFileEntry& entry = found->second;
    if (entry.failed) return;

    const char* refusal = nullptr;
    if (offset != 0 && offset != entry.written)
        refusal = "does not continue the file";
    else if (length > 0 && !bytes)
        refusal = "has no bytes";
    else if (length > kMaxPushedFileSize || (offset == 0 ? 0 : entry.written) + length > kMaxPushedFileSize)
        refusal = "makes the file too big";

    const std::string target = TargetPath(entry.name.c_str());
    if (!refusal && target.empty()) refusal = "has no target";
    if (!refusal) {
        const std::string temp = target + "." + std::to_string(id) + ".part";
        if (offset == 0) {
            _kdxFileMakeSurePathExists(_kdxFileGetRootA(target.c_str()).c_str());
            entry.written = 0;
        }
        if (WriteChunk(temp, offset == 0, entry.written, bytes, length)) {
            entry.tempPath = temp;
            entry.written += length;
            return;
        }
        refusal = "could not be written";
        entry.tempPath = temp;
    }
    cocos2d::CCLog("DownFileManager: a chunk of %s at %u (%lu bytes) %s", entry.name.c_str(), offset, length,
                   refusal);
    entry.failed = true;
    if (!entry.tempPath.empty()) ::unlink(entry.tempPath.c_str());
    entry.tempPath.clear();
}

void DownFileManager::DownFileFinished(unsigned int id, bool ok) {
    if (id == 0) return;
    auto found = m_entries.find(id);
    if (found == m_entries.end()) return;
    const DownFileEntry entry = found->second;
    m_entries.erase(found);

    bool done = ok && !entry.failed;
    // No chunk at all: the server found our copy up to date; it stays as it is.
    if (!entry.tempPath.empty()) {
        if (done) {
            const std::string target = TargetPath(entry.name.c_str());
            done = !target.empty() && std::rename(entry.tempPath.c_str(), target.c_str()) == 0;
            if (!done) cocos2d::CCLog("DownFileManager: %s could not be put in place", entry.name.c_str());
        }
        if (!done) ::unlink(entry.tempPath.c_str());
    }

    if (AppDelegate* app = sharedAppDelegate()) app->uncacheFile(entry.name.c_str());
    downfilemanager_detail::CallBack(entry.callback, done, entry.name);
}

}  // namespace Tessarine
