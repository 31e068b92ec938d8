#pragma once
// The chat ticker of the main screen: a few rows showing the newest messages
// of all four chat channels, newest at the bottom. A message scrolls the rows
// up when they are all in use; after 30 seconds without news the oldest row
// goes, then the next every 30 seconds.

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/ccTypes.h"
#include "ui/controls/CommonLayer.h"
#include "unit/QMChat.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class CTTFLabel;
class CommonGrid;

class MainScreenChatLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;     // "ui/config/ui_config_chat_mainscreen.xml"
    static const char* const kRowTemplate;    // "chat_label"
    static const char* const kBadgePicture;   // "icon/vip/v1.png"
    static const char* const kBadgeFormat;    // "icon/vip/v%u.png"
    static const char* const kVoiceFormat;    // "%s [语音]"
    static const char* const kOwnPrivateInfix;  // "我对"
    static constexpr int kGridTag = 13791;
    static constexpr int kBadgeTag = 100;
    static constexpr int kBadgeZOrder = 1;
    static constexpr float kRowSeconds = 30.0f;
    // Not a channel: the oldest row leaves and nothing is written.
    static constexpr ChatType kDropOldest = static_cast<ChatType>(4);
    static const cocos2d::ccColor3B kOwnColor;  // (20, 255, 20)

    MainScreenChatLayer();
    ~MainScreenChatLayer() override;

    bool initAfterCreate() override;

    // The text a row shows for a message before it is cut to one line: the
    // channel tag and room for the badge for VIP senders, and the voice mark.
    static kdx_singlebyte::XString ComposeText(const kdx_singlebyte::XString& text, ChatType type, bool voice,
                                               unsigned char vip, bool own);

    void onChatChanged(ChatEvent event, ChatType type, int index, const kdx_singlebyte::XString& text,
                       const kdx_singlebyte::XString& sender, const kdx_singlebyte::XString& target, bool voice,
                       unsigned int voiceId, unsigned int recordTime, unsigned char vip);
    void addMsg(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& name, ChatType type, bool voice,
                unsigned int voiceId, unsigned int recordTime, unsigned char vip);
    // Places the badge behind the channel tag of the row.
    void DealSetVipPic(kdx_singlebyte::XString& text, CTTFLabel* row, cocos2d::CCNode* badge, ChatType type,
                       bool own);
    void onMsgDisappeared();

    CommonGrid* getRowGrid() const { return rowGrid; }

protected:
    void writeRow(CTTFLabel* row, const kdx_singlebyte::XString& display, ChatType type, bool own, bool lastOfFull,
                  unsigned char vip);
    // The row at index takes the content of the one after it.
    void moveRow(CTTFLabel* row, CTTFLabel* next);

    CommonGrid* rowGrid;
    // The channels listened to, left in the destructor.
    stl::shared_ptr<QMBaseChat> subscribedChats[ChatType_Count];
};

}  // namespace Tessarine
