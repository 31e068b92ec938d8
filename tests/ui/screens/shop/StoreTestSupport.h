#pragma once
// Shared by the store tests: the application's own main game layer with a
// lead hero, the application's store model, an item table of four goods
// items (put back afterwards), store goods and pages as the server sends
// them, dialogs built from the sample bundle, the UI-stack pops they ask
// for, and label lookups.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMStore.h"

namespace store_test_support {

// Items 30..33 with names, descriptions and pictures of the bundle.
inline std::string GoodsItemTable() {
    const char* names[] = {"回城卷轴", "金疮药", "强化石", "宠物蛋"};
    const char* pictures[] = {"ui/image/icon/value_iron.png", "ui/image/icon/value_pill.png",
                              "ui/image/icon/value_gold.png", "ui/image/icon/value_petegg.png"};
    std::string text = "<Table>";
    for (int k = 0; k < 4; ++k) {
        const int id = 30 + k;
        text += "<item ID=\"" + std::to_string(id) + "\" Guid=\"1B0000" + std::to_string(id) +
                "-0000-0000-0000-0000000000" + std::to_string(id) + "\" Name=\"" + names[k] +
                "\" strDesc1=\"" + names[k] + "的说明\" Quality=\"" + std::to_string(1 + k) + "\" IconPath=\"" +
                pictures[k] + "\"/>";
    }
    return text + "</Table>";
}

// The UI stack's pops, noted before they run.
class PopNotingHooks : public main_layer_test_support::PresetMainSceneHooks {
public:
    void popTopmostUI(Tessarine::CMainGameLayer* layer, cocos2d::CCNode* node, bool flag) override {
        pops.emplace_back(node, flag);
        PresetMainSceneHooks::popTopmostUI(layer, node, flag);
    }
    std::vector<std::pair<cocos2d::CCNode*, bool>> pops;
};

class StoreFixture : public main_layer_test_support::OwnMainLayerFixture<PopNotingHooks> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, GoodsItemTable()));
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        store = app->getStore();
        ASSERT_NE(nullptr, store);
    }
    void TearDown() override {
        if (cocos2d::CCScene* running = director ? director->getRunningScene() : nullptr)
            while (cocos2d::CCNode* box = running->getChildByTag(Tessarine::MessageLayer::kBoxTag))
                box->removeFromParentAndCleanup(true);
        for (cocos2d::CCNode* node : built) node->removeFromParentAndCleanup(true);
        built.clear();
        if (store) store->goodsData->Clear();
        OwnMainLayerFixture::TearDown();
        items.reset();
    }

    // A dialog built from a layout on the main game layer, removed after the test.
    template <class T>
    T* build(const std::string& path) {
        T* made = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(path.c_str(), mainLayer);
        if (made) built.push_back(made);
        return made;
    }
    void drop(cocos2d::CCNode* node) {
        for (size_t i = 0; i < built.size(); ++i)
            if (built[i] == node) built.erase(built.begin() + static_cast<std::ptrdiff_t>(i));
        node->removeFromParentAndCleanup(true);
    }

    static Tessarine::StoreGoodsAttribute Goods(uint32_t id, uint32_t item, uint32_t page, uint32_t index,
                                                uint32_t price = 100) {
        Tessarine::StoreGoodsAttribute goods;
        goods.goodsID = id;
        goods.ID = id;
        goods.gameItemID = item;
        goods.storePage = page;
        goods.index = index;
        goods.price = price;
        return goods;
    }
    static Tessarine::QMStorePageInfo Page(uint32_t id, const char* name) {
        Tessarine::QMStorePageInfo page;
        page.id = id;
        page.name = name;
        return page;
    }
    // The whole store as its answer brings it.
    void deliver(const std::vector<Tessarine::QMStorePageInfo>& pages,
                 const std::vector<Tessarine::StoreGoodsAttribute>& goods) {
        Tessarine::QMStoreGoodsData data;
        data.pages = pages;
        for (const Tessarine::StoreGoodsAttribute& g : goods) data.goods[g.goodsID] = g;
        store->OnSyncStoreAll(data, 1, 1);
    }


    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    Tessarine::QMStore* store = nullptr;
    std::vector<cocos2d::CCNode*> built;
};

}  // namespace store_test_support
