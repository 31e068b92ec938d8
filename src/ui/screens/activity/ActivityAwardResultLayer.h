#pragma once
// The popup of received items: a caption and one row per item, each row
// letting the player equip an awarded equipment or take an awarded usable
// item at once. The panel grows with the rows. The main screen's function
// layer keeps a pool of these as its own children (not on the UI stack).

#include <utility>
#include <vector>

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"

namespace cocos2d {
class CCLabelTTF;
}  // namespace cocos2d

namespace Tessarine {

class ActivityAwardResultLayer;
class CommonGrid;
class CommonScrollLayer;
class ItemAttribute;

// One row: 1 the item icon, 2 the name, 3 the count, 4 the action button
// ("btnUse"). A common node, so that a plain node template builds it.
class AwardResultUnitCtl : public CommonNode, public CallbackNodeProtocol {
public:
    static constexpr int kIconTag = 1;
    static constexpr int kNameTag = 2;
    static constexpr int kCountTag = 3;
    static constexpr int kButtonTag = 4;
    static constexpr unsigned int kRowTouchFlags = 0x20000E01u;

    enum ButtonKind { Button_None = 0, Button_Equip = 1, Button_Use = 2 };

    AwardResultUnitCtl();
    ~AwardResultUnitCtl() override;
    static AwardResultUnitCtl* create();

    bool init() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // record is a row of the long-lived item table; owner is not retained
    // (it holds the row).
    void SetUnit(const ItemAttribute* record, int count, cocos2d::CCNode* descParent,
                 ActivityAwardResultLayer* owner);
    void btnCallback(cocos2d::CCObject* sender);
    virtual bool getEnable();
    virtual void setEnable(bool enable);

    // Whether the item can be taken from the row: a usable item, not of
    // classify 10, 11 or 12, whose value-adding or drop effect is not
    // applied on arrival.
    static bool IsTakeable(const ItemAttribute* record);

    int getButtonKind() const { return m_nButtonKind; }
    int getCount() const { return m_nCount; }
    const ItemAttribute* getRecord() const { return m_pRecord; }
    int getRowIndex() const { return m_nRowIndex; }
    void setRowIndex(int index) { m_nRowIndex = index; }

protected:
    void showCount();

    int m_nButtonKind;
    bool m_bEnabled;
    const ItemAttribute* m_pRecord;
    int m_nCount;
    ActivityAwardResultLayer* m_pOwner;
    int m_nRowIndex;
};

class ActivityAwardResultLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kHalfMovedTag = 1002;
    static constexpr int kMovedTag = 1003;
    static constexpr int kCaptionTag = 1004;
    static constexpr int kInnerBackTag = 1005;
    static constexpr int kScrollTag = 1006;
    static constexpr int kOuterBackTag = 1007;
    static constexpr int kGridTag = 2002;
    // Logged for a scroll layer without a container.
    static constexpr int kContainerTag = 2001;
    // Guide steps offered on an equip row and a use row.
    static constexpr unsigned int kEquipGuideStep = 45;
    static constexpr unsigned int kUseGuideStep = 46;
    // The guide steps are for heroes up to this level.
    static constexpr int kGuideMaxLevel = 9;
    static const char* const kLayoutPath;    // "ui/config/activity/ui_config_activity_award_result_layer.xml"
    static const char* const kRowTemplate;   // "common_award_result_unit"

    ActivityAwardResultLayer();
    ~ActivityAwardResultLayer() override;
    static ActivityAwardResultLayer* create();

    bool initAfterCreate() override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    void btnCloseCallback(cocos2d::CCObject* sender) override;
    void callbackVisibleFalse() override;

    // False for a null or empty text or a missing caption.
    bool setContentData(const char* text);
    void setDatas(std::vector<std::pair<unsigned int, unsigned int>>& pairs);
    // Drops row index once its items were all taken; the last row closes.
    void RemoveUsedData(int index);
    void AutoUpdateSize(int rows);
    void AutoUpdatePosition(int rows);
    void RefreshGoodsLead();

    // Extra panel height for that many rows.
    static float ExtraHeight(int rows);

    const std::vector<std::pair<unsigned int, unsigned int>>& getPairs() const { return m_vPairs; }
    CommonGrid* getGrid() const { return m_pGrid; }
    CommonScrollLayer* getScroll() const { return m_pScroll; }
    AwardResultUnitCtl* getRow(unsigned int index) const;

protected:
    void leadIfNewbie();

    std::vector<std::pair<unsigned int, unsigned int>> m_vPairs;
    CommonGrid* m_pGrid;
    CommonScrollLayer* m_pScroll;
    cocos2d::CCLabelTTF* m_pCaption;
    // Layout positions of 1003, 1002, 1004 and 70997.
    cocos2d::CCPoint m_tMovedPos;
    cocos2d::CCPoint m_tHalfMovedPos;
    cocos2d::CCPoint m_tCaptionPos;
    cocos2d::CCPoint m_tPanelPos;
    // Layout sizes of 70997, 1007, 1005 and the scroll view.
    cocos2d::CCSize m_tPanelSize;
    cocos2d::CCSize m_tOuterBackSize;
    cocos2d::CCSize m_tInnerBackSize;
    cocos2d::CCSize m_tViewSize;
};

}  // namespace Tessarine
