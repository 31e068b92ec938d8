#pragma once
// The battle statistic line: a title and a value that flashes green on a
// rise and red on a fall.
//
// Parts by layout tag: 1 the value label, 2 the title label (CTTFLabel each).

#include "base/XString.h"
#include "battle/BattleData.h"
#include "cocos2d/ccTypes.h"
#include "ui/controls/CommonNode.h"

namespace Tessarine {

class BDValueCtl : public CommonNode {
public:
    static constexpr int kValueTag = 1;
    static constexpr int kTitleTag = 2;
    // Each tint of a flash.
    static constexpr float kFlashStepSeconds = 0.3f;

    BDValueCtl();
    ~BDValueCtl() override;
    static BDValueCtl* create();

    // Takes the value label's colour (white without one).
    bool onAfterChildPrepared();

    void setData(BattleDataClassify kind, int value, bool flash);
    void setData(int value, bool flash);
    void setDataStr(const kdx_singlebyte::XString& text, bool flash, bool rise);
    void setTitle(BattleDataClassify kind);
    void setTitle(const kdx_singlebyte::XString& title);

    BattleDataClassify dataClassify;
    int lastValue;
    // Values written with an explicit sign.
    bool signedFormat;
    // Physical and magic attack both titled "攻击".
    bool unifyAttack;
    cocos2d::ccColor3B labelColor;
};

}  // namespace Tessarine
