#pragma once
// Shared by the tests of the platform stand-ins: what was logged, a fresh
// writable folder, and a fixed interface list in place of the machine's.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "platform/NetInterfaces.h"
#include "platform/PlatformSettings.h"

namespace platform_standin_support {

// Every logged line while installed; workers log too.
class LogCapture {
public:
    LogCapture() {
        std::lock_guard<std::mutex> lock(Lock());
        Lines().clear();
        cocos2d::CCSetLogHandler(&LogCapture::OnLine);
    }
    ~LogCapture() { cocos2d::CCSetLogHandler(nullptr); }

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(Lock());
        return Lines();
    }
    bool contains(const std::string& text) const {
        for (const std::string& line : lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    bool has(const std::string& line) const {
        for (const std::string& l : lines())
            if (l == line) return true;
        return false;
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void OnLine(const char* line) {
        std::lock_guard<std::mutex> lock(Lock());
        Lines().push_back(line ? line : "");
    }
};

// A fresh folder as the writable folder; removed again afterwards.
class TempWritable {
public:
    explicit TempWritable(const std::string& tag) {
        std::string pattern = "/tmp/" + tag + "_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (const char* made = ::mkdtemp(buf.data())) folder_ = made;
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(folder_);
    }
    ~TempWritable() {
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath("");
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

// The given list stands in for the machine's interfaces, and no setting is
// left over from another test, while in scope.
class FakeInterfaces {
public:
    explicit FakeInterfaces(const Tessarine::NetInterfaceList& list, bool readable = true) {
        Tessarine::PlatformSettings::Reset();
        Tessarine::NetInterfaces::SetSource([list, readable](Tessarine::NetInterfaceList& out) {
            out = list;
            return readable;
        });
    }
    ~FakeInterfaces() {
        Tessarine::NetInterfaces::SetSource(Tessarine::NetInterfaceSource());
        Tessarine::PlatformSettings::Reset();
    }
};

// A machine with loopback, a wired interface and a wireless one.
inline Tessarine::NetInterfaceList TypicalInterfaces() {
    using Tessarine::NetInterfaceEntry;
    return {
        NetInterfaceEntry::Link("lo", {0, 0, 0, 0, 0, 0}, true),
        NetInterfaceEntry::Link("eth0", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}),
        NetInterfaceEntry::Link("wlan0", {0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5}),
        NetInterfaceEntry::IPv4("lo", 127, 0, 0, 1, true),
        NetInterfaceEntry::IPv4("eth0", 192, 168, 1, 7),
        NetInterfaceEntry::IPv4("wlan0", 10, 0, 0, 5),
    };
}

}  // namespace platform_standin_support
