#pragma once
// The treasure bowl of the newbie activity: each try costs a rising amount of
// gold and the server pays back more. The dialog shows the cost of the next
// try, the tries left, the gold held, the activity's remaining time and a
// ticker of other players' wins, and plays the coin animation of a try.

#include <utility>
#include <vector>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace cocos2d {
class CCNode;
}  // namespace cocos2d

namespace Tessarine {

class CTTFLabel;
class CommonSprite;
class IconValueCtl;
class QMHeroUnit;
class TimeCountCtl;

class NewbieActivityTreasureBowlLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/newbie/ui_config_newbie_activity_treasurebowl_layer.xml"

    // ---- layout tags ----
    static constexpr int kTagCountdown = 1001;
    static constexpr int kTagStartButton = 1002;
    static constexpr int kTagGold = 1004;
    static constexpr int kTagCostLabel = 1005;
    static constexpr int kTagTriesLabel = 1006;
    static constexpr int kTagWinnings = 1007;
    static constexpr int kTagTickerLines[2] = {3001, 3002};
    static constexpr int kTagPiles[3] = {4001, 4002, 4003};
    static constexpr int kTagDropCoins[3] = {4004, 4005, 4006};
    static constexpr int kTagBowlCoins[3] = {4007, 4008, 4009};
    static constexpr int kTagBowl = 5002;
    static constexpr int kTagShakingBowl = 5003;
    static constexpr int kTagOverflow = 6001;
    static constexpr int kTagHarvest1 = 6002;
    static constexpr int kTagHarvest2 = 6003;
    static constexpr int kTagOverflowCompanion = 6004;
    static constexpr int kTagAreas[2] = {8001, 8002};
    // Flying coins: 9001-9002 land in area 8001, 9003-9005 in area 8002.
    static constexpr int kFlyingCoinCount = 5;
    static constexpr int kTagFlyingCoins[kFlyingCoinCount] = {9001, 9002, 9003, 9004, 9005};

    // The ticker keeps at most this many texts.
    static constexpr size_t kMaxRecords = 20;
    static constexpr float kTickerSeconds = 2.0f;

    NewbieActivityTreasureBowlLayer();
    ~NewbieActivityTreasureBowlLayer() override;

    static NewbieActivityTreasureBowlLayer* create();

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    void btnStartTreasureCallback(cocos2d::CCObject* sender);

    // The result of a try (the hero already holds the new try index).
    void ChangeNumbers(int won);
    void PlayAnimation();

    // Appends the winners of "name,amount;name,amount;..." to the ticker.
    void RefreshRecord(const kdx_singlebyte::XString& list);
    // The winners of such a list in order, up to the first entry without an
    // amount; amounts are clamped to the int range (0 when not a number).
    static std::vector<std::pair<kdx_singlebyte::XString, int>> ParseRecordList(const kdx_singlebyte::XString& list);
    // Appends one winner; another player's win is shown next.
    void InsertNewRecord(const kdx_singlebyte::XString& name, unsigned int amount);

    void RefreshData();
    void RefreshTime();
    void ResetGoldAnim();
    void setRecord(int index);
    void OnMoneyChanged(MoneyClassify kind, int value, int delta);
    void update(float dt) override;

    // ---- the coin animation, step by step ----
    void callbackGoldDrop();
    void callbackClearlyBowlMoveUp();
    void callbackClearlyBowlMoveDown();
    void callbackGoldOverflow1();
    void callbackGoldOverflow2();
    void callbackGoldHarvest1();
    void callbackGoldHarvest2();
    void callbackGoldChange();
    void callbackAnimEnd();

    const std::vector<kdx_singlebyte::XString>& getRecords() const { return records; }
    int getNextRecord() const { return nextRecord; }
    int getWon() const { return won; }

protected:
    // Keeps the ticker within kMaxRecords, oldest first out, and the next
    // index inside the list.
    void trimRecords();
    void appendRecord(const kdx_singlebyte::XString& name, int amount);
    void subscribeMoney(const stl::shared_ptr<QMHeroUnit>& hero);
    void unsubscribeMoney();

    IconValueCtl* goldValue;
    IconValueCtl* winningsValue;
    int won;
    CTTFLabel* tickerLines[2];
    std::vector<kdx_singlebyte::XString> records;
    int nextRecord;

    CommonSprite* dropCoins[3];
    cocos2d::CCPoint dropCoinHomes[3];
    cocos2d::CCNode* piles[3];
    cocos2d::CCNode* bowlCoins[3];
    cocos2d::CCNode* flyingCoins[kFlyingCoinCount];
    cocos2d::CCPoint flyingCoinHomes[kFlyingCoinCount];
    cocos2d::CCNode* bowl;
    cocos2d::CCPoint bowlHome;
    cocos2d::CCNode* shakingBowl;
    CommonSprite* overflowEffect;
    cocos2d::CCNode* overflowCompanion;
    CommonSprite* harvest1;
    CommonSprite* harvest2;
    cocos2d::CCNode* areas[2];
    int dropCount;

private:
    // The hero whose money event this dialog listens to.
    stl::weak_ptr<QMHeroUnit> subscribedHero;
    bool tickerScheduled;
};

}  // namespace Tessarine
