#include "map/UnitMoveInBattle.h"

namespace Tessarine {

void UnitMoveInBattle::update(float dt) {
    (void)dt;
}

bool UnitMoveInBattle::FindValidPosInDirection(const cocos2d::CCPoint& start, int count,
                                               cocos2d::CCPoint& out) {
    (void)start;
    (void)count;
    (void)out;
    // Without a navigation mesh no cell is known to be valid.
    return false;
}

void UnitMoveInBattle::UpdateCellPos(const cocos2d::CCPoint& point) {
    (void)point;
}

void UnitMoveInBattle::UpdateCameraPos() {}

}  // namespace Tessarine
