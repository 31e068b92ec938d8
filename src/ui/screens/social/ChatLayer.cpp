/*
 * Runs the chat window: a list of message lines for one channel at a time, sending, a popup of
 * actions on a player's name, and the timing and pictures of voice recording and playback.
 * Switching channels rebuilds the list from the hero's stored chats, while chat events add or drop
 * messages of the shown channel. Three things describe the same lines and must change together:
 * the list's units, messageLines with the line count of each message, and voiceControls with a
 * control per voice id. One scheduled tick drives both the recording and the playback clock.
 */
#include "ui/screens/social/ChatLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/CommonHeader.h"
#include "app/Language.h"
#include "base/Delegate.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCLabelTTF.h"
#include "extensions/CCScrollView.h"
#include "map/CCColorAlphaAction.h"
#include "net/NetPacket.h"
#include "net/packets/ChatPackets.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/FeatureCells.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader_CustomController.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/PlayerNameRequests.h"
#include "ui/screens/social/ChatLines.h"
#include "ui/screens/social/MsgUnitCtl.h"
#include "subject/QMGuildSubject.h"
#include "subject/QMSocietySubject.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMVoiceChatCache.h"

namespace Tessarine {

namespace chatlayer_detail {

typedef kdx_singlebyte::XString XString;

const char* const kMissingNodeFormat = "ChatLayer::initAfterCreate faild : cannot find node by tag[%d]";
const unsigned int kToastSeconds = 3;
// Replaces the channel's colour on the player's own messages.
const cocos2d::ccColor3B kOwnColour = {20, 255, 20};

AppDelegate* App() {
    return sharedAppDelegate();
}

stl::shared_ptr<QMHeroUnit> LeadHero() {
    // By value, so the caller's copy keeps the hero alive while it is being used.
    AppDelegate* app = App();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = App();
    return app ? app->getMainGameLayer() : nullptr;
}

// Player names compare without regard to ASCII letter case.
bool SameName(const XString& a, const XString& b) {
    return KDX::strcasecmp(a.c_str(), b.c_str()) == 0;
}

void Toast(const char* text) {
    // The text passed in is the key that the language table translates, not the finished wording.
    TipInfoLayer::create(__language_translate_utf8(text), kToastSeconds, false);
}

// Removal drops the parent's reference and stops the node's actions. The popup survives it only
// because ChatLayer holds a reference of its own.
void Detach(cocos2d::CCNode* node) {
    if (node && node->getParent()) node->removeFromParentAndCleanup(true);
}

bool ValidChannel(ChatType type) {
    // Guards every use of a channel as an index into the hero's chats and the tables of names and
    // colours.
    return type >= ChatType_World && type < ChatType_Count;
}

}  // namespace chatlayer_detail

// ---- ChatBtnsLayer ----

const char* const ChatBtnsLayer::kLayoutPath = "ui/config/ui_config_chat_btns.xml";
const char* const ChatBtnsLayer::kAlreadyFriendText = "目标已经在好友列表中";
const char* const ChatBtnsLayer::kFriendsFullText = "好友数已达到上限";

ChatBtnsLayer::ChatBtnsLayer() : buttons{nullptr, nullptr, nullptr} {}

ChatBtnsLayer::~ChatBtnsLayer() {}

ChatBtnsLayer* ChatBtnsLayer::create() {
    ChatBtnsLayer* layer = new ChatBtnsLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool ChatBtnsLayer::initAfterCreate() {
    // The order here fixes both the index that getButton takes and the order in which the buttons
    // pop up.
    const int tags[kButtonCount] = {kDetailTag, kChatTag, kFriendTag};
    for (int i = 0; i < kButtonCount; ++i) buttons[i] = NodeUtil::getDeepChildByTag(this, tags[i]);
    return true;
}

cocos2d::SEL_MenuHandler ChatBtnsLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnDetail") == 0) return menu_selector(ChatBtnsLayer::btnDetailCallback);
    if (std::strcmp(name, "btnChat") == 0) return menu_selector(ChatBtnsLayer::btnChatCallback);
    if (std::strcmp(name, "btnFriend") == 0) return menu_selector(ChatBtnsLayer::btnFriendCallback);
    return nullptr;
}

cocos2d::CCNode* ChatBtnsLayer::getButton(int index) const {
    return index >= 0 && index < kButtonCount ? buttons[index] : nullptr;
}

// Makes the buttons pop up one after another. Calling it with true on a popup that is already
// visible starts the effect again from the beginning.
void ChatBtnsLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    if (!visible) return;
    for (int i = 0; i < kButtonCount; ++i) {
        cocos2d::CCNode* button = buttons[i];
        if (!button) continue;
        // Without this a second showing would run two sequences on one button, both changing its
        // scale and visibility.
        button->stopAllActions();
        // The shrink takes no time and happens while the button is hidden, so it is not seen. The
        // buttons then wait 0, 1 and 2 steps before they grow to full size. The closing null
        // pointer ends the argument list and must stay.
        button->runAction(cocos2d::CCSequence::create(
            cocos2d::CCHide::create(), cocos2d::CCScaleTo::create(0.0f, kPopScale),
            cocos2d::CCDelayTime::create(static_cast<float>(i) * kPopStep), cocos2d::CCShow::create(),
            cocos2d::CCScaleTo::create(kPopSeconds, 1.0f), nullptr));
    }
}

void ChatBtnsLayer::btnDetailCallback(cocos2d::CCObject*) {
    // The name is set by ChatLayer before it shows the popup; until then the buttons do nothing.
    if (name.IsEmpty()) return;
    SendName(kLookPlayerPacket, name);
}

void ChatBtnsLayer::btnChatCallback(cocos2d::CCObject*) {
    if (name.IsEmpty()) return;
    if (CMainGameLayer* main = chatlayer_detail::MainLayer()) main->openPrivateChatDialog(name);
}

void ChatBtnsLayer::btnFriendCallback(cocos2d::CCObject*) {
    if (name.IsEmpty()) return;
    AddFriend(name);
}

void ChatBtnsLayer::AddFriend(const kdx_singlebyte::XString& name) {
    stl::shared_ptr<QMHeroUnit> hero = chatlayer_detail::LeadHero();
    if (!hero || !hero->societySubject) return;
    const SocietyAttribute* entry = hero->societySubject->FindSociety(name);
    // Tested before the count, so an existing friend is reported as such even when the list is
    // full. An entry of some other relation does not stop the request.
    if (entry && entry->IsFriend()) {
        chatlayer_detail::Toast(kAlreadyFriendText);
        return;
    }
    // The limit is what the list may hold: with exactly kMaxFriends friends a further one is
    // refused.
    if (hero->societySubject->GetFriendsCount() >= kMaxFriends) {
        chatlayer_detail::Toast(kFriendsFullText);
        return;
    }
    SendName(kAddFriendPacket, name);
}

// ---- RecordButton ----

RecordButton::RecordButton()
    : pressTarget(nullptr), pressHandler(nullptr), leaveTarget(nullptr), leaveHandler(nullptr) {}

RecordButton::~RecordButton() {}

RecordButton* RecordButton::create() {
    RecordButton* button = new RecordButton();
    if (button->init()) {
        button->autorelease();
        return button;
    }
    cocos2d::CCReleaseFailedInit(button);
    return nullptr;
}

// The target is stored without being retained. ChatLayer passes itself and the button sits below
// it in the node tree; another user must see that the target outlives the button or is cleared.
void RecordButton::setPressListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN handler) {
    pressTarget = target;
    pressHandler = handler;
}

void RecordButton::setLeaveListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN handler) {
    leaveTarget = target;
    leaveHandler = handler;
}

unsigned int RecordButton::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                cocos2d::CCTouch*) {
    // Worked out before the listeners run, so nothing they do to the touch flags changes the
    // answer for this event.
    const unsigned int taken = event & getTouchFlags();
    // The event is compared as a whole, not as a mask, so a listener runs for exactly a press or
    // exactly a leave.
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventPress)) {
        if (pressTarget && pressHandler) (pressTarget->*pressHandler)(this);
    } else if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventLeave)) {
        if (leaveTarget && leaveHandler) (leaveTarget->*leaveHandler)(this);
    }
    return taken;
}

// ---- ChatLayer ----

const char* const ChatLayer::kLayoutPath = "ui/config/ui_config_chat.xml";
const char* const ChatLayer::kVoiceTemplate = "VoiceChatCtrl";
const char* const ChatLayer::kVoiceCtlType = "voice_chat_ctl";
const char* const ChatLayer::kSelfText = "这是我自己说的话";
const char* const ChatLayer::kRecordTimeLog = "RecordTime: %f";

ChatLayer::ChatLayer()
    : list(nullptr),
      namePopup(nullptr),
      channel(ChatType_World),
      recordButton(nullptr),
      playTimerRunning(false),
      recording(false),
      playTime(0.0f),
      playLength(0.0f),
      playingVoiceId(0),
      recordTime(0.0f),
      micNodes{nullptr, nullptr, nullptr, nullptr, nullptr},
      micShown(false),
      playingEnabled(true) {
    // Done in the constructor, before init, so that the voice control's type is known by the time
    // any layout or template is built.
    registerLoaders();
}

// Unsubscribes first, because the chats' delegates point at this object and must not be called
// once it is gone. The popup is detached and then released, which gives back the extra reference
// taken in initAfterCreate.
ChatLayer::~ChatLayer() {
    unsubscribeChats();
    if (namePopup) {
        chatlayer_detail::Detach(namePopup);
        namePopup->release();
        namePopup = nullptr;
    }
    voiceControls.clear();
    for (cocos2d::CCAction* action : micActions) action->release();
    micActions.clear();
}

ChatLayer* ChatLayer::create() {
    ChatLayer* layer = new ChatLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

void ChatLayer::registerLoaders() {
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // The manager is shared by all layouts, so the type is registered only if no earlier chat
    // layer has done so.
    if (!mgr->getXmlLoader(kVoiceCtlType))
        mgr->registXmlLoader(kVoiceCtlType, CTypeXmlLoader<VoiceChatInfoCtl>::create());
}

bool ChatLayer::initAfterCreate() {
    using namespace chatlayer_detail;
    recording = false;
    playTimerRunning = false;
    micShown = false;
    playingEnabled = true;
    recordButton = nullptr;
    voiceControls.clear();
    messageLines.clear();
    playTime = 0.0f;

    list = dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kListTag));
    // The list is the one node the screen cannot do without. Other absent parts are tolerated and
    // tested where they are used.
    if (!list) {
        cocos2d::CCLog(kMissingNodeFormat, kListTag);
        return false;
    }
    list->OnPageChanged += KDX::Delegate<void(CommonPageScroll*, int)>(this, &ChatLayer::onListPageChanged);

    // Built once and held by its own reference, since the popup moves from line to line and has no
    // parent in between.
    if (!namePopup) {
        namePopup = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<ChatBtnsLayer>(
            ChatBtnsLayer::kLayoutPath, nullptr);
        if (namePopup) namePopup->retain();
    }
    if (namePopup) namePopup->setVisible(false);

    // Set directly, not through changeChannel, so no messages are drawn here. The list fills when
    // a channel is chosen or a chat event comes in.
    channel = ChatType_World;
    subscribeChats();

    if (cocos2d::CCNode* hint = NodeUtil::getDeepChildByTag(this, kPrivateHintTag)) hint->setVisible(false);

    cocos2d::CCNode* picture = NodeUtil::getDeepChildByTag(this, kRecordTag);
    // The layout supplies only a picture, so a RecordButton takes its place in the parent and the
    // picture becomes its child. Without the picture there is no button, and recordButton stays
    // null.
    cocos2d::CCNode* parent = picture ? picture->getParent() : nullptr;
    if (parent) {
        RecordButton* button = RecordButton::create();
        if (button) {
            button->setPosition(picture->getPosition());
            button->setAnchorPoint(picture->getAnchorPoint());
            const cocos2d::CCSize size = picture->getContentSize();
            // The wrapper is scaled from the picture's size, so the touch area follows whatever
            // the layout gives.
            button->setContentSize(
                cocos2d::CCSize(size.width * kRecordWrapScale, size.height * kRecordWrapScale));
            // Held across the move, because leaving the parent could drop the last reference
            // before the button takes its own.
            picture->retain();
            picture->removeFromParentAndCleanup(false);
            // The button has taken over the old position and anchor, so inside it the picture
            // starts at the corner. Keeping the old values would shift it twice.
            picture->setPosition(cocos2d::CCPoint(0.0f, 0.0f));
            picture->setAnchorPoint(cocos2d::CCPoint(0.0f, 0.0f));
            button->addChild(picture);
            picture->release();
            // Found by tag searches, which skip negative tags.
            button->setTag(0);
            // Added to the flags the button already has, so the press and leave events reach it
            // without losing others.
            button->setTouchFlags(button->getTouchFlags() | RecordButton::kTouchFlags);
            button->setPressListener(this, callfuncN_selector(ChatLayer::btnEventRecordCallBack_TouchStart));
            button->setLeaveListener(this, callfuncN_selector(ChatLayer::btnEventRecordCallBack_TouchLeave));
            parent->addChild(button);
            // A plain pointer: the parent node added to above owns the button.
            recordButton = button;
        }
    }

    for (int i = 0; i < kMicCount; ++i) micNodes[i] = NodeUtil::getDeepChildByTag(this, kMicTags[i]);
    // micShown was reset above, so this hides the microphone pictures until a recording starts.
    UpdateMicNodeVisible();
    schedule(schedule_selector(ChatLayer::UpdatePerSecond), kTickSeconds);
    return true;
}

cocos2d::SEL_MenuHandler ChatLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnCallback") == 0) return menu_selector(ChatLayer::btnCallback);
    if (std::strcmp(name, "worldCallback") == 0) return menu_selector(ChatLayer::worldCallback);
    if (std::strcmp(name, "privateCallback") == 0) return menu_selector(ChatLayer::privateCallback);
    if (std::strcmp(name, "gangCallback") == 0) return menu_selector(ChatLayer::gangCallback);
    if (std::strcmp(name, "systemCallback") == 0) return menu_selector(ChatLayer::systemCallback);
    return nullptr;
}

// Claims the events the layer is registered for and does nothing else with them.
unsigned int ChatLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event, cocos2d::CCTouch*) {
    return event & getTouchFlags();
}

// Calling this again is harmless: it first removes the old subscriptions, so a message is never
// delivered twice to this layer.
void ChatLayer::subscribeChats() {
    unsubscribeChats();
    stl::shared_ptr<QMHeroUnit> hero = chatlayer_detail::LeadHero();
    if (!hero) return;
    for (int i = 0; i < ChatType_Count; ++i) {
        // The chat itself is kept, not just the hero, so unsubscribeChats reaches the same objects
        // even if the hero has been replaced by then.
        subscribedChats[i] = hero->chats[i];
        if (subscribedChats[i])
            subscribedChats[i]->chatEvent +=
                QMBaseChat::ChatEventDelegate::DelegateType(this, &ChatLayer::onChatChanged);
    }
}

// Built from the same object and method as in subscribeChats, which is how the delegate to remove
// is matched. Clearing the pointers makes a second call do nothing.
void ChatLayer::unsubscribeChats() {
    for (stl::shared_ptr<QMBaseChat>& chat : subscribedChats) {
        if (chat)
            chat->chatEvent -= QMBaseChat::ChatEventDelegate::DelegateType(this, &ChatLayer::onChatChanged);
        chat = stl::shared_ptr<QMBaseChat>();
    }
}

void ChatLayer::setChannel(ChatType type) {
    CTabControlButton* tabs = dynamic_cast<CTabControlButton*>(NodeUtil::getDeepChildByTag(this, kTabsTag));
    if (!tabs) return;
    // The channel number doubles as the tab index, so the tabs must stand in the order of
    // ChatType. The tab's callback is what leads to changeChannel; the member is not set here.
    tabs->activateBtn(static_cast<unsigned int>(type), true);
}

// ---- channels and the list ----

CTextField* ChatLayer::inputField() {
    return dynamic_cast<CTextField*>(NodeUtil::getDeepChildByTag(this, kInputTag));
}

// Message lines use the font of the input field, both for measuring and drawing. When the field is
// absent this returns false and the callers add no line.
bool ChatLayer::lineFont(kdx_singlebyte::XString& fontName, float& fontSize) {
    CTextField* field = inputField();
    CTTFTextField* label = field ? field->getTextField() : nullptr;
    if (!label) return false;
    fontName = label->getFontName();
    fontSize = label->getFontSize();
    return true;
}

float ChatLayer::listWidth() {
    return list ? list->getViewSize().width : 0.0f;
}

void ChatLayer::changeChannel(ChatType type, bool enableSend) {
    using chatlayer_detail::Detach;
    // The channel indexes the hero's channels and the tag table.
    if (!chatlayer_detail::ValidChannel(type)) return;
    // The popup hangs on one of the lines, so it leaves before they are replaced.
    Detach(namePopup);

    // Set before updateContentShow, which reads it to pick the chat and its colours.
    channel = type;
    CTextField* field = inputField();
    // An unsent draft is dropped with the switch and does not carry over to another channel.
    if (field) field->setString("");
    cocos2d::CCMenuItem* send =
        dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(this, kSendTag));
    if (send) send->setEnabled(enableSend);

    updateContentShow();

    // The private and system channels hide the field and the send button, whatever enableSend
    // says.
    const bool canWrite = type == ChatType_World || type == ChatType_Guild;
    if (field) field->setVisible(canWrite);
    if (send) send->setVisible(canWrite);
    if (cocos2d::CCNode* hint = NodeUtil::getDeepChildByTag(this, kPrivateHintTag))
        hint->setVisible(type == ChatType_Private);
    if (recordButton) {
        const stl::shared_ptr<QMHeroUnit> hero = sharedAppDelegate()->getLeadHero();
        // In the guild channel the record button also needs an actual guild; in the world channel
        // it shows without one, and in the other two it stays hidden.
        const bool inGuild = hero && hero->guildSubject && hero->guildSubject->HasGuild();
        recordButton->setVisible(type == ChatType_World || (type == ChatType_Guild && inGuild));
    }
}

// Draws the current channel from scratch out of the hero's stored messages. Everything that
// describes the old lines is emptied before any check, so without a hero or a chat the list is
// left empty and not stale.
void ChatLayer::updateContentShow() {
    if (!list) return;
    chatlayer_detail::Detach(namePopup);
    list->clear();
    voiceControls.clear();
    messageLines.clear();

    stl::shared_ptr<QMHeroUnit> hero = chatlayer_detail::LeadHero();
    if (!hero || !chatlayer_detail::ValidChannel(channel)) return;
    stl::shared_ptr<QMBaseChat> chat = hero->chats[channel];
    if (!chat) return;
    for (const QMBaseChat::PrivateMsgUnit& message : chat->GetMessages()) {
        const kdx_singlebyte::XString name = message.self ? hero->get_ShowName() : message.name;
        // A message that is not the player's own and has no name comes from the system.
        const bool system = !message.self && message.name.IsEmpty();
        // Passed as not new, so addMsg skips its layout step. All pages are then placed once after
        // the loop, and the list ends up at the newest line.
        addMsg(message.text, name, false, system, message.voice, message.voiceId, message.voiceLength,
               message.vipLevel);
    }
    list->placePages(true, true, -1);
}

kdx_singlebyte::XString ChatLayer::ComposeLine(ChatType type, const char* tag, unsigned int spaces,
                                               unsigned char vip, bool own,
                                               const kdx_singlebyte::XString& text) {
    // System messages pass through bare, with neither tag nor badge room.
    if (type != ChatType_World && type != ChatType_Private && type != ChatType_Guild) return text;
    kdx_singlebyte::XString line(tag ? tag : "");
    // A VIP level of 0 needs no room, and the player's own private lines carry no badge. addMsg
    // follows the same rule when it passes a level of 0 for them; the two must agree or the badge
    // would cover text.
    const bool room = vip > 0 && !(type == ChatType_Private && own);
    if (room) {
        // A space is never narrower than one point, so the room never needs more.
        const unsigned int count = (spaces > static_cast<unsigned int>(ChatLines::kBadgeRoom)
                                        ? static_cast<unsigned int>(ChatLines::kBadgeRoom)
                                        : spaces) +
                                   1;
        // With a spaces value of 4 and some VIP level, five spaces stand between tag and text. A
        // value above kBadgeRoom is cut to that limit before the one is added.
        for (unsigned int i = 0; i < count; ++i) line += " ";
    }
    line += text;
    return line;
}

// The three overloads differ by argument count: four for plain system and voice lines, seven for
// private ones with the own flag, six for world and guild.
MsgUnitCtl* ChatLayer::createMsgLabel(const char* line, const char* fontName, float fontSize,
                                      const cocos2d::CCSize& dimensions) {
    return MsgUnitCtl::create(line, fontName, fontSize, dimensions);
}

MsgUnitCtl* ChatLayer::createMsgLabel(const char* tag, const char* line, const char* fontName, float fontSize,
                                      const cocos2d::CCSize& dimensions, bool own, unsigned char vip) {
    return MsgUnitCtl::createTagged(tag, line, fontName, fontSize, dimensions, own, vip);
}

MsgUnitCtl* ChatLayer::createMsgLabel(const char* ignored, const char* line, const char* fontName,
                                      float fontSize, const cocos2d::CCSize& dimensions, unsigned char vip) {
    return MsgUnitCtl::createVip(ignored, line, fontName, fontSize, dimensions, vip);
}

// Composes the message, cuts it to the list's width and adds one unit per piece. The number of
// pieces goes into messageLines, so that the message can later be removed as a whole.
void ChatLayer::addMsg(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& name, bool isNew,
                       bool isSystem, bool isVoice, unsigned int voiceId, unsigned int recordTime,
                       unsigned char vip) {
    if (!list || !chatlayer_detail::ValidChannel(channel)) return;
    stl::shared_ptr<QMHeroUnit> hero = chatlayer_detail::LeadHero();
    // For a player called Ann, an empty name and "ANN" both count as own, and "Bob" does not. A
    // system message is never own, although its name is empty too.
    const bool own =
        !isSystem && hero && (name.IsEmpty() || chatlayer_detail::SameName(name, hero->get_ShowName()));
    const char* tag = __language_translate_utf8(c_vMsgNames[channel]);

    kdx_singlebyte::XString fontName;
    float fontSize = 0.0f;
    if (!lineFont(fontName, fontSize)) return;
    const int size = static_cast<int>(fontSize);
    const unsigned int spaces = ChatLines::BadgeSpaces(fontName.c_str(), size);
    const kdx_singlebyte::XString composed = ComposeLine(channel, tag, spaces, vip, own, text);

    const float width = listWidth();
    // Cut after composing, so the tag and the badge's spaces use up room on the first line like
    // any other text.
    const std::vector<ChatLines::Line> cut =
        ChatLines::Cut(composed.c_str(), fontName.c_str(), size, static_cast<long>(width));
    unsigned int added = 0;
    for (size_t i = 0; i < cut.size(); ++i) {
        const ChatLines::Line& piece = cut[i];
        const bool first = i == 0 || isSystem;
        const float height = static_cast<float>(piece.height) + kLinePad;
        // With a list 300 wide and pieces of 290 and 120, the first line is 300 wide and the
        // second 120 plus the pad. System lines all take the full width.
        const cocos2d::CCSize dimensions(first ? width : static_cast<float>(piece.width) + kLinePad, height);
        // The badge belongs to the message, shown once.
        const unsigned char lineVip = i == 0 ? vip : 0;
        MsgUnitCtl* line = nullptr;
        if (channel == ChatType_Private) {
            line = createMsgLabel(tag, piece.text.c_str(), fontName.c_str(), fontSize, dimensions, own,
                                  own ? static_cast<unsigned char>(0) : lineVip);
        } else if (channel == ChatType_System) {
            line = createMsgLabel(piece.text.c_str(), fontName.c_str(), fontSize, dimensions);
        } else {
            line = createMsgLabel(tag, piece.text.c_str(), fontName.c_str(), fontSize, dimensions, lineVip);
        }
        if (!line) break;
        // Only the first line of a message carries the name and opens the popup; a continuation
        // line does not react.
        if (i == 0 && !isSystem && !name.IsEmpty()) {
            line->setName(name);
            line->setClickTarget(this, callfuncN_selector(ChatLayer::onMsgUnitClicked));
        }
        line->setColor(own ? chatlayer_detail::kOwnColour : c_vMsgColors[channel]);
        if (isVoice) addVoiceControl(line, voiceId, recordTime);
        // Added at the end and not yet placed. If the list refuses a line, the rest of the message
        // is left out and the count keeps to what was really added.
        if (!list->addUnit(line, list->getUnitCounts(), false, false)) break;
        ++added;
    }
    // onChatChanged adds these numbers up to find where a message begins, so each must equal the
    // units the list holds for it.
    messageLines.push_back(added);

    if (isNew) {
        // A player reading older lines is not pulled to the newest one.
        const bool atEnd = list->getContentOffset().y == 0.0f;
        // An offset of 0 means that the reader is at the newest line: -1 then keeps the list at
        // the end, 0 leaves it where it is.
        list->placePages(true, true, atEnd ? -1 : 0);
    }
}

// Puts a voice control behind the text of a line. It is called before the line joins the list, and
// the line owns the control from then on.
void ChatLayer::addVoiceControl(MsgUnitCtl* line, unsigned int voiceId, unsigned int recordTime) {
    VoiceChatInfoCtl* control =
        UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<VoiceChatInfoCtl>(kVoiceTemplate, nullptr);
    // Without the template the line stays as plain text, with nothing to play.
    if (!control) return;
    kdx_singlebyte::XString fontName;
    float fontSize = 0.0f;
    const char* text = line->getString();
    long width = 0;
    if (lineFont(fontName, fontSize))
        width = ChatLines::TextWidth(text ? text : "", fontName.c_str(), static_cast<int>(fontSize));
    const float lineHeight = line->getContentSize().height;
    const float controlHeight = control->getContentSize().height;
    control->setAnchorPoint(cocos2d::CCPoint(0.0f, 0.0f));
    control->setPosition(
        cocos2d::CCPoint(static_cast<float>(width) + kLinePad, (lineHeight - controlHeight) / 2));
    // rebuildVoiceControls finds the control again by this tag.
    line->addChild(control, 0, kVoiceControlTag);
    control->clickEvent +=
        KDX::Delegate<void(unsigned int, unsigned int)>(this, &ChatLayer::OnVoiceChatCtrlClicked);
    control->voiceId = voiceId;
    control->setVoiceChatTime(recordTime);
    control->updateState(0);
    // The first control of an id is kept. Another with the same id can still be tapped, but
    // StartPlayVoice does not change its state.
    if (voiceControls.find(voiceId) == voiceControls.end()) {
        VoiceChatControlInfo info;
        info.control = control;
        voiceControls[voiceId] = info;
    }
}

// A voice message takes one line, cut to what fits, with the plain label in every channel. It gets
// no name, so it opens no popup, and unlike addMsg it always moves the list to the end.
void ChatLayer::addVoiceChatMsg(unsigned int voiceId, const kdx_singlebyte::XString&,
                                const kdx_singlebyte::XString& text, unsigned int recordTime) {
    if (!list) return;
    kdx_singlebyte::XString fontName;
    float fontSize = 0.0f;
    if (!lineFont(fontName, fontSize)) return;
    const int size = static_cast<int>(fontSize);
    const float width = listWidth();
    const kdx_singlebyte::XString first =
        ChatLines::FirstLine(text.c_str(), fontName.c_str(), size, static_cast<long>(width));
    const cocos2d::CCSize dimensions(
        width, static_cast<float>(ChatLines::LineHeight(fontName.c_str(), size)) + kLinePad);
    unsigned int added = 0;
    if (MsgUnitCtl* line = createMsgLabel(first.c_str(), fontName.c_str(), fontSize, dimensions)) {
        addVoiceControl(line, voiceId, recordTime);
        // A refused line leaves the count at 0, so messageLines does not claim a unit that is not
        // there.
        if (list->addUnit(line, list->getUnitCounts(), false, false)) added = 1;
    }
    messageLines.push_back(added);
    list->placePages(true, true, -1);
}

void ChatLayer::removeLines(unsigned int index, unsigned int count) {
    if (!list) return;
    for (unsigned int k = 0; k < count; ++k) {
        // The index stays the same on purpose, since the later units move up after each removal.
        // From index 4 with a count of 3, the former units 4, 5 and 6 go.
        cocos2d::CCNode* line = list->getUnit(index);
        if (!line) break;
        // Takes the popup off a line that is about to go, so it is not left hanging on a removed
        // node.
        if (namePopup && namePopup->getParent() == line) chatlayer_detail::Detach(namePopup);
        if (!list->removeUnit(index)) break;
    }
}

// Entries may point at controls whose lines have just been removed. Reading the map anew from the
// list drops them and lets another line with the same id take over.
void ChatLayer::rebuildVoiceControls() {
    voiceControls.clear();
    if (!list) return;
    const unsigned int count = list->getUnitCounts();
    for (unsigned int i = 0; i < count; ++i) {
        cocos2d::CCNode* line = list->getUnit(i);
        VoiceChatInfoCtl* control =
            line ? dynamic_cast<VoiceChatInfoCtl*>(line->getChildByTag(kVoiceControlTag)) : nullptr;
        if (!control || voiceControls.find(control->voiceId) != voiceControls.end()) continue;
        VoiceChatControlInfo info;
        info.control = control;
        voiceControls[control->voiceId] = info;
    }
}

void ChatLayer::onChatChanged(ChatEvent event, ChatType type, int index, const kdx_singlebyte::XString& text,
                              const kdx_singlebyte::XString& sender, const kdx_singlebyte::XString& target,
                              bool voice, unsigned int voiceId, unsigned int recordTime, unsigned char vip) {
    // Events of other channels need no work here: updateContentShow reads their messages from the
    // chat once that channel is opened.
    if (type != channel || !list) return;
    if (event == ChatEvent_Added) {
        if (voice) {
            addVoiceChatMsg(voiceId, kdx_singlebyte::XString(), text, recordTime);
        } else {
            // Sender and target must both be empty for a system message; an empty sender alone is
            // taken by addMsg as the player's own.
            addMsg(text, sender, true, sender.IsEmpty() && target.IsEmpty(), false, voiceId, recordTime, vip);
        }
        return;
    }
    if (event != ChatEvent_Dropped || index < 0) return;
    // The message whose first line is unit `index` leaves with all its lines.
    unsigned int start = 0;
    // Walks the messages, adding up their line counts. With counts 2, 1, 3 and index 3, start goes
    // 0, 2, 3 and the third message leaves with units 3 to 5. Index 1 falls inside the first
    // message, start passes it, and nothing is removed.
    for (size_t m = 0; m < messageLines.size(); ++m) {
        if (start == static_cast<unsigned int>(index)) {
            const unsigned int count = messageLines[m];
            messageLines.erase(messageLines.begin() + static_cast<std::ptrdiff_t>(m));
            removeLines(start, count);
            rebuildVoiceControls();
            // Laid out before the pages are counted, since the removal can change their number.
            // The test for zero keeps the unsigned subtraction below from wrapping.
            list->placePages(true, true, 0);
            const unsigned int pages = list->getPageCount();
            if (pages > 0) list->setChoosedPageIndex(pages - 1, true, true);
            return;
        }
        start += messageLines[m];
        if (start > static_cast<unsigned int>(index)) return;
    }
}

void ChatLayer::onListPageChanged(CommonPageScroll*, int page) {
    if (page < 0) chatlayer_detail::Detach(namePopup);
}

void ChatLayer::onMsgUnitClicked(cocos2d::CCNode* node) {
    using namespace chatlayer_detail;
    MsgUnitCtl* line = dynamic_cast<MsgUnitCtl*>(node);
    if (!line) return;
    stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // A tap on a line without a name also serves to close an open popup.
    if (!hero || line->getName().IsEmpty()) {
        Detach(namePopup);
        return;
    }
    if (SameName(line->getName(), hero->get_ShowName())) {
        Toast(kSelfText);
        return;
    }
    if (!namePopup) return;
    // The parent is remembered before detaching, as it tells the two cases apart: the same line
    // closes the popup, another line moves it there.
    if (cocos2d::CCNode* parent = namePopup->getParent()) {
        Detach(namePopup);
        // A second tap on the same line closes the popup.
        if (parent == line) return;
    }
    // The popup's callbacks act on this name, so it is set before the buttons can be seen.
    namePopup->setName(line->getName());
    line->addChild(namePopup, kPopupZOrder);
    const cocos2d::CCSize lineSize = line->getContentSize();
    const cocos2d::CCSize popupSize = namePopup->getContentSize();
    // Centres the popup on the line and adds the line's own x. With x at 0, a line of 300 by 20
    // and a popup of 100 by 60, it lands at 100 and -20, standing out equally above and below.
    namePopup->setPosition(cocos2d::CCPoint(line->getPositionX() + (lineSize.width - popupSize.width) / 2,
                                            (lineSize.height - popupSize.height) / 2));
    // Comes after attaching and placing, because it also starts the buttons' effect.
    namePopup->setVisible(true);
}

// ---- sending and buttons ----

void ChatLayer::btnCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!node) return;
    // Close and send share this callback and are told apart by the sender's tag; other tags do
    // nothing.
    if (node->getTag() == kCloseTag) {
        if (AppDelegate* app = chatlayer_detail::App()) app->popTopmostUI(this, true);
        return;
    }
    if (node->getTag() != kSendTag) return;
    stl::shared_ptr<QMHeroUnit> hero = chatlayer_detail::LeadHero();
    CTextField* field = inputField();
    if (!hero || !field) return;
    const char* typed = field->getString();
    kdx_singlebyte::XString text(typed ? typed : "");
    text.TrimLeft();
    text.TrimRight();
    // Text of nothing but blanks is not sent, and the field keeps it.
    if (text.IsEmpty()) return;
    // No line is added here; the list changes through onChatChanged.
    hero->Chat_sayMsg(channel, text, kdx_singlebyte::XString());
    field->setString("");
}

void ChatLayer::worldCallback(cocos2d::CCObject*) {
    changeChannel(ChatType_World, true);
}

void ChatLayer::privateCallback(cocos2d::CCObject*) {
    changeChannel(ChatType_Private, true);
    if (CMainGameLayer* main = chatlayer_detail::MainLayer())
        main->stopChatAnimate(kdx_singlebyte::XString());
}

void ChatLayer::gangCallback(cocos2d::CCObject*) {
    changeChannel(ChatType_Guild, true);
}

void ChatLayer::systemCallback(cocos2d::CCObject*) {
    changeChannel(ChatType_System, true);
}

// ---- record button and microphone ----

void ChatLayer::btnEventRecordCallBack_TouchStart(cocos2d::CCNode*) {
    if (recordButton) recordButton->setScale(kRecordPressScale);
    // Each press starts a new count, even if an earlier short one was still running.
    recordTime = 0.0f;
    recording = true;
    StartMicAnimation();
}

void ChatLayer::btnEventRecordCallBack_TouchLeave(cocos2d::CCNode*) {
    if (recordButton) recordButton->setScale(1.0f);
    // The tick may have ended the recording at the limit before the finger leaves. The button must
    // shrink back all the same, so its scale is reset first.
    if (!recording) return;
    StopMicAnimation();
    // A short press keeps counting until the limit.
    if (recordTime >= kRecordMinimum) recording = false;
}

void ChatLayer::StartMicAnimation() {
    using cocos2d::CCDelayTime;
    using cocos2d::CCRepeatForever;
    using cocos2d::CCSequence;
    // A second press restarts the waves rather than stacking them.
    StopMicAnimation();
    micShown = true;
    UpdateMicNodeVisible();
    // Nodes 13804 and 13806 pulse together, 13807 and 13805 a beat later.
    cocos2d::CCNode* waves[4] = {micNodes[0], micNodes[1], micNodes[3], micNodes[2]};
    for (int i = 0; i < 4; ++i) {
        if (!waves[i]) continue;
        // Both sequences last 1.2 seconds, so they stay in step when repeated. The first pair
        // fades in until 0.3 and holds; the second waits, fades in from 0.3 to 0.6 and holds. Both
        // fade out from 0.9 on. A change to one timing has to keep the totals equal.
        CCSequence* pulse =
            i < 2 ? CCSequence::create(CCColorAlphaAction::create(0.3f, 0, kMicOpacity),
                                       CCDelayTime::create(0.6f),
                                       CCColorAlphaAction::create(0.3f, kMicOpacity, 0), nullptr)
                  : CCSequence::create(
                        CCDelayTime::create(0.3f), CCColorAlphaAction::create(0.3f, 0, kMicOpacity),
                        CCDelayTime::create(0.3f), CCColorAlphaAction::create(0.3f, kMicOpacity, 0), nullptr);
        cocos2d::CCAction* action = CCRepeatForever::create(pulse);
        if (!action) continue;
        // Kept by a reference of its own, so StopMicAnimation can still use the action if its node
        // has let go of it.
        action->retain();
        micActions.push_back(action);
        waves[i]->runAction(action);
    }
}

// Can be called when nothing runs: it then just hides the pictures. Each action is stopped on its
// node first and released after, and the list is emptied so that no reference is given back twice.
void ChatLayer::StopMicAnimation() {
    micShown = false;
    UpdateMicNodeVisible();
    for (cocos2d::CCAction* action : micActions) {
        if (cocos2d::CCNode* target = action->getOriginalTarget()) target->stopAction(action);
        action->release();
    }
    micActions.clear();
}

void ChatLayer::UpdateMicNodeVisible() {
    for (cocos2d::CCNode* node : micNodes)
        if (node) node->setVisible(micShown);
}

// ---- voice playback ----

void ChatLayer::UpdatePerSecond(float dt) {
    if (playTimerRunning) {
        playTime += dt;
        // Playback ends on the first tick clearly past the length. For a length of 3 and ticks a
        // second apart, the one at 3 gives a difference of 0 and goes on; the one at 4 ends it.
        if (playTime - playLength > kTimeEpsilon) {
            playTimerRunning = false;
            TimerDone();
        }
    }
    if (recording) {
        recordTime += dt;
        cocos2d::CCLog(kRecordTimeLog, static_cast<double>(recordTime));
        // Also ends a short press, which btnEventRecordCallBack_TouchLeave leaves counting: by now
        // recordTime has passed the limit.
        if (recordTime - kRecordLimit > kTimeEpsilon) {
            StopMicAnimation();
            if (recordTime >= kRecordMinimum) recording = false;
        }
    }
}

void ChatLayer::OnVoiceChatCtrlClicked(unsigned int voiceId, unsigned int) {
    // While a message plays, taps on any voice control are ignored until TimerDone.
    if (!playingEnabled) return;
    AppDelegate* app = chatlayer_detail::App();
    if (!app) return;
    QMVoiceChatCache* cache = app->getVoiceChatCache().get();
    if (cache && cache->IsHasChatData(voiceId)) {
        const float length = static_cast<float>(cache->GetRecordTime(voiceId));
        // Too short to be worth playing; the tap has no effect and nothing is locked.
        if (length <= kShortestVoice) return;
        // The kept chat window plays; this one stands in while none is kept.
        CMainGameLayer* main = app->getMainGameLayer();
        ChatLayer* screen = main ? main->getChatLayer() : nullptr;
        (screen ? screen : this)->StartPlayVoice(voiceId, length);
        return;
    }
    // The sound is not in the cache, so it is requested and this tap ends there without starting
    // playback. The two zeros say that the packet itself carries no sound.
    NetPacket_VoiceChat_RequestData packet(kVoiceRequestPacket);
    packet.voiceId = voiceId;
    packet.channel = static_cast<unsigned int>(channel);
    packet.dataLength = 0;
    packet.recordTime = 0;
    app->netSend(packet);
}

// Shows the chosen control as playing and resets all others in the map, so at most one looks
// active. The clock starts from zero, and further taps stay locked until the tick calls TimerDone.
void ChatLayer::StartPlayVoice(unsigned int voiceId, float length) {
    for (auto& entry : voiceControls)
        if (entry.second.control) entry.second.control->updateState(entry.first == voiceId ? 1u : 0u);
    playingVoiceId = voiceId;
    playTime = 0.0f;
    playLength = length;
    playTimerRunning = true;
    playingEnabled = false;
}

void ChatLayer::TimerDone() {
    // The line may have gone while it played, through a channel switch or a dropped message. The
    // lock is lifted in any case, or no voice could be played again.
    auto found = voiceControls.find(playingVoiceId);
    if (found != voiceControls.end() && found->second.control) found->second.control->updateState(0);
    playingEnabled = true;
}

}  // namespace Tessarine
