// The battle NPC: skills from its record, the controller chosen by its kind,
// skills added one by one with assist skills, its definition bytes, the
// refill of its values and the preloading of its skill files; and the skill
// units it holds: records, the assist-skill rule and the effect texts.

#include "support/GameTestSupport.h"
#include "unit/QMBattleNpc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/screens/entry/TipInfoLayer.h"
#include "battle/BattleManager.h"
#include "battle/QMSkillUnit.h"
#include "cocos2d/CCCacheFileUtils.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "unit/BattleUnitTestSupport.h"

using Tessarine::BattleManager;
using Tessarine::BattleNpcAttribute;
using Tessarine::QMBattleNpc;
using Tessarine::QMBattleUnit;
using Tessarine::QMSkillUnit;
using Tessarine::SkillAttribute;
using Tessarine::TipInfoLayer;

namespace qmbattlenpc_test {

using battle_unit_test_support::EventLog;
using battle_unit_test_support::Make;
using table_test_support::ParseGuid;

// Expected events and queued files are compared as whole lists, so a wrong order or a repeated
// entry fails as well as an absent one.
typedef std::vector<std::string> Log;

// The closing digits of a guid give the record's numeric ID as the tests use it: kMain is skill
// 101 and kFiles is 105. kMissing must stay without a record, because tests use it for a lookup
// that fails.
const char* const kMain = "5C000065-0000-0000-0000-000000000101";
const char* const kAssist = "5C000066-0000-0000-0000-000000000102";
const char* const kOtherAssist = "5C000067-0000-0000-0000-000000000103";
const char* const kActive = "5C000068-0000-0000-0000-000000000104";
const char* const kFiles = "5C000069-0000-0000-0000-000000000105";
const char* const kMainLv2 = "5C00006A-0000-0000-0000-000000000106";
const char* const kFixtureSkill = "5C000001-0000-0000-0000-000000000001";
const char* const kMissing = "5C0000FF-0000-0000-0000-0000000000FF";

// The toast window keeps its last time across tests: each test starts the
// clock far beyond every earlier one.
int64_t NextClockStart() {
    static int64_t runs = 0;
    ++runs;
    // The first call gives 3,001,000,000,000,000 and each later one 1,000,000,000,000 more. The LL
    // suffixes keep the products in 64 bits, since 3,000,000,000 times 1,000,000 does not fit in
    // 32.
    return 3000000000LL * 1000000LL + runs * 1000000LL * 1000000LL;
}

// Records what is queued for the file cache.
class RecordingFileCache : public cocos2d::CCCacheFileUtils {
public:
    cocos2d::CCByteArray* getFileData(const char*, const char*) override { return nullptr; }
    // Hands the caller's array straight back and keeps no reference, so the recorder never owns
    // file data.
    cocos2d::CCByteArray* cacheFileData(const char*, const char*, cocos2d::CCByteArray* data) override {
        return data;
    }
    void purgeCachedEntries() override {}
    bool IsMainThread() override { return true; }
    void SetMainThread() override {}
    void Pak2_mutex_lock() override {}
    void Pak2_mutex_unlock() override {}
    // One entry is the name, a space and the open mode, such as "eff/d rb". The name is logged
    // exactly as received, so the tests also see letter case and folder.
    void cacheFile(const char* name, const char* mode) override {
        cached.push_back(std::string(name) + " " + mode);
    }
    void uncacheFile(const char*) override {}

    Log cached;
};

// The fixture folder as bundle, the skill table with the test records, a
// running scene for the toasts and a stepped clock.
class BattleNpcFixture : public table_test_support::TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        battle_unit_test_support::SkillTableWithTestRecords();
        // Toast and engine state are process-wide. Both are dropped before the clock is stepped,
        // so nothing from an earlier test is measured against the new time.
        TipInfoLayer::purgeData();
        engine_test_support::purgeEngine();
        cocos2d::CCClock::useSteppedTime(NextClockStart());
        director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        // runWithScene only queues the scene; one pass of the main loop makes it the running
        // scene, which the toasts need.
        director->mainLoop();
    }
    void TearDown() override {
        // The preload test leaves a texture load pending and expects a count of exactly 1, so the
        // shared cache must not survive from one test to the next.
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        TipInfoLayer::purgeData();
        engine_test_support::purgeEngine();
        // The stepped clock is global; without this, later suites in the same process would keep
        // running on it.
        cocos2d::CCClock::useRealTime();
        TableFixture::TearDown();
    }

    // The newest toast line, "" when none is shown; the next toast may come.
    std::string TakeToast() { return test_support::TakeToast(); }

    // Gives the table's own record rather than a copy, so tests can compare addresses to prove
    // that a unit refers to the stored record.
    static const SkillAttribute* Skill(unsigned id) {
        return battle_unit_test_support::SkillTableWithTestRecords().FindAttribute(id);
    }

    // A record of the kind with these skills and values.
    static REF<BattleNpcAttribute> Record(unsigned id, int classify, const std::vector<const char*>& skills,
                                          long maxLife = 500, long maxMana = 80) {
        REF<BattleNpcAttribute> record = Make<BattleNpcAttribute>();
        record->ID = id;
        record->Name = "npc";
        record->Classify = static_cast<Tessarine::NpcClassify>(classify);
        for (const char* guid : skills) record->Skills.push_back(ParseGuid(guid));
        // The flat amount goes in the first component and the second stays 0, so a maximum of 500
        // gives exactly 500 life after a refill.
        record->BD.MaxLife = TPoint<long>(maxLife, 0);
        record->BD.MaxMana = TPoint<long>(maxMana, 0);
        return record;
    }

    // An empty place and a unit without a record both give 0, so lists with gaps can be compared
    // as plain numbers.
    static unsigned IdOf(const stl::shared_ptr<QMSkillUnit>& unit) {
        return unit && unit->GetSkillAttribute() ? unit->GetSkillAttribute()->ID : 0;
    }

    cocos2d::CCDirector* director = nullptr;
};

// ---- making and skills from the record ----

TEST_F(BattleNpcFixture, MakeGivesAMonsterThatIsItsOwnMaster) {
    stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
    EXPECT_EQ(npc->kind, Tessarine::QMUC_BattleNpc);
    EXPECT_EQ(npc->get_BattleUnitMaster().get(), npc.get());
    // self has to be locked before use: it is a weak link, so the unit does not keep itself alive.
    EXPECT_EQ(npc->self.lock().get(), npc.get());
    EXPECT_EQ(npc->get_LvlDamage(), 1u);
    // Both ways of taking a record refuse null, and the refusal leaves the unit without a
    // controller.
    EXPECT_FALSE(npc->Initialize(nullptr));
    EXPECT_FALSE(npc->ReInitByAtt(nullptr));
    EXPECT_FALSE(npc->controller);
}

// The limit of five applies to the skill list itself and not just to the slots: guids six and
// seven, kMainLv2 and kFixtureSkill, produce no unit at all.
TEST_F(BattleNpcFixture, SevenSkillGuidsGiveFiveUnitsAndFiveSlots) {
    stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
    REF<BattleNpcAttribute> record =
        Record(7, 0, {kMain, kAssist, kOtherAssist, kActive, kFiles, kMainLv2, kFixtureSkill});
    ASSERT_TRUE(npc->Initialize(record.get()));
    ASSERT_EQ(npc->skills.size(), 5u);
    const unsigned ids[] = {101, 102, 103, 104, 105};
    for (unsigned i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(IdOf(npc->skills[i]), ids[i]);
        EXPECT_EQ(npc->GetConfigSkill(i), npc->skills[i]);
        EXPECT_EQ(npc->skills[i]->get_Owner().get(), static_cast<QMBattleUnit*>(npc.get()));
    }
    EXPECT_FALSE(npc->GetConfigSkill(5));
    // The largest unsigned value is -1 when read as signed, so this catches a bounds check that
    // only compares against the upper end.
    EXPECT_FALSE(npc->GetConfigSkill(0xFFFFFFFFu));
    // The unit holds its own copy of the record.
    EXPECT_NE(npc->GetNpcAttribute(), record.get());
    EXPECT_EQ(npc->GetNpcAttribute()->ID, 7u);
    // battleData points into the unit's own copy of the record, so it must never be used after
    // that copy is replaced or released.
    EXPECT_EQ(npc->battleData, &npc->GetNpcAttribute()->BD);
}

TEST_F(BattleNpcFixture, AnUnknownSkillKeepsAnEmptyPlaceAndFewerSkillsClearTheirSlots) {
    stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
    REF<BattleNpcAttribute> full = Record(7, 0, {kMain, kAssist, kOtherAssist, kActive, kFiles});
    ASSERT_TRUE(npc->Initialize(full.get()));
    REF<BattleNpcAttribute> two = Record(8, 0, {kActive, kMissing});
    ASSERT_TRUE(npc->ReInitByAtt(two.get()));
    // Positions follow the record, so the unknown guid still counts: the size is 2 with an empty
    // pointer at index 1, and a caller must test each entry before using it.
    ASSERT_EQ(npc->skills.size(), 2u);
    EXPECT_EQ(IdOf(npc->skills[0]), 104u);
    EXPECT_FALSE(npc->skills[1]);
    EXPECT_EQ(npc->GetConfigSkill(0), npc->skills[0]);
    // Slot 1 is empty because its skill is unknown. Slots 2 to 4 were filled by the five-skill
    // record and would still hold its units if the second one did not clear them.
    for (unsigned i = 1; i < 5; ++i) EXPECT_FALSE(npc->GetConfigSkill(i)) << i;
}

TEST_F(BattleNpcFixture, TheRecordsKindChoosesTheController) {
    struct Case {
        int classify;
        const char* controller;
        size_t skills;
    };
    // Kind 13 differs twice: it gets the player controller, and Initialize ignores the two skills
    // in its record. Other tests use this kind to start from an empty skill list.
    const Case cases[] = {{0, "base", 2}, {5, "world boss", 2}, {11, "base", 2}, {13, "player", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classify);
        stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
        REF<BattleNpcAttribute> record = Record(9, c.classify, {kMain, kActive});
        ASSERT_TRUE(npc->Initialize(record.get()));
        ASSERT_TRUE(npc->controller);
        // "base" means that a controller exists but is neither of the two derived types tested
        // below.
        std::string kind = "base";
        if (dynamic_cast<Tessarine::BattleManager_Player*>(npc->controller.get())) kind = "player";
        if (dynamic_cast<Tessarine::BattleManager_WorldBoss*>(npc->controller.get())) kind = "world boss";
        EXPECT_EQ(kind, c.controller);
        EXPECT_EQ(npc->controller->get_Owner(), static_cast<QMBattleUnit*>(npc.get()));
        EXPECT_EQ(npc->skills.size(), c.skills);
        // The controller runs the monster's show queues.
        EXPECT_TRUE(npc->updateBattle(0.04f));
    }
}

// Kind 13 would give a player controller and no skills through Initialize. ReInitByAtt takes the
// same record's two skills and leaves the controller alone, so the kind matters only on the first
// initialisation.
TEST_F(BattleNpcFixture, ReInitKeepsTheControllerAndRefillsTheValues) {
    stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
    REF<BattleNpcAttribute> first = Record(1, 0, {kMain});
    ASSERT_TRUE(npc->Initialize(first.get()));
    stl::shared_ptr<BattleManager> manager = npc->controller;
    // Attached after the first Initialize, so the log holds only what ReInitByAtt reports.
    EventLog events(*npc);
    REF<BattleNpcAttribute> player = Record(2, 13, {kActive, kFiles}, 900, 40);
    ASSERT_TRUE(npc->ReInitByAtt(player.get()));
    EXPECT_EQ(npc->controller, manager);
    EXPECT_FALSE(dynamic_cast<Tessarine::BattleManager_Player*>(npc->controller.get()));
    ASSERT_EQ(npc->skills.size(), 2u);
    EXPECT_EQ(IdOf(npc->GetConfigSkill(1)), 105u);
    EXPECT_EQ(npc->life, 900u);
    EXPECT_EQ(npc->mana, 40u);
    // Life goes from 500 to 900, yet the event says +0: a refill announces that the value was set
    // and not by how much it changed.
    EXPECT_EQ(events.events, Log({"life +0", "mana +0"}));
}

TEST_F(BattleNpcFixture, ResetFillsLifeAndManaFromTheValues) {
    struct Case {
        long maxLife;
        long maxMana;
        unsigned life;
        unsigned mana;
    };
    // Current life and mana are unsigned, so a negative maximum has to end at 0; -20 stored
    // directly would wrap to a huge value.
    const Case cases[] = {{500, 80, 500, 80}, {0, 0, 0, 0}, {-20, -1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLife);
        stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
        REF<BattleNpcAttribute> record = Record(3, 0, {}, c.maxLife, c.maxMana);
        ASSERT_TRUE(npc->Initialize(record.get()));
        // Both flags are set opposite to what the reset should leave, so the checks below cannot
        // pass on their starting values.
        npc->stunProof = true;
        npc->canMove = false;
        EventLog events(*npc);
        npc->resetAtt();
        EXPECT_EQ(npc->life, c.life);
        EXPECT_EQ(npc->mana, c.mana);
        EXPECT_FALSE(npc->stunProof);
        EXPECT_TRUE(npc->canMove);
        EXPECT_EQ(events.events, Log({"life +0", "mana +0"}));
    }
    // Without values it still reports both.
    stl::shared_ptr<QMBattleNpc> bare = QMBattleNpc::make();
    EventLog events(*bare);
    bare->resetAtt();
    EXPECT_EQ(bare->life, 0u);
    EXPECT_EQ(events.events, Log({"life +0", "mana +0"}));
}

// ---- skills added one by one ----

TEST_F(BattleNpcFixture, AddSkillFillsTheListAndTheSlotsAsTheAssistRuleAllows) {
    // With attach 0 one unit is added. An accepted non-zero attach adds the skill twice: the first
    // unit carries the assist skill and takes the slot, the second stays plain. AddSkill(1, 101,
    // 102) thus gives {101, 101} with the first in slot 1.
    struct Case {
        const char* name;
        unsigned index;
        unsigned skill;
        unsigned attach;
        bool result;
        std::vector<unsigned> skills;  // ids in the list
        int slot;                      // the slot the first unit takes, -1 none
        unsigned attached;             // the first unit's assist skill
        const char* toast;
    };
    const char* const kNotAssist = "所选技能不是辅助技能";
    const char* const kNotItsAssist = "所选技能不是该主动技能的可选辅助技能";
    // A refused assist does not undo everything: AddSkill returns false and fills no slot, but one
    // plain unit stays in the list. Unknown IDs are refused without a toast, while a known but
    // unsuitable assist skill explains itself.
    const Case cases[] = {
        {"into a slot", 2, 101, 0, true, {101}, 2, 0, ""},
        {"index 5 takes no slot", 5, 101, 0, true, {101}, -1, 0, ""},
        {"unknown skill", 0, 9999, 0, false, {}, -1, 0, ""},
        {"assist accepted", 1, 101, 102, true, {101, 101}, 1, 102, ""},
        {"detach accepted", 1, 101, 0xFFFFFFFFu, true, {101, 101}, 1, 0, ""},
        {"not an assist skill", 1, 101, 104, false, {101}, -1, 0, kNotAssist},
        {"assist of another chain", 1, 101, 103, false, {101}, -1, 0, kNotItsAssist},
        {"unknown assist", 1, 101, 9999, false, {101}, -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
        // Kind 13 leaves the list empty after Initialize, so every unit counted below comes from
        // AddSkill.
        REF<BattleNpcAttribute> record = Record(4, 13, {});
        ASSERT_TRUE(npc->Initialize(record.get()));
        EXPECT_EQ(npc->AddSkill(c.index, c.skill, c.attach), c.result);
        std::vector<unsigned> ids;
        for (const stl::shared_ptr<QMSkillUnit>& unit : npc->skills) ids.push_back(IdOf(unit));
        EXPECT_EQ(ids, c.skills);
        for (unsigned slot = 0; slot < 5; ++slot) {
            // With c.slot at -1 no slot matches, so all five are checked to be empty.
            if (static_cast<int>(slot) == c.slot) {
                EXPECT_EQ(npc->GetConfigSkill(slot), npc->skills.front()) << slot;
            } else {
                EXPECT_FALSE(npc->GetConfigSkill(slot)) << slot;
            }
        }
        if (!npc->skills.empty()) {
            EXPECT_EQ(npc->skills.front()->GetAttachSkillId(), c.attached);
        }
        if (npc->skills.size() > 1) {
            EXPECT_EQ(npc->skills[1]->GetAttachSkillId(), 0u);
        }
        // Read in every row, even where no toast is expected, so that one row's message cannot be
        // taken for the next row's.
        EXPECT_EQ(TakeToast(), c.toast);
    }
}

TEST_F(BattleNpcFixture, AnAcceptedAssistTakesItsTriggerValue) {
    stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
    REF<BattleNpcAttribute> record = Record(4, 13, {});
    ASSERT_TRUE(npc->Initialize(record.get()));
    ASSERT_TRUE(npc->AddSkill(0, 101, 102));
    EXPECT_EQ(npc->skills.front()->GetAttachSkill(), Skill(102));
    // The 7 arrives together with skill 102; AddSkill was given nothing but IDs.
    EXPECT_EQ(npc->skills.front()->GetAttachValue(), 7);
    // Detaching keeps the value; a refusal keeps the attached skill.
    EXPECT_FALSE(npc->skills.front()->SetAttachSkill(104));
    EXPECT_EQ(npc->skills.front()->GetAttachSkillId(), 102u);
    EXPECT_EQ(TakeToast(), "所选技能不是辅助技能");
    EXPECT_TRUE(npc->skills.front()->SetAttachSkill(QMSkillUnit::kDetachSkillId));
    EXPECT_EQ(npc->skills.front()->GetAttachSkillId(), 0u);
    EXPECT_EQ(npc->skills.front()->GetAttachValue(), 7);
}

// A lookup by ID or record prefers the newest unit, while the slots keep the unit they were given.
// After adding 101, 104 and 101, looking up 101 gives index 2, but slot 0 still holds index 0.
TEST_F(BattleNpcFixture, TheLaterOfASkillAddedTwiceIsFound) {
    stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
    REF<BattleNpcAttribute> record = Record(4, 13, {});
    ASSERT_TRUE(npc->Initialize(record.get()));
    ASSERT_TRUE(npc->AddSkill(0, 101, 0));
    ASSERT_TRUE(npc->AddSkill(1, 104, 0));
    ASSERT_TRUE(npc->AddSkill(2, 101, 0));
    npc->skills.push_back(stl::shared_ptr<QMSkillUnit>());  // empty places are passed over
    EXPECT_EQ(npc->GetSkillUnit(101u), npc->skills[2]);
    EXPECT_EQ(npc->GetSkillUnit(Skill(101)), npc->skills[2]);
    EXPECT_EQ(npc->GetSkillUnit(104u), npc->skills[1]);
    EXPECT_FALSE(npc->GetSkillUnit(105u));
    EXPECT_FALSE(npc->GetSkillUnit(Skill(105)));
    // The list holds an empty place at this point, so a null record must be refused outright and
    // not be matched against that place.
    EXPECT_FALSE(npc->GetSkillUnit(static_cast<const SkillAttribute*>(nullptr)));
    EXPECT_EQ(npc->GetConfigSkill(0), npc->skills[0]);
    EXPECT_EQ(npc->GetConfigSkill(2), npc->skills[2]);
}

// ---- the definition in a packet ----

TEST_F(BattleNpcFixture, TheDefinitionIsTheKindByteAndTheRecordId) {
    struct Case {
        unsigned id;
        std::vector<unsigned char> bytes;
    };
    // Up to 127 the ID takes one byte holding twice its value: 1 gives 0x02 and 127 gives 0xFE.
    // 300 needs two: 300 * 4 + 1 = 1201 = 0x04B1, sent low byte first as B1 04. An odd first byte
    // therefore marks the longer form.
    const Case cases[] = {{1, {0x01, 0x02}}, {127, {0x01, 0xFE}}, {300, {0x01, 0xB1, 0x04}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
        REF<BattleNpcAttribute> record = Record(c.id, 0, {});
        ASSERT_TRUE(npc->Initialize(record.get()));
        Tessarine::NetWriteStream out;
        EXPECT_TRUE(npc->WriteBattleUnitDefine(out));
        EXPECT_EQ(std::vector<unsigned char>(out.buffer.begin(), out.buffer.end()), c.bytes);
    }
    // Without a record nothing names the monster.
    stl::shared_ptr<QMBattleNpc> bare = QMBattleNpc::make();
    // The refusal must come before the first write: not even the kind byte may reach the stream,
    // or a reader would be left with half a definition.
    Tessarine::NetWriteStream out;
    EXPECT_FALSE(bare->WriteBattleUnitDefine(out));
    EXPECT_TRUE(out.buffer.empty());
}

TEST_F(BattleNpcFixture, ReadingTheDefinitionInitialisesFromTheNpcTable) {
    // Halving an even byte gives the ID: 0x02, 0x04 and 0x06 name records 1, 2 and 3, and 0xC6
    // names 99, which the table does not hold. 0xB1 is odd and promises a second byte that never
    // comes.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;  // after the kind byte
        bool result;
        const char* npcName;
        const char* controller;
    };
    const Case cases[] = {
        {"wolf king", {0x02}, true, "狼王", "base"},
        {"small wolf", {0x04}, true, "小狼", "world boss"},
        {"shadow", {0x06}, true, "影子", "player"},
        {"absent id", {0xC6}, false, "", "none"},
        {"no bytes", {}, false, "", "none"},
        {"cut varint", {0xB1}, false, "", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
        Tessarine::NetReadStream in(c.bytes.data(), static_cast<unsigned long>(c.bytes.size()), 0);
        EXPECT_EQ(npc->ReadBattleUnitDefine(in), c.result);
        EXPECT_EQ(std::string(npc->get_Name().c_str()), c.npcName);
        // A failed read must leave the unit without a controller. The casts below accept that,
        // since dynamic_cast of a null pointer gives null.
        std::string kind = "none";
        if (npc->controller) kind = "base";
        if (dynamic_cast<Tessarine::BattleManager_Player*>(npc->controller.get())) kind = "player";
        if (dynamic_cast<Tessarine::BattleManager_WorldBoss*>(npc->controller.get())) kind = "world boss";
        EXPECT_EQ(kind, c.controller);
    }
}

TEST_F(BattleNpcFixture, AWrittenDefinitionReadsBackAsTheSameMonster) {
    BattleNpcAttribute* stored =
        Tessarine::AttributeContent::__LoadAttributeList__<BattleNpcAttribute>("db/BattleNpcAttribute.xml")
            .FindAttribute(1);
    ASSERT_NE(stored, nullptr);
    stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
    ASSERT_TRUE(npc->Initialize(stored));
    // The fixture's skills are not in the skill table: their places stay empty.
    ASSERT_EQ(npc->skills.size(), 2u);
    EXPECT_FALSE(npc->skills[0]);
    Tessarine::NetWriteStream out;
    ASSERT_TRUE(npc->WriteBattleUnitDefine(out));
    ASSERT_FALSE(out.buffer.empty());
    EXPECT_EQ(out.buffer[0], 1);
    stl::shared_ptr<QMBattleNpc> copy = QMBattleNpc::make();
    // Starts at offset 1 because ReadBattleUnitDefine expects the kind byte to have been consumed
    // already.
    Tessarine::NetReadStream in(out.buffer.data(), static_cast<unsigned long>(out.buffer.size()), 1);
    ASSERT_TRUE(copy->ReadBattleUnitDefine(in));
    EXPECT_EQ(copy->GetNpcAttribute()->ID, 1u);
    // The 5000 never travelled: the stream carries only kind and ID, so this value proves that the
    // reader fetched the record from its own table.
    EXPECT_EQ(copy->battleData->MaxLife.x, 5000);
}

// ---- preloading ----

TEST(QMBattleNpcPreload, OnlyTheImageExtensionsGoToTheTextureCache) {
    struct Case {
        const char* path;
        bool texture;
    };
    // The text after the last dot decides, and case counts. "eff.png/a" fails because that text is
    // "png/a", and "eff/a.png.bak" because it is "bak", while ".png" needs no name in front. Empty
    // and null paths are answered with false.
    const Case cases[] = {
        {"eff/a.png", true},   {"eff/a.jpg", true},     {"eff/a.jpeg", true},  {"eff/a.tga", true},
        {"eff/a.wdp", true},   {"eff/a.PNG", false},    {"eff/a.Jpg", false},  {"eff/a.plist", false},
        {"eff/png", false},    {"eff.png/a", false},    {"eff/a.png.bak", false}, {"eff/a.", false},
        {"", false},           {".png", true},          {nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(QMBattleNpc::IsTextureFile(c.path), c.texture) << (c.path ? c.path : "null");
}

TEST_F(BattleNpcFixture, SkillFilesGoToTheTextureOrTheFileCache) {
    stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
    REF<BattleNpcAttribute> record = Record(4, 13, {});
    ASSERT_TRUE(npc->Initialize(record.get()));
    ASSERT_TRUE(npc->AddSkill(0, 105, 0));
    ASSERT_TRUE(npc->AddSkill(1, 101, 0));
    // Records may leave empty places in the list, so preloading has to step over them.
    npc->skills.push_back(stl::shared_ptr<QMSkillUnit>());
    RecordingFileCache cache;
    cocos2d::CCFileUtils::sharedFileUtils()->setCacheFileUtils(&cache);
    npc->PreloadAllBattleSource();
    // The recorder is a local object, so the shared file utilities must let go of it before the
    // test returns or they would keep a dangling pointer.
    cocos2d::CCFileUtils::sharedFileUtils()->setCacheFileUtils(nullptr);
    // ".PNG" is not an image extension as written: it goes to the file cache.
    EXPECT_EQ(cache.cached, Log({"eff/a.PNG rb", "eff/b.plist rb", "eff/d rb"}));
    // The load is only queued here; no main loop pass follows that could finish it and lower the
    // count.
    EXPECT_EQ(cocos2d::CCTextureCache::sharedTextureCache()->getAsyncPendingCount(), 1);
}

// ---- skill units ----

TEST_F(BattleNpcFixture, SkillUnitsComeOnlyFromStoredRecordsWithAnOwner) {
    stl::shared_ptr<QMBattleNpc> npc = QMBattleNpc::make();
    // A second owning pointer to the same monster, typed as the base class that QMSkillUnit::make
    // takes.
    stl::shared_ptr<QMBattleUnit> owner(npc);
    EXPECT_FALSE(QMSkillUnit::make(101u, stl::shared_ptr<QMBattleUnit>()));
    EXPECT_FALSE(QMSkillUnit::make(ParseGuid(kMain), stl::shared_ptr<QMBattleUnit>()));
    EXPECT_FALSE(QMSkillUnit::make(9999u, owner));
    EXPECT_FALSE(QMSkillUnit::make(ParseGuid(kMissing), owner));
    EXPECT_FALSE(QMSkillUnit::make(static_cast<const SkillAttribute*>(nullptr), owner));

    // acting is the record whose cast is played, which can differ from the unit's own. followUp is
    // the ID of the skill that continues it, with 0 meaning none.
    struct Case {
        unsigned id;
        unsigned acting;
        unsigned followUp;
    };
    // 106 has neither cast actions nor segments: its level-1 record plays.
    const Case cases[] = {{101, 101, 104}, {106, 101, 0}, {104, 104, 0}, {1, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        stl::shared_ptr<QMSkillUnit> unit = QMSkillUnit::make(c.id, owner);
        ASSERT_TRUE(unit);
        EXPECT_EQ(unit->GetSkillAttribute(), Skill(c.id));
        EXPECT_EQ(unit->GetActingAttribute(), Skill(c.acting));
        EXPECT_EQ(unit->GetContinuousSkill(), c.followUp ? Skill(c.followUp) : nullptr);
        EXPECT_EQ(unit->GetAttachSkillId(), 0u);
        EXPECT_EQ(unit->get_Owner(), owner);
    }
    // The owner link does not keep the monster.
    stl::shared_ptr<QMSkillUnit> unit = QMSkillUnit::make(ParseGuid(kMain), owner);
    ASSERT_TRUE(unit);
    // npc and owner each keep the monster alive, so both must be dropped before the unit's link
    // can be seen to expire.
    npc.reset();
    owner.reset();
    EXPECT_FALSE(unit->get_Owner());
}

TEST(QMSkillUnitDesc, TheEffectTextNamesTheStateAndItsAmounts) {
    struct Case {
        int state;
        long amount;
        long permille;
        const char* text;
    };
    // The second number is in thousandths: 30 prints as 3%, and 25 as 2.500000% because it is not
    // a whole percent. A part that is 0 is left out. State 16 turns the signs round, so 5 and 30
    // read -5 and -3%, and -2 reads +2.
    const Case cases[] = {
        {4, 5, 25, "攻击 +5 +2.500000%"},
        {4, 0, 30, "攻击 +3%"},
        {4, -7, -15, "攻击 -7 -1.500000%"},
        {4, 0, 0, "攻击"},
        {16, 5, 30, "防御 -5 -3%"},
        {16, -2, 0, "防御 +2"},
        {999, 5, 5, ""},
    };
    // The rows and the loaded flag are global and are put back at the end. Checks in between must
    // stay EXPECT: a failing ASSERT would return early and leave the test rows behind for other
    // tests.
    Tessarine::BuffStateShowMap saved = Tessarine::theAtt.buffStateShows;
    const bool savedLoaded = Tessarine::theAtt.globalDatabaseLoaded.load();
    // Without this flag every text would be empty, whatever rows are present.
    Tessarine::theAtt.globalDatabaseLoaded.store(true);
    Tessarine::BuffStateShowAttribute attack;
    attack.key = 4;
    attack.text1 = "攻击";
    // Filled so that a text built from the wrong field would show up in the comparison.
    attack.text2 = "unused";
    Tessarine::BuffStateShowAttribute defence;
    defence.key = 16;
    defence.text1 = "防御";
    Tessarine::theAtt.buffStateShows[4] = attack;
    Tessarine::theAtt.buffStateShows[16] = defence;
    // The saved table might hold a row for 999; the last case needs a state that has none.
    Tessarine::theAtt.buffStateShows.erase(999);
    for (const Case& c : cases) {
        const kdx_singlebyte::XString text = QMSkillUnit::GetSkillEffectDesc(
            static_cast<Tessarine::PassiveSkillState>(c.state), TPoint<long>(c.amount, c.permille));
        EXPECT_EQ(std::string(text.c_str()), c.text) << c.state << " " << c.amount << " " << c.permille;
    }
    // A passive record gives the text of its own state; any other none.
    REF<SkillAttribute> passive = Make<SkillAttribute>();
    passive->Classify = Tessarine::SC_Passive;
    passive->Passive = static_cast<Tessarine::PassiveSkillState>(4);
    passive->PassiveValue = TPoint<long>(12, 0);
    EXPECT_EQ(std::string(QMSkillUnit::GetSkillEffectDesc(passive.get()).c_str()), "攻击 +12");
    // Only the class changes while state and value stay, so the empty text can come from nothing
    // else.
    passive->Classify = Tessarine::SC_Normal;
    EXPECT_EQ(std::string(QMSkillUnit::GetSkillEffectDesc(passive.get()).c_str()), "");
    EXPECT_EQ(std::string(QMSkillUnit::GetSkillEffectDesc(static_cast<const SkillAttribute*>(nullptr)).c_str()), "");
    // While the table loader may still be filling the rows they are not read.
    Tessarine::theAtt.globalDatabaseLoaded.store(false);
    // Made passive again so that the empty text below is due to the flag and not to the class.
    passive->Classify = Tessarine::SC_Passive;
    EXPECT_EQ(std::string(QMSkillUnit::GetSkillEffectDesc(passive.get()).c_str()), "");
    Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
    Tessarine::theAtt.buffStateShows = saved;
}

}  // namespace qmbattlenpc_test
