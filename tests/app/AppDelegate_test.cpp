// The application object's core: the configuration layers, the profile file,
// sounds and music on the stepped clock, netSend's bytes through the capture
// mode, the receive entry points, the UI forwarders, start-up and exit.

#include "app/AppDelegate.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

#include "SimpleAudioEngine.h"
#include "app/Language.h"
#include "app/QMCacheFileUtils.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "net/NetPacket.h"
#include "unit/QMVoiceChatCache.h"

using Tessarine::AppDelegate;
using kdx_singlebyte::XString;

namespace appdelegate_test {

typedef std::vector<unsigned char> Bytes;

// The translation worker logs too, so the log is shared between threads.
std::mutex g_logMutex;
// Written from two threads, so every read, write or clear takes g_logMutex first. It lives at
// namespace scope because the log handler is a plain function with no object to carry it.
std::vector<std::string> g_log;
// SetUp installs this as the cocos2d log handler and TearDown takes it out again. std::mutex is
// not recursive, so nothing may log through here while the same thread already holds the lock.
void CaptureLog(const char* line) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.push_back(line);
}
// Compares whole lines, so an expected text must match the logged line letter for letter. A prefix
// or a part of a line does not count.
bool Logged(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    for (const std::string& l : g_log)
        if (l == line) return true;
    return false;
}

// Makes the parent folders first, since ofstream creates a file but never a folder. An existing
// file is truncated, which lets a test write the same path again with other content.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A file that is missing reads as an empty vector, so a check on the content also fails when
// nothing was written.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// mkdtemp replaces the six X characters inside the buffer it is given. It therefore gets a
// writable copy of the pattern with its own closing zero. On failure the result is an empty
// string, which SetUp asserts against.
std::string MakeTempDir(const char* tag) {
    std::string pattern = std::string("/tmp/appdelegate_") + tag + "_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    return made ? made : "";
}

// Low byte first, as WAV stores its numbers: 22050 is 0x5622, so four bytes come out as 22 56 00
// 00. Bytes above the requested count are dropped.
void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16-bit mono PCM WAV file with a tone.
std::string MakeWav(int milliseconds) {
    // 300 ms gives 22050 * 300 / 1000 = 6615 samples, which is 13230 data bytes and a file of
    // 13274 bytes. The product is 32-bit, so it holds for durations up to about 194 seconds.
    const uint32_t rate = 22050;
    const uint32_t samples = rate * static_cast<uint32_t>(milliseconds) / 1000;
    std::string wav = "RIFF";
    // The RIFF size counts everything after itself: 4 bytes of "WAVE", 24 for the format chunk, 8
    // for the data chunk's header, then two bytes a sample. For 6615 samples that is 36 + 13230 =
    // 13266, the file's length less 8.
    PutLe(wav, 36 + samples * 2, 4);
    wav += "WAVEfmt ";
    // The format chunk's fields have a fixed order and width: chunk size 16, format 1 for PCM, one
    // channel, sample rate, bytes per second, bytes per sample frame, bits per sample. The two
    // calls that write 1 are different fields, so neither is a duplicate.
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);
    PutLe(wav, 1, 2);
    PutLe(wav, rate, 4);
    PutLe(wav, rate * 2, 4);
    PutLe(wav, 2, 2);
    PutLe(wav, 16, 2);
    wav += "data";
    PutLe(wav, samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i) {
        // The peak of 6000 stays far inside the 16-bit range of 32767, so the cast to int16_t
        // below cannot overflow.
        const double v = std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate) * 6000.0;
        // Going through int16_t keeps negative samples in two's complement: -6000 becomes
        // 0xFFFFE890 as a uint32_t, and the mask leaves 0xE890 for the two bytes.
        PutLe(wav, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF, 2);
    }
    return wav;
}

// Each fixture run starts the stepped clock far beyond every earlier one, so
// time-keyed state left by an earlier test never looks recent.
int64_t NextClockStart() {
    // Static, so the count runs on across all fixtures of the test process. The first run starts
    // at 1,001,000,000,000,000 and the second at 1,002,000,000,000,000, a gap no test comes near
    // with its own steps.
    static int64_t runs = 0;
    ++runs;
    return 1000000000LL * 1000000LL + runs * 1000000LL * 1000000LL;
}

// A fresh bundle and data folder, the stepped clock, and one application
// object per test (only one may exist at a time).
class AppDelegateFixture : public ::testing::Test {
protected:
    // The order matters: the old engine state goes first, then the clock, the folders and the log
    // handler are put in place, and the application object comes last so that its constructor
    // already sees them all. A failed ASSERT here makes gtest skip the test body, while TearDown
    // still runs.
    void SetUp() override {
        engine_test_support::purgeEngine();
        cocos2d::CCClock::useSteppedTime(NextClockStart());
        bundle = MakeTempDir("bundle");
        data = MakeTempDir("data");
        ASSERT_FALSE(bundle.empty());
        ASSERT_FALSE(data.empty());
        useFolders();
        {
            // The lock has its own block so that it is released before the application object is
            // made. A line logged from the constructor would otherwise wait for a mutex its own
            // thread holds.
            std::lock_guard<std::mutex> lock(g_logMutex);
            g_log.clear();
        }
        cocos2d::CCSetLogHandler(CaptureLog);
        app.reset(new AppDelegate());
    }
    // The application object goes first because its destructor waits for the translation worker.
    // Only then can the log handler and the language table, which that worker uses, be taken away.
    // The clock returns to real time so that later tests outside this fixture are not left on a
    // stopped one.
    void TearDown() override {
        app.reset();
        engine_test_support::purgeEngine();
        CocosDenshion::SimpleAudioEngine::end();
        cocos2d::CCSetLogHandler(nullptr);
        __language_destroy();
        cocos2d::CCFileUtils::purgeFileUtils();
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone);
        cocos2d::CCClock::useRealTime();
        // The overloads with an error code do not throw, so a folder that cannot be removed does
        // not disturb the teardown.
        std::error_code ec;
        std::filesystem::remove_all(bundle, ec);
        std::filesystem::remove_all(data, ec);
    }

    // The folders again after something purged the file utilities.
    void useFolders() {
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundle);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(data);
    }
    void writeBundle(const std::string& rel, const std::string& bytes) { WriteFile(bundle + "/" + rel, bytes); }
    void writeData(const std::string& rel, const std::string& bytes) { WriteFile(data + "/" + rel, bytes); }
    // The last part of the path is the attribute and the parts before it are elements, so
    // "svrlist_net/port" reads an element's attribute and "language" one of the root. A missing
    // element or attribute reads as "". The text is copied into the std::string before any
    // temporary holding it goes.
    std::string config(const char* path) { return app->getConfig().FindAttribValueEx(path).c_str(); }

    std::string bundle;
    std::string data;
    // A plain reset(new AppDelegate()) would construct the second object before the first is
    // destroyed. Tests that want a new run therefore call reset() with no argument first.
    std::unique_ptr<AppDelegate> app;
};

// ---------------------------------------------------------------------------
// Configuration layers

typedef AppDelegateFixture AppDelegateConfig;

// Four layers are laid over each other here: base file, platform file, downloaded file, game file.
// A later layer replaces a top-level element as a whole, so each element below is given in a
// different set of layers to show which one wins.
TEST_F(AppDelegateConfig, LaterLayersReplaceWholeTopLevelElements) {
    writeBundle("config/rn_client.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<client>\n"
                "  <svrlist_net address=\"10.0.0.1\" port=\"7000\"/>\n"
                "  <UnitMove Speed_LiSha=\"100\" Speed_WuHun=\"110\" Speed_MingYan=\"120\"/>\n"
                "  <NotifyRunMe Url=\"base\"/>\n"
                "  <only_base v=\"1\"/>\n"
                "</client>\n");
    // The UnitMove here is replaced again by the downloaded layer, which is why Speed_LiSha ends
    // up empty and not 200. NotifyRunMe appears in no later layer, so its "platform" value stays.
    writeBundle("config/rn_client_kz.xml",
                "<client><NotifyRunMe Url=\"platform\"/><UnitMove Speed_LiSha=\"200\"/></client>");
    // The downloaded update of the base file, beside the download folder.
    writeData("config/rn_client.xml",
              "<client language=\"cht\"><UnitMove Speed_WuHun=\"300\"/><only_download v=\"d\"/></client>");
    writeBundle("config/rn_client_game.xml", "<client><svrlist_net address=\"127.0.0.1\"/></client>");
    writeBundle("language/cht/list.xml", "<list><file>t.txt</file></list>");
    // In a translation file a line starting with ":" holds the source text and the following line
    // starting with ">" its translation. list.xml names the files to read.
    writeBundle("language/cht/t.txt", ":你好\n>Hello\n");

    // SetAuth puts the name in lower case, and that form picks rn_client_kz.xml. It has to come
    // before initializeConfig, which reads the platform layer.
    EXPECT_STREQ("kz", app->SetAuth("KZ"));
    ASSERT_TRUE(app->initializeConfig());

    struct Key {
        const char* path;
        const char* value;
    };
    const Key keys[] = {
        {"svrlist_net/address", "127.0.0.1"},  // the game layer's element...
        {"svrlist_net/port", ""},              // ...hides the base file's whole element
        {"UnitMove/Speed_WuHun", "300"},       // the downloaded layer over platform and base
        {"UnitMove/Speed_LiSha", ""},          // attributes are never combined
        {"UnitMove/Speed_MingYan", ""},
        {"NotifyRunMe/Url", "platform"},       // the platform layer over the base file
        {"only_base/v", "1"},
        {"only_download/v", "d"},
        {"language", "cht"},                   // a root attribute given only later
    };
    for (const Key& k : keys) EXPECT_EQ(k.value, config(k.path)) << k.path;

    // The translation table of that language loads on the worker thread,
    // which the application object waits for when it goes.
    app.reset();
    EXPECT_STREQ("Hello", __language_translate_utf8("你好"));
}

// Neither the root's language attribute nor a platform name is given. The translated text is
// itself "chs", so the last check shows which language folder the table was loaded from.
TEST_F(AppDelegateConfig, LanguageDefaultsToChsAndMissingLayersAreSkipped) {
    writeBundle("config/rn_client.xml", "<client><svrlist_net address=\"1.2.3.4\" port=\"7001\"/></client>");
    writeBundle("language/chs/list.xml", "<list><file>t.txt</file></list>");
    writeBundle("language/chs/t.txt", ":你好\n>chs\n");
    ASSERT_TRUE(app->initializeConfig());
    EXPECT_EQ("1.2.3.4", config("svrlist_net/address"));
    EXPECT_EQ("7001", config("svrlist_net/port"));
    // Optional layers that are missing are skipped without a word.
    EXPECT_FALSE(Logged("LoadXmlFromFile(config/rn_client_unknown.xml) failed to load xml file"));
    // Destroying the object waits for the worker that loads the table. Asking for the translation
    // earlier would race with that load.
    app.reset();
    EXPECT_STREQ("chs", __language_translate_utf8("你好"));
}

// The second load starts from an empty document. If it only laid the new file over the old result,
// the element a of the first load would still answer with 1.
TEST_F(AppDelegateConfig, ReloadRebuildsTheDocument) {
    writeBundle("config/rn_client.xml", "<client><a v=\"1\"/></client>");
    ASSERT_TRUE(app->initializeConfig());
    writeBundle("config/rn_client.xml", "<client><b v=\"2\"/></client>");
    ASSERT_TRUE(app->initializeConfig());
    EXPECT_EQ("", config("a/v"));
    EXPECT_EQ("2", config("b/v"));
}

// Both cases run on the same application object. The two log lines tell a file that could not be
// read from one that was read but is not well-formed XML.
TEST_F(AppDelegateConfig, MissingOrBrokenBaseFileFailsWithItsLogLine) {
    struct Case {
        const char* content;  // null: no file
        const char* line;
    };
    const Case cases[] = {
        {nullptr, "LoadXmlFromFile(config/rn_client.xml) failed to load xml file"},
        {"<client><unclosed></client>", "LoadXmlFromFile(config/rn_client.xml) failed to serialize xml file"},
    };
    for (const Case& c : cases) {
        // On the first turn there is nothing to remove, and filesystem::remove then just returns
        // false. With content null the file stays absent.
        std::filesystem::remove(bundle + "/config/rn_client.xml");
        if (c.content) writeBundle("config/rn_client.xml", c.content);
        {
            std::lock_guard<std::mutex> lock(g_logMutex);
            // Without clearing, a line logged by an earlier turn could satisfy the check of this
            // one.
            g_log.clear();
        }
        EXPECT_FALSE(app->initializeConfig()) << c.line;
        EXPECT_TRUE(Logged(c.line)) << c.line;
    }
}

TEST_F(AppDelegateConfig, TheSampleBundlesConfigurationLoads) {
    // Only the bundle root moves to the project's own assets. The writable folder is still the
    // empty temporary one, so no downloaded layer can change the values checked here.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR "/../../assets");
    ASSERT_TRUE(app->initializeConfig());
    EXPECT_EQ("chs", config("language"));
    EXPECT_EQ("127.0.0.1", config("svrlist_net/address"));
    // The port only has to be present, so the sample configuration may use another one. The
    // address, the language and the three speeds are fixed by this test.
    EXPECT_NE("", config("svrlist_net/port"));
    for (const char* key : {"UnitMove/Speed_LiSha", "UnitMove/Speed_WuHun", "UnitMove/Speed_MingYan"})
        EXPECT_EQ("450", config(key)) << key;
}

// The list is read anew on each call, so one object can go through all three states. A list with
// min 1 and max 0 still succeeds: what makes the call fail is a missing list or a missing pak2res
// element.
TEST_F(AppDelegateConfig, PackListOfTheWritableFolder) {
    EXPECT_FALSE(app->initializePak2FileSystem());  // no list
    writeData("rn_client_pak2_file.xml", "<list><other/></list>");
    EXPECT_FALSE(app->initializePak2FileSystem());  // no "pak2res"
    writeData("rn_client_pak2_file.xml", "<list><pak2res min=\"1\" max=\"0\"/></list>");
    EXPECT_TRUE(app->initializePak2FileSystem());
}

// The channel file is read on its own, with no configuration loaded before. A failed call leaves
// nothing behind that stops the next one from succeeding once the file is there.
TEST_F(AppDelegateConfig, ChannelNameFromTheChannelFile) {
    EXPECT_FALSE(app->initializeChannel());
    EXPECT_TRUE(Logged("LoadXmlFromFile(config/rn_channel.xml) failed to load xml file"));
    writeBundle("config/rn_channel.xml", "<channel><channel_net name=\"appstore\"/></channel>");
    ASSERT_TRUE(app->initializeChannel());
    EXPECT_STREQ("appstore", app->getChannelName().c_str());
}

// ---------------------------------------------------------------------------
// Profile

typedef AppDelegateFixture AppDelegateProfile;

// Pins the file format byte for byte: the mark at the front, CRLF line ends, tabs, the order of
// elements and attributes, and the closing zero. Of the chosen server only name, host and port are
// stored; the last argument, 2, has no place in the file.
TEST_F(AppDelegateProfile, SavedBytesAreBomDocumentAndOneZero) {
    app->setChosenServer("本地", "127.0.0.1", 7001, 2);
    app->set_CanPlayMusic(false);
    app->set_LowEnergyModel(true);
    ASSERT_TRUE(app->saveProfile());

    const std::string text =
        "<profile>\r\n"
        "\t<set_up music=\"0\" low_energy=\"1\" />\r\n"
        "\t<lastloginserver name=\"本地\" host=\"127.0.0.1\" port=\"7001\" />\r\n"
        "</profile>\r\n";
    // The zero is added as a string of one character, because a "\0" in a literal would be taken
    // as the end of the text and be lost.
    const std::string expected = "\xEF\xBB\xBF" + text + std::string(1, '\0');
    const Bytes saved = ReadFile(data + "/rn_profile.xml");
    EXPECT_EQ(expected, std::string(saved.begin(), saved.end()));
    // Written beside the file and renamed: nothing else is left in the folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        EXPECT_EQ("rn_profile.xml", entry.path().filename().string());
        ++files;
    }
    EXPECT_EQ(1, files);

    // A new run reads it back; without a chosen server the element goes.
    app.reset();
    // Nothing is carried over in memory, so what the new object knows comes from the file alone.
    app.reset(new AppDelegate());
    EXPECT_TRUE(app->loadProfile());
    EXPECT_TRUE(app->isLowEnergyModel());
    EXPECT_STREQ("7001", app->getProfile().FindAttribValueEx("lastloginserver/port").c_str());
    EXPECT_STREQ("0", app->getProfile().FindAttribValueEx("set_up/music").c_str());
    // No server was chosen in this run, so saving removes lastloginserver although it had been
    // loaded. The element goes from the document in memory as well as from the file, while the
    // low-energy setting stays.
    ASSERT_TRUE(app->saveProfile());
    EXPECT_EQ(nullptr, app->getProfile().FindFirstNode("lastloginserver"));
    app.reset();
    app.reset(new AppDelegate());
    EXPECT_TRUE(app->loadProfile());
    EXPECT_EQ(nullptr, app->getProfile().FindFirstNode("lastloginserver"));
    EXPECT_STREQ("1", app->getProfile().FindAttribValueEx("set_up/low_energy").c_str());
}

TEST_F(AppDelegateProfile, OnlyThePlayerReadsTheSavedProfile) {
    // The usual umask, and a profile an older run left readable by all.
    const mode_t umaskBefore = ::umask(022);
    writeData("rn_profile.xml", "<profile/>");
    ::chmod((data + "/rn_profile.xml").c_str(), 0644);
    app->setChosenServer("本地", "127.0.0.1", 7001, 2);
    // This is an EXPECT and not an ASSERT, so the test goes on to restore the umask, which belongs
    // to the whole process, even when saving fails.
    EXPECT_TRUE(app->saveProfile());
    ::umask(umaskBefore);
    struct stat saved;
    ASSERT_EQ(0, ::stat((data + "/rn_profile.xml").c_str(), &saved));
    // Under a umask of 022 an ordinary new file would come out as 0644, and writing into the old
    // file would keep its 0644. Only a file made with 0600 and put in the old one's place gives
    // this result. The mask 0777 drops the file type bits from st_mode.
    EXPECT_EQ(0600u, saved.st_mode & 0777u);
}

TEST_F(AppDelegateProfile, MissingOrBrokenProfileStartsEmpty) {
    EXPECT_FALSE(app->loadProfile());
    EXPECT_FALSE(app->isLowEnergyModel());
    // The tag is cut off after its attribute. The setting in it could have been read, yet a
    // document that does not parse must leave the low-energy mode off and the profile without
    // nodes.
    writeData("rn_profile.xml", "<profile><set_up low_energy=\"1\"");
    EXPECT_FALSE(app->loadProfile());
    EXPECT_FALSE(app->isLowEnergyModel());
    EXPECT_TRUE(app->getProfile().m_Nodes.empty());
    // The byte order mark that saveProfile writes is accepted when reading, and the closing zero
    // is not required.
    writeData("rn_profile.xml", "\xEF\xBB\xBF<profile><set_up low_energy=\"0\"/></profile>");
    EXPECT_TRUE(app->loadProfile());
    EXPECT_FALSE(app->isLowEnergyModel());
}

TEST_F(AppDelegateProfile, AFailedWriteIsReportedAndLeavesWhatWasThere) {
    // Where the file should go is a folder: the rename fails.
    std::filesystem::create_directories(data + "/rn_profile.xml");
    // The new content is written in full before the rename, so the failure comes at the last step.
    // The checks cover both sides of it: the old entry still stands and the temporary file was
    // cleaned up.
    EXPECT_FALSE(app->saveProfile());
    EXPECT_TRUE(std::filesystem::is_directory(data + "/rn_profile.xml"));
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(1, entries);  // no temporary file left behind

    // The writable folder cannot be made (a file stands there): nothing written.
    const std::string blocked = data + "/blocked";
    WriteFile(blocked, "x");
    // Purging drops the shared file utilities with the old writable path, so the next call starts
    // with a new object that knows only the blocked path.
    cocos2d::CCFileUtils::purgeFileUtils();
    cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(blocked);
    EXPECT_FALSE(app->saveProfile());
    EXPECT_EQ(Bytes({'x'}), ReadFile(blocked));

    kdx_singlebyte::XmlParse doc;
    EXPECT_FALSE(Tessarine::SaveXmlToFile(doc, nullptr));
    EXPECT_FALSE(Tessarine::SaveXmlToFile(doc, ""));
}

// ---------------------------------------------------------------------------
// Sound and music

class AppDelegateSound : public AppDelegateFixture {
protected:
    // SDL picks its audio driver from the environment when audio is initialised. An engine left by
    // an earlier test is therefore ended first, and the variable is set before anything in the
    // fixture can open the device.
    void SetUp() override {
        CocosDenshion::SimpleAudioEngine::end();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AppDelegateFixture::SetUp();
    }
    // The audio device of the dummy driver; tests that need it skip without.
    bool haveAudio() { return CocosDenshion::SimpleAudioEngine::sharedEngine()->willPlayBackgroundMusic(); }
    // Moves only the stepped clock, without waiting. The repeat guard for sounds reads that clock,
    // so gaps of 99 and 100 ms can be tested exactly.
    void step(int ms) { cocos2d::CCClock::advanceMicros(static_cast<int64_t>(ms) * 1000); }
};

// Four places are tried in order: the download folder with the plain name, the same with the last
// letter replaced by an underscore, then the bundle in both forms. Sound b shows that the
// underscore form of a download still wins over a plain file in the bundle. Text is enough as
// content, as the files are only looked up here and never played.
TEST_F(AppDelegateSound, RealPathPrefersDownloadsThenBundleEachWithUnderscoreForm) {
    writeData("download/sound/a.wav", "download");
    writeBundle("sound/a.wav", "bundle");
    writeData("download/sound/b.wa_", "download underscore");
    writeBundle("sound/b.wav", "bundle");
    writeBundle("sound/c.wav", "bundle");
    writeBundle("sound/d.wa_", "bundle underscore");
    writeData("elsewhere/e.wav", "absolute");
    std::filesystem::create_directories(data + "/download/sound/dir.wav");

    struct Case {
        std::string name;
        std::string path;
    };
    const Case cases[] = {
        {"sound/a.wav", data + "/download/sound/a.wav"},
        {"sound/b.wav", data + "/download/sound/b.wa_"},
        {"sound/c.wav", bundle + "/sound/c.wav"},
        {"sound/d.wav", bundle + "/sound/d.wa_"},
        {data + "/elsewhere/e.wav", data + "/elsewhere/e.wav"},
        {"sound/missing.wav", ""},
        {"sound/dir.wav", ""},  // a folder is no sound file
        {"", ""},
        {"../outside.wav", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.path, app->GetAudioRealPath(c.name.c_str()).c_str()) << c.name;
    // A null name gives an empty path, the same answer as for a file that does not exist.
    EXPECT_STREQ("", app->GetAudioRealPath(nullptr).c_str());
}

TEST_F(AppDelegateSound, TheSameSoundStartsOncePerHundredMilliseconds) {
    writeBundle("sound/hit.wav", MakeWav(300));
    writeBundle("sound/other.wav", MakeWav(300));
    // GTEST_SKIP returns from the function it stands in, so it has to be in the test body and
    // cannot move into haveAudio.
    if (!haveAudio()) GTEST_SKIP() << "SDL has no dummy audio driver";

    struct Case {
        int gapMs;
        bool secondPlays;
    };
    const Case cases[] = {{60, false}, {99, false}, {100, true}, {120, true}};
    for (const Case& c : cases) {
        // The pause must be longer than the 100 ms guard, or the second start of one case would
        // block the first start of the next.
        step(1000);  // apart from the previous case
        EXPECT_NE(0u, app->PlaySound("sound/hit.wav", false)) << c.gapMs;
        step(c.gapMs);
        EXPECT_EQ(c.secondPlays, app->PlaySound("sound/hit.wav", false) != 0) << c.gapMs;
    }
    // A suppressed start does not move the time: 60 + 60 ms after a start plays.
    step(1000);
    EXPECT_NE(0u, app->PlaySound("sound/hit.wav", false));
    step(60);
    EXPECT_EQ(0u, app->PlaySound("sound/hit.wav", false));
    step(60);
    // The clock stands 120 ms after the first start. Had the suppressed attempt at 60 ms counted
    // as a start, only 60 ms would have passed and this one would be refused too.
    EXPECT_NE(0u, app->PlaySound("sound/hit.wav", false));

    // Two different sounds at the same moment both play.
    step(1000);
    EXPECT_NE(0u, app->PlaySound("sound/hit.wav", false));
    EXPECT_NE(0u, app->PlaySound("sound/other.wav", false));

    // The menu items' click sound goes through the same guard.
    step(1000);
    // The player is a plain function pointer kept by CCMenuItem, set while an application object
    // exists. The destructor must clear it, as the end of this test checks, or a later click would
    // reach an object that is gone.
    cocos2d::CCMenuItem::ClickSoundPlayer click = cocos2d::CCMenuItem::getClickSoundPlayer();
    ASSERT_NE(nullptr, click);
    click("sound/hit.wav");
    // The click has just started the same file at the same clock time, so the refusal here proves
    // that it passed through PlaySound's guard.
    EXPECT_EQ(0u, app->PlaySound("sound/hit.wav", false));

    EXPECT_EQ(0u, app->PlaySound(nullptr, false));
    app->StopAllSounds();
    app.reset();
    EXPECT_EQ(nullptr, cocos2d::CCMenuItem::getClickSoundPlayer());
}

TEST_F(AppDelegateSound, MusicSwitchRestartsTheRememberedTrack) {
    // Two seconds of tone leave the music still running when the checks below ask for it.
    writeBundle("sound/tone.wav", MakeWav(2000));
    writeBundle("sound/effect.wav", MakeWav(100));
    if (!haveAudio()) GTEST_SKIP() << "SDL has no dummy audio driver";
    CocosDenshion::SimpleAudioEngine* audio = CocosDenshion::SimpleAudioEngine::sharedEngine();

    app->PlayMusic("sound/tone.wav", true);
    // The remembered track is the resolved path in the bundle, not the name that was passed in.
    EXPECT_EQ(bundle + "/sound/tone.wav", app->getCurrentMusic().c_str());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    // One switch governs both music and sound effects: it stops the track, makes PlaySound return
    // 0 and writes "0" to the profile document. The track stays remembered, so switching on again
    // starts it without another PlayMusic.
    app->set_CanPlayMusic(false);
    EXPECT_FALSE(app->isMusicEnabled());
    EXPECT_FALSE(app->isSoundEnabled());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_STREQ("0", app->getProfile().FindAttribValueEx("set_up/music").c_str());
    EXPECT_EQ(0u, app->PlaySound("sound/effect.wav", false));

    app->set_CanPlayMusic(true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_STREQ("1", app->getProfile().FindAttribValueEx("set_up/music").c_str());
    EXPECT_NE(0u, app->PlaySound("sound/effect.wav", false));

    // The same value again changes neither music nor profile.
    app->getProfile().AddAttribEx("set_up/music") = "untouched";
    // The marker text would be overwritten with "1" if the setter wrote the profile before
    // comparing the new value with the current one.
    app->set_CanPlayMusic(true);
    EXPECT_STREQ("untouched", app->getProfile().FindAttribValueEx("set_up/music").c_str());

    app->StopPlayMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// The second argument of PlayMusic decides what happens while music is off: with false the request
// is forgotten, with true the track is kept and starts when the switch goes on.
TEST_F(AppDelegateSound, MusicNotRememberedWhileOffLeavesNothingToRestart) {
    writeBundle("sound/tone.wav", MakeWav(2000));
    if (!haveAudio()) GTEST_SKIP() << "SDL has no dummy audio driver";
    app->set_CanPlayMusic(false);
    app->PlayMusic("sound/tone.wav", false);
    EXPECT_STREQ("", app->getCurrentMusic().c_str());
    app->set_CanPlayMusic(true);
    EXPECT_FALSE(CocosDenshion::SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());

    // Remembered while off: switching on starts it.
    app->set_CanPlayMusic(false);
    app->PlayMusic("sound/tone.wav", true);
    EXPECT_FALSE(CocosDenshion::SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
    app->set_CanPlayMusic(true);
    EXPECT_TRUE(CocosDenshion::SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
}

// ---------------------------------------------------------------------------
// netSend and the receive entry points

typedef AppDelegateFixture AppDelegateNet;

TEST_F(AppDelegateNet, NetSendFramesThePacketOnTheGameConnectionOnly) {
    Iocp::Android::TcpClient& game = app->getGameClient();
    // In capture mode the frames are kept in memory for GetCapturedFrames, so no server has to
    // listen on the address used below. It must be set before Connect.
    game.SetCaptureMode(true);
    Tessarine::NetPacket_IntIntString handshake(6);
    handshake.n1 = 916;
    handshake.n2 = 916;
    handshake.str1 = "chs";

    app->netSend(handshake);  // not connected: dropped
    // Connect only begins the connection. The client reaches the connected state when mainLoop
    // next updates it, and until then netSend drops packets and does not queue them, so the first
    // two handshakes never appear among the frames.
    ASSERT_TRUE(game.Connect("127.0.0.1", 1));
    app->netSend(handshake);  // still connecting
    EXPECT_TRUE(game.GetCapturedFrames().empty());
    app->mainLoop();
    ASSERT_EQ(Iocp::Android::TcpClient::kStateConnected, game.GetState());

    app->netSend(handshake);
    Tessarine::NetPacket_Int query(46);
    app->netSend(query);
    // Too long for the 16-bit length: never sent.
    Tessarine::NetPacket_String huge(57);
    huge.str1 = XString(std::string(70000, 'x').c_str());
    app->netSend(huge);

    // Each frame starts with the id and the length, two bytes each, low byte first. The length
    // counts the whole frame with its header: the first has 12 bytes (0x0C) and the second 5. The
    // huge packet would need more than 65535 and is missing from the list.
    const std::vector<Bytes> expected = {
        {0x06, 0x00, 0x0C, 0x00, 0xA1, 0x1C, 0xA1, 0x1C, 0x06, 'c', 'h', 's'},
        {0x2E, 0x00, 0x05, 0x00, 0x00},
    };
    EXPECT_EQ(expected, game.GetCapturedFrames());
    EXPECT_TRUE(app->getSvrlistClient().GetCapturedFrames().empty());
}

// Builds a frame as the server would send it. Frame(52, {1, 2}) gives 34 00 06 00 01 02.
Bytes Frame(unsigned short id, const Bytes& payload) {
    Bytes f = {static_cast<unsigned char>(id & 0xFF), static_cast<unsigned char>(id >> 8), 0, 0};
    f.insert(f.end(), payload.begin(), payload.end());
    // The length can be filled in only now, because it covers the header and the payload together.
    // It has 16 bits, so a payload may have at most 65531 bytes.
    f[2] = static_cast<unsigned char>(f.size() & 0xFF);
    f[3] = static_cast<unsigned char>(f.size() >> 8);
    return f;
}

// Packs several frames into one packet with id 1. Its payload is the unpacked size in two bytes,
// low byte first, followed by the zlib stream.
Bytes Merged(const Bytes& inner) {
    // compressBound gives the largest size the output can need. compress then puts the real size
    // into zsize, and the resize below cuts off the unused rest, which would otherwise be sent as
    // part of the stream.
    uLongf zsize = compressBound(static_cast<uLong>(inner.size()));
    Bytes z(zsize);
    // ASSERT macros need a function returning void, so a failure here is recorded and the function
    // carries on.
    EXPECT_EQ(Z_OK, compress(z.data(), &zsize, inner.data(), static_cast<uLong>(inner.size())));
    z.resize(zsize);
    Bytes payload = {static_cast<unsigned char>(inner.size() & 0xFF), static_cast<unsigned char>(inner.size() >> 8)};
    payload.insert(payload.end(), z.begin(), z.end());
    return Frame(1, payload);
}

// The application object with its selection by id recorded.
class RecordingApp : public AppDelegate {
public:
    std::vector<unsigned short> ids;

protected:
    // Records the id before handing the packet on, so an id is kept whatever the base class makes
    // of it. Packets unpacked from a merged one come through this virtual method again, which puts
    // their ids in the list behind the 1.
    bool DispatchGamePacket(Iocp::Android::TcpClient* client, unsigned short id,
                            const Tessarine::NetReadStream& stream) override {
        ids.push_back(id);
        return AppDelegate::DispatchGamePacket(client, id, stream);
    }
};

TEST_F(AppDelegateNet, MergedPacketArrivesThroughTheApplicationsReceiveEntry) {
    // The fixture's object has to go before the recorder is constructed, as two application
    // objects may not exist at once.
    app.reset();
    RecordingApp recorder;
    // Every game frame reaches the heartbeat through the application object.
    EXPECT_TRUE(recorder.NetDispatch::OnServerMsgReturn ==
                KDX::Delegate<void()>(static_cast<AppDelegate*>(&recorder), &AppDelegate::OnServerMsgReturn));

    // The three inner frames have 6, 4 and 5 bytes, 15 in all. The empty payload of the second
    // checks that a frame of nothing but a header does not upset the split.
    Bytes inner = Frame(52, {1, 2});
    const Bytes second = Frame(60, {});
    const Bytes third = Frame(3, {9});
    inner.insert(inner.end(), second.begin(), second.end());
    inner.insert(inner.end(), third.begin(), third.end());
    Bytes merged = Merged(inner);
    // Bound as the game client's receive delegate, as start-up binds it.
    Iocp::Android::TcpClient::EventDelegate receive(static_cast<AppDelegate*>(&recorder),
                                                    &AppDelegate::onReceiveClientData);
    receive(&recorder.getGameClient(), merged.data(), static_cast<long>(merged.size()));
    // The merged packet itself comes first, then its contents in the order they were packed.
    EXPECT_EQ((std::vector<unsigned short>{1, 52, 60, 3}), recorder.ids);

    // The server-list entry does not use the game selection.
    Bytes list = Frame(52, {1});
    recorder.onReceiveSvrlistData(&recorder.getSvrlistClient(), list.data(), static_cast<long>(list.size()));
    // The count is still four from before, so id 52 arriving on the server-list connection did not
    // pass through DispatchGamePacket.
    EXPECT_EQ(4u, recorder.ids.size());
}

// ---------------------------------------------------------------------------
// The UI stack without a main game layer

typedef AppDelegateFixture AppDelegateUiStack;

TEST_F(AppDelegateUiStack, ForwardersDoNothingWithoutAMainGameLayer) {
    ASSERT_EQ(nullptr, app->getMainGameLayer());
    cocos2d::CCNode* dialog = cocos2d::CCNode::create();
    // create returns an autoreleased node. This reference of our own keeps it alive through the
    // calls, so that its count and parent can be read afterwards.
    dialog->retain();
    const unsigned int references = dialog->retainCount();
    app->pushCenterUI(dialog, 1);
    app->replaceCenterUI(dialog);
    app->popTopmostUI(dialog, true);
    app->closeTopmostUI();
    app->pushCenterUI(nullptr, 0);
    EXPECT_EQ(nullptr, dialog->getParent());
    EXPECT_FALSE(dialog->isRunning());
    // An equal count shows that no forwarder kept a reference to the dialog or gave one away,
    // which would leak it or free it too early.
    EXPECT_EQ(references, dialog->retainCount());
    dialog->release();
}

// ---------------------------------------------------------------------------
// Start-up, the frame-rate check and exit

class AppDelegateStartup : public AppDelegateFixture {
protected:
    void SetUp() override {
        // The base SetUp must run first, because it makes the bundle folder this file is written
        // into.
        AppDelegateFixture::SetUp();
        writeBundle("config/rn_client.xml", "<client language=\"chs\"/>");
    }
    // The frame size has to be set before the launch, which works out the resolution policy from
    // it. An ASSERT inside this helper leaves only the helper, and the test itself goes on with
    // the failure recorded.
    void launchWithFrame(float w, float h) {
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, w, h);
        ASSERT_TRUE(app->applicationDidFinishLaunching());
    }
};

// The r in the table is the screen's aspect ratio divided by that of the 1280x720 design. For
// 960x640 it is 1.5 / 1.778 = 0.844, for 2560x1080 it is 2.370 / 1.778 = 1.33. Shapes near the
// design fill the screen and lose a border; those further off in either direction are shown whole.
TEST_F(AppDelegateStartup, DesignResolutionPolicyFollowsTheScreensShape) {
    struct Case {
        float w;
        float h;
        cocos2d::ResolutionPolicy policy;
    };
    const Case cases[] = {
        {2048, 1536, cocos2d::kResolutionShowAll},  // r = 0.75
        {1136, 640, cocos2d::kResolutionNoBorder},  // r ~ 0.998
        {960, 640, cocos2d::kResolutionNoBorder},   // r ~ 0.844
        {1024, 768, cocos2d::kResolutionShowAll},   // r = 0.75
        {2560, 1080, cocos2d::kResolutionShowAll},  // r ~ 1.33
    };
    for (const Case& c : cases) {
        // Each case is a launch of its own. The old object goes before the engine is purged, the
        // folders are set again after it, and only then is the next object made.
        app.reset();
        engine_test_support::purgeEngine();
        useFolders();
        app.reset(new AppDelegate());
        launchWithFrame(c.w, c.h);
        cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
        EXPECT_EQ(c.policy, view->getResolutionPolicy()) << c.w << "x" << c.h;
        EXPECT_EQ(static_cast<int>(c.policy), app->getResolutionPolicy());
        EXPECT_EQ(1280, view->getDesignResolutionSize().width);
        EXPECT_EQ(720, view->getDesignResolutionSize().height);
    }
}

// The ten layout anchors: 0 covers the visible area, 1..9 are the largest
// 16:10 box at keypad point n of it, all carrying the visible origin.
TEST_F(AppDelegateStartup, AnchorNodesFrameTheVisibleArea) {
    struct Case {
        cocos2d::CCPoint origin;
        cocos2d::CCSize visible;
        cocos2d::CCSize box;
        cocos2d::CCPoint at[10];
    };
    const Case cases[] = {
        // Wider than 16:10: the box is as high as the area, free width 112.
        {{0, 0}, {1136, 640}, {1024, 640},
         {{0, 0}, {0, 0}, {56, 0}, {112, 0}, {0, 0}, {56, 0}, {112, 0}, {0, 0}, {56, 0}, {112, 0}}},
        // Taller than 16:10 with an origin (a 16:10 window under no-border):
        // the box is as wide as the area, free height 40, shifted by the origin.
        {{0, 40}, {1280, 840}, {1280, 800},
         {{0, 40}, {0, 40}, {0, 40}, {0, 40}, {0, 60}, {0, 60}, {0, 60}, {0, 80}, {0, 80}, {0, 80}}},
        // Origin on both axes; the 16:10 side is rounded down.
        {{10, 20}, {1001, 500}, {800, 500},
         {{10, 20}, {10, 20}, {110.5f, 20}, {211, 20}, {10, 20}, {110.5f, 20}, {211, 20}, {10, 20},
          {110.5f, 20}, {211, 20}}},
    };
    // Each turn calls createAnchorNodes again on the same object, so the sizes and positions must
    // be those of the latest call. In the table the column is (n - 1) % 3 and the row (n - 1) / 3,
    // counted from the bottom left: anchor 6 is the right end of the middle row, {112, 0} in the
    // first case and {0, 60} in the second.
    for (const Case& c : cases) {
        app->createAnchorNodes(c.origin, c.visible);
        for (int n = 0; n < AppDelegate::kAnchorCount; ++n) {
            cocos2d::CCNode* anchor = app->getAnchorNode(n);
            ASSERT_NE(nullptr, anchor);
            EXPECT_EQ(nullptr, anchor->getParent());
            const cocos2d::CCSize expected = n == 0 ? c.visible : c.box;
            EXPECT_FLOAT_EQ(expected.width, anchor->getContentSize().width) << n;
            EXPECT_FLOAT_EQ(expected.height, anchor->getContentSize().height) << n;
            EXPECT_FLOAT_EQ(c.at[n].x, anchor->getPosition().x) << n;
            EXPECT_FLOAT_EQ(c.at[n].y, anchor->getPosition().y) << n;
        }
    }
    // Valid indices run from 0 to kAnchorCount - 1. One step outside on either side gives null and
    // reads nothing past the array.
    EXPECT_EQ(nullptr, app->getAnchorNode(-1));
    EXPECT_EQ(nullptr, app->getAnchorNode(10));
}

TEST_F(AppDelegateStartup, LaunchMakesTheAnchorsOnTheView) {
    launchWithFrame(1136, 640);
    cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    const cocos2d::CCSize visible = view->getVisibleSize();
    const cocos2d::CCPoint origin = view->getVisibleOrigin();
    ASSERT_NE(nullptr, app->getAnchorNode(0));
    EXPECT_FLOAT_EQ(visible.width, app->getAnchorNode(0)->getContentSize().width);
    EXPECT_FLOAT_EQ(origin.x, app->getAnchorNode(0)->getPosition().x);
    ASSERT_NE(nullptr, app->getAnchorNode(9));
    // The visible area here is 1278x720, wider than 16:10, so the box of the numbered anchors
    // takes its full height. On a screen narrower than 16:10 the two heights would differ.
    EXPECT_FLOAT_EQ(visible.height, app->getAnchorNode(9)->getContentSize().height);
}

TEST_F(AppDelegateStartup, LaunchWiresTheFrameHookTouchAndCache) {
    const engine_test_support::DebugLogLines debugLines;
    launchWithFrame(1280, 720);
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    EXPECT_TRUE(Logged("init Config finished"));
    EXPECT_NE(nullptr, director->getNativeTouchDispatcher());
    EXPECT_NEAR(1.0 / 30.0, director->getAnimationInterval(), 1e-9);
    EXPECT_FALSE(director->isDisplayStats());
    ASSERT_NE(nullptr, app->getFileCache());
    // The application object's cache and the one installed in the file utilities must be the same
    // object, or PurgeCachedData would empty a cache that no file is read through.
    EXPECT_EQ(app->getFileCache(), cocos2d::CCFileUtils::sharedFileUtils()->getCacheFileUtils());

    // The per-frame hook updates the clients: a capture connection is
    // announced by the director's frames (a new timer starts on its second).
    long connected = -1;
    app->getGameClient().SetCaptureMode(true);
    // The lambda holds a reference to the local variable, so it may be called only while this test
    // body is running. The starting value of -1 tells "never called" from a reported result.
    app->getGameClient().m_ConnectDelegate = [&connected](Iocp::Android::TcpClient*, void*, long ok) {
        connected = ok;
    };
    app->getGameClient().Connect("127.0.0.1", 1);
    director->runWithScene(cocos2d::CCScene::create());
    for (int i = 0; i < 2; ++i) {
        // The stepped clock does not move by itself. Without this step the frames would have no
        // time between them and the timer would not fire.
        cocos2d::CCClock::advance(1.0 / 30.0);
        director->mainLoop();
    }
    EXPECT_EQ(1, connected);

    // PurgeCachedData empties the file cache.
    cocos2d::CCByteArray* bytes = cocos2d::CCByteArray::create("abc", 3);
    app->getFileCache()->cacheFileData("some/file", "rb", bytes);
    // Gives up the test's own reference. The entry is still found below, and it goes only when
    // PurgeCachedData is called.
    bytes->release();
    EXPECT_TRUE(app->getFileCache()->isPathCached("some/file"));
    app->PurgeCachedData();
    EXPECT_FALSE(app->getFileCache()->isPathCached("some/file"));
}

TEST_F(AppDelegateStartup, FrameRateCheckHonoursLowEnergyAndTheLock) {
    // The profile has to be on disk before the launch, which loads it and sets the frame interval
    // from it: 0.05 s in low-energy mode against 1/30 s otherwise.
    writeData("rn_profile.xml", "<profile><set_up low_energy=\"1\"/></profile>");
    launchWithFrame(1280, 720);
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    EXPECT_TRUE(app->isLowEnergyModel());
    EXPECT_NEAR(0.05, director->getAnimationInterval(), 1e-9);

    // The battery reads level 81, not charging: 0.05 s.
    app->set_LowEnergyModel(false);
    app->customAnimationInterval();
    EXPECT_NEAR(1.0 / 30.0, director->getAnimationInterval(), 1e-9);
    app->set_LowEnergyModel(true);
    EXPECT_STREQ("1", app->getProfile().FindAttribValueEx("set_up/low_energy").c_str());
    app->setFrameIntervalLock(true);
    // Low-energy mode is on again, but with the lock set the check leaves the interval at 1/30 s.
    app->customAnimationInterval();
    EXPECT_NEAR(1.0 / 30.0, director->getAnimationInterval(), 1e-9);
    app->setFrameIntervalLock(false);
    // The 2 s check runs it from the scheduler.
    director->runWithScene(cocos2d::CCScene::create());
    // 25 frames of 0.1 s make 2.5 s. That passes the 2 s period with room for the first frame, on
    // which a new timer only starts. This time the interval changes with no direct call to
    // customAnimationInterval.
    for (int i = 0; i < 25; ++i) {
        cocos2d::CCClock::advance(0.1);
        director->mainLoop();
    }
    EXPECT_NEAR(0.05, director->getAnimationInterval(), 1e-9);
}

TEST_F(AppDelegateStartup, MissingConfigurationStopsTheStart) {
    const engine_test_support::DebugLogLines debugLines;
    std::filesystem::remove(bundle + "/config/rn_client.xml");
    // launchWithFrame cannot be used here, because it asserts that the launch succeeds.
    cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
    EXPECT_FALSE(app->applicationDidFinishLaunching());
    EXPECT_TRUE(Logged("LoadXmlFromFile(config/rn_client.xml) failed to load xml file"));
    EXPECT_FALSE(Logged("init Config finished"));
}

TEST_F(AppDelegateStartup, ExitSavesTheProfileAndLetsGo) {
    launchWithFrame(1280, 720);
    app->setChosenServer("Local", "127.0.0.1", 7002, 1);
    // The director runs the exit sequence as it ends.
    engine_test_support::purgeEngine();
    useFolders();
    EXPECT_EQ(nullptr, app->getFileCache());
    EXPECT_EQ(nullptr, cocos2d::CCFileUtils::sharedFileUtils()->getCacheFileUtils());
    EXPECT_EQ(nullptr, cocos2d::CCMenuItem::getClickSoundPlayer());
    const Bytes saved = ReadFile(data + "/rn_profile.xml");
    // The size is asserted first, since reading the first and last byte of an empty vector is
    // undefined. Four bytes are the mark of three and the closing zero.
    ASSERT_GE(saved.size(), 4u);
    EXPECT_EQ(0xEF, saved[0]);
    EXPECT_EQ(0, saved.back());
    // The port was set after the launch and never saved by the test, so finding it in the file
    // shows that the exit itself wrote the profile.
    EXPECT_NE(std::string(saved.begin(), saved.end()).find("port=\"7002\""), std::string::npos);
}

// ---------------------------------------------------------------------------
// The run's managers

typedef AppDelegateFixture AppDelegateManagers;

// No launch and no configuration are needed: the managers and the cache are there on a freshly
// made object.
TEST_F(AppDelegateManagers, TheApplicationMakesItsManagersAndAnEmptyVoiceChatCache) {
    EXPECT_NE(nullptr, app->getDownFileManager());
    EXPECT_NE(nullptr, app->getAssembleManager());
    const stl::shared_ptr<Tessarine::QMVoiceChatCache> cache = app->getVoiceChatCache();
    ASSERT_TRUE(cache);
    EXPECT_EQ(0u, cache->GetCount());
    // One cache for the run: every caller reaches the same one.
    EXPECT_EQ(cache.get(), app->getVoiceChatCache().get());
}

}  // namespace appdelegate_test
