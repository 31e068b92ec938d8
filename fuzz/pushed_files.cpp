// Server-pushed files from arbitrary requests and server answers: the input
// is a script of requests (any name), list files (any text), chunks (any id,
// offset and bytes, straight to the manager or as packet 2 through the
// application's receive entry) and ends. Whatever it does, nothing may be
// written outside the download folder, a name that climbs out of it must be
// refused at once, and once every request has ended the download folder
// holds only files that were asked for (no temporary file is left behind).
//
// The writable folder sits deep inside a temporary tree and the working
// directory is inside it too while an input runs, so a path that escapes
// upwards or turns relative lands where the walk after every run sees it.
// Between inputs the fuzzer's own folder is back, for its corpus; a crash
// file is written where the crash happens unless -artifact_prefix names a
// folder from the root (the set-up prints where that is).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/AppDelegate.h"
#include "app/DownFileManager.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "net/NetPacket.h"
#include "net/NetStream.h"

namespace pushed_files_fuzz {

namespace fs = std::filesystem;
using kdx_singlebyte::XString;

const size_t kMaxInput = 4096;
const char kListName[] = "fuzz.lst";

std::string g_top;                // removed at exit
std::string g_cwd;                // the working directory while an input runs
int g_home = -1;                  // the fuzzer's own working directory
std::string g_bundle;             // the list texts go here
std::string g_download;           // "<writable>/download/"
std::set<std::string> g_allowed;  // what exists outside the download folder
Tessarine::AppDelegate* g_app = nullptr;

void quietLog(const char*) {}

void removeTop() {
    if (g_top.empty()) return;
    std::error_code ec;
    fs::remove_all(g_top, ec);
}

bool setUp() {
    cocos2d::CCSetLogHandler(quietLog);
    char pattern[] = "/tmp/fuzz_pushed_files_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return false;
    g_top = made;
    std::atexit(removeTop);
    const std::string root = g_top + "/d1/d2/d3/d4/d5/d6/d7/d8";
    std::error_code ec;
    fs::create_directories(root + "/cwd", ec);
    fs::create_directories(root + "/bundle", ec);
    fs::create_directories(root + "/data/download", ec);
    g_cwd = root + "/cwd";
    g_home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ec || g_home < 0) return false;
    std::fprintf(stderr, "pushed_files: inputs run in %s\n", g_cwd.c_str());
    g_bundle = root + "/bundle/";
    g_download = root + "/data/download/";
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(root + "/bundle");
    cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(root + "/data");
    if (Tessarine::DownFileManager::DownloadFolder() != g_download) return false;
    // Made once for the process; never connected, so requests are dropped.
    g_app = new Tessarine::AppDelegate();
    if (!g_app->getDownFileManager()) return false;
    cocos2d::CCFileUtils::sharedFileUtils()->getTempPath();
    for (const auto& e : fs::recursive_directory_iterator(g_top)) g_allowed.insert(e.path().string());
    g_allowed.insert(g_bundle + kListName);
    return true;
}

// ---- the script ----

class Script {
public:
    Script(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool done() const { return p_ >= end_; }
    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    // A length byte, then up to that many bytes.
    std::string text() {
        size_t n = byte();
        if (n > static_cast<size_t>(end_ - p_)) n = static_cast<size_t>(end_ - p_);
        std::string out(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return out;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// Whether the name, joined to a folder, climbs out of it or is absolute:
// either separator counts, as in the path helpers.
bool climbsOut(const std::string& name) {
    if (name.empty()) return true;
    if (name[0] == '/' || name[0] == '\\') return true;
    if (name.size() > 1 && name[1] == ':') return true;
    if (name[0] == '~' && name.size() > 1 && (name[1] == '/' || name[1] == '\\')) return true;
    long depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/' && name[i] != '\\') continue;
        const std::string seg = name.substr(start, i - start);
        if (seg == "..") {
            if (--depth < 0) return true;
        } else if (!seg.empty() && seg != ".") {
            ++depth;
        }
        start = i + 1;
    }
    return depth <= 0;  // names the folder itself
}

struct Run {
    std::vector<bool> results;
    std::set<std::string> requested;  // every name that became a request

    Tessarine::DownFileManager::Callback recorder() {
        return Tessarine::DownFileManager::Callback(
            [this](bool ok, const XString&) { results.push_back(ok); });
    }
    void noteRequests(const Tessarine::DownFileManager& m) {
        for (const auto& kv : m.entries()) requested.insert(kv.second.name.c_str());
    }
};

// A live request (most of the time) or any small id.
unsigned int pickId(Script& s, const Tessarine::DownFileManager& m) {
    const uint8_t b = s.byte();
    if (b < 0xC0 && !m.entries().empty()) {
        auto it = m.entries().begin();
        for (size_t k = b % m.entries().size(); k > 0; --k) ++it;
        return it->first;
    }
    return b & 0x3F;
}

unsigned int pickOffset(Script& s, const Tessarine::DownFileManager& m, unsigned int id) {
    const uint8_t mode = s.byte() % 4;
    if (mode == 0) return 0;
    if (mode == 3) return s.u32();
    auto found = m.entries().find(id);
    const unsigned long long written = found == m.entries().end() ? 0 : found->second.written;
    return static_cast<unsigned int>(written + (mode == 2 ? s.byte() % 3 : 0));
}

void checkTarget(const std::string& name) {
    const std::string target = Tessarine::DownFileManager::TargetPath(name.c_str());
    if (target.empty()) return;
    if (target.compare(0, g_download.size(), g_download) != 0 || target.size() <= g_download.size())
        std::abort();
    if (climbsOut(name)) std::abort();
}

void request(Run& run, Tessarine::DownFileManager& m, const std::string& bytes, bool list) {
    // The manager takes C strings: the name ends at the first zero byte.
    const std::string name = bytes.c_str();
    checkTarget(name);
    const size_t before = m.entries().size();
    const size_t calls = run.results.size();
    if (list)
        m.DownListFile(name.c_str(), run.recorder());
    else
        m.DownFile(name.c_str(), run.recorder());
    if (climbsOut(name)) {
        // Refused at once: one false, no request.
        if (m.entries().size() != before || run.results.size() != calls + 1 || run.results.back())
            std::abort();
    }
}

void sendPacket(Script& s, Tessarine::DownFileManager& m) {
    Tessarine::NetPacket_DownloadFile packet(2);
    const uint8_t kind = s.byte();
    packet.requestId = pickId(s, m);
    packet.offset = pickOffset(s, m, packet.requestId);
    packet.fileSize =
        kind < 0x40 ? -static_cast<int>(kind % 4) : static_cast<int>(s.u32() & 0x7FFFFFFF) % 512;
    const std::string chunk = s.text();
    packet.data = chunk.data();
    packet.dataLength = chunk.size();
    Tessarine::NetWriteStream out;
    if (!packet.WriteFrame(out)) return;
    g_app->onReceiveClientData(&g_app->getGameClient(), out.buffer.data(),
                               static_cast<long>(out.buffer.size()));
}

void writeListText(const std::string& text) {
    FILE* file = std::fopen((g_bundle + kListName).c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// Nothing outside the download folder beyond what the set-up made.
void checkConfined() {
    for (const auto& e : fs::recursive_directory_iterator(g_top)) {
        const std::string path = e.path().string();
        if (path.compare(0, g_download.size(), g_download) == 0) continue;
        if (!g_allowed.count(path)) {
            std::fprintf(stderr, "written outside the download folder: %s\n", path.c_str());
            std::abort();
        }
    }
}

// Only requested targets in the download folder once nothing is pending.
// Paths compare as the file system sees them ("a//b" is "a/b").
void checkOnlyTargets(const Run& run) {
    std::set<std::string> targets;
    for (const std::string& name : run.requested)
        targets.insert(fs::path(Tessarine::DownFileManager::TargetPath(name.c_str())).lexically_normal().string());
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(g_download, ec)) {
        if (e.is_directory()) continue;
        if (!targets.count(e.path().lexically_normal().string())) {
            std::fprintf(stderr, "left in the download folder: %s\n", e.path().string().c_str());
            std::abort();
        }
    }
}

}  // namespace pushed_files_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pushed_files_fuzz;
    static const bool ready = setUp();
    if (!ready) std::abort();
    if (size > kMaxInput) return 0;

    if (::chdir(g_cwd.c_str()) != 0) std::abort();
    Tessarine::DownFileManager& m = *g_app->getDownFileManager();
    Run run;
    Script s(data, size);
    while (!s.done()) {
        switch (s.byte() % 7) {
            case 0:
                request(run, m, s.text(), false);
                break;
            case 1:
                request(run, m, s.text(), true);
                break;
            case 2:
                writeListText(s.text());
                request(run, m, kListName, true);
                break;
            case 3:
                writeListText(s.text());
                m._ParseListFileAndDownAll(kListName, run.recorder());
                break;
            case 4: {
                const unsigned int id = pickId(s, m);
                const unsigned int offset = pickOffset(s, m, id);
                const std::string chunk = s.text();
                m.WriteFile(id, offset, chunk.data(), chunk.size());
                break;
            }
            case 5: {
                const unsigned int id = pickId(s, m);
                m.DownFileFinished(id, (s.byte() & 1) != 0);
                break;
            }
            default:
                sendPacket(s, m);
                break;
        }
        run.noteRequests(m);
        checkConfined();
    }

    // End whatever is pending (list steps may ask for more on the way).
    for (int round = 0; round < 100000 && !m.entries().empty(); ++round) {
        m.DownFileFinished(m.entries().begin()->first, (round & 1) == 0);
        run.noteRequests(m);
    }
    if (!m.entries().empty()) std::abort();
    checkConfined();
    checkOnlyTargets(run);

    std::error_code ec;
    fs::remove_all(g_download, ec);
    fs::remove(g_bundle + kListName, ec);
    cocos2d::CCPoolManager::sharedPoolManager()->pop();
    if (::fchdir(g_home) != 0) std::abort();
    return 0;
}
