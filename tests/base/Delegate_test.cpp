/*
 * Exercises the single-target delegate, the multicast delegate and the deferred call object with
 * small local targets. IntFn is tested for calls, emptiness, copying and equality; equality
 * matters beyond its own test, because the multicast tests remove subscribers and drop duplicates
 * by comparing freshly built delegates. MultDelegateFixture gives four subscribers one shared log,
 * so the order of a raise reads as a string such as "ABC". The last group binds arguments first
 * and runs the call later through Invoke.
 */
#include "base/AsynchDelegate.h"
#include "base/Delegate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace delegate_test {

typedef KDX::Delegate<int(int)> IntFn;

int Twice(int x) { return x * 2; }
int Square(int x) { return x * x; }

class Adder {
public:
    explicit Adder(int k) : k(k) {}
    virtual ~Adder() {}
    virtual int Add(int x) { return x + k; }
    int Sub(int x) { return x - k; }
    int Scaled(int x) const { return x * k; }
    int k;
};

// Add ignores k here, so an argument of 5 gives 1005 when the override runs and would give 6 if
// the base version were bound through &Adder::Add.
class BigAdder : public Adder {
public:
    BigAdder() : Adder(1) {}
    int Add(int x) override { return x + 1000; }
};

// Closures of one type each; the capture decides equality.
auto MakeIntCapture(int k) {
    return [k](int x) { return x + k; };
}
auto MakePtrCapture(const int* p) {
    // The pointer is followed at call time, but equality sees the address: captures of two
    // variables that both hold 1 still differ.
    return [p](int x) { return x + *p; };
}
// With a 4-byte int and an 8-byte pointer the closure usually has four unused bytes between k and
// p. Their content is unspecified, so two closures with equal captures may differ bytewise.
auto MakePaddedCapture(int k, const int* p) {
    return [k, p](int x) { return x + k + *p; };
}
auto MakeCaptureless() {
    return [](int x) { return x + 1; };
}

}  // namespace delegate_test

using delegate_test::Adder;
using delegate_test::IntFn;

// The last row passes through two delegates: 7 goes in as long, reaches Twice as int, and 14 comes
// back the same way.
TEST(DelegateTest, InvokesEveryKindOfTarget) {
    delegate_test::BigAdder big;
    Adder three(3);
    const Adder constFour(4);
    // Captured by reference and raised on each call. The loop calls each delegate once, so the
    // lambda row expects 5 + 1 = 6; a second call in the loop would give 7.
    int calls = 0;
    struct Case {
        const char* name;
        IntFn d;
        int arg;
        int expected;
    };
    const Case cases[] = {
        {"free function", IntFn(&delegate_test::Twice), 5, 10},
        {"free function name", IntFn(delegate_test::Square), 5, 25},
        {"member", IntFn(&three, &Adder::Add), 5, 8},
        {"virtual member resolves on object", IntFn(&big, &Adder::Add), 5, 1005},
        {"const member on const object", IntFn(&constFour, &Adder::Scaled), 5, 20},
        {"const member on mutable object", IntFn(&three, &Adder::Scaled), 5, 15},
        {"lambda", IntFn([&calls](int x) { return x + ++calls; }), 5, 6},
        {"wrapped compatible delegate", IntFn(KDX::Delegate<long(long)>(&delegate_test::Twice)), 7, 14},
    };
    // The rows are const, so the bool test, IsEmpty and the call itself must work on a const
    // delegate.
    for (const Case& c : cases) {
        ASSERT_TRUE(c.d) << c.name;
        EXPECT_FALSE(c.d.IsEmpty()) << c.name;
        EXPECT_EQ(c.d(c.arg), c.expected) << c.name;
    }
}

TEST(DelegateTest, EmptyDelegates) {
    // Typed nulls select the constructor that takes an object and a member while one of the two is
    // missing. Either missing half must leave the delegate empty.
    Adder* noObject = nullptr;
    int (Adder::*noMember)(int) = nullptr;
    Adder a(1);
    IntFn empty;
    const IntFn cases[] = {
        empty,
        IntFn(static_cast<int (*)(int)>(nullptr)),
        IntFn(nullptr),
        IntFn(noObject, &Adder::Add),
        IntFn(&a, noMember),
        IntFn(KDX::Delegate<long(long)>()),  // wrapping an empty delegate
    };
    for (const IntFn& d : cases) {
        EXPECT_FALSE(d);
        EXPECT_TRUE(d.IsEmpty());
        EXPECT_TRUE(d == empty);
    }
}

TEST(DelegateTest, CopiesShareImplementation) {
    int state = 0;
    // The running total lives inside the function object because state is captured by value. b is
    // copied before the first call, so a deep copy would answer b(2) with 2 instead of 3.
    IntFn a([state](int x) mutable { return state += x; });
    IntFn b = a;
    EXPECT_EQ(a(1), 1);
    EXPECT_EQ(b(2), 3);  // one function object behind both
    IntFn c;
    c = b;
    EXPECT_EQ(c(3), 6);
    IntFn moved = std::move(c);
    // A move hands the implementation over and empties the source. The total of 6 goes along, so
    // moved(4) gives 10.
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(moved(4), 10);
}

TEST(DelegateTest, EqualityTable) {
    Adder one(1), two(2);
    // Both hold 1 so that the pointer capture rows differ by address and not by the value pointed
    // to.
    int v1 = 1, v2 = 1;
    // Built once and used on both sides of a row, so that the pair shares one implementation.
    IntFn lambda = delegate_test::MakeIntCapture(1);
    IntFn padded = delegate_test::MakePaddedCapture(1, &v1);
    struct Case {
        const char* name;
        IntFn a;
        IntFn b;
        bool equal;
    };
    // Equality goes by kind of target and captured data, not by behaviour: MakeIntCapture(0) and a
    // lambda returning x give the same results, yet count as different because their closure types
    // differ.
    const Case cases[] = {
        {"both empty", IntFn(), IntFn(), true},
        {"one empty", IntFn(), IntFn(&delegate_test::Twice), false},
        {"same free function", IntFn(&delegate_test::Twice), IntFn(&delegate_test::Twice), true},
        {"different free functions", IntFn(&delegate_test::Twice), IntFn(&delegate_test::Square), false},
        {"same object and member", IntFn(&one, &Adder::Add), IntFn(&one, &Adder::Add), true},
        {"same member, other object", IntFn(&one, &Adder::Add), IntFn(&two, &Adder::Add), false},
        {"same object, other member", IntFn(&one, &Adder::Add), IntFn(&one, &Adder::Sub), false},
        {"same const member", IntFn(&one, &Adder::Scaled), IntFn(&one, &Adder::Scaled), true},
        {"free function vs lambda", IntFn(&delegate_test::Twice), lambda, false},
        {"copy of a lambda delegate", lambda, lambda, true},
        {"equal int captures", delegate_test::MakeIntCapture(3), delegate_test::MakeIntCapture(3), true},
        {"different int captures", delegate_test::MakeIntCapture(3), delegate_test::MakeIntCapture(4), false},
        {"equal pointer captures", delegate_test::MakePtrCapture(&v1), delegate_test::MakePtrCapture(&v1), true},
        {"different pointer captures", delegate_test::MakePtrCapture(&v1), delegate_test::MakePtrCapture(&v2),
         false},
        {"lambdas of different kinds", delegate_test::MakeIntCapture(0), [](int x) { return x; }, false},
        {"same captureless lambda", delegate_test::MakeCaptureless(), delegate_test::MakeCaptureless(), true},
        {"captureless lambdas of different kinds", [](int x) { return x; }, [](int x) { return x; }, false},
        // Padding bytes cannot be compared: only the same implementation matches.
        {"padded capture, same implementation", padded, padded, true},
        {"padded capture, built twice", delegate_test::MakePaddedCapture(1, &v1),
         delegate_test::MakePaddedCapture(1, &v1), false},
    };
    // Comparing in both orders catches an equality that looks at the left side's type alone.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        EXPECT_EQ(c.b == c.a, c.equal) << c.name;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.name;
    }
}

// Two wrappers built separately are equal when the delegates inside them are equal, so the inner
// comparison must go on to the object and the member.
TEST(DelegateTest, WrappedDelegatesCompareByInnerDelegate) {
    typedef KDX::Delegate<long(long)> LongFn;
    Adder one(1);
    IntFn inner(&one, &Adder::Add);
    EXPECT_TRUE(LongFn(inner) == LongFn(inner));
    EXPECT_TRUE(LongFn(inner) == LongFn(IntFn(&one, &Adder::Add)));
    EXPECT_FALSE(LongFn(inner) == LongFn(IntFn(&one, &Adder::Sub)));
    // A direct target and a wrapped one are different kinds.
    EXPECT_FALSE(LongFn(inner) == LongFn([](long x) { return x; }));
}

TEST(DelegateTest, CloneKeepsTarget) {
    Adder one(1);
    typedef IntFn::Impl Impl;
    Impl* impls[] = {
        new IntFn::FnImpl(&delegate_test::Twice),
        new IntFn::MemfnImpl<Adder, Adder*>(&one, &Adder::Add),
        new IntFn::MemfnImpl<Adder, const Adder*>(&one, &Adder::Scaled),
        new IntFn::ObjfnImpl<decltype(delegate_test::MakeIntCapture(0))>(delegate_test::MakeIntCapture(9)),
    };
    // The implementations are handled raw here, without a delegate to count references. Clone
    // returns an object with a count of its own, so copy and original each need one Release.
    for (Impl* original : impls) {
        Impl* copy = original->Clone();
        EXPECT_NE(copy, original);
        EXPECT_EQ(copy->GetRefCount(), 1);
        EXPECT_EQ(copy->Type(), original->Type());
        EXPECT_TRUE(original->IsEquip(copy));
        // The four targets answer 6 with 12, 7, 6 and 15, so a clone that lost its object or its
        // capture would show.
        EXPECT_EQ(copy->Invoke(6), original->Invoke(6));
        copy->Release();
        original->Release();
    }
}

namespace delegate_test {

typedef KDX::MultDelegate<void()> Event;

// A subscriber that logs its name and then runs its action.
struct Subscriber {
    std::string name;
    std::vector<std::string>* log = nullptr;
    std::function<void(Subscriber&)> action;
    int calls = 0;
    // The name is logged before the action runs, so the log shows call order even when the action
    // raises the event again. calls is raised first as well: an action sees 1 on the subscriber's
    // first call.
    void OnEvent() {
        ++calls;
        log->push_back(name);
        if (action) action(*this);
    }
    // Builds a new delegate each time. Removal still finds the earlier one because object address
    // and member are compared, so a Subscriber must not move while it is subscribed.
    KDX::Delegate<void()> AsDelegate() { return KDX::Delegate<void()>(this, &Subscriber::OnEvent); }
};

// Members are public because the actions in the case table reach them through a
// MultDelegateFixture reference, which protected access from the derived test classes would not
// allow.
class MultDelegateFixture : public ::testing::Test {
public:
    // Also called by hand between table rows, so it resets calls and action. It leaves ev alone; a
    // caller that starts over must clear it too.
    void SetUp() override {
        const char* names[] = {"A", "B", "C", "D"};
        for (int i = 0; i < 4; ++i) {
            subs[i].name = names[i];
            subs[i].log = &log;
            subs[i].calls = 0;
            subs[i].action = nullptr;
        }
    }
    // Takes 'A' to 'D'; 'C' gives subs[2].
    Subscriber& Sub(char name) { return subs[name - 'A']; }
    void Subscribe(const char* names) {
        for (const char* n = names; *n; ++n) ev += Sub(*n).AsDelegate();
    }
    // Clears the log first, so the string covers this raise and nothing before it.
    std::string Raise() {
        log.clear();
        ev();
        std::string out;
        for (const std::string& s : log) out += s;
        return out;
    }

    Event ev;
    Subscriber subs[4];
    std::vector<std::string> log;
};

}  // namespace delegate_test

using delegate_test::MultDelegateFixture;
using delegate_test::Subscriber;

// A raise walks the subscriber list as it stood at the start, so an edit made by a subscriber
// shows in the second raise. The action stays installed for that raise as well: in "adds another",
// A adds D twice, and the duplicate is dropped.
TEST_F(MultDelegateFixture, EditsWhileRunning) {
    struct Case {
        const char* name;
        const char* subscribed;
        char actor;
        std::function<void(MultDelegateFixture&, Subscriber&)> action;
        const char* first;
        const char* second;
    };
    typedef MultDelegateFixture F;
    const Case cases[] = {
        {"removes itself", "ABC", 'B', [](F& f, Subscriber& s) { f.ev -= s.AsDelegate(); }, "ABC", "AC"},
        {"removes one not yet reached", "ABC", 'A', [](F& f, Subscriber&) { f.ev -= f.Sub('C').AsDelegate(); },
         "ABC", "AB"},
        {"removes one already called", "ABC", 'C', [](F& f, Subscriber&) { f.ev -= f.Sub('A').AsDelegate(); },
         "ABC", "BC"},
        {"adds another", "AB", 'A', [](F& f, Subscriber&) { f.ev += f.Sub('D').AsDelegate(); }, "AB", "ABD"},
        {"adds itself again", "AB", 'A', [](F& f, Subscriber& s) { f.ev += s.AsDelegate(); }, "AB", "AB"},
        {"removes and re-adds itself", "AB", 'A',
         [](F& f, Subscriber& s) {
             if (s.calls != 1) return;
             // Removing and adding again moves A behind B, hence "BA" on the next raise.
             f.ev -= s.AsDelegate();
             f.ev += s.AsDelegate();
         },
         "AB", "BA"},
        {"clears the event", "AB", 'A', [](F& f, Subscriber&) { f.ev.clear(); }, "AB", ""},
        // The nested call walks the outer call's list, not the edited one.
        {"raises again after editing", "AB", 'A',
         [](F& f, Subscriber& s) {
             // Ends the recursion: the nested raise calls A again with calls at 2. The trace is A,
             // then nested A and B, then the outer B, giving "AABB"; a nested walk over the edited
             // list would give "AADB".
             if (s.calls != 1) return;
             f.ev -= f.Sub('B').AsDelegate();
             f.ev += f.Sub('D').AsDelegate();
             f.ev();
         },
         "AABB", "AD"},
    };
    for (const Case& c : cases) {
        // Each row starts fresh: SetUp resets the subscribers, and clear drops the list left by
        // the row before.
        SetUp();
        ev.clear();
        Subscribe(c.subscribed);
        std::function<void(MultDelegateFixture&, Subscriber&)> act = c.action;
        // A subscriber's action receives just the subscriber, so this wrapper adds the fixture. It
        // holds its own copy of the row's function.
        Sub(c.actor).action = [this, act](Subscriber& s) { act(*this, s); };
        EXPECT_EQ(Raise(), c.first) << c.name;
        EXPECT_EQ(Raise(), c.second) << c.name;
    }
}

// Adding a delegate equal to one in the list changes nothing, and neither does adding an empty
// one. Subscriber B is kept because the object is part of the comparison.
TEST_F(MultDelegateFixture, DuplicatesAndObjects) {
    Subscribe("AA");
    EXPECT_EQ(ev.size(), 1u);
    ev += Sub('B').AsDelegate();
    EXPECT_EQ(ev.size(), 2u);  // same member function, another object
    EXPECT_EQ(Raise(), "AB");
    ev += KDX::Delegate<void()>();
    EXPECT_EQ(ev.size(), 2u);
}

TEST_F(MultDelegateFixture, RemovingUnknownOrEmptyIsNoOp) {
    Subscribe("ABC");
    ev -= Sub('D').AsDelegate();
    ev -= KDX::Delegate<void()>();
    // This lambda's type matches no subscriber, so nothing is removed.
    ev -= KDX::Delegate<void()>([] {});
    EXPECT_EQ(ev.size(), 3u);
    EXPECT_EQ(Raise(), "ABC");
    ev -= Sub('B').AsDelegate();
    EXPECT_EQ(Raise(), "AC");
    ev -= Sub('B').AsDelegate();
    EXPECT_EQ(Raise(), "AC");
}

TEST_F(MultDelegateFixture, SwapExchangesLists) {
    Subscribe("AB");
    delegate_test::Event other;
    other += Sub('C').AsDelegate();
    ev.swap(other);
    EXPECT_EQ(Raise(), "C");
    log.clear();
    other();
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));

    // Swapping while running leaves the walk in progress alone.
    ev += Sub('D').AsDelegate();
    // C swaps the lists in the middle of a raise. The running walk still finishes with D, and
    // afterwards ev holds A and B while other holds C and D.
    Sub('C').action = [&other, this](Subscriber&) { ev.swap(other); };
    EXPECT_EQ(Raise(), "CD");
    EXPECT_EQ(Raise(), "AB");
    log.clear();
    // C's action runs here too and swaps back during other's own walk, which again reaches D.
    other();
    EXPECT_EQ(log, (std::vector<std::string>{"C", "D"}));
}

// Edits must not pass between copies in either direction: removing A from the copy leaves ev
// whole, and removing B from ev leaves the assigned event with two subscribers.
TEST_F(MultDelegateFixture, CopyHasItsOwnList) {
    Subscribe("AB");
    delegate_test::Event copy(ev);
    copy -= Sub('A').AsDelegate();
    EXPECT_EQ(Raise(), "AB");
    delegate_test::Event assigned;
    assigned = ev;
    ev -= Sub('B').AsDelegate();
    log.clear();
    assigned();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(MultDelegateFixture, EventDestroyedByItsSubscriber) {
    delegate_test::Event* owned = new delegate_test::Event;
    *owned += Sub('A').AsDelegate();
    *owned += Sub('B').AsDelegate();
    // owned is captured by reference so that the test can see the null afterwards. The event is
    // deleted while its own call operator is running, and B must still be called.
    Sub('A').action = [&owned](Subscriber&) {
        delete owned;
        owned = nullptr;
    };
    log.clear();
    (*owned)();
    EXPECT_EQ(owned, nullptr);
    ASSERT_EQ(log.size(), 2u);  // the walked list outlives the event
    EXPECT_EQ(log[1], "B");
}

TEST(MultDelegateTest, SignatureWithResultAndArguments) {
    KDX::MultDelegate<int(int, const std::string&)> ev;
    std::string seen;
    int total = 0;
    // Each subscriber receives the same arguments. The returned int is not used by the test; the
    // sum 5 + 2 is read from total.
    ev += [&total](int x, const std::string&) { return total += x; };
    ev += [&seen](int, const std::string& s) {
        seen += s;
        return 0;
    };
    ev(5, "hi");
    ev(2, "!");
    EXPECT_EQ(total, 7);
    EXPECT_EQ(seen, "hi!");
}

namespace delegate_test {

struct Receiver {
    std::string text;
    int number = 0;
    bool textWasNull = false;
    // text becomes empty for a null pointer as well as for an empty string, so textWasNull is what
    // tells the two apart.
    void Take(const char* s, int n) {
        textWasNull = (s == nullptr);
        text = s ? s : "";
        number = n;
    }
    int Triple(int x) const { return 3 * x; }
    void TakeString(const kdx_singlebyte::XString& s) { text = s.c_str(); }
};

// A free function has no object to record in, so it adds to this global. The test that uses it
// sets it to zero first.
int g_freeCalls = 0;
void CountCall(int n) { g_freeCalls += n; }

}  // namespace delegate_test

TEST(AsynchDelegateTest, TextArgumentIsCopied) {
    delegate_test::Receiver r;
    // The buffer is overwritten and then freed before Invoke, so a call that kept the pointer
    // instead of the text could not deliver "original".
    char* buffer = new char[16];
    std::strcpy(buffer, "original");
    KDX::AsynchInvoke* call =
        new KDX::AsynchDelegate<void(const char*, int)>(&r, &delegate_test::Receiver::Take, buffer, 7);
    std::strcpy(buffer, "changed");
    delete[] buffer;
    EXPECT_EQ(r.number, 0);  // nothing runs before Invoke
    call->Invoke();
    EXPECT_EQ(r.text, "original");
    EXPECT_EQ(r.number, 7);
    EXPECT_FALSE(r.textWasNull);
    delete call;

    // A null text must arrive as null and not turn into an empty string on the way through the
    // stored copy.
    KDX::AsynchDelegate<void(const char*, int)> nullText(&r, &delegate_test::Receiver::Take, nullptr, 1);
    nullText.Invoke();
    EXPECT_TRUE(r.textWasNull);
}

TEST(AsynchDelegateTest, StoredSignatureConverts) {
    delegate_test::Receiver r;
    std::string source = "kept";
    // The second signature says how the argument is stored: as an XString by value, built from
    // source while the call is constructed. The target then receives a reference to that stored
    // string.
    KDX::AsynchDelegate<void(const kdx_singlebyte::XString&), void(kdx_singlebyte::XString)> call(
        &r, &delegate_test::Receiver::TakeString, source.c_str());
    // The new text has the same length as the old one, so it can land in the same memory, and a
    // kept pointer would then read "gone".
    source.assign("gone");
    call.Invoke();
    EXPECT_EQ(r.text, "kept");
}

TEST(AsynchDelegateTest, TargetsAndResults) {
    const delegate_test::Receiver r;
    KDX::AsynchDelegate<int(int)> member(&r, &delegate_test::Receiver::Triple, 4);
    // The result is reached through the typed base; Invoke alone returns nothing that is checked
    // here.
    KDX::AsynchRetInvoke<int>& ret = member;
    EXPECT_EQ(ret.RetInvoke(), 12);

    delegate_test::g_freeCalls = 0;
    // The stored argument survives a call, so the object can be run again: two runs with 5 add up
    // to 10.
    KDX::AsynchDelegate<void(int)> freeCall(&delegate_test::CountCall, 5);
    freeCall.Invoke();
    freeCall.Invoke();
    EXPECT_EQ(delegate_test::g_freeCalls, 10);

    int seen = 0;
    KDX::AsynchDelegate<void(int)> wrapped(KDX::Delegate<void(int)>([&seen](int x) { seen = x; }), 9);
    wrapped.Invoke();
    EXPECT_EQ(seen, 9);
}

// A null object, a null function and an empty delegate are accepted at construction, and running
// them has no effect. Where a result is asked for, the answer is 0.
TEST(AsynchDelegateTest, EmptyTargetDoesNothing) {
    delegate_test::Receiver* none = nullptr;
    KDX::AsynchDelegate<void(const char*, int)> noObject(none, &delegate_test::Receiver::Take, "x", 1);
    noObject.Invoke();
    KDX::AsynchDelegate<int(int)> noFunction(static_cast<int (*)(int)>(nullptr), 3);
    noFunction.Invoke();
    EXPECT_EQ(noFunction.RetInvoke(), 0);
    // Braces are needed: with parentheses this line would declare a function instead of an object.
    KDX::AsynchDelegate<void()> emptyDelegate{KDX::Delegate<void()>()};
    emptyDelegate.Invoke();
}
