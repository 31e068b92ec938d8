#pragma once
// The chat window: the hero's four channels (world, private, guild, system)
// as a list of message lines, the input and send button for the world and
// guild channels, a popup over a tapped line to act on its sender, and the
// voice-chat front: a record button that animates a microphone for at most
// 5 s, and play controls on voice lines whose playing state lasts as long as
// the message's recorded length. No audio is recorded or played here.

#include <deque>
#include <map>
#include <vector>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/UIProtocols.h"
#include "unit/QMChat.h"

namespace Tessarine {

class CommonPageScroll;
class CTextField;
class MsgUnitCtl;
class VoiceChatInfoCtl;

// The three buttons shown over a tapped line: look at the player, talk to
// them privately, add them as a friend.
class ChatBtnsLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;         // "ui/config/ui_config_chat_btns.xml"
    static const char* const kAlreadyFriendText;  // "目标已经在好友列表中"
    static const char* const kFriendsFullText;    // "好友数已达到上限"
    static constexpr int kDetailTag = 13706;
    static constexpr int kChatTag = 13707;
    static constexpr int kFriendTag = 13708;
    static constexpr int kButtonCount = 3;
    static constexpr int kLookPlayerPacket = 52;
    static constexpr int kAddFriendPacket = 121;
    // Friends a player may list at most.
    static constexpr unsigned int kMaxFriends = 48;
    // The buttons pop in one after the other.
    static constexpr float kPopScale = 1.5f;
    static constexpr float kPopStep = 0.05f;
    static constexpr float kPopSeconds = 0.2f;

    ChatBtnsLayer();
    ~ChatBtnsLayer() override;
    static ChatBtnsLayer* create();

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // Showing pops the buttons in.
    void setVisible(bool visible) override;

    void setName(const kdx_singlebyte::XString& value) { name = value; }
    const kdx_singlebyte::XString& getName() const { return name; }
    cocos2d::CCNode* getButton(int index) const;

    void btnDetailCallback(cocos2d::CCObject* sender);
    void btnChatCallback(cocos2d::CCObject* sender);
    void btnFriendCallback(cocos2d::CCObject* sender);

    // Asks the server to befriend the player unless they are listed already
    // or the list is full (each refused with a toast).
    static void AddFriend(const kdx_singlebyte::XString& name);

protected:
    kdx_singlebyte::XString name;
    // Children of the layout, found once.
    cocos2d::CCNode* buttons[kButtonCount];
};

// Wraps the record button's picture and reports the press on it and the
// touch leaving it.
class RecordButton : public cocos2d::CCNode, public UITagProtocol {
public:
    static constexpr unsigned int kTouchFlags = 0x20000E01u;

    RecordButton();
    ~RecordButton() override;
    static RecordButton* create();

    // Listeners are not retained: the chat window owns the button.
    void setPressListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN handler);
    void setLeaveListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN handler);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

protected:
    cocos2d::CCObject* pressTarget;
    cocos2d::SEL_CallFuncN pressHandler;
    cocos2d::CCObject* leaveTarget;
    cocos2d::SEL_CallFuncN leaveHandler;
};

class ChatLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;     // "ui/config/ui_config_chat.xml"
    static const char* const kVoiceTemplate;  // "VoiceChatCtrl"
    static const char* const kVoiceCtlType;   // the layout element type of the play control
    static const char* const kSelfText;       // "这是我自己说的话"
    static const char* const kRecordTimeLog;  // "RecordTime: %f"

    static constexpr int kCloseTag = 13701;
    static constexpr int kSendTag = 13702;
    static constexpr int kInputTag = 13703;
    static constexpr int kListTag = 13704;
    static constexpr int kTabsTag = 13706;
    static constexpr int kPrivateHintTag = 13708;
    static constexpr int kRecordTag = 13709;
    // The microphone: its picture and the sound-wave arcs.
    static constexpr int kMicTags[5] = {13804, 13806, 13805, 13807, 13808};
    static constexpr int kMicCount = 5;
    // A play control is a child of its line with this tag.
    static constexpr int kVoiceControlTag = 101;
    static constexpr int kPopupZOrder = 999;
    // Room around a line's text.
    static constexpr float kLinePad = 4.0f;
    static constexpr int kVoiceRequestPacket = 373;

    static constexpr float kTickSeconds = 1.0f;
    static constexpr float kRecordLimit = 5.0f;
    // A press must have counted this long for its release to end recording.
    static constexpr float kRecordMinimum = 1.001f;
    static constexpr float kTimeEpsilon = 0.0001f;
    // Voice messages this short are never played.
    static constexpr float kShortestVoice = 0.001f;
    static constexpr float kRecordPressScale = 1.3f;
    static constexpr float kRecordWrapScale = 1.2f;
    static constexpr unsigned char kMicOpacity = 200;

    struct VoiceChatControlInfo {
        VoiceChatInfoCtl* control = nullptr;
        float time = 0.0f;
    };

    ChatLayer();
    ~ChatLayer() override;
    static ChatLayer* create();

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    // The layout element type of the play control, registered once per
    // layout manager.
    static void registerLoaders();

    // Activates the channel's tab, which runs its handler.
    void setChannel(ChatType type);
    ChatType getChannel() const { return channel; }

    // ---- voice ----
    bool PlayVoiceEnable() { return playingEnabled; }
    void StartPlayVoice(unsigned int voiceId, float length);
    void TimerDone();
    void UpdatePerSecond(float dt);
    void OnVoiceChatCtrlClicked(unsigned int voiceId, unsigned int unused);

    // ---- the list ----
    void changeChannel(ChatType type, bool enableSend);
    void updateContentShow();
    void addMsg(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& name, bool isNew,
                bool isSystem, bool isVoice, unsigned int voiceId, unsigned int recordTime,
                unsigned char vip);
    void addVoiceChatMsg(unsigned int voiceId, const kdx_singlebyte::XString& ignored,
                         const kdx_singlebyte::XString& text, unsigned int recordTime);
    // The message text of one line before it is cut: the channel tag, room
    // for the VIP badge (spaces + 1 spaces, at most ChatLines::kBadgeRoom + 1)
    // and the text; the system channel shows the text alone.
    static kdx_singlebyte::XString ComposeLine(ChatType type, const char* tag, unsigned int spaces,
                                               unsigned char vip, bool own,
                                               const kdx_singlebyte::XString& text);

    MsgUnitCtl* createMsgLabel(const char* line, const char* fontName, float fontSize,
                               const cocos2d::CCSize& dimensions);
    MsgUnitCtl* createMsgLabel(const char* tag, const char* line, const char* fontName, float fontSize,
                               const cocos2d::CCSize& dimensions, bool own, unsigned char vip);
    MsgUnitCtl* createMsgLabel(const char* ignored, const char* line, const char* fontName, float fontSize,
                               const cocos2d::CCSize& dimensions, unsigned char vip);

    void onChatChanged(ChatEvent event, ChatType type, int index, const kdx_singlebyte::XString& text,
                       const kdx_singlebyte::XString& sender, const kdx_singlebyte::XString& target,
                       bool voice, unsigned int voiceId, unsigned int recordTime, unsigned char vip);
    void onListPageChanged(CommonPageScroll* scroll, int page);
    void onMsgUnitClicked(cocos2d::CCNode* node);

    // ---- record button and microphone ----
    void btnEventRecordCallBack_TouchStart(cocos2d::CCNode* sender);
    void btnEventRecordCallBack_TouchLeave(cocos2d::CCNode* sender);
    void StartMicAnimation();
    void StopMicAnimation();
    void UpdateMicNodeVisible();

    // ---- buttons ----
    void btnCallback(cocos2d::CCObject* sender);
    void worldCallback(cocos2d::CCObject* sender);
    void privateCallback(cocos2d::CCObject* sender);
    void gangCallback(cocos2d::CCObject* sender);
    void systemCallback(cocos2d::CCObject* sender);

    // ---- state ----
    CommonPageScroll* getList() const { return list; }
    ChatBtnsLayer* getNamePopup() const { return namePopup; }
    RecordButton* getRecordButton() const { return recordButton; }
    const std::map<unsigned int, VoiceChatControlInfo>& getVoiceControls() const { return voiceControls; }
    bool isRecording() const { return recording; }
    float getRecordTime() const { return recordTime; }
    bool isPlayTimerRunning() const { return playTimerRunning; }
    unsigned int getPlayingVoiceId() const { return playingVoiceId; }
    bool isMicShown() const { return micShown; }
    size_t getMicActionCount() const { return micActions.size(); }

protected:
    CTextField* inputField();
    // The font of every line: that of the input field's label. False without one.
    bool lineFont(kdx_singlebyte::XString& fontName, float& fontSize);
    float listWidth();
    // A play control for the voice id on the line, after its text.
    void addVoiceControl(MsgUnitCtl* line, unsigned int voiceId, unsigned int recordTime);
    // Units [index, index + count) leave the list, the popup leaves with its line.
    void removeLines(unsigned int index, unsigned int count);
    // The map follows the lines that remain: the first control of each id in list order.
    void rebuildVoiceControls();
    void subscribeChats();
    void unsubscribeChats();

    CommonPageScroll* list;
    ChatBtnsLayer* namePopup;  // retained
    ChatType channel;
    RecordButton* recordButton;
    std::map<unsigned int, VoiceChatControlInfo> voiceControls;
    // Lines each shown message took, oldest first: a dropped message takes
    // exactly its own lines with it.
    std::deque<unsigned int> messageLines;
    bool playTimerRunning;
    bool recording;
    float playTime;
    float playLength;
    unsigned int playingVoiceId;
    float recordTime;
    cocos2d::CCNode* micNodes[kMicCount];
    bool micShown;
    std::vector<cocos2d::CCAction*> micActions;  // retained
    bool playingEnabled;
    // The channels listened to, left in the destructor.
    stl::shared_ptr<QMBaseChat> subscribedChats[ChatType_Count];
};

}  // namespace Tessarine
