// A battle controller's timed states and the server's buffs: state timing
// (re-adding keeps the longer time, stacks stop at 50, a negative time lasts),
// the effect of each state on its unit when it comes and once when it ends,
// and buffs that change the unit's values through the buff layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattleManager.h"
#include "battle/BuffAttribute.h"
#include "battle/QMBattleStateUnit.h"
#include "net/packets/CombatPackets.h"
#include "tables/AttributeContent.h"
#include "tables/TableTestSupport.h"
#include "unit/BattleUnitTestSupport.h"
#include "unit/QMBattleUnit.h"

namespace battlemanagerstates_test {

using battle_unit_test_support::MakeUnit;
using Tessarine::BattleManager;
using Tessarine::QMBattleStateUnit;
using Tessarine::QMBattleUnit;

// Updates of dt until the state reports its end; how many it took.
int UpdatesToEnd(QMBattleStateUnit& state, float dt, int most) {
    for (int i = 1; i <= most; ++i)
        if (state.update(dt)) return i;
    return -1;
}

TEST(QMBattleStateUnit, TimingOfOneState) {
    // 500 ms at 0.1 s a frame ends in the fifth update.
    stl::shared_ptr<QMBattleStateUnit> state = QMBattleStateUnit::make(Tessarine::BBS_ActionLock, 500, nullptr);
    EXPECT_FALSE(state->isTimeOut());
    EXPECT_EQ(5, UpdatesToEnd(*state, 0.1f, 10));
    EXPECT_TRUE(state->isTimeOut());

    // Re-added for 500 ms while 800 ms remain: 800 ms; then for 1000 ms: 1000 ms.
    state = QMBattleStateUnit::make(Tessarine::BBS_ActionLock, 1000, nullptr);
    state->update(0.199f);
    state->reset(500, nullptr);
    EXPECT_NEAR(0.8f, state->duration, 1e-4);
    state->reset(1000, nullptr);
    EXPECT_NEAR(1.0f, state->duration, 1e-4);
    EXPECT_EQ(0.0f, state->elapsed);
    // A state that has run out takes the new time whole.
    EXPECT_EQ(10, UpdatesToEnd(*state, 0.1f, 20));
    state->reset(300, nullptr);
    EXPECT_NEAR(0.3f, state->duration, 1e-4);
    EXPECT_TRUE(state->expiryPending);

    // A negative time lasts until removed; no time has run out at once.
    state = QMBattleStateUnit::make(Tessarine::BBS_Immobile, -1, nullptr);
    EXPECT_EQ(-1, UpdatesToEnd(*state, 100.0f, 5));
    EXPECT_FALSE(state->isTimeOut());
    EXPECT_TRUE(QMBattleStateUnit::make(Tessarine::BBS_Dead, 0, nullptr)->update(0.0f));

    state->addStack(30);
    state->addStack(30);
    EXPECT_EQ(QMBattleStateUnit::kMaxStack, state->stack);
    state->addStack(0xFFFFFFFFu);
    EXPECT_EQ(QMBattleStateUnit::kMaxStack, state->stack);
}

class BattleManagerStates : public ::testing::Test {
protected:
    void SetUp() override {
        unit = MakeUnit(1000, 200);
        unit->life = 1000;
        unit->mana = 200;
        manager = BattleManager::make();
        manager->SetOwner(unit.get());
        unit->controller = manager;
        manager->event += KDX::MultDelegate<void(Tessarine::BattleEvent, int)>::DelegateType(
            this, &BattleManagerStates::OnEvent);
    }
    void TearDown() override {
        manager->event -= KDX::MultDelegate<void(Tessarine::BattleEvent, int)>::DelegateType(
            this, &BattleManagerStates::OnEvent);
        unit->OnFinalDestroy();
    }
    void OnEvent(Tessarine::BattleEvent code, int value) {
        events.push_back(std::to_string(static_cast<int>(code)) + ":" + std::to_string(value));
    }
    // Frames of 0.1 s.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) manager->update_Client(0.1f);
    }

    stl::shared_ptr<QMBattleUnit> unit;
    stl::shared_ptr<BattleManager> manager;
    std::vector<std::string> events;
};

TEST_F(BattleManagerStates, AStateWithNeitherTimeNorStackIsRefused) {
    EXPECT_FALSE(manager->AddBattleState(Tessarine::BBS_ActionLock, 0, nullptr, 0));
    EXPECT_FALSE(manager->GetBattleState(Tessarine::BBS_ActionLock));
    EXPECT_TRUE(manager->AddBattleState(Tessarine::BBS_ActionLock, 0, nullptr, 2));
    EXPECT_EQ(1, manager->GetBattleState(Tessarine::BBS_ActionLock)->stack);
    EXPECT_TRUE(manager->AddBattleState(Tessarine::BBS_ActionLock, 0, nullptr, 2));
    EXPECT_EQ(3, manager->GetBattleState(Tessarine::BBS_ActionLock)->stack);
}

TEST_F(BattleManagerStates, AnActionLockHoldsTheUnitAndFreesItOnceAtItsEnd) {
    unit->floatState = Tessarine::BAS_Running;
    ASSERT_TRUE(manager->AddBattleState(Tessarine::BBS_ActionLock, 500, nullptr, 0));
    EXPECT_TRUE(unit->actionLocked);
    EXPECT_FALSE(unit->canMove);
    EXPECT_EQ(Tessarine::BAS_Idle, manager->GetActionState());
    EXPECT_FALSE(manager->IsCanAction());
    EXPECT_TRUE(manager->HasBattleState(Tessarine::BBS_ActionLock));

    run(4);
    EXPECT_TRUE(unit->actionLocked);
    run(1);
    EXPECT_FALSE(unit->actionLocked);
    EXPECT_TRUE(unit->canMove);
    EXPECT_FALSE(manager->HasBattleState(Tessarine::BBS_ActionLock));
    EXPECT_TRUE(events.empty()) << "auto fight is on: no event";

    // Ended once: a lock set meanwhile by other means stays.
    unit->actionLocked = true;
    run(3);
    EXPECT_TRUE(unit->actionLocked);
    // The ended state stays until it is re-added.
    EXPECT_TRUE(manager->GetBattleState(Tessarine::BBS_ActionLock));
    manager->RemoveBattleState(Tessarine::BBS_ActionLock);
    EXPECT_FALSE(manager->GetBattleState(Tessarine::BBS_ActionLock));
}

TEST_F(BattleManagerStates, EachStateSetsAndClearsItsFlag) {
    struct Case {
        Tessarine::BattleBuffState state;
        bool QMBattleUnit::*flag;
    } cases[] = {
        {Tessarine::BBS_NoHitStun, &QMBattleUnit::stunProof},
        {Tessarine::BBS_HitStunned, &QMBattleUnit::displaceable},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(manager->AddBattleState(c.state, 200, nullptr, 0));
        EXPECT_TRUE((*unit).*c.flag) << c.state;
        run(2);
        EXPECT_FALSE((*unit).*c.flag) << c.state;
    }
    // Immobile lasts for the unit's life.
    ASSERT_TRUE(manager->AddBattleState(Tessarine::BBS_Immobile, -1, nullptr, 0));
    run(100);
    EXPECT_TRUE(manager->HasBattleState(Tessarine::BBS_Immobile));
}

TEST_F(BattleManagerStates, ACarryEndingUnderAnActionLockKeepsTheUnitLocked) {
    ASSERT_TRUE(manager->AddBattleState(Tessarine::BBS_ActionLock, 1000, nullptr, 0));
    ASSERT_TRUE(manager->AddBattleState(Tessarine::BBS_Carried, 300, nullptr, 0));
    EXPECT_TRUE(unit->canMove) << "carried, the unit moves with the sprite";
    run(3);
    EXPECT_TRUE(unit->actionLocked);
    EXPECT_FALSE(unit->canMove);

    // Without the lock the carry's end frees the unit.
    manager->RemoveBattleState(Tessarine::BBS_ActionLock);
    ASSERT_TRUE(manager->AddBattleState(Tessarine::BBS_Carried, 300, nullptr, 0));
    run(3);
    EXPECT_FALSE(unit->actionLocked);
    EXPECT_TRUE(unit->canMove);
}

// The buff table of these tests: 1 raises maximum life by 500; 2 makes the
// unit invincible.
const char* const kBuffs =
    "<Table>"
    "<item ID='1' Guid='B0000001-0000-0000-0000-000000000001' Name='a' Eff='fx/buff.tpxml'>"
    "<E Classify='1' value='500; 0'/></item>"
    "<item ID='2' Guid='B0000002-0000-0000-0000-000000000002' Name='b'><E Classify='101' value='0; 0'/></item>"
    "</Table>";

Tessarine::NetPacket_BattleBuffAdd Buff(unsigned key, unsigned id, unsigned seconds) {
    Tessarine::NetPacket_BattleBuffAdd packet(289);
    packet.key = key;
    packet.buffId = id;
    packet.duration = seconds;
    return packet;
}

TEST_F(BattleManagerStates, BuffsChangeTheUnitsValuesUntilTheServerTakesThemAway) {
    table_test_support::StoreTableSwap<Tessarine::BuffAttribute> table(Tessarine::theAtt.m_BuffAttribute, kBuffs);
    unit->life = 600;
    manager->AddBuff(Buff(7, 1, 0));
    EXPECT_TRUE(manager->HasBuff(7));
    EXPECT_EQ(1500, unit->GetBattleDataWithBuff(Tessarine::BDC_MaxLife));
    EXPECT_EQ(1500u, unit->life) << "a raised maximum fills the life";
    EXPECT_TRUE(manager->GetBuffs()[0]->permanent);

    // A second buff of the same key: counts reach only the first.
    manager->AddBuff(Buff(7, 2, 30));
    EXPECT_TRUE(manager->IsSuperMan());
    manager->BuffCount(7, 4);
    ASSERT_EQ(2u, manager->GetBuffs().size());
    EXPECT_EQ(4, manager->GetBuffs()[0]->stack);
    EXPECT_EQ(1, manager->GetBuffs()[1]->stack);
    manager->BuffCount(7, 0);
    ASSERT_EQ(1u, manager->GetBuffs().size());
    EXPECT_EQ(2u, manager->GetBuffs()[0]->record->ID);
    EXPECT_EQ(1000u, unit->life) << "the lower maximum";
    EXPECT_TRUE(manager->IsSuperMan());

    // An unknown record adds nothing but still tells; so does a count of a
    // buff the unit does not have.
    manager->AddBuff(Buff(9, 99, 0));
    EXPECT_FALSE(manager->HasBuff(9));
    manager->BuffCount(5, 0);
    EXPECT_EQ((std::vector<std::string>{"3:1", "3:1", "3:4", "3:0", "3:1", "3:0"}), events);
}

}  // namespace battlemanagerstates_test
