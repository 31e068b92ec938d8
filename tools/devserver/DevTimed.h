#pragma once
// The timed rewards as the devserver serves them: the fixed-time stamina,
// the online award (db/csv/online_award.csv with the drop lists of
// db/itemdropsumlistattribute.xml and the item sets of
// db/itemsetattribute.xml), the monthly card (db/global.xml
// "MonthlyCardAttribute") and the thief event's transfer; the devserver's own
// rules are in the world's timed.xml. What each hero has of them is kept by
// hero name so that a new login finds it again.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "devserver/DevLogin.h"
#include "devserver/DevRewards.h"

namespace devserver {

struct DevWorld;

// One row of the online award table. Taking it gives its drop list's goods
// and nothing else: the client shows the list as all the award holds.
struct OnlineAwardRow {
    uint32_t seconds = 0;  // the countdown before it may be taken
    RewardItems items;  // its drop list's goods, each as listed
};

struct TimedTables {
    static constexpr size_t c_MaxAwardRows = 64;
    static constexpr size_t c_MaxDropLists = 1024;
    static constexpr uint32_t c_MaxTableValue = 0x7FFFFFFF;
    // A duration longer than this does not read.
    static constexpr uint64_t c_MaxAwardSeconds = 30ull * 24 * 3600;

    // The fixed-time stamina: the devserver's clock keeps one period open
    // (open 1, period 1, 4 or 7) or none (open 0), and a claim gives this
    // much stamina.
    int32_t fixTimeOpen = 0;
    int32_t fixTimePeriod = 0;
    uint32_t fixTimeStamina = 0;
    std::vector<OnlineAwardRow> onlineAwards;
    // The first award a hero waits for is due at once (a switch for runs
    // that cannot wait on the clock).
    bool onlineAwardDue = false;
    // The card days a hero without a "MonthlyCard" page starts with, and the
    // day's gold: the third value of the first "MonthlyCardAttribute" entry.
    int32_t cardDays = 0;
    uint32_t cardDailyGold = 0;
    // The world-map entry the thief event's transfer (366) goes to; 0: none.
    uint32_t thiefMapEntry = 0;
};

// "0天0时5分0秒" in seconds; false when it is not such a text or longer
// than c_MaxAwardSeconds.
bool ParseAwardDuration(const std::string& text, uint32_t* seconds);

// Reads <world>/timed.xml and the tables under the world's "../db". Missing
// files leave their part empty (closed, no awards, no card); false with
// *error when timed.xml or the drop lists are there and cannot be read.
bool LoadTimedTables(const DevWorld& world, TimedTables* out, std::string* error);

// One hero's timed rewards. The online award's due time runs on the
// session clock (ms).
struct TimedState {
    // "FixTime": bit 0 period 1, bit 1 period 4, bit 2 period 7.
    int32_t fixTimeFlags = 0;
    // "OnlineAward": the next award's index, when it is due, and the online
    // time ("LT"): the page's seconds plus the clock since the state began.
    uint32_t awardIndex = 0;
    int64_t awardDueMs = 0;
    int64_t onlineSeconds = 0;
    int64_t onlineStartMs = 0;
    // "MonthlyCard".
    int32_t cardDays = 0;
    bool cardCollected = false;

    // Starts from the world's pages (an empty text: no page): false when a
    // page is not its subject's element or holds values out of range. The
    // online award's countdown starts at nowMs.
    bool ReadFixTimePage(const std::string& xml);
    bool ReadOnlineAwardPage(const std::string& xml, int64_t nowMs);
    bool ReadMonthlyCardPage(const std::string& xml);
    std::string FixTimePageXml(int32_t open) const;
    std::string OnlineAwardPageXml(int64_t nowMs) const;
    std::string MonthlyCardPageXml() const;
    // Whole seconds until the next award is due, 0 when it is.
    uint32_t AwardCountdown(int64_t nowMs) const;
    int64_t OnlineTime(int64_t nowMs) const;
    // The bit of a period (1, 4, 7), 0 for any other.
    static int32_t PeriodBit(int32_t period);
};

struct TimedLedger {
    // One entry a hero of an account at most, so that every kept account
    // finds its entry again.
    static constexpr size_t c_MaxHeroes = c_MaxAccounts;
    std::map<std::string, TimedState> heroes;
};

}  // namespace devserver
