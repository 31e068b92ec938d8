#pragma once
// The two prize wheels of the lottery screen. The luxury wheel (the timed
// event's, paid in gold, earning exchange points) owns the wheel state and
// the spin step; the normal wheel (coins or gold, a daily limit by VIP level,
// free draws after a cool-down) reuses both. Each wheel shows eight prize
// cells around a highlight frame and a three-line ticker of other players'
// wins.

#include <cstdint>
#include <utility>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "net/NetPacket.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CRedeemItemLayer;
class CTTFLabel;
class NetPacket_AwardItemsShowTip;
class NetPacket_ShootSunRecords;
class ShootDayItemsUnitCtrl;

class CLuxuryLotteryDrawLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/activity/ui_config_activity_luxury_lotterydraw_layer.xml"

    static constexpr int kCellCount = 8;
    static constexpr int kFirstCellTag = 2001;
    static constexpr int kHighlightTag = 2010;
    static constexpr int kFirstTickerTag = 1001;
    static constexpr int kTickerCount = 3;
    static constexpr int kDrawTag = 4001;
    static constexpr int kTenDrawsTag = 4002;
    static constexpr int kOneCostTag = 40003;
    static constexpr int kTenCostTag = 40004;
    static constexpr int kFreeLabelTag = 40005;
    static constexpr int kPointsTag = 3002;
    static constexpr int kEventTimerTag = 5001;
    static constexpr int kFirstDrawLabelTag = 7001;
    static constexpr int kRedeemTag = 30001;

    // The ticker keeps this many lines; a new one pushes out the oldest.
    static constexpr unsigned int kMaxRecords = 20;
    static constexpr float kTickerSeconds = 2.0f;
    static constexpr float kFirstStepSeconds = 0.05f;
    static constexpr float kStepGrowth = 0.05f;
    // The lap while the steps slow down, and the laps before the spin may stop.
    static constexpr int kSlowLap = 3;
    static constexpr int kStopLap = 4;
    static constexpr float kTenDrawsLockSeconds = 2.0f;

    CLuxuryLotteryDrawLayer();
    ~CLuxuryLotteryDrawLayer() override;
    static CLuxuryLotteryDrawLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    // ---- display ----
    virtual void InitData();
    virtual void RefreshDatas();
    void RefreshTime();
    void CheckFirstDrawLabelVisible();

    // ---- records ----
    // Appends every record (the newest kMaxRecords are kept).
    void RefreshRecord(NetPacket_ShootSunRecords& packet);
    // One new win (item record id, player name).
    void InsertNewRecord(NetPacket_IntString& packet);
    // The ticker's step: the lines move up and the next record comes in.
    void update(float dt) override;
    void setRecord(unsigned int cursor);

    // ---- the spin ----
    // The won items of a draw: one spins, several are shown at once.
    void PlayAnimation(NetPacket_AwardItemsShowTip& packet);
    void updateSecs(float dt);
    // The award result list of the won items (a toast when there are none).
    void openAwardResultLayer(std::vector<std::pair<unsigned int, unsigned int>>& items);

    // ---- handlers ----
    void btnDrawCallback(cocos2d::CCObject* sender);
    void btnTenDrawsCallback(cocos2d::CCObject* sender);
    void btnExchangeCallback(cocos2d::CCObject* sender);
    void onUnitCtrlClicked(cocos2d::CCObject* sender);
    void enableTenDraws(float dt);

    // The redeem popup, built on first use; null when it cannot be built.
    CRedeemItemLayer* getRedeemLayer(bool create);

    int getPosition() const { return m_nPosition; }
    int getLaps() const { return m_nLaps; }
    int getTarget() const { return m_nTarget; }
    float getInterval() const { return m_fInterval; }
    bool isSpinning() const { return m_bSpinning; }
    const std::vector<kdx_singlebyte::XString>& getRecords() const { return m_vecRecords; }
    unsigned int getRecordCursor() const { return m_nRecordCursor; }
    const std::vector<std::pair<unsigned int, unsigned int>>& getWonItems() const { return m_vecWonItems; }
    ShootDayItemsUnitCtrl* getCell(int index) const;

protected:
    // What tells the two wheels apart.
    virtual bool isLuxury() const { return true; }
    virtual const char* recordFormat() const;
    virtual const char* layerName() const;
    virtual bool drawOne();
    virtual bool drawTen();
    virtual const std::vector<int>& costs() const;
    // Cell i shows row i + 1 of the wheel's prize table.
    virtual void bindCell(ShootDayItemsUnitCtrl* cell, unsigned int row);
    // The item set of cell i's prize.
    virtual _GUID cellItemSet(int index) const;

    // False when the item is not in the item table (no line).
    bool appendRecord(const kdx_singlebyte::XString& name, unsigned int itemId);
    void showCosts();
    void setDrawEnabled(int tag, bool enabled);
    void moveHighlight();
    void startSpin();
    void stopSpin();

    // The wheel state.
    ShootDayItemsUnitCtrl* m_pCells[kCellCount];
    CTTFLabel* m_pTickers[kTickerCount];
    std::vector<kdx_singlebyte::XString> m_vecRecords;
    unsigned int m_nRecordCursor;
    std::vector<std::pair<unsigned int, unsigned int>> m_vecWonItems;
    int m_nPosition;
    int m_nLaps;
    int m_nTarget;
    float m_fInterval;
    bool m_bSpinning;
    CRedeemItemLayer* m_pRedeemLayer;
};

class CNormalLotteryDrawLayer : public CLuxuryLotteryDrawLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/activity/ui_config_activity_normal_lotterydraw_layer.xml"

    static constexpr int kCoolDownTag = 6001;
    static constexpr int kDrawsLeftTag = 6002;
    static constexpr int kFreeCountTag = 6003;
    static constexpr int kVipCaptionTag = 6004;
    static constexpr int kVipExtraTag = 6005;
    static constexpr int kCoolDownGroupTag = 10001;

    CNormalLotteryDrawLayer();
    ~CNormalLotteryDrawLayer() override;
    static CNormalLotteryDrawLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void InitData() override;
    void RefreshDatas() override;
    void OnCDTimerOut();

protected:
    bool isLuxury() const override { return false; }
    const char* recordFormat() const override;
    const char* layerName() const override;
    bool drawOne() override;
    bool drawTen() override;
    const std::vector<int>& costs() const override;
    void bindCell(ShootDayItemsUnitCtrl* cell, unsigned int row) override;
    _GUID cellItemSet(int index) const override;
};

}  // namespace Tessarine
