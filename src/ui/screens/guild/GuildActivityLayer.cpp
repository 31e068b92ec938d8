/*
 * Shows the guild's buildings with their locks and counters, and opens the hall or the academy on
 * a click. Each refresh looks up the lead hero's guild subject afresh and copes with its absence.
 * Showing the tab refreshes the locks and the red dot, while the three counters are filled at
 * creation and afterwards change only through their own update methods. The lock nodes are also
 * the gate for opening: a click tests whether the lock is visible, so UpdateUI has to run before
 * the buildings react to a new guild level.
 */
#include "ui/screens/guild/GuildActivityLayer.h"

#include <climits>
#include <cstring>
#include <ctime>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "subject/ClockSeconds.h"
#include "subject/QMGuildSubject.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/guild/CGuildHallLayer.h"
#include "ui/screens/guild/CGuildLearningLayer.h"
#include "unit/QMGuild.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace guildactivitylayer_detail {

using kdx_singlebyte::XString;

const char* const kNotOpenText = "此功能还未开启";

// The lock tags with the guild function each one stands for.
const int kLockTags[GuildActivityLayer::kLockCount] = {
    GuildActivityLayer::kLockFunction0Tag, GuildActivityLayer::kLockHallTag,
    GuildActivityLayer::kLockFunction3Tag, GuildActivityLayer::kLockAcademyTag};
// Paired with kLockTags by index alone, so both arrays must be changed together: index 1 joins
// lock 26305 to the hall function.
const int kLockFunctions[GuildActivityLayer::kLockCount] = {0, QMGuildSubject::c_FunctionHall, 3,
                                                           QMGuildSubject::c_FunctionAcademy};

// Empty when the app, the lead hero or its subject is missing; callers must test the result.
stl::shared_ptr<QMGuildSubject> Subject() {
    AppDelegate* app = sharedAppDelegate();
    stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    return hero ? hero->guildSubject : stl::shared_ptr<QMGuildSubject>();
}

void SetLabel(cocos2d::CCNode* root, int tag, const XString& text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(root, tag)))
        label->setString(text.c_str());
}

void Toast(const char* text) {
    TipInfoLayer::create(__language_translate_utf8(text), GuildActivityLayer::kToastSeconds, false);
}

// Does nothing while there is no main game layer. Showing the tab passes true for flag, the
// question button passes false.
void OpenGuide(CommonLayer* layer, bool flag) {
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr)
        AppDelegate::getSceneHooks()->openNewbieGuidLayer(main, layer, flag, 0);
}

}  // namespace guildactivitylayer_detail

const char* const GuildActivityLayer::kLayoutPath = "ui/config/society/ui_config_guild_activity.xml";

GuildActivityLayer::GuildActivityLayer()
    : m_pHallLayer(nullptr), m_pLearningLayer(nullptr), m_pLocks{nullptr, nullptr, nullptr, nullptr} {}

GuildActivityLayer::~GuildActivityLayer() {}

GuildActivityLayer* GuildActivityLayer::create() {
    GuildActivityLayer* layer = new GuildActivityLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool GuildActivityLayer::initAfterCreate() {
    using namespace guildactivitylayer_detail;
    m_pHallLayer = nullptr;
    m_pLearningLayer = nullptr;
    // A tag that is not in the layout leaves a null entry, which UpdateUI and isLockShown both
    // test for.
    for (int i = 0; i < kLockCount; ++i) m_pLocks[i] = NodeUtil::getDeepChildByTag(this, kLockTags[i]);
    updateSavingContribution();
    updateClearGuildTime();
    updateResumeContribution();
    return true;
}

void GuildActivityLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    // Hiding ends here; the guide and the refreshes belong to showing only.
    if (!visible) return;
    guildactivitylayer_detail::OpenGuide(this, true);
    UpdateUI();
    SetNotifyVisible();
}

cocos2d::SEL_MenuHandler GuildActivityLayer::getMenuSelectorFunc(const char* name) {
    // Names without an entry give null; the base class is not asked.
    if (!name) return nullptr;
    if (std::strcmp(name, "Contribution") == 0) return menu_selector(GuildActivityLayer::btnContributionCallback);
    if (std::strcmp(name, "Lottery") == 0) return menu_selector(GuildActivityLayer::btnLotteryCallback);
    if (std::strcmp(name, "Ceremony") == 0) return menu_selector(GuildActivityLayer::btnCeremonyCallback);
    if (std::strcmp(name, "btnQuestion") == 0) return menu_selector(GuildActivityLayer::btnQuestionCallback);
    if (std::strcmp(name, "CangKuBtn") == 0) return menu_selector(GuildActivityLayer::CangKuBtn);
    if (std::strcmp(name, "HouShanBtn") == 0) return menu_selector(GuildActivityLayer::HouShanBtn);
    if (std::strcmp(name, "NeiTangBtn") == 0) return menu_selector(GuildActivityLayer::NeiTangBtn);
    return nullptr;
}

void GuildActivityLayer::UpdateUI() {
    using namespace guildactivitylayer_detail;
    // All or nothing: if one lock node is missing, none is changed, and the locks keep the
    // visibility they had.
    for (cocos2d::CCNode* lock : m_pLocks)
        if (!lock) return;
    stl::shared_ptr<QMGuildSubject> subject = Subject();
    if (!subject) return;
    for (int i = 0; i < kLockCount; ++i) m_pLocks[i]->setVisible(!subject->IsStartFunction(kLockFunctions[i]));
}

void GuildActivityLayer::SetNotifyVisible() {
    cocos2d::CCNode* hall = NodeUtil::getDeepChildByTag(this, kHallTag);
    // The dot is searched below the hall node because its tag is just 1; a search from the whole
    // layer could find another node with that tag.
    cocos2d::CCNode* dot = hall ? NodeUtil::getDeepChildByTag(hall, kHallDotTag) : nullptr;
    if (!dot) return;
    stl::shared_ptr<QMGuildSubject> subject = guildactivitylayer_detail::Subject();
    dot->setVisible(subject && subject->IsShowStationNotify());
}

void GuildActivityLayer::updateSavingContribution() {
    using namespace guildactivitylayer_detail;
    stl::shared_ptr<QMGuildSubject> subject = Subject();
    stl::shared_ptr<QMGuild> guild = subject ? subject->GetGuild() : stl::shared_ptr<QMGuild>();
    XString text;
    // Without a guild this reads "0/1000". The mark is no cap: a saving of 1500 reads "1500/1000".
    text.Format("%d/%d", guild ? static_cast<int>(guild->Saving) : 0, kSavingMark);
    SetLabel(this, kSavingTag, text);
}

int64_t GuildActivityLayer::ClearCountdown(int64_t clearTime, int64_t zoneSecondsWest, int64_t now) {
    // Takes the low half as unsigned, so a value with bit 31 set stays positive. Example:
    // clearTime 100000 in a zone eight hours east (-28800) at now 70000 gives 100000 - 28800 -
    // 70000 = 1200 seconds; at now 80000 the result would be -8800 and becomes 0.
    const int64_t low = static_cast<int64_t>(static_cast<uint32_t>(clearTime & 0xFFFFFFFFll));
    const int64_t left = low + zoneSecondsWest - now;
    return left > 0 ? left : 0;
}

int64_t GuildActivityLayer::ZoneSecondsWest() {
    // tzset fills the global timezone from the device's settings, so it must run before the read.
    // East of UTC the value is negative: UTC+8 gives -28800.
    tzset();
    return static_cast<int64_t>(timezone);
}

void GuildActivityLayer::updateClearGuildTime() {
    TimeCountCtl* count = dynamic_cast<TimeCountCtl*>(NodeUtil::getDeepChildByTag(this, kClearTimeTag));
    if (!count) return;
    stl::shared_ptr<QMGuildSubject> subject = guildactivitylayer_detail::Subject();
    stl::shared_ptr<QMGuild> guild = subject ? subject->GetGuild() : stl::shared_ptr<QMGuild>();
    int64_t seconds = 0;
    int64_t now = 0;
    // Without a guild or a readable clock the count stays at 0.
    if (guild && ClockSeconds(now)) seconds = ClearCountdown(guild->ClearTime, ZoneSecondsWest(), now);
    // The control takes an unsigned int; without this limit a larger 64-bit count would wrap in
    // the cast to a short one.
    if (seconds > static_cast<int64_t>(UINT_MAX)) seconds = UINT_MAX;
    count->setSecs(static_cast<unsigned int>(seconds), 1, 0);
}

void GuildActivityLayer::updateResumeContribution() {
    stl::shared_ptr<QMGuildSubject> subject = guildactivitylayer_detail::Subject();
    const int value = subject && subject->HasGuild() ? static_cast<int>(subject->get_ConsumeContribution()) : 0;
    if (IconValueCtl* icon = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kResumeTag))) {
        kdx_singlebyte::XString text;
        text.Format("%d", value);
        icon->setString(text);
    }
    // The open sublayers are refreshed even if the icon is missing here. Both pointers are null
    // until the first opening, and initAfterCreate clears them before it calls this method.
    if (m_pHallLayer) m_pHallLayer->UpdateUI();
    if (m_pLearningLayer) m_pLearningLayer->UpdateGuildInfo();
}

bool GuildActivityLayer::isLockShown(int tag) const {
    // A tag outside the table, or a lock whose node was not found, counts as not shown.
    for (int i = 0; i < kLockCount; ++i)
        if (guildactivitylayer_detail::kLockTags[i] == tag) return m_pLocks[i] && m_pLocks[i]->isVisible();
    return false;
}

void GuildActivityLayer::openActivitySubLayer(int tag) {
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    if (tag == kHallTag) {
        // Relies on the visibility UpdateUI last set; the subject is not asked again.
        if (isLockShown(kLockHallTag)) return;
        // Created once with this layer as parent, then reused. If creation fails the pointer stays
        // null and the next click tries again.
        if (!m_pHallLayer) m_pHallLayer = mgr->createLayerWithXmlByPath<CGuildHallLayer>(CGuildHallLayer::kLayoutPath, this);
        if (m_pHallLayer) m_pHallLayer->setVisible(true);
    } else if (tag == kAcademyTag) {
        if (isLockShown(kLockAcademyTag)) return;
        if (!m_pLearningLayer)
            m_pLearningLayer =
                mgr->createLayerWithXmlByPath<CGuildLearningLayer>(CGuildLearningLayer::kLayoutPath, this);
        if (m_pLearningLayer) m_pLearningLayer->setVisible(true);
    }
}

// The layout's "Contribution" button leads to the academy, and the two buttons below both lead to
// the hall.
void GuildActivityLayer::btnContributionCallback(cocos2d::CCObject*) { openActivitySubLayer(kAcademyTag); }

void GuildActivityLayer::btnLotteryCallback(cocos2d::CCObject*) { openActivitySubLayer(kHallTag); }

void GuildActivityLayer::btnCeremonyCallback(cocos2d::CCObject*) { openActivitySubLayer(kHallTag); }

void GuildActivityLayer::btnQuestionCallback(cocos2d::CCObject*) {
    guildactivitylayer_detail::OpenGuide(this, false);
}

void GuildActivityLayer::CangKuBtn(cocos2d::CCObject*) { guildactivitylayer_detail::Toast(guildactivitylayer_detail::kNotOpenText); }

void GuildActivityLayer::HouShanBtn(cocos2d::CCObject*) { guildactivitylayer_detail::Toast(guildactivitylayer_detail::kNotOpenText); }

void GuildActivityLayer::NeiTangBtn(cocos2d::CCObject*) { guildactivitylayer_detail::Toast(guildactivitylayer_detail::kNotOpenText); }

}  // namespace Tessarine
