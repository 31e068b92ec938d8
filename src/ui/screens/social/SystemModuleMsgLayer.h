#pragma once
// The module banner: a label that shows each module notice for 5 seconds and
// fades it out in 1 second, one after another, from a queue of at most 20
// waiting notices. While it shows, the main screen's broadcast banner is
// hidden.

#include <deque>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "ui/controls/CommonLayer.h"
#include "unit/QMChat.h"

namespace Tessarine {

class CTTFLabel;

class SystemModuleMsgLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/ui_config_chat_system_module.xml"
    static constexpr int kLabelTag = 13801;
    static constexpr size_t kMaxWaiting = 20;
    static constexpr float kShowSeconds = 5.0f;
    static constexpr float kFadeSeconds = 1.0f;

    SystemModuleMsgLayer();
    ~SystemModuleMsgLayer() override;

    bool initAfterCreate() override;

    void onChatChanged(ChatEvent event, ChatType type, int index, const kdx_singlebyte::XString& text,
                       const kdx_singlebyte::XString& sender, const kdx_singlebyte::XString& target, bool voice,
                       unsigned int voiceId, unsigned int recordTime, unsigned char vip);
    void addMsg(const kdx_singlebyte::XString& text);
    void ShowMsg(const kdx_singlebyte::XString& text);
    void CheckShowNextMsg();

    const std::deque<kdx_singlebyte::XString>& getWaiting() const { return waiting; }
    bool isShowing() const { return showing; }
    CTTFLabel* getNoticeLabel() const { return notice; }

protected:
    CTTFLabel* notice;
    std::deque<kdx_singlebyte::XString> waiting;
    bool showing;
    stl::shared_ptr<QMBaseChat> subscribedChat;
};

}  // namespace Tessarine
