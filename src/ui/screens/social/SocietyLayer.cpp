/*
 * Shows the lead hero's friends or black list as pages of rows, with one popup of actions shared
 * by all rows. SocietyLayer reads the entries from the society subject, sorts them and builds a
 * SocietyUnitLayer for each; a row opens the popup, whose buttons act through the row and its
 * owner. Edits are sent as packets and the list is not touched at that point: it changes when the
 * subject reports an event. The popup and the rows hold raw pointers, so the popup must let go of
 * its row before the list is cleared.
 */
#include "ui/screens/social/SocietyLayer.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "net/NetPacket.h"
#include "tables/AttributeContent.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace societylayer_detail {

using kdx_singlebyte::XString;

const char* const kNoListLog = "SocietyLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kNoNameLog = "SocietyUnitLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kNoPopupLog = "SocietyLayer::initAfterCreate faild : cannot create layer from [%s]";
const char* const kNoRowLog = "SocietyLayer::refreshList: cannot create row from [%s]";

const char* const kCleanText = "清扫";
const char* const kGatherText = "聚灵";

const cocos2d::ccColor3B kOnlineColour = {255, 255, 255};
const cocos2d::ccColor3B kOfflineColour = {51, 51, 51};

// Empty when there is no application delegate, so callers need to test only the result.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// Sends a packet with a single string, the form shared by the add, black list, delete and look
// requests. Without an application delegate nothing is sent.
void SendString(unsigned short id, const XString& text) {
    NetPacket_String packet(id);
    packet.str1 = text;
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

// Online first, then the higher level, then names in byte order.
struct _less_society_ {
    // Online A at level 10, online B at level 30 and offline C at level 90 come out as B, A, C:
    // the level counts only between entries with the same online state. Equal entries compare
    // false both ways, as sorting requires.
    typedef std::pair<XString, SocietyAttribute> Entry;
    bool operator()(const Entry& a, const Entry& b) const {
        if (a.second.IsOnline() != b.second.IsOnline()) return a.second.IsOnline();
        if (a.second.level != b.second.level) return a.second.level > b.second.level;
        return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
    }
};

// The head icon of the first hero record of that profession; empty without.
XString HeadIconOf(unsigned int profession) {
    for (const REF<HeroAttribute>& record :
         AttributeContent::__LoadAttributeList__<HeroAttribute>("db/HeroAttribute.xml").records)
        if (record && static_cast<unsigned int>(record->Profession) == profession) return record->HeadIcon;
    return XString();
}

// When the cache has no program for the key, the sprite keeps the one it has.
void SetProgram(cocos2d::CCSprite* sprite, const char* key) {
    if (cocos2d::CCGLProgram* program = cocos2d::CCShaderCache::sharedShaderCache()->programForKey(key))
        sprite->setShaderProgram(program);
}

}  // namespace societylayer_detail

namespace sld = societylayer_detail;

// ---- SocietyUnitLayer ----

const char* const SocietyUnitLayer::kLayoutPath = "ui/config/society/ui_config_society_grid_unit.xml";

SocietyUnitLayer::SocietyUnitLayer() : m_pNameLabel(nullptr), m_pOwner(nullptr) {}

SocietyUnitLayer::~SocietyUnitLayer() {}

SocietyUnitLayer* SocietyUnitLayer::create() {
    SocietyUnitLayer* row = new SocietyUnitLayer();
    if (row->init()) {
        row->autorelease();
        return row;
    }
    cocos2d::CCReleaseFailedInit(row);
    return nullptr;
}

// The name label is the one required control, because the popup's actions read the name back from
// it through RowName. The other controls are looked up on use and may be absent from the layout.
bool SocietyUnitLayer::initAfterCreate() {
    if (!CommonLayer::initAfterCreate()) return false;
    m_pNameLabel = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kNameTag));
    if (!m_pNameLabel) {
        cocos2d::CCLog(sld::kNoNameLog, kNameTag);
        return false;
    }
    return true;
}

// Maps handler names to this row's methods; names it does not know go on to the base class.
cocos2d::SEL_MenuHandler SocietyUnitLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnInteract") == 0) return menu_selector(SocietyUnitLayer::btnInteractCallBack);
    if (std::strcmp(name, "callback") == 0) return menu_selector(SocietyUnitLayer::callback);
    return CommonLayer::getMenuSelectorFunc(name);
}

// Fills the row from one entry and may run repeatedly on the same row, since RefillRows reuses it.
// That is why both online branches set colour and shader, and why the button's visibility is
// written either way: nothing may linger from the previous state.
void SocietyUnitLayer::updateSocietyAttribute(const kdx_singlebyte::XString& name, const SocietyAttribute& entry,
                                              SocietyInteractiveClassify kind, const kdx_singlebyte::XString&) {
    m_strName = name;
    setLabelString(kNameTag, name.c_str());
    kdx_singlebyte::XString text;
    text.Format("%d", static_cast<int>(entry.level));
    setLabelString(kLevelTag, text.c_str());
    // The byte comes from the server: a profession the game does not know shows nothing.
    setLabelString(kProfessionTag,
                   entry.profession < 4 ? __language_translate_utf8(c_vProfNames[entry.profession]) : "");
    text.Format("%d", static_cast<int>(entry.countShown));
    setLabelString(kCountTag, text.c_str());

    if (cocos2d::CCSprite* head = dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getDeepChildByTag(this, kHeadTag))) {
        const kdx_singlebyte::XString icon = sld::HeadIconOf(entry.profession);
        cocos2d::CCTexture2D* texture =
            icon.IsEmpty() ? nullptr : cocos2d::CCTextureCache::sharedTextureCache()->addImage(icon.c_str());
        if (texture) {
            head->setTexture(texture);
            // Changing a sprite's texture does not change the part of it that is drawn, so the
            // rectangle is reset to the whole new picture. Without an icon the layout's picture,
            // or the previous one, stays.
            head->setTextureRect(
                cocos2d::CCRect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
        }
        if (entry.IsOnline()) {
            head->setColor(sld::kOnlineColour);
            sld::SetProgram(head, kCCShader_PositionTextureColor);
        } else {
            head->setColor(sld::kOfflineColour);
            // The A8 shader takes only the alpha from the texture and the colour from the sprite,
            // so an offline head appears as a flat dark shape. The normal shader must be put back
            // when the player returns.
            sld::SetProgram(head, kCCShader_PositionTextureA8Color);
        }
    }

    // The action button serves the home farm's visits only.
    if (cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kInteractTag)) {
        const bool interactive = kind == SocietyInteractive_CleanPetHouse || kind == SocietyInteractive_PlaceGoddess;
        button->setVisible(interactive);
        if (cocos2d::CCMenuItemLabel* item = dynamic_cast<cocos2d::CCMenuItemLabel*>(button)) {
            if (interactive)
                item->setString(__language_translate_utf8(kind == SocietyInteractive_CleanPetHouse ? sld::kCleanText
                                                                                                  : sld::kGatherText));
        }
    }
}

void SocietyUnitLayer::setLabelString(int tag, const char* text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, tag)))
        label->setString(text ? text : "");
}

// The bounding box includes the node's scale: a head 80 wide at scale 0.5 gives 40, and so a half
// width of 20.
float SocietyUnitLayer::getIconHalfWidth() {
    cocos2d::CCNode* head = NodeUtil::getDeepChildByTag(this, kHeadTag);
    return head ? head->boundingBox().size.width / 2 : 0.0f;
}

// A node's position is given in its parent's space, so the parent does the conversion to world
// space. A row without the button, or a button without a parent, yields (0, 0).
cocos2d::CCPoint SocietyUnitLayer::getBtnOrigin() {
    cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kButtonTag);
    if (!button || !button->getParent()) return cocos2d::CCPoint(0, 0);
    return button->getParent()->convertToWorldSpace(button->getPosition());
}

namespace societylayer_detail {

// A missing label or a null string reads as an empty name.
XString RowName(CTTFLabel* label) {
    return XString(label && label->getString() ? label->getString() : "");
}

}  // namespace societylayer_detail

// Like onLookoverTarget, passes the label's name to the owning screen, which sends the request;
// without an owner nothing happens.
void SocietyUnitLayer::onDelFriend() {
    if (m_pOwner) m_pOwner->onDelFriend(sld::RowName(m_pNameLabel));
}

void SocietyUnitLayer::onTalkWith() {
    if (CMainGameLayer* main = sld::MainLayer()) main->openPrivateChatDialog(sld::RowName(m_pNameLabel));
}

void SocietyUnitLayer::onLookoverTarget() {
    if (m_pOwner) m_pOwner->onLookoverTarget(sld::RowName(m_pNameLabel));
}

// The owner's interactive kind decides the action, the same value that refreshList used to label
// this button. Any other kind does nothing, matching the hidden button.
void SocietyUnitLayer::btnInteractCallBack(cocos2d::CCObject*) {
    if (m_strName.IsEmpty() || !m_pOwner) return;
    stl::shared_ptr<QMHeroUnit> hero = sld::LeadHero();
    if (!hero || !hero->homeSubject) return;
    switch (m_pOwner->getInteractive()) {
        case SocietyInteractive_CleanPetHouse:
            hero->homeSubject->FeedChicken(m_strName);
            break;
        case SocietyInteractive_PlaceGoddess:
            hero->homeSubject->Cemetery_LiveInCemetery(m_strName, true);
            break;
        default:
            break;
    }
}

// Only the sender tagged kButtonTag opens the popup. The screen may have none, because it treats a
// failed popup as a logged problem and carries on.
void SocietyUnitLayer::callback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!node || node->getTag() != kButtonTag || !m_pOwner) return;
    if (SocietyUnitBtnsLayer* popup = m_pOwner->getBtnsLayer()) popup->setRelativeUnit(this);
}

// ---- SocietyUnitBtnsLayer ----

const char* const SocietyUnitBtnsLayer::kLayoutPath = "ui/config/society/ui_config_society_grid_unit_btns.xml";

SocietyUnitBtnsLayer::SocietyUnitBtnsLayer()
    : m_pUnit(nullptr), m_tAnchor(0, 0), m_tHalfSize(0, 0), m_fIconHalfWidth(0.0f) {
    setTouchFlags(kTouchFlags);
}

// The popup can be destroyed while shown, so the hook set by setVisible is removed here too.
SocietyUnitBtnsLayer::~SocietyUnitBtnsLayer() {
    NodeUtil::unhookPopupEvents(this);
}

SocietyUnitBtnsLayer* SocietyUnitBtnsLayer::create() {
    SocietyUnitBtnsLayer* popup = new SocietyUnitBtnsLayer();
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    cocos2d::CCReleaseFailedInit(popup);
    return nullptr;
}

bool SocietyUnitBtnsLayer::initAfterCreate() {
    if (!CommonLayer::initAfterCreate()) return false;
    // The layout may not take away the popup's own events.
    setTouchFlags(kTouchFlags);
    return true;
}

cocos2d::SEL_MenuHandler SocietyUnitBtnsLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    struct Entry {
        const char* name;
        cocos2d::SEL_MenuHandler handler;
    };
    // Searched in order with an exact, case-sensitive match; names not in the table fall through
    // to the base class.
    static const Entry entries[] = {
        {"btnDetail", menu_selector(SocietyUnitBtnsLayer::onDetail)},
        {"btnRemove", menu_selector(SocietyUnitBtnsLayer::onRemove)},
        {"btnSort", menu_selector(SocietyUnitBtnsLayer::onSort)},
        {"btnTalk", menu_selector(SocietyUnitBtnsLayer::onTalk)},
        {"btnVisit", menu_selector(SocietyUnitBtnsLayer::onVisit)},
    };
    for (const Entry& entry : entries)
        if (std::strcmp(name, entry.name) == 0) return entry.handler;
    return CommonLayer::getMenuSelectorFunc(name);
}

// Press events are hooked only while the popup is shown, which is how it learns of presses outside
// its own area. Hiding has to go through here, or the hook would stay.
void SocietyUnitBtnsLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    if (visible)
        NodeUtil::hookPopupEvents(this, static_cast<unsigned int>(cocos2d::kCCTouchEventPress));
    else
        NodeUtil::unhookPopupEvents(this);
}

// A click or the back key closes the popup. A press inside the content area leaves it open for its
// buttons, while any other press closes it. With a size of 200 by 100, a press at (150, 50) is
// inside and one at (210, 50) is outside. The hook bit is removed only for these tests; the
// returned value is built from the original event.
unsigned int SocietyUnitBtnsLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                        cocos2d::CCTouch*) {
    // Hooked events carry the hook bit on top of their code.
    const unsigned int code = event & ~static_cast<unsigned int>(cocos2d::kCCTouchEventHooked);
    if (code == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) ||
        code == static_cast<unsigned int>(cocos2d::kCCTouchEventKeyBack)) {
        setVisible(false);
        return event & getTouchFlags();
    }
    if (code & static_cast<unsigned int>(cocos2d::kCCTouchEventPress)) {
        const cocos2d::CCSize& size = getContentSize();
        if (isVisible() && point.x >= 0 && point.y >= 0 && point.x <= size.width && point.y <= size.height)
            return event & getTouchFlags();
        // Closing the shown popup is all this press does.
        const unsigned int answer = NodeUtil::popupDismissAnswer(this, event);
        setVisible(false);
        return answer;
    }
    return event & getTouchFlags();
}

// Attaches the popup to a row and shows it, or with null detaches and hides it. Hiding through
// setVisible alone keeps the row pointer, so code about to destroy rows must call this with null.
void SocietyUnitBtnsLayer::setRelativeUnit(SocietyUnitLayer* row) {
    if (!row) {
        m_pUnit = nullptr;
        setVisible(false);
        return;
    }
    m_fIconHalfWidth = row->getIconHalfWidth();
    const cocos2d::CCPoint origin = row->getBtnOrigin();
    // The button's origin is in world space, while setPosition expects the parent's space.
    m_tAnchor = getParent() ? getParent()->convertToNodeSpace(origin) : origin;
    const cocos2d::CCSize& size = getContentSize();
    m_tHalfSize = cocos2d::CCSize(size.width / 2, size.height / 2);
    // Moves the popup back by half its size from the button. An anchor at (300, 200) and a size of
    // 120 by 80 give the position (240, 160).
    setPosition(cocos2d::CCPoint(m_tAnchor.x - m_tHalfSize.width, m_tAnchor.y - m_tHalfSize.height));
    // The row must be stored before resetBtns, which reaches the screen's state through it.
    // Showing comes last, once the position and buttons are right.
    m_pUnit = row;
    resetBtns();
    setVisible(true);
}

// Hides all four buttons, then shows what fits the list. Remove is offered in both states; in
// state 1, the black list, it is the only one. A row without an owner gets the full set.
void SocietyUnitBtnsLayer::resetBtns() {
    const int tags[] = {kDetailTag, kTalkTag, kRemoveTag, kVisitTag};
    for (int tag : tags)
        if (cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, tag)) button->setVisible(false);
    if (cocos2d::CCNode* remove = NodeUtil::getDeepChildByTag(this, kRemoveTag)) remove->setVisible(true);
    SocietyLayer* owner = m_pUnit ? m_pUnit->getOwner() : nullptr;
    if (owner && owner->getState() == 1) return;
    const int friendTags[] = {kDetailTag, kTalkTag, kVisitTag};
    for (int tag : friendTags)
        if (cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, tag)) button->setVisible(true);
}

void SocietyUnitBtnsLayer::onDetail(cocos2d::CCObject*) {
    if (m_pUnit) m_pUnit->onLookoverTarget();
    setVisible(false);
}

// This only sends the request. The row stays until the subject reports the removal and the screen
// rebuilds its list.
void SocietyUnitBtnsLayer::onRemove(cocos2d::CCObject*) {
    if (m_pUnit) m_pUnit->onDelFriend();
    setVisible(false);
}

void SocietyUnitBtnsLayer::onSort(cocos2d::CCObject*) {
    setVisible(false);
}

void SocietyUnitBtnsLayer::onTalk(cocos2d::CCObject*) {
    if (m_pUnit) m_pUnit->onTalkWith();
    setVisible(false);
}

// Takes the name stored in the row rather than the label's text, and an empty one opens nothing.
void SocietyUnitBtnsLayer::onVisit(cocos2d::CCObject*) {
    CMainGameLayer* main = sld::MainLayer();
    // A copy: the visit hides this screen, whose rows go with its list.
    const kdx_singlebyte::XString name = m_pUnit ? m_pUnit->getName() : kdx_singlebyte::XString();
    if (main && !name.IsEmpty()) main->openFriendHomeDialog(name);
    setVisible(false);
}

// ---- SocietyLayer ----

const char* const SocietyLayer::kLayoutPath = "ui/config/society/ui_config_society.xml";

SocietyLayer::SocietyLayer() : m_pList(nullptr), m_nState(0), m_eInteractive(SocietyInteractive_None) {}

// Each handler is removed by building an equal delegate from the same object and method. The list
// is a descendant of this layer, and children are released only by the base destructor, so the
// pointer can still be used here.
SocietyLayer::~SocietyLayer() {
    if (m_pList)
        m_pList->OnPageChanged -= KDX::MultDelegate<void(CommonPageScroll*, int)>::DelegateType(
            this, &SocietyLayer::onListPageChanged);
    if (m_spSociety)
        m_spSociety->event -= QMSocietySubject::SocietyEventT::DelegateType(this, &SocietyLayer::onSocietyChanged);
    if (m_spHome)
        m_spHome->farmEvent -= QMHomeSubject::FarmEventT::DelegateType(this, &SocietyLayer::onHomeFuncChanged);
}

SocietyLayer* SocietyLayer::create() {
    SocietyLayer* layer = new SocietyLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// The list is required and its absence fails creation. The popup is optional: without it the
// screen still works, and the users of getBtnsLayer test for null.
bool SocietyLayer::initAfterCreate() {
    if (!CommonFullScreenFuncLayer::initAfterCreate()) return false;
    m_pList = dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kListTag));
    if (!m_pList) {
        cocos2d::CCLog(sld::kNoListLog, kListTag);
        return false;
    }
    m_pList->OnPageChanged +=
        KDX::MultDelegate<void(CommonPageScroll*, int)>::DelegateType(this, &SocietyLayer::onListPageChanged);
    SocietyUnitBtnsLayer* popup =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<SocietyUnitBtnsLayer>(SocietyUnitBtnsLayer::kLayoutPath,
                                                                                  nullptr);
    if (popup) {
        addChild(popup, 5, kPopupTag);
        popup->setVisible(false);
    } else {
        cocos2d::CCLog(sld::kNoPopupLog, SocietyUnitBtnsLayer::kLayoutPath);
    }
    m_eInteractive = SocietyInteractive_None;
    if (stl::shared_ptr<QMHeroUnit> hero = sld::LeadHero()) {
        if (hero->societySubject) {
            // The subject is kept in a member so that the handler can later be removed from this
            // very object, even if the lead hero has been replaced.
            m_spSociety = hero->societySubject;
            m_spSociety->event += QMSocietySubject::SocietyEventT::DelegateType(this, &SocietyLayer::onSocietyChanged);
        }
    }
    return true;
}

// Showing binds the screen to the current hero's society and home subjects and rebuilds the rows.
// Hiding drops both subjects and the rows, so a hidden screen holds no list and does not react to
// their events. Without a lead hero, showing stops before any binding or rebuilding.
void SocietyLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    if (SocietyUnitBtnsLayer* popup = getBtnsLayer()) popup->setVisible(false);
    const QMSocietySubject::SocietyEventT::DelegateType onSociety(this, &SocietyLayer::onSocietyChanged);
    const QMHomeSubject::FarmEventT::DelegateType onHome(this, &SocietyLayer::onHomeFuncChanged);
    if (visible) {
        stl::shared_ptr<QMHeroUnit> hero = sld::LeadHero();
        if (!hero) return;
        // A new lead hero brings new subjects: leave the old ones first.
        if (m_spSociety && m_spSociety != hero->societySubject) m_spSociety->event -= onSociety;
        if (m_spHome && m_spHome != hero->homeSubject) m_spHome->farmEvent -= onHome;
        m_spSociety = hero->societySubject;
        m_spHome = hero->homeSubject;
        if (m_spSociety) m_spSociety->event += onSociety;
        if (m_spHome) m_spHome->farmEvent += onHome;
        refreshList();
    } else {
        if (m_spSociety) m_spSociety->event -= onSociety;
        if (m_spHome) m_spHome->farmEvent -= onHome;
        m_spSociety = stl::shared_ptr<QMSocietySubject>();
        m_spHome = stl::shared_ptr<QMHomeSubject>();
        // The popup releases its row before the next step clears the list; in the other order it
        // would point at a destroyed row.
        if (SocietyUnitBtnsLayer* popup = getBtnsLayer()) popup->setRelativeUnit(nullptr);
        if (m_pList) m_pList->clear();
    }
}

// The base class is asked first here, unlike in the row and the popup, so its handler wins when
// both know a name.
cocos2d::SEL_MenuHandler SocietyLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (!name) return nullptr;
    if (std::strcmp(name, "callback") == 0) return menu_selector(SocietyLayer::callback);
    if (std::strcmp(name, "FriendListCallBack") == 0) return menu_selector(SocietyLayer::btnFriendListCallBack);
    if (std::strcmp(name, "BlackListCallBack") == 0) return menu_selector(SocietyLayer::btnBlackListCallBack);
    return nullptr;
}

// Passes the choice to the tab control and does not write m_nState itself; the two tab handlers do
// that. Negative values are refused before the cast, which would turn -1 into a huge index.
void SocietyLayer::setState(int state) {
    CTabControlButton* tabs = dynamic_cast<CTabControlButton*>(NodeUtil::getDeepChildByTag(this, kTabsTag));
    if (!tabs || state < 0) return;
    tabs->activateBtn(static_cast<unsigned int>(state), true);
}

// The kind decides the text and visibility of the action button in each row, so a change needs a
// rebuild; setting the same kind again costs nothing.
void SocietyLayer::setInteractive(SocietyInteractiveClassify kind) {
    if (kind == m_eInteractive) return;
    m_eInteractive = kind;
    if (SocietyUnitBtnsLayer* popup = getBtnsLayer()) popup->setVisible(false);
    refreshList();
}

void SocietyLayer::setFriendName(const kdx_singlebyte::XString& name) {
    if (CTextField* input = dynamic_cast<CTextField*>(NodeUtil::getDeepChildByTag(this, kInputTag)))
        input->setString(name.c_str());
}

// Looked up by tag on each call instead of being cached. The result is null when the popup could
// not be created.
SocietyUnitBtnsLayer* SocietyLayer::getBtnsLayer() {
    return dynamic_cast<SocietyUnitBtnsLayer*>(getChildByTag(kPopupTag));
}

// Rebuilds all rows from the subject: remember the page, detach the popup, clear, filter, sort,
// add, lay out. Without a hero or subject the list ends up empty but is still laid out.
void SocietyLayer::refreshList() {
    if (!m_pList) return;
    const unsigned int page = m_pList->getChoosedPageIndex();
    // The rows go; the popup must not keep one of them.
    if (SocietyUnitBtnsLayer* popup = getBtnsLayer()) popup->setRelativeUnit(nullptr);
    m_pList->clear();
    stl::shared_ptr<QMHeroUnit> hero = sld::LeadHero();
    if (hero && hero->societySubject) {
        std::vector<sld::_less_society_::Entry> entries;
        // Only state 1 selects the black list; any other state shows friends. Matching entries are
        // gathered in a vector of their own, so sorting does not disturb the subject's order.
        const bool friends = m_nState != 1;
        for (const auto& entry : hero->societySubject->GetEntries())
            if (entry.second.IsFriend() == friends) entries.push_back(entry);
        std::stable_sort(entries.begin(), entries.end(), sld::_less_society_());
        for (size_t i = 0; i < entries.size(); ++i) {
            SocietyUnitLayer* row =
                UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<SocietyUnitLayer>(SocietyUnitLayer::kLayoutPath,
                                                                                      this);
            if (!row) {
                cocos2d::CCLog(sld::kNoRowLog, SocietyUnitLayer::kLayoutPath);
                continue;
            }
            // Built here for its handlers, kept by the list.
            row->retain();
            row->removeFromParentAndCleanup(false);
            const bool added = m_pList->addUnit(row, static_cast<unsigned long>(i), true, false);
            // The owner has to be set for the row to work: its popup, its requests and its action
            // button all go through it.
            row->setOwner(this);
            row->updateSocietyAttribute(entries[i].first, entries[i].second, m_eInteractive,
                                        kdx_singlebyte::XString());
            row->release();
            if (!added) break;
        }
    }
    // Returns to the page shown before if it still exists. With page index 3 and only three pages
    // left, 3 < 3 fails and the first page is shown.
    m_pList->placePages(true, true, static_cast<int>(page < m_pList->getPageCount() ? page : 0));
}

// The same input serves both lists, and the current tab picks the packet. The hero's own name,
// compared exactly, is dropped without a message.
void SocietyLayer::handleAddFriend() {
    CTextField* input = dynamic_cast<CTextField*>(NodeUtil::getDeepChildByTag(this, kInputTag));
    if (!input) return;
    const kdx_singlebyte::XString text(input->getString() ? input->getString() : "");
    stl::shared_ptr<QMHeroUnit> hero = sld::LeadHero();
    if (hero && text == hero->get_ShowName()) return;
    sld::SendString(m_nState == 1 ? kBlackListPacket : kAddFriendPacket, text);
}

// The name must still be among the subject's entries, which hold friends and black-listed players
// alike, so one packet serves both tabs. A name that has left them meanwhile sends nothing.
void SocietyLayer::onDelFriend(const kdx_singlebyte::XString& name) {
    stl::shared_ptr<QMHeroUnit> hero = sld::LeadHero();
    if (!hero || !hero->societySubject || !hero->societySubject->FindSociety(name)) return;
    sld::SendString(kDelFriendPacket, name);
}

void SocietyLayer::onLookoverTarget(const kdx_singlebyte::XString& name) {
    sld::SendString(kLookPacket, name);
}

namespace societylayer_detail {

// Refills the rows of that name from the entry the subject still has.
void RefillRows(CommonPageScroll* list, const QMSocietySubject* subject, const XString& name,
                SocietyInteractiveClassify kind) {
    const SocietyAttribute* entry = subject ? subject->FindSociety(name) : nullptr;
    if (!list || !entry) return;
    const unsigned int count = list->getUnitCounts();
    for (unsigned int i = 0; i < count; ++i) {
        SocietyUnitLayer* row = dynamic_cast<SocietyUnitLayer*>(list->getUnit(i));
        if (row && row->getName() == name) row->updateSocietyAttribute(name, *entry, kind, XString());
    }
}

}  // namespace societylayer_detail

// An added or removed entry changes which rows exist and in what order, so the list is rebuilt. A
// refreshed entry only changes the content of its row.
void SocietyLayer::onSocietyChanged(QMSocietySubject* subject, SocietyEvent event,
                                    const kdx_singlebyte::XString& name) {
    switch (event) {
        case SE_Added:
        case SE_Removed:
            refreshList();
            break;
        case SE_Refreshed:
            sld::RefillRows(m_pList, subject, name, m_eInteractive);
            break;
        default:
            break;
    }
}

// Reacts only to HFE_FedOther, and only while the rows show an action button. The entry comes from
// the current hero's society subject, as the home event brings just the name.
void SocietyLayer::onHomeFuncChanged(HomeFuncEvent event, int, int, const kdx_singlebyte::XString& name) {
    if (event != HFE_FedOther || m_eInteractive == SocietyInteractive_None) return;
    stl::shared_ptr<QMHeroUnit> hero = sld::LeadHero();
    sld::RefillRows(m_pList, hero ? hero->societySubject.get() : nullptr, name, m_eInteractive);
}

// The popup's position is computed once from its row's button, so it would be left behind when the
// page moves.
void SocietyLayer::onListPageChanged(CommonPageScroll*, int) {
    if (SocietyUnitBtnsLayer* popup = getBtnsLayer()) popup->setVisible(false);
}

// Other controls may share this handler name; only the one tagged kAddTag sends a request.
void SocietyLayer::callback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    if (node && node->getTag() == kAddTag) handleAddFriend();
}

// Choosing the tab already shown returns early, which avoids a needless rebuild. The state must
// change before refreshList, which filters by it.
void SocietyLayer::btnFriendListCallBack(cocos2d::CCObject*) {
    if (m_nState == 0) return;
    m_nState = 0;
    if (SocietyUnitBtnsLayer* popup = getBtnsLayer()) popup->setVisible(false);
    refreshList();
}

// The counterpart for the black list. State 1 also makes handleAddFriend send the black list
// packet and reduces the popup to its remove button.
void SocietyLayer::btnBlackListCallBack(cocos2d::CCObject*) {
    if (m_nState == 1) return;
    m_nState = 1;
    if (SocietyUnitBtnsLayer* popup = getBtnsLayer()) popup->setVisible(false);
    refreshList();
}

}  // namespace Tessarine
