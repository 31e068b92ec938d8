/*
 * Shows the server's guilds as a paged list and lets the hero apply to one, withdraw an
 * application or open the create dialog. Showing the tab or turning a page asks the hero's guild
 * subject for records; updateList reads the subject's guildList and fits pages and cells to it.
 * Cells are made lazily, for the page shown, its neighbours and the page being refilled, so code
 * walking the scroll has to expect empty slots. A cell's index in the scroll equals its record's
 * index in guildList, which ties the two together.
 */
#include "ui/screens/guild/GuildListLayer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/Delegate.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCTexture2D.h"
#include "subject/QMGuildSubject.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/guild/CreateGuildLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace guildlistlayer_detail {

using kdx_singlebyte::XString;

const char* const kNoNodeLog = "GuildListLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kNoCellLog = "GuildListLayer: cannot create cell from template[%s]";
// The level, member and number formats pass through the language table before Format, so a
// translation has to keep the same int placeholders in the same order.
const char* const kLevelFormat = "%d级";
const char* const kMembersFormat = "%d/%d";
const char* const kNumberFormat = "%d";
const char* const kCancelApply = "取消申请";
const char* const kApply = "申 请";
const char* const kCannotApply = "不可申请";

// Looked up afresh on each call and empty when there is no app or no lead hero, so callers test
// the result before using it.
stl::shared_ptr<QMGuildSubject> LeadSubject() {
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    return hero ? hero->guildSubject : stl::shared_ptr<QMGuildSubject>();
}

void SetLabel(cocos2d::CCNode* root, int tag, const char* text) {
    // A missing node or one of another type gives null here, and the text is dropped silently.
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(root, tag)))
        label->setString(text);
}

void SetNumberLabel(cocos2d::CCNode* root, int tag, const char* format, int value) {
    XString text;
    text.Format(__language_translate_format_utf8(format), value);
    SetLabel(root, tag, text.c_str());
}

// The member limit of a guild level: its row of the level table, the last
// row for higher levels, 0 without rows.
int MaxMembersOfLevel(unsigned int level) {
    const std::vector<GuildLevelAtt>& rows = theAtt.guildLevels;
    if (rows.empty()) return 0;
    // The level itself is the index: with 5 rows, level 3 reads rows[3] and level 9 is held at
    // rows[4].
    return rows[level < rows.size() ? level : rows.size() - 1].maxMembers;
}

// Where the name stands among the ranked guilds; -1 when it is not there.
int RankOf(const QMGuildSubject& subject, const XString& name) {
    // Case is ignored and places count from 0, so the first ranked guild gives 0, which still
    // earns a badge lookup in setHundredWalkRankShow.
    for (size_t i = 0; i < subject.rankingNames.size(); ++i)
        if (KDX::strcasecmp(subject.rankingNames[i].c_str(), name.c_str()) == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace guildlistlayer_detail

// ---- GuildListUnit ----

const char* const GuildListUnit::kTemplate = "guild_list_unit";
const char* const GuildListUnit::kRankTemplate = "guild_rank";

GuildListUnit::GuildListUnit() {}

// The cell comes back autoreleased, so a caller that keeps it has to retain it or hand it to a
// parent.
GuildListUnit* GuildListUnit::create() {
    GuildListUnit* cell = new GuildListUnit();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

void GuildListUnit::initData(int rank, const kdx_singlebyte::XString& name, const kdx_singlebyte::XString& master,
                             int level, int members, int maxMembers, unsigned int number) {
    using namespace guildlistlayer_detail;
    // Kept because the apply button and updateApplyBtnState identify the guild by this name, not
    // by the cell's index.
    m_strName = name;
    XString text;
    text.Format("%d", rank);
    SetLabel(this, kRankTag, text.c_str());
    SetLabel(this, kNameTag, name.c_str());
    SetNumberLabel(this, kLevelTag, kLevelFormat, level);
    SetLabel(this, kMasterTag, master.c_str());
    text.Format(__language_translate_format_utf8(kMembersFormat), members, maxMembers);
    SetLabel(this, kMembersTag, text.c_str());
    // The record's number is shown as the server's 32 bits read as int.
    SetNumberLabel(this, kNumberTag, kNumberFormat, static_cast<int>(number));
}

// The badge node exists only while there is a texture for it. It is made on first need, retextured
// when the cell is refilled with another ranked guild, and removed when the rank is negative or
// its picture is absent.
void GuildListUnit::setHundredWalkRankShow(int rank) {
    cocos2d::CCNode* badge = NodeUtil::getDeepChildByTag(this, kBadgeTag);
    cocos2d::CCTexture2D* texture = nullptr;
    if (rank >= 0) {
        const kdx_singlebyte::XString path = UIXMLMgr::sharedUIXMLMgr()->formatPathFormat(kBadgeFormatIndex, rank);
        // Only the first ranks have a badge.
        texture = NodeUtil::textureIfPresent(path.c_str());
        if (texture && !badge) {
            badge = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonSprite>(kRankTemplate, this);
            // The tag is what the next call searches for; without it a refill would miss this
            // badge and add a second one.
            if (badge && badge->getTag() != kBadgeTag) badge->setTag(kBadgeTag);
        }
    }
    CommonSprite* sprite = dynamic_cast<CommonSprite*>(badge);
    if (!texture || !sprite) {
        if (badge) badge->removeFromParentAndCleanup(true);
        return;
    }
    sprite->setTexture(texture);
    // In cocos2d a sprite keeps its old texture rectangle when the texture changes, so the
    // rectangle is set to the new picture's full size.
    const cocos2d::CCSize size = texture->getContentSize();
    sprite->setTextureRect(cocos2d::CCRect(0, 0, size.width, size.height));
}

void GuildListUnit::setApplyBtnEnableState(bool canApply, bool applied) {
    using namespace guildlistlayer_detail;
    CMenuTTFLabel* button = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(this, kApplyTag));
    if (!button) return;
    // An application already made wins over canApply, so it can be withdrawn even where a new one
    // is not possible. With applied false, canApply alone picks between the apply caption and the
    // disabled one.
    const char* caption = applied ? kCancelApply : canApply ? kApply : kCannotApply;
    button->setString(__language_translate_utf8(caption));
    button->setEnabled(applied || canApply);
}

cocos2d::SEL_MenuHandler GuildListUnit::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnApply") == 0) return menu_selector(GuildListUnit::btnApplyCallback);
    return nullptr;
}

// Whether a press applies or cancels is decided from the subject at that moment, not from the
// caption, which may be older than the hero's state.
void GuildListUnit::btnApplyCallback(cocos2d::CCObject*) {
    const stl::shared_ptr<QMGuildSubject> subject = guildlistlayer_detail::LeadSubject();
    if (!subject) return;
    // The subject tests the request and names the reason of a refusal.
    if (subject->HasApplyGuild(m_strName)) {
        subject->CancelApply(m_strName, false);
    } else {
        subject->ApplyGuild(m_strName, false);
    }
}

// ---- GuildListLayer ----

const char* const GuildListLayer::kLayoutPath = "ui/config/society/ui_config_guild_list.xml";

GuildListLayer::GuildListLayer() : m_pScroll(nullptr), m_pCreateLayer(nullptr), m_nCurPage(0) {}

GuildListLayer* GuildListLayer::create() {
    GuildListLayer* layer = new GuildListLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool GuildListLayer::initAfterCreate() {
    using namespace guildlistlayer_detail;
    m_pCreateLayer = nullptr;
    // With 99 as the current page, a first report of page 0 differs from it and is not dropped by
    // onListPageChanged as unchanged.
    m_nCurPage = kNoPage;
    m_pScroll = dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kScrollTag));
    if (m_pScroll) {
        m_pScroll->OnPageChanged +=
            KDX::Delegate<void(CommonPageScroll*, int)>(this, &GuildListLayer::onListPageChanged);
    } else {
        cocos2d::CCLog(kNoNodeLog, kScrollTag);
    }
    // Without the list the tab simply shows nothing.
    return true;
}

void GuildListLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    if (!visible) return;
    if (m_pCreateLayer) m_pCreateLayer->setVisible(false);
    // Set before asking, so a page report of 0 that follows is taken as unchanged and does not ask
    // for the first records again.
    m_nCurPage = 0;
    if (const stl::shared_ptr<QMGuildSubject> subject = guildlistlayer_detail::LeadSubject())
        subject->AskGuildList(0, 0);
}

cocos2d::SEL_MenuHandler GuildListLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnCreate") == 0) return menu_selector(GuildListLayer::btnCreateGuildCallback);
    return nullptr;
}

void GuildListLayer::onListPageChanged(CommonPageScroll*, int page) {
    // -1 is a touch-down, not a page.
    if (page < 0 || !m_pScroll || page == m_nCurPage) return;
    // Recorded before anything else, so a repeated report of the same page stops at the test above
    // and sends no second request. Page 2 asks from record 14.
    m_nCurPage = page;
    if (const stl::shared_ptr<QMGuildSubject> subject = guildlistlayer_detail::LeadSubject()) {
        // The page shown and those a drag shows next have their cells.
        buildShownCells(page, subject->guildList.size());
        subject->AskGuildList(0, static_cast<unsigned int>(page) * kPageSize);
    }
}

void GuildListLayer::btnCreateGuildCallback(cocos2d::CCObject*) {
    // The dialog is made on the first press and reused afterwards. If making it fails the pointer
    // stays null, and the next press tries again.
    if (!m_pCreateLayer)
        m_pCreateLayer =
            UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CreateGuildLayer>(CreateGuildLayer::kLayoutPath, this);
    if (m_pCreateLayer) m_pCreateLayer->setVisible(true);
}

// Fills only the gaps of one page: page 2 with 16 records covers indexes 14 and 15, and cells
// already there are left alone. New cells carry no record data until updateList refills them.
bool GuildListLayer::buildPageCells(unsigned int page, size_t records) {
    using namespace guildlistlayer_detail;
    const unsigned long first = static_cast<unsigned long>(page) * kPageSize;
    bool made = false;
    bool ok = true;
    for (unsigned long i = first; ok && i < records && i < first + kPageSize; ++i) {
        if (dynamic_cast<GuildListUnit*>(m_pScroll->getUnit(i))) continue;
        GuildListUnit* cell = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<GuildListUnit>(
            GuildListUnit::kTemplate, nullptr);
        if (!cell) cocos2d::CCLog(kNoCellLog, GuildListUnit::kTemplate);
        ok = cell && m_pScroll->addUnit(cell, i, false, false);
        made = made || ok;
    }
    // Placed once after the loop, including the cells made before a failure that ended it.
    if (made) m_pScroll->placePageUnits(page, true);
    return ok;
}

bool GuildListLayer::buildShownCells(int page, size_t records) {
    const unsigned int pages = m_pScroll->getPageCount();
    if (pages == 0) return true;
    const unsigned int last = pages - 1;
    // A page past the end falls back to the last one: with 3 pages, 99 becomes 2 and pages 1 and 2
    // get cells, while page 0 leads to 0 and 1.
    const unsigned int shown = page < 0 ? 0 : std::min(static_cast<unsigned int>(page), last);
    for (unsigned int p = shown > 0 ? shown - 1 : 0; p <= shown + 1 && p <= last; ++p)
        if (!buildPageCells(p, records)) return false;
    return true;
}

void GuildListLayer::updateList(int start) {
    using namespace guildlistlayer_detail;
    const stl::shared_ptr<QMGuildSubject> subject = LeadSubject();
    if (!m_pScroll || !subject) return;
    // A reference into the subject; the local shared pointer keeps it alive for the whole call.
    const std::vector<GuildListNetDefine>& records = subject->guildList;
    const bool noGuild = !subject->HasGuild();
    // Compared unsigned: a start of -1 (no records) refills no cell.
    const unsigned int first = static_cast<unsigned int>(start);
    // A page for every record, so the dots and the scroll's extent are the
    // whole list's; cells only on the pages a player can see and the one
    // refilled. A server may claim up to 10,000 guilds and send a page of
    // them: a cell for each, texts and all, took seconds.
    const unsigned int pages = static_cast<unsigned int>((records.size() + kPageSize - 1) / kPageSize);
    // Pages go from the end so the remaining cells keep their indexes. A refused removal leaves
    // the loop, which would otherwise repeat on the same count.
    while (m_pScroll->getPageCount() > pages) {
        if (!m_pScroll->removePage(m_pScroll->getPageCount() - 1)) break;
    }
    while (m_pScroll->getUnitCounts() > 0 && pages > 0) {
        // Cells of the last page beyond the records.
        const unsigned long lastPageFirst = static_cast<unsigned long>(pages - 1) * kPageSize;
        // Finds the end of the unbroken run of cells on the last page. With 9 records and cells 7
        // to 13 there, end is 14, and cells 13 down to 9 are removed one per round.
        unsigned long end = lastPageFirst;
        while (end < lastPageFirst + kPageSize && m_pScroll->getUnit(end)) ++end;
        if (end <= records.size()) break;
        if (!m_pScroll->removeUnit(end - 1)) break;
    }
    // Has to precede the cell building, because buildShownCells limits itself to the page count
    // the scroll reports.
    if (!m_pScroll->reserveGridPages(pages)) return;
    if (first < records.size() && !buildPageCells(first / kPageSize, records.size())) return;
    if (!buildShownCells(m_nCurPage, records.size())) return;
    // Only this block gets its texts. Cells just made on a neighbouring page stay unfilled until
    // an update whose start covers them.
    for (size_t i = first; i < records.size() && i - first < kPageSize; ++i) {
        GuildListUnit* cell = dynamic_cast<GuildListUnit*>(m_pScroll->getUnit(i));
        // A start inside a page can reach records on the next page, which may have no cells yet.
        if (!cell) continue;
        const GuildListNetDefine& record = records[i];
        cell->initData(static_cast<int>(i) + 1, record.name, record.master, record.level, record.memberCount,
                       MaxMembersOfLevel(record.level), record.shownValue);
        cell->setApplyBtnEnableState(noGuild && !record.TakesNoApplications(), subject->HasApplyGuild(record.name));
        // The badge follows the guild's place in rankingNames, while the number given to initData
        // is its position in this list; the two can differ.
        cell->setHundredWalkRankShow(RankOf(*subject, record.name));
    }
    m_pScroll->placePages(true, true, -2);
    // Held as int so that an empty list makes pageCount - 1 equal -1; unsigned arithmetic would
    // wrap to a huge value and the comparison would fail.
    const int pageCount = static_cast<int>(m_pScroll->getPageCount());
    if (m_nCurPage > pageCount - 1) {
        m_pScroll->setChoosedPageIndex(static_cast<unsigned int>(pageCount), false, true);
    } else {
        m_pScroll->setChoosedPageIndex(static_cast<unsigned int>(m_nCurPage), false, false);
    }
}

void GuildListLayer::updateApplyBtnState(const kdx_singlebyte::XString& name) {
    using namespace guildlistlayer_detail;
    if (!m_pScroll) return;
    const stl::shared_ptr<QMGuildSubject> subject = LeadSubject();
    const bool noGuild = !subject || !subject->HasGuild();
    // Pages without cells are skipped.
    const unsigned long count =
        static_cast<unsigned long>(m_pScroll->getPageCount()) * m_pScroll->getUnitCountsPerGridPage();
    // Runs over page slots rather than existing cells: 3 pages of 7 give indexes 0 to 20, so cells
    // lying behind a gap are still reached.
    for (unsigned long i = 0; i < count; ++i) {
        GuildListUnit* cell = dynamic_cast<GuildListUnit*>(m_pScroll->getUnit(i));
        if (!cell) continue;
        if (!name.IsEmpty() && KDX::strcasecmp(cell->getGuildName().c_str(), name.c_str()) != 0) continue;
        cell->setApplyBtnEnableState(noGuild, subject && subject->HasApplyGuild(cell->getGuildName()));
        if (!name.IsEmpty()) break;
    }
}

}  // namespace Tessarine
