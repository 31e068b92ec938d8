#pragma once
// Callbacks: KDX::Delegate holds one callable target (free function, object
// with a member function, or function object) and compares by target, so a
// subscriber can remove exactly what it added. KDX::MultDelegate is the event
// of a model object: an ordered subscriber list that is safe to edit while
// the event runs.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "base/VIUnknown.h"
#include "base/shared_ptr.h"

namespace KDX {

template <class Sig>
class Delegate;

namespace delegate_detail {

template <class T>
struct IsDelegate : std::false_type {};
template <class S>
struct IsDelegate<Delegate<S>> : std::true_type {};

template <class F, class = void>
struct HasEqual : std::false_type {};
template <class F>
struct HasEqual<F, std::void_t<decltype(std::declval<const F&>() == std::declval<const F&>())>>
    : std::is_convertible<decltype(std::declval<const F&>() == std::declval<const F&>()), bool> {};

// One distinct address per implementation class.
template <class C>
struct TypeRecord {
    static const void* Get() {
        static const char record = 0;
        return &record;
    }
};

// Whether two function objects of the same type have the same target. Padding
// bytes are never read: they are indeterminate and would make equal closures
// compare unequal at random.
template <class F>
bool SameFunctionObject(const F& a, const F& b) {
    if constexpr (HasEqual<F>::value) {
        return static_cast<bool>(a == b);
    } else if constexpr (std::is_empty<F>::value) {
        return true;
    } else if constexpr (std::has_unique_object_representations<F>::value) {
        return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(F)) == 0;
    } else {
        return &a == &b;
    }
}

}  // namespace delegate_detail

template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    typedef R ResultType;

    // The shared implementation; copies of a delegate hold the same one.
    class Impl : public AuxIUnknown<Impl, VIUnknown, true, _AuxAllocator> {
    public:
        virtual R Invoke(Args... args) = 0;
        virtual const void* Type() const = 0;
        // `other` is known to be of the same concrete class.
        virtual bool IsEquip(const Impl* other) const = 0;
        virtual Impl* Clone() const = 0;
    };

    class FnImpl : public Impl {
    public:
        typedef R (*Fn)(Args...);
        explicit FnImpl(Fn f) : fn(f) {}
        R Invoke(Args... args) override { return fn(std::forward<Args>(args)...); }
        const void* Type() const override { return delegate_detail::TypeRecord<FnImpl>::Get(); }
        bool IsEquip(const Impl* other) const override { return fn == static_cast<const FnImpl*>(other)->fn; }
        Impl* Clone() const override { return new FnImpl(fn); }

    private:
        Fn fn;
    };

    // P is T* for a member function, const T* for a const member function.
    template <class T, class P>
    class MemfnImpl : public Impl {
    public:
        typedef typename std::conditional<std::is_const<typename std::remove_pointer<P>::type>::value,
                                          R (T::*)(Args...) const, R (T::*)(Args...)>::type Memfn;
        MemfnImpl(P o, Memfn f) : obj(o), fn(f) {}
        // Virtual member functions resolve on the object at each call.
        R Invoke(Args... args) override { return (obj->*fn)(std::forward<Args>(args)...); }
        const void* Type() const override { return delegate_detail::TypeRecord<MemfnImpl>::Get(); }
        bool IsEquip(const Impl* other) const override {
            const MemfnImpl* o = static_cast<const MemfnImpl*>(other);
            return obj == o->obj && fn == o->fn;
        }
        Impl* Clone() const override { return new MemfnImpl(obj, fn); }

    private:
        P obj;
        Memfn fn;
    };

    template <class F>
    class ObjfnImpl : public Impl {
    public:
        explicit ObjfnImpl(const F& f) : fn(f) {}
        explicit ObjfnImpl(F&& f) : fn(std::move(f)) {}
        R Invoke(Args... args) override {
            if constexpr (std::is_void<R>::value)
                fn(std::forward<Args>(args)...);
            else
                return fn(std::forward<Args>(args)...);
        }
        const void* Type() const override { return delegate_detail::TypeRecord<ObjfnImpl>::Get(); }
        bool IsEquip(const Impl* other) const override {
            const ObjfnImpl* o = static_cast<const ObjfnImpl*>(other);
            if (o == this) return true;
            return delegate_detail::SameFunctionObject(fn, o->fn);
        }
        Impl* Clone() const override { return new ObjfnImpl(fn); }

    private:
        F fn;
    };

    Delegate() {}

    // A null function pointer gives an empty delegate.
    Delegate(R (*f)(Args...)) {
        if (f) Adopt(new FnImpl(f));
    }

    // A null object or member-function pointer gives an empty delegate.
    template <class T, class U>
    Delegate(U* obj, R (T::*f)(Args...)) {
        T* o = obj;
        if (o && f) Adopt(new MemfnImpl<T, T*>(o, f));
    }
    template <class T, class U>
    Delegate(const U* obj, R (T::*f)(Args...) const) {
        const T* o = obj;
        if (o && f) Adopt(new MemfnImpl<T, const T*>(o, f));
    }

    // Any function object, including a delegate of a compatible signature
    // (wrapped; an empty one gives an empty delegate).
    template <class F, class D = typename std::decay<F>::type,
              typename std::enable_if<
                  !std::is_same<D, Delegate>::value && !std::is_same<D, R (*)(Args...)>::value &&
                      !std::is_same<D, std::nullptr_t>::value && std::is_invocable_r<R, D&, Args...>::value,
                  int>::type = 0>
    Delegate(F&& f) {
        if constexpr (delegate_detail::IsDelegate<D>::value) {
            if (f.IsEmpty()) return;
        } else if constexpr (std::is_pointer<D>::value || std::is_member_pointer<D>::value) {
            if (!f) return;
        }
        Adopt(new ObjfnImpl<D>(std::forward<F>(f)));
    }

    Delegate(const Delegate&) = default;
    Delegate(Delegate&&) noexcept = default;
    Delegate& operator=(const Delegate&) = default;
    Delegate& operator=(Delegate&&) noexcept = default;

    explicit operator bool() const { return impl.get() != nullptr; }
    bool IsEmpty() const { return impl.get() == nullptr; }

    // Callers test for emptiness first.
    R operator()(Args... args) const { return impl.get()->Invoke(std::forward<Args>(args)...); }

    // Same implementation object (two empty delegates are equal); otherwise
    // the same concrete kind with the same target.
    friend bool operator==(const Delegate& a, const Delegate& b) {
        Impl* x = a.impl.get();
        Impl* y = b.impl.get();
        if (x == y) return true;
        if (!x || !y) return false;
        if (x->Type() != y->Type()) return false;
        return x->IsEquip(y);
    }
    friend bool operator!=(const Delegate& a, const Delegate& b) { return !(a == b); }

private:
    // Keeps the first reference of a fresh implementation object.
    void Adopt(Impl* fresh) {
        impl = fresh;
        fresh->Release();
    }

    REF<Impl> impl;
};

template <class Sig>
class MultDelegate;

// An event: subscribers in subscription order. Edits made while the event
// runs go into a fresh copy of the list, so the walk in progress sees exactly
// the subscribers present when the outermost call began. Edited and raised on
// one thread only.
template <class R, class... Args>
class MultDelegate<R(Args...)> {
public:
    typedef Delegate<R(Args...)> DelegateType;
    typedef stl::vector<DelegateType> ListType;

    MultDelegate() : list(stl::shared_ptr<ListType>::make()) {}
    // A copy gets its own list; sharing it would let edits of one event leak
    // into the other.
    MultDelegate(const MultDelegate& other)
        : list(stl::shared_ptr_maker<ListType>(new ListType(*other.list))) {}
    MultDelegate& operator=(const MultDelegate& other) {
        if (this != &other) list = stl::shared_ptr_maker<ListType>(new ListType(*other.list));
        return *this;
    }
    ~MultDelegate() {
        // A subscriber may destroy the event's owner while it runs.
        if (destroyed) *destroyed = true;
    }

    MultDelegate& operator+=(const DelegateType& d) {
        if (d.IsEmpty()) return *this;
        for (const DelegateType& have : *list)
            if (have == d) return *this;
        CopyOnExecute();
        list->push_back(d);
        return *this;
    }

    MultDelegate& operator-=(const DelegateType& d) {
        if (d.IsEmpty()) return *this;
        for (size_t i = 0; i < list->size(); ++i) {
            if ((*list)[i] == d) {
                CopyOnExecute();
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        return *this;
    }

    void clear() { list = stl::shared_ptr<ListType>::make(); }

    void swap(MultDelegate& other) {
        CopyOnExecute();
        other.CopyOnExecute();
        list.swap(other.list);
    }

    void operator()(Args... args) {
        const bool outermost = !running;
        bool gone = false;
        if (outermost) {
            running = list;
            destroyed = &gone;
        }
        // The local reference keeps the walked list alive whatever the
        // subscribers do to the event; edits never touch a list being walked.
        stl::shared_ptr<ListType> walk = running;
        for (size_t i = 0; i < walk->size(); ++i) (*walk)[i](args...);
        if (outermost && !gone) {
            running.reset();
            destroyed = nullptr;
        }
    }

    // Replaces the list by a copy when it is the one being walked.
    void CopyOnExecute() {
        if (running && running.get() == list.get())
            list = stl::shared_ptr_maker<ListType>(new ListType(*list));
    }

    size_t size() const { return list->size(); }
    bool empty() const { return list->empty(); }

private:
    stl::shared_ptr<ListType> list;
    stl::shared_ptr<ListType> running;
    bool* destroyed = nullptr;  // set by the outermost call in progress
};

}  // namespace KDX
