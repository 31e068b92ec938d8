#pragma once
// Shared by the activity list and level gift tests: the application's own
// main game layer with a level-1 lead hero that has a bag, the bundle's item
// table, activity table and level gifts (put back afterwards), the pushed
// files answered by hand, frames sent, toasts and screenshots.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/DownFileManager.h"
#include "net/NetFrame.h"
#include "tables/AttributeContent.h"
#include "tables/CsvReader.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemEffector.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/LoadingLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/ItemEffectors.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace activity_list_test_support {

inline std::string ReadBundleFile(const char* name) {
    std::ifstream in(std::string(TESSARINE_BUNDLE_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ActivityListFixture : public main_layer_test_support::OwnMainLayerFixture<> {
protected:
    typedef std::map<std::string, std::string> Files;

    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        if (HasFatalFailure()) return;
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        // The gift boxes' drop lists are effectors: their kinds must be known.
        Tessarine::ItemEffector::RegisterEffectors();
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            store.m_ItemAttribute, ReadBundleFile("db/itemattribute.xml")));
        savedActivities = store.activityLists;
        savedGifts = store.levelGifts;
        // The start-up tables, as the table store reads them from the bundle.
        Tessarine::CSVStringTable table;
        ASSERT_TRUE(Tessarine::LoadCSVFromFile(table, "db/csv/activity_list.csv"));
        ASSERT_TRUE(store.RefillActivityLists(table));
        startUpRows = store.activityLists;
        ASSERT_TRUE(Tessarine::LoadCSVFromFile(table, "db/csv/level_gift.csv"));
        store.levelGifts.clear();
        for (size_t i = 1; i < table.size(); ++i) {
            Tessarine::LevelGiftAtt row;
            row.FromCSV(0, table[i][0]);
            row.FromCSV(1, table[i][1]);
            store.levelGifts.push_back(row);
        }
        // Every gift is a box the bundle's item table opens into items.
        for (const Tessarine::LevelGiftAtt& gift : store.levelGifts) {
            const Tessarine::ItemAttribute* box =
                Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::ItemAttribute>("db/ItemAttribute.xml")
                    .FindAttributeByGuid(gift.itemGuid);
            ASSERT_NE(nullptr, box);
            ASSERT_NE(nullptr, dynamic_cast<const Tessarine::Item_Drop_Effector*>(box->m_pEffector.get()));
        }
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        // Gift boxes are for every profession; the record says which is the hero's.
        hero->attribute->Profession = Tessarine::Profession_1;
        stl::shared_ptr<Tessarine::QMWallet> bag =
            stl::shared_ptr<Tessarine::QMWallet>::make(hero.get(), Tessarine::Wallet_1);
        bag->ResizeSlot(20, Tessarine::WalletSynch_Silent);
        hero->wallets[Tessarine::Wallet_1] = bag;
        takeFrames();
    }
    void TearDown() override {
        for (cocos2d::CCNode* node : built) node->removeFromParentAndCleanup(true);
        built.clear();
        Tessarine::LoadingLayer::Clean_s_LoadingLayer();
        OwnMainLayerFixture::TearDown();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.activityLists = savedActivities;
        store.levelGifts = savedGifts;
        items.reset();
    }

    // A screen built from the bundle on the main game layer, removed after the test.
    template <class T>
    T* build(const char* path) {
        T* made = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(path, mainLayer);
        if (made) built.push_back(made);
        return made;
    }

    Tessarine::DownFileManager& files() { return *app->getDownFileManager(); }
    // The names of the pushed-file requests still open.
    std::vector<std::string> pending() {
        std::vector<std::string> names;
        for (const auto& entry : files().entries()) names.push_back(entry.second.name.c_str());
        return names;
    }
    // Answers every open request (and those the answers start) as the
    // server would: a file of `served` arrives whole, any other name fails.
    void serve(const Files& served = Files()) {
        for (int guard = 0; guard < 100 && !files().entries().empty(); ++guard) {
            const unsigned int id = files().entries().begin()->first;
            const std::string name = files().entries().begin()->second.name.c_str();
            const auto found = served.find(name);
            if (found != served.end()) {
                files().WriteFile(id, 0, found->second.data(), static_cast<unsigned long>(found->second.size()));
                files().DownFileFinished(id, true);
            } else {
                files().DownFileFinished(id, false);
            }
        }
        ASSERT_TRUE(files().entries().empty());
    }

    // The ids of the frames sent since the last call.
    std::vector<unsigned short> sentIds() {
        std::vector<unsigned short> ids;
        for (const std::vector<unsigned char>& frame : takeFrames())
            if (frame.size() >= Tessarine::c_NetFrameHeaderSize) ids.push_back(Tessarine::NetFrameId(frame.data()));
        return ids;
    }

    // The toast lines on screen, first the newest.
    std::vector<std::string> toasts() {
        std::vector<std::string> lines;
        Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
        if (!tip || !tip->getParent()) return lines;
        for (int i = 0; i < Tessarine::TipInfoLayer::kLineCount; ++i) {
            cocos2d::CCLabelTTF* line = tip->getLine(i);
            if (line && line->isVisible() && line->getString() && *line->getString())
                lines.push_back(line->getString());
        }
        return lines;
    }

    // The offscreen view, its pictures delivered and settled, saved as
    // screenshots/<suite>/<step>.png.
    void snapView(const char* suite, const char* step) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(10, 1.0f / 30);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot(suite, step));
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    std::vector<Tessarine::ActivityList> savedActivities;
    std::vector<Tessarine::ActivityList> startUpRows;
    std::vector<Tessarine::LevelGiftAtt> savedGifts;
    std::vector<cocos2d::CCNode*> built;
};

}  // namespace activity_list_test_support
