/*
 * Builds and drives the page where the lead hero's acquainted persons go on visits: a grid of
 * person cards, a log of past visits, a paid speed-up, and the scene and animation that show a
 * result. Clicks and ended count-downs are passed to the famous-person subject; VisitStart,
 * VisitEnd, UpdateVisitData and UpdateVisitTime then bring cards, timers and log up to date. A
 * meeting visit runs from VisitStart through the scene timer, VisitSceneClose and SetId to
 * OnResultAnimationEnd, which may go on to ShowMessageBox. Cards are found by person ID, kept as
 * the node tag, and m_nClickedId carries the chosen person across the speed-up question.
 */
#include "ui/screens/hero/FamousVisitLayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "subject/CFamousPersonSubject.h"
#include "tables/AttributeContent.h"
#include "tables/FamousAttribute.h"
#include "tables/ItemAttribute.h"
#include "tables/MissionAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/FamousWidgets.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/FamousMeetLayer.h"
#include "ui/screens/hero/FamousVisitSceneLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/NotifyManager.h"
#include "ui/screens/mission/MissionAnimateLayer.h"
#include "unit/QMFamousUnit.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace famousvisitlayer_detail {

using kdx_singlebyte::XString;

// The %d takes the cost that VisitSpeed has clamped to INT_MAX.
const char* const kSpeedText = "此次加速需要%d个元宝，你确定要加速吗？";
const char* const kSpeedButton = "加速";
const char* const kFamousPrefix = "名人:";
const char* const kBlank = " ";
// Ordered by quality value, starting at 0; the constructor stores the translated texts in
// m_QualityNames.
const char* const kQualityNames[] = {"普通", "优良", "极品", "史诗", "巨著"};
const char* const kNoPartLog = "CFamousVisitLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kNoTemplateLog = "CFamousVisitLayer: cannot create [%s]";
// The result animations, as configuration texts holding their GUIDs.
const char* const kTalkAnimationKey = "famous/FamousTalk/words0";
const char* const kFailAnimationKey = "famous/FamousFailTalk/words1";
const char* const kGetAnimationKey = "famous/FamousGet/words3";
// The roster's main function: its red dot on the main screen.
const unsigned int kFamousFunction = 17;
// The visit data kind that carries the page's count-down.
const unsigned int kPageTimerKind = 26;
// Compared both with the type given to VisitStart and with the kind kept in a person's visitEvent,
// so the two must go on using the same value.
const unsigned int kMeetingVisit = 0;
// Values of a person's visitValue. These two lead to the meeting animations in SetId; any other
// value plays the failure animation, and 0 also suppresses the follow-up scene.
const unsigned int kResultGet = 1;
const unsigned int kResultTalk = 2;
const int kSecondsPerMinute = 60;
// The count-down modes and text format of TimeCountCtl::setSecs.
const int kCountDown = 1;
const int kClockFormat = 0;
// The tag of a card's end relay, away from the layout's parts.
const int kRelayTag = -7301;
// The relation step parts of the cut-scene player (title, bar, text).
const int kStepFirstTag = 401;
// Inclusive: the loop in SetId hides this tag as well.
const int kStepLastTag = 406;

// Null while there is no application object, so callers test the result before use.
CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// The cast yields null for a missing node and for a node of another class, so either case is
// skipped quietly and callers need no check of their own.
void SetLabel(cocos2d::CCNode* node, const XString& text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(node)) label->setString(text.c_str());
}

void SetLabelColor(cocos2d::CCNode* node, const cocos2d::ccColor3B& color) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(node)) label->setColor(color);
}

void Show(cocos2d::CCNode* node, bool visible) {
    if (node) node->setVisible(visible);
}

// Null when the card is null, has no part with the timer tag, or has a part of another class
// there.
TimeCountCtl* CardTimer(cocos2d::CCNode* card) {
    return card ? dynamic_cast<TimeCountCtl*>(
                      NodeUtil::getDeepChildByTag(card, CFamousVisitLayer::kCardTimerTag))
                : nullptr;
}

// The profile key of a person's speed-up question.
XString SpeedKeyOf(unsigned int id) {
    XString key;
    // The ID is clamped because %d reads an int. With the format left untranslated, person 12 gets
    // the key "Affirm/Cfamous/VisitSpeed/flg12", so each person's answer is remembered separately.
    key.Format(__language_translate_format_utf8(CFamousVisitLayer::kSpeedKey),
               static_cast<int>(std::min<unsigned int>(id, INT_MAX)));
    return key;
}

const ItemAttribute* ItemByGuid(const _GUID& guid) {
    // A null GUID stands for "no item" and is answered without a table lookup.
    if (guid == _GUID()) return nullptr;
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml")
        .FindAttributeByGuid(guid);
}

// The animation GUID a configuration text holds; null when missing.
_GUID AnimationGuid(const char* key) {
    const XString text = famous_visit_texts::AppConfig()(key);
    // An empty text is not parsed; it gives the null GUID directly.
    return text.IsEmpty() ? _GUID() : _String2Guid(text.c_str());
}

// The count-down of a card ends without telling which card it was: this
// relay, a child of the card, carries the person and calls the page.
class VisitTimeEndRelay : public cocos2d::CCNode {
public:
    // Both handlers take the person's ID, which the timer's own end callback does not supply.
    typedef void (CFamousVisitLayer::*IdHandler)(unsigned int);

    // The page is kept as a bare pointer. The page's grid holds the card and the card holds this
    // relay, so retaining the page here would close a reference cycle and keep all of them alive.
    static VisitTimeEndRelay* create(CFamousVisitLayer* page, IdHandler onEnd, IdHandler onRefresh) {
        VisitTimeEndRelay* relay = new VisitTimeEndRelay();
        if (!relay->init()) {
            cocos2d::CCReleaseFailedInit(relay);
            return nullptr;
        }
        relay->autorelease();
        relay->m_pPage = page;
        relay->m_onEnd = onEnd;
        relay->m_onRefresh = onRefresh;
        return relay;
    }

    void onTimeEnd() {
        // The page's handlers may rebuild the cards: keep this relay alive
        // until they are done.
        retain();
        // Both fields are read before any handler runs: a handler that leads to VisitStart or
        // UpdateVisitTime would change them while this call is still using them.
        const unsigned int id = m_nId;
        const bool refresh = m_bRefresh;
        // The end of the visit is passed on first, so the refresh that may follow works on the
        // subject's state after that call.
        if (m_pPage && m_onEnd) (m_pPage->*m_onEnd)(id);
        if (refresh && m_pPage && m_onRefresh) (m_pPage->*m_onRefresh)(id);
        release();
    }

    unsigned int m_nId = 0;
    // Set by a time synchronisation: the end also refreshes the notices.
    bool m_bRefresh = false;

private:
    VisitTimeEndRelay() : m_pPage(nullptr), m_onEnd(nullptr), m_onRefresh(nullptr) {}

    CFamousVisitLayer* m_pPage;
    IdHandler m_onEnd;
    IdHandler m_onRefresh;
};

}  // namespace famousvisitlayer_detail

const char* const CFamousVisitLayer::kSceneLayoutPath = "ui/config/ui_config_visitscene.xml";
const char* const CFamousVisitLayer::kCardTemplate = "VisitFamousInfo";
const char* const CFamousVisitLayer::kLogTemplate = "VisitEvent";
const char* const CFamousVisitLayer::kSpeedKey = "Affirm/Cfamous/VisitSpeed/flg%d";

CFamousVisitLayer::CFamousVisitLayer()
    : m_pCardGrid(nullptr),
      m_pCardScroll(nullptr),
      m_pLogGrid(nullptr),
      m_pLogScroll(nullptr),
      m_pRequired(nullptr),
      m_pSceneTimer(nullptr),
      m_pScene(nullptr),
      m_pResultAnimation(nullptr),
      m_nClickedId(0),
      m_pLastPerson(nullptr),
      m_bOfferMeetCard(false),
      m_AnimatedPerson(),
      m_bAskAfterAnimation(false),
      m_nResultStarts(0) {
    // Translated when the page is constructed; a later language change does not reach these
    // copies.
    for (const char* name : famousvisitlayer_detail::kQualityNames)
        m_QualityNames.push_back(kdx_singlebyte::XString(__language_translate_utf8(name)));
}

CFamousVisitLayer::~CFamousVisitLayer() {
    // The talk texts may still be rewritten in the shared table record if the page goes away
    // during an animation, so they are put back before anything else.
    m_TalkBackup.restore();
    // The animation lives under the roster and may outlast this page.
    if (m_pResultAnimation) {
        // The delegate holds a bare pointer to this page. It is cleared before the page's own
        // reference is released, because a surviving animation would otherwise call into a
        // destroyed object when it closes.
        m_pResultAnimation->closeCallback = KDX::Delegate<void()>();
        m_pResultAnimation->release();
        m_pResultAnimation = nullptr;
    }
    // The timer and the scene also point back at this page; both links are cut so that neither can
    // call it during or after the teardown.
    if (m_pSceneTimer) m_pSceneTimer->setListener(nullptr, static_cast<TimeCountCtl::FloatHandler>(nullptr));
    if (m_pScene) m_pScene->SetParent(nullptr);
    m_pMaster = stl::shared_ptr<QMHeroUnit>();
    m_vecColor.clear();
    m_QualityNames.clear();
}

CFamousVisitLayer* CFamousVisitLayer::create() {
    CFamousVisitLayer* layer = new CFamousVisitLayer();
    // The object is autoreleased only once init has succeeded; a caller that wants to keep the
    // layer must retain it or add it to a parent.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// ---- building and showing ----

bool CFamousVisitLayer::initAfterCreate() {
    using namespace famousvisitlayer_detail;
    if (!CommonFullScreenFuncLayer::initAfterCreate()) return false;
    CFamousLayer::InitQualityColor();
    // Copied after the roster's colour setup has run. InitVisitInfo indexes this copy by quality
    // and checks its size first.
    m_vecColor = CFamousLayer::m_vecColor;
    m_pMaster = LeadHero();
    m_bOfferMeetCard = false;

    // The scene timer, the card grid, the log grid and the required node are all mandatory: if one
    // is missing its tag is logged and the initialisation fails.
    m_pSceneTimer = NodeUtil::getDeepChildOfClassByTag<TimeCountCtl>(this, kSceneTimerTag);
    if (!m_pSceneTimer) {
        cocos2d::CCLog(kNoPartLog, kSceneTimerTag);
        return false;
    }
    // The cast picks the listener overload that takes a float handler. When the scene's time is
    // up, the timer reaches VisitSceneClose this way.
    m_pSceneTimer->setListener(this,
                               static_cast<TimeCountCtl::FloatHandler>(&CFamousVisitLayer::VisitSceneClose));
    m_pCardScroll = dynamic_cast<CommonScrollLayer*>(NodeUtil::getDeepChildByTag(this, kCardScrollTag));
    m_pCardGrid = CommonGrid::FindInScroll(m_pCardScroll, kCardGridTag);
    if (!m_pCardGrid) {
        cocos2d::CCLog(kNoPartLog, kCardGridTag);
        return false;
    }
    m_pLogScroll = dynamic_cast<CommonScrollLayer*>(NodeUtil::getDeepChildByTag(this, kLogScrollTag));
    m_pLogGrid = CommonGrid::FindInScroll(m_pLogScroll, kLogGridTag);
    if (!m_pLogGrid) {
        cocos2d::CCLog(kNoPartLog, kLogGridTag);
        return false;
    }
    m_pRequired = NodeUtil::getDeepChildByTag(this, kRequiredNodeTag);
    if (!m_pRequired) {
        cocos2d::CCLog(kNoPartLog, kRequiredNodeTag);
        return false;
    }
    // Filled only after the parts above were found, since both functions need the grids.
    InitVisitInfoList();
    InitVisitEventList();
    return true;
}

void CFamousVisitLayer::setVisible(bool visible) {
    CLeadInfoLayer::Close(nullptr);
    // The cards are rebuilt at each showing, before the page appears, so they follow the subject's
    // current visit list. This also replaces the card nodes: pointers to cards must not be kept
    // across a showing.
    if (visible) InitVisitInfoList();
    CommonFullScreenFuncLayer::setVisible(visible);
    // The guide points at the first card's visit button; on a hidden page it
    // would point at nothing.
    if (!visible) return;
    cocos2d::CCNode* first = m_pCardGrid ? m_pCardGrid->getUnit(0) : nullptr;
    cocos2d::CCNode* button = first ? NodeUtil::getDeepChildByTag(first, kCardVisitTag) : nullptr;
    // The step is saved only if the guide was really shown; with no card or no button it stays
    // open for a later showing.
    if (button && CLeadInfoLayer::ShowLead(kGuideVisitStep, button, nullptr))
        CLeadInfoLayer::SaveLeadInfo(kGuideVisitStep);
}

// No selectors of its own: the card buttons arrive through buttonEvent, connected in
// InsertVisitFamousInfo.
cocos2d::SEL_MenuHandler CFamousVisitLayer::getMenuSelectorFunc(const char* name) {
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

// ---- helpers ----

CFamousPersonSubject* CFamousVisitLayer::subject() const {
    // Null without a master hero or without its subject; callers must test it before each use.
    return m_pMaster ? m_pMaster->famousSubject.get() : nullptr;
}

// Linear search over the grid by node tag, which InsertVisitFamousInfo sets to the person's ID.
// Null when the person has no card or the tagged unit is of another class.
VistFamousInfoCtl* CFamousVisitLayer::getCard(unsigned int id) const {
    if (!m_pCardGrid) return nullptr;
    for (cocos2d::CCNode* unit : m_pCardGrid->getUnits())
        if (unit && unit->getTag() == static_cast<int>(id)) return dynamic_cast<VistFamousInfoCtl*>(unit);
    return nullptr;
}

unsigned int CFamousVisitLayer::SpeedCost(unsigned int goldPerMinute, long long seconds) {
    using namespace famousvisitlayer_detail;
    if (seconds <= 0 || goldPerMinute == 0) return 0;
    // A started minute counts in full. At 5 gold a minute, 60 seconds cost 5, while 61 seconds
    // give 60 / 60 = 1 plus 1 for the remainder, so 2 minutes and 10 gold.
    const uint64_t minutes =
        static_cast<uint64_t>(seconds / kSecondsPerMinute) + (seconds % kSecondsPerMinute != 0 ? 1u : 0u);
    // Tested by division before multiplying, so the result saturates instead of wrapping round to
    // a small price. At 5 gold a minute the limit is 858993459 minutes.
    if (minutes > UINT_MAX / goldPerMinute) return UINT_MAX;
    return static_cast<unsigned int>(minutes * goldPerMinute);
}

// The remaining time is read from the card's running timer, so the cost is 0 when the person has
// no card or no record.
unsigned int CFamousVisitLayer::CurrentSpeedCost(unsigned int id) const {
    const FamousAttribute* record = CFamousPersonSubject::getAttriFamousById(id);
    TimeCountCtl* timer = famousvisitlayer_detail::CardTimer(getCard(id));
    if (!record || !timer) return 0;
    return SpeedCost(record->nVisitAddSpeedGold, static_cast<long long>(timer->getLastSecs()));
}

// ---- the cards ----

void CFamousVisitLayer::InitVisitInfoList() {
    using namespace famousvisitlayer_detail;
    if (!m_pCardGrid) return;
    m_pCardGrid->clear();
    CFamousPersonSubject* famous = subject();
    if (famous) {
        famous->InitVisitList();
        CFamousPersonSubject::FamousList persons = famous->getVisitList();
        // The sort works on a local copy and leaves the subject's own order alone. Being stable,
        // it keeps persons that compare as equal in their list order.
        std::stable_sort(persons.begin(), persons.end(), CFamousLayer::_CmpQuality);
        unsigned int index = 0;
        for (const stl::shared_ptr<QMFamousUnit>& person : persons) {
            if (!person || !person->record) continue;
            const unsigned int before = m_pCardGrid->getUnitCount();
            InsertVisitFamousInfo(person->record->Guid, index);
            // InsertVisitFamousInfo reports nothing, so success is read from the grid's count. A
            // card that could not be made does not use up an index and leaves no gap.
            if (m_pCardGrid->getUnitCount() > before) ++index;
        }
    }
    // The layout is done once after the last card, and the scroll area takes the grid's size only
    // then; it also runs for an empty list, so that old sizes do not remain.
    m_pCardGrid->Resize();
    m_pCardGrid->placeUnits(false);
    if (m_pCardScroll) m_pCardScroll->setContentSize(m_pCardGrid->getContentSize());
}

void CFamousVisitLayer::InsertVisitFamousInfo(const _GUID& guid, unsigned int index) {
    using namespace famousvisitlayer_detail;
    CFamousPersonSubject* famous = subject();
    const FamousAttribute* record = CFamousPersonSubject::getAttriFamous(guid);
    if (!m_pCardScroll || !m_pCardGrid || !famous || !record) return;
    QMFamousUnit* person = famous->getUnitByID(record->ID);
    if (!person) return;
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    VistFamousInfoCtl* card =
        ui ? ui->createNodeFromCommonCtlName<VistFamousInfoCtl>(kCardTemplate, nullptr) : nullptr;
    if (!card) {
        cocos2d::CCLog(kNoTemplateLog, kCardTemplate);
        return;
    }
    const int id = static_cast<int>(record->ID);
    if (TimeCountCtl* timer = CardTimer(card)) {
        VisitTimeEndRelay* relay = VisitTimeEndRelay::create(this, &CFamousVisitLayer::VisitTimeEnd,
                                                             &CFamousVisitLayer::RefreshNotify);
        if (relay) {
            relay->m_nId = record->ID;
            card->addChild(relay, 0, kRelayTag);
            // The relay is the listener instead of the page, because the end callback has no
            // argument. As a child of the card it lives as long as the card holds it.
            timer->setListener(relay, static_cast<TimeCountCtl::EndHandler>(&VisitTimeEndRelay::onTimeEnd));
        }
    }
    // The index is clamped to the current count, so the card goes at the end at the latest. A
    // refused card is left without texts and events.
    if (!m_pCardGrid->addUnit(card, std::min(index, m_pCardGrid->getUnitCount()),
                              static_cast<unsigned int>(id), false))
        return;
    InitVisitInfo(card, *person);
    card->eventId = id;
    // getCard finds the card by this tag; without it VisitStart, VisitEnd and UpdateVisitTime
    // would not reach the card.
    card->setTag(id);
    card->buttonEvent += KDX::Delegate<void(int, int)>(this, &CFamousVisitLayer::btnClickVisit);
    SetVisitInfoVisible(card, *person);
}

void CFamousVisitLayer::InitVisitInfo(VistFamousInfoCtl* card, const QMFamousUnit& person) {
    using namespace famousvisitlayer_detail;
    const FamousAttribute* record = person.record;
    if (!card || !record) return;
    cocos2d::CCNode* name = NodeUtil::getDeepChildByTag(card, kCardNameTag);
    cocos2d::CCNode* line = NodeUtil::getDeepChildByTag(card, kCardLineTag);
    SetLabel(name, record->Name);
    const unsigned int quality = record->Quality;
    // The quality indexes m_vecColor, so it must lie within both limits. Otherwise only the name
    // is set, and the colours and the line stay as the template has them.
    if (quality >= kQualityNameCount || quality >= m_vecColor.size()) return;
    SetLabelColor(name, m_vecColor[quality]);
    SetLabelColor(line, m_vecColor[quality]);

    CFamousPersonSubject* famous = subject();
    XString text(__language_translate_utf8(kFamousPrefix));
    bool listed = false;
    for (const _GUID& guid : record->FamousGuids) {
        const FamousAttribute* other = CFamousPersonSubject::getAttriFamous(guid);
        // Persons the hero already knows are left out: the line names only those still to be met.
        if (other && famous && famous->getUnitByID(other->ID)) continue;
        if (!other) continue;
        // A listed quality outside both lists leaves the line as it was.
        if (other->Quality >= kQualityNameCount || other->Quality >= m_vecColor.size()) return;
        text += other->Name;
        text += kBlank;
        // The line has a single colour, so the last person listed decides it. With strangers A and
        // B the untranslated text is the prefix followed by "A B " in B's colour.
        SetLabelColor(line, m_vecColor[other->Quality]);
        listed = true;
    }
    if (listed) {
        SetLabel(line, text);
        return;
    }
    // Everyone this person can meet is acquainted: the goods it may bring.
    XString goods;
    for (const FamousGoods& entry : record->GoodsVect) {
        const ItemAttribute* item = ItemByGuid(entry.goodguid);
        if (!item) continue;
        goods += item->Name;
        goods += kBlank;
    }
    // Unknown items are skipped; if none is found the line becomes empty instead of keeping the
    // template's text.
    SetLabel(line, goods);
}

void CFamousVisitLayer::SetVisitInfoVisible(cocos2d::CCNode* card, const QMFamousUnit& person) {
    if (!card) return;
    cocos2d::CCNode* visit = NodeUtil::getDeepChildByTag(card, kCardVisitTag);
    cocos2d::CCNode* speed = NodeUtil::getDeepChildByTag(card, kCardSpeedTag);
    cocos2d::CCNode* timer = NodeUtil::getDeepChildByTag(card, kCardTimerTag);
    if (!visit || !speed || !timer) return;
    // The visit button and the pair of speed-up button and timer exclude each other. All three
    // parts must exist, or none is touched, so a card never shows a half-changed state.
    visit->setVisible(!person.visiting);
    speed->setVisible(person.visiting);
    timer->setVisible(person.visiting);
}

void CFamousVisitLayer::btnClickVisit(int id, int kind) {
    if (kind == kSpeedEvent) {
        VisitSpeed(static_cast<unsigned int>(id));
        return;
    }
    if (kind != kVisitEvent) return;
    CLeadInfoLayer::Close(nullptr);
    m_nClickedId = static_cast<unsigned int>(id);
    const FamousAttribute* record = CFamousPersonSubject::getAttriFamousById(m_nClickedId);
    CFamousPersonSubject* famous = subject();
    // The card is not changed here. It switches to its count-down when VisitStart is called for
    // this person.
    if (record && famous) famous->StartVisit(record->Guid);
}

// ---- speed-up ----

void CFamousVisitLayer::VisitSpeed(unsigned int id) {
    using namespace famousvisitlayer_detail;
    CFamousPersonSubject* famous = subject();
    const QMFamousUnit* person = famous ? famous->getUnitByID(id) : nullptr;
    if (!person || !person->record || !m_pCardGrid) return;
    // The box's answer comes later: it speeds up this person, not the last
    // one whose visit button was pressed.
    m_nClickedId = id;
    const unsigned int cost = CurrentSpeedCost(id);
    const XString key = SpeedKeyOf(id);
    // If the question was already affirmed for this person, the visit is sped up at once without a
    // box.
    if (MessageWithValueLayer::isAffirmed(key.c_str())) {
        famous->AddSpeedEndVisit(person->record->Guid, cost);
        return;
    }
    XString text;
    text.Format(__language_translate_format_utf8(kSpeedText),
                static_cast<int>(std::min<unsigned int>(cost, INT_MAX)));
    MessageWithValueLayer* box =
        MessageWithValueLayer::create(text, ValueIconShow_Gold, cost, nullptr, false);
    if (!box) return;
    // The switch starts checked. VisitSpeedBtn hands the answer's flags to rememberAffirmed under
    // the same key that is asked above.
    box->setSwitchCheckState(true);
    box->setBtnText(1, __language_translate_utf8(kSpeedButton));
    box->setMessageCallback(
        this, static_cast<MessageLayer::SEL_MessageCallback>(&CFamousVisitLayer::VisitSpeedBtn));
}

void CFamousVisitLayer::VisitSpeedBtn(unsigned int flags) {
    using namespace famousvisitlayer_detail;
    const unsigned int id = m_nClickedId;
    const XString key = SpeedKeyOf(id);
    // Runs before the button is examined, so the flags are passed on whichever way the box was
    // answered.
    MessageWithValueLayer::rememberAffirmed(flags, key.c_str());
    if (!(flags & MessageLayer::kResultFirst)) return;
    CFamousPersonSubject* famous = subject();
    const QMFamousUnit* person = famous ? famous->getUnitByID(id) : nullptr;
    if (!person || !person->record) return;
    // The cost is worked out anew because the timer kept running while the box was open. At 5 gold
    // a minute, a question asked at 121 seconds shows 15, and an answer at 119 seconds sends 10.
    famous->AddSpeedEndVisit(person->record->Guid, CurrentSpeedCost(id));
}

// ---- count-downs ----

void CFamousVisitLayer::VisitTimeEnd(unsigned int id) {
    CFamousPersonSubject* famous = subject();
    const QMFamousUnit* person = famous ? famous->getUnitByID(id) : nullptr;
    // Only passes the end to the subject; the buttons change back in VisitEnd.
    if (person && person->record) famous->EndVisit(person->record->Guid);
}

void CFamousVisitLayer::RefreshNotify(unsigned int) {
    using namespace famousvisitlayer_detail;
    CFamousPersonSubject* famous = subject();
    if (!famous) return;
    // The visit list is rebuilt first, so that the tab mark and the main screen's red dot are set
    // from the new state.
    famous->InitVisitList();
    CFamousLayer* roster = dynamic_cast<CFamousLayer*>(getParent());
    if (roster && roster->isVisible()) roster->SetTabNotifyVisible();
    if (CMainGameLayer* main = MainLayer())
        if (NotifyManager* notices = main->GetNotifyManager())
            notices->SetNotifyVisible(kFamousFunction, famous->IsShowNotify());
}

// ---- synchronising operations ----

void CFamousVisitLayer::VisitStart(unsigned int type, unsigned int, unsigned int id, unsigned int,
                                   const _GUID&, unsigned int) {
    using namespace famousvisitlayer_detail;
    VistFamousInfoCtl* card = getCard(id);
    TimeCountCtl* timer = CardTimer(card);
    CFamousPersonSubject* famous = subject();
    QMFamousUnit* person = famous ? famous->getUnitByID(id) : nullptr;
    if (!timer || !person || !person->record) return;
    if (VisitTimeEndRelay* relay = dynamic_cast<VisitTimeEndRelay*>(card->getChildByTag(kRelayTag))) {
        relay->m_nId = id;
        // Clears the mark a former UpdateVisitTime may have left, so this count-down ends without
        // the extra refresh of the notices.
        relay->m_bRefresh = false;
    }
    SetVisitInfoVisible(card, *person);
    // Starts from the record's full visit time; UpdateVisitTime is the way to set a remaining time
    // instead.
    timer->setSecs(person->record->nTime, kCountDown, kClockFormat);
    m_pLastPerson = person;
    InitVisitEventList();
    // Other kinds of visit update the card and the log but play no scene.
    if (type != kMeetingVisit) return;

    // The scene is created on the first meeting visit and reused afterwards; if creation fails,
    // the visit goes on without it and the next one tries again.
    if (!m_pScene) {
        UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
        m_pScene = ui ? ui->createLayerWithXmlByPath<CVistSceneLayer>(kSceneLayoutPath, this) : nullptr;
        if (!m_pScene) {
            cocos2d::CCLog(kNoTemplateLog, kSceneLayoutPath);
            return;
        }
        m_pScene->SetParent(this);
    }
    // VisitSceneClose reads kind and person back from the scene to choose the result, so both are
    // set before it is shown.
    m_pScene->m_nKind = kMeetingVisit;
    m_pScene->m_nId = id;
    m_pScene->setVisible(true);
    // Sets the time limit: when it runs out, the scene timer calls VisitSceneClose.
    SetCloseUISec(kSceneSeconds);
}

void CFamousVisitLayer::VisitEnd(unsigned int id) {
    using namespace famousvisitlayer_detail;
    VistFamousInfoCtl* card = getCard(id);
    CFamousPersonSubject* famous = subject();
    const QMFamousUnit* person = famous ? famous->getUnitByID(id) : nullptr;
    if (!card || !person) return;
    // The flags come from the person, so the subject must already have cleared visiting for the
    // visit button to return.
    SetVisitInfoVisible(card, *person);
    if (CFamousLayer* roster = dynamic_cast<CFamousLayer*>(getParent())) roster->SetTabNotifyVisible();
    if (CMainGameLayer* main = MainLayer())
        if (NotifyManager* notices = main->GetNotifyManager())
            notices->SetNotifyVisible(kFamousFunction, famous->IsShowNotify());
}

void CFamousVisitLayer::UpdateVisitData(unsigned int kind, unsigned int value) {
    using namespace famousvisitlayer_detail;
    // The value is used only for the page timer's kind, but the log is rebuilt for every kind.
    if (kind == kPageTimerKind)
        if (TimeCountCtl* timer = NodeUtil::getDeepChildOfClassByTag<TimeCountCtl>(this, kPageTimerTag))
            timer->setSecs(value, kCountDown, kClockFormat);
    InitVisitEventList();
}

void CFamousVisitLayer::UpdateVisitTime(const unsigned int& id, const unsigned int& seconds) {
    using namespace famousvisitlayer_detail;
    VistFamousInfoCtl* card = getCard(id);
    TimeCountCtl* timer = CardTimer(card);
    if (!timer) return;
    if (VisitTimeEndRelay* relay = dynamic_cast<VisitTimeEndRelay*>(card->getChildByTag(kRelayTag))) {
        relay->m_nId = id;
        // Makes the relay call RefreshNotify after VisitTimeEnd when this count-down ends.
        relay->m_bRefresh = true;
    }
    timer->setSecs(seconds, kCountDown, kClockFormat);
}

// ---- the log ----

void CFamousVisitLayer::InitVisitEventList() {
    using namespace famousvisitlayer_detail;
    if (!m_pLogGrid || !m_pLogScroll) return;
    m_pLogGrid->clear();
    CFamousPersonSubject* famous = subject();
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    if (famous && ui) {
        const std::vector<VisitEventInfo>& log = famous->getVisitLog();
        unsigned int index = 0;
        // Walks the log backwards, so the entry added last stands on top: entries 0, 1, 2 appear
        // as 2, 1, 0.
        for (std::vector<VisitEventInfo>::const_reverse_iterator it = log.rbegin(); it != log.rend(); ++it) {
            cocos2d::CCNode* line = ui->createNodeFromCommonCtlName<CommonNode>(kLogTemplate, nullptr);
            if (!line) {
                cocos2d::CCLog(kNoTemplateLog, kLogTemplate);
                // The same template serves every line, so the loop stops at the first failure
                // instead of logging it for each entry.
                break;
            }
            // A refused line does not advance the index; the next entry takes its place.
            if (!m_pLogGrid->addUnit(line, index, index, false)) continue;
            InitVisitEvent(line, *it);
            ++index;
        }
    }
    m_pLogGrid->Resize();
    m_pLogGrid->placeUnits(false);
    m_pLogScroll->setContentSize(m_pLogGrid->getContentSize());
}

void CFamousVisitLayer::InitVisitEvent(cocos2d::CCNode* line, const VisitEventInfo& entry) {
    using namespace famousvisitlayer_detail;
    CTTFLabel* text =
        line ? dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(line, kLogTextTag)) : nullptr;
    const FamousAttribute* visitor = CFamousPersonSubject::getAttriFamousById(entry.nID);
    if (!text || !visitor) return;
    // All icons are hidden first, then at most one is shown; an icon tag outside the range leaves
    // the line without one.
    for (int tag = kLogFirstIconTag; tag <= kLogLastIconTag; ++tag)
        Show(NodeUtil::getDeepChildByTag(line, tag), false);
    CFamousPersonSubject* famous = subject();
    // The same GUID is looked up among persons and among items, since an entry may refer to
    // either; a failed lookup passes null on to VisitLogLine.
    const FamousAttribute* met = CFamousPersonSubject::getAttriFamous(entry.goodsguid);
    const ItemAttribute* item = ItemByGuid(entry.goodsguid);
    const bool acquainted = famous && famous->getUnitByID(visitor->ID) != nullptr;
    const famous_visit_texts::LogLine shown =
        famous_visit_texts::VisitLogLine(entry, visitor, met, item ? item->Name.c_str() : nullptr, acquainted,
                                         famous_visit_texts::AppConfig());
    if (shown.icon >= kLogFirstIconTag && shown.icon <= kLogLastIconTag)
        Show(NodeUtil::getDeepChildByTag(line, shown.icon), true);
    text->setString(shown.text.c_str());
}

// ---- the scene and the result animation ----

void CFamousVisitLayer::SetCloseUISec(unsigned int seconds) {
    using namespace famousvisitlayer_detail;
    if (m_pSceneTimer) m_pSceneTimer->setSecs(seconds, kCountDown, kClockFormat);
}

void CFamousVisitLayer::VisitSceneClose(float) {
    if (!m_pScene) return;
    const unsigned int started = m_nResultStarts;
    // Hiding the scene comes back here and plays the result from there.
    if (m_pScene->isVisible()) m_pScene->setVisible(false);
    // Keeps the result from playing twice. If the counter was 4, hiding the scene leads to a
    // nested call that finds it hidden and runs SetId, making it 5; the outer call sees the change
    // and stops. If nothing was started meanwhile, it plays the result itself.
    if (m_nResultStarts != started) return;
    const unsigned int id = m_pScene->m_nId;
    const unsigned int kind = m_pScene->m_nKind;
    SetId(id, kind);
}

void CFamousVisitLayer::SetId(const unsigned int& id, const unsigned int& kind) {
    using namespace famousvisitlayer_detail;
    // Counted before any early return, so an attempt that fails below still counts as started and
    // VisitSceneClose does not repeat it.
    ++m_nResultStarts;
    cocos2d::CCNode* roster = getParent();
    // Created once under the roster and reused; without a parent there is nothing to attach it to,
    // and the result is skipped.
    if (!m_pResultAnimation && roster) {
        UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
        m_pResultAnimation =
            ui ? ui->createLayerWithXmlByPath<MissionAnimateLayer>(MissionAnimateLayer::kLayoutPath, roster)
               : nullptr;
        if (m_pResultAnimation) {
            // Held by this page too: the roster may let go of it first.
            m_pResultAnimation->retain();
            m_pResultAnimation->setVisible(false);
        }
    }
    if (!m_pResultAnimation) return;
    CFamousPersonSubject* famous = subject();
    QMFamousUnit* visitor = famous ? famous->getUnitByID(id) : nullptr;
    if (!visitor || !visitor->record) return;
    visitor->visitEvent = kind;
    const unsigned int result = visitor->visitValue;
    m_AnimatedPerson = visitor->record->Guid;
    // The follow-up scene is wanted only for a meeting visit with a result other than 0;
    // OnResultAnimationEnd uses the flag up.
    m_bAskAfterAnimation = kind == kMeetingVisit && result != 0;
    m_pResultAnimation->closeCallback = KDX::Delegate<void()>(this, &CFamousVisitLayer::OnResultAnimationEnd);

    const FamousAttribute* met = CFamousPersonSubject::getAttriFamous(visitor->visitGoods);
    _GUID animation;
    if (result == kResultGet || result == kResultTalk) {
        if (met) {
            const QMFamousUnit* known = famous->getUnitByID(met->ID);
            const QMFamousUnit* other = known ? nullptr : famous->GetNotFamousUnit(met->ID);
            // The relation comes from the acquainted unit if there is one, else from the unit kept
            // for persons not yet acquainted, else it counts as 0.
            const uint32_t relation = known ? known->relation : (other ? other->relation : 0);
            const famous_visit_texts::MeetStep step =
                famous_visit_texts::VisitMeetStep(*visitor->record, *met, relation, known != nullptr);
            // The step's bounds are scaled by 100 for the display: 0.25 becomes 25.
            m_pResultAnimation->ShowFamousStep(met->Name, step.from * 100.0f, step.to * 100.0f, step.text);
        }
        animation = AnimationGuid(result == kResultTalk ? kTalkAnimationKey : kGetAnimationKey);
    } else {
        // A reused layer would still show the last meeting's relation step.
        for (int tag = kStepFirstTag; tag <= kStepLastTag; ++tag)
            Show(NodeUtil::getDeepChildByTag(m_pResultAnimation, tag), false);
        animation = AnimationGuid(kFailAnimationKey);
    }
    // The script must be selected before getCurrentRecord, which supplies the record whose talks
    // are rewritten below.
    if (!m_pResultAnimation->SetId(animation, false)) return;
    MissionAnimateAttribute* script = m_pResultAnimation->getCurrentRecord();
    if (!script) return;
    // The script is the shared table record: put back when the scene ends.
    m_TalkBackup.restore();
    m_TalkBackup.save(script);
    if (met)
        famous_visit_texts::RewriteVisitTalks(*script, result, *visitor->record, *met,
                                              famous_visit_texts::AppConfig());
    // Started only after the rewriting, so the first step already shows the new talk texts.
    m_pResultAnimation->PlayStep(0);
    m_pResultAnimation->setVisible(true);
}

void CFamousVisitLayer::OnResultAnimationEnd() {
    // Done even when no follow-up scene is due, since the record is shared with other users of the
    // table.
    m_TalkBackup.restore();
    if (!m_bAskAfterAnimation) return;
    // Cleared before the call, so a further close of the animation does not ask again.
    m_bAskAfterAnimation = false;
    ShowMessageBox(m_AnimatedPerson);
}

void CFamousVisitLayer::ShowMessageBox(const _GUID& guid) {
    using namespace famousvisitlayer_detail;
    CFamousPersonSubject* famous = subject();
    const FamousAttribute* record = CFamousPersonSubject::getAttriFamous(guid);
    // The person is looked up again by GUID, because the animation ran in between and the unit may
    // no longer exist; in that case nothing is shown.
    QMFamousUnit* person = famous && record ? famous->getUnitByID(record->ID) : nullptr;
    m_pLastPerson = person;
    if (!person || !person->record) return;
    CMainGameLayer* main = MainLayer();
    if (m_bOfferMeetCard && main && person->visitValue != 0 && person->visitEvent == kMeetingVisit) {
        if (CFamousMeetLayer* meet = main->getFamousMeetLayer()) {
            // The dialog is given its person before it is opened.
            meet->SetFamousUnit(person);
            main->openMeetFamousDialog();
        }
    }
    // Played over the famous dialog, as the result was: under the main game
    // layer the open dialog takes every touch and the scene could not be
    // tapped on.
    CFamousLayer* roster = dynamic_cast<CFamousLayer*>(getParent());
    if (roster) roster->SetSelfAnimateID(person->record, roster, _GUID());
}

}  // namespace Tessarine
