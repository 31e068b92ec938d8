#pragma once
// Shared by the activity, shop, lottery and reward cell tests: the feature
// cell fixture with this area's templates and path lists, pictures whose size
// names their file, and records added to the store's tables for the length of
// a test (a table this test marks as read is read from its file again later).
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/KdxHelper.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "tables/SceneAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/FeatureCellsTestSupport.h"
#include "ui/controls/NodeUtil.h"

namespace reward_cells_test_support {

// Entry 12 of PathFormat fills the quality frame; entry 0 of the stage
// difficulty pictures stands in for an item without a picture.
const char* const kRewardUiData =
    "<ui_data><IconPath>cells/value_0.png, cells/value_1.png</IconPath>"
    "<ImgPath>cells/item_default.png</ImgPath>"
    "<PathFormat>f0_%d.png; f1_%d.png; f2_%d.png; f3_%d.png; f4_%d.png; f5_%d.png; f6_%d.png; f7_%d.png;"
    " f8_%d.png; f9_%d.png; f10_%d.png; f11_%d.png; rc/quality_%d.png</PathFormat>"
    "<BattleDlevChooseImgPath>rc/default_pic.png</BattleDlevChooseImgPath></ui_data>";

// Square pictures: the size names the file.
const cells_test_support::Picture kRewardPictures[] = {
    {"rc/icon.png", 30},     {"rc/award.png", 31}, {"rc/fallback.png", 32}, {"rc/item.png", 33},
    {"rc/default_pic.png", 34}, {"rc/set.png", 35},   {"rc/quality_2.png", 36},
};

class RewardCellsFixture : public feature_cells_test_support::FeatureCellsFixture {
protected:
    void SetUp() override {
        FeatureCellsFixture::SetUp();
        copyFixture("ui/config/ui_config_reward_cells_common.xml", "ui/config/ui_config_common.xml");
        writeText("ui/config/ui_data.xml", kRewardUiData);
        for (const cells_test_support::Picture& p : kRewardPictures)
            bundle.write(p.path, image_test_support::solidPng(p.size, p.size, 60, 180, 90));
    }
    void TearDown() override {
        FeatureCellsFixture::TearDown();
        for (size_t i = restorers.size(); i > 0; --i) restorers[i - 1]();
        restorers.clear();
    }

    static _GUID guidOf(uint32_t kind, uint32_t id) {
        _GUID g = {};
        g.Data1 = 0x52000000u | (kind << 16) | id;
        g.Data2 = 0x5243;
        g.Data4[7] = static_cast<unsigned char>(kind);
        return g;
    }

    // A record of a store table until the test ends; the table counts as
    // read meanwhile, so look-ups find these records only (besides what was
    // read before).
    template <class T>
    T* addRecord(Tessarine::_AttributeList<T>& table, uint32_t kind, uint32_t id) {
        REF<T> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        record->Guid = guidOf(kind, id);
        const int32_t savedLoaded = table.loaded.load();
        table.loaded.store(1);
        size_t at = 0;
        while (at < table.records.size() && table.records[at]->ID < id) ++at;
        table.records.insert(table.records.begin() + static_cast<std::ptrdiff_t>(at), record);
        table.guidMap[record->Guid] = record;
        restorers.push_back([&table, record, savedLoaded]() {
            table.guidMap.erase(record->Guid);
            for (size_t i = 0; i < table.records.size(); ++i) {
                if (table.records[i].get() == record.get()) {
                    table.records.erase(table.records.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
            table.loaded.store(savedLoaded);
        });
        return record.get();
    }

    Tessarine::ItemAttribute* addItem(uint32_t id, const char* name, const char* icon, const char* desc = "") {
        Tessarine::ItemAttribute* item = addRecord(Tessarine::theAtt.m_ItemAttribute, 1, id);
        item->Name = name;
        item->IconPath = icon;
        item->strDesc1 = desc;
        return item;
    }
    Tessarine::ItemSetAttribute* addItemSet(uint32_t id, const char* name, const char* image, unsigned quality) {
        Tessarine::ItemSetAttribute* set = addRecord(Tessarine::theAtt.m_ItemSetAttribute, 2, id);
        set->Name = name;
        set->Image = image;
        set->Quality = static_cast<Tessarine::ItemQualityClassify>(quality);
        return set;
    }
    Tessarine::CounterpartData* addActivity(uint32_t id, const char* icon, const char* awardIcon) {
        Tessarine::CounterpartData* entry = addRecord(Tessarine::theAtt.m_CounterpartData, 3, id);
        entry->Icon = icon;
        entry->AwardIcon = awardIcon;
        return entry;
    }

    static cocos2d::CCNode* partOf(cocos2d::CCNode* cell, int tag) {
        return Tessarine::NodeUtil::getDeepChildByTag(cell, tag);
    }
    static std::string text(cocos2d::CCNode* cell, int tag) {
        Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(partOf(cell, tag));
        return label ? label->getString() : std::string("(no label)");
    }
    // The pixel width of a part's background picture (tag -3), 0 for none.
    static int backgroundSize(cocos2d::CCNode* part) {
        cocos2d::CCSprite* sprite = part ? dynamic_cast<cocos2d::CCSprite*>(part->getChildByTag(-3)) : nullptr;
        return sprite && sprite->getTexture() ? static_cast<int>(sprite->getTexture()->getContentSize().width) : 0;
    }
    static std::string caption(cocos2d::CCNode* cell, int tag) {
        cocos2d::CCMenuItemLabel* button = dynamic_cast<cocos2d::CCMenuItemLabel*>(partOf(cell, tag));
        cocos2d::CCLabelTTF* label = button ? dynamic_cast<cocos2d::CCLabelTTF*>(button->getLabel()) : nullptr;
        return label ? label->getString() : std::string("(no caption)");
    }

    std::vector<std::function<void()>> restorers;
};

}  // namespace reward_cells_test_support
