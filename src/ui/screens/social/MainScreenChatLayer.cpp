/*
 * Feeds chat messages into a fixed set of label rows and lets them drain away on a timer. Creation
 * fills the grid with hidden rows and subscribes to the lead hero's channels; an added message
 * then travels from onChatChanged through addMsg, which picks a row, to writeRow, which sets
 * colour, badge and text. The timer takes the same path: onMsgDisappeared calls addMsg with
 * kDropOldest. No separate list of messages exists, so the rows themselves are the state:
 * visibility tells which are in use, and scrolling copies content from row to row.
 */
#include "ui/screens/social/MainScreenChatLayer.h"

#include "app/AppDelegate.h"
#include "app/CommonHeader.h"
#include "app/Language.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCSprite.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/social/ChatLines.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace mainscreenchat_detail {

typedef kdx_singlebyte::XString XString;

bool SameName(const XString& a, const XString& b) {
    return KDX::strcasecmp(a.c_str(), b.c_str()) == 0;
}

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Ignores case when comparing with the lead hero's shown name. An empty name or a missing hero
// counts as not own, which is also what the timer's empty message relies on.
bool IsOwn(const XString& name) {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return !name.IsEmpty() && hero && SameName(name, hero->get_ShowName());
}

// Null when the unit at that index is no label; addMsg uses this to find where the usable rows
// end.
CTTFLabel* RowAt(CommonGrid* grid, unsigned int index) {
    return dynamic_cast<CTTFLabel*>(grid->getUnit(index));
}

}  // namespace mainscreenchat_detail

const char* const MainScreenChatLayer::kLayoutPath = "ui/config/ui_config_chat_mainscreen.xml";
const char* const MainScreenChatLayer::kRowTemplate = "chat_label";
const char* const MainScreenChatLayer::kBadgePicture = "icon/vip/v1.png";
const char* const MainScreenChatLayer::kBadgeFormat = "icon/vip/v%u.png";
const char* const MainScreenChatLayer::kVoiceFormat = "%s [语音]";
const char* const MainScreenChatLayer::kOwnPrivateInfix = "我对";
const cocos2d::ccColor3B MainScreenChatLayer::kOwnColor = {20, 255, 20};

MainScreenChatLayer::MainScreenChatLayer() : rowGrid(nullptr) {}

MainScreenChatLayer::~MainScreenChatLayer() {
    // The channels listened to, even when the lead hero changed since.
    for (stl::shared_ptr<QMBaseChat>& chat : subscribedChats) {
        if (chat)
            chat->chatEvent -=
                QMBaseChat::ChatEventDelegate::DelegateType(this, &MainScreenChatLayer::onChatChanged);
        chat = stl::shared_ptr<QMBaseChat>();
    }
}

// A missing grid is only logged: the layer still subscribes and reports success, and addMsg then
// returns early because rowGrid is null. A row whose template cannot be created is skipped, which
// leaves fewer rows than the grid has room for.
bool MainScreenChatLayer::initAfterCreate() {
    using namespace mainscreenchat_detail;
    rowGrid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kGridTag));
    if (rowGrid) {
        for (unsigned int i = 0; i < rowGrid->getRows(); ++i) {
            CTTFLabel* row = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CTTFLabel>(kRowTemplate, nullptr);
            if (!row) continue;
            // A hidden row is a free row.
            row->setVisible(false);
            // Each row gets its badge child once, up front. Later messages only swap its picture,
            // position and visibility, found again through kBadgeTag.
            if (cocos2d::CCSprite* badge = cocos2d::CCSprite::create(kBadgePicture)) {
                badge->setAnchorPoint(cocos2d::CCPoint(0.0f, 0.0f));
                badge->setPosition(cocos2d::CCPoint(0.0f, 0.0f));
                row->addChild(badge, kBadgeZOrder, kBadgeTag);
            }
            rowGrid->addUnit(row, rowGrid->getUnitCount(), i, false);
        }
        rowGrid->placeUnits(false);
    } else {
        cocos2d::CCLog("MainScreenChatLayer::initAfterCreate faild : cannot find node by tag[%d]", kGridTag);
    }
    if (const stl::shared_ptr<QMHeroUnit> hero = LeadHero()) {
        for (int i = 0; i < ChatType_Count; ++i) {
            const stl::shared_ptr<QMBaseChat>& chat = hero->chats[i];
            if (!chat) continue;
            chat->chatEvent += QMBaseChat::ChatEventDelegate::DelegateType(this, &MainScreenChatLayer::onChatChanged);
            // Holding the subject here lets the destructor remove the handler from the same object
            // that received it.
            subscribedChats[i] = chat;
        }
    }
    return true;
}

// Only VIP messages on the world, guild and private channels get a tag; everything else passes
// through as it came. The spaces leave a gap for the badge, which DealSetVipPic puts at the width
// of the tag. The channel test also guards the c_vMsgNames lookup, since kDropOldest arrives here
// too and must not be used as an index.
kdx_singlebyte::XString MainScreenChatLayer::ComposeText(const kdx_singlebyte::XString& text, ChatType type,
                                                         bool voice, unsigned char vip, bool own) {
    kdx_singlebyte::XString display;
    if (vip > 0 && (type == ChatType_World || type == ChatType_Guild)) {
        display = __language_translate_utf8(c_vMsgNames[type]);
        for (int i = 0; i < 3; ++i) display += __language_translate_utf8(" ");
        display += text;
    } else if (vip > 0 && type == ChatType_Private) {
        display = __language_translate_utf8(c_vMsgNames[ChatType_Private]);
        if (!own) display += "   ";
        display += text;
    } else {
        display = text;
    }
    // The mark goes behind the whole text, so a message too long for one line loses it when
    // writeRow cuts the line.
    if (voice) {
        kdx_singlebyte::XString marked;
        marked.Format(__language_translate_format_utf8(kVoiceFormat), display.c_str());
        display = marked;
    }
    return display;
}

void MainScreenChatLayer::onChatChanged(ChatEvent event, ChatType type, int, const kdx_singlebyte::XString& text,
                                        const kdx_singlebyte::XString& sender, const kdx_singlebyte::XString&,
                                        bool voice, unsigned int, unsigned int, unsigned char vip) {
    if (event == ChatEvent_Added) addMsg(text, sender, type, voice, 0, 0, vip);
}

// Handles both a new message and, with type kDropOldest, the removal of the oldest one. With three
// rows showing A, B and nothing, C lands in the third row; a following D shifts them to B, C, D; a
// drop then leaves C, D and a hidden third row.
void MainScreenChatLayer::addMsg(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& name,
                                 ChatType type, bool voice, unsigned int, unsigned int, unsigned char vip) {
    using namespace mainscreenchat_detail;
    if (!rowGrid || rowGrid->getUnitCount() == 0 || !RowAt(rowGrid, 0)) return;
    const bool own = IsOwn(name);
    const XString display = ComposeText(text, type, voice, vip, own);

    // Rows in use are always the first ones; the rows end at anything that
    // is not a row.
    unsigned int count = 0;
    while (count < rowGrid->getUnitCount() && RowAt(rowGrid, count)) ++count;
    unsigned int used = 0;
    while (used < count && RowAt(rowGrid, used)->isVisible()) ++used;

    bool changed = false;
    if (type == kDropOldest) {
        if (used > 0) {
            // Copying runs from the top down, so each row is read before it is overwritten.
            // Writing i + 1 < used instead of i < used - 1 keeps the unsigned arithmetic from
            // wrapping at zero.
            for (unsigned int i = 0; i + 1 < used; ++i) moveRow(RowAt(rowGrid, i), RowAt(rowGrid, i + 1));
            // The last used row still holds a copy of what just moved up, so hiding it both
            // removes the duplicate and frees the row.
            RowAt(rowGrid, used - 1)->setVisible(false);
            changed = true;
        }
    } else if (used < count) {
        // A free row takes the message; the rows above keep theirs.
        CTTFLabel* row = RowAt(rowGrid, used);
        writeRow(row, display, type, own, false, vip);
        row->setVisible(true);
        changed = true;
    } else {
        for (unsigned int i = 0; i + 1 < count; ++i) moveRow(RowAt(rowGrid, i), RowAt(rowGrid, i + 1));
        writeRow(RowAt(rowGrid, count - 1), display, type, own, true, vip);
        changed = true;
    }

    // The countdown restarts with every change, so a new message postpones the next removal by the
    // full kRowSeconds. Three messages with no news after them leave at 30, 60 and 90 seconds; the
    // run at 120 finds no used row, changes nothing and starts no further timer.
    rowGrid->stopAllActions();
    if (changed)
        rowGrid->runAction(cocos2d::CCSequence::create(
            cocos2d::CCDelayTime::create(kRowSeconds),
            cocos2d::CCCallFunc::create(this, callfunc_selector(MainScreenChatLayer::onMsgDisappeared)), nullptr));
}

// Copies text, colour and badge but not visibility, which addMsg decides. The text is already cut
// to one line, so it is not measured again.
void MainScreenChatLayer::moveRow(CTTFLabel* row, CTTFLabel* next) {
    if (!row || !next) return;
    row->setString(next->getString());
    row->setColor(next->getColor());
    cocos2d::CCNode* badge = row->getChildByTag(kBadgeTag);
    cocos2d::CCNode* nextBadge = next->getChildByTag(kBadgeTag);
    if (!badge || !nextBadge) return;
    badge->setVisible(nextBadge->isVisible());
    badge->setPosition(nextBadge->getPosition());
    // The picture moves too, or the row would show another sender's level.
    cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(badge);
    cocos2d::CCSprite* nextSprite = dynamic_cast<cocos2d::CCSprite*>(nextBadge);
    if (sprite && nextSprite) sprite->setDisplayFrame(nextSprite->displayFrame());
}

// Fills one row without showing it; addMsg does that for a free row, and a scrolled one is visible
// already. The own colour goes before the channel colour, and a type outside c_vMsgColors leaves
// the row's colour unchanged.
void MainScreenChatLayer::writeRow(CTTFLabel* row, const kdx_singlebyte::XString& display, ChatType type, bool own,
                                   bool lastOfFull, unsigned char vip) {
    if (own)
        row->setColor(kOwnColor);
    else if (type >= 0 && static_cast<size_t>(type) < sizeof(c_vMsgColors) / sizeof(c_vMsgColors[0]))
        row->setColor(c_vMsgColors[type]);

    if (cocos2d::CCNode* badge = row->getChildByTag(kBadgeTag)) {
        if (vip == 0 || (lastOfFull && own && type == ChatType_Private)) {
            badge->setVisible(false);
        } else {
            kdx_singlebyte::XString path;
            path.Format(kBadgeFormat, static_cast<unsigned int>(vip));
            cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(badge);
            // This sprite serves only to load the picture; its frame is handed to the row's
            // existing badge and the sprite is never added to the scene.
            cocos2d::CCSprite* picture = cocos2d::CCSprite::create(path.c_str());
            if (sprite && picture) {
                sprite->setDisplayFrame(picture->displayFrame());
                badge->setVisible(true);
                kdx_singlebyte::XString text = display;
                DealSetVipPic(text, row, badge, type, own);
            } else {
                // A level without a picture shows no badge rather than a wrong one.
                badge->setVisible(false);
            }
        }
    }

    const long width = static_cast<long>(rowGrid->getContentSize().width);
    row->setString(
        ChatLines::FirstLine(display.c_str(), row->getFontName(), static_cast<int>(row->getFontSize()), width).c_str());
}

// Measures the text in front of the badge with the row's own font, and uses the width of its first
// line as the badge's x. If the tag measures 60, the badge stands at (60, 0).
void MainScreenChatLayer::DealSetVipPic(kdx_singlebyte::XString&, CTTFLabel* row, cocos2d::CCNode* badge,
                                        ChatType type, bool own) {
    if (!row || !badge) return;
    kdx_singlebyte::XString before;
    if (type == ChatType_World || type == ChatType_Guild) {
        before = __language_translate_utf8(c_vMsgNames[type]);
    } else if (type == ChatType_Private) {
        before = __language_translate_utf8(c_vMsgNames[ChatType_Private]);
        if (own) before += __language_translate_utf8(kOwnPrivateInfix);
    } else {
        return;
    }
    const long width = static_cast<long>(rowGrid ? rowGrid->getContentSize().width : 0);
    const std::vector<ChatLines::Line> lines =
        ChatLines::Cut(before.c_str(), row->getFontName(), static_cast<int>(row->getFontSize()), width);
    const float x = lines.empty() ? 0.0f : static_cast<float>(lines[0].width);
    badge->setPosition(cocos2d::CCPoint(x, 0.0f));
}

// Runs when the row timer ends. The empty name and zero VIP level are never displayed, because the
// drop branch writes no row.
void MainScreenChatLayer::onMsgDisappeared() {
    addMsg(kdx_singlebyte::XString(), kdx_singlebyte::XString(), kDropOldest, false, 0, 0, 0);
}

}  // namespace Tessarine
