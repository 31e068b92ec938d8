/*
 * Gives table tests a known set of folders and a way to compare what was read. HeroTablesFixture
 * prepares the file utilities and the log handler before each test and undoes both afterwards. The
 * captured lines sit in one static list behind a mutex, which SetUp empties because it outlives a
 * single test. RoundTripHeroTable checks the record count alone, so callers go on to compare
 * fields with the Ht helpers.
 */
#pragma once
// Shared by the character and famous-person table tests: the fixture bundle,
// a captured log, GUID helpers and the write-then-read round trip of a table.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/XmlParse.h"
#include "battle/BattleData.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "tables/AttributeContent.h"
#include "tables/Attributes.h"

namespace herotables_test_support {

inline _GUID HtGuid(const char* text) {
    return _String2Guid(text);
}

// Compares raw bytes, which works because a GUID structure has no padding.
inline bool HtSameGuid(const _GUID& a, const _GUID& b) {
    return std::memcmp(&a, &b, sizeof(_GUID)) == 0;
}

// Order counts. The size check comes first so that b[i] stays in range.
inline bool HtSameGuids(const std::vector<_GUID>& a, const std::vector<_GUID>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!HtSameGuid(a[i], b[i])) return false;
    return true;
}

// Positions run from 1 to BDC_Count inclusive, not from 0.
inline bool HtSameBlock(const Tessarine::BattleData& a, const Tessarine::BattleData& b) {
    for (int i = 1; i <= Tessarine::BDC_Count; ++i)
        if (*a.Pair(i) != *b.Pair(i)) return false;
    return true;
}

inline TPoint<long> HtPair(long x, long y) {
    return TPoint<long>(x, y);
}

// Writes the table into a fresh root and reads a second table from it.
template <class T>
void RoundTripHeroTable(Tessarine::_AttributeList<T>& source, Tessarine::_AttributeList<T>& copy) {
    kdx_singlebyte::XmlParse doc;
    kdx_singlebyte::XmlNode* root = doc.AddNode(kdx_singlebyte::XString("Table"));
    // ASSERT macros need a void function and return from this one alone, not from the calling
    // test.
    ASSERT_NE(root, nullptr);
    source.SerializeXml(*root, 0);
    ASSERT_EQ(copy.SerializeXml(*root, 1), 1);
    ASSERT_EQ(copy.records.size(), source.records.size());
}

// One element parsed from text, for single-record cases.
struct HtOneElement {
    kdx_singlebyte::XmlParse doc;
    // Points at doc inside the same object and stays null when parsing fails. A memberwise copy
    // would still point into the original.
    kdx_singlebyte::XmlNode* node = nullptr;
    explicit HtOneElement(const std::string& text) {
        if (doc.Parse(text.c_str(), static_cast<unsigned long>(text.size()))) node = &doc;
    }
};

// The fixture folder as bundle, a fresh writable folder, the log captured.
class HeroTablesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/herotables_data_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        data = made;
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(data);
        {
            std::lock_guard<std::mutex> lock(LogMutex());
            Log().clear();
        }
        cocos2d::CCSetLogHandler(Capture);
    }
    // The handler goes first so that lines logged during cleanup are not recorded.
    void TearDown() override {
        cocos2d::CCSetLogHandler(nullptr);
        cocos2d::CCFileUtils::purgeFileUtils();
        // With an error code, remove_all reports a failure here instead of throwing.
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    // Function-local statics need no definition in a source file. The mutex is not recursive, so
    // LogEmpty must not be called while it is held.
    static std::mutex& LogMutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Log() {
        static std::vector<std::string> lines;
        return lines;
    }
    // A null line is stored as an empty string, since building a std::string from null is
    // undefined.
    static void Capture(const char* line) {
        std::lock_guard<std::mutex> lock(LogMutex());
        Log().push_back(line ? line : "");
    }
    static bool LogEmpty() {
        std::lock_guard<std::mutex> lock(LogMutex());
        return Log().empty();
    }

    std::string data;
};

}  // namespace herotables_test_support
