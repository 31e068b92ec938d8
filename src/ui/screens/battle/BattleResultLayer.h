#pragma once
// The dialogs shown when a battle ends: the stage result with its stars,
// battle time and highest combo, and the arena result (win or loss). Each
// plays its entry animation when shown and, at its end, fades away and hands
// over to the battle HUD's chest dialog.

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class CBattleMainLayer;
class CommonSprite;
class NetPacket_BattleCompleteResult;
class NetPacket_JJCBattleCompleteResult;

class CBattleResultLayer : public CommonLayer {
public:
    static constexpr int kStarCount = 5;
    static constexpr int kFirstStarTag = 20001;
    static constexpr int kFirstStarEffectTag = 20011;
    static constexpr int kPanelTag = 99;
    static constexpr int kDropPartTag = 106;
    static constexpr int kDropPartTag2 = 107;
    static constexpr int kFadePartTag = 108;
    static constexpr int kFadePartTag2 = 109;
    static constexpr int kPortraitTag = 10004;
    static constexpr int kTimeTag = 11004;
    static constexpr int kComboTag = 11005;
    static constexpr int kSweepTag = 11006;
    static constexpr int kSweepTag2 = 11007;
    static constexpr int kClosingPartTag = 30000;
    // The animation ends this long after the stars begin.
    static constexpr float kAnimeSeconds = 2.2f;

    CBattleResultLayer();
    ~CBattleResultLayer() override;
    static CBattleResultLayer* create();

    bool initAfterCreate() override;
    void initResult(const NetPacket_BattleCompleteResult& packet, unsigned int highestCombo);

    void setVisible(bool visible) override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    virtual void showStartAnimation();
    virtual void callbackMoveEnd();
    void callbackStarAction();
    virtual void callbackAnimeEnd();

    unsigned int getStarCount() const { return m_nStarCount; }
    unsigned int getFirstClear() const { return m_nFirstClear; }
    cocos2d::CCNode* getStar(int index) const;
    CommonSprite* getStarEffect(int index) const;

protected:
    cocos2d::CCNode* part(int tag) const;
    // Sets "%.2d : %.2d : %.2d" of the seconds and "%d" of the combo.
    void setTimeAndCombo(unsigned int seconds, unsigned int highestCombo);
    // Every part back where the layout put it, hidden, before an entry.
    void resetParts();
    // The two light sweeps, from the start of the star step.
    void runSweeps();
    // Ends the animation: fades away and, unless told otherwise, leads to
    // the chests.
    void fadeAway(bool chestsFollow);
    CBattleMainLayer* hud() const;

    cocos2d::CCNode* m_pStars[kStarCount];
    CommonSprite* m_pStarEffects[kStarCount];
    unsigned int m_nStarCount;
    unsigned int m_nFirstClear;

private:
    // Places given by the layout, which the animation moves from and back to.
    struct Home {
        int tag;
        cocos2d::CCPoint at;
        float rotation;
        bool known;
    };
    static constexpr int kMovingParts = 6;
    Home m_Homes[kMovingParts];
    // The layer's own shade, which the fade at the end takes away.
    unsigned char m_cShade;
};

class CJJCResultLayer : public CBattleResultLayer {
public:
    static constexpr int kNameTag = 10005;
    static constexpr int kWinMarkTag = 303;
    static constexpr int kLossMarkTag = 304;
    static constexpr int kPulsePartTag = 10006;
    static constexpr int kSwingPartTag = 10010;

    static CJJCResultLayer* create();

    void initResult(const NetPacket_JJCBattleCompleteResult& packet, unsigned int highestCombo);

    void showStartAnimation() override;
    void callbackMoveEnd() override;
    void callbackResultEffect();
    void callbackAnimeEnd() override;

    bool isWin() const { return m_bWin; }

protected:
    bool m_bWin = false;
};

}  // namespace Tessarine
