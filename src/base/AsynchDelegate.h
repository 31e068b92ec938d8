#pragma once
// Deferred calls: a target and its arguments packaged to run later (the engine
// runs them on the main loop). Text arguments are copied, so the caller's
// buffer may go away before the call runs.

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/Delegate.h"
#include "base/XString.h"

namespace KDX {

class AsynchInvoke {
public:
    virtual ~AsynchInvoke() {}
    // Runs the call, discarding any result.
    virtual void Invoke() = 0;
};

template <class R>
class AsynchRetInvoke : public AsynchInvoke {
public:
    // Runs the call and returns its result.
    virtual R RetInvoke() = 0;
};

namespace asynch_detail {

// A `const char*` argument kept as its own copy; null stays null.
class StoredText {
public:
    StoredText(const char* text) : copy(text), isNull(text == nullptr) {}
    StoredText(const kdx_singlebyte::XString& text) : copy(text), isNull(false) {}
    operator const char*() const { return isNull ? nullptr : copy.c_str(); }
    operator const kdx_singlebyte::XString&() const { return copy; }

private:
    kdx_singlebyte::XString copy;
    bool isNull;
};

template <class A>
struct Stored {
    typedef typename std::decay<A>::type type;
};
template <>
struct Stored<const char*> {
    typedef StoredText type;
};
template <>
struct Stored<const char* const> {
    typedef StoredText type;
};
template <>
struct Stored<const char*&> {
    typedef StoredText type;
};
template <>
struct Stored<const char* const&> {
    typedef StoredText type;
};

template <class Sig>
struct StoredArgs;
template <class R, class... A>
struct StoredArgs<R(A...)> {
    typedef std::tuple<typename Stored<A>::type...> type;
    static constexpr std::size_t count = sizeof...(A);
};

}  // namespace asynch_detail

template <class Sig, class StoredSig = Sig>
class AsynchDelegate;

template <class R, class... Args, class StoredSig>
class AsynchDelegate<R(Args...), StoredSig> : public AsynchRetInvoke<R>, public Delegate<R(Args...)> {
    typedef Delegate<R(Args...)> Target;
    typedef typename asynch_detail::StoredArgs<StoredSig>::type ArgTuple;
    static_assert(asynch_detail::StoredArgs<StoredSig>::count == sizeof...(Args),
                  "stored signature must have the target's number of parameters");

public:
    template <class T, class U, class... A>
    AsynchDelegate(U* obj, R (T::*fn)(Args...), A&&... args)
        : Target(obj, fn), stored(std::forward<A>(args)...) {}
    template <class T, class U, class... A>
    AsynchDelegate(const U* obj, R (T::*fn)(Args...) const, A&&... args)
        : Target(obj, fn), stored(std::forward<A>(args)...) {}
    template <class... A>
    AsynchDelegate(R (*fn)(Args...), A&&... args) : Target(fn), stored(std::forward<A>(args)...) {}
    template <class... A>
    AsynchDelegate(const Target& target, A&&... args) : Target(target), stored(std::forward<A>(args)...) {}

    AsynchDelegate(const AsynchDelegate&) = delete;
    AsynchDelegate& operator=(const AsynchDelegate&) = delete;

    void Invoke() override {
        if (this->IsEmpty()) return;
        Call(std::index_sequence_for<Args...>());
    }

    // An empty target gives a default result.
    R RetInvoke() override {
        if (this->IsEmpty()) return R();
        return Call(std::index_sequence_for<Args...>());
    }

private:
    template <std::size_t... I>
    R Call(std::index_sequence<I...>) {
        const Target& target = *this;
        return target(static_cast<Args>(std::get<I>(stored))...);
    }

    ArgTuple stored;
};

}  // namespace KDX
