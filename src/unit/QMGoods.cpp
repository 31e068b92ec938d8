/*
 * Builds item instances and works out the stats that differ between them. Each make overload ends
 * in the one taking a record, which allocates the goods and lets _init set the defaults; the
 * packet overload then overwrites slot, stack and text and parses the text through SerializeXml.
 * Forge bonuses depend on tables that may still be loading, so set_ForgeLev either fills
 * forgeBonus at once or parks the level in pendingForgeLevel until ApplyPendingForge runs.
 * getValue covers both cases, while gemBonus is summed separately from the filled holes.
 */
#include "unit/QMGoods.h"

#include <cstdint>
#include <limits>

#include "base/RandomSource.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "net/packets/HeroPackets.h"
#include "tables/AttributeContent.h"
#include "unit/ItemEffectors.h"

namespace Tessarine {

namespace qmgoods_detail {

using PropertyGridEditor::PropertyConvert;

_AttributeList<ItemAttribute>& ItemTable() {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
}

// The stat position of a record, when BattleData has that pair (1..14).
bool ValidPairIndex(int32_t v) {
    // Passing this test is what lets getValue use Pair(v) without a null test.
    return v >= 1 && v <= static_cast<int32_t>(BDC_Count);
}

// Adds a pair to position v of a block, and to the magic-attack pair as well
// when v is physical attack: both attacks grow together.
void AddPairMirrored(BattleData& block, int32_t v, const TPoint<long>& add) {
    TPoint<long>* pair = block.Pair(v);
    if (!pair) return;
    pair->x += add.x;
    pair->y += add.y;
    if (v == BDC_PhysicDamage) {
        // The mirror runs one way: a bonus on magic attack leaves the physical pair alone.
        TPoint<long>* mirror = block.Pair(BDC_MagicDamage);
        mirror->x += add.x;
        mirror->y += add.y;
    }
}

// One aptitude in [lowest, bound), raised to the next multiple of 100; 0 for
// an empty range.
uint32_t RollAptitude(uint32_t lowest, uint32_t bound) {
    if (bound <= lowest) return 0;
    const uint64_t r = static_cast<uint64_t>(KDX::RandomSource::Next());
    // With lowest 250, bound 300 and r 1234 this gives 250 + 34 = 284, which the next line raises
    // to 300; the rounded result can therefore reach bound or pass it.
    uint64_t value = lowest + r % (static_cast<uint64_t>(bound) - lowest);
    if (value % 100 > 0) value = 100 * (value / 100 + 1);
    // Rounding up near the top of the range must not wrap to a small number.
    const uint64_t top = (static_cast<uint64_t>(std::numeric_limits<uint32_t>::max()) / 100) * 100;
    // A value of 4294967250 would round to 4294967300, past 32 bits, and comes out as 4294967200.
    return static_cast<uint32_t>(value > top ? top : value);
}

// The egg record of a pet-egg item, through its pet effector; empty for
// other effectors and for eggs naming no record.
REF<PetEggAttribute> PetEggOfItem(const ItemAttribute* item) {
    if (!item) return REF<PetEggAttribute>();
    // dynamic_cast of a null pointer gives null, so an item without an effector ends like one with
    // another kind of effector.
    Item_Pet_Effector* pet = dynamic_cast<Item_Pet_Effector*>(item->m_pEffector.get());
    return pet ? pet->GetPetAtt() : REF<PetEggAttribute>();
}

}  // namespace qmgoods_detail

QMGoods::QMGoods()
    : walletKind(c_NoWallet),
      slotIndex(0),
      stack(0),
      forgeBonus(),
      gemBonus(),
      attribText(),
      forgeLevel(0),
      moneyKind(MoneyClassify_Copper),
      money(0),
      inBuy(false),
      gems(),
      petStrength(0),
      petIntelligence(0),
      petPhysique(0),
      item(nullptr),
      pendingForgeLevel(0) {}

QMGoods::~QMGoods() {}

int32_t QMGoods::StackFromServer(unsigned long long value) {
    const unsigned long long top = static_cast<unsigned long long>(std::numeric_limits<int32_t>::max());
    // A plain cast of 3000000000 would turn negative; here it becomes 2147483647 and leaves a log
    // line.
    if (value > top) {
        cocos2d::CCLog("QMGoods: stack %llu from the server capped at %llu", value, top);
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

stl::shared_ptr<QMGoods> QMGoods::make(unsigned id) {
    return make(qmgoods_detail::ItemTable().FindAttribute(id));
}

stl::shared_ptr<QMGoods> QMGoods::make(const _GUID& guid) {
    return make(qmgoods_detail::ItemTable().FindAttributeByGuid(guid));
}

stl::shared_ptr<QMGoods> QMGoods::make(ItemAttribute* record) {
    if (!record) return stl::shared_ptr<QMGoods>();
    stl::shared_ptr<QMGoods> goods = stl::shared_ptr<QMGoods>::make();
    goods->_init(record);
    return goods;
}

stl::shared_ptr<QMGoods> QMGoods::make(const GoodsNetDefine& define) {
    stl::shared_ptr<QMGoods> goods = make(qmgoods_detail::ItemTable().FindAttribute(define.itemId));
    if (!goods) return goods;
    // A slot beyond the signed range reads as negative: no wallet slot takes it.
    goods->slotIndex = static_cast<int32_t>(define.slot);
    goods->stack = StackFromServer(define.count);
    goods->attribText = define.xml;
    // Runs after _init, so the text overrides the defaults; text that does not parse leaves them
    // standing.
    goods->SerializeXml(1, 0);
    return goods;
}

bool QMGoods::isUseAvailable(const stl::shared_ptr<QMGoods>& goods) {
    return goods && ItemAttribute::isUsableItem(goods->item);
}

void QMGoods::_init(ItemAttribute* record) {
    if (!record) return;
    item = record;
    walletKind = c_NoWallet;
    slotIndex = 0;
    // A stackable item starts as one piece; for others the field holds the durability, which
    // get_Stack does not report.
    stack = record->StackEnable ? 1 : StackFromServer(record->MaxStackDurable);
    forgeBonus.Zero();
    gemBonus.Zero();
    forgeLevel = 0;
    pendingForgeLevel = 0;
    moneyKind = MoneyClassify_Copper;
    money = 0;
    inBuy = false;
    petStrength = 0;
    petIntelligence = 0;
    petPhysique = 0;
    // The aptitudes are rolled first; for goods from a packet, SerializeXml later reads the text's
    // values into the same fields.
    if (record->Classify == ItemClassify_PetEgg) RandomPetEggAtt();
    // A new instance has one open hole when its item allows holes.
    gems.assign(record->InlaySlotCount > 0 ? 1 : 0, REF<ItemAttribute>());
    // Must follow the resets above, which would wipe the level and its bonus, and needs item
    // already set.
    if (record->Slot >= EquipSlot_FirstPresetForge && record->ForgeLev != 0) set_ForgeLev(record->ForgeLev);
}

int32_t QMGoods::get_Stack() const {
    return item && item->StackEnable ? stack : 1;
}

int32_t QMGoods::get_MaxStack() const {
    if (!item || !item->StackEnable) return 1;
    return StackFromServer(item->MaxStackDurable < 1 ? 1 : item->MaxStackDurable);
}

TPoint<long> QMGoods::getValue() const {
    if (!item) return TPoint<long>();
    const int32_t v = item->getValidValueIndex();
    if (!qmgoods_detail::ValidPairIndex(v)) return TPoint<long>();
    TPoint<long> value = item->getValueByIndex(static_cast<unsigned long>(v));
    const TPoint<long>* bonus = forgeBonus.Pair(v);
    value.x += bonus->x;
    value.y += bonus->y;
    // The waiting bonus is added on the fly without being stored. ApplyPendingForge clears the
    // level when it stores the bonus, so it is not counted twice.
    if (pendingForgeLevel != 0 && theAtt.isGlobalDatabaseLoaded()) {
        const TPoint<long> waiting = ForgeStepBonus(pendingForgeLevel);
        value.x += waiting.x;
        value.y += waiting.y;
    }
    return value;
}

void QMGoods::set_ForgeLev(unsigned level) {
    forgeLevel = level;
    if (level == 0) return;
    forgeBonus.Zero();
    // Drops a level still waiting from an earlier call, so that only the newest one is applied
    // later.
    pendingForgeLevel = 0;
    if (!item) return;
    const int32_t v = item->getValidValueIndex();
    if (!qmgoods_detail::ValidPairIndex(v)) return;
    // The forge tables are filled by the table loader without a lock: they
    // are read only once it has published them.
    if (!theAtt.isGlobalDatabaseLoaded()) {
        pendingForgeLevel = level;
        return;
    }
    qmgoods_detail::AddPairMirrored(forgeBonus, v, ForgeStepBonus(level));
}

bool QMGoods::ApplyPendingForge() {
    if (pendingForgeLevel == 0 || !item || !theAtt.isGlobalDatabaseLoaded()) return false;
    const unsigned level = pendingForgeLevel;
    // Cleared before adding, so a second call adds nothing. The stat position needs no new test:
    // set_ForgeLev lets a level wait only after checking it.
    pendingForgeLevel = 0;
    qmgoods_detail::AddPairMirrored(forgeBonus, item->getValidValueIndex(), ForgeStepBonus(level));
    return true;
}

TPoint<long> QMGoods::ForgeStepBonus(unsigned level) const {
    const int32_t v = item->getValidValueIndex();
    const TPoint<long> own = item->getValueByIndex(static_cast<unsigned long>(v));
    long step = 0;
    if (item->Slot > EquipSlot_FirstPresetForge - 1) {
        // level must be at least 1, since level - 1 would wrap around at 0. Preset-forge slots
        // look up by level - 1, the others by the level itself and the item's level; a missing row
        // leaves the step at 0.
        const MagicEquipForgeAttribute* row = theAtt.GetMagicEquipForgeData(item->Slot, level - 1);
        if (row) step = row->value4;
    } else {
        const ItemForgeAttribute* row = theAtt.GetItemForgeData(item->Slot, level, item->Level);
        if (row) step = static_cast<long>(row->forgeValue);
    }
    // The bonus goes to the half of the pair the item's own value uses.
    return own.x != 0 ? TPoint<long>(step, 0) : TPoint<long>(0, step);
}

void QMGoods::updateInlayGemBD() {
    // Without holes the earlier gemBonus stays; otherwise it is rebuilt from zero, so repeated
    // calls do not add up.
    if (gems.empty()) return;
    gemBonus.Zero();
    for (const REF<ItemAttribute>& gem : gems) {
        if (!gem) continue;
        const int32_t v = gem->getValidValueIndex();
        if (!qmgoods_detail::ValidPairIndex(v)) continue;
        qmgoods_detail::AddPairMirrored(gemBonus, v, gem->getValueByIndex(static_cast<unsigned long>(v)));
    }
}

bool QMGoods::SerializeXml(signed char load, signed char unused) {
    (void)unused;
    if (!load) return true;
    using namespace qmgoods_detail;
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(attribText.c_str(), static_cast<unsigned long>(attribText.GetLength()))) return false;

    SerializeXmlEnumAtt(load, doc, "MoneyT", moneyKind);
    SerializeXmlAttCvtEx(load, doc, "Money", money, PropertyConvert<unsigned int, kdx_singlebyte::XString>());
    SerializeXmlAttCvtEx(load, doc, "InBuy", inBuy, PropertyConvert<bool, kdx_singlebyte::XString>());
    unsigned int forge = 0;
    SerializeXmlAttCvtEx(load, doc, "Forge", forge, PropertyConvert<unsigned int, kdx_singlebyte::XString>());
    // Zero is not passed on, so a preset forge level from _init survives it.
    if (forge != 0) set_ForgeLev(forge);
    SerializeXmlAttCvtEx(load, doc, "PetStrength", petStrength,
                         PropertyConvert<unsigned int, kdx_singlebyte::XString>());
    SerializeXmlAttCvtEx(load, doc, "PetIntelligence", petIntelligence,
                         PropertyConvert<unsigned int, kdx_singlebyte::XString>());
    SerializeXmlAttCvtEx(load, doc, "PetPhysique", petPhysique,
                         PropertyConvert<unsigned int, kdx_singlebyte::XString>());

    const kdx_singlebyte::XString* gemText = doc.FindAttrib("Gems");
    if (gemText && item) {
        // Pieces between ";" with empty ones kept: "A;;" is three holes.
        const char* text = gemText->c_str();
        const long length = gemText->GetLength();
        const size_t holes = item->InlaySlotCount;
        std::vector<kdx_singlebyte::XString> pieces;
        long start = 0;
        for (long i = 0; i <= length && pieces.size() < holes; ++i) {
            // The end of the text closes the last piece just as a separator does. With two holes,
            // "A;;" stops after "A" and one empty piece; gems beyond the item's holes are ignored.
            if (i == length || text[i] == ';') {
                pieces.push_back(kdx_singlebyte::XString(text + start, i - start));
                start = i + 1;
            }
        }
        // The piece count, not InlaySlotCount, becomes the number of open holes, replacing the one
        // _init opened.
        gems.resize(pieces.size());
        _AttributeList<ItemAttribute>& table = ItemTable();
        for (size_t i = 0; i < pieces.size(); ++i) {
            gems[i] = nullptr;
            if (pieces[i].IsEmpty()) continue;
            gems[i] = table.FindAttributeByGuid(_String2Guid(pieces[i].c_str()));
        }
        updateInlayGemBD();
    }
    return true;
}

void QMGoods::RandomPetEggAtt() {
    const REF<PetEggAttribute> egg = qmgoods_detail::PetEggOfItem(item);
    RandomPetEggAtt(egg.get());
}

void QMGoods::RandomPetEggAtt(const PetEggAttribute* egg) {
    // Zeroed first so that a null record leaves no aptitude from an earlier roll.
    petStrength = 0;
    petIntelligence = 0;
    petPhysique = 0;
    if (!egg) return;
    using qmgoods_detail::RollAptitude;
    petStrength = RollAptitude(egg->StrengthAptMinValue, egg->StrengthAptMaxValue);
    petIntelligence = RollAptitude(egg->IntelligenceAptMinValue, egg->IntelligenceAptMaxValue);
    petPhysique = RollAptitude(egg->PhysiqueAptMinValue, egg->PhysiqueAptMaxValue);
}

}  // namespace Tessarine
