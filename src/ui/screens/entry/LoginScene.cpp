#include "ui/screens/entry/LoginScene.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/SceneCreators.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"
#include "net/NetStream.h"
#include "net/TcpClient.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"

namespace Tessarine {

namespace loginscene_detail {

const unsigned short kServerListRequest = 17;
const int kServerListTag = 0x10000;
const size_t kFrameReserve = 512;
const char* const kConnectFailed =
    "连接游戏服务器失败。\n确保您的网络连接有效，或者是您上次进入的服务器已关闭\n需要重新选择服务器吗？";
const char* const kConnectionLost = "与游戏服务器的连接已断开";
const char* const kFetchingList = "正在获取服务器列表";

}  // namespace loginscene_detail

const char* const LoginScene::kLayoutPath = kLoginSceneLayoutPath;

LoginScene::LoginScene() : m_pLoginLayer(nullptr) {}

LoginScene::~LoginScene() {}

LoginScene* LoginScene::create() {
    LoginScene* scene = new LoginScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    cocos2d::CCReleaseFailedInit(scene);
    return nullptr;
}

bool LoginScene::init() {
    if (!cocos2d::CCScene::init()) return false;
    // The game's touch dispatcher walks into the scene's layers.
    setTouchFlags(cocos2d::kCCNodeTouchChild | cocos2d::kCCNodeTouchPassOn);
    m_pLoginLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CLoginLayer>(kLayoutPath, this);
    if (!m_pLoginLayer) {
        cocos2d::CCLog("LoginScene::init() failed: failed to create CLoginLayer");
        return false;
    }
    m_pLoginLayer->setKeypadEnabled(true);
    return true;
}

int LoginScene::getSceneTag() {
    return kSceneTag;
}

void LoginScene::onNetEvent(int kind, int code) {
    using namespace loginscene_detail;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    if (kind == 0) {
        if (code < 0) {
            app->getPendingConnect() = KDX::Delegate<void()>();
            MessageLayer* box = MessageLayer::create(__language_translate_utf8(kConnectFailed), 3, nullptr);
            if (!box) return;
            box->setBtnText(1, __language_translate_utf8("选择服务器"), kChooseServerAutoPress);
            box->setBtnText(2, __language_translate_utf8("取 消"));
            // Bound without a reference: the box lives in this scene and goes
            // with it. A box that ended up elsewhere takes no pointer to here.
            if (box->getParent() == this)
                box->m_CloseDelegate =
                    KDX::Delegate<void(unsigned int)>(this, &LoginScene::onGotoSelectServerCallback);
        } else if (code > 0) {
            app->getPendingConnect() = KDX::Delegate<void()>();
            TipInfoLayer::create(__language_translate_utf8(kConnectionLost), kToastSeconds, false);
        } else {
            // Cleared before it runs, so an action that connects again keeps
            // the pending action it sets.
            KDX::Delegate<void()> pending = app->getPendingConnect();
            app->getPendingConnect() = KDX::Delegate<void()>();
            if (!pending.IsEmpty()) pending();
        }
        return;
    }
    if (kind == 1 && code == 0) askForServerList(*app);
}

void LoginScene::onEnter() {
    CommonScene::onEnter();
    // The switch to this scene starts the list connection, and it can come up
    // before the switch is done: its event then went to the scene this one
    // replaced. Still unanswered, the list is asked for now.
    AppDelegate* app = sharedAppDelegate();
    if (app && app->getSvrlistClient().GetState() == Iocp::Android::TcpClient::kStateConnected &&
        !app->hasServerListAnswered())
        askForServerList(*app);
}

void LoginScene::askForServerList(AppDelegate& app) {
    using namespace loginscene_detail;
    TipInfoLayer::create(__language_translate_utf8(kFetchingList), kToastSeconds, false);
    NetPacket_IntIntString request(kServerListRequest);
    request.n1 = kServerListTag;
    request.n2 = AppDelegate::kClientVersion;
    request.str1 = app.GetPlatformName();
    NetWriteStream out;
    out.buffer.reserve(kFrameReserve);
    if (!request.WriteFrame(out)) return;
    app.getSvrlistClient().SendBuffer(out.buffer.data(), static_cast<long>(out.buffer.size()));
}

void LoginScene::onGotoSelectServerCallback(unsigned int value) {
    if (!(value & MessageLayer::kResultFirst)) return;
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_ServerSelectScene(false);
}

}  // namespace Tessarine
