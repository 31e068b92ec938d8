#pragma once
// Runs the actions of every target once per frame (the scheduler calls
// update). Running actions are retained, and so is each target while it has
// actions. Removing actions or targets from inside an action's step is safe.

#include <unordered_map>
#include <vector>

#include "cocos2d/CCSet.h"
#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCAction;
class CCNode;

class CCActionManager : public CCObject {
public:
    CCActionManager();
    ~CCActionManager() override;

    // Starts the action on the target. `paused` applies only when the target
    // has no running actions yet.
    void addAction(CCAction* pAction, CCNode* pTarget, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(CCObject* pTarget);
    void removeAction(CCAction* pAction);
    // Removes the first action with this tag.
    void removeActionByTag(int tag, CCObject* pTarget);

    // The first action with this tag, or null.
    CCAction* getActionByTag(int tag, CCObject* pTarget);
    unsigned int numberOfRunningActionsInTarget(CCObject* pTarget);

    void pauseTarget(CCObject* pTarget);
    void resumeTarget(CCObject* pTarget);
    bool isTargetPaused(CCObject* pTarget);

    // Pauses every target and returns them, autoreleased, for resumeTargets.
    CCSet* pauseAllRunningActions();
    void resumeTargets(CCSet* targetsToResume);

    // Steps every action of every target that is not paused.
    void update(float dt) override;

private:
    struct Element;

    Element* findElement(const CCObject* pTarget) const;
    void removeActionAtIndex(unsigned int index, Element* element);
    void deleteElement(Element* element);
    void purgeDeadElements();

    std::vector<Element*> m_elements;  // in order of first action
    std::unordered_map<const CCObject*, Element*> m_byTarget;
    Element* m_pCurrentTarget;
    bool m_bCurrentTargetSalvaged;
    int m_nUpdateDepth;
};

}  // namespace cocos2d
