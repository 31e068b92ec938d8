/*
 * Runs the arena dialog: the player's record and rank award, a grid of rival cards, the menu of
 * actions on the selected card, the paid cool-down reset and the history list. Showing the layer
 * subscribes it to the hero's athletics subject and requests the record. Subject events then come
 * to Refresh, where kinds 0 and 1 redraw the record and end with a query for the rivals, kind 2
 * fills the cards and kind 3 goes to the history dialog. Buttons act on the one selected card and
 * identify a player by the name its label shows. The gold questions are answered through plain
 * functions, so the place to challenge waits in a process-wide variable between question and
 * answer.
 */
#include "ui/screens/main/AthleticsLayer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "battle/BattleNpcAttribute.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "net/NetPacket.h"
#include "subject/ClockSeconds.h"
#include "subject/QMAthleticsSubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/RoleAttribute.h"
#include "tables/SceneAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StandFigure.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/PlayerNameRequests.h"
#include "unit/FashionPacketHandlers.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace athleticslayer_detail {

typedef kdx_singlebyte::XString XString;

// 139 goes out with no body, 141 carries the place to challenge as an int, and 52 and 121 carry a
// player's name through SendName.
const unsigned short c_PacketRecord = 139;
const unsigned short c_PacketChallenge = 141;
const unsigned short c_PacketPlayerInfo = 52;
const unsigned short c_PacketAddFriend = 121;

const unsigned int c_OwnNameToastSeconds = 3;
// The figure stands on the stand's point this high, then is raised again.
const float c_FigureLift = 20.0f;
const float c_FigureRaise = 10.0f;
const cocos2d::CCRect c_NoMargins(0, 0, 0, 0);
const int c_PortraitZOrder = -2;
const int c_PortraitTag = -3;
// Entry of the ui-data image list for a head without a picture.
const unsigned int c_DefaultHeadImage = 20;

// The cool-down question waits with this place (1-6); one value for the
// whole process, as there is one question at a time.
unsigned int g_pendingSlot = 0;

// Gives an empty pointer while there is no application object, and Subject passes that on, so
// callers test the result before each use instead of assuming a logged-in hero.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

stl::shared_ptr<QMAthleticsSubject> Subject() {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->QuerySubject<QMAthleticsSubject>("Athletics") : stl::shared_ptr<QMAthleticsSubject>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// Seconds between two absolute times, cut to what a count-down can show.
unsigned int SecondsUntil(int64_t end, int64_t now) {
    if (end <= now) return 0;
    const int64_t left = end - now;
    return left > static_cast<int64_t>(UINT_MAX) ? UINT_MAX : static_cast<unsigned int>(left);
}

void Toast(const char* text, unsigned int seconds) {
    TipInfoLayer::create(__language_translate_utf8(text), seconds, false);
}

// With no application object the packet is dropped silently, and the caller gets no sign of it.
void Send(NetPacket& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

// True once the player has chosen not to be asked about the cool-down price again. The stored text
// is read as a number, so anything that does not begin with a non-zero number still leads to the
// question.
bool AffirmKeySet() {
    AppDelegate* app = sharedAppDelegate();
    return app && std::atoi(app->getProfile().FindAttribValueEx(AthleticsLayer::kCoolDownAffirmKey).c_str()) != 0;
}

// Writes the key only when the answer carries the switch-off bit. Callers check for the confirming
// bit first, so a declined question never turns later questions off.
void StoreAffirmKey(unsigned int flags) {
    AppDelegate* app = sharedAppDelegate();
    if (app && (flags & MessageLayer::kResultSwitchOff))
        app->getProfile().AddAttribEx(AthleticsLayer::kCoolDownAffirmKey) = "1";
}

// Asks whether to spend the gold and hands the closing flags to the given function. That is a
// plain function pointer with no object bound to it, so the answer does not depend on the layer,
// but anything it needs, such as the place to challenge, must be kept elsewhere.
void AskGold(const char* format, unsigned int price, void (*answer)(unsigned int)) {
    XString text;
    text.Format(__language_translate_format_utf8(format), static_cast<int>(price));
    // The price appears twice, once inside the text and once as the value beside the gold icon, so
    // both must come from the same number.
    if (MessageWithValueLayer* box = MessageWithValueLayer::create(text, ValueIconShow_Gold, price, nullptr, false)) {
        box->setBtnText(1, __language_translate_utf8("确 定"));
        box->m_CloseDelegate = KDX::Delegate<void(unsigned int)>(answer);
    }
}

// Does nothing for a null node or for one that is no label. The refresh code relies on this: a
// layout lacking one of the tags loses that text and nothing else.
void SetLabel(cocos2d::CCNode* node, const XString& text) {
    if (cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(node))
        label->setString(text.c_str());
}

void SetAligned(cocos2d::CCNode* node, const XString& text, cocos2d::CCTextAlignment alignment) {
    // Narrower than SetLabel: only a CCLabelTTF is changed, because the alignment setter belongs
    // to that class. Another kind of label under the tag keeps its old text.
    if (cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node)) {
        label->setHorizontalAlignment(alignment);
        label->setString(text.c_str());
    }
}

void SetEnabled(cocos2d::CCNode* node, bool enabled) {
    if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(node)) item->setEnabled(enabled);
}

void SetShown(cocos2d::CCNode* node, bool shown) {
    if (node) node->setVisible(shown);
}

const BattleNpcAttribute* FindNpc(unsigned int id) {
    // Null when the table has no such id; refreshRivals then falls back to the default head and
    // level 1. The record belongs to the table, so callers must not free it.
    return AttributeContent::__LoadAttributeList__<BattleNpcAttribute>("db/BattleNpcAttribute.xml").FindAttribute(id);
}

// Looks through the whole table and returns the first record with this profession, as the
// profession is a field here and not the key. Null when none matches.
const HeroAttribute* HeroOfProfession(unsigned int profession) {
    for (const REF<HeroAttribute>& record :
         AttributeContent::__LoadAttributeList__<HeroAttribute>("db/HeroAttribute.xml").records)
        if (record && static_cast<unsigned int>(record->Profession) == profession) return record.get();
    return nullptr;
}

}  // namespace athleticslayer_detail

namespace ald = athleticslayer_detail;

// ---- the opponent card ----

const char* const AthleticsUnit::kLayoutPath = "ui/config/activity/ui_config_athletics_unit.xml";

AthleticsUnit::AthleticsUnit() : m_unIndex(0), m_bNpc(false) {
    // The click bit is added to the flags the base class has set, so the other touch handling
    // stays as it was.
    setTouchFlags(getTouchFlags() | static_cast<unsigned int>(cocos2d::kCCTouchEventClick));
}

bool AthleticsUnit::initAfterCreate() {
    CommonLayer::initAfterCreate();
    // The name label still holds the layout's text here. It must be saved before refreshRivals
    // first writes a player's name over it, since cards that later hold an NPC are given this text
    // back.
    m_layoutName = getName();
    return true;
}

// Reads the name back from the label, so the label is the card's only record of who stands on it.
// The chat, info, friend and challenge buttons all use this text; changing how the name is
// decorated on screen would change what they send.
kdx_singlebyte::XString AthleticsUnit::getName() {
    cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(NodeUtil::getDeepChildByTag(this, kNameTag));
    return label && label->getString() ? kdx_singlebyte::XString(label->getString()) : kdx_singlebyte::XString();
}

unsigned int AthleticsUnit::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                 cocos2d::CCTouch* touch) {
    // The base class handles the event first and its answer is returned unchanged; selecting the
    // card is a side effect of a click and does not alter whether the touch counts as taken.
    const unsigned int taken = CommonLayer::rnOnNativeTouchEvent(point, event, touch);
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick)) {
        CMainGameLayer* main = ald::MainLayer();
        if (AthleticsLayer* arena = main ? main->getAthleticsLayer() : nullptr) arena->SetSelect(this);
    }
    return taken;
}

// ---- the history ----

const char* const AthleticsHistoryUnit::kLayoutPath = "ui/config/activity/ui_config_jjc_history.xml";
const char* const AthleticsHistoryUnit::kLineTemplate = "common_label_AthleticsHistory";

AthleticsHistoryUnit::AthleticsHistoryUnit() : m_bPending(false) {}

bool AthleticsHistoryUnit::initAfterCreate() {
    CommonLayer::initAfterCreate();
    return true;
}

cocos2d::SEL_MenuHandler AthleticsHistoryUnit::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnClose") == 0) return menu_selector(AthleticsHistoryUnit::btnCloseCallBack);
    return CommonLayer::getMenuSelectorFunc(name);
}

// Fills the list from the subject's lines. The dialog makes itself visible only if the player
// asked for the history; without that the list is renewed quietly. A different kind or a null
// subject just cancels the request.
void AthleticsHistoryUnit::Refresh(QMAthleticsSubject* subject, int kind) {
    if (kind != 3 || !subject) {
        m_bPending = false;
        return;
    }
    if (m_bPending) setVisible(true);
    CommonPageScroll* list = dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kListTag));
    if (list) {
        // Emptied first, since the subject holds the complete history and adding to the old units
        // would show each line twice.
        list->clear();
        UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
        for (const kdx_singlebyte::XString& line : subject->history) {
            cocos2d::CCNode* unit = mgr->createNodeFromCommonCtlName<CommonNode>(kLineTemplate, nullptr);
            if (!unit) continue;
            ald::SetLabel(NodeUtil::getDeepChildByTag(unit, kLineLabelTag), line);
            // Using the present unit count as the position appends the line, so the list keeps the
            // subject's order even when a line whose template failed to load was skipped.
            list->addUnit(unit, list->getUnitCounts(), false, false);
        }
        list->placePages(true, true, 0);
        list->setContentOffset(cocos2d::CCPoint(0, 0));
    }
    m_bPending = false;
}

void AthleticsHistoryUnit::keyBackClicked() {
    setVisible(false);
    // Cancels a request still under way, so an answer that arrives after closing does not open the
    // dialog again.
    m_bPending = false;
    // Off the main layer's UI stack when the arena put it there.
    if (CMainGameLayer* main = ald::MainLayer()) main->popTopmostUI(this, false);
}

void AthleticsHistoryUnit::btnCloseCallBack(cocos2d::CCObject*) {
    keyBackClicked();
}

// ---- the arena dialog ----

const char* const AthleticsLayer::kLayoutPath = "ui/config/activity/ui_config_athletics_layer.xml";
const char* const AthleticsLayer::kCoolDownAffirmKey = "Affirm/athletics/cooldown";

AthleticsLayer::AthleticsLayer() : m_pSelected(nullptr), m_pFigure(), m_wpSubject() {}

AthleticsLayer::~AthleticsLayer() {
    // The subject can outlive this layer, and its event would otherwise keep a delegate to a
    // destroyed object.
    unsubscribe();
    dropFigure();
}

bool AthleticsLayer::initAfterCreate() {
    CommonFullScreenFuncLayer::initAfterCreate();
    m_pSelected = nullptr;
    if (CommonGrid* grid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kGridTag))) {
        UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
        for (unsigned int i = 0; i < kCardCount; ++i) {
            AthleticsUnit* card = mgr->createLayerWithXmlByPath<AthleticsUnit>(AthleticsUnit::kLayoutPath, nullptr);
            if (!card) continue;
            // The card's index equals its grid position and its place in the subject's rivals
            // array. btnChallenge derives the server's place from it, so the three must stay in
            // step.
            card->setIndex(i);
            grid->addUnit(card, i, i, false);
        }
        grid->placeUnits(false);
    }
    ald::SetShown(NodeUtil::getDeepChildByTag(this, kActionMenuTag), false);
    dropFigure();
    return true;
}

cocos2d::SEL_MenuHandler AthleticsLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    // The base class is asked first, so a button name it already knows cannot be taken over by the
    // list below.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return handler;
    if (std::strcmp(name, "btnBuyChallengeNum") == 0) return menu_selector(AthleticsLayer::btnBuyChallengeNum);
    if (std::strcmp(name, "btnInfo") == 0) return menu_selector(AthleticsLayer::btnInfo);
    if (std::strcmp(name, "btnChat") == 0) return menu_selector(AthleticsLayer::btnChat);
    if (std::strcmp(name, "btnAddFriend") == 0) return menu_selector(AthleticsLayer::btnAddFriend);
    if (std::strcmp(name, "btnChallenge") == 0) return menu_selector(AthleticsLayer::btnChallenge);
    if (std::strcmp(name, "btnCooldown") == 0) return menu_selector(AthleticsLayer::btnCooldown);
    if (std::strcmp(name, "btnTopList") == 0) return menu_selector(AthleticsLayer::btnTopList);
    // The layout's "btnFight" opens the history; fights are started by "btnChallenge".
    if (std::strcmp(name, "btnFight") == 0) return menu_selector(AthleticsLayer::btnHistory);
    return nullptr;
}

AthleticsUnit* AthleticsLayer::getCard(unsigned int index) {
    CommonGrid* grid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kGridTag));
    return grid ? dynamic_cast<AthleticsUnit*>(grid->getUnit(index)) : nullptr;
}

void AthleticsLayer::subscribe() {
    // Leaves the earlier subject first, so showing the layer twice in a row does not register
    // Refresh twice and run each event double.
    unsubscribe();
    const stl::shared_ptr<QMAthleticsSubject> subject = ald::Subject();
    if (!subject) return;
    subject->event += QMAthleticsSubject::AthleticsEvent::DelegateType(this, &AthleticsLayer::Refresh);
    // Remembered weakly: the layer can later leave exactly the subject it joined, even if the hero
    // has another by then, without keeping that subject alive.
    m_wpSubject = subject;
}

void AthleticsLayer::unsubscribe() {
    if (stl::shared_ptr<QMAthleticsSubject> subject = m_wpSubject.lock())
        subject->event -= QMAthleticsSubject::AthleticsEvent::DelegateType(this, &AthleticsLayer::Refresh);
    m_wpSubject = stl::weak_ptr<QMAthleticsSubject>();
}

void AthleticsLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) {
        unsubscribe();
        CLeadInfoLayer::Close(nullptr);
        return;
    }
    CLeadInfoLayer::Close(nullptr);
    CLeadInfoLayer::ShowLead(kShowGuideStep, this, nullptr);
    // Joined before the record is requested below, so the layer is already listening when the
    // answer arrives.
    subscribe();
    // Showing drops the selection; the cards wait for the server's answer.
    SetSelect(m_pSelected);
    // Hidden cards come back one by one in refreshRivals, so rivals from an earlier visit are not
    // offered for a challenge while the new list is on its way.
    for (unsigned int i = 0; i < kCardCount; ++i) ald::SetShown(getCard(i), false);
    NetPacket_Null packet(ald::c_PacketRecord);
    ald::Send(packet);
}

// ---- refreshing ----

void AthleticsLayer::Refresh(QMAthleticsSubject* subject, int kind) {
    if (!subject) return;
    switch (kind) {
        case 0:
        case 1:
            refreshRecord(*subject);
            rebuildFigure();
            break;
        case 2:
            refreshRivals(*subject);
            rebuildFigure();
            break;
        // The history dialog gets its data through this layer's subscription. While the arena is
        // hidden the layer is unsubscribed, and no history answer passes through here.
        case 3: {
            CMainGameLayer* main = ald::MainLayer();
            AthleticsHistoryUnit* history = main ? main->getAthleticsHistoryUnit() : nullptr;
            if (!history) break;
            // Read before the call, because the history's Refresh clears the flag on every path
            // and the test below would then never succeed.
            const bool asked = history->isPending();
            history->Refresh(subject, kind);
            // On the UI stack, above this full-screen dialog: a plain child of
            // the main layer would show under it.
            if (asked && history->isVisible()) main->pushCenterUI(history);
            break;
        }
        default:
            break;
    }
}

void AthleticsLayer::refreshRecord(QMAthleticsSubject& subject) {
    const stl::shared_ptr<QMHeroUnit> hero = ald::LeadHero();
    ald::XString text;
    text.Format(__language_translate_format_utf8("第%d名"), static_cast<int>(subject.currentRank));
    ald::SetLabel(NodeUtil::getDeepChildByTag(this, kRankTag), text);
    // Used may be above five after a purchase: the rest never goes below 0.
    const unsigned int used = subject.challengesUsed;
    // The comparison must come before the subtraction, which is unsigned and would wrap to a huge
    // number. With five a day, 2 used shows 3 and 7 used shows 0.
    const int left = used >= QMAthleticsSubject::c_ChallengesPerDay
                         ? 0
                         : static_cast<int>(QMAthleticsSubject::c_ChallengesPerDay - used);
    text.Format("%d", left);
    ald::SetLabel(NodeUtil::getDeepChildByTag(this, kChallengesLeftTag), text);
    if (hero) {
        text.Format(__language_translate_format_utf8("等级： %d"), hero->get_Level());
        ald::SetAligned(NodeUtil::getDeepChildByTag(this, kLevelTag), text, cocos2d::kCCTextAlignmentLeft);
        text.Format(__language_translate_format_utf8("战力： %d"), static_cast<int>(hero->CombatValue_TotalValue()));
        ald::SetAligned(NodeUtil::getDeepChildByTag(this, kCombatTag), text, cocos2d::kCCTextAlignmentLeft);
    }
    // Buying is offered only after at least one challenge has been used.
    ald::SetEnabled(NodeUtil::getDeepChildByTag(this, kBuyButtonTag), used != 0);

    int money = 0;
    int prestige = 0;
    // GetAward takes a signed rank. Without the cap a rank above INT_MAX would turn negative and
    // be looked up as if it stood above first place.
    const int rank = subject.currentRank > static_cast<unsigned int>(INT_MAX) ? INT_MAX
                                                                                : static_cast<int>(subject.currentRank);
    GetAward(money, prestige, rank);
    if (IconValueCtl* icon = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kAwardMoneyTag)))
        icon->setString(MoneyConvert(money));
    if (IconValueCtl* icon = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kAwardPrestigeTag)))
        icon->setValue(prestige);

    int64_t now = 0;
    // Without a clock reading both counters below show 0 and the cool-down sign is hidden, as no
    // remaining time can be worked out.
    const bool clock = ClockSeconds(now);
    if (TimeCountCtl* count = dynamic_cast<TimeCountCtl*>(NodeUtil::getDeepChildByTag(this, kRefreshCountTag))) {
        // A time already reached shows 0 and asks for nothing: the record
        // that carried it has just arrived.
        const unsigned int secs = clock ? ald::SecondsUntil(subject.refreshTime, now) : 0;
        if (secs > 0) {
            count->setListener(this, static_cast<TimeCountCtl::EndHandler>(&AthleticsLayer::OnTimerOut));
            count->setSecs(secs, 1, 0);
        } else {
            // The listener is taken off before the count is set to 0, so a handler from an earlier
            // run does not stay attached to a counter that is no longer counting. The cool-down
            // counter below follows the same order.
            count->setListener(nullptr, static_cast<TimeCountCtl::EndHandler>(nullptr));
            count->setSecs(0, 0, 0);
        }
    }
    cocos2d::CCNode* sign = NodeUtil::getDeepChildByTag(this, kCoolDownSignTag);
    if (TimeCountCtl* count = dynamic_cast<TimeCountCtl*>(NodeUtil::getDeepChildByTag(this, kCoolDownCountTag))) {
        // The end second itself already counts as free, which matches the tests in btnCooldown and
        // btnChallenge; here and there the same bound must be used.
        if (clock && now < subject.coolDownEnd) {
            count->setListener(this, static_cast<TimeCountCtl::EndHandler>(&AthleticsLayer::OnCDTimerOut));
            count->setSecs(ald::SecondsUntil(subject.coolDownEnd, now), 1, 0);
            ald::SetShown(sign, true);
        } else {
            count->setListener(nullptr, static_cast<TimeCountCtl::EndHandler>(nullptr));
            count->setSecs(0, 0, 0);
            ald::SetShown(sign, false);
        }
    }
    // Each record refresh asks for the rivals, whose answer comes back as kind 2. refreshRivals
    // makes no query itself, so the two do not feed each other in a loop.
    subject.QueryForward();
}

// Writes rival v onto card v until a card is missing or a rank of 0 ends the list. Every label on
// a used card is rewritten, because the same card may have held another player or an NPC before.
void AthleticsLayer::refreshRivals(QMAthleticsSubject& subject) {
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    for (unsigned int v = 0; v < kCardCount; ++v) {
        AthleticsUnit* card = getCard(v);
        if (!card) break;
        const NetPacket_AthleticsForward::AthleticsUnit& rival = subject.rivals[v];
        if (rival.rank == 0) {
            // The list ends here; later cards keep what they showed.
            card->setVisible(false);
            break;
        }
        card->setVisible(true);
        // Profession 0 marks an NPC, and it decides how levelOrNpcId is read: as an id in the NPC
        // table for an NPC, as the level itself for a player.
        const bool npc = rival.profession == 0;
        card->setNpc(npc);

        ald::XString text;
        text.Format(__language_translate_format_utf8("第%u名"), static_cast<unsigned int>(rival.rank));
        ald::SetLabel(NodeUtil::getDeepChildByTag(card, AthleticsUnit::kRankTag), text);

        const BattleNpcAttribute* record = npc ? ald::FindNpc(rival.levelOrNpcId) : nullptr;
        ald::XString portrait;
        if (npc) {
            if (record) portrait = record->HeadIcon;
        } else {
            if (const HeroAttribute* hero = ald::HeroOfProfession(rival.profession)) portrait = hero->HeadIcon;
            // Runs after the profession's ordinary head is set and replaces it only for the
            // combinations it knows; otherwise the ordinary head stays.
            GetVipHeadString(rival.fashionId, rival.profession, portrait);
        }
        // Catches an NPC missing from the table, an unknown profession and a record without a
        // picture, so a reused card does not keep the previous rival's head.
        if (portrait.IsEmpty()) portrait = mgr->get_ImgPath(ald::c_DefaultHeadImage);
        if (cocos2d::CCNode* head = NodeUtil::getDeepChildByTag(card, AthleticsUnit::kPortraitTag))
            NodeUtil::createBgImageNoDelay(head, portrait.c_str(), ald::c_NoMargins, ald::c_PortraitZOrder,
                                           ald::c_PortraitTag, false);

        // An NPC card shows the layout's name, also after a player stood there.
        ald::SetAligned(NodeUtil::getDeepChildByTag(card, AthleticsUnit::kNameTag),
                        npc ? card->getLayoutName() : rival.roleName, cocos2d::kCCTextAlignmentCenter);
        const unsigned int level =
            npc ? (record ? static_cast<unsigned int>(record->Level) : 1u) : rival.levelOrNpcId;
        text.Format(__language_translate_format_utf8("%u级"), level);
        ald::SetAligned(NodeUtil::getDeepChildByTag(card, AthleticsUnit::kLevelTag), text,
                        cocos2d::kCCTextAlignmentCenter);

        int money = 0;
        int prestige = 0;
        GetAward(money, prestige, static_cast<int>(rival.rank));
        cocos2d::CCNode* combat = NodeUtil::getDeepChildByTag(card, AthleticsUnit::kCombatTag);
        // The control the layout puts under this tag decides what is shown: a label gets the
        // rival's combat power, an IconValueCtl gets the award money of the rival's rank.
        if (dynamic_cast<cocos2d::CCLabelProtocol*>(combat)) {
            text.Format(__language_translate_format_utf8("战力：%u"), rival.combatPower);
            ald::SetLabel(combat, text);
        } else if (IconValueCtl* icon = dynamic_cast<IconValueCtl*>(combat)) {
            icon->setString(MoneyConvert(money));
        }
        if (IconValueCtl* icon =
                dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(card, AthleticsUnit::kPrestigeTag)))
            icon->setValue(prestige);
    }
}

// ---- the player's figure ----

void AthleticsLayer::dropFigure() {
    if (!m_pFigure) return;
    // Detached before the reference is released, as letting go of the reference alone would not
    // take the figure out of the scene if something else still holds it.
    m_pFigure->Detach();
    m_pFigure = REF<ActionShape>();
}

void AthleticsLayer::rebuildFigure() {
    const stl::shared_ptr<QMHeroUnit> hero = ald::LeadHero();
    if (!hero) return;
    // The worn fashion's action file comes first, and the hero's own is used when no fashion
    // record is found.
    const FashionAttribute* fashion = FindFashionRecord(static_cast<uint32_t>(hero->profession),
                                                        static_cast<uint32_t>(hero->fashionClassify), false);
    ald::XString file;
    if (fashion)
        file = fashion->ActFile;
    else if (hero->attribute)
        file = hero->attribute->Action;

    CommonLayer* stand = dynamic_cast<CommonLayer*>(NodeUtil::getDeepChildByTag(this, kStandTag));
    if (!stand) return;
    // The old figure goes only once a stand is known to exist, so a failed lookup leaves the
    // present figure in place rather than none.
    dropFigure();
    StandFigurePlace place;
    place.lift = ald::c_FigureLift;
    place.raise = ald::c_FigureRaise;
    place.zOrder = kFigureZOrder;
    place.scale = kFigureScale;
    PlaceStandFigure(m_pFigure, *this, *stand, file, place);
}

// ---- awards and heads ----

void AthleticsLayer::GetVipHeadString(unsigned int tier, unsigned char profession, kdx_singlebyte::XString& out) {
    if (tier < 1 || tier > 3) return;
    const char* stem = nullptr;
    if (profession == 2) stem = "icon/head/wuhun";
    if (profession == 3) stem = "icon/head/mingyan";
    if (!stem) return;
    out.Format("%s%u.png", stem, tier);
}

// Prestige comes straight from the table row, while money is recomputed by the bracket's formula.
// Both are 0 when no row is found, so callers need no check of their own.
void AthleticsLayer::GetAward(int& money, int& prestige, int rank) {
    money = 0;
    prestige = 0;
    const AthleticsAwardAttribute* row = FindAthleticsAwardByRank(
        AttributeContent::__LoadAttributeList__<AthleticsAwardAttribute>("db/AthleticsAwardAttribute.xml"), rank);
    if (!row) return;
    money = row->Money;
    prestige = row->Prestige;
    // Single precision as the award rules were written; the bracket's rank
    // decides the formula even where a short table gave its last row.
    const float b = static_cast<float>(rank - 50);
    float formula = 0.0f;
    switch (AthleticsAwardAttribute::PositionOfRank(rank)) {
        case 50:
            formula = (280.0f - b) * 50.0f;
            break;
        case 51:
            formula = (235.0f - 0.4f * b) * 50.0f;
            break;
        case 52:
            formula = (195.0f - 0.2f * b) * 50.0f;
            break;
        case 53:
            formula = (160.0f - 0.1f * b) * 50.0f;
            break;
        case 54:
            // Reaches 0 at b = 5500, that is rank 5550; beyond it the clamp below keeps the money
            // at 0.
            formula = (110.0f - 0.02f * b) * 50.0f;
            break;
        default:
            // A position without a formula keeps the money already taken from the table row.
            return;
    }
    // Far down the ladder the last bracket's formula falls below nothing.
    money = formula > 0.0f ? static_cast<int>(formula) : 0;
}

// ---- selecting ----

void AthleticsLayer::SetSelect(AthleticsUnit* card) {
    if (!card) return;
    // Done for deselecting too, so every call here lifts the lock btnChallenge puts on the button.
    ald::SetEnabled(NodeUtil::getDeepChildByTag(this, kChallengeButtonTag), true);
    CLeadInfoLayer::Close(nullptr);
    cocos2d::CCNode* menu = NodeUtil::getDeepChildByTag(this, kActionMenuTag);
    if (card == m_pSelected) {
        ald::SetShown(menu, false);
        m_pSelected = nullptr;
        return;
    }
    m_pSelected = card;
    if (menu) {
        // The menu is positioned in its own parent's coordinates; the layer itself serves only
        // when the menu has no parent.
        cocos2d::CCNode* space = menu->getParent() ? menu->getParent() : this;
        NodeUtil::centreOnNode(menu, space, NodeUtil::getDeepChildByTag(card, AthleticsUnit::kAnchorTag));
        menu->setVisible(true);
        // Info, chat and friend requests go by player name, and an NPC card shows just the
        // layout's text, so only the challenge remains for it.
        const bool player = !card->isNpc();
        ald::SetShown(NodeUtil::getDeepChildByTag(menu, kInfoButtonTag), player);
        ald::SetShown(NodeUtil::getDeepChildByTag(menu, kChatButtonTag), player);
        ald::SetShown(NodeUtil::getDeepChildByTag(menu, kAddFriendButtonTag), player);
    }
    if (CLeadInfoLayer::ShowLead(kSelectGuideStep, this, nullptr)) {
        // Saved only when the selection guide was really shown; reaching it also settles the
        // earlier guide step for opening the dialog.
        CLeadInfoLayer::SaveLeadInfo(kShowGuideStep);
        CLeadInfoLayer::SaveLeadInfo(kSelectGuideStep);
    }
}

// ---- challenging and the cool-down ----

unsigned int AthleticsLayer::getPendingSlot() {
    return ald::g_pendingSlot;
}

void AthleticsLayer::setPendingSlot(unsigned int slot) {
    ald::g_pendingSlot = slot;
}

void AthleticsLayer::btnChallenge(cocos2d::CCObject* sender) {
    AthleticsUnit* card = m_pSelected;
    const stl::shared_ptr<QMAthleticsSubject> subject = ald::Subject();
    if (!card || !subject) return;
    if (IsOwnName(card->getName())) {
        ald::Toast("不能挑战自己", ald::c_OwnNameToastSeconds);
        return;
    }
    // Places run against the card order: card 0 is place kCardCount and the last card is place 1.
    const unsigned int slot = kCardCount - card->getIndex();
    // Stored before any question is asked, because the selection is dropped below while the
    // question may still be open, and the answer function has no card to look at.
    ald::g_pendingSlot = slot;
    int64_t now = 0;
    if (!ClockSeconds(now)) return;
    const int64_t left = subject->coolDownEnd > now ? subject->coolDownEnd - now : 0;
    if (left < 1) {
        subject->Challenge(slot);
    } else if (ald::AffirmKeySet()) {
        // The player has switched the question off, so the answer function is called directly as
        // though the first button had been pressed.
        CooldownAndChallenge(MessageLayer::kResultFirst);
    } else {
        ald::AskGold("要花费%d元宝冷却并挑战吗?", QMAthleticsSubject::CoolDownPrice(left),
                     &AthleticsLayer::CooldownAndChallenge);
    }
    // Must come before the lock on the next line, since deselecting enables the challenge button
    // again.
    SetSelect(m_pSelected);
    // Locked until the next selection: one tap, one challenge.
    if (left < 1) ald::SetEnabled(dynamic_cast<cocos2d::CCNode*>(sender), false);
}

// Ends the cool-down and then challenges the stored place. Reached from the gold question or
// directly from btnChallenge; flags without the first button's bit mean the player declined, and
// nothing is spent or stored.
void AthleticsLayer::CooldownAndChallenge(unsigned int flags) {
    if (!(flags & MessageLayer::kResultFirst)) return;
    ald::StoreAffirmKey(flags);
    const stl::shared_ptr<QMAthleticsSubject> subject = ald::Subject();
    if (!subject) return;
    // A refused purchase (VIP level, gold) has shown why; the fight would be
    // refused by the cool-down it did not end.
    if (!subject->ResetCoolDown()) return;
    const unsigned int slot = ald::g_pendingSlot;
    // The stored place starts at 0, which stands for no card chosen, and such a value must not be
    // sent.
    if (slot < 1 || slot > kCardCount) return;
    NetPacket_Int packet(ald::c_PacketChallenge);
    packet.n1 = static_cast<int>(slot);
    ald::Send(packet);
}

void AthleticsLayer::btnCooldown(cocos2d::CCObject*) {
    const stl::shared_ptr<QMAthleticsSubject> subject = ald::Subject();
    int64_t now = 0;
    if (!subject || !ClockSeconds(now)) return;
    // Nothing is left to pay for once the end has been reached, for instance when the button is
    // tapped just as the count runs out.
    if (subject->coolDownEnd <= now) return;
    if (ald::AffirmKeySet()) {
        SetCooldown(MessageLayer::kResultFirst);
        return;
    }
    ald::AskGold("要花费%d元宝冷却?", QMAthleticsSubject::CoolDownPrice(subject->coolDownEnd - now),
                 &AthleticsLayer::SetCooldown);
}

// The counterpart of CooldownAndChallenge for the cool-down button: it only ends the wait and
// leaves the stored place alone.
void AthleticsLayer::SetCooldown(unsigned int flags) {
    if (!(flags & MessageLayer::kResultFirst)) return;
    ald::StoreAffirmKey(flags);
    if (const stl::shared_ptr<QMAthleticsSubject> subject = ald::Subject()) subject->ResetCoolDown();
}

void AthleticsLayer::btnBuyChallengeNum(cocos2d::CCObject*) {
    if (const stl::shared_ptr<QMAthleticsSubject> subject = ald::Subject()) subject->AddChallengeCount();
}

// ---- the player actions ----

void AthleticsLayer::btnInfo(cocos2d::CCObject*) {
    if (!m_pSelected) return;
    // Copied before the selection is dropped at the end, after which m_pSelected is null.
    const ald::XString name = m_pSelected->getName();
    if (IsOwnName(name))
        ald::Toast("这是自己", ald::c_OwnNameToastSeconds);
    else
        SendName(ald::c_PacketPlayerInfo, name);
    SetSelect(m_pSelected);
}

void AthleticsLayer::btnChat(cocos2d::CCObject*) {
    if (!m_pSelected) return;
    const ald::XString name = m_pSelected->getName();
    if (IsOwnName(name)) {
        ald::Toast("不能与自己私聊", ald::c_OwnNameToastSeconds);
        // Returns with the card still selected and the menu open, whereas btnInfo closes the menu
        // after its own-name message as well.
        return;
    }
    if (CMainGameLayer* main = ald::MainLayer()) main->openPrivateChatDialog(name);
    SetSelect(m_pSelected);
}

void AthleticsLayer::btnAddFriend(cocos2d::CCObject*) {
    if (!m_pSelected) return;
    SendName(ald::c_PacketAddFriend, m_pSelected->getName());
    SetSelect(m_pSelected);
}

// ---- history, top list and timers ----

void AthleticsLayer::btnHistory(cocos2d::CCObject*) {
    const stl::shared_ptr<QMAthleticsSubject> subject = ald::Subject();
    if (!subject) return;
    subject->QueryHistory();
    CMainGameLayer* main = ald::MainLayer();
    // Marks the request as the player's own, so the next kind 3 event opens the dialog. Nothing is
    // shown here, and the mark is cleared by that event or by closing the dialog.
    if (AthleticsHistoryUnit* history = main ? main->getAthleticsHistoryUnit() : nullptr) history->setPending(true);
}

void AthleticsLayer::btnTopList(cocos2d::CCObject*) {
    const stl::shared_ptr<QMAthleticsSubject> subject = ald::Subject();
    if (!subject) return;
    subject->QueryTopList();
    if (CMainGameLayer* main = ald::MainLayer()) main->openTopListDialog();
}

// The refresh time has come, so the record is requested again. Its answer runs refreshRecord,
// which starts the counter anew from the new refresh time; until then the counter rests at 0.
void AthleticsLayer::OnTimerOut() {
    NetPacket_Null packet(ald::c_PacketRecord);
    ald::Send(packet);
    if (TimeCountCtl* count = dynamic_cast<TimeCountCtl*>(NodeUtil::getDeepChildByTag(this, kRefreshCountTag)))
        count->setSecs(0, 0, 0);
}

void AthleticsLayer::OnCDTimerOut() {
    ald::SetShown(NodeUtil::getDeepChildByTag(this, kCoolDownSignTag), false);
    const stl::shared_ptr<QMAthleticsSubject> subject = ald::Subject();
    // No hint when the day's challenges are used up, as the end of the cool-down then allows
    // nothing new. With five a day, 4 used goes on and 5 used stops here.
    if (!subject || subject->challengesUsed > QMAthleticsSubject::c_ChallengesPerDay - 1) return;
    if (CMainGameLayer* main = ald::MainLayer())
        main->setMainBtnEffect(static_cast<OpenMainBtnClassify>(kArenaButtonEffect), true);
}

}  // namespace Tessarine
