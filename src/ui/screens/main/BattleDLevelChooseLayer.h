#pragma once
// The difficulty dialog of a stage, a popup child of the stage wheel: the
// stage's levels as cells, the chosen level's costs and rewards, and the
// enter button that asks for the battle.
//
// Parts by layout tag: 42005 stage name, 42001 stage text, 44001 level grid
// (CommonGrid, required), 43001 copper cost, 43002 stamina cost, 43003
// featured reward, 43004 the level's number (IconValueCtl each), 43005
// cleared sign, 44000 enter button.

#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"

namespace cocos2d {
class CCNode;
}  // namespace cocos2d

namespace Tessarine {

class CommonGrid;

class CBattleDLevelChooseLayer : public CommonLayer {
public:
    static constexpr int kNameTag = 42005;
    static constexpr int kDescTag = 42001;
    static constexpr int kGridTag = 44001;
    static constexpr int kCopperTag = 43001;
    static constexpr int kStaminaTag = 43002;
    static constexpr int kRewardTag = 43003;
    static constexpr int kNumberTag = 43004;
    static constexpr int kClearedTag = 43005;
    static constexpr int kEnterButtonTag = 44000;
    static const char* const kCellTemplate;  // "common_battle_dlev_choose_unit"
    // Cells beyond this many levels of a stage are not built.
    static constexpr unsigned int kMaxCells = 16;
    static constexpr unsigned short kEnterPacket = 260;
    static constexpr unsigned short kUseGoodsPacket = 69;
    static constexpr float kEnterLockSeconds = 10.0f;
    static constexpr int kEnterLockActionTag = 10001;

    CBattleDLevelChooseLayer();
    ~CBattleDLevelChooseLayer() override;

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void setVisible(bool visible) override;
    void callbackVisibleTrue() override;
    // Close button and back key: hides the dialog.
    void keyBackClicked() override;

    void initBattleStage(unsigned int stageId, unsigned int missionTarget, unsigned int materialTarget,
                         unsigned int potentialTarget);
    void showDLevelStage();
    void updateData(unsigned int stageId, unsigned int index);
    void updateChooseFrame(unsigned int index);
    void btnDlevChooseCallBack(cocos2d::CCObject* cell);
    void enterBattle(unsigned int index, cocos2d::CCObject* sender);

    void btnEnterCallback(cocos2d::CCObject* sender);
    void btnCleanOutCallback(cocos2d::CCObject* sender);
    void btnCloseCallback(cocos2d::CCObject* sender);
    void enableButtonCallback(cocos2d::CCNode* node);

    unsigned int getStageId() const { return m_nStageId; }
    unsigned int getChosenIndex() const { return m_nChosenIndex; }
    CommonGrid* getGrid() const { return m_pGrid; }

protected:
    unsigned int m_nStageId;
    unsigned int m_nChosenIndex;
    CommonGrid* m_pGrid;
};

}  // namespace Tessarine
