/*
 * Checks the byte buffer's capacity rule, creation, copying, hand-over and shortening. Each array
 * keeps at least one byte beyond its length, which lets shortening write a terminating zero.
 * Objects are made with one reference owned by the caller, so the tests release them by hand, and
 * a detached buffer must be freed separately.
 */
#include "cocos2d/CCByteArray.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace cocos2d;

namespace ccbytearray_test {

struct CapacityCase {
    uint32_t length;
    uint32_t capacity;
};

// The rule is (length + 8) with the low three bits cleared: 15 gives 23, then 16, while 16 gives
// 24. The last entry is the largest length whose sum still fits in 32 bits: 0xFFFFFFF7 + 8 =
// 0xFFFFFFFF, rounded down to 0xFFFFFFF8.
const CapacityCase kCapacityCases[] = {
    {0, 8}, {1, 8}, {7, 8}, {8, 16}, {9, 16}, {15, 16}, {16, 24}, {100, 104}, {0xFFFFFFF0u, 0xFFFFFFF8u},
    {0xFFFFFFF7u, 0xFFFFFFF8u},
};

}  // namespace ccbytearray_test

TEST(CCByteArrayTest, CapacityIsLengthPlusEightRoundedDownToEight) {
    for (const auto& c : ccbytearray_test::kCapacityCases) {
        EXPECT_EQ(CCByteArray::capacityForLength(c.length), c.capacity) << c.length;
        EXPECT_GT(c.capacity, c.length) << "no spare byte for " << c.length;
    }
    for (uint32_t len : {0u, 1u, 7u, 8u, 9u, 100u}) {
        CCByteArray* a = CCByteArray::create(len);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getLength(), len);
        EXPECT_EQ(a->getCapacity(), CCByteArray::capacityForLength(len));
        EXPECT_NE(a->getData(), nullptr);
        a->getData()[len] = 0;  // the spare byte is there (ASan would object otherwise)
        EXPECT_EQ(a->retainCount(), 1u);
        // The caller owns the only reference and no pool will release it later.
        EXPECT_EQ(a->autoreleaseCount(), 0u);
        a->release();
    }
}

TEST(CCByteArrayTest, CreateFromDataCopiesOrLeavesUnset) {
    const char text[] = "hello world";
    CCByteArray* a = CCByteArray::create(text, 11);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getLength(), 11u);
    EXPECT_EQ(std::memcmp(a->getData(), text, 11), 0);
    a->release();

    // Without source data the bytes are left unset, so only the length and the pointer can be
    // checked.
    CCByteArray* b = CCByteArray::create(nullptr, 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getLength(), 5u);
    EXPECT_NE(b->getData(), nullptr);
    b->release();
}

TEST(CCByteArrayTest, LengthsWhoseBufferOverflowsAreRefused) {
    // From this length on, adding 8 wraps past 32 bits: 0xFFFFFFF8 + 8 becomes 0, so creation
    // returns null.
    EXPECT_EQ(CCByteArray::create(0xFFFFFFF8u), nullptr);
    EXPECT_EQ(CCByteArray::create(0xFFFFFFFFu), nullptr);
    const char x = 'x';
    EXPECT_EQ(CCByteArray::create(&x, 0xFFFFFFFFu), nullptr);
}

TEST(CCByteArrayTest, CopyIsIndependent) {
    CCByteArray* a = CCByteArray::create("abcdef", 6);
    ASSERT_NE(a, nullptr);
    CCByteArray* c = static_cast<CCByteArray*>(a->copy());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_NE(c->getData(), a->getData());
    EXPECT_EQ(c->getLength(), 6u);
    EXPECT_EQ(std::memcmp(c->getData(), "abcdef", 6), 0);
    // Writing to the source after copying proves that the two don't share a buffer.
    a->getData()[0] = 'z';
    EXPECT_EQ(c->getData()[0], 'a');
    EXPECT_EQ(c->retainCount(), 1u);
    c->release();

    // Detaching leaves the array without a buffer; copying it must still give an object, of length
    // 0.
    delete[] a->detach();
    CCByteArray* empty = static_cast<CCByteArray*>(a->copy());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getLength(), 0u);
    empty->release();
    a->release();
}

TEST(CCByteArrayTest, DetachHandsOverTheBuffer) {
    CCByteArray* a = CCByteArray::create("abc", 3);
    ASSERT_NE(a, nullptr);
    unsigned char* p = a->detach();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(a->getLength(), 0u);
    EXPECT_EQ(a->getData(), nullptr);
    // A second detach has nothing left to give, so the buffer can't be handed to two owners.
    EXPECT_EQ(a->detach(), nullptr);
    a->release();  // frees nothing: the buffer is ours now
    EXPECT_EQ(std::memcmp(p, "abc", 3), 0);
    delete[] p;
}

TEST(CCByteArrayTest, SetLengthOnlyLowersAndTerminates) {
    CCByteArray* a = CCByteArray::create("abcdef", 6);
    ASSERT_NE(a, nullptr);
    // Growing is refused even though the capacity for length 6 is 8 and a seventh byte would fit.
    EXPECT_FALSE(a->setLength(7));
    EXPECT_EQ(a->getLength(), 6u);
    EXPECT_TRUE(a->setLength(6));
    // At full length the zero goes into the spare byte just past the data.
    EXPECT_EQ(a->getData()[6], 0);
    EXPECT_TRUE(a->setLength(2));
    EXPECT_EQ(a->getLength(), 2u);
    EXPECT_EQ(a->getData()[2], 0);
    EXPECT_TRUE(a->setLength(0));
    EXPECT_EQ(a->getLength(), 0u);
    a->release();
}
