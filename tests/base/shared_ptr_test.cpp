/*
 * Checks the lifetime rules of stl::shared_ptr and stl::weak_ptr, and at the end the allocator of
 * stl::vector. Objects and counting blocks add to a Counters struct on the test's stack as they
 * go, so a test can tell the end of an object from the end of its block. MakeCounted ties a
 * Tracked to a block that reports its own release; the tests then drop owners one at a time and
 * read the counters in between. A Counters must be declared before the pointers that report to it,
 * since they may still write there while the scope unwinds.
 */
#include "base/shared_ptr.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace shared_ptr_test {

struct Counters {
    int destroyed = 0;  // owned objects
    int freed = 0;      // counting blocks
};

class Tracked {
public:
    explicit Tracked(Counters* c = nullptr, int v = 0) : counters(c), value(v) {}
    // Virtual, so deleting a Derived through a Tracked pointer runs the whole destructor chain. A
    // null counters means the death goes uncounted.
    virtual ~Tracked() {
        if (counters) ++counters->destroyed;
    }
    Counters* counters;
    int value;
};

class Other {
public:
    virtual ~Other() {}
    int tag = 7;
};

// Second base at a non-zero offset, so an upcast adjusts the pointer.
class Derived : public Other, public Tracked {
public:
    explicit Derived(Counters* c) : Tracked(c, 42) {}
};

// A block that also records when it is freed.
class CountingBlock : public stl::_Ref_count_base {
public:
    // The block owns p and deletes it in _Destroy; c is borrowed and must outlive the block.
    CountingBlock(Tracked* p, Counters* c) : ptr(p), counters(c) {}
    // Ends the object but not the block, which may live on for weak pointers.
    void _Destroy() override {
        delete ptr;
        ptr = nullptr;
    }
    void _Delete_this() override {
        // Counted before the delete, because counters is a member and cannot be read afterwards.
        ++counters->freed;
        delete this;
    }

private:
    Tracked* ptr;
    Counters* counters;
};

stl::shared_ptr<Tracked> MakeCounted(Counters* c) {
    Tracked* p = new Tracked(c);
    stl::shared_ptr<Tracked> s;
    // _Reset0 adopts the reference the new block starts with instead of adding one, so the
    // returned pointer is the sole owner.
    s._Reset0(p, new CountingBlock(p, c));
    return s;
}

}  // namespace shared_ptr_test

using shared_ptr_test::Counters;
using shared_ptr_test::Derived;
using shared_ptr_test::Tracked;

TEST(SharedPtrTest, MakerAndMake) {
    Counters c;
    {
        stl::shared_ptr_maker<Tracked> s(new Tracked(&c, 5));
        EXPECT_TRUE(s);
        EXPECT_EQ(s->value, 5);
        EXPECT_EQ((*s).value, 5);
        EXPECT_EQ(s.use_count(), 1);
        // make() without arguments leaves counters null, so the death of m is not counted and
        // c.destroyed ends at 1, not 2.
        stl::shared_ptr<Tracked> m = stl::shared_ptr<Tracked>::make();
        EXPECT_TRUE(m);
        EXPECT_EQ(m->value, 0);
        EXPECT_EQ(m->counters, nullptr);
    }
    EXPECT_EQ(c.destroyed, 1);

    stl::shared_ptr_maker<Tracked> none(nullptr);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.use_count(), 0);
    stl::shared_ptr<Tracked> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(empty.use_count(), 0);
}

TEST(SharedPtrTest, ObjectDiesAtLastSharedReleaseBlockAtLastWeak) {
    Counters c;
    stl::shared_ptr<Tracked> s = shared_ptr_test::MakeCounted(&c);
    stl::shared_ptr<Tracked> s2 = s;
    stl::weak_ptr<Tracked> w1(s);
    stl::weak_ptr<Tracked> w2(w1);
    EXPECT_EQ(s.use_count(), 2);

    s.reset();
    EXPECT_EQ(c.destroyed, 0);
    s2.reset();
    EXPECT_EQ(c.destroyed, 1);
    // The object is gone, but w1 and w2 still need the block to learn that it expired.
    EXPECT_EQ(c.freed, 0);
    EXPECT_TRUE(w1.expired());
    EXPECT_EQ(w1.use_count(), 0);

    w1.reset();
    EXPECT_EQ(c.freed, 0);
    w2.reset();
    EXPECT_EQ(c.freed, 1);
    EXPECT_EQ(c.destroyed, 1);
}

TEST(SharedPtrTest, WithoutWeakPointersBlockGoesWithObject) {
    Counters c;
    stl::shared_ptr<Tracked> s = shared_ptr_test::MakeCounted(&c);
    s.reset();
    EXPECT_EQ(c.destroyed, 1);
    EXPECT_EQ(c.freed, 1);
}

TEST(SharedPtrTest, LockLiveAndExpired) {
    Counters c;
    stl::shared_ptr<Tracked> s = stl::shared_ptr_maker<Tracked>(new Tracked(&c));
    stl::weak_ptr<Tracked> w = s;
    EXPECT_FALSE(w.expired());

    stl::shared_ptr<Tracked> locked = w.lock();
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked.get(), s.get());
    EXPECT_EQ(s.use_count(), 2);
    s.reset();
    EXPECT_EQ(c.destroyed, 0);  // the locked pointer keeps it alive
    locked.reset();
    EXPECT_EQ(c.destroyed, 1);

    EXPECT_TRUE(w.expired());
    EXPECT_FALSE(w.lock());
    // Building from an expired weak pointer gives an empty pointer here, where std::shared_ptr
    // would throw std::bad_weak_ptr.
    stl::shared_ptr<Tracked> fromWeak(w);
    EXPECT_FALSE(fromWeak);
    EXPECT_EQ(c.destroyed, 1);

    stl::weak_ptr<Tracked> none;
    EXPECT_TRUE(none.expired());
    EXPECT_FALSE(none.lock());
}

// _Reset shares a block by adding a reference and does nothing when there is no live block to
// share; _Reset0 replaces the held reference in any case.
TEST(SharedPtrTest, ResetKeepsTargetForNullOrDeadBlock) {
    Counters c, dead;
    stl::shared_ptr<Tracked> s = stl::shared_ptr_maker<Tracked>(new Tracked(&c));
    Tracked* held = s.get();

    s._Reset(nullptr, nullptr);
    EXPECT_EQ(s.get(), held);

    Tracked* p = new Tracked(&dead);
    shared_ptr_test::CountingBlock* block = new shared_ptr_test::CountingBlock(p, &dead);
    stl::shared_ptr<Tracked> gone;
    gone._Reset0(p, block);
    stl::weak_ptr<Tracked> w = gone;  // keeps the block after the object dies
    gone.reset();
    ASSERT_EQ(dead.destroyed, 1);

    s._Reset(p, block);  // no resurrection: the target keeps what it held
    EXPECT_EQ(s.get(), held);
    EXPECT_EQ(s.use_count(), 1);

    stl::shared_ptr<Tracked> fresh;
    // p already points to a deleted object, so the dead block has to be noticed from its count,
    // without touching p.
    fresh._Reset(p, block);
    EXPECT_FALSE(fresh);
    EXPECT_EQ(dead.destroyed, 1);
    EXPECT_EQ(c.destroyed, 0);

    s._Reset0(nullptr, nullptr);  // adopting releases the previous reference
    EXPECT_FALSE(s);
    EXPECT_EQ(c.destroyed, 1);
}

TEST(SharedPtrTest, AssignmentSharesAndReleases) {
    Counters a, b;
    stl::shared_ptr<Tracked> x = stl::shared_ptr_maker<Tracked>(new Tracked(&a));
    stl::shared_ptr<Tracked> y = stl::shared_ptr_maker<Tracked>(new Tracked(&b));

    stl::shared_ptr<Tracked>& alias = x;
    // Self-assignment at count 1: letting go of the old reference before taking the new one would
    // destroy the object.
    x = alias;
    EXPECT_EQ(x.use_count(), 1);

    y = x;
    // y was the sole owner of the second object, so overwriting y destroys it.
    EXPECT_EQ(b.destroyed, 1);
    EXPECT_EQ(x.use_count(), 2);
    EXPECT_EQ(y.get(), x.get());

    y = stl::shared_ptr<Tracked>();  // assigning empty releases
    EXPECT_FALSE(y);
    EXPECT_EQ(x.use_count(), 1);
    x = stl::shared_ptr<Tracked>();
    EXPECT_FALSE(x);
    EXPECT_EQ(a.destroyed, 1);

    stl::shared_ptr<Tracked> m = stl::shared_ptr_maker<Tracked>(new Tracked(&a));
    stl::shared_ptr<Tracked> moved = std::move(m);
    EXPECT_FALSE(m);
    EXPECT_EQ(moved.use_count(), 1);
    moved = nullptr;
    EXPECT_EQ(a.destroyed, 2);
}

TEST(SharedPtrTest, UpcastAssignmentSharesBlock) {
    Counters c;
    stl::shared_ptr<Derived> d = stl::shared_ptr_maker<Derived>(new Derived(&c));
    stl::shared_ptr<Tracked> base;
    base = d;
    EXPECT_EQ(base.get(), static_cast<Tracked*>(d.get()));
    // Compared as void* because comparing the typed pointers would convert d to its base first and
    // hide the offset.
    EXPECT_NE(static_cast<void*>(base.get()), static_cast<void*>(d.get()));
    EXPECT_EQ(base->value, 42);
    EXPECT_EQ(d.use_count(), 2);
    EXPECT_EQ(base.use_count(), 2);

    stl::weak_ptr<Derived> wd = d;
    stl::weak_ptr<Tracked> wb = wd;
    EXPECT_EQ(wb.lock().get(), base.get());

    d.reset();
    EXPECT_EQ(base.use_count(), 1);
    EXPECT_EQ(c.destroyed, 0);
    base.reset();
    EXPECT_EQ(c.destroyed, 1);  // through the virtual destructor, once
    EXPECT_TRUE(wb.expired());

    // A weak pointer converted from an expired one is empty.
    stl::weak_ptr<Tracked> late = wd;
    EXPECT_TRUE(late.expired());
}

TEST(SharedPtrTest, WeakAssignmentMovesBetweenBlocks) {
    Counters a, b;
    stl::shared_ptr<Tracked> x = shared_ptr_test::MakeCounted(&a);
    stl::shared_ptr<Tracked> y = shared_ptr_test::MakeCounted(&b);
    stl::weak_ptr<Tracked> w = x;
    x.reset();
    EXPECT_EQ(a.destroyed, 1);
    EXPECT_EQ(a.freed, 0);
    w = y;  // releases the weak reference on the first block
    EXPECT_EQ(a.freed, 1);
    EXPECT_EQ(w.lock().get(), y.get());
    stl::weak_ptr<Tracked>& alias = w;
    // Self-assignment must keep the weak reference; if it were lost, the block would already be
    // freed when y is reset.
    w = alias;
    y.reset();
    EXPECT_EQ(b.destroyed, 1);
    EXPECT_EQ(b.freed, 0);
    w.reset();
    EXPECT_EQ(b.freed, 1);
}

TEST(SharedPtrTest, ComparisonByPointer) {
    stl::shared_ptr<int> a = stl::shared_ptr<int>::make(1);
    stl::shared_ptr<int> b = a;
    stl::shared_ptr<int> c = stl::shared_ptr<int>::make(1);
    EXPECT_TRUE(a == b);
    // Both integers are 1, so the inequality shows that addresses are compared, not values.
    EXPECT_TRUE(a != c);
    EXPECT_TRUE(stl::shared_ptr<int>() == nullptr);
    EXPECT_TRUE(a != nullptr);
}

TEST(KdxAllocatorTest, VectorUsesAllocator) {
    static_assert(std::is_same<stl::vector<int>::allocator_type, stl::kdx_allocator<int>>::value, "");
    static_assert(
        std::is_same<stl::kdx_allocator<int>::rebind<double>::other, stl::kdx_allocator<double>>::value, "");
    stl::vector<int> v;
    for (int i = 0; i < 1000; ++i) v.push_back(i);
    EXPECT_EQ(v.size(), 1000u);
    EXPECT_EQ(v[999], 999);
    stl::kdx_allocator<int> ai;
    stl::kdx_allocator<double> ad(ai);
    // Equal allocators may free each other's memory, even across value types.
    EXPECT_TRUE(ai == ad);
    EXPECT_FALSE(ai != ad);
    double* p = ad.allocate(4);
    p[3] = 1.5;
    ad.deallocate(p, 4);
}
