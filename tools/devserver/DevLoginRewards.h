#pragma once
// The login rewards as the devserver serves them: the daily sign-in
// ("RewardSubject": a day card, two series prizes of db/global.xml
// "LandReward"), the seven-day login gifts (db/csv/loginsevenday.csv), the
// cumulative login gifts (db/csv/total_login_gift.csv, single value 38 and
// 64-bit single value 1) and the redeem codes; the devserver's own settings
// are in the world's loginrewards.xml. What each hero has of them is kept by
// hero name so that a new login finds it again.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "devserver/DevLogin.h"

namespace devserver {

struct DevWorld;

// A series prize: the sign-in days it needs and its goods.
struct LandRewardRow {
    uint32_t days = 0;
    uint32_t item = 0;  // 0: the GUID names no item of the world
    uint32_t count = 0;
};

// A cumulative login gift: the login days it needs and its goods.
struct TotalLoginGiftRow {
    uint32_t days = 0;
    uint32_t item = 0;  // 0: no such item (the row cannot be paid)
    uint32_t count = 0;
};

// A redeem code and what it pays, once per hero.
struct RedeemCodeRow {
    std::string code;
    uint32_t item = 0;
    uint32_t count = 0;
};

struct LoginRewardTables {
    static constexpr size_t c_MaxLandRows = 16;
    static constexpr size_t c_SevenDays = 7;
    // The gifts' taken mask is 64 bits wide.
    static constexpr size_t c_MaxTotalLoginGifts = 64;
    static constexpr size_t c_MaxCodes = 16;
    static constexpr size_t c_MaxCodeLength = 64;
    static constexpr uint32_t c_MaxTableValue = 0x7FFFFFFF;
    static constexpr uint32_t c_MaxGoodsCount = 9999;

    // loginrewards.xml was read: the town entry tells the login rewards.
    bool present = false;
    std::vector<LandRewardRow> landRewards;
    // The seven-day gift of each day, by row: an item id.
    std::vector<uint32_t> sevenDayItems;
    std::vector<TotalLoginGiftRow> totalLoginGifts;
    // What a hero the ledger does not know yet starts with: its login days
    // (single value 38) and the cumulative gifts taken (64-bit value 1).
    uint32_t loginDays = 0;
    uint64_t totalLoginTaken = 0;
    // Whether such a hero's first town entry opens the sign-in screen.
    bool signInOnEntry = true;
    std::vector<RedeemCodeRow> codes;

    const RedeemCodeRow* FindCode(const std::string& code) const;
};

// Reads <world>/loginrewards.xml and the tables under the world's "../db".
// Missing files leave their part empty; false with *error when
// loginrewards.xml is there and cannot be read.
bool LoadLoginRewardTables(const DevWorld& world, LoginRewardTables* out, std::string* error);

// One hero's login rewards.
struct LoginRewardState {
    static constexpr size_t c_MaxDayRewards = 8;
    // A day card's kinds.
    static constexpr uint32_t c_CardExp = 0;
    static constexpr uint32_t c_CardMoney = 1;
    static constexpr uint32_t c_CardVitality = 2;

    // "RewardSubject": sign-ins left today, the day cards (kind, amount),
    // the days signed this week, the series prizes taken (bit 0, bit 1), the
    // week's row, and the card taken today (when one was).
    uint32_t rewardNum = 1;
    std::vector<std::pair<uint32_t, uint32_t>> dayRewards;
    uint32_t accumulateDay = 0;
    uint32_t flg = 0;
    uint32_t numWeek = 0;
    bool chosen = false;
    uint32_t chosenIndex = 0;
    // The day never turns on the devserver: today's sign-in was counted,
    // and the sign-in screen was opened (239) at a town entry.
    bool signedToday = false;
    bool signInOpened = false;
    // "LoginSevenSubject": today's day of the event and the gifts taken.
    uint32_t sevenDay = 0;
    uint32_t sevenFlags = 0;
    uint32_t loginDays = 0;
    uint64_t totalLoginTaken = 0;
    std::set<std::string> redeemed;

    // Start from the world's pages (an empty text: no page): false when a
    // page is not its subject's element or holds values out of range.
    bool ReadRewardPage(const std::string& xml);
    bool ReadSevenDayPage(const std::string& xml);
    std::string RewardPageXml() const;
    std::string SevenDayPageXml() const;
};

struct LoginRewardLedger {
    // One entry a hero of an account at most, so that every kept account
    // finds its entry again.
    static constexpr size_t c_MaxHeroes = c_MaxAccounts;
    std::map<std::string, LoginRewardState> heroes;
};

}  // namespace devserver
