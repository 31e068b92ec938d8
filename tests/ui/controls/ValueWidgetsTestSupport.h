#pragma once
// Shared by the timer, animated value icon, statistic line, label sprite,
// gift row and shop cell tests: the cell fixture's bundle with the value
// widget templates as its ui_config_common.xml and the digits font, a
// translation table of the test's own, and item records swapped into the
// store for the length of a test.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Language.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCObject.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CellsTestSupport.h"

namespace value_widgets_test_support {

class ValueWidgetsFixture : public cells_test_support::CellsFixture {
protected:
    void SetUp() override {
        cells_test_support::CellsFixture::SetUp();
        __language_destroy();
        copyFixture("ui/config/ui_config_value_widgets_common.xml", "ui/config/ui_config_common.xml");
        copyFixture("ui/font/digits.fnt", "ui/font/digits.fnt");
        copyFixture("ui/font/digits.png", "ui/font/digits.png");
    }
    void TearDown() override {
        cells_test_support::CellsFixture::TearDown();
        __language_destroy();
    }

    // A translation table of (source, translation) pairs, made current.
    void translate(const std::vector<std::pair<std::string, std::string>>& pairs) {
        std::string text;
        for (const auto& p : pairs) text += ":" + p.first + "\n>" + p.second + "\n";
        writeText("language/t/a.txt", text);
        __language_readfile("language/t/a.txt");
    }

    template <class T>
    T* build(const char* tmpl) {
        T* node = mgr()->createNodeFromCommonCtlName<T>(tmpl, scene);
        EXPECT_NE(nullptr, node) << tmpl;
        return node;
    }
};

// The item table of the store, empty for the test and restored after it;
// records are added in code.
class ItemTable {
public:
    ItemTable() : swap(Tessarine::theAtt.m_ItemAttribute, "<Table/>") {}

    // A record with this id and GUID.
    Tessarine::ItemAttribute* add(uint32_t id, const char* name) {
        REF<Tessarine::ItemAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        record->Guid = guidOf(id);
        record->Name = name;
        record->MaxStackDurable = 1;
        Tessarine::_AttributeList<Tessarine::ItemAttribute>& table = Tessarine::theAtt.m_ItemAttribute;
        size_t at = 0;
        while (at < table.records.size() && table.records[at]->ID < id) ++at;
        table.records.insert(table.records.begin() + static_cast<std::ptrdiff_t>(at), record);
        table.guidMap.emplace(record->Guid, record);
        return record.get();
    }

    static _GUID guidOf(uint32_t id) {
        _GUID g = {};
        g.Data1 = 0x7C000000u | id;
        g.Data2 = 0x7C7C;
        g.Data4[7] = 0x17;
        return g;
    }

private:
    table_test_support::StoreTableSwap<Tessarine::ItemAttribute> swap;
};

// Counts the calls of its handlers; the float handler keeps its argument.
class CallRecorder : public cocos2d::CCObject {
public:
    void onEnd() { ++ends; }
    void onPass() { ++passes; }
    void onFloat(float value) {
        ++floats;
        lastFloat = value;
    }
    void onSale(cocos2d::CCObject* sender) { senders.push_back(sender); }

    int ends = 0;
    int passes = 0;
    int floats = 0;
    float lastFloat = -1.0f;
    std::vector<cocos2d::CCObject*> senders;
};

}  // namespace value_widgets_test_support
