/*
 * Runs a private conversation window: it picks a partner, draws the stored messages and sends new
 * ones. Name buttons and list cells both lead to setTargetName, which reorders the remembered
 * names and then redraws the title, the messages and the partner list. updateContent reads the
 * messages from the profile history and addMsg cuts them into labels. Sending goes through the
 * hero, and the list is redrawn when the private channel reports an added message to
 * onChatChanged. initAfterCreate has to find the controls and join the channel first; the
 * destructor leaves it.
 */
#include "ui/screens/social/ChatPrivateLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCLabelTTF.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/PlayerNameRequests.h"
#include "ui/screens/social/ChatLayer.h"
#include "ui/screens/social/ChatLines.h"
#include "ui/screens/social/MsgUnitCtl.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace chatprivate_detail {

typedef kdx_singlebyte::XString XString;

// Names in the stored history: an entry element d holds the message in m and a sender mark in s. A
// mark of i means the hero wrote it; any other value is drawn as the partner's.
const char* const kEntryName = "d";
const char* const kTextAttrib = "m";
const char* const kSenderAttrib = "s";
const char* const kSentByMe = "i";

// Ignores letter case, so names that differ only in case count as one partner in the remembered
// list and in chat events. btnSentCallback compares exactly instead.
bool SameName(const XString& a, const XString& b) {
    return KDX::strcasecmp(a.c_str(), b.c_str()) == 0;
}

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

stl::shared_ptr<QMBaseChat> PrivateChannel(const stl::shared_ptr<QMHeroUnit>& hero) {
    return hero ? hero->chats[ChatType_Private] : stl::shared_ptr<QMBaseChat>();
}

// The text a label of a name button shows.
XString ButtonText(CMenuTTFLabel* button) {
    cocos2d::CCLabelTTF* label = button ? dynamic_cast<cocos2d::CCLabelTTF*>(button->getLabel()) : nullptr;
    return XString(label && label->getString() ? label->getString() : "");
}

}  // namespace chatprivate_detail

// ---- ChatPrivateListUnit ----

ChatPrivateListUnit::ChatPrivateListUnit() : target(nullptr), handler(nullptr) {}

ChatPrivateListUnit::~ChatPrivateListUnit() {}

void ChatPrivateListUnit::setClickTarget(cocos2d::CCObject* object, cocos2d::SEL_CallFuncN function) {
    target = object;
    handler = function;
}

unsigned int ChatPrivateListUnit::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                       cocos2d::CCTouch*) {
    // Worked out before the handler runs, because the layer's handler can clear the grid this cell
    // sits in. After the call only this local value is used.
    const unsigned int taken = event & getTouchFlags();
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && target && handler) (target->*handler)(this);
    return taken;
}

// ---- ChatPrivateLayer ----

const char* const ChatPrivateLayer::kLayoutPath = "ui/config/ui_config_chat_private.xml";
const char* const ChatPrivateLayer::kCellTemplate = "chat_list_unit";
const char* const ChatPrivateLayer::kSelfChatText = "不能与自己私聊";
const char* const ChatPrivateLayer::kMeText = "我";
const cocos2d::ccColor3B ChatPrivateLayer::kOwnColor = {20, 255, 20};

ChatPrivateLayer::ChatPrivateLayer() : messageList(nullptr), partnerGrid(nullptr) {
    for (CMenuTTFLabel*& button : nameButtons) button = nullptr;
}

ChatPrivateLayer::~ChatPrivateLayer() {
    // The channel listened to, even when the lead hero changed since.
    if (subscribedChat)
        subscribedChat->chatEvent -=
            QMBaseChat::ChatEventDelegate::DelegateType(this, &ChatPrivateLayer::onChatChanged);
}

// Finds the controls by tag once and keeps the pointers. A missing message list is logged but does
// not fail the creation, so the other methods test these pointers before using them.
bool ChatPrivateLayer::initAfterCreate() {
    using namespace chatprivate_detail;
    messageList = dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kListTag));
    if (!messageList)
        cocos2d::CCLog("ChatPrivateLayer::initAfterCreate faild : cannot find node by tag[%d]", kListTag);
    partnerGrid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kGridTag));
    for (int i = 0; i < kNameButtonCount; ++i)
        nameButtons[i] = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(this, kFirstNameButtonTag + i));
    updateTalkedNames();
    if (stl::shared_ptr<QMBaseChat> chat = PrivateChannel(LeadHero())) {
        // The delegate is bound to this layer, so it must be removed before the layer goes;
        // subscribedChat keeps the channel for that.
        chat->chatEvent += QMBaseChat::ChatEventDelegate::DelegateType(this, &ChatPrivateLayer::onChatChanged);
        subscribedChat = chat;
    }
    return true;
}

// Maps the button names of the layout to methods. Names not in the table go to the base class.
cocos2d::SEL_MenuHandler ChatPrivateLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    struct Entry {
        const char* name;
        cocos2d::SEL_MenuHandler handler;
    };
    static const Entry entries[] = {
        {"btnFriend", menu_selector(ChatPrivateLayer::btnFriendCallback)},
        {"btnDetail", menu_selector(ChatPrivateLayer::btnDetailCallback)},
        {"btnBlackList", menu_selector(ChatPrivateLayer::btnBlackListCallback)},
        {"btnSent", menu_selector(ChatPrivateLayer::btnSentCallback)},
        {"btnClose", menu_selector(ChatPrivateLayer::btnCloseCallback)},
        {"btnTalkedName", menu_selector(ChatPrivateLayer::btnTalkedNameCallback)},
    };
    for (const Entry& entry : entries)
        if (std::strcmp(name, entry.name) == 0) return entry.handler;
    return CommonLayer::getMenuSelectorFunc(name);
}

CMenuTTFLabel* ChatPrivateLayer::getNameButton(int index) const {
    return index >= 0 && index < kNameButtonCount ? nameButtons[index] : nullptr;
}

void ChatPrivateLayer::setTargetName(const kdx_singlebyte::XString& name) {
    using namespace chatprivate_detail;
    // An empty name would become an empty partner button.
    if (name.IsEmpty() || SameName(name, targetName)) return;
    // Set before the redraws below, since updateContent reads targetName.
    targetName = name;
    // Removing the old entry first lets a remembered partner move to the end without pushing
    // another out. From A B C D E F, choosing C gives A B D E F C, while a new G drops A.
    for (size_t i = 0; i < talkedNames.size(); ++i) {
        if (SameName(talkedNames[i], name)) {
            talkedNames.erase(talkedNames.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (talkedNames.size() >= kMaxTalkedNames) talkedNames.erase(talkedNames.begin());
    talkedNames.push_back(name);

    updateTalkedNames();
    if (CTTFLabel* title = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTitleTag)))
        title->setString(name.c_str());
    updateContent(0);
    updateTalkedNameList();
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr) main->stopChatAnimate(name);
}

// The list is stored oldest first but shown newest first. With three names, button 0 shows index
// 2, button 2 shows index 0, and buttons 3 to 5 are hidden.
void ChatPrivateLayer::updateTalkedNames() {
    const size_t count = talkedNames.size();
    for (int i = 0; i < kNameButtonCount; ++i) {
        CMenuTTFLabel* button = nameButtons[i];
        if (!button) continue;
        const size_t at = static_cast<size_t>(i);
        if (count > at) {
            button->setString(talkedNames[count - 1 - at].c_str());
            button->setVisible(true);
        } else {
            button->setVisible(false);
        }
    }
}

void ChatPrivateLayer::TalkedNameBtnCallback(cocos2d::CCObject* sender) {
    CMenuTTFLabel* button = dynamic_cast<CMenuTTFLabel*>(sender);
    // A button hidden by updateTalkedNames keeps its former text, so visibility is tested before
    // the name is read.
    if (!button || !button->isVisible()) return;
    const kdx_singlebyte::XString name = chatprivate_detail::ButtonText(button);
    if (!name.IsEmpty()) setTargetName(name);
}

// Rebuilds the grid from nothing, newest partner first like the buttons. The cells are placed
// once, after the last one is added.
void ChatPrivateLayer::updateTalkedNameList() {
    if (!partnerGrid) return;
    partnerGrid->clear();
    const size_t count = talkedNames.size();
    for (size_t k = 0; k < count; ++k) {
        ChatPrivateListUnit* cell =
            UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<ChatPrivateListUnit>(kCellTemplate, nullptr);
        if (!cell) continue;
        cell->setString(talkedNames[count - 1 - k].c_str());
        cell->setClickTarget(this, callfuncN_selector(ChatPrivateLayer::onListNameClicked));
        partnerGrid->addUnit(cell, partnerGrid->getUnitCount(), static_cast<unsigned int>(k), false);
    }
    partnerGrid->placeUnits(false);
}

// The name goes into a string of its own first, because setTargetName rebuilds the grid that holds
// this cell.
void ChatPrivateLayer::onListNameClicked(cocos2d::CCNode* cell) {
    cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(cell);
    if (label && label->getString()) setTargetName(kdx_singlebyte::XString(label->getString()));
}

kdx_singlebyte::XmlNode* ChatPrivateLayer::FindHistory(const kdx_singlebyte::XString& heroName,
                                                       const kdx_singlebyte::XString& partner) {
    AppDelegate* app = sharedAppDelegate();
    // The channel that writes the history finds it the same way.
    return app ? QMPrivateChat::FindHistory(app->getProfile(), heroName, partner) : nullptr;
}

// Clears the list before any early return, so having no partner, hero, channel or history leaves
// it empty instead of showing the previous conversation. Otherwise each stored entry is drawn
// again in its stored order; nothing is added to what was shown before.
void ChatPrivateLayer::updateContent(unsigned char vip) {
    using namespace chatprivate_detail;
    if (messageList) messageList->clear();
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const stl::shared_ptr<QMBaseChat> chat = PrivateChannel(hero);
    if (targetName.IsEmpty() || !hero || !chat) return;
    kdx_singlebyte::XmlNode* history = FindHistory(hero->get_ShowName(), targetName);
    if (!history) return;

    const XString me(__language_translate_utf8(kMeText));
    // Copied first: drawing must not walk a list that may change under it.
    const std::vector<REF<kdx_singlebyte::XmlNode>> entries = history->m_Nodes;
    for (const REF<kdx_singlebyte::XmlNode>& entry : entries) {
        if (!entry || entry->m_NameText.name != kEntryName) continue;
        const XString message = entry->FindAttribValue(kTextAttrib);
        // The first two names swap with the direction: me to partner for the hero's own message,
        // partner to me otherwise. The empty name makes addMsg use the own colour.
        if (entry->FindAttribValue(kSenderAttrib) == kSentByMe)
            addMsg(chat->getOriginalMsg(me, targetName, message), XString(), false, true, vip);
        else
            addMsg(chat->getOriginalMsg(targetName, me, message), targetName, false, false, vip);
    }
    // addMsg is called with isNew false above, so the pages are placed once here and not after
    // every message.
    if (messageList && messageList->getPageCount() > 0) messageList->placePages(true, true, -1);
}

MsgUnitCtl* ChatPrivateLayer::createMsgLabel(const char* line, const char* fontName, float fontSize,
                                             const cocos2d::CCSize& dimensions) {
    return MsgUnitCtl::create(line, fontName, fontSize, dimensions);
}

MsgUnitCtl* ChatPrivateLayer::createMsgLabel(const char* tag, const char* line, const char* fontName,
                                             float fontSize, const cocos2d::CCSize& dimensions, bool own,
                                             unsigned char vip) {
    return MsgUnitCtl::createTagged(tag, line, fontName, fontSize, dimensions, own, vip);
}

void ChatPrivateLayer::addMsg(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& name, bool isNew,
                              bool own, unsigned char vip) {
    using namespace chatprivate_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const bool green = name.IsEmpty() || (hero && SameName(name, hero->get_ShowName()));
    const XString tag(__language_translate_utf8(c_vMsgNames[ChatType_Private]));
    CTextField* input = dynamic_cast<CTextField*>(NodeUtil::getDeepChildByTag(this, kInputTag));
    // The messages are measured and drawn in the input field's font, so without that field nothing
    // can be added.
    if (!input || !input->getTextField() || !messageList) return;
    const char* font = input->getTextField()->getFontName();
    const float fontSize = input->getTextField()->getFontSize();
    const int size = static_cast<int>(fontSize);
    const unsigned int spaces = ChatLines::BadgeSpaces(font, size);

    XString shown = text;
    if (!tag.IsEmpty() && text.Find(tag.c_str()) >= 0) {
        // Room for the badge between the tag and the words.
        shown = tag;
        // The loop adds one space more than BadgeSpaces returns, which makes up for its rounding
        // down. With a space 7 wide, 5 becomes 6 spaces, or 42 points, enough for the 40 of the
        // badge.
        if (vip > 0 && !own)
            for (unsigned int i = 0; i <= spaces; ++i) shown += ' ';
        shown += text.Right(text.GetLength() - tag.GetLength());
    }
    // From here on vip alone decides the badge, so the hero's own message takes the untagged
    // label.
    if (own) vip = 0;

    const float width = messageList->getViewSize().width;
    const std::vector<ChatLines::Line> lines = ChatLines::Cut(shown.c_str(), font, size, static_cast<long>(width));
    for (size_t i = 0; i < lines.size(); ++i) {
        const ChatLines::Line& line = lines[i];
        const float height = static_cast<float>(line.height + 4);
        // The first label spans the full list width. A later one takes its measured size plus 4
        // each way: a line of 90 by 20 gets a label of 94 by 24.
        const cocos2d::CCSize dimensions(i == 0 ? width : static_cast<float>(line.width + 4), height);
        const unsigned char lineVip = i == 0 ? vip : 0;
        MsgUnitCtl* unit = lineVip > 0
                               ? createMsgLabel(tag.c_str(), line.text.c_str(), font, fontSize, dimensions, own, lineVip)
                               : createMsgLabel(line.text.c_str(), font, fontSize, dimensions);
        // A label that cannot be created ends this message; lines already added stay.
        if (!unit) break;
        if (green) unit->setColor(kOwnColor);
        messageList->addUnit(unit, CommonPageScroll::kAppendIndex, false, false);
    }
    if (isNew && messageList->getPageCount() > 0) messageList->placePages(true, true, -1);
}

// Reacts only to messages added to the private channel in which the current partner is sender or
// receiver. The text of the event is not used: updateContent reads the history again, so the
// message must already be stored there when the event fires.
void ChatPrivateLayer::onChatChanged(ChatEvent event, ChatType type, int, const kdx_singlebyte::XString&,
                                     const kdx_singlebyte::XString& sender, const kdx_singlebyte::XString& target,
                                     bool, unsigned int, unsigned int, unsigned char vip) {
    using namespace chatprivate_detail;
    if (event != ChatEvent_Added || type != ChatType_Private) return;
    if (targetName.IsEmpty() || !LeadHero()) return;
    if (SameName(targetName, sender) || SameName(targetName, target)) updateContent(vip);
}

void ChatPrivateLayer::btnFriendCallback(cocos2d::CCObject*) {
    if (targetName.IsEmpty()) return;
    ChatBtnsLayer::AddFriend(targetName);
}

void ChatPrivateLayer::btnDetailCallback(cocos2d::CCObject*) {
    if (!targetName.IsEmpty()) SendName(kLookPacketId, targetName);
}

void ChatPrivateLayer::btnBlackListCallback(cocos2d::CCObject*) {
    // Nobody to black-list before a partner is chosen.
    if (!targetName.IsEmpty()) SendName(kBlackListPacketId, targetName);
}

// Sends the trimmed input to the partner. The field is cleared only after the message is handed to
// the hero; a refused self chat leaves the typed text in place. Nothing is drawn here, as that is
// left to onChatChanged.
void ChatPrivateLayer::btnSentCallback(cocos2d::CCObject*) {
    const stl::shared_ptr<QMHeroUnit> hero = chatprivate_detail::LeadHero();
    if (targetName.IsEmpty() || !hero) return;
    // Exact: the same name in another letter case is another player.
    if (targetName == hero->get_ShowName()) {
        TipInfoLayer::create(__language_translate_utf8(kSelfChatText), kToastSeconds, false);
        return;
    }
    CTextField* input = dynamic_cast<CTextField*>(NodeUtil::getDeepChildByTag(this, kInputTag));
    if (!input || !input->getString()) return;
    kdx_singlebyte::XString text(input->getString());
    text.TrimLeft();
    text.TrimRight();
    if (text.IsEmpty()) return;
    hero->Chat_sayMsg(ChatType_Private, text, targetName);
    input->setString("");
}

void ChatPrivateLayer::btnCloseCallback(cocos2d::CCObject*) {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

void ChatPrivateLayer::btnTalkedNameCallback(cocos2d::CCObject* sender) {
    TalkedNameBtnCallback(sender);
}

}  // namespace Tessarine
