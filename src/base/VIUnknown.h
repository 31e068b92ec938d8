#pragma once
// Intrusive reference counting: the root interface, the counting template and
// the holder. The count lives in the object; the last Release deletes it.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// Interface ids are 64-bit constants; 0 stands for VIUnknown itself.
typedef unsigned long long KDX_IID;

class VIUnknown {
public:
    virtual ~VIUnknown() {}
    // Stores the interface with one reference added and returns true, or
    // stores null (when out is given) and returns false.
    virtual bool QueryInterface(KDX_IID iid, void** out) = 0;
    virtual long AddRef() = 0;
    virtual long Release() = 0;
};

// Global new/delete; nothing else.
struct _AuxAllocator {
    static void* Alloc(std::size_t n) { return ::operator new(n); }
    static void Free(void* p) { ::operator delete(p); }
};

template <class T, class Base = VIUnknown, bool Counted = true, class Alloc = _AuxAllocator>
class AuxIUnknown : public Base {
public:
    template <class... A>
    explicit AuxIUnknown(A&&... args) : Base(std::forward<A>(args)...) {}
    AuxIUnknown(const AuxIUnknown& other) : Base(other) {}  // a copy starts its own count
    AuxIUnknown& operator=(const AuxIUnknown& other) {
        Base::operator=(other);
        return *this;
    }

    long AddRef() override {
        if (outer) return outer->AddRef();
        return __atomic_add_fetch(&count, 1, __ATOMIC_SEQ_CST);
    }

    long Release() override {
        if (outer) return outer->Release();
        // The only holder needs no locked decrement: nobody else can take a
        // reference meanwhile.
        long n = 0;
        if (__atomic_load_n(&count, __ATOMIC_ACQUIRE) == 1)
            __atomic_store_n(&count, 0, __ATOMIC_RELAXED);
        else
            n = __atomic_sub_fetch(&count, 1, __ATOMIC_SEQ_CST);
        if (n == 0) {
            delete this;
            return 0;
        }
        return n;
    }

    bool QueryInterface(KDX_IID iid, void** out) override {
        if (outer) return outer->QueryInterface(iid, out);
        if (out) *out = nullptr;
        return false;
    }

    // Aggregation: the outer object answers for counting and queries.
    void SetOuter(VIUnknown* o) { outer = o; }
    VIUnknown* GetOuter() const { return outer; }
    long GetRefCount() const { return __atomic_load_n(&count, __ATOMIC_SEQ_CST); }

protected:
    // Helper for classes with an interface id of their own.
    bool QueryOwnInterface(KDX_IID own, KDX_IID iid, void** out) {
        if (iid == 0 || iid == own) {
            // Without a place to store it, a reference would only leak.
            if (!out) return true;
            *out = static_cast<T*>(this);
            AddRef();
            return true;
        }
        if (out) *out = nullptr;
        return false;
    }

    int32_t count = 1;
    VIUnknown* outer = nullptr;
};

// Holder of one counted pointer (null allowed).
template <class T, bool Unused = false>
class REF {
public:
    REF() : p_(nullptr) {}
    REF(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    REF(const REF& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    REF(REF&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ~REF() {
        if (p_) p_->Release();
    }

    REF& operator=(const REF& other) { return *this = other.p_; }
    REF& operator=(REF&& other) noexcept {
        if (this != &other) {
            T* old = p_;
            p_ = other.p_;
            other.p_ = nullptr;
            if (old) old->Release();
        }
        return *this;
    }
    REF& operator=(T* p) {
        if (p == p_) return *this;
        if (p) p->AddRef();
        T* old = p_;
        p_ = p;
        if (old) old->Release();
        return *this;
    }

    // Releases the held object and adopts a new T, whose first reference it keeps.
    template <class... A>
    T* CreateInstance(A&&... args) {
        T* fresh = new T(std::forward<A>(args)...);
        T* old = p_;
        p_ = fresh;
        if (old) old->Release();
        return fresh;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    operator T*() const { return p_; }

private:
    T* p_;
};
