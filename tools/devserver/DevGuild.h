#pragma once
// The guilds of the devserver's world (guild.xml): the guild list the hero
// browses, the guild it founds, the town player who applies to it, the
// first-ranked guild and the title holders the town shows; with the rows
// of the client's tables its prayers, donations and level-ups follow
// (db/global.xml, db/csv/guild_level.csv, db/csv/vip.csv). Read once at
// start; what a session does with its guild lives in the session.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

struct DevWorld;

// One row of the guild list (160).
struct WorldGuildRow {
    std::string name;
    std::string master;
    uint32_t level = 1;
    uint32_t members = 1;
    uint32_t flags = 0;  // bit 0: takes no applications
    uint32_t shown = 0;  // the number the row shows

    bool Closed() const { return (flags & 1u) != 0; }
};

// An offering row of the client's GuildContributionAtt list: the
// contribution it earns, a second value, its price (above 0 gold, below 0
// copper) and the energy or materials it adds.
struct WorldGuildOffer {
    int32_t contribution = 0;
    int32_t second = 0;
    int32_t price = 0;
    int32_t added = 0;
};

// A row of db/csv/guild_level.csv (row = guild level).
struct WorldGuildLevel {
    uint32_t need = 0;  // experience to rise to the next level
    uint32_t maxMembers = 0;
    uint32_t stamina = 0;  // what a member may take each day
    uint32_t gold = 0;
};

struct WorldGuild {
    static constexpr size_t c_MaxListed = 64;
    static constexpr size_t c_MaxSkills = 16;
    static constexpr size_t c_MaxNeeds = 64;
    static constexpr size_t c_MaxFirstNames = 32;
    static constexpr size_t c_MaxRanking = 1024;
    static constexpr size_t c_MaxAnnouncement = 512;
    static constexpr uint32_t c_MaxApplyAfterMs = 60 * 1000;
    static constexpr uint32_t c_MaxNeed = 1000000000;
    static constexpr size_t c_TitleCount = 4;
    // What the client's tables may hold that the devserver reads.
    static constexpr size_t c_MaxOffers = 32;
    static constexpr size_t c_MaxPrayerPrices = 32;
    static constexpr size_t c_MaxLevels = 64;
    static constexpr size_t c_MaxVipLevels = 32;
    static constexpr int32_t c_MaxTableValue = 100000000;

    bool present = false;  // guild.xml was there

    uint32_t stamp = 0;   // the list stamp every page carries
    std::string ranking;  // guild names ";"-separated, sent with page 0
    std::vector<WorldGuildRow> list;

    // A guild the hero founds: its rank, first experience, announcement
    // and skills (slot k starts at record skills[k] with progress 0).
    uint32_t rank = 0;
    uint32_t exp = 0;
    std::string announcement;
    std::vector<uint32_t> skills;
    // Skill record id -> the progress that raises it to its next record.
    std::map<uint32_t, uint32_t> needs;

    // The town's chat player applies this long after the hero founded its
    // guild, with this combat value once a member.
    bool applicant = false;
    uint32_t applyAfterMs = 0;
    uint32_t applicantCombat = 0;

    // The first-ranked guild, by the show names of town players.
    bool first = false;
    std::string firstName;
    std::string firstMaster;
    std::vector<std::string> firstElders;
    std::vector<std::string> firstMembers;
    // Title index -> holder (a town player's show name).
    std::vector<std::pair<uint32_t, std::string>> titles;

    // From the client's tables; empty when a table is not there.
    std::vector<WorldGuildOffer> offers;
    std::vector<int32_t> prayerPrices;  // the n-th prayer of a day (n >= 1)
    std::vector<WorldGuildLevel> levels;
    std::vector<uint32_t> vipPrayers;  // prayers a day by VIP level

    // The listed guild of that name (letter case aside), or null.
    const WorldGuildRow* Find(const std::string& name) const;
    // Prayers a day at that VIP level (the last row for higher ones); 0
    // without a VIP table.
    uint32_t PrayersAllowed(uint32_t vip) const;
    // The price of offering `kind` after `prayedToday` prayers today.
    int32_t PrayerPrice(size_t kind, uint32_t prayedToday) const;
};

// Letter case aside, as the client compares guild and member names.
bool SameGuildName(const std::string& a, const std::string& b);

// Reads <dir>guild.xml (after the town and its <chat>) and the client's
// guild rows beside the world folder. A missing guild.xml leaves the world
// without guilds; false with a message naming the file when it is
// malformed or holds names, counts or values out of bounds. The client's
// tables are read as far as they read.
bool LoadWorldGuild(DevWorld* world, std::string* error);

}  // namespace devserver
