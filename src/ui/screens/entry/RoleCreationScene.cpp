/*
 * Lets the player turn a ring of three professions, choose a name and ask the server for the new
 * hero. RoleCreationLayer::initialize moves each figure from the layout into a page of its own and
 * makes the first turn. Arrows, drags and icon taps all end in chgProfScroll, which moves the
 * pages, stores the new profession and refreshes what depends on it; m_bAnimating keeps further
 * turns out until onTurnEnd. The create button checks the profession, the connection and the name
 * in that order, sends the packet and stays disabled until a failure is reported or a wait runs
 * out.
 */
#include "ui/screens/entry/RoleCreationScene.h"

#include <cmath>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/RandomSource.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/CCTouch.h"
#include "map/ActionShape.h"
#include "map/Shape.h"
#include "net/packets/HeroPackets.h"
#include "tables/AttributeContent.h"
#include "tables/CsvReader.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/RoleCreationUnitCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMChat.h"

namespace rolecreationscene_detail {

typedef kdx_singlebyte::XString XString;

const char* const kStandAction = "待机";
const char* const kMusicKey = "CreateRoleScene/Music";
const char* const kDefaultName = "无名";
const char* const kNoDescription = "无职业介绍";
const char* const kProfessionClosed = "该职业尚未开放，敬请期待~";
const char* const kTextTooLong = "可输入最多6个中文或12个英文字母";
const char* const kEnterName = "请输入角色名称";
const char* const kInvalidChars = "角色名称不能包含下列字符";
const char* const kForbiddenWord = "角色名称包含禁忌用词，请另外起名";
const char* const kOk = "确定";
// The printable part of the list, as the refusal shows it.
const char* const kInvalidPrintable = "`~!@#$%^&*()=+|\\;:'\"<>,.?/";
const float kMessageAutoSeconds = 5.0f;
const unsigned int kToastSeconds = 3;

// Entrance of a page's figure.
const float kPart1Delay = 0.1f;
const float kPart1Scale = 0.2f;
const float kPart3Delay = 0.2f;
const float kPart2Delay = 0.3f;
const float kPartMove = 0.2f;
const float kBounceScale = 0.95f;
const float kBounceSeconds = 0.05f;

// The description label's hide and show, and when the target page settles.
const float kDescHideSeconds = 0.25f;
const float kDescHideScale = 0.3f;
const float kDescShowScaleSeconds = 0.25f;
const float kDescFadeInSeconds = 1.0f;
// The turn ends at 0.5 + 0.25 = 0.75 s, after the last entrance, part 2, is over at 0.3 + 0.2 + 2
// * 0.05 = 0.6 s. The floating therefore starts from parts at rest; a longer entrance needs a
// longer delay here, or the two movements would add up.
const float kTargetShowDelay = 0.5f;

// The standing figure sits this far above its anchor's bottom, and as far again.
const float kFigureLift = 20.0f;

const unsigned int kProfessionCount = 3;
// The target page's settling, from its entrance to the end of the turn.
const int kTurnActionTag = 10003;

// Shrinks to 0.95 and returns within 0.1 s. The end scale is the absolute value 1, so a node that
// bounces must have 1 as its normal scale.
cocos2d::CCFiniteTimeAction* Bounce() {
    return cocos2d::CCSequence::create(cocos2d::CCScaleTo::create(kBounceSeconds, kBounceScale),
                                       cocos2d::CCScaleTo::create(kBounceSeconds, 1.0f), nullptr);
}

// Works on a copy and strips only the ends; blanks inside the text stay.
XString Trimmed(const XString& text) {
    XString out = text;
    out.TrimLeft(" \t\r\n");
    out.TrimRight(" \t\r\n");
    return out;
}

// The seed the layer takes from the clock.
uint32_t ClockSeed() {
    // The microseconds are mixed in so that layers opened within the same second can still start
    // from different seeds.
    cocos2d::cc_timeval now;
    cocos2d::CCTime::gettimeofdayCocos2d(&now, nullptr);
    return static_cast<uint32_t>(now.tv_sec) ^ static_cast<uint32_t>(now.tv_usec);
}

}  // namespace rolecreationscene_detail

namespace Tessarine {

// ---- ProfLayerUnit ----

ProfLayerUnit::ProfLayerUnit() : m_eProfession(Profession_None), m_pRoleSprite(nullptr) {
    // A page is scenery; its figure takes no touches.
    setTouchFlags(0);
}

ProfLayerUnit::~ProfLayerUnit() {}

ProfLayerUnit* ProfLayerUnit::create(ProfessionClassify profession) {
    ProfLayerUnit* unit = new ProfLayerUnit();
    if (unit->init() && unit->initWithProf(profession)) {
        unit->autorelease();
        return unit;
    }
    cocos2d::CCReleaseFailedInit(unit);
    return nullptr;
}

// Takes the page's texts from the hero table and fails without a record. A missing description is
// replaced by a default text, but a missing image path makes the page fail.
bool ProfLayerUnit::initWithProf(ProfessionClassify profession) {
    using namespace rolecreationscene_detail;
    m_eProfession = profession;
    const HeroAttribute* record =
        AttributeContent::__LoadAttributeList__<HeroAttribute>("db/HeroAttribute.xml")
            .FindAttribute(profession);
    if (!record) {
        cocos2d::CCLog("ProfLayerUnit::initWithProf faild: cannot find HeroAttribute by ID[%d]",
                       static_cast<int>(profession));
        return false;
    }
    m_strDescription = record->ProfessionSexDesc;
    if (m_strDescription.IsEmpty()) m_strDescription = __language_translate_utf8(kNoDescription);
    m_strActionFile = record->Action;
    // The path is only required to be present; the figure itself comes from the layout through
    // setRoleSprite.
    if (record->ProfessionSexImage.IsEmpty()) {
        cocos2d::CCLog("ProfLayerUnit::initWithProf faild: cannot find img path for profession[%d]",
                       static_cast<int>(profession));
        return false;
    }
    return true;
}

// Replaces the page's figure; null just removes the old one. The new node must have no parent when
// it is passed in, and it becomes a child placed at the page's origin.
void ProfLayerUnit::setRoleSprite(cocos2d::CCNode* node) {
    if (m_pRoleSprite) {
        m_pRoleSprite->removeFromParentAndCleanup(true);
        m_pRoleSprite = nullptr;
    }
    if (!node) return;
    addChild(node);
    m_pRoleSprite = node;
    node->setAnchorPoint(cocos2d::CCPoint(0, 0));
    node->setPosition(cocos2d::CCPoint(0, 0));
    // The layout positions are kept as the rest positions. Enter computes its starting points from
    // them and stopFloat returns to them, so they must be read before any part moves. A part that
    // is missing gets (0, 0).
    for (int part = 1; part <= kPartCount; ++part) {
        cocos2d::CCNode* child = node->getChildByTag(part);
        m_PartPositions[part - 1] = child ? child->getPosition() : cocos2d::CCPoint(0, 0);
    }
}

cocos2d::CCNode* ProfLayerUnit::getPart(int part) const {
    if (!m_pRoleSprite || part < 1 || part > kPartCount) return nullptr;
    return m_pRoleSprite->getChildByTag(part);
}

cocos2d::CCPoint ProfLayerUnit::getPartPosition(int part) const {
    if (part < 1 || part > kPartCount) return cocos2d::CCPoint(0, 0);
    return m_PartPositions[part - 1];
}

// Brings the figure in part by part: part 1 grows from nothing, part 3 drops from a page height
// above, and part 2 rises from its own height below. With any of the three missing, the figure is
// simply shown.
void ProfLayerUnit::Enter() {
    using namespace rolecreationscene_detail;
    // The moves below are relative, so they end in the right place only when leftover actions are
    // gone and each part starts from its rest position.
    stopFloat();
    if (!m_pRoleSprite) return;
    m_pRoleSprite->setVisible(true);
    cocos2d::CCNode* part1 = getPart(1);
    cocos2d::CCNode* part2 = getPart(2);
    cocos2d::CCNode* part3 = getPart(3);
    if (!part1 || !part2 || !part3) return;

    const float pageHeight = getContentSize().height;
    const float ownHeight = part2->getContentSize().height;
    part1->setScale(0.0f);
    // With a rest position of y = 100 and a height of 300, the part starts at -200 and the move of
    // +300 brings it back to 100.
    part2->setPosition(cocos2d::CCPoint(m_PartPositions[1].x, m_PartPositions[1].y - ownHeight));
    part3->setPosition(cocos2d::CCPoint(m_PartPositions[2].x, m_PartPositions[2].y + pageHeight));

    part1->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kPart1Delay),
                                                 cocos2d::CCScaleTo::create(kPart1Scale, 1.0f), nullptr));
    part3->runAction(cocos2d::CCSequence::create(
        cocos2d::CCDelayTime::create(kPart3Delay),
        cocos2d::CCMoveBy::create(kPartMove, cocos2d::CCPoint(0, -pageHeight)), Bounce(), nullptr));
    part2->runAction(cocos2d::CCSequence::create(
        cocos2d::CCDelayTime::create(kPart2Delay),
        cocos2d::CCMoveBy::create(kPartMove, cocos2d::CCPoint(0, ownHeight)), Bounce(), nullptr));
}

// Slides the whole figure out, hides it, and undoes the shift with a move of zero length, so that
// the next Enter finds it at the page's origin. The parts keep floating inside the figure until
// that Enter stops them.
void ProfLayerUnit::Exit(bool toNext) {
    if (!m_pRoleSprite) return;
    const float dx = toNext ? kExitDistance : -kExitDistance;
    m_pRoleSprite->runAction(cocos2d::CCSequence::create(
        cocos2d::CCMoveBy::create(kExitSeconds, cocos2d::CCPoint(dx, 0)), cocos2d::CCHide::create(),
        cocos2d::CCMoveBy::create(0.0f, cocos2d::CCPoint(-dx, 0)), nullptr));
}

// The two moves of each round cancel out, so the parts do not drift however long this runs. It
// must follow a stopFloat, which Enter does, since a second call would stack another endless
// action on each part.
void ProfLayerUnit::playFloat() {
    for (int part = 1; part <= kPartCount; ++part) {
        cocos2d::CCNode* node = getPart(part);
        if (!node) continue;
        // Parts 1 and 2 go down first, part 3 up first.
        const float first = part == 3 ? kFloatDistance : -kFloatDistance;
        node->runAction(cocos2d::CCRepeatForever::create(cocos2d::CCSequence::create(
            cocos2d::CCMoveBy::create(kFloatSeconds, cocos2d::CCPoint(0, first)),
            cocos2d::CCMoveBy::create(kFloatSeconds, cocos2d::CCPoint(0, -first)), nullptr)));
    }
}

// Stops every action of the parts, an unfinished entrance included, and puts them back: an action
// stopped halfway would otherwise leave its offset behind.
void ProfLayerUnit::stopFloat() {
    for (int part = 1; part <= kPartCount; ++part) {
        cocos2d::CCNode* node = getPart(part);
        if (!node) continue;
        node->stopAllActions();
        node->setPosition(m_PartPositions[part - 1]);
    }
}

// ---- RoleCreationLayer ----

const char* const RoleCreationLayer::kLayoutPath = "ui/config/ui_config_role_creation.xml";
const char* const RoleCreationLayer::kNameFile = "db/name.xml";
const char* const RoleCreationLayer::c_pszInvalidCharOfName = " \t\r\n`~!@#$%^&*()=+|\\;:'\"<>,.?/";

RoleCreationLayer::RoleCreationLayer()
    : m_uProfession(Profession_1),
      m_pLabelProDesc(nullptr),
      m_pProfUnits{nullptr, nullptr, nullptr},
      m_pProfParent(nullptr),
      m_bHorizontal(false),
      m_bToNext(true),
      m_bAnimating(false),
      m_pChooseMarker(nullptr),
      m_pProfIcons{nullptr, nullptr, nullptr},
      m_pTargetUnit(nullptr) {
    setTouchFlags(kTouchFlags);
    KDX::RandomSource::Seed(rolecreationscene_detail::ClockSeed());
}

// The base class releases the children after this body, so the field can still be found here. Its
// delegate is cleared only if it is this layer, which leaves a delegate set by someone else alone.
RoleCreationLayer::~RoleCreationLayer() {
    // The field outlives nothing of ours, but it must not call a gone delegate.
    if (CTextField* field = dynamic_cast<CTextField*>(NodeUtil::getDeepChildByTag(this, kTagNameField)))
        if (field->getDelegate() == this) field->setDelegate(nullptr);
}

cocos2d::CCNode* RoleCreationLayer::findPart(int tag) {
    return NodeUtil::getDeepChildByTag(this, tag);
}

// Must succeed before the layer is used; on false the scene throws the layer away. The description
// label, the page parent, the marker, the three pages and the name file are required, while the
// icons and the name field may be missing.
bool RoleCreationLayer::initialize() {
    using namespace rolecreationscene_detail;
    m_pRoleShape = nullptr;
    if (AppDelegate* app = sharedAppDelegate()) {
        const kdx_singlebyte::XString music = app->getConfig().FindAttribValueEx(kMusicKey);
        app->PlayMusic(music.c_str(), true);
    }
    m_bAnimating = false;

    m_pLabelProDesc = dynamic_cast<CTTFLabel*>(findPart(kTagProfDesc));
    if (!m_pLabelProDesc) {
        cocos2d::CCLog("RoleCreationLayer::initAfterCreate() faild: cannot find m_pLabelProDesc by tag[%d]",
                       kTagProfDesc);
        return false;
    }
    m_pProfParent = findPart(kTagProfParent);
    if (!m_pProfParent) {
        cocos2d::CCLog(
            "RoleCreationLayer::initAfterCreate() faild: cannot find parent layer of profession sprites by "
            "tag[%d]",
            kTagProfParent);
        return false;
    }
    m_pChooseMarker = findPart(kTagChooseMarker);
    if (!m_pChooseMarker) {
        cocos2d::CCLog("RoleCreationLayer::initialize faild: cannot create ProfessionClassify for prof[%d]",
                       kTagChooseMarker);
        return false;
    }
    // The icon of profession p has the tag kTagProfIconBase + p and sits at index p - 1, the same
    // indexing as the pages. A missing icon stays null and is skipped wherever the icons are used.
    for (unsigned int i = 0; i < kProfessionCount; ++i) {
        RoleCreationUnitCtl* icon = dynamic_cast<RoleCreationUnitCtl*>(findPart(kTagProfIconBase + 1 + i));
        m_pProfIcons[i] = icon;
        if (!icon) continue;
        icon->SetUnit(static_cast<ProfessionClassify>(i + 1));
        icon->setListener(this, callfuncO_selector(RoleCreationLayer::onUnitCtrlClicked));
    }

    // Profession 1 is never the first one shown: the turn below moves on from here.
    m_uProfession = static_cast<unsigned int>(KDX::RandomSource::Next() % 2 + 1);

    for (unsigned int p = 1; p <= kProfessionCount; ++p) {
        ProfLayerUnit* unit = ProfLayerUnit::create(static_cast<ProfessionClassify>(p));
        if (!unit) {
            cocos2d::CCLog(
                "RoleCreationLayer::initialize faild: cannot create ProfessionClassify for prof[%d]",
                static_cast<int>(p));
            return false;
        }
        cocos2d::CCNode* figure = findPart(kTagProfNodeBase + static_cast<int>(p));
        if (!figure) {
            cocos2d::CCLog("RoleCreationLayer::initialize faild: cannot create pRoleNode of tag[%d]",
                           kTagProfNodeBase + static_cast<int>(p));
            return false;
        }
        // Moved, not copied: the layout node becomes the page's figure.
        figure->retain();
        // The retain above keeps the figure alive between its old parent and the page. Passing
        // false leaves actions already running on it in place.
        figure->removeFromParentAndCleanup(false);
        unit->setRoleSprite(figure);
        figure->release();
        m_pProfUnits[p - 1] = unit;
        m_pProfParent->addChild(unit);
    }

    // Has to come before randNewName, which picks its words from this document.
    if (!LoadXmlFromFile(m_xmlName, kNameFile, true, true)) return false;

    // The first turn comes before the first name, because getNewName chooses the word list by the
    // profession this turn sets. Later turns do not draw a new name, so what the player typed
    // stays.
    chgProfScroll(true);
    randNewName();
    // Set after the first name is filled in, so that filling it in does not report to this layer.
    if (CTextField* field = dynamic_cast<CTextField*>(findPart(kTagNameField))) field->setDelegate(this);
    return true;
}

// Connects the handler names written in the layout to this layer's methods; a name not known here
// goes on to the base class.
cocos2d::SEL_MenuHandler RoleCreationLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnCallback") == 0) return menu_selector(RoleCreationLayer::btnCallback);
    if (std::strcmp(name, "scrollLeft") == 0) return menu_selector(RoleCreationLayer::scrollLeftCallback);
    if (std::strcmp(name, "scrollRight") == 0) return menu_selector(RoleCreationLayer::scrollRightCallback);
    return CommonLayer::getMenuSelectorFunc(name);
}

// Serves two buttons, told apart by their tags. Creating goes through its checks in order and
// stops at the first that fails, so a packet leaves only with an open profession, a live
// connection and an accepted name.
void RoleCreationLayer::btnCallback(cocos2d::CCObject* sender) {
    using namespace rolecreationscene_detail;
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!button) return;
    AppDelegate* app = sharedAppDelegate();
    switch (button->getTag()) {
        case kTagRandomName:
            randNewName();
            if (app) app->WriteOperateLog(1, 1, 0);
            return;
        case kTagCreate: {
            // Profession 1 can be looked at in the ring but is refused here, before any connection
            // or name is considered.
            if (m_uProfession == Profession_1) {
                MessageLayer::create(__language_translate_utf8(kProfessionClosed), 1, nullptr);
                return;
            }
            if (!app) return;
            // Only starts the connection. The empty delegate continues nothing afterwards, so the
            // player has to press the button again.
            if (app->getGameClient().GetState() != Iocp::Android::TcpClient::kStateConnected) {
                app->connectToServer(KDX::Delegate<void()>());
                return;
            }
            // Shows its own message when it refuses, and on success leaves the checked name in
            // m_strName for the packet.
            if (!canCreateRole()) return;
            NetPacket_NewHero packet(39);
            packet.roleName = m_strName;
            packet.profession = static_cast<unsigned char>(m_uProfession);
            app->netSend(packet);
            app->WriteOperateLog(1, 0, 0);
            // Keeps a second press from sending the request again while the first is unanswered.
            // EnableEnterBt or the wait below opens the button again.
            if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(button))
                item->setEnabled(false);
            // At most one wait runs on the button; an older one would reopen it too early.
            button->stopActionByTag(kCreateWaitActionTag);
            cocos2d::CCAction* wait = cocos2d::CCSequence::create(
                cocos2d::CCDelayTime::create(kCreateWaitSeconds),
                cocos2d::CCCallFunc::create(this, callfunc_selector(RoleCreationLayer::onCreateWaitOver)),
                nullptr);
            wait->setTag(kCreateWaitActionTag);
            button->runAction(wait);
            return;
        }
        default:
            return;
    }
}

// The way out when no answer came at all: the button opens again and the player may retry.
void RoleCreationLayer::onCreateWaitOver() {
    if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(findPart(kTagCreate)))
        item->setEnabled(true);
}

void RoleCreationLayer::scrollLeftCallback(cocos2d::CCObject*) {
    if (!m_bAnimating) chgProfScroll(false);
}

void RoleCreationLayer::scrollRightCallback(cocos2d::CCObject*) {
    if (!m_bAnimating) chgProfScroll(true);
}

// Turns an icon tap into one step of the ring. From 2, icon 3 is at distance 1 and higher, so the
// turn goes to the next page. From 1, icon 3 is at distance 2, so the turn goes to the previous
// page, which is 3. This works because in a ring of three no page is more than one step away.
void RoleCreationLayer::onUnitCtrlClicked(cocos2d::CCObject* sender) {
    RoleCreationUnitCtl* icon = dynamic_cast<RoleCreationUnitCtl*>(sender);
    if (!icon || m_bAnimating) return;
    const unsigned int target = icon->getProfession();
    if (target == m_uProfession) return;
    const unsigned int distance = target > m_uProfession ? target - m_uProfession : m_uProfession - target;
    // Neighbours by number are one step away; 1 and 3 are neighbours round the ring.
    if (distance == 1)
        chgProfScroll(!(target < m_uProfession));
    else
        chgProfScroll(!(target > m_uProfession));
}

void RoleCreationLayer::OnCreateFailReturn() {
    EnableEnterBt();
}

// Reopens the create button at once after a reported failure and drops the running wait, which has
// nothing left to do.
void RoleCreationLayer::EnableEnterBt() {
    cocos2d::CCNode* button = findPart(kTagCreate);
    if (!button) return;
    button->stopActionByTag(kCreateWaitActionTag);
    if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(button)) item->setEnabled(true);
}

void RoleCreationLayer::onTextTooLong() {
    using namespace rolecreationscene_detail;
    TipInfoLayer::create(__language_translate_utf8(kTextTooLong), kToastSeconds, false);
}

void RoleCreationLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_LoginScene(false);
}

unsigned int RoleCreationLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int type,
                                                     cocos2d::CCTouch* touch) {
    // Taken before anything runs: the back key may let the layer go.
    const unsigned int taken = type & getTouchFlags();
    switch (type) {
        case cocos2d::kCCTouchEventDrag:
            // Each move overwrites the direction, so the last one before the release decides. A
            // move of dx = 12 and dy = -5 is horizontal and goes to the next page; dx = -3 and dy
            // = 8 is vertical and turns nothing.
            if (!m_bAnimating && touch) {
                const cocos2d::CCPoint now = touch->getLocation();
                const cocos2d::CCPoint before = touch->getPreviousLocation();
                const float dx = now.x - before.x;
                const float dy = now.y - before.y;
                m_bHorizontal = std::fabs(dx) > std::fabs(dy);
                // A drag to the right means the next page, matching Exit, which then slides the
                // old figure to the right. A dx of 0 cannot count as horizontal, so its direction
                // has no effect.
                m_bToNext = dx >= 0.0f;
            }
            break;
        case cocos2d::kCCTouchEventDragEnd:
            if (!m_bAnimating && m_bHorizontal) chgProfScroll(m_bToNext);
            // A drag whose moves all came during a turn must not turn on a stale direction.
            m_bHorizontal = false;
            break;
        case cocos2d::kCCTouchEventKeyBack:
            keyBackClicked();
            break;
        default:
            break;
    }
    return taken;
}

ProfLayerUnit* RoleCreationLayer::getProfUnit(unsigned int profession) const {
    if (profession < 1 || profession > rolecreationscene_detail::kProfessionCount) return nullptr;
    return m_pProfUnits[profession - 1];
}

// Makes one turn of the ring. The current page and the third one leave, the target enters, and a
// delayed sequence on the target finishes the turn. The method does not test m_bAnimating itself,
// so callers must do that first.
void RoleCreationLayer::chgProfScroll(bool toNext) {
    using namespace rolecreationscene_detail;
    const unsigned int c = m_uProfession >= 1 && m_uProfession <= kProfessionCount ? m_uProfession : 1;
    m_bToNext = toNext;
    // Next gives 1 to 2, 2 to 3 and 3 to 1. Previous gives 1 to 3, since (1 + 3 - 2) % 3 + 1 = 3,
    // then 2 to 1 and 3 to 2. Adding the count before subtracting keeps the unsigned value from
    // wrapping below zero.
    const unsigned int target =
        toNext ? (c % kProfessionCount) + 1 : ((c + kProfessionCount - 2) % kProfessionCount) + 1;

    for (unsigned int i = 0; i < kProfessionCount; ++i) {
        // Walks the ring from the current page: for c = 2 the order is 2, 3, 1. The walk uses the
        // copy c, because m_uProfession changes in the middle of the loop.
        const unsigned int p = ((c - 1 + i) % kProfessionCount) + 1;
        ProfLayerUnit* page = m_pProfUnits[p - 1];
        if (!page) continue;
        if (m_pProfParent && page->getParent() == m_pProfParent)
            m_pProfParent->reorderChild(page, static_cast<int>(i));
        if (i == 0) {
            if (m_pLabelProDesc) {
                // A fast second turn can find the label still fading in, as that takes a full
                // second, longer than the turn itself.
                m_pLabelProDesc->stopAllActions();
                m_pLabelProDesc->runAction(cocos2d::CCSequence::create(
                    cocos2d::CCSpawn::create(cocos2d::CCScaleTo::create(kDescHideSeconds, kDescHideScale),
                                             cocos2d::CCFadeOut::create(kDescHideSeconds), nullptr),
                    cocos2d::CCHide::create(), nullptr));
            }
            page->Exit(toNext);
        } else if (p == target) {
            page->Enter();
            // Remembered for onTurnEnd, which starts this page's floating.
            m_pTargetUnit = page;
            page->stopActionByTag(kTurnActionTag);
            // Runs on the page itself, not on its parts, so stopFloat cannot cancel it. It shows
            // the description after 0.5 s, when the 0.25 s hiding is over, and ends the turn 0.25
            // s later.
            cocos2d::CCAction* settle = cocos2d::CCSequence::create(
                cocos2d::CCDelayTime::create(kTargetShowDelay),
                cocos2d::CCCallFunc::create(this, callfunc_selector(RoleCreationLayer::onTargetPageShown)),
                cocos2d::CCDelayTime::create(kDescShowScaleSeconds),
                cocos2d::CCCallFunc::create(this, callfunc_selector(RoleCreationLayer::onTurnEnd)), nullptr);
            settle->setTag(kTurnActionTag);
            page->runAction(settle);
            if (m_pLabelProDesc) m_pLabelProDesc->setString(page->getDescription().c_str());
            setProfAnimation(page->getActionFile().c_str(), kFigureFadeSeconds);
            // Stored before the three refresh calls, which all read the profession from the
            // member.
            m_uProfession = target;
            refreshChooseMarker();
            refreshNamePictures();
            refreshRatings();
        } else {
            // On the first turn the third figure may still be visible from the layout and has to
            // go as well. On later turns it is already hidden and makes the move unseen.
            page->Exit(toNext);
        }
    }
    // Applies the new order at once instead of leaving it to the next drawing pass.
    if (m_pProfParent) m_pProfParent->sortAllChildren();
    // Cleared only by onTurnEnd at the end of the target page's sequence. Since initialize fails
    // unless all three pages exist, the loop reaches the target and that sequence is started.
    m_bAnimating = true;
}

// Brings the description back. It must be shown first, because the hiding ended with the label
// invisible, and a hidden label would scale and fade unseen.
void RoleCreationLayer::onTargetPageShown() {
    using namespace rolecreationscene_detail;
    if (m_pLabelProDesc) {
        m_pLabelProDesc->stopAllActions();
        m_pLabelProDesc->runAction(cocos2d::CCSequence::create(
            cocos2d::CCShow::create(),
            cocos2d::CCSpawn::create(cocos2d::CCScaleTo::create(kDescShowScaleSeconds, 1.0f),
                                     cocos2d::CCFadeIn::create(kDescFadeInSeconds), nullptr),
            nullptr));
    }
}

// Starts the floating and opens the ring for the next turn, both after the entrance movements are
// over.
void RoleCreationLayer::onTurnEnd() {
    if (m_pTargetUnit) m_pTargetUnit->playFloat();
    m_pTargetUnit = nullptr;
    m_bAnimating = false;
}

// Enlarges the chosen icon, resets the others to normal size and moves the marker onto the chosen
// one. Without that icon the marker stays where it was.
void RoleCreationLayer::refreshChooseMarker() {
    RoleCreationUnitCtl* chosen = nullptr;
    for (unsigned int i = 0; i < rolecreationscene_detail::kProfessionCount; ++i) {
        RoleCreationUnitCtl* icon = m_pProfIcons[i];
        if (!icon) continue;
        const bool isChosen = i + 1 == m_uProfession;
        icon->setScale(isChosen ? 1.2f : 1.0f);
        if (isChosen) chosen = icon;
    }
    if (!chosen || !m_pChooseMarker || !chosen->getParent() || !m_pChooseMarker->getParent()) return;
    // The icon and the marker may have different parents, so the position goes through world
    // coordinates and back into the marker's own space.
    const cocos2d::CCPoint world = chosen->getParent()->convertToWorldSpace(chosen->getPosition());
    m_pChooseMarker->setPosition(m_pChooseMarker->getParent()->convertToNodeSpace(world));
}

void RoleCreationLayer::refreshNamePictures() {
    for (unsigned int p = 1; p <= rolecreationscene_detail::kProfessionCount; ++p) {
        if (cocos2d::CCNode* picture = findPart(kTagNamePictureBase + static_cast<int>(p)))
            picture->setVisible(p == m_uProfession);
    }
}

// A value equal to kRatingMax gives 100 and half of it gives 50. The conversion to float comes
// first, so the fraction is kept; values beyond the maximum are not cut here.
float RoleCreationLayer::RatingPercent(int value) {
    return static_cast<float>(value) / kRatingMax * 100.0f;
}

const ProfessionEvaluate* RoleCreationLayer::RatingRow(unsigned int profession) {
    // Row n of the list is profession n (row 0 is the list's title row);
    // beyond the list the last row stands. The table loader fills the list
    // without a lock: read only once it is published.
    if (!theAtt.isGlobalDatabaseLoaded()) return nullptr;
    return ClampedCSVRow(theAtt.professionEvaluates, static_cast<long>(profession));
}

// Without a published table the row is null and the bars go to 0, instead of keeping the ratings
// of the profession shown before.
void RoleCreationLayer::refreshRatings() {
    const ProfessionEvaluate* row = RatingRow(m_uProfession);
    const int values[3] = {row ? row->value1 : 0, row ? row->value2 : 0, row ? row->value3 : 0};
    for (int i = 0; i < 3; ++i) {
        if (CProgressTimer* bar = dynamic_cast<CProgressTimer*>(findPart(kTagRatingBase + 1 + i)))
            bar->setPercentage(RatingPercent(values[i]));
    }
}

cocos2d::CCNode* RoleCreationLayer::getStandingFigure() {
    return getChildByTag(kTagFigure);
}

// Replaces the standing figure by one from the given file and fades it in. Without the anchor node
// nothing changes, and the old figure stays.
void RoleCreationLayer::setProfAnimation(const char* file, float fadeSeconds) {
    using namespace rolecreationscene_detail;
    cocos2d::CCNode* anchor = findPart(kTagFigureAnchor);
    if (!anchor) return;
    // The old sprite leaves the layer before the new one joins, so that at most one child carries
    // kTagFigure.
    if (cocos2d::CCNode* old = getChildByTag(kTagFigure)) old->removeFromParentAndCleanup(true);
    if (m_pRoleShape) m_pRoleShape->Detach();
    m_pRoleShape.CreateInstance();
    // A figure on a screen, not on the ground of a map.
    m_pRoleShape->Flags |= kShapeNoShadow;
    // Loaded now, so the figure is in place from its first frame.
    m_pRoleShape->set_SpriteFile(file, false);
    m_pRoleShape->set_ActName(kStandAction, true, false, 0);
    cocos2d::CCSprite* node = m_pRoleShape->GetSprite();
    if (!node) return;
    // Measured in the anchor's own space, so this lift follows the anchor's scale, while the
    // second one is added in the layer's space. With an unscaled anchor 200 wide whose corner is
    // at (300, 50), the point is (400, 70) and then (400, 90).
    const cocos2d::CCPoint local(anchor->getContentSize().width * 0.5f, kFigureLift);
    cocos2d::CCPoint at = convertToNodeSpace(anchor->convertToWorldSpace(local));
    at.y += kFigureLift;
    // Placed before it joins the layer: the shape would otherwise give the
    // sprite its map depth in place of the figure's z-order.
    m_pRoleShape->set_Location(at, 0);
    // The sprite hangs on its bottom middle, so figures of different sizes stand on the same spot.
    m_pRoleShape->SetAnchor(0.5f, 0.0f);
    // Through the shape, so that the animation's own scale stays under it.
    m_pRoleShape->set_Scale(kFigureScale);
    addChild(node, kFigureZOrder, kTagFigure);
    node->setOpacity(0);
    node->runAction(cocos2d::CCFadeIn::create(fadeSeconds));
}

// Picks one word of a list separated by single blanks. For "A B C" and 7 the index is 7 % 3 = 1,
// which gives "B". Two blanks in a row make an empty word, which counts as a choice like the
// others.
kdx_singlebyte::XString RoleCreationLayer::PickNameWord(const kdx_singlebyte::XString& list,
                                                        int randomValue) {
    using namespace rolecreationscene_detail;
    if (list.IsEmpty()) return kdx_singlebyte::XString();
    std::vector<kdx_singlebyte::XString> words;
    long start = 0;
    for (;;) {
        const long space = list.Find(' ', start);
        // The rest after the last blank is a word too, so the vector holds at least one entry and
        // the modulo below cannot divide by zero.
        if (space < 0) {
            words.push_back(list.Mid(start));
            break;
        }
        words.push_back(list.Mid(start, space - start));
        start = space + 1;
    }
    // A negative number is taken as 0 and picks the first word. The trimming removes tabs and line
    // breaks that the file's formatting leaves around a word.
    const unsigned int value = randomValue < 0 ? 0u : static_cast<unsigned int>(randomValue);
    return Trimmed(words[value % words.size()]);
}

kdx_singlebyte::XString RoleCreationLayer::pickFromList(const char* element) {
    using namespace rolecreationscene_detail;
    // A missing or empty list gives the translated default word, so a name can still be offered
    // when the file lacks one of its lists.
    kdx_singlebyte::XmlNode* node = m_xmlName.FindFirstNode(element);
    if (!node || node->m_NameText.value.IsEmpty())
        return kdx_singlebyte::XString(__language_translate_utf8(kDefaultName));
    return PickNameWord(node->m_NameText.value, KDX::RandomSource::Next());
}

// Joins a word of the first list and one of the second without a separator, since a blank would be
// refused by CheckRoleName. Profession 3 draws from the female list, the others from the male one.
kdx_singlebyte::XString RoleCreationLayer::getNewName() {
    kdx_singlebyte::XString name = pickFromList("first_name");
    name += pickFromList(m_uProfession == Profession_3 ? "last_name_female" : "last_name_male");
    return name;
}

void RoleCreationLayer::randNewName() {
    CTextField* field = dynamic_cast<CTextField*>(findPart(kTagNameField));
    if (!field) {
        cocos2d::CCLog("RoleCreationLayer : cannot find pTextField by tag[%d]", kTagNameField);
        return;
    }
    field->setString(getNewName().c_str());
}

// Tests in a fixed order and reports the first failure, so a name with both a forbidden sign and a
// forbidden word is reported for the sign. An untouched field may hand out its placeholder, which
// therefore counts as empty. No length is tested here.
RoleCreationLayer::NameCheck RoleCreationLayer::CheckRoleName(
    const char* name, const char* placeholder, const std::vector<kdx_singlebyte::XString>& forbiddenWords) {
    if (!name || !*name || (placeholder && std::strcmp(name, placeholder) == 0)) return kNameEmpty;
    // Compares byte by byte, which suits UTF-8: the bytes of a Chinese character are all 0x80 or
    // higher and cannot match the ASCII signs of the list.
    if (std::strpbrk(name, c_pszInvalidCharOfName)) return kNameInvalidChar;
    if (QMBaseChat::findKeywords(kdx_singlebyte::XString(name), forbiddenWords)) return kNameForbiddenWord;
    return kNameAccepted;
}

kdx_singlebyte::XString RoleCreationLayer::NameCheckMessage(NameCheck check) {
    using namespace rolecreationscene_detail;
    switch (check) {
        case kNameEmpty:
            return kdx_singlebyte::XString(__language_translate_utf8(kEnterName));
        case kNameInvalidChar: {
            kdx_singlebyte::XString text(__language_translate_utf8(kInvalidChars));
            text += '\n';
            text += kInvalidPrintable;
            return text;
        }
        case kNameForbiddenWord:
            return kdx_singlebyte::XString(__language_translate_utf8(kForbiddenWord));
        // An accepted name has no message; canCreateRole does not ask for one in that case.
        default:
            return kdx_singlebyte::XString();
    }
}

// The mask 1 asks for the first button alone. With autoPress that button presses itself after 5 s,
// so the refusal closes without the player. The box can be null, for example without a running
// scene, and then nothing is shown.
void RoleCreationLayer::showMessage(const char* text, bool autoPress) {
    using namespace rolecreationscene_detail;
    MessageLayer* box = MessageLayer::create(text, 1, nullptr);
    if (box && autoPress) box->setBtnText(1, __language_translate_utf8(kOk), kMessageAutoSeconds);
}

// Checks the field's text and stores it only when it is accepted. A missing field gives a null
// name, which is treated like an empty one and leads to the request to enter a name.
bool RoleCreationLayer::canCreateRole() {
    CTextField* field = dynamic_cast<CTextField*>(findPart(kTagNameField));
    const char* name = field ? field->getString() : nullptr;
    const char* placeholder =
        field && field->getTextField() ? field->getTextField()->getPlaceHolder() : nullptr;
    const NameCheck check = CheckRoleName(name, placeholder, QMBaseChat::__keywords());
    if (check != kNameAccepted) {
        showMessage(NameCheckMessage(check).c_str(), true);
        return false;
    }
    // The name cannot be null here, because CheckRoleName reports null as kNameEmpty and the
    // method has returned by then.
    m_strName = name;
    return true;
}

// ---- RoleCreationScene ----

RoleCreationScene::RoleCreationScene() : m_pRoleCreationLayer(nullptr) {
    // The game's touches reach the layer through the scene.
    setTouchFlags(getTouchFlags() | cocos2d::kCCNodeTouchPassOn);
}

RoleCreationScene::~RoleCreationScene() {}

RoleCreationScene* RoleCreationScene::create() {
    RoleCreationScene* scene = new RoleCreationScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    cocos2d::CCReleaseFailedInit(scene);
    return nullptr;
}

// The layout builder is given this scene as the parent, and the layer gets its own setup
// afterwards through initialize. The scene fails as a whole when either step fails, so a finished
// scene has a working layer.
bool RoleCreationScene::init() {
    if (!cocos2d::CCScene::init()) return false;
    RoleCreationLayer* layer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<RoleCreationLayer>(
        RoleCreationLayer::kLayoutPath, this);
    if (!layer || !layer->initialize()) {
        // A layer that was built but could not be set up is taken off again, with its actions and
        // timers stopped, before the scene reports failure.
        if (layer) layer->removeFromParentAndCleanup(true);
        cocos2d::CCLog("RoleCreationScene::init() failed: failed to create RoleCreationLayer");
        return false;
    }
    // Stored only after initialize has succeeded, so the members do not point to the layer removed
    // above.
    m_pRoleCreationLayer = layer;
    layers[GLSLC_MainLayer] = layer;
    return true;
}

}  // namespace Tessarine
