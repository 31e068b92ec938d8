// The scene switches build their scenes with the creators the shell
// registers, and keep the plain fallbacks for any kind with none: an empty
// engine scene, the bare loading wait, no battle scene. The default scene
// hooks are in place throughout.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "app/SceneCreators.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/HeroPackets.h"

namespace scenecreators_test {

using Tessarine::AppDelegate;
using Tessarine::SceneCreators;

// Must differ from the tag of a scene the engine makes by itself, because the tests tell a
// creator's scene from the fallback by this value alone.
const int kMadeTag = 42;

// The derived test classes reach made() and calls through a SceneCreatorsTest&, which C++ does not
// allow for protected members, so both are public.
class SceneCreatorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Leaves SetUp when Start fails fatally, so App() is not asked for an application that
        // never started.
        ASSERT_NO_FATAL_FAILURE(capture.Start("scenecreators"));
        app = capture.App();
        AppDelegate::setSceneHooks(nullptr);
        app->setShellReady(true);
        app->getSvrlistClient().SetCaptureMode(true);
    }
    void TearDown() override {
        // The registration is global and outlives a test, while the creators capture the test or
        // its locals by reference. Registering an empty set here drops them even when a failed
        // assertion ended the test early.
        Tessarine::SetSceneCreators(SceneCreators());
        capture.Stop();
    }

    // One tick of 1/30 second: the director first, then the application. A switch is requested at
    // once, but the tests look at running() only after such a tick.
    void frame() {
        cocos2d::CCClock::advance(1.0 / 30.0);
        cocos2d::CCDirector::sharedDirector()->mainLoop();
        app->mainLoop();
    }
    cocos2d::CCScene* running() { return cocos2d::CCDirector::sharedDirector()->getRunningScene(); }

public:
    // A tagged scene, with the creator's call noted.
    cocos2d::CCScene* made(const std::string& call) {
        calls.push_back(call);
        cocos2d::CCScene* scene = cocos2d::CCScene::create();
        scene->setTag(kMadeTag);
        return scene;
    }

    capturing_app_support::CapturingApp capture;
    AppDelegate* app = nullptr;
    std::vector<std::string> calls;
};

Tessarine::NetPacket_EnterScene EnterPacket() {
    Tessarine::NetPacket_EnterScene packet(44);
    packet.sceneName = "town01";
    return packet;
}

// name doubles as the expected record: it must equal the string the case's creator passes to
// made(), since the test compares it with calls.
struct SwitchCase {
    const char* name;
    std::function<void(SceneCreators&, SceneCreatorsTest&)> registerOne;
    std::function<void(AppDelegate&)> doSwitch;
};

// Runs each case twice, first with no creator and then with just its own, and ends each round on a
// plain login scene with nothing registered.
TEST_F(SceneCreatorsTest, EachSwitchUsesItsRegisteredCreatorElseAPlainScene) {
    const SwitchCase cases[] = {
        {"login", [](SceneCreators& c, SceneCreatorsTest& t) { c.login = [&t] { return t.made("login"); }; },
         [](AppDelegate& a) { a.SwitchTo_LoginScene(false); }},
        {"server select",
         [](SceneCreators& c, SceneCreatorsTest& t) { c.serverSelect = [&t] { return t.made("server select"); }; },
         [](AppDelegate& a) { a.SwitchTo_ServerSelectScene(false); }},
        {"role creation",
         [](SceneCreators& c, SceneCreatorsTest& t) { c.roleCreation = [&t] { return t.made("role creation"); }; },
         [](AppDelegate& a) { a.SwitchTo_RoleCreationScene(); }},
        {"newbie comic",
         [](SceneCreators& c, SceneCreatorsTest& t) { c.newbieComic = [&t] { return t.made("newbie comic"); }; },
         [](AppDelegate& a) { a.SwitchTo_NewbieComicScene(); }},
        {"main town01",
         [](SceneCreators& c, SceneCreatorsTest& t) {
             c.main = [&t](const Tessarine::NetPacket_EnterScene& p) {
                 // Adding the packet's scene name gives "main town01", which shows that the
                 // creator received the packet given to the switch.
                 return t.made(std::string("main ") + p.sceneName.c_str());
             };
         },
         [](AppDelegate& a) { a.SwitchTo_GameMainScene(EnterPacket(), false); }},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // None registered: a plain scene of the engine.
        Tessarine::SetSceneCreators(SceneCreators());
        c.doSwitch(*app);
        frame();
        ASSERT_NE(nullptr, running());
        EXPECT_NE(kMadeTag, running()->getTag());
        EXPECT_TRUE(calls.empty());

        // Registered: the creator's scene, the others still empty.
        SceneCreators creators;
        c.registerOne(creators, *this);
        Tessarine::SetSceneCreators(creators);
        app->SwitchTo_LoginScene(false);  // leaves any kept main scene
        frame();
        // In the login case the switch just above has already called the registered creator.
        // Dropping that record leaves one expected call for each case.
        calls.clear();
        c.doSwitch(*app);
        frame();
        ASSERT_NE(nullptr, running());
        EXPECT_EQ(kMadeTag, running()->getTag());
        // Comparing the whole list also catches a second call, or a call to another kind's
        // creator.
        EXPECT_EQ(std::vector<std::string>{c.name}, calls);
        calls.clear();
        // The registration goes before the closing login switch. Otherwise the login case would
        // record one more call, and the next case would not start with an empty list.
        Tessarine::SetSceneCreators(SceneCreators());
        app->SwitchTo_LoginScene(false);
        frame();
    }
}

TEST_F(SceneCreatorsTest, TheLoadingScreenIsTheRegisteredOneElseTheBareWait) {
    cocos2d::CCDirector::sharedDirector()->runWithScene(cocos2d::CCScene::create());
    frame();
    cocos2d::CCScene* scene = running();
    ASSERT_NE(nullptr, scene);
    int fired = 0;
    const KDX::Delegate<bool(int&, int&)> onLoaded = [&fired](int&, int&) {
        ++fired;
        return true;
    };

    // None registered: a bare node on the scene fires once nothing is queued.
    const unsigned int before = scene->getChildrenCount();
    ASSERT_TRUE(AppDelegate::getSceneHooks()->showLoadingScreen(onLoaded));
    EXPECT_EQ(before + 1, scene->getChildrenCount());
    frame();
    EXPECT_EQ(1, fired);
    EXPECT_EQ(before, scene->getChildrenCount());

    // Registered: it is asked for the running scene (null) and for a given one,
    // and its answer is the hooks' answer.
    std::vector<cocos2d::CCScene*> asked;
    SceneCreators creators;
    // Neither adds a node nor calls the delegate, and answers false where the bare wait answered
    // true. Whatever the hooks do beyond passing that on would show in the checks below.
    creators.loading = [&asked](cocos2d::CCScene* on, const SceneCreators::LoadedDelegate&) {
        asked.push_back(on);
        return false;
    };
    Tessarine::SetSceneCreators(creators);
    EXPECT_FALSE(AppDelegate::getSceneHooks()->showLoadingScreen(onLoaded));
    EXPECT_FALSE(AppDelegate::getSceneHooks()->showLoadingScreenOn(scene, onLoaded));
    EXPECT_FALSE(AppDelegate::getSceneHooks()->showLoadingScreenOn(nullptr, onLoaded));
    // Three calls but two entries: showLoadingScreen passes null for the running scene, while
    // showLoadingScreenOn with a null scene is refused before the creator is asked.
    EXPECT_EQ((std::vector<cocos2d::CCScene*>{nullptr, scene}), asked);
    EXPECT_EQ(before, scene->getChildrenCount());
    frame();
    // Still the one call from the bare wait, so no second wait was started beside the registered
    // screen.
    EXPECT_EQ(1, fired);
}

TEST_F(SceneCreatorsTest, ABattleSceneComesOnlyFromARegisteredCreator) {
    Tessarine::NetPacket_EnterBattleScene packet(0);
    Tessarine::AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    EXPECT_EQ(nullptr, hooks->createBattleScene(packet));

    // Only an address to compare with: the packet is no battle scene, so this pointer must not be
    // dereferenced.
    Tessarine::CBattleScene* standIn = reinterpret_cast<Tessarine::CBattleScene*>(&packet);
    int asked = 0;
    SceneCreators creators;
    creators.stageBattle = [&asked, standIn](const Tessarine::NetPacket_EnterBattleScene&) {
        ++asked;
        return standIn;
    };
    Tessarine::SetSceneCreators(creators);
    EXPECT_EQ(standIn, hooks->createBattleScene(packet));
    EXPECT_EQ(1, asked);
    // The other kinds of entry keep the fallback.
    EXPECT_EQ(nullptr, hooks->createBattleScene(Tessarine::NetPacket_EnterTimePrision(0)));
    // The count stays at 1 because this packet type does not go to stageBattle, even though that
    // creator is registered.
    EXPECT_EQ(1, asked);
}

}  // namespace scenecreators_test
