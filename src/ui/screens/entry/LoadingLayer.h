#pragma once
// The loading screen: a full-screen layer with a background picture, a
// rotating spinner, a tip and a progress bar with a pointer. It polls its
// progress function every frame; once that reports the work done it leaves
// the scene and fires its completion event exactly once. The caller that
// creates it subscribes to that event to make the real switch:
//
//   if (LoadingLayer* loading = LoadingLayer::create(nullptr, 0, nullptr))
//       loading->m_LoadedEvent += onLoaded;
//
// At most one loading screen is remembered; a new one removes the old one,
// whose handlers then never fire.

#include "app/SceneCreators.h"
#include "base/Delegate.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "ui/controls/CommonLayer.h"

namespace cocos2d {
class CCScene;
}

namespace Tessarine {

class CTTFLabel;
class CProgressTimer;
class CommonSprite;

class LoadingLayer : public CommonLayer {
public:
    typedef KDX::Delegate<bool(int& done, int& total)> ProgressDelegate;
    typedef KDX::MultDelegate<bool(int& done, int& total)> LoadedEvent;

    // Parts of the layout, by tag.
    enum {
        kTagTip = 100,
        kTagBar = 199,
        kTagPointer = 201,
        kTagBackground = 202,
        kTagBackgroundAlt = 203,
        kTagSpinner = 90010,
    };
    static const char* const kLayoutPath;  // "ui/config/ui_config_loading.xml"
    static const char* const kTipsPath;    // "db/tips.xml"
    // Frame interval while loading, to leave time to the loaders.
    static constexpr double kLoadingFrameInterval = 0.1;
    static constexpr float kSpinnerSeconds = 3.0f;

    // Builds the layer as a child of parent (the running scene when null),
    // shows it and makes it the remembered one. text is kept, not shown; the
    // float has no effect. Null when the layout cannot be built.
    static LoadingLayer* create(const char* text, float unused, cocos2d::CCScene* parent);
    // Forgets the remembered layer (removing it unless its completion has
    // yet to run: that one finishes on its scene), then remembers and
    // retains layer.
    static void s_SetLoading(LoadingLayer* layer);
    // Removes the remembered layer from its parent, releases and forgets it.
    static void Clean_s_LoadingLayer();

    // The remembered layer, retained; null when none.
    static LoadingLayer* s_pLoading;
    // This loading picks a new background and tip and shows real progress.
    static bool m_bRand;
    // A tip has been shown before in this run.
    static bool m_bFirst;
    // Index of the last random tip.
    static int m_nRand;
    // Which background was picked (0 or 1).
    static int m_nbgRand;

    bool initAfterCreate() override;
    void update(float dt) override;
    void onExit() override;

    // Asked every frame with (0, 100); true means done. CachedFileProgress
    // unless the caller replaces it right after create.
    ProgressDelegate m_ProgressDelegate;
    // Fired once with the final (done, total); add handlers right after create.
    LoadedEvent m_LoadedEvent;

    const kdx_singlebyte::XString& getText() const { return m_strText; }
    CTTFLabel* getTipLabel() const { return m_pTipLabel; }
    CProgressTimer* getProgressBar() const { return m_pProgressBar; }
    CommonSprite* getPointer() const { return m_pPointer; }

protected:
    LoadingLayer();
    ~LoadingLayer() override;

    // The layout factory constructs the layer.
    friend class CXmlLoader;

    // The background and tip steps of the build.
    void pickBackground();
    void pickTip();
    // The pointer at fraction of the bar's width, the bar at fraction x 100 %.
    void showProgress(float fraction);
    // Takes this layer's part in the application's loading state.
    void enterLoadingState();
    void leaveLoadingState();

    kdx_singlebyte::XString m_strText;
    kdx_singlebyte::XmlParse m_xmlTips;
    CTTFLabel* m_pTipLabel;
    CProgressTimer* m_pProgressBar;
    CommonSprite* m_pPointer;
    // m_bRand as this layer was built with it; another loading screen leaving
    // meanwhile resets the static.
    bool m_bShowProgress;
    bool m_bInLoadingState;
};

}  // namespace Tessarine
