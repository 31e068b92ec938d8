#pragma once
// An endless horizontal carousel of equal-width cells. Every cell has an
// identical copy one full row (count x unit width) to its right, so the row
// wraps without a gap. Drags move it, a flick keeps it turning with an
// ease-out, a tap beside the centre turns that cell into the centre, and it
// always comes to rest with one cell centred, which is chosen and reported
// to the listener. Children are drawn clipped to the carousel's rectangle.

#include <cstdint>
#include <vector>

#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonClipLayer.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class WheelScroll : public CommonLayer {
public:
    // Hit test, click, slide move and end, touch-down, leave.
    static constexpr unsigned int kDefaultTouchFlags = 0x20000E0Du;
    static constexpr int kUnitZOrder = 1000;

    WheelScroll();
    ~WheelScroll() override;

    static WheelScroll* create();

    void SetUnitWidth(int width);
    int GetUnitWidth() const { return m_nUnitWidth; }
    // Appends a cell and its copy as children; false when either is null
    // or already has a parent.
    bool AddUnit(cocos2d::CCNode* unit, cocos2d::CCNode* copy);
    // Cells from x = 0 on the pitch, copies after them, then SetChoose().
    void ResetPos();
    // Snaps to the cell nearest the centre (nothing moves when none is
    // within half a cell) and reports to the listener.
    void SetChoose();
    // Centres cell index without reporting; ignored outside 0..count-1.
    void SetChoose(int index);
    // The cell or its copy at index, or null.
    cocos2d::CCNode* GetUnit(int index);
    cocos2d::CCNode* GetCopy(int index);
    int GetUnitCount() const { return m_nCount; }
    // -1 until a cell has been chosen.
    int getChooseIndex() const { return m_nChooseIndex; }
    // Called with the carousel whenever it snaps; target is not retained.
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN handler);

    // Moves every cell and copy right by dx, then OrderPos().
    void Move(float dx);
    // Brings the first cell's x back into [-count x unit width, 0] by whole rows.
    void OrderPos();
    // An inertial turn for a release at speed s (points per second; the sign
    // is the direction), ending with a cell centred and reported.
    void AnimateBySpeed(float s);

    // Also lets go of the turn.
    void cleanup() override;
    // True after sorting the children.
    bool initAfterCreate() override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    void visit() override;
    // A carousel built by a layout has no engine init and so nothing to draw.
    void draw() override;
    // Switches the scissor to the carousel's rectangle.
    void beforeDraw();

    // ---- state, for screens and tests ----
    // The turn in progress, or null.
    cocos2d::CCAction* getTurnAction() const { return m_pTurnAction; }
    float getSpeed() const { return m_fSpeed; }
    float getLastTurnValue() const { return m_fLastTurnValue; }
    bool isInterrupted() const { return m_bInterrupted; }
    // Distance (points) and duration (seconds) of the last turn started.
    int getLastTurnDistance() const { return m_nLastTurnDistance; }
    float getLastTurnDuration() const { return m_fLastTurnDuration; }

protected:
    void afterDraw();
    // The end of every turn: snap and report, then let the turn go.
    void onTurnEnded();
    // Every cell and copy moves right by dx.
    void moveAll(float dx);
    // Runs a MoveWheelScrollAction of distance over duration, eased out,
    // then SetChoose(); it becomes the turn action.
    void startTurn(float duration, int distance, float turnValue);

    std::vector<cocos2d::CCNode*> m_vUnits;
    std::vector<cocos2d::CCNode*> m_vCopies;
    int m_nCount;
    int m_nUnitWidth;
    // Slide moves seen in the current gesture (up to 2).
    int m_nMoveCount;
    int m_nChooseIndex;
    cocos2d::CCPoint m_tLastTouch;
    // Milliseconds on the engine clock.
    int64_t m_llLastMoveTime;
    cocos2d::CCObject* m_pListener;
    cocos2d::SEL_CallFuncN m_pfnListener;
    cocos2d::CCAction* m_pTurnAction;  // retained
    float m_fSpeed;
    float m_fLastTurnValue;
    bool m_bInterrupted;
    int m_nLastTurnDistance;
    float m_fLastTurnDuration;
    CommonClipLayer::ScissorState m_tScissor;
};

// Moves every cell and copy of a carousel by t x distance from where they
// were when the action was made, then lets the carousel wrap them.
class MoveWheelScrollAction : public cocos2d::CCActionInterval {
public:
    MoveWheelScrollAction();

    // Autoreleased; the carousel is not retained.
    static MoveWheelScrollAction* create(float duration, WheelScroll* carousel, int distance);
    bool initWithCarousel(float duration, WheelScroll* carousel, int distance);

    void update(float t) override;

    int getDistance() const { return m_nDistance; }

protected:
    WheelScroll* m_pCarousel;
    int m_nDistance;
    std::vector<cocos2d::CCPoint> m_vUnitStarts;
    std::vector<cocos2d::CCPoint> m_vCopyStarts;
};

}  // namespace Tessarine
