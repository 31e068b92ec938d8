#pragma once
// Shared by the farm field, function button and feature cell tests: the cell
// fixture's bundle with the feature cell templates as its ui_config_common.xml,
// a ui_data.xml of the test's own, an application object with a lead hero of
// a given level and mission subject, and the opening tables of the store
// swapped for the length of a test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/shared_ptr.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/GlobalTables.h"
#include "tables/MissionAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CellsTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace feature_cells_test_support {

// Entry 9 fills the contribution option's picture with its kind.
const char* const kFeatureUiData =
    "<ui_data><IconPath>cells/value_0.png, cells/value_1.png</IconPath>"
    "<ImgPath>cells/item_default.png</ImgPath>"
    "<PathFormat>f0_%d.png; f1_%d.png; f2_%d.png; f3_%d.png; f4_%d.png; f5_%d.png; f6_%d.png; f7_%d.png;"
    " f8_%d.png; fc/option_%d.png</PathFormat></ui_data>";

class FeatureCellsFixture : public cells_test_support::CellsFixture {
protected:
    void SetUp() override {
        cells_test_support::CellsFixture::SetUp();
        __language_destroy();
        copyFixture("ui/config/ui_config_feature_cells_common.xml", "ui/config/ui_config_common.xml");
        copyFixture("ui/config/ui_config_feature_cells.xml", "ui/config/ui_config_feature_cells.xml");
        writeText("ui/config/ui_data.xml", kFeatureUiData);
        // Option pictures 0 to 2: 40, 41 and 42 pixels.
        for (int kind = 0; kind < 3; ++kind)
            bundle.write("fc/option_" + std::to_string(kind) + ".png",
                         image_test_support::solidPng(40 + kind, 40 + kind, 40, 120, 200));
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedFields = store.farmfieldOpens;
        savedRules = store.mainBtnOpenRules;
        savedLoaded = store.globalDatabaseLoaded.load();
        store.farmfieldOpens.clear();
        store.mainBtnOpenRules.clear();
        store.globalDatabaseLoaded.store(true);
        app.reset(new Tessarine::AppDelegate());
    }
    void TearDown() override {
        if (app) app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        hero = stl::shared_ptr<Tessarine::QMHeroUnit>();
        missionRecords.clear();
        cells_test_support::CellsFixture::TearDown();
        app.reset();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.farmfieldOpens = savedFields;
        store.mainBtnOpenRules = savedRules;
        store.globalDatabaseLoaded.store(savedLoaded);
        __language_destroy();
    }

    // The lead hero with this level and a mission subject.
    void useLeadHero(int level) {
        hero = Tessarine::QMHeroUnit::make();
        REF<Tessarine::RoleAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->Level = level;
        heroRecord = record;
        hero->attribute = record.get();
        stl::shared_ptr<Tessarine::QMMissionSubject> missions = stl::shared_ptr<Tessarine::QMMissionSubject>::make();
        EXPECT_TRUE(hero->AddSubject(missions));
        hero->missionSubject = missions;
        app->setLeadHero(hero);
    }
    void acceptMission(unsigned int id) {
        REF<Tessarine::MissionAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        missionRecords.push_back(record);
        hero->missionSubject->accepted.push_back(Tessarine::QMMission::make(record.get()));
    }
    void finishMission(unsigned int id) {
        std::vector<uint32_t>& bits = hero->missionSubject->completed;
        if (bits.size() <= id / 32) bits.resize(id / 32 + 1, 0);
        bits[id / 32] |= 1u << (id % 32);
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

    std::unique_ptr<Tessarine::AppDelegate> app;
    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
    REF<Tessarine::RoleAttribute> heroRecord;
    std::vector<REF<Tessarine::MissionAttribute>> missionRecords;
    std::vector<Tessarine::FarmfieldOpenAttribute> savedFields;
    std::vector<Tessarine::MainBtnOpenRuleAtt> savedRules;
    bool savedLoaded = false;
};

}  // namespace feature_cells_test_support
