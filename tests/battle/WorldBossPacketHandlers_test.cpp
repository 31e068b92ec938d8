// The world boss event's packets through the receive dispatch: a world-boss
// field with its boss (battle id 1, party 0), the lead hero under the boss
// controller with the "GlobalBoss" subject, and another player.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "HeroBattleTestSupport.h"
#include "base/RandomSource.h"
#include "base/TPoint.h"
#include "base/XString.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "battle/BuffAttribute.h"
#include "battle/HeroBattleManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/WorldBossPacketHandlers.h"
#include "cocos2d/CCGeometry.h"
#include "map/UnitMoveInBattle.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/packets/CombatPackets.h"
#include "net/packets/WorldBossPackets.h"
#include "subject/QMGlobalBossSubject.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/TableTestSupport.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"

namespace world_boss_packet_handlers_test {

using cocos2d::CCPoint;
using Tessarine::QMBattleNpc;
using Tessarine::QMGlobalBossSubject;
using Tessarine::QMHeroUnit;

typedef std::vector<std::string> Calls;

// TearDown clears the handlers by this list, so an id added to the registration has to be added
// here as well.
const unsigned short kIds[] = {214, 216, 219, 225, 228, 231, 232, 233, 234, 263};
// Differs from the boss's battle id, so a packet that names the player cannot reach the boss by
// accident.
const unsigned kPlayerId = 2001;
const char* const kShellFile = "fx/buff/shell.png";

// The shield buff's record alone.
const char* const kShellBuffTable =
    "<Table IID=\"16458676595093591747\" NextID=\"78\" ReuseID=\"1\" Version=\"1\">"
    "<item ID=\"77\" Guid=\"B0000077-0000-0000-0000-000000000077\" Name=\"shell\" Secs=\"0\"/>"
    "</Table>";

// A plain function, so that its address can be passed to AddFightingHero, which then gives the
// hero the boss kind of controller.
stl::shared_ptr<Tessarine::BattleManager> MakeBossHero(QMHeroUnit* hero) {
    return Tessarine::HeroBattleManager_Boss::make(hero);
}

// The probe of the fixture, also noting the damage labels asked for (none
// is given: the number is skipped).
class LabelProbe : public hero_battle_test_support::SceneProbe {
public:
    cocos2d::CCObject* getValidDamageLabel(Tessarine::CBattleScene*, int kind) override {
        // Each request is noted although no label is given, so the length of the list is the
        // number of labels a damage asked for.
        labels.push_back(kind);
        return nullptr;
    }
    std::vector<int> labels;
};

// Puts boss, player and hero on one field and replaces two parts of the global tables, the buff
// state shows and the buff records, for the length of a test.
class WorldBossPacketHandlersTest : public hero_battle_test_support::HeroBattleFixture {
protected:
    void SetUp() override {
        HeroBattleFixture::SetUp();
        // Points at the fixture's field member and not at the field it holds now, so the probe
        // follows when a test puts another field there.
        labels.battle = &field;
        Tessarine::AppDelegate::setSceneHooks(&labels);
        Tessarine::RegisterWorldBossPacketHandlers();
        // Saved before the shell row is added, as TearDown writes the whole map back.
        savedShows = Tessarine::theAtt.buffStateShows;
        Tessarine::BuffStateShowAttribute shell;
        // The shell effect takes its file from text4 of this row, so the row has to exist before a
        // packet asks for the effect.
        shell.key = Tessarine::c_ShellEffectRow;
        shell.text4 = kShellFile;
        Tessarine::theAtt.buffStateShows[shell.key] = shell;
        // The replacement table stays in force while this object lives; resetting it in TearDown
        // ends that.
        shellBuff.reset(new table_test_support::StoreTableSwap<Tessarine::BuffAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::BuffAttribute>(), kShellBuffTable));

        field = Tessarine::BattleUnitsManager_WorldBoss::make();
        ASSERT_TRUE(
            field->InitBattle(map.get(), nullptr, sceneRecord.get(), battle_field_test_support::kInstanceId));
        // The boss packets carry no unit id, so the handlers can find the boss only by this fixed
        // battle id.
        boss = AddMonster(Tessarine::c_WorldBossBattleId);
        GiveFigure(*boss, CCPoint(600.0f, 100.0f));
        Bind(*boss, false);
        player = AddMonster(kPlayerId, 1);
        GiveFigure(*player, CCPoint(200.0f, 100.0f));
        hero = AddFightingHero(100.0f, &MakeBossHero);
        subject = stl::shared_ptr<QMGlobalBossSubject>::make();
        // The handlers reach the subject through the lead hero. The fixture keeps the same object,
        // so the tests can read what the packets changed.
        ASSERT_TRUE(hero->AddSubject(subject));
        // Collects the text of the announcements on this channel. The lambda holds the fixture's
        // address, so TearDown has to clear the event before the fixture goes away.
        hero->chats[3]->chatEvent +=
            [this](Tessarine::ChatEvent, Tessarine::ChatType, int, const kdx_singlebyte::XString& text,
                   const kdx_singlebyte::XString&, const kdx_singlebyte::XString&, bool, unsigned, unsigned,
                   unsigned char) { said.push_back(text.c_str()); };
    }
    void TearDown() override {
        for (unsigned short id : kIds) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        // The hero is missing when SetUp failed before creating it.
        if (hero) hero->chats[3]->chatEvent.clear();
        // The fixture's own references go first, so they do not keep the units alive past the base
        // class's clean-up.
        subject = stl::shared_ptr<QMGlobalBossSubject>();
        hero = stl::shared_ptr<QMHeroUnit>();
        boss = stl::shared_ptr<QMBattleNpc>();
        player = stl::shared_ptr<QMBattleNpc>();
        HeroBattleFixture::TearDown();
        // The tables return only after the base has taken down its field, so the units never see
        // them change while they are still in use.
        shellBuff.reset();
        Tessarine::theAtt.buffStateShows = savedShows;
    }

    // Goes through the app's receive dispatch and not straight to a handler, so the registration
    // of the id is tested along with it.
    void Receive(Tessarine::NetPacket& packet) { test_support::ReceiveGamePacket(*app, packet); }
    void ReceiveInt(unsigned short id, int value) {
        Tessarine::NetPacket_Int packet(id);
        packet.n1 = value;
        Receive(packet);
    }
    void ReceiveIntInt(unsigned short id, int a, int b) {
        Tessarine::NetPacket_IntInt packet(id);
        packet.n1 = a;
        packet.n2 = b;
        Receive(packet);
    }
    // The fixed cycle 4 and announced value 9 turn up again as circle and bossValueA of the
    // subject; the parameters are the parts that differ between calls.
    void ReceiveInfo(unsigned life, unsigned maxLife, unsigned char freeReturn) {
        Tessarine::NetPacket_GlobalBoss_Info info(216);
        info.cycle = 4;
        info.announcedValue = 9;
        info.bossLife = life;
        info.bossMaxLife = maxLife;
        info.freeReturn = freeReturn;
        Receive(info);
    }
    void ReceiveDamages(const std::vector<unsigned int>& values) {
        Tessarine::NetPacket_GlobalBoss_Damages damages(225);
        damages.damages = values;
        Receive(damages);
    }
    // Another field of that kind in place of the world-boss one, with the
    // same boss and player on it.
    void UseStageField() {
        // Takes the place of the old field, so both units and the hero have to be added again,
        // with the same parties as before. Unlike the world-boss field, this one is started with a
        // level.
        field = Tessarine::BattleUnitsManager::make();
        ASSERT_TRUE(field->InitBattle(map.get(), level.get(), sceneRecord.get(),
                                      battle_field_test_support::kInstanceId));
        ASSERT_TRUE(field->AddBattleRole(boss, 0));
        ASSERT_TRUE(field->AddBattleRole(player, 1));
        ASSERT_TRUE(field->AddHero(hero));
    }
    Tessarine::BattleManager& HeroController() { return *hero->controller; }

    LabelProbe labels;
    Tessarine::BuffStateShowMap savedShows;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::BuffAttribute>> shellBuff;
    stl::shared_ptr<QMBattleNpc> boss;
    stl::shared_ptr<QMBattleNpc> player;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMGlobalBossSubject> subject;
    std::vector<std::string> said;
};

// Sends each status from a chosen earlier one and checks the kept status, the announcement, the
// boss's visibility and the end of the fight together.
TEST_F(WorldBossPacketHandlersTest, StatusAnnouncesAndEndsTheFight) {
    const char* const preparing = "世界BOSS活动准备开始，BOSS大人即将来袭";
    const char* const started = "世界BOSS活动开始了！";
    const char* const survived = "世界BOSS活动结束,BOSS未被击退";
    const char* const drivenOff = "世界BOSS活动已结束，BOSS被众人合力击退了";
    enum End { kNoEnd, kDoorClosed, kDoorOpen };
    struct Case {
        int previous;
        int status;
        int kept;
        const char* message;  // null: none
        End end;
    };
    // Status 2 ends the fight only after a running status, 1 or 4, whereas 3 ends it from 0 as
    // well. Going from 1 to 3, for example, keeps 3, announces that the boss was driven off and
    // ends the fight with the door open. Statuses 5 and 6 are stored without a message.
    const Case cases[] = {
        {2, 0, 0, preparing, kNoEnd},
        {0, 1, 1, started, kNoEnd},
        {0, 4, 4, started, kNoEnd},
        {1, 2, 2, survived, kDoorClosed},
        {4, 2, 2, survived, kDoorClosed},
        {0, 2, 2, nullptr, kNoEnd},  // not seen running: neither message nor end
        {1, 3, 3, drivenOff, kDoorOpen},
        {0, 3, 3, drivenOff, kDoorOpen},
        {1, 5, 5, nullptr, kNoEnd},
        {1, 6, 6, nullptr, kNoEnd},
        {1, 7, 1, nullptr, kNoEnd},  // outside 0..6: kept as it was
        {1, -1, 1, nullptr, kNoEnd},
    };
    battle_field_test_support::ProbeController* bossProbe = ProbeOf(*boss);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.previous) + " -> " + std::to_string(c.status));
        // Set directly and not by a packet, so reaching the earlier status causes no announcement
        // or end of its own.
        subject->status = c.previous;
        // Hidden first, so that a visible boss afterwards is the work of the packet.
        boss->setVisible(false);
        // Takes back the end that an earlier row may have left on the field; the rows that expect
        // no end would fail otherwise.
        field->set_DoorOpenOrClose(false, false);
        // The hero starts every row dead, so the missing state after an end shows that the end
        // removed it.
        HeroController().AddBattleState(Tessarine::BBS_Dead, -1, nullptr, 0);
        said.clear();
        // Empties the probe's record, leaving only what this row's status tells the boss's
        // controller.
        bossProbe->Take();
        labels.Take();

        ReceiveInt(214, c.status);
        EXPECT_EQ(c.kept, subject->status);
        EXPECT_EQ(c.message ? Calls{c.message} : Calls(), said);
        // Only the running statuses show the boss; after any other one it stays hidden as set
        // above.
        EXPECT_EQ(c.status == 1 || c.status == 4, boss->isVisible());
        EXPECT_EQ(c.end != kNoEnd, field->IsBattleOver());
        EXPECT_EQ(c.end != kNoEnd, !HeroController().HasBattleState(Tessarine::BBS_Dead))
            << "the hero stands again";
        // An end with the door open tells the boss's controller of the completion first and then
        // of the failure; a closed door gives the failure alone.
        const Calls told = c.end == kDoorOpen     ? Calls{"complete 1", "failed 1"}
                           : c.end == kDoorClosed ? Calls{"failed 1"}
                                                  : Calls();
        EXPECT_EQ(told, bossProbe->Take());
    }
}

TEST_F(WorldBossPacketHandlersTest, InfoSetsTheBossAndTheFreeReturn) {
    // The info packet shows the boss only while the event runs, so the status has to be set
    // beforehand.
    subject->status = 1;
    ReceiveInfo(3000, 70000, 1);
    EXPECT_EQ(4, subject->circle);
    EXPECT_EQ(9, subject->bossValueA);
    EXPECT_EQ(70000, subject->bossValueB);
    ASSERT_NE(nullptr, boss->battleData);
    // The maximum is stored as a pair whose second half is the value shifted right by 16 bits.
    // 70000 is 65536 + 4464, so that half is 1; a maximum below 65536 would give 0 and check less.
    EXPECT_EQ(TPoint<long>(70000, 70000 >> 16), boss->battleData->MaxLife);
    // Reading the life stat through the buffs still gives the full 70000.
    EXPECT_EQ(70000, boss->GetBattleDataWithBuff(1));
    EXPECT_EQ(3000u, boss->life);
    EXPECT_TRUE(boss->isVisible());
    EXPECT_TRUE(subject->freeRevive);

    // Not running: the boss hides; preparing also tells the player.
    struct Case {
        int status;
        bool toast;
    };
    const Case cases[] = {{2, false}, {3, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        subject->status = c.status;
        // Shown again for each row, so that the hiding is seen to come from the packet.
        boss->setVisible(true);
        table_test_support::ClearLog();
        // Life is taken over even while the boss is hidden, and a zero flag takes back the free
        // return given above.
        ReceiveInfo(2500, 70000, 0);
        EXPECT_FALSE(boss->isVisible());
        EXPECT_EQ(2500u, boss->life);
        EXPECT_FALSE(subject->freeRevive);
        EXPECT_EQ(c.toast, table_test_support::LogHas("战斗即将开始"));
    }

    // 228 ends the ghost time as a free-return flag does.
    Tessarine::NetPacket_Null revive(228);
    // The last row left freeRevive false, so the true below can only come from this packet, which
    // carries no data.
    Receive(revive);
    EXPECT_TRUE(subject->freeRevive);
}

// Packets 231 and 232 carry just a value and are meant for the boss, while 234 names the unit by
// its battle id.
TEST_F(WorldBossPacketHandlersTest, LifeAndVisibilityReachOnlyTheBoss) {
    ReceiveInt(231, 420);
    EXPECT_EQ(420u, boss->life);
    ReceiveInt(232, 1);
    EXPECT_TRUE(boss->isVisible());
    ReceiveInt(232, 0);
    EXPECT_FALSE(boss->isVisible());

    // A ghost player returns with life 1.
    player->life = 0;
    ReceiveInt(234, static_cast<int>(kPlayerId));
    EXPECT_EQ(1u, player->life);
    // An unknown id finds no unit; the boss, which might be touched in its place, keeps its 420.
    ReceiveInt(234, 999);  // nobody: nothing
    EXPECT_EQ(420u, boss->life);
}

// Each damage value uses two random rolls, first for the number of labels and then for their time,
// and each label asks the probe once.
TEST_F(WorldBossPacketHandlersTest, DamagesShowOverTheBossAsDamage) {
    struct Case {
        std::vector<unsigned int> values;
        std::vector<int> script;  // count roll, time roll per value
        size_t labelsAsked;
    };
    const int damage = Tessarine::UnitSkillInBattle::kDamageLabel;
    // A count roll of 0 gives one label, 1 gives two and 8 gives nine; 17 also gives nine. The
    // third row therefore expects 9 for the first value and 2 for the second, 11 in all.
    const Case cases[] = {
        {{120}, {0, 0}, 1},
        {{120}, {8, 799}, 9},
        {{120, 80}, {17, 5, 1, 0}, 9 + 2},
        // Past the int range still a damage, never a heal.
        {{0x80000001u, 0xFFFFFFFFu}, {0, 0, 0, 0}, 2},
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.values.size()) + " values");
        labels.labels.clear();
        // Feeds fixed numbers to the random source for this row only, so the label count can be
        // foretold.
        KDX::ScopedRandomScript script(c.script);
        ReceiveDamages(c.values);
        // All scripted rolls have to be used: two for each value, and none for an empty list.
        EXPECT_EQ(c.script.size(), script.Used());
        EXPECT_EQ(std::vector<int>(c.labelsAsked, damage), labels.labels);
    }
}

// The count and the buff belong to the lead hero alone, while the visible effect goes to whichever
// unit the packet names.
TEST_F(WorldBossPacketHandlersTest, ShellsCountOnTheHeroAndShowOnEveryPlayer) {
    struct Case {
        bool onHero;
        bool buffBefore;
        int count;
        bool buffAfter;
        bool shown;
    };
    // A count of 0 removes a buff that is there, but without one the hero still ends up having it,
    // with no effect shown. For the other player only the effect depends on the count, and the
    // hero's buff stays absent.
    const Case cases[] = {
        {true, false, 3, true, true},   {true, true, 5, true, true},
        {true, true, 0, false, false},  {true, false, 0, true, false},  // made with count 1, never shown
        {false, false, 2, false, true}, {false, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.onHero ? "hero" : "player") + " count " + std::to_string(c.count) +
                     (c.buffBefore ? " with buff" : ""));
        // Setting the count to 0 removes a buff left by the row before; the fourth row leaves one
        // that the fifth must not see.
        HeroController().BuffCount(Tessarine::c_ShellBuffKey, 0);
        hero->DelEffect("shell");
        player->DelEffect("shell");
        if (c.buffBefore) {
            Tessarine::NetPacket_BattleBuffAdd shell(289);
            shell.key = Tessarine::c_ShellBuffKey;
            shell.buffId = Tessarine::c_ShellBuffRecord;
            HeroController().AddBuff(shell);
        }
        // A value that no packet here sends: still reading 7 proves that a packet for the other
        // player left the hero's count alone.
        subject->SetShellCount(7);

        QMBattleNpc* other = player.get();
        ReceiveIntInt(233, c.onHero ? static_cast<int>(hero->battleId) : static_cast<int>(kPlayerId),
                      c.count);
        // The packet's count replaces the old one and is not added to it, so 7 followed by 3 gives
        // 3.
        EXPECT_EQ(c.onHero ? static_cast<unsigned>(c.count) : 7u, subject->GetShellCount());
        EXPECT_EQ(c.buffAfter, HeroController().HasBuff(Tessarine::c_ShellBuffKey));
        EXPECT_EQ(c.shown, c.onHero ? hero->HasEffect("shell") : other->HasEffect("shell"));
    }
}

TEST_F(WorldBossPacketHandlersTest, OutsideTheBossFightOrWithoutItsPartsNothingChanges) {
    // The event counts as running, so the status is not what keeps the packets from working.
    subject->status = 1;
    // These starting values all differ from what the packets below would set: life 5 for the boss,
    // visible, and life 1 for the player.
    boss->SetLife(100);
    boss->setVisible(false);
    player->life = 0;

    // One of each packet that acts on units of the field, with the shell packet sent for both the
    // player and the hero.
    auto feedField = [this]() {
        ReceiveInt(231, 5);
        ReceiveInt(232, 1);
        ReceiveIntInt(233, static_cast<int>(kPlayerId), 3);
        ReceiveIntInt(233, static_cast<int>(hero->battleId), 3);
        ReceiveInt(234, static_cast<int>(kPlayerId));
        ReceiveDamages({10, 20});
    };
    auto untouched = [this]() {
        EXPECT_EQ(100u, boss->life);
        EXPECT_FALSE(boss->isVisible());
        EXPECT_EQ(0u, player->life);
        EXPECT_FALSE(player->HasEffect("shell"));
        EXPECT_FALSE(hero->HasEffect("shell"));
        EXPECT_EQ(0u, subject->GetShellCount());
        EXPECT_TRUE(labels.labels.empty());
    };

    // A stage field with the same units.
    UseStageField();
    // The field has a unit with the boss's id and both players, so only its kind can be the reason
    // that nothing happens.
    feedField();
    untouched();

    // The world-boss field without its boss; 216 still reaches the subject.
    field = Tessarine::BattleUnitsManager_WorldBoss::make();
    ASSERT_TRUE(
        field->InitBattle(map.get(), nullptr, sceneRecord.get(), battle_field_test_support::kInstanceId));
    ASSERT_TRUE(field->AddBattleRole(player, 1));
    ASSERT_TRUE(field->AddHero(hero));
    // The player and the hero are on this field, yet their packets are dropped as well, because
    // the boss is missing.
    feedField();
    ReceiveInfo(1, 2, 0);
    untouched();
    // The maximum of 2 from the info packet was stored even though there was no boss to give it
    // to.
    EXPECT_EQ(2, subject->bossValueB);

    // A lead hero without the subject: the subject's packets are dropped.
    ASSERT_TRUE(field->AddBattleRole(boss, 0));
    // The boss is back on a world-boss field by now, which leaves the missing subject as the one
    // thing that is different.
    stl::shared_ptr<QMHeroUnit> bare = QMHeroUnit::make();
    ASSERT_TRUE(bare->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1)));
    app->setLeadHero(bare);
    // With the subject in place this would announce the end and finish the fight.
    ReceiveInt(214, 3);
    ReceiveInfo(1, 9, 1);
    Tessarine::NetPacket_Null revive(228);
    Receive(revive);
    // The former hero's subject still holds the earlier values, status 1 and maximum 2, so the
    // packets did not find it by another way.
    EXPECT_EQ(1, subject->status);
    EXPECT_EQ(2, subject->bossValueB);
    EXPECT_FALSE(subject->freeRevive);
    EXPECT_FALSE(field->IsBattleOver());
    EXPECT_TRUE(said.empty());
}

TEST_F(WorldBossPacketHandlersTest, AwardsAreReadAndLeftAndEntryGoesToTheSwitch) {
    // The award packet is consumed without an answer, so no frame goes out to the server.
    Tessarine::NetPacket_GlobalBoss_Award award(219);
    award.pairs.resize(3);
    Receive(award);
    EXPECT_TRUE(TakeFrames().empty());

    // No main scene to keep: the switch says so and stays.
    table_test_support::ClearLog();
    Tessarine::NetPacket_EnterWroldBoss enter(263);
    enter.heroBattleId = 1001;
    enter.battleSceneId = 5;
    Receive(enter);
    // The log line of the switch shows that the entry packet got as far as the scene change.
    EXPECT_TRUE(table_test_support::LogHas("SwitchTo_WorldBossScene"));
}

}  // namespace world_boss_packet_handlers_test
