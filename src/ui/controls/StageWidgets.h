#pragma once
// Battle-preparation and world-boss widgets: a stage of the stage-choice map,
// a difficulty of the difficulty dialog, a chest of the after-battle chest
// dialog, a reward bracket and a damage-ranking row of the world-boss panel.

#include "base/XString.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/ItemIconCtl.h"

namespace Tessarine {

class BattleStageAttribute;
class CTTFLabel;
class ItemAttribute;

// Parts: 1 highlight, 2 stage picture (CCSprite), 3 name (CTTFLabel), 9 / 10
// mission sign done / not done, 11 material sign, 12 potential sign, 101 and
// up a mark per difficulty (CCSprite), 201 treasure mark (CCSprite).
class StageUnitCtl : public CommonNode {
public:
    static constexpr int kHighlightTag = 1;
    static constexpr int kPictureTag = 2;
    static constexpr int kNameTag = 3;
    static constexpr int kMissionDoneTag = 9;
    static constexpr int kMissionTodoTag = 10;
    static constexpr int kMaterialTag = 11;
    static constexpr int kPotentialTag = 12;
    static constexpr int kFirstLevelMarkTag = 101;
    static constexpr int kTreasureTag = 201;

    StageUnitCtl();
    ~StageUnitCtl() override;
    static StageUnitCtl* create();

    virtual bool getEnable();
    virtual void setEnable(bool enable);

    void SetStageId(unsigned int stageId);
    void setGray(bool gray);
    void SetCompleteSign();
    void SetTreasureBoxEffect();
    void ShowOrHideHightlight(bool show);
    void ShowMissionSign(bool show, bool done);
    void ShowMaterialSign(bool show);
    void ShowQiannengSign(bool show);
    // The target gets (target->*selector)(this) on a click while enabled.
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN selector);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    const BattleStageAttribute* getStageAttribute() const { return stage; }

protected:
    const BattleStageAttribute* stage;
    bool enabled;
    cocos2d::CCObject* listener;
    cocos2d::SEL_CallFuncN listenerSelector;
};

// Parts: 1 picture (CCSprite), 7 and up stars, 12 locked text (CTTFLabel),
// 13 / 14 / 15 mission, material, potential highlights, 16 choose frame.
class BattleDlevChooseCtl : public CommonNode {
public:
    static constexpr int kPictureTag = 1;
    static constexpr int kFirstStarTag = 7;
    static constexpr int kLockedTextTag = 12;
    static constexpr int kMissionHighlightTag = 13;
    static constexpr int kMaterialHighlightTag = 14;
    static constexpr int kPotentialHighlightTag = 15;
    static constexpr int kChooseFrameTag = 16;
    static constexpr int kChooseFrameZOrder = 100;
    static constexpr unsigned int kTouchFlags = 0x20000E01u;

    BattleDlevChooseCtl();
    ~BattleDlevChooseCtl() override;
    static BattleDlevChooseCtl* create();

    virtual bool getEnable();
    virtual void setEnable(bool enable);

    void initData(int index);
    void setMissionHighlight(bool show);
    void setMaterialHighlight(bool show);
    void setQiannengHighlight(bool show);
    void setGray(bool gray);
    // Shows stars 1 to n; never hides one.
    void setStarsLight(int n);
    void setChoose(bool chosen);
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    bool isChosen() const { return chosen; }

protected:
    bool enabled;
    cocos2d::CCObject* listener;
    cocos2d::SEL_CallFuncO listenerSelector;
    bool chosen;
};

// Parts: 1 closed chest, 3 / 4 opened chest, 10 / 11 the two costs
// (IconValueCtl).
class BattleChestCtl : public CommonNode {
public:
    static constexpr int kClosedTag = 1;
    static constexpr int kOpenedTag = 3;
    static constexpr int kOpenedTag2 = 4;
    static constexpr int kFirstCostTag = 10;
    static constexpr int kSecondCostTag = 11;
    static constexpr unsigned int kTouchFlags = 0x20000E01u;

    BattleChestCtl();
    ~BattleChestCtl() override;
    static BattleChestCtl* create();

    virtual bool getEnable();
    virtual void setEnable(bool enable);

    bool initAfterCreate();
    void setCost(int first, int second);
    void setChestAward(const ItemAttribute* item, int count);
    void SetBoxState(bool isOpened);
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN selector);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    // Read by the chest dialog.
    int cost;
    bool opened;

protected:
    bool enabled;
    cocos2d::CCObject* listener;
    cocos2d::SEL_CallFuncN listenerSelector;
};

// An item icon of the world-boss panel. Parts: 1 count (CTTFLabel), 3 item
// picture (direct child, CommonNode), 5 attained mark, 6 rank (CCLabelTTF),
// 8 quality frame (direct child).
class GlobalBossAwardCtl : public ItemIconCtl {
public:
    static constexpr int kAwardCountTag = 1;
    static constexpr int kAwardPictureTag = 3;
    static constexpr int kAttainedTag = 5;
    static constexpr int kRankTag = 6;
    static constexpr int kQualityTag = 8;
    static constexpr unsigned int kQualityFormatIndex = 12;
    static constexpr float kPulseScale = 1.5f;
    static constexpr float kPulseUpSeconds = 0.3f;
    static constexpr float kPulseDownSeconds = 0.1f;

    GlobalBossAwardCtl();
    ~GlobalBossAwardCtl() override;
    static GlobalBossAwardCtl* create();

    void updateIconShow() override;
    // Count 0 hides the count; a larger count than the last one pulses.
    virtual void setItemCount(unsigned int count);
    // State 2: attained; 0 and 1: not (1 keeps the screen's animation).
    void setAwardState(int state, unsigned int count, unsigned int rank);

    unsigned int getLastCount() const { return lastCount; }

protected:
    CTTFLabel* awardCountLabel;
    unsigned int lastCount;
};

// Parts: 100 place, 101 name, 102 damage, 103 share (CTTFLabel each).
class GlobalBossInfoCtl : public CommonNode {
public:
    static constexpr int kPlaceTag = 100;
    static constexpr int kNameTag = 101;
    static constexpr int kDamageTag = 102;
    static constexpr int kShareTag = 103;

    static GlobalBossInfoCtl* create();

    void setData(unsigned int index, const kdx_singlebyte::XString& name, unsigned long long damage,
                 unsigned long long total);
};

}  // namespace Tessarine
