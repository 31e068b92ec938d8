#pragma once
// The stage wheel: the battle stages of the current town on eight curved
// layers that turn about a point far below the screen, with the player's
// figure standing on the wheel. Tapping a stage opens its treasure box or the
// difficulty dialog; dragging turns the wheel. The main game layer keeps one
// instance; each open refills the stage cells.
//
// Parts by layout tag: 10001-10008 wheel layers (any may be absent),
// 41100-41114 stage cells (StageUnitCtl), 101 wheel body (its height sets the
// wheel's depth), 43000 stand of the figure (CommonLayer).

#include "base/VIUnknown.h"
#include "base/shared_ptr.h"
#include "battle/BattleStageAttribute.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace cocos2d {
class CCNode;
class CCTouch;
}  // namespace cocos2d

namespace Tessarine {

class ActionShape;
class CBattleDLevelChooseLayer;
class QMBattleSchedule;
class StageUnitCtl;

class CBattleStageChooseLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;       // "ui/config/battle/ui_config_battlestage_choose.xml"
    static const char* const kDLevelLayoutPath;  // "ui/config/battle/ui_config_battle_dlev_choose.xml"

    static constexpr int kLayerCount = 8;
    static constexpr int kFirstLayerTag = 10001;
    static constexpr int kCellCount = 15;
    static constexpr int kFirstCellTag = 41100;
    static constexpr int kWheelBodyTag = 101;
    static constexpr int kStandTag = 43000;
    static constexpr int kEnterButtonTag = 44000;
    // Above the figure.
    static constexpr int kDLevelZOrder = 200;

    // Every layer's rotation stays within +-kMaxRotation degrees.
    static constexpr float kMaxRotation = 22.0f;
    // Rotation of all layers that brings stage cell i into view.
    static const float c_vCellRotations[kCellCount];

    static constexpr int kMissionTarget = 0;
    static constexpr int kMaterialTarget = 1;
    static constexpr int kPotentialTarget = 2;
    static constexpr int kTargetCount = 3;

    // The first seven layers rise this far when the wheel shows.
    static constexpr float kShowRise = 500.0f;
    static constexpr int kShowActionTag = 20001;
    static constexpr int kFigureZOrder = 100;
    static constexpr int kShadowZOrder = 99;

    CBattleStageChooseLayer();
    ~CBattleStageChooseLayer() override;

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    // Pops the wheel and forgets the dialog to reopen after a battle.
    void keyBackClicked() override;
    void btnCloseCallback(cocos2d::CCObject* sender) override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    // A stored stage result: the cells show it.
    void BattleScheduleChanged(QMBattleSchedule* schedule, unsigned int stageLevelId, BattleEvaluation grade);
    // Fills the stage cells from the current town's stage list.
    void initBattleStages();
    // Marks the stage holding that difficulty level (kind 0 mission, 1
    // material, 2 potential) and turns the wheel to it.
    void HighlightDLevelStage(unsigned int dlevelId, unsigned int kind);
    void openDLevChoose(unsigned int stageId);
    void btnChooseStageCallback(cocos2d::CCNode* cell);
    static bool IsTreasureBoxStage(const BattleStageAttribute* stage);

    // Degrees of the wheel under a point of the dialog (negative left of the
    // middle).
    float GetRotateAngle(const cocos2d::CCPoint& point);
    // The turn of layer i for a drag, cut so the layer stays within the
    // limits; 0 for a missing layer.
    float GetLayerChangeAngle(int layer, const cocos2d::CCPoint& from, const cocos2d::CCPoint& to);

    void OnShow();
    void playShowAnim();
    void showAnimCallback();
    void actionCallback();

    CBattleDLevelChooseLayer* getDLevelChooseLayer() const { return m_pDLevelLayer; }
    cocos2d::CCNode* getWheelLayer(int index) const;
    StageUnitCtl* getStageCell(int index);
    ActionShape* getFigure() const { return m_pFigure.get(); }
    unsigned int getTarget(int kind) const;
    const cocos2d::CCPoint& getTouchStart() const { return m_ptTouchStart; }

protected:
    void setAllRotations(float degrees);
    void setFigureAction(const char* name);
    // True when a cell holds the level: it shows the mark and the wheel turns.
    bool applyHighlight(unsigned int dlevelId, unsigned int kind);
    void subscribeSchedule();
    void unsubscribeSchedule();
    void dropFigure();

    CBattleDLevelChooseLayer* m_pDLevelLayer;
    cocos2d::CCNode* m_vLayers[kLayerCount];
    cocos2d::CCPoint m_vLayerHome[kLayerCount];
    REF<ActionShape> m_pFigure;
    unsigned int m_vTargets[kTargetCount];
    cocos2d::CCPoint m_ptTouchStart;
    // A press was seen for the drag under way (a press on a stage cell goes
    // to the cell; the drag's first event then gives the start).
    bool m_bTouchStarted;
    // Where the layers stand when the wheel shows: at the end, or at a
    // highlighted stage.
    float m_fShowRotation;
    stl::weak_ptr<QMBattleSchedule> m_wpSchedule;
};

}  // namespace Tessarine
