#pragma once
// The dialog shown while an on-demand resource pack downloads and installs:
// a progress bar with a marker, the progress text, a tip that changes every
// 5 s, and a button that cancels the download after a confirmation. It
// removes itself when the pack is installed, or when the player has
// acknowledged a failure, and then calls its completion once.

#include <memory>

#include "base/Delegate.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class CTTFLabel;
class CProgressTimer;
class CommonSprite;

class DownloadAssembleLayer : public CommonLayer {
public:
    typedef KDX::Delegate<void(const kdx_singlebyte::XString&, bool)> CompletionDelegate;
    typedef KDX::Delegate<void(int, int, const kdx_singlebyte::XString&)> ProgressDelegate;

    enum {
        kTagBar = 101,
        kTagMarker = 102,
        kTagLabel = 103,
        kTagTip = 105,
    };
    static const char* const kLayoutPath;  // "ui/config/ui_config_download_assemble.xml"
    static const char* const kTipsPath;    // "db/tips.xml"
    static constexpr float kTipSeconds = 5.0f;

    DownloadAssembleLayer();
    ~DownloadAssembleLayer() override;

    // Finds the parts (remembering the marker's x), loads the tips (false
    // when they do not load), shows a tip now and every 5 s.
    bool initAfterCreate() override;
    // "DownloadLayerClose" -> DownloadLayerClose; nothing for other names.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // Asks "您现在就要取消下载更新包吗？..." ("确定" cancels the pack download).
    void DownloadLayerClose(cocos2d::CCObject* sender);
    // The confirmation's answer: 1 cancels (CancelDownloadAssemble(false)).
    void onCloseConfirm(unsigned int button);
    // A random tip's converted "txt"; nothing without tips.
    void showTips(float dt = 0.0f);
    // The pack manager's reports (main thread).
    void onDownloadAssembleProgress(int done, int total, const kdx_singlebyte::XString& text);
    // The failure box's answer: removes the dialog, then completion(text, false).
    void onFailureAcknowledged(unsigned int button);
    // onDownloadAssembleProgress for the pack manager, which may still hold
    // it after the dialog is gone: it then does nothing.
    ProgressDelegate getProgressDelegate();

    void setCompletion(const CompletionDelegate& completion) { m_Completion = completion; }
    const CompletionDelegate& getCompletion() const { return m_Completion; }
    CProgressTimer* getProgressBar() const { return m_pProgressBar; }
    CTTFLabel* getProgressLabel() const { return m_pProgressLabel; }
    CTTFLabel* getTipLabel() const { return m_pTipLabel; }
    CommonSprite* getMarker() const { return m_pMarker; }
    float getMarkerStartX() const { return m_fMarkerX; }

protected:
    friend class CXmlLoader;

    // Removes the dialog, then calls a copy of the completion (once).
    void finish(const kdx_singlebyte::XString& text, bool ok);

    // What the progress delegates reach: this dialog until it is destroyed.
    std::shared_ptr<DownloadAssembleLayer*> m_pProgressTarget;

    CompletionDelegate m_Completion;
    kdx_singlebyte::XmlParse m_xmlTips;
    CProgressTimer* m_pProgressBar;
    CTTFLabel* m_pProgressLabel;
    CTTFLabel* m_pTipLabel;
    CommonSprite* m_pMarker;
    float m_fMarkerX;
    // The text of the failure box, for its answer.
    kdx_singlebyte::XString m_strFailureText;
    // The failure box is up: later reports change nothing.
    bool m_bFailureShown;
    bool m_bFinished;
};

}  // namespace Tessarine
