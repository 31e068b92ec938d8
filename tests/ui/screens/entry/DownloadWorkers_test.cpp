// The update layer's workers run synchronously on the test thread against a
// real nginx serving the update service's folder: the version check, the
// patch download with resume and its install, and the application package.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Language.h"
#include "app/UpdateVersion.h"
#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "engine/EngineTestSupport.h"
#include "support/NginxServer.h"
#include "support/ZipBuilder.h"
#include "ui/screens/entry/DownloadScene.h"

namespace downloadworkers_test {

using kdx_singlebyte::XString;
using Tessarine::CDownloadLayer;
using testsupport::ZipEntry;

// The log handler is a plain function with no context argument, so the captured lines sit behind
// this accessor, where both the handler and the tests reach them. The list outlives a single test,
// which is why WorkersBase::SetUp clears it before installing the handler.
std::vector<std::string>& workersLog() {
    static std::vector<std::string> lines;
    return lines;
}
void captureWorkersLog(const char* line) { workersLog().push_back(line ? line : ""); }
// Matches whole lines, so the expected text has to carry the full URL. A line that merely contains
// the text does not count.
long countLogged(const std::string& line) {
    long n = 0;
    for (const std::string& have : workersLog())
        if (have == line) ++n;
    return n;
}

// Expected texts go through the same lookup as the layer's own, so the comparisons hold for
// whatever the language table returns, including an unchanged source text.
std::string tr(const char* text) { return __language_translate_utf8(text); }
// The format is translated first and the number put in afterwards, because the table is keyed by
// the text with its %d. The cast matters: %d reads an int from the variable arguments, and a long
// has another width on many 64-bit platforms.
std::string trNumber(const char* format, long value) {
    XString text;
    text.Format(__language_translate_format_utf8(format), static_cast<int>(value));
    return text.c_str();
}

// What SaveXmlToFile writes around a document's text.
std::string savedXml(const std::string& text) { return "\xEF\xBB\xBF" + text + std::string(1, '\0'); }

// A loopback port nobody listens on.
int closedPort() {
    // Binds a socket without ever listening on it, asks the kernel which port it gave out, and
    // closes it again, so a later connect to that port is refused at once instead of timing out. A
    // failed bind or getsockname leaves the result 0, which a caller can test for.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zero fill also leaves sin_port at 0, and that is what asks the kernel to pick a free
    // port.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Bytes a deflater cannot shrink, so that a download takes many reads.
std::string noise(size_t size) {
    std::string bytes(size, '\0');
    // A xorshift generator with a fixed seed, so the bytes are the same on every run. The seed
    // must not be 0: shifts and xors of 0 give 0 again, and the result would be a run of zeros
    // that compresses to almost nothing.
    uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Keeps the low 8 bits of the 32-bit state, while the full state carries on to the next
        // round.
        c = static_cast<char>(x);
    }
    return bytes;
}

// The layer with its worker-side fields in reach; its workers run on the
// test thread.
class WorkersLayer : public CDownloadLayer {
public:
    using CDownloadLayer::addState;
    using CDownloadLayer::m_bStop;
    using CDownloadLayer::m_nDownloaded;
    using CDownloadLayer::m_nNewClientVersion;
    using CDownloadLayer::m_nTotalLength;
    using CDownloadLayer::m_strActivityVersion;
    using CDownloadLayer::m_strClientUrl;
    using CDownloadLayer::m_strDownloadFolder;
    using CDownloadLayer::m_strMarketUrl;
    using CDownloadLayer::m_strPatchFile;
    using CDownloadLayer::m_strPatchMD5;
    using CDownloadLayer::m_nPatchVersion;
    using CDownloadLayer::m_strPlatformFolder;
    using CDownloadLayer::m_strTempFolder;
    using CDownloadLayer::m_strUpdateUrl;
    using CDownloadLayer::m_vUpdateServers;
    using CDownloadLayer::takeState;

    // Every (done, total) the check's fetches reported.
    std::vector<std::pair<long, long>> checkReports;
    // Cut the patch transfer once some bytes (but not all) have arrived.
    bool cutPatchDownload = false;
    // The byte count at which the cut happened, or -1 while there was none. A test has to check it
    // before relying on a partial file, since a transfer reported in one piece is never cut.
    long cutAt = -1;

    // Records the pair before passing it on, so the order of reports is kept. Failure codes arrive
    // here too, as a negative total: (0, -1006) is a code and not a length.
    bool onCheckUpdateCallback(long done, long total) override {
        checkReports.emplace_back(done, total);
        return CDownloadLayer::onCheckUpdateCallback(done, total);
    }
    // The base callback runs first, so the layer has already stored done and total when the cut
    // comes, and the resume record can be written from them. The cut clears its own flag and
    // therefore happens once; a second download on the same layer runs to its end. With total 0 or
    // a negative code there is no cut.
    bool onDownloadFileCallback(long done, long total) override {
        const bool stop = CDownloadLayer::onDownloadFileCallback(done, total);
        if (cutPatchDownload && total > 0 && done > 0 && done < total) {
            cutPatchDownload = false;
            cutAt = done;
            m_bStop = true;
            return true;
        }
        return stop;
    }
    // Stop as the main thread would once the install reaches this entry.
    long stopInstallAt = -1;
    // The flag is set before the base callback is asked, so the base itself answers with a stop
    // for this very entry. The index is reset to -1 so that a later install on the same layer is
    // not stopped again.
    bool onUnzipFileCallback(long index, long count) override {
        if (index == stopInstallAt) {
            stopInstallAt = -1;
            m_bStop = true;
        }
        return CDownloadLayer::onUnzipFileCallback(index, count);
    }
    // The state word, then empty.
    uint32_t takeAll() { return takeState(0xFFFFFFFFu); }
    // The result bits alone (progress aside).
    uint32_t results() { return peekState() & ~static_cast<uint32_t>(kStateProgress); }
};

// A fresh writable folder and an empty bundle for each case.
class WorkersBase : public ::testing::Test {
protected:
    void SetUp() override {
        workersLog().clear();
        cocos2d::CCSetLogHandler(captureWorkersLog);
        // Writing the marker file creates the bundle folder along with it. The bundle stays empty
        // otherwise, so no file a test finds can have come from there.
        ASSERT_TRUE(testsupport::WriteFileBytes(tmp / "bundle/.keep", ""));
        cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
        files->setBundleRoot(tmp / "bundle");
        files->setWritablePath(tmp / "data");
        layer = new WorkersLayer();
        // Asked after setWritablePath, because the download and temp folders lie below the
        // writable path. The tests look into data/download and data/tmp directly, so these folders
        // must be the ones the layer is given.
        const std::vector<std::string> folders = files->getDownloadPath();
        ASSERT_FALSE(folders.empty());
        layer->m_strDownloadFolder = _kdxFileFixupPathExA(folders.front().c_str(), false);
        layer->m_strTempFolder = _kdxFileFixupPathExA(files->getTempPath().c_str(), false);
    }
    void TearDown() override {
        // The layer is reference counted and is released, not deleted. The null check covers a
        // SetUp that failed before creating it, since gtest calls TearDown in that case as well.
        if (layer) layer->release();
        layer = nullptr;
        cocos2d::CCSetLogHandler(nullptr);
        // Drops the shared file utilities with the roots set for this case, so the next case
        // starts from a new instance and not from paths in an old temporary folder.
        cocos2d::CCFileUtils::purgeFileUtils();
    }

    std::string downloadFile(const std::string& name) const { return tmp / ("data/download/" + name); }
    std::string tempFile(const std::string& name) const { return tmp / ("data/tmp/" + name); }

    testsupport::TempDir tmp{"dlworkers"};
    WorkersLayer* layer = nullptr;
};

// ---------------------------------------------------------------------------
// Progress of the callbacks

class DownloadWorkersProgress : public WorkersBase {};

TEST_F(DownloadWorkersProgress, CallbacksShowTheCodeTextOrThePercentage) {
    // Picks which of the layer's four callbacks a row calls. They share one rule for progress but
    // differ in their texts and in the codes they know.
    enum Which { kCheck, kPatch, kApk, kUnzip };
    struct Case {
        Which which;
        long done;
        long total;
        int percent;       // -2: ignored, nothing shown
        std::string text;  // expected, already translated
    };
    // A negative total is a failure code: percent -1, with a text of its own for a known code and
    // a numbered one for others such as -77. A positive total gives done * 100 / total, so 50 of
    // 200 shows 25, while the text carries the raw count 50. With total 0, a small negative done
    // shows the opening text at 0 percent, but -99 and -120 are ignored.
    const Case cases[] = {
        {kCheck, 0, -1, -1, tr("检查更新失败,无法获取文件")},
        {kCheck, 0, -1005, -1, tr("检查更新失败,无有效更新服务器")},
        {kCheck, 0, -1006, -1, tr("连接服务器失败,请重试.")},
        {kCheck, 0, -77, -1, trNumber("检查更新失败,失败代码:%d", -77)},
        {kCheck, 50, 200, 25, trNumber("检查更新(%d)......", 50)},
        {kCheck, 20000, 40000, 50, trNumber("检查更新(%d)......", 20000)},
        {kCheck, -1, 0, 0, tr("检查更新")},
        {kCheck, -99, 0, -2, ""},
        {kPatch, 0, -2001, -1, tr("更新失败,无法打开压缩文件")},
        {kPatch, 0, -9, -1, trNumber("更新失败,失败代码:%d", -9)},
        {kPatch, 30, 60, 50, trNumber("下载数据中(%d)......", 30)},
        {kPatch, -3, 0, 0, tr("下载数据中......")},
        {kPatch, -120, 0, -2, ""},
        {kApk, 0, -5, -1, tr("更新失败,下载文件失败")},
        {kApk, 10, 40, 25, trNumber("下载安装包(%d)......", 10)},
        {kApk, -2, 0, 0, tr("下载安装包......")},
        {kUnzip, 3, 12, 25, tr("展开文件")},
        {kUnzip, 0, -1, -1, tr("展开文件失败")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.which << " " << c.done << "/" << c.total);
        layer->takeAll();
        // Plants a percentage that no row expects. An ignored report must leave it at -7, which
        // tells "nothing shown" apart from "shown as before". The state is emptied again
        // afterwards because setProgress raises the progress bit itself.
        layer->setProgress(-7, "");
        layer->takeAll();
        // Starts as true so that a row which reached no callback would fail the check below.
        bool stop = true;
        switch (c.which) {
        case kCheck: stop = layer->onCheckUpdateCallback(c.done, c.total); break;
        case kPatch: stop = layer->onDownloadFileCallback(c.done, c.total); break;
        case kApk: stop = layer->onDownloadApkCallback(c.done, c.total); break;
        case kUnzip: stop = layer->onUnzipFileCallback(c.done, c.total); break;
        }
        // Even a failure code does not ask for a stop. The answer follows the stop flag, which is
        // clear here.
        EXPECT_FALSE(stop);
        if (c.percent == -2) {
            EXPECT_EQ(0u, layer->peekState());
            EXPECT_EQ(-7, layer->peekPercent());
            continue;
        }
        EXPECT_EQ(CDownloadLayer::kStateProgress, layer->peekState());
        EXPECT_EQ(c.percent, layer->peekPercent());
        EXPECT_EQ(c.text, layer->peekProgressText().c_str());
    }
    // The downloads keep the lengths they report (the resume record's values).
    EXPECT_EQ(10, layer->m_nDownloaded);
    // The package row with 10 of 40 is the last one to report a real length for a download. The
    // row after it, (-2, 0), and the two unzip rows must leave both fields alone; otherwise the
    // resume record would take its offset from the unpacking, such as 3 of 12.
    EXPECT_EQ(40, layer->m_nTotalLength);
}

// Reports ordinary progress of 1 of 2 to all four callbacks, so a true answer can come from the
// stop flag alone. That answer is how a worker in the middle of a transfer or an install learns
// that it has to end.
TEST_F(DownloadWorkersProgress, CallbacksAnswerTheStopFlag) {
    layer->m_bStop = true;
    EXPECT_TRUE(layer->onCheckUpdateCallback(1, 2));
    EXPECT_TRUE(layer->onDownloadFileCallback(1, 2));
    EXPECT_TRUE(layer->onDownloadApkCallback(1, 2));
    EXPECT_TRUE(layer->onUnzipFileCallback(1, 2));
}

TEST_F(DownloadWorkersProgress, ResumeRecordOnlyWithAKnownLength) {
    layer->m_strPatchFile = "patches/p.zip";
    layer->m_strPatchMD5 = "abc";
    layer->m_nDownloaded = 0;
    // A length of -1 means none is known yet, and then no record is written. A length of 0 counts
    // as known, as the second half shows.
    layer->m_nTotalLength = -1;
    layer->saveBreakDownloading();
    EXPECT_FALSE(testsupport::FileExists(tempFile("downloading.xml")));

    layer->m_nDownloaded = 0;
    layer->m_nTotalLength = 0;
    layer->saveBreakDownloading();
    EXPECT_EQ(savedXml("<Downloading File=\"patches/p.zip\" MD5=\"abc\" Offset=\"0\" Length=\"0\" />\r\n"),
              testsupport::ReadFileBytes(tempFile("downloading.xml")));
    // Saving puts the length back to -1, so a second save without a new report in between writes
    // nothing.
    EXPECT_EQ(-1, layer->m_nTotalLength);
}

// ---------------------------------------------------------------------------
// Against the update service

class WorkersServed : public WorkersBase {
protected:
    void SetUp() override {
        WorkersBase::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the code would go on and use a layer that may be null.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(testsupport::WriteFileBytes(tmp / "www/.keep", ""));
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        // Each server is a pair of Url and Url2. The served one has only a Url, so the check falls
        // back to it because Url2 is empty.
        layer->m_vUpdateServers.emplace_back(server.url().c_str(), "");
    }
    void TearDown() override {
        server.Stop();
        WorkersBase::TearDown();
    }

    void serve(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(testsupport::WriteFileBytes(tmp / ("www/" + path), bytes));
    }
    void serveZip(const std::string& path, const std::vector<ZipEntry>& entries) {
        // The empty write comes first because it creates the folders on the way. WriteZip then
        // puts the archive in place of the empty file.
        ASSERT_TRUE(testsupport::WriteFileBytes(tmp / ("www/" + path), ""));
        ASSERT_TRUE(testsupport::WriteZip(tmp / ("www/" + path), entries));
    }
    void serveVersion(const std::string& body, const std::string& rootAttributes = "") {
        // The version file lies below ov_ios, while patches and packages are served below ov. The
        // check adds the platform suffix for its own fetch only; the update URL it hands on ends
        // in /ov.
        serve("ov_ios/version.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Version" + rootAttributes + ">" +
                                        body + "</Version>\r\n");
    }
    void setLocalHistory(int ver, const char* file, const char* md5) {
        // Writes the local history under the name version.xml in the download folder. It shares
        // its name with the served version file but holds the installed state, and its Ver is
        // where the check starts the patch chain.
        ASSERT_TRUE(Tessarine::SaveUpdateHistory(downloadFile("version.xml").c_str(), ver, file, md5));
    }

    // Requests nginx logged for path with the given status ("GET /x HTTP/1.1" 206).
    long requests(const std::string& path, int status = 0) const {
        const std::string log = server.accessLog();
        // The key runs from the opening quote to the space after the status, so a longer path with
        // the same beginning does not match. With status 0 the key ends before the status and
        // requests with any answer count.
        const std::string key = "\"GET " + path + " HTTP/1.1\" " + (status ? std::to_string(status) + " " : "");
        long n = 0;
        for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) ++n;
        return n;
    }
    // nginx logs a request once it has answered it, a moment after the client
    // has its bytes: wait for the line before reading the log.
    bool waitForRequests(const std::string& path, int status, long count) const {
        // Polls for up to 500 * 10 ms, about five seconds. It returns as soon as at least count
        // lines are there, so a test that needs an exact number has to call requests() afterwards.
        for (int i = 0; i < 500; ++i) {
            if (requests(path, status) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Built from tmp, a member of the base class. Base members are constructed earlier and
    // destroyed later, so the folder exists for the whole life of the server.
    testsupport::NginxServer server{tmp / "www", tmp / "nginx"};
};

// ---------------------------------------------------------------------------
// The check

class DownloadWorkersCheck : public WorkersServed {};

TEST_F(DownloadWorkersCheck, UnreachableUrl2TakesFiveRoundsThenTheNextServer) {
    const engine_test_support::DebugLogLines debugLines;
    const int port = closedPort();
    ASSERT_GT(port, 0);
    const std::string dead = "http://127.0.0.1:" + std::to_string(port);
    // Puts a server with an empty Url and a dead Url2 in front of the working one. The check can
    // reach the second entry only after giving up on the first.
    layer->m_vUpdateServers.insert(layer->m_vUpdateServers.begin(), {XString(), XString(dead.c_str())});
    serveVersion("");

    layer->_startCheckUpdate();

    EXPECT_EQ(5, countLogged("get version xml path " + dead + "/ov_ios/version.xml"));
    EXPECT_EQ(1, countLogged("get version xml path " + server.url() + "/ov_ios/version.xml"));
    long codes1006 = 0;
    // The code travels in the total. Five failed rounds against one server lead to a single -1006,
    // so the player does not see the message flicker on every round.
    for (const auto& report : layer->checkReports)
        if (report.second == -1006) ++codes1006;
    EXPECT_EQ(1, codes1006);
    // The served file decides: nothing to install.
    EXPECT_EQ(CDownloadLayer::kStateFinished, layer->results());
    // The base for patches comes from the server that answered, and not from the first in the
    // list.
    EXPECT_EQ(server.url() + "/ov", layer->getUpdateUrl().c_str());
}

TEST_F(DownloadWorkersCheck, NoServerLeftAsksToRetry) {
    const int port = closedPort();
    const std::string dead = "http://127.0.0.1:" + std::to_string(port);
    layer->m_vUpdateServers.clear();
    layer->m_vUpdateServers.emplace_back(XString(), XString(dead.c_str()));

    layer->_startCheckUpdate();

    ASSERT_FALSE(layer->checkReports.empty());
    EXPECT_EQ(-1005, layer->checkReports.back().second);
    // Giving up on the last server is reported first, as -1006, and the empty rest of the list
    // after it, as -1005. The later report decides the text left on the screen, while the failure
    // prompt uses a longer text that ends in the retry question.
    EXPECT_EQ(-1006, layer->checkReports[layer->checkReports.size() - 2].second);
    EXPECT_EQ(CDownloadLayer::kStateFailurePrompt | CDownloadLayer::kStateSaveBreak, layer->results());
    EXPECT_EQ(tr("检查更新失败,无有效更新服务器，是否重试？"), layer->getFailureText().c_str());
    EXPECT_EQ(tr("检查更新失败,无有效更新服务器"), layer->peekProgressText().c_str());
    EXPECT_EQ(-1, layer->peekPercent());
}

TEST_F(DownloadWorkersCheck, StopRequestEndsTheCheckWithoutAFetch) {
    serveVersion("");
    layer->m_bStop = true;
    layer->_startCheckUpdate();
    // A stop is no failure: the save bit is raised without the prompt bit, so no retry question
    // appears.
    EXPECT_EQ(CDownloadLayer::kStateSaveBreak, layer->results());
    EXPECT_EQ(0, requests("/ov_ios/version.xml"));
}

TEST_F(DownloadWorkersCheck, UnreadableVersionFileAsksToRetry) {
    // The fetch itself succeeds here and only the parsing fails. The state bits equal those of an
    // unreachable server, so the two texts are what tells the cases apart.
    serve("ov_ios/version.xml", "this is no xml");
    layer->_startCheckUpdate();
    EXPECT_EQ(CDownloadLayer::kStateFailurePrompt | CDownloadLayer::kStateSaveBreak, layer->results());
    EXPECT_EQ(tr("读取更新记录信息失败，是否重试？"), layer->getFailureText().c_str());
    EXPECT_EQ(tr("检查更新失败,打开文件错误"), layer->peekProgressText().c_str());
}

TEST_F(DownloadWorkersCheck, OutcomesOfTheVersionFile) {
    struct Case {
        const char* what;
        std::string entries;
        int localVer;  // -1: no history in the download folder
        uint32_t state;
        const char* text;
        int patchVer;
        const char* patchFile;
        const char* patchMD5;
    };
    // From local version 2, patch 5 needs 4 and patch 4 needs 2, so 4 is taken first although 5 is
    // newer and listed first. In the second row patch 4 would fit as well, but the newer
    // application wins. In the last row patch 5 needs 3 while the local version is 1: the check
    // finishes just as with an empty list, only with another text.
    const Case cases[] = {
        {"patch chain from the local version",
         "<P Ver=\"5\" DependVersion=\"4\" File=\"patches/p5.zip\" MD5=\"m5\"/>"
         "<P Ver=\"4\" DependVersion=\"2\" File=\"patches/p4.zip\" MD5=\"m4\"/>",
         2, CDownloadLayer::kStatePatchChosen, "准备更新", 4, "patches/p4.zip", "m4"},
        {"newer application", "<C ClientVersion=\"917\" ClientUrl=\"http://h/$PLATFORM$/c.zip\" MarketUrl=\"m://x\"/>"
         "<P Ver=\"4\" DependVersion=\"2\" File=\"patches/p4.zip\" MD5=\"m4\"/>",
         2, CDownloadLayer::kStateNewClient, "程序有更新", 0, "", ""},
        {"nothing listed", "", 2, CDownloadLayer::kStateFinished, "无需更新", 0, "", ""},
        {"no chain to the local version", "<P Ver=\"5\" DependVersion=\"3\" File=\"patches/p5.zip\" MD5=\"m5\"/>", 1,
         CDownloadLayer::kStateFinished, "没有更新内容", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serveVersion(c.entries);
        // Removes the history of the previous row, so that the local version is the one this row
        // sets.
        testsupport::RemoveTree(tmp / "data/download");
        if (c.localVer >= 0) setLocalHistory(c.localVer, "old.zip", "old");
        layer->takeAll();
        // The layer is reused for all rows. Rows that choose no patch expect 0 and empty strings,
        // so the choice of an earlier row has to be cleared by hand.
        layer->m_nPatchVersion = 0;
        layer->m_strPatchFile.Empty();
        layer->m_strPatchMD5.Empty();
        // Stands for lengths left over from an earlier download. Choosing a patch must reset them
        // to 0 and -1, or a record saved before the first report would pair the new patch with the
        // old offset.
        layer->m_nDownloaded = 7;
        layer->m_nTotalLength = 7;

        layer->_startCheckUpdate();

        EXPECT_EQ(c.state, layer->results());
        EXPECT_EQ(tr(c.text), layer->peekProgressText().c_str());
        EXPECT_EQ(c.patchVer, layer->getPatchVersion());
        EXPECT_STREQ(c.patchFile, layer->getPatchFile().c_str());
        EXPECT_STREQ(c.patchMD5, layer->getPatchMD5().c_str());
        if (c.state == CDownloadLayer::kStatePatchChosen) {
            EXPECT_EQ(0, layer->m_nDownloaded);
            EXPECT_EQ(-1, layer->m_nTotalLength);
        }
        if (c.state == CDownloadLayer::kStateNewClient) {
            EXPECT_EQ(917, layer->m_nNewClientVersion);
            // The $PLATFORM$ placeholder in the client URL is replaced while the version file is
            // read.
            EXPECT_STREQ("http://h/nimbo/c.zip", layer->m_strClientUrl.c_str());
            EXPECT_STREQ("m://x", layer->m_strMarketUrl.c_str());
        }
    }
}

TEST_F(DownloadWorkersCheck, PatchesResolveAgainstUrlAlsoWhenUrl2Answered) {
    const engine_test_support::DebugLogLines debugLines;
    // Url2 answers the version file; Url names nothing that answers.
    layer->m_vUpdateServers.clear();
    layer->m_vUpdateServers.emplace_back(XString("http://127.0.0.1:1/"), XString(server.url().c_str()));
    serveVersion("");
    layer->_startCheckUpdate();
    EXPECT_EQ(CDownloadLayer::kStateFinished, layer->results());
    // The slash at the end of Url is not doubled when ov is added. Url2 serves the version file
    // only; the patch location stays with Url even though that address was not asked.
    EXPECT_STREQ("http://127.0.0.1:1/ov", layer->getUpdateUrl().c_str());
    EXPECT_EQ(0, countLogged("get version xml path http://127.0.0.1:1/ov_ios/version.xml"));
}

TEST_F(DownloadWorkersCheck, ActivityFileOfTheVersionFile) {
    struct Case {
        const char* name;
        bool served;
        bool local;
        bool fetch;   // asked of the server
        bool stored;  // kept as the activity file
    };
    const Case cases[] = {
        {"act.xml", true, false, true, true},      // fetched into the download folder
        {"act.xml", false, false, true, false},    // not there: unset, the check goes on
        {"act.xml", true, true, false, true},      // already here: no fetch
        {"../x.xml", true, false, false, false},   // would leave the download folder
        {"sub/a.xml", true, false, false, false},  // not a plain name
    };
    const std::string remote = "<Activity/>\r\n";
    const std::string kept = "<Activity Kept=\"1\"/>\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.served ? " served" : "") + (c.local ? " local" : ""));
        // Clears the served tree so that act.xml from the previous row cannot answer this one.
        // nginx keeps running and finds the new files by path; serveVersion writes the version
        // file again.
        testsupport::RemoveTree(tmp / "www");
        testsupport::RemoveTree(tmp / "data/download");
        serveVersion("", std::string(" ActivityVersion=\"") + c.name + "\"");
        if (c.served) {
            serve("ov_ios/act.xml", remote);
            // The files behind the two bad names do exist on the server, so a missing file cannot
            // be the reason they are not stored. ../x.xml seen from ov_ios is x.xml at the served
            // root.
            serve("x.xml", remote);
            serve("ov_ios/sub/a.xml", remote);
        }
        if (c.local) {
            ASSERT_TRUE(testsupport::WriteFileBytes(downloadFile(c.name), kept));
        }
        const std::string path = "/ov_ios/" + std::string(c.name);
        // The access log grows over all rows, so a row without a fetch is judged by the
        // difference. /x.xml is counted too, because a client may resolve the .. before it sends
        // the request.
        const long before = requests(path) + requests("/x.xml");
        layer->takeAll();
        layer->m_strActivityVersion.Empty();

        layer->_startCheckUpdate();

        EXPECT_EQ(CDownloadLayer::kStateFinished, layer->results());
        EXPECT_EQ(c.stored ? c.name : "", std::string(layer->m_strActivityVersion.c_str()));
        if (c.fetch) {
            EXPECT_TRUE(waitForRequests(path, c.served ? 200 : 404, 1));
        } else {
            // The version file's request is logged before the check's end.
            EXPECT_TRUE(waitForRequests("/ov_ios/version.xml", 200, 1));
            EXPECT_EQ(before, requests(path) + requests("/x.xml"));
        }
        if (c.local) {
            EXPECT_EQ(kept, testsupport::ReadFileBytes(downloadFile(c.name)));
        } else if (c.stored) {
            EXPECT_EQ(remote, testsupport::ReadFileBytes(downloadFile(c.name)));
        } else {
            EXPECT_TRUE(testsupport::ListFilesBelow(tmp / "data/download").empty());
        }
        // This is where ../x.xml would land if it were joined to data/download.
        EXPECT_FALSE(testsupport::FileExists(tmp / "data/x.xml"));
    }
}

// ---------------------------------------------------------------------------
// The patch

class DownloadWorkersPatch : public WorkersServed {
protected:
    // The check of a version file naming one patch, which it chooses.
    void choosePatch(const std::string& file, const std::string& md5) {
        // DependVersion 0 fits a download folder without a history, which counts as version 0. The
        // patch is therefore chosen as long as the calling test has set no local history.
        serveVersion("<P Ver=\"3\" DependVersion=\"0\" File=\"" + file + "\" MD5=\"" + md5 + "\"/>");
        layer->_startCheckUpdate();
        ASSERT_EQ(CDownloadLayer::kStatePatchChosen, layer->results());
        // Empties the state word so that the caller sees only the bits the download worker raises.
        layer->takeAll();
    }
};

TEST_F(DownloadWorkersPatch, InstallsThenTheNextCheckTakesTheNextPatchOfTheChain) {
    serveVersion("<P Ver=\"5\" DependVersion=\"4\" File=\"patches/p5.zip\" MD5=\"m5\"/>"
                 "<P Ver=\"4\" DependVersion=\"2\" File=\"patches/p4.zip\" MD5=\"m4\"/>");
    // The three entries cover the renaming during the install: names are lowercased, the extension
    // .ogg becomes .og_, and a .bak file is skipped.
    serveZip("ov/patches/p4.zip", {{"UI/Title.txt", "title v4"}, {"sound/a.ogg", "ogg"}, {"ui/old.bak", "bak"}});
    setLocalHistory(2, "patches/p2.zip", "m2");

    layer->_startCheckUpdate();
    ASSERT_EQ(CDownloadLayer::kStatePatchChosen, layer->results());
    ASSERT_EQ(4, layer->getPatchVersion());
    layer->takeAll();

    layer->_startDownloadUpdate();

    // A finished patch does not end the update. It asks for another check, because the chain may
    // go on.
    EXPECT_EQ(CDownloadLayer::kStateCheckAgain, layer->results());
    EXPECT_EQ("title v4", testsupport::ReadFileBytes(downloadFile("ui/title.txt")));
    EXPECT_EQ("ogg", testsupport::ReadFileBytes(downloadFile("sound/a.og_")));
    EXPECT_FALSE(testsupport::FileExists(downloadFile("ui/old.bak")));
    EXPECT_FALSE(layer->isConfigChanged());
    EXPECT_EQ(savedXml("<version>\r\n\t<List Ver=\"4\" File=\"patches/p4.zip\" MD5=\"m4\" />\r\n</version>\r\n"),
              testsupport::ReadFileBytes(downloadFile("version.xml")));
    // The record holds the complete length once the download is whole.
    const long size = static_cast<long>(testsupport::ReadFileBytes(tmp / "www/ov/patches/p4.zip").size());
    EXPECT_EQ(savedXml("<Downloading File=\"patches/p4.zip\" MD5=\"m4\" Offset=\"" + std::to_string(size) +
                       "\" Length=\"" + std::to_string(size) + "\" />\r\n"),
              testsupport::ReadFileBytes(tempFile("downloading.xml")));
    EXPECT_EQ(tr("展开文件"), layer->peekProgressText().c_str());
    EXPECT_EQ(100, layer->peekPercent());
    layer->takeAll();

    // The install has written Ver 4 into the history, so this check starts from 4 and patch 5,
    // which depends on 4, now fits. Nothing but the history file carries that step from one check
    // to the next.
    layer->_startCheckUpdate();
    EXPECT_EQ(CDownloadLayer::kStatePatchChosen, layer->results());
    EXPECT_EQ(5, layer->getPatchVersion());
    EXPECT_STREQ("patches/p5.zip", layer->getPatchFile().c_str());
}

TEST_F(DownloadWorkersPatch, CutDownloadKeepsItsRecordAndResumesWithARange) {
    // Noise keeps the archive at about 64 KiB, so it arrives in several reads and the cut can fall
    // between them. Compressible data could arrive in one piece, leaving cutAt at -1.
    const std::string big = noise(64 * 1024);
    serveZip("ov/patches/big.zip", {{"data/big.bin", big, true}});
    const long size = static_cast<long>(testsupport::ReadFileBytes(tmp / "www/ov/patches/big.zip").size());
    choosePatch("patches/big.zip", "mb");

    layer->cutPatchDownload = true;
    layer->_startDownloadUpdate();

    ASSERT_GT(layer->cutAt, 0);
    ASSERT_LT(layer->cutAt, size);
    EXPECT_EQ(CDownloadLayer::kStateFailurePrompt | CDownloadLayer::kStateSaveBreak, layer->results());
    EXPECT_EQ(tr("下载更新包失败，是否重试？"), layer->getFailureText().c_str());
    // The bytes on disk equal the last reported count. The record takes its offset from that
    // count, so any difference would make the resumed part start at the wrong place.
    EXPECT_EQ(static_cast<size_t>(layer->cutAt), testsupport::ReadFileBytes(tempFile("big.zip")).size());
    // What the main thread does with bit 0x004.
    layer->saveBreakDownloading();
    EXPECT_EQ(savedXml("<Downloading File=\"patches/big.zip\" MD5=\"mb\" Offset=\"" + std::to_string(layer->cutAt) +
                       "\" Length=\"" + std::to_string(size) + "\" />\r\n"),
              testsupport::ReadFileBytes(tempFile("downloading.xml")));
    EXPECT_FALSE(testsupport::FileExists(downloadFile("data/big.bin")));

    // The cut left the stop flag set, and with it the next download would be stopped at its first
    // report. The cut itself is already used up, so this run goes through.
    layer->m_bStop = false;
    layer->takeAll();
    layer->_startDownloadUpdate();

    EXPECT_EQ(CDownloadLayer::kStateCheckAgain, layer->results());
    EXPECT_TRUE(waitForRequests("/ov/patches/big.zip", 206, 1));
    // A 206 answer alone does not prove a good resume. The unpacked bytes are equal only if the
    // rest was appended exactly at the cut.
    EXPECT_EQ(big, testsupport::ReadFileBytes(downloadFile("data/big.bin")));
}

TEST_F(DownloadWorkersPatch, RecordOfAnotherPatchDeletesThePartialArchive) {
    serveZip("ov/patches/p.zip", {{"ui/a.txt", "fresh"}});
    choosePatch("patches/p.zip", "mp");
    // Bytes of some other archive under the same name, and its record.
    ASSERT_TRUE(testsupport::WriteFileBytes(tempFile("p.zip"), "stale bytes of another patch"));
    Tessarine::ResumeRecord other;
    other.File = "patches/p.zip";
    other.MD5 = "other";
    // Equals the size of the stale file, whose text has 28 bytes, and File matches the chosen
    // patch as well. Only the MD5 differs, so it must be the MD5 that rules out the resume. The
    // download then starts over with a plain 200.
    other.Offset = 28;
    other.Length = 900;
    ASSERT_TRUE(Tessarine::SaveResumeRecord(tempFile("downloading.xml").c_str(), other));

    layer->_startDownloadUpdate();

    EXPECT_EQ(CDownloadLayer::kStateCheckAgain, layer->results());
    EXPECT_TRUE(waitForRequests("/ov/patches/p.zip", 200, 1));
    EXPECT_EQ(0, requests("/ov/patches/p.zip", 206));
    EXPECT_EQ("fresh", testsupport::ReadFileBytes(downloadFile("ui/a.txt")));
}

TEST_F(DownloadWorkersPatch, CompleteArchiveWithItsRecordInstallsWithoutADownload) {
    const std::string zip = tmp / "made.zip";
    ASSERT_TRUE(testsupport::WriteZip(zip, {{"ui/a.txt", "kept"}}));
    const std::string bytes = testsupport::ReadFileBytes(zip);
    choosePatch("patches/p.zip", "mp");
    ASSERT_TRUE(testsupport::WriteFileBytes(tempFile("p.zip"), bytes));
    Tessarine::ResumeRecord record;
    record.File = "patches/p.zip";
    record.MD5 = "mp";
    // Offset and Length both equal the size of the file on disk, and File and MD5 match the chosen
    // patch. That is the picture of a finished download, so the worker goes straight to the
    // install.
    record.Offset = static_cast<long>(bytes.size());
    record.Length = static_cast<long>(bytes.size());
    ASSERT_TRUE(Tessarine::SaveResumeRecord(tempFile("downloading.xml").c_str(), record));

    layer->_startDownloadUpdate();

    EXPECT_EQ(CDownloadLayer::kStateCheckAgain, layer->results());
    EXPECT_EQ("kept", testsupport::ReadFileBytes(downloadFile("ui/a.txt")));
    // The check's version file was the last request.
    EXPECT_TRUE(waitForRequests("/ov_ios/version.xml", 200, 1));
    EXPECT_EQ(0, requests("/ov/patches/p.zip"));
}

TEST_F(DownloadWorkersPatch, BrokenArchivesAreDeletedAndOfferTheRetry) {
    struct Case {
        const char* what;
        bool zip;
        std::vector<ZipEntry> entries;
        std::string bytes;
    };
    // A directory claiming far more bytes than a patch ever holds.
    ASSERT_TRUE(testsupport::WriteZip(tmp / "bomb.zip", {{"ui/ok.txt", "ok"}, {"ui/huge.bin", "h"}}));
    // The first entry keeps its true size of 2, while the second claims almost 4 GiB for its
    // single byte. Only the claimed sizes are changed, so the archive must be refused from its
    // directory, before anything is unpacked.
    const std::string bomb = testsupport::WithClaimedSizes(testsupport::ReadFileBytes(tmp / "bomb.zip"),
                                                           {2, 0xFFFFFFF0u});
    ASSERT_FALSE(bomb.empty());
    const Case cases[] = {
        {"not a zip", false, {}, "PK but nothing of an archive"},
        {"a name leaving the folder", true, {{"ui/ok.txt", "ok"}, {"../evil.txt", "evil"}}, ""},
        {"an absolute name", true, {{"ui/ok.txt", "ok"}, {tmp / "abs.txt", "evil"}}, ""},
        {"more to unpack than a patch holds", false, {}, bomb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the archive and resume record of the previous row, and the next line removes the
        // history, so that choosePatch again starts from version 0.
        testsupport::RemoveTree(tmp / "data/tmp");
        testsupport::RemoveTree(tmp / "data/download");
        if (c.zip)
            serveZip("ov/patches/bad.zip", c.entries);
        else
            serve("ov/patches/bad.zip", c.bytes);
        layer->takeAll();
        choosePatch("patches/bad.zip", "mbad");

        layer->_startDownloadUpdate();

        // The stop bit takes the place of the save bit seen after a cut download. The archive is
        // deleted, so there is nothing to resume and the retry fetches it afresh.
        EXPECT_EQ(CDownloadLayer::kStateFailurePrompt | CDownloadLayer::kStateStopWorker, layer->results());
        EXPECT_EQ(tr("下载的更新包发现损坏，是否重试？"), layer->getFailureText().c_str());
        EXPECT_FALSE(testsupport::FileExists(tempFile("bad.zip")));
        // Nothing of the archive was written, inside the folder or out of it.
        EXPECT_TRUE(testsupport::ListFilesBelow(tmp / "data/download").empty());
        // The place ../evil.txt would reach from data/download.
        EXPECT_FALSE(testsupport::FileExists(tmp / "data/evil.txt"));
        EXPECT_FALSE(testsupport::FileExists(tmp / "abs.txt"));
    }
}

// A write that fails during the install (an unwritable folder, a full disk)
// ends in the retry prompt, not in a scene that waits for ever; the archive
// is whole and stays for the retry.
TEST_F(DownloadWorkersPatch, LocalWriteFailuresOfTheInstallOfferTheRetry) {
    struct Case {
        const char* what;
        // Makes a target unwritable; a file or folder in the way works for
        // root as well.
        std::function<bool(const std::string& download)> block;
        const char* label;
    };
    // The first two rows fail when a target file is opened, as its folder cannot be created. In
    // the third, version.xml is itself a folder, so the patch's files can be written and only the
    // history cannot, which gives the other label.
    const Case cases[] = {
        {"a file where the patch's folder goes",
         [](const std::string& download) { return testsupport::WriteFileBytes(download + "/ui", "in the way"); },
         "更新失败,打开本地文件失败"},
        {"a file where the download folder goes",
         [](const std::string& download) { return testsupport::WriteFileBytes(download, "in the way"); },
         "更新失败,打开本地文件失败"},
        {"a folder where the update history goes",
         [](const std::string& download) { return testsupport::WriteFileBytes(download + "/version.xml/x", ""); },
         "更新失败,写入本地文件失败"},
    };
    serveZip("ov/patches/p.zip", {{"ui/a.txt", "a"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RemoveTree(tmp / "data/tmp");
        testsupport::RemoveTree(tmp / "data/download");
        layer->m_bStop = false;
        layer->takeAll();
        choosePatch("patches/p.zip", "mp");
        // Blocks the target only after the check has run, because the check reads its history from
        // the same folder and has to choose the patch first.
        ASSERT_TRUE(c.block(tmp / "data/download"));

        layer->_startDownloadUpdate();

        EXPECT_EQ(CDownloadLayer::kStateFailurePrompt | CDownloadLayer::kStateStopWorker, layer->results());
        EXPECT_EQ(tr("下载的更新包发现损坏，是否重试？"), layer->getFailureText().c_str());
        EXPECT_EQ(tr(c.label), layer->peekProgressText().c_str());
        // In contrast to a damaged archive, this one is kept byte for byte, since the fault lies
        // with the local disk and the retry can use it again.
        EXPECT_EQ(testsupport::ReadFileBytes(tmp / "www/ov/patches/p.zip"), testsupport::ReadFileBytes(tempFile("p.zip")));
    }
    // A stop from the main thread during the install is no failure to show.
    testsupport::RemoveTree(tmp / "data/download");
    layer->takeAll();
    choosePatch("patches/p.zip", "mp");
    // Stops at the first entry. The worker reports its end, but the prompt bit stays clear.
    layer->stopInstallAt = 0;
    layer->_startDownloadUpdate();
    EXPECT_EQ(CDownloadLayer::kStateStopWorker, layer->results());
}

TEST_F(DownloadWorkersPatch, PackAndConfigurationFilesOfAPatch) {
    serveZip("ov/patches/p.zip",
             {{"Config/Setting.xml", "<Setting/>"}, {"3/totalinnerdata.zip", "pack"}, {"ui/a.txt", "a"}});
    choosePatch("patches/p.zip", "mp");

    layer->_startDownloadUpdate();

    ASSERT_EQ(CDownloadLayer::kStateCheckAgain, layer->results());
    EXPECT_EQ("<Setting/>", testsupport::ReadFileBytes(downloadFile("config/setting.xml")));
    EXPECT_TRUE(layer->isConfigChanged());
    kdx_singlebyte::XmlParse list;
    // The list lies directly in the writable folder and not in the download folder.
    const std::string text = testsupport::ReadFileBytes(tmp / ("data/" + std::string(cocos2d::CCFileUtils::kPak2FileListName)));
    ASSERT_NE(nullptr, list.Parse(text.data(), text.size()));
    // The folder number in the entry name 3/totalinnerdata.zip ends up twice in the list: as the
    // max value and as the key under which the pack's path is stored.
    EXPECT_STREQ("3", list.FindAttribValueEx("pak2res/max").c_str());
    const XString target = list.FindAttribValueEx("3/filename");
    EXPECT_EQ("pack", testsupport::ReadFileBytes(target.c_str()));
    // The path is stored in the fixed-up full form, so it can be opened as it stands, as the line
    // above does.
    EXPECT_EQ(_kdxFileFixupPathExA(downloadFile("3/totalinnerdata.zip").c_str(), false), target);
}

TEST_F(DownloadWorkersPatch, ArchiveNamesThatAreNoFileAreAFailedDownload) {
    // The last part of each name is "..", "." or empty, so none yields a file name for the temp
    // folder. The third is a full URL, to show that the rule does not depend on the patch being
    // relative.
    const char* const files[] = {"patches/..", "patches/.", "http://h/patches/"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        layer->takeAll();
        // The fields are set by hand in place of a check, so the names reach the download worker
        // directly.
        layer->m_strUpdateUrl = (server.url() + "/ov").c_str();
        layer->m_strPatchFile = file;
        layer->m_strPatchMD5 = "m";

        layer->_startDownloadUpdate();

        EXPECT_EQ(CDownloadLayer::kStateFailurePrompt | CDownloadLayer::kStateSaveBreak, layer->results());
        EXPECT_EQ(tr("下载更新包失败，是否重试？"), layer->getFailureText().c_str());
    }
    // The names are refused before a request is sent, and the empty temp folder below shows that
    // neither a partial file nor a resume record was left.
    EXPECT_EQ(std::string::npos, server.accessLog().find("/patches"));
    EXPECT_TRUE(testsupport::ListFilesBelow(tmp / "data/tmp").empty());
}

// ---------------------------------------------------------------------------
// The application package

class DownloadWorkersApk : public WorkersServed {
protected:
    void SetUp() override {
        WorkersServed::SetUp();
        if (HasFatalFailure()) return;
        // These cases run no check, so the base against which a relative m_strClientUrl resolves
        // is set here.
        layer->m_strUpdateUrl = (server.url() + "/ov").c_str();
    }
};

TEST_F(DownloadWorkersApk, PackageIsDownloadedAndItsAssetsPrepared) {
    // One entry for each treatment: the manifest is stored under a name with a version number,
    // files below assets/ lose that prefix and land in the download folder, and lib/ is left out.
    serveZip("ov/client/game.zip", {{"AndroidManifest.xml", "<manifest/>"},
                                    {"assets/ui/b.txt", "asset b"},
                                    {"lib/native.so", "code"}});
    layer->m_strClientUrl = "client/game.zip";

    layer->_startDownloadApk();

    EXPECT_EQ(CDownloadLayer::kStateApkReady, layer->results());
    // The package is kept whole in the download folder, while patch archives go to the temp
    // folder.
    EXPECT_EQ(testsupport::ReadFileBytes(tmp / "www/ov/client/game.zip"),
              testsupport::ReadFileBytes(downloadFile("game.zip")));
    EXPECT_EQ("asset b", testsupport::ReadFileBytes(downloadFile("ui/b.txt")));
    EXPECT_EQ("<manifest/>", testsupport::ReadFileBytes(downloadFile("AndroidManifest_916.xml")));
    EXPECT_FALSE(testsupport::FileExists(downloadFile("lib/native.so")));
    EXPECT_EQ(tr("正在为第一次运行做准备"), layer->peekProgressText().c_str());
    EXPECT_EQ(100, layer->peekPercent());
}

TEST_F(DownloadWorkersApk, MissingPackageFailsAfterEightAttempts) {
    layer->m_strClientUrl = "client/missing.zip";

    layer->_startDownloadApk();

    EXPECT_EQ(CDownloadLayer::kStateApkFailed, layer->results());
    // Waits for the eighth line first, as nginx may still be writing it. The count after it has no
    // status, so it also shows that no further attempt with another answer was logged.
    EXPECT_TRUE(waitForRequests("/ov/client/missing.zip", 404, 8));
    EXPECT_EQ(8, requests("/ov/client/missing.zip"));
}

TEST_F(DownloadWorkersApk, PackageNameThatIsNoFileFailsAtOnce) {
    layer->m_strClientUrl = "client/..";

    layer->_startDownloadApk();

    // A name that yields no file gives the same result bit as a missing package, but without the
    // eight attempts: the log has no request for it at all.
    EXPECT_EQ(CDownloadLayer::kStateApkFailed, layer->results());
    EXPECT_EQ(std::string::npos, server.accessLog().find("/client"));
}

}  // namespace downloadworkers_test
