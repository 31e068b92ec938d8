#pragma once
// The row of a level gift: the items the gift item drops, one counted icon
// each (template "lev_gift_icon_ctl") in the grid part 300.

#include "cocos2d/CCNode.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/IconValueCtl.h"

namespace Tessarine {

struct LevelGiftAtt;

class AwardItemsUnit : public CommonNode {
public:
    static constexpr int kGridTag = 300;
    static const char* const kCellTemplate;  // "lev_gift_icon_ctl"

    static AwardItemsUnit* create();
    void initData(const LevelGiftAtt& gift, cocos2d::CCNode* descParent);
    // A value-adding item's class as a value icon: 0-7 as they are, 20 the
    // stamina (10), anything else none (23).
    static ValueIconShow transItemAddClassifyToIconClassify(int addClassify);
};

}  // namespace Tessarine
