#pragma once
// The daily activeness screen: the day's points on a bar with four chests
// at the point thresholds of the chest table, and the list of activities
// that give points, each with a button that leads to the activity. The state
// is the activeness subject's; the main game layer builds the screen once
// and refreshes it on the activeness packets.

#include <cstdint>

#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace cocos2d {
class CCNode;
}  // namespace cocos2d

namespace Tessarine {

class CommonGrid;
class CommonScrollLayer;
class QMHeroUnit;
struct st_activetable;

class CActiveLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kBarTag = 199;
    static constexpr int kMarkerTag = 200;
    static constexpr int kMarkerLabelTag = 2;
    static constexpr int kFirstChestTag = 1000;
    static constexpr int kChestImageTag = 1;
    static constexpr int kChestLabelTag = 2;
    static constexpr int kChestButtonTag = 3;
    static constexpr int kChestMarkTag = 4;
    static constexpr int kListTag = 2002;
    static constexpr int kGridTag = 2004;
    static constexpr unsigned int kChestCount = 4;
    // Parts of an activity row.
    static constexpr int kRowOpenTag = 1;
    static constexpr int kRowNameTag = 2;
    static constexpr int kRowIconTag = 3;
    static constexpr int kRowCountTag = 4;
    static constexpr int kRowDoneMarkTag = 5;
    static constexpr int kRowGoToTag = 6;
    static constexpr int kRowDoneTag = 7;
    static constexpr int kRowPointsTag = 8;
    static constexpr const char* kRowTemplate = "ActiveLayer";
    // Activity types past this lead nowhere.
    static constexpr int kLastGoToType = 19;
    static constexpr const char* kLayoutPath = "ui/config/ui_config_active_layer.xml";

    // The closed picture of chest i, the opened one at i + 4.
    static const char* const kChestImages[8];

    CActiveLayer();
    ~CActiveLayer() override;
    static CActiveLayer* create();

    // Fails without the list or its grid.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;

    // 0: the whole screen again; 1: the chests only; others nothing.
    void Refreshlayer(unsigned int kind);
    void InitBox();
    void UpdateActive();
    void UpdateProgress();
    void InitActive(cocos2d::CCNode* row, st_activetable* entry);

    void OnBtnOpen(cocos2d::CCObject* button);
    void OnBtnGoTo(cocos2d::CCObject* button);

    CommonScrollLayer* getList() const { return m_pList; }
    CommonGrid* getGrid() const { return m_pGrid; }

protected:
    void GoToStage();
    void Close();

    stl::shared_ptr<QMHeroUnit> m_pHero;
    CommonScrollLayer* m_pList;
    CommonGrid* m_pGrid;
};

}  // namespace Tessarine
