#pragma once
// Shared by the home screen tests: a main game layer of the test's own
// entered by the application (UI-stack pops noted), a lead hero "Hero" with
// home, society and time-pool subjects, the crop, field-level, opening and
// throne tables of each test (put back afterwards), helpers that give fields,
// pet-house and throne states, timers and friends, screens built from the
// sample bundle on the main game layer, and the frames sent.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/shared_ptr.h"
#include "net/NetPacket.h"
#include "net/packets/FarmPackets.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMSocietySubject.h"
#include "subject/QMTimePoolSubject.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/GlobalTables.h"
#include "cocos2d/CCMenuItem.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/home/CHomeFarmLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "ui/screens/social/ChatBannerTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace home_test_support {

// A crop row: kind, quality, yield, gold cost.
struct CropSpec {
    int kind;
    int quality;
    int yield;
    int gold;
};

class HomeFixture
    : public main_layer_test_support::OwnMainLayerFixture<chat_banner_test_support::PopNotingHooks> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedPlants = store.plants;
        savedFieldLevels = store.farmfieldUpLevels;
        savedOpens = store.farmfieldOpens;
        savedPrayLevels = store.prayUpLevels;
        savedExpPerMin = store.prayExpPerMin;
        // Kind 0: qualities 0, 1, 2, 4; kind 1: 0, 1; kind 2: 0, 2.
        setCrops({{0, 0, 100, 1}, {0, 1, 200, 2}, {0, 2, 300, 3}, {0, 4, 500, 5}, {1, 0, 50, 1},
                  {1, 1, 80, 2}, {2, 0, 10, 1}, {2, 2, 30, 3}});
        // Row 0 unused (level 0); rows 1 to 3 by field level: hero level, currency, price.
        store.farmfieldUpLevels.clear();
        store.farmfieldUpLevels.push_back(FieldLevel(0, 0, 0));
        store.farmfieldUpLevels.push_back(FieldLevel(10, 0, 1000));
        store.farmfieldUpLevels.push_back(FieldLevel(20, 0, 5000));
        store.farmfieldUpLevels.push_back(FieldLevel(30, 1, 30));
        store.farmfieldOpens.clear();
        const int opens[6][2] = {{1, 0}, {5, 1000}, {10, 5000}, {15, 10000}, {20, 20000}, {25, 50000}};
        for (const auto& open : opens) {
            Tessarine::FarmfieldOpenAttribute row;
            row.value1 = open[0];
            row.value2 = open[1];
            store.farmfieldOpens.push_back(row);
        }
        store.prayUpLevels.clear();
        const int prays[3][2] = {{1, 100}, {10, 300}, {20, 800}};
        for (const auto& pray : prays) {
            Tessarine::PrayUpLevelAtt row;
            row.value1 = pray[0];
            row.value2 = pray[1];
            store.prayUpLevels.push_back(row);
        }
        store.prayExpPerMin = {10, 20, 30};

        // Added (and initialised) by the hero; the typed pointers are the test's.
        // The fixture's hero comes with its home.
        home = hero->homeSubject;
        ASSERT_NE(nullptr, home.get());
        timePool = stl::shared_ptr<Tessarine::QMTimePoolSubject>::make();
        ASSERT_TRUE(hero->AddSubject(timePool));
        hero->timePoolSubject = timePool;
        society = stl::shared_ptr<Tessarine::QMSocietySubject>::make();
        ASSERT_TRUE(hero->AddSubject(society));
        hero->societySubject = society;

        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
    }

    void TearDown() override {
        dropBuilt();
        Tessarine::TipInfoLayer::purgeData();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.plants = savedPlants;
        store.farmfieldUpLevels = savedFieldLevels;
        store.farmfieldOpens = savedOpens;
        store.prayUpLevels = savedPrayLevels;
        store.prayExpPerMin = savedExpPerMin;
        if (hero) {
            hero->homeSubject.reset();
            hero->timePoolSubject.reset();
            hero->societySubject.reset();
        }
        home = stl::shared_ptr<Tessarine::QMHomeSubject>();
        timePool = stl::shared_ptr<Tessarine::QMTimePoolSubject>();
        society = stl::shared_ptr<Tessarine::QMSocietySubject>();
        OwnMainLayerFixture::TearDown();
    }

    static Tessarine::FarmfieldUpLevelAttribute FieldLevel(int level, int currency, int price) {
        Tessarine::FarmfieldUpLevelAttribute row;
        row.value1 = level;
        row.value2 = currency;
        row.value3 = price;
        return row;
    }
    static void setCrops(const std::vector<CropSpec>& crops) {
        std::vector<Tessarine::PlantAttribute>& rows = Tessarine::theAtt.plants;
        rows.clear();
        for (const CropSpec& crop : crops) {
            Tessarine::PlantAttribute row;
            row.value1 = static_cast<uint32_t>(crop.kind);
            row.value2 = static_cast<uint32_t>(crop.quality);
            row.value3 = static_cast<uint32_t>(crop.yield);
            row.value4 = static_cast<uint32_t>(crop.gold);
            rows.push_back(row);
        }
    }

    // A screen built from a layout on the main game layer, removed after the test.
    template <class T>
    T* build(const std::string& path) {
        T* made = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(path.c_str(), mainLayer);
        if (made) built.push_back(made);
        return made;
    }
    Tessarine::CHomeFarmLayer* buildFarm() {
        return build<Tessarine::CHomeFarmLayer>(Tessarine::CHomeFarmLayer::kLayoutPath);
    }
    // Takes away every screen built so far; the frame drains the pool, so
    // they are destroyed (and leave the subjects' events) before it returns.
    void dropBuilt() {
        for (cocos2d::CCNode* node : built) node->removeFromParentAndCleanup(true);
        built.clear();
        if (director) frame(0.0f);
    }

    // Field `index` (the list grows with closed fields up to it) in a state.
    stl::shared_ptr<Tessarine::FarmFieldUnit> setField(unsigned int index, int state, int kind = 0, int quality = 0,
                                                      unsigned int level = 1) {
        while (home->fields.size() <= index) {
            stl::shared_ptr<Tessarine::FarmFieldUnit> closed = stl::shared_ptr<Tessarine::FarmFieldUnit>::make();
            home->fields.push_back(closed);
        }
        stl::shared_ptr<Tessarine::FarmFieldUnit>& field = home->fields[index];
        field->state = state;
        field->kind = static_cast<Tessarine::FarmPlantClassify>(kind);
        field->quality = quality;
        field->level = level;
        return field;
    }
    // `count` opened, empty fields.
    void openFields(unsigned int count) {
        for (unsigned int i = 0; i < count; ++i) setField(i, 1);
    }
    // A time-pool timer of that kind with `seconds` left.
    void setTimer(int kind, int seconds) {
        timePool->AddTimer(static_cast<Tessarine::TimePoolClassify>(kind), seconds, true, false);
    }
    void setFieldTimer(unsigned int index, int seconds) {
        setTimer(Tessarine::TPC_FarmField0 + static_cast<int>(index), seconds);
    }
    void setGold(int gold) { hero->currencies[Tessarine::MoneyClassify_Gold] = gold; }
    void setCopper(int copper) { hero->currencies[Tessarine::MoneyClassify_Copper] = copper; }
    // A friend in the hero's society list, whose throne takes a guest or not.
    void addFriend(const char* name, bool throneFree = true) {
        Tessarine::SocietyAttribute entry;
        entry.flags = Tessarine::SocietyAttribute::c_FriendFlag;
        if (throneFree) entry.flags |= Tessarine::SocietyAttribute::c_ThroneFreeFlag;
        society->entries[name] = entry;
    }

    // How many frames sent since the last call are exactly this packet.
    int sent(Tessarine::NetPacket& packet) {
        const std::vector<unsigned char> expected = test_support::PacketFrame(packet);
        int count = 0;
        for (const auto& frame : takeFrames())
            if (frame == expected) ++count;
        return count;
    }
    // The number of frames sent since the last call.
    size_t sentCount() { return takeFrames().size(); }

    // The text of a part of the message box on the running scene.
    std::string boxText(int tag) {
        Tessarine::MessageLayer* shown = box();
        if (!shown) return "<no box>";
        cocos2d::CCNode* part = shown->findPart(tag);
        if (cocos2d::CCMenuItemLabel* button = dynamic_cast<cocos2d::CCMenuItemLabel*>(part))
            return labelText(button->getLabel());
        return labelText(part);
    }
    void removeBoxes() {
        cocos2d::CCScene* running = director ? director->getRunningScene() : nullptr;
        if (!running) return;
        while (cocos2d::CCNode* shown = running->getChildByTag(Tessarine::MessageLayer::kBoxTag))
            shown->removeFromParentAndCleanup(true);
    }
    // A value icon's shown text by tag under root ("<none>" without one).
    static std::string iconText(cocos2d::CCNode* root, int tag) {
        Tessarine::IconValueCtl* icon =
            dynamic_cast<Tessarine::IconValueCtl*>(Tessarine::NodeUtil::getDeepChildByTag(root, tag));
        return icon ? labelText(icon->valueLabel) : "<none>";
    }
    std::string profile(const char* key) const {
        return app->getProfile().FindAttribValueEx(key).c_str();
    }

    // Renders a few frames once every picture has arrived and saves the screen.
    void picture(const char* test, const char* step) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(10, 1.0f / 30);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot(test, step));
    }

    static std::vector<unsigned char> StringFrame(unsigned short id, const char* text) {
        Tessarine::NetPacket_String packet(id);
        packet.str1 = text;
        return test_support::PacketFrame(packet);
    }

    stl::shared_ptr<Tessarine::QMHomeSubject> home;
    stl::shared_ptr<Tessarine::QMTimePoolSubject> timePool;
    stl::shared_ptr<Tessarine::QMSocietySubject> society;
    std::vector<cocos2d::CCNode*> built;
    std::vector<Tessarine::PlantAttribute> savedPlants;
    std::vector<Tessarine::FarmfieldUpLevelAttribute> savedFieldLevels;
    std::vector<Tessarine::FarmfieldOpenAttribute> savedOpens;
    std::vector<Tessarine::PrayUpLevelAtt> savedPrayLevels;
    std::vector<int> savedExpPerMin;
};

}  // namespace home_test_support
