#pragma once
// Root of the model's object tree: a three-valued life state, the two-phase
// destruction (mark now, tear down on the next update) and an owning child
// list that every update walks.

#include <cstdint>

#include "base/shared_ptr.h"

namespace Tessarine {

class QMObject {
public:
    enum { kStateDone = 0, kStateAlive = 1, kStateDestroyPending = 2 };

    QMObject() : state(kStateAlive) {}
    virtual ~QMObject() {}

    // Alive: marks destroy pending and runs OnDestroy; otherwise nothing.
    void Destroy();
    virtual void OnDestroy() {}

    int32_t state;
};

class QMNode : public QMObject {
public:
    QMNode() : parent(nullptr), prevSibling(nullptr), childCount(0) {}
    ~QMNode() override;

    virtual void update(float dt);
    void OnDestroy() override;
    virtual void OnFinalDestroy();
    virtual void OnAddChild(const stl::shared_ptr<QMNode>& child) {}
    virtual void OnDelChild(QMNode* child) {}

    // Unlinks a child of this node; nothing for null or another's child.
    void DeleteChild(QMNode* child);

    QMNode* parent;
    QMNode* prevSibling;
    stl::shared_ptr<QMNode> nextSibling;
    stl::shared_ptr<QMNode> firstChild;
    uint32_t childCount;
};

}  // namespace Tessarine
