/*
 * Checks intrusive reference counting with two small classes that add to a caller's counter when
 * destroyed, which keeps a deletion visible after the object is gone. Probe has no interface id
 * and Node has one; between them they go through raw AddRef and Release, the REF holder,
 * aggregation, interface queries and several threads. The counters are declared ahead of the
 * holders, so they are still alive when a holder's destructor deletes its object.
 */
#include "base/VIUnknown.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace viunknown_test {

// Counts its own destruction; no interface id of its own.
class Probe : public AuxIUnknown<Probe> {
public:
    explicit Probe(int* deaths) : deaths(deaths) {}
    ~Probe() override { ++*deaths; }

private:
    int* deaths;
};

const KDX_IID kNodeIid = 0x5F3A11C24E0B7D19ULL;

// A class with an interface id.
class Node : public AuxIUnknown<Node> {
public:
    explicit Node(int* deaths) : deaths(deaths) {}
    ~Node() override { ++*deaths; }
    // Answers to 0 as well as to kNodeIid. A hit that is stored adds a reference, which the asker
    // must release.
    bool QueryInterface(KDX_IID iid, void** out) override { return QueryOwnInterface(kNodeIid, iid, out); }

private:
    int* deaths;
};

}  // namespace viunknown_test

using viunknown_test::kNodeIid;
using viunknown_test::Node;
using viunknown_test::Probe;

TEST(VIUnknownTest, NewObjectStartsAtOneAndLastReleaseDeletes) {
    int deaths = 0;
    Probe* p = new Probe(&deaths);
    EXPECT_EQ(p->GetRefCount(), 1);
    // AddRef and Release answer the new count. The Release that answers 0 has already run the
    // destructor, so after it only the counter may be read.
    EXPECT_EQ(p->AddRef(), 2);
    EXPECT_EQ(p->Release(), 1);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(p->Release(), 0);
    EXPECT_EQ(deaths, 1);
}

TEST(VIUnknownTest, RefSelfAndSameObjectAssignmentKeepCount) {
    int deaths = 0;
    REF<Probe> a;
    Probe* p = a.CreateInstance(&deaths);
    REF<Probe> b(a);
    ASSERT_EQ(p->GetRefCount(), 2);

    // The three assignments store the pointer that a already holds, so the count must stay at 2,
    // one for a and one for b. An extra AddRef would show as 3, an extra Release as 1.
    REF<Probe>& alias = a;
    a = alias;
    EXPECT_EQ(p->GetRefCount(), 2);
    a = p;
    EXPECT_EQ(p->GetRefCount(), 2);
    a = b;
    EXPECT_EQ(p->GetRefCount(), 2);
    EXPECT_EQ(a.get(), p);
    EXPECT_EQ(deaths, 0);
}

TEST(VIUnknownTest, RefNullAssignmentReleases) {
    int deaths = 0;
    REF<Probe> a;
    a.CreateInstance(&deaths);
    a = nullptr;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(a.get(), nullptr);
    a = nullptr;  // holding nothing: nothing to release
    EXPECT_EQ(deaths, 1);
}

TEST(VIUnknownTest, RefCreateInstanceAdoptsFirstReference) {
    int deaths1 = 0, deaths2 = 0;
    {
        REF<Probe> a;
        Probe* first = a.CreateInstance(&deaths1);
        // The holder takes over the count of 1 that a new object starts with; adding another would
        // leave the object alive after the holder is gone.
        EXPECT_EQ(first->GetRefCount(), 1);
        Probe* second = a.CreateInstance(&deaths2);  // replaces and releases the first
        EXPECT_EQ(deaths1, 1);
        EXPECT_EQ(second->GetRefCount(), 1);
        EXPECT_EQ(a.get(), second);
    }
    EXPECT_EQ(deaths2, 1);
}

TEST(VIUnknownTest, RefFromRawPointerAddsReference) {
    int deaths = 0;
    Probe* p = new Probe(&deaths);
    {
        REF<Probe> a;
        a = p;
        EXPECT_EQ(p->GetRefCount(), 2);
        p->Release();  // the creator's reference
        EXPECT_EQ(p->GetRefCount(), 1);
        REF<Probe> b = a;
        EXPECT_EQ(p->GetRefCount(), 2);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(VIUnknownTest, AggregatedObjectForwardsToOuterAndNeverDeletesItself) {
    int outerDeaths = 0, innerDeaths = 0;
    Node* outer = new Node(&outerDeaths);
    Probe* inner = new Probe(&innerDeaths);
    inner->SetOuter(outer);

    // Counting on the inner object moves the outer's count from 1 to 2. SetOuter itself took no
    // reference, or this would answer 3.
    EXPECT_EQ(inner->AddRef(), 2);
    EXPECT_EQ(outer->GetRefCount(), 2);
    EXPECT_EQ(inner->GetRefCount(), 1);
    EXPECT_EQ(inner->Release(), 1);
    EXPECT_EQ(inner->Release(), 0);  // drops the outer's last reference
    EXPECT_EQ(outerDeaths, 1);
    EXPECT_EQ(innerDeaths, 0);
    EXPECT_EQ(inner->GetRefCount(), 1);

    // The outer object is deleted by now, so the link has to go first; otherwise the last Release
    // would be forwarded to freed memory and the inner object would stay.
    inner->SetOuter(nullptr);
    inner->Release();
    EXPECT_EQ(innerDeaths, 1);
}

TEST(VIUnknownTest, AggregatedObjectForwardsQueries) {
    int outerDeaths = 0, innerDeaths = 0;
    REF<Node> outer;
    outer.CreateInstance(&outerDeaths);
    REF<Probe> inner;
    inner.CreateInstance(&innerDeaths);
    inner->SetOuter(outer);

    void* out = nullptr;
    EXPECT_TRUE(inner->QueryInterface(kNodeIid, &out));
    EXPECT_EQ(out, static_cast<void*>(outer.get()));
    EXPECT_EQ(outer->GetRefCount(), 2);
    outer->Release();
    // The inner holder is destroyed before the outer one. Still linked, its Release would take the
    // outer's last reference, and the outer holder would then release a deleted object.
    inner->SetOuter(nullptr);
}

TEST(VIUnknownTest, QueryInterfaceWithoutIdFailsAndStoresNull) {
    int deaths = 0;
    REF<Probe> p;
    p.CreateInstance(&deaths);
    int dummy = 0;
    // Points at something beforehand, so that the null stored on failure can be seen.
    void* out = &dummy;
    EXPECT_FALSE(p->QueryInterface(0, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(p->QueryInterface(kNodeIid, nullptr));
    EXPECT_EQ(p->GetRefCount(), 1);
}

TEST(VIUnknownTest, QueryInterfaceWithOwnId) {
    struct Case {
        KDX_IID iid;
        bool found;
    };
    const Case cases[] = {{0, true}, {kNodeIid, true}, {kNodeIid + 1, false}};
    int deaths = 0;
    REF<Node> n;
    n.CreateInstance(&deaths);
    for (const Case& c : cases) {
        int dummy = 0;
        void* out = &dummy;
        EXPECT_EQ(n->QueryInterface(c.iid, &out), c.found) << c.iid;
        if (c.found) {
            EXPECT_EQ(out, static_cast<void*>(n.get()));
            EXPECT_EQ(n->GetRefCount(), 2);
            // Gives back the reference of the query, so that the next row starts from 1 again.
            n->Release();
        } else {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(n->GetRefCount(), 1);
        }
    }
    // Asked without a place to store the result: answers, takes no reference.
    EXPECT_TRUE(n->QueryInterface(kNodeIid, nullptr));
    EXPECT_EQ(n->GetRefCount(), 1);
}

TEST(VIUnknownTest, CountIsAtomicAcrossThreads) {
    int deaths = 0;
    REF<Probe> p;
    p.CreateInstance(&deaths);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&p] {
            for (int i = 0; i < 10000; ++i) {
                // Copying adds a reference and leaving the loop body drops it, 40000 times over
                // four threads. A lost update would leave the count off 1 or delete the object
                // early.
                REF<Probe> copy = p;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(p->GetRefCount(), 1);
    EXPECT_EQ(deaths, 0);
}
