// The hero controller's kinds on a headless field: the real hero with the
// kind's controller, the battle scene's calls noted by the probe.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BattleFieldTestSupport.h"
#include "HeroBattleTestSupport.h"
#include "app/AppDelegate.h"
#include "battle/ArenaPacketHandlers.h"
#include "net/NetDispatch.h"
#include "base/TPoint.h"
#include "base/XString.h"
#include "battle/BattleAIAction.h"
#include "battle/BattleAIAttribute.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "battle/HeroBattleManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLabelTTF.h"
#include "net/NetPacket.h"
#include "net/packets/CombatPackets.h"
#include "subject/QMAthleticsSubject.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMSkillSubject.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/SceneAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/screens/entry/MessageLayer.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace hero_battle_manager_kinds_test {

using cocos2d::CCPoint;
using Tessarine::BattleManager;
using Tessarine::HeroBattleManager;
using Tessarine::MessageLayer;
using Tessarine::QMBattleNpc;
using Tessarine::QMHeroUnit;
using Tessarine::QMSkillUnit;
using Tessarine::SkillAttribute;
using Tessarine::SkillDamageAttribute;

// Drives each kind of hero controller through death, revival, chests, auto-fight and leaving the
// stage, and compares what comes out. UseField may first swap the fixture's field for another
// kind; UseKind then makes a hero, gives it the controller under test and binds it to the current
// field, so the field has to come first. Helpers that give gold or subjects work on that hero and
// follow UseKind. Results are read from the probe's scene calls, the frames sent, the message box
// on the running scene and the app's profile.
typedef std::vector<std::string> Calls;
typedef std::vector<std::vector<unsigned char>> Frames;

// The boss's controller notes the hits it takes (show code, total), then
// takes them as any unit does.
class NotingBoss : public BattleManager {
public:
    // The code is noted before the base class decides, so a refused hit is counted as well.
    bool BeAttack(const SkillAttribute* skill, const Tessarine::SkillSegmentAttribute* segment,
                  const SkillDamageAttribute& damage, const Tessarine::QMBattleUnit* attacker,
                  int showCode) override {
        codes.push_back(showCode);
        return BattleManager::BeAttack(skill, segment, damage, attacker, showCode);
    }
    std::vector<int> codes;
};

// Auto-fight switches, with whether the hero was dead at each.
struct AutoFightListener {
    // Not owned: the hero has to outlive the listener's registration.
    QMHeroUnit* hero;
    std::vector<std::string> seen;
    void On(Tessarine::BattleEvent code, int value) {
        if (code != Tessarine::BattleEvent_AutoFight) return;
        // Reading the hero's state inside the event pins the order of steps: "off dead" means the
        // hero had died before auto-fight was switched off.
        seen.push_back(std::string(value ? "on" : "off") + (hero->IsDead() ? " dead" : " alive"));
    }
};

// Profile attribute holding the stored answer of the revival box; "1" means the box is not shown
// again.
const char* const kReviveAffirmKey = "Affirm/globalBoss/Revive";

// An arena award table of n rows whose row i costs 100 + i gold.
std::string AwardTable(int rows) {
    std::string text = "<AthleticsAwardAttribute IID=\"5592362984893181921\" Version=\"1\">";
    for (int i = 0; i < rows; ++i) {
        char item[160];
        // IDs run from 101 and the Guid is built from i + 1, so rows stay distinct. A row takes
        // about 82 characters of the 160, and snprintf would cut a longer one instead of writing
        // past the buffer.
        std::snprintf(item, sizeof(item),
                      "<item ID=\"%d\" Guid=\"AA%06X-0000-0000-0000-%012X\" AwardCustomCoin=\"%d\"/>",
                      101 + i, i + 1, i + 1, 100 + i);
        text += item;
    }
    return text + "</AthleticsAwardAttribute>";
}

class HeroBattleManagerKindsTest : public hero_battle_test_support::HeroBattleFixture {
protected:
    // The table swap and the hero are let go while the base fixture is still up, before it takes
    // down what they were built on.
    void TearDown() override {
        awards.reset();
        hero.reset();
        HeroBattleFixture::TearDown();
    }

    // A field of another kind in place of the fixture's.
    void UseField(const stl::shared_ptr<Tessarine::BattleUnitsManager>& made) {
        // A failed ASSERT leaves this helper alone, not the calling test, and the fixture's former
        // field then stays in place because the assignment comes last.
        ASSERT_TRUE(made);
        ASSERT_TRUE(made->InitBattle(map.get(), level.get(), sceneRecord.get(),
                                     battle_field_test_support::kInstanceId));
        field = made;
    }

    // The hero at (x, 100) driven by the kind's controller, bound to the field.
    template <class Kind>
    Kind* UseKind(float x = 100.0f) {
        // The id goes up with every call, so a loop over kinds never puts two heroes with one
        // battle id on a field. The first hero of a test is 1001, the id expected in the attack
        // packet.
        hero = AddHero(nextHeroId++, x);
        hero->controller = Kind::make(hero.get());
        Bind(*hero, true);
        // This cell turns up again as the caster and origin cell (3,4) of the attack packet.
        hero->cell = TPoint<long>(3, 4);
        // The pointer does not own the controller; it lasts as long as the hero keeps that
        // controller. It is null if the controller is of another kind.
        return dynamic_cast<Kind*>(hero->controller.get());
    }

    void SetGold(int gold) {
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, gold, false, false, false, false);
    }

    stl::shared_ptr<Tessarine::QMGlobalBossSubject> AddBossSubject() {
        stl::shared_ptr<Tessarine::QMGlobalBossSubject> boss =
            stl::shared_ptr<Tessarine::QMGlobalBossSubject>::make();
        // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(hero->AddSubject(boss));
        return boss;
    }

    void UseAwards(int rows) {
        // Dropping the old swap first matters: reset(new ...) builds the new object before
        // destroying the old one, so two swaps of the same table would overlap and the older would
        // be undone last.
        awards.reset();
        awards.reset(new table_test_support::StoreTableSwap<Tessarine::AthleticsAwardAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::AthleticsAwardAttribute>(), AwardTable(rows)));
    }

    static std::vector<unsigned char> ChestFrame(int index, int cost) {
        Tessarine::NetPacket_IntInt packet(HeroBattleManager::kAwardBoxPacketId);
        packet.n1 = index;
        packet.n2 = cost;
        return test_support::PacketFrame(packet);
    }
    static Frames One(const std::vector<unsigned char>& frame) { return Frames{frame}; }

    // The text of the message box on the running scene; "(none)" without one.
    std::string BoxText() const {
        // A missing box, a missing label and a null string all give "(none)", so callers can
        // compare or search the result without a null check.
        MessageLayer* box = OpenBox();
        cocos2d::CCLabelTTF* label =
            box ? dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(MessageLayer::kTagContent)) : nullptr;
        return label && label->getString() ? label->getString() : "(none)";
    }
    void CloseBox(unsigned buttons) {
        // Does nothing when no box is open, which lets the revival loop close a prompt that only
        // one of its cases shows. The buttons are bit flags and can be combined.
        if (MessageLayer* box = OpenBox()) box->onCloseMessageBox(buttons);
    }

    // A skill hitting one cell in front of its owner, once.
    static REF<SkillAttribute> NarrowSkill(unsigned id) {
        // The caller has to hold the returned REF while the skill is in use, because the tests
        // pass the bare record pointer on to BeAttack and QMSkillUnit::make.
        REF<SkillAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        record->CD = 2500;
        record->Physic = true;
        record->DamageMul = 1000;
        record->Segments.resize(1);
        record->Segments[0].RangeW = 1;
        record->Segments[0].RangeH = 1;
        record->Segments[0].HitTimes = 1;
        record->Segments[0].D = 100;
        return record;
    }

    // Each hero of a test takes its own battle id.
    unsigned nextHeroId = 1001;
    stl::shared_ptr<QMHeroUnit> hero;
    // Empty until UseAwards is called; the award table stays swapped for as long as this holds an
    // object.
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::AthleticsAwardAttribute>> awards;
};

// ---- the battle scene's calls ----

TEST_F(HeroBattleManagerKindsTest, DeathAndRevivalTellTheKindsOwnScreen) {
    struct Case {
        const char* kind;
        Calls calls;
    };
    // The stage and the tower share the revival call but differ in the death call and its number;
    // the boss has its own pair. The arena and the duel tell the scene nothing, so their lists are
    // empty.
    const Case cases[] = {
        {"stage", {"dead 15000", "revie"}},
        {"boss", {"boss dead 15000", "boss revie"}},
        {"tower", {"tower dead 3000", "revie"}},
        {"arena", {}},
        {"duel", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string kind = c.kind;
        HeroBattleManager* controller = nullptr;
        // The kind is a template argument and cannot be kept in the table, so its name picks the
        // call. An unknown name leaves the pointer null and stops at the ASSERT.
        if (kind == "stage") controller = UseKind<Tessarine::HeroBattleManager_Normal>();
        if (kind == "boss") controller = UseKind<Tessarine::HeroBattleManager_Boss>();
        if (kind == "tower") controller = UseKind<Tessarine::HeroBattleManager_TimePrision>();
        if (kind == "arena") controller = UseKind<Tessarine::HeroBattleManager_JJC>();
        if (kind == "duel") controller = UseKind<Tessarine::HeroBattleManager_PK>();
        ASSERT_NE(nullptr, controller);
        controller->OnDead();
        EXPECT_TRUE(hero->IsDead());
        controller->OnRevive();
        // Take also clears the probe for the next kind in the loop.
        EXPECT_EQ(c.calls, probe.Take());
    }
    // Without a battle scene nobody is told.
    app->setBattleScene(nullptr);
    HeroBattleManager* controller = UseKind<Tessarine::HeroBattleManager_Normal>();
    controller->OnDead();
    controller->OnRevive();
    EXPECT_TRUE(probe.Take().empty());
}

// ---- the world boss ----

TEST_F(HeroBattleManagerKindsTest, TheBossShieldAbsorbsHitsFirst) {
    Tessarine::HeroBattleManager_Boss* controller = UseKind<Tessarine::HeroBattleManager_Boss>();
    stl::shared_ptr<QMBattleNpc> wolf = AddMonster(7);
    REF<SkillAttribute> skill = NarrowSkill(501);
    hero->life = 400;
    const SkillDamageAttribute hit(100, 0, 100, 1);

    // Without the boss page the hit is refused.
    EXPECT_FALSE(controller->BeAttack(skill.get(), nullptr, hit, wolf.get(), 0));
    EXPECT_EQ(400u, hero->life);

    stl::shared_ptr<Tessarine::QMGlobalBossSubject> boss = AddBossSubject();
    boss->SetShellCount(2);
    // Each hit uses up one shell whatever its damage: 2 goes to 1, then to 0, and life stays at
    // 400.
    for (unsigned left : {1u, 0u}) {
        EXPECT_TRUE(controller->BeAttack(skill.get(), nullptr, hit, wolf.get(), 0));
        EXPECT_EQ(400u, hero->life);
        EXPECT_EQ(left, boss->GetShellCount());
    }
    // With no shell left the hit costs its full 100, 400 to 300, and the unsigned count stays at 0
    // instead of wrapping round.
    EXPECT_TRUE(controller->BeAttack(skill.get(), nullptr, hit, wolf.get(), 0));
    EXPECT_EQ(300u, hero->life);
    EXPECT_EQ(0u, boss->GetShellCount());
}

TEST_F(HeroBattleManagerKindsTest, TheBossIsHitFromAnyDistance) {
    UseField(Tessarine::BattleUnitsManager_WorldBoss::make());
    Tessarine::HeroBattleManager_Boss* controller = UseKind<Tessarine::HeroBattleManager_Boss>();
    // MakeMonster leaves the unit off the field, so the noting controller can be set and bound
    // before AddBattleRole brings it in.
    stl::shared_ptr<QMBattleNpc> boss = MakeMonster(7);
    stl::shared_ptr<NotingBoss> noting = stl::shared_ptr<NotingBoss>::make();
    boss->controller = noting;
    Bind(*boss, false);
    // The boss stands 35 columns from the hero's cell 3, far outside the skill's range of one
    // cell, so a hit can only come from the field's own way of finding targets.
    boss->cell = TPoint<long>(38, 4);
    ASSERT_TRUE(field->AddBattleRole(boss, 0));
    stl::shared_ptr<Tessarine::QMSkillSubject> skills = stl::shared_ptr<Tessarine::QMSkillSubject>::make();
    ASSERT_TRUE(hero->AddSubject(skills));
    hero->skillSubject = skills;
    std::vector<std::string> told;
    skills->event +=
        KDX::Delegate<void(Tessarine::SkillEventClassify, Tessarine::SkillClassify, unsigned int, int)>(
            [&told](Tessarine::SkillEventClassify code, Tessarine::SkillClassify, unsigned int a, int b) {
                // After an attack the skill subject passes on the skill's id and its cooldown,
                // noted as "501 2500"; other skill events are left out.
                if (code == Tessarine::SEC_AfterAttack)
                    told.push_back(std::to_string(a) + " " + std::to_string(b));
            });
    REF<SkillAttribute> record = NarrowSkill(501);
    stl::shared_ptr<QMSkillUnit> skill = QMSkillUnit::make(record.get(), hero);
    ASSERT_TRUE(skill);
    // Frames sent during the setup are thrown away, so the comparison below sees the attack packet
    // alone.
    TakeFrames();

    controller->SkillAttack(skill);

    // The amount of damage is not pinned, only that the hit cost life.
    EXPECT_LT(boss->life, 1000u);
    // The facing alone (right), without the hero's profession.
    EXPECT_EQ(std::vector<int>{0}, noting->codes);
    Tessarine::NetPacket_SkillAttack expected(276);
    expected.battleInstanceId = battle_field_test_support::kInstanceId;
    expected.casterBattleId = 1001;
    expected.originX = expected.casterX = 3;
    expected.originY = expected.casterY = 4;
    expected.skillId = 501;
    expected.cd = 2500;
    expected.targetCount = 1;
    expected.targets[0].battleId = 7;
    expected.targets[0].x = 38;
    expected.targets[0].y = 4;
    EXPECT_EQ(One(test_support::PacketFrame(expected)), TakeFrames());
    EXPECT_EQ(std::vector<std::string>{"501 2500"}, told);

    // A hidden hero hits nobody but still reports.
    hero->setVisible(false);
    controller->SkillAttack(skill);
    EXPECT_EQ(1u, noting->codes.size());
    // targets[0] stays filled in, yet the frames have to match, so entries beyond targetCount must
    // not show in the frame.
    expected.targetCount = 0;
    EXPECT_EQ(One(test_support::PacketFrame(expected)), TakeFrames());
}

TEST_F(HeroBattleManagerKindsTest, ADeadHeroStaysAGhostInTheBossFightUntilRevived) {
    Tessarine::HeroBattleManager_Boss* controller = UseKind<Tessarine::HeroBattleManager_Boss>();
    stl::shared_ptr<Tessarine::QMGlobalBossSubject> boss = AddBossSubject();
    boss->freeRevive = true;
    controller->OnDead();
    // Death itself uses up the free revival flag.
    EXPECT_FALSE(boss->freeRevive);
    // 120 steps of 1.0 each: the dead state must not run out with time and ends only with
    // OnRevive.
    Step(1.0f, 120);
    EXPECT_TRUE(controller->HasBattleState(Tessarine::BBS_Dead));
    controller->OnRevive();
    EXPECT_FALSE(controller->HasBattleState(Tessarine::BBS_Dead));
}

TEST_F(HeroBattleManagerKindsTest, BossRevivalIsFreeAffirmedOrAsked) {
    Tessarine::HeroBattleManager_Boss* controller = UseKind<Tessarine::HeroBattleManager_Boss>();
    stl::shared_ptr<Tessarine::QMGlobalBossSubject> boss = AddBossSubject();
    const std::vector<unsigned char> revive = NullFrame(HeroBattleManager::kRevivePacketId);
    EXPECT_EQ(5, controller->GetReviveGold());

    // In the fight already: the toast, nothing sent.
    table_test_support::ClearLog();
    controller->Revive();
    EXPECT_TRUE(table_test_support::LogHas("你已经进入战斗了"));
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ(nullptr, OpenBox());

    // The state is set directly and not through OnDead, which would clear freeRevive. Revive only
    // sends a request and does not end the state, so the hero is still dead for all the cases that
    // follow.
    controller->AddBattleState(Tessarine::BBS_Dead, -1, nullptr, 0);
    boss->freeRevive = true;
    controller->Revive();
    EXPECT_EQ(One(revive), TakeFrames());
    EXPECT_EQ(nullptr, OpenBox());
    boss->freeRevive = false;

    // Asked: too little gold prompts, 5 gold sends.
    struct Case {
        int gold;
        unsigned buttons;
        bool sent;
        const char* affirmed;
    };
    // In order: confirmed with one gold too few, declined, confirmed, and confirmed with the box
    // switched off for good. The last has to stay last, because its stored "1" stops the box from
    // being shown again.
    const Case cases[] = {
        {4, MessageLayer::kResultFirst, false, ""},
        {5, MessageLayer::kResultSecond, false, ""},
        {5, MessageLayer::kResultFirst, true, ""},
        {5, MessageLayer::kResultFirst | MessageLayer::kResultSwitchOff, true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gold) + " gold, buttons " + std::to_string(c.buttons));
        SetGold(c.gold);
        controller->Revive();
        // Nothing may go out until the box is answered.
        EXPECT_TRUE(TakeFrames().empty());
        EXPECT_EQ("是否花费5元宝立即进入战斗?", BoxText());
        CloseBox(c.buttons);
        EXPECT_EQ(c.sent ? One(revive) : Frames(), TakeFrames());
        // True for the first case alone: the hero confirmed but nothing was sent, so the box about
        // too little gold must have followed. In the others no box is left and BoxText gives
        // "(none)".
        const bool prompted = !c.sent && (c.buttons & MessageLayer::kResultFirst);
        EXPECT_EQ(prompted, BoxText().find("元宝不足") != std::string::npos) << BoxText();
        CloseBox(MessageLayer::kResultSecond);
        // Only the switch-off flag writes the profile; a plain confirmation sends the request and
        // leaves the attribute empty.
        EXPECT_EQ(std::string(c.affirmed), app->getProfile().FindAttribValueEx(kReviveAffirmKey).c_str());
    }

    // Affirmed once, the next revival goes out without asking.
    SetGold(0);
    controller->Revive();
    EXPECT_EQ(One(revive), TakeFrames());
    EXPECT_EQ(nullptr, OpenBox());
}

TEST_F(HeroBattleManagerKindsTest, TheRevivalBoxAnsweredAfterTheControllerIsGoneDoesNothing) {
    Tessarine::HeroBattleManager_Boss* controller = UseKind<Tessarine::HeroBattleManager_Boss>();
    AddBossSubject();
    SetGold(50);
    controller->AddBattleState(Tessarine::BBS_Dead, -1, nullptr, 0);
    controller->Revive();
    MessageLayer* box = OpenBox();
    ASSERT_NE(nullptr, box);
    // Holds the box for this test, so it can still be answered after the controller has gone.
    box->retain();
    hero->controller = stl::shared_ptr<BattleManager>();
    // Confirming with the switch-off flag would both send the request and store the answer if the
    // handler still acted, so the two checks below cover each effect.
    box->onCloseMessageBox(MessageLayer::kResultFirst | MessageLayer::kResultSwitchOff);
    box->release();
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_TRUE(app->getProfile().FindAttribValueEx(kReviveAffirmKey).IsEmpty());
}

// ---- the arena ----

TEST_F(HeroBattleManagerKindsTest, ArenaChestPricesFollowTheRankRows) {
    UseAwards(Tessarine::AthleticsAwardAttribute::kRowCount);
    struct Case {
        unsigned rank;
        int price;
    };
    // Ranks up to 50 have a row each, so rank 50 reads row 49 and costs 149, and rank 0 is priced
    // as rank 1. From there ranks share rows: 300 reads row 52, 301 to 600 row 53, and anything
    // above, up to the largest unsigned value, row 54.
    const Case cases[] = {
        {0, 100},   {1, 100},   {50, 149},  {51, 150},          {300, 152},
        {301, 153}, {600, 153}, {601, 154}, {0xFFFFFFFFu, 154},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.price, Tessarine::HeroBattleManager_JJC::GetAwardCustomCoin(c.rank)) << c.rank;

    // A table without the bracket rows prices those ranks as its last row,
    // never as a free paid chest; an empty one has no price.
    UseAwards(53);
    // 53 rows end at row 52, which costs 152. Rank 300 finds that row itself, while 600 and 601
    // want rows 53 and 54 and fall back to it.
    EXPECT_EQ(152, Tessarine::HeroBattleManager_JJC::GetAwardCustomCoin(300));
    EXPECT_EQ(152, Tessarine::HeroBattleManager_JJC::GetAwardCustomCoin(600));
    EXPECT_EQ(152, Tessarine::HeroBattleManager_JJC::GetAwardCustomCoin(601));
    UseAwards(0);
    EXPECT_EQ(0, Tessarine::HeroBattleManager_JJC::GetAwardCustomCoin(1));
}

TEST_F(HeroBattleManagerKindsTest, ArenaChestsOpenOnceEachAndThePaidOneCostsTheRanksPrice) {
    UseAwards(Tessarine::AthleticsAwardAttribute::kRowCount);
    UseField(Tessarine::BattleUnitsManager_JJC::make());
    Tessarine::HeroBattleManager_JJC* controller = UseKind<Tessarine::HeroBattleManager_JJC>();
    TakeFrames();

    // Free: once.
    EXPECT_TRUE(controller->BattleResultAward(0, 0));
    EXPECT_EQ(One(ChestFrame(0, 0)), TakeFrames());
    // Plays the server's answer on the field. The first argument tells free (false) from paid
    // (true). Once the free award is in, a free chest is refused at the same index and at another
    // one.
    field->OnChestAward(false, 0, 1);
    EXPECT_FALSE(controller->BattleResultAward(0, 0));
    EXPECT_FALSE(controller->BattleResultAward(1, 0));
    EXPECT_TRUE(TakeFrames().empty());

    // Paid: without the arena page there is no price.
    EXPECT_FALSE(controller->BattleResultAward(2, 153));
    EXPECT_TRUE(TakeFrames().empty());
    stl::shared_ptr<Tessarine::QMAthleticsSubject> arena =
        stl::shared_ptr<Tessarine::QMAthleticsSubject>::make();
    ASSERT_TRUE(hero->AddSubject(arena));
    // Rank 600 costs 153, so 152 gold is one short and brings up the prompt, while exactly 153 is
    // enough.
    arena->currentRank = 600;
    SetGold(152);
    EXPECT_FALSE(controller->BattleResultAward(2, 153));
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_NE(std::string::npos, BoxText().find("元宝不足"));
    CloseBox(MessageLayer::kResultSecond);
    SetGold(153);
    EXPECT_TRUE(controller->BattleResultAward(2, 153));
    EXPECT_EQ(One(ChestFrame(2, 153)), TakeFrames());
    field->OnChestAward(true, 2, 1);
    // One paid chest is allowed per fight: a different index is refused as well.
    EXPECT_FALSE(controller->BattleResultAward(3, 153));
    EXPECT_TRUE(TakeFrames().empty());
    // Index out of the chest row.
    EXPECT_FALSE(controller->BattleResultAward(4, 0));
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(HeroBattleManagerKindsTest, ALostArenaFightKillsTheHeroBeforeAutoFightGoesOff) {
    UseField(Tessarine::BattleUnitsManager_JJC::make());
    Tessarine::HeroBattleManager_JJC* controller = UseKind<Tessarine::HeroBattleManager_JJC>();
    controller->OpenOrCloseAutoFight(true);
    ASSERT_TRUE(controller->IsAutoFight());
    // Added after auto-fight was switched on, so the listener sees only the switch-off.
    AutoFightListener listener{hero.get(), {}};
    // Named so that an equal delegate can be built again for the removal at the end.
    typedef KDX::MultDelegate<void(Tessarine::BattleEvent, int)>::DelegateType Listen;
    controller->event += Listen(&listener, &AutoFightListener::On);

    controller->BattleComplete(false);
    EXPECT_TRUE(hero->IsDead());
    EXPECT_TRUE(controller->HasBattleState(Tessarine::BBS_Dead));
    EXPECT_EQ(std::vector<std::string>{"off dead"}, listener.seen);
    EXPECT_FALSE(controller->IsAutoFight());
    // The listener is a local while the controller lives on in the hero until TearDown, so it has
    // to be taken off before it goes out of scope.
    controller->event -= Listen(&listener, &AutoFightListener::On);
}

TEST_F(HeroBattleManagerKindsTest, ADuelKeepsAutoFightAndOpensNoChest) {
    UseField(Tessarine::BattleUnitsManager_PK::make());
    Tessarine::HeroBattleManager_PK* controller = UseKind<Tessarine::HeroBattleManager_PK>();
    controller->OpenOrCloseAutoFight(true);
    TakeFrames();
    controller->BattleComplete(false);
    // Both endings are tried, and neither may kill the hero or switch auto-fight off.
    controller->BattleFailed(true);
    EXPECT_TRUE(controller->IsAutoFight());
    EXPECT_FALSE(hero->IsDead());
    // The duel answers true without doing anything: no chest request is sent, neither for the free
    // nor for the paid call.
    EXPECT_TRUE(controller->BattleResultAward(0, 0));
    EXPECT_TRUE(controller->BattleResultAward(1, 10));
    EXPECT_TRUE(TakeFrames().empty());
}

// The server puts the hero back (395) only in a duel; elsewhere the packet is
// dropped.
TEST_F(HeroBattleManagerKindsTest, TheServerPutsTheHeroOnlyInADuel) {
    Tessarine::RegisterArenaPacketHandlers();
    Tessarine::NetPacket_IntInt reset(395);
    // n1 is the new x and n2 the new y in battle coordinates.
    reset.n1 = 640;
    reset.n2 = 96;

    // Keeps the fixture's own field, which is not a duel field, so the hero must stay at 100.
    UseKind<Tessarine::HeroBattleManager_Normal>(100.0f);
    test_support::ReceiveGamePacket(*app, reset);
    EXPECT_FLOAT_EQ(100.0f, hero->battlePos.x) << "a stage field";

    UseField(Tessarine::BattleUnitsManager_PK::make());
    UseKind<Tessarine::HeroBattleManager_PK>(100.0f);
    test_support::ReceiveGamePacket(*app, reset);
    EXPECT_FLOAT_EQ(640.0f, hero->battlePos.x);
    EXPECT_FLOAT_EQ(96.0f, hero->battlePos.y);

    app->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    // A new x, so that a packet applied by mistake would show. The test's own pointer keeps the
    // hero readable after the app has let go of it.
    reset.n1 = 10;
    test_support::ReceiveGamePacket(*app, reset);
    EXPECT_FLOAT_EQ(640.0f, hero->battlePos.x) << "no lead hero";
    // This test registered the arena handlers itself, so it clears their static slots too; the
    // fixture does not.
    for (unsigned short id : {264, 265, 266, 395, 396}) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
}

// ---- the time prison ----

TEST_F(HeroBattleManagerKindsTest, TowerChestsOpenOnceEachAndThePaidOneCostsItsGold) {
    UseField(Tessarine::BattleUnitsManager_TimePrision::make());
    Tessarine::HeroBattleManager_TimePrision* controller =
        UseKind<Tessarine::HeroBattleManager_TimePrision>();
    TakeFrames();

    // A cost of 0 asks for the free chest, and the index is free to choose: here 1 is free and 0
    // is paid later.
    EXPECT_TRUE(controller->BattleResultAward(1, 0));
    EXPECT_EQ(One(ChestFrame(1, 0)), TakeFrames());
    field->OnChestAward(false, 1, 1);
    EXPECT_FALSE(controller->BattleResultAward(1, 0));
    EXPECT_FALSE(controller->BattleResultAward(2, 0));

    // No award table is set up for the tower; the 30 passed in is the price. 29 is refused with
    // the prompt and 30 is just enough.
    SetGold(29);
    EXPECT_FALSE(controller->BattleResultAward(0, 30));
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_NE(std::string::npos, BoxText().find("元宝不足"));
    CloseBox(MessageLayer::kResultSecond);
    SetGold(30);
    EXPECT_TRUE(controller->BattleResultAward(0, 30));
    EXPECT_EQ(One(ChestFrame(0, 30)), TakeFrames());
    field->OnChestAward(true, 0, 1);
    // After the paid award another index is refused too, although the gold was never taken away in
    // this test.
    EXPECT_FALSE(controller->BattleResultAward(3, 30));
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(HeroBattleManagerKindsTest, TheTowerAndTheArenaEndAutoFight) {
    struct Case {
        const char* kind;
        bool complete;  // BattleComplete(true), else BattleFailed(true)
    };
    const Case cases[] = {{"tower", true}, {"tower", false}, {"arena", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.complete ? " complete" : " failed"));
        // The cast gives the conditional a common type, as the two controller classes do not
        // convert to each other.
        HeroBattleManager* controller =
            std::string(c.kind) == "tower"
                ? static_cast<HeroBattleManager*>(UseKind<Tessarine::HeroBattleManager_TimePrision>())
                : UseKind<Tessarine::HeroBattleManager_JJC>();
        controller->OpenOrCloseAutoFight(true);
        // Makes sure auto-fight really was on, or the check after the ending would prove nothing.
        ASSERT_TRUE(controller->IsAutoFight());
        if (c.complete)
            controller->BattleComplete(true);
        else
            controller->BattleFailed(true);
        EXPECT_FALSE(controller->IsAutoFight());
    }
}

// ---- the stage door ----

class StageDoorTest : public HeroBattleManagerKindsTest {
protected:
    // The stage controller of the hero at x, with a figure, and a door at doorX.
    Tessarine::HeroBattleManager_Normal* UseStage(float x, float doorX) {
        // The hero has to exist before it gets a figure, and the textures are delivered last, once
        // both the hero's and the door's figures are there to receive them.
        Tessarine::HeroBattleManager_Normal* controller = UseKind<Tessarine::HeroBattleManager_Normal>(x);
        GiveFigure(*hero, CCPoint(x, 100.0f));
        stl::shared_ptr<Tessarine::QMPopulaceUnit> door = stl::shared_ptr<Tessarine::QMPopulaceUnit>::make();
        GiveFigure(*door, CCPoint(doorX, 100.0f));
        units.push_back(door);
        field->set_TransDoor(door);
        EXPECT_TRUE(DeliverTextures());
        return controller;
    }
    static const Tessarine::BattleAIAction_MoveLocation* AreaStep(const BattleManager& controller) {
        const stl::shared_ptr<Tessarine::QMAIAction> step = controller.GetPersentAIAction();
        // Null stands both for no pending action and for an action of another type; the tests use
        // it to tell whether a walk was queued.
        return step ? dynamic_cast<const Tessarine::BattleAIAction_MoveLocation*>(step->record) : nullptr;
    }
};

TEST_F(StageDoorTest, NearTheDoorTheHeroWalksThroughItToTheNextScene) {
    Tessarine::HeroBattleManager_Normal* controller = UseStage(100.0f, 300.0f);
    controller->OpenOrCloseAutoFight(true);
    // The door is 200 away, close enough for the hero to leave straight off: the action lock is
    // set and no walk is queued.
    controller->BattleComplete(false);
    EXPECT_EQ(Tessarine::BAS_LeavingByDoor, controller->GetActionState());
    EXPECT_TRUE(controller->HasBattleState(Tessarine::BBS_ActionLock));
    EXPECT_EQ(nullptr, AreaStep(*controller));
    // The walk's first frame starts it; it takes its second from there.
    frame(0.0f);
    // Nine frames of 0.1 make 0.9, still short of the second the walk takes. The two after them
    // pass it, the extra one leaving room for float rounding.
    for (int i = 0; i < 9; ++i) frame(0.1f);
    EXPECT_TRUE(probe.Take().empty());
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(Calls{"next scene"}, probe.Take());
}

TEST_F(StageDoorTest, FarFromTheDoorAWalkToItIsQueuedFirst) {
    Tessarine::HeroBattleManager_Normal* controller = UseStage(100.0f, 1000.0f);
    controller->OpenOrCloseAutoFight(true);
    controller->BattleComplete(false);
    // At 900 away the hero does not start leaving; a walk to the door's own position is queued
    // instead, and the scene is not told yet.
    const Tessarine::BattleAIAction_MoveLocation* step = AreaStep(*controller);
    ASSERT_NE(nullptr, step);
    EXPECT_EQ(1000.0f, step->Location.x);
    EXPECT_EQ(100.0f, step->Location.y);
    EXPECT_NE(Tessarine::BAS_LeavingByDoor, controller->GetActionState());
    // Longer than the whole walk through a near door, so a departure started by mistake would have
    // been noted by now.
    frame(1.1f);
    EXPECT_TRUE(probe.Take().empty());
}

TEST_F(StageDoorTest, NoWalkWithoutAutoFightAfterAWinForAnotherHeroOrWithoutADoor) {
    struct Case {
        const char* why;
        bool autoFight;
        bool win;
        bool lead;
        bool door;
        bool autoAfter;
    };
    // Each row breaks one condition of the walk. Auto-fight goes off after a win, but stays on
    // when the hero is not the lead or no door is shown.
    const Case cases[] = {
        {"auto fight off", false, false, true, true, false},
        {"a win", true, true, true, true, false},
        {"not the lead hero", true, false, false, true, true},
        {"no door shown", true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Tessarine::HeroBattleManager_Normal* controller = UseStage(100.0f, 300.0f);
        if (c.autoFight) controller->OpenOrCloseAutoFight(true);
        if (!c.lead) app->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        // UseStage has already placed a door, so the case without one takes it away again before
        // the battle ends.
        if (!c.door) field->set_TransDoor(stl::shared_ptr<Tessarine::QMPopulaceUnit>());
        controller->BattleComplete(c.win);
        EXPECT_EQ(c.autoAfter, controller->IsAutoFight());
        EXPECT_NE(Tessarine::BAS_LeavingByDoor, controller->GetActionState());
        EXPECT_EQ(nullptr, AreaStep(*controller));
        frame(1.1f);
        EXPECT_TRUE(probe.Take().empty());
    }
}

}  // namespace hero_battle_manager_kinds_test
