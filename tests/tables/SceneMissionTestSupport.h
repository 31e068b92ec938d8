#pragma once
// Shared by the scene and mission record tests: loading a fixture table from
// tests/fixtures/db, writing a table to text and reading it back, a captured
// log, and value descriptions that make two records comparable.

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "base/KdxHelper.h"
#include "base/VMemFile.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGeometry.h"
#include "tables/AttributeContent.h"
#include "tables/Attributes.h"

namespace scenemission_test_support {

inline std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
inline std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}
inline void CaptureLog(const char* line) {
    std::lock_guard<std::mutex> lock(LogMutex());
    LogLines().push_back(line ? line : "");
}
inline std::vector<std::string> TakeLog() {
    std::lock_guard<std::mutex> lock(LogMutex());
    std::vector<std::string> out;
    out.swap(LogLines());
    return out;
}
inline bool LogHas(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// The bundle is the fixture folder; the log is captured.
class FixtureTables : public ::testing::Test {
protected:
    void SetUp() override {
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
        TakeLog();
        cocos2d::CCSetLogHandler(CaptureLog);
    }
    void TearDown() override {
        cocos2d::CCSetLogHandler(nullptr);
        cocos2d::CCFileUtils::purgeFileUtils();
    }
};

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

// The table written as a file's text.
template <class T>
std::string WriteTable(Tessarine::_AttributeList<T>& list) {
    kdx_singlebyte::XmlParse doc;
    doc.m_NameText.name = kdx_singlebyte::XString("table");
    list.SerializeXml(doc, 0);
    VMemFile file;
    if (!file.Open(nullptr, 0)) return std::string();
    doc.Write(file, 0);
    return std::string(reinterpret_cast<const char*>(file.GetMemory()), static_cast<size_t>(file.GetLength()));
}

// A table read from a file's text; false when the text does not parse.
template <class T>
bool ReadTable(const std::string& text, Tessarine::_AttributeList<T>& list) {
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(text.c_str(), static_cast<unsigned long>(text.size()))) return false;
    list.SerializeXml(doc, 1);
    return true;
}

// Fixture file -> write -> read: every record describes the same, in the same order.
template <class T, class Describe>
void ExpectRoundTrip(Tessarine::_AttributeList<T>& loaded, Describe describe) {
    ASSERT_FALSE(loaded.records.empty());
    const std::string text = WriteTable(loaded);
    Tessarine::_AttributeList<T> again;
    ASSERT_TRUE(ReadTable(text, again)) << text;
    ASSERT_EQ(again.records.size(), loaded.records.size()) << text;
    for (size_t i = 0; i < loaded.records.size(); ++i)
        EXPECT_EQ(describe(*again.records[i]), describe(*loaded.records[i])) << "record " << i << "\n" << text;
}

// One record element read from text.
template <class T>
bool ReadRecord(const std::string& element, T& record) {
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(element.c_str(), static_cast<unsigned long>(element.size()))) return false;
    record.SerializeXml(doc, 1);
    return true;
}

inline _GUID G(const char* text) {
    return _String2Guid(text);
}

}  // namespace scenemission_test_support
