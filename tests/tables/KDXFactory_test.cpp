// Class-id registries: first registration wins, unknown ids create nothing,
// every creation is a new instance with one count, zero-filled fields.

#include "tables/KDXFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/VIUnknown.h"

namespace kdxfactory_test {

std::atomic<int> g_factoryLive{0};

class FactoryTestBase : public AuxIUnknown<FactoryTestBase, VIUnknown, true, _AuxAllocator> {
public:
    FactoryTestBase() { ++g_factoryLive; }
    ~FactoryTestBase() override { --g_factoryLive; }
    virtual int Kind() const = 0;
};

class FactoryTestFirst : public FactoryTestBase {
public:
    FactoryTestFirst() {}
    int Kind() const override { return 1; }
    // Left alone by the constructor: the creator's zero fill gives 0.
    int32_t untouched;
    unsigned char block[16];
};

class FactoryTestSecond : public FactoryTestBase {
public:
    int Kind() const override { return 2; }
};

// Two families, so each test can use a registry no other test filled.
struct FactoryFamilyA {};
struct FactoryFamilyB {};

template <class Family>
class FactoryTestBaseOf : public FactoryTestBase {};

typedef KDXFactoryT<unsigned long long, FactoryTestBase> FactoryTestRegistry;

}  // namespace kdxfactory_test

using kdxfactory_test::FactoryTestBase;
using kdxfactory_test::FactoryTestFirst;
using kdxfactory_test::FactoryTestRegistry;
using kdxfactory_test::FactoryTestSecond;
using kdxfactory_test::g_factoryLive;

// One registry per family for the whole program: the tests below share it and
// use ids of their own.
TEST(KDXFactoryRegistry, FirstRegistrationOfAnIdWins) {
    FactoryTestRegistry* reg = FactoryTestRegistry::GetInstance();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg, FactoryTestRegistry::GetInstance());
    reg->Register(0x5001ULL, &KDXFactoryCreatorImplT<FactoryTestFirst, FactoryTestBase>::sm_Factory, "first");
    reg->Register(0x5001ULL, &KDXFactoryCreatorImplT<FactoryTestSecond, FactoryTestBase>::sm_Factory, "second");
    reg->Register(0x5002ULL, &KDXFactoryCreatorImplT<FactoryTestSecond, FactoryTestBase>::sm_Factory, "other");
    reg->Register(0x5003ULL, nullptr, "none");

    // Each id listed once, with its first name (also when the test repeats).
    std::map<unsigned long long, std::vector<std::string>> names;
    for (const auto& entry : reg->GetRegistrations()) names[entry.first].push_back(entry.second);
    EXPECT_EQ(names[0x5001ULL], std::vector<std::string>{"first"});
    EXPECT_EQ(names[0x5002ULL], std::vector<std::string>{"other"});
    EXPECT_TRUE(names[0x5003ULL].empty());
    EXPECT_EQ(reg->GetCreators().size(), reg->GetRegistrations().size());

    REF<FactoryTestBase> made = reg->Create(0x5001ULL);
    ASSERT_TRUE(made.get());
    EXPECT_EQ(made->Kind(), 1);
    EXPECT_EQ(reg->Create(0x5002ULL)->Kind(), 2);
    EXPECT_FALSE(reg->Create(0x5003ULL).get());
}

TEST(KDXFactoryRegistry, UnknownIdsAndZeroCreateNothing) {
    FactoryTestRegistry* reg = FactoryTestRegistry::GetInstance();
    const int live = g_factoryLive.load();
    EXPECT_FALSE(reg->Create(0).get());
    EXPECT_FALSE(reg->Create(0xFFFFFFFFFFFFFFFFULL).get());
    // Ids are whole 64-bit values: the low half of a registered id is another id.
    reg->Register(0x1234567800005004ULL, &KDXFactoryCreatorImplT<FactoryTestFirst, FactoryTestBase>::sm_Factory,
                  "wide");
    EXPECT_FALSE(reg->Create(0x5004ULL).get());
    EXPECT_TRUE(reg->Create(0x1234567800005004ULL).get());
    EXPECT_EQ(g_factoryLive.load(), live);
}

TEST(KDXFactoryRegistry, EmptyFamilyAnswersNothing) {
    typedef kdxfactory_test::FactoryTestBaseOf<kdxfactory_test::FactoryFamilyB> EmptyBase;
    KDXFactoryT<unsigned long long, EmptyBase>* reg = KDXFactoryT<unsigned long long, EmptyBase>::GetInstance();
    EXPECT_TRUE(reg->GetRegistrations().empty());
    EXPECT_FALSE(reg->Create(1).get());
    EXPECT_FALSE(reg->Create(0).get());
}

TEST(KDXFactoryCreator, EachCreationIsNewWithOneCountAndZeroFields) {
    const int live = g_factoryLive.load();
    KDXFactoryCreatorT<FactoryTestBase>* creator =
        &KDXFactoryCreatorImplT<FactoryTestFirst, FactoryTestBase>::sm_Factory;
    {
        REF<FactoryTestBase> a = creator->Create();
        REF<FactoryTestBase> b = creator->Create();
        ASSERT_TRUE(a.get() && b.get());
        EXPECT_NE(a.get(), b.get());
        EXPECT_EQ(a->GetRefCount(), 1);
        EXPECT_EQ(b->GetRefCount(), 1);
        EXPECT_EQ(a->GetOuter(), nullptr);
        const FactoryTestFirst* first = static_cast<const FactoryTestFirst*>(a.get());
        EXPECT_EQ(first->untouched, 0);
        const unsigned char zero[16] = {};
        EXPECT_EQ(std::memcmp(first->block, zero, sizeof(zero)), 0);
        EXPECT_EQ(g_factoryLive.load(), live + 2);
    }
    // Releasing the only reference destroyed each instance.
    EXPECT_EQ(g_factoryLive.load(), live);
}

TEST(KDXFactoryRegistry, FirstUseFromTwoThreadsMakesOneRegistry) {
    typedef kdxfactory_test::FactoryTestBaseOf<kdxfactory_test::FactoryFamilyA> RaceBase;
    typedef KDXFactoryT<unsigned long long, RaceBase> RaceRegistry;
    std::atomic<bool> go{false};
    RaceRegistry* seen[4] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&go, &seen, i] {
            while (!go.load()) std::this_thread::yield();
            seen[i] = RaceRegistry::GetInstance();
        });
    }
    go = true;
    for (std::thread& t : threads) t.join();
    for (RaceRegistry* r : seen) EXPECT_EQ(r, seen[0]);
    EXPECT_NE(seen[0], nullptr);
}
