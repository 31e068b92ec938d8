#pragma once
// The scene every run starts in and returns to after a logout or a lost
// connection: one login layer, and the answers to the connection events of
// both connections (the game server's failures offer the server choice, the
// server list's arrival asks for the list).

#include "ui/controls/CommonScene.h"

namespace Tessarine {

class AppDelegate;
class CLoginLayer;

class LoginScene : public CommonScene {
public:
    static constexpr int kSceneTag = 1000;
    static const char* const kLayoutPath;
    // The failed-connection box presses "选择服务器" by itself after this long.
    static constexpr float kChooseServerAutoPress = 30.0f;
    // How long the connection toasts stay.
    static constexpr unsigned int kToastSeconds = 20;

    LoginScene();
    ~LoginScene() override;

    // Autoreleased and initialised; null when the login layer cannot be built.
    static LoginScene* create();

    // The engine scene, then the login layer from its layout with its keypad.
    bool init() override;
    int getSceneTag() override;
    // kind 0 the game connection, 1 the server list; code < 0 failed, 0 up,
    // > 0 lost.
    void onNetEvent(int kind, int code) override;
    // Asks for the list when its connection came up before this scene ran.
    void onEnter() override;
    // The failed-connection box: bit 1 (pressed or by its countdown) opens the
    // server choice.
    void onGotoSelectServerCallback(unsigned int value);

    // Null until init built it.
    CLoginLayer* getLoginLayer() const { return m_pLoginLayer; }

protected:
    // The list request, with its toast.
    void askForServerList(AppDelegate& app);

    // A child of this scene; no reference of its own.
    CLoginLayer* m_pLoginLayer;
};

}  // namespace Tessarine
