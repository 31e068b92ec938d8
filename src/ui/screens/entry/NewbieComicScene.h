#pragma once
// The intro comic of a new account: pages shown one at a time, each a layout
// whose panels appear step by step with an animation and a sound, while a
// talk label types out the page's text. Taps go on; after the last page the
// role creation opens. What the comic shows is configuration: the pages and
// their steps under "NewbieCommic" and "NewbieCommicLayer<page>", the texts
// in the comic description list, the pictures in the page layouts.

#include <vector>

#include "base/XString.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonScene.h"

namespace cocos2d {
class CCTouch;
}

namespace Tessarine {

class CTalkLabel;
class NewbieComicScene;

class NewbieComicLayer : public CommonLayer {
public:
    // Layout tags: step s is the node 1000 + s; the talk label is 2000.
    static constexpr int kTagStepBase = 1000;
    static constexpr int kTagTalkLabel = 2000;
    // A finished text moves on by itself after this long.
    static constexpr float kAdvanceSeconds = 3.0f;
    // Taps, the back key and the children's touches.
    static constexpr unsigned int kTouchFlags = 0x60000E01u | 0x100000u;

    NewbieComicLayer();
    ~NewbieComicLayer() override;

    // Reads the page's steps and starts step 0; false without the page's
    // configuration node.
    bool initialize(int page);

    // Starts a step; past the last one, the next page.
    void PlayStep(int step);
    // Takes the comic scene's current page away and shows the page, or after
    // the last one opens role creation with the login music.
    static void ShowLayer(int page);
    // The same on the given comic scene (may be null).
    static void ShowLayerOn(NewbieComicScene* scene, int page);
    // A step's animation ended: taps count from now; the text is typed.
    void callbackAnimationEnd();
    // The talk label is done typing: the next step follows in 3 s.
    void stopTalkcallback(cocos2d::CCObject* sender);
    void updateLabel(float dt);

    // Only taps, and only once the first animation ended.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int type,
                                      cocos2d::CCTouch* touch) override;
    void keyBackClicked() override;
    // The comic has no buttons.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // The page's text: row page + 1 of the comic description list (its last
    // row when the list is shorter); empty without a list.
    static kdx_singlebyte::XString PageText(int page);

    int getPage() const { return m_nPage; }
    int getStep() const { return m_nStep; }
    int getStepCount() const { return static_cast<int>(m_vActions.size()); }
    bool isWaiting() const { return m_bWait; }
    CTalkLabel* getTalkLabel() const { return m_pTalkLabel; }
    // The node of a step, or null.
    cocos2d::CCNode* getStepNode(int step) const;

protected:
    int m_nPage;
    std::vector<cocos2d::CCNode*> m_vStepNodes;  // children; no references of their own
    std::vector<kdx_singlebyte::XString> m_vActions;
    std::vector<kdx_singlebyte::XString> m_vSounds;
    int m_nStep;
    CTalkLabel* m_pTalkLabel;
    bool m_bWait;
};

class NewbieComicScene : public CommonScene {
public:
    // Without a page the scene itself takes the back key.
    static constexpr unsigned int kTouchFlags = 0x40000000u | 0x100000u;

    NewbieComicScene();
    ~NewbieComicScene() override;

    // Autoreleased and started, or null.
    static NewbieComicScene* create();
    // Stops the music and shows page 0.
    bool init() override;

    // Builds and shows the page when it is one of the configured pages;
    // false (logged) when it is not, or it cannot be built.
    bool switch_NewbieComicLayer(int page);
    // Takes the current page away (with cleanup).
    void removeComicLayer();
    NewbieComicLayer* getComicLayer() const { return m_pComicLayer; }

    // The configured number of pages.
    static int PageCount();
    // The layout file of a page, empty when not configured.
    static kdx_singlebyte::XString PageLayout(int page);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int type,
                                      cocos2d::CCTouch* touch) override;

protected:
    NewbieComicLayer* m_pComicLayer;  // a child
};

}  // namespace Tessarine
