#pragma once
// Shared by the item icon, item popup and tier widget tests: the capturing
// application with a lead hero (profession 1, level 10, a backpack of eight
// slots), item, obtain-way, famous-person and stage records added to the
// store for the length of a test, the sample bundle's layouts and pictures
// with the CJK font (single layout files may be replaced per test), a
// running scene on the stepped clock, a dispatcher that records hooks, and
// the engine log.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "app/PallwickTouchDispatcher.h"
#include "battle/BattleStageAttribute.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/ImageTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/FamousAttribute.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemEffector.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace item_widgets_test_support {

using capturing_app_support::Bytes;

const char* const kItemCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The dispatcher of the game, recording what was hooked and unhooked.
class HookRecordingDispatcher : public cocos2d::PallwickTouchDispatcher {
public:
    void hookEvents(cocos2d::CCNode* node, unsigned int mask) override {
        hooks.emplace_back(node, mask);
        cocos2d::PallwickTouchDispatcher::hookEvents(node, mask);
    }
    void unhookEvents(cocos2d::CCNode* node) override {
        unhooks.push_back(node);
        cocos2d::PallwickTouchDispatcher::unhookEvents(node);
    }
    std::vector<std::pair<cocos2d::CCNode*, unsigned int>> hooks;
    std::vector<cocos2d::CCNode*> unhooks;
};

// Packet 69 as the server reads it: unit, wallet, operation, slot (a
// number field), parameter and parameter 2.
inline Bytes UseGoodsFrame(unsigned char unit, unsigned char wallet, unsigned char operation, unsigned int slot) {
    using capturing_app_support::Cat;
    Bytes fields = {unit, wallet, operation};
    fields = Cat(fields, capturing_app_support::VarInt(slot));
    fields.push_back(0);
    fields.push_back(0);
    return capturing_app_support::Frame(69, fields);
}

// A GUID of the records a test adds, by kind and id.
inline _GUID TestGuid(uint32_t kind, uint32_t id) {
    _GUID g = {};
    g.Data1 = 0x6E000000u | (kind << 16) | id;
    g.Data2 = 0x6E6E;
    g.Data4[7] = static_cast<unsigned char>(kind);
    return g;
}

class ItemWidgetsFixture : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        Tessarine::ItemEffector::RegisterEffectors();
        ASSERT_NO_FATAL_FAILURE(Start("ui_item_widgets"));
        cocos2d::CCClock::useSteppedTime(goods_test_support::NextClockStart());
        // The sample bundle's layouts and pictures, the fixture tables, the font.
        makeBundle();
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCImage::purgeFontCached();
        if (!cocos2d::CCEGLView::hasSharedOpenGLView())
            cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
        director = cocos2d::CCDirector::sharedDirector();
        director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        // The layout anchors the launch makes: layouts built without a parent
        // take their sizes against them.
        App()->createAnchorNodes(cocos2d::CCPoint(0, 0), cocos2d::CCSize(1280, 720));
        dispatcher = new HookRecordingDispatcher();
        ASSERT_TRUE(dispatcher->init());
        dispatcher->autorelease();
        director->setNativeTouchDispatcher(dispatcher);
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        frame(0.0f);
        popupParent = cocos2d::CCNode::create();
        popupParent->setContentSize(cocos2d::CCSize(1280, 720));
        scene->addChild(popupParent);

        hero = PreparedHero();
        ASSERT_TRUE(hero);
        hero->attribute->Level = 10;
        hero->wallets[Tessarine::Wallet_1]->ResizeSlot(8, Tessarine::WalletSynch_Silent);
        hero->wallets[Tessarine::Wallet_0]->ResizeSlot(11, Tessarine::WalletSynch_Silent);
        App()->setLeadHero(hero);
        App()->setBagMode(0);
        TakeFrames();
        TakeToast();
        table_test_support::ClearLog();
    }

    void TearDown() override {
        deliverPictures();
        removeAdded(Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::ObtainWayAttribute>(
                        "db/ObtainWayAttribute.xml"),
                    ways);
        removeAdded(Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::FamousAttribute>(
                        "db/FamousAttribute.xml"),
                    persons);
        removeAdded(Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::BattleStageDLevelAttribute>(
                        "db/BattleStageDLevelAttribute.xml"),
                    levels);
        if (App()) App()->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        hero.reset();
        Tessarine::TipInfoLayer::purgeData();
        Tessarine::UIXMLMgr::purgeData();
        ReleaseApp();
        HeroFixture::TearDown();
        Stop();
        cocos2d::CCImage::purgeFontCached();
        std::error_code ec;
        if (!bundleRoot.empty()) std::filesystem::remove_all(bundleRoot, ec);
    }

    // A bundle of links into the sample bundle and the fixtures; a test may
    // replace one layout file before the layout manager reads it.
    void makeBundle() {
        char pattern[] = "/tmp/item_widgets_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(nullptr, made);
        bundleRoot = made;
        const std::string assets = std::string(TEST_FIXTURES_DIR) + "/../../assets";
        std::filesystem::create_directories(bundleRoot + "/ui/config");
        for (const auto& entry : std::filesystem::directory_iterator(assets + "/ui/config"))
            std::filesystem::create_symlink(entry.path(), bundleRoot + "/ui/config/" + entry.path().filename().string());
        std::filesystem::create_symlink(assets + "/ui/image", bundleRoot + "/ui/image");
        std::filesystem::create_symlink(std::string(TEST_FIXTURES_DIR) + "/db", bundleRoot + "/db");
        std::filesystem::create_directories(bundleRoot + "/font");
        std::filesystem::create_symlink(kItemCjkFont, bundleRoot + "/font/default.ttf");
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundleRoot);
    }
    // Replaces a layout file of the bundle.
    void writeLayout(const std::string& name, const std::string& text) {
        const std::string path = bundleRoot + "/ui/config/" + name;
        std::error_code ec;
        std::filesystem::remove(path, ec);
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, out) << path;
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    std::string readAsset(const std::string& rel) {
        const image_test_support::Bytes bytes =
            image_test_support::readFile(std::string(TEST_FIXTURES_DIR) + "/../../assets/" + rel);
        return std::string(bytes.begin(), bytes.end());
    }

    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }
    // Frames until every picture load has been delivered (the loader works
    // on its own thread meanwhile).
    bool deliverPictures() {
        if (!cocos2d::CCDirector::hasSharedDirector()) return true;
        cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
        for (int i = 0; i < 5000; ++i) {
            if (cache->getAsyncPendingCount() == 0) return true;
            frame(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cache->getAsyncPendingCount() == 0;
    }

    // ---- records ----

    // Goods of a record placed in a backpack slot with a stack.
    stl::shared_ptr<Tessarine::QMGoods> Place(unsigned slot, Tessarine::ItemAttribute* item, int32_t stack,
                                              Tessarine::WalletClassify kind = Tessarine::Wallet_1) {
        Tessarine::QMWallet& wallet = *hero->wallets[kind];
        wallet.DelSlot(slot, Tessarine::WalletSynch_Silent);
        stl::shared_ptr<Tessarine::QMGoods> goods = Goods(item, stack);
        if (goods) {
            EXPECT_TRUE(wallet.PlaceItem(slot, goods, Tessarine::WalletSynch_Silent));
            goods->walletKind = static_cast<int32_t>(kind);
            goods->slotIndex = static_cast<int32_t>(slot);
        }
        return goods;
    }
    // The item's use effector, read as the table reads it.
    static void SetEffector(Tessarine::ItemAttribute* item, const std::string& effectorXml) {
        REF<Tessarine::ItemAttribute> read =
            table_test_support::ReadNewRecord<Tessarine::ItemAttribute>("<item ID=\"1\" Name=\"x\">" + effectorXml +
                                                                         "</item>");
        item->m_pEffector = read->m_pEffector;
        item->EffectorClassID = read->EffectorClassID;
        ASSERT_TRUE(item->m_pEffector) << effectorXml;
    }
    Tessarine::ObtainWayAttribute* AddWay(uint32_t id, Tessarine::ItemObtainClassify classify, const char* text,
                                          std::vector<unsigned int> levels = {}) {
        REF<Tessarine::ObtainWayAttribute> way;
        way.CreateInstance(Tessarine::_Ctor());
        way->ID = id;
        way->Guid = TestGuid(1, id);
        way->ObtainWayDes = text;
        way->Classify = classify;
        way->DLvels = levels;
        insert(Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::ObtainWayAttribute>(
                   "db/ObtainWayAttribute.xml"),
               ways, way);
        return way.get();
    }
    Tessarine::FamousAttribute* AddPerson(uint32_t id, const char* name) {
        REF<Tessarine::FamousAttribute> person;
        person.CreateInstance(Tessarine::_Ctor());
        person->ID = id;
        person->Guid = TestGuid(2, id);
        person->Name = name;
        insert(Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::FamousAttribute>(
                   "db/FamousAttribute.xml"),
               persons, person);
        return person.get();
    }
    Tessarine::BattleStageDLevelAttribute* AddLevel(uint32_t id) {
        REF<Tessarine::BattleStageDLevelAttribute> level;
        level.CreateInstance(Tessarine::_Ctor());
        level->ID = id;
        level->Guid = TestGuid(3, id);
        insert(Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::BattleStageDLevelAttribute>(
                   "db/BattleStageDLevelAttribute.xml"),
               levels, level);
        return level.get();
    }
    static void AddObtainWay(Tessarine::ItemAttribute* item, const Tessarine::ObtainWayAttribute* way) {
        REF<Tessarine::ObtainWayUnit> unit;
        unit.CreateInstance(Tessarine::_Ctor());
        unit->ObtainWayGuid = way->Guid;
        item->ObtainWays.push_back(unit);
    }

    template <class T>
    static void insert(Tessarine::_AttributeList<T>& table, std::vector<REF<T>>& added, const REF<T>& record) {
        size_t at = 0;
        while (at < table.records.size() && table.records[at]->ID < record->ID) ++at;
        table.records.insert(table.records.begin() + static_cast<std::ptrdiff_t>(at), record);
        table.guidMap.emplace(record->Guid, record);
        added.push_back(record);
    }
    template <class T>
    static void removeAdded(Tessarine::_AttributeList<T>& table, std::vector<REF<T>>& added) {
        for (const REF<T>& record : added) {
            table.guidMap.erase(record->Guid);
            for (size_t i = 0; i < table.records.size(); ++i) {
                if (table.records[i].get() == record.get()) {
                    table.records.erase(table.records.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        }
        added.clear();
    }

    Tessarine::UIXMLMgr* mgr() { return Tessarine::UIXMLMgr::sharedUIXMLMgr(); }

    // An icon of a class with every part (count 1, forge text 6, quality
    // background 8, the hidden part 9, forge number 10, quality frame 11),
    // 96 x 96 at (100, 100) on the scene; null when the element failed.
    Tessarine::ItemIconCtl* makeIcon(const std::string& iconType, const std::string& name = "test_item_icon.xml") {
        writeLayout(name,
                    "<layer csize=\"0,0,1,1\"><child ctype=\"item_icon\" t=\"50\"" +
                        (iconType.empty() ? std::string() : " icon_type=\"" + iconType + "\"") +
                        " csize=\"96,96,0,0\" position=\"1,1,100,100,0,0\">"
                        "<child ctype=\"node\" t=\"8\" csize=\"0,0,1,1\"/>"
                        "<child ctype=\"node\" t=\"9\" csize=\"10,10,0,0\"/>"
                        "<child ctype=\"node\" t=\"11\" csize=\"-16,18,1,0\" position=\"2,2,0,4,0,0\"/>"
                        "<child ctype=\"label\" t=\"1\" str=\" \" fontSize=\"16\" csize=\"40,20,0,0\"/>"
                        "<child ctype=\"label\" t=\"6\" str=\" \" fontSize=\"16\" csize=\"80,20,0,0\"/>"
                        "<child ctype=\"label\" t=\"10\" str=\" \" fontSize=\"16\" csize=\"30,20,0,0\"/>"
                        "</child><child ctype=\"node\" t=\"60\" csize=\"4,4,0,0\"/></layer>");
        Tessarine::CommonLayer* layer =
            mgr()->createLayerWithXmlByPath<Tessarine::CommonLayer>(("ui/config/" + name).c_str(), scene);
        EXPECT_NE(nullptr, layer);
        return layer ? dynamic_cast<Tessarine::ItemIconCtl*>(layer->getChildByTag(50)) : nullptr;
    }

    std::string bundleRoot;
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
    cocos2d::CCNode* popupParent = nullptr;
    HookRecordingDispatcher* dispatcher = nullptr;
    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
    std::vector<REF<Tessarine::ObtainWayAttribute>> ways;
    std::vector<REF<Tessarine::FamousAttribute>> persons;
    std::vector<REF<Tessarine::BattleStageDLevelAttribute>> levels;
};

}  // namespace item_widgets_test_support
