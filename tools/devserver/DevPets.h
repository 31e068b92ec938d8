#pragma once
// The hero's pets as the world starts them (hero.xml <pet>) and what the
// pet requests need of the client's tables: the egg records' aptitude
// ranges, the star table's percent pairs and the re-roll's material.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace devserver {

struct DevWorld;

// One pet of the hero, in the client's list order (index k + 1 for the
// k-th). Aptitudes are in hundredths, as they travel.
struct WorldPet {
    static constexpr int c_DanSlots = 4;
    uint32_t record = 0;  // db/PetAttribute.xml
    uint32_t egg = 0;     // db/PetEggAttribute.xml
    uint32_t exp = 0;
    uint32_t level = 1;
    uint32_t quality = 0;  // 0..5
    uint32_t star = 0;     // 0..5
    uint32_t strength = 0;
    uint32_t intelligence = 0;
    uint32_t physique = 0;
    bool carried = false;
    int32_t dans[c_DanSlots] = {-1, -1, -1, -1};
};

// An egg record's aptitude bounds (hundredths).
struct WorldPetEgg {
    uint32_t strengthMin = 0, strengthMax = 0;
    uint32_t intelligenceMin = 0, intelligenceMax = 0;
    uint32_t physiqueMin = 0, physiqueMax = 0;
};

// A pair of "PetUpStarTable": the lowest and highest percent at one star.
struct WorldStarPercent {
    int32_t low = 0;
    int32_t high = 0;
};

// What a pet may devour of an item record (pet eggs, Classify 10, and
// internal dans, 11): the experience its effector gives, once a bag slot
// whatever the stack, and whether using it from the bag only opens the
// client's devour dialog (an egg with PetEggClassify 1).
struct WorldPetFood {
    static constexpr uint32_t c_PetEgg = 10;
    static constexpr uint32_t c_InternalDan = 11;
    uint32_t classify = 0;
    // The effector's Exp as the client adds it (0 without an effector of the
    // item's kind).
    uint32_t exp = 0;
    bool devouringEgg = false;
};

// A row of "PetOpenAcupointRequest" as the client reads it: the pet level
// the acupoint needs and its material. A null GUID asks for no material;
// a GUID the item table does not have names item 0, which no bag holds.
struct WorldAcupointRule {
    int32_t level = 0;
    bool material = false;
    uint32_t item = 0;
    int32_t count = 0;  // up to 0: costs nothing
};

// The cost of gathering a dan ("PetOptionConsume" entry 1, or the last):
// a count up to 0 costs nothing; otherwise item 0 (a GUID the item table
// does not have, or no list) cannot be paid.
struct WorldPetCost {
    uint32_t item = 0;
    int32_t count = 0;
};

// The range a re-rolled aptitude falls in: [low, high] (hundredths).
struct PetAptitudeRange {
    uint32_t low = 0;
    uint32_t high = 0;
};

struct WorldPets {
    static constexpr size_t c_MaxPets = 64;
    static constexpr size_t c_MaxEggs = 1024;
    static constexpr size_t c_MaxRows = 16;
    static constexpr int c_Pairs = 6;
    static constexpr uint32_t c_MaxQuality = 5;
    static constexpr uint32_t c_MaxStar = 5;

    std::vector<WorldPet> heroPets;
    std::map<uint32_t, WorldPetEgg> eggs;
    // Row min(quality, rows - 1); pair k for star k.
    std::vector<std::vector<WorldStarPercent>> upStar;
    // The first "PetOptionConsume" entry: the re-roll's material (0: none).
    uint32_t resetItem = 0;
    uint32_t resetCount = 0;
    // Acupoint k takes row min(k, rows - 1); no rows: no rule.
    std::vector<WorldAcupointRule> acupoints;
    WorldPetCost gatherCost;
    // The dans a pet record's "ProduceItemList" item set gives, in the set's
    // order: item ids of records with Classify 11 only.
    std::map<uint32_t, std::vector<uint32_t>> produce;
    // Pet eggs and internal dans by item id.
    std::map<uint32_t, WorldPetFood> foods;
    // db/csv/pet_level.csv: the experience that takes a pet out of each
    // level, by the level of the row's first column. Levels past the last
    // row take its experience; a level no row names is not left.
    std::map<uint32_t, uint32_t> levelExp;

    // The pair for a pet's quality and star, or null when the table has
    // none (no row, or a star past the row's pairs).
    const WorldStarPercent* StarPercent(uint32_t quality, uint32_t star) const;
    // The rule of an acupoint (no rule without rows).
    WorldAcupointRule AcupointRule(uint32_t acupoint) const;
};

// The three ranges of a pet (strength, intelligence, physique), computed as
// the client's reset dialog shows them: trunc(low% x egg minimum) to
// trunc(high% x egg maximum), in single precision. False without the egg
// record or the star pair.
bool PetRanges(const WorldPets& pets, const WorldPet& pet, PetAptitudeRange out[3]);

// The experience a devoured pet gives, as the client counts it: the level
// table's entries for levels 0 .. level - 1 plus the pet's own experience.
// In 64 bits: the caller refuses what the client's 32 bits would not hold.
uint64_t PetDevourExp(const WorldPets& pets, const WorldPet& pet);

// Adds experience as the client's pet does: the pet rises through the level
// table while below the hero's level; at that level its experience stops at
// the level's threshold. Without a table it only gains the experience.
void AddPetExp(const WorldPets& pets, WorldPet* pet, uint32_t gain, uint32_t heroLevel);

// The inlaid internal dans of a pet (slots holding an item id).
unsigned PetDanCount(const WorldPet& pet);

// A star-up as the client's answer applies it: the rising pet gains a star
// and each growth value becomes the better of the two pets' and at least the
// new star's first percent of the egg's maximum (single precision). False,
// nothing changed, without the egg record or the star pair.
bool RaisePetStar(const WorldPets& pets, WorldPet* rising, const WorldPet& fed);

// Reads the pets of hero.xml and the tables (petegg records, global.xml)
// from the bundle around the world folder; after the item table. Missing
// files leave the parts empty.
bool LoadWorldPets(DevWorld* world, std::string* error);

}  // namespace devserver
