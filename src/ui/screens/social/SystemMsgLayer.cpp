/*
 * Queues system chat texts and hands them to the marquee one by one. onChatChanged passes added
 * messages to addMsg, which queues and then tries to show at once; a timer repeats that try. The
 * marquee's visibility is the only busy flag, so the queue moves on only after the marquee has
 * become hidden.
 */
#include "ui/screens/social/SystemMsgLayer.h"

#include "app/AppDelegate.h"
#include "cocos2d/CCCommon.h"
#include "ui/controls/CRollLabel.h"
#include "ui/controls/NodeUtil.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

const char* const SystemMsgLayer::kLayoutPath = "ui/config/ui_config_chat_system.xml";

SystemMsgLayer::SystemMsgLayer() : marquee(nullptr), panel(nullptr) {}

SystemMsgLayer::~SystemMsgLayer() {
    // Leaves the same chat object that was joined at init, whichever hero leads now.
    if (subscribedChat)
        subscribedChat->chatEvent -=
            QMBaseChat::ChatEventDelegate::DelegateType(this, &SystemMsgLayer::onChatChanged);
    waiting.clear();
}

bool SystemMsgLayer::initAfterCreate() {
    marquee = dynamic_cast<CRollLabel*>(NodeUtil::getDeepChildByTag(this, kMarqueeTag));
    panel = NodeUtil::getDeepChildByTag(this, kPanelTag);
    if (marquee) marquee->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (hero && hero->chats[ChatType_System]) {
        subscribedChat = hero->chats[ChatType_System];
        subscribedChat->chatEvent += QMBaseChat::ChatEventDelegate::DelegateType(this, &SystemMsgLayer::onChatChanged);
    }
    if (!marquee) cocos2d::CCLog("SystemMsgLayer::initAfterCreate faild : cannot find node by tag[%d]", kMarqueeTag);
    // Nothing here is called when the marquee finishes, so this poll finds out. The next text can
    // therefore start up to about half a second after the last one ends.
    schedule(schedule_selector(SystemMsgLayer::update), kCheckSeconds);
    return true;
}

void SystemMsgLayer::onChatChanged(ChatEvent event, ChatType type, int, const kdx_singlebyte::XString& text,
                                   const kdx_singlebyte::XString&, const kdx_singlebyte::XString&, bool,
                                   unsigned int, unsigned int, unsigned char) {
    if (event == ChatEvent_Added && type == ChatType_System) addMsg(text);
}

void SystemMsgLayer::addMsg(const kdx_singlebyte::XString& text) {
    while (waiting.size() >= kMaxWaiting) waiting.pop_front();
    // At the limit the oldest text gives way: 50 waiting become 49, then 50 with this one.
    waiting.push_back(text);
    CheckShowNextMsg();
}

void SystemMsgLayer::CheckShowNextMsg() {
    // A visible marquee is still running its text.
    if (!marquee || marquee->isVisible()) return;
    if (waiting.empty()) {
        // Reached only with the marquee hidden and the queue empty, so the panel never disappears
        // under a running text.
        if (panel) panel->setVisible(false);
        return;
    }
    // Copied before pop_front destroys the element. The text leaves the queue here, whether or not
    // ShowMsg can display it.
    const kdx_singlebyte::XString next = waiting.front();
    waiting.pop_front();
    ShowMsg(next);
}

void SystemMsgLayer::ShowMsg(const kdx_singlebyte::XString& text) {
    if (!panel || !marquee) return;
    if (!panel->isVisible()) panel->setVisible(true);
    marquee->setString(text.c_str());
}

void SystemMsgLayer::update(float) {
    CheckShowNextMsg();
}

}  // namespace Tessarine
