// The item, forge, advance, compose and magic-forge tables from arbitrary
// bytes through their loaders, then the forge family's table walks over
// every record: the next forge row at each level, the grades at which an
// advance chain opens holes (a chain may loop), the magic steps, and the red
// dots and compose count of a hero wearing the records. Nothing may fault,
// hang or leak, and every walk must end.
//
// Input: up to six parts separated by a line "==": the item table (XML),
// then forge_data, advanced_data, baoshicompose, magic_equip_forge and
// forgegoldcoin (CSV), written where downloaded tables are looked up first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/shared_ptr.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "tables/AttributeContent.h"
#include "tables/RoleAttribute.h"
#include "tables/TableSwap.h"
#include "ui/screens/equip/ForgeRules.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace forge_tables_fuzz {

const size_t kMaxInput = 32768;
const char* const kCsvFiles[] = {"forge_data.csv", "advanced_data.csv", "baoshicompose.csv",
                                 "magic_equip_forge.csv", "forgegoldcoin.csv"};
const size_t kCsvCount = sizeof(kCsvFiles) / sizeof(kCsvFiles[0]);
// Forge levels tried per record: beyond any row the tables can name cheaply.
const unsigned int kLevels = 40;

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

std::string g_scratch;

// The scratch folder goes with the process.
void RemoveScratch() {
    std::error_code ignored;
    if (!g_scratch.empty()) std::filesystem::remove_all(g_scratch, ignored);
}

std::string Setup() {
    cocos2d::CCSetLogHandler([](const char*) {});
    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    files->setBundleRoot(TESSARINE_ASSETS_DIR);
    char pattern[] = "/tmp/fuzz_forge_tables_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) Fail("no scratch folder");
    g_scratch = made;
    std::atexit(RemoveScratch);
    files->setWritablePath(made);
    Tessarine::theAtt.LoadAllAttribute();
    Tessarine::theAtt.initGlobalDatabase();
    const std::string folder = std::string(made) + "/download/db/csv/";
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) Fail("no download folder");
    return folder;
}

std::vector<std::string> Parts(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (size_t at = text.find("\n==\n"); at != std::string::npos; at = text.find("\n==\n", start)) {
        parts.back() = text.substr(start, at - start);
        parts.emplace_back();
        start = at + 4;
    }
    parts.back() = text.substr(start);
    return parts;
}

stl::shared_ptr<Tessarine::QMHeroUnit> MakeHero(REF<Tessarine::RoleAttribute>& record) {
    stl::shared_ptr<Tessarine::QMHeroUnit> hero = Tessarine::QMHeroUnit::make();
    record.CreateInstance(Tessarine::_Ctor());
    record->Level = 60;
    hero->attribute = record.get();
    const unsigned long sizes[Tessarine::Wallet_Count] = {11, 20, 8, 8, 12, 12};
    for (unsigned k = 0; k < Tessarine::Wallet_Count; ++k) {
        hero->wallets[k] =
            stl::shared_ptr<Tessarine::QMWallet>::make(hero.get(), static_cast<Tessarine::WalletClassify>(k));
        hero->wallets[k]->ResizeSlot(sizes[k], Tessarine::WalletSynch_Silent);
    }
    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 100000, false, false, false, false);
    hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 1000, false, false, false, false);
    return hero;
}

}  // namespace forge_tables_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = forge_tables_fuzz;
    namespace rules = Tessarine::forgerules;
    static const std::string folder = f::Setup();
    if (size > f::kMaxInput) return 0;

    const std::vector<std::string> parts = f::Parts(data, size);
    for (size_t i = 0; i < f::kCsvCount; ++i) {
        std::ofstream out(folder + f::kCsvFiles[i], std::ios::binary | std::ios::trunc);
        if (i + 1 < parts.size()) out << parts[i + 1];
    }
    Tessarine::AttributeContent& tables = Tessarine::theAtt;
    tables.LoadItemForgeData();
    tables.LoadMagicEquipForgeData();
    tables.LoadForgeCsvTables();
    table_test_support::TableSwap<Tessarine::ItemAttribute> items(tables.m_ItemAttribute, parts[0]);

    REF<Tessarine::RoleAttribute> record;
    stl::shared_ptr<Tessarine::QMHeroUnit> hero = f::MakeHero(record);
    unsigned long worn = 0, gems = 0, magic = 0;
    for (const REF<Tessarine::ItemAttribute>& ref : tables.m_ItemAttribute.records) {
        const Tessarine::ItemAttribute* item = ref.get();
        if (!item) continue;
        const int slot = static_cast<int>(item->Slot);
        for (unsigned int level = 0; level < f::kLevels; ++level) {
            rules::NextForgeRow(tables, *item, slot, level);
            if (const Tessarine::MagicEquipForgeAttribute* step =
                    tables.GetMagicEquipForgeData(item->Slot, rules::MagicLevUpTarget(level) - 1))
                (void)step->value3;
            tables.GetItemForgeGoldRow(level);
        }
        const std::vector<unsigned int> grades = rules::OpeningGrades(tables.m_ItemAttribute, *item);
        // Each hole a record of the chain adds is at most 255 apart.
        if (grades.size() > 255u * (tables.m_ItemAttribute.records.size() + 1)) f::Fail("opening grades too long");
        tables.GetGemComposeRow(item->Level);

        stl::shared_ptr<Tessarine::QMGoods> goods = Tessarine::QMGoods::make(item->ID);
        if (!goods) continue;
        goods->set_ForgeLev(item->Level % f::kLevels);
        goods->getValue();
        if (slot >= 1 && slot <= 6 && worn < 11) {
            hero->wallets[Tessarine::Wallet_0]->SwapItem(static_cast<unsigned long>(slot), goods,
                                                         Tessarine::WalletSynch_Silent);
            ++worn;
        } else if (item->Gem != Tessarine::GemClassify_None && gems < 12) {
            hero->wallets[Tessarine::Wallet_4]->SwapItem(gems++, goods, Tessarine::WalletSynch_Silent);
        } else if (magic < 12) {
            hero->wallets[Tessarine::Wallet_5]->SwapItem(magic++, goods, Tessarine::WalletSynch_Silent);
        }
    }
    hero->IsShowNotify();
    for (const REF<Tessarine::ItemAttribute>& ref : tables.m_ItemAttribute.records)
        if (ref && ref->Gem != Tessarine::GemClassify_None) hero->getComposeMaxNum(ref->ID);
    for (unsigned k = 0; k < Tessarine::Wallet_Count; ++k)
        for (unsigned long slot = 0; slot < hero->wallets[k]->get_SlotCount(); ++slot)
            hero->wallets[k]->SwapItem(slot, stl::shared_ptr<Tessarine::QMGoods>(), Tessarine::WalletSynch_Silent);
    hero->Destroy();
    return 0;
}
