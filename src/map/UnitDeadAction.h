#pragma once
// Throws a killed battle unit up and away in an arc: 250 units from the side
// it faced, 200 units high at the middle, over the action's duration.

#include "base/shared_ptr.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCGeometry.h"

namespace Tessarine {

class QMBattleUnit;

class UnitDeadAction : public cocos2d::CCActionInterval {
public:
    UnitDeadAction();
    ~UnitDeadAction() override;

    // Null when the unit is gone, has no figure, or its figure has no sprite yet.
    static UnitDeadAction* create(float duration, const stl::weak_ptr<QMBattleUnit>& unit);

    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    void update(float time) override;

    stl::weak_ptr<QMBattleUnit> m_pUnit;
    float m_fTimeScale;
    cocos2d::CCPoint m_Start;
    float m_fA;
    float m_fB;
    // Not facing left: it flies toward smaller x.
    bool m_bLeft;
    bool m_bFloating;
};

}  // namespace Tessarine
