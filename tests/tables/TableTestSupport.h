#pragma once
// Shared by the record-table tests: GUIDs from text and their comparison, a
// table written to text and read back, one record read from an element's
// text, the engine log captured under a lock, and a fixture with the fixture
// folder as bundle, a fresh writable folder and the log captured.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "base/VMemFile.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/BattleData.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGeometry.h"
#include "tables/AttributeContent.h"
#include "tables/Attributes.h"
#include "tables/TableSwap.h"

namespace table_test_support {

// ---- GUIDs ----

inline _GUID ParseGuid(const char* text) {
    return _String2Guid(text);
}

inline bool SameGuid(const _GUID& a, const _GUID& b) {
    return std::memcmp(&a, &b, sizeof(_GUID)) == 0;
}

inline bool SameGuids(const std::vector<_GUID>& a, const std::vector<_GUID>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameGuid(a[i], b[i])) return false;
    return true;
}

// ---- values made comparable ----

inline bool SameBattleData(const Tessarine::BattleData& a, const Tessarine::BattleData& b) {
    for (int i = 1; i <= Tessarine::BDC_Count; ++i)
        if (*a.Pair(i) != *b.Pair(i)) return false;
    return true;
}

inline TPoint<long> LongPair(long x, long y) {
    return TPoint<long>(x, y);
}

inline std::string Text(const kdx_singlebyte::XString& s) {
    return std::string(s.c_str(), s.GetLength());
}
inline std::string Text(const _GUID& g) {
    return Text(_Guid2StringA(g));
}
inline std::string Text(const cocos2d::CCPoint& p) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "(%g,%g)", p.x, p.y);
    return buf;
}
template <class T>
std::string Num(T v) {
    return std::to_string(v);
}

// ---- tables and records through text ----

// The table written as a file's text; empty when nothing could be written.
template <class T>
std::string WriteTable(Tessarine::_AttributeList<T>& list) {
    kdx_singlebyte::XmlParse doc;
    doc.m_NameText.name = kdx_singlebyte::XString("table");
    if (list.SerializeXml(doc, 0) != 1) return std::string();
    VMemFile file;
    if (!file.Open(nullptr, 0)) return std::string();
    doc.Write(file, 0);
    return std::string(reinterpret_cast<const char*>(file.GetMemory()), static_cast<size_t>(file.GetLength()));
}

// A table read from a file's text; false when the text does not parse or the
// table refuses it.
template <class T>
bool ReadTable(const std::string& text, Tessarine::_AttributeList<T>& list) {
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(text.c_str(), static_cast<unsigned long>(text.size()))) return false;
    return list.SerializeXml(doc, 1) == 1;
}

// Writes source to text and reads copy from it: the same number of records.
template <class T>
void RoundTripTable(Tessarine::_AttributeList<T>& source, Tessarine::_AttributeList<T>& copy) {
    const std::string text = WriteTable(source);
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(ReadTable(text, copy)) << text;
    ASSERT_EQ(copy.records.size(), source.records.size()) << text;
}

// Loaded table -> text -> table: every record describes the same, in order.
template <class T, class Describe>
void ExpectRoundTrip(Tessarine::_AttributeList<T>& loaded, Describe describe) {
    ASSERT_FALSE(loaded.records.empty());
    Tessarine::_AttributeList<T> again;
    RoundTripTable(loaded, again);
    if (::testing::Test::HasFatalFailure()) return;
    for (size_t i = 0; i < loaded.records.size(); ++i)
        EXPECT_EQ(describe(*again.records[i]), describe(*loaded.records[i])) << "record " << i;
}

// One record read from an element's text; false when the text does not parse
// or the record refuses it.
template <class T>
bool ReadRecord(const std::string& element, T& record) {
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(element.c_str(), static_cast<unsigned long>(element.size()))) return false;
    return record.SerializeXml(doc, 1) == 1;
}

// A new record of type T read from an element's text, as the tables make them.
template <class T>
REF<T> ReadNewRecord(const std::string& element) {
    REF<T> record;
    record.CreateInstance(Tessarine::_Ctor());
    ReadRecord(element, *record);
    return record;
}

// ---- the engine log ----

inline std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
inline std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}
inline void AppendLogLine(const char* line) {
    std::lock_guard<std::mutex> lock(LogMutex());
    LogLines().push_back(line ? line : "");
}
// Every line captured so far; the capture starts empty again.
inline std::vector<std::string> TakeLog() {
    std::lock_guard<std::mutex> lock(LogMutex());
    std::vector<std::string> out;
    out.swap(LogLines());
    return out;
}
inline void ClearLog() {
    TakeLog();
}
// Whether a line captured since the last take or clear contains part.
inline bool LogHas(const std::string& part) {
    std::lock_guard<std::mutex> lock(LogMutex());
    for (const std::string& l : LogLines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}
inline void StartLogCapture() {
    ClearLog();
    cocos2d::CCSetLogHandler(AppendLogLine);
}
inline void StopLogCapture() {
    cocos2d::CCSetLogHandler(nullptr);
}

// ---- fixture ----

// The fixture folder as bundle, a fresh writable folder, the log captured.
class TableFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tables_test_data_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        data = made;
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(data);
        StartLogCapture();
    }
    void TearDown() override {
        StopLogCapture();
        cocos2d::CCFileUtils::purgeFileUtils();
        if (!data.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(data, ec);
        }
    }

    std::string data;
};

// The store's table of T holds the records of text until destruction, then
// what it held before; a text that does not read fails the test.
template <class T>
class StoreTableSwap {
public:
    StoreTableSwap(Tessarine::_AttributeList<T>& store, const std::string& text) : m_swap(store, text) {
        EXPECT_TRUE(m_swap.parsed()) << text;
        EXPECT_TRUE(m_swap.read());
    }

private:
    TableSwap<T> m_swap;
};

}  // namespace table_test_support
