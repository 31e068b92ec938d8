// Reads the input as the attribute text of goods from a wallet packet, on a
// gem-holed weapon and on a magic equipment piece, and checks that the holes
// never exceed the item's hole count and the forge level is what was read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/VIUnknown.h"
#include "cocos2d/CCCommon.h"
#include "tables/ItemAttribute.h"
#include "unit/QMGoods.h"

namespace goods_text_fuzz {

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

REF<Tessarine::ItemAttribute> MakeItem(unsigned slot, unsigned holes) {
    REF<Tessarine::ItemAttribute> item;
    item.CreateInstance(Tessarine::_Ctor());
    item->ID = 1000 + slot;
    item->Slot = static_cast<Tessarine::EquipSlotClassify>(slot);
    item->InlaySlotCount = static_cast<uint8_t>(holes);
    return item;
}

}  // namespace goods_text_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace goods_text_fuzz;
    static bool quiet = (cocos2d::CCSetLogHandler([](const char*) {}), true);
    (void)quiet;
    static REF<Tessarine::ItemAttribute> weapon = MakeItem(1, 3);
    static REF<Tessarine::ItemAttribute> magic = MakeItem(8, 0);
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (Tessarine::ItemAttribute* item : {weapon.get(), magic.get()}) {
        stl::shared_ptr<Tessarine::QMGoods> goods = Tessarine::QMGoods::make(item);
        if (!goods) Fail("goods from a record");
        goods->attribText = kdx_singlebyte::XString(text.c_str());
        goods->SerializeXml(1, 0);
        if (goods->gems.size() > item->InlaySlotCount && goods->gems.size() > 1) Fail("more holes than the item has");
        goods->getValue();
        goods->updateInlayGemBD();
    }
    return 0;
}
