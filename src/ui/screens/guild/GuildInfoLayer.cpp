/*
 * Shows the hero's guild: its labels and experience bar, the member list, and the buttons to
 * leave, dismiss or edit the announcement. Each refresh looks up the lead hero, his guild subject
 * and its guild anew, so no guild data is cached in the layer apart from what the rows and labels
 * display. A tapped row goes to the shared social strip, whose listener call opens the member
 * editor for the name the strip holds. The strip is detached before the list is rebuilt or
 * emptied. What master and elders may do passes through showRights, from both the label and the
 * list updates.
 */
#include "ui/screens/guild/GuildInfoLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/Delegate.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCProgressTimer.h"
#include "subject/QMGuildSubject.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/guild/EditAnnouncementLayer.h"
#include "ui/screens/guild/GuildMemberEdit.h"
#include "ui/screens/guild/GuildSocietyBtnsLayer.h"
#include "unit/QMGuild.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace guildinfolayer_detail {

typedef kdx_singlebyte::XString XString;

const char* const kMissingNodeFormat = "GuildInfoLayer::initAfterCreate faild : cannot find node by tag[%d]";

// Gives an empty pointer when there is no application object; the two helpers below pass that
// emptiness on, so callers need one test on the final result.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

stl::shared_ptr<QMGuildSubject> GuildSubject() {
    stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->guildSubject : stl::shared_ptr<QMGuildSubject>();
}

stl::shared_ptr<QMGuild> Guild() {
    stl::shared_ptr<QMGuildSubject> subject = GuildSubject();
    return subject ? subject->GetGuild() : stl::shared_ptr<QMGuild>();
}

// Names are matched without regard to case, so "Anna" and "anna" are the same member.
bool SameName(const XString& a, const XString& b) {
    return KDX::strcasecmp(a.c_str(), b.c_str()) == 0;
}

void SetLabel(cocos2d::CCNode* root, int tag, const XString& text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(root, tag)))
        label->setString(text.c_str());
}

void SetColour(cocos2d::CCNode* root, int tag, const cocos2d::ccColor3B& colour) {
    if (cocos2d::CCRGBAProtocol* label =
            dynamic_cast<cocos2d::CCRGBAProtocol*>(NodeUtil::getDeepChildByTag(root, tag)))
        label->setColor(colour);
}

void Show(cocos2d::CCNode* root, int tag, bool show) {
    // A null root is accepted because the strip, which may have failed to load, is passed here as
    // a root.
    if (cocos2d::CCNode* node = root ? NodeUtil::getDeepChildByTag(root, tag) : nullptr)
        node->setVisible(show);
}

XString NameOf(const char* const* names, int count, int value) {
    // The bound check keeps an unexpected value from reading past the name array; the result is
    // then an empty text.
    if (value < 0 || value >= count) return XString();
    return XString(__language_translate_utf8(names[value]));
}

// Experience the guild needs at that level; 0 past the table.
int ExpNeeded(unsigned int level) {
    const std::vector<GuildLevelAtt>& rows = theAtt.guildLevels;
    // The level is the row index itself: level 3 reads rows[3]. The 0 for a level past the end
    // makes updateExp skip its division.
    return level < rows.size() ? rows[level].value1 : 0;
}

}  // namespace guildinfolayer_detail

// ---- GuildMemberUnit ----

const char* const GuildMemberUnit::kTemplate = "guild_mem_unit";
const cocos2d::ccColor3B GuildMemberUnit::kOfflineColour = {100, 100, 100};

GuildMemberUnit::GuildMemberUnit() {
    // Black is only a placeholder until onAfterChildPrepared reads the template's colours.
    for (cocos2d::ccColor3B& colour : colours) colour = cocos2d::ccc3(0, 0, 0);
}

GuildMemberUnit::~GuildMemberUnit() {}

GuildMemberUnit* GuildMemberUnit::create() {
    GuildMemberUnit* unit = new GuildMemberUnit();
    if (unit->init()) {
        unit->autorelease();
        return unit;
    }
    cocos2d::CCReleaseFailedInit(unit);
    return nullptr;
}

bool GuildMemberUnit::init() {
    return true;
}

// Has to run before the first initData. It saves the colours the labels were laid out with, and
// initData may paint them grey; a later capture would save the grey as the online colour.
bool GuildMemberUnit::onAfterChildPrepared() {
    for (int i = 0; i < kColourCount; ++i) {
        cocos2d::CCRGBAProtocol* label =
            dynamic_cast<cocos2d::CCRGBAProtocol*>(NodeUtil::getDeepChildByTag(this, kNameTag + i));
        if (label) colours[i] = label->getColor();
    }
    return true;
}

void GuildMemberUnit::initData(const QMGuildMemberInfo& record) {
    using namespace guildinfolayer_detail;
    name = record.name;
    SetLabel(this, kNameTag, record.name);
    XString text;
    text.Format(__language_translate_format_utf8("%d级"), static_cast<int>(record.level));
    SetLabel(this, kLevelTag, text);
    // Only the low four bits select the profession, so 0x12 gives 2. The label is written for
    // results 0 to 3.
    const int profession = record.profession & 0x0F;
    if (profession < 4) SetLabel(this, kProfessionTag, NameOf(c_vProfNames, 4, profession));
    text.Format("%u", static_cast<unsigned int>(record.contribution));
    SetLabel(this, kContributionTag, text);
    text.Format("%u", static_cast<unsigned int>(record.combatValue));
    SetLabel(this, kCombatTag, text);
    const int position = record.Position();
    if (position < 4) SetLabel(this, kPositionTag, NameOf(c_vGuildPosition, 4, position));

    // Rows are reused for other members, so both branches set the colours; otherwise a row once
    // grey would stay grey for an online member. Contribution, position and combat value share the
    // fourth saved colour.
    if (record.IsOnline()) {
        SetColour(this, kNameTag, colours[0]);
        SetColour(this, kLevelTag, colours[1]);
        SetColour(this, kProfessionTag, colours[2]);
        SetColour(this, kContributionTag, colours[3]);
        SetColour(this, kPositionTag, colours[3]);
        SetColour(this, kCombatTag, colours[3]);
    } else {
        // Relies on the tags from kNameTag to kCombatTag being consecutive; a label given a tag
        // inside that range is greyed too.
        for (int tag = kNameTag; tag <= kCombatTag; ++tag) SetColour(this, tag, kOfflineColour);
    }
}

// ---- GuildInfoLayer ----

const char* const GuildInfoLayer::kLayoutPath = "ui/config/society/ui_config_guild_info.xml";
const char* const GuildInfoLayer::kEmptyAnnouncement = "你家宗主很懒，什么公告都没发布";
const char* const GuildInfoLayer::kLeaveAsk = "确定要离开宗门么？\n你的贡献值将被清空！";
const char* const GuildInfoLayer::kDismissAsk =
    "确定要解散宗门么？\n宗门的等级经验以及成员的贡献值都将被清空！";

GuildInfoLayer::GuildInfoLayer()
    : list(nullptr), announcement(nullptr), strip(nullptr), memberEdit(nullptr) {}

GuildInfoLayer::~GuildInfoLayer() {
    // The list's event holds a delegate to this layer, so it is removed before the layer goes
    // away.
    if (list)
        list->OnPageChanged -=
            KDX::Delegate<void(CommonPageScroll*, int)>(this, &GuildInfoLayer::onListPageChanged);
    // Balances the retain in initAfterCreate. The strip is detached and its listener cleared
    // first, so that it cannot call back into a destroyed layer if something else still holds it.
    if (strip) {
        detachStrip();
        strip->setListener(nullptr, nullptr);
        strip->release();
        strip = nullptr;
    }
}

GuildInfoLayer* GuildInfoLayer::create() {
    GuildInfoLayer* layer = new GuildInfoLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool GuildInfoLayer::initAfterCreate() {
    skipNextHideAnimation = false;
    list = dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kListTag));
    if (list) {
        list->OnPageChanged +=
            KDX::Delegate<void(CommonPageScroll*, int)>(this, &GuildInfoLayer::onListPageChanged);
    } else {
        cocos2d::CCLog(guildinfolayer_detail::kMissingNodeFormat, kListTag);
    }
    if (!strip) {
        // Created without a parent, so the retain below is what keeps the strip alive between
        // uses.
        strip = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<GuildSocietyBtnsLayer>(
            GuildSocietyBtnsLayer::kLayoutPath, nullptr);
        if (strip) strip->retain();
    }
    if (strip) {
        strip->setVisible(false);
        strip->setListener(this, callfuncN_selector(GuildInfoLayer::onOpenEditMemeber));
    }
    // Comes after the strip is ready, because the rebuild also sets the visibility of the strip's
    // manage button through showRights.
    updateList(kdx_singlebyte::XString());
    return true;
}

cocos2d::SEL_MenuHandler GuildInfoLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnLeave") == 0) return menu_selector(GuildInfoLayer::btnLeaveCallback);
    if (std::strcmp(name, "btnDismiss") == 0) return menu_selector(GuildInfoLayer::btnDismissCallback);
    if (std::strcmp(name, "btnAnnouncement") == 0)
        return menu_selector(GuildInfoLayer::btnAnnouncementCallback);
    return nullptr;
}

void GuildInfoLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    if (!visible) return;
    // Each showing starts with the strip, the announcement editor and the member editor closed,
    // whatever was open when the layer was hidden.
    detachStrip();
    if (announcement) announcement->setVisible(false);
    if (memberEdit) memberEdit->setVisible(false);
    stl::shared_ptr<QMGuildSubject> subject = guildinfolayer_detail::GuildSubject();
    stl::shared_ptr<QMGuild> guild = subject ? subject->GetGuild() : stl::shared_ptr<QMGuild>();
    // Members are requested only while the guild holds none. updateInfo does not wait for them and
    // writes the labels from what is held now.
    if (guild && guild->members.empty()) subject->AskMemberList();
    updateInfo();
}

void GuildInfoLayer::detachStrip() {
    if (strip) strip->Detach();
}

void GuildInfoLayer::onListPageChanged(CommonPageScroll*, int page) {
    // Only page -1 takes the strip away; other page numbers leave it over its row.
    if (page == -1) detachStrip();
}

// ---- labels ----

void GuildInfoLayer::updateInfo() {
    using namespace guildinfolayer_detail;
    stl::shared_ptr<QMGuildSubject> subject = GuildSubject();
    if (!subject) return;
    if (stl::shared_ptr<QMGuild> guild = subject->GetGuild()) {
        SetLabel(this, kGuildNameTag, guild->Name);
        updateRank(static_cast<int>(guild->Rank));
        SetLabel(this, kMasterNameTag, guild->Master);
        updateMemberCount(guild->GetMemberCount());
        updateLevel(guild->Lev);
        updateExp(guild->Exp);
        updateAmmouncement(guild->Announce);
    }
    // Leave and dismiss exclude each other: the master sees dismiss, everybody else sees leave.
    // This part runs even when there is no guild.
    const bool master = subject->IsGuildMaster();
    Show(this, kDismissTag, master);
    Show(this, kLeaveTag, !master);
    // An elder edits the announcement and manages members as the master
    // does; the member list shows them the same buttons.
    showRights(master || heroMasterOrElder());
}

void GuildInfoLayer::showRights(bool masterOrElder) {
    using guildinfolayer_detail::Show;
    // The manage button is searched for in the strip, which was created outside this layer's tree.
    Show(strip, GuildSocietyBtnsLayer::kManageTag, masterOrElder);
    Show(this, kAnnounceButtonTag, masterOrElder);
}

bool GuildInfoLayer::heroMasterOrElder() {
    stl::shared_ptr<QMGuildSubject> subject = guildinfolayer_detail::GuildSubject();
    stl::shared_ptr<QMGuild> guild = subject ? subject->GetGuild() : stl::shared_ptr<QMGuild>();
    if (!guild) return false;
    // The hero's own record decides when the member list has it; positions numbered up to GP_Elder
    // carry the rights. Until that record is there, for instance while the list is still empty,
    // the subject's master test answers instead.
    if (const QMGuildMemberInfo* own = guild->FindMember(subject->MyName()))
        return own->Position() <= GP_Elder;
    return subject->IsGuildMaster();
}

void GuildInfoLayer::updateLevel(int level) {
    kdx_singlebyte::XString text;
    text.Format("%d", level);
    guildinfolayer_detail::SetLabel(this, kLevelTag, text);
}

void GuildInfoLayer::updateRank(int rank) {
    kdx_singlebyte::XString text;
    text.Format("%d", rank);
    guildinfolayer_detail::SetLabel(this, kRankTag, text);
}

void GuildInfoLayer::updateMemberCount(unsigned int count) {
    stl::shared_ptr<QMGuild> guild = guildinfolayer_detail::Guild();
    kdx_singlebyte::XString text;
    // The count comes from the caller and the limit from the guild, giving for example "12/30";
    // without a guild the limit reads 0.
    text.Format("%d/%d", static_cast<int>(count), guild ? static_cast<int>(guild->GetMaxMemberCount()) : 0);
    guildinfolayer_detail::SetLabel(this, kMembersTag, text);
}

void GuildInfoLayer::updateAmmouncement(const kdx_singlebyte::XString& text) {
    guildinfolayer_detail::SetLabel(
        this, kAnnouncementTag,
        text.IsEmpty() ? kdx_singlebyte::XString(__language_translate_utf8(kEmptyAnnouncement)) : text);
}

void GuildInfoLayer::updateExp(unsigned int exp) {
    stl::shared_ptr<QMGuild> guild = guildinfolayer_detail::Guild();
    const int needed = guild ? guildinfolayer_detail::ExpNeeded(guild->Lev) : 0;
    // Dividing as doubles keeps the fraction: 500 of 2000 gives 25. A need of 0 or less gives an
    // empty bar instead of a division by zero.
    const float percent =
        needed > 0 ? static_cast<float>(static_cast<double>(exp) / static_cast<double>(needed) * 100.0)
                   : 0.0f;
    if (cocos2d::CCProgressTimer* bar =
            dynamic_cast<cocos2d::CCProgressTimer*>(NodeUtil::getDeepChildByTag(this, kExpBarTag))) {
        // A newer value replaces the progress under way rather than racing it.
        bar->stopActionByTag(kExpActionTag);
        cocos2d::CCAction* action = nullptr;
        // A fall is taken as a new level. A bar at 80 going to 25 runs to 100, then from 0 to 25,
        // taking kExpSeconds for each leg. The 0.01 margin keeps float rounding from playing this
        // for an unchanged value.
        if (bar->getPercentage() > percent + 0.01f) {
            // The guild went up a level: fill the bar, then start it again.
            action = cocos2d::CCSequence::create(
                cocos2d::CCProgressTo::create(kExpSeconds, 100.0f),
                cocos2d::CCProgressFromTo::create(kExpSeconds, 0.0f, percent), nullptr);
        } else {
            action = cocos2d::CCProgressTo::create(kExpSeconds, percent);
        }
        // The tag lets the next call find and stop this action, the two-leg sequence included.
        action->setTag(kExpActionTag);
        bar->runAction(action);
    }
    kdx_singlebyte::XString text;
    // The text shows the final percentage at once, while the bar is still moving.
    text.Format("%.2f%%", static_cast<double>(percent));
    guildinfolayer_detail::SetLabel(this, kExpTextTag, text);
}

// ---- the member list ----

void GuildInfoLayer::refillEdit(const QMGuildMemberInfo& record) {
    // Touches the editor only while it is open on this same member, so an update for somebody else
    // cannot replace what is being edited.
    if (memberEdit && memberEdit->isVisible() &&
        guildinfolayer_detail::SameName(memberEdit->getName(), record.name))
        memberEdit->initData(record);
}

void GuildInfoLayer::updateList(const kdx_singlebyte::XString& name) {
    using namespace guildinfolayer_detail;
    if (!list) return;
    stl::shared_ptr<QMGuildSubject> subject = GuildSubject();
    stl::shared_ptr<QMGuild> guild = subject ? subject->GetGuild() : stl::shared_ptr<QMGuild>();
    // Without a guild the rows are dropped; the strip leaves first, since it may be lying over one
    // of them.
    if (!guild) {
        detachStrip();
        list->clear();
        return;
    }
    const XString me = subject->MyName();

    // A single member's update changes the row in place, so the strip and the page stay as they
    // are. A name the guild does not know changes nothing.
    if (!name.IsEmpty()) {
        const QMGuildMemberInfo* record = guild->FindMember(name);
        if (!record) return;
        const unsigned int count = list->getUnitCounts();
        for (unsigned int i = 0; i < count; ++i) {
            GuildMemberUnit* cell = dynamic_cast<GuildMemberUnit*>(list->getUnit(i));
            if (!cell || !SameName(cell->getName(), name)) continue;
            cell->initData(*record);
            break;
        }
        // Done whether or not a row was found, so an open editor follows the record too.
        refillEdit(*record);
        // When the changed record is the hero's own, a promotion or demotion shows or hides the
        // management buttons at once.
        if (SameName(record->name, me)) showRights(record->Position() <= GP_Elder);
        return;
    }

    detachStrip();
    // Counts the rows in use and is also the index of the next one. Existing rows are refilled
    // from the front, new ones are made only when these run out, and the surplus is removed from
    // the end: with 5 rows and 3 members, rows 4 and 3 go.
    unsigned int filled = 0;
    for (const QMGuildMemberInfo& member : guild->members) {
        GuildMemberUnit* cell = dynamic_cast<GuildMemberUnit*>(list->getUnit(filled));
        if (!cell) {
            cell = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<GuildMemberUnit>(
                GuildMemberUnit::kTemplate, nullptr);
            if (!cell) break;
            // Saves the template's colours before initData below can change them.
            cell->onAfterChildPrepared();
            if (!list->addUnit(cell, filled, false, false)) break;
        }
        cell->initData(member);
        cell->setName(member.name);
        cell->setListener(this, callfuncN_selector(GuildInfoLayer::onListUnitClicked));
        // A rebuild also refreshes the editor when it is open on one of the listed members.
        refillEdit(member);
        ++filled;
    }
    while (list->getUnitCounts() > filled) list->removeUnit(list->getUnitCounts() - 1);
    list->placePages(true, true, 0);
    // When the hero is not in the list, the buttons keep the state updateInfo gave them.
    if (const QMGuildMemberInfo* own = guild->FindMember(me)) showRights(own->Position() <= GP_Elder);
}

void GuildInfoLayer::onListUnitClicked(cocos2d::CCNode* node) {
    if (!strip) return;
    GuildMemberUnit* cell = dynamic_cast<GuildMemberUnit*>(node);
    // A cell of another type is passed on as null with an empty name. The member editor closes
    // when the strip reports true, as it was opened for the strip's earlier member.
    if (strip->ToggleOverRow(this, cell, cell ? cell->getName() : kdx_singlebyte::XString(), 0) && memberEdit)
        memberEdit->setVisible(false);
}

void GuildInfoLayer::onOpenEditMemeber(cocos2d::CCNode*) {
    // The strip's name is the only link to the tapped member, so without one there is nobody to
    // edit.
    if (!strip || strip->getName().IsEmpty()) return;
    stl::shared_ptr<QMGuild> guild = guildinfolayer_detail::Guild();
    // The record is looked up again at the tap, so the editor gets current data, and a member who
    // has since left the guild opens nothing.
    const QMGuildMemberInfo* record = guild ? guild->FindMember(strip->getName()) : nullptr;
    if (!record) return;
    // Built on first use and kept for later openings; initData refills it each time before it is
    // shown.
    if (!memberEdit)
        memberEdit = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<GuildMemberEdit>(
            GuildMemberEdit::kLayoutPath, this);
    if (!memberEdit) return;
    memberEdit->initData(*record);
    memberEdit->setVisible(true);
}

// ---- buttons ----

void GuildInfoLayer::btnLeaveCallback(cocos2d::CCObject*) {
    // Nothing is sent yet: the request waits for onLeaveConfirmed, and if the box cannot be
    // created the tap has no effect.
    MessageLayer* box =
        MessageLayer::create(__language_translate_utf8(kLeaveAsk),
                             MessageLayer::kResultFirst | MessageLayer::kResultSecond, nullptr);
    if (box)
        box->setMessageCallback(
            this, static_cast<MessageLayer::SEL_MessageCallback>(&GuildInfoLayer::onLeaveConfirmed));
}

void GuildInfoLayer::onLeaveConfirmed(unsigned int button) {
    // The answer is a bit mask, and only the first button's bit goes on. The subject is fetched
    // now because the hero or guild may have changed while the box was open.
    if (!(button & MessageLayer::kResultFirst)) return;
    if (stl::shared_ptr<QMGuildSubject> subject = guildinfolayer_detail::GuildSubject())
        subject->LeaveGuild();
}

void GuildInfoLayer::btnDismissCallback(cocos2d::CCObject*) {
    MessageLayer* box =
        MessageLayer::create(__language_translate_utf8(kDismissAsk),
                             MessageLayer::kResultFirst | MessageLayer::kResultSecond, nullptr);
    if (box)
        box->setMessageCallback(
            this, static_cast<MessageLayer::SEL_MessageCallback>(&GuildInfoLayer::onDismissConfirmed));
}

void GuildInfoLayer::onDismissConfirmed(unsigned int button) {
    // Same rule as for leaving: any answer without the first button's bit keeps the guild.
    if (!(button & MessageLayer::kResultFirst)) return;
    if (stl::shared_ptr<QMGuildSubject> subject = guildinfolayer_detail::GuildSubject())
        subject->DismissGuild();
}

void GuildInfoLayer::btnAnnouncementCallback(cocos2d::CCObject*) {
    // Created at the first tap and reused afterwards; a failed creation leaves the pointer null,
    // so the next tap tries again.
    if (!announcement)
        announcement = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<EditAnnouncementLayer>(
            EditAnnouncementLayer::kLayoutPath, this);
    if (announcement) announcement->setVisible(true);
}

}  // namespace Tessarine
