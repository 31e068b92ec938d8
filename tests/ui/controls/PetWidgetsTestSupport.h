#pragma once
// Shared by the hero, pet and famous-person widget tests: the cell fixture's
// temporary bundle with this area's templates and path lists, pictures whose
// size tells which file they came from, the application object with a lead
// hero and two hired buddies, pets and item records made in code (the item
// records leave the store's table again in TearDown).
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CellsTestSupport.h"
#include "ui/controls/NodeUtil.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"

namespace pet_widgets_test_support {

// Square pictures: the size names the file.
const cells_test_support::Picture kPetPictures[] = {
    {"pw/pet_default.png", 20}, {"pw/pet_head.png", 22},  {"pw/buddy_head.png", 24}, {"pw/hero_head.png", 26},
    {"pw/quality_1.png", 31},   {"pw/quality_2.png", 32}, {"pw/quality_3.png", 33},  {"pw/quality_5.png", 35},
    {"pw/star_0.png", 40},      {"pw/star_1.png", 41},    {"pw/star_2.png", 42},     {"pw/star_4.png", 44},
    {"pw/dan_quality_1.png", 51}, {"pw/dan_quality_3.png", 53}, {"pw/dan_icon.png", 60}, {"pw/prof_0.png", 8},
    {"pw/prof_2.png", 62},      {"pw/lock.png", 12},      {"pw/frame.png", 16},      {"pw/icon_bg.png", 18},
    {"pw/bar2.png", 14},
};

class PetWidgetsFixture : public cells_test_support::CellsFixture {
protected:
    void SetUp() override {
        CellsFixture::SetUp();
        copyFixture("ui/config/ui_config_pet_widgets_common.xml", "ui/config/ui_config_common.xml");
        copyFixture("ui/config/ui_data_pet_widgets.xml", "ui/config/ui_data.xml");
        for (const cells_test_support::Picture& p : kPetPictures)
            bundle.write(p.path, image_test_support::solidPng(p.size, p.size, 40, 160, 220));
        bundle.write("pw/bar.png", image_test_support::solidPng(100, 10, 250, 200, 60));
        savedItemsLoaded = itemTable().loaded.load();
        app.reset(new Tessarine::AppDelegate());
        // Layouts built without a parent take their sizes from anchor node 0.
        app->createAnchorNodes(cocos2d::CCPoint(0, 0), cocos2d::CCSize(1280, 720));
    }
    void TearDown() override {
        if (app) app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        app.reset();
        CellsFixture::TearDown();
        hero.reset();
        buddies.clear();
        Tessarine::_AttributeList<Tessarine::ItemAttribute>& table = itemTable();
        for (const REF<Tessarine::ItemAttribute>& record : items) {
            for (size_t i = 0; i < table.records.size(); ++i) {
                if (table.records[i].get() == record.get()) {
                    table.records.erase(table.records.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        }
        items.clear();
        // A table this test marked as read is read from its file again later.
        table.loaded.store(savedItemsLoaded);
    }

    static REF<Tessarine::RoleAttribute> role(const char* name, const char* head, int level, unsigned profession) {
        REF<Tessarine::RoleAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->Name = name;
        record->HeadIcon = head;
        record->Level = level;
        record->Profession = static_cast<Tessarine::ProfessionClassify>(profession);
        return record;
    }

    // The lead hero (level 20, profession 2) with buddies 1 and 2 hired.
    void makeLeadHero() {
        hero = Tessarine::QMHeroUnit::make();
        hero->attribute = role("hero", "pw/hero_head.png", 20, 2);
        hero->__set_Master(hero);
        for (int i = 1; i <= 2; ++i) {
            stl::shared_ptr<Tessarine::QMBuddyUnit> buddy = stl::shared_ptr<Tessarine::QMBuddyUnit>::make();
            buddy->attribute = role(i == 1 ? "buddy one" : "buddy two", "pw/buddy_head.png", 10 + i, 2);
            buddy->unitId = 100 + i;
            hero->hiredBuddies.push_back(buddy);
            buddies.push_back(buddy);
        }
        app->setLeadHero(hero);
    }

    // The configuration entry of the profession pictures.
    void configureProfessionIcon(const char* file) {
        const std::string text = std::string("<client><fightscene ProfessionIcon2=\"") + file + "\"/></client>";
        ASSERT_TRUE(app->getConfig().Parse(text.c_str(), static_cast<unsigned long>(text.size())));
    }

    stl::shared_ptr<Tessarine::QMPetUnit> makePet(unsigned quality, unsigned stars, const char* head = "pw/pet_head.png") {
        petRecords.push_back(std::unique_ptr<Tessarine::PetAttribute>(new Tessarine::PetAttribute()));
        Tessarine::PetAttribute* record = petRecords.back().get();
        record->Name = "小白";
        record->HeadIcon = head;
        stl::shared_ptr<Tessarine::QMPetUnit> pet = stl::shared_ptr<Tessarine::QMPetUnit>::make();
        pet->petAttribute = record;
        pet->quality = quality;
        pet->stars = stars;
        pet->level = 7;
        return pet;
    }

    // The store's item table as it is: never read from a file here.
    static Tessarine::_AttributeList<Tessarine::ItemAttribute>& itemTable() {
        return Tessarine::theAtt.m_ItemAttribute;
    }

    // An item record in the store's table until the test ends.
    Tessarine::ItemAttribute* addItem(uint32_t id, const char* icon, unsigned quality) {
        REF<Tessarine::ItemAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        record->Name = "dan";
        record->IconPath = icon;
        record->Quality = static_cast<Tessarine::ItemQualityClassify>(quality);
        Tessarine::_AttributeList<Tessarine::ItemAttribute>& table = itemTable();
        // Counted as read, so the widget's look-up finds these records only.
        table.loaded.store(1);
        size_t at = 0;
        while (at < table.records.size() && table.records[at]->ID < id) ++at;
        table.records.insert(table.records.begin() + static_cast<std::ptrdiff_t>(at), record);
        items.push_back(record);
        return record.get();
    }

    // The pixel width of a sprite's texture, 0 for none.
    static int textureSize(cocos2d::CCNode* node) {
        cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(node);
        return sprite && sprite->getTexture() ? static_cast<int>(sprite->getTexture()->getContentSize().width) : 0;
    }

    // Whether the point (or size) is (x, y) within a thousandth.
    static ::testing::AssertionResult at(const cocos2d::CCPoint& p, float x, float y) {
        if (std::fabs(p.x - x) < 1e-3f && std::fabs(p.y - y) < 1e-3f) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ") is not (" << x << ", " << y << ")";
    }
    static ::testing::AssertionResult at(const cocos2d::CCSize& s, float w, float h) {
        return at(cocos2d::CCPoint(s.width, s.height), w, h);
    }

    static cocos2d::CCNode* partOf(cocos2d::CCNode* widget, int tag) {
        return Tessarine::NodeUtil::getDeepChildByTag(widget, tag);
    }

    std::unique_ptr<Tessarine::AppDelegate> app;
    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
    std::vector<stl::shared_ptr<Tessarine::QMBuddyUnit>> buddies;
    std::vector<std::unique_ptr<Tessarine::PetAttribute>> petRecords;
    std::vector<REF<Tessarine::ItemAttribute>> items;
    int32_t savedItemsLoaded = 0;
};

}  // namespace pet_widgets_test_support
