/*
 * Lets the player see the game servers on offer and handles the loss of the server-list
 * connection. Entering the layer starts the connection through AppDelegate; once it is up,
 * onNetEvent asks for the list, and updateServerList rebuilds the cells from the entries
 * AppDelegate holds. A failed or closed connection raises a box whose callback switches to the
 * login scene. The server data belongs to AppDelegate, and the code here does nothing with it when
 * there is no application object.
 */
#include "ui/screens/entry/ServerConnectionScene.h"

#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/ServerListUnitCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"

namespace Tessarine {

namespace serverconnectionscene_detail {

const char* const kConnectFailed = "连接游戏服务器失败。\n确保您的网络连接有效。";
const char* const kConnectionClosed = "与游戏服务器的连接已断开";

// The failure box with its way back to the login scene.
void showFailureBox(const char* text) {
    MessageLayer* box = MessageLayer::create(__language_translate_utf8(text), 1, nullptr);
    if (!box) return;
    box->setBtnText(1, __language_translate_utf8("返回登录"), ServerConnectionScene::kBackToLoginAutoPress);
    // The callback object comes back autoreleased, so the box's hold on it is what keeps it alive
    // until the box is answered.
    if (FailToGetServerListCallback* back = FailToGetServerListCallback::create())
        box->setMessageCallback(
            back, static_cast<MessageLayer::SEL_MessageCallback>(&FailToGetServerListCallback::callback));
}

}  // namespace serverconnectionscene_detail

// ---------------------------------------------------------------------------
// The layer

const char* const ServerConnectionLayer::kCellTemplate = "server_select_unit";

ServerConnectionLayer::ServerConnectionLayer() : m_pCurrentServer(nullptr) {}

ServerConnectionLayer::~ServerConnectionLayer() {}

bool ServerConnectionLayer::initAfterCreate() {
    CommonLayer::initAfterCreate();
    m_pCurrentServer = dynamic_cast<ServerListUnitCtl*>(NodeUtil::getDeepChildByTag(this, kTagCurrentServer));
    // A missing cell is only logged, because each later use tests the pointer first.
    if (!m_pCurrentServer)
        cocos2d::CCLog("ServerConnectionLayer::initAfterCreate faild : cannot find btn by tag[%d]",
                       kTagCurrentServer);
    return true;
}

void ServerConnectionLayer::showCurrentServer() {
    AppDelegate* app = sharedAppDelegate();
    if (!m_pCurrentServer || !app) return;
    m_pCurrentServer->setData(app->getServerName(), app->getServerId());
    m_pCurrentServer->setVisible(true);
}

void ServerConnectionLayer::onEnter() {
    CommonLayer::onEnter();
    if (AppDelegate* app = sharedAppDelegate()) app->connectToSvrlist();
    showCurrentServer();
}

bool ServerConnectionLayer::updateServerList() {
    CommonPageScroll* list =
        dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kTagServerList));
    if (!list) return false;
    // The old cells go and the current-server cell is hidden before the entries are looked at, so
    // an empty answer leaves a blank page and not stale servers.
    list->clear();
    if (m_pCurrentServer) m_pCurrentServer->setVisible(false);

    AppDelegate* app = sharedAppDelegate();
    if (!app) return false;
    // A copy: building cells runs no application code, but the list is the
    // application's to replace.
    const std::vector<AppDelegate::ServerInfo> servers = app->getServerListEntries();
    if (servers.empty()) return false;
    showCurrentServer();

    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    for (size_t i = 0; i < servers.size(); ++i) {
        ServerListUnitCtl* cell = mgr->createNodeFromCommonCtlName<ServerListUnitCtl>(kCellTemplate, nullptr);
        // A cell that cannot be built costs only its own server; the loop goes on with the next.
        if (!cell) continue;
        // The cell gets the id as one byte, so ids must stay within 0 to 255: 5 stays 5, but 260
        // would arrive as 4.
        cell->setData(servers[i].name, static_cast<unsigned char>(servers[i].id));
        // The current count is used as the position, so a skipped cell leaves no gap: if the
        // second of three fails, the others get positions 0 and 1.
        list->addUnit(cell, static_cast<unsigned long>(list->getUnitCounts()), false, false);
    }
    list->placePages(true, true, 0);
    return true;
}

void ServerConnectionLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_LoginScene(false);
}

cocos2d::SEL_MenuHandler ServerConnectionLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnBack") == 0)
        return menu_selector(ServerConnectionLayer::btnBackCallback);
    return CommonLayer::getMenuSelectorFunc(name);
}

void ServerConnectionLayer::btnBackCallback(cocos2d::CCObject*) {
    keyBackClicked();
}

// ---------------------------------------------------------------------------
// The scene

const char* const ServerConnectionScene::kLayoutPath = "ui/config/ui_config_server_connection.xml";

ServerConnectionScene::ServerConnectionScene() : m_pLayer(nullptr) {}

ServerConnectionScene::~ServerConnectionScene() {}

ServerConnectionScene* ServerConnectionScene::create() {
    ServerConnectionScene* scene = new ServerConnectionScene();
    // On success the pool takes over the reference from new, so a caller that keeps the scene must
    // retain it or hand it to the director.
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    cocos2d::CCReleaseFailedInit(scene);
    return nullptr;
}

bool ServerConnectionScene::init() {
    if (!cocos2d::CCScene::init()) return false;
    // The game's touch dispatcher walks into the scene's layers.
    setTouchFlags(cocos2d::kCCNodeTouchChild | cocos2d::kCCNodeTouchPassOn);
    m_pLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<ServerConnectionLayer>(kLayoutPath, this);
    if (!m_pLayer) {
        cocos2d::CCLog("ServerConnectionScene::init() failed: failed to create ServerConnectionLayer");
        return false;
    }
    return true;
}

bool ServerConnectionScene::updateServerList() {
    return m_pLayer ? m_pLayer->updateServerList() : false;
}

void ServerConnectionScene::onNetEvent(int kind, int code) {
    using namespace serverconnectionscene_detail;
    if (kind != 1) return;
    // The sign of code picks the case: 0 is up, a negative value such as -1 is a failed attempt,
    // and a positive one such as 1 is a connection that closed.
    if (code == 0) {
        if (AppDelegate* app = sharedAppDelegate()) app->getServerList();
    } else if (code < 0) {
        showFailureBox(kConnectFailed);
    } else {
        showFailureBox(kConnectionClosed);
    }
}

// ---------------------------------------------------------------------------
// The failure box's result

FailToGetServerListCallback* FailToGetServerListCallback::create() {
    FailToGetServerListCallback* callback = new FailToGetServerListCallback();
    callback->autorelease();
    return callback;
}

void FailToGetServerListCallback::callback(unsigned int) {
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_LoginScene(false);
}

}  // namespace Tessarine
