#pragma once
// The buff widgets: the buff cell of the battle and main screens (icon,
// stack count, remaining time; a click explains the buff in a toast) and the
// battle row naming the carried pet's internal dan that gave a buff.
//
// BuffUnitCtl parts: 1000 icon, 1001 stack count (CTTFLabel), 1002
// remaining time (TimeCountCtl).
// BuffInfoUnitCtl parts: 1 the row's text (CTTFLabel).

#include "base/XString.h"
#include "cocos2d/CCGeometry.h"
#include "ui/controls/CommonNode.h"

namespace cocos2d {
class CCTouch;
}  // namespace cocos2d

namespace Tessarine {

class BuffAttribute;

class BuffUnitCtl : public CommonNode {
public:
    static constexpr int kIconTag = 1000;
    static constexpr int kCountTag = 1001;
    static constexpr int kTimerTag = 1002;
    static constexpr unsigned int kToastSeconds = 3;
    // TimeCountCtl: counting down, label format 4.
    static constexpr int kTimerMode = 1;
    static constexpr int kTimerFormat = 4;

    BuffUnitCtl();
    ~BuffUnitCtl() override;
    static BuffUnitCtl* create();

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    // buff is borrowed from the table. endTime: seconds since 1970, 0 or
    // below for no timer.
    void SetData(const BuffAttribute* buff, unsigned int count, long long endTime);
    void SetData(kdx_singlebyte::XString icon, unsigned int count, long long endTime,
                 kdx_singlebyte::XString description);

    const BuffAttribute* getBuff() const { return buff; }
    const kdx_singlebyte::XString& getDescription() const { return description; }

protected:
    const BuffAttribute* buff;
    kdx_singlebyte::XString description;
};

class BuffInfoUnitCtl : public CommonNode {
public:
    static constexpr int kTextTag = 1;
    static constexpr unsigned int kDanSlots = 4;

    BuffInfoUnitCtl();
    ~BuffInfoUnitCtl() override;
    static BuffInfoUnitCtl* create();

    // Names the dan of the lead hero's carried pet that grants buff; a row
    // without a carried pet is left as it is.
    void SetData(const BuffAttribute* buff);

    const BuffAttribute* getBuff() const { return buff; }

protected:
    const BuffAttribute* buff;
};

}  // namespace Tessarine
