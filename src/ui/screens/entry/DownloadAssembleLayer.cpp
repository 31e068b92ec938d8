/*
 * Turns the pack manager's reports into a bar, a marker and a line of text, and ends in one
 * completion call. Reports come through a forwarder that shares a pointer cell with the dialog, so
 * they stop reaching it once the destructor clears the cell. A failure first freezes the display
 * behind a message box, whose answer leads to finish; a full count goes there directly. Two flags
 * keep this order: m_bFailureShown blocks further reports, m_bFinished blocks a second ending.
 */
#include "ui/screens/entry/DownloadAssembleLayer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/AssembleManager.h"
#include "app/Language.h"
#include "base/RandomSource.h"
#include "cocos2d/CCCommon.h"
#include "tables/AttributeContent.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"

namespace downloadassemblelayer_detail {

const char* const kCancelPrompt = "您现在就要取消下载更新包吗？\n取消下载后游戏将不能继续进行！";
const char* const kOk = "确定";
const char* const kCancel = "取消";
// Arrives in the total argument as a marker, not a size. It is negative too, so it must be tested
// before the general total < 0 branch, which would show it as plain text.
const int kFinalFailure = -1001;

// Elements only: comments and other markup among the root's children are no tips.
bool IsTipElement(const kdx_singlebyte::XmlNode* node) {
    if (!node) return false;
    const char* name = node->m_NameText.name.c_str();
    return name && name[0] && name[0] != '!' && name[0] != '?';
}

// The pack manager keeps copies of its callback in its queue and report list
// (and destroys them on its worker); a plain member delegate would outlive a
// dialog that a scene switch took away.
struct ProgressForwarder {
    // Copies of the forwarder share this one cell, so a single null written into it disconnects
    // them all, however many are still queued.
    std::shared_ptr<Tessarine::DownloadAssembleLayer*> target;

    void operator()(int done, int total, const kdx_singlebyte::XString& text) const {
        // There is no lock between the test and the call, so reports must run on the thread that
        // destroys the dialog.
        if (target && *target) (*target)->onDownloadAssembleProgress(done, total, text);
    }
    // Compares the cells, not the dialogs: delegates taken from the same dialog are equal, those
    // of two dialogs differ.
    bool operator==(const ProgressForwarder& other) const { return target == other.target; }
};

}  // namespace downloadassemblelayer_detail

namespace Tessarine {

const char* const DownloadAssembleLayer::kLayoutPath = "ui/config/ui_config_download_assemble.xml";
const char* const DownloadAssembleLayer::kTipsPath = "db/tips.xml";

DownloadAssembleLayer::DownloadAssembleLayer()
    : m_pProgressTarget(std::make_shared<DownloadAssembleLayer*>(this)),
      m_pProgressBar(nullptr),
      m_pProgressLabel(nullptr),
      m_pTipLabel(nullptr),
      m_pMarker(nullptr),
      m_fMarkerX(0.0f),
      m_bFailureShown(false),
      m_bFinished(false) {}

DownloadAssembleLayer::~DownloadAssembleLayer() {
    if (m_pProgressTarget) *m_pProgressTarget = nullptr;
}

bool DownloadAssembleLayer::initAfterCreate() {
    if (!CommonLayer::initAfterCreate()) return false;

    m_pProgressBar = dynamic_cast<CProgressTimer*>(NodeUtil::getDeepChildByTag(this, kTagBar));
    m_pProgressLabel = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTagLabel));
    m_pTipLabel = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTagTip));
    m_pMarker = dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kTagMarker));
    // The layout's x is the marker's place at 0 percent. Later positions are computed from it and
    // not from the current x, so repeated reports do not add up.
    if (m_pMarker) m_fMarkerX = m_pMarker->getPosition().x;

    if (!LoadXmlFromFile(m_xmlTips, kTipsPath, true, false)) {
        cocos2d::CCLog("DownloadAssembleLayer::initAfterCreate faild: cannot load [%s]", kTipsPath);
        return false;
    }
    // The timer first fires after a full interval, so this direct call fills the label at once.
    showTips(0.0f);
    schedule(schedule_selector(DownloadAssembleLayer::showTips), kTipSeconds);
    return true;
}

cocos2d::SEL_MenuHandler DownloadAssembleLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::string(name) == "DownloadLayerClose")
        return menu_selector(DownloadAssembleLayer::DownloadLayerClose);
    return nullptr;
}

void DownloadAssembleLayer::DownloadLayerClose(cocos2d::CCObject*) {
    using namespace downloadassemblelayer_detail;
    MessageLayer* box =
        MessageLayer::create(__language_translate_utf8(kCancelPrompt),
                             MessageLayer::kResultFirst | MessageLayer::kResultSecond, nullptr);
    if (!box) return;
    box->setBtnText(1, __language_translate_utf8(kOk));
    box->setBtnText(2, __language_translate_utf8(kCancel));
    box->setMessageCallback(
        this, static_cast<MessageLayer::SEL_MessageCallback>(&DownloadAssembleLayer::onCloseConfirm));
}

void DownloadAssembleLayer::onCloseConfirm(unsigned int button) {
    // The answer is a bit mask; without the first button's bit the download goes on.
    if (!(button & MessageLayer::kResultFirst)) return;
    AppDelegate* app = sharedAppDelegate();
    AssembleManager* manager = app ? app->getAssembleManager() : nullptr;
    // The dialog stays: the stopped transfer ends in a failure report, whose
    // box closes it.
    if (manager) manager->CancelDownloadAssemble(false);
}

void DownloadAssembleLayer::showTips(float) {
    using namespace downloadassemblelayer_detail;
    if (!m_pTipLabel) return;
    std::vector<kdx_singlebyte::XmlNode*> tips;
    for (const REF<kdx_singlebyte::XmlNode>& node : m_xmlTips.m_Nodes)
        if (IsTipElement(node.get())) tips.push_back(node.get());
    // Also keeps the modulo below from dividing by zero.
    if (tips.empty()) return;
    // The unsigned cast keeps the index in range: with 7 tips a draw of 23 gives 23 % 7 = 2, the
    // third tip. The same tip may come twice in a row.
    const size_t index = static_cast<size_t>(KDX::RandomSource::Next()) % tips.size();
    const kdx_singlebyte::XString text = ConvertLanguageString(tips[index]->FindAttribValue("txt"));
    m_pTipLabel->setString(text.c_str());
}

DownloadAssembleLayer::ProgressDelegate DownloadAssembleLayer::getProgressDelegate() {
    return ProgressDelegate(downloadassemblelayer_detail::ProgressForwarder{m_pProgressTarget});
}

void DownloadAssembleLayer::onDownloadAssembleProgress(int done, int total,
                                                       const kdx_singlebyte::XString& text) {
    using namespace downloadassemblelayer_detail;
    // A report after the end (or while the failure waits for its answer)
    // has nothing left to show.
    if (m_bFinished || m_bFailureShown) return;

    if (total == kFinalFailure) {
        m_bFailureShown = true;
        // The box's answer brings only a button value, so the text is kept for the completion.
        m_strFailureText = text;
        MessageLayer* box = MessageLayer::create(text.c_str(), MessageLayer::kResultFirst, nullptr);
        if (!box) {
            // No box to answer: the caller must still hear of the failure.
            finish(m_strFailureText, false);
            return;
        }
        box->setBtnText(1, __language_translate_utf8(kOk));
        box->setMessageCallback(this, static_cast<MessageLayer::SEL_MessageCallback>(
                                          &DownloadAssembleLayer::onFailureAcknowledged));
        return;
    }

    // Any other negative total is a message only: the bar stays where it is and the dialog stays
    // open.
    if (total < 0) {
        if (m_pProgressLabel) m_pProgressLabel->setString(text.c_str());
        return;
    }

    if (!text.IsEmpty() && m_pProgressLabel) m_pProgressLabel->setString(text.c_str());
    // Returns before the division and before the done == total test, so a report of 0 of 0 does
    // not count as finished.
    if (total == 0) return;
    if (m_pProgressBar && done > 0) {
        // For 30 of 120 this is 25; with a bar 400 wide and a marker starting at 50, the marker
        // moves to 50 + 25 * 400 / 100 = 150.
        float percentage = static_cast<float>(done) / static_cast<float>(total) * 100.0f;
        // The bar stops at its ends; so does the marker that rides on it.
        percentage = std::max(0.0f, std::min(percentage, 100.0f));
        m_pProgressBar->setPercentage(percentage);
        if (m_pMarker) {
            const float width = m_pProgressBar->getContentSize().width;
            m_pMarker->setPosition(
                cocos2d::CCPoint(m_fMarkerX + percentage * width / 100.0f, m_pMarker->getPosition().y));
        }
    }
    // Stands outside the bar's block, so a layout without a bar still finishes.
    if (done == total) finish(text, true);
}

void DownloadAssembleLayer::onFailureAcknowledged(unsigned int) {
    if (m_bFinished) return;
    const kdx_singlebyte::XString text = m_strFailureText;
    finish(text, false);
}

void DownloadAssembleLayer::finish(const kdx_singlebyte::XString& text, bool ok) {
    if (m_bFinished) return;
    // Set before the removal and the completion, so a report or answer that arrives during either
    // returns early.
    m_bFinished = true;
    // Copies first: removing the dialog may destroy it, and the report's
    // text may belong to it.
    const CompletionDelegate completion = m_Completion;
    const kdx_singlebyte::XString shown = text;
    // The parent may hold the last reference; this one keeps the object alive until the completion
    // has returned.
    retain();
    unscheduleAllSelectors();
    removeFromParentAndCleanup(true);
    if (!completion.IsEmpty()) completion(shown, ok);
    release();
}

}  // namespace Tessarine
