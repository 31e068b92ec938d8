#pragma once
// The server selection: the game servers the server-list service offers for
// this channel with the state of each, and the chosen one on a cell of its
// own. Tapping a server chooses it, connects to it and returns to the login
// scene; the back key returns without a choice.

#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonScene.h"

namespace Tessarine {

class CommonPageScroll;
class ServerListUnitCtl;

class ServerConnectionLayer : public CommonLayer {
public:
    enum {
        kTagCurrentServer = 7010,
        kTagServerList = 7050,
    };
    // The common template of one list cell.
    static const char* const kCellTemplate;

    ServerConnectionLayer();
    ~ServerConnectionLayer() override;

    // Finds the current-server cell; true with or without it.
    bool initAfterCreate() override;
    // Connects the server list and shows the chosen server on its cell.
    void onEnter() override;
    // Rebuilds the list from the application's; true when entries are shown.
    bool updateServerList();
    // Back to the login scene.
    void keyBackClicked() override;

    // "btnBack": the back key's action for a pointer.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void btnBackCallback(cocos2d::CCObject* sender);

    ServerListUnitCtl* getCurrentServerCell() const { return m_pCurrentServer; }

protected:
    // Shows the chosen server's name and state on the current-server cell.
    void showCurrentServer();

    // Found by tag; a descendant of this layer.
    ServerListUnitCtl* m_pCurrentServer;
};

class ServerConnectionScene : public CommonScene {
public:
    static const char* const kLayoutPath;
    // The failure box returns to the login scene by itself after this long.
    static constexpr float kBackToLoginAutoPress = 5.0f;

    ServerConnectionScene();
    ~ServerConnectionScene() override;

    // Autoreleased and initialised; null when the layer cannot be built.
    static ServerConnectionScene* create();

    bool init() override;
    // The layer's updateServerList; false without a layer.
    bool updateServerList();
    // Only the server-list connection (kind 1): up asks for the list; a failed
    // or closed connection offers the way back to the login scene.
    void onNetEvent(int kind, int code) override;

    ServerConnectionLayer* getServerConnectionLayer() const { return m_pLayer; }

protected:
    // A child of this scene; no reference of its own.
    ServerConnectionLayer* m_pLayer;
};

// The failure box's result: back to the login scene whatever was pressed.
// The box holds it, so it outlives nothing it points to.
class FailToGetServerListCallback : public cocos2d::CCObject {
public:
    static FailToGetServerListCallback* create();
    void callback(unsigned int value);
};

}  // namespace Tessarine
