#pragma once
// Path movement of a unit in the town scene: a path found on the ground
// layer's navigation mesh, walked a little every frame at the unit's speed,
// with an optional action run on arrival.

#include <cstdint>
#include <vector>

#include "cocos2d/CCGeometry.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {
class CCAction;
}

namespace Tessarine {

class QMUnit;

// One frame of a path walk, shared by the town and the battle walks: from the
// point from, step units along points[index], points[index + 1], ... Points passed on the
// way do not eat the rest of the step, and a leg of no length is passed
// whatever the step. at: where the walker ends the frame; facing: the leg it
// walks (a leg of no length keeps the one before). index moves past the
// points reached and is -1 after the last one. True on arrival (at is then
// the last point). Nothing moves, and false, with index outside the path.
bool StepAlongPath(const std::vector<cocos2d::ccVertex2F>& points, int32_t& index, const cocos2d::CCPoint& from,
                   float step, cocos2d::CCPoint& at, cocos2d::CCPoint& facing);

class UnitMove {
public:
    UnitMove();
    virtual ~UnitMove();
    // Holds a retained action: one owner only.
    UnitMove(const UnitMove&) = delete;
    UnitMove& operator=(const UnitMove&) = delete;

    // The unit that owns this walk; Init sets it too.
    void SetUnit(QMUnit* unit) { m_pUnit = unit; }

    // Starts a walk from the unit's figure to target (layer coordinates);
    // onArrive runs on the figure's node when the last point is reached.
    // A walk in progress is dropped without running its arrival action; with
    // no path the unit stands still.
    void Init(const cocos2d::CCPoint* target, cocos2d::CCAction* onArrive, QMUnit* unit, bool followCamera);
    // Advances the walk by dt seconds.
    void update(float dt);
    // Ends the walk where the unit stands; the figure keeps its action.
    void Stop() { m_nIndex = -1; }

    bool IsMoving() const { return m_nIndex >= 0; }
    // The path in layer coordinates, start first.
    const std::vector<cocos2d::ccVertex2F>& GetPoints() const { return m_vPoints; }
    // The point being walked to; -1 when standing.
    int32_t GetIndex() const { return m_nIndex; }
    cocos2d::CCAction* GetOnArrive() const { return m_pOnArrive; }
    bool IsFollowCamera() const { return m_bFollowCamera; }

    // Town walking speed by profession 0 to 3, units per second; entries 1
    // to 3 come from the configuration at start-up.
    static int32_t sn_Speed[4];

protected:
    std::vector<cocos2d::ccVertex2F> m_vPoints;
    cocos2d::CCAction* m_pOnArrive;
    QMUnit* m_pUnit;
    bool m_bFollowCamera;
    int32_t m_nIndex;
};

}  // namespace Tessarine
