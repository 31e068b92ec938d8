#pragma once
// The game's touch dispatcher: turns raw touches and keys from the GL view
// into gesture events (press, click, double click, drag, long press, long-press
// drag and drop, leave, back and menu key) and delivers them through the node
// tree. A hooked node answering with kCCTouchEventSwallowed keeps the event
// from the tree; for a touch-down, the rest of that finger's gesture too.
// Main thread only.

#include <map>
#include <utility>
#include <vector>

#include "cocos2d.h"

namespace cocos2d {

// The global sliding distance; create() raises it to 2.5 % of the frame's
// diagonal, never lowers it.
extern float c_fSlidingDistance;

class PallwickTouchDispatcher : public rnNativeTouchDispatcher {
public:
    struct TouchInfo {
        float x;
        float y;
        int id;
        int slot;
        unsigned int code;
        cc_timeval time;
    };

    static PallwickTouchDispatcher* create();
    PallwickTouchDispatcher();
    ~PallwickTouchDispatcher() override;
    virtual bool init();

    void handleTouchesBegin(int num, int ids[], float xs[], float ys[]) override;
    void handleTouchesMove(int num, int ids[], float xs[], float ys[]) override;
    void handleTouchesEnd(int num, int ids[], float xs[], float ys[]) override;
    void handleTouchesCancel(int num, int ids[], float xs[], float ys[]) override;
    void handleKeypad(int key) override;
    void hookEvents(CCNode* node, unsigned int mask) override;
    void unhookEvents(CCNode* node) override;
    void setSlidingDistance(float distance) override;
    // The per-frame tick: drops unhooked entries, fires long presses and
    // pending clicks.
    void update(float dt) override;

    // Read-only views for callers that inspect the dispatcher.
    CCNode* getCurrentNode() const { return m_pCurrentNode; }
    // Slots 0 and 1 are fingers, 2 the keys; any other slot reads as all zero.
    const TouchInfo& getTouchInfo(int slot) const {
        return (slot >= 0 && slot < 3) ? m_touchInfo[slot] : m_emptyInfo;
    }
    bool isScheduled() const { return m_bScheduled; }

protected:
    void leaveTouch(const CCPoint& point, CCTouch* touch);
    CCNode* getTouchNode(const TouchInfo& info, unsigned int mask) const;
    void invokeTouchEvent(CCNode* root, TouchInfo& info);
    int id_2_index(int id);

private:
    // The move from the slot's recorded position to (x, y) counts as a slide.
    bool hasSlid(const TouchInfo& info, float x, float y) const;
    static void record(TouchInfo& info, int slot, int id, float x, float y, unsigned int code);
    // Makes node (may be null) current when it differs, sending leave to the old one.
    void setCurrentNode(CCNode* node, const CCPoint& point, CCTouch* touch);

    TouchInfo m_touchInfo[3];
    TouchInfo m_emptyInfo;
    int m_nAssignedIds;
    std::map<int, int> m_idToSlot;
    bool m_bScheduled;
    CCTouch* m_pTouches[3];
    CCNode* m_pCurrentNode;
    float m_fSlidingDistance;
    std::vector<std::pair<CCNode*, unsigned int> > m_hooked;
    // Per finger slot: a hooked node swallowed the touch-down of the gesture.
    bool m_bGestureSwallowed[2];
};

}  // namespace cocos2d
