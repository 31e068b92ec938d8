/*
 * Lists the players who applied to the guild and lets the guild master accept or refuse them.
 * Creation asks the subject for the applicants, and updateList later fills the rows from the
 * guild's data. A row's buttons send its stored name to the subject and leave the list as it is
 * until the next updateList. One shared button strip serves all rows, and it is detached whenever
 * the rows under it are about to be rebuilt or cleared.
 */
#include "ui/screens/guild/GuildApplicantLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/Delegate.h"
#include "cocos2d/CCCommon.h"
#include "subject/QMGuildSubject.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/guild/GuildSocietyBtnsLayer.h"
#include "unit/QMGuild.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace guildapplicantlayer_detail {

typedef kdx_singlebyte::XString XString;

const char* const kMissingNodeFormat =
    "GuildApplicantLayer::initAfterCreate faild : cannot find node by tag[%d]";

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

// Names are compared without regard to case, so "Wang" and "WANG" are the same applicant.
bool SameName(const XString& a, const XString& b) {
    return KDX::strcasecmp(a.c_str(), b.c_str()) == 0;
}

void SetLabel(cocos2d::CCNode* root, int tag, const XString& text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(root, tag)))
        label->setString(text.c_str());
}

// The result points into the guild's own applicant list, so it must be used before that list
// changes. Null when the name is not there.
const ApplicantListNetDefine* FindApplicant(const QMGuild& guild, const XString& name) {
    for (const ApplicantListNetDefine& applicant : guild.applicants)
        if (SameName(applicant.name, name)) return &applicant;
    return nullptr;
}

}  // namespace guildapplicantlayer_detail

// ---- GuildApplicantUnit ----

const char* const GuildApplicantUnit::kTemplate = "guild_applicant_unit";

GuildApplicantUnit::GuildApplicantUnit() {}

GuildApplicantUnit::~GuildApplicantUnit() {}

cocos2d::SEL_MenuHandler GuildApplicantUnit::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnAgree") == 0) return menu_selector(GuildApplicantUnit::btnAgreeCallback);
    if (std::strcmp(name, "btnDeny") == 0) return menu_selector(GuildApplicantUnit::btnDenyCallback);
    return nullptr;
}

void GuildApplicantUnit::initData(const kdx_singlebyte::XString& value, int level, int profession) {
    using namespace guildapplicantlayer_detail;
    // Kept for the two buttons, which have nothing else to tell the subject which applicant is
    // meant.
    name = value;
    SetLabel(this, kNameTag, value);
    XString text;
    // The format itself is translated, so each translation has to keep exactly one %d; level 35
    // gives "35级" in the source text.
    text.Format(__language_translate_format_utf8("%d级"), level);
    SetLabel(this, kLevelTag, text);
    // Guards the index into c_vProfNames; a value outside 0 to 3 leaves the label as it was.
    if (profession >= 0 && profession < 4)
        SetLabel(this, kProfessionTag, XString(__language_translate_utf8(c_vProfNames[profession])));
}

void GuildApplicantUnit::btnAgreeCallback(cocos2d::CCObject*) {
    if (stl::shared_ptr<QMGuildSubject> subject = guildapplicantlayer_detail::GuildSubject())
        subject->AgreeApplicant(name);
}

void GuildApplicantUnit::btnDenyCallback(cocos2d::CCObject*) {
    if (stl::shared_ptr<QMGuildSubject> subject = guildapplicantlayer_detail::GuildSubject())
        subject->DenyApplicant(name, false);
}

// ---- GuildApplicantLayer ----

const char* const GuildApplicantLayer::kLayoutPath = "ui/config/society/ui_config_guild_applicant.xml";

GuildApplicantLayer::GuildApplicantLayer() : list(nullptr), strip(nullptr) {}

GuildApplicantLayer::~GuildApplicantLayer() {
    // Removes the same object and method pair that initAfterCreate added, so the list cannot call
    // a layer that is gone.
    if (list)
        list->OnPageChanged -=
            KDX::Delegate<void(CommonPageScroll*, int)>(this, &GuildApplicantLayer::onListPageChanged);
    if (strip) {
        // Detach first, then give back the reference taken in initAfterCreate.
        detachStrip();
        strip->release();
        strip = nullptr;
    }
}

GuildApplicantLayer* GuildApplicantLayer::create() {
    GuildApplicantLayer* layer = new GuildApplicantLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool GuildApplicantLayer::initAfterCreate() {
    using namespace guildapplicantlayer_detail;
    list = dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kListTag));
    if (list) {
        list->OnPageChanged +=
            KDX::Delegate<void(CommonPageScroll*, int)>(this, &GuildApplicantLayer::onListPageChanged);
    } else {
        // A missing list is only logged. The layer still opens with its counters and check box,
        // but no applicants are asked for and updateList returns at once.
        cocos2d::CCLog(kMissingNodeFormat, kListTag);
    }
    stl::shared_ptr<QMGuildSubject> subject = GuildSubject();
    if (subject) {
        if (list) subject->AskApplicantList();
        stl::shared_ptr<QMGuild> guild = subject->GetGuild();
        updateMemberCount(guild ? guild->GetMemberCount() : 0);
        updateForbidCheckBox();
    }
    // The strip is made without a parent, so the retain below is what keeps it alive while it is
    // not attached to a row's screen. The test keeps a second call from making another strip and
    // losing the first reference.
    if (!strip) {
        strip = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<GuildSocietyBtnsLayer>(
            GuildSocietyBtnsLayer::kLayoutPath, nullptr);
        if (strip) strip->retain();
    }
    if (strip) strip->setVisible(false);
    return true;
}

cocos2d::SEL_MenuHandler GuildApplicantLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "chkboxForbid") == 0)
        return menu_selector(GuildApplicantLayer::chkboxForbidCallback);
    return nullptr;
}

void GuildApplicantLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    // Detaching on show means a strip left open on the last visit does not reappear.
    if (visible) detachStrip();
}

void GuildApplicantLayer::detachStrip() {
    if (strip) strip->Detach();
}

void GuildApplicantLayer::onListPageChanged(CommonPageScroll*, int page) {
    if (page == -1) detachStrip();
}

CheckBoxButton* GuildApplicantLayer::checkBox() {
    return dynamic_cast<CheckBoxButton*>(NodeUtil::getDeepChildByTag(this, kCheckBoxTag));
}

// The count comes from the caller, the maximum from the guild; without a guild the maximum reads
// 0.
void GuildApplicantLayer::updateMemberCount(unsigned int count) {
    stl::shared_ptr<QMGuild> guild = guildapplicantlayer_detail::Guild();
    kdx_singlebyte::XString text;
    text.Format("%d/%d", static_cast<int>(count), guild ? static_cast<int>(guild->GetMaxMemberCount()) : 0);
    guildapplicantlayer_detail::SetLabel(this, kMembersTag, text);
}

void GuildApplicantLayer::updateApplicantCount() {
    stl::shared_ptr<QMGuild> guild = guildapplicantlayer_detail::Guild();
    kdx_singlebyte::XString text;
    text.Format("%d/%d", guild ? static_cast<int>(guild->applicants.size()) : 0, kApplicantLimit);
    guildapplicantlayer_detail::SetLabel(this, kApplicantsTag, text);
}

void GuildApplicantLayer::updateForbidCheckBox() {
    stl::shared_ptr<QMGuildSubject> subject = guildapplicantlayer_detail::GuildSubject();
    if (!subject) return;
    CheckBoxButton* box = checkBox();
    if (!box) return;
    stl::shared_ptr<QMGuild> guild = subject->GetGuild();
    // The box shows the opposite of bit 0: Flag 0x03 has it set and gives unchecked, 0x02 gives
    // checked. Without a guild it is checked.
    box->setChecked(!guild || (guild->Flag & 0x01) == 0);
}

void GuildApplicantLayer::chkboxForbidCallback(cocos2d::CCObject*) {
    CheckBoxButton* box = checkBox();
    stl::shared_ptr<QMGuildSubject> subject = guildapplicantlayer_detail::GuildSubject();
    // Inverted to match updateForbidCheckBox, where a set bit shows as an unchecked box.
    if (!box || !subject) return;
    // Unchecked closes the guild to applications.
    subject->ChangeApplyState(!box->getChecked(), false);
}

// Works in two ways: a name refreshes that applicant's row alone, an empty name rebuilds the whole
// list. The counter label is not touched; updateApplicantCount does that.
void GuildApplicantLayer::updateList(const kdx_singlebyte::XString& name) {
    using namespace guildapplicantlayer_detail;
    if (!list) return;
    stl::shared_ptr<QMGuildSubject> subject = GuildSubject();
    stl::shared_ptr<QMGuild> guild = subject ? subject->GetGuild() : stl::shared_ptr<QMGuild>();
    // Only the guild master sees applicants; for others the rows are cleared. A guild was reached
    // through the subject, so the subject is valid once the first test passes.
    if (!guild || !subject->IsGuildMaster()) {
        detachStrip();
        list->clear();
        return;
    }

    if (!name.IsEmpty()) {
        const ApplicantListNetDefine* record = FindApplicant(*guild, name);
        // An applicant no longer in the guild's data changes nothing here, and one without a row
        // does not get one; both need a full rebuild.
        if (!record) return;
        const unsigned int count = list->getUnitCounts();
        for (unsigned int i = 0; i < count; ++i) {
            GuildApplicantUnit* cell = dynamic_cast<GuildApplicantUnit*>(list->getUnit(i));
            if (!cell || !SameName(cell->getName(), name)) continue;
            cell->initData(record->name, record->level, record->profession);
            return;
        }
        return;
    }

    // Rows are reused below, so an open strip could end up over a row that now shows someone else
    // or is removed.
    detachStrip();
    // Both the next row index and the number of valid rows. With 5 old rows and 3 applicants, rows
    // 0 to 2 are refilled, filled ends at 3, and the loop after it removes row 4, then row 3.
    // Removing from the end keeps the indices of the remaining rows valid.
    unsigned int filled = 0;
    for (const ApplicantListNetDefine& applicant : guild->applicants) {
        GuildApplicantUnit* cell = dynamic_cast<GuildApplicantUnit*>(list->getUnit(filled));
        if (!cell) {
            cell = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<GuildApplicantUnit>(
                GuildApplicantUnit::kTemplate, nullptr);
            // If a row cannot be made or added, filling stops and the rows done so far are kept.
            if (!cell) break;
            if (!list->addUnit(cell, filled, false, false)) break;
        }
        cell->initData(applicant.name, applicant.level, applicant.profession);
        // Set again on each rebuild because a reused row still carries the previous applicant's
        // click name, which onListUnitClicked hands to the strip.
        cell->setClickName(applicant.name);
        cell->setListener(this, callfuncN_selector(GuildApplicantLayer::onListUnitClicked));
        ++filled;
    }
    while (list->getUnitCounts() > filled) list->removeUnit(list->getUnitCounts() - 1);
    // Done once, after the number of rows is final.
    list->placePages(true, true, 0);
}

void GuildApplicantLayer::onListUnitClicked(cocos2d::CCNode* node) {
    GuildApplicantUnit* cell = dynamic_cast<GuildApplicantUnit*>(node);
    // A node that is not an applicant row gives a null cell and an empty name, so ToggleOverRow
    // has to accept both.
    if (strip) strip->ToggleOverRow(this, cell, cell ? cell->getClickName() : kdx_singlebyte::XString(), kTabTag);
}

}  // namespace Tessarine
