#pragma once
// The broadcast banner: a panel with a marquee that runs each system message
// across the screen once, one after another, from a queue of at most 50
// waiting messages. The panel hides when nothing is left to show.

#include <deque>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "ui/controls/CommonLayer.h"
#include "unit/QMChat.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class CRollLabel;

class SystemMsgLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/ui_config_chat_system.xml"
    static constexpr int kPanelTag = 4700;
    static constexpr int kMarqueeTag = 4701;
    static constexpr size_t kMaxWaiting = 50;
    static constexpr float kCheckSeconds = 0.5f;

    SystemMsgLayer();
    ~SystemMsgLayer() override;

    bool initAfterCreate() override;

    void onChatChanged(ChatEvent event, ChatType type, int index, const kdx_singlebyte::XString& text,
                       const kdx_singlebyte::XString& sender, const kdx_singlebyte::XString& target, bool voice,
                       unsigned int voiceId, unsigned int recordTime, unsigned char vip);
    void addMsg(const kdx_singlebyte::XString& text);
    void CheckShowNextMsg();
    void ShowMsg(const kdx_singlebyte::XString& text);
    void update(float dt) override;

    const std::deque<kdx_singlebyte::XString>& getWaiting() const { return waiting; }
    CRollLabel* getMarquee() const { return marquee; }
    cocos2d::CCNode* getPanel() const { return panel; }

protected:
    CRollLabel* marquee;
    cocos2d::CCNode* panel;
    std::deque<kdx_singlebyte::XString> waiting;
    stl::shared_ptr<QMBaseChat> subscribedChat;
};

}  // namespace Tessarine
