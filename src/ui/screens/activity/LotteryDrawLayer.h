#pragma once
// The lottery screen: the normal and the luxury wheel behind two tabs, with
// the hero's gold and coins. The wheels are built on first use; the luxury
// one is shown only once the server says its event is open.

#include "base/shared_ptr.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CLuxuryLotteryDrawLayer;
class CNormalLotteryDrawLayer;
class CTabControlButton;
class IconValueCtl;
class QMHeroUnit;

class CLotteryDrawLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/activity/ui_config_activity_lotterydraw_layer.xml"

    static constexpr int kGoldTag = 1001;
    static constexpr int kCopperTag = 1002;
    static constexpr int kTabsTag = 1003;
    // Child tags of the two wheels, also the values switchChildLayer takes.
    static constexpr int kLuxuryTag = 20001;
    static constexpr int kNormalTag = 20002;
    static constexpr unsigned int kNormalTab = 0;
    static constexpr unsigned int kLuxuryTab = 1;

    CLotteryDrawLayer();
    ~CLotteryDrawLayer() override;
    static CLotteryDrawLayer* create();

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    void OnMoneyChanged(MoneyClassify kind, int value, int delta);
    // kNormalTag or kLuxuryTag: builds that wheel if needed and asks the
    // server for its state; other values do nothing.
    void switchChildLayer(int tag);
    // The luxury state reply: an open event shows the luxury wheel, a closed
    // one falls back to the normal wheel on the first tab.
    void showLuxury(bool open);
    // The normal state reply: the normal wheel shown and refreshed.
    void showNormal();

    void tagLuxuryLotteryDrawCallback(cocos2d::CCObject* sender);
    void tagNormalLotteryDrawCallback(cocos2d::CCObject* sender);

    // The wheels as built so far (null before first use).
    CLuxuryLotteryDrawLayer* getLuxuryLayer() const { return m_pLuxuryLayer; }
    CNormalLotteryDrawLayer* getNormalLayer() const { return m_pNormalLayer; }
    // The wheel shown now with its container, or null.
    CLuxuryLotteryDrawLayer* visibleLuxury();
    CNormalLotteryDrawLayer* visibleNormal();
    CTabControlButton* getTabs() const { return m_pTabs; }

protected:
    CLuxuryLotteryDrawLayer* buildLuxury();
    CNormalLotteryDrawLayer* buildNormal();
    void unsubscribe();

    CTabControlButton* m_pTabs;
    IconValueCtl* m_pGold;
    IconValueCtl* m_pCopper;
    CLuxuryLotteryDrawLayer* m_pLuxuryLayer;
    CNormalLotteryDrawLayer* m_pNormalLayer;
    stl::weak_ptr<QMHeroUnit> m_wpMoneyHero;
};

}  // namespace Tessarine
