#pragma once
// The arena top list: the nine best arena players with their figures, and
// the rank awards a player may claim once their best arena rank has reached
// each award's threshold. A tapped player opens the player-action popup.

#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CommonGrid;
class CommonScrollLayer;
class ItemDescCtl;
class NetPacket_AthleticsTopList;
class TopListBtn;
class TopListUnit;

// One rank award row. Parts: 1 threshold label, 2 value (IconValueCtl),
// 3 item button, 6 item name label, 4 receive button, 5 received mark.
class TopAwardListUnit : public CommonNode, public CallbackNodeProtocol {
public:
    static const char* const kTemplateName;  // "jjc_list_award_unit"
    static constexpr int kThresholdTag = 1;
    static constexpr int kValueTag = 2;
    static constexpr int kItemButtonTag = 3;
    static constexpr int kReceiveButtonTag = 4;
    static constexpr int kReceivedMarkTag = 5;
    static constexpr int kItemNameTag = 6;
    static constexpr unsigned int kClickTouchFlags = 0x20000E01u;

    TopAwardListUnit();
    ~TopAwardListUnit() override;
    static TopAwardListUnit* create();

    virtual bool getEnable();
    virtual void setEnable(bool enable);

    // Shows award index (the table's last row past its end) against the lead
    // hero's best arena rank.
    void SetUnit(unsigned int index);
    // Received: the mark shown, the receive button off.
    void setFinished();
    void setBtnState(bool enable);

    // The item description popup under the host, or under the running
    // scene's function layer without one; null when it cannot be built.
    ItemDescCtl* getDescLayer();
    // The host is not retained: it owns the row.
    void setHost(cocos2d::CCNode* host) { m_pHost = host; }
    cocos2d::CCNode* getHost() const { return m_pHost; }
    // target is not retained; a click while enabled calls (target->*selector)(row).
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector);
    unsigned int getIndex() const { return m_uIndex; }

    // "btnReceive" and "btnAward".
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void btnReceiveCallback(cocos2d::CCObject* sender);
    void btnAwardCallback(cocos2d::CCObject* sender);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

protected:
    unsigned int m_uIndex;
    cocos2d::CCNode* m_pHost;
    bool m_bEnabled;
    cocos2d::CCObject* m_pListener;
    cocos2d::SEL_CallFuncO m_pfnListener;
};

class TopListLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;    // "ui/config/activity/ui_config_toplist.xml"
    static const char* const kCellTemplate;  // "jjc_list_unit"
    static constexpr int kFirstCellTag = 1001;
    static constexpr int kCellGridTag = 1002;
    static constexpr int kAwardScrollTag = 2001;
    static constexpr int kAwardGridTag = 2002;
    static constexpr unsigned int kCellCount = 9;
    static constexpr unsigned short kCommonTopListPacket = 157;

    TopListLayer();
    ~TopListLayer() override;
    static TopListLayer* create();

    // False (logged) without the award scroll and its grid, or the cell grid.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;

    // Badges, places and the tap listener of the nine cells.
    void InitTopListUnit();
    void SetTopList(NetPacket_AthleticsTopList& packet);
    // Rebuilds the award rows from the award table and the hero's state.
    void RefreshArwardList();
    // The server took award index: its row shows the received mark.
    void SetArwardReceived(int index);
    // Listener of every cell: players open the action popup.
    void btnTopListUnitCallback(cocos2d::CCObject* cell);

    TopListBtn* getPopup() const { return m_pPopup; }
    TopListUnit* getCell(unsigned int index) const { return index < kCellCount ? m_vCells[index] : nullptr; }
    CommonGrid* getCellGrid() const { return m_pCellGrid; }
    CommonGrid* getAwardGrid() const { return m_pAwardGrid; }
    CommonScrollLayer* getAwardScroll() const { return m_pAwardScroll; }

protected:
    TopListBtn* m_pPopup;
    CommonScrollLayer* m_pAwardScroll;
    CommonGrid* m_pAwardGrid;
    CommonGrid* m_pCellGrid;
    TopListUnit* m_vCells[kCellCount];
};

}  // namespace Tessarine
