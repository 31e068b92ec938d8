/*
 * These tests drive CCFileUtils against real files in a temporary folder that the fixture builds
 * for each test and removes afterwards. They cover reading whole files, refusing names and modes,
 * resolving paths, choosing the writable folder and keeping file bytes between reads. Most go
 * through the shared object, whose bundle root and writable path SetUp points into that folder;
 * the others build a subclass that replaces the chunk reader or the wall clock and must set its
 * roots themselves. Log output goes through a handler into one global list, so a test that expects
 * several messages clears the list between them. Byte arrays come back owned by the caller, hence
 * the release after each successful read.
 */
#include "cocos2d/CCFileUtils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cocos2d/CCCommon.h"

using namespace cocos2d;

namespace ccfileutils_test {

std::vector<std::string> g_lines;
void CaptureLog(const char* line) { g_lines.push_back(line); }

// Matches a part of a line against everything captured since the last clear. A line left from an
// earlier step would satisfy a later check, so clear g_lines first when the same message may occur
// twice.
bool Logged(const char* part) {
    for (const std::string& l : g_lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// Rewrites an existing file in place, so it stays the same file on disk; the kept-file test
// depends on that. The stream is a temporary, so the content is flushed and the file closed before
// the function returns.
void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A failed stat ends the expression before st is read, so a missing path gives false.
bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Sets or clears an environment variable for one test and puts it back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // The old value is copied into m_old before the change, because the pointer from getenv
        // may no longer hold it after setenv or unsetenv.
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (old) m_old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_had) {
            setenv(m_name.c_str(), m_old.c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

private:
    std::string m_name;
    std::string m_old;
    // Tells a variable that was unset from one that was set to an empty value; the destructor must
    // unset the first and restore the second.
    bool m_had;
};

// Delivers at most a few bytes per read and then reports the end, as a
// file cut short while it is read.
class ShortReadFileUtils : public CCFileUtils {
public:
    explicit ShortReadFileUtils(long limit) : m_left(limit) {}
    long readChunk(int fd, void* buffer, size_t count) override {
        // A return of 0 is what a read gives at the end of a file, so the caller sees a file that
        // stops early and not an error.
        if (m_left <= 0) return 0;
        size_t n = count < static_cast<size_t>(m_left) ? count : static_cast<size_t>(m_left);
        long got = CCFileUtils::readChunk(fd, buffer, n);
        // Only delivered bytes use up the allowance. With a limit of 4 and a ten byte file, the
        // first call is cut to 4 bytes and leaves 0, and the next call reports the end.
        if (got > 0) m_left -= got;
        return got;
    }

private:
    long m_left;
};

// Sees every file as long settled: its wall clock runs an hour ahead.
class SettledFileUtils : public CCFileUtils {
public:
    // Files written a moment ago look an hour old, so a test can watch them being kept without
    // waiting.
    int64_t wallClockSeconds() override { return CCFileUtils::wallClockSeconds() + 3600; }
};

// Takes the length from the array, so zero bytes inside the data are not lost. Null becomes a
// visible text, which turns a failed read into a mismatch instead of a crash.
std::string Text(const CCByteArray* a) {
    return a ? std::string(reinterpret_cast<const char*>(a->getData()), a->getLength()) : "(null)";
}

// Sets a file's modification time, seconds before now.
void SetModifiedAgo(const std::string& path, int seconds) {
    // utimensat takes the access time first and the modification time second; both get the same
    // value here. The file's change time cannot be set this way and moves to the present.
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class FileUtilsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/ccfileutils_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        m_bundle = m_root + "/bundle";
        m_data = m_root + "/data";
        WriteFile(m_bundle + "/config/a.xml", "<a>1</a>");
        WriteFile(m_bundle + "/empty.bin", "");
        // Lies beside the bundle: a relative name reaches it only by climbing out, while an
        // absolute path names it directly.
        WriteFile(m_root + "/secret.txt", "outside");
        std::filesystem::create_directories(m_bundle + "/folder");
        g_lines.clear();
        CCSetLogHandler(CaptureLog);
        fu()->setBundleRoot(m_bundle);
        // The data folder is only named here, not created; the writable folder test checks that it
        // does not exist yet.
        fu()->setWritablePath(m_data);
    }
    void TearDown() override {
        CCFileUtils::purgeFileUtils();
        CCSetLogHandler(nullptr);
        // Passing an error code keeps remove_all from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    // Asks for the shared object on each call, so no pointer is held across the purge in TearDown.
    CCFileUtils* fu() { return CCFileUtils::sharedFileUtils(); }

    std::string m_root, m_bundle, m_data;
};

struct RefusedName {
    const char* name;
};

// The names climb out directly, climb out after going down a folder, or, like "config/..", only
// come back to the root itself.
const RefusedName kRefusedNames[] = {
    {"../secret.txt"}, {"config/../../secret.txt"}, {".."}, {"config/.."}, {""},
};

}  // namespace ccfileutils_test

using ccfileutils_test::FileUtilsFixture;
using ccfileutils_test::Logged;

TEST_F(FileUtilsFixture, ReadsBundleFilesWhole) {
    CCByteArray* a = fu()->getFileData("config/a.xml", "rb", false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getLength(), 8u);
    EXPECT_EQ(std::memcmp(a->getData(), "<a>1</a>", 8), 0);
    // Index 8 is one past the reported length: the buffer holds an extra zero byte that getLength
    // does not count.
    EXPECT_EQ(a->getData()[8], 0);  // readers may treat it as text
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_EQ(a->autoreleaseCount(), 0u);
    a->release();

    // Only relative names are confined to the bundle; an absolute path outside it is read.
    CCByteArray* abs = fu()->getFileData((m_root + "/secret.txt").c_str(), "r", true);
    ASSERT_NE(abs, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(abs->getData()), abs->getLength()), "outside");
    abs->release();

    // An empty file gives an array of length 0, not null, so callers can tell it from a missing
    // one.
    CCByteArray* empty = fu()->getFileData("empty.bin", "rb", false);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getLength(), 0u);
    EXPECT_EQ(empty->getData()[0], 0);
    empty->release();
    EXPECT_TRUE(ccfileutils_test::g_lines.empty());
}

TEST_F(FileUtilsFixture, MissingAndNonFilesGiveNull) {
    EXPECT_EQ(fu()->getFileData("config/none.xml", "rb", false), nullptr);
    EXPECT_EQ(fu()->getFileData((m_root + "/none").c_str(), "rb", false), nullptr);
    EXPECT_TRUE(ccfileutils_test::g_lines.empty());  // callers report missing files
    // The log check stands before this read and the pipe, so it says nothing about what those two
    // log.
    EXPECT_EQ(fu()->getFileData("folder", "rb", false), nullptr);
    // Opening a pipe for reading normally waits for a writer, and none exists here, so a plain
    // blocking open would stall the test run.
    std::string fifo = m_bundle + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(fu()->getFileData("pipe", "rb", false), nullptr);  // and does not hang
}

TEST_F(FileUtilsFixture, NullArgumentsAndWritingModesAreRefused) {
    EXPECT_EQ(fu()->getFileData(nullptr, "rb", false), nullptr);
    EXPECT_TRUE(Logged("CCFileUtils::getFileData (! pszFileName) || (! pszMode)!"));
    // Needed because the message already captured also contains "(! pszMode)" and would satisfy
    // the next check by itself.
    ccfileutils_test::g_lines.clear();
    EXPECT_EQ(fu()->getFileData("config/a.xml", nullptr, false), nullptr);
    EXPECT_TRUE(Logged("(! pszMode)"));
    ccfileutils_test::g_lines.clear();
    EXPECT_EQ(fu()->getFileData("config/a.xml", "wb", false), nullptr);
    EXPECT_TRUE(Logged("refused the mode"));
    // Opening with "wb" would have emptied the file; finding the old content shows the mode was
    // refused before any such open.
    std::ifstream in(m_bundle + "/config/a.xml");
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "<a>1</a>");
}

TEST_F(FileUtilsFixture, NamesThatLeaveTheBundleAreRefused) {
    for (const auto& c : ccfileutils_test::kRefusedNames) {
        ccfileutils_test::g_lines.clear();
        EXPECT_EQ(fu()->getFileData(c.name, "rb", false), nullptr) << c.name;
        EXPECT_TRUE(Logged("refused the name")) << c.name;
        EXPECT_EQ(fu()->fullPathForFilename(c.name), "") << c.name;
        EXPECT_EQ(fu()->getIOSPath(c.name), "") << c.name;
        EXPECT_FALSE(fu()->isFileExist(c.name)) << c.name;
    }
    // Dots inside names are fine.
    ccfileutils_test::WriteFile(m_bundle + "/a..b/..c", "ok");
    CCByteArray* a = fu()->getFileData("a..b/..c", "rb", false);
    ASSERT_NE(a, nullptr);
    a->release();
    a = fu()->getFileData("./config/a.xml", "rb", false);
    ASSERT_NE(a, nullptr);
    a->release();
}

TEST_F(FileUtilsFixture, FilesAboveTheBoundAreRefusedBeforeAllocating) {
    const std::string big = m_bundle + "/big.bin";
    ccfileutils_test::WriteFile(big, "");
    // One byte over the limit, the smallest size that has to be refused.
    std::filesystem::resize_file(big, static_cast<std::uintmax_t>(CCFileUtils::kMaxFileSize) + 1u);  // sparse
    EXPECT_EQ(fu()->getFileData("big.bin", "rb", false), nullptr);
    EXPECT_TRUE(Logged("too large"));
}

TEST_F(FileUtilsFixture, ShortReadLowersTheLength) {
    ccfileutils_test::WriteFile(m_bundle + "/ten.bin", "0123456789");
    // A separate object from the shared one. The file has ten bytes but only "0123" arrives, so
    // the length must drop to 4 and the closing zero must move to index 4.
    ccfileutils_test::ShortReadFileUtils utils(4);
    utils.setBundleRoot(m_bundle);
    CCByteArray* a = utils.getFileData("ten.bin", "rb", false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getLength(), 4u);
    EXPECT_EQ(std::memcmp(a->getData(), "0123", 4), 0);
    EXPECT_EQ(a->getData()[4], 0);
    a->release();
}

TEST_F(FileUtilsFixture, PathsResolveUnderTheBundle) {
    EXPECT_EQ(fu()->getBundleRoot(), m_bundle);
    EXPECT_EQ(fu()->fullPathForFilename("config/a.xml"), m_bundle + "/config/a.xml");
    // fullPathForFilename only builds the path and does not need the file to exist; getIOSPath
    // below gives an empty string for a missing file or a folder.
    EXPECT_EQ(fu()->fullPathForFilename("not/there.png"), m_bundle + "/not/there.png");
    EXPECT_EQ(fu()->fullPathForFilename("/etc/x"), "/etc/x");
    EXPECT_EQ(fu()->fullPathForFilename(nullptr), "");
    EXPECT_EQ(fu()->getIOSPath("config/a.xml"), m_bundle + "/config/a.xml");
    EXPECT_EQ(fu()->getIOSPath("not/there.png"), "");
    EXPECT_EQ(fu()->getIOSPath("folder"), "");
    EXPECT_EQ(fu()->getIOSPath(nullptr), "");
    EXPECT_TRUE(fu()->isFileExist("config/a.xml"));
    EXPECT_TRUE(fu()->isFileExist(m_root + "/secret.txt"));
    EXPECT_FALSE(fu()->isFileExist("folder"));
    EXPECT_FALSE(fu()->isFileExist(""));
    EXPECT_TRUE(fu()->isAbsolutePath("/a"));
    EXPECT_FALSE(fu()->isAbsolutePath("a"));

    fu()->setBundleRoot(m_bundle + "///");
    EXPECT_EQ(fu()->getBundleRoot(), m_bundle);
    // The tilde is resolved from HOME, which is pointed at the test's root so that the expected
    // path is known.
    ccfileutils_test::ScopedEnv home("HOME", m_root.c_str());
    EXPECT_EQ(fu()->fullPathForFilename("~/secret.txt"), m_root + "/secret.txt");
    CCByteArray* a = fu()->getFileData("~/secret.txt", "rb", false);
    ASSERT_NE(a, nullptr);
    a->release();
}

TEST_F(FileUtilsFixture, WritableAndTemporaryFolders) {
    // Must come before getWritablePath, which creates the folder as a side effect.
    EXPECT_FALSE(ccfileutils_test::IsDirectory(m_data));
    EXPECT_EQ(fu()->getWritablePath(), m_data);
    EXPECT_TRUE(ccfileutils_test::IsDirectory(m_data));
    EXPECT_EQ(fu()->getTempPath(), m_data + "/tmp");
    EXPECT_TRUE(ccfileutils_test::IsDirectory(m_data + "/tmp"));

    fu()->setWritablePath(m_root + "/other/");
    EXPECT_EQ(fu()->getWritablePath(), m_root + "/other");
    EXPECT_EQ(fu()->getTempPath(), m_root + "/other/tmp");
}

TEST_F(FileUtilsFixture, DefaultWritableFolderFollowsXdgThenHome) {
    {
        ccfileutils_test::ScopedEnv xdg("XDG_DATA_HOME", (m_root + "/xdg/").c_str());
        fu()->setWritablePath("");
        EXPECT_EQ(fu()->getWritablePath(), m_root + "/xdg/tessarine");
        EXPECT_TRUE(ccfileutils_test::IsDirectory(m_root + "/xdg/tessarine"));
    }
    {
        // A relative XDG_DATA_HOME is passed over, and the path falls back to .local/share under
        // HOME. Both variables return to their former values when the block ends.
        ccfileutils_test::ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        ccfileutils_test::ScopedEnv home("HOME", m_root.c_str());
        fu()->setWritablePath("");
        EXPECT_EQ(fu()->getWritablePath(), m_root + "/.local/share/tessarine");
    }
}

TEST_F(FileUtilsFixture, PopupNotifyReportsFailedReads) {
    EXPECT_FALSE(fu()->isPopupNotify());
    fu()->getFileData("config/none.xml", "rb", false);
    EXPECT_FALSE(Logged("Get data from file"));
    fu()->setPopupNotify(true);
    EXPECT_TRUE(fu()->isPopupNotify());
    fu()->getFileData("config/none.xml", "rb", false);
    // The message carries the name as the caller gave it, not the resolved path.
    EXPECT_TRUE(Logged("Get data from file(config/none.xml) failed!"));
    fu()->setPopupNotify(false);
}

// A font is read again after every purge; its bytes are kept while the file
// is unchanged, and never once it has changed.
TEST_F(FileUtilsFixture, KeptFilesAreReadOnceWhileTheFileStaysTheSame) {
    using ccfileutils_test::Text;
    const std::string font = m_bundle + "/font/kept.ttf";
    ccfileutils_test::WriteFile(font, "face-one");
    auto utils = std::make_unique<ccfileutils_test::SettledFileUtils>();
    utils->setBundleRoot(m_bundle);
    CCByteArray* first = utils->getKeptFileData("font/kept.ttf");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Text(first), "face-one");
    // A new set of utilities, as after a purge: the same bytes, not read again.
    utils = std::make_unique<ccfileutils_test::SettledFileUtils>();
    utils->setBundleRoot(m_bundle);
    CCByteArray* again = utils->getKeptFileData("font/kept.ttf");
    // The first array is still held, so its address cannot have been reused: equal pointers mean
    // the same array. It came from another object, so the kept bytes outlive the one that read
    // them.
    EXPECT_EQ(again, first);
    again->release();
    first->release();

    struct Change {
        const char* what;
        std::function<void()> make;
        const char* expected;
    };
    // The changes run in order on one file, each starting from the last one's result. "face-one",
    // "face-two" and "face-3re" are all 8 bytes, so size alone cannot reveal the first two
    // changes.
    const Change changes[] = {
        {"rewritten in place, same size, an older time",
         [&] {
             // The same file with an older modification time: a check for a newer time would miss
             // it.
             ccfileutils_test::WriteFile(font, "face-two");
             ccfileutils_test::SetModifiedAgo(font, 600);
         },
         "face-two"},
        {"replaced by another file of the same size",
         [&] {
             ccfileutils_test::WriteFile(font + ".new", "face-3re");
             // The rename puts a different file under the old name.
             std::filesystem::rename(font + ".new", font);
         },
         "face-3re"},
        {"grown", [&] { std::ofstream(font, std::ios::app) << "+"; }, "face-3re+"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        CCByteArray* before = utils->getKeptFileData("font/kept.ttf");
        change.make();
        CCByteArray* after = utils->getKeptFileData("font/kept.ttf");
        EXPECT_EQ(Text(after), change.expected);
        // The old array is released only after this comparison; freed earlier, its address could
        // be handed to the new one and the check would fail by chance.
        EXPECT_NE(after, before);
        if (before) before->release();
        if (after) after->release();
    }
    std::filesystem::remove(font);
    EXPECT_EQ(utils->getKeptFileData("font/kept.ttf"), nullptr);
}

TEST_F(FileUtilsFixture, KeptFilesFollowTheSearchOrder) {
    using ccfileutils_test::Text;
    ccfileutils_test::WriteFile(m_bundle + "/font/f.ttf", "bundle");
    // The download folder under the writable path is searched before the bundle.
    ccfileutils_test::WriteFile(m_data + "/download/font/f.ttf", "download");
    ccfileutils_test::SettledFileUtils utils;
    utils.setBundleRoot(m_bundle);
    utils.setWritablePath(m_data);
    CCByteArray* a = utils.getKeptFileData("font/f.ttf");
    EXPECT_EQ(Text(a), "download");
    // With the first match gone, the next call must search again and find the bundle's copy,
    // although the download's bytes were read before.
    std::filesystem::remove(m_data + "/download/font/f.ttf");
    CCByteArray* b = utils.getKeptFileData("font/f.ttf");
    EXPECT_EQ(Text(b), "bundle");
    EXPECT_EQ(utils.getKeptFileData("../secret.txt"), nullptr);
    EXPECT_EQ(utils.getKeptFileData(nullptr), nullptr);
    if (a) a->release();
    if (b) b->release();
}

// A file changed within the last tick of the file clock may change again
// without its times moving, so it is read each time until it has settled.
TEST_F(FileUtilsFixture, AFreshlyWrittenFileIsNotKept) {
    ccfileutils_test::WriteFile(m_bundle + "/font/fresh.ttf", "fresh");
    // Uses the shared object with its real clock, so the file counts as just written.
    CCByteArray* a = fu()->getKeptFileData("font/fresh.ttf");
    CCByteArray* b = fu()->getKeptFileData("font/fresh.ttf");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // The caller's reference is the only one, so nothing else is holding on to these bytes.
    EXPECT_EQ(b->retainCount(), 1u);
    a->release();
    b->release();
}
