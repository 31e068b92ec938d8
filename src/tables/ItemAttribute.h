#pragma once
// Item records and the small tables hanging off them: obtain ways, costumes,
// pet eggs and the shared drop lists, with the enumerations they carry.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/BattleData.h"
#include "cocos2d/ccTypes.h"
#include "tables/Attributes.h"
#include "tables/GoodsDrop.h"
#include "tables/ItemEffector.h"

namespace Tessarine {

// Equipment slot; 0 for items that are not equipment.
enum EquipSlotClassify : unsigned int {
    EquipSlot_None = 0,
    EquipSlot_FirstWearable = 1,
    // Slots from here on start new instances at the record's forge level.
    EquipSlot_FirstPresetForge = 7,
    EquipSlot_LastWearable = 10,
};

enum ItemClassify : unsigned int {
    ItemClassify_0 = 0,
    ItemClassify_5 = 5,
    ItemClassify_6 = 6,
    ItemClassify_7 = 7,
    ItemClassify_8 = 8,
    ItemClassify_PetEgg = 10,
    ItemClassify_PetDan = 11,
    ItemClassify_Skill = 12,
    ItemClassify_Fragment = 13,
    ItemClassify_PlainUse = 14,
};

// 0: not a gem; any other value is a gem kind.
enum GemClassify : unsigned int {
    GemClassify_None = 0,
};

enum ItemQualityClassify : unsigned int {
    ItemQuality_0 = 0,
    ItemQuality_1 = 1,
    ItemQuality_2 = 2,
    ItemQuality_3 = 3,
    ItemQuality_4 = 4,
    ItemQuality_5 = 5,
    ItemQuality_Count = 6,
};

// The wallets of an equippable unit; item records hold only 1, 4 or 5.
enum WalletClassify : unsigned int {
    Wallet_0 = 0,
    Wallet_1 = 1,
    Wallet_2 = 2,
    Wallet_3 = 3,
    Wallet_4 = 4,
    Wallet_5 = 5,
    Wallet_Count = 6,
};

// Hero professions 1 to 3; bit n of an item's "RequireProf" stands for n.
enum ProfessionClassify : unsigned int {
    Profession_None = 0,
    Profession_1 = 1,
    Profession_2 = 2,
    Profession_3 = 3,
};

// Costume kind within a profession.
enum FashionClassify : unsigned int {
    FashionClassify_0 = 0,
};

enum ItemObtainClassify : unsigned int {
    ItemObtain_None = 0,
    ItemObtain_LevelReward = 1,
    ItemObtain_StageDLevel = 2,   // "DLvels"[0] names the difficulty record
    ItemObtain_TimedActivity = 3,  // "截教来袭"
    ItemObtain_DailyActivity = 4,  // "抓捕逃犯"
    ItemObtain_Store = 5,
};

// Wallet an item's "Wallet" value puts it in.
static const WalletClassify c_Wallet2Wallet[8] = {Wallet_1, Wallet_1, Wallet_1, Wallet_1,
                                                  Wallet_4, Wallet_5, Wallet_1, Wallet_1};

// c_Wallet2Wallet for any number: values outside the table go to wallet 1
// (the common bag) with a log line instead of reading past the table.
WalletClassify MapItemWallet(long long value);

// Pet quality names by quality 0 to 5 (source texts; translated at display).
static const char* const c_vPegQualityClassify[6] = {"普通", "灵宠", "奇宠", "珍宠", "仙宠", "神宠"};

// The quality name, or an empty text (with a log line) outside 0 to 5.
const char* GetQualityName(long long quality);
// The item-quality colour, or white (quality 0's colour, with a log line)
// outside 0 to 5.
cocos2d::ccColor3B GetQualityColor(long long quality);

// One "ObtainWay" child of an item: the GUID of an ObtainWayAttribute.
class ObtainWayUnit : public Attributes {
public:
    ObtainWayUnit() : Attributes(), ObtainWayGuid() {}
    explicit ObtainWayUnit(_Ctor tag) : Attributes(tag), ObtainWayGuid() {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    _GUID ObtainWayGuid;
};

class ItemAttribute : public Attributes {
public:
    ItemAttribute();
    explicit ItemAttribute(_Ctor tag);
    ~ItemAttribute() override;

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    // The stat pair at position index - 1 of the battle block; (0, 0) for
    // positions outside 1 to 14.
    TPoint<long> getValueByIndex(unsigned long index) const;
    // Position (1 to 14) of the first non-zero stat pair, 0 when none; cached.
    int32_t getValidValueIndex() const;

    static bool isEquipment(const ItemAttribute* item) { return item && item->Slot != EquipSlot_None; }
    static bool isUsableItem(const ItemAttribute* item) { return item && item->m_pEffector; }

    uint32_t Level;
    uint32_t RequireLevel;
    uint32_t RequireProf;
    EquipSlotClassify Slot;
    ItemClassify Classify;
    GemClassify Gem;
    ItemQualityClassify Quality;
    WalletClassify Wallet;
    uint32_t ValidSecs;
    long long ExpireSecs;
    kdx_singlebyte::XString Desc;
    kdx_singlebyte::XString strDesc1;
    kdx_singlebyte::XString IconPath;
    uint32_t SellPrice;
    uint32_t BuyPrice;
    bool StackEnable;
    bool DecCountAfterUse;
    bool DeleteOnZeroStack;
    bool DisableSale;
    bool DisableAbandon;
    // Largest stack, or the starting stack of an item that does not stack; at
    // least 1 once read.
    uint32_t MaxStackDurable;
    uint32_t Unique;
    uint8_t InlaySlotCount;
    uint8_t ForgeLev;
    _GUID nNpcGuid;
    _GUID GuidForge;
    BattleData BD;
    kdx_singlebyte::XString ActFile;
    std::vector<REF<ObtainWayUnit>> ObtainWays;
    std::vector<_GUID> ObtainByFamous;
    // The use effector, null for items without use.
    REF<ItemEffector> m_pEffector;
    uint64_t EffectorClassID;
    std::vector<_GUID> RefPopulace;

private:
    void ReadEffector(kdx_singlebyte::XmlNode& node);

    // -1 until getValidValueIndex has run; written on the main thread only.
    mutable int32_t m_nValidValueIndex;
};

class ObtainWayAttribute : public Attributes {
public:
    ObtainWayAttribute() : ObtainWayAttribute(_Ctor()) {}
    explicit ObtainWayAttribute(_Ctor tag)
        : Attributes(tag), ObtainWayDes(), IconPath(), Classify(ItemObtain_None), DLvels() {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    kdx_singlebyte::XString ObtainWayDes;
    kdx_singlebyte::XString IconPath;
    ItemObtainClassify Classify;
    std::vector<unsigned int> DLvels;
};

class FashionAttribute : public Attributes {
public:
    FashionAttribute() : FashionAttribute(_Ctor()) {}
    explicit FashionAttribute(_Ctor tag)
        : Attributes(tag), Profession(Profession_None), Fashion(FashionClassify_0), VipLevel(0), ActFile(), Des(),
          Pic(), BD() {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    ProfessionClassify Profession;
    FashionClassify Fashion;
    uint32_t VipLevel;
    kdx_singlebyte::XString ActFile;
    kdx_singlebyte::XString Des;
    kdx_singlebyte::XString Pic;
    BattleData BD;
};

class PetEggAttribute : public Attributes {
public:
    PetEggAttribute() : PetEggAttribute(_Ctor()) {}
    explicit PetEggAttribute(_Ctor tag)
        : Attributes(tag), StrengthAptMinValue(0), StrengthAptMaxValue(0), IntelligenceAptMinValue(0),
          IntelligenceAptMaxValue(0), PhysiqueAptMinValue(0), PhysiqueAptMaxValue(0), SpendValue(0),
          GuidActFiles() {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    // Makes [lowest, bound) hold at least one value: bound becomes lowest + 1
    // when it is not above lowest.
    static void FixAptitudeRange(uint32_t& lowest, uint32_t& bound);

    uint32_t StrengthAptMinValue;
    uint32_t StrengthAptMaxValue;
    uint32_t IntelligenceAptMinValue;
    uint32_t IntelligenceAptMaxValue;
    uint32_t PhysiqueAptMinValue;
    uint32_t PhysiqueAptMaxValue;
    // Copper (money kind 0) a hatch needs.
    uint32_t SpendValue;
    std::vector<_GUID> GuidActFiles;
};

// A shared drop list other drop lists take in through their "CommonDrop".
class ItemDropSumListAttribute : public Attributes, public GoodsDropInstance {
public:
    ItemDropSumListAttribute() : ItemDropSumListAttribute(_Ctor()) {}
    explicit ItemDropSumListAttribute(_Ctor tag) : Attributes(tag), GoodsDropInstance(), Image() {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    kdx_singlebyte::XString Image;
};

}  // namespace Tessarine
