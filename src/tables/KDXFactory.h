#pragma once
// Class-id registries: data files name behaviour by a 64-bit class id, and a
// family's registry turns the id into a new instance of the registered class.

#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "base/VIUnknown.h"

// Makes one new instance of a class of the family Base.
template <class Base>
class KDXFactoryCreatorT {
public:
    virtual REF<Base> Create() = 0;

protected:
    // Creators are static objects and never deleted through this interface.
    ~KDXFactoryCreatorT() {}
};

// The one creator of class T; its address is what a registration receives.
template <class T, class Base>
class KDXFactoryCreatorImplT : public KDXFactoryCreatorT<Base> {
public:
    REF<Base> Create() override {
        // Zero-filled before construction, so fields a constructor leaves
        // alone start as 0 like the rest.
        void* memory = _AuxAllocator::Alloc(sizeof(T));
        std::memset(memory, 0, sizeof(T));
        // Keeps the compiler from dropping the fill as a store to storage
        // whose object has not begun yet.
        __asm__ __volatile__("" : : "r"(memory) : "memory");
        T* made = new (memory) T();
        REF<Base> result(static_cast<Base*>(made));
        // The reference takes over the first count.
        made->Release();
        return result;
    }

    static KDXFactoryCreatorImplT sm_Factory;
};

template <class T, class Base>
KDXFactoryCreatorImplT<T, Base> KDXFactoryCreatorImplT<T, Base>::sm_Factory;

// The registry of one family: class id to creator; the first registration of
// an id wins.
template <class Id, class Base>
class KDXFactoryT {
public:
    typedef KDXFactoryCreatorT<Base> Creator;

    // The family's registry, made on the first call (thread-safe).
    static KDXFactoryT* GetInstance() {
        static KDXFactoryT instance;
        return &instance;
    }

    // A second registration of an id is ignored, name and all.
    void Register(Id id, Creator* creator, const char* name) {
        if (!creator) return;
        if (!m_Creators.emplace(id, creator).second) return;
        m_Registrations.emplace_back(id, name);
    }

    // A new instance of the class registered under id; empty when none is.
    REF<Base> Create(Id id) const {
        typename std::map<Id, Creator*>::const_iterator it = m_Creators.find(id);
        if (it == m_Creators.end()) return REF<Base>();
        return it->second->Create();
    }

    const std::map<Id, Creator*>& GetCreators() const { return m_Creators; }
    // (id, name) in the order of successful registration.
    const std::vector<std::pair<Id, const char*>>& GetRegistrations() const { return m_Registrations; }

private:
    KDXFactoryT() {}
    KDXFactoryT(const KDXFactoryT&) = delete;
    KDXFactoryT& operator=(const KDXFactoryT&) = delete;

    std::map<Id, Creator*> m_Creators;
    std::vector<std::pair<Id, const char*>> m_Registrations;
};
