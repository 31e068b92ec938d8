/*
 * Checks what stl::shared_ptr's casts and its aliasing constructor do to the reference count. The
 * tests hold a CastDerived through its second base, so a cast has to move the address, and they
 * read a counter kept outside the object to see the moment it dies.
 */
#include <gtest/gtest.h>

#include "base/shared_ptr.h"

namespace shared_ptr_cast_test {

struct CastCounters {
    int destroyed = 0;
};
struct CastBase {
    virtual ~CastBase() {}
};
struct CastPad {
    virtual ~CastPad() {}
    int pad = 7;
};
// CastPad comes first, so the CastBase part normally lies at a non-zero offset and a cast that
// kept the raw address would misread pad.
struct CastDerived : CastPad, CastBase {
    explicit CastDerived(CastCounters* c) : c_(c) {}
    ~CastDerived() override { ++c_->destroyed; }
    CastCounters* c_;
};
struct CastOther : CastBase {};

}  // namespace shared_ptr_cast_test

using namespace shared_ptr_cast_test;

TEST(SharedPtrCastTest, DynamicCastSharesBlockOrIsEmpty) {
    CastCounters c;
    stl::shared_ptr<CastBase> base = stl::shared_ptr_maker<CastDerived>(new CastDerived(&c));
    stl::shared_ptr<CastDerived> d = stl::dynamic_pointer_cast<CastDerived>(base);
    ASSERT_TRUE(d);
    EXPECT_EQ(static_cast<CastBase*>(d.get()), base.get());
    EXPECT_EQ(d->pad, 7);  // adjusted to the derived object, not reinterpreted
    EXPECT_EQ(base.use_count(), 2);

    // The object is not a CastOther, so the failed cast must leave no reference behind: the count
    // stays at 2.
    stl::shared_ptr<CastOther> wrong = stl::dynamic_pointer_cast<CastOther>(base);
    EXPECT_FALSE(wrong);
    EXPECT_EQ(wrong.use_count(), 0);
    EXPECT_EQ(base.use_count(), 2);

    stl::shared_ptr<CastBase> empty;
    EXPECT_FALSE(stl::dynamic_pointer_cast<CastDerived>(empty));

    base.reset();
    EXPECT_EQ(c.destroyed, 0);  // the cast result alone keeps the object
    stl::weak_ptr<CastDerived> w = d;
    d.reset();
    EXPECT_EQ(c.destroyed, 1);
    EXPECT_TRUE(w.expired());
}

TEST(SharedPtrCastTest, StaticCastAndAliasing) {
    CastCounters c;
    stl::shared_ptr<CastBase> base = stl::shared_ptr_maker<CastDerived>(new CastDerived(&c));
    stl::shared_ptr<CastDerived> d = stl::static_pointer_cast<CastDerived>(base);
    EXPECT_EQ(static_cast<CastBase*>(d.get()), base.get());
    EXPECT_EQ(d.use_count(), 2);

    // An aliasing pointer to a member shares the owner's lifetime.
    stl::shared_ptr<int> pad(d, &d->pad);
    EXPECT_EQ(*pad, 7);
    // The three owners are base, d and pad.
    EXPECT_EQ(pad.use_count(), 3);
    base.reset();
    d.reset();
    EXPECT_EQ(c.destroyed, 0);
    pad.reset();
    EXPECT_EQ(c.destroyed, 1);

    // A null target or an empty owner gives an empty pointer.
    stl::shared_ptr<CastBase> none;
    int x = 0;
    // With no owner the result drops even the address of x, whereas std::shared_ptr would keep it.
    EXPECT_FALSE((stl::shared_ptr<int>(none, &x)));
    EXPECT_FALSE(stl::static_pointer_cast<CastDerived>(none));
}
