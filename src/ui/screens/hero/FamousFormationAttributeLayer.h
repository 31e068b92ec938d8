#pragma once
// The formation bonus popup: the stat bonus of every formation level the lead
// hero owns, added up per stat, one row per stat that has any.

#include <array>

#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CFamousPersonSubject;

class CFamousFormationAttributeLayer : public CommonFullScreenFuncLayer {
public:
    // Slots 0..11 are totalled; 12..14 never.
    static constexpr unsigned int kTotalSlots = 12;
    static constexpr int kFirstRowTag = 1000;
    static constexpr int kRowNameTag = 1;
    static constexpr int kRowValueTag = 2;

    typedef std::array<long long, kTotalSlots> Totals;

    CFamousFormationAttributeLayer();
    ~CFamousFormationAttributeLayer() override;
    static CFamousFormationAttributeLayer* create();

    bool initAfterCreate() override;
    // Showing fills the rows first.
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // Takes every touch and does nothing with it.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    // Whether any total is not zero.
    bool GetIsShow() const;
    void ShowAttributeValue();
    // The totals of the owned levels of subject (all zero for null).
    static Totals Sum(const CFamousPersonSubject* subject);

protected:
    // The lead hero's subject, or null.
    static CFamousPersonSubject* leadSubject();
};

}  // namespace Tessarine
