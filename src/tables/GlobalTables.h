#pragma once
// Part of the table store: the value lists of db/global.xml, db/vip.xml and the VIP tables.
//
// db/global.xml and db/vip.xml hold one child element per list under a root
// of any name; the element's text is cut into tokens at , ; CR LF TAB BS and
// blank. Record lists read each token as one '&'-joined sub-row.

#include <atomic>
#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"

namespace Tessarine {

// Appends the numbers of the first child `name` of `node` (C atoi per token)
// to `list`; with `dropZeros` 1 tokens whose value is 0 are left out. A
// missing child appends one 0; a child without tokens appends nothing. The
// last two parameters are not used.
void LoadIntArrayFromString(std::vector<int>& list, kdx_singlebyte::XmlNode& node, const char* name,
                            int dropZeros, bool unused1 = false, bool unused2 = false);
// Appends the tokens of the first child `name` of `node` to `list`; a
// missing child appends one empty text. The last parameter is not used.
void LoadStringArrayFromString(std::vector<kdx_singlebyte::XString>& list, kdx_singlebyte::XmlNode& node,
                               const char* name, const char* unused = nullptr);

// Sub-row records. Serialize fills the record from one sub-row and gives 1;
// it gives 0, leaving the record as it was, when the text is empty or has
// fewer '&'-parts than the record reads (further parts are ignored).

struct FarmfieldOpenAttribute {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int Serialize(const kdx_singlebyte::XString& text);
};

struct PrayUpLevelAtt {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int Serialize(const kdx_singlebyte::XString& text);
};

struct GuildContributionAtt {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    int Serialize(const kdx_singlebyte::XString& text);
};

struct LandRewardAtt {
    int32_t value1 = 0;
    _GUID itemGuid{};
    int32_t count = 0;
    int Serialize(const kdx_singlebyte::XString& text);
};

struct GodConsumeAtt {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    int Serialize(const kdx_singlebyte::XString& text);
};

struct GameActivityAtt {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int Serialize(const kdx_singlebyte::XString& text);
};

struct ChargeRtAtt {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    kdx_singlebyte::XString text;
    int Serialize(const kdx_singlebyte::XString& row);
};

struct JJCHeatRate {
    float value1 = 0.0f;
    float value2 = 0.0f;
    float value3 = 0.0f;
    int Serialize(const kdx_singlebyte::XString& text);
};

struct NewbieReturnChargeAtt {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int Serialize(const kdx_singlebyte::XString& text);
};

struct ActivityShootDayAtt {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int Serialize(const kdx_singlebyte::XString& text);
};

struct MonthlyCardAttribute {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    int Serialize(const kdx_singlebyte::XString& text);
};

struct FamousInfoAllGetAtt {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int Serialize(const kdx_singlebyte::XString& text);
};

struct PetOptionConsume {
    _GUID itemGuid{};
    int32_t count = 0;
    int Serialize(const kdx_singlebyte::XString& text);
};

struct PetOpenAcupointRequest {
    int32_t value1 = 0;
    _GUID itemGuid{};
    int32_t count = 0;
    int Serialize(const kdx_singlebyte::XString& text);
};

// Six pairs: the sub-row is cut at '-' into at least six pieces, each of
// which must cut at '&' into at least two numbers.
struct PetUpStarTable {
    static constexpr int kPairs = 6;
    int32_t first[kPairs] = {};
    int32_t second[kPairs] = {};
    int Serialize(const kdx_singlebyte::XString& text);
};

struct ActivityOpenBoxCost {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    int Serialize(const kdx_singlebyte::XString& text);
};

// The whole token is one GUID (not cut at '&'); text that is no GUID gives
// the all-zero GUID.
struct FirstDrawLotteryAward {
    _GUID itemGuid{};
    int Serialize(const kdx_singlebyte::XString& text);
};

// Which capability a line of db/csv/vip_desc.csv describes.
enum VipDescClassify : int32_t {
    VIP_DESC_TEXT50 = 0,
    VIP_DESC_TEXT51 = 1,
    VIP_DESC_ORIGINAL_SPIRIT_HATCH = 2,
    VIP_DESC_FLAG55 = 3,
    VIP_DESC_FLAG56 = 4,
    VIP_DESC_FLAG57 = 5,
    VIP_DESC_GUILD_CONTRIBUTION_COUNT = 6,
    VIP_DESC_BUY_STAMINA_COUNT = 7,
    VIP_DESC_ATHLETICS_BUY_COUNT = 8,
    VIP_DESC_FAMOUS_VISIT_BUY_COUNT = 9,
    VIP_DESC_NORMAL_LOTTERY_COUNT = 10,
    VIP_DESC_TEXT52 = 11,
    VIP_DESC_VALUE53 = 12,
    VIP_DESC_EXTRA_CHEST1 = 13,
    VIP_DESC_EXTRA_CHEST2 = 14,
    VIP_DESC_EXTRA_CHEST3 = 15,
    VIP_DESC_VALUE62 = 16,
};

// One VIP level: one column of db/csv/vip.csv (a row after transposing).
struct VipCapability {
    static constexpr unsigned long kInputs = 63;

    int32_t chargeGold = 0;
    int32_t value2 = 0;
    int32_t buyStaminaCount = 0;
    int32_t value4 = 0;
    int32_t athleticsBuyCount = 0;
    bool athleticsResetCoolDown = false;
    bool flag7 = false;
    bool flag8 = false;
    int32_t normalLotteryCount = 0;
    int32_t value10 = 0;
    int32_t value11 = 0;
    bool flag12 = false;
    bool magicEquipGoldStar = false;
    bool magicEquipGoldRank = false;
    bool flag15 = false;
    bool flag16 = false;
    bool flag17 = false;
    int32_t value18 = 0;
    int32_t value19 = 0;
    int32_t value20 = 0;
    int32_t value21 = 0;
    int32_t value22 = 0;
    int32_t value42 = 0;
    int32_t value43 = 0;
    int32_t value45 = 0;
    _GUID guid41{};
    int32_t value58 = 0;
    int32_t extraChest1 = 0;
    int32_t extraChest2 = 0;
    int32_t extraChest3 = 0;
    int32_t value62 = 0;
    // Bits 0-17: inputs 23-40; bit 18: input 44; bit 19: input 46.
    uint32_t flags = 0;
    int32_t famousVisitBuyCount = 0;
    int32_t famousVisitCount = 0;
    int32_t guildContributionCount = 0;
    int32_t value53 = 0;
    bool originalSpiritHatch = false;
    bool flag55 = false;
    bool flag56 = false;
    bool flag57 = false;
    kdx_singlebyte::XString text51;
    kdx_singlebyte::XString text50;
    // '&'-separated list of texts.
    kdx_singlebyte::XString text52;

    // The extra paid result chests of a stage type (2 to 5); 0 for others.
    int ExtraPaidChests(int stageType) const;
    // Stores input `index` (0-62); false for an index it does not know.
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
    // The number field of `kind` (a flag as 1 or 0); 0 for the text kinds
    // and unknown kinds.
    int GetValueForDesc(VipDescClassify kind) const;
    // A copy of the text field of `kind` (0, 1 or 11); empty otherwise.
    kdx_singlebyte::XString GetStrValueForDesc(VipDescClassify kind) const;
};

// One line of db/csv/vip_desc.csv.
struct VipCapabilityDesc {
    VipDescClassify kind = VIP_DESC_TEXT50;
    kdx_singlebyte::XString text1;
    kdx_singlebyte::XString text2;
    int32_t value = 0;

    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct AttributeGlobalTables {
    // db/global.xml, in reading order.
    std::vector<FarmfieldOpenAttribute> farmfieldOpens;
    std::vector<int> homeFarmChickenCD;
    std::vector<int> homeFarmChickenGold;
    std::vector<int> prayExpPerMin;
    std::vector<PrayUpLevelAtt> prayUpLevels;
    std::vector<GuildContributionAtt> guildContributions;
    std::vector<LandRewardAtt> landRewards;
    std::vector<GodConsumeAtt> godConsumes;
    std::vector<int> timeActivity;
    std::vector<GameActivityAtt> gameActivities;
    std::vector<ChargeRtAtt> chargeRts;
    std::vector<JJCHeatRate> jjcHeatRates;
    std::vector<int> timePrisionAttack;
    std::vector<NewbieReturnChargeAtt> newbieReturnCharges;
    std::vector<int> randNpcID;
    std::vector<ActivityShootDayAtt> activityShootDays;
    std::vector<MonthlyCardAttribute> monthlyCards;
    std::vector<int> timePrisionList;
    std::vector<int> hpRegainList;
    std::vector<int> hpMpRegain;
    std::vector<int> guildQiFuList;
    std::vector<FamousInfoAllGetAtt> famousInfoAllGets;
    std::vector<int> chestCost;
    std::vector<int> petChangePercent;
    std::vector<int> vipTitle;
    std::vector<int> globalBoss;
    std::vector<PetOptionConsume> petOptionConsumes;
    std::vector<PetOpenAcupointRequest> petOpenAcupointRequests;
    std::vector<PetUpStarTable> petUpStarTables;
    std::vector<int> unlockBagSlot;
    std::vector<int> reviveCost;
    std::vector<int> luxuryLotteryDrawCost;
    std::vector<int> normalLotteryDrawCost;
    std::vector<FirstDrawLotteryAward> firstDrawLotteryAwards;
    std::vector<ActivityOpenBoxCost> activityOpenBoxCosts;

    // db/vip.xml.
    std::vector<int> hometownCostGold;
    std::vector<int> hometownExchangeCopper;
    std::vector<int> buyStamina;

    // db/csv/vip.csv (position = VIP level) and db/csv/vip_desc.csv.
    std::vector<VipCapability> vipCapabilities;
    std::vector<VipCapabilityDesc> vipCapabilityDescs;

    // Set with release ordering only after every global list, CSV table and
    // VIP table has been filled; readers test it with acquire ordering
    // (isGlobalDatabaseLoaded) before touching any of them.
    std::atomic<bool> globalDatabaseLoaded{false};
    // Taken by the one run of initGlobalDatabase that fills the tables, so a
    // concurrent run returns without touching them; given back when
    // db/global.xml cannot be read, so a later run tries again.
    std::atomic<bool> globalDatabaseTaken{false};

    bool isGlobalDatabaseLoaded() const { return globalDatabaseLoaded.load(std::memory_order_acquire); }

    // The VIP record of `level`, clamped to the first and the last record;
    // null when the table is empty (no privilege at all).
    const VipCapability* GetVipCapability(int level) const;
    // The price percentage of the n-th paid result chest (n = opened, 0-based)
    // of a stage type: its "ActivityOpenBoxCost" row (type - 2, or the last row
    // when there are fewer), 0 from the fifth chest on. False, with 0, for a
    // type outside 2 to 5 or an empty list.
    bool PaidChestPercent(int stageType, uint32_t opened, int& percent) const;

    // The 35 lists of db/global.xml from its root element, in list order.
    void LoadGlobalXmlLists(kdx_singlebyte::XmlNode& root);
    // The three lists of db/vip.xml from its root element.
    void LoadVipXmlLists(kdx_singlebyte::XmlNode& root);
    // db/csv/vip.csv (transposed) and db/csv/vip_desc.csv.
    void LoadVipCsvTables();
};

}  // namespace Tessarine
