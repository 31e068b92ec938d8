// Races between threads on the counted types; meant to run under
// ThreadSanitizer (scripts/tsan.sh).

#include "base/Delegate.h"
#include "base/XString.h"
#include "base/shared_ptr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace weak_ptr_race {

const int kLive = 0x1157;
const int kDead = 0xDEAD;

// The state and the death count are atomic, so threads can read them while another thread destroys
// the object. The death counter is borrowed and has to outlive the victim.
class Victim {
public:
    explicit Victim(std::atomic<int>* deaths) : deaths(deaths) {}
    ~Victim() {
        state.store(kDead);
        deaths->fetch_add(1);
    }
    std::atomic<int> state{kLive};

private:
    std::atomic<int>* deaths;
};

// Starts every thread at once so they overlap.
class StartGate {
public:
    explicit StartGate(int n) : waiting(n) {}
    // Counts the caller in, then spins until the count reaches zero. The constructor's n must
    // match the number of threads that arrive: with fewer, the waiting ones never leave. The count
    // is not restored, so a gate serves one start.
    void Arrive() {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) std::this_thread::yield();
    }

private:
    std::atomic<int> waiting;
};

}  // namespace weak_ptr_race

using weak_ptr_race::Victim;

TEST(WeakPtrRaceTest, LockNeverResurrects) {
    const int kRounds = 200;
    const int kLockers = 3;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> deaths{0};
        std::atomic<int> failures{0};
        stl::shared_ptr<Victim> owner = stl::shared_ptr_maker<Victim>(new Victim(&deaths));
        const stl::weak_ptr<Victim> weak = owner;
        // Three lockers and the releaser make four arrivals.
        weak_ptr_race::StartGate gate(kLockers + 1);

        std::vector<std::thread> lockers;
        for (int t = 0; t < kLockers; ++t) {
            lockers.emplace_back([&] {
                gate.Arrive();
                bool sawEmpty = false;
                for (int i = 0; i < 200; ++i) {
                    stl::shared_ptr<Victim> got = weak.lock();
                    // An empty result means the last owner is gone. sawEmpty belongs to one
                    // thread, so a later non-empty lock in that thread is a revived object and
                    // counts as a failure.
                    if (!got) {
                        sawEmpty = true;
                        continue;
                    }
                    // Once the object is gone it must stay gone.
                    if (sawEmpty || got->state.load() != weak_ptr_race::kLive || deaths.load() != 0)
                        failures.fetch_add(1);
                    stl::shared_ptr<Victim> copy = got;
                    copy.reset();
                }
            });
        }
        std::thread releaser([&] {
            gate.Arrive();
            // A locker may hold the last reference at this moment, so the victim can die on any of
            // the four threads, but it must die once.
            owner.reset();
        });
        // The threads use the round's locals by reference, so they must be joined before the round
        // ends.
        for (std::thread& t : lockers) t.join();
        releaser.join();

        EXPECT_EQ(failures.load(), 0) << "round " << round;
        EXPECT_EQ(deaths.load(), 1) << "round " << round;
        EXPECT_TRUE(weak.expired());
        EXPECT_FALSE(weak.lock());
    }
}

TEST(WeakPtrRaceTest, XStringCopiesAcrossThreads) {
    const kdx_singlebyte::XString shared("shared text that every thread copies");
    const int kThreads = 4;
    std::atomic<int> failures{0};
    weak_ptr_race::StartGate gate(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            gate.Arrive();
            for (int i = 0; i < 2000; ++i) {
                kdx_singlebyte::XString copy = shared;
                kdx_singlebyte::XString second;
                second = copy;
                // Thread t appends on a quarter of its rounds, for example thread 1 at i = 1, 5
                // and 9, while the others go on copying the same text.
                if (i % 4 == t) second += "!";  // writes to its own buffer only
                if (std::strncmp(copy.c_str(), "shared text", 11) != 0) failures.fetch_add(1);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_STREQ(shared.c_str(), "shared text that every thread copies");
}

TEST(WeakPtrRaceTest, DelegateCopiesAcrossThreads) {
    std::atomic<int> deaths{0};
    std::atomic<int> calls{0};
    {
        stl::shared_ptr<Victim> captured = stl::shared_ptr_maker<Victim>(new Victim(&deaths));
        KDX::Delegate<void()> original([captured, &calls] {
            if (captured->state.load() == weak_ptr_race::kLive) calls.fetch_add(1);
        });
        captured.reset();  // the delegate's function object is now the only owner

        const int kThreads = 4;
        weak_ptr_race::StartGate gate(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // Copied before the thread starts, so no thread touches original and it can be cleared
            // while they run.
            KDX::Delegate<void()> mine = original;
            threads.emplace_back([&gate, mine]() mutable {
                gate.Arrive();
                for (int i = 0; i < 1000; ++i) {
                    KDX::Delegate<void()> copy = mine;
                    copy();
                }
                // Dropped inside the thread, so the final release of the victim can happen on any
                // of them.
                mine = KDX::Delegate<void()>();
            });
        }
        original = KDX::Delegate<void()>();
        for (std::thread& t : threads) t.join();
    }
    // Four threads times 1000 calls, with the victim found alive in each.
    EXPECT_EQ(calls.load(), 4000);
    EXPECT_EQ(deaths.load(), 1);
}
