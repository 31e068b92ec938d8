// The start-up update scene on the sample layout: its parts and version
// text, the splash on the stepped clock, the no-network path, the state
// word's bits one by one with their prompts and answers, the hand-over to
// the login scene (or a new update scene after new configuration files),
// the back key, the resume record on leaving, stopping a blocked worker, and
// a render of the progress.

#include "engine/EngineTestSupport.h"
#include "ui/screens/entry/DownloadScene.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/UpdateVersion.h"
#include "base/HttpConnect.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCProgressTimer.h"
#include "engine/RenderTestSupport.h"
#include "support/ZipBuilder.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/entry/LoginTestSupport.h"

namespace downloadscene_test {

using cocos2d::CCNode;
using login_test_support::entryLog;
using login_test_support::entryLogged;
using Tessarine::AppDelegate;
using Tessarine::CDownloadLayer;
using Tessarine::CDownloadScene;
using Tessarine::MessageLayer;
using Tessarine::NodeUtil::getDeepChildByTag;

// The prompts depend on these three values. Zero brings the no-network prompt, kWifi starts a
// download at once, and kMobile asks first unless the no-wifi tip is nonzero. kWifi and kMobile
// differ only in the lowest bit.
const unsigned int kNoNet = 0;
const unsigned int kWifi = 0x10001;
const unsigned int kMobile = 0x10000;

// The expected texts are compared whole, including the line break and the spaces between
// characters, so a change of wording in the layer has to be repeated here.
const char* const kNoNetText = "没有检测到网络链接\n设置好网络连接以后重试？";
const char* const kMobileText = "手机没有链接到WIFI，即将下载的更新将会消耗网络流量\n继续更新数据吗?";
const char* const kMarketText = "检测到程序有更新，请务必更新后再进入游戏\n现在去更新吗？";
const char* const kStoreText = "检测到程序有更新，请务必更新后再进入游戏\n请访问Apple Store更新程序";
const char* const kApkFailedText = "下载新版本失败\n请通过官网或者其他平台手工更新";
const char* const kApkReadyText = "检测到新版本，需要安装新版本才能继续\n安装新版本吗?";
const char* const kBackKeyText = "正在更新数据\n终止更新并退出游戏吗?";
const char* const kDefaultTitle = "提 示";
// Not a caption of the game: captionOf() returns it when a button is missing, so the prompt tables
// can expect "no such button" as an ordinary string.
const char* const kNoButton = "(no button)";
// A closed port: a download started in a test fails at once.
const char* const kClosedPatchUrl = "http://127.0.0.1:1/patch_5.zip";
// The last part of the address matters too: the package is expected in the download folder under
// the name tessarine.apk.
const char* const kClosedPackageUrl = "http://127.0.0.1:1/files/tessarine.apk";

// The hook is a plain function pointer and cannot carry a fixture object, so the answer lives at
// namespace scope. Set it before the frame or the answer that makes the layer ask for it.
unsigned int g_netState = kNoNet;
unsigned int netState() {
    return g_netState;
}

// Makes the real scene, not the probe. After a retry or new configuration files the tests
// therefore look for a CDownloadScene and cannot reach the protected fields of its layer.
cocos2d::CCScene* createUpdateScene() {
    return CDownloadScene::create();
}

// A null node, a node of another type and a null string all give "(no label)", so a missing part
// fails the comparison with readable text and does not crash the test.
std::string labelText(CCNode* node) {
    cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node);
    return label && label->getString() ? std::string(label->getString()) : std::string("(no label)");
}

// A null box counts as a box without buttons. The caption is read from the label inside the menu
// item, since the item itself is no label.
std::string captionOf(MessageLayer* box, int tag) {
    cocos2d::CCMenuItemLabel* item =
        box ? dynamic_cast<cocos2d::CCMenuItemLabel*>(box->findPart(tag)) : nullptr;
    return item ? labelText(item->getLabel()) : std::string(kNoButton);
}

// The layer with its state word and fields open to the test, so the bits
// can be set as the workers set them.
class ProbeLayer : public CDownloadLayer {
public:
    using CDownloadLayer::addState;
    using CDownloadLayer::m_bConfigChanged;
    using CDownloadLayer::m_fMarkerX;
    using CDownloadLayer::m_nDownloaded;
    using CDownloadLayer::m_nNoWifiTip;
    using CDownloadLayer::m_nTotalLength;
    using CDownloadLayer::m_strActivityVersion;
    using CDownloadLayer::m_strClientUrl;
    using CDownloadLayer::m_strDownloadFolder;
    using CDownloadLayer::m_strFailureText;
    using CDownloadLayer::m_strMarketUrl;
    using CDownloadLayer::m_strPatchFile;
    using CDownloadLayer::m_strPatchMD5;
    using CDownloadLayer::m_strPlatformFolder;
    using CDownloadLayer::m_strTempFolder;
    using CDownloadLayer::m_strUpdateUrl;
    using CDownloadLayer::m_vUpdateServers;
    using CDownloadLayer::packagePath;
    using CDownloadLayer::takeState;

    // A download that blocks until its connection is closed. Its receive
    // would wait an hour: a stop that left it to time out would hold the
    // test past ctest's limit.
    void startBlockingFetch(const std::string& url, const std::string& path) {
        m_pHttp->SetTimeout(3600 * 1000);
        // The address, the path and the cleared flag are all in place before the worker starts.
        // Clearing the flag after the start could wipe out the true of a fetch that had already
        // returned.
        m_strFetchUrl = url;
        m_strFetchPath = path;
        m_bFetchReturned = false;
        // startWorker() is given a method pointer typed for the base class, hence the cast. The
        // call is valid because the object it runs on really is a ProbeLayer.
        startWorker(static_cast<void (CDownloadLayer::*)()>(&ProbeLayer::blockingFetch));
    }
    bool fetchReturned() const { return m_bFetchReturned; }

private:
    // Runs on the worker thread. The flag is set as the last step, so a true flag proves that
    // GetFile() came back and did not merely get asked to stop.
    void blockingFetch() {
        m_pHttp->GetFile(m_strFetchUrl.c_str(), m_strFetchPath.c_str(), 0,
                         HttpConnect::ProgressDelegate(this, &ProbeLayer::fetchProgress));
        m_bFetchReturned = true;
    }
    // Hands the layer's stop flag to the transfer; the two counts are ignored.
    bool fetchProgress(long, long) { return m_bStop; }

    std::string m_strFetchUrl;
    std::string m_strFetchPath;
    // Atomic because the worker writes it while the test thread may be reading it.
    std::atomic<bool> m_bFetchReturned{false};
};

// The real scene's build with the probe layer in place of the layer.
class ProbeScene : public CDownloadScene {
public:
    // On failure release() drops the one reference that new gave, which frees the scene; on
    // success the autorelease pool takes that reference over, so a caller that wants to keep the
    // scene must run or retain it.
    static ProbeScene* create() {
        ProbeScene* scene = new ProbeScene();
        if (scene->init()) {
            scene->autorelease();
            return scene;
        }
        scene->release();
        return nullptr;
    }
    // Goes to CCScene::init() directly, past CDownloadScene::init(), which would build the plain
    // layer. The steps below therefore stand in for those of the real scene and have to follow it
    // when it changes.
    bool init() override {
        if (!cocos2d::CCScene::init()) return false;
        setTouchFlags(cocos2d::kCCNodeTouchChild | cocos2d::kCCNodeTouchPassOn);
        // The layer goes into the inherited field, so getDownloadLayer() and whatever else the
        // base class does with that field work on the probe.
        m_pDownloadLayer = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<ProbeLayer>(
            CDownloadLayer::kLayoutPath, this);
        if (!m_pDownloadLayer) return false;
        m_pDownloadLayer->setKeypadEnabled(true);
        return true;
    }
    // The downcast holds only because init() above fills the field with a ProbeLayer; a scene
    // built through the base init() must not come here.
    ProbeLayer* probe() const { return static_cast<ProbeLayer*>(m_pDownloadLayer); }
};

// Each test sets fields and bits on the layer, lets frame() or run() step the clock, and then
// looks at the running scene, the message box, the log or the folders. Nothing waits for real time
// except the stopping of workers and the socket test.
class DownloadSceneTest : public login_test_support::LoginScreensFixture {
protected:
    void SetUp() override {
        // A failed ASSERT inside a called function only leaves that function. The wrapper makes
        // SetUp() stop as well, so nothing below runs on a capture that did not start.
        ASSERT_NO_FATAL_FAILURE(capture.Start("downloadscene"));
        app = capture.App();
        capture.TakeFrames();
        laterClock();
        startScreens();
        useUpdateHooks();
    }
    void TearDown() override {
        deliverPictures();
        stopScreens();
        // The hooks go only after the screens have stopped, so a scene that is being torn down
        // still finds them set.
        dropUpdateHooks();
        capture.Stop();
    }
    // Also called by the back key test when it starts the screens a second time. It puts the
    // network back to none, so a case that wants one must set it afterwards.
    void useUpdateHooks() {
        g_netState = kNoNet;
        AppDelegate::s_pfnGetNetState = &netState;
        AppDelegate::s_pfnCreateUpdateScene = &createUpdateScene;
    }
    // The hooks are static members of AppDelegate and outlive the fixture; left set, they would
    // reach into the tests that run next.
    static void dropUpdateHooks() {
        AppDelegate::s_pfnGetNetState = nullptr;
        AppDelegate::s_pfnCreateUpdateScene = nullptr;
        g_netState = kNoNet;
    }

    std::string writable() const { return capture.WritableFolder(); }
    // The temporary folder holds the partly loaded patch and its resume record downloading.xml.
    // The download folder holds what is kept: the new package and the unpacked pack files.
    std::string tempFolder() const { return writable() + "/tmp"; }
    std::string downloadFolder() const { return writable() + "/download"; }

    // Runs the scene and enters it (one frame).
    template <class Scene>
    Scene* showScene(Scene* scene) {
        // A scene that failed to build is passed on as null for the caller's ASSERT to report.
        if (!scene) return nullptr;
        // runWithScene() is only for a director that has no scene yet. Later scenes go through
        // replaceScene(), which swaps on the next frame, so the frame() below is needed before the
        // new scene is the running one.
        if (director()->getRunningScene())
            director()->replaceScene(scene);
        else
            director()->runWithScene(scene);
        frame();
        return running<Scene>();
    }
    // Removes every box of the running scene without answering it.
    void dismissBoxes() {
        while (MessageLayer* box = messageBox()) box->removeFromParentAndCleanup(true);
    }
    // The probe scene past its splash: the folders are set, the check found
    // no network, and its box is gone.
    ProbeLayer* showProbe() {
        // With a network left from a case before, the check would start a
        // worker whose late answer brings a box of its own.
        g_netState = kNoNet;
        ProbeScene* scene = showScene(ProbeScene::create());
        if (!scene) return nullptr;
        // The extra 0.1 s carries the clock past the end of the splash: with a splash of 2 s this
        // is 2.1 s, or 63 steps of 1/30 s.
        run(CDownloadLayer::kSplashSeconds + 0.1f, 1.0f / 30.0f);
        dismissBoxes();
        // The check reports its text through the state word, which is taken one frame later. This
        // frame uses that up, so a test starts with no bit pending.
        frame();
        return scene->probe();
    }
    static std::string boxText(MessageLayer* box) { return partText(box, MessageLayer::kTagContent); }
    static std::string boxTitle(MessageLayer* box) { return partText(box, MessageLayer::kTagTitle); }
    // The director is purged on the frame after end().
    bool applicationEnds() {
        // A director that is already gone counts as ended. Otherwise one turn of the main loop is
        // run, so a false result has still moved the scene on by a frame.
        if (!cocos2d::CCDirector::hasSharedDirector()) return true;
        director()->mainLoop();
        return !cocos2d::CCDirector::hasSharedDirector();
    }
    // A pack list in the writable folder naming one pack with one entry.
    void writePack(const std::string& entry) {
        // The number 7 appears four times and has to agree: as the folder, as min and max of the
        // list, and as the name of the element that gives the file.
        const std::string zip = downloadFolder() + "/7/totalinnerdata.zip";
        // The ASSERTs here leave only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop on a pack that could not be written.
        ASSERT_TRUE(testsupport::WriteFileBytes(zip, ""));
        ASSERT_TRUE(testsupport::WriteZip(zip, {{entry, "packed", true}}));
        ASSERT_TRUE(
            testsupport::WriteFileBytes(writable() + "/" + cocos2d::CCFileUtils::kPak2FileListName,
                                        "<client_pak2_file><pak2res min=\"7\" max=\"7\"/><7 filename=\"" +
                                            zip + "\"/></client_pak2_file>"));
    }
    // Asks the loaded pack list, not the disk. After writePack() the answer stays false until the
    // layer has the list read again, and that is what the callers test.
    static bool packHas(const std::string& entry) {
        for (const std::string& name : cocos2d::CCFileUtils::sharedFileUtils()->getPak2EntryNames(0))
            if (name == entry) return true;
        return false;
    }
};

// The scene is only built here and never run, so what is checked is the state that the layout and
// init() leave behind: splash shown, the other parts hidden, no worker, no bits, and a percentage
// of -1.
TEST_F(DownloadSceneTest, SampleLayoutBuildsTheSceneWithEveryPart) {
    CDownloadScene* scene = CDownloadScene::create();
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(0, scene->getSceneTag());
    CDownloadLayer* layer = scene->getDownloadLayer();
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(scene, layer->getParent());
    EXPECT_TRUE(layer->isKeypadEnabled());
    EXPECT_NE(nullptr, layer->getProgressBar());
    EXPECT_NE(nullptr, layer->getProgressLabel());
    EXPECT_NE(nullptr, layer->getMarker());
    CCNode* hidden = getDeepChildByTag(layer, CDownloadLayer::kTagHidden);
    CCNode* splash = getDeepChildByTag(layer, CDownloadLayer::kTagSplash);
    ASSERT_TRUE(hidden && splash);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ("版本号: 0.9.16", labelText(getDeepChildByTag(layer, CDownloadLayer::kTagVersion)));
    // Nothing runs before the scene is entered.
    EXPECT_FALSE(layer->isWorkerRunning());
    EXPECT_EQ(0u, layer->peekState());
    EXPECT_EQ(-1, layer->peekPercent());
}

TEST_F(DownloadSceneTest, ASceneWithoutItsLayoutSaysWhichSceneFailed) {
    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    // The bundle root belongs to the shared file utilities, so it is put back right after the one
    // call that should fail, before any expectation is looked at.
    const std::string bundle = files->getBundleRoot();
    // The fixtures hold no update-scene layout.
    files->setBundleRoot(TEST_FIXTURES_DIR);
    EXPECT_EQ(nullptr, CDownloadScene::create());
    files->setBundleRoot(bundle);
    EXPECT_TRUE(entryLogged("CDownloadScene::init() failed: failed to create CDownloadLayer"));
    // The negative check makes sure that the message names this scene and not the login scene.
    EXPECT_FALSE(entryLogged("LoginScene::init() failed"));
}

TEST_F(DownloadSceneTest, SplashLastsTwoSecondsThenTheCheckFindsNoNetwork) {
    const engine_test_support::DebugLogLines debugLines;
    CDownloadScene* scene = showScene(CDownloadScene::create());
    ASSERT_NE(nullptr, scene);
    CDownloadLayer* layer = scene->getDownloadLayer();
    CCNode* splash = getDeepChildByTag(layer, CDownloadLayer::kTagSplash);
    ASSERT_NE(nullptr, splash);
    EXPECT_TRUE(entryLogged("开始闪屏2秒"));
    EXPECT_FALSE(getDeepChildByTag(layer, CDownloadLayer::kTagHidden)->isVisible());

    // The two runs bracket the end of the splash: at 1.9 s nothing may have changed, at 2.1 s the
    // check must have run. A splash that is off by more than 0.1 s fails one of them.
    run(1.9f, 1.0f / 30.0f);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(nullptr, messageBox());
    EXPECT_FALSE(app->isFrameIntervalLocked());

    run(0.2f, 1.0f / 30.0f);
    EXPECT_FALSE(splash->isVisible());
    MessageLayer* box = messageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(kNoNetText, boxText(box));
    EXPECT_EQ("退出游戏", captionOf(box, MessageLayer::kTagButton1));
    EXPECT_EQ("重  试", captionOf(box, MessageLayer::kTagButton2));
    // The scene holds the frame rate at 0.1 s and has its folders.
    EXPECT_TRUE(app->isFrameIntervalLocked());
    // The interval is compared with a tolerance because 0.1 has no exact binary form.
    EXPECT_NEAR(0.1, director()->getAnimationInterval(), 1e-9);
    EXPECT_TRUE(std::filesystem::is_directory(downloadFolder()));
    EXPECT_FALSE(layer->isWorkerRunning());
    // The box is up in the frame of the check itself, but the progress text travels through the
    // state word and reaches the label one frame later.
    frame();
    EXPECT_EQ("没有网络", labelText(layer->getProgressLabel()));
}

TEST_F(DownloadSceneTest, NoNetworkPromptQuitsAsksAgainOrStartsOver) {
    // Retry without a network: the same prompt again.
    CDownloadScene* scene = showScene(CDownloadScene::create());
    ASSERT_NE(nullptr, scene);
    run(CDownloadLayer::kSplashSeconds + 0.1f, 1.0f / 30.0f);
    MessageLayer* box = messageBox();
    ASSERT_NE(nullptr, box);
    // The second button is the retry. The network is asked for again at each answer, so the same
    // prompt returns as long as the hook says there is none.
    box->onCloseMessageBox(MessageLayer::kResultSecond);
    frame();
    box = messageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(kNoNetText, boxText(box));
    EXPECT_EQ(scene, running<CDownloadScene>());

    // Retry with a network: the whole update scene again.
    g_netState = kWifi;
    box->onCloseMessageBox(MessageLayer::kResultSecond);
    frame();
    CDownloadScene* again = running<CDownloadScene>();
    ASSERT_NE(nullptr, again);
    EXPECT_NE(scene, again);
    // The new scene is still in its splash, so its own check has not run and no box can be there
    // yet.
    EXPECT_EQ(nullptr, messageBox());

    // Quit.
    g_netState = kNoNet;
    // The network was taken away during the splash, which brings the new scene to the same prompt,
    // this time to be answered with its first button, quit.
    run(CDownloadLayer::kSplashSeconds + 0.1f, 1.0f / 30.0f);
    box = messageBox();
    ASSERT_NE(nullptr, box);
    box->onCloseMessageBox(MessageLayer::kResultFirst);
    EXPECT_TRUE(applicationEnds());
}

TEST_F(DownloadSceneTest, StartingTheCheckReadsTheServersOnTheMainThread) {
    const engine_test_support::DebugLogLines debugLines;
    kdx_singlebyte::XmlParse& config = app->getConfig();
    config.AddAttrib("no_wifi_tip") = "1";
    config.AddAttribEx("Platform/Url") = "nimbo";
    // Two Download nodes with a foreign node between them: the servers have to come from both, in
    // document order, without the address of Other. The second node has no Url2, which must give
    // an empty string and not drop the server.
    kdx_singlebyte::XmlNode* first = config.AddNode("Download");
    first->AddAttrib("Url") = "http://127.0.0.1:1/a/";
    first->AddAttrib("Url2") = "http://127.0.0.1:1/b/";
    config.AddNode("Other")->AddAttrib("Url") = "http://127.0.0.1:1/x/";
    config.AddNode("Download")->AddAttrib("Url") = "http://127.0.0.1:1/c/";

    ProbeLayer* layer = showProbe();
    ASSERT_NE(nullptr, layer);
    // Leftovers of an earlier check. Without them the later expectations of an empty patch file
    // and version 0 could hold even if the check reset nothing.
    layer->m_strPatchFile = "old.zip";
    layer->m_nTotalLength = 99;
    g_netState = kWifi;
    // Cleared so that NotifyRunMe can only come from this check; showProbe() has already run one
    // without a network.
    entryLog().clear();
    layer->startCheckUpdate();
    EXPECT_TRUE(layer->isWorkerRunning());
    // The worker is stopped before the fields are read, so the comparisons below do not race with
    // it. Whatever bits it raised are then thrown away, so they cannot open a box in a later
    // frame.
    layer->stopWorker();
    EXPECT_FALSE(layer->isWorkerRunning());
    layer->takeState(~0u);

    typedef std::pair<kdx_singlebyte::XString, kdx_singlebyte::XString> Server;
    const std::vector<Server> expected = {Server("http://127.0.0.1:1/a/", "http://127.0.0.1:1/b/"),
                                          Server("http://127.0.0.1:1/c/", "")};
    EXPECT_EQ(expected, layer->m_vUpdateServers);
    EXPECT_STREQ("nimbo", layer->m_strPlatformFolder.c_str());
    EXPECT_EQ(1, layer->m_nNoWifiTip);
    EXPECT_STREQ("", layer->getPatchFile().c_str());
    EXPECT_EQ(0, layer->getPatchVersion());
    // The launch notice goes out with the first check that has a network.
    EXPECT_TRUE(entryLogged("NotifyRunMe"));
}

TEST_F(DownloadSceneTest, ProgressBitShowsTheTextThePercentageAndMovesTheMarker) {
    ProbeLayer* layer = showProbe();
    ASSERT_NE(nullptr, layer);
    Tessarine::CProgressTimer* bar = layer->getProgressBar();
    Tessarine::CommonSprite* marker = layer->getMarker();
    ASSERT_TRUE(bar && marker);
    // The marker's place at 0 percent. Each expected position is this plus the filled share of the
    // bar's width, for example x0 + 200 for 50 percent of a bar 400 wide.
    const float x0 = layer->m_fMarkerX;
    const float width = bar->getContentSize().width;
    // With a width of zero the marker would stay at x0 for every percentage and its checks would
    // prove nothing.
    ASSERT_GT(width, 0.0f);

    struct Case {
        int percent;
        const char* text;
        const char* label;
        float bar;  // -1: unchanged
    };
    // A percentage of -1 adds no suffix and leaves bar and marker alone. Other values are padded
    // to two digits, so 5 becomes (05%) and 0 becomes (00%), while 150 is printed as it is and
    // only the bar is limited to 100.
    const Case cases[] = {
        {-1, "检查更新", "检查更新", -1.0f},
        {50, "下载数据中(1024)......", "下载数据中(1024)......(50%)", 50.0f},
        {5, "展开文件", "展开文件(05%)", 5.0f},
        {0, "下载数据中......", "下载数据中......(00%)", 0.0f},
        // A count past its total: the text says so, the bar stays full.
        {150, "展开文件", "展开文件(150%)", 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from 20 percent, a value that no case sets, so "unchanged" can be told
        // apart from "set to 0" and from what the case before left.
        bar->setPercentage(20.0f);
        marker->setPositionX(x0 + width * 0.2f);
        layer->setProgress(c.percent, c.text);
        // setProgress() only stores the text and the percentage and raises the bit. Labels and
        // nodes are touched in the next frame, on the main thread, which also takes the text.
        EXPECT_EQ(static_cast<uint32_t>(CDownloadLayer::kStateProgress), layer->peekState());
        frame();
        EXPECT_EQ(0u, layer->peekState());
        EXPECT_EQ("", std::string(layer->peekProgressText().c_str()));
        EXPECT_EQ(c.label, labelText(layer->getProgressLabel()));
        const float expectedBar = c.bar < 0 ? 20.0f : c.bar;
        EXPECT_FLOAT_EQ(expectedBar, bar->getPercentage());
        EXPECT_FLOAT_EQ(x0 + width * expectedBar / 100.0f, marker->getPosition().x);
    }
    // An empty text changes nothing.
    layer->setProgress(70, "");
    frame();
    EXPECT_EQ("展开文件(150%)", labelText(layer->getProgressLabel()));
    EXPECT_FLOAT_EQ(100.0f, bar->getPercentage());
}

// Each bit that asks the player: the prompt's text, title, captions and
// countdown, from one state of the layer.
TEST_F(DownloadSceneTest, BitsThatAskThePlayerShowTheirPrompts) {
    // All cases share one layer, so each has to leave it without a box, a worker or a pending bit
    // for the next.
    ProbeLayer* layer = showProbe();
    ASSERT_NE(nullptr, layer);
    struct Case {
        const char* name;
        uint32_t bits;
        unsigned int net;
        std::function<void(ProbeLayer*)> setup;
        const char* text;
        const char* title;
        const char* first;
        const char* second;
        float autoPress;
    };
    const auto none = [](ProbeLayer*) {};
    // The first two cases raise a second bit along with the failure, and the prompt must show all
    // the same. Where the first caption is kNoButton, the box has only its second button, the one
    // that quits. An autoPress of -1 stands for a box without a countdown.
    const Case cases[] = {
        {"failure", CDownloadLayer::kStateFailurePrompt | CDownloadLayer::kStateSaveBreak, kWifi,
         [](ProbeLayer* l) { l->m_strFailureText = "读取更新记录信息失败，是否重试？"; },
         "读取更新记录信息失败，是否重试？", kDefaultTitle, "退出游戏", "重  试", -1.0f},
        {"install failed", CDownloadLayer::kStateFailurePrompt | CDownloadLayer::kStateStopWorker, kWifi,
         [](ProbeLayer* l) { l->m_strFailureText = "下载的更新包发现损坏，是否重试？"; },
         "下载的更新包发现损坏，是否重试？", kDefaultTitle, "退出游戏", "重  试", -1.0f},
        {"patch, no network", CDownloadLayer::kStatePatchChosen, kNoNet, none, kNoNetText, kDefaultTitle,
         "退出游戏", "重  试", -1.0f},
        {"patch, mobile", CDownloadLayer::kStatePatchChosen, kMobile, none, kMobileText, kDefaultTitle,
         "继  续", "退  出", -1.0f},
        {"new client, market", CDownloadLayer::kStateNewClient, kWifi,
         [](ProbeLayer* l) {
             // Both addresses are set here on purpose: the market one wins, and the package
             // address must not start a download even though the network is wifi.
             l->m_strMarketUrl = "itms-apps://store.example/tessarine";
             l->m_strClientUrl = kClosedPackageUrl;
         },
         kMarketText, kDefaultTitle, "更  新", "退  出", -1.0f},
        {"new client, no address", CDownloadLayer::kStateNewClient, kWifi, none, kStoreText, "更  新",
         kNoButton, "退  出", -1.0f},
        {"new client, package over mobile", CDownloadLayer::kStateNewClient, kMobile,
         [](ProbeLayer* l) { l->m_strClientUrl = kClosedPackageUrl; }, kMobileText, kDefaultTitle, "继  续",
         "退  出", -1.0f},
        {"package failed", CDownloadLayer::kStateApkFailed, kWifi, none, kApkFailedText, "更  新", kNoButton,
         "退  出", -1.0f},
        {"package ready", CDownloadLayer::kStateApkReady, kWifi, none, kApkReadyText, "更  新", "安  装",
         "退  出", 10.0f},
        {"check again, no network", CDownloadLayer::kStateCheckAgain, kNoNet, none, kNoNetText, kDefaultTitle,
         "退出游戏", "重  试", -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fields the cases depend on are emptied before setup. A market address left from an
        // earlier case would turn the package cases into the market prompt.
        layer->m_strFailureText = "";
        layer->m_strMarketUrl = "";
        layer->m_strClientUrl = "";
        // Zero keeps the question about mobile data switched on; the download test below uses 1
        // and 2 to switch it off.
        layer->m_nNoWifiTip = 0;
        g_netState = c.net;
        c.setup(layer);
        layer->addState(c.bits);
        frame();
        // The progress bit is masked out because handling another bit may itself report a text,
        // which waits for the next frame. Every other bit must have been taken.
        EXPECT_EQ(0u, layer->peekState() & ~static_cast<uint32_t>(CDownloadLayer::kStateProgress));
        EXPECT_FALSE(layer->isWorkerRunning());
        MessageLayer* box = messageBox();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(c.text, boxText(box));
        EXPECT_EQ(c.title, boxTitle(box));
        EXPECT_EQ(c.first, captionOf(box, MessageLayer::kTagButton1));
        EXPECT_EQ(c.second, captionOf(box, MessageLayer::kTagButton2));
        // The countdown has to be at its full 10 s: the box was opened in this very frame and no
        // further time has passed.
        if (c.autoPress > 0) {
            EXPECT_EQ(1u, box->getAutoPressType());
            EXPECT_FLOAT_EQ(c.autoPress, box->getCountdownRemaining());
        } else {
            EXPECT_LE(box->getCountdownRemaining(), 0.0f);
        }
        // The box is removed without an answer, since most answers would end the application or
        // start a worker in the middle of the table.
        dismissBoxes();
        EXPECT_EQ(nullptr, messageBox());
    }
}

// Bits that start a download at once: the log names what is fetched and a
// worker runs; no prompt.
TEST_F(DownloadSceneTest, DownloadsStartWithoutAPromptOnWifiOrWhenTheTipIsOff) {
    ProbeLayer* layer = showProbe();
    ASSERT_NE(nullptr, layer);
    struct Case {
        uint32_t bits;
        unsigned int net;
        int noWifiTip;
        const char* log;
    };
    // Both nonzero tips, 1 and 2, skip the question about mobile data. The expected package line
    // shows how the log is put together: the update address, a slash, and then the whole client
    // address, even when that is complete in itself.
    const Case cases[] = {
        {CDownloadLayer::kStatePatchChosen, kWifi, 0, "download update http://127.0.0.1:1/patch_5.zip"},
        {CDownloadLayer::kStatePatchChosen, kMobile, 1, "download update http://127.0.0.1:1/patch_5.zip"},
        {CDownloadLayer::kStateNewClient, kWifi, 0,
         "download apk http://127.0.0.1:1/ov/http://127.0.0.1:1/files/tessarine.apk"},
        {CDownloadLayer::kStateNewClient, kMobile, 2,
         "download apk http://127.0.0.1:1/ov/http://127.0.0.1:1/files/tessarine.apk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        // The cases come in pairs that expect the same line, so a log left from the first of a
        // pair would satisfy the second.
        entryLog().clear();
        g_netState = c.net;
        layer->m_nNoWifiTip = c.noWifiTip;
        layer->m_strUpdateUrl = "http://127.0.0.1:1/ov";
        layer->m_strPatchFile = kClosedPatchUrl;
        layer->m_strClientUrl = kClosedPackageUrl;
        // A market address would take precedence and bring a prompt in place of the download.
        layer->m_strMarketUrl = "";
        layer->addState(c.bits);
        frame();
        EXPECT_TRUE(layer->isWorkerRunning());
        EXPECT_EQ(nullptr, messageBox());
        EXPECT_TRUE(entryLogged(c.log));
        // Stopped before the next round writes the address strings that the worker may still be
        // reading.
        layer->stopWorker();
        EXPECT_FALSE(layer->isWorkerRunning());
        // What the stopped download reported is not this test's.
        layer->takeState(~0u);
    }
}

TEST_F(DownloadSceneTest, MobileDataPromptContinuesOrQuits) {
    // Carrying on has to come first, since quitting purges the director and leaves nothing for
    // another round to run on.
    for (bool carryOn : {true, false}) {
        SCOPED_TRACE(carryOn);
        ProbeLayer* layer = showProbe();
        ASSERT_NE(nullptr, layer);
        g_netState = kMobile;
        layer->m_strPatchFile = kClosedPatchUrl;
        layer->addState(CDownloadLayer::kStatePatchChosen);
        frame();
        MessageLayer* box = messageBox();
        ASSERT_NE(nullptr, box);
        // In this prompt the first button continues and the second quits, the reverse of the
        // no-network prompt, where the first one quits.
        box->onCloseMessageBox(carryOn ? MessageLayer::kResultFirst : MessageLayer::kResultSecond);
        if (carryOn) {
            EXPECT_TRUE(layer->isWorkerRunning());
            layer->stopWorker();
            layer->takeState(~0u);
            // An empty scene takes the place of the probe, so the next round builds a fresh one
            // whose splash starts again.
            director()->replaceScene(cocos2d::CCScene::create());
            frame();
        } else {
            EXPECT_FALSE(layer->isWorkerRunning());
            EXPECT_TRUE(applicationEnds());
        }
    }
}

TEST_F(DownloadSceneTest, NewClientPromptsAnswerAsTheyShould) {
    ProbeLayer* layer = showProbe();
    ASSERT_NE(nullptr, layer);
    g_netState = kWifi;
    // The store button: the address goes to the platform's store, the scene stays.
    static std::vector<std::string> s_storeUrls;
    // The list is static because the hook below is a plain function pointer, which only a lambda
    // without captures converts to. Being static it also survives a repeated run of the test,
    // hence the clearing.
    s_storeUrls.clear();
    Tessarine::AppDelegate::s_pfnUpdateAppInMarket = [](const char* url) { s_storeUrls.push_back(url); };
    layer->m_strMarketUrl = "itms-apps://store.example/tessarine";
    layer->addState(CDownloadLayer::kStateNewClient);
    frame();
    MessageLayer* box = messageBox();
    ASSERT_NE(nullptr, box);
    box->onCloseMessageBox(MessageLayer::kResultFirst);
    frame();
    Tessarine::AppDelegate::s_pfnUpdateAppInMarket = nullptr;
    EXPECT_EQ(std::vector<std::string>{"itms-apps://store.example/tessarine"}, s_storeUrls);
    EXPECT_EQ(nullptr, messageBox());
    EXPECT_NE(nullptr, running<ProbeScene>());

    // Without any address the only button quits.
    layer->m_strMarketUrl = "";
    // The earlier bit was taken with the first prompt, so it is raised again, now with both
    // addresses empty.
    layer->addState(CDownloadLayer::kStateNewClient);
    frame();
    box = messageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(kStoreText, boxText(box));
    box->onCloseMessageBox(MessageLayer::kResultSecond);
    EXPECT_TRUE(applicationEnds());
}

TEST_F(DownloadSceneTest, PreparedPackageReloadsOnTheMainThreadAndAsksToInstall) {
    ProbeLayer* layer = showProbe();
    ASSERT_NE(nullptr, layer);
    ASSERT_NO_FATAL_FAILURE(writePack("ui/packed_by_package.txt"));
    // The list and the zip are already on the disk at this point. Only the reload, which happens
    // when the layer takes the bit, makes the entry known.
    EXPECT_FALSE(packHas("ui/packed_by_package.txt"));
    layer->m_strClientUrl = kClosedPackageUrl;
    layer->addState(CDownloadLayer::kStateApkReady);
    frame();
    // The pack list the preparation wrote is read before the prompt shows.
    EXPECT_TRUE(packHas("ui/packed_by_package.txt"));
    ASSERT_NE(nullptr, messageBox());

    // "安  装" presses itself after 10 s: the install notice, with its own 30 s.
    run(10.1f, 0.25f);
    // The run before this line goes 0.1 s past the 10 s countdown, so the first box has answered
    // itself and the box found here is the one that the answer opened.
    MessageLayer* notice = messageBox();
    ASSERT_NE(nullptr, notice);
    const std::string package = layer->packagePath().c_str();
    // The package path is the download folder plus the last part of the client address:
    // .../files/tessarine.apk becomes download/tessarine.apk.
    EXPECT_EQ(downloadFolder() + "/tessarine.apk", package);
    EXPECT_EQ("即将安装\n" + package + "\n如果安装失败，可进入文件浏览器手工安装", boxText(notice));
    EXPECT_EQ("安  装", boxTitle(notice));
    // The caption is read with its %s still in it, so the placeholder is part of the expected
    // text. The second button is missing, as the notice leaves nothing to choose.
    EXPECT_EQ("确定-%s", captionOf(notice, MessageLayer::kTagButton1));
    EXPECT_EQ(kNoButton, captionOf(notice, MessageLayer::kTagButton2));
    // The tolerance is for the clock steps of 0.25 s: the notice opened during the run above and
    // may already have counted down a step.
    EXPECT_NEAR(30.0f, notice->getCountdownRemaining(), 0.5f);
    // Its answer does nothing: the scene stays.
    run(30.1f, 0.5f);
    EXPECT_EQ(nullptr, messageBox());
    EXPECT_NE(nullptr, running<ProbeScene>());

    // "退  出" ends the application.
    layer->addState(CDownloadLayer::kStateApkReady);
    frame();
    ASSERT_NE(nullptr, messageBox());
    messageBox()->onCloseMessageBox(MessageLayer::kResultSecond);
    EXPECT_TRUE(applicationEnds());
}

TEST_F(DownloadSceneTest, PackageFailurePromptQuits) {
    ProbeLayer* layer = showProbe();
    ASSERT_NE(nullptr, layer);
    layer->addState(CDownloadLayer::kStateApkFailed);
    frame();
    MessageLayer* box = messageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(kApkFailedText, boxText(box));
    // This prompt has only its second button, so that is the one answer a player can give.
    box->onCloseMessageBox(MessageLayer::kResultSecond);
    EXPECT_TRUE(applicationEnds());
}

TEST_F(DownloadSceneTest, StopBitsSaveTheResumeRecordOrForgetTheLength) {
    ProbeLayer* layer = showProbe();
    ASSERT_NE(nullptr, layer);
    const std::string record = tempFolder() + "/downloading.xml";
    layer->m_strPatchFile = "patch_5.zip";
    layer->m_strPatchMD5 = "0123abcd";
    layer->m_nDownloaded = 100;
    layer->m_nTotalLength = 1000;
    // This bit writes the record first and forgets the length afterwards. The record must hold the
    // 1000 that was set, while the layer ends at -1, the value with which leaving the scene writes
    // no record.
    layer->addState(CDownloadLayer::kStateSaveBreak);
    frame();
    Tessarine::ResumeRecord saved;
    ASSERT_TRUE(Tessarine::LoadResumeRecord(record.c_str(), saved));
    EXPECT_STREQ("patch_5.zip", saved.File.c_str());
    EXPECT_STREQ("0123abcd", saved.MD5.c_str());
    EXPECT_EQ(100, saved.Offset);
    EXPECT_EQ(1000, saved.Length);
    EXPECT_EQ(-1, layer->m_nTotalLength);

    layer->m_nTotalLength = 500;
    // This bit only stops the worker and forgets the length; no box may come of it, because no
    // failure text or prompt bit goes with it.
    layer->addState(CDownloadLayer::kStateStopWorker);
    frame();
    EXPECT_EQ(-1, layer->m_nTotalLength);
    EXPECT_FALSE(layer->isWorkerRunning());
    EXPECT_EQ(nullptr, messageBox());
}

TEST_F(DownloadSceneTest, FinishedHandsOverToTheLoginSceneAndEmptiesTheTemporaryFolder) {
    const engine_test_support::DebugLogLines debugLines;
    ProbeLayer* layer = showProbe();
    ASSERT_NE(nullptr, layer);
    EXPECT_TRUE(app->isFrameIntervalLocked());
    // The folder gets one of each kind the clearing has to deal with: plain files, a folder within
    // a folder, and below a link to a folder outside.
    ASSERT_TRUE(testsupport::WriteFileBytes(tempFolder() + "/patch_5.zip", "zip"));
    ASSERT_TRUE(testsupport::WriteFileBytes(tempFolder() + "/downloading.xml", "<Downloading/>"));
    ASSERT_TRUE(testsupport::WriteFileBytes(tempFolder() + "/deep/er/file.txt", "x"));
    // A link inside goes, what it points at stays.
    testsupport::TempDir outside("downloadscene_outside");
    ASSERT_TRUE(testsupport::WriteFileBytes(outside / "keep.txt", "keep"));
    // Clearing must remove the link itself. Were it followed like a folder, keep.txt outside the
    // temporary folder would be deleted, which the check after the frame would show.
    std::filesystem::create_directory_symlink(outside.path(), tempFolder() + "/link");
    ASSERT_NO_FATAL_FAILURE(writePack("ui/packed_by_patch.txt"));
    layer->m_strActivityVersion = "activity_3.xml";
    // A known length is what makes the layer write a resume record when its scene is left. The
    // hand-over has to set it to -1 first, or downloading.xml would turn up again in the emptied
    // folder.
    layer->m_nTotalLength = 300;

    // The hand-over replaces the scene within the frame: the layer is held
    // for the checks.
    layer->retain();
    // Two bits at once test the order: finishing is handled first and leaves the scene, so the
    // failure prompt must stay in the word and no box may open over the login scene.
    layer->addState(CDownloadLayer::kStateFinished | CDownloadLayer::kStateFailurePrompt);
    frame();
    EXPECT_TRUE(std::filesystem::is_directory(tempFolder()));
    EXPECT_TRUE(std::filesystem::is_empty(tempFolder()));
    EXPECT_TRUE(testsupport::FileExists(outside / "keep.txt"));
    EXPECT_TRUE(entryLogged("_cleardir : d_name = patch_5.zip"));
    // The entry er lies inside deep, so its line in the log shows that the clearing went down into
    // folders.
    EXPECT_TRUE(entryLogged("_cleardir : d_name = er"));
    EXPECT_FALSE(app->isFrameIntervalLocked());
    EXPECT_EQ(-1, layer->m_nTotalLength);
    EXPECT_STREQ("activity_3.xml", app->getActivityLayoutFile().c_str());
    EXPECT_TRUE(packHas("ui/packed_by_patch.txt"));
    // The scene is left: the bits after 0x002 are not taken.
    EXPECT_EQ(static_cast<uint32_t>(CDownloadLayer::kStateFailurePrompt), layer->peekState());
    EXPECT_FALSE(layer->isRunning());
    // Gives back the retain() above. The layer must not be used after this, since the replaced
    // scene no longer holds it.
    layer->release();
    EXPECT_NE(nullptr, running<Tessarine::LoginScene>());
    // The record of the finished update is not written again on leaving.
    EXPECT_FALSE(testsupport::FileExists(tempFolder() + "/downloading.xml"));
}

TEST_F(DownloadSceneTest, FinishedAfterNewConfigurationStartsANewUpdateScene) {
    ProbeLayer* layer = showProbe();
    ASSERT_NE(nullptr, layer);
    ProbeScene* old = running<ProbeScene>();
    // Shows that the configuration starts without any server, so the Download node found at the
    // end can only come from the reading that the hand-over triggers.
    EXPECT_EQ(nullptr, app->getConfig().FindFirstNode("Download"));
    layer->m_bConfigChanged = true;
    layer->addState(CDownloadLayer::kStateFinished);
    frame();
    // The first frame takes the bit and asks for the new scene, the second lets the change settle
    // before the running scene is looked up.
    frame();
    CDownloadScene* again = running<CDownloadScene>();
    ASSERT_NE(nullptr, again);
    EXPECT_NE(static_cast<CDownloadScene*>(old), again);
    EXPECT_EQ(nullptr, running<Tessarine::LoginScene>());
    // The configuration was read again from the bundle.
    EXPECT_NE(nullptr, app->getConfig().FindFirstNode("Download"));
    // The application's own worker thread is waited for here, so it does not run on into the
    // teardown of the screens.
    app->joinWorkerThread();
}

TEST_F(DownloadSceneTest, BackKeyAsksThenQuitsOrGoesToTheLoginScene) {
    // Quitting comes first and purges the director, so the second round starts by building the
    // screens anew. In the other order that restart would not be exercised.
    for (bool quit : {true, false}) {
        SCOPED_TRACE(quit);
        if (!cocos2d::CCDirector::hasSharedDirector() || !cocos2d::CCEGLView::hasSharedOpenGLView()) {
            stopScreens();
            startScreens();
            // Installs the hooks again for the restarted screens and sets the network to none.
            useUpdateHooks();
        }
        ProbeLayer* layer = showProbe();
        ASSERT_NE(nullptr, layer);
        EXPECT_TRUE(app->isFrameIntervalLocked());
        layer->keyBackClicked();
        MessageLayer* box = messageBox();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(kBackKeyText, boxText(box));
        // Only the presence of the two buttons is checked, not their wording.
        EXPECT_NE(kNoButton, captionOf(box, MessageLayer::kTagButton1));
        EXPECT_NE(kNoButton, captionOf(box, MessageLayer::kTagButton2));
        box->onCloseMessageBox(quit ? MessageLayer::kResultFirst : MessageLayer::kResultSecond);
        if (quit) {
            EXPECT_TRUE(applicationEnds());
            continue;
        }
        // The frame rate is released at the answer itself, while the change to the login scene
        // needs the frame that follows.
        EXPECT_FALSE(app->isFrameIntervalLocked());
        frame();
        EXPECT_NE(nullptr, running<Tessarine::LoginScene>());
    }
}

TEST_F(DownloadSceneTest, LeavingTheSceneSavesTheResumeRecord) {
    struct Case {
        long total;
        bool saved;
    };
    // A length of -1 means that no download is known, so nothing may be written; with 2048 known
    // and 1024 loaded, the record must allow the download to go on from the middle.
    for (const Case& c : {Case{2048, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.total);
        // Takes away the record of the round before, which would otherwise be found in the case
        // that expects none.
        std::filesystem::remove(tempFolder() + "/downloading.xml");
        ProbeLayer* layer = showProbe();
        ASSERT_NE(nullptr, layer);
        layer->m_strPatchFile = "patch_6.zip";
        layer->m_strPatchMD5 = "ffff";
        layer->m_nDownloaded = 1024;
        layer->m_nTotalLength = c.total;
        // No bit is raised here: replacing the scene alone has to write the record. The frame
        // carries out the change, so the file can be read afterwards.
        director()->replaceScene(cocos2d::CCScene::create());
        frame();
        Tessarine::ResumeRecord saved;
        EXPECT_EQ(c.saved, Tessarine::LoadResumeRecord((tempFolder() + "/downloading.xml").c_str(), saved));
        if (c.saved) {
            EXPECT_EQ(1024, saved.Offset);
            EXPECT_EQ(2048, saved.Length);
        }
    }
}

TEST_F(DownloadSceneTest, StoppingTheWorkerEndsABlockedDownload) {
    ProbeLayer* layer = showProbe();
    ASSERT_NE(nullptr, layer);
    // A server that takes the connection and never answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so test runs side by side do not collide.
    // getsockname() below reads back which one it was, in network byte order, hence the ntohs().
    address.sin_port = 0;
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    // Listening starts before the worker does, so its connection is queued even if accept() has
    // not been reached yet.
    ASSERT_EQ(0, ::listen(listener, 1));
    socklen_t length = sizeof(address);
    ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/patch.zip";

    layer->startBlockingFetch(url, tempFolder() + "/patch.zip");
    // Returns only when the worker has connected. From here on the worker is known to be inside
    // its transfer, so the stop below meets a fetch that is really under way and not one yet to
    // begin.
    const int peer = ::accept(listener, nullptr, nullptr);
    EXPECT_GE(peer, 0);
    EXPECT_TRUE(layer->isWorkerRunning());
    EXPECT_FALSE(layer->fetchReturned());
    layer->stopWorker();
    EXPECT_FALSE(layer->isWorkerRunning());
    // stopWorker() has to wait for the thread: the flag must already be true when it returns, with
    // no frame or delay between.
    EXPECT_TRUE(layer->fetchReturned());
    // The accepted connection is closed only after the stop. Closing it earlier would end the
    // transfer from the server's side and the test would no longer show that stopWorker() can.
    if (peer >= 0) ::close(peer);
    ::close(listener);
}

// ---------------------------------------------------------------------------
// The scene drawn offscreen.

class DownloadSceneRender : public DownloadSceneTest {
protected:
    // Repeats the steps of the base fixture instead of calling it, because the renderer has to
    // start after the capture and before the screens, whose pictures need its GL context.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(capture.Start("downloadrender"));
        app = capture.App();
        ASSERT_TRUE(renderer.start(1280, 720, 1280, 720)) << "no offscreen GL context";
        laterClock();
        startScreens();
        useUpdateHooks();
    }
    void TearDown() override {
        deliverPictures();
        stopScreens();
        dropUpdateHooks();
        // The renderer stops after the screens, so their textures are released while the context
        // still exists.
        renderer.stop();
        capture.Stop();
    }
    // Takes the pixel at half the bar's height. The point is converted from the bar's own
    // coordinates to the world's, so the check follows the bar when the layout moves it.
    cocos2d::ccColor4B pixelAlongBar(CCNode* bar, float fraction) {
        const cocos2d::CCSize& size = bar->getContentSize();
        const cocos2d::CCPoint p =
            bar->convertToWorldSpace(cocos2d::CCPoint(size.width * fraction, size.height / 2));
        return renderer.pixelAtPoint(p.x, p.y);
    }
    // Strong red over green, and green clearly over blue: 200,160,60 passes, while white fails
    // because its red is not above its green. The sum with 30 is computed as int, so a high blue
    // value does not wrap round.
    static bool goldish(const cocos2d::ccColor4B& c) { return c.r > 150 && c.r > c.g && c.g > c.b + 30; }
    // Dark, with red and blue close together: 60,60,70 passes, while 110,80,40 fails because red
    // and blue lie 70 apart.
    static bool greyish(const cocos2d::ccColor4B& c) {
        return c.r < 120 && c.g < 120 && c.b < 120 && std::abs(int(c.r) - int(c.b)) < 30;
    }

    render_test_support::OffscreenRenderer renderer;
};

TEST_F(DownloadSceneRender, SplashThenProgressOnTheBar) {
    CDownloadScene* scene = showScene(CDownloadScene::create());
    ASSERT_NE(nullptr, scene);
    // The pictures arrive apart from the frame that asked for them, so they are delivered first
    // and then drawn by one more frame before any pixel is read.
    ASSERT_TRUE(deliverPictures());
    frame();
    // First the splash covers everything, its golden emblem in the middle.
    ASSERT_TRUE(renderer.readPixels());
    renderer.saveScreenshot("DownloadScene", "splash");
    const cocos2d::ccColor4B emblem = renderer.pixelAtPoint(640, 360);
    EXPECT_TRUE(goldish(emblem)) << int(emblem.r) << "," << int(emblem.g) << "," << int(emblem.b);

    run(CDownloadLayer::kSplashSeconds + 0.1f, 1.0f / 30.0f);
    // The check finds no network here, and its box would cover the middle of the screen that is
    // examined below.
    dismissBoxes();
    CDownloadLayer* layer = scene->getDownloadLayer();
    // With 40 percent the sample at 0.2 of the width lies well inside the filled part and the one
    // at 0.7 well outside it, so neither is near the edge or the marker.
    layer->setProgress(40, "下载数据中(409600)......");
    frame();
    ASSERT_TRUE(deliverPictures());
    frame();
    ASSERT_TRUE(renderer.readPixels());
    renderer.saveScreenshot("DownloadScene", "update_scene");

    EXPECT_EQ("下载数据中(409600)......(40%)", labelText(layer->getProgressLabel()));
    CCNode* bar = layer->getProgressBar();
    ASSERT_NE(nullptr, bar);
    const cocos2d::ccColor4B filled = pixelAlongBar(bar, 0.2f);
    const cocos2d::ccColor4B empty = pixelAlongBar(bar, 0.7f);
    EXPECT_TRUE(goldish(filled)) << int(filled.r) << "," << int(filled.g) << "," << int(filled.b);
    EXPECT_TRUE(greyish(empty)) << int(empty.r) << "," << int(empty.g) << "," << int(empty.b);
    // The splash's golden emblem no longer covers the middle of the screen.
    const cocos2d::ccColor4B middle = renderer.pixelAtPoint(640, 360);
    EXPECT_FALSE(goldish(middle)) << int(middle.r) << "," << int(middle.g) << "," << int(middle.b);
}

}  // namespace downloadscene_test
