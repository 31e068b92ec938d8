/*
 * Checks the life cycle of a tree of nodes: Destroy marks a node and its live children as pending,
 * and the next update runs the final hook and moves the node to done. A probe node writes each
 * hook it receives into a shared log, so the tests can compare the exact order of calls across
 * parent and children. Trees are linked by hand, then driven through Destroy, update or
 * DeleteChild, and afterwards both the log and the links are checked. Forward links own the nodes
 * and backward links do not, so several tests drop their own pointers to see when a node really
 * goes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "unit/QMObject.h"

using Tessarine::QMNode;
using Tessarine::QMObject;

namespace qmobject_test {

// Records every hook with its node's name, in call order.
class Probe : public QMNode {
public:
    // The destructor also writes to the log, so a test has to declare the log before its nodes;
    // locals are destroyed in reverse order.
    Probe(std::vector<std::string>* log, const std::string& name) : log_(log), name_(name) {}
    ~Probe() override {
        if (log_) log_->push_back("~" + name_);
    }
    void update(float dt) override {
        // The entry is written before the base call, so a parent's line comes ahead of the lines
        // its children add during the walk.
        log_->push_back("update " + name_);
        QMNode::update(dt);
    }
    void OnDestroy() override {
        log_->push_back("OnDestroy " + name_);
        QMNode::OnDestroy();
    }
    void OnFinalDestroy() override {
        log_->push_back("OnFinalDestroy " + name_);
        QMNode::OnFinalDestroy();
    }
    // The entry carries the name of the parent that lost a child, not the name of the child.
    void OnDelChild(QMNode* child) override { log_->push_back("OnDelChild " + name_); }

    std::vector<std::string>* log_;
    std::string name_;
};

// No operation of the model links children, so the tests link them by hand
// the way the list is defined: owning forward links, raw backward links.
void LinkChildren(QMNode& parent, const std::vector<stl::shared_ptr<QMNode>>& children) {
    // The parent must have no children yet, because firstChild is simply overwritten. The list
    // takes its own share of each node, so a child is kept alive by the list and by any pointer
    // the test still holds.
    QMNode* prev = nullptr;
    for (const auto& child : children) {
        child->parent = &parent;
        child->prevSibling = prev;
        if (prev)
            prev->nextSibling = child;
        else
            parent.firstChild = child;
        prev = child.get();
    }
    parent.childCount = static_cast<uint32_t>(children.size());
}

stl::shared_ptr<QMNode> MakeProbe(std::vector<std::string>* log, const std::string& name) {
    return stl::shared_ptr<QMNode>(stl::shared_ptr_maker<Probe>(new Probe(log, name)));
}

std::vector<QMNode*> ChildList(const QMNode& parent) {
    std::vector<QMNode*> out;
    // This follows the owning links alone, so its result is the list as the parent holds it.
    for (QMNode* c = parent.firstChild.get(); c; c = c->nextSibling.get()) out.push_back(c);
    return out;
}

// Every backward link and the parent link agree with the forward chain.
bool LinksConsistent(const QMNode& parent) {
    QMNode* prev = nullptr;
    uint32_t n = 0;
    for (QMNode* c = parent.firstChild.get(); c; c = c->nextSibling.get()) {
        if (c->parent != &parent || c->prevSibling != prev) return false;
        prev = c;
        ++n;
    }
    // The count is compared as well, so an unlink that repairs the chain but forgets childCount is
    // caught.
    return n == parent.childCount;
}

}  // namespace qmobject_test

using namespace qmobject_test;

TEST(QMObjectTreeTest, ConstructionState) {
    std::vector<std::string> log;
    Probe p(&log, "p");
    EXPECT_EQ(p.state, QMObject::kStateAlive);
    EXPECT_EQ(p.parent, nullptr);
    EXPECT_EQ(p.prevSibling, nullptr);
    EXPECT_FALSE(p.nextSibling);
    EXPECT_FALSE(p.firstChild);
    EXPECT_EQ(p.childCount, 0u);
}

TEST(QMObjectTreeTest, DestroyRunsHookOnlyWhenAlive) {
    struct Case {
        int32_t before;
        int32_t after;
        bool hook;
    };
    const Case cases[] = {
        {QMObject::kStateAlive, QMObject::kStateDestroyPending, true},
        {QMObject::kStateDestroyPending, QMObject::kStateDestroyPending, false},
        {QMObject::kStateDone, QMObject::kStateDone, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        Probe p(&log, "p");
        // The state is set directly so that each starting point can be tried without running the
        // steps that lead to it.
        p.state = c.before;
        p.Destroy();
        EXPECT_EQ(p.state, c.after) << c.before;
        EXPECT_EQ(log.size(), c.hook ? 1u : 0u) << c.before;
        log.clear();
        p.Destroy();  // a second call never runs the hook again
        EXPECT_TRUE(log.empty()) << c.before;
    }
}

TEST(QMObjectTreeTest, UpdateOnPendingRunsFinalDestroyOnce) {
    std::vector<std::string> log;
    Probe p(&log, "p");
    p.Destroy();
    log.clear();
    p.update(0.0f);
    EXPECT_EQ(p.state, QMObject::kStateDone);
    EXPECT_EQ(log, (std::vector<std::string>{"update p", "OnFinalDestroy p"}));
    log.clear();
    p.update(0.0f);
    p.update(1.0f);
    // A node that is done can still be updated. The probe logs the call, but the final hook does
    // not run again and the state stays as it is.
    EXPECT_EQ(log, (std::vector<std::string>{"update p", "update p"}));
    EXPECT_EQ(p.state, QMObject::kStateDone);
}

TEST(QMObjectTreeTest, WalksOnNodeWithoutChildrenDoNothing) {
    QMNode n;
    n.update(0.5f);
    EXPECT_EQ(n.state, QMObject::kStateAlive);
    n.Destroy();
    EXPECT_EQ(n.state, QMObject::kStateDestroyPending);
    // Calling the hook directly leaves the state pending; it is the update below that moves the
    // node to done. Both runs have to cope with an empty list.
    n.OnFinalDestroy();
    EXPECT_FALSE(n.firstChild);
    EXPECT_EQ(n.childCount, 0u);
    n.update(0.0f);
    EXPECT_EQ(n.state, QMObject::kStateDone);
}

TEST(QMObjectTreeTest, UpdateWalksChildrenByState) {
    std::vector<std::string> log;
    Probe root(&log, "root");
    auto a = MakeProbe(&log, "a");
    auto b = MakeProbe(&log, "b");
    auto c = MakeProbe(&log, "c");
    LinkChildren(root, {a, b, c});
    b->state = QMObject::kStateDestroyPending;
    c->state = QMObject::kStateDone;
    QMNode* bRaw = b.get();
    b.reset();  // the list alone owns b now

    root.update(0.25f);
    // The live child a is updated. The pending b gets its final hook without an update, is
    // unlinked, and is destroyed once the list lets go of it. The finished c is skipped but stays
    // linked.
    EXPECT_EQ(log, (std::vector<std::string>{"update root", "update a", "OnFinalDestroy b", "OnDelChild root",
                                             "~b"}));
    EXPECT_EQ(ChildList(root), (std::vector<QMNode*>{a.get(), c.get()}));
    EXPECT_TRUE(LinksConsistent(root));
    (void)bRaw;
}

TEST(QMObjectTreeTest, OnDestroyMarksLiveChildren) {
    std::vector<std::string> log;
    Probe root(&log, "root");
    auto a = MakeProbe(&log, "a");
    auto b = MakeProbe(&log, "b");
    LinkChildren(root, {a, b});
    b->state = QMObject::kStateDone;
    root.Destroy();
    // Destroy passes down to children that are still alive and leaves the finished b alone.
    // Nothing is unlinked yet, so the count stays 2.
    EXPECT_EQ(log, (std::vector<std::string>{"OnDestroy root", "OnDestroy a"}));
    EXPECT_EQ(a->state, QMObject::kStateDestroyPending);
    EXPECT_EQ(b->state, QMObject::kStateDone);
    EXPECT_EQ(root.childCount, 2u);
}

TEST(QMObjectTreeTest, FinalDestroyTearsDownList) {
    std::vector<std::string> log;
    Probe root(&log, "root");
    auto a = MakeProbe(&log, "a");
    auto b = MakeProbe(&log, "b");
    LinkChildren(root, {a, b});
    a->state = QMObject::kStateDestroyPending;
    // Pending without its OnDestroy having reached b: the teardown marks it.
    root.state = QMObject::kStateDestroyPending;
    root.update(0.0f);
    // a was already pending: no second OnDestroy; b is marked first.
    EXPECT_EQ(log, (std::vector<std::string>{"update root", "OnFinalDestroy root", "OnFinalDestroy a",
                                             "OnDestroy b", "OnFinalDestroy b"}));
    EXPECT_FALSE(root.firstChild);
    EXPECT_EQ(root.childCount, 0u);
    // The test's own pointers keep both nodes readable here. The links are cleared, yet the state
    // remains pending, since the teardown runs the final hook without moving the children to done.
    for (auto* n : {a.get(), b.get()}) {
        EXPECT_EQ(n->parent, nullptr);
        EXPECT_EQ(n->prevSibling, nullptr);
        EXPECT_FALSE(n->nextSibling);
        EXPECT_EQ(n->state, QMObject::kStateDestroyPending);
    }
}

TEST(QMObjectTreeTest, DeleteChildUnlinksAtEachPosition) {
    // The three positions need different repairs: the first moves firstChild, the middle one joins
    // its neighbours, and the last ends the chain.
    for (size_t victim = 0; victim < 3; ++victim) {
        std::vector<std::string> log;
        Probe root(&log, "root");
        std::vector<stl::shared_ptr<QMNode>> kids = {MakeProbe(&log, "a"), MakeProbe(&log, "b"),
                                                     MakeProbe(&log, "c")};
        LinkChildren(root, kids);
        QMNode* gone = kids[victim].get();
        root.DeleteChild(gone);
        std::vector<QMNode*> expect;
        for (size_t i = 0; i < kids.size(); ++i)
            if (i != victim) expect.push_back(kids[i].get());
        EXPECT_EQ(ChildList(root), expect) << victim;
        EXPECT_TRUE(LinksConsistent(root)) << victim;
        EXPECT_EQ(gone->parent, nullptr);
        EXPECT_EQ(gone->prevSibling, nullptr);
        EXPECT_FALSE(gone->nextSibling);
        // DeleteChild only unlinks and tells the parent; it does not run the child's destroy
        // hooks.
        EXPECT_EQ(log, (std::vector<std::string>{"OnDelChild root"})) << victim;
    }
}

TEST(QMObjectTreeTest, DeleteChildOfAnotherOrNullChangesNothing) {
    std::vector<std::string> log;
    Probe root(&log, "root");
    Probe other(&log, "other");
    auto a = MakeProbe(&log, "a");
    auto b = MakeProbe(&log, "b");
    auto x = MakeProbe(&log, "x");
    LinkChildren(root, {a, b});
    LinkChildren(other, {x});
    // Null, another parent's child and the node itself are all refused before any link or hook is
    // touched. x has to stay in its own list.
    root.DeleteChild(nullptr);
    root.DeleteChild(x.get());
    root.DeleteChild(&root);
    EXPECT_EQ(ChildList(root), (std::vector<QMNode*>{a.get(), b.get()}));
    EXPECT_TRUE(LinksConsistent(root));
    EXPECT_TRUE(LinksConsistent(other));
    EXPECT_TRUE(log.empty());
}

// A child owned only by the list survives its own unlinking long enough for
// the hook, then goes.
TEST(QMObjectTreeTest, DeleteChildOwnedOnlyByListIsSafe) {
    std::vector<std::string> log;
    Probe root(&log, "root");
    auto a = MakeProbe(&log, "a");
    auto b = MakeProbe(&log, "b");
    LinkChildren(root, {a, b});
    QMNode* raw = b.get();
    b.reset();
    root.DeleteChild(raw);
    // The hook comes before the destructor, so the child is still a whole object when its parent
    // is told.
    EXPECT_EQ(log, (std::vector<std::string>{"OnDelChild root", "~b"}));
    EXPECT_EQ(ChildList(root), (std::vector<QMNode*>{a.get()}));
}

TEST(QMObjectTreeTest, DestructorReleasesChildren) {
    std::vector<std::string> log;
    {
        Probe root(&log, "root");
        LinkChildren(root, {MakeProbe(&log, "a"), MakeProbe(&log, "b")});
    }
    ASSERT_EQ(log.size(), 3u);
    // A destructor body runs before the members and base are released, so the parent's entry is
    // first. The order of the two children is left open, hence the search.
    EXPECT_EQ(log[0], "~root");
    EXPECT_NE(std::find(log.begin(), log.end(), "~a"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "~b"), log.end());
}

// A long sibling chain is released without one stack frame per sibling.
TEST(QMObjectTreeTest, LongSiblingChainReleases) {
    QMNode* root = new QMNode;
    std::vector<stl::shared_ptr<QMNode>> kids;
    const int kCount = 200000;
    kids.reserve(kCount);
    for (int i = 0; i < kCount; ++i) kids.push_back(stl::shared_ptr<QMNode>::make());
    LinkChildren(*root, kids);
    // The last node goes only if the release reaches the far end of the chain, so watching it
    // covers all 200000.
    stl::weak_ptr<QMNode> last = kids.back();
    // The vector has to let go first; otherwise it would still own the nodes and deleting the root
    // would release none of them.
    kids.clear();
    delete root;
    EXPECT_TRUE(last.expired());
}
