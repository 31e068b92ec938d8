#pragma once
// The friends and homes of the devserver's world: the hero's friend and
// black list ("Society" page of subjects.xml), its home ("Home" page, with
// the growth timers of the "TimePool" page), the friends' farms the hero
// visits and steals from (home.xml), and the client's rows its farm follows
// (db/csv/farm_plant.csv, db/csv/farm_level.csv, "FarmfieldOpen" of
// db/global.xml). Read once at start; what a session does with them lives in
// the session.
#include <cstdint>
#include <string>
#include <vector>

namespace devserver {

struct DevWorld;

// One entry of the friend list as the client's "Society" page holds it.
struct WorldSocietyEntry {
    static constexpr uint32_t c_Friend = 0x01;  // clear: black list
    static constexpr uint32_t c_Online = 0x02;
    static constexpr uint32_t c_ThroneFree = 0x08;

    std::string name;
    uint32_t profession = 0;
    uint32_t flags = 0;
    uint32_t level = 1;
    uint32_t value = 0;
    uint32_t byte7 = 0;
    uint32_t count = 0;     // the number the friend row shows
    uint32_t stealable = 0;  // bit i: field i of that player's farm may be stolen

    bool IsFriend() const { return (flags & c_Friend) != 0; }
};

// A field of a farm: crop kind 0 copper, 1 experience, 2 vitality; state 0
// not ploughed, 1 empty, 2 growing, 3 ripe.
struct WorldFarmField {
    static constexpr int32_t c_NotPloughed = 0;
    static constexpr int32_t c_Empty = 1;
    static constexpr int32_t c_Growing = 2;
    static constexpr int32_t c_Ripe = 3;

    uint32_t kind = 0;
    uint32_t quality = 0;
    int32_t state = c_Empty;
    uint32_t level = 1;
    uint32_t ripeIn = 0;  // a growing field: seconds until ripe when the session starts
};

// A friend's home as the friend's-home screen shows it (98).
struct WorldFriendFarm {
    static constexpr int32_t c_PetHouseClosed = -1;
    static constexpr int32_t c_GiftReady = 3;

    std::string owner;
    int32_t petHouse = 0;  // cleanings today 0-2, 3 gift ready, -1 not open
    uint32_t throne = 0;   // lotus throne level, 0 = none
    uint32_t prayer = 0;   // seconds the guest's goddess has left
    std::string guest;     // whose goddess prays at that throne
    std::vector<WorldFarmField> fields;
};

// A row of db/csv/farm_plant.csv.
struct WorldCrop {
    uint32_t kind = 0;
    uint32_t quality = 0;
    uint32_t yield = 0;
    uint32_t gold = 0;
};

// A row of db/csv/farm_level.csv (row = a field's current level) and of
// "FarmfieldOpen" (row = the field count).
struct WorldFieldRow {
    uint32_t heroLevel = 0;
    uint32_t currency = 0;  // 0 copper, 1 gold
    uint32_t price = 0;
};

struct WorldHome {
    static constexpr size_t c_MaxFields = 6;
    static constexpr size_t c_MaxSociety = 256;
    static constexpr size_t c_MaxFarms = 16;
    static constexpr size_t c_MaxCrops = 64;
    static constexpr size_t c_MaxRows = 64;
    static constexpr uint32_t c_MaxSeconds = 7 * 24 * 3600;
    static constexpr uint32_t c_MaxLevel = 1000;
    static constexpr uint32_t c_MaxTableValue = 100000000;
    static constexpr uint32_t c_MaxKind = 2;
    static constexpr uint32_t c_MaxQuality = 4;
    static constexpr uint32_t c_MaxThrone = 100;
    // The pet house takes this many cleanings a day; the second one makes the
    // pet prepare its gift.
    static constexpr int32_t c_Cleanings = 2;
    static constexpr uint32_t c_StealsPerDay = 5;

    bool present = false;  // home.xml was there

    // From the subject pages.
    std::vector<WorldSocietyEntry> society;
    bool hasHome = false;  // a "Home" page
    std::vector<WorldFarmField> fields;
    int32_t feedCount = 0;
    uint32_t chickenState = 0;  // 0 none, 1 waiting, 2 preparing the gift, 3 gift ready
    uint32_t stealTimes = 0;
    uint32_t throneLevel = 0;
    std::string goddessHost;  // "MyFireLive"
    std::string guest;        // "GuestName"

    // From home.xml.
    uint32_t growSeconds = 600;
    uint32_t giftSeconds = 3600;
    uint32_t prayerSeconds = 120;
    uint32_t stealPercent = 20;  // of the crop's yield
    std::string ripeSwitch = "_ripe";
    std::string offlineSwitch = "_offline";
    std::vector<WorldFriendFarm> farms;

    // From the client's tables; empty when a table is not there.
    std::vector<WorldCrop> crops;
    std::vector<WorldFieldRow> fieldLevels;
    std::vector<WorldFieldRow> fieldOpens;

    // The hero's experience and vitality of its snapshot, which crops add to.
    uint32_t heroExp = 0;
    uint32_t heroVitality = 0;

    // By name, byte for byte as the client keeps its friend list; null when absent.
    const WorldSocietyEntry* FindSociety(const std::string& name) const;
    const WorldFriendFarm* FindFarm(const std::string& owner) const;
    // The first row of that kind and quality, or null.
    const WorldCrop* FindCrop(uint32_t kind, uint32_t quality) const;
};

// Reads <dir>home.xml and the home's subject pages (after subjects.xml and
// the town), and the client's farm rows beside the world folder. A missing
// home.xml leaves the world without friends' farms; false with a message
// naming the file when a page or home.xml is malformed or out of bounds, or
// a friend's stealable fields or free throne do not match its farm. The
// client's tables are read as far as they read.
bool LoadWorldHome(DevWorld* world, std::string* error);

}  // namespace devserver
