/*
 * Keeps a list of running actions for each target and steps them in update(). An Element holds one
 * target's list; m_elements gives the stepping order and m_byTarget finds an element by its
 * target. update() walks elements and actions by index, because a step may call back to add or
 * remove actions. The removal methods therefore correct actionIndex, keep the stepping action
 * alive and leave the current element for update() to close, while other emptied elements go
 * straight to deleteElement().
 */
#include "cocos2d/CCActionManager.h"

#include <algorithm>

#include "cocos2d/CCAction.h"
#include "cocos2d/CCNode.h"

namespace cocos2d {

struct CCActionManager::Element {
    CCObject* target;              // retained
    std::vector<CCAction*> actions;  // retained
    // Position of the action being stepped. Signed, because removing the first action during its
    // step, or the whole list, sets it to -1 so that the loop's increment lands on 0.
    int actionIndex;
    CCAction* currentAction;
    bool currentActionSalvaged;  // removed during its own step: kept alive until the step returns
    bool paused;
    bool dead;  // removed while update() runs; freed at its end
};

CCActionManager::CCActionManager() : m_pCurrentTarget(nullptr), m_bCurrentTargetSalvaged(false), m_nUpdateDepth(0) {}

CCActionManager::~CCActionManager() {
    removeAllActions();
    purgeDeadElements();
}

CCActionManager::Element* CCActionManager::findElement(const CCObject* pTarget) const {
    auto it = m_byTarget.find(pTarget);
    return it == m_byTarget.end() ? nullptr : it->second;
}

// Detaches the element from its target at once, but leaves the struct allocated while update()
// runs, since the loop there may still hold a pointer to it. A second call does nothing.
void CCActionManager::deleteElement(Element* element) {
    if (element->dead) return;
    element->dead = true;
    m_byTarget.erase(element->target);
    std::vector<CCAction*> actions;
    actions.swap(element->actions);
    CCObject* target = element->target;
    element->target = nullptr;
    if (m_nUpdateDepth == 0) purgeDeadElements();
    // Released last: destructors may call back into the manager.
    for (CCAction* action : actions) action->release();
    target->release();
}

// std::partition does not promise to keep the order of the live elements, so targets may be
// stepped in a different order after a purge.
void CCActionManager::purgeDeadElements() {
    auto keep = std::partition(m_elements.begin(), m_elements.end(), [](Element* e) { return !e->dead; });
    std::vector<Element*> dead(keep, m_elements.end());
    m_elements.erase(keep, m_elements.end());
    for (Element* e : dead) delete e;
}

// The paused argument counts only when this call creates the element; a target that already has
// one keeps its present state. The action is listed and retained before startWithTarget() runs.
void CCActionManager::addAction(CCAction* pAction, CCNode* pTarget, bool paused) {
    if (!pAction || !pTarget) return;
    Element* element = findElement(pTarget);
    if (!element) {
        element = new Element();
        element->target = pTarget;
        element->actionIndex = 0;
        element->currentAction = nullptr;
        element->currentActionSalvaged = false;
        element->paused = paused;
        element->dead = false;
        pTarget->retain();
        m_elements.push_back(element);
        m_byTarget[pTarget] = element;
    }
    // An action runs once per target at a time.
    if (std::find(element->actions.begin(), element->actions.end(), pAction) != element->actions.end()) return;
    pAction->retain();
    element->actions.push_back(pAction);
    pAction->startWithTarget(pTarget);
}

void CCActionManager::removeAllActions() {
    // Collected first, because removing a target can purge and reorder m_elements in the middle of
    // the loop.
    std::vector<CCObject*> targets;
    for (Element* e : m_elements)
        if (!e->dead) targets.push_back(e->target);
    for (CCObject* target : targets) removeAllActionsFromTarget(target);
}

void CCActionManager::removeAllActionsFromTarget(CCObject* pTarget) {
    if (!pTarget) return;
    Element* element = findElement(pTarget);
    if (!element) return;
    if (element->currentAction && !element->currentActionSalvaged &&
        std::find(element->actions.begin(), element->actions.end(), element->currentAction) !=
            element->actions.end()) {
        // Extra reference that update() gives back after the step; without it the releases below
        // could destroy the action while its step() is still on the stack.
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    std::vector<CCAction*> actions;
    actions.swap(element->actions);
    // With -1 the loop in update() goes on at 0, so an action added later in the same step is also
    // reached.
    element->actionIndex = -1;
    if (m_pCurrentTarget == element) {
        m_bCurrentTargetSalvaged = true;
    } else {
        deleteElement(element);
    }
    for (CCAction* action : actions) action->release();
}

void CCActionManager::removeActionAtIndex(unsigned int index, Element* element) {
    CCAction* action = element->actions[index];
    if (action == element->currentAction && !element->currentActionSalvaged) {
        action->retain();
        element->currentActionSalvaged = true;
    }
    element->actions.erase(element->actions.begin() + index);
    // Removing at or before the current position shifts the rest down. With actionIndex 2 and
    // index 0 it becomes 1, and the loop's increment then gives 2, where the action formerly at 3
    // now sits.
    if (element->actionIndex >= static_cast<int>(index)) element->actionIndex--;
    if (element->actions.empty()) {
        if (m_pCurrentTarget == element) {
            m_bCurrentTargetSalvaged = true;
        } else {
            deleteElement(element);
        }
    }
    // Uses the local pointer, as deleteElement() may already have freed the element.
    action->release();
}

void CCActionManager::removeAction(CCAction* pAction) {
    if (!pAction) return;
    Element* element = findElement(pAction->getOriginalTarget());
    if (!element) return;
    auto it = std::find(element->actions.begin(), element->actions.end(), pAction);
    if (it != element->actions.end()) removeActionAtIndex(static_cast<unsigned int>(it - element->actions.begin()), element);
}

void CCActionManager::removeActionByTag(int tag, CCObject* pTarget) {
    Element* element = findElement(pTarget);
    if (!element) return;
    for (unsigned int i = 0; i < element->actions.size(); ++i) {
        CCAction* action = element->actions[i];
        if (action->getTag() == tag && static_cast<CCObject*>(action->getOriginalTarget()) == pTarget) {
            removeActionAtIndex(i, element);
            return;
        }
    }
}

CCAction* CCActionManager::getActionByTag(int tag, CCObject* pTarget) {
    Element* element = findElement(pTarget);
    if (!element) return nullptr;
    for (CCAction* action : element->actions)
        if (action->getTag() == tag) return action;
    return nullptr;
}

unsigned int CCActionManager::numberOfRunningActionsInTarget(CCObject* pTarget) {
    Element* element = findElement(pTarget);
    return element ? static_cast<unsigned int>(element->actions.size()) : 0;
}

void CCActionManager::pauseTarget(CCObject* pTarget) {
    if (Element* element = findElement(pTarget)) element->paused = true;
}

void CCActionManager::resumeTarget(CCObject* pTarget) {
    if (Element* element = findElement(pTarget)) element->paused = false;
}

bool CCActionManager::isTargetPaused(CCObject* pTarget) {
    Element* element = findElement(pTarget);
    return element && element->paused;
}

// Returns just the targets this call paused, so passing the set to resumeTargets() leaves those
// paused earlier as they were.
CCSet* CCActionManager::pauseAllRunningActions() {
    CCSet* paused = CCSet::create();
    for (Element* e : m_elements) {
        if (e->dead || e->paused) continue;
        e->paused = true;
        paused->addObject(e->target);
    }
    return paused;
}

void CCActionManager::resumeTargets(CCSet* targetsToResume) {
    if (!targetsToResume) return;
    for (CCSetIterator it = targetsToResume->begin(); it != targetsToResume->end(); ++it) resumeTarget(*it);
}

void CCActionManager::update(float dt) {
    ++m_nUpdateDepth;
    Element* outerTarget = m_pCurrentTarget;
    bool outerSalvaged = m_bCurrentTargetSalvaged;
    // Elements stay allocated until the end of the frame, and actions may be
    // added or removed while one of them steps.
    for (size_t i = 0; i < m_elements.size(); ++i) {
        // The vector may grow during a step, but it stores pointers, so elt stays valid; a target
        // added now is reached in this same pass.
        Element* elt = m_elements[i];
        if (elt->dead) continue;
        m_pCurrentTarget = elt;
        m_bCurrentTargetSalvaged = false;
        // Tested once per element: pausing a target from one of its own steps takes effect at the
        // next update().
        if (!elt->paused) {
            for (elt->actionIndex = 0; elt->actionIndex < static_cast<int>(elt->actions.size()); ++elt->actionIndex) {
                CCAction* action = elt->actions[static_cast<size_t>(elt->actionIndex)];
                elt->currentAction = action;
                elt->currentActionSalvaged = false;
                action->step(dt);
                if (elt->currentActionSalvaged) {
                    // Removed during its own step; kept alive until now.
                    elt->currentAction = nullptr;
                    action->release();
                } else if (action->isDone()) {
                    action->stop();
                    // Not current any more, so removing it is not deferred.
                    elt->currentAction = nullptr;
                    // Searched by pointer, because step() and stop() may have changed the list.
                    // removeActionAtIndex() also moves actionIndex back, so the next action is not
                    // skipped.
                    auto it = std::find(elt->actions.begin(), elt->actions.end(), action);
                    if (it != elt->actions.end())
                        removeActionAtIndex(static_cast<unsigned int>(it - elt->actions.begin()), elt);
                }
                elt->currentAction = nullptr;
            }
        }
        m_pCurrentTarget = nullptr;
        // Emptied during the frame: removed now, unless an action was added again.
        if (m_bCurrentTargetSalvaged && elt->actions.empty()) deleteElement(elt);
        m_bCurrentTargetSalvaged = false;
    }
    m_pCurrentTarget = outerTarget;
    m_bCurrentTargetSalvaged = outerSalvaged;
    if (--m_nUpdateDepth == 0) purgeDeadElements();
}

}  // namespace cocos2d
