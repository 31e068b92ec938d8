/*
 * Turns module events of the hero's system chat into a self-driving chain of timed notices.
 * onChatChanged filters the events and addMsg either shows a text at once or queues it. ShowMsg
 * starts an action sequence whose last step calls CheckShowNextMsg, which takes the next text or
 * brings the broadcast banner back. The showing flag ties this together: it is true from the start
 * of a sequence until that last step, and it decides whether addMsg queues.
 */
#include "ui/screens/social/SystemModuleMsgLayer.h"

#include "app/AppDelegate.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace systemmodulemsg_detail {

// The main screen's broadcast banner, or null.
cocos2d::CCNode* BroadcastBanner() {
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr;
    return main ? main->getSystemMsgLayer() : nullptr;
}

}  // namespace systemmodulemsg_detail

const char* const SystemModuleMsgLayer::kLayoutPath = "ui/config/ui_config_chat_system_module.xml";

SystemModuleMsgLayer::SystemModuleMsgLayer() : notice(nullptr), showing(false) {}

SystemModuleMsgLayer::~SystemModuleMsgLayer() {
    // Unsubscribes from the chat object saved at init rather than looking the hero up again, since
    // the lead hero may differ by now. The pointer is empty if there was no hero or system chat at
    // init.
    if (subscribedChat)
        subscribedChat->chatEvent -=
            QMBaseChat::ChatEventDelegate::DelegateType(this, &SystemModuleMsgLayer::onChatChanged);
    waiting.clear();
}

bool SystemModuleMsgLayer::initAfterCreate() {
    notice = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kLabelTag));
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (hero && hero->chats[ChatType_System]) {
        subscribedChat = hero->chats[ChatType_System];
        subscribedChat->chatEvent +=
            QMBaseChat::ChatEventDelegate::DelegateType(this, &SystemModuleMsgLayer::onChatChanged);
    }
    // A missing label is only logged and init still succeeds. ShowMsg then returns early each
    // time, so showing stays false and nothing is ever queued.
    if (!notice)
        cocos2d::CCLog("SystemModuleMsgLayer::initAfterCreate faild : cannot find node by tag[%d]", kLabelTag);
    return true;
}

void SystemModuleMsgLayer::onChatChanged(ChatEvent event, ChatType type, int, const kdx_singlebyte::XString& text,
                                         const kdx_singlebyte::XString&, const kdx_singlebyte::XString&, bool,
                                         unsigned int, unsigned int, unsigned char) {
    if (event == ChatEvent_SystemModule && type == ChatType_System) addMsg(text);
}

void SystemModuleMsgLayer::addMsg(const kdx_singlebyte::XString& text) {
    if (!showing) {
        ShowMsg(text);
        return;
    }
    while (waiting.size() >= kMaxWaiting) waiting.pop_front();
    // Room was made first by dropping the oldest texts: with 20 waiting, one is popped to leave 19
    // and this push makes it 20 again.
    waiting.push_back(text);
}

void SystemModuleMsgLayer::ShowMsg(const kdx_singlebyte::XString& text) {
    AppDelegate* app = sharedAppDelegate();
    // Checked before anything changes, so a refused text leaves showing as it was and the
    // broadcast banner untouched. CheckShowNextMsg relies on this to tell whether the notice
    // started.
    if (!notice || !app || !app->getMainGameLayer()) return;
    cocos2d::CCNode* banner = systemmodulemsg_detail::BroadcastBanner();
    if (banner && banner->isVisible()) banner->setVisible(false);
    notice->setString(text.c_str());
    notice->stopAllActions();
    // The previous notice's fade leaves the label at opacity 0, so it has to be made opaque again,
    // and only after its old actions are stopped.
    notice->setOpacity(255);
    // One notice takes 5 + 1 = 6 seconds before the callback runs, so three in a row need about
    // 18. The callback must stay last, as it is what moves the queue on, and the null pointer ends
    // the argument list.
    notice->runAction(cocos2d::CCSequence::create(
        cocos2d::CCShow::create(), cocos2d::CCDelayTime::create(kShowSeconds),
        cocos2d::CCFadeOut::create(kFadeSeconds), cocos2d::CCHide::create(),
        cocos2d::CCCallFunc::create(this, callfunc_selector(SystemModuleMsgLayer::CheckShowNextMsg)), nullptr));
    showing = true;
}

void SystemModuleMsgLayer::CheckShowNextMsg() {
    // A notice that cannot be shown any more must not leave the banner
    // waiting for an end that never comes.
    showing = false;
    if (!waiting.empty()) {
        // A copy, because a reference to the front element would dangle after pop_front.
        const kdx_singlebyte::XString next = waiting.front();
        waiting.pop_front();
        ShowMsg(next);
        // The next notice is running, so the broadcast banner stays hidden. If ShowMsg refused the
        // text, control falls through and the banner returns.
        if (showing) return;
    }
    if (cocos2d::CCNode* banner = systemmodulemsg_detail::BroadcastBanner()) banner->setVisible(true);
}

}  // namespace Tessarine
