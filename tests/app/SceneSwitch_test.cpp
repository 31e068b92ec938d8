// The application object's scene switches: the login scene and what it lets
// go of, server selection, role creation and the intro comic, the main scene's
// first and later entries by the bytes they send, the camera focus, the switch
// behind the loading screen, and the UI stack of the main game layer. The
// screens are recording scene hooks over plain engine scenes.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "ui/screens/entry/MessageLayer.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCImagePretreatment.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "app/CapturingAppSupport.h"
#include "net/TcpClient.h"
#include "net/packets/HeroPackets.h"

namespace sceneswitch_test {

using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::Str;
using Tessarine::AppDelegate;
using Tessarine::CMainGameLayer;
using Tessarine::NetPacket_EnterScene;

// Scene tags of the recording hooks.
enum { kLogin = 1, kServerSelect = 2, kRoleCreation = 3, kNewbieComic = 4, kMain = 5 };

// These two integers only lend their addresses as distinct non-null pointers for the layer and the
// hero. The pointers are compared and passed around, and must not be dereferenced.
int g_layerStandIn = 0;
int g_heroStandIn = 0;

CMainGameLayer* LayerStandIn() {
    return reinterpret_cast<CMainGameLayer*>(&g_layerStandIn);
}

// The screens as the switches see them: plain scenes tagged by kind, and a
// record of every call.
class RecordingSceneHooks : public Tessarine::AppSceneHooks {
public:
    // The fail flags make a creator return null after its call has been recorded, so a test can
    // see that the switch did try.
    cocos2d::CCScene* createLoginScene() override { return make(kLogin, failLogin, "create login"); }
    cocos2d::CCScene* createServerSelectScene() override { return make(kServerSelect, false, "create server"); }
    cocos2d::CCScene* createRoleCreationScene() override { return make(kRoleCreation, failRole, "create role"); }
    cocos2d::CCScene* createNewbieComicScene() override { return make(kNewbieComic, failComic, "create comic"); }
    cocos2d::CCScene* createMainScene(const NetPacket_EnterScene& packet) override {
        return make(kMain, failMain, "create main " + std::string(packet.sceneName.c_str()));
    }
    void switchMainSceneMap(cocos2d::CCScene*, const NetPacket_EnterScene& packet) override {
        events.push_back("switch map " + std::string(packet.sceneName.c_str()));
    }
    void playMainSceneMusic(cocos2d::CCScene*) override { events.push_back("music"); }
    // Follows the scene it is given: no scene means no layer. The tests use this to see whether
    // the application still holds a main scene.
    CMainGameLayer* getMainGameLayer(cocos2d::CCScene* scene) override { return scene ? LayerStandIn() : nullptr; }
    bool mainSceneHasMap(cocos2d::CCScene*) override { return hasMap; }
    // The point is recorded only when there is a focus, with its coordinates cut to whole numbers.
    // A plain "camera" therefore means the camera was attached without a target.
    void attachMapCamera(cocos2d::CCScene*, bool focus, const cocos2d::CCPoint& at) override {
        events.push_back(focus ? "camera at " + std::to_string(static_cast<int>(at.x)) + "," +
                                     std::to_string(static_cast<int>(at.y))
                               : "camera");
    }
    // Answers only for the hero set by giveHero(), and only while heroHasShape is on. The height
    // is added to the packet's y: 200 + 35 gives the 235 the camera tests expect. On false, hitY
    // is left untouched.
    bool getLeadHeroHitY(Tessarine::QMHeroUnit* hero, float& hitY) override {
        if (hero != reinterpret_cast<Tessarine::QMHeroUnit*>(&g_heroStandIn) || !heroHasShape) return false;
        hitY = 35.0f;
        return true;
    }
    void prepareLoadScene(const char* file) override { events.push_back(std::string("prepare ") + file); }
    // The request is recorded before the answer, so a refusal still leaves its event. Otherwise
    // the base class shows its real wait, which the loading tests depend on.
    bool showLoadingScreen(const KDX::Delegate<bool(int&, int&)>& onLoaded) override {
        events.push_back("loading screen");
        return noLoadingScreen ? false : Tessarine::AppSceneHooks::showLoadingScreen(onLoaded);
    }
    // Closing names no node, so null is stored to keep uiNodes in step with the UI events.
    void closeTopmostUI(CMainGameLayer* layer) override { ui(layer, "close", nullptr); }
    void popTopmostUI(CMainGameLayer* layer, cocos2d::CCNode* node, bool flag) override {
        ui(layer, flag ? "pop 1" : "pop 0", node);
    }
    void pushCenterUI(CMainGameLayer* layer, cocos2d::CCNode* node, unsigned int flags) override {
        ui(layer, "push " + std::to_string(flags), node);
    }
    void replaceCenterUI(CMainGameLayer* layer, cocos2d::CCNode* node) override { ui(layer, "replace", node); }

    std::vector<std::string> events;
    // One entry for each UI call, null included. Tests that clear events leave this list alone, so
    // it holds the calls of the whole test.
    std::vector<cocos2d::CCNode*> uiNodes;
    bool failLogin = false;
    bool failRole = false;
    bool failComic = false;
    bool failMain = false;
    bool hasMap = true;
    bool heroHasShape = true;
    bool noLoadingScreen = false;

private:
    // Shared by the five creators. The tag is the only thing that tells one kind of scene from
    // another, and runningTag() reads it back.
    cocos2d::CCScene* make(int tag, bool fail, const std::string& event) {
        events.push_back(event);
        if (fail) return nullptr;
        cocos2d::CCScene* scene = cocos2d::CCScene::create();
        scene->setTag(tag);
        return scene;
    }
    // A wrong layer changes the text of the event, so comparing the event list also checks which
    // layer the application passed.
    void ui(CMainGameLayer* layer, const std::string& what, cocos2d::CCNode* node) {
        events.push_back(layer == LayerStandIn() ? what : what + " on another layer");
        uiNodes.push_back(node);
    }
};

// The frames of a main scene's first entry, in order.
std::vector<Bytes> FirstEntryFrames() {
    // Five frames, sent only when the main scene is newly made. With the units request after them
    // an entry sends six, which is the number some tests check instead of the bytes.
    return {
        Frame(209, {}),
        Frame(214, {}),
        Frame(329, {0x00, 0x18}),  // 0 and 6: zigzag 0 and 12, each one byte shifted left
        Frame(148, Cat(Cat(Str(""), Str("")), Str(""))),
        Frame(203, {}),
    };
}

// Sent last on each entry whose scene has a map, whether the scene was newly made or only switched
// its map.
const Bytes kUnitsRequest = Frame(46, {0x00});

// Of these fields the tests see the effect of three: the scene name in the hook events, and x and
// y in the camera target when there is a hero.
NetPacket_EnterScene EnterPacket(const char* scene, int x, int y) {
    NetPacket_EnterScene packet(44);
    packet.sceneName = scene;
    packet.packKey = "pack";
    packet.command = "";
    packet.x = x;
    packet.y = y;
    packet.unitId = 77;
    return packet;
}

// The log handler may be called from a thread other than the test's, such as the texture loader's,
// so g_log is touched only under this lock.
std::mutex g_logMutex;
std::vector<std::string> g_log;
void CaptureLog(const char* line) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.push_back(line);
}
// Matches a whole entry, not a part of one, so the expected text needs its prefix and any newline
// inside it.
bool Logged(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    for (const std::string& l : g_log)
        if (l == line) return true;
    return false;
}

// The application connected in capture mode, with the recording hooks.
class SceneSwitchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(capture.Start("sceneswitch"));
        app = capture.App();
        {
            // The inner scope frees the lock before CaptureLog is installed. CaptureLog takes the
            // same mutex, which is not recursive.
            std::lock_guard<std::mutex> lock(g_logMutex);
            g_log.clear();
        }
        cocos2d::CCSetLogHandler(CaptureLog);
        AppDelegate::setSceneHooks(&hooks);
        app->setShellReady(true);
        app->getConfig().AddAttribEx("svrlist_net/address") = "127.0.0.1";
        app->getConfig().AddAttribEx("svrlist_net/port") = "7101";
        // No server list runs in these tests; in capture mode the client can still reach the
        // connected state within one mainLoop().
        app->getSvrlistClient().SetCaptureMode(true);
    }
    void TearDown() override {
        // The hooks stay installed until the application has stopped, so a call made while it
        // shuts down still reaches a living object. They are taken out before the fixture, which
        // owns them, is destroyed.
        capture.Stop();
        AppDelegate::setSceneHooks(nullptr);
        cocos2d::CCSetLogHandler(nullptr);
    }

    // Advances the engine's own clock, not real time. Work on another thread needs a real sleep
    // besides, as the loading test shows.
    void frame() {
        cocos2d::CCClock::advance(1.0 / 30.0);
        cocos2d::CCDirector::sharedDirector()->mainLoop();
        app->mainLoop();
    }
    // Zero stands for no running scene; the hook tags start at 1, so the two cannot be confused.
    int runningTag() {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        return running ? running->getTag() : 0;
    }
    // A plain scene to stand for whatever runs before a switch.
    void runPlainScene() {
        cocos2d::CCDirector::sharedDirector()->runWithScene(cocos2d::CCScene::create());
        frame();
    }
    void giveHero() {
        stl::shared_ptr<int> owner = stl::shared_ptr<int>::make(1);
        app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>(
            owner, reinterpret_cast<Tessarine::QMHeroUnit*>(&g_heroStandIn)));
    }

    capturing_app_support::CapturingApp capture;
    AppDelegate* app = nullptr;
    RecordingSceneHooks hooks;
};

// ---------------------------------------------------------------------------
// The login scene

typedef SceneSwitchFixture SceneSwitchLogin;

// The readiness check comes before every effect of the switch: the connection stays up, the hero
// stays set, no scene is asked for and the server list is not contacted.
TEST_F(SceneSwitchLogin, NothingHappensBeforeTheShellIsReady) {
    app->setShellReady(false);
    giveHero();
    app->SwitchTo_LoginScene(true);
    EXPECT_EQ(Iocp::Android::TcpClient::kStateConnected, app->getGameClient().GetState());
    EXPECT_TRUE(static_cast<bool>(app->getLeadHero()));
    EXPECT_TRUE(hooks.events.empty());
    EXPECT_EQ(Iocp::Android::TcpClient::kStateIdle, app->getSvrlistClient().GetState());
    frame();
    EXPECT_EQ(nullptr, cocos2d::CCDirector::sharedDirector()->getRunningScene());
}

TEST_F(SceneSwitchLogin, LeavesTheGameQuietlyAndAsksTheServerListWhenItMustChooseOrFindTheServer) {
    giveHero();
    app->SwitchTo_GameMainScene(EnterPacket("town01", 10, 20), false);
    frame();
    ASSERT_EQ(kMain, runningTag());
    ASSERT_EQ(LayerStandIn(), app->getMainGameLayer());
    int closes = 0;
    // A count of zero together with an empty delegate afterwards shows that the delegate is
    // removed before the connection is closed. In the other order the close would have been
    // reported here.
    app->getGameClient().m_CloseDelegate = [&closes](Iocp::Android::TcpClient*, void*, long) { ++closes; };
    hooks.events.clear();

    app->SwitchTo_LoginScene(true);
    EXPECT_EQ(0, closes);
    EXPECT_TRUE(app->getGameClient().m_CloseDelegate.IsEmpty());
    EXPECT_EQ(Iocp::Android::TcpClient::kStateIdle, app->getGameClient().GetState());
    EXPECT_FALSE(app->getLeadHero());
    EXPECT_EQ(nullptr, app->getMainScene());
    EXPECT_EQ(nullptr, app->getRoleCreationScene());
    EXPECT_EQ(nullptr, app->getMainGameLayer());
    // This test has chosen no server yet, so asking for the list contacts it.
    EXPECT_EQ(Iocp::Android::TcpClient::kStateConnecting, app->getSvrlistClient().GetState());
    frame();
    EXPECT_EQ(kLogin, runningTag());
    EXPECT_EQ(std::vector<std::string>{"create login"}, hooks.events);

    // The list chooses a server when none is remembered, and says where a
    // remembered one is now, once a run; never without being asked.
    struct Case {
        const char* what;
        const char* remembered;
        bool listAnswered;
        bool ask;
        bool contacted;
    };
    // In run order: no list has answered until the fourth.
    const Case cases[] = {
        {"a remembered server before any list", "Local", false, true, true},
        {"not asked", "", false, false, false},
        {"not asked, a remembered server", "Local", false, false, false},
        {"a remembered server the list has answered for", "Local", true, true, false},
        {"no server, after a list", "", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the client back to idle, so its state after the switch tells about this case only.
        app->getSvrlistClient().Close();
        app->setChosenServer(c.remembered, "127.0.0.1", 7002, 1);
        // Marks the list as answered, and nothing here takes that back. This is why the cases
        // depend on their order, and why the assertion below checks that the flag is as the case
        // expects.
        if (c.listAnswered) app->updateServerList(0);
        ASSERT_EQ(c.listAnswered, app->hasServerListAnswered());
        app->SwitchTo_LoginScene(c.ask);
        // Contact needs ask, and then either no remembered server or no answer so far. "Local" is
        // looked up in the first case, before an answer, but not in the fourth, after one; an
        // empty name is looked up even after an answer.
        EXPECT_EQ(c.contacted, app->getSvrlistClient().GetState() != Iocp::Android::TcpClient::kStateIdle);
    }
}

// The text of the damaged-file box on scene, or "(no box)".
std::string DamagedFileBoxText(cocos2d::CCScene* scene) {
    using Tessarine::MessageLayer;
    // The cast gives null both when no child has the tag and when the child is of another type, so
    // both count as no box.
    MessageLayer* box =
        scene ? dynamic_cast<MessageLayer*>(scene->getChildByTag(MessageLayer::kBoxTag)) : nullptr;
    if (!box) return "(no box)";
    cocos2d::CCLabelTTF* content =
        dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(MessageLayer::kTagContent));
    // A box without a content label gives an empty string, which a failed test can tell from "(no
    // box)".
    return content && content->getString() ? content->getString() : "";
}

TEST_F(SceneSwitchLogin, ALoginSceneThatCannotBeMadeLeavesTheRunningScene) {
    runPlainScene();
    cocos2d::CCScene* before = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    hooks.failLogin = true;
    app->setChosenServer("Local", "127.0.0.1", 7002, 1);
    app->SwitchTo_LoginScene(true);
    frame();
    EXPECT_EQ(before, cocos2d::CCDirector::sharedDirector()->getRunningScene());
    // The box goes on the scene that was already running and names the layout file. The text is
    // printed on failure, since the search alone would only show a position.
    EXPECT_NE(std::string::npos, DamagedFileBoxText(before).find("ui/config/ui_config_login.xml"))
        << DamagedFileBoxText(before);
    // The game connection is gone all the same.
    EXPECT_EQ(Iocp::Android::TcpClient::kStateIdle, app->getGameClient().GetState());
}

// With no scene to carry the box, the switch has to run one for it, so a scene is running after
// the frame although the hook made none.
TEST_F(SceneSwitchLogin, ALoginSceneThatCannotBeMadeWithNothingRunningShowsTheBoxOnItsOwn) {
    hooks.failLogin = true;
    app->SwitchTo_LoginScene(false);
    frame();
    cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    ASSERT_NE(nullptr, running);
    EXPECT_NE(std::string::npos, DamagedFileBoxText(running).find("ui/config/ui_config_login.xml"))
        << DamagedFileBoxText(running);
}

// ---------------------------------------------------------------------------
// Server selection, role creation, intro comic

typedef SceneSwitchFixture SceneSwitchEntry;

TEST_F(SceneSwitchEntry, ServerSelectionClosesTheListQuietlyAndRunsOrReplaces) {
    int closes = 0;
    app->getSvrlistClient().m_CloseDelegate = [&closes](Iocp::Android::TcpClient*, void*, long) { ++closes; };
    ASSERT_TRUE(app->connectToSvrlist());
    // connectToSvrlist() only starts the connection; this pass brings it to connected, so the
    // switch below has an open connection to close.
    app->mainLoop();
    ASSERT_EQ(Iocp::Android::TcpClient::kStateConnected, app->getSvrlistClient().GetState());

    app->SwitchTo_ServerSelectScene(true);
    EXPECT_EQ(0, closes);
    EXPECT_TRUE(app->getSvrlistClient().m_CloseDelegate.IsEmpty());
    EXPECT_EQ(Iocp::Android::TcpClient::kStateIdle, app->getSvrlistClient().GetState());
    frame();
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    EXPECT_EQ(kServerSelect, runningTag());
    cocos2d::CCScene* first = director->getRunningScene();

    // Again, not first: replaced. A late "first" replaces too instead of
    // stacking a second scene.
    app->SwitchTo_ServerSelectScene(false);
    frame();
    // first is only compared here and may already be freed. The new scene was made while the old
    // one still ran, so it cannot have got the same address.
    EXPECT_NE(first, director->getRunningScene());
    app->SwitchTo_ServerSelectScene(true);
    frame();
    // Three switches, two of them marked as first, still leave a single scene on the stack.
    EXPECT_EQ(1u, director->getSceneStackCount());
    EXPECT_EQ(kServerSelect, runningTag());
}

TEST_F(SceneSwitchEntry, RoleCreationAndComicAreRememberedWhileTheyRun) {
    runPlainScene();
    app->SwitchTo_NewbieComicScene();
    frame();
    EXPECT_EQ(kNewbieComic, runningTag());
    EXPECT_EQ(cocos2d::CCDirector::sharedDirector()->getRunningScene(), app->getNewbieComicScene());

    // The comic leads to role creation; the comic scene goes and is forgotten.
    app->SwitchTo_RoleCreationScene();
    frame();
    EXPECT_EQ(kRoleCreation, runningTag());
    EXPECT_EQ(cocos2d::CCDirector::sharedDirector()->getRunningScene(), app->getRoleCreationScene());
    // The pointer has to be cleared when the comic is replaced, as the scene itself does not
    // outlive the switch.
    EXPECT_EQ(nullptr, app->getNewbieComicScene());

    // A role-creation scene that cannot be made is remembered as none and
    // leaves the running scene.
    cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    hooks.failRole = true;
    app->SwitchTo_RoleCreationScene();
    frame();
    // The failed attempt overwrites the remembered scene with null, although the earlier
    // role-creation scene is still the running one.
    EXPECT_EQ(nullptr, app->getRoleCreationScene());
    EXPECT_EQ(running, cocos2d::CCDirector::sharedDirector()->getRunningScene());
    hooks.failComic = true;
    app->SwitchTo_NewbieComicScene();
    frame();
    EXPECT_EQ(nullptr, app->getNewbieComicScene());
    EXPECT_EQ(running, cocos2d::CCDirector::sharedDirector()->getRunningScene());
}

// The main scene goes with the frame after a switch away from it: nothing
// may point at it or at its layer then, and a later entry builds a new one.
TEST_F(SceneSwitchEntry, LeavingTheMainSceneForgetsItAndItsLayer) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // application as its argument.
        void (*leave)(AppDelegate*);
        int tag;
    };
    const Case cases[] = {
        {"role creation", [](AppDelegate* a) { a->SwitchTo_RoleCreationScene(); }, kRoleCreation},
        {"intro comic", [](AppDelegate* a) { a->SwitchTo_NewbieComicScene(); }, kNewbieComic},
        {"server selection", [](AppDelegate* a) { a->SwitchTo_ServerSelectScene(false); }, kServerSelect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->SwitchTo_GameMainScene(EnterPacket("town01", 10, 20), false);
        frame();
        ASSERT_EQ(kMain, runningTag());
        ASSERT_NE(nullptr, app->getMainGameLayer());
        // Empties the capture, so the count further down covers only the second entry. The first
        // entry of a later case finds the main scene left by the case before and sends just the
        // units request.
        capture.TakeFrames();

        c.leave(app);
        frame();
        EXPECT_EQ(c.tag, runningTag());
        EXPECT_EQ(nullptr, app->getMainScene());
        EXPECT_EQ(nullptr, app->getMainGameLayer());
        hooks.events.clear();
        app->closeTopmostUI();
        app->pushCenterUI(nullptr, 0);
        // With the layer forgotten, the application drops UI calls instead of passing a stale or
        // null layer to the hooks.
        EXPECT_TRUE(hooks.events.empty());

        hooks.events.clear();
        app->SwitchTo_GameMainScene(EnterPacket("town01", 10, 20), false);
        EXPECT_EQ("create main town01", hooks.events.at(0));
        // Five first-entry frames and the units request: the forgotten scene is built anew, and
        // the game state is asked for again.
        EXPECT_EQ(6u, capture.TakeFrames().size());
        frame();
        EXPECT_EQ(kMain, runningTag());
    }
}

// A battle runs pushed over the town; a switch away from the battle (a lost
// connection, the server list) takes the town along: nothing but the new
// scene stays on the stack, and the town, cleaned up, is let go.
TEST_F(SceneSwitchEntry, ASwitchAwayFromABattleLetsTheTownUnderItGo) {
    struct Case {
        const char* name;
        void (*leave)(AppDelegate*);
        int tag;
    };
    const Case cases[] = {
        {"login", [](AppDelegate* a) { a->SwitchTo_LoginScene(false); }, kLogin},
        {"server selection", [](AppDelegate* a) { a->SwitchTo_ServerSelectScene(false); }, kServerSelect},
        {"role creation", [](AppDelegate* a) { a->SwitchTo_RoleCreationScene(); }, kRoleCreation},
        {"intro comic", [](AppDelegate* a) { a->SwitchTo_NewbieComicScene(); }, kNewbieComic},
    };
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->SwitchTo_GameMainScene(EnterPacket("town01", 10, 20), false);
        frame();
        cocos2d::CCScene* town = app->getMainScene();
        ASSERT_NE(nullptr, town);
        // The town's own timer holds it as the real one's does.
        town->scheduleUpdate();
        // The test's own reference keeps the town readable after everyone else has let go, and
        // makes the final count meaningful.
        town->retain();
        cocos2d::CCScene* battle = cocos2d::CCScene::create();
        director->pushScene(battle);
        frame();
        ASSERT_EQ(battle, director->getRunningScene());
        ASSERT_EQ(2u, director->getSceneStackCount());

        c.leave(app);
        frame();
        EXPECT_EQ(c.tag, runningTag());
        // Replacing just the top scene would leave two here, with the town still under the new
        // one.
        EXPECT_EQ(1u, director->getSceneStackCount());
        EXPECT_EQ(nullptr, app->getMainScene());
        EXPECT_FALSE(town->isRunning());
        // The one reference left is the test's own. A timer still scheduled, a scene left on the
        // stack or a pointer kept with a reference would raise the count.
        EXPECT_EQ(1u, town->retainCount()) << "something still holds the town";
        town->release();
    }
}

// ---------------------------------------------------------------------------
// The main scene

typedef SceneSwitchFixture SceneSwitchMain;

TEST_F(SceneSwitchMain, FirstEntryAsksForTheGameStateThenEveryEntryForTheUnits) {
    runPlainScene();
    // Role creation runs first so that the entry below has a remembered scene to forget.
    app->SwitchTo_RoleCreationScene();
    frame();
    ASSERT_NE(nullptr, app->getRoleCreationScene());
    hooks.events.clear();

    app->SwitchTo_GameMainScene(EnterPacket("town01", 10, 20), false);
    std::vector<Bytes> expected = FirstEntryFrames();
    expected.push_back(kUnitsRequest);
    EXPECT_EQ(expected, capture.TakeFrames());
    EXPECT_EQ(nullptr, app->getRoleCreationScene());
    EXPECT_EQ(LayerStandIn(), app->getMainGameLayer());
    EXPECT_EQ((std::vector<std::string>{"create main town01", "music", "camera"}), hooks.events);
    frame();
    EXPECT_EQ(kMain, runningTag());
    cocos2d::CCScene* mainScene = app->getMainScene();
    EXPECT_EQ(cocos2d::CCDirector::sharedDirector()->getRunningScene(), mainScene);

    // Another map: the same scene switches its map and asks only for the units.
    hooks.events.clear();
    // The kept main scene decides between the two paths: it gets a map switch instead of a new
    // scene, and the five first-entry frames are not sent again.
    app->SwitchTo_GameMainScene(EnterPacket("field02", 30, 40), false);
    EXPECT_EQ(std::vector<Bytes>{kUnitsRequest}, capture.TakeFrames());
    EXPECT_EQ((std::vector<std::string>{"switch map field02", "music", "camera"}), hooks.events);
    EXPECT_EQ(mainScene, app->getMainScene());
}

// The camera and the units request both depend on the scene having a map. The music and the five
// first-entry frames do not.
TEST_F(SceneSwitchMain, WithoutAMapThereIsNoCameraAndNoUnitRequest) {
    hooks.hasMap = false;
    app->SwitchTo_GameMainScene(EnterPacket("town01", 10, 20), false);
    EXPECT_EQ(FirstEntryFrames(), capture.TakeFrames());
    EXPECT_EQ((std::vector<std::string>{"create main town01", "music"}), hooks.events);
}

TEST_F(SceneSwitchMain, TheCameraLooksAtTheHeroAtItsHitHeight) {
    struct Case {
        bool hero;
        bool shape;
        const char* camera;
    };
    // With a hero and a shape, the packet's 100,200 becomes 100,235. Lacking either one, the
    // camera is attached without a target.
    const Case cases[] = {
        {true, true, "camera at 100,235"},
        {true, false, "camera"},
        {false, true, "camera"},
    };
    for (const Case& c : cases) {
        if (c.hero)
            giveHero();
        else
            app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        hooks.heroHasShape = c.shape;
        hooks.events.clear();
        app->SwitchTo_GameMainScene(EnterPacket("town01", 100, 200), false);
        // back() on an empty vector is undefined, so the check has to stop the test here. Only the
        // last event is compared, because the first round creates the scene and the later ones
        // switch its map.
        ASSERT_FALSE(hooks.events.empty());
        EXPECT_EQ(c.camera, hooks.events.back()) << c.hero << c.shape;
        EXPECT_EQ(kUnitsRequest, capture.TakeFrames().back());
    }
}

TEST_F(SceneSwitchMain, AMainSceneThatCannotBeMadeShowsTheErrorAndSendsNothing) {
    runPlainScene();
    cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    hooks.failMain = true;
    app->SwitchTo_GameMainScene(EnterPacket("town01", 10, 20), false);
    EXPECT_TRUE(capture.TakeFrames().empty());
    // Neither music nor camera follows: the switch stops at the missing scene, before anything
    // that would need it.
    EXPECT_EQ(std::vector<std::string>{"create main town01"}, hooks.events);
    EXPECT_EQ(nullptr, app->getMainScene());
    EXPECT_EQ(nullptr, app->getMainGameLayer());
    EXPECT_NE(nullptr, running->getChildByTag(Tessarine::MessageLayer::kBoxTag));
    // The box also writes its text to the log as a single entry, with the line break kept inside
    // it.
    EXPECT_TRUE(Logged("MessageLayer: 严重错误!!!\n无法加载玩家所在的场景!"));
    frame();
    EXPECT_EQ(running, cocos2d::CCDirector::sharedDirector()->getRunningScene());
}

// Holds the texture loader on its thread until released, so the loading
// screen sees an image pending for as many frames as the test wants.
class HeldPretreatment : public cocos2d::CCImagePretreatment {
public:
    // Blocks the loader thread until the flag is set. Waiting on the flag rather than on the
    // signal alone means an early Release() is not missed and a spurious wake-up does not end the
    // wait.
    void DoPretreatment(cocos2d::CCImage&) const override {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Cv.wait(lock, [this] { return m_bReleased; });
    }
    void GetHashString(std::string& out) const override { out = "#held"; }
    void Release() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bReleased = true;
        m_Cv.notify_all();
    }

private:
    // Mutable because DoPretreatment() is const but has to lock the mutex and wait.
    mutable std::mutex m_Mutex;
    mutable std::condition_variable m_Cv;
    bool m_bReleased = false;
};

TEST_F(SceneSwitchMain, BehindTheLoadingScreenTheSwitchWaitsAndRunsOnceWithItsCopy) {
    runPlainScene();
    // Kept past its replacement, to look for the loading screen on it.
    cocos2d::CCScene* before = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    before->retain();
    giveHero();
    HeldPretreatment* held = new HeldPretreatment();
    // Queued before the switch, so the loading screen finds an image pending from its first frame
    // and cannot fire early.
    cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync("ui/image/icon.png", held, nullptr, nullptr);

    NetPacket_EnterScene packet = EnterPacket("town01", 100, 200);
    app->SwitchTo_GameMainScene(packet, true);
    // The caller's packet may change or go; the switch keeps what it was given.
    packet.sceneName = "elsewhere";
    packet.x = 999;
    // Preparing the map file and showing the screen happen inside the call; creating the scene is
    // left for later.
    EXPECT_EQ((std::vector<std::string>{"prepare scene/town01", "loading screen"}), hooks.events);
    // The one child is the node that waits for the loader, placed on the scene that was running.
    EXPECT_EQ(1u, before->getChildrenCount());

    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(capture.TakeFrames().empty());
    EXPECT_EQ(nullptr, app->getMainScene());

    held->Release();
    // The loader finishes on its own thread in real time, so each round sleeps a millisecond as
    // well as running a frame. The bound ends the test if the switch never comes.
    for (int i = 0; i < 2000 && !app->getMainScene(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frame();
    }
    ASSERT_NE(nullptr, app->getMainScene());
    EXPECT_EQ(0u, before->getChildrenCount());
    // Nothing was sent while waiting, so the whole first-entry sequence arrives now.
    std::vector<Bytes> expected = FirstEntryFrames();
    expected.push_back(kUnitsRequest);
    EXPECT_EQ(expected, capture.TakeFrames());
    // "town01" and 100,235 come from the copy; the changed packet would have given "elsewhere" and
    // an x of 999.
    EXPECT_EQ((std::vector<std::string>{"prepare scene/town01", "loading screen", "create main town01", "music",
                                        "camera at 100,235"}),
              hooks.events);
    // More frames after the switch would show a wait that fires again, as further frames or a
    // sixth event.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(capture.TakeFrames().empty());
    EXPECT_EQ(5u, hooks.events.size());
    EXPECT_EQ(kMain, runningTag());
    // Lower-case release() gives up the test's reference to the object, while Release() above
    // opened the gate for the loader thread.
    held->release();
    before->release();
}

TEST_F(SceneSwitchMain, WithoutALoadingScreenTheSwitchIsMadeAtOnce) {
    // No running scene to show a loading screen on.
    app->SwitchTo_GameMainScene(EnterPacket("town01", 10, 20), true);
    EXPECT_NE(nullptr, app->getMainScene());
    // All six frames are there without a single frame() call, so the switch ran inside the call
    // itself.
    EXPECT_EQ(6u, capture.TakeFrames().size());
    EXPECT_TRUE(Logged("AppDelegate::SwitchTo_GameMainScene: no loading screen, switching at once"));

    // A screen that refuses does the same.
    hooks.noLoadingScreen = true;
    hooks.events.clear();
    app->SwitchTo_GameMainScene(EnterPacket("field02", 10, 20), true);
    // The map is still prepared and the screen still asked for. After the refusal the normal
    // switch follows, on the main scene kept from the first half.
    EXPECT_EQ((std::vector<std::string>{"prepare scene/field02", "loading screen", "switch map field02", "music",
                                        "camera"}),
              hooks.events);
    EXPECT_EQ(std::vector<Bytes>{kUnitsRequest}, capture.TakeFrames());
}

TEST_F(SceneSwitchMain, TheStoredSwitchCallsWithItsCopyAndSaysDone) {
    NetPacket_EnterScene packet = EnterPacket("town01", 1, 2);
    // Takes its copy of the packet when it is built, so the change on the next line cannot reach
    // it.
    Tessarine::__Delay_SwitchTo_GameMainScene stored(packet);
    packet.sceneName = "elsewhere";
    KDX::Delegate<bool(int&, int&)> call(stored);
    int progress = 0;
    int total = 0;
    // True reports the work as done, and the switch has already run by then. The two integers are
    // there only because the delegate's signature needs them.
    EXPECT_TRUE(call(progress, total));
    EXPECT_EQ("create main town01", hooks.events.at(0));
}

// ---------------------------------------------------------------------------
// The UI stack

typedef SceneSwitchFixture SceneSwitchUiStack;

TEST_F(SceneSwitchUiStack, ForwardersReachTheMainGameLayerOnlyWhileThereIsOne) {
    cocos2d::CCNode* dialog = cocos2d::CCNode::create();
    auto callAll = [this, dialog] {
        app->closeTopmostUI();
        app->popTopmostUI(dialog, true);
        app->pushCenterUI(dialog, 3);
        app->replaceCenterUI(dialog);
    };
    // No main scene exists yet, so the four calls must end in the application without reaching the
    // hooks.
    callAll();
    EXPECT_TRUE(hooks.events.empty());

    app->SwitchTo_GameMainScene(EnterPacket("town01", 10, 20), false);
    hooks.events.clear();
    callAll();
    EXPECT_EQ((std::vector<std::string>{"close", "pop 1", "push 3", "replace"}), hooks.events);
    // The first null belongs to the close. Since uiNodes is never cleared, exactly four entries
    // also show that the earlier round added none.
    EXPECT_EQ((std::vector<cocos2d::CCNode*>{nullptr, dialog, dialog, dialog}), hooks.uiNodes);

    // Leaving for the login scene forgets the layer at once: the calls below are dropped before
    // any frame has run.
    app->SwitchTo_LoginScene(false);
    hooks.events.clear();
    callAll();
    EXPECT_TRUE(hooks.events.empty());
}

}  // namespace sceneswitch_test
