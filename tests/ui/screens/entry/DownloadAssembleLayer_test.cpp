// The pack download dialog built from the sample bundle: its parts and
// handler, the progress reports (labels, bar and marker, closing once with
// the completion), the failure box, the tips and their 5 s schedule, the
// cancel button; and the application's pack check and download question
// against the real pack manager, with nginx or a server that never finishes
// behind it. A rendered dialog with its bar half full.

#include "ui/screens/entry/DownloadAssembleLayer.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EntryScreensTestSupport.h"
#include "app/AppDelegate.h"
#include "app/AssembleManager.h"
#include "base/RandomSource.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/RenderTestSupport.h"
#include "support/NginxServer.h"
#include "support/ZipBuilder.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/screens/entry/EntrySceneHooks.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"

#ifndef TESSARINE_BUNDLE_DIR
// Tests a download dialog first alone and then as the last stage of the application's download
// flow. Alone, it is fed progress reports by hand, and its label, bar, marker and recorded
// completion are read back. In the flow, a pack list is written to the download folder, the
// application puts a question on the running scene, and accepting it opens the dialog, which hears
// from the manager's worker as frames are pumped. Completions go into a shared list, so a test can
// tell no answer, one answer and a repeated one apart. The last test draws the dialog offscreen
// and samples pixels.
#define TESSARINE_BUNDLE_DIR "bundle"
#endif

namespace downloadassemblelayer_test {

using entry_screens_test_support::captureEntryLog;
using entry_screens_test_support::entryLog;
using entry_screens_test_support::entryLogged;
using Tessarine::AssembleManager;
using Tessarine::DownloadAssembleLayer;
using Tessarine::MessageLayer;

// One entry for each completion call, in order: its text and whether it reported success.
typedef std::vector<std::pair<std::string, bool>> Completions;

// The delegate holds its own share of the list, so a completion that runs late still writes to a
// live vector. The text is copied into a std::string and does not depend on the caller's buffer.
DownloadAssembleLayer::CompletionDelegate Recorder(std::shared_ptr<Completions> calls) {
    return DownloadAssembleLayer::CompletionDelegate(
        [calls](const kdx_singlebyte::XString& text, bool ok) { calls->emplace_back(text.c_str(), ok); });
}

// A null node, a node of another type and a null string all give "(none)", so a missing part fails
// a comparison with a readable value instead of crashing the test.
std::string TextOf(cocos2d::CCNode* node) {
    cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node);
    return label && label->getString() ? label->getString() : "(none)";
}

// A menu item's caption is a label node of its own, so it is read through the item.
std::string CaptionOf(cocos2d::CCNode* node) {
    cocos2d::CCMenuItemLabel* item = dynamic_cast<cocos2d::CCMenuItemLabel*>(node);
    return item ? TextOf(item->getLabel()) : "(none)";
}

// Runs the item's callback directly, without a touch, so its effects can be checked on the next
// line. A failed ASSERT leaves only this helper; the calling test goes on.
void Press(cocos2d::CCNode* node) {
    cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(node);
    ASSERT_NE(nullptr, item);
    item->activate();
}

// A tips document in the download folder, which is searched before the bundle.
void WriteTips(const std::string& writable, const std::string& body) {
    // The XML declaration is put in front of the body here, so callers pass only the root element,
    // broken on purpose in some tests.
    ASSERT_TRUE(testsupport::WriteFileBytes(writable + "/download/db/tips.xml",
                                            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body));
}

// The comment stands before the first tip, so counting it as a tip would shift every index: a draw
// of 1 must give the second tip and not the first.
const char* const kThreeTips =
    "<tips>\n"
    "\t<!-- not a tip -->\n"
    "\t<tip txt=\"第一条提示\"/>\n"
    "\t<tip txt=\"LL@第二条提示\"/>\n"
    "\t<tip txt=\"第三条提示\"/>\n"
    "</tips>\n";

// An HTTP server that answers every request with a long body it sends one
// byte at a time, so a download stays under way until the client gives up.
class TrickleServer {
public:
    ~TrickleServer() { Stop(); }

    // Returns false when a socket call fails; the descriptor is then closed by Stop or the
    // destructor. The socket listens before the thread starts, so a client that connects at once
    // waits in the backlog.
    bool Start() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0) return false;
        sockaddr_in address;
        std::memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, and getsockname reads the choice back for
        // url(). Test runs side by side therefore do not compete for a fixed port.
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_fd, 4) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread(&TrickleServer::Run, this);
        return true;
    }
    // The flag must be set before the join, since both server loops run until they see it, and the
    // socket is closed only after the join, since the thread still polls it. A second call does
    // nothing more: the thread is no longer joinable and the descriptor is -1.
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    int requests() const { return m_requests.load(); }

private:
    // Serves one client at a time on the server thread. The 20 ms poll timeout bounds how long an
    // idle server takes to notice m_stop, which a plain blocking accept would not do.
    void Run() {
        while (!m_stop) {
            pollfd wait = {m_fd, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0) continue;
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0) continue;
            ++m_requests;
            Serve(client);
            ::close(client);
        }
    }
    // Reads up to the blank line that ends the request head, or up to 8192 bytes, then answers
    // without looking at what was asked. Returning lets Run close the connection.
    void Serve(int client) {
        std::string head;
        char buffer[1024];
        while (!m_stop && head.size() < 8192 && head.find("\n\n") == std::string::npos &&
               head.find("\r\n\r\n") == std::string::npos) {
            pollfd wait = {client, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0) return;
            head.append(buffer, static_cast<size_t>(n));
        }
        // The promised length is what keeps the download open: at about one byte per 20 ms,
        // 1000000 bytes would take some 20000 seconds, far longer than a test waits.
        const char* reply =
            "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\nContent-Type: application/zip\r\n\r\n";
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would end the whole test program.
        if (::send(client, reply, std::strlen(reply), MSG_NOSIGNAL) < 0) return;
        while (!m_stop) {
            if (::send(client, "x", 1, MSG_NOSIGNAL) != 1) return;
            // The client closed its end: nothing more to send.
            pollfd wait = {client, POLLIN, 0};
            // This poll also sets the pace, waiting up to 20 ms between bytes. When it reports
            // something, recv tells a closed connection (0 or an error) from stray data, which is
            // dropped one byte at a time.
            if (::poll(&wait, 1, 20) > 0) {
                char byte;
                if (::recv(client, &byte, 1, MSG_DONTWAIT) <= 0) return;
            }
        }
    }

    int m_fd = -1;
    int m_port = 0;
    // Atomic because the test thread sets it while the server thread reads it.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

// The application with a fresh writable folder, the sample bundle and a
// running scene without a renderer.
class PackDialogBase : public entry_screens_test_support::EntryScreensBase {
protected:
    // The order matters: the capture creates the application, the clock and log are set before
    // anything is drawn, and the scene must be running before a test asks for a dialog, since
    // dialogs and questions are put on the running scene.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(capture.Start("packdialog"));
        app = capture.App();
        static long long s_round = 0;
        ++s_round;
        // The toast's repeat window is kept for the whole process: each test
        // starts an hour after the one before.
        cocos2d::CCClock::useSteppedTime(3000000000LL * 1000000LL + s_round * 3600LL * 1000000LL);
        entryLog().clear();
        cocos2d::CCSetLogHandler(captureEntryLog);
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        Tessarine::UIXMLMgr::purgeData();
        Tessarine::TipInfoLayer::purgeData();
        cocos2d::CCImage::purgeFontCached();
        // The view is shared by the whole process, so the backend is chosen only while no view
        // exists yet.
        if (!cocos2d::CCEGLView::hasSharedOpenGLView())
            cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
        cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
        view->setDesignResolutionSize(1280, 720, cocos2d::kResolutionExactFit);
        director()->setOpenGLView(view);
        scene = cocos2d::CCScene::create();
        director()->runWithScene(scene);
        // The queued scene becomes the running one in this frame.
        frame(0.0f);
        // The pack dialog comes from the entry screens' hooks, as the shell installs them.
        Tessarine::AppDelegate::setSceneHooks(&Tessarine::EntrySceneHooks::shared());
    }
    void TearDown() override {
        // The hooks go first, so no new dialog can come from them while the application is taken
        // down. The log handler is removed only after the capture has stopped, so messages written
        // during the release are still collected.
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        deliverPictures();
        Tessarine::TipInfoLayer::purgeData();
        capture.ReleaseApp();
        app = nullptr;
        Tessarine::UIXMLMgr::purgeData();
        capture.Stop();
        cocos2d::CCSetLogHandler(nullptr);
        cocos2d::CCImage::purgeFontCached();
    }

    const std::string& writable() const { return capture.WritableFolder(); }

    // The dialog on the running scene, or null.
    DownloadAssembleLayer* dialogOnScene() const {
        cocos2d::CCObject* child = nullptr;
        if (!scene->getChildren()) return nullptr;
        CCARRAY_FOREACH(scene->getChildren(), child) {
            if (DownloadAssembleLayer* dialog = dynamic_cast<DownloadAssembleLayer*>(child)) return dialog;
        }
        return nullptr;
    }

    // Frames (each polling the pack manager) until done() holds or about 20 s
    // have passed; the pack worker runs meanwhile.
    bool pumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 4000; ++i) {
            if (done()) return true;
            frame(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    cocos2d::CCScene* scene = nullptr;
};

// ---- the dialog ----

class DownloadAssembleLayerTest : public PackDialogBase {
protected:
    // Goes through the application, so the dialog lands on the running scene. It returns null when
    // the dialog cannot be built, and the recorder is attached only to a real one.
    DownloadAssembleLayer* makeDialog() {
        DownloadAssembleLayer* dialog = app->createDownloadAssembleLayer();
        if (dialog) dialog->setCompletion(Recorder(calls));
        return dialog;
    }

    std::shared_ptr<Completions> calls = std::make_shared<Completions>();
};

TEST_F(DownloadAssembleLayerTest, BuildsFromTheSampleLayoutOnTheRunningScene) {
    DownloadAssembleLayer* dialog = makeDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(scene, dialog->getParent());
    EXPECT_EQ(dialog, dialogOnScene());
    EXPECT_TRUE(dialog->isVisible());

    // Every part the dialog uses is in the sample layout.
    ASSERT_NE(nullptr, dialog->getProgressBar());
    ASSERT_NE(nullptr, dialog->getProgressLabel());
    ASSERT_NE(nullptr, dialog->getTipLabel());
    ASSERT_NE(nullptr, dialog->getMarker());
    EXPECT_FLOAT_EQ(0.0f, dialog->getProgressBar()->getPercentage());
    // The marker's place at 0 percent is the origin from which later positions are measured.
    EXPECT_FLOAT_EQ(dialog->getMarker()->getPosition().x, dialog->getMarkerStartX());
    // The marker moves by a share of this width, so a bar without width would make the position
    // checks mean nothing.
    EXPECT_GT(dialog->getProgressBar()->getContentSize().width, 100.0f);
    EXPECT_EQ("下载数据包", TextOf(Tessarine::NodeUtil::getDeepChildByTag(dialog, 3)));

    // The close button is bound to the dialog's handler; no other name is.
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("DownloadLayerClose"));
    EXPECT_EQ(nullptr, dialog->getMenuSelectorFunc("btnClose"));
    EXPECT_EQ(nullptr, dialog->getMenuSelectorFunc(nullptr));
    cocos2d::CCMenuItem* close =
        dynamic_cast<cocos2d::CCMenuItem*>(Tessarine::NodeUtil::getDeepChildByTag(dialog, 106));
    ASSERT_NE(nullptr, close);
    EXPECT_TRUE(close->isEnabled());

    // The sample's tips: one is shown at once, and one again when the next is due.
    const std::set<std::string> sampleTips = {"小提示：数据包下载完成后即可进入新的地图",
                                              "小提示：下载时请保持网络畅通", "小提示：取消下载后可以稍后再试"};
    EXPECT_EQ(1u, sampleTips.count(TextOf(dialog->getTipLabel()))) << TextOf(dialog->getTipLabel());
    // 11 s pass the due times at 5 s and 10 s, so the label has been set again twice. The pick is
    // random here, hence the check against the whole set and not against one text.
    runFrames(11.0f, 0.5f);
    EXPECT_EQ(1u, sampleTips.count(TextOf(dialog->getTipLabel()))) << TextOf(dialog->getTipLabel());
    EXPECT_TRUE(calls->empty());
}

// One report and what the dialog must show after it. Each row starts from a new dialog with an
// empty bar and the label "before".
struct ProgressCase {
    const char* what;
    int done;
    int total;
    const char* text;
    const char* label;  // the progress label afterwards ("before" when kept)
    float percent;      // the bar afterwards
    bool closes;
};

// In these rows the bar is done * 100 / total, held at 100, and it stays at 0 when total is zero
// or negative. Closing needs done equal to a positive total: 0 of 0 and 150 of 101 stay open. The
// totals 101 and 11 are one above the largest number their texts count to, so a finished count
// such as 10 of 11 would not yet equal the total.
const ProgressCase kProgressCases[] = {
    {"total 0: the label only", 0, 0, "pack1.zip(0)......", "pack1.zip(0)......", 0.0f, false},
    {"HTTP error -1: the label only", 0, -1, "下载数据包失败,无法获取文件", "下载数据包失败,无法获取文件",
     0.0f, false},
    {"HTTP error -6: the label only", 0, -6, "下载数据包失败,失败代码:-6", "下载数据包失败,失败代码:-6", 0.0f,
     false},
    {"unzip error: the label only", 0, -2004, "解压数据包失败,无法读取压缩文件",
     "解压数据包失败,无法读取压缩文件", 0.0f, false},
    {"nothing done yet leaves the bar", 0, 101, "pack1.zip(0%)......", "pack1.zip(0%)......", 0.0f, false},
    {"half way", 50, 101, "pack1.zip(49%)......", "pack1.zip(49%)......", 50.0f * 100.0f / 101.0f, false},
    {"unzipping", 3, 11, "解压 pack1.zip(3/10)......", "解压 pack1.zip(3/10)......", 300.0f / 11.0f, false},
    {"an empty text keeps the label", 10, 101, "", "before", 1000.0f / 101.0f, false},
    {"more done than total: the bar stops full", 150, 101, "odd", "odd", 100.0f, false},
    {"the final report closes", 100, 100, "pack1.zip下载成功", "pack1.zip下载成功", 100.0f, true},
    {"installed already closes", 1, 1, "数据包已经下载完毕", "数据包已经下载完毕", 100.0f, true},
};

TEST_F(DownloadAssembleLayerTest, ProgressReportsSetLabelBarAndMarkerAndCloseOnCompletion) {
    for (const ProgressCase& c : kProgressCases) {
        SCOPED_TRACE(c.what);
        calls->clear();
        DownloadAssembleLayer* dialog = makeDialog();
        ASSERT_NE(nullptr, dialog);
        // Kept to look at after it closes.
        dialog->retain();
        // A known text shows whether the report wrote the label at all; the row with the empty
        // text must still find it.
        dialog->getProgressLabel()->setString("before");
        const float startX = dialog->getMarkerStartX();
        const float startY = dialog->getMarker()->getPosition().y;
        const float width = dialog->getProgressBar()->getContentSize().width;

        dialog->onDownloadAssembleProgress(c.done, c.total, kdx_singlebyte::XString(c.text));

        EXPECT_EQ(c.label, TextOf(dialog->getProgressLabel()));
        EXPECT_NEAR(c.percent, dialog->getProgressBar()->getPercentage(), 1e-3f);
        // The marker moves in step with the bar. With a bar 600 wide, 50 of 101 is 49.505 percent,
        // which puts the marker about 297 to the right of its start.
        EXPECT_NEAR(startX + c.percent * width / 100.0f, dialog->getMarker()->getPosition().x, 1e-2f);
        EXPECT_FLOAT_EQ(startY, dialog->getMarker()->getPosition().y);
        // None of the negative totals in the table is meant as the final failure, so an error
        // report changes the label and asks nothing.
        EXPECT_EQ(nullptr, messageBox());
        if (c.closes) {
            EXPECT_EQ(nullptr, dialog->getParent());
            ASSERT_EQ(1u, calls->size());
            EXPECT_EQ(c.text, (*calls)[0].first);
            EXPECT_TRUE((*calls)[0].second);
        } else {
            EXPECT_EQ(scene, dialog->getParent());
            EXPECT_TRUE(calls->empty());
            // Rows that do not close must take their dialog away themselves, or the next row would
            // run with an old one still on the scene.
            dialog->removeFromParentAndCleanup(true);
        }
        dialog->release();
    }
}

TEST_F(DownloadAssembleLayerTest, CompletionRunsOnceEvenWhenReportsFollow) {
    DownloadAssembleLayer* dialog = makeDialog();
    ASSERT_NE(nullptr, dialog);
    // Closing drops the scene's reference; this one keeps the object alive so that the late
    // reports reach a real dialog.
    dialog->retain();
    dialog->onDownloadAssembleProgress(100, 100, kdx_singlebyte::XString("pack1.zip下载成功"));
    ASSERT_EQ(1u, calls->size());
    dialog->onDownloadAssembleProgress(100, 100, kdx_singlebyte::XString("again"));
    dialog->onDownloadAssembleProgress(0, AssembleManager::kFinalFailure,
                                       kdx_singlebyte::XString("late failure"));
    // Neither a repeated success nor a failure after it may add a call, open a box or change the
    // label.
    EXPECT_EQ(1u, calls->size());
    EXPECT_EQ(nullptr, messageBox());
    EXPECT_EQ("pack1.zip下载成功", TextOf(dialog->getProgressLabel()));
    dialog->release();
}

TEST_F(DownloadAssembleLayerTest, FinalFailureAsksThenClosesWithFalse) {
    DownloadAssembleLayer* dialog = makeDialog();
    ASSERT_NE(nullptr, dialog);
    const kdx_singlebyte::XString text("pack1.zip下载失败，请稍后重试");
    dialog->onDownloadAssembleProgress(0, AssembleManager::kFinalFailure, text);

    MessageLayer* box = messageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(text.c_str(), TextOf(box->findPart(MessageLayer::kTagContent)));
    EXPECT_EQ("确定", CaptionOf(box->findPart(MessageLayer::kTagButton1)));
    // There is nothing to choose, so the box has a single button.
    EXPECT_EQ(nullptr, box->findPart(MessageLayer::kTagButton2));
    // Still open, and nothing reported until the player has seen it.
    EXPECT_EQ(scene, dialog->getParent());
    EXPECT_TRUE(calls->empty());
    // A second failure opens no second box.
    dialog->onDownloadAssembleProgress(0, AssembleManager::kFinalFailure, kdx_singlebyte::XString("again"));
    int boxes = 0;
    cocos2d::CCObject* child = nullptr;
    CCARRAY_FOREACH(scene->getChildren(), child) {
        if (dynamic_cast<MessageLayer*>(child)) ++boxes;
    }
    // Counted by hand, because a lookup that returns one box could not show a second.
    EXPECT_EQ(1, boxes);

    Press(box->findPart(MessageLayer::kTagButton1));
    EXPECT_EQ(nullptr, dialogOnScene());
    EXPECT_EQ(nullptr, messageBox());
    ASSERT_EQ(1u, calls->size());
    // The completion carries the text of the first failure; the "again" sent while the box was
    // open is not passed on.
    EXPECT_EQ(text.c_str(), (*calls)[0].first);
    EXPECT_FALSE((*calls)[0].second);
}

TEST_F(DownloadAssembleLayerTest, FailureWithoutARunningSceneStillEndsWithFalse) {
    // A dialog left on a scene that no longer runs: no box can be shown.
    cocos2d::CCScene* detached = cocos2d::CCScene::create();
    DownloadAssembleLayer* dialog =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<DownloadAssembleLayer>(
            DownloadAssembleLayer::kLayoutPath, detached);
    ASSERT_NE(nullptr, dialog);
    dialog->setCompletion(Recorder(calls));
    // The scene is autoreleased and no longer on the director, so without this reference the frame
    // below would destroy it together with the dialog.
    detached->retain();
    // end() only asks for the shutdown; the next pass of the main loop carries it out, hence the
    // frame before the check.
    director()->end();
    frame(0.0f);
    ASSERT_EQ(nullptr, director()->getRunningScene());

    dialog->onDownloadAssembleProgress(0, AssembleManager::kFinalFailure, kdx_singlebyte::XString("broken"));
    // With nowhere to show a box, the dialog skips the confirmation: it completes with false at
    // once and removes itself from its parent.
    ASSERT_EQ(1u, calls->size());
    EXPECT_EQ("broken", (*calls)[0].first);
    EXPECT_FALSE((*calls)[0].second);
    EXPECT_EQ(0u, detached->getChildrenCount());
    detached->release();
}

TEST_F(DownloadAssembleLayerTest, ProgressDelegateOutlivesTheDialogHarmlessly) {
    DownloadAssembleLayer::ProgressDelegate progress;
    {
        DownloadAssembleLayer* dialog = makeDialog();
        ASSERT_NE(nullptr, dialog);
        // The test keeps its own copy of the delegate, as a download does while it runs. The first
        // call shows that it works while the dialog lives.
        progress = dialog->getProgressDelegate();
        progress(50, 101, kdx_singlebyte::XString("pack1.zip(49%)......"));
        EXPECT_EQ("pack1.zip(49%)......", TextOf(dialog->getProgressLabel()));
        // Taken away by something else (a scene switch), then destroyed.
        dialog->removeFromParentAndCleanup(true);
    }
    // The frame drains the pool: the dialog is gone.
    frame(0.0f);
    // A success report that would close a living dialog must now do nothing: no completion runs
    // and the destroyed object is not touched.
    progress(100, 100, kdx_singlebyte::XString("pack1.zip下载成功"));
    EXPECT_TRUE(calls->empty());
}

TEST_F(DownloadAssembleLayerTest, ShowsAConvertedRandomTipNowAndEveryFiveSeconds) {
    ASSERT_NO_FATAL_FAILURE(WriteTips(writable(), kThreeTips));
    // The scripted draws replace chance: 1 gives the second tip, 0 the first, and 5 the third,
    // index 2, which agrees with 5 modulo 3. Used() then tells how many tips were picked.
    KDX::ScopedRandomScript script({1, 0, 5});
    DownloadAssembleLayer* dialog = makeDialog();
    ASSERT_NE(nullptr, dialog);
    // The comment is no tip; "LL@" texts are translation keys.
    EXPECT_EQ("第二条提示", TextOf(dialog->getTipLabel()));
    EXPECT_EQ(1u, script.Used());

    // The steps stand on both sides of the due times: 4.8 s is before the first change, 5.2 s
    // after it, and 10.7 s after the second at 10 s.
    runFrames(4.8f, 0.1f);
    EXPECT_EQ("第二条提示", TextOf(dialog->getTipLabel()));
    EXPECT_EQ(1u, script.Used());
    runFrames(0.4f, 0.1f);
    EXPECT_EQ("第一条提示", TextOf(dialog->getTipLabel()));
    EXPECT_EQ(2u, script.Used());
    runFrames(5.5f, 0.1f);
    EXPECT_EQ("第三条提示", TextOf(dialog->getTipLabel()));
    EXPECT_EQ(3u, script.Used());

    // A closed dialog picks no more tips.
    dialog->retain();
    dialog->onDownloadAssembleProgress(1, 1, kdx_singlebyte::XString("数据包已经下载完毕"));
    // These 6 s reach 16.7 s in all, past the 15 s at which an open dialog would have drawn again.
    // The extra reference keeps the object alive, so it is closing, not destruction, that ends the
    // schedule.
    runFrames(6.0f, 0.5f);
    EXPECT_EQ(3u, script.Used());
    dialog->release();
}

TEST_F(DownloadAssembleLayerTest, TipsWithoutElementsLeaveTheTipLabel) {
    ASSERT_NO_FATAL_FAILURE(WriteTips(writable(), "<tips><!-- none --></tips>\n"));
    KDX::ScopedRandomScript script({2, 2, 2});
    DownloadAssembleLayer* dialog = makeDialog();
    ASSERT_NE(nullptr, dialog);
    dialog->getTipLabel()->setString("kept");
    // One due time passes with nothing to choose from: the label keeps its text and no random
    // number is drawn.
    runFrames(5.5f, 0.5f);
    EXPECT_EQ("kept", TextOf(dialog->getTipLabel()));
    EXPECT_EQ(0u, script.Used());
}

TEST_F(DownloadAssembleLayerTest, NoTipsDocumentNoDialog) {
    // A document that does not parse is as good as none.
    ASSERT_NO_FATAL_FAILURE(WriteTips(writable(), "<tips><tip txt=\"open\"></tips"));
    const unsigned int children = scene->getChildrenCount();
    EXPECT_EQ(nullptr, makeDialog());
    // A dialog that fails during its set-up must not stay behind on the scene.
    EXPECT_EQ(children, scene->getChildrenCount());
    EXPECT_TRUE(
        entryLogged("CMainGameLayer::createLayer() failed: cannot create Layer by "
                    "path[ui/config/ui_config_download_assemble.xml]"));
}

// ---- the application's pack check and download ----

class AssembleDownloadFlowTest : public PackDialogBase {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PackDialogBase::SetUp());
        manager = app->getAssembleManager();
        ASSERT_NE(nullptr, manager);
        // A pack installed before this run.
        ASSERT_TRUE(testsupport::WriteFileBytes(writable() + "/download/assemble/ready/mark.txt", "ok"));
    }

    // The pack list in the download folder, read by the manager.
    bool listPacks(const std::string& url, bool withPack1 = true) {
        std::string list = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<assemble url=\"" + url +
                           "\">\n\t<ver min=\"1\" max=\"100\" url=\"old/\"/>\n"
                           "\t<ver min=\"900\" max=\"999\" url=\"packs/\">\n";
        if (withPack1) list += "\t\t<lvl name=\"pack1.zip\" level=\"10\" length=\"1.5MB\"/>\n";
        list += "\t\t<lvl name=\"ready.zip\" level=\"1\" length=\"10KB\"/>\n\t</ver>\n</assemble>\n";
        if (!testsupport::WriteFileBytes(writable() + "/download/config/rn_assemble.xml", list)) return false;
        return manager->Initialize(AssembleManager::kListPath);
    }

    // The values these tests meet are 0 for a pack that is not installed, -1 while it downloads
    // and 1 once it is installed. The length that comes with the state is not needed here.
    int stateOf(const char* name) {
        kdx_singlebyte::XString length;
        return manager->GetAssembleState(name, length);
    }

    // True means the request was taken up: it was answered already or a question is open. False
    // means no answer will come, as with an empty completion or a pack already on its way.
    bool check(const char* key) { return app->CheckAndDownloadAssemble(key, Recorder(calls)); }

    // Asks for pack1.zip and checks the question.
    void askForPack1() {
        ASSERT_TRUE(check("pack1.zip"));
        EXPECT_TRUE(calls->empty());
        MessageLayer* box = messageBox();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ("继续游戏需要立刻下载一个大约1.5MB大小的更新包(pack1.zip)\n开始下载吗？",
                  TextOf(box->findPart(MessageLayer::kTagContent)));
        EXPECT_EQ("更 新", TextOf(box->findPart(MessageLayer::kTagTitle)));
        EXPECT_EQ("立刻下载", CaptionOf(box->findPart(MessageLayer::kTagButton1)));
        EXPECT_EQ("以后再说", CaptionOf(box->findPart(MessageLayer::kTagButton2)));
        EXPECT_EQ(nullptr, dialogOnScene());
    }

    AssembleManager* manager = nullptr;
    std::shared_ptr<Completions> calls = std::make_shared<Completions>();
};

TEST_F(AssembleDownloadFlowTest, AnswersAtOnceWhenNoDownloadIsNeeded) {
    ASSERT_TRUE(listPacks("http://127.0.0.1:9/"));
    // Without a completion there is nobody to answer, so the call is refused and no question
    // appears.
    EXPECT_FALSE(app->CheckAndDownloadAssemble("pack1.zip", DownloadAssembleLayer::CompletionDelegate()));
    EXPECT_EQ(nullptr, messageBox());

    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"", "数据包无需下载"},
        {"nosuch.zip", "数据包已经下载完毕"},
        {"ready.zip", "数据包已经下载完毕"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        calls->clear();
        EXPECT_TRUE(check(c.key));
        ASSERT_EQ(1u, calls->size());
        EXPECT_EQ(c.text, (*calls)[0].first);
        EXPECT_TRUE((*calls)[0].second);
        EXPECT_EQ(nullptr, messageBox());
        EXPECT_EQ(nullptr, dialogOnScene());
    }
}

TEST_F(AssembleDownloadFlowTest, DecliningTheQuestionCompletesWithFalse) {
    ASSERT_TRUE(listPacks("http://127.0.0.1:9/"));
    ASSERT_NO_FATAL_FAILURE(askForPack1());
    Press(messageBox()->findPart(MessageLayer::kTagButton2));
    ASSERT_EQ(1u, calls->size());
    EXPECT_EQ("您已经取消了数据包下载", (*calls)[0].first);
    EXPECT_FALSE((*calls)[0].second);
    EXPECT_EQ(nullptr, dialogOnScene());
    // Declining leaves the pack as it was, so it can be asked for again.
    EXPECT_EQ(0, stateOf("pack1.zip"));
}

TEST_F(AssembleDownloadFlowTest, PackBeingDownloadedGetsAToastAndNoAnswer) {
    TrickleServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(listPacks(server.url()));
    ASSERT_EQ(0, manager->DownloadAssemble("pack1.zip", AssembleManager::ProgressDelegate()));
    // DownloadAssemble only queues the work; the state turns to -1 when the worker has taken it
    // up, which has to be waited for.
    ASSERT_TRUE(pumpUntil([&] { return stateOf("pack1.zip") == -1; }));

    EXPECT_FALSE(check("pack1.zip"));
    EXPECT_EQ("数据包正在下载，请稍后再试", toastText());
    EXPECT_TRUE(calls->empty());
    EXPECT_EQ(nullptr, messageBox());
    // The trickled transfer would not end by itself within the test, so it is stopped before the
    // server goes away.
    manager->CancelDownloadAssemble(true);
}

TEST_F(AssembleDownloadFlowTest, AcceptingWhileTheSamePackDownloadsElsewhereToastsAndDropsTheDialog) {
    TrickleServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(listPacks(server.url()));
    ASSERT_NO_FATAL_FAILURE(askForPack1());
    // Started after the question was shown, so the first check found the pack free. Only a second
    // look at the moment of accepting can notice the running download.
    ASSERT_EQ(0, manager->DownloadAssemble("pack1.zip", AssembleManager::ProgressDelegate()));
    ASSERT_TRUE(pumpUntil([&] { return stateOf("pack1.zip") == -1; }));

    Press(messageBox()->findPart(MessageLayer::kTagButton1));
    EXPECT_EQ(nullptr, dialogOnScene());
    EXPECT_EQ("数据包正在下载，请稍后再试", toastText());
    // As with the direct check, a download that belongs to someone else gives a toast and no
    // completion.
    EXPECT_TRUE(calls->empty());
    manager->CancelDownloadAssemble(true);
}

TEST_F(AssembleDownloadFlowTest, AcceptingAPackNoLongerListedCompletesAtOnce) {
    ASSERT_TRUE(listPacks("http://127.0.0.1:9/"));
    ASSERT_NO_FATAL_FAILURE(askForPack1());
    // The list changes while the question is open, so the press meets a pack that needs no
    // download any more and completes with true.
    ASSERT_TRUE(listPacks("http://127.0.0.1:9/", false));

    Press(messageBox()->findPart(MessageLayer::kTagButton1));
    EXPECT_EQ(nullptr, dialogOnScene());
    ASSERT_EQ(1u, calls->size());
    EXPECT_EQ("数据包已经下载完毕", (*calls)[0].first);
    EXPECT_TRUE((*calls)[0].second);
}

TEST_F(AssembleDownloadFlowTest, AcceptingWithoutADialogCompletesWithFalse) {
    ASSERT_TRUE(listPacks("http://127.0.0.1:9/"));
    ASSERT_NO_FATAL_FAILURE(askForPack1());
    // The dialog can no longer be built: its tips document is broken.
    ASSERT_NO_FATAL_FAILURE(WriteTips(writable(), "<tips"));

    Press(messageBox()->findPart(MessageLayer::kTagButton1));
    EXPECT_EQ(nullptr, dialogOnScene());
    ASSERT_EQ(1u, calls->size());
    EXPECT_EQ("pack1.zip下载失败，请稍后重试", (*calls)[0].first);
    EXPECT_FALSE((*calls)[0].second);
    // Without a dialog to report to, no transfer may be left behind: the pack is still free.
    EXPECT_EQ(0, stateOf("pack1.zip"));
}

TEST_F(AssembleDownloadFlowTest, NoSceneToAskOnCompletesWithFalse) {
    ASSERT_TRUE(listPacks("http://127.0.0.1:9/"));
    director()->end();
    frame(0.0f);
    ASSERT_EQ(nullptr, director()->getRunningScene());
    // The call returns true although the completion gets false: the request was answered, only
    // with a failure.
    EXPECT_TRUE(check("pack1.zip"));
    ASSERT_EQ(1u, calls->size());
    EXPECT_EQ("pack1.zip下载失败，请稍后重试", (*calls)[0].first);
    EXPECT_FALSE((*calls)[0].second);
}

TEST_F(AssembleDownloadFlowTest, AcceptedPackDownloadsThroughTheDialogAndInstalls) {
    testsupport::TempDir served("packdialog_www");
    ASSERT_TRUE(testsupport::WriteFileBytes(served / "packs/index.txt", "packs"));
    // The zip carries the mark file besides its data. The other name is in mixed case on purpose,
    // for the lookup after the install.
    ASSERT_TRUE(testsupport::WriteZip(served / "packs/pack1.zip",
                                      {{"mark.txt", "ok"}, {"Data/Hello.TXT", "hello pack"}}));
    // Declared after the folder it serves, so the server is destroyed before its files are
    // removed.
    testsupport::NginxServer nginx(served.path(), served / "nginx");
    std::string error;
    ASSERT_TRUE(nginx.Start(&error)) << error;
    ASSERT_TRUE(listPacks(nginx.url() + "/"));
    ASSERT_NO_FATAL_FAILURE(askForPack1());

    Press(messageBox()->findPart(MessageLayer::kTagButton1));
    DownloadAssembleLayer* dialog = dialogOnScene();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(dialog, dialogOnScene());
    // The label is read only when the wait fails. No completion has run in that case, so the
    // dialog is still open and its last progress text tells how far the download came.
    ASSERT_TRUE(pumpUntil([&] { return !calls->empty(); })) << TextOf(dialog->getProgressLabel());

    ASSERT_EQ(1u, calls->size());
    EXPECT_EQ("pack1.zip下载成功", (*calls)[0].first);
    EXPECT_TRUE((*calls)[0].second);
    EXPECT_EQ(nullptr, dialogOnScene());
    EXPECT_EQ(1, stateOf("pack1.zip"));
    // Packed as Data/Hello.TXT and asked for in lower case: the installed file must be found under
    // the lower-case path. The returned data belongs to the caller and is released below.
    cocos2d::CCByteArray* data = Tessarine::getFileData("data/hello.txt", "rb", false);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ("hello pack", std::string(reinterpret_cast<const char*>(data->getData()), data->getLength()));
    data->release();
    EXPECT_NE(std::string::npos, nginx.accessLog().find("/packs/pack1.zip"));

    // Installed now: no question the next time.
    calls->clear();
    EXPECT_TRUE(check("pack1.zip"));
    ASSERT_EQ(1u, calls->size());
    EXPECT_EQ("数据包已经下载完毕", (*calls)[0].first);
}

TEST_F(AssembleDownloadFlowTest, CancelButtonAsksThenStopsTheDownloadWhichEndsInTheFailureBox) {
    TrickleServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(listPacks(server.url()));
    ASSERT_NO_FATAL_FAILURE(askForPack1());
    Press(messageBox()->findPart(MessageLayer::kTagButton1));
    DownloadAssembleLayer* dialog = dialogOnScene();
    ASSERT_NE(nullptr, dialog);
    // Bytes arrive and are shown.
    ASSERT_TRUE(pumpUntil([&] { return TextOf(dialog->getProgressLabel()).find("pack1.zip(") == 0; }));
    EXPECT_EQ(-1, stateOf("pack1.zip"));

    cocos2d::CCNode* close = Tessarine::NodeUtil::getDeepChildByTag(dialog, 106);
    // Asked, and kept going on "取消".
    Press(close);
    MessageLayer* ask = messageBox();
    ASSERT_NE(nullptr, ask);
    EXPECT_EQ("您现在就要取消下载更新包吗？\n取消下载后游戏将不能继续进行！",
              TextOf(ask->findPart(MessageLayer::kTagContent)));
    EXPECT_EQ("确定", CaptionOf(ask->findPart(MessageLayer::kTagButton1)));
    EXPECT_EQ("取消", CaptionOf(ask->findPart(MessageLayer::kTagButton2)));
    Press(ask->findPart(MessageLayer::kTagButton2));
    EXPECT_EQ(nullptr, messageBox());
    // Reports reach the dialog through frames, so a stop requested by mistake would have a chance
    // to show here before the state is checked.
    for (int i = 0; i < 5; ++i) frame(0.0f);
    EXPECT_EQ(-1, stateOf("pack1.zip"));
    EXPECT_EQ(dialog, dialogOnScene());
    EXPECT_TRUE(calls->empty());

    // "确定" stops the transfer; the dialog stays until its failure is seen.
    Press(close);
    ASSERT_NE(nullptr, messageBox());
    Press(messageBox()->findPart(MessageLayer::kTagButton1));
    EXPECT_EQ(dialog, dialogOnScene());
    // Stopping is not immediate: the worker has to give up the transfer first, and its final
    // failure then arrives in a later frame and opens the box. The text check below makes sure
    // that this is the failure box and not the question.
    ASSERT_TRUE(pumpUntil([&] { return messageBox() != nullptr; }));
    MessageLayer* failure = messageBox();
    EXPECT_EQ("pack1.zip下载失败，请稍后重试", TextOf(failure->findPart(MessageLayer::kTagContent)));
    EXPECT_EQ(nullptr, failure->findPart(MessageLayer::kTagButton2));
    EXPECT_EQ(0, stateOf("pack1.zip"));
    // The cancel itself completes nothing; the completion comes once, when the failure box is
    // confirmed.
    EXPECT_TRUE(calls->empty());

    Press(failure->findPart(MessageLayer::kTagButton1));
    EXPECT_EQ(nullptr, dialogOnScene());
    ASSERT_EQ(1u, calls->size());
    EXPECT_EQ("pack1.zip下载失败，请稍后重试", (*calls)[0].first);
    EXPECT_FALSE((*calls)[0].second);
}

// ---- drawn ----

// The dialog over a plain scene with a progress report and a tip: the
// panel, a half-filled bar with the pointer at its end, and light text.
TEST(DownloadAssembleLayerRender, PackDialogShowsHalfFullBarAndTip) {
    render_test_support::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.start(1280, 720, 1280, 720)) << "no offscreen GL context";
    testsupport::TempDir folder("packdialog_render");
    cocos2d::CCImage::purgeFontCached();
    Tessarine::UIXMLMgr::purgeData();
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
    cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(folder.path());
    ASSERT_NO_FATAL_FAILURE(
        WriteTips(folder.path(), "<tips><tip txt=\"小提示：数据包下载完成后即可进入新的地图\"/></tips>\n"));

    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    director->runWithScene(scene);
    renderer.runFrames(1);
    DownloadAssembleLayer* dialog =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<DownloadAssembleLayer>(
            DownloadAssembleLayer::kLayoutPath, scene);
    ASSERT_NE(nullptr, dialog);
    dialog->onDownloadAssembleProgress(50, 101, kdx_singlebyte::XString("pack1.zip(49%)......"));
    EXPECT_EQ("小提示：数据包下载完成后即可进入新的地图", TextOf(dialog->getTipLabel()));
    // The panel's picture arrives from the loader thread.
    cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
    // Waits for pending pictures for at most 2000 turns of 2 ms, about 4 s besides the drawing.
    // The frames are needed as well as the sleep, since pictures finished by the loader are taken
    // over in the main loop.
    for (int i = 0; i < 2000 && cache->getAsyncPendingCount() > 0; ++i) {
        renderer.runFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    renderer.runFrames(2);
    // The pixel lookups below read this copy, so it has to be taken after the last frame.
    ASSERT_TRUE(renderer.readPixels());
    renderer.saveScreenshot("DownloadAssembleLayer", "pack_dialog");

    // The bar: 600 wide, centred 24 above the middle; filled on the left.
    const cocos2d::ccColor4B filled = renderer.pixelAtPoint(420, 384);
    EXPECT_GT(filled.r, 180);
    EXPECT_LT(filled.b, 120);
    const cocos2d::ccColor4B empty = renderer.pixelAtPoint(860, 384);
    EXPECT_LT(empty.r, 110);
    // The panel is lighter than the dimmed scene around it.
    const cocos2d::ccColor4B panel = renderer.pixelAtPoint(300, 200);
    const cocos2d::ccColor4B outside = renderer.pixelAtPoint(100, 100);
    // The margin of 30 is over the three channels together, about 10 for each.
    EXPECT_GT(panel.r + panel.g + panel.b, outside.r + outside.g + outside.b + 30);
    // The tip and the progress text are drawn in light colours.
    auto brightIn = [&](float y0, float y1) {
        int bright = 0;
        for (float x = 340; x < 940; x += 1.0f)
            for (float y = y0; y < y1; y += 1.0f) {
                const cocos2d::ccColor4B px = renderer.pixelAtPoint(x, y);
                if (px.r > 200 && px.g > 200) ++bright;
            }
        return bright;
    };
    // The band holds 600 * 36 points, so 50 light ones ask only that some text is there and do not
    // depend on the exact shape of the letters.
    EXPECT_GT(brightIn(290, 326), 50) << "tip";
    EXPECT_GT(brightIn(444, 476), 50) << "progress text";

    Tessarine::UIXMLMgr::purgeData();
    renderer.stop();
    cocos2d::CCTextureCache::purgeSharedTextureCache();
    cocos2d::CCFileUtils::purgeFileUtils();
    cocos2d::CCImage::purgeFontCached();
}

}  // namespace downloadassemblelayer_test
