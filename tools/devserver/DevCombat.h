#pragma once
// The hero's combat value as the client's hero adds it up. The role screen,
// the arena and the rankings' own line show the client's sum; the devserver
// tells the same number (single value 24, the arena and the rankings), so it
// sums the same seven parts from the same tables of the bundle.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace devserver {

struct DevWorld;
struct WorldPet;
struct WorldUnit;

// Fourteen pairs of a value and a per-mille bonus, in the client's order
// ("MaxLife", "MaxMana", "OriginAnger", "PhysicDamage", ... "Intelligence"):
// pair k (1..14) at index k - 1.
struct CombatData {
    static constexpr int c_Pairs = 14;
    int64_t x[c_Pairs] = {};
    int64_t y[c_Pairs] = {};
    void Add(const CombatData& other);
    // Adds to pair k (1..14); other k change nothing.
    void AddPair(int k, int64_t addX, int64_t addY);
};

struct WorldCombat {
    static constexpr size_t c_MaxRows = 4096;

    // db/csv/level.csv after its title row, per profession 1..3: the three
    // numbers (strength, intelligence, dexterity) of each level, by the
    // level of the row's first column.
    std::map<uint32_t, std::map<uint32_t, std::array<int32_t, 3>>> levelRows;
    // db/itemattribute.xml: the <BD> of the items that have one.
    std::map<uint32_t, CombatData> items;
    // The internal dans' "CombatValue" (their use effector's).
    std::map<uint32_t, int32_t> dans;
    // db/global.xml "PetChangePercent", by pet quality (the last past it).
    std::vector<int32_t> petPercents;
    // db/fashionattribute.xml by record id.
    struct Fashion {
        uint32_t profession = 0;
        uint32_t classify = 0;
        uint32_t vip = 0;
        CombatData data;
    };
    std::map<uint32_t, Fashion> fashions;
    // db/famousattribute.xml and db/formationattribute.xml by record id.
    std::map<uint32_t, CombatData> famous;
    std::map<uint32_t, CombatData> formations;
    // db/skillattribute.xml: the "Passive" kind and "PassiveValue" pair.
    struct Passive {
        int32_t kind = 0;
        int64_t x = 0;
        int64_t y = 0;
    };
    std::map<uint32_t, Passive> passives;
};

// The hero as it stands on a connection.
struct CombatHero {
    uint32_t profession = 0;
    uint32_t level = 0;
    uint32_t vip = 0;
    const WorldUnit* wallets = nullptr;          // wallet 0: what is worn
    const std::vector<WorldPet>* pets = nullptr;  // the carried one counts
    // The original spirit's bonuses by its stat kind (0 life, 1 mana, 2 and
    // 3 physical attack and defence, 4 and 5 magic attack and defence).
    int32_t culture[6] = {0, 0, 0, 0, 0, 0};
    bool hasCulture = false;
    std::vector<uint32_t> famous;      // recruited persons' record ids
    std::vector<uint32_t> formations;  // learned formation levels
    std::vector<uint32_t> passives;    // skill ids in the passive slots
};

// The seven parts in the client's order: role, equipment, pet, fashion,
// famous persons, passive skills, guild skills.
struct CombatValues {
    static constexpr int c_Parts = 7;
    int32_t parts[c_Parts] = {};
    // Their sum, saturated at the 32-bit bounds.
    int32_t Total() const;
};

CombatValues HeroCombatValues(const DevWorld& world, const CombatHero& hero);

// The value of a block of battle data: float arithmetic in the client's
// term order, truncated toward zero.
int32_t CombatValueOf(const CombatData& data);
// The value of three attributes (the level row's, a pet's share).
int32_t AttributeCombatValue(int64_t strength, int64_t intelligence, int64_t dexterity);

// Reads the tables above from the bundle around the world folder. Missing
// files leave their part empty (it then counts 0); false with a message
// naming the file when one holds rows the client could not read either.
bool LoadWorldCombat(DevWorld* world, std::string* error);

}  // namespace devserver
