// The activity table as the server sends it, and a row's list of files.
// Input byte 0 picks: even, the rest is a fresh copy of the activity table:
// refilled over the start-up rows it either replaces them with one record
// per data row or leaves them exactly as they were, and a page or list name
// the screen accepts from it never leaves the game's folders. Odd, the rest
// is a list file: every file it makes the manager ask for lands inside the
// download folder, and the list's end is reported once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/AppDelegate.h"
#include "app/DownFileManager.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "tables/CsvReader.h"
#include "tables/CsvTables.h"
#include "ui/screens/activity/ActivityListLayer.h"

namespace activity_list_fuzz {

namespace fs = std::filesystem;
using kdx_singlebyte::XString;
using Tessarine::CActivityListLayer;

const char kListName[] = "ui/config/fuzz_list.txt";

std::string g_top;
std::string g_bundle;
Tessarine::AppDelegate* g_app = nullptr;

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void quietLog(const char*) {}

void removeTop() {
    if (g_top.empty()) return;
    std::error_code ec;
    fs::remove_all(g_top, ec);
}

bool setUp() {
    cocos2d::CCSetLogHandler(quietLog);
    char pattern[] = "/tmp/fuzz_activity_list_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return false;
    g_top = made;
    std::atexit(removeTop);
    std::error_code ec;
    fs::create_directories(g_top + "/bundle/ui/config", ec);
    fs::create_directories(g_top + "/data/download", ec);
    if (ec) return false;
    g_bundle = g_top + "/bundle/";
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(g_top + "/bundle");
    cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(g_top + "/data");
    // Never connected: requests stay open until ended here.
    g_app = new Tessarine::AppDelegate();
    return g_app->getDownFileManager() != nullptr;
}

bool Same(const Tessarine::ActivityList& a, const Tessarine::ActivityList& b) {
    return a.kind == b.kind && a.name == b.name && a.iconPath == b.iconPath && a.layoutPath == b.layoutPath &&
           a.listFileName == b.listFileName;
}

// What the screen accepts never climbs, never starts at the root and never
// holds a backslash or a NUL.
void CheckAccepted(const XString& name, bool page) {
    const std::string text(name.c_str(), static_cast<size_t>(name.GetLength()));
    if (text.empty() || text[0] == '/') Fail("accepted an empty or rooted name");
    if (text.find('\\') != std::string::npos || text.find('\0') != std::string::npos)
        Fail("accepted a backslash or a NUL");
    if (text == ".." || text.compare(0, 3, "../") == 0 || text.find("/../") != std::string::npos ||
        (text.size() >= 3 && text.compare(text.size() - 3, 3, "/..") == 0))
        Fail("accepted a climbing name");
    if (page && text.compare(0, std::strlen(CActivityListLayer::kPageFolder), CActivityListLayer::kPageFolder) != 0)
        Fail("accepted a page outside the page folder");
}

void Table(const uint8_t* data, size_t size) {
    Tessarine::CSVStringTable table;
    Tessarine::LoadCSVFromString(table, reinterpret_cast<const char*>(data), static_cast<unsigned long>(size));
    Tessarine::AttributeCsvTables store;
    Tessarine::ActivityList startUp;
    startUp.kind = 3;
    startUp.name = "等级礼包";
    startUp.layoutPath = "ui/config/activity/ui_config_activity_level_gift.xml";
    store.activityLists.assign(2, startUp);
    const std::vector<Tessarine::ActivityList> before = store.activityLists;

    if (store.RefillActivityLists(table)) {
        if (table.size() < 2 || store.activityLists.size() != table.size() - 1) Fail("one record per data row");
    } else {
        if (store.activityLists.size() != before.size()) Fail("a refused copy changed the rows");
        for (size_t i = 0; i < before.size(); ++i)
            if (!Same(before[i], store.activityLists[i])) Fail("a refused copy changed a row");
    }
    for (const Tessarine::ActivityList& row : store.activityLists) {
        if (CActivityListLayer::IsSafePagePath(row.layoutPath)) CheckAccepted(row.layoutPath, true);
        if (CActivityListLayer::IsSafeRowName(row.listFileName)) CheckAccepted(row.listFileName, false);
    }
}

void List(const uint8_t* data, size_t size) {
    {
        std::ofstream out(g_bundle + kListName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    g_app->uncacheFile(kListName);
    Tessarine::DownFileManager& manager = *g_app->getDownFileManager();
    int ends = 0;
    manager._ParseListFileAndDownAll(kListName,
                                     Tessarine::DownFileManager::Callback([&ends](bool, const XString&) { ++ends; }));
    const std::string folder = Tessarine::DownFileManager::DownloadFolder();
    const bool asked = !manager.entries().empty();
    for (const auto& entry : manager.entries()) {
        const std::string target = Tessarine::DownFileManager::TargetPath(entry.second.name.c_str());
        if (target.compare(0, folder.size(), folder) != 0) Fail("a listed file lands outside the downloads");
    }
    while (!manager.entries().empty()) manager.DownFileFinished(manager.entries().begin()->first, false);
    if (asked && ends != 1) Fail("the list's end was not reported once");
    if (ends > 1) Fail("the list's end was reported twice");
}

}  // namespace activity_list_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace activity_list_fuzz;
    static const bool ready = setUp();
    if (!ready) Fail("set-up failed");
    if (size < 1 || size > 8192) return 0;
    if ((data[0] & 1) == 0) {
        Table(data + 1, size - 1);
    } else {
        List(data + 1, size - 1);
    }
    return 0;
}
