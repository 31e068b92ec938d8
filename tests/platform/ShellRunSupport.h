#pragma once
// The real shell offscreen against the devserver (on its own thread) and the
// update service (nginx serving the bundle's update folder), on the stepped
// clock, in a fresh folder; frames are run on request and the window gets
// mouse presses as SDL events. The end-to-end runs of the entry road and of
// the battle build on it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "battle/BattleManager.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "devserver/DevServer.h"
#include "engine/EngineTestSupport.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "platform/AppController.h"
#include "platform/PlatformSettings.h"
#include "platform/ShellTestSupport.h"
#include "platform/WaitSupport.h"
#include "support/NginxServer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/LoadingLayer.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/equip/CKitbagLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/main/MissionFunctionEffectors.h"
#include "ui/screens/mission/MissionAnimateLayer.h"
#include "ui/screens/shop/CShopLayer.h"
#include "tables/PopulaceAttribute.h"
#include "unit/QMPopulaceUnit.h"

namespace shell_run_support {

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline SDL_Event MouseButton(Uint32 type, int x, int y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

class ShellRun : public ::testing::Test {
protected:
    // The engine purged, the stepped clock and a fresh folder named after tag.
    void StartFolder(const char* tag) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        std::string pattern = std::string("/tmp/") + tag + "_XXXXXX";
        const char* made = ::mkdtemp(&pattern[0]);
        ASSERT_NE(made, nullptr);
        folder = made;
    }

    // The devserver on a world folder (empty: the sample world), the update
    // service and the shell, launched.
    void Launch(const std::string& world = std::string()) {
        devserver::DevServerOptions options;
        if (!world.empty())
            options.world = world;
        else if (!loginPopups)
            options.world = SampleWorldWith(std::map<std::string, Replacements>());
        options.transcript = folder + "/transcript.txt";
        options.dataDir = serverDataDir;
        server.reset(new devserver::DevServer(options));
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        serverThread = std::thread([this] { server->Run(); });
        // A restart takes the same ports: the client's chosen server stays right.
        serverOptions = options;
        serverOptions.listPort = server->ListPort();
        serverOptions.gamePort = server->GamePort();
        updateService.reset(new testsupport::NginxServer(std::string(TESSARINE_BUNDLE_DIR) + "/update",
                                                         folder + "/nginx"));
        ASSERT_TRUE(updateService->Start(&error)) << error;
        ASSERT_NO_FATAL_FAILURE(LaunchClient());
    }

    // The shell on this run's data folder, with the running devserver's list
    // service and the update service.
    void LaunchClient() {
        if (!signInPanel) Tessarine::PlatformSettings::Set(Tessarine::PlatformSettings::kSignIn, "success");
        app.reset(new Tessarine::AppDelegate());
        Tessarine::ShellOptions shell;
        shell.view = Tessarine::kShellViewOffscreen;
        shell.bundleDir = bundleDir.empty() ? std::string(TESSARINE_BUNDLE_DIR) : bundleDir;
        shell.dataDir = folder + "/data";
        shell.serverHost = "127.0.0.1";
        shell.serverPort = server->ListPort();
        shell.updateUrl = updateService->url() + "/";
        std::filesystem::create_directories(shell.dataDir);
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(shell.bundleDir);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(shell.dataDir);
        controller.reset(new Tessarine::AppController(*app));
        ASSERT_TRUE(controller->didFinishLaunching(shell));
        // Frames run whole but draw no pixel; only the frames saved are drawn.
        cocos2d::CCDirector::sharedDirector()->setRasterizing(false);
    }

    void TearDown() override {
        if (controller) controller->shutdown();
        controller.reset();
        app.reset();
        if (server) {
            server->Stop();
            if (serverThread.joinable()) serverThread.join();
        }
        updateService.reset();
        Tessarine::PlatformSettings::Reset();
        shell_test_support::TakeDownEngine();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }

    // The client ended as a player ends it (its exit saves the profile), and
    // the engine it leaves taken down; the data folder stays for the next.
    void StopClient() {
        if (controller) controller->shutdown();
        controller.reset();
        app.reset();
        shell_test_support::TakeDownEngine();
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
    }

    // The devserver stopped, as if killed: its connections close and its
    // ports are free.
    void StopServer() {
        if (!server) return;
        server->Stop();
        if (serverThread.joinable()) serverThread.join();
        server.reset();
    }
    // A new devserver on the ports and world of the one launched, so the
    // client's chosen server points at it again; its transcript starts anew.
    void RestartServer() {
        StopServer();
        server.reset(new devserver::DevServer(serverOptions));
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        serverThread = std::thread([this] { server->Run(); });
    }

    // A new devserver on the world and database of the one launched, on
    // ports the OS picks other than the ones before, as a new ./play starts
    // it; its transcript starts anew.
    void RestartServerElsewhere() {
        const int listBefore = serverOptions.listPort;
        const int gameBefore = serverOptions.gamePort;
        StopServer();
        devserver::DevServerOptions options = serverOptions;
        options.listPort = 0;
        options.gamePort = 0;
        for (int attempt = 0; attempt < 3 && !server; ++attempt) {
            server.reset(new devserver::DevServer(options));
            std::string error;
            ASSERT_TRUE(server->Start(&error)) << error;
            // The OS gave a port back: another go.
            if (server->ListPort() == listBefore || server->GamePort() == gameBefore) server.reset();
        }
        ASSERT_TRUE(server) << "no other ports";
        serverThread = std::thread([this] { server->Run(); });
        serverOptions.listPort = server->ListPort();
        serverOptions.gamePort = server->GamePort();
    }

    cocos2d::CCScene* Running() { return cocos2d::CCDirector::sharedDirector()->getRunningScene(); }

    // Frames (each a step of the stepped clock) until pred holds; between
    // frames the devserver's thread gets its turn to answer. The budget is
    // real time (wait_support::kWaitBudget), enough for a loaded machine.
    // The first `frames` (the game time the event takes in a quiet run) run
    // as fast as they can; beyond them, and while a request of the client is
    // overdue, frames keep the pace of real time, so that a devserver held
    // up (its timers run on the real clock) does not see the client's game
    // time race ahead, nor the heartbeat cut the connection.
    bool RunUntil(const std::function<bool()>& pred, int frames = 3000) {
        const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + wait_support::kWaitBudget;
        wait_support::FramePacer pacer;
        for (int i = 0;; ++i) {
            if (pred()) return true;
            if (std::chrono::steady_clock::now() >= end) break;
            pacer.BeforeFrame(i >= frames || wait_support::RequestOverdue());
            controller->runLoop(1);
            std::this_thread::yield();
        }
        return pred();
    }
    // Waits, running no frame, for what the devserver's thread writes down
    // (its transcript) in its own time.
    static bool AwaitServer(const std::function<bool()>& pred) { return wait_support::AwaitOtherThread(pred); }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) controller->runLoop(1);
    }
    // One frame drawn in full, saved as a PNG at path.
    bool SaveView(const std::string& path) {
        if (!cocos2d::CCDirector::hasSharedDirector()) return controller->saveScreenshot(path);
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        const bool was = director->isRasterizing();
        director->setRasterizing(true);
        RunFrames(1);
        const bool saved = controller->saveScreenshot(path);
        if (cocos2d::CCDirector::hasSharedDirector()) cocos2d::CCDirector::sharedDirector()->setRasterizing(was);
        return saved;
    }

    // Backspace over the field's text (count characters), then the text and Return.
    void Type(int erase, const char* text) {
        SDL_Event e;
        for (int i = 0; i < erase; ++i) {
            std::memset(&e, 0, sizeof(e));
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_BACKSPACE;
            ASSERT_EQ(1, SDL_PushEvent(&e));
            RunFrames(1);
        }
        std::memset(&e, 0, sizeof(e));
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
        ASSERT_EQ(1, SDL_PushEvent(&e));
        RunFrames(2);
        std::memset(&e, 0, sizeof(e));
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_RETURN;
        ASSERT_EQ(1, SDL_PushEvent(&e));
        RunFrames(2);
    }

    // The back key, as the window reports Escape.
    bool PressBack() {
        SDL_Event key;
        std::memset(&key, 0, sizeof(key));
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_ESCAPE;
        if (SDL_PushEvent(&key) != 1) return false;
        RunFrames(2);
        return true;
    }

    // A press and release at a design point (origin bottom-left), as the
    // window's mouse reports them (the window shows the design area one to one).
    bool ClickAt(const cocos2d::CCPoint& world) {
        const int x = static_cast<int>(world.x);
        const int y = Tessarine::AppController::kFrameHeight - static_cast<int>(world.y);
        SDL_Event down = MouseButton(SDL_MOUSEBUTTONDOWN, x, y);
        SDL_Event up = MouseButton(SDL_MOUSEBUTTONUP, x, y);
        if (SDL_PushEvent(&down) != 1) return false;
        RunFrames(2);
        if (SDL_PushEvent(&up) != 1) return false;
        RunFrames(2);
        return true;
    }
    // A press at from, a drag through steps moves and a release at to.
    bool DragAt(const cocos2d::CCPoint& from, const cocos2d::CCPoint& to, int steps = 8) {
        const auto frameY = [](float y) { return Tessarine::AppController::kFrameHeight - static_cast<int>(y); };
        SDL_Event down = MouseButton(SDL_MOUSEBUTTONDOWN, static_cast<int>(from.x), frameY(from.y));
        if (SDL_PushEvent(&down) != 1) return false;
        RunFrames(2);
        for (int i = 1; i <= steps; ++i) {
            SDL_Event move;
            std::memset(&move, 0, sizeof(move));
            move.type = SDL_MOUSEMOTION;
            move.motion.state = SDL_BUTTON_LMASK;
            move.motion.x = static_cast<int>(from.x + (to.x - from.x) * i / steps);
            move.motion.y = frameY(from.y + (to.y - from.y) * i / steps);
            if (SDL_PushEvent(&move) != 1) return false;
            RunFrames(1);
        }
        SDL_Event up = MouseButton(SDL_MOUSEBUTTONUP, static_cast<int>(to.x), frameY(to.y));
        if (SDL_PushEvent(&up) != 1) return false;
        RunFrames(2);
        return true;
    }
    // On the middle of a node.
    bool ClickOn(cocos2d::CCNode* node) {
        if (!node) return false;
        const cocos2d::CCSize size = node->getContentSize();
        return ClickAt(node->convertToWorldSpace(cocos2d::CCPoint(size.width / 2, size.height / 2)));
    }

    // Every node of that class under node, in tree order.
    template <class T>
    static void FindAll(cocos2d::CCNode* node, std::vector<T*>& out) {
        if (!node) return;
        if (T* found = dynamic_cast<T*>(node)) out.push_back(found);
        cocos2d::CCArray* children = node->getChildren();
        for (unsigned i = 0; children && i < children->count(); ++i)
            FindAll<T>(dynamic_cast<cocos2d::CCNode*>(children->objectAtIndex(i)), out);
    }

    // The first node of that class under node, in tree order; null for none.
    template <class T>
    static T* First(cocos2d::CCNode* node) {
        std::vector<T*> all;
        FindAll(node, all);
        return all.empty() ? nullptr : all.front();
    }

    // Whether node and every parent up to the scene are visible.
    static bool Shown(cocos2d::CCNode* node) {
        if (!node) return false;
        for (cocos2d::CCNode* n = node; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    }
    // On the middle of a shown node.
    bool Click(cocos2d::CCNode* node) { return Shown(node) && ClickOn(node); }
    // A tap, then the double-click window passes so the next press stands alone.
    bool Tap(cocos2d::CCNode* node) {
        if (!Click(node)) return false;
        RunFrames(30);
        return true;
    }
    // Opens the HUD's feature list with its button when node waits folded in
    // it (the list folds whenever the hero walks or a screen opens); true
    // once node shows.
    bool UnfoldFeatureListFor(cocos2d::CCNode* node) {
        if (!node || Shown(node)) return Shown(node);
        Tessarine::CMainGameLayer* hud = Hud();
        cocos2d::CCNode* list =
            hud ? Tessarine::NodeUtil::getDeepChildByTag(hud, Tessarine::CMainGameLayer::kTagActivityPanel) : nullptr;
        bool inList = false;
        for (cocos2d::CCNode* n = node; n && list; n = n->getParent()) inList = inList || n == list;
        if (!inList) return false;
        if (!Click(Tessarine::NodeUtil::getDeepChildByTag(hud, Tessarine::CMainGameLayer::kTagActivityParent)))
            return false;
        return RunUntil([&] { return Shown(node); }, 60);
    }
    // Folds the HUD's function area with its total button when it is
    // unfolded (it stays so across screens until the hero walks); the chat
    // button and the mission tracker come back with the fold.
    bool FoldFunctionArea() {
        Tessarine::CMainGameLayer* hud = Hud();
        if (!hud) return false;
        cocos2d::CCNode* row = Tessarine::NodeUtil::getDeepChildByTag(hud, Tessarine::CMainGameLayer::kTagFuncRow);
        cocos2d::CCNode* column =
            Tessarine::NodeUtil::getDeepChildByTag(hud, Tessarine::CMainGameLayer::kTagFuncColumn);
        if (!Shown(row) && !Shown(column)) return true;
        // It takes no press while it turns.
        cocos2d::CCNode* total =
            Tessarine::NodeUtil::getDeepChildByTag(hud, Tessarine::CMainGameLayer::kTagTotalButton);
        if (!total ||
            !RunUntil([&] { return total->getTouchFlags() == Tessarine::CMainGameLayer::kTouchClickable; }, 120) ||
            !Click(total))
            return false;
        return RunUntil([&] { return !Shown(row) && !Shown(column); }, 120);
    }
    // A tap on a button of the feature list, unfolded first.
    bool TapFeature(cocos2d::CCNode* node) { return UnfoldFeatureListFor(node) && Tap(node); }
    // The first node of that kind showing in the running scene, or null.
    template <class T>
    T* FirstShown() {
        std::vector<T*> all;
        FindAll(Running(), all);
        for (T* a : all)
            if (Shown(a)) return a;
        return nullptr;
    }
    // The cut-scene showing now, or null.
    Tessarine::MissionAnimateLayer* ShownAnimation() { return FirstShown<Tessarine::MissionAnimateLayer>(); }
    // Taps through the cut-scenes showing, one after the other; true once none shows.
    bool PlayThroughAnimation() {
        for (int i = 0; i < 40; ++i) {
            if (!ShownAnimation()) return true;
            ClickAt(cocos2d::CCPoint(568, 320));
            RunFrames(40);
        }
        return false;
    }
    // The HUD's function button of that classify.
    static Tessarine::MainFuncBtn* FuncButton(Tessarine::CMainGameLayer* hud, int classify) {
        std::vector<Tessarine::MainFuncBtn*> buttons;
        FindAll(hud, buttons);
        for (Tessarine::MainFuncBtn* button : buttons)
            if (static_cast<int>(button->getFuncClassify()) == classify) return button;
        return nullptr;
    }
    // The HUD's function area unfolded when the button is folded away.
    void Unfold(Tessarine::CMainGameLayer* hud, cocos2d::CCNode* button) {
        ASSERT_NE(nullptr, button);
        if (Shown(button)) return;
        ASSERT_TRUE(Click(Tessarine::NodeUtil::getDeepChildByTag(hud, Tessarine::CMainGameLayer::kTagTotalButton)));
        ASSERT_TRUE(RunUntil([&] { return Shown(button); }, 120));
        RunFrames(20);
    }
    // The first menu item under node whose handler is the given one.
    static cocos2d::CCMenuItem* FindItem(cocos2d::CCNode* node, cocos2d::SEL_MenuHandler handler) {
        if (!node) return nullptr;
        cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(node);
        if (item && item->getSelector() == handler) return item;
        cocos2d::CCArray* children = node->getChildren();
        for (unsigned i = 0; children && i < children->count(); ++i)
            if (cocos2d::CCMenuItem* found =
                    FindItem(dynamic_cast<cocos2d::CCNode*>(children->objectAtIndex(i)), handler))
                return found;
        return nullptr;
    }
    static std::string TextOf(cocos2d::CCNode* node) {
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node);
        return label && label->getString() ? label->getString() : "";
    }
    Tessarine::MainGameScene* Town() { return dynamic_cast<Tessarine::MainGameScene*>(Running()); }

    // The item popup that shows, or null.
    Tessarine::ItemDescCtl* Popup() {
        std::vector<Tessarine::ItemDescCtl*> all;
        FindAll(Running(), all);
        for (Tessarine::ItemDescCtl* popup : all)
            if (Shown(popup)) return popup;
        return nullptr;
    }

    // Opens the HUD's bag (in the function row the total button unfolds);
    // the bag, or null.
    Tessarine::CKitbagLayer* OpenBag() {
        Tessarine::CMainGameLayer* hud = Hud();
        cocos2d::CCMenuItem* bagButton = FindItem(hud, menu_selector(Tessarine::CMainGameLayer::btnBagCallback));
        if (!bagButton) return nullptr;
        if (!Shown(bagButton)) {
            if (!Click(Tessarine::NodeUtil::getDeepChildByTag(hud, Tessarine::CMainGameLayer::kTagTotalButton)) ||
                !RunUntil([&] { return Shown(bagButton); }, 60))
                return nullptr;
            RunFrames(40);
        }
        if (!Click(bagButton) || !RunUntil([&] { return Topmost<Tessarine::CKitbagLayer>() != nullptr; }, 60))
            return nullptr;
        return Topmost<Tessarine::CKitbagLayer>();
    }
    static unsigned int CellsPerPage(Tessarine::CommonPageScroll* scroll) {
        const unsigned int n = scroll->getGridRows() * scroll->getGridCols();
        return n ? n : 1;
    }
    // Swipes the bag a page at a time, across the shown page's first row,
    // until that page shows.
    void ToBagPage(Tessarine::CKitbagLayer* bag, unsigned int index) {
        Tessarine::CommonPageScroll* scroll = bag->getPageScroll();
        const auto centre = [](cocos2d::CCNode* n) {
            return n->convertToWorldSpace(cocos2d::CCPoint(n->getContentSize().width / 2, n->getContentSize().height / 2));
        };
        for (int guard = 0; guard < 8 && scroll->getChoosedPageIndex() != index; ++guard) {
            const long first = static_cast<long>(scroll->getChoosedPageIndex() * CellsPerPage(scroll));
            const cocos2d::CCPoint left = centre(bag->getCell(first));
            const cocos2d::CCPoint right = centre(bag->getCell(first + 3));
            if (scroll->getChoosedPageIndex() < index)
                ASSERT_TRUE(DragAt(right, left));
            else
                ASSERT_TRUE(DragAt(left, right));
            RunFrames(40);
        }
        ASSERT_EQ(index, scroll->getChoosedPageIndex());
    }
    // A tap on a bag cell (its page shown first), then the popup's button of
    // the first wanted function it offers; the popup is saved under suite.
    void UseFromBag(const std::string& suite, long cell, std::vector<Tessarine::ItemDescFuncClassify> wanted) {
        Tessarine::CKitbagLayer* bag = Hud()->getKitbagLayer();
        ASSERT_NE(nullptr, bag);
        ASSERT_NO_FATAL_FAILURE(
            ToBagPage(bag, static_cast<unsigned int>(cell) / CellsPerPage(bag->getPageScroll())));
        ASSERT_TRUE(Click(bag->getCell(cell))) << cell;
        Tessarine::ItemDescCtl* popup = nullptr;
        ASSERT_TRUE(RunUntil([&] { return (popup = Popup()) != nullptr; }, 120));
        RunFrames(20);
        ShotIn(suite, "popup_" + std::to_string(cell));
        const std::vector<Tessarine::ItemDescFuncClassify>& funcs = popup->getFuncs();
        for (size_t i = 0; i < funcs.size() && i < static_cast<size_t>(Tessarine::ItemDescCtl::kButtonCount); ++i) {
            if (std::find(wanted.begin(), wanted.end(), funcs[i]) == wanted.end()) continue;
            ASSERT_TRUE(Click(popup->funcButtons[i])) << "function " << funcs[i];
            return;
        }
        FAIL() << "the popup offers none of the wanted functions";
    }

    // The first slot of the hero's bag holding that item; -1 without one.
    static long BagSlotOf(const Tessarine::QMHeroUnit& hero, unsigned item) {
        const stl::shared_ptr<Tessarine::QMWallet> bag = hero.GetWallet(Tessarine::Wallet_1);
        for (unsigned long slot = 0; bag && slot < bag->get_SlotCount(); ++slot) {
            const stl::shared_ptr<Tessarine::QMGoods> goods = (*bag)[slot];
            if (goods && goods->item && goods->item->ID == item) return static_cast<long>(slot);
        }
        return -1;
    }

    // Login with the demo account (进入游戏) up to the town, until the NPC
    // unit stands there.
    void EnterTownBeside(unsigned npcUnit) {
        ASSERT_TRUE(RunUntil([&] { return dynamic_cast<Tessarine::LoginScene*>(Running()) &&
                                          !app->getServerName().IsEmpty(); }));
        RunFrames(120);
        ASSERT_TRUE(Click(Tessarine::NodeUtil::getDeepChildByTag(Running(), Tessarine::CLoginLayer::kTagEnter)));
        ASSERT_TRUE(RunUntil([&] {
            Tessarine::MainGameScene* town = Town();
            return town && town->getWorldScene() && town->getWorldScene()->m_Populaces.count(npcUnit) &&
                   town->getWorldScene()->m_Populaces[npcUnit]->GetActionShape();
        })) << Transcript();
    }

    // The sample town as the demo account finds it (its six NPCs and the
    // players who stay), with no box over it.
    static constexpr size_t kSampleTownPopulaces = 11;
    bool TownFilled() {
        Tessarine::MainGameScene* town = Town();
        return town && town == app->getMainScene() && town->getWorldScene() &&
               town->getWorldScene()->m_Populaces.size() == kSampleTownPopulaces && Box() == nullptr;
    }
    // How many of that item the hero's bag holds; -1 without a bag.
    static long BagCount(const Tessarine::QMHeroUnit& hero, unsigned item) {
        const stl::shared_ptr<Tessarine::QMWallet> bag = hero.GetWallet(Tessarine::Wallet_1);
        return bag ? static_cast<long>(bag->NumOfItem(item)) : -1;
    }
    // The NPC's shop, opened from its dialog, once its first row shows; null
    // when it does not open.
    Tessarine::CShopLayer* OpenShopOf(unsigned npcUnit) {
        if (!ChooseCommand<Tessarine::PopulaceFunction_Shop_Effector>(TalkTo(npcUnit))) return nullptr;
        Tessarine::CShopLayer* shop = nullptr;
        if (!RunUntil([&] {
                shop = Hud()->getShopLayer();
                return shop && Shown(shop) && shop->getCell(0);
            }))
            return nullptr;
        RunFrames(30);
        return shop;
    }

    // Whether the running scene shows a loading screen.
    bool LoadingShown() {
        cocos2d::CCScene* scene = Running();
        cocos2d::CCArray* children = scene ? scene->getChildren() : nullptr;
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (dynamic_cast<Tessarine::LoadingLayer*>(children->objectAtIndex(i))) return true;
        return false;
    }
    // The message box on the running scene, or null.
    Tessarine::MessageLayer* Box() {
        cocos2d::CCScene* scene = Running();
        return scene ? dynamic_cast<Tessarine::MessageLayer*>(scene->getChildByTag(Tessarine::MessageLayer::kBoxTag))
                     : nullptr;
    }
    // The view point over a spot of the town's roles layer.
    static cocos2d::CCPoint OnScreen(Tessarine::MainGameScene& town, const cocos2d::CCPoint& at) {
        Tessarine::Layer* roles = town.getWorldScene()->GetLayer(Tessarine::Scene::kRoleLayer);
        return roles && roles->GetNode() ? roles->GetNode()->convertToWorldSpace(at) : at;
    }

    // The NPC unit's dialog, opened by a tap over its feet; null when it does not open.
    Tessarine::InteractiveLayer* TalkTo(unsigned npcUnit) {
        Tessarine::MainGameScene* town = Town();
        if (!town || !town->getWorldScene() || !town->getWorldScene()->m_Populaces.count(npcUnit)) return nullptr;
        const stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = town->getWorldScene()->m_Populaces[npcUnit];
        if (!npc || !npc->GetActionShape()) return nullptr;
        const cocos2d::CCPoint feet = npc->GetActionShape()->get_Location();
        if (!ClickAt(OnScreen(*town, cocos2d::CCPoint(feet.x, feet.y + 40)))) return nullptr;
        Tessarine::InteractiveLayer* dialog = nullptr;
        if (!RunUntil([&] {
                dialog = app->getMainGameLayer() ? app->getMainGameLayer()->getInteractiveLayer() : nullptr;
                return dialog && dialog->getParent() && Shown(dialog);
            }))
            return nullptr;
        RunFrames(40);
        return dialog;
    }
    // The dialog's command button of that mission entry (or, in the mission
    // view, its only command), by the effector it runs; null for none.
    static cocos2d::CCNode* MissionEntry(Tessarine::InteractiveLayer* dialog, unsigned mission) {
        for (int tag = Tessarine::InteractiveLayer::kFirstCommandTag; tag <= Tessarine::InteractiveLayer::kLastCommandTag;
             tag += Tessarine::InteractiveLayer::kCommandTagStep) {
            const Tessarine::PopulaceFunction_Mission_Effector* entry =
                dynamic_cast<const Tessarine::PopulaceFunction_Mission_Effector*>(dialog->getCommandEffector(tag));
            if (entry && entry->m_missionId == mission) return Tessarine::NodeUtil::getDeepChildByTag(dialog, tag);
        }
        return nullptr;
    }
    // The dialog's entry of that mission clicked: the mission view's one
    // command once the view shows, or null.
    cocos2d::CCNode* OpenMissionView(Tessarine::InteractiveLayer* dialog, unsigned mission) {
        if (!dialog || !Click(MissionEntry(dialog, mission))) return nullptr;
        if (!RunUntil([&] { return dialog->getCommandCount() == 1; }, 60)) return nullptr;
        RunFrames(30);
        return Tessarine::NodeUtil::getDeepChildByTag(dialog, Tessarine::InteractiveLayer::kFirstCommandTag);
    }
    // The dialog's first command whose function is an Effector, clicked.
    template <typename Effector>
    bool ChooseCommand(Tessarine::InteractiveLayer* dialog) {
        if (!dialog) return false;
        for (int tag = Tessarine::InteractiveLayer::kFirstCommandTag; tag <= Tessarine::InteractiveLayer::kLastCommandTag;
             tag += Tessarine::InteractiveLayer::kCommandTagStep)
            if (dynamic_cast<const Effector*>(dialog->getCommandEffector(tag)))
                return Click(Tessarine::NodeUtil::getDeepChildByTag(dialog, tag));
        return false;
    }

    // The running battle scene, and the town's main layer.
    Tessarine::CBattleScene* Battle() { return dynamic_cast<Tessarine::CBattleScene*>(Running()); }
    Tessarine::CMainGameLayer* Hud() { return app->getMainGameLayer(); }
    // Once the battle runs (no pause, no banner), auto fight on from the
    // HUD's button; the HUD, or null when that fails.
    Tessarine::CBattleMainLayer* StartAutoFight(Tessarine::CBattleScene* battle) {
        if (!battle || !RunUntil([&] { return !battle->isPaused() && !battle->getBeginLayer(); })) return nullptr;
        Tessarine::CBattleMainLayer* hud = battle->getMainLayer();
        const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero();
        if (!hud || !hero ||
            !Click(Tessarine::NodeUtil::getDeepChildByTag(hud, Tessarine::CBattleMainLayer::kAutoButtonTag)))
            return nullptr;
        if (!RunUntil([&] { return hero->controller && hero->controller->IsAutoFight(); }, 10)) return nullptr;
        return hud;
    }
    // The dialog on top of the town's UI stack, when it is of that kind.
    template <class T>
    T* Topmost() {
        Tessarine::CMainGameLayer* layer = Hud();
        if (!layer || layer->getUIStack().empty()) return nullptr;
        return dynamic_cast<T*>(layer->getUIStack().back().node);
    }
    // ---- the HUD's screens, opened the way a player opens them ----

    // Every full-screen screen a button of the town's HUD opens.
    struct HudScreen {
        cocos2d::SEL_MenuHandler handler;
        const char* name;
    };
    static std::vector<HudScreen> HudScreens() {
        using Tessarine::CMainGameLayer;
        return {
            {menu_selector(CMainGameLayer::btnRoleCallback), "role"},
            {menu_selector(CMainGameLayer::btnBagCallback), "bag"},
            {menu_selector(CMainGameLayer::btnSkillCallback), "skill"},
            {menu_selector(CMainGameLayer::btnPetCallback), "pet"},
            {menu_selector(CMainGameLayer::btnFamousCallback), "famous"},
            {menu_selector(CMainGameLayer::btnOriginalCallback), "original_spirit"},
            {menu_selector(CMainGameLayer::btnFashionCallback), "fashion"},
            {menu_selector(CMainGameLayer::btnEquipCallback), "forge"},
            {menu_selector(CMainGameLayer::btnScdbtnMagicEqiupCallback), "magic_equip"},
            {menu_selector(CMainGameLayer::btnMissionCallback), "mission"},
            {menu_selector(CMainGameLayer::btnDailyMissionLayerCallback), "daily_mission"},
            {menu_selector(CMainGameLayer::btnOpenbtnActiveCallback), "active"},
            {menu_selector(CMainGameLayer::btnAchievementCallback), "achievement"},
            {menu_selector(CMainGameLayer::btnOpenSevenLoginCallback), "seven_day"},
            {menu_selector(CMainGameLayer::btnActivityCallback), "game_activity"},
            {menu_selector(CMainGameLayer::btnEveryDayActivity), "everyday_activity"},
            {menu_selector(CMainGameLayer::btnShootSunCallback), "lottery"},
            {menu_selector(CMainGameLayer::btnHelperCallback), "helper"},
            {menu_selector(CMainGameLayer::btnNewbicActivityShopCallback), "newbie_shop"},
            {menu_selector(CMainGameLayer::btnNewbicActivityTreasureBowlCallback), "treasure_bowl"},
            {menu_selector(CMainGameLayer::btnOpenCombatSortCallback), "combat_sort"},
            {menu_selector(CMainGameLayer::btnScdAthleticsCallback), "arena"},
            {menu_selector(CMainGameLayer::btnVIPCallback), "vip"},
            {menu_selector(CMainGameLayer::btnOpenStoreCallback), "store"},
            {menu_selector(CMainGameLayer::btnScdbtnFriendCallback), "friends"},
            {menu_selector(CMainGameLayer::btnScdbtnGuildCallback), "guild"},
            {menu_selector(CMainGameLayer::btnOpenHomeCallback), "home"},
            {menu_selector(CMainGameLayer::btnSetUpCallback), "settings"},
        };
    }

    // Whether pred comes true within that many frames. For what the client
    // does on its own: a wait that fails costs frames, not the real-time budget.
    bool Within(int frames, const std::function<bool()>& pred) {
        for (int i = 0; i < frames && !pred(); ++i) RunFrames(1);
        return pred();
    }
    // The back key once; true once the town's UI stack is empty.
    bool BackClosesAll() {
        PressBack();
        return Within(90, [&] { return Hud()->getUIStack().empty(); });
    }
    // Whatever is left open closed, so the next step starts in the town.
    void ClearStack() {
        if (!Hud()->getUIStack().empty()) Hud()->closeAllUI();
        RunFrames(10);
    }

    // Frames until the node's box on the screen stays the same a few frames
    // running: a button that slides or pops in is pressed where it stops.
    void AwaitStill(cocos2d::CCNode* node) {
        if (!node) return;
        const auto box = [node] {
            const cocos2d::CCSize size = node->getContentSize();
            const cocos2d::CCPoint a = node->convertToWorldSpace(cocos2d::CCPoint(0, 0));
            const cocos2d::CCPoint b = node->convertToWorldSpace(cocos2d::CCPoint(size.width, size.height));
            return std::vector<float>{a.x, a.y, b.x, b.y};
        };
        std::vector<float> last = box();
        int still = 0;
        RunUntil([&] {
            const std::vector<float> now = box();
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 5;
        }, 240);
    }

    // Shown with its middle inside the window: a folded column is shown but
    // slid off the window's edge.
    static bool OnScreen(cocos2d::CCNode* node) {
        if (!Shown(node)) return false;
        const cocos2d::CCSize size = node->getContentSize();
        const cocos2d::CCPoint at = node->convertToWorldSpace(cocos2d::CCPoint(size.width / 2, size.height / 2));
        return at.x > 0 && at.y > 0 && at.x < Tessarine::AppController::kFrameWidth &&
               at.y < Tessarine::AppController::kFrameHeight;
    }

    // A HUD button on the screen and standing still: the function area, the
    // social panel or the feature list, unfolded when it is folded away. Null when the HUD
    // has no such button.
    cocos2d::CCNode* HudButton(cocos2d::SEL_MenuHandler handler) {
        using Tessarine::CMainGameLayer;
        namespace NodeUtil = Tessarine::NodeUtil;
        CMainGameLayer* hud = Hud();
        cocos2d::CCNode* button = FindItem(hud, handler);
        if (!button) return nullptr;
        // The feature list folds under its own button.
        cocos2d::CCNode* list = NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagActivityPanel);
        bool inList = false;
        for (cocos2d::CCNode* n = button; n && list; n = n->getParent()) inList = inList || n == list;
        if (inList) {
            if (!OnScreen(button)) UnfoldFeatureListFor(button);
            AwaitStill(button);
            return button;
        }
        cocos2d::CCNode* row = NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagFuncRow);
        if (!OnScreen(button) && !Shown(row)) {
            cocos2d::CCNode* total = NodeUtil::getDeepChildByTag(hud, CMainGameLayer::kTagTotalButton);
            AwaitStill(total);
            Tap(total);
            RunUntil([&] { return Shown(row); }, 120);
        }
        AwaitStill(button);
        cocos2d::CCNode* social = FindItem(hud, menu_selector(CMainGameLayer::btnSocialCallback));
        if (!OnScreen(button) && OnScreen(social)) {
            AwaitStill(social);
            Tap(social);
            RunUntil([&] { return Shown(button); }, 120);
            AwaitStill(button);
        }
        return button;
    }

    // The view saved as build/screenshots/<suite>/<step>.png.
    void ShotIn(const std::string& suite, const std::string& step) {
        const std::string dir = std::string(SCREENSHOTS_DIR) + "/" + suite + "/";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(SaveView(dir + step + ".png")) << step;
    }
    // The sample world in this run's folder, its files linked but one, whose
    // text has every match of pattern replaced; the folder to launch with.
    std::string SampleWorldWith(const std::string& file, const std::string& pattern, const std::string& replacement) {
        return SampleWorldWith(file, {{pattern, replacement}});
    }
    // The same with several (pattern, replacement) pairs, applied in order.
    std::string SampleWorldWith(const std::string& file,
                                const std::vector<std::pair<std::string, std::string>>& replacements) {
        return SampleWorldWith({{file, replacements}});
    }
    // The same for several files, each with its pairs.
    using Replacements = std::vector<std::pair<std::string, std::string>>;
    std::string SampleWorldWith(const std::map<std::string, Replacements>& asked) {
        namespace fs = std::filesystem;
        std::map<std::string, Replacements> files = asked;
        if (!loginPopups) {
            // Today's sign-in and seven-day gift already taken: nothing covers the town on entry.
            files["loginrewards.xml"].push_back({"signIn=\"1\"", "signIn=\"0\""});
            files["subjects.xml"].push_back(
                {"<LoginSevenSubject m_CurDay=\"0\" m_GetFlg=\"0\"/>", "<LoginSevenSubject m_CurDay=\"0\" m_GetFlg=\"1\"/>"});
        }
        const fs::path sample = devserver::ResolveWorldDir("assets/devserver/");
        const fs::path world = fs::path(folder) / "world";
        fs::create_directories(world);
        for (const fs::directory_entry& entry : fs::directory_iterator(sample))
            if (!files.count(entry.path().filename().string()))
                fs::create_symlink(fs::absolute(entry.path()), world / entry.path().filename());
        fs::create_symlink(fs::absolute(sample / ".." / "db"), fs::path(folder) / "db");
        for (const auto& f : files) {
            std::string text = ReadText((sample / f.first).string());
            for (const auto& r : f.second) {
                const std::regex match(r.first);
                EXPECT_TRUE(std::regex_search(text, match)) << f.first << " has no " << r.first;
                text = std::regex_replace(text, match, r.second);
            }
            std::ofstream out(world / f.first, std::ios::binary);
            out << text;
        }
        return world.string() + "/";
    }

    // The devserver's transcript, and how often part stands in it.
    std::string Transcript() const { return ReadText(folder + "/transcript.txt"); }
    size_t Count(const std::string& part) const {
        const std::string all = Transcript();
        size_t n = 0;
        for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1)) ++n;
        return n;
    }
    // Frames of that packet id the client sent and got.
    size_t Sent(int id) const { return Count(" c>s id=" + std::to_string(id) + " "); }
    size_t Got(int id) const { return Count(" s>c id=" + std::to_string(id) + " "); }

    // The sample world opens the sign-in and seven-day dialogs on entering
    // the town; runs that do not look at them keep them shut.
    bool loginPopups = false;
    // The bundle's configuration has the publisher's sign-in ask the player;
    // runs that do not look at it sign in at once (as SignInUid, the demo
    // account unless a run names another).
    bool signInPanel = false;
    // The bundle to launch with; empty: the one the build assembles.
    std::string bundleDir;
    std::string folder;
    devserver::DevServerOptions serverOptions;
    // The devserver's database folder; empty: a database in memory, which a
    // restart does not keep.
    std::string serverDataDir;
    std::unique_ptr<devserver::DevServer> server;
    std::thread serverThread;
    std::unique_ptr<testsupport::NginxServer> updateService;
    std::unique_ptr<Tessarine::AppDelegate> app;
    std::unique_ptr<Tessarine::AppController> controller;
};

}  // namespace shell_run_support
