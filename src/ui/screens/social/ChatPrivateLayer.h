#pragma once
// The private chat window: the conversation with one partner read back from
// the profile history the private channel keeps (at most eight messages a
// partner), the last six partners as buttons and as a list, sending to the
// partner, and looking at, befriending or black-listing the partner.

#include <vector>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonLayer.h"
#include "unit/QMChat.h"

namespace kdx_singlebyte {
class XmlNode;
}

namespace Tessarine {

class CMenuTTFLabel;
class CTTFLabel;
class CTextField;
class CommonGrid;
class CommonPageScroll;
class MsgUnitCtl;

// One partner in the partner list: the name, and a click target.
class ChatPrivateListUnit : public CTTFLabel {
public:
    ChatPrivateListUnit();
    ~ChatPrivateListUnit() override;

    // target is not retained.
    void setClickTarget(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN handler);

    // A click calls the target with this cell.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

protected:
    cocos2d::CCObject* target;
    cocos2d::SEL_CallFuncN handler;
};

class ChatPrivateLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;      // "ui/config/ui_config_chat_private.xml"
    static const char* const kCellTemplate;    // "chat_list_unit"
    static const char* const kSelfChatText;    // "不能与自己私聊"
    static const char* const kMeText;          // "我"

    static constexpr int kTitleTag = 13751;
    static constexpr int kGridTag = 13760;
    static constexpr int kInputTag = 13761;
    static constexpr int kListTag = 13762;
    static constexpr int kFirstNameButtonTag = 13770;
    static constexpr int kNameButtonCount = 6;
    // Partners remembered, oldest first.
    static constexpr size_t kMaxTalkedNames = 6;
    static constexpr unsigned short kLookPacketId = 52;
    static constexpr unsigned short kBlackListPacketId = 123;
    static constexpr unsigned int kToastSeconds = 3;
    static const cocos2d::ccColor3B kOwnColor;  // (20, 255, 20)

    ChatPrivateLayer();
    ~ChatPrivateLayer() override;

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // The partner; the same name in any letter case keeps the shown
    // conversation.
    void setTargetName(const kdx_singlebyte::XString& name);
    const kdx_singlebyte::XString& getTargetName() const { return targetName; }
    const std::vector<kdx_singlebyte::XString>& getTalkedNames() const { return talkedNames; }

    // The conversation with the partner redrawn from the profile history.
    void updateContent(unsigned char vip);
    void updateTalkedNames();
    void updateTalkedNameList();
    void addMsg(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& name, bool isNew, bool own,
                unsigned char vip);
    MsgUnitCtl* createMsgLabel(const char* line, const char* fontName, float fontSize,
                               const cocos2d::CCSize& dimensions);
    MsgUnitCtl* createMsgLabel(const char* tag, const char* line, const char* fontName, float fontSize,
                               const cocos2d::CCSize& dimensions, bool own, unsigned char vip);

    void onChatChanged(ChatEvent event, ChatType type, int index, const kdx_singlebyte::XString& text,
                       const kdx_singlebyte::XString& sender, const kdx_singlebyte::XString& target, bool voice,
                       unsigned int voiceId, unsigned int recordTime, unsigned char vip);
    void onListNameClicked(cocos2d::CCNode* cell);
    void TalkedNameBtnCallback(cocos2d::CCObject* sender);

    void btnFriendCallback(cocos2d::CCObject* sender);
    void btnDetailCallback(cocos2d::CCObject* sender);
    void btnBlackListCallback(cocos2d::CCObject* sender);
    void btnSentCallback(cocos2d::CCObject* sender);
    void btnCloseCallback(cocos2d::CCObject* sender);
    void btnTalkedNameCallback(cocos2d::CCObject* sender);

    CommonPageScroll* getMessageList() const { return messageList; }
    CommonGrid* getPartnerGrid() const { return partnerGrid; }
    CMenuTTFLabel* getNameButton(int index) const;

    // The history element of a partner under the hero's name, looked up by
    // exact names; null when either name cannot name an element.
    static kdx_singlebyte::XmlNode* FindHistory(const kdx_singlebyte::XString& heroName,
                                                const kdx_singlebyte::XString& partner);

protected:
    CommonPageScroll* messageList;
    CommonGrid* partnerGrid;
    CMenuTTFLabel* nameButtons[kNameButtonCount];
    kdx_singlebyte::XString targetName;
    std::vector<kdx_singlebyte::XString> talkedNames;
    // The channel listened to, left in the destructor.
    stl::shared_ptr<QMBaseChat> subscribedChat;
};

}  // namespace Tessarine
