#pragma once
// Shared ownership with a separate counting block per owned object, and weak
// references that never keep the object alive. Also the plain allocator that
// the library's containers use.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace stl {

// Counting block: `uses` counts shared pointers; `weaks` counts weak pointers
// plus one for all shared pointers together.
class _Ref_count_base {
public:
    virtual ~_Ref_count_base() {}
    virtual void _Destroy() = 0;      // destroys the owned object
    virtual void _Delete_this() = 0;  // frees the block itself

    void _Incref() { uses.fetch_add(1, std::memory_order_seq_cst); }
    void _Incwref() { weaks.fetch_add(1, std::memory_order_seq_cst); }

    // Adds a shared reference only while the object is alive; never
    // resurrects one whose count already reached zero.
    bool _Incref_nz() {
        int32_t n = uses.load(std::memory_order_seq_cst);
        while (n != 0) {
            if (uses.compare_exchange_weak(n, n + 1, std::memory_order_seq_cst, std::memory_order_seq_cst))
                return true;
        }
        return false;
    }

    void _Decref() {
        if (uses.fetch_sub(1, std::memory_order_seq_cst) == 1) {
            _Destroy();
            _Decwref();
        }
    }
    void _Decwref() {
        if (weaks.fetch_sub(1, std::memory_order_seq_cst) == 1) _Delete_this();
    }

    long _Use_count() const { return uses.load(std::memory_order_seq_cst); }
    bool _Expired() const { return uses.load(std::memory_order_seq_cst) == 0; }

protected:
    _Ref_count_base() {}
    _Ref_count_base(const _Ref_count_base&) = delete;
    _Ref_count_base& operator=(const _Ref_count_base&) = delete;

private:
    std::atomic<int32_t> uses{1};
    std::atomic<int32_t> weaks{1};
};

template <class T>
class _Ref_count : public _Ref_count_base {
public:
    explicit _Ref_count(T* p) : ptr(p) {}
    void _Destroy() override {
        T* p = ptr;
        ptr = nullptr;
        delete p;
    }
    void _Delete_this() override { delete this; }

private:
    T* ptr;
};

template <class T>
class shared_ptr;
template <class T>
class weak_ptr;

template <class T>
class _Ptr_base {
public:
    typedef T element_type;

    long use_count() const { return rep ? rep->_Use_count() : 0; }

protected:
    _Ptr_base() {}
    _Ptr_base(const _Ptr_base&) = delete;
    _Ptr_base& operator=(const _Ptr_base&) = delete;

    void _Swap(_Ptr_base& other) {
        std::swap(ptr, other.ptr);
        std::swap(rep, other.rep);
    }

    template <class U>
    friend class _Ptr_base;
    template <class U>
    friend class shared_ptr;
    template <class U>
    friend class weak_ptr;

    T* ptr = nullptr;
    _Ref_count_base* rep = nullptr;
};

template <class T>
class shared_ptr : public _Ptr_base<T> {
    template <class U>
    using Convertible = typename std::enable_if<std::is_convertible<U*, T*>::value, int>::type;

public:
    shared_ptr() {}
    shared_ptr(std::nullptr_t) {}
    shared_ptr(const shared_ptr& other) { _Reset(other.ptr, other.rep, false); }
    shared_ptr(shared_ptr&& other) noexcept { this->_Swap(other); }
    template <class U, Convertible<U> = 0>
    shared_ptr(const shared_ptr<U>& other) {
        _Reset(other.ptr, other.rep, false);
    }
    // Locks: empty when the object has already gone.
    template <class U, Convertible<U> = 0>
    explicit shared_ptr(const weak_ptr<U>& other) {
        shared_ptr<U> alive = other.lock();  // convert only a live pointer
        if (alive) _Reset(alive.ptr, alive.rep, false);
    }
    // Aliasing: points at p (a part or view of other's object) while sharing
    // other's ownership; empty when other is empty or p is null.
    template <class U>
    shared_ptr(const shared_ptr<U>& other, T* p) {
        if (p) _Reset(p, other.rep, false);
    }
    ~shared_ptr() {
        if (this->rep) this->rep->_Decref();
    }

    shared_ptr& operator=(const shared_ptr& other) {
        if (this != &other) shared_ptr(other).swap(*this);
        return *this;
    }
    template <class U, Convertible<U> = 0>
    shared_ptr& operator=(const shared_ptr<U>& other) {
        shared_ptr(other).swap(*this);
        return *this;
    }
    shared_ptr& operator=(shared_ptr&& other) noexcept {
        if (this != &other) shared_ptr(std::move(other)).swap(*this);
        return *this;
    }
    shared_ptr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Takes a shared reference on (p, rep) if the object is still alive;
    // otherwise (or for a null block) keeps what this pointer held.
    void _Reset(T* p, _Ref_count_base* r, bool = false) {
        if (!r) return;
        if (!r->_Incref_nz()) return;
        if (this->rep) this->rep->_Decref();
        this->ptr = p;
        this->rep = r;
    }
    // Adopts (p, rep) without adding a reference.
    void _Reset0(T* p, _Ref_count_base* r) {
        if (this->rep) this->rep->_Decref();
        this->ptr = p;
        this->rep = r;
    }

    void reset() { shared_ptr().swap(*this); }
    void swap(shared_ptr& other) { this->_Swap(other); }

    T* get() const { return this->ptr; }
    T& operator*() const { return *this->ptr; }
    T* operator->() const { return this->ptr; }
    explicit operator bool() const { return this->ptr != nullptr; }
    bool unique() const { return this->use_count() == 1; }

    // A default-constructed T, owned by a fresh block.
    template <class... A>
    static shared_ptr make(A&&... args);
};

template <class T, class U>
bool operator==(const shared_ptr<T>& a, const shared_ptr<U>& b) {
    return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const shared_ptr<T>& a, const shared_ptr<U>& b) {
    return a.get() != b.get();
}
template <class T, class U>
bool operator<(const shared_ptr<T>& a, const shared_ptr<U>& b) {
    return a.get() < b.get();
}
template <class T>
bool operator==(const shared_ptr<T>& a, std::nullptr_t) {
    return !a;
}
template <class T>
bool operator!=(const shared_ptr<T>& a, std::nullptr_t) {
    return static_cast<bool>(a);
}

template <class T>
class weak_ptr : public _Ptr_base<T> {
    template <class U>
    using Convertible = typename std::enable_if<std::is_convertible<U*, T*>::value, int>::type;

public:
    weak_ptr() {}
    weak_ptr(const weak_ptr& other) { _Resetw(other.ptr, other.rep); }
    weak_ptr(weak_ptr&& other) noexcept { this->_Swap(other); }
    template <class U, Convertible<U> = 0>
    weak_ptr(const shared_ptr<U>& other) {
        _Resetw(other.ptr, other.rep);
    }
    // Converting a dead object's pointer may read its memory (virtual
    // bases), so the source is locked for the conversion.
    template <class U, Convertible<U> = 0>
    weak_ptr(const weak_ptr<U>& other) {
        shared_ptr<U> alive = other.lock();
        if (alive) _Resetw(alive.ptr, alive.rep);
    }
    ~weak_ptr() {
        if (this->rep) this->rep->_Decwref();
    }

    weak_ptr& operator=(const weak_ptr& other) {
        if (this != &other) weak_ptr(other).swap(*this);
        return *this;
    }
    weak_ptr& operator=(weak_ptr&& other) noexcept {
        if (this != &other) weak_ptr(std::move(other)).swap(*this);
        return *this;
    }
    template <class U, Convertible<U> = 0>
    weak_ptr& operator=(const weak_ptr<U>& other) {
        weak_ptr(other).swap(*this);
        return *this;
    }
    template <class U, Convertible<U> = 0>
    weak_ptr& operator=(const shared_ptr<U>& other) {
        weak_ptr(other).swap(*this);
        return *this;
    }

    shared_ptr<T> lock() const {
        shared_ptr<T> result;
        result._Reset(this->ptr, this->rep, false);
        return result;
    }
    bool expired() const { return !this->rep || this->rep->_Expired(); }
    void reset() { weak_ptr().swap(*this); }
    void swap(weak_ptr& other) { this->_Swap(other); }

private:
    void _Resetw(T* p, _Ref_count_base* r) {
        if (r) r->_Incwref();
        if (this->rep) this->rep->_Decwref();
        this->ptr = p;
        this->rep = r;
    }
};

// A shared pointer around a freshly created object (null gives an empty one).
template <class T>
class shared_ptr_maker : public shared_ptr<T> {
public:
    explicit shared_ptr_maker(T* p) {
        if (p) this->_Reset0(p, new _Ref_count<T>(p));
    }
};

template <class T>
template <class... A>
shared_ptr<T> shared_ptr<T>::make(A&&... args) {
    return shared_ptr_maker<T>(new T(std::forward<A>(args)...));
}

// Conversions that keep sharing the source's ownership.
template <class T, class U>
shared_ptr<T> static_pointer_cast(const shared_ptr<U>& p) {
    return shared_ptr<T>(p, static_cast<T*>(p.get()));
}
// Empty when the object is not a T.
template <class T, class U>
shared_ptr<T> dynamic_pointer_cast(const shared_ptr<U>& p) {
    return shared_ptr<T>(p, dynamic_cast<T*>(p.get()));
}

// Global new and delete, nothing else.
template <class T, bool Unused = false>
class kdx_allocator {
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef std::size_t size_type;
    typedef std::ptrdiff_t difference_type;
    template <class U>
    struct rebind {
        typedef kdx_allocator<U, Unused> other;
    };

    kdx_allocator() noexcept {}
    template <class U>
    kdx_allocator(const kdx_allocator<U, Unused>&) noexcept {}

    size_type max_size() const noexcept { return static_cast<size_type>(-1) / sizeof(T); }
    T* allocate(size_type n) {
        // A size whose byte count wraps is refused like any impossible request.
        if (n > max_size()) throw std::bad_alloc();
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_type) { ::operator delete(p); }

    template <class U>
    bool operator==(const kdx_allocator<U, Unused>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const kdx_allocator<U, Unused>&) const noexcept {
        return false;
    }
};

template <class T>
using vector = std::vector<T, kdx_allocator<T>>;

}  // namespace stl
