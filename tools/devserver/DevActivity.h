#pragma once
// The timed game activities as the devserver serves them: the activity
// records of db/counterpartdata.xml (what an entry needs and whether more
// entries can be bought) and the world's activities.xml (which of them run).
// What each hero did of them today is kept by hero name so that a new login
// finds it again.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "devserver/DevLogin.h"

namespace devserver {

struct DevWorld;

// An activity record: the fields an entry is checked against.
struct GameActivityRow {
    uint32_t id = 0;
    uint32_t type = 0;     // 0 battle activity, 2 world boss, 3 thief hunt, ...
    uint32_t level = 0;    // nLevel
    uint32_t num = 0;      // nNum: entries a day, 0 = unlimited
    bool buyable = false;  // nAddNumFlg: more entries can be bought
};

struct ActivityTables {
    static constexpr size_t c_MaxRows = 256;
    static constexpr size_t c_MaxRunning = 64;
    static constexpr uint32_t c_MaxTableValue = 0x7FFFFFFF;
    // The type whose entry is a battle fought at its NPC: its entry counts
    // when that battle is won.
    static constexpr uint32_t c_BattleType = 0;
    // The gold one more entry costs.
    static constexpr uint32_t c_EntryGold = 50;

    std::vector<GameActivityRow> rows;
    // The running activities' ids, in the order activities.xml names them.
    std::vector<uint32_t> running;

    const GameActivityRow* Find(uint32_t id) const;
};

// Reads the records under the world's "../db" and <world>/activities.xml.
// A missing file leaves its part empty (no records: every entry is refused;
// no activities.xml: none runs); false with *error when activities.xml is
// there and cannot be read or names an id without a record.
bool LoadActivityTables(const DevWorld& world, ActivityTables* out, std::string* error);

// One activity's day for a hero.
struct ActivityDay {
    uint32_t entries = 0;  // nNum: entries counted today
    uint32_t bought = 0;   // nGoldAddNum: entries bought today
};

// One hero's activities ("Activity" page).
struct ActivityState {
    std::map<uint32_t, ActivityDay> days;  // activity id -> its day; ids of the records only

    // Starts from the world's page (an empty text: no page): entries of ids
    // without a record are left out; false when it is not an <Activity>
    // element or an entry's values are out of range.
    bool ReadPage(const std::string& xml, const ActivityTables& tables);
    // One "GameActivity" entry per id, as the client's subject reads it.
    std::string PageXml() const;
    // Entries left today: the record's limit plus those bought, less those
    // counted; unlimited records always have one.
    bool HasEntryLeft(const GameActivityRow& row) const;
};

struct ActivityLedger {
    // One entry a hero of an account at most, so that every kept account
    // finds its entry again.
    static constexpr size_t c_MaxHeroes = c_MaxAccounts;
    std::map<std::string, ActivityState> heroes;
};

}  // namespace devserver
