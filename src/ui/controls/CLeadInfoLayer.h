#pragma once
// The newbie guide overlay: an animated pointer with a short text aimed at
// one control, a blinking highlight over it, optional shades around it that
// swallow every touch elsewhere, and a sliding talk panel. Steps are the rows
// of db/csv/leadinfo.csv; finished steps are remembered in the player
// profile per role name ("CLeadInfoLayer/<role>/<step>" = "1").
//
// One overlay (layout tag 199) lives under the running scene or a caller's
// node; feature screens reach it through the static operations.

#include "cocos2d/CCGeometry.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

class CommonNode;
class CommonSprite9;
struct LeadInfoAttribute;

class CLeadInfoLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kOverlayTag = 199;
    static constexpr int kTalkPanelTag = 199;
    static constexpr int kTalkLabelTag = 200;
    static constexpr int kUpperTalkMarkTag = 198;
    static constexpr int kHighlightTag = 201;
    static constexpr int kLeftShadeTag = 202;
    static constexpr int kRightShadeTag = 203;
    static constexpr int kTopShadeTag = 204;
    static constexpr int kBottomShadeTag = 205;
    static constexpr int kPointerTagBase = 100;  // + direction 2, 4, 5, 6 or 8
    static constexpr int kPointerLabelTag = 1;
    static constexpr int kNewFuncPanelTag = 210;
    static constexpr int kNewFuncImageTag = 211;
    static constexpr int kNewFuncLabelTag = 212;
    static const char* const kLayoutPath;  // "ui/config/ui_config_leadinfo.xml"

    CLeadInfoLayer();
    ~CLeadInfoLayer() override;

    // ---- feature code's entry points ----
    static CLeadInfoLayer* Ref(cocos2d::CCNode* parent, bool create);
    static bool ShowLead(unsigned int stepId, cocos2d::CCNode* host, cocos2d::CCNode* parent);
    static bool ShowLead(unsigned int stepId, unsigned int targetTag, unsigned int containerKind,
                         unsigned int unitIndex, cocos2d::CCNode* host, cocos2d::CCNode* parent);
    // Row index of the step when it may show on host now, else -1.
    static int CheckShow(unsigned int stepId, cocos2d::CCNode* host);
    static bool ShowNewFuncLead(OpenMainBtnClassify kind, unsigned int stepId, cocos2d::CCNode* host,
                                cocos2d::CCNode* parent);
    static bool IsShowLeadInfo(const unsigned int& missionId, const unsigned int& missionState);
    static bool CheckMissionState(unsigned int missionId, const unsigned int& missionState);
    static void SaveLeadInfo(unsigned int stepId);
    static bool HasSaveLead(unsigned int stepId);
    static void Close(cocos2d::CCNode* parent);
    static bool Hide(cocos2d::CCNode* parent);
    static bool Show(cocos2d::CCNode* parent);
    static const LeadInfoAttribute* GetLeadInfoAtt(unsigned int stepId);
    static void GetPositionForDirect(cocos2d::CCPoint& point, const unsigned int& direction,
                                     const cocos2d::CCSize& targetSize, const cocos2d::CCSize& pointerSize,
                                     cocos2d::CCPoint& bob);

    // ---- the overlay ----
    bool OpenDialog(int rowIndex, cocos2d::CCNode* host, bool save);
    bool OpenDialog(int rowIndex, unsigned int targetTag, unsigned int containerKind, unsigned int unitIndex,
                    cocos2d::CCNode* host, bool save);
    void CloseDialog(bool save);
    void VisibleAll();
    void SetShadeNode(const cocos2d::CCPoint& worldOrigin, const cocos2d::CCSize& size);

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    unsigned int getShownStep() const { return shownStep; }
    // Forgets the steps kept for this run only (role names that cannot be
    // stored in the profile).
    static void ForgetSessionSteps();

    CommonNode* highlight;
    unsigned int shownStep;
    int targetTag;
    int shadeMode;
    int missionId;
    int missionState;
    bool hidden;
    CommonSprite9* leftShade;
    CommonSprite9* rightShade;
    CommonSprite9* topShade;
    CommonSprite9* bottomShade;
    cocos2d::CCPoint lowerTalkPos;
    cocos2d::CCPoint upperTalkPos;
    bool shadeSuppressed;

    // The overlay last found or created (not retained).
    static CLeadInfoLayer* m_pLeadInfo;
};

}  // namespace Tessarine
