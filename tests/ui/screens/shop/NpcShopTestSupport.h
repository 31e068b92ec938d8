/*
 * Sets up a main game layer in which a shop screen can be tested against known goods, and reads
 * back what it shows and sends. SetUp swaps in the item table, enters the layer, starts capturing
 * frames and gives the bag 20 slots, in that order. A test then fills slots and money, builds its
 * screen and compares cells, message boxes and captured frames with the ones the frame helpers
 * produce. TearDown removes the boxes and built screens first and ends the table swap last.
 */
#pragma once
// Shared by the NPC shop and treasure shop tests: the application's own main
// game layer with a lead hero, items 10 to 14 of the test (sell prices 5, 7,
// 11, 13 and 17; items 11 and 13 stack), a bag with room, the screen built
// from the bundle beside the bag, the frames sent and the message boxes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "net/packets/WalletPackets.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtlForSell.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace npc_shop_test_support {

typedef std::vector<unsigned char> Bytes;

// Items 10..14 with pictures of the bundle.
inline std::string ShopItemTable() {
    const char* pictures[] = {"ui/image/icon/value_petegg.png", "ui/image/icon/value_pill.png",
                              "ui/image/icon/value_iron.png", "ui/image/icon/value_stamina.png",
                              "ui/image/icon/value_potential.png"};
    const int prices[] = {5, 7, 11, 13, 17};
    std::string text = "<Table>";
    for (int id = 10; id < 15; ++id) {
        const bool stacks = id == 11 || id == 13;
        // The Guid gets its usual 8-4-4-4-12 digits only because every id has two: "5A0000" plus
        // "12" makes eight and ten zeros plus "12" make twelve. An id with another number of
        // digits would spoil the form.
        text += "<item ID=\"" + std::to_string(id) + "\" Guid=\"5A0000" + std::to_string(id) +
                "-0000-0000-0000-0000000000" + std::to_string(id) + "\" Name=\"货物" + std::to_string(id) +
                "\" Quality=\"" + std::to_string(1 + id % 5) + "\" IconPath=\"" + pictures[id - 10] +
                "\" SellPrice=\"" + std::to_string(prices[id - 10]) + "\"" +
                (stacks ? " StackEnable=\"1\" MaxStackDurable=\"99\"" : "") + "/>";
    }
    return text + "</Table>";
}

// The frame of a wallet request (69) as the server reads it.
inline Bytes UseGoodsFrame(unsigned unitIndex, unsigned wallet, unsigned operation, unsigned slot) {
    Tessarine::NetPacket_WalletUseGoods packet(69);
    packet.unitIndex = static_cast<unsigned char>(unitIndex);
    packet.walletNumber = static_cast<unsigned char>(wallet);
    packet.operation = static_cast<unsigned char>(operation);
    packet.slot = slot;
    return test_support::PacketFrame(packet);
}

// For requests that carry nothing but their id.
inline Bytes NullFrame(unsigned short id) {
    Tessarine::NetPacket_Null packet(id);
    return test_support::PacketFrame(packet);
}

// The parameter decides whether the fixture draws offscreen; picture() needs that to read pixels,
// while the other tests can go without it.
template <bool Offscreen = false>
class ShopFixture : public main_layer_test_support::OwnMainLayerFixture<> {
protected:
    bool offscreen() const override { return Offscreen; }

    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // Swapped before the main layer is entered, so whatever the layer builds already finds the
        // items 10 to 14.
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, ShopItemTable()));
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        wallet(Tessarine::Wallet_1, 20);
    }
    void TearDown() override {
        Tessarine::CLeadInfoLayer::Close(nullptr);
        removeBoxes();
        // The screens are children of the main layer, and the list holds plain pointers. They are
        // removed before the base TearDown, after which the pointers could no longer be used.
        for (cocos2d::CCNode* node : built) node->removeFromParentAndCleanup(true);
        built.clear();
        OwnMainLayerFixture::TearDown();
        // Ends the swap only after the layer is gone, so nothing on it outlives the items it
        // shows.
        items.reset();
    }

    // A screen built from a layout on the main game layer, removed after the test.
    template <class T>
    T* build(const std::string& path) {
        T* made = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(path.c_str(), mainLayer);
        if (made) built.push_back(made);
        return made;
    }
    static std::string bundleFile(const char* path) { return std::string(TESSARINE_BUNDLE_DIR) + "/" + path; }

    // Resizes the wallet on every call, not only on the first, so a test that just wants the
    // wallet has to pass the size it should keep.
    stl::shared_ptr<Tessarine::QMWallet> wallet(Tessarine::WalletClassify kind, unsigned long slots) {
        stl::shared_ptr<Tessarine::QMWallet> w = hero->GetWallet(kind);
        if (w) w->ResizeSlot(slots, Tessarine::WalletSynch_Silent);
        return w;
    }
    // Goods put in a slot without the wallet's event: the screen does not hear of it.
    stl::shared_ptr<Tessarine::QMGoods> put(Tessarine::WalletClassify kind, unsigned long slot, unsigned id,
                                            int stack = 1) {
        stl::shared_ptr<Tessarine::QMWallet> w = hero->GetWallet(kind);
        stl::shared_ptr<Tessarine::QMGoods> goods = Tessarine::QMGoods::make(id);
        // EXPECT is used because ASSERT works only in functions that return void. The early return
        // below keeps a failed item from being used.
        EXPECT_TRUE(goods);
        if (!w || !goods) return goods;
        // The stack is set before the goods enter the slot, so the wallet never holds them with
        // another count.
        goods->stack = stack;
        w->SwapItem(slot, goods, Tessarine::WalletSynch_Silent);
        return goods;
    }
    void setMoney(Tessarine::MoneyClassify kind, int amount) {
        hero->ChgCurrency(kind, amount, false, false, false, false);
    }

    static std::string nameOf(Tessarine::ItemIconCtlForSell* cell) {
        return labelText(Tessarine::NodeUtil::getDeepChildByTag(cell, Tessarine::ItemIconCtlForSell::kNameTag));
    }
    static std::string priceOf(Tessarine::ItemIconCtlForSell* cell) {
        Tessarine::IconValueCtl* price = dynamic_cast<Tessarine::IconValueCtl*>(
            Tessarine::NodeUtil::getDeepChildByTag(cell, Tessarine::ItemIconCtlForSell::kPriceTag));
        return price ? labelText(price->valueLabel) : "<none>";
    }
    static std::string captionOf(Tessarine::ItemIconCtlForSell* cell) {
        return cell && cell->saleButton ? labelText(cell->saleButton->getLabel()) : "<none>";
    }

    std::string boxText(int tag) {
        Tessarine::MessageLayer* shown = box();
        if (!shown) return "<no box>";
        cocos2d::CCNode* part = shown->findPart(tag);
        // A button keeps its text in a label of its own, so it is tried first; any other part is
        // read as the label itself. "<no box>" means that no box is open at all.
        if (cocos2d::CCMenuItemLabel* button = dynamic_cast<cocos2d::CCMenuItemLabel*>(part))
            return labelText(button->getLabel());
        return labelText(part);
    }
    void removeBoxes() {
        // There is no director if SetUp failed early, and this function still runs from TearDown.
        cocos2d::CCScene* running = director ? director->getRunningScene() : nullptr;
        if (!running) return;
        // All boxes share one tag and getChildByTag returns one at a time, so the loop goes on
        // until none is left.
        while (cocos2d::CCNode* shown = running->getChildByTag(Tessarine::MessageLayer::kBoxTag))
            shown->removeFromParentAndCleanup(true);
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

    // Held by pointer so that the swap can begin within SetUp and end at a chosen point of
    // TearDown.
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    std::vector<cocos2d::CCNode*> built;
};

}  // namespace npc_shop_test_support
