#pragma once
// Records of places and activities: instance zones, world-map entries,
// activities, the hell road with its eight battles, world-boss and arena
// awards, and the action record of a sprite file.

#include <array>
#include <cstdint>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCGeometry.h"
#include "tables/Attributes.h"
#include "tables/GoodsDrop.h"
#include "tables/ItemSetAttribute.h"

namespace Tessarine {

// An instance zone; its element carries no "Name".
class ZoneAttribute : public Attributes {
public:
    ZoneAttribute() : Mission(0), Sort(0) {}
    explicit ZoneAttribute(_Ctor tag) : Attributes(tag), Mission(0), Sort(0) {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    kdx_singlebyte::XString CopyName;
    kdx_singlebyte::XString CopyImage;
    kdx_singlebyte::XString ZoneName;
    kdx_singlebyte::XString ZoneImage;
    uint32_t Mission;
    int32_t Sort;
    kdx_singlebyte::XString Scene;
};

// One entry of the world map.
class GlobalMapAttribute : public Attributes {
public:
    // The map shows the entries with these ids, one per slot.
    static constexpr uint32_t kFirstMapSlotID = 1;
    static constexpr uint32_t kLastMapSlotID = 8;

    GlobalMapAttribute() : MinLevel(0), Mission(0), BornLocation() {}
    explicit GlobalMapAttribute(_Ctor tag) : Attributes(tag), MinLevel(0), Mission(0), BornLocation() {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // Open for a hero of this level once Mission (when not 0) is completed.
    bool IsUnlocked(int heroLevel, bool missionCompleted) const {
        return heroLevel >= MinLevel && (Mission == 0 || missionCompleted);
    }

    kdx_singlebyte::XString Desc;
    int32_t MinLevel;
    // 0 = no mission needed.
    uint32_t Mission;
    kdx_singlebyte::XString Scene;
    kdx_singlebyte::XString Pic;
    // Where the hero is placed in the scene.
    cocos2d::CCPoint BornLocation;
};

// An activity (counterpart).
class CounterpartData : public Attributes {
public:
    CounterpartData();
    explicit CounterpartData(_Ctor tag);
    CounterpartData(const CounterpartData& other) = default;
    CounterpartData& operator=(const CounterpartData& other) = default;

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    kdx_singlebyte::XString Icon;
    kdx_singlebyte::XString AwardIcon;
    kdx_singlebyte::XString Desc;
    uint32_t type;
    uint32_t nNum;
    uint32_t nLevel;
    _GUID nBattleID;
    _GUID npcID;
    // The NPC the hero walks to for the activity.
    _GUID guidNavigateNpc;
    kdx_singlebyte::XString strStartTime;
    kdx_singlebyte::XString strEndTime;
    kdx_singlebyte::XString strStartTime1;
    uint32_t nAddNumFlg;
    uint32_t nActivityType;
};

// One battle of the hell road: its drop list first, then the rewards.
class ActivityBattleAttribute : public GoodsDropInstance {
public:
    ActivityBattleAttribute() : Exp(0), Money(0), Soul(0), Ghosts(0) {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);

    kdx_singlebyte::XString Icon;
    int32_t Exp;
    int32_t Money;
    int32_t Soul;
    int32_t Ghosts;
};

class HellroadAttribute : public Attributes {
public:
    static constexpr int kBattleCount = 8;

    HellroadAttribute() : MinLevel(0) {}
    explicit HellroadAttribute(_Ctor tag) : Attributes(tag), MinLevel(0) {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // Battle entry 1 to 8; any other number gives null (and a log line).
    const ActivityBattleAttribute* GetBattle(int entry) const;

    int32_t MinLevel;
    kdx_singlebyte::XString strScene;
    // Shop rows offered for exchange.
    ItemSaleSetAttribute Exchange;
    // Entries 1 to 8 at positions 0 to 7.
    std::array<ActivityBattleAttribute, kBattleCount> Battles;
};

// A world-boss award; its element carries no "Name".
class GlobalBossAttribute : public Attributes {
public:
    GlobalBossAttribute() : Item(), NItem(0) {}
    explicit GlobalBossAttribute(_Ctor tag) : Attributes(tag), Item(), NItem(0) {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    _GUID Item;
    int32_t NItem;
};

// An arena award row; its element carries no "Name". The arena reads the
// table by position in id order, not by id.
class AthleticsAwardAttribute : public Attributes {
public:
    // Ranks 1 to 50 one row each, then five rank brackets.
    static constexpr int kRowCount = 55;

    AthleticsAwardAttribute() : Money(0), Prestige(0), Box(), GoldBox(), LBox(), LGoldBox(), AwardCustomCoin(0) {}
    explicit AthleticsAwardAttribute(_Ctor tag)
        : Attributes(tag), Money(0), Prestige(0), Box(), GoldBox(), LBox(), LGoldBox(), AwardCustomCoin(0) {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // The row position of an arena rank: ranks 1 to 50 take 0 to 49; 51-100,
    // 101-200, 201-300, 301-600 and above 600 take 50 to 54; rank 0 (and a
    // negative rank) takes 0.
    static int PositionOfRank(int rank);

    int32_t Money;
    int32_t Prestige;
    _GUID Box;
    _GUID GoldBox;
    _GUID LBox;
    _GUID LGoldBox;
    int32_t AwardCustomCoin;
};

// The award row of an arena rank; a table shorter than the rank's position
// gives its last row (and a log line), an empty table null.
const AthleticsAwardAttribute* FindAthleticsAwardByRank(const _AttributeList<AthleticsAwardAttribute>& list,
                                                        int rank);

// The animation file of one named action of a sprite.
class ActionAttribute : public Attributes {
public:
    ActionAttribute() {}
    explicit ActionAttribute(_Ctor tag) : Attributes(tag) {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    kdx_singlebyte::XString File;
};

}  // namespace Tessarine
