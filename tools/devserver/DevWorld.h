#pragma once
// The world the devserver serves after a login: the hero with its wallets
// and map entry (hero.xml), the subject pages (subjects.xml), the tips and
// the mail list (tips.xml), and the files the client may ask to have pushed
// (files/). The XML files are read once at start and checked whole; pushed
// files are read when asked for.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/KdxHelper.h"
#include "devserver/DevChat.h"
#include "devserver/DevCombat.h"
#include "devserver/DevCulture.h"
#include "devserver/DevFamous.h"
#include "devserver/DevGuild.h"
#include "devserver/DevHome.h"
#include "devserver/DevPets.h"
#include "devserver/DevShop.h"

namespace Tessarine {
class NetPacket;
}

namespace devserver {

// One goods record of a wallet page.
struct WorldGoods {
    uint32_t itemId = 0;
    uint32_t slot = 0;
    uint32_t count = 0;
    std::string xml;  // the goods' own state; may be empty
};

// The wallets of one unit: 0 is the lead hero, k its k-th equippable unit.
struct WorldUnit {
    static constexpr unsigned c_WalletCount = 6;
    unsigned unit = 0;
    std::vector<WorldGoods> wallets[c_WalletCount];
};

// A buddy the hero has hired (hero.xml <buddy>), slot k for the k-th one.
struct WorldBuddy {
    uint32_t record = 0;  // db/BuddyAttribute.xml
    uint32_t level = 1;
    uint32_t exp = 0;
};

// What the devserver reads of an item record: where it is worn and what the
// client's bag sort compares.
struct WorldItem {
    uint32_t slot = 0;  // 0: not worn
    uint32_t level = 0;
    uint32_t gem = 0;   // GemClassify; 0: not a gem
    bool stackable = false;
    uint32_t maxStack = 1;
    // A rename card: its use (69) only opens the client's rename dialog;
    // the rename (390) takes the card.
    bool renameCard = false;
    // What a shop pays for one (copper), whether it buys it at all, and the
    // wallet the item lives in (the client's map of "Wallet": 4 gems,
    // 5 magic equipment, every other value the bag).
    uint32_t sellPrice = 0;
    bool sellable = true;
    unsigned wallet = 1;
    // The forge family: the record's GUID text (upper case), the item it
    // advances or composes into (0: none), its gem hole limit, the hero level
    // it asks for and the forge level a new piece starts at.
    std::string guid;
    uint32_t nextItem = 0;
    uint32_t inlaySlots = 0;
    uint32_t requireLevel = 0;
    uint32_t forgeLev = 0;
};

// The client's forge tables (db/csv/), as far as the devserver charges and
// checks by them.
struct WorldForgeRow {  // forge_data.csv
    uint32_t slot = 0;
    uint32_t forgeLevel = 0;
    uint32_t copper = 0;
    uint32_t itemLevel = 0;
    int32_t bonus = 0;  // what the forge level adds to the piece's value
};

struct WorldAdvanceRow {  // advanced_data.csv
    uint32_t slot = 0;
    uint32_t itemLevel = 0;  // the grade reached
    uint32_t needForge = 0;
    uint32_t materialItem = 0;  // 0: none needed
    uint32_t materialCount = 0;
    uint32_t copper = 0;
    uint32_t gold = 0;
};

struct WorldComposeRow {  // baoshicompose.csv, by gem level
    uint32_t copper = 0;
    uint32_t gold = 0;
};

struct WorldMagicRow {  // magic_equip_forge.csv, rows of one slot in order
    uint32_t gradeGold = 0;
    uint32_t starGold = 0;
    uint32_t gradeCrystals = 0;
    int32_t bonus = 0;  // what the step adds to the piece's value
};

struct WorldForge {
    std::vector<WorldForgeRow> forgeRows;
    std::vector<uint32_t> forgeGold;  // forgegoldcoin.csv by forge level
    std::vector<WorldAdvanceRow> advanceRows;
    std::vector<WorldComposeRow> composeRows;
    std::map<uint32_t, std::vector<WorldMagicRow>> magicRows;  // by slot

    const WorldForgeRow* Forge(uint32_t slot, uint32_t forgeLevel, uint32_t itemLevel) const;
    const WorldAdvanceRow* Advance(uint32_t slot, uint32_t itemLevel) const;
    // Clamped to the last row; null for an empty table.
    const WorldComposeRow* Compose(uint32_t gemLevel) const;
    uint32_t ForgeGold(uint32_t forgeLevel) const;
    const WorldMagicRow* Magic(uint32_t slot, uint64_t row) const;
};

// Where the hero enters the map after loading.
struct WorldEntry {
    std::string scene;
    std::string packKey;
    std::string command;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t unitId = 0;
};

struct WorldHero {
    std::string roleName;
    std::string showName;
    unsigned profession = 0;  // 1..127: bit 7 stays clear so the client asks for wallets
    uint32_t currency0 = 0;
    uint32_t currency1 = 0;
    uint32_t currency2 = 0;  // ghost crystals, sent after the login (113)
    uint32_t level = 0;
    std::string snapshot;     // the hero's state as the client's hero reads it
    uint32_t stamina = 0;     // the snapshot's Stamina
    uint32_t serverNumber = 0;
    _GUID guid = {};
    std::string paymentText;
    std::string secondText;
    std::vector<WorldUnit> units;  // unit 0 first
    std::vector<WorldBuddy> buddies;
    WorldEntry entry;
    // The bag's slot count (20 and the "backpackAdd" of the snapshot).
    uint32_t bagSlots = 20;
    // The snapshot's arena rank (Rank; 0: none), combat value (Combat) and
    // recharged gold (TotalGold).
    uint32_t rank = 0;
    uint32_t combat = 0;
    uint32_t totalGold = 0;
    // The snapshot's train pills (Drug), which mails may bring.
    uint32_t drug = 0;
};

// What a hero of a profession starts with (db/heroattribute.xml, the first
// record of the profession): its level, copper ("Money"), gold, bag size
// ("Backpack": 20 and the extra slots), goods (items of the item table, one
// each in the bag) and where it enters the map.
struct WorldProfession {
    uint32_t level = 1;
    uint32_t money = 0;
    uint32_t gold = 0;
    uint32_t backpack = 20;
    std::vector<uint32_t> goods;
    std::string scene;
    int32_t x = 0;
    int32_t y = 0;
};

struct WorldSubject {
    std::string name;
    std::string xml;
    bool ack = true;  // false: sent without asking for an acknowledgement
};

// The daily missions' state a session starts from (<daily> of subjects.xml).
struct WorldDaily {
    std::vector<int32_t> counters;  // one per daily action kind, at most 25
    std::vector<int32_t> awarded;   // daily missions whose award was taken
};

// What using an item from the bag gives (items.xml): each use takes one of
// the stack and puts the given goods into free bag slots.
struct WorldItemUse {
    uint32_t itemId = 0;
    std::vector<std::pair<uint32_t, uint32_t>> gives;  // item id, count
};

// A pet egg (items.xml): hatching it from the bag brings this pet.
struct WorldEgg {
    uint32_t itemId = 0;
    uint32_t petId = 0;
    uint32_t eggRecordId = 0;
};

// A unit of the town (town.xml): an NPC or another player. A player with a
// route walks it, one point a period, round and round; one with leaveAfter
// leaves the town after that many periods.
struct WorldTownUnit {
    bool npc = false;
    uint32_t unitId = 0;
    int32_t x = 0;
    int32_t y = 0;
    // NPC
    uint32_t npcId = 0;
    float scale = 1.0f;
    uint32_t flags = 0;
    // player
    std::string roleName;
    std::string showName;
    std::string guildName;
    uint32_t profession = 0;
    uint32_t level = 1;
    uint32_t petId = 0;
    uint32_t petLabel = 0;
    uint32_t fashion = 0;
    uint32_t vip = 0;
    std::vector<std::pair<int32_t, int32_t>> route;
    uint32_t leaveAfter = 0;  // 0 = stays
    std::vector<WorldGoods> worn;  // a player's equipment (wallet 0)
};

// Talking to the NPC `unit` (82) reaches the goal of mission `mission`: an
// accepted mission still at progress 0 gets progress 1 (84).
struct WorldTalkGoal {
    uint32_t unit = 0;
    uint32_t mission = 0;
};

struct WorldTown {
    std::string scene;        // as the map entry (44) names it; empty: the hero's entry scene
    uint32_t pageSize = 8;    // units a page of 46
    uint32_t periodMs = 1000;  // between two steps of the wanderers
    std::vector<WorldTownUnit> units;
    std::vector<WorldTalkGoal> talkGoals;
};

// The stage battles (battle.xml). A monster falls when the hero's side has
// hit it `hits` times; a scene's first wave comes with the enter packet, each
// later one is asked for by the hero entering its area; a scene cleared opens
// the door to the next, the last one wins the level.
struct WorldBattleMonster {
    uint32_t npcId = 0;  // db/BattleNpcAttribute.xml
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t hits = 1;
};

struct WorldBattleWave {
    uint32_t area = 0;  // 0 for a scene's first wave; later waves 1, 2, ...
    std::vector<WorldBattleMonster> monsters;
};

struct WorldBattleScene {
    uint32_t sceneId = 0;  // db/BattleSceneAttribute.xml
    uint32_t goalNpc = 0;  // whose deaths the success state counts; 0 = every monster
    std::vector<WorldBattleWave> waves;
};

// An item and its count: a chest's possible content, a drop, a box's content.
struct WorldItemCount {
    uint32_t itemId = 0;  // db/ItemAttribute.xml
    uint32_t count = 1;
};

// A mission's awards, given when it is handed in (86).
struct WorldMissionAward {
    uint32_t exp = 0;
    uint32_t copper = 0;
    std::vector<std::pair<uint32_t, uint32_t>> items;  // item id, count: the bag's RewardItems
};

// The chests after a won level. Free chests: 1, and `freeAdd` more once the
// hero's level reaches `freeAddLevel`; paid chests: 1 and `paidExtra` (the
// VIP extra of the world's hero for the level's type). Both extras count only
// with `addTimes`, and so do the prices: paid chest n costs percents[n] per
// cent (0 from the fifth on) of `gold` gold and `copper` copper. The k-th
// chest of a kind holds entry k of its set, round and round.
struct WorldBattleChests {
    bool addTimes = false;
    uint32_t freeAdd = 0;
    uint32_t freeAddLevel = 0;
    uint32_t paidExtra = 0;
    uint32_t gold = 0;
    uint32_t copper = 0;
    std::vector<uint32_t> percents;  // at most 4
    std::vector<WorldItemCount> normalSet;
    std::vector<WorldItemCount> goldSet;

    // Gold and copper of paid chest n (0-based).
    uint32_t GoldPrice(uint32_t n) const;
    uint32_t CopperPrice(uint32_t n) const;
};

struct WorldBattleLevel {
    uint32_t levelId = 0;  // db/BattleStageDLevelAttribute.xml
    uint32_t seconds = 0;  // the time limit, from the first run phase
    uint32_t evaluation = 1;
    // Access: the hero's level, a level cleared before (0: none) with at
    // least preGrade stars, and what an entry costs.
    uint32_t minLevel = 0;
    uint32_t pre = 0;
    uint32_t preGrade = 1;
    uint32_t costCoin = 0;
    uint32_t costStamina = 0;
    // What a won battle gives when the hero leaves it.
    uint32_t copper = 0;
    uint32_t exp = 0;
    std::vector<WorldItemCount> drops;
    WorldBattleChests chests;
    std::vector<WorldBattleScene> scenes;
};

// A treasure-box stage: its level's box opens once (270) and gives its items.
struct WorldBattleBox {
    uint32_t levelId = 0;
    std::vector<WorldItemCount> items;
};

struct WorldBattle {
    uint32_t heroBattleId = 1;
    // Where the hero stands in the town after a battle.
    int32_t townX = 0;
    int32_t townY = 0;
    // What one potion gives, and how many a battle allows.
    uint32_t potionLife = 0;
    uint32_t potionMana = 0;
    uint32_t potions = 0;
    // XP attacks (277) one activation of the XP skill allows.
    uint32_t xpAttacks = 10;
    // The town NPC whose talk (82) opens a level.
    uint32_t gateUnit = 0;
    uint32_t gateLevel = 0;
    std::vector<WorldBattleLevel> levels;
    std::vector<WorldBattleBox> boxes;

    const WorldBattleLevel* FindLevel(uint32_t id) const;
    const WorldBattleBox* FindBox(uint32_t level) const;
};

// The world boss (worldboss.xml): an event whose statuses follow a
// schedule, a boss scene entered from the town's world-boss gate while the
// event runs, two scripted players in it, and a damage ranking the hero's
// hits climb. Times are milliseconds.
struct WorldBossStatus {
    uint32_t atMs = 0;   // after the hero reached the town (its first unit page)
    uint32_t status = 0;  // 0 preparing, 1 or 4 running
};

struct WorldBossPlayer {
    uint32_t battleId = 0;
    std::string name;
    uint32_t profession = 0;  // db/HeroAttribute.xml
    uint32_t fashion = 0;     // the fashion class (db/FashionAttribute.xml) of its profession
    bool dead = false;        // enters grey
    uint32_t shield = 0;      // shield count (233) after it entered; 0: none
    uint32_t returnAfterMs = 0;  // a dead one returns (234) this long after the hero entered; 0: never
    uint32_t leaveAfterMs = 0;   // leaves (229) this long after the hero entered; 0: stays
    uint32_t skills[5] = {0, 0, 0, 0, 0};  // db/SkillAttribute.xml ids of key slots 0 to 4
};

struct WorldBossRank {
    std::string name;
    uint64_t damage = 0;
};

struct WorldBoss {
    uint32_t heroBattleId = 0;  // 0: the world has no world boss
    uint32_t gateUnit = 0;      // the town NPC whose talk (82) enters the boss scene
    int32_t townX = 0;          // where a leave (262) puts the hero in the town
    int32_t townY = 0;
    uint32_t cycle = 1;
    uint32_t sceneId = 0;       // db/BattleSceneAttribute.xml
    uint32_t bossId = 0;        // db/BattleNpcAttribute.xml
    uint32_t bossX = 0;
    uint32_t bossY = 0;
    uint32_t life = 0;
    uint32_t hitDamage = 0;     // what one hit of the hero on the boss deals
    uint32_t limitMs = 0;       // from the start (status 1 or 4) to status 2
    uint32_t ghostMs = 15000;   // from entering until the hero may return (228)
    uint32_t damagesPeriodMs = 0;    // 225 with `damages` this often while the boss stands; 0: never
    std::vector<uint32_t> damages;   // other players' damages shown over the boss
    std::vector<WorldBossStatus> schedule;  // in time order
    std::vector<WorldBossPlayer> players;
    std::vector<WorldBossRank> ranks;  // other players' rows

    bool Present() const { return heroBattleId != 0; }
};

// The arena and the duel (arena.xml). The ladder is the places other than
// the hero's, best first; the hero's place is the snapshot's Rank (last when
// it has none or one past the ladder).
struct WorldArenaRival {
    static constexpr unsigned c_StatCount = 14;
    uint32_t npcId = 0;       // db/BattleNpcAttribute.xml; 0: a copy of a player's hero
    std::string name;
    uint32_t profession = 0;  // 1..3 for a player (db/HeroAttribute.xml), 0 for an NPC
    uint32_t fashion = 1;     // the fashion class of its profession
    uint32_t level = 1;
    uint32_t power = 0;       // combat power
    uint32_t stats[c_StatCount] = {};
    std::vector<uint32_t> skills;  // triples: key slot, skill, attached skill
};

// One row of a ranking (kinds 0 combat value, 1 level, 2 recharged gold).
struct WorldRankingRow {
    std::string name;
    uint32_t value = 0;
    uint32_t profession = 1;
    uint32_t fashion = 1;
};

struct WorldPetRow {
    std::string owner;
    std::string pet;
    uint32_t quality = 0;  // 0..5
    uint32_t value = 0;
    uint32_t profession = 1;
    uint32_t fashion = 1;
};

// A rank award of db/csv/athletics_top_list_award.csv: for a best rank of
// `rank` or better, copper and an item (0: none).
struct WorldRankAward {
    uint32_t rank = 0;
    uint32_t copper = 0;
    uint32_t itemId = 0;
};

struct WorldDuel {
    uint32_t gateUnit = 0;  // the town NPC whose talk (82) starts the duel; 0: no duel
    uint32_t sceneId = 0;
    int32_t heroX = 0;
    int32_t heroY = 0;
    uint32_t rivalBattleId = 0;
    int32_t rivalX = 0;
    int32_t rivalY = 0;
    WorldArenaRival rival;  // a player's copy
    uint32_t hits = 1;      // the hero's hits that beat the rival
    uint32_t seconds = 0;   // the time limit from the first run
    uint32_t periodMs = 0;  // between two of the rival's walks (396)
    std::vector<std::pair<int32_t, int32_t>> walk;
};

struct WorldArena {
    uint32_t heroBattleId = 0;  // 0: the world has no arena
    uint32_t sceneId = 0;       // db/BattleSceneAttribute.xml
    uint32_t seconds = 0;       // a fight's time limit from its first run
    uint32_t rivalHits = 1;     // the hero's hits that beat the rival
    uint32_t heroHits = 1;      // the rival's hits that beat the hero
    uint32_t cooldownSecs = 0;  // after a lost fight
    uint32_t refreshSecs = 0;   // the arena's refresh period
    uint32_t coin = 0;          // the HUD's coin after a fight (288)
    // The demo hero's VIP row of db/csv/vip.csv: challenges it may buy, and
    // whether gold may clear the cooldown.
    uint32_t buyLimit = 0;
    bool resetCooldown = false;
    uint32_t heroFashion = 1;
    std::vector<WorldArenaRival> ladder;
    std::vector<std::string> history;  // newest first
    std::vector<WorldRankingRow> rankings[3];
    std::vector<WorldPetRow> pets;
    uint32_t petRank = 0;  // the hero's pet's place; 0: none
    std::vector<WorldRankAward> awards;
    // The chests after a won arena fight (<chests normal= gold=>): one free
    // and one paid, the paid one at the price of the hero's rank, as the
    // client reads it: AwardCustomCoin of db/AthleticsAwardAttribute.xml by
    // position in id order (ranks 1-50, then five brackets; a short table
    // gives its last row).
    WorldBattleChests chests;
    std::vector<uint32_t> chestPrices;
    WorldDuel duel;

    // The gold of the paid chest at that rank.
    uint32_t ChestPrice(uint32_t rank) const;

    bool Present() const { return heroBattleId != 0; }
};

struct WorldTip {
    uint64_t id = 0;
    unsigned flag = 0;
    std::string kind;
    std::string data1;
    std::string data2;
    std::string data3;
};

// A mail: the list (137) carries id, kind and title (data); the full notice
// (135, asked for with 138) adds its text and attachment text.
struct WorldMail {
    int64_t id = 0;
    std::string kind;
    std::string data;
    std::string text;
    std::string attachmentText;
    std::vector<WorldMailAttachment> attachments;  // read from attachmentText
};

// A record of the client's skill table (db/skillattribute.xml beside the
// world folder): what the skill requests are checked against.
struct WorldSkill {
    uint32_t id = 0;
    _GUID lv1 = {};  // the first level of its line; null when it has none
    _GUID guid = {};
    _GUID next = {};  // the next level's record; null at the last level
    uint32_t classify = 0;
    uint32_t level = 1;
    uint32_t requireLevel = 0;
    uint32_t requireProf = 0;  // bit n: profession n
    // The price of learning or raising to this record: copper, gold, and
    // itemNum of the upItem goods (null: none) from the backpack.
    uint32_t costMoney = 0;
    uint32_t costVitality = 0;
    _GUID upItem = {};
    uint32_t itemNum = 0;
};

struct DevWorld {
    std::string dir;  // ends with '/'
    bool hasHero = false;
    WorldHero hero;
    // db/csv/level.csv: the experience a hero needs to leave each level, by
    // level (entry 0 unused). Empty: heroes never level up.
    std::vector<uint32_t> heroLevelExp;
    std::vector<WorldSubject> subjects;
    // The missions the "Mission" page lists as accepted ("M" children with
    // their progress "R"), so that a session can hand them in, and those its
    // text marks completed.
    std::vector<std::pair<uint32_t, int32_t>> acceptedMissions;
    std::set<uint32_t> completedMissions;
    WorldDaily daily;
    std::vector<WorldItemUse> uses;
    std::vector<WorldEgg> eggs;
    WorldTown town;
    // The towns a world-map transfer (120) reaches besides the first (town2.xml).
    std::vector<WorldTown> otherTowns;
    std::vector<WorldTip> tips;
    std::vector<WorldMail> mail;
    unsigned mailRefresh = 0;
    WorldChat chat;  // not present when the town has no <chat>

    WorldBattle battle;  // no levels when battle.xml is not there
    WorldBoss worldBoss;  // not Present() when worldboss.xml is not there
    WorldArena arena;     // not Present() when arena.xml is not there
    WorldShop shop;       // nothing on sale when shop.xml and the tables are not there
    WorldGuild guild;     // not present when guild.xml is not there
    WorldHome home;       // friends and farms; no friends' farms when home.xml is not there
    WorldForge forge;     // empty when the bundle's forge tables are not there
    WorldPets pets;       // the hero's pets and the pet tables; empty parts when their files are not there
    WorldCulture culture;  // the original spirit's tables; empty when their files are not there
    WorldFamous famous;    // the famous persons' tables; empty when they cannot be read
    WorldCombat combat;    // what the hero's combat value is summed from; empty parts count 0

    // The client's skill records; empty when the table is not there.
    std::vector<WorldSkill> skills;
    // The skills a hero of each profession starts with (db/heroattribute.xml:
    // its normal attack first, then its other skills, as skill ids of the
    // table above); empty when the table is not there.
    std::map<uint32_t, std::vector<uint32_t>> startSkills;
    // The professions' records by profession; empty when the table is not there.
    std::map<uint32_t, WorldProfession> professions;
    // Where a hero an account creates starts, by profession
    // (MakeNewHeroWorld): built once the world is read.
    std::map<uint32_t, std::shared_ptr<const DevWorld>> newHeroWorlds;
    // This is such a start: its hero is new (its login days count from one,
    // no card bought).
    bool newHeroStart = false;
    // The client's item records by item id; empty when the table is not there.
    std::map<uint32_t, WorldItem> items;
    // The client's buddy records: record id -> GUID.
    std::map<uint32_t, _GUID> buddyGuids;
    // The client's costume records: (profession, fashion class) pairs.
    std::set<std::pair<uint32_t, uint32_t>> fashions;
    // The same records' GUID texts (upper case) -> item id.
    std::map<std::string, uint32_t> itemIds;
    // What handing in a mission gives (the client's db/missionattribute.xml):
    // mission id -> its experience, copper and items.
    std::map<uint32_t, WorldMissionAward> missionAwards;
    // The stage grades the "BattleSchedule" page starts with: level -> 1..15
    // (cleared levels only).
    std::map<uint32_t, uint32_t> grades;

    // The wallets of a unit, or null when the world has no such unit.
    const WorldUnit* FindUnit(unsigned unit) const;
    const WorldSkill* FindSkill(uint32_t id) const;
    // The "Skill" page a hero of that profession and level starts with: its
    // profession's starting skills the level allows, in that order on the
    // shortcut keys. Empty when the world knows none for the profession.
    std::string StartSkillPage(uint32_t profession, uint32_t level) const;
    // The page of the named subject, or null.
    const WorldSubject* FindSubject(const std::string& name) const;
    // The world a hero of that profession that an account creates starts
    // in, or null when the profession has no record.
    const DevWorld* NewHeroWorld(uint32_t profession) const;
    // The "Mission" and "BattleSchedule" pages as a hero's missions and
    // grades stand, in the client's own form.
    static std::string MissionPage(const std::map<uint32_t, int32_t>& accepted,
                                   const std::set<uint32_t>& completed);
    static std::string SchedulePage(const std::map<uint32_t, uint32_t>& grades);
    const WorldMail* FindMail(int64_t id) const;
    const WorldTip* FindTip(uint64_t id) const;
};

// Bounds of what the world files may hold.
struct DevWorldLimits {
    static constexpr long c_MaxFileBytes = 256 * 1024;
    // The client's tables beside the world: files looked at, folder depth.
    static constexpr size_t c_MaxTableFiles = 4096;
    static constexpr int c_MaxTableDepth = 4;
    static constexpr size_t c_MaxUnits = 32;
    static constexpr size_t c_MaxGoodsPerWallet = 256;
    static constexpr uint32_t c_MaxSlot = 1023;
    static constexpr size_t c_MaxSubjects = 256;
    static constexpr size_t c_MaxTips = 64;
    static constexpr size_t c_MaxDailyCounters = 25;
    static constexpr size_t c_MaxItemRules = 64;
    static constexpr size_t c_MaxTownUnits = 256;
    static constexpr size_t c_MaxTalkGoals = 16;
    static constexpr size_t c_MaxRoute = 32;
    static constexpr size_t c_MaxGives = 8;
    static constexpr size_t c_MaxMissions = 4096;
    static constexpr size_t c_MaxDailyAwards = 256;
    static constexpr size_t c_MaxAcceptedMissions = 20;
    // Mission ids the client accepts at all.
    static constexpr uint32_t c_MaxMissionId = 0x100000;
    // Stage level ids the client keeps a grade of.
    static constexpr uint32_t c_MaxStageLevel = 0x100000;
    static constexpr size_t c_MaxMail = 256;
    static constexpr size_t c_MaxName = 64;
    static constexpr size_t c_MaxText = 1024;
    static constexpr size_t c_MaxSkills = 4096;
    static constexpr size_t c_MaxProfessions = 255;
    static constexpr size_t c_MaxStartSkills = 16;
    static constexpr size_t c_MaxBattleLevels = 16;
    static constexpr size_t c_MaxBattleScenes = 8;
    static constexpr size_t c_MaxBattleWaves = 8;
    static constexpr size_t c_MaxWaveMonsters = 32;
    static constexpr uint32_t c_MaxHits = 1000;
    static constexpr uint32_t c_MaxBattleSeconds = 3600;
    static constexpr uint32_t c_MaxPotions = 100;
    static constexpr uint32_t c_MaxGrade = 5;
    static constexpr size_t c_MaxChestItems = 16;
    static constexpr size_t c_MaxDrops = 8;
    static constexpr size_t c_MaxBoxes = 16;
    static constexpr size_t c_MaxPaidPrices = 4;
    static constexpr uint32_t c_MaxPercent = 1000;
    static constexpr size_t c_MaxItems = 4096;
    static constexpr size_t c_MaxBuddies = 8;
    static constexpr size_t c_MaxBuddyRecords = 1024;
    static constexpr size_t c_MaxBossStatuses = 16;
    static constexpr size_t c_MaxBossPlayers = 8;
    static constexpr size_t c_MaxBossRanks = 64;
    static constexpr size_t c_MaxBossDamages = 16;
    static constexpr uint32_t c_MaxBossMs = 3600 * 1000;
    static constexpr uint64_t c_MaxBossDamage = 0xFFFFFFFFFFFFull;
    static constexpr size_t c_MaxArenaRivals = 64;
    static constexpr size_t c_MaxArenaSkills = 30;
    static constexpr size_t c_MaxHistory = 6;
    static constexpr size_t c_MaxRankingRows = 64;
    // The taken-award mask has 32 bits.
    static constexpr size_t c_MaxRankAwards = 32;
    static constexpr size_t c_MaxArenaAwardRows = 64;
    static constexpr uint32_t c_MaxArenaSecs = 7 * 24 * 3600;
};

// Reads hero.xml, subjects.xml, items.xml, town.xml, town2.xml, battle.xml, worldboss.xml, arena.xml, shop.xml,
// guild.xml, home.xml and tips.xml of dir, the skill, item and NPC tables ../db/skillattribute.xml, ../db/itemattribute.xml,
// ../db/populaceattribute.xml, the professions' starting skills ../db/heroattribute.xml, the rank awards ../db/csv/athletics_top_list_award.csv and the VIP table
// ../db/csv/vip.csv. A missing file means
// that part of the world is empty (no hero, no subjects, no tips); false
// with a message naming the file when one is too large, malformed, holds
// values out of range or a record whose packet would not fit one frame.
bool LoadDevWorld(const std::string& dir, DevWorld* out, std::string* error);

// The world a hero of that profession starts in when an account creates it
// (DevNewHero.cpp): the world with the hero made as the profession's record
// says (level, copper, gold, bag size, goods, skills, scene and location;
// experience, VIP and the rest 0) and none of the progress the world's own
// hero made: no pets, buddies, friends, guild, arena rank or record, sign-in
// days, activeness, tower floors, farm work, stage grades, missions,
// purchases or famous persons. False when the profession has no record.
bool MakeNewHeroWorld(const DevWorld& world, uint32_t profession, DevWorld* out);

// The shops of the world (DevShop.cpp): shop.xml, the NPC records' shop
// functions and the VIP table, after the item table. A VIP table that does
// not read leaves the levels to shop.xml's <vipGift> rows.
bool LoadWorldShop(DevWorld* world, std::string* error);

// The forge tables of the bundle (DevForge.cpp): forge_data, forgegoldcoin,
// advanced_data, baoshicompose and magic_equip_forge, after the item table.
// Missing files leave their table empty; a malformed row fails the load.
bool LoadWorldForge(DevWorld* world, std::string* error);

// ---- the frames the world is served in ----

typedef std::vector<char> DevFrame;

// A reply frame, or a note for the transcript when `note` is not empty.
struct DevOutput {
    DevFrame frame;
    std::string note;
};

// Appended outputs: a packet's frame (empty when it cannot be written), a
// transcript note, an int packet and a packet without fields.
void PushPacket(std::vector<DevOutput>* out, Tessarine::NetPacket& packet);
void PushNote(std::vector<DevOutput>* out, const std::string& note);
void PushInt(std::vector<DevOutput>* out, unsigned short id, int value);
void PushNull(std::vector<DevOutput>* out, unsigned short id);

// 12: the payment user id of a signed-in account, "pay-" and its uid.
DevFrame PaymentUserIdFrame(const std::string& uid);
// 40: the lead hero of the world, or the given hero.
DevFrame LoadHeroFrame(const DevWorld& world);
DevFrame LoadHeroFrame(const WorldHero& hero);
// 67: the pages of one wallet of one unit (at most 16 records each, complete
// bit clear) then the page that says it is complete. A unit the world does
// not have: the one page of unit 255 (every wallet sent). A wallet number
// above 5 of a known unit: only the completion page.
std::vector<DevFrame> WalletPageFrames(const DevWorld& world, unsigned unit, unsigned wallet);
// The same of the wallets given for that unit (null: a unit not there).
std::vector<DevFrame> WalletPageFrames(const WorldUnit* wallets, unsigned unit, unsigned wallet);
// 41: one subject page, or the end marker with both sequences -1.
DevFrame SubjectPageFrame(const WorldSubject& subject, int sequenceA, int sequenceB);
DevFrame SubjectEndFrame();
// 135: one frame per tip, but those of the ids in `skip`.
std::vector<DevFrame> TipFrames(const DevWorld& world, const std::set<uint64_t>* skip = nullptr);
// 137: the mail list with the given refresh flag, but the ids in `skip`.
DevFrame MailListFrame(const DevWorld& world, unsigned refresh, const std::set<int64_t>* skip = nullptr);
// 135: the full notice of a mail (flag 0; title, text, attachment text).
DevFrame MailNoticeFrame(const WorldMail& mail);
// 135: one tip.
DevFrame TipFrame(const WorldTip& tip);
// 44: the map entry of the world's hero, or the given one.
DevFrame EnterSceneFrame(const DevWorld& world);
DevFrame EnterSceneFrame(const WorldEntry& entry);
// 48 or 49: a unit of the town entering the scene.
DevFrame TownUnitFrame(const WorldTownUnit& unit);

// ---- pushed files ----

enum PushedFileResult {
    kPushedFileOk,
    kPushedFileRefused,   // not a plain relative name
    kPushedFileMissing,   // no such regular file, or unreadable
    kPushedFileTooLarge,  // above c_MaxPushedFileBytes
};
const unsigned long c_MaxPushedFileBytes = 1024 * 1024;

// A name the client may ask for: not empty, not absolute, no "..", no
// backslash and no NUL byte.
bool IsPlainPushedFileName(const std::string& name);
// Reads <world>/files/<name> whole.
PushedFileResult ReadPushedFile(const DevWorld& world, const std::string& name, std::string* bytes);

}  // namespace devserver
