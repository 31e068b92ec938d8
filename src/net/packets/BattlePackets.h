#pragma once
// Packets of the battle scene's flow: entering a stage, time-prison floor or
// next scene, waves, results, chests, awards and leaving.

#include <vector>

#include "base/XString.h"
#include "net/NetPacket.h"

namespace Tessarine {

// One monster of a wave.
struct MonsterFlash {
    // Monsters accepted in one wave; a larger count fails the read.
    static constexpr unsigned int c_MaxPerWave = 4096;

    MonsterFlash() : battleId(0), monsterId(0), x(0), y(0) {}
    bool Read(const NetReadStream& in);
    void Write(NetWriteStream& out) const;

    unsigned int battleId;
    unsigned int monsterId;  // battle NPC record id
    unsigned int x;          // position in the battle map
    unsigned int y;
};

// A wave's monsters: a varint count, then the records.
typedef std::vector<MonsterFlash> MonsterFlashList;

// A stage or tutorial battle begins (id 260).
class NetPacket_EnterBattleScene : public NetPacket {
public:
    explicit NetPacket_EnterBattleScene(unsigned short packetId)
        : NetPacket(packetId), heroBattleId(0), battleInstanceId(0), levelId(0), sceneId(0), tutorial(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int heroBattleId;
    unsigned int battleInstanceId;
    unsigned int levelId;    // stage difficulty-level record id
    unsigned int sceneId;    // battle scene record id
    unsigned char tutorial;  // non-zero: tutorial battle field and HUD
    MonsterFlashList monsters;
};

// The next scene of the same stage (id 261).
class NetPacket_EnterNextBattleScene : public NetPacket {
public:
    explicit NetPacket_EnterNextBattleScene(unsigned short packetId)
        : NetPacket(packetId), sceneId(0), reserved1(0), reserved2(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int sceneId;
    unsigned int reserved1;  // not read by the client
    unsigned int reserved2;  // not read by the client
    MonsterFlashList monsters;
};

// A time-prison floor begins (id 267).
class NetPacket_EnterTimePrision : public NetPacket {
public:
    explicit NetPacket_EnterTimePrision(unsigned short packetId)
        : NetPacket(packetId), heroBattleId(0), battleInstanceId(0), sceneId(0), floor(0), reserved() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int heroBattleId;
    unsigned int battleInstanceId;
    unsigned int sceneId;
    unsigned int floor;  // shown by the HUD's time-prison panel
    MonsterFlashList monsters;
    unsigned int reserved[3];  // after the wave; not read by the client
};

// The battle is over: back to the main world (id 262).
class NetPacket_LeaveBattleScene : public NetPacket {
public:
    explicit NetPacket_LeaveBattleScene(unsigned short packetId)
        : NetPacket(packetId), x(0), y(0), adviceA(0), adviceB(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    int x;  // hero position in the main scene
    int y;
    unsigned int adviceA;  // both non-zero: the battle-fail advice opens
    unsigned int adviceB;
};

// A new wave (id 293).
class NetPacket_FlashMonster : public NetPacket {
public:
    explicit NetPacket_FlashMonster(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    MonsterFlashList monsters;
};

// The battle is won (id 284).
class NetPacket_BattleCompleteResult : public NetPacket {
public:
    explicit NetPacket_BattleCompleteResult(unsigned short packetId)
        : NetPacket(packetId), result(0), reserved64(0), reservedA(), duration(0), reservedB(),
          customCoin1(0), customCoin2(0), resultExtra(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int result;               // kept by the result screen
    unsigned long long reserved64;     // not read by the client
    unsigned int reservedA[3];         // not read by the client
    unsigned int duration;             // fight duration in seconds
    unsigned int reservedB[2];         // not read by the client
    unsigned int customCoin1;          // the HUD's custom coins
    unsigned int customCoin2;
    unsigned int resultExtra;          // kept by the result screen
};

// An arena or duel battle is over (id 288).
class NetPacket_JJCBattleCompleteResult : public NetPacket {
public:
    explicit NetPacket_JJCBattleCompleteResult(unsigned short packetId)
        : NetPacket(packetId), win(0), duration(0), customCoin(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned char win;      // non-zero: the hero won
    unsigned int duration;  // fight duration in seconds
    unsigned int customCoin;
};

// The content of one chest opened on the result screen (id 287).
class NetPacket_ResultAward : public NetPacket {
public:
    explicit NetPacket_ResultAward(unsigned short packetId)
        : NetPacket(packetId), itemId(0), itemCount(0), chestKind(0), chestIndex(0), openedCount(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int itemId;       // 0 = the chest held nothing
    unsigned int itemCount;
    unsigned int chestKind;    // 0 free chest, other values gold chest
    unsigned int chestIndex;
    unsigned int openedCount;  // chests of that kind opened so far in this battle
};

// Awards of a battle, a chest or one dungeon sweep (id 118).
class NetPacket_BattleAward : public NetPacket {
public:
    // Kinds the client acts on.
    static constexpr unsigned char c_KindBattleResult = 255;
    static constexpr unsigned char c_KindChestAward = 129;
    static constexpr unsigned char c_KindSweep = 128;
    // Lists longer than these fail the read.
    static constexpr unsigned int c_MaxStrings = 1024;
    static constexpr unsigned int c_MaxItems = 1024;

    struct Item {
        Item() : itemId(0), count(0) {}
        unsigned int itemId;
        unsigned int count;
    };

    explicit NetPacket_BattleAward(unsigned short packetId)
        : NetPacket(packetId), copper(0), reserved(0), secondAmount(0), experience(0), kind(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    int copper;        // -1 (all bits set) marks a lost battle
    int reserved;      // not read by the client
    int secondAmount;  // shown only when non-zero
    int experience;    // gained by each role shown
    unsigned char kind;
    std::vector<kdx_singlebyte::XString> strings;  // not read by the client
    std::vector<Item> items;
};

// Enter a battle activity (id 364, to the server).
class NetPacket_BattleActivityServer : public NetPacket {
public:
    explicit NetPacket_BattleActivityServer(unsigned short packetId)
        : NetPacket(packetId), unitId(0), activityId(0), doubleMode(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int unitId;       // battle-activity unit record id
    unsigned int activityId;   // game-activity id of the activity screen
    unsigned char doubleMode;  // 1 = on: the copper cost is doubled
};

}  // namespace Tessarine
