/*
 * Destroys a tree of nodes in two steps: the destroy mark travels down the tree at once, while the
 * teardown waits for an update, so a node can be destroyed while its tree is being walked. A
 * parent owns its first child and each child owns its next sibling; parent and prevSibling are
 * plain back pointers, cleared when a node is unlinked.
 */
#include "unit/QMObject.h"

namespace Tessarine {

void QMObject::Destroy() {
    // Only the first call counts, so OnDestroy is not repeated and a finished node is not marked
    // again.
    if (state != kStateAlive) return;
    state = kStateDestroyPending;
    OnDestroy();
}

QMNode::~QMNode() {
    // Releasing a sibling chain link by link keeps the depth flat: each
    // node's next sibling is taken out before the node itself may go.
    stl::shared_ptr<QMNode> next = std::move(nextSibling);
    // A sibling held elsewhere ends the loop and keeps the rest of its chain.
    while (next && next.unique()) {
        stl::shared_ptr<QMNode> after = std::move(next->nextSibling);
        next = std::move(after);
    }
    next.reset();
    stl::shared_ptr<QMNode> child = std::move(firstChild);
    child.reset();
}

void QMNode::update(float dt) {
    if (state == kStateDestroyPending) {
        state = kStateDone;
        OnFinalDestroy();
    }
    if (state == kStateDone) return;

    stl::shared_ptr<QMNode> child = firstChild;
    while (child) {
        // Taken before the child is handled, because DeleteChild clears the child's own link.
        stl::shared_ptr<QMNode> next = child->nextSibling;
        if (child->state == kStateDestroyPending) {
            child->OnFinalDestroy();
            DeleteChild(child.get());
        } else if (child->state == kStateAlive) {
            child->update(dt);
        }
        child = std::move(next);
    }
}

void QMNode::OnDestroy() {
    stl::shared_ptr<QMNode> child = firstChild;
    while (child) {
        stl::shared_ptr<QMNode> next = child->nextSibling;
        child->Destroy();
        child = std::move(next);
    }
}

void QMNode::OnFinalDestroy() {
    stl::shared_ptr<QMNode> child = firstChild;
    while (child) {
        stl::shared_ptr<QMNode> next = child->nextSibling;
        // A child still alive gets its OnDestroy here, before its teardown; a pending one is not
        // told twice.
        child->Destroy();
        child->OnFinalDestroy();
        child->parent = nullptr;
        child->prevSibling = nullptr;
        child->nextSibling.reset();
        child = std::move(next);
    }
    firstChild.reset();
    childCount = 0;
}

void QMNode::DeleteChild(QMNode* child) {
    if (!child || child->parent != this) return;
    // Hold the child (and its successor) while the links are rewritten.
    stl::shared_ptr<QMNode> next = child->nextSibling;
    // Keeps the child alive once the list lets go, so OnDelChild gets a valid pointer.
    stl::shared_ptr<QMNode> self;
    if (firstChild.get() == child) {
        self = firstChild;
        firstChild = next;
    }
    if (child->prevSibling) {
        if (!self) self = child->prevSibling->nextSibling;
        child->prevSibling->nextSibling = next;
    }
    if (next) next->prevSibling = child->prevSibling;
    child->parent = nullptr;
    child->prevSibling = nullptr;
    child->nextSibling.reset();
    if (childCount > 0) --childCount;
    OnDelChild(child);
}

}  // namespace Tessarine
