// The server's combat events through the receive dispatch: each reaches the
// running field or the lead hero's controller, and is dropped outside a
// battle, for another battle instance or for a unit the field lacks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeroBattleTestSupport.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "battle/BuffAttribute.h"
#include "battle/CombatPacketHandlers.h"
#include "battle/HeroBattleManager.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/packets/CombatPackets.h"
#include "support/GameTestSupport.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMHeroUnit.h"

namespace combat_packet_handlers_test {

using battle_field_test_support::ProbeController;
using Tessarine::QMBattleNpc;
using Tessarine::QMHeroUnit;

// Sends combat packets through the game's receive dispatch and checks what the battle units and
// the lead hero make of them. SetUp registers the handlers on top of the battle fixture, and each
// test then fills a packet, hands it to Receive and compares the notes its probes took. Take also
// empties a probe, so every comparison covers just the packets received since the last one. The
// listed ids are the slots TearDown has to clear again.
const unsigned short kIds[] = {273, 274, 275, 278, 279, 280, 281, 282, 289, 290, 291};

stl::shared_ptr<Tessarine::BattleManager> MakeNormal(QMHeroUnit* hero) {
    // A plain function, because AddFightingHero is given its address to build the hero's
    // controller.
    return Tessarine::HeroBattleManager_Normal::make(hero);
}

class CombatPacketHandlersTest : public hero_battle_test_support::HeroBattleFixture {
protected:
    void SetUp() override {
        HeroBattleFixture::SetUp();
        Tessarine::RegisterCombatPacketHandlers();
    }
    void TearDown() override {
        // The handler slots are static and outlive the fixture, so an id left out of kIds would
        // keep its handler into later tests.
        for (unsigned short id : kIds) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        HeroBattleFixture::TearDown();
    }
    void Receive(Tessarine::NetPacket& packet) { test_support::ReceiveGamePacket(*app, packet); }
    void ReceiveInt(unsigned short id, int value) {
        Tessarine::NetPacket_Int packet(id);
        packet.n1 = value;
        Receive(packet);
    }
    void ReceiveNull(unsigned short id) {
        Tessarine::NetPacket_Null packet(id);
        Receive(packet);
    }
};

TEST_F(CombatPacketHandlersTest, FieldEventsReachTheUnitsControllers) {
    stl::shared_ptr<QMBattleNpc> wolf = AddMonster(5);
    ProbeController* probe5 = ProbeOf(*wolf);
    // The 1 puts this unit in the other party from the wolf, which the 282 check below depends on.
    stl::shared_ptr<QMBattleNpc> player = AddMonster(6, 1);
    ProbeController* probe6 = ProbeOf(*player);

    Tessarine::NetPacket_CastSkill_S2C cast(273);
    cast.skillId = 601;
    // Sent twice, the packet differs only in its instance id, so that id alone decides between
    // dropped and delivered.
    cast.battleInstanceId = battle_field_test_support::kInstanceId + 1;
    cast.casterBattleId = 5;
    Receive(cast);
    EXPECT_TRUE(probe5->Take().empty()) << "another battle instance";
    cast.battleInstanceId = battle_field_test_support::kInstanceId;
    Receive(cast);
    EXPECT_EQ(std::vector<std::string>{"server cast 601"}, probe5->Take());

    // No instance id is set here, and the cast still reaches unit 6, with its target cell in the
    // note.
    Tessarine::NetPacket_CastSkill_Player other(274);
    other.skillId = 602;
    other.casterBattleId = 6;
    other.targetX = 3;
    other.targetY = 4;
    Receive(other);
    EXPECT_EQ(std::vector<std::string>{"player cast 602 (3,4)"}, probe6->Take());

    Tessarine::NetPacket_RoleDead dead(278);
    dead.battleId = 5;
    Receive(dead);
    EXPECT_EQ(std::vector<std::string>{"dead"}, probe5->Take());
    ReceiveInt(282, 6);
    EXPECT_EQ(std::vector<std::string>{"dead"}, probe6->Take()) << "282 looks in both parties";
    // Both death packets are repeated with 99, an id no unit was added under; neither probe may
    // note anything.
    ReceiveInt(282, 99);
    dead.battleId = 99;
    Receive(dead);
    EXPECT_TRUE(probe5->Take().empty() && probe6->Take().empty()) << "units the field lacks";
}

TEST_F(CombatPacketHandlersTest, BuffsComeAndCountThroughTheField) {
    stl::shared_ptr<QMBattleNpc> wolf = AddMonster(5);
    std::vector<int> counts;
    wolf->controller->event += KDX::Delegate<void(Tessarine::BattleEvent, int)>(
        [&counts](Tessarine::BattleEvent e, int v) {
            // Other battle events share this delegate, so only the buff counts are kept.
            if (e == Tessarine::BattleEvent_BuffsChanged) counts.push_back(v);
        });
    const auto& buffs =
        Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::BuffAttribute>("db/BuffAttribute.xml");
    ASSERT_FALSE(buffs.records.empty());
    // Taking the first record keeps the test free of any particular buff id in the table.
    const Tessarine::BuffAttribute* record = buffs.records.front().get();
    Tessarine::NetPacket_BattleBuffAdd add(289);
    add.key = 7;
    add.battleId = 5;
    add.buffId = record->ID;
    Receive(add);
    EXPECT_TRUE(wolf->controller->HasBuff(7));

    Tessarine::NetPacket_BattleBuffCount count(290);
    count.key = 7;
    count.battleId = 5;
    count.count = 3;
    Receive(count);
    // A count of 0 removes the buff. The listener sees 1 for the add, then 3, then 0, and a last 0
    // for the unknown key 8, which reuses this count.
    count.count = 0;
    Receive(count);
    EXPECT_FALSE(wolf->controller->HasBuff(7));
    count.key = 8;  // not there: still told
    Receive(count);
    EXPECT_EQ((std::vector<int>{1, 3, 0, 0}), counts);
}

TEST_F(CombatPacketHandlersTest, HeroEventsReachTheLeadHerosController) {
    // The 10 in the price note below is entry 1 of this list.
    Tessarine::theAtt.hpRegainList = {5, 10};
    const char* page = "<Skill Active=\"801\" Passive=\"850\" c0=\"801\" XP=\"850\"/>";
    stl::shared_ptr<QMHeroUnit> hero = AddFightingHero(100.0f, &MakeNormal, page);

    ReceiveInt(275, 1);
    EXPECT_TRUE(controller->IsXPMode());
    ReceiveInt(275, 0);
    EXPECT_FALSE(controller->IsXPMode());

    hero->SetLife(100);
    hero->SetMana(0);
    Tessarine::NetPacket_IntInt regain(280);
    // Regain adds to what the hero has: life 100 + 50 = 150, mana 0 + 20 = 20. Packet 281 further
    // down replaces life instead, so 150 becomes 77.
    regain.n1 = 50;
    regain.n2 = 20;
    Receive(regain);
    EXPECT_EQ(150u, hero->life);
    EXPECT_EQ(20u, hero->mana);
    EXPECT_EQ("potion price 1 10", probe.Take().back());

    ReceiveInt(281, 77);
    EXPECT_EQ(77u, hero->life);

    controller->OnDead();
    // Throws away the notes of the death, so that the revival is compared alone.
    probe.Take();
    ReceiveNull(279);
    EXPECT_FALSE(hero->IsDead());
    EXPECT_EQ(1u, controller->GetReviveCount());
    EXPECT_EQ(std::vector<std::string>{"revie"}, probe.Take());

    ReceiveNull(291);
    EXPECT_EQ(std::vector<std::string>{"pet buff end"}, probe.Take());
}

TEST_F(CombatPacketHandlersTest, OutsideABattleEverythingIsDropped) {
    stl::shared_ptr<QMBattleNpc> wolf = AddMonster(5);
    ProbeController* probe5 = ProbeOf(*wolf);
    // Unit 5 is still on the field and the ids are valid, so the missing battle scene is the one
    // reason for the drops.
    app->setBattleScene(nullptr);
    Tessarine::NetPacket_RoleDead dead(278);
    dead.battleId = 5;
    Receive(dead);
    ReceiveInt(282, 5);
    ReceiveNull(291);
    EXPECT_TRUE(probe5->Take().empty());
    EXPECT_TRUE(probe.Take().empty());

    // Without a controller on the lead hero the hero's events go nowhere.
    app->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    ReceiveNull(279);
    Tessarine::NetPacket_IntInt regain(280);
    Receive(regain);
    ReceiveInt(281, 5);
    EXPECT_TRUE(probe.Take().empty());
}

}  // namespace combat_packet_handlers_test
