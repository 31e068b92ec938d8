/*
 * Shows floating popups, award dialogs, a material popup and centre effects on an overlay layer.
 * Hero, wallet, home and guild events enter through handlers that filter them and pass the rest to
 * addValueCtlData, setValueCtlData or awardItem. The popup calls take a control from one of two
 * pools built in initAfterCreate, fill it and run an action sequence that ends by hiding it.
 * Visibility is the pools' only bookkeeping: a hidden control is a free slot. The popup calls that
 * take a kind also share suppressedKind, which swallows one matching popup and is then cleared.
 */
#include "ui/screens/main/CMainGameFuncLayer.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "map/ShapeFunction.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemEffector.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/IconValueCtl_Anime.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/activity/ActivityAwardResultLayer.h"
#include "ui/screens/equip/MaterialRequestLayer.h"

namespace Tessarine {

namespace cmaingamefunclayer_detail {

// How long a text popup stays before it leaves; a counted change (the
// combat power) finishes counting within it.
const float kTextHoldSeconds = 1.0f;
// Text slots stack upward from the layer's centre: slots 0, 1 and 2 start 0, 75 and 150 above it.
const float kTextSlotSpacing = 75.0f;
// Travelled twice by a text popup, once while fading in and once while leaving, so it ends 100
// from where it started.
const float kTextRise = 50.0f;
const float kGainSlotSpacing = 40.0f;
// Applied twice for each slot, before the popup appears and again in its hold, so neighbouring
// slots appear 0.05 s apart but start to rise 0.1 s apart.
const float kGainStagger = 0.05f;
const float kGainRise = 100.0f;
const int kEffectZOffset = 1000;

void PlayConfiguredSound(const char* key) {
    if (AppDelegate* app = sharedAppDelegate()) app->PlayConfiguredSound(key);
}

void LogNoControl() {
    cocos2d::CCLog("CMainGameFuncLayer::initAfterCreate cannot create IconValueCtl");
}

// A hidden, centred value control of the template on the layer; null (with
// the log line) when the template cannot be built.
template <class T>
T* AddValueControl(cocos2d::CCNode* layer, const char* name, int zOrder, int tag) {
    T* ctl = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<T>(name, nullptr);
    if (!ctl) {
        LogNoControl();
        return nullptr;
    }
    // Hidden means free to findNullCtl and findNullCtlEx, so a control left visible here would
    // look taken before its first use.
    ctl->setVisible(false);
    ctl->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
    // The layer's child list keeps the control alive, while the pools store plain pointers. A
    // pooled control must therefore stay a child of the layer for as long as the layer lives.
    layer->addChild(ctl, zOrder, tag);
    return ctl;
}

}  // namespace cmaingamefunclayer_detail

const char* const CMainGameFuncLayer::kLayoutPath = "ui/config/ui_config_main_func.xml";
const char* const CMainGameFuncLayer::kAwardResultLayoutPath =
    "ui/config/activity/ui_config_activity_award_result_layer.xml";
const char* const CMainGameFuncLayer::kMaterialLayoutPath = "ui/config/equip/ui_config_material_request.xml";
const char* const CMainGameFuncLayer::kValueTemplate = "value_icon_nobg";
const char* const CMainGameFuncLayer::kGainTemplate = "value_icon_nobg2";

// Indexed directly by the home event's index. Entry 0 is a placeholder, since onHomeFuncChanged
// accepts 1 to 14 only. The strings are translated when used, not here.
const char* const CMainGameFuncLayer::c_BattleDataNames[kBattleDataNameCount] = {
    "无", "生命", "法力", "初始怒气", "物攻", "物防", "法攻", "法防",
    "暴击", "免伤", "移动速度", "硬直", "力量", "体质", "智慧"};

// The ValueIconShow value is the index, so the order must follow that enum: 23 entries, from 0 up
// to 22 for ValueIconShow_Potential. ValueIconShow_None equals the array size and has no entry. An
// empty prefix leaves just the amount, such as "+20".
const char* const CMainGameFuncLayer::c_ValuePrefixes[ValueIconShow_None] = {
    "铜币", "元宝", "", "", "", "", "", "", "", "背包", "体力", "经验",
    "宗门贡献度", "元气", "关系值", "竞技点", "培养丹", "偷菜次数", "宠物蛋", "铁和布", "宝石", "战力", "潜能"};

// ValueIconShow_None means that no popup is waiting to be swallowed. The pools stay empty until
// initAfterCreate, and until then popup requests find no control and are dropped.
CMainGameFuncLayer::CMainGameFuncLayer()
    : materialLayer(nullptr),
      spareTextCtl(nullptr),
      reserved0(0),
      reserved1(0),
      suppressedKind(ValueIconShow_None),
      subscribedHero(nullptr) {}

// The events hold delegates bound to this object, so they must be left before it goes. After an
// onExit the pointers are already empty and this call does nothing.
CMainGameFuncLayer::~CMainGameFuncLayer() {
    unsubscribe();
}

// The returned layer is autoreleased, so the caller has to add it to a parent or retain it to keep
// it.
CMainGameFuncLayer* CMainGameFuncLayer::create() {
    CMainGameFuncLayer* layer = new CMainGameFuncLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CMainGameFuncLayer::initAfterCreate() {
    using namespace cmaingamefunclayer_detail;
    for (unsigned int i = 0; i < kTextPoolSize; ++i) {
        // The tag encodes the slot: the animations compute getTag() - kFirstPoolTag, so tag 102 is
        // slot 2. Both pools count from 100, which makes a tag unique within its pool only; reach
        // the controls through the vectors, not by tag.
        const int tag = kFirstPoolTag + static_cast<int>(i);
        IconValueCtl_Anime* ctl = AddValueControl<IconValueCtl_Anime>(this, kValueTemplate, tag, tag);
        // Stopping at the first failure, rather than skipping it, keeps index and tag in step. A
        // pool that stays empty makes its popups vanish silently, because the find methods then
        // return null.
        if (!ctl) break;
        textPool.push_back(ctl);
    }
    spareTextCtl = AddValueControl<IconValueCtl_Anime>(this, kValueTemplate, kSpareTextZOrder, kSpareTextTag);
    for (unsigned int i = 0; i < kGainPoolSize; ++i) {
        const int tag = kFirstPoolTag + static_cast<int>(i);
        IconValueCtl* ctl = AddValueControl<IconValueCtl>(this, kGainTemplate, tag, tag);
        if (!ctl) break;
        gainPool.push_back(ctl);
    }
    reserved0 = 0;
    reserved1 = 0;
    return true;
}

// ---- subscriptions: only while on the running scene ----

void CMainGameFuncLayer::onEnter() {
    CommonLayer::onEnter();
    subscribe();
}

void CMainGameFuncLayer::onExit() {
    CommonLayer::onExit();
    unsubscribe();
}

void CMainGameFuncLayer::subscribe() {
    AppDelegate* app = sharedAppDelegate();
    // A copy of the shared pointer, so the hero cannot be destroyed while the delegates are being
    // attached.
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero) return;
    // Whatever was followed before (another hero, an older bag) is left first.
    unsubscribe();
    // Each += in this method needs a -= with the same object and method in unsubscribe; a handler
    // added only here would stay attached after the layer is gone.
    hero->moneyEvent += QMHeroUnit::MoneyEvent::DelegateType(this, &CMainGameFuncLayer::onMoneyChanged);
    hero->singleValueEvent +=
        QMHeroUnit::SingleValueEvent::DelegateType(this, &CMainGameFuncLayer::OnHeroValueChanged);
    // The subject is kept as a shared pointer so that unsubscribe reaches the very object joined
    // here, even if the hero has switched to another one since. The wallet, state and guild below
    // work the same way.
    subscribedHome = hero->homeSubject;
    if (subscribedHome)
        subscribedHome->farmEvent +=
            QMHomeSubject::FarmEventT::DelegateType(this, &CMainGameFuncLayer::onHomeFuncChanged);
    subscribedWallet = hero->GetWallet(Wallet_1);
    if (subscribedWallet)
        subscribedWallet->changeEvent +=
            QMWallet::ChangeEvent::DelegateType(this, &CMainGameFuncLayer::OnGoodsChanged);
    subscribedState = hero->heroStateSubject;
    if (subscribedState)
        subscribedState->event +=
            QMHeroStateSubject::StateEvent::DelegateType(this, &CMainGameFuncLayer::onHeroStateChanged);
    subscribedGuild = hero->guildSubject;
    if (subscribedGuild)
        subscribedGuild->event +=
            QMGuildSubject::GuildEventT::DelegateType(this, &CMainGameFuncLayer::OnGuildChanged);
    // The raw pointer answers isSubscribed and the weak one tells whether it still points to a
    // living hero. Set both together.
    subscribedHero = hero.get();
    subscribedAlive = hero;
}

// Clears every pointer as it goes, so a repeated call finds nothing left to leave. subscribe
// relies on this when it calls here before following a hero for the first time.
void CMainGameFuncLayer::unsubscribe() {
    QMHeroUnit* hero = subscribedHero;
    subscribedHero = nullptr;
    // The wallet and the state subject are held, so they can always be left.
    if (subscribedWallet)
        subscribedWallet->changeEvent -=
            QMWallet::ChangeEvent::DelegateType(this, &CMainGameFuncLayer::OnGoodsChanged);
    subscribedWallet = stl::shared_ptr<QMWallet>();
    if (subscribedState)
        subscribedState->event -=
            QMHeroStateSubject::StateEvent::DelegateType(this, &CMainGameFuncLayer::onHeroStateChanged);
    subscribedState = stl::shared_ptr<QMHeroStateSubject>();
    if (subscribedGuild)
        subscribedGuild->event -=
            QMGuildSubject::GuildEventT::DelegateType(this, &CMainGameFuncLayer::OnGuildChanged);
    subscribedGuild = stl::shared_ptr<QMGuildSubject>();
    if (subscribedHome)
        subscribedHome->farmEvent -=
            QMHomeSubject::FarmEventT::DelegateType(this, &CMainGameFuncLayer::onHomeFuncChanged);
    subscribedHome = stl::shared_ptr<QMHomeSubject>();
    // A hero already destroyed took its events with it.
    const stl::shared_ptr<QMHeroUnit> alive = subscribedAlive.lock();
    subscribedAlive.reset();
    // alive holds the hero until this method returns, which keeps the raw pointer valid for the
    // two removals below.
    if (!hero || !alive) return;
    hero->moneyEvent -= QMHeroUnit::MoneyEvent::DelegateType(this, &CMainGameFuncLayer::onMoneyChanged);
    hero->singleValueEvent -=
        QMHeroUnit::SingleValueEvent::DelegateType(this, &CMainGameFuncLayer::OnHeroValueChanged);
}

// ---- event rules ----

void CMainGameFuncLayer::onMoneyChanged(MoneyClassify kind, int value, int delta) {
    // Only gains pass. Kinds 0 to 7 are cast straight to ValueIconShow, so the first eight values
    // of both enums have to line up. Kind 1 with delta 20 becomes the gold popup "元宝+20".
    if (value <= 0 || kind < 0 || kind > 7 || delta <= 0) return;
    addValueCtlData(static_cast<ValueIconShow>(kind), delta);
    // Played whether or not a popup appeared: a swallowed kind or an empty pool does not mute it.
    cmaingamefunclayer_detail::PlayConfiguredSound("Sound/AwardMoney");
}

void CMainGameFuncLayer::OnHeroValueChanged(SingleValueClassify kind, int value, int delta) {
    switch (kind) {
        case SVC_Stamina:
            // A single point of stamina comes back by itself every few minutes.
            if (delta >= 2) addValueCtlData(ValueIconShow_Stamina, delta);
            break;
        case SVC_Exp:
            if (delta > 0) addValueCtlData(ValueIconShow_Exp, delta);
            break;
        case SVC_Combat:
            // The three-argument form gets the new total as well as the change, and losses are
            // passed on too, unlike the other kinds here.
            addValueCtlData(ValueIconShow_Power, value, delta);
            break;
        case SVC_Drug:
            if (delta > 0) addValueCtlData(ValueIconShow_TrainPill, delta);
            break;
        case SVC_Proficiency:
            if (delta > 0) addValueCtlData(ValueIconShow_Potential, delta);
            break;
        default:
            break;
    }
}

void CMainGameFuncLayer::OnGoodsChanged(QMWallet*, WalletEvent event, long packed) {
    // packed carries the count in its low 8 bits and the item id above them: 256261 is 1001 * 256
    // + 5, so item 1001, count 5. One event can thus report at most 255 pieces, and a count of 0
    // is ignored.
    if (event != WalletEvent_StackChange || (packed & 0xFF) == 0) return;
    awardItem(static_cast<unsigned int>(packed >> 8), static_cast<unsigned int>(packed & 0xFF));
}

void CMainGameFuncLayer::onHomeFuncChanged(HomeFuncEvent event, int index, int value, const kdx_singlebyte::XString&) {
    if (event != kHomeFuncEvent || index < 1 || index >= kBattleDataNameCount) return;
    const char* name = __language_translate_utf8(c_BattleDataNames[index]);
    kdx_singlebyte::XString text;
    if (value != 0)
        text.Format(__language_translate_format_utf8("%s %+d"), name, value);
    else
        text.Format(__language_translate_format_utf8("%s %+d%%"), name, 0);
    // A negative value asks for a downward slot, for which findNullCtl returns null, so it shows
    // nothing. Passing ValueIconShow_None keeps this popup out of reach of suppressedKind. Index 4
    // with value 12 reads "物攻 +12" before translation.
    setValueCtlData(ValueIconShow_None, text, value >= 0);
}

void CMainGameFuncLayer::onHeroStateChanged(PassiveSkillState, int, int, int) {}

void CMainGameFuncLayer::OnGuildChanged(GuildEvent event, int value, const kdx_singlebyte::XString&) {
    if (event == GE_LotteryKind) {
        // The low four bits name the currency whose next popup is to be swallowed: 0x21 gives 1,
        // gold, and 0x20 gives 0, copper. Other values leave an earlier suppression in place.
        if ((value & 0xF) == 1) suppressedKind = ValueIconShow_Gold;
        else if ((value & 0xF) == 0) suppressedKind = ValueIconShow_Copper;
    } else if (event == GE_ConsumeContribution && value != 0) {
        addValueCtlData(ValueIconShow_GuildContribution, value);
    }
}

// ---- popups ----

void CMainGameFuncLayer::setValueIconShow(ValueIconShow kind) {
    // There is one suppression, not a queue: a new kind replaces a pending one, and
    // ValueIconShow_None cancels it.
    suppressedKind = kind;
}

// A reused slot drops its running popup first, or that popup's end would
// hide the new one halfway.
template <class T>
static T* takeCtl(T* ctl) {
    if (ctl) {
        ctl->stopAllActions();
        ctl->unscheduleAllSelectors();
    }
    return ctl;
}

// Swallows the one suppressed popup; true when kind was it.
static bool TakeSuppressed(ValueIconShow& suppressed, ValueIconShow kind) {
    // The None test matters because kind None would otherwise equal an idle suppressedKind, and
    // every popup without a kind would be swallowed.
    if (kind != suppressed || suppressed == ValueIconShow_None) return false;
    suppressed = ValueIconShow_None;
    return true;
}

void CMainGameFuncLayer::addValueCtlData(ValueIconShow kind, int value) {
    // The suppression is tested first, so a matching call with value 0 still uses it up.
    if (TakeSuppressed(suppressedKind, kind) || value == 0) return;
    IconValueCtl* ctl = takeCtl(findNullCtlEx(true));
    if (!ctl) return;
    // Pooled controls keep the colour set by the coloured setValueCtlData, so the other popup
    // calls reset it before filling the control.
    ctl->ReSetColor();
    ctl->initData(kind, value);
    // Guards the index into c_ValuePrefixes below. Such a kind leaves the control filled but
    // starts no animation.
    if (kind > ValueIconShow_Potential) return;
    kdx_singlebyte::XString amount;
    amount.Format(__language_translate_format_utf8("+%d"), value);
    kdx_singlebyte::XString text(__language_translate_utf8(c_ValuePrefixes[kind]));
    text += amount;
    ctl->setString(text);
    runGainAnimation(ctl, true);
}

void CMainGameFuncLayer::addValueCtlData(ValueIconShow kind, int value, int delta) {
    if (TakeSuppressed(suppressedKind, kind) || delta == 0) return;
    // The combat power always takes an upper slot, even when it falls.
    IconValueCtl_Anime* ctl = takeCtl(findNullCtl(true));
    if (!ctl) return;
    ctl->ReSetColor();
    // The kind is set up with 0 first, then addValue supplies the numbers: value 1200 with delta
    // 50 counts from 1150 to 1200.
    ctl->initData(kind, 0);
    ctl->addValue(value, delta);
    // The sign of the change only picks the direction of travel; a loss slides down from the same
    // slot a gain would rise from.
    runTextAnimation(ctl, delta > 0);
}

void CMainGameFuncLayer::setValueCtlData(ValueIconShow kind, const kdx_singlebyte::XString& text, bool up) {
    if (TakeSuppressed(suppressedKind, kind) || text.IsEmpty()) return;
    IconValueCtl_Anime* ctl = takeCtl(findNullCtl(up));
    if (!ctl) return;
    ctl->ReSetColor();
    ctl->initData(kind, 1);
    ctl->setString(text);
    runTextAnimation(ctl, up);
}

void CMainGameFuncLayer::setValueCtlData(ValueIconShow kind, const kdx_singlebyte::XString& text, bool up,
                                         const cocos2d::ccColor3B& colour) {
    if (TakeSuppressed(suppressedKind, kind) || text.IsEmpty()) return;
    IconValueCtl_Anime* ctl = takeCtl(findNullCtl(up));
    if (!ctl) return;
    ctl->setStringColor(colour);
    ctl->initData(kind, 1);
    ctl->setString(text);
    runTextAnimation(ctl, up);
}

// Item popups have no kind, so they neither check nor use up suppressedKind.
void CMainGameFuncLayer::setValueCtlData(const ItemAttribute* item, int count) {
    if (!item) return;
    IconValueCtl* ctl = takeCtl(findNullCtlEx(true));
    if (!ctl) return;
    ctl->ReSetColor();
    ctl->initData(item, count, nullptr);
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8("获得 %s*%d"), item->Name.c_str(), count);
    ctl->setString(text);
    runGainAnimation(ctl, true);
}

void CMainGameFuncLayer::awardItem(unsigned int itemId, unsigned int count) {
    std::vector<std::pair<unsigned int, unsigned int>> items(1, std::make_pair(itemId, count));
    awardItem(items);
}

void CMainGameFuncLayer::awardItem(std::vector<std::pair<unsigned int, unsigned int>>& items) {
    // Runs before the table lookup, so the lead info layer is closed even when no item ends up
    // with a popup.
    CLeadInfoLayer::Close(nullptr);
    const _AttributeList<ItemAttribute>& table =
        AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
    for (const std::pair<unsigned int, unsigned int>& pair : items) {
        const ItemAttribute* item = table.FindAttribute(pair.first);
        // An id that is not in the table is skipped and the rest of the list still shows.
        if (!item) continue;
        // Items used on arrival announce their effect themselves.
        const ItemEffector* effector = item->m_pEffector.get();
        if (effector && effector->IsAutoUse()) continue;
        // Each popup turns visible at once, so with ten free slots the eleventh and later items of
        // one list all land on slot 0, each replacing the one before.
        setValueCtlData(item, static_cast<int>(pair.second));
    }
}

CommonLayer* CMainGameFuncLayer::awardItem(const kdx_singlebyte::XString& title, unsigned int itemId,
                                           unsigned int count) {
    std::vector<std::pair<unsigned int, unsigned int>> items(1, std::make_pair(itemId, count));
    return awardItem(title, items);
}

CommonLayer* CMainGameFuncLayer::awardItem(const kdx_singlebyte::XString& title,
                                           std::vector<std::pair<unsigned int, unsigned int>>& items) {
    CommonLayer* dialog = nullptr;
    // A hidden dialog is reused, while a visible one is left alone and a further dialog is built
    // beside it. The list holds plain pointers, so a dialog has to be closed by hiding it, not by
    // removing it.
    for (CommonLayer* kept : awardResultLayers) {
        if (!kept->isVisible()) {
            dialog = kept;
            break;
        }
    }
    if (!dialog) {
        dialog = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<ActivityAwardResultLayer>(
            kAwardResultLayoutPath, this);
        if (!dialog) return nullptr;
        awardResultLayers.push_back(dialog);
    }
    ActivityAwardResultLayer* result = static_cast<ActivityAwardResultLayer*>(dialog);
    result->setContentData(title.c_str());
    result->setDatas(items);
    dialog->setVisible(true);
    cmaingamefunclayer_detail::PlayConfiguredSound("Sound/Award");
    return dialog;
}

bool CMainGameFuncLayer::isAwardItemLayerShow() const {
    for (CommonLayer* kept : awardResultLayers)
        if (kept->isVisible()) return true;
    return false;
}

CommonLayer* CMainGameFuncLayer::showMaterialLayer(const ItemAttribute* item) {
    if (!materialLayer) {
        materialLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<MaterialRequestLayer>(
            kMaterialLayoutPath, this);
        if (!materialLayer) return nullptr;
    }
    static_cast<MaterialRequestLayer*>(materialLayer)->updateData(item);
    // Restarted from a tenth of the size on each call, so a reused popup grows in again over 0.2 s
    // instead of appearing at full size.
    materialLayer->setScale(0.1f);
    materialLayer->setVisible(true);
    materialLayer->runAction(cocos2d::CCEaseSineOut::create(cocos2d::CCScaleTo::create(0.2f, 1.0f)));
    return materialLayer;
}

void CMainGameFuncLayer::setMaterialVisible(bool visible) {
    if (materialLayer) materialLayer->setVisible(visible);
}

void CMainGameFuncLayer::showEffect(const kdx_singlebyte::XString& file, float time) {
    cocos2d::CCNode* host = getChildByTag(kEffectHostTag);
    if (!host) return;
    // Clears every child of the host, so a new effect replaces a running one and the host must not
    // carry permanent children.
    host->removeAllChildrenWithCleanup(true);
    const cocos2d::CCSize size = host->getContentSize();
    ShapeFunction::AddDelayRemoveShape(host, file, cocos2d::CCPoint(size.width / 2, size.height / 2),
                                       cmaingamefunclayer_detail::kEffectZOffset, time, false);
}

// ---- pools and animations ----

IconValueCtl_Anime* CMainGameFuncLayer::findNullCtl(bool up) {
    // Only upper slots exist: a downward request finds none.
    if (!up || textPool.empty()) return nullptr;
    for (IconValueCtl_Anime* ctl : textPool)
        if (!ctl->isVisible()) return ctl;
    // With all slots busy the first one is reused, whatever its age; takeCtl in the caller then
    // stops its running popup.
    return textPool[0];
}

IconValueCtl* CMainGameFuncLayer::findNullCtlEx(bool up) {
    if (!up || gainPool.empty()) return nullptr;
    for (IconValueCtl* ctl : gainPool)
        if (!ctl->isVisible()) return ctl;
    return gainPool[0];
}

void CMainGameFuncLayer::runTextAnimation(IconValueCtl* ctl, bool up) {
    using namespace cmaingamefunclayer_detail;
    if (!ctl) return;
    // Stops actions on the layer itself. The popups run theirs on the controls, so those in other
    // slots carry on.
    stopAllActions();
    const cocos2d::CCSize size = getContentSize();
    const float sign = up ? 1.0f : -1.0f;
    // With a height of 640, slot 2 starts at 320 + 150 = 470. Going up it fades in to 520 over 0.5
    // s, holds for 1 s and leaves towards 570 in 0.2 s, 1.7 s in all.
    const cocos2d::CCPoint start(size.width / 2,
                                 size.height / 2 + (ctl->getTag() - kFirstPoolTag) * kTextSlotSpacing);
    ctl->setScale(1.0f);
    ctl->setOpacity(0);
    ctl->setVisible(true);
    // The closing CCHide is what returns the slot to the pool; without it the control would count
    // as busy for good.
    ctl->runAction(cocos2d::CCSequence::create(
        cocos2d::CCPlace::create(start),
        cocos2d::CCSpawn::create(cocos2d::CCFadeIn::create(0.5f),
                                 cocos2d::CCMoveTo::create(0.5f, cocos2d::CCPoint(start.x, start.y + sign * kTextRise)),
                                 cocos2d::CCScaleTo::create(0.5f, 1.0f), nullptr),
        cocos2d::CCDelayTime::create(kTextHoldSeconds),
        cocos2d::CCSpawn::create(cocos2d::CCMoveBy::create(0.2f, cocos2d::CCPoint(0, sign * kTextRise)),
                                 cocos2d::CCFadeOut::create(0.2f), nullptr),
        cocos2d::CCHide::create(), nullptr));
}

void CMainGameFuncLayer::runGainAnimation(IconValueCtl* ctl, bool up) {
    using namespace cmaingamefunclayer_detail;
    if (!ctl || !up) return;
    stopAllActions();
    RunGainFloat(ctl, getContentSize(), ctl->getTag() - kFirstPoolTag);
}

void CMainGameFuncLayer::RunGainFloat(IconValueCtl* ctl, const cocos2d::CCSize& size, int slot) {
    using namespace cmaingamefunclayer_detail;
    // Gain slots stack downward: with a height of 640, slot 0 starts at 448 and slot 3 at 448 -
    // 120 = 328.
    const cocos2d::CCPoint start(size.width / 2, size.height * 0.7f - slot * kGainSlotSpacing);
    ctl->setOpacity(0);
    // Visible from the start, so the slot counts as taken during its delay; opacity 0 and scale 0
    // keep it unseen until it pops in.
    ctl->setVisible(true);
    ctl->setScale(0.0f);
    // Slot 0 takes 0.1 + 1.0 + 0.6 + 0.2 = 1.9 s. Slot 3 adds 0.15 s before it appears and 0.15 s
    // to its hold, 2.2 s in all. Lower slots leave later, so the column clears from the top.
    ctl->runAction(cocos2d::CCSequence::create(
        cocos2d::CCDelayTime::create(slot * kGainStagger), cocos2d::CCPlace::create(start),
        cocos2d::CCSpawn::create(cocos2d::CCFadeIn::create(0.1f), cocos2d::CCScaleTo::create(0.1f, 1.2f), nullptr),
        cocos2d::CCScaleTo::create(0.0f, 1.0f), cocos2d::CCDelayTime::create(slot * kGainStagger + 1.0f),
        cocos2d::CCMoveBy::create(0.6f, cocos2d::CCPoint(0, kGainRise)), cocos2d::CCFadeOut::create(0.2f),
        cocos2d::CCHide::create(), nullptr));
}

}  // namespace Tessarine
