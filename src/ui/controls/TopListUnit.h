#pragma once
// One row of the arena ranking: place badge, place text, name, battle power
// and the player's animated figure.

#include "base/VIUnknown.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonNode.h"

namespace Tessarine {

class ActionShape;
class NetPacket_AthleticsTopList;

// Parts: 1 badge holder, 3 figure holder (CommonLayer), 5 name, 6 battle
// power, 7 place text (CTTFLabel each).
class TopListUnit : public CommonNode {
public:
    static constexpr int kBadgeTag = 1;
    static constexpr int kFigureHolderTag = 3;
    static constexpr int kNameTag = 5;
    static constexpr int kPowerTag = 6;
    static constexpr int kPlaceTag = 7;
    static constexpr int kFigureZOrder = 100;
    static constexpr unsigned int kTouchFlags = 0x20000E01u;
    static constexpr float kFirstFigureScale = 1.2f;
    static constexpr float kFigureScale = 0.8f;

    TopListUnit();
    ~TopListUnit() override;
    static TopListUnit* create();

    virtual bool getEnable();
    virtual void setEnable(bool enable);

    bool initAfterCreate();
    // The badge and "第n名" of a place (0 = first).
    void SetUnit(unsigned int place);
    // Entry index of the packet's nine; an index outside them changes nothing.
    void SetUnit(unsigned int index, NetPacket_AthleticsTopList& list);
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    ActionShape* getFigure() const { return figure.get(); }
    unsigned int getProfession() const { return profession; }

protected:
    void removeFigure();

    bool enabled;
    cocos2d::CCObject* listener;
    cocos2d::SEL_CallFuncO listenerSelector;
    REF<ActionShape> figure;
    unsigned int profession;
};

}  // namespace Tessarine
