#pragma once
// The original spirit's training as the devserver serves it: the rows of the
// client's tables it is checked against ("consume" of db/global.xml,
// db/csv/culturegod.csv, the gold training row of db/csv/vip.csv), the
// hero's potential (the snapshot's Proficiency) and the "CultureGod" page a
// session starts from. Read once at start; a session keeps its own copy of
// the page's values and changes it with the training requests (326).
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

struct DevWorld;

// One stat change of a roll: the kind (0 life, 1 mana, 2 physical attack,
// 3 physical defence, 4 magic attack, 5 magic defence) and the signed amount.
struct CultureChange {
    uint32_t kind = 0;
    int32_t amount = 0;
};

struct WorldCulture {
    static constexpr uint32_t c_Modes = 4;  // 0, 1 copper; 2, 3 gold; 1 and 3 ten at once
    static constexpr uint32_t c_AcceptMode = 4;
    static constexpr uint32_t c_TenTimes = 10;
    static constexpr uint32_t c_Kinds = 6;
    // What the client's tables may hold that the devserver reads.
    static constexpr size_t c_MaxConsumes = 16;
    static constexpr size_t c_MaxCostRows = 1024;
    static constexpr size_t c_MaxVipLevels = 64;
    static constexpr uint32_t c_MaxTableValue = 0x7FFFFFFF;

    // The third integer of each "consume" entry: the pills a training of
    // that mode takes (the last entry for a mode past the list).
    std::vector<int32_t> pills;
    // culturegod.csv after its header, row n = the price of one training
    // when n were made today: (copper, gold); the last row past the table.
    std::vector<std::pair<uint32_t, uint32_t>> costs;
    // By VIP level: gold training allowed (a non-empty cell of "元神孵化").
    std::vector<bool> vipGold;
    // The hero's potential (the snapshot's Proficiency).
    uint32_t potential = 0;

    // The pills a mode's training takes; false for an empty "consume" list.
    bool PillsOf(uint32_t mode, int32_t* pills) const;
    // The copper (mode 0, 1) or gold (2, 3) a mode's training costs after
    // `today` trainings: one row, or the ten rows from it on, the last row
    // repeating; false for an empty cost table.
    bool PriceOf(uint32_t mode, uint32_t today, uint64_t* price) const;
    // Whether a VIP level may train for gold (the last level past the table).
    bool GoldAllowed(uint32_t vip) const;
    // The first VIP level from `vip` up that may; 0 when none may.
    uint32_t GoldLevelFrom(uint32_t vip) const;
};

// The values of the "CultureGod" page, as the client's subject reads them.
struct CulturePage {
    int32_t bonus[WorldCulture::c_Kinds] = {0, 0, 0, 0, 0, 0};  // by stat kind
    uint32_t lastUseProficiency = 0;
    uint32_t todayTimes = 0;

    // False when the page is not a <CultureGod> element or a value is out of
    // range; an empty page reads all zeros.
    bool Read(const std::string& xml);
    std::string Xml() const;
};

// A session's original spirit: the page's values, the roll waiting for
// acceptance, and the generator the rolls come from (a fixed seed, so a
// session's rolls repeat run after run).
struct CultureState {
    static constexpr uint32_t c_Seed = 5201314;
    CulturePage page;
    std::vector<CultureChange> pending;
    std::minstd_rand random{c_Seed};

    // A new roll for a mode: one or two stats up and one other down, the
    // ten-times modes ten times as much; a stat goes down only as far as
    // its bonus reaches (none when no bonus is above 0). Replaces the
    // pending roll.
    void Roll(uint32_t mode);
    // Adds the pending roll to the bonuses (kind 1 and unknown kinds skipped,
    // as the client skips them), empties it and returns the potential it
    // uses: the sum of its increases, at most `potential`.
    uint32_t Accept(uint32_t potential);
};

// Reads the tables and the demo hero's potential, and checks the
// "CultureGod" page of subjects.xml; missing tables stay empty (every
// training is then refused).
bool LoadWorldCulture(DevWorld* world, std::string* error);

}  // namespace devserver
