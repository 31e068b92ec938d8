/*
 * Checks that battle packets turn into byte strings worked out by hand and can be read back from
 * them. Values up to 127 take one byte, value * 2; two-byte values are (value << 2) | 1 with the
 * low byte first, so 1001 becomes 4005 = 0x0fa5, listed as 0xa5, 0x0f. The rows of kCases join a
 * direction, an id, a builder and the expected bytes, and one test feeds them to the shared
 * helpers. Other tests cover the class per id and direction, the limit on attack targets and the
 * text form of a report.
 */
#include <gtest/gtest.h>

#include <memory>

#include "net/packets/CombatPackets.h"
#include "PacketTestSupport.h"

namespace combatpackets_test {

using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacket;
using Tessarine::NetPacketClass;
using Tessarine::NetPacketRegistry;
using Tessarine::NetPacket_BattleBuffAdd;
using Tessarine::NetPacket_BattleBuffCount;
using Tessarine::NetPacket_CastSkill;
using Tessarine::NetPacket_CastSkill_Player;
using Tessarine::NetPacket_CastSkill_S2C;
using Tessarine::NetPacket_RoleDead;
using Tessarine::NetPacket_SkillAttack;
using packet_test_support::Bytes;
using packet_test_support::Cat;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRefused;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::Describe;
using packet_test_support::Frame;
using packet_test_support::IdClass;
using packet_test_support::ReadFrame;
using packet_test_support::RefusedCase;
using packet_test_support::Repeat;
using packet_test_support::Written;

const NetDirection kIn = NetDirection_Received;
const NetDirection kOut = NetDirection_Sent;

// Every field of an attack report but the targets: projectile, instance 3,
// caster 4, origin (100, 128), skill 1001, caster cell (5, 6), unset 0, CD 1500.
const Bytes kAttackHead = {0x02, 0x06, 0x08, 0xc8, 0x01, 0x02, 0xa5, 0x0f, 0x0a, 0x0c, 0x00, 0x71, 0x17};

// Must stay in step with kAttackHead, which holds the same values as bytes. The ninth field is not
// set here and is the 0x00 ahead of cd. originX 100 fits one byte, 0xc8, while originY 128 needs
// two: (128 << 2) | 1 = 513 = 0x0201.
void FillAttackHead(NetPacket_SkillAttack& p) {
    p.source = NetPacket_SkillAttack::c_SourceProjectile;
    p.battleInstanceId = 3;
    p.casterBattleId = 4;
    p.originX = 100;
    p.originY = 128;
    p.skillId = 1001;
    p.casterX = 5;
    p.casterY = 6;
    p.cd = 1500;
}

// kAttackHead has to stay above this table: objects in one file are initialised in order of
// definition, and Cat reads it while the rows are built. The builders ignore their id argument and
// repeat the id of the row, so both numbers must change together.
const CodecCase kCases[] = {
    {"CastSkill", kOut, 272,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         // Fields 6 and 7 are left as constructed: they go out as 0.
         auto p = std::make_unique<NetPacket_CastSkill>(272);
         p->skillId = 1001;
         // 300 is past the one-byte range: (300 << 2) | 1 = 1201 = 0x04b1, sent as 0xb1, 0x04.
         p->battleInstanceId = 300;
         p->casterBattleId = 1;
         p->casterX = 10;
         p->casterY = 20;
         p->castTime = 500;
         return p;
     },
     {0xa5, 0x0f, 0xb1, 0x04, 0x02, 0x14, 0x28, 0x00, 0x00, 0xd1, 0x07}},
    {"SkillAttack", kOut, 276,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_SkillAttack>(276);
         FillAttackHead(*p);
         // The count goes out ahead of the entries, 2 as 0x04, and three bytes per target follow
         // in the order battleId, x, y.
         p->targetCount = 2;
         p->targets[0].battleId = 2;
         p->targets[0].x = 7;
         p->targets[0].y = 8;
         p->targets[1].battleId = 3;
         // x of this target is left unset and gives the 0x00 between 0x06 and 0xfe. 127 is the
         // largest value that still fits one byte.
         p->targets[1].y = 127;
         return p;
     },
     Cat({kAttackHead, {0x04, 0x04, 0x0e, 0x10, 0x06, 0x00, 0xfe}})},
    {"SkillAttack without targets", kOut, 276,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_SkillAttack>(276);
         // targetCount keeps its constructed 0, so the report ends with the count byte and no
         // target follows.
         FillAttackHead(*p);
         return p;
     },
     Cat({kAttackHead, {0x00}})},
    {"CastSkill_S2C", kIn, 273,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_CastSkill_S2C>(273);
         p->skillId = 9;
         p->battleInstanceId = 300;
         p->casterBattleId = 1;
         return p;
     },
     {0x12, 0xb1, 0x04, 0x02}},
    {"CastSkill_Player", kIn, 274,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_CastSkill_Player>(274);
         p->skillId = 9;
         p->casterBattleId = 2;
         // 16384 is the first value that needs three bytes: (16384 << 3) | 3 = 131075 = 0x020003,
         // sent as 0x03, 0x00, 0x02.
         p->targetX = 16384;
         p->targetY = 0;
         return p;
     },
     {0x12, 0x04, 0x03, 0x00, 0x02, 0x00}},
    {"RoleDead", kIn, 278,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_RoleDead>(278);
         p->battleId = 127;
         return p;
     },
     {0xfe}},
    {"BattleBuffAdd", kIn, 289,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_BattleBuffAdd>(289);
         p->key = 99;
         p->battleId = 1;
         p->buffId = 77;
         p->count = 3;
         p->duration = 0;
         // Zigzag maps -1 to 1, which then goes out doubled as 0x02.
         p->serverValue = -1;
         return p;
     },
     // Five unsigned fields, the last one zigzag.
     {0xc6, 0x02, 0x9a, 0x06, 0x00, 0x02}},
    {"BattleBuffCount", kIn, 290,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_BattleBuffCount>(290);
         p->key = 99;
         p->battleId = 1;
         p->count = 0;
         return p;
     },
     {0xc6, 0x02, 0x00}},
};

TEST(CombatPackets, RoundTripsThroughHandMadeBytes) {
    for (const CodecCase& c : kCases) {
        CheckRoundTrip(c);
        CheckEveryCut(c);
    }
}

// The direction is part of the key: 275 is NetPacket_Null when sent but NetPacket_Int when
// received, and 280 differs in the same way.
TEST(CombatPackets, IdsCarryTheClassesOfTheirDirection) {
    const IdClass ids[] = {
        {kOut, 272, "NetPacket_CastSkill"},
        {kOut, 276, "NetPacket_SkillAttack"},
        {kOut, 275, "NetPacket_Null"},
        {kOut, 277, "NetPacket_Null"},
        {kOut, 279, "NetPacket_Null"},
        {kOut, 280, "NetPacket_Null"},
        {kIn, 273, "NetPacket_CastSkill_S2C"},
        {kIn, 274, "NetPacket_CastSkill_Player"},
        {kIn, 275, "NetPacket_Int"},
        {kIn, 278, "NetPacket_RoleDead"},
        {kIn, 279, "NetPacket_Null"},
        {kIn, 280, "NetPacket_IntInt"},
        {kIn, 281, "NetPacket_Int"},
        {kIn, 282, "NetPacket_Int"},
        {kIn, 289, "NetPacket_BattleBuffAdd"},
        {kIn, 290, "NetPacket_BattleBuffCount"},
        {kIn, 291, "NetPacket_Null"},
    };
    CheckIdClasses(ids);
}

TEST(CombatPackets, TwentyTargetsAtMost) {
    // One target with battleId 1, x 2 and y 3, each doubled on the wire.
    const Bytes target = {0x02, 0x04, 0x06};
    const RefusedCase refused[] = {
        // 21 complete targets: the bytes are there, the array is not.
        {"21 targets", kOut, 276, Cat({kAttackHead, {0x2a}, Repeat(target, 21)})},
        {"huge target count", kOut, 276, Cat({kAttackHead, {0xef, 0xff, 0xff, 0xff, 0x1f}})},
        // Two announced, one there.
        {"short targets", kOut, 276, Cat({kAttackHead, {0x04}, target})},
    };
    for (const RefusedCase& r : refused) CheckRefused(r);

    // The largest accepted report: 0x28 is a count of 20. The same frame serves below as the
    // expected output of the oversized packet.
    const Bytes twenty = Frame(276, Cat({kAttackHead, {0x28}, Repeat(target, 20)}));
    NetPacket_SkillAttack read(0);
    // A failed ASSERT leaves the test here, so the checks below do not look at fields that were
    // never read.
    ASSERT_TRUE(ReadFrame(read, twenty));
    ASSERT_EQ(read.targetCount, NetPacket_SkillAttack::c_MaxTargets);
    // Index 19 is the last slot, which shows that reading goes right up to the limit.
    EXPECT_EQ(read.targets[19].battleId, 1u);
    EXPECT_EQ(read.targets[19].y, 3u);

    // A count beyond the array writes only the targets the array holds.
    NetPacket_SkillAttack over(276);
    FillAttackHead(over);
    // Fills the whole array with the values behind the target bytes, so that the result can equal
    // the twenty-target frame.
    for (NetPacket_SkillAttack::TargetInfo& t : over.targets) {
        t.battleId = 1;
        t.x = 2;
        t.y = 3;
    }
    // The expected frame carries 0x28, so the count itself must be written as 20 too; a count of
    // 25 before 20 entries would make the frame unreadable.
    over.targetCount = 25;
    EXPECT_EQ(Written(over), twenty);
}

TEST(CombatPackets, DescribesAnAttackReport) {
    const NetPacketClass* cls = NetPacketRegistry::Instance().Find(kOut, 276);
    // cls is dereferenced below, so a missing class has to end the test here.
    ASSERT_NE(cls, nullptr);
    NetPacket_SkillAttack p(276);
    FillAttackHead(p);
    p.targetCount = 1;
    p.targets[0].battleId = 2;
    p.targets[0].x = 7;
    p.targets[0].y = 8;
    // The ninth field appears in the text as unset9=0 although nothing sets it, and the targets
    // are listed up to targetCount, here one.
    EXPECT_EQ(Describe(*cls, p),
              "source=1 battleInstanceId=3 casterBattleId=4 originX=100 originY=128 skillId=1001 casterX=5 casterY=6 "
              "unset9=0 cd=1500 targets=[{battleId=2 x=7 y=8}]");
}

}  // namespace combatpackets_test
