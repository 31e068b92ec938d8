// The result packet (9): the server's answer to requests without a reply of
// their own, and its refusals of any request. A failure reaches the player as
// a message box with the server's text, a success with a text as a toast; a
// few operations also touch the account data, the login flow or the chat.

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/LeadHeroServices.h"
#include "app/PlayerNotices.h"
#include "base/AsynchDelegate.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionManager.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCNode.h"
#include "net/NetPacket.h"

namespace appresult_detail {

const unsigned int kFailedBit = 0x80000000u;
const unsigned int kOperationMask = 0x7FFFFFFFu;

// Operations with an effect of their own.
enum : unsigned int {
    kOpLogin = 2,
    kOpLoginAgain = 3,
    kOpSaveProfile = 5,
    kOpLoginAfterCreate = 6,
    kOpCreateRole = 7,
    kOpPlayerOffline = 14,
    kOpCannotTalk = 15,
    kOpBackToLogin = 16,
    kOpChatMessage = 19,
};

// The failure box opens on a later scheduler pass.
const float kBoxDelay = 0.01f;
const unsigned int kFixedToastSeconds = 3;
const unsigned int kTextToastSeconds = 5;
const int kChatChannel = 3;

// The deferred half of a failure: one button, no title.
void OpenResultBox(const char* text) {
    Tessarine::PlayerNotices::Message(text ? text : "");
}

// Runs OpenResultBox with its own copy of the text shortly after. A node of
// its own carries the delay, so no scene switch cuts it short.
void ArrangeResultBox(const kdx_singlebyte::XString& text) {
    cocos2d::CCNode* carrier = cocos2d::CCNode::create();
    cocos2d::CCCallFuncX* later =
        cocos2d::CCCallFuncX::create(new KDX::AsynchDelegate<void(const char*)>(&OpenResultBox, text.c_str()));
    if (!carrier || !later) return;
    cocos2d::CCSequence* sequence =
        cocos2d::CCSequence::createWithTwoActions(cocos2d::CCDelayTime::create(kBoxDelay), later);
    if (!sequence) return;
    cocos2d::CCDirector::sharedDirector()->getActionManager()->addAction(sequence, carrier, false);
}

// A refused role: the role-creation screen gets its create button back at once.
void TellRoleCreationOfFailure(Tessarine::AppDelegate* app) {
    Tessarine::AppDelegate::getSceneHooks()->roleCreationFailed(app->getRoleCreationScene());
}

}  // namespace appresult_detail

namespace Tessarine {

void ProcessPacket_Error(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    using namespace appresult_detail;
    const unsigned int code = static_cast<unsigned int>(packet.n1);
    const bool failed = (code & kFailedBit) != 0;
    const unsigned int operation = code & kOperationMask;
    const kdx_singlebyte::XString text = packet.str1;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;

    switch (operation) {
        case kOpLogin:
        case kOpLoginAgain:
        case kOpLoginAfterCreate:
            if (failed) {
                app->clearAccountInfo();
            } else {
                app->loginSucceeded(operation == kOpLoginAfterCreate);
                app->saveProfile();
            }
            if (AppDelegate::s_pfnSignInAnswered) AppDelegate::s_pfnSignInAnswered(!failed);
            break;
        case kOpSaveProfile:
            if (!failed) app->saveProfile();
            break;
        case kOpPlayerOffline:
        case kOpCannotTalk:
            // A success with a text replaces this notice with the text at
            // once; shown first, it would hold the text off as a repeat.
            if (failed || text.IsEmpty())
                PlayerNotices::Get().Toast(
                    __language_translate_utf8(operation == kOpPlayerOffline ? "对方不在线"
                                                                            : "无法与该玩家对话"),
                    kFixedToastSeconds, false);
            break;
        case kOpBackToLogin:
            if (failed) app->SwitchTo_LoginScene(false);
            break;
        case kOpChatMessage:
            if (const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero()) {
                GetLeadHeroServices().receiveSystemChat(*hero, kChatChannel, text);
                return;
            }
            break;
        default:
            break;
    }

    if (failed) {
        ArrangeResultBox(text);
        if (operation == kOpCreateRole) TellRoleCreationOfFailure(app);
        PlayerNotices::Get().CloseToast();
        return;
    }
    if (text.IsEmpty()) return;
    PlayerNotices::Get().CloseToast();
    PlayerNotices::Get().Toast(text.c_str(), kTextToastSeconds, false);
    cocos2d::CCLog(__language_translate_format_utf8("message : %s"), text.c_str());
}

}  // namespace Tessarine
