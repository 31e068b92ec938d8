#pragma once
// The store's table of T holds the records of a table text while this lives,
// then what it held before. No test framework here, so benchmarks can use it.

#include <cstdint>
#include <string>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "tables/AttributeContent.h"
#include "tables/Attributes.h"

namespace table_test_support {

template <class T>
class TableSwap {
public:
    TableSwap(Tessarine::_AttributeList<T>& store, const std::string& text)
        : m_store(store), m_savedLoaded(store.loaded.load()) {
        kdx_singlebyte::XmlParse doc;
        m_parsed = doc.Parse(text.c_str(), static_cast<unsigned long>(text.size())) != nullptr;
        Tessarine::_AttributeList<T> fresh;
        m_read = fresh.SerializeXml(doc, 1) == 1;
        m_savedRecords.swap(store.records);
        m_savedGuids.swap(store.guidMap);
        store.records.swap(fresh.records);
        store.guidMap.swap(fresh.guidMap);
        store.loaded.store(1);
    }
    ~TableSwap() {
        m_store.records.swap(m_savedRecords);
        m_store.guidMap.swap(m_savedGuids);
        m_store.loaded.store(m_savedLoaded);
    }
    TableSwap(const TableSwap&) = delete;
    TableSwap& operator=(const TableSwap&) = delete;

    // The text parsed / its records read.
    bool parsed() const { return m_parsed; }
    bool read() const { return m_read; }
    bool ok() const { return m_parsed && m_read; }

private:
    Tessarine::_AttributeList<T>& m_store;
    int32_t m_savedLoaded;
    bool m_parsed = false;
    bool m_read = false;
    std::vector<REF<T>> m_savedRecords;
    typename Tessarine::_AttributeList<T>::GuidMap m_savedGuids;
};

}  // namespace table_test_support
