/*
 * Shows the hero's mails as a list and draws the chosen one with its text and attachments. Showing
 * the box either requests the list or calls updateLists, which fills the rows, settles the chosen
 * id and ends in updateMailDescLayer; a tap on a row sets that id and goes straight to the same
 * method. It asks the server for a missing text and turns the attachment text into cells by way of
 * serializeTipParam. The chosen mail is kept as an id, not a pointer, and looked up in the hero's
 * notices for each redraw, so a removed notice is noticed there. An id of 0 means no mail is
 * chosen.
 */
#include "ui/screens/social/CMailBoxLayer.h"

#include <climits>
#include <cstring>

#include "app/AppDelegate.h"
#include "cocos2d/CCCommon.h"
#include "extensions/CCScrollView.h"
#include "net/NetPacket.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/RewardCells.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMTipinfo.h"

namespace Tessarine {

namespace mailboxlayer_detail {

using kdx_singlebyte::XString;

// This format takes a number, the two below a string; the arguments at the log calls must match.
const char* const kNoNodeLog = "CMailBoxLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kNoCellLog = "CMailBoxLayer: cannot create cell from template[%s]";
const char* const kNoFrameLog = "MailUnitCtl::SetChoosed: template [%s] did not build";

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Kinds starting with "_" are the game's own reminders, not mails.
bool IsMail(const stl::shared_ptr<QMTipinfoEntry>& entry) {
    // A null entry is no mail, while one with an empty kind is. The emptiness test comes first so
    // that GetAt has a character to read.
    return entry && (entry->kind.IsEmpty() || entry->kind.GetAt(0) != '_');
}

bool Listed(const QMHeroUnit& hero, long long id) {
    return id != 0 && hero.notices && hero.notices->FindTipinfo(id);
}

void SetLabel(cocos2d::CCNode* root, int tag, const XString& text) {
    // A node that is absent or is no label is passed over silently, so a layout may leave parts
    // out.
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(root, tag)))
        label->setString(text.c_str());
}

void ShowPart(cocos2d::CCNode* root, int tag, bool show) {
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(root, tag)) node->setVisible(show);
}

// Amounts and counts are plain decimal digits within int range: no sign,
// no spaces, nothing after. Anything else is not a number (false).
bool ParseDecimal(const char* text, int& value) {
    // The caller's value is written only on success, at the very end; on a false return it keeps
    // what it held.
    if (!text || !*text) return false;
    long long total = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        total = total * 10 + (*p - '0');
        // Tested after every digit, so the total stays far below the limit of long long however
        // long the text is. "2147483647" passes, "2147483648" fails, and "007" gives 7.
        if (total > INT_MAX) return false;
    }
    value = static_cast<int>(total);
    return true;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Exactly "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in hex of either case; the
// all-zero GUID names no item and counts as not parsed.
bool ParseGuid(const XString& text, _GUID& guid) {
    // With the length fixed first, each GetAt below stays inside the text.
    if (text.GetLength() != 36) return false;
    for (long i = 0; i < 36; ++i) {
        const char c = text.GetAt(i);
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !IsHex(c)) return false;
    }
    // Converted only after each character has passed, so the conversion never meets a malformed
    // text.
    guid = _String2Guid(text.c_str());
    const _GUID none = {};
    return !(guid == none);
}

// Each "=" and "&" ends a field; empty fields stay, so keys and values keep
// their places.
std::vector<XString> SplitFields(const XString& text) {
    std::vector<XString> fields;
    long start = 0;
    const long length = text.GetLength();
    // Runs one step past the last character so that the final field is closed too. "i=5&c=10"
    // gives i, 5, c, 10, and "c=" gives c and an empty field.
    for (long i = 0; i <= length; ++i) {
        if (i == length || text.GetAt(i) == '=' || text.GetAt(i) == '&') {
            fields.push_back(text.Mid(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

}  // namespace mailboxlayer_detail

// ---- MailUnitCtl ----

const char* const MailUnitCtl::kChooseFrameTemplate = "choose_frame";

MailUnitCtl::MailUnitCtl() : m_llMailId(0) {}

// The cell is returned autoreleased: the caller has to add it to a parent or retain it. When init
// fails the cell is given up and the result is null.
MailUnitCtl* MailUnitCtl::create() {
    MailUnitCtl* cell = new MailUnitCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

// Rows are reused for other mails, so the mark is set both ways here, not just shown. The
// highlight is left alone; updateMailDescLayer sets it for all rows afterwards.
void MailUnitCtl::SetMail(const stl::shared_ptr<QMTipinfoEntry>& entry) {
    using namespace mailboxlayer_detail;
    if (!entry) return;
    SetLabel(this, kTitleTag, entry->title);
    ShowPart(this, kAttachmentMarkTag, !entry->param.IsEmpty());
    m_llMailId = entry->id;
}

void MailUnitCtl::SetChoosed(bool choosed) {
    // A false result means that the frame's template could not be built; the row then stays usable
    // without a highlight. The frame takes the row's own size.
    if (!NodeUtil::showTemplateFrame(this, choosed, kChooseFrameTemplate, kChooseFrameTag, kChooseFrameZOrder,
                                     getContentSize(), cocos2d::CCPoint(0, 0)))
        cocos2d::CCLog(mailboxlayer_detail::kNoFrameLog, kChooseFrameTemplate);
}

// ---- CMailBoxLayer ----

const char* const CMailBoxLayer::kLayoutPath = "ui/config/society/ui_config_mailbox.xml";
const char* const CMailBoxLayer::kMailUnitTemplate = "mail_unit";
const char* const CMailBoxLayer::kAttachmentTemplate = "common_shootday_single_item_unit";

CMailBoxLayer::CMailBoxLayer() : m_llSelectedMailId(0), m_pMailGrid(nullptr), m_tAttachmentViewSize() {}

CMailBoxLayer::~CMailBoxLayer() {}

CMailBoxLayer* CMailBoxLayer::create() {
    CMailBoxLayer* layer = new CMailBoxLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CMailBoxLayer::initAfterCreate() {
    using namespace mailboxlayer_detail;
    m_llSelectedMailId = 0;
    m_pMailGrid = CommonGrid::FindInScroll(
        dynamic_cast<CommonScrollLayer*>(NodeUtil::getDeepChildByTag(this, kMailScrollTag)), kMailGridTag);
    if (!m_pMailGrid) cocos2d::CCLog(kNoNodeLog, kMailGridTag);
    // Measured once here, because updateMailDescLayer later sets the content size of this same
    // scroll and still needs the original width to judge whether the cells fit.
    if (cocos2d::CCNode* attachments = NodeUtil::getDeepChildByTag(this, kAttachmentScrollTag))
        m_tAttachmentViewSize = attachments->getContentSize();
    // Without the list the screen simply shows nothing.
    return true;
}

void CMailBoxLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    // Forgetting the requests on every showing lets a mail whose text is still empty be asked for
    // once more, but just once until the box is shown again.
    m_contentAsked.clear();
    if (!m_pMailGrid) return;
    // Hidden until a mail is drawn, so the previous content does not stand there while a reply is
    // awaited. updateMailDescLayer shows it again.
    mailboxlayer_detail::ShowPart(this, kDescPaneTag, false);
    if (m_pMailGrid->getUnitCount() == 0) {
        // The reply fills the notice list and asks for updateLists.
        NetPacket_Int request(kPacketMailList);
        request.n1 = 1;
        if (AppDelegate* app = sharedAppDelegate()) app->netSend(request);
    } else {
        updateLists();
    }
}

cocos2d::SEL_MenuHandler CMailBoxLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so a name it knows cannot be taken over here.
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnAward") == 0) return menu_selector(CMailBoxLayer::tabAwardCallback);
    return nullptr;
}

void CMailBoxLayer::onMailListUnitClicked(cocos2d::CCNode* cell) {
    MailUnitCtl* mail = dynamic_cast<MailUnitCtl*>(cell);
    if (!mail) return;
    m_llSelectedMailId = mail->getMailId();
    updateMailDescLayer();
}

// Fills the rows from the front, reusing those that exist, and cuts off the surplus. With three
// rows and two mails, rows 0 and 1 are rewritten and row 2 is removed.
void CMailBoxLayer::updateLists() {
    using namespace mailboxlayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    CommonScrollLayer* scroll =
        dynamic_cast<CommonScrollLayer*>(NodeUtil::getDeepChildByTag(this, kMailScrollTag));
    if (!hero || !scroll || !m_pMailGrid) return;
    // The choice survives a rebuild as long as its notice is still there. Otherwise it becomes 0,
    // and the loop takes the first mail it lists.
    long long selected = Listed(*hero, m_llSelectedMailId) ? m_llSelectedMailId : 0;

    unsigned int count = 0;
    if (hero->notices) {
        // The notice list is ordered by id.
        for (const auto& item : hero->notices->entries) {
            const stl::shared_ptr<QMTipinfoEntry>& entry = item.second;
            // Skipping does not advance count, so the rows stay without gaps however many
            // reminders lie between the mails.
            if (!IsMail(entry)) continue;
            MailUnitCtl* cell = dynamic_cast<MailUnitCtl*>(m_pMailGrid->getUnit(count));
            if (!cell) {
                cell = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<MailUnitCtl>(kMailUnitTemplate,
                                                                                            nullptr);
                if (!cell) {
                    cocos2d::CCLog(kNoCellLog, kMailUnitTemplate);
                    // Ends the filling but not the method: the rows made so far are still laid out
                    // and a choice is still made.
                    break;
                }
                if (!m_pMailGrid->addUnit(cell, count, count, false)) break;
                // Set only on new rows, since a reused one already has its listener.
                cell->setListener(this, callfuncN_selector(CMailBoxLayer::onMailListUnitClicked));
            }
            cell->SetMail(entry);
            if (selected == 0) selected = entry->id;
            ++count;
        }
    }
    while (m_pMailGrid->getUnitCount() > count) m_pMailGrid->removeUnit(m_pMailGrid->getUnitCount() - 1);
    // Size, then positions, then the scroll's content: the last step reads the grid size that the
    // first two have settled.
    m_pMailGrid->Resize();
    m_pMailGrid->placeUnits(false);
    scroll->setContentSize(m_pMailGrid->getContentSize());

    // Still 0 when no mail was listed, which makes the next call hide the pane.
    m_llSelectedMailId = selected;
    updateMailDescLayer();
}

void CMailBoxLayer::updateMailDescLayer() {
    using namespace mailboxlayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    cocos2d::CCNode* pane = NodeUtil::getDeepChildByTag(this, kDescPaneTag);
    if (!hero || !pane) return;
    const stl::shared_ptr<QMTipinfoEntry> entry = m_llSelectedMailId != 0 && hero->notices
                                                      ? hero->notices->FindTipinfo(m_llSelectedMailId)
                                                      : stl::shared_ptr<QMTipinfoEntry>();
    // Covers both no choice and a chosen notice that has since been removed.
    if (!entry) {
        pane->setVisible(false);
        return;
    }
    pane->setVisible(true);

    // Every row is set, not just the new choice, so the former one loses its frame.
    if (m_pMailGrid) {
        for (cocos2d::CCNode* node : m_pMailGrid->getUnits())
            if (MailUnitCtl* cell = dynamic_cast<MailUnitCtl*>(node))
                cell->SetChoosed(cell->getMailId() == entry->id);
    }

    // The insert succeeds once per id, so the redraw caused by the reply sends no second request
    // even if the text is still empty. Drawing goes on below with what is known so far.
    if (entry->text.IsEmpty() && m_contentAsked.insert(entry->id).second) {
        // The full notice comes back and its change event redraws the pane.
        NetPacket_Int64 request(kPacketMailContent);
        request.n1 = entry->id;
        if (AppDelegate* app = sharedAppDelegate()) app->netSend(request);
    }

    SetLabel(this, kTitleTag, entry->title);
    SetLabel(this, kTextTag, entry->text);

    std::vector<std::pair<_GUID, int>> attachments;
    CommonScrollLayer* scroll =
        dynamic_cast<CommonScrollLayer*>(NodeUtil::getDeepChildByTag(this, kAttachmentScrollTag));
    if (!serializeTipParam(entry->param, attachments)) {
        ShowPart(this, kNoAttachmentsTag, true);
        ShowPart(this, kWithAttachmentsTag, false);
        if (scroll) scroll->setVisible(false);
        // The old cells stay in the hidden grid; they are cleared when a mail with attachments is
        // next drawn.
        return;
    }
    ShowPart(this, kWithAttachmentsTag, true);
    ShowPart(this, kNoAttachmentsTag, false);
    if (!scroll) return;
    scroll->setVisible(true);
    CommonGrid* grid = CommonGrid::FindInScroll(scroll, kAttachmentGridTag);
    if (!grid) return;
    grid->clear();
    unsigned int index = 0;
    for (const std::pair<_GUID, int>& attachment : attachments) {
        ShootSunSingleItemCtl* cell =
            UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<ShootSunSingleItemCtl>(
                kAttachmentTemplate, nullptr);
        if (!cell) {
            cocos2d::CCLog(kNoCellLog, kAttachmentTemplate);
            break;
        }
        if (!grid->addUnit(cell, index, index, false)) break;
        cell->SetUnit(attachment, this);
        ++index;
    }
    grid->Resize();
    grid->placeUnits(true);
    const cocos2d::CCSize& gridSize = grid->getContentSize();
    // The average width of a cell. With a view 400 wide, five cells in a grid of 600 are 120 each;
    // 5 is more than 3.33, so the content takes the grid's size and scrolls. Three cells in 360
    // fit, and the content keeps the view's width of 400.
    const float cellWidth = index > 0 ? gridSize.width / static_cast<float>(index) : 0.0f;
    // A grid without width fits; more cells than the view holds scroll.
    const bool overflows =
        cellWidth > 0.0f && static_cast<float>(index) > m_tAttachmentViewSize.width / cellWidth;
    scroll->setContentSize(overflows ? gridSize
                                     : cocos2d::CCSize(m_tAttachmentViewSize.width, gridSize.height));
}

// Reads key and value pairs from the first "=" on. For "Gift i=GUID*3&g=500" the fields are i,
// GUID*3, g, 500, which give three of that item and 500 of the gold item. A pair that cannot be
// used is skipped and the next one still read.
bool CMailBoxLayer::serializeTipParam(const kdx_singlebyte::XString& text,
                                      std::vector<std::pair<_GUID, int>>& out) {
    using namespace mailboxlayer_detail;
    const long equals = text.Find('=');
    // Either there is no "=" at all or no character stands before it to serve as a key. The result
    // then depends on what the caller already had in out.
    if (equals <= 0) return !out.empty();
    // The key is the one character before the first "="; what precedes it
    // is the mail's own wording.
    const std::vector<XString> fields = SplitFields(text.Mid(equals - 1));
    // A last key without a value is left out, since i + 1 must exist. The limit counts entries
    // that were in out before the call as well.
    for (size_t i = 0; i + 1 < fields.size() && out.size() < kMaxAttachments; i += 2) {
        XString key = fields[i];
        key.MakeLower();
        const XString& value = fields[i + 1];
        if (key == "i") {
            // "GUID" or "GUID*count"; a "*" in front leaves the whole value
            // as the GUID text, which then does not parse.
            const long star = value.Find('*');
            const XString guidText = star > 0 ? value.Left(star) : value;
            _GUID guid;
            if (!ParseGuid(guidText, guid)) continue;
            // "GUID*12" gives 12, while "GUID*0", "GUID*x" and a bare "GUID" give 1.
            int count = 1;
            // A count that is no number, or not positive, gives one item.
            if (star > 0 && (!ParseDecimal(value.Mid(star + 1).c_str(), count) || count <= 0)) count = 1;
            out.emplace_back(guid, count);
            continue;
        }
        ValueIconShow show;
        if (key == "c") {
            show = ValueIconShow_Copper;
        } else if (key == "g") {
            show = ValueIconShow_Gold;
        } else if (key == "d") {
            show = ValueIconShow_TrainPill;
        } else {
            continue;
        }
        // An amount that is no number, or not positive, gives nothing.
        int amount = 0;
        if (!ParseDecimal(value.c_str(), amount) || amount <= 0) continue;
        // Currencies are turned into item ids here, so one kind of cell can draw both them and
        // real items.
        out.emplace_back(ItemIconCtl::getValueItemGuid(show), amount);
    }
    return !out.empty();
}

// Sends off the claim for the chosen id and touches neither the rows nor the pane itself.
void CMailBoxLayer::tabAwardCallback(cocos2d::CCObject* sender) {
    (void)sender;
    // The server answers by removing the notice, which rebuilds the list.
    if (const stl::shared_ptr<QMHeroUnit> hero = mailboxlayer_detail::LeadHero())
        hero->ExecuteTipinfo(m_llSelectedMailId);
}

}  // namespace Tessarine
