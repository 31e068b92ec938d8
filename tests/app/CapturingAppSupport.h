#pragma once
// Shared by tests that check what the application sends: one application
// object whose game connection captures frames instead of writing them, the
// fixture folder as bundle and a fresh writable folder; and the bytes of a
// frame written by hand.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "SimpleAudioEngine.h"
#include "app/AppDelegate.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "engine/EngineTestSupport.h"
#include "net/TcpClient.h"

namespace capturing_app_support {

typedef std::vector<unsigned char> Bytes;

// ---- bytes written by hand ----

// The header (id, then the whole frame's length, both 16-bit little-endian)
// and the fields.
inline Bytes Frame(unsigned short id, const Bytes& fields) {
    const size_t length = fields.size() + 4;
    EXPECT_LE(length, 0xFFFFu) << "a frame's length field has 16 bits";
    Bytes out = {static_cast<unsigned char>(id & 0xFF), static_cast<unsigned char>(id >> 8),
                 static_cast<unsigned char>(length & 0xFF), static_cast<unsigned char>(length >> 8)};
    out.insert(out.end(), fields.begin(), fields.end());
    return out;
}

// A string field below 128 bytes: its one-byte length (length << 1), then
// the bytes.
inline Bytes Str(const std::string& text) {
    EXPECT_LT(text.size(), 128u) << "longer strings need a longer length field";
    Bytes out = {static_cast<unsigned char>(text.size() << 1)};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// A number field: k + 1 little-endian bytes holding the value shifted left by
// k + 1 with k low one bits, k the smallest with the value below 2^(7(k+1)).
inline Bytes VarInt(unsigned long long v) {
    unsigned int k = 0;
    while (k < 7 && v >= (1ULL << (7 * (k + 1)))) ++k;
    const unsigned long long e = (v << (k + 1)) | ((1ULL << k) - 1);
    Bytes out;
    for (unsigned int i = 0; i <= k; ++i) out.push_back(static_cast<unsigned char>(e >> (8 * i)));
    return out;
}

inline Bytes ZigZag(int v) {
    return VarInt((static_cast<unsigned int>(v) << 1) ^ static_cast<unsigned int>(v >> 31));
}

inline Bytes Cat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// ---- the application ----

// Start() brings up the application connected in capture mode; Stop() takes
// everything down again, also after a Start() that failed halfway. Use as a
// member or as a second base of a fixture; call Start() through
// ASSERT_NO_FATAL_FAILURE so a failed start ends the SetUp.
class CapturingApp {
public:
    virtual ~CapturingApp() {}

    // The folder is /tmp/<tag>_XXXXXX.
    void Start(const std::string& tag) {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        std::string pattern = "/tmp/" + tag + "_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = ::mkdtemp(buf.data());
        ASSERT_NE(made, nullptr);
        folder_ = made;
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(folder_);
        app_.reset(NewApp());
        Iocp::Android::TcpClient& game = app_->getGameClient();
        game.SetCaptureMode(true);
        ASSERT_TRUE(game.Connect("127.0.0.1", 1));
        app_->mainLoop();
        ASSERT_EQ(Iocp::Android::TcpClient::kStateConnected, game.GetState());
    }

    // The application alone, for steps that must come between it going and
    // the rest of Stop() (its translation worker reads the language table).
    void ReleaseApp() { app_.reset(); }

    void Stop() {
        ReleaseApp();
        engine_test_support::purgeEngine();
        CocosDenshion::SimpleAudioEngine::end();
        cocos2d::CCFileUtils::purgeFileUtils();
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone);
        engine_test_support::restoreClock();
        if (!folder_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(folder_, ec);
            folder_.clear();
        }
    }

    // Null before Start() and after ReleaseApp().
    Tessarine::AppDelegate* App() const { return app_.get(); }

    const std::string& WritableFolder() const { return folder_; }

    const std::vector<Bytes>& CapturedFrames() const { return app_->getGameClient().GetCapturedFrames(); }

    // The frames sent since the last call.
    std::vector<Bytes> TakeFrames() {
        std::vector<Bytes> frames = app_->getGameClient().GetCapturedFrames();
        app_->getGameClient().ClearCapturedFrames();
        return frames;
    }

    // A frame as the game server would send it, through the receive entry.
    void Receive(const Bytes& frame) {
        Bytes copy = frame;
        app_->onReceiveClientData(&app_->getGameClient(), copy.data(), static_cast<long>(copy.size()));
    }

protected:
    // The application Start() makes; a subclass may make its own kind.
    virtual Tessarine::AppDelegate* NewApp() { return new Tessarine::AppDelegate(); }

private:
    std::string folder_;
    std::unique_ptr<Tessarine::AppDelegate> app_;
};

}  // namespace capturing_app_support
