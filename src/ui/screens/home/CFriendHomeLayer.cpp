/*
 * Shows a friend's home in the farm layout and lets the visitor act on it. visit() clears the
 * view, pushes the layer and asks for the friend's data; setOwner() takes such data, starts
 * listening and fills the fields, the pet house and the throne. Between the two m_strOwner is
 * empty, which keeps the event handlers from asking for a reload. Events about the shown home lead
 * to a new query instead of a local change, and the player's actions go through the visitor's own
 * home subject. Hiding or destroying the layer ends the listening.
 */
#include <algorithm>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/Delegate.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "tables/AttributeContent.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/FarmCells.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/home/CHomeFarmLayer.h"
#include "ui/screens/main/CMainGameLayer.h"

namespace Tessarine {

namespace friendhome_detail {

typedef kdx_singlebyte::XString XString;

const char* const kMissingNodeFormat =
    "CFriendHomeLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kFeedClosedText = "清扫功能未开放";
const char* const kPrayClosedText = "聚灵功能未开放";
const char* const kNoGoddessText = "没有正在聚灵的女神";
const char* const kCleanAnime = "clean_anime";
// Cleanings a pet house takes a day.
const int kFeedsPerDay = 2;
// A guest's gathering in a throne lasts two minutes.
const int kGatherSeconds = 120;
const float kShakeSeconds = 0.3f;
const float kShakeDegrees = 90.0f;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Empty when the app or its lead hero is missing; callers test the result, so an action without a
// hero does nothing.
stl::shared_ptr<QMHomeSubject> HomeSubject() {
    stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->homeSubject : stl::shared_ptr<QMHomeSubject>();
}

// The hero's own name, compared without case.
bool IsHero(const XString& name) {
    // An empty name is refused first, so a throne without a guest is not taken for the hero's.
    stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero && !name.IsEmpty() && KDX::strcasecmp(name.c_str(), hero->get_Name().c_str()) == 0;
}

// A tag the layout lacks is skipped silently.
void Show(cocos2d::CCNode* root, int tag, bool show) {
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(root, tag)) node->setVisible(show);
}

// The text is set even when the label is hidden, so an old text cannot come back with a later
// show.
void ShowText(cocos2d::CCNode* root, int tag, const XString& text, bool show) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(root, tag))) {
        label->setString(text.c_str());
        label->setVisible(show);
    }
}

void ShowValue(cocos2d::CCNode* root, int tag, int value) {
    if (IconValueCtl* icon = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(root, tag))) {
        icon->setValue(value);
        icon->setVisible(true);
    }
}

XString FeedCountText(int count) {
    XString text;
    text.Format(__language_translate_format_utf8("%d/%d"), count, kFeedsPerDay);
    return text;
}

// The gift shakes for ever while it waits to be taken.
void ShowGift(cocos2d::CCNode* root, bool ready) {
    cocos2d::CCNode* gift = NodeUtil::getDeepChildByTag(root, homefarm::kGiftTag);
    if (!gift) return;
    // A refresh can arrive in mid-swing. Stopping the old action keeps a second endless shake from
    // piling on the first, and the rotation reset leaves a gift that is hidden or shown again
    // upright.
    gift->stopAllActions();
    gift->setRotation(0.0f);
    gift->setVisible(ready);
    if (!ready) return;
    // One swing takes 0.6 seconds: 0.3 out to 90 degrees and 0.3 back.
    gift->runAction(cocos2d::CCRepeatForever::create(
        cocos2d::CCSequence::createWithTwoActions(cocos2d::CCRotateTo::create(kShakeSeconds, kShakeDegrees),
                                                  cocos2d::CCRotateTo::create(kShakeSeconds, 0.0f))));
}

// Experience a minute at that throne level, or -1 when the level is not in
// the table; clamped says whether a level past the table reads its last row.
int ExpPerMinute(int level, bool clamped) {
    // Level 1 reads rows[0]. With five rows, level 6 gives rows[4] when clamped and -1 otherwise;
    // setOwner() turns the -1 into 0 before showing or storing it.
    const std::vector<int>& rows = theAtt.prayExpPerMin;
    if (level < 1 || rows.empty()) return -1;
    const size_t index = static_cast<size_t>(level - 1);
    if (index < rows.size()) return rows[index];
    return clamped ? rows.back() : -1;
}

}  // namespace friendhome_detail

const char* const CFriendHomeLayer::kLayoutPath = "ui/config/home/ui_config_home_farm.xml";

// The pointers start null because reset() and setOwner() tell a missing field by that.
CFriendHomeLayer::CFriendHomeLayer() : m_nExpPerMin(0) {
    for (CFarmlandUnitCtl*& field : m_pFields) field = nullptr;
}

// The subjects' events hold delegates to this layer and would otherwise call a destroyed object.
CFriendHomeLayer::~CFriendHomeLayer() {
    stopListening();
}

CFriendHomeLayer* CFriendHomeLayer::create() {
    CFriendHomeLayer* layer = new CFriendHomeLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CFriendHomeLayer::initAfterCreate() {
    using namespace friendhome_detail;
    // Holds the tag of the last field not found, so several missing fields still give one log
    // line. A missing field does not make creation fail.
    int missing = 0;
    for (int i = 0; i < homefarm::kFieldCount; ++i) {
        const int tag = homefarm::kFirstFieldTag + i;
        m_pFields[i] = dynamic_cast<CFarmlandUnitCtl*>(NodeUtil::getDeepChildByTag(this, tag));
        if (!m_pFields[i]) {
            missing = tag;
            continue;
        }
        // This index comes back in onFarmfieldClicked and is sent as the field number, so it must
        // match the order of the fields in the packet.
        m_pFields[i]->setUITag(i);
        m_pFields[i]->setListener(this, callfuncN_selector(CFriendHomeLayer::onFarmfieldClicked));
    }
    if (missing) cocos2d::CCLog(kMissingNodeFormat, missing);
    Show(this, homefarm::kPetHouseTag, false);
    // Needs the field pointers looked up above, since it closes each field through them.
    reset();
    // The visitor's own money and steals are not this home's: nor is their board.
    Show(this, homefarm::kPurseTag, false);
    Show(this, homefarm::kCopperTag, false);
    Show(this, homefarm::kGoldTag, false);
    Show(this, homefarm::kVitalityTag, false);
    Show(this, homefarm::kStealsTag, false);
    return true;
}

void CFriendHomeLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    // Showing the layer again does not subscribe by itself; the next setOwner() does.
    if (!visible) stopListening();
}

cocos2d::SEL_MenuHandler CFriendHomeLayer::getMenuSelectorFunc(const char* name) {
    // The inherited names win, so a name the base handles never reaches the comparisons below.
    if (cocos2d::SEL_MenuHandler inherited = CommonFullScreenFuncLayer::getMenuSelectorFunc(name))
        return inherited;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnFeed") == 0) return menu_selector(CFriendHomeLayer::btnFeedCallback);
    if (std::strcmp(name, "btnPray") == 0) return menu_selector(CFriendHomeLayer::btnPrayCallback);
    if (std::strcmp(name, "btnAwardExp") == 0) return menu_selector(CFriendHomeLayer::btnAwardExpCallback);
    if (std::strcmp(name, "btnSpeedUpPray") == 0)
        return menu_selector(CFriendHomeLayer::btnSpeedupPrayExpCallback);
    // The own farm's controls share the layout; on a visit they stay hidden
    // and inert, bound so the layout names no button without a handler.
    static const char* const kOwnFarmOnly[] = {"btnPlant",       "btnPlantMoney", "btnPlantExp",  "btnPlantVitality",
                                               "btnFieldUpLevel", "btnFeedList",   "btnFindGod",   "btnKickOut",
                                               "btnCloseAll"};
    for (const char* own : kOwnFarmOnly)
        if (std::strcmp(name, own) == 0) return menu_selector(CFriendHomeLayer::btnOwnFarmOnlyCallback);
    return nullptr;
}

void CFriendHomeLayer::btnOwnFarmOnlyCallback(cocos2d::CCObject*) {}

void CFriendHomeLayer::keyBackClicked() {
    // Leaves through the app's UI stack, since visit() entered by pushUI, instead of just hiding
    // the layer.
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

void CFriendHomeLayer::visit(const kdx_singlebyte::XString& name) {
    // Clears the last home before the layer is pushed, so its fields and guest do not show while
    // the answer is on its way. The new name goes straight into the query; m_strOwner is set when
    // the data arrives.
    reset();
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr)
        main->pushUI(this, CMainGameLayer::kHomeMask, true);
    if (stl::shared_ptr<QMHomeSubject> home = friendhome_detail::HomeSubject())
        home->QueryFriendFarmData(name);
}

// ---- the look ----

void CFriendHomeLayer::reset() {
    using namespace friendhome_detail;
    // An empty owner means no home is loaded, and both reload paths return early on it.
    m_strOwner = XString();
    // A guest of the last home must not make this one reload.
    m_strGuest = XString();
    m_nExpPerMin = 0;
    for (CFarmlandUnitCtl* field : m_pFields) {
        if (!field) continue;
        field->setOpend(false);
        field->setExpandAvailable(false);
        field->setLastSecs(0);
    }
    Show(this, homefarm::kFeedCountTag, false);
    Show(this, homefarm::kFeedTimerTag, false);
    ShowGift(this, false);
    ShowText(this, homefarm::kPetHouseClosedTag, __language_translate_utf8(kFeedClosedText), true);
    resetThrone();
}

// Also the look for a throne of level 0 in setOwner(). The goddess line doubles as the place for
// the closed text.
void CFriendHomeLayer::resetThrone() {
    using namespace friendhome_detail;
    Show(this, homefarm::kThroneLevelTag, false);
    Show(this, homefarm::kThroneUpTag, false);
    Show(this, homefarm::kThroneTag, false);
    ShowText(this, homefarm::kGoddessLineTag, __language_translate_utf8(kPrayClosedText), true);
}

// A reload asks for data without reset(), so this can run over an already filled view and has to
// undo the former state as well as show the new one.
void CFriendHomeLayer::setOwner(NetPacket_FriendFarmData& data) {
    using namespace friendhome_detail;
    listen();
    m_strOwner = data.friendName;
    XString text;
    text.Format(__language_translate_format_utf8("%s的家园"), m_strOwner.c_str());
    ShowText(this, homefarm::kTitleTag, text, true);

    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // Extra fields in the packet are cut off; with fewer, the remaining controls keep the look
    // they had.
    const size_t count = std::min(data.fields.size(), static_cast<size_t>(homefarm::kFieldCount));
    for (size_t i = 0; i < count; ++i) {
        CFarmlandUnitCtl* field = m_pFields[i];
        if (!field) continue;
        const FarmFieldDefine& record = data.fields[i];
        // State 0 is a closed field, which gets the expand sign; any other state counts as open.
        field->setOpend(record.state != 0);
        field->setExpandAvailable(record.state == 0);
        // The owner's opening terms are not in the packet: the sign alone.
        Show(field, CFarmlandUnitCtl::kOpenPriceTag, false);
        Show(field, CFarmlandUnitCtl::kOpenLevelTag, false);
        // State 2 draws a seedling and states above 2 the plant. State 1 is open but gets no crop
        // picture.
        if (record.state == 2) {
            field->setSeedling(mgr->formatPathFormat(homefarm::kSeedlingPathFormat, record.cropKind),
                               mgr->formatPathFormat(homefarm::kQualityPathFormat, record.quality));
        } else if (record.state > 2) {
            field->setPlant(mgr->formatPathFormat(homefarm::kPlantPathFormat, record.cropKind),
                            mgr->formatPathFormat(homefarm::kQualityPathFormat, record.quality));
        }
        // A count-down that happened to read as the ripe mark would show a
        // growing field as ripe.
        const unsigned int secs = record.state < 3
                                      ? std::min(record.secondsToRipe, CFarmlandUnitCtl::kRipeSecs - 1)
                                      : CFarmlandUnitCtl::kRipeSecs;
        // Below state 3 the seconds are capped at kRipeSecs - 1, so a packet value equal to
        // kRipeSecs loses one second and still counts down. From state 3 on the packet's seconds
        // are ignored and the ripe mark is used.
        field->setLastSecs(secs);
        // Neither 0 nor the ripe mark is a running count-down, so those fields get no end
        // callback.
        if (secs != 0 && secs != CFarmlandUnitCtl::kRipeSecs)
            field->setTimerCallback(this, callfunc_selector(CFriendHomeLayer::onFieldTimerEnd));
        // State 3 alone offers the steal; higher states draw the same kind of plant without it.
        field->setStealAvailable(record.state == 3);
    }

    // Values 0 to 2 are the cleanings done, shown as 0/2 to 2/2, and -1 shows the closed text. Any
    // other value hides both labels; the gift has its own test below.
    const int petHouse = static_cast<int>(data.petHouseState);
    const bool counted = petHouse >= 0 && petHouse < 3;
    ShowText(this, homefarm::kFeedCountTag, counted ? FeedCountText(petHouse) : XString(), counted);
    Show(this, homefarm::kPetHouseClosedTag, petHouse == -1);
    if (petHouse == -1)
        ShowText(this, homefarm::kPetHouseClosedTag, __language_translate_utf8(kFeedClosedText), true);
    ShowGift(this, data.petHouseState == NetPacket_FriendFarmData::c_PetHouseGiftReady);

    // Stored before the early return below, so a closed throne also replaces the guest of the
    // previous data.
    m_strGuest = data.prayingOwnerName;
    // Everything after this block relies on a throne that is open.
    if (data.throneLevel == 0) {
        resetThrone();
        m_nExpPerMin = 0;
        return;
    }
    Show(this, homefarm::kThroneTag, true);
    text.Format(__language_translate_format_utf8("莲花王座 %d级"), data.throneLevel);
    ShowText(this, homefarm::kThroneLevelTag, text, true);
    ShowValue(this, homefarm::kExpPerMinTag, std::max(0, ExpPerMinute(data.throneLevel, true)));

    // Negative seconds become 0, which also keeps the cast to unsigned for the timer from giving a
    // huge count.
    const int secondsLeft = std::max(0, data.prayerSecondsLeft);
    const bool guest = !m_strGuest.IsEmpty();
    // Kept for onPrayTimerPerMinCallback, which has no packet to read. A level without a row
    // stores 0, so the gathered amount cannot turn negative.
    m_nExpPerMin = std::max(0, ExpPerMinute(data.throneLevel, false));
    ShowValue(this, homefarm::kExpGatheredTag, guest ? GatheredExp(m_nExpPerMin, secondsLeft) : 0);
    if (TimeCountCtl* timer =
            dynamic_cast<TimeCountCtl*>(NodeUtil::getDeepChildByTag(this, homefarm::kPrayTimerTag))) {
        timer->setSecs(static_cast<unsigned int>(secondsLeft), 1, 0);
        // The step of 60 fits GatheredExp, whose result changes by whole minutes. A gathering that
        // is over needs no listener.
        if (secondsLeft != 0)
            timer->setSecsPassListenerEx(
                this, static_cast<TimeCountCtl::EndHandler>(&CFriendHomeLayer::onPrayTimerPerMinCallback),
                60);
    }

    Show(this, homefarm::kGoddessNodeTag, guest);
    if (guest) {
        text.Format(__language_translate_format_utf8("%s的女神"), m_strGuest.c_str());
    } else {
        text = __language_translate_utf8(kNoGoddessText);
    }
    ShowText(this, homefarm::kGoddessLineTag, text, true);
    // The hero can be the guest in a friend's throne. Speeding up is offered for the hero's own
    // gathering while time is left, so not for another guest nor at 0 seconds.
    const bool mine = IsHero(m_strGuest);
    Show(this, homefarm::kAtHomeTag, mine);
    Show(this, homefarm::kSpeedUpTag, mine && secondsLeft > 0);
    Show(this, homefarm::kIdleTag, !guest);
    Show(this, homefarm::kGuestTag, false);
    Show(this, homefarm::kAwayTag, false);
}

// Whole minutes count. At 50 a minute, 75 seconds left give 0 (45 passed), 60 left give 50 and 0
// left give 100. Negative seconds count as finished.
int CFriendHomeLayer::GatheredExp(int perMinute, int secondsLeft) {
    using namespace friendhome_detail;
    const int left = std::max(0, secondsLeft);
    // More than the whole gathering left would count negative minutes.
    if (left >= kGatherSeconds) return 0;
    return perMinute * ((kGatherSeconds - left) / 60);
}

// Changes the count label alone; the gift and the closed text wait for the next setOwner().
void CFriendHomeLayer::updateChickenState(int count) {
    using namespace friendhome_detail;
    ShowText(this, homefarm::kFeedCountTag, FeedCountText(count), true);
}

// Works the amount out again from the seconds left instead of adding a minute's worth, so a
// repeated or skipped call cannot make it drift.
void CFriendHomeLayer::onPrayTimerPerMinCallback() {
    TimeCountCtl* timer =
        dynamic_cast<TimeCountCtl*>(NodeUtil::getDeepChildByTag(this, homefarm::kPrayTimerTag));
    if (!timer) return;
    friendhome_detail::ShowValue(this, homefarm::kExpGatheredTag,
                                 GatheredExp(m_nExpPerMin, static_cast<int>(timer->getLastSecs())));
}

void CFriendHomeLayer::onFieldTimerEnd() {
    // A ripe friend's field is only known from the next farm data.
}

// ---- reloading ----

void CFriendHomeLayer::QueryNewDataIfIAmPrayer() {
    // Reloads when the hero is the guest of the shown home; another player's gathering here is
    // left as it is.
    if (m_strOwner.IsEmpty() || !friendhome_detail::IsHero(m_strGuest)) return;
    if (stl::shared_ptr<QMHomeSubject> home = friendhome_detail::HomeSubject())
        home->QueryFriendFarmData(m_strOwner);
}

void CFriendHomeLayer::onSocietyChanged(QMSocietySubject*, SocietyEvent event,
                                        const kdx_singlebyte::XString& name) {
    if (event != SE_Refreshed || m_strOwner.IsEmpty()) return;
    // Compared with case, unlike the guest's name in IsHero, so the event must carry the owner's
    // name exactly as the packet spelled it.
    if (std::strcmp(name.c_str(), m_strOwner.c_str()) != 0) return;
    if (stl::shared_ptr<QMHomeSubject> home = friendhome_detail::HomeSubject())
        home->QueryFriendFarmData(m_strOwner);
}

void CFriendHomeLayer::onCemeteryChanged(HomeFuncEvent event, int, const kdx_singlebyte::XString&) {
    // The event's number and name are not used, since the reload brings the throne's whole state.
    if (event == HFE_GoddessHome && isVisible()) QueryNewDataIfIAmPrayer();
}

// Called from setOwner(), so listening starts with the first data and not with visit(). Without a
// hero nothing is subscribed.
void CFriendHomeLayer::listen() {
    stl::shared_ptr<QMHeroUnit> hero = friendhome_detail::LeadHero();
    if (!hero) return;
    // If either subject was replaced, both old ones are let go first: a delegate has to be removed
    // from the same object it was added to. On the first call the stored pointers are empty and
    // stopListening() has nothing to remove.
    if (hero->societySubject != m_spSociety || hero->homeSubject != m_spHome) stopListening();
    if (hero->societySubject) {
        m_spSociety = hero->societySubject;
        m_spSociety->event +=
            QMSocietySubject::SocietyEventT::DelegateType(this, &CFriendHomeLayer::onSocietyChanged);
    }
    if (hero->homeSubject) {
        m_spHome = hero->homeSubject;
        m_spHome->throneEvent +=
            QMHomeSubject::ThroneEventT::DelegateType(this, &CFriendHomeLayer::onCemeteryChanged);
    }
}

// The stored pointers keep the subjects alive until the delegates are off. Clearing them makes a
// second call harmless, as when the layer is hidden and then destroyed.
void CFriendHomeLayer::stopListening() {
    if (m_spSociety) {
        m_spSociety->event -=
            QMSocietySubject::SocietyEventT::DelegateType(this, &CFriendHomeLayer::onSocietyChanged);
        m_spSociety = stl::shared_ptr<QMSocietySubject>();
    }
    if (m_spHome) {
        m_spHome->throneEvent -=
            QMHomeSubject::ThroneEventT::DelegateType(this, &CFriendHomeLayer::onCemeteryChanged);
        m_spHome = stl::shared_ptr<QMHomeSubject>();
    }
}

// ---- actions: the visitor's own home subject tests, toasts and sends ----

void CFriendHomeLayer::onFarmfieldClicked(cocos2d::CCNode* node) {
    CFarmlandUnitCtl* field = dynamic_cast<CFarmlandUnitCtl*>(node);
    if (!field) return;
    const int index = field->getUITag();
    // Tested before the cast below, where -1 would turn into a huge field number.
    if (index < 0) return;
    if (stl::shared_ptr<QMHomeSubject> home = friendhome_detail::HomeSubject())
        home->StealPlant(m_strOwner, static_cast<unsigned int>(index), true);
}

void CFriendHomeLayer::btnFeedCallback(cocos2d::CCObject* sender) {
    using namespace friendhome_detail;
    // A sender that is null or not a node still feeds; just the sweep animation is left out.
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    // Only an earlier sweep is taken off: the engine logs a miss as a failure.
    if (button && button->getChildByTag(homefarm::kCleanAnimeTag))
        button->removeChildByTag(homefarm::kCleanAnimeTag, true);
    stl::shared_ptr<QMHomeSubject> home = HomeSubject();
    // The sound and the sweep follow when FeedChicken returns true. After a refusal the earlier
    // sweep is already gone and no new one starts.
    if (!home || !home->FeedChicken(m_strOwner)) return;
    if (AppDelegate* app = sharedAppDelegate()) app->PlayConfiguredSound("Sound/Feed");
    if (!button) return;
    // The tag lets the next press find this sweep and remove it, so the button carries one at a
    // time.
    if (cocos2d::CCNode* anime = UIXMLMgr::sharedUIXMLMgr()->createCommonCtrlByName(kCleanAnime, nullptr))
        button->addChild(anime, anime->getZOrder(), homefarm::kCleanAnimeTag);
}

void CFriendHomeLayer::btnPrayCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    if (button && button->getChildByTag(homefarm::kCleanAnimeTag))
        button->removeChildByTag(homefarm::kCleanAnimeTag, true);
    // The view is not touched here; the throne changes when setOwner() gets new data.
    if (stl::shared_ptr<QMHomeSubject> home = friendhome_detail::HomeSubject())
        home->Cemetery_LiveInCemetery(m_strOwner);
}

void CFriendHomeLayer::btnAwardExpCallback(cocos2d::CCObject*) {
    // No owner's name goes along, unlike the steal, feed and pray calls.
    if (stl::shared_ptr<QMHomeSubject> home = friendhome_detail::HomeSubject())
        home->Cemetery_EndExpAward(false);
}

void CFriendHomeLayer::btnSpeedupPrayExpCallback(cocos2d::CCObject*) {
    // Takes no owner's name either. setOwner() shows the speed-up node while the hero is the guest
    // and seconds remain.
    if (stl::shared_ptr<QMHomeSubject> home = friendhome_detail::HomeSubject())
        home->Cemetery_SpeedUpExpAward();
}

}  // namespace Tessarine
