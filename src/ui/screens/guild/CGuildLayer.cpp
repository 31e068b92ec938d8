/*
 * Runs the guild screen, which shows one of four child layers at a time: list, info, activities or
 * applicants. initAfterCreate picks the first layer by whether the hero has a guild and subscribes
 * to the hero's guild subject; the destructor ends that subscription. Tab clicks go through
 * BeforeUnitBtnActive, which may refuse, and then through a callback to switchChildLayer, which
 * builds a layer when first needed. Model changes arrive in OnGuildChanged, which refreshes the
 * layers built so far and, on joining or losing a guild, also switches between the member view and
 * the plain list.
 */
#include "ui/screens/guild/CGuildLayer.h"

#include <climits>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/guild/GuildActivityLayer.h"
#include "ui/screens/guild/GuildApplicantLayer.h"
#include "ui/screens/guild/GuildInfoLayer.h"
#include "ui/screens/guild/GuildListLayer.h"
#include "unit/QMGuild.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace guildlayer_detail {

using kdx_singlebyte::XString;

const char* const kNoNodeLog = "CGuildLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kPositionTooLow = "你的职位过低，不能开启这个页面";
const char* const kTotalCombatFormat = "总战力：%d";
const unsigned int kToastMode = 3;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Asks the app anew on each call, so the answer follows the current lead hero, while m_spSubject
// stays the subject subscribed to at build time. No app or no hero gives null.
stl::shared_ptr<QMGuildSubject> LeadSubject() {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->guildSubject : stl::shared_ptr<QMGuildSubject>();
}

bool InGuild() {
    const stl::shared_ptr<QMGuildSubject> subject = LeadSubject();
    return subject && subject->HasGuild();
}

// A tab layer of the screen, built on first use.
template <class T>
T* EnsureLayer(T*& layer, cocos2d::CCNode* parent) {
    // The layer comes in by reference, so the new pointer is stored in the caller's member and
    // later calls return the same layer. If building fails the member stays null and the next call
    // tries again.
    if (!layer) layer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(T::kLayoutPath, parent);
    return layer;
}

void Hide(cocos2d::CCNode* node) {
    if (node) node->setVisible(false);
}

}  // namespace guildlayer_detail

const char* const CGuildLayer::kLayoutPath = "ui/config/society/ui_config_guild.xml";

CGuildLayer::CGuildLayer()
    : m_pTabBar(nullptr),
      m_pNoGuildNode(nullptr),
      m_pListLayer(nullptr),
      m_pInfoLayer(nullptr),
      m_pActivityLayer(nullptr),
      m_pApplicantLayer(nullptr),
      m_nListStart(0) {}

// The delegate holds a plain pointer to this screen. Left subscribed, the subject could call into
// a destroyed object, as the subject may outlive the screen.
CGuildLayer::~CGuildLayer() {
    if (m_spSubject)
        m_spSubject->event -= QMGuildSubject::GuildEventT::DelegateType(this, &CGuildLayer::OnGuildChanged);
}

// The caller gets an autoreleased layer and must attach or retain it; a failed init gives null.
CGuildLayer* CGuildLayer::create() {
    CGuildLayer* layer = new CGuildLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// Looks up the two optional parts, opens the first tab and subscribes to guild events. It returns
// true even when parts are missing, so all later code must test m_pTabBar and m_pNoGuildNode.
bool CGuildLayer::initAfterCreate() {
    using namespace guildlayer_detail;
    m_pNoGuildNode = NodeUtil::getDeepChildByTag(this, kNoGuildTag);
    m_pTabBar = dynamic_cast<CTabControlButton*>(NodeUtil::getDeepChildByTag(this, kTabBarTag));
    // Only the first missing part is logged: with no tab bar, a missing no-guild node goes
    // unmentioned.
    if (!m_pTabBar) {
        cocos2d::CCLog(kNoNodeLog, kTabBarTag);
    } else if (!m_pNoGuildNode) {
        cocos2d::CCLog(kNoNodeLog, kNoGuildTag);
    }

    // Stays false both without a guild and without a tab bar, so the no-guild node is shown in
    // either case.
    bool tabBarShown = false;
    if (InGuild()) {
        if (m_pTabBar) {
            m_pTabBar->setVisible(true);
            tabBarShown = true;
            // With a bar, the layer switch is left to the tab button's own callback; without one,
            // switchChildLayer has to be called directly.
            m_pTabBar->activateBtnByTag(kTabInfo, true);
        } else {
            switchChildLayer(kTabInfo);
        }
    } else {
        if (m_pTabBar) m_pTabBar->setVisible(false);
        switchChildLayer(kTabList);
    }
    if (m_pNoGuildNode) m_pNoGuildNode->setVisible(!tabBarShown);
    // The delegate is set after the first activation, so BeforeUnitBtnActive is not asked about
    // the tab opened during the build.
    if (m_pTabBar) m_pTabBar->setDelegate(this);

    // The subject is kept in a member because the destructor needs it. Without a hero it is null,
    // and the screen gets no guild events.
    m_spSubject = LeadSubject();
    if (m_spSubject)
        m_spSubject->event += QMGuildSubject::GuildEventT::DelegateType(this, &CGuildLayer::OnGuildChanged);
    // Missing parts only cost what needs them.
    return true;
}

// Showing the screen checks again whether the hero has a guild, since that may have changed while
// it was hidden. A member keeps the tab that was open; a player without a guild is sent back to
// the list. The red dots are refreshed in both cases.
void CGuildLayer::setVisible(bool visible) {
    using namespace guildlayer_detail;
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    const stl::shared_ptr<QMGuildSubject> subject = LeadSubject();
    if (subject && subject->HasGuild()) {
        if (m_pTabBar) m_pTabBar->setVisible(true);
        if (m_pNoGuildNode) m_pNoGuildNode->setVisible(!m_pTabBar);
        // The model sums its members and hands the total back to this screen.
        subject->UpdataTotalCombatValue();
    } else {
        if (m_pTabBar) m_pTabBar->setVisible(false);
        if (m_pNoGuildNode) m_pNoGuildNode->setVisible(true);
        switchChildLayer(kTabList);
    }
    SetTabNotifyVisible();
}

// Names the base class knows are taken from it first. The remaining four are the tab buttons, and
// an unknown or null name gives null.
cocos2d::SEL_MenuHandler CGuildLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (!name) return nullptr;
    if (std::strcmp(name, "tabGuildList") == 0) return menu_selector(CGuildLayer::tabGuildListCallback);
    if (std::strcmp(name, "tabGuildInfo") == 0) return menu_selector(CGuildLayer::tabGuildInfoCallback);
    if (std::strcmp(name, "tabActivity") == 0) return menu_selector(CGuildLayer::tabGuildActivityCallback);
    if (std::strcmp(name, "tabApplicant") == 0) return menu_selector(CGuildLayer::tabGuildApplicantCallback);
    return nullptr;
}

void CGuildLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

// Asked before a tab opens; false keeps it closed. Only the applicant tab is restricted, and the
// index is turned into a tag first because the rule goes by tag, not by place in the bar. With no
// guild the tab is refused with the same message as for a low position.
bool CGuildLayer::BeforeUnitBtnActive(unsigned int index) {
    using namespace guildlayer_detail;
    if (!m_pTabBar || m_pTabBar->getBtnTagByIndex(index) != kTabApplicant) return true;
    const stl::shared_ptr<QMGuildSubject> subject = LeadSubject();
    const stl::shared_ptr<QMGuild> guild = subject ? subject->GetGuild() : stl::shared_ptr<QMGuild>();
    if (guild) {
        // A record not found reads as position 0, as the server's own
        // member record does before the list arrives.
        QMGuildMemberInfo mine;
        guild->FindMemberData(subject->MyName(), mine);
        // Smaller position values rank higher, so GP_Elder is the lowest rank let in.
        if (mine.Position() <= GP_Elder) return true;
    }
    TipInfoLayer::create(__language_translate_utf8(kPositionTooLow), kToastMode, false);
    return false;
}

// Hides all four layers and the total combat label first, then shows what the tag asks for, so two
// layers are never visible together. An unknown tag leaves them all hidden.
void CGuildLayer::switchChildLayer(int tag) {
    using namespace guildlayer_detail;
    Hide(m_pListLayer);
    Hide(m_pInfoLayer);
    Hide(m_pActivityLayer);
    Hide(m_pApplicantLayer);
    cocos2d::CCNode* total = NodeUtil::getDeepChildByTag(this, kTotalCombatTag);
    Hide(total);
    switch (tag) {
        case kTabList:
            // The list is refilled each time it is shown, not only when it is built.
            if (GuildListLayer* list = EnsureLayer(m_pListLayer, this)) {
                list->setVisible(true);
                list->updateList(m_nListStart);
            }
            break;
        case kTabInfo:
            if (GuildInfoLayer* info = EnsureLayer(m_pInfoLayer, this)) info->setVisible(true);
            // The total combat value belongs to the info tab alone, so the other cases leave it
            // hidden.
            if (total) total->setVisible(true);
            break;
        case kTabActivity:
            if (GuildActivityLayer* activity = EnsureLayer(m_pActivityLayer, this)) activity->setVisible(true);
            break;
        case kTabApplicant:
            if (GuildApplicantLayer* applicants = EnsureLayer(m_pApplicantLayer, this))
                applicants->setVisible(true);
            break;
        default:
            break;
    }
}

void CGuildLayer::tabGuildListCallback(cocos2d::CCObject*) {
    switchChildLayer(kTabList);
}

void CGuildLayer::tabGuildInfoCallback(cocos2d::CCObject*) {
    switchChildLayer(kTabInfo);
}

void CGuildLayer::tabGuildActivityCallback(cocos2d::CCObject*) {
    switchChildLayer(kTabActivity);
}

void CGuildLayer::tabGuildApplicantCallback(cocos2d::CCObject*) {
    switchChildLayer(kTabApplicant);
}

// Writes the label even while it is hidden; whether it can be seen is decided in switchChildLayer.
// A sum of 3000000000 shows as 2147483647.
void CGuildLayer::SetTotalCombatValue(uint64_t value) {
    using namespace guildlayer_detail;
    CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTotalCombatTag));
    if (!label) return;
    XString text;
    // The text takes an int: a larger sum shows as the largest int rather
    // than wrapping to a negative number.
    const int shown = value > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
    text.Format(__language_translate_format_utf8(kTotalCombatFormat), shown);
    label->setString(text.c_str());
}

void CGuildLayer::SetTabNotifyVisible() {
    using namespace guildlayer_detail;
    if (!m_pTabBar) return;
    const stl::shared_ptr<QMGuildSubject> subject = LeadSubject();
    // Each entry pairs a tab's tag with whether its dot should show. Without a subject both are
    // false, so old dots are cleared.
    const struct {
        int tab;
        bool show;
    } dots[] = {
        {kTabActivity, subject && subject->IsShowStationNotify()},
        {kTabApplicant, subject && subject->IsShowCheck()},
    };
    for (const auto& dot : dots) {
        // The dot's tag is the same in each tab, so the tab is found first and the dot searched
        // for below it.
        cocos2d::CCNode* tab = NodeUtil::getDeepChildByTag(m_pTabBar, dot.tab);
        if (cocos2d::CCNode* mark = tab ? NodeUtil::getDeepChildByTag(tab, kTabDotTag) : nullptr)
            mark->setVisible(dot.show);
    }
}

// Passes the count to both layers that show it, and 0 when there is no guild. A layer not built
// yet is skipped.
void CGuildLayer::updateMemberCount() {
    using namespace guildlayer_detail;
    const stl::shared_ptr<QMGuildSubject> subject = LeadSubject();
    const stl::shared_ptr<QMGuild> guild = subject ? subject->GetGuild() : stl::shared_ptr<QMGuild>();
    const unsigned int count = guild ? guild->GetMemberCount() : 0;
    if (m_pApplicantLayer) m_pApplicantLayer->updateMemberCount(count);
    if (m_pInfoLayer) m_pInfoLayer->updateMemberCount(count);
}

// What value and text carry depends on the event: value is the rank, level, experience or list
// page, and text goes to the apply buttons and the announcement. Cases without such data ignore
// both. Layers may still be null here, so each use is tested.
void CGuildLayer::OnGuildChanged(GuildEvent event, int value, const kdx_singlebyte::XString& text) {
    using kdx_singlebyte::XString;
    const XString every;
    switch (event) {
        case GE_NoGuild:
        case GE_Dismissed:
            if (m_pTabBar) {
                m_pTabBar->setVisible(false);
                // The false flag goes with the direct switchChildLayer call below, which also
                // covers a screen without a tab bar.
                m_pTabBar->activateBtnByTag(kTabList, false);
            }
            // Must come before the apply buttons are updated, because it builds the list layer if
            // the player had never opened it.
            switchChildLayer(kTabList);
            if (m_pNoGuildNode) m_pNoGuildNode->setVisible(true);
            if (m_pListLayer) m_pListLayer->updateApplyBtnState(every);
            break;
        case GE_Applied:
        case GE_ApplyEnded:
            if (m_pListLayer) m_pListLayer->updateApplyBtnState(text);
            break;
        case GE_ApplicantDenied:
        case GE_ApplicantAdded:
        case GE_ApplicantWithdrew:
        case GE_ApplicantList:
            if (m_pApplicantLayer) {
                m_pApplicantLayer->updateList(every);
                m_pApplicantLayer->updateApplicantCount();
            }
            break;
        // Joining changes nearly everything shown: the tab bar appears, the info tab opens, and
        // the list, applicant and activity layers that exist are refreshed.
        case GE_Joined:
            if (m_pTabBar) {
                m_pTabBar->setVisible(true);
                m_pTabBar->activateBtnByTag(kTabInfo, true);
            } else {
                switchChildLayer(kTabInfo);
            }
            if (m_pNoGuildNode) m_pNoGuildNode->setVisible(!m_pTabBar);
            if (m_pListLayer) m_pListLayer->updateApplyBtnState(every);
            if (m_pApplicantLayer) {
                m_pApplicantLayer->updateList(every);
                m_pApplicantLayer->updateApplicantCount();
            }
            if (m_pActivityLayer) {
                m_pActivityLayer->updateSavingContribution();
                m_pActivityLayer->updateClearGuildTime();
                m_pActivityLayer->updateResumeContribution();
            }
            updateMemberCount();
            break;
        case GE_MemberJoined:
        case GE_MemberLeft:
            if (m_pInfoLayer) m_pInfoLayer->updateList(every);
            updateMemberCount();
            // Someone who joined may have been an applicant, so that list is refreshed too; a
            // member leaving does not affect it.
            if (event == GE_MemberJoined && m_pApplicantLayer) {
                m_pApplicantLayer->updateList(every);
                m_pApplicantLayer->updateApplicantCount();
            }
            break;
        case GE_Announcement:
            if (m_pInfoLayer) m_pInfoLayer->updateAmmouncement(text);
            break;
        case GE_MemberChanged:
        case GE_MemberList:
            if (m_pInfoLayer) m_pInfoLayer->updateList(every);
            break;
        case GE_ApplyState:
            if (m_pApplicantLayer) m_pApplicantLayer->updateForbidCheckBox();
            break;
        case GE_Rank:
            if (m_pInfoLayer) m_pInfoLayer->updateRank(value);
            break;
        case GE_Level:
            // A level change refreshes the member count as well as the level itself.
            updateMemberCount();
            if (m_pInfoLayer) m_pInfoLayer->updateLevel(value);
            if (m_pActivityLayer) m_pActivityLayer->updateResumeContribution();
            break;
        case GE_Exp:
            if (m_pInfoLayer) m_pInfoLayer->updateExp(static_cast<unsigned int>(value));
            // The activity layer's contribution display is refreshed on experience, level and
            // consumption events alike.
            if (m_pActivityLayer) m_pActivityLayer->updateResumeContribution();
            break;
        case GE_Saving:
            if (m_pActivityLayer) m_pActivityLayer->updateSavingContribution();
            break;
        case GE_ClearTime:
            if (m_pActivityLayer) m_pActivityLayer->updateClearGuildTime();
            break;
        case GE_InfoRefreshed:
            if (m_pInfoLayer) m_pInfoLayer->updateInfo();
            break;
        case GE_ListPage:
            if (m_pListLayer) m_pListLayer->updateList(value);
            break;
        case GE_ConsumeContribution:
            if (m_pActivityLayer) m_pActivityLayer->updateResumeContribution();
            break;
        // Events without a case here change nothing on this screen.
        default:
            break;
    }
}

}  // namespace Tessarine
