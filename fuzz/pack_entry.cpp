// Opens the input as resource pack 1 and reads every entry it maps through
// the pack code, under its own key and under an "assets/" path: whatever the
// central directory claims, reading must stay inside what was allocated.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

namespace pack_entry_fuzz {

void QuietLog(const char*) {}

// One file per process: parallel fuzzing jobs do not share it.
const std::string& PackPath() {
    static const std::string path = [] {
        // Memory-backed when there is such a folder: the file is rewritten for every input.
        const char* dir = std::getenv("TMPDIR");
        std::string p =
            (dir && dir[0] == '/') ? dir : (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        return p + "/fuzz_pack_entry." + std::to_string(static_cast<long>(getpid())) + ".zip";
    }();
    return path;
}

bool WriteAll(const std::string& path, const uint8_t* data, size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == size;
}

void ReadAndDrop(cocos2d::CCFileUtils* fu, const std::string& path) {
    cocos2d::CCByteArray* a = fu->getFileData_Pak2(path.c_str(), "rb", false);
    if (!a) return;
    // The terminating zero behind the data must be inside the buffer.
    if (a->getLength() >= a->getCapacity() || a->getData()[a->getLength()] != 0) std::abort();
    a->release();
}

}  // namespace pack_entry_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cocos2d::CCSetLogHandler(pack_entry_fuzz::QuietLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = pack_entry_fuzz::PackPath();
    if (!pack_entry_fuzz::WriteAll(path, data, size)) return 0;
    cocos2d::CCFileUtils* fu = cocos2d::CCFileUtils::sharedFileUtils();
    fu->AddPak2_FileName_Zip(1, path.c_str());
    fu->_InitPak2_FileSys();
    const std::vector<std::string> names = fu->getPak2EntryNames(0);
    for (const std::string& name : names) {
        pack_entry_fuzz::ReadAndDrop(fu, name);
        pack_entry_fuzz::ReadAndDrop(fu, "assets/" + name);
        (void)cocos2d::CCFileUtils::_IsFileNeedFirstReadFromApk(name.c_str());
    }
    fu->ClosePak2FileSys();
    // Nothing is left behind however the run ends.
    ::unlink(path.c_str());
    return 0;
}
