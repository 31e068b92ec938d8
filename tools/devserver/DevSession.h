#pragma once
// What one game connection of the devserver answers: the handshake and the
// ping, the login, the role creation of a new account, then the hero loading
// exchange (hero, wallet pages, subject pages, tips, mail list, map entry),
// the town, the stage battle (DevBattle), the world boss (DevWorldBoss), the
// arena and the duel (DevArena), the shops and payments, chat and mail, the
// guild, friends and the home farm, the rewards (achievements, level gifts,
// the lotteries), the day's activeness and daily missions, the world map's
// transfers between towns, and pushed files.
// No sockets here: a frame goes in, reply frames and transcript notes come
// out, so the socket layer stays plain and the exchange stays easy to follow.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/KdxHelper.h"
#include "devserver/DevActive.h"
#include "devserver/DevActivity.h"  // the game activities
#include "devserver/DevArena.h"
#include "devserver/DevBattle.h"
#include "devserver/DevFamous.h"
#include "devserver/DevLogin.h"
#include "devserver/DevLoginRewards.h"
#include "devserver/DevRewards.h"
#include "devserver/DevSkills.h"
#include "devserver/DevTower.h"
#include "devserver/DevTimed.h"
#include "devserver/DevWorldBoss.h"
#include "devserver/DevWorld.h"

namespace devserver {

class DevSession : private DevArenaPurse {
public:
    // Wallet pages one connection is served at most; a client that keeps
    // asking is not answered beyond it.
    static constexpr unsigned c_MaxWalletPages = 1024;
    // Pushed files waiting to be sent; further requests are refused.
    static constexpr size_t c_MaxQueuedFiles = 16;
    static constexpr unsigned c_FileChunkBytes = 4096;
    // The versions the handshake answers with.
    static constexpr int c_ClientVersion = 916;
    static constexpr int c_ProtocolVersion = 916;
    // The newbie activity it plays: five treasure bowl tries with fixed
    // winnings, shop goods at positions 1 to 31, fixed seconds left, and at
    // most 20 bowl winners kept.
    static constexpr uint32_t c_NewbieTries = 5;
    static constexpr uint32_t c_NewbieGoodsBits = 32;
    static constexpr int32_t c_NewbieSecondsLeft = 7 * 24 * 3600;
    static constexpr size_t c_MaxBowlWinners = 20;
    // The kind of the stamina in the value packet (113); the currencies are
    // 0 (copper) and 1 (gold). Values it carries stay 31-bit.
    static constexpr int c_StaminaKind = 20;
    static constexpr uint32_t c_MaxValue = 0x7FFFFFFF;
    // The equipment slots a put-on (69, operation 1) fills.
    static constexpr uint32_t c_FirstEquipSlot = 1;
    static constexpr uint32_t c_LastEquipSlot = 10;
    // Worn slots from here on hold magic equipment, kept in wallet 5 off the body.
    static constexpr uint32_t c_FirstMagicSlot = 7;
    // What try t wins.
    static uint32_t BowlWinnings(uint32_t t);

    // Both must outlive the session. The accounts are shared by every
    // session: new accounts and the heroes they create are added there (in
    // memory only).
    DevSession(const DevWorld& world, std::vector<WorldAccount>& accounts);

    // Handles one complete frame from the client (header included). The
    // resume (156) is the server's: it spans connections.
    void OnFrame(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The hero's combat value as last told (0 before the loading is over).
    uint32_t CombatTold() const { return m_combatTold ? m_combatValue : 0; }
    // The hero's combat value as the client sums it (DevSessionCombat.cpp).
    uint32_t HeroCombat() const;

    // Called with an account's uid when a login is about to sign it in on
    // this connection, before the account's saved state is read: a server
    // ends the account's session on any other connection there, its state
    // saved first, so that one account has one live session.
    void SetBeforeSignIn(std::function<void(const std::string& uid)> hook) { m_beforeSignIn = std::move(hook); }
    // The accounts there may be at most (c_MaxAccounts unless a test sets
    // fewer): a login of a new account past it is refused and makes nothing.
    void SetAccountLimit(size_t limit) { m_accountLimit = limit; }

    // The handshake (6) was answered on this connection.
    bool Handshaken() const { return m_handshaken; }
    // A hero is signed in, and which: its role name and GUID, as a resume
    // (156) names it.
    bool HasHero() const { return m_hero; }
    const std::string& HeroName() const { return m_heroName; }
    const _GUID& HeroGuid() const { return m_heroGuid; }
    // This session, held since its connection dropped, goes on on a new
    // connection: the map entry (44) again, on the same map where the hero
    // last walked to, so that the client reloads the town and asks for its
    // units.
    void Resume(std::vector<DevOutput>* out);

    // The town's wanderers, a battle's time limit and the world boss step on
    // a schedule: the milliseconds from now (steady clock) until the next
    // step, or -1 when none is due.
    int64_t NextStepIn(int64_t nowMs) const;
    // Sends the steps due by now: each wanderer walks to its next route point
    // (107), a player whose time is up leaves (47), a battle out of time is
    // lost (286), and the world boss's (DevWorldBoss::Step).
    void Step(int64_t nowMs, std::vector<DevOutput>* out);

    // The stage battle of this connection.
    const DevBattle& Battle() const { return m_battle; }
    // The world boss event of this connection.
    const DevWorldBoss& WorldBoss() const { return m_worldBoss; }
    // The arena and the duel of this connection.
    const DevArena& Arena() const { return m_arena; }
    // The hero's pets (client order) and wallets as this connection changed them.
    const std::vector<WorldPet>& Pets() const { return m_pets; }
    const WorldUnit& HeroWallets() const { return m_heroUnit; }

    // A payment made outside the game (DevServer::CompletePayment) for a
    // signed-in hero: gold (yuan × 10), the gold charged in total (27) and
    // the VIP level it reaches (22), the charge record of the goods (338)
    // and the payment order (13).
    void OnPayment(uint32_t yuan, uint32_t goodsNumber, std::vector<DevOutput>* out);
    // The hero's VIP level and the gold it has charged in total.
    uint32_t VipLevel() const { return m_vipLevel; }
    uint32_t TotalGold() const { return m_totalGold; }

    // A text the server sends on its own (the devserver's test switches): a
    // system broadcast (151), a module notice (152) or the private chat to
    // open with a name (391), for a signed-in hero.
    void OnServerText(unsigned short id, const std::string& text, std::vector<DevOutput>* out);
    // Voice messages whose data is kept for the asking (373); the oldest go.
    static constexpr size_t c_MaxKeptVoices = 32;
    static constexpr size_t c_VoiceBytes = 64;
    // Chat texts longer than this are not served.
    static constexpr size_t c_MaxChatText = 1024;

    // The clock of the home's timers (growth, prayers) in milliseconds: the
    // steady clock unless a test sets its own.
    void SetClock(std::function<int64_t()> clock);
    // Notices of ripe crops ("_PlantRipe", 135) not taken yet at most; a
    // further ripening sends none.
    static constexpr size_t c_MaxHomeTips = 16;

    // ---- rewards (DevSessionRewards.cpp) ----
    // Where the heroes' rewards are kept: a server hands every session the
    // same ledger so that a new login finds them again; without one a session
    // keeps its own. Set before the login.
    void SetRewardLedger(RewardLedger* ledger);
    // The reward tables, when the server read them once for every session;
    // otherwise the session reads them at its first sign-in.
    void SetRewardTables(const WorldRewards& tables);
    // The signed-in hero's rewards, or null.
    const RewardState* Rewards() const { return m_rewards; }

    // ---- the day's activeness, daily missions, world map (DevSessionActive.cpp) ----
    // Where the heroes' days are kept, as the reward ledger: a server hands
    // every session the same one. Set before the login.
    void SetActiveLedger(ActiveLedger* ledger);
    // The tables, when the caller read them; otherwise the session reads them
    // at its first sign-in.
    void SetActiveTables(const ActiveTables& tables);
    // The signed-in hero's day, or null.
    const ActiveState* Active() const { return m_active; }
    // The scene of the town the hero is in (as the map entry names it).
    const std::string& TownScene() const;

    // ---- the tower and battle activities (DevSessionTower.cpp) ----
    // Where the heroes' towers and battle-activity counts are kept, as the
    // active ledger: a server hands every session the same one. Set before
    // the login.
    void SetTowerLedger(TowerLedger* ledger);
    // The tables, when the caller read them; otherwise the session reads them
    // at its first sign-in. Set before a tower battle.
    void SetTowerTables(const TowerTables& tables);
    // The signed-in hero's tower, or null.
    const TowerState* Tower() const { return m_tower; }

private:
    // The tower: the next floor (355, entered with 267), a floor won (360,
    // 359, 358 on a new best), the one-key challenge of ten floors (356),
    // the daily reset (357) and the ranking (361). The battle activities:
    // an entry (364, 365) checked and paid, fought as a stage battle and
    // counted when won (381).
    void StartTower();
    void OnTowerNext(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnTowerOneKey(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnTowerReset(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnTowerRanking(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnBattleActivity(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // A won battle of the tower is told here (true); a battle activity's
    // count is told (381) and its stage win left to the caller (false), as
    // a stage battle's.
    bool TowerWon(std::vector<DevOutput>* out);
    // The "TimePrision" page as the hero's tower stands; false for other subjects.
    bool TowerPage(const std::string& name, std::string* xml) const;
    // At the first activity states' request (329 {0, 6}) of a login, once
    // the client's main scene stands: the training-room value (382), then
    // the entries counted today (381 each), which 382 clears on the client.
    void OnActivityDay(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // A floor reached today: 360, 359, and 358 when it beats the history.
    void ReachFloor(uint32_t floor, std::vector<DevOutput>* out);
    bool Fighting() const;
    // A new battle's chests start closed and its win unrecorded.
    void ResetBattleChests();
    TowerTables m_towerTables;
    bool m_towerTablesRead = false;
    TowerLedger m_ownTower;
    TowerLedger* m_towerLedger = &m_ownTower;
    TowerState* m_tower = nullptr;
    bool m_activityDaySent = false;
    // The battle activity being fought (0: none) and its battle's instance.
    uint32_t m_activityUnit = 0;
    uint32_t m_activityInstance = 0;

public:

    // ---- what the store keeps (DevSessionSave.cpp) ----
    // The account signed in on this connection, with a hero or about to
    // create one; empty before a login.
    const std::string& AccountUid() const { return m_uid; }
    // The signed-in hero's state as the store keeps it, in parts: its values
    // and money, wallets, buddies, pets, missions, shops, mail taken, newbie
    // activity, skills, original spirit, famous persons, guild, home and its
    // entries of the ledgers. Nothing without a hero. Timers are kept as
    // wall-clock times, so they run on while the devserver is stopped.
    void SaveParts(SavedParts* parts) const;
    // The store did not keep what the request `id` (0: a step or a payment)
    // changed: `out`, its answer, becomes the refusal the client shows (the
    // result, 9, failed, with c_UnsavedText), and the session goes back to
    // what the store holds, `saved` being the hero's parts there. A login
    // (34) or a role creation (39) is undone whole; a hero whose parts do
    // not make it whole again is signed out and its client sent back to the
    // login (operation 16).
    void Unsaved(unsigned short id, const SavedParts& saved, std::vector<DevOutput>* out);
    static const char* const c_UnsavedText;
    // The text of a sign-in refused because the stored hero does not read.
    static const char* const c_UnreadableHeroText;

    // Pushed files go out a chunk at a time, as the connection drains.
    bool HasFileChunk() const { return !m_files.empty(); }
    // The next chunk frame; false when none waits.
    bool NextFileChunk(DevFrame* frame);

private:
    struct FileTransfer {
        unsigned int requestId = 0;
        std::string bytes;
        size_t offset = 0;
    };

    void OnLogin(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnNewHero(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnWallet(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnSubject(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnTips(std::vector<DevOutput>* out);
    void OnMail(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnFileRequest(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // Chat and mail (DevSessionChat.cpp): a chat line (57), a voice
    // message's data (373), a mail's full notice (138) and a tip or mail
    // taken (136), whose attachments are paid.
    void OnChatLine(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnVoiceData(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnMailNotice(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnExecuteTip(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The partner's world line and a voice message (372) after one of the hero's.
    void AnswerWorldLine(std::vector<DevOutput>* out);
    // False (nothing paid) when the bag has no room for the mail's items.
    bool PayMail(const WorldMail& mail, std::vector<DevOutput>* out);
    // The name other players see the hero by.
    std::string ChatName() const;
    // The guild (DevSessionGuild.cpp): the guild list and applications,
    // founding a guild, its members and applicants, prayers, skill
    // donations, level-ups and the daily stamina, and at the town's entry
    // the first-ranked guild (203) and the title holders (389). The
    // town's chat player applies a moment after the hero founded its guild.
    void OnGuild(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnFirstGuild(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    int64_t GuildStepIn(int64_t nowMs) const;
    void StepGuild(int64_t nowMs, std::vector<DevOutput>* out);
    void FoundGuild(const std::string& name, std::vector<DevOutput>* out);
    // The hero's guild (159) and its members (162).
    void SendGuildInfo(std::vector<DevOutput>* out);
    // At the loading's end, for a hero in a guild: the guild, today's
    // prayers (188) and the daily stamina taken (single value 39).
    void SendGuildAtLoading(std::vector<DevOutput>* out);
    // Out of the guild (left or dismissed): the hero's guild values go.
    void LeaveGuild();
    void SendMemberPages(std::vector<DevOutput>* out);
    void SendApplicantPages(std::vector<DevOutput>* out);
    void Pray(uint32_t kind, std::vector<DevOutput>* out);
    void DonateMaterials(uint32_t kind, uint32_t slot, std::vector<DevOutput>* out);
    // Takes an offering's price (113); false when the hero cannot pay it.
    bool PayOffer(int32_t price, const std::string& what, std::vector<DevOutput>* out);
    // Adds an offering's contribution to the hero's (180, 184).
    void EarnContribution(const WorldGuildOffer& offer, uint32_t amount, std::vector<DevOutput>* out);
    // Friends and the home (DevSessionHome.cpp): adding a friend (121) or a
    // black-listed player (123), removing one (122); the farm's planting
    // (91), harvests (93), new fields (94) and field levels (95), stealing
    // from a friend's farm (96); cleaning pet houses (90); a friend's home
    // (98); the goddess and the thrones (102, 105). Two world lines of
    // home.xml are test switches: a growing field ripens (92 and a
    // "_PlantRipe" notice), the town's chat player goes offline (126).
    void OnSociety(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnHome(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // True when the chat line (57) was a switch, which is then served.
    bool OnHomeSwitch(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // True when the tip taken (136) was a notice of the home, which is then answered.
    bool OnHomeTipTaken(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The home of the signed-in hero as the world starts it.
    void StartHome();
    // The "Society", "Home" and "TimePool" pages as the hero's friends,
    // farm and timers stand; false for other subjects.
    bool HomePage(const std::string& name, std::string* xml) const;
    int64_t NowMs() const;
    void CleanPetHouse(const std::string& owner, std::vector<DevOutput>* out);
    void PlantField(int index, int kind, int quality, std::vector<DevOutput>* out);
    void HarvestField(int index, bool speedUp, std::vector<DevOutput>* out);
    void OpenField(std::vector<DevOutput>* out);
    void RaiseField(int index, std::vector<DevOutput>* out);
    void StealField(int index, const std::string& owner, std::vector<DevOutput>* out);
    void SendFriendFarm(const std::string& owner, std::vector<DevOutput>* out);
    void OnCemetery(int kind, const std::string& name, std::vector<DevOutput>* out);
    // A crop's yield (113): copper, experience or vitality by its kind.
    void GainCrop(uint32_t kind, uint32_t amount, std::vector<DevOutput>* out);
    // Pays a price in copper (0) or gold (1) (113); false, refused with the
    // shortage text, when the hero cannot.
    bool PayHome(unsigned short id, uint32_t currency, uint32_t price, std::vector<DevOutput>* out);
    void RipenSwitch(std::vector<DevOutput>* out);
    void SetThroneFree(const std::string& owner, bool free, std::vector<DevOutput>* out);
    void OfflineSwitch(std::vector<DevOutput>* out);
    // ---- the day's activeness, daily missions, world map (DevSessionActive.cpp) ----
    // What counts toward the day: the activeness type and the daily counter
    // of a stage battle won, a lottery draw and an arena fight.
    static constexpr int64_t c_StageActiveType = 0;
    static constexpr int64_t c_StageDailyIndex = 9;
    static constexpr int64_t c_DrawActiveType = 10;
    static constexpr int64_t c_DrawDailyIndex = 10;
    static constexpr int64_t c_ArenaActiveType = 12;
    static constexpr int64_t c_ArenaDailyIndex = 7;
    // A chest of the day's activeness (386 kind 1) is checked (index, points,
    // not opened, the hero's band), marked (386 kind 1 with the flags) and
    // given (63/64, 79 kind 2). A transfer (120) to a world-map entry the hero
    // may enter is answered with the map entry (44) of its town.
    void OnActiveChest(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnTransfer(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void StartActive();
    // The "Active" page as the hero's day stands; false for other subjects.
    bool ActivePage(const std::string& name, std::string* xml) const;
    // What the hero did counts toward the day: an activeness type (386 kind
    // 0) and a daily counter (242), each only when given (-1: none).
    void CountDay(int64_t activeType, int64_t dailyIndex, std::vector<DevOutput>* out);
    void OnArenaFightBegun(std::vector<DevOutput>* out) override;
    // The town the hero is in: its units, and who of them left and where each
    // walks next (the first town's in m_left and m_routeAt).
    const WorldTown& CurrentTown() const;
    std::vector<bool>& TownLeft() { return m_townAt == 0 ? m_left : m_otherLeft; }
    const std::vector<bool>& TownLeft() const { return m_townAt == 0 ? m_left : m_otherLeft; }
    std::vector<size_t>& TownRouteAt() { return m_townAt == 0 ? m_routeAt : m_otherRouteAt; }
    void OnDailyCounters(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnDailyAward(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnMissionAccept(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnMissionDrop(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnMissionHandIn(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // A talk (82) to the NPC of a mission goal: true when the unit has one.
    bool OnTalkGoal(uint32_t unit, std::vector<DevOutput>* out);
    void OnUseGoods(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // A rename (390: bag slot, new name) takes one of the goods in that slot.
    void OnRename(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The hero's goods (DevSessionGoods.cpp): the wallet sort (65), taking a
    // worn item off (69 on wallet 0) and dismissing a buddy (60).
    void OnSortWallet(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void TakeOff(uint32_t slot, std::vector<DevOutput>* out);
    void OnFireBuddy(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // A costume of the hero's profession, or class 0 (none), put on (367).
    void OnChangeFashion(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The shops (DevSessionShop.cpp): an NPC shop's row (83); selling (69,
    // operation 3), buying back (4) and buying from the treasure wallet (5);
    // the treasure list (70) and its paid refresh (71); the gold store's
    // versions (374), goods (377) and purchases (378); a VIP gift bag (379).
    void OnNpcShopBuy(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnShopGoods(unsigned operation, unsigned wallet, uint32_t slot, std::vector<DevOutput>* out);
    void SellGoods(unsigned wallet, uint32_t slot, std::vector<DevOutput>* out);
    void BuyBack(uint32_t slot, std::vector<DevOutput>* out);
    void BuyTreasure(uint32_t slot, std::vector<DevOutput>* out);
    void OnTreasureList(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnTreasureRefresh(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // A new draw of the treasure list into wallet 3 (64 emptying it, 63 a slot each).
    void DrawTreasure(std::vector<DevOutput>* out);
    void SendTreasureSecs(uint32_t secs, std::vector<DevOutput>* out);
    int64_t TreasureStepIn(int64_t nowMs) const;
    void StepTreasure(int64_t nowMs, std::vector<DevOutput>* out);
    void OnStoreVersion(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnStoreAll(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnStoreBuy(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnVipGift(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The "VIPStore" page: the gift bags bought; false for other subjects.
    bool VipStorePage(const std::string& name, std::string* xml) const;
    // The goods bought with real money (380), after the login.
    void SendMoneyProducts(std::vector<DevOutput>* out);
    // Whether the bag takes `count` of the item: topping up its stacks, then
    // free slots.
    bool BagRoomFor(uint32_t item, uint64_t count);
    // Puts them there (64 for a stack topped up, 63 for a new slot); the room
    // must have been checked. Unless `announce` is false, each slot carries
    // its stack change, which the client shows as goods gained.
    void PutInBag(uint32_t item, uint64_t count, std::vector<DevOutput>* out, bool announce = true);
    // How many of the item the hero holds in the item's wallet, and taking
    // them from its stacks in slot order (64).
    uint64_t HeldCount(uint32_t item);
    void TakeItems(uint32_t item, uint32_t count, std::vector<DevOutput>* out);
    // Copper (0) or gold (1) the hero has, and paying it (113).
    uint32_t Currency(uint32_t kind) const;
    void PayCurrency(uint32_t kind, uint32_t amount, std::vector<DevOutput>* out);
    // A single value the client announces to its listeners (113).
    void SendNotedValue(int kind, uint32_t value, std::vector<DevOutput>* out);
    // The hero's hired buddies as its load brings them (58).
    void SendBuddies(std::vector<DevOutput>* out);
    // A town player's details, asked for by role name: 52, then the chain the
    // client drives (54 buddies, 307 pets, 56 subjects, 53 items).
    void OnPlayerOnShow(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnHatch(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnCarryPet(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The pets (DevSessionPets.cpp): the hero's list at the sign-in (307,
    // owner 0, one a pet); the growth re-roll (312, answered 313
    // after the material is taken) and its acceptance (314, answered 312).
    void SendPets(std::vector<DevOutput>* out);
    void OnPetReroll(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnPetSureReset(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // Devouring (308: pets and bag eggs or dans into one pet's experience)
    // and the star-up (319: a second pet consumed); granted requests are
    // echoed, and the session's pets and bag change as the client's do.
    void OnPetGobbleUp(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnPetUpStar(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // Acupoints and internal dans, each echoed when granted. The client's
    // answers open the acupoint taking its material (315) and inlay the dan
    // taking it from the bag (317) on their own, so these take silently;
    // the gathering (316) pays and gives through 63/64 and answers the dan's
    // id, and a dan taken out (318) reaches the bag through 63/64 after the
    // echo.
    // Seeds the pet generator at its first use (a note tells the seed).
    void SeedPetRandom(std::vector<DevOutput>* out);
    void OnPetOpenAcupoint(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnPetGatherDan(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnPetInlayDan(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnPetPickDan(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // Takes the pets at these indexes (1-based) out of the list; later pets
    // and their re-roll offers move up.
    void RemovePets(const std::set<uint32_t>& indexes);
    // The original spirit (DevSessionCulture.cpp): a training (326, modes 0
    // to 3) is checked as the client checks it, its pills and price are taken
    // (113), then the day's count (328) and the roll (326) follow; the
    // roll's acceptance (326 with 4) is applied and answered with the
    // potential it used (327, after 113 for the potential).
    void OnCulture(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void TrainCulture(uint32_t mode, std::vector<DevOutput>* out);
    void AcceptCulture(std::vector<DevOutput>* out);
    // The signed-in hero's original spirit as the world starts it.
    void StartCulture();
    // The famous persons (DevSessionFamous.cpp): a gift (251) is checked
    // and paid (63/64 or 113), raises the relation and the state, and is
    // answered with 252 kind 16 (after 299 for an assist skill it unlocks);
    // a bought visit (255 kind 24) is paid and answered with 257 kind 25;
    // the visit times (256) with one 256 per visiting person and 257 kind 26.
    // A visit (255 kind 19) is checked as the client checks it, drawn from
    // the visitor's record and answered 255 kind 19 before what it brings
    // (252, 63/64 or 113); it ends (255 kind 20) once its time is over, at
    // the next frame or step, or at once when paid for (kind 22, 113 first).
    // A formation level is upgraded (258) when the next level's persons are
    // ready, answered 258 with the next level.
    void OnFamousGift(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnFamousVisit(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnFamousVisitTimes(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnFamousFormation(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void StartVisit(uint32_t id, std::vector<DevOutput>* out);
    void SpeedUpVisit(uint32_t id, std::vector<DevOutput>* out);
    void BuyVisits(std::vector<DevOutput>* out);
    // Ends every visit due by nowMs (255 kind 20 each).
    void EndDueVisits(int64_t nowMs, std::vector<DevOutput>* out);
    void EndVisit(FamousMember& member, std::vector<DevOutput>* out);
    int64_t FamousStepIn(int64_t nowMs) const;
    // Adds to a recruited person's relation and raises its state as far as it
    // reaches, teaching the assist skills the new states unlock (299).
    void RaiseRelation(const FamousPerson& person, FamousMember& member, uint32_t amount,
                       std::vector<DevOutput>* out);
    // A number in 0..n-1 from the session's visit generator.
    uint64_t DrawVisitNumber(uint64_t n);
    // The use (69) of goods that introduce a famous person: one is taken
    // (64), the person recruited and told (252 kind 15). False when the item
    // introduces nobody (the use is then not served here).
    bool UseFamousItem(unsigned wallet, uint32_t slot, uint32_t item, std::vector<DevOutput>* out);
    // The signed-in hero's famous persons as the world starts them.
    void StartFamous();
    // ---- rewards (DevSessionRewards.cpp) ----
    // An achievement award (342) is checked, paid (113, 63/64) and shown
    // (79 kind 2), then answered with the new gift flags; a level gift (237)
    // is checked, marked (113 kind 32), given (63/64) and shown (79 kind 5).
    // The draw states (352, 346) are answered with their records (353, 347);
    // a draw (351, 344) is checked and paid, its wins go to the bag and are
    // shown (79 kind 4 normal, 1 luxury), answered (351, 344), recorded
    // (354, 348) and counted toward the draw achievement (340). A points
    // exchange (350) is answered with the taken bits and the points (344).
    void OnAchievementGift(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnLevelGift(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnNormalDrawInfo(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnLuxuryDrawInfo(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnNormalDraw(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnLuxuryDraw(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnRedeem(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The signed-in hero's rewards: found in the ledger, else started from
    // the world's pages.
    void StartRewards();
    // The activity states' request (329 {0, 6}), sent once the client's main
    // scene stands: the progress map (341) and a taken level-gift mask (113
    // kind 32) go then. Other 329 requests are not served.
    void OnActivityStates(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void SendRewardsAfterLoad(std::vector<DevOutput>* out);
    // The page of a reward subject as the hero's rewards stand; false for
    // other subjects.
    bool RewardPage(const std::string& name, std::string* xml) const;
    // Adds to the progress of an achievement type (340 old and new state).
    void CountAchievement(int32_t type, uint32_t amount, std::vector<DevOutput>* out);
    // Whether the bag takes all of them at once, and putting them there.
    bool BagTakesAll(const RewardItems& items);
    void GiveAll(const RewardItems& items, std::vector<DevOutput>* out, bool announce = true);
    // Gives them and shows them once: the slots say nothing of their own and
    // 79 of kind 2 lists them (the client shows both, so both would show each
    // gain twice).
    void GiveShown(const RewardItems& items, std::vector<DevOutput>* out);
    // Whether the hero can pay a draw's price; refused when not.
    bool AffordDraw(unsigned short id, int32_t cost, std::vector<DevOutput>* out);
    // Draws `count` wins from a wheel; false (refused, nothing drawn kept)
    // when the bag cannot take them.
    bool DrawWins(unsigned short id, const std::vector<WheelRow>& wheel, uint32_t count, RewardItems* wins,
                  std::vector<DevOutput>* out);
    void OnBackpackAdd(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnUnitPage(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnQueryUnit(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnHeroMove(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The stage battle's requests (82, 260, 262, 275-280, 295, 296); the
    // world boss's entry (215, 82 to its gate) and, in the boss scene, 262,
    // 276 and 279 go to the world boss.
    void OnBattle(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The arena's requests (139-148), the rankings (157, 387, 388), the
    // surrender (271) and the duel's positions (394).
    void OnArena(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // A fight of the arena or a duel runs: its requests go there.
    void OnArenaFight(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The client is in the boss scene (268).
    void OnWorldBossEntered(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The town's own steps.
    int64_t TownStepIn(int64_t nowMs) const;
    // The newbie activity: a treasure bowl try (330), a newbie shop purchase
    // (331) and the bowl's state (333: the seconds left, 332, then the
    // winners).
    void OnNewbieReturnCharge(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnNewbieBuyGoods(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnNewbieQueryReward(std::vector<DevOutput>* out);
    // The skill requests (298-304): granted ones are answered with the same
    // packet (a raise, 300, with 299), a learn or raise after its costs are
    // taken; a learn or raise refused for a reason the client tells the
    // player gets the result packet with that text, other refusals are noted.
    void OnSkill(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // A new stage battle (260 {level, 1}, or the talk to the town's gate):
    // the level's access and costs are checked, the costs taken (113) and
    // the battle entered.
    void EnterStage(unsigned short id, uint32_t level, std::vector<DevOutput>* out);
    // A won battle's grade is kept once (the best one stays), and the win
    // counts toward the day.
    void RecordWin(std::vector<DevOutput>* out);
    // The hero's best grade on a level, 0 when not cleared.
    uint32_t GradeOf(uint32_t level) const;
    // After the leave (262) of a finished battle: its award (118).
    void Settle(DevBattle::Phase was, std::vector<DevOutput>* out);
    // Adds experience to the hero, levelling it up through the world's level
    // table: its new level (115) when it rose, then its experience (116).
    void GainHeroExp(uint32_t gain, std::vector<DevOutput>* out);
    // A chest after a won stage or arena battle (287 {index, price}).
    void OnChest(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // A treasure-box stage's box (270 {level}).
    void OnOpenBox(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // Puts on the equipment in a bag slot (69, operation 1).
    void PutOn(uint32_t slot, std::vector<DevOutput>* out);

    // ---- the forge family (DevSessionForge.cpp) ----
    // Forges the worn piece in a slot (69, operation 6): the attempts
    // alternate, success first; each one costs (113) and is answered with 78
    // {0 success, 1 failure}, a success after the piece's new state (63).
    void OnForge(uint32_t slot, bool payGold, std::vector<DevOutput>* out);
    // A magic piece from the magic bag onto the hero, or worn back into it
    // (69, operation 1 with wallet 5 or wallet 0 slots 7 to 10).
    void PutOnMagic(uint32_t bagSlot, std::vector<DevOutput>* out);
    void TakeOffMagic(uint32_t slot, std::vector<DevOutput>* out);
    // 77 {unit, wallet, slot}: the worn piece becomes its next grade.
    void OnAdvance(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // 72 {gem id, count}: two gems of a level into one of the next, count times.
    void OnComposeGems(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // 73 {unit, mode, piece slot, gem bag slot or hole}: 1 inlays, 0 takes out.
    void OnInlayGem(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // 74 {hole, piece slot}: the hole's gem and one more from the bag merge
    // into the next level in place.
    void OnInlayComposeGem(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // 76 {unit, piece slot}: a new empty hole, paid in gold; answered 76.
    void OnDigHole(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // 75 {unit, grade flag, gold flag, slot}: a magic piece's star or grade step.
    void OnForgeMagic(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The hero's ghost crystals (113, kind 2), when it has any: after the
    // magic bag's sort (65), which the magic equipment screen asks for.
    void SendCrystals(std::vector<DevOutput>* out);
    // Takes count of an item from a wallet, from its first slots on, telling
    // each slot (64); false (nothing taken) when there are fewer.
    bool TakeItems(unsigned wallet, uint32_t item, uint32_t count, std::vector<DevOutput>* out);
    // Adds count of an item to a wallet: onto a stack of it, else a free
    // slot (63); false when there is no room.
    bool AddItems(unsigned wallet, uint32_t item, uint32_t count, uint32_t slots, std::vector<DevOutput>* out);
    uint32_t CountItems(unsigned wallet, uint32_t item) const;
    // Takes copper and gold when both can be paid (113 for each taken).
    bool Pay(uint32_t copper, uint32_t gold, std::vector<DevOutput>* out);
    // Tells the client what a slot of the hero's wallet now holds (63).
    void PushSlot(unsigned wallet, uint32_t slot, std::vector<DevOutput>* out);
    // Puts goods into the first free bag slot (63); false when the bag is full.
    bool GiveToBag(uint32_t item, uint32_t count, std::vector<DevOutput>* out) override;
    // The same, the slot's stack change left out when `announce` is false.
    bool GiveToBagSaying(uint32_t item, uint32_t count, bool announce, std::vector<DevOutput>* out);
    bool BagHasRoom() override;
    // The hero's money as the arena takes and gives it (113).
    uint32_t Gold() const override { return m_gold; }
    void PayGold(uint32_t gold, std::vector<DevOutput>* out) override;
    void GainCopper(uint32_t copper, std::vector<DevOutput>* out) override;
    // A single value or currency of the hero as it now stands (113).
    void SendValue(int kind, uint32_t value, std::vector<DevOutput>* out);
    void Serve(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // Tells the combat value (113 of single value 24) when it is no longer
    // the one the client holds: at the loading's end (quietly) and whenever
    // what it is summed from changed; the arena and the rankings take it too.
    void TellCombat(std::vector<DevOutput>* out, bool quiet = false);
    bool m_loaded = false;      // the loading's subject pages are out
    bool m_combatTold = false;  // the client holds m_combatValue (snapshot or 113)
    uint32_t m_combatValue = 0;
    // Refuses a request with the result packet (9): the operation is the
    // request's id, with the failure bit.
    void Refuse(unsigned short id, const char* text, std::vector<DevOutput>* out) override;
    // The result (9) of an operation, failed, with the text.
    void PushFailure(unsigned operation, const char* text, std::vector<DevOutput>* out);
    // The goods in a slot of the hero's wallet on this connection, or null.
    WorldGoods* HeroGoods(unsigned wallet, uint32_t slot);
    // Sends subject pages from the next one on until a page asks for an
    // acknowledgement, or sends the end marker after the last page; then
    // what the pages do not carry (the hero's guild).
    void SendSubjects(std::vector<DevOutput>* out);
    // A page of the loading as the hero now stands; false for a subject whose
    // page is the world's as it is.
    bool HeroPage(const std::string& name, std::string* xml) const;
    bool NeedsHero(const char* what, std::vector<DevOutput>* out);
    // Records the hero that signed in: as the world starts it, then what
    // the store saved of it (null or empty: nothing).
    void SignIn(const WorldHero& hero, const SavedParts* saved = nullptr);
    // The hero as it now stands, for its load (40): the template's with the
    // session's money, level and bag, and its snapshot's values.
    WorldHero HeroNow(const WorldHero& base) const;
    // The saved ledger entries of the hero go into the ledgers that do not
    // hold it yet (before the Start functions), then the other saved parts
    // over what SignIn started from the world. A part that does not read is
    // noted and left as the world starts it. `replace`: the entries the
    // session holds are replaced by the saved ones (a missing one is noted).
    void LoadLedgerParts(const SavedParts& saved, bool replace = false);
    void LoadParts(const SavedParts& saved);
    // The hero back as saved; false when `saved` lacks a part or one does
    // not read.
    bool RestoreSaved(const SavedParts& saved);
    // Session clock times (ms) as wall-clock times and back; 0 and below
    // stay as they are (none, or not started).
    int64_t ToWallMs(int64_t ms) const;
    int64_t FromWallMs(int64_t ms) const;
    // The end of each running visit, from the page's visit starts.
    void ScheduleVisits();
    mutable int64_t m_wallOffsetMs = 0;
    mutable bool m_wallOffsetSet = false;
    // Parts that did not read at the last sign-in, for the transcript.
    std::vector<std::string> m_unreadParts;

    const DevWorld& m_world;
    // Where the signed-in hero started: the world for its own hero, the
    // start of its profession for a hero an account created (StartWorldOf).
    // What the hero has made starts from here; the tables stay m_world's.
    const DevWorld* m_start;
    const DevWorld& Start() const { return *m_start; }
    std::vector<WorldAccount>& m_accounts;
    std::function<void(const std::string&)> m_beforeSignIn;
    size_t m_accountLimit = c_MaxAccounts;
    bool m_handshaken = false;
    bool m_hero = false;  // an account with a hero signed in on this connection
    std::string m_heroName;
    _GUID m_heroGuid = {};
    // Where the hero stands: the map entry, then where it last walked to.
    int32_t m_heroX = 0;
    int32_t m_heroY = 0;
    // Signed in without a hero: the account that may create one.
    bool m_awaitingHero = false;
    std::string m_uid;
    std::string m_token;

    unsigned m_walletPages = 0;
    bool m_walletLimitNoted = false;

    bool m_awaitingAck = false;
    int m_expectedAck = 0;
    int m_series = 0;      // sequence A of the running subject exchange
    int m_nextSeries = 0;  // each restart gets the next one
    size_t m_nextSubject = 0;

    std::deque<FileTransfer> m_files;

    // The hero's missions on this connection, started from
    // the world and changed by the client's requests (not kept past it).
    std::map<uint32_t, int32_t> m_accepted;  // mission id -> progress
    std::set<uint32_t> m_completed;

    // The hero's wallets and pets as this connection changed them.
    WorldUnit m_heroUnit;
    uint32_t m_bagSlots = 0;
    std::vector<WorldBuddy> m_buddies;  // hired, slot k at k - 1
    unsigned m_profession = 0;
    // The hero's pets in the client's order (index k + 1 for the k-th), and
    // the re-roll offered for each pet index and not yet accepted. The rolls
    // come from one generator a session, seeded at its first roll.
    std::vector<WorldPet> m_pets;
    struct PetOffer {
        uint32_t strength = 0;
        uint32_t intelligence = 0;
        uint32_t physique = 0;
    };
    std::map<uint32_t, PetOffer> m_petOffers;
    std::mt19937 m_petRandom;
    bool m_petSeeded = false;

    // The hero's original spirit on this connection: its "CultureGod" page
    // (sent as it stands), the roll not yet accepted, and the potential.
    CultureState m_culture;
    uint32_t m_potential = 0;

    // The hero's famous persons on this connection: the "Famous" page, sent
    // as it stands (checked against the world's famous tables).
    FamousPage m_famous;
    // When each running visit ends (person id -> session clock ms), and the
    // generator its outcome is drawn from (seeded from the world's tables).
    std::map<uint32_t, int64_t> m_visitDueMs;
    std::minstd_rand m_visitRandom;

    // The town on this connection: whether the client has asked for its
    // units, the steps taken, each unit's place on its route and who left.
    bool m_townShown = false;
    int64_t m_nextStepMs = -1;
    uint32_t m_steps = 0;
    std::vector<size_t> m_routeAt;
    std::vector<bool> m_left;

    // The newbie activity on this connection: the signed-in hero's show name
    // (its own wins), tries used, the bought-goods bits and the bowl's
    // winners, newest last.
    std::string m_showName;
    uint32_t m_newbieCharge = 0;
    uint32_t m_newbieGoods = 0;
    std::vector<std::pair<std::string, uint32_t>> m_bowlWinners;

    // The signed-in hero's skills on this connection; its "Skill" page is
    // sent as they stand.
    DevSkillBook m_skills;

    // The hero's money, stamina, level and stage grades on this connection
    // (level id -> grade).
    uint32_t m_copper = 0;
    uint32_t m_gold = 0;
    uint32_t m_crystals = 0;
    // Forge attempts on this connection: even ones succeed, odd ones fail.
    uint32_t m_forgeAttempts = 0;
    uint32_t m_stamina = 0;
    uint32_t m_heroLevel = 0;
    std::map<uint32_t, uint32_t> m_grades;
    // The chests of the current battle, by kind (0 free, 1 paid): how many
    // were opened and which indexes.
    static constexpr int c_ChestsPerKind = 4;
    uint32_t m_chestsTaken[2] = {0, 0};
    bool m_chestOpened[2][c_ChestsPerKind] = {};
    // The arena fight whose chests the counters above hold (0: none).
    uint32_t m_chestInstance = 0;
    bool m_winRecorded = false;

    // The shops on this connection: the hero's charged gold and VIP level,
    // the store's purchase counts (goods id -> today, total), the VIP gift
    // bags bought, and the treasure list in wallet 3 (slot k holds entry k
    // of m_treasure) with its renewal: draws made, whether it was filled,
    // when it renews (-1: the next step starts the clock) and the last step.
    uint32_t m_totalGold = 0;
    uint32_t m_vipLevel = 0;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> m_storeBought;
    std::set<uint32_t> m_vipGifts;
    struct TreasureSlot {
        WorldTreasureGoods goods;
        bool bought = false;
    };
    std::vector<TreasureSlot> m_treasure;
    uint32_t m_treasureDraws = 0;
    bool m_treasureFilled = false;
    int64_t m_treasureDueMs = -1;
    int64_t m_lastStepMs = -1;
    uint32_t m_orders = 0;

    // Chat and mail on this connection: the voice ids handed out and the
    // kept voice data (id -> bytes), the train pills (Drug) mails brought,
    // and the tips and mails taken.
    uint32_t m_lastVoiceId = 0;
    std::map<uint32_t, std::vector<char>> m_voices;
    uint32_t m_drug = 0;
    std::set<uint64_t> m_takenTips;
    std::set<int64_t> m_takenMails;

    // The hero's guild on this connection (in memory only): the guild it
    // founded with its members, applicants and skills, and the hero's own
    // guild values, which stay without a guild.
    struct GuildMember {
        std::string name;
        uint32_t level = 1;
        uint32_t profession = 0;
        uint32_t position = 3;  // 1 master, 2 elder, 3 member
        uint32_t contribution = 0;
        uint32_t combat = 0;
    };
    struct GuildApplicant {
        std::string name;
        uint32_t level = 1;
        uint32_t profession = 0;
    };
    struct GuildSkillSlot {
        uint32_t record = 0;
        uint32_t progress = 0;
    };
    struct SessionGuild {
        bool member = false;  // the hero is in its guild
        std::string name;
        std::string announcement;
        uint32_t level = 1;
        uint32_t exp = 0;
        uint32_t savings = 0;
        bool closed = false;
        std::vector<GuildMember> members;
        std::vector<GuildApplicant> applicants;
        std::vector<GuildSkillSlot> skills;
        // The hero's own: contribution, what of it may be spent, today's
        // prayers and stamina, the guilds applied to.
        uint32_t contribution = 0;
        uint32_t spendable = 0;
        uint32_t prayers = 0;
        bool staminaTaken = false;
        std::vector<std::string> applications;
        // The town's chat player applies once: pending until its step is due
        // (-1: the next step starts the clock).
        bool applicantPending = false;
        int64_t applicantDueMs = -1;
    };
    SessionGuild m_guild;

    // The hero's friends and home on this connection (in memory only),
    // started from the world at the sign-in. Growing crops and praying
    // goddesses keep the clock time their timers run out.
    struct HomeField {
        WorldFarmField field;
        int64_t ripeAtMs = 0;
    };
    struct HomeFarm {
        std::string owner;
        int32_t petHouse = 0;
        uint32_t throne = 0;
        std::string guest;
        int64_t prayerEndMs = 0;
        std::vector<HomeField> fields;
    };
    struct SessionHome {
        std::vector<WorldSocietyEntry> society;
        std::vector<HomeField> fields;
        int32_t feedCount = 0;
        uint32_t chickenState = 0;
        uint32_t steals = 0;
        std::vector<std::string> cleaned;        // pet houses the hero cleaned today
        std::map<std::string, uint32_t> stolen;  // friend -> fields stolen from today
        std::string host;                        // whose throne the hero's goddess prays at
        int64_t prayerEndMs = 0;
        std::string guest;                       // whose goddess prays at the hero's throne
        std::vector<HomeFarm> farms;
        uint32_t exp = 0;
        uint32_t vitality = 0;
        std::set<uint64_t> tips;  // "_PlantRipe" notices not taken yet
        uint64_t lastTip = 0;
    };
    SessionHome m_home;
    std::function<int64_t()> m_clock;

    // The rewards (DevSessionRewards.cpp): the tables, read at the first
    // sign-in, the ledger and the signed-in hero's entry in it.
    WorldRewards m_rewardTables;
    bool m_rewardTablesRead = false;
    RewardLedger m_ownRewards;
    RewardLedger* m_rewardLedger = &m_ownRewards;
    RewardState* m_rewards = nullptr;

    // The day's activeness, daily missions and the world map
    // (DevSessionActive.cpp): the tables, the ledger and the hero's entry.
    ActiveTables m_activeTables;
    bool m_activeTablesRead = false;
    ActiveLedger m_ownActive;
    ActiveLedger* m_activeLedger = &m_ownActive;
    ActiveState* m_active = nullptr;
    // The town the hero is in: 0 the first (m_world.town), k the world's
    // other town k - 1, whose units' state is kept here while the hero stays.
    size_t m_townAt = 0;
    std::string m_townScene;  // the scene of a town other than the first
    std::vector<bool> m_otherLeft;
    std::vector<size_t> m_otherRouteAt;

    DevBattle m_battle;
    DevWorldBoss m_worldBoss;
    DevArena m_arena;

    // ---- the game activities (DevSessionActivity.cpp) ----
public:
    // Where the heroes' activity days are kept, as the tower ledger: a
    // server hands every session the same one. Set before the login.
    void SetActivityLedger(ActivityLedger* ledger);
    // The tables, when the caller read them; otherwise the session reads them
    // at its first sign-in.
    void SetActivityTables(const ActivityTables& tables);
    // The signed-in hero's activity days, or null.
    const ActivityState* Activities() const { return m_activities; }

private:
    void StartActivities();
    // The "Activity" page as the hero's days stand; false for other subjects.
    bool ActivityPage(const std::string& name, std::string* xml) const;
    // 329 requests: the states (6) tell each running activity (329 {id, 0});
    // an entry (1) is checked and answered 329 {id, 1}; one more entry (4)
    // is paid and answered 329 {id, 5}. Refusals go with the result (9).
    void OnGameActivity(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void EnterGameActivity(uint32_t id, std::vector<DevOutput>* out);
    void BuyActivityEntry(uint32_t id, std::vector<DevOutput>* out);
    // The battle of an entered battle-type activity was won: it counts and
    // the client is told 329 {id, 2}.
    void FinishEnteredActivity(std::vector<DevOutput>* out);
    // Counts one entry of today (saturating).
    void CountActivityEntry(uint32_t id);

    ActivityTables m_activityTables;
    bool m_activityTablesRead = false;
    ActivityLedger m_ownActivities;
    ActivityLedger* m_activityLedger = &m_ownActivities;
    ActivityState* m_activities = nullptr;
    // The battle-type activity entered on this sign-in whose battle is not
    // won yet (0: none).
    uint32_t m_enteredActivity = 0;
    // ---- end of the game activities ----

    // ---- timed stamina, online award, monthly card (DevSessionTimed.cpp) ----
public:
    // Where the heroes' timed rewards are kept, as the reward ledger: a
    // server hands every session the same one. Set before the login.
    void SetTimedLedger(TimedLedger* ledger);
    // The tables, when the caller read them; otherwise the session reads them
    // at its first sign-in.
    void SetTimedTables(const TimedTables& tables);
    // The signed-in hero's timed rewards, or null.
    const TimedState* Timed() const { return m_timed; }

private:
    void StartTimed();
    // The "FixTime", "OnlineAward" and "MonthlyCard" pages as the hero's
    // state stands; false for other subjects.
    bool TimedPage(const std::string& name, std::string* xml) const;
    // A main-scene entry (209): the next step tells the fixed-time state
    // (323), and after the sign-in the monthly card's (336).
    void OnTownEntered(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // A stamina claim (322): stamina (113) and the taken flags (324).
    void OnFixTimeStamina(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The card's gold of the day (335): gold (113) and 335 {days, 1}.
    void OnMonthlyCardGold(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The thief event's transfer (366): 366 {1, 0} and the map entry (44).
    void OnThiefTransfer(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The online award: taken (369: goods, 79 kind 2, 369), its state (370),
    // and 371 on the clock when a countdown ends.
    void OnOnlineAward(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void OnOnlineAwardState(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    void SendOnlineAwardState(std::vector<DevOutput>* out);
    int64_t TimedStepIn(int64_t nowMs) const;
    void StepTimed(int64_t nowMs, std::vector<DevOutput>* out);

    TimedTables m_timedTables;
    bool m_timedTablesRead = false;
    TimedLedger m_ownTimed;
    TimedLedger* m_timedLedger = &m_ownTimed;
    TimedState* m_timed = nullptr;
    // This sign-in: a main scene was entered and its states told, the card's
    // state was sent, the next award's end of countdown was told (371).
    bool m_townEntered = false;
    bool m_entryTold = true;
    bool m_cardSent = false;
    bool m_awardNoticed = false;
    // ---- end of timed stamina, online award, monthly card ----

    // ---- login rewards and redeem codes (DevSessionLogin.cpp) ----
public:
    // Where the heroes' login rewards are kept, as the reward ledger: a
    // server hands every session the same one. Set before the login.
    void SetLoginRewardLedger(LoginRewardLedger* ledger);
    // The tables, when the caller read them; otherwise the session reads them
    // at its first sign-in.
    void SetLoginRewardTables(const LoginRewardTables& tables);
    // The signed-in hero's login rewards, or null.
    const LoginRewardState* LoginRewards() const { return m_login; }

private:
    void StartLoginRewards();
    // The "RewardSubject" and "LoginSevenSubject" pages as the hero's state
    // stands; false for other subjects.
    bool LoginRewardPage(const std::string& name, std::string* xml) const;
    // A main-scene entry (209): the next step tells the login values.
    void OnLoginTownEntered(const uint8_t* frame, size_t length);
    // 239 {index, kind}: a day card (0), a series prize (1), the award flag (2).
    void OnLandReward(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // 384 {1, day}: the seven-day gift of today.
    void OnLoginSevenDay(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // 238 {index}: a cumulative login gift.
    void OnTotalLoginGift(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // 213 {code}: a redeem code.
    void OnRedeemCode(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);
    // The sign-in page again (41 without acknowledgement), as it now stands.
    void PushRewardPage(std::vector<DevOutput>* out);
    int64_t LoginStepIn(int64_t nowMs) const;
    void StepLogin(int64_t nowMs, std::vector<DevOutput>* out);

    LoginRewardTables m_loginTables;
    bool m_loginTablesRead = false;
    LoginRewardLedger m_ownLogin;
    LoginRewardLedger* m_loginLedger = &m_ownLogin;
    LoginRewardState* m_login = nullptr;
    // A main-scene entry waits for its login values.
    bool m_loginEntryPending = false;
    // ---- end of login rewards and redeem codes ----
};

// The tables a session otherwise reads from the world folder at its first
// sign-in, read once for every session of a server. A table that does not
// read is left to each session, which then fails to read it as before.
struct DevSessionTables {
    WorldRewards rewards;
    ActiveTables active;
    TowerTables tower;
    ActivityTables activity;
    TimedTables timed;
    LoginRewardTables loginRewards;
    bool rewardsRead = false;
    bool activeRead = false;
    bool towerRead = false;
    bool activityRead = false;
    bool timedRead = false;
    bool loginRewardsRead = false;

    void Load(const DevWorld& world);
    // Before the session's first frame.
    void HandTo(DevSession& session) const;
};

}  // namespace devserver
