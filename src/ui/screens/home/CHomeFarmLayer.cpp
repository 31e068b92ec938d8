/*
 * Runs the home farm screen: it shows the lead hero's crop fields, pet house and throne, and turns
 * taps into requests on the hero's home object. Setup takes the hero, home and timer pool,
 * subscribes to their events, looks up child controls by tag and draws everything once. After
 * that, events redraw just the part they concern, reading the current state back from the home and
 * the pool. Planting runs in steps that share the selected field and crop kind: a field tap opens
 * the button panel, a kind button opens the crop list, and a crop button sends the request.
 */
#include "ui/screens/home/CHomeFarmLayer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/RoleActions.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/GlobalTables.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/FarmCells.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMPetUnit.h"
#include "unit/QMTipinfo.h"

namespace Tessarine {

namespace homefarmlayer_detail {

using kdx_singlebyte::XString;
using namespace homefarm;

const int kToastMode = 3;
const int kFeedsPerDay = 2;
const int kLastQuality = 4;
const char* const kRipeNotice = "_PlantRipe";
const char* const kAffirmNameKey = "Affirm/HomeFarmLand/Name";
const char* const kFeedSound = "Sound/Feed";
const char* const kCleanAnime = "clean_anime";
const char* const kIdleAction = "待机";
const char* const kRunAction = "跑";
// The i-th button of the panel waits i times this long before it grows, so the buttons appear one
// after another.
const float kPanelButtonDelayStep = 0.1f;
const float kPanelButtonFade = 0.2f;
const float kPopSeconds = 0.3f;
const float kPanelButtonStartScale = 0.2f;
const float kEntryDelayStep = 0.06f;
const float kEntryStartScale = 0.01f;
const float kOverlayFade = 0.7f;
const float kGiftTurn = 0.3f;
const float kGiftAngle = 90.0f;
const int kPrayMinute = 60;
// Serves twice in updatePetShow: as the height above which a pet sprite counts as tall, and as the
// distance a tall one is lowered.
const float kPetHighFrame = 50.0f;
// Background images are created under this tag, which is also how SetPlantData finds the quality
// image again to animate it.
const int kImageTag = -3;
const int kImageZOrder = -2;
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);

// A null root, a missing tag and a control of another type all give null, so callers need one
// check and a layout without the control just goes without that update.
template <class T>
T* Part(cocos2d::CCNode* root, int tag) {
    return root ? dynamic_cast<T*>(NodeUtil::getDeepChildByTag(root, tag)) : nullptr;
}

// Does nothing when the root or the node is missing, so optional parts of the layout need no guard
// at the call.
void Show(cocos2d::CCNode* root, int tag, bool visible) {
    if (cocos2d::CCNode* node = root ? NodeUtil::getDeepChildByTag(root, tag) : nullptr) node->setVisible(visible);
}

void SetText(cocos2d::CCNode* root, int tag, const XString& text) {
    if (CTTFLabel* label = Part<CTTFLabel>(root, tag)) label->setString(text.c_str());
}

void Toast(const XString& text) {
    TipInfoLayer::create(text.c_str(), kToastMode, false);
}

XString Translated(const char* text) {
    return XString(__language_translate_utf8(text));
}

XString WithName(const char* format, const XString& name) {
    XString text;
    text.Format(__language_translate_format_utf8(format), name.c_str());
    return text;
}

// Done of total, so one feed out of two reads "1/2" unless the translated format arranges it
// differently.
XString Count(int done, int of) {
    XString text;
    text.Format(__language_translate_format_utf8("%d/%d"), done, of);
    return text;
}

XString OpensAtLevel(int level) {
    XString text;
    text.Format(__language_translate_format_utf8("%u级开放"), static_cast<unsigned int>(level));
    return text;
}

XString PathOf(int format, int number) {
    return UIXMLMgr::sharedUIXMLMgr()->formatPathFormat(static_cast<uint32_t>(format), number);
}

// Empty when there is no application object; initAfterCreate then skips the subscriptions and
// draws the screen without a hero.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// The first crop row of that kind and quality, in table order.
const PlantAttribute* PlantRow(int kind, int quality) {
    // value1 holds the crop kind and value2 the quality. The search stops at the first match, so a
    // later duplicate is never used.
    for (const PlantAttribute& row : theAtt.plants)
        if (static_cast<int>(row.value1) == kind && static_cast<int>(row.value2) == quality) return &row;
    return nullptr;
}

// Row `index` of a table, the last one beyond it; null for an empty table.
template <class Row>
const Row* ClampedRow(const std::vector<Row>& rows, uint32_t index) {
    // With 5 rows, index 2 gives rows[2] and index 7 gives rows[4]. The result points into the
    // table itself, so it must not be kept across a change of that vector.
    if (rows.empty()) return nullptr;
    return &rows[index < rows.size() ? index : rows.size() - 1];
}

// Experience per minute of a throne level: 0 for level 0.
int ExpPerMinute(uint32_t level) {
    const std::vector<int>& rows = theAtt.prayExpPerMin;
    // Level 1 reads the first row, hence the subtraction below. Level 0 has to leave before it,
    // because the unsigned level would wrap to a huge index and be clamped to the last row's rate.
    if (level == 0 || rows.empty()) return 0;
    const int* row = ClampedRow(rows, level - 1);
    return row ? *row : 0;
}

// The value icon shown with the yield of a crop kind; -1 for none.
int YieldIcon(int kind) {
    // The caller tests for a negative result before casting it to an icon, and hides the yield
    // control in that case.
    switch (kind) {
        case FarmPlant_Money:
            return ValueIconShow_Copper;
        case FarmPlant_Exp:
            return ValueIconShow_Exp;
        case FarmPlant_Vitality:
            return ValueIconShow_Vigour;
        default:
            return -1;
    }
}

// A missing pool and a negative remainder both become 0, so callers may cast the result to
// unsigned and read 0 as "not running".
int TimerLeft(const stl::shared_ptr<QMTimePoolSubject>& pool, int kind) {
    if (!pool) return 0;
    const int left = pool->GetTimerLastSecs(static_cast<TimePoolClassify>(kind));
    return left > 0 ? left : 0;
}

// The point of field space `at`, in the space of the panel's parent, less
// half the panel.
void PlaceOver(cocos2d::CCNode* panel, cocos2d::CCNode* field, const cocos2d::CCPoint& at) {
    // Field and panel can hang under different parents, so the point goes through world space. A
    // point that lands on (300, 200) with a 120 by 80 panel gives position (240, 160). Without a
    // parent the world point is used as it is.
    cocos2d::CCNode* parent = panel->getParent();
    cocos2d::CCPoint point = field->convertToWorldSpace(at);
    if (parent) point = parent->convertToNodeSpace(point);
    const cocos2d::CCSize& size = panel->getContentSize();
    panel->setPosition(cocos2d::CCPoint(point.x - size.width * 0.5f, point.y - size.height * 0.5f));
}

// Fills one entry of the crop list.
void SetPlantData(cocos2d::CCNode* entry, int kind, int quality, const PlantAttribute& row) {
    // The controls are nested: the quality overlay is a child of the seedling image, and the glow
    // is a child of the overlay. Each step looks at direct children only, so a missing outer
    // control also leaves out what lies inside it.
    if (cocos2d::CCNode* image = entry->getChildByTag(kEntryImageTag)) {
        NodeUtil::createBgImageNoDelay(image, PathOf(kSeedlingPathFormat, kind).c_str(), kNoMargins, kImageZOrder,
                                       kImageTag, false);
        if (cocos2d::CCNode* overlay = image->getChildByTag(kEntryQualityTag)) {
            NodeUtil::createBgImageNoDelay(overlay, PathOf(kQualityPathFormat, quality).c_str(), kNoMargins,
                                           kImageZOrder, kImageTag, false);
            if (cocos2d::CCNode* glow = overlay->getChildByTag(kImageTag)) {
                // Entries are filled again each time the list opens. Stopping first keeps a sprite
                // that is already fading from running two fades at once. One cycle takes 0.7
                // seconds out and 0.7 back in.
                glow->stopAllActions();
                glow->runAction(cocos2d::CCRepeatForever::create(cocos2d::CCSequence::createWithTwoActions(
                    cocos2d::CCFadeOut::create(kOverlayFade), cocos2d::CCFadeIn::create(kOverlayFade))));
            }
        }
    }
    // value4 is the price, shown with the gold icon, and value3 below is the yield.
    if (IconValueCtl* cost = dynamic_cast<IconValueCtl*>(entry->getChildByTag(kEntryCostTag)))
        cost->initData(ValueIconShow_Gold, static_cast<int>(row.value4));
    if (IconValueCtl* yield = dynamic_cast<IconValueCtl*>(entry->getChildByTag(kEntryYieldTag))) {
        const int icon = YieldIcon(kind);
        if (icon >= 0) yield->initData(static_cast<ValueIconShow>(icon), static_cast<int>(row.value3));
        yield->setVisible(icon >= 0);
    }
}

// The growth is queued behind a delay, so the caller must already have put the node into its small
// starting state, which stays on screen while it waits.
cocos2d::CCFiniteTimeAction* PopIn(float delay, cocos2d::CCFiniteTimeAction* grow) {
    return cocos2d::CCSequence::createWithTwoActions(cocos2d::CCDelayTime::create(delay), grow);
}

}  // namespace homefarmlayer_detail

// ---- CHomeFarmLayer ----

const char* const CHomeFarmLayer::kLayoutPath = "ui/config/home/ui_config_home_farm.xml";
// Used both to ask whether spending gold is already affirmed and to store the answer from the box.
// The two uses must share one key, or a remembered answer would not be found at the next tap.
const char* const CHomeFarmLayer::kAffirmKey = "Affirm/HomeFarmLand/PlantSpend";

// The control pointers start null and are filled in initAfterCreate. Methods such as closePanels
// and updateFarmfield test them, so a call that comes earlier has no effect.
CHomeFarmLayer::CHomeFarmLayer()
    : m_pFields{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      m_nSelectedField(0),
      m_nSelectedKind(0),
      m_pPlantPanel(nullptr),
      m_pPlantList(nullptr),
      m_pFeedPopup(nullptr),
      m_pPetShape(nullptr) {}

// Takes off the delegates that initAfterCreate added. The hero, home and pool are shared and can
// outlive this layer, and a delegate left behind would call into a destroyed object. The pet shape
// goes here too, while the node tree still exists, since the base node is destroyed after this
// body.
CHomeFarmLayer::~CHomeFarmLayer() {
    if (m_spHome) {
        m_spHome->farmEvent -= QMHomeSubject::FarmEventT::DelegateType(this, &CHomeFarmLayer::onHomeFuncChanged);
        m_spHome->throneEvent -= QMHomeSubject::ThroneEventT::DelegateType(this, &CHomeFarmLayer::onCemeteryChanged);
    }
    if (m_spTimePool)
        m_spTimePool->event -= QMTimePoolSubject::TimerEvent::DelegateType(this, &CHomeFarmLayer::OnTimerCallback);
    if (m_spHero) {
        m_spHero->singleValueEvent -= QMHeroUnit::SingleValueEvent::DelegateType(this, &CHomeFarmLayer::OnLevChanged);
        m_spHero->petEvent -= QMHeroUnit::PetEventT::DelegateType(this, &CHomeFarmLayer::OnPetChanged);
        m_spHero->moneyEvent -= QMHeroUnit::MoneyEvent::DelegateType(this, &CHomeFarmLayer::OnMoneyChanged);
    }
    dropPetShape();
}

// Builds the bare layer only. Finding the controls, subscribing and the first drawing are left to
// initAfterCreate. A failed init gives null, and the object goes to CCReleaseFailedInit instead of
// the autorelease pool.
CHomeFarmLayer* CHomeFarmLayer::create() {
    CHomeFarmLayer* layer = new CHomeFarmLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// Expects the layout's children to be in place, because every control is found by tag. Each run
// subscribes and builds a popup, so it belongs once in a layer's life. Missing controls are logged
// or passed over, and the result is true either way.
bool CHomeFarmLayer::initAfterCreate() {
    using namespace homefarmlayer_detail;
    m_spHero = LeadHero();
    if (m_spHero) {
        // The home and the pool are held as members of their own, so the destructor unsubscribes
        // from the same objects even if the hero's pointers have changed by then.
        m_spHome = m_spHero->homeSubject;
        m_spTimePool = m_spHero->timePoolSubject;
        m_spHero->singleValueEvent += QMHeroUnit::SingleValueEvent::DelegateType(this, &CHomeFarmLayer::OnLevChanged);
        m_spHero->petEvent += QMHeroUnit::PetEventT::DelegateType(this, &CHomeFarmLayer::OnPetChanged);
        m_spHero->moneyEvent += QMHeroUnit::MoneyEvent::DelegateType(this, &CHomeFarmLayer::OnMoneyChanged);
    }
    if (m_spHome) {
        m_spHome->farmEvent += QMHomeSubject::FarmEventT::DelegateType(this, &CHomeFarmLayer::onHomeFuncChanged);
        m_spHome->throneEvent += QMHomeSubject::ThroneEventT::DelegateType(this, &CHomeFarmLayer::onCemeteryChanged);
    }
    if (m_spTimePool)
        m_spTimePool->event += QMTimePoolSubject::TimerEvent::DelegateType(this, &CHomeFarmLayer::OnTimerCallback);
    updateStealTimes();

    if (m_spHero) {
        if (IconValueCtl* copper = Part<IconValueCtl>(this, kCopperTag))
            copper->setString(MoneyConvert(m_spHero->GetCurrency(MoneyClassify_Copper)));
        if (IconValueCtl* gold = Part<IconValueCtl>(this, kGoldTag))
            gold->setString(MoneyConvert(m_spHero->GetCurrency(MoneyClassify_Gold)));
        if (IconValueCtl* vitality = Part<IconValueCtl>(this, kVitalityTag))
            vitality->setString(MoneyConvert(static_cast<int>(m_spHero->get_SingleValue(SVC_Vitality))));
        SetText(this, kTitleTag, WithName("%s的家园", m_spHero->get_Name()));
    }
    // The line's text from the layout doubles as the message for a closed throne. It has to be
    // saved before updatePrayBaseData runs below, because an open throne overwrites the label. A
    // null string is stored as empty.
    if (CTTFLabel* line = Part<CTTFLabel>(this, kGoddessLineTag))
        m_strClosedThroneText = line->getString() ? line->getString() : "";

    m_pPlantPanel = NodeUtil::getDeepChildByTag(this, kPlantPanelTag);
    m_pPlantList = NodeUtil::getDeepChildByTag(this, kPlantListTag);
    for (int i = 0; i < kFieldCount; ++i) {
        m_pFields[i] = Part<CFarmlandUnitCtl>(this, kFirstFieldTag + i);
        if (!m_pFields[i]) {
            cocos2d::CCLog("CHomeFarmLayer::initAfterCreate faild : cannot find node by tag[%d]", kFirstFieldTag + i);
            continue;
        }
        // The field's number travels as its UI tag, and onFarmfieldClicked reads it back to learn
        // which field was tapped. A field missing from the layout stays null, and the rest still
        // work.
        m_pFields[i]->setUITag(i);
        m_pFields[i]->setListener(this, callfuncN_selector(CHomeFarmLayer::onFarmfieldClicked));
    }

    for (int i = 0; i < kFieldCount; ++i) updateFarmfield(static_cast<unsigned int>(i));
    m_pFeedPopup =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CFeedChickenInfoPopup>(CFeedChickenInfoPopup::kLayoutPath,
                                                                                    this);
    if (m_pFeedPopup) {
        m_pFeedPopup->setTag(kFeedPopupTag);
        // Stays hidden until btnOpenFeedInfoCallback shows it.
        m_pFeedPopup->setVisible(false);
    } else {
        cocos2d::CCLog("CHomeFarmLayer::initAfterCreate faild : cannot find node by tag[%d]", kFeedPopupTag);
    }
    updateChickenShow();
    updatePrayBaseData();
    closePanels();
    return true;
}

void CHomeFarmLayer::setVisible(bool visible) {
    using namespace homefarmlayer_detail;
    // The common layer's: the home plays no opening sound.
    CommonLayer::setVisible(visible);
    // Runs when showing as well as when hiding, so the farm never comes back with a panel left
    // open from the last visit.
    closePanels();
    if (visible || !m_spHero || !m_spHero->notices) return;
    // Leaving the farm executes the pending ripe notice, if there is one; an id of 0 means none
    // was found.
    const long long notice = m_spHero->notices->FindTipinfo(kRipeNotice);
    if (notice != 0) m_spHero->ExecuteTipinfo(notice);
}

cocos2d::SEL_MenuHandler CHomeFarmLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so a name it knows wins over the same name in the table
    // below. Names are compared exactly, and an unknown or null one gives null. A new button in
    // the layout needs a row here to reach its handler.
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (!name) return nullptr;
    static const struct {
        const char* name;
        cocos2d::SEL_MenuHandler handler;
    } kButtons[] = {
        {"btnPlant", menu_selector(CHomeFarmLayer::btnPlantCallback)},
        {"btnPlantMoney", menu_selector(CHomeFarmLayer::btnPlantMoneyCallback)},
        {"btnPlantExp", menu_selector(CHomeFarmLayer::btnPlantExpCallback)},
        {"btnPlantVitality", menu_selector(CHomeFarmLayer::btnPlantVitalityCallback)},
        {"btnFieldUpLevel", menu_selector(CHomeFarmLayer::btnFieldUpLevelCallback)},
        {"btnFeed", menu_selector(CHomeFarmLayer::btnFeedCallback)},
        {"btnFeedList", menu_selector(CHomeFarmLayer::btnOpenFeedInfoCallback)},
        {"btnPray", menu_selector(CHomeFarmLayer::btnPrayCallback)},
        {"btnFindGod", menu_selector(CHomeFarmLayer::btnFindGodnessCallback)},
        {"btnKickOut", menu_selector(CHomeFarmLayer::btnKickoutCallback)},
        {"btnAwardExp", menu_selector(CHomeFarmLayer::btnAwardExpCallback)},
        {"btnSpeedUpPray", menu_selector(CHomeFarmLayer::btnSpeedupPrayExpCallback)},
        {"btnFriend", menu_selector(CHomeFarmLayer::btnOpenFriendCallback)},
        {"btnCloseAll", menu_selector(CHomeFarmLayer::btnCloseAllCallback)},
    };
    for (const auto& button : kButtons)
        if (std::strcmp(name, button.name) == 0) return button.handler;
    return nullptr;
}

void CHomeFarmLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

// ---- fields ----

void CHomeFarmLayer::updateFarmfield(unsigned int index) {
    using namespace homefarmlayer_detail;
    // The range check also serves the HFE_Expand event, which asks for the field after the opened
    // one: past the last field, the call simply ends here.
    if (index >= static_cast<unsigned int>(kFieldCount) || !m_pFields[index]) return;
    CFarmlandUnitCtl* field = m_pFields[index];
    const stl::shared_ptr<FarmFieldUnit> unit = m_spHome ? m_spHome->GetFarmfieldUnit(index) : nullptr;
    // State 0 is a closed field, 1 open and empty, 2 growing and 3 ripe, as the tap handler treats
    // them. A field with no unit, or no home at all, counts as closed.
    const int state = unit ? unit->state : 0;
    field->setOpend(state != 0);
    // At most one index equals the home's next expandable field, and only that field is told its
    // number.
    const bool expandable = m_spHome && m_spHome->GetExpandbleFieldIndex() == static_cast<int>(index);
    field->setExpandAvailable(expandable);
    if (expandable) field->setFieldIndex(index);
    if (state == 2)
        field->setSeedling(PathOf(kSeedlingPathFormat, unit->kind), PathOf(kQualityPathFormat, unit->quality));
    else if (state == 3)
        field->setPlant(PathOf(kPlantPathFormat, unit->kind), PathOf(kQualityPathFormat, unit->quality));
    // Each field has its own timer kind, counted up from TPC_FarmField0, so field 2 reads
    // TPC_FarmField0 + 2.
    const int left = TimerLeft(m_spTimePool, TPC_FarmField0 + static_cast<int>(index));
    // A ripe field gets the special value kRipeSecs in place of a time. The others get the seconds
    // left, which is 0 when no timer runs.
    field->setLastSecs(state == 3 ? CFarmlandUnitCtl::kRipeSecs : static_cast<unsigned int>(left));
}

void CHomeFarmLayer::onFarmfieldClicked(cocos2d::CCNode* node) {
    using namespace homefarmlayer_detail;
    // Both panels belong to the field tapped before, so they close first. An empty field then
    // opens the plant panel again at its own place.
    closePanels();
    UITagProtocol* tagged = dynamic_cast<UITagProtocol*>(node);
    if (!tagged) return;
    const int index = tagged->getUITag();
    // Stored before the range check, so the methods that use it later test it again. It also
    // outlives this call: the gold box and the plant panel rely on it to know their field.
    m_nSelectedField = index;
    if (!m_spHome || index < 0 || index >= kFieldCount) return;
    const stl::shared_ptr<FarmFieldUnit> unit = m_spHome->GetFarmfieldUnit(static_cast<unsigned int>(index));
    switch (unit ? unit->state : 0) {
        case 1:
            openPlantFunc();
            return;
        case 2: {
            // A timer that has run out waits for the server's ripe notice.
            const int left = TimerLeft(m_spTimePool, TPC_FarmField0 + index);
            if (left <= 0) return;
            // An earlier affirmation skips the box and speeds the crop up at once. The true passed
            // to Harvest marks the paid path; a ripe field passes false.
            if (MessageWithValueLayer::isAffirmed(kAffirmKey)) {
                m_spHome->Harvest(static_cast<unsigned int>(index), true);
                return;
            }
            // The price is worked out from the seconds left at this moment and is not updated
            // while the box is open.
            MessageWithValueLayer* box = MessageWithValueLayer::create(
                Translated("加速生长需花费"), ValueIconShow_Gold,
                static_cast<unsigned int>(QMHomeSubject::SpeedUpCost(left)), nullptr,
                false);
            if (!box) return;
            box->setBtnText(1, __language_translate_utf8("加 速"));
            // The cast turns the handler into the base class's member pointer type that the box
            // takes. It holds because the target passed with it is this very layer.
            box->setMessageCallback(
                this, static_cast<MessageLayer::SEL_MessageCallback>(&CHomeFarmLayer::onPlantSpendGoldCallback));
            return;
        }
        case 3:
            m_spHome->Harvest(static_cast<unsigned int>(index), false);
            return;
        default:
            // Fields open in the order set by the home: just the next expandable one can be
            // opened, and a tap on another closed field only brings up a message.
            if (index == m_spHome->GetExpandbleFieldIndex())
                m_spHome->ExpandField();
            else
                Toast(Translated("该田地现在还不能开垦"));
            return;
    }
}

void CHomeFarmLayer::onPlantSpendGoldCallback(unsigned int flags) {
    using namespace homefarmlayer_detail;
    // The flags are a bit set, so the first button is tested with a mask. The whole set is passed
    // on below, because rememberAffirmed reads its own information from it.
    if (!(flags & MessageLayer::kResultFirst)) return;
    MessageWithValueLayer::rememberAffirmed(flags, kAffirmKey, kAffirmNameKey, "农场");
    // The box answers later, so the home and the field index are checked again here. The crop sped
    // up is that of the field selected when the answer comes.
    if (m_spHome && m_nSelectedField >= 0) m_spHome->Harvest(static_cast<unsigned int>(m_nSelectedField), true);
}

// ---- plant panel and crop list ----

void CHomeFarmLayer::openPlantFunc() {
    using namespace homefarmlayer_detail;
    if (m_nSelectedField < 0 || m_nSelectedField >= kFieldCount) return;
    CFarmlandUnitCtl* field = m_pFields[m_nSelectedField];
    if (!field || !m_pPlantPanel) return;
    // The crop list may still show the kind chosen for another field, so it is hidden before the
    // panel moves.
    if (m_pPlantList) m_pPlantList->setVisible(false);
    CMenuTTFLabel* buttons[4] = {};
    // The four buttons have consecutive tags. The first is the field upgrade and the others choose
    // crops. All are hidden first, so an upgrade button shown for the last field cannot stay on
    // for one that has no upgrade.
    for (int i = 0; i < 4; ++i) {
        buttons[i] = Part<CMenuTTFLabel>(m_pPlantPanel, kFieldUpTag + i);
        if (buttons[i]) buttons[i]->setVisible(false);
    }
    const cocos2d::CCSize& size = field->getContentSize();
    PlaceOver(m_pPlantPanel, field,
              cocos2d::CCPoint(size.width * field->getScaleX() * 0.5f, size.height * field->getScaleY() * 0.5f));
    m_pPlantPanel->setVisible(true);

    std::vector<CMenuTTFLabel*> shown;
    // -1 means no upgrade to offer, and -2 that the hero's level is still too low. With any other
    // value the button is enabled and shows its price.
    const int upState = m_spHome ? m_spHome->GetFieldUpLevelState(static_cast<unsigned int>(m_nSelectedField)) : -1;
    const stl::shared_ptr<FarmFieldUnit> unit =
        m_spHome ? m_spHome->GetFarmfieldUnit(static_cast<unsigned int>(m_nSelectedField)) : nullptr;
    // The row at index `level` describes the next step: a level 2 field reads the third row. Past
    // the end the last row is used, and an empty table leaves the upgrade button out.
    const FarmfieldUpLevelAttribute* row = unit ? ClampedRow(theAtt.farmfieldUpLevels, unit->level) : nullptr;
    if (upState != -1 && buttons[0] && row) {
        IconValueCtl* cost = Part<IconValueCtl>(m_pPlantPanel, kFieldUpCostTag);
        CTTFLabel* level = Part<CTTFLabel>(m_pPlantPanel, kFieldUpLevelTag);
        const bool early = upState == -2;
        buttons[0]->setEnabled(!early);
        if (early && level) level->setString(OpensAtLevel(row->value1).c_str());
        if (!early && cost) cost->initData(static_cast<ValueIconShow>(row->value2), row->value3);
        // Price and required level exclude each other, so both are set on every opening; otherwise
        // the one shown for the previous field would remain.
        if (level) level->setVisible(early);
        if (cost) cost->setVisible(!early);
        shown.push_back(buttons[0]);
    }
    for (int i = 1; i < 4; ++i)
        if (buttons[i]) shown.push_back(buttons[i]);

    // Only the chosen buttons are counted, so the row starts without a gap. With the upgrade there
    // are four: they start at 0, 0.1, 0.2 and 0.3 seconds and the last is done at 0.6. Without it
    // the crop buttons start at 0.
    for (size_t i = 0; i < shown.size(); ++i) {
        CMenuTTFLabel* button = shown[i];
        // A quick second opening can find the old animation still running, and it would fight the
        // new one over scale and opacity.
        button->stopAllActions();
        button->setScale(kPanelButtonStartScale);
        button->setOpacity(0);
        button->setVisible(true);
        button->runAction(PopIn(kPanelButtonDelayStep * static_cast<float>(i),
                                cocos2d::CCSpawn::createWithTwoActions(
                                    cocos2d::CCFadeIn::create(kPanelButtonFade),
                                    cocos2d::CCEaseBackInOut::create(cocos2d::CCScaleTo::create(kPopSeconds, 1.0f)))));
    }
}

void CHomeFarmLayer::openPlantList(int kind) {
    using namespace homefarmlayer_detail;
    // Remembered for btnPlantCallback, where the button tag gives only the quality.
    m_nSelectedKind = kind;
    if (m_nSelectedField < 0 || m_nSelectedField >= kFieldCount) return;
    CFarmlandUnitCtl* field = m_pFields[m_nSelectedField];
    if (!field || !m_pPlantList) return;
    PlaceOver(m_pPlantList, field,
              cocos2d::CCPoint(0.0f, field->getContentSize().height * field->getScaleY() * 0.5f));
    // A quality without a table row is skipped below, so its entry must be hidden here or it would
    // keep showing a crop of the kind opened before.
    for (int quality = 0; quality <= kLastQuality; ++quality)
        Show(m_pPlantList, kFirstPlantEntryTag + quality, false);
    m_pPlantList->setVisible(true);
    // Counts the entries really shown, not the qualities. If quality 1 has no row, quality 0
    // starts at once and quality 2 after 0.06 seconds, with no pause for the missing one.
    int popped = 0;
    for (int quality = 0; quality <= kLastQuality; ++quality) {
        const PlantAttribute* row = PlantRow(kind, quality);
        cocos2d::CCNode* entry = NodeUtil::getDeepChildByTag(m_pPlantList, kFirstPlantEntryTag + quality);
        if (!row || !entry) continue;
        SetPlantData(entry, kind, quality, *row);
        entry->stopAllActions();
        entry->setScale(kEntryStartScale);
        entry->setVisible(true);
        entry->runAction(PopIn(kEntryDelayStep * static_cast<float>(popped),
                               cocos2d::CCEaseBackInOut::create(cocos2d::CCScaleTo::create(kPopSeconds, 1.0f))));
        ++popped;
    }
}

// Hides the panels only. The selected field and kind stay, which lets btnFieldUpLevelCallback
// close first and use the field afterwards.
void CHomeFarmLayer::closePanels() {
    if (m_pPlantPanel) m_pPlantPanel->setVisible(false);
    if (m_pPlantList) m_pPlantList->setVisible(false);
}

// ---- pet house and pet ----

void CHomeFarmLayer::updateStealTimes() {
    if (!m_spHome) return;
    if (IconValueCtl* steals = homefarmlayer_detail::Part<IconValueCtl>(this, homefarm::kStealsTag))
        steals->setValue(static_cast<int>(m_spHome->GetLastStealTimes()));
}

void CHomeFarmLayer::updateChickenShow() {
    using namespace homefarmlayer_detail;
    // Without a home the state counts as waiting, so the house is shown with a feed count of zero.
    const int state = m_spHome ? static_cast<int>(m_spHome->GetChickenState()) : QMHomeSubject::Chicken_Waiting;
    if (CTTFLabel* count = Part<CTTFLabel>(this, kFeedCountTag)) {
        count->setString(Count(m_spHome ? m_spHome->GetFeedCount() : 0, kFeedsPerDay).c_str());
        count->setVisible(state == QMHomeSubject::Chicken_Waiting);
    }
    Show(this, kPetHouseTag, state != QMHomeSubject::Chicken_None);
    Show(this, kPetHouseClosedTag, false);
    if (state != QMHomeSubject::Chicken_None) {
        if (TimeCountCtl* timer = Part<TimeCountCtl>(this, kFeedTimerTag)) {
            const int left = TimerLeft(m_spTimePool, TPC_PetHouse);
            timer->setSecs(static_cast<unsigned int>(left), 1, 0);
            // The timer control is hidden at zero instead of showing an expired countdown.
            timer->setVisible(left > 0);
        }
    }
    if (cocos2d::CCNode* gift = NodeUtil::getDeepChildByTag(this, kGiftTag)) {
        // Stopped in every state: a second update while the gift is ready would otherwise add
        // another turning action, and a hidden gift would go on turning. A full swing to 90
        // degrees and back takes 0.6 seconds.
        gift->stopAllActions();
        const bool ready = state == QMHomeSubject::Chicken_GiftReady;
        if (ready) {
            gift->runAction(cocos2d::CCRepeatForever::create(cocos2d::CCSequence::createWithTwoActions(
                cocos2d::CCRotateTo::create(kGiftTurn, kGiftAngle), cocos2d::CCRotateTo::create(kGiftTurn, 0.0f))));
        }
        gift->setVisible(ready);
    }
    // Comes last because whether the pet appears also depends on the chicken state.
    updatePetShow();
}

// The order matters. The running sequence was built around the shape, so it is stopped before the
// shape is detached and the layer's reference released. Clearing the pointer makes a repeated call
// harmless.
void CHomeFarmLayer::dropPetShape() {
    if (!m_pPetShape) return;
    if (cocos2d::CCNode* node = m_pPetShape->GetNode()) node->stopAllActions();
    m_pPetShape->Detach();
    m_pPetShape->Release();
    m_pPetShape = nullptr;
}

void CHomeFarmLayer::updatePetShow() {
    using namespace homefarmlayer_detail;
    // The old pet goes before any of the checks, so each early return below leaves the stage
    // without a pet. That is how a pet that is no longer carried disappears.
    dropPetShape();
    if (!m_spHero) return;
    // The hero holds the carried pet weakly, so the lock may give nothing; no pet and a pet
    // without a table record end the same way.
    const stl::shared_ptr<QMPetUnit> pet = m_spHero->carriedPet.lock();
    const PetAttribute* record = pet ? pet->petAttribute : nullptr;
    if (!record) return;
    if (m_spHome && m_spHome->GetChickenState() == QMHomeSubject::Chicken_None) return;
    cocos2d::CCNode* stage = NodeUtil::getDeepChildByTag(this, kPetStageTag);
    if (!stage) return;

    ActionShape* shape = new ActionShape();
    shape->set_SpriteFile(record->Action, false);
    const XString idle = Translated(kIdleAction);
    const XString run = Translated(kRunAction);
    shape->set_ActName(idle, true, false, 0);
    cocos2d::CCSprite* sprite = shape->GetSprite();
    // Until the shape is stored in the member, this method alone holds the reference from `new`. A
    // shape without a sprite must therefore be released here, as dropPetShape would never see it.
    if (!sprite) {
        shape->Release();
        return;
    }
    m_pPetShape = shape;
    stage->addChild(sprite);
    shape->SetAnchor(0.5f, 0.0f);
    // A sprite 80 high on a stage 200 wide stands at (100, -50), and one 40 high at (0, 0). The
    // anchor at the bottom centre makes this the point of its feet.
    const bool tall = std::fabs(sprite->getContentSize().height) > kPetHighFrame;
    const cocos2d::CCPoint home =
        tall ? cocos2d::CCPoint(stage->getContentSize().width * 0.5f, -kPetHighFrame) : cocos2d::CCPoint(0, 0);
    shape->set_Location(home, 0);

    const cocos2d::CCPoint right(home.x + 50.0f, home.y);
    const cocos2d::CCPoint left(home.x - 50.0f, home.y);
    // One round of the walk: wait, 50 right in 2 seconds, wait, 100 left in 4, wait, and 50 back
    // in 3. Waits and moves add up to 16 seconds. The round ends where it began, so the endless
    // repeat has no jump. A run action comes before each move and an idle one after it.
    cocos2d::CCArray* steps = cocos2d::CCArray::create();
    steps->addObject(cocos2d::CCDelayTime::create(2.0f));
    steps->addObject(SetActionShapeActAction::create(shape, run, false, false));
    steps->addObject(MoveUnitAction::create(2.0f, right, shape, false, 0.0f));
    steps->addObject(SetActionShapeActAction::create(shape, idle, false, false));
    steps->addObject(cocos2d::CCDelayTime::create(3.0f));
    steps->addObject(SetActionShapeActAction::create(shape, run, true, false));
    steps->addObject(MoveUnitAction::create(4.0f, left, shape, false, 0.0f));
    steps->addObject(SetActionShapeActAction::create(shape, idle, true, false));
    steps->addObject(cocos2d::CCDelayTime::create(2.0f));
    steps->addObject(SetActionShapeActAction::create(shape, run, false, false));
    steps->addObject(MoveUnitAction::create(3.0f, home, shape, false, 0.0f));
    steps->addObject(SetActionShapeActAction::create(shape, idle, false, false));
    sprite->runAction(cocos2d::CCRepeatForever::create(cocos2d::CCSequence::create(steps)));
}

// ---- throne ----

void CHomeFarmLayer::updatePrayBaseData() {
    using namespace homefarmlayer_detail;
    // Draws what depends on the throne's level and on whether it is open, then hands over to
    // updatePrayDynamicData for the goddess, the experience and the time.
    const bool open = m_spHome && m_spHome->throneOpen != 0;
    const uint32_t level = m_spHome ? m_spHome->throneLevel : 0;
    if (CTTFLabel* title = Part<CTTFLabel>(this, kThroneLevelTag)) {
        XString text;
        text.Format(__language_translate_format_utf8("莲花王座 %d级"), static_cast<int>(level));
        title->setString(text.c_str());
        title->setVisible(open);
    }
    Show(this, kThroneTag, open);

    if (CMenuTTFLabel* upgrade = Part<CMenuTTFLabel>(this, kThroneUpTag)) {
        // Uses the same codes as the field upgrade: -1 hides the button, -2 disables it and shows
        // the required level. The upgrade is handled before the check for a closed throne, so it
        // can be offered while the throne is still closed.
        const int state = m_spHome ? m_spHome->GetPrayUpLevelState() : -1;
        // Index `level` is the step after the current one: level 0 reads the first row, and levels
        // past the table read the last.
        const PrayUpLevelAtt* row = ClampedRow(theAtt.prayUpLevels, level);
        upgrade->setVisible(state != -1 && row);
        if (state != -1 && row) {
            const bool early = state == -2;
            upgrade->setEnabled(!early);
            IconValueCtl* cost = Part<IconValueCtl>(this, kThroneUpCostTag);
            CTTFLabel* needed = Part<CTTFLabel>(this, kThroneUpLevelTag);
            if (early && needed) needed->setString(OpensAtLevel(row->value1).c_str());
            if (!early && cost) cost->setValue(row->value2);
            if (needed) needed->setVisible(early);
            if (cost) cost->setVisible(!early);
        }
    }

    // A closed throne gets the layout's own line back and skips the rest, so the experience and
    // timer controls are not touched.
    if (!open) {
        if (CTTFLabel* line = Part<CTTFLabel>(this, kGoddessLineTag)) {
            line->setString(m_strClosedThroneText.c_str());
            line->setVisible(true);
        }
        return;
    }
    if (IconValueCtl* perMinute = Part<IconValueCtl>(this, kExpPerMinTag)) perMinute->setValue(ExpPerMinute(level));
    updatePrayDynamicData();
}

void CHomeFarmLayer::updatePrayDynamicData() {
    using namespace homefarmlayer_detail;
    if (!m_spHome) return;
    // Decides whose figures are shown. When the hero's goddess sits on this throne, the name,
    // experience and seconds are the hero's own; in every other case they are the guest's, and an
    // empty guest name means nobody is there.
    const bool atHome = m_spHome->IsMe(m_spHome->goddessHost);
    const XString name = atHome ? m_spHome->MyName() : m_spHome->throneGuest;
    const int exp = m_spHome->Cemetery_GetData(atHome ? HFE_MyGoddessExp : HFE_GuestExp);
    const int left = m_spHome->Cemetery_GetData(atHome ? HFE_MyGoddessSecs : HFE_GuestSecs);

    if (IconValueCtl* gathered = Part<IconValueCtl>(this, kExpGatheredTag)) gathered->setValue(exp);
    if (TimeCountCtl* timer = Part<TimeCountCtl>(this, kPrayTimerTag)) {
        // The seconds can be negative, and the cast to unsigned would turn -1 into an enormous
        // time. The per-minute handler is attached only while time is left.
        timer->setSecs(static_cast<unsigned int>(left > 0 ? left : 0), 1, 0);
        if (left > 0)
            timer->setSecsPassListener(
                this, static_cast<TimeCountCtl::EndHandler>(&CHomeFarmLayer::onPrayTimerPerMinCallback), kPrayMinute);
    }
    Show(this, kGoddessNodeTag, !name.IsEmpty());
    // A closed throne keeps the layout's word on it.
    if (m_spHome->throneOpen != 0)
        SetText(this, kGoddessLineTag, name.IsEmpty() ? Translated("没有正在聚灵的女神") : WithName("%s的女神", name));
    // An empty host means the goddess is praying nowhere. Being away means a host that is neither
    // empty nor the hero. The guest node is judged separately, since a guest can sit here while
    // the hero's goddess is idle or elsewhere.
    const bool idle = m_spHome->goddessHost.IsEmpty();
    Show(this, kAtHomeTag, atHome);
    Show(this, kGuestTag, !atHome && !m_spHome->throneGuest.IsEmpty());
    Show(this, kSpeedUpTag, atHome && left != 0);
    Show(this, kIdleTag, idle);
    Show(this, kAwayTag, !idle && !atHome);
}

void CHomeFarmLayer::onPrayTimerPerMinCallback() {
    // Refreshes only the gathered experience while the countdown runs, choosing between own and
    // guest figures as updatePrayDynamicData does.
    if (!m_spHome) return;
    const bool atHome = m_spHome->IsMe(m_spHome->goddessHost);
    if (IconValueCtl* gathered = homefarmlayer_detail::Part<IconValueCtl>(this, homefarm::kExpGatheredTag))
        gathered->setValue(m_spHome->Cemetery_GetData(atHome ? HFE_MyGoddessExp : HFE_GuestExp));
}

// ---- events ----

void CHomeFarmLayer::onHomeFuncChanged(HomeFuncEvent event, int a, int, const kdx_singlebyte::XString&) {
    using namespace homefarmlayer_detail;
    // The meaning of `a` changes with the event: a feed count, seconds left or a field index.
    // Count and timer events write straight to their label, which avoids rebuilding the pet as
    // updateChickenShow would.
    switch (event) {
        case HFE_FeedCount:
            SetText(this, kFeedCountTag, Count(a, kFeedsPerDay));
            break;
        case HFE_PetHouseTimer:
            if (TimeCountCtl* timer = Part<TimeCountCtl>(this, kFeedTimerTag)) {
                timer->setSecs(static_cast<unsigned int>(a > 0 ? a : 0), 1, 0);
                timer->setVisible(a > 0);
            }
            break;
        case HFE_ChickenState:
        case HFE_PetHouseChanged:
            updateChickenShow();
            break;
        case HFE_Steal:
            updateStealTimes();
            break;
        case HFE_Plant:
        case HFE_Ripe:
        case HFE_Harvest:
            if (a >= 0) updateFarmfield(static_cast<unsigned int>(a));
            break;
        case HFE_Expand:
            if (a >= 0) {
                updateFarmfield(static_cast<unsigned int>(a));
                // Opening a field can make the following one the next to be expandable, so both
                // are drawn. After the last field the second call does nothing.
                updateFarmfield(static_cast<unsigned int>(a) + 1);
            }
            break;
        default:
            break;
    }
}

void CHomeFarmLayer::onCemeteryChanged(HomeFuncEvent event, int, const kdx_singlebyte::XString& text) {
    using namespace homefarmlayer_detail;
    if (event != HFE_GoddessAway && event != HFE_GuestArrived && event != HFE_GoddessHome && event != HFE_GuestLeft)
        return;
    // The throne is redrawn for all four events before any message appears. A departing guest
    // needs no more than that.
    updatePrayDynamicData();
    if (!m_spHome) return;
    if (event == HFE_GoddessAway) {
        // Here the text names the home where the goddess now prays; for an arriving guest it names
        // the guest.
        if (text.IsEmpty()) return;
        Toast(m_spHome->IsMe(text) ? Translated("我的女神正在我的家园聚灵中") : WithName("我的女神正在%s的家园聚灵中", text));
    } else if (event == HFE_GuestArrived) {
        Toast(WithName("%s的女神正在我的家园聚灵中", text));
    } else if (event == HFE_GoddessHome) {
        Toast(Translated("我的女神结束了聚灵仪式"));
        // The answer arrives after this method has returned, so the host is kept in a member for
        // onContinuePrayCallback. With no last throne there is nothing to continue, and no
        // question is asked.
        m_strContinueHost = m_spHome->lastThrone;
        if (m_strContinueHost.IsEmpty()) return;
        const XString question = m_spHome->IsMe(m_strContinueHost)
                                     ? Translated("是否继续在我的家园聚灵？")
                                     : WithName("是否继续在%s的家园聚灵？", m_strContinueHost);
        if (MessageLayer* box = MessageLayer::create(question.c_str(), 3, nullptr))
            box->setMessageCallback(
                this, static_cast<MessageLayer::SEL_MessageCallback>(&CHomeFarmLayer::onContinuePrayCallback));
    }
}

void CHomeFarmLayer::onContinuePrayCallback(unsigned int flags) {
    // Any answer but the first button leaves the goddess idle. Home and host are checked again
    // because this runs later than the question.
    if (!(flags & MessageLayer::kResultFirst) || !m_spHome || m_strContinueHost.IsEmpty()) return;
    m_spHome->Cemetery_LiveInCemetery(m_strContinueHost);
}

void CHomeFarmLayer::OnTimerCallback(TimePoolClassify kind, int, int) {
    const int k = static_cast<int>(kind);
    // The field timers form one unbroken range, so the distance from TPC_FarmField0 is the field's
    // index.
    if (k >= TPC_FarmField0 && k < TPC_FarmField0 + homefarm::kFieldCount) {
        updateFarmfield(static_cast<unsigned int>(k - TPC_FarmField0));
        return;
    }
    if (kind == TPC_CemeteryHome) {
        updatePrayDynamicData();
        return;
    }
    if (kind != TPC_CemeteryAway) return;
    updatePrayDynamicData();
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr;
    // Only a friend's home already built can be showing.
    CFriendHomeLayer* friendHome = main ? main->findFriendHomeLayer() : nullptr;
    // The hero's goddess is timed on a friend's throne here, so a friend's home that is on screen
    // asks for new data as well.
    if (friendHome && friendHome->isVisible()) friendHome->QueryNewDataIfIAmPrayer();
}

void CHomeFarmLayer::OnLevChanged(SingleValueClassify kind, int value, int) {
    // Which field can be expanded is read anew for each field, so a new level redraws them all.
    // Vitality takes the value carried by the event.
    if (kind == SVC_Level) {
        for (int i = 0; i < homefarm::kFieldCount; ++i) updateFarmfield(static_cast<unsigned int>(i));
    } else if (kind == SVC_Vitality) {
        if (IconValueCtl* vitality = homefarmlayer_detail::Part<IconValueCtl>(this, homefarm::kVitalityTag))
            vitality->setString(MoneyConvert(value));
    }
}

void CHomeFarmLayer::OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int, int) {
    // The event only triggers the redraw; updatePetShow looks up the carried pet itself, so
    // carrying and cancelling need no separate handling.
    if (pet && (event == PetEvent_Carry || event == PetEvent_CancelCarry)) updatePetShow();
}

void CHomeFarmLayer::OnMoneyChanged(MoneyClassify kind, int value, int) {
    // Tag 0 stands for a currency this screen does not display, and such changes are dropped.
    const int tag = kind == MoneyClassify_Copper ? homefarm::kCopperTag
                    : kind == MoneyClassify_Gold ? homefarm::kGoldTag
                                                 : 0;
    if (tag == 0) return;
    if (IconValueCtl* icon = homefarmlayer_detail::Part<IconValueCtl>(this, tag)) icon->setString(MoneyConvert(value));
}

// ---- buttons ----

void CHomeFarmLayer::btnPlantCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    // The list's buttons are tagged by quality, so one with tag kFirstPlantEntryTag + 3 plants
    // quality 3. A sender that is not a node gives -1 and ends the call.
    const int quality = button ? button->getTag() - homefarm::kFirstPlantEntryTag : -1;
    if (quality < 0) return;
    if (m_spHome && m_nSelectedField >= 0 &&
        m_spHome->Plant(static_cast<unsigned int>(m_nSelectedField), m_nSelectedKind, quality, true))
        closePanels();
    CLeadInfoLayer::Close(nullptr);
}

// This and the next two buttons differ only in the crop kind they pass; the field is still the one
// tapped last.
void CHomeFarmLayer::btnPlantMoneyCallback(cocos2d::CCObject*) { openPlantList(FarmPlant_Money); }

void CHomeFarmLayer::btnPlantExpCallback(cocos2d::CCObject*) { openPlantList(FarmPlant_Exp); }

void CHomeFarmLayer::btnPlantVitalityCallback(cocos2d::CCObject*) { openPlantList(FarmPlant_Vitality); }

void CHomeFarmLayer::btnFieldUpLevelCallback(cocos2d::CCObject*) {
    closePanels();
    if (m_spHome && m_nSelectedField >= 0) m_spHome->FieldUpLevel(static_cast<unsigned int>(m_nSelectedField), true);
}

void CHomeFarmLayer::btnFeedCallback(cocos2d::CCObject* sender) {
    using namespace homefarmlayer_detail;
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    // Only an earlier sweep is taken off: the engine logs a miss as a failure.
    if (button && button->getChildByTag(kCleanAnimeTag)) button->removeChildByTag(kCleanAnimeTag, true);
    // Sound and sweep depend on the feed being accepted. The sweep also needs the chicken to be
    // waiting still, and the state is read after the call for that reason.
    if (m_spHome && m_spHome->FeedChicken(m_spHome->MyName())) {
        if (AppDelegate* app = sharedAppDelegate()) app->PlayConfiguredSound(kFeedSound);
        if (button && m_spHome->GetChickenState() == QMHomeSubject::Chicken_Waiting) {
            if (cocos2d::CCNode* anime = UIXMLMgr::sharedUIXMLMgr()->createCommonCtrlByName(kCleanAnime, button))
                anime->setTag(kCleanAnimeTag);
        }
    }
    CLeadInfoLayer::Close(nullptr);
}

void CHomeFarmLayer::btnOpenFeedInfoCallback(cocos2d::CCObject*) {
    if (m_pFeedPopup) m_pFeedPopup->setVisible(true);
}

void CHomeFarmLayer::btnPrayCallback(cocos2d::CCObject*) {
    // Praying at home is the same request as praying at a friend's, with the hero's own name as
    // host.
    if (m_spHome) m_spHome->Cemetery_LiveInCemetery(m_spHome->MyName());
}

void CHomeFarmLayer::btnFindGodnessCallback(cocos2d::CCObject*) {
    if (m_spHome) m_spHome->Cemetery_FindMyGodness();
}

void CHomeFarmLayer::btnKickoutCallback(cocos2d::CCObject*) {
    // Sending the guest away and collecting the award below share one request; the flag is true
    // here and false there.
    if (m_spHome) m_spHome->Cemetery_EndExpAward(true);
}

void CHomeFarmLayer::btnAwardExpCallback(cocos2d::CCObject*) {
    if (m_spHome) m_spHome->Cemetery_EndExpAward(false);
}

void CHomeFarmLayer::btnSpeedupPrayExpCallback(cocos2d::CCObject*) {
    if (m_spHome) m_spHome->Cemetery_SpeedUpExpAward();
}

void CHomeFarmLayer::btnOpenFriendCallback(cocos2d::CCObject*) {
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr)
        main->openSocietyDialog(0, kdx_singlebyte::XString(), SocietyInteractive_CleanPetHouse);
}

void CHomeFarmLayer::btnCloseAllCallback(cocos2d::CCObject*) { closePanels(); }

}  // namespace Tessarine
