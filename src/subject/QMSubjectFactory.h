#pragma once
// Subjects are made from their names: the registry of one factory per kind,
// with the hero level each kind needs and its creation order, and the typed
// lookup of a hero's subject by name.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "subject/QMSubject.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

class QMSubjectFactory {
public:
    typedef std::unordered_map<kdx_singlebyte::XString, stl::shared_ptr<QMSubjectFactory>, KDX::hash_string,
                               KDX::equal_string>
        FactoryMap;
    typedef stl::shared_ptr<QMSubjectFactory> (*FactoryMaker)();

    // One line of the start-up table.
    struct KindEntry {
        const char* name;
        int level;
        int order;
        int version;
        FactoryMaker makeFactory;
    };

    QMSubjectFactory();
    virtual ~QMSubjectFactory();
    // A new, uninitialised subject of the kind.
    virtual stl::shared_ptr<QMSubject> make() = 0;

    // The hero level the kind needs and its place among kinds of that level.
    int get_Level() const { return key >> 8; }
    int get_Order() const { return key & 0xFF; }

    // Every kind of the start-up table (the second "BattleActivity" is
    // dropped as a duplicate), then the list sorted by key.
    static void RegisterAllFactory();
    // Files the factory under the name its subjects report (else the
    // factory's own name) with key order | (level << 8); a name already filed
    // wins and this one is dropped.
    static void RegisterSubjectFactory(const stl::shared_ptr<QMSubjectFactory>& factory, int level, int order);
    // Sorts the list by key; RegisterAllFactory ends with it.
    static void SortFactories();
    // Empty for an unknown name.
    static stl::shared_ptr<QMSubject> CreateSubject(const char* name);
    // Appends the names a hero of that level may have, in sorted order, and
    // returns the vector's new size.
    static int QuerySubjects(int level, std::vector<kdx_singlebyte::XString>& names);
    static void ClearAllFactory();

    // The registered factory of a name; empty when none.
    static stl::shared_ptr<QMSubjectFactory> FindFactory(const char* name);
    // The registered factories in list order.
    static const std::vector<stl::shared_ptr<QMSubjectFactory>>& GetFactories();
    // The start-up table, in registration order.
    static const KindEntry* GetKindTable(size_t* count);

    // A factory of T for the start-up table.
    template <class T>
    static stl::shared_ptr<QMSubjectFactory> MakeFactory();

    kdx_singlebyte::XString name;
    // order | (level << 8).
    int32_t key;
};

// One factory per kind: makes a new T.
template <class T>
class QMSubjectFactoryT : public QMSubjectFactory {
public:
    stl::shared_ptr<QMSubject> make() override { return stl::shared_ptr<QMSubject>(stl::shared_ptr<T>::make()); }
};

template <class T>
stl::shared_ptr<QMSubjectFactory> QMSubjectFactory::MakeFactory() {
    return stl::shared_ptr<QMSubjectFactory>(stl::shared_ptr<QMSubjectFactoryT<T>>::make());
}

template <class T>
stl::shared_ptr<T> QMHeroUnit::QuerySubject(const char* name) const {
    if (!name) return stl::shared_ptr<T>();
    auto found = subjectsByName.find(kdx_singlebyte::XString(name));
    if (found == subjectsByName.end()) return stl::shared_ptr<T>();
    return stl::dynamic_pointer_cast<T>(found->second);
}

}  // namespace Tessarine
