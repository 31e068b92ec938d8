/*
 * Moves item records and the smaller records beside them between memory and XML, with one method
 * per type serving both directions through its bRead flag. An item's wallet and stack size and a
 * pet egg's aptitude ranges are brought into bounds right after their keys are handled. An item's
 * effector is made in two steps: its class id picks the class, then the new object reads its own
 * keys from the same child. The position of an item's first non-zero stat is searched on demand
 * and kept until the next read.
 */
#include "tables/ItemAttribute.h"

#include "app/CommonHeader.h"
#include "cocos2d/CCCommon.h"

namespace Tessarine {

namespace itemattribute_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

typedef PropertyConvert<unsigned int, XString> UIntCvt;
typedef PropertyConvert<XString, XString> TextCvt;
typedef PropertyConvert<_GUID, XString> GuidCvt;
typedef PropertyConvert<bool, XString> BoolCvt;
typedef PropertyGridEditor::GuidVectorConvert<XString> GuidListCvt;

// The battle block under a child "BD": read when the child exists; written
// into a new child that is dropped again when nothing went into it.
void SerializeBattleBlock(XmlNode& node, signed char bRead, BattleData& bd, bool withHeroKeys) {
    if (bRead) {
        XmlNode* child = node.FindFirstNode("BD");
        if (!child) return;
        bd.SerializeRoleXml(*child, bRead);
        // Items use both key sets in the same child; costumes pass false and use the role keys
        // alone.
        if (withHeroKeys) bd.SerializeHeroXml(*child, bRead);
        return;
    }
    XmlNode* child = node.AddNode(XString("BD"));
    if (!child) return;
    bd.SerializeRoleXml(*child, bRead);
    if (withHeroKeys) bd.SerializeHeroXml(*child, bRead);
    node.DelNodeIfEmpty(child);
}

// Largest stacks below 1 as a signed number (0, or 2^31 and above) become 1.
uint32_t RaiseStackToOne(uint32_t stack) { return static_cast<int32_t>(stack) < 1 ? 1u : stack; }

}  // namespace itemattribute_detail

// Takes a long long so that a negative or oversized number can be checked before it is used as an
// index. The table has eight entries: 5 gives wallet 5, 7 gives wallet 1, and 8 or -1 gives wallet
// 1 with a log line.
WalletClassify MapItemWallet(long long value) {
    const long long size = static_cast<long long>(sizeof(c_Wallet2Wallet) / sizeof(c_Wallet2Wallet[0]));
    if (value < 0 || value >= size) {
        cocos2d::CCLog("ItemAttribute: wallet %lld outside the wallet map, using wallet 1", value);
        return Wallet_1;
    }
    // The results map to themselves (1 to 1, 4 to 4, 5 to 5), so passing a wallet through again,
    // as ItemAttribute does when writing, leaves it unchanged.
    return c_Wallet2Wallet[value];
}

const char* GetQualityName(long long quality) {
    const long long size = static_cast<long long>(sizeof(c_vPegQualityClassify) / sizeof(c_vPegQualityClassify[0]));
    if (quality < 0 || quality >= size) {
        cocos2d::CCLog("quality %lld has no name", quality);
        return "";
    }
    return c_vPegQualityClassify[quality];
}

cocos2d::ccColor3B GetQualityColor(long long quality) {
    const long long size = static_cast<long long>(sizeof(c_vQualityColors) / sizeof(c_vQualityColors[0]));
    if (quality < 0 || quality >= size) {
        cocos2d::CCLog("quality %lld has no colour", quality);
        return c_vQualityColors[0];
    }
    return c_vQualityColors[quality];
}

// ---- ObtainWayUnit ----

signed char ObtainWayUnit::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    SerializeXmlAttCvtEx(bRead, node, "ObtainWayGuid", ObtainWayGuid, itemattribute_detail::GuidCvt());
    return 1;
}

// ---- ItemAttribute ----

ItemAttribute::ItemAttribute() : ItemAttribute(_Ctor()) {}

// The default constructor delegates here, so this is the one list of start values. The -1 at its
// end marks the stat position as not yet searched; 0 would mean searched with no stat found.
ItemAttribute::ItemAttribute(_Ctor tag)
    : Attributes(tag),
      Level(0),
      RequireLevel(0),
      RequireProf(0),
      Slot(EquipSlot_None),
      Classify(ItemClassify_0),
      Gem(GemClassify_None),
      Quality(ItemQuality_0),
      Wallet(Wallet_0),
      ValidSecs(0),
      ExpireSecs(0),
      Desc(),
      strDesc1(),
      IconPath(),
      SellPrice(0),
      BuyPrice(0),
      StackEnable(false),
      DecCountAfterUse(false),
      DeleteOnZeroStack(false),
      DisableSale(false),
      DisableAbandon(false),
      MaxStackDurable(0),
      Unique(0),
      InlaySlotCount(0),
      ForgeLev(0),
      nNpcGuid(),
      GuidForge(),
      BD(),
      ActFile(),
      ObtainWays(),
      ObtainByFamous(),
      m_pEffector(),
      EffectorClassID(0),
      RefPopulace(),
      m_nValidValueIndex(-1) {}

ItemAttribute::~ItemAttribute() {}

signed char ItemAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace itemattribute_detail;
    Attributes::SerializeXml(node, bRead);
    SerializeXmlAttCvtEx(bRead, node, "Level", Level, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "RequireLevel", RequireLevel, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "RequireProf", RequireProf, UIntCvt());
    SerializeXmlEnumAtt(bRead, node, "Slot", Slot);
    SerializeXmlEnumAtt(bRead, node, "Classify", Classify);
    SerializeXmlEnumAtt(bRead, node, "Quality", Quality);
    SerializeXmlEnumAtt(bRead, node, "GemClassify", Gem);
    // The raw number lands in Wallet first and is replaced at once by its mapped wallet: 2 in the
    // file ends as wallet 1, 4 stays wallet 4.
    SerializeXmlEnumAtt(bRead, node, "Wallet", Wallet);
    // The enum is unsigned: a negative number in the file arrives as a large
    // value and is caught by the range check.
    Wallet = MapItemWallet(static_cast<long long>(static_cast<int32_t>(Wallet)));

    SerializeXmlAttCvtEx(bRead, node, "ValidSecs", ValidSecs, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "ExpireSecs", ExpireSecs, PropertyConvert<long long, XString>());
    SerializeXmlAttCvtEx(bRead, node, "Desc", Desc, TextCvt());
    SerializeXmlAttCvtEx(bRead, node, "strDesc1", strDesc1, TextCvt());
    SerializeXmlAttCvtEx(bRead, node, "IconPath", IconPath, TextCvt());
    SerializeXmlAttCvtEx(bRead, node, "SellPrice", SellPrice, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "BuyPrice", BuyPrice, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "StackEnable", StackEnable, BoolCvt());
    SerializeXmlAttCvtEx(bRead, node, "DecCountAfterUse", DecCountAfterUse, BoolCvt());
    SerializeXmlAttCvtEx(bRead, node, "DeleteOnZeroStack", DeleteOnZeroStack, BoolCvt());
    SerializeXmlAttCvtEx(bRead, node, "DisableSale", DisableSale, BoolCvt());
    SerializeXmlAttCvtEx(bRead, node, "DisableAbandon", DisableAbandon, BoolCvt());
    SerializeXmlAttCvtEx(bRead, node, "MaxStackDurable", MaxStackDurable, UIntCvt());
    // Runs after the key is handled, since the field starts at 0: a record whose stack is still 0
    // ends with 1, while 99 stays 99.
    MaxStackDurable = RaiseStackToOne(MaxStackDurable);

    SerializeXmlAttCvtEx(bRead, node, "Unique", Unique, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "InlaySlotCount", InlaySlotCount, PropertyConvert<unsigned char, XString>());
    SerializeXmlAttCvtEx(bRead, node, "ForgeLev", ForgeLev, PropertyConvert<unsigned char, XString>());
    SerializeXmlAttCvtEx(bRead, node, "ActFile", ActFile, TextCvt());
    SerializeXmlAttCvtEx(bRead, node, "nNpcGuid", nNpcGuid, GuidCvt());
    SerializeXmlAttCvtEx(bRead, node, "GuidForge", GuidForge, GuidCvt());
    SerializeXmlAttCvtEx(bRead, node, "RefPopulace", RefPopulace, GuidListCvt());

    SerializeBattleBlock(node, bRead, BD, true);

    if (bRead) {
        ReadEffector(node);
        // BD may hold other stats after this read, so a position found earlier is dropped and
        // searched again on the next request.
        m_nValidValueIndex = -1;
        // Emptied first so that reading into a used record replaces its obtain ways instead of
        // adding to them.
        ObtainWays.clear();
        long pos = 0;
        for (XmlNode* child = node.FindNextNode(pos, "ObtainWay"); child; child = node.FindNextNode(pos, "ObtainWay")) {
            REF<ObtainWayUnit> way;
            way.CreateInstance(_Ctor());
            way->SerializeXml(*child, bRead);
            ObtainWays.push_back(way);
        }
    } else {
        for (const REF<ObtainWayUnit>& way : ObtainWays) {
            if (!way) continue;
            XmlNode* child = node.AddNode(XString("ObtainWay"));
            if (child) way->SerializeXml(*child, bRead);
        }
    }

    SerializeXmlAttCvtEx(bRead, node, "ObtainByFamous", ObtainByFamous, GuidListCvt());
    return 1;
}

// Both fields are cleared before the child is looked for, so a reread record without an "Effector"
// child, or with an unknown class, ends without use rather than with its old effector.
void ItemAttribute::ReadEffector(kdx_singlebyte::XmlNode& node) {
    using namespace itemattribute_detail;
    m_pEffector = nullptr;
    EffectorClassID = 0;
    XmlNode* child = node.FindFirstNode("Effector");
    if (!child) return;
    unsigned long long classId = 0;
    SerializeXmlAttCvtEx(static_cast<signed char>(1), *child, "ID", classId, PropertyConvert<unsigned long long, XString>());
    // The classes must be registered by now: for an id that has no registration, CreateEffector
    // returns an empty reference and the item cannot be used.
    m_pEffector = ItemEffector::CreateEffector(classId);
    if (!m_pEffector) {
        // An unregistered class: the item stays without use (and without id).
        cocos2d::CCLog("ItemAttribute %u: no item effector for class id 0x%016llX", ID, classId);
        return;
    }
    // Set only once the effector exists, so a failed lookup leaves 0 here. The effector gets the
    // same id before it reads its own keys.
    EffectorClassID = classId;
    m_pEffector->classId = classId;
    m_pEffector->SerializeXml(*child, 1);
}

TPoint<long> ItemAttribute::getValueByIndex(unsigned long index) const {
    // The range is tested in unsigned long, before the cast to int, so a large index cannot wrap
    // into a valid position. Positions count from 1, which makes 0 out of range.
    if (index < 1 || index > static_cast<unsigned long>(BDC_Count)) return TPoint<long>();
    const TPoint<long>* pair = BD.Pair(static_cast<int>(index));
    return pair ? *pair : TPoint<long>();
}

// Searches once and keeps the result, even a 0 for no stat. If the pairs at 1 and 2 are (0, 0) and
// the pair at 3 is (0, 25), the answer is 3: one non-zero half is enough. BD has to be complete
// before the first call, as only a new read resets the kept position.
int32_t ItemAttribute::getValidValueIndex() const {
    if (m_nValidValueIndex >= 0) return m_nValidValueIndex;
    int32_t found = 0;
    for (int i = 1; i <= static_cast<int>(BDC_Count); ++i) {
        const TPoint<long>* pair = BD.Pair(i);
        if (pair && (pair->x != 0 || pair->y != 0)) {
            found = i;
            break;
        }
    }
    m_nValidValueIndex = found;
    return found;
}

// ---- ObtainWayAttribute ----

signed char ObtainWayAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace itemattribute_detail;
    Attributes::SerializeXml(node, bRead);
    SerializeXmlAttCvtEx(bRead, node, "ObtainWayDes", ObtainWayDes, TextCvt());
    SerializeXmlAttCvtEx(bRead, node, "IconPath", IconPath, TextCvt());
    SerializeXmlEnumAtt(bRead, node, "ItemObtainClassify", Classify);
    SerializeXmlAttCvtEx(bRead, node, "DLvels", DLvels, PropertyGridEditor::UIntVectorConvert<XString>());
    return 1;
}

// ---- FashionAttribute ----

signed char FashionAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace itemattribute_detail;
    Attributes::SerializeXml(node, bRead);
    SerializeXmlEnumAtt(bRead, node, "Profession", Profession);
    SerializeXmlEnumAtt(bRead, node, "FashionClassify", Fashion);
    SerializeXmlAttCvtEx(bRead, node, "VipLevel", VipLevel, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "ActFile", ActFile, TextCvt());
    SerializeXmlAttCvtEx(bRead, node, "Des", Des, TextCvt());
    SerializeXmlAttCvtEx(bRead, node, "Pic", Pic, TextCvt());
    SerializeBattleBlock(node, bRead, BD, false);
    return 1;
}

// ---- PetEggAttribute ----

void PetEggAttribute::FixAptitudeRange(uint32_t& lowest, uint32_t& bound) {
    // The lowest value wins when the two disagree: (20, 50) stays, (30, 30) becomes (30, 31) so
    // that only 30 can come up, and (40, 10) becomes (40, 41).
    if (bound > lowest) return;
    if (lowest == UINT32_MAX) {
        // lowest + 1 would wrap to 0 and leave an empty range to roll in.
        cocos2d::CCLog("PetEggAttribute: aptitude lowest %u has no room, lowered by one", lowest);
        lowest = UINT32_MAX - 1;
        bound = UINT32_MAX;
        return;
    }
    bound = lowest + 1;
}

signed char PetEggAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace itemattribute_detail;
    Attributes::SerializeXml(node, bRead);
    SerializeXmlAttCvtEx(bRead, node, "StrengthAptMinValue", StrengthAptMinValue, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "StrengthAptMaxValue", StrengthAptMaxValue, UIntCvt());
    // Each pair is fixed only after both its keys are handled; fixing it between the two would
    // compare the new lowest value with the old bound.
    FixAptitudeRange(StrengthAptMinValue, StrengthAptMaxValue);
    SerializeXmlAttCvtEx(bRead, node, "IntelligenceAptMinValue", IntelligenceAptMinValue, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "IntelligenceAptMaxValue", IntelligenceAptMaxValue, UIntCvt());
    FixAptitudeRange(IntelligenceAptMinValue, IntelligenceAptMaxValue);
    SerializeXmlAttCvtEx(bRead, node, "PhysiqueAptMinValue", PhysiqueAptMinValue, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "PhysiqueAptMaxValue", PhysiqueAptMaxValue, UIntCvt());
    FixAptitudeRange(PhysiqueAptMinValue, PhysiqueAptMaxValue);
    SerializeXmlAttCvtEx(bRead, node, "SpendValue", SpendValue, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "GuidActFiles", GuidActFiles, GuidListCvt());
    return 1;
}

// ---- ItemDropSumListAttribute ----

signed char ItemDropSumListAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace itemattribute_detail;
    // Both base classes have a SerializeXml, so each call names its base; an unqualified call
    // would come back to this method.
    Attributes::SerializeXml(node, bRead);
    SerializeXmlAttCvtEx(bRead, node, "Image", Image, TextCvt());
    // The drop list sits on the record's own element, not in a child of its own, and loading adds
    // to the lists already held.
    return GoodsDropInstance::SerializeXml(node, bRead);
}

}  // namespace Tessarine
