#pragma once
// Shared by the forge, advance, gem and magic equipment screen tests: the
// equipment panel's hero and main game layer, with an item table of its own
// (a sword that advances twice, five plain pieces, a material, gems of two
// kinds, magic pieces), forge, gold, advance, compose, magic-forge and VIP
// rows set per test (all put back afterwards), and the money and wallet
// helpers the screens need.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "net/NetFrame.h"
#include "net/NetStream.h"
#include "tables/AttributeContent.h"
#include "tables/ForgeTables.h"
#include "tables/GlobalTables.h"
#include "ui/screens/equip/EquipPanelTestSupport.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace forge_test_support {

// Item ids of the table below.
enum : unsigned int {
    kSword = 40,        // slot 1, grade 0, one hole, advances into kSword2
    kSword2 = 41,       // slot 1, grade 1, three holes, advances into kSword3
    kSword3 = 42,       // slot 1, grade 2, four holes
    kPlainFirst = 43,   // 43..47: slots 2..6, grade 0, no hole, no advance
    kMaterial = 50,     // the advance material (bag)
    kRuby = 60,         // gem kind 1, level 1, composes into kRuby2
    kRuby2 = 61,        // gem kind 1, level 2
    kSapphire = 62,     // gem kind 2, level 1
    kBangle = 70,       // magic piece, slot 7, grades into kBangle2
    kBangle2 = 71,      // magic piece, slot 7, the next grade
    kCharm = 72,        // magic piece, slot 8, no next grade
};

inline std::string Guid(unsigned int id) {
    char text[48];
    std::snprintf(text, sizeof text, "1A%06X-0000-0000-0000-%012X", id, id);
    return text;
}

inline std::string ForgeItemTable() {
    struct Row {
        unsigned int id;
        const char* name;
        int slot;
        int wallet;
        int level;
        int holes;
        unsigned int next;
        int gem;
        const char* bd;
    };
    const Row rows[] = {
        {kSword, "青铜剑", 1, 0, 0, 1, kSword2, 0, "PhysicDamage=\"100\""},
        {kSword2, "精钢剑", 1, 0, 1, 3, kSword3, 0, "PhysicDamage=\"200\""},
        {kSword3, "玄铁剑", 1, 0, 2, 4, 0, 0, "PhysicDamage=\"300\""},
        {43, "布甲", 2, 0, 0, 0, 0, 0, "PhysicDefence=\"50\""},
        {44, "铁盔", 3, 0, 0, 0, 0, 0, "MaxLife=\"80\""},
        {45, "护腕", 4, 0, 0, 0, 0, 0, "MagicDefence=\"30\""},
        {46, "布靴", 5, 0, 0, 0, 0, 0, "MoveSpeed=\"10\""},
        {47, "玉佩", 6, 0, 0, 0, 0, 0, "MaxMana=\"40\""},
        {kMaterial, "玄铁", 0, 1, 1, 0, 0, 0, nullptr},
        {kRuby, "红宝石", 0, 4, 1, 0, kRuby2, 1, "PhysicDamage=\"20\""},
        {kRuby2, "红宝石·贰", 0, 4, 2, 0, 0, 1, "PhysicDamage=\"45\""},
        {kSapphire, "蓝宝石", 0, 4, 1, 0, 0, 2, "MaxLife=\"60\""},
        {kBangle, "鬼器·镯", 7, 5, 0, 0, kBangle2, 0, "PhysicDamage=\"10\""},
        {kBangle2, "鬼器·镯贰", 7, 5, 1, 0, 0, 0, "PhysicDamage=\"25\""},
        {kCharm, "鬼器·符", 8, 5, 0, 0, 0, 0, "MaxLife=\"30\""},
    };
    std::string text = "<Table>";
    for (const Row& row : rows) {
        text += "<item ID=\"" + std::to_string(row.id) + "\" Guid=\"" + Guid(row.id) + "\" Name=\"" + row.name +
                "\" Slot=\"" + std::to_string(row.slot) + "\" Wallet=\"" + std::to_string(row.wallet) +
                "\" Level=\"" + std::to_string(row.level) + "\" InlaySlotCount=\"" + std::to_string(row.holes) +
                "\" Quality=\"2\" IconPath=\"ui/image/icon/value_iron.png\"";
        if (row.next) text += " GuidForge=\"" + Guid(row.next) + "\"";
        if (row.gem) text += " GemClassify=\"" + std::to_string(row.gem) + "\"";
        if (row.id == kMaterial || row.gem) text += " StackEnable=\"1\" MaxStackDurable=\"99\"";
        text += ">";
        if (row.bd) text += std::string("<BD ") + row.bd + "/>";
        text += "</item>";
    }
    return text + "</Table>";
}

class ForgeFixture : public equip_panel_test_support::EquipPanelFixture {
protected:
    void SetUp() override {
        EquipPanelFixture::SetUp();
        if (HasFatalFailure()) return;
        saved = static_cast<Tessarine::AttributeForgeTables&>(Tessarine::theAtt);
        savedVip = Tessarine::theAtt.vipCapabilities;
        Tessarine::AttributeForgeTables& tables = Tessarine::theAtt;
        tables.itemForgeBySlot.clear();
        tables.itemForgeGolds.clear();
        tables.itemAdvances.clear();
        tables.gemComposeUses.clear();
        tables.magicEquipForgeBySlot.clear();
        Tessarine::theAtt.vipCapabilities.clear();
        clearWallets();
        forgeItems.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, ForgeItemTable()));
        for (unsigned int slot = 1; slot <= 6; ++slot)
            wear(slot, slot == 1 ? kSword : kPlainFirst + slot - 2, 0);
        hero->wallets[Tessarine::Wallet_1]->ResizeSlot(20, Tessarine::WalletSynch_Silent);
        hero->wallets[Tessarine::Wallet_4]->ResizeSlot(12, Tessarine::WalletSynch_Silent);
        hero->wallets[Tessarine::Wallet_5]->ResizeSlot(12, Tessarine::WalletSynch_Silent);
        takeFrames();
    }
    void TearDown() override {
        // Goods point at the records of this table: they go before it.
        if (hero) clearWallets();
        forgeItems.reset();
        static_cast<Tessarine::AttributeForgeTables&>(Tessarine::theAtt) = saved;
        Tessarine::theAtt.vipCapabilities = savedVip;
        EquipPanelFixture::TearDown();
    }

    void clearWallets() {
        for (unsigned int k = 0; k < Tessarine::Wallet_Count; ++k)
            if (const stl::shared_ptr<Tessarine::QMWallet>& wallet = hero->wallets[k]) {
                const unsigned long count = wallet->get_SlotCount();
                for (unsigned long slot = 0; slot < count; ++slot)
                    wallet->SwapItem(static_cast<unsigned>(slot), stl::shared_ptr<Tessarine::QMGoods>(),
                                     Tessarine::WalletSynch_Silent);
            }
    }

    // Goods of an item at a forge level.
    static stl::shared_ptr<Tessarine::QMGoods> goods(unsigned int id, unsigned int forgeLevel = 0,
                                                     unsigned int count = 1) {
        stl::shared_ptr<Tessarine::QMGoods> made = Tessarine::QMGoods::make(id);
        EXPECT_TRUE(made) << id;
        if (made) {
            if (forgeLevel) made->set_ForgeLev(forgeLevel);
            if (count > 1) made->stack = static_cast<int32_t>(count);
        }
        return made;
    }
    // Puts goods into a slot of a wallet of the hero (silently unless told).
    void put(unsigned int wallet, unsigned int slot, const stl::shared_ptr<Tessarine::QMGoods>& made,
             Tessarine::WalletSynchClassify synch = Tessarine::WalletSynch_Silent) {
        hero->wallets[wallet]->SwapItem(slot, made, synch);
    }
    void wear(unsigned int slot, unsigned int id, unsigned int forgeLevel) {
        put(Tessarine::Wallet_0, slot, goods(id, forgeLevel));
    }
    // Sets the hero's copper, gold and ghost crystals (each a money event).
    void money(int copper, int gold, int crystals = 0) {
        const int amounts[] = {copper, gold, crystals};
        for (int kind = 0; kind < 3; ++kind)
            hero->ChgCurrency(static_cast<Tessarine::MoneyClassify>(kind), amounts[kind], false, false, false, false);
    }

    // Table rows.
    static void forgeRow(unsigned int slot, unsigned int forgeLevel, unsigned int itemLevel, unsigned int bonus,
                         unsigned int copper, unsigned int rate) {
        Tessarine::theAtt.itemForgeBySlot[slot].push_back(
            Tessarine::ItemForgeAttribute{slot, forgeLevel, bonus, copper, itemLevel, rate});
    }
    static void advanceRow(unsigned int slot, unsigned int itemLevel, unsigned int needForge, unsigned int material,
                           unsigned int count, unsigned int copper, unsigned int gold) {
        Tessarine::ItemAdvanced row;
        row.slot = slot;
        row.itemLevel = itemLevel;
        row.needForgeLevel = needForge;
        row.needMaterial = material ? 1 : 0;
        if (material) row.materialGuid = Tessarine::QMGoods::make(material)->item->Guid;
        row.materialCount = count;
        row.value7 = copper;
        row.value8 = gold;
        Tessarine::theAtt.itemAdvances.push_back(row);
    }
    static void magicRow(unsigned int slot, int gradeGold, int starGold, int gradeCrystals, int bonus) {
        Tessarine::MagicEquipForgeAttribute row;
        row.slot = static_cast<uint8_t>(slot);
        row.value1 = gradeGold;
        row.value2 = starGold;
        row.value3 = gradeCrystals;
        row.value4 = bonus;
        Tessarine::theAtt.magicEquipForgeBySlot[slot].push_back(row);
    }
    static void vip(bool starGold, bool gradeGold) {
        Tessarine::theAtt.vipCapabilities.assign(1, Tessarine::VipCapability());
        Tessarine::theAtt.vipCapabilities[0].magicEquipGoldStar = starGold;
        Tessarine::theAtt.vipCapabilities[0].magicEquipGoldRank = gradeGold;
    }

    // The ids of the frames sent since the last call.
    std::vector<unsigned short> sentIds() {
        std::vector<unsigned short> ids;
        for (const std::vector<unsigned char>& frame : takeFrames())
            if (frame.size() >= Tessarine::c_NetFrameHeaderSize) ids.push_back(Tessarine::NetFrameId(frame.data()));
        return ids;
    }

    Tessarine::AttributeForgeTables saved;
    std::vector<Tessarine::VipCapability> savedVip;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> forgeItems;
};

}  // namespace forge_test_support
