#pragma once
// The short scene of a meeting visit: one of three places and three lines of
// text. Hiding it, by the player or by the visit page's timer, starts the
// visit's result animation.

#include "base/XString.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CFamousVisitLayer;

class CVistSceneLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr unsigned int kPlaceCount = 3;
    // Place pictures 1003 + index, decorations 1006 + index.
    static constexpr int kFirstPlaceTag = 1003;
    static constexpr int kFirstDecorationTag = 1006;
    static constexpr int kTextTag = 1009;

    CVistSceneLayer();
    ~CVistSceneLayer() override;
    static CVistSceneLayer* create();

    // Always succeeds.
    bool initAfterCreate() override;
    // Showing draws a place and fills the scene; hiding hands over to the
    // owner's result animation.
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void SetParent(CFamousVisitLayer* owner) { m_pOwner = owner; }
    // Draws the place index from the game's random source.
    void GetSceneManifestation();
    void UpdateUI();
    // The translated place name; empty outside 0..2.
    static kdx_singlebyte::XString GetVisitScene(unsigned int index);

    // Written by the visit page before it shows the scene.
    unsigned int m_nKind;
    unsigned int m_nId;

    CFamousVisitLayer* getOwner() const { return m_pOwner; }
    unsigned int getPlace() const { return m_nPlace; }

protected:
    CFamousVisitLayer* m_pOwner;
    unsigned int m_nPlace;
    // Shown and not yet handed over to the owner.
    bool m_bShown;
};

}  // namespace Tessarine
