#pragma once
// The mailbox: the hero's notices that are mails (kind not starting with
// "_"), listed on the left; the chosen one's title, text and attachments on
// the right, with the button that claims it. The server sends ids, kinds
// and titles first; a mail's text and attachment text are asked for when it
// is first shown.

#include <cstddef>
#include <set>
#include <utility>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonNode.h"

namespace Tessarine {

class CommonGrid;
class QMTipinfoEntry;

// One row of the mail list: 32050 the title, 32051 the attachment mark, and
// once chosen the highlight (tag 5) from the "choose_frame" template.
class MailUnitCtl : public CommonClickedNode {
public:
    static const char* const kChooseFrameTemplate;  // "choose_frame"
    static constexpr int kTitleTag = 32050;
    static constexpr int kAttachmentMarkTag = 32051;
    static constexpr int kChooseFrameTag = 5;
    static constexpr int kChooseFrameZOrder = 100;

    MailUnitCtl();
    static MailUnitCtl* create();

    // Title, attachment mark and id of the notice; a null entry changes nothing.
    void SetMail(const stl::shared_ptr<QMTipinfoEntry>& entry);
    // Shows the highlight (made on first use) or hides it.
    void SetChoosed(bool choosed);

    long long getMailId() const { return m_llMailId; }

protected:
    long long m_llMailId;
};

class CMailBoxLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;          // "ui/config/society/ui_config_mailbox.xml"
    static const char* const kMailUnitTemplate;    // "mail_unit"
    static const char* const kAttachmentTemplate;  // "common_shootday_single_item_unit"
    static constexpr int kMailScrollTag = 32001;
    static constexpr int kMailGridTag = 32003;
    static constexpr int kDescPaneTag = 32010;
    static constexpr int kTitleTag = 32012;
    static constexpr int kTextTag = 32013;
    static constexpr int kAttachmentScrollTag = 32014;
    static constexpr int kAttachmentGridTag = 32016;
    static constexpr int kWithAttachmentsTag = 32017;
    static constexpr int kNoAttachmentsTag = 32018;
    static constexpr unsigned short kPacketMailList = 137;
    static constexpr unsigned short kPacketMailContent = 138;
    // The attachment text comes from the server: a mail never shows more
    // than this many attachments, however long the text.
    static constexpr size_t kMaxAttachments = 50;

    CMailBoxLayer();
    ~CMailBoxLayer() override;
    static CMailBoxLayer* create();

    // Finds the mail grid and remembers the attachment view's size; a
    // missing grid is logged, the screen is still made.
    bool initAfterCreate() override;
    // Showing asks for the list while the grid is empty, else rebuilds it.
    void setVisible(bool visible) override;
    // "btnAward" after the base's buttons.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    virtual void onMailListUnitClicked(cocos2d::CCNode* cell);

    // Rebuilds the list from the hero's notices and redraws the chosen mail.
    void updateLists();
    // Draws the chosen mail, or hides the pane when there is none.
    void updateMailDescLayer();
    // The attachments of an attachment text, in order, appended to out
    // (bounded by kMaxAttachments); whether out is not empty.
    static bool serializeTipParam(const kdx_singlebyte::XString& text,
                                  std::vector<std::pair<_GUID, int>>& out);

    void tabAwardCallback(cocos2d::CCObject* sender);

    long long getSelectedMailId() const { return m_llSelectedMailId; }
    CommonGrid* getMailGrid() const { return m_pMailGrid; }
    const cocos2d::CCSize& getAttachmentViewSize() const { return m_tAttachmentViewSize; }

protected:
    long long m_llSelectedMailId;
    CommonGrid* m_pMailGrid;
    cocos2d::CCSize m_tAttachmentViewSize;
    // Mails whose content was asked for since the box was last shown: a
    // server that answers with an empty text must not be asked again and
    // again by the redraw its answer causes.
    std::set<long long> m_contentAsked;
};

}  // namespace Tessarine
