#pragma once
// The famous persons as the devserver serves them: the records of the
// client's table it checks gifts and visits against (db/FamousAttribute.xml),
// the formation levels (db/FormationAttribute.xml), the visit prices
// (db/csv/forgepapermoney.csv), the VIP purchase limits and extra visits of
// db/csv/vip.csv, the items whose use introduces a person
// (db/ItemAttribute.xml), and the "Famous" page a session starts from and
// keeps changing (gifts 251, visits 255, introductions 69, formations 258).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/KdxHelper.h"

namespace devserver {

struct DevWorld;

// One "itemGUID" entry: the item it takes (0: gold only), the relation it
// gives and its gold price.
struct FamousGift {
    uint32_t item = 0;
    uint32_t relation = 0;
    uint32_t gold = 0;
};

// One "skillgoods" entry: the skill (world skill id, 0: none) and the goods
// GUID it names.
struct FamousSkillEntry {
    uint32_t skill = 0;
    _GUID goods = {};
};

// One "goodsvect" entry: goods a visit may bring, between min and max of them.
struct FamousVisitGoods {
    uint32_t item = 0;  // world item id
    _GUID guid = {};
    uint32_t type = 0;  // nType, passed on with the visit
    uint32_t min = 0;
    uint32_t max = 0;
};

struct FamousPerson {
    uint32_t id = 0;
    _GUID guid = {};
    std::string name;
    uint32_t dynasty = 0;
    uint32_t quality = 0;
    uint32_t stateValue[5] = {0, 0, 0, 0, 0};
    uint32_t type = 0;  // m_nType: 1 found by visiting m_nID, 0 by mission m_nID
    uint32_t mid = 0;   // m_nID
    uint32_t visitSeconds = 0;  // nTime: how long a visit lasts
    uint32_t relation = 0;      // Relation: what a meeting on this person's visit adds
    // nRandEvent0..3: the weights of the visit kinds (0 a meeting, 1 goods,
    // 2 nothing, 3 copper lost); nRandFamousSuccess: a meeting's success in per cent.
    uint32_t eventWeights[4] = {0, 0, 0, 0};
    uint32_t successPercent = 0;
    uint32_t speedGold = 0;  // nVisitAddSpeedGold: gold per started minute left
    // nStartMoney..nEndMoney: the copper a visit of bad luck loses.
    uint32_t copperMin = 0;
    uint32_t copperMax = 0;
    std::vector<uint32_t> meets;  // FamousGuidVect: person ids
    std::vector<FamousVisitGoods> goods;
    std::vector<FamousGift> gifts;
    std::vector<FamousSkillEntry> skills;
};

// A formation level: its chain (the first level's GUID; a first level names
// itself), the next level (null GUID: the last) and the persons the level
// asks for with their relation states (person 0: not in the person table,
// never ready).
struct FormationLevel {
    uint32_t id = 0;
    _GUID guid = {};
    _GUID first = {};
    _GUID next = {};
    std::vector<std::pair<uint32_t, uint32_t>> members;  // person id, state

    bool IsFirst() const { return guid == first; }
};

struct WorldFamous {
    static constexpr uint32_t c_Dynasties = 7;
    static constexpr uint32_t c_TopState = 4;
    // The goods flags have a bit for each of the first four entries.
    static constexpr size_t c_FlagBits = 4;
    static constexpr uint32_t c_FreeVisits = 20;
    static constexpr uint32_t c_VisitsPerPurchase = 5;
    static constexpr uint32_t c_VisitMinLevel = 5;
    static constexpr uint32_t c_VisitKinds = 4;
    // The seed of a session's visit draws, unless a world sets its own: the
    // same seed gives the same visits.
    static constexpr uint32_t c_VisitSeed = 20140916;
    // What the tables may hold that the devserver reads.
    static constexpr size_t c_MaxPersons = 256;
    static constexpr size_t c_MaxEntries = 16;
    static constexpr size_t c_MaxPriceRows = 256;
    static constexpr size_t c_MaxVipLevels = 64;
    static constexpr size_t c_MaxFormations = 256;
    static constexpr uint32_t c_MaxTableValue = 0x7FFFFFFF;

    std::vector<FamousPerson> persons;  // table order
    // forgepapermoney.csv after its header: the gold of a bought visit row.
    std::vector<uint32_t> visitPrices;
    // By VIP level: the visits that may be bought a day (vip.csv "名人拜访购买次数").
    std::vector<uint32_t> buyLimits;
    // By VIP level: the visits a day beyond the free ones (vip.csv "名人拜访次数").
    std::vector<uint32_t> extraVisits;
    // Items whose use introduces a person: item id -> person id.
    std::map<uint32_t, uint32_t> introductions;
    std::vector<FormationLevel> formations;  // table order
    uint32_t visitSeed = c_VisitSeed;

    const FamousPerson* Find(uint32_t id) const;
    const FormationLevel* FindFormation(uint32_t id) const;
    const FormationLevel* FindFormation(const _GUID& guid) const;
    // The price of a purchase when `bought` visits were bought today: row
    // min(bought / 5, rows - 1); false for an empty table.
    bool VisitPrice(uint32_t bought, uint32_t* price) const;
    // The purchase limit of a VIP level (the last level past the table, 0
    // without one).
    uint32_t BuyLimit(uint32_t vip) const;
    // The extra visits a day of a VIP level, the same way.
    uint32_t ExtraVisits(uint32_t vip) const;
};

// What a visit brings, drawn from a person's record: the kind (0..3), for a
// meeting the person met (0 when the record lists none) and whether it
// succeeds, for goods the entry and their amount, for bad luck the copper.
// A kind whose list is empty, and a record without weights, bring nothing.
struct FamousVisitDraw {
    uint32_t kind = 2;
    uint32_t person = 0;
    bool success = false;
    const FamousVisitGoods* goods = nullptr;
    uint32_t amount = 0;
};
// `next` answers a number in 0..n-1 for n > 0.
FamousVisitDraw DrawVisit(const FamousPerson& visitor, const std::function<uint64_t(uint64_t)>& next);

// A person the hero knows as the page lists it.
struct FamousMember {
    uint32_t id = 0;
    uint32_t relation = 0;
    bool visiting = false;
    int64_t visitStart = 0;
    uint32_t flags = 0;
    uint32_t state = 0;
    uint32_t type = 0;
    uint32_t mid = 0;
};

// A visit log entry, kept as the page has it.
struct FamousVisitEvent {
    uint32_t id = 0;
    uint32_t event = 0;
    uint32_t success = 0;
    _GUID goods = {};
    uint32_t money = 0;
    uint32_t goodsType = 0;
};

// The values of the "Famous" page, as the client's subject reads them.
struct FamousPage {
    static constexpr size_t c_MaxMembers = 256;
    static constexpr size_t c_MaxEvents = 19;

    uint32_t visits = WorldFamous::c_FreeVisits;  // nVisitsNum
    uint32_t visitsMade = 0;                      // CurVisitsNum
    uint32_t bought = 0;                          // nGoldNum
    // Dynasty -> recruited persons, in the page's order.
    std::map<uint32_t, std::vector<FamousMember>> recruited;
    // Dynasty -> persons met but not recruited (nID, Relation, m_nState).
    std::map<uint32_t, std::vector<FamousMember>> met;
    std::vector<uint32_t> formations;
    std::vector<FamousVisitEvent> events;

    // False when the page is not a <Famous> element, a dynasty element is
    // not 0..6, a value is out of range or a list is too long; an empty page
    // reads the defaults.
    bool Read(const std::string& xml);
    std::string Xml() const;
    // The recruited person of a record id, or null.
    FamousMember* Recruited(uint32_t id);
    const FamousMember* Recruited(uint32_t id) const;
    // Adds a recruited person (state 1) to its dynasty after the others.
    FamousMember* Recruit(const FamousPerson& person);
    // Drops the person from the met-only lists.
    void Unmet(uint32_t id);
    // Adds a visit to the log, the oldest going past c_MaxEvents.
    void Log(const FamousVisitEvent& event);
    // The owned level of a formation chain (its first level's GUID), 0 when none.
    uint32_t OwnedFormation(const WorldFamous& tables, const _GUID& first) const;
};

// Reads the famous tables under dir's "../db" (missing files leave their
// part empty: gifts and purchases are then refused). False with *error when
// a table is there but cannot be read.
bool LoadWorldFamous(const DevWorld& world, WorldFamous* out, std::string* error);

}  // namespace devserver
