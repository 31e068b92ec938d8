#pragma once
// The rewards as the devserver serves them: the achievement records it pays
// steps from (db/achievementattribute.xml), the level gifts
// (db/csv/level_gift.csv with the gift items' drop lists of
// db/itemattribute.xml), the two lottery wheels (db/lotterydrawitemattribute.xml,
// db/shootdayitemattribute.xml and their prize sets in
// db/itemsetattribute.xml), the draw prices (db/global.xml), the normal
// draws a VIP level may make a day (db/csv/vip.csv) and the points exchange
// (db/redeemitemattribute.xml); and what each hero has of them, kept by hero
// name so that a new login finds it again.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "devserver/DevLogin.h"

namespace devserver {

struct DevWorld;

typedef std::vector<std::pair<uint32_t, uint32_t>> RewardItems;  // item id, count

// One step of an achievement: the progress it needs and what it pays.
struct AchievementStep {
    uint32_t num = 0;
    uint32_t gold = 0;
    uint32_t copper = 0;  // "Coin"
    RewardItems items;    // "good<k>" with "good<k>Num" (1 when missing)
};

struct AchievementRecord {
    uint32_t id = 0;
    int32_t type = 0;
    std::vector<AchievementStep> steps;
};

// A level gift: the hero level it waits for and the items its gift item
// holds (the gift item itself when it lists none).
struct LevelGift {
    uint32_t level = 0;
    uint32_t item = 0;
    RewardItems gives;
};

// One prize of a prize set; `bound` is the running weight bound of the set.
struct PrizeEntry {
    uint32_t item = 0;
    uint32_t count = 1;
    uint32_t bound = 0;
};

// One cell of a wheel: its weight among the cells and its prize set.
struct WheelRow {
    uint32_t id = 0;
    uint32_t weight = 0;
    std::vector<PrizeEntry> prizes;
};

struct RedeemRow {
    uint32_t id = 0;
    uint32_t points = 0;
    uint32_t item = 0;
};

struct WorldRewards {
    static constexpr size_t c_MaxAchievements = 256;
    static constexpr size_t c_MaxSteps = 64;  // one gift flag bit a step
    static constexpr size_t c_MaxLevelGifts = 64;
    static constexpr size_t c_WheelCells = 8;
    static constexpr size_t c_MaxPrizes = 64;
    static constexpr size_t c_MaxRedeemRows = 32;  // one taken bit a prize
    static constexpr size_t c_MaxVipLevels = 64;
    static constexpr size_t c_MaxItemsPerReward = 16;
    static constexpr uint32_t c_MaxTableValue = 0x7FFFFFFF;
    // File row of db/csv/vip.csv (from 0) with the normal draws a day.
    static constexpr size_t c_VipDrawRow = 11;
    // The achievement type a lottery draw counts toward (the devserver's
    // choice: the client's table names no such type), and the type whose
    // progress is the hero's level.
    static constexpr int32_t c_DrawAchievementType = 21;
    static constexpr int32_t c_LevelAchievementType = 1;
    // A free normal draw starts this cool-down.
    static constexpr uint32_t c_FreeDrawCoolDownSeconds = 600;
    // The seed of the draws unless a world sets its own: the same seed
    // gives the same wins.
    static constexpr uint32_t c_DrawSeed = 20141111;

    std::vector<AchievementRecord> achievements;
    std::vector<LevelGift> levelGifts;  // row i is gift i
    std::vector<int32_t> normalCost;    // by draw index: 0 one draw, 1 ten
    std::vector<int32_t> luxuryCost;
    std::vector<uint32_t> vipDraws;  // by VIP level
    std::vector<WheelRow> normalWheel;
    std::vector<WheelRow> luxuryWheel;
    std::vector<RedeemRow> redeem;
    uint32_t drawSeed = c_DrawSeed;

    // The record of a type when exactly one record has it, else null.
    const AchievementRecord* FindAchievement(int32_t type) const;
    const RedeemRow* FindRedeem(uint32_t id) const;
    // The normal draws a day of a VIP level (the last level past the table,
    // 0 without one).
    uint32_t DrawsPerDay(uint32_t vip) const;
};

// Reads the tables under the world's "../db". Missing files leave their part
// empty (its requests are then refused); false with *error when a table is
// there and cannot be read.
bool LoadWorldRewards(const DevWorld& world, WorldRewards* out, std::string* error);

// A cell by weight, then a prize of its set by the running bounds: the won
// item and count, or (0, 0) when the wheel has no weight or prize. `next`
// answers a number in 0..n-1 for n > 0.
std::pair<uint32_t, uint32_t> DrawWheel(const std::vector<WheelRow>& wheel,
                                        const std::function<uint64_t(uint64_t)>& next);

// One hero's progress toward one achievement type.
struct AchievementEntry {
    int32_t value = 0;
    int32_t flag = 0;
    uint64_t gifts = 0;  // bit i: step i was paid
};

// What a hero has of the rewards. Cool-downs and the luxury event's end run
// on the session clock (ms).
struct RewardState {
    static constexpr uint32_t c_FreeDraws = 5;

    std::map<int32_t, AchievementEntry> achievements;
    // The normal draw ("LotteryDraw").
    uint32_t normalFree = c_FreeDraws;
    uint32_t drawsToday = 0;
    int64_t coolDownEndMs = 0;
    // The luxury draw ("ShootSun").
    uint32_t luxuryFree = c_FreeDraws;
    uint32_t points = 0;
    int32_t award = 0;
    uint32_t redeemed = 0;
    uint32_t firstDraw = 0;
    int64_t luxuryEndMs = 0;  // 0: the event is closed
    // Single value 32: bit i when level gift i was taken.
    uint32_t levelGifts = 0;

    // Starts from the world's pages (null: none): false when a page is not
    // its subject's element or a value is out of range.
    bool ReadAchievementPage(const std::string& xml);
    bool ReadLotteryPage(const std::string& xml, int64_t nowMs);
    bool ReadShootSunPage(const std::string& xml, int64_t nowMs);
    std::string AchievementPageXml() const;
    std::string LotteryPageXml(int64_t nowMs) const;
    std::string ShootSunPageXml(int64_t nowMs) const;
    uint32_t CoolDownSeconds(int64_t nowMs) const;
    uint32_t LuxurySeconds(int64_t nowMs) const;
};

// A draw record: who won which item.
struct DrawRecord {
    std::string name;
    uint32_t item = 0;
};

// The rewards of every hero that signed in, the wins of the two wheels
// (newest last, at most c_MaxRecords each) and the generator of the draws.
// A server keeps one for all its connections; a session without one keeps
// its own.
struct RewardLedger {
    static constexpr size_t c_MaxRecords = 20;
    // One entry a hero of an account at most, so that every kept account
    // finds its entry again.
    static constexpr size_t c_MaxHeroes = c_MaxAccounts;

    std::map<std::string, RewardState> heroes;
    std::deque<DrawRecord> normalRecords;
    std::deque<DrawRecord> luxuryRecords;
    std::minstd_rand random;
    bool seeded = false;

    // A number in 0..n-1 (0 for n < 2), seeding the generator at its first use.
    uint64_t Next(uint64_t n, uint32_t seed);
    void Record(std::deque<DrawRecord>* list, const std::string& name, uint32_t item);
};

}  // namespace devserver
