// Reads arbitrary bytes as an item table whose records carry "Effector"
// children of every registered class (combinations nested), on the sample
// world's tables. Each effector is described, cloned, tested and run on a
// hero holding the goods, and written back and read into a new effector of
// its class, which must describe itself the same way. Nothing may fault,
// hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "tables/AttributeContent.h"
#include "tables/Attributes.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemEffector.h"
#include "unit/ItemEffectors.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace item_effectors_fuzz {

using Tessarine::ItemAttribute;
using Tessarine::ItemEffector;
using Tessarine::QMGoods;
using Tessarine::QMHeroUnit;

// A table of a few dozen records.
const size_t kMaxInput = 16384;
const unsigned kBackpackSlots = 20;

void Fail(const char* what, const char* detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail);
    std::abort();
}

bool Setup() {
    cocos2d::CCSetLogHandler([](const char*) {});
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_ASSETS_DIR);
    // Registered before the tables load, as at start-up.
    ItemEffector::RegisterEffectors();
    Tessarine::theAtt.LoadAllAttribute();
    Tessarine::theAtt.initGlobalDatabase();
    return true;
}

stl::shared_ptr<QMHeroUnit> MakeHero() {
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    if (!hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1))) Fail("hero", "no record");
    hero->attribute->Level = 30;
    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 5000, false, false, false, false);
    hero->wallets[Tessarine::Wallet_1]->ResizeSlot(kBackpackSlots, Tessarine::WalletSynch_Silent);
    return hero;
}

// The effector written out and read into a new one of its class.
REF<ItemEffector> RoundTrip(ItemEffector& effector) {
    kdx_singlebyte::XmlNode written;
    written.m_NameText.name = "Effector";
    effector.SerializeXml(written, 0);
    REF<ItemEffector> again = ItemEffector::CreateEffector(effector.classId);
    if (again) again->SerializeXml(written, 1);
    return again;
}

void Exercise(QMHeroUnit& hero, ItemAttribute& item, unsigned slot) {
    ItemEffector* effector = item.m_pEffector.get();
    if (!effector) return;
    const kdx_singlebyte::XString text = effector->GetDescription();
    if (std::strcmp(text.c_str(), effector->GetDescription().c_str()) != 0) Fail("description changed", text.c_str());
    effector->IsAutoUse();

    REF<ItemEffector> copy = effector->Clone();
    if (!copy) Fail("clone", text.c_str());
    if (std::strcmp(text.c_str(), copy->GetDescription().c_str()) != 0) Fail("clone describes otherwise", text.c_str());
    REF<ItemEffector> again = RoundTrip(*effector);
    if (again && std::strcmp(text.c_str(), again->GetDescription().c_str()) != 0)
        Fail("written and read describes otherwise", text.c_str());

    stl::shared_ptr<QMGoods> goods = QMGoods::make(&item);
    if (!goods) return;
    Tessarine::QMWallet& backpack = *hero.wallets[Tessarine::Wallet_1];
    backpack.DelSlot(slot, Tessarine::WalletSynch_Silent);
    backpack.PlaceItem(slot, goods, Tessarine::WalletSynch_Silent);
    const int answer = effector->TestDoEffector(&hero, goods);
    if (answer < -1 || answer > 1) Fail("test answer", text.c_str());
    if (effector->TestDoEffector(nullptr, goods) != 0) Fail("a test passed without a unit", text.c_str());
    effector->TestDoEffector(&hero, stl::shared_ptr<QMGoods>());
    effector->DoEffector(&hero, goods);
    effector->DoEffector(nullptr, goods);
    hero.Wallet_TestUseGoods(goods);
    hero.Wallet_UseGoods(slot, Tessarine::Wallet_1, Tessarine::WalletSynch_Notify);
    hero.Wallet_ComposeFragment(goods, Tessarine::WalletSynch_Notify);
    std::vector<unsigned> slots(1, slot);
    hero.get_GobbleUp_Exp(std::vector<unsigned>(), slots);
    hero.Pet_TestHatch(slot);
}

}  // namespace item_effectors_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = item_effectors_fuzz;
    static const bool ready = f::Setup();
    (void)ready;
    if (size > f::kMaxInput) return 0;
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(reinterpret_cast<const char*>(data), static_cast<unsigned long>(size))) return 0;
    Tessarine::_AttributeList<Tessarine::ItemAttribute> items;
    items.SerializeXml(doc, 1);
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = f::MakeHero();
    unsigned slot = 0;
    for (const REF<Tessarine::ItemAttribute>& item : items.records) {
        if (!item) continue;
        f::Exercise(*hero, *item, slot);
        slot = (slot + 1) % f::kBackpackSlots;
    }
    hero->Destroy();
    hero->update(0);
    return 0;
}
